/*
 * Implements the parameter lookups and value texts over one static table of definitions kept in
 * list order. A code becomes a list position through cumulative group offsets, and FindParameter
 * plus the FormatOf, LimitsOf and PictureOf accessors all go through CodeToPosition, falling back
 * to neutral values for a code outside the table. Values are held as scaled integers: FormatValue
 * writes them with the format's decimals, while ParseValue (forgiving, clamping) and
 * ParseValueStrict (exact or refused) read entered text back. CheckLimits and LimitsText share the
 * rule that equal limits mean no check, with 15-06 handled on its own. Names come from a string
 * table and fault texts from a short fixed list.
 */
#include "params/parameter_catalogue.h"

#include "model/res_text.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace {

// Range text of the rows whose range the table does not spell out; most of these rows carry equal
// limits and so go unchecked, but 0-04 shows it while still holding real limits.
constexpr const char* kDashes = " -----------";

// Rows share these pictures by pointer and PictureOf hands them out, kPicture0 also being the
// fallback for unknown codes; as string literals they last as long as the program, so callers may
// keep the pointer.
constexpr const char* kPicture0 = "####,###,##,#";
constexpr const char* kPicture1 = "###.#,##.#,#.#,#.,.#,.,###,##,#";
constexpr const char* kPicture2 = "###.##,###.#,##.##,##.#,#.##,#.#,###.,##.,#.,.##,.#,.,###,##,#";
constexpr const char* kPicture3 = "#.#,#.,.#,.,#";
constexpr const char* kPicture4 = "##,#";
constexpr const char* kPicture5 = "##.#,#.#,#.,.#,.,##,#";
constexpr const char* kPicture6 = "####.#,###.#,##.#,#.#,#.,.#,.,####,###,##,#";
constexpr const char* kPicture7 = "##.##,##.#,#.##,#.#,##.,#.,.##,.#,.,##,#";
constexpr const char* kPicture8 = "###,##,#";
constexpr const char* kPicture9 = "#.##,#.#,#.,.##,.#,.,#";
constexpr const char* kPicture10 = "#.###,#.##,#.#,#.,.###,.##,.#,.,#";

