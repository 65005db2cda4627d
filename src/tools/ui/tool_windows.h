// The simulation tools beside the ladder: the document window owns them and opens and closes them
// on its notifications 56..64. The encoder step E lives here, with the document window, so that it
// outlives the encoder tool.
#pragma once

#include "gui/window.h"
#include "shell/shell_state.h"

#include <memory>

namespace gui {
class Dialog;
}

class SimInDialog;
class SimAnaInDialog;
class SimEncInDialog;
class INVStatusList;

class ToolWindows {
public:
    // owner: the document window, whose client area places the tools; x0: the ladder's X origin.
    ToolWindows(gui::Window* owner, ShellState& shell, int x0);
    ~ToolWindows();

    // 56/57 input tool, 58/59 analog tool, 61/62 status view, 63/64 encoder tool: open (or show
    // again) / close.
    // False for any other code.
    bool OnNotification(int code);
    // After a tick: the open tools show the states again.
    void Refresh();
    void CloseAll();
    // A new or opened document: E and the pending pulses back to 0.
    void ResetDocument();

    SimInDialog* InputTool() const;
    SimAnaInDialog* AnalogTool() const;
    SimEncInDialog* EncoderTool() const;
    INVStatusList* StatusView() const;
    int EncoderStepValue() const { return encoderStep_; }

private:
    gui::Point At(int x, int y) const;
    // A tool opened the first time right of the info box column and too wide for the screen there
    // goes into the left column, under above when that stands there.
    void ClearOfInfoBox(gui::Dialog& tool, const gui::Dialog* above);

    gui::Window* owner_;
    ShellState& shell_;
    int x0_;
    int y0_;
    int encoderStep_ = 0;
    std::unique_ptr<SimInDialog> input_;
    std::unique_ptr<SimAnaInDialog> analog_;
    std::unique_ptr<SimEncInDialog> encoder_;
    std::unique_ptr<INVStatusList> status_;
};
