/*
 * Tests for LadderSimulator, PowerScan, Merge, ConnectorJoins and ContactConducts, built around a
 * Bench that owns a program, the live store and the analog and pulse sources, and wires a
 * simulator to them. A test writes lines as text, calls Start, forces inputs with In, runs scans
 * and then reads the live status arrays or the analog outputs. Start clears the live inputs, so In
 * calls and status seeds must come after it. Most tests are case tables traced scan by scan, and
 * each assertion message names the case and scan. Merge is checked against a plain run-by-run
 * reference on random bit patterns.
 */
#include "ladder/power_scan.h"
#include "ladder/simulator.h"
#include "model/ladder_program.h"
#include "model/live_status.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace {

// A program on a bench: lines are written as text, inputs forced between scans.
struct Bench {
    LadderProgram program;
    LiveStatus live;
    AnalogSources analog;
    EncoderPulses pulses;
    // The simulator is built from the four members above, and members initialize in declaration
    // order, so it must stay declared after them.
    LadderSimulator sim{program, live, analog, pulses};

    // Contacts "I1", "i1", "--", "D-", "d-" or "" (blank); coil "Q1" (normal type) or with its
    // type in front: "^M1" set, "vM1" reset, "PM1" toggle, " M1" no type chosen.
    void Line(int line, std::vector<std::string_view> contacts, std::string_view coil) {
        // The line must be a valid index into program.lines. The same line can be rewritten, and
        // each slot and the coil are overwritten every time.
        LadderLine& l = program.lines[static_cast<std::size_t>(line)];
        for (int slot = 0; slot < 3; ++slot) {
            // Slots past the given contacts become blank, which breaks the rung (see
            // BlankSlotBreaksTheRung). Write "--" to pass power through instead.
            const std::string_view c = slot < static_cast<int>(contacts.size()) ? contacts[slot] : "";
            if (c.empty())
                l.SetContact(slot, kBlank, kBlank);
            else
                l.SetContact(slot, static_cast<std::uint8_t>(c[0]), static_cast<std::uint8_t>(c[1]));
        }
        if (coil.empty()) {
            // An empty coil clears the type, the kind and the number together.
            l.SetCoil(kBlank, kBlank, kBlank);
        } else {
            std::uint8_t type = kCoilTypeNormal;
            // Only a three-character coil carries a type. For example, "^M1" sets kCoilTypeRising
            // and then continues as "M1". A two-character coil keeps kCoilTypeNormal.
            if (coil.size() == 3) {
                switch (coil[0]) {
                case '^': type = kCoilTypeRising; break;
                case 'v': type = kCoilTypeFalling; break;
                case 'P': type = kCoilTypePulse; break;
                // Any other leading character, including the space in " M1", leaves the coil with
                // no type chosen.
                default: type = kCoilTypeNone; break;
                }
                // After the type character is dropped, coil[0] is the kind and coil[1] the number,
                // just as for a two-character coil.
                coil.remove_prefix(1);
            }
            l.SetCoil(type, static_cast<std::uint8_t>(coil[0]), static_cast<std::uint8_t>(coil[1]));
        }
        // RefreshConnectors runs again after every change to the program, so each edit is followed
        // by a pass over the current lines.
        RefreshConnectors(program);
    }
    // A vertical link joining line to line - 1 at connector slot 0..2.
    void Link(int line, int slot) {
        // The slot is mapped through kConnectorBytes to a byte of the line's link row.
        // JoinsComeFromTheConnectorGlyphs shows slot 0 landing on byte 2 and slot 2 on byte 8.
        program.links[static_cast<std::size_t>(line)][LadderLine::kConnectorBytes[static_cast<std::size_t>(slot)]] =
            kLinkVertical;
        RefreshConnectors(program);
    }
    // The value is written unchecked. Start clears the input store, so forcing an input before
    // Start has no lasting effect.
    void In(int n, int v) { live.inputStatus[static_cast<std::size_t>(n)] = static_cast<std::uint8_t>(v); }
    // Each accessor indexes by the element number as written in a contact, so Q(1) is output 1. In
    // the contact test, 'A' stands for element 10.
    int Q(int n) const { return live.outputStatus[static_cast<std::size_t>(n)]; }
    int M(int n) const { return live.relayStatus[static_cast<std::size_t>(n)]; }
    int T(int n) const { return live.timerStatus[static_cast<std::size_t>(n)]; }
    int C(int n) const { return live.counterStatus[static_cast<std::size_t>(n)]; }
    int G(int n) const { return live.analogCompareStatus[static_cast<std::size_t>(n)]; }
    int H(int n) const { return live.encoderCompareStatus[static_cast<std::size_t>(n)]; }
    // Each pass is one complete SimulatorScan. Before Start and after Stop, such a scan changes
    // nothing (see NothingRunsOutsideARun).
    void Scan(int times = 1) {
        for (int i = 0; i < times; ++i) sim.SimulatorScan();
    }
};

// Builds a ContactRef from the kind and number characters, so text must hold at least two
// characters.
ContactRef Contact(const char* text) {
    return {static_cast<std::uint8_t>(text[0]), static_cast<std::uint8_t>(text[1])};
}

// ---- the scenarios of the simulator ------------------------------------------------------------

TEST(SimulatorScenario, CoilIsSeenByContactsOneScanLater) {
    Bench b;
    b.Line(0, {"I1", "--", "--"}, "Q1");
    b.Line(1, {"Q1", "--", "--"}, "M1");
    // Start comes first because it clears the inputs that In sets.
    b.sim.Start();
    b.In(1, 1);
    b.Scan();
    EXPECT_EQ(b.Q(1), 1);  // same scan
    EXPECT_EQ(b.M(1), 0);  // Q1 contact read the previous cycle
    b.Scan();
    EXPECT_EQ(b.M(1), 1);
}

