/*
 * Runs the all-station monitor. Start probes the listed stations and opens the dialog, RunCycle
 * polls the page shown on each timer tick, and dialog notes send a column's requests at once or
 * open trend windows. State is shared through TheStationMonitor's per-station records and
 * monitored flags, the shell state flags and TheOnlineState. A poll first sends a station's
 * pending requests, then reads limits, live values, drive status and the selected parameter; a
 * failure asks the user and can drop the station. nextColumn_ and nextPage_ carry the round across
 * ticks, so every station of the page gets its turn even when a tick runs out of budget.
 */
#include "ops/ui/all_station_cycle.h"

#include "gui/frame.h"
#include "gui/host.h"
#include "model/res_text.h"
#include "ops/online_state.h"
#include "ops/station_monitor_io.h"
#include "ops/ui/drive_operations.h"
#include "ops/ui/monitor_failure.h"
#include "ops/ui/speed_dialog.h"
#include "params/station_monitor.h"
#include "params/trend_store.h"
#include "params/ui/monitor_minv_dialog.h"
#include "params/ui/trend_window.h"
#include "res/string_ids.h"
#include "shell/app_document.h"
#include "shell/client_services.h"

#include <algorithm>
#include <cstdio>
#include <utility>

namespace {
// Fills the resource format with the station label and number; snprintf cuts anything past 79
// characters.
std::string StationText(int textId, int station) {
    char text[80];
    std::snprintf(text, sizeof text, ResText(textId).c_str(), ResText(res::kStrStation).c_str(), station);
    return text;
}
} // namespace

AllStationCycle::AllStationCycle(ClientServices& client, DriveOperations& drive, WrittenFn written,
                                 TrendWindows& trends)
    : client_(client), drive_(drive), written_(std::move(written)), trends_(trends) {}
AllStationCycle::~AllStationCycle() = default;

bool AllStationCycle::IsOpen() const { return dialog_ && dialog_->IsCreated(); }

MonitorMINVDialog* AllStationCycle::Dialog() const { return IsOpen() ? dialog_.get() : nullptr; }

// Clears every monitored flag even when the dialog is already gone, and tells the trend windows
// the monitor ended.
void AllStationCycle::Close() {
    if (IsOpen()) dialog_->Destroy();
    StationMonitor& monitor = TheStationMonitor();
    for (int k = 1; k <= kMonitorStations; ++k) monitor[k].monitored = false;
    trends_.MonitorEnded();
}

void AllStationCycle::RefreshTitles() {
    if (IsOpen()) dialog_->RefreshTitles();
}

void AllStationCycle::Start() {
    ShellState& s = client_.State();
    DriveOperations& drive = drive_;
    StationMonitor& monitor = TheStationMonitor();
    // Every record is reset, so requests and values of an earlier monitor do not carry over.
    for (int k = 1; k <= kMonitorStations; ++k) monitor[k] = MonitoredStation{};
    const StationList& list = drive.Stations();
    int first = 0, firstListed = 0;
    {
        BusyScope busy(s);
        // Only list entries within 1..kMonitorStations are probed. The first of them is the
        // fallback for the page shown when none answers.
        std::vector<int> listed;
        for (int i = 0; i < list.count; ++i)
            if (list[i] >= 1 && list[i] <= kMonitorStations) listed.push_back(list[i]);
        if (!listed.empty()) firstListed = listed.front();
        // A list of every station takes long where few answer: Abort keeps those found so far.
        SPEEDDialog progress(client_.DialogParent(), std::string(), list.count, true);
        progress.Create();
        gui::ProcessEvents();
        // Scan calls back once per step, and returning false after Abort stops it. found then
        // holds the stations that answered so far.
        const std::vector<int> found = drive.Service().Scan(listed, [&](const TransferStep& step) {
            if (progress.Aborted()) return false;
            progress.SetText(StationText(res::kStrProgressStation, step.station));
            progress.Step();
            return true;
        });
        for (int station : found) monitor[station].monitored = true;
        if (!found.empty()) first = found.front();
        progress.Destroy();
    }
    // The page shown is (shown - 1) / kColumns, so stations 1 up to kColumns fall on page 0.
    const int shown = first ? first : firstListed ? firstListed : 1;
    s.monitorMode = true;
    s.simulatorMode = false;
    s.simulationRunning = true;
    // The monitor takes over from the simulator: simulator mode goes off and the simulation clocks
    // stop.
    client_.StopSimulationClocks();
    // nextPage_ of -1 never matches a page, so the first tick starts at column 0.
    nextColumn_ = 0;
    nextPage_ = -1;
    // A closed dialog may still be on the stack of its own close notification: replace it only here.
    dialog_ = std::make_unique<MonitorMINVDialog>(
        client_.Frame(), (shown - 1) / MonitorMINVDialog::kColumns, TheDocument().params.stationDescriptions, monitor,
        s, TheOnlineState(), [this](MonitorMINVDialog::Note note, int station) {
            DialogNote(note, station);
        });
    dialog_->Create();
    // This timer drives RunCycle.
    client_.StartOnlineTimer();
}

