// site scan and site check on a small plant (site_fixture.h): every bus at once, each drive's
// state exactly as printed, the bus that is down failing alone.
#include "site_fixture.h"

#include <nlohmann/json.hpp>

#include "params/parameter_catalogue.h"
#include "support/pty_drive.h"

#include <map>
#include <regex>
#include <sstream>

namespace {

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        if (!line.empty()) out.push_back(line);
    return out;
}

// A scan probes every station number of every bus (an unexpected drive can sit anywhere): the
// one test that pays for it, with a short probe on these quick local buses.
TEST_F(SiteTest, ScanFindsEveryStationAgainstTheSite) {
    WriteSite("scan.json", R"(, "probeTimeoutMs": 15)");
    const CliResult r = Cli("site scan " + P("scan.json"));
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_EQ(r.out, "bus line1 (" + port1 + "):\n"
                     "  001  pump             present       201 (DRV2-001)  Ver: 2.30\n"
                     "  002  fan              present       201 (DRV2-001)  Ver: 2.30\n"
                     "  003  mixer            other model   401 (DRV4-001)  Ver: 2.30  expected 201 (DRV2-001)\n"
                     "  004  press            missing       expected 201 (DRV2-001)\n"
                     "  006  -                unexpected    201 (DRV2-001)  Ver: 2.30\n"
                     "bus line2 (" + port2 + "):\n"
                     "  001  conveyor         present       201 (DRV2-001)  Ver: 2.30\n"
                     "  002  lift             present       201 (DRV2-001)  Ver: 2.30\n"
                     "bus down (tcp://127.0.0.1:1): failed: Port is open fail: tcp://127.0.0.1:1: Connection refused\n");
}

TEST_F(SiteTest, CheckReportsEachDriveAgainstItsGoldenFiles) {
    const int liftWrites = Writes(*line2, 2);  // the fixture wrote its ladder and cleared it
    const CliResult r = Cli("site check " + P("site.json") + " --html " + P("check.html"));
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_EQ(r.out, "bus          station name             state\n"
                     "line1        001     pump             same\n"
                     "line1        002     fan              not compared\n"
                     "line1        003     mixer            other model: model 401 (DRV4-001), expected 201 (DRV2-001)\n"
                     "line1        004     press            missing: no answer\n"
                     "line2        001     conveyor         differs (1)\n"
                     "    3-02  Acceleration Time #1 (Seconds)               golden 10.0       drive 77.7\n"
                     "line2        002     lift             differs (2)\n"
                     "    the ladder program differs\n"
                     "    the function blocks differ\n"
                     "down         001     ghost            failed: Port is open fail: tcp://127.0.0.1:1: Connection "
                     "refused\n"
                     "2 of 7 drives as commissioned (1 of them not compared: no golden files)\n");
    // The page carries the same verdicts and the differing value.
    const std::string html = Slurp(P("check.html"));
    for (const char* part : {">differs (1)</a></td><td>1 parameter</td>", ">differs (2)</a></td><td>ladder program, function blocks</td>",
                             "<td>3-02</td><td>Acceleration Time #1 (Seconds)</td><td class=\"num\">10.0</td><td class=\"num\">77.7</td>",
                             "\"state\">other model</td>", "\"state\">missing</td>", "Connection refused", "2 of 7 drives"})
        EXPECT_TRUE(Has(html, part)) << part;
    // Its header and rows say what made it, when (local time), and what each drive is and is held to.
    for (const std::string& part : {std::string(" by kelmora-cli "), std::string("<td>") + port2 + "</td>",
                                    std::string("<td>201</td><td>2.30</td><td>"), std::string("golden/conveyor.vdx<br>"),
                                    std::string("golden/conveyor.plc</td>"), std::string("<td>none</td>")})
        EXPECT_TRUE(Has(html, part)) << part;
    EXPECT_TRUE(std::regex_search(html, std::regex("Checked \\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d [+-]\\d{4} by")))
        << html.substr(0, 1200);

    const CliResult j = Cli("site check --json " + P("site.json"));
    EXPECT_EQ(j.status, 1);
    const nlohmann::json doc = nlohmann::json::parse(j.out);
    ASSERT_EQ(doc["drives"].size(), 7u);
    std::vector<std::string> states;
    for (const auto& d : doc["drives"]) states.push_back(d["bus"].get<std::string>() + ":" + d["state"].get<std::string>());
    EXPECT_EQ(states, (std::vector<std::string>{"line1:same", "line1:not compared", "line1:other model", "line1:missing",
                                                 "line2:differs", "line2:differs", "down:failed"}));
    // The count has a field of its own, null where nothing was compared.
    EXPECT_EQ(doc["drives"][4]["differences"], 1);
    EXPECT_EQ(doc["drives"][5]["differences"], 2);
    EXPECT_EQ(doc["drives"][0]["differences"], 0);
    EXPECT_TRUE(doc["drives"][1]["differences"].is_null());
    EXPECT_EQ(doc["drives"][0]["tripped"], false);
    EXPECT_EQ(doc["program"].get<std::string>().rfind("kelmora-cli ", 0), 0u);
    EXPECT_TRUE(doc.contains("localTime"));
    const auto& conveyor = doc["drives"][4];
    EXPECT_EQ(conveyor["port"], port2);
    EXPECT_EQ(conveyor["model"], 201);
    EXPECT_EQ(conveyor["version"], 230);
    EXPECT_TRUE(Has(conveyor["goldenParams"].get<std::string>(), "golden/conveyor.vdx"));
    EXPECT_TRUE(doc["drives"][3]["model"].is_null()) << "the missing drive was not read";
    ASSERT_EQ(conveyor["parameters"].size(), 1u);
    EXPECT_EQ(conveyor["parameters"][0]["code"], "3-02");
    EXPECT_EQ(conveyor["parameters"][0]["golden"], "10.0");
    EXPECT_EQ(conveyor["parameters"][0]["drive"], "77.7");
    EXPECT_EQ(conveyor["ladderSame"], true);
    EXPECT_EQ(doc["drives"][5]["ladderSame"], false);
    EXPECT_EQ(doc["drives"][5]["parameters"].size(), 0u);

    // A check only reads.
    for (int s : {1, 2, 3, 6}) EXPECT_EQ(Writes(*line1, s), 0) << s;
    EXPECT_EQ(Writes(*line2, 1), 0);
    EXPECT_EQ(Writes(*line2, 2), liftWrites);
}