TEST(SimulatorScenario, EdgeContactsPassForExactlyOneScan) {
    struct Case {
        const char* name;
        std::vector<int> i1;
        std::vector<int> rising;   // Q1 behind I1 and D
        std::vector<int> falling;  // Q2 behind I1 and d
    };
    // Trace of "on first": I1 is held from scan 0, which is no edge, so rising stays 0. It drops
    // at scan 2 and the d passes once. It comes back at scan 3 and the D passes once. Each pass
    // lasts a single scan.
    const Case cases[] = {
        {"off first", {0, 1, 1, 1, 0, 0, 1, 0}, {0, 1, 0, 0, 0, 0, 1, 0}, {0, 0, 0, 0, 1, 0, 0, 1}},
        // Power present from the first scan is no edge; a d never fires before power came on.
        {"on first", {1, 1, 0, 1, 1}, {0, 0, 0, 1, 0}, {0, 0, 1, 0, 0}},
        {"never on", {0, 0, 0}, {0, 0, 0}, {0, 0, 0}},
    };
    for (const auto& c : cases) {
        Bench b;
        b.Line(0, {"I1", "D-", "--"}, "Q1");
        b.Line(1, {"I1", "d-", "--"}, "Q2");
        // An edge contact straight on the rail sees constant power, so neither M1 nor M2 may ever
        // switch on.
        b.Line(2, {"D-", "--", "--"}, "M1");  // on the rail: never passes
        b.Line(3, {"d-", "--", "--"}, "M2");
        b.sim.Start();
        for (std::size_t s = 0; s < c.i1.size(); ++s) {
            b.In(1, c.i1[s]);
            b.Scan();
            EXPECT_EQ(b.Q(1), c.rising[s]) << c.name << " scan " << s;
            EXPECT_EQ(b.Q(2), c.falling[s]) << c.name << " scan " << s;
            // The sum checks both rail-only coils with one assertion.
            EXPECT_EQ(b.M(1) + b.M(2), 0) << c.name << " scan " << s;
        }
    }
}

TEST(SimulatorScenario, EdgeContactInColumnFourUsesItsOwnCell) {
    Bench b;
    // Both lines put their D in the third slot, so each line has its own edge cell at the same
    // position.
    b.Line(0, {"I1", "--", "D-"}, "Q1");
    b.Line(1, {"I2", "--", "D-"}, "Q2");
    b.sim.Start();
    b.Scan();
    b.In(1, 1);
    b.Scan();
    EXPECT_EQ(b.Q(1), 1);
    EXPECT_EQ(b.Q(2), 0);
    EXPECT_EQ(b.live.risingEdge[6], 1);
    EXPECT_EQ(b.live.risingEdge[12 + 6], 0);
    b.In(2, 1);
    b.Scan();
    EXPECT_EQ(b.Q(1), 0);
    EXPECT_EQ(b.Q(2), 1);
}

TEST(SimulatorScenario, LinkedLinesPowerEachOther) {
    // which is 0 for no input, 1 to power I1 only, and 2 to power I2 only. Through the link,
    // either one must drive both coils.
    for (int which = 0; which < 3; ++which) {
        Bench b;
        b.Line(0, {"I1", "--", "--"}, "Q1");
        b.Line(1, {"I2", "--", "--"}, "Q2");
        b.Link(1, 0);
        b.sim.Start();
        if (which) b.In(which, 1);
        b.Scan();
        const int expected = which ? 1 : 0;
        EXPECT_EQ(b.Q(1), expected) << which;
        EXPECT_EQ(b.Q(2), expected) << which;
        EXPECT_EQ(b.live.connectorPower[2], expected);
        EXPECT_EQ(b.live.connectorPower[12 + 2], expected);
        EXPECT_EQ(b.live.connectorPower[12 + 5], expected);
    }
}

TEST(SimulatorScenario, ParallelBranchAndLinksInLaterColumns) {
    Bench b;
    // Line 0: I1 then I2 or I3 (branch on line 1 joined at both ends) to Q1.
    b.Line(0, {"I1", "I2", "--"}, "Q1");
    b.Line(1, {"", "I3", ""}, "");
    b.Link(1, 0);
    b.Link(1, 1);
    b.sim.Start();
    // Each row holds I1, I2, I3 and the expected Q1, so Q1 = I1 AND (I2 OR I3). The last row shows
    // that I3 alone does not bypass I1.
    const int table[][4] = {{1, 0, 0, 0}, {1, 1, 0, 1}, {1, 0, 1, 1}, {0, 1, 1, 0}};
    for (const auto& row : table) {
        b.In(1, row[0]);
        b.In(2, row[1]);
        b.In(3, row[2]);
        b.Scan();
        EXPECT_EQ(b.Q(1), row[3]) << row[0] << row[1] << row[2];
    }
}

TEST(SimulatorScenario, BlankSlotBreaksTheRung) {
    Bench b;
    // The blank second slot stops power even though I1 conducts and the third slot is a plain
    // wire.
    b.Line(0, {"I1", "", "--"}, "Q1");
    b.sim.Start();
    b.In(1, 1);
    b.Scan();
    EXPECT_EQ(b.Q(1), 0);
}

TEST(SimulatorScenario, OnDelayTimerCountsInTenths) {
    Bench b;
    b.Line(0, {"I1", "--", "--"}, "T1");
    TimerRecord& t = b.program.blocks.Timer(1);
    t.SetMode(1);
    // Presets count in base units, so 10 at the 0.1 s base is 1.0 s.
    t.SetPreset1(10);  // 1.0 s
    t.SetTimeBases(1, kTimeBase100ms, 1);
    b.sim.Start();
    b.Scan(3);  // coil off: nothing runs
    b.In(1, 1);
    // The first powered scan only takes the reference and counts 0. Each later scan adds 4 tenths,
    // giving 4 and 8. The count then stops at the preset of 10 instead of reaching 12, and T1
    // switches on there.
    const int counts[] = {0, 4, 8, 10, 10};
    const int outs[] = {0, 0, 0, 1, 1};
    for (int s = 0; s < 5; ++s) {
        b.Scan();
        EXPECT_EQ(b.live.timerValue[1], counts[s]) << s;
        EXPECT_EQ(b.T(1), outs[s]) << s;
    }
}

TEST(SimulatorScenario, LaterPoweredControlBlockWinsAndSetsTheFrequency) {
    Bench b;
    b.Line(0, {"I1", "--", "--"}, "F2");
    b.Line(1, {"I1", "--", "--"}, "F5");
    b.Line(2, {"F5", "--", "--"}, "Q1");
    b.Line(3, {"f2", "--", "--"}, "Q2");
    for (int n : {2, 5}) {
        // F2 gets 1111 and F5 gets 2222, so the value left in v1 identifies which block won.
        b.program.blocks.ControlBlock(n).SetFrequency1(1111 * (n == 5 ? 2 : 1));
        b.program.blocks.ControlBlock(n).SetTerminalInput(Contact("I7"));  // set frequency, not segment
    }
    b.sim.Start();
    b.In(1, 1);
    b.Scan();
    EXPECT_EQ(b.live.blockActive[2], 0);
    EXPECT_EQ(b.live.blockActive[5], 1);
    EXPECT_EQ(b.live.activeBlock, 5);
    // With the terminal input I7 off, frequency 1 of block 5 goes to v1.
    EXPECT_EQ(b.analog.v1, 2222);
    b.Scan();
    // The contacts reflect the blocks only one scan later. f2 conducts because block 2 lost, so
    // both outputs switch on.
    EXPECT_EQ(b.Q(1), 1);
    EXPECT_EQ(b.Q(2), 1);
}

