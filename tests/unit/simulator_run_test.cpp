/*
 * Tests the ladder simulation run: parsing text events, the analog source views, clock advance per
 * scan, and snapshot output. ParseSetEvent reads "target=value@scan" and ParsePulsesEvent reads
 * "count@scan", both into a SimulationEvent, and report failure with an error text.
 * SimulationRun::Step takes the full event list on each call and returns a ScanSnapshot of the I,
 * Q, M, T, C, G, H and F bits. TakeSnapshot builds that snapshot from a LiveStatus and
 * AnalogSources, and SnapshotJson and SnapshotTableRow render it.
 */
#include "ladder/simulation_run.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Each accepted text with the target, number, value and scan it must produce.
TEST(SimulationRunParse, SetEvents) {
    struct Case {
        const char* text;
        SimulationTarget target;
        int number, value, scan;
    };
    // MA parses as relay 10 and M15 as relay 15, while MG and M16 fail below. A relay number is
    // thus a single digit up to F or a decimal number up to 15.
    const Case good[] = {
        {"I1=1@0", SimulationTarget::Input, 1, 1, 0},     {"I7=0@12", SimulationTarget::Input, 7, 0, 12},
        {"MA=1@3", SimulationTarget::Relay, 10, 1, 3},    {"M15=1@3", SimulationTarget::Relay, 15, 1, 3},
        {"V3=500@4", SimulationTarget::Analog, 3, 500, 4}, {"V1=65000@0", SimulationTarget::Analog, 1, 65000, 0},
        {"V6=99999@0", SimulationTarget::Analog, 6, 99999, 0},
    };
    for (const auto& c : good) {
        SimulationEvent e;
        std::string error;
        ASSERT_TRUE(ParseSetEvent(c.text, e, error)) << c.text << ": " << error;
        EXPECT_EQ(e.target, c.target) << c.text;
        EXPECT_EQ(e.number, c.number) << c.text;
        EXPECT_EQ(e.value, c.value) << c.text;
        EXPECT_EQ(e.scan, c.scan) << c.text;
    }
    // Rejected texts include a missing scan, inputs outside 1 to 7, bit values other than 0 and 1,
    // and relays past 15. Q and T targets and negative or non-numeric numbers are refused too.
    // Analog limits differ by channel: V1 takes 65000 but not 65001, V3 not 10001 and V7 not
    // 20001, while V6 takes 99999.
    for (const char* bad : {"I1=1", "I8=1@0", "I0=1@0", "I1=2@0", "MG=1@0", "M16=1@0", "Q1=1@0", "T1=1@0",
                            "V8=1@0", "V3=10001@0", "V1=65001@0", "V7=20001@0", "V2=-1@0", "I1=1@-1", "I1=1@x",
                            "=1@0", "I1@0", ""}) {
        SimulationEvent e;
        std::string error;
        EXPECT_FALSE(ParseSetEvent(bad, e, error)) << bad;
        // Each failure must also fill the error text.
        EXPECT_FALSE(error.empty()) << bad;
    }
    SimulationEvent e;
    std::string error;
    // A pulse event carries only a count and a scan; its target is always Pulses.
    ASSERT_TRUE(ParsePulsesEvent("100@5", e, error));
    EXPECT_EQ(e.target, SimulationTarget::Pulses);
    EXPECT_EQ(e.value, 100);
    EXPECT_EQ(e.scan, 5);
    // 65536 is refused, and so is a count without "@scan".
    EXPECT_FALSE(ParsePulsesEvent("65536@0", e, error));
    EXPECT_FALSE(ParsePulsesEvent("10", e, error));
}

TEST(SimulationRunParse, AnalogInputViewsFollowTheFullScaleValue) {
    // Each channel keeps four views of one value: a tenth, a fifth, 6.5 times, and the value
    // itself. So 500 gives 50, 100, 3250 and 500.
    AnalogSources a;
    SetAnalogInput(a, 4, 500);
    EXPECT_EQ(a.v4, (std::array<int, 4>{50, 100, 3250, 500}));
    SetAnalogInput(a, 5, 10000);
    EXPECT_EQ(a.v5, (std::array<int, 4>{1000, 2000, 65000, 10000}));
    SetAnalogInput(a, 3, 7);
    EXPECT_EQ(a.v3, (std::array<int, 4>{0, 1, 45, 7}));  // integer arithmetic truncates
}

TEST(SimulationRun, ClocksAdvanceAsRealTime) {
    LadderProgram program;
    SimulationRun run(program);
    const std::vector<SimulationEvent> none;
    // Ticks at 400, 800, 1200 ... ms: the seconds clock reaches 1 before the third scan.
    const int seconds[] = {0, 0, 1, 1, 2, 2, 2, 3, 3, 4};
    for (int s = 0; s < 10; ++s) {
        run.Step(none);
        EXPECT_EQ(run.Simulator().Clocks().seconds, seconds[s]) << s;
        // ticks counts scans, one per Step.
        EXPECT_EQ(run.Simulator().Clocks().ticks, s + 1);
    }
    while (run.NextScan() < 149) run.Step(none);
    // After 149 steps the clock stands at 149 × 400 = 59 600 ms, still under a minute.
    EXPECT_EQ(run.Simulator().Clocks().minutes, 0);
    run.Step(none);  // scan 149 ticks at 60 000 ms
    EXPECT_EQ(run.Simulator().Clocks().minutes, 1);
    // seconds keeps counting past 59 rather than wrapping, so 60 000 ms gives 60.
    EXPECT_EQ(run.Simulator().Clocks().seconds, 60);
}

