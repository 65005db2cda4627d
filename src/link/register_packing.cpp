/*
 * Converts between the program's ladder lines and function block records and the register words
 * the drive holds, and adjusts parameter values by firmware version. Contacts and coils become
 * one-byte codes that carry kind, number, and either negation or output type. PackLadderBlock lays
 * four lines' codes and their vertical links into ten words, and UnpackLadderBlock reverses it.
 * Function blocks are packed digit by digit from record bytes, with analog compare limits passed
 * through a scaling pair. Each unpack works on a typed copy of the record and copies it back at
 * the end.
 */
#include "link/register_packing.h"

#include <algorithm>

namespace {
// Codes by kind: I 0x10..0x16, T 0x20..0x27, C 0x30..0x33, M 0x40..0x4E, F 0x50..0x57, G
// 0x60..0x63, H 0x68..0x6B, Q 0x70..0x71; the 0x80 bit marks a lower-case (negated) contact.
struct ContactKindCode {
    std::uint8_t kind;  // upper case
    std::uint8_t base;  // code of number 1
    int count;
};
constexpr ContactKindCode kContactKinds[] = {
    {'I', 0x10, 7}, {'T', 0x20, 8}, {'C', 0x30, 4}, {'M', 0x40, 15},
    {'F', 0x50, 8}, {'G', 0x60, 4}, {'H', 0x68, 4}, {'Q', 0x70, 2},
};

// ASCII only: a lower-case letter becomes upper case by subtracting 32, and every other byte
// passes unchanged.
std::uint8_t Upper(std::uint8_t c) { return (c >= 'a' && c <= 'z') ? static_cast<std::uint8_t>(c - 32) : c; }
bool IsLower(std::uint8_t c) { return c >= 'a' && c <= 'z'; }

// Coil kinds that ignore the output type.
struct CoilKindCode {
    std::uint8_t kind;
    std::uint8_t base;
    int count;
};
// No plain coil code has low six bits of 0x08, 0x09 or 0x10..0x1E, so DecodeCoil can test these
// ranges first without hiding a Q or M code.
constexpr CoilKindCode kPlainCoils[] = {
    {'T', 0x20, 8}, {'F', 0x30, 8}, {'C', 0x60, 4}, {'G', 0xA0, 4}, {'H', 0xE0, 4},
};
// Q and M carry the output type in bits 6-7: 0x03, 0xEF, 0xF5, anything else ("P").
constexpr std::uint8_t kMarks[4] = {kCoilTypeNormal, kCoilTypeRising, kCoilTypeFalling, kCoilTypePulse};

// The index 0..3 that goes in bits 6-7; a mark that is not among the first three encodes as index
// 3, so it decodes as kCoilTypePulse.
int MarkIndex(std::uint8_t mark) {
    for (int i = 0; i < 3; ++i)
        if (mark == kMarks[i]) return i;
    return 3;
}

// High byte first: Word(0x12, 0x34) is 0x1234, with each part masked to 8 bits.
std::uint16_t Word(int hi, int lo) { return static_cast<std::uint16_t>(((hi & 0xFF) << 8) | (lo & 0xFF)); }
// Four hex digits, most significant first, each masked to 4 bits: Digits(0xB, 2, 0, 0) is 0xB200.
std::uint16_t Digits(int d0, int d1, int d2, int d3) {
    return static_cast<std::uint16_t>(((d0 & 0xF) << 12) | ((d1 & 0xF) << 8) | ((d2 & 0xF) << 4) | (d3 & 0xF));
}
int Nibble(std::uint16_t w, int k) { return (w >> (12 - 4 * k)) & 0xF; }  // k = 0 is the leading digit

// A five-digit value as one register word. The editors keep these within 16 bits; a foreign file's
// larger value is held at the top rather than wrapped into a small one.
std::uint16_t ValueWord(int v) { return static_cast<std::uint16_t>(std::clamp(v, 0, 0xFFFF)); }

// Splits a contact code into the kind and number bytes at r[at] and r[at+1]; InputCode joins them
// back.
void SetInput(FunctionBlockRecord& r, int at, std::uint8_t code) {
    ContactRef c = DecodeContact(code);
    r[at] = c.kind;
    r[at + 1] = c.number;
}
std::uint8_t InputCode(const FunctionBlockRecord& r, int at) { return ContactCode(r[at], r[at + 1]); }

// The record seen through the accessors of its kind (a plain record may come in).
template <class T>
T As(const FunctionBlockRecord& r) {
    // A copy: changes made through T reach the caller's record only when t.bytes is copied back,
    // as each unpack case does last.
    T t;
    t.bytes = r.bytes;
    return t;
}
}  // namespace

