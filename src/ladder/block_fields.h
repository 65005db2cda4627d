// The function block settings as the coil dialog shows them: field texts in their fixed formats,
// read back with spaces as zeros and decimals scaled, stored into the record layouts; the checks
// on OK, the double use of a block coil and the note of a block changed while monitoring.
#pragma once

#include "model/ladder_program.h"

#include <array>
#include <cstdint>
#include <string>

// ---- decimal fields ----------------------------------------------------------------------------
// A field of intDigits digits before the point and decimals after it ("ddd.d" is {3, 1}).
struct FieldFormat {
    int intDigits = 4;
    int decimals = 0;
    bool operator==(const FieldFormat&) const = default;
};

constexpr FieldFormat kFormatTenths{3, 1};     // ddd.d
constexpr FieldFormat kFormatHundredths{3, 2}; // ddd.dd
constexpr FieldFormat kFormatFourDigits{4, 0}; // dddd
constexpr FieldFormat kFormatFiveDigits{5, 0}; // ddddd
constexpr FieldFormat kFormatTime{4, 1};       // dddd.d

// The value in units of the last decimal: spaces count as 0; a text without a point is scaled by
// 10 per decimal, a text with fewer decimals than the format by the missing ones. Digits beyond the
// format's decimals are dropped. Anything but digits, blanks and one point reads as 0.
int ReadField(const std::string& text, FieldFormat format);
// The full format with leading zeros ("0010.0", "060.00"); values outside the digits are cut.
std::string FormatField(int value, FieldFormat format);
// The picture mask: up to intDigits digits (or blanks), optionally a point and up to decimals
// digits. Used to refuse edits as they are typed.
bool FitsMask(const std::string& text, FieldFormat format);

// ---- analog comparator formats -----------------------------------------------------------------
struct AnalogFormat {
    FieldFormat field; // how the value is shown
    int factor;        // stored value = shown value (in its last digit) x factor
    int largest;       // largest stored value
    int unitTextId;    // 0 when the value has no unit
};

// Source 1..7 (V1..V7); unit 0..3 (Volt., Amp., Freq., Scale) counts for V3..V5 only.
AnalogFormat AnalogFormatOf(int source, int unit);
bool SourceHasUnitChoice(int source); // V3, V4, V5

// Stored value (hundredths, Scale in tenths) to field text and back; reading caps at the largest.
std::string AnalogFieldText(int stored, const AnalogFormat& format);
int ReadAnalogField(const std::string& text, const AnalogFormat& format);

// ---- contact fields of the blocks --------------------------------------------------------------
// The kind lists: I Q M T C G H F, then the same in lower case (normally closed).
constexpr std::array<char, 16> kContactKindList = {'I', 'Q', 'M', 'T', 'C', 'G', 'H', 'F',
                                                   'i', 'q', 'm', 't', 'c', 'g', 'h', 'f'};
// Index of a kind byte in kContactKindList; -1 for others (blank).
int ContactKindIndex(std::uint8_t kind);
// Largest number of an element kind (either case): I 7, Q 2, M 15, T 8, C 4, G 4, H 4, F 8; 0 for
// others.
int HighestNumberOf(char kind);
// The number field's check: '1'..the kind's highest, as one upper-case hex digit. Lower case is
// taken as upper case (the field shows capitals).
bool ContactNumberAllowed(char kind, char numberCharacter);
// The record bytes of a kind list index and number field; an empty number is '1'.
ContactRef ContactFromFields(int kindIndex, const std::string& number);

// The number of a number text: its first character as a hex digit '0'..'9', 'A'..'F' (upper case
// only), in 1..highest; 0 when it is not ("1x" reads 1).
int NumberFromText(const std::string& text, int highest);

// ---- the blocks' fields ------------------------------------------------------------------------
// What the dialog shows of a contact input: kind list index and number text.
struct ContactField {
    int kindIndex = 0;
    std::string number = "1";
};
ContactField ContactFieldOf(ContactRef ref);

