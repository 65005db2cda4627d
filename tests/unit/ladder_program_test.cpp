/*
 * Pins down the editable ladder model through its free functions: the full reset of records, grid,
 * links and comments; clearing comments; rebuilding connector glyphs and link flags from the grid;
 * finding coils used twice; mapping view rows to program lines; packed BCD fields in
 * function-block records; element usage counts; and symbol indexes. Each test builds its own
 * program with Fresh and writes the state it needs straight into lines, links, rowKinds, comments
 * and blocks. It then calls one function and compares the resulting bytes. The connector glyph
 * cases run from a parameter table, one ConnectorCase per combination of link bytes and left
 * element.
 */
#include "model/ladder_program.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// Each test gets its own default-constructed program, so no state carries over between tests.
std::unique_ptr<LadderProgram> Fresh() { return std::make_unique<LadderProgram>(); }

using Bytes = std::vector<int>;

// Widens the record's bytes to int so they compare against the int tables below and a mismatch
// prints as numbers.
Bytes RecordBytes(const FunctionBlockRecord& r) { return Bytes(r.bytes.begin(), r.bytes.end()); }

} // namespace

TEST(ResetProgram, EveryRecordKindTakesItsDefaultsIncludingUnreachableNumbers) {
    auto p = Fresh();
    // The header goes along because the reset also zeroes its comment count.
    DocumentHeader h;
    // Dirty everything first so that the reset has to do the work.
    for (int i = 0; i < kGridBytesWithSpare; ++i) p->GridByte(i) = 'X', p->LinkByte(i) = 7;
    // Every record of every kind is filled with 0x55, a byte that appears in no expected default,
    // so any default the reset fails to write shows up as a mismatch.
    for (int n = 1; n <= kRecordsPerKind; ++n)
        for (int k = 0; k < kFunctionBlockKinds; ++k) p->blocks.Record(static_cast<FunctionBlockKind>(k), n).bytes.fill(0x55);
    p->rowKinds.bytes.fill(1);
    p->comments[7].lines[2] = "text";
    // The symbol table is dirtied too, to show that the reset leaves it alone.
    p->symbols.symbols[3] = "kept";
    h.commentCount = 9;

    ResetProgram(*p, h);

    // Held as ints so the tails below can mix character codes and plain bytes in one Bytes list.
    const int sp = ' ', I = 'I', one = '1';
    struct Case {
        FunctionBlockKind kind;
        Bytes tail;  // bytes 1..15
    };
    // Byte 0 is not in the table; the loop builds it as 0x80 | n, so record 5 of any kind must
    // start with 0x85.
    const Case cases[] = {
        {FunctionBlockKind::Timer, {0x10, 0, 0, 0, 0, sp, sp, 0x11, 0, 0, 0, 0, 0, 0, 0}},
        {FunctionBlockKind::Counter, {0x10, 0, 0, I, one, I, one, 0, 0, 0, 0, 0, 0, 0, 0}},
        {FunctionBlockKind::AnalogCompare, {0x11, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {FunctionBlockKind::EncoderCompare, {0x00, 0, 0, 0, 1, I, one, I, one, 0, 0, 0, 0, 0, 0}},
        {FunctionBlockKind::ControlBlock, {0x00, 0, 1, 0, 1, 0, 0, 0, 0, I, one, I, one, 0, 0}},
    };
    // Each number from 1 to kRecordsPerKind of each kind is compared as a whole 16-byte record:
    // the numbered first byte followed by the kind's 15-byte tail.
    for (const Case& c : cases)
        for (int n = 1; n <= kRecordsPerKind; ++n) {
            Bytes expected{0x80 | n};
            expected.insert(expected.end(), c.tail.begin(), c.tail.end());
            EXPECT_EQ(RecordBytes(p->blocks.Record(c.kind, n)), expected)
                << "kind " << static_cast<int>(c.kind) << " number " << n;
        }

    // Grid bytes return to a blank and link bytes to zero across all kGridBytesWithSpare
    // positions.
    for (int i = 0; i < kGridBytesWithSpare; ++i) {
        ASSERT_EQ(p->GridByte(i), ' ') << i;
        ASSERT_EQ(p->LinkByte(i), 0) << i;
    }
    for (int r = 0; r < kViewRows; ++r) {
        EXPECT_EQ(p->rowKinds[r], 0);
        EXPECT_TRUE(p->comments[r].Empty());
    }
    // The header's comment count drops to zero along with the emptied comment rows.
    EXPECT_EQ(h.commentCount, 0);
    EXPECT_EQ(p->symbols.symbols[3], "kept");  // New empties symbols, not the reset
}

// Only rowKinds, comment texts and the header change, and the header's modified flag is set.
TEST(ClearComments, ClearsRowsAndTextsAndMarksModifiedButKeepsTheProgram) {
    auto p = Fresh();
    DocumentHeader h;
    p->lines[5].SetCoil(kCoilTypeNormal, 'Q', '1');
    p->rowKinds[2] = 1;
    p->comments[2].lines[0] = "hello";
    h.commentCount = 1;
    ClearComments(*p, h);
    EXPECT_EQ(h.commentCount, 0);
    EXPECT_TRUE(h.modified);
    EXPECT_EQ(p->rowKinds[2], 0);
    EXPECT_TRUE(p->comments[2].Empty());
    // The coil written before the clear is still there, so the program lines are untouched.
    EXPECT_EQ(p->lines[5].CoilKind(), 'Q');
}

// One row of the connector table, checking the glyph that lands in grid column 2 of the given
// line.
struct ConnectorCase {
    int line;
    std::uint8_t v, b;  // this connector's link, the same connector's link on the next line
    bool leftElement;   // the contact slot on the left is used
    std::uint8_t expected;
};

class RefreshConnectorsTest : public ::testing::TestWithParam<ConnectorCase> {};

TEST_P(RefreshConnectorsTest, DecidesTheGlyph) {
    const ConnectorCase& c = GetParam();
    auto p = Fresh();
    // Contact slot 0 is the element to the left of column 2; leaving it empty tests the case with
    // nothing to wire from.
    if (c.leftElement) p->lines[c.line].SetContact(0, 'I', '1');
    p->links[c.line][2] = c.v;
    // On the last line there is no line below, so b is never written and only v counts.
    if (c.line + 1 < kLadderLines) p->links[c.line + 1][2] = c.b;
    RefreshConnectors(*p);
    EXPECT_EQ(p->lines[c.line][2], c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Table, RefreshConnectorsTest,
    ::testing::Values(ConnectorCase{5, 0, 0, true, '-'},                // wire after a contact
                      ConnectorCase{5, 0, 0, false, 0},                 // nothing on the left: no wire
                      ConnectorCase{5, 0, 3, true, 2},                  // branch going down wins over the wire
                      ConnectorCase{5, 0, 3, false, 2},
                      ConnectorCase{5, 3, 3, true, 1},                  // vertical passing through
                      ConnectorCase{5, 3, 0, true, 9},                  // vertical ending here
                      ConnectorCase{5, 3, 0, false, 9},
                      ConnectorCase{0, 3, 0, true, '-'},                // line 0 cannot hang on a line above
                      ConnectorCase{0, 3, 3, false, 2},
                      ConnectorCase{39, 3, 0, false, 9},                // no line below line 39
                      ConnectorCase{39, 0, 0, true, '-'}));

TEST(RefreshConnectors, ElementFlagsFollowTheGridAndLineZeroLosesItsVerticals) {
    auto p = Fresh();
    p->lines[3].SetContact(1, '-', '-');
    p->lines[3].SetCoil(kCoilTypeNormal, 'M', 'A');
    // Contact slot 0 is empty, so this flag has to be cleared rather than kept.
    p->links[3][0] = 1;  // stale flag of an element that is gone
    p->links[0][5] = kLinkVertical;
    p->links[0][8] = kLinkVertical;
    RefreshConnectors(*p);
    EXPECT_EQ(p->links[3][0], 0);
    // The contact in slot 1 sets flag bytes 3 and 4, and the coil sets 9 and 10.
    EXPECT_EQ(p->links[3][3], 1);
    EXPECT_EQ(p->links[3][4], 1);
    EXPECT_EQ(p->links[3][9], 1);
    EXPECT_EQ(p->links[3][10], 1);
    EXPECT_EQ(p->links[3][11], 0);  // byte 11 is never a flag
    EXPECT_EQ(p->links[0][5], 0);
    EXPECT_EQ(p->links[0][8], 0);
    EXPECT_EQ(p->lines[3][5], '-');  // wire after the wire element
}

TEST(CheckDoubleUse, ListsBlockCoilsUsedTwiceInFixedOrder) {
    auto p = Fresh();
    auto coil = [&](int line, char kind, char number) { p->lines[line].SetCoil(kCoilTypeNormal, kind, number); };
    coil(0, 'C', '1');
    coil(1, 'T', '3');
    coil(2, 'C', '1');
    coil(3, 'T', '3');
    coil(4, 'T', '3');
    coil(5, 'Q', '1');
    coil(6, 'Q', '1');
    coil(7, 'M', 'A');
    coil(8, 'M', 'A');
    coil(9, 'F', '8');
    coil(10, 'F', '8');
    coil(11, 'H', '4');
    coil(12, 'H', '4');
    coil(13, 'G', '2');
    coil(14, 'G', '2');
    coil(15, 'T', '1');  // once as a coil, also as a contact: not a double use
    p->lines[16].SetContact(0, 'T', '1');
    coil(17, 'T', '9');  // beyond the editor's timers: not checked
    coil(18, 'T', '9');

    const DoubleUseResult r = CheckDoubleUse(*p);
    EXPECT_TRUE(r.usedTwice);
    // The list follows the fixed kind order T, C, G, H, F rather than line order. T3, used three
    // times, is listed once.
    EXPECT_EQ(r.coils, (std::vector<CoilRef>{{'T', 3}, {'C', 1}, {'G', 2}, {'H', 4}, {'F', 8}}));
    // A heading line, then each coil as kind letter and number, each followed by a blank, the last
    // one included.
    EXPECT_EQ(r.message, "Double Used !!\nT3 C1 G2 H4 F8 ");
    EXPECT_EQ(r.kCaptionId, 1011);
}

TEST(CheckDoubleUse, OutputsAndRelaysMayRepeat) {
    auto p = Fresh();
    // Every line gets a coil, alternating between Q1 and M1; these kinds are exempt, so nothing is
    // reported and the message stays empty.
    for (int l = 0; l < kLadderLines; ++l) p->lines[l].SetCoil(kCoilTypeNormal, l % 2 ? 'Q' : 'M', '1');
    const DoubleUseResult r = CheckDoubleUse(*p);
    EXPECT_FALSE(r.usedTwice);
    EXPECT_TRUE(r.coils.empty());
    EXPECT_EQ(r.message, "");
}

TEST(ProgramLineOfRow, SkipsCommentRowsAbove) {
    auto p = Fresh();
    p->rowKinds[0] = 1;
    p->rowKinds[3] = 1;
    const int count = 2;
    EXPECT_EQ(ProgramLineOfRow(*p, count, 1), 0);
    EXPECT_EQ(ProgramLineOfRow(*p, count, 2), 1);
    // Both comment rows lie above row 4, giving 4 - 2 = 2; row 41 likewise gives 41 - 2 = 39.
    EXPECT_EQ(ProgramLineOfRow(*p, count, 4), 2);
    EXPECT_EQ(ProgramLineOfRow(*p, count, 41), 39);
    // The count stops once the comment count is reached.
    EXPECT_EQ(ProgramLineOfRow(*p, 1, 4), 3);
}

TEST(PackedBcd, WorkedValues) {
    std::uint8_t hi = 0, lo = 0;
    // Four digits, two per byte: 1234 splits into 0x12 and 0x34.
    PackBcd4(1234, hi, lo);
    EXPECT_EQ(hi, 0x12);
    EXPECT_EQ(lo, 0x34);
    EXPECT_EQ(UnpackBcd4(hi, lo), 1234);

    // 36000 has five digits: the leading 3 is returned and the remaining 6000 goes into hi and lo
    // as 0x60 and 0x00.
    EXPECT_EQ(PackBcd5(36000, hi, lo), 3);
    EXPECT_EQ(hi, 0x60);
    EXPECT_EQ(lo, 0x00);
    EXPECT_EQ(UnpackBcd5(3, hi, lo), 36000);
    // 65535 returns its fifth digit 6, with 5535 held in the two bytes.
    EXPECT_EQ(PackBcd5(65535, hi, lo), 6);
    EXPECT_EQ(UnpackBcd5(6, hi, lo), 65535);

    ControlBlockRecord f;
    f.bytes = DefaultRecord(FunctionBlockKind::ControlBlock, 1).bytes;
    // Both times need a fifth digit. Byte 14 holds the two together, accel's 3 in the high nibble
    // and decel's 1 in the low, giving 0x31. Bytes 2 and 3 carry accel's remaining 6000.
    f.SetAccelTime(36000);
    f.SetDecelTime(12345);
    EXPECT_EQ(f[14], 0x31);
    EXPECT_EQ(f[2], 0x60);
    EXPECT_EQ(f[3], 0x00);
    EXPECT_EQ(f.AccelTime(), 36000);
    EXPECT_EQ(f.DecelTime(), 12345);

    EncoderCompareRecord h;
    // Mode 2 is stored as 0x10 in byte 1 and read back unchanged.
    h.SetMode(2);
    EXPECT_EQ(h[1], 0x10);
    EXPECT_EQ(h.Mode(), 2);

    // Element numbers are single characters: digits stand for themselves and 'A' to 'F' for 10 to
    // 15, converted both ways.
    EXPECT_EQ(ElementNumber('A'), 10);
    EXPECT_EQ(ElementNumber('F'), 15);
    EXPECT_EQ(ElementNumber('8'), 8);
    EXPECT_EQ(ElementNumberByte(10), 'A');
    EXPECT_EQ(ElementNumberByte(7), '7');
}

// Byte 8 holds the time bases, and how they are packed depends on the mode passed to SetTimeBases.
TEST(TimerRecord, TimeBasesByMode) {
    TimerRecord t;
    t.SetTimeBases(3, 2, 3);
    EXPECT_EQ(t[8], 0x12);  // other modes: 0x10 + base 1
    t.SetTimeBases(7, 2, 3);
    EXPECT_EQ(t[8], 0x32);  // mode 7: base 2 high, base 1 low
    // Both getters recover their base after mode 7, where byte 8 carries both.
    EXPECT_EQ(t.TimeBase1(), 2);
    EXPECT_EQ(t.TimeBase2(), 3);
}

TEST(ElementUsage, CountsCellsAndUsedNumbers) {
    auto p = Fresh();
    p->lines[0].SetContact(0, 'm', 'A');
    p->lines[0].SetContact(1, '-', '-');
    p->lines[0].SetContact(2, 'D', '-');
    p->lines[0].SetCoil(kCoilTypeNormal, 'T', '3');
    p->lines[1].SetContact(0, 'd', '-');
    const ElementUsage u = CountElementUsage(*p);
    // The wire element counts as a used cell along with the m contact, the two edge contacts and
    // the coil, making five.
    EXPECT_EQ(u.usedCells, 5);
    EXPECT_EQ(u.FreeCapacity(), 155);
    // D and d are both edge contacts.
    EXPECT_EQ(u.edgeContacts, 2);
    // Kind letters match regardless of case, so the contact written as m A counts as M10, and the
    // query t 3 finds coil T3.
    EXPECT_TRUE(u.IsUsed('M', 10));
    EXPECT_TRUE(u.IsUsed('t', 3));
    EXPECT_FALSE(u.IsUsed('T', 4));
}

TEST(SymbolIndex, FileOrderAndRejects) {
    // Lower-case kinds index like upper case; wires, edge contacts, I8 and 0xFF bytes have no
    // symbol slot and give -1.
    EXPECT_EQ(SymbolIndex('I', '1'), 0);
    EXPECT_EQ(SymbolIndex('q', '2'), 8);
    EXPECT_EQ(SymbolIndex('m', 'A'), 18);
    EXPECT_EQ(SymbolIndex('F', '8'), 51);
    EXPECT_EQ(SymbolIndex('I', '8'), -1);
    EXPECT_EQ(SymbolIndex('-', '-'), -1);
    EXPECT_EQ(SymbolIndex('D', '-'), -1);
    EXPECT_EQ(SymbolIndex(0xFF, 0xFF), -1);
    int n = 0;
    // SymbolKindOf inverts the index: 18 maps back to kind M with number 10.
    EXPECT_EQ(SymbolKindOf(18, &n).kind, 'M');
    EXPECT_EQ(n, 10);
}
