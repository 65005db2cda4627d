/*
 * Runs the program's online work: the PC ladder simulation, Run, Stop and Clear sent to a linked
 * drive, and the monitors that poll drives. Menu ids arrive through OnCommand and family-556
 * requests through OnNotification, and both lead to the same Cm handlers. RunCycle is called over
 * and over: it hands the turn to the several-station cycle while that is open, serves the
 * one-station inverter monitor for a parameter document, or else polls the ladder monitor's
 * station request by request, stopping at the first that fails. The ShellState flags
 * simulatorMode, simulationRunning, monitorMode, ladderRunning and ladderKnown are shared with the
 * rest of the shell; each mode change sets them together before it notifies the document window.
 * Every failed exchange goes through ShowFailure, where Abort after a monitor time-out unlinks the
 * drive.
 */
#include "ops/ui/online_cycle.h"

#include "gui/dialog.h"
#include "gui/frame.h"
#include "gui/host.h"
#include "ladder/simulator.h"
#include "ladder/ui/my_edit_child.h"
#include "link/line_messages.h"
#include "link/register_map.h"
#include "link/ui/link_dialogs.h"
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
#include "shell/command_ids.h"

#include <algorithm>
#include <cstdio>

namespace {
// Notifications of the document window (family 3333).
namespace note {
// Open and Close come in pairs, so each tool is only toggled when its ViewToggles flag shows it in
// the other state.
constexpr int Refresh = 1, ValuesChanged = 3, CounterStart = 24, InputToolOpen = 56, InputToolClose = 57,
              AnalogToolOpen = 58, AnalogToolClose = 59, StatusViewOpen = 61,
              StatusViewClose = 62, EncoderToolOpen = 63, EncoderToolClose = 64;
}
// Requests of family 556 that belong here.
namespace request {
constexpr int Run = 3, BlockWrite = 4, Stop = 6, Clear = 7, RunAgain = 9, StopAgain = 10,
              MonitorClosed = 11;
}
constexpr int kDlgLadderDisabled = 1, kDlgTimeOut = 5, kDlgCheckSum = 6, kDlgNotLinked = 9,
              kDlgMonitorError = 11;
// The parameter whose value says whether the drive's PLC runs the ladder; it is read before a
// ladder monitor starts and before Run.
constexpr ParameterCode kRunCommandSource{1, 0};

// Beeps first, then shows the template modally; the caller goes on only once the user has closed
// it.
void Notice(gui::Window* parent, int templateId) {
    gui::Beep();
    gui::Dialog notice(parent, templateId);
    notice.Execute();
}
} // namespace

// allStations_ is given *trends_, so trends_ must already hold its windows when that line runs;
// the callback routes each parameter the several-station cycle writes to DriveParameterWritten.
OnlineCycle::OnlineCycle(ClientServices& client, DriveOperations& drive)
    : client_(client), drive_(drive), trends_(std::make_unique<TrendWindows>(TheTrendStore())),
      allStations_(std::make_unique<AllStationCycle>(
          client, drive, [this](int station, ParameterCode code, std::int32_t value) { DriveParameterWritten(station, code, value); },
          *trends_)) {}
OnlineCycle::~OnlineCycle() = default;

// Null when the document window is not a ladder editor child, which is why every caller tests the
// result before Start or Stop.
LadderSimulator* OnlineCycle::Simulator() const {
    auto* child = dynamic_cast<MyEditChild*>(client_.DocumentWindow());
    return child ? &child->Simulator() : nullptr;
}

void OnlineCycle::OnCommand(int id) {
    switch (id) {
    case cmd::Simulator: CmSimulator(); break;
    case cmd::Quit: CmQuit(); break;
    case cmd::Run: CmRunStop(true); break;
    case cmd::Stop: CmRunStop(false); break;
    case cmd::LadderClear: CmLadderClear(); break;
    case cmd::Monitor: CmMonitor(); break;
    default: break;
    }
}

// Returns true for the requests taken here and false for any other code, so the caller can pass
// those on; MonitorClosed only drops the two flags, leaving clocks and tools alone.
bool OnlineCycle::OnNotification(int code) {
    switch (code) {
    case request::Run:
    case request::RunAgain: CmRunStop(true); return true;
    case request::Stop:
    case request::StopAgain: CmRunStop(false); return true;
    case request::Clear: CmLadderClear(); return true;
    case request::MonitorClosed: {
        ShellState& s = client_.State();
        s.monitorMode = s.simulationRunning = false;
        return true;
    }
    case request::BlockWrite: WriteNotedBlock(); return true;
    default: return false;
    }
}

