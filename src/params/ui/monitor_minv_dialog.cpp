/*
 * Multi-station monitor showing consecutive stations in panel columns, paged by a scroll bar from
 * 0 to kLastPage. Each column's station is FirstStation() plus the column index. ShowColumn
 * rebinds a panel to that station and enables, refreshes or clears it depending on whether the
 * station exists and is monitored. Link and unlink set the monitored flag directly, and panel
 * events come back as MonitorNote values that Tell forwards with the column's station.
 */
#include "params/ui/monitor_minv_dialog.h"

#include "res/vdxres_format.h"

namespace {
const vdxres::Control kBelow[] = {
    {MonitorMINVDialog::kTrend, vdxres::ControlKind::Button, "&Trend", 3, 328, 50, 14, 0},
};
} // namespace

MonitorMINVDialog::MonitorMINVDialog(gui::Window* parent, int page, const StationDescriptions& descriptions,
                                     StationMonitor& monitor, ShellState& shell, const OnlineState& online,
                                     Notify notify)
    : gui::Dialog(parent, kTemplate), page_(page < 0 ? 0 : page > kLastPage ? kLastPage : page),
      descriptions_(descriptions), monitor_(monitor), online_(online),
      panels_{MonitorPanel(*this, kColumnIds[0], monitor, shell, online),
              MonitorPanel(*this, kColumnIds[1], monitor, shell, online),
              MonitorPanel(*this, kColumnIds[2], monitor, shell, online),
              MonitorPanel(*this, kColumnIds[3], monitor, shell, online),
              MonitorPanel(*this, kColumnIds[4], monitor, shell, online)},
      notify_(std::move(notify)) {
    AddControls(kBelow, int(std::size(kBelow)), 18);
}

void MonitorMINVDialog::SetupWindow() {
    // Queued command requests of every station are dropped before any column is shown.
    for (int s = 1; s <= kMonitorStations; ++s) monitor_[s].ClearCommandRequests();
    // The scroll position is the page number itself.
    ScrollSetRange(kScroll, 0, kLastPage);
    ScrollSetPosition(kScroll, page_);
    for (int c = 0; c < kColumns; ++c) {
        panels_[static_cast<std::size_t>(c)].Setup();
        ShowColumn(c);
    }
}

void MonitorMINVDialog::ShowColumn(int column) {
    MonitorPanel& panel = panels_[static_cast<std::size_t>(column)];
    const MonitorPanelIds& ids = panel.Ids();
    const int station = FirstStation() + column;
    // Columns past the last station are bound to station 0, left untitled, and disabled, including
    // their link button.
    const bool exists = station <= kMonitorStations;
    const bool monitored = exists && monitor_[station].monitored;
    panel.SetStation(exists ? station : 0);
    // Descriptions are indexed directly by station number.
    SetText(ids.title, exists ? MonitorPanel::TitleText(station, descriptions_[static_cast<std::size_t>(station)])
                              : std::string());
    panel.Enable(monitored);
    Enable(ids.title, exists);
    Enable(ids.link, exists);
    Enable(ids.unlink, monitored);
    // Unmonitored columns are cleared, so a page change never leaves another station's readings
    // behind.
    if (monitored)
        panel.Refresh();
    else
        panel.Clear();
}

void MonitorMINVDialog::Refresh() {
    for (MonitorPanel& panel : panels_) panel.Refresh();
}

void MonitorMINVDialog::RefreshTitles() {
    for (int c = 0; c < kColumns; ++c) {
        const int station = FirstStation() + c;
        // Only columns with an existing station get a new title; the others keep the empty title
        // that ShowColumn gave them.
        if (station <= kMonitorStations)
            SetText(kColumnIds[c].title,
                    MonitorPanel::TitleText(station, descriptions_[static_cast<std::size_t>(station)]));
    }
}

void MonitorMINVDialog::StationLeft(int station) {
    // A station off the current page has no column and is ignored.
    const int column = station - FirstStation();
    if (column >= 0 && column < kColumns) ShowColumn(column);
}

void MonitorMINVDialog::LinkColumn(int column) {
    const int station = FirstStation() + column;
    // A column past the last station cannot be linked; the same guard applies to unlinking.
    if (station > kMonitorStations) return;
    monitor_[station].monitored = true;
    ShowColumn(column);
}

void MonitorMINVDialog::UnlinkColumn(int column) {
    const int station = FirstStation() + column;
    if (station > kMonitorStations) return;
    monitor_[station].monitored = false;
    ShowColumn(column);
}

void MonitorMINVDialog::Tell(MonitorNote note, int column) {
    const int station = FirstStation() + column;
    switch (note) {
    case MonitorNote::None: return;
    case MonitorNote::Command: notify_(Note::Command, station); return;
    case MonitorNote::ParameterWrite: notify_(Note::ParameterWrite, station); return;
    case MonitorNote::SetFrequency: notify_(Note::SetFrequency, station); return;
    }
}

void MonitorMINVDialog::OnChange(int id) {
    if (id == kScroll) {
        // A scroll that ends on the current page redraws nothing.
        const int page = ScrollPosition(kScroll);
        if (page == page_) return;
        page_ = page;
        for (int c = 0; c < kColumns; ++c) ShowColumn(c);
        return;
    }
    // Every panel sees the change, and each non-None note is forwarded with its own column's
    // station.
    for (int c = 0; c < kColumns; ++c) Tell(panels_[static_cast<std::size_t>(c)].OnChange(id), c);
}

void MonitorMINVDialog::OnCommand(int id) {
    if (id == gui::IdCancel) {
        // Escape and the close box end the monitor.
        CloseWindow(gui::IdCancel);
        notify_(Note::Closed, 0);
        return;
    }
    if (id == kTrend) {
        // The trend is requested for the first station of the current page.
        notify_(Note::Trend, FirstStation());
        return;
    }
    for (int c = 0; c < kColumns; ++c) {
        const MonitorPanelIds& ids = kColumnIds[c];
        // While a failure message is up the columns stay as they are.
        if ((id == ids.link || id == ids.unlink) && online_.monitorDialogBusy) return;
        if (id == ids.link) return LinkColumn(c);
        if (id == ids.unlink) return UnlinkColumn(c);
        // The first panel that returns a note ends the search; an id that no column owns falls
        // through and does nothing.
        const MonitorNote note = panels_[static_cast<std::size_t>(c)].OnCommand(id);
        if (note != MonitorNote::None) return Tell(note, c);
    }
    // Enter does nothing.
}
