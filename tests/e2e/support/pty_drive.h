// An emulated drive bus on a pseudo-terminal with the program's serial port open on it, for tests
// that go through real bytes, real timing and the real reader thread.
#pragma once

#include "drive/drive_bus.h"
#include "drive/drive_server.h"
#include "drive/drive_station.h"
#include "link/comm_pg.h"
#include "link/register_map.h"
#include "link/register_packing.h"
#include "params/parameter_set.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

struct PtyDrive {
    std::unique_ptr<DriveServer> server;
    CommPg comm;

    explicit PtyDrive(DriveServerOptions options = {}, const LinkSettings& settings = {}) {
        server = std::make_unique<DriveServer>(std::move(options));
        std::string error;
        started = server->Start(&error);
        EXPECT_TRUE(started) << error;
        if (!started) return;
        EXPECT_EQ(comm.OpenDevice(server->DevicePath(), settings), OpenPortResult::Opened);
        EXPECT_TRUE(comm.StartReader());
    }
    ~PtyDrive() {
        comm.ClosePort();
        server->Stop();
    }

    // One request with the drive operations' three attempts.
    const ReplyStatus& Send(const RequestFrame& frame, int attempts = 3) { return comm.Send(frame, attempts); }
    // Sends and expects a good reply; returns word 0.
    std::uint16_t ReadWord(const RequestFrame& frame) {
        const ReplyStatus& s = comm.Send(frame, 1);
        EXPECT_TRUE(s.Ok()) << "timedOut " << s.timedOut << " badFrame " << s.badFrame << " exception "
                            << s.exception << " for " << frame.View();
        return comm.ReplyWord(0);
    }

    bool started = false;
};

// Options for a bus as users have it: paced at the baud rate (38400 unless told), the drives
// answering after turnaroundMs.
inline DriveServerOptions PacedBus(std::vector<int> stations = {1}, int turnaroundMs = 2, int baudRate = 38400) {
    DriveServerOptions o;
    o.stations = std::move(stations);
    o.baudRate = baudRate;
    o.turnaround = std::chrono::milliseconds(turnaroundMs);
    return o;
}

// Unpaced drives answering in 1 ms, for tests about what a reply holds or how much of it the line
// carries, not about when it comes.
inline DriveServerOptions UnpacedBus(std::vector<int> stations = {1}) {
    DriveServerOptions o = PacedBus(std::move(stations), 1);
    o.pacing = false;
    return o;
}

// Every parameter of a station a value of its own, unlike its neighbours' and unlike the same
// parameter on another station, so that a value from the wrong register or drive shows (and two
// reads in a row never give the same value, which a doubling line's copy would also give). 15-00
// and 15-01 keep what the drive says it is.
inline void DistinctParameters(DriveBus& bus, int station) {
    const auto& order = ParameterReadOrder();
    for (std::size_t i = 0; i < order.size(); ++i)
        if (order[i] != ParameterCode{15, 0} && order[i] != ParameterCode{15, 1})
            bus.Station(station)->Write(ParameterRegister(order[i]),
                                        static_cast<std::uint16_t>(100 + 7 * i + 1000 * (station - 1)));
}

inline void DistinctParameters(PtyDrive& d, int station) {
    d.server->WithBus([&](DriveBus& bus) { DistinctParameters(bus, station); });
}

// A program whose lines all differ (and differ from another station's), so that one block's words
// in another's place show.
inline LadderProgram VariedProgram(int station = 1) {
    LadderProgram program;
    static constexpr char kKinds[] = {'I', 'M', 'Q', 'i', 'm'};
    for (int l = 0; l < kLadderLines; ++l) {
        LadderLine& line = program.lines[static_cast<std::size_t>(l)];
        for (int c = 0; c < 3; ++c)
            line.SetContact(c, kKinds[(l + c + station) % 5], static_cast<char>('1' + (l * 3 + c + station) % 8));
        line.SetCoil(kCoilTypeNormal, 'M', static_cast<char>('1' + (l + station) % 9));
    }
    return program;
}

// Everything a ladder read fills, as the words that would go back to the drive.
inline std::vector<std::uint16_t> Fingerprint(const LadderProgram& program) {
    std::vector<std::uint16_t> words;
    for (int n = 1; n <= kLadderBlocks; ++n)
        for (std::uint16_t w : PackLadderBlock(program, n)) words.push_back(w);
    for (FunctionBlockKind kind : {FunctionBlockKind::Timer, FunctionBlockKind::Counter, FunctionBlockKind::AnalogCompare,
                                   FunctionBlockKind::EncoderCompare, FunctionBlockKind::ControlBlock}) {
        const int count = kReachableBlocks[static_cast<std::size_t>(kind)];
        for (int n = 1; n <= count; ++n) {
            const FunctionBlockWords packed = PackFunctionBlock(kind, program.blocks.Record(kind, n), 5000);
            for (int k = 0; k < TransferWords(kind); ++k) words.push_back(packed.words[static_cast<std::size_t>(k)]);
        }
    }
    return words;
}

inline FaultRule Fault(FaultKind kind, int value = 0, int reg = -1, int times = -1, int station = 0) {
    FaultRule f;
    f.kind = kind;
    f.value = value;
    f.reg = reg;
    f.times = times;
    f.station = station;
    return f;
}

// Fault rules from their texts as kelmora-drive takes them; an empty text is no fault.
inline std::vector<FaultRule> Faults(const std::vector<const char*>& texts) {
    std::vector<FaultRule> rules;
    for (const char* t : texts) {
        if (!*t) continue;
        FaultRule f;
        std::string error;
        EXPECT_TRUE(ParseFaultRule(t, f, &error)) << t << ": " << error;
        rules.push_back(f);
    }
    return rules;
}
