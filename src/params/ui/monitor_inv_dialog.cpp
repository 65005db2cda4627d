#include "params/ui/monitor_inv_dialog.h"

#include "gui/host.h"
#include "model/res_text.h"
#include "params/picture_validator.h"
#include "params/ui/invp_dialog.h"
#include "res/string_ids.h"
#include "tools/inverter_status_text.h"

#include <cstdio>

namespace {
constexpr int kFrequencyChars = 6;

void AttachPicture(gui::Dialog& d, int id, ParameterCode code) {
    const std::string picture = PictureOf(code);
    d.SetInputCheck(id, [picture](std::string& text) {
        switch (MatchPicture(picture, text, true)) {
        case PictureResult::Complete: return gui::InputCheck::Acceptable;
        case PictureResult::Empty:
        case PictureResult::Incomplete: return gui::InputCheck::Intermediate;
        case PictureResult::Error: break;
        }
        return gui::InputCheck::Invalid;
    });
}
} // namespace

MonitorINVDialog::MonitorINVDialog(gui::Window* parent, int station, const std::string& description,
                                   StationMonitor& monitor, ShellState& shell, const OnlineState& online,
                                   Notify notify)
    : gui::Dialog(parent, kTemplate), station_(station), description_(description), monitor_(monitor),
      shell_(shell), online_(online), notify_(std::move(notify)) {}

void MonitorINVDialog::SetupWindow() {
    run_ = ResText(res::kStrRun);
    stop_ = ResText(res::kStrStop);
    forward_ = ResText(res::kStrForward);
    reverse_ = ResText(res::kStrReverse);
    char caption[128];
    std::snprintf(caption, sizeof caption, "%s: %03d-%s", ResText(res::kStrStation).c_str(), station_,
                  description_.c_str());
    SetCaptionText(caption);
    for (int s = 1; s <= kMonitorStations; ++s) monitor_[s].ClearCommandRequests();
    SetTextLimit(kFrequencyEdit, kFrequencyChars);
    ComboClear(kFunNo);
    for (const std::string& code : CodeList()) ComboAdd(kFunNo, code);
    position_ = 0;
    ComboSelect(kFunNo, 0);
    S().selected = PositionToCode(0);
    AttachPicture(*this, kSetData, S().selected);
    Refresh();
}

void MonitorINVDialog::Refresh() {
    MonitoredStation& s = S();
    if (!s.monitored) {
        for (int id : {kRun, kDirection, kSetFrequency, kOutputFrequency, kVoltage, kCurrent, kPower, kTorque, kBus,
                       kFault, kFunData})
            SetText(id, "");
        refreshing_ = true;
        for (int id : kTerminalIds) SetCheck(id, false);
        refreshing_ = false;
        return;
    }
    SetText(kRun, s.run ? run_ : stop_);
    SetText(kDirection, s.reverse ? reverse_ : forward_);
    SetText(kSetFrequency, StatusFrequencyText(s.status[kSlotSetFrequency]));
    SetText(kOutputFrequency, StatusFrequencyText(s.status[kSlotOutputFrequency]));
    SetText(kVoltage, StatusTenthsText(s.status[kSlotOutputVoltage]));
    SetText(kCurrent, StatusTenthsText(s.status[kSlotOutputCurrent]));
    SetText(kPower, StatusPowerText(s.status[kSlotOutputVoltage], s.status[kSlotOutputCurrent]));
    SetText(kTorque, StatusTenthsText(s.status[kSlotOutputTorque]));
    SetText(kBus, std::to_string(s.status[kSlotBusVoltage]));
    SetText(kFault, FaultText(s.faultCode));
    refreshing_ = true;
    for (int t = 0; t < kMonitorTerminals; ++t) SetCheck(kTerminalIds[t], s.terminals[static_cast<std::size_t>(t)] != 0);
    refreshing_ = false;
    SetText(kFunData, FormatValue(s.Value(s.selected), FormatOf(s.selected)));
}

void MonitorINVDialog::ShowSelected() {
    MonitoredStation& s = S();
    SetText(kFunData, FormatValue(s.Value(s.selected), FormatOf(s.selected)));
    AttachPicture(*this, kSetData, s.selected);
    SetText(kSetData, "");
}

