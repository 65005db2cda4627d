// kelmora-cli against an emulated bus of two drives on a pseudo-terminal, run as a user would run
// it: scan, read, write with its checks, compare, monitor, run/stop, backup/restore, the password.
#include "support/cli_bus.h"

#include "drive/drive_server.h"
#include "link/comm_pg.h"
#include "link/register_map.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <regex>
#include <sstream>

namespace fs = std::filesystem;

namespace {

using CliDrive = CliBus;

bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

TEST_F(CliDrive, ScanNamesTheStationsThatAnswer) {
    CliResult r = Cli("scan --stations 1-3" + port);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(Has(r.out, "001  201")) << r.out;
    EXPECT_TRUE(Has(r.out, "002  201")) << r.out;
    EXPECT_TRUE(Has(r.out, "Ver: 2.30")) << r.out;
    EXPECT_FALSE(Has(r.out, "003")) << r.out;
#ifndef _WIN32
    // At a terminal the progress names each station as it is probed.
    r = CliOnTerminal("scan --stations 1-3,7" + port);
    EXPECT_EQ(r.status, 0) << r.err;
    for (const char* step : {"\rstation 001 scan             [#######.......................]   1/4",
                             "\rstation 002 scan             [###############...............]   2/4",
                             "\rstation 003 scan             [######################........]   3/4",
                             "\rstation 007 scan             [##############################]   4/4"})
        EXPECT_TRUE(Has(r.err, step)) << step << "\n" << r.err;
    EXPECT_FALSE(Has(r.err, "station 000")) << r.err;
#endif
    // --trace: one line a probe, its two tries on it, each with the time it waited in silence.
    r = Cli("scan --stations 1,3 --trace --probe-timeout 30" + port);
    ASSERT_EQ(r.status, 0) << r.err;
    const std::regex answered(R"(\d\d:\d\d:\d\d\.\d{3} st 001 fn 08 diagnostics 0000 data A537  ok  \d+\.\d ms\n)");
    EXPECT_TRUE(std::regex_search(r.err, answered)) << r.err;
    std::smatch silent;
    ASSERT_TRUE(std::regex_search(r.err, silent,
                                  std::regex(R"(st 003 fn 08 diagnostics 0000 data A537  try 1: timed out after (\d+\.\d) ms; )"
                                             R"(try 2: timed out after (\d+\.\d) ms\n)")))
        << r.err;
    for (int k : {1, 2}) {
        EXPECT_GE(std::stod(silent[k]), 30.0) << r.err;
        EXPECT_LT(std::stod(silent[k]), 300.0) << r.err;
    }
    EXPECT_FALSE(Has(r.err, "st 003 fn 08 diagnostics 0000 data A537  timed out")) << r.err;
    r = Cli("scan --stations 7,9" + port);
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(Has(r.err, "no station answered")) << r.err;

    // Usage errors are told apart from drive failures.
    EXPECT_EQ(Cli("scan --stations 1").status, 2);
    EXPECT_EQ(Cli("read sideways --station 1 -o x" + port).status, 2);
    EXPECT_EQ(Cli("scan --baud 1200" + port).status, 2);
    r = Cli("scan --port /dev/no-such-line");
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(Has(r.err, "/dev/no-such-line")) << r.err;
}

TEST_F(CliDrive, ReadWriteDryRunVerifyBackupAndCompare) {
    SetParam(1, 3, 2, 4321);
    ASSERT_EQ(Cli("read params --station 1 -o " + P("one.vdx") + port).status, 0);
    CliResult shown = Cli("show " + P("one.vdx"));
    ASSERT_EQ(shown.status, 0) << shown.err;
    EXPECT_TRUE(Has(shown.out, "model: 201")) << shown.out;
    EXPECT_TRUE(Has(shown.out, "432.1")) << shown.out;

    const std::uint16_t before = Param(2, 3, 2);
    ASSERT_NE(before, 4321);
    CliResult dry = Cli("write params " + P("one.vdx") + " --stations 2 --dry-run" + port);
    ASSERT_EQ(dry.status, 1) << dry.err;  // as diff: something would change
    EXPECT_TRUE(Has(dry.out, "station 002: 3-02")) << dry.out;
    EXPECT_TRUE(Has(dry.out, ": 10.0 -> 432.1")) << dry.out;
    EXPECT_TRUE(Has(dry.out, "1 parameter would change")) << dry.out;
    EXPECT_EQ(Param(2, 3, 2), before);

    // The backup folder is made when missing, and said so.
    CliResult w = Cli("write params " + P("one.vdx") + " --stations 1,2 --verify --only-changed --backup " +
                      P("keep") + port);
    ASSERT_EQ(w.status, 0) << w.err;
    EXPECT_EQ(w.out.substr(0, w.out.find('\n') + 1), P("keep") + ": folder made for the backup\n");
    EXPECT_TRUE(Has(w.out, "station 002: parameters written and verified (1 parameter sent, all 145 read back equal)\n"))
        << w.out;
    EXPECT_EQ(Param(2, 3, 2), 4321);
    ASSERT_TRUE(fs::exists(P("keep/station-002.vdx")));

    // The backup holds the value before the write; a comparison of the drive with it shows it.
    CliResult cmp = Cli("compare --drive 2 " + P("keep/station-002.vdx") + port);
    ASSERT_EQ(cmp.status, 1) << cmp.err;
    EXPECT_TRUE(Has(cmp.out, "3-02")) << cmp.out;
    EXPECT_TRUE(Has(cmp.out, "1 parameter differs")) << cmp.out;
    cmp = Cli("compare --drive 1 " + P("one.vdx") + port);
    EXPECT_EQ(cmp.status, 0) << cmp.err;
    EXPECT_TRUE(Has(cmp.out, "0 parameters differ")) << cmp.out;
    // A dry run leaves the backup of the real write as it was: the drive now holds the new value.
    const std::string kept = Slurp(P("keep/station-002.vdx"));
    w = Cli("write params " + P("one.vdx") + " --stations 2 --dry-run --backup " + P("keep") + port);
    EXPECT_FALSE(Has(w.out, "folder made")) << "it was there already: " << w.out;
    EXPECT_TRUE(Has(w.out, "dry run: no backup saved in " + P("keep") + "\n")) << w.out;
    EXPECT_EQ(Slurp(P("keep/station-002.vdx")), kept);

    // A drive of another horsepower code takes nothing.
    server->WithBus([&](DriveBus& b) { b.Station(2)->Write(kRegHorsepowerCode, 203); });
    w = Cli("write params " + P("one.vdx") + " --stations 2" + port);
    EXPECT_EQ(w.status, 1);
    EXPECT_TRUE(Has(w.err, "15-00: Drive Horsepower Code Error")) << w.err;
}

TEST_F(CliDrive, VerifyNamesAWriteTheDriveAcknowledgedButDidNotKeep) {
    SetParam(1, 3, 2, 4321);
    SetParam(1, 3, 3, 1234);
    ASSERT_EQ(Cli("read params --station 1 -o " + P("set.vdx") + port).status, 0);
    const std::uint16_t before = Param(2, 3, 2);
    // Station 2 answers the write of 3-02 as taken and keeps its old value; 3-03 lands.
    FaultRule lost;
    std::string error;
    ASSERT_TRUE(ParseFaultRule("drop-write:" + std::to_string(ParameterRegister({3, 2})) + "@2", lost, &error))
        << error;
    server->AddFault(lost);
    CliResult w = Cli("write params " + P("set.vdx") + " --stations 1,2 --verify" + port);
    EXPECT_EQ(w.status, 1) << w.out << w.err;
    EXPECT_EQ(w.out, "station 001: parameters written and verified\n");
    EXPECT_TRUE(Has(w.err, "station 002: 3-02")) << w.err;
    EXPECT_TRUE(Has(w.err, "wrote 432.1, reads 10.0")) << w.err;
    EXPECT_FALSE(Has(w.err, "3-03")) << w.err;
    EXPECT_EQ(Param(2, 3, 2), before);
    EXPECT_EQ(Param(2, 3, 3), 1234);
    // Without --verify the loss goes unnoticed: that is what --verify is for.
    EXPECT_EQ(Cli("write params " + P("set.vdx") + " --stations 2" + port).status, 0);
}

TEST_F(CliDrive, HostileLineFailsInTheProgramsWords) {
    AddFault(FaultKind::WrongLrc, 0, ParameterRegister({8, 0}));
    CliResult r = Cli("read params --station 1 -o " + P("bad.vdx") + port);
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(Has(r.err, "Station 001: the reply failed its checksum")) << r.err;
    EXPECT_FALSE(fs::exists(P("bad.vdx")));
    server->ClearFaults();
    // A doubled reply is known as a copy of its answer: the poll stands.
    AddFault(FaultKind::Twice, 5, kRegLiveValues, 1);
    r = Cli("monitor --stations 1 --count 1 --json" + port);
    EXPECT_EQ(r.status, 0) << r.err;
    // A lost reply names its station once.
    server->ClearFaults();
    AddFault(FaultKind::NoReply, 0, kRegLiveValues);
    r = Cli("monitor --stations 1 --count 1 --json" + port);
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(Has(r.err, "Station 001 did not answer")) << r.err;
    EXPECT_FALSE(Has(r.err, "station 001: Station 001")) << r.err;
}

TEST_F(CliDrive, PasswordGuardsTheLadderRead) {
    server->WithBus([&](DriveBus& b) { b.Station(1)->Write(kRegPassword, 4711); });
    CliResult r = Cli("read ladder --station 1 -o " + P("x.plc") + port);
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(Has(r.err, "Password Error!!")) << r.err;
    EXPECT_FALSE(fs::exists(P("x.plc")));
    EXPECT_EQ(Cli("read ladder --station 1 --password 4712 -o " + P("x.plc") + port).status, 1);
    r = Cli("read ladder --station 1 --password 4711 -o " + P("x.plc") + port);
    ASSERT_EQ(r.status, 0) << r.err;
    // The file carries the drive's model (15-00), not the program's default.
    EXPECT_TRUE(Has(Cli("show " + P("x.plc")).out, "model: 201 (")) << Cli("show " + P("x.plc")).out;
}

TEST_F(CliDrive, MonitorRowsEveryStationEveryPollWithItsState) {
    // Station 2 has tripped with a code the fault table does not name; station 3 is not on the bus.
    server->WithBus([](DriveBus& b) { b.Station(2)->SetFault(7); });
    CliResult r = Cli("monitor --stations 1-3 --count 2 --interval 0 --json" + port);
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_TRUE(Has(r.err, "Station 003 did not answer")) << r.err;
    std::istringstream lines(r.out);
    std::string line;
    int rows = 0;
    while (std::getline(lines, line)) {
        const nlohmann::json j = nlohmann::json::parse(line);
        for (const char* key : {"station", "time", "state", "run", "plc", "direction", "setFreq", "outFreq", "current",
                                "voltage", "power", "torque", "busVoltage", "fault", "faultText"})
            EXPECT_TRUE(j.contains(key)) << key << " in " << line;
        const int station = rows % 3 + 1;
        EXPECT_EQ(j["station"].get<int>(), station);
        EXPECT_EQ(j["state"], station == 3 ? "no answer" : "ok") << line;
        if (station == 1) {
            EXPECT_EQ(j["faultText"], "") << line;
        } else if (station == 2) {
            EXPECT_EQ(j["faultText"], "Fault 7") << line;
        } else {
            EXPECT_TRUE(j["fault"].is_null() && j["run"].is_null()) << line;
        }
        ++rows;
    }
    EXPECT_EQ(rows, 6);

    r = Cli("monitor --stations 2 --count 1 --csv" + port);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out.substr(0, r.out.find('\n')),
              "station,time,state,run,plc,direction,setFreq,outFreq,current,voltage,power,torque,busVoltage,fault,faultText");
    EXPECT_TRUE(Has(r.out, "\n2,")) << r.out;
    EXPECT_TRUE(Has(r.out, ",7,Fault 7\n")) << r.out;
    r = Cli("monitor --stations 2 --count 1" + port);
    EXPECT_TRUE(Has(r.out, "002 TRIPPED")) << r.out;
    EXPECT_TRUE(Has(r.out, "fault 7 Fault 7")) << r.out;
    EXPECT_EQ(Cli("monitor --stations 2 --json --csv" + port).status, 2);

