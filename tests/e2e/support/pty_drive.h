// An emulated drive bus on a pseudo-terminal with the program's serial port open on it, for tests
// that go through real bytes, real timing and the real reader thread.
#pragma once

#include "drive/drive_server.h"
#include "link/comm_pg.h"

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

// Options for a quick bus: no pacing unless a test is about timing.
inline DriveServerOptions FastBus(std::vector<int> stations = {1}) {
    DriveServerOptions o;
    o.stations = std::move(stations);
    o.pacing = false;
    o.turnaround = std::chrono::milliseconds(1);
    return o;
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