void MonitorINVDialog::OnChange(int id) {
    if (refreshing_) return;
    for (int t : kTerminalIds)
        if (id == t) {
            OnCommand(id);
            return;
        }
    if (id != kFunNo) return;
    const int position = ComboSelection(kFunNo);
    if (position == position_ || position < 0) return;
    position_ = position;
    S().selected = PositionToCode(position);
    ShowSelected();
}

void MonitorINVDialog::Request(std::uint8_t MonitoredStation::*flag, std::uint8_t MonitoredStation::*cleared) {
    MonitoredStation& s = S();
    s.*flag = 1;
    if (cleared) s.*cleared = 0;
    s.pending = true;
    notify_(Note::Command);
}

void MonitorINVDialog::OnCommand(int id) {
    if (id == gui::IdCancel) {
        // Escape, the close box and EXIT end the monitor.
        CloseWindow(gui::IdCancel);
        notify_(Note::Closed);
        return;
    }
    if (!Idle()) return;
    switch (id) {
    case kRunButton: Request(&MonitoredStation::runRequest, &MonitoredStation::stopRequest); return;
    case kStopButton: Request(&MonitoredStation::stopRequest, &MonitoredStation::runRequest); return;
    case kFwdButton: Request(&MonitoredStation::forwardRequest, &MonitoredStation::reverseRequest); return;
    case kRevButton: Request(&MonitoredStation::reverseRequest, &MonitoredStation::forwardRequest); return;
    case kReset: Request(&MonitoredStation::resetRequest, nullptr); return;
    case kFrequencySet: SetFrequency(); return;
    case kSetDataButton: SetParameter(); return;
    default: break;
    }
    for (int t = 0; t < kMonitorTerminals; ++t) {
        if (id != kTerminalIds[t]) continue;
        MonitoredStation& s = S();
        s.terminalRequest[static_cast<std::size_t>(t)] = 1;
        // The box shows the drive's state, not the click, until the next poll.
        refreshing_ = true;
        SetCheck(id, s.terminals[static_cast<std::size_t>(t)] != 0);
        refreshing_ = false;
        s.pending = true;
        notify_(Note::Command);
        return;
    }
    // Enter does nothing.
}

void MonitorINVDialog::SetFrequency() {
    MonitoredStation& s = S();
    const std::int32_t value = ParseValue(GetText(kFrequencyEdit).substr(0, kFrequencyChars), ValueFormat::Decimal2);
    if (value < s.lowerLimit || value > s.upperLimit) {
        gui::Beep();
        const std::string text = ResText(res::kStrOverRange) + ResText(res::kStrRangeValue) + "\n3-01: " +
                                 StatusFrequencyText(s.lowerLimit) + " Hz ~ \n3-00: " +
                                 StatusFrequencyText(s.upperLimit) + " Hz";
        {
            BusyScope busy(shell_);
            gui::MessageBox(text, ResText(res::kStrErrorMessage), gui::MbOk | gui::MbIconInformation);
        }
        SetFocus(kFrequencyEdit);
        SelectText(kFrequencyEdit, 0, kFrequencyChars);
        return;
    }
    SetText(kFrequencyEdit, StatusFrequencyText(value));
    s.setFrequency = value;
    s.frequencyPending = true;
    s.pending = true;
    notify_(Note::SetFrequency);
}

void MonitorINVDialog::SetParameter() {
    MonitoredStation& s = S();
    const ParameterCode code = s.selected;
    const std::int32_t value = ParseValue(GetText(kSetData), FormatOf(code));
    if (!CheckLimits(code, value)) {
        gui::Beep();
        {
            BusyScope busy(shell_);
            gui::MessageBox(INVPDialog::OverRangeText(code), ResText(res::kStrErrorMessage),
                            gui::MbOk | gui::MbIconInformation);
        }
        SetFocus(kSetData);
        SelectAll(kSetData);
        return;
    }
    SetText(kSetData, FormatValue(value, FormatOf(code)));
    s.Write(code) = value;
    s.writeCode = code;
    s.writePending = true;
    s.pending = true;
    notify_(Note::ParameterWrite);
}
