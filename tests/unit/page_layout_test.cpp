// Every page kind at every resolution: the ladder area starts where each target was tuned to, and everything of the page stays on the sheet without running into its neighbour.
#include "print/page_layout.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct Target {
    std::string name;
    PageGeometry geometry;
    // The ladder area's start, with and without the title block (device pixels).
    int originTitle, originPlain;
    // The sheet the page must keep to (device pixels).
    int sheetLeft, sheetTop, sheetRight, sheetBottom;
};

// The smallest printable area of the two usual sheets: A4's width and letter's height, less a
// quarter inch all round.
Target Paper(int dpi, int originTitle, int originPlain) {
    const double inch = dpi;
    return {std::to_string(dpi) + " dpi", PaperGeometry(dpi, dpi), originTitle, originPlain, 0, 0,
            static_cast<int>((8.27 - 0.5) * inch), static_cast<int>((11.0 - 0.5) * inch)};
}

std::vector<Target> Targets() {
    return {Paper(1200, 2400, 600), Paper(600, 1200, 300), Paper(360, 720, 120), Paper(300, 480, 120),
            Paper(180, 240, 120)};
}

struct PageKind {
    std::string name;
    PagePlan plan;
    bool title;
    int page;
};

std::vector<PageKind> PageKinds() {
    std::vector<PageKind> kinds;
    for (bool title : {true, false}) {
        PrintSettings s;
        s.printTitle = title;
        s.printFrom = 1;
        s.printTo = 160;
        const PagePlan ladder = LadderPagePlan(s);
        const std::string with = title ? " with title" : " without title";
        kinds.push_back({"ladder" + with, ladder, title, 0});
        kinds.push_back({"function blocks" + with, ladder, title, ladder.totalPages - 1});
        kinds.push_back({"parameters" + with, ParameterPagePlan(title, 156), title, 0});
    }
    return kinds;
}

void ExpectInside(const Band& band, const Target& t, const std::string& what) {
    EXPECT_GE(band.top, t.sheetTop) << what;
    EXPECT_LE(band.bottom, t.sheetBottom) << what;
    EXPECT_LE(band.top, band.bottom) << what;
}

} // namespace

TEST(PageLayout, LadderAreaStartsWhereEachTargetWasTuned) {
    for (const Target& t : Targets()) {
        EXPECT_EQ(t.geometry.Origin(true), t.originTitle) << t.name;
        EXPECT_EQ(t.geometry.Origin(false), t.originPlain) << t.name;
        for (const PageKind& k : PageKinds()) {
            if (k.plan.kind == ListingKind::Ladder && k.plan.IsFunctionBlockPage(k.page)) continue;
            const PageLayout l = LayOutPage(t.geometry, k.plan, k.title, k.page);
            EXPECT_EQ(l.frame.top, k.title ? t.originTitle : t.originPlain) << t.name << ", " << k.name;
        }
    }
}

