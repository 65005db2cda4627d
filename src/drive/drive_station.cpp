/*
 * Emulates one drive station on the bus, reached as numbered 16-bit registers. Read, CheckWrite
 * and Write map an address to one of several areas: parameter words held in regs_, the command and
 * frequency-command words, computed status, live and contact words, the ladder and function-block
 * program words, and the run-state and clear registers. Write itself accepts any value, so
 * CheckWrite is what returns exception codes for bad addresses and values. Program-word writes
 * only set programDirty_, and the LadderProgram is rebuilt from the registers on the next
 * Program(), LadderTick() or StartLadder(). Advance ramps the output frequency from the command
 * word or, under PLC control, from the ladder's live state.
 */
#include "drive/drive_station.h"

#include "link/register_map.h"
#include "link/register_packing.h"
#include "params/parameter_catalogue.h"
#include "params/parameter_set.h"

#include <algorithm>
#include <cmath>

#if __has_include("ladder/simulator.h")
#include "ladder/simulator.h"
// With the engine present, the simulator is created, started, scanned and told of seconds and
// minutes; the empty class lets simulator_ still be declared and reset outside the guarded blocks.
#define KELMORA_DRIVE_RUNS_LADDER 1
#else
// Without the engine the run state and the registers still work; nothing is executed.
class LadderSimulator {};
#define KELMORA_DRIVE_RUNS_LADDER 0
#endif

namespace {
// Registers 0..159 are parameter words: Read returns them as stored, and ResetParameters zeroes
// all of them before loading defaults.
constexpr int kParamRegisters = 160;

// Half-open range: InRange(r, 10, 3) holds for 10, 11 and 12 only.
bool InRange(int reg, int first, int count) { return reg >= first && reg < first + count; }

// Registers the drive keeps as plain words: the ladder and function block settings.
bool IsProgramRegister(int reg) { return reg >= kRegLadderBlocks && reg < kRegContactStatus; }

// Bit(true, 3) is 8; Bit(false, 3) is 0.
int Bit(bool on, int bit) { return on ? 1 << bit : 0; }

// Which parameters the drive does not take from the line.
bool ReadOnlyParameter(ParameterCode c) {
    // All of group 13 and 15-0..15-2 are read-only; 15-0 and 15-1 hold the model and version that
    // ResetParameters writes from the identity.
    return c.group == 13 || (c.group == 15 && c.index <= 2);
}

// Function block current value words, by kind: (register offset in the record, what).
enum class CurrentValue { None, Timer1, Timer2, Counter, Encoder };
// Timers are 8 records of 5 words with live values at words 3 and 4; counters are 4 records of 4
// words with the value at word 3; encoder compares are 4 records of 5 words with the value at word
// 4. For example, kRegTimers+13 gives block 3, offset 3, Timer1. *block is written only inside a
// matched area, so callers start it at 0.
CurrentValue CurrentValueAt(int reg, int* block) {
    struct Area {
        int base, words, count;
    };
    if (reg >= kRegTimers && reg < kRegTimers + 5 * 8) {
        int off = (reg - kRegTimers) % 5;
        *block = (reg - kRegTimers) / 5 + 1;
        return off == 3 ? CurrentValue::Timer1 : off == 4 ? CurrentValue::Timer2 : CurrentValue::None;
    }
    if (reg >= kRegCounters && reg < kRegCounters + 4 * 4) {
        *block = (reg - kRegCounters) / 4 + 1;
        return (reg - kRegCounters) % 4 == 3 ? CurrentValue::Counter : CurrentValue::None;
    }
    if (reg >= kRegEncoderCompares && reg < kRegEncoderCompares + 5 * 4) {
        *block = (reg - kRegEncoderCompares) / 5 + 1;
        return (reg - kRegEncoderCompares) % 5 == 4 ? CurrentValue::Encoder : CurrentValue::None;
    }
    return CurrentValue::None;
}
}  // namespace

// Parameters come first because ClearProgram packs the default function blocks against UpperLimit
// (3-00), which must already hold its factory value.
DriveStation::DriveStation(int station, const DriveIdentity& identity) : station_(station), identity_(identity) {
    ResetParameters(identity.use50Hz);
    ClearProgram();
    live_.fallingEdge.fill(1);
}

DriveStation::~DriveStation() = default;

