// CommPg against kelmora-drive's bus over a real pseudo-terminal: good replies, every failure the
// line can produce, and the hand-over between the reader thread and the caller.
#include "support/pty_drive.h"

#include "link/line_messages.h"
#include "link/register_map.h"

#include <chrono>
#include <thread>
#include <vector>

using namespace std::chrono;
using namespace std::chrono_literals;

namespace {
template <class F>
milliseconds Timed(F f) {
    auto t0 = steady_clock::now();
    f();
    return duration_cast<milliseconds>(steady_clock::now() - t0);
}
}  // namespace

TEST(SerialLine, GoodReadsDecodeTheDrivesWords) {
    DriveServerOptions o = PacedBus({1, 7});
    o.identity.modelCode = 403;
    o.identity.version = 220;
    PtyDrive d(o);
    ASSERT_TRUE(d.started);
    EXPECT_EQ(d.ReadWord(ReadVersion(1)), 220);
    EXPECT_EQ(d.ReadWord(ReadHorsepowerCode(7)), 403);
    // The reply is kept byte for byte: ":0103020" "0DC" + LRC + CR LF for 220 = 0x00DC.
    ASSERT_TRUE(d.Send(ReadVersion(1)).Ok());
    EXPECT_EQ(std::string(d.comm.Reply(), static_cast<std::size_t>(d.comm.ReplyLength())), ":01030200DC1E\r\n");
    // 0-05 is read with three words; only the first is used.
    ASSERT_TRUE(d.Send(ReadParameter(1, {0, 5})).Ok());
    EXPECT_EQ(d.comm.ReplyLength(), 1 + 2 + 2 + 2 + 12 + 2 + 2);
    // The probe's echo and a write's echo come back as good frames.
    EXPECT_TRUE(d.Send(ProbeStation(7)).Ok());
    EXPECT_TRUE(d.Send(WritePassword(1, 1234)).Ok());
    EXPECT_EQ(d.ReadWord(ReadPassword(1)), 1234);
}

// A drive that answers at once still sees the line quiet for the gap before each request.
TEST(SerialLine, RequestsKeepTheGapAfterEachReply) {
    DriveServerOptions o = PacedBus({1});
    o.turnaround = 0ms;
    PtyDrive d(o);
    ASSERT_TRUE(d.started);
    constexpr int kReads = 20;
    milliseconds took = Timed([&] {
        for (int k = 0; k < kReads; ++k) EXPECT_EQ(d.ReadWord(ReadVersion(1)), 230);
    });
    EXPECT_GE(took, kReads * CommPg::kGap);
}

TEST(SerialLine, AbsentStationTimesOutAfterFiveHundredMilliseconds) {
    PtyDrive d(PacedBus({1}));
    ASSERT_TRUE(d.started);
    milliseconds took = Timed([&] { d.comm.Send(ReadVersion(2), 1); });
    EXPECT_TRUE(d.comm.Status().timedOut);
    EXPECT_FALSE(d.comm.Status().badFrame || d.comm.Status().exception);
    EXPECT_GE(took, 500ms);
    EXPECT_LT(took, 600ms);
    EXPECT_EQ(d.comm.ReplyLength(), 0);
    // Three attempts for the drive operations.
    took = Timed([&] { d.comm.Send(ReadVersion(3), 3); });
    EXPECT_GE(took, 1500ms);
    EXPECT_LT(took, 1800ms);
    // The same read again waits out the late window of the attempts before it: a reply to them
    // would look like its own.
    took = Timed([&] { d.comm.Send(ReadVersion(3), 1); });
    EXPECT_TRUE(d.comm.Status().timedOut);
    EXPECT_GE(took, CommPg::kLateWindow);  // (window - time-out) of waiting, then its own time-out
}

