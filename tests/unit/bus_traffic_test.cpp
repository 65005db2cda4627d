// The exchange records as the trace and the traffic window put them in words, the filters, the
// per-station counts and the CSV.
#include "link/register_map.h"
#include "ops/bus_traffic.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Builds a holding-register read. The count follows the number of values, but the values are kept
// only when the outcome is None, so a failed read keeps its count and shows no values. The 12400
// µs round trip is what appears as "12.4 ms" and "12.4" throughout the expected texts.
ExchangeRecord Read(int station, int reg, std::vector<std::uint16_t> values, LineProblem outcome = LineProblem::None) {
    ExchangeRecord r;
    r.station = station;
    r.function = kReadHolding;
    r.reg = reg;
    r.count = static_cast<int>(values.size());
    if (outcome == LineProblem::None) r.values = std::move(values);
    r.outcome = outcome;
    r.attempts = 1;
    r.roundTrip = std::chrono::microseconds(12400);
    return r;
}

ExchangeRecord Write(int function, int station, int reg, std::vector<std::uint16_t> values) {
    // A write starts as a successful read, so it keeps its values, and then takes the write's
    // function code.
    ExchangeRecord r = Read(station, reg, values);
    r.function = function;
    return r;
}

// Sets the final outcome, attempts and exception code on a copy of the record.
ExchangeRecord With(ExchangeRecord r, LineProblem outcome, int attempts, int code = 0) {
    r.outcome = outcome;
    r.attempts = attempts;
    r.exceptionCode = code;
    // A time-out has no round trip, so the rows show an empty round trip and the trace gives no
    // time.
    if (outcome == LineProblem::TimedOut) r.roundTrip = {};
    // Only reads lose their values on failure; a failed write keeps what it sent, as the broadcast
    // row's "1" shows.
    if (r.function == kReadHolding && outcome != LineProblem::None) r.values.clear();
    return r;
}

// The attempts of a record, each of a problem and a time in tenths of a millisecond (negative: not sent).
ExchangeRecord Tries(ExchangeRecord r, std::vector<std::pair<LineProblem, int>> tries) {
    // Each try's tenths of a millisecond become tenths × 100 µs: 5023 gives 502300 µs, printed as
    // "502.3 ms". A negative number gives zero time and false in the third field, which prints as
    // "timed out, nothing sent".
    r.tries.clear();
    for (const auto& [problem, tenths] : tries)
        r.tries.push_back({problem, std::chrono::microseconds(tenths < 0 ? 0 : tenths * 100), tenths >= 0});
    return r;
}

