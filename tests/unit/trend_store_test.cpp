/*
 * Tests trend recording from polled drive status. TrendRing keeps a fixed number of the newest
 * samples and counts every append. TrendStore keeps one ring per station and turns a
 * MonitoredStation's status slots into samples. TrendView chooses a time window over the store
 * through a list of spans, zoom and pause, and writes the shown samples as CSV. Samples hold raw
 * integers, and TrendValue and Csv scale them to engineering units.
 */
#include "params/trend_store.h"

#include <gtest/gtest.h>

#include <vector>

namespace {
// Builds a sample with only a time and the raw output frequency, where 1234 reads as 12.34.
TrendSample At(std::int64_t ms, std::int32_t outHundredths = 0) {
    TrendSample s;
    s.ms = ms;
    s.outputFrequency = outHundredths;
    return s;
}

std::vector<std::int64_t> Times(const std::vector<TrendSample>& samples) {
    std::vector<std::int64_t> t;
    for (const TrendSample& s : samples) t.push_back(s.ms);
    return t;
}
} // namespace

// Appends get sequence numbers 0..4, and a ring of 3 keeps numbers 2..4 (800, 1200, 1600).
// Before(n) returns those below n, oldest first: Before(4) drops 1600, and Before(2) is empty
// because 0 and 1 are overwritten. After a sixth append, At(0) is the oldest left, 1200.
TEST(TrendRing, KeepsTheNewestOldestFirstAcrossTheWrap) {
    TrendRing ring(3);
    for (int i = 0; i < 5; ++i) ring.Append(At(i * 400));
    EXPECT_EQ(ring.Size(), 3u);
    EXPECT_EQ(ring.Appended(), 5u);
    EXPECT_EQ(Times(ring.Before(5)), (std::vector<std::int64_t>{800, 1200, 1600}));
    // Up to a sequence number inside the ring, and one that has already been overwritten.
    EXPECT_EQ(Times(ring.Before(4)), (std::vector<std::int64_t>{800, 1200}));
    EXPECT_TRUE(ring.Before(2).empty());
    ring.Append(At(2000));
    EXPECT_EQ(ring.At(0).ms, 1200);
    EXPECT_EQ(ring.At(2).ms, 2000);
}

TEST(TrendStore, TakesThePolledStatusInEngineeringUnits) {
    MonitoredStation m;
    m.status[kSlotSetFrequency] = 6000;
    m.status[kSlotOutputFrequency] = 1234;
    m.status[kSlotOutputVoltage] = 2205;
    m.status[kSlotOutputCurrent] = 37;
    m.status[kSlotOutputTorque] = -125;
    m.status[kSlotBusVoltage] = 311;
    // Scaling: 6000 gives 60.0, 37 gives 3.7, 2205 gives 220.5 and -125 gives -12.5. Power is not
    // read from a slot but computed as 220.5 × 3.7 = 815.85.
    const TrendSample s = TrendSampleOf(m, 400);
    const struct {
        TrendQuantity q;
        double value;
    } cases[] = {{TrendQuantity::OutputFrequency, 12.34}, {TrendQuantity::SetFrequency, 60.0},
                 {TrendQuantity::Current, 3.7},           {TrendQuantity::Voltage, 220.5},
                 {TrendQuantity::Power, 815.85},          {TrendQuantity::Torque, -12.5}};
    for (const auto& c : cases) EXPECT_DOUBLE_EQ(TrendValue(s, c.q), c.value) << int(c.q);

    TrendStore store;
    // A station has no ring until something is recorded for it. The sample keeps the raw slot
    // value 1234.
    EXPECT_EQ(store.Find(3), nullptr);
    store.Record(3, m);
    ASSERT_NE(store.Find(3), nullptr);
    EXPECT_EQ(store.Find(3)->At(0).outputFrequency, 1234);
    EXPECT_EQ(store.Find(4), nullptr);
}

