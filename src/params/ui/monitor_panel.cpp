/*
 * Runs one station's panel inside a monitor dialog and turns its clicks into requests that the
 * online cycle carries out. Setup caches the state words and fills the code selector, once.
 * SetStation then binds the panel to a StationMonitor entry and restores that station's chosen
 * code. Refresh copies the entry's polled values into the fields. OnCommand and OnChange never
 * talk to the drive: they set request flags, a frequency or a parameter value on the station's
 * MonitoredStation, mark it pending and return a MonitorNote saying what was left. While
 * online_.monitorDialogBusy is set, clicks are refused.
 */
#include "params/ui/monitor_panel.h"

#include "gui/host.h"
#include "model/res_text.h"
#include "params/fault_text.h"
#include "params/ui/invp_dialog.h"
#include "res/string_ids.h"
#include "tools/inverter_status_text.h"

#include <cstdio>

namespace {
// The edit's text limit and the prefix SetFrequency parses use the same count, so longer text
// never reaches ParseValue.
constexpr int kFrequencyChars = 6;

// Every control of the panel that shows a value or takes a click, Link and Unlink aside.
template <class F>
void ForEachControl(const MonitorPanelIds& p, F f) {
    // The title is absent too, so Enable never greys a column's title or its Link and Unlink
    // buttons.
    for (int id : {p.run, p.direction, p.setFrequency, p.frequencyEdit, p.frequencySet, p.outputFrequency, p.voltage,
                   p.current, p.power, p.torque, p.bus, p.reset, p.fault, p.runButton, p.stopButton, p.fwdButton,
                   p.revButton, p.funNo, p.funData, p.setData, p.setDataButton})
        f(id);
    // The terminal ids are an array, so they are walked apart from the list above.
    for (int id : p.terminals) f(id);
}
} // namespace

MonitorPanel::MonitorPanel(gui::Dialog& dialog, const MonitorPanelIds& ids, StationMonitor& monitor,
                           ShellState& shell, const OnlineState& online)
    : dialog_(dialog), ids_(ids), monitor_(monitor), shell_(shell), online_(online) {}

// snprintf cuts the result at 127 characters; the number is zero-padded to three digits, so
// station 7 shows as 007.
std::string MonitorPanel::TitleText(int station, const std::string& description) {
    char text[128];
    std::snprintf(text, sizeof text, "%s: %03d-%s", ResText(res::kStrStation).c_str(), station, description.c_str());
    return text;
}

// The state words are kept in members so that Refresh does not load them on every poll. The
// selector lists codes in CodeList order, which is the order CodeToPosition and PositionToCode
// convert.
void MonitorPanel::Setup() {
    run_ = ResText(res::kStrRun);
    stop_ = ResText(res::kStrStop);
    tripped_ = ResText(res::kStrTripped);
    forward_ = ResText(res::kStrForward);
    reverse_ = ResText(res::kStrReverse);
    dialog_.SetTextLimit(ids_.frequencyEdit, kFrequencyChars);
    dialog_.ComboClear(ids_.funNo);
    for (const std::string& code : CodeList()) dialog_.ComboAdd(ids_.funNo, code);
}

void MonitorPanel::SetStation(int station) {
    // Any number outside 1..kMonitorStations becomes 0, meaning no station, so S() is never asked
    // for one; position -1 empties the selector.
    station_ = station >= 1 && station <= kMonitorStations ? station : 0;
    if (!station_) {
        position_ = -1;
        dialog_.ComboSelect(ids_.funNo, -1);
        return;
    }
    // The station's own choice of code comes back with it.
    const int position = CodeToPosition(S().selected);
    // A code not in the list falls back to the first entry and is written back to the station, so
    // the selector and the record agree.
    position_ = position < 0 ? 0 : position;
    S().selected = PositionToCode(position_);
    dialog_.ComboSelect(ids_.funNo, position_);
    ShowSelected();
}

void MonitorPanel::Enable(bool enabled) {
    ForEachControl(ids_, [&](int id) { dialog_.Enable(id, enabled); });
}

// A title id of 0 is skipped, because then the dialog caption names the station; run and fault are
// always set.
void MonitorPanel::ShowTripped(bool tripped) {
    for (int id : {ids_.title, ids_.run, ids_.fault})
        if (id) dialog_.SetAlert(id, tripped);
}

