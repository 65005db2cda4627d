#include "app/documents.h"

#include "app/command_table.h"
#include "app/recent_files.h"
#include "app/type_dialog.h"
#include "gui/dialog.h"
#include "gui/frame.h"
#include "gui/host.h"
#include "ladder/ui/my_edit_child.h"
#include "model/res_text.h"
#include "ops/ui/drive_operations.h"
#include "ops/ui/online_cycle.h"
#include "params/drive_models.h"
#include "params/parameter_set.h"
#include "params/ui/parameter_list_view.h"
#include "print/ui/print_commands.h"
#include "res/string_ids.h"
#include "shell/app_document.h"
#include "shell/client_services.h"

#include <cstdio>
#include <filesystem>

namespace {

// Document notifications (family 3333) sent from here.
namespace note {
constexpr int Refresh = 1, Loaded = 4, NewDocument = 11, ToParameters = 27, ToLadder = 28,
              InputToolOpen = 56, InputToolClose = 57, AnalogToolOpen = 58, AnalogToolClose = 59,
              StatusViewOpen = 61, StatusViewClose = 62, EncoderToolOpen = 63, EncoderToolClose = 64,
              CommentsChanged = 60;
}

constexpr int kWaitDialog = 4;
constexpr int kSavedDialog = 26;
constexpr std::size_t kMaxBaseName = 255;

std::string CurrentFolder() {
    std::error_code ec;
    const std::filesystem::path p = std::filesystem::current_path(ec);
    return ec ? std::string() : p.string();
}

std::string FileNameOf(const std::string& path) { return std::filesystem::path(path).filename().string(); }

std::string FolderOf(const std::string& path) {
    std::error_code ec;
    std::filesystem::path absolute = std::filesystem::absolute(path, ec);
    if (ec) absolute = path;
    return absolute.parent_path().string();
}

// The name without its last four characters (the extension with its point).
std::string BaseName(const std::string& name) { return name.size() > 4 ? name.substr(0, name.size() - 4) : std::string(); }

// "Please Wait a Moment !" while a document is made or read; gone when the step ends.
class WaitMessage {
public:
    explicit WaitMessage(gui::Window* parent) : dialog_(parent, kWaitDialog) {
        dialog_.Create();
        gui::ProcessEvents();
    }
    ~WaitMessage() { dialog_.Destroy(); }

private:
    gui::Dialog dialog_;
};

void ShowFileMessage(int textId, int captionId) {
    gui::Beep();
    gui::MessageBox(ResText(textId), ResText(captionId ? captionId : res::kStrErrorMessage),
                    gui::MbOk | gui::MbIconInformation);
}

} // namespace

Documents::Documents(ClientServices& client, DriveOperations& drive, OnlineCycle& online, PrintCommands& printing)
    : client_(client), drive_(drive), online_(online), printing_(printing), doc_(TheDocument()) {}

Documents::~Documents() {
    // The window goes first: it still talks to the list view while it closes.
    if (child_) child_->SetParameterView(nullptr);
    child_.reset();
    listView_.reset();
}

void Documents::Command(int id) {
    if (id >= cmd::FirstRecent && id <= cmd::LastRecent) {
        OpenRecent(id - cmd::FirstRecent);
        return;
    }
    switch (id) {
    case cmd::New: NewDocument(true); break;
    case cmd::Open: Open(); break;
    case cmd::Save: Save(); break;
    case cmd::SaveAs: SaveAs(); break;
    default: break;
    }
}

// ---- shared steps ------------------------------------------------------------------------------

bool Documents::RefusedForDoubleUse() {
    if (doc_.header.kind != DocumentKind::PlcLadder) return false;
    const DoubleUseResult used = CheckDoubleUse(doc_.program);
    if (!used.usedTwice) return false;
    gui::Beep();
    gui::MessageBox(used.message, ResText(used.kCaptionId), gui::MbOk | gui::MbIconInformation);
    return true;
}

