#include "ops/ui/online_cycle.h"

#include "app/app_document.h"
#include "app/command_table.h"
#include "app/my_edit_client.h"
#include "app/my_frame.h"
#include "gui/dialog.h"
#include "gui/host.h"
#include "ladder/simulator.h"
#include "ladder/ui/my_edit_child.h"
#include "model/res_text.h"
#include "ops/online_state.h"
#include "res/string_ids.h"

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
constexpr int kDlgNotLinked = 9;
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
    gui::Beep();
    s.busy = true;
    gui::Dialog notice(client_.Frame(), kDlgNotLinked);
    notice.Execute();
    s.busy = false;
    return true;
}

void OnlineCycle::CmRunStop(bool) {
    client_.CloseFindReplace();
    if (RefusedUnlinked()) return;
    // Running and stopping a drive's ladder needs the station requests of the link.
}

void OnlineCycle::CmLadderClear() {
    if (RefusedUnlinked()) return;
}

void OnlineCycle::CmMonitor() {
    client_.CloseFindReplace();
    if (RefusedUnlinked()) return;
}