    // Rows that cannot be written end the monitor with a failure, not with status 0 and a cut file.
    r = Cli("monitor --stations 2 --count 3 --interval 0 --csv" + port, "/dev/full");
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(Has(r.err, "standard output: No space left on device")) << r.err;
    EXPECT_EQ(Cli("show " + std::string(KELMORA_TEST_DATA) + "/golden_ladder.plc", "/dev/full").status, 1);
}

TEST_F(CliDrive, RunStopClearAndTrace) {
    // Run commands from the keypad (1-00 = 0): the drive would ignore the PLC, so run says why.
    CliResult r = Cli("run --station 2" + port);
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(Has(r.err, "station 002: the drive's PLC ladder is disabled (1-00 is 0, not 3)")) << r.err;
    EXPECT_TRUE(Has(r.err, "to 3 to enable the PLC ladder")) << r.err;
    bool running = false;
    server->WithBus([&](DriveBus& b) { running = b.Station(2)->LadderRunning(); });
    EXPECT_FALSE(running);
    SetParam(2, 1, 0, 3);
    r = Cli("run --station 2" + port);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "station 002: run sent; the PLC ladder program runs\n");
    server->WithBus([&](DriveBus& b) { running = b.Station(2)->LadderRunning(); });
    EXPECT_TRUE(running);
    r = Cli("monitor --stations 2 --count 1" + port);
    EXPECT_TRUE(Has(r.out, "002 STOP forward PLC RUN ")) << r.out;
    r = Cli("stop --station 2 --trace" + port);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "station 002: stop sent; the PLC ladder program is stopped\n");
    server->WithBus([&](DriveBus& b) { running = b.Station(2)->LadderRunning(); });
    EXPECT_FALSE(running);
    EXPECT_TRUE(Has(r.err, "st 002 fn 03 read 0x0087 (15-01")) << r.err;
    EXPECT_TRUE(Has(r.err, "st 002 fn 06 write 0x0330 = 0  ok")) << r.err;
    // clear-ladder keeps the program it erases; without a terminal it needs --yes.
    const std::string golden = GoldenLadderFor(201);
    ASSERT_EQ(Cli("write ladder " + golden + " --stations 2" + port).status, 0);
    ASSERT_EQ(Cli("read ladder --station 2 -o " + P("before.plc") + port).status, 0);
    const int before = server->RequestsHandled();
    r = Cli("clear-ladder --station 2 --keep " + P("kept.plc") + port + " </dev/null");
    EXPECT_EQ(r.status, 2);
    EXPECT_TRUE(Has(r.err, "give --yes")) << r.err;
    EXPECT_EQ(server->RequestsHandled(), before);
    r = Cli("clear-ladder --station 2 --yes --keep " + P("kept.plc") + port);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "station 002: the ladder program kept in " + P("kept.plc") +
                         "\nstation 002: the ladder program cleared\n");
    EXPECT_EQ(Slurp(P("kept.plc")), Slurp(P("before.plc")));
    EXPECT_EQ(Cli("write ladder " + P("kept.plc") + " --stations 2 --dry-run" + port).status, 1) << "it was cleared";

    r = Cli("read params --station 1 --trace -o " + P("t.vdx") + port);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(Has(r.err, "read 0x0000 (0-00 ")) << r.err.substr(0, 400);
    EXPECT_TRUE(Has(r.err, " x12 -> ")) << r.err.substr(0, 400);
}