bool Documents::AskToSave(int textId, int captionId) {
    ShellState& state = client_.State();
    if (!state.documentOpen || !doc_.header.modified) return true;
    client_.CloseFindReplace();
    gui::Beep();
    // Cancel keeps the document and stops the command that would replace it.
    const gui::Answer a =
        gui::MessageBox(ResText(textId), ResText(captionId), gui::MbYesNoCancel | gui::MbIconQuestion);
    if (a == gui::Answer::Cancel) return false;
    if (a != gui::Answer::Yes) return true;
    if (RefusedForDoubleUse()) return false;
    Save();
    // A save that did not happen (Save As cancelled, disk full) must not lose the work.
    return !doc_.header.modified;
}

// The simulator leaves as its own command does, tools and clocks included, after telling why.
void Documents::StopSimulation() { online_.AutoStopSimulator(); }

std::string Documents::ModelText() const {
    // The document's model, beside its file name: a file opened or made while a drive is linked
    // shows what it was written for, which need not be that drive (Link shows the drive's model
    // when it links). A comparison has a model only when its defaults were the point of it.
    std::string name;
    if (!client_.State().compareDocument)
        name = ModelName(doc_.header.modelCode);
    else if (doc_.params.compareMode == CompareMode::FilesWithDefault)
        name = ModelName(doc_.params.set.modelCode);
    if (name.empty()) name = LoadString(res::kStrNoModel, 20);
    char text[80];
    std::snprintf(text, sizeof text, LoadString(res::kStrModelPane, 40).c_str(), name.c_str());
    return text;
}

void Documents::ShowDocumentStatus() {
    gui::FrameWindow* frame = client_.Frame();
    if (!frame) return;
    frame->SetStatusText(PaneFile, doc_.header.fileName);
    frame->SetStatusText(PaneModel, ModelText());
    frame->SetStatusText(PaneEditMode, LoadString(client_.State().editMode == EditMode::OnlineEdit
                                                      ? res::kStrOnlineEdit
                                                      : res::kStrOfflineEdit));
}

// ---- the document window -----------------------------------------------------------------------

void Documents::SizeWindow(DocumentKind kind) {
    if (!child_) return;
    const gui::ScreenMetrics screen = gui::Screen();
    const bool large = client_.State().largeFonts;
    const bool bar = kind == DocumentKind::PlcLadder && client_.State().view.ladderToolbar;
    const int less = bar ? (large ? 146 : 133) : (large ? 113 : 100);
    child_->SetGeometry(gui::Rect{2, 2, 2 + screen.width - 15, 2 + screen.height - less});
}

void Documents::CreateWindow(DocumentKind kind) {
    child_ = std::make_unique<MyEditChild>(&client_);
    listView_ = std::make_unique<ParameterListView>(client_.State(), doc_.params);
    listView_->SetWindow(child_.get());
    listView_->SetOnlineWrite([this](ParameterCode code, int, int32_t value, const std::string&) {
        online_.WriteParameter(code.group, code.index, value);
    });
    child_->SetParameterView(listView_.get());
    child_->Show(true);
    SizeWindow(kind);
}