std::uint16_t DriveStation::Param(int group, int index) const {
    return regs_[static_cast<std::size_t>(ParameterRegister({group, index}))];
}

void DriveStation::SetParam(int group, int index, std::uint16_t v) {
    regs_[static_cast<std::size_t>(ParameterRegister({group, index}))] = v;
}

int DriveStation::UpperLimit() const { return Param(3, 0); }

void DriveStation::ResetParameters(bool use50Hz) {
    // kRegPassword lies among the zeroed parameter registers, so it is saved here and put back to
    // survive a factory reset.
    std::uint16_t password = regs_[kRegPassword];
    for (int r = 0; r < kParamRegisters; ++r) regs_[static_cast<std::size_t>(r)] = 0;
    // The factory settings are the program's defaults for the model and frequency base.
    ParameterDocument defaults;
    ResetParameterDocument(defaults, identity_.modelCode, use50Hz);
    // Each catalogued parameter gets its default setting; registers not in the catalogue stay 0.
    for (const ParameterDef& def : ParameterCatalogue())
        SetParam(def.code.group, def.code.index, static_cast<std::uint16_t>(defaults.set.Row(def.code).setting));
    SetParam(15, 0, static_cast<std::uint16_t>(identity_.modelCode));
    SetParam(15, 1, static_cast<std::uint16_t>(identity_.version));
    regs_[kRegPassword] = password;
}

void DriveStation::ClearProgram() {
    // The ladder is stopped and its live states are cleared before the program words are wiped.
    StopLadder();
    for (int r = kRegLadderBlocks; r < kRegContactStatus; ++r) regs_[static_cast<std::size_t>(r)] = 0;
    // Function blocks go back to their factory settings, as a new program has them.
    for (int k = 0; k < kFunctionBlockKinds; ++k) {
        auto kind = static_cast<FunctionBlockKind>(k);
        // Each reachable block n of each kind gets its default record, packed at the current upper
        // limit.
        for (int n = 1; n <= kReachableBlocks[static_cast<std::size_t>(k)]; ++n) {
            FunctionBlockWords w = PackFunctionBlock(kind, DefaultRecord(kind, n), UpperLimit());
            int base = FunctionBlockRegister(kind, n);
            for (int i = 0; i < w.count; ++i) regs_[static_cast<std::size_t>(base + i)] = w.words[static_cast<std::size_t>(i)];
        }
    }
    // The cleared words take effect on the next rebuild.
    programDirty_ = true;
}

void DriveStation::RebuildProgram() {
    program_ = LadderProgram();
    // Ladder block n starts at kRegLadderBlocks + kLadderBlockWords*(n-1); block 2, for example,
    // starts one block's worth of words after the first.
    for (int n = 1; n <= kLadderBlocks; ++n) {
        LadderBlockWords words{};
        for (int k = 0; k < kLadderBlockWords; ++k)
            words[static_cast<std::size_t>(k)] = regs_[static_cast<std::size_t>(kRegLadderBlocks + kLadderBlockWords * (n - 1) + k)];
        UnpackLadderBlock(words, n, program_);
    }
    for (int k = 0; k < kFunctionBlockKinds; ++k) {
        auto kind = static_cast<FunctionBlockKind>(k);
        for (int n = 1; n <= kReachableBlocks[static_cast<std::size_t>(k)]; ++n) {
            int base = FunctionBlockRegister(kind, n);
            // Function-block words are unpacked at the current upper limit, which is why a write
            // to 3-00 marks the program dirty.
            UnpackFunctionBlock(kind, &regs_[static_cast<std::size_t>(base)], TransferWords(kind), UpperLimit(),
                                program_.blocks.Record(kind, n));
        }
    }
    // Connectors are refreshed only after every block is unpacked.
    RefreshConnectors(program_);
    programDirty_ = false;
}

const LadderProgram& DriveStation::Program() {
    // Rebuilds lazily: only when a program word, 3-00 or a clear has changed since the last
    // rebuild.
    if (programDirty_) RebuildProgram();
    return program_;
}

void DriveStation::StartLadder() {
    // A second start is ignored; otherwise the program is rebuilt unconditionally so the simulator
    // starts from the current registers.
    if (ladderRunning_) return;
    RebuildProgram();
    ladderRunning_ = true;
#if KELMORA_DRIVE_RUNS_LADDER
    simulator_ = std::make_unique<LadderSimulator>(program_, live_, analog_, pulses_);
    simulator_->Start();
#endif
    DriveOutputs();
}

