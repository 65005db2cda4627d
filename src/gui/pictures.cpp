/*
 * Keeps the pictures registered by name and the pointer shapes registered by number in maps
 * created on first use; registering a name or number again replaces the earlier entry.
 */
#include "gui/pictures.h"

#include "gui/pointer_shapes.h"
#include "gui/resource_library.h"

#include <map>

namespace gui {

namespace {
std::map<std::string, Bitmap>& Pictures() {
    static std::map<std::string, Bitmap> m;
    return m;
}
std::map<int, PointerShape>& Pointers() {
    static std::map<int, PointerShape> m;
    return m;
}
} // namespace

void RegisterPicture(const std::string& name, const Bitmap& bitmap) { Pictures()[name] = bitmap; }

Bitmap Picture(const std::string& name) {
    auto it = Pictures().find(name);
    // A registered picture comes before a resource-library picture of the same name.
    if (it != Pictures().end()) return it->second;
    if (const vdxres::Picture* p = vdxres::FindPicture(Resources(), name.c_str()))
        return Bitmap::FromXpm(p->xpm);
    return Bitmap();
}

void RegisterPointer(int id, const Bitmap& bitmap, int hotX, int hotY) {
    Pointers()[id] = PointerShape{bitmap, hotX, hotY, false, Color{}};
}

void RegisterPointer(int id, const Bitmap& bitmap, int hotX, int hotY, Color transparent) {
    Pointers()[id] = PointerShape{bitmap, hotX, hotY, true, transparent};
}

bool HasPointer(int id) { return Pointers().count(id) != 0; }

// Registering the id again assigns into the same map element, so a pointer returned earlier then
// sees the new shape.
const PointerShape* FindPointerShape(int id) {
    auto it = Pointers().find(id);
    return it == Pointers().end() ? nullptr : &it->second;
}

} // namespace gui
