// get and set by parameter code, and the exit statuses a script reads: compare and every dry run
// answer as diff does (0 equal, 1 differences, 3 could not tell), never a failure taken for a
// difference.
#include "support/cli_bus.h"

#include "drive/drive_server.h"
#include "link/register_map.h"
#include "params/parameter_catalogue.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <memory>

namespace {

// True when part occurs anywhere in text; an empty part always matches.
bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

using CliValues = CliBus;

TEST_F(CliValues, GetShowsEachValueInItsDisplayFormat) {
    // A value of each format, and each unlike the defaults, so that a wrong register shows.
    SetParam(1, {3, 2}, 125);    // 1 decimal
    SetParam(1, {3, 0}, 5432);   // 2 decimals
    SetParam(1, {1, 6}, 4);      // integer
    // Station 2 gets its own 3-02 value, so reading station 1's register for station 2 would show
    // up.
    SetParam(2, {3, 2}, 777);
    const struct {
        int station;
        const char* code;
        const char* text;
        double value;
    } rows[] = {{1, "3-02", "12.5", 12.5}, {1, "3-00", "54.32", 54.32}, {1, "1-06", "4", 4},
                {1, "15-00", "0201", 201}, {2, "3-02", "77.7", 77.7}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.code);
        const std::string args = "get --station " + std::to_string(row.station) + " " + row.code + port;
        CliResult r = Cli(args);
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.out.substr(0, r.out.find(' ')), row.code);
        // Spaces on both sides keep the text from matching inside a longer number, such as 12.5
        // within 112.5.
        EXPECT_TRUE(Has(r.out, std::string(" ") + row.text + " ")) << r.out;
        r = Cli(args + " --json");
        ASSERT_EQ(r.status, 0) << r.err;
        // parse throws on malformed output, and the exception fails the test.
        const auto j = nlohmann::json::parse(r.out);
        EXPECT_EQ(j["station"], row.station);
        EXPECT_EQ(j["text"], row.text);
        EXPECT_DOUBLE_EQ(j["value"].get<double>(), row.value);
    }
    // Several codes: one line each, in the order given.
    const CliResult r = Cli("get --station 1 3-00 3-02 0-01" + port);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out.substr(0, 4), "3-00");
    // Codes after the first are found at line starts, and 3-02 must come before 0-01, as given.
    EXPECT_LT(r.out.find("\n3-02"), r.out.find("\n0-01 ")) << r.out;
    EXPECT_TRUE(Has(r.out, "Motor Rated Voltage (V AC)")) << r.out;
}