struct TimerFields {
    int mode = 1;                 // 1..7
    int base1 = kTimeBase100ms;   // 1..3
    int base2 = kTimeBase100ms;   // mode 7
    std::string preset1, preset2; // ddd.d for 0.1 s, dddd otherwise
    ContactField reset;           // modes 2, 3, 4, 6
};
struct CounterFields {
    int mode = 1;       // 1..4
    std::string preset; // dddd
    ContactField direction, reset;
};
struct AnalogFields {
    int mode = 1;             // 1..3
    int source = 1;           // 1..7
    int unit = 0;             // 0..3 for V3..V5
    std::string upper, lower; // in the format of source and unit
};
struct EncoderFields {
    int mode = 1;      // 1..2
    std::string a2, c; // ddddd
    ContactField direction, reset;
};
struct ControlFields {
    int source1 = kFrequencySourceValue, source2 = kFrequencySourceValue;
    std::string accel, decel;           // dddd.d
    std::string frequency1, frequency2; // ddd.dd
    ContactField fwdRev, terminal;
};

// Timer base format: ddd.d for 0.1 s, dddd for 1 s and 1 min.
FieldFormat TimerPresetFormat(int base);
// A preset text re-shown for another base: the four digits stay, the point moves.
std::string RebaseTimerPreset(const std::string& text, int oldBase, int newBase);
bool TimerHasReset(int mode); // modes 2, 3, 4, 6

TimerFields LoadTimer(const TimerRecord& r);
CounterFields LoadCounter(const CounterRecord& r);
AnalogFields LoadAnalog(const AnalogCompareRecord& r);
EncoderFields LoadEncoder(const EncoderCompareRecord& r);
ControlFields LoadControl(const ControlBlockRecord& r);

// Refusals of OK; the message text is the string of MessageOf.
enum class BlockFieldError { None, AccelTime, DecelTime, Frequency1, Frequency2, A2, C };
int MessageOf(BlockFieldError e);
BlockFieldError CheckEncoder(const EncoderFields& f);
BlockFieldError CheckControl(const ControlFields& f);

// Field texts of a limit change of the analog comparator: re-read in the old format, then capped at
// the new input's largest value (input change) or set to 0 above the new format's largest (format
// change), shown in the new format.
std::string RecapAnalogLimit(const std::string& text, const AnalogFormat& from,
                             const AnalogFormat& to);
std::string RezeroAnalogLimit(const std::string& text, const AnalogFormat& from,
                              const AnalogFormat& to);

// Store the fields into a record; byte 0 is left alone.
void StoreTimer(const TimerFields& f, TimerRecord& r);
void StoreCounter(const CounterFields& f, CounterRecord& r);
void StoreAnalog(const AnalogFields& f, AnalogCompareRecord& r);
void StoreEncoder(const EncoderFields& f, EncoderCompareRecord& r);
void StoreControl(const ControlFields& f, ControlBlockRecord& r);

// ---- double use and the online write -----------------------------------------------------------
// Would coil kind/number (T C G H F) be used on more than one line once it is on exceptLine? The
// coil now on exceptLine is not counted (it is the one being replaced); -1 counts every line.
bool CoilWouldBeDoubleUsed(const LadderProgram& program, char kind, int number, int exceptLine);

// A block whose presets, limits, times or frequencies changed while monitoring, waiting for the
// online write. Kinds: 1 timer, 2 counter, 3 control block, 4 analog comparator, 5 encoder.
struct BlockWriteNote {
    int kind = 0; // 0: nothing waits
    int number = 0;
    bool Noted() const { return kind != 0; }
    void Clear() { kind = number = 0; }
};
BlockWriteNote& NotedBlockWrite();

// The note's kind number of a block kind.
int WriteKindOf(FunctionBlockKind kind);
// Whether the values the online write sends differ: timer preset bytes (both in mode 7), counter
// preset, control block times and frequencies, analog limits, encoder A2 and C.
bool WrittenValuesDiffer(FunctionBlockKind kind, const FunctionBlockRecord& before,
                         const FunctionBlockRecord& after);
