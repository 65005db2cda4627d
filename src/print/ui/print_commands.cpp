/*
 * Handles the print group's commands: the title dialog, the print dialog with its printout, and a
 * preview window that the print dialog or the menu can open. `settings_` is shared by the print
 * dialog, which commits into it, by `PrintOut`, and by every preview. `CmPreview` first records in
 * `putAway_` which tool bar and tool windows it closes. The preview is handed a callback to
 * `BringBackAfterPreview`, which reopens them from that record when it closes. `OnKey` and the two
 * preview notices act only while `Preview()` finds an open preview.
 */
#include "print/ui/print_commands.h"

#include "gui/dialog.h"
#include "gui/frame.h"
#include "gui/host.h"
#include "gui/keys.h"
#include "gui/print_job.h"
#include "model/res_text.h"
#include "print/ui/preview_window.h"
#include "print/ui/print_dialogs.h"
#include "print/ui/print_page.h"
#include "res/string_ids.h"
#include "shell/app_document.h"
#include "shell/client_services.h"
#include "shell/command_ids.h"

#include <filesystem>

namespace {
// Codes sent to the preview window in family `kFamilyPreview`: 1 makes it redraw from the
// document, 2 closes it.
constexpr int kPreviewRefresh = 1, kPreviewClose = 2;
// Dialog resource of the small window shown while the pages are sent to the printer.
constexpr int kDlgWait = 4;
// Screens this low leave no room for the preview beside a docked "Ladder Tools".
constexpr int kLowScreen = 600;

// Tool windows of the document window (family 3333).
namespace note {
// Each Close code has an Open partner. `PutAwayForPreview` sends the Close codes and
// `BringBackAfterPreview` the matching Open codes.
constexpr int InputToolOpen = 56, InputToolClose = 57, AnalogToolOpen = 58, AnalogToolClose = 59,
              StatusViewOpen = 61, StatusViewClose = 62, EncoderToolOpen = 63, EncoderToolClose = 64;
}
} // namespace

PrintCommands::PrintCommands(ClientServices& client) : client_(client) {}
PrintCommands::~PrintCommands() = default;

// `preview_` outlives its window, so a preview that was closed and kept hidden also yields null
// here.
MyEditChild3* PrintCommands::Preview() const {
    return preview_ && preview_->IsOpen() ? preview_.get() : nullptr;
}

void PrintCommands::OnCommand(int id) {
    switch (id) {
    case cmd::PrintTitle: CmPrintTitle(); break;
    case cmd::PrintPreview: CmPreview(false); break;
    case cmd::Print: CmPrint(); break;
    default: break;
    }
}

bool PrintCommands::OnNotification(int) { return false; }

// Returns false at once without an open preview, so every key then goes to the rest of the shell.
// Ctrl combinations other than Ctrl+F4 are passed on too. Up and Down turn a whole page, as Page
// Up and Page Down do.
bool PrintCommands::OnKey(int vk, bool ctrl) {
    MyEditChild3* preview = Preview();
    if (!preview) return false;
    if ((vk == gui::vk::Escape && !ctrl) || (vk == gui::vk::F4 && ctrl)) {
        ClosePreview();
        return true;
    }
    if (ctrl) return false;
    switch (vk) {
    case gui::vk::Add:
    case gui::vk::OemPlus: preview->ZoomIn(); return true;
    case gui::vk::Subtract:
    case gui::vk::OemMinus: preview->ZoomOut(); return true;
    case gui::vk::Prior:
    case gui::vk::Up: preview->OnVScroll(gui::ScrollAction::PageUp, 0); return true;
    case gui::vk::Next:
    case gui::vk::Down: preview->OnVScroll(gui::ScrollAction::PageDown, 0); return true;
    case gui::vk::Home: preview->OnVScroll(gui::ScrollAction::Top, 0); return true;
    case gui::vk::End: preview->OnVScroll(gui::ScrollAction::Bottom, 0); return true;
    default: return false;
    }
}

// The full ladder range, rows 1 to `kLadderLines`, which the print dialog later narrows with
// `Commit`.
void PrintCommands::ResetRange() {
    settings_.printFrom = 1;
    settings_.printTo = kLadderLines;
}

void PrintCommands::ClosePreview() {
    if (Preview()) gui::Window::Send(preview_.get(), kPreviewClose, kFamilyPreview);
}