TEST(TrendView, TheSpanFillsFromTheLeftThenScrolls) {
    TrendStore store;
    TrendView view({1});
    // Span 0 is one minute. While the newest sample is under 60000 the window stays 0..60000. Once
    // the newest is 90000 it becomes 30000..90000, both ends shown, which is 7 samples.
    view.SetSpan(0);  // one minute
    EXPECT_EQ(view.Range(store), (std::pair<std::int64_t, std::int64_t>{0, 60000}));
    for (std::int64_t t = 0; t <= 30000; t += 10000) store.Append(1, At(t));
    EXPECT_EQ(view.Range(store), (std::pair<std::int64_t, std::int64_t>{0, 60000}));
    EXPECT_EQ(view.Shown(store, 1).size(), 4u);
    for (std::int64_t t = 40000; t <= 90000; t += 10000) store.Append(1, At(t));
    EXPECT_EQ(view.Range(store), (std::pair<std::int64_t, std::int64_t>{30000, 90000}));
    EXPECT_EQ(Times(view.Shown(store, 1)), (std::vector<std::int64_t>{30000, 40000, 50000, 60000, 70000, 80000, 90000}));
    // Zooming out brings the older samples back; the list of spans has ends.
    EXPECT_TRUE(view.Zoom(false));
    EXPECT_EQ(view.Shown(store, 1).size(), 10u);
    EXPECT_TRUE(view.Zoom(true));
    EXPECT_FALSE(view.Zoom(true));
    view.SetSpan(3);
    EXPECT_FALSE(view.Zoom(false));
    EXPECT_EQ(view.SpanMs(), 600000);
}

TEST(TrendView, PauseHoldsThePictureWhileTheRecordingGoesOn) {
    TrendStore store;
    TrendView view({1, 2});
    store.Append(1, At(0, 100));
    store.Append(1, At(400, 200));
    // Pausing freezes what each station shows, while appends still go to the store (Appended
    // reaches 3). A station with nothing at pause time stays empty until Resume.
    view.Pause(store);
    store.Append(1, At(800, 300));
    store.Append(2, At(800, 900));  // a station that had nothing when the picture was held
    EXPECT_TRUE(view.Paused());
    EXPECT_EQ(Times(view.Shown(store, 1)), (std::vector<std::int64_t>{0, 400}));
    EXPECT_TRUE(view.Shown(store, 2).empty());
    EXPECT_EQ(store.Find(1)->Appended(), 3u);
    // The saved file is the held picture too.
    EXPECT_EQ(view.Csv(store).find("0.800"), std::string::npos);
    view.Resume();
    EXPECT_EQ(Times(view.Shown(store, 1)), (std::vector<std::int64_t>{0, 400, 800}));
    EXPECT_EQ(view.Shown(store, 2).size(), 1u);
}

TEST(TrendView, CsvHasAHeaderAndOneRowASampleInEngineeringUnits) {
    TrendStore store;
    TrendSample a;
    a.ms = 400;
    a.outputFrequency = 1234;
    a.setFrequency = 6000;
    a.current = 37;
    a.voltage = 2205;
    a.torque = -5;
    TrendSample b;
    b.ms = 12800;
    b.outputFrequency = 5;
    store.Append(7, a);
    store.Append(7, b);
    store.Append(12, a);
    store.Append(9, b);  // not a station of the view
    const TrendView view({7, 12});
    // Only the view's stations appear, in its order, so station 9 is left out. Times are in
    // seconds with 3 decimals, and the torque of -5 prints as -0.5. Rows end in CR LF, and a
    // sample that only sets ms and output frequency prints zeros for the rest.
    EXPECT_EQ(view.Csv(store),
              "Station,Time (s),Output frequency (Hz),Set frequency (Hz),Current (A),Voltage (V),Power (W),"
              "Torque (%)\r\n"
              "007,0.400,12.34,60.00,3.7,220.5,815.85,-0.5\r\n"
              "007,12.800,0.05,0.00,0.0,0.0,0.00,0.0\r\n"
              "012,0.400,12.34,60.00,3.7,220.5,815.85,-0.5\r\n");
}
