/*
 * Runs the one document window. OnUser receives the document notifications and sends each one to
 * one of four places: it posts some on to the client, hands them to the parameter view while that
 * view is forwarded to, drives the simulator and power scan on ticks, or resets and refreshes the
 * ladder editor. Key presses go from OnKeyDown to the editor's cursor and edit calls, or to
 * KindKey, SpaceKey and DeleteKey, which open the contact, coil and comment dialogs. These dialogs
 * write through editor_ and update its remembered numbers and negation flags. Every key and most
 * notifications end in Refresh, which resyncs the scroll bar before repainting.
 */
#include "ladder/ui/my_edit_child.h"

#include "gui/host.h"
#include "gui/keys.h"
#include "gui/pictures.h"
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
// Notification codes of the document family.
namespace note {
constexpr int Refresh = 1, Tick = 2, Rebuild = 3, NewDocument = 4, Second = 5, Minute = 6,
              KeyDown = 8, KeyUp = 9, RepaintErase = 10, OpenedDocument = 11, Repaint = 12,
              NewProgram = 21, CounterStart = 24, ToParameters = 27, ToLadder = 28, FirstTool = 31,
              LastTool = 44, DeleteTool = 42, RepaintLight = 49, OpenFind = 51, OpenReplace = 52,
              Find = 53, Replace = 54, CloseFindReplace = 55, CommentsChanged = 60;
}

// Codes passed on to the client (family 556), by the window's own code.
struct PassOn {
    // One mapping: a notification the window receives as own is posted to the client area under
    // the code client.
    int own, client;
};
// Searched before any other handling, so these codes never reach the parameter view or the
// switches. For example, own code 17 is posted as client code 4.
constexpr PassOn kPassOn[] = {{13, 2}, {14, 1}, {15, 3}, {17, 4}, {19, 6}, {20, 7}, {22, 9}, {23, 10}};

// Turns a coil's output type into the index the coil dialog expects. Rising gives 2, falling 3,
// pulse 4, and any other type, including plain, gives 1.
int OutputTypeIndex(std::uint8_t type) {
    switch (type) {
    case kCoilTypeRising: return 2;
    case kCoilTypeFalling: return 3;
    case kCoilTypePulse: return 4;
    default: return 1;
    }
}
} // namespace

// The k test is needed because strchr also matches the string's terminating zero, so a blank kind
// of 0 would otherwise count as a block.
bool MyEditChild::IsBlockKind(std::uint8_t k) { return k && std::strchr("TCFGH", static_cast<char>(k)); }

MyEditChild::MyEditChild(ClientServices* client)
    : gui::ChildWindow(client->Area()), client_(client),
      editor_(TheDocument().program, TheDocument().header, &TheDocument().history), painter_(std::make_unique<LadderPainter>()),
      simulator_(TheDocument().program, TheDocument().live, TheDocument().analog, TheDocument().pulses) {
    // The grid's size and row count come from the screen and the large-fonts setting. The editor's
    // row count is then copied from them, so both agree before the first paint.
    const gui::ScreenMetrics screen = gui::Screen();
    geometry_ = LadderGeometry::FromScreen(screen.width, screen.height, client->State().largeFonts);
    editor_.rows = geometry_.rows;
    SetCaption(LoadString(res::kStrEditorTitle));
    SetIcon(gui::Picture("ICON2"));
    ShowScrollBar(true);
    // The scroll range covers view rows 0 to ViewRows()-1 of the current program.
    SetScrollRange(0, editor_.ViewRows() - 1);
    tools_ = std::make_unique<ToolWindows>(this, client->State(), geometry_.x0);
    // The window announces itself as the document window only once it is fully set up.
    client->SetDocumentWindow(this);
}

MyEditChild::~MyEditChild() {
    // The registration is cleared only if it still points here, so a newer document window stays
    // registered.
    if (client_->DocumentWindow() == this) client_->SetDocumentWindow(nullptr);
    CloseFindReplace();
}

bool MyEditChild::IsLadder() const { return client_->State().IsLadder(); }

