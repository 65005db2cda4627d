/*
 * Implements the byte-level helpers of the ladder program: packed BCD, element number bytes, the
 * function block table and its default records, and symbol indexing. ResetProgram builds the blank
 * program the constructor starts from. RefreshConnectors rebuilds link flags and connector glyphs
 * from the element bytes, and CheckDoubleUse and CountElementUsage walk the forty lines to report
 * coils used twice and cells in use.
 */
#include "model/ladder_program.h"

#include "model/res_text.h"

#include <cstdio>

// ---- packed BCD --------------------------------------------------------------------------------
int UnpackBcd2(std::uint8_t b) { return (b >> 4) * 10 + (b & 0x0F); }

// Wraps into 0..99 first, negatives included: -3 % 100 is -3, plus 100 gives 97, packed as 0x97;
// 42 packs as 0x42.
std::uint8_t PackBcd2(int value) {
    value %= 100;
    if (value < 0) value += 100;
    return static_cast<std::uint8_t>(((value / 10) << 4) | (value % 10));
}

int UnpackBcd4(std::uint8_t hi, std::uint8_t lo) { return UnpackBcd2(hi) * 100 + UnpackBcd2(lo); }

// 1234 gives hi 0x12 and lo 0x34; 12345 wraps to 2345 first.
void PackBcd4(int value, std::uint8_t& hi, std::uint8_t& lo) {
    value %= 10000;
    if (value < 0) value += 10000;
    hi = PackBcd2(value / 100);
    lo = PackBcd2(value % 100);
}

// Only the low nibble of firstDigit counts: 1 with 0x23 and 0x45 gives 12345.
int UnpackBcd5(int firstDigit, std::uint8_t hi, std::uint8_t lo) {
    return (firstDigit & 0x0F) * 10000 + UnpackBcd4(hi, lo);
}

// The ten-thousands digit is returned for the caller's shared nibble: 36000 stores 0x60, 0x00 and
// returns 3.
int PackBcd5(int value, std::uint8_t& hi, std::uint8_t& lo) {
    value %= 100000;
    if (value < 0) value += 100000;
    PackBcd4(value % 10000, hi, lo);
    return value / 10000;
}

// Any byte outside 'A'..'F' is taken as a digit, so a blank gives 32 - 48 = -16; callers reject
// results outside 1..15.
int ElementNumber(std::uint8_t numberByte) {
    if (numberByte >= 'A' && numberByte <= 'F') return numberByte - 'A' + 10;
    return static_cast<int>(numberByte) - '0';
}

std::uint8_t ElementNumberByte(int number) {
    if (number >= 10 && number <= 15) return static_cast<std::uint8_t>('A' + number - 10);
    return static_cast<std::uint8_t>('0' + number);
}

// ---- function block table ----------------------------------------------------------------------
FunctionBlockRecord& FunctionBlockTable::Record(FunctionBlockKind kind, int n) {
    // n must be 1..15; record n sits at index n - 1.
    const auto i = static_cast<std::size_t>(n - 1);
    switch (kind) {
    case FunctionBlockKind::Timer: return timers[i];
    case FunctionBlockKind::Counter: return counters[i];
    case FunctionBlockKind::AnalogCompare: return analogCompares[i];
    case FunctionBlockKind::EncoderCompare: return encoderCompares[i];
    case FunctionBlockKind::ControlBlock: break;
    }
    return controlBlocks[i];
}

const FunctionBlockRecord& FunctionBlockTable::Record(FunctionBlockKind kind, int n) const {
    // The const overload shares the mutable one's switch; nothing is written through the cast.
    return const_cast<FunctionBlockTable*>(this)->Record(kind, n);
}

// Byte 0 holds 0x80 plus the number, which Number() reads back; bytes not set below stay 0 from
// the value-initialised array.
FunctionBlockRecord DefaultRecord(FunctionBlockKind kind, int n) {
    FunctionBlockRecord r;
    r[0] = static_cast<std::uint8_t>(0x80 | (n & 0x0F));
    switch (kind) {
    case FunctionBlockKind::Timer:
        // Timer mode 1 with a blank reset input; 0x11 is what SetTimeBases writes for a mode other
        // than 7 with base 1.
        r[1] = 0x10;
        r[6] = ' ';
        r[7] = ' ';
        r[8] = 0x11;
        break;
    case FunctionBlockKind::Counter:
        r[1] = 0x10;
        r[4] = 'I';
        r[5] = '1';
        r[6] = 'I';
        r[7] = '1';
        break;
    case FunctionBlockKind::AnalogCompare:
        r[1] = 0x11;
        break;
    case FunctionBlockKind::EncoderCompare:
        r[5] = 1;  // preset C = 1
        r[6] = 'I';
        r[7] = '1';
        r[8] = 'I';
        r[9] = '1';
        break;
    case FunctionBlockKind::ControlBlock:
        r[3] = 1;  // acceleration 0.1 s
        r[5] = 1;  // deceleration 0.1 s
        r[10] = 'I';
        r[11] = '1';
        r[12] = 'I';
        r[13] = '1';
        break;
    }
    return r;
}

