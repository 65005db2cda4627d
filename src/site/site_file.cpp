/*
 * Reads a site file as JSON and checks every entry, gathering one message per problem instead of
 * stopping at the first. LoadSiteFile resets the site, turns away a missing or oversized file and
 * passes the text, with the file's folder, to ParseSiteText. ParseSiteText limits the nesting,
 * parses with a callback that records keys repeated within one object, then walks the buses and
 * hands each station to ReadStation, which checks golden files through CheckGolden. A Reader adds
 * each error to the caller's vector with its place in front. Buses and stations are added to site
 * even when they carry errors, so success is judged only by whether errors grew.
 */
#include "site/site_file.h"

#include "link/comm_pg.h"
#include "link/line_backend.h"
#include "model/document_file.h"
#include "model/parameter_text.h"
#include "params/drive_models.h"
#include "params/parameter_set.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <set>
#include <tuple>

namespace fs = std::filesystem;

namespace {

// Names become folder names in a backup tree, which must work the same on every system: nothing
// that climbs out of it, nothing Windows drops or takes for a device. Empty when name will do.
std::string FolderNameProblem(const std::string& name) {
    // One message serves the empty, length, first-character and character-set checks alike.
    const std::string rule = "the name must be 1..40 letters, digits, blanks, '-', '_' or '.', not starting with '.'";
    if (name.empty() || name.size() > 40 || name[0] == '.' || name[0] == ' ') return rule;
    for (unsigned char c : name)
        if (!(std::isalnum(c) || c == ' ' || c == '-' || c == '_' || c == '.')) return rule;
    // Example: "pump." passes the character loop above and is refused here.
    if (name.back() == ' ' || name.back() == '.') return "the name must not end in a blank or '.': Windows drops them";
    // CON, NUL, COM1, LPT1 ... are devices on Windows, with any extension.
    std::string stem = name.substr(0, name.find('.'));
    while (!stem.empty() && stem.back() == ' ') stem.pop_back();
    // The stem is everything before the first '.', with trailing blanks cut and upper-cased, so
    // "nul .txt" and "con.log" both reduce to a device name.
    for (char& c : stem) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    static const std::set<std::string> kDevices = {"CON", "PRN", "AUX", "NUL"};
    // Only COM1..COM9 and LPT1..LPT9 count, so "COM0" and "COM10" pass.
    const bool numbered = stem.size() == 4 && (stem.compare(0, 3, "COM") == 0 || stem.compare(0, 3, "LPT") == 0) &&
                          stem[3] >= '1' && stem[3] <= '9';
    if (kDevices.count(stem) || numbered) return "the name " + stem + " is a device on Windows, not a folder";
    return {};
}

// Names equal on a file system that ignores case are one folder there.
std::string FoldedName(const std::string& name) {
    // The result is the key stored in the name sets, so "Pump" and "pump" collide there.
    std::string folded = name;
    for (char& c : folded) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return folded;
}

// What a bus's port leads to: COM1..COM8 stand for the device the program maps them to.
std::vector<std::string> PortKeys(const std::string& port) {
    // Only COM1..COM8 go through PortDevicePath with their digit; "COM9" or any other text is
    // passed on as written. The identities returned are compared with those of earlier buses to
    // find one line named two ways.
    if (port.size() == 4 && port.compare(0, 3, "COM") == 0 && port[3] >= '1' && port[3] <= '8')
        return LineIdentities(PortDevicePath(port[3] - '0'));
    return LineIdentities(port);
}

// Gives the JSON type's name, such as "number" or "array", for messages.
const char* KindName(const nlohmann::json& v) { return v.type_name(); }

// A value as an error names it: short, whatever it holds.
std::string Shown(const nlohmann::json& v) {
    // Compact dump with non-ASCII escaped and bad UTF-8 replaced, so a stray byte cannot make the
    // message fail; a 50-character dump becomes its first 37 characters plus "...", 40 in all.
    std::string text = v.dump(-1, ' ', true, nlohmann::json::error_handler_t::replace);
    return text.size() > 40 ? text.substr(0, 37) + "..." : text;
}

// A site is a few levels deep; a file nested far deeper is something else, and would take the
// reader's stack with it.
constexpr int kMaxDepth = 16;
// One worker thread and one line per bus.
constexpr std::size_t kMaxBuses = 64;

// The deepest nesting of objects and lists in text, strings skipped.
int NestingDepth(const std::string& text) {
    // Runs before the parser sees the text, so a too-deep file is refused without being parsed.
    // Example: {"a":[1,{"b":2}]} gives 3. Brackets inside strings are ignored; unbalanced text
    // only lowers depth and leaves deepest as it was.
    int depth = 0, deepest = 0;
    bool inString = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (inString) {
            // Skips the escaped character, so "\"" does not end the string.
            if (c == '\\') ++i;
            else if (c == '"') inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '{' || c == '[') {
            deepest = std::max(deepest, ++depth);
        } else if (c == '}' || c == ']') {
            --depth;
        }
    }
    return deepest;
}

