// What the document window hands to the view of a non-ladder document (the parameter list):
// painting, keys, mouse, scroll bar and the 400 ms tick. The window keeps the frame-facing side
// (notifications, scroll bar, pointer) and forwards the rest while such a document is open.
#pragma once

#include "gui/surface.h"
#include "gui/types.h"
#include "gui/window.h"

class DocumentView {
public:
    virtual ~DocumentView() = default;

    // Draws the whole client area (dirty is the part that needs it).
    virtual void Paint(gui::Surface& surface, const gui::Rect& dirty) = 0;
    // vk is the virtual-key number; down is false for a key-up.
    virtual void OnKey(int vk, bool down) = 0;
    virtual void OnMouseDown(gui::MouseButton button, gui::Point at) = 0;
    virtual void OnMouseUp(gui::MouseButton button, gui::Point at) = 0;
    virtual void OnMouseMove(gui::Point at) = 0;
    virtual void OnDoubleClick(gui::MouseButton button, gui::Point at) = 0;
    virtual void OnVScroll(gui::ScrollAction action, int position) = 0;
    // The 400 ms tick of the online cycle.
    virtual void OnTick() = 0;
    // A new, opened or re-read document, or the switch to this view: back to the first row.
    virtual void Reset() = 0;
    // Notifications of the document family the ladder window does not use itself (3, 27, 65, 66,
    // ...); the view decides what they mean for it.
    virtual void OnNotification(int /*code*/) {}
};
