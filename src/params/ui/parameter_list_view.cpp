#include "params/ui/parameter_list_view.h"

#include "app/shell_state.h"
#include "gui/host.h"
#include "gui/keys.h"
#include "gui/surface.h"
#include "model/res_text.h"
#include "params/comparison.h"
#include "params/parameter_set.h"
#include "params/ui/invp_dialog.h"
#include "res/string_ids.h"

#include <algorithm>
#include <vector>

namespace {

constexpr int kRowHeight = 25;
constexpr int kTop = 10, kHeaderBottom = 35;
constexpr int kLeft = 10, kRight = 750;
constexpr int kSettingLeft = 630;
constexpr int kTextDy = 5; // row text below the row's top line

const gui::Color kBlack = gui::Color::Rgb(0, 0, 0);
const gui::Color kWhite = gui::Color::Rgb(255, 255, 255);
const gui::Color kLightGrey = gui::Color::Rgb(192, 192, 192);
const gui::Color kRed = gui::Color::Rgb(255, 0, 0);
const gui::Color kBlue = gui::Color::Rgb(0, 0, 255);
const gui::Color kDarkBlue = gui::Color::Rgb(0, 0, 160);
const gui::Color kNearBlack = gui::Color::Rgb(10, 10, 10);

gui::Font NameFont() { return gui::Font{"MS Sans Serif", 17, 400}; }
gui::Font FixedFont() { return gui::Font{"Courier New", 17, 400}; }

int RowTop(int n) { return kHeaderBottom + kRowHeight * n; }

} // namespace

ParameterListView::ParameterListView(ShellState& state, ParameterDocument& document)
    : state_(state), document_(document), rows_(std::max(1, RowsForScreen(gui::Screen().height))) {}

bool ParameterListView::IsCompare() const { return document_.IsComparison(); }

ParameterCode ParameterListView::CodeAt(int listRow) const {
    if (listRow < 0) return {-1, -1};
    int n = 0;
    for (const RowListEntry& entry : document_.set.RowList()) {
        if (!entry.IsUsed() || !entry.IsShown()) continue;
        if (n == listRow) return entry.Code();
        ++n;
    }
    return {-1, -1};
}

bool ParameterListView::IsReadOnly(ParameterCode code) const {
    if (code.group == 13 && code.index <= 4) return true;
    if (code.group == 15 && code.index <= 4) return true;
    if (code.group == 15 && code.index == 6) return state_.editMode != EditMode::OnlineEdit;
    return false;
}

// ---- list state --------------------------------------------------------------------------------

namespace {
constexpr int kNoteParameterTable = 65;
} // namespace

void ParameterListView::Reset() {
    rows_ = std::max(1, RowsForScreen(gui::Screen().height));
    first_ = selected_ = 0;
    hover_ = false;
    Refresh();
}

void ParameterListView::OnNotification(int code) {
    // A drive's parameters arrive: the plain list again, with the defaults of the document's
    // model (the drive's, set by the reader).
    if (code == kNoteParameterTable) {
        FillDefaults(document_.set, true);
        Reset();
    }
}

void ParameterListView::Refresh() {
    if (IsCompare())
        count_ = BuildCompareTexts(document_);
    else
        count_ = BuildListTexts(document_.set, state_.linked);
    first_ = std::clamp(first_, 0, MaxFirst());
    selected_ = std::clamp(selected_, 0, std::max(0, std::min(rows_, count_ - first_) - 1));
    Moved();
}

void ParameterListView::Moved() {
    if (!window_) return;
    // A list that fits on one page has no scroll bar.
    if (count_ > rows_) {
        window_->SetScrollRange(0, count_ - 1);
        window_->ShowScrollBar(true);
        window_->SetScrollPos(IsCompare() ? first_ : first_ + selected_);
    } else {
        window_->ShowScrollBar(false);
    }
    window_->Invalidate();
}

void ParameterListView::LineDown() {
    if (IsCompare()) {
        first_ = std::min(first_ + 1, MaxFirst());
        return;
    }
    if (selected_ < rows_ - 1 && first_ + selected_ + 1 < count_)
        ++selected_;
    else if (first_ < count_ - rows_)
        ++first_;
}

void ParameterListView::LineUp() {
    if (IsCompare()) {
        first_ = std::max(first_ - 1, 0);
        return;
    }
    if (selected_ > 0)
        --selected_;
    else if (first_ > 0)
        --first_;
}