// '-', 'D' and 'd' have fixed codes. Other kinds look up the upper-case letter and add 0x80 for
// lower case, so 'i' with element number 2 gives 0x10 + 1 + 0x80 = 0x91. An unknown kind, or a
// number outside 1..count, gives 0x00.
std::uint8_t ContactCode(std::uint8_t kind, std::uint8_t number) {
    if (kind == '-') return 0x01;
    if (kind == 'D') return 0x08;
    if (kind == 'd') return 0x09;
    std::uint8_t upper = Upper(kind);
    for (const ContactKindCode& k : kContactKinds) {
        if (k.kind != upper) continue;
        int n = ElementNumber(number);
        if (n < 1 || n > k.count) return 0x00;
        return static_cast<std::uint8_t>(k.base + n - 1 + (IsLower(kind) ? 0x80 : 0));
    }
    return 0x00;
}

// 0x01, 0x08 and 0x09 decode the same with or without 0x80. Otherwise the 0x80 bit makes the kind
// letter lower case, so 0x91 gives 'i' number 2. Any other code, 0x00 included, gives two kBlank
// bytes.
ContactRef DecodeContact(std::uint8_t code) {
    switch (code) {
        case 0x01:
        case 0x81: return {'-', '-'};
        case 0x08:
        case 0x88: return {'D', '-'};
        case 0x09:
        case 0x89: return {'d', '-'};
        default: break;
    }
    bool negated = (code & 0x80) != 0;
    std::uint8_t plain = code & 0x7F;
    for (const ContactKindCode& k : kContactKinds) {
        if (plain >= k.base && plain < k.base + k.count) {
            std::uint8_t kind = negated ? static_cast<std::uint8_t>(k.kind + 32) : k.kind;
            return {kind, ElementNumberByte(plain - k.base + 1)};
        }
    }
    return {kBlank, kBlank};
}

// Q and M put the type in bits 6-7 above base 0x08 or 0x10, so M5 with kCoilTypeRising gives (1 <<
// 6) + 0x10 + 4 = 0x54. Other kinds ignore the mark. The kind is matched exactly as stored, and an
// unknown kind or out-of-range number gives 0x00.
std::uint8_t CoilCode(const CoilSlot& coil) {
    int n = ElementNumber(coil.number);
    if (coil.kind == 'Q' || coil.kind == 'M') {
        int count = coil.kind == 'Q' ? 2 : 15;
        if (n < 1 || n > count) return 0x00;
        int base = coil.kind == 'Q' ? 0x08 : 0x10;
        return static_cast<std::uint8_t>((MarkIndex(coil.mark) << 6) + base + n - 1);
    }
    for (const CoilKindCode& k : kPlainCoils)
        if (k.kind == coil.kind) return (n >= 1 && n <= k.count) ? static_cast<std::uint8_t>(k.base + n - 1) : 0x00;
    return 0x00;
}

// Plain kinds are tested first and always come back as kCoilTypeNormal. Then bits 6-7 pick the
// type and the low six bits pick Q or M, so 0x54 gives a rising M5. A code that matches neither
// gives a default CoilSlot.
CoilSlot DecodeCoil(std::uint8_t code) {
    for (const CoilKindCode& k : kPlainCoils)
        if (code >= k.base && code < k.base + k.count)
            return {kCoilTypeNormal, k.kind, ElementNumberByte(code - k.base + 1)};
    // code >> 6 is 0..3 for any byte, so it always indexes kMarks.
    std::uint8_t mark = kMarks[code >> 6];
    std::uint8_t low = code & 0x3F;
    if (low == 0x08 || low == 0x09) return {mark, 'Q', ElementNumberByte(low - 0x08 + 1)};
    if (low >= 0x10 && low <= 0x1E) return {mark, 'M', ElementNumberByte(low - 0x10 + 1)};
    return {};
}

