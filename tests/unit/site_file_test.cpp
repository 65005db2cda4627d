// The site file: a good one read whole, and bad ones refused with every error naming its entry.
#include "site/site_file.h"

#include "model/document_file.h"
#include "params/parameter_set.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// Fixture for the site parser: each test gets its own folder under the temp directory, named by
// process id so parallel runs do not collide. SetUp writes two golden documents for model 201
// there, and site entries name them by paths relative to that folder. TearDown deletes the folder
// again.
class SiteFileTest : public testing::Test {
protected:
    // Both golden files are written by the library's own savers, so the parser checks real headers
    // for kind and model code. If either save fails, the test fails before its body runs.
    void SetUp() override {
        dir = fs::temp_directory_path() / ("kelmora_site_" + std::to_string(::getpid()));
        fs::create_directories(dir / "golden");
        // Golden files of model 201: a parameter file and a ladder program.
        auto program = std::make_unique<LadderProgram>();
        auto params = std::make_unique<ParameterDocument>();
        // The parameter document is reset for model code 201, the same code the header carries.
        // The mismatch case later sets 201 against a station that expects 401.
        ResetParameterDocument(*params, 201, false);
        DocumentHeader h;
        h.kind = DocumentKind::InverterParameters;
        h.modelCode = 201;
        // One header is saved twice, first as InverterParameters and then as PlcLadder. Swapping
        // the two files in a station entry therefore gives the "not a parameter file" and "not a
        // ladder program" errors.
        ASSERT_TRUE(SaveDocument((dir / "golden/pump.vdx").string(), h, *program, *params).Ok());
        h.kind = DocumentKind::PlcLadder;
        ASSERT_TRUE(SaveLadderDocument((dir / "golden/pump.plc").string(), h, *program).Ok());
    }
    void TearDown() override { fs::remove_all(dir); }

    // Parses a text that must be refused and returns the messages in the order they were
    // collected. The folder is passed as the base for relative paths. site.path supplies the
    // "site.json:" prefix of whole-file errors, and the streamed text shows which input wrongly
    // succeeded.
    std::vector<std::string> Errors(const std::string& text) {
        Site site;
        site.path = "site.json";
        std::vector<std::string> errors;
        EXPECT_FALSE(ParseSiteText(text, dir.string(), site, errors)) << text;
        return errors;
    }
    // Gives the path the parser should resolve "golden/<name>" to: the base folder joined with
    // golden and the name.
    std::string G(const std::string& name) const { return (dir / "golden" / name).string(); }

    fs::path dir;
};

TEST_F(SiteFileTest, AGoodSiteIsReadWhole) {
    Site site;
    std::vector<std::string> errors;
    // One site uses every bus key. A station with no files sits beside one that has both files,
    // and a second bus gives only name, port and an empty station list.
    ASSERT_TRUE(ParseSiteText(R"({"buses": [
        {"name": "line 1", "port": "tcp://10.0.0.5:4001", "baud": 9600, "parity": "even", "stopBits": 2,
         "dataBits": 7, "oneByOne": true, "probeTimeoutMs": 200, "stations": [
            {"station": 12, "name": "fan", "model": 201, "version": 230},
            {"station": 3, "name": "pump", "model": 201, "params": "golden/pump.vdx", "ladder": "golden/pump.plc"}]},
        {"name": "line2", "port": "COM2", "stations": []}]})",
                              dir.string(), site, errors))
        << errors.front();
    ASSERT_EQ(site.buses.size(), 2u);
    const SiteBus& b = site.buses[0];
    EXPECT_EQ(b.link.baudRate, 9600);
    // The strings and numbers in the JSON map to link constants: "even" gives kParityEven and
    // stopBits 2 gives kTwoStopBits.
    EXPECT_EQ(b.link.parity, kParityEven);
    EXPECT_EQ(b.link.stopBits, kTwoStopBits);
    EXPECT_EQ(b.link.dataBits, 7);
    EXPECT_TRUE(b.link.oneByOne);
    EXPECT_EQ(b.probeTimeoutMs, 200);
    ASSERT_EQ(b.stations.size(), 2u);
    // In station order, the golden paths from the site file's folder.
    EXPECT_EQ(b.stations[0].number, 3);
    EXPECT_EQ(b.stations[0].params, G("pump.vdx"));
    EXPECT_EQ(b.stations[0].ladder, G("pump.plc"));
    EXPECT_EQ(b.stations[1].version, 230);
    // A station without a "params" key keeps an empty path rather than an error.
    EXPECT_TRUE(b.stations[1].params.empty());
    // The bus named line2 gives no baud and gets 38400, so that is the default.
    EXPECT_EQ(site.buses[1].link.baudRate, 38400);
}

