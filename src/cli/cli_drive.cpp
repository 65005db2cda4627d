// The drive side of kelmora-cli: scan, read, write, compare with a drive, monitor, run, stop,
// clear-ladder, backup and restore, all on the drive service the program's windows use.
#include "cli/cli_commands.h"
#include "cli/cli_common.h"
#include "cli/cli_transfers.h"
#include "link/comm_pg.h"
#include "link/line_messages.h"
#include "link/link_settings.h"
#include "link/register_map.h"
#include "link/register_packing.h"
#include "model/document_file.h"
#include "model/res_text.h"
#include "ops/drive_service.h"
#include "ops/exchange_trace.h"
#include "params/parameter_set.h"
#include "res/string_ids.h"

#include <CLI/CLI.hpp>
#include <nlohmann/json.hpp>

#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <functional>
#include <memory>
#include <thread>

namespace {

// ---- scan --------------------------------------------------------------------------------------

int RunScan(const std::vector<std::string>& args) {
    // Builds the station list, opens the line, scans it behind a progress bar, then reads each
    // answering station's identity. The only failure is an empty scan result: a station that
    // answers the probe but gives no identity still counts as found, and its row says so.
    CLI::App app("which stations answer: station, model, version", "scan");
    LineOptions lineOptions;
    std::string stations;
    bool json = false;
    AddLineOptions(app, lineOptions);
    // The option object kept here tells afterwards whether --stations was given at all; when it
    // was not, every station from kFirstStation to kLastStation is probed.
    auto* listed = app.add_option("--stations", stations, "stations to probe (\"1,3,5-12\"); all 1..254 when left out");
    app.add_flag("--json", json, "one JSON object a station");
    int status = kExitOk;
    if (!ParseCommand(app, args, status)) return status;
    std::vector<int> list;
    if (!*listed) {
        for (int s = kFirstStation; s <= kLastStation; ++s) list.push_back(s);
    } else if (!StationsOf(stations, list)) {
        // A list StationsOf refuses is a usage error, returned before any port is opened.
        return kExitUsage;
    }
    Line line;
    if (!line.Open(lineOptions)) return kExitFailed;
    ProgressBar bar;
    // Only the stations in found get an identity read below, so a silent station costs the scan's
    // wait and nothing more.
    const std::vector<int> found = line.service.Scan(list, bar.Callback(0));
    bar.Done();
    for (int station : found) {
        StationIdentity id;
        const DriveOutcome o = line.service.ReadIdentity(station, id);
        if (json) {
            nlohmann::json j = {{"station", station}};
            // The comma operator sets both keys in one statement, and only when the identity read
            // succeeded; otherwise the object holds just "station".
            if (o == DriveOutcome::Ok) j["model"] = id.modelCode, j["version"] = id.version;
            std::printf("%s\n", j.dump().c_str());
        } else if (o == DriveOutcome::Ok) {
            // The station is padded to three digits, e.g. 7 prints as "007", which keeps the
            // columns aligned.
            std::printf("%03d  %s  %s\n", station, ModelLabel(id.modelCode).c_str(),
                        VersionText(static_cast<std::uint16_t>(id.version)).c_str());
        } else {
            std::printf("%03d  (answers the probe; no identity)\n", station);
        }
    }
    // The rows above are printed first, so this message only ever stands alone when nothing was
    // found.
    if (found.empty()) return CliFail("no station answered");
    return kExitOk;
}

// ---- read --------------------------------------------------------------------------------------

int RunRead(const std::vector<std::string>& args) {
    // Checks the output name and folder, opens the line, then reads either the ladder program
    // (identity first, for its model code) or the parameter set, and saves it under the given
    // name.
    CLI::App app("read a drive's parameters or ladder program into a file", "read");
    LineOptions lineOptions;
    std::string what, out, password;
    int station = 1;
    AddLineOptions(app, lineOptions);
    app.add_option("what", what, "params or ladder")->required()->check(CLI::IsMember({"params", "ladder"}));
    app.add_option("--station", station, "the station")->required()->check(CLI::Range(1, 254));
    app.add_option("-o,--output", out, "the .plc file of a ladder, the .vdx (or .txt text form) of parameters")
        ->required();
    app.add_option("--password", password, "the drive's password, for a ladder read");
    int status = kExitOk;
    if (!ParseCommand(app, args, status)) return status;
    // Refused before the drive is read: a ladder under a parameter file's name, a missing folder.
    if (const std::string why = OutputNameProblem(out, what == "ladder" ? FileKind::Ladder : FileKind::Parameters);
        !why.empty())
        return CliFail(why, kExitUsage);
    // Like the name check above, a missing folder is reported with the usage status, before the
    // line is opened, so a bad path never costs a drive exchange.
    if (const std::string why = MissingFolderProblem(out); !why.empty()) return CliFail(why, kExitUsage);
    Line line;
    if (!line.Open(lineOptions)) return kExitFailed;
    StationIdentity id;
    if (what == "ladder") {
        auto program = std::make_unique<LadderProgram>();
        // The identity is read first because its model code is written into the saved ladder file;
        // the program is read only when that succeeded.
        DriveOutcome o = line.service.ReadIdentity(station, id);
        if (o == DriveOutcome::Ok) o = ReadProgram(line, station, password, *program);
        if (o != DriveOutcome::Ok) return line.Fail(o, station);
        return SaveProgram(out, *program, id.modelCode);
    }
    // Value-initialized, so every entry starts at zero before ReadSet fills it.
    ParameterValues values{};
    const DriveOutcome o = ReadSet(line, station, id, values);
    if (o != DriveOutcome::Ok) return line.Fail(o, station);
    // Values outside a drive's range are counted before the save, and the file is saved anyway:
    // with 2 of them the command still writes the file, then ends with "2 values are outside the
    // range a drive holds" and the failed status.
    const int outside = ReportOutOfRange(line, station, values);
    if (const int saved = SaveSet(out, id, values); saved != kExitOk) return saved;
    return outside ? CliFail(out + ": written as read, but " + std::to_string(outside) +
                             (outside == 1 ? " value is" : " values are") + " outside the range a drive holds")
                   : kExitOk;
}


// Parses the write options into c, checks the command line, loads and checks the file, makes the
// backup folder, opens the line and hands over to WriteProgram or WriteParams. RunWrite reads back
// c's dryRun, the differing count and the outcome after it returns.
int WriteCommand(const std::vector<std::string>& args, WriteChoices& c) {
    CLI::App app("write a parameter file or a ladder program to drives", "write");
    LineOptions lineOptions;
    std::string what, path, stations;
    bool broadcast = false;
    AddLineOptions(app, lineOptions);
    app.add_option("what", what, "params or ladder")->required()->check(CLI::IsMember({"params", "ladder"}));
    app.add_option("file", path, "the .vdx or .plc file")->required();
    auto* listed = app.add_option("--stations", stations, "the stations (\"1,3,5-12\")");
    auto* all = app.add_flag("--broadcast", broadcast, "write to station 0, which every drive takes and none answers");
    auto* verify = app.add_flag("--verify", c.verify, "read back what was written and fail on any difference");
    app.add_flag("--dry-run", c.dryRun, "print what would change on each station, write nothing");
    auto* changed = app.add_flag("--only-changed", c.onlyChanged, "write only the parameters that differ on the drive");
    auto* backup = app.add_option("--backup", c.backup, "save each station's current set into this folder first (made when missing)");
    app.add_option("--password", c.password, "the drive's password, for reading a ladder back");
    app.add_flag("--force", c.force, "write a file the loader had to change (damaged, cut short, old version)");
    // With CLI11, giving both --stations and --broadcast becomes a usage error during
    // ParseCommand.
    listed->excludes(all);
    // Nothing answers station 0: there is nothing to read before or after. A dry run shows the
    // scan that comes first.
    for (auto* needsAnswer : {verify, changed, backup}) all->excludes(needsAnswer);
    int status = kExitOk;
    if (!ParseCommand(app, args, status)) return status;
    // Neither option is also a usage error, reported before the file is read.
    if (!broadcast && !*listed) return CliFail("write: --stations LIST or --broadcast is needed", kExitUsage);
    std::vector<int> list;
    // A broadcast goes to kBroadcastStation alone; no list is parsed.
    if (broadcast) list = {kBroadcastStation};
    else if (!StationsOf(stations, list, true)) return kExitUsage;
    // The backup folder is judged before the file is loaded, but it is only made further down,
    // after every check has passed.
    if (!c.backup.empty())
        if (const std::string why = FolderProblem(c.backup); !why.empty()) return CliFail(why, kExitUsage);
    ParameterFile file;
    std::vector<std::string> notes;
    const bool ladder = what == "ladder";
    // notes collects what the loader changed in the file; FitForWrite below decides on them
    // together with any --force.
    if (!LoadFile(path, ladder ? DocumentKind::PlcLadder : DocumentKind::InverterParameters, file, &notes))
        return kExitFailed;
    if (ladder) {
        // For a ladder, the program's own record problems join the loader's notes, so one decision
        // covers both.
        const std::vector<std::string> odd = RecordProblems(*file.program);
        notes.insert(notes.end(), odd.begin(), odd.end());
    }
    // Only a parameter file is passed to FitForWrite; a ladder goes with a null pointer.
    if (!FitForWrite(path, notes, ladder ? nullptr : &file, c.force)) return kExitFailed;
    if (ladder) {
        // A ladder that uses something twice is refused with the failed status, and --force is not
        // consulted here.
        const DoubleUseResult used = CheckDoubleUse(*file.program);
        if (used.usedTwice) return CliFail(path + ": " + used.message);
    }
    // The ladder file's model code is carried in c for WriteProgram.
    if (ladder) c.ladderModel = file.header.modelCode;
    // A dry run writes nothing, so it has nothing to back up; saving anyway would replace the
    // backup of an earlier real write with what that write put on the drive.
    if (c.dryRun && !c.backup.empty()) {
        // Said on standard output and then cleared, so the code below makes no folder and saves
        // nothing for a dry run.
        std::printf("dry run: no backup saved in %s\n", c.backup.c_str());
        c.backup.clear();
    }
    // Made once the file has passed its checks, so that a refused file leaves no folder behind.
    if (!c.backup.empty()) {
        bool made = false;
        std::string why;
        // A folder that cannot be made ends the command with the failed status, not the usage one,
        // because the command line itself was right.
        if (!MakeFolder(c.backup, made, why)) return CliFail(why);
        if (made) std::printf("%s: folder made for the backup\n", c.backup.c_str());
    }
    Line line;
    if (!line.Open(lineOptions)) return kExitFailed;
    // Ctrl+C from here on stops between two exchanges and says what each drive was left with.
    line.stop = CatchInterrupt();
    if (broadcast) {
        // The model to check a broadcast against comes from the ladder file's header, or from the
        // parameter file's row 15-00 setting.
        const int model = ladder ? file.header.modelCode : file.params->set.Row({15, 0}).setting;
        const bool fits = BroadcastFits(line, model, c.force);
        // A check cut short by Ctrl+C is recorded in the outcome, so RunWrite answers
        // kExitInterrupted instead of a plain failure.
        if (!fits && line.Stopped() && c.outcome) c.outcome->interrupted = true;
        if (c.dryRun) {
            std::printf("dry run: %s to every station (broadcast), nothing written\n",
                        fits ? "would send the file" : "would not send the file");
            // A broadcast sends every value: nothing is known to be the same already.
            if (fits && c.differing) ++*c.differing;
            return fits ? kExitOk : kExitFailed;
        }
        if (!fits) return kExitFailed;
    }
    // For a broadcast, list holds only kBroadcastStation here.
    return ladder ? WriteProgram(line, list, *file.program, c) : WriteParams(line, list, file, c);
}

// Owns the difference counter and the outcome and points c at them, so WriteCommand and the
// writers can fill them. An interruption wins over any status; a dry run goes through DiffStatus
// (status 0 with 2 differing gives 1, a usage error stays 2); a real write returns its own status.
int RunWrite(const std::vector<std::string>& args) {
    WriteChoices c;
    int differing = 0;
    c.differing = &differing;
    WriteOutcome outcome;
    c.outcome = &outcome;
    const int status = WriteCommand(args, c);
    if (outcome.interrupted) return kExitInterrupted;
    return c.dryRun ? DiffStatus(status, differing) : status;
}

// ---- compare with a drive ----------------------------------------------------------------------

int DriveCompare(const std::vector<std::string>& args, int& differ) {
    // Reads one station's parameter set and compares it with the file, counting each difference
    // into differ for RunDriveCompare.
    CLI::App app("the differences between a drive's parameters and a file", "compare");
    LineOptions lineOptions;
    std::string path;
    int station = 1;
    bool json = false;
    AddLineOptions(app, lineOptions);
    app.add_option("--drive", station, "the station")->required()->check(CLI::Range(1, 254));
    app.add_option("file", path, "the .vdx file")->required();
    app.add_flag("--json", json, "one JSON object a difference");
    int status = kExitOk;
    if (!ParseCommand(app, args, status)) return status;
    ParameterFile file;
    // The loader's changes are not collected here: nothing is written, so a changed file is still
    // compared.
    if (!LoadFile(path, DocumentKind::InverterParameters, file)) return kExitFailed;
    Line line;
    if (!line.Open(lineOptions)) return kExitFailed;
    StationIdentity id;
    ParameterValues values{};
    // ReadSet reads the station's set into values; on failure line.Fail gives the status.
    const DriveOutcome o = ReadSet(line, station, id, values);
    if (o != DriveOutcome::Ok) return line.Fail(o, station);
    const int outside = ReportOutOfRange(line, station, values);
    // Walks the codes in ParameterReadOrder and counts each one whose file setting differs from
    // the drive's value; equal codes print nothing.
    for (ParameterCode code : ParameterReadOrder()) {
        const std::int32_t inFile = file.params->set.Row(code).setting, onDrive = ValueIn(values, code);
        if (inFile == onDrive) continue;
        ++differ;
        if (json)
            std::printf("%s\n", nlohmann::json{{"code", CodeName(code)},
                                               {"name", ParameterName(code)},
                                               {"file", ValueText(code, inFile)},
                                               {"drive", ValueText(code, onDrive)}}
                                    .dump()
                                    .c_str());
        else
            std::printf("%-6s%-52s file %-10s drive %s\n", CodeName(code).c_str(), ParameterName(code).c_str(),
                        ValueText(code, inFile).c_str(), ValueText(code, onDrive).c_str());
    }
    // The count line is only for the listing; JSON output is just one object per difference.
    if (!json) std::printf("%d %s\n", differ, differ == 1 ? "parameter differs" : "parameters differ");
    // Out-of-range values end in the failed status even when differences were found, so
    // RunDriveCompare answers 3, not 1.
    if (outside) return CliFail("station " + std::to_string(station) + ": " + std::to_string(outside) +
                                (outside == 1 ? " value" : " values") + " read outside the range a drive holds");
    return kExitOk;
}

// ---- monitor -----------------------------------------------------------------------------------

// The state of a station's poll for the rows: "ok", or what the line did.
const char* PollState(DriveOutcome o) {
    // Any outcome not listed here, including ones added later, reads as "failed".
    switch (o) {
    case DriveOutcome::Ok: return "ok";
    case DriveOutcome::TimedOut: return "no answer";
    case DriveOutcome::BadFrame: return "bad reply";
    case DriveOutcome::Exception: return "refused";
    default: return "failed";
    }
}

double NowSeconds() {
    // Wall-clock seconds since the epoch, rounded to milliseconds: 12.34567 s becomes 12.346.
    const double time = std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
    return std::round(time * 1000) / 1000;
}

// One row a station a poll; the values are null when the poll failed (state names why, "line lost"
// while the line is being reopened).
nlohmann::ordered_json SampleJson(int station, DriveOutcome o, const MonitorSample& s, bool plcRunning,
                                  const char* state = nullptr) {
    // ordered_json keeps keys in insertion order, which is the column order of the CSV form.
    nlohmann::ordered_json row = {{"station", station}, {"time", NowSeconds()}, {"state", state ? state : PollState(o)}};
    // A state given by the caller, such as "line lost", makes the values null even if o is Ok.
    const bool ok = o == DriveOutcome::Ok && !state;
    // The live words hold tenths: a raw voltage of 2305 is 230.5 V, a raw current of 32 is 3.2 A.
    const double voltage = s.live[kLiveOutputVoltage] / 10.0, current = s.live[kLiveOutputCurrent] / 10.0;
    // Every key is written in every row, null when the poll failed, so CSV rows always have the
    // same columns as the header.
    const auto value = [&](const char* key, nlohmann::ordered_json v) { row[key] = ok ? std::move(v) : nullptr; };
    value("run", s.Running());
    value("plc", plcRunning ? "run" : "stop");
    value("direction", s.Reverse() ? "reverse" : "forward");
    // Frequencies are held in hundredths: 5000 is 50.00 Hz.
    value("setFreq", s.live[kLiveSetFrequency] / 100.0);
    value("outFreq", s.live[kLiveOutputFrequency] / 100.0);
    value("current", current);
    value("voltage", voltage);
    // Power is volts times amperes rounded to two decimals: 230.5 V and 3.2 A give 737.6.
    value("power", std::round(voltage * current * 100) / 100);
    value("torque", s.live[kLiveOutputTorque] / 10.0);
    // The bus voltage is used as it is read, without scaling.
    value("busVoltage", s.live[kLiveDcBusVoltage]);
    value("fault", s.FaultCode());
    value("faultText", FaultLabel(s.FaultCode()));
    return row;
}

// A JSON value as one CSV field: null is an empty field, numbers and booleans are their JSON text,
// and a string is quoted only when it holds a comma, a quote or a newline, its quotes doubled:
// a"b,c becomes "a""b,c".
std::string CsvField(const nlohmann::ordered_json& value) {
    if (value.is_null()) return "";
    if (!value.is_string()) return value.dump();
    const std::string text = value.get<std::string>();
    if (text.find_first_of(",\"\n") == std::string::npos) return text;
    std::string quoted = "\"";
    for (char c : text) quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
    return quoted + "\"";
}

// Polls every listed station once per cycle, sleeping interval ms between cycles, and prints each
// row as a listing, JSON or CSV. A dead line is reopened with a growing wait while rows keep
// coming, marked "line lost". Any failed poll makes the final status failed.
int RunMonitor(const std::vector<std::string>& args) {
    CLI::App app("poll the live values of drives", "monitor");
    LineOptions lineOptions;
    std::string stations;
    int interval = 1000, count = 0;
    bool json = false, csv = false;
    AddLineOptions(app, lineOptions);
    app.add_option("--stations", stations, "the stations (\"1,3,5-12\")")->required();
    // An interval of 0 runs the cycles back to back.
    app.add_option("--interval", interval, "ms between cycles")->check(CLI::Range(0, 3600000));
    app.add_option("--count", count, "cycles; 0 runs until stopped")->check(CLI::Range(0, 1000000000));
    auto* j = app.add_flag("--json", json, "one JSON object a station a cycle");
    app.add_flag("--csv", csv, "the same as columns")->excludes(j);
    int status = kExitOk;
    if (!ParseCommand(app, args, status)) return status;
    std::vector<int> list;
    if (!StationsOf(stations, list)) return kExitUsage;
    Line line;
    if (!line.Open(lineOptions)) return kExitFailed;
    // The CSV header is printed once, from the keys of the first row; all rows share those keys.
    bool header = true;
    int failed = 0;
    const auto emit = [&](const nlohmann::ordered_json& row, DriveOutcome o, const MonitorSample& sample, bool plc) {
        if (csv) {
            std::string names, values;
            for (const auto& [key, value] : row.items()) {
                names += (names.empty() ? "" : ",") + key;
                values += (values.empty() ? "" : ",") + CsvField(value);
            }
            if (header) std::printf("%s\n", names.c_str());
            std::printf("%s\n", values.c_str());
            header = false;
        } else if (json) {
            std::printf("%s\n", row.dump().c_str());
        } else if (o != DriveOutcome::Ok || row["run"].is_null()) {
            std::printf("%03d %s\n", row["station"].get<int>(), row["state"].get<std::string>().c_str());
        } else {
            // The first word is the tripped text whenever a fault code is set, else RUN or STOP;
            // the fault label follows only when the code is non-zero.
            std::printf("%03d %-4s %-7s PLC %-4s set %6.2f Hz out %6.2f Hz %6.1f A %6.1f V %4d V fault %d%s%s\n",
                        row["station"].get<int>(),
                        sample.FaultCode() ? ResText(res::kStrTripped).c_str() : sample.Running() ? "RUN" : "STOP",
                        row["direction"].get<std::string>().c_str(), plc ? "RUN" : "STOP", row["setFreq"].get<double>(),
                        row["outFreq"].get<double>(), row["current"].get<double>(), row["voltage"].get<double>(),
                        row["busVoltage"].get<int>(), sample.FaultCode(), sample.FaultCode() ? " " : "",
                        FaultLabel(sample.FaultCode()).c_str());
        }
    };
    // What happened to the line itself: a line of its own in the listing, an object with "event"
    // in JSON, standard error beside CSV, so that a log shows the gap and why.
    const auto event = [&](const std::string& what, const std::string& detail) {
        // In JSON the event is an object of its own among the rows; in CSV nothing goes to
        // standard output, so the columns stay intact.
        if (json)
            std::printf("%s\n", nlohmann::ordered_json{{"time", NowSeconds()}, {"event", what}, {"detail", detail}}.dump().c_str());
        else if (!csv)
            std::printf("%s: %s\n", what.c_str(), detail.c_str());
        // The standard error line is written in every mode, not only beside CSV.
        std::fprintf(stderr, "kelmora-cli: %s: %s: %s\n", lineOptions.port.c_str(), what.c_str(), detail.c_str());
    };
    // A device server that restarts or an adapter pulled out leaves the line dead: it is closed and
    // opened again, waiting 1, 2, 4 .. 30 s between the tries, and the monitor goes on.
    using Clock = std::chrono::steady_clock;
    // lost, backoff, lostAt and nextTry carry the reopening state from one cycle to the next.
    bool lost = false;
    int backoff = 1;
    Clock::time_point lostAt, nextTry;
    for (int cycle = 0; count == 0 || cycle < count; ++cycle) {
        // No wait before the first cycle, so the first rows come at once.
        if (cycle) std::this_thread::sleep_for(std::chrono::milliseconds(interval));
        // Checked only while the line is up; once lost, the reopen below takes over until it
        // succeeds.
        if (!lost && (line.comm.Dropped() || line.comm.Vanished())) {
            lost = true;
            lostAt = Clock::now();
            nextTry = lostAt;
            backoff = 1;
            // The port is closed before any reopening try, so each try starts from a closed line.
            line.comm.ClosePort();
            event("line lost", line.comm.IsSocket() || lineOptions.port.rfind("tcp://", 0) == 0
                                   ? "the device server closed the connection; reopening"
                                   : "the serial device went away; reopening");
        }
        // nextTry was set to lostAt, so the first reopening try comes in the same cycle the loss
        // was seen.
        if (lost && Clock::now() >= nextTry) {
            std::string why;
            // On success why is left unused; on failure the next try is pushed back by the current
            // wait.
            if (line.Open(lineOptions, &why)) {
                lost = false;
                const auto gap = std::chrono::duration<double>(Clock::now() - lostAt).count();
                char text[64];
                std::snprintf(text, sizeof text, "after %.1f s", gap);
                event("line reopened", text);
            } else {
                // The waits double after each failed try and stop at 30 s: 1, 2, 4, 8, 16, then 30
                // from there on.
                nextTry = Clock::now() + std::chrono::seconds(backoff);
                backoff = std::min(backoff * 2, 30);
            }
        }
        // A silent station does not stop the others: its row says so and the exit status at the end.
        for (int station : list) {
            MonitorSample sample;
            if (lost) {
                // A lost line counts every station as failed, so the run ends with the failed
                // status even when the line came back later.
                ++failed;
                emit(SampleJson(station, DriveOutcome::TimedOut, sample, false, "line lost"), DriveOutcome::TimedOut,
                     sample, false);
            } else {
                bool plc = false;
                // The PLC state is read first and the live values only when that answered; either
                // failure is told by line.Fail and still gives a row.
                DriveOutcome o = line.service.ReadLadderRunning(station, plc);
                if (o == DriveOutcome::Ok) o = line.service.PollMonitor(station, sample);
                if (o != DriveOutcome::Ok) line.Fail(o, station), ++failed;
                emit(SampleJson(station, o, sample, plc), o, sample, plc);
            }
            // A full disk or a closed pipe ends the monitor at once instead of losing rows.
            if (!OutputWritten()) return kExitFailed;
        }
    }
    // Failed when any row of any cycle failed; the count itself is not printed.
    return failed ? kExitFailed : kExitOk;
}

// ---- run, stop, clear-ladder -------------------------------------------------------------------

// What an action on one station did, read back from the drive: "station 002: the PLC ladder
// program runs" (or stopped), so a script's log shows the drive's state, not only the request.
int Ended(Line& line, DriveOutcome o, int station, const char* did) {
    // A failed action returns at once; otherwise the ladder's running state is read back and
    // printed, and a failure of that read fails the command too.
    if (o != DriveOutcome::Ok) return line.Fail(o, station);
    bool running = false;
    o = line.service.ReadLadderRunning(station, running);
    if (o != DriveOutcome::Ok) return line.Fail(o, station);
    std::printf("%s: %s; the PLC ladder program %s\n", line.Who(station).c_str(), did, running ? "runs" : "is stopped");
    return kExitOk;
}

// The line options and station shared by every one-station action.
struct OneStation {
    LineOptions line;
    int station = 1;
};

// The options every one-station action takes; extra adds the action's own. False with the status.
bool ParseOneStation(CLI::App& app, const std::vector<std::string>& args, OneStation& one, int& status) {
    // The shared options are added after the caller's own, onto the same app, before one parse.
    AddLineOptions(app, one.line);
    app.add_option("--station", one.station, "the station")->required()->check(CLI::Range(1, 254));
    status = kExitOk;
    return ParseCommand(app, args, status);
}

// Parses the one-station options, opens the line and hands the line and station to act, whose
// result is the command's status.
int RunOneStation(const std::vector<std::string>& args, const char* name, const char* summary,
                  const std::function<int(Line&, int)>& act) {
    CLI::App app(summary, name);
    OneStation one;
    int status = kExitOk;
    if (!ParseOneStation(app, args, one, status)) return status;
    Line line;
    if (!line.Open(one.line)) return kExitFailed;
    return act(line, one.station);
}

int RunRun(const std::vector<std::string>& args) {
    return RunOneStation(args, "run", "start the drive's ladder program", [](Line& line, int station) {
        // A drive whose run commands do not come from the PLC (1-00 not 3) takes the run and does
        // nothing with it: say so instead.
        const DriveOutcome o = line.service.Exchange(ReadParameter(station, {1, 0}));
        // A failed read of 1-00 ends the command before anything is sent.
        if (o != DriveOutcome::Ok) return line.Fail(o, station);
        // Word(0) is the first word of the reply to the read of 1-00; only the value 3 lets the
        // run through.
        if (const int source = line.service.Word(0); source != 3) {
            // snprintf cuts the text at 200 bytes, which the fixed text and a station number leave
            // room for.
            char text[200];
            std::snprintf(text, sizeof text, "station %03d: the drive's PLC ladder is disabled (1-00 is %d, not 3). ",
                          station, source);
            return CliFail(text + ResText(res::kStrEnablePlcHint));
        }
        // The run is sent and then read back through Ended, so the printed state is the drive's
        // own.
        return Ended(line, line.service.RunLadder(station, true), station, "run sent");
    });
}
int RunStop(const std::vector<std::string>& args) {
    return RunOneStation(args, "stop", "stop the drive's ladder program", [](Line& line, int station) {
        // Unlike run, stop is sent without checking 1-00.
        return Ended(line, line.service.RunLadder(station, false), station, "stop sent");
    });
}

// The name of the copy clear-ladder keeps: in the current folder, with the station and local time.
std::string ErasedCopyName(int station) {
    // For station 5 the name is "erased-station-005-" followed by the local time as year, month,
    // day, then hour, minute, second, and ".plc"; no folder, so it lands in the current one.
    char name[64];
    std::snprintf(name, sizeof name, "erased-station-%03d-", station);
    return name + LocalTimeText("%Y%m%d-%H%M%S.plc");
}

int RunClear(const std::vector<std::string>& args) {
    CLI::App app("clear the drive's ladder program, keeping a copy of it first", "clear-ladder");
    OneStation one;
    std::string keep, password;
    bool yes = false;
    // The copy's name is checked for a .plc ending and an existing folder like any ladder output.
    app.add_option("--keep", keep, "the .plc file for the copy of the erased program (default erased-station-NNN-TIME.plc)");
    app.add_option("--password", password, "the drive's password, for reading the program it holds");
    app.add_flag("--yes", yes, "clear without asking (for scripts; the copy is still kept)");
    int status = kExitOk;
    if (!ParseOneStation(app, args, one, status)) return status;
    if (keep.empty()) keep = ErasedCopyName(one.station);
    if (const std::string why = OutputNameProblem(keep, FileKind::Ladder); !why.empty()) return CliFail(why, kExitUsage);
    if (const std::string why = MissingFolderProblem(keep); !why.empty()) return CliFail(why, kExitUsage);
    // Erasing a drive's program is asked on a terminal; without one only --yes does it.
    const bool terminal = isatty(0) != 0;
    // Without a terminal and without --yes the command refuses before the line is even opened.
    if (!yes && !terminal)
        return CliFail("clear-ladder erases the drive's program: give --yes to do it without a question", kExitUsage);
    Line line;
    if (!line.Open(one.line)) return kExitFailed;
    const int station = one.station;
    StationIdentity id;
    auto program = std::make_unique<LadderProgram>();
    DriveOutcome o = line.service.ReadIdentity(station, id);
    // The program is read before anything is erased; a failure here or in the save below leaves
    // the drive untouched.
    if (o == DriveOutcome::Ok) o = ReadProgram(line, station, password, *program);
    if (o != DriveOutcome::Ok) {
        line.Fail(o, station);
        return CliFail(line.Who(station) + ": not cleared, as its program could not be kept");
    }
    if (SaveProgram(keep, *program, id.modelCode) != kExitOk)
        return CliFail(line.Who(station) + ": not cleared, as its program could not be kept");
    // The copy is saved before the question, so even an answer of no leaves it on disk.
    std::printf("%s: the ladder program kept in %s\n", line.Who(station).c_str(), keep.c_str());
    if (!yes) {
        // The question goes to standard error, keeping standard output for results.
        std::fprintf(stderr, "Clear the ladder program of %s? [y/N] ", line.Who(station).c_str());
        std::fflush(stderr);
        char answer[16] = {};
        // End of input, or an answer not starting with y or Y (an empty line included), cancels
        // with the failed status; "yes" counts as yes.
        if (!std::fgets(answer, sizeof answer, stdin) || (answer[0] != 'y' && answer[0] != 'Y')) {
            std::printf("%s: not cleared\n", line.Who(station).c_str());
            return kExitFailed;
        }
    }
    // Only reached after the copy was saved and, without --yes, confirmed.
    o = line.service.ClearLadder(station);
    if (o != DriveOutcome::Ok) return line.Fail(o, station);
    std::printf("%s: the ladder program cleared\n", line.Who(station).c_str());
    return kExitOk;
}

// ---- backup and restore ------------------------------------------------------------------------

int RunBackup(const std::vector<std::string>& args) {
    // The folder is checked and made before the line is opened; then the set and the program are
    // read, and both are saved under kBackupParams and kBackupLadder in it.
    CLI::App app("save a drive's parameters, ladder program and blocks into a folder", "backup");
    LineOptions lineOptions;
    std::string dir, password;
    int station = 1;
    AddLineOptions(app, lineOptions);
    app.add_option("--station", station, "the station")->required()->check(CLI::Range(1, 254));
    app.add_option("-o,--output", dir, "the folder (made when missing)")->required();
    app.add_option("--password", password, "the drive's password");
    int status = kExitOk;
    if (!ParseCommand(app, args, status)) return status;
    if (const std::string why = FolderProblem(dir); !why.empty()) return CliFail(why, kExitUsage);
    bool made = false;
    std::string why;
    // A folder that cannot be made is a failure, not a usage error: the command line passed
    // FolderProblem.
    if (!MakeFolder(dir, made, why)) return CliFail(why);
    if (made) std::printf("%s: folder made for the backup\n", dir.c_str());
    Line line;
    if (!line.Open(lineOptions)) return kExitFailed;
    StationIdentity id;
    ParameterValues values{};
    DriveOutcome o = ReadSet(line, station, id, values);
    if (o != DriveOutcome::Ok) return line.Fail(o, station);
    auto program = std::make_unique<LadderProgram>();
    // The program is read only after the parameter set, and either failure ends the backup before
    // anything is saved.
    o = ReadProgram(line, station, password, *program);
    if (o != DriveOutcome::Ok) return line.Fail(o, station);
    const std::string params = (std::filesystem::path(dir) / kBackupParams).string();
    const std::string ladder = (std::filesystem::path(dir) / kBackupLadder).string();
    const int outside = ReportOutOfRange(line, station, values);
    // The ladder is saved only when the parameter file was; the save functions print their own
    // reasons.
    if (SaveSet(params, id, values) != kExitOk || SaveProgram(ladder, *program, id.modelCode) != kExitOk)
        return kExitFailed;
    std::printf("station %03d: %s, %s\n", station, params.c_str(), ladder.c_str());
    // Both files are written even with out-of-range values; only the status and message tell of
    // them.
    if (outside) return CliFail(params + ": written as read, but " + std::to_string(outside) +
                                (outside == 1 ? " value is" : " values are") + " outside the range a drive holds");
    return kExitOk;
}

// Loads and checks both backup files, then writes the parameters and, only when they succeeded,
// the ladder program to one station, with Ctrl+C caught between exchanges.
int RunRestore(const std::vector<std::string>& args) {
    CLI::App app("write a backup folder back to a drive", "restore");
    LineOptions lineOptions;
    std::string dir;
    int station = 1;
    WriteChoices c;
    AddLineOptions(app, lineOptions);
    app.add_option("folder", dir, "the folder a backup made")->required();
    app.add_option("--station", station, "the station")->required()->check(CLI::Range(1, 254));
    app.add_flag("--verify", c.verify, "read back what was written and fail on any difference");
    app.add_option("--password", c.password, "the drive's password, for reading the ladder back");
    app.add_flag("--force", c.force, "write files the loader had to change (damaged, cut short, old version)");
    int status = kExitOk;
    if (!ParseCommand(app, args, status)) return status;
    // Both files are checked whole before the first request.
    ParameterFile params, ladder;
    std::vector<std::string> paramNotes, ladderNotes;
    // The file names inside the folder are the same constants RunBackup writes, so a backup folder
    // restores as it was made.
    const std::string paramPath = (std::filesystem::path(dir) / kBackupParams).string();
    const std::string ladderPath = (std::filesystem::path(dir) / kBackupLadder).string();
    // The ladder file is loaded only when the parameter file loaded.
    if (!LoadFile(paramPath, DocumentKind::InverterParameters, params, &paramNotes) ||
        !LoadFile(ladderPath, DocumentKind::PlcLadder, ladder, &ladderNotes))
        return kExitFailed;
    // The ladder's record problems join its loader notes before FitForWrite judges them.
    const std::vector<std::string> odd = RecordProblems(*ladder.program);
    ladderNotes.insert(ladderNotes.end(), odd.begin(), odd.end());
    // Each file is judged with its own notes; the parameter file is passed for checking, the
    // ladder with a null pointer.
    if (!FitForWrite(paramPath, paramNotes, &params, c.force) || !FitForWrite(ladderPath, ladderNotes, nullptr, c.force))
        return kExitFailed;
    // A ladder that uses something twice is refused before the line is opened, whatever --force
    // says.
    if (const DoubleUseResult used = CheckDoubleUse(*ladder.program); used.usedTwice)
        return CliFail(ladderPath + ": " + used.message);
    c.ladderModel = ladder.header.modelCode;
    WriteOutcome outcome;
    c.outcome = &outcome;
    Line line;
    if (!line.Open(lineOptions)) return kExitFailed;
    line.stop = CatchInterrupt();
    // Parameters go first; when they fail the ladder is not attempted, and the message says so.
    if (WriteParams(line, {station}, params, c) != kExitOk) {
        CliFail(line.Who(station) + ": the ladder program was not written");
        return outcome.interrupted ? kExitInterrupted : kExitFailed;
    }
    const int written = WriteProgram(line, {station}, *ladder.program, c);
    // The ladder's failure is reported here while its own status is the one returned.
    if (written != kExitOk) CliFail(line.Who(station) + ": its parameters were written, its ladder program not whole");
    // An interruption anywhere in the two writes turns the status into kExitInterrupted.
    return outcome.interrupted ? kExitInterrupted : written;
}

// Each entry pairs a command's name, its usage line and its summary with the function that runs
// it.
const CliRegistration kScan({"scan", "scan --port PORT [--baud B] [--stations LIST] [--json]",
                             "which stations answer: station, model, version", RunScan});
const CliRegistration kRead({"read", "read params|ladder --port PORT --station N -o FILE [--password P]",
                             "read a drive's parameters (.vdx) or ladder program (.plc)", RunRead});
const CliRegistration kWrite({"write",
                              "write params|ladder FILE --port PORT --stations LIST|--broadcast [--verify] "
                              "[--dry-run] [--only-changed] [--backup DIR] [--force]",
                              "write a file to drives", RunWrite});
const CliRegistration kMonitor({"monitor",
                                "monitor --port PORT --stations LIST [--interval MS] [--count N] [--json | --csv]",
                                "poll the live values of drives", RunMonitor});
const CliRegistration kRun({"run", "run --port PORT --station N", "start the drive's ladder program", RunRun});
const CliRegistration kStop({"stop", "stop --port PORT --station N", "stop the drive's ladder program", RunStop});
const CliRegistration kClear({"clear-ladder", "clear-ladder --port PORT --station N [--keep FILE] [--yes]",
                              "clear the drive's ladder program, keeping a copy", RunClear});
const CliRegistration kBackup({"backup", "backup --port PORT --station N -o DIR [--password P]",
                               "save parameters, ladder and blocks of one drive", RunBackup});
const CliRegistration kRestore({"restore", "restore DIR --port PORT --station N [--verify] [--force]",
                                "write a backup back to one drive", RunRestore});

} // namespace

// Exit status as diff's: 0 the drive holds the file's values, 1 it differs, 3 the comparison
// could not be made (or read values outside their range, which no drive holds).
int RunDriveCompare(const std::vector<std::string>& args) {
    // differ keeps whatever was counted before a failure, but DiffStatus looks at the status
    // first: a failure gives 3 whatever the count; success with 4 differences gives 1, with none
    // 0.
    int differ = 0;
    const int status = DriveCompare(args, differ);
    return DiffStatus(status, differ);
}
