// The last minutes of each monitored station's live values, kept as the online cycle polls them,
// for the trend plots and their CSV files. A trend view picks stations, a time span and may hold
// still while the recording goes on underneath.
#pragma once

#include "params/station_monitor.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

// One poll of a station, in the drive's own units.
struct TrendSample {
    std::int64_t ms = 0;                                   // since the store began
    std::int32_t outputFrequency = 0, setFrequency = 0;    // 0.01 Hz
    std::int32_t current = 0, voltage = 0, torque = 0;     // 0.1 A, 0.1 V, 0.1 %
};

enum class TrendQuantity { OutputFrequency, SetFrequency, Current, Voltage, Power, Torque };
constexpr int kTrendQuantities = 6;

// The value in engineering units: Hz, A, V, W (volts times amps), %.
double TrendValue(const TrendSample& s, TrendQuantity q);
TrendSample TrendSampleOf(const MonitoredStation& m, std::int64_t ms);

// Ten minutes at the 400 ms tick.
constexpr std::size_t kTrendCapacity = 1500;

// A fixed number of samples; the oldest goes when a new one comes to a full ring.
class TrendRing {
public:
    explicit TrendRing(std::size_t capacity = kTrendCapacity) : capacity_(capacity ? capacity : 1) {}
    void Append(const TrendSample& s);
    std::size_t Size() const { return samples_.size(); }
    // Held sample i, oldest first.
    const TrendSample& At(std::size_t i) const;
    // How many were ever appended; sample At(i) has the sequence number Appended() - Size() + i.
    std::uint64_t Appended() const { return appended_; }
    // The held samples with a sequence number below end, oldest first.
    std::vector<TrendSample> Before(std::uint64_t end) const;

private:
    std::size_t capacity_;
    std::vector<TrendSample> samples_;
    std::size_t oldest_ = 0;
    std::uint64_t appended_ = 0;
};

class TrendStore {
public:
    explicit TrendStore(std::size_t capacity = kTrendCapacity);
    // One sample of a station as it was just polled, timed by the store's clock.
    void Record(int station, const MonitoredStation& m);
    void Append(int station, const TrendSample& s);
    // Null while the station has no samples.
    const TrendRing* Find(int station) const;
    std::int64_t NowMs() const;
    void Clear();

private:
    std::size_t capacity_;
    std::chrono::steady_clock::time_point start_;
    std::map<int, TrendRing> rings_;
};

TrendStore& TheTrendStore();

// What one trend window shows: its stations over the last minutes, live or held.
class TrendView {
public:
    static constexpr int kSpanMinutes[] = {1, 2, 5, 10};
    static constexpr int kSpans = 4;

    explicit TrendView(std::vector<int> stations) : stations_(std::move(stations)) {}
    const std::vector<int>& Stations() const { return stations_; }

    int Span() const { return span_; }
    void SetSpan(int index);
    // One step shorter (in) or longer (out); false at the end of the list.
    bool Zoom(bool in);
    std::int64_t SpanMs() const { return std::int64_t{kSpanMinutes[span_]} * 60000; }

    // Pause holds the picture at the samples there are now; the store keeps recording, and
    // Resume goes back to the latest.
    void Pause(const TrendStore& store);
    void Resume() { held_.clear(), paused_ = false; }
    bool Paused() const { return paused_; }

    // The time axis: the span ending at the latest sample shown (or at the span when there is none).
    std::pair<std::int64_t, std::int64_t> Range(const TrendStore& store) const;
    // The station's samples inside Range, oldest first.
    std::vector<TrendSample> Shown(const TrendStore& store, int station) const;
    // Every sample the view holds (the whole recording, up to the pause), station by station.
    std::string Csv(const TrendStore& store) const;

private:
    std::uint64_t End(const TrendRing& ring, int station) const;
    std::int64_t EndMs(const TrendStore& store) const;

    std::vector<int> stations_;
    int span_ = 1;  // two minutes
    bool paused_ = false;
    std::map<int, std::uint64_t> held_;  // station -> first sequence number not shown
    std::int64_t heldMs_ = 0;
};
