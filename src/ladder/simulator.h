// The PC-side run of the ladder program: one SimulatorScan per 400 ms tick evaluates the
// comparators, the rungs, the timers, the counters and the active control block, and leaves every
// result in the live store that monitor mode fills from the drive. Nothing here knows about
// windows or timers; the owner calls SimulatorScan, OnSecond and OnMinute at the right moments.
#pragma once

#include "model/ladder_program.h"
#include "model/live_status.h"

#include <array>
#include <optional>
#include <cstdint>

// Highest block numbers that the program can use, per kind.
constexpr int kSimTimers = 8;
constexpr int kSimCounters = 4;
constexpr int kSimAnalogCompares = 4;
constexpr int kSimEncoderCompares = 4;
constexpr int kSimControlBlocks = 8;

// Enable-state bits of timers and counters: bit 0 follows the coil's power in this scan, bit 7
// remembers that the coil was on in an earlier scan.
constexpr std::uint8_t kEnableCoil = 0x01;
constexpr std::uint8_t kEnableWasOn = 0x80;

struct SimTimerState {
    std::uint8_t enable = 0;  // 0, 1, 128 or 129
    // Clock values at the last advance of the first and the second (mode 7) count. A reference
    // not taken yet is taken at the next advance, which then adds nothing.
    bool referenceTaken = false;
    int reference = 0;
    bool reference2Taken = false;
    int reference2 = 0;
};

struct SimCounterState {
    std::uint8_t enable = 0;  // 0, 1, 128 or 129
    bool inputWasOff = false;  // the coil was unpowered since the last reset
    bool loaded = false;       // loadedPreset holds the preset last loaded for counting down
    int loadedPreset = 0;
    bool countedUp = false;    // counted up at least once in this run
};

struct SimulatorState {
    // Index = block number; index 0 unused.
    std::array<SimTimerState, kSimTimers + 1> timers{};
    std::array<SimCounterState, kSimCounters + 1> counters{};
    std::array<std::uint8_t, kSimAnalogCompares + 1> analogEnable{};
    std::array<std::uint8_t, kSimEncoderCompares + 1> encoderEnable{};
    std::array<std::int64_t, kSimEncoderCompares + 1> encoderAccumulator{};
    // Per program line: the toggle coil of that line has seen its power (Q and M kept apart).
    std::array<std::uint8_t, kLadderLines> toggleMemoryQ{};
    std::array<std::uint8_t, kLadderLines> toggleMemoryM{};
};

struct SimulatorClocks {
    int ticks = 0;       // +1 per scan
    int tenths = 0;      // 4 x ticks: a scan lasts 400 ms
    int hundredths = 0;  // 40 x ticks
    int seconds = 0;     // +1 per OnSecond
    int minutes = 0;     // +1 per OnMinute
};

// Counter values kept through a power down, by counter number (index 0 unused), where known;
// used at the start of a run for counters in modes 3 and 4.
using RetainedCounterValues = std::array<std::optional<int>, kSimCounters + 1>;

// Does a contact of this kind and number byte conduct on the live states? Upper case is normally
// open, lower case normally closed; F/f ask for the active control block. Blanks, wires, edge
// contacts and numbers outside the element's range never conduct.
bool ContactConducts(const LiveStatus& live, std::uint8_t kind, std::uint8_t numberByte);

class LadderSimulator {
public:
    LadderSimulator(const LadderProgram& program, LiveStatus& live, AnalogSources& analog,
                    EncoderPulses& pulses);

    // Clears the live store, the block states and the clocks, then loads the counters
    // (*Counter start*). retained, when given, holds the values of the retaining counters.
    void Start(const RetainedCounterValues* retained = nullptr);
    // Clears the live store and the block states; scans and clocks stop.
    void Stop();
    bool Running() const { return running; }

    // One cycle: comparators, rungs, clocks, timers, counters, the active control block.
    // Does nothing unless running.
    void SimulatorScan();
    // The same; the name the drive emulator knows it by.
    void Scan() { SimulatorScan(); }

    // The 1 s and 1 min notifications; they count only while running.
    void OnSecond();
    void OnMinute();

    // Loads counters whose direction input is on with their preset (done by Start).
    void CounterStart(const RetainedCounterValues* retained = nullptr);

    const SimulatorState& State() const { return state; }
    SimulatorState& State() { return state; }
    const SimulatorClocks& Clocks() const { return clocks; }

private:
    void AnalogComparators();
    void EncoderComparators();
    void Timers();
    void Timer(int n);
    void Counters();
    void Counter(int n);
    void ControlBlock();
    int TimerClock(int base) const;
    // Adds the time passed on the clock of base to count; returns the new count.
    int Advance(int count, int base, bool& taken, int& reference) const;
    void ResetTimer(int n);
    bool Conducts(ContactRef c) const { return ContactConducts(live, c.kind, c.number); }

    const LadderProgram& program;
    LiveStatus& live;
    AnalogSources& analog;
    EncoderPulses& pulses;
    SimulatorState state;
    SimulatorClocks clocks;
    bool running = false;
};
