#include "ops/ui/online_cycle.h"

#include "app/app_document.h"
#include "app/command_table.h"
#include "app/my_edit_client.h"
#include "app/my_frame.h"
#include "gui/dialog.h"
#include "gui/host.h"
#include "ladder/simulator.h"
#include "ladder/ui/my_edit_child.h"
#include "link/link_settings.h"
#include "link/register_map.h"
#include "link/ui/link_dialogs.h"
#include "model/res_text.h"
#include "ops/online_state.h"
#include "ops/ui/drive_operations.h"
#include "res/string_ids.h"

#include <algorithm>
#include <cstdio>

namespace {
// Notifications of the document window (family 3333).
namespace note {
constexpr int Refresh = 1, CounterStart = 24, InputToolOpen = 56, InputToolClose = 57,
              AnalogToolOpen = 58, AnalogToolClose = 59, StatusViewOpen = 61,
              StatusViewClose = 62, EncoderToolOpen = 63, EncoderToolClose = 64;
}
// Requests of family 556 that belong here.
namespace request {
constexpr int Run = 3, BlockWrite = 4, Stop = 6, Clear = 7, RunAgain = 9, StopAgain = 10,
              MonitorClosed = 11;
}
constexpr int kDlgTimeOut = 5, kDlgCheckSum = 6, kDlgNotLinked = 9;
constexpr int kAttempts = 3;

// busy keeps the 400 ms tick from starting a cycle while a command waits on the line or the user.
class BusyScope {
public:
    explicit BusyScope(ShellState& state) : state_(state), was_(state.busy) { state.busy = true; }
    ~BusyScope() { state_.busy = was_; }
    BusyScope(const BusyScope&) = delete;
    BusyScope& operator=(const BusyScope&) = delete;

private:
    ShellState& state_;
    bool was_;
};

void Notice(gui::Window* parent, int templateId) {
    gui::Beep();
    gui::Dialog notice(parent, templateId);
    notice.Execute();
}
} // namespace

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
    case request::BlockWrite:
        // Block values reach the drive only through the monitor, which is not built yet.
        return true;
    default: return false;
    }
}

// Monitor mode needs the drive requests of the link; without a monitor there is nothing to poll.
void OnlineCycle::RunCycle() {}

// ---- the PC simulation -------------------------------------------------------------------------

void OnlineCycle::ShowLadderStatus(bool running) {
    client_.Frame()->SetStatusText(PaneLadder,
                                   ResText(running ? res::kStrLadderStatusRun : res::kStrLadderStatusStop));
}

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
    s.simulationRunning = s.simulatorMode = true;
    s.monitorMode = false;
    s.ladderRunning = true;
    if (LadderSimulator* sim = Simulator())
        sim->Start();
    else
        ClearLiveStates(doc.live, doc.analog);
    client_.StartSimulationClocks();
    ShowLadderStatus(true);
    client_.NotifyDocument(note::CounterStart);
    client_.NotifyDocument(note::Refresh);
    const ViewToggles& v = s.view;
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
    s.simulatorMode = s.simulationRunning = s.monitorMode = s.ladderRunning = false;
    ShowLadderStatus(false);
    if (LadderSimulator* sim = Simulator()) sim->Stop();
    AppDocument& doc = TheDocument();
    ClearLiveStates(doc.live, doc.analog);
    client_.StopSimulationClocks();
    client_.NotifyDocument(note::Refresh);
    CloseTools();
}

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
    if (!s.simulationRunning && !s.monitorMode) return;
    s.simulatorMode = s.simulationRunning = s.monitorMode = s.ladderRunning = false;
    s.busy = false;
    ShowLadderStatus(false);
    client_.Frame()->SetStatusText(PaneVersion, ResText(res::kStrVersionUnknown));
    client_.StopSimulationClocks();
    if (LadderSimulator* sim = Simulator()) sim->Stop();
    AppDocument& doc = TheDocument();
    ClearLiveStates(doc.live, doc.analog);
    client_.NotifyDocument(note::Refresh);
    CloseTools();
}

// ---- commands on a linked drive ----------------------------------------------------------------

bool OnlineCycle::RefusedUnlinked() {
    ShellState& s = client_.State();
    if (s.linked) return false;
    BusyScope busy(s);
    Notice(client_.Frame(), kDlgNotLinked);
    return true;
}

bool OnlineCycle::Ask(const RequestFrame& frame) {
    CommPg& comm = client_.Drive().Comm();
    const ReplyStatus& status = comm.Send(frame, kAttempts);
    if (!status.timedOut && !status.badFrame && !status.exception) return true;
    ShellState& s = client_.State();
    BusyScope busy(s);
    OnlineState& online = TheOnlineState();
    online.monitorDialogBusy = true;
    if (status.timedOut) {
        Notice(client_.Frame(), kDlgTimeOut);
    } else if (status.badFrame) {
        Notice(client_.Frame(), kDlgCheckSum);
    } else {
        const int id = ExceptionMessageId(comm.ReplyExceptionCode());
        gui::Beep();
        gui::MessageBox(ResText(id ? id : res::kStrCommunicationError), ResText(res::kStrError),
                        gui::MbOk | gui::MbIconWarning);
    }
    online.monitorDialogBusy = false;
    return false;
}

void OnlineCycle::ShowStation(int station) {
    char text[80];
    std::snprintf(text, sizeof text, ResText(res::kStrStationPane).c_str(), ResText(res::kStrLinking).c_str(),
                  station);
    client_.Frame()->SetStatusText(PaneStation, text);
}

void OnlineCycle::CmRunStop(bool run) {
    client_.CloseFindReplace();
    if (RefusedUnlinked()) return;
    ShellState& s = client_.State();
    BusyScope busy(s);
    DriveOperations& drive = client_.Drive();
    if (!s.monitorMode) {
        StationSelectDialog choose(client_.Frame(), run ? res::kStrRun : res::kStrStop,
                                   std::max(1, drive.CurrentStation()));
        if (choose.Execute() != gui::IdOk) return;
        drive.SetCurrentStation(choose.Station());
        ShowStation(choose.Station());
    }
    const int station = drive.CurrentStation();
    if (!Ask(ReadVersion(station))) return;
    client_.Frame()->SetStatusText(PaneVersion, VersionText(drive.Comm().ReplyWord(0)));
    if (!Ask(run ? RunLadder(station) : StopLadder(station))) return;
    // The drive now runs (or stands) as asked; the Run/Stop check mark follows what it does.
    s.ladderRunning = run;
    if (s.IsLadder() && s.monitorMode) s.simulationRunning = run;
    ShowLadderStatus(run);
    client_.NotifyDocument(note::Refresh);
}

void OnlineCycle::CmLadderClear() {
    if (RefusedUnlinked()) return;
    BusyScope busy(client_.State());
    Ask(ClearLadder(std::max(1, client_.Drive().CurrentStation())));
}

void OnlineCycle::CmMonitor() {
    client_.CloseFindReplace();
    if (RefusedUnlinked()) return;
}
