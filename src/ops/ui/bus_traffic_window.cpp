/*
 * Lists the line's exchanges live in a resizable dialog. The connection's observer puts records
 * into a shared inbox, and a refresh timer moves them into records_. listed_ points at the records
 * that pass the station and outcome filters, and tally_ keeps per-station counts for the station
 * filter and the summary pane. Records beyond kKeep are dropped oldest first and listed_ is
 * rebuilt after each cut. Pause drops what arrives, Clear empties everything, and Save writes the
 * filtered rows as CSV. The list is drawn by hand in a fixed-pitch font, with column widths grown
 * to fit the window.
 */
#include "ops/ui/bus_traffic_window.h"

#include "gui/host.h"
#include "gui/surface.h"
#include "model/res_text.h"
#include "params/ui/save_text_file.h"
#include "res/own/own_templates.h"
#include "res/string_ids.h"

#include <algorithm>
#include <cstdio>

namespace {

const vdxres::Dialog& Template() { return *own::FindOwnDialog(own::kTrafficDialog); }

gui::Font ListFont() { return gui::Font{"Courier New", 12, 400}; }

constexpr gui::Color kText = gui::Color::Rgb(0, 0, 0);
// Failed exchanges are drawn in this colour.
constexpr gui::Color kFailure = gui::Color::Rgb(176, 0, 0);
constexpr gui::Color kHeading = gui::Color::Rgb(0, 0, 128);
constexpr gui::Color kPaper = gui::Color::Rgb(255, 255, 255);
constexpr gui::Color kHeadingPaper = gui::Color::Rgb(228, 228, 228);

// Columns in characters of the list font; the outcome takes what is left.
struct Column {
    const char* title;
    int chars;
};
// Widths are counts of list-font characters. Outcome's 0 is replaced at draw time by whatever
// width is left.
constexpr Column kColumns[] = {
    {"Time", 12}, {"St.", 3}, {"Function", 8}, {"Register", 8}, {"Name", 32}, {"Value", 16}, {"ms", 6}, {"Outcome", 0},
};
constexpr int kColumnCount = static_cast<int>(std::size(kColumns));
constexpr int kGap = 1;  // characters between columns
// Indexes into kColumns and into a row's cells: Name and Value are the columns that grow.
constexpr int kNameColumn = 4;
constexpr int kValueColumn = 5;
constexpr int kOutcomeChars = 30;  // room an outcome takes before the names get more
constexpr int kLongestName = 66;   // "15-00 " and the longest parameter name

// The cell order must match kColumns.
std::vector<std::string> Cells(const TrafficRow& r) {
    return {r.time, r.station, r.function, r.reg, r.name, r.values, r.roundTrip, r.outcome};
}

// Broadcasts are never drawn as failures, whatever outcome they carry.
bool Failed(const ExchangeRecord& r) { return r.outcome != LineProblem::None && !r.Broadcast(); }

struct Metrics {
    int rowHeight;
};
Metrics MeasureList(gui::Surface& s) {
    s.SetFont(ListFont());
    // A row is one character's height plus 2 pixels.
    return {s.TextExtent("0").cy + 2};
}

} // namespace

BusTrafficWindow::BusTrafficWindow(CommPg& comm)
    : gui::Dialog(nullptr, Template()), comm_(comm), inbox_(std::make_shared<TrafficInbox>()) {}

BusTrafficWindow::~BusTrafficWindow() { StopObserving(); }

// Detaches from the connection once; later calls do nothing.
void BusTrafficWindow::StopObserving() {
    if (!observing_) return;
    comm_.SetObserver(nullptr);
    observing_ = false;
}

void BusTrafficWindow::Open() {
    // A second Open only gives the keyboard to the existing window.
    if (!IsCreated()) Create();
    TakeKeyboard();
}

