// The ladder and function block settings in drive registers, both ways.
#include "link/register_packing.h"

#include <gtest/gtest.h>

#include <random>

namespace {
// Block words hold two bytes each: an even i is the high byte of word i/2, and an odd i is its low
// byte.
std::uint8_t Byte(const LadderBlockWords& w, int i) {
    std::uint16_t word = w[static_cast<std::size_t>(i / 2)];
    return static_cast<std::uint8_t>(i % 2 == 0 ? word >> 8 : word & 0xFF);
}
// Builds block words that are zero except for byte i, placed by the same rule as Byte.
LadderBlockWords WithByte(int i, std::uint8_t v) {
    LadderBlockWords w{};
    w[static_cast<std::size_t>(i / 2)] = static_cast<std::uint16_t>(i % 2 == 0 ? v << 8 : v);
    return w;
}
// Sets a vertical link for the given column at the byte that kConnectorBytes gives for that slot.
void Link(LadderProgram& p, int line, int slot) {
    p.links[static_cast<std::size_t>(line)][LadderLine::kConnectorBytes[static_cast<std::size_t>(slot)]] = kLinkVertical;
}
bool HasLink(const LadderProgram& p, int line, int slot) { return p.links[static_cast<std::size_t>(line)].HasVertical(slot); }
}  // namespace

TEST(ContactCodes, BothWays) {
    struct Case {
        char kind, number;
        std::uint8_t code;
    } cases[] = {
        {'-', '-', 0x01}, {'D', '-', 0x08}, {'d', '-', 0x09}, {'I', '1', 0x10}, {'I', '7', 0x16},
        {'T', '8', 0x27}, {'C', '4', 0x33}, {'M', '9', 0x48}, {'M', 'A', 0x49}, {'M', 'F', 0x4E},
        {'F', '1', 0x50}, {'G', '4', 0x63}, {'H', '1', 0x68}, {'H', '4', 0x6B}, {'Q', '2', 0x71},
        {'i', '1', 0x90}, {'m', 'F', 0xCE}, {'q', '1', 0xF0}, {'h', '2', 0xE9}, {' ', ' ', 0x00},
    };
    for (const Case& c : cases) {
        // Each pair must encode to its code and decode back; the blank pair uses 0x00.
        EXPECT_EQ(ContactCode(static_cast<std::uint8_t>(c.kind), static_cast<std::uint8_t>(c.number)), c.code)
            << c.kind << c.number;
        ContactRef back = DecodeContact(c.code);
        EXPECT_EQ(back.kind, static_cast<std::uint8_t>(c.kind)) << int(c.code);
        EXPECT_EQ(back.number, static_cast<std::uint8_t>(c.number)) << int(c.code);
    }
    // Numbers the drive does not have are empty cells, not a neighbour's code.
    for (auto [k, n] : {std::pair{'I', '8'}, {'Q', '3'}, {'C', '5'}, {'T', '0'}, {'X', '1'}})
        EXPECT_EQ(ContactCode(static_cast<std::uint8_t>(k), static_cast<std::uint8_t>(n)), 0x00) << k << n;
    // Codes 0x81, 0x88 and 0x89 also decode to the -, D and d contacts, although those encode only
    // as 0x01, 0x08 and 0x09.
    EXPECT_EQ(DecodeContact(0x81), (ContactRef{'-', '-'}));
    EXPECT_EQ(DecodeContact(0x88), (ContactRef{'D', '-'}));
    EXPECT_EQ(DecodeContact(0x89), (ContactRef{'d', '-'}));
    // Codes that name no element decode to a blank pair.
    for (int code : {0x02, 0x17, 0x34, 0x4F, 0x6C, 0x72, 0x80, 0xFF}) EXPECT_EQ(DecodeContact(static_cast<std::uint8_t>(code)), (ContactRef{' ', ' '})) << code;
}