TEST_F(SiteFileTest, EveryErrorNamesItsEntry) {
    // Builds a one-bus site named "a" on COM1. The extra keys go right after the port, and the
    // stations text is spliced into the list as it is.
    const auto bus = [](const std::string& stations, const std::string& extra = "") {
        return R"({"buses": [{"name": "a", "port": "COM1")" + extra + R"(, "stations": [)" + stations + "]}]}";
    };
    // Each case pairs an input with the full, ordered list of messages it must produce. The parser
    // collects every fault instead of stopping at the first.
    struct Case {
        std::string text;
        std::vector<std::string> errors;
    };
    const std::vector<Case> cases = {
        {"{", {"site.json: not JSON: line 1, column 2: syntax error while parsing object key - unexpected end of "
               "input; expected string literal"}},
        {"{\"buses\": [\r\n  {\"name\": \"a\",,\r\n", {"site.json: not JSON: line 2, column 16: syntax error while "
                                                     "parsing object key - unexpected ','; expected string literal"}},
        {"{\"buses\": []}\n\n  x", {"site.json: not JSON: line 3, column 3: syntax error while parsing value - invalid "
                                   "literal; expected end of input"}},
        {R"({"buses": []})", {"site.json: the file must be an object with a non-empty list \"buses\""}},
        {bus(R"({"station": 1, "name": "x", "model": 201}, {"station": 1, "name": "y", "model": 201})"),
         {"bus \"a\" station 001 \"y\": a second station of that number on the bus"}},
        {bus(R"({"station": 1, "name": "x", "model": 201}, {"station": 2, "name": "x", "model": 201})"),
         {"bus \"a\" station 002 \"x\": a second station of that name on the bus (names differing in case only are one)"}},
        {R"({"buses": [{"name": "a", "port": "COM1", "stations": []}, {"name": "b", "port": "COM1", "stations": []},
                       {"name": "a", "port": "COM3", "stations": []}]})",
         {"bus \"b\": port COM1 is another bus's already",
          "bus \"a\": a second bus of that name (names differing in case only are one folder on Windows)"}},
        {bus(R"({"station": 1, "name": "x", "model": 201, "params": "golden/nope.vdx", "ladder": "nope.plc"})"),
         {"bus \"a\" station 001 \"x\": " + G("nope.vdx") + ": no such file",
          "bus \"a\" station 001 \"x\": " + (dir / "nope.plc").string() + ": no such file"}},
        {bus(R"({"station": 1, "name": "x", "model": 401, "params": "golden/pump.vdx"})"),
         {"bus \"a\" station 001 \"x\": " + G("pump.vdx") + ": made for model 201, the station expects 401"}},
        {bus(R"({"station": 1, "name": "x", "model": 201, "params": "golden/pump.plc", "ladder": "golden/pump.vdx"})"),
         {"bus \"a\" station 001 \"x\": " + G("pump.plc") + ": not a parameter file (.vdx or .txt)",
          "bus \"a\" station 001 \"x\": " + G("pump.vdx") + ": not a ladder program (.plc)"}},
        {bus(R"({"station": 1, "name": "x", "model": 999})"),
         {"bus \"a\" station 001 \"x\": unknown model code 999 (one of 1205, 201, 202, 203, 205, 208, 210, 401, 402, 403, "
          "405, 408, 410, 415, 215, 220, 225, 230, 240, 420, 425, 430, 440, 450, 460, 475)"}},
        {bus(R"({"station": 1, "name": "x", "model": 10000})"),
         {"bus \"a\" station 001 \"x\": \"model\" must be a whole number 0..9999, not 10000"}},
        {bus(R"({"station": 0, "name": "x", "model": "201"})"),
         {"bus \"a\": \"station\" must be a whole number 1..254, not 0",
          "bus \"a\" station ? \"x\": \"model\" must be a whole number 0..9999, not \"201\""}},
        {R"({"buses": [{"name": "a", "port": "COM1", "stations": []}], "bus": 1})", {"site.json: unknown key \"bus\""}},
        {bus(R"({"station": 1, "name": "x", "modle": 201})", R"(, "baudrate": 9600)"),
         {"bus \"a\": unknown key \"baudrate\"", "bus \"a\" station 001: unknown key \"modle\"",
          "bus \"a\" station 001 \"x\": \"model\" is missing"}},
        {bus("", R"(, "baud": 1200, "parity": "mark", "stopBits": 3)"),
         {"bus \"a\": \"baud\" must be 4800, 9600, 19200 or 38400, not 1200",
          "bus \"a\": \"parity\" must be \"none\", \"odd\" or \"even\", not \"mark\"",
          "bus \"a\": \"stopBits\" must be a whole number 1..2, not 3"}},
        {R"({"buses": [{"name": "../up", "port": "", "stations": {}}]})",
         {"bus \"../up\": the name must be 1..40 letters, digits, blanks, '-', '_' or '.', not starting with '.'",
          "bus \"../up\": the port is empty", "bus \"../up\": \"stations\" must be a list of the drives expected on the bus"}},
        {bus(R"({"station": 5, "name": "a/b", "model": 201})"),
         {"bus \"a\" station 005 \"a/b\": the name must be 1..40 letters, digits, blanks, '-', '_' or '.', not starting "
          "with '.'"}},
    };
    // Whole vectors are compared, so any extra, missing or reordered message fails the case.
    for (const Case& c : cases) EXPECT_EQ(Errors(c.text), c.errors) << c.text;
}

