// The all-station monitor of a parameter document against drives of the emulated bus: what its
// columns show and send, its pages, Link and Unlink of a column, and stations that fail.
#include "app/command_table.h"
#include "app/documents.h"
#include "app/my_edit_client.h"
#include "app/my_frame.h"
#include "ops/ui/speed_dialog.h"
#include "drive/drive_bus.h"
#include "drive/drive_station.h"
#include "link/register_map.h"
#include "link/ui/link_dialogs.h"
#include "ops/ui/all_station_cycle.h"
#include "ops/ui/drive_operations.h"
#include "ops/ui/monitor_failure.h"
#include "ops/ui/online_cycle.h"
#include "params/ui/monitor_minv_dialog.h"
#include "support/linked_document.h"
#include "tools/inverter_status_text.h"

#include <memory>
#include <string>
#include <vector>

namespace {

using Ids = MonitorPanelIds;
constexpr const Ids& Column(int c) { return MonitorMINVDialog::kColumnIds[c]; }
constexpr int kScroll = MonitorMINVDialog::kScroll;
constexpr int kFaultOL1 = 21;  // "OL1"

class AllStationMonitorTest : public LinkedDocumentTest {
protected:
    void SetUp() override { StartLinked({1, 2, 3, 7}, "1-3,7", {{kFaultOL1, 3, std::chrono::milliseconds(0)}}); }
    // Monitor > All Stations with the given station text.
    MonitorMINVDialog* Open(const std::string& stations) {
        OnDialog(MonitorSELDialog::kTemplate, [stations](gui::Dialog& d) {
            d.Press(MonitorSELDialog::kAll);
            d.Type(MonitorSELDialog::kStationText, stations);
            d.Press(gui::IdOk);
        });
        EXPECT_TRUE(frame_->Click(cmd::Monitor));
        EXPECT_TRUE(host().dialogSteps.empty());
        return Client().Online().AllStations().Dialog();
    }
    // A column the user can work with, or a greyed one whose Link alone is left.
    static bool Live(const MonitorMINVDialog& d, int c) {
        return d.IsEnabled(Column(c).runButton) && d.IsEnabled(Column(c).funNo) && d.IsEnabled(Column(c).unlink);
    }
};

TEST_F(AllStationMonitorTest, OpensOnThePageOfTheFirstStationThatAnswersAndPages) {
    // 5 and 6 do not answer the probe: the dialog opens on 7's page, stations 6..10.
    std::vector<std::string> progress;  // what the progress window said at each probe
    Client().Drive().Service().SetTrace([&](const RequestFrame&, const CommPg& comm) {
        if (SPEEDDialog* p = SPEEDDialog::Current())
            progress.push_back(p->Text() + " " + std::to_string(p->Position()) + " x" +
                               std::to_string(comm.LastExchange().attempts));
    });
    MonitorMINVDialog* d = Open("5-7");
    Client().Drive().Service().SetTrace(nullptr);
    ASSERT_NE(d, nullptr);
    // Two tries for a station that stays silent, one for the one that answers.
    const std::vector<std::string> probes = {"Station_005 ... ... ... 1 x2", "Station_006 ... ... ... 2 x2",
                                             "Station_007 ... ... ... 3 x1"};
    EXPECT_EQ(progress, probes);
    EXPECT_EQ(SPEEDDialog::Current(), nullptr);
    EXPECT_EQ(d->CaptionText(), "Monitor All Station");
    EXPECT_TRUE(Client().State().monitorMode);
    EXPECT_EQ(d->ScrollPosition(kScroll), 1);
    EXPECT_EQ(d->GetText(Column(0).title), "Station: 006-");
    EXPECT_EQ(d->GetText(Column(1).title), "Station: 007-");
    EXPECT_FALSE(Live(*d, 0));
    EXPECT_TRUE(d->IsEnabled(Column(0).link));
    EXPECT_TRUE(Live(*d, 1));
    Tick();
    EXPECT_EQ(d->GetText(Column(1).run), "STOP");
    EXPECT_EQ(d->GetText(Column(1).direction), "FWD >>");
    EXPECT_EQ(d->GetText(Column(0).run), "");

    // Station 1 answers but was not asked for: its column on page 0 is greyed.
    d->ScrollTo(kScroll, 0);
    EXPECT_EQ(d->GetText(Column(0).title), "Station: 001-");
    EXPECT_FALSE(Live(*d, 0));
    EXPECT_EQ(d->GetText(Column(0).run), "");

    // The last page: 251..254 and a column without a station.
    d->ScrollTo(kScroll, 50);
    EXPECT_EQ(d->GetText(Column(3).title), "Station: 254-");
    EXPECT_EQ(d->GetText(Column(4).title), "");
    EXPECT_FALSE(d->IsEnabled(Column(4).link));
    EXPECT_FALSE(Live(*d, 4));

    // Back on 7's page; its title follows the station descriptions.
    d->ScrollTo(kScroll, 1);
    EXPECT_TRUE(Live(*d, 1));
    OnDialog(StationDesc::kTemplate, [](gui::Dialog& s) {
        s.ComboSelect(StationDesc::kStation, 6);
        s.OnChange(StationDesc::kStation);
        s.Type(StationDesc::kText, "Pump");
        s.Press(gui::IdOk);
    });
    ASSERT_TRUE(frame_->Click(cmd::StationTitle));
    EXPECT_EQ(d->GetText(Column(1).title), "Station: 007-Pump");

    d->Press(gui::IdCancel);
    EXPECT_FALSE(Client().State().monitorMode);
    EXPECT_EQ(Client().Online().AllStations().Dialog(), nullptr);
}

// The All Stations field starts with the stations the link found, not with every station.
TEST_F(AllStationMonitorTest, TheFieldStartsWithTheLinkedStations) {
    std::string field;
    OnDialog(MonitorSELDialog::kTemplate, [&](gui::Dialog& d) {
        field = d.GetText(MonitorSELDialog::kStationText);
        d.Press(gui::IdCancel);
    });
    ASSERT_TRUE(frame_->Click(cmd::Monitor));
    EXPECT_EQ(field, "1-3,7");
}

TEST(MonitorStationsText, JoinsRunsAndFitsTheField) {
    struct Case {
        std::vector<int> stations;
        const char* text;
    };
    const Case cases[] = {
        {{5}, "5"},
        {{1, 2, 3, 7}, "1-3,7"},
        {{2, 4, 5, 6, 200, 254}, "2,4-6,200,254"},
        {{1, 3, 5, 7, 9, 11, 13, 15, 17}, "1-17"},  // "1,3,5,...,17" is longer than the field
    };
    for (const Case& c : cases) EXPECT_EQ(MonitorSELDialog::StationsText(c.stations), c.text);
}

TEST_F(AllStationMonitorTest, FromALadderTheDocumentTurnsToParametersFirst) {
    ASSERT_TRUE(Client().Docs().SwitchToNameless(DocumentKind::PlcLadder, true));
    ASSERT_TRUE(Client().State().IsLadder());
    MonitorMINVDialog* d = Open("1-3");
    ASSERT_NE(d, nullptr);
    EXPECT_FALSE(Client().State().IsLadder());
    EXPECT_TRUE(Client().State().monitorMode);
}

TEST_F(AllStationMonitorTest, EachColumnShowsAndCommandsItsOwnStation) {
    MonitorMINVDialog* d = Open("1-3");
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->ScrollPosition(kScroll), 0);
    for (int c = 0; c < 3; ++c) EXPECT_TRUE(Live(*d, c)) << c;
    EXPECT_FALSE(Live(*d, 3));
    Tick();
    // Station 3 tripped: its fault text, and only there.
    EXPECT_EQ(d->GetText(Column(2).fault), "OL1");
    EXPECT_EQ(d->GetText(Column(0).fault), "");
    d->Press(Column(2).reset);
    Tick();
    EXPECT_EQ(d->GetText(Column(2).fault), "");