void BusTrafficWindow::SetupWindow() {
    SetCaptionText(ResText(res::kStrBusTraffic));
    ComboClear(own::kTrafficOutcome);
    for (int f = 0; f < kOutcomeFilters; ++f) ComboAdd(own::kTrafficOutcome, OutcomeFilterName(static_cast<OutcomeFilter>(f)));
    // The combos are set from outcome_ and station_, so a window created again starts with the
    // filters it had.
    ComboSelect(own::kTrafficOutcome, static_cast<int>(outcome_));
    FillStationFilter();
    SetCheck(own::kTrafficPause, paused_);
    SetCustomPaint(own::kTrafficList, [this](gui::Surface& s, const gui::Rect& r) { PaintList(s, r); });
    SetCustomPaint(own::kTrafficSummary, [this](gui::Surface& s, const gui::Rect& r) { PaintSummary(s, r); });
    // A larger window lists more rows and gives the last column the width.
    MakeResizable({{own::kTrafficList, kGrowWidth | kGrowHeight},
                   {own::kTrafficScroll, kMoveRight | kGrowHeight},
                   {own::kTrafficSummary, kMoveDown | kGrowWidth},
                   {gui::IdCancel, kMoveRight}});
    // Whatever came before the window opened is not the window's.
    inbox_->Take();
    // Observation starts only after the inbox was emptied. It stops in StopObserving, which both
    // OnDestroyed and the destructor call.
    ObserveInto(comm_, inbox_);
    observing_ = true;
    // Records gather in the inbox and reach the list only on this timer's ticks.
    SetTimer(kRefreshTimer, kRefreshMs);
    UpdateScroll(true);
}

void BusTrafficWindow::OnDestroyed() {
    KillTimer(kRefreshTimer);
    StopObserving();
    // Moves what the inbox still holds into the records, unless paused.
    Refresh();
}

void BusTrafficWindow::OnSize() {
    // The view stays at the end only if it was there before the resize.
    UpdateScroll(first_ >= static_cast<int>(listed_.size()) - RowsFit());
    InvalidateControl(own::kTrafficList);
    InvalidateControl(own::kTrafficSummary);
}

void BusTrafficWindow::OnTimer(int id) {
    if (id == kRefreshTimer) Refresh();
}

void BusTrafficWindow::Add(ExchangeRecord record) {
    Count(tally_, record);
    records_.push_back(std::move(record));
    // Every record is counted in the tally, whether or not it passes the filters.
    if (Passes(records_.back(), station_, outcome_)) listed_.push_back(&records_.back());
}

void BusTrafficWindow::Refresh() {
    std::vector<ExchangeRecord> taken = inbox_->Take();
    // While paused, the taken records are dropped, not kept for later.
    if (taken.empty() || paused_) return;
    const std::size_t stations = tally_.size();
    const int fit = RowsFit();
    // Whether the view was at the end is judged before adding, so the list follows new rows only
    // when the user had not scrolled back.
    const bool atEnd = first_ >= static_cast<int>(listed_.size()) - fit;
    for (ExchangeRecord& r : taken) Add(std::move(r));
    if (records_.size() > kKeep) {
        // Only the oldest records beyond kKeep go. listed_ is rebuilt because its pointers may
        // name erased records, while tally_ keeps counting them.
        records_.erase(records_.begin(), records_.begin() + static_cast<std::ptrdiff_t>(records_.size() - kKeep));
        Rebuild();
    }
    // The station combo is refilled only when a new station appeared in the tally.
    if (tally_.size() != stations) FillStationFilter();
    UpdateScroll(atEnd);
    InvalidateControl(own::kTrafficList);
    InvalidateControl(own::kTrafficSummary);
}

void BusTrafficWindow::Rebuild() {
    listed_.clear();
    for (const ExchangeRecord& r : records_)
        if (Passes(r, station_, outcome_)) listed_.push_back(&r);
}

std::vector<const ExchangeRecord*> BusTrafficWindow::Listed() const { return listed_; }

void BusTrafficWindow::FillStationFilter() {
    filterStations_.clear();
    // Stations come from the tally, so one appears only after it took part in an exchange.
    for (const auto& [station, tally] : tally_) filterStations_.push_back(station);
    ComboClear(own::kTrafficStation);
    ComboAdd(own::kTrafficStation, "All stations");
    int selected = 0;
    char text[32];
    for (std::size_t i = 0; i < filterStations_.size(); ++i) {
        std::snprintf(text, sizeof text, "Station %03d", filterStations_[i]);
        ComboAdd(own::kTrafficStation, text);
        // The filter station is selected again. Entry 0, All stations, stays selected when the
        // filter is -1 or names no station in the list.
        if (filterStations_[i] == station_) selected = static_cast<int>(i) + 1;
    }
    ComboSelect(own::kTrafficStation, selected);
}

