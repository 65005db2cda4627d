// "Bus Traffic": a window of its own that lists every exchange of the program's line while it is
// open, with filters by station and outcome, pause, clear, a CSV copy and a summary per station.
// The line only hands records over; the window takes them on its own timer.
#pragma once

#include "gui/dialog.h"
#include "ops/bus_traffic.h"

#include <deque>
#include <memory>
#include <string>
#include <vector>

class BusTrafficWindow : public gui::Dialog {
public:
    static constexpr int kRefreshTimer = 1;
    static constexpr int kRefreshMs = 250;
    // The list keeps this many exchanges; older ones leave it (the summary still counts them).
    static constexpr std::size_t kKeep = 10000;

    explicit BusTrafficWindow(CommPg& comm);
    ~BusTrafficWindow() override;

    // Shows the window (or brings it back) and starts listing the line's exchanges.
    void Open();
    bool IsOpen() const { return IsCreated(); }
    // Takes what the line handed over and redraws; the timer's work.
    void Refresh();

    // What the list holds after the filters, oldest first.
    std::vector<const ExchangeRecord*> Listed() const;

    void SetupWindow() override;
    void OnCommand(int id) override;
    void OnChange(int id) override;
    void OnSize() override;
    void OnTimer(int id) override;
    void OnDestroyed() override;
    // The list and the summary as they are on show, for a look at the texts without a screen.
    void Paint(gui::Surface& s, const gui::Rect& dirty) override;

private:
    void StopObserving();
    void Add(ExchangeRecord record);
    void Rebuild();
    void FillStationFilter();
    void UpdateScroll(bool toEnd);
    int RowsFit() const;
    void PaintList(gui::Surface& s, const gui::Rect& area);
    void PaintSummary(gui::Surface& s, const gui::Rect& area);
    void SaveCsv();

    CommPg& comm_;
    std::shared_ptr<TrafficInbox> inbox_;
    bool observing_ = false;
    std::deque<ExchangeRecord> records_;
    std::vector<const ExchangeRecord*> listed_;
    TrafficTally tally_;
    std::vector<int> filterStations_;  // the station list's entries after "All stations"
    int station_ = -1;
    OutcomeFilter outcome_ = OutcomeFilter::All;
    bool paused_ = false;
    int first_ = 0;  // the first listed row on show
    std::string folder_;
};
