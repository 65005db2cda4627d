// Rung evaluation of the ladder program: power flows column by column through the contacts,
// vertical links share it between lines, and (in the simulator) the coil column is written.
#pragma once

#include "model/ladder_program.h"

#include <cstdint>

struct LiveStatus;
struct SimulatorState;

// One bit per program line, bit L for line L.
using LineBits = std::uint64_t;

constexpr LineBits kAllLines = (LineBits{1} << kLadderLines) - 1;

// Shares power along runs of joined lines. joins has bit L set when line L is joined to line
// L - 1 (bit 0 is ignored). Works in groups of four lines with a fixed table per group, then one
// pass down and one pass up across the group borders.
LineBits Merge(LineBits power, LineBits joins);

// The joins of connector column 1, 3 or 5 (grid byte 2, 5 or 8): a line whose connector glyph
// there is 1 or 9 hangs on the line above.
LineBits ConnectorJoins(const LadderProgram& program, int connectorByte);

// Evaluates every rung. Updates the edge cells of D and d contacts and the per-connector power
// flags of live. With coils == nullptr (monitor mode: the drive supplies the element states)
// nothing else is written; otherwise the coil column is applied to live and coils, and counters
// without a coil get output 0.
void PowerScan(const LadderProgram& program, LiveStatus& live, SimulatorState* coils);
