// "Simulation Analog Tool": steps one digit at a time through the seven analog values the
// simulated PLC reads.
#pragma once

#include "gui/dialog.h"
#include "model/live_status.h"
#include "shell/shell_state.h"

class SimAnaInDialog : public gui::Dialog {
public:
    static constexpr int kTemplate = 37;
    static constexpr int kChannel = 102, kUnit = 105, kValue = 114, kUnitText = 103,
                         kCaret = 146, kRight = 116, kMinus = 117, kPlus = 118;

    SimAnaInDialog(gui::Window* parent, ShellState& shell, AnalogSources& analog, gui::Point at);
    ~SimAnaInDialog() override;

    // Shows channel 1 again when it is the one selected (its value follows the drive).
    void Refresh();

    void SetupWindow() override;
    void OnChange(int id) override;
    void OnCommand(int id) override;
    void OnDestroyed() override;

    int Channel() const { return channel_; }
    AnalogUnit Unit() const { return unit_; }
    int Caret() const { return caret_; }

private:
    void ShowValue();

    ShellState& shell_;
    AnalogSources& analog_;
    gui::Point at_;
    int channel_ = 1;
    AnalogUnit unit_ = AnalogUnit::Volt;
    int caret_ = 0;
};