// The trace line after its time stamp: what kelmora-cli --trace prints. A time-out says how long
// it waited; several attempts are each named on the one line.
TEST(ExchangeTrace, TextOfEachKindOfExchange) {
    // The probe is built by hand because Read and Write fix the function code; its 1100 µs prints
    // as "1.1 ms".
    ExchangeRecord probe;
    probe.station = 2;
    probe.function = kDiagnostics;
    probe.reg = 0;
    probe.data = kProbeData;
    probe.attempts = 1;
    probe.roundTrip = std::chrono::microseconds(1100);
    // A record with only the empty flag set prints as " (empty request)".
    ExchangeRecord empty;
    empty.empty = true;
    // A record without tries prints one overall outcome, and a time-out then gives no time. A
    // record with tries names each one. A station-0 write is marked "(broadcast)".
    const struct {
        ExchangeRecord record;
        const char* text;
    } cases[] = {
        {Read(1, kRegFrequencyLimits, {6000, 0}),
         " st 001 fn 03 read 0x0018 (3-00 Frequency Upper Limit (Hz)) x2 -> 6000 0  ok  12.4 ms"},
        {Write(kWriteSingle, 1, kRegFrequencyCommand, {3000}), " st 001 fn 06 write 0x0102 = 3000  ok  12.4 ms"},
        {Write(kWriteMultiple, 1, kRegLadderBlocks, {1, 2, 3}), " st 001 fn 10 write 0x0200 x3 = 1 2 3  ok  12.4 ms"},
        {probe, " st 002 fn 08 diagnostics 0000 data A537  ok  1.1 ms"},
        {With(Read(7, kRegFrequencyLimits, {0}), LineProblem::TimedOut, 3),
         " st 007 fn 03 read 0x0018 (3-00 Frequency Upper Limit (Hz)) x1  timed out"},
        {Tries(With(Read(7, kRegFrequencyLimits, {0}), LineProblem::TimedOut, 1), {{LineProblem::TimedOut, 5023}}),
         " st 007 fn 03 read 0x0018 (3-00 Frequency Upper Limit (Hz)) x1  timed out after 502.3 ms"},
        {Tries(With(probe, LineProblem::TimedOut, 2), {{LineProblem::TimedOut, 451}, {LineProblem::TimedOut, 449}}),
         " st 002 fn 08 diagnostics 0000 data A537  try 1: timed out after 45.1 ms; try 2: timed out after 44.9 ms"},
        {Tries(Read(1, kRegFrequencyLimits, {6000, 0}),
               {{LineProblem::TimedOut, 5020}, {LineProblem::Corrupt, 118}, {LineProblem::None, 124}}),
         " st 001 fn 03 read 0x0018 (3-00 Frequency Upper Limit (Hz)) x2 -> 6000 0  try 1: timed out after 502.0 ms; "
         "try 2: bad frame  11.8 ms; try 3: ok  12.4 ms"},
        {Tries(With(Read(1, 0x5000, {0}), LineProblem::Exception, 2, 0x02), {{LineProblem::Corrupt, 120}, {LineProblem::Exception, 124}}),
         " st 001 fn 03 read 0x5000 x1  try 1: bad frame  12.0 ms; try 2: refused (code 02)  12.4 ms"},
        {Tries(With(Read(1, 0x0019, {0}), LineProblem::TimedOut, 1), {{LineProblem::TimedOut, -1}}),
         " st 001 fn 03 read 0x0019 (3-01 Frequency Lower Limit (Hz)) x1  timed out, nothing sent"},
        {With(Read(1, 0x5000, {0}), LineProblem::Exception, 1, 0x52), " st 001 fn 03 read 0x5000 x1  refused (code 52)  12.4 ms"},
        {With(Read(1, 0x0019, {0}), LineProblem::Doubled, 1), " st 001 fn 03 read 0x0019 (3-01 Frequency Lower Limit (Hz)) x1  doubled line  12.4 ms"},
        {With(Read(1, 0x0019, {0}), LineProblem::Corrupt, 3), " st 001 fn 03 read 0x0019 (3-01 Frequency Lower Limit (Hz)) x1  bad frame  12.4 ms"},
        {With(Write(kWriteSingle, 0, kRegRunState, {0}), LineProblem::TimedOut, 1), " st 000 fn 06 write 0x0330 = 0  timed out  (broadcast)"},
        {empty, " (empty request)"},
    };
    for (const auto& c : cases) {
        const std::string text = TraceText(c.record);
        // The first 12 characters hold the time stamp, which depends on the record's time. The
        // size check keeps substr from throwing when the text is shorter than that.
        ASSERT_GE(text.size(), 12u);
        EXPECT_EQ(text.substr(12), c.text);
    }
}