bool MyEditChild::IsLive() const {
    const ShellState& s = client_->State();
    // Live means the device is monitored or the PC simulation is running; editing keys and the
    // replace functions are blocked while it holds.
    return s.monitorMode || (s.simulatorMode && s.simulationRunning);
}

void MyEditChild::Refresh() {
    if (IsLadder()) {
        SetScrollRange(0, editor_.ViewRows() - 1);
        SetScrollPos(editor_.ScrollPos());
    }
    Invalidate();
}

// With keepProgram set, the program already read in is kept, and only the editor state, connectors
// and undo history are renewed. Otherwise the program is replaced with a new one.
void MyEditChild::ResetDocument(bool keepProgram) {
    CloseFindReplace();
    showsLadder_ = true;
    tools_->ResetDocument();
    if (keepProgram) {
        editor_.ResetState();
        RefreshConnectors(TheDocument().program);
        editor_.ForgetHistory();
    } else {
        editor_.NewProgram();
    }
    // The row count is set again after either branch so the view keeps the geometry's rows.
    editor_.rows = geometry_.rows;
    // -1 means no block coil is under the pointer, so the info box shows no block from the old
    // document.
    mouseBlockRow_ = -1;
    SetPointer(0);
    Refresh();
}

// ---- notifications -----------------------------------------------------------------------------

void MyEditChild::OnUser(int code, int family) {
    // Notifications of any other family are ignored.
    if (family != kFamilyDocument) return;
    for (const PassOn& p : kPassOn)
        if (p.own == code) {
            Post(client_->Area(), p.client, kFamilyClient);
            return;
        }
    // While a parameter document is shown, its view gets ticks, keys and resets, and none of the
    // ladder handling below runs.
    if (Forwarding()) {
        switch (code) {
        case note::Tick:
            parameterView_->OnTick();
            Invalidate();
            return;
        case note::KeyDown: parameterView_->OnKey(client_->State().lastKey, true); return;
        case note::KeyUp: parameterView_->OnKey(client_->State().lastKey, false); return;
        case note::NewDocument:
        case note::OpenedDocument:
        case note::ToParameters:
            // Another document, or the list rebuilt for another kind: nothing to undo into.
            editor_.ForgetHistory();
            showsLadder_ = false;
            [[fallthrough]];
        // A comment change, and the three cases above after falling through, drop the file flag
        // and reset the view.
        case note::CommentsChanged:
            fromFile_ = false;
            parameterView_->Reset();
            Invalidate();
            return;
        case note::Refresh:
        case note::RepaintErase:
        case note::Repaint:
        case note::RepaintLight: Invalidate(); return;
        default:
            // The tool windows are the window's whatever it shows: a switch to parameters
            // closes them, and a monitor opens the input and status tools, from here.
            if (tools_->OnNotification(code)) return;
            parameterView_->OnNotification(code);
            return;
        }
    }
    switch (code) {
    case note::Refresh:
        // When monitoring or simulation starts, any editing tool is dropped.
        if (IsLive()) ChooseTool(tool::None);
        Invalidate();
        break;
    case note::Tick: {
        const ShellState& s = client_->State();
        AppDocument& doc = TheDocument();
        // On each tick, a running simulation scans the program on the PC, and in monitor mode the
        // power flow is computed from the live values. The tool windows and the grid are then
        // redrawn.
        if (s.simulatorMode && s.simulationRunning)
            simulator_.SimulatorScan();
        else if (s.monitorMode && IsLadder())
            PowerScan(doc.program, doc.live, nullptr);
        tools_->Refresh();
        Invalidate();
        break;
    }
    case note::Rebuild:
        // Also after undo and redo: the rows may have changed under the cursor and the mark.
        RefreshConnectors(TheDocument().program);
        // A mark that now reaches past the last view row is dropped rather than left pointing at
        // lines that are gone.
        if (editor_.markEnd > editor_.ViewRows()) editor_.ClearMark();
        editor_.ClampView();
        Refresh();
        break;
    case note::NewDocument:
    case note::OpenedDocument:
        // The program is kept only when NextDocumentFromFile() came first. The flag is cleared at
        // once, so only one notification uses it.
        ResetDocument(fromFile_);
        fromFile_ = false;
        break;
    case note::Second: simulator_.OnSecond(); break;
    case note::Minute: simulator_.OnMinute(); break;
    case note::KeyDown: OnKeyDown(client_->State().lastKey); break;
    case note::KeyUp: OnKeyUp(client_->State().lastKey); break;
    case note::RepaintErase:
    case note::Repaint:
    case note::RepaintLight: Invalidate(); break;
    case note::NewProgram: ResetDocument(false); break;
    case note::CounterStart: simulator_.CounterStart(&TheOnlineState().counterRead); break;
    case note::ToParameters:
        if (parameterView_) parameterView_->Reset();
        Invalidate();
        break;
    case note::ToLadder:
        // The tool bar's toggle sends this too; only a switch from the parameters starts afresh.
        if (!showsLadder_) editor_.ForgetHistory();
        showsLadder_ = true;
        Refresh();
        break;
    case note::OpenFind: OpenFind(); break;
    case note::OpenReplace:
        if (!IsLive()) OpenReplace();
        break;
    case note::Find: RunFind(); break;
    case note::Replace:
        if (!IsLive()) RunReplace();
        break;
    case note::CloseFindReplace: CloseFindReplace(); break;
    case note::CommentsChanged:
        // The cursor, top line and mark all go back to the start.
        editor_.cursorColumn = editor_.cursorRow = editor_.topLine = 0;
        editor_.ClearMark();
        Refresh();
        break;
    default:
        // Tool codes map to tool numbers from 1 upward: FirstTool gives tool 1, and LastTool gives
        // tool 14. While live, the break skips both the tool choice and the tool windows.
        if (code >= note::FirstTool && code <= note::LastTool) {
            if (IsLive()) break;
            // With lines marked, the delete tool deletes them at once instead of becoming the
            // current tool.
            if (code == note::DeleteTool && editor_.HasMark()) {
                editor_.DeleteMarkedLines();
                Refresh();
                break;
            }
            ChooseTool(code - note::FirstTool + 1);
        }
        tools_->OnNotification(code);
        break;
    }
}

