// Trend windows opened from the station monitors against the emulated bus: the online cycle adds
// one point a tick for each monitored station, and what it plots follows the motor.
#include "app/command_table.h"
#include "app/my_edit_client.h"
#include "app/my_frame.h"
#include "link/register_map.h"
#include "link/ui/link_dialogs.h"
#include "ops/ui/all_station_cycle.h"
#include "ops/ui/online_cycle.h"
#include "params/trend_store.h"
#include "params/ui/monitor_inv_dialog.h"
#include "params/ui/monitor_minv_dialog.h"
#include "params/ui/trend_window.h"
#include "res/own/own_templates.h"
#include "support/linked_document.h"

#include <chrono>
#include <thread>

namespace {

class MonitorTrendTest : public LinkedDocumentTest {
protected:
    void Start(const std::vector<int>& stations, const std::string& text) {
        StartLinked(stations, text);
        TheTrendStore().Clear();
        // 3-02: two seconds from standstill to the upper limit, so that the motor ramps visibly
        // between ticks.
        for (int s : stations) SetRegister(s, ParameterRegister({3, 2}), 20);
    }
    // One tick after the motor had time to move.
    void TickLater() {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        Tick();
    }
    // The all-stations monitor of stations 1 and 3, and the trend of its page.
    void OpenPageTrend(MonitorMINVDialog*& d, TrendWindow*& w) {
        OnDialog(MonitorSELDialog::kTemplate, [](gui::Dialog& sel) {
            sel.Press(MonitorSELDialog::kAll);
            sel.Type(MonitorSELDialog::kStationText, "1,3");
            sel.Press(gui::IdOk);
        });
        ASSERT_TRUE(frame_->Click(cmd::Monitor));
        d = Client().Online().AllStations().Dialog();
        ASSERT_NE(d, nullptr);
        d->Press(MonitorMINVDialog::kTrend);
        w = Client().Online().Trends().Find({1, 3});
        ASSERT_NE(w, nullptr);
    }
    static int Points(TrendWindow& w, int station) {
        return w.Plots().PointCount(w.Line(TrendQuantity::OutputFrequency, station));
    }
    static double LastOutput(TrendWindow& w, int station) {
        return w.Plots().LastPoint(w.Line(TrendQuantity::OutputFrequency, station))->y;
    }
};

TEST_F(MonitorTrendTest, OneStationEachTickAddsAPointAsTheMotorRamps) {
    Start({1}, "1");
    OnDialog(MonitorSELDialog::kTemplate, [](gui::Dialog& d) { d.Press(gui::IdOk); });
    ASSERT_TRUE(frame_->Click(cmd::Monitor));
    MonitorINVDialog* d = Client().Online().StationDialog();
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->GetText(MonitorINVDialog::kLargeOutputFrequency), "0.00 Hz");
    EXPECT_EQ(d->GetText(MonitorINVDialog::kLargeCurrent), "0.0 A");

    d->Type(MonitorINVDialog::kFrequencyEdit, "50");
    d->Press(MonitorINVDialog::kFrequencySet);
    d->Press(MonitorINVDialog::kRunButton);
    d->Press(MonitorINVDialog::kTrend);
    TrendWindow* w = Client().Online().Trends().Find({1});
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->CaptionText(), "Trend - Station: 001");
    // Trend again, from the monitor in front: the open trend comes to the front with the keyboard.
    d->Activate();
    ASSERT_TRUE(WaitFor([&] { return d->IsActive(); }));
    d->Press(MonitorINVDialog::kTrend);
    EXPECT_EQ(Client().Online().Trends().Find({1}), w);
    EXPECT_TRUE(WaitFor([&] { return w->IsActive(); }));
    int points = Points(*w, 1);
    EXPECT_EQ(points, 1);  // the poll that opened the monitor
    double output = LastOutput(*w, 1);
    for (int tick = 0; tick < 6; ++tick) {
        TickLater();
        ASSERT_EQ(Points(*w, 1), points + 1) << tick;
        const double now = LastOutput(*w, 1);
        EXPECT_GT(now, output) << tick;
        EXPECT_LT(now, 50.0) << tick;
        points += 1;
        output = now;
    }
    // The set frequency is there from the press on; the large readout shows what the small field does.
    EXPECT_DOUBLE_EQ(w->Plots().LastPoint(w->Line(TrendQuantity::SetFrequency, 1))->y, 50.0);
    EXPECT_GT(w->Plots().PointCount(w->Line(TrendQuantity::Current, 1)), 0);
    char reading[32];
    std::snprintf(reading, sizeof reading, "%.2f Hz", output);
    EXPECT_EQ(d->GetText(MonitorINVDialog::kLargeOutputFrequency), reading);

    // Held: the ticks go on recording but the picture stays.
    w->Press(own::kTrendPause);
    TickLater();
    EXPECT_EQ(Points(*w, 1), points);
    EXPECT_EQ(TheTrendStore().Find(1)->Size(), std::size_t(points + 1));
    Drain();
    Grab(*w, "trend_window_ramp");
    Grab(*d, "station_monitor_large_readout");

    // Pressed again, the same window comes back; closing the monitor leaves it with its recording.
    d->Press(MonitorINVDialog::kTrend);
    EXPECT_EQ(Client().Online().Trends().Find({1}), w);
    d->Press(gui::IdCancel);
    EXPECT_TRUE(w->IsCreated());
    w->Press(gui::IdCancel);
    EXPECT_EQ(Client().Online().Trends().Find({1}), nullptr);
}

