/*
 * Carries out the drive-link commands and keeps the status bar's link panes current. OnCommand and
 * OnNotification route menu and notification codes to the command methods. Ask, Put and Settled
 * wrap the DriveService exchanges and report any failure through ShowFailure. CmLink opens the
 * port, starts the reader, sets the probe silence and then probes the stations. With a list or the
 * whole bus it records which stations are absent and what each found one says it is; with one
 * station it makes three reads in a row. Only when all of this succeeds is the shell state marked
 * linked. Unlink undoes that state whether or not the port was open.
 */
#include "ops/ui/drive_operations.h"

#include "gui/frame.h"
#include "gui/host.h"
#include "link/line_messages.h"
#include "link/ui/link_dialogs.h"
#include "model/res_text.h"
#include "ops/online_state.h"
#include "ops/ui/transfer_windows.h"
#include "params/drive_models.h"
#include "res/string_ids.h"
#include "shell/app_document.h"
#include "shell/client_services.h"
#include "shell/command_ids.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// Dialog templates of the messages.
constexpr int kTimeOutDialog = 5;
constexpr int kCheckSumDialog = 6;
constexpr int kNotLinkedDialog = 9;
constexpr int kQuitSimulatorDialog = 12;

// Notifications to the document window.
constexpr int kNoteRefresh = 1;
constexpr int kNoteInputToolClose = 57, kNoteAnalogToolClose = 59, kNoteStatusViewClose = 62,
              kNoteEncoderToolClose = 64;

// Client notifications of this group.
constexpr int kNoteRead = 1;
constexpr int kNoteWrite = 2;

} // namespace

// The flag is on when the variable exists, is not empty and is not exactly "0": "1" or "yes" turn
// it on, while "" or "0" leave it off.
DriveOperations::DriveOperations(ClientServices& client) : client_(client) {
    const char* oneByOne = std::getenv("KELMORA_ONE_BY_ONE");
    settings_.oneByOne = oneByOne && *oneByOne && std::strcmp(oneByOne, "0") != 0;
    // The Link dialog shows what the environment set, and may change it.
    settings_.probeTimeoutMs = ProbeTimeoutFromEnvironment();
}

// ---- commands ----------------------------------------------------------------------------------

void DriveOperations::OnCommand(int id) {
    // Ids that are not in this group fall to default and are ignored.
    switch (id) {
    case cmd::Link: CmLink(); break;
    case cmd::Read: CmRead(); break;
    case cmd::Write: CmWrite(); break;
    case cmd::PasswordSet: CmPasswordSet(); break;
    case cmd::PasswordClear: CmPasswordClear(); break;
    case cmd::StationTitle: CmStationTitle(); break;
    default: break;
    }
}

// Only the read and write codes are claimed; the false return lets the caller offer any other code
// elsewhere.
bool DriveOperations::OnNotification(int code) {
    if (code == kNoteRead) {
        CmRead();
        return true;
    }
    if (code == kNoteWrite) {
        CmWrite();
        return true;
    }
    return false;
}

void DriveOperations::SetCurrentStation(int station) { currentStation_ = station; }

// Reports the shell state's flag, not whether the port is open.
bool DriveOperations::Linked() const { return client_.State().linked; }

// ---- status panes ------------------------------------------------------------------------------

void DriveOperations::ShowPane(int pane, const std::string& text) {
    // Without a frame window the text is dropped.
    if (gui::FrameWindow* frame = client_.Frame()) frame->SetStatusText(pane, text);
}

void DriveOperations::ShowStation() {
    char text[80];
    // The pane's format takes the linking text and then the station number; the 80-byte buffer
    // truncates a longer result.
    std::snprintf(text, sizeof text, LoadString(res::kStrStationPane).c_str(), LoadString(res::kStrLinking).c_str(),
                  currentStation_);
    ShowPane(PaneStation, text);
}

// version_ is cut to 16 bits before it is formatted.
void DriveOperations::ShowVersion() { ShowPane(PaneVersion, VersionText(static_cast<std::uint16_t>(version_))); }