TEST(SimulatorScenario, AnalogWindowOnSetFrequency) {
    Bench b;
    b.Line(0, {"I1", "--", "--"}, "G1");
    AnalogCompareRecord& g = b.program.blocks.AnalogCompare(1);
    g.SetModeAndSource(3, 1);
    // Mode 3 is a window from the lower to the upper limit on source 1, which is v1.
    g.SetLowerLimit(1000);
    g.SetUpperLimit(2000);
    b.sim.Start();
    b.analog.v1 = 1500;
    b.In(1, 1);
    b.Scan();
    EXPECT_EQ(b.G(1), 0);  // enabled by this scan's coil; compared from the next scan on
    b.Scan();
    EXPECT_EQ(b.G(1), 1);
    b.analog.v1 = 2500;
    b.Scan();
    EXPECT_EQ(b.G(1), 0);
    // The lower limit itself lies inside the window.
    b.analog.v1 = 1000;
    b.Scan();
    EXPECT_EQ(b.G(1), 1);
    b.In(1, 0);
    b.Scan();
    // Two scans are needed: the first sees the coil off, and the comparator is cleared from the
    // next one on.
    b.Scan();
    EXPECT_EQ(b.G(1), 0);  // disabled
}

// ---- coils -------------------------------------------------------------------------------------

TEST(SimulatorCoils, OutputTypesOfQAndM) {
    struct Case {
        const char* coil;
        int initial;
        std::vector<int> power;
        std::vector<int> status;
    };
    // The Q1 case follows power directly. The "^Q2" set latches on the first power and stays on.
    // The "vM3" reset starts at 1 and clears on power. The "PMA" toggle (element A) flips on each
    // new power, including power at the first scan, which is unlike an edge contact.
    const Case cases[] = {
        {"Q1", 0, {1, 0, 1, 1, 0}, {1, 0, 1, 1, 0}},
        {"^Q2", 0, {0, 1, 0, 0}, {0, 1, 1, 1}},
        {"vM3", 1, {0, 1, 0, 1}, {1, 0, 0, 0}},
        {"PMA", 0, {1, 1, 0, 1, 0, 0, 1}, {1, 1, 1, 0, 0, 0, 1}},
        {" M4", 1, {1, 0, 1}, {1, 1, 1}},  // no type chosen: the coil does nothing
    };
    for (const auto& c : cases) {
        Bench b;
        b.Line(0, {"I1", "--", "--"}, c.coil);
        b.sim.Start();
        const std::string_view coil = c.coil;
        // The second-to-last character is the kind for both the two-character and the
        // three-character form.
        const char kind = coil[coil.size() - 2];
        const int n = ElementNumber(static_cast<std::uint8_t>(coil.back()));
        auto& status = kind == 'Q' ? b.live.outputStatus : b.live.relayStatus;
        // The seed is written after Start, because Start would clear it.
        status[static_cast<std::size_t>(n)] = static_cast<std::uint8_t>(c.initial);
        for (std::size_t s = 0; s < c.power.size(); ++s) {
            b.In(1, c.power[s]);
            b.Scan();
            EXPECT_EQ(status[static_cast<std::size_t>(n)], c.status[s]) << c.coil << " scan " << s;
        }
    }
}

TEST(SimulatorCoils, ToggleMemoryBelongsToTheLine) {
    Bench b;
    b.Line(0, {"I1", "--", "--"}, "PM1");
    b.Line(1, {"I2", "--", "--"}, "PM1");
    b.sim.Start();
    b.In(1, 1);
    b.Scan();
    EXPECT_EQ(b.M(1), 1);
    b.In(2, 1);  // the other line's first power toggles again, I1 still held
    b.Scan();
    EXPECT_EQ(b.M(1), 0);
    // With both lines held and neither seeing new power, M1 stays put.
    b.Scan();
    EXPECT_EQ(b.M(1), 0);
}

TEST(SimulatorCoils, TimerCoilOfAnotherTypeDoesNotRunIt) {
    Bench b;
    b.Line(0, {"I1", "--", "--"}, "^T1");
    // With preset 0, a running timer would switch on at once. It stays off, so a rising-type coil
    // never enables the timer.
    b.program.blocks.Timer(1).SetPreset1(0);
    b.sim.Start();
    b.In(1, 1);
    b.Scan(3);
    EXPECT_EQ(b.T(1), 0);
    EXPECT_EQ(b.sim.State().timers[1].enable, 0);
}

TEST(SimulatorCoils, CounterWithoutCoilStaysOff) {
    Bench b;
    // C2 would count down to 0 and switch on at once if it ran: preset 0, direction on.
    CounterRecord& c = b.program.blocks.Counter(2);
    c.SetPreset(0);
    // i7 conducts while I7 is off, so the direction input reads "down" throughout.
    c.SetDirectionInput(Contact("i7"));
    c.SetResetInput(Contact("I6"));
    b.Line(0, {"C2", "--", "--"}, "Q1");
    b.sim.Start();
    b.Scan(3);
    EXPECT_EQ(b.C(2), 0);
    EXPECT_EQ(b.Q(1), 0);
}

TEST(SimulatorCoils, NothingRunsOutsideARun) {
    Bench b;
    b.Line(0, {"I1", "--", "--"}, "Q1");
    b.In(1, 1);
    // Before Start, neither a scan nor a second tick changes outputs or clocks.
    b.sim.SimulatorScan();
    b.sim.OnSecond();
    EXPECT_EQ(b.Q(1), 0);
    EXPECT_EQ(b.sim.Clocks().seconds, 0);
    b.sim.Start();
    EXPECT_EQ(b.live.inputStatus[1], 0);  // the start clears the live store
    b.In(1, 1);
    b.Scan();
    b.sim.OnSecond();
    EXPECT_EQ(b.Q(1), 1);
    EXPECT_EQ(b.sim.Clocks().seconds, 1);
    // The single scan moved tenths by 4, and OnSecond advanced seconds without resetting tenths.
    EXPECT_EQ(b.sim.Clocks().tenths, 4);
    b.sim.Stop();
    // Stop itself switches the outputs off, and later scans no longer run the program.
    EXPECT_EQ(b.Q(1), 0);
    b.Scan();
    EXPECT_EQ(b.Q(1), 0);
}

