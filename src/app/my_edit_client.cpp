/*
 * Routes the frame's menu commands, keys and timers to the document and its helper objects. The
 * constructor fills the shared AppDocument header with defaults and then builds the drive, online,
 * printing, document and comparison helpers, which keep references to this client and to each
 * other. OnCommand first checks the ladder-tool and recent-file id ranges, then dispatches the
 * rest to the Cm handlers; most of these close an open find or replace dialog first, then forward
 * to a helper or change the document themselves. Results reach the document window as notification
 * codes through NotifyDocument. The preview window is sent its own codes. CanClose asks about
 * saving before it closes the window and kills the timers.
 */
#include "app/my_edit_client.h"

#include "app/about_dialog.h"
#include "app/documents.h"
#include "gui/dialog.h"
#include "gui/host.h"
#include "gui/keys.h"
#include "ladder/ui/symbol_list.h"
#include "model/res_text.h"
#include "ops/ui/drive_operations.h"
#include "ops/ui/online_cycle.h"
#include "params/ui/compare_commands.h"
#include "print/ui/print_commands.h"
#include "res/string_ids.h"
#include "shell/app_document.h"

#include <filesystem>
#include <cstdio>

// Codes of the document window's notifications (family 3333) sent from here.
namespace note {
constexpr int Refresh = 1, Tick = 2, Rebuild = 3, Second = 5, Minute = 6, KeyDown = 8, KeyUp = 9,
              NewDocument = 11, ViewToggle = 12, ToParameters = 27, ToLadder = 28,
              FirstTool = 31, Find = 51, Replace = 52, CloseFindReplace = 55, InputToolOpen = 56,
              InputToolClose = 57, AnalogToolOpen = 58, AnalogToolClose = 59,
              CommentsChanged = 60, StatusViewOpen = 61, StatusViewClose = 62,
              EncoderToolOpen = 63, EncoderToolClose = 64;
}

// "VELDRIX KELMORA PC Must Quit Monitor!!": a new or another document while monitoring.
constexpr int kDlgMustQuitMonitor = 13;

// The order of the statements below matters: OnlineCycle takes *drive_, and Documents takes
// drive_, online_ and printing_, so each of these must already exist when the next one is made.
MyEditClient::MyEditClient(MyFrame* frame) : frame_(frame) {
    AppDocument& doc = TheDocument();
    state_.document = &doc.header;
    state_.history = &doc.history;
    // A fresh header is an unmodified parameter document with 50 Hz defaults, the default model
    // code and no comments.
    doc.header.kind = DocumentKind::InverterParameters;
    doc.header.Use50HzDefaults = true;
    doc.header.modified = false;
    doc.header.modelCode = kDefaultModelCode;
    doc.header.commentCount = 0;
    // True only above 96 logical DPI; for example, 120 DPI gives large fonts and 96 does not.
    state_.largeFonts = gui::Screen().logicalDpi > 96;
    drive_ = std::make_unique<DriveOperations>(*this);
    online_ = std::make_unique<OnlineCycle>(*this, *drive_);
    printing_ = std::make_unique<PrintCommands>(*this);
    documents_ = std::make_unique<Documents>(*this, *drive_, *online_, *printing_);
    compare_ = std::make_unique<CompareCommands>(*this);
}

MyEditClient::~MyEditClient() = default;

void MyEditClient::NotifyDocument(int code) { Send(documentWindow_, code, kFamilyDocument); }

// ---- commands ----------------------------------------------------------------------------------

void MyEditClient::OnCommandEnable(int id, gui::CommandState& state) {
    // Whether a command is enabled or checked is worked out from state_ alone; only these two
    // fields are copied back to the menu.
    const CommandStatus s = CommandEnable(id, state_);
    state.enabled = s.enabled;
    state.checked = s.checked;
}

