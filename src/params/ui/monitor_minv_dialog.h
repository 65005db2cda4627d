// "Monitor All Station": five station panels side by side, paged through stations 1..254 by the
// scroll bar (page p shows stations 5p+1..5p+5). Each column can be linked into the monitoring or
// unlinked from it; the online cycle polls the linked columns of the page shown and sends what
// their buttons ask.
#pragma once

#include "gui/dialog.h"
#include "ops/online_state.h"
#include "params/parameter_set.h"
#include "params/station_monitor.h"
#include "params/ui/monitor_panel.h"
#include "shell/shell_state.h"

#include <array>
#include <functional>

class MonitorMINVDialog : public gui::Dialog {
public:
    static constexpr int kTemplate = 51;
    static constexpr int kColumns = 5;
    static constexpr int kScroll = 281;
    static constexpr int kLastPage = 50;
    static constexpr MonitorPanelIds kColumnIds[kColumns] = {
        {126, 103, 102, 105, 108, 113, 109, 112, 115, 118, 121, 124, {140, 142, 143, 144, 145, 146, 282, 147, 151},
         287, 129, 293, 294, 296, 295, 318, 320, 321, 323, 353, 354},
        {172, 148, 139, 150, 114, 119, 154, 157, 160, 163, 166, 169, {128, 130, 131, 132, 133, 134, 283, 135, 136},
         288, 171, 298, 299, 301, 300, 325, 327, 329, 330, 355, 352},
        {208, 185, 184, 187, 120, 125, 190, 193, 196, 199, 202, 205, {174, 175, 176, 177, 178, 179, 284, 180, 181},
         289, 207, 303, 304, 306, 305, 332, 334, 336, 337, 107, 356},
        {244, 221, 220, 223, 153, 158, 226, 229, 232, 235, 238, 241, {210, 211, 212, 213, 214, 215, 285, 216, 217},
         290, 243, 308, 309, 311, 310, 339, 341, 343, 344, 152, 357},
        {280, 257, 256, 259, 159, 164, 262, 265, 268, 271, 274, 277, {246, 247, 248, 249, 250, 251, 286, 252, 253},
         291, 279, 313, 314, 316, 315, 346, 348, 350, 351, 358, 359},
    };

    // Below the columns: the trend window of the monitored stations of the page.
    static constexpr int kTrend = 901;

    // What the dialog tells the online cycle; station names the column's station (Trend: the
    // page's first).
    enum class Note { Command, ParameterWrite, SetFrequency, Closed, Trend };
    using Notify = std::function<void(Note, int station)>;

    MonitorMINVDialog(gui::Window* parent, int page, const StationDescriptions& descriptions,
                      StationMonitor& monitor, ShellState& shell, const OnlineState& online, Notify notify);

    int Page() const { return page_; }
    // The first and last station of the page shown (the last may be above 254).
    int FirstStation() const { return page_ * kColumns + 1; }
    // Rewrites every column from its station's polled values; columns not monitored are empty.
    void Refresh();
    // The descriptions changed: the titles follow.
    void RefreshTitles();
    // A station was taken out of the monitoring (its flag is already clear): its column greys.
    void StationLeft(int station);

    void SetupWindow() override;
    void OnCommand(int id) override;
    void OnChange(int id) override;

private:
    // The column's state from its station: title, enabled or greyed, values.
    void ShowColumn(int column);
    void LinkColumn(int column);
    void UnlinkColumn(int column);
    void Tell(MonitorNote note, int column);

    int page_;
    const StationDescriptions& descriptions_;
    StationMonitor& monitor_;
    const OnlineState& online_;
    std::array<MonitorPanel, kColumns> panels_;
    Notify notify_;
};
