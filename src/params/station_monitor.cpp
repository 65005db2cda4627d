/*
 * Holds the one StationMonitor and turns a station's pending command and terminal requests into
 * the drive's command word. S1 to S6 take consecutive bits from the S1 bit, and R1 and R2 take
 * consecutive bits from the R1 bit.
 */
#include "params/station_monitor.h"

#include "link/register_map.h"

#include <algorithm>
#include <memory>

namespace {
// Bit of each terminal in the command word, in the order S1..S6, AIN, R1, R2.
constexpr int kTerminalBits[kMonitorTerminals] = {
    kCmdTerminalS1Bit,     kCmdTerminalS1Bit + 1, kCmdTerminalS1Bit + 2, kCmdTerminalS1Bit + 3, kCmdTerminalS1Bit + 4,
    kCmdTerminalS1Bit + 5, kCmdTerminalAinBit,    kCmdRelayR1Bit,        kCmdRelayR1Bit + 1};
} // namespace

bool MonitoredStation::AnyCommandRequest() const {
    return runRequest || stopRequest || forwardRequest || reverseRequest || resetRequest ||
           std::any_of(terminalRequest.begin(), terminalRequest.end(), [](std::uint8_t r) { return r != 0; });
}

// Created on the first call and shared by every caller after that.
StationMonitor& TheStationMonitor() {
    static const auto monitor = std::make_unique<StationMonitor>();
    return *monitor;
}

std::uint16_t ApplyCommandRequests(std::uint16_t word, const MonitoredStation& s) {
    // The fault-reset bit is cleared first, so a reset goes out only while one is requested. Stop
    // is applied after run and forward after reverse, so those win when both are set.
    unsigned w = word & ~static_cast<unsigned>(kCmdFaultReset);
    if (s.runRequest) w |= kCmdRun;
    if (s.stopRequest) w &= ~static_cast<unsigned>(kCmdRun);
    if (s.reverseRequest) w |= kCmdReverse;
    if (s.forwardRequest) w &= ~static_cast<unsigned>(kCmdReverse);
    if (s.resetRequest) w |= kCmdFaultReset;
    for (int t = 0; t < kMonitorTerminals; ++t) {
        const auto k = static_cast<std::size_t>(t);
        if (!s.terminalRequest[k]) continue;
        const unsigned bit = 1u << kTerminalBits[t];
        // Sets the bit when the last poll showed the terminal off, and clears it when the poll
        // showed it on.
        w = s.terminals[k] ? w & ~bit : w | bit;
    }
    return static_cast<std::uint16_t>(w);
}
