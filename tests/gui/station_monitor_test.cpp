// The one-station monitor of a parameter document against a drive of the emulated bus.
#include "app/command_table.h"
#include "app/my_edit_client.h"
#include "app/my_frame.h"
#include "drive/drive_bus.h"
#include "drive/drive_station.h"
#include "link/register_map.h"
#include "link/ui/link_dialogs.h"
#include "ops/ui/drive_operations.h"
#include "ops/ui/monitor_failure.h"
#include "ops/ui/online_cycle.h"
#include "params/station_monitor.h"
#include "params/ui/monitor_inv_dialog.h"
#include "support/linked_document.h"

#include <memory>

namespace {

class StationMonitorTest : public LinkedDocumentTest {
protected:
    void SetUp() override { StartLinked({1}, "1"); }
    std::uint16_t DriveRegister(int reg) { return Register(1, reg); }
    MonitorINVDialog* Open() {
        OnDialog(MonitorSELDialog::kTemplate, [](gui::Dialog& d) { d.Press(gui::IdOk); });
        EXPECT_TRUE(frame_->Click(cmd::Monitor));
        EXPECT_TRUE(host().dialogSteps.empty());
        return Client().Online().StationDialog();
    }
};

TEST_F(StationMonitorTest, ShowsTheDriveAndSendsItsCommands) {
    MonitorINVDialog* d = Open();
    ASSERT_NE(d, nullptr);
    EXPECT_TRUE(Client().State().monitorMode);
    EXPECT_EQ(d->CaptionText(), "Station: 001-");
    EXPECT_EQ(d->GetText(MonitorINVDialog::kRun), "STOP");
    EXPECT_EQ(d->GetText(MonitorINVDialog::kDirection), "FWD >>");
    // Every code of the catalogue can be picked.
    EXPECT_EQ(d->ComboCount(MonitorINVDialog::kFunNo), 156);

    d->Type(MonitorINVDialog::kFrequencyEdit, "30");
    d->Press(MonitorINVDialog::kFrequencySet);
    EXPECT_EQ(d->GetText(MonitorINVDialog::kFrequencyEdit), "030.00");
    EXPECT_EQ(DriveRegister(kRegFrequencyCommand), 3000);

    d->Press(MonitorINVDialog::kRunButton);
    d->Press(MonitorINVDialog::kRevButton);
    EXPECT_EQ(DriveRegister(kRegCommandWord) & (kCmdRun | kCmdReverse), kCmdRun | kCmdReverse);
    Tick();
    EXPECT_EQ(d->GetText(MonitorINVDialog::kRun), "RUN");
    EXPECT_EQ(d->GetText(MonitorINVDialog::kSetFrequency), "030.00");
    EXPECT_EQ(d->GetText(MonitorINVDialog::kBus), std::to_string(DriveRegister(kRegLiveValues + kLiveDcBusVoltage)));

    d->Press(140);  // S1
    EXPECT_EQ((DriveRegister(kRegCommandWord) >> kCmdTerminalS1Bit) & 1, 1);
    Tick();
    EXPECT_TRUE(d->IsChecked(140));

    d->Press(MonitorINVDialog::kStopButton);
    EXPECT_EQ(DriveRegister(kRegCommandWord) & kCmdRun, 0);

    // Out of 3-00's range: refused, nothing sent.
    Answer(gui::Answer::Ok);
    d->Type(MonitorINVDialog::kFrequencyEdit, "650");
    d->Press(MonitorINVDialog::kFrequencySet);
    EXPECT_EQ(DriveRegister(kRegFrequencyCommand), 3000);

    d->Press(gui::IdCancel);
    EXPECT_FALSE(Client().State().monitorMode);
    EXPECT_EQ(Client().Online().StationDialog(), nullptr);
}

TEST_F(StationMonitorTest, ThePollShowsTheChosenParameterAndStopsAtAFailedRead) {
    MonitorINVDialog* d = Open();
    ASSERT_NE(d, nullptr);
    const ParameterCode accel{2, 1};
    server_->WithBus([&](DriveBus& bus) { bus.Station(1)->Write(ParameterRegister(accel), 123); });
    d->ComboSelect(MonitorINVDialog::kFunNo, CodeToPosition(accel));
    d->OnChange(MonitorINVDialog::kFunNo);
    Tick();
    EXPECT_EQ(d->GetText(MonitorINVDialog::kFunData), FormatValue(123, FormatOf(accel)));

    // The drive refuses the status read: its message, and nothing read after it lands.
    server_->WithBus([&](DriveBus& bus) { bus.Station(1)->Write(ParameterRegister(accel), 456); });
    FaultRule refuse;
    refuse.kind = FaultKind::Exception;
    refuse.reg = kRegDriveStatus;
    refuse.value = kExceptionAddress;
    refuse.times = 1;
    server_->AddFault(refuse);
    // "Address Error !" in its own dialog.
    OnDialog(58, [](gui::Dialog& dialog) { dialog.Press(gui::IdOk); });
    Tick();
    EXPECT_TRUE(host().dialogSteps.empty());
    EXPECT_EQ(d->GetText(MonitorINVDialog::kFunData), FormatValue(123, FormatOf(accel)));
    EXPECT_FALSE(Client().State().busy);
    // The next tick reads it all again.
    Tick();
    EXPECT_EQ(d->GetText(MonitorINVDialog::kFunData), FormatValue(456, FormatOf(accel)));

    // A silent drive: Continue keeps the monitor, Abort unlinks and closes the dialog.
    server_->AddFault(FaultRule{});
    std::string asked;
    OnDialog(MonErrDialog::kTemplate, [&](gui::Dialog& dialog) {
        asked = dialog.GetText(MonErrDialog::kText);
        dialog.Press(MonErrDialog::kContinue);
    });
    Tick();
    EXPECT_TRUE(host().dialogSteps.empty());
    EXPECT_EQ(asked, "Communication Error !!\nStation: 001");
    EXPECT_TRUE(Client().State().monitorMode);
    OnDialog(MonErrDialog::kTemplate, [](gui::Dialog& dialog) { dialog.Press(MonErrDialog::kAbort); });
    Tick();
    EXPECT_TRUE(host().dialogSteps.empty());
    EXPECT_FALSE(Client().State().linked);
    EXPECT_FALSE(Client().State().monitorMode);
    EXPECT_EQ(Client().Online().StationDialog(), nullptr);
    server_->ClearFaults();
}

TEST(StationMonitorRequests, RunThenStopBeforeThePollLeavesStop) {
    MonitoredStation s;
    s.runRequest = 1;
    s.stopRequest = 0;
    // As the buttons set them: STOP after RUN clears the run request.
    s.stopRequest = 1;
    s.runRequest = 0;
    EXPECT_EQ(ApplyCommandRequests(kCmdRun | kCmdFaultReset, s) & (kCmdRun | kCmdFaultReset), 0);
    s.ClearCommandRequests();
    s.terminalRequest[7] = 1;  // R1
    EXPECT_EQ(ApplyCommandRequests(0, s), 1u << kCmdRelayR1Bit);
}

} // namespace
