/*
 * Turns a resolution's scale into page measures and lays out each printed page from them.
 * PaperGeometry rounds each measure from layout units to device pixels. LayOutPage then stacks the
 * bands of one page of a PagePlan downwards from those measures, as the function block page or as
 * a listing page.
 */
#include "print/page_layout.h"

#include <algorithm>
#include <cmath>

namespace {

// The title block's lines from the pitches and paddings of a target.
void PlaceTitle(PageGeometry& g, int top, int pad, int line, int rulePad, int remarkLine) {
    // In units with a unit of 1: the first line at 3, the rule at 3 + 69 + 2 = 74, "Remark" at 76
    // and the bottom at 76 + 4 × 19 + 3 = 155.
    g.titleTop = top;
    g.titleFirst = top + pad;
    g.titleLine = line;
    g.titleRule = g.titleFirst + 3 * line + rulePad;
    g.remarkTop = g.titleRule + rulePad;
    g.remarkLine = remarkLine;
    g.titleBottom = g.remarkTop + 4 * remarkLine + pad;
}

} // namespace

// With a scale.unit of 1.5, 100 units land 150 pixels right of left.
int PageGeometry::X(double units) const { return left + static_cast<int>(std::lround(units * scale.unit)); }

PageGeometry PaperGeometry(int dpiX, int dpiY) {
    PageGeometry g;
    g.scale = ScaleForResolution(dpiX, dpiY);
    const double unit = g.scale.unit;
    // Each measure is rounded on its own, so a sum of rounded parts can differ by a pixel from a
    // rounded sum.
    auto u = [unit](double v) { return static_cast<int>(std::lround(v * unit)); };
    // The title block stays above the lowest ladder start of all sets (160 units at 180 dpi).
    PlaceTitle(g, 0, u(3), u(23), u(2), u(19));
    g.pageNumberTop = u(8);
    g.originTitle = g.scale.originTitle;
    g.originPlain = g.scale.originPlain;
    g.header = u(36);
    // 16 rows of 70 units below the lowest start without title block still end inside 10.5
    // inches, the printable height of a letter sheet.
    g.ladderRow[0] = g.ladderRow[1] = u(70);
    g.parameterRow[0] = g.parameterRow[1] = u(38);
    g.shape.label = u(3);
    g.shape.mid = u(33);
    g.shape.half = u(10);
    g.shape.symbol = u(46);
    g.shape.commentLine = u(17);
    // The function block page starts ten units below the title block when there is one, and eight
    // units from the top otherwise.
    g.blocksTop[1] = g.titleBottom + u(10);
    g.blocksTop[0] = u(8);
    g.blocksHeading = g.FontHeight(16) + u(2);
    g.blocksTitles = g.FontHeight(12) + u(4);
    g.blockLine = u(24);
    g.blockExtraLine = u(18);
    g.sectionGap = u(5);
    return g;
}

PreviewSheet PreviewSheetRect(bool largeFonts) {
    PreviewSheet s;
    if (largeFonts) s.bottom = 459;
    // The sheet keeps the window's height and the page's proportions, about the window's middle.
    constexpr int kMiddle = 378;
    const int height = s.bottom - s.top;
    // With the default sheet: height 455, width round(455 × 7.77 / 10.5) = 337, left 378 − 168 =
    // 210, right 547, and scale 455 / 6300 ≈ 0.072.
    const int width = static_cast<int>(std::lround(height * kPrintableWidthInches / kPrintableHeightInches));
    s.left = kMiddle - width / 2;
    s.right = s.left + width;
    s.scale = height / (kPrintableHeightInches * kPreviewDpi);
    return s;
}

std::vector<BlockSlot> FunctionBlockSlots() {
    std::vector<BlockSlot> slots;
    for (int k = 0; k < kFunctionBlockKinds; ++k) {
        const auto kind = static_cast<FunctionBlockKind>(k);
        // Kinds in enum order, each numbered from 1 up to its reachable count.
        for (int n = 1; n <= kReachableBlocks[static_cast<std::size_t>(k)]; ++n)
            slots.push_back({kind, n, kind == FunctionBlockKind::ControlBlock ? 3 : 1});
    }
    return slots;
}

PageLayout LayOutPage(const PageGeometry& g, const PagePlan& plan, bool title, int page) {
    PageLayout l;
    l.title = title;
    // A page outside the plan keeps only the title flag, with every band empty.
    if (page < 0 || page >= plan.totalPages) return l;
    if (title)
        l.titleBlock = {g.titleTop, g.titleBottom};
    else
        l.pageNumber = {g.pageNumberTop, g.pageNumberTop + g.FontHeight(10)};

    if (plan.kind == ListingKind::Ladder && plan.IsFunctionBlockPage(page)) {
        int y = g.blocksTop[title ? 1 : 0];
        l.heading = {y, y + g.blocksHeading};
        l.columnTitles = {l.heading.bottom, l.heading.bottom + g.blocksTitles};
        y = l.columnTitles.bottom;
        const std::vector<BlockSlot> slots = FunctionBlockSlots();
        for (std::size_t i = 0; i < slots.size(); ++i) {
            // A control block takes blockLine + 2 × blockExtraLine; a one-line block takes
            // blockLine.
            const int height = g.blockLine + (slots[i].lines - 1) * g.blockExtraLine;
            l.rows.push_back({y, y + height});
            y += height;
            // After the last slot of a kind, its index goes into sectionEnds and the gap goes
            // below it.
            if (i + 1 == slots.size() || slots[i + 1].kind != slots[i].kind) {
                l.sectionEnds.push_back(static_cast<int>(i));
                y += g.sectionGap;
            }
        }
        return l;
    }

    const bool ladder = plan.kind == ListingKind::Ladder;
    const int origin = g.Origin(title);
    const int row = (ladder ? g.ladderRow : g.parameterRow)[title ? 1 : 0];
    l.header = {origin, origin + g.header};
    int y = l.header.bottom;
    // Rows follow the header directly, each the pitch of the listing kind and title state; the
    // frame then spans the header and the rows.
    for (int i = 0; i < plan.RowsOnPage(page); ++i, y += row) l.rows.push_back({y, y + row});
    l.frame = {origin, y};
    return l;
}