void DriveOperations::ShowModel() {
    std::string name = ModelName(modelCode_);
    // An empty name, for example after a failed link reset modelCode_ to 0, falls back to the
    // no-model text.
    if (name.empty()) name = LoadString(res::kStrNoModel, 20);
    char text[80];
    std::snprintf(text, sizeof text, LoadString(res::kStrModelPane).c_str(), name.c_str());
    ShowPane(PaneModel, text);
}

void DriveOperations::ShowIdentity() {
    // The panes name the station now current; a drive that does not tell leaves them as they are,
    // the link itself stands on the probe.
    const int station = currentStation_;
    // Each read stands alone and uses Exchange, not Ask, so a failure shows no message and leaves
    // the previous value and pane as they were.
    if (Exchange(ReadVersion(station)) == Outcome::Ok) {
        version_ = comm_.ReplyWord(0);
        ShowVersion();
    }
    if (Exchange(ReadHorsepowerCode(station)) == Outcome::Ok) {
        modelCode_ = comm_.ReplyWord(0);
        ShowModel();
    }
    // The pane states what this drive's ladder does, or that it would not say.
    ShellState& s = client_.State();
    // A failed run-state read marks the ladder unknown, and running is then never claimed.
    s.ladderKnown = Exchange(ReadRunState(station)) == Outcome::Ok;
    // Running means the reply's low four bits are not all zero: 0x0003 counts as running, while
    // 0x0010 counts as stopped.
    s.ladderRunning = s.ladderKnown && (comm_.ReplyWord(0) & 0xF) != 0;
    ShowLadderState();
}

void DriveOperations::ShowLadderState() {
    const ShellState& s = client_.State();
    ShowPane(PaneLadder, LoadString(!s.ladderKnown     ? res::kStrLadderStatusUnknown
                                    : s.ladderRunning ? res::kStrLadderStatusRun
                                                      : res::kStrLadderStatusStop));
}

void DriveOperations::ShowLineDetail(const std::string& text) { ShowPane(PaneLine, text); }

std::string DriveOperations::StationLine(int textId, int station, int count) {
    char text[160];
    // The text's format expects the station and then the count; count is 0 unless the caller
    // passes one.
    std::snprintf(text, sizeof text, LoadString(textId, 160).c_str(), station, count);
    return text;
}

std::string DriveOperations::WriteStoppedLine(int station, int written, int total, ParameterCode stoppedAt,
                                              ParameterCode lastWritten) {
    char text[240];
    // With nothing written the shorter text is used, naming only where the write stopped; with
    // written 3 of total 10 the text also gives 3, 10 and the last code the drive took.
    if (written == 0)
        std::snprintf(text, sizeof text, LoadString(res::kStrWriteStoppedFirstLine, 240).c_str(), station,
                      CodeName(stoppedAt).c_str());
    else
        std::snprintf(text, sizeof text, LoadString(res::kStrWriteStoppedLine, 240).c_str(), station,
                      CodeName(stoppedAt).c_str(), written, total, CodeName(lastWritten).c_str());
    return text;
}

void DriveOperations::SetEditMode(EditMode mode) {
    // The state is set first so that ShowEditMode reads the new mode.
    client_.State().editMode = mode;
    ShowEditMode();
}

void DriveOperations::ShowEditMode() {
    ShowPane(PaneEditMode, LoadString(client_.State().editMode == EditMode::OnlineEdit ? res::kStrOnlineEdit
                                                                                       : res::kStrOfflineEdit));
}

// ---- requests ----------------------------------------------------------------------------------

void DriveOperations::ShowFailure(Outcome outcome) {
    // The line detail names the station of the request that failed and is shown before any message
    // box.
    ShowLineDetail(ExchangeFailureDetail(comm_, comm_.Request().Station()));
    switch (outcome) {
    case Outcome::TimedOut: ShowNotice(client_.DialogParent(), kTimeOutDialog); break;
    case Outcome::BadFrame: ShowNotice(client_.DialogParent(), kCheckSumDialog); break;
    case Outcome::Exception: {
        // A reply exception code with no message of its own maps to 0, which falls back to the
        // general communication error.
        const int id = ExceptionMessageId(comm_.ReplyExceptionCode());
        gui::Beep();
        gui::MessageBox(ResText(id ? id : res::kStrCommunicationError), ResText(res::kStrError),
                        gui::MbOk | gui::MbIconInformation);
        break;
    }
    // Other outcomes, such as Cancelled, leave only the line detail.
    default: break;
    }
}