void ParameterListView::PageDown() {
    if (IsCompare()) {
        first_ = std::min(first_ + rows_, MaxFirst());
        return;
    }
    for (int step = 0; step < rows_; ++step) {
        if (first_ >= count_ - rows_) {
            // The last page: only the selection moves, to the page's last row.
            selected_ = std::max(0, std::min(rows_, count_ - first_) - 1);
            break;
        }
        ++first_;
    }
}

void ParameterListView::PageUp() {
    if (IsCompare()) {
        first_ = std::max(first_ - rows_, 0);
        return;
    }
    for (int step = 0; step < rows_; ++step) {
        if (first_ == 0) {
            selected_ = 0;
            break;
        }
        --first_;
    }
}

void ParameterListView::Track(int position) {
    if (IsCompare()) {
        first_ = std::clamp(position, 0, MaxFirst());
        return;
    }
    first_ = std::clamp(position - selected_, 0, MaxFirst());
    selected_ = std::clamp(position - first_, 0, rows_ - 1);
}

// ---- keys, scroll bar, mouse -------------------------------------------------------------------

void ParameterListView::OnKey(int vk, bool down) {
    if (!down) return;
    switch (vk) {
    case gui::vk::Down: LineDown(); break;
    case gui::vk::Up: LineUp(); break;
    case gui::vk::Next: PageDown(); break;
    case gui::vk::Prior: PageUp(); break;
    case gui::vk::Space: Edit(); return;
    default: return;
    }
    Moved();
}

void ParameterListView::OnVScroll(gui::ScrollAction action, int position) {
    switch (action) {
    case gui::ScrollAction::LineDown: LineDown(); break;
    case gui::ScrollAction::LineUp: LineUp(); break;
    case gui::ScrollAction::PageDown: PageDown(); break;
    case gui::ScrollAction::PageUp: PageUp(); break;
    case gui::ScrollAction::Track: Track(position); break;
    case gui::ScrollAction::Top: Track(0); break;
    case gui::ScrollAction::Bottom: Track(std::max(0, count_ - 1)); break;
    }
    Moved();
}

void ParameterListView::OnMouseMove(gui::Point at) {
    hover_ = false;
    int pointer = 0;
    if (!IsCompare() && at.x >= kSettingLeft && at.x <= kRight && at.y >= kHeaderBottom &&
        at.y <= RowTop(rows_) + 1) {
        const int n = (at.y - kHeaderBottom) / kRowHeight;
        const ParameterCode code = CodeAt(first_ + n);
        if (n < rows_ && code.group >= 0) {
            if (IsReadOnly(code)) {
                pointer = kPointerRefused;
            } else {
                pointer = kPointerEdit;
                hover_ = true;
            }
        }
    }
    if (window_) window_->SetPointer(pointer);
}

void ParameterListView::OnMouseDown(gui::MouseButton button, gui::Point at) {
    if (button != gui::MouseButton::Left || !hover_) return;
    const int n = (at.y - kHeaderBottom) / kRowHeight;
    if (n < 0 || n >= rows_ || first_ + n >= count_) return;
    selected_ = n;
    Moved();
}

void ParameterListView::OnDoubleClick(gui::MouseButton button, gui::Point) {
    // The first click of the pair already selected the row.
    if (button == gui::MouseButton::Left && hover_) Edit();
}

// ---- editing -----------------------------------------------------------------------------------

void ParameterListView::Edit() {
    if (IsCompare()) return;
    const int listRow = SelectedRow();
    const ParameterCode code = CodeAt(listRow);
    if (code.group < 0) return;
    if (IsReadOnly(code)) {
        const bool factoryReset = code.group == 15 && code.index == 6;
        gui::Beep();
        gui::MessageBox(ResText(factoryReset ? res::kStrOnlineEditDisabled : res::kStrReadOnlyParameter),
                        ResText(res::kStrErrorMessage), gui::MbOk | gui::MbIconError);
        return;
    }
    int32_t value = 0;
    std::string text;
    if (!OpenValueEditor(listRow, value, text)) return;
    StoreEdit(code, listRow, value, text);
}

