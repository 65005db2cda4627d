#include "print/ui/print_commands.h"

#include "app/app_document.h"
#include "app/command_table.h"
#include "app/my_edit_client.h"
#include "gui/dialog.h"
#include "gui/print_job.h"
#include "model/res_text.h"
#include "print/ui/preview_window.h"
#include "print/ui/print_dialogs.h"
#include "print/ui/print_page.h"

namespace {
constexpr int kPreviewRefresh = 1, kPreviewClose = 2;
constexpr int kDlgWait = 4;
} // namespace

PrintCommands::PrintCommands(MyEditClient& client) : client_(client) {}
PrintCommands::~PrintCommands() = default;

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

void PrintCommands::RefreshPreview() {
    if (Preview()) gui::Window::Send(preview_.get(), kPreviewRefresh, kFamilyPreview);
}

void PrintCommands::CmPrintTitle() {
    client_.CloseFindReplace();
    AppDocument& doc = TheDocument();
    const HistoryStep step(doc.history);
    FilePrintTitleDialog dialog(&client_, doc.header.title);
    if (dialog.Execute() != gui::IdOk) return;
    doc.header.modified = true;
    RefreshPreview();
}

void PrintCommands::CmPrint() {
    ShellState& state = client_.State();
    state.busy = true;
    client_.CloseFindReplace();
    const bool ladder = TheDocument().header.kind == DocumentKind::PlcLadder;
    bool previewOpened = false;
    {
        FilePrintDialog dialog(&client_, settings_, ladder);
        const int result = dialog.Execute();
        if (result == FilePrintDialog::kPreview) {
            CmPreview(true);
            previewOpened = true;
        } else if (result == gui::IdOk) {
            // The printout runs while the dialog still holds the fields it commits.
            dialog.Commit();
            PrintOut();
            RefreshPreview();
        }
    }
    state.ctrlHeld = false;
    if (!previewOpened) state.busy = false;
}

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
    const std::string name =
        ResText(ladder ? res::kStrLadderPrintJob : res::kStrParameterPrintJob);
    // A cancelled print dialog ends the print quietly.
    if (!job.ChoosePrinter(&client_, name)) return;
    const PageScale scale = ScaleForResolution(job.DpiX(), job.DpiY());
    gui::Dialog wait(&client_, kDlgWait);
    wait.Create();
    if (job.Begin()) {
        for (int page = 0; page < plan.totalPages; ++page) {
            if (page > 0) job.NewPage();
            DrawPrintPage(job.Page(), scale, 0, 0, src, page);
        }
        job.End();
    }
    wait.Destroy();
}

void PrintCommands::CmPreview(bool fromPrintDialog) {
    ShellState& state = client_.State();
    state.busy = true;
    if (Preview()) gui::Window::Send(preview_.get(), kPreviewClose, kFamilyPreview);
    client_.CloseFindReplace();
    if (!fromPrintDialog) {
        settings_.printFrom = 1;
        settings_.printTo = kViewRows;
    }
    preview_ = std::make_unique<MyEditChild3>(client_, settings_);
    preview_->SetUp();
}