// A backup tree must work the same on Windows: no two names one folder there, none it drops or
// takes for a device.
TEST_F(SiteFileTest, NamesAreFoldersOnEverySystem) {
    // The same wording is used for buses and stations, so it is built once and prefixed per case.
    const std::string trailing = "the name must not end in a blank or '.': Windows drops them";
    struct Case {
        std::string text;
        std::vector<std::string> errors;
    };
    // The two buses sit on COM1 and COM2, so the ports never clash and only the names are tested.
    const auto buses = [](const std::string& a, const std::string& b) {
        return R"({"buses": [{"name": ")" + a + R"(", "port": "COM1", "stations": []}, {"name": ")" + b +
               R"(", "port": "COM2", "stations": []}]})";
    };
    // Two stations with distinct numbers on one bus, so only the names can clash.
    const auto stations = [](const std::string& a, const std::string& b) {
        return R"({"buses": [{"name": "a", "port": "COM1", "stations": [{"station": 1, "name": ")" + a +
               R"(", "model": 201}, {"station": 2, "name": ")" + b + R"(", "model": 201}]}]})";
    };
    // Names differing only in case count as one, and the second is reported. Device names are
    // matched regardless of case and only up to the first dot, after dropping trailing blanks:
    // "nul.txt" gives NUL and "prn .x" gives PRN. They are reported in upper case.
    const std::vector<Case> cases = {
        {buses("Line", "line"),
         {"bus \"line\": a second bus of that name (names differing in case only are one folder on Windows)"}},
        {buses("Line.", "Line "), {"bus \"Line.\": " + trailing, "bus \"Line \": " + trailing}},
        {stations("Pump", "pump"),
         {"bus \"a\" station 002 \"pump\": a second station of that name on the bus (names differing in case only are one)"}},
        {stations("Pump.", "fan"), {"bus \"a\" station 001 \"Pump.\": " + trailing}},
        {buses("CON", "nul.txt"), {"bus \"CON\": the name CON is a device on Windows, not a folder",
                                   "bus \"nul.txt\": the name NUL is a device on Windows, not a folder"}},
        {buses("com1", "LPT9.log"), {"bus \"com1\": the name COM1 is a device on Windows, not a folder",
                                     "bus \"LPT9.log\": the name LPT9 is a device on Windows, not a folder"}},
        {stations("Aux", "prn .x"), {"bus \"a\" station 001 \"Aux\": the name AUX is a device on Windows, not a folder",
                                     "bus \"a\" station 002 \"prn .x\": the name PRN is a device on Windows, not a folder"}},
    };
    for (const Case& c : cases) EXPECT_EQ(Errors(c.text), c.errors) << c.text;
    // Near misses are names like any other.
    Site site;
    std::vector<std::string> errors;
    // A name that only starts like a device (CONVEYOR, COM10, LPT, con-2) is accepted. The same
    // site and error list are reused, since each call is expected to succeed.
    EXPECT_TRUE(ParseSiteText(buses("CONVEYOR", "COM10"), dir.string(), site, errors)) << errors.front();
    EXPECT_TRUE(ParseSiteText(stations("LPT", "con-2"), dir.string(), site, errors)) << errors.front();
}

