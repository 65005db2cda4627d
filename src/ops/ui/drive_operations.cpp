#include "ops/ui/drive_operations.h"

#include "gui/frame.h"
#include "gui/host.h"
#include "link/line_messages.h"
#include "link/register_map.h"
#include "link/register_packing.h"
#include "link/ui/link_dialogs.h"
#include "model/res_text.h"
#include "ops/online_state.h"
#include "ops/ui/password_dialogs.h"
#include "ops/ui/speed_dialog.h"
#include "ops/ui/transfer_dialogs.h"
#include "params/drive_models.h"
#include "res/string_ids.h"
#include "shell/app_document.h"
#include "shell/client_services.h"
#include "shell/command_ids.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace {

// Dialog templates of the messages.
constexpr int kWaitDialog = 4;
constexpr int kTimeOutDialog = 5;
constexpr int kCheckSumDialog = 6;
constexpr int kNotLinkedDialog = 9;
constexpr int kQuitSimulatorDialog = 12;
constexpr int kTimeOutNextDialog = 53;
constexpr int kNextStationDialog = 54;
constexpr int kContinue = 1;

// Notifications to the document window.
constexpr int kNoteRefresh = 1;
constexpr int kNoteConnectorsChanged = 3;
constexpr int kNoteParameterTable = 65;
constexpr int kNoteCommentsChanged = 60;
constexpr int kNoteInputToolClose = 57, kNoteAnalogToolClose = 59, kNoteStatusViewClose = 62,
              kNoteEncoderToolClose = 64;
constexpr int kPreviewClose = 2;

// Client notifications of this group.
constexpr int kNoteRead = 1;
constexpr int kNoteWrite = 2;



class WaitDialog {
public:
    explicit WaitDialog(gui::Window* parent) : dialog_(parent, kWaitDialog) {
        dialog_.Create();
        gui::ProcessEvents();
    }
    ~WaitDialog() { Close(); }
    void Close() {
        if (open_) dialog_.Destroy();
        open_ = false;
    }

private:
    gui::Dialog dialog_;
    bool open_ = true;
};

class Progress {
public:
    Progress(gui::Window* parent, const std::string& text, int steps, bool abortable = false)
        : dialog_(parent, text, steps, abortable) {
        dialog_.Create();
        gui::ProcessEvents();
    }
    ~Progress() { dialog_.Destroy(); }
    void Step() { dialog_.Step(); }
    void SetText(const std::string& text) { dialog_.SetText(text); }
    bool Aborted() const { return dialog_.Aborted(); }

private:
    SPEEDDialog dialog_;
};

void ShowNotice(gui::Window* parent, int templateId) {
    gui::Beep();
    gui::Dialog(parent, templateId).Execute();
}

// "&Continue" (1) or "&Abort" (3): every button closes the question with its own id.
class NextStationQuestion : public gui::Dialog {
public:
    NextStationQuestion(gui::Window* parent, int templateId) : gui::Dialog(parent, templateId) {}
    void OnCommand(int id) override { CloseWindow(id); }
};

int AskNextStation(gui::Window* parent, int templateId) { return NextStationQuestion(parent, templateId).Execute(); }

std::string PerCodeText(const std::string& title, ParameterCode code) {
    char text[80];
    std::snprintf(text, sizeof text, LoadString(res::kStrProgressPerCode).c_str(), title.c_str(), code.group,
                  code.index);
    return text;
}

