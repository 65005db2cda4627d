// Line plots stacked over one shared horizontal axis, in the place of a dialog's custom area:
// for values that change over time, each plot with its own vertical scale. One legend above the
// plots names the lines; every plot's area spans the same stretch of the width, so that a time
// read off the bottom axis holds for every plot at every size.
#pragma once

#include "gui/types.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace gui {

class Dialog;
struct ChartImpl;

struct PlotPoint {
    double x = 0, y = 0;
};

class Chart {
public:
    // Takes the place of the custom area customId of dialog; the plots share its height.
    Chart(Dialog& dialog, int customId);
    ~Chart();
    Chart(const Chart&) = delete;
    Chart& operator=(const Chart&) = delete;

    // A plot with its vertical axis title; returns its number.
    int AddPlot(const std::string& axisTitle);
    // A line in a plot; returns its number.
    int AddLine(int plot, const std::string& name, Color color, bool dashed = false);
    // An entry of the legend: a sample of a line's colour and dash, and what it stands for.
    void AddLegendEntry(const std::string& name, Color color, bool dashed = false);
    void SetPoints(int line, const std::vector<PlotPoint>& points);
    int PointCount(int line) const;
    std::optional<PlotPoint> LastPoint(int line) const;
    // The horizontal axis of every plot; the bottom plot carries its title. Each vertical axis
    // fits its plot's points (zero always in view).
    void SetXRange(double from, double to, const std::string& title);
    // The numbered ends of a plot's vertical scale now (the axis reaches a little above).
    std::pair<double, double> YRange(int plot) const;

    // Lines the plots' areas up under each other after a change of size or scale.
    void Align();

    // Where a plot's area lies, in the dialog's client coordinates.
    Rect PlotArea(int plot) const;
    // The legend's entries as they read, and whether the legend shows all of them whole.
    std::vector<std::string> LegendEntries() const;
    bool LegendFits() const;

    // The mouse wheel over a plot: steps up (positive) or down.
    std::function<void(int steps)> onWheel;

private:
    std::unique_ptr<ChartImpl> impl_;
};

} // namespace gui
