// The drive side of kelmora-cli: scan, read, write, compare with a drive, monitor, run, stop,
// clear-ladder, backup and restore, all on the drive service the program's windows use.
#include "cli/cli_commands.h"
#include "cli/cli_common.h"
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
#include <filesystem>
#include <memory>
#include <thread>

namespace {

// ---- the line ----------------------------------------------------------------------------------

struct LineOptions {
    std::string port;
    int baud = 38400;
    bool trace = false;
    bool oneByOne = false;
    int probeTimeout = 0;  // ms; 0 derives it from the line
};

void AddLineOptions(CLI::App& app, LineOptions& line) {
    app.add_option("--port", line.port, "COM1..COM8, a device path or tcp://HOST:PORT")
        ->required()
        ->check(CLI::Validator([](std::string& text) { return CheckPortText(text); }, "PORT"));
    app.add_option("--baud", line.baud, "4800, 9600, 19200 or 38400")
        ->check(CLI::IsMember({4800, 9600, 19200, 38400}));
    app.add_flag("--trace", line.trace, "print every exchange decoded on standard error");
    app.add_flag("--one-by-one", line.oneByOne, "read parameters one request each");
    app.add_option("--probe-timeout", line.probeTimeout,
                   "MS a probe listens to silence before a station counts as absent (1..500; default: from "
                   "the baud rate and the replies seen)")
        ->check(CLI::Range(1, 500));
}

// A bar on standard error when it is a terminal; nothing otherwise.
class ProgressBar {
public:
    ProgressBar() : shown_(isatty(2) != 0) {}
    ~ProgressBar() { Done(); }
    ProgressFn Callback(int station) {
        return [this, station](const TransferStep& s) {
            if (!shown_) return true;
            const int width = 30, filled = s.total ? s.step * width / s.total : 0;
            std::fprintf(stderr, "\rstation %03d %-16s [%s%s] %3d/%d", station, PhaseName(s.phase),
                         std::string(static_cast<std::size_t>(filled), '#').c_str(),
                         std::string(static_cast<std::size_t>(width - filled), '.').c_str(), s.step, s.total);
            dirty_ = true;
            return true;
        };
    }
    void Done() {
        if (dirty_) std::fprintf(stderr, "\r\033[K");
        dirty_ = false;
    }

private:
    static const char* PhaseName(TransferPhase phase) {
        switch (phase) {
        case TransferPhase::Probe: return "scan";
        case TransferPhase::Ladder: return "ladder";
        case TransferPhase::Timers: return "timers";
        case TransferPhase::Counters: return "counters";
        case TransferPhase::AnalogCompares: return "analog compares";
        case TransferPhase::EncoderCompares: return "encoder compares";
        case TransferPhase::ControlBlocks: return "control blocks";
        case TransferPhase::Parameters: return "parameters";
        }
        return "";
    }
    bool shown_;
    bool dirty_ = false;
};

struct Line {
    CommPg comm;
    DriveService service{comm};
    LineOptions options;

    // Opens the port; false with the program's message.
    bool Open(const LineOptions& line) {
        options = line;
        LinkSettings settings;
        settings.baudRate = line.baud;
        settings.oneByOne = line.oneByOne;
        OpenPortResult result;
        int com = 0;
        const std::string& p = line.port;
        if (p.size() == 4 && p.compare(0, 3, "COM") == 0 && p[3] >= '1' && p[3] <= '8') {
            com = p[3] - '0';
            result = comm.OpenPort(com, settings);
        } else {
            result = comm.OpenDevice(p, settings);
        }
        if (line.probeTimeout > 0) comm.SetProbeSilence(std::chrono::milliseconds(line.probeTimeout));
        if (result == OpenPortResult::Opened && comm.StartReader()) {
            if (line.trace)
                service.SetTrace([](const RequestFrame& request, const CommPg& c) {
                    std::fprintf(stderr, "%s\n", DescribeExchange(request, c).c_str());
                });
            return true;
        }
        std::string text;
        if (result == OpenPortResult::Opened) {
            text = ResText(res::kStrThreadOpenFail);
        } else if (result == OpenPortResult::SetupFailed) {
            text = ResText(res::kStrLinkProtocolFail);
        } else {
            char buffer[120];
            std::snprintf(buffer, sizeof buffer, ResText(res::kStrPortOpenFail).c_str(), com);
            text = com ? buffer : "Port is open fail";
        }
        if (!comm.OpenError().empty()) text += ": " + PortFailureDetail(comm);
        CliFail(text);
        return false;
    }