TEST_F(CliDrive, BackupAndRestore) {
    SetParam(1, 3, 2, 2500);
    CliResult r = Cli("backup --station 1 -o " + P("b1") + port);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(fs::exists(P("b1/parameters.vdx")));
    EXPECT_TRUE(Has(Cli("show " + P("b1/ladder.plc")).out, "model: 201 (")) << "the drive's model in the ladder file";
    SetParam(1, 3, 2, 100);
    r = Cli("restore " + P("b1") + " --station 1 --verify" + port);
    ASSERT_EQ(r.status, 0) << r.err;
    // One line for each part written, each saying which.
    EXPECT_EQ(r.out, "station 001: parameters written and verified\n"
                     "station 001: ladder program and blocks written and verified\n");
    EXPECT_EQ(Param(1, 3, 2), 2500);
    EXPECT_EQ(Cli("restore " + P("nothing") + " --station 1" + port).status, 1);
}

// Packed value bytes of parameter (g, i) in a .vdx file.
std::size_t ValueAt(int group, int index) { return 561 + static_cast<std::size_t>(group * 90 + index * 3); }
// The byte of a .plc file with T1's mode in its high nibble (the grid, links and row kinds of an
// empty program hold no line feed, so file and memory offsets agree).
constexpr std::size_t kTimer1Mode = 14 + 7 + 2 * 481 + 160 + 1;

