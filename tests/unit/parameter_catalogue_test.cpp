/*
 * Checks the parameter catalogue and the picture validator against fixed tables: how list
 * positions map to group-index codes, names and code texts, how values print and parse in each
 * format, how limits follow the range texts and are checked, which picture each code gets, fault
 * texts, and how MatchPicture and its helpers judge and amend typed text. Most tests run a table
 * of cases through one function. Sweeps over every ParameterDef tie the catalogue's columns to
 * each other, so a wrong entry fails the sweep that covers it.
 */
#include "params/parameter_catalogue.h"
#include "params/picture_validator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace {

// Keys are group x 100 + index, as the code texts show: key 301 is " 3-01" and key 1002 is
// "10-02".
ParameterCode Code(int key) { return ParameterCode::FromKey(key); }

TEST(ParameterCatalogue, PositionsFollowTheGroupSizes) {
    // The cases sit at group borders: group 0 holds nine codes (positions 0 to 8), group 3 holds
    // thirty (26 to 55) and group 15 holds seven (149 to 155), so an off-by-one in a group size
    // shows here.
    struct Case {
        int position;
        ParameterCode code;
    } cases[] = {{0, {0, 0}},   {8, {0, 8}},    {9, {1, 0}},    {25, {2, 8}},   {26, {3, 0}},
                 {55, {3, 29}}, {62, {4, 6}},   {73, {5, 10}},  {137, {12, 7}}, {138, {12, 8}},
                 {139, {13, 0}}, {149, {15, 0}}, {155, {15, 6}}};
    for (const Case& c : cases) {
        EXPECT_EQ(PositionToCode(c.position), c.code) << c.position;
        EXPECT_EQ(CodeToPosition(c.code), c.position) << c.position;
    }
    // The catalogue is indexed by position, and FindParameter returns the address of the entry at
    // that position, not a copy.
    for (int position = 0; position < kParameterCount; ++position) {
        ParameterCode code = PositionToCode(position);
        EXPECT_EQ(CodeToPosition(code), position);
        EXPECT_EQ(ParameterCatalogue()[position].code, code);
        EXPECT_EQ(FindParameter(code.Key()), &ParameterCatalogue()[position]);
    }
    // Positions out of range on either side give the sentinel {-1, -1}; 156 is the first position
    // past 15-06.
    EXPECT_EQ(PositionToCode(-1), (ParameterCode{-1, -1}));
    EXPECT_EQ(PositionToCode(156), (ParameterCode{-1, -1}));
    for (ParameterCode bad : {ParameterCode{0, 9}, ParameterCode{3, 30}, ParameterCode{16, 0},
                              ParameterCode{-1, 0}, ParameterCode{15, 7}}) {
        EXPECT_EQ(CodeToPosition(bad), -1);
        EXPECT_EQ(FindParameter(bad), nullptr);
    }
}

TEST(ParameterCatalogue, NamesAndCodeTexts) {
    EXPECT_EQ(ParameterName(Code(0)), "Control Mode");
    EXPECT_EQ(ParameterName(Code(1506)), "Reset Drive to Factory Settings");
    EXPECT_EQ(ParameterName(Code(510)), "Encoder Impulse Ratio (%)");
    // Group 16 is not in the catalogue, so key 1600 has an empty name.
    EXPECT_EQ(ParameterName(Code(1600)), "");
    for (const ParameterDef& def : ParameterCatalogue()) {
        std::string name = ParameterName(def.code);
        EXPECT_FALSE(name.empty()) << CodeName(def.code);
        // The whole catalogue must keep names within 59 characters and range texts within 14.
        EXPECT_LE(name.size(), 59u);
        EXPECT_LE(std::string(def.rangeText).size(), 14u);
    }
    // CodeText pads the group to two characters with a blank; CodeList has no padding, so position
    // 9 is "1-00" and position 112 is "10-00".
    EXPECT_EQ(CodeText(Code(301)), " 3-01");
    EXPECT_EQ(CodeText(Code(1002)), "10-02");
    const auto& list = CodeList();
    EXPECT_EQ(list[0], "0-00");
    EXPECT_EQ(list[9], "1-00");
    EXPECT_EQ(list[112], "10-00");
    EXPECT_EQ(list[155], "15-06");
}

