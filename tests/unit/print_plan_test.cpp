/*
 * Checks print planning for ladder programs and parameter lists: the last row that holds content,
 * the committed and preview row ranges, and the split of rows into pages. It also covers mapping
 * view rows to program lines or comment rows, which function blocks the ladder uses, links
 * crossing comment rows, function block row texts, page numbers and the scale for a printer
 * resolution. Helpers build an empty program through ResetProgram and place contacts, coils and
 * comment rows on it. View rows count comment rows as well as program lines, so several functions
 * take the comment count and a flag that picks view rows or program lines.
 */
#include "print/print_plan.h"

#include <gtest/gtest.h>

namespace {

// ResetProgram needs a document header, and a default one is enough for an empty program.
LadderProgram EmptyProgram() {
    LadderProgram p;
    DocumentHeader h;
    ResetProgram(p, h);
    return p;
}

// The slot picks which of the line's contacts is set; kind and number are character bytes such as
// 'I' and '1'.
void PlaceContact(LadderProgram& p, int line, char kind, char number, int slot = 0) {
    p.lines[static_cast<std::size_t>(line)].SetContact(slot, static_cast<std::uint8_t>(kind),
                                                      static_cast<std::uint8_t>(number));
}

// Always places a normal coil; no test here depends on the coil type.
void PlaceCoil(LadderProgram& p, int line, char kind, char number) {
    p.lines[static_cast<std::size_t>(line)].SetCoil(kCoilTypeNormal, static_cast<std::uint8_t>(kind),
                                                   static_cast<std::uint8_t>(number));
}

// Comment rows at the given 0-based view rows; returns the comment count.
int MarkComments(LadderProgram& p, std::initializer_list<int> rows) {
    // Only the row kinds are marked, so the returned count must be passed on as the comment total
    // for the rows and the count to agree.
    for (int r : rows) p.rowKinds[r] = RowKinds::kCommentRow;
    return static_cast<int>(rows.size());
}

} // namespace

TEST(LastUsedRow, ProgramLinesAndViewRows) {
    LadderProgram p = EmptyProgram();
    EXPECT_EQ(LastUsedRow(p, 0, false), 0);
    EXPECT_EQ(LastUsedRow(p, 0, true), 0);
    PlaceContact(p, 6, 'I', '1');
    EXPECT_EQ(LastUsedRow(p, 0, false), 7);
    // Two comments above line 7 push it down to view row 9.
    const int comments = MarkComments(p, {0, 3});
    EXPECT_EQ(LastUsedRow(p, comments, false), 7);
    EXPECT_EQ(LastUsedRow(p, comments, true), 9);
}

TEST(LastUsedRow, TrailingCommentRowCountsEvenWhenEmpty) {
    LadderProgram p = EmptyProgram();
    PlaceContact(p, 2, 'I', '1');
    // 40 program rows plus one comment row at the very end of the view.
    const int comments = MarkComments(p, {40});
    // The comment at view row 40 follows the program rows, so the view ends at 41 even though the
    // last content is on program row 3.
    EXPECT_EQ(LastUsedRow(p, comments, true), 41);
    EXPECT_EQ(LastUsedRow(p, comments, false), 3);
}

TEST(LastUsedRow, VerticalLinkAloneIsContentButConnectorGlyphIsNot) {
    LadderProgram p = EmptyProgram();
    // Connector glyphs on a line are derived from the links and do not count as content.
    p.lines[11][5] = kGlyphVerticalThrough; // derived glyph only: not content
    EXPECT_EQ(LastUsedRow(p, 0, false), 0);
    p.links[9][5] = kLinkVertical;
    EXPECT_EQ(LastUsedRow(p, 0, false), 10);
    p.lines[12][LadderLine::kCoilNumber] = '3';
    EXPECT_EQ(LastUsedRow(p, 0, false), 13);
}

