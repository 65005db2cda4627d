// The station field's syntax, the link defaults and the version text.
#include "link/link_settings.h"

#include <gtest/gtest.h>

#include <vector>

namespace {
// Copies the first count stations out so a whole list compares in one EXPECT_EQ.
std::vector<int> Stations(const StationList& l) {
    std::vector<int> v;
    for (int i = 0; i < l.count; ++i) v.push_back(l[i]);
    return v;
}
// Inclusive range a..b, for expectations too long to write out.
std::vector<int> Range(int a, int b) {
    std::vector<int> v;
    for (int s = a; s <= b; ++s) v.push_back(s);
    return v;
}
}  // namespace

// Numbers clamp into 1..254, a reversed range is swapped, duplicates merge and the result comes
// out sorted. A dash with a number on one side only yields that number, while a field of dashes
// and commas alone yields no station.
TEST(ParseStationList, Table) {
    struct Case {
        const char* text;
        std::vector<int> stations;
    } cases[] = {
        {"1,3,5-12", {1, 3, 5, 6, 7, 8, 9, 10, 11, 12}},
        {"12-5", Range(5, 12)},
        {"0", {1}},
        {"300", {254}},
        {"", {1}},
        {"1-3-5", {1, 2, 3, 5}},
        {"-", {}},
        {",,-,", {}},
        {"-7", {7}},
        {"5-", {5}},
        {"1--3", {1, 2, 3}},
        {"1,,3", {1, 3}},
        {"7,3,3,1", {1, 3, 7}},
        {"0-300", Range(1, 254)},
        {"st. 2, 4 and 9", {2, 49}},  // letters and blanks vanish before the numbers are read
        {"99999999999999999999", {254}},
        {"abc", {1}},  // nothing left: the empty field's default
    };
    for (const Case& c : cases) {
        StationList l = ParseStationList(c.text);
        EXPECT_EQ(Stations(l), c.stations) << '"' << c.text << '"';
    }
    // With AllStations an empty field means every station from 1 to 254, yet a lone dash still
    // yields none.
    EXPECT_EQ(Stations(ParseStationList("", EmptyStationField::AllStations)), Range(1, 254));
    EXPECT_EQ(Stations(ParseStationList("-", EmptyStationField::AllStations)), std::vector<int>{});
}

// ResetLine restores 38400 baud, 8 data bits, no parity and one stop bit, but keeps port 3 and the
// time-out of 250.
TEST(LinkSettings, DefaultsAndDefaultSettingKeepThePort) {
    LinkSettings s;
    EXPECT_EQ(s, (LinkSettings{1, 38400, 8, kParityNone, kOneStopBit}));
    s = {3, 4800, 7, kParityEven, kTwoStopBits, false, 250};
    s.ResetLine();
    // The probe time-out belongs to the installation, as the port does.
    EXPECT_EQ(s, (LinkSettings{3, 38400, 8, kParityNone, kOneStopBit, false, 250}));
}

// Only plain decimal digits from 1 to 500 are accepted, leading zeros included. Zero, values over
// 500, signs, blanks, trailing letters, empty text and overflow each give 0.
TEST(LinkSettings, ProbeTimeOutTakesWholeMillisecondsUpToTheTimeOut) {
    const struct {
        const char* text;
        int ms;
    } cases[] = {{"200", 200}, {"1", 1}, {"500", 500}, {"0500", 500}, {"501", 0}, {"0", 0},
                 {"", 0},      {"20x", 0}, {"-5", 0}, {" 20", 0}, {"99999999999", 0}};
    for (const auto& c : cases) EXPECT_EQ(ParseProbeTimeout(c.text), c.ms) << '"' << c.text << '"';
}

TEST(VersionText, DigitsAroundThePoint) {
    struct Case {
        int value;
        const char* text;
    } cases[] = {
        {220, "Ver: 2.20"}, {5, "Ver: 0.05"}, {999, "Ver: 9.99"}, {1000, "Ver: 10.00"},
        {1234, "Ver: 12.34"}, {10000, "Ver: 100.00"}, {65535, "Ver: 655.35"},
    };
    // The value counts hundredths: 220 prints as 2.20 and 5 as 0.05, always with two decimals and
    // at least one digit before the point.
    for (const Case& c : cases) EXPECT_EQ(VersionText(static_cast<std::uint16_t>(c.value)), c.text) << c.value;
}
