// Private to the window layer: the pointer shapes the program registered, for the backends that
// turn them into the toolkit's pointers.
#pragma once

#include "gui/surface.h"

namespace gui {

struct PointerShape {
    Bitmap bitmap;
    int hotX = 0, hotY = 0;
    bool keyed = false; // the pixels of colour key are left out
    Color key;
};

const PointerShape* FindPointerShape(int id);

} // namespace gui