// ---- monitor mode ------------------------------------------------------------------------------

TEST(MonitorPowerScan, DerivesEdgesAndConnectorsWithoutCoilWrites) {
    Bench b;
    b.Line(0, {"I1", "D-", "--"}, "Q1");
    b.Line(1, {"Q1", "--", "--"}, "T1");
    b.Line(2, {"I7", "--", "--"}, "C1");
    // Clears the live store and the analog sources; the monitor scans then run without Start.
    ClearLiveStates(b.live, b.analog);
    // The first pass sees I1 off, so the second pass's I1 counts as a rise.
    PowerScan(b.program, b.live, nullptr);  // I1 off: the D cell arms
    b.In(1, 1);
    b.In(7, 1);
    PowerScan(b.program, b.live, nullptr);
    EXPECT_EQ(b.live.risingEdge[3], 1);
    EXPECT_EQ(b.live.connectorPower[8], 1);
    EXPECT_EQ(b.live.connectorPower[12 + 2], 0);
    EXPECT_EQ(b.live.connectorPower[24 + 8], 1);
    EXPECT_EQ(b.Q(1), 0);
    // The drive's states stand: no counter without a coil is forced off here.
    b.live.counterStatus[3] = 1;
    PowerScan(b.program, b.live, nullptr);
    EXPECT_EQ(b.live.counterStatus[3], 1);
    // I1 is still held on this third pass, so the edge cell is back to 0.
    EXPECT_EQ(b.live.risingEdge[3], 0);
}

// ---- Merge -------------------------------------------------------------------------------------

// Plain merging: every run of joined lines gets the OR of its power.
LineBits MergeByRuns(LineBits power, LineBits joins) {
    LineBits out = 0;
    int start = 0;
    for (int line = 0; line < kLadderLines; ++line) {
        // Only join bits 1 and up are ever read, so bit 0 of joins cannot matter here either.
        const bool last = line == kLadderLines - 1 || !((joins >> (line + 1)) & 1);
        if (!last) continue;
        const LineBits run = ((LineBits{1} << (line + 1)) - 1) & ~((LineBits{1} << start) - 1);
        if (power & run) out |= run;
        start = line + 1;
    }
    return out;
}

TEST(Merge, EqualsMergingOfJoinedRuns) {
    // The seed is fixed, so a failing pattern repeats on every run.
    std::mt19937_64 rng(20240611);
    for (int i = 0; i < 50000; ++i) {
        // Vary the densities so that long runs across many groups occur as well as short ones.
        const double joinDensity = (i % 10) / 9.0;
        const double powerDensity = ((i / 10) % 5) / 20.0;
        std::bernoulli_distribution join(joinDensity), power(powerDensity);
        LineBits p = 0, j = 0;
        for (int line = 0; line < kLadderLines; ++line) {
            if (power(rng)) p |= LineBits{1} << line;
            if (line > 0 && join(rng)) j |= LineBits{1} << line;
        }
        ASSERT_EQ(Merge(p, j), MergeByRuns(p, j)) << std::hex << "power " << p << " joins " << j;
    }
}

TEST(Merge, SinglePowerTravelsTheWholeRun) {
    // Every line is joined to the one above, so all lines form one run.
    const LineBits allJoined = kAllLines & ~LineBits{1};
    for (int line = 0; line < kLadderLines; ++line)
        EXPECT_EQ(Merge(LineBits{1} << line, allJoined), kAllLines) << line;
    // Bit 0 of joins (nothing above line 0) and bits past line 39 mean nothing.
    EXPECT_EQ(Merge(1, 1), 1u);
    EXPECT_EQ(Merge(LineBits{1} << 45, kAllLines), 0u);
    // A join on line 8 only (a group border) shares power between lines 7 and 8.
    EXPECT_EQ(Merge(LineBits{1} << 8, LineBits{1} << 8), (LineBits{3} << 7));
    EXPECT_EQ(Merge(LineBits{1} << 7, LineBits{1} << 8), (LineBits{3} << 7));
}

TEST(Merge, JoinsComeFromTheConnectorGlyphs) {
    Bench b;
    b.Line(0, {"I1", "--", "--"}, "Q1");
    b.Link(1, 0);
    b.Link(2, 0);
    b.Link(39, 2);
    EXPECT_EQ(ConnectorJoins(b.program, 2), (LineBits{1} << 1) | (LineBits{1} << 2));
    EXPECT_EQ(ConnectorJoins(b.program, 5), 0u);
    // Slot 2 lands in byte 8, so the link on the last line shows up as bit 39.
    EXPECT_EQ(ConnectorJoins(b.program, 8), LineBits{1} << 39);
    // A stray vertical glyph on line 0 has no line above to join.
    b.program.lines[0][2] = kGlyphVerticalEnd;
    EXPECT_EQ(ConnectorJoins(b.program, 2), (LineBits{1} << 1) | (LineBits{1} << 2));
}

// ---- timers ------------------------------------------------------------------------------------

struct TimerCase {
    const char* name;
    int mode;
    int preset;
    int preset2;
    std::vector<int> coil;   // I1 per scan
    std::vector<int> reset;  // I2 per scan (empty: always off)
    std::vector<int> out;
    std::vector<int> count;
    std::vector<int> count2;  // mode 7 (empty: not checked)
};

