// Writes that do not end as planned, on a paced bus: the line lost in the middle (the emulator
// ended, the device server gone), Ctrl+C in the middle and after the end. Each says how far the
// write got, and the drive holds exactly what it says.
#include "site_fixture.h"

#include "params/parameter_catalogue.h"
#include "support/pty_drive.h"

#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <chrono>
#include <functional>
#include <regex>
#include <thread>

namespace {

// kelmora-cli as a child of its own, so that a test can send it Ctrl+C.
class Child {
public:
    Child(const std::string& args, const std::string& out, const std::string& err) {
        const std::string command = "exec " + std::string(KELMORA_BIN_DIR) + "/kelmora-cli " + args + " >" + out + " 2>" + err;
        pid_ = ::fork();
        if (pid_ == 0) {
            ::execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
            ::_exit(127);
        }
    }
    void Interrupt() const { ::kill(pid_, SIGINT); }
    // The exit status, or 128 + the signal that ended it.
    int Wait() {
        int raw = 0;
        ::waitpid(pid_, &raw, 0);
        return WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
    }

private:
    pid_t pid_ = -1;
};

// Runs then(), from a thread of its own, once the drive at station has taken writes writes (or,
// for station 0, once the bus has answered that many requests).
class AfterWrites {
public:
    AfterWrites(DriveServer& bus, int station, int writes, std::function<void()> then)
        : thread_([&bus, station, writes, then = std::move(then), this] {
              while (!done_.load()) {
                  int n = 0;
                  if (station == 0) n = bus.RequestsHandled();
                  else bus.WithBus([&](DriveBus& b) { n = b.WritesTo(station); });
                  if (n >= writes) {
                      then();
                      fired_.store(true);
                      return;
                  }
                  std::this_thread::sleep_for(std::chrono::milliseconds(1));
              }
          }) {}
    ~AfterWrites() { Join(); }
    void Join() {
        done_.store(true);
        if (thread_.joinable()) thread_.join();
    }
    bool Fired() const { return fired_.load(); }

private:
    std::atomic<bool> done_{false}, fired_{false};
    std::thread thread_;
};

int Writes(DriveServer& bus, int station) {
    int n = 0;
    bus.WithBus([&](DriveBus& b) { n = b.WritesTo(station); });
    return n;
}

// "the drive took K of the 145 parameters, the last CODE NAME[; CODE NAME was sent and not
// confirmed]; it now holds a mix ...": K, the code named and whether one went unconfirmed. The code
// named must be the K-th of the write order.
struct Reach {
    int taken = -1;
    bool unconfirmed = false;
};
// text as a pattern that matches it literally.
std::string Literal(const std::string& text) {
    static const std::regex special(R"([.^$|()\[\]{}*+?\\])");
    return std::regex_replace(text, special, R"(\$&)");
}

Reach ParametersTaken(const std::string& err, const std::string& lead) {
    const std::regex pattern(Literal(lead) + "the drive took (\\d+) of the 145 parameters, the last (\\d+-\\d\\d) [^;\\n]*"
                                    "(; (\\d+-\\d\\d) [^;\\n]* was sent and not confirmed)?; it now holds a mix of the "
                                    "file's parameters and its earlier ones\\n");
    std::smatch m;
    Reach r;
    if (!std::regex_search(err, m, pattern)) return r;
    r.taken = std::stoi(m[1]);
    r.unconfirmed = m[3].matched;
    const auto& order = ParameterWriteOrder();
    EXPECT_EQ(m[2].str(), CodeName(order[static_cast<std::size_t>(r.taken - 1)]));
    if (r.unconfirmed) EXPECT_EQ(m[4].str(), CodeName(order[static_cast<std::size_t>(r.taken)]));
    return r;
}

class WriteStop : public CliTest {
protected:
    // A paced bus as a real line has it: each write takes its characters' time, so that a write
    // of a whole set lasts seconds.
    static DriveServerOptions Paced(std::vector<int> stations) {
        DriveServerOptions o;
        o.stations = std::move(stations);
        o.baudRate = 9600;
        o.turnaround = std::chrono::milliseconds(5);
        return o;
    }
    // A parameter set read from the bus: every write of it is counted by the drive that takes it.
    std::string ParamsFile(DriveServer& bus) {
        const std::string path = P("set.vdx");
        if (!std::filesystem::exists(path)) {
            const CliResult r = Cli("read params --station 1 -o " + path + " --port " + bus.DevicePath());
            EXPECT_EQ(r.status, 0) << r.err;
        }
        return path;
    }
};

// The line goes in the middle of the first drive's write: that drive is said to hold a mix up to
// the parameter named, and the drives after it are not asked at all.
TEST_F(WriteStop, ALostLineEndsTheWriteThereAndSaysHowFarItGot) {
    struct Case {
        const char* name;
        bool tcp;
        const char* cause;
    };
    for (const Case& c : {Case{"emulator ended", false, "the device went away"},
                          Case{"device server gone", true, "the connection was dropped"}}) {
        SCOPED_TRACE(c.name);
        DriveServerOptions o = Paced({1, 2, 3});
        if (c.tcp) o.tcp = ":0";
        DriveServer bus(o);
        std::string error;
        ASSERT_TRUE(bus.Start(&error)) << error;
        const std::string file = ParamsFile(bus);
        AfterWrites lose(bus, 1, 40, [&] {
            if (c.tcp) bus.DropClient();
            else bus.Stop();
        });
        const CliResult r = Cli("write params " + file + " --stations 1-3 --port " + bus.DevicePath());
        lose.Join();
        ASSERT_TRUE(lose.Fired());
        EXPECT_EQ(r.status, 1);
        EXPECT_TRUE(Has(r.err, c.cause)) << r.err;
        const Reach reach = ParametersTaken(r.err, "kelmora-cli: station 001: the write stopped part-way: ");
        // The last write may have been taken with its answer lost with the line.
        ASSERT_GE(reach.taken, 39) << r.err;
        // What it says the drive took, the drive took (and the one unconfirmed perhaps).
        const int writes = Writes(bus, 1);
        EXPECT_TRUE(writes == reach.taken || (reach.unconfirmed && writes == reach.taken + 1))
            << writes << " writes, " << reach.taken << " said";
        for (const char* station : {"002", "003"})
            EXPECT_TRUE(std::regex_search(r.err, std::regex(std::string("station ") + station +
                                                            ": not written: the line is lost \\([^)]*" + c.cause)))
                << r.err;
        EXPECT_EQ(Writes(bus, 2) + Writes(bus, 3), 0);
        EXPECT_FALSE(Has(r.out, "written")) << r.out;
        bus.Stop();
    }
}

// Ctrl+C in a one-drive write or restore: it stops between two exchanges, says what the drive
// took, and ends with 130 as a shell reports a program ended by it.
TEST_F(WriteStop, CtrlCInAOneDriveWriteSaysWhatTheDriveHolds) {
    struct Case {
        const char* name;
        std::string args;
        int interruptAt;  // writes to station 1
        std::string lead;
    };
    for (const Case& c :
         {Case{"write params", "write params " + P("set.vdx") + " --stations 1", 25,
               "station 001: stopped (Ctrl+C) part-way through the write: "},
          Case{"restore, in its ladder", "restore " + P("backup") + " --station 1", 145 + 4,
               "station 001: stopped (Ctrl+C) part-way through the write: the drive took "}}) {
        SCOPED_TRACE(c.name);
        DriveServer bus(Paced({1}));
        std::string error;
        ASSERT_TRUE(bus.Start(&error)) << error;
        // A backup folder to restore: the drive's parameters and the golden ladder.
        if (!std::filesystem::exists(P("backup"))) {
            std::filesystem::create_directories(P("backup"));
            std::filesystem::copy_file(ParamsFile(bus), P("backup/parameters.vdx"));
            std::filesystem::copy_file(GoldenLadderFor(201), P("backup/ladder.plc"));
        }
        Child cli(c.args + " --port " + bus.DevicePath(), P("out"), P("err"));
        AfterWrites stop(bus, 1, c.interruptAt, [&] { cli.Interrupt(); });
        const int status = cli.Wait();
        stop.Join();
        ASSERT_TRUE(stop.Fired());
        const std::string err = Slurp(P("err"));
        EXPECT_EQ(status, 130) << err;
        const int writes = Writes(bus, 1);
        if (c.interruptAt < 145) {
            const Reach reach = ParametersTaken(err, "kelmora-cli: " + c.lead);
            // Ctrl+C waits for the exchange under way: every write sent was answered.
            EXPECT_FALSE(reach.unconfirmed);
            EXPECT_EQ(reach.taken, writes) << err;
        } else {
            std::smatch m;
            ASSERT_TRUE(std::regex_search(err, m, std::regex(Literal(c.lead) + "(\\d+) of the 38 blocks, the last ladder block (\\d+); "
                                                                     "it now holds a mix of the file's ladder program "
                                                                     "and its earlier one\\n")))
                << err;
            EXPECT_EQ(std::stoi(m[1]), writes - 145);
            EXPECT_EQ(m[2], m[1]);
            EXPECT_TRUE(Has(err, "station 001: its parameters were written, its ladder program not whole")) << err;
        }
        bus.Stop();
    }
}

// Ctrl+C that comes once a drive's write is through, during the read that verifies it: the drive
// holds the whole file, and the restore says so instead of "holds part".
TEST_F(SiteTest, CtrlCAfterTheWriteSaysTheWriteWentThrough) {
    // conveyor differs in three parameters; its replies slowed, the verify read takes a while.
    const std::uint16_t golden303 = Param(*line2, 1, {3, 3}), golden304 = Param(*line2, 1, {3, 4});
    SetParam(*line2, 1, {3, 3}, 123);
    SetParam(*line2, 1, {3, 4}, 321);
    Write("one.json", R"({"buses": [{"name": "line2", "port": ")" + port2 + R"(", "stations": [
        {"station": 1, "name": "conveyor", "model": 201, "params": "golden/conveyor.vdx"}]}]})");
    line2->AddFault(Fault(FaultKind::LateReply, 30, -1, -1, 1));
    const int before = Writes(*line2, 1);
    Child cli("site restore " + P("one.json"), P("out"), P("err"));
    AfterWrites stop(*line2, 1, before + 3, [&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        cli.Interrupt();
    });
    const int status = cli.Wait();
    stop.Join();
    const std::string out = Slurp(P("out")), err = Slurp(P("err"));
    EXPECT_EQ(status, 1) << out << err;
    EXPECT_EQ(Writes(*line2, 1), before + 3);
    EXPECT_TRUE(Has(out, "bus line2 station 001 \"conveyor\": failed: written; stopped (Ctrl+C) during the verify "
                         "read, so not verified\n"))
        << out << err;
    EXPECT_FALSE(Has(out + err, "part")) << out << err;
    // The drive holds the golden values: the write was whole.
    EXPECT_EQ(Param(*line2, 1, {3, 2}), 100);
    EXPECT_EQ(Param(*line2, 1, {3, 3}), golden303);
    EXPECT_EQ(Param(*line2, 1, {3, 4}), golden304);
}

