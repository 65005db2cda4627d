// Time of one simulator cycle over a full program: all 40 lines with three contacts and a coil,
// every block kind in use, edge contacts and vertical links. The drive emulator and the ladder
// window run one per 400 ms tick, so this should be far below a millisecond.
#include "ladder/power_scan.h"
#include "ladder/simulator.h"
#include "model/ladder_program.h"
#include "model/live_status.h"

#include <benchmark/benchmark.h>

#include <random>

namespace {

void FullProgram(LadderProgram& program) {
    const char contactKinds[] = {'I', 'i', 'M', 'm', 'T', 'C', 'G', 'H', 'F', 'Q', '-', 'D', 'd'};
    const int maxNumber[] = {7, 7, 15, 15, 8, 4, 4, 4, 8, 2, 0, 0, 0};
    std::mt19937 rng(7);
    for (int line = 0; line < kLadderLines; ++line) {
        LadderLine& l = program.lines[static_cast<std::size_t>(line)];
        for (int slot = 0; slot < 3; ++slot) {
            std::size_t k = rng() % sizeof contactKinds;
            if (slot == 0 && (contactKinds[k] == 'D' || contactKinds[k] == 'd')) k = 0;
            const int n = maxNumber[k] ? 1 + static_cast<int>(rng() % static_cast<unsigned>(maxNumber[k])) : 0;
            l.SetContact(slot, static_cast<std::uint8_t>(contactKinds[k]),
                         n ? ElementNumberByte(n) : static_cast<std::uint8_t>('-'));
        }
        // T1..T8, C1..C4, G1..G4, H1..H4, F1..F8, then Q and M coils of every output type.
        std::uint8_t kind = 'M';
        int n = 1 + line % 15;
        if (line < 8) kind = 'T', n = line + 1;
        else if (line < 12) kind = 'C', n = line - 7;
        else if (line < 16) kind = 'G', n = line - 11;
        else if (line < 20) kind = 'H', n = line - 15;
        else if (line < 28) kind = 'F', n = line - 19;
        else if (line < 30) kind = 'Q', n = line - 27;
        const std::uint8_t types[] = {kCoilTypeNormal, kCoilTypeRising, kCoilTypeFalling, kCoilTypePulse};
        l.SetCoil(kind == 'M' ? types[line % 4] : kCoilTypeNormal, kind, ElementNumberByte(n));
        if (line > 0 && line % 3 != 0) program.links[static_cast<std::size_t>(line)][2 + 3 * (line % 3)] = kLinkVertical;
    }
    for (int t = 1; t <= 8; ++t) {
        TimerRecord& r = program.blocks.Timer(t);
        r.SetMode(1 + (t - 1) % 7);
        r.SetPreset1(5);
        r.SetPreset2(3);
        r.SetTimeBases(r.Mode(), kTimeBase100ms, kTimeBase100ms);
        r.SetResetInput({'I', '7'});
    }
    for (int c = 1; c <= 4; ++c) {
        program.blocks.Counter(c).SetMode(c);
        program.blocks.Counter(c).SetPreset(3);
        program.blocks.Counter(c).SetDirectionInput({'M', ElementNumberByte(c)});
        program.blocks.Counter(c).SetResetInput({'I', '6'});
    }
    for (int g = 1; g <= 4; ++g) program.blocks.AnalogCompare(g).SetModeAndSource(1 + (g - 1) % 3, 1 + g);
    RefreshConnectors(program);
}

struct Fixture {
    LadderProgram program;
    LiveStatus live;
    AnalogSources analog;
    EncoderPulses pulses;
    LadderSimulator sim{program, live, analog, pulses};
    Fixture() {
        FullProgram(program);
        sim.Start();
    }
};

void BM_SimulatorScan(benchmark::State& state) {
    Fixture f;
    int i = 0;
    for (auto _ : state) {
        // Inputs change as they would under the tools, so the paths do not settle.
        f.live.inputStatus[1 + i % 7] ^= 1;
        f.pulses.pulses[1 + i % 4] += 10;
        f.sim.SimulatorScan();
        if (++i % 25 == 0) f.sim.OnSecond();
        benchmark::DoNotOptimize(f.live);
    }
}
BENCHMARK(BM_SimulatorScan);

void BM_MonitorPowerScan(benchmark::State& state) {
    Fixture f;
    int i = 0;
    for (auto _ : state) {
        f.live.inputStatus[1 + i++ % 7] ^= 1;
        PowerScan(f.program, f.live, nullptr);
        benchmark::DoNotOptimize(f.live);
    }
}
BENCHMARK(BM_MonitorPowerScan);

void BM_Merge(benchmark::State& state) {
    std::mt19937_64 rng(3);
    LineBits power = rng() & kAllLines, joins = rng() & kAllLines;
    for (auto _ : state) {
        benchmark::DoNotOptimize(Merge(power, joins));
        power = (power * 0x9E3779B97F4A7C15ull + 1) & kAllLines;
    }
}
BENCHMARK(BM_Merge);

}  // namespace

BENCHMARK_MAIN();
