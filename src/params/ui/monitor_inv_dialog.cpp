/*
 * Single-station monitor dialog. A MonitorPanel handles the template's fields and buttons, while
 * controls added below it show output frequency and current in a large font and open the trend.
 * Panel events come back as MonitorNote values, which Tell turns into Notes for the online cycle.
 * Refresh only reads the station's polled state.
 */
#include "params/ui/monitor_inv_dialog.h"

#include "res/vdxres_format.h"

#include <cstdio>
#include <cstdlib>

namespace {
using vdxres::Control;
using vdxres::ControlKind;

constexpr int kLargePoints = 16;
// Entries with id -1 are labels; the two sunken fields carry the ids that Refresh writes.
const Control kBelow[] = {
    {-1, ControlKind::Static, "Output frequency", 4, 320, 96, 8, 0},
    {MonitorINVDialog::kLargeOutputFrequency, ControlKind::Static, "", 4, 329, 96, 18, vdxres::kRight | vdxres::kSunken},
    {-1, ControlKind::Static, "Output current", 4, 350, 96, 8, 0},
    {MonitorINVDialog::kLargeCurrent, ControlKind::Static, "", 4, 359, 96, 18, vdxres::kRight | vdxres::kSunken},
    {MonitorINVDialog::kTrend, ControlKind::Button, "&Trend", 27, 382, 50, 14, 0},
};

// Tenths or hundredths without the leading zeros of the small fields: "60.00 Hz", "3.7 A".
std::string Reading(std::int32_t value, int decimals, const char* unit) {
    // Any count other than 2 uses a scale of 10. For example, 6000 with 2 decimals gives "60.00
    // Hz". The sign is written separately from the absolute value, so -5 in tenths reads "-0.5 A"
    // rather than "0.-5 A".
    const int scale = decimals == 2 ? 100 : 10;
    char text[32];
    std::snprintf(text, sizeof text, "%s%d.%0*d %s", value < 0 ? "-" : "", std::abs(value) / scale, decimals,
                  std::abs(value) % scale, unit);
    return text;
}
} // namespace

MonitorINVDialog::MonitorINVDialog(gui::Window* parent, int station, const std::string& description,
                                   StationMonitor& monitor, ShellState& shell, const OnlineState& online,
                                   Notify notify)
    : gui::Dialog(parent, kTemplate), station_(station), description_(description), monitor_(monitor),
      panel_(*this, kPanel, monitor, shell, online), notify_(std::move(notify)) {
    AddControls(kBelow, int(std::size(kBelow)), 80);
    SetControlFont(kLargeOutputFrequency, kLargePoints, true);
    SetControlFont(kLargeCurrent, kLargePoints, true);
}

void MonitorINVDialog::SetupWindow() {
    SetCaptionText(MonitorPanel::TitleText(station_, description_));
    // Pending command requests of every station are dropped before the panel is set up.
    for (int s = 1; s <= kMonitorStations; ++s) monitor_[s].ClearCommandRequests();
    panel_.Setup();
    // The station's selected parameter starts at the first list position.
    monitor_[station_].selected = PositionToCode(0);
    panel_.SetStation(station_);
    Refresh();
}

void MonitorINVDialog::Refresh() {
    panel_.Refresh();
    const MonitoredStation& s = monitor_[station_];
    // An unmonitored station shows empty large fields rather than stale readings.
    SetText(kLargeOutputFrequency, s.monitored ? Reading(s.status[kSlotOutputFrequency], 2, "Hz") : "");
    SetText(kLargeCurrent, s.monitored ? Reading(s.status[kSlotOutputCurrent], 1, "A") : "");
}

void MonitorINVDialog::SetDescription(const std::string& description) {
    description_ = description;
    // Before the window exists only the stored text changes; SetupWindow puts it in the caption
    // later.
    if (IsCreated()) SetCaptionText(MonitorPanel::TitleText(station_, description_));
}

void MonitorINVDialog::Tell(MonitorNote note) {
    switch (note) {
    // None means the panel handled the event itself, so nothing is passed on.
    case MonitorNote::None: return;
    case MonitorNote::Command: notify_(Note::Command); return;
    case MonitorNote::ParameterWrite: notify_(Note::ParameterWrite); return;
    case MonitorNote::SetFrequency: notify_(Note::SetFrequency); return;
    }
}

void MonitorINVDialog::OnChange(int id) { Tell(panel_.OnChange(id)); }

void MonitorINVDialog::OnCommand(int id) {
    if (id == gui::IdCancel) {
        // Escape, the close box and EXIT end the monitor.
        CloseWindow(gui::IdCancel);
        notify_(Note::Closed);
        return;
    }
    if (id == kTrend) {
        notify_(Note::Trend);
        return;
    }
    // Enter does nothing.
    Tell(panel_.OnCommand(id));
}
