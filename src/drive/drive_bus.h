// The emulated bus: a set of drives under their station numbers that take one Modbus ASCII
// request frame at a time and give the reply a drive would send, or none. Faults can be injected to
// exercise the program's failure paths.
#pragma once

#include "drive/drive_station.h"

#include <chrono>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

enum class FaultKind {
    NoReply,       // the request is swallowed
    LateReply,     // the reply leaves after value ms
    WrongLrc,      // the reply's LRC is off by one
    LowerCaseHex,  // the reply's hex digits in lower case (LRC right)
    Exception,     // the reply is exception value (0x51..0x55) instead
    LongReply,     // the reply is padded to value bytes (more than the 256 the program takes)
    SilentAfter,   // the station answers value requests, then never again
};

struct FaultRule {
    FaultKind kind = FaultKind::NoReply;
    int station = 0;      // 0: any station
    int reg = -1;         // -1: any register; else requests whose registers include it
    int value = 0;        // ms, exception code, length or request count
    int times = -1;       // how many replies it spoils; -1: no end
};

// "late:600@1#0x0087*2": kind[:value][@station][#register][*times]. Kinds: none, late, lrc, lower,
// exception, long, silent-after. False with a message for anything else.
bool ParseFaultRule(std::string_view text, FaultRule& rule, std::string* error);

struct BusReply {
    std::string bytes;
    std::chrono::milliseconds delay{0};  // beyond the line's own turnaround
};

class DriveBus {
public:
    DriveBus() = default;
    void AddStation(int station, const DriveIdentity& identity);
    DriveStation* Station(int station);
    std::vector<int> StationNumbers() const;

    // One complete frame, ':' to LF. Frames with a bad LRC or layout, for absent stations, and to
    // station 0 get no reply (station 0 writes are applied by every drive).
    std::optional<BusReply> Handle(std::string_view frame);

    void AddFault(const FaultRule& rule) { faults_.push_back(rule); }
    void ClearFaults() { faults_.clear(); }
    int RequestsHandled() const { return requests_; }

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
    std::optional<BusReply> ApplyFaults(const Request& req, std::string reply);
    void ApplyBroadcast(const Request& req);

    std::map<int, std::unique_ptr<DriveStation>> stations_;
    std::map<int, int> requestsPerStation_;
    std::vector<FaultRule> faults_;
    int requests_ = 0;

    bool clockStarted_ = false;
    std::chrono::steady_clock::time_point lastAdvance_{};
    std::chrono::steady_clock::time_point nextScan_{}, nextSecond_{}, nextMinute_{};
};