TEST(BusTraffic, RowsNameRegistersAndShowValuesInTheirFormat) {
    // One skipped echo and two attempts must both show up in the outcome column: "OK, echo
    // skipped, 2 attempts".
    ExchangeRecord echoed = Write(kWriteSingle, 3, kRegCommandWord, {0x0021});
    echoed.echoesSkipped = 1;
    echoed.attempts = 2;
    // A time-out on station 0 shows as "broadcast, no reply" with an empty round trip, not as a
    // time-out.
    ExchangeRecord broadcast = With(Write(kWriteSingle, 0, kRegRunState, {1}), LineProblem::TimedOut, 1);
    // Values follow each register's format: frequency limits 6000 and 150 show as "60.00" and
    // "1.50". A known exception code gets its text; an unknown one such as 0x77 shows only the
    // number.
    const struct {
        ExchangeRecord record;
        const char* function;
        const char* reg;
        const char* name;
        const char* values;
        const char* outcome;
        const char* roundTrip;
    } cases[] = {
        {Read(1, kRegFrequencyLimits, {6000, 150}), "03 Read", "0x0018", "3-00 Frequency Upper Limit (Hz) x2",
         "60.00 1.50", "OK", "12.4"},
        // 5-07 and 5-08 sit crossed: register 61 holds 5-07.
        {Read(1, 61, {4}), "03 Read", "0x003D", "5-07 ", "4", "OK", "12.4"},
        {Read(2, kRegLiveValues, {5000, 4990, 2200, 311, 35, 0, 125, 0, 0, 1, 2, 3}), "03 Read", "0x0123",
         "Set freq. x12", "50.00 49.90 220.0 311 3.5 0 12.5 0 0 1 2 3", "OK", "12.4"},
        {Read(1, kRegLiveValues + kLiveOutputFrequency, {4990}), "03 Read", "0x0124", "Output freq.", "49.90 Hz", "OK", "12.4"},
        {Write(kWriteSingle, 1, kRegFrequencyCommand, {2500}), "06 Write", "0x0102", "Frequency command", "25.00 Hz", "OK", "12.4"},
        {echoed, "06 Write", "0x0101", "Command word", "0x0021", "OK, echo skipped, 2 attempts", "12.4"},
        {Write(kWriteMultiple, 1, kRegLadderBlocks + 20, {0x1234, 0}), "10 Write", "0x0214", "Ladder block 3 x2",
         "0x1234 0x0000", "OK", "12.4"},
        {Read(1, kRegTimers + 5, {7}), "03 Read", "0x0269", "Timer 2", "7", "OK", "12.4"},
        {With(Read(1, kRegFrequencyLimits, {0}), LineProblem::TimedOut, 3), "03 Read", "0x0018",
         "3-00 Frequency Upper Limit (Hz)", "", "time-out, 3 attempts", ""},
        {With(Read(1, 0x0400, {0}), LineProblem::Exception, 1, 0x52), "03 Read", "0x0400", "", "",
         "exception 0x52 \"Address Error !\"", "12.4"},
        {With(Read(1, 0x0400, {0}), LineProblem::Exception, 1, 0x77), "03 Read", "0x0400", "", "", "exception 0x77", "12.4"},
        {With(Read(1, kRegVersion, {0}), LineProblem::Corrupt, 3), "03 Read", "0x0087", "15-01 ", "",
         "LRC error, 3 attempts", "12.4"},
        {With(Read(1, kRegVersion, {0}), LineProblem::Doubled, 1), "03 Read", "0x0087", "15-01 ", "", "doubled frame dropped", "12.4"},
        {broadcast, "06 Write", "0x0330", "Ladder run state", "1", "broadcast, no reply", ""},
    };
    for (const auto& c : cases) {
        const TrafficRow row = RowOf(c.record);
        // Each failure is labelled with the register text of its case.
        SCOPED_TRACE(c.reg);
        EXPECT_EQ(row.function, c.function);
        EXPECT_EQ(row.reg, c.reg);
        // A parameter's name comes from the string table; its code leads it.
        EXPECT_EQ(row.name.substr(0, std::string(c.name).size()), c.name);
        EXPECT_EQ(row.values, c.values);
        EXPECT_EQ(row.outcome, c.outcome);
        EXPECT_EQ(row.roundTrip, c.roundTrip);
    }
    // The station column is padded to three digits: 9 becomes "009".
    EXPECT_EQ(RowOf(Read(9, 0, {1})).station, "009");
}

