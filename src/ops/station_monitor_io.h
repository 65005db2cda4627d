// What the station monitors keep of a station's poll, and what their panels asked of it, sent: the
// command word with the run, direction, reset and terminal changes, the set frequency, and the
// single parameter write.
#pragma once

#include "ops/drive_service.h"
#include "params/station_monitor.h"

#include <cstdint>

// What a station's monitor values take from one read of its poll.
void KeepMonitorSample(MonitorRead read, const MonitorSample& sample, MonitoredStation& m);

// The parameter a send wrote, as the drive got it.
struct StationWrite {
    bool done = false;
    ParameterCode code{0, 0};
    std::int32_t value = 0;
};

// Sends the station's pending requests in the order command word, set frequency, parameter; each
// is cleared once the drive took it. The first failure stops the send and leaves the rest pending
// for the next try. A write of 0-00 = 0, which resets 3-00 on the drive, reads 3-00 before and
// writes it back after. version is the drive's 15-01, for the write conversions.
DriveOutcome SendStationRequests(DriveService& service, int station, MonitoredStation& m, int version,
                                 StationWrite* written = nullptr);