TEST_F(CliDrive, StationsComeFromAStrictListOrAnExplicitBroadcast) {
    ASSERT_EQ(Cli("read params --station 1 -o " + P("set.vdx") + port).status, 0);
    const int before = server->RequestsHandled();
    // Each text would once have reached some drive: 12, 15, 1, 1, 254, none (exit 0) ...
    const char* const bad[] = {"1 2", "1;5", "0",  "abc", "300", "-",     "",    "1,,2",
                               "3-",  "-3",  "1-3-5", "+2", "2,0", "2-1", "254-1", "1,25-2"};
    for (const char* text : bad) {
        for (const std::string& command : {std::string("scan"), std::string("monitor --count 1"), "write params " + P("set.vdx")}) {
            SCOPED_TRACE(command + " --stations '" + text + "'");
            const CliResult r = Cli(command + " --stations '" + text + "'" + port);
            EXPECT_EQ(r.status, 2);
            EXPECT_TRUE(Has(r.err, std::string("--stations: \"") + text + "\" is not a list")) << r.err;
        }
    }
    const struct {
        std::string args;
        const char* said;
    } usage[] = {
        {"write params " + P("set.vdx") + " --stations 0" + port, "use --broadcast"},
        {"write params " + P("set.vdx") + port, "--stations LIST or --broadcast is needed"},
        {"write params " + P("set.vdx") + " --broadcast --verify" + port, "--broadcast excludes --verify"},
        {"write params " + P("set.vdx") + " --broadcast --only-changed" + port, "--broadcast excludes --only-changed"},
        {"write params " + P("set.vdx") + " --stations 2 --broadcast" + port, "excludes"},
        {"scan --port tcp://127.0.0.1:99999", "the port must be a number of 1..65535"},
        {"scan --port tcp://127.0.0.1:0", "the port must be a number of 1..65535"},
        {"scan --port tcp://:4001", "no host"},
        {"read ladder --station 1 -o " + P("x.vdx") + port, "x.vdx: a ladder program is written as .plc"},
        {"read params --station 1 -o " + P("x.plc") + port, "a parameter file is written as .vdx or .txt"},
        {"read params --station 1 -o " + P("no/x.vdx") + port, "there is no folder"},
        {"scan --stations 1 --parity mark" + port, "--parity"},
        {"scan --stations 1 --stop-bits 1.5" + port, "--stop-bits"},
        {"scan --stations 1 --data-bits 9" + port, "--data-bits"},
    };
    for (const auto& u : usage) {
        SCOPED_TRACE(u.args);
        const CliResult r = Cli(u.args);
        EXPECT_EQ(r.status, 2);
        EXPECT_TRUE(Has(r.err, u.said)) << r.err;
    }
    EXPECT_EQ(server->RequestsHandled(), before) << "a typo reached the line";

    // A valid list; the line's framing as a site's bus takes it.
    CliResult r = Cli("scan --stations 1-2,2 --parity even --stop-bits 2 --data-bits 7" + port);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(Has(r.out, "001  201") && Has(r.out, "002  201")) << r.out;

    // Broadcast: every drive takes the program, none is asked for an answer. (A ladder: each
    // frame to station 0 waits out a reply time, and a ladder has fewer frames than a set.)
    const auto firstBlock = [&](int station) {
        std::vector<std::uint16_t> words(kLadderBlockWords);
        server->WithBus([&](DriveBus& b) {
            for (int k = 0; k < kLadderBlockWords; ++k) b.Station(station)->Read(kRegLadderBlocks + k, words[k]);
        });
        return words;
    };
    const std::vector<std::uint16_t> empty = firstBlock(2);
    r = Cli("write ladder " + GoldenLadderFor(201) + " --broadcast" + port);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(Has(r.out, "broadcast")) << r.out;
    EXPECT_NE(firstBlock(1), empty);
    EXPECT_EQ(firstBlock(2), firstBlock(1));
}

