/*
 * Turns the program's pointer shapes into colour cursors, built once per id and cached. The
 * shape's key colour becomes see-through through a monochrome mask.
 */
#include "gui/pointer_shapes.h"
#include "gui/win32/impl.h"

#include <map>

namespace gui {

HCURSOR PointerCursor(int id) {
    static std::map<int, HCURSOR> made;
    const PointerShape* e = FindPointerShape(id);
    // An unknown id or an empty bitmap gives the system arrow, which is not cached.
    if (!e || e->bitmap.IsNull()) return LoadCursorW(nullptr, MAKEINTRESOURCEW(32512));
    auto it = made.find(id);
    if (it != made.end()) return it->second;
    const int w = e->bitmap.Width(), h = e->bitmap.Height();
    // The mask: 1 where the pixel is left out (what lies below shows through), 0 where drawn.
    const int stride = ((w + 15) / 16) * 2;
    std::vector<BYTE> mask(std::size_t(stride) * std::size_t(h), 0);
    Bitmap colour = e->bitmap;
    const std::uint32_t key = (std::uint32_t(e->key.r) << 16) | (std::uint32_t(e->key.g) << 8) | e->key.b;
    // Pending GDI drawing must finish before the DIB's pixels are read and written directly.
    GdiFlush();
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            std::uint32_t& px = colour.Impl()->bits[std::size_t(y) * std::size_t(w) + std::size_t(x)];
            if (e->keyed && (px & 0xFFFFFF) == key) {
                // Pixel x is bit 7 - x%8 of byte x/8 in its row.
                mask[std::size_t(y * stride + x / 8)] |= BYTE(0x80 >> (x % 8));
                px = 0; // XOR with black leaves the screen as it is
            }
        }
    HBITMAP maskBitmap = CreateBitmap(w, h, 1, 1, mask.data());
    ICONINFO info{FALSE, DWORD(e->hotX), DWORD(e->hotY), maskBitmap, colour.Impl()->handle};
    HCURSOR cursor = HCURSOR(CreateIconIndirect(&info));
    // The cursor holds its own copy of the mask, so this handle can go.
    DeleteObject(maskBitmap);
    made[id] = cursor;
    return cursor;
}

} // namespace gui
