// The all-stations monitor started with its field as it comes, every station of the bus, on a
// paced line: its window opens within seconds, the progress window stepping through the stations.
#include "app/command_table.h"
#include "app/my_edit_client.h"
#include "app/my_frame.h"
#include "ops/ui/all_station_cycle.h"
#include "ops/ui/drive_operations.h"
#include "ops/ui/online_cycle.h"
#include "ops/ui/speed_dialog.h"
#include "params/ui/monitor_minv_dialog.h"
#include "support/linked_document.h"

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

namespace {

class MonitorStartTest : public LinkedDocumentTest {};

}  // namespace

TEST_F(MonitorStartTest, EveryStationIsProbedInSecondsWithTheProgressMoving) {
    StartLinked({1, 77, 254}, "1");
    ASSERT_FALSE(HasFatalFailure());

    std::vector<int> positions;  // where the progress window stood at each probe
    Client().Drive().Service().SetTrace([&](const RequestFrame&, const CommPg&) {
        if (SPEEDDialog* p = SPEEDDialog::Current()) positions.push_back(p->Position());
    });
    std::string field;
    OnDialog(MonitorSELDialog::kTemplate, [&](gui::Dialog& d) {
        d.Press(MonitorSELDialog::kAll);
        field = d.GetText(MonitorSELDialog::kStationText);
        d.Press(gui::IdOk);
    });
    const auto t0 = std::chrono::steady_clock::now();
    ASSERT_TRUE(frame_->Click(cmd::Monitor));
    const auto took = std::chrono::steady_clock::now() - t0;
    Client().Drive().Service().SetTrace(nullptr);
    EXPECT_EQ(field, "1-254");
    MonitorMINVDialog* d = Client().Online().AllStations().Dialog();
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->GetText(MonitorMINVDialog::kColumnIds[0].title), "Station: 001-");
    // Two probes of 500 ms for each silent station took four minutes.
    EXPECT_LT(took, std::chrono::seconds(30));
    ASSERT_GE(positions.size(), 254u);
    for (int station = 1; station <= 254; ++station)
        EXPECT_NE(std::find(positions.begin(), positions.end(), station), positions.end()) << station;
    EXPECT_TRUE(std::is_sorted(positions.begin(), positions.end()));
    d->Press(gui::IdCancel);
}