TEST_F(MonitorTrendTest, AllStationsThePageTrendHasEveryMonitoredStation) {
    Start({1, 3}, "1,3");
    MonitorMINVDialog* d = nullptr;
    TrendWindow* w = nullptr;
    ASSERT_NO_FATAL_FAILURE(OpenPageTrend(d, w));
    EXPECT_EQ(w->CaptionText(), "Trend - Stations: 001, 003");
    SetRegister(3, kRegFrequencyCommand, 4000);
    SetRegister(3, kRegCommandWord, kCmdRun);
    for (int tick = 1; tick <= 3; ++tick) {
        TickLater();
        EXPECT_EQ(Points(*w, 1), tick);
        EXPECT_EQ(Points(*w, 3), tick);
    }
    EXPECT_EQ(LastOutput(*w, 1), 0.0);
    EXPECT_GT(LastOutput(*w, 3), 0.0);

    // A page without a monitored station has no trend to show.
    d->ScrollTo(MonitorMINVDialog::kScroll, 2);
    d->Press(MonitorMINVDialog::kTrend);
    EXPECT_EQ(host().beeps, 1);
    d->Press(gui::IdCancel);
}

} // namespace

namespace {

// A larger trend window gives its plots the room; a trend whose monitor closed says it stopped,
// and is live again when a monitor polls its station.
TEST_F(MonitorTrendTest, TheWindowGrowsWithItsPlotsAndSaysWhenItsMonitorStopped) {
    Start({1, 3}, "1,3");
    MonitorMINVDialog* d = nullptr;
    TrendWindow* w = nullptr;
    ASSERT_NO_FATAL_FAILURE(OpenPageTrend(d, w));
    SetRegister(3, kRegFrequencyCommand, 4000);
    SetRegister(3, kRegCommandWord, kCmdRun);
    for (int tick = 0; tick < 4; ++tick) TickLater();
    EXPECT_EQ(w->GetText(own::kTrendState), "Live");

    const gui::Size small = w->DialogSize();
    const gui::Rect plotsBefore = w->ControlRect(own::kTrendPlots);
    const gui::Rect pauseBefore = w->ControlRect(own::kTrendPause);
    w->Resize(small.cx + 300, small.cy + 200);
    Drain();
    EXPECT_EQ(w->DialogSize().cx, small.cx + 300);
    const gui::Rect plots = w->ControlRect(own::kTrendPlots);
    EXPECT_EQ(plots.Width(), plotsBefore.Width() + 300);
    EXPECT_EQ(plots.Height(), plotsBefore.Height() + 200);
    EXPECT_EQ(w->ControlRect(own::kTrendPause).left, pauseBefore.left) << "the buttons stay";
    EXPECT_EQ(w->ControlRect(own::kTrendPause).top, pauseBefore.top);
    Grab(*w, "trend_window_resized");
    // Never smaller than the template.
    w->Resize(small.cx - 100, small.cy - 100);
    EXPECT_EQ(w->DialogSize().cx, small.cx);

    d->Press(gui::IdCancel);
    EXPECT_EQ(w->GetText(own::kTrendState), "Stopped - the monitor is closed");
    Grab(*w, "trend_window_stopped");
    // A monitor of the same stations makes it live again.
    OnDialog(MonitorSELDialog::kTemplate, [](gui::Dialog& sel) {
        sel.Press(MonitorSELDialog::kAll);
        sel.Type(MonitorSELDialog::kStationText, "1,3");
        sel.Press(gui::IdOk);
    });
    ASSERT_TRUE(frame_->Click(cmd::Monitor));
    Tick();
    EXPECT_EQ(w->GetText(own::kTrendState), "Live");
    Client().Online().AllStations().Dialog()->Press(gui::IdCancel);
}

} // namespace
