// The commands of the menus and tool bars, and when each is enabled and checked.
#pragma once

#include "shell/command_ids.h"
#include "shell/shell_state.h"

struct CommandStatus {
    bool enabled = false;
    bool checked = false;
};

// Evaluated afresh on every refresh of the menus and tool bars.
CommandStatus CommandEnable(int id, const ShellState& s);