void MyEditClient::OnCommand(int id) {
    // Ladder-tool ids map in order onto codes from FirstTool: FirstLadderTool + 3 sends code 34 to
    // the document window.
    if (id >= cmd::FirstLadderTool && id <= cmd::LastLadderTool) {
        NotifyDocument(note::FirstTool + (id - cmd::FirstLadderTool));
        return;
    }
    // Recent entries take the same path as New and Open, so the monitor check in CmDocuments
    // covers them too.
    if (id >= cmd::FirstRecent && id <= cmd::LastRecent) {
        CmDocuments(id);
        return;
    }
    switch (id) {
    case cmd::New:
    case cmd::Open:
    case cmd::Save:
    case cmd::SaveAs: CmDocuments(id); break;
    case cmd::CompareInverterDefault:
    case cmd::CompareFileFile:
    case cmd::CompareFilesDefault: CmCompare(id); break;
    case cmd::PrintTitle:
    case cmd::PrintPreview:
    case cmd::Print: CmPrinting(id); break;
    case cmd::Exit: CmExit(); break;
    case cmd::Link:
    case cmd::Read:
    case cmd::Write:
    case cmd::LadderClear:
    case cmd::Monitor:
    case cmd::Simulator:
    case cmd::Run:
    case cmd::Stop:
    case cmd::Quit: CmDriveOperation(id); break;
    case cmd::PasswordSet:
    case cmd::PasswordClear: CmPassword(id); break;
    case cmd::StationTitle: CmStationTitle(); break;
    case cmd::ClearProgram: CmClearProgram(); break;
    case cmd::ClearComments: CmClearComments(); break;
    case cmd::Undo: CmUndo(false); break;
    case cmd::Redo: CmUndo(true); break;
    case cmd::Find: CmFind(); break;
    case cmd::Replace: CmReplace(); break;
    case cmd::Symbol: CmSymbols(); break;
    case cmd::IoStatus:
    case cmd::Capacity:
    case cmd::InverterStatus:
    case cmd::InputTool:
    case cmd::AnalogTool:
    case cmd::EncoderTool: CmToggleView(id); break;
    case cmd::LadderToolbar: CmLadderToolbar(); break;
    case cmd::HelpContent: CmHelp(); break;
    case cmd::About: CmAbout(); break;
    default: break;
    }
}

void MyEditClient::CloseFindReplace() {
    // The close request is sent only when one of the two dialogs is open.
    if (state_.findOpen || state_.replaceOpen) NotifyDocument(note::CloseFindReplace);
}

void MyEditClient::CmClearProgram() {
    CloseFindReplace();
    AppDocument& doc = TheDocument();
    // The snapshot is taken before the reset, so it holds the program and comments as they were.
    doc.history.Snapshot();
    ResetProgram(doc.program, doc.header);
    RefreshConnectors(doc.program); // the connector bytes a new program has
    ClearComments(doc.program, doc.header);
    doc.header.modified = true;
    NotifyDocument(note::CommentsChanged);
    Send(previewWindow_, 1, kFamilyPreview);
}

void MyEditClient::CmClearComments() {
    CloseFindReplace();
    AppDocument& doc = TheDocument();
    doc.history.Snapshot();
    ClearComments(doc.program, doc.header);
    NotifyDocument(note::CommentsChanged);
    Send(previewWindow_, 1, kFamilyPreview);
}

void MyEditClient::CmUndo(bool redo) {
    CloseFindReplace();
    DocumentHistory& history = TheDocument().history;
    // When there is nothing to undo or redo, no window is told to rebuild.
    if (!(redo ? history.Redo() : history.Undo())) return;
    NotifyDocument(note::Rebuild);
    Send(previewWindow_, 1, kFamilyPreview);
}

void MyEditClient::CmFind() {
    // A second find or replace dialog is never opened beside the first.
    if (state_.findOpen || state_.replaceOpen) return;
    NotifyDocument(note::Find);
}

