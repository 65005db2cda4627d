// The commands of kelmora-cli. Each cli_*.cpp registers its own commands with a CliRegistration at
// start-up, so a new command needs no change to main.cpp. Commands get the words after their name
// and return the exit status.
#pragma once

#include "model/document_file.h"

#include <string>
#include <vector>

using CliRun = int (*)(const std::vector<std::string>& args);

struct CliCommand {
    const char* words;    // "show", "new ladder": matched against the first one or two arguments
    const char* usage;    // the part after "kelmora-cli "
    const char* summary;  // one line for --help
    CliRun run;
};

struct CliRegistration {
    explicit CliRegistration(const CliCommand& command);
};

const std::vector<CliCommand>& RegisteredCommands();

// show and convert handle every document kind. The ladder side is here; parameter and compare
// documents go through these hooks, registered by the parameter commands. Without them those kinds
// answer that this build cannot handle them yet.
struct ParameterFileHooks {
    // Listing of a parameter or compare file; json as for the ladder listing.
    int (*show)(const std::string& path, FileKind kind, bool json) = nullptr;
    // Load in as Open does, write out as Save As does.
    int (*convert)(const std::string& in, const std::string& out, FileKind kind) = nullptr;
};

struct ParameterHooksRegistration {
    explicit ParameterHooksRegistration(const ParameterFileHooks& hooks);
};

const ParameterFileHooks& RegisteredParameterHooks();

// The commands of the ladder side, registered in cli_ladder.cpp.
int RunNewLadder(const std::vector<std::string>& args);  // new ladder --model CODE -o FILE
int RunConvert(const std::vector<std::string>& args);    // convert IN OUT
int RunShow(const std::vector<std::string>& args);       // show [--json] FILE

// compare --drive N --port PORT FILE.vdx, in cli_drive.cpp.
int RunDriveCompare(const std::vector<std::string>& args);