// Two buses on one line would mix their drives' replies: ports are compared by what they lead to.
TEST_F(SiteFileTest, OneLineSpeltTwoWaysIsOneBus) {
    // Empty files are made so that ports given as file paths lead to things that exist, and the
    // link below has a target.
    std::ofstream((dir / "line").string()) << "";
    std::ofstream((dir / "other").string()) << "";
    const std::string line = (dir / "line").string(), other = (dir / "other").string();
    struct Case {
        std::string a, b;
        bool same;
    };
    std::vector<Case> cases = {
        {line, (dir / "." / "line").string(), true},
        {line, (dir / "golden" / ".." / "line").string(), true},
        {"tcp://localhost:4001", "tcp://127.0.0.1:4001", true},
        {"tcp://127.0.0.1:4001", "tcp://127.0.0.1:4002", false},
        {line, other, false},
#ifdef _WIN32
        {"COM1", "\\\\.\\COM1", true},
        {"COM1", "com1", true},
#else
        {"COM1", "/dev/ttyS0", true},
#endif
    };
#ifndef _WIN32
    fs::create_symlink(line, dir / "link");
    cases.push_back({line, (dir / "link").string(), true});
#endif
    // Doubles each backslash so Windows paths survive inside a JSON string. For a\b the backslash
    // is found at 1, another is inserted there, and the search resumes at 3, past both.
    const auto esc = [](std::string t) {
        for (std::size_t i = 0; (i = t.find('\\', i)) != std::string::npos; i += 2) t.insert(i, 1, '\\');
        return t;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.a + " / " + c.b);
        Site site;
        std::vector<std::string> errors;
        const bool ok = ParseSiteText(R"({"buses": [{"name": "a", "port": ")" + esc(c.a) +
                                          R"(", "stations": []}, {"name": "b", "port": ")" + esc(c.b) +
                                          R"(", "stations": []}]})",
                                      dir.string(), site, errors);
        // The parse succeeds exactly when the two ports lead to different lines.
        EXPECT_EQ(ok, !c.same);
        if (c.same) {
            // The error shows bus b's port as written and names bus a's spelling as the line it
            // shares.
            EXPECT_EQ(errors, std::vector<std::string>{"bus \"b\": port " + c.b + " is another bus's already (the same line as " +
                                                       c.a + ")"});
        }
    }
}

// Files that are no site, or a site with a trap in it: each a clear error, never a crash or a
// value taken in silence.
TEST_F(SiteFileTest, HostileFilesGiveAClearError) {
    const auto bus = [](const std::string& station, const std::string& extra = "") {
        return R"({"buses": [{"name": "a", "port": "COM1")" + extra + R"(, "stations": [)" + station + "]}]}";
    };
    // 400 buses, each with its own name b0..b399 and TCP port 1000+b. No name or port check fires,
    // so only the count limit of 64 does.
    std::string many = R"({"buses": [)";
    for (int b = 0; b < 400; ++b)
        many += (b ? "," : "") + std::string(R"({"name": "b)") + std::to_string(b) + R"(", "port": "tcp://h:)" +
                std::to_string(1000 + b) + R"(", "stations": []})";
    many += "]}";
    struct Case {
        std::string text;
        std::vector<std::string> errors;
    };
    // A 200000-deep bracket run is stopped at 16 levels. A repeated key is refused, not
    // overwritten. An escaped NUL in a path is a control character, and an empty path is refused.
    // A port with a leading zero fails the range check. A 1000-character value is quoted only as
    // 36 characters and "...".
    const std::vector<Case> cases = {
        {R"({"buses": )" + std::string(200000, '[') + std::string(200000, ']') + "}",
         {"site.json: nested deeper than 16 levels, not a site file"}},
        {bus("", R"(, "port": "COM2")"), {"site.json: the key \"port\" is given twice in one object"}},
        {bus(R"({"station": 1, "name": "x", "model": 201, "params": "golden/pump.vdx\u0000.txt"})"),
         {"bus \"a\" station 001 \"x\": \"params\" holds a control character"}},
        {bus(R"({"station": 1, "name": "x", "model": 201, "params": ""})"),
         {"bus \"a\" station 001 \"x\": \"params\" is empty: leave the key out for none"}},
        {R"({"buses": [{"name": "a", "port": "tcp://h:04001", "stations": []}]})",
         {"bus \"a\": tcp://h:04001: port 04001 is not 1..65535"}},
        {bus(R"({"station": 1, "name": "x", "model": ")" + std::string(1000, 'x') + R"("})"),
         {"bus \"a\" station 001 \"x\": \"model\" must be a whole number 0..9999, not \"" + std::string(36, 'x') + "..."}},
        {many, {"site.json: 400 buses: a site has at most 64"}},
    };
    // Only the first 200 characters are printed, because some inputs are hundreds of kilobytes.
    for (const Case& c : cases) EXPECT_EQ(Errors(c.text), c.errors) << c.text.substr(0, 200);
}

TEST_F(SiteFileTest, ThePortCheckOfTheCommandLineApplies) {
    Site site;
    std::vector<std::string> errors;
    // The optional port check gets each port. A non-empty return becomes that bus's error text
    // after the bus prefix, and an empty return accepts the port.
    EXPECT_FALSE(ParseSiteText(R"({"buses": [{"name": "a", "port": "tcp://h:0", "stations": []}]})", dir.string(), site,
                               errors, [](const std::string& port) { return port == "tcp://h:0" ? "no port 0" : ""; }));
    EXPECT_EQ(errors, std::vector<std::string>{"bus \"a\": no port 0"});
    errors.clear();
    // Loading a path that does not exist fails with the path and "no such file".
    EXPECT_FALSE(LoadSiteFile((dir / "none.json").string(), site, errors));
    EXPECT_EQ(errors, std::vector<std::string>{(dir / "none.json").string() + ": no such file"});
}

} // namespace