// Code, range text, default rule, default (50 Hz), 60 Hz default, default text, format, limits,
// picture. Limits are the range text's bounds scaled, except where the range is fixed by the
// model or read-only (no check), 0-04 (0.00~655.35), "0:+, 1:-" (0~1) and 15-06.
const std::array<ParameterDef, kParameterCount> kCatalogue = {{
    {{0, 0}, "0~2", DefaultRule::Fixed, 0, 0, nullptr, ValueFormat::Integer, {0, 2}, kPicture0},
    {{0, 1}, kDashes, DefaultRule::VoltageClass, 0, 0, nullptr, ValueFormat::Decimal1, {0, 0}, kPicture1},
    {{0, 2}, kDashes, DefaultRule::RatedCurrent, 0, 0, nullptr, ValueFormat::Decimal1, {0, 0}, kPicture1},
    {{0, 3}, kDashes, DefaultRule::RatedPower, 0, 0, nullptr, ValueFormat::Decimal1, {0, 0}, kPicture1},
    {{0, 4}, kDashes, DefaultRule::RatedSpeed, 0, 0, nullptr, ValueFormat::Decimal2, {0, 65535}, kPicture2},
    {{0, 5}, kDashes, DefaultRule::FrequencyBase, 500, 600, "50/60.0", ValueFormat::Decimal1, {0, 0}, kPicture1},
    {{0, 6}, "0~1", DefaultRule::Fixed, 0, 0, nullptr, ValueFormat::Integer, {0, 1}, kPicture0},
    {{0, 7}, "170.0~528.0", DefaultRule::LineVoltage, 0, 0, nullptr, ValueFormat::Decimal1, {1700, 5280}, kPicture1},
    {{0, 8}, "0~4", DefaultRule::Fixed, 0, 0, nullptr, ValueFormat::Integer, {0, 4}, kPicture0},
    {{1, 0}, "0~3", DefaultRule::Fixed, 0, 0, nullptr, ValueFormat::Integer, {0, 3}, kPicture0},
    {{1, 1}, "0~2", DefaultRule::Fixed, 0, 0, nullptr, ValueFormat::Integer, {0, 2}, kPicture0},
    {{1, 2}, "0~1", DefaultRule::Fixed, 0, 0, nullptr, ValueFormat::Integer, {0, 1}, kPicture0},
    {{1, 3}, "0~1", DefaultRule::Fixed, 0, 0, nullptr, ValueFormat::Integer, {0, 1}, kPicture0},
    {{1, 4}, "0~1", DefaultRule::Fixed, 0, 0, nullptr, ValueFormat::Integer, {0, 1}, kPicture0},
    {{1, 5}, "0~1", DefaultRule::Fixed, 0, 0, nullptr, ValueFormat::Integer, {0, 1}, kPicture0},
    {{1, 6}, "0~5", DefaultRule::Fixed, 0, 0, nullptr, ValueFormat::Integer, {0, 5}, kPicture0},
    {{1, 7}, "0~1", DefaultRule::Fixed, 0, 0, nullptr, ValueFormat::Integer, {0, 1}, kPicture0},
    {{2, 0}, "0~2", DefaultRule::Fixed, 0, 0, nullptr, ValueFormat::Integer, {0, 2}, kPicture0},
    {{2, 1}, "0.0~2.0", DefaultRule::Fixed, 5, 0, nullptr, ValueFormat::Decimal1, {0, 20}, kPicture3},
    {{2, 2}, "0.0~800.0", DefaultRule::Fixed, 0, 0, nullptr, ValueFormat::Decimal1, {0, 8000}, kPicture1},
    {{2, 3}, "0~10", DefaultRule::Fixed, 0, 0, nullptr, ValueFormat::Integer, {0, 10}, kPicture4},
    {{2, 4}, "0~1", DefaultRule::Fixed, 0, 0, nullptr, ValueFormat::Integer, {0, 1}, kPicture0},
    {{2, 5}, "0~1", DefaultRule::Fixed, 1, 0, nullptr, ValueFormat::Integer, {0, 1}, kPicture0},
    {{2, 6}, "0.0~300.0", DefaultRule::Fixed, 0, 0, nullptr, ValueFormat::Decimal1, {0, 3000}, kPicture1},
    {{2, 7}, "0~1", DefaultRule::Fixed, 0, 0, nullptr, ValueFormat::Integer, {0, 1}, kPicture0},
    {{2, 8}, "0.0~25.0", DefaultRule::Fixed, 0, 0, nullptr, ValueFormat::Decimal1, {0, 250}, kPicture5},
    {{3, 0}, "0.01~650.00", DefaultRule::FrequencyBase, 5000, 6000, "50/60.00", ValueFormat::Decimal2, {1, 65000}, kPicture2},
    {{3, 1}, "0.00~650.00", DefaultRule::Fixed, 0, 0, nullptr, ValueFormat::Decimal2, {0, 65000}, kPicture2},
    {{3, 2}, "0.1~3600.0", DefaultRule::Fixed, 100, 0, nullptr, ValueFormat::Decimal1, {1, 36000}, kPicture6},
    {{3, 3}, "0.1~3600.0", DefaultRule::Fixed, 100, 0, nullptr, ValueFormat::Decimal1, {1, 36000}, kPicture6},
    {{3, 4}, "0.0~4.0", DefaultRule::Fixed, 2, 0, nullptr, ValueFormat::Decimal1, {0, 40}, kPicture3},
    {{3, 5}, "0.0~4.0", DefaultRule::Fixed, 2, 0, nullptr, ValueFormat::Decimal1, {0, 40}, kPicture3},
    {{3, 6}, "0.1~3600.0", DefaultRule::Fixed, 100, 0, nullptr, ValueFormat::Decimal1, {1, 36000}, kPicture6},
    {{3, 7}, "0.1~3600.0", DefaultRule::Fixed, 100, 0, nullptr, ValueFormat::Decimal1, {1, 36000}, kPicture6},
    {{3, 8}, "0.1~25.5", DefaultRule::Fixed, 5, 0, nullptr, ValueFormat::Decimal1, {1, 255}, kPicture5},
    {{3, 9}, "0.1~25.5", DefaultRule::Fixed, 5, 0, nullptr, ValueFormat::Decimal1, {1, 255}, kPicture5},
    {{3, 10}, "0.10~10.00", DefaultRule::Fixed, 100, 0, nullptr, ValueFormat::Decimal2, {10, 1000}, kPicture7},
    {{3, 11}, "0.0~20.0", DefaultRule::Fixed, 50, 0, nullptr, ValueFormat::Decimal1, {0, 200}, kPicture5},
    {{3, 12}, "0.0~25.5", DefaultRule::Fixed, 5, 0, nullptr, ValueFormat::Decimal1, {0, 255}, kPicture5},
    {{3, 13}, "0.00~650.00", DefaultRule::Fixed, 0, 0, nullptr, ValueFormat::Decimal2, {0, 65000}, kPicture2},
    {{3, 14}, "0.00~650.00", DefaultRule::Fixed, 0, 0, nullptr, ValueFormat::Decimal2, {0, 65000}, kPicture2},
    {{3, 15}, "0.00~650.00", DefaultRule::Fixed, 0, 0, nullptr, ValueFormat::Decimal2, {0, 65000}, kPicture2},
    {{3, 16}, "0.00~30.00", DefaultRule::Fixed, 0, 0, nullptr, ValueFormat::Decimal2, {0, 3000}, kPicture7},
    {{3, 17}, "0~3", DefaultRule::Fixed, 0, 0, nullptr, ValueFormat::Integer, {0, 3}, kPicture0},
    {{3, 18}, "0~3", DefaultRule::Fixed, 0, 0, nullptr, ValueFormat::Integer, {0, 3}, kPicture0},
    {{3, 19}, "0~3", DefaultRule::Fixed, 0, 0, nullptr, ValueFormat::Integer, {0, 3}, kPicture0},
    {{3, 20}, "0~1", DefaultRule::Fixed, 0, 0, nullptr, ValueFormat::Integer, {0, 1}, kPicture0},
    {{3, 21}, "0~100", DefaultRule::Fixed, 80, 0, nullptr, ValueFormat::Integer, {0, 100}, kPicture8},
    {{3, 22}, "2~16", DefaultRule::Fixed, 10, 0, nullptr, ValueFormat::Integer, {2, 16}, kPicture4},
    {{3, 23}, "5.00~100.00", DefaultRule::Fixed, 2000, 0, nullptr, ValueFormat::Decimal2, {500, 10000}, kPicture2},
    {{3, 24}, "0.1~20.0", DefaultRule::Fixed, 100, 0, nullptr, ValueFormat::Decimal1, {1, 200}, kPicture5},
    {{3, 25}, "0.0~50.0", DefaultRule::Fixed, 0, 0, nullptr, ValueFormat::Decimal1, {0, 500}, kPicture5},
    {{3, 26}, "0.5~60.0", DefaultRule::Fixed, 100, 0, nullptr, ValueFormat::Decimal1, {5, 600}, kPicture5},
    {{3, 27}, "0.5~60.0", DefaultRule::Fixed, 100, 0, nullptr, ValueFormat::Decimal1, {5, 600}, kPicture5},
    {{3, 28}, "0.0~20.0", DefaultRule::Fixed, 100, 0, nullptr, ValueFormat::Decimal1, {0, 200}, kPicture5},
    {{3, 29}, "0.0~20.0", DefaultRule::Fixed, 100, 0, nullptr, ValueFormat::Decimal1, {0, 200}, kPicture5},
    {{4, 0}, "0~1", DefaultRule::Fixed, 0, 0, nullptr, ValueFormat::Integer, {0, 1}, kPicture0},
    {{4, 1}, "0~1", DefaultRule::Fixed, 0, 0, nullptr, ValueFormat::Integer, {0, 1}, kPicture0},
    {{4, 2}, "0~1", DefaultRule::Fixed, 0, 0, nullptr, ValueFormat::Integer, {0, 1}, kPicture0},
    {{4, 3}, "0~1", DefaultRule::Fixed, 0, 0, nullptr, ValueFormat::Integer, {0, 1}, kPicture0},
    {{4, 4}, "0~9999", DefaultRule::Fixed, 1800, 0, nullptr, ValueFormat::Integer, {0, 9999}, kPicture0},
    {{4, 5}, "0~4", DefaultRule::Fixed, 0, 0, nullptr, ValueFormat::Integer, {0, 4}, kPicture0},
    {{4, 6}, "0~1", DefaultRule::Fixed, 0, 0, nullptr, ValueFormat::Integer, {0, 1}, kPicture0},
    {{5, 0}, "0~29", DefaultRule::Fixed, 0, 0, nullptr, ValueFormat::Integer, {0, 29}, kPicture0},
    {{5, 1}, "0~29", DefaultRule::Fixed, 1, 0, nullptr, ValueFormat::Integer, {0, 29}, kPicture0},
    {{5, 2}, "0~29", DefaultRule::Fixed, 2, 0, nullptr, ValueFormat::Integer, {0, 29}, kPicture0},
    {{5, 3}, "0~29", DefaultRule::Fixed, 3, 0, nullptr, ValueFormat::Integer, {0, 29}, kPicture0},
    {{5, 4}, "0~29", DefaultRule::Fixed, 4, 0, nullptr, ValueFormat::Integer, {0, 29}, kPicture0},
    {{5, 5}, "0~29", DefaultRule::Fixed, 18, 0, nullptr, ValueFormat::Integer, {0, 29}, kPicture0},
    {{5, 6}, "0~29", DefaultRule::Fixed, 23, 0, nullptr, ValueFormat::Integer, {0, 29}, kPicture0},
    {{5, 7}, "1~100", DefaultRule::Fixed, 5, 0, nullptr, ValueFormat::Integer, {1, 100}, kPicture8},
    {{5, 8}, "0~2", DefaultRule::Fixed, 0, 0, nullptr, ValueFormat::Integer, {0, 2}, kPicture0},
    {{5, 9}, "0.00~5.00", DefaultRule::Fixed, 0, 0, nullptr, ValueFormat::Decimal2, {0, 500}, kPicture9},
    {{5, 10}, "0.001~9.999", DefaultRule::Fixed, 1000, 0, nullptr, ValueFormat::Decimal3, {1, 9999}, kPicture10},
    {{5, 11}, "0~4", DefaultRule::Fixed, 0, 0, nullptr, ValueFormat::Integer, {0, 4}, kPicture0},
    {{6, 0}, "0.00~650.00", DefaultRule::Fixed, 500, 0, nullptr, ValueFormat::Decimal2, {0, 65000}, kPicture2},
    {{6, 1}, "0.00~650.00", DefaultRule::Fixed, 200, 0, nullptr, ValueFormat::Decimal2, {0, 65000}, kPicture2},
    {{6, 2}, "0.00~650.00", DefaultRule::Fixed, 500, 0, nullptr, ValueFormat::Decimal2, {0, 65000}, kPicture2},
    {{6, 3}, "0.00~650.00", DefaultRule::Fixed, 1000, 0, nullptr, ValueFormat::Decimal2, {0, 65000}, kPicture2},
    {{6, 4}, "0.00~650.00", DefaultRule::Fixed, 2000, 0, nullptr, ValueFormat::Decimal2, {0, 65000}, kPicture2},
    {{6, 5}, "0.00~650.00", DefaultRule::Fixed, 3000, 0, nullptr, ValueFormat::Decimal2, {0, 65000}, kPicture2},
    {{6, 6}, "0.00~650.00", DefaultRule::Fixed, 4000, 0, nullptr, ValueFormat::Decimal2, {0, 65000}, kPicture2},
    {{6, 7}, "0.00~650.00", DefaultRule::Fixed, 5000, 0, nullptr, ValueFormat::Decimal2, {0, 65000}, kPicture2},
    {{6, 8}, "0.00~650.00", DefaultRule::Fixed, 6000, 0, nullptr, ValueFormat::Decimal2, {0, 65000}, kPicture2},
    {{7, 0}, "0~200", DefaultRule::Fixed, 100, 0, nullptr, ValueFormat::Integer, {0, 200}, kPicture8},
    {{7, 1}, "0~100", DefaultRule::Fixed, 0, 0, nullptr, ValueFormat::Integer, {0, 100}, kPicture8},
    {{7, 2}, "0:+, 1:-", DefaultRule::Fixed, 0, 0, nullptr, ValueFormat::Integer, {0, 1}, kPicture0},
    {{7, 3}, "0:+, 1:-", DefaultRule::Fixed, 0, 0, nullptr, ValueFormat::Integer, {0, 1}, kPicture0},
    {{7, 4}, "1~100", DefaultRule::Fixed, 50, 0, nullptr, ValueFormat::Integer, {1, 100}, kPicture8},
    {{7, 5}, "0~200", DefaultRule::Fixed, 100, 0, nullptr, ValueFormat::Integer, {0, 200}, kPicture8},
    {{8, 0}, "0~5", DefaultRule::Fixed, 0, 0, nullptr, ValueFormat::Integer, {0, 5}, kPicture0},
    {{8, 1}, "0~200", DefaultRule::Fixed, 100, 0, nullptr, ValueFormat::Integer, {0, 200}, kPicture8},
    {{8, 2}, "0~15", DefaultRule::Fixed, 6, 0, nullptr, ValueFormat::Integer, {0, 15}, kPicture0},
    {{8, 3}, "0~15", DefaultRule::Fixed, 0, 0, nullptr, ValueFormat::Integer, {0, 15}, kPicture0},
    {{8, 4}, "0.00~650.00", DefaultRule::Fixed, 0, 0, nullptr, ValueFormat::Decimal2, {0, 65000}, kPicture2},
    {{8, 5}, "0.00~30.00", DefaultRule::Fixed, 200, 0, nullptr, ValueFormat::Decimal2, {0, 3000}, kPicture7},
    {{9, 0}, "0~1", DefaultRule::Fixed, 0, 0, nullptr, ValueFormat::Integer, {0, 1}, kPicture0},
    {{9, 1}, "50~300", DefaultRule::Fixed, 200, 0, nullptr, ValueFormat::Integer, {50, 300}, kPicture8},
    {{9, 2}, "0~1", DefaultRule::Fixed, 0, 0, nullptr, ValueFormat::Integer, {0, 1}, kPicture0},
    {{9, 3}, "50~300", DefaultRule::Fixed, 200, 0, nullptr, ValueFormat::Integer, {50, 300}, kPicture8},
    {{9, 4}, "0~1", DefaultRule::Fixed, 0, 0, nullptr, ValueFormat::Integer, {0, 1}, kPicture0},
    {{9, 5}, "50~300", DefaultRule::Fixed, 200, 0, nullptr, ValueFormat::Integer, {50, 300}, kPicture8},
    {{9, 6}, "0~1", DefaultRule::Fixed, 0, 0, nullptr, ValueFormat::Integer, {0, 1}, kPicture0},
    {{9, 7}, "0.1~3600.0", DefaultRule::Fixed, 30, 0, nullptr, ValueFormat::Decimal1, {1, 36000}, kPicture6},
    {{9, 8}, "0~1", DefaultRule::Fixed, 0, 0, nullptr, ValueFormat::Integer, {0, 1}, kPicture0},
    {{9, 9}, "0~1", DefaultRule::Fixed, 0, 0, nullptr, ValueFormat::Integer, {0, 1}, kPicture0},
    {{9, 10}, "0~1", DefaultRule::Fixed, 0, 0, nullptr, ValueFormat::Integer, {0, 1}, kPicture0},
    {{9, 11}, "0~1", DefaultRule::Fixed, 0, 0, nullptr, ValueFormat::Integer, {0, 1}, kPicture0},
    {{9, 12}, "0~2", DefaultRule::Fixed, 0, 0, nullptr, ValueFormat::Integer, {0, 2}, kPicture0},
    {{9, 13}, "0~1", DefaultRule::Fixed, 0, 0, nullptr, ValueFormat::Integer, {0, 1}, kPicture0},
    {{9, 14}, "30~200", DefaultRule::Fixed, 160, 0, nullptr, ValueFormat::Integer, {30, 200}, kPicture8},
    {{9, 15}, "0.0~25.0", DefaultRule::Fixed, 1, 0, nullptr, ValueFormat::Decimal1, {0, 250}, kPicture5},
    {{10, 0}, "0~18", DefaultRule::FrequencyBase, 0, 9, "0/9", ValueFormat::Integer, {0, 18}, kPicture0},
    {{10, 1}, "0.0~30.0", DefaultRule::Fixed, 0, 0, nullptr, ValueFormat::Decimal1, {0, 300}, kPicture5},
    {{10, 2}, kDashes, DefaultRule::NoLoadCurrent, 0, 0, nullptr, ValueFormat::Decimal1, {0, 0}, kPicture1},
    {{10, 3}, "0.0~100.0", DefaultRule::Fixed, 0, 0, nullptr, ValueFormat::Decimal1, {0, 1000}, kPicture1},
    {{10, 4}, "50.00~650.00", DefaultRule::FrequencyBase, 5000, 6000, "50/60.00", ValueFormat::Decimal2, {5000, 65000}, kPicture2},
    {{10, 5}, "0.0~100.0", DefaultRule::Fixed, 1000, 0, nullptr, ValueFormat::Decimal1, {0, 1000}, kPicture1},
    {{10, 6}, "0.10~650.00", DefaultRule::FrequencyBase, 2500, 3000, "25/30.00", ValueFormat::Decimal2, {10, 65000}, kPicture2},
    {{10, 7}, "0.0~100.0", DefaultRule::Fixed, 500, 0, nullptr, ValueFormat::Decimal1, {0, 1000}, kPicture1},
    {{10, 8}, "0.10~650.00", DefaultRule::FrequencyBase, 50, 60, "0.5/0.60", ValueFormat::Decimal2, {10, 65000}, kPicture2},
    {{10, 9}, "0.0~100.0", DefaultRule::Fixed, 10, 0, nullptr, ValueFormat::Decimal1, {0, 1000}, kPicture1},
    {{11, 0}, "0~8", DefaultRule::Fixed, 0, 0, nullptr, ValueFormat::Integer, {0, 8}, kPicture0},
    {{11, 1}, "0.00~10.00", DefaultRule::Fixed, 100, 0, nullptr, ValueFormat::Decimal2, {0, 1000}, kPicture7},
    {{11, 2}, "0.0~10.0", DefaultRule::Fixed, 10, 0, nullptr, ValueFormat::Decimal1, {0, 100}, kPicture5},
    {{11, 3}, "0.0~100.0", DefaultRule::Fixed, 100, 0, nullptr, ValueFormat::Decimal1, {0, 1000}, kPicture1},
    {{11, 4}, "0.00~10.00", DefaultRule::Fixed, 0, 0, nullptr, ValueFormat::Decimal2, {0, 1000}, kPicture7},
    {{11, 5}, "0:+, 1:-", DefaultRule::Fixed, 0, 0, nullptr, ValueFormat::Integer, {0, 1}, kPicture0},
    {{11, 6}, "0~109", DefaultRule::Fixed, 0, 0, nullptr, ValueFormat::Integer, {0, 109}, kPicture8},
    {{11, 7}, "0.0~2.5", DefaultRule::Fixed, 0, 0, nullptr, ValueFormat::Decimal1, {0, 25}, kPicture3},
    {{12, 0}, "0~2", DefaultRule::Fixed, 0, 0, nullptr, ValueFormat::Integer, {0, 2}, kPicture0},
    {{12, 1}, "0~100", DefaultRule::Fixed, 0, 0, nullptr, ValueFormat::Integer, {0, 100}, kPicture8},
    {{12, 2}, "0.0~25.5", DefaultRule::Fixed, 10, 0, nullptr, ValueFormat::Decimal1, {0, 255}, kPicture5},
    {{12, 3}, "0~109", DefaultRule::Fixed, 100, 0, nullptr, ValueFormat::Integer, {0, 109}, kPicture8},
    {{12, 4}, "0~30", DefaultRule::Fixed, 0, 0, nullptr, ValueFormat::Integer, {0, 30}, kPicture0},
    {{12, 5}, "0~100", DefaultRule::Fixed, 0, 0, nullptr, ValueFormat::Integer, {0, 100}, kPicture8},
    {{12, 6}, "0~1", DefaultRule::Fixed, 0, 0, nullptr, ValueFormat::Integer, {0, 1}, kPicture0},
    {{12, 7}, "0.00~650.00", DefaultRule::Fixed, 0, 0, nullptr, ValueFormat::Decimal2, {0, 65000}, kPicture2},
    {{12, 8}, "0.0~25.5", DefaultRule::Fixed, 0, 0, nullptr, ValueFormat::Decimal1, {0, 255}, kPicture5},
    {{13, 0}, "1~254", DefaultRule::Fixed, 1, 0, nullptr, ValueFormat::Integer, {1, 254}, kPicture8},
    {{13, 1}, "0~3", DefaultRule::Fixed, 3, 0, nullptr, ValueFormat::Integer, {0, 3}, kPicture0},
    {{13, 2}, "0~1", DefaultRule::Fixed, 0, 0, nullptr, ValueFormat::Integer, {0, 1}, kPicture0},
    {{13, 3}, "0~2", DefaultRule::Fixed, 0, 0, nullptr, ValueFormat::Integer, {0, 2}, kPicture0},
    {{13, 4}, "0~1", DefaultRule::Fixed, 0, 0, nullptr, ValueFormat::Integer, {0, 1}, kPicture0},
    {{14, 0}, kDashes, DefaultRule::StatorResistance, 0, 0, nullptr, ValueFormat::Integer, {0, 0}, kPicture0},
    {{14, 1}, kDashes, DefaultRule::RotorResistance, 0, 0, nullptr, ValueFormat::Integer, {0, 0}, kPicture0},
    {{14, 2}, kDashes, DefaultRule::Fixed, 800, 0, nullptr, ValueFormat::Integer, {0, 0}, kPicture0},
    {{14, 3}, kDashes, DefaultRule::MagnetizingCurrent, 0, 0, nullptr, ValueFormat::Integer, {0, 0}, kPicture0},
    {{14, 4}, kDashes, DefaultRule::Fixed, 205, 0, nullptr, ValueFormat::Integer, {0, 0}, kPicture0},
    {{15, 0}, kDashes, DefaultRule::ModelCode, 0, 0, nullptr, ValueFormat::FourDigits, {0, 0}, kPicture0},
    {{15, 1}, kDashes, DefaultRule::Fixed, 0, 0, "x.xx", ValueFormat::Decimal2, {0, 0}, kPicture7},
    {{15, 2}, kDashes, DefaultRule::Fixed, 0, 0, "", ValueFormat::Integer, {0, 0}, kPicture4},
    {{15, 3}, "0~9999", DefaultRule::Fixed, 0, 0, "", ValueFormat::Integer, {0, 9999}, kPicture0},
    {{15, 4}, "0~27", DefaultRule::Fixed, 0, 0, "", ValueFormat::Integer, {0, 27}, kPicture4},
    {{15, 5}, "0~1", DefaultRule::Fixed, 0, 0, nullptr, ValueFormat::Integer, {0, 1}, kPicture0},
    {{15, 6}, "0,1110-1112", DefaultRule::Fixed, 0, 0, nullptr, ValueFormat::Integer, {0, 1112}, kPicture0},
}};