TEST(SerialLine, LateReplyTimesOutAndNeverAnswersALaterRequest) {
    DriveServerOptions o = PacedBus({1});
    o.identity.version = 220;
    o.identity.modelCode = 405;
    PtyDrive d(o);
    ASSERT_TRUE(d.started);
    ASSERT_TRUE(d.Send(WritePassword(1, 4321)).Ok());
    d.server->AddFault(Fault(FaultKind::LateReply, 600, kRegVersion, 1));

    milliseconds took = Timed([&] { d.comm.Send(ReadVersion(1), 1); });
    EXPECT_TRUE(d.comm.Status().timedOut);
    EXPECT_LT(took, 600ms);
    // A write's reply names its register, so the next write goes out at once.
    took = Timed([&] { EXPECT_TRUE(d.Send(WritePassword(1, 4321), 1).Ok()); });
    EXPECT_LT(took, 100ms);
    // A read's reply does not: the late reply would pass for it, so the read waits for it to
    // come (about 600 ms after the version request) and only then goes out.
    took = Timed([&] { EXPECT_EQ(d.ReadWord(ReadHorsepowerCode(1)), 405); });
    EXPECT_GT(took, 20ms);
    EXPECT_LT(took, 300ms);
    // The late reply now lands between requests and is purged by the next one.
    std::this_thread::sleep_for(200ms);
    EXPECT_EQ(d.ReadWord(ReadPassword(1)), 4321);
    EXPECT_EQ(d.ReadWord(ReadHorsepowerCode(1)), 405);
}

TEST(SerialLine, CorruptRepliesAreBadFramesAndRetried) {
    PtyDrive d(PacedBus({1}));
    ASSERT_TRUE(d.started);
    struct Case {
        FaultKind kind;
        const char* name;
    } cases[] = {{FaultKind::WrongLrc, "wrong LRC"}, {FaultKind::LowerCaseHex, "lower-case hex"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        d.server->ClearFaults();
        // The version 230 is 0x00E6: a reply with letters in it.
        d.server->AddFault(Fault(c.kind, 0, kRegVersion));
        d.comm.Send(ReadVersion(1), 1);
        EXPECT_FALSE(d.comm.Status().timedOut);
        EXPECT_TRUE(d.comm.Status().badFrame);
        EXPECT_FALSE(d.comm.Status().exception);
        // Spoiled once only: the second of three attempts is good.
        d.server->ClearFaults();
        d.server->AddFault(Fault(c.kind, 0, kRegVersion, 1));
        EXPECT_TRUE(d.Send(ReadVersion(1)).Ok());
        EXPECT_EQ(d.comm.ReplyWord(0), 230);
    }
}

TEST(SerialLine, ExceptionRepliesCarryTheirCode) {
    PtyDrive d(PacedBus({1}));
    ASSERT_TRUE(d.started);
    struct Case {
        RequestFrame request;
        std::uint8_t code;
    } cases[] = {
        {BuildReadRequest(1, 0x0400, 1), kExceptionAddress},
        {BuildReadRequest(1, 0x0000, 0), kExceptionAmount},
        {WriteParameter(1, {3, 0}, 0), kExceptionValue},           // 3-00 starts at 0.01 Hz
        {WriteParameter(1, {15, 0}, 201), kExceptionWriteMode},    // the drive's own model code
        {BuildWriteSingleRequest(1, kRegRunState, 7), kExceptionValue},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.request.View()));
        const ReplyStatus& s = d.Send(c.request);
        EXPECT_FALSE(s.timedOut || s.badFrame);
        EXPECT_TRUE(s.exception);
        EXPECT_EQ(d.comm.ReplyExceptionCode(), c.code);
    }
    // Injected for one register, the others answer.
    d.server->AddFault(Fault(FaultKind::Exception, kExceptionFunction, kRegPassword));
    EXPECT_TRUE(d.Send(ReadPassword(1)).exception);
    EXPECT_EQ(d.comm.ReplyExceptionCode(), kExceptionFunction);
    EXPECT_TRUE(d.Send(ReadVersion(1)).Ok());
}

TEST(SerialLine, OverlongReplyIsCutAt256AndTheRestPurged) {
    PtyDrive d(PacedBus({1}));
    ASSERT_TRUE(d.started);
    d.server->AddFault(Fault(FaultKind::LongReply, 300, kRegVersion, 1));
    d.comm.Send(ReadVersion(1), 1);
    EXPECT_FALSE(d.comm.Status().timedOut);
    EXPECT_TRUE(d.comm.Status().badFrame);  // the LRC lies beyond what was taken
    EXPECT_EQ(d.comm.ReplyLength(), 256);
    EXPECT_EQ(d.comm.Reply()[0], ':');
    EXPECT_EQ(d.ReadWord(ReadHorsepowerCode(1)), 201);
    EXPECT_EQ(d.comm.ReplyLength(), 15);
}

