// View > Bus Traffic against an emulated bus on a pseudo-terminal: the rows of reads, writes,
// time-outs and refusals as the window draws them, its filters, pause, clear, summary and CSV.
#include "shell/app_document.h"
#include "app/command_table.h"
#include "app/my_edit_client.h"
#include "app/my_frame.h"
#include "drive/drive_server.h"
#include "link/register_map.h"
#include "link/ui/link_dialogs.h"
#include "model/text_stream.h"
#include "ops/ui/bus_traffic_window.h"
#include "ops/ui/drive_operations.h"
#include "res/own/own_templates.h"
#include "support/linked_document.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

// One drawn row, cell by column title.
using Row = std::map<std::string, std::string>;

// Fixture for the traffic window: a linked document on an emulated bus, plus a folder of its own
// for the CSV copies, removed again after each test.
class BusTrafficTest : public LinkedDocumentTest {
protected:
    void SetUp() override {
        // Stations 1 and 2 are on the bus; the tests link to station 1 and reach station 2 only
        // through the line directly.
        StartBus({1, 2});
        // The process id in the name keeps test processes running side by side out of each other's
        // folders.
        dir_ = std::filesystem::temp_directory_path() / ("kelmora_traffic_" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir_);
    }
    void TearDown() override {
        std::filesystem::remove_all(dir_);
        LinkedDocumentTest::TearDown();
    }
    DriveOperations& Ops() { return frame_->Client().Drive(); }
    DriveService& Service() { return Ops().Service(); }

    BusTrafficWindow& OpenTraffic() {
        EXPECT_TRUE(frame_->Click(cmd::BusTraffic));
        BusTrafficWindow* w = frame_->BusTraffic();
        EXPECT_TRUE(w && w->IsOpen());
        return *w;
    }
    // The dialog's answers are queued with OnDialog before the click that opens it; the click then
    // links to the station text in single mode, and ASSERT only leaves this helper when the link
    // fails.
    void Link(const std::string& stations) {
        OnDialog(COMMDialog::kTemplate, [stations](gui::Dialog& d) {
            d.SetCheck(COMMDialog::kSingle, true);
            d.SetText(COMMDialog::kStationText, stations);
            d.Press(gui::IdOk);
        });
        EXPECT_TRUE(frame_->Click(cmd::Link));
        ASSERT_TRUE(Ops().Linked());
    }
    // The rule stays on the server until the test calls server_->ClearFaults(), which each test
    // does once the request it aims at has gone.
    void Fault(FaultKind kind, int station, int reg, int value = 0) {
        FaultRule rule;
        rule.kind = kind;
        rule.station = station;
        rule.reg = reg;
        rule.value = value;
        server_->AddFault(rule);
    }

    // The rows the window draws, after the timer has taken what the line handed over. Cells are
    // found by the column title drawn above them; the summary lines come apart.
    std::vector<Row> Rows(BusTrafficWindow& w, std::vector<std::string>* summary = nullptr) {
        // The timer is fired first so that the window takes the exchanges the line handed over
        // before it is painted; without it the rows lag behind the requests.
        w.FireTimer(BusTrafficWindow::kRefreshTimer);
        std::vector<gui::DrawnText> texts = w.PaintedTexts();
        std::vector<std::pair<int, std::string>> titles;
        std::map<int, std::vector<gui::DrawnText>> lines;
        for (const gui::DrawnText& t : texts) {
            // A text that begins with "Station " is a summary line, not a cell; rfind at position
            // 0 is a prefix test.
            if (t.text.rfind("Station ", 0) == 0) {
                if (summary) summary->push_back(t.text);
                continue;
            }
            // Texts are grouped by their y, and std::map keeps the lines top to bottom, so the
            // first line is the column titles.
            lines[t.y].push_back(t);
        }
        std::vector<Row> rows;
        for (auto& [y, cells] : lines) {
            if (titles.empty()) {
                for (const gui::DrawnText& t : cells) titles.push_back({t.x, t.text});
                continue;
            }
            Row row;
            for (const gui::DrawnText& t : cells) {
                std::string column;
                // A cell goes under the last title, in drawn order, whose x is at or left of its
                // own; with titles left to right that is the nearest one to its left. A cell that
                // is not drawn leaves its column out of the row, which is how a missing "ms"
                // shows.
                for (const auto& [x, title] : titles)
                    if (x <= t.x) column = title;
                row[column] = t.text;
            }
            rows.push_back(row);
        }
        return rows;
    }
    // Station, function, register, name, value, outcome: what is the same on every run.
    static std::string Fixed(const Row& r) {
        const auto cell = [&](const char* c) {
            auto it = r.find(c);
            return it == r.end() ? std::string() : it->second;
        };
        return cell("St.") + " | " + cell("Function") + " | " + cell("Register") + " | " + cell("Name") + " | " +
               cell("Value") + " | " + cell("Outcome");
    }
    static std::vector<std::string> Fixed(const std::vector<Row>& rows) {
        std::vector<std::string> out;
        for (const Row& r : rows) out.push_back(Fixed(r));
        return out;
    }