// One progress window a stage of a transfer, titled as the stage; parameters show their code.
class StageProgress {
public:
    StageProgress(gui::Window* parent, bool writing) : parent_(parent), writing_(writing) {}
    ProgressFn Callback() {
        return [this](const TransferStep& step) {
            if (!progress_ || step.phase != phase_) {
                progress_.reset();
                phase_ = step.phase;
                title_ = LoadString(TitleId(step.phase));
                progress_ = std::make_unique<Progress>(parent_, title_, step.total);
            }
            if (step.phase == TransferPhase::Parameters) progress_->SetText(PerCodeText(title_, step.code));
            progress_->Step();
            return true;
        };
    }
    void Close() { progress_.reset(); }

private:
    int TitleId(TransferPhase phase) const {
        switch (phase) {
        case TransferPhase::Ladder: return writing_ ? res::kStrWriteLadder : res::kStrReadLadder;
        case TransferPhase::Timers: return writing_ ? res::kStrWriteTimer : res::kStrReadTimer;
        case TransferPhase::Counters: return writing_ ? res::kStrWriteCounter : res::kStrReadCounter;
        case TransferPhase::AnalogCompares: return writing_ ? res::kStrWriteAnalog : res::kStrReadAnalog;
        case TransferPhase::EncoderCompares: return writing_ ? res::kStrWriteEncoder : res::kStrReadEncoder;
        case TransferPhase::ControlBlocks: return writing_ ? res::kStrWriteControl : res::kStrReadControl;
        case TransferPhase::Parameters: return writing_ ? res::kStrWriteParameters : res::kStrReadParameters;
        case TransferPhase::Probe: break;
        }
        return res::kStrStation;
    }

    gui::Window* parent_;
    bool writing_;
    TransferPhase phase_ = TransferPhase::Probe;
    std::string title_;
    std::unique_ptr<Progress> progress_;
};

} // namespace

DriveOperations::DriveOperations(ClientServices& client) : client_(client) {
    const char* oneByOne = std::getenv("KELMORA_ONE_BY_ONE");
    settings_.oneByOne = oneByOne && *oneByOne && std::strcmp(oneByOne, "0") != 0;
}

// ---- commands ----------------------------------------------------------------------------------

