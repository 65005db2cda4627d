#include "print/page_layout.h"

#include <algorithm>
#include <cmath>

namespace {

// Largest rows the preview gives a ladder or parameter row, so that a short page does not spread.
constexpr int kPreviewLadderRowCap = 20;
constexpr int kPreviewParameterRowCap = 14;

// The title block's lines from the pitches and paddings of a target.
void PlaceTitle(PageGeometry& g, int top, int pad, int line, int rulePad, int remarkLine) {
    g.titleTop = top;
    g.titleFirst = top + pad;
    g.titleLine = line;
    g.titleRule = g.titleFirst + 3 * line + rulePad;
    g.remarkTop = g.titleRule + rulePad;
    g.remarkLine = remarkLine;
    g.titleBottom = g.remarkTop + 4 * remarkLine + pad;
}

int RowsPerPage(ListingKind kind, bool title) {
    if (kind == ListingKind::Ladder) return title ? 12 : 16;
    return title ? 24 : 27;
}

} // namespace

int PageGeometry::X(double units) const { return left + static_cast<int>(std::lround(units * scale.unit)); }

PageGeometry PaperGeometry(int dpiX, int dpiY) {
    PageGeometry g;
    g.scale = ScaleForResolution(dpiX, dpiY);
    const double unit = g.scale.unit;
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
    return s;
}

PageGeometry PreviewGeometry(bool largeFonts) {
    PageGeometry g;
    g.preview = true;
    g.scale = PreviewScale();
    const PreviewSheet sheet = PreviewSheetRect(largeFonts);
    const int width = static_cast<int>(std::lround(kLayoutWidth * g.scale.unit));
    g.left = sheet.left + (sheet.right - sheet.left - width) / 2;
    g.top = sheet.top;
    // Inside the sheet's thick edge.
    g.bottom = sheet.bottom - 2;
    const int shift = largeFonts ? 5 : 0;
    g.originTitle = g.scale.originTitle - shift;
    g.originPlain = g.scale.originPlain - shift;

    // Pitches are the font heights themselves: at this scale there is no pixel to spare.
    PlaceTitle(g, g.top + 4, 2, g.FontHeight(12) + 1, 2, g.FontHeight(10) + 1);
    g.pageNumberTop = g.top + 4;
    g.header = g.FontHeight(12) + 3;
    for (int title = 0; title < 2; ++title) {
        const int room = g.bottom - g.Origin(title != 0) - g.header;
        g.ladderRow[title] = std::min(kPreviewLadderRowCap, room / RowsPerPage(ListingKind::Ladder, title != 0));
        g.parameterRow[title] =
            std::min(kPreviewParameterRowCap, room / RowsPerPage(ListingKind::Parameters, title != 0));
    }
    // Label on top, the element right under it; the symbol follows the label on its line.
    g.shape.label = 0;
    g.shape.half = 3;
    g.shape.mid = g.FontHeight(10) + g.shape.half;
    g.shape.symbol = 0;
    g.shape.symbolBeside = true;
    g.shape.commentLine = g.FontHeight(9);
    g.shape.commentColumns = 2;
    g.blocksTop[1] = g.titleBottom + 2;
    g.blocksTop[0] = g.top + 4;
    g.blocksHeading = g.FontHeight(16) + 1;
    g.blocksTitles = g.FontHeight(12) + 2;
    // The mode texts' cells overlap by their empty top pixel so that 44 lines fit under a title.
    g.blockLine = g.FontHeight(10);
    g.blockExtraLine = g.FontHeight(9);
    g.sectionGap = 1;
    return g;
}

std::vector<BlockSlot> FunctionBlockSlots() {
    std::vector<BlockSlot> slots;
    for (int k = 0; k < kFunctionBlockKinds; ++k) {
        const auto kind = static_cast<FunctionBlockKind>(k);
        for (int n = 1; n <= kReachableBlocks[static_cast<std::size_t>(k)]; ++n)
            slots.push_back({kind, n, kind == FunctionBlockKind::ControlBlock ? 3 : 1});
    }
    return slots;
}

PageLayout LayOutPage(const PageGeometry& g, const PagePlan& plan, bool title, int page) {
    PageLayout l;
    l.title = title;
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
            const int height = g.blockLine + (slots[i].lines - 1) * g.blockExtraLine;
            l.rows.push_back({y, y + height});
            y += height;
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
    for (int i = 0; i < plan.RowsOnPage(page); ++i, y += row) l.rows.push_back({y, y + row});
    l.frame = {origin, y};
    return l;
}