// The limits are the range text's bounds scaled by the format, apart from the listed exceptions;
// this keeps the two columns of the table from drifting apart.
TEST(ParameterCatalogue, LimitsFollowTheRangeTexts) {
    // Codes listed here have equal minimum and maximum, which CheckLimits treats as no limit: key
    // 1 accepts both 99999 and -7.
    const int noCheck[] = {1, 2, 3, 5, 1002, 1400, 1401, 1402, 1403, 1404, 1500, 1501, 1502};
    for (const ParameterDef& def : ParameterCatalogue()) {
        int key = def.code.Key();
        std::string range = def.rangeText;
        bool exception = std::find(std::begin(noCheck), std::end(noCheck), key) != std::end(noCheck);
        if (exception) {
            EXPECT_EQ(def.limits.minimum, def.limits.maximum) << key;
            continue;
        }
        if (key == 4) {
            EXPECT_EQ(def.limits.minimum, 0);
            EXPECT_EQ(def.limits.maximum, 65535);
        } else if (range == "0:+, 1:-") {
            EXPECT_EQ(def.limits.minimum, 0) << key;
            EXPECT_EQ(def.limits.maximum, 1) << key;
        } else if (key == 1506) {
            EXPECT_EQ(def.limits.maximum, 1112);
        } else {
            // In any other case the text is split at '~' and each bound is parsed in the
            // parameter's format, so "0.01~650.00" in two decimals gives 1 and 65000.
            std::size_t tilde = range.find('~');
            ASSERT_NE(tilde, std::string::npos) << key;
            EXPECT_EQ(def.limits.minimum, ParseValue(range.substr(0, tilde), def.format)) << key;
            EXPECT_EQ(def.limits.maximum, ParseValue(range.substr(tilde + 1), def.format)) << key;
        }
    }
}

TEST(ParameterCatalogue, FormatValueTable) {
    // The format sets the scale: Decimal2 shows value / 100 with two places, so 5 prints as
    // "0.05". FourDigits pads with zeros. A negative value keeps its sign before the leading 0,
    // and a value above five digits prints in full.
    struct Case {
        int32_t value;
        ValueFormat format;
        const char* text;
    } cases[] = {
        {5, ValueFormat::Decimal2, "0.05"},       {6000, ValueFormat::Decimal2, "60.00"},
        {36000, ValueFormat::Decimal1, "3600.0"}, {1000, ValueFormat::Decimal3, "1.000"},
        {0, ValueFormat::Decimal2, "0.00"},       {65535, ValueFormat::Decimal2, "655.35"},
        {201, ValueFormat::FourDigits, "0201"},   {1205, ValueFormat::FourDigits, "1205"},
        {1110, ValueFormat::Integer, "1110"},     {0, ValueFormat::Integer, "0"},
        {123456, ValueFormat::Decimal2, "1234.56"}, {-5, ValueFormat::Decimal1, "-0.5"},
    };
    for (const Case& c : cases) EXPECT_EQ(FormatValue(c.value, c.format), c.text) << c.value;
}

TEST(ParameterCatalogue, ParseValueTable) {
    // A trailing or leading point is allowed, and places past the format's are dropped ("1.234"
    // gives 123). A blank counts as the digit 0, so "1 5" reads as 105 and scales to 1050. Empty
    // text is 0, and an integer too large for int32_t stops at its maximum.
    struct Case {
        const char* text;
        ValueFormat format;
        int32_t value;
    } cases[] = {
        {"12", ValueFormat::Decimal2, 1200},  {"12.", ValueFormat::Decimal2, 1200},
        {"1.5", ValueFormat::Decimal2, 150},  {".5", ValueFormat::Decimal2, 50},
        {"1.25", ValueFormat::Decimal2, 125}, {"1", ValueFormat::Decimal3, 1000},
        {"1.25", ValueFormat::Decimal3, 1250}, {"9.999", ValueFormat::Decimal3, 9999},
        {"0", ValueFormat::Decimal3, 0},      {"1 5", ValueFormat::Decimal1, 1050},
        {"0201", ValueFormat::FourDigits, 201}, {"1110", ValueFormat::Integer, 1110},
        {"", ValueFormat::Decimal1, 0},       {"1.234", ValueFormat::Decimal2, 123},
        {"99999999999", ValueFormat::Integer, 2147483647},
    };
    for (const Case& c : cases) EXPECT_EQ(ParseValue(c.text, c.format), c.value) << c.text;
}