bool Documents::SwitchKind(DocumentKind kind, bool checkDoubleUse) {
    ShellState& state = client_.State();
    gui::FrameWindow* frame = client_.Frame();
    if (kind == DocumentKind::InverterParameters) {
        if (checkDoubleUse && RefusedForDoubleUse()) return false;
        printing_.ClosePreview();
        if (frame) frame->ShowToolBar(client_.LadderToolBar(), false);
        doc_.header.kind = DocumentKind::InverterParameters;
        SizeWindow(kind);
        client_.CloseFindReplace();
        ViewToggles& v = state.view;
        if (state.monitorMode) {
            if (!v.inputTool) client_.NotifyDocument(note::InputToolOpen);
            if (!v.inverterStatus) client_.NotifyDocument(note::StatusViewOpen);
        } else {
            if (v.inputTool) client_.NotifyDocument(note::InputToolClose);
            if (v.inverterStatus) client_.NotifyDocument(note::StatusViewClose);
        }
        if (v.analogTool) client_.NotifyDocument(note::AnalogToolClose);
        if (v.encoderTool) client_.NotifyDocument(note::EncoderToolClose);
        client_.NotifyDocument(note::ToParameters);
        return true;
    }
    printing_.ClosePreview();
    if (frame) {
        state.view.ladderToolbar = true;
        frame->ShowToolBar(client_.LadderToolBar(), true);
    }
    doc_.header.kind = DocumentKind::PlcLadder;
    SizeWindow(kind);
    // The tool windows of the live modes come back with the ladder.
    ViewToggles& v = state.view;
    if ((state.simulatorMode || state.monitorMode) && !v.inputTool) client_.NotifyDocument(note::InputToolOpen);
    if ((state.simulatorMode || state.monitorMode) && !v.inverterStatus) client_.NotifyDocument(note::StatusViewOpen);
    // The analog and encoder inputs belong to the PC simulation alone; the drive has its own.
    if (state.simulatorMode && !state.monitorMode) {
        if (!v.analogTool) client_.NotifyDocument(note::AnalogToolOpen);
        if (!v.encoderTool) client_.NotifyDocument(note::EncoderToolOpen);
    }
    client_.NotifyDocument(note::ToLadder);
    return true;
}

bool Documents::SwitchToNameless(DocumentKind kind, bool checkDoubleUse) {
    if (!SwitchKind(kind, checkDoubleUse)) return false;
    doc_.header.fileName =
        LoadString(kind == DocumentKind::PlcLadder ? res::kStrNewLadderName : res::kStrNewParameterName);
    doc_.hasFile = false;
    doc_.readFromStation = 0;
    doc_.toldOffDrive = false;
    client_.State().compareDocument = kind == DocumentKind::InverterParameters && doc_.params.IsComparison();
    ShowDocumentStatus();
    return true;
}

// ---- New ---------------------------------------------------------------------------------------

void Documents::NewDocument(bool askModel) {
    ShellState& state = client_.State();
    DocumentHeader& header = doc_.header;
    printing_.ClosePreview();
    if (!AskToSave(res::kStrSaveFileQuestion, res::kStrMessageBox)) return;

    const bool wasOpen = state.documentOpen;
    bool modelChanged = false;
    DocumentKind kind = header.kind;
    if (askModel) {
        TypeDialog dialog(client_.Frame(), header.modelCode, header.Use50HzDefaults, header.kind);
        const int result = dialog.Execute();
        if (wasOpen) client_.NotifyDocument(note::Refresh);
        if (result != gui::IdOk) return;
        kind = dialog.Kind();
        client_.CloseFindReplace();
        StopSimulation();
        header.Use50HzDefaults = dialog.Use50Hz();
        modelChanged = wasOpen && dialog.ModelCode() != header.modelCode;
        header.modelCode = dialog.ModelCode();
        // A ladder that uses a block twice stays a ladder (the message says why); New still goes
        // on, so the user has the new document asked for, in the kind the window kept.
        if (wasOpen && kind != header.kind && !SwitchKind(kind, true)) kind = header.kind;
        state.compareDocument = false;
    }

    WaitMessage wait(client_.Frame());
    state.documentOpen = true;
    doc_.hasFile = false;
    doc_.readFromStation = 0;
    doc_.toldOffDrive = false;
    header.modified = false;
    state.simulatorMode = state.simulationRunning = state.monitorMode = false;
    // A new document changes nothing on a linked drive: its run state stays as read.
    if (!state.linked) {
        state.ladderRunning = false;
        state.ladderKnown = true;
    }
    state.compareDocument = false;
    header.commentCount = 0;
    printing_.ResetRange();
    client_.StartOnlineTimer();

    header.folder = CurrentFolder();
    header.fileName = LoadString(kind == DocumentKind::PlcLadder ? res::kStrNewLadderName : res::kStrNewParameterName);
    header.kind = kind;

    ResetParameterDocument(doc_.params, header.modelCode, header.Use50HzDefaults);
    doc_.params.set.modelCode = header.modelCode;
    if (!child_) {
        CreateWindow(kind);
        SwitchKind(kind, false);
    } else {
        SizeWindow(kind);
    }
    // The window resets the ladder program; the symbols, comments and titles are emptied here.
    client_.NotifyDocument(note::NewDocument);
    if (kind == DocumentKind::PlcLadder) {
        for (std::string& s : doc_.program.symbols.symbols) s.clear();
        for (auto& block : doc_.program.comments)
            for (std::string& line : block.lines) line.clear();
    }
    header.title = TitleBlock{};

    // A new model on an open document counts as a change to be saved.
    header.modified = modelChanged;
    client_.Drive().ShowLadderState();
    ShowDocumentStatus();
}

