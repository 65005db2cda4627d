/*
 * Builds a cursor from the pointer-shape table. An unknown id gives the arrow, and pixels of a
 * keyed shape's key colour become transparent.
 */
#include "gui/pointer_shapes.h"
#include "gui/qt/impl.h"

#include <QBitmap>
#include <QCursor>
#include <QPixmap>

namespace gui {

QCursor PointerCursor(int id) {
    const PointerShape* e = FindPointerShape(id);
    if (!e) return QCursor(Qt::ArrowCursor);
    QPixmap pixmap = QPixmap::fromImage(e->bitmap.Impl()->image);
    if (e->keyed)
        pixmap.setMask(QBitmap::fromImage(e->bitmap.Impl()->image.createMaskFromColor(
            qRgb(e->key.r, e->key.g, e->key.b), Qt::MaskInColor)));
    return QCursor(pixmap, e->hotX, e->hotY);
}

} // namespace gui