// Unlike Refresh's unmonitored branch, this also empties frequencyEdit and setData, discarding
// anything typed.
void MonitorPanel::Clear() {
    // Buttons keep their captions: only the value fields are emptied.
    for (int id : {ids_.run, ids_.direction, ids_.setFrequency, ids_.frequencyEdit, ids_.outputFrequency, ids_.voltage,
                   ids_.current, ids_.power, ids_.torque, ids_.bus, ids_.fault, ids_.funData, ids_.setData})
        dialog_.SetText(id, "");
    ShowTripped(false);
    ShowTerminals(nullptr);
}

// With null, every box is cleared; otherwise box t is checked when terminals[t] is nonzero.
void MonitorPanel::ShowTerminals(const MonitoredStation* s) {
    for (int t = 0; t < kMonitorTerminals; ++t)
        dialog_.SetCheck(ids_.terminals[t], s && s->terminals[static_cast<std::size_t>(t)] != 0);
}

void MonitorPanel::Refresh() {
    // frequencyEdit and setData are left alone here, so text the user is typing survives each
    // poll.
    if (!station_ || !S().monitored) {
        for (int id : {ids_.run, ids_.direction, ids_.setFrequency, ids_.outputFrequency, ids_.voltage, ids_.current,
                       ids_.power, ids_.torque, ids_.bus, ids_.fault, ids_.funData})
            dialog_.SetText(id, "");
        ShowTripped(false);
        ShowTerminals(nullptr);
        return;
    }
    const MonitoredStation& s = S();
    // A tripped drive is never shown running, whatever its run bit says.
    const bool tripped = s.faultCode != 0;
    dialog_.SetText(ids_.run, tripped ? tripped_ : s.run ? run_ : stop_);
    ShowTripped(tripped);
    dialog_.SetText(ids_.direction, s.reverse ? reverse_ : forward_);
    dialog_.SetText(ids_.setFrequency, StatusFrequencyText(s.status[kSlotSetFrequency]));
    dialog_.SetText(ids_.outputFrequency, StatusFrequencyText(s.status[kSlotOutputFrequency]));
    dialog_.SetText(ids_.voltage, StatusTenthsText(s.status[kSlotOutputVoltage]));
    dialog_.SetText(ids_.current, StatusTenthsText(s.status[kSlotOutputCurrent]));
    // Power is derived from the voltage and current slots, not read from a slot of its own.
    dialog_.SetText(ids_.power, StatusPowerText(s.status[kSlotOutputVoltage], s.status[kSlotOutputCurrent]));
    dialog_.SetText(ids_.torque, StatusTenthsText(s.status[kSlotOutputTorque]));
    dialog_.SetText(ids_.bus, std::to_string(s.status[kSlotBusVoltage]));
    dialog_.SetText(ids_.fault, FaultDisplayText(s.faultCode));
    ShowTerminals(&s);
    // funData follows whichever code the selector chose for this station.
    dialog_.SetText(ids_.funData, FormatValue(S().Value(s.selected), FormatOf(s.selected)));
}

void MonitorPanel::ShowSelected() {
    MonitoredStation& s = S();
    dialog_.SetText(ids_.funData, s.monitored ? FormatValue(s.Value(s.selected), FormatOf(s.selected)) : "");
    // setData is emptied after the picture changes, so a value typed for the old code cannot be
    // sent for the new one.
    INVPDialog::AttachPicture(dialog_, ids_.setData, s.selected);
    dialog_.SetText(ids_.setData, "");
}

MonitorNote MonitorPanel::OnChange(int id) {
    // A terminal box may report a change instead of a command; both are routed to OnCommand, so
    // either counts as one click.
    if (!station_) return MonitorNote::None;
    for (int t : ids_.terminals)
        if (id == t) return OnCommand(id);
    if (id != ids_.funNo) return MonitorNote::None;
    const int position = dialog_.ComboSelection(ids_.funNo);
    // Reselecting the same entry, or no entry (-1), changes nothing.
    if (position == position_ || position < 0) return MonitorNote::None;
    position_ = position;
    S().selected = PositionToCode(position);
    ShowSelected();
    // A new code only changes what is shown, so the cycle is told nothing.
    return MonitorNote::None;
}