// Base 0.1 s: the tenths clock moves by 4 per scan, and the first scan of a run only takes the
// reference.
TEST(SimulatorTimers, EveryModeScanByScan) {
    // The on-delay trace counts 0, 4, 8 and switches on at 8. The off-delay trace stays on while
    // the coil is on; after it drops it counts 0 (reference) then 4, and switches off at the next
    // scan where the count would reach 8. The flash traces toggle the output each time a count of
    // 0, 4 completes the preset period.
    const TimerCase cases[] = {
        {"on-delay", 1, 8, 0, {1, 1, 1, 1, 0, 1}, {}, {0, 0, 1, 1, 0, 0}, {0, 4, 8, 8, 0, 0}, {}},
        // A short off keeps the count, and the time off is not added afterwards.
        {"on-delay held", 2, 8, 0, {1, 1, 0, 0, 1, 1, 1, 1, 1}, {0, 0, 0, 0, 0, 0, 0, 1, 0},
         {0, 0, 0, 0, 0, 1, 1, 0, 0}, {0, 4, 4, 4, 4, 8, 8, 0, 0}, {}},
        {"on-delay held, reset while off", 2, 8, 0, {1, 1, 1, 0, 0, 1}, {0, 0, 0, 0, 1, 0},
         {0, 0, 1, 1, 0, 0}, {0, 4, 8, 8, 0, 0}, {}},
        {"off-delay", 3, 8, 0, {1, 1, 0, 0, 0, 0, 1, 0, 1, 0, 0}, {0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0},
         {1, 1, 1, 1, 0, 0, 1, 1, 1, 0, 0}, {0, 0, 0, 4, 0, 0, 0, 0, 0, 0, 0}, {}},
        {"off-delay pulse", 4, 8, 0, {1, 1, 0, 0, 0, 0, 1, 0, 0}, {0, 0, 0, 0, 0, 0, 0, 0, 1},
         {0, 0, 1, 1, 0, 0, 0, 1, 0}, {0, 0, 0, 4, 0, 0, 0, 0, 0}, {}},
        {"flash", 5, 8, 0, {1, 1, 1, 1, 1, 1, 1, 0, 1}, {}, {1, 1, 0, 0, 1, 1, 0, 0, 1},
         {0, 4, 0, 4, 0, 4, 0, 0, 0}, {}},
        {"flash held", 6, 8, 0, {1, 1, 0, 0, 0, 1, 0, 0}, {0, 0, 0, 0, 0, 0, 1, 0},
         {1, 1, 0, 0, 1, 1, 0, 0}, {0, 4, 0, 4, 0, 4, 0, 0}, {}},
        {"flash two times", 7, 8, 8, {1, 1, 1, 1, 1, 1, 1, 1, 0, 1}, {}, {1, 1, 0, 0, 1, 1, 0, 0, 0, 1},
         {0, 4, 8, 8, 0, 4, 8, 8, 0, 0}, {0, 0, 0, 4, 0, 0, 0, 4, 0, 0}},
        // Modes without a reset input ignore whatever the record holds there.
        {"on-delay ignores reset", 1, 8, 0, {1, 1, 1}, {1, 1, 1}, {0, 0, 1}, {0, 4, 8}, {}},
    };
    for (const auto& c : cases) {
        Bench b;
        b.Line(0, {"I1", "--", "--"}, "T1");
        TimerRecord& t = b.program.blocks.Timer(1);
        t.SetMode(c.mode);
        t.SetPreset1(c.preset);
        t.SetPreset2(c.preset2);
        // Both time bases are 0.1 s, so the tenths step of 4 per scan drives every count in the
        // table.
        t.SetTimeBases(c.mode, kTimeBase100ms, kTimeBase100ms);
        // Every case wires I2 as the reset; the modes without a reset input must ignore it, as the
        // last case shows.
        t.SetResetInput(Contact("I2"));
        b.sim.Start();
        for (std::size_t s = 0; s < c.coil.size(); ++s) {
            b.In(1, c.coil[s]);
            b.In(2, c.reset.empty() ? 0 : c.reset[s]);
            b.Scan();
            EXPECT_EQ(b.T(1), c.out[s]) << c.name << " scan " << s;
            EXPECT_EQ(b.live.timerValue[1], c.count[s]) << c.name << " scan " << s;
            if (!c.count2.empty()) {
                EXPECT_EQ(b.live.timerValue2[1], c.count2[s]) << c.name << " scan " << s;
            }
        }
    }
}

TEST(SimulatorTimers, TimeBasesFollowTheirClocks) {
    struct Case {
        int base;
        void (LadderSimulator::*tick)();
    };
    // Each case pairs a time base with the clock method that advances it, and the method is called
    // through a member pointer.
    for (const Case c : {Case{kTimeBase1s, &LadderSimulator::OnSecond}, Case{kTimeBase1min, &LadderSimulator::OnMinute}}) {
        Bench b;
        b.Line(0, {"I1", "--", "--"}, "T1");
        TimerRecord& t = b.program.blocks.Timer(1);
        t.SetMode(1);
        t.SetPreset1(2);
        t.SetTimeBases(1, c.base, 1);
        b.sim.Start();
        b.In(1, 1);
        b.Scan(20);  // ticks alone do not move a 1 s or 1 min timer
        EXPECT_EQ(b.live.timerValue[1], 0) << c.base;
        (b.sim.*c.tick)();
        b.Scan();
        EXPECT_EQ(b.live.timerValue[1], 1) << c.base;
        // The count is 1 against preset 2, so the output stays off until the second tick.
        EXPECT_EQ(b.T(1), 0) << c.base;
        (b.sim.*c.tick)();
        b.Scan();
        EXPECT_EQ(b.T(1), 1) << c.base;
    }
}

TEST(SimulatorTimers, FirstMinuteIsNotLostWhileTheClockReadsZero) {
    Bench b;
    b.Line(0, {"I1", "--", "--"}, "T1");
    TimerRecord& t = b.program.blocks.Timer(1);
    t.SetMode(1);
    t.SetPreset1(1);
    t.SetTimeBases(1, kTimeBase1min, 1);
    b.sim.Start();
    b.In(1, 1);
    b.Scan(5);
    // The minute clock still reads zero when the timer is enabled, yet this first tick must count.
    b.sim.OnMinute();
    b.Scan();
    EXPECT_EQ(b.T(1), 1);
}

TEST(SimulatorTimers, FlashTwoTimesUsesBothBases) {
    Bench b;
    b.Line(0, {"I1", "--", "--"}, "T1");
    TimerRecord& t = b.program.blocks.Timer(1);
    t.SetMode(7);
    t.SetPreset1(4);  // on for 0.4 s
    t.SetPreset2(2);  // off for 2 s
    // Mode 7 takes the on time from base 1 (0.1 s) and the off time from base 2 (1 s).
    t.SetTimeBases(7, kTimeBase100ms, kTimeBase1s);
    EXPECT_EQ(t.TimeBase2(), kTimeBase1s);
    b.sim.Start();
    b.In(1, 1);
    b.Scan(2);
    EXPECT_EQ(b.T(1), 0);  // 0, 4: the on time is over
    b.Scan(10);
    EXPECT_EQ(b.T(1), 0);  // the off time waits for seconds
    b.sim.OnSecond();
    b.Scan();
    EXPECT_EQ(b.live.timerValue2[1], 1);
    b.sim.OnSecond();
    b.Scan();
    // The second tick completes the 2 s off time, so the cycle restarts with the output on and
    // both counts back at 0.
    EXPECT_EQ(b.T(1), 1);
    EXPECT_EQ(b.live.timerValue[1], 0);
    EXPECT_EQ(b.live.timerValue2[1], 0);
}