// A file that cannot be written for want of room, and one too large to read, say so instead of
// "Error opening file !!".
TEST_F(WriteStop, AFullDiskAndAnOversizedFileAreNamed) {
    const std::string ladder = std::string(KELMORA_TEST_DATA) + "/golden_ladder.plc";
    {
        // As a full disk: the system lets the program write no more than 1 KiB a file.
        rlimit saved{};
        ::getrlimit(RLIMIT_FSIZE, &saved);
        rlimit tight = saved;
        tight.rlim_cur = 1024;
        const auto previous = std::signal(SIGXFSZ, SIG_IGN);
        ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &tight), 0);
        const CliResult r = Cli("convert " + ladder + " " + P("copy.plc"));
        ::setrlimit(RLIMIT_FSIZE, &saved);
        std::signal(SIGXFSZ, previous);
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err, "kelmora-cli: " + P("copy.plc") + ": " + std::strerror(EFBIG) + "\n");
        EXPECT_FALSE(std::filesystem::exists(P("copy.plc")));
    }
    Write("huge.vdx", std::string(2 * 1024 * 1024, 'x'));
    const CliResult r = Cli("write params " + P("huge.vdx") + " --stations 1 --port COM1");
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(Has(r.err, P("huge.vdx") + ": 2097152 bytes; no ladder, parameter or compare file is larger than")) << r.err;
}