// Clearing the opposite flag keeps run and stop, or forward and reverse, from both waiting at
// once; reset has no opposite.
MonitorNote MonitorPanel::Request(std::uint8_t MonitoredStation::*flag, std::uint8_t MonitoredStation::*cleared) {
    MonitoredStation& s = S();
    s.*flag = 1;
    if (cleared) s.*cleared = 0;
    s.pending = true;
    return MonitorNote::Command;
}

MonitorNote MonitorPanel::OnCommand(int id) {
    // The station_ check inside the loop keeps S() from being called for station 0 when restoring
    // a box the click toggled.
    if (!station_ || !Idle()) {
        // A click while a failure message is up changes nothing, not even the box.
        for (int t = 0; t < kMonitorTerminals; ++t)
            if (id == ids_.terminals[t] && station_) ShowTerminals(&S());
        return MonitorNote::None;
    }
    if (id == ids_.runButton) return Request(&MonitoredStation::runRequest, &MonitoredStation::stopRequest);
    if (id == ids_.stopButton) return Request(&MonitoredStation::stopRequest, &MonitoredStation::runRequest);
    if (id == ids_.fwdButton) return Request(&MonitoredStation::forwardRequest, &MonitoredStation::reverseRequest);
    if (id == ids_.revButton) return Request(&MonitoredStation::reverseRequest, &MonitoredStation::forwardRequest);
    if (id == ids_.reset) return Request(&MonitoredStation::resetRequest, nullptr);
    if (id == ids_.frequencySet) return SetFrequency();
    if (id == ids_.setDataButton) return SetParameter();
    for (int t = 0; t < kMonitorTerminals; ++t) {
        if (id != ids_.terminals[t]) continue;
        MonitoredStation& s = S();
        // The request is always 1; what the drive makes of it shows in the box at the next poll.
        s.terminalRequest[static_cast<std::size_t>(t)] = 1;
        // The box shows the drive's state, not the click, until the next poll.
        ShowTerminals(&s);
        s.pending = true;
        return MonitorNote::Command;
    }
    return MonitorNote::None;
}

MonitorNote MonitorPanel::SetFrequency() {
    MonitoredStation& s = S();
    // The first six characters are read as a value with two decimals and checked against the
    // station's polled lower and upper limits.
    const std::int32_t value =
        ParseValue(dialog_.GetText(ids_.frequencyEdit).substr(0, kFrequencyChars), ValueFormat::Decimal2);
    if (value < s.lowerLimit || value > s.upperLimit) {
        gui::Beep();
        const std::string text = ResText(res::kStrOverRange) + ResText(res::kStrRangeValue) + "\n3-01: " +
                                 StatusFrequencyText(s.lowerLimit) + " Hz ~ \n3-00: " +
                                 StatusFrequencyText(s.upperLimit) + " Hz";
        {
            // The shell is marked busy only while the modal message is up.
            BusyScope busy(shell_);
            gui::MessageBox(text, ResText(res::kStrErrorMessage), gui::MbOk | gui::MbIconInformation);
        }
        dialog_.SetFocus(ids_.frequencyEdit);
        dialog_.SelectText(ids_.frequencyEdit, 0, kFrequencyChars);
        return MonitorNote::None;
    }
    // The edit is rewritten in the standard format, so the user sees the value that was queued.
    dialog_.SetText(ids_.frequencyEdit, StatusFrequencyText(value));
    s.setFrequency = value;
    s.frequencyPending = true;
    s.pending = true;
    return MonitorNote::SetFrequency;
}

// The value is read in the format of the selected code and checked against the drive's model; a
// rejected value queues nothing and leaves the field selected for retyping.
MonitorNote MonitorPanel::SetParameter() {
    MonitoredStation& s = S();
    const ParameterCode code = s.selected;
    const std::int32_t value = ParseValue(dialog_.GetText(ids_.setData), FormatOf(code));
    bool acceptable = false;
    {
        BusyScope busy(shell_);
        acceptable = INVPDialog::Acceptable(code, value, s.modelCode);
    }
    if (!acceptable) {
        dialog_.SetFocus(ids_.setData);
        dialog_.SelectAll(ids_.setData);
        return MonitorNote::None;
    }
    dialog_.SetText(ids_.setData, FormatValue(value, FormatOf(code)));
    // Write(code) holds the value and writeCode names it; the cycle knows a write is waiting from
    // writePending.
    s.Write(code) = value;
    s.writeCode = code;
    s.writePending = true;
    s.pending = true;
    return MonitorNote::ParameterWrite;
}
