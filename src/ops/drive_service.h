// What the program does with a drive, without any window: probe and scan the line, read and write
// parameters, the ladder program and its function blocks, the password, run/stop/clear and one
// poll of the monitor values. The desktop windows and kelmora-cli are two fronts on this one
// service: each front shows progress, questions and failures its own way, the order of requests
// and the rules of each transfer are kept here once.
//
// Every operation returns a DriveOutcome; on a line failure the CommPg still describes the last
// exchange (request, problem, exception code) for the front's message.
#pragma once

#include "link/comm_pg.h"
#include "link/register_map.h"
#include "model/ladder_program.h"
#include "params/parameter_catalogue.h"

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

enum class DriveOutcome {
    Ok,
    TimedOut,
    BadFrame,        // corrupt reply, or a doubled line after the command's last read
    Exception,       // the drive refused; CommPg::ReplyExceptionCode() tells why
    Cancelled,       // the progress callback asked to stop
    ModelMismatch,   // a parameter set for another horsepower code (15-00)
    PasswordRefused, // the drive has a password and the one given does not match
};

// The stages of the transfers; each has its own progress window in the program.
enum class TransferPhase { Probe, Ladder, Timers, Counters, AnalogCompares, EncoderCompares, ControlBlocks, Parameters };

struct TransferStep {
    TransferPhase phase = TransferPhase::Parameters;
    int step = 0;   // 1..total
    int total = 0;
    int station = 0;
    ParameterCode code{};  // for parameter transfers
};

// Called before each step; false cancels the operation (it then returns Cancelled).
using ProgressFn = std::function<bool(const TransferStep&)>;
// Called after every exchange with the request and the line that carried it.
using TraceFn = std::function<void(const RequestFrame&, const CommPg&)>;

struct StationIdentity {
    int version = 0;    // 15-01
    int modelCode = 0;  // 15-00
};

// The 156 parameters of the Read command, in its order.
using ParameterValues = std::array<std::int32_t, kParameterReadCount>;

struct ParameterReadOptions {
    // One request a parameter, as older programs did, instead of runs of consecutive registers.
    bool oneByOne = false;
    // Asked when a drive of version 220 or below holds 3-11 above 200: false sets 50. Without it
    // the drive's value stays.
    std::function<bool()> keepOld3_11;
};

// How far a write got, for telling the user what the drive now holds when it stopped part-way.
// Steps count as the progress callback numbers them (parameters in the write order, or ladder
// blocks then function blocks in each stage's order).
struct WriteReach {
    int taken = 0;             // writes the drive confirmed (a broadcast: writes sent)
    TransferStep lastTaken;    // the last of them, when taken > 0
    bool unconfirmed = false;  // a write went out and its answer never came: the drive may hold it
    TransferStep unanswered;   // that write
};

struct ParameterWriteOptions {
    // Told before the first parameter whose value was converted for a newer drive (3-11 above 200).
    std::function<void()> converted3_11;
    // Only the parameters whose flag is set are written (indexed as ParameterWriteOrder()); empty
    // writes all of them.
    std::vector<bool> only;
    // Filled in as the write goes, when given.
    WriteReach* reach = nullptr;
};

// Why a probe found nobody at a station, for words that name the cause.
enum class ProbeMiss {
    None,          // it answered
    Silent,        // nothing came
    Late,          // its reply came only after the time-out, also when asked again
    OtherStation,  // a good reply came from another station number
    Garbled,       // something came that was no good reply
    LineLost,      // the serial device or the device server is gone
};

struct ProbeFinding {
    ProbeMiss miss = ProbeMiss::None;
    int otherStation = 0;  // with OtherStation
};

// The reads a monitor poll can make of one station; each lands in its part of MonitorSample.
enum class MonitorRead {
    FrequencyLimits,  // 3-00, 3-01
    DriveStatus,      // 0x0120..0x0122
    LiveValues,       // 0x0123..0x012E
    CommandWord,      // the drive's command word as last set
    Parameter,        // MonitorSample::parameter, when one is chosen
};

constexpr int kSampleTerminals = 9;  // S1..S6, AIN, R1, R2

struct MonitorSample {
    int station = 0;
    std::uint16_t status[3] = {};  // 0x0120..0x0122
    std::uint16_t live[kLiveValueWords] = {};
    int upperLimit = 0;  // 3-00, 0.01 Hz
    int lowerLimit = 0;  // 3-01
    std::uint16_t commandWord = 0;
    // The one parameter a poll reads; a negative group reads none.
    ParameterCode parameter{-1, 0};
    std::uint16_t parameterValue = 0;
    // How many reads of the last poll landed (a skipped parameter read counts): on a failure the
    // read that failed is poll.reads[landed].
    int landed = 0;

    bool Running() const { return (status[0] & kStatusRunning) != 0; }
    bool Reverse() const { return (status[0] & kStatusReverse) != 0; }
    int FaultCode() const { return status[1] & 0xFF; }
    // The terminal states of status word 0x0122, 1 = on.
    std::array<std::uint8_t, kSampleTerminals> Terminals() const;
};

// What one station's poll reads, in order. A monitor of several stations runs it per station.
struct MonitorPoll {
    std::vector<MonitorRead> reads;
    // End with the line's settle check, so that no kept answer can be another request's.
    bool settle = false;
    // Called as each read lands, e.g. to show it before the next one goes out.
    std::function<void(MonitorRead, const MonitorSample&)> landed;
};

// The poll of kelmora-cli: limits, status and live values, then the settle check.
const MonitorPoll& ValuePoll();

class DriveService {
public:
    static constexpr int kAttempts = 3;
    // The most registers one parameter read asks for.
    static constexpr int kMaxRun = 12;

    explicit DriveService(CommPg& comm) : comm_(comm) {}

    CommPg& Comm() { return comm_; }
    void SetTrace(TraceFn trace) { trace_ = std::move(trace); }

    // One request with three attempts (or as many as given); the words of a read reply are then
    // at Word(k).
    DriveOutcome Exchange(const RequestFrame& frame, int attempts = kAttempts);
    // A write: to station 0 sent once and never answered, so always Ok there.
    DriveOutcome Put(const RequestFrame& frame, int station);
    std::uint16_t Word(int k) const { return comm_.ReplyWord(k); }
    // After the last read of a command: BadFrame when a frame followed that no request explains
    // (a reply later than its late window), as some answer kept may then be another request's.
    // One probe of the last request's station, whose answer comes after any such frame.
    DriveOutcome Settle();

    // Whether the station is there: Scan of that one station.
    bool Probe(int station);
    // The same, and when it is not there, why: a reply heard late is waited for as long as a late
    // reply can count (and the station then asked again in full), so that a slow drive is told
    // from an absent one.
    bool Probe(int station, ProbeFinding& finding);
    // Probes each station in turn (function 08, two quick attempts); those that answered at all, a
    // refusal included, in ascending order. A probe listens only as long as a quick drive takes,
    // but presence is never traded for speed: a probe reply that comes later names its station,
    // which is then asked again with the ordinary time-out, and the scan ends only once the late
    // replies of its last probes could have come. So every drive that answers within the time-out
    // is found. Cancelled by the callback keeps those found so far (cancelled tells).
    std::vector<int> Scan(const std::vector<int>& stations, const ProgressFn& progress, bool* cancelled = nullptr);

    DriveOutcome ReadIdentity(int station, StationIdentity& identity);
    DriveOutcome ReadLadderRunning(int station, bool& running);
    // 0 when the drive has no password.
    DriveOutcome ReadPassword(int station, int& password);
    DriveOutcome WritePassword(int station, int password);
    // The password check before a ladder read: Ok when the drive has none or given matches;
    // ask is called only when it has one and returns the password typed (false: the user gave up,
    // Cancelled).
    DriveOutcome CheckPassword(int station, const std::function<bool(int& typed)>& ask);

    // All 156 parameters in the read order, adjusted for the drive's version as the Read command
    // does; the command's reads end with Settle(). A negative version takes the one read as 15-01.
    DriveOutcome ReadParameters(int station, int version, ParameterValues& values, const ProgressFn& progress,
                                const ParameterReadOptions& options = {});
    // The write order's 145 parameters, each value from valueOf. Before them the drive's 15-00 must
    // equal valueOf(15-00) (not for station 0). version decides the write conversions.
    DriveOutcome WriteParameters(int station, int version, const std::function<std::int32_t(ParameterCode)>& valueOf,
                                 const ProgressFn& progress, const ParameterWriteOptions& options = {});

    // The ladder lines and all function blocks into program (links and blocks too; connector
    // glyphs left to RefreshConnectors). program is only touched on Ok.
    DriveOutcome ReadLadder(int station, LadderProgram& program, const ProgressFn& progress);
    DriveOutcome WriteLadder(int station, const LadderProgram& program, const ProgressFn& progress,
                             WriteReach* reach = nullptr);

    // Run and stop check the drive's version first, as the program does.
    DriveOutcome RunLadder(int station, bool run);
    DriveOutcome ClearLadder(int station);
    // The reads of poll, stopping at the first failure; sample keeps what landed before it.
    DriveOutcome PollMonitor(int station, MonitorSample& sample, const MonitorPoll& poll = ValuePoll());

private:
    DriveOutcome Outcome() const;
    // One probe in two attempts that listen to silence only briefly.
    bool QuickProbe(int station);
    // A probe with the ordinary time-out and attempts, for a station whose late reply was heard.
    bool ProbeInFull(int station);

    CommPg& comm_;
    TraceFn trace_;
};

// The index of a code in ParameterReadOrder(); -1 when it is not there.
int ReadOrderIndex(ParameterCode code);

// The runs of a fast parameter read: positions into ParameterReadOrder() whose registers follow
// each other, at most maxRun long.
// Consecutive parameter registers read with one request; order[k] is the read-order index of the
// parameter at reg + k.
struct ParameterRun {
    int reg = 0;  // the first register
    int count = 0;
    std::vector<int> order;
};
// Runs of up to maxRun registers along the registers, the fewest requests for the whole set, never
// across a register that holds no parameter; with maxRun 1, one request a parameter in read order.
std::vector<ParameterRun> ParameterRuns(int maxRun = DriveService::kMaxRun);
