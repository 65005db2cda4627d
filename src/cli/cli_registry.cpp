/*
 * Keeps one process-wide list of commands and one set of parameter-file hooks, filled by
 * registration objects' constructors and read through the two accessors; function-local statics
 * exist before any registration runs.
 */
#include "cli/cli_commands.h"

namespace {
std::vector<CliCommand>& Commands() {
    static std::vector<CliCommand> commands;
    return commands;
}

ParameterFileHooks& Hooks() {
    static ParameterFileHooks hooks;
    return hooks;
}
} // namespace

CliRegistration::CliRegistration(const CliCommand& command) { Commands().push_back(command); }

const std::vector<CliCommand>& RegisteredCommands() { return Commands(); }

// Each registration replaces the whole hooks value, so the last one made wins.
ParameterHooksRegistration::ParameterHooksRegistration(const ParameterFileHooks& hooks) { Hooks() = hooks; }

const ParameterFileHooks& RegisteredParameterHooks() { return Hooks(); }