    std::filesystem::path dir_;
};

TEST_F(BusTrafficTest, ListsReadsWritesTimeOutsAndRefusalsWithASummaryPerStation) {
    // The Bus Traffic item is looked for among the texts of the frame's popup at index 3.
    const std::vector<std::string> view = frame_->PopupTexts(3);
    EXPECT_NE(std::find(view.begin(), view.end(), "Bus &Traffic"), view.end());
    BusTrafficWindow& w = OpenTraffic();
    EXPECT_EQ(w.CaptionText(), "Bus Traffic");
    frame_->RefreshCommands();
    // The command's check mark follows whether the window is open.
    EXPECT_TRUE(frame_->StateOf(cmd::BusTraffic).checked);

    Link("1");
    Service().Exchange(ReadParameter(1, {3, 0}));
    Service().Put(WriteFrequencyCommand(1, 2500), 1);
    // The read of 3-01 gets no reply, so the service's three attempts end in one time-out.
    Fault(FaultKind::NoReply, 1, ParameterRegister({3, 1}));
    Service().Exchange(ReadParameter(1, {3, 1}));
    server_->ClearFaults();
    // The monitor's own requests go past the drive service; the line tells all the same.
    Fault(FaultKind::Exception, 2, kRegLiveValues, 0x52);
    Ops().Comm().Send(ReadLiveValues(2), 1);

    std::vector<std::string> summary;
    const std::vector<Row> rows = Rows(w, &summary);
    // The first four rows come from Link itself. Station 1's summary counts 7: those 4, the 3-00
    // read, the write and the timed-out read, whose 3 attempts are 2 retries.
    EXPECT_THAT(Fixed(rows),
                ElementsAre("001 | 03 Read | 0x0330 | Ladder run state | 0 | OK",
                            "001 | 03 Read | 0x0087 | 15-01 Software Version | 2.30 | OK",
                            "001 | 03 Read | 0x0086 | 15-00 " + ParameterName({15, 0}) + " | 0201 | OK",
                            // A link ends with one probe: a stray reply would come before its answer.
                            "001 | 08 Probe | sub 0000 |  | data A537 | OK",
                            "001 | 03 Read | 0x0018 | 3-00 Frequency Upper Limit (Hz) | 60.00 | OK",
                            "001 | 06 Write | 0x0102 | Frequency command | 25.00 Hz | OK",
                            "001 | 03 Read | 0x0019 | 3-01 Frequency Lower Limit (Hz) |  | time-out, 3 attempts",
                            "002 | 03 Read | 0x0123 | Set freq. x12 |  | exception 0x52 \"Address Error !\""));
    ASSERT_EQ(rows.size(), 8u);
    // Row 4 is the answered 3-00 read and has a round trip; row 6 is the time-out and has none.
    EXPECT_FALSE(rows[4].at("ms").empty());
    EXPECT_EQ(rows[6].count("ms"), 0u) << "a time-out has no round trip";
    // Twelve characters, the width the wider-window test counts with.
    EXPECT_EQ(rows[0].at("Time").size(), 12u);
    EXPECT_THAT(summary, ElementsAre("Station 001: 7 exchanges, 2 retries, 1 time-out, 0 exceptions",
                                     "Station 002: 1 exchange, 0 retries, 0 time-outs, 1 exception"));
    std::printf("PNG: %s\n", Grab(w, "bus_traffic").c_str());

    // Filters: by outcome, by station, and both back to everything.
    w.ComboSelect(own::kTrafficOutcome, static_cast<int>(OutcomeFilter::TimedOut));
    w.OnChange(own::kTrafficOutcome);
    EXPECT_THAT(Fixed(Rows(w)), ElementsAre(HasSubstr("time-out")));
    w.ComboSelect(own::kTrafficOutcome, static_cast<int>(OutcomeFilter::All));
    w.OnChange(own::kTrafficOutcome);
    // Item 0 lists every station (selecting it brings all 8 rows back); the stations follow it, so
    // station 2 is item 2.
    ASSERT_EQ(w.ComboCount(own::kTrafficStation), 3);
    EXPECT_EQ(w.ComboItem(own::kTrafficStation, 2), "Station 002");
    w.ComboSelect(own::kTrafficStation, 2);
    w.OnChange(own::kTrafficStation);
    EXPECT_THAT(Fixed(Rows(w)), ElementsAre(HasSubstr("exception 0x52")));
    // The summary counts every station whatever the list shows.
    summary.clear();
    // The summary still has both stations while the list is filtered to one.
    Rows(w, &summary);
    EXPECT_EQ(summary.size(), 2u);
    w.ComboSelect(own::kTrafficStation, 0);
    w.OnChange(own::kTrafficStation);
    EXPECT_EQ(Rows(w).size(), 8u);
}

