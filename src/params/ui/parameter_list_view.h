// The parameter list of a parameter or compare document: code, range, default and setting of
// every listed parameter, walked by keys, scroll bar and mouse, with the value editor over the
// setting cell. Drawn in the document window, which hands it paint, keys, mouse and scrolling.
#pragma once

#include "gui/window.h"
#include "params/parameter_catalogue.h"
#include "params/parameter_set.h"
#include "shell/document_view.h"

#include <array>
#include <cstdint>
#include <functional>
#include <string>

struct ShellState;
struct ParameterDocument;

// The program's pointers over a setting cell: editable, read-only.
constexpr int kPointerEdit = 1;
constexpr int kPointerRefused = 36;

class ParameterListView : public DocumentView {
public:
    ParameterListView(ShellState& state, ParameterDocument& document);

    // The window the list is drawn in: its scroll bar, pointer and repaints, and the parent of
    // the value editor.
    void SetWindow(gui::Window* window) { window_ = window; }
    gui::Window* Window() const { return window_; }

    // The drive write of Online Edit; without it an online edit stores nothing.
    using OnlineWrite = std::function<void(ParameterCode code, int listRow, int32_t value, const std::string& text)>;
    void SetOnlineWrite(OnlineWrite write) { onlineWrite_ = std::move(write); }

    // DocumentView.
    void Paint(gui::Surface& surface, const gui::Rect& dirty) override;
    void OnKey(int vk, bool down) override;
    void OnMouseDown(gui::MouseButton button, gui::Point at) override;
    void OnMouseUp(gui::MouseButton, gui::Point) override {}
    void OnMouseMove(gui::Point at) override;
    void OnDoubleClick(gui::MouseButton button, gui::Point at) override;
    void OnVScroll(gui::ScrollAction action, int position) override;
    void OnTick() override {}
    void Reset() override;
    void OnNotification(int code) override;

    // Rebuilds the list texts from the parameter set and repaints, keeping the position.
    void Refresh();
    // Opens the editor on a list row; true when the user confirmed a value.
    bool OpenValueEditor(int listRow, int32_t& value, std::string& text);

    // State, for the document window and the tests.
    int RowsPerPage() const { return rows_; }
    int First() const { return first_; }
    int Selected() const { return selected_; }
    int SelectedRow() const { return first_ + selected_; }
    int Count() const { return count_; }
    bool Hover() const { return hover_; }
    bool IsCompare() const;
    // The code listed at a row; {-1, -1} past the list.
    ParameterCode CodeAt(int listRow) const;
    bool IsReadOnly(ParameterCode code) const;

    // How far the columns right of the description stand right of their places, so that long
    // names show whole where the window is wide enough (0 on a narrow window).
    int DescriptionExtra() const { return extra_; }
    // Whether a row's setting is not yet in the file (it changed since the document was last
    // unmodified).
    bool Unsaved(ParameterCode code) const;

    // Rows per page for a screen height.
    static int RowsForScreen(int screenHeight) { return (screenHeight - 135) / 25; }

private:
    void PaintParameters(gui::Surface& s);
    void PaintCompare(gui::Surface& s);
    void PaintFrame(gui::Surface& s, const int* columns, int columnCount);
    void LineDown();
    void LineUp();
    void PageDown();
    void PageUp();
    void Track(int position);
    void Moved();
    // typed: a digit typed on the list, with which the editor opens.
    void Edit(const std::string& typed = {});
    void Find();
    void ShowRow(int listRow);
    int X(int x) const { return x >= 340 ? x + extra_ : x; }
    void FitDescription(gui::Surface& s);
    void NoteSaved();
    void TakeBaseline();
    void StoreEdit(ParameterCode code, int listRow, int32_t value, const std::string& text);
    int MaxFirst() const { return count_ > rows_ ? count_ - rows_ : 0; }

    ShellState& state_;
    ParameterDocument& document_;
    gui::Window* window_ = nullptr;
    OnlineWrite onlineWrite_;
    int rows_;
    int count_ = 0;
    int first_ = 0;
    int selected_ = 0;
    bool hover_ = false;
    int extra_ = 0;
    int nameWidth_ = -1; // the widest name of the catalogue, measured on the first paint
    std::array<std::array<int32_t, kRowsPerGroup>, kGroupCount> saved_{}; // settings as last saved
    std::string findText_;
    std::string typed_; // the digit the next value editor opens with
    bool textsLinked_ = false; // the link state the list texts were built for
};