TEST(SimulationRun, EventsApplyBeforeTheirScan) {
    LadderProgram program;
    program.lines[0].SetContact(0, 'I', '2');
    program.lines[0].SetContact(1, '-', '-');
    program.lines[0].SetContact(2, '-', '-');
    program.lines[0].SetCoil(kCoilTypeNormal, 'Q', '2');
    program.lines[1].SetContact(0, 'I', '1');
    program.lines[1].SetContact(1, '-', '-');
    program.lines[1].SetContact(2, '-', '-');
    program.lines[1].SetCoil(kCoilTypeNormal, 'H', '1');
    // Encoder compare block 1 reads I7 and I6 with preset A2 = 100; the pulse events below feed
    // it.
    program.blocks.EncoderCompare(1).SetInputA({'I', '7'});
    program.blocks.EncoderCompare(1).SetInputB({'I', '6'});
    program.blocks.EncoderCompare(1).SetPresetA2(100);
    // Called once after all edits, before the run is built from the program.
    RefreshConnectors(program);
    std::vector<SimulationEvent> events;
    std::string error;
    // The events are listed out of scan order; I1's event at scan 0 comes third.
    for (const char* text : {"I2=1@1", "I2=0@3", "I1=1@0", "MF=1@2", "V5=2000@2"}) {
        SimulationEvent e;
        ASSERT_TRUE(ParseSetEvent(text, e, error)) << error;
        events.push_back(e);
    }
    SimulationEvent p;
    ASSERT_TRUE(ParsePulsesEvent("60@2", p, error));
    events.push_back(p);
    // The same pulse event is pushed twice, with the copy moved to scan 4. So 60 pulses arrive at
    // scan 2 and 60 more at scan 4.
    events.push_back(p);
    events.back().scan = 4;

    SimulationRun run(program);
    std::vector<ScanSnapshot> snaps;
    for (int s = 0; s < 6; ++s) snaps.push_back(run.Step(events));
    // Q2 is the second character. I2 is set at scan 1 and cleared at scan 3, and the snapshots of
    // those same scans already show the change.
    EXPECT_EQ(snaps[0].Q, "00");
    EXPECT_EQ(snaps[1].Q, "01");
    EXPECT_EQ(snaps[3].Q, "00");
    EXPECT_EQ(snaps[1].M, "000000000000000");
    // MF is relay 15, the last of the fifteen M characters, set from scan 2.
    EXPECT_EQ(snaps[2].M, "000000000000001");
    // V5 = 2000 gives the 6.5-times view 13000, as in the analog view test.
    EXPECT_EQ(run.Analog().v5[2], 13000);
    // 60 pulses reach H1 at scan 2, 120 by scan 4: over A2 = 100 from then on.
    EXPECT_EQ(snaps[3].H, "0000");
    EXPECT_EQ(snaps[4].H, "1000");
    // The two pulse events add up in the block's live value: 60 + 60 = 120.
    EXPECT_EQ(run.Live().encoderValue[1], 120);
}

TEST(SimulationRun, JsonLineAndTableRow) {
    ScanSnapshot s;
    s.scan = 7;
    s.I = "1000000";
    s.Q = "10";
    s.M = "000000000100000";
    s.T = "00000001";
    s.C = "0001";
    s.G = "0010";
    s.H = "0100";
    s.F = "10000000";
    s.V1 = 1234;
    // The JSON keeps the key order I, Q, M, T, C, G, H, F, V1 and gives V1 as a raw integer.
    EXPECT_EQ(SnapshotJson(s), "{\"scan\":7,\"I\":\"1000000\",\"Q\":\"10\",\"M\":\"000000000100000\","
                               "\"T\":\"00000001\",\"C\":\"0001\",\"G\":\"0010\",\"H\":\"0100\","
                               "\"F\":\"10000000\",\"V1\":1234}");
    const std::string row = SnapshotTableRow(s);
    EXPECT_NE(row.find("1000000"), std::string::npos);
    // The table shows V1 in hundredths: 1234 becomes 12.34.
    EXPECT_NE(row.find("12.34"), std::string::npos);
    // Columns line up under the header.
    EXPECT_EQ(row.size(), SnapshotTableHeader().size());
    // The M column starts where the header's "M1" label starts.
    EXPECT_EQ(row.find("000000000100000"), SnapshotTableHeader().find("M1"));
}

TEST(SimulationRun, SnapshotReadsTheLiveStore) {
    LiveStatus live;
    AnalogSources analog;
    live.inputStatus[7] = 1;
    live.outputStatus[2] = 1;
    live.relayStatus[15] = 1;
    live.timerStatus[8] = 1;
    live.counterStatus[4] = 1;
    live.analogCompareStatus[1] = 1;
    live.encoderCompareStatus[3] = 1;
    live.blockActive[6] = 1;
    analog.v1 = 500;
    const ScanSnapshot s = TakeSnapshot(3, live, analog);
    EXPECT_EQ(s.I, "0000001");
    EXPECT_EQ(s.Q, "01");
    EXPECT_EQ(s.M, "000000000000001");
    EXPECT_EQ(s.T, "00000001");
    EXPECT_EQ(s.C, "0001");
    EXPECT_EQ(s.G, "1000");
    EXPECT_EQ(s.H, "0010");
    EXPECT_EQ(s.F, "00000100");
    EXPECT_EQ(s.V1, 500);
}

}  // namespace
