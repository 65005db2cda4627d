// The live states of the ladder elements, the analog source values and the pending encoder pulses.
// Filled from the drive in monitor mode and by the PC-side simulation in simulator mode; read by
// the drawing, the coil dialog and the tool windows. Element numbers count from 1; index 0 is unused.
#pragma once

#include "model/ladder_program.h"

#include <array>
#include <cstdint>

constexpr int kStatusSlots = 20;
constexpr int kBlockSlots = kRecordsPerKind + 1;  // index 1..15

struct LiveStatus {
    std::array<std::uint8_t, kStatusSlots> inputStatus{};           // I1..I7
    std::array<std::uint8_t, kStatusSlots> outputStatus{};          // Q1..Q2
    std::array<std::uint8_t, kStatusSlots> relayStatus{};           // M1..MF
    std::array<std::uint8_t, kStatusSlots> timerStatus{};           // outputs of T1..T8
    std::array<std::uint8_t, kStatusSlots> counterStatus{};         // C1..C15, C1..C4 reachable
    std::array<std::uint8_t, kStatusSlots> analogCompareStatus{};   // G1..G4
    std::array<std::uint8_t, kStatusSlots> encoderCompareStatus{};  // H1..H4

    std::array<int, 9> blockActive{};  // F1..F8: 1 = the active control block
    int activeBlock = 0;               // number of the active control block, 0 = none
    std::uint8_t direction = 0;        // its FWD/REV input, 1 = on

    // Per grid byte of the 40 program lines, indexed like LadderProgram::GridByte.
    std::array<std::uint8_t, kGridBytes> risingEdge{};
    std::array<std::uint8_t, kGridBytes> fallingEdge{};
    std::array<std::uint8_t, kGridBytes> edgeMemory{};
    std::array<std::uint8_t, kGridBytes> connectorPower{};  // at bytes 2, 5, 8 of each line

    // Current values by block number.
    std::array<int, kBlockSlots> timerValue{};     // in units of the timer's time base
    std::array<int, kBlockSlots> timerValue2{};    // second count, timer mode 7
    std::array<int, kBlockSlots> counterValue{};
    std::array<int, kBlockSlots> encoderValue{};   // A1/C
};

// The status bytes of a contact kind (either case): I Q M T C G H; nullptr for other kinds.
std::uint8_t* StatusBytesOf(LiveStatus& status, std::uint8_t kind);
const std::uint8_t* StatusBytesOf(const LiveStatus& status, std::uint8_t kind);

struct AnalogSources {
    int v1 = 0;                // set frequency
    int v2 = 0;                // output frequency
    std::array<int, 4> v3{};   // analog inputs, by AnalogUnit view
    std::array<int, 4> v4{};
    std::array<int, 4> v5{};
    int v6 = 0;                // output current
    int v7 = 0;                // output torque

    // Source 1..7; the unit picks the view for V3..V5 and is ignored for the others. 0 out of range.
    int Value(int source, int unit) const;
    // Writable slot; a dummy for sources out of range.
    int& Ref(int source, int unit);
};

struct EncoderPulses {
    std::array<int, 5> pulses{};  // H1..H4, entered and not yet counted
};

// Everything off and zero, every falling-edge state 1, all analog values 0.
void ClearLiveStates(LiveStatus& status, AnalogSources& analog);