// ---- Open --------------------------------------------------------------------------------------

void Documents::Open() {
    if (!AskToSave(res::kStrSaveQuestion, res::kStrHitMessage)) return;
    const std::optional<std::string> path =
        gui::OpenFileDialog(ResText(res::kStrFileOpenTitle), ResText(res::kStrOpenFilter), doc_.header.folder);
    if (!path) return;
    client_.CloseFindReplace();
    StopSimulation();
    LoadFile(*path);
}

void Documents::OpenRecent(int entry) {
    if (entry < 0 || entry >= kRecentEntries || recent_.names[entry].empty()) return;
    // Opening over unsaved work asks first, as Open does.
    if (!AskToSave(res::kStrSaveQuestion, res::kStrHitMessage)) return;
    WaitMessage wait(client_.Frame());
    client_.CloseFindReplace();
    StopSimulation();
    LoadFile(recent_.PathOf(entry));
    client_.NotifyDocument(note::Refresh);
}

bool Documents::LoadFile(const std::string& path) {
    // Read into copies first: a file that fails leaves the open document as it was.
    auto header = std::make_unique<DocumentHeader>(doc_.header);
    auto program = std::make_unique<LadderProgram>(doc_.program);
    auto params = std::make_unique<ParameterDocument>(doc_.params);
    const LoadResult result = LoadDocument(path, *header, *program, *params);
    if (!result.Ok()) {
        ShowFileMessage(result.messageId ? result.messageId : res::kStrNotOurFileFormat, result.captionId);
        return false;
    }
    if (result.converted && result.noticeId)
        gui::MessageBox(ResText(result.noticeId), ResText(result.noticeCaptionId ? result.noticeCaptionId : res::kStrMessageBox),
                        gui::MbOk | gui::MbIconInformation);

    ShellState& state = client_.State();
    if (!child_) NewDocument(false);
    client_.CloseFindReplace();

    const DocumentKind kind = header->kind;
    doc_.header = *header;
    if (kind == DocumentKind::PlcLadder)
        doc_.program = *program;
    else
        doc_.params = *params;
    doc_.hasFile = true;
    doc_.readFromStation = 0;
    doc_.toldOffDrive = false;
    state.documentOpen = true;
    state.compareDocument = kind == DocumentKind::InverterParameters && doc_.params.IsComparison();
    // The old document is replaced whole, so its double uses do not matter here.
    SwitchKind(kind, false);
    // A file the load had to change is not what the document holds: it counts as changed.
    doc_.header.modified = result.converted || !result.changes.empty();
    printing_.ResetRange();
    state.editMode = EditMode::OfflineEdit;
    ShowDocumentStatus();
    if (child_) child_->NextDocumentFromFile();
    client_.NotifyDocument(note::Loaded);
    client_.NotifyDocument(note::CommentsChanged);
    printing_.RefreshPreview();
    return true;
}

