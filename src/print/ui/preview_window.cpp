/*
 * A print preview child window that draws one page of the printout at a time on a grey ground,
 * through the same DrawPrintPage the printer uses. BuildPlan clamps the row range held in the
 * shared PrintSettings and builds the page plan, used blocks and pass-through links. The scroll
 * bar, user messages and wheel change pages through GoTo. zoom_ indexes kZoomSteps and pan_ is the
 * offset in zoomed window pixels, bounded by ClampPan after every change. open_, set by SetUp and
 * cleared by Shut, gates painting and messages.
 */
#include "print/ui/preview_window.h"

#include "gui/pictures.h"
#include "gui/surface.h"
#include "model/res_text.h"
#include "print/ui/print_page.h"
#include "shell/app_document.h"
#include "shell/client_services.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace {
// Codes of the preview message family, handled in OnUser.
constexpr int kRefresh = 1, kClose = 2, kPageUp = 3, kPageDown = 4, kSymbolsChanged = 5;
// Code passed to NotifyDocument when the preview closes.
constexpr int kDocumentRefresh = 1;
constexpr int kWidth = 785, kHeight = 500, kHeightLargeFonts = 488;
// Grey kept around a zoomed page, and how far one wheel step moves it.
constexpr int kZoomMargin = 10;
constexpr int kWheelPan = 48;
// zoom_ runs from 0, the unzoomed 1.0, to kZoomCount − 1.
constexpr int kZoomCount = static_cast<int>(std::size(MyEditChild3::kZoomSteps));
} // namespace

MyEditChild3::MyEditChild3(ClientServices& client, PrintSettings& settings, std::function<void()> onClosed)
    : gui::ChildWindow(client.Area(), gui::ChildFrame::Fixed), client_(client), settings_(settings),
      onClosed_(std::move(onClosed)) {}

// largeFonts_ is read before the window size and BuildPlan use it, and open_ is set before Show so
// the first paint draws the page and messages are handled.
void MyEditChild3::SetUp() {
    largeFonts_ = client_.State().largeFonts;
    // The page is laid out at kPreviewDpi, and Paint shrinks it onto the sheet.
    geometry_ = PaperGeometry(kPreviewDpi, kPreviewDpi);
    SetCaption(ResText(res::kStrPrintPreview));
    SetIcon(gui::Picture("ICON3"));
    SetGeometry(gui::Rect{2, 2, 2 + kWidth, 2 + (largeFonts_ ? kHeightLargeFonts : kHeight)});
    BuildPlan();
    open_ = true;
    client_.State().previewOpen = true;
    client_.SetPreviewWindow(this);
    ShowScrollBar(true);
    Show(true);
    Activate();
}

// The clamped range is written back into the shared settings. Unlike CommitRange, a reversed range
// is not swapped. Parameter documents always show all their parameters.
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
    // A rebuild always returns to page 0. The scroll range stays at least 0 even when the plan has
    // no pages.
    page_ = 0;
    SetScrollRange(0, std::max(0, plan_.totalPages - 1));
    SetScrollPos(0);
}

void MyEditChild3::GoTo(int page) {
    // Requests outside the plan, or for the current page, change nothing, so the arrows stop at
    // the first and last page. The pan is kept.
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
    // The thumb position is taken as a page number, and GoTo rejects anything outside the plan.
    case gui::ScrollAction::Track: GoTo(position); break;
    }
}