// Block n holds lines a = 4(n-1) to a+3 in 20 bytes. Bytes 0..11 are the contacts, at byte 4 x
// slot + line. Bytes 12..15 are the four coils, bytes 16..18 hold one link nibble per connector
// slot in the high half, and byte 19 stays 0. n must lie in 1..kLadderBlocks, because lines are
// indexed unchecked.
LadderBlockWords PackLadderBlock(const LadderProgram& program, int n) {
    std::array<std::uint8_t, 2 * kLadderBlockWords> b{};
    int a = 4 * (n - 1);
    for (int j = 0; j < 4; ++j) {
        const LadderLine& line = program.lines[static_cast<std::size_t>(a + j)];
        for (int slot = 0; slot < 3; ++slot)
            b[static_cast<std::size_t>(4 * slot + j)] = ContactCode(line.ContactKind(slot), line.ContactNumber(slot));
        b[static_cast<std::size_t>(12 + j)] = CoilCode({line.CoilType(), line.CoilKind(), line.CoilNumber()});
    }
    // A connector is linked to the line above when its glyph comes from above (1 or 9).
    auto linked = [&](int lineNo, int slot) {
        if (lineNo < 0 || lineNo >= kLadderLines) return false;
        std::uint8_t g = program.lines[static_cast<std::size_t>(lineNo)].Connector(slot);
        return g == kGlyphVerticalThrough || g == kGlyphVerticalEnd;
    };
    // Bit k is set when line a+1+k's connector in this slot comes from above; bit 3 reaches into
    // the next block's first line, which the last block does not have.
    for (int slot = 0; slot < 3; ++slot) {
        int nibble = 0;
        for (int bit = 0; bit < 3; ++bit)
            if (linked(a + 1 + bit, slot)) nibble |= 1 << bit;
        if (n < kLadderBlocks && linked(a + 4, slot)) nibble |= 1 << 3;
        b[static_cast<std::size_t>(16 + slot)] = static_cast<std::uint8_t>(nibble << 4);
    }
    LadderBlockWords words{};
    // Word k is byte 2k (high) and byte 2k+1 (low), so word 0 holds contact slot 0 of lines a and
    // a+1.
    for (int k = 0; k < kLadderBlockWords; ++k)
        words[static_cast<std::size_t>(k)] = Word(b[static_cast<std::size_t>(2 * k)], b[static_cast<std::size_t>(2 * k + 1)]);
    return words;
}

// Overwrites every contact and coil of the block's four lines and the links of lines a+1 to a+4.
// The links are written to program.links, not to the connector glyphs that PackLadderBlock reads.
void UnpackLadderBlock(const LadderBlockWords& words, int n, LadderProgram& program) {
    std::array<std::uint8_t, 2 * kLadderBlockWords> b{};
    for (int k = 0; k < kLadderBlockWords; ++k) {
        b[static_cast<std::size_t>(2 * k)] = static_cast<std::uint8_t>(words[static_cast<std::size_t>(k)] >> 8);
        b[static_cast<std::size_t>(2 * k + 1)] = static_cast<std::uint8_t>(words[static_cast<std::size_t>(k)] & 0xFF);
    }
    int a = 4 * (n - 1);
    for (int j = 0; j < 4; ++j) {
        LadderLine& line = program.lines[static_cast<std::size_t>(a + j)];
        for (int slot = 0; slot < 3; ++slot) {
            ContactRef c = DecodeContact(b[static_cast<std::size_t>(4 * slot + j)]);
            line.SetContact(slot, c.kind, c.number);
        }
        CoilSlot coil = DecodeCoil(b[static_cast<std::size_t>(12 + j)]);
        line.SetCoil(coil.mark, coil.kind, coil.number);
    }
    for (int slot = 0; slot < 3; ++slot) {
        int nibble = b[static_cast<std::size_t>(16 + slot)] >> 4;
        int at = LadderLine::kConnectorBytes[static_cast<std::size_t>(slot)];
        // Bit k is the link below line a + k, as the block was written: bit 3 belongs to the next
        // block's first line (block 10 has none). Line a itself is set by the block before.
        for (int bit = 0; bit < 4; ++bit) {
            int lineNo = a + 1 + bit;
            if (lineNo >= kLadderLines) break;
            program.links[static_cast<std::size_t>(lineNo)][at] = (nibble >> bit) & 1 ? kLinkVertical : 0;
        }
    }
}