bool DriveOperations::Settled() {
    // Any settle failure is reported as a bad frame, whatever the service returned.
    if (service_.Settle() == Outcome::Ok) return true;
    ShowFailure(Outcome::BadFrame);
    return false;
}

bool DriveOperations::Ask(const RequestFrame& frame) {
    const Outcome outcome = Exchange(frame);
    if (outcome == Outcome::Ok) return true;
    ShowFailure(outcome);
    return false;
}

bool DriveOperations::Put(const RequestFrame& frame, int station) {
    const Outcome outcome = service_.Put(frame, station);
    if (outcome == Outcome::Ok) return true;
    ShowFailure(outcome);
    return false;
}

void DriveOperations::NotLinkedNotice() { ShowNotice(client_.DialogParent(), kNotLinkedDialog); }

// ---- Link and Unlink ---------------------------------------------------------------------------

void DriveOperations::CmLink() {
    ShellState& state = client_.State();
    client_.CloseFindReplace();
    // No link is made while the simulator runs.
    if (state.simulatorMode) {
        ShowNotice(client_.DialogParent(), kQuitSimulatorDialog);
        return;
    }
    // The busy scope covers every return path of the command.
    BusyScope busy(state);
    int result = gui::IdCancel;
    {
        COMMDialog dialog(client_.DialogParent(), settings_, stations_, currentStation_, state.linked,
                          scanned_ ? &lastScan_ : nullptr);
        result = dialog.Execute();
    }
    // Unlink is honoured even when nothing is linked, so the panes and state still reset.
    if (result == COMMDialog::kResultUnlink) {
        Unlink();
        return;
    }
    // A Link request while already linked does nothing.
    if (result != COMMDialog::kResultLink || state.linked) return;

    // Absence is cleared so that a station silent only at the previous link is not passed over by
    // writes.
    absent_.fill(false);
    ShowLineDetail(std::string());
    WaitDialog wait(client_.DialogParent());
    // For the port failures: it closes the wait window, puts the port number into the text when
    // asked, and appends the device error when the line kept one.
    const auto fail = [&](int textId, bool withPort) {
        wait.Close();
        std::string text = LoadString(textId);
        if (withPort) {
            char buffer[80];
            std::snprintf(buffer, sizeof buffer, text.c_str(), settings_.port);
            text = buffer;
        }
        // Which device it was and why, so that the user can act on it.
        if (!comm_.OpenError().empty()) {
            const std::string detail = PortFailureDetail(comm_);
            text += "\n" + detail;
            ShowLineDetail(detail);
        }
        gui::Beep();
        gui::MessageBox(text, ResText(res::kStrCommunicationMessage), gui::MbOk | gui::MbIconInformation);
    };
    // Each failure returns before the reader starts, so no exchange runs on a port that did not
    // open or set up.
    switch (comm_.OpenPort(settings_.port, settings_)) {
    case OpenPortResult::OpenFailed: fail(res::kStrPortOpenFail, true); return;
    case OpenPortResult::SetupFailed: fail(res::kStrLinkProtocolFail, false); return;
    case OpenPortResult::Opened: break;
    }
    // The reader has to run before any exchange, because replies arrive through it.
    if (!comm_.StartReader()) {
        fail(res::kStrThreadOpenFail, false);
        return;
    }
    // Every scan of this link listens as the Link dialog says: the link's own, the Write to a list
    // and the all-stations monitor's start.
    comm_.SetProbeSilence(std::chrono::milliseconds(settings_.probeTimeoutMs));
    // Used once the port is open: it closes the port and clears linked, version and model, so no
    // pane keeps the last drive's identity; ShowModel with code 0 shows the no-model text.
    const auto failClosed = [&](Outcome outcome) {
        wait.Close();
        ShowFailure(outcome);
        comm_.ClosePort();
        state.linked = false;
        // Nothing of the last link stays on show.
        version_ = 0;
        modelCode_ = 0;
        ShowPane(PaneStation, LoadString(res::kStrNoStationLinked));
        ShowPane(PaneVersion, LoadString(res::kStrVersionUnknown));
        ShowModel();
    };
    // Probes the stations of a list (or all of them, for a field without any number) under a
    // progress window whose Abort keeps the stations found so far and passes over the rest.
    std::vector<int> answered;
    int probedTotal = 0;
    // The whole bus runs station kFirstStation + i for i below kLastStation; a list skips zero
    // entries, so a list of 5, 0 and 9 probes only 5 and 9.
    const auto probeAll = [&](bool wholeBus) {
        const int total = wholeBus ? kLastStation : stations_.count;
        probedTotal = total;
        std::vector<int> list;
        for (int i = 0; i < total; ++i) {
            const int station = wholeBus ? kFirstStation + i : stations_[i];
            if (station != 0) list.push_back(station);
        }
        int probed = 0;
        bool aborted = false;
        {
            Progress progress(client_.DialogParent(), std::string(), total, true);
            answered = service_.Scan(
                list,
                [&](const TransferStep& step) {
                    // Returning false stops the scan. Each probed station becomes current in turn,
                    // so the current station after a scan with no answers is the last one probed.
                    if (progress.Aborted()) return false;
                    SetCurrentStation(step.station);
                    char text[80];
                    std::snprintf(text, sizeof text, LoadString(res::kStrProgressStation).c_str(),
                                  LoadString(res::kStrStation).c_str(), step.station);
                    progress.SetText(text);
                    progress.Step();
                    // The step count is kept for the aborted message: for example, 12 of 30.
                    probed = step.step;
                    return true;
                },
                &aborted);
        }
        if (aborted) {
            char text[120];
            std::snprintf(text, sizeof text, ResText(res::kStrLinkAborted).c_str(), probed, total);
            ShowLineDetail(text);
        }
        for (int i = 0; i < total; ++i) {
            const int station = wholeBus ? kFirstStation + i : stations_[i];
            if (station == 0) continue;
            const bool answers = std::find(answered.begin(), answered.end(), station) != answered.end();
            // In list mode a silent entry is zeroed in stations_, so later list operations skip
            // it; a whole-bus scan leaves the list untouched.
            absent_[static_cast<std::size_t>(station)] = !answers;
            if (!answers && !wholeBus) stations_.stations[static_cast<std::size_t>(i)] = 0;
        }
        if (!answered.empty()) SetCurrentStation(answered.front());
        return static_cast<int>(answered.size());
    };

    // A count of 0 means the whole bus, more than 1 means a list, and exactly 1 takes the
    // single-station branch.
    if (stations_.count > 1 || stations_.count == 0) {
        // The current station becomes the first that answered, so that single-station requests
        // reach a drive.
        const int present = probeAll(stations_.count == 0);
        // What the scan found stays for the Link dialog's next showing: each station with what
        // it says it is (0 where it would not tell).
        scanned_ = true;
        // The scan is rebuilt even when nothing answered, leaving it empty; a failed identity read
        // keeps that station's model and version at 0.
        lastScan_.clear();
        for (int station : answered) {
            StationIdentity identity;
            FoundStation found{station, 0, 0};
            if (service_.ReadIdentity(station, identity) == Outcome::Ok) {
                found.modelCode = identity.modelCode;
                found.version = identity.version;
            }
            lastScan_.push_back(found);
        }
        // No answer at all counts as a time-out and closes the port.
        if (present == 0) {
            failClosed(Outcome::TimedOut);
            return;
        }
        ShowIdentity();
        // Which of the stations asked for answered; an aborted scan has said so already.
        if (!client_.Frame() || client_.Frame()->StatusText(PaneLine).empty()) {
            char text[160];
            std::snprintf(text, sizeof text, LoadString(res::kStrLinkedListLine, 160).c_str(), present, probedTotal,
                          MonitorSELDialog::StationsText(answered).c_str());
            ShowLineDetail(text);
            // Stations named in the list that stay silent are easily missed on the status bar; a
            // scan of the whole bus expects silence from most numbers.
            std::vector<int> silent;
            // The loop condition ends the loop at once for a whole-bus scan (count 0), so only
            // list links warn about silent stations.
            for (int station = kFirstStation; station <= kLastStation && stations_.count > 1; ++station)
                if (absent_[static_cast<std::size_t>(station)]) silent.push_back(station);
            if (!silent.empty()) {
                // The wait window is closed before the warning so that it does not cover the box.
                wait.Close();
                char message[400];
                std::snprintf(message, sizeof message, ResText(res::kStrLinkedListMissed).c_str(), text,
                              NumberList(silent).c_str());
                gui::Beep();
                gui::MessageBox(message, ResText(res::kStrCommunicationMessage), gui::MbOk | gui::MbIconWarning);
            }
        }
    } else {
        // One station: run state, version and horsepower code are read in that order. The first
        // failure closes the link, and Settle after the last read confirms that no late frame
        // answered for another request.
        const int station = stations_[0];
        SetCurrentStation(station);
        Outcome outcome = Exchange(ReadRunState(station));
        if (outcome != Outcome::Ok) return failClosed(outcome);
        state.ladderRunning = (comm_.ReplyWord(0) & 0xF) != 0;
        state.ladderKnown = true;
        outcome = Exchange(ReadVersion(station));
        if (outcome != Outcome::Ok) return failClosed(outcome);
        version_ = comm_.ReplyWord(0);
        ShowVersion();
        outcome = Exchange(ReadHorsepowerCode(station));
        if (outcome != Outcome::Ok) return failClosed(outcome);
        modelCode_ = comm_.ReplyWord(0);
        if (service_.Settle() != Outcome::Ok) return failClosed(Outcome::BadFrame);
        ShowModel();
        ShowLadderState();
    }
    // Linked is set only after every read above has succeeded.
    state.linked = true;
    wait.Close();
    ShowStation();
}

