// The transfers of the drive commands, shared by the one-bus commands (cli_drive.cpp) and the
// whole-site commands (cli_site.cpp): opening a line, reading and saving parameter sets and ladder
// programs, the checks of a file before it is written, and the writes with their verify.
#pragma once

#include "cli/cli_common.h"
#include "link/comm_pg.h"
#include "model/document_file.h"
#include "ops/drive_service.h"
#include "params/parameter_set.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace CLI {
class App;
}

// ---- Ctrl+C ------------------------------------------------------------------------------------

// From now on Ctrl+C (SIGINT and SIGTERM; on Windows the console's Ctrl+C, Ctrl+Break and close)
// only sets the flag returned: the transfers look at it before each exchange and stop there, and
// the command says how far it got.
const std::atomic<bool>* CatchInterrupt();
// A command stopped by Ctrl+C ends with the status a shell gives a program ended by it.
constexpr int kExitInterrupted = 130;

// ---- the line ----------------------------------------------------------------------------------

struct LineOptions {
    std::string port;
    int baud = 38400;
    int dataBits = 8;
    int parity = kParityNone;
    int stopBits = kOneStopBit;
    bool trace = false;
    bool oneByOne = false;
    int probeTimeout = 0;  // ms; 0 derives it from the line
};

void AddLineOptions(CLI::App& app, LineOptions& line);

// A bar on standard error when shown (by default when it is a terminal). A set stop flag cancels
// the transfer before its next step.
class ProgressBar {
public:
    explicit ProgressBar(bool shown = DefaultShown(), const std::atomic<bool>* stop = nullptr)
        : shown_(shown), stop_(stop) {}
    ~ProgressBar() { Done(); }
    ProgressFn Callback(int station);
    void Done();
    static bool DefaultShown();

private:
    bool shown_;
    const std::atomic<bool>* stop_;
    bool dirty_ = false;
};

struct Line {
    CommPg comm;
    DriveService service{comm};
    LineOptions options;
    // Set for the lines of a site: every message names the bus, and the work on several lines
    // at once draws no bars of its own.
    std::string bus;
    bool bars = ProgressBar::DefaultShown();
    const std::atomic<bool>* stop = nullptr;

    // Opens the port; false with the program's message (the text also in *why when given, and then
    // not printed).
    bool Open(const LineOptions& line, std::string* why = nullptr);
    // "station 003" or, on a site, "bus A station 003".
    std::string Who(int station) const;
    // The failure of an operation in the program's words.
    std::string FailText(DriveOutcome outcome, int station);
    // The same on standard error; kExitFailed.
    int Fail(DriveOutcome outcome, int station);
    // The serial device went away or the device server closed the connection: nothing goes
    // through any more, so no further drive is asked.
    bool Lost() const { return comm.Dropped() || comm.Vanished(); }
    // "the line is lost (tcp://10.0.0.5:4001: the connection was dropped.)"
    std::string LostText() const;
    // Ctrl+C came.
    bool Stopped() const { return stop && stop->load(); }
    // Why a probe found nobody at station: "missing: no answer", or what came instead.
    std::string ProbeMissText(const ProbeFinding& finding, int station) const;
};

// The fault beside its code: the table's text, "Fault N" for a code the table does not know, empty
// for none.
std::string FaultLabel(int code);

// The --stations text of a command; false after the usage message naming it.
bool StationsOf(const std::string& text, std::vector<int>& stations, bool broadcastOffered = false);

// ---- parameter sets and ladder programs --------------------------------------------------------

struct ParameterFile {
    DocumentHeader header;
    std::unique_ptr<LadderProgram> program = std::make_unique<LadderProgram>();
    std::unique_ptr<ParameterDocument> params = std::make_unique<ParameterDocument>();
};

std::int32_t ValueIn(const ParameterValues& values, ParameterCode code);
std::string ValueText(ParameterCode code, std::int32_t value);
// Read values outside their parameter's range, each on standard error; returns how many.
int ReportOutOfRange(const Line& line, int station, const ParameterValues& values);
// The parameters with the version and model (15-01, 15-00) they carry.
DriveOutcome ReadSet(Line& line, int station, StationIdentity& id, ParameterValues& values);
int SaveSet(const std::string& path, const StationIdentity& id, const ParameterValues& values);
// Loads path as a file of kind; notes gets what the loader had to say about it. False after
// saying why (or with the reason in *why, unprinted).
bool LoadFile(const std::string& path, DocumentKind kind, ParameterFile& file, std::vector<std::string>* notes = nullptr,
              std::string* why = nullptr);
std::vector<std::string> ValuesOutOfRange(const ParameterSet& set);
std::vector<std::string> RecordProblems(const LadderProgram& program);
// The checks of a file before the line is opened; false after saying why.
bool FitForWrite(const std::string& path, const std::vector<std::string>& notes, const ParameterFile* params, bool force);
DriveOutcome ReadProgram(Line& line, int station, const std::string& password, LadderProgram& program);
// A ladder file carries the model of the drive it came from (15-00).
int SaveProgram(const std::string& path, const LadderProgram& program, int modelCode);
// Whether two programs put the same words on a drive: the ladder rows, the function blocks.
bool SameLadderOnDrive(const LadderProgram& a, const LadderProgram& b);
bool SameBlocksOnDrive(const LadderProgram& a, const LadderProgram& b, int upperLimit);
inline bool SameOnDrive(const LadderProgram& a, const LadderProgram& b, int upperLimit) {
    return SameLadderOnDrive(a, b) && SameBlocksOnDrive(a, b, upperLimit);
}
std::string StationPath(const std::string& dir, int station, const char* extension);

// The files of a drive's backup folder.
constexpr const char* kBackupParams = "parameters.vdx";
constexpr const char* kBackupLadder = "ladder.plc";

// ---- writes ------------------------------------------------------------------------------------

// What a write tells its caller besides its status.
struct WriteOutcome {
    std::string why;           // why the last station that failed did, in a few words
    bool interrupted = false;  // Ctrl+C stopped it before every station was done
    bool partWritten = false;  // a station was left with part of the file
};

struct WriteChoices {
    bool verify = false, dryRun = false, onlyChanged = false, force = false;
    std::string backup, password;
    // A dry run counts here the stations that would change.
    int* differing = nullptr;
    int ladderModel = 0;  // the model a ladder was made for: a drive of another is not written; 0: any
    WriteOutcome* outcome = nullptr;
};

// Before a broadcast: every drive on the line scanned and shown; false (after saying why) when one
// is of another model than modelCode, or none answered, unless force.
bool BroadcastFits(Line& line, int modelCode, bool force);

int WriteParams(Line& line, const std::vector<int>& stations, const ParameterFile& file, const WriteChoices& c);
int WriteProgram(Line& line, const std::vector<int>& stations, const LadderProgram& program, const WriteChoices& c);
