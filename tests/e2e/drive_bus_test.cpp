// kelmora-drive as the program meets it: programs written and read back through the line, the
// ladder run on the drive, the command word, the motor, and the emulator as a program of its own.
#include "support/pty_drive.h"

#include "link/register_map.h"
#include "link/register_packing.h"

#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

using namespace std::chrono_literals;

extern char** environ;

namespace {
void WriteProgram(PtyDrive& d, const LadderProgram& p, int upperLimit) {
    for (int n = 1; n <= kLadderBlocks; ++n) ASSERT_TRUE(d.Send(WriteLadderBlock(1, n, PackLadderBlock(p, n))).Ok());
    for (int k = 0; k < kFunctionBlockKinds; ++k) {
        auto kind = static_cast<FunctionBlockKind>(k);
        for (int n = 1; n <= kReachableBlocks[static_cast<std::size_t>(k)]; ++n) {
            FunctionBlockWords w = PackFunctionBlock(kind, p.blocks.Record(kind, n), upperLimit);
            ASSERT_TRUE(d.Send(WriteFunctionBlock(1, kind, n, 0, w.words.data(), TransferWords(kind))).Ok());
        }
    }
}

LadderProgram ReadProgram(PtyDrive& d, int upperLimit) {
    LadderProgram p;
    for (int n = 1; n <= kLadderBlocks; ++n) {
        EXPECT_TRUE(d.Send(ReadLadderBlock(1, n)).Ok());
        LadderBlockWords w{};
        for (int k = 0; k < kLadderBlockWords; ++k) w[static_cast<std::size_t>(k)] = d.comm.ReplyWord(k);
        UnpackLadderBlock(w, n, p);
    }
    for (int k = 0; k < kFunctionBlockKinds; ++k) {
        auto kind = static_cast<FunctionBlockKind>(k);
        for (int n = 1; n <= kReachableBlocks[static_cast<std::size_t>(k)]; ++n) {
            EXPECT_TRUE(d.Send(ReadFunctionBlock(1, kind, n, 0, TransferWords(kind))).Ok());
            std::uint16_t w[6] = {};
            for (int i = 0; i < TransferWords(kind); ++i) w[i] = d.comm.ReplyWord(i);
            UnpackFunctionBlock(kind, w, TransferWords(kind), upperLimit, p.blocks.Record(kind, n));
        }
    }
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
    p.blocks.Timer(1).SetPreset1(3);
    p.blocks.Counter(2).SetPreset(42);
    p.blocks.ControlBlock(3).SetFrequency1(4550);
    p.blocks.AnalogCompare(1).SetModeAndSource(2, 4);
    p.blocks.AnalogCompare(1).SetUnit(static_cast<int>(AnalogUnit::Freq));
    p.blocks.AnalogCompare(1).SetUpperLimit(3000);
    RefreshConnectors(p);
    return p;
}

int Spawn(const std::vector<std::string>& args, pid_t* pid, int* out = nullptr) {
    std::vector<char*> argv;
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    int pipefd[2] = {-1, -1};
    if (out) {
        if (pipe(pipefd) != 0) return -1;
        posix_spawn_file_actions_adddup2(&fa, pipefd[1], 1);
        posix_spawn_file_actions_addclose(&fa, pipefd[0]);
    }
    int rc = posix_spawn(pid, argv[0], &fa, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&fa);
    if (out) {
        close(pipefd[1]);
        *out = pipefd[0];
    }
    return rc;
}

int WaitExit(pid_t pid) {
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

const std::string kDrive = std::string(KELMORA_BIN_DIR) + "/kelmora-drive";
}  // namespace

TEST(DriveBus, ProgramWrittenIsProgramReadAndClearLadderEmptiesIt) {
    PtyDrive d(FastBus({1}));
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
    EXPECT_EQ(d.ReadWord(ReadRunState(1)) % 10, 1);
    ASSERT_TRUE(d.Send(ClearLadder(1)).Ok());
    EXPECT_EQ(d.ReadWord(ReadRunState(1)), 0) << "clearing stops the ladder";
    LadderProgram cleared = ReadProgram(d, 6000);
    LadderProgram empty;
    RefreshConnectors(empty);
    for (int l = 0; l < kLadderLines; ++l) EXPECT_EQ(cleared.lines[static_cast<std::size_t>(l)].bytes, empty.lines[static_cast<std::size_t>(l)].bytes) << l;
    EXPECT_EQ(cleared.blocks.Counter(2).bytes, DefaultRecord(FunctionBlockKind::Counter, 2).bytes);
}

TEST(DriveBus, TheDriveRunsItsLadderOnItsInputs) {
    PtyDrive d(FastBus({1}));
    ASSERT_TRUE(d.started);
    WriteProgram(d, SmallProgram(), 6000);
    ASSERT_TRUE(d.Send(WriteParameter(1, {8, 2}, 14)).Ok());  // relay R1 follows Q1
    ASSERT_TRUE(d.Send(RunLadder(1)).Ok());
    ASSERT_TRUE(d.Send(ForceInputs(1, 0x0100)).Ok());  // I1 on
    std::this_thread::sleep_for(900ms);
    ASSERT_TRUE(d.Send(ReadContactStatus(1)).Ok());
    EXPECT_EQ(d.comm.ReplyWord(1), 0x0100) << "I1";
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
    EXPECT_EQ(d.comm.ReplyWord(7) & 0x0100, 0);
    // Stopped, nothing is scanned.
    ASSERT_TRUE(d.Send(StopLadder(1)).Ok());
    EXPECT_EQ(d.ReadWord(ReadRunState(1)), 0);
}

TEST(DriveBus, CommandWordFrequencyStatusAndLiveValuesAgree) {
    PtyDrive d(FastBus({1}));
    ASSERT_TRUE(d.started);
    ASSERT_TRUE(d.Send(WriteParameter(1, {3, 2}, 5)).Ok());  // 0.5 s to the upper limit
    ASSERT_TRUE(d.Send(WriteParameter(1, {3, 3}, 5)).Ok());
    ASSERT_TRUE(d.Send(WriteFrequencyCommand(1, 3000)).Ok());
    EXPECT_TRUE(d.Send(WriteFrequencyCommand(1, 6001)).exception) << "above the upper limit";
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

TEST(DriveBus, ResettingTheParametersAndThePlcFromParameter1506) {
    PtyDrive d(FastBus({1}));
    ASSERT_TRUE(d.started);
    ASSERT_TRUE(d.Send(WriteParameter(1, {3, 0}, 4000)).Ok());
    ASSERT_TRUE(d.Send(WriteParameter(1, {15, 6}, 1110)).Ok());
    EXPECT_EQ(d.ReadWord(ReadParameter(1, {3, 0})), 5000) << "50 Hz factory setting";
    EXPECT_EQ(d.ReadWord(ReadParameter(1, {15, 6})), 0);
    ASSERT_TRUE(d.Send(WriteParameter(1, {15, 6}, 1111)).Ok());
    EXPECT_EQ(d.ReadWord(ReadParameter(1, {3, 0})), 6000);
    EXPECT_TRUE(d.Send(WriteParameter(1, {15, 6}, 1113)).exception);
}

TEST(KelmoraDrive, HelpAndBadArguments) {
    pid_t pid;
    ASSERT_EQ(Spawn({kDrive, "--help"}, &pid), 0);
    EXPECT_EQ(WaitExit(pid), 0);
    ASSERT_EQ(Spawn({kDrive, "--baud", "1200"}, &pid), 0);
    EXPECT_EQ(WaitExit(pid), 2);
    ASSERT_EQ(Spawn({kDrive, "--fault", "sometimes"}, &pid), 0);
    EXPECT_EQ(WaitExit(pid), 2);
}

TEST(KelmoraDrive, ServesItsStationsThroughTheLinkItMakes) {
    std::string link = ::testing::TempDir() + "kelmora-com-" + std::to_string(getpid());
    pid_t pid;
    int out = -1;
    ASSERT_EQ(Spawn({kDrive, "--stations", "1-3", "--link", link, "--model", "405", "--fault", "exception:0x53@3"},
                    &pid, &out),
              0);
    char path[256] = {};
    ssize_t n = read(out, path, sizeof path - 1);  // the first line is the device path
    close(out);
    ASSERT_GT(n, 0);
    EXPECT_EQ(std::string(path).find("/dev/pts/"), 0u) << path;
    for (int i = 0; i < 100 && !std::filesystem::is_symlink(link); ++i) std::this_thread::sleep_for(10ms);
    ASSERT_TRUE(std::filesystem::is_symlink(link));

    ::setenv("KELMORA_COM4", link.c_str(), 1);
    CommPg comm;
    ASSERT_EQ(comm.OpenPort(4, LinkSettings{}), OpenPortResult::Opened);
    ::unsetenv("KELMORA_COM4");
    ASSERT_TRUE(comm.StartReader());
    EXPECT_TRUE(comm.Send(ProbeStation(2), 2).Ok());
    EXPECT_TRUE(comm.Send(ProbeStation(4), 2).timedOut);
    ASSERT_TRUE(comm.Send(ReadHorsepowerCode(1)).Ok());
    EXPECT_EQ(comm.ReplyWord(0), 405);
    EXPECT_TRUE(comm.Send(ReadVersion(3)).exception);
    EXPECT_EQ(comm.ReplyExceptionCode(), 0x53);
    comm.ClosePort();

    kill(pid, SIGTERM);
    EXPECT_EQ(WaitExit(pid), 0);
    EXPECT_FALSE(std::filesystem::exists(link)) << "the link goes with the emulator";
}

TEST(DriveBus, RequestsTheDriveRefusesOrIgnores) {
    DriveBus bus;
    bus.AddStation(1, DriveIdentity{});
    auto frame = [](std::vector<std::uint8_t> b) { return EncodeFrame(b.data(), static_cast<int>(b.size())); };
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
        auto r = bus.Handle(c.request);
        if (!c.reply) {
            EXPECT_FALSE(r.has_value());
            continue;
        }
        ASSERT_TRUE(r.has_value());
        EXPECT_EQ(r->bytes, c.reply);
        EXPECT_FALSE(CheckReply(r->bytes.data(), static_cast<int>(r->bytes.size())).badFrame);
    }
}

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
        {"late", false, FaultKind::NoReply, 0, 0, -1, -1},
        {"late:abc", false, FaultKind::NoReply, 0, 0, -1, -1},
        {"slow:5", false, FaultKind::NoReply, 0, 0, -1, -1},
        {"lrc@x", false, FaultKind::NoReply, 0, 0, -1, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        FaultRule f;
        std::string error;
        ASSERT_EQ(ParseFaultRule(c.text, f, &error), c.ok);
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