TEST(PrintRange, CommitSwapsAndClamps) {
    struct Case {
        int first, last, lastUsed, wantFirst, wantLast;
    } cases[] = {
        {1, 40, 0, 1, 40},   // empty ladder: 1..40
        {1, 99, 7, 1, 7},    // last held to the last used line
        {50, 60, 7, 1, 7},   // first beyond the content falls back to 1
        {12, 5, 20, 5, 12},  // reversed range is swapped
        {0, 3, 20, 1, 3},    // empty first field counts 0
        {0, 0, 20, 1, 1},    // nothing entered still prints one row, never zero pages
    };
    for (const Case& c : cases) {
        const RowRange r = CommitRange(c.first, c.last, c.lastUsed);
        EXPECT_EQ(r.first, c.wantFirst) << c.first << ".." << c.last;
        EXPECT_EQ(r.last, c.wantLast) << c.first << ".." << c.last;
    }
    // The preview does not swap.
    const RowRange preview = ClampPreviewRange(1, 160, 9);
    EXPECT_EQ(preview.first, 1);
    EXPECT_EQ(preview.last, 9);
}

TEST(PrintRange, RowField) {
    // A field gives 0 when it is empty, holds a non-digit or is longer than three characters;
    // leading zeros are allowed.
    EXPECT_EQ(ParseRowField(""), 0);
    EXPECT_EQ(ParseRowField("007"), 7);
    EXPECT_EQ(ParseRowField("320"), 320);
    EXPECT_EQ(ParseRowField("1a"), 0);
    EXPECT_EQ(ParseRowField("1234"), 0);
}

TEST(PagePlan, LadderPages) {
    PrintSettings s;
    s.printFrom = 1;
    s.printTo = 40;
    s.printTitle = false;
    s.printFunctionBlocks = false;
    PagePlan plan = LadderPagePlan(s);
    // Without a title a page takes 16 rows, so 40 rows split 16, 16, 8 and page 2 (0-based) starts
    // at row 33.
    EXPECT_EQ(plan.rowsPerPage, 16);
    EXPECT_EQ(plan.totalPages, 3);
    EXPECT_EQ(plan.RowsOnPage(0), 16);
    EXPECT_EQ(plan.RowsOnPage(1), 16);
    EXPECT_EQ(plan.RowsOnPage(2), 8);
    EXPECT_EQ(plan.FirstRowOfPage(2), 33);

    s.printFunctionBlocks = true;
    plan = LadderPagePlan(s);
    // Printing function blocks adds one page after the ladder pages, and that page holds no ladder
    // rows.
    EXPECT_EQ(plan.totalPages, 4);
    EXPECT_TRUE(plan.IsFunctionBlockPage(3));
    EXPECT_FALSE(plan.IsFunctionBlockPage(2));
    EXPECT_EQ(plan.RowsOnPage(3), 0);

    s.printTitle = true;
    s.printFunctionBlocks = false;
    plan = LadderPagePlan(s);
    // A title leaves 12 rows a page, so 40 rows need four pages with 4 rows on the last.
    EXPECT_EQ(plan.rowsPerPage, 12);
    EXPECT_EQ(plan.totalPages, 4);
    EXPECT_EQ(plan.RowsOnPage(3), 4);

    s.printFrom = 5;
    s.printTo = 9;
    plan = LadderPagePlan(s);
    // Only rows 5 to 9 are counted, so the five rows fit on one page.
    EXPECT_EQ(plan.totalPages, 1);
    EXPECT_EQ(plan.RowsOnPage(0), 5);
}

TEST(PagePlan, ParameterPages) {
    PagePlan plan = ParameterPagePlan(false, 156);
    // Without a title, 156 rows split into pages of 27: five full pages make 135, leaving 21 on
    // the sixth.
    EXPECT_EQ(plan.totalPages, 6);
    EXPECT_EQ(plan.RowsOnPage(5), 21);
    plan = ParameterPagePlan(true, 156);
    // With a title, pages hold 24 rows: six full pages make 144, so page 6 starts at row 145 and
    // holds 12.
    EXPECT_EQ(plan.totalPages, 7);
    EXPECT_EQ(plan.RowsOnPage(6), 12);
    EXPECT_EQ(plan.FirstRowOfPage(6), 145);
    plan = ParameterPagePlan(true, 3);
    EXPECT_EQ(plan.totalPages, 1);
    EXPECT_EQ(plan.RowsOnPage(0), 3);
}

TEST(PrintRows, ViewRowsAndLines) {
    LadderProgram p = EmptyProgram();
    const int comments = MarkComments(p, {2});
    PrintRow r = LadderRowAt(p, comments, true, 3);
    EXPECT_TRUE(r.comment);
    r = LadderRowAt(p, comments, true, 4);
    EXPECT_FALSE(r.comment);
    EXPECT_EQ(r.line, 2);
    r = LadderRowAt(p, comments, false, 4);
    EXPECT_FALSE(r.comment);
    EXPECT_EQ(r.line, 3);
    EXPECT_EQ(r.number, 4);
}

