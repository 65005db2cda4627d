// A tripped drive in the station monitors: never shown running, its fault named even where the
// drive's table has no text for the code, the station marked as an alarm in both monitors.
#include "app/command_table.h"
#include "app/my_edit_client.h"
#include "app/my_frame.h"
#include "drive/drive_bus.h"
#include "drive/drive_station.h"
#include "link/ui/link_dialogs.h"
#include "ops/ui/all_station_cycle.h"
#include "ops/ui/online_cycle.h"
#include "params/ui/monitor_inv_dialog.h"
#include "params/ui/monitor_minv_dialog.h"
#include "support/linked_document.h"

#include <string>

namespace {

constexpr int kNoTextFault = 7;  // no name in the drive's fault table
constexpr int kFaultOL1 = 21;

class TrippedDriveTest : public LinkedDocumentTest {
protected:
    void Trip(int station, int code) {
        server_->WithBus([=](DriveBus& bus) { bus.Station(station)->SetFault(code); });
    }
};

TEST_F(TrippedDriveTest, OneStationMonitorShowsTheTripAndNeverRun) {
    StartLinked({2}, "2", {{kNoTextFault, 2, std::chrono::milliseconds(0)}});
    OnDialog(MonitorSELDialog::kTemplate, [](gui::Dialog& d) { d.Press(gui::IdOk); });
    ASSERT_TRUE(frame_->Click(cmd::Monitor));
    MonitorINVDialog* d = Client().Online().StationDialog();
    ASSERT_NE(d, nullptr);
    using D = MonitorINVDialog;
    Tick();
    EXPECT_EQ(d->GetText(D::kFault), "Fault 7");
    EXPECT_EQ(d->GetText(D::kRun), "TRIPPED");
    EXPECT_TRUE(d->IsAlert(D::kRun));
    EXPECT_TRUE(d->IsAlert(D::kFault));
    Grab(*d, "monitor_tripped_station");

    // Reset: a healthy, stopped drive looks so again.
    d->Press(D::kReset);
    Tick();
    EXPECT_EQ(d->GetText(D::kFault), "");
    EXPECT_EQ(d->GetText(D::kRun), "STOP");
    EXPECT_FALSE(d->IsAlert(D::kRun));
    EXPECT_FALSE(d->IsAlert(D::kFault));

    // A running drive that trips is not shown running, whatever its run bit says.
    d->Press(D::kRunButton);
    Tick();
    ASSERT_EQ(d->GetText(D::kRun), "RUN");
    Trip(2, kFaultOL1);
    Tick();
    EXPECT_EQ(d->GetText(D::kRun), "TRIPPED");
    EXPECT_EQ(d->GetText(D::kFault), "OL1");
    EXPECT_TRUE(d->IsAlert(D::kRun));
    d->Press(gui::IdCancel);
}

TEST_F(TrippedDriveTest, AllStationMonitorMarksTheTrippedColumnsOnly) {
    StartLinked({1, 2, 3}, "1-3", {{kNoTextFault, 2, std::chrono::milliseconds(0)}, {kFaultOL1, 3, std::chrono::milliseconds(0)}});
    OnDialog(MonitorSELDialog::kTemplate, [](gui::Dialog& d) {
        d.Press(MonitorSELDialog::kAll);
        d.Type(MonitorSELDialog::kStationText, "1-3");
        d.Press(gui::IdOk);
    });
    ASSERT_TRUE(frame_->Click(cmd::Monitor));
    MonitorMINVDialog* d = Client().Online().AllStations().Dialog();
    ASSERT_NE(d, nullptr);
    Tick();
    struct Column {
        const char* run;
        const char* fault;
        bool alert;
    };
    const Column expected[] = {{"STOP", "", false}, {"TRIPPED", "Fault 7", true}, {"TRIPPED", "OL1", true}};
    for (int c = 0; c < 3; ++c) {
        SCOPED_TRACE(c);
        const MonitorPanelIds& ids = MonitorMINVDialog::kColumnIds[c];
        EXPECT_EQ(d->GetText(ids.run), expected[c].run);
        EXPECT_EQ(d->GetText(ids.fault), expected[c].fault);
        for (int id : {ids.title, ids.run, ids.fault}) EXPECT_EQ(d->IsAlert(id), expected[c].alert) << id;
    }
    Grab(*d, "monitor_all_stations_tripped");
    d->Press(gui::IdCancel);
}

} // namespace