// The number of leading words PackFunctionBlock fills for each kind: 3 for timer, counter and
// analog compare, 4 for encoder compare and 6 for control block. Any value outside the enumeration
// gives 0.
int TransferWords(FunctionBlockKind kind) {
    switch (kind) {
        case FunctionBlockKind::Timer:
        case FunctionBlockKind::Counter:
        case FunctionBlockKind::AnalogCompare: return 3;
        case FunctionBlockKind::EncoderCompare: return 4;
        case FunctionBlockKind::ControlBlock: return 6;
    }
    return 0;
}

FunctionBlockWords PackFunctionBlock(FunctionBlockKind kind, const FunctionBlockRecord& r, int upperLimit) {
    FunctionBlockWords out;
    // count is the block's full register length from kFunctionBlockRegisters; TransferWords gives
    // how many of those words the switch sets.
    out.count = kFunctionBlockRegisters[static_cast<std::size_t>(kind)].words;
    auto& w = out.words;
    switch (kind) {
        case FunctionBlockKind::Timer: {
            const auto t = As<TimerRecord>(r);
            // Mode 7 keeps two time bases in byte 8; the drive wants them as one digit, 4 x base 2 +
            // base 1 (0x23 gives B). Other modes store 0x10 + base, which gives 4 + base.
            int d = (t[8] >> 2) + (t[8] & 0x0F);
            // Word 0 holds the time-base digit, byte 1's high nibble, and then the input contact
            // code in the low byte: digit B, nibble 2 and input 0x91 give 0xB291.
            w[0] = static_cast<std::uint16_t>(Digits(d, t[1] >> 4, 0, 0) | InputCode(t, 6));
            w[1] = static_cast<std::uint16_t>(t.Preset1());
            w[2] = static_cast<std::uint16_t>(t.Preset2());
            break;
        }
        case FunctionBlockKind::Counter: {
            const auto c = As<CounterRecord>(r);
            // Only byte 1's high nibble goes out, as the last digit; word 1 holds the two input
            // contacts, with byte 4's contact in the high byte.
            w[0] = Digits(0, 0, 0, c[1] >> 4);
            w[1] = Word(InputCode(c, 4), InputCode(c, 6));
            w[2] = static_cast<std::uint16_t>(c.Preset());
            break;
        }
        case FunctionBlockKind::AnalogCompare: {
            const auto g = As<AnalogCompareRecord>(r);
            // The digits are byte 1 high, byte 7's unit, then byte 1 low; the same unit selects
            // the limit scaling.
            w[0] = Digits(0, g[1] >> 4, g[7] & 0x0F, g[1] & 0x0F);
            w[1] = AnalogLimitToDrive(g.UpperLimit(), g.Source(), g[7] & 0x0F, upperLimit);
            w[2] = AnalogLimitToDrive(g.LowerLimit(), g.Source(), g[7] & 0x0F, upperLimit);
            break;
        }
        case FunctionBlockKind::EncoderCompare: {
            const auto h = As<EncoderCompareRecord>(r);
            w[0] = Digits(0, 0, 0, h[1] >> 4);
            w[1] = Word(InputCode(h, 6), InputCode(h, 8));
            // Presets are clamped into 0..0xFFFF rather than wrapped.
            w[2] = ValueWord(h.PresetC());
            w[3] = ValueWord(h.PresetA2());
            break;
        }
        case FunctionBlockKind::ControlBlock: {
            const auto f = As<ControlBlockRecord>(r);
            w[0] = Digits(0, f[1] >> 4, 0, f[1] & 0x0F);
            // Word 1 puts the input at byte 12 in the high byte and the one at byte 10 in the low
            // byte, the reverse of their order in the record; the unpack mirrors this.
            w[1] = Word(InputCode(f, 12), InputCode(f, 10));
            w[2] = ValueWord(f.AccelTime());
            w[3] = ValueWord(f.DecelTime());
            w[4] = ValueWord(f.Frequency1());
            w[5] = ValueWord(f.Frequency2());
            break;
        }
    }
    return out;
}