// ---- the PC simulation -------------------------------------------------------------------------

void OnlineCycle::ShowLadderStatus(bool running) {
    // Setting ladderKnown here means any shown status has come from a Run, Stop, simulator start
    // or monitor read, never from a guess.
    ShellState& s = client_.State();
    s.ladderRunning = running;
    s.ladderKnown = true;
    drive_.ShowLadderState();
}

void OnlineCycle::ForgetLadderStatus() {
    // Leaving the simulator stops nothing on a drive: a linked drive's ladder does what it did,
    // which the program has not read since; without a link nothing runs.
    ShellState& s = client_.State();
    s.ladderRunning = false;
    // With a link the state becomes unknown until Run, Stop or a monitor reads the drive again;
    // without one it is known to be stopped.
    s.ladderKnown = !s.linked;
    drive_.ShowLadderState();
}

// Only tools that are open get a Close; the change marks go too, so nothing toggled while the
// input tool was open is forced onto a drive later.
void OnlineCycle::CloseTools() {
    const ViewToggles& v = client_.State().view;
    if (v.inputTool) client_.NotifyDocument(note::InputToolClose);
    if (v.inverterStatus) client_.NotifyDocument(note::StatusViewClose);
    if (v.analogTool) client_.NotifyDocument(note::AnalogToolClose);
    if (v.encoderTool) client_.NotifyDocument(note::EncoderToolClose);
    TheOnlineState().ClearChangeMarks();
}

void OnlineCycle::CmSimulator() {
    client_.CloseFindReplace();
    if (client_.State().simulatorMode) {
        LeaveSimulator();
        return;
    }
    StartSimulator();
}

void OnlineCycle::StartSimulator() {
    ShellState& s = client_.State();
    AppDocument& doc = TheDocument();
    // A ladder with a doubly used element refuses to simulate; busy is held only while the message
    // box is open.
    if (s.IsLadder()) {
        const DoubleUseResult used = CheckDoubleUse(doc.program);
        if (used.usedTwice) {
            gui::Beep();
            s.busy = true;
            gui::MessageBox(used.message, ResText(used.kCaptionId), gui::MbOk | gui::MbIconInformation);
            s.busy = false;
            return;
        }
    }
    // Simulating and monitoring exclude each other: the simulator turns monitorMode off, as
    // StartLadderMonitor turns simulatorMode off.
    s.simulationRunning = s.simulatorMode = true;
    s.monitorMode = false;
    s.ladderRunning = true;
    // Nothing the drive said before stays on show; the simulation starts its counters afresh.
    ClearLiveData(doc.live, doc.analog);
    if (LadderSimulator* sim = Simulator()) sim->Start();
    client_.StartSimulationClocks();
    ShowLadderStatus(true);
    client_.NotifyDocument(note::CounterStart);
    client_.NotifyDocument(note::Refresh);
    const ViewToggles& v = s.view;
    // A ladder gets all four tools opened; a parameter document closes the input tool and status
    // view and leaves the analog and encoder tools as they are.
    if (s.IsLadder()) {
        if (!v.inputTool) client_.NotifyDocument(note::InputToolOpen);
        if (!v.inverterStatus) client_.NotifyDocument(note::StatusViewOpen);
        if (!v.analogTool) client_.NotifyDocument(note::AnalogToolOpen);
        if (!v.encoderTool) client_.NotifyDocument(note::EncoderToolOpen);
    } else {
        if (v.inputTool) client_.NotifyDocument(note::InputToolClose);
        if (v.inverterStatus) client_.NotifyDocument(note::StatusViewClose);
    }
}

void OnlineCycle::LeaveSimulator() {
    ShellState& s = client_.State();
    // All three mode flags drop together, so the simulator command also ends a simulation the
    // monitor left running.
    s.simulatorMode = s.simulationRunning = s.monitorMode = false;
    ForgetLadderStatus();
    if (LadderSimulator* sim = Simulator()) sim->Stop();
    AppDocument& doc = TheDocument();
    ClearLiveData(doc.live, doc.analog);
    client_.StopSimulationClocks();
    client_.NotifyDocument(note::Refresh);
    CloseTools();
}

