/*
 * Draws and drives the parameter list window. Normally it is a table of name, code, range, default
 * and setting for each shown row; a comparison document shows two to four value columns instead.
 * first_ is the list row at the top of the page, selected_ is the selected row's offset within the
 * page (list mode only, since comparisons only scroll), rows_ is the page height and count_ is the
 * number of rows of built text. Key, scroll-bar and mouse handlers move first_ and selected_ and
 * then call Moved, which sets the scroll bar and repaints; Refresh rebuilds the texts first. Edits
 * open an INVPDialog at the setting cell and go either to the online write callback or into the
 * document, with an undo step. saved_ holds the settings last saved, which is what puts a star on
 * unsaved rows.
 */
#include "params/ui/parameter_list_view.h"

#include "gui/host.h"
#include "gui/keys.h"
#include "gui/surface.h"
#include "model/document_history.h"
#include "model/res_text.h"
#include "params/comparison.h"
#include "params/parameter_find.h"
#include "params/parameter_set.h"
#include "params/ui/invp_dialog.h"
#include "res/string_ids.h"
#include "shell/shell_state.h"

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// Row n's top line sits at kHeaderBottom + kRowHeight·n; see RowTop.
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

// A proportional font, used for the names and for measuring them in FitDescription.
gui::Font NameFont() { return gui::Font{"MS Sans Serif", 17, 400}; }
// 8 px a character: a heading of 21 characters fills its 180 px column, one of 10 a 90 px one.
gui::Font FixedFont() {
    gui::Font f{"Courier New", 17, 400};
    f.width = 8;
    return f;
}

// For example, RowTop(0) is 35 and RowTop(3) is 110; RowTop(rows_) is the bottom rule of the page.
int RowTop(int n) { return kHeaderBottom + kRowHeight * n; }

} // namespace

// rows_ is at least 1, so every clamp to rows_ - 1 keeps a valid range.
ParameterListView::ParameterListView(ShellState& state, ParameterDocument& document)
    : state_(state), document_(document), rows_(std::max(1, RowsForScreen(gui::Screen().height))) {}

bool ParameterListView::IsCompare() const { return document_.IsComparison(); }

// Only entries that are both used and shown count, so list row n is the n-th visible entry; a
// negative row or one past the end gives {-1,-1}. The walk is linear on each call.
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
    // Groups 13 and 15 with index 0..4 are never editable; group 15 index 6 is editable only in
    // online edit mode.
    if (code.group == 13 && code.index <= 4) return true;
    if (code.group == 15 && code.index <= 4) return true;
    if (code.group == 15 && code.index == 6) return state_.editMode != EditMode::OnlineEdit;
    return false;
}

// ---- list state --------------------------------------------------------------------------------

namespace {
// Notification codes compared in OnNotification, and the template and field ids of the find
// dialog.
constexpr int kNoteValuesChanged = 3, kNoteParameterTable = 65, kNoteValuesRead = 66;
constexpr int kNoteFind = 51;
constexpr int kFindDialog = 64, kFindField = 101;
} // namespace

// The screen height is read again here, so the page size follows the screen.
void ParameterListView::Reset() {
    rows_ = std::max(1, RowsForScreen(gui::Screen().height));
    first_ = selected_ = 0;
    hover_ = false;
    Refresh();
}

// Each code is tested on its own; a code matching none of them does nothing.
void ParameterListView::OnNotification(int code) {
    if (code == kNoteFind) {
        Find();
        return;
    }
    // A drive's parameters arrive: the plain list again, with the defaults of the document's
    // model (the drive's, set by the reader).
    if (code == kNoteParameterTable) {
        // FillDefaults, then Reset, so the new table is shown from the top.
        FillDefaults(document_.set, true);
        Reset();
    }
    // Values changed in place (a read from a drive, a write from the station monitor): the list
    // shows them, where it stood.
    if (code == kNoteValuesChanged) Refresh();
    // A drive's values are kept in the drive: the marks start afresh from them, so that they show
    // the user's own changes since, not every row where the drive differs from the last file.
    if (code == kNoteValuesRead) {
        TakeBaseline();
        Refresh();
    }
}