// Only words below count are applied, so fields from later words keep their old values and a short
// read updates just a leading part of the record; words[0] is taken as the block's word 0.
void UnpackFunctionBlock(FunctionBlockKind kind, const std::uint16_t* words, int count, int upperLimit,
                         FunctionBlockRecord& r) {
    auto has = [&](int k) { return k < count; };
    switch (kind) {
        case FunctionBlockKind::Timer: {
            auto t = As<TimerRecord>(r);
            if (has(0)) {
                int d = Nibble(words[0], 0);
                // Reverses the timer digit: B (11) gives 3 | (2 << 4) = 0x23, and 5 gives 0x11,
                // the 0x10 + base form.
                t[8] = static_cast<std::uint8_t>((d & 3) | (((d >> 2) & 3) << 4));
                // Byte 1 is rebuilt from word 0 alone, with its low nibble set to 0.
                t[1] = static_cast<std::uint8_t>(Nibble(words[0], 1) << 4);
                SetInput(t, 6, static_cast<std::uint8_t>(words[0] & 0xFF));
            }
            if (has(1)) t.SetPreset1(words[1]);
            if (has(2)) t.SetPreset2(words[2]);
            r.bytes = t.bytes;
            break;
        }
        case FunctionBlockKind::Counter: {
            auto c = As<CounterRecord>(r);
            if (has(0)) c[1] = static_cast<std::uint8_t>(Nibble(words[0], 3) << 4);
            if (has(1)) {
                SetInput(c, 4, static_cast<std::uint8_t>(words[1] >> 8));
                SetInput(c, 6, static_cast<std::uint8_t>(words[1] & 0xFF));
            }
            if (has(2)) c.SetPreset(words[2]);
            r.bytes = c.bytes;
            break;
        }
        case FunctionBlockKind::AnalogCompare: {
            auto g = As<AnalogCompareRecord>(r);
            if (has(0)) {
                g[1] = static_cast<std::uint8_t>((Nibble(words[0], 1) << 4) | Nibble(words[0], 3));
                g[7] = static_cast<std::uint8_t>(Nibble(words[0], 2));
            }
            // Uses Source() and byte 7 as word 0 has just left them, so word 0 must be applied
            // before the limits.
            if (has(1)) g.SetUpperLimit(AnalogLimitFromDrive(words[1], g.Source(), g[7] & 0x0F, upperLimit));
            if (has(2)) g.SetLowerLimit(AnalogLimitFromDrive(words[2], g.Source(), g[7] & 0x0F, upperLimit));
            r.bytes = g.bytes;
            break;
        }
        case FunctionBlockKind::EncoderCompare: {
            auto h = As<EncoderCompareRecord>(r);
            if (has(0)) h[1] = static_cast<std::uint8_t>(Nibble(words[0], 3) << 4);
            if (has(1)) {
                SetInput(h, 6, static_cast<std::uint8_t>(words[1] >> 8));
                SetInput(h, 8, static_cast<std::uint8_t>(words[1] & 0xFF));
            }
            // A1/C divides by C: a drive's 0 is kept as 1.
            if (has(2)) h.SetPresetC(words[2] == 0 ? 1 : words[2]);
            if (has(3)) h.SetPresetA2(words[3]);
            r.bytes = h.bytes;
            break;
        }
        case FunctionBlockKind::ControlBlock: {
            auto f = As<ControlBlockRecord>(r);
            if (has(0)) f[1] = static_cast<std::uint8_t>((Nibble(words[0], 1) << 4) | Nibble(words[0], 3));
            if (has(1)) {
                SetInput(f, 12, static_cast<std::uint8_t>(words[1] >> 8));
                SetInput(f, 10, static_cast<std::uint8_t>(words[1] & 0xFF));
            }
            if (has(2)) f.SetAccelTime(words[2]);
            if (has(3)) f.SetDecelTime(words[3]);
            if (has(4)) f.SetFrequency1(words[4]);
            if (has(5)) f.SetFrequency2(words[5]);
            r.bytes = f.bytes;
            break;
        }
    }
}