// A site's bus whose line goes while its drives are worked on: the drive at work is named with
// the line's loss, the drives after it as not reached, never as "missing"; the other bus goes on.
TEST_F(SiteTest, ALostBusIsNamedAndItsOtherDrivesAreNotAsked) {
    // The backup: line1's emulator ends during the pump's reads.
    {
        const int before = line1->RequestsHandled();
        AfterWrites lose(*line1, 0, before + 30, [&] { line1->Stop(); });
        const CliResult r = Cli("site backup " + P("site.json") + " -o " + P("backup"));
        lose.Join();
        ASSERT_TRUE(lose.Fired());
        EXPECT_EQ(r.status, 1);
        EXPECT_TRUE(std::regex_search(r.out, std::regex("bus line1 station 001 \"pump\": failed: [^\n]*the device went away")))
            << r.out;
        for (const char* drive : {"002 \"fan\"", "003 \"mixer\"", "004 \"press\""})
            EXPECT_TRUE(std::regex_search(r.out, std::regex(std::string("bus line1 station ") + drive +
                                                            ": failed: not reached: the line is lost \\([^)]*the device went away\\)\n")))
                << drive << "\n" << r.out;
        EXPECT_FALSE(Has(r.out, "missing")) << r.out;
        EXPECT_TRUE(Has(r.out, "bus line2 station 001 \"conveyor\": saved")) << r.out;
    }
    // The restore: line2's device server drops the connection in the conveyor's write.
    {
        for (ParameterCode code : {ParameterCode{3, 3}, ParameterCode{3, 4}, ParameterCode{3, 5}}) SetParam(*line2, 1, code, 7);
        const int before = Writes(*line2, 1);
        AfterWrites lose(*line2, 1, before + 2, [&] { line2->DropClient(); });
        const CliResult r = Cli("site restore " + P("site.json") + " --stations line2:1,2");
        lose.Join();
        ASSERT_TRUE(lose.Fired());
        EXPECT_EQ(r.status, 1);
        EXPECT_TRUE(std::regex_search(r.out, std::regex("bus line2 station 001 \"conveyor\": failed: the write stopped part-way: "
                                                        "the drive took [12] of the 4 parameters to write, the last 3-0[23] [^\n]*"
                                                        "it now holds a mix of the file's parameters and its earlier ones; "
                                                        "restore it again\n")))
            << r.out << r.err;
        EXPECT_TRUE(std::regex_search(r.out, std::regex("bus line2 station 002 \"lift\": failed: not reached: the line is lost "
                                                        "\\([^)]*the connection was dropped\\)\n")))
            << r.out;
    }
}

} // namespace
