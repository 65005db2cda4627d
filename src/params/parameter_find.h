// Finding a row of the parameter list by a code ("3-00") or by words of the parameter's name.
#pragma once

#include "params/parameter_set.h"

#include <string>

// The first of the count list rows after `after` (going round to the top) whose code is the code
// asked for, or whose name holds every word asked for (case does not matter); -1 when none does.
// `after` = -1 starts at the first row; the row `after` itself is tried last.
int FindListRow(const ListTexts& texts, int count, const std::string& query, int after);