bool ParameterListView::OpenValueEditor(int listRow, int32_t& value, std::string& text) {
    const ParameterCode code = CodeAt(listRow);
    if (code.group < 0) return false;
    const int n = std::clamp(listRow - first_, 0, rows_ - 1);
    INVPDialog editor(window_, code, document_.set.Row(code).setting, gui::Point{kSettingLeft, RowTop(n)});
    const bool wasBusy = state_.busy;
    state_.busy = true;
    const int result = editor.Execute();
    state_.busy = wasBusy;
    if (result != gui::IdOk) return false;
    value = editor.Value();
    text = editor.Text();
    return true;
}

void ParameterListView::StoreEdit(ParameterCode code, int listRow, int32_t value, const std::string& text) {
    if (state_.linked && state_.editMode == EditMode::OnlineEdit) {
        // The drive gets the value first; the online write stores it when the drive took it.
        const bool factoryResetZero = code.group == 15 && code.index == 6 && value == 0;
        if (!factoryResetZero && onlineWrite_) onlineWrite_(code, listRow, value, text);
    } else {
        document_.set.Row(code).setting = value;
        if (state_.document) state_.document->modified = true;
    }
    Refresh();
}

// ---- drawing -----------------------------------------------------------------------------------

void ParameterListView::PaintFrame(gui::Surface& s, const int* columns, int columnCount) {
    s.SetPen(kBlack, 2);
    s.Line(kLeft, kTop, kRight, kTop);
    s.Line(kLeft, kHeaderBottom, kRight, kHeaderBottom);
    for (int i = 0; i < columnCount; ++i) s.Line(columns[i], kTop, columns[i], RowTop(rows_));
    s.SetBrush(kLightGrey);
    for (int i = 0; i + 1 < columnCount; ++i) {
        const int left = i == 0 ? columns[0] : columns[i] + 1;
        s.Rectangle(left, kTop, columns[i + 1] + 1, kHeaderBottom + 1);
    }
}

void ParameterListView::Paint(gui::Surface& s, const gui::Rect&) {
    s.FillRect(window_ ? window_->ClientRect() : gui::Rect{0, 0, kRight + 40, RowTop(rows_) + 40}, kWhite);
    if (IsCompare())
        PaintCompare(s);
    else
        PaintParameters(s);
}

void ParameterListView::PaintParameters(gui::Surface& s) {
    const int columns[] = {10, 340, 390, 510, 630, 750};
    PaintFrame(s, columns, 6);
    const ParameterSet& set = document_.set;
    const ListTexts& t = set.listTexts;

    s.SetFont(FixedFont());
    s.SetTextColor(kBlack);
    s.SetBackground(kLightGrey, false);
    const int titleX[] = {16, 347, 396, 516, 636};
    for (int i = 0; i < 5; ++i) s.Text(titleX[i], kTop + 5, set.columnTitles[i]);

    // Row rules, and the mark under the last row when the page ends the list.
    s.SetPen(kBlack, 1);
    for (int n = 0; n < rows_; ++n) s.Line(kLeft, RowTop(n + 1), kRight, RowTop(n + 1));
    if (first_ >= count_ - rows_ || count_ <= rows_) {
        s.Line(kLeft, RowTop(rows_) + 1, kRight, RowTop(rows_) + 1);
    } else {
        s.SetPen(kWhite, 2);
        s.Line(kLeft, RowTop(rows_) + 2, kRight, RowTop(rows_) + 2);
    }

    for (int n = 0; n < rows_; ++n) {
        const int row = first_ + n;
        if (row >= kListRows) break;
        const int y = RowTop(n) + kTextDy;
        // Inside the rules, so that the lines stay.
        s.FillRect(gui::Rect{kLeft + 1, RowTop(n) + 1, 340 - 1, RowTop(n + 1)}, kWhite);
        s.SetBackground(kWhite, true);
        s.SetTextColor(kBlack);
        s.SetFont(NameFont());
        // Long names stop at their cell rather than run under the code.
        s.SetClip(gui::Rect{kLeft + 1, RowTop(n) + 1, 340 - 1, RowTop(n + 1)});
        s.Text(13, y, t.name[row]);
        s.ClearClip();
        s.SetFont(FixedFont());
        s.Text(345, y, t.code[row]);
        s.Text(396, y, t.range[row]);
        s.SetTextColor(kRed);
        s.Text(516, y, t.defaults[row]);

        s.SetPen(kBlack, 1);
        if (n == selected_) {
            s.SetBrush(kWhite);
            s.Rectangle(kSettingLeft, RowTop(n), kRight, RowTop(n + 1) + 1);
            s.SetBrush(kDarkBlue);
            s.Rectangle(632, RowTop(n) + 2, 748, RowTop(n) + 24);
            s.SetTextColor(kWhite);
        } else {
            s.SetBrush(kWhite);
            s.Rectangle(kSettingLeft, RowTop(n), kRight, RowTop(n + 1) + 1);
            s.SetTextColor(kBlue);
        }
        s.SetBackground(kWhite, false);
        s.Text(636, y, t.setting[row]);
    }
    // The frame's thick verticals over the cells' thin outlines.
    s.SetPen(kBlack, 2);
    for (int x : columns) s.Line(x, kHeaderBottom, x, RowTop(rows_));
}

