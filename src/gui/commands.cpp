// What dialogs and the frame do with commands and keys the same way on every toolkit.
#include "gui/dialog.h"
#include "gui/frame.h"

namespace gui {

void Dialog::Destroy() { CloseWindow(IdCancel); }

void Dialog::OnCommand(int id) {
    if (id == IdOk) {
        if (CanClose()) CloseWindow(IdOk);
    } else if (id == IdCancel) {
        CloseWindow(IdCancel);
    }
}

bool FrameWindow::Click(int id) {
    CommandState s;
    OnCommandEnable(id, s);
    if (!s.enabled) return false;
    OnCommand(id);
    return true;
}

void FrameWindow::PressKey(int vk, KeyModifiers held) { OnKeyDown(vk, held); }
void FrameWindow::ReleaseKey(int vk, KeyModifiers held) { OnKeyUp(vk, held); }

} // namespace gui