    // The failure of an operation in the program's words; kExitFailed.
    int Fail(DriveOutcome outcome, int station) {
        std::string text;
        switch (outcome) {
        case DriveOutcome::Ok: return kExitOk;
        case DriveOutcome::TimedOut:
        case DriveOutcome::BadFrame: text = ExchangeFailureDetail(comm, station); break;
        case DriveOutcome::Exception: {
            const int id = ExceptionMessageId(comm.ReplyExceptionCode());
            text = ResText(id ? id : res::kStrCommunicationError);
            break;
        }
        case DriveOutcome::Cancelled: text = "cancelled"; break;
        case DriveOutcome::ModelMismatch: text = ResText(res::kStrHorsepowerMismatch); break;
        case DriveOutcome::PasswordRefused: text = ResText(res::kStrPasswordError); break;
        }
        // The line's own texts name the station already.
        if (text.rfind(ResText(res::kStrStation) + " ", 0) == 0) return CliFail(text);
        char prefix[32];
        std::snprintf(prefix, sizeof prefix, "station %03d: ", station);
        return CliFail(prefix + text);
    }
};

// The --stations text of a command; false after the usage message naming it.
bool StationsOf(const std::string& text, std::vector<int>& stations, bool broadcastOffered = false) {
    if (ParseStationsStrict(text, stations)) return true;
    std::string why = "--stations: \"" + Escaped(text) + "\" is not a list of stations 1..254 such as 1,3,5-12";
    if (broadcastOffered && text.find_first_not_of("0") == std::string::npos && !text.empty())
        why += " (use --broadcast to write to every drive at once)";
    CliFail(why, kExitUsage);
    return false;
}

// ---- parameter sets ----------------------------------------------------------------------------

struct ParameterFile {
    DocumentHeader header;
    std::unique_ptr<LadderProgram> program = std::make_unique<LadderProgram>();
    std::unique_ptr<ParameterDocument> params = std::make_unique<ParameterDocument>();
};

std::int32_t ValueIn(const ParameterValues& values, ParameterCode code) {
    return values[static_cast<std::size_t>(ReadOrderIndex(code))];
}

std::string ValueText(ParameterCode code, std::int32_t value) { return FormatValue(value, FormatOf(code)); }

// Read values outside their parameter's range, each on standard error with its code: a drive
// refuses such values, so one read most likely came from somewhere else. Returns how many.
int ReportOutOfRange(int station, const ParameterValues& values) {
    int count = 0;
    const auto& order = ParameterReadOrder();
    for (std::size_t i = 0; i < order.size(); ++i) {
        if (CheckLimits(order[i], values[i])) continue;
        ++count;
        char text[160];
        std::snprintf(text, sizeof text, ResText(res::kStrOutOfRangeTip).c_str(), CodeName(order[i]).c_str(),
                      ValueText(order[i], values[i]).c_str(), LimitsText(order[i]).c_str());
        std::fprintf(stderr, "kelmora-cli: station %03d: %s (%s)\n", station, text, ParameterName(order[i]).c_str());
    }
    return count;
}

// The version and model come with the parameters (15-01, 15-00): no reads of their own.
DriveOutcome ReadSet(Line& line, int station, StationIdentity& id, ParameterValues& values) {
    ProgressBar bar;
    ParameterReadOptions options;
    options.oneByOne = line.options.oneByOne;
    const DriveOutcome o = line.service.ReadParameters(station, -1, values, bar.Callback(station), options);
    if (o == DriveOutcome::Ok) {
        id.version = values[static_cast<std::size_t>(ReadOrderIndex({15, 1}))];
        id.modelCode = values[static_cast<std::size_t>(ReadOrderIndex({15, 0}))];
    }
    return o;
}

int SaveSet(const std::string& path, const StationIdentity& id, const ParameterValues& values) {
    ParameterFile file;
    file.header.kind = DocumentKind::InverterParameters;
    file.header.modelCode = id.modelCode;
    ResetParameterDocument(*file.params, id.modelCode, file.header.Use50HzDefaults);
    const auto& order = ParameterReadOrder();
    for (std::size_t i = 0; i < order.size(); ++i) file.params->set.Row(order[i]).setting = values[i];
    const FileResult r = SaveDocument(path, file.header, *file.program, *file.params);
    if (!r.Ok()) return CliFail(path + ": " + ResText(r.messageId ? r.messageId : res::kStrErrorOpeningFile));
    return kExitOk;
}

// Loads path as a file of kind. notes gets what the loader had to say about it: everything a load
// changed against the file, a truncation, an older version's conversion.
bool LoadFile(const std::string& path, DocumentKind kind, ParameterFile& file, std::vector<std::string>* notes = nullptr) {
    const LoadResult result = LoadDocument(path, file.header, *file.program, *file.params);
    if (!result.Ok()) {
        CliFail(path + ": " + ResText(result.messageId ? result.messageId : res::kStrNotOurFileFormat));
        return false;
    }
    if (file.header.kind != kind || (kind == DocumentKind::InverterParameters && file.params->IsComparison())) {
        CliFail(path + ": " +
                (kind == DocumentKind::PlcLadder ? "not a ladder program (.plc)" : "not a parameter file (.vdx)"));
        return false;
    }
    if (notes) {
        *notes = result.changes;
        if (result.converted) notes->push_back("written by an older version of the program and converted on load");
    }
    return true;
}

// What a write would send that no drive takes: values outside their parameter's range (a register
// holds 0..65535 besides). Found before the first request, so a write never stops half-way on them.
std::vector<std::string> ValuesOutOfRange(const ParameterSet& set) {
    std::vector<std::string> out;
    for (ParameterCode code : ParameterWriteOrder()) {
        const std::int32_t v = set.Row(code).setting;
        if (CheckLimits(code, v) && v >= 0 && v <= 0xFFFF) continue;
        const std::string range = LimitsText(code);
        out.push_back(CodeName(code) + " " + ParameterName(code) + ": " + ValueText(code, v) + " is outside " +
                      (range.empty() ? std::string("0..65535") : range));
    }
    return out;
}

// Function block settings no editor dialog can make: a mode, time base, input or unit out of its
// list, or a decimal digit above 9 in a number. A drive stores them as they come and then runs a
// timer of "mode 15"; a damaged file is the only way to get them.
std::vector<std::string> RecordProblems(const LadderProgram& program) {
    std::vector<std::string> out;
    const auto check = [&](FunctionBlockKind kind, int n, bool ok, const char* what, int value) {
        if (ok) return;
        out.push_back(std::string(1, kFunctionBlockLetters[static_cast<std::size_t>(kind)]) + std::to_string(n) + ": " +
                      what + " " + std::to_string(value) + " is not one the block's dialog offers");
    };
    // The decimal digits of bytes [from, to) and of the named nibbles.
    const auto digits = [&](FunctionBlockKind kind, int n, int from, int to, std::initializer_list<int> highNibbles,
                            std::initializer_list<int> lowNibbles) {
        const auto& b = program.blocks.Record(kind, n).bytes;
        const auto high = [&](int i) { return b[static_cast<std::size_t>(i)] >> 4; };
        const auto low = [&](int i) { return b[static_cast<std::size_t>(i)] & 0x0F; };
        bool ok = true;
        for (int i = from; i < to; ++i) ok = ok && high(i) <= 9 && low(i) <= 9;
        for (int i : highNibbles) ok = ok && high(i) <= 9;
        for (int i : lowNibbles) ok = ok && low(i) <= 9;
        check(kind, n, ok, "a number with a digit above 9, byte", from);
    };
    using K = FunctionBlockKind;
    for (int n = 1; n <= kReachableBlocks[static_cast<std::size_t>(K::Timer)]; ++n) {
        const TimerRecord& r = program.blocks.Timer(n);
        check(K::Timer, n, r.Mode() >= 1 && r.Mode() <= 7, "mode", r.Mode());
        check(K::Timer, n, r.TimeBase1() >= kTimeBase100ms && r.TimeBase1() <= kTimeBase1min, "time base", r.TimeBase1());
        if (r.Mode() == 7)
            check(K::Timer, n, r.TimeBase2() >= kTimeBase100ms && r.TimeBase2() <= kTimeBase1min, "time base 2",
                  r.TimeBase2());
        digits(K::Timer, n, 2, 6, {}, {});
    }
    for (int n = 1; n <= kReachableBlocks[static_cast<std::size_t>(K::Counter)]; ++n) {
        check(K::Counter, n, program.blocks.Counter(n).Mode() >= 1 && program.blocks.Counter(n).Mode() <= 4, "mode",
              program.blocks.Counter(n).Mode());
        digits(K::Counter, n, 2, 4, {}, {});
    }
    for (int n = 1; n <= kReachableBlocks[static_cast<std::size_t>(K::AnalogCompare)]; ++n) {
        const AnalogCompareRecord& r = program.blocks.AnalogCompare(n);
        check(K::AnalogCompare, n, r.Mode() >= 1 && r.Mode() <= 3, "mode", r.Mode());
        check(K::AnalogCompare, n, r.Source() >= 1 && r.Source() <= 7, "input V", r.Source());
        check(K::AnalogCompare, n, r.Unit() >= 0 && r.Unit() <= 3, "unit", r.Unit());
        digits(K::AnalogCompare, n, 2, 6, {6}, {6});
    }
    for (int n = 1; n <= kReachableBlocks[static_cast<std::size_t>(K::EncoderCompare)]; ++n) {
        check(K::EncoderCompare, n, program.blocks.EncoderCompare(n).Mode() <= 2, "mode",
              program.blocks.EncoderCompare(n).Mode());
        digits(K::EncoderCompare, n, 2, 6, {10}, {10});
    }
    for (int n = 1; n <= kReachableBlocks[static_cast<std::size_t>(K::ControlBlock)]; ++n) {
        const ControlBlockRecord& r = program.blocks.ControlBlock(n);
        check(K::ControlBlock, n, r.Frequency1Source() <= kFrequencySourceV5, "frequency source", r.Frequency1Source());
        check(K::ControlBlock, n, r.Frequency2Source() <= kFrequencySourceV5, "frequency source", r.Frequency2Source());
        digits(K::ControlBlock, n, 2, 10, {14, 15}, {14, 15});
    }
    return out;
}

// The checks of write and restore before the line is opened: a file the loader had notes about is
// refused unless force, a value no drive takes is refused always. False after saying why.
bool FitForWrite(const std::string& path, const std::vector<std::string>& notes, const ParameterFile* params, bool force) {
    for (const std::string& note : notes)
        std::fprintf(stderr, "kelmora-cli: %s: %s%s\n", path.c_str(), force ? "" : "damaged: ", Escaped(note).c_str());
    const std::vector<std::string> values = params ? ValuesOutOfRange(params->params->set) : std::vector<std::string>{};
    for (const std::string& v : values)
        std::fprintf(stderr, "kelmora-cli: %s: %s\n", path.c_str(), Escaped(v).c_str());
    if (!values.empty()) {
        CliFail(path + ": not written: " + std::to_string(values.size()) +
                (values.size() == 1 ? " value no drive takes" : " values no drive takes"));
        return false;
    }
    if (!notes.empty() && !force) {
        CliFail(path + ": not written: the file is not as this program writes it (--force writes it as loaded)");
        return false;
    }
    return true;
}

DriveOutcome ReadProgram(Line& line, int station, const std::string& password, LadderProgram& program) {
    const DriveOutcome check = line.service.CheckPassword(station, [&](int& typed) {
        if (password.empty()) return false;
        long value = 0;
        if (!ParseInt(password, 0, 65535, value)) return false;
        typed = static_cast<int>(value);
        return true;
    });
    // A drive with a password and none given: refused, as a wrong one is.
    if (check == DriveOutcome::Cancelled) return DriveOutcome::PasswordRefused;
    if (check != DriveOutcome::Ok) return check;
    ProgressBar bar;
    const DriveOutcome o = line.service.ReadLadder(station, program, bar.Callback(station));
    if (o == DriveOutcome::Ok) RefreshConnectors(program);
    return o;
}

// A ladder file carries the model of the drive it came from (15-00).
int SaveProgram(const std::string& path, const LadderProgram& program, int modelCode) {
    DocumentHeader header;
    header.kind = DocumentKind::PlcLadder;
    header.modelCode = modelCode;
    const FileResult r = SaveLadderDocument(path, header, program);
    if (!r.Ok()) return CliFail(path + ": " + ResText(r.messageId ? r.messageId : res::kStrErrorOpeningFile));
    return kExitOk;
}

// The words the drive holds for a program, for telling whether two programs differ there.
bool SameOnDrive(const LadderProgram& a, const LadderProgram& b, int upperLimit) {
    for (int n = 1; n <= kLadderBlocks; ++n)
        if (PackLadderBlock(a, n) != PackLadderBlock(b, n)) return false;
    for (int k = 0; k < 5; ++k) {
        const auto kind = static_cast<FunctionBlockKind>(k);
        const int words = TransferWords(kind);
        for (int n = 1; n <= kReachableBlocks[static_cast<std::size_t>(k)]; ++n) {
            const FunctionBlockWords pa = PackFunctionBlock(kind, a.blocks.Record(kind, n), upperLimit);
            const FunctionBlockWords pb = PackFunctionBlock(kind, b.blocks.Record(kind, n), upperLimit);
            for (int w = 0; w < words; ++w)
                if (pa.words[static_cast<std::size_t>(w)] != pb.words[static_cast<std::size_t>(w)]) return false;
        }
    }
    return true;
}

std::string StationPath(const std::string& dir, int station, const char* extension) {
    char name[40];
    std::snprintf(name, sizeof name, "station-%03d.%s", station, extension);
    return (std::filesystem::path(dir) / name).string();
}

// ---- scan --------------------------------------------------------------------------------------

int RunScan(const std::vector<std::string>& args) {
    CLI::App app("which stations answer: station, model, version", "scan");
    LineOptions lineOptions;
    std::string stations;
    bool json = false;
    AddLineOptions(app, lineOptions);
    auto* listed = app.add_option("--stations", stations, "stations to probe (\"1,3,5-12\"); all 1..254 when left out");
    app.add_flag("--json", json, "one JSON object a station");
    int status = kExitOk;
    if (!ParseCommand(app, args, status)) return status;
    std::vector<int> list;
    if (!*listed) {
        for (int s = kFirstStation; s <= kLastStation; ++s) list.push_back(s);
    } else if (!StationsOf(stations, list)) {
        return kExitUsage;
    }
    Line line;
    if (!line.Open(lineOptions)) return kExitFailed;
    ProgressBar bar;
    const std::vector<int> found = line.service.Scan(list, bar.Callback(0));
    bar.Done();
    for (int station : found) {
        StationIdentity id;
        const DriveOutcome o = line.service.ReadIdentity(station, id);
        if (json) {
            nlohmann::json j = {{"station", station}};
            if (o == DriveOutcome::Ok) j["model"] = id.modelCode, j["version"] = id.version;
            std::printf("%s\n", j.dump().c_str());
        } else if (o == DriveOutcome::Ok) {
            std::printf("%03d  %s  %s\n", station, ModelLabel(id.modelCode).c_str(),
                        VersionText(static_cast<std::uint16_t>(id.version)).c_str());
        } else {
            std::printf("%03d  (answers the probe; no identity)\n", station);
        }
    }
    if (found.empty()) return CliFail("no station answered");
    return kExitOk;
}

// ---- read --------------------------------------------------------------------------------------

int RunRead(const std::vector<std::string>& args) {
    CLI::App app("read a drive's parameters or ladder program into a file", "read");
    LineOptions lineOptions;
    std::string what, out, password;
    int station = 1;
    AddLineOptions(app, lineOptions);
    app.add_option("what", what, "params or ladder")->required()->check(CLI::IsMember({"params", "ladder"}));
    app.add_option("--station", station, "the station")->required()->check(CLI::Range(1, 254));
    app.add_option("-o,--output", out, "the .vdx or .plc file")->required();
    app.add_option("--password", password, "the drive's password, for a ladder read");
    int status = kExitOk;
    if (!ParseCommand(app, args, status)) return status;
    Line line;
    if (!line.Open(lineOptions)) return kExitFailed;
    StationIdentity id;
    if (what == "ladder") {
        auto program = std::make_unique<LadderProgram>();
        DriveOutcome o = line.service.ReadIdentity(station, id);
        if (o == DriveOutcome::Ok) o = ReadProgram(line, station, password, *program);
        if (o != DriveOutcome::Ok) return line.Fail(o, station);
        return SaveProgram(out, *program, id.modelCode);
    }
    ParameterValues values{};
    const DriveOutcome o = ReadSet(line, station, id, values);
    if (o != DriveOutcome::Ok) return line.Fail(o, station);
    const int outside = ReportOutOfRange(station, values);
    if (const int saved = SaveSet(out, id, values); saved != kExitOk) return saved;
    return outside ? CliFail(out + ": written as read, but " + std::to_string(outside) +
                             (outside == 1 ? " value is" : " values are") + " outside the range a drive holds")
                   : kExitOk;
}

// ---- write -------------------------------------------------------------------------------------

struct WriteChoices {
    bool verify = false, dryRun = false, onlyChanged = false, force = false;
    std::string backup, password;
};

// Station 0: every drive takes the writes, none answers.
bool Broadcast(const std::vector<int>& stations) { return stations.size() == 1 && stations[0] == kBroadcastStation; }

int WriteParams(Line& line, const std::vector<int>& stations, const ParameterFile& file, const WriteChoices& c) {
    const ParameterSet& set = file.params->set;
    const auto valueOf = [&](ParameterCode code) { return set.Row(code).setting; };
    const auto& order = ParameterWriteOrder();
    if (Broadcast(stations)) {
        // Every value was checked against its range, which the version conversions never change.
        ProgressBar bar;
        const DriveOutcome o =
            line.service.WriteParameters(kBroadcastStation, kVersionRuleThreshold, valueOf, bar.Callback(0));
        bar.Done();
        if (o != DriveOutcome::Ok) return line.Fail(o, kBroadcastStation);
        std::printf("every station (broadcast): sent, not confirmed\n");
        return kExitOk;
    }
    int failed = 0;
    for (int station : stations) {
        StationIdentity id;
        ParameterValues current{};
        const bool needCurrent = c.dryRun || c.onlyChanged || !c.backup.empty();
        DriveOutcome o = needCurrent ? ReadSet(line, station, id, current) : line.service.ReadIdentity(station, id);
        if (o != DriveOutcome::Ok) {
            line.Fail(o, station), ++failed;
            continue;
        }
        if (!c.backup.empty() && SaveSet(StationPath(c.backup, station, "vdx"), id, current) != kExitOk) {
            ++failed;
            continue;
        }
        ParameterWriteOptions options;
        options.only.assign(order.size(), !c.onlyChanged);
        int changes = 0;
        for (std::size_t i = 0; i < order.size(); ++i) {
            if (!needCurrent) break;
            const std::int32_t sent = AdjustWriteValue(order[i], valueOf(order[i]), id.version);
            if (sent == ValueIn(current, order[i])) continue;
            ++changes;
            if (c.onlyChanged) options.only[i] = true;
            if (c.dryRun)
                std::printf("station %03d: %s %s: %s -> %s\n", station, CodeName(order[i]).c_str(),
                            ParameterName(order[i]).c_str(), ValueText(order[i], ValueIn(current, order[i])).c_str(),
                            ValueText(order[i], sent).c_str());
        }
        if (c.dryRun) {
            if (valueOf({15, 0}) != id.modelCode) {
                line.Fail(DriveOutcome::ModelMismatch, station), ++failed;
                continue;
            }
            std::printf("station %03d: %d %s would change\n", station, changes, changes == 1 ? "parameter" : "parameters");
            continue;
        }
        bool converted = false;
        options.converted3_11 = [&] { converted = true; };
        ProgressBar bar;
        o = line.service.WriteParameters(station, id.version, valueOf, bar.Callback(station), options);
        bar.Done();
        if (converted) std::fprintf(stderr, "kelmora-cli: station %03d: %s\n", station, ResText(res::kStrNewModuleNotice).c_str());
        if (o != DriveOutcome::Ok) {
            line.Fail(o, station), ++failed;
            continue;
        }
        if (c.verify) {
            // Every parameter of the write order is compared, not only those sent: with
            // --only-changed a value the first read got wrong would otherwise pass unseen.
            ParameterValues back{};
            o = ReadSet(line, station, id, back);
            if (o != DriveOutcome::Ok) {
                line.Fail(o, station), ++failed;
                continue;
            }
            int mismatches = 0;
            for (std::size_t i = 0; i < order.size(); ++i) {
                const std::int32_t sent = AdjustWriteValue(order[i], valueOf(order[i]), id.version);
                if (ValueIn(back, order[i]) == sent) continue;
                ++mismatches;
                std::fprintf(stderr, "kelmora-cli: station %03d: %s %s %s %s, reads %s\n", station,
                             CodeName(order[i]).c_str(), ParameterName(order[i]).c_str(),
                             options.only[i] ? "wrote" : "file holds", ValueText(order[i], sent).c_str(),
                             ValueText(order[i], ValueIn(back, order[i])).c_str());
            }
            if (mismatches) {
                ++failed;
                continue;
            }
        }
        if (c.onlyChanged)
            std::printf("station %03d: written%s (%d %s sent%s)\n", station, c.verify ? " and verified" : "", changes,
                        changes == 1 ? "parameter" : "parameters",
                        c.verify ? (", all " + std::to_string(kParameterWriteCount) + " read back equal").c_str() : "");
        else
            std::printf("station %03d: written%s\n", station, c.verify ? " and verified" : "");
    }
    return failed ? kExitFailed : kExitOk;
}

int WriteProgram(Line& line, const std::vector<int>& stations, const LadderProgram& program, const WriteChoices& c) {
    if (Broadcast(stations)) {
        ProgressBar bar;
        const DriveOutcome o = line.service.WriteLadder(kBroadcastStation, program, bar.Callback(0));
        bar.Done();
        if (o != DriveOutcome::Ok) return line.Fail(o, kBroadcastStation);
        std::printf("every station (broadcast): sent, not confirmed\n");
        return kExitOk;
    }
    int failed = 0;
    for (int station : stations) {
        const bool needCurrent = c.dryRun || !c.backup.empty();
        auto current = std::make_unique<LadderProgram>();
        StationIdentity id;
        if (needCurrent) {
            DriveOutcome o = line.service.ReadIdentity(station, id);
            if (o == DriveOutcome::Ok) o = ReadProgram(line, station, c.password, *current);
            if (o != DriveOutcome::Ok) {
                line.Fail(o, station), ++failed;
                continue;
            }
        }
        if (!c.backup.empty() && SaveProgram(StationPath(c.backup, station, "plc"), *current, id.modelCode) != kExitOk) {
            ++failed;
            continue;
        }
        if (c.dryRun || c.verify) {
            if (const DriveOutcome o = line.service.Exchange(ReadFrequencyLimits(station)); o != DriveOutcome::Ok) {
                line.Fail(o, station), ++failed;
                continue;
            }
        }
        const int upperLimit = line.service.Word(0);
        if (c.dryRun) {
            std::printf("station %03d: the ladder program and blocks %s\n", station,
                        SameOnDrive(program, *current, upperLimit) ? "are the same, nothing would change"
                                                                   : "differ and would be replaced");
            continue;
        }
        ProgressBar bar;
        DriveOutcome o = line.service.WriteLadder(station, program, bar.Callback(station));
        bar.Done();
        if (o != DriveOutcome::Ok) {
            line.Fail(o, station), ++failed;
            continue;
        }
        if (c.verify) {
            auto back = std::make_unique<LadderProgram>();
            o = ReadProgram(line, station, c.password, *back);
            if (o != DriveOutcome::Ok) {
                line.Fail(o, station), ++failed;
                continue;
            }
            if (!SameOnDrive(program, *back, upperLimit)) {
                CliFail("station " + std::to_string(station) + ": the program read back differs from the one written");
                ++failed;
                continue;
            }
        }
        std::printf("station %03d: written%s\n", station, c.verify ? " and verified" : "");
    }
    return failed ? kExitFailed : kExitOk;
}

int RunWrite(const std::vector<std::string>& args) {
    CLI::App app("write a parameter file or a ladder program to drives", "write");
    LineOptions lineOptions;
    std::string what, path, stations;
    bool broadcast = false;
    WriteChoices c;
    AddLineOptions(app, lineOptions);
    app.add_option("what", what, "params or ladder")->required()->check(CLI::IsMember({"params", "ladder"}));
    app.add_option("file", path, "the .vdx or .plc file")->required();
    auto* listed = app.add_option("--stations", stations, "the stations (\"1,3,5-12\")");
    auto* all = app.add_flag("--broadcast", broadcast, "write to station 0, which every drive takes and none answers");
    auto* verify = app.add_flag("--verify", c.verify, "read back what was written and fail on any difference");
    auto* dry = app.add_flag("--dry-run", c.dryRun, "print what would change on each station, write nothing");
    auto* changed = app.add_flag("--only-changed", c.onlyChanged, "write only the parameters that differ on the drive");
    auto* backup = app.add_option("--backup", c.backup, "save each station's current set into this folder first");
    app.add_option("--password", c.password, "the drive's password, for reading a ladder back");
    app.add_flag("--force", c.force, "write a file the loader had to change (damaged, cut short, old version)");
    listed->excludes(all);
    // Nothing answers station 0: there is nothing to read before or after.
    for (auto* needsAnswer : {verify, dry, changed, backup}) all->excludes(needsAnswer);
    int status = kExitOk;
    if (!ParseCommand(app, args, status)) return status;
    if (!broadcast && !*listed) return CliFail("write: --stations LIST or --broadcast is needed", kExitUsage);
    std::vector<int> list;
    if (broadcast) list = {kBroadcastStation};
    else if (!StationsOf(stations, list, true)) return kExitUsage;
    if (!c.backup.empty() && !std::filesystem::is_directory(c.backup))
        return CliFail(c.backup + ": no such folder", kExitUsage);
    ParameterFile file;
    std::vector<std::string> notes;
    const bool ladder = what == "ladder";
    if (!LoadFile(path, ladder ? DocumentKind::PlcLadder : DocumentKind::InverterParameters, file, &notes))
        return kExitFailed;
    if (ladder) {
        const std::vector<std::string> odd = RecordProblems(*file.program);
        notes.insert(notes.end(), odd.begin(), odd.end());
    }
    if (!FitForWrite(path, notes, ladder ? nullptr : &file, c.force)) return kExitFailed;
    if (ladder) {
        const DoubleUseResult used = CheckDoubleUse(*file.program);
        if (used.usedTwice) return CliFail(path + ": " + used.message);
    }
    Line line;
    if (!line.Open(lineOptions)) return kExitFailed;
    return ladder ? WriteProgram(line, list, *file.program, c) : WriteParams(line, list, file, c);
}

// ---- compare with a drive ----------------------------------------------------------------------

int RunDriveCompareImpl(const std::vector<std::string>& args) {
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
    if (!LoadFile(path, DocumentKind::InverterParameters, file)) return kExitFailed;
    Line line;
    if (!line.Open(lineOptions)) return kExitFailed;
    StationIdentity id;
    ParameterValues values{};
    const DriveOutcome o = ReadSet(line, station, id, values);
    if (o != DriveOutcome::Ok) return line.Fail(o, station);
    const int outside = ReportOutOfRange(station, values);
    int differ = 0;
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
    if (!json) std::printf("%d %s differ\n", differ, differ == 1 ? "parameter" : "parameters");
    if (outside) return CliFail("station " + std::to_string(station) + ": " + std::to_string(outside) +
                                (outside == 1 ? " value" : " values") + " read outside the range a drive holds");
    return kExitOk;
}

// ---- monitor -----------------------------------------------------------------------------------

// The fault beside its code: the table's text, "Fault N" for a code the table does not know, empty
// for none.
std::string FaultLabel(int code) {
    if (code == 0) return "";
    const std::string text = FaultText(code);
    if (!text.empty()) return text;
    char unknown[40];
    std::snprintf(unknown, sizeof unknown, ResText(res::kStrUnknownFault).c_str(), code);
    return unknown;
}

// The state of a station's poll for the rows: "ok", or what the line did.
const char* PollState(DriveOutcome o) {
    switch (o) {
    case DriveOutcome::Ok: return "ok";
    case DriveOutcome::TimedOut: return "no answer";
    case DriveOutcome::BadFrame: return "bad reply";
    case DriveOutcome::Exception: return "refused";
    default: return "failed";
    }
}

// One row a station a poll; the values are null when the poll failed.
nlohmann::ordered_json SampleJson(int station, DriveOutcome o, const MonitorSample& s) {
    const auto now = std::chrono::system_clock::now();
    const double time = std::chrono::duration<double>(now.time_since_epoch()).count();
    nlohmann::ordered_json row = {{"station", station}, {"time", std::round(time * 1000) / 1000}, {"state", PollState(o)}};
    const bool ok = o == DriveOutcome::Ok;
    const double voltage = s.live[kLiveOutputVoltage] / 10.0, current = s.live[kLiveOutputCurrent] / 10.0;
    const auto value = [&](const char* key, nlohmann::ordered_json v) { row[key] = ok ? std::move(v) : nullptr; };
    value("run", s.Running());
    value("direction", s.Reverse() ? "reverse" : "forward");
    value("setFreq", s.live[kLiveSetFrequency] / 100.0);
    value("outFreq", s.live[kLiveOutputFrequency] / 100.0);
    value("current", current);
    value("voltage", voltage);
    value("power", std::round(voltage * current * 100) / 100);
    value("torque", s.live[kLiveOutputTorque] / 10.0);
    value("busVoltage", s.live[kLiveDcBusVoltage]);
    value("fault", s.FaultCode());
    value("faultText", FaultLabel(s.FaultCode()));
    return row;
}

std::string CsvField(const nlohmann::ordered_json& value) {
    if (value.is_null()) return "";
    if (!value.is_string()) return value.dump();
    const std::string text = value.get<std::string>();
    if (text.find_first_of(",\"\n") == std::string::npos) return text;
    std::string quoted = "\"";
    for (char c : text) quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
    return quoted + "\"";
}

int RunMonitor(const std::vector<std::string>& args) {
    CLI::App app("poll the live values of drives", "monitor");
    LineOptions lineOptions;
    std::string stations;
    int interval = 1000, count = 0;
    bool json = false, csv = false;
    AddLineOptions(app, lineOptions);
    app.add_option("--stations", stations, "the stations (\"1,3,5-12\")")->required();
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
    bool header = true;
    int failed = 0;
    for (int cycle = 0; count == 0 || cycle < count; ++cycle) {
        if (cycle) std::this_thread::sleep_for(std::chrono::milliseconds(interval));
        // A silent station does not stop the others: its row says so and the exit status at the end.
        for (int station : list) {
            MonitorSample sample;
            const DriveOutcome o = line.service.PollMonitor(station, sample);
            if (o != DriveOutcome::Ok) line.Fail(o, station), ++failed;
            const nlohmann::ordered_json row = SampleJson(station, o, sample);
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
            } else if (o != DriveOutcome::Ok) {
                std::printf("%03d %s\n", station, PollState(o));
            } else {
                std::printf("%03d %-4s %-7s set %6.2f Hz out %6.2f Hz %6.1f A %6.1f V %4d V fault %d%s%s\n", station,
                            sample.FaultCode() ? ResText(res::kStrTripped).c_str() : sample.Running() ? "RUN" : "STOP",
                            row["direction"].get<std::string>().c_str(),
                            row["setFreq"].get<double>(), row["outFreq"].get<double>(), row["current"].get<double>(),
                            row["voltage"].get<double>(), row["busVoltage"].get<int>(), sample.FaultCode(),
                            sample.FaultCode() ? " " : "", FaultLabel(sample.FaultCode()).c_str());
            }
            // A full disk or a closed pipe ends the monitor at once instead of losing rows.
            if (!OutputWritten()) return kExitFailed;
        }
    }
    return failed ? kExitFailed : kExitOk;
}