void PrintCommands::RefreshPreview() {
    if (Preview()) gui::Window::Send(preview_.get(), kPreviewRefresh, kFamilyPreview);
}

void PrintCommands::CmPrintTitle() {
    client_.CloseFindReplace();
    AppDocument& doc = TheDocument();
    const HistoryStep step(doc.history);
    FilePrintTitleDialog dialog(client_.DialogParent(), doc.header.title);
    if (dialog.Execute() != gui::IdOk) return;
    // Runs only after OK. The preview is told to redraw because its title block shows these
    // fields.
    doc.header.modified = true;
    RefreshPreview();
}

// `busy` is held across the dialog and the printout. It is cleared before `CmPreview`, which keeps
// its own `BusyScope` for the preview's setup.
void PrintCommands::CmPrint() {
    ShellState& state = client_.State();
    state.busy = true;
    client_.CloseFindReplace();
    const bool ladder = TheDocument().header.kind == DocumentKind::PlcLadder;
    int result = gui::IdCancel;
    {
        FilePrintDialog dialog(client_.DialogParent(), settings_, ladder);
        result = dialog.Execute();
        if (result == gui::IdOk) {
            // The printout runs while the dialog still holds the fields it commits.
            dialog.Commit();
            PrintOut();
            RefreshPreview();
        }
    }
    state.busy = false;
    // `kPreview` is the dialog's own result for its preview button, returned after it has
    // committed. The preview therefore opens with `fromPrintDialog` true and keeps the committed
    // row range.
    if (result == FilePrintDialog::kPreview) CmPreview(true);
}

// Gathers into `PrintSource` pointers to the document and to locals (plan, used blocks,
// pass-through links). `src` is valid only until this function returns, so every page is drawn
// inside it.
void PrintCommands::PrintOut() {
    const AppDocument& doc = TheDocument();
    const bool ladder = doc.header.kind == DocumentKind::PlcLadder;
    PrintSource src;
    src.settings = &settings_;
    src.title = &doc.header.title;
    PagePlan plan;
    UsedBlocks used;
    PassThrough passThrough{};
    if (ladder) {
        plan = LadderPagePlan(settings_);
        used = FindUsedBlocks(doc.program);
        // Without printed comments `passThrough` stays value-initialised, because no comment rows
        // are laid out.
        if (settings_.printComments) passThrough = FindPassThrough(doc.program, doc.header.commentCount);
        src.program = &doc.program;
        src.commentCount = doc.header.commentCount;
        src.used = &used;
        src.passThrough = &passThrough;
    } else {
        plan = ParameterPagePlan(settings_.printTitle, doc.params.parameterCount);
        src.parameters = &doc.params;
    }
    src.plan = &plan;

    gui::PrintJob job;
    const std::string name = ResText(ladder ? res::kStrLadderPrintJob : res::kStrParameterPrintJob);
    // Printing to a file proposes the document's own name beside it.
    std::string base = doc.header.fileName;
    // The last four characters are dropped as an extension: "line1.abc" becomes "line1" and the
    // proposal "line1.pdf" in the document's folder. A name of four characters or fewer is kept
    // whole.
    if (base.size() > 4) base.resize(base.size() - 4);
    const std::string pdf = (std::filesystem::path(doc.header.folder) / (base + ".pdf")).string();
    // A cancelled print dialog ends the print quietly.
    if (!job.ChoosePrinter(client_.DialogParent(), name, pdf)) return;
    // The geometry depends on the chosen printer's resolution, so it can only be built after
    // `ChoosePrinter`.
    const PageGeometry geometry = PaperGeometry(job.DpiX(), job.DpiY());
    gui::Dialog wait(client_.DialogParent(), kDlgWait);
    wait.Create();
    if (job.Begin()) {
        // Pages run from 0 to `totalPages - 1`. `NewPage` is called only before the second and
        // later pages.
        for (int page = 0; page < plan.totalPages; ++page) {
            if (page > 0) job.NewPage();
            DrawPrintPage(job.Page(), geometry, src, page);
        }
        job.End();
        wait.Destroy();
        return;
    }
    wait.Destroy();
    // Nothing came out: the user would otherwise wait at the printer for it.
    gui::Beep();
    gui::MessageBox(ResText(res::kStrPrintNotStarted), ResText(res::kStrErrorMessage), gui::MbOk | gui::MbIconError);
}

