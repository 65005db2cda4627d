/*
 * Evaluates the ladder grid once per call. PowerScan walks the three contact columns left to
 * right, and for each line turns the incoming power into outgoing power through ContactConducts or
 * the edge cells. It then spreads that power along vertical links with ConnectorJoins and Merge,
 * and the result feeds the next column. Merge works on line masks in four-line groups, using a
 * table built at compile time. The edge memory and connector flags persist in LiveStatus between
 * calls, and only a passed SimulatorState lets WriteCoils turn the last column's power into
 * element states.
 */
#include "ladder/power_scan.h"

#include "ladder/simulator.h"
#include "model/live_status.h"

#include <array>

namespace {

constexpr int kGroupLines = 4;
// Only whole groups are merged: any lines past the last full group of four take no part in the
// group merges.
constexpr int kGroups = kLadderLines / kGroupLines;

// Merged power of one group of four lines, indexed by (joins << 4) | power, where joins bit k
// (k = 0..2) joins line k + 1 of the group to line k.
constexpr std::array<std::uint8_t, 128> MakeGroupTable() {
    std::array<std::uint8_t, 128> table{};
    for (int joins = 0; joins < 8; ++joins)
        for (int power = 0; power < 16; ++power) {
            int out = 0;
            int runStart = 0;
            // A run of joined lines closes where the next line is not joined to it, or at the
            // group's last line, and if any line of the run has power the whole run gets it.
            // Example: joins 0b001 and power 0b0010 make runs {0,1}, {2}, {3}; {0,1} holds power,
            // so entry (1 << 4) | 2 = 18 holds 0b0011.
            for (int line = 0; line < kGroupLines; ++line) {
                const bool runEnds = line == kGroupLines - 1 || !(joins & (1 << line));
                if (!runEnds) continue;
                const int runMask = ((1 << (line + 1)) - 1) & ~((1 << runStart) - 1);
                if (power & runMask) out |= runMask;
                runStart = line + 1;
            }
            table[static_cast<std::size_t>((joins << 4) | power)] = static_cast<std::uint8_t>(out);
        }
    return table;
}

constexpr auto kGroupTable = MakeGroupTable();

// Reapplies the group function to group g of power.
inline LineBits MergeGroup(LineBits power, LineBits joins, int g) {
    const int first = g * kGroupLines;
    const auto bits = static_cast<unsigned>((power >> first) & 0xF);
    // The group's top line is left out of inner: joins bit first links it to the group above, and
    // Merge's cross-group passes handle that link.
    const auto inner = static_cast<unsigned>((joins >> (first + 1)) & 0x7);
    const LineBits merged = kGroupTable[(inner << 4) | bits];
    return (power & ~(LineBits{0xF} << first)) | (merged << first);
}

inline bool Bit(LineBits v, int i) { return (v >> i) & 1; }

bool IsEdgeKind(std::uint8_t kind) { return kind == 'D' || kind == 'd'; }

// D: passes for the one scan in which its power in has come on.
bool RisingEdgeCell(LiveStatus& live, int cell, bool powerIn) {
    auto& memory = live.edgeMemory[static_cast<std::size_t>(cell)];
    auto& state = live.risingEdge[static_cast<std::size_t>(cell)];
    // memory is set on every scan with the power in off and cleared on every scan with it on, so
    // the cell passes only on an on-scan that follows an off-scan. Trace off, on, on: only the
    // second scan passes.
    if (powerIn) {
        state = memory ? 1 : 0;
        memory = 0;
    } else {
        state = 0;
        memory = 1;
    }
    return state == 1;
}

// d: passes for the one scan in which its power in has gone off. That pass is its own: the
// power in is off by then.
bool FallingEdgeCell(LiveStatus& live, int cell, bool powerIn) {
    auto& memory = live.edgeMemory[static_cast<std::size_t>(cell)];
    auto& state = live.fallingEdge[static_cast<std::size_t>(cell)];
    // Trace on, off, off: the first scan sets memory, the second passes and clears it, and the
    // third keeps state 1 and does not pass.
    if (powerIn) {
        state = 1;
        memory = 1;
    } else if (memory) {
        state = 0;
        memory = 0;
    } else {
        state = 1;
    }
    return state == 0;
}

// 0 for any other kind makes WriteCoils skip the line.
constexpr int MaxCoilNumber(std::uint8_t kind) {
    switch (kind) {
    case 'Q': return 2;
    case 'M': return 15;
    case 'T': return kSimTimers;
    case 'C': return kSimCounters;
    case 'G': return kSimAnalogCompares;
    case 'H': return kSimEncoderCompares;
    case 'F': return kSimControlBlocks;
    default: return 0;
    }
}

// Normal follows the power. kCoilTypeRising only sets the status when powered and kCoilTypeFalling
// only clears it, so both hold the status while unpowered. Pulse flips the status once per powered
// stretch, because toggleMemory blocks further flips until an unpowered scan clears it.
void WriteQOrMCoil(std::uint8_t type, std::uint8_t& status, std::uint8_t& toggleMemory, bool p) {
    switch (type) {
    case kCoilTypeNormal: status = p ? 1 : 0; break;
    case kCoilTypeRising:
        if (p) status = 1;
        break;
    case kCoilTypeFalling:
        if (p) status = 0;
        break;
    case kCoilTypePulse:
        if (!p) {
            toggleMemory = 0;
        } else if (!toggleMemory) {
            status = status ? 0 : 1;
            toggleMemory = 1;
        }
        break;
    default: break;  // no output type chosen: the coil is not placed
    }
}

void WriteCoils(const LadderProgram& program, LiveStatus& live, SimulatorState& sim, LineBits power) {
    std::array<bool, kSimCounters + 1> counterHasCoil{};
    for (int line = 0; line < kLadderLines; ++line) {
        const LadderLine& l = program.lines[static_cast<std::size_t>(line)];
        const std::uint8_t kind = l.CoilKind();
        const int n = ElementNumber(l.CoilNumber());
        if (n < 1 || n > MaxCoilNumber(kind)) continue;
        const auto i = static_cast<std::size_t>(n);
        const bool p = Bit(power, line);
        const auto li = static_cast<std::size_t>(line);
        switch (kind) {
        // Toggle memory is indexed by line, not by element number, so each pulse coil line keeps
        // its own.
        case 'Q': WriteQOrMCoil(l.CoilType(), live.outputStatus[i], sim.toggleMemoryQ[li], p); break;
        case 'M': WriteQOrMCoil(l.CoilType(), live.relayStatus[i], sim.toggleMemoryM[li], p); break;
        case 'T':
            // Only a normal-type T coil drives the timer. The mask keeps the other enable bits,
            // such as the was-on mark that Timer leaves.
            if (l.CoilType() == kCoilTypeNormal)
                sim.timers[i].enable = static_cast<std::uint8_t>((sim.timers[i].enable & ~kEnableCoil) |
                                                                 (p ? kEnableCoil : 0));
            break;
        case 'C':
            counterHasCoil[i] = true;
            sim.counters[i].enable = static_cast<std::uint8_t>((sim.counters[i].enable & ~kEnableCoil) |
                                                               (p ? kEnableCoil : 0));
            // Counter will not count a rising edge until this flag records that the coil has been
            // unpowered.
            if (!p) sim.counters[i].inputWasOff = true;
            break;
        case 'G': sim.analogEnable[i] = p ? 1 : 0; break;
        case 'H': sim.encoderEnable[i] = p ? 1 : 0; break;
        case 'F':
            // An unpowered F coil clears its own block, even when an earlier line of this scan set
            // it.
            live.blockActive[i] = p ? 1 : 0;
            // The last powered F coil of the scan wins.
            if (p)
                for (int other = 1; other <= kSimControlBlocks; ++other)
                    if (other != n) live.blockActive[static_cast<std::size_t>(other)] = 0;
            break;
        default: break;
        }
    }
    for (int n = 1; n <= kSimCounters; ++n)
        if (!counterHasCoil[static_cast<std::size_t>(n)]) live.counterStatus[static_cast<std::size_t>(n)] = 0;
}

}  // namespace

