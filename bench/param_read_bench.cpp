// A full parameter read (156 codes, three attempts each as the Read command does) from an emulated
// drive at 38400 baud with paced replies, against the wire time of the same bytes.
#include "drive/drive_server.h"
#include "link/comm_pg.h"
#include "link/register_map.h"

#include <benchmark/benchmark.h>

#include <chrono>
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

void BM_FullParameterRead(benchmark::State& state) {
    DriveServerOptions o;
    o.stations = {1};
    o.baudRate = kBaud;
    o.pacing = true;
    o.turnaround = std::chrono::milliseconds(static_cast<int>(state.range(0)));
    DriveServer server(o);
    if (!server.Start()) {
        state.SkipWithError("no pseudo-terminal");
        return;
    }
    CommPg comm;
    LinkSettings settings;
    settings.baudRate = kBaud;
    if (comm.OpenDevice(server.DevicePath(), settings) != OpenPortResult::Opened || !comm.StartReader()) {
        state.SkipWithError("cannot open the line");
        return;
    }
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
    comm.ClosePort();
    server.Stop();
}
}  // namespace

// Arguments: the drive's turnaround in ms (0 shows the line alone, 2 the emulator's default).
BENCHMARK(BM_FullParameterRead)->Arg(0)->Arg(2)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

BENCHMARK_MAIN();