// Entry g is the list position of group g's first parameter, each entry being the previous one
// plus that group's size from kGroupSizes (for example 26 + 30 = 56 for group 4). The last entry
// equals kParameterCount and stops the scan in PositionToCode. These offsets, kGroupSizes and the
// row order of kCatalogue must change together, or codes and rows fall out of step.
constexpr int kPositionOfGroup[kGroupCount + 1] = {0,  9,   17,  26,  56,  63,  75,  84, 90,
                                                   96, 112, 122, 130, 139, 144, 149, 156};

// One fault code paired with the text the drive's display uses for it.
struct FaultEntry {
    int code;
    const char* text;
};

// Codes are not contiguous; a code missing from this list, such as 6 through 9, gives FaultText an
// empty string.
const FaultEntry kFaults[] = {
    {1, "CPF"},   {2, "EPR"},   {3, "-OV-"},  {4, "-LV-"},  {5, "-OH-"},  {10, "OC-D"},
    {11, "OC-A"}, {12, "OC-C"}, {13, "OV-C"}, {14, "OH-C"}, {15, "OVSP"}, {16, "CTER"},
    {17, "OC-S"}, {20, "-OC-"}, {21, "OL1"},  {22, "OL2"},  {23, "OL3"},  {24, "LV-C"},
    {29, "Err8"}, {30, "STP0"}, {31, "STP1"}, {32, "STP2"}, {33, "E.S."}, {34, "b.b."},
    {35, "ATER"}, {36, "PDER"}, {37, "EFO"},  {38, "ECER"}, {39, "Err4"}, {40, "LOC"},
    {41, "Err1"}, {42, "Err2"}, {43, "Err5"}, {44, "Err6"}, {45, "Err7"},
};

