// What the monitor makes of the drive's replies: the contact status block, the live values, the
// drive status words and the PLC assignments of the terminals.
#pragma once

#include "model/live_status.h"
#include "ops/online_state.h"

#include <cstdint>

// Registers 0x02FC..0x0303, word 0 at 0x02FC; the contact states it holds replace those in live.
void DecodeContactStatus(const std::uint16_t (&words)[8], LiveStatus& live);
// Registers 0x0123..0x012E: V1, V2, V6, V7, V3..V5 with their four views (upper and lower
// frequency limits in 0.01 Hz), and the voltages for the status view.
void DecodeLiveValues(const std::uint16_t (&words)[12], int upperLimit, int lowerLimit, AnalogSources& analog,
                      InverterStatusValues& inverter);
// Registers 0x0120..0x0122: run and direction flags and the fault code.
void DecodeDriveStatus(const std::uint16_t (&words)[3], InverterStatusValues& inverter);
// Register 0x0330: the ladder runs when the last hex digit of the run state is 1.
bool LadderRunsByRunState(std::uint16_t word);
// A terminal belongs to the PLC when the low byte of its function is 24 (inputs) or 14 (relays).
bool IsPlcInputFunction(std::uint16_t word);
bool IsPlcRelayFunction(std::uint16_t word);