// ---- keys --------------------------------------------------------------------------------------

void MyEditChild::OnKeyUp(int) { Invalidate(); }

void MyEditChild::OnKeyDown(int vk) {
    LadderEditor& ed = editor_;
    // Keys do nothing unless a ladder document is open.
    if (!IsLadder() || !client_->State().documentOpen) return;
    const bool live = IsLive();
    // Ctrl as the key's own event reports it.
    const bool ctrl = client_->State().ctrlHeld;
    // The row, column kind and comment flag are taken before the key moves the cursor, so edits
    // apply to the cell the key was pressed on.
    const int v = ed.CursorViewRow();
    const ColumnKind column = KindOfColumn(ed.cursorColumn);
    const bool comment = ed.IsCommentRow(v);
    switch (vk) {
    case gui::vk::Prior: ed.PageUp(); break;
    case gui::vk::Next: ed.PageDown(); break;
    case gui::vk::End: ed.End(); break;
    case gui::vk::Home: ed.Home(); break;
    case gui::vk::Left: ed.MoveLeft(); break;
    case gui::vk::Right: ed.MoveRight(); break;
    case gui::vk::Up: ed.MoveUp(); break;
    case gui::vk::Down: ed.MoveDown(); break;
    case gui::vk::Back:
        if (!live) ed.Backspace();
        break;
    case gui::vk::Return:
        if (!live) {
            // Return opens a new program line below the cursor: first the cursor moves down, then
            // the line is inserted at the row it reached.
            ed.MoveDown();
            ed.InsertProgramLine(ed.CursorViewRow());
        }
        break;
    case gui::vk::Space: SpaceKey(); break;
    case gui::vk::Insert:
        if (!live) ed.InsertProgramLine(v);
        break;
    case gui::vk::Delete:
        if (!live) DeleteKey();
        break;
    case 'A':
        // 'A' places a plain '-' contact in a contact cell. Only when SetContact succeeds does the
        // cursor step twice to the right.
        if (!live && !ctrl && column == ColumnKind::Contact && !comment &&
            ed.SetContact(v, ed.cursorColumn, '-', '-')) {
            ed.MoveRight();
            ed.MoveRight();
        }
        break;
    case 'L':
        if (!live && !ctrl && column == ColumnKind::Connector) ed.ToggleLink(v, ed.cursorColumn);
        break;
    case 'N':
        if (!live && !ctrl) InsertComment();
        break;
    case 'V':
        if (!live && ctrl) PasteLines();
        break;
    case 'X':
        if (!live && ctrl) ed.Cut();
        break;
    case 'D':
        if (live) break;
        // With Ctrl, 'D' and 'C' are delete-marked and copy; without it they are element kinds,
        // like the letters below.
        if (ctrl)
            ed.DeleteMarkedLines();
        else
            KindKey('D');
        break;
    case 'C':
        if (live) break;
        if (ctrl)
            ed.Copy();
        else
            KindKey('C');
        break;
    case 'I':
    case 'F':
    case 'G':
    case 'H':
    case 'M':
    case 'Q':
    case 'T':
        if (!live && !ctrl) KindKey(static_cast<char>(vk));
        break;
    default: break;
    }
    // Every key, even one ignored above, ends with the scroll bar resynced and a repaint.
    Refresh();
}