// A second program on a line would take the first one's replies as its own: the line is refused
// with who has it, for a serial port and for a device server alike, and nothing is sent.
TEST_F(CliDrive, ALineHasOneOwner) {
    DriveServerOptions o;
    o.stations = {1};
    o.tcp = "127.0.0.1:0";
    DriveServer tcp(o);
    std::string error;
    ASSERT_TRUE(tcp.Start(&error)) << error;
    const struct {
        DriveServer* server;
        const char* why;
    } lines[] = {{server.get(), "in use by another program"}, {&tcp, "busy: the device server is serving another client"}};
    for (const auto& l : lines) {
        const std::string path = l.server->DevicePath();
        SCOPED_TRACE(path);
        CommPg first;
        ASSERT_EQ(first.OpenDevice(path, LinkSettings{}), OpenPortResult::Opened);
        const int before = l.server->RequestsHandled();
        for (const std::string& command : {std::string("scan --stations 1-2"), std::string("monitor --stations 1 --count 1"),
                                          "read params --station 1 -o " + P("x.vdx")}) {
            const CliResult r = Cli(command + " --port " + path);
            EXPECT_EQ(r.status, 1) << command;
            EXPECT_TRUE(Has(r.err, path + ": " + l.why)) << r.err;
        }
        EXPECT_EQ(l.server->RequestsHandled(), before);
        first.ClosePort();
        // Once the first program has let go, the line is free again.
        const CliResult r = Cli("scan --stations 1 --port " + path);
        EXPECT_EQ(r.status, 0) << r.err;
    }
    tcp.Stop();
}