int BusTrafficWindow::RowsFit() const {
    // Measured on a 1x1 bitmap so the row height is known outside painting.
    gui::Bitmap probe(1, 1, kPaper);
    gui::Surface s(probe);
    const Metrics m = MeasureList(s);
    // The heading row and 4 pixels of margin come off first, and at least one row is always
    // reported.
    const int height = ControlRect(own::kTrafficList).Height() - m.rowHeight - 4;
    return std::max(1, height / m.rowHeight);
}

void BusTrafficWindow::UpdateScroll(bool toEnd) {
    const int fit = RowsFit();
    const int last = std::max(0, static_cast<int>(listed_.size()) - fit);
    // first_ is kept within 0..last. Example: 100 listed rows with 20 fitting give last 80.
    first_ = toEnd ? last : std::clamp(first_, 0, last);
    ScrollSetRange(own::kTrafficScroll, 0, last);
    ScrollSetPosition(own::kTrafficScroll, first_);
}

void BusTrafficWindow::OnChange(int id) {
    switch (id) {
    case own::kTrafficStation: {
        const int index = ComboSelection(own::kTrafficStation);
        // Combo index 0 is All stations and maps to -1; index i picks filterStations_[i-1].
        station_ = index > 0 && index <= static_cast<int>(filterStations_.size())
                       ? filterStations_[static_cast<std::size_t>(index - 1)]
                       : -1;
        break;
    }
    case own::kTrafficOutcome: {
        const int index = ComboSelection(own::kTrafficOutcome);
        outcome_ = index >= 0 && index < kOutcomeFilters ? static_cast<OutcomeFilter>(index) : OutcomeFilter::All;
        break;
    }
    case own::kTrafficPause: {
        // What came before the pause is listed; what comes during it is not.
        const bool pause = IsChecked(own::kTrafficPause);
        // Refresh runs before paused_ is set, so what arrived before the pause is listed; the Take
        // afterwards drops what is left.
        if (pause) Refresh();
        paused_ = pause;
        inbox_->Take();
        return;
    }
    case own::kTrafficScroll:
        first_ = ScrollPosition(own::kTrafficScroll);
        InvalidateControl(own::kTrafficList);
        return;
    default: return;
    }
    // A filter change rebuilds the list and jumps to its end.
    Rebuild();
    UpdateScroll(true);
    InvalidateControl(own::kTrafficList);
}

void BusTrafficWindow::OnCommand(int id) {
    switch (id) {
    case own::kTrafficClear:
        // Refresh first, so records waiting in the inbox are cleared too instead of appearing on
        // the next tick.
        Refresh();
        records_.clear();
        listed_.clear();
        tally_.clear();
        station_ = -1;
        FillStationFilter();
        UpdateScroll(true);
        InvalidateControl(own::kTrafficList);
        InvalidateControl(own::kTrafficSummary);
        return;
    case own::kTrafficSave: SaveCsv(); return;
    default: gui::Dialog::OnCommand(id); return;
    }
}

void BusTrafficWindow::SaveCsv() {
    // Refresh first, so the file includes what waits in the inbox. Only the rows passing the
    // filters are written.
    Refresh();
    SaveTextFileAs(ResText(res::kStrTrafficSaveTitle), ResText(res::kStrTrafficFilter), "traffic.csv", "csv", folder_,
                   [this] { return TrafficCsv(listed_); });
}

// ---- drawing -----------------------------------------------------------------------------------

void BusTrafficWindow::Paint(gui::Surface& s, const gui::Rect&) {
    PaintList(s, ControlRect(own::kTrafficList));
    PaintSummary(s, ControlRect(own::kTrafficSummary));
}

