/*
 * Maps parameter codes to register numbers and back, fixes the order in which parameters are read
 * and written, builds every request the drive operations send, and names the non-parameter
 * registers for display. The per-group tables below are the single source. ParameterRegister
 * indexes them directly. The reverse table, the read order and the write order are each built from
 * them once, on first use, and the write order is filtered out of the read order. The request
 * builders only work out a register and a word count and pass them to the frame builders.
 */
#include "link/register_map.h"

#include "res/string_ids.h"

namespace {
// Register of each code, group by group, in index order.
constexpr int kG0[] = {0, 1, 2, 3, 4, 5, 6, 7, 8};
constexpr int kG1[] = {9, 10, 11, 12, 13, 14, 15, 16};
// Indexes 4 and 8 of group 2 sit at 153 and 154, past group 12's registers, so registers do not
// rise with the code and the reverse lookup needs a table rather than arithmetic.
constexpr int kG2[] = {17, 18, 19, 20, 153, 21, 22, 23, 154};
// Group 3 holds 30 codes; its last seven go to 144..150, and 143 belongs to no code.
constexpr int kG3[] = {24, 25, 26, 27, 28, 29, 30, 31, 32, 33, 34, 35, 36, 37, 38,
                       39, 40, 41, 42, 43, 44, 45, 46, 144, 145, 146, 147, 148, 149, 150};
constexpr int kG4[] = {47, 48, 49, 50, 51, 52, 157};
// 5-07 and 5-08 are crossed here (61, 60); swapping the two entries would send each value to the
// other's register.
constexpr int kG5[] = {53, 54, 55, 56, 57, 58, 59, 61, 60, 151, 158, 159};
constexpr int kG6[] = {62, 63, 64, 65, 66, 67, 68, 69, 70};
constexpr int kG7[] = {71, 72, 73, 74, 75, 76};
constexpr int kG8[] = {77, 78, 79, 80, 81, 82};
constexpr int kG9[] = {83, 84, 85, 86, 87, 88, 89, 90, 91, 92, 93, 94, 95, 96, 97, 98};
constexpr int kG10[] = {99, 100, 101, 102, 103, 104, 105, 106, 107, 108};
constexpr int kG11[] = {109, 110, 111, 112, 113, 114, 115, 116};
constexpr int kG12[] = {117, 118, 119, 120, 121, 122, 123, 155, 156};
constexpr int kG13[] = {124, 125, 126, 127, 128};
constexpr int kG14[] = {129, 130, 131, 132, 133};
// 15-00 and 15-01 sit at 134 and 135, the registers that ReadHorsepowerCode and ReadVersion read
// by constant. The group sizes must add up to kParameterReadCount (156), and after the write
// filter to kParameterWriteCount (145), because both order arrays are filled by counting.
constexpr int kG15[] = {134, 135, 136, 139, 140, 141, 142};

// A group's table with its length, so kGroups can index groups of different sizes.
struct GroupRegisters {
    const int* regs;
    int count;
};
// The count comes from sizeof, so adding a register to a group table updates its count with no
// other edit.
#define KELMORA_GROUP(g) {g, static_cast<int>(sizeof(g) / sizeof(g[0]))}
constexpr GroupRegisters kGroups[] = {
    KELMORA_GROUP(kG0),  KELMORA_GROUP(kG1),  KELMORA_GROUP(kG2),  KELMORA_GROUP(kG3),
    KELMORA_GROUP(kG4),  KELMORA_GROUP(kG5),  KELMORA_GROUP(kG6),  KELMORA_GROUP(kG7),
    KELMORA_GROUP(kG8),  KELMORA_GROUP(kG9),  KELMORA_GROUP(kG10), KELMORA_GROUP(kG11),
    KELMORA_GROUP(kG12), KELMORA_GROUP(kG13), KELMORA_GROUP(kG14), KELMORA_GROUP(kG15),
};
#undef KELMORA_GROUP
// The group list must match kGroupCount, against which ParameterCode groups are checked.
static_assert(sizeof(kGroups) / sizeof(kGroups[0]) == kGroupCount);

// 160 slots for registers 0..159; the reverse table indexes them unchecked, so every table entry
// must stay below this.
constexpr int kRegisterSlots = kRegParameterLast + 1;

// Register to code, built in one pass over kGroups; slots that no table names keep {-1, -1}.
struct ReverseTable {
    std::array<ParameterCode, kRegisterSlots> codes;
    ReverseTable() {
        codes.fill(ParameterCode{-1, -1});
        for (int g = 0; g < kGroupCount; ++g)
            for (int i = 0; i < kGroups[g].count; ++i) codes[static_cast<std::size_t>(kGroups[g].regs[i])] = {g, i};
    }
};

RequestFrame ReadOne(int station, int reg) { return BuildReadRequest(station, reg, 1); }

// Parameters and the command word go out as function 10 with one register, not as function 06. The
// value is cut to its low 16 bits, so 70000 goes out as 4464.
RequestFrame WriteOneMultiple(int station, int reg, int value) {
    std::uint16_t v = static_cast<std::uint16_t>(value);
    return BuildWriteMultipleRequest(station, reg, &v, 1);
}
}  // namespace