void MyEditChild::KindKey(char kind) {
    LadderEditor& ed = editor_;
    const int v = ed.CursorViewRow();
    // A row without a program line, LineOfRow() < 0, takes no element.
    if (ed.LineOfRow(v) < 0) return;
    const ColumnKind column = KindOfColumn(ed.cursorColumn);
    if (column == ColumnKind::Contact) {
        // Holding Shift asks for a negated contact. The choice is saved per kind, and the dialog
        // opens prefilled with the kind's last number, or 0 when the kind keeps none.
        const bool negated = client_->State().shiftHeld;
        ed.negate[static_cast<std::size_t>(NegateIndex(kind))] = negated;
        const int li = LastNumberIndex(kind);
        ContactDialog(v, ed.cursorColumn, kind, li >= 0 ? ed.lastNumber[static_cast<std::size_t>(li)] : 0, negated);
    } else if (column == ColumnKind::Coil && kind != 'I' && kind != 'D') {
        // A new coil starts at number 1: the last number a kind was given is most often the
        // coil already placed, and a second coil of it would be a double use.
        CoilDialog(v, kind, 1, 1, false);
    }
}

void MyEditChild::SpaceKey() {
    LadderEditor& ed = editor_;
    const int v = ed.CursorViewRow();
    // On a comment row, Space opens the comment editor. After an OK, the cursor goes to the start
    // of the next row.
    if (ed.IsCommentRow(v)) {
        if (!IsLive() && EditComment(v)) {
            ed.Home();
            ed.MoveDown();
        }
        return;
    }
    // On a connector column, Space toggles the link, as 'L' does.
    if (KindOfColumn(ed.cursorColumn) == ColumnKind::Connector) {
        if (!IsLive()) ed.ToggleLink(v, ed.cursorColumn);
        return;
    }
    EditCell(true);
}

// Space or double click on a contact or coil: its dialog with the cell's own values.
void MyEditChild::EditCell(bool) {
    LadderEditor& ed = editor_;
    const int v = ed.CursorViewRow();
    const int line = ed.LineOfRow(v);
    if (line < 0) return;
    const LadderLine& l = ed.Program().lines[static_cast<std::size_t>(line)];
    // Column 6 is the coil. While live, only block coils open, so that their current values can be
    // watched.
    if (ed.cursorColumn == 6) {
        const std::uint8_t kind = l.CoilKind();
        if (IsLive() && !IsBlockKind(kind)) return;
        const bool existing = kind != kBlank;
        // An empty coil cell opens with a blank kind, number 1 and the output type of the line.
        CoilDialog(v, existing ? static_cast<char>(kind) : ' ', existing ? ElementNumber(l.CoilNumber()) : 1,
                   OutputTypeIndex(l.CoilType()), existing);
    } else if (KindOfColumn(ed.cursorColumn) == ColumnKind::Contact && !IsLive()) {
        const int slot = ed.cursorColumn / 2;
        const std::uint8_t kind = l.ContactKind(slot);
        // A lower-case kind byte is a negated contact. The kinds D, d, '-' and blank carry no
        // number and open with 0.
        const bool negated = kind >= 'a' && kind <= 'z';
        const int n = kind == 'D' || kind == 'd' || kind == '-' || kind == kBlank ? 0 : ElementNumber(l.ContactNumber(slot));
        ContactDialog(v, ed.cursorColumn, static_cast<char>(kind), n, negated);
    }
}