    d->Press(Column(1).runButton);
    d->Press(Column(1).revButton);
    d->Press(Column(0).terminals[0]);  // S1 of station 1
    EXPECT_EQ(Register(2, kRegCommandWord) & (kCmdRun | kCmdReverse), kCmdRun | kCmdReverse);
    EXPECT_EQ(Register(1, kRegCommandWord) & (kCmdRun | kCmdReverse), 0);
    Tick();
    EXPECT_EQ(d->GetText(Column(1).run), "RUN");
    EXPECT_EQ(d->GetText(Column(1).direction), "REV <<");
    EXPECT_EQ(d->GetText(Column(0).run), "STOP");
    EXPECT_TRUE(d->IsChecked(Column(0).terminals[0]));
    EXPECT_FALSE(d->IsChecked(Column(1).terminals[0]));

    // Fun.no. picks the code whose live value Fun.data shows.
    const ParameterCode accel{2, 1};
    SetRegister(3, ParameterRegister(accel), 15);
    d->ComboSelect(Column(2).funNo, CodeToPosition(accel));
    d->OnChange(Column(2).funNo);
    Tick();
    EXPECT_EQ(d->GetText(Column(2).funData), "1.5");
    EXPECT_EQ(d->GetText(Column(1).funData), "0");  // 0-00 of station 2
    Grab(*d, "all_station_monitor");
}