// Holds a reference to the caller's error list, which must outlive it.
class Reader {
public:
    Reader(std::vector<std::string>& errors) : errors_(errors) {}

    // Every message reads "where: text", so each names its bus or station.
    void Error(const std::string& where, const std::string& text) { errors_.push_back(where + ": " + text); }

    // Every key of object must be one of known: a misspelt key would otherwise be a setting lost.
    void OnlyKeys(const nlohmann::json& object, std::initializer_list<const char*> known, const std::string& where) {
        // Reports each unknown key and carries on, so several misspellings show at once.
        for (const auto& [key, value] : object.items()) {
            bool ok = false;
            for (const char* k : known) ok = ok || key == k;
            if (!ok) Error(where, "unknown key \"" + key + "\"");
        }
    }

    // Returns true when the key is read or is optional and absent; in the latter case out keeps
    // the caller's default. Returns false for a missing required key, a non-text value or a
    // control character; in the last case out already holds the refused text.
    bool Text(const nlohmann::json& object, const char* key, std::string& out, const std::string& where, bool required) {
        if (!object.contains(key)) {
            if (required) Error(where, std::string("\"") + key + "\" is missing");
            return !required;
        }
        if (!object[key].is_string()) {
            Error(where, std::string("\"") + key + "\" must be a text, not " + KindName(object[key]));
            return false;
        }
        out = object[key].get<std::string>();
        // A path or name cut at a control character would name another file or folder.
        if (std::any_of(out.begin(), out.end(), [](char c) { return static_cast<unsigned char>(c) < 0x20; })) {
            Error(where, std::string("\"") + key + "\" holds a control character");
            return false;
        }
        return true;
    }

    // Same return rule as Text; lo and hi are inclusive, and a value such as 9600.5 or "9600"
    // fails the integer test, giving for example "\"baud\" must be a whole number 0..1000000, not
    // 9600.5".
    bool Number(const nlohmann::json& object, const char* key, int& out, const std::string& where, bool required,
                long lo, long hi) {
        if (!object.contains(key)) {
            if (required) Error(where, std::string("\"") + key + "\" is missing");
            return !required;
        }
        const auto& v = object[key];
        if (!v.is_number_integer() || v.get<long long>() < lo || v.get<long long>() > hi) {
            Error(where, std::string("\"") + key + "\" must be a whole number " + std::to_string(lo) + ".." +
                             std::to_string(hi) + ", not " + Shown(v));
            return false;
        }
        out = static_cast<int>(v.get<long long>());
        return true;
    }

private:
    std::vector<std::string>& errors_;
};

// A golden file: there, of its kind, and for the station's model.
void CheckGolden(Reader& r, const std::string& where, const std::string& path, DocumentKind kind, int modelCode) {
    // The error_code overload makes a bad path answer false instead of throwing.
    std::error_code ec;
    if (!fs::is_regular_file(path, ec)) {
        r.Error(where, path + ": no such file");
        return;
    }
    DocumentHeader header;
    auto program = std::make_unique<LadderProgram>();
    auto params = std::make_unique<ParameterDocument>();
    std::string why;
    // The loader fills the header and whichever of the two documents fits; only the header's kind
    // and model and the comparison flag are looked at.
    const LoadResult loaded = LoadParameterDocument(path, header, *program, *params, why);
    if (!loaded.Ok()) {
        r.Error(where, path + ": " + (why.empty() ? std::string("not a file this program reads") : why));
        return;
    }
    // A parameter comparison document is refused as a golden parameter file even though its kind
    // matches.
    if (header.kind != kind || (kind == DocumentKind::InverterParameters && params->IsComparison())) {
        r.Error(where, path + (kind == DocumentKind::PlcLadder ? ": not a ladder program (.plc)"
                                                               : ": not a parameter file (.vdx or .txt)"));
        return;
    }
    // Reached only for a file that loaded and is of the right kind.
    if (header.modelCode != modelCode)
        r.Error(where, path + ": made for model " + std::to_string(header.modelCode) + ", the station expects " +
                           std::to_string(modelCode));
}

