/*
 * Paints the client area onto a white bitmap off screen while recording every text drawn, so a
 * test can read the window's texts.
 */
#include "gui/window.h"

#include <algorithm>

namespace gui {

std::vector<DrawnText> Window::PaintedTexts() {
    std::vector<DrawnText> texts;
    const Rect client = ClientRect();
    // At least one pixel each way, even for an empty client area.
    Bitmap aside(std::max(1, client.Width()), std::max(1, client.Height()), Color::Rgb(255, 255, 255));
    Surface surface(aside);
    surface.RecordTexts(&texts);
    Paint(surface, Rect{0, 0, client.Width(), client.Height()});
    surface.RecordTexts(nullptr);
    return texts;
}

} // namespace gui
