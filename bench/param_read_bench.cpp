// A full parameter read (156 codes, three attempts each as the Read command does) from an emulated
// drive at 38400 baud with paced replies, against the wire time of the same bytes.
#include "drive/drive_server.h"
#include "link/comm_pg.h"
#include "link/register_map.h"
#include "ops/drive_service.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <cstdio>

namespace {
constexpr int kBaud = 38400;

// Characters on the wire for one parameter read: the request and the reply (0-05 reads 3 words).
int WireChars() {
    int chars = 0;
    for (ParameterCode c : ParameterReadOrder()) {
        RequestFrame f = ReadParameter(1, c);
        int words = (c.group == 0 && c.index == 5) ? 3 : 1;
        chars += f.length + 11 + 4 * words;
    }
    return chars;
}

// One paced emulated drive at 38400 baud with the program's line open on it.
struct PacedLine {
    std::unique_ptr<DriveServer> server;
    CommPg comm;
    bool ok = false;

    PacedLine(benchmark::State& state, std::chrono::milliseconds turnaround) {
        DriveServerOptions o;
        o.stations = {1};
        o.baudRate = kBaud;
        o.pacing = true;
        o.turnaround = turnaround;
        server = std::make_unique<DriveServer>(o);
        if (!server->Start()) {
            state.SkipWithError("no pseudo-terminal");
            return;
        }
        LinkSettings settings;
        settings.baudRate = kBaud;
        if (comm.OpenDevice(server->DevicePath(), settings) != OpenPortResult::Opened || !comm.StartReader()) {
            state.SkipWithError("cannot open the line");
            return;
        }
        ok = true;
    }
    ~PacedLine() {
        comm.ClosePort();
        server->Stop();
    }
};

void BM_FullParameterRead(benchmark::State& state) {
    PacedLine line(state, std::chrono::milliseconds(static_cast<int>(state.range(0))));
    if (!line.ok) return;
    CommPg& comm = line.comm;
    const double wire = WireChars() * 10.0 / kBaud;
    double measured = 0;
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        for (ParameterCode c : ParameterReadOrder()) {
            if (!comm.Send(ReadParameter(1, c), 3).Ok()) {
                state.SkipWithError("a read failed");
                return;
            }
            benchmark::DoNotOptimize(comm.ReplyWord(0));
        }
        double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        measured += s;
        state.SetIterationTime(s);
    }
    measured /= static_cast<double>(state.iterations());
    // What a perfect line would add on top of the bytes: the 2 ms gap before every request and the
    // drive's turnaround.
    const double protocol = 156 * (0.002 + state.range(0) / 1000.0);
    state.counters["wire_s"] = wire;
    state.counters["measured_s"] = measured;
    state.counters["ratio"] = measured / wire;
    state.counters["ratio_with_gaps"] = measured / (wire + protocol);
}
// The Read command's parameter read through the drive service: runs of up to 12 registers
// (argument 1) or one request a parameter (0), with the final settle wait included.
void BM_ServiceParameterRead(benchmark::State& state) {
    PacedLine line(state, DriveServerOptions{}.turnaround);
    if (!line.ok) return;
    DriveService service(line.comm);
    ParameterReadOptions options;
    options.oneByOne = state.range(0) == 0;
    double measured = 0;
    for (auto _ : state) {
        ParameterValues values{};
        auto t0 = std::chrono::steady_clock::now();
        if (service.ReadParameters(1, 230, values, nullptr, options) != DriveOutcome::Ok) {
            state.SkipWithError("the read failed");
            return;
        }
        double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        measured += s;
        state.SetIterationTime(s);
        benchmark::DoNotOptimize(values);
    }
    state.counters["measured_s"] = measured / static_cast<double>(state.iterations());
    state.counters["requests"] = static_cast<double>(options.oneByOne ? kParameterReadCount : ParameterRuns().size());
}
}  // namespace

BENCHMARK(BM_ServiceParameterRead)->ArgName("runs")->Arg(1)->Arg(0)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

// Arguments: the drive's turnaround in ms (0 shows the line alone, 2 the emulator's default).
BENCHMARK(BM_FullParameterRead)->Arg(0)->Arg(2)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

BENCHMARK_MAIN();