void DriveOperations::OnCommand(int id) {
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

bool DriveOperations::Linked() const { return client_.State().linked; }

// ---- status panes ------------------------------------------------------------------------------

void DriveOperations::ShowPane(int pane, const std::string& text) {
    if (gui::FrameWindow* frame = client_.Frame()) frame->SetStatusText(pane, text);
}

void DriveOperations::ShowStation() {
    char text[80];
    std::snprintf(text, sizeof text, LoadString(res::kStrStationPane).c_str(), LoadString(res::kStrLinking).c_str(),
                  currentStation_);
    ShowPane(PaneStation, text);
}

void DriveOperations::ShowVersion() { ShowPane(PaneVersion, VersionText(static_cast<std::uint16_t>(version_))); }

void DriveOperations::ShowModel() {
    std::string name = ModelName(modelCode_);
    if (name.empty()) name = LoadString(res::kStrNoModel, 20);
    char text[80];
    std::snprintf(text, sizeof text, LoadString(res::kStrModelPane).c_str(), name.c_str());
    ShowPane(PaneModel, text);
}

void DriveOperations::ShowIdentity() {
    // The panes name the station now current; a drive that does not tell leaves them as they are,
    // the link itself stands on the probe.
    const int station = currentStation_;
    if (Exchange(ReadVersion(station)) == Outcome::Ok) {
        version_ = comm_.ReplyWord(0);
        ShowVersion();
    }
    if (Exchange(ReadHorsepowerCode(station)) == Outcome::Ok) {
        modelCode_ = comm_.ReplyWord(0);
        ShowModel();
    }
}

void DriveOperations::ShowLadderState() {
    ShowPane(PaneLadder,
             LoadString(client_.State().ladderRunning ? res::kStrLadderStatusRun : res::kStrLadderStatusStop));
}

void DriveOperations::ShowLineDetail(const std::string& text) { ShowPane(PaneLine, text); }

std::string DriveOperations::StationLine(int textId, int station, int count) {
    char text[160];
    std::snprintf(text, sizeof text, LoadString(textId, 160).c_str(), station, count);
    return text;
}

std::string DriveOperations::WriteStoppedLine(int station, int written, int total, ParameterCode stoppedAt,
                                              ParameterCode lastWritten) {
    char text[240];
    if (written == 0)
        std::snprintf(text, sizeof text, LoadString(res::kStrWriteStoppedFirstLine, 240).c_str(), station,
                      CodeName(stoppedAt).c_str());
    else
        std::snprintf(text, sizeof text, LoadString(res::kStrWriteStoppedLine, 240).c_str(), station,
                      CodeName(stoppedAt).c_str(), written, total, CodeName(lastWritten).c_str());
    return text;
}

void DriveOperations::SetEditMode(EditMode mode) {
    client_.State().editMode = mode;
    ShowEditMode();
}

void DriveOperations::ShowEditMode() {
    ShowPane(PaneEditMode, LoadString(client_.State().editMode == EditMode::OnlineEdit ? res::kStrOnlineEdit
                                                                                       : res::kStrOfflineEdit));
}

// ---- requests ----------------------------------------------------------------------------------

void DriveOperations::ShowFailure(Outcome outcome) {
    ShowLineDetail(ExchangeFailureDetail(comm_, comm_.Request().Station()));
    switch (outcome) {
    case Outcome::TimedOut: ShowNotice(client_.DialogParent(), kTimeOutDialog); break;
    case Outcome::BadFrame: ShowNotice(client_.DialogParent(), kCheckSumDialog); break;
    case Outcome::Exception: {
        const int id = ExceptionMessageId(comm_.ReplyExceptionCode());
        gui::Beep();
        gui::MessageBox(ResText(id ? id : res::kStrCommunicationError), ResText(res::kStrError),
                        gui::MbOk | gui::MbIconInformation);
        break;
    }
    default: break;
    }
}

bool DriveOperations::Settled() {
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

bool DriveOperations::ProbeAnswers(int station) {
    SetCurrentStation(station);
    return service_.Probe(station);
}

void DriveOperations::CmLink() {
    ShellState& state = client_.State();
    client_.CloseFindReplace();
    if (state.simulatorMode) {
        ShowNotice(client_.DialogParent(), kQuitSimulatorDialog);
        return;
    }
    BusyScope busy(state);
    int result = gui::IdCancel;
    {
        COMMDialog dialog(client_.DialogParent(), settings_, stations_, currentStation_, state.linked,
                          scanned_ ? &lastScan_ : nullptr);
        result = dialog.Execute();
    }
    if (result == COMMDialog::kResultUnlink) {
        Unlink();
        return;
    }
    if (result != COMMDialog::kResultLink || state.linked) return;

    absent_.fill(false);
    ShowLineDetail(std::string());
    WaitDialog wait(client_.DialogParent());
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
    switch (comm_.OpenPort(settings_.port, settings_)) {
    case OpenPortResult::OpenFailed: fail(res::kStrPortOpenFail, true); return;
    case OpenPortResult::SetupFailed: fail(res::kStrLinkProtocolFail, false); return;
    case OpenPortResult::Opened: break;
    }
    if (!comm_.StartReader()) {
        fail(res::kStrThreadOpenFail, false);
        return;
    }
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
    const auto probeAll = [&](bool wholeBus) {
        const int total = wholeBus ? kLastStation : stations_.count;
        probedTotal = total;
        int present = 0, probed = 0, first = 0;
        bool aborted = false;
        Progress progress(client_.DialogParent(), std::string(), total, true);
        for (int i = 0; i < total; ++i) {
            const int station = wholeBus ? kFirstStation + i : stations_[i];
            if (station == 0) continue;
            if (!aborted && progress.Aborted()) {
                aborted = true;
                char text[120];
                std::snprintf(text, sizeof text, ResText(res::kStrLinkAborted).c_str(), probed, total);
                ShowLineDetail(text);
            }
            bool answers = false;
            if (!aborted) {
                char text[80];
                std::snprintf(text, sizeof text, LoadString(res::kStrProgressStation).c_str(),
                              LoadString(res::kStrStation).c_str(), station);
                progress.SetText(text);
                progress.Step();
                answers = ProbeAnswers(station);
                ++probed;
            }
            absent_[static_cast<std::size_t>(station)] = !answers;
            if (answers) {
                answered.push_back(station);
                if (present++ == 0) first = station;
            } else if (!wholeBus) {
                stations_.stations[static_cast<std::size_t>(i)] = 0;
            }
        }
        if (first) SetCurrentStation(first);
        return present;
    };

    if (stations_.count > 1 || stations_.count == 0) {
        // The current station becomes the first that answered, so that single-station requests
        // reach a drive.
        const int present = probeAll(stations_.count == 0);
        // What the scan found stays for the Link dialog's next showing: each station with what
        // it says it is (0 where it would not tell).
        scanned_ = true;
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
        }
    } else {
        const int station = stations_[0];
        SetCurrentStation(station);
        Outcome outcome = Exchange(ReadRunState(station));
        if (outcome != Outcome::Ok) return failClosed(outcome);
        state.ladderRunning = (comm_.ReplyWord(0) & 0xF) != 0;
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
    state.linked = true;
    wait.Close();
    ShowStation();
}

void DriveOperations::Unlink() {
    ShellState& state = client_.State();
    if (state.linked) comm_.ClosePort();
    state.linked = false;
    if (state.monitorMode) {
        state.monitorMode = false;
        state.simulationRunning = false;
        TheDocument().live = LiveStatus{};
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
    if (!state.simulatorMode) {
        state.ladderRunning = false;
        state.simulationRunning = false;
        ShowLadderState();
    }
    ShowPane(PaneStation, LoadString(res::kStrNoStationLinked));
    ShowPane(PaneVersion, LoadString(res::kStrVersionUnknown));
    // Without a station the model pane names the document's model again.
    client_.Docs().ShowDocumentStatus();
    SetEditMode(EditMode::OfflineEdit);
    state.busy = false;
    TheOnlineState().monitorDialogBusy = false;
}

void DriveOperations::CmStationTitle() {
    client_.CloseFindReplace();
    const HistoryStep step(TheDocument().history);
    StationDesc dialog(client_.DialogParent(), TheDocument().params.stationDescriptions);
    if (dialog.Execute() != gui::IdOk) return;
    if (DocumentHeader* header = client_.State().document) header->modified = true;
    TheDocument().header.modified = true;
    client_.MonitorTitlesChanged();
}

// ---- Read --------------------------------------------------------------------------------------

void DriveOperations::CmRead() {
    ShellState& state = client_.State();
    if (state.previewOpen && client_.PreviewWindow())
        gui::Window::Send(client_.PreviewWindow(), kPreviewClose, kFamilyPreview);
    client_.CloseFindReplace();
    if (!state.linked) {
        NotLinkedNotice();
        return;
    }
    const AppDocument& doc = TheDocument();
    Read(state.documentOpen ? doc.header.kind : DocumentKind::InverterParameters, false);
}

bool DriveOperations::ReadLadderForMonitor(int station) {
    SetCurrentStation(station);
    return Read(DocumentKind::PlcLadder, true);
}

bool DriveOperations::Read(DocumentKind kind, bool kindFixed) {
    ShellState& state = client_.State();
    BusyScope busy(state);
    int station = currentStation_;
    if (!state.monitorMode) {
        ReadDialog dialog(client_.DialogParent(), currentStation_, kind, state.editMode, state.monitorMode, kindFixed);
        if (dialog.Execute() != gui::IdOk) return false;
        // The drive's program or parameters replace the document: unsaved work is offered first.
        if (!client_.Docs().AskToSave(res::kStrSaveQuestion, res::kStrHitMessage)) return false;
        station = dialog.Station();
        kind = dialog.Kind();
        if (kind == DocumentKind::InverterParameters) state.editMode = dialog.Mode();
        SetEditMode(state.editMode);
    } else if (!client_.Docs().AskToSave(res::kStrSaveQuestion, res::kStrHitMessage)) {
        return false;
    }
    return ReadFromDrive(station, kind);
}

bool DriveOperations::ReadFromDrive(int station, DocumentKind kind) {
    if (!client_.State().linked) return false;
    BusyScope busy(client_.State());
    // The station pane names the station only once it has answered: a read that fails leaves the
    // station that was current before.
    const int before = currentStation_;
    SetCurrentStation(station);
    const bool read = (kind != DocumentKind::PlcLadder || PasswordLetsRead(station)) && ReadIdentity(station) &&
                      (kind == DocumentKind::PlcLadder ? ReadLadder(station) : ReadParameters(station));
    if (!read) {
        SetCurrentStation(before);
        if (before) ShowStation();
        return false;
    }
    ShowStation();
    return true;
}

bool DriveOperations::ReadIdentity(int station) {
    if (!Ask(ReadVersion(station))) return false;
    version_ = comm_.ReplyWord(0);
    ShowVersion();
    if (!Ask(ReadHorsepowerCode(station))) return false;
    modelCode_ = comm_.ReplyWord(0);
    ShowModel();
    return true;
}

bool DriveOperations::ReadLadder(int station) {
    auto work = std::make_unique<LadderProgram>();
    {
        StageProgress progress(client_.DialogParent(), false);
        const Outcome outcome = service_.ReadLadder(station, *work, progress.Callback());
        progress.Close();
        if (outcome != Outcome::Ok) {
            ShowFailure(outcome);
            return false;
        }
    }
    ShellState& state = client_.State();
    AppDocument& doc = TheDocument();
    const bool otherKind = !BecomeDriveDocument(DocumentKind::PlcLadder, station);
    if (!state.documentOpen) return false;
    if (otherKind) {
        // The program of an earlier ladder must not lend its comments and symbols to this one.
        ClearComments(doc.program, doc.header);
        doc.program.symbols.Clear();
    }
    // The drive's program replaces the document's, as an opened file would: nothing to undo into.
    doc.history.Forget();
    doc.program.lines = work->lines;
    doc.program.links = work->links;
    doc.program.blocks = work->blocks;
    RefreshConnectors(doc.program);
    doc.header.modified = true;
    client_.NotifyDocument(kNoteConnectorsChanged);
    if (otherKind) client_.NotifyDocument(kNoteCommentsChanged);
    ShowLineDetail(StationLine(res::kStrLadderReadLine, station));
    return true;
}

bool DriveOperations::BecomeDriveDocument(DocumentKind kind, int station) {
    ShellState& state = client_.State();
    AppDocument& doc = TheDocument();
    bool sameKind = true;
    if (!state.documentOpen) {
        doc.header.kind = kind;
        client_.Docs().NewDocument(false);
    } else if (doc.header.kind != kind || state.compareDocument) {
        // What was read belongs to no file yet (neither the old document's name with another
        // extension nor a compare file's): Save asks for a name.
        client_.Docs().SwitchToNameless(kind, false);
        sameKind = false;
    }
    state.compareDocument = false;
    doc.readFromStation = kind == DocumentKind::InverterParameters ? station : 0;
    doc.toldOffDrive = false;
    ShowPane(PaneFile, doc.header.fileName);
    return sameKind;
}

bool DriveOperations::ReadParameters(int station) {
    const auto& order = ParameterReadOrder();
    ParameterValues values{};
    {
        ParameterReadOptions options;
        options.oneByOne = settings_.oneByOne;
        options.keepOld3_11 = [] {
            return gui::MessageBox(ResText(res::kStrOldModuleQuestion), ResText(res::kStrMessageBox),
                                   gui::MbYesNo | gui::MbIconInformation) != gui::Answer::No;
        };
        StageProgress progress(client_.DialogParent(), false);
        const Outcome outcome = service_.ReadParameters(station, version_, values, progress.Callback(), options);
        progress.Close();
        if (outcome != Outcome::Ok) {
            ShowFailure(outcome);
            return false;
        }
    }
    ShellState& state = client_.State();
    AppDocument& doc = TheDocument();
    BecomeDriveDocument(DocumentKind::InverterParameters, station);
    if (!state.documentOpen) return false;
    // The document takes the model of the drive it was read from, and that model's defaults; the
    // table is told first, since it resets every setting to its default.
    doc.header.modelCode = modelCode_;
    doc.params.set.modelCode = modelCode_;
    doc.params.set.Use50HzDefaults = doc.header.Use50HzDefaults ? 1 : 0;
    // All the drive's parameters, listed in their order: a comparison's rows and files go.
    doc.params.compareMode = CompareMode::None;
    doc.params.filePresent = {};
    for (std::string& name : doc.params.fileNames) name.clear();
    doc.params.set.RowList() = DefaultRowList();
    doc.params.parameterCount = kParameterCount;
    client_.NotifyDocument(kNoteParameterTable);
    doc.history.Forget();
    for (std::size_t i = 0; i < order.size(); ++i) doc.params.set.Row(order[i]).setting = values[i];
    doc.header.modified = true;
    // Only now does the list see the drive's values.
    client_.NotifyDocument(kNoteConnectorsChanged);
    client_.Docs().ShowDocumentStatus();
    ShowLineDetail(StationLine(res::kStrParametersReadLine, station, static_cast<int>(order.size())));
    return true;
}

// ---- Write -------------------------------------------------------------------------------------

void DriveOperations::CmWrite() {
    ShellState& state = client_.State();
    client_.CloseFindReplace();
    if (!state.linked) {
        NotLinkedNotice();
        return;
    }
    if (!state.documentOpen) return;
    AppDocument& doc = TheDocument();
    const bool ladder = doc.header.kind == DocumentKind::PlcLadder;
    // A comparison is never written to a drive.
    if (!ladder && (state.compareDocument || doc.params.IsComparison())) return;
    BusyScope busy(state);
    if (ladder) {
        const DoubleUseResult used = CheckDoubleUse(doc.program);
        if (used.usedTwice) {
            gui::Beep();
            gui::MessageBox(used.message, ResText(used.kCaptionId), gui::MbOk | gui::MbIconInformation);
            return;
        }
    }
    {
        WriteDialog dialog(client_.DialogParent(), stations_, currentStation_);
        if (dialog.Execute() != gui::IdOk) return;
    }
    // The dialog builds a new list; stations that failed the link probe stay out of it.
    std::vector<int> missed;
    for (int i = 0; i < stations_.count; ++i)
        if (stations_[i] != 0 && absent_[stations_[i]]) {
            missed.push_back(stations_[i]);
            stations_.stations[static_cast<std::size_t>(i)] = 0;
        }
    std::vector<int> targets;
    if (stations_.count == 0)
        targets.push_back(kBroadcastStation);
    else
        for (int i = 0; i < stations_.count; ++i)
            if (stations_[i] != 0) targets.push_back(stations_[i]);
    if (targets.empty()) {
        // Every station asked for missed the link probe: say so rather than end without a word.
        AllAbsentNotice(missed);
        return;
    }
    const bool several = stations_.count > 1;
    bool noticeShown = false;
    // The status bar follows the write from station to station; afterwards the current station
    // is the last one that took the write (or the one before), never a station that failed.
    struct KeepAnsweringStation {
        DriveOperations& ops;
        int station;
        ~KeepAnsweringStation() {
            ops.SetCurrentStation(station);
            ops.ShowStation();
        }
    } keep{*this, currentStation_};
    for (int station : targets) {
        SetCurrentStation(station);
        ShowStation();
        if (stations_.count == 1) {
            if (!Ask(ReadVersion(station))) return;
            version_ = comm_.ReplyWord(0);
            ShowVersion();
        }
        if (ladder) {
            if (!WriteLadder(station)) return;
            if (station != kBroadcastStation) keep.station = station;
            continue;
        }
        const WriteFailure failure = WriteParameters(station, several, noticeShown);
        if (failure == WriteFailure::None && station != kBroadcastStation) keep.station = station;
        switch (failure) {
        case WriteFailure::None: break;
        case WriteFailure::TimedOut:
            if (!several || AskNextStation(client_.DialogParent(), kTimeOutNextDialog) != kContinue) return;
            break;
        case WriteFailure::Refused:
            if (!several || AskNextStation(client_.DialogParent(), kNextStationDialog) != kContinue) return;
            break;
        case WriteFailure::Stop: return;
        }
    }
}

void DriveOperations::AllAbsentNotice(const std::vector<int>& missed) {
    constexpr std::size_t kListed = 8;
    std::string list;
    for (std::size_t k = 0; k < missed.size() && k < kListed; ++k) {
        char number[8];
        std::snprintf(number, sizeof number, "%03d", missed[k]);
        list += (k ? ", " : "") + std::string(number);
    }
    if (missed.size() > kListed) list += ", ...";
    char text[160];
    std::snprintf(text, sizeof text, ResText(res::kStrWriteAllAbsent).c_str(), list.c_str());
    gui::Beep();
    gui::MessageBox(text, ResText(res::kStrWriteMessage), gui::MbOk | gui::MbIconInformation);
}

bool DriveOperations::WriteLadder(int station) {
    StageProgress progress(client_.DialogParent(), true);
    const Outcome outcome = service_.WriteLadder(station, TheDocument().program, progress.Callback());
    progress.Close();
    if (outcome == Outcome::Ok) {
        ShowLineDetail(station == kBroadcastStation ? std::string() : StationLine(res::kStrLadderWrittenLine, station));
        return true;
    }
    ShowFailure(outcome);
    return false;
}

DriveOperations::WriteFailure DriveOperations::WriteParameters(int station, bool several, bool& noticeShown) {
    const ParameterSet& set = TheDocument().params.set;
    // Tells the caller what to do after a failure whose message this function has shown, or
    // leaves the time-out to the caller's question when there are more stations.
    const auto failed = [&](Outcome outcome) {
        if (outcome == Outcome::TimedOut && several) return WriteFailure::TimedOut;
        ShowFailure(outcome);
        if (outcome == Outcome::BadFrame) return WriteFailure::Stop;
        return several ? WriteFailure::Refused : WriteFailure::Stop;
    };
    ParameterWriteOptions options;
    options.converted3_11 = [&] {
        if (noticeShown) return;
        noticeShown = true;
        gui::MessageBox(ResText(res::kStrNewModuleNotice), ResText(res::kStrMessageBox),
                        gui::MbOk | gui::MbIconInformation);
    };
    StageProgress progress(client_.DialogParent(), true);
    // Each step comes before its write: the one before the last step is the last one written.
    struct Reach {
        int steps = 0, total = 0;
        ParameterCode current{}, previous{};
    } reach;
    const ProgressFn shown = progress.Callback();
    const ProgressFn counted = [&](const TransferStep& step) {
        if (step.phase == TransferPhase::Parameters) {
            reach.previous = reach.current;
            reach.current = step.code;
            reach.total = step.total;
            ++reach.steps;
        }
        return shown(step);
    };
    const Outcome outcome = service_.WriteParameters(
        station, version_, [&](ParameterCode code) { return set.Row(code).setting; }, counted, options);
    progress.Close();
    if (outcome == Outcome::Ok) {
        ShowLineDetail(station == kBroadcastStation
                           ? std::string()
                           : StationLine(res::kStrParametersWrittenLine, station, reach.steps));
        return WriteFailure::None;
    }
    if (outcome == Outcome::ModelMismatch) {
        gui::Beep();
        gui::MessageBox(ResText(res::kStrHorsepowerMismatch), ResText(res::kStrError),
                        gui::MbOk | gui::MbIconInformation);
        return several ? WriteFailure::Refused : WriteFailure::Stop;
    }
    if (reach.steps == 0 || station == kBroadcastStation || outcome == Outcome::Cancelled) return failed(outcome);
    // How far the drive got, on the line from the start; the failure's own detail follows it.
    const std::string stopped = WriteStoppedLine(station, reach.steps - 1, reach.total, reach.current, reach.previous);
    ShowLineDetail(stopped);
    const WriteFailure failure = failed(outcome);
    const std::string detail = client_.Frame() ? client_.Frame()->StatusText(PaneLine) : std::string();
    ShowLineDetail(detail == stopped || detail.empty() ? stopped : stopped + " " + detail);
    return failure;
}

// ---- password ----------------------------------------------------------------------------------

bool DriveOperations::PasswordLetsRead(int station) {
    const Outcome outcome = service_.CheckPassword(station, [&](int& typed) {
        PASSDialog dialog(client_.DialogParent(), PASSDialog::kAskTemplate);
        if (dialog.Execute() != gui::IdOk) return false;
        typed = dialog.Password();
        return true;
    });
    switch (outcome) {
    case Outcome::Ok: return true;
    case Outcome::Cancelled: return false;
    case Outcome::PasswordRefused: PasswordErrorNotice(); return false;
    default: ShowFailure(outcome); return false;
    }
}

void DriveOperations::PasswordErrorNotice() {
    gui::MessageBox(ResText(res::kStrPasswordError), ResText(res::kStrErrorMessage),
                    gui::MbOk | gui::MbIconInformation);
}

bool DriveOperations::ChoosePasswordStation(int whatForTextId) {
    if (!client_.State().linked) {
        NotLinkedNotice();
        return false;
    }
    StationSelectDialog dialog(client_.DialogParent(), whatForTextId, currentStation_);
    if (dialog.Execute() != gui::IdOk) return false;
    SetCurrentStation(dialog.Station());
    ShowStation();
    return true;
}

void DriveOperations::CmPasswordSet() {
    BusyScope busy(client_.State());
    if (!ChoosePasswordStation(res::kStrSetPassword)) return;
    const int station = currentStation_;
    if (!Ask(ReadPassword(station))) return;
    const int current = comm_.ReplyWord(0);
    int password = 0;
    if (current == 0) {
        PASSDialog ask(client_.DialogParent(), PASSDialog::kAskTemplate);
        if (ask.Execute() != gui::IdOk) return;
        password = ask.Password();
    } else {
        WRITEPASSDialog change(client_.DialogParent(), current);
        if (change.Execute() != gui::IdOk) return;
        password = change.NewPassword();
        PASSDialog confirm(client_.DialogParent(), PASSDialog::kConfirmTemplate);
        if (confirm.Execute() != gui::IdOk) return;
        if (confirm.Password() != password) {
            PasswordErrorNotice();
            return;
        }
    }
    Ask(WritePassword(station, password));
}

void DriveOperations::CmPasswordClear() {
    BusyScope busy(client_.State());
    if (!ChoosePasswordStation(res::kStrClearPassword)) return;
    const int station = currentStation_;
    if (!Ask(ReadPassword(station))) return;
    const int current = comm_.ReplyWord(0);
    if (current == 0) return;
    PASSDialog ask(client_.DialogParent(), PASSDialog::kAskTemplate);
    if (ask.Execute() != gui::IdOk) return;
    if (ask.Password() != current) {
        PasswordErrorNotice();
        return;
    }
    Ask(WritePassword(station, 0));
}