// ---- counters ----------------------------------------------------------------------------------

struct CounterCase {
    const char* name;
    int mode;
    int preset;
    std::vector<int> coil;       // I1
    std::vector<int> direction;  // I2 (on = down); empty: off
    std::vector<int> reset;      // I3; empty: off
    std::vector<int> value;
    std::vector<int> out;
};

TEST(SimulatorCounters, ModesDirectionsAndReset) {
    // Counts only on a rising coil. "up, held" stops at preset 3, and "up overtaking" goes on to
    // 4. Down counting starts from the preset and switches on at 0. A reset while counting down
    // reloads the preset, but turning from up to down does not, so 2 goes to 1.
    const CounterCase cases[] = {
        {"up, held at preset", 1, 3, {0, 1, 0, 1, 0, 1, 0, 1, 1}, {}, {}, {0, 1, 1, 2, 2, 3, 3, 3, 3},
         {0, 0, 0, 0, 0, 1, 1, 1, 1}},
        {"up retaining, held", 3, 3, {0, 1, 0, 1, 0, 1, 0, 1}, {}, {}, {0, 1, 1, 2, 2, 3, 3, 3},
         {0, 0, 0, 0, 0, 1, 1, 1}},
        {"up overtaking", 2, 3, {0, 1, 0, 1, 0, 1, 0, 1, 1}, {}, {}, {0, 1, 1, 2, 2, 3, 3, 4, 4},
         {0, 0, 0, 0, 0, 1, 1, 1, 1}},
        {"up overtaking retaining", 4, 2, {0, 1, 0, 1, 0, 1}, {}, {}, {0, 1, 1, 2, 2, 3}, {0, 0, 0, 1, 1, 1}},
        // A coil powered from the first scan is no edge; a held coil counts once.
        {"first scan and held coil", 1, 9, {1, 1, 0, 1, 1, 1}, {}, {}, {0, 0, 0, 1, 1, 1}, {0, 0, 0, 0, 0, 0}},
        // After a reset with the coil still on, only a new edge counts.
        {"up reset", 1, 5, {0, 1, 0, 1, 1, 1, 0, 1}, {}, {0, 0, 0, 0, 1, 0, 0, 0}, {0, 1, 1, 2, 0, 0, 0, 1},
         {0, 0, 0, 0, 0, 0, 0, 0}},
        {"down from preset", 1, 3, {0, 1, 0, 1, 0, 1, 0, 1}, {1, 1, 1, 1, 1, 1, 1, 1}, {},
         {3, 2, 2, 1, 1, 0, 0, 0}, {0, 0, 0, 0, 0, 1, 1, 1}},
        {"down reset loads the preset", 2, 3, {0, 1, 0, 1, 0}, {1, 1, 1, 1, 1}, {0, 0, 0, 0, 1},
         {3, 2, 2, 1, 3}, {0, 0, 0, 0, 0}},
        // Counting up first: turning to down does not reload the preset.
        {"up then down", 2, 5, {0, 1, 0, 1, 0, 1}, {0, 0, 0, 0, 1, 1}, {}, {0, 1, 1, 2, 2, 1}, {0, 0, 0, 0, 0, 0}},
    };
    for (const auto& c : cases) {
        Bench b;
        b.Line(0, {"I1", "--", "--"}, "C1");
        CounterRecord& r = b.program.blocks.Counter(1);
        r.SetMode(c.mode);
        r.SetPreset(c.preset);
        // I2 on selects down and I3 on resets, and both default to off when their vector is empty.
        r.SetDirectionInput(Contact("I2"));
        r.SetResetInput(Contact("I3"));
        b.sim.Start();
        for (std::size_t s = 0; s < c.coil.size(); ++s) {
            b.In(1, c.coil[s]);
            b.In(2, c.direction.empty() ? 0 : c.direction[s]);
            b.In(3, c.reset.empty() ? 0 : c.reset[s]);
            b.Scan();
            EXPECT_EQ(b.live.counterValue[1], c.value[s]) << c.name << " scan " << s;
            EXPECT_EQ(b.C(1), c.out[s]) << c.name << " scan " << s;
        }
    }
}

TEST(SimulatorCounters, OvertakingStopsAt9999) {
    Bench b;
    b.Line(0, {"I1", "--", "--"}, "C1");
    CounterRecord& r = b.program.blocks.Counter(1);
    r.SetMode(2);
    r.SetPreset(9999);
    r.SetDirectionInput(Contact("I6"));
    r.SetResetInput(Contact("I7"));
    b.sim.Start();
    // The seed comes after Start so that it survives.
    b.live.counterValue[1] = 9998;
    // Each loop turns I1 off and then on, giving one rising edge. Three edges from 9998 must stop
    // at 9999.
    for (int i = 0; i < 3; ++i) {
        b.In(1, 0);
        b.Scan();
        b.In(1, 1);
        b.Scan();
    }
    EXPECT_EQ(b.live.counterValue[1], 9999);
    EXPECT_EQ(b.C(1), 1);
}

TEST(SimulatorCounters, CounterStartLoadsDownCounters) {
    Bench b;
    b.Line(0, {"I1", "--", "--"}, "C1");
    b.Line(1, {"I1", "--", "--"}, "C2");
    b.Line(2, {"I1", "--", "--"}, "C3");
    // C1 counts down (direction contact i6 is on while I6 is off), C2 up, C3 down but held in reset.
    for (int n = 1; n <= 3; ++n) {
        CounterRecord& r = b.program.blocks.Counter(n);
        r.SetPreset(5);
        // i6 conducts while I6 is off, so C1 and C3 count down. For C3, i7 also conducts, which
        // holds it in reset.
        r.SetDirectionInput(Contact(n == 2 ? "I6" : "i6"));
        r.SetResetInput(Contact(n == 3 ? "i7" : "I7"));
    }
    b.sim.Start();
    // Start loads the preset only into a down counter that is not held in reset.
    EXPECT_EQ(b.live.counterValue[1], 5);
    EXPECT_EQ(b.live.counterValue[2], 0);
    EXPECT_EQ(b.live.counterValue[3], 0);
    // Five edges bring the down counter to 0 and switch it on.
    for (int i = 0; i < 5; ++i) {
        b.In(1, 0);
        b.Scan();
        b.In(1, 1);
        b.Scan();
    }
    EXPECT_EQ(b.live.counterValue[1], 0);
    EXPECT_EQ(b.C(1), 1);
}