// For sources 3..5 the unit picks the scaling: 1 halves, 2 turns the limit into thousandths of
// upperLimit, 3 divides by 10. Sources 6 and 7 divide by 10, and all others pass unchanged. With
// unit 2 and upperLimit 6000, a limit of 3000 becomes 3000 x 1000 / 6000 = 500. Division
// truncates, so under unit 1 a 7 goes out as 3 and comes back as 6.
std::uint16_t AnalogLimitToDrive(int limit, int source, int unit, int upperLimit) {
    long long a = limit;
    long long v = a;
    if (source >= 3 && source <= 5) {
        switch (unit) {
            case 1: v = a / 2; break;
            // An upperLimit of 0 or less would divide by zero, so the limit then goes out
            // unscaled.
            case 2: v = upperLimit > 0 ? a * 1000 / upperLimit : a; break;
            case 3: v = a / 10; break;
            default: break;
        }
    } else if (source == 6 || source == 7) {
        v = a / 10;
    }
    return static_cast<std::uint16_t>(std::clamp<long long>(v, 0, 0xFFFF));
}

// The inverse scaling, done in 64 bits so that word x upperLimit cannot overflow: 500 x 6000 /
// 1000 = 3000.
int AnalogLimitFromDrive(std::uint16_t word, int source, int unit, int upperLimit) {
    long long w = word;
    long long v = w;
    if (source >= 3 && source <= 5) {
        switch (unit) {
            case 1: v = w * 2; break;
            case 2: v = upperLimit > 0 ? w * upperLimit / 1000 : w; break;
            case 3: v = w * 10; break;
            default: break;
        }
    } else if (source == 6 || source == 7) {
        v = w * 10;
    }
    // The record holds five digits.
    return static_cast<int>(std::clamp<long long>(v, 0, 99999));
}

namespace {
bool Is(ParameterCode c, int g, int i) { return c.group == g && c.index == i; }
}  // namespace

// True only when firmware at or below kVersionRuleThreshold reads a 3-11 value above 200.
bool ReadNeedsOldVersionQuestion(ParameterCode code, std::int32_t value, int version) {
    return version <= kVersionRuleThreshold && Is(code, 3, 11) && value > 200;
}

// Firmware above the threshold keeps every value. At or below it, 5-10 outside 1..9999 reads as
// 1000 and 5-11 above 4 reads as 0.
std::int32_t AdjustReadValue(ParameterCode code, std::int32_t value, int version) {
    if (version > kVersionRuleThreshold) return value;
    if (Is(code, 5, 10) && (value < 1 || value > 9999)) return 1000;
    if (Is(code, 5, 11) && value > 4) return 0;
    return value;
}

// These rules apply from the threshold up, so at exactly the threshold both the read and the write
// adjustments apply. converted3_11 may be null; when given, it ends false unless a 3-11 value
// above 200 was replaced by 50.
std::int32_t AdjustWriteValue(ParameterCode code, std::int32_t value, int version, bool* converted3_11) {
    if (converted3_11) *converted3_11 = false;
    if (version < kVersionRuleThreshold) return value;
    if (Is(code, 3, 11) && value > 200) {
        if (converted3_11) *converted3_11 = true;
        return 50;
    }
    if (Is(code, 5, 10) && (value < 1 || value > 9999)) return 1000;
    if (Is(code, 5, 11) && value > 4) return 0;
    return value;
}