TEST_F(CliValues, SetRefusesBeforeTheLineWritesVerifiesAndSaysWhatItDid) {
    // The request count before the refusals; every refused set must be turned down before any
    // request is sent.
    const int before = server->RequestsHandled();
    const struct {
        const char* args;
        const char* said;
    } refused[] = {
        {"3-02=12.55", "3-02: \"12.55\" is not a value such as"},
        {"3-02=99999", "is outside 0.1~3600.0"},
        {"3-02=-1", "is outside"},
        {"3-02=1e3", "is not a value"},
        {"3-02=", "is not a value"},
        {"3-2=1", "\"3-2\" is no parameter code"},
        {"16-00=1", "is no parameter code"},
        {"3-02", "is not CODE=VALUE"},
        {"15-00=203", "15-00 Drive Horsepower Code is read-only"},
        {"13-00=1", "read-only"},
        {"3-02=1 3-02=2", "3-02 is given twice"},
    };
    // Each case is a usage error with status 2. The cases are: two decimals for a one-decimal
    // code, a value out of range, an exponent or empty value, malformed or unknown codes,
    // read-only codes, and a code given twice.
    for (const auto& c : refused) {
        SCOPED_TRACE(c.args);
        const CliResult r = Cli(std::string("set --stations 1 ") + c.args + port);
        EXPECT_EQ(r.status, 2);
        EXPECT_TRUE(Has(r.err, c.said)) << r.err;
    }
    EXPECT_EQ(server->RequestsHandled(), before) << "a refused value reached the line";

    // A motor value is held to what a motor on that drive may have: station 2 is a larger drive
    // (203, 10.5 A) than station 1 (201, 4.5 A). One drive refusing stops the whole command.
    server->WithBus([&](DriveBus& b) { b.Station(2)->Write(kRegHorsepowerCode, 203); });
    const std::string current = "0-02 Motor Rated Current (Amps AC): ";
    const struct {
        const char* args;
        std::string said;
    } motor[] = {
        {"--stations 1,2 0-02=20.0",
         "kelmora-cli: station 001: " + current + "20.0 is not a value a motor has; enter 0.1 to 13.5.\n"
         "kelmora-cli: nothing written: 1 value no drive takes\n"},
        {"--stations 1,2 0-02=40.0 --dry-run",
         "kelmora-cli: station 001: " + current + "40.0 is not a value a motor has; enter 0.1 to 13.5.\n"
         "kelmora-cli: station 002: " + current + "40.0 is not a value a motor has; enter 0.1 to 31.5.\n"
         "kelmora-cli: nothing written: 2 values no drive takes\n"},
        {"--stations 2 3-02=12.5 0-05=0 0-01=440.1",
         "kelmora-cli: station 002: 0-05 Motor Rated Frequency (Hz): 0.0 is not a value a motor has; enter 0.1 to "
         "650.0.\n"
         "kelmora-cli: station 002: 0-01 Motor Rated Voltage (V AC): 440.1 is not a value a motor has; enter 0.1 to "
         "440.0.\n"
         "kelmora-cli: nothing written: 2 values no drive takes\n"},
    };
    // The rated currents before the refused sets, to show afterwards that none was written.
    const std::uint16_t rated1 = Param(1, {0, 2}), rated2 = Param(2, {0, 2});
    for (const auto& c : motor) {
        SCOPED_TRACE(c.args);
        const CliResult r = Cli(std::string("set ") + c.args + port);
        EXPECT_EQ(r.status, 2);
        // Standard error must match exactly: one line per refused value and station, then the
        // count of refused values.
        EXPECT_EQ(r.err, c.said);
        EXPECT_EQ(r.out, "");
    }
    EXPECT_EQ(Param(1, {0, 2}), rated1);
    EXPECT_EQ(Param(2, {0, 2}), rated2);
    // 3-02=12.5 on station 2 was valid, yet the default 100 remains, because one refused value
    // blocks every write in the command.
    EXPECT_EQ(Param(2, {3, 2}), 100);
    CliResult r = Cli("set --stations 2 0-02=20.0" + port);
    EXPECT_EQ(r.status, 0) << r.err;
    // The old value is formatted at one decimal, as set prints it; the accepted 20.0 is stored as
    // raw 200.
    EXPECT_EQ(r.out, "station 002: " + current + FormatValue(rated2, ValueFormat::Decimal1) +
                         " -> 20.0, written and verified\n");
    EXPECT_EQ(Param(2, {0, 2}), 200);
    server->WithBus([&](DriveBus& b) { b.Station(2)->Write(kRegHorsepowerCode, 201); });

    // 150 reads 15.0 at one decimal, so the dry run reports station 2's 3-03 as already holding
    // the value.
    SetParam(2, {3, 3}, 150);
    r = Cli("set --stations 1,2 3-02=12.5 3-03=15.0 --dry-run" + port);
    // A dry run that finds values to change answers 1, as diff does, and writes nothing.
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_TRUE(Has(r.out, "station 001: 3-02 Acceleration Time #1 (Seconds): 10.0 -> 12.5\n")) << r.out;
    EXPECT_TRUE(Has(r.out, "station 002: 3-03 Deceleration Time #1 (Seconds): already 15.0\n")) << r.out;
    EXPECT_EQ(Param(1, {3, 2}), 100);

    r = Cli("set --stations 1,2 3-02=12.5 3-03=15.0" + port);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(Has(r.out, "station 002: 3-02 Acceleration Time #1 (Seconds): 10.0 -> 12.5, written and verified\n"))
        << r.out;
    for (int station : {1, 2}) EXPECT_EQ(Param(station, {3, 2}), 125);
    EXPECT_EQ(Param(1, {3, 3}), 150);
    // Once every station holds 12.5, the dry run finds nothing to change and answers 0.
    EXPECT_EQ(Cli("set --stations 1,2 3-02=12.5 --dry-run" + port).status, 0);

    // A write the drive acknowledges and does not keep is found by the read back.
    FaultRule lost;
    std::string error;
    // The rule names 3-02's register. Per the checks below, station 1 keeps its write, while
    // station 2 acknowledges the write and still holds 12.5.
    ASSERT_TRUE(ParseFaultRule("drop-write:" + std::to_string(ParameterRegister({3, 2})) + "@2", lost, &error)) << error;
    server->AddFault(lost);
    r = Cli("set --stations 1,2 3-02=20.0" + port);
    // The verifying read back finds station 2's loss and makes the status 1. Station 1's success
    // still goes to standard output and the mismatch to standard error.
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(Has(r.out, "station 001: 3-02 Acceleration Time #1 (Seconds): 12.5 -> 20.0, written and verified"))
        << r.out;
    EXPECT_TRUE(Has(r.err, "station 002: 3-02 Acceleration Time #1 (Seconds): wrote 20.0, reads 12.5")) << r.err;
}