// numbers and names are the sets of the one bus being read, so numbers and names need only be
// unique within a bus; the station is appended even when it has errors.
void ReadStation(Reader& r, const nlohmann::json& j, const std::string& busWhere, const std::string& folder,
                 SiteBus& bus, std::set<int>& numbers, std::set<std::string>& names) {
    SiteStation s;
    if (!j.is_object()) {
        r.Error(busWhere, "a station must be an object, not " + Shown(j));
        return;
    }
    // The number is read first so every later message can name it; when it fails, s.number stays 0
    // and the place reads "station ?".
    const bool numbered = r.Number(j, "station", s.number, busWhere, true, kFirstStation, kLastStation);
    char num[16];
    // Station 7 becomes "007".
    std::snprintf(num, sizeof num, "%03d", s.number);
    std::string where = busWhere + (numbered ? std::string(" station ") + num : " station ?");
    r.OnlyKeys(j, {"station", "name", "model", "version", "params", "ladder"}, where);
    // From here the place also carries the name, giving messages such as bus "line2" station 007
    // "pump": ...
    if (r.Text(j, "name", s.name, where, true)) {
        where += " \"" + s.name + "\"";
        if (const std::string why = FolderNameProblem(s.name); !why.empty())
            r.Error(where, why);
        else if (!names.insert(FoldedName(s.name)).second)
            r.Error(where, "a second station of that name on the bus (names differing in case only are one)");
    }
    // Checked only for a valid number, so two stations with bad numbers are not also reported as a
    // duplicate 0.
    if (numbered && !numbers.insert(s.number).second) r.Error(where, "a second station of that number on the bus");
    const bool modelOk = r.Number(j, "model", s.modelCode, where, true, 0, 9999);
    // modelOk means only that the value is in range; FindModel decides whether the code is known,
    // and the message lists every known code.
    if (modelOk && FindModel(s.modelCode) == nullptr) {
        std::string known;
        for (const DriveModel& m : DriveModels()) known += (known.empty() ? "" : ", ") + std::to_string(m.modelCode);
        r.Error(where, "unknown model code " + std::to_string(s.modelCode) + " (one of " + known + ")");
    }
    // Optional; absent leaves 0.
    r.Number(j, "version", s.version, where, false, 1, 65535);
    for (auto [key, out, kind] : {std::tuple{"params", &s.params, DocumentKind::InverterParameters},
                                  std::tuple{"ladder", &s.ladder, DocumentKind::PlcLadder}}) {
        std::string given;
        // False here means a wrong type or a control character; an absent key returns true with
        // given empty.
        if (!r.Text(j, key, given, where, false)) continue;
        // "params": "" is refused, while leaving the key out means no golden file and is skipped
        // at the next check.
        if (j.contains(key) && given.empty()) {
            r.Error(where, std::string("\"") + key + "\" is empty: leave the key out for none");
            continue;
        }
        if (given.empty()) continue;
        *out = (fs::path(folder) / fs::path(given)).lexically_normal().make_preferred().string();
        // Golden files are checked only against a known model, so an unknown code yields one
        // error, not one per file.
        if (modelOk && FindModel(s.modelCode)) CheckGolden(r, where, *out, kind, s.modelCode);
    }
    bus.stations.push_back(s);
}

// "line 3, column 37: syntax error while parsing object key - unexpected ','; expected string
// literal": where the parser stopped (byte: 1-based, one past the end for an early end), counted
// here, with the parser's own reason; its message names the place too, so only the reason is kept.
std::string SyntaxErrorText(const std::string& text, std::size_t byte, const std::string& what) {
    const std::size_t at = std::min(byte == 0 ? 0 : byte - 1, text.size());
    const std::size_t lineStart = at == 0 ? 0 : text.rfind('\n', at - 1);
    const std::size_t line = 1 + static_cast<std::size_t>(std::count(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(at), '\n'));
    const std::size_t column = lineStart == std::string::npos || at == 0 ? at + 1 : at - lineStart;
    std::string reason = what;
    if (const std::size_t p = what.find("parse error"); p != std::string::npos)
        if (const std::size_t colon = what.find(": ", p); colon != std::string::npos) reason = what.substr(colon + 2);
    // What the lexer had read may run back over several lines; the line and column say where.
    const std::string lastRead = "; last read: '";
    if (const std::size_t p = reason.find(lastRead); p != std::string::npos) {
        const std::size_t end = reason.find("'; expected ", p + lastRead.size());
        if (end != std::string::npos) reason.erase(p, end + 1 - p);
        else if (reason.back() == '\'') reason.erase(p);
    }
    return "line " + std::to_string(line) + ", column " + std::to_string(column) + ": " + reason;
}

} // namespace

