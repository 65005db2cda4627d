/*
 * Runs site-check work per bus and turns results into words and a report. ForEachBus gives each
 * bus its own thread and waits for all of them. ClassifyScan sets the stations found on a bus
 * against those the site expects; DifferingParameters and ChangedParameters list parameters that
 * differ between a golden set or earlier reading and values read from a drive. The state text
 * functions and SiteCheckHtml turn DriveCheck results into a self-contained HTML page: a summary
 * table, then a detail section for each drive that differs.
 */
#include "site/site_runner.h"

#include "link/register_map.h"
#include "link/register_packing.h"
#include "params/parameter_catalogue.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <map>
#include <thread>

// work runs concurrently, once per bus index, so it must only touch what belongs to its bus or is
// shared with care; every thread is joined before returning.
void ForEachBus(const Site& site, const std::function<void(std::size_t bus)>& work) {
    std::vector<std::thread> workers;
    workers.reserve(site.buses.size());
    for (std::size_t b = 0; b < site.buses.size(); ++b) workers.emplace_back(work, b);
    for (std::thread& t : workers) t.join();
}

const char* ScanStateText(ScanState state) {
    switch (state) {
    case ScanState::Present: return "present";
    case ScanState::Missing: return "missing";
    case ScanState::Unexpected: return "unexpected";
    case ScanState::OtherModel: return "other model";
    case ScanState::OtherVersion: return "other version";
    case ScanState::NoIdentity: return "no identity";
    }
    // Reached only for a value outside the enum.
    return "";
}

std::vector<ScanRow> ClassifyScan(const SiteBus& bus, const std::vector<FoundStation>& found) {
    // Keyed by station number, so rows come out ascending with one row per station. Example:
    // expected 3 and 5, found 5 with the right model and 9, gives 3 missing, 5 present, 9
    // unexpected.
    std::map<int, ScanRow> rows;
    for (const SiteStation& s : bus.stations) {
        ScanRow& row = rows[s.number];
        row.station = s.number;
        row.name = s.name;
        row.state = ScanState::Missing;
        row.expectedModel = s.modelCode;
        row.expectedVersion = s.version;
    }
    for (const FoundStation& f : found) {
        // Counted before operator[] below, which would insert the station.
        const bool expected = rows.count(f.station) != 0;
        ScanRow& row = rows[f.station];
        row.station = f.station;
        row.identified = f.identified;
        row.found = f.identity;
        if (!expected) row.state = ScanState::Unexpected;
        else if (!f.identified) row.state = ScanState::NoIdentity;
        else if (f.identity.modelCode != row.expectedModel) row.state = ScanState::OtherModel;
        else if (row.expectedVersion != 0 && f.identity.version != row.expectedVersion) row.state = ScanState::OtherVersion;
        else row.state = ScanState::Present;
    }
    std::vector<ScanRow> out;
    for (auto& [station, row] : rows) out.push_back(row);
    return out;
}

std::vector<ParameterDifference> DifferingParameters(const ParameterSet& set, const ParameterValues& values) {
    std::vector<ParameterDifference> out;
    // A golden value the write converts for an older drive counts as what the drive would hold.
    const int version = values[static_cast<std::size_t>(ReadOrderIndex({15, 1}))];
    for (ParameterCode code : ParameterWriteOrder()) {
        const int index = ReadOrderIndex(code);
        // Codes written but not read cannot be compared and are skipped.
        if (index < 0) continue;
        const std::int32_t mine = set.Row(code).setting, theirs = values[static_cast<std::size_t>(index)];
        if (AdjustWriteValue(code, mine, version) == theirs) continue;
        const ValueFormat format = FormatOf(code);
        // Listed in write order, golden value first and the drive's second.
        out.push_back({code, ParameterName(code), FormatValue(mine, format), FormatValue(theirs, format)});
    }
    return out;
}