void ParameterListView::PaintCompare(gui::Surface& s) {
    const ParameterSet& set = document_.set;
    const ListTexts& t = set.listTexts;
    const CompareMode mode = document_.compareMode;
    const bool three = mode == CompareMode::FilesWithDefault;
    const int columns2[] = {10, 340, 390, 570, 750};
    const int columns3[] = {10, 340, 390, 480, 570, 660, 750};
    if (three)
        PaintFrame(s, columns3, 7);
    else
        PaintFrame(s, columns2, 5);

    // Headings: "Default" and the compared sources, cut to their columns.
    const std::size_t cut = three ? 10 : 21;
    auto name = [&](int k) { return document_.filePresent[k] ? document_.fileNames[k].substr(0, cut) : std::string(); };
    std::vector<std::string> titles = {set.columnTitles[0], set.columnTitles[1]};
    std::vector<int> x = {16, 347};
    switch (mode) {
    case CompareMode::InverterWithDefault:
        titles.push_back(set.columnTitles[3]);
        titles.push_back(document_.fileNames[0].substr(0, cut));
        x.insert(x.end(), {396, 576});
        break;
    case CompareMode::FileWithFile:
        titles.push_back(name(0));
        titles.push_back(name(1));
        x.insert(x.end(), {396, 576});
        break;
    default:
        titles.push_back(set.columnTitles[3]);
        titles.push_back(name(0));
        titles.push_back(name(1));
        titles.push_back(name(2));
        x.insert(x.end(), {396, 486, 576, 666});
        break;
    }
    s.SetFont(FixedFont());
    s.SetTextColor(kBlack);
    s.SetBackground(kLightGrey, false);
    for (std::size_t i = 0; i < titles.size(); ++i) {
        // A long file name stops at its column.
        const int right = i + 1 < x.size() ? x[i + 1] - 6 : kRight - 1;
        s.SetClip(gui::Rect{x[i] - 4, kTop + 1, right, kHeaderBottom});
        s.Text(x[i], kTop + 5, titles[i]);
        s.ClearClip();
    }

    s.SetPen(kBlack, 1);
    for (int n = 0; n < rows_; ++n) s.Line(kLeft, RowTop(n + 1), kRight, RowTop(n + 1));
    if (first_ >= count_ - rows_ || count_ <= rows_) s.Line(kLeft, RowTop(rows_) + 1, kRight, RowTop(rows_) + 1);

    s.SetBackground(kWhite, false);
    for (int n = 0; n < rows_ && first_ + n < kListRows; ++n) {
        const int row = first_ + n;
        const int y = RowTop(n) + kTextDy;
        s.SetTextColor(kBlack);
        s.SetFont(NameFont());
        s.SetClip(gui::Rect{kLeft + 1, RowTop(n) + 1, 340 - 1, RowTop(n + 1)});
        s.Text(13, y, t.name[row]);
        s.ClearClip();
        s.SetFont(FixedFont());
        s.Text(345, y, t.code[row]);
        switch (mode) {
        case CompareMode::InverterWithDefault:
            s.SetTextColor(kRed);
            s.Text(396, y, t.defaults[row]);
            s.SetTextColor(kNearBlack);
            s.Text(576, y, t.setting[row]);
            break;
        case CompareMode::FileWithFile:
            s.SetTextColor(kNearBlack);
            s.Text(396, y, t.setting[row]);
            s.Text(576, y, t.second[row]);
            break;
        default:
            s.SetTextColor(kRed);
            s.Text(396, y, t.defaults[row]);
            s.SetTextColor(kNearBlack);
            s.Text(486, y, t.setting[row]);
            s.Text(576, y, t.second[row]);
            s.Text(666, y, t.third[row]);
            break;
        }
    }
}