// Does nothing outside the simulator; otherwise tells the user first, then leaves as the simulator
// command would.
void OnlineCycle::AutoStopSimulator() {
    ShellState& s = client_.State();
    if (!s.simulatorMode) return;
    gui::Beep();
    s.busy = true;
    gui::MessageBox(ResText(res::kStrSimulatorAutoStop), ResText(res::kStrMessage),
                    gui::MbOk | gui::MbIconInformation);
    s.busy = false;
    LeaveSimulator();
}

void OnlineCycle::CmQuit() {
    ShellState& s = client_.State();
    // Nothing to quit unless a simulation or a monitor is on.
    if (!s.simulationRunning && !s.monitorMode) return;
    // Quitting the monitor leaves the drive as it runs: the pane keeps the state last read.
    const bool readFromDrive = s.monitorMode && s.linked && s.ladderKnown;
    s.simulatorMode = s.simulationRunning = s.monitorMode = false;
    s.busy = false;
    // A linked ladder monitor keeps the pane on the state last read; any other case forgets it, as
    // leaving the simulator does.
    if (readFromDrive)
        ShowLadderStatus(s.ladderRunning);
    else
        ForgetLadderStatus();
    // The version shown came from the session now ended, so the pane goes back to unknown.
    client_.Frame()->SetStatusText(PaneVersion, ResText(res::kStrVersionUnknown));
    client_.StopSimulationClocks();
    if (LadderSimulator* sim = Simulator()) sim->Stop();
    AppDocument& doc = TheDocument();
    ClearLiveData(doc.live, doc.analog);
    client_.NotifyDocument(note::Refresh);
    CloseTools();
}

// ---- commands on a linked drive ----------------------------------------------------------------

bool OnlineCycle::RefusedUnlinked() {
    // A true result tells the caller to stop: the not-linked notice has already been shown.
    ShellState& s = client_.State();
    if (s.linked) return false;
    BusyScope busy(s);
    Notice(client_.Frame(), kDlgNotLinked);
    return true;
}

// A failed exchange is shown as a plain notice, with no Continue or Abort choice.
bool OnlineCycle::Ask(const RequestFrame& frame) {
    if (drive_.Service().Exchange(frame) == DriveOutcome::Ok) return true;
    ShowFailure(false);
    return false;
}

// Passes monitorMode on, so a time-out while monitoring asks Continue or Abort instead of showing
// a notice.
bool OnlineCycle::AskMonitor(const RequestFrame& frame) {
    if (drive_.Service().Exchange(frame) == DriveOutcome::Ok) return true;
    ShowFailure(client_.State().monitorMode);
    return false;
}

void OnlineCycle::ShowFailure(bool monitor) {
    CommPg& comm = drive_.Comm();
    const ReplyStatus& status = comm.Status();
    ShellState& s = client_.State();
    OnlineState& online = TheOnlineState();
    bool abort = false;
    // The detail names the station of the request just sent, taken from its frame rather than from
    // the current station.
    client_.Frame()->SetStatusText(PaneLine, ExchangeFailureDetail(comm, comm.Request().Station()));
    {
        BusyScope busy(s);
        online.monitorDialogBusy = true;
        // Only a time-out while monitoring can set abort; outside a monitor a time-out is a
        // one-off notice.
        if (status.timedOut && monitor) {
            gui::Beep();
            ContinueAbortDialog ask(client_.Frame(), kDlgMonitorError);
            abort = ask.Execute() == ContinueAbortDialog::kAbort;
        } else if (status.timedOut) {
            Notice(client_.Frame(), kDlgTimeOut);
        } else if (status.badFrame) {
            Notice(client_.Frame(), kDlgCheckSum);
        } else {
            // A code ExceptionMessageId does not know gives 0, and then the general communication
            // error text is shown.
            const int id = ExceptionMessageId(comm.ReplyExceptionCode());
            gui::Beep();
            gui::MessageBox(ResText(id ? id : res::kStrCommunicationError), ResText(res::kStrError),
                            gui::MbOk | gui::MbIconInformation);
        }
        online.monitorDialogBusy = false;
    }
    if (abort) {
        // As Unlink: the port closes and the monitor ends.
        s.simulationRunning = s.ladderRunning = false;
        drive_.Unlink();
        CloseTools();
    }
}