void DriveStation::StopLadder() {
    ladderRunning_ = false;
#if KELMORA_DRIVE_RUNS_LADDER
    if (simulator_) simulator_->Stop();
#endif
    // The simulator is discarded, so StartLadder always builds a new one.
    simulator_.reset();
    ClearLiveStates(live_, analog_);
    // With the ladder stopped, this copies the terminals into the inputs that were just cleared.
    DriveOutputs();
}

void DriveStation::SetAnalogInputs(int v3, int v4, int v5) {
    // Only stored here; the four views per input are computed in UpdateAnalogSources, which only
    // LadderTick calls.
    analogRaw_[0] = v3;
    analogRaw_[1] = v4;
    analogRaw_[2] = v5;
}

void DriveStation::UpdateAnalogSources() {
    analog_.v1 = frequencyCommand_;
    analog_.v2 = static_cast<int>(std::abs(outputFrequency_));
    analog_.v6 = LiveWord(kLiveOutputCurrent);
    analog_.v7 = LiveWord(kLiveOutputTorque);
    int u = UpperLimit();
    int lower = Param(3, 1);
    std::array<int, 4>* views[3] = {&analog_.v3, &analog_.v4, &analog_.v5};
    for (int i = 0; i < 3; ++i) {
        // Views per input: raw, doubled, scaled to the upper limit with 3-01 as floor, and times
        // ten. With v=500, u=6000 and lower=0 they are 500, 1000, 3000 and 5000.
        int v = analogRaw_[i];
        (*views[i])[0] = v;
        (*views[i])[1] = v * 2;
        (*views[i])[2] = std::max(v * u / 1000, lower);
        (*views[i])[3] = v * 10;
    }
}

// The PLC's view of the terminals and the relays that follow its outputs.
void DriveStation::DriveOutputs() {
    // While the ladder runs, LadderTick copies the terminals instead. Terminal bit i-1 sets input
    // i, so terminals 0b101 turn on inputs 1 and 3.
    if (!ladderRunning_ || !simulator_) {
        for (int i = 1; i <= 7; ++i) live_.inputStatus[static_cast<std::size_t>(i)] = (terminals_ >> (i - 1)) & 1;
    }
}

void DriveStation::LadderTick() {
    if (!ladderRunning_) return;
    if (programDirty_) RebuildProgram();
    // The terminals are copied and the analog views refreshed before each scan, so the scan sees
    // the latest command-word and force writes.
    for (int i = 1; i <= 7; ++i) live_.inputStatus[static_cast<std::size_t>(i)] = (terminals_ >> (i - 1)) & 1;
    UpdateAnalogSources();
#if KELMORA_DRIVE_RUNS_LADDER
    if (simulator_) simulator_->Scan();
#endif
}

void DriveStation::OnSecond() {
#if KELMORA_DRIVE_RUNS_LADDER
    if (ladderRunning_ && simulator_) simulator_->OnSecond();
#endif
}

void DriveStation::OnMinute() {
#if KELMORA_DRIVE_RUNS_LADDER
    if (ladderRunning_ && simulator_) simulator_->OnMinute();
#endif
}

