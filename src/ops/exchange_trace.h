// One exchange on the line as a record, and the record in words for the --trace of kelmora-cli.
// The Bus Traffic window lists the same records.
#pragma once

#include "link/comm_pg.h"

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

struct ExchangeRecord {
    std::chrono::system_clock::time_point at;
    bool empty = false;  // the request held no station and function
    int station = 0;
    int function = 0;
    int reg = -1;        // first register of 03, 06 and 10; the sub-function of 08
    int count = 0;       // registers read or written (1 for 06)
    int data = 0;        // the data word of 08
    // Written, or read when the read was answered.
    std::vector<std::uint16_t> values;
    LineProblem outcome = LineProblem::None;
    int exceptionCode = 0;
    int attempts = 0;
    int echoesSkipped = 0;
    int framesDropped = 0;  // frames for something else, or late replies of earlier requests
    std::chrono::microseconds roundTrip{0};  // of the last attempt; 0 without an answer
    std::vector<LineTry> tries;              // each attempt: how it ended, after how long

    bool Broadcast() const { return station == kBroadcastStation; }
};

// The request and what the line made of it, as the last Send left it.
ExchangeRecord RecordExchange(const RequestFrame& request, const CommPg& comm,
                              std::chrono::system_clock::time_point at = std::chrono::system_clock::now());

// "10:41:07.312 st 001 fn 03 read 0x0018 (3-00 Upper limit) x2 -> 6000 6000  ok  12.4 ms": time,
// station, function, register with the parameter code and name where it holds one, the values
// sent or received, the outcome and the round trip; for a time-out how long it waited ("timed out
// after 45.1 ms"); for several attempts each of them, in order, on the one line ("try 1: timed out
// after 502.3 ms; try 2: ok  12.4 ms").
std::string TraceText(const ExchangeRecord& record);

// "10:41:07.312", local time.
std::string ClockText(std::chrono::system_clock::time_point at);

inline std::string DescribeExchange(const RequestFrame& request, const CommPg& comm,
                                    std::chrono::system_clock::time_point at = std::chrono::system_clock::now()) {
    return TraceText(RecordExchange(request, comm, at));
}
