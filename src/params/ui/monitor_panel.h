// One station's panel of the monitor dialogs: what the online cycle polled for it, its buttons and
// terminal boxes, and the requests they leave for the cycle. The one-station dialog holds one
// panel, the all-station dialog five side by side; both hand their controls to this class.
#pragma once

#include "gui/dialog.h"
#include "ops/online_state.h"
#include "params/station_monitor.h"
#include "shell/shell_state.h"

#include <cstdint>
#include <string>

// The control ids of one panel in its dialog.
struct MonitorPanelIds {
    int title;  // 0: the dialog's caption names the station instead
    int run, direction;
    int setFrequency, frequencyEdit, frequencySet;
    int outputFrequency, voltage, current, power, torque, bus;
    int terminals[kMonitorTerminals];  // S1..S6, AIN, R1, R2
    int reset, fault;
    int runButton, stopButton, fwdButton, revButton;
    int funNo, funData, setData, setDataButton;
    int link, unlink;  // 0: none
};

// What a panel's click asks of the online cycle.
enum class MonitorNote { None, Command, ParameterWrite, SetFrequency };

class MonitorPanel {
public:
    MonitorPanel(gui::Dialog& dialog, const MonitorPanelIds& ids, StationMonitor& monitor, ShellState& shell,
                 const OnlineState& online);

    const MonitorPanelIds& Ids() const { return ids_; }
    int Station() const { return station_; }
    // The panel shows station from now on (0: none); its selector shows that station's code.
    void SetStation(int station);
    // Loads the texts and fills the selector with every code; once, when the dialog is set up.
    void Setup();
    // Every field from the station's polled values; emptied while the station is not monitored.
    void Refresh();
    void Clear();
    // The panel's controls, Link and Unlink aside.
    void Enable(bool enabled);
    // "%s: %03d-%s" with the word Station, the number and the description.
    static std::string TitleText(int station, const std::string& description);

    // A control of this panel was pressed or changed; None also for controls of others.
    MonitorNote OnCommand(int id);
    MonitorNote OnChange(int id);

private:
    MonitoredStation& S() { return monitor_[station_]; }
    bool Idle() const { return !online_.monitorDialogBusy; }
    void ShowSelected();
    MonitorNote Request(std::uint8_t MonitoredStation::*flag, std::uint8_t MonitoredStation::*cleared);
    MonitorNote SetFrequency();
    MonitorNote SetParameter();
    void ShowTerminals(const MonitoredStation* s);
    // The panel's title, state and fault boxes as an alarm while the drive is tripped.
    void ShowTripped(bool tripped);

    gui::Dialog& dialog_;
    MonitorPanelIds ids_;
    StationMonitor& monitor_;
    ShellState& shell_;
    const OnlineState& online_;
    int station_ = 0;
    int position_ = -1;
    std::string run_, stop_, tripped_, forward_, reverse_;
};
