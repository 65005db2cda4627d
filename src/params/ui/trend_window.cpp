/*
 * Shows the recorded samples of a list of stations as chart lines, and keeps one window per
 * station list. SetupWindow builds the chart once, with one line per quantity and station, and
 * keeps the line ids in lines_ in station order. Refresh asks the TrendView for each station's
 * shown samples out of the shared TrendStore and hands them to those lines. Pause, the span combo
 * and the wheel change only the view and redraw. TrendWindows owns the windows, finds them by
 * their exact station list, and passes new samples and the end of monitoring to the windows that
 * show them.
 */
#include "params/ui/trend_window.h"

#include "gui/host.h"
#include "model/res_text.h"
#include "params/ui/save_text_file.h"
#include "res/own/own_templates.h"
#include "res/string_ids.h"

#include <algorithm>
#include <cstdio>

namespace {
using gui::Color;

// The order of the plots; both frequencies share the first.
constexpr TrendQuantity kQuantities[kTrendQuantities] = {TrendQuantity::OutputFrequency, TrendQuantity::SetFrequency,
                                                         TrendQuantity::Current,         TrendQuantity::Voltage,
                                                         TrendQuantity::Power,           TrendQuantity::Torque};
// The plot each entry of kQuantities is drawn in; the five plots match the five entries of
// kPlotUnits, in order.
constexpr int kPlotOf[kTrendQuantities] = {0, 0, 1, 2, 3, 4};
const char* const kPlotUnits[] = {"Hz", "A", "V", "W", "%"};
const char* const kLineNames[kTrendQuantities] = {"Output freq.", "Set freq.", "Current", "Voltage", "Power", "Torque"};
// One colour a station, told apart on a projector as well.
constexpr Color kStationColors[] = {Color::Rgb(0, 90, 200),  Color::Rgb(200, 40, 30), Color::Rgb(0, 140, 60),
                                    Color::Rgb(150, 60, 170), Color::Rgb(220, 120, 0), Color::Rgb(0, 150, 160),
                                    Color::Rgb(120, 80, 40),  Color::Rgb(90, 90, 90)};
// The set frequency in a paler shade of its station's colour, and dashed.
Color Paler(Color c) { return Color::Rgb((c.r + 2 * 255) / 3, (c.g + 2 * 255) / 3, (c.b + 2 * 255) / 3); }

// Indexed by the view's span, which is also the combo's selection index.
const char* const kSpanTexts[TrendView::kSpans] = {"1 min", "2 min", "5 min", "10 min"};

// Zero padded to three digits: station 7 gives "007", station 123 gives "123".
std::string StationNumber(int station) {
    char text[8];
    std::snprintf(text, sizeof text, "%03d", station);
    return text;
}

// Joins the numbers with commas and adds a plural "s" to the station word when there is more than
// one, so stations 1 and 12 end in "s: 001, 012".
std::string CaptionOf(const std::vector<int>& stations) {
    std::string list;
    for (int s : stations) list += (list.empty() ? "" : ", ") + StationNumber(s);
    return "Trend - " + ResText(res::kStrStation) + (stations.size() > 1 ? "s" : "") + ": " + list;
}
} // namespace

TrendWindow::TrendWindow(gui::Window* parent, std::vector<int> stations, TrendStore& store)
    : gui::Dialog(parent, *own::FindOwnDialog(own::kTrendDialog)), store_(store), view_(std::move(stations)) {}

void TrendWindow::SetupWindow() {
    SetCaptionText(CaptionOf(view_.Stations()));
    ComboClear(own::kTrendSpan);
    for (const char* text : kSpanTexts) ComboAdd(own::kTrendSpan, text);
    ComboSelect(own::kTrendSpan, view_.Span());
    // The chart is built only on the first setup, so a later setup refills the span combo without
    // adding every line to lines_ a second time.
    if (!chart_) {
        chart_ = std::make_unique<gui::Chart>(*this, own::kTrendPlots);
        for (const char* unit : kPlotUnits) chart_->AddPlot(unit);
        const bool several = view_.Stations().size() > 1;
        std::size_t k = 0;
        for (int station : view_.Stations()) {
            // The colours cycle through eight entries, so a ninth station takes the first colour
            // again.
            const Color color = kStationColors[k++ % std::size(kStationColors)];
            std::array<int, kTrendQuantities> lines{};
            for (int q = 0; q < kTrendQuantities; ++q) {
                const std::string name = (several ? StationNumber(station) + " " : std::string()) + kLineNames[q];
                const bool set = kQuantities[q] == TrendQuantity::SetFrequency;
                // The set frequency is the one dashed line, in Paler of the station's colour: (0,
                // 90, 200) becomes (170, 200, 236).
                lines[std::size_t(q)] = chart_->AddLine(kPlotOf[q], name, set ? Paler(color) : color, set);
            }
            lines_.push_back(lines);
            // Several stations: each colour names its station; one alone: the colour is the
            // output frequency's.
            chart_->AddLegendEntry(several ? StationNumber(station) : kLineNames[0], color);
        }
        // The dashed line of every station is its set frequency.
        chart_->AddLegendEntry(kLineNames[1], several ? Color::Rgb(110, 110, 110) : Paler(kStationColors[0]), true);
        // Wheel steps over the chart go to Zoom, which also moves the span combo.
        chart_->onWheel = [this](int steps) { Zoom(steps); };
    }
    // The plots take what the window is given; the buttons and the state stay in the top row.
    MakeResizable({{own::kTrendPlots, kGrowWidth | kGrowHeight}, {own::kTrendState, kGrowWidth},
                   {gui::IdCancel, kMoveRight}});
    // Runs last, so the pause button, the state text and the first drawing all follow the view's
    // pause state.
    SetPaused(view_.Paused());
}

