// "Station : 01": the live state of one monitored station, with its run, direction, fault reset,
// terminal, set frequency and single parameter requests. The online cycle polls and sends.
#pragma once

#include "app/shell_state.h"
#include "gui/dialog.h"
#include "ops/online_state.h"
#include "params/station_monitor.h"

#include <functional>
#include <string>

class MonitorINVDialog : public gui::Dialog {
public:
    static constexpr int kTemplate = 43;
    static constexpr int kRun = 103, kDirection = 102, kSetFrequency = 105, kFrequencyEdit = 150,
                         kFrequencySet = 152, kOutputFrequency = 109, kVoltage = 112, kCurrent = 115,
                         kPower = 118, kTorque = 121, kBus = 124, kAin = 148, kR1 = 147, kR2 = 151,
                         kReset = 149, kFault = 129, kRunButton = 132, kStopButton = 133, kFwdButton = 134,
                         kRevButton = 135, kFunNo = 138, kFunData = 139, kSetData = 126, kSetDataButton = 130,
                         kExit = 2;
    static constexpr int kTerminalIds[kMonitorTerminals] = {140, 142, 143, 144, 145, 146, kAin, kR1, kR2};

    // What the dialog tells the online cycle.
    enum class Note { Command, ParameterWrite, SetFrequency, Closed };
    using Notify = std::function<void(Note)>;

    MonitorINVDialog(gui::Window* parent, int station, const std::string& description, StationMonitor& monitor,
                     ShellState& shell, const OnlineState& online, Notify notify);

    int Station() const { return station_; }
    // Rewrites every field from the station's polled values.
    void Refresh();

    void SetupWindow() override;
    void OnCommand(int id) override;
    void OnChange(int id) override;

private:
    MonitoredStation& S() { return monitor_[station_]; }
    bool Idle() const { return !online_.monitorDialogBusy; }
    void ShowSelected();
    void SetFrequency();
    void SetParameter();
    void Request(std::uint8_t MonitoredStation::*flag, std::uint8_t MonitoredStation::*cleared);

    int station_;
    std::string description_;
    StationMonitor& monitor_;
    ShellState& shell_;
    const OnlineState& online_;
    Notify notify_;
    int position_ = -1;
    bool refreshing_ = false;  // box changes made by the dialog itself are no clicks
    std::string run_, stop_, forward_, reverse_;
};