TEST_F(AllStationMonitorTest, SetDataAndSetFrequencyKeepToTheirRanges) {
    MonitorMINVDialog* d = Open("1-2");
    ASSERT_NE(d, nullptr);
    const Ids& col = Column(1);  // station 2
    struct ParameterCase {
        ParameterCode code;
        const char* typed;
        const char* refusal;  // empty: sent
        int sent;
    };
    const ParameterCase parameters[] = {
        {{2, 1}, "1.5", "", 15},
        {{2, 1}, "2.1", "Over Range !!\n\nCode:2-01\n\nRange Value:0.0~2.0", 0},
        {{13, 0}, "300", "Over Range !!\n\nCode:13-00\n\nRange Value:1~254", 0},
        {{15, 6}, "1000", "Over Range !!\n\nCode:15-06\n\nRange Value:0,1110/1111/1112", 0},
    };
    // The new document holds no drive's parameters: the first write says so, once.
    bool told = false;
    for (const ParameterCase& p : parameters) {
        SCOPED_TRACE(p.typed);
        const std::uint16_t before = Register(2, ParameterRegister(p.code));
        host().messages.clear();
        d->ComboSelect(col.funNo, CodeToPosition(p.code));
        d->OnChange(col.funNo);
        d->Type(col.setData, p.typed);
        if (*p.refusal || !told) Answer(gui::Answer::Ok);
        d->Press(col.setDataButton);
        if (*p.refusal) {
            ASSERT_EQ(host().messages.size(), 1u);
            EXPECT_EQ(host().messages[0].text, p.refusal);
            EXPECT_EQ(host().messages[0].caption, "Error Message");
            EXPECT_EQ(Register(2, ParameterRegister(p.code)), before);
        } else {
            const std::size_t notices = told ? 0u : 1u;
            ASSERT_EQ(host().messages.size(), notices);
            if (!told) {
                EXPECT_EQ(host().messages[0].text, "The open document no longer matches the drive Station_002.");
            }
            told = true;
            EXPECT_EQ(Register(2, ParameterRegister(p.code)), p.sent);
            EXPECT_EQ(d->GetText(col.setData), p.typed);
        }
        EXPECT_FALSE(Client().State().busy);
    }

    struct FrequencyCase {
        int lower, upper;  // 3-01, 3-00 of the drive
        const char* typed;
        const char* refusal;
        const char* shown;  // the edit after an accepted entry
    };
    const FrequencyCase frequencies[] = {
        {0, 6000, "0", "", "000.00"},
        {0, 6000, "60", "", "060.00"},
        {0, 6000, "60.01", "Over Range !!\n\nRange Value:\n3-01: 000.00 Hz ~ \n3-00: 060.00 Hz", nullptr},
        {500, 6000, "4.99", "Over Range !!\n\nRange Value:\n3-01: 005.00 Hz ~ \n3-00: 060.00 Hz", nullptr},
    };
    for (const FrequencyCase& f : frequencies) {
        SCOPED_TRACE(f.typed);
        SetRegister(2, ParameterRegister({3, 1}), f.lower);
        SetRegister(2, ParameterRegister({3, 0}), f.upper);
        SetRegister(2, kRegFrequencyCommand, 1234);
        Tick();  // the limits as the drive has them now
        host().messages.clear();
        d->Type(col.frequencyEdit, f.typed);
        if (*f.refusal) Answer(gui::Answer::Ok);
        d->Press(col.frequencySet);
        if (*f.refusal) {
            ASSERT_EQ(host().messages.size(), 1u);
            EXPECT_EQ(host().messages[0].text, f.refusal);
            EXPECT_EQ(Register(2, kRegFrequencyCommand), 1234);
        } else {
            EXPECT_TRUE(host().messages.empty());
            EXPECT_EQ(d->GetText(col.frequencyEdit), f.shown);
            EXPECT_EQ(Register(2, kRegFrequencyCommand), ParseValue(f.typed, ValueFormat::Decimal2));
        }
    }
    // Station 1 got none of it.
    EXPECT_EQ(Register(1, ParameterRegister({2, 1})), Register(7, ParameterRegister({2, 1})));
}

