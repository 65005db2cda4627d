/*
 * Draws one printed page onto a drawing surface. `DrawPrintPage` checks the page number, asks
 * `LayOutPage` for the page's bands, and draws the title area. It then draws a parameter list
 * page, a function block page or a ladder page, as the plan decides. `Page` wraps the surface with
 * the geometry: horizontal positions are given in layout units and mapped through `g.X`, while
 * vertical positions come from the layout's bands as device pixels. Font sizes become pixel
 * heights and pen widths are scaled by the geometry.
 */
#include "print/ui/print_page.h"

#include "model/res_text.h"
#include "params/parameter_set.h"

#include <algorithm>
#include <cstdio>

namespace {

constexpr gui::Color kBlack = gui::Color::Rgb(0, 0, 0);
// Used only for element symbols, which `LabelAndSymbol` prints under the labels.
constexpr gui::Color kBlue = gui::Color::Rgb(0, 0, 255);

constexpr const char* kCourier = "Courier New";
constexpr const char* kTimes = "Times New Roman";

// Ladder columns in layout units.
constexpr int kLineColumn = 80;
constexpr int kRail = 90;  // left rail
// The three contact cells start at 90, 290 and 490. The coil area starts at 690, with its circle
// between 780 and 808 and the right rail at 880.
constexpr int kCell = 200; // one contact and the connector at its right end
constexpr int kContactLeft = 88, kContactRight = 108;
constexpr int kCoil = kRail + 3 * kCell;
constexpr int kCoilLeft = kCoil + 90, kCoilRight = kCoil + 118;
constexpr int kRightRail = 880;
constexpr int kCommentLeft = kRail + 12;

// Function block page columns: Function, Label, Mode, Preset Value, Used.
constexpr int kBlockColumns[] = {0, 110, 180, 620, 852};

class Page {
public:
    Page(gui::Surface& s, const PageGeometry& g) : s_(s), g_(g) {}