// Clears `putAway_`, then records only what this call closes. The tool bar is undocked only when
// it is visible and the screen is at most `kLowScreen` high: 600 pixels qualifies, 768 does not.
void PrintCommands::PutAwayForPreview() {
    ShellState& state = client_.State();
    putAway_ = PutAway{};
    if (gui::FrameWindow* frame = client_.Frame()) {
        const int bar = client_.LadderToolBar();
        if (frame->ToolBarVisible(bar) && gui::Screen().height <= kLowScreen) {
            frame->UndockToolBar(bar);
            putAway_.ladderTools = true;
        }
    }
    client_.CloseFindReplace();
    const bool simulating = state.simulatorMode && state.simulationRunning;
    // Tool windows are closed only for a ladder document while a simulation runs or monitor mode
    // is on.
    if (!state.IsLadder() || !(simulating || state.monitorMode)) return;
    // The tool windows stay on top of everything; the preview needs the room.
    putAway_.simulator = !state.monitorMode;
    ViewToggles& v = state.view;
    // The assignment inside the condition records whether the window was open, so only windows
    // that were open get a Close and later an Open. The analog and encoder tools are closed only
    // in simulator mode.
    if ((putAway_.inputTool = v.inputTool)) client_.NotifyDocument(note::InputToolClose);
    if ((putAway_.statusView = v.inverterStatus)) client_.NotifyDocument(note::StatusViewClose);
    if (!putAway_.simulator) return;
    if ((putAway_.analogTool = v.analogTool)) client_.NotifyDocument(note::AnalogToolClose);
    if ((putAway_.encoderTool = v.encoderTool)) client_.NotifyDocument(note::EncoderToolClose);
}

void PrintCommands::BringBackAfterPreview() {
    ShellState& state = client_.State();
    // The record is cleared before use, so a second call restores nothing.
    const PutAway was = putAway_;
    putAway_ = PutAway{};
    // Nothing comes back for a document that is no longer a ladder, not even the undocked tool
    // bar.
    if (!state.IsLadder()) return;
    gui::FrameWindow* frame = client_.Frame();
    // The bar is docked again only if it is still floating, because it may have been docked
    // meanwhile.
    if (frame && was.ladderTools && !frame->ToolBarDocked(client_.LadderToolBar()))
        frame->DockToolBarAtBottom(client_.LadderToolBar());
    // Only into the mode they were put away in: a mode left meanwhile closed its tools for good.
    const bool sameMode = was.simulator ? state.simulatorMode && state.simulationRunning && !state.monitorMode
                                        : state.monitorMode;
    // For example, tools put away in monitor mode stay closed if monitor mode was left while the
    // preview was open.
    if (!sameMode) return;
    const ViewToggles& v = state.view;
    // A window already reopened by other means gets no second Open.
    if (was.inputTool && !v.inputTool) client_.NotifyDocument(note::InputToolOpen);
    if (was.statusView && !v.inverterStatus) client_.NotifyDocument(note::StatusViewOpen);
    if (was.analogTool && !v.analogTool) client_.NotifyDocument(note::AnalogToolOpen);
    if (was.encoderTool && !v.encoderTool) client_.NotifyDocument(note::EncoderToolOpen);
}

void PrintCommands::CmPreview(bool fromPrintDialog) {
    ShellState& state = client_.State();
    // The steps below must not meet an online cycle half way; the open preview itself holds
    // nothing, so that the monitor and the simulation go on behind it.
    BusyScope busy(state);
    // The old preview is closed before `PutAwayForPreview` clears `putAway_`, which would
    // otherwise drop what that preview put away.
    ClosePreview();
    PutAwayForPreview();
    if (!fromPrintDialog) {
        // Opened from the menu, the preview starts at row 1 and spans `kViewRows` rows.
        settings_.printFrom = 1;
        settings_.printTo = kViewRows;
    }
    // Replacing `preview_` releases the earlier, already closed window here rather than inside its
    // own close. The callback captures `this`, which owns the preview and so outlives it.
    preview_ = std::make_unique<MyEditChild3>(client_, settings_, [this] { BringBackAfterPreview(); });
    preview_->SetUp();
}
