// A full parameter read (156 codes) from an emulated drive at 38400 baud with paced replies, and
// where its time goes: the characters on the wire, the gap before each request, the drive's
// turnaround and the settle wait after the last read. What is left over is the program's own.
//
// With KELMORA_BENCH_LINE set to a device path the reads go to a drive emulator that is already
// running there (bench/pymodbus_compare.py does that, to time another client on the same line);
// the turnaround argument then only labels the result.
#include "bench_line.h"
#include "drive/drive_server.h"
#include "link/comm_pg.h"
#include "link/register_map.h"
#include "ops/drive_service.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {
constexpr int kBaud = BenchLine::kBaud;

double Seconds(std::chrono::steady_clock::duration d) { return std::chrono::duration<double>(d).count(); }

// Read requests on the wire: each request and its reply of 11 characters plus 4 a word asked for.
struct WireCount {
    int requests = 0;
    int chars = 0;

    void Add(const RequestFrame& request) {
        ++requests;
        // A probe's reply is the probe itself; a read's carries its words.
        if (request.View().substr(3, 2) == "08") {
            chars += 2 * request.length;
            return;
        }
        const int words = std::stoi(std::string(request.View().substr(9, 4)), nullptr, 16);
        chars += request.length + 11 + 4 * words;
    }
    double WireSeconds() const { return chars * 10.0 / kBaud; }
};

// The requests the service's read sends on a good line: a run of one is the old single read (0-05
// with its three words).
WireCount ServiceRequests(bool oneByOne) {
    WireCount count;
    const auto& order = ParameterReadOrder();
    for (const ParameterRun& run : ParameterRuns(oneByOne ? 1 : DriveService::kMaxRun)) {
        count.Add(run.count == 1 ? ReadParameter(1, order[static_cast<std::size_t>(run.order[0])])
                                 : BuildReadRequest(1, run.reg, run.count));
    }
    count.Add(ProbeStation(1));  // the closing probe
    return count;
}

// The line to one paced emulated drive, with the floor of what a read can take.
struct PacedLine : BenchLine {
    int turnaroundMs = 0;

    PacedLine(benchmark::State& state, int turnaround) : BenchLine(state, {1}, turnaround), turnaroundMs(turnaround) {}

    // The time nothing in the program can save: the wire, a gap and a turnaround per request.
    void Report(benchmark::State& state, const WireCount& wire, double measured) const {
        const double perRequest = Seconds(CommPg::kGap) + turnaroundMs / 1000.0;
        const double floor = wire.WireSeconds() + wire.requests * perRequest;
        state.counters["requests"] = wire.requests;
        state.counters["measured_s"] = measured;
        state.counters["wire_s"] = wire.WireSeconds();
        state.counters["floor_s"] = floor;
        state.counters["overhead_s"] = measured - floor;
    }
};

// The Read command's parameter read through the drive service: runs of up to 12 registers
// (runs:1) or one request a parameter (runs:0), the settle wait included.
void BM_ServiceParameterRead(benchmark::State& state) {
    PacedLine line(state, static_cast<int>(state.range(1)));
    if (!line.ok) return;
    DriveService service(line.comm);
    ParameterReadOptions options;
    options.oneByOne = state.range(0) == 0;
    double measured = 0;
    for (auto _ : state) {
        ParameterValues values{};
        const auto t0 = std::chrono::steady_clock::now();
        if (service.ReadParameters(1, 230, values, nullptr, options) != DriveOutcome::Ok) {
            state.SkipWithError("the read failed");
            return;
        }
        const double s = Seconds(std::chrono::steady_clock::now() - t0);
        measured += s;
        state.SetIterationTime(s);
        benchmark::DoNotOptimize(values);
    }
    line.Report(state, ServiceRequests(options.oneByOne), measured / static_cast<double>(state.iterations()));
}

}  // namespace

// Arguments: runs (1) or one by one (0), and the drive's turnaround in ms (0 shows the line alone,
// 2 is the emulator's default).
BENCHMARK(BM_ServiceParameterRead)
    ->ArgNames({"runs", "turnaround"})
    ->ArgsProduct({{1, 0}, {0, 2}})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
BENCHMARK_MAIN();