void DriveStation::Advance(double dt) {
    // With 1-00 = 3 the PLC's active control block commands the motor; else the command word.
    bool plcControl = ladderRunning_ && (Param(1, 0) % 10) == 3;
    // Under PLC control (the last digit of 1-00 is 3, as in 3 or 13), run, direction and target
    // come from the ladder's active block, direction and V1.
    bool run = runCommand_;
    bool reverse = reverseCommand_;
    double target = frequencyCommand_;
    if (plcControl) {
        run = live_.activeBlock != 0;
        reverse = live_.direction != 0;
        target = analog_.v1;
    }
    // A pending fault makes the drive ramp down to zero.
    if (faultCode_ != 0) run = false;
    // At least 1, so the rate divisions below and LiveWord's ratio never divide by zero.
    int u = std::max(UpperLimit(), 1);
    target = std::clamp(target, static_cast<double>(Param(3, 1)), static_cast<double>(u));
    double wanted = run ? (reverse ? -target : target) : 0.0;
    // 3-02 and 3-03 are the times (0.1 s) from 0 to the upper limit and back.
    double accel = u / (std::max<int>(Param(3, 2), 1) / 10.0);
    double decel = u / (std::max<int>(Param(3, 3), 1) / 10.0);
    double f = outputFrequency_;
    // Only a growing magnitude in the same direction, or a start from zero, uses accel; a reversal
    // uses decel until f reaches zero or takes the new sign.
    bool speedingUp = std::abs(wanted) > std::abs(f) && (f == 0 || (wanted > 0) == (f > 0));
    double step = (speedingUp ? accel : decel) * dt;
    // Snaps to the target when it is within one step, so f does not overshoot or oscillate around
    // it.
    if (std::abs(wanted - f) <= step) f = wanted;
    else f += wanted > f ? step : -step;
    // Positive while the magnitude grows; LiveWord uses it to raise current and torque during
    // acceleration.
    lastStep_ = std::abs(f) - std::abs(outputFrequency_);
    outputFrequency_ = f;
}

std::uint16_t DriveStation::StatusWord(int k) const {
    switch (k) {
        case 0: {
            // Word 0 bits: 0 running, 1 reverse, 2 fault, 3 within 1 of the command, 4 ladder
            // running. Running includes a run command at zero output.
            bool running = outputFrequency_ != 0 || runCommand_;
            bool atSpeed = running && std::abs(std::abs(outputFrequency_) - frequencyCommand_) < 1;
            return static_cast<std::uint16_t>(Bit(running, 0) | Bit(outputFrequency_ < 0 || (outputFrequency_ == 0 && reverseCommand_), 1) |
                                              Bit(faultCode_ != 0, 2) | Bit(atSpeed, 3) | Bit(ladderRunning_, 4));
        }
        case 1: return static_cast<std::uint16_t>(faultCode_ & 0xFF);
        case 2: {
            int relays = 0;
            for (int r = 0; r < 2; ++r) {
                // Relay r follows PLC output r+1 when 8-02 or 8-03 is 14; otherwise it follows the
                // command word's manual relay bit.
                bool plcOutput = Param(8, 2 + r) == 14;
                bool on = plcOutput ? live_.outputStatus[static_cast<std::size_t>(r + 1)] != 0 : manualRelay_[r];
                relays |= Bit(on, kTerminalRelayR1Bit + r);
            }
            return static_cast<std::uint16_t>((terminals_ & 0x7F) | relays);
        }
        default: return 0;
    }
}

std::uint16_t DriveStation::LiveWord(int k) const {
    int u = std::max(UpperLimit(), 1);
    double f = std::abs(outputFrequency_);
    double ratio = std::min(f / u, 1.0);
    bool running = f > 0;
    switch (k) {
        case kLiveSetFrequency: return frequencyCommand_;
        case kLiveOutputFrequency: return static_cast<std::uint16_t>(f);
        case kLiveOutputVoltage: return static_cast<std::uint16_t>(Param(0, 1) * ratio);
        case kLiveDcBusVoltage: return static_cast<std::uint16_t>(Param(0, 7) * 1.414 / 10);
        case kLiveOutputCurrent: {
            if (!running) return 0;
            // No-load current plus a share of the rated current, more while speeding up.
            double noLoad = Param(10, 2), rated = std::max<int>(Param(0, 2), 1);
            // For example, with no-load 30, rated 100 and ratio 0.5 at steady speed, load is 0.5,
            // giving 30 + 70*0.5 = 65; the result is capped at 1.5 times rated (150).
            double load = 0.3 + 0.4 * ratio + (lastStep_ > 0 ? 0.3 : 0.0);
            return static_cast<std::uint16_t>(std::min(rated * 1.5, noLoad + (rated - noLoad) * load));
        }
        case kLiveOutputTorque: return running ? static_cast<std::uint16_t>(lastStep_ > 0 ? 800 : 300 + 200 * ratio) : 0;
        case kLiveAnalogV3: return static_cast<std::uint16_t>(analogRaw_[0]);
        case kLiveAnalogV4: return static_cast<std::uint16_t>(analogRaw_[1]);
        case kLiveAnalogV5: return static_cast<std::uint16_t>(analogRaw_[2]);
        default: return 0;
    }
}

