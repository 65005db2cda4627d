// The Link dialog, the station selection dialogs and the station descriptions.
#pragma once

#include "gui/dialog.h"
#include "link/link_settings.h"
#include "params/parameter_set.h"

#include <string>
#include <vector>

// A station the last link to a list or to every station found, with what it said it is (0: it
// did not tell).
struct FoundStation {
    int station = 0;
    int modelCode = 0;
    int version = 0;
};
// "Station 003: <model name>, Ver: 2.30"
std::string FoundStationText(const FoundStation& found);

// The Link dialog: the serial settings and the probe time-out take effect as they are chosen; Link
// builds the station list, Unlink asks for the line to be closed. Below, the stations the last
// scan found.
class COMMDialog : public gui::Dialog {
public:
    static constexpr int kTemplate = 3;
    static constexpr int kPort = 102, kBaud4800 = 113, kBaud9600 = 114, kBaud19200 = 115,
                         kBaud38400 = 116, kData7 = 119, kData8 = 120, kParityNone = 122,
                         kParityEven = 123, kParityOdd = 124, kStop1 = 126, kStop2 = 127,
                         kDefault = 128, kSingle = 108, kAll = 109, kStationText = 110, kUnlink = 106,
                         kFound = 130, kProbeTimeout = 131;
    // The dialog's results besides Close (IdCancel).
    static constexpr int kResultLink = 1, kResultUnlink = 106;

    // lastScan: null before the first link to a list or to every station.
    COMMDialog(gui::Window* parent, LinkSettings& settings, StationList& stations, int currentStation,
               bool linked, const std::vector<FoundStation>* lastScan = nullptr);

    void SetupWindow() override;
    void OnCommand(int id) override;
    void OnChange(int id) override;

private:
    void ShowSettings();

    LinkSettings& settings_;
    StationList& stations_;
    int currentStation_;
    bool linked_;
    const std::vector<FoundStation>* lastScan_;
};

// One station out of 1..254 (dialog 50), for Run, Stop and the passwords; the caption names what
// for.
class StationSelectDialog : public gui::Dialog {
public:
    static constexpr int kTemplate = 50;
    static constexpr int kStation = 103;
    StationSelectDialog(gui::Window* parent, int whatForTextId, int currentStation);
    void SetupWindow() override;
    void OnCommand(int id) override;
    int Station() const { return station_; }

private:
    int whatFor_;
    int station_;
};

// The Monitor command's choice: one station (inverter status or ladder) or several stations.
class MonitorSELDialog : public gui::Dialog {
public:
    static constexpr int kTemplate = 42;
    static constexpr int kSingle = 103, kAll = 106, kStation = 104, kInverterStatus = 102,
                         kLadder = 105, kStationText = 109;
    enum class Choice { InverterStatus, LadderProgram, SeveralStations };

    // known: the stations the last link found, which the All Stations field starts with ("1-3,7");
    // empty: every station.
    MonitorSELDialog(gui::Window* parent, StationList& stations, int currentStation, bool ladderDocument,
                     std::vector<int> known = {});
    // "1-3,7": runs of consecutive stations joined; "first-last" when that is longer than the
    // field takes.
    static std::string StationsText(const std::vector<int>& stations);
    void SetupWindow() override;
    void OnCommand(int id) override;
    void OnChange(int id) override;
    Choice Result() const { return choice_; }

private:
    void EnableFor(bool all);

    StationList& stations_;
    int currentStation_;
    bool ladderDocument_;
    std::vector<int> known_;
    Choice choice_ = Choice::InverterStatus;
};

// The descriptions of the stations, edited on a working copy.
class StationDesc : public gui::Dialog {
public:
    static constexpr int kTemplate = 44;
    static constexpr int kStation = 103, kText = 104;
    static constexpr int kTextLimit = 64;
    StationDesc(gui::Window* parent, StationDescriptions& descriptions);
    void SetupWindow() override;
    void OnCommand(int id) override;
    void OnChange(int id) override;

private:
    StationDescriptions& descriptions_;
    StationDescriptions work_;
    int slot_ = 1;
};

// The combo box of stations 1..254 shared by the station dialogs; selects the given station (1
// when it is 0).
void FillStationCombo(gui::Dialog& dialog, int id, int station);