template <std::size_t N>
void OnlineCycle::ReplyWords(std::uint16_t (&words)[N]) const {
    const CommPg& comm = drive_.Comm();
    for (std::size_t k = 0; k < N; ++k) words[k] = comm.ReplyWord(static_cast<int>(k));
}

void OnlineCycle::ShowStation(int station) {
    char text[80];
    // The pane text comes from a resource format filled with the linking label and the station
    // number.
    std::snprintf(text, sizeof text, ResText(res::kStrStationPane).c_str(), ResText(res::kStrLinking).c_str(),
                  station);
    client_.Frame()->SetStatusText(PaneStation, text);
}

void OnlineCycle::CmRunStop(bool run) {
    client_.CloseFindReplace();
    if (RefusedUnlinked()) return;
    ShellState& s = client_.State();
    BusyScope busy(s);
    DriveOperations& drive = drive_;
    if (!s.monitorMode) {
        // The dialog starts on the current station, or on station 1 when the current one is below
        // 1.
        StationSelectDialog choose(client_.Frame(), run ? res::kStrRun : res::kStrStop,
                                   std::max(1, drive.CurrentStation()));
        if (choose.Execute() != gui::IdOk) return;
        const int before = drive.CurrentStation();
        drive.SetCurrentStation(choose.Station());
        // The station pane names the station once it answered; one that does not leaves the
        // station before it current.
        if (!Ask(ReadVersion(choose.Station()))) {
            drive.SetCurrentStation(before);
            return;
        }
        ShowStation(choose.Station());
    } else if (!Ask(ReadVersion(drive.CurrentStation()))) {
        return;
    }
    const int station = drive.CurrentStation();
    // The last reply here is always the version read of whichever branch ran, so word 0 is the
    // version.
    client_.Frame()->SetStatusText(PaneVersion, VersionText(drive.Comm().ReplyWord(0)));
    // Run is refused before any run request when the PLC does not run the ladder; Stop is sent
    // either way.
    if (run && !PlcLetsLadderRun(station)) return;
    if (!Ask(run ? RunLadder(station) : StopLadder(station))) return;
    // The drive now runs (or stands) as asked; the Run/Stop check mark follows what it does, and
    // the detail of an earlier failure is over.
    client_.Frame()->SetStatusText(PaneLine, std::string());
    s.ladderRunning = run;
    // In a monitored ladder the simulation flag follows the drive as well, as RunCycle sets it
    // from each run-state read.
    if (s.IsLadder() && s.monitorMode) s.simulationRunning = run;
    ShowLadderStatus(run);
    client_.NotifyDocument(note::Refresh);
}

void OnlineCycle::CmLadderClear() {
    client_.CloseFindReplace();
    if (RefusedUnlinked()) return;
    BusyScope busy(client_.State());
    // No station dialog here: the clear goes to the current station, or to station 1 when none is
    // current.
    const int station = std::max(1, drive_.CurrentStation());
    // One click beside Run and Stop must not wipe a drive's program: ask, No by default.
    char question[160];
    std::snprintf(question, sizeof question, ResText(res::kStrLadderClearQuestion).c_str(),
                  ResText(res::kStrStation).c_str(), station);
    gui::Beep();
    if (gui::MessageBox(question, ResText(res::kStrMessage), gui::MbYesNo | gui::MbIconQuestion | gui::MbDefaultNo) !=
        gui::Answer::Yes)
        return;
    // The result is not needed: Ask has shown any failure, and nothing else changes after a clear.
    Ask(ClearLadder(station));
}