TEST(SimulatorCounters, RetainedValuesForRetainingModes) {
    Bench b;
    for (int n = 1; n <= 4; ++n) {
        b.Line(n - 1, {"I1", "--", "--"}, std::string("C") + static_cast<char>('0' + n));
        CounterRecord& r = b.program.blocks.Counter(n);
        r.SetMode(n);
        r.SetPreset(7);
        r.SetDirectionInput(Contact("i6"));  // down
        r.SetResetInput(Contact("I7"));
    }
    // Indexed by counter number, with index 0 unused. Counters 1 to 4 run modes 1 to 4.
    const RetainedCounterValues retained = {0, 2, 2, 2, 2};
    b.sim.Start(&retained);
    // Modes 1 and 2 ignore the retained 2 and load preset 7 as down counters. Modes 3 and 4 take
    // the 2.
    EXPECT_EQ(b.live.counterValue[1], 7);
    EXPECT_EQ(b.live.counterValue[2], 7);
    EXPECT_EQ(b.live.counterValue[3], 2);
    EXPECT_EQ(b.live.counterValue[4], 2);
    b.Scan();
    EXPECT_EQ(b.live.counterValue[3], 2);  // resumes rather than reloading the preset
    // A counter whose value was never read starts as any other.
    const RetainedCounterValues partly = {std::nullopt, 2, 2, 2, std::nullopt};
    b.sim.Start(&partly);
    EXPECT_EQ(b.live.counterValue[3], 2);
    EXPECT_EQ(b.live.counterValue[4], 7);
}

TEST(SimulatorCounters, NewPresetIsLoadedWhileCountingDown) {
    Bench b;
    b.Line(0, {"I1", "--", "--"}, "C1");
    CounterRecord& r = b.program.blocks.Counter(1);
    r.SetPreset(5);
    r.SetDirectionInput(Contact("I2"));
    r.SetResetInput(Contact("I3"));
    b.sim.Start();
    b.In(2, 1);
    b.Scan();
    EXPECT_EQ(b.live.counterValue[1], 5);
    b.In(1, 1);
    b.Scan();
    EXPECT_EQ(b.live.counterValue[1], 4);
    r.SetPreset(8);  // edited in the coil dialog during the run
    b.Scan();
    // The new preset is loaded at once while counting down, replacing the count of 4 rather than
    // being applied later.
    EXPECT_EQ(b.live.counterValue[1], 8);
}

// ---- comparators and control blocks ------------------------------------------------------------

TEST(SimulatorAnalog, EachSourceAndViewIsCompared) {
    struct Case {
        int source;
        int unit;
        // slot points at the analog value the case selects, and the loop overwrites every slot
        // through it.
        int* slot;
    };
    Bench b;
    b.Line(0, {"I1", "--", "--"}, "G2");
    AnalogSources& a = b.analog;
    AnalogCompareRecord& g = b.program.blocks.AnalogCompare(2);
    g.SetUpperLimit(500);
    b.sim.Start();
    b.In(1, 1);
    // This first powered scan only enables G2, which comparisons need from the next scan on.
    b.Scan();
    std::vector<Case> cases = {{1, 0, &a.v1}, {2, 0, &a.v2}, {6, 0, &a.v6}, {7, 0, &a.v7}};
    for (int unit = 0; unit < 4; ++unit) {
        // Sources 3 to 5 have four views each, chosen by the unit.
        cases.push_back({3, unit, &a.v3[static_cast<std::size_t>(unit)]});
        cases.push_back({4, unit, &a.v4[static_cast<std::size_t>(unit)]});
        cases.push_back({5, unit, &a.v5[static_cast<std::size_t>(unit)]});
    }
    for (const auto& c : cases) {
        // Mode 2 switches on when the value reaches the upper limit, here 500.
        g.SetModeAndSource(2, c.source);
        g.SetUnit(c.source >= 3 && c.source <= 5 ? c.unit : 0);
        // Every other value high, the compared one low: off; then only the compared one high: on.
        for (const auto& other : cases) *other.slot = 600;
        *c.slot = 499;
        b.Scan();
        EXPECT_EQ(b.G(2), 0) << "V" << c.source << " view " << c.unit;
        for (const auto& other : cases) *other.slot = 0;
        *c.slot = 500;
        b.Scan();
        EXPECT_EQ(b.G(2), 1) << "V" << c.source << " view " << c.unit;
    }
}

TEST(SimulatorAnalog, ModesOneAndTwo) {
    // Mode 1 is on at or below the lower limit (300 on, 301 off). Mode 2 is on at or above the
    // upper limit (300 on, 299 off).
    const int table[][4] = {
        // mode, lower, upper, value -> expected in the last row below
        {1, 300, 0, 300}, {1, 300, 0, 301}, {2, 0, 300, 300}, {2, 0, 300, 299}};
    const int expected[] = {1, 0, 1, 0};
    for (int i = 0; i < 4; ++i) {
        Bench b;
        b.Line(0, {"I1", "--", "--"}, "G1");
        AnalogCompareRecord& g = b.program.blocks.AnalogCompare(1);
        g.SetModeAndSource(table[i][0], 2);
        g.SetLowerLimit(table[i][1]);
        g.SetUpperLimit(table[i][2]);
        b.sim.Start();
        b.In(1, 1);
        b.analog.v2 = table[i][3];
        // Two scans: the first enables the comparator and the second compares.
        b.Scan(2);
        EXPECT_EQ(b.G(1), expected[i]) << i;
    }
}

