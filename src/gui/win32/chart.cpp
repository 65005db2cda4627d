/*
 * Draws a chart inside a dialog's custom area: one or more plots stacked one above the other on a
 * shared time axis, each with its own vertical range, and one legend above them all. The
 * constructor hooks ChartImpl::Paint and a wheel handler into the dialog's custom control, and the
 * destructor unhooks them. The setters only change the stored data and invalidate the control, so
 * the drawing happens at the next paint. Paint records each plot's area and whether the legend
 * fitted; PlotArea and LegendFits read those back, so they describe the last paint only and are
 * empty or false before it.
 */
#include "gui/chart.h"

#include "gui/chart_scale.h"
#include "gui/dialog.h"
#include "gui/surface.h"
#include "gui/win32/impl.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace gui {

namespace {
// Magnitudes below 1e-12 print as 0, so a rounding leftover such as -1e-17 at a grid line shows as
// "0". With whole set, "%.0f" drops the fraction, so 12.0 prints as "12".
std::string Number(double v, bool whole) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, whole ? "%.0f" : "%g", std::abs(v) < 1e-12 ? 0.0 : v);
    return buffer;
}

constexpr Color kGrid = Color::Rgb(220, 220, 220);
constexpr Color kAxis = Color::Rgb(90, 90, 90);
constexpr Color kText = Color::Rgb(0, 0, 0);
} // namespace

// Plot::lines holds indices into lines, and Line::plot is an index back into plots; AddLine keeps
// both sides in step. The areas and legendWhole fields are mutable because the const Paint writes
// them.
struct ChartImpl {
    struct Plot {
        std::string title;
        double lo = 0, hi = 1;
        std::vector<int> lines;
    };
    struct Line {
        int plot = 0;
        std::string name;
        Color color;
        bool dashed = false;
        std::vector<PlotPoint> points;
    };
    struct LegendEntry {
        std::string name;
        Color color;
        bool dashed = false;
    };
    Dialog* dialog = nullptr;
    int customId = 0;
    std::vector<Plot> plots;
    std::vector<Line> lines;
    std::vector<LegendEntry> legend;
    double xFrom = 0, xTo = 1;
    std::string xTitle;
    // What the last paint laid out: each plot's area and whether the legend showed whole.
    mutable std::vector<Rect> areas;
    mutable bool legendWhole = false;

    void Paint(Surface& s, const Rect& area) const;
};

