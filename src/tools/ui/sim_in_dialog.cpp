/*
 * A dialog with an on box and an off box for each input and auxiliary relay. Signal index s finds
 * its controls through two parallel tables and its live state through StateOf, whose arrays start
 * at 1. A click writes the live state, sets both boxes and sets the signal's change flag in
 * OnlineState. Refresh greys out inputs that monitor mode cannot force. shell_.view.inputTool
 * records whether the window is open.
 */
#include "tools/ui/sim_in_dialog.h"

#include "model/res_text.h"
#include "res/string_ids.h"

namespace {
constexpr int kSignals = kToolInputs + kToolRelays;
// kOn[s] and kOff[s] are the control ids of signal s; both tables need kSignals entries in the
// same signal order, because OnChange searches them side by side.
constexpr int kOn[kSignals] = {101, 102, 103, 104, 105, 106, 108, 125, 126, 127, 128,
                               129, 130, 131, 132, 133, 134, 135, 136, 139, 140, 141};
constexpr int kOff[kSignals] = {119, 120, 121, 122, 142, 143, 109, 164, 165, 166, 167,
                                168, 169, 176, 177, 178, 179, 180, 181, 185, 186, 187};
} // namespace

SimInDialog::SimInDialog(gui::Window* parent, ShellState& shell, LiveStatus& live,
                         OnlineState& online, gui::Point at)
    : gui::Dialog(parent, kTemplate), shell_(shell), live_(live), online_(online), at_(at) {}

SimInDialog::~SimInDialog() {
    if (IsCreated()) shell_.view.inputTool = false;
}

int SimInDialog::OnBox(int signal) { return kOn[signal]; }
int SimInDialog::OffBox(int signal) { return kOff[signal]; }

std::uint8_t& SimInDialog::StateOf(int signal) {
    // Signal 0 is inputStatus[1]; signal kToolInputs is relayStatus[1].
    if (signal < kToolInputs) return live_.inputStatus[static_cast<std::size_t>(signal + 1)];
    return live_.relayStatus[static_cast<std::size_t>(signal - kToolInputs + 1)];
}

void SimInDialog::SetupWindow() {
    MoveTo(at_.x, at_.y);
    shell_.view.inputTool = true;
    // Change marks are cleared when the tool opens, so marks set before it opened do not carry
    // over.
    online_.ClearChangeMarks();
    Refresh();
}

void SimInDialog::Refresh() {
    bool greyed = false;
    for (int s = 0; s < kSignals; ++s) {
        if (s < kToolInputs) {
            // Outside monitor mode every input is usable; in monitor mode only those with plcInput
            // set. Relays are never greyed out.
            const bool usable = !shell_.monitorMode || online_.plcInput[static_cast<std::size_t>(s + 1)];
            Enable(kOn[s], usable);
            Enable(kOff[s], usable);
            greyed |= !usable;
        }
        const bool on = StateOf(s) != 0;
        SetCheck(kOn[s], on);
        SetCheck(kOff[s], !on);
    }
    // The explanation appears only while at least one input is greyed out.
    SetText(kWhyGreyed, greyed ? ResText(res::kStrInputsForcibleWhen) : std::string());
}

void SimInDialog::Switch(int signal, bool on) {
    StateOf(signal) = on ? 1 : 0;
    // Both boxes are set so that exactly one of the pair is checked.
    SetCheck(kOn[signal], on);
    SetCheck(kOff[signal], !on);
    if (signal < kToolInputs)
        online_.inputChanged[static_cast<std::size_t>(signal + 1)] = true;
    else
        online_.relayChanged[static_cast<std::size_t>(signal - kToolInputs + 1)] = true;
}

void SimInDialog::OnChange(int id) {
    for (int s = 0; s < kSignals; ++s) {
        // A push-like box clicked again stays pressed: each box only ever means its own state.
        if (id == kOn[s]) return Switch(s, true);
        if (id == kOff[s]) return Switch(s, false);
    }
}

void SimInDialog::OnDestroyed() { shell_.view.inputTool = false; }