std::uint16_t DriveStation::ContactWord(int k) const {
    // Packs slots first..first+count-1 into bits from at upward; slot 0 is never used.
    auto bits = [](const std::array<std::uint8_t, kStatusSlots>& s, int first, int count, int at) {
        int w = 0;
        for (int i = 0; i < count; ++i)
            if (s[static_cast<std::size_t>(first + i)]) w |= 1 << (at + i);
        return w;
    };
    int w = 0;
    switch (k) {
        case 1: w = bits(live_.inputStatus, 1, 7, 8); break;
        case 2: w = bits(live_.timerStatus, 1, 8, 8); break;
        case 3: w = bits(live_.counterStatus, 1, 4, 8); break;
        // Relays 1..8 go to bits 8..15 and 9..15 to bits 0..6, the same layout that a
        // kRegForceAuxRelays write unpacks.
        case 4: w = bits(live_.relayStatus, 1, 8, 8) | bits(live_.relayStatus, 9, 7, 0); break;
        case 5:
            for (int i = 1; i <= 8; ++i)
                if (live_.blockActive[static_cast<std::size_t>(i)]) w |= 1 << (7 + i);
            break;
        case 6: w = bits(live_.analogCompareStatus, 1, 4, 8) | bits(live_.encoderCompareStatus, 1, 4, 0); break;
        case 7: w = bits(live_.outputStatus, 1, 2, 8); break;
        default: break;
    }
    return static_cast<std::uint16_t>(w);
}

std::uint8_t DriveStation::Read(int reg, std::uint16_t& value) const {
    // Each known register answers 0 (success); an unknown one leaves value 0 and answers
    // kExceptionAddress.
    value = 0;
    if (reg >= 0 && reg < kParamRegisters) {
        value = regs_[static_cast<std::size_t>(reg)];
        return 0;
    }
    if (reg == kRegCommandWord) {
        // Only bits 0, 1 and 3 of the stored word are echoed; the terminal and relay bits show the
        // current state, so a force-inputs write appears here as well.
        value = static_cast<std::uint16_t>((commandWord_ & 0x000B) | ((terminals_ & 0x7F) << kCmdTerminalS1Bit) |
                                           Bit(manualRelay_[0], kCmdRelayR1Bit) | Bit(manualRelay_[1], kCmdRelayR1Bit + 1));
        return 0;
    }
    if (reg == kRegFrequencyCommand) {
        value = frequencyCommand_;
        return 0;
    }
    if (InRange(reg, kRegDriveStatus, 3)) {
        value = StatusWord(reg - kRegDriveStatus);
        return 0;
    }
    if (InRange(reg, kRegLiveValues, kLiveValueWords)) {
        value = LiveWord(reg - kRegLiveValues);
        return 0;
    }
    // Timer, counter and encoder value words read live from the ladder; the other program words
    // read as stored.
    if (IsProgramRegister(reg)) {
        int block = 0;
        switch (CurrentValueAt(reg, &block)) {
            case CurrentValue::Timer1: value = static_cast<std::uint16_t>(live_.timerValue[static_cast<std::size_t>(block)]); break;
            case CurrentValue::Timer2: value = static_cast<std::uint16_t>(live_.timerValue2[static_cast<std::size_t>(block)]); break;
            case CurrentValue::Counter: value = static_cast<std::uint16_t>(live_.counterValue[static_cast<std::size_t>(block)]); break;
            case CurrentValue::Encoder: value = static_cast<std::uint16_t>(live_.encoderValue[static_cast<std::size_t>(block)]); break;
            case CurrentValue::None: value = regs_[static_cast<std::size_t>(reg)]; break;
        }
        return 0;
    }
    if (InRange(reg, kRegContactStatus, kContactStatusWords)) {
        value = ContactWord(reg - kRegContactStatus);
        return 0;
    }
    if (reg == kRegRunState) {
        // Bit 0 reports whether the ladder runs; any other bits come from runStateHigh_.
        value = static_cast<std::uint16_t>(runStateHigh_ | (ladderRunning_ ? 1 : 0));
        return 0;
    }
    if (reg == kRegClearLadder) return 0;
    return kExceptionAddress;
}

