// kelmora-drive as the program meets it: programs written and read back through the line, the
// ladder run on the drive, the command word, the motor, and the emulator as a program of its own.
#include "support/cli_fixture.h"
#include "support/pty_drive.h"

#include "link/register_map.h"
#include "link/register_packing.h"

#include <chrono>
#include <csignal>
#include <cstdio>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <netdb.h>
#include <optional>
#include <poll.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

using namespace std::chrono_literals;

// Declared here so that Spawn can hand the test's own environment to each child through
// posix_spawn.
extern char** environ;

namespace {
// Sends every ladder block 1..kLadderBlocks to station 1, then every function block of each kind
// up to that kind's kReachableBlocks count. The ASSERT_TRUE calls sit in a void helper, so a
// failed send returns from this helper only and the calling test carries on.
void WriteProgram(PtyDrive& d, const LadderProgram& p, int upperLimit) {
    for (int n = 1; n <= kLadderBlocks; ++n) ASSERT_TRUE(d.Send(WriteLadderBlock(1, n, PackLadderBlock(p, n))).Ok());
    for (int k = 0; k < kFunctionBlockKinds; ++k) {
        auto kind = static_cast<FunctionBlockKind>(k);
        for (int n = 1; n <= kReachableBlocks[static_cast<std::size_t>(k)]; ++n) {
            // upperLimit goes into the packing. ReadProgram must get the same value for the values
            // read back to match; the tests pass 6000 to both.
            FunctionBlockWords w = PackFunctionBlock(kind, p.blocks.Record(kind, n), upperLimit);
            // Only the first TransferWords(kind) words of the packed record are sent.
            ASSERT_TRUE(d.Send(WriteFunctionBlock(1, kind, n, 0, w.words.data(), TransferWords(kind))).Ok());
        }
    }
}

// Reads the program back in the same order WriteProgram writes it. EXPECT_TRUE is used instead of
// ASSERT_TRUE, so a failed read still unpacks whatever words ReplyWord returns and the comparison
// in the test reports the mismatch.
LadderProgram ReadProgram(PtyDrive& d, int upperLimit) {
    LadderProgram p;
    for (int n = 1; n <= kLadderBlocks; ++n) {
        EXPECT_TRUE(d.Send(ReadLadderBlock(1, n)).Ok());
        LadderBlockWords w{};
        // ReplyWord(k) is the k-th data word of the reply to the last Send.
        for (int k = 0; k < kLadderBlockWords; ++k) w[static_cast<std::size_t>(k)] = d.comm.ReplyWord(k);
        UnpackLadderBlock(w, n, p);
    }
    for (int k = 0; k < kFunctionBlockKinds; ++k) {
        auto kind = static_cast<FunctionBlockKind>(k);
        for (int n = 1; n <= kReachableBlocks[static_cast<std::size_t>(k)]; ++n) {
            EXPECT_TRUE(d.Send(ReadFunctionBlock(1, kind, n, 0, TransferWords(kind))).Ok());
            // The buffer holds six words, so the loop below relies on TransferWords(kind) being at
            // most 6 for every kind.
            std::uint16_t w[6] = {};
            for (int i = 0; i < TransferWords(kind); ++i) w[i] = d.comm.ReplyWord(i);
            UnpackFunctionBlock(kind, w, TransferWords(kind), upperLimit, p.blocks.Record(kind, n));
        }
    }
    // SmallProgram also calls RefreshConnectors before its program is written. Calling it here
    // derives the connector state the same way on both sides, so the byte comparison in the test
    // compares like with like.
    RefreshConnectors(p);
    return p;
}

// I1 closes Q1; M1 on a parallel branch of line 1 keeps it; T1 (on-delay, 0.1 s base) follows I2.
LadderProgram SmallProgram() {
    LadderProgram p;
    p.lines[0].SetContact(0, 'I', '1');
    p.lines[0].SetContact(1, '-', '-');
    p.lines[0].SetContact(2, '-', '-');
    p.lines[0].SetCoil(kCoilTypeNormal, 'Q', '1');
    p.lines[1].SetContact(0, 'M', '1');
    p.links[1][LadderLine::kConnectorBytes[0]] = kLinkVertical;
    p.lines[2].SetContact(0, 'I', '2');
    p.lines[2].SetContact(1, '-', '-');
    p.lines[2].SetContact(2, '-', '-');
    p.lines[2].SetCoil(kCoilTypeNormal, 'T', '1');
    // The block values below are not used by the ladder. They are distinct, nonzero values that
    // the round-trip test reads back: counter 2 preset 42, control block 3 frequency 4550 and
    // analog compare 1 upper limit 3000.
    p.blocks.Timer(1).SetPreset1(3);
    p.blocks.Counter(2).SetPreset(42);
    p.blocks.ControlBlock(3).SetFrequency1(4550);
    p.blocks.AnalogCompare(1).SetModeAndSource(2, 4);
    p.blocks.AnalogCompare(1).SetUnit(static_cast<int>(AnalogUnit::Freq));
    // 3000 stays under the upperLimit of 6000 that the tests pack with.
    p.blocks.AnalogCompare(1).SetUpperLimit(3000);
    RefreshConnectors(p);
    return p;
}

// Starts a program; out and err, when given, get the read ends of its standard output and error.
int Spawn(const std::vector<std::string>& args, pid_t* pid, int* out = nullptr,
          int* err = nullptr) {
    // The argv entries point into args, so args must outlive the posix_spawn call. The list is
    // closed by the nullptr that posix_spawn expects.
    std::vector<char*> argv;
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    // Row 0 is the pipe for standard output and row 1 the pipe for standard error, which is why
    // the write end is duplicated onto descriptor k + 1.
    int pipes[2][2] = {{-1, -1}, {-1, -1}};
    int* ends[2] = {out, err};
    for (int k = 0; k < 2; ++k) {
        if (!ends[k]) continue;
        if (pipe(pipes[k]) != 0) return -1;
        // In the child, the write end becomes descriptor 1 or 2, and the child's copy of the read
        // end is closed so that only the parent reads.
        posix_spawn_file_actions_adddup2(&fa, pipes[k][1], k + 1);
        posix_spawn_file_actions_addclose(&fa, pipes[k][0]);
    }
    // posix_spawn takes argv[0] as a path and does not search PATH, so args[0] must be a full path
    // such as kDrive. It returns 0 or an error number, and the tests compare that result with 0.
    int rc = posix_spawn(pid, argv[0], &fa, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&fa);
    // The parent closes its write ends even if the spawn failed. Without this, ReadAll would never
    // see end of file, because a write end would stay open in this process.
    for (int k = 0; k < 2; ++k) {
        if (!ends[k]) continue;
        close(pipes[k][1]);
        *ends[k] = pipes[k][0];
    }
    return rc;
}

// Blocks until read returns 0 (every writer has closed, normally because the child exited) or
// fails. It then closes fd, so a descriptor can be passed here only once.
std::string ReadAll(int fd) {
    std::string text;
    char buf[4096];
    for (ssize_t n; (n = read(fd, buf, sizeof buf)) > 0;)
        text.append(buf, static_cast<std::size_t>(n));
    close(fd);
    return text;
}

// Returns the child's exit status, or -1 if it ended by a signal.
int WaitExit(pid_t pid) {
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

using Clock = std::chrono::steady_clock;

// EncodeFrame turns the raw bytes into a text frame such as ":01030200E614\r\n".
std::string FrameOf(std::vector<std::uint8_t> b) {
    return EncodeFrame(b.data(), static_cast<int>(b.size()));
}
// Keeps only the low eight bits, so Byte(0x1A5) is 0xA5.
std::uint8_t Byte(int v) { return static_cast<std::uint8_t>(v); }
// A read of one register below 0x100, and the reply carrying value.
std::string ReadOne(int station, int reg) { return FrameOf({Byte(station), kReadHolding, 0, Byte(reg), 0, 1}); }
// Builds station, read function, byte count 2, then the value high byte first. For 230 that is
// 0x00 0xE6, which gives ":01030200E614\r\n" for station 1, the same reply the refusal test
// expects for register 0x87.
std::string WordReply(int station, int value) {
    return FrameOf({Byte(station), kReadHolding, 2, Byte(value >> 8), Byte(value & 0xFF)});
}

// A client on the pseudo-terminal that takes bytes as they come and notes when each arrived.
class RawClient {
public:
    // Nonblocking, so Listen never blocks in read. If the open fails, fd_ is -1 and Ok() is false.
    explicit RawClient(const std::string& path)
        : fd_(open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC)) {}
    // A connection to "tcp://HOST:PORT" as the emulator prints it (HOST may be [IPV6]).
    static RawClient Tcp(const std::string& url) {
        const std::string hostPort = url.substr(std::string("tcp://").size());
        const std::size_t colon = hostPort.rfind(':');
        std::string host = hostPort.substr(0, colon);
        if (host.size() > 2 && host.front() == '[') host = host.substr(1, host.size() - 2);
        addrinfo hints{};
        hints.ai_socktype = SOCK_STREAM;
        addrinfo* found = nullptr;
        int fd = -1;
        // Only the first address getaddrinfo returns is tried. Any failure leaves fd at -1, and
        // the client then reports Ok() false.
        if (getaddrinfo(host.c_str(), hostPort.substr(colon + 1).c_str(), &hints, &found) == 0) {
            fd = socket(found->ai_family, SOCK_STREAM | SOCK_CLOEXEC, 0);
            if (fd >= 0 && connect(fd, found->ai_addr, found->ai_addrlen) != 0) {
                close(fd);
                fd = -1;
            }
            freeaddrinfo(found);
        }
        // The socket is made nonblocking only after a blocking connect, so Listen can rely on poll
        // as it does for the pseudo-terminal.
        if (fd >= 0) fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
        return RawClient(fd);
    }
    // The moved-from client gets fd_ = -1, so only one destructor closes the descriptor. Declaring
    // this constructor also deletes the copy constructor.
    RawClient(RawClient&& other) noexcept : heard(std::move(other.heard)), times(std::move(other.times)), fd_(other.fd_) {
        other.fd_ = -1;
    }
    ~RawClient() {
        if (fd_ >= 0) close(fd_);
    }
    bool Ok() const { return fd_ >= 0; }
    // Expects one write to take every byte. On this nonblocking descriptor, a partial write fails
    // the expectation instead of being retried.
    void Send(const std::string& bytes) {
        EXPECT_EQ(write(fd_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    }
    // Listens for span, or until it has heard `enough` bytes in all.
    void Listen(std::chrono::milliseconds span, std::size_t enough = SIZE_MAX) {
        auto until = Clock::now() + span;
        for (auto now = Clock::now(); now < until && heard.size() < enough; now = Clock::now()) {
            pollfd p{fd_, POLLIN, 0};
            // Rounding up keeps the poll timeout from becoming 0 while part of a millisecond is
            // still left.
            auto ms = std::chrono::ceil<std::chrono::milliseconds>(until - now).count();
            // A timeout or error just goes round again, and the loop then ends once the deadline
            // has passed.
            if (poll(&p, 1, static_cast<int>(ms)) <= 0) continue;
            char buf[8192];
            ssize_t n = read(fd_, buf, sizeof buf);
            // Every byte from one read gets the same timestamp, so At reports when the read
            // returned, not when each byte came in on the line.
            auto at = Clock::now();
            for (ssize_t i = 0; i < n; ++i) {
                heard += buf[i];
                times.push_back(at);
            }
        }
    }
    // When the byte at index arrived, counted from t0.
    std::chrono::milliseconds At(std::size_t index, Clock::time_point t0) const {
        // times.at throws if no byte at that index has been heard yet.
        return std::chrono::duration_cast<std::chrono::milliseconds>(times.at(index) - t0);
    }

    // heard and times run in parallel: times[i] is when heard[i] was read. Anything that clears
    // one must clear the other, as the busy test does.
    std::string heard;
    std::vector<Clock::time_point> times;

private:
    explicit RawClient(int fd) : fd_(fd) {}
    int fd_;
};


// The emulator with faults from their texts, and a raw client on its line.
struct RawLine {
    // The lambda copies the fault texts into the options before the server member is built from
    // them. The client is created only if Start succeeds, so Ok() is false when the server did not
    // start.
    RawLine(DriveServerOptions options, const std::vector<const char*>& faults)
        : server([&] {
              options.faults = Faults(faults);
              return options;
          }()) {
        if (server.Start()) client.emplace(server.DevicePath());
    }
    bool Ok() const { return client && client->Ok(); }

    // server is declared before client, so client is destroyed first and its descriptor is closed
    // before the server goes away.
    DriveServer server;
    std::optional<RawClient> client;
};

// CLOCK_PROCESS_CPUTIME_ID counts every thread of this process. That includes a DriveServer
// started in-process, which is what the spinning test measures.
double ProcessCpuSeconds() {
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) / 1e9;
}

// KELMORA_BIN_DIR comes from the build and names the directory that holds the emulator program.
const std::string kDrive = std::string(KELMORA_BIN_DIR) + "/kelmora-drive";
}  // namespace

// A round trip at upper limit 6000 must return identical line, link and timer bytes and the three
// block values set in SmallProgram. Clearing must then stop the ladder and return the empty
// program and default block records.
TEST(DriveBus, ProgramWrittenIsProgramReadAndClearLadderEmptiesIt) {
    PtyDrive d(PacedBus({1}));
    ASSERT_TRUE(d.started);
    LadderProgram p = SmallProgram();
    WriteProgram(d, p, 6000);
    LadderProgram back = ReadProgram(d, 6000);
    for (int l = 0; l < kLadderLines; ++l) {
        EXPECT_EQ(back.lines[static_cast<std::size_t>(l)].bytes, p.lines[static_cast<std::size_t>(l)].bytes) << l;
        EXPECT_EQ(back.links[static_cast<std::size_t>(l)].bytes, p.links[static_cast<std::size_t>(l)].bytes) << l;
    }
    EXPECT_EQ(back.blocks.Timer(1).bytes, p.blocks.Timer(1).bytes);
    EXPECT_EQ(back.blocks.Counter(2).Preset(), 42);
    EXPECT_EQ(back.blocks.ControlBlock(3).Frequency1(), 4550);
    EXPECT_EQ(back.blocks.AnalogCompare(1).UpperLimit(), 3000);

    ASSERT_TRUE(d.Send(RunLadder(1)).Ok());
    // Only the last decimal digit of the run state is checked while running. After clearing, the
    // whole word must be 0.
    EXPECT_EQ(d.ReadWord(ReadRunState(1)) % 10, 1);
    ASSERT_TRUE(d.Send(ClearLadder(1)).Ok());
    EXPECT_EQ(d.ReadWord(ReadRunState(1)), 0) << "clearing stops the ladder";
    LadderProgram cleared = ReadProgram(d, 6000);
    LadderProgram empty;
    // The empty program gets its connectors refreshed, the same as ReadProgram does, so line bytes
    // compare like with like.
    RefreshConnectors(empty);
    for (int l = 0; l < kLadderLines; ++l) EXPECT_EQ(cleared.lines[static_cast<std::size_t>(l)].bytes, empty.lines[static_cast<std::size_t>(l)].bytes) << l;
    EXPECT_EQ(cleared.blocks.Counter(2).bytes, DefaultRecord(FunctionBlockKind::Counter, 2).bytes);
}

// Station 1 runs SmallProgram. Forcing I1 must close Q1, and through the parameter written first,
// relay R1. Releasing I1 must drop Q1, and stopping the ladder must show run state 0.
TEST(DriveBus, TheDriveRunsItsLadderOnItsInputs) {
    PtyDrive d(PacedBus({1}));
    ASSERT_TRUE(d.started);
    WriteProgram(d, SmallProgram(), 6000);
    ASSERT_TRUE(d.Send(WriteParameter(1, {8, 2}, 14)).Ok());  // relay R1 follows Q1
    ASSERT_TRUE(d.Send(RunLadder(1)).Ok());
    ASSERT_TRUE(d.Send(ForceInputs(1, 0x0100)).Ok());  // I1 on
    // The 900 ms wait gives the running ladder time to scan before the status read.
    std::this_thread::sleep_for(900ms);
    ASSERT_TRUE(d.Send(ReadContactStatus(1)).Ok());
    EXPECT_EQ(d.comm.ReplyWord(1), 0x0100) << "I1";
    // Q1 is checked in reply word 7 with the same 0x0100 bit that I1 uses in word 1.
    EXPECT_EQ(d.comm.ReplyWord(7), 0x0100) << "Q1";
    ASSERT_TRUE(d.Send(ReadDriveStatus(1)).Ok());
    EXPECT_EQ(d.comm.ReplyWord(2), (1 << 0) | (1 << kTerminalRelayR1Bit)) << "S1 and R1";
    // Forcing the auxiliary relays shows in their contact word.
    ASSERT_TRUE(d.Send(ForceAuxRelays(1, 0x8001)).Ok());
    ASSERT_TRUE(d.Send(ReadContactStatus(1)).Ok());
    EXPECT_EQ(d.comm.ReplyWord(4), 0x8001);
    // I1 off: Q1 drops on the next scans.
    ASSERT_TRUE(d.Send(ForceInputs(1, 0)).Ok());
    std::this_thread::sleep_for(900ms);
    ASSERT_TRUE(d.Send(ReadContactStatus(1)).Ok());
    // Only Q1's bit is masked out here. Other bits of word 7 may change after the forcing above.
    EXPECT_EQ(d.comm.ReplyWord(7) & 0x0100, 0);
    // Stopped, nothing is scanned.
    ASSERT_TRUE(d.Send(StopLadder(1)).Ok());
    EXPECT_EQ(d.ReadWord(ReadRunState(1)), 0);
}

// With a 0.5 s ramp to the 6000 upper limit, reaching 3000 takes about 0.25 s, so the 500 ms waits
// leave the output settled before each read.
TEST(DriveBus, CommandWordFrequencyStatusAndLiveValuesAgree) {
    PtyDrive d(PacedBus({1}));
    ASSERT_TRUE(d.started);
    ASSERT_TRUE(d.Send(WriteParameter(1, {3, 2}, 5)).Ok());  // 0.5 s to the upper limit
    ASSERT_TRUE(d.Send(WriteParameter(1, {3, 3}, 5)).Ok());
    ASSERT_TRUE(d.Send(WriteFrequencyCommand(1, 3000)).Ok());
    // The rejected 6001 must leave the command at 3000, which the live values check below.
    EXPECT_TRUE(d.Send(WriteFrequencyCommand(1, 6001)).exception) << "above the upper limit";
    // Bit kCmdTerminalS1Bit + 2 is S3, and it shows up as bit 2 of drive status word 2.
    ASSERT_TRUE(d.Send(SendCommandWord(1, kCmdRun | kCmdReverse | (1 << (kCmdTerminalS1Bit + 2)))).Ok());
    std::this_thread::sleep_for(500ms);
    EXPECT_EQ(d.ReadWord(ReadCommandWord(1)), kCmdRun | kCmdReverse | (1 << (kCmdTerminalS1Bit + 2)));
    ASSERT_TRUE(d.Send(ReadDriveStatus(1)).Ok());
    EXPECT_EQ(d.comm.ReplyWord(0) & (kStatusRunning | kStatusReverse), kStatusRunning | kStatusReverse);
    EXPECT_EQ(d.comm.ReplyWord(2), 1 << 2) << "S3 from the command word";
    ASSERT_TRUE(d.Send(ReadLiveValues(1)).Ok());
    EXPECT_EQ(d.comm.ReplyWord(kLiveSetFrequency), 3000);
    EXPECT_EQ(d.comm.ReplyWord(kLiveOutputFrequency), 3000);
    EXPECT_GT(d.comm.ReplyWord(kLiveOutputVoltage), 0);
    EXPECT_GT(d.comm.ReplyWord(kLiveOutputCurrent), 0);
    EXPECT_GT(d.comm.ReplyWord(kLiveDcBusVoltage), 250);
    // Stop ramps down to standstill.
    ASSERT_TRUE(d.Send(SendCommandWord(1, 0)).Ok());
    std::this_thread::sleep_for(500ms);
    ASSERT_TRUE(d.Send(ReadLiveValues(1)).Ok());
    EXPECT_EQ(d.comm.ReplyWord(kLiveOutputFrequency), 0);
    EXPECT_EQ(d.comm.ReplyWord(kLiveOutputCurrent), 0);
    ASSERT_TRUE(d.Send(ReadDriveStatus(1)).Ok());
    EXPECT_EQ(d.comm.ReplyWord(0) & kStatusRunning, 0);
}

// Writing 1110 to parameter 15-06 must put 3-00 back to 5000 and read back as 0. Writing 1111 must
// give 3-00 the value 6000, and 1113 must be refused with an exception.
TEST(DriveBus, ResettingTheParametersAndThePlcFromParameter1506) {
    PtyDrive d(PacedBus({1}));
    ASSERT_TRUE(d.started);
    ASSERT_TRUE(d.Send(WriteParameter(1, {3, 0}, 4000)).Ok());
    ASSERT_TRUE(d.Send(WriteParameter(1, {15, 6}, 1110)).Ok());
    EXPECT_EQ(d.ReadWord(ReadParameter(1, {3, 0})), 5000) << "50 Hz factory setting";
    EXPECT_EQ(d.ReadWord(ReadParameter(1, {15, 6})), 0);
    ASSERT_TRUE(d.Send(WriteParameter(1, {15, 6}, 1111)).Ok());
    EXPECT_EQ(d.ReadWord(ReadParameter(1, {3, 0})), 6000);
    EXPECT_TRUE(d.Send(WriteParameter(1, {15, 6}, 1113)).exception);
}

// Only standard output is captured. Some names end in a space so that a bare word such as "none"
// cannot match inside a longer word in the help text.
TEST(KelmoraDrive, HelpNamesEveryFaultKind) {
    pid_t pid;
    int out = -1;
    ASSERT_EQ(Spawn({kDrive, "--help"}, &pid, &out), 0);
    std::string help = ReadAll(out);
    EXPECT_EQ(WaitExit(pid), 0);
    for (const char* kind : {"none ", "late:MS", "lrc ", "lower ", "exception:CODE", "long:BYTES",
                             "silent-after:N", "echo ", "noise:N", "twice:MS", "busy:MS", "station:N",
                             "drop-write:REG", "cut:N", "spoil:PCT", "keypad:VALUE"})
        EXPECT_NE(help.find(kind), std::string::npos) << kind;
}

// Each case passes one bad option after a device that cannot open. The program must exit with
// status 2 and print the expected text on standard error.
TEST(KelmoraDrive, RefusesBadArgumentsNamingThem) {
    struct Case {
        std::vector<std::string> args;
        const char* message;  // a part of what it says on standard error
    } cases[] = {
        {{"--fault", "exception:0x100"},
         "bad fault \"exception:0x100\": exception:CODE must be 1..255, not 0x100"},
        {{"--fault", "late:-500"}, "bad fault \"late:-500\": late:MS must be 1..60000, not -500"},
        {{"--fault", "station:300"}, "\"station:300\": station:N must be 0..255"},
        {{"--fault", "noise:0"}, "\"noise:0\": noise:N must be 1..1000"},
        {{"--fault", "busy"}, "\"busy\": busy needs a number"},
        {{"--fault", "twice:"}, "\"twice:\": twice needs a number"},
        {{"--fault", "twice:100ms"}, "\"twice:100ms\": twice:MS is not a number"},
        {{"--fault", "late:99999999999999999999"}, "late:MS must be 1..60000"},
        {{"--fault", "echo:1"}, "\"echo:1\": echo takes no number"},
        {{"--fault", "echo@0"}, "\"echo@0\": @STATION must be 1..255"},
        {{"--fault", "lrc#0x10000"}, "#REGISTER must be 0..65535"},
        {{"--fault", "none*0"}, "*TIMES must be 1..1000000"},
        {{"--fault", "late:5@1@2"}, "\"late:5@1@2\": '@' given twice"},
        {{"--fault", "sometimes"}, "unknown kind \"sometimes\""},
        {{"--fault", "drop-write:0x10000"}, "\"drop-write:0x10000\": drop-write:REG must be 0..65535"},
        {{"--stations", "1,300"}, "--stations: \"1,300\""},
        {{"--stations", "1-x"}, "--stations: \"1-x\""},
        {{"--stations", ""}, "--stations: \"\""},
        {{"--baud", "1200"}, "--baud: \"1200\""},
        {{"--turnaround", "-5"}, "--turnaround: \"-5\""},
        {{"--turnaround", "40@0"}, "--turnaround: \"40@0\" is not MS or MS@STATION"},
        {{"--turnaround", "40@7"}, "station 7 is not on the bus"},
        {{"--model", "70000"}, "--model: \"70000\""},
        {{"--analog", "1,2,3x"}, "--analog needs V3,V4,V5, each 0..65535, not \"1,2,3x\""},
        {{"--analog", "1,2"}, "--analog needs"},
        {{"--fault"}, "--fault needs a value"},
        {{"--trip", "0@1"}, "--trip: \"0@1\" is not CODE@STATION[:AFTER_S]"},
        {{"--trip", "5"}, "--trip: \"5\""},
        {{"--trip", "5@1:-3"}, "--trip: \"5@1:-3\""},
        {{"--trip", "5@7"}, "--trip: station 7 is not on the bus"},
        {{"--tcp", "4001"}, "--tcp: \"4001\" is not HOST:PORT"},
        {{"--tcp", "127.0.0.1:65536"}, "needs a port of 0..65535"},
        {{"--tcp", "::1:4001"}, "IPv6 address without brackets"},
        {{"--tcp", "[::1]4001"}, "is not [IPV6]:PORT"},
        {{"--fault", "keypad:5"}, "keypad needs the register"},
    };
    for (const Case& c : cases) {
        // The trace names the option and its value, if there is one, so a failing case can be
        // found among the many run in one test.
        SCOPED_TRACE(c.args[0] + " " + (c.args.size() > 1 ? c.args[1] : ""));
        // A device that cannot open: an argument wrongly taken ends in status 1, not in a hang.
        std::vector<std::string> args = {kDrive, "--device", "/nonexistent/kelmora-tty"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        pid_t pid;
        int err = -1;
        ASSERT_EQ(Spawn(args, &pid, nullptr, &err), 0);
        std::string said = ReadAll(err);
        // Status 2 marks a refused argument. An argument accepted by mistake would reach the
        // device, fail to open it and end with status 1.
        EXPECT_EQ(WaitExit(pid), 2);
        EXPECT_NE(said.find(c.message), std::string::npos) << said;
    }
}

// The link path carries this process's id, so runs in parallel do not share a link.
TEST(KelmoraDrive, ServesItsStationsThroughTheLinkItMakes) {
    std::string link = ::testing::TempDir() + "kelmora-com-" + std::to_string(getpid());
    pid_t pid;
    int out = -1;
    ASSERT_EQ(Spawn({kDrive, "--stations", "1-3", "--link", link, "--model", "405", "--fault", "exception:0x53@3"},
                    &pid, &out),
              0);
    char path[256] = {};
    // A single read is taken to hold the first output line. The test only checks that the text
    // begins with "/dev/pts/".
    ssize_t n = read(out, path, sizeof path - 1);  // the first line is the device path
    close(out);
    ASSERT_GT(n, 0);
    EXPECT_EQ(std::string(path).find("/dev/pts/"), 0u) << path;
    // Waits up to 100 × 10 ms = 1 s for the emulator to create its link.
    for (int i = 0; i < 100 && !std::filesystem::is_symlink(link); ++i) std::this_thread::sleep_for(10ms);
    ASSERT_TRUE(std::filesystem::is_symlink(link));

    ::setenv("KELMORA_COM4", link.c_str(), 1);
    CommPg comm;
    ASSERT_EQ(comm.OpenPort(4, LinkSettings{}), OpenPortResult::Opened);
    ::unsetenv("KELMORA_COM4");
    ASSERT_TRUE(comm.StartReader());
    EXPECT_TRUE(comm.Send(ProbeStation(2), 2).Ok());
    // Station 4 is not among 1-3, so its probe times out instead of failing.
    EXPECT_TRUE(comm.Send(ProbeStation(4), 2).timedOut);
    ASSERT_TRUE(comm.Send(ReadHorsepowerCode(1)).Ok());
    EXPECT_EQ(comm.ReplyWord(0), 405);
    // The exception fault is bound to station 3 only, so station 3's version read must fail with
    // code 0x53 while station 1 above answers normally.
    EXPECT_TRUE(comm.Send(ReadVersion(3)).exception);
    EXPECT_EQ(comm.ReplyExceptionCode(), 0x53);
    comm.ClosePort();

    // SIGTERM must end the emulator with status 0 and remove its link.
    kill(pid, SIGTERM);
    EXPECT_EQ(WaitExit(pid), 0);
    EXPECT_FALSE(std::filesystem::exists(link)) << "the link goes with the emulator";
}

// The bus is driven directly, without a line. A nullptr reply means Handle must return no reply at
// all.
TEST(DriveBus, RequestsTheDriveRefusesOrIgnores) {
    DriveBus bus;
    bus.AddStation(1, DriveIdentity{});
    auto frame = FrameOf;
    struct Case {
        std::string request;
        const char* reply;  // nullptr: no reply
    } cases[] = {
        {frame({1, 0x05, 0x00, 0x01, 0xFF, 0x00}), ":01855129\r\n"},             // no such function
        {frame({1, 0x08, 0x00, 0x01, 0x12, 0x34}), ":018851" "26" "\r\n"},       // other diagnostics
        {frame({1, 0x10, 0x00, 0x10, 0x00, 0x02, 0x02, 0x00, 0x01}), ":0190531C\r\n"},  // count 2, 1 word
        {frame({1, 0x03, 0x00, 0x87}), ":018353" "29" "\r\n"},                // too short
        {frame({1, 0x03, 0x00, 0x87, 0x00, 0x7E}), ":018353" "29" "\r\n"},    // 126 registers
        {frame({2, 0x03, 0x00, 0x87, 0x00, 0x01}), nullptr},                     // absent station
        {frame({0, 0x03, 0x00, 0x87, 0x00, 0x01}), nullptr},                     // station 0 never answers
        {":010300870001" "75" "\r\n", nullptr},                                   // wrong LRC
        {":010300870001" "74" "\n", nullptr},                                     // no CR
        {":0103008700010" "74" "\r\n", nullptr},                                   // odd digits
        {frame({1, 0x03, 0x00, 0x87, 0x00, 0x01}), ":01030200E6" "14" "\r\n"},  // 230
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.request);
        // The current time is passed because Handle takes the time of the request, which the busy
        // tests rely on.
        auto r = bus.Handle(c.request, std::chrono::steady_clock::now()).reply;
        if (!c.reply) {
            EXPECT_FALSE(r.has_value());
            continue;
        }
        ASSERT_TRUE(r.has_value());
        EXPECT_EQ(r->bytes, c.reply);
        // Each reply that is sent must also pass CheckReply as a well-formed frame.
        EXPECT_FALSE(CheckReply(r->bytes.data(), static_cast<int>(r->bytes.size())).badFrame);
    }
}

// Each text has the form KIND[:VALUE][@STATION][#REGISTER][*TIMES]. When a part is absent, the
// cases expect station 0, register -1 and times -1. Values may be written in hex, so "busy:0x3E8"
// gives 1000.
TEST(DriveBus, FaultSpecifications) {
    struct Case {
        const char* text;
        bool ok;
        FaultKind kind;
        int value, station, reg, times;
    } cases[] = {
        {"late:600@1#0x87*2", true, FaultKind::LateReply, 600, 1, 0x87, 2},
        {"none", true, FaultKind::NoReply, 0, 0, -1, -1},
        {"exception:0x52#152", true, FaultKind::Exception, 0x52, 0, 152, -1},
        {"silent-after:10@2", true, FaultKind::SilentAfter, 10, 2, -1, -1},
        {"long:300*1", true, FaultKind::LongReply, 300, 0, -1, 1},
        {"lower@3", true, FaultKind::LowerCaseHex, 0, 3, -1, -1},
        {"echo@2*5", true, FaultKind::Echo, 0, 2, -1, 5},
        {"noise:1000#0x10", true, FaultKind::Noise, 1000, 0, 0x10, -1},
        {"twice:0", true, FaultKind::Twice, 0, 0, -1, -1},
        {"busy:0x3E8@254", true, FaultKind::Busy, 1000, 254, -1, -1},
        {"station:0@1#0xFFFF*1000000", true, FaultKind::WrongStation, 0, 1, 0xFFFF, 1000000},
        {"station:255", true, FaultKind::WrongStation, 255, 0, -1, -1},
        {"exception:1", true, FaultKind::Exception, 1, 0, -1, -1},
        {"drop-write:0x001A@2*1", true, FaultKind::DropWrite, 0x1A, 2, -1, 1},
        {"drop-write:65535", true, FaultKind::DropWrite, 0xFFFF, 0, -1, -1},
        {"drop-write", false, FaultKind::NoReply, 0, 0, -1, -1},
        {"drop-write:-1", false, FaultKind::NoReply, 0, 0, -1, -1},
        {"late", false, FaultKind::NoReply, 0, 0, -1, -1},
        {"late:abc", false, FaultKind::NoReply, 0, 0, -1, -1},
        {"slow:5", false, FaultKind::NoReply, 0, 0, -1, -1},
        {"lrc@x", false, FaultKind::NoReply, 0, 0, -1, -1},
        {"exception:0", false, FaultKind::NoReply, 0, 0, -1, -1},
        {"long:10", false, FaultKind::NoReply, 0, 0, -1, -1},
        {"silent-after:-1", false, FaultKind::NoReply, 0, 0, -1, -1},
        {"noise:1001", false, FaultKind::NoReply, 0, 0, -1, -1},
        {"twice:-1", false, FaultKind::NoReply, 0, 0, -1, -1},
        {"busy:0", false, FaultKind::NoReply, 0, 0, -1, -1},
        {"station:-1", false, FaultKind::NoReply, 0, 0, -1, -1},
        {"station:0x", false, FaultKind::NoReply, 0, 0, -1, -1},
        {"station: 5", false, FaultKind::NoReply, 0, 0, -1, -1},
        {"late:+5", false, FaultKind::NoReply, 0, 0, -1, -1},
        {"echo@256", false, FaultKind::NoReply, 0, 0, -1, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        FaultRule f;
        std::string error;
        ASSERT_EQ(ParseFaultRule(c.text, f, &error), c.ok);
        // For refused texts only a non-empty error is required. The fields of f are not checked.
        if (!c.ok) {
            EXPECT_FALSE(error.empty());
            continue;
        }
        EXPECT_EQ(f.kind, c.kind);
        EXPECT_EQ(f.value, c.value);
        EXPECT_EQ(f.station, c.station);
        EXPECT_EQ(f.reg, c.reg);
        EXPECT_EQ(f.times, c.times);
    }
}

TEST(DriveLine, WhatARawClientHearsUnderEachFault) {
    const std::string version1 = ReadOne(1, kRegVersion), model1 = ReadOne(1, kRegHorsepowerCode);
    const std::string version2 = ReadOne(2, kRegVersion), absent = ReadOne(5, kRegVersion);
    const std::string broadcast = FrameOf({0, kWriteSingle, 0x01, 0x02, 0x0B, 0xB8});
    const std::string badLrc = ":010300870001FF\r\n";
    const std::string v1 = WordReply(1, 230), m1 = WordReply(1, 201), v2 = WordReply(2, 230);
    // Uses the length constructor because kNoiseBytes may hold zero bytes, which would cut a
    // C-string copy short.
    const std::string noise(kNoiseBytes, sizeof kNoiseBytes);
    struct Case {
        std::vector<const char*> faults;
        std::string requests;  // sent in one write
        std::string heard;
        int listenMs = 250;
    } cases[] = {
        {{"echo"}, version1, version1 + v1},
        {{"echo"}, absent, absent},
        {{"echo"}, broadcast, broadcast},
        {{"echo"}, badLrc, badLrc},
        {{"echo", "none"}, version1, version1},
        // Requests sent back to back: every echo is out before the first reply's turnaround.
        {{"echo*1"}, version1 + version1, version1 + v1 + v1},
        {{"echo@2"}, version1, v1},
        {{"echo@2"}, version2, version2 + v2},
        {{"echo#0x86"}, version1 + model1, model1 + v1 + m1},
        {{"noise:8"}, version1, std::string("\x00\xFF?\x80\rA\x00\xFF", 8) + v1},
        {{"noise:700"}, version1, [&] {
             // noise:700 repeats kNoiseBytes until there are at least 700 bytes and keeps exactly
             // 700, followed by the reply.
             std::string n;
             while (n.size() < 700) n += noise;
             return n.substr(0, 700) + v1;
         }()},
        {{"noise:3*1"}, version1 + version1, noise.substr(0, 3) + v1 + v1},
        {{"station:7"}, version1, ":07030200E60E\r\n"},
        {{"station:0xAB", "lower"}, version1, ":ab030200e66a\r\n"},
        {{"station:7#0x86"}, version1 + model1, v1 + WordReply(7, 201)},
        {{"station:2@1"}, version1 + version2, v2 + v2},
        {{"exception:0x52", "station:9"}, version1, FrameOf({9, 0x83, 0x52})},
        {{"twice:0"}, version1, v1 + v1},
        // The second copy comes after the answer to the next request: a stale frame in its place.
        {{"twice:60*1"}, version1 + model1, v1 + m1 + v1},
        {{"busy:300@1"}, version1 + model1 + version2, v2 + v1, 700},
        {{"busy:300*1", "echo"}, version1 + model1, version1 + model1 + v1, 700},
    };
    for (const Case& c : cases) {
        std::string name;
        for (const char* f : c.faults) name += std::string(f) + " ";
        SCOPED_TRACE(name);
        // Each case gets a new emulator with stations 1 and 2, so faults and counts from one case
        // never carry into the next.
        RawLine line(PacedBus({1, 2}), c.faults);
        ASSERT_TRUE(line.Ok());
        RawClient& client = *line.client;
        client.Send(c.requests);
        client.Listen(std::chrono::milliseconds(c.listenMs));
        EXPECT_EQ(client.heard, c.heard);
    }
}

TEST(DriveLine, EchoIsPacedWithTheRequestAndTheReplyFollowsTheTurnaround) {
    // At 4800 baud, the 17-character request and the 15-character reply make the timing gaps large
    // enough to measure.
    DriveServerOptions o = PacedBus({1});
    o.pacing = true;
    o.baudRate = 4800;  // 2.08 ms a character
    o.turnaround = 200ms;
    RawLine line(o, {"echo"});
    ASSERT_TRUE(line.Ok());
    RawClient& client = *line.client;
    const std::string request = ReadOne(1, kRegVersion);
    auto t0 = Clock::now();
    client.Send(request);
    // Stops after 2 × 17 − 2 = 32 bytes, the 17 echoed bytes plus the 15-byte reply.
    client.Listen(1s, 2 * request.size() - 2);
    ASSERT_EQ(client.heard, request + WordReply(1, 230));
    EXPECT_LT(client.At(0, t0), 150ms) << "the echo starts with the request";
    EXPECT_GE(client.At(request.size() - 1, t0), 30ms) << "17 characters at 4800 baud take 35 ms";
    // About 35 ms for the request plus the 200 ms turnaround is 235 ms, so at least 230 ms.
    EXPECT_GE(client.At(request.size(), t0), 230ms) << "request, then the turnaround, then the reply";
}

// The first part checks that the duplicate reply follows the first after roughly the 300 ms gap.
// The second part checks that a one-shot busy station ignores requests for 400 ms while station 2
// still answers.
TEST(DriveLine, TwiceSendsTheCopyAfterTheGapAndBusyIgnoresTheStationMeanwhile) {
    const std::string version1 = ReadOne(1, kRegVersion), v1 = WordReply(1, 230);
    {
        RawLine line(PacedBus({1}), {"twice:300"});
        ASSERT_TRUE(line.Ok());
        RawClient& client = *line.client;
        auto t0 = Clock::now();
        client.Send(version1);
        client.Listen(1500ms, 2 * v1.size());
        ASSERT_EQ(client.heard, v1 + v1);
        EXPECT_LT(client.At(0, t0), 200ms);
        EXPECT_GE(client.At(v1.size(), t0), 300ms);
        // The gap is measured between the last byte of the first copy and the first byte of the
        // second. The upper bound allows for scheduling.
        auto gap = client.times[v1.size()] - client.times[v1.size() - 1];
        EXPECT_GE(gap, 250ms);
        EXPECT_LT(gap, 700ms);
    }
    {
        // busy:400@1*1 makes station 1 busy once, for 400 ms from the version request. The
        // horsepower request sent 150 ms later falls inside that time and gets no answer.
        RawLine line(PacedBus({1, 2}), {"busy:400@1*1"});
        ASSERT_TRUE(line.Ok());
        RawClient& client = *line.client;
        auto t0 = Clock::now();
        client.Send(version1);
        std::this_thread::sleep_for(150ms);
        client.Send(ReadOne(1, kRegHorsepowerCode) + ReadOne(2, kRegVersion));
        client.Listen(900ms);
        ASSERT_EQ(client.heard, WordReply(2, 230) + v1) << "station 1 ignores it while busy";
        EXPECT_LT(client.At(0, t0), 400ms) << "station 2 is not busy";
        EXPECT_GE(client.At(v1.size(), t0), 400ms);
        // The busy time is over: station 1 answers at once.
        client.heard.clear();
        client.times.clear();
        auto t1 = Clock::now();
        client.Send(version1);
        client.Listen(1s, v1.size());
        EXPECT_EQ(client.heard, v1);
        EXPECT_LT(client.At(0, t1), 200ms);
    }
}

// Explicit times replace waiting. A request at 399 ms is still ignored. One at exactly 400 ms is
// answered and, with no *TIMES limit, starts a new 400 ms delay.
TEST(DriveBus, BusyTimeRunsFromTheRequestForItsMilliseconds) {
    DriveBus bus;
    bus.AddStation(1, DriveIdentity{});
    bus.AddStation(2, DriveIdentity{});
    bus.AddFault(Faults({"busy:400@1"})[0]);
    auto t0 = Clock::now();
    auto first = bus.Handle(ReadOne(1, kRegVersion), t0).reply;
    ASSERT_TRUE(first);
    EXPECT_EQ(first->delay, 400ms);
    EXPECT_FALSE(bus.Handle(ReadOne(1, kRegHorsepowerCode), t0 + 399ms).reply);
    auto other = bus.Handle(ReadOne(2, kRegVersion), t0 + 100ms).reply;
    ASSERT_TRUE(other);
    EXPECT_EQ(other->delay, 0ms);
    auto next = bus.Handle(ReadOne(1, kRegHorsepowerCode), t0 + 400ms).reply;
    ASSERT_TRUE(next) << "busy until 400 ms after the request, not longer";
    EXPECT_EQ(next->delay, 400ms) << "and the fault strikes again";
    bus.ClearFaults();
    auto cleared = bus.Handle(ReadOne(1, kRegVersion), t0 + 500ms).reply;
    ASSERT_TRUE(cleared) << "clearing the faults ends the busy time";
    EXPECT_EQ(cleared->delay, 0ms);
}

TEST(DriveLine, BlockedOutputWaitsWithoutSpinningAndStillStops) {
    // Unpaced: 160 kB would take 42 s at 38400 baud, and the test is about the full buffer.
    RawLine line(UnpacedBus({1}), {"long:4095"});
    ASSERT_TRUE(line.Ok());
    RawClient& client = *line.client;
    std::string burst;
    for (int i = 0; i < 40; ++i) burst += ReadOne(1, kRegVersion);
    // 40 replies of 4095 bytes: far more than the pseudo-terminal holds while nobody reads.
    client.Send(burst);
    std::this_thread::sleep_for(300ms);
    double cpu0 = ProcessCpuSeconds();
    auto wall0 = Clock::now();
    std::this_thread::sleep_for(1s);
    double cpu = ProcessCpuSeconds() - cpu0;
    double wall = std::chrono::duration<double>(Clock::now() - wall0).count();
    // If the server waits properly while the pseudo-terminal is full, it uses less than a tenth of
    // one core's time over the measured second.
    EXPECT_LT(cpu, 0.1 * wall) << "the server spins while its line is full";

    // Nothing was lost or torn while the line was full.
    client.Listen(10s, 40 * 4095);
    ASSERT_EQ(client.heard.size(), 40u * 4095);
    // Every reply is compared with the first. Bytes 4093 and 4094 must be "\r\n", the end of the
    // first frame, so no reply was cut or merged with another.
    for (std::size_t i = 1; i < 40; ++i)
        EXPECT_EQ(client.heard.compare(i * 4095, 4095, client.heard, 0, 4095), 0) << i;
    EXPECT_EQ(client.heard.substr(4093, 2), "\r\n");

    // Full again: Stop still comes back at once.
    client.Send(burst);
    std::this_thread::sleep_for(300ms);
    auto t = Clock::now();
    line.server.Stop();
    // Stop must return within 500 ms even though the line is full again.
    EXPECT_LT(Clock::now() - t, 500ms);
}

// A drive trips at once or after a while, and the command word's fault reset clears it.
TEST(DriveLine, TripsComeWhenToldAndAbnormityResetClearsThem) {
    DriveServerOptions o = PacedBus({1, 2});
    // Each trip is a code, a station and a delay: code 7 on station 1 at once, and code 9 on
    // station 2 after 300 ms.
    o.trips = {{7, 1, std::chrono::milliseconds(0)}, {9, 2, std::chrono::milliseconds(300)}};
    PtyDrive d(o);
    ASSERT_TRUE(d.started);
    const auto faultOf = [&](int station) {
        EXPECT_TRUE(d.Send(ReadDriveStatus(station), 1).Ok());
        // The fault code is the low byte of drive status word 1.
        return d.comm.ReplyWord(1) & 0xFF;
    };
    EXPECT_EQ(faultOf(1), 7);
    EXPECT_EQ(faultOf(2), 0);
    std::this_thread::sleep_for(400ms);
    EXPECT_EQ(faultOf(2), 9);
    // The fault reset goes only to station 1, so station 2 must keep code 9.
    ASSERT_TRUE(d.Send(SendCommandWord(1, kCmdFaultReset), 1).Ok());
    EXPECT_EQ(faultOf(1), 0);
    EXPECT_EQ(faultOf(2), 9);
}

// A regular file, a symlink to that file and a directory must each be refused as the link path,
// with an error naming the path, and must be left unchanged. A stale link to a pseudo-terminal is
// replaced and then removed on Stop.
TEST(KelmoraDrive, TheLinkReplacesOnlyALinkToAPseudoTerminal) {
    namespace fs = std::filesystem;
    const fs::path dir = fs::path(::testing::TempDir()) / ("kelmora-link-" + std::to_string(getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    const fs::path file = dir / "notes.txt", other = dir / "to-notes", stale = dir / "com1";
    std::ofstream(file) << "keep";
    fs::create_symlink(file, other);
    fs::create_symlink("/dev/pts/9999", stale);  // an earlier run's link

    for (const fs::path& taken : {file, other, dir}) {
        SCOPED_TRACE(taken.string());
        DriveServerOptions o = PacedBus();
        o.linkPath = taken.string();
        DriveServer server(o);
        std::string error;
        EXPECT_FALSE(server.Start(&error));
        EXPECT_NE(error.find(taken.string()), std::string::npos) << error;
        // Stop is called after a failed Start as well, so the test covers that combination.
        server.Stop();
    }
    EXPECT_EQ(Slurp(file), "keep");
    EXPECT_EQ(fs::read_symlink(other), file);
    EXPECT_TRUE(fs::is_directory(dir));

    DriveServerOptions o = PacedBus();
    o.linkPath = stale.string();
    DriveServer server(o);
    ASSERT_TRUE(server.Start());
    EXPECT_EQ(fs::read_symlink(stale).string(), server.DevicePath());
    server.Stop();
    // symlink_status looks at the link itself, not its target, so this checks that the link was
    // removed.
    EXPECT_FALSE(fs::exists(fs::symlink_status(stale)));
    fs::remove_all(dir);
}

TEST(DriveLine, TcpRepliesAreBoundedAndNeverGoToTheNextClient) {
    DriveServerOptions o;
    o.stations = {1};
    // The delay fault below hits the first register 0x87 read once, holding back the first
    // client's reply for 300 ms.
    o.turnaround = 1ms;  // paced at 38400 baud: a one-word reply takes about 4 ms on the line
    // Port 0 lets the system choose a free port. The test reads the actual address back from
    // DevicePath.
    o.tcp = ":0";
    o.faults = Faults({"late:300#0x87*1"});
    DriveServer server(o);
    ASSERT_TRUE(server.Start());
    // No host listens on this machine only, and the address printed is one to connect to.
    ASSERT_EQ(server.DevicePath().rfind("tcp://127.0.0.1:", 0), 0u) << server.DevicePath();

    // A client that leaves while its late reply waits: the next client hears only its own answers.
    {
        RawClient first = RawClient::Tcp(server.DevicePath());
        ASSERT_TRUE(first.Ok());
        first.Send(ReadOne(1, kRegVersion));
        first.Listen(50ms);
        // Within 50 ms the delayed reply has not arrived. The client is then destroyed and its
        // connection closed while that reply is still pending.
        EXPECT_EQ(first.heard, "");
    }
    std::this_thread::sleep_for(50ms);
    RawClient second = RawClient::Tcp(server.DevicePath());
    ASSERT_TRUE(second.Ok());
    second.Send(ReadOne(1, kRegHorsepowerCode));
    second.Listen(600ms);
    // The second client must hear only its own horsepower reply, 201, and not the first client's
    // delayed version reply.
    EXPECT_EQ(second.heard, WordReply(1, 201));

    // A client that sends far more than the line can answer gets at most the queue's worth.
    std::string burst;
    for (int i = 0; i < 300; ++i) burst += ReadOne(1, kRegHorsepowerCode);
    second.heard.clear();
    second.Send(burst);
    second.Listen(2000ms);
    // Replies are counted as whole fixed-size frames. The bounds allow up to 20 replies beyond
    // kMaxPendingReplies and require at least half of it.
    const std::size_t replies = second.heard.size() / WordReply(1, 201).size();
    EXPECT_LE(replies, DriveServer::kMaxPendingReplies + 20);
    EXPECT_GE(replies, DriveServer::kMaxPendingReplies / 2);
}

TEST(DriveLine, TcpTakesABracketedIpv6Address) {
    DriveServerOptions o = PacedBus();
    o.tcp = "[::1]:0";
    DriveServer server(o);
    std::string error;
    // The test is skipped instead of failed when the machine cannot bind the IPv6 loopback.
    if (!server.Start(&error)) GTEST_SKIP() << "no IPv6 loopback here: " << error;
    ASSERT_EQ(server.DevicePath().rfind("tcp://[::1]:", 0), 0u) << server.DevicePath();
    CommPg comm;
    ASSERT_EQ(comm.OpenDevice(server.DevicePath(), LinkSettings{}), OpenPortResult::Opened) << comm.OpenError();
    ASSERT_TRUE(comm.StartReader());
    ASSERT_TRUE(comm.Send(ReadHorsepowerCode(1)).Ok());
    EXPECT_EQ(comm.ReplyWord(0), 201);
    comm.ClosePort();
}