void MyEditChild3::OnUser(int code, int family) {
    // Messages of other families, and any arriving after Shut, are ignored.
    if (family != kFamilyPreview || !open_) return;
    switch (code) {
    case kRefresh:
        // Rebuilds from the current settings and document, which also returns to page 0.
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

// The open_ guard makes the steps run once, so a second call, for example OnClose after a kClose
// message, does nothing.
void MyEditChild3::Shut() {
    if (!open_) return;
    open_ = false;
    dragging_ = false;
    client_.State().previewOpen = false;
    // The pointer is cleared only while it still points here, so a preview registered since is
    // left alone.
    if (client_.PreviewWindow() == this) client_.SetPreviewWindow(nullptr);
    if (onClosed_) onClosed_();
    client_.NotifyDocument(kDocumentRefresh);
    Close();
}

void MyEditChild3::OnClose() { Shut(); }

// ---- zoom and moving a zoomed page -------------------------------------------------------------

gui::Point MyEditChild3::Middle() const {
    const gui::Rect area = ClientRect();
    return {area.Width() / 2, area.Height() / 2};
}

void MyEditChild3::ZoomIn() { ZoomTo(zoom_ + 1, Middle()); }
void MyEditChild3::ZoomOut() { ZoomTo(zoom_ - 1, Middle()); }

void MyEditChild3::ZoomTo(int step, gui::Point focus) {
    // Steps past either end clamp, so a large Ctrl+wheel turn stops at 1.0 or 4.0.
    step = std::clamp(step, 0, kZoomCount - 1);
    if (step == zoom_) return;
    // The point of the page under focus stays under it.
    const double before = Zoom();
    const double px = (focus.x + pan_.x) / before, py = (focus.y + pan_.y) / before;
    zoom_ = step;
    // Example: focus (400,250), pan (0,0), zoom 1.0 to 1.25. The page point is (400,250), which
    // becomes (500,312.5), rounded to 313, so the pan is (100,63) before clamping.
    pan_ = {static_cast<int>(std::lround(px * Zoom())) - focus.x, static_cast<int>(std::lround(py * Zoom())) - focus.y};
    ClampPan();
    Invalidate();
}

void MyEditChild3::ClampPan() {
    // Unzoomed, the page always sits at the origin; zoomed, the view may pass each sheet edge by
    // kZoomMargin zoomed pixels.
    if (zoom_ == 0) {
        pan_ = {0, 0};
        return;
    }
    const PreviewSheet sheet = PreviewSheetRect(largeFonts_);
    const gui::Rect area = ClientRect();
    auto clamp = [](int value, int low, int high) {
        // A page narrower than the window stays in its middle.
        return low > high ? (low + high) / 2 : std::clamp(value, low, high);
    };
    const double z = Zoom();
    pan_.x = clamp(pan_.x, static_cast<int>(sheet.left * z) - kZoomMargin,
                   static_cast<int>(sheet.right * z) + kZoomMargin - area.Width());
    pan_.y = clamp(pan_.y, static_cast<int>(sheet.top * z) - kZoomMargin,
                   static_cast<int>(sheet.bottom * z) + kZoomMargin - area.Height());
}

bool MyEditChild3::OnWheel(int steps, bool ctrl) {
    if (ctrl) {
        ZoomTo(zoom_ + steps, Middle());
        return true;
    }
    if (zoom_ == 0) return false; // pages, as the scroll bar's arrows
    // A zoomed page moves first; past its end the wheel turns the page.
    const int before = pan_.y;
    // Positive steps move the view up by 48 pixels each.
    pan_.y -= steps * kWheelPan;
    ClampPan();
    if (pan_.y != before) {
        Invalidate();
        return true;
    }
    const int page = page_;
    GoTo(steps > 0 ? page_ - 1 : page_ + 1);
    if (page_ != page) {
        // After a page turn the pan is pushed beyond any bound, so ClampPan shows the bottom of
        // the previous page when going up and the top of the next page when going down.
        pan_.y = steps > 0 ? 1 << 20 : -(1 << 20);
        ClampPan();
        Invalidate();
    }
    return true;
}

void MyEditChild3::OnMouseDown(gui::MouseButton button, gui::Point at) {
    // Dragging needs the left button and a zoom, because the unzoomed pan is forced to 0.
    if (button != gui::MouseButton::Left || zoom_ == 0) return;
    dragging_ = true;
    dragFrom_ = at;
}

void MyEditChild3::OnMouseMove(gui::Point at) {
    if (!dragging_) return;
    // The pan moves against the pointer so the page follows it. dragFrom_ is updated on each move
    // so that moves do not add up.
    pan_.x -= at.x - dragFrom_.x;
    pan_.y -= at.y - dragFrom_.y;
    dragFrom_ = at;
    ClampPan();
    Invalidate();
}

void MyEditChild3::OnMouseUp(gui::MouseButton button, gui::Point) {
    if (button == gui::MouseButton::Left) dragging_ = false;
}

// ---- painting ----------------------------------------------------------------------------------

void MyEditChild3::Paint(gui::Surface& s, const gui::Rect&) {
    s.FillRect(ClientRect(), gui::Color::Rgb(128, 128, 128));
    // The grey is always painted; the sheet and page only while open.
    if (!open_) return;
    // This first zoom places the white sheet in zoomed, panned window pixels.
    s.SetZoom(Zoom(), -pan_.x, -pan_.y);
    const PreviewSheet sheet = PreviewSheetRect(largeFonts_);
    s.SetPen(gui::Color::Rgb(0, 0, 0), 2);
    s.SetBrush(gui::Color::Rgb(255, 255, 255));
    s.Rectangle(sheet.left, sheet.top, sheet.right, sheet.bottom);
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
    // Drawing is clipped to the sheet so the page cannot spill into the grey.
    s.SetClip(gui::Rect{sheet.left, sheet.top, sheet.right, sheet.bottom});
    // The printer's page itself, shrunk onto the sheet: what the preview shows is what prints.
    const double z = Zoom();
    // Page pixels are scaled by sheet.scale and then by the zoom, with the origin at the sheet's
    // zoomed corner less the pan. Example: z 2.0, sheet.left 20 and pan.x 30 put the x origin at
    // 10.
    s.SetZoom(z * sheet.scale, static_cast<int>(std::lround(sheet.left * z)) - pan_.x,
              static_cast<int>(std::lround(sheet.top * z)) - pan_.y);
    DrawPrintPage(s, geometry_, src, page_);
    s.ClearClip();
    s.ClearZoom();
}
