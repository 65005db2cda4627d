// The motor's nameplate values (0-01 rated voltage, 0-02 rated current, 0-03 rated power, 0-05
// rated frequency) carry no range of their own: the drive takes whatever it is sent and then runs
// its motor model on it. A motor of 0 V, 0 A, 0 kW or 0 Hz does not exist, nor one far beyond what
// the drive it is wired to could feed, so both the editor and every write refuse such values.
#pragma once

#include "params/parameter_catalogue.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct ParameterSet;

struct NameplateRange {
    int32_t low = 0;  // scaled as the parameter stores it
    int32_t high = 0;
};

// The values a motor on a drive of modelCode may have; none for a parameter that is not one of
// the four. A model the table does not know is held to the register's and the drive's own bounds.
std::optional<NameplateRange> NameplateRangeOf(ParameterCode code, int32_t modelCode);

// Empty when value may be the motor's; otherwise a whole sentence that names the code and the
// value and says what may be entered.
std::string NameplateProblem(ParameterCode code, int32_t value, int32_t modelCode);

// What a write of set would send that no motor has: one sentence for each nameplate value of the
// set's model that is refused, in code order. Both the desktop's Write and the command line's ask
// this before the first request.
std::vector<std::string> NameplateProblems(const ParameterSet& set);