TEST(CoilCodes, BothWays) {
    struct Case {
        CoilSlot coil;
        std::uint8_t code;
    } cases[] = {
        {{kCoilTypeNormal, 'Q', '1'}, 0x08},  {{kCoilTypeRising, 'Q', '2'}, 0x49},
        {{kCoilTypeFalling, 'Q', '1'}, 0x88}, {{kCoilTypePulse, 'Q', '2'}, 0xC9},
        {{kCoilTypeNormal, 'M', '1'}, 0x10},  {{kCoilTypeRising, 'M', 'F'}, 0x5E},
        {{kCoilTypeFalling, 'M', 'A'}, 0x99}, {{kCoilTypePulse, 'M', '9'}, 0xD8},
        {{kCoilTypeNormal, 'T', '8'}, 0x27},  {{kCoilTypeNormal, 'F', '1'}, 0x30},
        {{kCoilTypeNormal, 'C', '4'}, 0x63},  {{kCoilTypeNormal, 'G', '1'}, 0xA0},
        {{kCoilTypeNormal, 'H', '4'}, 0xE3},  {{kBlank, kBlank, kBlank}, 0x00},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CoilCode(c.coil), c.code) << c.coil.kind << c.coil.number;
        EXPECT_EQ(DecodeCoil(c.code), c.coil) << int(c.code);
    }
    // Q and M without a known type go as "P"; the other kinds ignore the type.
    EXPECT_EQ(CoilCode({kBlank, 'M', '1'}), 0xD0);
    // A rising T1 encodes as a normal T1 and decodes as normal.
    EXPECT_EQ(CoilCode({kCoilTypeRising, 'T', '1'}), 0x20);
    EXPECT_EQ(DecodeCoil(0x20), (CoilSlot{kCoilTypeNormal, 'T', '1'}));
    EXPECT_EQ(CoilCode({kCoilTypeNormal, 'I', '1'}), 0x00);
    EXPECT_EQ(CoilCode({kCoilTypeNormal, 'T', '9'}), 0x00);
    // Codes that name no coil decode to an empty CoilSlot.
    EXPECT_EQ(DecodeCoil(0x01), (CoilSlot{}));
    EXPECT_EQ(DecodeCoil(0x64), (CoilSlot{}));
}

TEST(LadderBlocks, LinkMarksTravelInTheirNibbleBits) {
    // Line, link column (0..2), the block and byte that carry it, and the nibble bit.
    struct Case {
        int line, column, block, byte;
        std::uint8_t value;
    } cases[] = {
        {5, 1, 2, 17, 0x10},  // the second line of block 2: bit 0
        {4, 1, 1, 17, 0x80},  // the first line of block 2 goes with block 1, as bit 3
        {8, 0, 2, 16, 0x80},  // line 8 in bit 3 of block 2, both ways
        {7, 2, 2, 18, 0x40},
        {1, 0, 1, 16, 0x10},
        {39, 2, 10, 18, 0x40},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "line " << c.line << " column " << c.column);
        LadderProgram p;
        Link(p, c.line, c.column);
        // RefreshConnectors derives the line glyphs from the links before packing and again after
        // unpacking, so both programs compare in the same state.
        RefreshConnectors(p);
        for (int n = 1; n <= kLadderBlocks; ++n) {
            LadderBlockWords w = PackLadderBlock(p, n);
            // Across all blocks, bytes 16 to 19 must be zero except the single byte that carries
            // the case's link.
            for (int b = 16; b < 20; ++b)
                EXPECT_EQ(Byte(w, b), n == c.block && b == c.byte ? c.value : 0) << "block " << n << " byte " << b;
        }
        LadderProgram back;
        for (int n = 1; n <= kLadderBlocks; ++n)
            UnpackLadderBlock(n == c.block ? WithByte(c.byte, c.value) : LadderBlockWords{}, n, back);
        RefreshConnectors(back);
        for (int l = 0; l < kLadderLines; ++l)
            for (int col = 0; col < 3; ++col)
                EXPECT_EQ(HasLink(back, l, col), l == c.line && col == c.column) << "line " << l << " column " << col;
    }
    // Block 10 has no next block: bit 3 stays 0 when written and means nothing when read.
    LadderProgram back;
    for (int n = 1; n <= kLadderBlocks; ++n) UnpackLadderBlock(WithByte(16, n == 10 ? 0x80 : 0), n, back);
    for (int l = 0; l < kLadderLines; ++l) EXPECT_FALSE(HasLink(back, l, 0)) << l;
}

