// kelmora-cli over lines that answer late, double a reply or lose one: each command ends with the
// drive's true values or fails in its own words, never with success and another request's data.
#include "support/cli_fixture.h"

#include "drive/drive_server.h"
#include "link/register_map.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <map>
#include <memory>
#include <vector>

namespace {

class CliLine : public CliTest {
protected:
    // Paced at 38400 baud as a real line, the drives answering after turnaround ms (those in own
    // after their own time); unpaced only where a test asks for it.
    void Start(std::vector<int> stations, const std::vector<const char*>& faults, int turnaround = 2,
               const std::map<int, int>& own = {}, bool paced = true) {
        DriveServerOptions o;
        o.stations = std::move(stations);
        o.pacing = paced;
        o.turnaround = std::chrono::milliseconds(turnaround);
        for (const auto& [station, ms] : own) o.stationTurnarounds[station] = std::chrono::milliseconds(ms);
        for (const char* text : faults) {
            FaultRule f;
            std::string error;
            ASSERT_TRUE(ParseFaultRule(text, f, &error)) << error;
            o.faults.push_back(f);
        }
        if (server) server->Stop();
        server = std::make_unique<DriveServer>(o);
        std::string error;
        ASSERT_TRUE(server->Start(&error)) << error;
        port = " --port " + server->DevicePath();
    }
    void TearDown() override {
        if (server) server->Stop();
        CliTest::TearDown();
    }
    std::unique_ptr<DriveServer> server;
    std::string port;
};


}  // namespace

// Every reply 600 ms late: each retry takes the late reply of the attempt before it, and the
// retry's own reply may not pass for the next read (the model code after the version).
TEST_F(CliLine, LateRepliesNeverShiftTheAnswers) {
    Start({1}, {"late:600"});
    // A scan listens to silence only as long as a drive takes to answer: so late a drive is not
    // found, and nothing wrong is said of it.
    CliResult r = Cli("scan --stations 1" + port);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    // Told to listen the whole time-out, the scan finds it with its true model and version.
    setenv("KELMORA_PROBE_TIMEOUT_MS", "500", 1);
    r = Cli("scan --stations 1" + port);
    unsetenv("KELMORA_PROBE_TIMEOUT_MS");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "001  201 (DRV2-001)  Ver: 2.30\n");
}

// The reply to the first run of parameters comes twice and the next run's reply is lost: the copy
// must not stand in for it.
TEST_F(CliLine, ACopyNeverStandsInForALostReply) {
    Start({1}, {});
    ASSERT_EQ(Cli("read params --station 1 -o " + P("clean.vdx") + port).status, 0);
    server->WithBus([](DriveBus& bus) {
        for (const char* text : {"twice:5@1#0x0000*1", "none@1#0x000C*1"}) {
            FaultRule f;
            ASSERT_TRUE(ParseFaultRule(text, f, nullptr));
            bus.AddFault(f);
        }
    });
    const CliResult r = Cli("read params --station 1 -o " + P("spoilt.vdx") + port);
    if (r.status == 0) {
        EXPECT_EQ(Slurp(P("spoilt.vdx")), Slurp(P("clean.vdx")));
    } else {
        EXPECT_EQ(r.status, 1);
    }
}

// One doubled probe reply is no echo: the stations after it are still found, paced or not.
TEST_F(CliLine, ADoubledProbeReplyHidesNoStation) {
    for (const bool paced : {true, true, false}) {
        SCOPED_TRACE(paced ? "paced" : "unpaced");
        Start({1, 2, 3}, {"twice:0@1*1"}, paced ? 2 : 1, {}, paced);
        const CliResult r = Cli("scan --stations 1-3" + port);
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.out, "001  201 (DRV2-001)  Ver: 2.30\n002  201 (DRV2-001)  Ver: 2.30\n003  201 (DRV2-001)  Ver: 2.30\n");
    }
}

// A probe listens only as long as a quick drive takes, yet every drive that answers within the
// time-out is found: its late reply names it, while later stations are probed or after the last.
TEST_F(CliLine, EveryDriveThatAnswersWithinTheTimeOutIsFound) {
    struct Case {
        int turnaround;
        std::map<int, int> own;
    } cases[] = {{0, {}}, {20, {}}, {60, {}}, {100, {}}, {300, {}}, {450, {}}, {2, {{5, 300}, {6, 60}}}};
    for (const Case& c : cases) {
        SCOPED_TRACE("turnaround " + std::to_string(c.turnaround) + (c.own.empty() ? "" : ", mixed"));
        Start({2, 5, 6}, {}, c.turnaround, c.own);
        const auto t0 = std::chrono::steady_clock::now();
        const CliResult r = Cli("scan --stations 1-7" + port);
        const auto took = std::chrono::steady_clock::now() - t0;
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.out, "002  201 (DRV2-001)  Ver: 2.30\n005  201 (DRV2-001)  Ver: 2.30\n006  201 (DRV2-001)  Ver: 2.30\n");
        // Each slow drive costs about its own full probe and two reads, not full time-outs.
        EXPECT_LT(took, std::chrono::milliseconds(2000 + 10 * std::max(c.turnaround, 100)));
    }
}

// The whole bus in seconds: a silent station is given up once its silence proves it absent, and a
// slow drive on it adds about its own probe, not a second pass over the bus.
TEST_F(CliLine, AScanOfTheWholeBusFindsEveryDriveAndNothingElse) {
    Start({1, 77, 254}, {}, 2, {{77, 300}});
    const auto t0 = std::chrono::steady_clock::now();
    const CliResult r = Cli("scan" + port);
    const auto took = std::chrono::steady_clock::now() - t0;
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "001  201 (DRV2-001)  Ver: 2.30\n077  201 (DRV2-001)  Ver: 2.30\n254  201 (DRV2-001)  Ver: 2.30\n");
    EXPECT_LT(took, std::chrono::seconds(15)) << "two probes of 500 ms a station would take 254 s";
}

// A drive behind an echoing adapter or noise is still found by the quick probes.
TEST_F(CliLine, EchoedAndNoisyDrivesAreFound) {
    for (const char* fault : {"echo", "noise:5"}) {
        SCOPED_TRACE(fault);
        Start({9, 17}, {fault});
        const CliResult r = Cli("scan --stations 1-20" + port);
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.out, "009  201 (DRV2-001)  Ver: 2.30\n017  201 (DRV2-001)  Ver: 2.30\n");
    }
}
