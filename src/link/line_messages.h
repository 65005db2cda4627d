// The detail that goes with a link failure: which device, which station, what the line did. The
// messages themselves keep their words; this is the line the user acts on.
#pragma once

#include "link/comm_pg.h"

#include <string>

// "/dev/ttyUSB0: No such file or directory" after a failed open.
std::string PortFailureDetail(const CommPg& comm);
// What the last request to station did, in the program's words; empty when it went well.
std::string ExchangeFailureDetail(const CommPg& comm, int station);