void OnlineCycle::CmMonitor() {
    client_.CloseFindReplace();
    if (RefusedUnlinked()) return;
    ShellState& s = client_.State();
    if (s.monitorMode) {
        // A station monitor ends with its own dialog (EXIT, Escape, the close box); Monitor only
        // brings that dialog back to the front.
        if (s.IsLadder()) StopLadderMonitor();
        else FrontStationMonitor();
        return;
    }
    DriveOperations& drive = drive_;
    MonitorSELDialog::Choice choice;
    {
        BusyScope busy(s);
        // The All Stations field starts with what the last link to a list or scan found.
        std::vector<int> known;
        for (const FoundStation& f : drive.LastScan()) known.push_back(f.station);
        MonitorSELDialog dialog(client_.Frame(), drive.Stations(), drive.CurrentStation(), s.IsLadder(),
                                std::move(known));
        if (dialog.Execute() != gui::IdOk) return;
        choice = dialog.Result();
    }
    // A one-station choice makes the first listed station current; SeveralStations leaves the
    // current station as it was.
    if (choice != MonitorSELDialog::Choice::SeveralStations && drive.Stations().count > 0) {
        drive.SetCurrentStation(drive.Stations()[0]);
        ShowStation(drive.CurrentStation());
    }
    // Monitoring edits offline; the pane says so at once, so that no edit is taken for a write.
    drive.SetEditMode(EditMode::OfflineEdit);
    if (choice == MonitorSELDialog::Choice::SeveralStations) {
        // The stations' monitor belongs to the parameter document, as the one-station monitor does.
        if (SwitchDocumentTo(DocumentKind::InverterParameters)) allStations_->Start();
        return;
    }
    // A refused switch, such as a cancelled save question, starts no monitor.
    if (choice == MonitorSELDialog::Choice::LadderProgram && SwitchDocumentTo(DocumentKind::PlcLadder))
        StartLadderMonitor(drive.CurrentStation());
    if (choice == MonitorSELDialog::Choice::InverterStatus && SwitchDocumentTo(DocumentKind::InverterParameters))
        OpenStationMonitor(std::max(1, drive.CurrentStation()));
}

bool OnlineCycle::SwitchDocumentTo(DocumentKind kind) {
    ShellState& s = client_.State();
    // Already the asked kind: there is nothing to save or to switch.
    if (s.IsLadder() == (kind == DocumentKind::PlcLadder)) return true;
    DocumentCommands& docs = client_.Docs();
    // The other kind takes the window: what the user has not saved of this one is offered first.
    {
        BusyScope busy(s);
        if (!docs.AskToSave(res::kStrSaveQuestion, res::kStrHitMessage)) return false;
    }
    // The modified flag is cleared only after a successful switch.
    if (!docs.SwitchToNameless(kind, true)) return false;
    // Saved or given up just now: the document the monitor shows starts unchanged.
    TheDocument().header.modified = false;
    return true;
}

// ---- the ladder monitor ------------------------------------------------------------------------

bool OnlineCycle::ReadPlcFunctions(int station) {
    OnlineState& online = TheOnlineState();
    if (!AskMonitor(ReadInputFunctions(station))) return false;
    std::uint16_t inputs[kToolInputs];
    ReplyWords(inputs);
    // Reply word i fills plcInput[i + 1], so index 0 is left untouched; the two relays fill
    // plcOutput the same way.
    for (int i = 0; i < kToolInputs; ++i) online.plcInput[static_cast<std::size_t>(i + 1)] = IsPlcInputFunction(inputs[i]);
    if (!AskMonitor(ReadRelayFunctions(station))) return false;
    std::uint16_t relays[2];
    ReplyWords(relays);
    for (int i = 0; i < 2; ++i) online.plcOutput[static_cast<std::size_t>(i + 1)] = IsPlcRelayFunction(relays[i]);
    return true;
}

bool OnlineCycle::PlcLadderEnabled(int station) {
    if (!Ask(ReadParameter(station, kRunCommandSource))) return false;
    // Only the last decimal digit counts: a reply of 13 passes, 12 does not.
    if (drive_.Comm().ReplyWord(0) % 10 == 3) return true;
    // The notice keeps its words; the status bar says how to enable the PLC.
    client_.Frame()->SetStatusText(PaneLine, ResText(res::kStrEnablePlcHint));
    Notice(client_.Frame(), kDlgLadderDisabled);
    return false;
}

// A drive whose PLC is off takes the run command and does nothing with it; say why at once rather
// than show a ladder status the drive does not have.
bool OnlineCycle::PlcLetsLadderRun(int station) {
    // The same digit rule as PlcLadderEnabled, but the message also shows the station and the
    // value read, which the ladder monitor's notice does not.
    if (!Ask(ReadParameter(station, kRunCommandSource))) return false;
    const int source = drive_.Comm().ReplyWord(0);
    if (source % 10 == 3) return true;
    char text[400];
    std::snprintf(text, sizeof text, ResText(res::kStrLadderRunPlcOff).c_str(), station, source,
                  ResText(res::kStrEnablePlcHint).c_str());
    client_.Frame()->SetStatusText(PaneLine, ResText(res::kStrEnablePlcHint));
    gui::Beep();
    gui::MessageBox(text, ResText(res::kStrCommunicationMessage), gui::MbOk | gui::MbIconInformation);
    return false;
}