TEST(LadderBlocks, WholeProgramsSurviveTheRoundTrip) {
    // Twenty contact kinds and eight coil kinds, each list including a blank; pick(20) and pick(8)
    // index them without reaching the terminator.
    const char contactKinds[] = "-DdITCMFGHQitcmfghq ";
    const char coilKinds[] = "QMTFCGH ";
    const std::uint8_t marks[] = {kCoilTypeNormal, kCoilTypeRising, kCoilTypeFalling, kCoilTypePulse};
    // A fixed seed makes the random programs the same on every run.
    std::mt19937 rng(7);
    auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
    // Gives the highest element number for each kind; clearing bit 0x20 folds lower-case letters
    // onto upper case.
    auto maxOf = [](char k) {
        switch (k & ~0x20) {
            case 'I': return 7;
            case 'Q': return 2;
            case 'M': return 15;
            case 'T': case 'F': return 8;
            default: return 4;
        }
    };
    for (int round = 0; round < 20; ++round) {
        LadderProgram p;
        for (int l = 0; l < kLadderLines; ++l) {
            LadderLine& line = p.lines[static_cast<std::size_t>(l)];
            for (int s = 0; s < 3; ++s) {
                char k = contactKinds[pick(20)];
                if (k == ' ') line.SetContact(s, ' ', ' ');
                else if (k == '-' || k == 'D' || k == 'd') line.SetContact(s, static_cast<std::uint8_t>(k), '-');
                else line.SetContact(s, static_cast<std::uint8_t>(k), ElementNumberByte(1 + pick(maxOf(k))));
                if (l > 0 && pick(3) == 0) Link(p, l, s);
            }
            char c = coilKinds[pick(8)];
            if (c != ' ') {
                // Only Q and M coils carry a type mark; the other kinds always use normal.
                std::uint8_t mark = (c == 'Q' || c == 'M') ? marks[pick(4)] : kCoilTypeNormal;
                line.SetCoil(mark, static_cast<std::uint8_t>(c), ElementNumberByte(1 + pick(maxOf(c))));
            }
        }
        RefreshConnectors(p);
        LadderProgram back;
        // Every block is packed and unpacked into a fresh program, so the whole program has to
        // pass through the block words.
        for (int n = 1; n <= kLadderBlocks; ++n) UnpackLadderBlock(PackLadderBlock(p, n), n, back);
        RefreshConnectors(back);
        for (int l = 0; l < kLadderLines; ++l) {
            // Both the element bytes and the link bytes of every line must match exactly.
            EXPECT_EQ(back.lines[static_cast<std::size_t>(l)].bytes, p.lines[static_cast<std::size_t>(l)].bytes) << "line " << l;
            EXPECT_EQ(back.links[static_cast<std::size_t>(l)].bytes, p.links[static_cast<std::size_t>(l)].bytes) << "line " << l;
        }
    }
}

TEST(FunctionBlockWords, TimerLeadingDigitCarriesBothTimeBases) {
    struct Case {
        int mode;
        std::uint8_t byte8;
        int digit;
    } cases[] = {{7, 0x23, 0xB}, {2, 0x12, 6}, {1, 0x11, 5}, {3, 0x13, 7}, {7, 0x31, 0xD}, {7, 0x11, 5}};
    for (const Case& c : cases) {
        TimerRecord t;
        // Starting from default timer 1, the bytes outside the fields set here also compare equal
        // after the round trip.
        t.bytes = DefaultRecord(FunctionBlockKind::Timer, 1).bytes;
        t.SetMode(c.mode);
        t[8] = c.byte8;
        t.SetPreset1(1234);
        t.SetPreset2(9999);
        t.SetResetInput({'m', 'A'});
        FunctionBlockWords w = PackFunctionBlock(FunctionBlockKind::Timer, t, 6000);
        ASSERT_EQ(w.count, 5);
        // For example, mode 7 with byte 0x23 must give 0xB7C9 as the first word.
        EXPECT_EQ(w.words[0], (c.digit << 12) | (c.mode << 8) | 0xC9) << int(c.byte8);
        EXPECT_EQ(w.words[1], 1234);
        EXPECT_EQ(w.words[2], 9999);
        TimerRecord back;
        back.bytes = DefaultRecord(FunctionBlockKind::Timer, 1).bytes;
        // Only the first three words are unpacked, yet every byte must come back.
        UnpackFunctionBlock(FunctionBlockKind::Timer, w.words.data(), 3, 6000, back);
        EXPECT_EQ(back.bytes, t.bytes) << int(c.byte8);
    }
}

