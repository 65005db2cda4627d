#include "params/ui/monitor_inv_dialog.h"

MonitorINVDialog::MonitorINVDialog(gui::Window* parent, int station, const std::string& description,
                                   StationMonitor& monitor, ShellState& shell, const OnlineState& online,
                                   Notify notify)
    : gui::Dialog(parent, kTemplate), station_(station), description_(description), monitor_(monitor),
      panel_(*this, kPanel, monitor, shell, online), notify_(std::move(notify)) {}

void MonitorINVDialog::SetupWindow() {
    SetCaptionText(MonitorPanel::TitleText(station_, description_));
    for (int s = 1; s <= kMonitorStations; ++s) monitor_[s].ClearCommandRequests();
    panel_.Setup();
    monitor_[station_].selected = PositionToCode(0);
    panel_.SetStation(station_);
    Refresh();
}

void MonitorINVDialog::Refresh() { panel_.Refresh(); }

void MonitorINVDialog::SetDescription(const std::string& description) {
    description_ = description;
    if (IsCreated()) SetCaptionText(MonitorPanel::TitleText(station_, description_));
}

void MonitorINVDialog::Tell(MonitorNote note) {
    switch (note) {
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
    // Enter does nothing.
    Tell(panel_.OnCommand(id));
}
