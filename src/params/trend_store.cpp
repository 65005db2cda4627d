/*
 * Records polled station values in one ring per station and serves them to trend views.
 * TrendStore::Record stamps a station's status with milliseconds on a steady clock and appends it
 * to the station's ring, which is created with its first sample. A TrendView reads rings by
 * sequence number: live, up to each ring's Appended(); paused, up to the counts Pause captured.
 * Samples that arrive later stay out of the plot and the CSV until Resume. Range, Shown and Csv
 * all build on that end.
 */
#include "params/trend_store.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {
// v / 10^decimals written out exactly, without leading zeros: -5 with 1 decimal is "-0.5".
std::string Fixed(long long v, int decimals) {
    // The sign is printed apart from the magnitude; the fraction is zero-padded to the decimals: 5
    // with 3 decimals gives "0.005", 12345 with 2 gives "123.45".
    long long scale = 1;
    for (int i = 0; i < decimals; ++i) scale *= 10;
    const unsigned long long a = static_cast<unsigned long long>(std::llabs(v));
    char text[48];
    if (decimals == 0)
        std::snprintf(text, sizeof text, "%s%llu", v < 0 ? "-" : "", a);
    else
        std::snprintf(text, sizeof text, "%s%llu.%0*llu", v < 0 ? "-" : "", a / scale, decimals, a % scale);
    return text;
}

// 0.1 V times 0.1 A is hundredths of a watt: 2200 times 50 is 110000, that is 1100.00 W.
// Multiplied as long long so the product of two int32 values cannot overflow.
long long PowerHundredths(const TrendSample& s) { return static_cast<long long>(s.voltage) * s.current; }
} // namespace

double TrendValue(const TrendSample& s, TrendQuantity q) {
    switch (q) {
    case TrendQuantity::OutputFrequency: return s.outputFrequency / 100.0;
    case TrendQuantity::SetFrequency: return s.setFrequency / 100.0;
    case TrendQuantity::Current: return s.current / 10.0;
    case TrendQuantity::Voltage: return s.voltage / 10.0;
    case TrendQuantity::Power: return static_cast<double>(PowerHundredths(s)) / 100.0;
    case TrendQuantity::Torque: return s.torque / 10.0;
    }
    // Reached only for a value outside the listed quantities.
    return 0;
}

// Bus voltage and fault code are not recorded.
TrendSample TrendSampleOf(const MonitoredStation& m, std::int64_t ms) {
    TrendSample s;
    s.ms = ms;
    s.outputFrequency = m.status[kSlotOutputFrequency];
    s.setFrequency = m.status[kSlotSetFrequency];
    s.current = m.status[kSlotOutputCurrent];
    s.voltage = m.status[kSlotOutputVoltage];
    s.torque = m.status[kSlotOutputTorque];
    return s;
}

// ---- TrendRing ---------------------------------------------------------------------------------

void TrendRing::Append(const TrendSample& s) {
    // appended_ counts every sample, including those later overwritten. Until the ring is full
    // oldest_ stays 0; after that each sample replaces the oldest. With capacity 3 and four
    // appends the ring holds s3, s1, s2 with oldest_ 1.
    ++appended_;
    if (samples_.size() < capacity_) {
        samples_.push_back(s);
        return;
    }
    samples_[oldest_] = s;
    oldest_ = (oldest_ + 1) % capacity_;
}

// i must be below Size(); the index wraps from the oldest slot.
const TrendSample& TrendRing::At(std::size_t i) const { return samples_[(oldest_ + i) % samples_.size()]; }

// first is the sequence number of At(0). With 1600 appended and 1500 held, first is 100, and end
// 1550 returns the 1450 samples numbered 100 to 1549; an end at or below first returns nothing.
std::vector<TrendSample> TrendRing::Before(std::uint64_t end) const {
    const std::uint64_t first = appended_ - samples_.size();
    std::vector<TrendSample> out;
    if (end <= first) return out;
    const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(end - first, samples_.size()));
    out.reserve(n);
    for (std::size_t i = 0; i < n; ++i) out.push_back(At(i));
    return out;
}

// ---- TrendStore --------------------------------------------------------------------------------