TEST_F(AllStationMonitorTest, ColumnsAreLinkedAndUnlinkedOneByOne) {
    MonitorMINVDialog* d = Open("1-3");
    ASSERT_NE(d, nullptr);
    Tick();
    d->Press(Column(0).unlink);
    EXPECT_FALSE(Live(*d, 0));
    EXPECT_TRUE(d->IsEnabled(Column(0).link));
    EXPECT_EQ(d->GetText(Column(0).run), "");
    EXPECT_TRUE(Live(*d, 1));
    // A greyed column sends nothing and is not polled.
    d->Press(Column(0).runButton);
    SetRegister(1, kRegFrequencyCommand, 2500);
    Tick();
    EXPECT_EQ(Register(1, kRegCommandWord) & kCmdRun, 0);
    EXPECT_EQ(d->GetText(Column(0).setFrequency), "");
    EXPECT_EQ(d->GetText(Column(1).run), "STOP");

    // Link brings it back with its choice of code.
    d->Press(Column(0).link);
    EXPECT_TRUE(Live(*d, 0));
    Tick();
    EXPECT_EQ(d->GetText(Column(0).setFrequency), "025.00");

    // Unlink in the Link dialog closes the monitor: nothing is sent on the closed port.
    OnDialog(COMMDialog::kTemplate, [](gui::Dialog& l) { l.Press(COMMDialog::kUnlink); });
    Client().Drive().OnCommand(cmd::Link);
    EXPECT_FALSE(Client().State().linked);
    EXPECT_FALSE(Client().State().monitorMode);
    EXPECT_EQ(Client().Online().AllStations().Dialog(), nullptr);
    EXPECT_FALSE(d->IsCreated());
    Tick();
    EXPECT_TRUE(host().dialogSteps.empty());
}

