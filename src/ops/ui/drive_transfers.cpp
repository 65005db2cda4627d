// Read and Write of ladders, function blocks and parameters: the commands, their dialogs, the
// save question, the progress of each stage and the failures, station after station.
#include "ops/ui/drive_operations.h"

#include "gui/frame.h"
#include "gui/host.h"
#include "model/res_text.h"
#include "params/nameplate_check.h"
#include "ops/ui/transfer_dialogs.h"
#include "ops/ui/transfer_windows.h"
#include "res/string_ids.h"
#include "shell/app_document.h"
#include "shell/client_services.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>


namespace {
constexpr int kTimeOutNextDialog = 53;
constexpr int kNextStationDialog = 54;

// Notifications to the document window and the preview.
constexpr int kNoteConnectorsChanged = 3;
constexpr int kNoteParameterTable = 65, kNoteParameterValuesRead = 66;
constexpr int kNoteCommentsChanged = 60;
constexpr int kPreviewClose = 2;
} // namespace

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
    // Only now does the list see the drive's values, which it then marks from.
    client_.NotifyDocument(kNoteConnectorsChanged);
    client_.NotifyDocument(kNoteParameterValuesRead);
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
    if (!ladder) {
        // A motor of 0 Hz or 0 A would go to every drive chosen: refuse before the first request.
        const std::vector<std::string> problems = NameplateProblems(doc.params.set);
        if (!problems.empty()) {
            std::string text;
            for (const std::string& p : problems) text += (text.empty() ? "" : "\n") + p;
            gui::Beep();
            gui::MessageBox(text + "\n\n" + ResText(res::kStrNothingWritten), ResText(res::kStrWriteMessage),
                            gui::MbOk | gui::MbIconInformation);
            return;
        }
    }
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
    // After a write to several stations, however it ended, one window says which drives took it.
    std::vector<WriteResult> results;
    for (int station : targets) results.push_back({station, WriteFailure::Stop, false, false});
    for (int station : missed) results.push_back({station, WriteFailure::Stop, false, true});
    struct Summary {
        DriveOperations& ops;
        std::vector<WriteResult>& results;
        bool shown;
        ~Summary() {
            if (!shown) return;
            std::sort(results.begin(), results.end(),
                      [](const WriteResult& a, const WriteResult& b) { return a.station < b.station; });
            ops.ShowWriteSummary(results);
        }
    } summary{*this, results, several && results.size() > 1 && targets[0] != kBroadcastStation};
    for (std::size_t k = 0; k < targets.size(); ++k) {
        const int station = targets[k];
        WriteResult& result = results[k];
        SetCurrentStation(station);
        ShowStation();
        if (stations_.count == 1) {
            if (!Ask(ReadVersion(station))) return;
            version_ = comm_.ReplyWord(0);
            ShowVersion();
        }
        if (ladder) {
            result.tried = true;
            if (!WriteLadder(station)) return;
            result.failure = WriteFailure::None;
            if (station != kBroadcastStation) keep.station = station;
            continue;
        }
        const WriteFailure failure = WriteParameters(station, several, noticeShown);
        result.tried = true;
        result.failure = failure;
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

void DriveOperations::ShowWriteSummary(const std::vector<WriteResult>& results) {
    std::string written, missed;
    int done = 0;
    for (const WriteResult& r : results) {
        char number[8];
        std::snprintf(number, sizeof number, "%03d", r.station);
        if (r.tried && r.failure == WriteFailure::None) {
            written += (written.empty() ? "" : ", ") + std::string(number);
            ++done;
            continue;
        }
        const char* why = r.absent                               ? "did not answer the link"
                          : !r.tried                             ? "not reached"
                          : r.failure == WriteFailure::TimedOut ? "no answer"
                          : r.failure == WriteFailure::Refused  ? "refused"
                                                                : "stopped";
        missed += (missed.empty() ? "" : ", ") + std::string(number) + " (" + why + ")";
    }
    const int total = static_cast<int>(results.size());
    char head[160];
    std::snprintf(head, sizeof head, ResText(res::kStrWriteSummaryHead).c_str(), total, done, total - done);
    std::string text = head;
    const auto line = [&](int id, const std::string& list) {
        if (list.empty()) return;
        char out[4096];
        std::snprintf(out, sizeof out, ResText(id).c_str(), list.c_str());
        text += "\n" + std::string(out);
    };
    line(res::kStrWriteSummaryDone, written);
    line(res::kStrWriteSummaryMissed, missed);
    gui::MessageBox(text, ResText(res::kStrWriteSummaryCaption),
                    gui::MbOk | (done == total ? gui::MbIconInformation : gui::MbIconWarning));
}

std::string DriveOperations::NumberList(const std::vector<int>& stations) {
    constexpr std::size_t kListed = 8;
    std::string list;
    for (std::size_t k = 0; k < stations.size() && k < kListed; ++k) {
        char number[8];
        std::snprintf(number, sizeof number, "%03d", stations[k]);
        list += (k ? ", " : "") + std::string(number);
    }
    if (stations.size() > kListed) list += ", ...";
    return list;
}

void DriveOperations::AllAbsentNotice(const std::vector<int>& missed) {
    char text[160];
    std::snprintf(text, sizeof text, ResText(res::kStrWriteAllAbsent).c_str(), NumberList(missed).c_str());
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
    // A drive left with part of a parameter set needs the user's eye, not only the status bar's;
    // a write to several stations says so in its summary.
    if (!several && reach.steps > 1) {
        gui::Beep();
        gui::MessageBox(stopped, ResText(res::kStrWriteMessage), gui::MbOk | gui::MbIconWarning);
    }
    return failure;
}
