// What the online cycle keeps besides the shell flags: the input tool's change marks, the drive's
// PLC input and output assignments, and the busy flag of the failure messages.
#pragma once

#include "ladder/simulator.h"

#include <array>
#include <cstdint>

constexpr int kToolInputs = 7;   // I1..I7
constexpr int kToolRelays = 15;  // M1..MF

// The monitored drive as the status view shows it; the rest of its values are the analog
// sources V1 (set frequency), V2 (output frequency), V6 (current) and V7 (torque).
struct InverterStatusValues {
    bool running = false;
    bool reverse = false;
    int outputVoltage = 0;  // 0.1 V
    int busVoltage = 0;     // V
    int faultCode = 0;
};

struct OnlineState {
    // Index = element number; index 0 unused. Set by the input tool when the user switches a
    // signal, cleared by the cycle once the change reached the drive.
    std::array<bool, kToolInputs + 1> inputChanged{};
    std::array<bool, kToolRelays + 1> relayChanged{};
    // Inputs whose terminal function hands them to the PLC (function 24), and the relay outputs
    // R1, R2 driven by the PLC (mode 14).
    std::array<bool, kToolInputs + 1> plcInput{};
    std::array<bool, 3> plcOutput{};
    // Set with busy while the message of a failed request is open.
    bool monitorDialogBusy = false;
    InverterStatusValues inverter;
    // The frequency limits 3-00 and 3-01 (0.01 Hz) as last read.
    int upperLimit = 0;
    int lowerLimit = 0;
    // The counters' current values as last read from the drive: those that keep their value
    // through a power down start a simulation from it.
    RetainedCounterValues counterRead{};

    void ClearChangeMarks() {
        inputChanged.fill(false);
        relayChanged.fill(false);
    }
    bool AnyInputChanged() const;
    bool AnyRelayChanged() const;
};

OnlineState& TheOnlineState();

// Forgets what was read from the drive or simulated: the element states, the analog sources and
// the drive's status, fault and values, so that no mode shows a drive that is no longer watched.
void ClearLiveData(LiveStatus& live, AnalogSources& analog);

// The forcing words: I1..I7 in bits 8..14; M1..M8 in bits 8..15 and M9..MF in bits 0..6.
std::uint16_t ForcedInputWord(const std::array<std::uint8_t, 20>& inputStatus);
std::uint16_t ForcedRelayWord(const std::array<std::uint8_t, 20>& relayStatus);
