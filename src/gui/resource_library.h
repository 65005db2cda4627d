// The resource library, loaded by name once at start-up and kept until the program ends.
#pragma once

#include "res/vdxres_format.h"

#include <string>

namespace gui {

// Loads "libvdxres.so" ("vdxres.dll" on Windows) beside the program first, then along the
// loader's search order. On failure
// returns false and puts the loader's message in error.
bool LoadResourceLibrary(std::string& error);

// Attaches tables that are already in memory (the tests link them statically).
void AttachResourceTables(const vdxres::Tables* tables);

const vdxres::Tables& Resources();

} // namespace gui