TEST_F(SiteTest, ASiteThatMatchesChecksClean) {
    Write("clean.json", R"({"buses": [{"name": "line1", "port": ")" + port1 + R"(", "stations": [
        {"station": 1, "name": "pump", "model": 201, "params": "golden/pump.vdx", "ladder": "golden/pump.plc"},
        {"station": 3, "name": "mixer", "model": 401}]}]})");
    const CliResult r = Cli("site check " + P("clean.json"));
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_TRUE(Has(r.out, "2 of 2 drives as commissioned")) << r.out;
}

// A broken site file is named once on each line, with the line and column of a syntax error.
class SiteFileErrors : public CliTest {};

TEST_F(SiteFileErrors, NameTheFileOnceAndWhereItBroke) {
    const struct {
        const char* text;
        std::string said;
    } cases[] = {
        {"{\n  \"buses\": [\n    {\"name\": \"A\", \"port\": \"COM1\",,}\n  ]\n}\n",
         "not JSON: line 3, column 34: syntax error while parsing object key - unexpected ','; expected string literal"},
        {R"({"buses": [{"name": "a", "port": "COM1", "stations": [], "baud": 1234}]})",
         "bus \"a\": \"baud\" must be 4800, 9600, 19200 or 38400, not 1234"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        Write("site.json", c.text);
        const CliResult r = Cli("site check " + P("site.json"));
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err, "kelmora-cli: " + P("site.json") + ": " + c.said + "\nkelmora-cli: " + P("site.json") +
                             ": 1 error, nothing done\n");
    }
}