// A file is for one model: a broadcast scans the line first and a ladder goes only to drives of its
// model, as a parameter set does.
TEST_F(CliDrive, NoDriveTakesAnotherModelsFile) {
    ASSERT_EQ(Cli("read params --station 1 -o " + P("set.vdx") + port).status, 0);
    ASSERT_EQ(Cli("read ladder --station 1 -o " + P("l.plc") + port).status, 0);
    DriveServerOptions o;
    o.stations = {1, 2};
    o.identities[2] = DriveIdentity{401, 230, false};
    DriveServer mixed(o);
    std::string error;
    ASSERT_TRUE(mixed.Start(&error)) << error;
    const std::string on = " --probe-timeout 5 --port " + mixed.DevicePath();
    const auto writes = [&](int station) {
        int n = 0;
        mixed.WithBus([&](DriveBus& b) { n = b.WritesTo(station); });
        return n;
    };
    // A broadcast is no station's write: the 401's 3-02 tells whether the 201's file reached it.
    const auto accel = [&] {
        std::uint16_t v = 0;
        mixed.WithBus([&](DriveBus& b) { b.Station(2)->Read(ParameterRegister({3, 2}), v); });
        return v;
    };
    mixed.WithBus([&](DriveBus& b) { b.Station(2)->Write(ParameterRegister({3, 2}), 777); });
    const char* const other = "station 002: 401 (DRV4-001) Ver: 2.30  another model than the file's 201 (DRV2-001)\n";
    struct Case {
        std::string args;
        int status;
        const char* out;
        const char* err;
    };
    const Case cases[] = {
        {"write params " + P("set.vdx") + " --broadcast", 1, other, "not broadcast: 1 drive is not of the file's model"},
        {"write ladder " + P("l.plc") + " --broadcast --dry-run", 3, "dry run: would not send the file", "not broadcast"},
        {"write ladder " + P("l.plc") + " --stations 1-2", 1, "station 001: ladder program and blocks written\n",
         "station 002: not written: the ladder was made for model 201 (DRV2-001), the drive is 401 (DRV4-001)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        const CliResult r = Cli(c.args + on);
        EXPECT_EQ(r.status, c.status) << r.err;
        EXPECT_TRUE(Has(r.out, c.out)) << r.out;
        EXPECT_TRUE(Has(r.err, c.err)) << r.err;
        EXPECT_EQ(writes(2), 0);
        EXPECT_EQ(accel(), 777);
    }
    // --force sends it all the same.
    const CliResult r = Cli("write params " + P("set.vdx") + " --broadcast --force" + on);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(accel(), Param(1, 3, 2));
    mixed.Stop();
}

TEST_F(CliDrive, WriteAndRestoreCheckTheWholeFileBeforeTheFirstRequest) {
    ASSERT_EQ(Cli("read params --station 1 -o " + P("good.vdx") + port).status, 0);
    ASSERT_EQ(Cli("backup --station 1 -o " + P("b") + port).status, 0);
    const std::string vdx = Slurp(P("good.vdx")), plc = Slurp(P("b/ladder.plc"));
    // 14-00 comes late in the write order: a write that found it only on the way would have
    // changed 144 parameters before stopping.
    std::string noBcd = vdx, outside = vdx;
    noBcd.replace(ValueAt(14, 0), 3, "\xFF\xFF\xFF");
    outside.replace(ValueAt(1, 4), 3, std::string("\x00\x00\x05", 3));  // 1-04 is 0~1
    Write("nobcd.vdx", noBcd);
    Write("outside.vdx", outside);
    std::string noMotor = vdx;
    noMotor.replace(ValueAt(0, 5), 3, std::string("\x00\x00\x00", 3)); // 0.0 Hz
    Write("nomotor.vdx", noMotor);
    Write("cut.plc", plc.substr(0, 1500));
    std::string mode15 = plc;
    mode15[kTimer1Mode] = static_cast<char>(0xF0 | (mode15[kTimer1Mode] & 0x0F));
    Write("mode15.plc", mode15);
    fs::create_directory(P("damaged"));
    Write("damaged/parameters.vdx", noBcd);
    Write("damaged/ladder.plc", plc);

    const int before = server->RequestsHandled();
    const struct {
        std::string args;
        std::vector<const char*> said;
    } refused[] = {
        {"write params " + P("nobcd.vdx") + " --stations 1,2", {"bytes FF FF FF are no packed value", "14-00", "1 value no drive takes"}},
        {"write params " + P("nobcd.vdx") + " --stations 1 --force", {"14-00", "1 value no drive takes"}},
        {"write params " + P("outside.vdx") + " --stations 1 --only-changed", {"1-04", "is outside 0~1"}},
        {"write params " + P("nomotor.vdx") + " --stations 1", {"0-05 Motor Rated Frequency (Hz): 0.0 is not a value a motor has"}},
        {"write ladder " + P("cut.plc") + " --stations 1", {"the file ends early", "--force writes it as loaded"}},
        {"write ladder " + P("mode15.plc") + " --stations 1", {"T1: mode 15 is not one the block's dialog offers"}},
        {"restore " + P("damaged") + " --station 1 --force", {"parameters.vdx", "14-00"}},
        {"write params " + P("nobcd.vdx") + " --stations 1 --backup " + P("keep/new"), {"14-00"}},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.args);
        const CliResult r = Cli(c.args + port);
        EXPECT_EQ(r.status, 1);
        for (const char* part : c.said) EXPECT_TRUE(Has(r.err, part)) << r.err;
    }
    EXPECT_EQ(server->RequestsHandled(), before) << "a refused file reached the line";
    EXPECT_FALSE(fs::exists(P("keep"))) << "a refused file left a backup folder";

    // A backup folder that is a file, or a link that leads nowhere, is a usage error: nothing is
    // made through the link, and the file stays as it was.
    Write("file", "x");
    std::vector<std::pair<std::string, std::string>> folders = {{"file", P("file") + ": not a folder"}};
#ifndef _WIN32
    fs::create_symlink(P("elsewhere"), P("dead"));
    folders.push_back({"dead", P("dead") + ": a link to " + P("elsewhere") + ", which does not exist; no folder is made "
                                                                          "through it"});
#endif
    for (const auto& [name, said] : folders) {
        SCOPED_TRACE(name);
        for (const std::string& command : {"write params " + P("good.vdx") + " --stations 1 --backup ",
                                           std::string("backup --station 1 -o ")}) {
            const CliResult r = Cli(command + P(name) + port);
            EXPECT_EQ(r.status, 2);
            EXPECT_EQ(r.err, "kelmora-cli: " + said + "\n");
        }
    }
    EXPECT_FALSE(fs::exists(P("elsewhere")));
    EXPECT_EQ(Slurp(P("file")), "x");
    EXPECT_EQ(server->RequestsHandled(), before);

    // --force takes a file the loader had notes about, as loaded.
    const CliResult forced = Cli("write ladder " + P("cut.plc") + " --stations 1 --force" + port);
    EXPECT_EQ(forced.status, 0) << forced.err;
    EXPECT_TRUE(Has(forced.err, "the file ends early")) << forced.err;
}