LineBits Merge(LineBits power, LineBits joins) {
    power &= kAllLines;
    joins &= kAllLines & ~LineBits{1};
    for (int g = 0; g < kGroups; ++g) power = MergeGroup(power, joins, g);
    // Down: the last line of the group above feeds the first line of the next.
    for (int g = 1; g < kGroups; ++g) {
        const int first = g * kGroupLines;
        // A group whose top line already has power is skipped, since the group loop filled its
        // run.
        if (Bit(joins, first) && Bit(power, first - 1) && !Bit(power, first))
            power = MergeGroup(power | (LineBits{1} << first), joins, g);
    }
    // Up: the first line of a group feeds the last line of the group above.
    for (int g = kGroups - 2; g >= 0; --g) {
        const int below = (g + 1) * kGroupLines;
        if (Bit(joins, below) && Bit(power, below) && !Bit(power, below - 1))
            power = MergeGroup(power | (LineBits{1} << (below - 1)), joins, g);
    }
    return power;
}

LineBits ConnectorJoins(const LadderProgram& program, int connectorByte) {
    LineBits joins = 0;
    // Line 0 has nothing above it to hang on.
    for (int line = 1; line < kLadderLines; ++line) {
        const std::uint8_t glyph = program.lines[static_cast<std::size_t>(line)][connectorByte];
        if (glyph == kGlyphVerticalThrough || glyph == kGlyphVerticalEnd) joins |= LineBits{1} << line;
    }
    return joins;
}