void AllStationCycle::DialogNote(MonitorMINVDialog::Note note, int station) {
    ShellState& s = client_.State();
    if (note == MonitorMINVDialog::Note::Closed) {
        // Closing the dialog ends monitor mode and unmarks every station. The dialog object stays
        // until the next Start replaces it.
        s.monitorMode = s.simulationRunning = false;
        StationMonitor& monitor = TheStationMonitor();
        for (int k = 1; k <= kMonitorStations; ++k) monitor[k].monitored = false;
        trends_.MonitorEnded();
        return;
    }
    if (note == MonitorMINVDialog::Note::Trend) {
        // The monitored stations of the page shown.
        std::vector<int> stations;
        // station is the first of the page here. Only its monitored stations, up to
        // kMonitorStations, get trends; a page with none just beeps.
        for (int k = station; k < station + MonitorMINVDialog::kColumns && k <= kMonitorStations; ++k)
            if (TheStationMonitor()[k].monitored) stations.push_back(k);
        if (stations.empty())
            gui::Beep();
        else
            trends_.Open(client_.Frame(), stations);
        return;
    }
    if (s.busy || !s.linked) return;  // the cycle sends it before its next poll of the station
    BusyScope busy(s);
    // The requests go out at once; if they fail, they stay pending and StationFailed asks the
    // user.
    SendRequests(station);
    if (IsOpen()) dialog_->Refresh();
}

void AllStationCycle::StationFailed(int station) {
    // Only an Abort answer takes the station out. Any other answer leaves it monitored with its
    // requests still queued.
    if (ShowStationFailure(client_, drive_, station) != StationFailureAnswer::Abort) return;
    MonitoredStation& m = TheStationMonitor()[station];
    m.monitored = false;
    // Its queued requests are dropped, so nothing more is sent to it.
    m.DropRequests();
    if (IsOpen()) dialog_->StationLeft(station);
}

bool AllStationCycle::SendRequests(int station) {
    DriveOperations& drive = drive_;
    MonitoredStation& m = TheStationMonitor()[station];
    // An unmonitored station counts as success with nothing sent.
    if (!m.monitored) return true;
    StationWrite written;
    const DriveOutcome outcome = SendStationRequests(drive.Service(), station, m, drive.Version(), &written);
    // A write is reported even when a later step of the send failed, because the drive already
    // took it.
    if (written.done && written_) written_(station, written.code, written.value);
    if (outcome == DriveOutcome::Ok) return true;
    StationFailed(station);
    return false;
}

bool AllStationCycle::PollStation(int station) {
    DriveOperations& drive = drive_;
    MonitoredStation& m = TheStationMonitor()[station];
    drive.SetCurrentStation(station);
    char pane[80];
    std::snprintf(pane, sizeof pane, ResText(res::kStrStationPane).c_str(), ResText(res::kStrLinking).c_str(), station);
    client_.Frame()->SetStatusText(PaneStation, pane);
    // When the queued requests fail, this station's poll is skipped, but true lets the cycle go on
    // to the next station.
    if (m.pending && !SendRequests(station)) return true;
    const MonitorPoll poll{{MonitorRead::FrequencyLimits, MonitorRead::LiveValues, MonitorRead::DriveStatus,
                            MonitorRead::Parameter},
                           false,
                           [&](MonitorRead read, const MonitorSample& sample) {
                               KeepMonitorSample(read, sample, m);
                               // The dialog is refreshed after each read except the limits, so
                               // values show as they arrive.
                               if (read != MonitorRead::FrequencyLimits && IsOpen()) dialog_->Refresh();
                           }};
    MonitorSample sample;
    // The poll reads the parameter the station's column has selected.
    sample.parameter = m.selected;
    if (drive.Service().PollMonitor(station, sample, poll) == DriveOutcome::Ok) {
        TheTrendStore().Record(station, m);
        trends_.Refresh(station);
        return true;
    }
    StationFailed(station);
    // Without its limits the station is not there at all: the rest of the page waits for the next tick.
    return sample.landed > 0;
}

void AllStationCycle::RunCycle() {
    ShellState& s = client_.State();
    // Polls only while the dialog is open, monitor mode is on and the line is linked.
    if (!IsOpen() || !s.monitorMode || !s.linked) return;
    const int page = dialog_->Page();
    // A page change restarts the round at the page's first column.
    if (page != nextPage_) {
        nextPage_ = page;
        nextColumn_ = 0;
    }
    using Clock = std::chrono::steady_clock;
    const Clock::time_point start = Clock::now();
    Clock::duration longest{};
    const int first = dialog_->FirstStation();
    // At most one pass over the page's columns. Columns past kMonitorStations or not monitored
    // only advance nextColumn_.
    for (int k = 0; k < MonitorMINVDialog::kColumns; ++k) {
        const int station = first + nextColumn_;
        if (station > kMonitorStations || !TheStationMonitor()[station].monitored) {
            nextColumn_ = (nextColumn_ + 1) % MonitorMINVDialog::kColumns;
            continue;
        }
        // A station that would end past the budget waits for the next tick; one always goes.
        const Clock::time_point before = Clock::now();
        // longest is 0 before the first poll, so the first station always goes. Later, with 100 ms
        // spent and a longest poll of 180 ms, 280 ms exceeds 250 ms: the tick ends and nextColumn_
        // still points at this station.
        if (longest.count() > 0 && before - start + longest > kTickBudget) return;
        // Advanced before polling, so a station that fails is not polled first again on the next
        // tick.
        nextColumn_ = (nextColumn_ + 1) % MonitorMINVDialog::kColumns;
        if (!PollStation(station)) return;
        // The loop stops at once when the dialog went (its close box, Unlink, Abort).
        if (!IsOpen() || !s.linked) return;
        // The slowest poll of this tick so far serves as the estimate for the next one.
        longest = std::max(longest, Clock::now() - before);
    }
}