// Refresh and Paint both call this. A saved document has modified cleared, so the next call takes
// the baseline; while modified, the old baseline stays and the stars remain.
void ParameterListView::NoteSaved() {
    // An unmodified document holds what its file holds: that is what "unsaved" is measured from.
    if (state_.document && state_.document->modified) return;
    TakeBaseline();
}

// Every row of every group is copied, used or not.
void ParameterListView::TakeBaseline() {
    for (int g = 0; g < kGroupCount; ++g)
        for (int i = 0; i < kRowsPerGroup; ++i) saved_[g][i] = document_.set.rows[g][i].setting;
}

// An invalid code is never unsaved.
bool ParameterListView::Unsaved(ParameterCode code) const {
    return code.IsValid() && document_.set.Row(code).setting != saved_[code.group][code.index];
}

// textsLinked_ records the link state the texts were built for, so Paint can rebuild them when it
// changes.
void ParameterListView::Refresh() {
    NoteSaved();
    if (IsCompare())
        count_ = BuildCompareTexts(document_);
    else
        count_ = BuildListTexts(document_.set, state_.linked);
    textsLinked_ = state_.linked;
    first_ = std::clamp(first_, 0, MaxFirst());
    // The selection is held to the page's last existing row: with rows_ 20 and 15 rows left from
    // first_, selected_ is at most 14. With no rows at all the upper bound stays at 0, so the
    // clamp range stays valid.
    selected_ = std::clamp(selected_, 0, std::max(0, std::min(rows_, count_ - first_) - 1));
    Moved();
}

// Before the window exists, nothing is shown. In list mode the scroll position is the selected
// list row; in compare mode it is the top row.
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

// In list mode the selection moves down the page while a next row exists; on the page's bottom row
// the page scrolls instead and the selection stays on the bottom row.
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

// The mirror of LineDown: the selection rises to the page top, then the page scrolls.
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

// The page moves by single rows, up to rows_. With count_ 50, rows_ 20 and first_ 25, it stops
// after five steps at first_ 30 and selects row 19. Short of the last page, selected_ keeps its
// place on the page.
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
    // Reaching the top of the list also moves the selection to its first row.
    for (int step = 0; step < rows_; ++step) {
        if (first_ == 0) {
            selected_ = 0;
            break;
        }
        --first_;
    }
}

// In list mode the position is the selected list row, as Moved set it; the page keeps the
// selection's offset where it can. With selected_ 5 and position 3, first_ clamps to 0 and
// selected_ becomes 3.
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
    // Key releases are ignored.
    if (!down) return;
    switch (vk) {
    case gui::vk::Down: LineDown(); break;
    case gui::vk::Up: LineUp(); break;
    case gui::vk::Next: PageDown(); break;
    case gui::vk::Prior: PageUp(); break;
    case gui::vk::Space:
    case gui::vk::Return:
    // Returns without Moved: a confirmed edit calls Refresh itself.
    case gui::vk::F2: Edit(); return;
    default:
        // A digit starts the value at once, as in a spreadsheet.
        if (vk >= '0' && vk <= '9') Edit(std::string(1, static_cast<char>(vk)));
        return;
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
    // Bottom selects the last row; an empty list tracks row 0.
    case gui::ScrollAction::Bottom: Track(std::max(0, count_ - 1)); break;
    }
    Moved();
}

