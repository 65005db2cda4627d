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
#include "params/drive_models.h"
#include "params/station_monitor.h"
#include "params/ui/monitor_inv_dialog.h"
#include "support/linked_document.h"

#include <memory>
#include <string>
#include <vector>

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
    // The drive refuses the next read of reg once, and "Address Error !" shows in its own dialog.
    void RefuseOnce(int reg) {
        FaultRule refuse;
        refuse.kind = FaultKind::Exception;
        refuse.reg = reg;
        refuse.value = kExceptionAddress;
        refuse.times = 1;
        server_->AddFault(refuse);
        OnDialog(58, [](gui::Dialog& dialog) { dialog.Press(gui::IdOk); });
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
    RefuseOnce(kRegDriveStatus);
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

// The monitor's first look at the drive (version, model and run state in the status bar), then
// the poll's reads in their order, each shown as it lands.
TEST_F(StationMonitorTest, StartsWithTheDrivesIdentityAndPollsInOrder) {
    SetRegister(1, kRegRunState, 1);
    std::vector<std::string> sent;
    Client().Drive().Service().SetTrace(
        [&](const RequestFrame& f, const CommPg&) { sent.emplace_back(f.View().substr(3, 6)); });
    MonitorINVDialog* d = Open();
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(frame_->StatusText(PaneVersion), "Ver: 2.30");
    EXPECT_EQ(frame_->StatusText(PaneLadder), "Ladder status: Run");
    EXPECT_NE(frame_->StatusText(PaneModel).find(ModelName(201)), std::string::npos);
    const ShellState& s = Client().State();
    EXPECT_TRUE(s.monitorMode);
    EXPECT_TRUE(s.simulationRunning);
    EXPECT_FALSE(s.simulatorMode);
    // Version, horsepower code, run state; then the first poll: limits, values, status, 0-00.
    EXPECT_EQ(sent, (std::vector<std::string>{"030087", "030086", "030330", "030018", "030123", "030120",
                                              "030000"}));

    // A read that fails leaves on show what landed before it.
    SetRegister(1, kRegFrequencyCommand, 1234);
    RefuseOnce(kRegDriveStatus);
    sent.clear();
    Tick();
    EXPECT_TRUE(host().dialogSteps.empty());
    EXPECT_EQ(sent, (std::vector<std::string>{"030018", "030123", "030120"}));
    EXPECT_EQ(d->GetText(MonitorINVDialog::kSetFrequency), "012.34");
    Client().Drive().Service().SetTrace({});
}

// The terminal boxes show the drive's status word; a click turns the terminal the other way.
TEST_F(StationMonitorTest, TerminalBoxesFollowTheDriveAndAClickTurnsThem) {
    MonitorINVDialog* d = Open();
    ASSERT_NE(d, nullptr);
    constexpr int kS3 = 143;
    SetRegister(1, kRegForceInputs, 0x0400);  // S3 on
    Tick();
    EXPECT_TRUE(d->IsChecked(kS3));
    EXPECT_FALSE(d->IsChecked(140));
    d->Press(kS3);
    EXPECT_EQ(Register(1, kRegDriveStatus + 2) & 0x04, 0);
    Tick();
    EXPECT_FALSE(d->IsChecked(kS3));
    d->Press(kS3);
    Tick();
    EXPECT_TRUE(d->IsChecked(kS3));
}

TEST_F(StationMonitorTest, FunDataShowsTheDrivesValueOfTheChosenCode) {
    MonitorINVDialog* d = Open();
    ASSERT_NE(d, nullptr);
    struct Case {
        ParameterCode code;
        int value;
        const char* shown;
    };
    const Case cases[] = {
        {{3, 0}, 5500, "55.00"}, {{2, 1}, 12, "1.2"}, {{1, 0}, 3, "3"}, {{15, 0}, 201, "0201"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shown);
        SetRegister(1, ParameterRegister(c.code), c.value);
        d->ComboSelect(MonitorINVDialog::kFunNo, CodeToPosition(c.code));
        d->OnChange(MonitorINVDialog::kFunNo);
        Tick();
        EXPECT_EQ(d->GetText(MonitorINVDialog::kFunData), c.shown);
    }
}

// What the user types in "Set" of the set frequency and of "Set data": refused with the range
// the drive or the code allows, or sent and shown in its own format.
TEST_F(StationMonitorTest, SetEntriesKeepToTheirRangesAndReachTheDrive) {
    SetRegister(1, ParameterRegister({3, 0}), 6000);
    SetRegister(1, ParameterRegister({3, 1}), 0);
    MonitorINVDialog* d = Open();
    ASSERT_NE(d, nullptr);
    constexpr const char* kFrequencyRange = "Over Range !!\n\nRange Value:\n3-01: 000.00 Hz ~ \n3-00: 060.00 Hz";
    struct Case {
        const char* typed;
        ParameterCode code;  // group -1: the set frequency
        const char* refusal;  // nullptr: accepted
        const char* shown;    // the entry afterwards when accepted
        int reg;
        int inDrive;          // the register afterwards
        const char* notice = nullptr;  // told after a write the document does not follow
    };
    const ParameterCode frequency{-1, 0};
    const Case cases[] = {
        {"60", frequency, nullptr, "060.00", kRegFrequencyCommand, 6000},
        {"0", frequency, nullptr, "000.00", kRegFrequencyCommand, 0},
        {"60.01", frequency, kFrequencyRange, nullptr, kRegFrequencyCommand, 0},
        {"1.5", {2, 1}, nullptr, "1.5", ParameterRegister({2, 1}), 15,
         "The open document no longer matches the drive Station_001."},
        {"2.1", {2, 1}, "Over Range !!\n\nCode:2-01\n\nRange Value:0.0~2.0", nullptr, ParameterRegister({2, 1}), 15},
        {"1000", {15, 6}, "Over Range !!\n\nCode:15-06\n\nRange Value:0,1110/1111/1112", nullptr,
         ParameterRegister({15, 6}), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        host().messages.clear();
        const bool isFrequency = c.code.group < 0;
        const int edit = isFrequency ? MonitorINVDialog::kFrequencyEdit : MonitorINVDialog::kSetData;
        if (!isFrequency) {
            d->ComboSelect(MonitorINVDialog::kFunNo, CodeToPosition(c.code));
            d->OnChange(MonitorINVDialog::kFunNo);
        }
        if (c.refusal || c.notice) Answer(gui::Answer::Ok);
        d->Type(edit, c.typed);
        d->Press(isFrequency ? MonitorINVDialog::kFrequencySet : MonitorINVDialog::kSetDataButton);
        if (c.refusal) {
            ASSERT_EQ(host().messages.size(), 1u);
            EXPECT_EQ(host().messages[0].text, c.refusal);
            EXPECT_EQ(host().messages[0].caption, "Error Message");
        } else {
            ASSERT_EQ(host().messages.size(), c.notice ? 1u : 0u);
            if (c.notice) {
                EXPECT_EQ(host().messages[0].text, c.notice);
            }
            EXPECT_EQ(d->GetText(edit), c.shown);
        }
        EXPECT_EQ(Register(1, c.reg), c.inDrive);
        EXPECT_FALSE(Client().State().busy);
    }
}

// Monitor again while the station monitor is up changes nothing: the dialog stays, and so does
// the monitor; the dialog's own EXIT ends it.
TEST_F(StationMonitorTest, MonitorAgainLeavesTheStationMonitorRunning) {
    MonitorINVDialog* d = Open();
    ASSERT_NE(d, nullptr);
    ASSERT_TRUE(frame_->Click(cmd::Monitor));
    EXPECT_EQ(Client().Online().StationDialog(), d);
    EXPECT_TRUE(Client().State().monitorMode);
    EXPECT_TRUE(host().messages.empty());
    d->Press(gui::IdCancel);
    EXPECT_FALSE(Client().State().monitorMode);
}

TEST_F(StationMonitorTest, AbnormityResetClearsTheFaultItShows) {
    MonitorINVDialog* d = Open();
    ASSERT_NE(d, nullptr);
    server_->WithBus([](DriveBus& bus) { bus.Station(1)->SetFault(13); });
    Tick();
    EXPECT_EQ(d->GetText(MonitorINVDialog::kFault), "OV-C");
    d->Press(MonitorINVDialog::kReset);
    EXPECT_EQ(Register(1, kRegDriveStatus + 1), 0);
    Tick();
    EXPECT_EQ(d->GetText(MonitorINVDialog::kFault), "");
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

// A click asks for the other state than the box shows, whatever the command word held.
TEST(StationMonitorRequests, AClickedTerminalGoesAgainstItsPolledState) {
    struct Case {
        std::uint8_t shown;
        bool inWord;
        bool sent;
    };
    const Case cases[] = {{0, false, true}, {0, true, true}, {1, false, false}, {1, true, false}};
    const unsigned s3 = 1u << (kCmdTerminalS1Bit + 2);
    for (const Case& c : cases) {
        MonitoredStation s;
        s.terminals[2] = c.shown;
        s.terminalRequest[2] = 1;
        const std::uint16_t word = ApplyCommandRequests(static_cast<std::uint16_t>(c.inWord ? s3 : 0), s);
        EXPECT_EQ((word & s3) != 0, c.sent) << "shown " << int(c.shown) << ", in the word " << c.inWord;
    }
}

} // namespace
