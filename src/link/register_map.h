// The drive's registers as the program uses them, the parameter-to-register table, the orders in
// which parameters travel, the requests the drive operations send and the drive's exception codes.
#pragma once

#include "link/modbus_frame.h"
#include "model/ladder_program.h"
#include "params/parameter_catalogue.h"

#include <array>
#include <cstdint>
#include <string>

// ---- registers ---------------------------------------------------------------------------------
constexpr int kRegParameterFirst = 0x0000;
constexpr int kRegParameterLast = 0x009F;
constexpr int kRegFrequencyLimits = 0x0018;  // 3-00 upper, 3-01 lower
constexpr int kRegInputFunctions = 0x0035;   // 5-00..5-06
constexpr int kRegRelayFunctions = 0x004F;   // 8-02, 8-03
constexpr int kRegHorsepowerCode = 0x0086;   // 15-00
constexpr int kRegVersion = 0x0087;          // 15-01
constexpr int kRegPassword = 0x0098;
constexpr int kRegCommandWord = 0x0101;
constexpr int kRegFrequencyCommand = 0x0102;
constexpr int kRegDriveStatus = 0x0120;      // 3 words
constexpr int kRegLiveValues = 0x0123;       // 12 words
constexpr int kRegLadderBlocks = 0x0200;     // 10 blocks of 10 words
constexpr int kRegTimers = 0x0264;           // 5 words each
constexpr int kRegCounters = 0x028C;         // 4 words each
constexpr int kRegEncoderCompares = 0x02AC;  // 5 words each
constexpr int kRegAnalogCompares = 0x02C0;   // 3 words each
constexpr int kRegControlBlocks = 0x02CC;    // 6 words each
constexpr int kRegContactStatus = 0x02FC;    // 8 words
constexpr int kRegForceInputs = 0x02FD;
constexpr int kRegForceAuxRelays = 0x0300;
constexpr int kRegRunState = 0x0330;
constexpr int kRegClearLadder = 0x0331;

constexpr int kLadderBlocks = 10;
constexpr int kLadderBlockWords = 10;
constexpr int kLiveValueWords = 12;
constexpr int kContactStatusWords = 8;

// Command word bits (register 0x0101).
constexpr std::uint16_t kCmdRun = 1u << 0;
constexpr std::uint16_t kCmdReverse = 1u << 1;
constexpr std::uint16_t kCmdFaultReset = 1u << 3;
constexpr int kCmdTerminalS1Bit = 5;  // S1..S6 in bits 5..10
constexpr int kCmdTerminalAinBit = 11;
constexpr int kCmdRelayR1Bit = 12;    // R1, R2 in bits 12, 13

// Drive status word 0 (0x0120) and terminal word (0x0122).
constexpr std::uint16_t kStatusRunning = 1u << 0;
constexpr std::uint16_t kStatusReverse = 1u << 1;
constexpr int kTerminalAinBit = 6;    // S1..S6 in bits 0..5
constexpr int kTerminalRelayR1Bit = 10;  // R1, R2 in bits 10, 11

// Live value words (offset from 0x0123).
enum LiveWord : int {
    kLiveSetFrequency = 0,     // 0.01 Hz, V1
    kLiveOutputFrequency = 1,  // 0.01 Hz, V2
    kLiveOutputVoltage = 2,    // 0.1 V
    kLiveDcBusVoltage = 3,     // V
    kLiveOutputCurrent = 4,    // 0.1 A, V6
    kLiveOutputTorque = 6,     // 0.1 %, V7
    kLiveAnalogV3 = 9,
    kLiveAnalogV4 = 10,
    kLiveAnalogV5 = 11,
};

// Function block register bases and sizes, indexed by FunctionBlockKind.
struct FunctionBlockRegisters {
    int base;
    int words;
};
constexpr std::array<FunctionBlockRegisters, 5> kFunctionBlockRegisters = {{
    {kRegTimers, 5},
    {kRegCounters, 4},
    {kRegAnalogCompares, 3},
    {kRegEncoderCompares, 5},
    {kRegControlBlocks, 6},
}};

