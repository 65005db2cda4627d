// kelmora-cli against an emulated bus of two drives (stations 1 and 2) on a pseudo-terminal, paced
// at 38400 baud with a turnaround of 2 ms as a real line.
#pragma once

#include "support/cli_fixture.h"

#include "drive/drive_bus.h"
#include "drive/drive_server.h"
#include "drive/drive_station.h"
#include "link/register_map.h"

#include <cstdint>
#include <memory>
#include <string>

// Each test gets its own emulated bus of stations 1 and 2, started in SetUp before any command
// runs and stopped in TearDown before the test directory is removed.
class CliBus : public CliTest {
protected:
    void SetUp() override {
        CliTest::SetUp();
        DriveServerOptions o;
        o.stations = {1, 2};
        server = std::make_unique<DriveServer>(o);
        std::string error;
        ASSERT_TRUE(server->Start(&error)) << error;
        // The leading space lets a test append port straight after its own arguments, as in
        // Cli("read params" + port).
        port = " --port " + server->DevicePath();
    }
    void TearDown() override {
        server->Stop();
        CliTest::TearDown();
    }
    // Reads the register inside WithBus, straight from the emulated station rather than through
    // kelmora-cli, so a test can check what a command wrote.
    std::uint16_t Param(int station, ParameterCode code) {
        std::uint16_t v = 0;
        server->WithBus([&](DriveBus& b) { b.Station(station)->Read(ParameterRegister(code), v); });
        return v;
    }
    std::uint16_t Param(int station, int group, int index) { return Param(station, ParameterCode{group, index}); }
    void SetParam(int station, ParameterCode code, std::uint16_t v) {
        server->WithBus([&](DriveBus& b) { b.Station(station)->Write(ParameterRegister(code), v); });
    }
    void SetParam(int station, int group, int index, std::uint16_t v) { SetParam(station, ParameterCode{group, index}, v); }
    // Copies the arguments into a FaultRule for the running server; times stays -1 unless the
    // caller passes a count.
    void AddFault(FaultKind kind, int value, int reg, int times = -1) {
        FaultRule f;
        f.kind = kind;
        f.value = value;
        f.reg = reg;
        f.times = times;
        server->AddFault(f);
    }

    std::unique_ptr<DriveServer> server;
    std::string port;
};
