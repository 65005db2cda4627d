// kelmora-cli simulate: runs a ladder file on the PC simulator without a window, so that a ladder
// can be tried before it goes to a machine and scripts can check what it does.
#include "cli/cli_commands.h"
#include "cli/cli_common.h"
#include "ladder/simulation_run.h"
#include "model/document_file.h"
#include "model/ladder_program.h"
#include "model/res_text.h"

#include <CLI/CLI.hpp>

#include <cstdio>
#include <utility>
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
    CLI::App app("run a ladder file on the simulator, one scan per 400 ms of simulated time", "simulate");
    std::vector<std::string> files;
    long scans = 20;
    bool json = false;
    // The changes in the order given: each option's callback runs as it is met.
    std::vector<std::pair<bool, std::string>> changes;  // true: --set, false: --pulses
    app.add_option("file", files, "FILE.plc");
    app.add_option("--scans", scans, "scans to run")->check(CLI::Range(1L, 1000000L));
    app.add_option_function<std::string>("--set", [&](const std::string& v) { changes.emplace_back(true, v); },
                                         "NAME=VALUE@SCAN: an input or analog value from a scan on")
        ->trigger_on_parse()
        ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
    app.add_option_function<std::string>("--pulses", [&](const std::string& v) { changes.emplace_back(false, v); },
                                         "N@SCAN: encoder pulses from a scan on")
        ->trigger_on_parse()
        ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
    app.add_flag("--json", json, "one JSON object a scan");
    int status = kExitOk;
    if (!ParseCommand(app, args, status)) return status;
    if (files.size() != 1) return CliUsage(kUsage);
    const std::string& path = files[0];
    std::vector<SimulationEvent> events;
    for (const auto& [set, text] : changes) {
        SimulationEvent e;
        std::string error;
        if (set && !ParseSetEvent(text, e, error)) return CliFail("--set " + error, kExitUsage);
        if (!set && !ParsePulsesEvent(text, e, error)) return CliFail("--pulses " + error, kExitUsage);
        events.push_back(e);
    }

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