// Every limit of every code survives FormatValue -> ParseValue, passes its own picture as a whole
// entry, and is accepted while one step beyond is refused.
TEST(ParameterCatalogue, LimitsRoundTripThroughTextAndPicture) {
    for (const ParameterDef& def : ParameterCatalogue()) {
        for (int32_t value : {def.limits.minimum, def.limits.maximum}) {
            std::string text = FormatValue(value, def.format);
            EXPECT_EQ(ParseValue(text, def.format), value) << CodeName(def.code);
            EXPECT_TRUE(PictureIsComplete(def.picture, text)) << CodeName(def.code) << " " << text;
            EXPECT_TRUE(CheckLimits(def.code, value)) << CodeName(def.code);
        }
        // Codes with equal limits accept any value, so the step just past the range is tested only
        // where a real range exists.
        if (def.limits.minimum != def.limits.maximum) {
            EXPECT_FALSE(CheckLimits(def.code, def.limits.minimum - 1)) << CodeName(def.code);
            EXPECT_FALSE(CheckLimits(def.code, def.limits.maximum + 1)) << CodeName(def.code);
        }
    }
}

TEST(ParameterCatalogue, LimitCheckEdgeCases) {
    // 1506 takes 0 and 1110 to 1112 but nothing in between. 510 in three decimals runs from 1 to
    // 9999, 322 from 2 to 16 and 300 from 1 to 65000. Key 1600 has no entry, and every value
    // passes.
    struct Case {
        int key;
        int32_t value;
        bool accepted;
    } cases[] = {
        {1506, 0, true},     {1506, 1, false},    {1506, 1000, false}, {1506, 1109, false},
        {1506, 1110, true},  {1506, 1111, true},  {1506, 1112, true},  {1506, 1113, false},
        {1, 99999, true},    {1, -7, true},       {4, 0, true},        {4, 65535, true},
        {4, 65536, false},   {510, 0, false},     {510, 9999, true},   {322, 1, false},
        {322, 2, true},      {322, 16, true},     {322, 17, false},    {702, 2, false},
        {300, 0, false},     {300, 65000, true},  {1300, 0, false},    {1600, 12345, true},
    };
    for (const Case& c : cases) EXPECT_EQ(CheckLimits(Code(c.key), c.value), c.accepted) << c.key << " " << c.value;
    EXPECT_EQ(LimitsText(Code(322)), "2~16");
    EXPECT_EQ(LimitsText(Code(300)), "0.01~650.00");
    EXPECT_EQ(LimitsText(Code(510)), "0.001~9.999");
    // For 1506, LimitsText lists the separate values rather than a range; a code without limits,
    // such as key 1, gives empty text.
    EXPECT_EQ(LimitsText(Code(1506)), "0,1110/1111/1112");
    EXPECT_EQ(LimitsText(Code(1)), "");
}

TEST(ParameterCatalogue, PicturesByCode) {
    // A picture is a comma-separated list of alternatives, with '#' for a digit and any other
    // character a literal. A code with no entry gets the integer picture and the Integer format.
    struct Case {
        int key;
        const char* picture;
    } cases[] = {
        {0, "####,###,##,#"},
        {1600, "####,###,##,#"}, // a code the table does not hold
        {7, "###.#,##.#,#.#,#.,.#,.,###,##,#"},
        {4, "###.##,###.#,##.##,##.#,#.##,#.#,###.,##.,#.,.##,.#,.,###,##,#"},
        {1107, "#.#,#.,.#,.,#"},
        {1504, "##,#"},
        {329, "##.#,#.#,#.,.#,.,##,#"},
        {907, "####.#,###.#,##.#,#.#,#.,.#,.,####,###,##,#"},
        {1501, "##.##,##.#,#.##,#.#,##.,#.,.##,.#,.,##,#"},
        {1300, "###,##,#"},
        {509, "#.##,#.#,#.,.##,.#,.,#"},
        {510, "#.###,#.##,#.#,#.,.###,.##,.#,.,#"},
    };
    for (const Case& c : cases) EXPECT_STREQ(PictureOf(Code(c.key)), c.picture) << c.key;
    EXPECT_EQ(FormatOf(Code(1600)), ValueFormat::Integer);
    EXPECT_EQ(FormatOf(Code(1500)), ValueFormat::FourDigits);
}

