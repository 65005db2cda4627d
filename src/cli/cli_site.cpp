// The site commands of kelmora-cli: scan, check, backup and restore of every drive of a plant,
// every bus at once. Each bus has a worker thread with its own line and drive service; the work per
// drive is the one-bus commands' transfers (cli_transfers.h).
#include "cli/cli_commands.h"
#include "cli/cli_common.h"
#include "cli/cli_transfers.h"
#include "link/register_map.h"
#include "model/text_stream.h"
#include "params/parameter_catalogue.h"
#include "site/site_file.h"
#include "site/site_runner.h"

#include <CLI/CLI.hpp>
#include <nlohmann/json.hpp>

#include <atomic>
#include <csignal>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <set>

namespace fs = std::filesystem;

namespace {

// Ctrl+C: every bus stops between two exchanges and the command reports what it got so far.
const std::atomic<bool>* gStop = nullptr;
// False until CatchSiteInterrupt has stored a flag, because gStop starts null; after that every
// bus worker polls the same atomic flag between exchanges.
bool StopAsked() { return gStop && gStop->load(); }
// Each command calls this only after its site and golden files are loaded, so StopAsked stays
// false through loading and every line opened later is given the flag.
void CatchSiteInterrupt() { gStop = CatchInterrupt(); }

// Loads the site file; false after every error on standard error.
bool LoadSite(const std::string& path, Site& site) {
    std::vector<std::string> errors;
    // Errors are collected rather than stopped at, so the loop below prints each one;
    // CheckPortText is passed to the loader to judge each bus's port text.
    if (LoadSiteFile(path, site, errors, CheckPortText)) return true;
    // An error of the whole file names it already; one of an entry is named after the file.
    for (const std::string& e : errors)
        std::fprintf(stderr, "kelmora-cli: %s%s\n", e.rfind(path + ": ", 0) == 0 ? "" : (path + ": ").c_str(),
                     Escaped(e).c_str());
    // The summary goes through CliFail, but its status is dropped: each caller returns its own
    // status, which in a restore dry run differs from kExitFailed. Example: three errors give
    // "site.json: 3 errors, nothing done".
    CliFail(path + ": " + std::to_string(errors.size()) + (errors.size() == 1 ? " error" : " errors") +
            ", nothing done");
    return false;
}

// Opens the bus's line for a worker: quiet bars, messages naming the bus, Ctrl+C honoured.
bool OpenBus(Line& line, const SiteBus& bus, std::string& why) {
    // Every serial setting comes from the site file's entry for the bus, so two buses may run at
    // different speeds or framings at once.
    LineOptions o;
    o.port = bus.port;
    o.baud = bus.link.baudRate;
    o.dataBits = bus.link.dataBits;
    o.parity = bus.link.parity;
    o.stopBits = bus.link.stopBits;
    o.oneByOne = bus.link.oneByOne;
    o.probeTimeout = bus.probeTimeoutMs;
    line.bus = bus.name;
    // The line's own bars are off because several workers share one terminal; BusProgress draws
    // one row per bus instead, and bus names every message this line writes.
    line.bars = false;
    // The line sees the same flag as StopAsked, so a Ctrl+C can also end an exchange inside the
    // line, not only between drives.
    line.stop = gStop;
    return line.Open(o, &why);
}

// One line per bus on a terminal, quiet when standard error is piped.
class BusProgress {
public:
    // Prints each bus name on a row of its own and leaves the cursor below the last row, which
    // Show and the destructor count up from; rows_ is used only for its size.
    explicit BusProgress(const Site& site) : shown_(ProgressBar::DefaultShown()), rows_(site.buses.size()) {
        for (std::size_t b = 0; b < site.buses.size(); ++b) names_.push_back(site.buses[b].name);
        if (shown_) for (std::size_t b = 0; b < rows_.size(); ++b) std::fprintf(stderr, "%s\n", names_[b].c_str());
    }
    // Moves up one line per bus and clears to the end of the screen, erasing every row. Example:
    // three buses write "ESC[3A ESC[J". Backup scopes its BusProgress in a block so the rows go
    // before its report.
    ~BusProgress() {
        if (shown_) std::fprintf(stderr, "\033[%zuA\033[J", rows_.size());
    }
    void Show(std::size_t bus, const std::string& text) {
        if (!shown_) return;
        // Workers call Show at once; the lock keeps each move, write and return together so rows
        // are not written over each other.
        std::lock_guard<std::mutex> lock(mutex_);
        // up counts rows from the cursor to the bus's row: with three buses, bus 0 is 3 up and bus
        // 2 is 1 up. The cursor goes up, the row is cleared and rewritten, and the cursor goes
        // back down by the same count.
        const std::size_t up = rows_.size() - bus;
        std::fprintf(stderr, "\033[%zuA\r\033[K%s: %s\033[%zuB\r", up, names_[bus].c_str(), text.c_str(), up);
    }

private:
    // Fixed at construction; when false no escape sequence is written at all, including by the
    // destructor, so piped standard error stays plain text.
    bool shown_;
    std::vector<int> rows_;
    std::vector<std::string> names_;
    std::mutex mutex_;
};

// UTC time in ISO 8601 form with a trailing Z; the 40-byte buffer holds its 20 characters with
// room to spare. Backup also strips its dashes and colons for the name of a set-aside folder.
std::string Now() {
    const std::time_t t = std::time(nullptr);
    char text[40];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", std::gmtime(&t));
    return text;
}

// ---- scan --------------------------------------------------------------------------------------

struct BusScan {
    // Non-empty when the line could not be opened or Ctrl+C stopped the bus; the report then
    // prints only this reason, not the rows.
    std::string failure;  // the line could not be opened
    std::vector<ScanRow> rows;
};

// Probes every station number from kFirstStation to kLastStation on each bus, reads the identity
// of each that answers, and lets ClassifyScan set found against expected. The exit is failed when
// any bus failed or any row is not Present.
int RunSiteScan(const std::vector<std::string>& args) {
    CLI::App app("every bus of a site at once: the stations found against those expected", "site scan");
    std::string path;
    bool json = false;
    app.add_option("site", path, "the site file (.json)")->required();
    app.add_flag("--json", json, "one JSON object a station");
    int status = kExitOk;
    if (!ParseCommand(app, args, status)) return status;
    Site site;
    if (!LoadSite(path, site)) return kExitFailed;
    CatchSiteInterrupt();
    std::vector<BusScan> results(site.buses.size());
    BusProgress progress(site);
    // Each worker writes only results[b] and its own progress row, so the results vector needs no
    // lock; it is read only after ForEachBus returns.
    ForEachBus(site, [&](std::size_t b) {
        const SiteBus& bus = site.buses[b];
        Line line;
        if (!OpenBus(line, bus, results[b].failure)) return;
        std::vector<int> all;
        for (int s = kFirstStation; s <= kLastStation; ++s) all.push_back(s);
        // The callback puts "probe step/total" on the bus's row and returns false once Ctrl+C is
        // asked.
        const std::vector<int> answered = line.service.Scan(all, [&](const TransferStep& step) {
            progress.Show(b, "probe " + std::to_string(step.step) + "/" + std::to_string(step.total));
            return !StopAsked();
        });
        std::vector<FoundStation> found;
        for (int station : answered) {
            if (StopAsked()) break;
            FoundStation f;
            f.station = station;
            // A station whose identity read fails is still kept, with identified false, so the row
            // shows that it answered.
            f.identified = line.service.ReadIdentity(station, f.identity) == DriveOutcome::Ok;
            found.push_back(f);
        }
        // Rows are still classified after a Ctrl+C, but the non-empty failure makes the report
        // print the bus as failed and skip them.
        if (StopAsked()) results[b].failure = "stopped (Ctrl+C)";
        results[b].rows = ClassifyScan(bus, found);
    });
    // bad counts failed buses plus each row whose state is not Present; either alone makes the
    // exit failed.
    int bad = 0;
    for (std::size_t b = 0; b < site.buses.size(); ++b) {
        const SiteBus& bus = site.buses[b];
        const BusScan& r = results[b];
        if (!r.failure.empty()) {
            ++bad;
            if (json)
                std::printf("%s\n", nlohmann::json{{"bus", bus.name}, {"state", "failed"}, {"reason", JsonText(r.failure)}}
                                        .dump()
                                        .c_str());
            else
                std::printf("bus %s (%s): failed: %s\n", bus.name.c_str(), Escaped(bus.port).c_str(), Escaped(r.failure).c_str());
            continue;
        }
        if (!json) std::printf("bus %s (%s):\n", bus.name.c_str(), Escaped(bus.port).c_str());
        for (const ScanRow& row : r.rows) {
            bad += row.state != ScanState::Present;
            if (json) {
                nlohmann::ordered_json j = {{"bus", bus.name}, {"station", row.station}, {"name", row.name},
                                            {"state", ScanStateText(row.state)}};
                // A zero expected model or version, and a model or version not identified, are
                // written as JSON null rather than 0.
                j["expectedModel"] = row.expectedModel ? nlohmann::ordered_json(row.expectedModel) : nullptr;
                j["expectedVersion"] = row.expectedVersion ? nlohmann::ordered_json(row.expectedVersion) : nullptr;
                j["model"] = row.identified ? nlohmann::ordered_json(row.found.modelCode) : nullptr;
                j["version"] = row.identified ? nlohmann::ordered_json(row.found.version) : nullptr;
                std::printf("%s\n", j.dump().c_str());
                continue;
            }
            std::string detail;
            // Example: a Missing row has no identity, so detail is just "expected" and the model
            // label; an OtherVersion row appends "  expected" and the expected version after what
            // was found.
            if (row.identified)
                detail = ModelLabel(row.found.modelCode) + "  " + VersionText(static_cast<std::uint16_t>(row.found.version));
            if (row.state == ScanState::Missing || row.state == ScanState::OtherModel)
                detail += (detail.empty() ? "" : "  ") + std::string("expected ") + ModelLabel(row.expectedModel);
            if (row.state == ScanState::OtherVersion)
                detail += "  expected " + VersionText(static_cast<std::uint16_t>(row.expectedVersion));
            // %03d pads the station: 7 prints as "007"; an empty name prints as "-" so the columns
            // stay aligned.
            std::printf("  %03d  %-16s %-13s %s\n", row.station, row.name.empty() ? "-" : row.name.c_str(),
                        ScanStateText(row.state), detail.c_str());
        }
    }
    // A failure of standard output makes the exit failed whatever the buses showed.
    if (!OutputWritten()) return kExitFailed;
    return bad ? kExitFailed : kExitOk;
}

// ---- the golden files --------------------------------------------------------------------------

struct Golden {
    // Null when the site station names no file of that kind; CheckSite and Inspect then skip that
    // comparison.
    std::unique_ptr<ParameterFile> params;  // null when the station has none
    std::unique_ptr<ParameterFile> ladder;
};
using GoldenFiles = std::map<std::pair<std::size_t, int>, Golden>;  // (bus, station)

// Every golden file of the chosen drives, loaded before the first request. forWrite adds the
// checks of a write (a file the loader had to change, values no drive takes, double use).
bool LoadGolden(const Site& site, const std::function<bool(std::size_t, int)>& chosen, bool forWrite, GoldenFiles& out) {
    bool ok = true;
    for (std::size_t b = 0; b < site.buses.size(); ++b) {
        for (const SiteStation& s : site.buses[b].stations) {
            if (!chosen(b, s.number)) continue;
            // operator[] creates the entry, with both pointers null, before any file is looked at.
            Golden& g = out[{b, s.number}];
            if (!s.params.empty()) {
                g.params = std::make_unique<ParameterFile>();
                std::vector<std::string> notes;
                // ok is placed last in each expression so every file is still loaded and its
                // errors reported after an earlier one failed; the write checks run only when the
                // load succeeded.
                ok = LoadFile(s.params, DocumentKind::InverterParameters, *g.params, &notes) &&
                     (!forWrite || FitForWrite(s.params, notes, g.params.get(), false)) && ok;
            }
            if (!s.ladder.empty()) {
                g.ladder = std::make_unique<ParameterFile>();
                std::vector<std::string> notes;
                // A ladder that fails to load skips the write checks, which need its program.
                if (!LoadFile(s.ladder, DocumentKind::PlcLadder, *g.ladder, &notes)) {
                    ok = false;
                    continue;
                }
                if (!forWrite) continue;
                // Record problems are appended to the load notes so FitForWrite judges both
                // together for the ladder file.
                const std::vector<std::string> odd = RecordProblems(*g.ladder->program);
                notes.insert(notes.end(), odd.begin(), odd.end());
                ok = FitForWrite(s.ladder, notes, nullptr, false) && ok;
                // The same double-use check the simulator makes: a golden ladder that drives one
                // block from two lines is refused before any drive is asked.
                if (const DoubleUseResult used = CheckDoubleUse(*g.ladder->program); used.usedTwice) {
                    CliFail(s.ladder + ": " + used.message);
                    ok = false;
                }
            }
        }
    }
    return ok;
}

// A drive against its golden files: what check shows and restore acts on.
void Inspect(Line& line, const SiteBus& bus, const SiteStation& s, const Golden& g, DriveCheck& c,
             const std::function<void(const std::string&)>& show) {
    // The drive's identity and golden file names are filled before anything is asked, so a row for
    // a drive that fails still names it in the report.
    c.bus = bus.name;
    c.station = s.number;
    c.name = s.name;
    c.port = bus.port;
    c.goldenParams = s.params;
    c.goldenLadder = s.ladder;
    c.expectedVersion = s.version;
    show("station " + std::to_string(s.number) + " " + s.name);
    ProbeFinding finding;
    if (!line.service.Probe(s.number, finding)) {
        // Only silence is "missing": a late reply or one from another address is named as such.
        c.state = !StopAsked() && finding.miss == ProbeMiss::Silent ? DriveState::Missing : DriveState::Failed;
        c.reason = StopAsked() ? "cancelled" : finding.miss == ProbeMiss::Silent ? "no answer" : line.ProbeMissText(finding, s.number);
        return;
    }
    // A tripped drive is not as commissioned, whatever it holds.
    DriveOutcome o = line.service.Exchange(ReadDriveStatus(s.number));
    if (o != DriveOutcome::Ok) {
        c.state = DriveState::Failed;
        c.reason = line.FailText(o, s.number);
        return;
    }
    c.statusRead = true;
    // The fault code is the low byte of reply word 1 of the status read; statusRead marks it as
    // known for the JSON report.
    c.fault = line.service.Word(1) & 0xFF;
    c.faultText = FaultLabel(c.fault);
    StationIdentity id;
    // Zero-initialised so parameters the read leaves unset compare as zero rather than as garbage.
    ParameterValues values{};
    o = ReadSet(line, s.number, id, values);
    if (o != DriveOutcome::Ok) {
        c.state = DriveState::Failed;
        c.reason = line.FailText(o, s.number);
        return;
    }
    c.model = id.modelCode;
    c.version = id.version;
    // Another model returns before any comparison, so its report lists no differing parameters or
    // ladder state.
    if (id.modelCode != s.modelCode) {
        c.state = DriveState::OtherModel;
        c.reason = "model " + ModelLabel(id.modelCode) + ", expected " + ModelLabel(s.modelCode);
        return;
    }
    if (g.params) {
        c.paramsChecked = true;
        // Golden set against the values just read from the drive; an empty result means the
        // parameters match.
        c.params = DifferingParameters(g.params->params->set, values);
    }
    if (g.ladder) {
        auto program = std::make_unique<LadderProgram>();
        o = ReadProgram(line, s.number, "", *program);
        if (o != DriveOutcome::Ok) {
            c.state = DriveState::Failed;
            c.reason = line.FailText(o, s.number);
            return;
        }
        c.ladderChecked = true;
        // The ladder program and the function blocks are judged apart; the block comparison is
        // also given the drive's value of parameter {3, 0} as read.
        c.ladderSame = SameLadderOnDrive(*g.ladder->program, *program);
        c.blocksSame = SameBlocksOnDrive(*g.ladder->program, *program, ValueIn(values, {3, 0}));
    }
    // A site version of 0 accepts any firmware version; otherwise a mismatch becomes OtherVersion
    // after the comparisons above have filled the differences.
    if (s.version != 0 && id.version != s.version) {
        // Compared all the same, so that what differs is in the report; but never taken for the
        // drive commissioned, nor written by a restore.
        c.state = DriveState::OtherVersion;
        c.reason = VersionText(static_cast<std::uint16_t>(id.version)) + ", expected " +
                   VersionText(static_cast<std::uint16_t>(s.version));
        return;
    }
    // NotCompared only when the station has no golden files at all; otherwise Differences()
    // decides between Differs and Same.
    if (!g.params && !g.ladder) c.state = DriveState::NotCompared;
    else c.state = c.Differences() ? DriveState::Differs : DriveState::Same;
}

// The drives of every bus against their golden files, all buses at once; in site order.
std::vector<DriveCheck> CheckSite(const Site& site, const GoldenFiles& golden,
                                  const std::function<bool(std::size_t, int)>& chosen) {
    // One vector per bus so workers never share a container; they are joined in bus order after
    // ForEachBus returns, whichever bus finished first.
    std::vector<std::vector<DriveCheck>> perBus(site.buses.size());
    BusProgress progress(site);
    ForEachBus(site, [&](std::size_t b) {
        const SiteBus& bus = site.buses[b];
        Line line;
        std::string why;
        const bool open = OpenBus(line, bus, why);
        for (const SiteStation& s : bus.stations) {
            if (!chosen(b, s.number)) continue;
            DriveCheck c;
            // Once the line failed to open, was lost or Ctrl+C was asked, each remaining chosen
            // station still gets a Failed row with the same identity fields Inspect would fill, so
            // the report lists every chosen drive.
            if (!open || StopAsked() || line.Lost()) {
                c.bus = bus.name, c.station = s.number, c.name = s.name, c.port = bus.port;
                c.goldenParams = s.params, c.goldenLadder = s.ladder, c.expectedVersion = s.version;
                c.state = DriveState::Failed;
                // The first applicable cause wins: the open failure, then the lost line, then
                // Ctrl+C.
                c.reason = !open ? why : line.Lost() ? "not reached: " + line.LostText() : "stopped (Ctrl+C) before it was reached";
            } else {
                Inspect(line, bus, s, golden.at({b, s.number}), c, [&](const std::string& t) { progress.Show(b, t); });
            }
            perBus[b].push_back(std::move(c));
        }
    });
    std::vector<DriveCheck> all;
    for (auto& bus : perBus)
        for (auto& c : bus) all.push_back(std::move(c));
    return all;
}

// ordered_json keeps the keys in this order; each key below is always present and set to null when
// unknown.
nlohmann::ordered_json CheckJson(const DriveCheck& c) {
    nlohmann::ordered_json j = {{"bus", c.bus},         {"station", c.station},
                                {"name", JsonText(c.name)}, {"state", DriveStateWord(c.state)},
                                {"reason", JsonText(c.reason)}};
    // The count in a field of its own, so that the state is always one of a few words.
    j["differences"] = c.paramsChecked || c.ladderChecked ? nlohmann::ordered_json(c.Differences()) : nullptr;
    j["port"] = JsonText(c.port);
    // A zero model means the identity was never read, so model and version are both null.
    j["model"] = c.model ? nlohmann::ordered_json(c.model) : nullptr;
    j["version"] = c.model ? nlohmann::ordered_json(c.version) : nullptr;
    j["expectedVersion"] = c.expectedVersion ? nlohmann::ordered_json(c.expectedVersion) : nullptr;
    // tripped and fault are null unless the status read succeeded; faultText only appears with a
    // trip.
    j["tripped"] = c.statusRead ? nlohmann::ordered_json(c.Tripped()) : nullptr;
    j["fault"] = c.statusRead ? nlohmann::ordered_json(c.fault) : nullptr;
    j["faultText"] = c.Tripped() ? nlohmann::ordered_json(JsonText(c.faultText)) : nullptr;
    j["goldenParams"] = c.goldenParams.empty() ? nullptr : nlohmann::ordered_json(JsonText(c.goldenParams));
    j["goldenLadder"] = c.goldenLadder.empty() ? nullptr : nlohmann::ordered_json(JsonText(c.goldenLadder));
    if (c.paramsChecked) {
        nlohmann::ordered_json list = nlohmann::ordered_json::array();
        for (const ParameterDifference& d : c.params)
            list.push_back({{"code", CodeName(d.code)}, {"name", JsonText(d.name)}, {"golden", d.before}, {"drive", d.after}});
        j["parameters"] = list;
    }
    // The ladder keys appear only when the drive's ladder was read and compared.
    if (c.ladderChecked) j["ladderSame"] = c.ladderSame, j["blocksSame"] = c.blocksSame;
    return j;
}

// One padded line per differing parameter (golden value, then drive value), then a line each for a
// differing ladder program or function blocks; a drive not compared prints nothing.
void PrintDifferences(const DriveCheck& c) {
    for (const ParameterDifference& d : c.params)
        std::printf("    %-6s%-44s golden %-10s drive %s\n", CodeName(d.code).c_str(), Escaped(d.name).c_str(),
                    d.before.c_str(), d.after.c_str());
    if (c.ladderChecked && !c.ladderSame) std::printf("    the ladder program differs\n");
    if (c.ladderChecked && !c.blocksSame) std::printf("    the function blocks differ\n");
}

// ---- check -------------------------------------------------------------------------------------

int RunSiteCheck(const std::vector<std::string>& args) {
    // Every golden file is loaded first, so a bad file stops the command before any drive is
    // asked.
    CLI::App app("every drive of a site against its golden files", "site check");
    std::string path, html;
    bool json = false;
    app.add_option("site", path, "the site file (.json)")->required();
    app.add_flag("--json", json, "the result as one JSON document");
    app.add_option("--html", html, "also write the result as one HTML file");
    int status = kExitOk;
    if (!ParseCommand(app, args, status)) return status;
    Site site;
    if (!LoadSite(path, site)) return kExitFailed;
    const auto all = [](std::size_t, int) { return true; };
    GoldenFiles golden;
    if (!LoadGolden(site, all, false, golden)) return kExitFailed;
    CatchSiteInterrupt();
    // Both times are taken before the drives are asked, so the report carries the start of the
    // check.
    const std::string time = Now(), localTime = LocalTimeText();
    const std::vector<DriveCheck> checks = CheckSite(site, golden, all);
    int bad = 0, notCompared = 0;
    for (const DriveCheck& c : checks) {
        // Example: ten drives, two not as commissioned and three with no golden files give "8 of
        // 10 drives as commissioned (3 of them not compared: no golden files)".
        bad += !c.AsCommissioned();
        notCompared += c.AsCommissioned() && c.state == DriveState::NotCompared;
    }
    if (json) {
        nlohmann::ordered_json doc = {{"site", JsonText(path)},     {"program", ProgramVersion()},
                                      {"time", time},               {"localTime", localTime},
                                      {"drives", nlohmann::ordered_json::array()}};
        for (const DriveCheck& c : checks) doc["drives"].push_back(CheckJson(c));
        std::printf("%s\n", doc.dump(2).c_str());
    } else {
        std::printf("%-12s %-7s %-16s %s\n", "bus", "station", "name", "state");
        for (const DriveCheck& c : checks) {
            // The TRIPPED text is a temporary string whose c_str stays valid until printf returns,
            // the end of the full expression.
            std::printf("%-12s %03d     %-16s %s%s%s%s\n", c.bus.c_str(), c.station, c.name.c_str(), DriveStateText(c).c_str(),
                        c.reason.empty() ? "" : ": ", Escaped(c.reason).c_str(),
                        c.Tripped() ? ("; TRIPPED: " + Escaped(c.faultText)).c_str() : "");
            PrintDifferences(c);
        }
        std::printf("%zu of %zu drives as commissioned", checks.size() - static_cast<std::size_t>(bad), checks.size());
        if (notCompared)
            std::printf(" (%d of them not compared: no golden files)", notCompared);
        std::printf("\n");
    }
    if (!html.empty()) {
        // The HTML file is written after the report on standard output; if it cannot be written,
        // CliFail's status is returned at once.
        if (!WriteFileReplacing(html, SiteCheckHtml(path, localTime, checks, ProgramVersion()))) return CliFail(html + ": cannot be written");
    }
    if (!OutputWritten()) return kExitFailed;
    return bad ? kExitFailed : kExitOk;
}

// ---- backup ------------------------------------------------------------------------------------

enum class BackupState { Saved, Failed, NotReached };

// Filled by one bus's worker for each station, then turned into a manifest entry and a report line
// after every bus is done.
struct DriveBackup {
    std::string bus;
    int station = 0;
    std::string name;
    // Starts NotReached, which is what a drive skipped after Ctrl+C keeps.
    BackupState state = BackupState::NotReached;
    std::string failure;  // why it failed; also set for a backup written as read with values out of range
    bool identified = false;
    StationIdentity id;
    std::string folder;               // relative to the backup folder, '/' between names
    std::vector<std::string> files;   // written by this run, relative as folder
    // Against the backup this one replaced.
    enum class Previous { None, Same, Differs, Damaged } previous = Previous::None;
    std::string previousProblem;      // what is wrong with the earlier files
    std::string setAside;             // where the damaged earlier files went, relative as folder
    // Taken from the earlier parameter file's header, to report a drive whose model changed
    // between backups.
    int previousModel = 0;
    std::vector<ParameterDifference> changed;
    bool ladderChanged = false, blocksChanged = false;
};

// The words written to the manifest's "previous" field; the empty string is only reached by a
// value outside the four enumerators.
const char* PreviousText(DriveBackup::Previous p) {
    switch (p) {
    case DriveBackup::Previous::None: return "none";
    case DriveBackup::Previous::Same: return "same";
    case DriveBackup::Previous::Differs: return "differs";
    case DriveBackup::Previous::Damaged: return "damaged";
    }
    return "";
}

// Station 7 named pump gives "007-pump"; the name is used as it stands, and PlainFolder checks the
// result before anything is made.
std::string DriveFolderName(const SiteStation& s) {
    char num[8];
    std::snprintf(num, sizeof num, "%03d", s.number);
    return std::string(num) + "-" + s.name;
}

// Whether every folder from root down to rel (and the names a drive's backup uses inside it) is a
// plain folder of this tree: a link anywhere would carry a backup out of the folder given, or put
// two drives' backups into one folder.
bool PlainFolder(const fs::path& root, const fs::path& rel, std::string& why) {
    // The error_code overloads make a failed look read as false instead of throwing. Example: rel
    // "line1/007-pump" checks root/line1, then root/line1/007-pump; a part that does not exist yet
    // is accepted because it is made afterwards.
    std::error_code ec;
    fs::path at = root;
    for (const fs::path& part : rel) {
        at /= part;
        if (fs::is_symlink(at, ec)) return why = at.string() + " is a link", false;
        if (fs::exists(at, ec) && !fs::is_directory(at, ec)) return why = at.string() + " is not a folder", false;
    }
    // Also refuses links at the file and folder names a backup writes inside the drive folder.
    for (const char* name : {kBackupParams, kBackupLadder, "previous", "previous/parameters.vdx", "previous/ladder.plc"})
        if (fs::is_symlink(at / name, ec)) return why = (at / name).string() + " is a link", false;
    return true;
}

// The earlier backup of a drive: both files, as this program writes them, or damaged.
bool ReadEarlier(const fs::path& folder, ParameterFile& params, ParameterFile& ladder, std::string& why) {
    // Both files must exist and load; a single file left alone is reported by its name as missing
    // and counts as damaged.
    std::error_code ec;
    const fs::path p = folder / kBackupParams, l = folder / kBackupLadder;
    for (const fs::path& f : {p, l})
        if (!fs::exists(f, ec)) return why = f.filename().string() + " is missing", false;
    std::vector<std::string> paramNotes, ladderNotes;
    if (!LoadFile(p.string(), DocumentKind::InverterParameters, params, &paramNotes, &why) ||
        !LoadFile(l.string(), DocumentKind::PlcLadder, ladder, &ladderNotes, &why))
        return false;
    // A file cut short or otherwise changed by the load is not what was saved.
    for (const auto& [file, notes] : {std::pair{&p, &paramNotes}, std::pair{&l, &ladderNotes}})
        if (!notes->empty()) return why = file->filename().string() + ": " + notes->front(), false;
    return true;
}

// Files moved into a folder of their own, each undone when a later one fails.
bool MoveAll(const std::vector<std::pair<fs::path, fs::path>>& moves, std::string& why) {
    // Renames in order; when one fails, the ones already done are renamed back in reverse, and
    // errors from those undo renames are not checked. Example: of four moves the third fails, so
    // the second and then the first are undone.
    std::error_code ec;
    for (std::size_t i = 0; i < moves.size(); ++i) {
        fs::rename(moves[i].first, moves[i].second, ec);
        if (!ec) continue;
        why = moves[i].second.string() + ": " + ec.message();
        while (i-- > 0) fs::rename(moves[i].second, moves[i].first, ec);
        return false;
    }
    return true;
}

// A free name "damaged-STAMP" (with -2, -3 ... when taken) in folder.
fs::path AsideFolder(const fs::path& folder, const std::string& stamp) {
    // Tries "damaged-STAMP", then "damaged-STAMP-2", "-3" and so on until a name does not exist
    // yet.
    std::error_code ec;
    fs::path aside = folder / ("damaged-" + stamp);
    for (int n = 2; fs::exists(aside, ec); ++n) aside = folder / ("damaged-" + stamp + "-" + std::to_string(n));
    return aside;
}

// One drive into folder: both reads first, then the earlier files read and compared, then the new
// generation written whole beside them, the earlier one kept in previous/ (or set aside when it was
// damaged), and only then the new files put in place, both or neither.
void BackUpDrive(Line& line, const SiteStation& s, const fs::path& root, const std::string& rel, const std::string& stamp,
                 DriveBackup& r) {
    // A quick probe first: a missing drive costs its silence, not three full time-outs.
    ProbeFinding finding;
    // On a failed probe the drive is NotReached when Ctrl+C was asked, otherwise Failed with the
    // line's account of the miss.
    if (!line.service.Probe(s.number, finding)) {
        r.state = StopAsked() ? BackupState::NotReached : BackupState::Failed;
        r.failure = StopAsked() ? "stopped (Ctrl+C) before it was reached" : line.ProbeMissText(finding, s.number);
        return;
    }
    ParameterValues values{};
    // The ladder is read only when the parameter read succeeded; nothing on disk is touched until
    // both reads are done.
    DriveOutcome o = ReadSet(line, s.number, r.id, values);
    auto program = std::make_unique<LadderProgram>();
    if (o == DriveOutcome::Ok) o = ReadProgram(line, s.number, "", *program);
    if (o != DriveOutcome::Ok) {
        r.state = StopAsked() ? BackupState::NotReached : BackupState::Failed;
        r.failure = StopAsked() ? "stopped (Ctrl+C) during its reads, nothing written" : line.FailText(o, s.number);
        return;
    }
    // Set only once both reads succeeded, so the manifest gives a model and version only for a
    // drive fully read.
    r.identified = true;
    const fs::path folder = root / rel;
    const fs::path params = folder / kBackupParams, ladder = folder / kBackupLadder;
    std::error_code ec;
    const auto fail = [&](const std::string& why) {
        r.state = BackupState::Failed;
        r.failure = why;
    };
    std::string why;
    // Checked before the folder is made, so that not even an empty folder appears elsewhere.
    if (!PlainFolder(root, rel, why)) return fail(why + ": not a folder of its own inside the backup folder, nothing written");
    fs::create_directories(folder, ec);
    if (ec) return fail(folder.string() + ": " + ec.message() + ", nothing written");

    // The earlier backup, read before anything replaces it.
    if (fs::exists(params, ec) || fs::exists(ladder, ec)) {
        ParameterFile oldParams, oldLadder;
        if (!ReadEarlier(folder, oldParams, oldLadder, why)) {
            r.previous = DriveBackup::Previous::Damaged;
            r.previousProblem = why;
        } else {
            r.previousModel = oldParams.header.modelCode;
            r.changed = ChangedParameters(oldParams.params->set, values);
            r.ladderChanged = !SameLadderOnDrive(*oldLadder.program, *program);
            r.blocksChanged = !SameBlocksOnDrive(*oldLadder.program, *program, ValueIn(values, {3, 0}));
            // Same also needs the earlier ladder file's model to match the drive's, so a swapped
            // drive with equal values still counts as Differs.
            const bool same = r.changed.empty() && !r.ladderChanged && !r.blocksChanged &&
                              oldLadder.header.modelCode == r.id.modelCode;
            r.previous = same ? DriveBackup::Previous::Same : DriveBackup::Previous::Differs;
        }
    }

    // The new generation, whole, beside the old one.
    const fs::path fresh = folder / ".new", keep = folder / ".previous-new", old = folder / ".previous-old";
    // Leftovers of an earlier run stopped part way are removed before use, so they never mix with
    // this generation.
    for (const fs::path& f : {fresh, keep, old}) fs::remove_all(f, ec);
    const auto clean = [&] {
        for (const fs::path& f : {fresh, keep, old}) fs::remove_all(f, ec);
    };
    fs::create_directory(fresh, ec);
    // Counted before saving; the files are still saved as read, and the count becomes the failure
    // text at the end, which keeps the drive in the failed list.
    const int outside = ReportOutOfRange(line, s.number, values);
    // ec here is from making .new; a failed save of either file removes the temporary folders, and
    // the earlier files stay as they were.
    if (ec || SaveSet((fresh / kBackupParams).string(), r.id, values) != kExitOk ||
        SaveProgram((fresh / kBackupLadder).string(), *program, r.id.modelCode) != kExitOk) {
        clean();
        return fail(folder.string() + ": the new backup could not be written whole; the earlier files are as they were");
    }
    if (r.previous == DriveBackup::Previous::Differs) {
        // One generation is kept, so that a backup of a drive gone wrong never loses the last good
        // settings: previous/ is replaced by the earlier files only once their copies are whole.
        std::string bytes;
        fs::create_directory(keep, ec);
        for (const char* name : {kBackupParams, kBackupLadder}) {
            // The earlier files are copied, not moved, so if a copy fails the current files and
            // previous/ are still in place.
            if (ec || !ReadFileBytes((folder / name).string(), bytes) || !WriteFileReplacing((keep / name).string(), bytes)) {
                clean();
                return fail((folder / "previous").string() +
                            ": the earlier backup could not be kept, nothing replaced");
            }
        }
        // previous/ is moved to .previous-old before the new copy takes its name, so an existing
        // previous/ is never deleted before the replacement is ready.
        if (fs::exists(folder / "previous", ec)) fs::rename(folder / "previous", old, ec);
        if (!ec) fs::rename(keep, folder / "previous", ec);
        if (ec) {
            // The old previous/ is moved back only when it was moved away and nothing took its
            // name.
            if (fs::exists(old) && !fs::exists(folder / "previous")) fs::rename(old, folder / "previous", ec);
            clean();
            return fail((folder / "previous").string() + ": the earlier backup could not be kept, nothing replaced");
        }
    } else if (r.previous == DriveBackup::Previous::Damaged) {
        // Never taken for a generation: kept aside under a name of its own, previous/ untouched.
        const fs::path aside = AsideFolder(folder, stamp);
        std::vector<std::pair<fs::path, fs::path>> moves;
        for (const char* name : {kBackupParams, kBackupLadder})
            if (fs::exists(folder / name, ec)) moves.emplace_back(folder / name, aside / name);
        fs::create_directory(aside, ec);
        if (ec || !MoveAll(moves, why)) {
            clean();
            return fail(folder.string() + ": the damaged earlier backup could not be set aside (" + why +
                        "), nothing replaced");
        }
        // Relative like folder, for example "line1/007-pump/damaged-STAMP", for the manifest and
        // the report.
        r.setAside = rel + "/" + aside.filename().string();
    }
    // Both in place or neither: each file is a rename within the folder, undone if the other fails.
    std::vector<std::pair<fs::path, fs::path>> moves;
    // Example with both earlier files present: four moves, each current file into .new with ".old"
    // appended, then each new file out of .new; if the fourth fails, MoveAll renames the first
    // three back.
    for (const char* name : {kBackupParams, kBackupLadder}) {
        if (fs::exists(folder / name, ec)) moves.emplace_back(folder / name, fresh / (std::string(name) + ".old"));
    }
    for (const char* name : {kBackupParams, kBackupLadder}) moves.emplace_back(fresh / name, folder / name);
    if (!MoveAll(moves, why)) {
        clean();
        return fail(folder.string() + ": the new files could not be put in place (" + why + "); the earlier files are as they were");
    }
    // Removing .new also deletes the ".old" copies; a Differs generation is already copied into
    // previous/, a Damaged one moved aside.
    fs::remove_all(fresh, ec);
    r.state = BackupState::Saved;
    r.files = {rel + "/" + kBackupParams, rel + "/" + kBackupLadder};
    // The drive is Saved but with failure text, so the manifest's "failed" field is set and the
    // run counts it as not backed up as read.
    if (outside)
        r.failure = "written as read, but " + std::to_string(outside) +
                    (outside == 1 ? " value is" : " values are") + " outside the range a drive holds";
}

// "not saved" is the manifest word for NotReached; folder is always given, files only after a
// save, and the comparison fields only after a readable earlier backup.
nlohmann::ordered_json BackupJson(const DriveBackup& r) {
    nlohmann::ordered_json j = {{"bus", r.bus}, {"station", r.station}, {"name", r.name}};
    j["state"] = r.state == BackupState::Saved ? "saved" : r.state == BackupState::Failed ? "failed" : "not saved";
    j["model"] = r.identified ? nlohmann::ordered_json(r.id.modelCode) : nullptr;
    j["version"] = r.identified ? nlohmann::ordered_json(r.id.version) : nullptr;
    j["folder"] = r.folder;
    j["files"] = r.files;
    j["failed"] = r.failure.empty() ? nullptr : nlohmann::ordered_json(JsonText(r.failure));
    j["previous"] = PreviousText(r.previous);
    if (r.previous == DriveBackup::Previous::Damaged) {
        j["previousProblem"] = JsonText(r.previousProblem);
        // Null when the damaged backup was never set aside because the drive failed earlier, while
        // writing its new files.
        j["setAside"] = r.setAside.empty() ? nullptr : nlohmann::ordered_json(JsonText(r.setAside));
    }
    if (r.previous == DriveBackup::Previous::Differs || r.previous == DriveBackup::Previous::Same) {
        nlohmann::ordered_json list = nlohmann::ordered_json::array();
        for (const ParameterDifference& d : r.changed)
            list.push_back({{"code", CodeName(d.code)}, {"name", JsonText(d.name)}, {"before", d.before}, {"now", d.after}});
        j["changedParameters"] = list;
        j["ladderChanged"] = r.ladderChanged;
        j["blocksChanged"] = r.blocksChanged;
        j["previousModel"] = r.previousModel;
    }
    return j;
}

// Bus line1, station 7, name pump gives: bus line1 station 007 "pump".
std::string DriveWho(const std::string& bus, int station, const std::string& name) {
    char num[8];
    std::snprintf(num, sizeof num, "%03d", station);
    return "bus " + bus + " station " + num + " \"" + name + "\"";
}

int RunSiteBackup(const std::vector<std::string>& args) {
    CLI::App app("every drive of a site into a folder: parameters and ladder, and a manifest", "site backup");
    std::string path, dir;
    app.add_option("site", path, "the site file (.json)")->required();
    app.add_option("-o,--output", dir, "the backup folder (made when missing; an earlier backup there is compared)")
        ->required();
    int status = kExitOk;
    if (!ParseCommand(app, args, status)) return status;
    Site site;
    if (!LoadSite(path, site)) return kExitFailed;
    std::error_code ec;
    // Made first so canonical can resolve it; canonical makes root an absolute path with links
    // resolved, and PlainFolder checks only below it.
    fs::create_directories(dir, ec);
    if (!fs::is_directory(dir, ec)) return CliFail(dir + ": cannot make the folder");
    const fs::path root = fs::canonical(dir, ec);
    if (ec) return CliFail(dir + ": cannot make the folder");
    CatchSiteInterrupt();
    const std::string started = Now(), startedLocal = LocalTimeText();
    // Removing dashes and colons from the UTC start time gives a name with no characters some file
    // systems refuse.
    std::string stamp;  // names a damaged earlier backup set aside by this run
    for (char ch : started)
        if (ch != '-' && ch != ':') stamp += ch;
    std::vector<std::vector<DriveBackup>> perBus(site.buses.size());
    {
        BusProgress progress(site);
        ForEachBus(site, [&](std::size_t b) {
            const SiteBus& bus = site.buses[b];
            Line line;
            std::string why;
            const bool open = OpenBus(line, bus, why);
            for (const SiteStation& s : bus.stations) {
                DriveBackup r;
                r.bus = bus.name, r.station = s.number, r.name = s.name;
                // "BUS/NNN-NAME", relative to the backup folder; it is set even for a drive never
                // reached.
                r.folder = bus.name + "/" + DriveFolderName(s);
                // The checks run in order: a line that never opened, then a lost line, then
                // Ctrl+C, which leaves the state NotReached.
                if (!open) {
                    r.state = BackupState::Failed;
                    r.failure = why;
                } else if (line.Lost()) {
                    // One drive's time-outs are enough to tell: the others are not asked.
                    r.state = BackupState::Failed;
                    r.failure = "not reached: " + line.LostText();
                } else if (StopAsked()) {
                    r.failure = "stopped (Ctrl+C) before it was reached";
                } else {
                    progress.Show(b, "station " + std::to_string(s.number) + " " + s.name);
                    BackUpDrive(line, s, root, r.folder, stamp, r);
                }
                perBus[b].push_back(std::move(r));
            }
        });
    }
    std::vector<DriveBackup> all;
    for (auto& bus : perBus)
        for (auto& r : bus) all.push_back(std::move(r));

    // "finished" is taken after every worker is done; "stopped" records whether Ctrl+C was asked
    // at any point.
    nlohmann::ordered_json manifest = {{"site", JsonText(path)}, {"program", ProgramVersion()}, {"started", started},
                                       {"startedLocal", startedLocal}, {"finished", Now()},
                                       {"stopped", StopAsked()}, {"drives", nlohmann::ordered_json::array()}};
    std::vector<std::string> failed;
    int saved = 0;
    for (const DriveBackup& r : all) {
        manifest["drives"].push_back(BackupJson(r));
        const std::string who = DriveWho(r.bus, r.station, r.name);
        // A saved drive with failure text, such as values out of range, is still counted among the
        // failed drives.
        if (r.state != BackupState::Saved || !r.failure.empty()) failed.push_back(who);
        if (r.state != BackupState::Saved) {
            std::printf("%s: %s: %s\n", who.c_str(), r.state == BackupState::Failed ? "failed" : "not saved",
                        Escaped(r.failure).c_str());
            continue;
        }
        ++saved;
        std::string against;
        switch (r.previous) {
        case DriveBackup::Previous::None: against = "first backup"; break;
        case DriveBackup::Previous::Same: against = "same as the previous backup"; break;
        case DriveBackup::Previous::Damaged:
            against = "the earlier backup was damaged (" + r.previousProblem + "), set aside in " + r.setAside +
                      "/; previous/ kept as it was";
            break;
        case DriveBackup::Previous::Differs: {
            std::vector<std::string> parts;
            if (r.previousModel != r.id.modelCode) parts.push_back("model " + ModelLabel(r.previousModel) + " before");
            if (!r.changed.empty())
                parts.push_back(std::to_string(r.changed.size()) + (r.changed.size() == 1 ? " parameter" : " parameters"));
            if (r.ladderChanged) parts.push_back("the ladder program");
            if (r.blocksChanged) parts.push_back("the function blocks");
            against = "differs from the previous backup (kept in previous/):";
            // The first part follows a space, the rest a comma. Example: two parameters and the
            // ladder give "...(kept in previous/): 2 parameters, the ladder program".
            for (std::size_t i = 0; i < parts.size(); ++i) against += (i ? ", " : " ") + parts[i];
            break;
        }
        }
        std::printf("%s: saved, %s %s, %s%s%s\n", who.c_str(), ModelLabel(r.id.modelCode).c_str(),
                    VersionText(static_cast<std::uint16_t>(r.id.version)).c_str(), Escaped(against).c_str(),
                    r.failure.empty() ? "" : "; ", Escaped(r.failure).c_str());
        for (const ParameterDifference& d : r.changed)
            std::printf("    %-6s%-44s before %-10s now %s\n", CodeName(d.code).c_str(), Escaped(d.name).c_str(),
                        d.before.c_str(), d.after.c_str());
    }
    const std::string manifestPath = (root / "manifest.json").string();
    // The manifest is written even when drives failed, but not through a link at that name.
    const bool manifestOk = !fs::is_symlink(manifestPath, ec) && WriteFileReplacing(manifestPath, manifest.dump(2) + "\n");
    std::printf("%d of %zu drives saved in %s\n", saved, all.size(), dir.c_str());
    // A failure of standard output ends the command here, before the manifest error and the drive
    // list are reported.
    if (!OutputWritten()) return kExitFailed;
    if (!manifestOk) CliFail(manifestPath + ": cannot be written");
    if (!failed.empty()) {
        std::string list;
        for (const std::string& f : failed) list += (list.empty() ? "" : ", ") + f;
        CliFail(std::to_string(failed.size()) + (failed.size() == 1 ? " drive" : " drives") + " not backed up as read: " +
                list + (StopAsked() ? " (stopped by Ctrl+C)" : ""));
    }
    return failed.empty() && manifestOk ? kExitOk : kExitFailed;
}

// ---- restore -----------------------------------------------------------------------------------

// The --stations choices, "BUS:LIST" each; nothing given chooses every drive. False after a usage
// message naming the text: a typo must never reach another drive.
bool ParseChoices(const Site& site, const std::vector<std::string>& texts, std::map<std::size_t, std::set<int>>& chosen) {
    // Repeated texts add up: "line1:1,3" and "line1:5" choose stations 1, 3 and 5 of line1. An
    // empty list returns true with nothing picked, which the caller treats as every drive.
    for (const std::string& text : texts) {
        const std::size_t colon = text.find(':');
        const auto usage = [&](const std::string& why) {
            CliFail("--stations: \"" + Escaped(text) + "\": " + why, kExitUsage);
            return false;
        };
        if (colon == std::string::npos)
            return usage("not BUS:LIST, a bus of the site and its stations such as line1:1,3,5-12");
        const std::string name = text.substr(0, colon), list = text.substr(colon + 1);
        std::size_t b = 0;
        while (b < site.buses.size() && site.buses[b].name != name) ++b;
        if (b == site.buses.size()) return usage("the site has no bus \"" + Escaped(name) + "\"");
        std::vector<int> stations;
        if (!ParseStationsStrict(list, stations))
            return usage("\"" + Escaped(list) + "\" is not a list of stations 1..254 such as 1,3,5-12");
        for (int n : stations) {
            bool known = false;
            // Each station must be in the site file for that bus, so a number that parses but
            // names no known drive is refused.
            for (const SiteStation& s : site.buses[b].stations) known = known || s.number == n;
            char num[8];
            std::snprintf(num, sizeof num, "%03d", n);
            if (!known) return usage("bus " + name + " has no station " + num + " in the site file");
            chosen[b].insert(n);
        }
    }
    return true;
}

enum class RestoreState { Same, Written, WouldWrite, Failed, NotReached };

// check is filled by Inspect, or only its identity fields when the drive was not reached; detail
// holds the failure text.
struct DriveRestore {
    DriveCheck check;
    RestoreState state = RestoreState::NotReached;
    std::string detail;
};

int RunSiteRestore(const std::vector<std::string>& args) {
    CLI::App app("write the golden files to the drives of a site that differ from them, only those", "site restore");
    std::string path;
    std::vector<std::string> choices;
    bool dryRun = false, noVerify = false;
    app.add_option("site", path, "the site file (.json)")->required();
    app.add_option("--stations", choices, "BUS:LIST, only these drives (repeatable); default every drive");
    app.add_flag("--dry-run", dryRun, "say what would be written, write nothing");
    app.add_flag("--no-verify", noVerify, "do not read back what was written");
    int status = kExitOk;
    if (!ParseCommand(app, args, status)) return status;
    // A dry run reports a failure to load as kExitTrouble, meaning the look could not be made.
    const int failedStatus = dryRun ? kExitTrouble : kExitFailed;
    Site site;
    if (!LoadSite(path, site)) return failedStatus;
    std::map<std::size_t, std::set<int>> picked;
    if (!ParseChoices(site, choices, picked)) return kExitUsage;
    // count guards at, so a bus with no stations picked never throws.
    const auto chosen = [&](std::size_t b, int station) {
        return choices.empty() || (picked.count(b) && picked.at(b).count(station));
    };
    // Every golden file of the chosen drives passes the checks of a write before the first request.
    GoldenFiles golden;
    if (!LoadGolden(site, chosen, true, golden)) return failedStatus;
    CatchSiteInterrupt();
    WriteChoices c;
    c.verify = !noVerify;
    c.onlyChanged = true;  // the drive keeps what already matches; verify still reads back every value
    std::vector<std::vector<DriveRestore>> perBus(site.buses.size());
    // No bars: the transfers' own lines (one per drive written) are the progress.
    ForEachBus(site, [&](std::size_t b) {
        const SiteBus& bus = site.buses[b];
        Line line;
        std::string why;
        const bool open = OpenBus(line, bus, why);
        for (const SiteStation& s : bus.stations) {
            if (!chosen(b, s.number)) continue;
            DriveRestore r;
            // The identity is set before the branches so a drive that fails or is skipped is still
            // named in the report.
            r.check.bus = bus.name, r.check.station = s.number, r.check.name = s.name;
            if (!open) {
                r.state = RestoreState::Failed;
                r.detail = why;
            } else if (line.Lost()) {
                // No further drive is asked: each would only add its time-outs.
                r.state = RestoreState::Failed;
                r.detail = "not reached: " + line.LostText();
            } else if (StopAsked()) {
                r.detail = "stopped (Ctrl+C) before it was reached";
            } else {
                const Golden& g = golden.at({b, s.number});
                // An empty show callback: restore draws no bus rows.
                Inspect(line, bus, s, g, r.check, [](const std::string&) {});
                switch (r.check.state) {
                case DriveState::Same:
                case DriveState::NotCompared: r.state = RestoreState::Same; break;
                case DriveState::Missing:
                case DriveState::Failed:
                    // A Missing or Failed look becomes NotReached after Ctrl+C, otherwise Failed,
                    // with "missing: " before the reason for a silent drive.
                    r.state = StopAsked() ? RestoreState::NotReached : RestoreState::Failed;
                    r.detail = StopAsked() ? "stopped (Ctrl+C) before anything was written to it"
                                            : (r.check.state == DriveState::Missing ? "missing: " : "") + r.check.reason;
                    break;
                case DriveState::OtherModel:
                    r.state = RestoreState::Failed;
                    r.detail = "not written: " + r.check.reason;
                    break;
                case DriveState::OtherVersion:
                    // Not the drive the golden files were made for: the site file says which.
                    r.state = RestoreState::Failed;
                    r.detail = "not written: " + r.check.reason + " (the site file's \"version\")";
                    break;
                case DriveState::Differs: {
                    if (dryRun) {
                        r.state = RestoreState::WouldWrite;
                        break;
                    }
                    // Each bus's worker has its own account of what its writes did.
                    WriteChoices mine = c;
                    WriteOutcome outcome;
                    mine.outcome = &outcome;
                    // Parameters are written only when some differ, the ladder only when it was
                    // read and its program or blocks differ; the ladder is tried only after the
                    // parameters succeeded.
                    const bool params = !r.check.params.empty();
                    const bool ladder = r.check.ladderChecked && (!r.check.ladderSame || !r.check.blocksSame);
                    const bool paramsOk = !params || WriteParams(line, {s.number}, *g.params, mine) == kExitOk;
                    bool ok = paramsOk;
                    if (ok && ladder) {
                        // The golden ladder file's model is passed with the write.
                        mine.ladderModel = g.ladder->header.modelCode;
                        ok = WriteProgram(line, {s.number}, *g.ladder->program, mine) == kExitOk;
                    }
                    if (ok) {
                        r.state = RestoreState::Written;
                        break;
                    }
                    r.state = RestoreState::Failed;
                    r.detail = outcome.why.empty() ? "the write failed (above)" : outcome.why;
                    // What the drive holds: the golden parameters with its own ladder program is
                    // a mix too.
                    if (params && paramsOk) r.detail = "its parameters were restored, its ladder program not: " + r.detail;
                    else if (params && ladder) r.detail += "; its ladder program was not written";
                    if (outcome.partWritten || (params && paramsOk)) r.detail += "; restore it again";
                    break;
                }
                }
            }
            perBus[b].push_back(std::move(r));
        }
    });
    // Counted in bus and site order after every worker is done; Failed and NotReached drives both
    // go to the failed list.
    int written = 0, same = 0, would = 0;
    std::vector<std::string> failed;
    for (const auto& bus : perBus) {
        for (const DriveRestore& r : bus) {
            const std::string who = DriveWho(r.check.bus, r.check.station, r.check.name);
            switch (r.state) {
            case RestoreState::Same:
                ++same;
                std::printf("%s: %s, not written\n", who.c_str(),
                            r.check.paramsChecked || r.check.ladderChecked ? "as the golden files" : "no golden files");
                break;
            case RestoreState::Written:
                ++written;
                // What it differed in was written; verified, the drive now reads back as the golden files.
                std::printf("%s: restored: %d %s written, %s\n", who.c_str(), r.check.Differences(),
                            r.check.Differences() == 1 ? "difference" : "differences",
                            c.verify ? "read back as the golden files" : "not read back");
                break;
            case RestoreState::WouldWrite:
                ++would;
                std::printf("%s: would write %s\n", who.c_str(), DriveStateText(r.check).c_str());
                PrintDifferences(r.check);
                break;
            case RestoreState::Failed:
            case RestoreState::NotReached:
                failed.push_back(who);
                std::printf("%s: %s: %s\n", who.c_str(), r.state == RestoreState::Failed ? "failed" : "not written",
                            Escaped(r.detail).c_str());
                break;
            }
        }
    }
    if (dryRun)
        std::printf("dry run: %d %s would be written, %d as the golden files, nothing written\n", would,
                    would == 1 ? "drive" : "drives", same);
    else
        std::printf("%d %s restored, %d as the golden files\n", written, written == 1 ? "drive" : "drives", same);
    // A dry run answers as diff does: 1 when a drive would be written, 3 when one could not be looked at.
    const auto ended = [&](int status) { return dryRun ? DiffStatus(status, would) : status; };
    if (!OutputWritten()) return ended(kExitFailed);
    if (failed.empty()) return ended(kExitOk);
    std::string list;
    for (const std::string& f : failed) list += (list.empty() ? "" : ", ") + f;
    return ended(CliFail(std::to_string(failed.size()) + (failed.size() == 1 ? " drive" : " drives") + " not restored: " + list +
                         (StopAsked() ? " (stopped by Ctrl+C)" : "")));
}

} // namespace

// Each object's constructor adds a command to the registry list before main runs; the names carry
// a space, such as "site scan".
const CliRegistration kSiteScan({"site scan", "site scan SITE [--json]",
                                 "every bus of a site at once: present, missing, unexpected, other model", RunSiteScan});
const CliRegistration kSiteCheck({"site check", "site check SITE [--json] [--html FILE]",
                                  "every drive of a site against its golden parameter and ladder files", RunSiteCheck});
const CliRegistration kSiteBackup({"site backup", "site backup SITE -o DIR",
                                   "every drive of a site into DIR/BUS/NNN-NAME/, a manifest and what changed", RunSiteBackup});
const CliRegistration kSiteRestore({"site restore", "site restore SITE [--stations BUS:LIST]... [--dry-run] [--no-verify]",
                                    "the golden files to the drives of a site that differ from them", RunSiteRestore});