// The one parameter whose accepted values are not a single span, so CheckLimits and LimitsText
// test for it by name.
constexpr ParameterCode kFactoryReset{15, 6};

} // namespace

// The group must be 0..15 and the index below that group's size, so 3-29 passes but 4-07 fails
// because group 4 holds only 7 parameters.
bool ParameterCode::IsValid() const {
    return group >= 0 && group < kGroupCount && index >= 0 && index < kGroupSizes[group];
}

// Integer and FourDigits both have no decimals and fall through to 0, as would any value outside
// the listed cases.
int DecimalsOf(ValueFormat format) {
    switch (format) {
    case ValueFormat::Decimal1: return 1;
    case ValueFormat::Decimal2: return 2;
    case ValueFormat::Decimal3: return 3;
    case ValueFormat::Integer:
    case ValueFormat::FourDigits: break;
    }
    return 0;
}

// Hands out the static table itself, in list order, valid for the whole run.
const std::array<ParameterDef, kParameterCount>& ParameterCatalogue() { return kCatalogue; }

// The position indexes the table directly, which holds only because the rows are in the same order
// as the offsets in kPositionOfGroup.
const ParameterDef* FindParameter(ParameterCode code) {
    int position = CodeToPosition(code);
    return position < 0 ? nullptr : &kCatalogue[position];
}

