// The station choice of "Compare Inverter with Default" (with its frequency base), and, on the
// template without the frequency, of the run, stop and password commands.
#pragma once

#include "gui/dialog.h"

class CompINVDef : public gui::Dialog {
public:
    static constexpr int kCompareTemplate = 2;
    static constexpr int kStationTemplate = 50;
    static constexpr int kStation = 103, kFrequency = 106;
    static constexpr int kFirstStation = 1, kLastStation = 254;

    // station: preselected (1..254; anything else selects 1).
    CompINVDef(gui::Window* parent, int templateId, int station, bool use50Hz);

    void SetupWindow() override;
    void OnCommand(int id) override;

    // What OK chose; the values passed in until then.
    int Station() const { return station_; }
    bool Use50Hz() const { return use50Hz_; }

private:
    int station_;
    bool use50Hz_;
};
