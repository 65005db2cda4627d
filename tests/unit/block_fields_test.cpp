// Function block fields of the coil dialog: reading and writing the field texts, the record
// layouts, the checks on OK, double use and the online-write note; the replace dialog's field
// check.
#include "ladder/block_fields.h"
#include "ladder/find_fields.h"
#include "res/string_ids.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace {

using Bytes = std::array<std::uint8_t, kRecordBytes>;

// Builds an expected record: the listed values fill it from byte 0, each cut to one byte, and
// every byte after them stays zero, so a test also checks that the unlisted tail was left zero.
Bytes Expect(std::initializer_list<int> values) {
    Bytes b{};
    int i = 0;
    for (int v : values)
        b[static_cast<std::size_t>(i++)] = static_cast<std::uint8_t>(v);
    return b;
}

} // namespace

// A text without a decimal point is read as whole units and scaled to the format's decimals: "10"
// as a time is 100 tenths, and "60" in hundredths is 6000. Blanks count as zero digits, so " 1 .5"
// reads as 010.5, which is 105. Empty text reads 0, and so does text that is not a number, with
// two points or a letter.
TEST(BlockFields, ReadFieldCountsBlanksAsZeroAndScalesMissingDecimals) {
    struct Case {
        const char* text;
        FieldFormat format;
        int value;
    };
    const Case cases[] = {
        {"0", kFormatTime, 0},
        {"0.1", kFormatTime, 1},
        {"10", kFormatTime, 100},
        {"3600.0", kFormatTime, 36000},
        {"  5", kFormatTenths, 50},
        {" 1 .5", kFormatTenths, 105},
        {"60", kFormatHundredths, 6000},
        {"60.5", kFormatHundredths, 6050},
        {"060.00", kFormatHundredths, 6000},
        {"", kFormatHundredths, 0},
        {"12", kFormatFourDigits, 12},
        {"65536", kFormatFiveDigits, 65536},
        {"1.2.3", kFormatTenths, 0},
        {"x1", kFormatFourDigits, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ReadField(c.text, c.format), c.value) << '"' << c.text << '"';
}

// Formatting pads with zeros to the format's full width: four whole digits and one decimal for a
// time, three and two for hundredths. A stored count gets its point put back in, so 1234 in tenths
// becomes "123.4".
TEST(BlockFields, FieldsAreRewrittenInFullFormat) {
    EXPECT_EQ(FormatField(ReadField("10", kFormatTime), kFormatTime), "0010.0");
    EXPECT_EQ(FormatField(ReadField("60", kFormatHundredths), kFormatHundredths), "060.00");
    EXPECT_EQ(FormatField(1, kFormatTime), "0000.1");
    EXPECT_EQ(FormatField(42, kFormatFourDigits), "0042");
    EXPECT_EQ(FormatField(1234, kFormatTenths), "123.4");
    EXPECT_EQ(FormatField(65535, kFormatFiveDigits), "65535");
}

// The mask limits whole and decimal digits per format: tenths take at most three whole digits and
// one decimal, so "1000" and "99.99" fail. Whole-number formats refuse a point or a letter. Empty
// text and a leading blank pass; a second point fails.
TEST(BlockFields, MasksRefuseWhatTheFieldCannotHold) {
    struct Case {
        const char* text;
        FieldFormat format;
        bool fits;
    };
    const Case cases[] = {
        {"999.9", kFormatTenths, true},    {"1000", kFormatTenths, false},
        {"99.99", kFormatTenths, false},   {"650.00", kFormatHundredths, true},
        {"9999", kFormatFourDigits, true}, {"99999", kFormatFourDigits, false},
        {"1.5", kFormatFourDigits, false}, {"3600.0", kFormatTime, true},
        {" 5", kFormatFiveDigits, true},   {"1a", kFormatFiveDigits, false},
        {"", kFormatTime, true},           {"1..", kFormatTime, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FitsMask(c.text, c.format), c.fits) << '"' << c.text << '"';
}

// Only the first character counts, as an upper-case hex digit up to highest. A lower-case letter,
// a digit above highest or empty text gives 0, so "A" gives 10 but "9" with highest 4 gives 0.
TEST(BlockFields, NumberTextTakesItsFirstCharacterOnly) {
    struct Case {
        const char* text;
        int highest;
        int number;
    };
    const Case cases[] = {{"1x", 8, 1}, {"9", 4, 0}, {"a", 15, 0}, {"A", 15, 10}, {"F", 15, 15},
                          {"0", 7, 0},  {"", 7, 0},  {"8", 8, 8},  {"C", 8, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(NumberFromText(c.text, c.highest), c.number) << c.text;
}

TEST(BlockFields, ContactInputFieldsMapToRecordBytes) {
    // The kind index and the number text become the record's two contact bytes; index 0 with empty
    // text is expected as I1.
    EXPECT_EQ(ContactFromFields(10, "a"), (ContactRef{'m', 'A'}));
    EXPECT_EQ(ContactFromFields(0, ""), (ContactRef{'I', '1'}));
    EXPECT_EQ(ContactFromFields(15, "8"), (ContactRef{'f', '8'}));
    EXPECT_TRUE(ContactNumberAllowed('M', 'f'));
    EXPECT_FALSE(ContactNumberAllowed('q', '3'));
    EXPECT_FALSE(ContactNumberAllowed('I', '0'));
    // A blank reset input (timer modes without one) shows as I1.
    const ContactField blank = ContactFieldOf({kBlank, kBlank});
    EXPECT_EQ(blank.kindIndex, 0);
    EXPECT_EQ(blank.number, "1");
}

// Every record is set to its default first, so each Store below changes only its own record; the
// whole record is compared, including the zero tail.
TEST(BlockFields, RecordsAreStoredByteExactForEveryKind) {
    FunctionBlockTable t;
    for (int k = 0; k < kFunctionBlockKinds; ++k)
        for (int n = 1; n <= kRecordsPerKind; ++n)
            t.Record(FunctionBlockKind(k), n) = DefaultRecord(FunctionBlockKind(k), n);

    TimerFields flash{7, kTimeBase100ms, kTimeBase1min, "123.4", "0056", {}};
    StoreTimer(flash, t.Timer(2));
    EXPECT_EQ(t.Timer(2).bytes, Expect({0x82, 0x70, 0x12, 0x34, 0x00, 0x56, ' ', ' ', 0x31}));

    TimerFields offDelay{3, kTimeBase1s, kTimeBase1s, "0500", "9999", {10, "a"}};
    StoreTimer(offDelay, t.Timer(3));
    EXPECT_EQ(t.Timer(3).bytes, Expect({0x83, 0x30, 0x05, 0x00, 0x00, 0x00, 'm', 'A', 0x12}));

    CounterFields counter{4, "9876", {9, "2"}, {7, "8"}};
    StoreCounter(counter, t.Counter(3));
    EXPECT_EQ(t.Counter(3).bytes, Expect({0x83, 0x40, 0x98, 0x76, 'q', '2', 'F', '8'}));

    AnalogFields freq{3, 5, 2, "123.45", "006.78"};
    StoreAnalog(freq, t.AnalogCompare(4));
    EXPECT_EQ(t.AnalogCompare(4).bytes, Expect({0x84, 0x35, 0x23, 0x45, 0x06, 0x78, 0x10, 0x02}));

    // Mode 1 has no upper limit; V6 has no unit choice whatever the list says.
    AnalogFields current{1, 6, 3, "500.0", "999.9"};
    StoreAnalog(current, t.AnalogCompare(1));
    EXPECT_EQ(t.AnalogCompare(1).bytes, Expect({0x81, 0x16, 0x00, 0x00, 0x99, 0x90, 0x09, 0x00}));

    EncoderFields encoder{2, "65535", "00100", {0, "3"}, {14, "4"}};
    StoreEncoder(encoder, t.EncoderCompare(1));
    EXPECT_EQ(t.EncoderCompare(1).bytes,
              Expect({0x81, 0x10, 0x55, 0x35, 0x01, 0x00, 'I', '3', 'h', '4', 0x60}));

    ControlFields control{kFrequencySourceValue,
                          kFrequencySourceV5,
                          "3600.0",
                          "0.1",
                          "650.00",
                          "123.45",
                          {0, "1"},
                          {12, "4"}};
    StoreControl(control, t.ControlBlock(5));
    EXPECT_EQ(t.ControlBlock(5).bytes, Expect({0x85, 0x02, 0x60, 0x00, 0x00, 0x01, 0x50, 0x00, 0x00,
                                               0x00, 'I', '1', 'c', '4', 0x30, 0x60}));
}

// Loading and then storing a default record must give back its exact bytes, for three timer
// numbers and one record of each other kind; before is reused because every record kind shares the
// Bytes type.
TEST(BlockFields, DefaultsSurviveLoadingAndStoringUnchanged) {
    for (int n : {1, 8, 15}) {
        TimerRecord t;
        t.bytes = DefaultRecord(FunctionBlockKind::Timer, n).bytes;
        const Bytes before = t.bytes;
        StoreTimer(LoadTimer(t), t);
        EXPECT_EQ(t.bytes, before) << "T" << n;
    }
    CounterRecord c;
    c.bytes = DefaultRecord(FunctionBlockKind::Counter, 2).bytes;
    Bytes before = c.bytes;
    StoreCounter(LoadCounter(c), c);
    EXPECT_EQ(c.bytes, before);
    AnalogCompareRecord g;
    g.bytes = DefaultRecord(FunctionBlockKind::AnalogCompare, 3).bytes;
    before = g.bytes;
    StoreAnalog(LoadAnalog(g), g);
    EXPECT_EQ(g.bytes, before);
    EncoderCompareRecord h;
    h.bytes = DefaultRecord(FunctionBlockKind::EncoderCompare, 4).bytes;
    before = h.bytes;
    StoreEncoder(LoadEncoder(h), h);
    EXPECT_EQ(h.bytes, before);
    ControlBlockRecord f;
    f.bytes = DefaultRecord(FunctionBlockKind::ControlBlock, 7).bytes;
    before = f.bytes;
    StoreControl(LoadControl(f), f);
    EXPECT_EQ(f.bytes, before);
}

// Mode 2 stores the reset contact M3 from kind index 2. After a switch to mode 1 the reset input
// is blank, and preset 2 stays 0.
TEST(BlockFields, TimerModeDecidesResetInputAndSecondPreset) {
    TimerRecord r;
    r.bytes = DefaultRecord(FunctionBlockKind::Timer, 1).bytes;
    StoreTimer(TimerFields{2, kTimeBase1s, kTimeBase1s, "0010", "0020", {2, "3"}}, r);
    EXPECT_EQ(r.ResetInput(), (ContactRef{'M', '3'}));
    TimerFields f = LoadTimer(r);
    f.mode = 1;
    StoreTimer(f, r);
    EXPECT_EQ(r.ResetInput(), (ContactRef{kBlank, kBlank}));
    EXPECT_EQ(r.Preset2(), 0) << "the second preset is written in mode 7 only";
    EXPECT_EQ(r[8], 0x12);
    // A new base keeps the four digits and moves the point.
    EXPECT_EQ(RebaseTimerPreset("012.3", kTimeBase100ms, kTimeBase1min), "0123");
    // The other way, from 1 s to 100 ms, the point goes in before the last digit.
    EXPECT_EQ(RebaseTimerPreset("0123", kTimeBase1s, kTimeBase100ms), "012.3");
}

// "25.0" is above the largest value of format (3, 1), so it reads as that largest value, 2000; the
// stored upper limit is capped the same way.
TEST(BlockFields, AnalogLimitsAreCappedAtTheInputsLargestValue) {
    const AnalogFormat amp = AnalogFormatOf(3, 1);
    EXPECT_EQ(ReadAnalogField("25.0", amp), 2000);
    EXPECT_EQ(AnalogFieldText(2000, amp), "020.0");
    AnalogCompareRecord r;
    r.bytes = DefaultRecord(FunctionBlockKind::AnalogCompare, 1).bytes;
    StoreAnalog(AnalogFields{3, 3, 1, "25.0", "05"}, r);
    EXPECT_EQ(r.UpperLimit(), 2000);
    EXPECT_EQ(r.LowerLimit(), 500);

    const AnalogFormat freq = AnalogFormatOf(4, 2), volt = AnalogFormatOf(4, 0),
                       scale = AnalogFormatOf(4, 3), v1 = AnalogFormatOf(1, 3);
    // Format change: a limit above the new largest value becomes 0, others keep their value.
    EXPECT_EQ(RezeroAnalogLimit("100.00", freq, volt), "000.0");
    // A limit that fits the new format keeps its value and is rewritten with that format's
    // decimals.
    EXPECT_EQ(RezeroAnalogLimit("005.00", freq, volt), "005.0");
    EXPECT_EQ(RezeroAnalogLimit("0500", scale, freq), "050.00");
    // Input change: capped.
    EXPECT_EQ(RecapAnalogLimit("650.00", v1, volt), "010.0");
    // A value under the new input's largest stays as it was, shown with two decimals.
    EXPECT_EQ(RecapAnalogLimit("009.0", volt, v1), "009.00");
    EXPECT_EQ(AnalogFormatOf(7, 0).largest, 20000);
    EXPECT_EQ(AnalogFormatOf(6, 2).unitTextId, res::kStrUnitAmp);
}

// The accel time must lie between 0.1 and 3600.0: "0" and "3600.1" fail, while "3600" passes. A
// decel of blanks and ".0" reads as zero and fails. Frequency 2 above 650.00 fails only while
// source 2 takes its value from the field.
TEST(BlockFields, ChecksOnOkRefuseOutOfRangeTimesFrequenciesAndPresets) {
    ControlFields f{0, 0, "0.1", "0.1", "0", "0", {}, {}};
    EXPECT_EQ(CheckControl(f), BlockFieldError::None);
    f.accel = "0";
    EXPECT_EQ(CheckControl(f), BlockFieldError::AccelTime);
    f.accel = "3600.1";
    EXPECT_EQ(CheckControl(f), BlockFieldError::AccelTime);
    f.accel = "3600";
    f.decel = "   .0";
    EXPECT_EQ(CheckControl(f), BlockFieldError::DecelTime);
    f.decel = "1";
    f.frequency2 = "650.01";
    EXPECT_EQ(CheckControl(f), BlockFieldError::Frequency2);
    f.source2 = kFrequencySourceV3; // the field is not used then
    EXPECT_EQ(CheckControl(f), BlockFieldError::None);
    EXPECT_EQ(MessageOf(BlockFieldError::AccelTime), res::kStrAccTimeOverRange);

    ControlBlockRecord r;
    r.bytes = DefaultRecord(FunctionBlockKind::ControlBlock, 1).bytes;
    // With source 1 on V3, frequency 1 stores 0. "10" stores 1000 hundredths. Accel "0.1" stores
    // 1, seen as r[2] 0 and r[3] 1, high byte first.
    StoreControl(ControlFields{kFrequencySourceV3, 0, "0.1", "0.1", "500.00", "10", {}, {}}, r);
    EXPECT_EQ(r.Frequency1(), 0) << "a V3 source stores 0";
    EXPECT_EQ(r.Frequency2(), 1000);
    EXPECT_EQ(r.AccelTime(), 1);
    EXPECT_EQ(r[2], 0x00);
    EXPECT_EQ(r[3], 0x01);
    EXPECT_EQ(r[14] >> 4, 0);

    // Preset A2 above 65535 fails as A2. C must lie from 1 to 65535, so 0, 65536 and empty text,
    // which reads as 0, all fail as C.
    struct EncoderCase {
        const char* a2;
        const char* c;
        BlockFieldError error;
    };
    const EncoderCase cases[] = {{"65535", "65535", BlockFieldError::None},
                                 {"65536", "1", BlockFieldError::A2},
                                 {"0", "0", BlockFieldError::C},
                                 {"0", "65536", BlockFieldError::C},
                                 {"0", "", BlockFieldError::C}};
    for (const EncoderCase& c : cases)
        EXPECT_EQ(CheckEncoder(EncoderFields{1, c.a2, c.c, {}, {}}), c.error) << c.a2 << " " << c.c;
}

TEST(BlockFields, DoubleUseIgnoresTheLineBeingReplaced) {
    LadderProgram p;
    p.lines[3].SetCoil(kCoilTypeNormal, 'T', '3');
    p.lines[7].SetCoil(kCoilTypeNormal, 'T', '4');
    p.lines[9].SetCoil(kCoilTypeNormal, 'Q', '1');
    EXPECT_TRUE(CoilWouldBeDoubleUsed(p, 'T', 4, 3));
    EXPECT_FALSE(CoilWouldBeDoubleUsed(p, 'T', 4, 7));
    EXPECT_FALSE(CoilWouldBeDoubleUsed(p, 'T', 5, -1));
    EXPECT_TRUE(CoilWouldBeDoubleUsed(p, 'T', 3, -1));
    EXPECT_FALSE(CoilWouldBeDoubleUsed(p, 'C', 3, -1));
}

// Only the values an online write sends count. Preset 2 counts once the mode is 7. A counter's
// reset input is not compared, but its preset is.
TEST(BlockFields, OnlineWriteWatchesOnlyTheValuesItSends) {
    TimerRecord a;
    a.bytes = DefaultRecord(FunctionBlockKind::Timer, 1).bytes;
    TimerRecord b = a;
    b.SetPreset2(5);
    EXPECT_FALSE(WrittenValuesDiffer(FunctionBlockKind::Timer, a, b)) << "preset 2 outside mode 7";
    b.SetMode(7);
    EXPECT_TRUE(WrittenValuesDiffer(FunctionBlockKind::Timer, a, b));
    CounterRecord c1;
    c1.bytes = DefaultRecord(FunctionBlockKind::Counter, 1).bytes;
    CounterRecord c2 = c1;
    c2.SetResetInput({'M', '2'});
    EXPECT_FALSE(WrittenValuesDiffer(FunctionBlockKind::Counter, c1, c2));
    c2.SetPreset(1);
    EXPECT_TRUE(WrittenValuesDiffer(FunctionBlockKind::Counter, c1, c2));
    EncoderCompareRecord h1;
    h1.bytes = DefaultRecord(FunctionBlockKind::EncoderCompare, 1).bytes;
    EncoderCompareRecord h2 = h1;
    h2.SetPresetC(10001); // only the shared first-digit nibble changes
    EXPECT_TRUE(WrittenValuesDiffer(FunctionBlockKind::EncoderCompare, h1, h2));
    EXPECT_EQ(WriteKindOf(FunctionBlockKind::ControlBlock), 3);
    EXPECT_EQ(WriteKindOf(FunctionBlockKind::AnalogCompare), 4);
}

// The shown text is normalised: text of blanks only becomes empty, a leading blank is dropped, and
// "-" or a D/d kind gets "-" as its number. An unknown letter or a leading digit is a format
// error. A range error reports lowest '1' and the kind's highest; "ma" fails where "mA" passes,
// and a kind with no number, such as "H", is out of range.
TEST(FindFields, ContactFieldCheck) {
    struct Case {
        const char* text;
        FieldError error;
        const char* shown;
        char highest;
    };
    const Case cases[] = {
        {"", FieldError::None, "", 0},        {" ", FieldError::None, "", 0},
        {"  ", FieldError::None, "", 0},      {"-", FieldError::None, "--", 0},
        {"-x", FieldError::None, "--", 0},    {"d", FieldError::None, "d-", 0},
        {"D7", FieldError::None, "D-", 0},    {"t9", FieldError::Range, "t9", '8'},
        {"T8", FieldError::None, "T8", '8'},  {" M", FieldError::Range, "M", 'F'},
        {"ma", FieldError::Range, "ma", 'F'}, {"mA", FieldError::None, "mA", 'F'},
        {"I0", FieldError::Range, "I0", '7'}, {"q2", FieldError::None, "q2", '2'},
        {"z1", FieldError::Format, "z1", 0},  {"1", FieldError::Format, "1", 0},
        {" 5", FieldError::Format, "5", 0},   {"H", FieldError::Range, "H", '4'},
    };
    for (const Case& c : cases) {
        const FieldCheck r = CheckContactField(c.text);
        EXPECT_EQ(r.error, c.error) << '"' << c.text << '"';
        EXPECT_EQ(r.text, c.shown) << '"' << c.text << '"';
        if (c.error == FieldError::Range) {
            EXPECT_EQ(r.lowest, '1');
            EXPECT_EQ(r.highest, c.highest) << c.text;
        }
    }
    // Only a range error gets the second line with the allowed span.
    EXPECT_EQ(FieldErrorText(CheckContactField("t9")),
              "Input 't9' Data Error !!\n\nValue is not range 1 to 8.");
    EXPECT_EQ(FieldErrorText(CheckContactField("z1")), "Input 'z1' Data Error !!");
}

// Find uses the contact text unless bySymbol is set, and kUp searches backward. Replace splits
// newText into its kind and number characters and turns kFromStart into
// ReplaceDirection::FromStart.
TEST(FindFields, SearchStateBecomesTheWindowsRequests) {
    LadderSearch s;
    s.contactText = "M3";
    s.symbolText = "Motor";
    s.direction = LadderSearch::kUp;
    FindRequest f = s.Find();
    EXPECT_EQ(f.text, "M3");
    EXPECT_FALSE(f.symbol);
    EXPECT_TRUE(f.backward);
    s.bySymbol = true;
    EXPECT_EQ(s.Find().text, "Motor");
    s.newText = "d-";
    s.direction = LadderSearch::kFromStart;
    s.replaceAll = true;
    const ReplaceRequest r = s.Replace();
    EXPECT_EQ(r.text, "M3");
    EXPECT_EQ(r.newKind, 'd');
    EXPECT_EQ(r.newNumber, '-');
    EXPECT_EQ(r.direction, ReplaceDirection::FromStart);
    EXPECT_TRUE(r.all);
}
