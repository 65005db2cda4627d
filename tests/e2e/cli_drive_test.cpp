// kelmora-cli against an emulated bus of two drives on a pseudo-terminal, run as a user would run
// it: scan, read, write with its checks, compare, monitor, run/stop, backup/restore, the password.
#include "support/cli_fixture.h"

#include "drive/drive_server.h"
#include "link/register_map.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <sstream>

namespace fs = std::filesystem;

namespace {

class CliDrive : public CliTest {
protected:
    void SetUp() override {
        CliTest::SetUp();
        DriveServerOptions o;
        o.stations = {1, 2};
        o.pacing = false;
        o.turnaround = std::chrono::milliseconds(1);
        server = std::make_unique<DriveServer>(o);
        std::string error;
        ASSERT_TRUE(server->Start(&error)) << error;
        port = " --port " + server->DevicePath();
    }
    void TearDown() override {
        server->Stop();
        CliTest::TearDown();
    }
    std::uint16_t Param(int station, int group, int index) {
        std::uint16_t v = 0;
        server->WithBus([&](DriveBus& b) { b.Station(station)->Read(ParameterRegister({group, index}), v); });
        return v;
    }
    void SetParam(int station, int group, int index, std::uint16_t v) {
        server->WithBus([&](DriveBus& b) { b.Station(station)->Write(ParameterRegister({group, index}), v); });
    }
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

bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

TEST_F(CliDrive, ScanNamesTheStationsThatAnswer) {
    CliResult r = Cli("scan --stations 1-3" + port);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(Has(r.out, "001  201")) << r.out;
    EXPECT_TRUE(Has(r.out, "002  201")) << r.out;
    EXPECT_TRUE(Has(r.out, "Ver: 2.30")) << r.out;
    EXPECT_FALSE(Has(r.out, "003")) << r.out;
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
    ASSERT_EQ(dry.status, 0) << dry.err;
    EXPECT_TRUE(Has(dry.out, "station 002: 3-02")) << dry.out;
    EXPECT_TRUE(Has(dry.out, ": 10.0 -> 432.1")) << dry.out;
    EXPECT_TRUE(Has(dry.out, "1 parameter would change")) << dry.out;
    EXPECT_EQ(Param(2, 3, 2), before);

    fs::create_directory(P("keep"));
    CliResult w = Cli("write params " + P("one.vdx") + " --stations 1,2 --verify --only-changed --backup " +
                      P("keep") + port);
    ASSERT_EQ(w.status, 0) << w.err;
    EXPECT_TRUE(Has(w.out, "station 002: written and verified")) << w.out;
    EXPECT_EQ(Param(2, 3, 2), 4321);
    ASSERT_TRUE(fs::exists(P("keep/station-002.vdx")));

    // The backup holds the value before the write; a comparison of the drive with it shows it.
    CliResult cmp = Cli("compare --drive 2 " + P("keep/station-002.vdx") + port);
    ASSERT_EQ(cmp.status, 0) << cmp.err;
    EXPECT_TRUE(Has(cmp.out, "3-02")) << cmp.out;
    EXPECT_TRUE(Has(cmp.out, "1 parameter differ")) << cmp.out;
    cmp = Cli("compare --drive 1 " + P("one.vdx") + port);
    EXPECT_TRUE(Has(cmp.out, "0 parameters differ")) << cmp.out;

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
    EXPECT_TRUE(Has(w.out, "station 001: written and verified")) << w.out;
    EXPECT_FALSE(Has(w.out, "station 002: written")) << w.out;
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
    EXPECT_TRUE(fs::exists(P("x.plc")));
}

TEST_F(CliDrive, MonitorPrintsJsonAndCsv) {
    CliResult r = Cli("monitor --stations 1,2 --count 2 --interval 0 --json" + port);
    ASSERT_EQ(r.status, 0) << r.err;
    std::istringstream lines(r.out);
    std::string line;
    int rows = 0;
    while (std::getline(lines, line)) {
        const nlohmann::json j = nlohmann::json::parse(line);
        for (const char* key : {"station", "time", "run", "direction", "setFreq", "outFreq", "current", "voltage",
                                "power", "torque", "busVoltage", "fault"})
            EXPECT_TRUE(j.contains(key)) << key << " in " << line;
        EXPECT_EQ(j["station"].get<int>(), rows % 2 + 1);
        ++rows;
    }
    EXPECT_EQ(rows, 4);
    r = Cli("monitor --stations 2 --count 1 --csv" + port);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out.substr(0, r.out.find('\n')),
              "station,time,run,direction,setFreq,outFreq,current,voltage,power,torque,busVoltage,fault");
    EXPECT_TRUE(Has(r.out, "\n2,")) << r.out;
    EXPECT_EQ(Cli("monitor --stations 2 --json --csv" + port).status, 2);
}

TEST_F(CliDrive, RunStopClearAndTrace) {
    ASSERT_EQ(Cli("run --station 2" + port).status, 0);
    bool running = false;
    server->WithBus([&](DriveBus& b) { running = b.Station(2)->LadderRunning(); });
    EXPECT_TRUE(running);
    CliResult r = Cli("stop --station 2 --trace" + port);
    ASSERT_EQ(r.status, 0) << r.err;
    server->WithBus([&](DriveBus& b) { running = b.Station(2)->LadderRunning(); });
    EXPECT_FALSE(running);
    EXPECT_TRUE(Has(r.err, "st 002 fn 03 read 0x0087 (15-01")) << r.err;
    EXPECT_TRUE(Has(r.err, "st 002 fn 06 write 0x0330 = 0  ok")) << r.err;
    EXPECT_EQ(Cli("clear-ladder --station 2" + port).status, 0);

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
    EXPECT_TRUE(fs::exists(P("b1/ladder.plc")));
    SetParam(1, 3, 2, 100);
    r = Cli("restore " + P("b1") + " --station 1 --verify" + port);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(Param(1, 3, 2), 2500);
    EXPECT_EQ(Cli("restore " + P("nothing") + " --station 1" + port).status, 1);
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
        o.pacing = false;
        o.turnaround = std::chrono::milliseconds(1);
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