// ---- parameters --------------------------------------------------------------------------------
constexpr int kParameterReadCount = 156;
constexpr int kParameterWriteCount = 145;

// The register of a parameter; 0 for a code outside the table. 5-07 and 5-08 sit crossed (61, 60).
int ParameterRegister(ParameterCode code);
// The code held at a register; {-1, -1} for registers that hold no parameter (137, 138, 143, 152,
// and everything from 160 on).
ParameterCode ParameterAtRegister(int reg);

// The Read command's 156 codes in order, and the Write command's 145 (no group 13, and of group 15
// only 15-05).
const std::array<ParameterCode, kParameterReadCount>& ParameterReadOrder();
const std::array<ParameterCode, kParameterWriteCount>& ParameterWriteOrder();

// ---- the request catalogue ---------------------------------------------------------------------
constexpr int kProbeData = 0xA537;

RequestFrame ProbeStation(int station);
RequestFrame ReadRunState(int station);
RequestFrame RunLadder(int station);
RequestFrame StopLadder(int station);
RequestFrame ClearLadder(int station);
RequestFrame ReadVersion(int station);
RequestFrame ReadHorsepowerCode(int station);
RequestFrame ReadPassword(int station);
RequestFrame WritePassword(int station, int password);  // 0 clears
// 0-05 is read with a count of 3; only the first word is used.
RequestFrame ReadParameter(int station, ParameterCode code);
RequestFrame WriteParameter(int station, ParameterCode code, int value);
RequestFrame ReadFrequencyLimits(int station);
RequestFrame ReadInputFunctions(int station);
RequestFrame ReadRelayFunctions(int station);
RequestFrame ReadCommandWord(int station);
RequestFrame SendCommandWord(int station, int value);
RequestFrame WriteFrequencyCommand(int station, int value);
RequestFrame ReadDriveStatus(int station);
RequestFrame ReadLiveValues(int station);
RequestFrame ReadContactStatus(int station);
RequestFrame ForceInputs(int station, int value);
RequestFrame ForceAuxRelays(int station, int value);
// n counts from 1.
RequestFrame ReadTimerValue(int station, int n);
RequestFrame ReadCounterValue(int station, int n);
RequestFrame ReadEncoderValue(int station, int n);
RequestFrame ReadLadderBlock(int station, int n);
RequestFrame WriteLadderBlock(int station, int n, const std::array<std::uint16_t, kLadderBlockWords>& words);
// Words firstWord.. of block n (from 1) of a kind.
RequestFrame ReadFunctionBlock(int station, FunctionBlockKind kind, int n, int firstWord, int count);
RequestFrame WriteFunctionBlock(int station, FunctionBlockKind kind, int n, int firstWord, const std::uint16_t* words, int count);
int FunctionBlockRegister(FunctionBlockKind kind, int n);

// ---- names of the registers beside the parameters ---------------------------------------------
// How a register's value reads: as a number, in tenths or hundredths, or as a hex word.
enum class RegisterScale { Plain, Tenths, Hundredths, Hex };
struct RegisterInfo {
    std::string name;  // empty for a register the program does not use
    RegisterScale scale = RegisterScale::Plain;
    const char* unit = "";
};
// The live values, command and status words, ladder and function blocks by name ("Output freq."
// in 0.01 Hz, "Command word", "Ladder block 3"), for the traffic view. Parameter registers are
// named by their codes instead (ParameterAtRegister).
RegisterInfo RegisterInfoOf(int reg);

// ---- exceptions --------------------------------------------------------------------------------
constexpr std::uint8_t kExceptionFunction = 0x51;
constexpr std::uint8_t kExceptionAddress = 0x52;
constexpr std::uint8_t kExceptionAmount = 0x53;
constexpr std::uint8_t kExceptionValue = 0x54;
constexpr std::uint8_t kExceptionWriteMode = 0x55;

// The string number of an exception code's message, 0 for codes without one. The caption is
// res::kStrError.
int ExceptionMessageId(std::uint8_t code);