// 0 is also the register of 0-00, so the result alone does not show that a code was rejected.
int ParameterRegister(ParameterCode code) {
    if (code.group < 0 || code.group >= kGroupCount) return 0;
    const GroupRegisters& g = kGroups[code.group];
    if (code.index < 0 || code.index >= g.count) return 0;
    return g.regs[code.index];
}

ParameterCode ParameterAtRegister(int reg) {
    // Built once, on the first call; registers outside 0..159 are answered before the table is
    // read.
    static const ReverseTable table;
    if (reg < 0 || reg >= kRegisterSlots) return {-1, -1};
    return table.codes[static_cast<std::size_t>(reg)];
}

const std::array<ParameterCode, kParameterReadCount>& ParameterReadOrder() {
    // Groups in ascending order, each in index order, from 0-00 through 15-06; the position in
    // this array is the position in the Read command.
    static const auto order = [] {
        std::array<ParameterCode, kParameterReadCount> codes{};
        int n = 0;
        for (int g = 0; g < kGroupCount; ++g)
            for (int i = 0; i < kGroups[g].count; ++i) codes[static_cast<std::size_t>(n++)] = {g, i};
        return codes;
    }();
    return order;
}

const std::array<ParameterCode, kParameterWriteCount>& ParameterWriteOrder() {
    static const auto order = [] {
        std::array<ParameterCode, kParameterWriteCount> codes{};
        int n = 0;
        // Skips group 13's five codes and six of group 15's seven, 11 in all, so 156 - 11 = 145
        // fills the array exactly.
        for (ParameterCode c : ParameterReadOrder()) {
            // Group 13 and the drive's own identification (15-00..15-04, 15-06) never travel out.
            if (c.group == 13 || (c.group == 15 && c.index != 5)) continue;
            codes[static_cast<std::size_t>(n++)] = c;
        }
        return codes;
    }();
    return order;
}

// A normal reply to diagnostics sub-function 0000 returns the request unchanged, which FitReply
// reports as Identical.
RequestFrame ProbeStation(int station) { return BuildDiagnosticsRequest(station, 0x0000, kProbeData); }
RequestFrame ReadRunState(int station) { return ReadOne(station, kRegRunState); }
// Run and stop are 06 writes of 1 and 0 to the run-state register; ClearLadder writes 1 to the
// register after it.
RequestFrame RunLadder(int station) { return BuildWriteSingleRequest(station, kRegRunState, 1); }
RequestFrame StopLadder(int station) { return BuildWriteSingleRequest(station, kRegRunState, 0); }
RequestFrame ClearLadder(int station) { return BuildWriteSingleRequest(station, kRegClearLadder, 1); }
RequestFrame ReadVersion(int station) { return ReadOne(station, kRegVersion); }
RequestFrame ReadHorsepowerCode(int station) { return ReadOne(station, kRegHorsepowerCode); }
RequestFrame ReadPassword(int station) { return ReadOne(station, kRegPassword); }
RequestFrame WritePassword(int station, int password) {
    return BuildWriteSingleRequest(station, kRegPassword, password);
}

RequestFrame ReadParameter(int station, ParameterCode code) {
    // 0-05 (register 5) is read as three words; every other parameter is read as one.
    bool triple = code.group == 0 && code.index == 5;
    return BuildReadRequest(station, ParameterRegister(code), triple ? 3 : 1);
}

RequestFrame WriteParameter(int station, ParameterCode code, int value) {
    return WriteOneMultiple(station, ParameterRegister(code), value);
}

