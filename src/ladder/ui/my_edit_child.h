// The one document window: the ladder grid with its cursor, tools, keys, mouse and editing, or,
// for a parameter document, the view set with SetParameterView, to which it then hands painting,
// keys, mouse, scrolling and ticks.
#pragma once

#include "gui/window.h"
#include "ladder/ladder_edit.h"
#include "ladder/simulator.h"
#include "shell/document_view.h"

#include <cstdint>
#include <memory>
#include <string>

class ClientServices;
class LadderPainter;
class LadderFindDialog;
class LadderReplaceDialog;
class ToolWindows;

class MyEditChild : public gui::ChildWindow {
public:
    // Created once, with the first document, and reused for every later one. Registers itself
    // with the client as the target of the document notifications (family 3333).
    explicit MyEditChild(ClientServices* client);
    ~MyEditChild() override;

    // The view of parameter documents; the window does not own it. nullptr: none.
    void SetParameterView(DocumentView* view) { parameterView_ = view; }
    DocumentView* ParameterView() const { return parameterView_; }

    // Document notifications (family 3333): 4 and 11 new or opened document (the ladder program
    // is reset unless NextDocumentFromFile() was called just before), 21 new program, 27 / 28
    // the document became a parameter / ladder document, 60 cursor and scroll range reset after a
    // document switch. Parameter documents get 4, 11, 27, 60 as DocumentView::Reset().
    void OnUser(int code, int family) override;
    // The next 4 or 11 announces a document just read from a file or a drive: keep its program.
    void NextDocumentFromFile() { fromFile_ = true; }

    // The editor state, for the frame and the tests.
    LadderEditor& Editor() { return editor_; }
    const LadderEditor& Editor() const { return editor_; }
    const LadderGeometry& Geometry() const { return geometry_; }
    // The PC-side simulation the 400 ms tick runs in simulator mode.
    LadderSimulator& Simulator() { return simulator_; }
    LadderPainter& Painter() { return *painter_; }
    LadderFindDialog* FindDialog() const { return find_.get(); }
    LadderReplaceDialog* ReplaceDialog() const { return replace_.get(); }
    // The simulation tool windows (notifications 56..64).
    ToolWindows& Tools() { return *tools_; }
    // The function block whose current values the window shows: the one of an open coil dialog,
    // else the one of the info box. Kind T, C, F, G or H, or 0 when none is shown.
    struct ShownBlock {
        char kind = 0;
        int number = 0;
    };
    ShownBlock BlockShown() const;

    void Paint(gui::Surface& surface, const gui::Rect& dirty) override;
    void OnMouseDown(gui::MouseButton button, gui::Point at) override;
    void OnMouseUp(gui::MouseButton button, gui::Point at) override;
    void OnDoubleClick(gui::MouseButton button, gui::Point at) override;
    void OnMouseMove(gui::Point at) override;
    void OnVScroll(gui::ScrollAction action, int position) override;
    void OnCommand(int id) override;
    void OnCommandEnable(int id, gui::CommandState& state) override;
    void OnActivate() override;
    void OnClose() override;

private:
    // T, C, F, G and H: the coils that carry a function block.
    static bool IsBlockKind(std::uint8_t kind);
    bool IsLadder() const;
    bool IsLive() const;
    bool Forwarding() const { return parameterView_ && !IsLadder(); }
    void Refresh(); // scroll bar from the cursor, then repaint
    void ResetDocument(bool keepProgram);
    void OnKeyDown(int vk);
    void OnKeyUp(int vk);
    void ChooseTool(int t);
    void ApplyTool(int viewRow, int column);
    void KindKey(char kind);
    void SpaceKey();
    void DeleteKey();
    void AskDeleteLine(int viewRow);
    void InsertComment();
    bool EditComment(int viewRow);
    void ContactDialog(int viewRow, int column, char kind, int number, bool negated);
    void CoilDialog(int viewRow, char kind, int number, int outputType, bool existing);
    void EditCell(bool fromSpace);
    void PasteLines();
    void RunFind();
    void RunReplace();
    bool FrontFindOrReplace();
    void OpenFind();
    void OpenReplace();
    void CloseFindReplace();
    void UpdatePointer();

    ClientServices* client_;
    DocumentView* parameterView_ = nullptr;
    bool fromFile_ = false;
    bool showsLadder_ = false; // the window last showed a ladder (27 and 28 switch it)
    LadderGeometry geometry_;
    LadderEditor editor_;
    std::unique_ptr<LadderPainter> painter_;
    LadderSimulator simulator_;
    std::unique_ptr<LadderFindDialog> find_;
    std::unique_ptr<LadderReplaceDialog> replace_;
    std::unique_ptr<ToolWindows> tools_;
    // Mouse: the cell under the pointer (screen row) while it is over the grid.
    bool mouseOverGrid_ = false;
    bool mouseUsable_ = false;
    int mouseColumn_ = 0, mouseRow_ = 0;
    int mouseBlockRow_ = -1; // screen row of a block coil under the pointer
    ShownBlock dialogBlock_;  // the block of the coil dialog while it is open
};
