// monitor across a restart of the bus: the emulator behind a TCP port or a pseudo-terminal's link
// goes away and comes back; the monitor says so, reopens the line and goes on polling.
#include "support/cli_fixture.h"

#include "drive/drive_server.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <sstream>
#include <thread>

namespace {

using CliMonitor = CliTest;

TEST_F(CliMonitor, ReopensTheLineAfterTheBusRestartsAndGoesOn) {
    for (const bool tcp : {true, false}) {
        SCOPED_TRACE(tcp ? "tcp" : "pty");
        DriveServerOptions o;
        o.stations = {1};
        if (tcp) o.tcp = "127.0.0.1:0";
        else o.linkPath = P("line");
        auto server = std::make_unique<DriveServer>(o);
        std::string error;
        ASSERT_TRUE(server->Start(&error)) << error;
        const std::string port = tcp ? server->DevicePath() : P("line");
        // The second emulator takes the first one's place: the same TCP port, the same link.
        if (tcp) o.tcp = port.substr(std::string("tcp://").size());

        CliResult r;
        std::thread monitor([&] { r = Cli("monitor --stations 1 --interval 200 --count 25 --json --port " + port); });
        std::this_thread::sleep_for(std::chrono::milliseconds(800));
        server->Stop();
        std::this_thread::sleep_for(std::chrono::milliseconds(1200));
        server = std::make_unique<DriveServer>(o);
        ASSERT_TRUE(server->Start(&error)) << error;
        server->WithBus([](DriveBus& b) { b.Station(1)->SetFault(7); });
        monitor.join();
        server->Stop();

        EXPECT_EQ(r.status, 1) << "rows went unpolled";
        std::istringstream lines(r.out);
        std::string line, states;
        int rows = 0;
        while (std::getline(lines, line)) {
            const auto j = nlohmann::json::parse(line);
            if (j.contains("event")) {
                states += j["event"].get<std::string>() == "line lost" ? "L" : "R";
                continue;
            }
            ++rows;
            const std::string state = j["state"];
            // One letter a run of rows: ok, then line lost (or the poll that found the line gone),
            // then ok again from the new emulator, which shows its trip.
            const char letter = state == "ok" ? (j["fault"] == 7 ? 'n' : 'o') : 'x';
            if (states.empty() || states.back() != letter) states += letter;
        }
        EXPECT_EQ(rows, 25);
        EXPECT_TRUE(states == "oLxRn" || states == "oxLxRn") << states << "\n" << r.out;
        EXPECT_NE(r.err.find(": line lost: "), std::string::npos) << r.err;
        EXPECT_NE(r.err.find(": line reopened: after "), std::string::npos) << r.err;
    }
}

} // namespace