std::uint8_t DriveStation::CheckWrite(int reg, std::uint16_t value) const {
    if (reg >= 0 && reg < kParamRegisters) {
        // The password takes 0..9999; a parameter register that maps to no parameter is an address
        // error; read-only parameters answer a write-mode exception.
        if (reg == kRegPassword) return value <= 9999 ? 0 : kExceptionValue;
        ParameterCode code = ParameterAtRegister(reg);
        if (code.group < 0) return kExceptionAddress;
        if (ReadOnlyParameter(code)) return kExceptionWriteMode;
        if (code.group == 15 && code.index == 6)
            return (value == 0 || (value >= 1110 && value <= 1112)) ? 0 : kExceptionValue;
        return CheckLimits(code, value) ? 0 : kExceptionValue;
    }
    if (reg == kRegCommandWord) return 0;
    // The frequency command may not exceed 3-00. For example, with an upper limit of 6000, a write
    // of 6001 is refused.
    if (reg == kRegFrequencyCommand) return value <= UpperLimit() ? 0 : kExceptionValue;
    if (InRange(reg, kRegDriveStatus, 3) || InRange(reg, kRegLiveValues, kLiveValueWords)) return kExceptionWriteMode;
    if (IsProgramRegister(reg)) return 0;
    // Force registers take any value; Write uses only the bits it needs.
    if (reg == kRegForceInputs || reg == kRegForceAuxRelays) return 0;
    if (InRange(reg, kRegContactStatus, kContactStatusWords)) return kExceptionWriteMode;
    if (reg == kRegRunState || reg == kRegClearLadder) return value <= 1 ? 0 : kExceptionValue;
    return kExceptionAddress;
}

void DriveStation::Write(int reg, std::uint16_t value) {
    if (reg >= 0 && reg < kParamRegisters) {
        ParameterCode code = ParameterAtRegister(reg);
        if (code.group == 15 && code.index == 6) {
            // 1110/1111 restore the 50/60 Hz factory settings, 1112 clears the PLC program; the
            // parameter itself reads 0 again.
            if (value == 1110 || value == 1111) ResetParameters(value == 1110);
            if (value == 1112) ClearProgram();
            return;
        }
        regs_[static_cast<std::size_t>(reg)] = value;
        if (code.group == 3 && code.index == 0) programDirty_ = true;  // analog scaling follows 3-00
        return;
    }
    if (reg == kRegCommandWord) {
        commandWord_ = value;
        // Fault reset clears the fault on every write that has the bit set; the bit itself stays
        // in commandWord_ and reads back.
        runCommand_ = (value & kCmdRun) != 0;
        reverseCommand_ = (value & kCmdReverse) != 0;
        if (value & kCmdFaultReset) faultCode_ = 0;
        // Seven terminal bits start at kCmdTerminalS1Bit; they replace any earlier force-inputs
        // write.
        terminals_ = static_cast<std::uint16_t>((value >> kCmdTerminalS1Bit) & 0x7F);
        manualRelay_[0] = (value >> kCmdRelayR1Bit) & 1;
        manualRelay_[1] = (value >> (kCmdRelayR1Bit + 1)) & 1;
        DriveOutputs();
        return;
    }
    if (reg == kRegFrequencyCommand) {
        frequencyCommand_ = value;
        return;
    }
    if (IsProgramRegister(reg)) {
        regs_[static_cast<std::size_t>(reg)] = value;
        programDirty_ = true;
        return;
    }
    if (reg == kRegForceInputs) {
        // Bits 8..14 become terminals S1..S7 and replace those set through the command word.
        terminals_ = static_cast<std::uint16_t>((value >> 8) & 0x7F);
        DriveOutputs();
        return;
    }
    if (reg == kRegForceAuxRelays) {
        // These slots are overwritten directly.
        for (int i = 1; i <= 8; ++i) live_.relayStatus[static_cast<std::size_t>(i)] = (value >> (7 + i)) & 1;
        for (int i = 9; i <= 15; ++i) live_.relayStatus[static_cast<std::size_t>(i)] = (value >> (i - 9)) & 1;
        return;
    }
    if (reg == kRegRunState) {
        // Any value but 1 stops the ladder; CheckWrite limits the value to 0 or 1.
        if (value == 1) StartLadder();
        else StopLadder();
        return;
    }
    // Writing 0 here does nothing; 1 clears the program as 15-6 = 1112 does.
    if (reg == kRegClearLadder && value == 1) ClearProgram();
}
