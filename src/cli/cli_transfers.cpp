// The transfers shared by the drive commands and the site commands.
#include "cli/cli_transfers.h"

#include "link/line_messages.h"
#include "link/link_settings.h"
#include "link/register_map.h"
#include "link/register_packing.h"
#include "model/res_text.h"
#include "params/nameplate_check.h"
#include "params/parameter_catalogue.h"
#include "ops/exchange_trace.h"
#include "res/string_ids.h"

#include <CLI/CLI.hpp>

#include <unistd.h>
#ifdef _WIN32
#include <windows.h>
#else
#include <signal.h>
#endif

#include <cerrno>
#include <chrono>
#include <cstring>
#include <cstdio>
#include <filesystem>
#include <map>

// ---- Ctrl+C ------------------------------------------------------------------------------------

namespace {
// All a handler touches: a signal may come on any thread, in the middle of anything.
std::atomic<bool> gInterrupted{false};
// Compilation stops on any platform where this flag would need a lock, since a handler that took a
// lock could block forever against the very thread it interrupted.
static_assert(std::atomic<bool>::is_always_lock_free, "the interrupt handler may only set a lock-free flag");

#ifdef _WIN32
// Claims only Ctrl+C and Ctrl+Break: returning TRUE tells Windows the event is handled, so the
// process keeps running and the transfer sees the flag. Any other console event returns FALSE and
// passes on to the next handler, which by default ends the process.
BOOL WINAPI OnConsoleControl(DWORD event) {
    if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT) return FALSE;
    gInterrupted.store(true);
    return TRUE;
}
#else
// C linkage, because the pointer goes to sigaction; the signal number is ignored, so SIGINT and
// SIGTERM both just raise the flag.
extern "C" void OnInterrupt(int) { gInterrupted.store(true); }
#endif
} // namespace

// Clears the flag before installing the handlers, so a Ctrl+C from an earlier transfer does not
// cancel the next one. The returned pointer refers to a namespace-level flag that lives as long as
// the program, and is what ProgressBar's stop_ polls.
const std::atomic<bool>* CatchInterrupt() {
    gInterrupted.store(false);
#ifdef _WIN32
    ::SetConsoleCtrlHandler(OnConsoleControl, TRUE);
#else
    struct sigaction action {};
    action.sa_handler = OnInterrupt;
    sigemptyset(&action.sa_mask);
    // SA_RESTART resumes system calls the signal interrupted instead of failing them with EINTR,
    // so a port read in progress is not reported as an error; the stop is noticed at the next
    // progress callback instead. SIGTERM gets the same orderly stop as Ctrl+C.
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGINT, &action, nullptr);
    ::sigaction(SIGTERM, &action, nullptr);
#endif
    // Callers poll this flag; nothing here resets it again until the next call.
    return &gInterrupted;
}

// ---- the line ----------------------------------------------------------------------------------


void AddLineOptions(CLI::App& app, LineOptions& line) {
    // CLI11 treats an empty string from the validator as acceptance, so CheckPortText returns the
    // complaint text for a port it refuses.
    app.add_option("--port", line.port, "COM1..COM8, a device path or tcp://HOST:PORT")
        ->required()
        ->check(CLI::Validator([](std::string& text) { return CheckPortText(text); }, "PORT"));
    // Only these four rates are accepted; anything else is a usage error before a port is touched.
    app.add_option("--baud", line.baud, "4800, 9600, 19200 or 38400")
        ->check(CLI::IsMember({4800, 9600, 19200, 38400}));
    // As a site file's bus has them: the drives' communication settings (13-02, 13-03) must match.
    app.add_option("--data-bits", line.dataBits, "7 or 8 (default 8)")->check(CLI::IsMember({7, 8}));
    // CheckedTransformer both maps the word to its kParity constant and refuses any word not in
    // the map.
    app.add_option("--parity", line.parity, "none, odd or even (default none)")
        ->transform(CLI::CheckedTransformer(std::map<std::string, int>{{"none", kParityNone}, {"odd", kParityOdd},
                                                                         {"even", kParityEven}}));
    // The text "1" or "2" becomes the stop-bit constant the link settings expect.
    app.add_option("--stop-bits", line.stopBits, "1 or 2 (default 1)")
        ->transform(CLI::CheckedTransformer(std::map<std::string, int>{{"1", kOneStopBit}, {"2", kTwoStopBits}}));
    app.add_flag("--trace", line.trace, "print every exchange decoded on standard error");
    app.add_flag("--one-by-one", line.oneByOne, "read parameters one request each");
    // Left at 0 when not given, and Line::Open only overrides the probe silence when the value is
    // above 0, so the link keeps its own derived time-out.
    app.add_option("--probe-timeout", line.probeTimeout,
                   "MS a probe listens to silence before a station counts as absent (1..500; default: from "
                   "the baud rate and the replies seen)")
        ->check(CLI::Range(1, 500));
}

