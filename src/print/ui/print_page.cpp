#include "print/ui/print_page.h"

#include "model/res_text.h"
#include "params/parameter_set.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr gui::Color kBlack = gui::Color::Rgb(0, 0, 0);
constexpr gui::Color kBlue = gui::Color::Rgb(0, 0, 255);

// Layout in 1/120 inch units; it fits 7.5 x 8.4 inches so that it holds on a portrait sheet and
// in the preview's page.
constexpr int kPageWidth = 900;
constexpr int kTitleHeight = 200;
constexpr int kOriginWithTitle = 240;
constexpr int kOriginWithoutTitle = 60;
constexpr int kHeaderHeight = 40;
constexpr int kLadderRow = 56;
constexpr int kParameterRow = 30;
constexpr int kLineColumn = 80;
constexpr int kRail = 90;    // left rail
constexpr int kCell = 200;   // one contact and the connector at its right end
constexpr int kCoil = kRail + 3 * kCell;
constexpr int kRightRail = 880;

class Page {
public:
    Page(gui::Surface& s, const PageScale& scale, int left, int top)
        : s_(s), scale_(scale), left_(left), top_(top) {}

    int X(double u) const { return left_ + static_cast<int>(std::lround(u * scale_.unit)); }
    int Y(double u) const { return top_ + static_cast<int>(std::lround(u * scale_.unit)); }
    void Font(const char* face, int size, bool bold = false) {
        gui::Font f;
        f.face = face;
        f.height = std::max(1, static_cast<int>(scale_.font * size));
        f.weight = bold ? 700 : 400;
        s_.SetFont(f);
    }
    void Pen(double width, gui::PenStyle style = gui::PenStyle::Solid, gui::Color c = kBlack) {
        s_.SetPen(c, std::max(1, static_cast<int>(width * scale_.pen)), style);
    }
    void Line(double x1, double y1, double x2, double y2) { s_.Line(X(x1), Y(y1), X(x2), Y(y2)); }
    void Box(double l, double t, double r, double b) {
        s_.SetNoBrush();
        s_.Rectangle(X(l), Y(t), X(r), Y(b));
    }
    void Text(double x, double y, const std::string& text, gui::Color c = kBlack) {
        s_.SetTextColor(c);
        s_.Text(X(x), Y(y), text);
    }
    void Ellipse(double l, double t, double r, double b) {
        s_.SetNoBrush();
        s_.Ellipse(X(l), Y(t), X(r), Y(b));
    }

private:
    gui::Surface& s_;
    PageScale scale_;
    int left_, top_;
};

void TitleArea(Page& p, const PrintSource& src, int page) {
    const std::string number = PageNumberText(page + 1, src.plan->totalPages);
    if (!src.settings->printTitle) {
        p.Font("Courier New", 10);
        p.Text(kPageWidth - 200, 10, ResText(7008) + number);
        return;
    }
    const TitleBlock& t = *src.title;
    p.Pen(3);
    p.Box(0, 0, kPageWidth, kTitleHeight);
    p.Line(600, 0, 600, 105);
    p.Line(0, 105, kPageWidth, 105);
    p.Font("Courier New", 12);
    const int labels[] = {7001, 7002, 7003};
    const TitleField fields[] = {TitleField::Title, TitleField::CompanyName, TitleField::Programmer};
    for (int i = 0; i < 3; ++i) {
        p.Text(10, 8 + i * 32, ResText(labels[i]));
        p.Text(190, 8 + i * 32, t[fields[i]]);
    }
    p.Text(610, 8, ResText(7005));
    p.Text(720, 8, t[TitleField::Version]);
    p.Text(610, 40, ResText(7006));
    p.Text(720, 40, t[TitleField::Date]);
    p.Text(610, 72, ResText(7007));
    p.Text(720, 72, number);
    p.Text(10, 112, ResText(7004));
    p.Font("Courier New", 10);
    const TitleField remarks[] = {TitleField::Remark1, TitleField::Remark2, TitleField::Remark3};
    for (int i = 0; i < 3; ++i) p.Text(130, 114 + i * 27, t[remarks[i]]);
}

std::string ElementLabel(std::uint8_t kind, std::uint8_t number) {
    std::string text(1, static_cast<char>(kind));
    if (kind != 'D' && kind != 'd') text += static_cast<char>(number);
    return text;
}

void Symbol(Page& p, const PrintSource& src, double x, int top, std::uint8_t kind, std::uint8_t number) {
    if (!src.settings->printSymbols) return;
    const int index = SymbolIndex(kind, number);
    if (index < 0) return;
    const std::string& symbol = src.program->symbols.symbols[static_cast<std::size_t>(index)];
    if (symbol.empty()) return;
    p.Font("Courier New", 9);
    p.Text(x, top + 36, symbol, kBlue);
}