void MyEditClient::CmReplace() {
    if (state_.findOpen || state_.replaceOpen) return;
    // Replace is also refused while monitoring or simulating, whereas Find is still allowed then.
    if (state_.monitorMode || state_.simulatorMode) return;
    NotifyDocument(note::Replace);
}

void MyEditClient::CmToggleView(int id) {
    ViewToggles& v = state_.view;
    switch (id) {
    case cmd::IoStatus:
        // I/O status and capacity flip their own flag and send ViewToggle. The other views are
        // only asked to open or close, with the choice made from their current flag.
        v.ioStatus = !v.ioStatus;
        NotifyDocument(note::ViewToggle);
        break;
    case cmd::Capacity:
        v.capacity = !v.capacity;
        NotifyDocument(note::ViewToggle);
        break;
    case cmd::InverterStatus:
        // The view itself clears the flag when it closes.
        NotifyDocument(v.inverterStatus ? note::StatusViewClose : note::StatusViewOpen);
        break;
    case cmd::InputTool:
        NotifyDocument(v.inputTool ? note::InputToolClose : note::InputToolOpen);
        break;
    case cmd::AnalogTool:
        NotifyDocument(v.analogTool ? note::AnalogToolClose : note::AnalogToolOpen);
        break;
    case cmd::EncoderTool:
        NotifyDocument(v.encoderTool ? note::EncoderToolClose : note::EncoderToolOpen);
        break;
    default: break;
    }
}

void MyEditClient::CmLadderToolbar() {
    // The flag is flipped first, so the frame and SizeWindow both see the new setting.
    state_.view.ladderToolbar = !state_.view.ladderToolbar;
    frame_->ShowLadderTools(state_.view.ladderToolbar);
    // The window takes the bar's room, or gives it back.
    documents_->SizeWindow(TheDocument().header.kind);
    NotifyDocument(note::ToLadder);
}

void MyEditClient::CmHelp() {
    CloseFindReplace();
    // The user's guide is installed beside the program; the browser shows it.
    const std::filesystem::path guide =
        std::filesystem::path(guideFolder_.empty() ? gui::ExecutableFolder() : guideFolder_) / kGuideFile;
    std::error_code ec;
    // The error_code form of the check does not throw; a missing file and a failed open both give
    // the same notice.
    if (!std::filesystem::is_regular_file(guide, ec) || !gui::OpenWithDesktop(guide.string()))
        gui::MessageBox(ResText(res::kStrHelpFileMissing), ResText(res::kStrMessage),
                        gui::MbOk | gui::MbIconInformation);
}

void MyEditClient::CmAbout() {
    CloseFindReplace();
    AboutDialog about(frame_);
    about.Execute();
}

void MyEditClient::CmExit() { frame_->Close(); }

void MyEditClient::CmSymbols() {
    CloseFindReplace();
    bool ok = false;
    {
        // The braces end the busy scope and the history step when the dialog closes, before its
        // result is acted on.
        BusyScope busy(state_);
        const HistoryStep step(TheDocument().history);
        SymbolList symbols(frame_);
        ok = symbols.Execute() == gui::IdOk;
    }
    // A cancelled symbol list leaves the document unmodified and sends no notification.
    if (!ok) return;
    TheDocument().header.modified = true;
    // Code 1 is the document window's Refresh; the preview is sent its own code 5.
    NotifyDocument(1); // the labels or symbols shown may have changed
    Send(previewWindow_, 5, kFamilyPreview);
}

void MyEditClient::CmDocuments(int id) {
    // Reached only by Ctrl+N and Ctrl+O while monitoring (the menu items are greyed then): the
    // monitor must end before another document can take the window.
    const bool replaces = id == cmd::New || id == cmd::Open || (id >= cmd::FirstRecent && id <= cmd::LastRecent);
    if (replaces && state_.monitorMode) {
        gui::Beep();
        gui::Dialog(frame_, kDlgMustQuitMonitor).Execute();
        return;
    }
    documents_->Command(id);
}