void OnlineCycle::StartLadderMonitor(int station) {
    ShellState& s = client_.State();
    DriveOperations& drive = drive_;
    BusyScope busy(s);
    // The PLC check comes before the read question, so a drive that does not run the ladder is
    // never offered a read.
    if (!PlcLadderEnabled(station)) return;
    gui::Beep();
    if (gui::MessageBox(ResText(res::kStrReadProgramQuestion), ResText(res::kStrMessage),
                        gui::MbYesNo | gui::MbIconQuestion) == gui::Answer::Yes) {
        // Monitoring a program other than the drive's would show the wrong power flow.
        if (!drive.ReadLadderForMonitor(station)) return;
        // The user may have read another station: that one is monitored, if its PLC runs the ladder.
        if (drive.CurrentStation() != station) {
            station = drive.CurrentStation();
            if (!PlcLadderEnabled(station)) return;
        }
    }
    if (!Ask(ReadVersion(station))) return;
    client_.Frame()->SetStatusText(PaneVersion, VersionText(drive.Comm().ReplyWord(0)));
    if (!Ask(ReadRunState(station))) return;
    // running sets both the simulation flag and the pane, so the monitor opens on what the drive
    // is doing now.
    const bool running = LadderRunsByRunState(drive.Comm().ReplyWord(0));

    // A simulation in progress is stopped before the flags switch to monitoring.
    if (s.simulatorMode) {
        if (LadderSimulator* sim = Simulator()) sim->Stop();
    }
    s.monitorMode = true;
    s.simulatorMode = false;
    s.simulationRunning = s.ladderRunning = running;
    ShowLadderStatus(running);
    client_.StopSimulationClocks();
    AppDocument& doc = TheDocument();
    ClearLiveData(doc.live, doc.analog);
    OnlineState& online = TheOnlineState();
    online.ClearChangeMarks();
    // The result is not needed: a failure has shown its message, and RunCycle reads the functions
    // again on every cycle.
    ReadPlcFunctions(station);

    client_.NotifyDocument(note::Refresh);
    const ViewToggles& v = s.view;
    // The ladder monitor needs the input tool and the status view and closes the analog and
    // encoder tools.
    if (!v.inputTool) client_.NotifyDocument(note::InputToolOpen);
    if (!v.inverterStatus) client_.NotifyDocument(note::StatusViewOpen);
    if (v.analogTool) client_.NotifyDocument(note::AnalogToolClose);
    if (v.encoderTool) client_.NotifyDocument(note::EncoderToolClose);
}

void OnlineCycle::StopLadderMonitor() {
    ShellState& s = client_.State();
    BusyScope busy(s);
    // A drive that does not answer keeps the monitor on; Ladder Quit leaves without the line.
    if (!Ask(ReadVersion(drive_.CurrentStation()))) return;
    s.monitorMode = s.simulatorMode = s.simulationRunning = false;
    // The drive goes on as it ran; the monitor read its state last cycle.
    ShowLadderStatus(s.ladderRunning);
    client_.StopSimulationClocks();
    AppDocument& doc = TheDocument();
    ClearLiveData(doc.live, doc.analog);
    client_.NotifyDocument(note::Refresh);
    CloseTools();
}