// Works out the margins first (number widths, legend rows), then splits the remaining height
// evenly among the plots and draws each one's grid, frame, title and clipped lines. Only the last
// plot gets the time numbers and title.
void ChartImpl::Paint(Surface& s, const Rect& area) const {
    s.FillRect(area, Color::Rgb(255, 255, 255));
    if (plots.empty()) return;
    const Font labels{"Arial", -10, 400};
    const Font titles{"Arial", -11, 400};
    s.SetFont(labels);
    const int textH = s.TextExtent("0").cy;
    const int digitW = s.TextExtent("0").cx;
    // The widest number and legend decide the margins, the same for every plot: the times of all
    // plots stand one above the other.
    int numbersW = 0;
    // Each plot shows three numbers (lo, middle, hi), so the widest of all of them sets one left
    // margin shared by every plot.
    for (const Plot& p : plots)
        for (double v : {p.lo, (p.lo + p.hi) / 2, p.hi}) numbersW = std::max(numbersW, s.TextExtent(Number(v, false)).cx);
    // One legend above the plots, in as many rows as the width needs.
    int lx = area.left + 4, ly = area.top + 2;
    legendWhole = true;
    for (const LegendEntry& e : legend) {
        const int w = 22 + s.TextExtent(e.name).cx;
        // An entry wraps to a new row only when it is not the first on its row; an entry wider
        // than the whole area stays where it is and clears legendWhole below.
        if (lx > area.left + 4 && lx + w > area.right - 4) {
            lx = area.left + 4;
            ly += textH + 2;
        }
        if (lx + w > area.right) legendWhole = false;
        s.SetPen(e.color, 2, e.dashed ? PenStyle::Dash : PenStyle::Solid);
        s.Line(lx, ly + textH / 2, lx + 16, ly + textH / 2);
        s.SetTextColor(kText);
        s.Text(lx + 20, ly, e.name);
        // The step is the entry width plus a 14-pixel gap; w already includes the 16-pixel sample
        // stroke and the 4-pixel space before the name.
        lx += w + 14;
    }
    const int plotsTop = legend.empty() ? area.top : ly + textH + 4;
    // From the left: a column textH wide for the rotated-free axis title written at area.left + 2,
    // a gap, the widest number, and a gap before the plot frame.
    const int left = area.left + textH + 6 + numbersW + 6;
    // The last time number stands centred on the right end of the axis: half of it must fit.
    const int right = area.right - (digitW * 5 / 2 + 4);
    const int bottomRoom = 2 * textH + 8; // numbers and title of the time axis under the last plot
    // Example: an area 300 high, plotsTop 20 and textH 12 (bottomRoom 32) with two plots gives
    // (300 - 20 - 32) / 2 = 124 pixels each. The floor of 10 keeps a tiny control from producing
    // zero or negative bands.
    const int eachH = std::max(10, (area.bottom - plotsTop - bottomRoom) / int(plots.size()));
    // The areas are reset before the width check, so a control too narrow to draw leaves every
    // plot area empty for PlotArea.
    areas.assign(plots.size(), Rect{});
    if (right <= left + 10) return;
    for (std::size_t i = 0; i < plots.size(); ++i) {
        const Plot& p = plots[i];
        const int top = plotsTop + int(i) * eachH + 6;
        const int bottom = plotsTop + int(i + 1) * eachH - 4;
        // Stored relative to the painted area's origin; PlotArea adds the control's place in the
        // dialog to this.
        areas[i] = Rect{left - area.left, top - area.top, right - area.left, bottom - area.top};
        if (bottom <= top) continue;
        // Maps a time linearly onto left..right, with the span floored at 1e-12 so an empty range
        // does not divide by zero. Example: xFrom 0, xTo 60, left 50, right 350: x = 30 gives 50 +
        // 150 = 200. Y maps the same way but upwards from bottom.
        auto X = [&](double x) { return left + int(std::lround((x - xFrom) / std::max(1e-12, xTo - xFrom) * (right - left))); };
        auto Y = [&](double y) { return bottom - int(std::lround((y - p.lo) / std::max(1e-12, p.hi - p.lo) * (bottom - top))); };
        // Grid: three numbers up the side, seven times along.
        s.SetPen(kGrid);
        // Seven vertical grid lines, at each sixth of the time range including both ends.
        for (int k = 0; k <= 6; ++k) s.Line(X(xFrom + (xTo - xFrom) * k / 6), top, X(xFrom + (xTo - xFrom) * k / 6), bottom);
        s.SetFont(labels);
        s.SetTextColor(kText);
        for (int k = 0; k <= 2; ++k) {
            const double v = p.lo + (p.hi - p.lo) * k / 2;
            s.SetPen(kGrid);
            s.Line(left, Y(v), right, Y(v));
            const std::string n = Number(v, false);
            s.Text(left - 4 - s.TextExtent(n).cx, Y(v) - textH / 2, n);
        }
        s.SetPen(kAxis);
        s.SetNoBrush();
        s.Rectangle(left, top, right + 1, bottom + 1);
        // The axis title, written beside the numbers.
        s.SetFont(titles);
        s.Text(area.left + 2, (top + bottom) / 2 - textH / 2, p.title);
        // The lines, clipped to the plot.
        s.SetClip(Rect{left, top, right + 1, bottom + 1});
        for (int li : p.lines) {
            const Line& l = lines[std::size_t(li)];
            s.SetPen(l.color, 2, l.dashed ? PenStyle::Dash : PenStyle::Solid);
            // Segments join consecutive points, so a line with fewer than two points draws
            // nothing.
            for (std::size_t k = 1; k < l.points.size(); ++k)
                s.Line(X(l.points[k - 1].x), Y(l.points[k - 1].y), X(l.points[k].x), Y(l.points[k].y));
        }
        s.ClearClip();
        s.SetFont(labels);
        if (i + 1 == plots.size()) {
            // Only the bottom plot numbers the time axis and names it.
            s.SetTextColor(kText);
            for (int k = 0; k <= 6; ++k) {
                const double v = xFrom + (xTo - xFrom) * k / 6;
                const std::string n = Number(v, true);
                s.Text(X(v) - s.TextExtent(n).cx / 2, bottom + 3, n);
            }
            s.SetFont(titles);
            s.Text((left + right) / 2 - s.TextExtent(xTitle).cx / 2, bottom + 4 + textH, xTitle);
        }
    }
}

