/*
 * Simulates the controller's scan over a LadderProgram, working on the LiveStatus, AnalogSources
 * and EncoderPulses it is given by reference. Start and Stop reset the live and internal state,
 * and OnSecond and OnMinute advance the coarse clocks between scans. Each SimulatorScan runs a
 * fixed order: comparators, then the power scan that writes coil enables into SimulatorState, then
 * the tick clocks, then timers, counters and the control block, which read those enables. Timers
 * measure time as clock differences against per-timer references, and counters step on coil edges
 * recorded by WriteCoils.
 */
#include "ladder/simulator.h"

#include "ladder/power_scan.h"

#include <algorithm>

namespace {

// Caps a counter's value in the modes that count past the preset, and caps a retained value at
// start.
constexpr int kCounterMax = 9999;
constexpr std::int64_t kEncoderResultMax = 65535;

std::size_t Index(int n) { return static_cast<std::size_t>(n); }

// End of a counter step: the coil's rising edge (1) and a held coil (129) both become "was on",
// a coil that stayed off clears it.
std::uint8_t NextCounterEnable(std::uint8_t enable) {
    if (enable & kEnableCoil) return kEnableWasOn;
    return 0;
}

}  // namespace

// All four are kept as references, so the program and the three state objects must outlive the
// simulator.
LadderSimulator::LadderSimulator(const LadderProgram& program, LiveStatus& live, AnalogSources& analog,
                                 EncoderPulses& pulses)
    : program(program), live(live), analog(analog), pulses(pulses) {}

void LadderSimulator::Start(const RetainedCounterValues* retained) {
    ClearLiveStates(live, analog);
    state = SimulatorState{};
    clocks = SimulatorClocks{};
    running = true;
    // CounterStart runs after the reset so that preloaded and retained counter values are not
    // wiped.
    CounterStart(retained);
}

void LadderSimulator::Stop() {
    ClearLiveStates(live, analog);
    state = SimulatorState{};
    clocks = SimulatorClocks{};
    // While stopped, SimulatorScan and the clock callbacks do nothing until Start runs again.
    running = false;
}

void LadderSimulator::OnSecond() {
    // Ignored while stopped, so time spent stopped never reaches second- or minute-based timers.
    if (running) ++clocks.seconds;
}

void LadderSimulator::OnMinute() {
    if (running) ++clocks.minutes;
}

void LadderSimulator::SimulatorScan() {
    if (!running) return;
    // Comparators first: their contacts see this cycle's inputs and the previous cycle's coils.
    AnalogComparators();
    EncoderComparators();
    PowerScan(program, live, &state);
    ++clocks.ticks;
    // Each tick counts as 4 tenths or 40 hundredths, that is 400 ms, recomputed from ticks rather
    // than accumulated.
    clocks.tenths = 4 * clocks.ticks;
    clocks.hundredths = 40 * clocks.ticks;
    // Timers and counters run after PowerScan so they see the coil enables written this scan.
    Timers();
    Counters();
    ControlBlock();
}

// ---- comparators -------------------------------------------------------------------------------
void LadderSimulator::AnalogComparators() {
    for (int n = 1; n <= kSimAnalogCompares; ++n) {
        const AnalogCompareRecord& r = program.blocks.AnalogCompare(n);
        std::uint8_t& out = live.analogCompareStatus[Index(n)];
        const int source = r.Source();
        // analogEnable is the G coil state from the previous scan's PowerScan. A disabled
        // comparator or a source outside 1..7 is off.
        if (!state.analogEnable[Index(n)] || source < 1 || source > 7) {
            out = 0;
            continue;
        }
        const int v = analog.Value(source, r.Unit());
        const int upper = r.UpperLimit();
        const int lower = r.LowerLimit();
        bool on = false;
        // Mode 1 is on at or below the lower limit, mode 2 at or above the upper limit, and mode 3
        // within both limits inclusive. Any other mode is off.
        switch (r.Mode()) {
        case 1: on = v <= lower; break;
        case 2: on = v >= upper; break;
        case 3: on = lower <= v && v <= upper; break;
        default: break;
        }
        out = on ? 1 : 0;
    }
}