TEST(FunctionBlockWords, EveryKindBothWays) {
    FunctionBlockTable table;
    // Every record starts as its default, so the round trips below compare against known bytes.
    for (int k = 0; k < kFunctionBlockKinds; ++k)
        for (int n = 1; n <= kRecordsPerKind; ++n)
            table.Record(static_cast<FunctionBlockKind>(k), n) = DefaultRecord(static_cast<FunctionBlockKind>(k), n);

    CounterRecord& c = table.Counter(2);
    c.SetMode(4);
    c.SetPreset(250);
    c.SetDirectionInput({'q', '2'});
    c.SetResetInput({'M', 'F'});
    FunctionBlockWords cw = PackFunctionBlock(FunctionBlockKind::Counter, c, 6000);
    EXPECT_EQ(cw.count, 4);
    EXPECT_EQ(cw.words[0], 0x0004);
    // The direction and reset inputs share this word, high byte then low byte; MF's 0x4E matches
    // the contact table above.
    EXPECT_EQ(cw.words[1], 0xF14E);
    EXPECT_EQ(cw.words[2], 250);

    EncoderCompareRecord& h = table.EncoderCompare(3);
    h.SetMode(2);
    h.SetPresetA2(65535);
    h.SetPresetC(40000);
    h.SetInputA({'I', '7'});
    h.SetInputB({'h', '1'});
    FunctionBlockWords hw = PackFunctionBlock(FunctionBlockKind::EncoderCompare, h, 6000);
    EXPECT_EQ(hw.count, 5);
    EXPECT_EQ(hw.words[0], 0x0001);
    // Inputs I7 and h1 share this word, with I7's 0x16 from the contact table in the high byte.
    EXPECT_EQ(hw.words[1], 0x16E8);
    // C comes before A2 in the words, the reverse of the order in which they are set.
    EXPECT_EQ(hw.words[2], 40000);
    EXPECT_EQ(hw.words[3], 65535);

    ControlBlockRecord& f = table.ControlBlock(8);
    f.SetFrequencySources(kFrequencySourceV3, kFrequencySourceValue);
    f.SetAccelTime(36000);
    f.SetDecelTime(1);
    f.SetFrequency1(0);
    f.SetFrequency2(65000);
    f.SetFwdRevInput({'i', '2'});
    f.SetTerminalInput({'T', '3'});
    FunctionBlockWords fw = PackFunctionBlock(FunctionBlockKind::ControlBlock, f, 6000);
    EXPECT_EQ(fw.count, 6);
    EXPECT_EQ(fw.words[0], 0x0100);
    EXPECT_EQ(fw.words[1], 0x2291);
    EXPECT_EQ(fw.words[2], 36000);
    EXPECT_EQ(fw.words[3], 1);
    EXPECT_EQ(fw.words[5], 65000);

    AnalogCompareRecord& g = table.AnalogCompare(1);
    g.SetModeAndSource(3, 3);
    g.SetUnit(static_cast<int>(AnalogUnit::Amp));
    g.SetUpperLimit(1000);
    g.SetLowerLimit(10);
    FunctionBlockWords gw = PackFunctionBlock(FunctionBlockKind::AnalogCompare, g, 6000);
    EXPECT_EQ(gw.count, 3);
    EXPECT_EQ(gw.words[0], 0x0313);
    // The Amp unit halves limits for a V3 source: 1000 is sent as 500 and 10 as 5.
    EXPECT_EQ(gw.words[1], 500);
    EXPECT_EQ(gw.words[2], 5);

    // Back through the words each transfer moves, onto default records.
    struct Check {
        FunctionBlockKind kind;
        int n;
    } checks[] = {{FunctionBlockKind::Counter, 2}, {FunctionBlockKind::EncoderCompare, 3},
                  {FunctionBlockKind::ControlBlock, 8}, {FunctionBlockKind::AnalogCompare, 1}};
    for (const Check& k : checks) {
        const FunctionBlockRecord& orig = table.Record(k.kind, k.n);
        FunctionBlockWords w = PackFunctionBlock(k.kind, orig, 6000);
        FunctionBlockRecord back = DefaultRecord(k.kind, k.n);
        // TransferWords gives the number of words each kind moves, so each record is read back
        // from exactly those words.
        UnpackFunctionBlock(k.kind, w.words.data(), TransferWords(k.kind), 6000, back);
        EXPECT_EQ(back.bytes, orig.bytes) << "kind " << static_cast<int>(k.kind);
    }
}