    const PageGeometry& G() const { return g_; }
    int X(double u) const { return g_.X(u); }
    // At least one pixel, so a tiny scale never produces a zero-height font.
    int Cell(int size) const { return std::max(1, g_.FontHeight(size)); }
    void Font(const char* face, int size, bool bold = false) {
        gui::Font f;
        f.face = face;
        f.height = Cell(size);
        f.weight = bold ? 700 : 400;
        s_.SetFont(f);
    }
    void Pen(double width, gui::PenStyle style = gui::PenStyle::Solid) {
        // At least one pixel wide, so thin lines survive a small pen scale.
        s_.SetPen(kBlack, std::max(1, static_cast<int>(width * g_.scale.pen)), style);
    }
    void HLine(double u1, double u2, int y) { s_.Line(X(u1), y, X(u2), y); }
    void VLine(double u, int y1, int y2) { s_.Line(X(u), y1, X(u), y2); }
    void Line(int x1, int y1, int x2, int y2) { s_.Line(x1, y1, x2, y2); }
    // The outline runs on the given edges, where the lines that meet it end.
    void Box(double l, int top, double r, int bottom) {
        s_.SetNoBrush();
        s_.Rectangle(X(l), top, X(r) + 1, bottom + 1);
    }
    void Ellipse(int l, int t, int r, int b) {
        s_.SetNoBrush();
        s_.Ellipse(l, t, r, b);
    }
    int Width(const std::string& text) { return s_.TextExtent(text).cx; }
    void Text(int x, int y, const std::string& text, gui::Color c = kBlack) {
        s_.SetTextColor(c);
        s_.Text(x, y, text);
    }
    // Text held between x and right (device pixels).
    void TextFit(int x, int y, int right, const std::string& text, gui::Color c = kBlack) {
        s_.SetTextColor(c);
        s_.TextFit(x, y, right - x, text);
    }
    // Top of a line of font size n centred in a band of the given height.
    int Centred(int top, int height, int size) const { return top + (height - Cell(size)) / 2; }

private:
    gui::Surface& s_;
    const PageGeometry& g_;
};

// Without a title block only the page-number text is drawn, right-aligned 10 units from the page
// edge. With a title block, three rows show a label and a field on each side of the rule at 600.
// The right-hand fields are the version, the date and the page number, with the three remark lines
// below.
void TitleArea(Page& p, const PrintSource& src, const PageLayout& l, int page) {
    const PageGeometry& g = p.G();
    // `page` counts from 0, the printed number from 1.
    const std::string number = PageNumberText(page + 1, src.plan->totalPages);
    if (!l.title) {
        p.Font(kCourier, 10);
        const std::string text = ResText(7008) + number;
        p.Text(p.X(kLayoutWidth - 10) - p.Width(text), l.pageNumber.top, text);
        return;
    }
    const TitleBlock& t = *src.title;
    p.Pen(3);
    p.Box(0, l.titleBlock.top, kLayoutWidth, l.titleBlock.bottom);
    p.VLine(600, l.titleBlock.top, g.titleRule);
    p.HLine(0, kLayoutWidth, g.titleRule);
    p.Font(kCourier, 12);
    const int labels[] = {7001, 7002, 7003};
    const TitleField fields[] = {TitleField::Title, TitleField::CompanyName, TitleField::Programmer};
    const int rightLabels[] = {7005, 7006, 7007};
    for (int i = 0; i < 3; ++i) {
        const int y = p.Centred(g.titleFirst + i * g.titleLine, g.titleLine, 12);
        p.Text(p.X(10), y, ResText(labels[i]));
        p.TextFit(p.X(190), y, p.X(596), t[fields[i]]);
        p.Text(p.X(610), y, ResText(rightLabels[i]));
        p.TextFit(p.X(720), y, p.X(kLayoutWidth - 4), i == 0   ? t[TitleField::Version]
                                                      : i == 1 ? t[TitleField::Date]
                                                               : number);
    }
    p.Font(kCourier, 10);
    p.Text(p.X(10), p.Centred(g.remarkTop, g.remarkLine, 10), ResText(7004));
    const TitleField remarks[] = {TitleField::Remark1, TitleField::Remark2, TitleField::Remark3};
    for (int i = 0; i < 3; ++i)
        p.TextFit(p.X(40), p.Centred(g.remarkTop + (i + 1) * g.remarkLine, g.remarkLine, 10),
                  p.X(kLayoutWidth - 4), t[remarks[i]]);
}

// The kind byte, followed by the number byte as a second character except for 'D' and 'd', which
// print their kind alone.
std::string ElementLabel(std::uint8_t kind, std::uint8_t number) {
    std::string text(1, static_cast<char>(kind));
    if (kind != 'D' && kind != 'd') text += static_cast<char>(number);
    return text;
}

const std::string* SymbolOf(const PrintSource& src, std::uint8_t kind, std::uint8_t number) {
    // Returns null when symbols are off, the element has no symbol index, or its symbol is empty.
    if (!src.settings->printSymbols) return nullptr;
    const int index = SymbolIndex(kind, number);
    if (index < 0) return nullptr;
    const std::string& symbol = src.program->symbols.symbols[static_cast<std::size_t>(index)];
    return symbol.empty() ? nullptr : &symbol;
}

// The label centred over an element (the coil's output type after it), and the symbol under it.
// left..right is the room of the element's cell.
void LabelAndSymbol(Page& p, const PrintSource& src, const Band& row, double centre, double left,
                    double right, std::uint8_t kind, std::uint8_t number, const char* mark) {
    const LadderRowShape& shape = p.G().shape;
    // A 6-unit gap, kept at one pixel or more.
    const int gap = std::max(1, p.X(6) - p.X(0));
    p.Font(kCourier, 10);
    const std::string label = ElementLabel(kind, number);
    const int labelX = p.X(centre) - p.Width(label) / 2;
    p.Text(labelX, row.top + shape.label, label);
    if (mark) p.Text(labelX + p.Width(label) + gap, row.top + shape.label, mark);
    const std::string* symbol = SymbolOf(src, kind, number);
    if (!symbol) return;
    p.Font(kCourier, 9);
    // Centred under the element, but never left of the cell's room, and cut at `right`.
    const int x = std::max(p.X(left), p.X(centre) - p.Width(*symbol) / 2);
    p.TextFit(x, row.top + shape.symbol, p.X(right), *symbol, kBlue);
}

// Draws the three contact cells and then the coil. A blank cell is skipped. '-' is a plain wire
// across the whole cell, and any other kind is a contact whose two uprights sit 88 and 108 units
// into the cell. A lowercase kind also gets a diagonal. Example, slot 1: uprights at 378 and 398,
// label centred at 388.
void ProgramRow(Page& p, const PrintSource& src, const Band& row, int line) {
    const LadderLine& l = src.program->lines[static_cast<std::size_t>(line)];
    const LadderRowShape& shape = p.G().shape;
    const int mid = row.top + shape.mid;
    const int up = mid - shape.half, down = mid + shape.half;
    for (int slot = 0; slot < 3; ++slot) {
        const int x = kRail + slot * kCell;
        const std::uint8_t kind = l.ContactKind(slot);
        if (kind == kBlank) continue;
        p.Pen(2);
        if (kind == '-') {
            p.HLine(x, x + kCell, mid);
            continue;
        }
        p.HLine(x, x + kContactLeft, mid);
        p.VLine(x + kContactLeft, up, down);
        p.VLine(x + kContactRight, up, down);
        p.HLine(x + kContactRight, x + kCell, mid);
        if (kind >= 'a' && kind <= 'z') p.Line(p.X(x + kContactRight), up, p.X(x + kContactLeft), down);
        LabelAndSymbol(p, src, row, x + (kContactLeft + kContactRight) / 2.0, x + 2, x + kCell - 10, kind,
                       l.ContactNumber(slot), nullptr);
    }
    p.Pen(2);
    // Each connector sits at its cell's right end (290, 490, 690). A through connector spans the
    // whole row, a junction runs from the middle down, and an end runs from the top to the middle.
    for (int slot = 0; slot < 3; ++slot) {
        const int x = kRail + (slot + 1) * kCell;
        switch (l.Connector(slot)) {
        case kGlyphVerticalThrough: p.VLine(x, row.top, row.bottom); break;
        case kGlyphJunctionDown: p.VLine(x, mid, row.bottom); break;
        case kGlyphVerticalEnd: p.VLine(x, row.top, mid); break;
        default: break;
        }
    }
    // Without a coil, the rungs end at the last cell's right edge.
    if (l.CoilKind() == kBlank) return;
    p.HLine(kCoil, kCoilLeft, mid);
    p.Ellipse(p.X(kCoilLeft), up, p.X(kCoilRight), down + 1);
    p.HLine(kCoilRight, kRightRail, mid);
    // Any coil type other than the three named ones is marked "[".
    const char* mark = l.CoilType() == kCoilTypeRising    ? "^"
                       : l.CoilType() == kCoilTypeFalling ? "v"
                       : l.CoilType() == kCoilTypePulse   ? "P"
                                                          : "[";
    LabelAndSymbol(p, src, row, (kCoilLeft + kCoilRight) / 2.0, kCoil + 2, kRightRail - 4, l.CoilKind(),
                   l.CoilNumber(), mark);
}

// Draws a comment row's text lines, then continues the ladder's vertical links across it at the
// connector positions where the pass-through table marks them.
void CommentRow(Page& p, const PrintSource& src, const Band& row, int viewRow) {
    const CommentBlock& c = src.program->comments[static_cast<std::size_t>(viewRow)];
    const LadderRowShape& shape = p.G().shape;
    // The four lines one under the other, as the ladder window shows them.
    const int first = row.top + (row.Height() - kCommentLines * shape.commentLine) / 2;
    p.Font(kCourier, 9);
    for (int i = 0; i < kCommentLines; ++i)
        p.TextFit(p.X(kCommentLeft), first + i * shape.commentLine, p.X(kRightRail - 8),
                  c.lines[static_cast<std::size_t>(i)]);
    p.Pen(2);
    for (int slot = 0; slot < 3; ++slot)
        if (src.passThrough && (*src.passThrough)[static_cast<std::size_t>(viewRow)][static_cast<std::size_t>(slot)])
            p.VLine(kRail + (slot + 1) * kCell, row.top, row.bottom);
}

// Row `i` of the layout shows ladder row `FirstRowOfPage(page) + i`, which `LadderRowAt` resolves
// to either a comment or a program line. A resolved line outside 0 to `kLadderLines - 1` prints
// only its number.
void LadderPage(Page& p, const PrintSource& src, const PageLayout& l, int page) {
    const PagePlan& plan = *src.plan;
    p.Pen(3);
    p.Box(0, l.frame.top, kLayoutWidth, l.frame.bottom);
    p.HLine(0, kLayoutWidth, l.header.bottom);
    p.VLine(kLineColumn, l.frame.top, l.frame.bottom);
    p.Font(kCourier, 12, true);
    const int titleY = p.Centred(l.header.top, l.header.Height(), 12);
    p.Text(p.X(8), titleY, ResText(7051));
    p.Text(p.X(kLineColumn + 20), titleY, ResText(7050));
    p.Pen(2);
    p.VLine(kRail, l.header.bottom, l.frame.bottom);
    p.VLine(kRightRail, l.header.bottom, l.frame.bottom);
    for (std::size_t i = 0; i < l.rows.size(); ++i) {
        const Band& row = l.rows[i];
        const PrintRow r = LadderRowAt(*src.program, src.commentCount, src.settings->printComments,
                                       plan.FirstRowOfPage(page) + static_cast<int>(i));
        char number[8];
        // Three digits with leading zeros: row 7 prints "007".
        std::snprintf(number, sizeof number, "%03d", r.number);
        p.Font(kCourier, 10);
        p.Text(p.X(10), p.Centred(row.top, row.Height(), 10), number);
        if (r.comment)
            CommentRow(p, src, row, r.viewRow);
        else if (r.line >= 0 && r.line < kLadderLines)
            ProgramRow(p, src, row, r.line);
        // Dotted separators run only in the number column and not below the last row.
        if (i + 1 < l.rows.size()) {
            p.Pen(2, gui::PenStyle::Dot);
            p.HLine(0, kLineColumn, row.bottom);
        }
    }
}

// Lists the function block slots, one layout row each, stopping at whichever of slots or rows runs
// out first. A section title is drawn on the first row of each kind, and a rule below a row listed
// in `sectionEnds`.
void FunctionBlockPage(Page& p, const PrintSource& src, const PageLayout& l) {
    const PageGeometry& g = p.G();
    auto columnEnd = [&](int c) {
        // A column ends 8 units before the next one starts, so column 1 ends at 172. The last
        // column runs to the page edge.
        return p.X(c + 1 < 5 ? kBlockColumns[c + 1] - 8 : kLayoutWidth);
    };
    p.Font(kCourier, 16);
    p.Text(p.X(0), l.heading.top, ResText(7052));
    p.Font(kCourier, 12, true);
    const int titles[] = {7054, 7010, 7011, 7012, 7013};
    for (int c = 0; c < 5; ++c) p.TextFit(p.X(kBlockColumns[c]), l.columnTitles.top, columnEnd(c), ResText(titles[c]));
    p.Pen(3);
    p.HLine(0, kLayoutWidth, l.columnTitles.bottom - 1);

    UsedBlocks none;
    // Without used-block data, every block is shown as unused.
    const UsedBlocks& used = src.used ? *src.used : none;
    const std::vector<BlockSlot> slots = FunctionBlockSlots();
    std::size_t section = 0;
    for (std::size_t i = 0; i < slots.size() && i < l.rows.size(); ++i) {
        const Band& row = l.rows[i];
        const BlockSlot& slot = slots[i];
        if (i == 0 || slots[i - 1].kind != slot.kind) {
            p.Font(kCourier, 12, true);
            p.TextFit(p.X(kBlockColumns[0]), p.Centred(row.top, g.blockLine, 12), columnEnd(0),
                      ResText(FunctionBlockSectionTitle(slot.kind)));
        }
        const BlockRowText text = FunctionBlockRow(src.program->blocks, used, slot.kind, slot.number);
        p.Font(kCourier, 10);
        p.TextFit(p.X(kBlockColumns[1]), p.Centred(row.top, g.blockLine, 10), columnEnd(1), text.label);
        p.Text(p.X(kBlockColumns[4]), p.Centred(row.top, g.blockLine, 10), text.used);
        p.Font(kTimes, 12);
        p.TextFit(p.X(kBlockColumns[2]), p.Centred(row.top, g.blockLine, 12), columnEnd(2), text.mode);
        p.Font(kCourier, 9);
        for (std::size_t k = 0; k < text.preset.size(); ++k) {
            // The first preset line is centred in the main line. Line `k` is centred in the `k -
            // 1`th extra line below it: `k` = 2 starts at `top + blockLine + blockExtraLine`.
            const int y = k == 0 ? p.Centred(row.top, g.blockLine, 9)
                                 : p.Centred(row.top + g.blockLine + static_cast<int>(k - 1) * g.blockExtraLine,
                                             g.blockExtraLine, 9);
            p.TextFit(p.X(kBlockColumns[3]), y, columnEnd(3), text.preset[k]);
        }
        // Entries are matched in order, so `sectionEnds` must list rows in rising order for all
        // its rules to be drawn.
        if (section < l.sectionEnds.size() && l.sectionEnds[section] == static_cast<int>(i)) {
            ++section;
            p.Pen(2);
            p.HLine(0, kLayoutWidth, row.bottom + g.sectionGap / 2);
        }
    }
}

// The columns depend on the compare mode. Beyond name and code, each mode shows its own mix of the
// range, defaults, setting and compared file texts. File names are cut to 21 characters in the
// two-column modes and to 10 in the three-file mode.
void ParameterPage(Page& p, const PrintSource& src, const PageLayout& l, int page) {
    const PagePlan& plan = *src.plan;
    const ParameterDocument& doc = *src.parameters;
    const ListTexts& texts = doc.set.listTexts;
    // Column titles and the texts under them.
    struct Column {
        int x;
        std::string title;
        const std::array<std::string, kListRows>* texts;
    };
    auto cut = [](const std::string& s, std::size_t n) { return s.substr(0, n); };
    auto colTitle = [&](int i) {
        const std::string& t = doc.set.columnTitles[static_cast<std::size_t>(i)];
        // An empty stored title falls back to the resource string at `kStrColumnDescription + i`.
        return t.empty() ? ResText(res::kStrColumnDescription + i) : t;
    };
    std::vector<Column> cols = {{0, colTitle(0), &texts.name}, {440, colTitle(1), &texts.code}};
    switch (doc.compareMode) {
    case CompareMode::None:
        cols.push_back({520, colTitle(2), &texts.range});
        cols.push_back({690, colTitle(3), &texts.defaults});
        cols.push_back({800, colTitle(4), &texts.setting});
        break;
    case CompareMode::FileWithFile:
        cols.push_back({520, cut(doc.fileNames[0], 21), &texts.setting});
        cols.push_back({710, cut(doc.fileNames[1], 21), &texts.second});
        break;
    case CompareMode::FilesWithDefault:
        cols.push_back({520, colTitle(3), &texts.defaults});
        cols.push_back({620, cut(doc.fileNames[0], 10), &texts.setting});
        cols.push_back({720, cut(doc.fileNames[1], 10), &texts.second});
        cols.push_back({820, cut(doc.fileNames[2], 10), &texts.third});
        break;
    case CompareMode::InverterWithDefault:
        cols.push_back({520, colTitle(3), &texts.defaults});
        cols.push_back({640, cut(doc.fileNames[0], 21), &texts.setting});
        break;
    }
    // Columns end 4 units before the next one starts, and the last ends 4 units before the page
    // edge.
    auto columnEnd = [&](std::size_t c) { return p.X(c + 1 < cols.size() ? cols[c + 1].x - 4 : kLayoutWidth - 4); };
    p.Pen(3);
    p.Box(0, l.frame.top, kLayoutWidth, l.frame.bottom);
    p.HLine(0, kLayoutWidth, l.header.bottom);
    p.Font(kCourier, 12, true);
    for (std::size_t c = 0; c < cols.size(); ++c)
        p.TextFit(p.X(cols[c].x + 6), p.Centred(l.header.top, l.header.Height(), 12), columnEnd(c), cols[c].title);
    for (std::size_t i = 0; i < l.rows.size(); ++i) {
        // `FirstRowOfPage` counts from 1 here, so row 1 is index 0. Drawing stops at the first
        // index outside the list.
        const int index = plan.FirstRowOfPage(page) + static_cast<int>(i) - 1;
        if (index < 0 || index >= kListRows) break;
        const Band& row = l.rows[i];
        for (std::size_t c = 0; c < cols.size(); ++c) {
            // The name column uses the 10-point proportional font, every other column 9-point
            // Courier.
            const int size = c == 0 ? 10 : 9;
            c == 0 ? p.Font(kTimes, size) : p.Font(kCourier, size);
            p.TextFit(p.X(cols[c].x + 6), p.Centred(row.top, row.Height(), size), columnEnd(c),
                      (*cols[c].texts)[static_cast<std::size_t>(index)]);
        }
        if (i + 1 < l.rows.size()) {
            p.Pen(2, gui::PenStyle::Dot);
            p.HLine(0, kLayoutWidth, row.bottom);
        }
    }
}

} // namespace

void DrawPrintPage(gui::Surface& s, const PageGeometry& g, const PrintSource& src, int page) {
    // Draws nothing without settings or a plan, or for a page outside 0 to `totalPages - 1`.
    if (!src.settings || !src.plan || page < 0 || page >= src.plan->totalPages) return;
    Page p(s, g);
    s.SetBackground(gui::Color::Rgb(255, 255, 255), false);
    // The title block is laid out only when it is wanted and a title was supplied. Otherwise only
    // the page number is drawn.
    const PageLayout layout = LayOutPage(g, *src.plan, src.settings->printTitle && src.title, page);
    TitleArea(p, src, layout, page);
    if (src.plan->kind == ListingKind::Parameters) {
        // A parameter plan without parameters gets only its title area.
        if (src.parameters) ParameterPage(p, src, layout, page);
    } else if (src.program) {
        if (src.plan->IsFunctionBlockPage(page))
            FunctionBlockPage(p, src, layout);
        else
            LadderPage(p, src, layout, page);
    }
}