// ---- run, stop, clear-ladder -------------------------------------------------------------------

int RunOneStation(const std::vector<std::string>& args, const char* name, const char* summary,
                  DriveOutcome (*act)(DriveService&, int)) {
    CLI::App app(summary, name);
    LineOptions lineOptions;
    int station = 1;
    AddLineOptions(app, lineOptions);
    app.add_option("--station", station, "the station")->required()->check(CLI::Range(1, 254));
    int status = kExitOk;
    if (!ParseCommand(app, args, status)) return status;
    Line line;
    if (!line.Open(lineOptions)) return kExitFailed;
    const DriveOutcome o = act(line.service, station);
    if (o != DriveOutcome::Ok) return line.Fail(o, station);
    return kExitOk;
}

int RunRun(const std::vector<std::string>& args) {
    CLI::App app("start the drive's ladder program", "run");
    LineOptions lineOptions;
    int station = 1;
    AddLineOptions(app, lineOptions);
    app.add_option("--station", station, "the station")->required()->check(CLI::Range(1, 254));
    int status = kExitOk;
    if (!ParseCommand(app, args, status)) return status;
    Line line;
    if (!line.Open(lineOptions)) return kExitFailed;
    // A drive whose run commands do not come from the PLC (1-00 not 3) takes the run and does
    // nothing with it: say so instead.
    DriveOutcome o = line.service.Exchange(ReadParameter(station, {1, 0}));
    if (o != DriveOutcome::Ok) return line.Fail(o, station);
    if (const int source = line.service.Word(0); source != 3) {
        char text[200];
        std::snprintf(text, sizeof text, "station %03d: the drive's PLC ladder is disabled (1-00 is %d, not 3). ",
                      station, source);
        return CliFail(text + ResText(res::kStrEnablePlcHint));
    }
    o = line.service.RunLadder(station, true);
    if (o != DriveOutcome::Ok) return line.Fail(o, station);
    return kExitOk;
}
int RunStop(const std::vector<std::string>& args) {
    return RunOneStation(args, "stop", "stop the drive's ladder program",
                         [](DriveService& s, int station) { return s.RunLadder(station, false); });
}
int RunClear(const std::vector<std::string>& args) {
    return RunOneStation(args, "clear-ladder", "clear the drive's ladder program",
                         [](DriveService& s, int station) { return s.ClearLadder(station); });
}

