// The ladder window's tools and mouse: the pointer over the grid, placing and removing with the
// tool chosen, double clicks into the cell dialogs, the scroll bar, and the Mark popup.
#include "ladder/ui/my_edit_child.h"

#include "gui/host.h"
#include "gui/keys.h"
#include "gui/surface.h"
#include "ladder/find_fields.h"
#include "ladder/power_scan.h"
#include "ladder/ui/coil_out_edit.h"
#include "ladder/ui/comment_dialog.h"
#include "ladder/ui/contact_edit.h"
#include "ladder/ui/ladder_find_dialog.h"
#include "ladder/ui/ladder_painter.h"
#include "ladder/ui/symbol_list.h"
#include "model/res_text.h"
#include "ops/online_state.h"
#include "res/own/ladder_pointers.h"
#include "res/string_ids.h"
#include "shell/app_document.h"
#include "shell/client_services.h"
#include "tools/ui/tool_windows.h"

#include <cstdio>
#include <cstring>

namespace {
// Commands of the Mark popup (menu 2000).
constexpr int kMarkMenu = 2000;
constexpr int kCmMarkStart = 20001, kCmMarkEnd = 20002, kCmCut = 20003, kCmCopy = 20004,
              kCmPaste = 20005;
} // namespace

// The pointer is updated at once, so it matches the new tool without a mouse move.
void MyEditChild::ChooseTool(int t) {
    editor_.currentTool = t;
    UpdatePointer();
}

void MyEditChild::UpdatePointer() {
    if (!mouseOverGrid_) {
        SetPointer(0);
        return;
    }
    const int t = editor_.currentTool;
    if (t == tool::None) {
        SetPointer(lpointer::Plain);
        return;
    }
    const ColumnKind column = KindOfColumn(mouseColumn_);
    bool applies = mouseUsable_;
    // These comparisons rely on the tool numbering: contact kinds up to D, then Wire and Link,
    // then Delete and the insert tools, as the chain below also assumes.
    if (applies && t <= tool::D) applies = column == ColumnKind::Contact || (column == ColumnKind::Coil && t != tool::I && t != tool::D);
    if (applies && t == tool::Wire) applies = column == ColumnKind::Contact;
    if (applies && t == tool::Link) applies = column == ColumnKind::Connector;
    if (!applies) {
        SetPointer(t <= tool::D ? lpointer::RefusedContact
                   : t <= tool::Link ? lpointer::RefusedWire
                   : t == tool::Delete ? lpointer::RefusedDelete
                                       : lpointer::RefusedInsert);
        return;
    }
    if (t <= tool::D && column == ColumnKind::Coil) {
        // A contact-kind tool over the coil column uses the coil pointers, which are indexed by t
        // - 2 against t - 1 for the other tool pointers.
        SetPointer(lpointer::FirstCoil + t - 2);
        return;
    }
    // The negated pointer appears when that kind's tool is set to place normally closed contacts.
    if (t <= tool::D && editor_.negate[static_cast<std::size_t>(NegateIndex(tool::KindOf(t)))]) {
        SetPointer(lpointer::FirstNegated + t - 1);
        return;
    }
    SetPointer(lpointer::FirstTool + t - 1);
}

void MyEditChild::OnMouseMove(gui::Point at) {
    if (Forwarding()) {
        parameterView_->OnMouseMove(at);
        return;
    }
    const int before = mouseBlockRow_;
    // mouseBlockRow_ is worked out again on every move; the window repaints only when it changes.
    mouseBlockRow_ = -1;
    mouseOverGrid_ = IsLadder() && client_->State().documentOpen &&
                     geometry_.CellAt(at.x, at.y, mouseColumn_, mouseRow_);
    mouseUsable_ = false;
    // The strip under the last whole row stands for the next line: a click there scrolls to it.
    if (mouseOverGrid_ && at.y >= geometry_.RowTop(geometry_.rows)) mouseRow_ = geometry_.rows;
    if (mouseOverGrid_) {
        const int v = editor_.topLine + mouseRow_;
        // Rows past the last view row, including the strip below the grid at the end of the
        // program, are not usable.
        mouseUsable_ = v < editor_.ViewRows();
        const bool placing = editor_.currentTool >= tool::I && editor_.currentTool <= tool::Link;
        // Placing tools may not touch comment rows; Delete and the insert tools still can.
        if (mouseUsable_ && editor_.IsCommentRow(v) && placing) mouseUsable_ = false;
        const int line = editor_.LineOfRow(v);
        // Column 6 on a line whose coil is a function block marks the row under the pointer.
        if (line >= 0 && mouseColumn_ == 6 && mouseRow_ < geometry_.rows &&
            IsBlockKind(editor_.Program().lines[static_cast<std::size_t>(line)].CoilKind()))
            mouseBlockRow_ = mouseRow_;
    }
    UpdatePointer();
    if (before != mouseBlockRow_) Invalidate();
}

void MyEditChild::OnMouseDown(gui::MouseButton button, gui::Point at) {
    if (Forwarding()) {
        parameterView_->OnMouseDown(button, at);
        return;
    }
    if (!IsLadder() || !client_->State().documentOpen) return;
    // Runs the move logic first, so the cell and pointer state match this exact point even without
    // a move before it.
    OnMouseMove(at);
    if (button == gui::MouseButton::Right) {
        // A right click first drops the current tool; only with no tool does it open the Mark
        // popup over the grid.
        if (editor_.currentTool != tool::None) {
            ChooseTool(tool::None);
            SetPointer(0);
        } else if (mouseOverGrid_) {
            ShowPopupMenu(kMarkMenu, at);
        }
        return;
    }
    if (button != gui::MouseButton::Left) return;
    editor_.ClearMark();
    if (mouseOverGrid_ && editor_.topLine + mouseRow_ < editor_.ViewRows()) {
        editor_.GoTo({editor_.topLine + mouseRow_, mouseColumn_});
        // The click always moves the cursor, but a tool is applied only when the window is not
        // live.
        if (editor_.currentTool != tool::None && !IsLive()) ApplyTool(editor_.CursorViewRow(), editor_.cursorColumn);
    }
    Refresh();
}