// The key is split by FromKey into key / 100 and key % 100, so 1506 gives 15-06; 1020 gives 10-20,
// which IsValid refuses because group 10 has 10 parameters, so the result is null. A negative key
// is turned away first.
const ParameterDef* FindParameter(int key) {
    if (key < 0) return nullptr;
    return FindParameter(ParameterCode::FromKey(key));
}

// Walks the offsets until the next group starts beyond the position; position 30 stops at group 3
// (26 <= 30 < 56) and gives 3-04, while 155 gives 15-06. The final offset of 156 keeps the loop
// inside the array for every position that passed the range check.
ParameterCode PositionToCode(int position) {
    if (position < 0 || position >= kParameterCount) return {-1, -1};
    int group = 0;
    while (position >= kPositionOfGroup[group + 1]) ++group;
    return {group, position - kPositionOfGroup[group]};
}

// The group's first position plus the index, so 10-02 is 96 + 2 = 98.
int CodeToPosition(ParameterCode code) {
    if (!code.IsValid()) return -1;
    return kPositionOfGroup[code.group] + code.index;
}

// An unknown code is treated as a plain integer.
ValueFormat FormatOf(ParameterCode code) {
    const ParameterDef* def = FindParameter(code);
    return def ? def->format : ValueFormat::Integer;
}