TEST_F(AllStationMonitorTest, AStationThatFallsSilentIsGivenUpAloneOnAbort) {
    MonitorMINVDialog* d = Open("1-3");
    ASSERT_NE(d, nullptr);
    Tick();
    FaultRule silent;
    silent.station = 2;
    server_->AddFault(silent);
    // The click's request times out first; Continue keeps it for the next tick.
    std::string asked;
    OnDialog(MonErrDialog::kTemplate, [&](gui::Dialog& e) {
        asked = e.GetText(MonErrDialog::kText);
        e.Press(MonErrDialog::kContinue);
    });
    d->Press(Column(1).runButton);
    EXPECT_TRUE(host().dialogSteps.empty());
    EXPECT_EQ(asked, "Communication Error !!\nStation: 002");
    EXPECT_TRUE(Live(*d, 1));
    EXPECT_FALSE(Client().State().busy);

    // The next tick sends it again; Abort gives the station up and greys its column alone.
    OnDialog(MonErrDialog::kTemplate, [](gui::Dialog& e) { e.Press(MonErrDialog::kAbort); });
    Tick();
    EXPECT_TRUE(host().dialogSteps.empty());
    EXPECT_TRUE(Client().State().linked);
    EXPECT_TRUE(Client().State().monitorMode);
    EXPECT_FALSE(Live(*d, 1));
    EXPECT_EQ(d->GetText(Column(1).run), "");
    EXPECT_TRUE(Live(*d, 0));
    EXPECT_TRUE(Live(*d, 2));

    // Given up, it is not asked again: the next ticks show no message, cost no time-out, and the
    // others go on showing their drives.
    SetRegister(3, kRegFrequencyCommand, 4000);
    const auto start = std::chrono::steady_clock::now();
    Tick();
    Tick();
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(500));
    EXPECT_EQ(d->GetText(Column(2).setFrequency), "040.00");
    server_->ClearFaults();
}

TEST_F(AllStationMonitorTest, RefusalsShowTheirDialogAndTheFirstOneEndsTheCycle) {
    MonitorMINVDialog* d = Open("1-2");
    ASSERT_NE(d, nullptr);
    Tick();
    struct Case {
        int reg;
        int code;
        int dialog;
        bool stationTwoPolled;  // the cycle went on after station 1
    };
    const Case cases[] = {
        {ParameterRegister({3, 0}), kExceptionFunction, 57, false},  // the limits: the cycle ends
        {kRegLiveValues, kExceptionAmount, 59, true},
        {kRegDriveStatus, kExceptionWriteMode, 61, true},
        {ParameterRegister({0, 0}), kExceptionAddress, 58, true},  // the selected parameter
    };
    int frequency = 1000;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dialog);
        FaultRule refuse;
        refuse.kind = FaultKind::Exception;
        refuse.station = 1;
        refuse.reg = c.reg;
        refuse.value = c.code;
        refuse.times = 1;
        server_->AddFault(refuse);
        frequency += 100;
        SetRegister(2, kRegFrequencyCommand, frequency);
        OnDialog(c.dialog, [](gui::Dialog& e) {
            EXPECT_EQ(e.CaptionText(), "Error");
            e.Press(gui::IdOk);
        });
        Tick();
        EXPECT_TRUE(host().dialogSteps.empty());
        EXPECT_EQ(d->GetText(Column(1).setFrequency) == StatusFrequencyText(frequency), c.stationTwoPolled);
        EXPECT_TRUE(Live(*d, 0));
        server_->ClearFaults();
    }
}

TEST_F(AllStationMonitorTest, ASlowPageIsSpreadOverTicksInTurn) {
    MonitorMINVDialog* d = Open("1-3");
    ASSERT_NE(d, nullptr);
    // Every reply 70 ms late: one station's poll takes more than the budget of a tick.
    FaultRule late;
    late.kind = FaultKind::LateReply;
    late.value = 70;
    server_->AddFault(late);
    for (int s = 1; s <= 3; ++s) SetRegister(s, kRegFrequencyCommand, 1000 * s);
    std::vector<std::vector<std::string>> shown;
    for (int tick = 0; tick < 4; ++tick) {
        if (tick == 3) SetRegister(1, kRegFrequencyCommand, 1100);  // the round starts over at station 1
        Tick();
        shown.push_back({});
        for (int c = 0; c < 3; ++c) shown.back().push_back(d->GetText(Column(c).setFrequency));
    }
    server_->ClearFaults();
    const std::vector<std::vector<std::string>> expected = {
        {"010.00", "000.00", "000.00"},
        {"010.00", "020.00", "000.00"},
        {"010.00", "020.00", "030.00"},
        {"011.00", "020.00", "030.00"},
    };
    EXPECT_EQ(shown, expected);
}

} // namespace
