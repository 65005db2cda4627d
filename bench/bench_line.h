// The program's serial line on a paced emulated bus at 38400 baud, for the benchmarks: a bus in this
// process, or the emulator already running on the device named by KELMORA_BENCH_LINE.
#pragma once

#include "drive/drive_server.h"
#include "link/comm_pg.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

struct BenchLine {
    static constexpr int kBaud = 38400;

    std::unique_ptr<DriveServer> server;
    CommPg comm;
    bool ok = false;

    BenchLine(benchmark::State& state, std::vector<int> stations, int turnaroundMs) {
        std::string path;
        if (const char* external = std::getenv("KELMORA_BENCH_LINE"); external && *external) {
            path = external;
        } else {
            DriveServerOptions o;
            o.stations = std::move(stations);
            o.baudRate = kBaud;
            o.pacing = true;
            o.turnaround = std::chrono::milliseconds(turnaroundMs);
            server = std::make_unique<DriveServer>(o);
            if (!server->Start()) {
                state.SkipWithError("no pseudo-terminal");
                return;
            }
            path = server->DevicePath();
        }
        LinkSettings settings;
        settings.baudRate = kBaud;
        if (comm.OpenDevice(path, settings) != OpenPortResult::Opened || !comm.StartReader()) {
            state.SkipWithError("cannot open the line");
            return;
        }
        ok = true;
    }
    ~BenchLine() {
        comm.ClosePort();
        if (server) server->Stop();
    }
    BenchLine(const BenchLine&) = delete;
    BenchLine& operator=(const BenchLine&) = delete;
};
