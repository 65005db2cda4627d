// The ladder program and the function block settings in the drive's register words, both ways,
// the scaling of analog comparator limits, and the version rules of three parameters.
#pragma once

#include "link/register_map.h"
#include "model/ladder_program.h"
#include "params/parameter_catalogue.h"

#include <array>
#include <cstdint>

// ---- contacts and coils ------------------------------------------------------------------------
// A contact slot (kind byte, number byte) to its drive code; 0x00 for an empty cell or an element
// number the drive does not have.
std::uint8_t ContactCode(std::uint8_t kind, std::uint8_t number);
inline std::uint8_t ContactCode(ContactRef c) { return ContactCode(c.kind, c.number); }
// The slot a code stands for; two blanks for codes without one.
ContactRef DecodeContact(std::uint8_t code);

struct CoilSlot {
    std::uint8_t mark = kBlank;  // output type: 3, 0xEF, 0xF5, 'P' or blank
    std::uint8_t kind = kBlank;
    std::uint8_t number = kBlank;
    bool operator==(const CoilSlot&) const = default;
};
std::uint8_t CoilCode(const CoilSlot& coil);
CoilSlot DecodeCoil(std::uint8_t code);

// ---- ladder blocks -----------------------------------------------------------------------------
using LadderBlockWords = std::array<std::uint16_t, kLadderBlockWords>;

// Block n (1..10) carries lines 4(n-1)..4(n-1)+3. The links nibble of a connector column holds the
// vertical links of the block's lines 2..4 in bits 0..2 and that of the next block's first line in
// bit 3 (0 in block 10): bit k joins line a + k to the line below it. Reading takes the bits back to
// the same lines, so a program read back is the program written.
LadderBlockWords PackLadderBlock(const LadderProgram& program, int n);
// Sets the contact and coil bytes of the block's four lines and the connector link bytes (3 or 0)
// of the lines below its first one (up to the next block's first line); read the blocks in order
// 1..10. The connector glyphs are left for RefreshConnectors.
void UnpackLadderBlock(const LadderBlockWords& words, int n, LadderProgram& program);

// ---- function blocks ---------------------------------------------------------------------------
// Register words of one record, as many as the kind has (5, 4, 3, 5, 6); the monitor-only current
// value words are 0. upperLimit is parameter 3-00, for the analog comparators' frequency view.
struct FunctionBlockWords {
    std::array<std::uint16_t, 6> words{};
    int count = 0;
};
FunctionBlockWords PackFunctionBlock(FunctionBlockKind kind, const FunctionBlockRecord& record, int upperLimit);
// Reads words 0..count-1 back into the record; byte 0 stays as it is.
void UnpackFunctionBlock(FunctionBlockKind kind, const std::uint16_t* words, int count, int upperLimit,
                         FunctionBlockRecord& record);

// The words each transfer moves: timers and counters 0-2, analog comparators 0-2, encoder
// comparators 0-3, control blocks 0-5.
int TransferWords(FunctionBlockKind kind);

// ---- analog comparator limits ------------------------------------------------------------------
// source 1..7 (V1..V7), unit 0 "Volt.", 1 "Amp.", 2 "Freq.", 3 "Scale"; upperLimit = 3-00. Without
// a known upper limit (0) a "Freq." limit travels unscaled both ways.
std::uint16_t AnalogLimitToDrive(int limit, int source, int unit, int upperLimit);
int AnalogLimitFromDrive(std::uint16_t word, int source, int unit, int upperLimit);

// ---- parameter version rules -------------------------------------------------------------------
constexpr int kVersionRuleThreshold = 220;

// Reading from a drive of version 220 or below: 3-11 above 200 needs the user's answer (No sets
// 50), the caller asks.
bool ReadNeedsOldVersionQuestion(ParameterCode code, std::int32_t value, int version);
// The silent read adjustments (5-10 outside 1..9999 to 1000, 5-11 above 4 to 0) for version <= 220.
std::int32_t AdjustReadValue(ParameterCode code, std::int32_t value, int version);
// The value sent for a drive of version 220 or above (3-11 above 200 as 50, 5-10 outside 1..9999 as
// 1000, 5-11 above 4 as 0). converted3_11 is set when 3-11 was changed, for the message.
std::int32_t AdjustWriteValue(ParameterCode code, std::int32_t value, int version, bool* converted3_11 = nullptr);
