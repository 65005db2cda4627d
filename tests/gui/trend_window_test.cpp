// The trend window on a store the test fills: what it plots, pause, span and the CSV it saves.
#include "model/text_stream.h"
#include "params/trend_store.h"
#include "params/ui/trend_window.h"
#include "res/own/own_templates.h"
#include "support/gui_test.h"

#ifdef KELMORA_GUI_BACKEND_qt
#include <QImage>
#endif

#include <filesystem>

namespace fs = std::filesystem;

namespace {

class TrendWindowTest : public GuiTest {
protected:
    void SetUp() override {
        GuiTest::SetUp();
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        dir_ = fs::temp_directory_path() / (std::string("kelmora_trend_") + info->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override {
        fs::remove_all(dir_);
        GuiTest::TearDown();
    }
    // A motor ramping 2 Hz a tick of 400 ms, from t0 on.
    void Ramp(int station, int ticks, std::int64_t t0 = 0) {
        for (int i = 0; i < ticks; ++i) {
            TrendSample s;
            s.ms = t0 + i * 400;
            s.outputFrequency = std::min(5000, i * 200);
            s.setFrequency = 5000;
            s.current = 30 + i;
            s.voltage = 2200;
            s.torque = 800;
            store_.Append(station, s);
        }
    }
    int Points(TrendWindow& w, TrendQuantity q, int station) { return w.Plots().PointCount(w.Line(q, station)); }

    TrendStore store_;
    fs::path dir_;
};

TEST_F(TrendWindowTest, PlotsTheRecordingAndHoldsStillWhilePaused) {
    Ramp(1, 10);
    TrendWindows windows(store_);
    TrendWindow& w = windows.Open(nullptr, {1});
    EXPECT_EQ(w.CaptionText(), "Trend - Station: 001");
    EXPECT_EQ(w.GetText(own::kTrendState), "Live");
    for (TrendQuantity q : {TrendQuantity::OutputFrequency, TrendQuantity::SetFrequency, TrendQuantity::Current,
                            TrendQuantity::Voltage, TrendQuantity::Power, TrendQuantity::Torque})
        EXPECT_EQ(Points(w, q, 1), 10) << int(q);
    const auto last = w.Plots().LastPoint(w.Line(TrendQuantity::Power, 1));
    ASSERT_TRUE(last);
    EXPECT_DOUBLE_EQ(last->x, 3.6);
    EXPECT_DOUBLE_EQ(last->y, 220.0 * 3.9);
    // Both frequencies share a plot whose scale takes the higher; current ends at a round number.
    EXPECT_EQ(w.Plots().YRange(0), (std::pair<double, double>{0, 50}));
    EXPECT_EQ(w.Plots().YRange(1), (std::pair<double, double>{0, 5}));

    w.Press(own::kTrendPause);
    EXPECT_TRUE(w.IsChecked(own::kTrendPause));
    EXPECT_EQ(w.GetText(own::kTrendState), "Paused - still recording");
    Ramp(1, 3, 4000);
    windows.Refresh(1);
    EXPECT_EQ(Points(w, TrendQuantity::OutputFrequency, 1), 10);
    w.Press(own::kTrendPause);
    EXPECT_FALSE(w.IsChecked(own::kTrendPause));
    EXPECT_EQ(Points(w, TrendQuantity::OutputFrequency, 1), 13);

    // Asked for again, the same window comes to the front.
    EXPECT_EQ(&windows.Open(nullptr, {1}), &w);
    EXPECT_EQ(windows.Find({2}), nullptr);
}

TEST_F(TrendWindowTest, TheSpanFollowsTheListAndTheWheel) {
    Ramp(4, 1500);  // ten minutes
    TrendWindow w(nullptr, {4}, store_);
    w.Create();
    ASSERT_EQ(w.ComboCount(own::kTrendSpan), 4);
    EXPECT_EQ(w.ComboItem(own::kTrendSpan, 3), "10 min");
    EXPECT_EQ(w.ComboItem(own::kTrendSpan, w.ComboSelection(own::kTrendSpan)), "2 min");
    EXPECT_EQ(Points(w, TrendQuantity::Current, 4), 301);  // 120 s of 400 ms, both ends in
    w.ComboSelect(own::kTrendSpan, 0);
    w.OnChange(own::kTrendSpan);
    EXPECT_EQ(Points(w, TrendQuantity::Current, 4), 151);
    // The wheel away from the reader shows more time, towards the reader less; the list follows.
    w.Plots().onWheel(-2);
    EXPECT_EQ(w.ComboItem(own::kTrendSpan, w.ComboSelection(own::kTrendSpan)), "5 min");
    EXPECT_EQ(Points(w, TrendQuantity::Current, 4), 751);
    w.Plots().onWheel(-5);
    EXPECT_EQ(Points(w, TrendQuantity::Current, 4), 1500);
    w.Plots().onWheel(3);
    EXPECT_EQ(w.ComboSelection(own::kTrendSpan), 0);
    Drain();
    Grab(w, "trend_window_one_minute");
    w.Destroy();
}

// Three stations over two minutes: at every size every plot spans the same stretch of the width,
// each curve reaches the right end of its area (so a time read off the bottom axis holds for all
// plots), and the legend shows every entry whole.
TEST_F(TrendWindowTest, AllPlotsShareOneTimeAxisAndTheLegendStaysWholeAtEverySize) {
    // Three minutes recorded: the two shown reach the right end of the time axis.
    for (int station : {1, 2, 3}) Ramp(station, 450);
    TrendWindows windows(store_);
    TrendWindow& w = windows.Open(nullptr, {1, 2, 3});
    w.ComboSelect(own::kTrendSpan, 1); // 2 min
    w.OnChange(own::kTrendSpan);
    const std::vector<std::string> legend = {"001", "002", "003", "Set freq."};
    EXPECT_EQ(w.Plots().LegendEntries(), legend);
    const gui::Size small = w.DialogSize();
    const struct {
        int dx, dy;
        const char* name;
    } sizes[] = {{0, 0, "trend_three_stations"}, {420, 260, "trend_three_stations_large"},
                 {140, 0, "trend_three_stations_wide"}, {0, 0, "trend_three_stations_small_again"}};
    for (const auto& size : sizes) {
        SCOPED_TRACE(size.name);
        w.Resize(small.cx + size.dx, small.cy + size.dy);
        Drain();
        EXPECT_TRUE(w.Plots().LegendFits());
        const gui::Rect first = w.Plots().PlotArea(0);
        ASSERT_GT(first.Width(), 100);
        const std::string picture = Grab(w, size.name);
        for (int plot = 0; plot < 5; ++plot) {
            const gui::Rect area = w.Plots().PlotArea(plot);
            EXPECT_EQ(area.left, first.left) << plot;
            EXPECT_EQ(area.right, first.right) << plot;
#ifdef KELMORA_GUI_BACKEND_qt
            const QImage shot(QString::fromStdString(picture));
            ASSERT_FALSE(shot.isNull());
            if (plot == 0) continue; // the frequencies: a dashed set frequency drawn over the output
            // The rightmost ink of station 3's colour (0, 140, 60), drawn last, inside this plot's band.
            int rightmost = -1;
            for (int y = area.top; y <= area.bottom && y < shot.height(); ++y)
                for (int x = area.left; x < shot.width(); ++x) {
                    const QColor c = shot.pixelColor(x, y);
                    if (std::abs(c.red() - 0) + std::abs(c.green() - 140) + std::abs(c.blue() - 60) < 90)
                        rightmost = std::max(rightmost, x);
                }
            EXPECT_NEAR(rightmost, area.right, 2) << "plot " << plot;
#endif
        }
    }
}

TEST_F(TrendWindowTest, SaveCsvWritesWhatTheWindowHoldsAndAsksBeforeReplacing) {
    Ramp(2, 3);
    Ramp(5, 2);
    TrendWindow w(nullptr, {2, 5}, store_);
    w.Create();
    EXPECT_EQ(w.CaptionText(), "Trend - Stations: 002, 005");

    const std::string path = (dir_ / "ramp").string();
    host().filePaths.push_back(path);
    w.Press(own::kTrendSaveCsv);
    ASSERT_EQ(host().fileDialogs.size(), 1u);
    EXPECT_TRUE(host().fileDialogs[0].save);
    EXPECT_EQ(host().fileDialogs[0].name, "trend-002-005.csv");
    std::string bytes;
    ASSERT_TRUE(ReadFileBytes(path + ".csv", bytes));
    EXPECT_EQ(bytes, w.View().Csv(store_));
    EXPECT_EQ(bytes.substr(0, bytes.find('\r')),
              "Station,Time (s),Output frequency (Hz),Set frequency (Hz),Current (A),Voltage (V),Power (W),Torque (%)");
    EXPECT_NE(bytes.find("\r\n002,0.800,4.00,50.00,3.2,220.0,704.00,80.0\r\n005,0.000,"), std::string::npos);

    // An existing file stays unless the user says Yes; No goes back to the file dialog.
    ASSERT_TRUE(WriteFileReplacing(path + ".csv", "keep"));
    host().filePaths.push_back(path + ".csv");
    host().filePaths.push_back(std::nullopt);
    Answer(gui::Answer::No);
    w.Press(own::kTrendSaveCsv);
    ASSERT_EQ(host().messages.size(), 1u);
    EXPECT_EQ(host().messages[0].defaultAnswer, gui::Answer::No);
    ASSERT_TRUE(ReadFileBytes(path + ".csv", bytes));
    EXPECT_EQ(bytes, "keep");
    EXPECT_EQ(host().fileDialogs.size(), 3u);

    // Yes over a read-only file: it stays as it was, and the message says why.
    std::filesystem::permissions(path + ".csv", std::filesystem::perms::owner_read | std::filesystem::perms::group_read |
                                                    std::filesystem::perms::others_read);
    host().filePaths.push_back(path + ".csv");
    Answer(gui::Answer::Yes);
    Answer(gui::Answer::Ok);
    w.Press(own::kTrendSaveCsv);
    ASSERT_EQ(host().messages.size(), 3u);
    EXPECT_EQ(host().messages[2].text, "The file is read-only; it was not replaced.");
    ASSERT_TRUE(ReadFileBytes(path + ".csv", bytes));
    EXPECT_EQ(bytes, "keep");
    std::filesystem::permissions(path + ".csv", std::filesystem::perms::owner_write, std::filesystem::perm_options::add);
    w.Destroy();
}

} // namespace