TrendStore::TrendStore(std::size_t capacity) : capacity_(capacity), start_(std::chrono::steady_clock::now()) {}

std::int64_t TrendStore::NowMs() const {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start_).count();
}

void TrendStore::Record(int station, const MonitoredStation& m) { Append(station, TrendSampleOf(m, NowMs())); }

void TrendStore::Append(int station, const TrendSample& s) {
    // try_emplace builds a ring with the store's capacity only for a station not seen before.
    rings_.try_emplace(station, capacity_).first->second.Append(s);
}

const TrendRing* TrendStore::Find(int station) const {
    auto it = rings_.find(station);
    return it == rings_.end() ? nullptr : &it->second;
}

// The clock is not restarted, so later samples keep counting from the store's creation.
void TrendStore::Clear() { rings_.clear(); }

TrendStore& TheTrendStore() {
    static const auto store = std::make_unique<TrendStore>();
    return *store;
}

// ---- TrendView ---------------------------------------------------------------------------------

void TrendView::SetSpan(int index) { span_ = std::clamp(index, 0, kSpans - 1); }

// A lower index is a shorter span; at either end the span stays as it was.
bool TrendView::Zoom(bool in) {
    const int next = span_ + (in ? -1 : 1);
    if (next < 0 || next >= kSpans) return false;
    span_ = next;
    return true;
}

// A paused view shows nothing for a station that had no ring when it was paused.
std::uint64_t TrendView::End(const TrendRing& ring, int station) const {
    if (!paused_) return ring.Appended();
    auto it = held_.find(station);
    return it == held_.end() ? 0 : it->second;
}

// heldMs_ is taken before paused_ is set, because EndMs returns heldMs_ once the view is paused.
void TrendView::Pause(const TrendStore& store) {
    if (paused_) return;
    heldMs_ = EndMs(store);
    held_.clear();
    for (int station : stations_)
        if (const TrendRing* ring = store.Find(station)) held_[station] = ring->Appended();
    paused_ = true;
}

// The latest sample time over the view's stations, or 0 when none has samples.
std::int64_t TrendView::EndMs(const TrendStore& store) const {
    if (paused_) return heldMs_;
    std::int64_t latest = 0;
    for (int station : stations_)
        if (const TrendRing* ring = store.Find(station); ring && ring->Size())
            latest = std::max(latest, ring->At(ring->Size() - 1).ms);
    return latest;
}

std::pair<std::int64_t, std::int64_t> TrendView::Range(const TrendStore& store) const {
    // The plot fills from the left until the span is full, then scrolls.
    const std::int64_t end = std::max(EndMs(store), SpanMs());
    return {end - SpanMs(), end};
}

std::vector<TrendSample> TrendView::Shown(const TrendStore& store, int station) const {
    const TrendRing* ring = store.Find(station);
    if (!ring) return {};
    std::vector<TrendSample> all = ring->Before(End(*ring, station));
    const std::int64_t from = Range(store).first;
    // Samples come out in append order with nondecreasing times, so cutting at the first one
    // inside the range leaves only samples in range.
    all.erase(all.begin(), std::find_if(all.begin(), all.end(), [from](const TrendSample& s) { return s.ms >= from; }));
    return all;
}

// Stations are written in the view's order and those without samples are skipped; values come from
// the stored integers through Fixed, with lines ending in CR LF.
std::string TrendView::Csv(const TrendStore& store) const {
    std::string out = "Station,Time (s),Output frequency (Hz),Set frequency (Hz),Current (A),Voltage (V),Power (W),"
                      "Torque (%)\r\n";
    char station[8];
    for (int st : stations_) {
        const TrendRing* ring = store.Find(st);
        if (!ring) continue;
        // Station 7 is written as "007".
        std::snprintf(station, sizeof station, "%03d", st);
        for (const TrendSample& s : ring->Before(End(*ring, st))) {
            out += station;
            for (const std::string& field :
                 {Fixed(s.ms, 3), Fixed(s.outputFrequency, 2), Fixed(s.setFrequency, 2), Fixed(s.current, 1),
                  Fixed(s.voltage, 1), Fixed(PowerHundredths(s), 2), Fixed(s.torque, 1)})
                out += "," + field;
            out += "\r\n";
        }
    }
    return out;
}
