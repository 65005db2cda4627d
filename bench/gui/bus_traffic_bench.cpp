// A 156-parameter read (one request a parameter, as the oldest drives are read) from a paced
// emulated drive at 38400 baud, with the Bus Traffic window closed and open in turn in the same
// run. The read lets events through after every parameter, as the program's progress window
// does, so the open window's timer and painting run while the line works.
#include "../bench_line.h"
#include "drive/drive_server.h"
#include "gui/host.h"
#include "gui/resource_library.h"
#include "ops/drive_service.h"
#include "ops/ui/bus_traffic_window.h"
#include "res/vdxres_format.h"

#include <QApplication>
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <memory>

namespace {

double ReadAll(DriveService& service) {
    ParameterValues values{};
    ParameterReadOptions options;
    options.oneByOne = true;
    const auto t0 = std::chrono::steady_clock::now();
    const DriveOutcome o = service.ReadParameters(1, 230, values, [](const TransferStep&) {
        gui::ProcessEvents();
        return true;
    }, options);
    const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    return o == DriveOutcome::Ok ? s : -1;
}

void BM_ParameterReadWithTrafficWindow(benchmark::State& state) {
    BenchLine line(state, {1}, 2);
    if (!line.ok) return;
    CommPg& comm = line.comm;
    DriveService service(comm);
    BusTrafficWindow window(comm);
    double closed = 0, open = 0;
    std::size_t rows = 0;
    for (auto _ : state) {
        // Closed and open in turn, so that any drift of the machine falls on both alike.
        const double c = ReadAll(service);
        window.Open();
        const double w = ReadAll(service);
        window.Refresh();
        rows = window.Listed().size();
        window.Destroy();
        if (c < 0 || w < 0) {
            state.SkipWithError("a read failed");
            break;
        }
        closed += c;
        open += w;
        state.SetIterationTime(c + w);
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["closed_s"] = closed / n;
    state.counters["open_s"] = open / n;
    state.counters["open_vs_closed_pct"] = 100.0 * (open - closed) / closed;
    state.counters["rows_listed"] = static_cast<double>(rows);
}
} // namespace

BENCHMARK(BM_ParameterReadWithTrafficWindow)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(8);

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    gui::AttachResourceTables(&kelmora_vdxres);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