// What check and scan say of drives that are there but not as commissioned, or not plainly there:
// each is named for what it is, never "same" and never "missing" when something answered.
TEST_F(SiteTest, CheckNamesEveryDriveForWhatItIs) {
    DriveServerOptions o;
    o.stations = {1, 2, 3, 4, 5, 6};
    o.pacing = true;
    o.turnaround = std::chrono::milliseconds(2);
    DriveIdentity older;
    older.version = 220;
    o.identities[2] = older;
    o.trips.push_back({2, 4, std::chrono::milliseconds(0)});
    // A drive slower than the time-out: a probe's reply comes late, a read's during its retry.
    o.stationTurnarounds[5] = std::chrono::milliseconds(650);
    // A drive that answers under another address.
    o.faults = Faults({"station:9@6"});
    DriveServer plant(o);
    std::string error;
    ASSERT_TRUE(plant.Start(&error)) << error;
    const auto site = [&](const std::string& name, bool slow) {
        Write(name, R"({"buses": [{"name": "plant", "port": ")" + plant.DevicePath() + R"(", "probeTimeoutMs": 15, "stations": [
        {"station": 1, "name": "pump", "model": 201, "version": 230, "params": "golden/pump.vdx"},
        {"station": 2, "name": "old", "model": 201, "version": 230, "params": "golden/pump.vdx"},
        {"station": 3, "name": "bare", "model": 201},
        {"station": 4, "name": "tripped", "model": 201, "params": "golden/pump.vdx"},)" +
                            std::string(slow ? R"({"station": 5, "name": "slow", "model": 201},)" : "") + R"(
        {"station": 6, "name": "elsewhere", "model": 201},
        {"station": 7, "name": "absent", "model": 201}]}]})");
    };
    site("plant.json", true);
    // The slow drive takes a time-out and more for each of its reads: once is enough.
    site("quick.json", false);
    const CliResult r = Cli("site check " + P("plant.json"));
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_EQ(r.out, "bus          station name             state\n"
                     "plant        001     pump             same\n"
                     "plant        002     old              other version: Ver: 2.20, expected Ver: 2.30\n"
                     "plant        003     bare             not compared\n"
                     "plant        004     tripped          same; TRIPPED: " + FaultText(2) + "\n"
                     "plant        005     slow             not compared\n"
                     "plant        006     elsewhere        failed: a reply came from station 009 instead (a wrong "
                     "address, or two drives on one); nothing was read\n"
                     "plant        007     absent           missing: no answer\n"
                     "3 of 7 drives as commissioned (2 of them not compared: no golden files)\n");

    const nlohmann::json doc = nlohmann::json::parse(Cli("site check --json " + P("quick.json")).out);
    ASSERT_EQ(doc["drives"].size(), 6u);
    EXPECT_EQ(doc["drives"][1]["state"], "other version");
    EXPECT_EQ(doc["drives"][1]["version"], 220);
    EXPECT_EQ(doc["drives"][1]["expectedVersion"], 230);
    EXPECT_EQ(doc["drives"][2]["state"], "not compared");
    EXPECT_EQ(doc["drives"][3]["state"], "same");
    EXPECT_EQ(doc["drives"][3]["tripped"], true);
    EXPECT_EQ(doc["drives"][3]["fault"], 2);
    EXPECT_EQ(doc["drives"][3]["faultText"], FaultText(2));
    EXPECT_TRUE(doc["drives"][5]["tripped"].is_null()) << "the absent drive was not read";

    // The scan says the same of the version, and its JSON carries what was expected.
    const CliResult scan = Cli("site scan --json " + P("quick.json"));
    std::map<int, nlohmann::json> rows;
    for (const std::string& line : Lines(scan.out)) {
        const nlohmann::json j = nlohmann::json::parse(line);
        rows[j["station"].get<int>()] = j;
    }
    EXPECT_EQ(rows[1]["state"], "present");
    EXPECT_EQ(rows[1]["expectedVersion"], 230);
    EXPECT_EQ(rows[2]["state"], "other version");
    EXPECT_EQ(rows[2]["version"], 220);
    EXPECT_EQ(rows[2]["expectedVersion"], 230);
    EXPECT_TRUE(rows[3]["expectedVersion"].is_null());
    EXPECT_EQ(rows[5]["state"], "unexpected");
}

} // namespace