TEST_F(CliDrive, OnlyChangedVerifyReadsBackEveryComparedParameter) {
    ASSERT_EQ(Cli("read params --station 1 -o " + P("set.vdx") + port).status, 0);
    const std::uint16_t inFile = Param(1, 3, 2);
    // Right after the write's first read, 3-02 changes at the drive: the file and the read agreed,
    // so nothing is sent for it, and only a read-back of every parameter finds the difference.
    FaultRule keypad;
    std::string error;
    ASSERT_TRUE(ParseFaultRule("keypad:777#" + std::to_string(ParameterRegister({3, 2})) + "@1*1", keypad, &error))
        << error;
    server->AddFault(keypad);
    CliResult w = Cli("write params " + P("set.vdx") + " --stations 1 --only-changed --verify" + port);
    EXPECT_EQ(w.status, 1) << w.out;
    EXPECT_FALSE(Has(w.out, "verified")) << w.out;
    EXPECT_TRUE(Has(w.err, "station 001: 3-02")) << w.err;
    EXPECT_TRUE(Has(w.err, "file holds " + std::to_string(inFile / 10) + "." + std::to_string(inFile % 10) +
                               ", reads 77.7"))
        << w.err;
    w = Cli("write params " + P("set.vdx") + " --stations 1 --only-changed --verify" + port);
    EXPECT_EQ(w.status, 0) << w.err;
    EXPECT_EQ(w.out, "station 001: parameters written and verified (1 parameter sent, all 145 read back equal)\n");
}