// Their dialogs are modal: a find dialog left open beside them would act on a document they replace.
void MyEditClient::CmCompare(int id) {
    CloseFindReplace();
    compare_->OnCommand(id);
}
void MyEditClient::CmPrinting(int id) {
    // Ctrl+P before the first document: there is nothing to print.
    if (!state_.documentOpen) return;
    printing_->OnCommand(id);
}

void MyEditClient::CmDriveOperation(int id) {
    // Link, Read and Write go to the drive operations; Monitor, Simulator, Run, Stop, Quit and
    // LadderClear go to the online cycle.
    switch (id) {
    case cmd::Link:
    case cmd::Read:
    case cmd::Write: drive_->OnCommand(id); break;
    default: online_->OnCommand(id); break;
    }
}

void MyEditClient::CmPassword(int id) {
    CloseFindReplace();
    drive_->OnCommand(id);
}
void MyEditClient::CmStationTitle() { drive_->OnCommand(cmd::StationTitle); }
void MyEditClient::RunOnlineCycle() { online_->RunCycle(); }

void MyEditClient::OnClientNotification(int code) {
    // The drive operations see each code first; the online cycle gets it only when they do not
    // take it.
    if (drive_->OnNotification(code)) return;
    online_->OnNotification(code);
}

// ---- notifications and timers ------------------------------------------------------------------

void MyEditClient::OnUser(int code, int family) {
    // Notifications of any other family are ignored.
    if (family != kFamilyClient) return;
    OnClientNotification(code);
}

void MyEditClient::StartOnlineTimer() {
    // A timer that is already running is left alone, so repeated starts keep one 400 ms timer.
    if (TimerRunning(kTimerOnline)) return;
    if (!SetTimer(kTimerOnline, 400))
        gui::MessageBox(ResText(res::kStrSetTimerError), ResText(res::kStrPcError), gui::MbOk);
}

void MyEditClient::StartSimulationClocks() {
    SetTimer(kTimerSecond, 1000);
    SetTimer(kTimerMinute, 60000);
}

void MyEditClient::StopSimulationClocks() {
    KillTimer(kTimerSecond);
    KillTimer(kTimerMinute);
}

void MyEditClient::CloseMonitorDialogs() { online_->CloseMonitorDialogs(); }
void MyEditClient::MonitorTitlesChanged() { online_->RefreshMonitorTitles(); }

void MyEditClient::OnTimer(int id) {
    switch (id) {
    case kTimerOnline:
        // Busy brackets the cycle: a tick that arrives while it is set (during a cycle or a close)
        // returns without a cycle or a Tick. Outside monitoring, every tick only sends Tick.
        if (state_.monitorMode) {
            if (state_.busy) return;
            state_.busy = true;
            RunOnlineCycle();
            NotifyDocument(note::Tick);
            state_.busy = false;
        } else {
            NotifyDocument(note::Tick);
        }
        break;
    case kTimerSecond: NotifyDocument(note::Second); break;
    case kTimerMinute: NotifyDocument(note::Minute); break;
    default: break;
    }
}

void MyEditClient::OnSize() { NotifyDocument(note::Refresh); }

// ---- keys --------------------------------------------------------------------------------------