void LadderSimulator::EncoderComparators() {
    for (int n = 1; n <= kSimEncoderCompares; ++n) {
        const EncoderCompareRecord& r = program.blocks.EncoderCompare(n);
        std::uint8_t& out = live.encoderCompareStatus[Index(n)];
        int& pending = pulses.pulses[Index(n)];
        std::int64_t& acc = state.encoderAccumulator[Index(n)];
        int& result = live.encoderValue[Index(n)];
        // While disabled, new pulses are discarded, but the accumulator and the result are kept.
        if (!state.encoderEnable[Index(n)]) {
            out = 0;
            pending = 0;
            continue;
        }
        // Input B resets, input A sets the direction (on = down).
        if (Conducts(r.InputB())) {
            pending = 0;
            acc = 0;
            result = 0;
            out = 0;
            continue;
        }
        // A preset C of 0 or less divides by 1. Clamping the accumulator to 0..divisor x 65535
        // keeps the result in 0..65535. Example: preset C 10 and 25 pulses up give accumulator 25
        // and result 2; 5 more pulses give 30 and result 3.
        const std::int64_t divisor = std::max(1, r.PresetC());
        const std::int64_t added = pending;
        pending = 0;
        acc += Conducts(r.InputA()) ? -added : added;
        acc = std::clamp<std::int64_t>(acc, 0, divisor * kEncoderResultMax);
        const std::int64_t a1c = std::min(acc / divisor, kEncoderResultMax);
        result = static_cast<int>(a1c);
        const std::int64_t a2 = r.PresetA2();
        bool on = false;
        switch (r.Mode()) {
        // Mode 1 is on once the result reaches A2, and mode 2 while the result is at or below A2.
        case 1: on = a1c >= a2; break;
        case 2: on = a2 >= a1c; break;
        default: break;
        }
        out = on ? 1 : 0;
    }
}

// ---- timers ------------------------------------------------------------------------------------
int LadderSimulator::TimerClock(int base) const {
    switch (base) {
    case kTimeBase100ms: return clocks.tenths;
    case kTimeBase1s: return clocks.seconds;
    case kTimeBase1min: return clocks.minutes;
    // Any base other than the three named ones counts in hundredths.
    default: return clocks.hundredths;
    }
}

int LadderSimulator::Advance(int count, int base, bool& taken, int& reference) const {
    const int clock = TimerClock(base);
    // The first call after the reference was cleared only takes the current clock and adds
    // nothing. Later calls add the clock's change since the previous call. Example with a 100 ms
    // base: a call at tenths 12 adds 0, and the next scan at 16 adds 4. A 1 s base moves only when
    // OnSecond has fired between scans.
    if (!taken) {
        reference = clock;
        taken = true;
    }
    count += clock - reference;
    reference = clock;
    return count;
}

void LadderSimulator::ResetTimer(int n) {
    SimTimerState& t = state.timers[Index(n)];
    // Clearing the state drops both references and the enable bits, so the next timing run retakes
    // its reference.
    t = SimTimerState{};
    live.timerValue[Index(n)] = 0;
    live.timerValue2[Index(n)] = 0;
    live.timerStatus[Index(n)] = 0;
}

void LadderSimulator::Timers() {
    for (int n = 1; n <= kSimTimers; ++n) Timer(n);
}