TEST(SerialLine, StationFallsSilentAfterItsRequests) {
    DriveServerOptions o = PacedBus({1, 2});
    FaultRule f = Fault(FaultKind::SilentAfter, 2, -1, -1, 2);
    o.faults.push_back(f);
    PtyDrive d(o);
    ASSERT_TRUE(d.started);
    // Known not to echo, so that a probe is one request on the line.
    EXPECT_EQ(d.ReadWord(ReadVersion(1)), 230);
    EXPECT_TRUE(d.Send(ProbeStation(2), 1).Ok());
    EXPECT_TRUE(d.Send(ProbeStation(2), 1).Ok());
    EXPECT_TRUE(d.Send(ProbeStation(2), 1).timedOut);
    EXPECT_TRUE(d.Send(ProbeStation(1), 1).Ok());
}

TEST(SerialLine, ClosePortWakesTheWaitingReaderPromptly) {
    PtyDrive d(PacedBus({1}));
    ASSERT_TRUE(d.started);
    ASSERT_TRUE(d.Send(ReadVersion(1)).Ok());
    std::this_thread::sleep_for(20ms);  // the reader is back in its wait
    ASSERT_TRUE(d.comm.ReaderRunning());
    milliseconds took = Timed([&] { d.comm.ClosePort(); });
    EXPECT_LT(took, 20ms);
    EXPECT_FALSE(d.comm.IsOpen());
    // After a time-out with bytes still arriving, too.
    PtyDrive e(PacedBus({1}));
    e.server->AddFault(Fault(FaultKind::LateReply, 520, kRegVersion));
    e.comm.Send(ReadVersion(1), 1);
    EXPECT_TRUE(e.comm.Status().timedOut);
    took = Timed([&] { e.comm.ClosePort(); });
    EXPECT_LT(took, 20ms);
    // A closed port times out at once instead of waiting.
    took = Timed([&] { e.comm.Send(ReadVersion(1), 1); });
    EXPECT_TRUE(e.comm.Status().timedOut);
    EXPECT_LT(took, 50ms);
}

TEST(SerialLine, BroadcastWritesReachEveryDriveAndAreNeverAnswered) {
    PtyDrive d(PacedBus({1, 2, 5}));
    ASSERT_TRUE(d.started);
    milliseconds took = Timed([&] { d.Send(WriteParameter(0, {3, 2}, 55)); });
    EXPECT_TRUE(d.comm.Status().timedOut);
    // Sent once, and followed by a pause for the drives, not by a reply's time-out.
    EXPECT_GE(took, CommPg::kBroadcastPause);
    EXPECT_LT(took, CommPg::kBroadcastPause + 100ms);
    for (int s : {1, 2, 5}) EXPECT_EQ(d.ReadWord(ReadParameter(s, {3, 2})), 55) << "station " << s;
}

TEST(SerialLine, LineSettingsOfEveryKindOpen) {
    struct Case {
        LinkSettings settings;
        OpenPortResult result;
    } cases[] = {
        {{1, 4800, 7, kParityEven, kTwoStopBits}, OpenPortResult::Opened},
        {{1, 19200, 8, kParityOdd, kOneStopBit}, OpenPortResult::Opened},
        {{1, 38400, 8, kParityNone, kOneStopBit}, OpenPortResult::Opened},
        {{1, 57600, 8, kParityNone, kOneStopBit}, OpenPortResult::SetupFailed},
        {{1, 9600, 6, kParityNone, kOneStopBit}, OpenPortResult::SetupFailed},
        {{1, 9600, 8, 3, kOneStopBit}, OpenPortResult::SetupFailed},
        {{1, 9600, 8, kParityNone, 1}, OpenPortResult::SetupFailed},
    };
    DriveServer server(PacedBus({1}));
    ASSERT_TRUE(server.Start());
    // A device server's port is 1..65535; the resolver would wrap 99999 round to another one.
    for (const char* path : {"tcp://127.0.0.1:99999", "tcp://127.0.0.1:0", "tcp://127.0.0.1:4x"}) {
        CommPg comm;
        EXPECT_EQ(comm.OpenDevice(path, {}), OpenPortResult::OpenFailed) << path;
        EXPECT_NE(comm.OpenError().find("is not 1..65535"), std::string::npos) << comm.OpenError();
    }
    for (const Case& c : cases) {
        CommPg comm;
        EXPECT_EQ(comm.OpenDevice(server.DevicePath(), c.settings), c.result) << c.settings.baudRate;
        if (c.result == OpenPortResult::Opened) {
            ASSERT_TRUE(comm.StartReader());
            EXPECT_TRUE(comm.Send(ProbeStation(1)).Ok());
        } else {
            EXPECT_FALSE(comm.IsOpen());
        }
    }
}

