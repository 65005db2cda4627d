/*
 * Turns function block record values into the fixed-format texts of the coil dialog and reads them
 * back. LoadX builds a fields struct from a record, CheckEncoder/CheckControl refuse out-of-range
 * entries before OK, and StoreX writes the fields back. StoreX clamps again, so a field that
 * skipped a check still stores a value in range. ReadField and FormatField do all the number
 * conversion, scaling by the format's decimals. CoilWouldBeDoubleUsed checks for a repeated coil,
 * and the process-wide BlockWriteNote with WrittenValuesDiffer records a block that is waiting for
 * the online write.
 */
#include "ladder/block_fields.h"

#include "res/string_ids.h"

#include <algorithm>
#include <climits>
#include <cstdio>

namespace {

// Repeated multiplication; a zero or negative n gives 1, so a format difference of zero leaves a
// value unscaled.
int Power10(int n) {
    int p = 1;
    while (n-- > 0)
        p *= 10;
    return p;
}

bool IsDigitOrBlank(char c) {
    return (c >= '0' && c <= '9') || c == ' ';
}

char Upper(char c) {
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

int HexDigitValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

} // namespace

// ---- decimal fields ----------------------------------------------------------------------------

int ReadField(const std::string& text, FieldFormat format) {
    // Built in a long long and clamped per digit, so a long run of digits cannot overflow before
    // the final cap to int.
    long long value = 0;
    int decimalsRead = 0;
    bool point = false;
    for (char c : text) {
        if (c == '.') {
            if (point) return 0;
            point = true;
            continue;
        }
        if (!IsDigitOrBlank(c)) return 0;
        if (point) {
            // Digits past the format's decimals cannot be shown; they are dropped.
            if (decimalsRead == format.decimals) continue;
            ++decimalsRead;
        }
        // Blanks read as zero digits, e.g. " 5.25" in ddd.dd gives 0, 5, 52, 525.
        value = value * 10 + (c == ' ' ? 0 : c - '0');
        // Holding the running value at INT_MAX / 1000 keeps every later digit step within range.
        if (value > INT_MAX / 1000) value = INT_MAX / 1000;
    }
    // Scales up by the decimals that were not typed: "12" in ddd.d reads 120, "1.2" reads 12, and
    // "1.234" reads 12 because its extra decimals were skipped.
    value *= Power10(format.decimals - decimalsRead);
    return static_cast<int>(std::min<long long>(value, INT_MAX));
}

std::string FormatField(int value, FieldFormat format) {
    // Negative values show as zero, and the modulo then keeps only the digits the format can show:
    // 12345 in dddd becomes "2345".
    if (value < 0) value = 0;
    value %= Power10(format.intDigits + format.decimals);
    const int scale = Power10(format.decimals);
    char buffer[32];
    if (format.decimals == 0)
        std::snprintf(buffer, sizeof buffer, "%0*d", format.intDigits, value);
    else
        std::snprintf(buffer, sizeof buffer, "%0*d.%0*d", format.intDigits, value / scale,
                      format.decimals, value % scale);
    return buffer;
}

bool FitsMask(const std::string& text, FieldFormat format) {
    // Empty text passes. The first digit over either count fails at once, so "12.3" fits ddd.d but
    // "1234" or "1.23" do not.
    int before = 0, after = 0;
    bool point = false;
    for (char c : text) {
        if (c == '.') {
            // A second point, or any point in a format without decimals, fails the mask.
            if (point || format.decimals == 0) return false;
            point = true;
        } else if (IsDigitOrBlank(c)) {
            if (point ? ++after > format.decimals : ++before > format.intDigits) return false;
        } else {
            return false;
        }
    }
    return true;
}

// ---- analog comparator formats -----------------------------------------------------------------

bool SourceHasUnitChoice(int source) {
    // Only sources 3 to 5 take the unit argument; every other source has one fixed format.
    return source >= 3 && source <= 5;
}

AnalogFormat AnalogFormatOf(int source, int unit) {
    if (SourceHasUnitChoice(source)) {
        // Unit 0 and any unit outside 1..3 fall to the default case.
        switch (unit) {
        case 1:
            return {kFormatTenths, 10, 2000, res::kStrUnitMilliamp};
        case 2:
            return {kFormatHundredths, 1, 65000, res::kStrUnitHz};
        case 3:
            return {kFormatFourDigits, 10, 10000, 0};
        default:
            return {kFormatTenths, 10, 1000, res::kStrUnitVolt};
        }
    }
    // Sources 6 and 7 have their own formats; sources 1, 2 and any out-of-range source get the
    // hundredths-in-Hz format.
    switch (source) {
    case 6:
        return {kFormatTenths, 10, 99990, res::kStrUnitAmp};
    case 7:
        return {kFormatTenths, 10, 20000, res::kStrUnitPercent};
    default:
        return {kFormatHundredths, 1, 65000, res::kStrUnitHz};
    }
}

std::string AnalogFieldText(int stored, const AnalogFormat& format) {
    // Integer division drops the stored value's last digit when the factor is 10: stored 1234
    // shows as "012.3".
    return FormatField(stored / format.factor, format.field);
}

int ReadAnalogField(const std::string& text, const AnalogFormat& format) {
    // The inverse of AnalogFieldText: "012.3" reads 123 and then 1230. The product is kept in long
    // long before being capped at the format's largest value.
    const long long v = static_cast<long long>(ReadField(text, format.field)) * format.factor;
    return static_cast<int>(std::min<long long>(v, format.largest));
}

std::string RecapAnalogLimit(const std::string& text, const AnalogFormat& from,
                             const AnalogFormat& to) {
    // The value is read and capped in the old format and then capped again at the new format's
    // largest. For example, "050.0" in a format with factor 10 and largest 1000 reads 1000, which
    // is shown as "010.0".
    return AnalogFieldText(std::min(ReadAnalogField(text, from), to.largest), to);
}

std::string RezeroAnalogLimit(const std::string& text, const AnalogFormat& from,
                              const AnalogFormat& to) {
    const int v = ReadAnalogField(text, from);
    // A value the new format cannot hold is reset rather than capped: "600.00" read as 60000
    // against a largest of 1000 becomes "000.0".
    return AnalogFieldText(v > to.largest ? 0 : v, to);
}

// ---- contact fields ----------------------------------------------------------------------------

int ContactKindIndex(std::uint8_t kind) {
    // Linear search over the 16 letters; matching is case-sensitive, so upper and lower case give
    // different indices.
    for (int i = 0; i < static_cast<int>(kContactKindList.size()); ++i)
        if (static_cast<std::uint8_t>(kContactKindList[i]) == kind) return i;
    return -1;
}

int HighestNumberOf(char kind) {
    // Upper-casing first gives both cases of a kind the same highest number.
    switch (Upper(kind)) {
    case 'I':
        return 7;
    case 'Q':
        return 2;
    case 'M':
        return 15;
    case 'T':
    case 'F':
        return 8;
    case 'C':
    case 'G':
    case 'H':
        return 4;
    default:
        return 0;
    }
}

bool ContactNumberAllowed(char kind, char numberCharacter) {
    // '0' and any non-hex character give a value outside 1..highest and fail; M is the only kind
    // that reaches 'F'.
    const int v = HexDigitValue(Upper(numberCharacter));
    return v >= 1 && v <= HighestNumberOf(kind);
}

ContactRef ContactFromFields(int kindIndex, const std::string& number) {
    ContactRef ref;
    // An out-of-range index leaves the kind as ContactRef's default.
    if (kindIndex >= 0 && kindIndex < static_cast<int>(kContactKindList.size()))
        ref.kind = static_cast<std::uint8_t>(kContactKindList[kindIndex]);
    // The number is upper-cased but not range-checked here; an empty or blank-led field stores
    // '1'.
    ref.number =
        number.empty() || number[0] == ' ' ? '1' : static_cast<std::uint8_t>(Upper(number[0]));
    return ref;
}

int NumberFromText(const std::string& text, int highest) {
    if (text.empty()) return 0;
    // No upper-casing here, so a lower-case 'a'..'f' reads 0.
    const int v = HexDigitValue(text[0]);
    return v >= 1 && v <= highest ? v : 0;
}

ContactField ContactFieldOf(ContactRef ref) {
    const int index = ContactKindIndex(ref.kind);
    // A kind byte outside the list yields the default field: index 0 and number "1".
    if (index < 0) return {};
    ContactField f;
    f.kindIndex = index;
    // A blank number byte shows as "1", matching what ContactFromFields stores for an empty field.
    f.number = ref.number == ' ' ? "1" : std::string(1, static_cast<char>(ref.number));
    return f;
}

// ---- blocks ------------------------------------------------------------------------------------

FieldFormat TimerPresetFormat(int base) {
    return base == kTimeBase100ms ? kFormatTenths : kFormatFourDigits;
}

std::string RebaseTimerPreset(const std::string& text, int oldBase, int newBase) {
    // Reads in the old base's format and prints in the new one, so the four digits keep their
    // value: "123.4" becomes "1234", and "1234" becomes "123.4".
    return FormatField(ReadField(text, TimerPresetFormat(oldBase)), TimerPresetFormat(newBase));
}

bool TimerHasReset(int mode) {
    return mode == 2 || mode == 3 || mode == 4 || mode == 6;
}

namespace {
int ValidBase(int base) {
    // Any base outside the valid range falls back to the 0.1 s base.
    return base >= kTimeBase100ms && base <= kTimeBase1min ? base : kTimeBase100ms;
}
int Clamp(int v, int lo, int hi) {
    return std::max(lo, std::min(v, hi));
}
} // namespace

TimerFields LoadTimer(const TimerRecord& r) {
    TimerFields f;
    // Mode and bases are clamped before the presets are formatted, so each preset text follows a
    // valid base's format.
    f.mode = Clamp(r.Mode(), 1, 7);
    f.base1 = ValidBase(r.TimeBase1());
    f.base2 = ValidBase(r.TimeBase2());
    f.preset1 = FormatField(r.Preset1(), TimerPresetFormat(f.base1));
    f.preset2 = FormatField(r.Preset2(), TimerPresetFormat(f.base2));
    f.reset = ContactFieldOf(r.ResetInput());
    return f;
}

CounterFields LoadCounter(const CounterRecord& r) {
    CounterFields f;
    f.mode = Clamp(r.Mode(), 1, 4);
    f.preset = FormatField(r.Preset(), kFormatFourDigits);
    f.direction = ContactFieldOf(r.DirectionInput());
    f.reset = ContactFieldOf(r.ResetInput());
    return f;
}

AnalogFields LoadAnalog(const AnalogCompareRecord& r) {
    AnalogFields f;
    f.mode = Clamp(r.Mode(), 1, 3);
    f.source = Clamp(r.Source(), 1, 7);
    // The unit is forced to 0 for sources without a choice, so AnalogFormatOf and StoreAnalog see
    // the same unit.
    f.unit = SourceHasUnitChoice(f.source) ? Clamp(r.Unit(), 0, 3) : 0;
    const AnalogFormat format = AnalogFormatOf(f.source, f.unit);
    f.upper = AnalogFieldText(r.UpperLimit(), format);
    f.lower = AnalogFieldText(r.LowerLimit(), format);
    return f;
}

EncoderFields LoadEncoder(const EncoderCompareRecord& r) {
    EncoderFields f;
    f.mode = Clamp(r.Mode(), 1, 2);
    f.a2 = FormatField(r.PresetA2(), kFormatFiveDigits);
    f.c = FormatField(r.PresetC(), kFormatFiveDigits);
    // InputA fills the direction field and InputB the reset field; StoreEncoder writes them back
    // the same way.
    f.direction = ContactFieldOf(r.InputA());
    f.reset = ContactFieldOf(r.InputB());
    return f;
}

ControlFields LoadControl(const ControlBlockRecord& r) {
    ControlFields f;
    f.source1 = Clamp(r.Frequency1Source(), 0, 2);
    f.source2 = Clamp(r.Frequency2Source(), 0, 2);
    f.accel = FormatField(r.AccelTime(), kFormatTime);
    f.decel = FormatField(r.DecelTime(), kFormatTime);
    f.frequency1 = FormatField(r.Frequency1(), kFormatHundredths);
    f.frequency2 = FormatField(r.Frequency2(), kFormatHundredths);
    f.fwdRev = ContactFieldOf(r.FwdRevInput());
    f.terminal = ContactFieldOf(r.TerminalInput());
    return f;
}

int MessageOf(BlockFieldError e) {
    switch (e) {
    case BlockFieldError::AccelTime:
        return res::kStrAccTimeOverRange;
    case BlockFieldError::DecelTime:
        return res::kStrDecTimeOverRange;
    case BlockFieldError::Frequency1:
    case BlockFieldError::Frequency2:
        return res::kStrFrequencyOverRange;
    case BlockFieldError::A2:
        return res::kStrA2OverRange;
    case BlockFieldError::C:
        return res::kStrCOverRange;
    case BlockFieldError::None:
        break;
    }
    // None and any value outside the enumerators give 0.
    return 0;
}

BlockFieldError CheckEncoder(const EncoderFields& f) {
    // A2 is checked first, so when both fields are out of range only the A2 message is shown.
    if (ReadField(f.a2, kFormatFiveDigits) > 65535) return BlockFieldError::A2;
    const int c = ReadField(f.c, kFormatFiveDigits);
    if (c < 1 || c > 65535) return BlockFieldError::C;
    return BlockFieldError::None;
}

BlockFieldError CheckControl(const ControlFields& f) {
    const int accel = ReadField(f.accel, kFormatTime);
    // Times are in tenths, so "0000.1" through "3600.0" pass and an all-zero field is refused.
    if (accel < 1 || accel > 36000) return BlockFieldError::AccelTime;
    const int decel = ReadField(f.decel, kFormatTime);
    if (decel < 1 || decel > 36000) return BlockFieldError::DecelTime;
    // A frequency counts only when its source is the value source; otherwise its text is ignored,
    // as StoreControl stores 0 for it.
    if (f.source1 == kFrequencySourceValue && ReadField(f.frequency1, kFormatHundredths) > 65000)
        return BlockFieldError::Frequency1;
    if (f.source2 == kFrequencySourceValue && ReadField(f.frequency2, kFormatHundredths) > 65000)
        return BlockFieldError::Frequency2;
    return BlockFieldError::None;
}

void StoreTimer(const TimerFields& f, TimerRecord& r) {
    r.SetMode(f.mode);
    // The cap keeps the preset within the four digits both preset formats show.
    r.SetPreset1(std::min(ReadField(f.preset1, TimerPresetFormat(f.base1)), 9999));
    // The second preset belongs to flash mode 3 only; other modes leave its bytes alone.
    if (f.mode == 7) r.SetPreset2(std::min(ReadField(f.preset2, TimerPresetFormat(f.base2)), 9999));
    r.SetTimeBases(f.mode, f.base1, f.base2);
    // Modes without a reset input get a blank contact instead of keeping the old one.
    if (TimerHasReset(f.mode))
        r.SetResetInput(ContactFromFields(f.reset.kindIndex, f.reset.number));
    else
        r.SetResetInput({kBlank, kBlank});
}

void StoreCounter(const CounterFields& f, CounterRecord& r) {
    r.SetMode(f.mode);
    r.SetPreset(std::min(ReadField(f.preset, kFormatFourDigits), 9999));
    r.SetDirectionInput(ContactFromFields(f.direction.kindIndex, f.direction.number));
    r.SetResetInput(ContactFromFields(f.reset.kindIndex, f.reset.number));
}

void StoreAnalog(const AnalogFields& f, AnalogCompareRecord& r) {
    const AnalogFormat format = AnalogFormatOf(f.source, f.unit);
    r.SetModeAndSource(f.mode, f.source);
    // The limit a mode does not use is stored as 0: mode 1 clears the upper limit and mode 2
    // clears the lower.
    r.SetUpperLimit(f.mode == 1 ? 0 : ReadAnalogField(f.upper, format));
    r.SetLowerLimit(f.mode == 2 ? 0 : ReadAnalogField(f.lower, format));
    r.SetUnit(SourceHasUnitChoice(f.source) ? f.unit : 0);
}

void StoreEncoder(const EncoderFields& f, EncoderCompareRecord& r) {
    r.SetMode(f.mode);
    r.SetPresetA2(std::min(ReadField(f.a2, kFormatFiveDigits), 65535));
    // The clamp makes an empty or zero C field store 1, in line with the range CheckEncoder
    // enforces.
    r.SetPresetC(Clamp(ReadField(f.c, kFormatFiveDigits), 1, 65535));
    r.SetInputA(ContactFromFields(f.direction.kindIndex, f.direction.number));
    r.SetInputB(ContactFromFields(f.reset.kindIndex, f.reset.number));
}

void StoreControl(const ControlFields& f, ControlBlockRecord& r) {
    r.SetFrequencySources(f.source1, f.source2);
    // Clamped to 1..36000 like CheckControl's range, so a zero time still stores as 1.
    r.SetAccelTime(Clamp(ReadField(f.accel, kFormatTime), 1, 36000));
    r.SetDecelTime(Clamp(ReadField(f.decel, kFormatTime), 1, 36000));
    r.SetFrequency1(f.source1 == kFrequencySourceValue
                        ? std::min(ReadField(f.frequency1, kFormatHundredths), 65000)
                        : 0);
    r.SetFrequency2(f.source2 == kFrequencySourceValue
                        ? std::min(ReadField(f.frequency2, kFormatHundredths), 65000)
                        : 0);
    r.SetFwdRevInput(ContactFromFields(f.fwdRev.kindIndex, f.fwdRev.number));
    r.SetTerminalInput(ContactFromFields(f.terminal.kindIndex, f.terminal.number));
}

// ---- double use and the online write -----------------------------------------------------------

bool CoilWouldBeDoubleUsed(const LadderProgram& program, char kind, int number, int exceptLine) {
    for (int line = 0; line < kLadderLines; ++line) {
        // An exceptLine of -1 matches no line, so every line is checked; the first match ends the
        // scan.
        if (line == exceptLine) continue;
        const LadderLine& l = program.lines[static_cast<std::size_t>(line)];
        // The kind is compared as an exact byte, so 'T' and 't' are different coils.
        if (l.CoilKind() == static_cast<std::uint8_t>(kind) &&
            ElementNumber(l.CoilNumber()) == number)
            return true;
    }
    return false;
}

BlockWriteNote& NotedBlockWrite() {
    // One note for the whole run, created on first call; callers change it through the returned
    // reference.
    static BlockWriteNote note;
    return note;
}

int WriteKindOf(FunctionBlockKind kind) {
    switch (kind) {
    case FunctionBlockKind::Timer:
        return 1;
    case FunctionBlockKind::Counter:
        return 2;
    case FunctionBlockKind::ControlBlock:
        return 3;
    case FunctionBlockKind::AnalogCompare:
        return 4;
    case FunctionBlockKind::EncoderCompare:
        return 5;
    }
    // Returns 0, the note's "nothing waits" kind, for a value outside the listed kinds.
    return 0;
}

bool WrittenValuesDiffer(FunctionBlockKind kind, const FunctionBlockRecord& before,
                         const FunctionBlockRecord& after) {
    // Compares only the listed byte positions of the two records.
    auto differ = [&](std::initializer_list<int> bytes) {
        for (int i : bytes)
            if (before[i] != after[i]) return true;
        return false;
    };
    switch (kind) {
    case FunctionBlockKind::Timer:
        // The second timer preset counts only when the new record's byte 1 has 7 in its upper four
        // bits, so a change into that mode is judged by the new mode.
        return differ({2, 3}) || ((after[1] >> 4) == 7 && differ({4, 5}));
    case FunctionBlockKind::Counter:
        return differ({2, 3});
    case FunctionBlockKind::AnalogCompare:
        return differ({2, 3, 4, 5, 6});
    case FunctionBlockKind::EncoderCompare:
        return differ({2, 3, 4, 5, 10});
    case FunctionBlockKind::ControlBlock:
        return differ({2, 3, 4, 5, 6, 7, 8, 9, 14, 15});
    }
    return false;
}
