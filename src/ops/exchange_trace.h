// One exchange on the line in words: for the --trace of kelmora-cli and any traffic view.
#pragma once

#include "link/comm_pg.h"

#include <chrono>
#include <string>

// "10:41:07.312 st 001 fn 03 read 0x0018 (3-00 Upper limit) x2 -> 6000 6000  ok  12.4 ms": time,
// station, function, register with the parameter code and name where it holds one, the values
// sent or received, the outcome and the round trip of the last attempt.
std::string DescribeExchange(const RequestFrame& request, const CommPg& comm,
                             std::chrono::system_clock::time_point at = std::chrono::system_clock::now());