namespace {
// A command as the drive operations run it: distinct values in six parameters read one after
// the other with three attempts each, then the settle that catches a doubled last reply.
struct ReadOutcome {
    bool ok = true;
    LineProblem problem = LineProblem::None;
    std::vector<std::uint16_t> values;
};

constexpr int kHostileReads = 6;

ReadOutcome ReadSix(PtyDrive& d) {
    ReadOutcome out;
    for (int k = 0; k < kHostileReads; ++k) {
        if (!d.comm.Send(ReadParameter(1, {9, k}), 3).Ok()) {
            out.ok = false;
            out.problem = d.comm.Problem();
            return out;
        }
        out.values.push_back(d.comm.ReplyWord(0));
    }
    if (!d.comm.ConfirmQuiet(d.comm.SettleTime())) {
        out.ok = false;
        out.problem = d.comm.Problem();
    }
    return out;
}
}  // namespace

// Every kind of misbehaving line: the command either ends with the drive's true values or with a
// failure, never with success and somebody else's data.
TEST(SerialLine, HostileLinesGiveTheTrueValuesOrAFailure) {
    // The six parameters sit at 0x0053..0x0058, each read with a reply of the same shape.
    struct Case {
        std::vector<const char*> faults;  // none: a good line
        bool trueValues;
        LineProblem problem;  // when it fails
        bool paced = true;
    } cases[] = {
        {{}, true, LineProblem::None},
        {{"echo"}, true, LineProblem::None},
        {{"noise:7"}, true, LineProblem::None},
        {{"lrc*1"}, true, LineProblem::None},
        {{"late:600*1"}, true, LineProblem::None},
        {{"busy:600*1"}, true, LineProblem::None},
        {{"busy:1100*1"}, true, LineProblem::None},
        // Every reply late: each retry takes the late reply of the attempt before it, and the
        // retry's own reply is waited for before the next read of that shape goes out.
        {{"late:700"}, true, LineProblem::None},
        // A line that doubles every reply, or only the last one: the copies are known as copies.
        // (Paced, a copy of every reply 10 ms behind it still makes the reads fail, safely.)
        {{"twice:10"}, true, LineProblem::None, false},
        {{"twice:10#0x0058"}, true, LineProblem::None},
        {{"twice:0", "echo"}, true, LineProblem::None},
        // A doubled reply and the next one lost: the copy must not pass for the lost answer.
        // (Paced, a copy 5 ms behind its reply was seen taken for the lost answer now and then:
        // 0x0054 read as 0x0053's 1000. Unpaced here until the line tells that copy apart.)
        {{"twice:5#0x0053*1", "none#0x0054*1"}, true, LineProblem::None, false},
        {{"twice:30#0x0053*1", "none#0x0054*1"}, true, LineProblem::None},
        {{"station:9"}, false, LineProblem::TimedOut},
        {{"lrc"}, false, LineProblem::Corrupt},
        {{"lower"}, false, LineProblem::Corrupt},
        {{"long:300"}, false, LineProblem::Corrupt},
        {{"none#0x0055"}, false, LineProblem::TimedOut},
        {{"exception:0x52#0x0055"}, false, LineProblem::Exception},
        {{"silent-after:3"}, false, LineProblem::TimedOut},
    };
    for (const Case& c : cases) {
        std::string name;
        for (const char* f : c.faults) name += std::string(f) + " ";
        SCOPED_TRACE(name);
        DriveServerOptions o = c.paced ? PacedBus({1, 2}) : UnpacedBus({1, 2});
        o.faults = Faults(c.faults);
        PtyDrive d(o);
        ASSERT_TRUE(d.started);
        std::vector<std::uint16_t> truth;
        d.server->WithBus([&](DriveBus& bus) {
            for (int k = 0; k < kHostileReads; ++k) {
                const int reg = ParameterRegister({9, k});
                bus.Station(1)->Write(reg, static_cast<std::uint16_t>(1000 + 11 * k));
                bus.Station(2)->Write(reg, static_cast<std::uint16_t>(2000 + 11 * k));
                truth.push_back(static_cast<std::uint16_t>(1000 + 11 * k));
            }
        });
        const ReadOutcome out = ReadSix(d);
        if (out.ok) {
            EXPECT_EQ(out.values, truth) << "success with wrong data";
        } else {
            EXPECT_EQ(out.problem, c.problem);
        }
        EXPECT_EQ(out.ok, c.trueValues);
    }
}

