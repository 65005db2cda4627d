#include "print/ui/preview_window.h"

#include "app/app_document.h"
#include "app/my_edit_client.h"
#include "gui/surface.h"
#include "model/res_text.h"
#include "print/ui/print_page.h"

namespace {
constexpr int kRefresh = 1, kClose = 2, kPageUp = 3, kPageDown = 4, kSymbolsChanged = 5;
constexpr gui::Rect kPaper{120, 10, 637, 465};
// Where the page's layout starts inside the white sheet.
constexpr int kMarginLeft = 10, kMarginTop = 8;
constexpr int kDocumentRefresh = 1;
} // namespace

MyEditChild3::MyEditChild3(MyEditClient& client, PrintSettings& settings)
    : gui::ChildWindow(&client), client_(client), settings_(settings) {}

void MyEditChild3::SetUp() {
    SetCaption(ResText(res::kStrPrintPreview));
    SetGeometry(gui::Rect{2, 2, 2 + 785, 2 + 500});
    BuildPlan();
    open_ = true;
    client_.State().previewOpen = true;
    Show(true);
    ShowScrollBar(true);
    OnActivate();
}

void MyEditChild3::BuildPlan() {
    const AppDocument& doc = TheDocument();
    if (doc.header.kind == DocumentKind::PlcLadder) {
        const RowRange r = ClampPreviewRange(
            settings_.printFrom, settings_.printTo,
            LastUsedRow(doc.program, doc.header.commentCount, settings_.printComments));
        settings_.printFrom = r.first;
        settings_.printTo = r.last;
        plan_ = LadderPagePlan(settings_);
        used_ = FindUsedBlocks(doc.program);
        passThrough_ = settings_.printComments ? FindPassThrough(doc.program, doc.header.commentCount)
                                               : PassThrough{};
    } else {
        settings_.printFrom = 1;
        settings_.printTo = doc.params.parameterCount;
        plan_ = ParameterPagePlan(settings_.printTitle, doc.params.parameterCount);
    }
    page_ = 0;
    SetScrollRange(0, std::max(0, plan_.totalPages - 1));
    SetScrollPos(0);
}

void MyEditChild3::OnActivate() {
    // The online tick stays away while the preview is in front.
    client_.State().busy = true;
    client_.SetPreviewWindow(this);
}

void MyEditChild3::GoTo(int page) {
    if (page < 0 || page >= plan_.totalPages || page == page_) return;
    page_ = page;
    SetScrollPos(page_);
    Invalidate();
}

void MyEditChild3::OnVScroll(gui::ScrollAction action, int position) {
    switch (action) {
    case gui::ScrollAction::LineUp:
    case gui::ScrollAction::PageUp: GoTo(page_ - 1); break;
    case gui::ScrollAction::LineDown:
    case gui::ScrollAction::PageDown: GoTo(page_ + 1); break;
    case gui::ScrollAction::Top: GoTo(0); break;
    case gui::ScrollAction::Bottom: GoTo(plan_.totalPages - 1); break;
    case gui::ScrollAction::Track: GoTo(position); break;
    }
}

void MyEditChild3::OnUser(int code, int family) {
    if (family != kFamilyPreview) return;
    switch (code) {
    case kRefresh:
        BuildPlan();
        Invalidate();
        break;
    case kClose: Shut(); break;
    case kPageUp: GoTo(page_ - 1); break;
    case kPageDown: GoTo(page_ + 1); break;
    case kSymbolsChanged: Invalidate(); break;
    default: break;
    }
}

void MyEditChild3::Shut() {
    if (!open_) return;
    open_ = false;
    client_.State().busy = false;
    client_.State().previewOpen = false;
    client_.SetPreviewWindow(nullptr);
    client_.NotifyDocument(kDocumentRefresh);
    Close();
}

void MyEditChild3::OnClose() { Shut(); }

void MyEditChild3::Paint(gui::Surface& s, const gui::Rect&) {
    const gui::Rect area = ClientRect();
    s.FillRect(area, gui::Color::Rgb(128, 128, 128));
    const PageScale scale = PreviewScale();
    s.SetPen(gui::Color::Rgb(0, 0, 0), std::max(1, static_cast<int>(3 * scale.pen + 0.5)));
    s.SetBrush(gui::Color::Rgb(255, 255, 255));
    s.Rectangle(kPaper.left, kPaper.top, kPaper.right, kPaper.bottom);
    const AppDocument& doc = TheDocument();
    PrintSource src;
    src.settings = &settings_;
    src.plan = &plan_;
    src.title = &doc.header.title;
    if (plan_.kind == ListingKind::Ladder) {
        src.program = &doc.program;
        src.commentCount = doc.header.commentCount;
        src.used = &used_;
        src.passThrough = &passThrough_;
    } else {
        src.parameters = &doc.params;
    }
    s.SetClip(kPaper);
    DrawPrintPage(s, scale, kPaper.left + kMarginLeft, kPaper.top + kMarginTop, src, page_);
    s.ClearClip();
}