// Ctrl and Shift come with each key from its event. Remembering their key-downs instead would
// leave them "held" whenever the key-up went to a dialog that the key-down opened (Ctrl+S ends
// in the saved notice, Ctrl+N in the model question).
void MyEditClient::OnKeyDown(int vk, gui::KeyModifiers held) {
    // The key and both modifiers are recorded before any early return, so the document window
    // always reads the current event.
    state_.lastKey = vk;
    state_.ctrlHeld = held.ctrl;
    state_.shiftHeld = held.shift;
    if (vk == gui::vk::F1) {
        CmHelp();
        return;
    }
    // While the preview is open, it gets the first chance at each key. Only Ctrl+N, O, P and S
    // pass on to the shortcuts below, and everything else is dropped.
    if (state_.previewOpen) {
        // The preview owns the keyboard while it is open: its own keys, and the file commands
        // that replace or print the document; nothing reaches the document behind it.
        if (printing_->OnKey(vk, held.ctrl)) return;
        const bool fileCommand = held.ctrl && (vk == 'N' || vk == 'O' || vk == 'P' || vk == 'S');
        if (!fileCommand) return;
    }
    // Ctrl pressed alone falls through to the plain KeyDown notice at the end.
    if (held.ctrl && vk != gui::vk::Control) {
        // The shortcuts run their command even where its menu item is greyed; the command then
        // says itself why it cannot act (Run unlinked: "Not Link With PC").
        auto whenEnabled = [this](int id) {
            gui::CommandState s;
            OnCommandEnable(id, s);
            if (s.enabled) OnCommand(id);
        };
        switch (vk) {
        case 'N': OnCommand(cmd::New); return;
        case 'O': OnCommand(cmd::Open); return;
        case 'P': OnCommand(cmd::Print); return;
        case 'Q':
            // Quitting belongs to the ladder; the station monitors of a parameter document end
            // with their own dialogs.
            if (!state_.documentOpen || state_.IsLadder()) OnCommand(cmd::Quit);
            return;
        case 'R': OnCommand(cmd::Run); return;
        case 'S':
            // Ctrl+S does nothing on an unmodified document.
            if (state_.Modified()) OnCommand(cmd::Save);
            return;
        case 'T': OnCommand(cmd::Stop); return;
        case 'Z': whenEnabled(cmd::Undo); return;
        case 'Y': whenEnabled(cmd::Redo); return;
        // Ctrl combinations with no shortcut are passed to the document window.
        default: NotifyDocument(note::KeyDown); return;
        }
    }
    NotifyDocument(note::KeyDown);
}

void MyEditClient::OnKeyUp(int vk, gui::KeyModifiers held) {
    state_.lastKey = vk;
    state_.ctrlHeld = held.ctrl;
    state_.shiftHeld = held.shift;
    // Key-ups are dropped while the preview is open, to match the key-downs it keeps.
    if (state_.previewOpen) return;
    NotifyDocument(note::KeyUp);
}

// ---- closing -----------------------------------------------------------------------------------

bool MyEditClient::CanClose() {
    // Busy stays set for the whole close, and each return path clears it again.
    state_.busy = true;
    AppDocument& doc = TheDocument();
    if (state_.documentOpen && doc.header.modified) {
        gui::Beep();
        const gui::Answer a =
            gui::MessageBox(ResText(res::kStrSaveFileQuestion), ResText(res::kStrMessageBox),
                            gui::MbYesNoCancel | gui::MbIconQuestion);
        if (a == gui::Answer::Cancel) {
            state_.busy = false;
            return false;
        }
        if (a == gui::Answer::Yes) {
            // A ladder with a double use is not saved: the close is refused after the message, and
            // the document stays modified.
            if (doc.header.kind == DocumentKind::PlcLadder) {
                const DoubleUseResult used = CheckDoubleUse(doc.program);
                if (used.usedTwice) {
                    gui::Beep();
                    gui::MessageBox(used.message, ResText(used.kCaptionId),
                                    gui::MbOk | gui::MbIconInformation);
                    state_.busy = false;
                    return false;
                }
            }
            // The save goes through CmDocuments like Ctrl+S. If the modified flag is still set
            // afterwards, the save was cancelled or failed, and the close is refused.
            CmDocuments(cmd::Save);
            // A save that did not happen keeps the program open rather than losing the work.
            if (doc.header.modified) {
                state_.busy = false;
                return false;
            }
        }
    }
    // The document window is closed first, then all three timers are killed, so no tick reaches it
    // afterwards.
    if (documentWindow_) documentWindow_->Close();
    KillTimer(kTimerOnline);
    KillTimer(kTimerSecond);
    KillTimer(kTimerMinute);
    state_.busy = false;
    return true;
}