// ---- backup and restore ------------------------------------------------------------------------

constexpr const char* kBackupParams = "parameters.vdx";
constexpr const char* kBackupLadder = "ladder.plc";

int RunBackup(const std::vector<std::string>& args) {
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
    std::error_code error;
    std::filesystem::create_directories(dir, error);
    if (!std::filesystem::is_directory(dir)) return CliFail(dir + ": cannot make the folder");
    Line line;
    if (!line.Open(lineOptions)) return kExitFailed;
    StationIdentity id;
    ParameterValues values{};
    DriveOutcome o = ReadSet(line, station, id, values);
    if (o != DriveOutcome::Ok) return line.Fail(o, station);
    auto program = std::make_unique<LadderProgram>();
    o = ReadProgram(line, station, password, *program);
    if (o != DriveOutcome::Ok) return line.Fail(o, station);
    const std::string params = (std::filesystem::path(dir) / kBackupParams).string();
    const std::string ladder = (std::filesystem::path(dir) / kBackupLadder).string();
    const int outside = ReportOutOfRange(station, values);
    if (SaveSet(params, id, values) != kExitOk || SaveProgram(ladder, *program, id.modelCode) != kExitOk)
        return kExitFailed;
    std::printf("station %03d: %s, %s\n", station, params.c_str(), ladder.c_str());
    if (outside) return CliFail(params + ": written as read, but " + std::to_string(outside) +
                                (outside == 1 ? " value is" : " values are") + " outside the range a drive holds");
    return kExitOk;
}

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
    const std::string paramPath = (std::filesystem::path(dir) / kBackupParams).string();
    const std::string ladderPath = (std::filesystem::path(dir) / kBackupLadder).string();
    if (!LoadFile(paramPath, DocumentKind::InverterParameters, params, &paramNotes) ||
        !LoadFile(ladderPath, DocumentKind::PlcLadder, ladder, &ladderNotes))
        return kExitFailed;
    const std::vector<std::string> odd = RecordProblems(*ladder.program);
    ladderNotes.insert(ladderNotes.end(), odd.begin(), odd.end());
    if (!FitForWrite(paramPath, paramNotes, &params, c.force) || !FitForWrite(ladderPath, ladderNotes, nullptr, c.force))
        return kExitFailed;
    if (const DoubleUseResult used = CheckDoubleUse(*ladder.program); used.usedTwice)
        return CliFail(ladderPath + ": " + used.message);
    Line line;
    if (!line.Open(lineOptions)) return kExitFailed;
    if (WriteParams(line, {station}, params, c) != kExitOk) return kExitFailed;
    return WriteProgram(line, {station}, *ladder.program, c);
}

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
const CliRegistration kClear({"clear-ladder", "clear-ladder --port PORT --station N", "clear the drive's ladder program",
                              RunClear});
const CliRegistration kBackup({"backup", "backup --port PORT --station N -o DIR [--password P]",
                               "save parameters, ladder and blocks of one drive", RunBackup});
const CliRegistration kRestore({"restore", "restore DIR --port PORT --station N [--verify] [--force]",
                                "write a backup back to one drive", RunRestore});

} // namespace

int RunDriveCompare(const std::vector<std::string>& args) { return RunDriveCompareImpl(args); }
