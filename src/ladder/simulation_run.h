// A headless run of the ladder simulator, the way the PC simulation runs it: one scan every 400 ms,
// the seconds and minutes clocks advanced as real time would, and inputs, relays, analog values and
// encoder pulses changed at given scans. Used by `kelmora-cli simulate`.
#pragma once

#include "ladder/simulator.h"
#include "model/ladder_program.h"
#include "model/live_status.h"

#include <string>
#include <string_view>
#include <vector>

enum class SimulationTarget { Input, Relay, Analog, Pulses };

// A change made before scan `scan` (counted from 0) runs.
struct SimulationEvent {
    int scan = 0;
    SimulationTarget target = SimulationTarget::Input;
    int number = 0;  // I1..I7, M1..M15, V1..V7; unused for pulses
    int value = 0;
};

// "I3=1@0", "MA=0@12" (or "M10=0@12"), "V3=500@4": inputs and relays 0 or 1; analog values in
// the units of the analog tool (V1, V2 in 0.01 Hz up to 65000; V3..V5 the full-scale value
// 0..10000 from which the four views follow; V6 in 0.01 A up to 99999; V7 in 0.01 % up to 20000).
// False with error set when the text is not one of these.
bool ParseSetEvent(std::string_view text, SimulationEvent& out, std::string& error);
// "100@5": encoder pulses given to each of H1..H4, as the encoder tool's Set does.
bool ParsePulsesEvent(std::string_view text, SimulationEvent& out, std::string& error);

// V3..V5 from their full-scale value v (0..10000), in the analog tool's integer arithmetic.
void SetAnalogInput(AnalogSources& analog, int channel, int v);

// The states after one scan, one character per element ('1' on, '0' off).
struct ScanSnapshot {
    int scan = 0;
    std::string I, Q, M, T, C, G, H, F;
    int V1 = 0;
};

ScanSnapshot TakeSnapshot(int scan, const LiveStatus& live, const AnalogSources& analog);
// One JSON object on one line, keys scan, I, Q, M, T, C, G, H, F, V1.
std::string SnapshotJson(const ScanSnapshot& s);
// The readable table: a header line, then one line per scan.
std::string SnapshotTableHeader();
std::string SnapshotTableRow(const ScanSnapshot& s);

class SimulationRun {
public:
    static constexpr int kScanMs = 400;

    explicit SimulationRun(const LadderProgram& program);

    // Applies the events of `scan`, advances time by one tick (firing the seconds and minutes
    // clocks that fell due), runs one scan and returns its snapshot.
    ScanSnapshot Step(const std::vector<SimulationEvent>& events);

    int NextScan() const { return nextScan; }
    const LiveStatus& Live() const { return live; }
    const AnalogSources& Analog() const { return analog; }
    const LadderSimulator& Simulator() const { return simulator; }

private:
    void Apply(const SimulationEvent& e);

    LiveStatus live;
    AnalogSources analog;
    EncoderPulses pulses;
    LadderSimulator simulator;
    int nextScan = 0;
    long long secondsFired = 0;
    long long minutesFired = 0;
};