namespace {
// The label a progress line shows for a phase; Probe is shown as "scan". The closing empty return
// covers a value outside the enum.
const char* PhaseName(TransferPhase phase) {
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
} // namespace

// Bars are drawn by default only when standard error is a terminal, so a redirected log does not
// fill with carriage-return lines.
bool ProgressBar::DefaultShown() { return isatty(2) != 0; }

// The closure captures this, so the bar must outlive the transfer that calls it; each caller keeps
// the bar in the transfer's scope. Returning false asks the transfer to stop, and the stop flag is
// checked even when the bar is hidden. Example: step 15 of total 60 fills 15*30/60 = 7 '#' and 23
// '.'; a total of 0 leaves it empty instead of dividing by zero.
ProgressFn ProgressBar::Callback(int station) {
    return [this, station](const TransferStep& s) {
        if (stop_ && stop_->load()) return false;
        if (!shown_) return true;
        const int width = 30, filled = s.total ? s.step * width / s.total : 0;
        // The step names the station it works on: a scan moves through them.
        const int at = s.station ? s.station : station;
        // "station %03d" is 11 characters; the broadcast label is padded to the same 11 so the
        // phase column stays in place.
        char who[16];
        if (at == kBroadcastStation) std::snprintf(who, sizeof who, "broadcast  ");
        else std::snprintf(who, sizeof who, "station %03d", at);
        // The leading \r returns to column 0 so each call overwrites the last line; %-16s fits the
        // longest phase name, "encoder compares", exactly.
        std::fprintf(stderr, "\r%s %-16s [%s%s] %3d/%d", who, PhaseName(s.phase),
                     std::string(static_cast<std::size_t>(filled), '#').c_str(),
                     std::string(static_cast<std::size_t>(width - filled), '.').c_str(), s.step, s.total);
        // Remembers that a partial line is on screen, so Done knows to clear it.
        dirty_ = true;
        return true;
    };
}

// \r then the ANSI erase-to-end-of-line sequence wipes the bar and leaves the cursor at column 0
// for the next message; nothing is written if no bar was drawn.
void ProgressBar::Done() {
    if (dirty_) std::fprintf(stderr, "\r\033[K");
    dirty_ = false;
}

bool Line::Open(const LineOptions& line, std::string* why) {
    options = line;
    LinkSettings settings;
    settings.baudRate = line.baud;
    settings.dataBits = line.dataBits;
    settings.parity = line.parity;
    settings.stopBits = line.stopBits;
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
    // Applied whether or not the open succeeded, and only when the user gave a time-out.
    if (line.probeTimeout > 0) comm.SetProbeSilence(std::chrono::milliseconds(line.probeTimeout));
    // Success needs both an open port and a running reader thread; the trace printer is installed
    // only then.
    if (result == OpenPortResult::Opened && comm.StartReader()) {
        if (line.trace)
            service.SetTrace([](const RequestFrame& request, const CommPg& c) {
                std::fprintf(stderr, "%s\n", DescribeExchange(request, c).c_str());
            });
        return true;
    }
    std::string text;
    // The cause is picked from how far the open got: opened but no reader thread, opened but
    // set-up refused, or not opened at all.
    if (result == OpenPortResult::Opened) {
        text = ResText(res::kStrThreadOpenFail);
    } else if (result == OpenPortResult::SetupFailed) {
        text = ResText(res::kStrLinkProtocolFail);
    } else {
        char buffer[120];
        std::snprintf(buffer, sizeof buffer, ResText(res::kStrPortOpenFail).c_str(), com);
        // A device path leaves com at 0, and the numbered message would then name port 0, so a
        // fixed text is used instead.
        text = com ? buffer : "Port is open fail";
    }
    // The link's own error detail is added only when it recorded one.
    if (!comm.OpenError().empty()) text += ": " + PortFailureDetail(comm);
    // A site's reports name the bus beside the reason.
    if (why) *why = text;
    else CliFail(bus.empty() ? text : "bus " + bus + ": " + text);
    return false;
}

// Example: station 7 gives "station 007", or "bus B1 station 007" when bus is "B1".
std::string Line::Who(int station) const {
    char name[32];
    std::snprintf(name, sizeof name, "station %03d", station);
    return bus.empty() ? std::string(name) : "bus " + bus + " " + name;
}

// Timeouts and bad frames take the link's detail for the station; an exception reply maps its code
// to a message, falling back to the general communication error when the code has no message (id
// 0).
std::string Line::FailText(DriveOutcome outcome, int station) {
    std::string text;
    switch (outcome) {
    case DriveOutcome::Ok: return "";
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
    if (text.rfind(ResText(res::kStrStation) + " ", 0) == 0) return bus.empty() ? text : "bus " + bus + " " + text;
    return Who(station) + ": " + text;
}

// Returns CliFail's value, which callers pass on as their exit code; Ok reports nothing.
int Line::Fail(DriveOutcome outcome, int station) {
    if (outcome == DriveOutcome::Ok) return kExitOk;
    return CliFail(FailText(outcome, station));
}

// Dropped picks between a dropped connection and a vanished device. The path the link opened is
// named, or the --port text when none was recorded. A trailing full stop is cut so the text fits
// in the parentheses: "... vanished." becomes "the line is lost (... vanished)".
std::string Line::LostText() const {
    char text[300];
    std::snprintf(text, sizeof text, ResText(comm.Dropped() ? res::kStrConnectionDropped : res::kStrDeviceVanished).c_str(),
                  comm.OpenedPath().empty() ? options.port.c_str() : comm.OpenedPath().c_str());
    std::string detail = text;
    if (!detail.empty() && detail.back() == '.') detail.pop_back();
    return "the line is lost (" + detail + ")";
}

// One text for each way a probe can miss a station; None gives an empty text.
std::string Line::ProbeMissText(const ProbeFinding& finding, int station) const {
    char text[200];
    switch (finding.miss) {
    case ProbeMiss::None: return "";
    case ProbeMiss::Silent: return "missing: no answer";
    case ProbeMiss::Late:
        return "no answer in time: its reply came only after the time-out (a slow drive or device server; "
               "nothing was read)";
    case ProbeMiss::OtherStation:
        std::snprintf(text, sizeof text, "a reply came from station %03d instead (a wrong address, or two drives "
                                         "on one); nothing was read", finding.otherStation);
        return text;
    case ProbeMiss::Garbled:
        std::snprintf(text, sizeof text, "%s", ExchangeFailureDetail(comm, station).c_str());
        return std::string("no good answer: ") + text;
    case ProbeMiss::LineLost: return LostText();
    }
    return "";
}

// Code 0 means no fault and gives an empty label; a code without a known text is shown through the
// unknown-fault format with its number.
std::string FaultLabel(int code) {
    if (code == 0) return "";
    const std::string text = FaultText(code);
    if (!text.empty()) return text;
    char unknown[40];
    std::snprintf(unknown, sizeof unknown, ResText(res::kStrUnknownFault).c_str(), code);
    return unknown;
}

// The --stations text of a command; false after the usage message naming it.
bool StationsOf(const std::string& text, std::vector<int>& stations, bool broadcastOffered) {
    // Strict parsing: any text that is not a list of stations 1..254 is a usage error here.
    if (ParseStationsStrict(text, stations)) return true;
    std::string why = "--stations: \"" + Escaped(text) + "\" is not a list of stations 1..254 such as 1,3,5-12";
    // find_first_not_of gives npos for an empty string as well, so the empty check keeps the
    // --broadcast hint to texts made only of zeros, such as "0" or "00", and only for commands
    // that offer broadcast.
    if (broadcastOffered && text.find_first_not_of("0") == std::string::npos && !text.empty())
        why += " (use --broadcast to write to every drive at once)";
    // kExitUsage marks a wrong command line rather than a failed transfer.
    CliFail(why, kExitUsage);
    return false;
}

// ---- parameter sets ----------------------------------------------------------------------------


std::int32_t ValueIn(const ParameterValues& values, ParameterCode code) {
    return values[static_cast<std::size_t>(ReadOrderIndex(code))];
}

// The value is shown in the display format its parameter has.
std::string ValueText(ParameterCode code, std::int32_t value) { return FormatValue(value, FormatOf(code)); }

// Read values outside their parameter's range, each on standard error with its code: a drive
// refuses such values, so one read most likely came from somewhere else. Returns how many.
int ReportOutOfRange(const Line& line, int station, const ParameterValues& values) {
    int count = 0;
    const auto& order = ParameterReadOrder();
    for (std::size_t i = 0; i < order.size(); ++i) {
        // CheckLimits true means the value lies in range, so nothing is reported for it.
        if (CheckLimits(order[i], values[i])) continue;
        ++count;
        char text[160];
        std::snprintf(text, sizeof text, ResText(res::kStrOutOfRangeTip).c_str(), CodeName(order[i]).c_str(),
                      ValueText(order[i], values[i]).c_str(), LimitsText(order[i]).c_str());
        // Each report names the program, the station (and bus) and the parameter's name after the
        // tip.
        std::fprintf(stderr, "kelmora-cli: %s: %s (%s)\n", line.Who(station).c_str(), text, ParameterName(order[i]).c_str());
    }
    return count;
}

// The version and model come with the parameters (15-01, 15-00): no reads of their own.
DriveOutcome ReadSet(Line& line, int station, StationIdentity& id, ParameterValues& values) {
    // The bar lives only for this read.
    ProgressBar bar(line.bars, line.stop);
    ParameterReadOptions options;
    options.oneByOne = line.options.oneByOne;
    const DriveOutcome o = line.service.ReadParameters(station, -1, values, bar.Callback(station), options);
    if (o == DriveOutcome::Ok) {
        // The identity is filled only after a good read; on any failure id is left as it was.
        id.version = values[static_cast<std::size_t>(ReadOrderIndex({15, 1}))];
        id.modelCode = values[static_cast<std::size_t>(ReadOrderIndex({15, 0}))];
    }
    return o;
}


// The document is first reset to the model's defaults, so every row outside the read order keeps a
// default, and then each read value goes into its row. errno is cleared so that whatever it holds
// after the save comes from the save, for SaveFailureText. Returns an exit code.
int SaveSet(const std::string& path, const StationIdentity& id, const ParameterValues& values) {
    ParameterFile file;
    file.header.kind = DocumentKind::InverterParameters;
    file.header.modelCode = id.modelCode;
    ResetParameterDocument(*file.params, id.modelCode, file.header.Use50HzDefaults);
    const auto& order = ParameterReadOrder();
    for (std::size_t i = 0; i < order.size(); ++i) file.params->set.Row(order[i]).setting = values[i];
    errno = 0;
    const FileResult r = SaveParameterDocument(path, file.header, *file.program, *file.params);
    if (!r.Ok()) return CliFail(path + ": " + SaveFailureText(r));
    return kExitOk;
}

// Loads path as a file of kind. notes gets what the loader had to say about it: everything a load
// changed against the file, a truncation, an older version's conversion.
bool LoadFile(const std::string& path, DocumentKind kind, ParameterFile& file, std::vector<std::string>* notes,
              std::string* why) {
    // With why given, the message is handed back unprinted; without it, it is reported here.
    // Either way the load counts as refused.
    const auto refuse = [&](const std::string& text) {
        if (why) *why = path + ": " + text;
        else CliFail(path + ": " + text);
        return false;
    };
    std::string reason;
    const LoadResult result = LoadParameterDocument(path, file.header, *file.program, *file.params, reason);
    // A failed load prefers the loader's reason; with no reason but a byte count, the file's size
    // is named; then the result's message, or the not-our-format text when it has none.
    if (!result.Ok()) {
        // A file too large to be one of ours says its size, not that it would not open.
        if (reason.empty() && result.fileBytes) return refuse(TooLargeText(result.fileBytes));
        return refuse(!reason.empty() ? reason : ResText(result.messageId ? result.messageId : res::kStrNotOurFileFormat));
    }
    // A file of another kind is refused, and so is a comparison document when a parameter file is
    // wanted; the message names what the caller asked for.
    if (file.header.kind != kind || (kind == DocumentKind::InverterParameters && file.params->IsComparison()))
        return refuse(kind == DocumentKind::PlcLadder ? "not a ladder program (.plc)" : "not a parameter file (.vdx or .txt)");
    // notes gets the loader's changes, plus one line when the file came from an older version.
    if (notes) {
        *notes = result.changes;
        if (result.converted) notes->push_back("written by an older version of the program and converted on load");
    }
    return true;
}

// What a write would send that no drive takes: values outside their parameter's range (a register
// holds 0..65535 besides). Found before the first request, so a write never stops half-way on them.
std::vector<std::string> ValuesOutOfRange(const ParameterSet& set) {
    // A value passes only when it is within its parameter's limits and fits one 16-bit register:
    // -1 fails even where the limits would allow it. A parameter with no limits text is shown
    // against 0..65535. Nameplate problems follow the range problems.
    std::vector<std::string> out;
    for (ParameterCode code : ParameterWriteOrder()) {
        const std::int32_t v = set.Row(code).setting;
        if (CheckLimits(code, v) && v >= 0 && v <= 0xFFFF) continue;
        const std::string range = LimitsText(code);
        out.push_back(CodeName(code) + " " + ParameterName(code) + ": " + ValueText(code, v) + " is outside " +
                      (range.empty() ? std::string("0..65535") : range));
    }
    for (std::string& why : NameplateProblems(set)) out.push_back(std::move(why));
    return out;
}

// Function block settings no editor dialog can make: a mode, time base, input or unit out of its
// list, or a decimal digit above 9 in a number. A drive stores them as they come and then runs a
// timer of "mode 15"; a damaged file is the only way to get them.
std::vector<std::string> RecordProblems(const LadderProgram& program) {
    // check adds one line per failed test, naming the block by its kind's letter and number with
    // the offending value.
    std::vector<std::string> out;
    const auto check = [&](FunctionBlockKind kind, int n, bool ok, const char* what, int value) {
        if (ok) return;
        out.push_back(std::string(1, kFunctionBlockLetters[static_cast<std::size_t>(kind)]) + std::to_string(n) + ": " +
                      what + " " + std::to_string(value) + " is not one the block's dialog offers");
    };
    // The decimal digits of bytes [from, to) and of the named nibbles.
    const auto digits = [&](FunctionBlockKind kind, int n, int from, int to, std::initializer_list<int> highNibbles,
                            std::initializer_list<int> lowNibbles) {
        // Every byte in [from, to) must hold two decimal digits, and each listed byte's named
        // nibble one: 0x3A fails on its low nibble, 10. The report names the range's first byte,
        // not the byte that failed.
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
    // Only the blocks a drive takes are checked. A timer's mode must be 1..7 and its time base in
    // the dialog's range; the second time base is checked only in mode 7. Bytes 2..5 hold its
    // digits.
    for (int n = 1; n <= kReachableBlocks[static_cast<std::size_t>(K::Timer)]; ++n) {
        const TimerRecord& r = program.blocks.Timer(n);
        check(K::Timer, n, r.Mode() >= 1 && r.Mode() <= 7, "mode", r.Mode());
        check(K::Timer, n, r.TimeBase1() >= kTimeBase100ms && r.TimeBase1() <= kTimeBase1min, "time base", r.TimeBase1());
        if (r.Mode() == 7)
            check(K::Timer, n, r.TimeBase2() >= kTimeBase100ms && r.TimeBase2() <= kTimeBase1min, "time base 2",
                  r.TimeBase2());
        digits(K::Timer, n, 2, 6, {}, {});
    }
    // A counter's mode must be 1..4, with digits in bytes 2..3.
    for (int n = 1; n <= kReachableBlocks[static_cast<std::size_t>(K::Counter)]; ++n) {
        check(K::Counter, n, program.blocks.Counter(n).Mode() >= 1 && program.blocks.Counter(n).Mode() <= 4, "mode",
              program.blocks.Counter(n).Mode());
        digits(K::Counter, n, 2, 4, {}, {});
    }
    // An analog compare needs mode 1..3, input 1..7 and unit 0..3; both nibbles of byte 6 are
    // listed, so byte 6 is checked in full besides bytes 2..5.
    for (int n = 1; n <= kReachableBlocks[static_cast<std::size_t>(K::AnalogCompare)]; ++n) {
        const AnalogCompareRecord& r = program.blocks.AnalogCompare(n);
        check(K::AnalogCompare, n, r.Mode() >= 1 && r.Mode() <= 3, "mode", r.Mode());
        check(K::AnalogCompare, n, r.Source() >= 1 && r.Source() <= 7, "input V", r.Source());
        check(K::AnalogCompare, n, r.Unit() >= 0 && r.Unit() <= 3, "unit", r.Unit());
        digits(K::AnalogCompare, n, 2, 6, {6}, {6});
    }
    // An encoder compare's mode is checked only against 2 from above; its digits are in bytes 2..5
    // and the whole of byte 10.
    for (int n = 1; n <= kReachableBlocks[static_cast<std::size_t>(K::EncoderCompare)]; ++n) {
        check(K::EncoderCompare, n, program.blocks.EncoderCompare(n).Mode() <= 2, "mode",
              program.blocks.EncoderCompare(n).Mode());
        digits(K::EncoderCompare, n, 2, 6, {10}, {10});
    }
    // Both frequency sources of a control block must not go past V5; digits are in bytes 2..9 and
    // the whole of bytes 14 and 15.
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
    // Every loader note is printed, marked damaged unless force.
    for (const std::string& note : notes)
        std::fprintf(stderr, "kelmora-cli: %s: %s%s\n", path.c_str(), force ? "" : "damaged: ", Escaped(note).c_str());
    // With no parameter file (a ladder write), only the notes are weighed.
    const std::vector<std::string> values = params ? ValuesOutOfRange(params->params->set) : std::vector<std::string>{};
    for (const std::string& v : values)
        std::fprintf(stderr, "kelmora-cli: %s: %s\n", path.c_str(), Escaped(v).c_str());
    // Out-of-range values are refused even with force, and are checked before the notes, so a file
    // with both is refused for its values.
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
    // The callback declines when no password was given or the text is not a number 0..65535; a
    // declined prompt comes back as Cancelled.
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
    ProgressBar bar(line.bars, line.stop);
    const DriveOutcome o = line.service.ReadLadder(station, program, bar.Callback(station));
    // The connectors are rebuilt only from a program read in full.
    if (o == DriveOutcome::Ok) RefreshConnectors(program);
    return o;
}

// A ladder file carries the model of the drive it came from (15-00).
int SaveProgram(const std::string& path, const LadderProgram& program, int modelCode) {
    // Only the kind and model are set in the header; the program is saved as given. Returns an
    // exit code.
    DocumentHeader header;
    header.kind = DocumentKind::PlcLadder;
    header.modelCode = modelCode;
    errno = 0;
    const FileResult r = SaveLadderDocument(path, header, program);
    if (!r.Ok()) return CliFail(path + ": " + SaveFailureText(r));
    return kExitOk;
}

// The words the drive holds for a program, for telling whether two programs differ there.
bool SameLadderOnDrive(const LadderProgram& a, const LadderProgram& b) {
    // Programs are compared as the packed words each ladder block sends, so a difference the drive
    // does not store does not count.
    for (int n = 1; n <= kLadderBlocks; ++n)
        if (PackLadderBlock(a, n) != PackLadderBlock(b, n)) return false;
    return true;
}

bool SameBlocksOnDrive(const LadderProgram& a, const LadderProgram& b, int upperLimit) {
    // Kinds 0..4 are walked by their enum values, which also index kReachableBlocks; only the
    // words a kind transfers are compared, and both records are packed with the same upper limit.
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

// Example: dir "backup", station 7 and "vdx" give backup/station-007.vdx, joined with the
// platform's separator.
std::string StationPath(const std::string& dir, int station, const char* extension) {
    char name[40];
    std::snprintf(name, sizeof name, "station-%03d.%s", station, extension);
    return (std::filesystem::path(dir) / name).string();
}

// ---- write -------------------------------------------------------------------------------------


// Station 0: every drive takes the writes, none answers.
bool Broadcast(const std::vector<int>& stations) { return stations.size() == 1 && stations[0] == kBroadcastStation; }

// Before a broadcast, every station kFirstStation..kLastStation is scanned and each one that
// answers is listed with its model and version. A drive with no readable identity counts as
// another model. force sends anyway, after the list is printed; otherwise no answer at all, or any
// mismatch, refuses the broadcast.
bool BroadcastFits(Line& line, int modelCode, bool force) {
    std::vector<int> all;
    for (int s = kFirstStation; s <= kLastStation; ++s) all.push_back(s);
    std::vector<int> answered;
    {
        // The bar sits in its own block so it is gone before the identity lines are printed.
        ProgressBar bar(line.bars, line.stop);
        bool cancelled = false;
        answered = line.service.Scan(all, bar.Callback(0), &cancelled);
        // The comma operator reports through CliFail and still returns false.
        if (cancelled) return CliFail("cancelled during the scan, nothing written"), false;
    }
    int other = 0;
    for (int station : answered) {
        StationIdentity id;
        const DriveOutcome o = line.service.ReadIdentity(station, id);
        if (o != DriveOutcome::Ok) {
            ++other;
            std::printf("%s: no identity: %s\n", line.Who(station).c_str(), line.FailText(o, station).c_str());
            continue;
        }
        const bool fits = id.modelCode == modelCode;
        other += !fits;
        std::printf("%s: %s %s%s\n", line.Who(station).c_str(), ModelLabel(id.modelCode).c_str(),
                    VersionText(static_cast<std::uint16_t>(id.version)).c_str(),
                    fits ? "" : ("  another model than the file's " + ModelLabel(modelCode)).c_str());
    }
    if (force) return true;
    if (answered.empty())
        return CliFail("not broadcast: no drive answered the scan (--force sends it all the same)"), false;
    if (other)
        return CliFail("not broadcast: " + std::to_string(other) + (other == 1 ? " drive is" : " drives are") +
                       " not of the file's model " + ModelLabel(modelCode) + " (--force writes every drive all the same)"),
               false;
    return true;
}

namespace {

// A step of a write in words: "3-04 Deceleration Time #1 (Seconds)", "ladder block 4", "timer T3".
std::string StepName(const TransferStep& step) {
    // Example: the Timers phase at step 3 names timer block 3 with the timer letter.
    const auto block = [&](FunctionBlockKind kind, const char* what) {
        return std::string(what) + " " + kFunctionBlockLetters[static_cast<std::size_t>(kind)] + std::to_string(step.step);
    };
    switch (step.phase) {
    // A parameter step is named by its code and parameter name; a probe step has no name and gives
    // an empty text.
    case TransferPhase::Parameters: return CodeName(step.code) + " " + ParameterName(step.code);
    case TransferPhase::Ladder: return "ladder block " + std::to_string(step.step);
    case TransferPhase::Timers: return block(FunctionBlockKind::Timer, "timer");
    case TransferPhase::Counters: return block(FunctionBlockKind::Counter, "counter");
    case TransferPhase::AnalogCompares: return block(FunctionBlockKind::AnalogCompare, "analog compare");
    case TransferPhase::EncoderCompares: return block(FunctionBlockKind::EncoderCompare, "encoder compare");
    case TransferPhase::ControlBlocks: return block(FunctionBlockKind::ControlBlock, "control block");
    case TransferPhase::Probe: break;
    }
    return "";
}

// How far a write that stopped got, and what the drive holds now. total counts the writes it was
// to make; what names them ("parameters", "blocks"); mine and theirs the two halves of the mix.
std::string ReachText(const WriteReach& r, int total, const char* what, const char* mix) {
    // Nothing confirmed: only the first step may have landed. Otherwise, for example taken 12 of
    // 40, the text names the 12th as the last one taken, then the one sent without a reply when
    // there was one.
    if (r.taken == 0)
        return StepName(r.unanswered) + ", the first, was sent and not confirmed: the drive may hold it, the rest is as it was";
    std::string text = "the drive took " + std::to_string(r.taken) + " of the " + std::to_string(total) + " " + what +
           ", the last " + StepName(r.lastTaken);
    if (r.unconfirmed) text += "; " + StepName(r.unanswered) + " was sent and not confirmed";
    return text + "; it now holds a mix of " + mix;
}

// Before a station: a lost line or Ctrl+C ends the write there, each station left named. True
// then, with failed counted up.
bool EndedBefore(Line& line, const std::vector<int>& stations, std::size_t from, int& failed, const WriteChoices& c) {
    // A lost line is checked before Ctrl+C, so a line that drops is reported as lost.
    std::string why;
    if (line.Lost()) why = line.LostText();
    else if (line.Stopped()) why = "stopped (Ctrl+C) before it was reached";
    else return false;
    // Every station from this one on is reported and counted as failed, none of them touched.
    for (std::size_t k = from; k < stations.size(); ++k) {
        CliFail(line.Who(stations[k]) + ": not written: " + why);
        ++failed;
    }
    if (c.outcome) {
        c.outcome->why = "not written: " + why;
        // Only a Ctrl+C marks the outcome as interrupted; an earlier interruption stays marked.
        c.outcome->interrupted = c.outcome->interrupted || !line.Lost();
    }
    return true;
}

// A station that failed before anything was written to it.
void FailedBefore(Line& line, DriveOutcome o, int station, const WriteChoices& c) {
    std::string why;
    if (o == DriveOutcome::Cancelled) {
        why = "stopped (Ctrl+C) before anything was written to it";
        CliFail(line.Who(station) + ": " + why);
        if (c.outcome) c.outcome->interrupted = true;
    } else {
        why = line.FailText(o, station);
        CliFail(why);
        why = "nothing written: " + why;
    }
    if (c.outcome) c.outcome->why = why;
}

// A write that stopped part-way: the cause, then how far it got.
void FailedDuring(Line& line, DriveOutcome o, int station, const std::string& reach, const WriteChoices& c) {
    const bool cancelled = o == DriveOutcome::Cancelled;
    if (!cancelled) line.Fail(o, station);
    const std::string why = (cancelled ? "stopped (Ctrl+C) part-way through the write: " : "the write stopped part-way: ") + reach;
    CliFail(line.Who(station) + ": " + why);
    if (c.outcome) {
        c.outcome->why = why;
        c.outcome->interrupted = c.outcome->interrupted || cancelled;
        c.outcome->partWritten = true;
    }
}

// The write went through; the read that was to verify it did not.
void FailedVerify(Line& line, DriveOutcome o, int station, const WriteChoices& c) {
    std::string why;
    if (o == DriveOutcome::Cancelled) {
        why = "written; stopped (Ctrl+C) during the verify read, so not verified";
        if (c.outcome) c.outcome->interrupted = true;
    } else {
        why = "the write went through, the verify read failed: " + line.FailText(o, station);
    }
    CliFail(line.Who(station) + ": " + why);
    if (c.outcome) c.outcome->why = why;
}

} // namespace

// Writes one parameter file to each station in turn, or to all at once by broadcast. A failure at
// one station counts it and goes on to the next; only a lost line or Ctrl+C ends the loop early.
// Returns kExitFailed when any station failed.
int WriteParams(Line& line, const std::vector<int>& stations, const ParameterFile& file, const WriteChoices& c) {
    const ParameterSet& set = file.params->set;
    const auto valueOf = [&](ParameterCode code) { return set.Row(code).setting; };
    const auto& order = ParameterWriteOrder();
    if (Broadcast(stations)) {
        // Every value was checked against its range, which the version conversions never change.
        ProgressBar bar(line.bars, line.stop);
        WriteReach reach;
        ParameterWriteOptions options;
        options.reach = &reach;
        // No drive answers a broadcast, so no version can be read; kVersionRuleThreshold stands in
        // for the drive's version.
        const DriveOutcome o =
            line.service.WriteParameters(kBroadcastStation, kVersionRuleThreshold, valueOf, bar.Callback(0), options);
        bar.Done();
        if (o == DriveOutcome::Cancelled) {
            if (c.outcome) c.outcome->interrupted = true;
            // The count of parameters sent comes from reach; with none taken, no mix is claimed.
            return CliFail("every station (broadcast): stopped (Ctrl+C) after sending " + std::to_string(reach.taken) +
                           " of the " + std::to_string(kParameterWriteCount) + " parameters" +
                           (reach.taken ? ", the last " + StepName(reach.lastTaken) +
                                              "; every drive now holds a mix of the file's and its earlier parameters"
                                        : ""));
        }
        if (o != DriveOutcome::Ok) return line.Fail(o, kBroadcastStation);
        // A broadcast gets no reply, so success means sent, not confirmed.
        std::printf("every station (broadcast): sent, not confirmed\n");
        return kExitOk;
    }
    int failed = 0;
    for (std::size_t k = 0; k < stations.size(); ++k) {
        const int station = stations[k];
        if (EndedBefore(line, stations, k, failed, c)) break;
        StationIdentity id;
        ParameterValues current{};
        // Dry run, --only-changed and backup need the drive's current values; otherwise the
        // identity alone supplies the version for AdjustWriteValue.
        const bool needCurrent = c.dryRun || c.onlyChanged || !c.backup.empty();
        DriveOutcome o = needCurrent ? ReadSet(line, station, id, current) : line.service.ReadIdentity(station, id);
        if (o != DriveOutcome::Ok) {
            FailedBefore(line, o, station, c), ++failed;
            continue;
        }
        // The backup is saved before anything is sent; a failed save skips the station unwritten.
        if (!c.backup.empty() && SaveSet(StationPath(c.backup, station, "vdx"), id, current) != kExitOk) {
            ++failed;
            continue;
        }
        ParameterWriteOptions options;
        // Without --only-changed every parameter is sent; with it all start unsent and each
        // changed one is switched on below.
        options.only.assign(order.size(), !c.onlyChanged);
        int changes = 0;
        for (std::size_t i = 0; i < order.size(); ++i) {
            // Without current values the loop ends at once, leaving changes at 0.
            if (!needCurrent) break;
            // Each value is compared as it would be sent to this drive's version, so a version
            // conversion alone does not count as a change.
            const std::int32_t sent = AdjustWriteValue(order[i], valueOf(order[i]), id.version);
            if (sent == ValueIn(current, order[i])) continue;
            ++changes;
            if (c.onlyChanged) options.only[i] = true;
            if (c.dryRun)
                std::printf("%s: %s %s: %s -> %s\n", line.Who(station).c_str(), CodeName(order[i]).c_str(),
                            ParameterName(order[i]).c_str(), ValueText(order[i], ValueIn(current, order[i])).c_str(),
                            ValueText(order[i], sent).c_str());
        }
        if (c.dryRun) {
            // The file's 15-00 is compared with the drive's model, and a mismatch fails the
            // station instead of printing a count.
            if (valueOf({15, 0}) != id.modelCode) {
                line.Fail(DriveOutcome::ModelMismatch, station), ++failed;
                continue;
            }
            std::printf("%s: %d %s would change\n", line.Who(station).c_str(), changes, changes == 1 ? "parameter" : "parameters");
            // differing counts stations a write would change.
            if (c.differing && changes) ++*c.differing;
            continue;
        }
        bool converted = false;
        // The notice below is printed whenever the write converted 3-11, even if the write then
        // failed.
        options.converted3_11 = [&] { converted = true; };
        WriteReach reach;
        options.reach = &reach;
        ProgressBar bar(line.bars, line.stop);
        o = line.service.WriteParameters(station, id.version, valueOf, bar.Callback(station), options);
        bar.Done();
        if (converted) std::fprintf(stderr, "kelmora-cli: %s: %s\n", line.Who(station).c_str(), ResText(res::kStrNewModuleNotice).c_str());
        if (o != DriveOutcome::Ok) {
            // A refusal before the first value (another model) wrote nothing; anything else may
            // have stopped in the middle.
            if (reach.taken == 0 && !reach.unconfirmed)
                FailedBefore(line, o, station, c);
            else
                FailedDuring(line, o, station,
                             ReachText(reach, c.onlyChanged ? changes : kParameterWriteCount,
                                       c.onlyChanged ? "parameters to write" : "parameters",
                                       "the file's parameters and its earlier ones"),
                             c);
            ++failed;
            continue;
        }
        if (c.verify) {
            // Every parameter of the write order is compared, not only those sent: with
            // --only-changed a value the first read got wrong would otherwise pass unseen.
            ParameterValues back{};
            // ReadSet also refreshes id from what the drive now holds.
            o = ReadSet(line, station, id, back);
            if (o != DriveOutcome::Ok) {
                FailedVerify(line, o, station, c), ++failed;
                continue;
            }
            int mismatches = 0;
            for (std::size_t i = 0; i < order.size(); ++i) {
                const std::int32_t sent = AdjustWriteValue(order[i], valueOf(order[i]), id.version);
                if (ValueIn(back, order[i]) == sent) continue;
                ++mismatches;
                // "wrote" marks a value that was sent; "file holds" one --only-changed left
                // unsent.
                std::fprintf(stderr, "kelmora-cli: %s: %s %s %s %s, reads %s\n", line.Who(station).c_str(),
                             CodeName(order[i]).c_str(), ParameterName(order[i]).c_str(),
                             options.only[i] ? "wrote" : "file holds", ValueText(order[i], sent).c_str(),
                             ValueText(order[i], ValueIn(back, order[i])).c_str());
            }
            // Any mismatch fails the station, each one already printed above.
            if (mismatches) {
                if (c.outcome)
                    c.outcome->why = "written, but " + std::to_string(mismatches) +
                                     (mismatches == 1 ? " value reads back other than written (above)"
                                                      : " values read back other than written (above)");
                ++failed;
                continue;
            }
        }
        // With --only-changed, the line adds how many were sent and, after a verify, that the full
        // set read back equal.
        if (c.onlyChanged)
            std::printf("%s: parameters written%s (%d %s sent%s)\n", line.Who(station).c_str(), c.verify ? " and verified" : "",
                        changes, changes == 1 ? "parameter" : "parameters",
                        c.verify ? (", all " + std::to_string(kParameterWriteCount) + " read back equal").c_str() : "");
        else
            std::printf("%s: parameters written%s\n", line.Who(station).c_str(), c.verify ? " and verified" : "");
    }
    // One failed station makes the whole command fail.
    return failed ? kExitFailed : kExitOk;
}

namespace {
// Every write of a program: the ladder blocks, then each kind of function block a drive takes.
int ProgramWrites() {
    // Ladder blocks plus each kind's reachable blocks; this is the total a program write's reach
    // is measured against.
    int total = kLadderBlocks;
    for (int n : kReachableBlocks) total += n;
    return total;
}
} // namespace

// Writes one ladder program to each station in turn, or to all by broadcast, in the same shape as
// WriteParams: identity first, then an optional model check, backup, dry run, write and verify. A
// failed station is counted and the next one tried.
int WriteProgram(Line& line, const std::vector<int>& stations, const LadderProgram& program, const WriteChoices& c) {
    if (Broadcast(stations)) {
        ProgressBar bar(line.bars, line.stop);
        WriteReach reach;
        // A broadcast program write has no password exchange and no model check.
        const DriveOutcome o = line.service.WriteLadder(kBroadcastStation, program, bar.Callback(0), &reach);
        bar.Done();
        if (o == DriveOutcome::Cancelled) {
            if (c.outcome) c.outcome->interrupted = true;
            return CliFail("every station (broadcast): stopped (Ctrl+C) after sending " + std::to_string(reach.taken) +
                           " of the " + std::to_string(ProgramWrites()) + " blocks" +
                           (reach.taken ? ", the last " + StepName(reach.lastTaken) +
                                              "; every drive now holds a mix of the file's ladder program and its earlier one"
                                        : ""));
        }
        if (o != DriveOutcome::Ok) return line.Fail(o, kBroadcastStation);
        std::printf("every station (broadcast): sent, not confirmed\n");
        return kExitOk;
    }
    int failed = 0;
    for (std::size_t k = 0; k < stations.size(); ++k) {
        const int station = stations[k];
        if (EndedBefore(line, stations, k, failed, c)) break;
        // The current program is read only for a dry run or a backup, and that read needs the
        // password.
        const bool needCurrent = c.dryRun || !c.backup.empty();
        auto current = std::make_unique<LadderProgram>();
        StationIdentity id;
        DriveOutcome o = line.service.ReadIdentity(station, id);
        if (o == DriveOutcome::Ok && needCurrent) o = ReadProgram(line, station, c.password, *current);
        if (o != DriveOutcome::Ok) {
            FailedBefore(line, o, station, c), ++failed;
            continue;
        }
        // A ladder's contacts and blocks mean what the model it was made for has: another model's
        // drive would run it with other inputs and limits.
        if (c.ladderModel && id.modelCode != c.ladderModel) {
            const std::string why = "not written: the ladder was made for model " + ModelLabel(c.ladderModel) +
                                    ", the drive is " + ModelLabel(id.modelCode);
            CliFail(line.Who(station) + ": " + why);
            if (c.outcome) c.outcome->why = why;
            ++failed;
            continue;
        }
        // The backup is saved before anything is sent; a failed save skips the station unwritten.
        if (!c.backup.empty() && SaveProgram(StationPath(c.backup, station, "plc"), *current, id.modelCode) != kExitOk) {
            ++failed;
            continue;
        }
        if (c.dryRun || c.verify) {
            // The frequency limits are read only when a comparison follows.
            if (const DriveOutcome o = line.service.Exchange(ReadFrequencyLimits(station)); o != DriveOutcome::Ok) {
                FailedBefore(line, o, station, c), ++failed;
                continue;
            }
        }
        // upperLimit is used only by the dry-run and verify comparisons, the two cases in which
        // the limits read above ran.
        const int upperLimit = line.service.Word(0);
        if (c.dryRun) {
            const bool same = SameOnDrive(program, *current, upperLimit);
            std::printf("%s: the ladder program and blocks %s\n", line.Who(station).c_str(),
                        same ? "are the same, nothing would change" : "differ and would be replaced");
            // differing counts stations whose program a write would replace.
            if (c.differing && !same) ++*c.differing;
            continue;
        }
        ProgressBar bar(line.bars, line.stop);
        WriteReach reach;
        o = line.service.WriteLadder(station, program, bar.Callback(station), &reach);
        bar.Done();
        if (o != DriveOutcome::Ok) {
            // None taken and nothing unconfirmed means the drive still holds its old program;
            // anything else may be a mix.
            if (reach.taken == 0 && !reach.unconfirmed)
                FailedBefore(line, o, station, c);
            else
                FailedDuring(line, o, station,
                             ReachText(reach, ProgramWrites(), "blocks", "the file's ladder program and its earlier one"), c);
            ++failed;
            continue;
        }
        if (c.verify) {
            auto back = std::make_unique<LadderProgram>();
            // The read back goes through the password check again.
            o = ReadProgram(line, station, c.password, *back);
            if (o != DriveOutcome::Ok) {
                FailedVerify(line, o, station, c), ++failed;
                continue;
            }
            // The comparison uses the same upper limit as the dry run, read before the write.
            if (!SameOnDrive(program, *back, upperLimit)) {
                CliFail(line.Who(station) + ": the program read back differs from the one written");
                if (c.outcome) c.outcome->why = "written, but the program read back differs from the one written";
                ++failed;
                continue;
            }
        }
        std::printf("%s: ladder program and blocks written%s\n", line.Who(station).c_str(), c.verify ? " and verified" : "");
    }
    // One failed station makes the whole command fail.
    return failed ? kExitFailed : kExitOk;
}