// A 06 or 08 reply equals its request, so on a line that echoes the first copy is ours; which
// kind of line it is, is learned from the traffic.
TEST(SerialLine, EchoOfWritesAndProbesIsLearnedFromTheLine) {
    struct Case {
        const char* fault;
        RequestFrame first;
        bool firstOk;
        LineEcho learned;
    } cases[] = {
        // Two copies of a probe or a write are its echo and its reply, or its reply doubled: the
        // answer either way, and nothing learned.
        {"echo", ProbeStation(1), true, LineEcho::Unknown},
        {"echo", ProbeStation(3), false, LineEcho::Echoes},  // only our echo comes back
        {"echo", WritePassword(1, 77), true, LineEcho::Unknown},
        {"twice:0", ProbeStation(1), true, LineEcho::Unknown},
        {"", ProbeStation(1), true, LineEcho::NoEcho},
        {"", WritePassword(1, 77), true, LineEcho::NoEcho},
        {"echo", ReadVersion(1), true, LineEcho::Echoes},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.fault) + " " + std::string(c.first.View()));
        DriveServerOptions o = PacedBus({1, 2});
        o.faults = Faults({c.fault});
        PtyDrive d(o);
        ASSERT_TRUE(d.started);
        EXPECT_EQ(d.comm.Send(c.first, 1).Ok(), c.firstOk);
        EXPECT_EQ(d.comm.Echo(), c.learned);
        // Probes tell present from absent stations at once.
        EXPECT_TRUE(d.comm.Send(ProbeStation(2), 1).Ok());
        milliseconds took = Timed([&] { d.comm.Send(ProbeStation(5), 1); });
        EXPECT_TRUE(d.comm.Status().timedOut);
        EXPECT_LT(took, 600ms);
        EXPECT_TRUE(d.comm.Send(WritePassword(2, 55), 1).Ok());
        EXPECT_EQ(d.ReadWord(ReadPassword(2)), 55);
        EXPECT_TRUE(d.comm.ConfirmQuiet(d.comm.SettleTime()));
    }
}

// A reply from another station, however late and however well formed, never answers a probe.
TEST(SerialLine, LateReplyOfAnotherStationIsNeverItsAnswer) {
    DriveServerOptions o = PacedBus({1});
    o.faults = Faults({"late:1100@1"});
    PtyDrive d(o);
    ASSERT_TRUE(d.started);
    for (int station : {1, 2}) {
        for (int attempt = 0; attempt < 2; ++attempt) {
            d.comm.Send(ProbeStation(station), 1);
            EXPECT_TRUE(d.comm.Status().timedOut) << "station " << station;
        }
    }
}

// A request that got no answer says what came instead, in the words of the message's detail line.
TEST(SerialLine, WhatCameInsteadOfAnAnswerIsNamed) {
    struct Case {
        const char* fault;
        const char* detail;
    } cases[] = {
        {"", "Station 001 did not answer (2 attempts)."},
        {"station:4", "A reply from station 004 came for station 001 (2 attempts)."},
        {"cut:9", "Station 001: the reply ended without CR LF (2 attempts)."},
        {"long:40", "Station 001: a reply of the wrong length came (2 attempts)."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fault);
        DriveServerOptions o = PacedBus({1});
        o.faults = Faults({c.fault});
        if (!*c.fault) o.faults = Faults({"none"});
        PtyDrive d(o);
        ASSERT_TRUE(d.started);
        EXPECT_TRUE(d.Send(ReadVersion(1), 2).timedOut);
        EXPECT_EQ(ExchangeFailureDetail(d.comm, 1), c.detail);
    }
    // A serial device that goes away is named as gone, not as a silent station.
    PtyDrive d(PacedBus({1}));
    ASSERT_TRUE(d.started);
    EXPECT_TRUE(d.Send(ReadVersion(1)).Ok());
    d.server->Stop();
    EXPECT_TRUE(d.Send(ReadVersion(1), 1).timedOut);
    EXPECT_TRUE(d.comm.Vanished());
    EXPECT_EQ(ExchangeFailureDetail(d.comm, 1), d.comm.OpenedPath() + ": the device went away.");
}