// The paint callback captures the ChartImpl pointer and the wheel callback captures this, so both
// must be removed before either object goes away, which the destructor does.
Chart::Chart(Dialog& dialog, int customId) : impl_(std::make_unique<ChartImpl>()) {
    impl_->dialog = &dialog;
    impl_->customId = customId;
    ChartImpl* impl = impl_.get();
    dialog.SetCustomPaint(customId, [impl](Surface& s, const Rect& r) { impl->Paint(s, r); });
    SetCustomWheel(dialog, customId, [this](int steps) {
        if (onWheel) onWheel(steps);
    });
}

Chart::~Chart() {
    if (impl_->dialog) {
        impl_->dialog->SetCustomPaint(impl_->customId, nullptr);
        SetCustomWheel(*impl_->dialog, impl_->customId, nullptr);
    }
}

// A new plot starts with the range 0..1 until SetPoints fits it to data.
int Chart::AddPlot(const std::string& axisTitle) {
    impl_->plots.push_back({axisTitle, 0, 1, {}});
    impl_->dialog->InvalidateControl(impl_->customId);
    return int(impl_->plots.size()) - 1;
}

// Returns the line's index, which SetPoints, PointCount and LastPoint take; std::vector::at throws
// std::out_of_range for a plot index that does not exist.
int Chart::AddLine(int plot, const std::string& name, Color color, bool dashed) {
    impl_->lines.push_back({plot, name, color, dashed, {}});
    impl_->plots.at(std::size_t(plot)).lines.push_back(int(impl_->lines.size()) - 1);
    return int(impl_->lines.size()) - 1;
}

// Replaces the line's points and refits the vertical range of its whole plot from the points of
// every line in it.
void Chart::SetPoints(int line, const std::vector<PlotPoint>& points) {
    ChartImpl::Line& l = impl_->lines.at(std::size_t(line));
    l.points = points;
    // The vertical axis fits every line of the plot.
    ChartImpl::Plot& plot = impl_->plots.at(std::size_t(l.plot));
    // Both bounds start at 0, so the fitted range always includes zero: points all between 5 and 8
    // still give a range from 0 upward.
    double lo = 0, hi = 0;
    for (int other : plot.lines)
        for (const PlotPoint& q : impl_->lines[std::size_t(other)].points) {
            lo = std::min(lo, q.y);
            hi = std::max(hi, q.y);
        }
    hi = NiceAbove(hi);
    // The lower bound goes through NiceAbove by negation, so negative values are rounded away from
    // zero the same way the upper bound is.
    lo = -NiceAbove(-lo);
    // A span of zero or less, such as a plot with no points, falls back to hi = 1 so the painter
    // always has a positive span.
    if (hi - lo <= 0) hi = 1;
    plot.lo = lo;
    plot.hi = hi;
    impl_->dialog->InvalidateControl(impl_->customId);
}

int Chart::PointCount(int line) const { return int(impl_->lines.at(std::size_t(line)).points.size()); }

std::optional<PlotPoint> Chart::LastPoint(int line) const {
    const auto& points = impl_->lines.at(std::size_t(line)).points;
    if (points.empty()) return std::nullopt;
    return points.back();
}

void Chart::SetXRange(double from, double to, const std::string& title) {
    impl_->xFrom = from;
    impl_->xTo = to;
    impl_->xTitle = title;
    impl_->dialog->InvalidateControl(impl_->customId);
}

// The plots are drawn with one set of margins, so they always stand aligned.
void Chart::Align() { impl_->dialog->InvalidateControl(impl_->customId); }

void Chart::AddLegendEntry(const std::string& name, Color color, bool dashed) {
    impl_->legend.push_back({name, color, dashed});
    Align();
}

// A negative index converts to a huge size_t and, like a plot not yet painted, yields an empty
// Rect.
Rect Chart::PlotArea(int plot) const {
    if (std::size_t(plot) >= impl_->areas.size()) return {};
    const Rect a = impl_->areas[std::size_t(plot)];
    const Rect control = impl_->dialog ? impl_->dialog->ControlRect(impl_->customId) : Rect{};
    // The stored area is relative to the control; adding the control's rectangle gives coordinates
    // in the dialog's client area.
    return {control.left + a.left, control.top + a.top, control.left + a.right, control.top + a.bottom};
}

std::vector<std::string> Chart::LegendEntries() const {
    std::vector<std::string> out;
    for (const auto& e : impl_->legend) out.push_back(e.name);
    return out;
}

bool Chart::LegendFits() const { return impl_->legendWhole; }

std::pair<double, double> Chart::YRange(int plot) const {
    const ChartImpl::Plot& p = impl_->plots.at(std::size_t(plot));
    return {p.lo, p.hi};
}

} // namespace gui