TEST(BusTraffic, FiltersSummaryAndCsv) {
    ExchangeRecord echoed = Read(2, kRegVersion, {230});
    echoed.echoesSkipped = 1;
    // The records' indices 0 to 5 are what the filter checks below spell out.
    const std::vector<ExchangeRecord> records = {
        Read(1, kRegVersion, {230}),
        With(Read(1, kRegVersion, {0}), LineProblem::TimedOut, 3),
        With(Read(2, 0x0400, {0}), LineProblem::Exception, 2, 0x52),
        echoed,
        With(Read(2, kRegVersion, {0}), LineProblem::Corrupt, 1),
        With(Write(kWriteSingle, 0, kRegRunState, {1}), LineProblem::TimedOut, 1),
    };
    // Joins the indices of the passing records into digits, so "234" means records 2, 3 and 4;
    // this works only while there are fewer than ten records.
    const auto passing = [&](int station, OutcomeFilter f) {
        std::string which;
        for (std::size_t i = 0; i < records.size(); ++i)
            if (Passes(records[i], station, f)) which += std::to_string(i);
        return which;
    };
    // Station -1 takes every station; station 2 keeps only records 2, 3 and 4.
    EXPECT_EQ(passing(-1, OutcomeFilter::All), "012345");
    EXPECT_EQ(passing(2, OutcomeFilter::All), "234");
    // A skipped echo still counts as Ok, so record 3 passes alongside record 0.
    EXPECT_EQ(passing(-1, OutcomeFilter::Ok), "03");
    EXPECT_EQ(passing(-1, OutcomeFilter::TimedOut), "1");  // a broadcast never has a reply to miss
    EXPECT_EQ(passing(-1, OutcomeFilter::Exception), "2");
    EXPECT_EQ(passing(-1, OutcomeFilter::LrcError), "4");
    EXPECT_EQ(passing(-1, OutcomeFilter::EchoSkipped), "3");
    // AnyFailure takes the time-out, the exception and the LRC error, but not the broadcast,
    // record 5.
    EXPECT_EQ(passing(-1, OutcomeFilter::AnyFailure), "124");
    EXPECT_EQ(passing(1, OutcomeFilter::Exception), "");

    TrafficTally tally;
    // The tally has one entry per station: 0, 1 and 2.
    for (const ExchangeRecord& r : records) Count(tally, r);
    ASSERT_EQ(tally.size(), 3u);
    // Station 1 has attempts 1 and 3, so two retries and one time-out. Station 2 has attempts 2, 1
    // and 1, so one retry, written in the singular.
    EXPECT_EQ(SummaryText(1, tally[1]), "Station 001: 2 exchanges, 2 retries, 1 time-out, 0 exceptions");
    EXPECT_EQ(SummaryText(2, tally[2]), "Station 002: 3 exchanges, 1 retry, 0 time-outs, 1 exception");
    // The broadcast counts as an exchange, but its missing reply is not a time-out.
    EXPECT_EQ(SummaryText(0, tally[0]), "Station 000: 1 exchange, 0 retries, 0 time-outs, 0 exceptions");

    // Only the records pointed to are written, in the given order, with each line ending in CR LF.
    const std::string csv = TrafficCsv({&records[0], &records[2]});
    // The time column is taken from ClockText of each record, so the expected text does not depend
    // on the clock.
    const std::string time0 = ClockText(records[0].at), time2 = ClockText(records[2].at);
    // The outcome holds quotes and a comma, so it is wrapped in quotes with its inner quotes
    // doubled. Version 230 prints as "2.30".
    EXPECT_EQ(csv, "time,station,function,register,name,values,outcome,attempts,round trip ms\r\n" + time0 +
                       ",001,03 Read,0x0087,15-01 " + ParameterName({15, 1}) + ",2.30,OK,1,12.4\r\n" + time2 +
                       ",002,03 Read,0x0400,,,\"exception 0x52 \"\"Address Error !\"\", 2 attempts\",2,12.4\r\n");
}

// Whatever thread runs the line hands its records over; the window takes them in one go, and a
// window that never takes them costs the line no more than the capacity.
TEST(BusTraffic, InboxHandsOverInOrderAndKeepsTheNewest) {
    // With room for three, adding five drops the two oldest, stations 1 and 2, and Overflowed
    // counts them.
    TrafficInbox inbox(3);
    for (int i = 1; i <= 5; ++i) inbox.Add(Read(i, 0, {0}));
    const std::vector<ExchangeRecord> taken = inbox.Take();
    ASSERT_EQ(taken.size(), 3u);
    EXPECT_EQ(taken.front().station, 3);
    EXPECT_EQ(taken.back().station, 5);
    EXPECT_EQ(inbox.Overflowed(), 2u);
    // Take empties the inbox, so a second Take returns nothing.
    EXPECT_TRUE(inbox.Take().empty());
}

} // namespace