void ProgramRow(Page& p, const PrintSource& src, int top, int line) {
    const LadderLine& l = src.program->lines[static_cast<std::size_t>(line)];
    const int mid = top + kLadderRow / 2 - 6;
    p.Pen(2);
    for (int slot = 0; slot < 3; ++slot) {
        const int x = kRail + slot * kCell;
        const std::uint8_t kind = l.ContactKind(slot);
        if (kind == kBlank) continue;
        if (kind == '-') {
            p.Line(x, mid, x + kCell, mid);
            continue;
        }
        p.Line(x, mid, x + 88, mid);
        p.Line(x + 88, mid - 14, x + 88, mid + 14);
        p.Line(x + 108, mid - 14, x + 108, mid + 14);
        p.Line(x + 108, mid, x + kCell, mid);
        if (kind >= 'a' && kind <= 'z') p.Line(x + 108, mid - 14, x + 88, mid + 14);
        p.Font("Courier New", 10);
        p.Text(x + 80, top + 1, ElementLabel(kind, l.ContactNumber(slot)));
        Symbol(p, src, x + 50, top, kind, l.ContactNumber(slot));
    }
    for (int slot = 0; slot < 3; ++slot) {
        const int x = kRail + (slot + 1) * kCell;
        switch (l.Connector(slot)) {
        case kGlyphVerticalThrough: p.Line(x, top, x, top + kLadderRow); break;
        case kGlyphJunctionDown: p.Line(x, mid, x, top + kLadderRow); break;
        case kGlyphVerticalEnd: p.Line(x, top, x, mid); break;
        default: break;
        }
    }
    if (l.CoilKind() != kBlank) {
        p.Line(kCoil, mid, kCoil + 90, mid);
        p.Ellipse(kCoil + 90, mid - 14, kCoil + 118, mid + 14);
        p.Line(kCoil + 118, mid, kRightRail, mid);
        p.Font("Courier New", 10);
        p.Text(kCoil + 86, top + 1, ElementLabel(l.CoilKind(), l.CoilNumber()));
        const char* mark = l.CoilType() == kCoilTypeRising    ? "^"
                           : l.CoilType() == kCoilTypeFalling ? "v"
                           : l.CoilType() == kCoilTypePulse   ? "P"
                                                              : "[";
        p.Text(kCoil + 124, mid - 14, mark);
        Symbol(p, src, kCoil + 60, top, l.CoilKind(), l.CoilNumber());
    }
}

void CommentRow(Page& p, const PrintSource& src, int top, int viewRow) {
    const CommentBlock& c = src.program->comments[static_cast<std::size_t>(viewRow)];
    p.Font("Courier New", 6);
    for (int i = 0; i < kCommentLines; ++i) p.Text(kRail + 12, top + 2 + i * 13, c.lines[static_cast<std::size_t>(i)]);
    p.Pen(2);
    for (int slot = 0; slot < 3; ++slot)
        if (src.passThrough && (*src.passThrough)[static_cast<std::size_t>(viewRow)][static_cast<std::size_t>(slot)])
            p.Line(kRail + (slot + 1) * kCell, top, kRail + (slot + 1) * kCell, top + kLadderRow);
}

void LadderPage(Page& p, const PrintSource& src, int page) {
    const PagePlan& plan = *src.plan;
    const int origin = src.settings->printTitle ? kOriginWithTitle : kOriginWithoutTitle;
    const int rows = plan.RowsOnPage(page);
    const int bottom = origin + kHeaderHeight + rows * kLadderRow;
    p.Pen(3);
    p.Box(0, origin, kPageWidth, bottom);
    p.Line(0, origin + kHeaderHeight, kPageWidth, origin + kHeaderHeight);
    p.Line(kLineColumn, origin, kLineColumn, bottom);
    p.Font("Courier New", 12, true);
    p.Text(8, origin + 8, ResText(7051));
    p.Text(kLineColumn + 20, origin + 8, ResText(7050));
    p.Pen(2);
    p.Line(kRail, origin + kHeaderHeight, kRail, bottom);
    p.Line(kRightRail, origin + kHeaderHeight, kRightRail, bottom);
    for (int i = 0; i < rows; ++i) {
        const int top = origin + kHeaderHeight + i * kLadderRow;
        const PrintRow row = LadderRowAt(*src.program, src.commentCount, src.settings->printComments,
                                         plan.FirstRowOfPage(page) + i);
        char number[8];
        std::snprintf(number, sizeof number, "%03d", row.number);
        p.Font("Courier New", 10);
        p.Text(10, top + kLadderRow / 2 - 14, number);
        if (row.comment)
            CommentRow(p, src, top, row.viewRow);
        else if (row.line >= 0 && row.line < kLadderLines)
            ProgramRow(p, src, top, row.line);
        p.Pen(2, gui::PenStyle::Dot);
        p.Line(0, top + kLadderRow, kLineColumn, top + kLadderRow);
    }
}