void DriveOperations::Unlink() {
    ShellState& state = client_.State();
    // The port is closed only when linked; everything below runs either way.
    if (state.linked) comm_.ClosePort();
    state.linked = false;
    // Leaving the monitor clears the live data, refreshes the document and, for a ladder document,
    // closes each tool that is open.
    if (state.monitorMode) {
        state.monitorMode = false;
        state.simulationRunning = false;
        AppDocument& doc = TheDocument();
        ClearLiveData(doc.live, doc.analog);
        client_.NotifyDocument(kNoteRefresh);
        if (state.IsLadder()) {
            const ViewToggles& v = state.view;
            if (v.inputTool) client_.NotifyDocument(kNoteInputToolClose);
            if (v.inverterStatus) client_.NotifyDocument(kNoteStatusViewClose);
            if (v.analogTool) client_.NotifyDocument(kNoteAnalogToolClose);
            if (v.encoderTool) client_.NotifyDocument(kNoteEncoderToolClose);
        }
    }
    // Nothing may go on sending on the closed port.
    client_.CloseMonitorDialogs();
    // Outside simulator mode the ladder is known and stopped, so the pane reads stop rather than
    // unknown.
    if (!state.simulatorMode) {
        state.ladderRunning = false;
        state.ladderKnown = true;
        state.simulationRunning = false;
        ShowLadderState();
    }
    ShowPane(PaneStation, LoadString(res::kStrNoStationLinked));
    ShowPane(PaneVersion, LoadString(res::kStrVersionUnknown));
    // Without a station the model pane names the document's model again.
    client_.Docs().ShowDocumentStatus();
    SetEditMode(EditMode::OfflineEdit);
    // Busy and the monitor dialog's busy flag are cleared last, after every pane has been updated.
    state.busy = false;
    TheOnlineState().monitorDialogBusy = false;
}

void DriveOperations::CmStationTitle() {
    client_.CloseFindReplace();
    // The history step spans the dialog; a cancel returns before anything is marked modified.
    const HistoryStep step(TheDocument().history);
    StationDesc dialog(client_.DialogParent(), TheDocument().params.stationDescriptions);
    if (dialog.Execute() != gui::IdOk) return;
    // The shell's header, when there is one, and the document's own header are both marked
    // modified.
    if (DocumentHeader* header = client_.State().document) header->modified = true;
    TheDocument().header.modified = true;
    client_.MonitorTitlesChanged();
}