void MyEditChild::ApplyTool(int v, int columnIndex) {
    LadderEditor& ed = editor_;
    const int t = ed.currentTool;
    const ColumnKind column = KindOfColumn(columnIndex);
    const bool comment = ed.IsCommentRow(v);
    // Insert and delete are handled before the comment-row test, so they also work on comment
    // rows.
    if (t == tool::InsertLine) {
        ed.InsertProgramLine(v);
        return;
    }
    if (t == tool::InsertComment) {
        InsertComment();
        return;
    }
    if (t == tool::Delete) {
        // When there is nothing in the cell to clear, the user is asked whether to delete the
        // whole line.
        if (!ed.ClearCell(v, columnIndex)) AskDeleteLine(v);
        return;
    }
    if (comment) {
        gui::Beep();
        return;
    }
    if (t <= tool::D) {
        const char kind = tool::KindOf(t);
        if (column == ColumnKind::Contact) {
            // Shift makes this one normally closed, as with a kind key; otherwise the tool's form.
            const bool negated =
                client_->State().shiftHeld || ed.negate[static_cast<std::size_t>(NegateIndex(kind))];
            const int li = LastNumberIndex(kind);
            ContactDialog(v, columnIndex, negated ? static_cast<char>(kind - 'A' + 'a') : kind,
                          li >= 0 ? ed.lastNumber[static_cast<std::size_t>(li)] : 0, negated);
        } else if (column == ColumnKind::Coil && kind != 'I' && kind != 'D') {
            // A new coil always starts as number 1 with output type 1.
            CoilDialog(v, kind, 1, 1, false);
        } else {
            gui::Beep();
        }
        return;
    }
    if (t == tool::Wire && column == ColumnKind::Contact) {
        // A wire is written as the two bytes "--", the same encoding ContactEdit returns for its
        // wire tab.
        ed.SetContact(v, columnIndex, '-', '-');
        return;
    }
    if (t == tool::Link && column == ColumnKind::Connector) {
        ed.SetLink(v, columnIndex);
        return;
    }
    gui::Beep();
}

void MyEditChild::OnDoubleClick(gui::MouseButton button, gui::Point at) {
    if (Forwarding()) {
        parameterView_->OnDoubleClick(button, at);
        return;
    }
    if (!IsLadder() || !client_->State().documentOpen || button != gui::MouseButton::Left) return;
    editor_.ClearMark();
    const int v = editor_.CursorViewRow();
    if (editor_.IsCommentRow(v)) {
        // On a comment row a double click edits the comment unless the window is live; after a
        // successful edit the cursor goes to the row start and one row down.
        if (!IsLive() && EditComment(v)) {
            editor_.Home();
            editor_.MoveDown();
        }
    } else {
        EditCell(false);
    }
    Refresh();
}

void MyEditChild::OnMouseUp(gui::MouseButton button, gui::Point at) {
    if (Forwarding()) {
        parameterView_->OnMouseUp(button, at);
        return;
    }
    Invalidate();
}

void MyEditChild::OnVScroll(gui::ScrollAction action, int position) {
    if (Forwarding()) {
        parameterView_->OnVScroll(action, position);
        return;
    }
    if (!IsLadder()) return;
    switch (action) {
    case gui::ScrollAction::LineUp: editor_.MoveUp(); break;
    case gui::ScrollAction::LineDown: editor_.MoveDown(); break;
    case gui::ScrollAction::PageUp: editor_.PageUp(); break;
    case gui::ScrollAction::PageDown: editor_.PageDown(); break;
    case gui::ScrollAction::Track: editor_.TrackTo(position); break;
    case gui::ScrollAction::Top: editor_.TrackTo(0); break;
    // Bottom jumps to the last view row.
    case gui::ScrollAction::Bottom: editor_.TrackTo(editor_.ViewRows() - 1); break;
    }
    Refresh();
}

// ---- the Mark popup ----------------------------------------------------------------------------

void MyEditChild::OnCommandEnable(int id, gui::CommandState& state) {
    const bool editable = IsLadder() && !IsLive();
    switch (id) {
    case kCmMarkStart:
    case kCmMarkEnd: state.enabled = editable; break;
    case kCmCut:
    // Cut and copy also need markStart above 0, and paste needs lines on the clipboard.
    case kCmCopy: state.enabled = editable && editor_.markStart > 0; break;
    case kCmPaste: state.enabled = editable && editor_.clipboard.holdsLines; break;
    default: break;
    }
}

void MyEditChild::OnCommand(int id) {
    gui::CommandState state;
    // The enable check runs again here, so a command that arrives while it is disabled does
    // nothing, whatever its source.
    OnCommandEnable(id, state);
    if (!state.enabled) return;
    switch (id) {
    case kCmMarkStart: editor_.SetMarkStart(); break;
    case kCmMarkEnd: editor_.SetMarkEnd(); break;
    case kCmCut: editor_.Cut(); break;
    case kCmCopy: editor_.Copy(); break;
    case kCmPaste: PasteLines(); break;
    // Unknown ids return without a repaint.
    default: return;
    }
    Refresh();
}
