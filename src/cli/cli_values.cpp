// get and set: one parameter or a few by their codes, on a drive, without a file in between.
#include "cli/cli_commands.h"
#include "cli/cli_common.h"
#include "cli/cli_transfers.h"
#include "link/register_map.h"
#include "params/nameplate_check.h"
#include "params/parameter_catalogue.h"

#include <CLI/CLI.hpp>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdio>

namespace {

// A code as the parameter list writes it ("3-02", "15-00"); a usage error naming the text otherwise.
bool CodeOf(const std::string& text, ParameterCode& code) {
    // The text must equal an entry of the code list exactly, so "3-2" or " 3-02" is refused; the
    // matching entry's index in the list is turned into the code by PositionToCode.
    const auto& codes = CodeList();
    const auto it = std::find(codes.begin(), codes.end(), text);
    if (it != codes.end()) {
        code = PositionToCode(static_cast<int>(it - codes.begin()));
        return true;
    }
    CliFail("\"" + Escaped(text) + "\" is no parameter code (codes are written as 3-02 or 15-00, 0-00..15-06)",
            kExitUsage);
    return false;
}

bool Writable(ParameterCode code) {
    // A code counts as writable only when it appears in the write order; AssignmentOf refuses any
    // other code as read-only before the line is opened.
    const auto& order = ParameterWriteOrder();
    return std::find(order.begin(), order.end(), code) != order.end();
}

// A parameter's line: code, value as the list shows it, name.
void PrintValue(const Line& line, int station, ParameterCode code, std::int32_t value, bool json) {
    if (json) {
        // The JSON "value" divides the raw word by 10 once per decimal of the format, so a raw 125
        // with one decimal becomes 12.5, while "raw" keeps the integer as read.
        const int decimals = DecimalsOf(FormatOf(code));
        double scaled = value;
        for (int d = 0; d < decimals; ++d) scaled /= 10;
        std::printf("%s\n", nlohmann::ordered_json{{"station", station},
                                                   {"code", CodeName(code)},
                                                   {"name", ParameterName(code)},
                                                   {"text", ValueText(code, value)},
                                                   {"value", scaled},
                                                   {"raw", value}}
                                .dump()
                                .c_str());
        return;
    }
    (void)line;
    // The code is padded to 6 columns and the value text to 10, so the names line up in a column.
    std::printf("%-6s%-10s %s\n", CodeName(code).c_str(), ValueText(code, value).c_str(), ParameterName(code).c_str());
}

int RunGet(const std::vector<std::string>& args) {
    CLI::App app("read parameters of a drive by their codes", "get");
    LineOptions lineOptions;
    int station = 1;
    bool json = false;
    std::vector<std::string> texts;
    AddLineOptions(app, lineOptions);
    app.add_option("--station", station, "the station")->required()->check(CLI::Range(1, 254));
    app.add_flag("--json", json, "one JSON object a parameter");
    app.add_option("codes", texts, "parameter codes such as 3-02")->required();
    int status = kExitOk;
    // When parsing already settled the command (help shown or bad options), status holds the exit
    // to return.
    if (!ParseCommand(app, args, status)) return status;
    std::vector<ParameterCode> codes;
    // Every code is checked before the line is opened, so one bad code ends with kExitUsage
    // without touching the port.
    for (const std::string& text : texts) {
        ParameterCode code;
        if (!CodeOf(text, code)) return kExitUsage;
        codes.push_back(code);
    }
    Line line;
    if (!line.Open(lineOptions)) return kExitFailed;
    int outside = 0;
    for (ParameterCode code : codes) {
        // One exchange per code; the first failure ends the command through line.Fail, so later
        // codes are not read, while lines already printed stay printed.
        const DriveOutcome o = line.service.Exchange(ReadParameter(station, code));
        if (o != DriveOutcome::Ok) return line.Fail(o, station);
        const std::int32_t value = line.service.Word(0);
        PrintValue(line, station, code, value, json);
        // A value outside its limits is still printed; it only adds a warning on standard error
        // and turns the final exit into kExitFailed once all codes are read.
        if (!CheckLimits(code, value)) {
            ++outside;
            std::fprintf(stderr, "kelmora-cli: %s: %s: the drive holds %s, outside %s\n", line.Who(station).c_str(),
                         CodeName(code).c_str(), ValueText(code, value).c_str(), LimitsText(code).c_str());
        }
    }
    return outside ? kExitFailed : kExitOk;
}

struct Assignment {
    ParameterCode code;
    std::int32_t value = 0;
};

// "3-02=12.5": a writable parameter and a value of its format inside its range. False after the
// usage message naming the text.
bool AssignmentOf(const std::string& text, Assignment& a) {
    // The split is at the first '=', so "3-02=1=2" leaves "1=2" as the value for the strict parser
    // to judge.
    const std::size_t eq = text.find('=');
    if (eq == std::string::npos)
        return CliFail("\"" + Escaped(text) + "\" is not CODE=VALUE such as 3-02=12.5", kExitUsage), false;
    if (!CodeOf(text.substr(0, eq), a.code)) return false;
    const std::string value = text.substr(eq + 1);
    const std::string code = CodeName(a.code);
    if (!Writable(a.code))
        return CliFail(code + " " + ParameterName(a.code) + " is read-only on the drive", kExitUsage), false;
    // The example in the message is the parameter's default value, taken from the catalogue at the
    // code's position.
    if (!ParseValueStrict(value, FormatOf(a.code), a.value))
        return CliFail(code + ": \"" + Escaped(value) + "\" is not a value such as " +
                           ValueText(a.code, ParameterCatalogue()[static_cast<std::size_t>(CodeToPosition(a.code))].defaultValue),
                       kExitUsage),
               false;
    // Besides the catalogue limits the value must fit a 16-bit word, 0..65535; when the parameter
    // has no limits text, the message names that word range instead.
    if (!CheckLimits(a.code, a.value) || a.value < 0 || a.value > 0xFFFF) {
        const std::string range = LimitsText(a.code);
        return CliFail(code + " " + ParameterName(a.code) + ": " + value + " is outside " +
                           (range.empty() ? std::string("0..65535") : range),
                       kExitUsage),
               false;
    }
    return true;
}

int RunSet(const std::vector<std::string>& args) {
    CLI::App app("write parameters of drives by their codes, each checked, written and read back", "set");
    LineOptions lineOptions;
    std::string stations;
    bool dryRun = false;
    std::vector<std::string> texts;
    AddLineOptions(app, lineOptions);
    app.add_option("--stations", stations, "the stations (\"1,3,5-12\")")->required();
    app.add_flag("--dry-run", dryRun, "print what would change on each station, write nothing");
    app.add_option("values", texts, "CODE=VALUE such as 3-02=12.5")->required();
    int status = kExitOk;
    if (!ParseCommand(app, args, status)) return status;
    std::vector<int> list;
    if (!StationsOf(stations, list)) return kExitUsage;
    std::vector<Assignment> values;
    for (const std::string& text : texts) {
        Assignment a;
        if (!AssignmentOf(text, a)) return kExitUsage;
        // A code given twice is refused even with the same value, as in "3-02=1 3-02=1".
        for (const Assignment& b : values)
            if (b.code == a.code) return CliFail(CodeName(a.code) + " is given twice", kExitUsage);
        values.push_back(a);
    }
    Line line;
    if (!line.Open(lineOptions)) return kExitFailed;
    // First every drive's model and current values: a motor value is checked against the drive it
    // would go to, and a value no motor on one of them has stops the whole command before anything
    // is written, as a value out of range does.
    struct Target {
        int station = 0;
        StationIdentity id;
        // One value per assignment in the same order as values, so before[k] is the drive's value
        // of values[k].code.
        std::vector<std::int32_t> before;
    };
    std::vector<Target> targets;
    int failed = 0, changes = 0;
    for (int station : list) {
        Target t;
        t.station = station;
        // The identity is read first; the reads stop at the first failed exchange, and such a
        // target is dropped, so a partial before never reaches the writes.
        DriveOutcome o = line.service.ReadIdentity(station, t.id);
        for (std::size_t k = 0; k < values.size() && o == DriveOutcome::Ok; ++k) {
            o = line.service.Exchange(ReadParameter(station, values[k].code));
            t.before.push_back(line.service.Word(0));
        }
        // A drive that cannot be read counts once in failed and gets no writes, while the other
        // stations go on.
        if (o != DriveOutcome::Ok) {
            line.Fail(o, station), ++failed;
            continue;
        }
        targets.push_back(std::move(t));
    }
    int refused = 0;
    // Each value is checked against each drive's model, so refused counts pairs: one value refused
    // by two drives counts 2.
    for (const Target& t : targets)
        for (const Assignment& a : values)
            if (const std::string why = NameplateProblem(a.code, a.value, t.id.modelCode); !why.empty()) {
                std::fprintf(stderr, "kelmora-cli: %s: %s\n", line.Who(t.station).c_str(), why.c_str());
                ++refused;
            }
    // This exit comes before any write and also ends a dry run, so no drive is changed when any
    // single drive would refuse a value.
    if (refused)
        return CliFail(std::string("nothing written: ") + std::to_string(refused) +
                           (refused == 1 ? " value no drive takes" : " values no drive takes"),
                       kExitUsage);
    for (const Target& t : targets) {
        const int station = t.station;
        const std::string who = line.Who(station);
        bool stationFailed = false;
        // On one station, the first failed write, failed read or mismatch skips its remaining
        // values; the next station still runs.
        for (std::size_t k = 0; k < values.size() && !stationFailed; ++k) {
            const Assignment& a = values[k];
            const std::string what = who + ": " + CodeName(a.code) + " " + ParameterName(a.code) + ": ";
            // A value the drive already holds is neither written nor counted as a change.
            if (t.before[k] == a.value) {
                std::printf("%salready %s\n", what.c_str(), ValueText(a.code, a.value).c_str());
                continue;
            }
            // Changes are counted per station and value: two stations that each need 3-02 changed
            // count 2.
            ++changes;
            if (dryRun) {
                std::printf("%s%s -> %s\n", what.c_str(), ValueText(a.code, t.before[k]).c_str(),
                            ValueText(a.code, a.value).c_str());
                continue;
            }
            // Each write is followed by a read of the same code; it counts as verified only when
            // the raw word read back equals the raw word written.
            DriveOutcome o = line.service.Put(WriteParameter(station, a.code, a.value), station);
            if (o == DriveOutcome::Ok) o = line.service.Exchange(ReadParameter(station, a.code));
            if (o != DriveOutcome::Ok) {
                line.Fail(o, station), stationFailed = true;
                continue;
            }
            const std::int32_t back = line.service.Word(0);
            if (back != a.value) {
                CliFail(what + "wrote " + ValueText(a.code, a.value) + ", reads " + ValueText(a.code, back));
                stationFailed = true;
                continue;
            }
            std::printf("%s%s -> %s, written and verified\n", what.c_str(), ValueText(a.code, t.before[k]).c_str(),
                        ValueText(a.code, a.value).c_str());
        }
        // A station adds at most 1 to failed however many of its values failed, on top of the
        // stations that could not be read.
        failed += stationFailed;
    }
    // A dry run reports trouble before differences: no failures and 2 changes gives kExitDiffers,
    // one failure gives kExitTrouble whatever changed; a real run looks only at failures.
    if (dryRun) return failed ? kExitTrouble : changes ? kExitDiffers : kExitOk;
    return failed ? kExitFailed : kExitOk;
}

// Each registration gives a command's words, its usage line, its summary and the function that
// runs it.
const CliRegistration kGet({"get", "get --port PORT --station N CODE... [--json]",
                            "read parameters by their codes (3-02 0-01 ...)", RunGet});
const CliRegistration kSet({"set", "set --port PORT --stations LIST CODE=VALUE... [--dry-run]",
                            "write parameters by their codes, checked and read back", RunSet});

} // namespace