TEST(UsedBlocks, ContactsAndCoils) {
    LadderProgram p = EmptyProgram();
    PlaceContact(p, 0, 't', '3');  // negated timer contact: used
    PlaceContact(p, 1, 'H', '2');  // encoder contact alone: not used
    PlaceCoil(p, 2, 'H', '4');
    PlaceContact(p, 3, 'F', '8', 2);
    PlaceCoil(p, 4, 'C', '1');
    PlaceContact(p, 5, 'M', '3');  // not a function block
    // Contacts mark timers, counters and control blocks as used, negated lower-case kinds counting
    // for their block, but an encoder compare counts only through its coil.
    const UsedBlocks used = FindUsedBlocks(p);
    EXPECT_TRUE(used.Used(FunctionBlockKind::Timer, 3));
    EXPECT_FALSE(used.Used(FunctionBlockKind::Timer, 1));
    EXPECT_FALSE(used.Used(FunctionBlockKind::EncoderCompare, 2));
    EXPECT_TRUE(used.Used(FunctionBlockKind::EncoderCompare, 4));
    EXPECT_TRUE(used.Used(FunctionBlockKind::ControlBlock, 8));
    EXPECT_TRUE(used.Used(FunctionBlockKind::Counter, 1));
    EXPECT_FALSE(used.Used(FunctionBlockKind::Counter, 3));
}

TEST(PassThrough, CommentRowsBetweenJoinedLines) {
    LadderProgram p = EmptyProgram();
    // Comment rows at view rows 0 (above the first line) and 2, 3 (after line 1).
    const int comments = MarkComments(p, {0, 2, 3});
    p.lines[0][5] = kGlyphJunctionDown; // line 0 (view row 1) joins line 1 at connector 2
    p.lines[1][5] = kGlyphVerticalEnd;
    // View rows: 0 comment, 1 line 0, 2 comment, 3 comment, 4 line 1.
    const PassThrough flags = FindPassThrough(p, comments);
    EXPECT_FALSE(flags[0][1]);
    EXPECT_TRUE(flags[2][1]);
    EXPECT_TRUE(flags[3][1]);
    EXPECT_FALSE(flags[2][0]);
    EXPECT_FALSE(flags[2][2]);

    // The same comments after a line that ends its link: no crossing.
    p.lines[0][5] = kGlyphVerticalEnd;
    EXPECT_FALSE(FindPassThrough(p, comments)[2][1]);
}

TEST(FunctionBlockTexts, TimerPresets) {
    // A default-constructed program supplies the block table; `none` marks no block as used, so
    // the used text reads No.
    FunctionBlockTable blocks = LadderProgram().blocks;
    const UsedBlocks none;
    TimerRecord& t = blocks.Timer(2);
    t.SetMode(7);
    t.SetPreset1(105);
    t.SetPreset2(1234);
    // Mode 7 prints both presets, each with its own time base: 105 in 100 ms steps prints 010.5 S
    // and 1234 in 1 s steps prints 1234 S.
    t.SetTimeBases(7, kTimeBase100ms, kTimeBase1s);
    BlockRowText row = FunctionBlockRow(blocks, none, FunctionBlockKind::Timer, 2);
    EXPECT_EQ(row.label, "T2");
    ASSERT_EQ(row.preset.size(), 1u);
    EXPECT_EQ(row.preset[0], "010.5 S 1234 S");
    EXPECT_EQ(row.used, "No ");

    t.SetMode(3);
    t.SetPreset1(42);
    t.SetTimeBases(3, kTimeBase1min, 0);
    t.SetResetInput({'M', 'A'});
    row = FunctionBlockRow(blocks, none, FunctionBlockKind::Timer, 2);
    // Mode 3 prints one preset in minutes, followed by its reset input.
    EXPECT_EQ(row.preset[0], "0042 min Reset:MA");

    t.SetMode(5);
    t.SetTimeBases(5, kTimeBase100ms, 0);
    // The preset 42 from before is now in 100 ms steps, giving 004.2 sec. Mode 5 prints no reset
    // input although one is still set.
    EXPECT_EQ(FunctionBlockRow(blocks, none, FunctionBlockKind::Timer, 2).preset[0], "004.2 sec");
}