void BusTrafficWindow::PaintList(gui::Surface& s, const gui::Rect& area) {
    const Metrics m = MeasureList(s);
    s.FillRect(area, kPaper);
    // A window made wider gives the room beyond what the columns and an outcome need first to the
    // values in view (live values run long), then half of what is left to the parameter names.
    int widths[kColumnCount];
    // needed adds every column's width plus one gap each to kOutcomeChars: 85 + 8 + 30 = 123
    // characters.
    int needed = kOutcomeChars;
    for (int c = 0; c < kColumnCount; ++c) {
        widths[c] = kColumns[c].chars;
        needed += kColumns[c].chars + kGap;
    }
    const int end = std::min(static_cast<int>(listed_.size()), first_ + RowsFit());
    int longestValue = 0;
    // Only rows in view count for the value width, so the columns can change as the list scrolls.
    for (int i = std::max(0, first_); i < end; ++i)
        longestValue = std::max(longestValue, static_cast<int>(RowOf(*listed_[static_cast<std::size_t>(i)]).values.size()));
    // The number of characters that fit in the area after 5 pixels of margin.
    const int fit = (area.Width() - 5) / std::max(1, s.TextExtent("0").cx);
    int room = std::max(0, fit - needed);
    // Example: fit 150 gives room 27. A longest value of 30 adds 14 to Value, leaving 13, so Name
    // gets 6 more, capped at kLongestName.
    const int valueMore = std::min(room, std::max(0, longestValue - widths[kValueColumn]));
    widths[kValueColumn] += valueMore;
    room -= valueMore;
    widths[kNameColumn] += std::min(room / 2, kLongestName - widths[kNameColumn]);
    // Measured as whole runs of characters, so that no rounding of one character's width adds up.
    int lefts[kColumnCount];
    int rights[kColumnCount];
    int chars = 0;
    for (int c = 0; c < kColumnCount; ++c) {
        lefts[c] = area.left + 3 + s.TextExtent(std::string(static_cast<std::size_t>(chars), '0')).cx;
        rights[c] = area.left + 3 + s.TextExtent(std::string(static_cast<std::size_t>(chars + widths[c]), '0')).cx;
        chars += widths[c] + kGap;
    }
    // The last column, Outcome, runs to the area's right edge.
    rights[kColumnCount - 1] = area.right - 2;
    const auto cell = [&](int c, int y, const std::string& text) {
        const int right = rights[c];
        // Empty text and columns with no room are skipped; the text is clipped to its column.
        if (text.empty() || right <= lefts[c]) return;
        s.SetClip(gui::Rect{lefts[c], y, right, y + m.rowHeight});
        s.Text(lefts[c], y + 1, text);
        s.ClearClip();
    };
    int y = area.top + 1;
    s.FillRect(gui::Rect{area.left, y, area.right, y + m.rowHeight}, kHeadingPaper);
    s.SetTextColor(kHeading);
    for (int c = 0; c < kColumnCount; ++c) cell(c, y, kColumns[c].title);
    y += m.rowHeight + 2;
    for (int i = std::max(0, first_); i < end; ++i) {
        const ExchangeRecord& r = *listed_[static_cast<std::size_t>(i)];
        // Each failed exchange is drawn in red, every other row in black.
        s.SetTextColor(Failed(r) ? kFailure : kText);
        const std::vector<std::string> cells = Cells(RowOf(r));
        for (int c = 0; c < kColumnCount; ++c) cell(c, y, cells[static_cast<std::size_t>(c)]);
        y += m.rowHeight;
    }
}

void BusTrafficWindow::PaintSummary(gui::Surface& s, const gui::Rect& area) {
    const Metrics m = MeasureList(s);
    s.SetTextColor(kText);
    // Two columns of stations, as many lines as there is room for.
    const int lines = std::max(1, area.Height() / m.rowHeight);
    const int half = area.Width() / 2;
    int k = 0;
    for (const auto& [station, tally] : tally_) {
        if (k >= 2 * lines) break;
        const int x = area.left + 2 + (k / lines) * half;
        const int y = area.top + (k % lines) * m.rowHeight;
        s.SetClip(gui::Rect{x, y, x + half - 4, y + m.rowHeight});
        s.Text(x, y, SummaryText(station, tally));
        s.ClearClip();
        ++k;
    }
}
