// What the station monitor dialogs show and ask for, per station 1..254: the values the online
// cycle polled, and the requests it still has to send.
#pragma once

#include "params/parameter_catalogue.h"

#include <array>
#include <cstdint>

constexpr int kMonitorStations = 254;
constexpr int kMonitorGroups = 16, kMonitorIndexes = 30;
// S1..S6, AIN, R1, R2.
constexpr int kMonitorTerminals = 9;

enum StatusSlot { kSlotSetFrequency, kSlotOutputFrequency, kSlotOutputVoltage, kSlotOutputCurrent, kSlotOutputTorque, kSlotBusVoltage };

struct MonitoredStation {
    // Polled.
    std::array<std::int32_t, 6> status{};  // indexed by StatusSlot
    std::int32_t faultCode = 0;
    std::uint8_t run = 0, reverse = 0;
    std::array<std::uint8_t, kMonitorTerminals> terminals{};
    std::array<std::array<std::int32_t, kMonitorIndexes>, kMonitorGroups> values{};
    std::int32_t lowerLimit = 0, upperLimit = 0;  // 3-01, 3-00 in 0.01 Hz
    std::int32_t modelCode = 0;                   // 15-00, read when the monitor starts
    bool monitored = false;

    // Requests.
    std::uint8_t runRequest = 0, stopRequest = 0, forwardRequest = 0, reverseRequest = 0, resetRequest = 0;
    std::array<std::uint8_t, kMonitorTerminals> terminalRequest{};
    std::int32_t setFrequency = 0;
    bool frequencyPending = false;
    std::array<std::array<std::int32_t, kMonitorIndexes>, kMonitorGroups> writes{};
    bool writePending = false;
    ParameterCode writeCode{0, 0};
    ParameterCode selected{0, 0};
    bool pending = false;

    void ClearCommandRequests() {
        runRequest = stopRequest = forwardRequest = reverseRequest = resetRequest = 0;
        terminalRequest.fill(0);
    }
    // Everything still to send is dropped (the station left the monitoring).
    void DropRequests() {
        ClearCommandRequests();
        frequencyPending = writePending = pending = false;
    }
    bool AnyCommandRequest() const;
    std::int32_t& Value(ParameterCode c) { return values[static_cast<std::size_t>(c.group)][static_cast<std::size_t>(c.index)]; }
    std::int32_t& Write(ParameterCode c) { return writes[static_cast<std::size_t>(c.group)][static_cast<std::size_t>(c.index)]; }
};

struct StationMonitor {
    // Index = station; 0 unused.
    std::array<MonitoredStation, kMonitorStations + 1> stations{};
    MonitoredStation& operator[](int station) { return stations[static_cast<std::size_t>(station)]; }
};

StationMonitor& TheStationMonitor();

// The drive's command word after the station's command and terminal requests: run and direction
// as asked, a fault reset once, and each clicked terminal set to the opposite of its state as last
// polled, so that a click always turns what the user sees.
std::uint16_t ApplyCommandRequests(std::uint16_t word, const MonitoredStation& s);
