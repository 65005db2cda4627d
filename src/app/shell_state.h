// Moved to shell/shell_state.h; kept for code outside src/ that still includes it here.
#pragma once

#include "shell/shell_state.h"
