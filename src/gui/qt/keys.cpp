/*
 * Maps Qt key codes to the program's virtual key numbers and returns 0 for any key it does not
 * know.
 */
#include "gui/keys.h"

#include <Qt>

namespace gui {

// Digits and letters map to their ASCII characters and F1 to F12 to a run starting at vk::F1.
// Example: Qt::Key_7 gives '7' and Qt::Key_F3 gives vk::F1 + 2.
int VirtualKeyOf(int key) {
    if (key >= Qt::Key_0 && key <= Qt::Key_9) return '0' + (key - Qt::Key_0);
    if (key >= Qt::Key_A && key <= Qt::Key_Z) return 'A' + (key - Qt::Key_A);
    if (key >= Qt::Key_F1 && key <= Qt::Key_F12) return vk::F1 + (key - Qt::Key_F1);
    switch (key) {
    case Qt::Key_Backspace: return vk::Back;
    case Qt::Key_Tab: return vk::Tab;
    case Qt::Key_Return:
    // The keypad Enter and the main Return key give the same code.
    case Qt::Key_Enter: return vk::Return;
    case Qt::Key_Shift: return vk::Shift;
    case Qt::Key_Control: return vk::Control;
    case Qt::Key_Alt: return vk::Menu;
    case Qt::Key_Escape: return vk::Escape;
    case Qt::Key_Space: return vk::Space;
    case Qt::Key_PageUp: return vk::Prior;
    case Qt::Key_PageDown: return vk::Next;
    case Qt::Key_End: return vk::End;
    case Qt::Key_Home: return vk::Home;
    case Qt::Key_Left: return vk::Left;
    case Qt::Key_Up: return vk::Up;
    case Qt::Key_Right: return vk::Right;
    case Qt::Key_Down: return vk::Down;
    case Qt::Key_Insert: return vk::Insert;
    case Qt::Key_Delete: return vk::Delete;
    case Qt::Key_Plus: return vk::Add;
    case Qt::Key_Equal: return vk::OemPlus;
    case Qt::Key_Minus: return vk::OemMinus;
    case Qt::Key_Period: return 190;
    default: return 0;
    }
}

} // namespace gui