void MyEditChild::ContactDialog(int viewRow, int column, char kind, int number, bool negated) {
    // A kind the dialog has no tab for opens the first tab.
    int tab = ContactEdit::TabOfKind(kind);
    if (tab < 0) tab = 0;
    ContactEdit dialog(this, tab, number, negated);
    // A cancelled dialog leaves the cell, the saved numbers and the cursor as they were.
    if (dialog.Execute() != gui::IdOk) return;
    LadderEditor& ed = editor_;
    ed.SetContact(viewRow, column, dialog.KindByte(), dialog.NumberByte());
    const char chosen = dialog.Kind();
    const int ni = NegateIndex(chosen);
    // The negation flag and last number are remembered for the chosen kind, which may differ from
    // the one the dialog opened with; a number of 0 is not remembered.
    if (ni >= 0) ed.negate[static_cast<std::size_t>(ni)] = dialog.Negated();
    const int li = LastNumberIndex(chosen);
    if (li >= 0 && dialog.Number() > 0) ed.lastNumber[static_cast<std::size_t>(li)] = dialog.Number();
    // On to the next contact column; after the third contact, the next line.
    ed.GoTo({viewRow, column});
    ed.MoveRight();
    ed.MoveRight();
    if (column == 4) ed.MoveRight();
}

void MyEditChild::CoilDialog(int viewRow, char kind, int number, int outputType, bool existing) {
    LadderEditor& ed = editor_;
    const int line = ed.LineOfRow(viewRow);
    if (line < 0) return;
    int tab = CoilOutEdit::TabOfKind(kind);
    if (tab < 0) tab = 0;
    const ShellState& s = client_->State();
    const CoilLive live = s.monitorMode ? CoilLive::Monitor
                          : (s.simulatorMode && s.simulationRunning) ? CoilLive::Simulation
                                                                      : CoilLive::Off;
    // The dialog writes the block settings itself: keep the program as it was for undo.
    ed.Snapshot();
    CoilOutEdit dialog(this, line, tab, number, outputType, existing, live);
    // While the dialog runs, BlockShown() reports its block. A kind of 0 is checked first, because
    // strchr would also match the terminating zero.
    dialogBlock_ = kind && std::strchr("TCFGH", kind) ? ShownBlock{kind, number} : ShownBlock{};
    const bool ok = dialog.Execute() == gui::IdOk;
    dialogBlock_ = {};
    // The coil itself is written only after an OK outside live mode; in live mode the dialog is
    // only a view of values.
    if (ok && live == CoilLive::Off) {
        LadderLine& l = ed.Program().lines[static_cast<std::size_t>(line)];
        l.SetCoil(dialog.TypeByte(), dialog.KindByte(), dialog.NumberByte());
        RefreshConnectors(ed.Program());
        ed.Header().modified = true;
        const int li = LastNumberIndex(dialog.Kind());
        if (li >= 0 && dialog.Number() > 0) ed.lastNumber[static_cast<std::size_t>(li)] = dialog.Number();
        // lastCoilWasM is set by M, cleared by Q, and left alone by the other kinds.
        if (dialog.Kind() == 'M') ed.lastCoilWasM = true;
        if (dialog.Kind() == 'Q') ed.lastCoilWasM = false;
        ed.GoTo({viewRow, 6});
        ed.MoveRight();
    }
    ed.DropSnapshotIfUnchanged();
    // Code 17 is in kPassOn, so it is posted to the client as code 4.
    if (ok && dialog.BlockWriteNoted()) OnUser(17, kFamilyDocument);
}