TEST(FunctionBlockWords, EncoderCOfZeroIsStoredAsOne) {
    std::uint16_t words[4] = {0x0000, 0x1010, 0, 77};
    EncoderCompareRecord h;
    h.bytes = DefaultRecord(FunctionBlockKind::EncoderCompare, 1).bytes;
    // Word 2 is C and word 3 is A2; a C of 0 is stored as 1, while A2 keeps 77.
    UnpackFunctionBlock(FunctionBlockKind::EncoderCompare, words, 4, 6000, h);
    EXPECT_EQ(h.PresetC(), 1);
    EXPECT_EQ(h.PresetA2(), 77);
}

TEST(AnalogScaling, BothWaysBySourceAndUnit) {
    struct Case {
        int source, unit, upper, limit;
        std::uint16_t sent;
        int readBack;
    } cases[] = {
        {4, 2, 6000, 5000, 833, 4998},  // V4 "Freq." with U = 60.00 Hz
        {6, 0, 6000, 1234, 123, 1230},  // V6 in tenths
        {7, 3, 6000, 99, 9, 90},
        {1, 2, 6000, 5000, 5000, 5000},  // V1, V2 unchanged whatever the unit
        {2, 1, 6000, 4321, 4321, 4321},
        {3, 0, 6000, 700, 700, 700},
        {3, 1, 6000, 701, 350, 700},
        {5, 3, 6000, 1005, 100, 1000},
        {5, 4, 6000, 812, 812, 812},     // no such unit: unchanged
        {0, 2, 6000, 5000, 5000, 5000},  // no such source: unchanged
        {4, 2, 0, 5000, 5000, 5000},     // no upper limit known: unscaled, never a division by 0
        {4, 2, 1, 99999, 65535, 65},     // held at the top of a word
        {3, 2, 65000, 65000, 1000, 65000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "V" << c.source << " unit " << c.unit << " U " << c.upper);
        // A value may lose precision on the way: 5000 on V4 is sent as 833 and reads back as 4998.
        EXPECT_EQ(AnalogLimitToDrive(c.limit, c.source, c.unit, c.upper), c.sent);
        EXPECT_EQ(AnalogLimitFromDrive(c.sent, c.source, c.unit, c.upper), c.readBack);
    }
    EXPECT_EQ(AnalogLimitFromDrive(65535, 4, 2, 65000), 99999);  // five digits at most
}

TEST(ParameterVersionRules, AroundVersion220) {
    // Of the three calls, only 3-11 at 250 with version 220 asks the question.
    bool asks = ReadNeedsOldVersionQuestion({3, 11}, 250, 220);
    EXPECT_TRUE(asks);
    EXPECT_FALSE(ReadNeedsOldVersionQuestion({3, 11}, 200, 220));
    EXPECT_FALSE(ReadNeedsOldVersionQuestion({3, 11}, 250, 221));
    struct Case {
        ParameterCode code;
        int value, version, read, written;
    } cases[] = {
        {{5, 10}, 0, 220, 1000, 1000},    {{5, 10}, 10000, 100, 1000, 10000},
        {{5, 10}, 5000, 220, 5000, 5000}, {{5, 11}, 5, 220, 0, 0},
        {{5, 11}, 4, 220, 4, 4},          {{5, 11}, 7, 300, 7, 0},
        {{3, 11}, 250, 220, 250, 50},     {{3, 11}, 250, 219, 250, 250},
        {{3, 11}, 200, 300, 200, 200},    {{3, 10}, 250, 220, 250, 250},
    };
    // At version 220, 3-11 at 250 is written as 50. 5-10 reads and writes 0 as 1000, and 5-11
    // turns 5 into 0. At version 300, 5-11 still reads 7 but writes 0.
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << CodeName(c.code) << "=" << c.value << " v" << c.version);
        EXPECT_EQ(AdjustReadValue(c.code, c.value, c.version), c.read);
        bool converted = false;
        EXPECT_EQ(AdjustWriteValue(c.code, c.value, c.version, &converted), c.written);
        // Only 3-11 reports a conversion, and only when the written value differs from the one
        // given.
        EXPECT_EQ(converted, (c.code == ParameterCode{3, 11} && c.written != c.value));
    }
}