TEST(FunctionBlockTexts, OtherKinds) {
    FunctionBlockTable blocks = LadderProgram().blocks;
    UsedBlocks used;
    // Indexed by kind and then 0-based number: this entry marks C3, whose row then reads Yes.
    used.used[1][2] = true;
    CounterRecord& c = blocks.Counter(3);
    c.SetMode(1);
    c.SetPreset(250);
    c.SetDirectionInput({'I', '2'});
    c.SetResetInput({'i', '3'});
    BlockRowText row = FunctionBlockRow(blocks, used, FunctionBlockKind::Counter, 3);
    EXPECT_EQ(row.label, "C3");
    EXPECT_EQ(row.preset[0], "0250 Direct:I2,Reset:i3");
    EXPECT_EQ(row.used, "Yes ");

    AnalogCompareRecord& g = blocks.AnalogCompare(1);
    g.SetModeAndSource(1, 1);
    g.SetUpperLimit(6000);
    g.SetLowerLimit(150);
    // Source 1 prints limits with two decimals: 6000 as 060.00 and 150 as 001.50.
    EXPECT_EQ(FunctionBlockRow(blocks, used, FunctionBlockKind::AnalogCompare, 1).preset[0],
              "060.00 001.50,Select:V1");
    g.SetModeAndSource(1, 4);
    g.SetUnit(static_cast<int>(AnalogUnit::Scale));
    g.SetUpperLimit(12345);
    g.SetLowerLimit(0);
    // With source 4 and the Scale unit, limits print as four digits without decimals, so 12345
    // shows as 1234.
    EXPECT_EQ(FunctionBlockRow(blocks, used, FunctionBlockKind::AnalogCompare, 1).preset[0],
              "1234 0000,Select:V4");

    EncoderCompareRecord& h = blocks.EncoderCompare(2);
    h.SetMode(2);
    h.SetPresetA2(12);
    h.SetPresetC(99999);
    h.SetInputA({'I', '1'});
    h.SetInputB({'I', '4'});
    row = FunctionBlockRow(blocks, used, FunctionBlockKind::EncoderCompare, 2);
    EXPECT_EQ(row.label, "H2");
    // Both presets print as five digits, A2 first and then C, followed by the two inputs.
    EXPECT_EQ(row.preset[0], "00012 99999 Dir:I1,Re:I4");

    ControlBlockRecord& f = blocks.ControlBlock(8);
    f.SetAccelTime(50);
    f.SetDecelTime(1234);
    f.SetFrequencySources(kFrequencySourceValue, kFrequencySourceV5);
    f.SetFrequency1(5000);
    f.SetFwdRevInput({'M', '1'});
    f.SetTerminalInput({'I', '7'});
    row = FunctionBlockRow(blocks, used, FunctionBlockKind::ControlBlock, 8);
    EXPECT_EQ(row.label, "F8");
    EXPECT_EQ(row.mode, "No mode");
    ASSERT_EQ(row.preset.size(), 3u);
    // Times print with one decimal, 50 as 0005.0 and 1234 as 0123.4. On the next row frequency
    // 5000 prints as 050.00 and the second source as V5.
    EXPECT_EQ(row.preset[0], "Acc/Dec:0005.0/0123.4 S");
    EXPECT_EQ(row.preset[1], "Set/Seg:050.00/V5");
    EXPECT_EQ(row.preset[2], "FWD/REV:M1,TM Ctrl:I7");
}

TEST(PageNumbers, Text) {
    EXPECT_EQ(PageNumberText(1, 4), "1/4");
    EXPECT_EQ(PageNumberText(12, 13), "12/13");
}

TEST(PageScale, FirstMatchingResolution) {
    struct Case {
        int x, y;
        double unit;
    } cases[] = {{1200, 1200, 10.0}, {600, 1200, 10.0}, {360, 180, 3.0}, {180, 180, 1.5},
                 {300, 300, 2.5},    {600, 600, 5.0},   {96, 96, 5.0},   {300, 360, 3.0}};
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(ScaleForResolution(c.x, c.y).unit, c.unit) << c.x << "x" << c.y;
}
