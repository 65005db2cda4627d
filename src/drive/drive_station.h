// One emulated drive: its parameters, the ladder and function block registers, the run state of
// the built-in PLC, the terminals and a simple motor. Answers register reads and writes the way
// the drive does, with the drive's exception codes.
#pragma once

#include "model/ladder_program.h"
#include "model/live_status.h"

#include <array>
#include <cstdint>
#include <memory>

class LadderSimulator;

constexpr int kDriveRegisterSpace = 0x0400;

struct DriveIdentity {
    int modelCode = 201;  // 15-00
    int version = 230;    // 15-01: "Ver: 2.30"
    bool use50Hz = false;
};

class DriveStation {
public:
    DriveStation(int station, const DriveIdentity& identity);
    ~DriveStation();
    DriveStation(const DriveStation&) = delete;
    DriveStation& operator=(const DriveStation&) = delete;

    int Number() const { return station_; }

    // 0 or the exception code (0x52 address, 0x54 value, 0x55 write mode).
    std::uint8_t Read(int reg, std::uint16_t& value) const;
    std::uint8_t CheckWrite(int reg, std::uint16_t value) const;
    // Applies a write that CheckWrite accepted.
    void Write(int reg, std::uint16_t value);

    // The motor moves on by dt seconds.
    void Advance(double dt);
    // One 400 ms ladder cycle while the ladder runs; the 1 s and 1 min clocks of the timers.
    void LadderTick();
    void OnSecond();
    void OnMinute();

    bool LadderRunning() const { return ladderRunning_; }
    // Status digits a drive reports above the run state's last hex digit (0x0330); only that digit
    // says whether the ladder runs.
    void SetRunStateHighDigits(std::uint16_t digits) { runStateHigh_ = static_cast<std::uint16_t>(digits & 0xFFF0); }
    // Raw analog inputs V3..V5 as the drive reports them (live words 9..11).
    void SetAnalogInputs(int v3, int v4, int v5);
    // Trips the drive with a fault code (0x0121); the command word's fault reset clears it.
    void SetFault(int code) { faultCode_ = code; }
    int OutputFrequency() const { return static_cast<int>(outputFrequency_); }
    const LadderProgram& Program();
    const LiveStatus& Live() const { return live_; }

private:
    std::uint16_t Param(int group, int index) const;
    void SetParam(int group, int index, std::uint16_t v);
    void ResetParameters(bool use50Hz);
    void ClearProgram();
    void RebuildProgram();
    void StartLadder();
    void StopLadder();
    void UpdateAnalogSources();
    void DriveOutputs();
    std::uint16_t StatusWord(int k) const;
    std::uint16_t LiveWord(int k) const;
    std::uint16_t ContactWord(int k) const;
    int UpperLimit() const;

    int station_;
    DriveIdentity identity_;
    std::array<std::uint16_t, kDriveRegisterSpace> regs_{};

    // Terminals S1..S6 and AIN (bits 0..6) double as the PLC inputs I1..I7.
    std::uint16_t terminals_ = 0;
    bool manualRelay_[2] = {false, false};
    std::uint16_t commandWord_ = 0;
    std::uint16_t frequencyCommand_ = 0;
    int faultCode_ = 0;
    int analogRaw_[3] = {0, 0, 0};

    // Motor: output frequency in 0.01 Hz, signed by direction.
    double outputFrequency_ = 0;
    double lastStep_ = 0;
    bool runCommand_ = false;
    bool reverseCommand_ = false;

    bool ladderRunning_ = false;
    std::uint16_t runStateHigh_ = 0;
    bool programDirty_ = true;
    LadderProgram program_;
    LiveStatus live_{};
    AnalogSources analog_{};
    EncoderPulses pulses_{};
    std::unique_ptr<LadderSimulator> simulator_;
};
