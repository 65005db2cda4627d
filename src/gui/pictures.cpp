#include "gui/pictures.h"

#include "gui/impl.h"
#include "gui/resource_library.h"

#include <QBitmap>
#include <QCursor>
#include <QPixmap>

#include <map>

namespace gui {

namespace {
std::map<std::string, Bitmap>& Pictures() {
    static std::map<std::string, Bitmap> m;
    return m;
}
struct PointerEntry {
    Bitmap bitmap;
    int hotX, hotY;
    bool keyed = false;
    Color key;
};
std::map<int, PointerEntry>& Pointers() {
    static std::map<int, PointerEntry> m;
    return m;
}
} // namespace

void RegisterPicture(const std::string& name, const Bitmap& bitmap) { Pictures()[name] = bitmap; }

Bitmap Picture(const std::string& name) {
    auto it = Pictures().find(name);
    if (it != Pictures().end()) return it->second;
    if (const vdxres::Picture* p = vdxres::FindPicture(Resources(), name.c_str()))
        return Bitmap::FromXpm(p->xpm);
    return Bitmap();
}

void RegisterPointer(int id, const Bitmap& bitmap, int hotX, int hotY) {
    Pointers()[id] = PointerEntry{bitmap, hotX, hotY, false, Color{}};
}

void RegisterPointer(int id, const Bitmap& bitmap, int hotX, int hotY, Color transparent) {
    Pointers()[id] = PointerEntry{bitmap, hotX, hotY, true, transparent};
}

bool HasPointer(int id) { return Pointers().count(id) != 0; }

QCursor PointerCursor(int id) {
    auto it = Pointers().find(id);
    if (it == Pointers().end()) return QCursor(Qt::ArrowCursor);
    const PointerEntry& e = it->second;
    QPixmap pixmap = QPixmap::fromImage(e.bitmap.Impl()->image);
    if (e.keyed)
        pixmap.setMask(QBitmap::fromImage(e.bitmap.Impl()->image.createMaskFromColor(
            qRgb(e.key.r, e.key.g, e.key.b), Qt::MaskInColor)));
    return QCursor(pixmap, e.hotX, e.hotY);
}

} // namespace gui