void ParameterListView::OnMouseMove(gui::Point at) {
    // Only setting cells of list mode count. The edit pointer and hover_ are for editable rows,
    // the refused pointer for read-only ones, and 0 elsewhere.
    hover_ = false;
    int pointer = 0;
    if (!IsCompare() && at.x >= X(kSettingLeft) && at.x <= X(kRight) && at.y >= kHeaderBottom &&
        at.y <= RowTop(rows_) + 1) {
        // y 90 gives row (90-35)/25 = 2. The bottom rule's pixel gives n equal to rows_, which the
        // next check excludes.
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
    // A click selects only over the editable setting cell that the last move found, and only a row
    // that exists.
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

void ParameterListView::Edit(const std::string& typed) {
    // Comparison documents cannot be edited.
    if (IsCompare()) return;
    const int listRow = SelectedRow();
    const ParameterCode code = CodeAt(listRow);
    if (code.group < 0) return;
    if (IsReadOnly(code)) {
        // Group 15 index 6 gets the online-edit message; other read-only rows get the read-only
        // one.
        const bool factoryReset = code.group == 15 && code.index == 6;
        gui::Beep();
        gui::MessageBox(ResText(factoryReset ? res::kStrOnlineEditDisabled : res::kStrReadOnlyParameter),
                        ResText(res::kStrErrorMessage), gui::MbOk | gui::MbIconError);
        return;
    }
    int32_t value = 0;
    std::string text;
    // typed_ holds the digit only while the editor runs, where OpenValueEditor hands it to
    // StartWith.
    typed_ = typed;
    const bool confirmed = OpenValueEditor(listRow, value, text);
    typed_.clear();
    if (confirmed) StoreEdit(code, listRow, value, text);
}

bool ParameterListView::OpenValueEditor(int listRow, int32_t& value, std::string& text) {
    const ParameterCode code = CodeAt(listRow);
    if (code.group < 0) return false;
    // The row's offset is clamped to the page, so the editor opens at the setting cell, or at the
    // top or bottom row.
    const int n = std::clamp(listRow - first_, 0, rows_ - 1);
    INVPDialog editor(window_, code, document_.set.Row(code).setting, gui::Point{X(kSettingLeft), RowTop(n)},
                      document_.set.modelCode);
    editor.StartWith(typed_);
    // The previous busy state is restored rather than cleared, so busy set by a caller survives.
    const bool wasBusy = state_.busy;
    state_.busy = true;
    const int result = editor.Execute();
    state_.busy = wasBusy;
    // Only OK gives a value and text.
    if (result != gui::IdOk) return false;
    value = editor.Value();
    text = editor.Text();
    return true;
}

void ParameterListView::StoreEdit(ParameterCode code, int listRow, int32_t value, const std::string& text) {
    // Online, the document is not changed here; a zero for group 15 index 6 is not sent at all.
    // Offline, the snapshot comes before the change, so undo restores the old value, and setting
    // modified keeps the baseline, so the star shows.
    if (state_.linked && state_.editMode == EditMode::OnlineEdit) {
        // The drive gets the value first; the online write stores it when the drive took it.
        const bool factoryResetZero = code.group == 15 && code.index == 6 && value == 0;
        if (!factoryResetZero && onlineWrite_) onlineWrite_(code, listRow, value, text);
    } else {
        // An offline edit is the document's alone: one undo step.
        if (state_.history) state_.history->Snapshot();
        document_.set.Row(code).setting = value;
        if (state_.document) state_.document->modified = true;
    }
    Refresh();
}

// ---- find --------------------------------------------------------------------------------------

namespace {
// "Find Parameter": one field, a code or words of a name, offered again the next time.
class FindParameterDialog : public gui::Dialog {
public:
    // The last search text is preset and selected, so typing replaces it.
    FindParameterDialog(gui::Window* parent, std::string text)
        : gui::Dialog(parent, kFindDialog), text_(std::move(text)) {}
    void SetupWindow() override {
        SetText(kFindField, text_);
        SetFocus(kFindField);
        SelectAll(kFindField);
    }
    // The field is read into text_ as the dialog closes.
    bool CanClose() override {
        text_ = GetText(kFindField);
        return true;
    }
    const std::string& Text() const { return text_; }

private:
    std::string text_;
};
} // namespace

void ParameterListView::Find() {
    FindParameterDialog dialog(window_, findText_);
    if (dialog.Execute() != gui::IdOk) return;
    // findText_ changes only when the dialog ends with OK, and is then offered next time.
    const std::string asked = findText_ = dialog.Text();
    // The search is given the selected row in list mode and the top row in compare mode.
    const int row = FindListRow(document_.set.listTexts, count_, asked, IsCompare() ? first_ : SelectedRow());
    if (row < 0) {
        gui::Beep();
        char text[160];
        // The not-found text is a format that takes the search words; snprintf cuts the result at
        // 159 characters.
        std::snprintf(text, sizeof text, LoadString(res::kStrParameterNotFound).c_str(), asked.c_str());
        gui::MessageBox(text, ResText(res::kStrSearchMessage), gui::MbOk | gui::MbIconInformation);
        return;
    }
    ShowRow(row);
}

// In list mode the page scrolls only when the row lies off it; the selection then lands on the
// row.
void ParameterListView::ShowRow(int listRow) {
    if (IsCompare()) {
        first_ = std::clamp(listRow, 0, MaxFirst());
    } else {
        if (listRow < first_ || listRow >= first_ + rows_) first_ = std::clamp(listRow, 0, MaxFirst());
        selected_ = listRow - first_;
    }
    Moved();
}

// ---- drawing -----------------------------------------------------------------------------------

void ParameterListView::PaintFrame(gui::Surface& s, const int* columns, int columnCount) {
    // Thick rules at the top and under the header, and verticals down to the page's bottom rule.
    // Header cells are filled grey between them, each starting one pixel right of its line so the
    // fill does not cover it.
    s.SetPen(kBlack, 2);
    s.Line(kLeft, kTop, X(kRight), kTop);
    s.Line(kLeft, kHeaderBottom, X(kRight), kHeaderBottom);
    for (int i = 0; i < columnCount; ++i) s.Line(X(columns[i]), kTop, X(columns[i]), RowTop(rows_));
    s.SetBrush(kLightGrey);
    for (int i = 0; i + 1 < columnCount; ++i) {
        const int left = i == 0 ? columns[0] : X(columns[i]) + 1;
        s.Rectangle(left, kTop, X(columns[i + 1]) + 1, kHeaderBottom + 1);
    }
}

// A negative nameWidth_ means not yet measured; the longest name of all rows is measured once.
// extra_ is the spare width beyond the list (client width minus 762), capped at how far the
// longest name plus 16 exceeds 340. A 400-pixel name allows up to 76.
void ParameterListView::FitDescription(gui::Surface& s) {
    if (nameWidth_ < 0) {
        s.SetFont(NameFont());
        nameWidth_ = 0;
        for (const auto& group : document_.set.rows)
            for (const ParameterRow& row : group) nameWidth_ = std::max(nameWidth_, s.TextExtent(row.name).cx);
    }
    // The names start at 13 and stop at the code column; what the window has beyond the list's
    // own width goes to them, as much as the longest name needs.
    const int room = window_ ? window_->ClientRect().Width() - (kRight + 12) : 0;
    extra_ = std::clamp(room, 0, std::max(0, nameWidth_ + 16 - 340));
}

void ParameterListView::Paint(gui::Surface& s, const gui::Rect&) {
    // Run before anything is drawn, so this paint uses the current extra_.
    FitDescription(s);
    NoteSaved();
    // Version, fault log and hours are shown only while linked: a link made or ended since the
    // texts were built shows at once.
    if (!IsCompare() && textsLinked_ != state_.linked) {
        count_ = BuildListTexts(document_.set, state_.linked);
        textsLinked_ = state_.linked;
    }
    // Without a window, a rectangle the size of the list is cleared instead.
    s.FillRect(window_ ? window_->ClientRect() : gui::Rect{0, 0, X(kRight) + 40, RowTop(rows_) + 40}, kWhite);
    if (IsCompare())
        PaintCompare(s);
    else
        PaintParameters(s);
}

void ParameterListView::PaintParameters(gui::Surface& s) {
    // Five cells: name, code, range, default, setting.
    const int columns[] = {10, 340, 390, 510, 630, 750};
    PaintFrame(s, columns, 6);
    const ParameterSet& set = document_.set;
    const ListTexts& t = set.listTexts;

    s.SetFont(FixedFont());
    s.SetTextColor(kBlack);
    s.SetBackground(kLightGrey, false);
    const int titleX[] = {16, 347, 396, 516, 636};
    for (int i = 0; i < 5; ++i) s.Text(X(titleX[i]), kTop + 5, set.columnTitles[i]);

    // Row rules, and the mark under the last row when the page ends the list.
    s.SetPen(kBlack, 1);
    for (int n = 0; n < rows_; ++n) s.Line(kLeft, RowTop(n + 1), X(kRight), RowTop(n + 1));
    // On the last page, or in a short list, a thin rule closes the table; otherwise a white line
    // there marks that the list goes on.
    if (first_ >= count_ - rows_ || count_ <= rows_) {
        s.Line(kLeft, RowTop(rows_) + 1, X(kRight), RowTop(rows_) + 1);
    } else {
        s.SetPen(kWhite, 2);
        s.Line(kLeft, RowTop(rows_) + 2, X(kRight), RowTop(rows_) + 2);
    }

    for (int n = 0; n < rows_; ++n) {
        const int row = first_ + n;
        // The text arrays hold kListRows entries.
        if (row >= kListRows) break;
        const int y = RowTop(n) + kTextDy;
        // Inside the rules, so that the lines stay.
        s.FillRect(gui::Rect{kLeft + 1, RowTop(n) + 1, X(340) - 1, RowTop(n + 1)}, kWhite);
        s.SetBackground(kWhite, true);
        s.SetTextColor(kBlack);
        s.SetFont(NameFont());
        // Long names stop at their cell rather than run under the code.
        s.SetClip(gui::Rect{kLeft + 1, RowTop(n) + 1, X(340) - 1, RowTop(n + 1)});
        s.Text(13, y, t.name[row]);
        s.ClearClip();
        s.SetFont(FixedFont());
        s.Text(X(345), y, t.code[row]);
        s.Text(X(396), y, t.range[row]);
        s.SetTextColor(kRed);
        s.Text(X(516), y, t.defaults[row]);

        s.SetPen(kBlack, 1);
        // The selected row's setting cell gets a dark blue inner box with white text; other rows
        // show their setting in blue.
        if (n == selected_) {
            s.SetBrush(kWhite);
            s.Rectangle(X(kSettingLeft), RowTop(n), X(kRight), RowTop(n + 1) + 1);
            s.SetBrush(kDarkBlue);
            s.Rectangle(X(632), RowTop(n) + 2, X(748), RowTop(n) + 24);
            s.SetTextColor(kWhite);
        } else {
            s.SetBrush(kWhite);
            s.Rectangle(X(kSettingLeft), RowTop(n), X(kRight), RowTop(n + 1) + 1);
            s.SetTextColor(kBlue);
        }
        s.SetBackground(kWhite, false);
        // Marks: a setting other than its default in bold, a setting not yet saved with a star.
        const ParameterCode code = CodeAt(row);
        const bool marked = code.group >= 0 && !IsReadOnly(code);
        gui::Font font = FixedFont();
        // Read-only rows are never bold or starred.
        if (marked && set.Row(code).setting != set.Row(code).defaultValue) font.weight = 700;
        s.SetFont(font);
        s.Text(X(636), y, t.setting[row]);
        s.SetFont(FixedFont());
        if (marked && Unsaved(code)) s.Text(X(726), y, "*");
        // A value the drive holds outside the parameter's range (a read brought it) is marked, so
        // that it is not written back unseen.
        if (code.group >= 0 && !CheckLimits(code, set.Row(code).setting)) {
            // White on the selected row's dark blue, red elsewhere.
            s.SetTextColor(n == selected_ ? kWhite : kRed);
            s.Text(X(738), y, ResText(res::kStrOutOfRangeMark));
        }
    }
    // The frame's thick verticals over the cells' thin outlines.
    s.SetPen(kBlack, 2);
    for (int x : columns) s.Line(X(x), kHeaderBottom, X(x), RowTop(rows_));
}

void ParameterListView::PaintCompare(gui::Surface& s) {
    const ParameterSet& set = document_.set;
    const ListTexts& t = set.listTexts;
    const CompareMode mode = document_.compareMode;
    // Only FilesWithDefault gets the three narrow value columns.
    const bool three = mode == CompareMode::FilesWithDefault;
    const int columns2[] = {10, 340, 390, 570, 750};
    const int columns3[] = {10, 340, 390, 480, 570, 660, 750};
    if (three)
        PaintFrame(s, columns3, 7);
    else
        PaintFrame(s, columns2, 5);

    // Headings: "Default" and the compared sources, cut to their columns.
    const std::size_t cut = three ? 10 : 21;
    // An absent file's heading is empty.
    auto name = [&](int k) { return document_.filePresent[k] ? document_.fileNames[k].substr(0, cut) : std::string(); };
    std::vector<std::string> titles = {set.columnTitles[0], set.columnTitles[1]};
    std::vector<int> x = {16, 347};
    switch (mode) {
    case CompareMode::InverterWithDefault:
        titles.push_back(set.columnTitles[3]);
        // Here the heading uses fileNames[0] without checking filePresent.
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
        const int right = X(i + 1 < x.size() ? x[i + 1] - 6 : kRight - 1);
        s.SetClip(gui::Rect{X(x[i]) - 4, kTop + 1, right, kHeaderBottom});
        s.Text(X(x[i]), kTop + 5, titles[i]);
        s.ClearClip();
    }

    s.SetPen(kBlack, 1);
    for (int n = 0; n < rows_; ++n) s.Line(kLeft, RowTop(n + 1), X(kRight), RowTop(n + 1));
    if (first_ >= count_ - rows_ || count_ <= rows_) s.Line(kLeft, RowTop(rows_) + 1, X(kRight), RowTop(rows_) + 1);

    s.SetBackground(kWhite, false);
    // Compare rows have no selection highlight, because compare mode only scrolls.
    for (int n = 0; n < rows_ && first_ + n < kListRows; ++n) {
        const int row = first_ + n;
        const int y = RowTop(n) + kTextDy;
        s.SetTextColor(kBlack);
        s.SetFont(NameFont());
        s.SetClip(gui::Rect{kLeft + 1, RowTop(n) + 1, X(340) - 1, RowTop(n + 1)});
        s.Text(13, y, t.name[row]);
        s.ClearClip();
        s.SetFont(FixedFont());
        s.Text(X(345), y, t.code[row]);
        switch (mode) {
        case CompareMode::InverterWithDefault:
            s.SetTextColor(kRed);
            s.Text(X(396), y, t.defaults[row]);
            s.SetTextColor(kNearBlack);
            s.Text(X(576), y, t.setting[row]);
            break;
        case CompareMode::FileWithFile:
            s.SetTextColor(kNearBlack);
            s.Text(X(396), y, t.setting[row]);
            s.Text(X(576), y, t.second[row]);
            break;
        default:
            s.SetTextColor(kRed);
            s.Text(X(396), y, t.defaults[row]);
            s.SetTextColor(kNearBlack);
            s.Text(X(486), y, t.setting[row]);
            s.Text(X(576), y, t.second[row]);
            s.Text(X(666), y, t.third[row]);
            break;
        }
    }
}
