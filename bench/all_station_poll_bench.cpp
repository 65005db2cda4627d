// One poll cycle of the all-station monitor: five linked stations, each read as the cycle does
// (frequency limits, live values, drive status, the selected parameter), from emulated drives at
// 38400 baud with paced replies. Reported against the wire time of the same frames and against
// the 400 ms tick that drives the cycle.
#include "bench_line.h"
#include "drive/drive_server.h"
#include "link/comm_pg.h"
#include "link/register_map.h"
#include "ops/drive_service.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>

namespace {
constexpr int kBaud = BenchLine::kBaud;
constexpr int kStations = 5;
constexpr double kTick = 0.400;

const MonitorPoll& CyclePoll() {
    static const MonitorPoll poll{
        {MonitorRead::FrequencyLimits, MonitorRead::LiveValues, MonitorRead::DriveStatus, MonitorRead::Parameter},
        false,
        {}};
    return poll;
}

// Characters on the wire for one station's poll: each request and its reply (":", station,
// function, count, 4 a word, LRC, CR LF).
int WireChars(int station, ParameterCode selected) {
    struct Read {
        RequestFrame frame;
        int words;
    };
    const Read reads[] = {{ReadFrequencyLimits(station), 2},
                          {ReadLiveValues(station), kLiveValueWords},
                          {ReadDriveStatus(station), 3},
                          {ReadParameter(station, selected), 1}};
    int chars = 0;
    for (const Read& r : reads) chars += r.frame.length + 11 + 4 * r.words;
    return chars;
}

void BM_AllStationPollCycle(benchmark::State& state) {
    BenchLine line(state, {1, 2, 3, 4, 5}, static_cast<int>(state.range(0)));
    if (!line.ok) return;
    CommPg& comm = line.comm;
    DriveService service(comm);
    const ParameterCode selected{0, 0};
    int chars = 0;
    for (int s = 1; s <= kStations; ++s) chars += WireChars(s, selected);
    const double wire = chars * 10.0 / kBaud;
    double measured = 0, slowestStation = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        for (int s = 1; s <= kStations; ++s) {
            const auto s0 = std::chrono::steady_clock::now();
            MonitorSample sample;
            sample.parameter = selected;
            if (service.PollMonitor(s, sample, CyclePoll()) != DriveOutcome::Ok) {
                state.SkipWithError("a poll failed");
                return;
            }
            benchmark::DoNotOptimize(sample);
            const double one = std::chrono::duration<double>(std::chrono::steady_clock::now() - s0).count();
            if (one > slowestStation) slowestStation = one;
        }
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        measured += seconds;
        state.SetIterationTime(seconds);
    }
    measured /= static_cast<double>(state.iterations());
    state.counters["wire_ms"] = wire * 1000;
    state.counters["cycle_ms"] = measured * 1000;
    state.counters["slowest_station_ms"] = slowestStation * 1000;
    state.counters["ratio_to_wire"] = measured / wire;
    state.counters["share_of_tick"] = measured / kTick;
}
} // namespace

// Argument: the drive's turnaround in ms (0: the line alone; 2: the emulator's default; 10: a slow drive).
BENCHMARK(BM_AllStationPollCycle)
    ->ArgName("turnaround_ms")
    ->Arg(0)
    ->Arg(2)
    ->Arg(10)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10);

BENCHMARK_MAIN();
