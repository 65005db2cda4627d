// kelmora-cli simulate: runs a ladder file on the PC simulator without a window, so that a ladder
// can be tried before it goes to a machine and scripts can check what it does.
#include "cli/cli_commands.h"
#include "cli/cli_common.h"
#include "ladder/simulation_run.h"
#include "model/document_file.h"
#include "model/ladder_program.h"
#include "model/res_text.h"

#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr const char* kUsage =
    "simulate FILE.plc [--scans N] [--set NAME=VALUE@SCAN]... [--pulses N@SCAN]... [--json]";

int RunSimulate(const std::vector<std::string>& args);

const CliRegistration kSimulate({"simulate", kUsage,
                                 "run a ladder file on the simulator, one scan per 400 ms of simulated time",
                                 RunSimulate});

int RunSimulate(const std::vector<std::string>& args) {
    std::string path;
    long scans = 20;
    bool json = false;
    std::vector<SimulationEvent> events;
    // Options may repeat, so they are taken one by one here.
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        const bool takesValue = a == "--scans" || a == "--set" || a == "--pulses";
        if (takesValue && i + 1 >= args.size()) return CliFail(a + " needs a value", kExitUsage);
        std::string error;
        SimulationEvent e;
        if (a == "--json") {
            json = true;
        } else if (a == "--scans") {
            if (!ParseInt(args[++i], 1, 1000000, scans))
                return CliFail("--scans takes a number from 1 to 1000000", kExitUsage);
        } else if (a == "--set") {
            if (!ParseSetEvent(args[++i], e, error)) return CliFail("--set " + error, kExitUsage);
            events.push_back(e);
        } else if (a == "--pulses") {
            if (!ParsePulsesEvent(args[++i], e, error)) return CliFail("--pulses " + error, kExitUsage);
            events.push_back(e);
        } else if (a.size() > 1 && a[0] == '-') {
            return CliFail("unknown option '" + a + "'", kExitUsage);
        } else if (path.empty()) {
            path = a;
        } else {
            return CliUsage(kUsage);
        }
    }
    if (path.empty()) return CliUsage(kUsage);

    DocumentHeader header;
    LadderProgram program;
    const LoadResult loaded = LoadLadderDocument(path, header, program);
    if (!loaded.Ok()) {
        if (loaded.messageId) return CliFail(path + ": " + ResText(loaded.messageId));
        return CliFail(path + ": not a ladder file");
    }
    // The simulator refuses a program that drives one block from two lines, as the window does.
    const DoubleUseResult doubleUse = CheckDoubleUse(program);
    if (doubleUse.usedTwice) return CliFail(path + ": not simulated: " + doubleUse.message);

    for (const auto& e : events)
        if (e.scan >= scans)
            std::fprintf(stderr, "kelmora-cli: note: a change at scan %d comes after the last scan (%ld)\n",
                         e.scan, scans - 1);

    SimulationRun run(program);
    if (!json) std::printf("%s\n", SnapshotTableHeader().c_str());
    for (long s = 0; s < scans; ++s) {
        const ScanSnapshot snap = run.Step(events);
        std::printf("%s\n", (json ? SnapshotJson(snap) : SnapshotTableRow(snap)).c_str());
    }
    return std::fflush(stdout) == 0 ? kExitOk : kExitFailed;
}

}  // namespace