TEST_F(BusTrafficTest, PauseClearCloseAndTheCsvCopy) {
    BusTrafficWindow& w = OpenTraffic();
    Link("1");
    // Linking alone gives 4 rows: the ladder run state, 15-01, 15-00 and the closing probe.
    const std::size_t linked = Rows(w).size();
    ASSERT_EQ(linked, 4u);

    // Pause is a toggle: the first press stops the listing and the second resumes it.
    w.Press(own::kTrafficPause);
    Service().Exchange(ReadParameter(1, {3, 0}));
    EXPECT_EQ(Rows(w).size(), linked) << "nothing is listed while paused";
    w.Press(own::kTrafficPause);
    Fault(FaultKind::NoReply, 1, ParameterRegister({3, 1}));
    Service().Exchange(ReadParameter(1, {3, 1}));
    server_->ClearFaults();
    ASSERT_EQ(Rows(w).size(), linked + 1);

    // The CSV holds what the list shows; an existing file is replaced only when the user says so.
    const std::string path = (dir_ / "traffic").string();
    host().filePaths.push_back(path);
    w.Press(own::kTrafficSave);
    std::string csv;
    ASSERT_TRUE(ReadFileBytes(path + ".csv", csv));
    // One header line plus linked + 1 rows: with 4 linked rows, 5 rows and 6 lines.
    EXPECT_EQ(std::count(csv.begin(), csv.end(), '\n'), static_cast<long>(linked + 2));
    EXPECT_EQ(csv.substr(0, csv.find('\n') + 1),
              "time,station,function,register,name,values,outcome,attempts,round trip ms\r\n");
    // The time-out row has no value or round trip, and its outcome is quoted because it holds a
    // comma.
    EXPECT_THAT(csv, HasSubstr(",001,03 Read,0x0019,3-01 Frequency Lower Limit (Hz),,\"time-out, 3 attempts\",3,\r\n"));
    // The queued answers are the same .csv path, No to replacing it, then no path, so the second
    // save writes nothing and the file stays as the first save wrote it.
    host().filePaths.push_back(path + ".csv");
    Answer(gui::Answer::No);
    host().filePaths.push_back(std::nullopt);
    w.Press(own::kTrafficSave);
    ASSERT_EQ(host().messages.size(), 1u);
    EXPECT_THAT(host().messages[0].text, HasSubstr("traffic.csv already exists"));
    EXPECT_TRUE(host().messages[0].flags & gui::MbDefaultNo);
    std::string again;
    ASSERT_TRUE(ReadFileBytes(path + ".csv", again));
    EXPECT_EQ(again, csv);

    std::vector<std::string> summary;
    // Clear empties the list and the summary together.
    w.Press(own::kTrafficClear);
    EXPECT_TRUE(Rows(w, &summary).empty());
    EXPECT_TRUE(summary.empty());

    // Closed, the window lists nothing; opened again, it goes on.
    w.Press(gui::IdCancel);
    EXPECT_FALSE(w.IsOpen());
    frame_->RefreshCommands();
    EXPECT_FALSE(frame_->StateOf(cmd::BusTraffic).checked);
    // This read happens while the window is closed and must not show after it is opened again.
    Service().Exchange(ReadParameter(1, {3, 0}));
    OpenTraffic();
    Service().Exchange(ReadParameter(1, {3, 2}));
    EXPECT_THAT(Fixed(Rows(w)), ElementsAre(HasSubstr("0x001A | 3-02")));
}

} // namespace

