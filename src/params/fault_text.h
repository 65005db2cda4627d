// What the windows and reports show for a drive's fault code.
#pragma once

#include <string>

// The drive's own name for the fault ("-OV-"), or "Fault N" for a code the drive's table has no
// name for, so that a tripped drive never shows an empty fault; empty for 0 (no fault).
std::string FaultDisplayText(int faultCode);