void LadderSimulator::Timer(int n) {
    const TimerRecord& r = program.blocks.Timer(n);
    SimTimerState& t = state.timers[Index(n)];
    int& count = live.timerValue[Index(n)];
    int& count2 = live.timerValue2[Index(n)];
    std::uint8_t& out = live.timerStatus[Index(n)];
    const int mode = r.Mode();
    const int preset = r.Preset1();
    const int base = r.TimeBase1();
    const bool coil = t.enable & kEnableCoil;
    // wasOn is the mark this function leaves in enable, which WriteCoils preserves.
    const bool wasOn = t.enable & kEnableWasOn;
    // Modes 1, 5 and 7 have no reset input, whatever the record holds.
    const bool resetOn = (mode == 2 || mode == 3 || mode == 4 || mode == 6) && Conducts(r.ResetInput());

    // Counts up and flips the output each time the preset is reached.
    auto flash = [&] {
        count = Advance(count, base, t.referenceTaken, t.reference);
        if (count >= preset) {
            count = 0;
            out = out ? 0 : 1;
        }
    };

    switch (mode) {
    // While the coil is on, modes 1 and 2 count and switch on at the preset, holding the count
    // there. Example with a 100 ms base and preset 10: the counts run 0, 4, 8, 12, so the output
    // turns on at the third scan after the first, with the count set to 10.
    case 1:
    case 2:
        if (resetOn) {
            ResetTimer(n);
        } else if (coil) {
            count = Advance(count, base, t.referenceTaken, t.reference);
            if (count < preset) {
                out = 0;
            } else {
                count = preset;
                out = 1;
            }
        } else if (mode == 1) {
            ResetTimer(n);
        } else {
            // Held: the count waits for the coil; the time off must not be added later.
            t.enable = 0;
            t.referenceTaken = false;
        }
        break;
    case 3:
    case 4:
        // Modes 3 and 4 restart on every scan with the coil on, then time the preset after it goes
        // off. Mode 3's output is on until then; mode 4's output is off while the coil is on and
        // on during the delay. Reaching the preset resets the timer and clears wasOn, so the delay
        // does not repeat.
        if (resetOn) {
            ResetTimer(n);
        } else if (coil) {
            out = mode == 3 ? 1 : 0;
            count = 0;
            t.referenceTaken = false;
            // enable loses the coil bit here, and WriteCoils sets that bit again on each scan the
            // coil stays powered.
            t.enable = kEnableWasOn;
        } else if (wasOn) {
            // The coil has gone off: time the delay (mode 4 pulses its output meanwhile).
            if (mode == 4) out = 1;
            count = Advance(count, base, t.referenceTaken, t.reference);
            if (count >= preset) ResetTimer(n);
        }
        break;
    case 5:
        // Mode 5 flashes while the coil is on, starting with the output on. Mode 6 starts the same
        // way but keeps flashing after the coil goes off, until its reset input conducts.
        if (!coil) {
            ResetTimer(n);
            break;
        }
        if (!wasOn) {
            out = 1;
            count = 0;
        }
        flash();
        t.enable = kEnableWasOn;
        break;
    case 6:
        if (resetOn) {
            ResetTimer(n);
        } else if (coil || wasOn) {
            if (!wasOn) {
                out = 1;
                count = 0;
            }
            flash();
            t.enable = kEnableWasOn;
        }
        break;
    case 7:
        // While the coil is on, mode 7 alternates an on phase of Preset1 on TimeBase1 with an off
        // phase of Preset2 on TimeBase2, starting on. Each phase change takes the other phase's
        // reference at the current clock, so one phase's time is not counted in the next.
        if (!coil) {
            ResetTimer(n);
            break;
        }
        if (!wasOn) {
            out = 1;
            count = 0;
            count2 = 0;
        }
        if (out) {
            count = Advance(count, base, t.referenceTaken, t.reference);
            if (count >= preset) {
                count = preset;
                out = 0;
                count2 = 0;
                // The off time starts now, on its own clock.
                t.reference2 = TimerClock(r.TimeBase2());
                t.reference2Taken = true;
            }
        } else {
            count2 = Advance(count2, r.TimeBase2(), t.reference2Taken, t.reference2);
            if (count2 >= r.Preset2()) {
                count = 0;
                count2 = 0;
                out = 1;
                t.reference = TimerClock(base);
                t.referenceTaken = true;
            }
        }
        t.enable = kEnableWasOn;
        break;
    default:
        // An unknown mode keeps the timer cleared.
        ResetTimer(n);
        break;
    }
}

// ---- counters ----------------------------------------------------------------------------------
void LadderSimulator::Counters() {
    std::array<bool, kSimCounters + 1> hasCoil{};
    // A counter runs only when some line carries its C coil, checked from the program on every
    // scan.
    for (const LadderLine& l : program.lines)
        if (l.CoilKind() == 'C') {
            const int n = ElementNumber(l.CoilNumber());
            if (n >= 1 && n <= kSimCounters) hasCoil[Index(n)] = true;
        }
    for (int n = 1; n <= kSimCounters; ++n) {
        if (hasCoil[Index(n)])
            Counter(n);
        else
            live.counterStatus[Index(n)] = 0;  // a counter without a coil never switches
    }
}

