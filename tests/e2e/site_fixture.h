// A small plant for the site commands: two emulated buses and one that is down.
//
//   line1 (pseudo-terminal): 1 "pump" with golden parameters and ladder, 2 "fan" with none,
//         3 "mixer" expected 201 but the drive is a 401, 4 "press" expected but absent,
//         and a drive at 6 that the site does not list;
//   line2 (tcp://, as behind a device server): 1 "conveyor" whose 3-02 drifts from its golden file after it was made,
//         2 "lift" whose ladder is cleared after its golden file was made;
//   down  (tcp://127.0.0.1:1, a refused port): 1 "ghost".
//
// The golden files are read from the drives by kelmora-cli itself before the drift.
#pragma once

#include "support/cli_fixture.h"

#include "drive/drive_server.h"
#include "link/register_map.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

class SiteTest : public CliTest {
protected:
    static constexpr int kDrift302 = 777;  // 3-02 on line2 station 1 after the golden file was read

    void SetUp() override {
        CliTest::SetUp();
        DriveServerOptions one;
        one.stations = {1, 2, 3, 6};
        one.pacing = true;  // 38400 baud, as plants have it
        one.turnaround = std::chrono::milliseconds(2);
        DriveIdentity other;
        other.modelCode = 401;
        one.identities[3] = other;
        line1 = std::make_unique<DriveServer>(one);
        DriveServerOptions two = one;
        two.stations = {1, 2};
        two.identities.clear();
        two.tcp = ":0";
        line2 = std::make_unique<DriveServer>(two);
        std::string error;
        ASSERT_TRUE(line1->Start(&error)) << error;
        ASSERT_TRUE(line2->Start(&error)) << error;
        port1 = line1->DevicePath();
        port2 = line2->DevicePath();

        // The lift's commissioned ladder is a real program, so that a cleared one differs.
        ASSERT_EQ(Cli("write ladder " + GoldenLadderFor(201) + " --stations 2 --port " + port2)
                      .status,
                  0);
        for (const auto& [port, station, file] :
             {std::tuple{port1, 1, "pump"}, {port2, 1, "conveyor"}, {port2, 2, "lift"}}) {
            for (const char* kind : {"params", "ladder"}) {
                const std::string out = P(std::string("golden/") + file + (kind[0] == 'p' ? ".vdx" : ".plc"));
                std::filesystem::create_directories(P("golden"));
                const CliResult r = Cli(std::string("read ") + kind + " --port " + port + " --station " +
                                        std::to_string(station) + " -o " + out);
                ASSERT_EQ(r.status, 0) << r.err;
            }
        }
        WriteSite("site.json", "");
        Drift();
    }
    void TearDown() override {
        line1->Stop();
        line2->Stop();
        CliTest::TearDown();
    }

    // extra goes into each bus, e.g. a shorter probe for a scan of every station number.
    void WriteSite(const std::string& name, const std::string& extra) {
        Write(name, R"({"buses": [
  {"name": "line1", "port": ")" + port1 + "\"" + extra + R"(, "stations": [
    {"station": 1, "name": "pump", "model": 201, "params": "golden/pump.vdx", "ladder": "golden/pump.plc"},
    {"station": 2, "name": "fan", "model": 201},
    {"station": 3, "name": "mixer", "model": 201},
    {"station": 4, "name": "press", "model": 201}]},
  {"name": "line2", "port": ")" + port2 + "\"" + extra + R"(, "stations": [
    {"station": 1, "name": "conveyor", "model": 201, "params": "golden/conveyor.vdx", "ladder": "golden/conveyor.plc"},
    {"station": 2, "name": "lift", "model": 201, "params": "golden/lift.vdx", "ladder": "golden/lift.plc"}]},
  {"name": "down", "port": "tcp://127.0.0.1:1")" + extra + R"(, "stations": [
    {"station": 1, "name": "ghost", "model": 201}]}
]})");
    }

    void Drift() {
        SetParam(*line2, 1, {3, 2}, kDrift302);
        ASSERT_EQ(Cli("clear-ladder --station 2 --yes --keep " + P("erased.plc") + " --port " + port2).status, 0);
    }

    static std::uint16_t Param(DriveServer& bus, int station, ParameterCode code) {
        std::uint16_t v = 0;
        bus.WithBus([&](DriveBus& b) { b.Station(station)->Read(ParameterRegister(code), v); });
        return v;
    }
    static void SetParam(DriveServer& bus, int station, ParameterCode code, std::uint16_t v) {
        bus.WithBus([&](DriveBus& b) { b.Station(station)->Write(ParameterRegister(code), v); });
    }
    static int Writes(DriveServer& bus, int station) {
        int n = 0;
        bus.WithBus([&](DriveBus& b) { n = b.WritesTo(station); });
        return n;
    }

    std::unique_ptr<DriveServer> line1, line2;
    std::string port1, port2;
};

inline bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }
