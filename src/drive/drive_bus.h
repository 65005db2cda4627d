// The emulated bus: a set of drives under their station numbers that take one Modbus ASCII
// request frame at a time and give the reply a drive would send, or none. Faults can be injected to
// exercise the program's failure paths.
#pragma once

#include "drive/drive_station.h"

#include <chrono>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

enum class FaultKind {
    NoReply,       // the request is swallowed
    LateReply,     // the reply leaves after value ms
    WrongLrc,      // the reply's LRC is off by one
    LowerCaseHex,  // the reply's hex digits in lower case (LRC right)
    Exception,     // the reply is exception value (0x01..0xFF) instead
    LongReply,     // the reply is padded to value bytes (more than the 256 the program takes)
    SilentAfter,   // the station answers value requests, then never again
    Echo,          // the request comes back first, as from a 2-wire adapter that hears itself
    Noise,         // value junk bytes (never ':' or LF) before the reply's ':'
    Twice,         // the reply is sent again value ms after its first copy has left
    Busy,          // the reply leaves value ms late; the station ignores requests until then
    WrongStation,  // the reply carries station value (LRC right)
    DropWrite,     // a write of register value is answered as taken but not stored
    Cut,           // the reply stops after value characters: no CR LF
    Spoil,         // value % of the replies, picked at random, are dropped, late, doubled, cut or
                   // carry another station
    Keypad,        // once a read of the register is answered, the drive holds value there, as if
                   // set on its keypad between a tool's read and its write
};

struct FaultRule {
    FaultKind kind = FaultKind::NoReply;
    int station = 0;      // 0: any station
    int reg = -1;         // -1: any register; else requests whose registers include it
    int value = 0;        // ms, exception code, length, request count, bytes or station
    int times = -1;       // how many replies it spoils; -1: no end
};

// "late:600@1#0x0087*2": kind[:value][@station][#register][*times]. False with a message naming the
// text for an unknown kind, a missing, malformed or out-of-range number, or a part given twice.
bool ParseFaultRule(std::string_view text, FaultRule& rule, std::string* error);
// One line per kind ("late:MS   the reply leaves MS ms late (1..60000)"), each led by indent.
std::string FaultKindsHelp(std::string_view indent);

// The junk a Noise fault sends, one byte after the other, round and round.
inline constexpr char kNoiseBytes[] = {'\x00', '\xFF', '?', '\x80', '\r', 'A'};

struct BusReply {
    std::string bytes;
    std::chrono::milliseconds delay{0};  // beyond the line's own turnaround
    // Set: the same bytes leave once more, this long after the last byte of the first copy.
    std::optional<std::chrono::milliseconds> repeatAfter;
};

// What goes back on the line for one request frame.
struct BusAnswer {
    std::string echo;  // the request itself (Echo fault): it leaves as the request arrives
    std::optional<BusReply> reply;
};

class DriveBus {
public:
    DriveBus() = default;
    void AddStation(int station, const DriveIdentity& identity);
    DriveStation* Station(int station);
    std::vector<int> StationNumbers() const;

    // One complete frame, ':' to LF, whose last byte reached the drives at arrived. Frames with a
    // bad LRC or layout, for absent stations, and to station 0 get no reply (station 0 writes are
    // applied by every drive), and so do requests to a station kept busy by a Busy fault.
    BusAnswer Handle(std::string_view frame, std::chrono::steady_clock::time_point arrived);

    void AddFault(const FaultRule& rule) { faults_.push_back(rule); }
    // Also ends the busy time a Busy fault started.
    void ClearFaults() {
        faults_.clear();
        busyUntil_.clear();
    }
    int RequestsHandled() const { return requests_; }
    // Write requests (06, 10) addressed to station, answered or not: tests tell by it which drives a
    // command wrote to.
    int WritesTo(int station) const {
        const auto it = writesPerStation_.find(station);
        return it == writesPerStation_.end() ? 0 : it->second;
    }
    // The random choices of Spoil faults follow from the seed.
    void Seed(unsigned seed) { random_.seed(seed); }

    // The motor model moves on; every 400 ms the ladders scan, every 1 s / 1 min their clocks tick.
    void Advance(std::chrono::steady_clock::time_point now);

private:
    struct Request {
        int station = 0;
        int function = 0;
        int start = 0;
        int count = 0;  // registers touched
        std::vector<std::uint8_t> bytes;  // station .. last data byte
    };
    std::optional<std::string> Answer(DriveStation& drive, const Request& req);
    std::optional<BusReply> ApplyFaults(const Request& req, std::string reply,
                                        std::chrono::steady_clock::time_point arrived);
    void ApplyBroadcast(const Request& req, std::chrono::steady_clock::time_point arrived);
    bool Busy(int station, std::chrono::steady_clock::time_point at) const;
    // A DropWrite fault loses this write (and uses up one of its times).
    bool DropsWrite(int station, int reg);

    std::map<int, std::unique_ptr<DriveStation>> stations_;
    std::map<int, int> requestsPerStation_;
    std::map<int, int> writesPerStation_;
    std::vector<FaultRule> faults_;
    std::map<int, std::chrono::steady_clock::time_point> busyUntil_;  // by station
    int requests_ = 0;
    std::mt19937 random_{1};

    bool clockStarted_ = false;
    std::chrono::steady_clock::time_point lastAdvance_{};
    std::chrono::steady_clock::time_point nextScan_{}, nextSecond_{}, nextMinute_{};
};
