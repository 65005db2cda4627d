// "Inverter Status": a small window beside the ladder that shows the monitored drive: run state,
// direction, frequencies, voltage, current, power, torque, bus voltage and the fault text.
#pragma once

#include "gui/dialog.h"
#include "model/live_status.h"
#include "ops/online_state.h"
#include "shell/shell_state.h"

#include <string>

class INVStatusList : public gui::Dialog {
public:
    static constexpr int kTemplate = 46;
    static constexpr int kRun = 101, kDirection = 104, kSetFrequency = 122, kOutputFrequency = 115,
                         kVoltage = 116, kCurrent = 117, kPower = 118, kTorque = 119, kBus = 120,
                         kFault = 106;

    INVStatusList(gui::Window* parent, ShellState& shell, const AnalogSources& analog,
                  const OnlineState& online, gui::Point at);
    ~INVStatusList() override;

    // Rewrites every field from the current values.
    void Refresh();

    void SetupWindow() override;
    void OnDestroyed() override;

private:
    ShellState& shell_;
    const AnalogSources& analog_;
    const OnlineState& online_;
    gui::Point at_;
    std::string run_, stop_, tripped_, forward_, reverse_;
};
