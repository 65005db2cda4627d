// "Trend - Station: 001": output and set frequency, current, voltage, power and torque of one or
// more monitored stations over the last minutes, as the online cycle recorded them. Pause holds
// the picture while the recording goes on; the span (1 to 10 minutes) also follows the mouse
// wheel; "Save CSV..." writes what the window holds.
#pragma once

#include "gui/chart.h"
#include "gui/dialog.h"
#include "params/trend_store.h"

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class TrendWindow : public gui::Dialog {
public:
    TrendWindow(gui::Window* parent, std::vector<int> stations, TrendStore& store);

    const std::vector<int>& Stations() const { return view_.Stations(); }
    const TrendView& View() const { return view_; }
    // Draws the samples there are now (nothing moves while paused).
    void Refresh();
    // Whether a monitor still polls the window's stations; the state text says so.
    void SetLive(bool live);
    bool Live() const { return live_; }
    // The plotted line of a quantity of a station; -1 when the window does not show it.
    int Line(TrendQuantity q, int station) const;
    gui::Chart& Plots() { return *chart_; }

    void SetupWindow() override;
    void OnSize() override;
    void OnCommand(int id) override;
    void OnChange(int id) override;

private:
    void SetPaused(bool paused);
    void Zoom(int steps);
    void SaveCsv();
    void ShowState();

    TrendStore& store_;
    TrendView view_;
    std::unique_ptr<gui::Chart> chart_;
    std::string folder_;  // where the last CSV file went
    bool live_ = true;
    // Per station of the view, the line of each quantity.
    std::vector<std::array<int, kTrendQuantities>> lines_;
};

// The open trend windows: one per station list, brought to the front when asked for again.
class TrendWindows {
public:
    explicit TrendWindows(TrendStore& store) : store_(store) {}
    TrendWindow& Open(gui::Window* parent, const std::vector<int>& stations);
    // The windows that show station draw its new sample; they are live again.
    void Refresh(int station);
    // The monitor that polled the stations has closed: the windows say they stopped.
    void MonitorEnded();
    // The open window of exactly these stations, or null.
    TrendWindow* Find(const std::vector<int>& stations) const;

private:
    TrendStore& store_;
    std::vector<std::unique_ptr<TrendWindow>> windows_;
};