bool ContactConducts(const LiveStatus& live, std::uint8_t kind, std::uint8_t numberByte) {
    // Lowercase kinds are the normally closed form of the same letter and conduct while the
    // element is off.
    const bool normallyOpen = kind >= 'A' && kind <= 'Z';
    const std::uint8_t upper = normallyOpen ? kind : static_cast<std::uint8_t>(kind - 'a' + 'A');
    const int n = ElementNumber(numberByte);
    int max = 0;
    switch (upper) {
    case 'I': max = 7; break;
    case 'Q': max = 2; break;
    case 'M': max = 15; break;
    case 'T': max = kSimTimers; break;
    case 'C': max = kSimCounters; break;
    case 'G': max = kSimAnalogCompares; break;
    case 'H': max = kSimEncoderCompares; break;
    case 'F': max = kSimControlBlocks; break;
    default: return false;
    }
    // An unknown kind or an out-of-range number never conducts, not even as a normally closed
    // contact.
    if (n < 1 || n > max) return false;
    const auto i = static_cast<std::size_t>(n);
    // Contacts see the coil states from before this scan, since WriteCoils runs only after all
    // three columns.
    const bool on = upper == 'F' ? live.blockActive[i] != 0 : StatusBytesOf(live, upper)[i] != 0;
    return normallyOpen ? on : !on;
}

void PowerScan(const LadderProgram& program, LiveStatus& live, SimulatorState* coils) {
    LineBits powerIn = kAllLines;  // the left rail
    // Each slot is one contact column, and its merged output becomes the next column's power in.
    for (int slot = 0; slot < 3; ++slot) {
        const int contactByte = LadderLine::kContactBytes[static_cast<std::size_t>(slot)];
        LineBits power = 0;
        for (int line = 0; line < kLadderLines; ++line) {
            const LadderLine& l = program.lines[static_cast<std::size_t>(line)];
            const std::uint8_t kind = l[contactByte];
            const bool in = Bit(powerIn, line);
            bool pass = false;
            if (IsEdgeKind(kind)) {
                // An edge contact needs a power in of its own; on the rail it never passes.
                if (slot > 0) {
                    // cell indexes the byte in the whole grid, so each edge contact keeps its own
                    // memory. From slot 1 on, that memory is updated every scan whether or not
                    // power reaches the contact.
                    const int cell = line * kLineBytes + contactByte;
                    pass = kind == 'D' ? RisingEdgeCell(live, cell, in) : FallingEdgeCell(live, cell, in);
                }
            } else if (in) {
                // '-' is a plain wire that passes whatever reaches it.
                pass = kind == '-' || ContactConducts(live, kind, l[contactByte + 1]);
            }
            if (pass) power |= LineBits{1} << line;
        }
        const int connectorByte = LadderLine::kConnectorBytes[static_cast<std::size_t>(slot)];
        powerIn = Merge(power, ConnectorJoins(program, connectorByte));
        for (int line = 0; line < kLadderLines; ++line)
            live.connectorPower[static_cast<std::size_t>(line * kLineBytes + connectorByte)] =
                Bit(powerIn, line) ? 1 : 0;
    }
    if (coils) WriteCoils(program, live, *coils, powerIn);
}