std::vector<ParameterDifference> ChangedParameters(const ParameterSet& earlier, const ParameterValues& now) {
    std::vector<ParameterDifference> out;
    const auto& order = ParameterReadOrder();
    // now is indexed by read order position, so it must hold the values in that order; values are
    // compared raw, without version conversion.
    for (std::size_t i = 0; i < order.size(); ++i) {
        const std::int32_t before = earlier.Row(order[i]).setting;
        if (before == now[i]) continue;
        const ValueFormat format = FormatOf(order[i]);
        out.push_back({order[i], ParameterName(order[i]), FormatValue(before, format), FormatValue(now[i], format)});
    }
    return out;
}

const char* DriveStateWord(DriveState state) {
    switch (state) {
    case DriveState::Same: return "same";
    case DriveState::Differs: return "differs";
    case DriveState::Missing: return "missing";
    case DriveState::OtherModel: return "other model";
    case DriveState::OtherVersion: return "other version";
    case DriveState::NotCompared: return "not compared";
    case DriveState::Failed: return "failed";
    }
    return "";
}

std::string DriveStateText(const DriveCheck& check) {
    std::string text = DriveStateWord(check.state);
    // Example: "differs (3)"; other states never carry a count.
    if (check.Differences() && (check.state == DriveState::Differs || check.state == DriveState::OtherVersion))
        text += " (" + std::to_string(check.Differences()) + ")";
    return text;
}

namespace {
std::string Html(const std::string& text) {
    std::string out;
    for (unsigned char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        default:
            // The files' texts are single bytes of the Windows code page: each byte as its code point.
            if (c >= 0x80 || c < 0x20) out += "&#" + std::to_string(c) + ";";
            else out += static_cast<char>(c);
        }
    }
    return out;
}
} // namespace

namespace {
std::string Station3(int station) {
    char num[8];
    std::snprintf(num, sizeof num, "%03d", station);
    // Example: 7 gives "007".
    return num;
}

// A fragment id for a drive's section: bus names may hold blanks and dots.
std::string Anchor(const DriveCheck& c) {
    std::string id = "d-";
    for (unsigned char ch : c.bus) id += std::isalnum(ch) ? static_cast<char>(ch) : '_';
    return id + "-" + std::to_string(c.station);
}

// What differs, in a few words for the summary table.
std::string DifferenceSummary(const DriveCheck& c) {
    std::string out;
    // Example: "2 parameters, ladder program".
    const auto add = [&](const std::string& part) { out += (out.empty() ? "" : ", ") + part; };
    if (!c.params.empty()) add(std::to_string(c.params.size()) + (c.params.size() == 1 ? " parameter" : " parameters"));
    if (c.ladderChecked && !c.ladderSame) add("ladder program");
    if (c.ladderChecked && !c.blocksSame) add("function blocks");
    return out;
}
} // namespace

