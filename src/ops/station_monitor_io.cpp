/*
 * Applies one poll read's sample to a station's monitor record, and sends a station's queued panel
 * requests to its drive. The poll calls KeepMonitorSample once per read in its list.
 * SendStationRequests runs before a poll while the record is pending. It goes through a
 * DriveService whose Exchange result and Word buffer carry each reply.
 */
#include "ops/station_monitor_io.h"

#include "link/register_map.h"
#include "link/register_packing.h"

void KeepMonitorSample(MonitorRead read, const MonitorSample& sample, MonitoredStation& m) {
    // Each read fills only its own fields; the others keep what earlier reads left.
    switch (read) {
    case MonitorRead::DriveStatus:
        m.run = sample.Running();
        m.reverse = sample.Reverse();
        m.faultCode = sample.FaultCode();
        m.terminals = sample.Terminals();
        break;
    case MonitorRead::LiveValues:
        m.status[kSlotSetFrequency] = sample.live[kLiveSetFrequency];
        m.status[kSlotOutputFrequency] = sample.live[kLiveOutputFrequency];
        m.status[kSlotOutputVoltage] = sample.live[kLiveOutputVoltage];
        m.status[kSlotOutputCurrent] = sample.live[kLiveOutputCurrent];
        m.status[kSlotOutputTorque] = sample.live[kLiveOutputTorque];
        m.status[kSlotBusVoltage] = sample.live[kLiveDcBusVoltage];
        break;
    case MonitorRead::CommandWord: break;  // the terminals come with the drive status
    case MonitorRead::FrequencyLimits:
        m.upperLimit = sample.upperLimit;
        m.lowerLimit = sample.lowerLimit;
        break;
    // The value is stored under the parameter the sample names.
    case MonitorRead::Parameter: m.Value(sample.parameter) = sample.parameterValue; break;
    }
}

DriveOutcome SendStationRequests(DriveService& service, int station, MonitoredStation& m, int version,
                                 StationWrite* written) {
    // Reset first, so a caller sees done only when this send wrote a parameter.
    if (written) *written = {};
    // With nothing queued the send succeeds without touching the line.
    if (!m.pending) return DriveOutcome::Ok;
    if (m.AnyCommandRequest()) {
        // The command word is read, changed by the queued requests and written back, so bits the
        // requests do not cover keep the drive's current values.
        if (const DriveOutcome o = service.Exchange(ReadCommandWord(station)); o != DriveOutcome::Ok) return o;
        const std::uint16_t word = ApplyCommandRequests(service.Word(0), m);
        if (const DriveOutcome o = service.Exchange(SendCommandWord(station, word)); o != DriveOutcome::Ok) return o;
        // Cleared only after both exchanges succeeded; a failure keeps the requests for the next
        // send.
        m.ClearCommandRequests();
    }
    if (m.frequencyPending) {
        if (const DriveOutcome o = service.Exchange(WriteFrequencyCommand(station, m.setFrequency));
            o != DriveOutcome::Ok)
            return o;
        m.frequencyPending = false;
    }
    if (m.writePending) {
        const ParameterCode code = m.writeCode;
        // The value is converted for the drive's version before sending, and this converted value
        // is what written reports.
        const std::int32_t sent = AdjustWriteValue(code, m.Write(code), version);
        const ParameterCode upperLimit{3, 0};
        // Only a write of 0 to 0-00 triggers the read of 3-00 before and its write-back after.
        const bool keepUpperLimit = code.group == 0 && code.index == 0 && sent == 0;
        std::uint16_t kept = 0;
        if (keepUpperLimit) {
            if (const DriveOutcome o = service.Exchange(ReadParameter(station, upperLimit)); o != DriveOutcome::Ok)
                return o;
            kept = service.Word(0);
        }
        if (const DriveOutcome o = service.Exchange(WriteParameter(station, code, sent)); o != DriveOutcome::Ok)
            return o;
        // The write is marked done and reported before the 3-00 write-back. If the write-back then
        // fails, its error is returned and pending stays set, but the parameter is not sent again.
        m.writePending = false;
        if (written) *written = {true, code, sent};
        if (keepUpperLimit) {
            if (const DriveOutcome o = service.Exchange(WriteParameter(station, upperLimit, kept));
                o != DriveOutcome::Ok)
                return o;
        }
    }
    // pending drops only when every queued request got through.
    m.pending = false;
    return DriveOutcome::Ok;
}