// ---- symbols -----------------------------------------------------------------------------------
int SymbolIndex(std::uint8_t kind, std::uint8_t numberByte) {
    if (kind >= 'a' && kind <= 'z') kind = static_cast<std::uint8_t>(kind - 'a' + 'A');
    const int number = ElementNumber(numberByte);
    int base = 0;
    for (const auto& g : kSymbolGroups) {
        if (g.kind == kind) return number >= 1 && number <= g.count ? base + number - 1 : -1;
        base += g.count;
    }
    return -1;
}

// Subtracts each group's count in turn: 11 is past I (7) and Q (2), leaving 2 inside M, so M with
// number 3. Out-of-range indices give '?' and 0.
SymbolGroup SymbolKindOf(int index, int* number) {
    for (const auto& g : kSymbolGroups) {
        if (index >= 0 && index < g.count) {
            if (number) *number = index + 1;
            return g;
        }
        index -= g.count;
    }
    if (number) *number = 0;
    return {'?', 0};
}

// ---- the program -------------------------------------------------------------------------------
LadderProgram::LadderProgram() {
    // The header is a scratch copy, needed only because ResetProgram also zeroes a comment count.
    DocumentHeader scratch;
    ResetProgram(*this, scratch);
}

std::uint8_t& LadderProgram::GridByte(int i) {
    // Any index from 480 up maps to the spare byte, which gives the file's 481st grid byte a
    // place; i must not be negative.
    return i >= kGridBytes ? spareGridByte : lines[static_cast<std::size_t>(i / kLineBytes)][i % kLineBytes];
}

std::uint8_t LadderProgram::GridByte(int i) const { return const_cast<LadderProgram*>(this)->GridByte(i); }

std::uint8_t& LadderProgram::LinkByte(int i) {
    return i >= kGridBytes ? spareLinkByte : links[static_cast<std::size_t>(i / kLineBytes)][i % kLineBytes];
}

std::uint8_t LadderProgram::LinkByte(int i) const { return const_cast<LadderProgram*>(this)->LinkByte(i); }

void ResetProgram(LadderProgram& program, DocumentHeader& header) {
    for (auto& line : program.lines) line.bytes.fill(kBlank);
    program.spareGridByte = kBlank;
    for (auto& l : program.links) l.bytes.fill(0);
    program.spareLinkByte = 0;
    for (int n = 1; n <= kRecordsPerKind; ++n)
        for (int k = 0; k < kFunctionBlockKinds; ++k) {
            const auto kind = static_cast<FunctionBlockKind>(k);
            program.blocks.Record(kind, n).bytes = DefaultRecord(kind, n).bytes;
        }
    // All rows become program rows, so a comment count of 0 matches the row kinds.
    program.rowKinds.bytes.fill(RowKinds::kProgramRow);
    for (auto& c : program.comments) c.Clear();
    header.commentCount = 0;
}

void ClearComments(LadderProgram& program, DocumentHeader& header) {
    program.rowKinds.bytes.fill(RowKinds::kProgramRow);
    for (auto& c : program.comments) c.Clear();
    header.commentCount = 0;
    header.modified = true;
}

int ProgramLineOfRow(const LadderProgram& program, int commentCount, int row) {
    int seen = 0;
    for (int r = 0; r <= row && r < kViewRows && seen < commentCount; ++r)
        if (program.rowKinds[r] == RowKinds::kCommentRow) ++seen;
    return row - seen;
}

