// The static knowledge of the drive's 156 parameters: codes, list positions, formats, limits,
// defaults, input pictures, and the texts of stored values.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

constexpr int kGroupCount = 16;
constexpr int kRowsPerGroup = 30; // rows of a group in the parameter tables and in files
constexpr int kParameterCount = 156;
constexpr std::array<int, kGroupCount> kGroupSizes = {9, 8, 9, 30, 7, 12, 9, 6,
                                                      6, 16, 10, 8, 9, 5, 5, 7};

// Names of the parameters: string kParameterNameBase + list position; column titles 8002..8006.
constexpr int kParameterNameBase = 8007;
constexpr int kColumnTitleBase = 8002;

struct ParameterCode {
    int group = 0;
    int index = 0;

    // The numeric key every table is looked up by: 3-01 is 301, 15-06 is 1506.
    constexpr int Key() const { return group * 100 + index; }
    static constexpr ParameterCode FromKey(int key) { return {key / 100, key % 100}; }
    bool IsValid() const;
    friend constexpr bool operator==(ParameterCode, ParameterCode) = default;
};

enum class ValueFormat { Integer, FourDigits, Decimal1, Decimal2, Decimal3 };

int DecimalsOf(ValueFormat format);

struct ParameterLimits {
    int32_t minimum = 0;
    int32_t maximum = 0; // equal to the minimum: no check is made
};

// How a parameter's default is found.
enum class DefaultRule {
    Fixed,              // the catalogue value
    FrequencyBase,      // one value at 50 Hz, another at 60 Hz, one combined text
    VoltageClass,       // 0-01: by the model's voltage class
    LineVoltage,        // 0-07: by the model code's hundreds
    RatedCurrent,       // 0-02
    RatedPower,         // 0-03
    RatedSpeed,         // 0-04: fixed at 50 Hz, the model's at 60 Hz
    NoLoadCurrent,      // 10-02
    StatorResistance,   // 14-00
    RotorResistance,    // 14-01
    MagnetizingCurrent, // 14-03
    ModelCode,          // 15-00
};

struct ParameterDef {
    ParameterCode code;
    const char* rangeText; // unpadded
    DefaultRule defaultRule;
    int32_t defaultValue;    // fixed default, or the 50 Hz one
    int32_t default60Hz;     // FrequencyBase rows only
    const char* defaultText; // nullptr: the default value formatted
    ValueFormat format;
    ParameterLimits limits;
    const char* picture;
};

// The catalogue in list order (position 0 is 0-00, 155 is 15-06).
const std::array<ParameterDef, kParameterCount>& ParameterCatalogue();

// Null for a code that is not one of the 156.
const ParameterDef* FindParameter(ParameterCode code);
const ParameterDef* FindParameter(int key);

// List position <-> code. PositionToCode gives {-1, -1} outside 0..155; CodeToPosition gives -1
// for an unknown code.
ParameterCode PositionToCode(int position);
int CodeToPosition(ParameterCode code);

// Unknown codes: integer, no limits, the integer picture.
ValueFormat FormatOf(ParameterCode code);
ParameterLimits LimitsOf(ParameterCode code);
const char* PictureOf(ParameterCode code);

// The limit check of every editor: true when the value may be stored.
bool CheckLimits(ParameterCode code, int32_t value);
// The accepted range as the over-range message shows it ("2~16", "0.01~650.00",
// "0,1110/1111/1112"); empty when no check is made.
std::string LimitsText(ParameterCode code);

// The text of a scaled value: 6000 with 2 decimals is "60.00", 5 is "0.05"; four digits "%04d".
std::string FormatValue(int32_t value, ValueFormat format);
// The scaled value of an entered text: with 2 decimals "12" and "12." give 1200, ".5" gives 50.
int32_t ParseValue(std::string_view text, ValueFormat format);
// A typed value of the command line or a text file: an optional '-', digits and, for a format with
// decimals, a point and at most that many decimals; nothing else, no blanks, at most 9 digits.
// False for any other text (unlike ParseValue, which forgives as the edit boxes do).
bool ParseValueStrict(std::string_view text, ValueFormat format, int32_t& value);

// "3-01": as the selectors list codes.
std::string CodeName(ParameterCode code);
// " 3-01" / "10-02": as the parameter list shows codes.
std::string CodeText(ParameterCode code);
// The 156 codes "%d-%02d" in list order.
const std::array<std::string, kParameterCount>& CodeList();

// The parameter's name from the string table (at most 59 characters).
std::string ParameterName(ParameterCode code);

// The drive's fault text; empty for 0 and for unknown codes.
std::string FaultText(int faultCode);