TEST(SimulatorEncoder, AccumulatesDividesAndCompares) {
    Bench b;
    b.Line(0, {"I1", "--", "--"}, "H1");
    b.Line(1, {"I1", "--", "--"}, "H2");
    for (int n = 1; n <= 2; ++n) {
        EncoderCompareRecord& h = b.program.blocks.EncoderCompare(n);
        h.SetMode(n);
        // The accumulated pulses are divided by C = 10 into the result. Mode 1 is on when the
        // result is at least A2 = 5, and mode 2 when it is at most 5.
        h.SetPresetA2(5);
        h.SetPresetC(10);
        h.SetInputA(Contact("I2"));  // direction: on = down
        h.SetInputB(Contact("I3"));  // reset
    }
    b.sim.Start();
    // These pulses arrive before the coil enables H1. The scan consumes them without counting, and
    // the first step shows that.
    b.pulses.pulses[1] = 40;  // not enabled yet: dropped
    b.In(1, 1);
    b.Scan();
    EXPECT_EQ(b.pulses.pulses[1], 0);
    struct Step {
        int pulses, down, reset, result, h1, h2;
    };
    // Trace: 30 gives 3, 55 gives 5, 75 gives 7, and 15 down gives 60 → 6. 500 down stops the
    // accumulator at 0, so 59 up gives 5. Reset clears everything and forces both outputs off.
    // Then 9 pulses give 9 / 10 = 0, and H2 switches on.
    const Step steps[] = {
        {30, 0, 0, 3, 0, 1},   {25, 0, 0, 5, 1, 1},  {20, 0, 0, 7, 1, 0},
        {15, 1, 0, 6, 1, 0},   {500, 1, 0, 0, 0, 1}, {59, 0, 0, 5, 1, 1},
        {0, 0, 1, 0, 0, 0},    {9, 0, 0, 0, 0, 1},
    };
    for (const auto& s : steps) {
        b.pulses.pulses[1] = s.pulses;
        b.pulses.pulses[2] = s.pulses;
        b.In(2, s.down);
        b.In(3, s.reset);
        b.Scan();
        EXPECT_EQ(b.live.encoderValue[1], s.result) << s.pulses;
        EXPECT_EQ(b.H(1), s.h1) << s.pulses;
        EXPECT_EQ(b.H(2), s.h2) << s.pulses;
        // Every scan empties the pulse count, whether or not it was used.
        EXPECT_EQ(b.pulses.pulses[1], 0);
    }
}

TEST(SimulatorEncoder, ResultIsCappedAndDisablingKeepsTheAccumulator) {
    Bench b;
    b.Line(0, {"I1", "--", "--"}, "H1");
    EncoderCompareRecord& h = b.program.blocks.EncoderCompare(1);
    h.SetPresetC(2);
    h.SetPresetA2(65535);
    h.SetInputA(Contact("I2"));
    h.SetInputB(Contact("I3"));
    b.sim.Start();
    b.In(1, 1);
    b.Scan();
    for (int i = 0; i < 4; ++i) {
        // 4 × 60000 = 240000 pulses would make 120000. The accumulator stops at 2 × 65535 =
        // 131070, which gives 65535.
        b.pulses.pulses[1] = 60000;
        b.Scan();
    }
    EXPECT_EQ(b.live.encoderValue[1], 65535);  // capped at C x 65535 pulses
    EXPECT_EQ(b.H(1), 1);
    b.In(2, 1);
    b.pulses.pulses[1] = 2;
    b.Scan();
    // 131070 − 2 = 131068 and 131068 / 2 = 65534, which shows that the accumulator, not only the
    // result, was capped.
    EXPECT_EQ(b.live.encoderValue[1], 65534);  // the cap held the accumulator itself
    b.In(1, 0);
    b.Scan();
    b.Scan();
    EXPECT_EQ(b.H(1), 0);
    b.In(1, 1);
    b.Scan();
    b.Scan();
    // Re-enabling after the coil was off resumes from the kept accumulator instead of zero.
    EXPECT_EQ(b.live.encoderValue[1], 65534);
}

TEST(SimulatorControlBlock, FrequencyCommandSourcesAndDirection) {
    Bench b;
    b.Line(0, {"I1", "--", "--"}, "F3");
    ControlBlockRecord& f = b.program.blocks.ControlBlock(3);
    f.SetFrequency1(1234);
    f.SetFwdRevInput(Contact("I2"));
    f.SetTerminalInput(Contact("I3"));
    b.sim.Start();
    b.analog.v3[static_cast<std::size_t>(AnalogUnit::Freq)] = 3250;
    b.analog.v5[static_cast<std::size_t>(AnalogUnit::Freq)] = 6500;
    // The Volt view holds a different value, so a wrong view would show in v1.
    b.analog.v3[static_cast<std::size_t>(AnalogUnit::Volt)] = 50;
    struct Case {
        int s1, s2, freq2, terminal, fwdRev, v1;
    };
    // Source 0 uses the fixed frequency (1234, or 777 for frequency 2), source 1 the Freq view of
    // v3 (3250), and source 2 the Freq view of v5 (6500). Terminal on selects the second source,
    // as in the last case, where s2 = 1 gives 3250.
    const Case cases[] = {
        {0, 0, 777, 0, 0, 1234}, {0, 0, 777, 1, 1, 777}, {1, 0, 0, 0, 0, 3250},
        {0, 2, 0, 1, 0, 6500},   {2, 1, 0, 1, 1, 3250},
    };
    b.In(1, 1);
    for (const auto& c : cases) {
        f.SetFrequencySources(c.s1, c.s2);
        f.SetFrequency2(c.freq2);
        b.In(2, c.fwdRev);
        b.In(3, c.terminal);
        b.Scan();
        EXPECT_EQ(b.analog.v1, c.v1) << c.s1 << c.s2 << c.terminal;
        // The direction follows the fwd/rev input I2 on every scan.
        EXPECT_EQ(b.live.direction, c.fwdRev);
        EXPECT_EQ(b.live.activeBlock, 3);
    }
    // With no block active nothing changes.
    b.In(1, 0);
    // A marker value shows that v1 is left alone once no block is active.
    b.analog.v1 = 42;
    b.Scan();
    EXPECT_EQ(b.live.blockActive[3], 0);
    EXPECT_EQ(b.analog.v1, 42);
}

TEST(SimulatorContacts, KindsNumbersAndNegation) {
    LiveStatus live;
    live.relayStatus[10] = 1;
    live.timerStatus[8] = 1;
    live.blockActive[8] = 1;
    // 'M' with 'A' reads relay 10. The lower-case kind is the negated contact.
    EXPECT_TRUE(ContactConducts(live, 'M', 'A'));
    EXPECT_FALSE(ContactConducts(live, 'm', 'A'));
    EXPECT_TRUE(ContactConducts(live, 'T', '8'));
    EXPECT_TRUE(ContactConducts(live, 'F', '8'));
    EXPECT_FALSE(ContactConducts(live, 'f', '8'));
    // Input 7 is off, so its negated contact conducts.
    EXPECT_TRUE(ContactConducts(live, 'i', '7'));
    // Out of range or not an element: never conducts, negated or not.
    EXPECT_FALSE(ContactConducts(live, 'i', '8'));
    EXPECT_FALSE(ContactConducts(live, 'q', '3'));
    EXPECT_FALSE(ContactConducts(live, 'T', '9'));
    EXPECT_FALSE(ContactConducts(live, 'c', '5'));
    EXPECT_FALSE(ContactConducts(live, 'x', '1'));
    EXPECT_FALSE(ContactConducts(live, ' ', ' '));
}

}  // namespace