TEST(PageLayout, EveryRowOfEveryPageKindStaysOnTheSheet) {
    for (const Target& t : Targets()) {
        const PageGeometry& g = t.geometry;
        // Across: the layout's width and the frames drawn at its edges.
        EXPECT_GE(g.X(0), t.sheetLeft) << t.name;
        EXPECT_LE(g.X(kLayoutWidth), t.sheetRight) << t.name;
        for (const PageKind& k : PageKinds()) {
            const std::string what = t.name + ", " + k.name;
            const PageLayout l = LayOutPage(g, k.plan, k.title, k.page);
            const bool blocks = k.plan.kind == ListingKind::Ladder && k.plan.IsFunctionBlockPage(k.page);
            if (k.title) {
                ExpectInside(l.titleBlock, t, what + ": title block");
                // The title block ends before anything below it begins.
                EXPECT_LE(l.titleBlock.bottom, blocks ? l.heading.top : l.frame.top) << what;
            } else {
                ExpectInside(l.pageNumber, t, what + ": page number");
                EXPECT_LE(l.pageNumber.bottom, blocks ? l.columnTitles.top : l.frame.top) << what;
            }
            if (blocks) {
                ASSERT_EQ(l.rows.size(), 28u) << what;
                ASSERT_EQ(l.sectionEnds.size(), 5u) << what;
                ExpectInside(l.heading, t, what + ": heading");
                EXPECT_LE(l.heading.bottom, l.columnTitles.top) << what;
                EXPECT_LE(l.columnTitles.bottom, l.rows.front().top) << what;
                // The rule after the last section is on the sheet too.
                ExpectInside({l.rows.back().top, l.rows.back().bottom + g.sectionGap}, t, what + ": last block");
            } else {
                EXPECT_EQ(static_cast<int>(l.rows.size()), k.plan.RowsOnPage(k.page)) << what;
                ASSERT_FALSE(l.rows.empty()) << what;
                EXPECT_EQ(l.header.bottom, l.rows.front().top) << what;
                EXPECT_EQ(l.frame.bottom, l.rows.back().bottom) << what;
                ExpectInside(l.frame, t, what + ": frame");
            }
            for (std::size_t i = 0; i < l.rows.size(); ++i) {
                ExpectInside(l.rows[i], t, what + ": row " + std::to_string(i + 1));
                if (i > 0) {
                    EXPECT_LE(l.rows[i - 1].bottom, l.rows[i].top) << what << ", row " << i + 1;
                }
            }
        }
    }
}

TEST(PageLayout, RowsHoldWhatIsWrittenInThem) {
    for (const Target& t : Targets()) {
        const PageGeometry& g = t.geometry;
        const LadderRowShape& s = g.shape;
        for (int title = 0; title < 2; ++title) {
            const int row = g.ladderRow[title];
            // Labels end above the contacts and coils; the elements and the symbols stay in the row.
            EXPECT_LE(s.label + g.FontHeight(10), s.mid - s.half) << t.name;
            EXPECT_LE(s.mid + s.half, row) << t.name;
            EXPECT_GE(s.symbol, s.mid + s.half) << t.name;
            EXPECT_LE(s.symbol + g.FontHeight(9), row) << t.name;
            // Four comment lines, one under the other.
            EXPECT_GE(s.commentLine, g.FontHeight(9)) << t.name;
            EXPECT_LE(4 * s.commentLine, row) << t.name;
            EXPECT_GE(g.parameterRow[title], g.FontHeight(10)) << t.name;
        }
        EXPECT_GE(g.header, g.FontHeight(12)) << t.name;
        EXPECT_GE(g.titleLine, g.FontHeight(12)) << t.name;
        EXPECT_GE(g.remarkLine, g.FontHeight(10)) << t.name;
        EXPECT_LE(g.titleFirst + 3 * g.titleLine, g.titleRule) << t.name;
        EXPECT_LE(g.remarkTop + 4 * g.remarkLine, g.titleBottom) << t.name;
        EXPECT_GE(g.blocksHeading, g.FontHeight(16)) << t.name;
        EXPECT_GE(g.blocksTitles, g.FontHeight(12)) << t.name;
        // Block lines hold the label and value fonts; the mode text may use its empty top pixel.
        EXPECT_GE(g.blockLine, g.FontHeight(10)) << t.name;
        EXPECT_GE(g.blockLine, g.FontHeight(12) - 1) << t.name;
        EXPECT_GE(g.blockExtraLine, g.FontHeight(9)) << t.name;
    }
}

TEST(PageLayout, FontsOfTheListedSizes) {
    // Font height = factor x size, truncated.
    const PageGeometry paper = PaperGeometry(600, 600);
    EXPECT_EQ(paper.FontHeight(10), 94);
    EXPECT_EQ(paper.FontHeight(9), 84);
    EXPECT_EQ(PaperGeometry(180, 180).FontHeight(12), 33);
}
