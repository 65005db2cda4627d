// "Station : 01": the live state of one monitored station, with its run, direction, fault reset,
// terminal, set frequency and single parameter requests. The online cycle polls and sends.
#pragma once

#include "gui/dialog.h"
#include "ops/online_state.h"
#include "params/station_monitor.h"
#include "params/ui/monitor_panel.h"
#include "shell/shell_state.h"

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
    static constexpr MonitorPanelIds kPanel = {
        0,       kRun,     kDirection, kSetFrequency, kFrequencyEdit, kFrequencySet,
        kOutputFrequency,  kVoltage,   kCurrent,      kPower,         kTorque,
        kBus,    {140, 142, 143, 144, 145, 146, kAin, kR1, kR2},      kReset,
        kFault,  kRunButton, kStopButton, kFwdButton, kRevButton,     kFunNo,
        kFunData, kSetData, kSetDataButton, 0, 0};
    // Below the template: output frequency and current large enough to read from arm's length,
    // and the station's trend window.
    static constexpr int kLargeOutputFrequency = 901, kLargeCurrent = 902, kTrend = 903;

    // What the dialog tells the online cycle.
    enum class Note { Command, ParameterWrite, SetFrequency, Closed, Trend };
    using Notify = std::function<void(Note)>;

    MonitorINVDialog(gui::Window* parent, int station, const std::string& description, StationMonitor& monitor,
                     ShellState& shell, const OnlineState& online, Notify notify);

    int Station() const { return station_; }
    // Rewrites every field from the station's polled values.
    void Refresh();
    // The station's description changed: the caption follows.
    void SetDescription(const std::string& description);

    void SetupWindow() override;
    void OnCommand(int id) override;
    void OnChange(int id) override;

private:
    void Tell(MonitorNote note);

    int station_;
    std::string description_;
    StationMonitor& monitor_;
    MonitorPanel panel_;
    Notify notify_;
};