RequestFrame ReadFrequencyLimits(int station) { return BuildReadRequest(station, kRegFrequencyLimits, 2); }
RequestFrame ReadInputFunctions(int station) { return BuildReadRequest(station, kRegInputFunctions, 7); }
RequestFrame ReadRelayFunctions(int station) { return BuildReadRequest(station, kRegRelayFunctions, 2); }
RequestFrame ReadCommandWord(int station) { return ReadOne(station, kRegCommandWord); }
RequestFrame SendCommandWord(int station, int value) { return WriteOneMultiple(station, kRegCommandWord, value); }
RequestFrame WriteFrequencyCommand(int station, int value) {
    return BuildWriteSingleRequest(station, kRegFrequencyCommand, value);
}
RequestFrame ReadDriveStatus(int station) { return BuildReadRequest(station, kRegDriveStatus, 3); }
RequestFrame ReadLiveValues(int station) { return BuildReadRequest(station, kRegLiveValues, kLiveValueWords); }
RequestFrame ReadContactStatus(int station) {
    return BuildReadRequest(station, kRegContactStatus, kContactStatusWords);
}
RequestFrame ForceInputs(int station, int value) { return BuildWriteSingleRequest(station, kRegForceInputs, value); }
RequestFrame ForceAuxRelays(int station, int value) {
    return BuildWriteSingleRequest(station, kRegForceAuxRelays, value);
}
// These values sit at fixed words inside each block. For timers they are words 3 and 4 of five
// (0x0264 + 3), for counters word 3 of four (0x028C + 3), and for encoders word 4 of five (0x02AC
// + 4). For example, timer 2 is 0x0267 + 5 = 0x026C.
RequestFrame ReadTimerValue(int station, int n) { return BuildReadRequest(station, 0x0267 + 5 * (n - 1), 2); }
RequestFrame ReadCounterValue(int station, int n) { return ReadOne(station, 0x028F + 4 * (n - 1)); }
RequestFrame ReadEncoderValue(int station, int n) { return ReadOne(station, 0x02B0 + 5 * (n - 1)); }

// Block 3 is 0x0200 + 10 x 2 = 0x0214, ten words; n outside 1..10 is not checked.
RequestFrame ReadLadderBlock(int station, int n) {
    return BuildReadRequest(station, kRegLadderBlocks + kLadderBlockWords * (n - 1), kLadderBlockWords);
}

// Ten words is exactly kMaxWriteRegisters, so the builder's clamp keeps the whole block.
RequestFrame WriteLadderBlock(int station, int n, const std::array<std::uint16_t, kLadderBlockWords>& words) {
    return BuildWriteMultipleRequest(station, kRegLadderBlocks + kLadderBlockWords * (n - 1), words.data(),
                                     kLadderBlockWords);
}

// Counter 3 gives 0x028C + 4 x 2 = 0x0294. kind indexes kFunctionBlockRegisters, whose order
// (timer, counter, analog, encoder, control) must follow FunctionBlockKind; neither kind nor n is
// range-checked.
int FunctionBlockRegister(FunctionBlockKind kind, int n) {
    const FunctionBlockRegisters& r = kFunctionBlockRegisters[static_cast<std::size_t>(kind)];
    return r.base + r.words * (n - 1);
}

// firstWord is an offset into the block, so a transfer can cover part of it; a write's count is
// clamped to 1..10 by the builder.
RequestFrame ReadFunctionBlock(int station, FunctionBlockKind kind, int n, int firstWord, int count) {
    return BuildReadRequest(station, FunctionBlockRegister(kind, n) + firstWord, count);
}

RequestFrame WriteFunctionBlock(int station, FunctionBlockKind kind, int n, int firstWord, const std::uint16_t* words,
                                int count) {
    return BuildWriteMultipleRequest(station, FunctionBlockRegister(kind, n) + firstWord, words, count);
}