void RefreshConnectors(LadderProgram& program) {
    for (int l = 0; l < kLadderLines; ++l) {
        const LadderLine& line = program.lines[l];
        LineLinks& links = program.links[l];
        // Contact and coil kind and number bytes get kLinkElement when not blank; connector bytes
        // 2, 5, 8 keep the vertical marks set elsewhere.
        for (int i : {0, 1, 3, 4, 6, 7, 9, 10}) links[i] = line[i] != kBlank ? kLinkElement : 0;
    }
    for (int c : LadderLine::kConnectorBytes) program.links[0][c] = 0;

    // This pass needs the element flags just set, because e is the flag of the contact number byte
    // left of each connector.
    for (int l = 0; l < kLadderLines; ++l) {
        for (int c : LadderLine::kConnectorBytes) {
            const std::uint8_t v = program.links[l][c];
            const std::uint8_t b = l + 1 < kLadderLines ? program.links[l + 1][c] : 0;
            const std::uint8_t e = program.links[l][c - 1];
            std::uint8_t glyph;
            // v 0 with b 3 gives a junction (2), v 3 with b 3 gives 1, v 3 with b 0 gives 9, and v
            // 0 with b 0 beside a flagged contact gives a wire; otherwise the link byte itself is
            // written.
            if (v == 0 && b != kLinkVertical && e == kLinkElement)
                glyph = kGlyphWire;
            else if (v != kLinkVertical && b == kLinkVertical)
                glyph = kGlyphJunctionDown;
            else if (v == kLinkVertical && b == kLinkVertical)
                glyph = kGlyphVerticalThrough;
            else if (v == kLinkVertical)
                glyph = kGlyphVerticalEnd;
            else
                glyph = v;
            program.lines[l][c] = glyph;
        }
    }
}

// Only upper-case coil letters match, and only numbers up to kReachableBlocks of the kind are
// counted.
DoubleUseResult CheckDoubleUse(const LadderProgram& program) {
    // Uses per block kind (T C G H F) and number.
    std::array<std::array<int, 16>, kFunctionBlockKinds> uses{};
    for (const LadderLine& line : program.lines) {
        for (int k = 0; k < kFunctionBlockKinds; ++k) {
            if (line.CoilKind() != kFunctionBlockLetters[k]) continue;
            const int n = ElementNumber(line.CoilNumber());
            if (n >= 1 && n <= kReachableBlocks[k]) ++uses[k][n];
        }
    }
    DoubleUseResult result;
    std::string list;
    for (int k = 0; k < kFunctionBlockKinds; ++k)
        for (int n = 1; n <= kReachableBlocks[k]; ++n)
            if (uses[k][n] >= 2) {
                result.coils.push_back({kFunctionBlockLetters[k], n});
                char text[16];
                std::snprintf(text, sizeof text, "%c%X ", kFunctionBlockLetters[k], n);
                list += text;
            }
    result.usedTwice = !result.coils.empty();
    if (result.usedTwice) result.message = LoadString(DoubleUseResult::kTextId, 100) + "\n" + list;
    return result;
}

bool ElementUsage::IsUsed(char kind, int number) const {
    if (kind >= 'a' && kind <= 'z') kind = static_cast<char>(kind - 'a' + 'A');
    for (std::size_t g = 0; g < kSymbolGroups.size(); ++g)
        if (kSymbolGroups[g].kind == kind) return number >= 1 && number <= 15 && used[g][number];
    return false;
}

// Every non-blank cell adds to usedCells even when no group matches it; D is counted by kind
// before the number check, and having no group it never marks used.
ElementUsage CountElementUsage(const LadderProgram& program) {
    ElementUsage usage;
    auto mark = [&](std::uint8_t kind, std::uint8_t numberByte) {
        if (kind >= 'a' && kind <= 'z') kind = static_cast<std::uint8_t>(kind - 'a' + 'A');
        if (kind == 'D') ++usage.edgeContacts;
        const int n = ElementNumber(numberByte);
        if (n < 1 || n > 15) return;
        for (std::size_t g = 0; g < kSymbolGroups.size(); ++g)
            if (kSymbolGroups[g].kind == kind) usage.used[g][static_cast<std::size_t>(n)] = true;
    };
    for (const LadderLine& line : program.lines) {
        // Three contact slots and one coil make at most four cells a line, 160 in all, which is
        // kProgramCapacity.
        for (int slot = 0; slot < 3; ++slot) {
            if (line.ContactKind(slot) == kBlank) continue;
            ++usage.usedCells;
            mark(line.ContactKind(slot), line.ContactNumber(slot));
        }
        if (line.CoilKind() != kBlank) {
            ++usage.usedCells;
            mark(line.CoilKind(), line.CoilNumber());
        }
    }
    return usage;
}
