// The one document window: the ladder grid with its cursor, tools, keys, mouse and editing, or,
// for a parameter document, the view set with SetParameterView, to which it then hands painting,
// keys, mouse, scrolling and ticks.
#pragma once

#include "gui/window.h"
#include "ladder/ladder_edit.h"
#include "ladder/ui/document_view.h"

#include <memory>

class MyEditClient;
class LadderPainter;

class MyEditChild : public gui::ChildWindow {
public:
    // Created once, with the first document, and reused for every later one. Registers itself
    // with the client as the target of the document notifications (family 3333).
    explicit MyEditChild(MyEditClient* client);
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
    MyEditClient* client_;
    DocumentView* parameterView_ = nullptr;
    bool fromFile_ = false;
    LadderGeometry geometry_;
    LadderEditor editor_;
    std::unique_ptr<LadderPainter> painter_;
};