std::string SiteCheckHtml(const std::string& sitePath, const std::string& time, const std::vector<DriveCheck>& checks,
                          const std::string& program) {
    int same = 0, notCompared = 0;
    for (const DriveCheck& c : checks) {
        // Only drives counted as commissioned can count as not compared; the bool adds 0 or 1.
        same += c.AsCommissioned();
        notCompared += c.AsCommissioned() && c.state == DriveState::NotCompared;
    }
    std::string h = "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>Site check " + Html(sitePath) +
                    "</title>\n<style>\nbody{font-family:sans-serif;margin:2em;color:#222}\n"
                    "table{border-collapse:collapse;margin:.5em 0 1.5em}\n"
                    "th,td{border:1px solid #bbb;padding:.25em .6em;text-align:left;vertical-align:top}\n"
                    "th{background:#eee}\ntd.num{text-align:right;font-variant-numeric:tabular-nums}\n"
                    "td{overflow-wrap:anywhere}\ntd.state{white-space:nowrap}\n"
                    ".same{background:#dfd}.notcompared{background:#eee}.differs{background:#fed}"
                    ".missing,.failed,.other,.tripped{background:#fcc}\n"
                    "a{color:inherit}\nh2{font-size:1.15em;margin-top:1.5em}\n"
                    "</style></head><body>\n<h1>Site check</h1>\n<p>Site file " +
                    Html(sitePath) + "<br>Checked " + Html(time) + (program.empty() ? "" : " by " + Html(program)) +
                    "<br><b>" + std::to_string(same) + " of " +
                    std::to_string(checks.size()) + " drives as commissioned</b>" +
                    (notCompared ? " (" + std::to_string(notCompared) + " of them not compared: no golden files)" : "") +
                    "</p>\n";
    h += "<table><tr><th>Bus</th><th>Port</th><th>Station</th><th>Name</th><th>Model</th><th>Version</th>"
         "<th>Golden files</th><th>State</th><th>Detail</th></tr>\n";
    for (const DriveCheck& c : checks) {
        // A trip outranks the state; other model and other version share the "other" style.
        const char* cls = c.Tripped()                          ? "tripped"
                          : c.state == DriveState::Same        ? "same"
                          : c.state == DriveState::NotCompared ? "notcompared"
                          : c.state == DriveState::Differs     ? "differs"
                          : c.state == DriveState::Missing     ? "missing"
                          : c.state == DriveState::Failed      ? "failed"
                                                               : "other";
        const std::string anchor = Anchor(c);
        // A state links to a detail section only under the same condition the loop below uses to
        // write that section.
        const std::string state = c.state == DriveState::Differs || (c.state == DriveState::OtherVersion && c.Differences())
                                      ? "<a href=\"#" + anchor + "\">" + Html(DriveStateText(c)) + "</a>"
                                      : Html(DriveStateText(c));
        std::string detail = c.state == DriveState::Differs ? DifferenceSummary(c) : c.reason;
        // The fault text goes first, then any summary or reason.
        if (c.Tripped()) detail = "tripped: " + c.faultText + (detail.empty() ? "" : "; " + detail);
        std::string golden;
        for (const std::string* g : {&c.goldenParams, &c.goldenLadder})
            if (!g->empty()) golden += (golden.empty() ? "" : "<br>") + Html(*g);
        char version[16] = "";
        // The version shows only when a model was read; 123 becomes "1.23".
        if (c.model) std::snprintf(version, sizeof version, "%d.%02d", c.version / 100, c.version % 100);
        h += "<tr class=\"" + std::string(cls) + "\"><td>" + Html(c.bus) + "</td><td>" + Html(c.port) +
             "</td><td class=\"num\">" + Station3(c.station) + "</td><td>" + Html(c.name) + "</td><td>" +
             (c.model ? std::to_string(c.model) : std::string()) + "</td><td>" + version + "</td><td>" +
             (golden.empty() ? std::string("none") : golden) + "</td><td class=\"state\">" + state + "</td><td>" +
             Html(detail) + "</td></tr>\n";
    }
    h += "</table>\n";
    // A second pass writes the sections in table order, so each link finds its target.
    for (const DriveCheck& c : checks) {
        if (c.state != DriveState::Differs && !(c.state == DriveState::OtherVersion && c.Differences())) continue;
        h += "<h2 id=\"" + Anchor(c) + "\">Bus " + Html(c.bus) + ", station " +
             Station3(c.station) + " " + Html(c.name) + "</h2>\n<p>Parameters: ";
        h += !c.paramsChecked    ? std::string("no golden file")
             : c.params.empty() ? std::string("identical")
                                : std::to_string(c.params.size()) + (c.params.size() == 1 ? " differs" : " differ");
        h += "<br>Ladder program: ";
        // Function blocks are reported only when a golden ladder was compared.
        h += !c.ladderChecked ? std::string("no golden file")
                              : std::string(c.ladderSame ? "identical" : "differs") + "<br>Function blocks: " +
                                    (c.blocksSame ? "identical" : "differ");
        h += "</p>\n";
        if (!c.params.empty()) {
            h += "<table><tr><th>Code</th><th>Name</th><th>Golden</th><th>Drive</th></tr>\n";
            for (const ParameterDifference& d : c.params)
                h += "<tr><td>" + Html(CodeName(d.code)) + "</td><td>" + Html(d.name) + "</td><td class=\"num\">" +
                     Html(d.before) + "</td><td class=\"num\">" + Html(d.after) + "</td></tr>\n";
            h += "</table>\n";
        }
    }
    return h + "</body></html>\n";
}
