/*
 * Turns raw register words from the drive into the monitor's element states and values. Each
 * decoder takes a fixed-size word array from one read and overwrites only the fields it decodes.
 * Contact states, analog sources and drive status therefore come from separate reads and can be
 * decoded in any order.
 */
#include "ops/monitor_decode.h"

#include <algorithm>

namespace {
// Copies count bits of word, starting at firstBit, into states[1..count] and leaves index 0 alone,
// because elements are numbered from 1. Example: word 0x0300, firstBit 8, count 2 sets states[1]
// and states[2] to 1.
void Bits(std::uint16_t word, int firstBit, int count, std::uint8_t* states) {
    for (int i = 0; i < count; ++i) states[1 + i] = (word >> (firstBit + i)) & 1u;
}
} // namespace

void DecodeContactStatus(const std::uint16_t (&w)[8], LiveStatus& live) {
    Bits(w[1], 8, 7, live.inputStatus.data());
    Bits(w[2], 8, 8, live.timerStatus.data());
    Bits(w[3], 8, 4, live.counterStatus.data());
    Bits(w[4], 8, 8, live.relayStatus.data());
    // M1..M8 come from the high byte, so the low byte fills states 9..15 through the pointer
    // offset of 8.
    Bits(w[4], 0, 7, live.relayStatus.data() + 8);  // M9..MF
    // Bit 7+f carries block f, so blocks 1..8 sit in bits 8..15. activeBlock ends as the
    // lowest-numbered block whose bit is set, or stays 0 when none is.
    live.activeBlock = 0;
    for (int f = 1; f <= 8; ++f) {
        live.blockActive[static_cast<std::size_t>(f)] = (w[5] >> (7 + f)) & 1u;
        if (live.blockActive[static_cast<std::size_t>(f)] && !live.activeBlock) live.activeBlock = f;
    }
    Bits(w[6], 8, 4, live.analogCompareStatus.data());
    Bits(w[6], 0, 4, live.encoderCompareStatus.data());
    Bits(w[7], 8, 2, live.outputStatus.data());
}

void DecodeLiveValues(const std::uint16_t (&w)[12], int upperLimit, int lowerLimit, AnalogSources& analog,
                      InverterStatusValues& inverter) {
    analog.v1 = w[0];
    analog.v2 = w[1];
    analog.v6 = w[4];
    analog.v7 = w[6];
    inverter.outputVoltage = w[2];
    inverter.busVoltage = w[3];
    std::array<int, 4>* inputs[3] = {&analog.v3, &analog.v4, &analog.v5};
    for (int k = 0; k < 3; ++k) {
        const int v = w[9 + k];
        std::array<int, 4>& views = *inputs[k];
        views[static_cast<std::size_t>(AnalogUnit::Volt)] = v;
        views[static_cast<std::size_t>(AnalogUnit::Amp)] = v * 2;
        // Integer math scales the reading by the upper limit per 1000, floored at the lower limit.
        // Example: v 500, upper 6000, lower 100 gives 3000.
        views[static_cast<std::size_t>(AnalogUnit::Freq)] = std::max(v * upperLimit / 1000, lowerLimit);
        views[static_cast<std::size_t>(AnalogUnit::Scale)] = v * 10;
    }
}

void DecodeDriveStatus(const std::uint16_t (&w)[3], InverterStatusValues& inverter) {
    inverter.running = (w[0] & 1u) != 0;
    inverter.reverse = (w[0] & 2u) != 0;
    inverter.faultCode = w[1] & 0xFF;
}

// Only the low hex digit counts: 0x0021 runs, 0x0012 does not.
bool LadderRunsByRunState(std::uint16_t word) { return (word & 0xF) == 1; }
bool IsPlcInputFunction(std::uint16_t word) { return (word & 0xFF) == 24; }
bool IsPlcRelayFunction(std::uint16_t word) { return (word & 0xFF) == 14; }
