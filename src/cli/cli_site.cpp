// The site commands of kelmora-cli: scan, check, backup and restore of every drive of a plant,
// every bus at once. Each bus has a worker thread with its own line and drive service; the work per
// drive is the one-bus commands' transfers (cli_transfers.h).
#include "cli/cli_commands.h"
#include "cli/cli_common.h"
#include "cli/cli_transfers.h"
#include "link/register_map.h"
#include "params/parameter_catalogue.h"
#include "site/site_file.h"
#include "site/site_runner.h"

#include <CLI/CLI.hpp>
#include <nlohmann/json.hpp>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>

namespace fs = std::filesystem;

namespace {

// Ctrl+C: every bus stops between two exchanges and the command reports what it got so far.
std::atomic<bool> gStop{false};
extern "C" void OnInterrupt(int) { gStop.store(true); }

void CatchInterrupt() {
    gStop.store(false);
    std::signal(SIGINT, OnInterrupt);
    std::signal(SIGTERM, OnInterrupt);
}

// Loads the site file; false after every error on standard error.
bool LoadSite(const std::string& path, Site& site) {
    std::vector<std::string> errors;
    if (LoadSiteFile(path, site, errors, CheckPortText)) return true;
    for (const std::string& e : errors) std::fprintf(stderr, "kelmora-cli: %s: %s\n", path.c_str(), Escaped(e).c_str());
    CliFail(path + ": " + std::to_string(errors.size()) + (errors.size() == 1 ? " error" : " errors") +
            ", nothing done");
    return false;
}

// Opens the bus's line for a worker: quiet bars, messages naming the bus, Ctrl+C honoured.
bool OpenBus(Line& line, const SiteBus& bus, std::string& why) {
    LineOptions o;
    o.port = bus.port;
    o.baud = bus.link.baudRate;
    o.dataBits = bus.link.dataBits;
    o.parity = bus.link.parity;
    o.stopBits = bus.link.stopBits;
    o.oneByOne = bus.link.oneByOne;
    o.probeTimeout = bus.probeTimeoutMs;
    line.bus = bus.name;
    line.bars = false;
    line.stop = &gStop;
    return line.Open(o, &why);
}

// One line per bus on a terminal, quiet when standard error is piped.
class BusProgress {
public:
    explicit BusProgress(const Site& site) : shown_(ProgressBar::DefaultShown()), rows_(site.buses.size()) {
        for (std::size_t b = 0; b < site.buses.size(); ++b) names_.push_back(site.buses[b].name);
        if (shown_) for (std::size_t b = 0; b < rows_.size(); ++b) std::fprintf(stderr, "%s\n", names_[b].c_str());
    }
    ~BusProgress() {
        if (shown_) std::fprintf(stderr, "\033[%zuA\033[J", rows_.size());
    }
    void Show(std::size_t bus, const std::string& text) {
        if (!shown_) return;
        std::lock_guard<std::mutex> lock(mutex_);
        const std::size_t up = rows_.size() - bus;
        std::fprintf(stderr, "\033[%zuA\r\033[K%s: %s\033[%zuB\r", up, names_[bus].c_str(), text.c_str(), up);
    }

private:
    bool shown_;
    std::vector<int> rows_;
    std::vector<std::string> names_;
    std::mutex mutex_;
};

std::string Now() {
    const std::time_t t = std::time(nullptr);
    char text[40];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", std::gmtime(&t));
    return text;
}

// ---- scan --------------------------------------------------------------------------------------

struct BusScan {
    std::string failure;  // the line could not be opened
    std::vector<ScanRow> rows;
};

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
    CatchInterrupt();
    std::vector<BusScan> results(site.buses.size());
    BusProgress progress(site);
    ForEachBus(site, [&](std::size_t b) {
        const SiteBus& bus = site.buses[b];
        Line line;
        if (!OpenBus(line, bus, results[b].failure)) return;
        std::vector<int> all;
        for (int s = kFirstStation; s <= kLastStation; ++s) all.push_back(s);
        const std::vector<int> answered = line.service.Scan(all, [&](const TransferStep& step) {
            progress.Show(b, "probe " + std::to_string(step.step) + "/" + std::to_string(step.total));
            return !gStop.load();
        });
        std::vector<FoundStation> found;
        for (int station : answered) {
            FoundStation f;
            f.station = station;
            f.identified = line.service.ReadIdentity(station, f.identity) == DriveOutcome::Ok;
            found.push_back(f);
        }
        if (gStop.load()) results[b].failure = "cancelled";
        results[b].rows = ClassifyScan(bus, found);
    });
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
                std::printf("bus %s (%s): failed: %s\n", bus.name.c_str(), bus.port.c_str(), Escaped(r.failure).c_str());
            continue;
        }
        if (!json) std::printf("bus %s (%s):\n", bus.name.c_str(), bus.port.c_str());
        for (const ScanRow& row : r.rows) {
            bad += row.state != ScanState::Present;
            if (json) {
                nlohmann::ordered_json j = {{"bus", bus.name}, {"station", row.station}, {"name", row.name},
                                            {"state", ScanStateText(row.state)}};
                j["expectedModel"] = row.expectedModel ? nlohmann::ordered_json(row.expectedModel) : nullptr;
                j["model"] = row.identified ? nlohmann::ordered_json(row.found.modelCode) : nullptr;
                j["version"] = row.identified ? nlohmann::ordered_json(row.found.version) : nullptr;
                std::printf("%s\n", j.dump().c_str());
                continue;
            }
            std::string detail;
            if (row.identified)
                detail = ModelLabel(row.found.modelCode) + "  " + VersionText(static_cast<std::uint16_t>(row.found.version));
            if (row.state == ScanState::Missing || row.state == ScanState::OtherModel)
                detail += (detail.empty() ? "" : "  ") + std::string("expected ") + ModelLabel(row.expectedModel);
            if (row.state == ScanState::OtherVersion)
                detail += "  expected " + VersionText(static_cast<std::uint16_t>(row.expectedVersion));
            std::printf("  %03d  %-16s %-13s %s\n", row.station, row.name.empty() ? "-" : row.name.c_str(),
                        ScanStateText(row.state), detail.c_str());
        }
    }
    if (!OutputWritten()) return kExitFailed;
    return bad ? kExitFailed : kExitOk;
}