// Same shape as the place ReadStation puts in front of station errors.
std::string SiteDriveName(const SiteBus& bus, const SiteStation& station) {
    char num[16];
    std::snprintf(num, sizeof num, "%03d", station.number);
    return "bus \"" + bus.name + "\" station " + num + " \"" + station.name + "\"";
}

bool ParseSiteText(const std::string& text, const std::string& folder, Site& site, std::vector<std::string>& errors,
                   const PortCheck& checkPort) {
    // errors may already hold messages from earlier; only messages added by this call decide the
    // result.
    const std::size_t before = errors.size();
    Reader r(errors);
    if (NestingDepth(text) > kMaxDepth) {
        r.Error(site.path, "nested deeper than " + std::to_string(kMaxDepth) + " levels, not a site file");
        return false;
    }
    // A key given twice would otherwise be the last one silently.
    std::vector<std::set<std::string>> keys;
    std::set<std::string> twice;
    // Keeps one key set per open object, innermost last; a key already in the innermost set goes
    // to twice. Example: {"a":1,"a":2} records "a", while the same key in two sibling objects does
    // not, since each object starts a fresh set. Returning true keeps every value.
    const auto watch = [&](int, nlohmann::json::parse_event_t event, nlohmann::json& parsed) {
        if (event == nlohmann::json::parse_event_t::object_start) keys.emplace_back();
        else if (event == nlohmann::json::parse_event_t::object_end && !keys.empty()) keys.pop_back();
        else if (event == nlohmann::json::parse_event_t::key && !keys.empty() && !keys.back().insert(parsed.get<std::string>()).second)
            twice.insert(parsed.get<std::string>());
        return true;
    };
    nlohmann::json root;
    try {
        // With exceptions allowed, a syntax error arrives as parse_error, carrying the byte where
        // the parser stopped.
        root = nlohmann::json::parse(text, watch, true);
    } catch (const nlohmann::json::parse_error& e) {
        r.Error(site.path, "not JSON: " + SyntaxErrorText(text, e.byte, e.what()));
        return false;
    }
    for (const std::string& key : twice) r.Error(site.path, "the key \"" + key + "\" is given twice in one object");
    // Stops after duplicate keys, since whichever value was kept may not be the one meant.
    if (!twice.empty()) return false;
    if (!root.is_object() || !root.contains("buses") || !root["buses"].is_array() || root["buses"].empty()) {
        r.Error(site.path, "the file must be an object with a non-empty list \"buses\"");
        return false;
    }
    // Unknown top-level keys are reported, but the buses are still read.
    r.OnlyKeys(root, {"buses"}, site.path);
    if (root["buses"].size() > kMaxBuses) {
        r.Error(site.path, std::to_string(root["buses"].size()) + " buses: a site has at most " + std::to_string(kMaxBuses));
        return false;
    }
    std::set<std::string> busNames;
    // Every port so far with what it leads to: one line spelt two ways is still one line.
    std::vector<std::pair<std::string, std::vector<std::string>>> ports;
    // The bus's 1-based position names it until its name has been read.
    int index = 0;
    for (const auto& j : root["buses"]) {
        ++index;
        SiteBus bus;
        std::string where = "bus " + std::to_string(index);
        if (!j.is_object()) {
            r.Error(where, "must be an object, not " + Shown(j));
            continue;
        }
        if (r.Text(j, "name", bus.name, where, true)) {
            where = "bus \"" + bus.name + "\"";
            if (const std::string why = FolderNameProblem(bus.name); !why.empty())
                r.Error(where, why);
            else if (!busNames.insert(FoldedName(bus.name)).second)
                r.Error(where, "a second bus of that name (names differing in case only are one folder on Windows)");
        }
        r.OnlyKeys(j, {"name", "port", "baud", "dataBits", "parity", "stopBits", "oneByOne", "probeTimeoutMs", "stations"},
                   where);
        // Checks run in order: empty, the caller's checkPort, then a tcp host and port split; only
        // a port that passes all of them is compared with earlier buses and recorded.
        if (r.Text(j, "port", bus.port, where, true)) {
            if (bus.port.empty()) r.Error(where, "the port is empty");
            else if (const std::string why = checkPort ? checkPort(bus.port) : ""; !why.empty()) r.Error(where, why);
            else if (std::string host, number, bad; bus.port.rfind(kTcpPortPrefix, 0) == 0 &&
                     !SplitHostPort(bus.port.substr(std::string(kTcpPortPrefix).size()), host, number, bad))
                r.Error(where, bus.port + ": " + bad);
            else {
                // Any identity shared with an earlier bus means the same line, e.g. "COM3" and the
                // device path it maps to.
                std::vector<std::string> keys = PortKeys(bus.port);
                // Named without a structured binding: clang 14 cannot capture one in a lambda.
                for (const auto& entry : ports) {
                    const std::string& other = entry.first;
                    const std::vector<std::string>& otherKeys = entry.second;
                    const bool same = std::any_of(keys.begin(), keys.end(), [&](const std::string& k) {
                        return std::find(otherKeys.begin(), otherKeys.end(), k) != otherKeys.end();
                    });
                    if (!same) continue;
                    r.Error(where, "port " + bus.port + " is another bus's already" +
                                       (other == bus.port ? "" : " (the same line as " + other + ")"));
                    // Only the first clash is reported; the bus is still recorded below, so a
                    // third bus on that line is reported as well.
                    break;
                }
                ports.emplace_back(bus.port, std::move(keys));
            }
        }
        // An absent key keeps the LinkSettings default, which is still checked against the four
        // rates.
        if (r.Number(j, "baud", bus.link.baudRate, where, false, 0, 1000000) && bus.link.baudRate != 4800 &&
            bus.link.baudRate != 9600 && bus.link.baudRate != 19200 && bus.link.baudRate != 38400)
            r.Error(where, "\"baud\" must be 4800, 9600, 19200 or 38400, not " + std::to_string(bus.link.baudRate));
        // Number reports its own errors; nothing more is needed here.
        if (r.Number(j, "dataBits", bus.link.dataBits, where, false, 7, 8)) {}
        // When the key is absent, Text returns true with "none" unchanged, so parity is set to
        // none rather than left at the LinkSettings default.
        std::string parity = "none";
        if (r.Text(j, "parity", parity, where, false)) {
            if (parity == "none") bus.link.parity = kParityNone;
            else if (parity == "odd") bus.link.parity = kParityOdd;
            else if (parity == "even") bus.link.parity = kParityEven;
            else r.Error(where, "\"parity\" must be \"none\", \"odd\" or \"even\", not \"" + parity + "\"");
        }
        // As with parity, an absent key sets one stop bit.
        int stopBits = 1;
        if (r.Number(j, "stopBits", stopBits, where, false, 1, 2))
            bus.link.stopBits = stopBits == 2 ? kTwoStopBits : kOneStopBit;
        // Only a JSON boolean is taken; 0 or 1 is refused.
        if (j.contains("oneByOne")) {
            if (j["oneByOne"].is_boolean()) bus.link.oneByOne = j["oneByOne"].get<bool>();
            else r.Error(where, "\"oneByOne\" must be true or false");
        }
        r.Number(j, "probeTimeoutMs", bus.probeTimeoutMs, where, false, 1, 500);
        // An empty list is accepted; only a missing or non-list value is an error.
        if (!j.contains("stations") || !j["stations"].is_array()) {
            r.Error(where, "\"stations\" must be a list of the drives expected on the bus");
        } else {
            std::set<int> numbers;
            std::set<std::string> names;
            for (const auto& s : j["stations"]) ReadStation(r, s, where, folder, bus, numbers, names);
            // Sorted ascending by number, as SiteBus expects.
            std::sort(bus.stations.begin(), bus.stations.end(),
                      [](const SiteStation& a, const SiteStation& b) { return a.number < b.number; });
        }
        site.buses.push_back(std::move(bus));
    }
    return errors.size() == before;
}

bool LoadSiteFile(const std::string& path, Site& site, std::vector<std::string>& errors,
                  const PortCheck& checkPort) {
    // Reset first, so a failed load leaves no buses from an earlier site.
    site = Site{};
    site.path = path;
    std::error_code ec;
    if (!fs::is_regular_file(path, ec)) {
        errors.push_back(path + ": no such file");
        return false;
    }
    // A site file is a short list; anything large is something else.
    if (fs::file_size(path, ec) > (4u << 20)) {
        errors.push_back(path + ": larger than 4 MiB, not a site file");
        return false;
    }
    std::ifstream in(path, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), {});
    // A bare file name has an empty parent, hence ".".
    const fs::path folder = fs::path(path).parent_path();
    return ParseSiteText(text, folder.empty() ? "." : folder.string(), site, errors, checkPort);
}
