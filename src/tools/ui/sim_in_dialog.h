// "Input Status Tool": an on and an off box for each of the inputs I1..I7 and the auxiliary relays
// M1..MF. A click switches the signal in the live store and marks it changed, so that monitor mode
// can force it on the drive.
#pragma once

#include "gui/dialog.h"
#include "model/live_status.h"
#include "ops/online_state.h"
#include "shell/shell_state.h"

class SimInDialog : public gui::Dialog {
public:
    static constexpr int kTemplate = 36;
    static constexpr int kWhyGreyed = 190; // the tool's status text

    // at: the top-left corner in screen coordinates. The dialog keeps shell.view.inputTool set
    // while it is open.
    SimInDialog(gui::Window* parent, ShellState& shell, LiveStatus& live, OnlineState& online,
                gui::Point at);
    ~SimInDialog() override;

    // Enables the input pairs (in monitor mode only those the drive gives the PLC) and shows
    // every signal's state.
    void Refresh();

    void SetupWindow() override;
    void OnChange(int id) override;
    void OnDestroyed() override;

    // Controls of the on and off boxes; index 0..6 I1..I7, 7..21 M1..MF.
    static int OnBox(int signal);
    static int OffBox(int signal);

private:
    std::uint8_t& StateOf(int signal);
    void Switch(int signal, bool on);

    ShellState& shell_;
    LiveStatus& live_;
    OnlineState& online_;
    gui::Point at_;
};
