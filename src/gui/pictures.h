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
// The same, with the pixels of one colour left out so that what lies below shows through.
void RegisterPointer(int id, const Bitmap& bitmap, int hotX, int hotY, Color transparent);
bool HasPointer(int id);

} // namespace gui