MyEditChild::ShownBlock MyEditChild::BlockShown() const {
    if (!IsLadder()) return {};
    // An open coil dialog takes precedence over the block under the mouse.
    if (dialogBlock_.kind) return dialogBlock_;
    const InfoBlock info = InfoBoxBlock(editor_, mouseBlockRow_);
    return {info.kind, info.number};
}

bool MyEditChild::EditComment(int viewRow) {
    bool ok = false;
    {
        // The history step lives exactly as long as the dialog, and it ends before the document is
        // marked modified.
        const HistoryStep step(editor_.History());
        CommentDialog dialog(this, viewRow);
        ok = dialog.Execute() == gui::IdOk;
    }
    if (ok) editor_.Header().modified = true;
    return ok;
}

void MyEditChild::InsertComment() {
    LadderEditor& ed = editor_;
    const int v = ed.CursorViewRow();
    // If no comment row could be inserted here, nothing is done.
    if (!ed.InsertCommentRow(v)) return;
    // The new empty row is painted before the dialog opens over it.
    Refresh();
    CommentDialog dialog(this, v);
    if (dialog.Execute() == gui::IdOk) {
        ed.Home();
        ed.MoveDown();
    } else {
        // On cancel, the inserted row is undone.
        ed.Revert();
    }
}

void MyEditChild::DeleteKey() {
    LadderEditor& ed = editor_;
    // Marked lines take precedence over the cell under the cursor.
    if (ed.HasMark()) {
        ed.DeleteMarkedLines();
        return;
    }
    const int v = ed.CursorViewRow();
    // When the cell has nothing to clear, the user is asked whether to delete the whole line
    // instead.
    if (!ed.ClearCell(v, ed.cursorColumn)) AskDeleteLine(v);
}

void MyEditChild::AskDeleteLine(int viewRow) {
    gui::Beep();
    char text[128];
    std::snprintf(text, sizeof text, LoadString(res::kStrDeleteLineQuestion).c_str(), viewRow + 1);
    if (gui::MessageBox(text, LoadString(res::kStrMessage), gui::MbYesNo | gui::MbIconQuestion | gui::MbDefaultNo) ==
        gui::Answer::Yes)
        editor_.DeleteLine(viewRow);
}

void MyEditChild::PasteLines() {
    // Only a clipboard that holds whole lines can be pasted.
    if (!editor_.clipboard.holdsLines) return;
    // If the lines would not fit, the user is told and the program is left unchanged.
    if (!editor_.PasteFits()) {
        gui::Beep();
        gui::MessageBox(LoadString(res::kStrCantPaste, 256), LoadString(res::kStrErrorMessage),
                        gui::MbOk | gui::MbIconInformation);
        return;
    }
    editor_.Paste();
}

// ---- painting and life -------------------------------------------------------------------------

void MyEditChild::Paint(gui::Surface& surface, const gui::Rect& dirty) {
    if (Forwarding()) {
        parameterView_->Paint(surface, dirty);
        return;
    }
    // Without an open ladder document, the client area is cleared to white.
    if (!IsLadder() || !client_->State().documentOpen) {
        surface.FillRect(ClientRect(), gui::Color::Rgb(255, 255, 255));
        return;
    }
    LadderPaintInput in;
    in.geometry = &geometry_;
    in.editor = &editor_;
    in.shell = &client_->State();
    in.live = &TheDocument().live;
    in.analog = &TheDocument().analog;
    // The process-wide symbol choice decides how elements are labelled.
    in.symbolView = static_cast<int>(TheSymbolView());
    in.mouseBlockRow = mouseBlockRow_;
    painter_->Paint(surface, in);
}

void MyEditChild::OnActivate() {
    // The window registers itself again on each activation.
    client_->SetDocumentWindow(this);
    Invalidate();
}

void MyEditChild::OnClose() {
    // The find and replace dialogs and every tool window close with the window.
    CloseFindReplace();
    tools_->CloseAll();
}