TEST(ParameterCatalogue, FaultTexts) {
    struct Case {
        int code;
        const char* text;
    } cases[] = {{1, "CPF"},   {3, "-OV-"},  {17, "OC-S"}, {20, "-OC-"}, {33, "E.S."},
                 {34, "b.b."}, {45, "Err7"}, {0, ""},      {6, ""},      {46, ""},
                 {-1, ""}};
    for (const Case& c : cases) EXPECT_EQ(FaultText(c.code), c.text) << c.code;
}

TEST(PictureValidator, MatchesAlternativesInOrder) {
    const std::string p0 = "####,###,##,#";
    const std::string p2 = "###.##,###.#,##.##,##.#,#.##,#.#,###.,##.,#.,.##,.#,.,###,##,#";
    const std::string p1 = "###.#,##.#,#.#,#.,.#,.,###,##,#";
    // With p2, "6500" is an error because no alternative has four digits before the point, and
    // "650.001" because none has three places after it.
    struct Case {
        std::string picture;
        std::string text;
        PictureResult result;
    } cases[] = {
        {p0, "", PictureResult::Empty},
        {p0, "1234", PictureResult::Complete},
        {p0, "7", PictureResult::Complete},
        {p0, "12345", PictureResult::Error},
        {p0, "12a", PictureResult::Error},
        {p0, "-1", PictureResult::Error},
        {p2, "650.00", PictureResult::Complete},
        {p2, "650.001", PictureResult::Error},
        {p2, "6500", PictureResult::Error},
        {p2, "12.", PictureResult::Complete},
        {p2, ".5", PictureResult::Complete},
        {p2, ".", PictureResult::Complete},
        {p1, "12.", PictureResult::Incomplete}, // only "##.#" could still take it
        {p1, "12.5", PictureResult::Complete},
        {p1, "12.55", PictureResult::Error},
        // A shorter alternative listed first takes the text and leaves the rest over.
        {"#,##", "12", PictureResult::Error},
        {"##,#", "1", PictureResult::Complete},
        {"#.#", "1", PictureResult::Incomplete},
    };
    // MatchPicture may rewrite its text, so each case works on a copy; with the third argument
    // true, as in AutomaticFillAndBlanks, a literal that must come next is appended.
    for (const Case& c : cases) {
        std::string text = c.text;
        EXPECT_EQ(MatchPicture(c.picture, text, false), c.result) << c.picture << " / " << c.text;
    }
}

TEST(PictureValidator, AutomaticFillAndBlanks) {
    // Literals that must come next are filled in; while a digits-only alternative still fits,
    // nothing is added.
    std::string text = "12";
    EXPECT_TRUE(PictureAcceptsInput("##-##", text));
    EXPECT_EQ(text, "12-");
    text = "1";
    EXPECT_EQ(MatchPicture("#.###", text, true), PictureResult::Incomplete);
    EXPECT_EQ(text, "1.");
    text = "1";
    // "#" still takes "1" as a whole entry, so no point is appended.
    EXPECT_TRUE(PictureAcceptsInput("#.###,#.##,#.#,#.,.###,.##,.#,.,#", text));
    EXPECT_EQ(text, "1");
    // A blank typed where a literal belongs becomes that literal.
    text = "1 5";
    EXPECT_EQ(MatchPicture("#.#", text, false), PictureResult::Complete);
    EXPECT_EQ(text, "1.5");
    text = "1x";
    EXPECT_FALSE(PictureAcceptsInput("##", text));
    // PictureIsComplete counts empty text as complete, whereas MatchPicture reports Empty; "1"
    // against "#.#" still lacks the point and a digit.
    EXPECT_TRUE(PictureIsComplete("###,##,#", ""));
    EXPECT_FALSE(PictureIsComplete("#.#", "1"));
}

} // namespace