namespace {
// Single registers are searched before the blocks and the first match wins. Force inputs (0x02FD)
// and force aux relays (0x0300) lie inside the contact-status range 0x02FC..0x0303, so they keep
// their own names.
struct NamedRegister {
    int reg;
    const char* name;
    RegisterScale scale;
    const char* unit;
};
// One word each; the blocks below are named by number.
constexpr NamedRegister kNamedRegisters[] = {
    {kRegPassword, "Password", RegisterScale::Plain, ""},
    {kRegCommandWord, "Command word", RegisterScale::Hex, ""},
    {kRegFrequencyCommand, "Frequency command", RegisterScale::Hundredths, "Hz"},
    {kRegDriveStatus, "Drive status", RegisterScale::Hex, ""},
    {kRegDriveStatus + 1, "Fault code", RegisterScale::Plain, ""},
    {kRegDriveStatus + 2, "Terminals", RegisterScale::Hex, ""},
    {kRegLiveValues + kLiveSetFrequency, "Set freq.", RegisterScale::Hundredths, "Hz"},
    {kRegLiveValues + kLiveOutputFrequency, "Output freq.", RegisterScale::Hundredths, "Hz"},
    {kRegLiveValues + kLiveOutputVoltage, "Output volt.", RegisterScale::Tenths, "V"},
    {kRegLiveValues + kLiveDcBusVoltage, "Bus volt.", RegisterScale::Plain, "V"},
    {kRegLiveValues + kLiveOutputCurrent, "Output amp.", RegisterScale::Tenths, "A"},
    {kRegLiveValues + 5, "Live word 6", RegisterScale::Plain, ""},
    {kRegLiveValues + kLiveOutputTorque, "Torque", RegisterScale::Tenths, "%"},
    {kRegLiveValues + 7, "Live word 8", RegisterScale::Plain, ""},
    {kRegLiveValues + 8, "Live word 9", RegisterScale::Plain, ""},
    {kRegLiveValues + kLiveAnalogV3, "Analog V3", RegisterScale::Plain, ""},
    {kRegLiveValues + kLiveAnalogV4, "Analog V4", RegisterScale::Plain, ""},
    {kRegLiveValues + kLiveAnalogV5, "Analog V5", RegisterScale::Plain, ""},
    {kRegForceInputs, "Force inputs", RegisterScale::Hex, ""},
    {kRegForceAuxRelays, "Force aux relays", RegisterScale::Hex, ""},
    {kRegRunState, "Ladder run state", RegisterScale::Plain, ""},
    {kRegClearLadder, "Ladder clear", RegisterScale::Plain, ""},
};

// Ladder blocks, timers, counters, encoder and analog compares and control blocks follow each
// other with no gaps from 0x0200 to 0x02FB, with contact status after them, so a register falls in
// at most one range.
struct NamedBlock {
    int base;
    int words;  // of one block
    int blocks;
    const char* name;  // followed by the block's number
    RegisterScale scale;
};
constexpr NamedBlock kNamedBlocks[] = {
    {kRegLadderBlocks, kLadderBlockWords, kLadderBlocks, "Ladder block", RegisterScale::Hex},
    {kRegTimers, 5, 8, "Timer", RegisterScale::Plain},
    {kRegCounters, 4, 8, "Counter", RegisterScale::Plain},
    {kRegEncoderCompares, 5, 4, "Encoder compare", RegisterScale::Plain},
    {kRegAnalogCompares, 3, 4, "Analog compare", RegisterScale::Plain},
    {kRegControlBlocks, 6, 8, "Control block", RegisterScale::Plain},
    {kRegContactStatus, kContactStatusWords, 1, "Contact status", RegisterScale::Hex},
};
} // namespace

RegisterInfo RegisterInfoOf(int reg) {
    for (const NamedRegister& r : kNamedRegisters)
        if (r.reg == reg) return {r.name, r.scale, r.unit};
    for (const NamedBlock& b : kNamedBlocks) {
        // A range runs from base up to, but not including, base + words x blocks.
        if (reg < b.base || reg >= b.base + b.words * b.blocks) continue;
        if (b.blocks == 1) return {b.name, b.scale, ""};
        // The block number comes from the offset: 0x0214 gives 20 / 10 + 1 = 3, "Ladder block 3".
        // Block entries carry no unit.
        return {std::string(b.name) + " " + std::to_string((reg - b.base) / b.words + 1), b.scale, ""};
    }
    // An empty name: the register is not named here, and parameter registers fall to this case
    // too.
    return {};
}

int ExceptionMessageId(std::uint8_t code) {
    // Codes 0x51..0x55 each map to one message string; any other code gives 0.
    switch (code) {
        case kExceptionFunction: return res::kStrFunctionCodeError;
        case kExceptionAddress: return res::kStrAddressError;
        case kExceptionAmount: return res::kStrDataAmountError;
        case kExceptionValue: return res::kStrDataOverRange;
        case kExceptionWriteMode: return res::kStrWriteModeError;
        default: return 0;
    }
}