void LadderSimulator::Counter(int n) {
    const CounterRecord& r = program.blocks.Counter(n);
    SimCounterState& c = state.counters[Index(n)];
    int& value = live.counterValue[Index(n)];
    std::uint8_t& out = live.counterStatus[Index(n)];
    const int preset = r.Preset();
    const bool down = Conducts(r.DirectionInput());
    const bool reset = Conducts(r.ResetInput());
    // An event needs enable exactly kEnableCoil, meaning the coil is on without the was-on mark
    // from the previous scan. It also needs the coil to have been seen unpowered since the last
    // reset.
    const bool event = c.enable == kEnableCoil && c.inputWasOff;

    // Counting down starts from the preset and switches on at 0. A reset reloads the preset and
    // returns before enable is advanced.
    if (down) {
        // A new preset is taken up when counting down, unless the counter has counted up.
        if ((!c.loaded || preset != c.loadedPreset) && !c.countedUp) {
            value = preset;
            c.loaded = true;
            c.loadedPreset = preset;
        }
        if (reset) {
            value = preset;
            c.loaded = true;
            c.loadedPreset = preset;
            out = 0;
            c.enable = 0;
            c.inputWasOff = false;
            return;
        }
        if (event && value > 0) --value;
        if (value > 0) {
            out = 0;
        } else {
            value = 0;
            out = 1;
        }
    } else {
        // A reset while counting up clears the value. countedUp stays set, so a later switch to
        // counting down keeps the value instead of loading the preset.
        if (reset) {
            value = 0;
            out = 0;
            c.enable = 0;
            c.inputWasOff = false;
            return;
        }
        if (event) {
            ++value;
            c.countedUp = true;
        }
        const int mode = r.Mode();
        // Modes 2 and 4 keep counting past the preset up to 9999 and stay on at or above it, while
        // other modes stop at the preset. Example, mode 1 with preset 3: the third event switches
        // on, and a fourth gives 4, which is set back to 3.
        if (mode == 2 || mode == 4) {
            value = std::min(value, kCounterMax);
            out = value >= preset ? 1 : 0;
        } else if (value < preset) {
            out = 0;
        } else {
            value = preset;
            out = 1;
        }
    }
    // This turns the coil bit of this scan into the was-on mark, so a held coil does not count
    // again.
    c.enable = NextCounterEnable(c.enable);
}

void LadderSimulator::CounterStart(const RetainedCounterValues* retained) {
    for (int n = 1; n <= kSimCounters; ++n) {
        const CounterRecord& r = program.blocks.Counter(n);
        SimCounterState& c = state.counters[Index(n)];
        int& value = live.counterValue[Index(n)];
        const int preset = r.Preset();
        // A counter whose direction input conducts at start, with its reset input not conducting,
        // begins from its preset.
        if (!Conducts(r.ResetInput()) && Conducts(r.DirectionInput())) {
            value = preset;
            c.loaded = true;
            c.loadedPreset = preset;
        }
        const int mode = r.Mode();
        // A null retained keeps no value. Only modes 3 and 4 take a retained value, clamped to
        // 0..9999.
        const std::optional<int>& kept = retained ? (*retained)[Index(n)] : std::optional<int>();
        if (kept && (mode == 3 || mode == 4)) {
            value = std::clamp(*kept, 0, kCounterMax);
            // Counting down resumes from the retained value rather than reloading the preset.
            c.loaded = true;
            c.loadedPreset = preset;
        }
    }
}

// ---- control block -----------------------------------------------------------------------------
void LadderSimulator::ControlBlock() {
    int active = 0;
    // The lowest-numbered active block is used. With none active, activeBlock, direction and v1
    // keep their previous values.
    for (int n = 1; n <= kSimControlBlocks && !active; ++n)
        if (live.blockActive[Index(n)]) active = n;
    if (!active) return;
    const ControlBlockRecord& r = program.blocks.ControlBlock(active);
    live.activeBlock = active;
    live.direction = Conducts(r.FwdRevInput()) ? 1 : 0;
    // Terminal control picks the segment frequency, else the set frequency.
    const bool segment = Conducts(r.TerminalInput());
    const int source = segment ? r.Frequency2Source() : r.Frequency1Source();
    const int freq = static_cast<int>(AnalogUnit::Freq);
    int command = segment ? r.Frequency2() : r.Frequency1();
    // Source V3 or V5 replaces the fixed value with that channel's frequency view. For example, a
    // V3 of 500 set through SetAnalogInput gives 3250, which shows as V1 32.50.
    if (source == kFrequencySourceV3)
        command = analog.v3[Index(freq)];
    else if (source == kFrequencySourceV5)
        command = analog.v5[Index(freq)];
    analog.v1 = command;
}