// An unknown code gets {0, 0}, which CheckLimits reads as "no check", so any value passes.
ParameterLimits LimitsOf(ParameterCode code) {
    const ParameterDef* def = FindParameter(code);
    return def ? def->limits : ParameterLimits{};
}

// An unknown code gets the integer picture.
const char* PictureOf(ParameterCode code) {
    const ParameterDef* def = FindParameter(code);
    return def ? def->picture : kPicture0;
}

// Equal limits accept everything, which covers the read-only and model-dependent rows as well as
// unknown codes. For 15-06 the span test (0..1112) runs first and the exact test after it, so 500
// fits the span yet is refused, while 0 and 1110..1112 pass.
bool CheckLimits(ParameterCode code, int32_t value) {
    ParameterLimits limits = LimitsOf(code);
    if (limits.minimum == limits.maximum) return true;
    if (value < limits.minimum || value > limits.maximum) return false;
    if (code == kFactoryReset) return value == 0 || (value >= 1110 && value <= 1112);
    return true;
}

// 15-06 gets its own text because its limits would print as the misleading "0~1112". Otherwise
// both bounds go through FormatValue in the row's format, so 3-00's {1, 65000} in Decimal2 reads
// "0.01~650.00".
std::string LimitsText(ParameterCode code) {
    if (code == kFactoryReset) return "0,1110/1111/1112";
    ParameterLimits limits = LimitsOf(code);
    if (limits.minimum == limits.maximum) return {};
    ValueFormat format = FormatOf(code);
    return FormatValue(limits.minimum, format) + "~" + FormatValue(limits.maximum, format);
}

