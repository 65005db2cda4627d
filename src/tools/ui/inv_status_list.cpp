/*
 * A dialog that mirrors the monitored drive. SetupWindow loads the run, stop, trip and direction
 * words once, and Refresh rewrites every field from the online state's inverter values and the
 * shared analog sources (V1, V2, V6, V7). shell_.view.inverterStatus records whether the window is
 * open: it is set in SetupWindow and cleared when the window or the object goes.
 */
#include "tools/ui/inv_status_list.h"

#include "model/res_text.h"
#include "params/fault_text.h"
#include "params/parameter_catalogue.h"
#include "res/string_ids.h"
#include "tools/inverter_status_text.h"

INVStatusList::INVStatusList(gui::Window* parent, ShellState& shell, const AnalogSources& analog,
                             const OnlineState& online, gui::Point at)
    : gui::Dialog(parent, kTemplate), shell_(shell), analog_(analog), online_(online), at_(at) {}

INVStatusList::~INVStatusList() {
    // Only a created window clears the flag, so destroying a dialog that was never created leaves
    // it alone.
    if (IsCreated()) shell_.view.inverterStatus = false;
}

void INVStatusList::SetupWindow() {
    MoveTo(at_.x, at_.y);
    shell_.view.inverterStatus = true;
    // The words are read before the first Refresh, which picks among them.
    run_ = ResText(res::kStrRun);
    stop_ = ResText(res::kStrStop);
    tripped_ = ResText(res::kStrTripped);
    forward_ = ResText(res::kStrForward);
    reverse_ = ResText(res::kStrReverse);
    Refresh();
}

void INVStatusList::Refresh() {
    const InverterStatusValues& v = online_.inverter;
    // A tripped drive is never shown running.
    const bool tripped = v.faultCode != 0;
    SetText(kRun, tripped ? tripped_ : v.running ? run_ : stop_);
    SetAlert(kRun, tripped);
    SetAlert(kFault, tripped);
    SetText(kDirection, v.reverse ? reverse_ : forward_);
    SetText(kSetFrequency, StatusFrequencyText(analog_.v1));
    SetText(kOutputFrequency, StatusFrequencyText(analog_.v2));
    SetText(kVoltage, StatusTenthsText(v.outputVoltage));
    SetText(kCurrent, StatusTenthsText(analog_.v6));
    // Power combines the drive's output voltage with V6 as the current: 3800 and 23 give "874.00".
    SetText(kPower, StatusPowerText(v.outputVoltage, analog_.v6));
    SetText(kTorque, StatusTenthsText(analog_.v7));
    // The bus voltage is shown as a plain integer, with no scaling.
    SetText(kBus, std::to_string(v.busVoltage));
    SetText(kFault, FaultDisplayText(v.faultCode));
}

void INVStatusList::OnDestroyed() { shell_.view.inverterStatus = false; }