// ---- the golden files --------------------------------------------------------------------------

struct Golden {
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
            Golden& g = out[{b, s.number}];
            if (!s.params.empty()) {
                g.params = std::make_unique<ParameterFile>();
                std::vector<std::string> notes;
                ok = LoadFile(s.params, DocumentKind::InverterParameters, *g.params, &notes) &&
                     (!forWrite || FitForWrite(s.params, notes, g.params.get(), false)) && ok;
            }
            if (!s.ladder.empty()) {
                g.ladder = std::make_unique<ParameterFile>();
                std::vector<std::string> notes;
                if (!LoadFile(s.ladder, DocumentKind::PlcLadder, *g.ladder, &notes)) {
                    ok = false;
                    continue;
                }
                if (!forWrite) continue;
                const std::vector<std::string> odd = RecordProblems(*g.ladder->program);
                notes.insert(notes.end(), odd.begin(), odd.end());
                ok = FitForWrite(s.ladder, notes, nullptr, false) && ok;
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
    c.bus = bus.name;
    c.station = s.number;
    c.name = s.name;
    show("station " + std::to_string(s.number) + " " + s.name);
    if (!line.service.Probe(s.number)) {
        c.state = gStop.load() ? DriveState::Failed : DriveState::Missing;
        c.reason = gStop.load() ? "cancelled" : "no answer";
        return;
    }
    StationIdentity id;
    ParameterValues values{};
    DriveOutcome o = ReadSet(line, s.number, id, values);
    if (o != DriveOutcome::Ok) {
        c.state = DriveState::Failed;
        c.reason = line.FailText(o, s.number);
        return;
    }
    if (id.modelCode != s.modelCode) {
        c.state = DriveState::OtherModel;
        c.reason = "model " + ModelLabel(id.modelCode) + ", expected " + ModelLabel(s.modelCode);
        return;
    }
    if (g.params) {
        c.paramsChecked = true;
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
        c.ladderSame = SameLadderOnDrive(*g.ladder->program, *program);
        c.blocksSame = SameBlocksOnDrive(*g.ladder->program, *program, ValueIn(values, {3, 0}));
    }
    c.state = c.Differences() ? DriveState::Differs : DriveState::Same;
}

// The drives of every bus against their golden files, all buses at once; in site order.
std::vector<DriveCheck> CheckSite(const Site& site, const GoldenFiles& golden,
                                  const std::function<bool(std::size_t, int)>& chosen) {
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
            if (!open) {
                c.bus = bus.name, c.station = s.number, c.name = s.name;
                c.state = DriveState::Failed;
                c.reason = why;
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

nlohmann::ordered_json CheckJson(const DriveCheck& c) {
    nlohmann::ordered_json j = {{"bus", c.bus},         {"station", c.station},
                                {"name", JsonText(c.name)}, {"state", DriveStateText(c)},
                                {"reason", JsonText(c.reason)}};
    if (c.paramsChecked) {
        nlohmann::ordered_json list = nlohmann::ordered_json::array();
        for (const ParameterDifference& d : c.params)
            list.push_back({{"code", CodeName(d.code)}, {"name", JsonText(d.name)}, {"golden", d.before}, {"drive", d.after}});
        j["parameters"] = list;
    }
    if (c.ladderChecked) j["ladderSame"] = c.ladderSame, j["blocksSame"] = c.blocksSame;
    return j;
}

void PrintDifferences(const DriveCheck& c) {
    for (const ParameterDifference& d : c.params)
        std::printf("    %-6s%-44s golden %-10s drive %s\n", CodeName(d.code).c_str(), Escaped(d.name).c_str(),
                    d.before.c_str(), d.after.c_str());
    if (c.ladderChecked && !c.ladderSame) std::printf("    the ladder program differs\n");
    if (c.ladderChecked && !c.blocksSame) std::printf("    the function blocks differ\n");
}

// ---- check -------------------------------------------------------------------------------------

int RunSiteCheck(const std::vector<std::string>& args) {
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
    CatchInterrupt();
    const std::string time = Now();
    const std::vector<DriveCheck> checks = CheckSite(site, golden, all);
    int bad = 0;
    for (const DriveCheck& c : checks) bad += c.state != DriveState::Same;
    if (json) {
        nlohmann::ordered_json doc = {{"site", JsonText(path)}, {"time", time}, {"drives", nlohmann::ordered_json::array()}};
        for (const DriveCheck& c : checks) doc["drives"].push_back(CheckJson(c));
        std::printf("%s\n", doc.dump(2).c_str());
    } else {
        std::printf("%-12s %-7s %-16s %s\n", "bus", "station", "name", "state");
        for (const DriveCheck& c : checks) {
            std::printf("%-12s %03d     %-16s %s%s%s\n", c.bus.c_str(), c.station, c.name.c_str(), DriveStateText(c).c_str(),
                        c.reason.empty() ? "" : ": ", Escaped(c.reason).c_str());
            PrintDifferences(c);
        }
        std::printf("%zu of %zu drives as commissioned\n", checks.size() - static_cast<std::size_t>(bad), checks.size());
    }
    if (!html.empty()) {
        const std::string page = SiteCheckHtml(path, time, checks);
        const std::string temp = html + ".part";
        std::ofstream out(temp, std::ios::binary);
        out << page;
        out.close();
        std::error_code ec;
        if (!out || (fs::rename(temp, html, ec), ec)) {
            fs::remove(temp, ec);
            return CliFail(html + ": cannot be written");
        }
    }
    if (!OutputWritten()) return kExitFailed;
    return bad ? kExitFailed : kExitOk;
}

} // namespace

const CliRegistration kSiteScan({"site scan", "site scan SITE [--json]",
                                 "every bus of a site at once: present, missing, unexpected, other model", RunSiteScan});
const CliRegistration kSiteCheck({"site check", "site check SITE [--json] [--html FILE]",
                                  "every drive of a site against its golden parameter and ladder files", RunSiteCheck});