TEST_F(CliDrive, ReadValuesOutsideTheirRangeAreNamed) {
    SetParam(1, 1, 4, 2200);  // 1-04 takes 0~1
    CliResult r = Cli("read params --station 1 -o " + P("odd.vdx") + port);
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(Has(r.err, "station 001: 1-04: the drive holds 2200, outside 0~1")) << r.err;
    EXPECT_TRUE(fs::exists(P("odd.vdx"))) << "written as read";
    r = Cli("compare --drive 1 " + P("odd.vdx") + port);
    EXPECT_EQ(r.status, 3);
    EXPECT_TRUE(Has(r.err, "1-04: the drive holds 2200")) << r.err;
    EXPECT_TRUE(Has(r.out, "0 parameters differ")) << r.out;
    SetParam(1, 1, 4, 1);
    EXPECT_EQ(Cli("read params --station 1 -o " + P("odd.vdx") + port).status, 0);
}

} // namespace

namespace {

// The same bus behind a serial device server in raw TCP mode.
class CliTcp : public CliTest {
protected:
    void SetUp() override {
        CliTest::SetUp();
        DriveServerOptions o;
        o.stations = {3};
        o.tcp = "127.0.0.1:0";
        server = std::make_unique<DriveServer>(o);
        std::string error;
        ASSERT_TRUE(server->Start(&error)) << error;
        ASSERT_EQ(server->DevicePath().rfind("tcp://127.0.0.1:", 0), 0u) << server->DevicePath();
    }
    void TearDown() override {
        server->Stop();
        unsetenv("KELMORA_COM4");
        CliTest::TearDown();
    }
    std::unique_ptr<DriveServer> server;
};

TEST_F(CliTcp, CommandsRunOverTcpAndNameARefusedConnection) {
    CliResult r = Cli("scan --stations 1-4 --port " + server->DevicePath());
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(Has(r.out, "003  201")) << r.out;
    // COM4 mapped to the device server, as the program maps it.
    setenv("KELMORA_COM4", server->DevicePath().c_str(), 1);
    r = Cli("read params --station 3 --port COM4 -o " + P("t.vdx"));
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(fs::exists(P("t.vdx")));

    // A port nobody listens on.
    const std::string path = server->DevicePath();
    server->Stop();
    r = Cli("scan --stations 3 --port " + path);
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(Has(r.err, "Connection refused")) << r.err;
    EXPECT_TRUE(Has(r.err, path)) << r.err;
}

} // namespace