void FunctionBlockPage(Page& p, const PrintSource& src) {
    const int origin = src.settings->printTitle ? kOriginWithTitle : kOriginWithoutTitle;
    const int columns[] = {0, 130, 210, 470, 820};
    p.Font("Courier New", 16, true);
    p.Text(0, origin - 40 < 0 ? 0 : origin - 40, ResText(7052));
    p.Font("Courier New", 12, true);
    const int titles[] = {7054, 7010, 7011, 7012, 7013};
    for (int i = 0; i < 5; ++i) p.Text(columns[i], origin, ResText(titles[i]));
    p.Pen(3);
    p.Line(0, origin + 24, kPageWidth, origin + 24);
    constexpr int pitch = 14;
    int y = origin + 30;
    UsedBlocks none;
    const UsedBlocks& used = src.used ? *src.used : none;
    for (int k = 0; k < kFunctionBlockKinds; ++k) {
        const auto kind = static_cast<FunctionBlockKind>(k);
        p.Font("Courier New", 9, true);
        p.Text(columns[0], y, ResText(FunctionBlockSectionTitle(kind)));
        for (int n = 1; n <= kReachableBlocks[static_cast<std::size_t>(k)]; ++n) {
            const BlockRowText row = FunctionBlockRow(src.program->blocks, used, kind, n);
            p.Font("Courier New", 7);
            p.Text(columns[1], y, row.label);
            p.Font("Times New Roman", 7);
            p.Text(columns[2], y, row.mode);
            p.Font("Courier New", 7);
            for (std::size_t i = 0; i < row.preset.size(); ++i)
                p.Text(columns[3], y + static_cast<int>(i) * pitch, row.preset[i]);
            p.Text(columns[4], y, row.used);
            y += pitch * static_cast<int>(std::max<std::size_t>(1, row.preset.size()));
        }
        p.Pen(2);
        p.Line(0, y + 2, kPageWidth, y + 2);
        y += 6;
    }
}

void ParameterPage(Page& p, const PrintSource& src, int page) {
    const PagePlan& plan = *src.plan;
    const ParameterDocument& doc = *src.parameters;
    const ListTexts& texts = doc.set.listTexts;
    const int origin = src.settings->printTitle ? kOriginWithTitle : kOriginWithoutTitle;
    // Column titles and the texts under them.
    struct Column {
        int x;
        std::string title;
        const std::array<std::string, kListRows>* texts;
    };
    auto cut = [](const std::string& s, std::size_t n) { return s.substr(0, n); };
    auto colTitle = [&](int i) {
        const std::string& t = doc.set.columnTitles[static_cast<std::size_t>(i)];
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
    p.Font("Courier New", 12, true);
    for (const Column& c : cols) p.Text(c.x, origin + 6, c.title);
    const int rows = plan.RowsOnPage(page);
    const int bottom = origin + kHeaderHeight + rows * kParameterRow;
    p.Pen(3);
    p.Box(0, origin, kPageWidth, bottom);
    p.Line(0, origin + kHeaderHeight, kPageWidth, origin + kHeaderHeight);
    for (int i = 0; i < rows; ++i) {
        const int index = plan.FirstRowOfPage(page) + i - 1;
        if (index < 0 || index >= kListRows) break;
        const int top = origin + kHeaderHeight + i * kParameterRow;
        for (std::size_t c = 0; c < cols.size(); ++c) {
            c == 0 ? p.Font("Times New Roman", 10) : p.Font("Courier New", 9);
            p.Text(cols[c].x + 6, top + 6, (*cols[c].texts)[static_cast<std::size_t>(index)]);
        }
        p.Pen(2, gui::PenStyle::Dot);
        p.Line(0, top + kParameterRow, kPageWidth, top + kParameterRow);
    }
}

} // namespace

void DrawPrintPage(gui::Surface& s, const PageScale& scale, int left, int top, const PrintSource& src,
                   int page) {
    if (!src.settings || !src.plan || page < 0 || page >= src.plan->totalPages) return;
    Page p(s, scale, left, top);
    s.SetBackground(gui::Color::Rgb(255, 255, 255), false);
    if (src.title) TitleArea(p, src, page);
    if (src.plan->kind == ListingKind::Parameters) {
        if (src.parameters) ParameterPage(p, src, page);
    } else if (src.program) {
        if (src.plan->IsFunctionBlockPage(page))
            FunctionBlockPage(p, src);
        else
            LadderPage(p, src, page);
    }
}