void OnlineCycle::RunCycle() {
    ShellState& s = client_.State();
    // While the several-station monitor is open it takes the whole cycle, whatever the other flags
    // say.
    if (allStations_->IsOpen()) {
        allStations_->RunCycle();
        return;
    }
    if (s.monitorMode && s.linked && !s.IsLadder()) {
        if (!StationMonitorOpen()) return;
        const int station = stationDialog_->Station();
        SendStationRequests(station);
        PollStation(station);
        // Refreshed only when the dialog is still open after this cycle's requests.
        if (StationMonitorOpen()) stationDialog_->Refresh();
        return;
    }
    // Ladder monitor: each request must succeed before the next is sent, so a failure ends the
    // cycle with only what was read before it.
    if (!s.monitorMode || !s.linked || !s.IsLadder()) return;
    DriveOperations& drive = drive_;
    CommPg& comm = drive.Comm();
    const int station = drive.CurrentStation();
    OnlineState& online = TheOnlineState();
    AppDocument& doc = TheDocument();

    if (!AskMonitor(ReadRunState(station))) return;
    const bool running = LadderRunsByRunState(comm.ReplyWord(0));
    s.simulationRunning = s.ladderRunning = running;
    ShowLadderStatus(running);
    if (!ReadPlcFunctions(station)) return;
    if (!AskMonitor(ReadDriveStatus(station))) return;
    std::uint16_t status[3];
    ReplyWords(status);
    DecodeDriveStatus(status, online.inverter);

    if (s.view.inputTool) {
        // Sent once each: a lost forcing write stays marked and goes again next cycle.
        if (online.AnyInputChanged()) {
            // Send is judged by its status alone: unlike AskMonitor it shows no message for a
            // failed forcing write.
            const ReplyStatus& r = comm.Send(ForceInputs(station, ForcedInputWord(doc.live.inputStatus)), 1);
            if (r.timedOut || r.badFrame || r.exception) return;
            online.inputChanged.fill(false);
        }
        if (online.AnyRelayChanged()) {
            const ReplyStatus& r = comm.Send(ForceAuxRelays(station, ForcedRelayWord(doc.live.relayStatus)), 1);
            if (r.timedOut || r.badFrame || r.exception) return;
            online.relayChanged.fill(false);
        }
    } else {
        // With the input tool closed, marks set meanwhile are dropped rather than forced later.
        online.ClearChangeMarks();
    }

    if (!AskMonitor(ReadContactStatus(station))) return;
    std::uint16_t contacts[8];
    ReplyWords(contacts);
    DecodeContactStatus(contacts, doc.live);
    if (!AskMonitor(ReadFrequencyLimits(station))) return;
    // The limits are stored before the live values are read, because DecodeLiveValues takes them
    // as input.
    online.upperLimit = comm.ReplyWord(0);
    online.lowerLimit = comm.ReplyWord(1);
    if (!AskMonitor(ReadLiveValues(station))) return;
    std::uint16_t values[12];
    ReplyWords(values);
    DecodeLiveValues(values, online.upperLimit, online.lowerLimit, doc.analog, online.inverter);
    // Last comes the block on show in the editor, if there is one.
    ReadShownBlock(station);
}

void OnlineCycle::ReadShownBlock(int station) {
    auto* child = dynamic_cast<MyEditChild*>(client_.DocumentWindow());
    if (!child) return;
    const MyEditChild::ShownBlock block = child->BlockShown();
    const int n = block.number;
    // n is used as an index as it stands; each case checks it against its simulator count before
    // sending a request.
    const auto k = static_cast<std::size_t>(n);
    CommPg& comm = drive_.Comm();
    OnlineState& online = TheOnlineState();
    LiveStatus& live = TheDocument().live;
    switch (block.kind) {
    // A timer's reply fills two words: word 0 goes to timerValue and word 1 to timerValue2.
    case 'T':
        if (n > kSimTimers || !AskMonitor(ReadTimerValue(station, n))) return;
        live.timerValue[k] = comm.ReplyWord(0);
        live.timerValue2[k] = comm.ReplyWord(1);
        break;
    case 'C':
        if (n > kSimCounters || !AskMonitor(ReadCounterValue(station, n))) return;
        live.counterValue[k] = comm.ReplyWord(0);
        // counterRead keeps its own copy of the value each counter had when read from the drive.
        online.counterRead[k] = live.counterValue[k];
        break;
    case 'F':
    case 'G': {
        // Their present values are the analog sources: fresher ones for the block on show.
        if (!AskMonitor(ReadLiveValues(station))) return;
        std::uint16_t values[12];
        ReplyWords(values);
        DecodeLiveValues(values, online.upperLimit, online.lowerLimit, TheDocument().analog, online.inverter);
        break;
    }
    case 'H':
        if (n > kSimEncoderCompares || !AskMonitor(ReadEncoderValue(station, n))) return;
        live.encoderValue[k] = comm.ReplyWord(0);
        break;
    // Other block kinds have no value of their own to read.
    default: break;
    }
}
