// The drive service against the emulated bus on a pseudo-terminal: reads in runs and their
// fall-back, writes with their checks, the ladder both ways, the password, and hostile lines.
#include "ops/drive_service.h"

#include "link/register_map.h"
#include "link/line_messages.h"
#include "support/pty_drive.h"

#include <gtest/gtest.h>

#include <chrono>
#include <set>
#include <thread>

namespace {

int RegOf(int group, int index) { return ParameterRegister({group, index}); }

void SetParam(PtyDrive& bus, int station, int group, int index, std::uint16_t value) {
    bus.server->WithBus([&](DriveBus& b) { b.Station(station)->Write(RegOf(group, index), value); });
}

std::uint16_t ParamOnDrive(PtyDrive& bus, int station, int group, int index) {
    std::uint16_t v = 0;
    bus.server->WithBus([&](DriveBus& b) { b.Station(station)->Read(RegOf(group, index), v); });
    return v;
}

TEST(ParameterRuns, CoverEveryParameterOnceInTheFewestRunsOfConsecutiveParameterRegisters) {
    const auto& order = ParameterReadOrder();
    const std::vector<ParameterRun> runs = ParameterRuns();
    std::vector<int> seen(order.size(), 0);
    for (std::size_t r = 0; r < runs.size(); ++r) {
        const ParameterRun& run = runs[r];
        ASSERT_EQ(run.order.size(), static_cast<std::size_t>(run.count));
        EXPECT_GE(run.count, 1);
        EXPECT_LE(run.count, DriveService::kMaxRun);
        for (int k = 0; k < run.count; ++k) {
            const int i = run.order[static_cast<std::size_t>(k)];
            ++seen[static_cast<std::size_t>(i)];
            const ParameterCode code = order[static_cast<std::size_t>(i)];
            EXPECT_EQ(ParameterRegister(code), run.reg + k) << code.group << "-" << code.index;
            EXPECT_EQ(ParameterAtRegister(run.reg + k), code);
        }
        // Fewest requests: a run stops short of 12 only where the next register holds no parameter.
        if (r + 1 < runs.size() && run.count < DriveService::kMaxRun) {
            EXPECT_NE(runs[r + 1].reg, run.reg + run.count) << "run at " << run.reg;
        }
    }
    EXPECT_EQ(seen, std::vector<int>(order.size(), 1));
    // The old read stays available: one request a parameter, in read order.
    const std::vector<ParameterRun> single = ParameterRuns(1);
    ASSERT_EQ(single.size(), order.size());
    for (std::size_t i = 0; i < single.size(); ++i) EXPECT_EQ(single[i].order, std::vector<int>{static_cast<int>(i)});
}

class DriveServiceTest : public ::testing::Test {
protected:
    PtyDrive bus{PacedBus({1, 2})};
    DriveService service{bus.comm};
};

TEST_F(DriveServiceTest, FastReadGivesTheSameValuesAsOneByOneInFewerRequests) {
    DistinctParameters(bus, 1);
    SetParam(bus, 1, 3, 2, 4321);
    SetParam(bus, 1, 5, 7, 17);
    SetParam(bus, 1, 5, 8, 18);
    ParameterValues slow{}, fast{};
    const int before = bus.server->RequestsHandled();
    ParameterReadOptions one;
    one.oneByOne = true;
    ASSERT_EQ(service.ReadParameters(1, 230, slow, nullptr, one), DriveOutcome::Ok);
    const int slowRequests = bus.server->RequestsHandled() - before;
    int steps = 0;
    ASSERT_EQ(service.ReadParameters(1, 230, fast, [&](const TransferStep&) { return ++steps, true; }),
              DriveOutcome::Ok);
    const int fastRequests = bus.server->RequestsHandled() - before - slowRequests;
    EXPECT_EQ(slow, fast);
    EXPECT_EQ(fast[static_cast<std::size_t>(ReadOrderIndex({3, 2}))], 4321);
    EXPECT_EQ(fast[static_cast<std::size_t>(ReadOrderIndex({5, 7}))], 17);
    EXPECT_EQ(fast[static_cast<std::size_t>(ReadOrderIndex({5, 8}))], 18);
    // Each read ends with one probe whose answer comes after any stray reply.
    EXPECT_EQ(slowRequests, kParameterReadCount + 1);
    EXPECT_EQ(fastRequests, static_cast<int>(ParameterRuns().size()) + 1);
    EXPECT_EQ(steps, kParameterReadCount);  // progress still goes code by code
}

TEST_F(DriveServiceTest, ARefusedOrSilentRunFallsBackToSingleReads) {
    DistinctParameters(bus, 1);
    SetParam(bus, 1, 3, 2, 999);
    ParameterValues expected{};
    ParameterReadOptions one;
    one.oneByOne = true;
    ASSERT_EQ(service.ReadParameters(1, 230, expected, nullptr, one), DriveOutcome::Ok);
    struct Case {
        const char* name;
        FaultRule fault;
        int tries;  // requests the run took before the fall-back
    };
    // The fault hits every request that touches 3-02's register as many times as a run is tried.
    const Case cases[] = {
        {"refused", Fault(FaultKind::Exception, kExceptionAmount, RegOf(3, 2), 1), 1},
        {"silent", Fault(FaultKind::NoReply, 0, RegOf(3, 2), DriveService::kAttempts - 1),
         DriveService::kAttempts - 1},
    };
    const std::vector<ParameterRun> runs = ParameterRuns();
    int runLength = 0;
    for (const ParameterRun& run : runs)
        if (run.reg <= RegOf(3, 2) && RegOf(3, 2) < run.reg + run.count) runLength = run.count;
    ASSERT_GT(runLength, 1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        bus.server->ClearFaults();
        bus.server->AddFault(c.fault);
        ParameterValues got{};
        const int before = bus.server->RequestsHandled();
        EXPECT_EQ(service.ReadParameters(1, 230, got, nullptr), DriveOutcome::Ok);
        EXPECT_EQ(got, expected);
        // Every other run in one request, that one tried and then read parameter by parameter, and
        // the closing probe.
        EXPECT_EQ(bus.server->RequestsHandled() - before, static_cast<int>(runs.size()) - 1 + c.tries + runLength + 1);
    }
    // A parameter that the drive refuses even alone fails the read with the drive's reason.
    bus.server->ClearFaults();
    bus.server->AddFault(Fault(FaultKind::Exception, kExceptionAddress, RegOf(3, 2)));
    ParameterValues got{};
    EXPECT_EQ(service.ReadParameters(1, 230, got, nullptr), DriveOutcome::Exception);
    EXPECT_EQ(bus.comm.ReplyExceptionCode(), kExceptionAddress);
}

// A drive that stops answering part way fails the read after one code's three attempts, whether
// the read asks runs or codes one by one.
TEST_F(DriveServiceTest, ADriveThatStopsAnsweringTimesOutAfterThreeAttempts) {
    for (bool oneByOne : {false, true}) {
        SCOPED_TRACE(oneByOne);
        bus.server->ClearFaults();
        // The last case's unanswered request has its late window, which the next request of its
        // shape waits out first: let it pass, so that only this read is timed.
        std::this_thread::sleep_for(CommPg::kLateWindow + std::chrono::milliseconds(100));
        // Station 1 has had every request so far: it answers four more.
        bus.server->AddFault(Fault(FaultKind::SilentAfter, bus.server->RequestsHandled() + 4, -1, -1, 1));
        ParameterReadOptions options;
        options.oneByOne = oneByOne;
        ParameterValues got{};
        const auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(service.ReadParameters(1, 230, got, nullptr, options), DriveOutcome::TimedOut);
        const auto took = std::chrono::steady_clock::now() - start;
        EXPECT_GE(took, std::chrono::milliseconds(1400));
        EXPECT_LT(took, std::chrono::milliseconds(2200));
    }
    bus.server->ClearFaults();
}

// Unpaced: on a paced line this mix of noise, echo and a copy 5 ms behind its reply makes the
// read fail (safely) rather than succeed.
TEST(DriveServiceUnpaced, HostileLinesNeverYieldAParameterSet) {
    PtyDrive bus{UnpacedBus({1, 2})};
    DriveService service{bus.comm};
    struct Case {
        const char* name;
        FaultRule fault;
        DriveOutcome outcome;
    };
    const Case cases[] = {
        {"bad checksum", Fault(FaultKind::WrongLrc, 0, RegOf(8, 0)), DriveOutcome::BadFrame},
        {"dead drive", Fault(FaultKind::NoReply, 0, -1), DriveOutcome::TimedOut},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        bus.server->ClearFaults();
        bus.server->AddFault(c.fault);
        ParameterValues got{};
        got.fill(-7);
        EXPECT_EQ(service.ReadParameters(1, 230, got, nullptr), c.outcome);
        EXPECT_EQ(got[0], -7);  // nothing handed out
    }
    bus.server->ClearFaults();
    ParameterValues truth{};
    ASSERT_EQ(service.ReadParameters(1, 230, truth, nullptr), DriveOutcome::Ok);
    // Noise, an echoing adapter and a doubled reply do not disturb a read: the copy is known as one.
    bus.server->AddFault(Fault(FaultKind::Noise, 7));
    bus.server->AddFault(Fault(FaultKind::Echo));
    bus.server->AddFault(Fault(FaultKind::Twice, 5, RegOf(8, 0), 1));
    ParameterValues got{};
    EXPECT_EQ(service.ReadParameters(1, 230, got, nullptr), DriveOutcome::Ok);
    EXPECT_EQ(got, truth);
}

TEST_F(DriveServiceTest, WritesFollowTheChecksAndConversions) {
    ParameterValues values{};
    ASSERT_EQ(service.ReadParameters(1, 230, values, nullptr), DriveOutcome::Ok);
    const auto valueOf = [&](ParameterCode code) {
        if (code == ParameterCode{3, 2}) return std::int32_t{1234};
        if (code == ParameterCode{3, 11}) return std::int32_t{300};  // converted for a new drive
        return values[static_cast<std::size_t>(ReadOrderIndex(code))];
    };
    int converted = 0;
    ParameterWriteOptions options;
    options.converted3_11 = [&] { ++converted; };
    EXPECT_EQ(service.WriteParameters(1, 230, valueOf, nullptr, options), DriveOutcome::Ok);
    EXPECT_EQ(ParamOnDrive(bus, 1, 3, 2), 1234);
    EXPECT_EQ(ParamOnDrive(bus, 1, 3, 11), 50);
    EXPECT_EQ(converted, 1);

    // Another horsepower code: nothing is written.
    const auto otherModel = [&](ParameterCode code) {
        if (code == ParameterCode{15, 0}) return std::int32_t{values[static_cast<std::size_t>(ReadOrderIndex(code))] + 1};
        return std::int32_t{4444};
    };
    EXPECT_EQ(service.WriteParameters(2, 230, otherModel, nullptr), DriveOutcome::ModelMismatch);
    EXPECT_NE(ParamOnDrive(bus, 2, 3, 2), 4444);

    // Only the chosen parameters travel, and a cancel stops before the next one.
    ParameterWriteOptions only;
    only.only.assign(kParameterWriteCount, false);
    for (std::size_t i = 0; i < ParameterWriteOrder().size(); ++i)
        if (ParameterWriteOrder()[i] == ParameterCode{3, 2}) only.only[i] = true;
    const int before = bus.server->RequestsHandled();
    EXPECT_EQ(service.WriteParameters(1, 230, [&](ParameterCode c) { return c == ParameterCode{3, 2} ? 777 : valueOf(c); },
                                      nullptr, only),
              DriveOutcome::Ok);
    EXPECT_EQ(bus.server->RequestsHandled() - before, 2);  // 15-00 and 3-02
    EXPECT_EQ(ParamOnDrive(bus, 1, 3, 2), 777);
    EXPECT_EQ(service.WriteParameters(1, 230, valueOf, [](const TransferStep& s) { return s.step < 3; }),
              DriveOutcome::Cancelled);
}

TEST_F(DriveServiceTest, LadderTravelsBothWaysAndFailedReadsLeaveTheProgram) {
    LadderProgram program;
    program.lines[0].SetContact(0, 'I', '1');
    program.lines[0].SetCoil(kCoilTypeNormal, 'Q', '1');
    std::vector<TransferPhase> phases;
    const ProgressFn note = [&](const TransferStep& s) {
        if (phases.empty() || phases.back() != s.phase) phases.push_back(s.phase);
        return true;
    };
    ASSERT_EQ(service.WriteLadder(1, program, note), DriveOutcome::Ok);
    const std::vector<TransferPhase> order = {TransferPhase::Ladder,          TransferPhase::Timers,
                                              TransferPhase::Counters,        TransferPhase::AnalogCompares,
                                              TransferPhase::EncoderCompares, TransferPhase::ControlBlocks};
    EXPECT_EQ(phases, order);
    LadderProgram back;
    ASSERT_EQ(service.ReadLadder(1, back, nullptr), DriveOutcome::Ok);
    EXPECT_EQ(back.lines[0].ContactKind(0), 'I');
    EXPECT_EQ(back.lines[0].ContactNumber(0), '1');
    EXPECT_EQ(back.lines[0].CoilKind(), 'Q');
    EXPECT_EQ(back.lines[0].CoilNumber(), '1');

    bus.server->AddFault(Fault(FaultKind::NoReply, 0, kRegCounters));
    LadderProgram untouched;
    untouched.lines[3].SetContact(2, 'M', '5');
    const auto copy = untouched.lines;
    EXPECT_EQ(service.ReadLadder(1, untouched, nullptr), DriveOutcome::TimedOut);
    for (std::size_t i = 0; i < copy.size(); ++i) EXPECT_EQ(untouched.lines[i].bytes, copy[i].bytes) << i;
}

TEST_F(DriveServiceTest, PasswordCheckAndScan) {
    int asked = 0;
    const auto typing = [&](int value) {
        return [&asked, value](int& typed) {
            ++asked;
            typed = value;
            return true;
        };
    };
    EXPECT_EQ(service.CheckPassword(1, typing(5)), DriveOutcome::Ok);
    EXPECT_EQ(asked, 0);  // no password: nobody is asked
    ASSERT_EQ(service.WritePassword(1, 4711), DriveOutcome::Ok);
    EXPECT_EQ(service.CheckPassword(1, typing(4711)), DriveOutcome::Ok);
    EXPECT_EQ(service.CheckPassword(1, typing(4712)), DriveOutcome::PasswordRefused);
    EXPECT_EQ(service.CheckPassword(1, [](int&) { return false; }), DriveOutcome::Cancelled);
    EXPECT_EQ(asked, 2);

    EXPECT_EQ(service.Scan({1, 2, 3}, nullptr), (std::vector<int>{1, 2}));
    bool cancelled = false;
    EXPECT_EQ(service.Scan({1, 2, 3}, [](const TransferStep& s) { return s.step < 2; }, &cancelled),
              std::vector<int>{1});
    EXPECT_TRUE(cancelled);
}

TEST_F(DriveServiceTest, RunStopClearAndMonitor) {
    bool running = true;
    ASSERT_EQ(service.ReadLadderRunning(1, running), DriveOutcome::Ok);
    EXPECT_FALSE(running);
    ASSERT_EQ(service.RunLadder(1, true), DriveOutcome::Ok);
    ASSERT_EQ(service.ReadLadderRunning(1, running), DriveOutcome::Ok);
    EXPECT_TRUE(running);
    ASSERT_EQ(service.RunLadder(1, false), DriveOutcome::Ok);
    ASSERT_EQ(service.ReadLadderRunning(1, running), DriveOutcome::Ok);
    EXPECT_FALSE(running);
    EXPECT_EQ(service.ClearLadder(1), DriveOutcome::Ok);

    MonitorSample sample;
    ASSERT_EQ(service.PollMonitor(2, sample), DriveOutcome::Ok);
    EXPECT_EQ(sample.station, 2);
    EXPECT_EQ(sample.upperLimit, ParamOnDrive(bus, 2, 3, 0));
    bus.server->AddFault(Fault(FaultKind::Twice, 5, kRegLiveValues, 1));
    EXPECT_EQ(service.PollMonitor(2, sample), DriveOutcome::Ok);
    bus.server->AddFault(Fault(FaultKind::NoReply, 0, kRegLiveValues, 3));
    EXPECT_EQ(service.PollMonitor(2, sample), DriveOutcome::TimedOut);
}

TEST_F(DriveServiceTest, AWindowPollReadsInItsOwnOrderAndKeepsWhatLandedBeforeAFailure) {
    SetParam(bus, 2, 4, 3, 77);
    bus.server->WithBus([&](DriveBus& b) {
        // S2, AIN and R2 on; 8-03 = 0 leaves R2 to the manual switch, which the command word sets.
        b.Station(2)->Write(kRegCommandWord, static_cast<std::uint16_t>((1u << (kCmdTerminalS1Bit + 1)) |
                                                                         (1u << kCmdTerminalAinBit)));
    });
    const std::vector<MonitorRead> reads{MonitorRead::DriveStatus, MonitorRead::LiveValues, MonitorRead::CommandWord,
                                         MonitorRead::FrequencyLimits, MonitorRead::Parameter};
    std::vector<MonitorRead> seen;
    MonitorPoll poll{reads, false, [&](MonitorRead r, const MonitorSample&) { seen.push_back(r); }};
    MonitorSample sample;
    sample.parameter = {4, 3};
    ASSERT_EQ(service.PollMonitor(2, sample, poll), DriveOutcome::Ok);
    EXPECT_EQ(seen, reads);
    EXPECT_EQ(sample.landed, 5);
    EXPECT_EQ(sample.parameterValue, 77);
    EXPECT_EQ(sample.upperLimit, ParamOnDrive(bus, 2, 3, 0));
    const std::array<std::uint8_t, kSampleTerminals> on{0, 1, 0, 0, 0, 0, 1, 0, 0};
    EXPECT_EQ(sample.Terminals(), on);

    // No parameter chosen: that read is skipped, not sent.
    seen.clear();
    sample.parameter = {-1, 0};
    const int before = bus.server->RequestsHandled();
    ASSERT_EQ(service.PollMonitor(2, sample, poll), DriveOutcome::Ok);
    EXPECT_EQ(bus.server->RequestsHandled() - before, 4);
    EXPECT_EQ(sample.landed, 5);

    // The drive refuses the third read: the first two landed and were told, the rest never went.
    seen.clear();
    sample = MonitorSample{};
    bus.server->AddFault(Fault(FaultKind::Exception, kExceptionWriteMode, kRegCommandWord, 3));
    EXPECT_EQ(service.PollMonitor(2, sample, poll), DriveOutcome::Exception);
    EXPECT_EQ(sample.landed, 2);
    EXPECT_EQ(poll.reads[static_cast<std::size_t>(sample.landed)], MonitorRead::CommandWord);
    EXPECT_EQ(seen, (std::vector<MonitorRead>{MonitorRead::DriveStatus, MonitorRead::LiveValues}));
    std::uint16_t busVoltage = 0;
    bus.server->WithBus([&](DriveBus& b) { b.Station(2)->Read(kRegLiveValues + kLiveDcBusVoltage, busVoltage); });
    EXPECT_EQ(sample.live[kLiveDcBusVoltage], busVoltage);
    EXPECT_EQ(sample.upperLimit, 0);
}

} // namespace

