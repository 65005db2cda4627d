// Windows of the program: notifications by code and family, window timers, painting, mouse,
// scroll bar and pointer shapes. The toolkit's widgets stay behind this interface.
#pragma once

#include "gui/surface.h"
#include "gui/types.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace gui {

class Surface;
class Bitmap;
class MenuBar;
struct WindowImpl;

enum class MouseButton { Left, Right, Middle };

enum class ScrollAction { LineUp, LineDown, PageUp, PageDown, Track, Top, Bottom };

// Enable and check state of a command, asked for afresh on every refresh.
struct CommandState {
    bool enabled = true;
    bool checked = false;
};

class Window {
public:
    explicit Window(Window* parent = nullptr);
    virtual ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    // Notifications: Send runs the receiver's handler now; Post runs it after the sender returns.
    static void Send(Window* target, int code, int family);
    static void Post(Window* target, int code, int family);
    virtual void OnUser(int /*code*/, int /*family*/) {}

    // Window timers by id. In scripted tests they do not run by themselves; FireTimer runs one.
    bool SetTimer(int id, int milliseconds);
    void KillTimer(int id);
    bool TimerRunning(int id) const;
    void FireTimer(int id) { OnTimer(id); }
    virtual void OnTimer(int /*id*/) {}

    // Commands from menus, tool bars and popups.
    virtual void OnCommand(int /*id*/) {}
    virtual void OnCommandEnable(int /*id*/, CommandState& /*state*/) {}

    // Painting: Invalidate asks for a paint; Paint draws the whole client area.
    void Invalidate();
    void UpdateNow();
    virtual void Paint(Surface& /*surface*/, const Rect& /*dirty*/) {}

    // Mouse.
    virtual void OnMouseDown(MouseButton, Point) {}
    virtual void OnMouseUp(MouseButton, Point) {}
    virtual void OnDoubleClick(MouseButton, Point) {}
    virtual void OnMouseMove(Point) {}

    // The mouse wheel: steps up (positive) or down; with Ctrl held when ctrl. Return true when the
    // window used it; otherwise it scrolls as the scroll bar's arrows do.
    virtual bool OnWheel(int /*steps*/, bool /*ctrl*/) { return false; }

    // Vertical scroll bar of the window.
    void ShowScrollBar(bool show);
    void SetScrollRange(int minimum, int maximum);
    void SetScrollPos(int position);
    int ScrollPos() const;
    virtual void OnVScroll(ScrollAction, int /*position*/) {}

    // Pointer shape: one of the program's pointer pictures by number, 0 = the arrow.
    void SetPointer(int pointerId);
    int Pointer() const;

    // A popup menu of the resource library at a point of this window. The chosen command goes
    // to OnCommand; enabling is asked from OnCommandEnable.
    void ShowPopupMenu(int menuId, Point at);

    // Geometry and state.
    void SetGeometry(const Rect& r);
    Rect ClientRect() const;
    // A point of the client area in screen coordinates (where a popup over it must go).
    Point ScreenPoint(Point client) const;
    void SetCaption(const std::string& caption);
    // The small picture in the caption bar.
    void SetIcon(const Bitmap& icon);
    void Show(bool show);
    bool IsVisible() const;
    void Close();
    virtual bool CanClose() { return true; }
    // A document window brought to the front becomes the active one; the one before is told.
    void Activate();
    bool IsActive() const;
    virtual void OnActivate() {}
    virtual void OnDeactivate() {}
    virtual void OnSize() {}
    virtual void OnClose() {}

    // Saves what the window shows to a PNG file (tests and screenshots).
    bool GrabToPng(const std::string& path);
    // Paints the client area aside and returns every text it drew, in drawing order.
    std::vector<DrawnText> PaintedTexts();

    WindowImpl* Impl() const { return impl_.get(); }

protected:
    // For window kinds that bring their own widget (frame, client, document window).
    struct AdoptTag {};
    Window(AdoptTag, std::unique_ptr<WindowImpl> impl);

private:
    std::unique_ptr<WindowImpl> impl_;
};

// The area of the frame that holds the one document window.
class ClientWindow : public Window {
public:
    ClientWindow();
};

// How a window inside the client looks: the document window fills its place without a frame; a
// fixed window has a caption and a close box but can be neither sized, minimised nor maximised.
enum class ChildFrame { None, Fixed };

// A window inside the client.
class ChildWindow : public Window {
public:
    explicit ChildWindow(ClientWindow* client, ChildFrame frame = ChildFrame::None);
    ~ChildWindow() override;
};

} // namespace gui