// ---- Save --------------------------------------------------------------------------------------

bool Documents::Save() {
    client_.CloseFindReplace();
    if (RefusedForDoubleUse()) return false;
    bool written = false;
    if (!doc_.hasFile) {
        written = SaveAs();
    } else {
        written = WriteTo(JoinPath(doc_.header.folder, doc_.header.fileName));
        if (written) Remember(doc_.header.fileName, doc_.header.folder);
    }
    if (written) {
        doc_.hasFile = true;
        gui::Dialog saved(client_.Frame(), kSavedDialog);
        saved.Execute();
    }
    return written;
}

bool Documents::SaveAs() {
    if (RefusedForDoubleUse()) return false;
    const bool ladder = doc_.header.kind == DocumentKind::PlcLadder;
    const bool compare = !ladder && client_.State().compareDocument;
    const int filterId = ladder ? res::kStrLadderFilter : compare ? res::kStrCompareFilter : res::kStrParameterFilter;
    const char* extension = ladder ? "plc" : compare ? "cmp" : "vdx";
    for (;;) {
        const std::optional<std::string> chosen = gui::SaveFileDialog(
            ResText(res::kStrFileSaveAsTitle), ResText(filterId), doc_.header.folder, doc_.header.fileName);
        if (!chosen) return false;
        std::string path = *chosen;
        std::string name = FileNameOf(path);
        if (name.empty()) continue;
        if (name.find('.') == std::string::npos) {
            path += std::string(".") + extension;
            name += std::string(".") + extension;
        }
        if (BaseName(name).size() > kMaxBaseName) {
            gui::MessageBox(ResText(res::kStrFileNameTooLong), ResText(res::kStrFileSaveAsError),
                            gui::MbOk | gui::MbIconError);
            continue;
        }
        std::error_code ec;
        if (std::filesystem::exists(path, ec)) {
            char question[512];
            std::snprintf(question, sizeof question, ResText(res::kStrReplaceFileQuestion).c_str(), name.c_str());
            if (gui::MessageBox(question, ResText(res::kStrFileSaveAsTitle),
                                gui::MbYesNo | gui::MbIconWarning | gui::MbDefaultNo) !=
                gui::Answer::Yes)
                continue;
        }
        const std::string folder = FolderOf(path);
        // The document takes the new name only once the file is there.
        const DocumentHeader before = doc_.header;
        doc_.header.fileName = name;
        doc_.header.folder = folder;
        if (!WriteTo(path)) {
            const bool modified = doc_.header.modified;
            doc_.header = before;
            doc_.header.modified = modified;
            return false;
        }
        doc_.hasFile = true;
        Remember(name, folder);
        ShowDocumentStatus();
        return true;
    }
}

bool Documents::WriteTo(const std::string& path) {
    const FileResult result = SaveDocument(path, doc_.header, doc_.program, doc_.params);
    if (!result.Ok()) {
        ShowFileMessage(result.messageId ? result.messageId : res::kStrErrorOpeningFile, result.captionId);
        return false;
    }
    return true;
}

// ---- recent files ------------------------------------------------------------------------------

void Documents::Remember(const std::string& name, const std::string& folder) {
    const std::string& programFolder = client_.State().programFolder;
    recent_.Remember(name, folder);
    SaveRecentFiles(recent_, programFolder);
    // The menu shows what the list files hold, as the next start will.
    recent_ = ::LoadRecentFiles(programFolder);
    if (gui::FrameWindow* frame = client_.Frame()) RebuildRecentMenu(*frame, recent_);
}

void Documents::LoadRecentFiles() {
    recent_ = ::LoadRecentFiles(client_.State().programFolder);
    if (gui::FrameWindow* frame = client_.Frame()) BuildRecentMenuAtStart(*frame, recent_);
}
