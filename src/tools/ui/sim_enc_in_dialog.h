// "Simulation Encoder Tool": sets the encoder step E digit by digit; "Set" hands E pulses to each
// encoder comparator. E belongs to the document window, so it outlives the tool.
#pragma once

#include "gui/dialog.h"
#include "model/live_status.h"
#include "shell/shell_state.h"

class SimEncInDialog : public gui::Dialog {
public:
    static constexpr int kTemplate = 47;
    static constexpr int kValue = 114, kCaret = 146, kRight = 116, kMinus = 117, kPlus = 118,
                         kSet = 101;

    SimEncInDialog(gui::Window* parent, ShellState& shell, EncoderPulses& pulses, int& step,
                   gui::Point at);
    ~SimEncInDialog() override;

    void SetupWindow() override;
    void OnCommand(int id) override;
    void OnDestroyed() override;

    int Caret() const { return caret_; }

private:
    void ShowValue();

    ShellState& shell_;
    EncoderPulses& pulses_;
    int& step_;
    gui::Point at_;
    int caret_ = 4;
};