TEST_F(CliValues, CompareAndDryRunsAnswerAsDiffDoes) {
    ASSERT_EQ(Cli("read params --station 1 -o " + P("one.vdx") + port).status, 0);
    ASSERT_EQ(Cli("read ladder --station 1 -o " + P("one.plc") + port).status, 0);
    ASSERT_EQ(Cli("new params --model 201 --60hz -o " + P("sixty.vdx")).status, 0);
    // Station 2's 3-02 now differs from one.vdx, which was read from station 1, so comparisons and
    // dry runs against station 2 report differences.
    SetParam(2, {3, 2}, 555);
    // Another program than the drive holds, made for the drives' model.
    const std::string golden = GoldenLadderFor(201);
    const struct {
        std::string args;
        int status;
    } cases[] = {
        {"compare " + P("one.vdx") + " " + P("one.vdx"), 0},
        {"compare " + P("one.vdx") + " " + P("sixty.vdx"), 1},
        {"compare " + P("one.vdx") + " " + P("gone.vdx"), 3},
        {"compare --defaults --model 201 --60hz " + P("sixty.vdx"), 0},
        {"compare --defaults --model 201 " + P("sixty.vdx"), 1},
        {"compare --drive 1 " + P("one.vdx") + port, 0},
        {"compare --drive 2 " + P("one.vdx") + port, 1},
        {"compare --drive 7 " + P("one.vdx") + port, 3},
        {"compare --drive 1 " + P("gone.vdx") + port, 3},
        {"write params " + P("one.vdx") + " --stations 1 --dry-run" + port, 0},
        {"write params " + P("one.vdx") + " --stations 1,2 --dry-run" + port, 1},
        {"write params " + P("one.vdx") + " --stations 2,7 --dry-run" + port, 3},
        {"write ladder " + P("one.plc") + " --stations 2 --dry-run" + port, 0},
        {"write ladder " + golden + " --stations 2 --dry-run" + port, 1},
        {"set --stations 1 3-02=10.0 --dry-run" + port, 0},
        {"set --stations 2 3-02=10.0 --dry-run" + port, 1},
        {"set --stations 1,7 3-02=10.0 --dry-run" + port, 3},
        {"compare --drive 1 " + P("one.vdx") + " --port /dev/no-such-line", 3},
        {"compare " + P("one.vdx"), 2},
        {"write params " + P("one.vdx") + " --stations x --dry-run" + port, 2},
    };
    // Statuses follow diff: 0 for equal, 1 for different, and 3 when a file, station or port could
    // not be used. Usage errors, such as a missing second file or a bad station list, give 2.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args);
        const CliResult r = Cli(c.args);
        // Both streams are printed on failure, since either may hold the reason.
        EXPECT_EQ(r.status, c.status) << r.out << r.err;
    }
}

} // namespace