void TrendWindow::OnSize() {
    if (chart_) chart_->Align();
}

// Finds the station's position in the view's list and returns the line kept at that position; a
// station the window does not show gives -1.
int TrendWindow::Line(TrendQuantity q, int station) const {
    const std::vector<int>& stations = view_.Stations();
    for (std::size_t i = 0; i < stations.size() && i < lines_.size(); ++i)
        if (stations[i] == station) return lines_[i][static_cast<std::size_t>(q)];
    return -1;
}

void TrendWindow::Refresh() {
    // Nothing is drawn until SetupWindow has made the chart.
    if (!chart_) return;
    const auto [from, to] = view_.Range(store_);
    for (std::size_t i = 0; i < view_.Stations().size(); ++i) {
        const std::vector<TrendSample> shown = view_.Shown(store_, view_.Stations()[i]);
        for (int q = 0; q < kTrendQuantities; ++q) {
            std::vector<gui::PlotPoint> points;
            points.reserve(shown.size());
            // Sample times in milliseconds go to the chart in seconds: 90500 ms plots at 90.5 s.
            for (const TrendSample& s : shown) points.push_back({s.ms / 1000.0, TrendValue(s, kQuantities[q])});
            chart_->SetPoints(lines_[i][std::size_t(q)], points);
        }
    }
    chart_->SetXRange(from / 1000.0, to / 1000.0, "Time (s)");
}

void TrendWindow::SetPaused(bool paused) {
    if (paused)
        view_.Pause(store_);
    else
        view_.Resume();
    // The check box is set here too, so the button matches the view when the pause comes from
    // SetupWindow and not from a click.
    SetCheck(own::kTrendPause, paused);
    ShowState();
    Refresh();
}

void TrendWindow::SetLive(bool live) {
    // TrendWindows::Refresh calls this on every sample; an unchanged state leaves the text alone.
    if (live == live_) return;
    live_ = live;
    ShowState();
}

void TrendWindow::ShowState() {
    if (!IsCreated()) return;
    // Stopped outranks paused: a paused window whose monitor has ended says it stopped.
    SetText(own::kTrendState,
            ResText(!live_ ? res::kStrTrendStopped : view_.Paused() ? res::kStrTrendPaused : res::kStrTrendLive));
}

void TrendWindow::Zoom(int steps) {
    bool changed = false;
    // One view step per wheel step, in the direction of the sign; positive steps call Zoom(true).
    // changed notes whether any step moved the span, so a wheel at the end of the range redraws
    // nothing.
    for (int i = 0; i < (steps < 0 ? -steps : steps); ++i) changed |= view_.Zoom(steps > 0);
    if (!changed) return;
    ComboSelect(own::kTrendSpan, view_.Span());
    Refresh();
}

void TrendWindow::OnChange(int id) {
    // The button stays down while the picture holds.
    if (id == own::kTrendPause) return SetPaused(IsChecked(own::kTrendPause));
    if (id != own::kTrendSpan) return;
    const int index = ComboSelection(own::kTrendSpan);
    // No selection (-1) and the span already shown are ignored.
    if (index < 0 || index == view_.Span()) return;
    view_.SetSpan(index);
    Refresh();
}

void TrendWindow::OnCommand(int id) {
    switch (id) {
    case gui::IdCancel: CloseWindow(gui::IdCancel); return;
    case own::kTrendSaveCsv: SaveCsv(); return;
    default: return;  // Enter does nothing
    }
}

void TrendWindow::SaveCsv() {
    // The file is what the window holds at the moment of the click.
    const std::string text = view_.Csv(store_);
    // Stations 1 and 12 give "trend-001-012.csv"; folder_ carries the last folder to this window's
    // next save.
    std::string name = "trend";
    for (int s : view_.Stations()) name += "-" + StationNumber(s);
    SaveTextFileAs("Save Trend As", "Trend (*.csv)|*.csv", name + ".csv", "csv", folder_, [&text] { return text; });
}

// ---- TrendWindows ------------------------------------------------------------------------------

TrendWindow* TrendWindows::Find(const std::vector<int>& stations) const {
    // Only created windows count, and the list must match in order: {1, 2} does not find the
    // window of {2, 1}.
    for (const auto& w : windows_)
        if (w->IsCreated() && w->Stations() == stations) return w.get();
    return nullptr;
}

TrendWindow& TrendWindows::Open(gui::Window* parent, const std::vector<int>& stations) {
    // An open window of the same list takes the keyboard instead of a second one being made.
    if (TrendWindow* w = Find(stations)) {
        w->TakeKeyboard();
        return *w;
    }
    // Closed windows go here, never from inside their own close.
    std::erase_if(windows_, [](const auto& w) { return !w->IsCreated(); });
    windows_.push_back(std::make_unique<TrendWindow>(parent, stations, store_));
    TrendWindow& w = *windows_.back();
    w.Create();
    w.TakeKeyboard();
    return w;
}

void TrendWindows::Refresh(int station) {
    for (const auto& w : windows_)
        if (w->IsCreated() && std::find(w->Stations().begin(), w->Stations().end(), station) != w->Stations().end()) {
            w->SetLive(true);
            w->Refresh();
        }
}

void TrendWindows::MonitorEnded() {
    for (const auto& w : windows_)
        if (w->IsCreated()) w->SetLive(false);
}
