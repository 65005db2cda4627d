// Where the parts of a printed page go, for a printer of a given resolution. Horizontal positions
// are layout units (1/120 inch) turned into device pixels by the scale; vertical positions are
// device pixels, because each resolution keeps the starts it was tuned to. The print preview shows
// the page of one resolution shrunk onto the screen, so that it is the printout, not a likeness.
// The drawing and the tests use the same numbers.
#pragma once

#include "print/print_plan.h"

#include <vector>

// A stretch of a page from top to bottom, device pixels.
struct Band {
    int top = 0;
    int bottom = 0;
    int Height() const { return bottom - top; }
};

// Layout widths in units.
constexpr int kLayoutWidth = 900;

// Vertical offsets inside one ladder row.
struct LadderRowShape {
    int label = 0;  // top of the element labels
    int mid = 0;    // the wire
    int half = 0;   // half the height of contacts and coils
    int symbol = 0; // top of the symbols under the elements
    int commentLine = 0; // pitch of the comment lines
};

struct PageGeometry {
    PageScale scale;
    int left = 0;   // device x of layout unit 0
    int top = 0;    // device y of the page's top
    int bottom = 0; // nothing may reach below this (0: as far as the paper goes)

    // Title block: three lines on the left and right, a rule, "Remark" and its three lines.
    int titleTop = 0;
    int titleFirst = 0;  // top of the first line
    int titleLine = 0;   // pitch of the upper lines
    int titleRule = 0;   // y of the rule below them
    int remarkTop = 0;   // top of "Remark"
    int remarkLine = 0;  // pitch of "Remark" and its lines
    int titleBottom = 0;
    // Without a title block: the page number near the top right corner.
    int pageNumberTop = 0;

    // Ladder and parameter listings.
    int originTitle = 0; // ladder area with / without the title block
    int originPlain = 0;
    int header = 0;      // the row of column titles
    int ladderRow[2] = {0, 0};    // [title]
    int parameterRow[2] = {0, 0}; // [title]
    LadderRowShape shape;

    // Function block page.
    int blocksTop[2] = {0, 0}; // [title]
    int blocksHeading = 0;     // "FUN.BLOCK"
    int blocksTitles = 0;      // column titles, their rule included
    int blockLine = 0;         // one-line blocks and the first line of a control block
    int blockExtraLine = 0;    // the further lines of a control block
    int sectionGap = 0;        // room for the rule after each section

    int X(double units) const;
    // Font height (cell) of size n, truncated as the fonts are made.
    int FontHeight(int n) const { return static_cast<int>(scale.font * n); }
    int Origin(bool title) const { return title ? originTitle : originPlain; }
};

// A printer page; the origin of the ladder area comes from the resolution's scale set.
PageGeometry PaperGeometry(int dpiX, int dpiY);

// The printable area the pages are laid out for: A4's width and letter's height, less a quarter
// inch all round, so that a page fits either sheet.
constexpr double kPrintableWidthInches = 7.77;
constexpr double kPrintableHeightInches = 10.5;

// The preview draws the page of this resolution (that of printing to a file).
constexpr int kPreviewDpi = 600;

// The preview's white sheet in its window (the printable area's shape), and how many window
// pixels one printer pixel of the page takes on it.
struct PreviewSheet {
    int left = 0, top = 10, right = 0, bottom = 465;
    double scale = 0;
};
PreviewSheet PreviewSheetRect(bool largeFonts);

// Everything of one page with its place.
struct PageLayout {
    bool title = false;
    Band titleBlock;      // empty without the title block
    Band pageNumber;      // the page number line without the title block
    Band frame;           // the listing's frame, header row included
    Band header;
    std::vector<Band> rows; // listing rows, or the block rows of the function block page
    // Function block page.
    Band heading;
    Band columnTitles;
    std::vector<int> sectionEnds; // index into rows after which a section ends
};

// Block rows of the function block page in order: T1..T8, C1..C4, G1..G4, H1..H4, F1..F8.
struct BlockSlot {
    FunctionBlockKind kind;
    int number;
    int lines; // control blocks take three
};
std::vector<BlockSlot> FunctionBlockSlots();

PageLayout LayOutPage(const PageGeometry& g, const PagePlan& plan, bool title, int page);