// The buffer of 32 bytes holds any int32_t in every branch, sign and point included.
std::string FormatValue(int32_t value, ValueFormat format) {
    char buffer[32];
    // FourDigits pads with zeros to four places, so 7 prints as "0007"; wider values print in
    // full.
    if (format == ValueFormat::FourDigits) {
        std::snprintf(buffer, sizeof buffer, "%04d", static_cast<int>(value));
        return buffer;
    }
    // Integer formats print the plain number, sign included.
    int decimals = DecimalsOf(format);
    if (decimals == 0) {
        std::snprintf(buffer, sizeof buffer, "%d", static_cast<int>(value));
        return buffer;
    }
    // Magnitude as at least five digits (more when the value is larger), the point before the
    // last `decimals` digits, leading zeros of the whole part dropped but one kept.
    long long magnitude = value < 0 ? -static_cast<long long>(value) : value;
    // The magnitude is taken in long long so that negating the lowest int32_t cannot overflow. For
    // example 5 with 2 decimals pads to "00005", the whole part "000" shrinks to "0" and the text
    // is "0.05"; 6000 gives "06000", whole "060" becomes "60", so the text is "60.00". Five digits
    // leave at least two whole digits even with 3 decimals.
    std::snprintf(buffer, sizeof buffer, "%05lld", magnitude);
    std::string digits(buffer);
    std::string whole = digits.substr(0, digits.size() - decimals);
    std::size_t firstNonZero = whole.find_first_not_of('0');
    whole = firstNonZero == std::string::npos ? "0" : whole.substr(firstNonZero);
    std::string text = whole + "." + digits.substr(digits.size() - decimals);
    return value < 0 ? "-" + text : text;
}

