// The station monitor of a parameter document: the dialog of one station, its polls on the tick,
// what it sends, its failures, and the document following the values it writes.
#include "ops/ui/online_cycle.h"

#include "gui/frame.h"
#include "gui/host.h"
#include "ladder/simulator.h"
#include "link/register_map.h"
#include "model/res_text.h"
#include "ops/drive_service.h"
#include "ops/monitor_decode.h"
#include "ops/online_state.h"
#include "ops/station_monitor_io.h"
#include "ops/ui/all_station_cycle.h"
#include "ops/ui/drive_operations.h"
#include "ops/ui/monitor_failure.h"
#include "params/station_monitor.h"
#include "params/trend_store.h"
#include "params/ui/monitor_inv_dialog.h"
#include "params/ui/trend_window.h"
#include "res/string_ids.h"
#include "shell/app_document.h"
#include "shell/client_services.h"

#include <cstdio>

namespace {
// Notifications of the document window (family 3333).
namespace note {
constexpr int ValuesChanged = 3;
}
} // namespace

bool OnlineCycle::StationMonitorOpen() const { return stationDialog_ && stationDialog_->IsCreated(); }

void OnlineCycle::OpenStationMonitor(int station) {
    ShellState& s = client_.State();
    DriveOperations& drive = drive_;
    {
        BusyScope busy(s);
        if (!drive.ReadIdentity(station)) return;
        if (!Ask(ReadRunState(station))) return;
    }
    s.ladderRunning = LadderRunsByRunState(drive.Comm().ReplyWord(0));
    ShowLadderStatus(s.ladderRunning);
    if (s.simulatorMode) {
        if (LadderSimulator* sim = Simulator()) sim->Stop();
    }
    s.monitorMode = true;
    s.simulatorMode = false;
    s.simulationRunning = true;
    client_.StopSimulationClocks();
    StationMonitor& monitor = TheStationMonitor();
    for (int k = 1; k <= kMonitorStations; ++k) monitor[k] = MonitoredStation{};
    monitor[station].monitored = true;
    monitor[station].modelCode = drive.ModelCode();
    {
        // The limits must be known before the set frequency can be checked against them.
        BusyScope busy(s);
        PollStation(station);
    }
    if (!s.linked) return;  // the failure message unlinked
    const std::string& description =
        TheDocument().params.stationDescriptions[static_cast<std::size_t>(station)];
    // A closed dialog may still be on the stack of its own close notification: replace it only here.
    stationDialog_ = std::make_unique<MonitorINVDialog>(
        client_.Frame(), station, description, monitor, s, TheOnlineState(),
        [this](MonitorINVDialog::Note note) {
            if (note == MonitorINVDialog::Note::Closed) {
                ShellState& st = client_.State();
                st.monitorMode = st.simulationRunning = false;
                TheStationMonitor()[stationDialog_->Station()].monitored = false;
                trends_->MonitorEnded();
                return;
            }
            if (note == MonitorINVDialog::Note::Trend) {
                trends_->Open(client_.Frame(), {stationDialog_->Station()});
                return;
            }
            if (client_.State().busy) return;  // the cycle sends it on its next tick
            BusyScope busy(client_.State());
            SendStationRequests(stationDialog_->Station());
            if (StationMonitorOpen()) stationDialog_->Refresh();
        });
    stationDialog_->Create();
    client_.StartOnlineTimer();
}

void OnlineCycle::FrontStationMonitor() {
    if (StationMonitorOpen()) stationDialog_->TakeKeyboard();
    if (MonitorMINVDialog* d = allStations_->Dialog()) d->TakeKeyboard();
}

void OnlineCycle::CloseMonitorDialogs() {
    if (StationMonitorOpen()) stationDialog_->Destroy();
    allStations_->Close();
    trends_->MonitorEnded();
}

void OnlineCycle::RefreshMonitorTitles() {
    if (StationMonitorOpen())
        stationDialog_->SetDescription(
            TheDocument().params.stationDescriptions[static_cast<std::size_t>(stationDialog_->Station())]);
    allStations_->RefreshTitles();
}

void OnlineCycle::StationMonitorFailed(int station) {
    if (ShowStationFailure(client_, drive_, station) != StationFailureAnswer::Abort) return;
    // As Unlink: the port closes, the monitor ends and its dialog goes.
    drive_.Unlink();
}

void OnlineCycle::PollStation(int station) {
    MonitoredStation& m = TheStationMonitor()[station];
    // Each read shows as it lands, so that a read that fails leaves the earlier ones on show.
    MonitorPoll poll{{MonitorRead::FrequencyLimits, MonitorRead::LiveValues, MonitorRead::DriveStatus,
                      MonitorRead::Parameter},
                     false,
                     [this, &m](MonitorRead read, const MonitorSample& sample) {
                         KeepMonitorSample(read, sample, m);
                         if (read != MonitorRead::FrequencyLimits && StationMonitorOpen()) stationDialog_->Refresh();
                     }};
    MonitorSample sample;
    sample.parameter = m.selected;
    if (drive_.Service().PollMonitor(station, sample, poll) != DriveOutcome::Ok) {
        StationMonitorFailed(station);
        return;
    }
    TheTrendStore().Record(station, m);
    trends_->Refresh(station);
}

void OnlineCycle::SendStationRequests(int station) {
    DriveOperations& drive = drive_;
    StationWrite written;
    const DriveOutcome outcome =
        ::SendStationRequests(drive.Service(), station, TheStationMonitor()[station], drive.Version(), &written);
    if (written.done) DriveParameterWritten(station, written.code, written.value);
    if (outcome != DriveOutcome::Ok) StationMonitorFailed(station);
}

void OnlineCycle::DriveParameterWritten(int station, ParameterCode code, std::int32_t value) {
    ShellState& s = client_.State();
    AppDocument& doc = TheDocument();
    if (!s.documentOpen || s.IsLadder()) return;
    const bool factoryReset = code.group == 15 && code.index == 6;
    if (factoryReset && value != 1110 && value != 1111) return; // 0 and the PLC reset leave the parameters
    if (!factoryReset && !s.compareDocument && doc.readFromStation == station) {
        // The document holds this drive's parameters: it keeps holding them.
        doc.params.set.Row(code).setting = value;
        doc.header.modified = true;
        client_.NotifyDocument(note::ValuesChanged);
        return;
    }
    // A factory reset leaves every value behind; from here on the document is just a document.
    if (doc.readFromStation == station) doc.readFromStation = 0;
    if (doc.toldOffDrive) return;
    doc.toldOffDrive = true;
    char text[160];
    std::snprintf(text, sizeof text, ResText(res::kStrDocumentOffDrive).c_str(), ResText(res::kStrStation).c_str(),
                  station);
    BusyScope busy(s);
    gui::MessageBox(text, ResText(res::kStrMessage), gui::MbOk | gui::MbIconInformation);
}