namespace {

TEST(DriveServiceTcp, ADroppedConnectionIsToldAsSuch) {
    DriveServerOptions o = PacedBus({1});
    o.tcp = "127.0.0.1:0";
    DriveServer server(o);
    std::string error;
    ASSERT_TRUE(server.Start(&error)) << error;
    CommPg comm;
    ASSERT_EQ(comm.OpenDevice(server.DevicePath(), {}), OpenPortResult::Opened) << comm.OpenError();
    ASSERT_TRUE(comm.StartReader());
    DriveService service(comm);
    ParameterValues values{};
    ASSERT_EQ(service.ReadParameters(1, 230, values, nullptr), DriveOutcome::Ok);
    // A second client is turned away while the first holds the line.
    CommPg second;
    if (second.OpenDevice(server.DevicePath(), {}) == OpenPortResult::Opened && second.StartReader()) {
        EXPECT_FALSE(second.Send(ReadVersion(1), 1).Ok());
    }
    second.ClosePort();

    server.DropClient();
    EXPECT_EQ(service.Exchange(ReadVersion(1)), DriveOutcome::TimedOut);
    EXPECT_TRUE(comm.Dropped());
    EXPECT_NE(ExchangeFailureDetail(comm, 1).find("the connection was dropped"), std::string::npos)
        << ExchangeFailureDetail(comm, 1);
    comm.ClosePort();
    server.Stop();
}

} // namespace