// On false the output value is left untouched, so callers must check the result before using it.
bool ParseValueStrict(std::string_view text, ValueFormat format, int32_t& value) {
    const int decimals = DecimalsOf(format);
    std::size_t at = 0;
    const bool negative = !text.empty() && text[0] == '-';
    if (negative) ++at;
    long long v = 0;
    int digits = 0, fraction = -1;
    for (; at < text.size(); ++at) {
        const char c = text[at];
        // A point is accepted once, only for a format with decimals and only after at least one
        // digit, so ".5" and "1.2.3" are refused, as is any point in an Integer entry.
        if (c == '.' && fraction < 0 && decimals > 0 && digits > 0) {
            fraction = 0;
            continue;
        }
        // A ninth digit is still allowed, so v stays at most 999999999 and cannot overflow before
        // scaling; a tenth digit, a blank or any other character refuses the whole text.
        if (c < '0' || c > '9' || ++digits > 9) return false;
        v = v * 10 + (c - '0');
        // More decimals than the format keeps refuse the text rather than cut it, so "1.234" fails
        // with 2 decimals.
        if (fraction >= 0 && ++fraction > decimals) return false;
    }
    // An empty text, a lone "-" and a trailing point such as "12." are all refused here.
    if (digits == 0 || fraction == 0) return false;
    // Missing decimals are filled with zeros: "12.5" with 2 decimals is 125 times 10, giving 1250,
    // and "12" gives 1200.
    for (int missing = decimals - std::max(fraction, 0); missing > 0; --missing) v *= 10;
    // Scaling can push nine digits past int32_t (999999999 with 3 decimals becomes 999999999000),
    // so the text is refused rather than wrapped.
    if (v > 2147483647LL) return false;
    // "-0" yields 0; the negated value always fits because v is at most 2147483647.
    value = static_cast<int32_t>(negative ? -v : v);
    return true;
}

// Never fails: reading stops at the first character it cannot use, an empty text gives 0, and a
// value too large is clamped to 2147483647 (or its negative).
int32_t ParseValue(std::string_view text, ValueFormat format) {
    constexpr long long kMax = 2147483647LL;
    int decimals = DecimalsOf(format);
    std::size_t at = 0;
    while (at < text.size() && text[at] == ' ') ++at;
    // Leading blanks were already skipped, so in a fixed-point entry only blanks after the start
    // of the number count as zeros.
    bool negative = at < text.size() && text[at] == '-';
    if (negative) ++at;
    long long value = 0;
    bool pointSeen = false;
    int fractionDigits = 0;
    for (; at < text.size(); ++at) {
        char c = text[at];
        // A second point is not a digit and ends the reading, so "1.2.3" reads as 1.2.
        if (c == '.' && decimals > 0 && !pointSeen) {
            pointSeen = true;
            continue;
        }
        int digit;
        // With decimals, "1 5" in Decimal1 reads as the digits 1, 0, 5 and, padded, gives 1050; in
        // an Integer entry a blank ends the number.
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (c == ' ' && decimals > 0)
            digit = 0; // blanks in a fixed-point entry count as zeros
        else
            break;
        if (pointSeen) {
            // Extra decimals are dropped rather than rounded, so "1.239" with 2 decimals gives
            // 123.
            if (fractionDigits == decimals) continue; // finer than the format keeps
            ++fractionDigits;
        }
        // Once the value passes kMax it stops growing; at most kMax * 10 + 9, it still fits in
        // long long.
        if (value <= kMax) value = value * 10 + digit;
    }
    // Missing decimals are padded as in the strict parser: ".5" with 2 decimals gives 5 then 50,
    // and "12." gives 1200.
    for (int missing = decimals - fractionDigits; missing > 0; --missing)
        if (value <= kMax) value *= 10;
    // Clamping here turns any overflow into the largest int32_t before the sign is applied.
    if (value > kMax) value = kMax;
    return static_cast<int32_t>(negative ? -value : value);
}

// The index is always two digits and the group is unpadded, so 3-1 prints as "3-01" and 15-6 as
// "15-06".
std::string CodeName(ParameterCode code) {
    char buffer[24];
    std::snprintf(buffer, sizeof buffer, "%d-%02d", code.group, code.index);
    return buffer;
}

// One leading blank for groups 0..9 makes every code five characters wide, so " 3-01" lines up
// under "10-02".
std::string CodeText(ParameterCode code) {
    return code.group < 10 ? " " + CodeName(code) : CodeName(code);
}

const std::array<std::string, kParameterCount>& CodeList() {
    // Built on the first call and kept; the language makes this initialisation run once, even if
    // several threads call at the same moment.
    static const std::array<std::string, kParameterCount> list = [] {
        std::array<std::string, kParameterCount> codes;
        for (int position = 0; position < kParameterCount; ++position)
            codes[position] = CodeName(PositionToCode(position));
        return codes;
    }();
    return list;
}

// The name's string number is kParameterNameBase plus the list position, so 0-00 is string 8007;
// an unknown code gives an empty name without a lookup.
std::string ParameterName(ParameterCode code) {
    int position = CodeToPosition(code);
    return position < 0 ? std::string() : LoadString(kParameterNameBase + position, 60);
}

// A linear search over the short fixed list; the first matching code wins.
std::string FaultText(int faultCode) {
    for (const FaultEntry& fault : kFaults)
        if (fault.code == faultCode) return fault.text;
    return {};
}