namespace {

// The live values of a monitor read are longer than the Value column's start: a wider window
// gives them the room, so that they are read whole.
TEST_F(BusTrafficTest, AWiderWindowShowsLongValuesWhole) {
    BusTrafficWindow& w = OpenTraffic();
    Link("1");
    Service().Exchange(ReadLiveValues(1));
    const std::vector<Row> rows = Rows(w);
    ASSERT_FALSE(rows.empty());
    // A live-values read gives a value of more than 16 characters, longer than the room the Value
    // column starts with.
    const std::string value = rows.back().at("Value");
    ASSERT_GT(value.size(), 16u) << value;
    // The x of a drawn column title, or -1 when no such title is drawn.
    const auto titleX = [&](const std::string& title) {
        for (const gui::DrawnText& t : w.PaintedTexts())
            if (t.text == title) return t.x;
        return -1;
    };
    const gui::Size size = w.DialogSize();
    w.Resize(size.cx + 400, size.cy);
    // The pending work is drained so that the resize has taken effect before the texts are painted
    // again.
    Drain();
    Rows(w);
    // The list font is of fixed pitch: "Time" holds 12 characters and one between.
    const double character = (titleX("St.") - titleX("Time")) / 13.0;
    ASSERT_GT(character, 2.0);
    // The room between the Value and ms titles must fit the whole value at that pitch.
    EXPECT_GE(titleX("ms") - titleX("Value"), static_cast<int>(value.size() * character))
        << "the Value column holds \"" << value << "\"";
    Grab(w, "bus_traffic_long_values");
    w.Destroy();
}

// A larger window lists more rows across the wider list; the summary stays under it.
TEST_F(BusTrafficTest, TheListFollowsTheWindowsSize) {
    BusTrafficWindow& w = OpenTraffic();
    Link("1");
    // With the 4 rows of the link these are 44 exchanges, more than the small window lists.
    for (int i = 0; i < 40; ++i) Service().Exchange(ReadParameter(1, {3, 0}));
    std::vector<std::string> summary;
    const std::size_t rowsBefore = Rows(w, &summary).size();
    ASSERT_GT(rowsBefore, 0u);
    ASSERT_LT(rowsBefore, 43u) << "the small window shows only the last rows";
    const gui::Size size = w.DialogSize();
    const gui::Rect list = w.ControlRect(own::kTrafficList);
    // Kept so that the summary can be checked to stay the same distance under the grown list.
    const int gap = w.ControlRect(own::kTrafficSummary).top - list.bottom;
    const auto titleX = [&](const std::string& title) {
        for (const gui::DrawnText& t : w.PaintedTexts())
            if (t.text == title) return t.x;
        return -1;
    };
    const int valueX = titleX("Value");
    ASSERT_GT(valueX, 0);
    w.Resize(size.cx + 240, size.cy + 200);
    Drain();
    EXPECT_EQ(w.ControlRect(own::kTrafficList).Width(), list.Width() + 240);
    // The scroll bar stays attached to the list's right edge.
    EXPECT_EQ(w.ControlRect(own::kTrafficScroll).left, w.ControlRect(own::kTrafficList).right);
    EXPECT_EQ(w.ControlRect(own::kTrafficSummary).top - w.ControlRect(own::kTrafficList).bottom, gap)
        << "the summary keeps its place under the list";
    EXPECT_NEAR(w.ControlRect(own::kTrafficSummary).right, w.ControlRect(own::kTrafficScroll).right, 1);
    summary.clear();
    const std::vector<Row> rows = Rows(w, &summary);
    EXPECT_GT(rows.size(), rowsBefore);
    // Part of the added width goes to the columns left of Value, so Value starts further right.
    EXPECT_GT(titleX("Value"), valueX) << "the names got some of the width";
    // The list stays scrolled to its end, so the newest exchange is the last row.
    EXPECT_EQ(rows.back().at("Outcome"), "OK") << "the last exchange is in view";
    EXPECT_EQ(summary.size(), 1u);
    Grab(w, "bus_traffic_resized");
    w.Destroy();
}

} // namespace
