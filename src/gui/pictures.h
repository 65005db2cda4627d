// The program's own pictures (tool-bar glyphs, pointers, cell pictures, logo) by number or name.
#pragma once

#include "gui/surface.h"

#include <functional>
#include <string>

namespace gui {

void RegisterPicture(const std::string& name, const Bitmap& bitmap);
// A picture of the program, or else of the resource library; a null bitmap when neither has it.
Bitmap Picture(const std::string& name);

// Pointer shapes by number with their hot spots.
void RegisterPointer(int id, const Bitmap& bitmap, int hotX, int hotY);
bool HasPointer(int id);

} // namespace gui
