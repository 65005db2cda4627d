/*
 * Binds gui::Window to Win32 windows. Two registered classes share one rule: at WM_NCCREATE the
 * WindowImpl passed at creation is stored in GWLP_USERDATA, and every later message is routed
 * through HandleWindowMessage to the owning Window's virtual handlers. Painting goes through a
 * memory bitmap and a borrowed Surface. WindowImpl holds the per-window timer set, scroll range
 * and position, and pointer id. MDI client and child windows are built into an impl first and
 * adopted by Window; the client waits under a hidden parking window until it is given a parent.
 */
#include "gui/window.h"

#include "gui/host.h"
#include "gui/win32/impl.h"

#include <windowsx.h>

#include <algorithm>

namespace gui {

// Measures the UTF-8 input with a first call, then converts into a string of exactly that length.
// For example, the two bytes of "é" become one wide character.
std::wstring Wide(const std::string& s) {
    if (s.empty()) return {};
    const int n = MultiByteToWideChar(CP_UTF8, 0, s.data(), int(s.size()), nullptr, 0);
    std::wstring w(std::size_t(n), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, s.data(), int(s.size()), w.data(), n);
    return w;
}

// Uses the same measure-then-convert order as Wide, in the other direction.
std::string Utf8(const std::wstring& w) {
    if (w.empty()) return {};
    const int n = WideCharToMultiByte(CP_UTF8, 0, w.data(), int(w.size()), nullptr, 0, nullptr, nullptr);
    std::string s(std::size_t(n), '\0');
    WideCharToMultiByte(CP_UTF8, 0, w.data(), int(w.size()), s.data(), n, nullptr, nullptr);
    return s;
}

// A null pointer gives an empty string.
std::string Utf8(const wchar_t* w) { return w ? Utf8(std::wstring(w)) : std::string(); }

HINSTANCE Instance() { return GetModuleHandleW(nullptr); }

namespace {
// WM_NCCREATE arrives before CreateWindowExW returns, so storing the create parameter there makes
// the impl visible to nearly every message. Anything earlier, or any window created without an
// impl, goes straight to DefWindowProcW.
LRESULT CALLBACK EventProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == WM_NCCREATE) {
        auto* cs = reinterpret_cast<CREATESTRUCTW*>(lp);
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, LONG_PTR(cs->lpCreateParams));
    }
    auto* impl = reinterpret_cast<WindowImpl*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    bool handled = false;
    const LRESULT r = impl ? HandleWindowMessage(impl, hwnd, msg, wp, lp, handled) : 0;
    return handled ? r : DefWindowProcW(hwnd, msg, wp, lp);
}

// For MDI children the create parameter is an MDICREATESTRUCTW whose lParam holds the impl that
// MakeChildImpl passed.
LRESULT CALLBACK ChildProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == WM_NCCREATE) {
        auto* cs = reinterpret_cast<CREATESTRUCTW*>(lp);
        auto* mdi = reinterpret_cast<MDICREATESTRUCTW*>(cs->lpCreateParams);
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, mdi ? LONG_PTR(mdi->lParam) : 0);
    }
    auto* impl = reinterpret_cast<WindowImpl*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    bool handled = false;
    // The owner is told of the change, and the message still reaches DefMDIChildProcW for the
    // client's own bookkeeping.
    if (impl && msg == WM_MDIACTIVATE && impl->owner) {
        // lParam is the window being activated.
        if (HWND(lp) == hwnd)
            impl->owner->OnActivate();
        else
            impl->owner->OnDeactivate();
        return DefMDIChildProcW(hwnd, msg, wp, lp);
    }
    // For fixed-size children, size limits are left entirely to the default MDI handling and never
    // reach the owner.
    if (impl && msg == WM_GETMINMAXINFO && impl->fixedSize) return DefMDIChildProcW(hwnd, msg, wp, lp);
    const LRESULT r = impl ? HandleWindowMessage(impl, hwnd, msg, wp, lp, handled) : 0;
    if (msg == WM_SIZE) DefMDIChildProcW(hwnd, msg, wp, lp); // the client tracks its children's state
    return handled ? r : DefMDIChildProcW(hwnd, msg, wp, lp);
}

// The registration result is not checked. The name is returned so that EventClass and ChildClass
// can register once through a function-local static. The icon is resource 1 of the executable.
const wchar_t* Register(const wchar_t* name, WNDPROC proc, UINT style, HBRUSH background) {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.style = style;
    wc.lpfnWndProc = proc;
    wc.hInstance = Instance();
    wc.hCursor = LoadCursorW(nullptr, MAKEINTRESOURCEW(32512)); // IDC_ARROW
    wc.hbrBackground = background;
    wc.lpszClassName = name;
    wc.hIcon = LoadIconW(Instance(), MAKEINTRESOURCEW(1));
    RegisterClassExW(&wc);
    return name;
}

// Any message other than a right or middle one counts as Left.
MouseButton ButtonOf(UINT msg) {
    switch (msg) {
    case WM_RBUTTONDOWN: case WM_RBUTTONUP: case WM_RBUTTONDBLCLK: return MouseButton::Right;
    case WM_MBUTTONDOWN: case WM_MBUTTONUP: case WM_MBUTTONDBLCLK: return MouseButton::Middle;
    default: return MouseButton::Left;
    }
}

// A page of 1 lets the thumb reach every value from scrollMin to scrollMax. SIF_DISABLENOSCROLL
// keeps a bar with an empty range visible but disabled.
void ApplyScroll(WindowImpl* impl) {
    SCROLLINFO si{};
    si.cbSize = sizeof si;
    si.fMask = SIF_RANGE | SIF_POS | SIF_PAGE | SIF_DISABLENOSCROLL;
    si.nMin = impl->scrollMin;
    si.nMax = impl->scrollMax;
    si.nPage = 1;
    si.nPos = impl->scrollPos;
    SetScrollInfo(impl->hwnd, SB_VERT, &si, TRUE);
}
} // namespace

const wchar_t* EventClass() {
    // Registers on the first call only.
    static const wchar_t* name = Register(L"KelmoraWindow", EventProc, CS_DBLCLKS, nullptr);
    return name;
}

const wchar_t* ChildClass() {
    static const wchar_t* name = Register(L"KelmoraChild", ChildProc, CS_DBLCLKS, nullptr);
    return name;
}

// The back buffer covers the whole client area, at least 1x1, but only the dirty rectangle is
// copied to the screen. Without a background brush, the dirty area is first seeded from the
// window's DC, so anything paint leaves untouched keeps its pixels. The Surface is borrowed, so
// the SurfaceImpl is ended here.
void PaintBuffered(HWND hwnd, HBRUSH background, const PaintFunction& paint) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd, &ps);
    RECT client;
    GetClientRect(hwnd, &client);
    const RECT& d = ps.rcPaint;
    HDC memory = CreateCompatibleDC(dc);
    HBITMAP bitmap = CreateCompatibleBitmap(dc, std::max<LONG>(1, client.right), std::max<LONG>(1, client.bottom));
    HGDIOBJ old = SelectObject(memory, bitmap);
    if (background)
        FillRect(memory, &client, background);
    else
        BitBlt(memory, d.left, d.top, d.right - d.left, d.bottom - d.top, dc, d.left, d.top, SRCCOPY);
    if (paint) {
        SurfaceImpl s;
        s.Begin(memory);
        Surface surface(&s);
        paint(surface, Rect{d.left, d.top, d.right, d.bottom});
        // Ending before the bitmap is deselected restores the memory DC and deletes the pen, brush
        // and font that paint created.
        s.End();
    }
    BitBlt(dc, d.left, d.top, d.right - d.left, d.bottom - d.top, memory, d.left, d.top, SRCCOPY);
    SelectObject(memory, old);
    DeleteObject(bitmap);
    DeleteDC(memory);
    EndPaint(hwnd, &ps);
}

// Draws straight into the given DC with no buffer, passing the whole client area as the dirty
// rectangle.
void PaintClientInto(HWND hwnd, HDC dc, const PaintFunction& paint) {
    if (!paint) return;
    RECT client;
    GetClientRect(hwnd, &client);
    SurfaceImpl s;
    s.Begin(dc);
    Surface surface(&s);
    paint(surface, Rect{0, 0, client.right, client.bottom});
    s.End();
}

// Without an owner, for example during destruction, handled stays false and the default procedure
// runs. Otherwise handled starts true, and cases that want default processing set it back to
// false.
LRESULT HandleWindowMessage(WindowImpl* impl, HWND hwnd, UINT msg, WPARAM wp, LPARAM lp, bool& handled) {
    Window* owner = impl->owner;
    if (!owner) return 0;
    handled = true;
    switch (msg) {
    case WM_PAINT:
        PaintBuffered(hwnd, nullptr, [owner](Surface& s, const Rect& dirty) { owner->Paint(s, dirty); });
        return 0;
    // Reporting the background as erased leaves all drawing to WM_PAINT, which covers the area
    // itself.
    case WM_ERASEBKGND: return 1;
    case WM_PRINTCLIENT:
        // Drawn into another DC: a picture of a window that is not on the screen.
        PaintClientInto(hwnd, HDC(wp), [owner](Surface& s, const Rect& all) { owner->Paint(s, all); });
        return 0;
    case WM_LBUTTONDOWN: case WM_RBUTTONDOWN: case WM_MBUTTONDOWN:
        // Only the left button captures, so drags that leave the window still send moves and the
        // release here.
        if (msg == WM_LBUTTONDOWN) SetCapture(hwnd);
        owner->OnMouseDown(ButtonOf(msg), Point{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)});
        return 0;
    case WM_LBUTTONUP: case WM_RBUTTONUP: case WM_MBUTTONUP:
        if (msg == WM_LBUTTONUP && GetCapture() == hwnd) ReleaseCapture();
        owner->OnMouseUp(ButtonOf(msg), Point{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)});
        return 0;
    case WM_LBUTTONDBLCLK: case WM_RBUTTONDBLCLK: case WM_MBUTTONDBLCLK:
        owner->OnDoubleClick(ButtonOf(msg), Point{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)});
        return 0;
    case WM_MOUSEMOVE: owner->OnMouseMove(Point{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)}); return 0;
    case WM_MOUSEWHEEL: {
        const int delta = GET_WHEEL_DELTA_WPARAM(wp);
        if (delta == 0) return 0;
        // Each notch is WHEEL_DELTA, and any nonzero turn is at least one step in its direction:
        // 240 gives 2, 60 gives 1 and -60 gives -1.
        const int steps = delta > 0 ? std::max(1, delta / WHEEL_DELTA) : std::min(-1, delta / WHEEL_DELTA);
        // If OnWheel does not consume the turn, a shown scroll bar moves one line, whatever the
        // number of steps.
        if (owner->OnWheel(steps, (GET_KEYSTATE_WPARAM(wp) & MK_CONTROL) != 0)) return 0;
        if (impl->scrollShown) owner->OnVScroll(delta > 0 ? ScrollAction::LineUp : ScrollAction::LineDown, 0);
        return 0;
    }
    case WM_VSCROLL: {
        SCROLLINFO si{};
        si.cbSize = sizeof si;
        // The track position is read for every action but only means something for Track.
        si.fMask = SIF_TRACKPOS;
        GetScrollInfo(hwnd, SB_VERT, &si);
        ScrollAction a;
        switch (LOWORD(wp)) {
        case SB_LINEUP: a = ScrollAction::LineUp; break;
        case SB_LINEDOWN: a = ScrollAction::LineDown; break;
        case SB_PAGEUP: a = ScrollAction::PageUp; break;
        case SB_PAGEDOWN: a = ScrollAction::PageDown; break;
        case SB_THUMBTRACK: case SB_THUMBPOSITION: a = ScrollAction::Track; break;
        case SB_TOP: a = ScrollAction::Top; break;
        case SB_BOTTOM: a = ScrollAction::Bottom; break;
        // Other codes, such as SB_ENDSCROLL, are dropped.
        default: return 0;
        }
        owner->OnVScroll(a, si.nTrackPos);
        return 0;
    }
    case WM_TIMER:
        // Timer messages already queued for an id that KillTimer removed are ignored.
        if (impl->running.count(int(wp))) owner->OnTimer(int(wp));
        return 0;
    // Top-level and plain child windows stop here; MDI children leave the message unhandled so
    // that DefMDIChildProcW sees it.
    case WM_SIZE: owner->OnSize(); handled = !impl->mdiChild; return 0;
    case WM_CLOSE:
        // An accepted close only hides the window; destroying it is left to ~Window.
        if (owner->CanClose()) {
            owner->OnClose();
            ShowWindow(hwnd, SW_HIDE);
        }
        return 0;
    case WM_SETCURSOR:
        // Pointer 0 leaves the cursor to default processing, which uses the class arrow.
        if (LOWORD(lp) == HTCLIENT && impl->pointer != 0) {
            SetCursor(PointerCursor(impl->pointer));
            return TRUE;
        }
        handled = false;
        return 0;
    case WM_COMMAND:
        // A popup menu's choice.
        if (HIWORD(wp) == 0 && lp == 0) {
            owner->OnCommand(LOWORD(wp));
            return 0;
        }
        handled = false;
        return 0;
    // Post sends the code in wParam and the family in lParam.
    case kMsgPosted: owner->OnUser(int(wp), int(lp)); return 0;
    default: handled = false; return 0;
    }
}

// ---- Window ------------------------------------------------------------------------------------

Window::Window(Window* parent) : impl_(std::make_unique<WindowImpl>()) {
    // The owner is set before creation, so messages sent during CreateWindowExW already reach this
    // object. With a parent that has a window, this becomes a clipped child; otherwise it is a
    // top-level overlapped window.
    impl_->owner = this;
    HWND parentHwnd = parent && parent->impl_ ? parent->impl_->hwnd : nullptr;
    const DWORD style = parentHwnd ? WS_CHILD | WS_CLIPSIBLINGS : WS_OVERLAPPEDWINDOW;
    impl_->hwnd = CreateWindowExW(0, EventClass(), L"", style, 0, 0, 100, 100, parentHwnd, nullptr,
                                  Instance(), impl_.get());
}

// Takes an impl whose window was made elsewhere and only points it back at this object.
Window::Window(AdoptTag, std::unique_ptr<WindowImpl> impl) : impl_(std::move(impl)) {
    if (impl_) impl_->owner = this;
}

Window::~Window() {
    if (!impl_) return;
    // Clearing the owner and the user data first means messages sent while the window is destroyed
    // find nothing to call back into.
    impl_->owner = nullptr;
    if (impl_->ownsHwnd && impl_->hwnd && IsWindow(impl_->hwnd)) {
        SetWindowLongPtrW(impl_->hwnd, GWLP_USERDATA, 0);
        DestroyWindow(impl_->hwnd);
    }
}

// Send calls the handler directly and synchronously, unlike Post.
void Window::Send(Window* target, int code, int family) {
    if (target) target->OnUser(code, family);
}

void Window::Post(Window* target, int code, int family) {
    // The window is the context: a post to a window that is gone is dropped with it.
    if (target && target->impl_ && target->impl_->hwnd)
        PostMessageW(target->impl_->hwnd, kMsgPosted, WPARAM(code), LPARAM(family));
}

// Setting an id restarts it. When Host reports no real timers, the id is marked running without a
// system timer, so TimerRunning is still true. A failed system call leaves the id not running and
// returns false. Intervals below 1 ms become 1.
bool Window::SetTimer(int id, int milliseconds) {
    KillTimer(id);
    impl_->running[id] = true;
    if (!Host::Get().RealTimers()) return true;
    if (::SetTimer(impl_->hwnd, UINT_PTR(id), UINT(std::max(1, milliseconds)), nullptr) == 0) {
        impl_->running.erase(id);
        return false;
    }
    return true;
}

void Window::KillTimer(int id) {
    // The system timer is only killed for ids this window started.
    if (impl_->running.count(id)) ::KillTimer(impl_->hwnd, UINT_PTR(id));
    impl_->running.erase(id);
}

bool Window::TimerRunning(int id) const { return impl_->running.count(id) != 0; }

void Window::Invalidate() {
    // FALSE skips erasing, which WM_ERASEBKGND would refuse anyway.
    if (impl_->hwnd) InvalidateRect(impl_->hwnd, nullptr, FALSE);
}

void Window::UpdateNow() {
    if (!impl_->hwnd) return;
    InvalidateRect(impl_->hwnd, nullptr, FALSE);
    // UpdateWindow paints synchronously before returning.
    UpdateWindow(impl_->hwnd);
}

void Window::ShowScrollBar(bool show) {
    // Hiding keeps the stored range and position.
    impl_->scrollShown = show;
    ::ShowScrollBar(impl_->hwnd, SB_VERT, show);
    if (show) ApplyScroll(impl_.get());
}

void Window::SetScrollRange(int minimum, int maximum) {
    if (!impl_->scrollShown) ShowScrollBar(true);
    impl_->scrollMin = minimum;
    impl_->scrollMax = maximum;
    // A maximum below the minimum is treated as the minimum: with range 0 to -5, the position
    // becomes 0.
    impl_->scrollPos = std::clamp(impl_->scrollPos, minimum, std::max(minimum, maximum));
    ApplyScroll(impl_.get());
}

void Window::SetScrollPos(int position) {
    if (!impl_->scrollShown) ShowScrollBar(true);
    impl_->scrollPos = std::clamp(position, impl_->scrollMin, std::max(impl_->scrollMin, impl_->scrollMax));
    ApplyScroll(impl_.get());
}

// With the bar hidden and no positive maximum, the position reads as 0.
int Window::ScrollPos() const { return impl_->scrollShown || impl_->scrollMax > 0 ? impl_->scrollPos : 0; }

void Window::SetPointer(int pointerId) {
    if (impl_->pointer == pointerId) return;
    impl_->pointer = pointerId;
    POINT p;
    GetCursorPos(&p);
    // The cursor changes at once only while it is over this window; otherwise WM_SETCURSOR applies
    // the pointer later. Id 0 restores the arrow.
    if (WindowFromPoint(p) == impl_->hwnd)
        SetCursor(pointerId ? PointerCursor(pointerId) : LoadCursorW(nullptr, MAKEINTRESOURCEW(32512)));
}

int Window::Pointer() const { return impl_->pointer; }

void Window::ShowPopupMenu(int menuId, Point at) {
    HMENU menu = BuildMenu(menuId, true);
    if (!menu) return;
    // The popup is the menu's first pop-up when the resource wraps its items in one.
    HMENU shown = menu;
    if (GetMenuItemCount(menu) == 1 && GetSubMenu(menu, 0)) shown = GetSubMenu(menu, 0);
    RefreshMenu(shown, this);
    // Under a scripted host the menu is built and refreshed but never shown. TPM_RETURNCMD returns
    // the chosen id instead of posting WM_COMMAND, so OnCommand is called here, and 0 means the
    // menu was dismissed.
    if (!Host::Get().Scripted()) {
        const Point screen = ScreenPoint(at);
        const int id = TrackPopupMenu(shown, TPM_RETURNCMD | TPM_LEFTALIGN | TPM_RIGHTBUTTON, screen.x, screen.y, 0,
                                      impl_->hwnd, nullptr);
        if (id > 0) OnCommand(id);
    }
    // Destroying the outer menu also destroys the submenu shown.
    DestroyMenu(menu);
}

void Window::SetGeometry(const Rect& r) {
    MoveWindow(impl_->hwnd, r.left, r.top, r.Width(), r.Height(), TRUE);
}

Rect Window::ClientRect() const {
    RECT r{};
    GetClientRect(impl_->hwnd, &r);
    return Rect{0, 0, r.right, r.bottom};
}

Point Window::ScreenPoint(Point client) const {
    POINT p{client.x, client.y};
    ClientToScreen(impl_->hwnd, &p);
    return Point{p.x, p.y};
}

void Window::SetCaption(const std::string& caption) { SetWindowTextW(impl_->hwnd, Wide(caption).c_str()); }

void Window::SetIcon(const Bitmap& icon) {
    // Bitmaps with no impl or no handle are ignored.
    if (!icon.Impl() || !icon.Impl()->handle) return;
    HBITMAP mask = CreateBitmap(icon.Width(), icon.Height(), 1, 1, nullptr);
    // The icon uses the bitmap as its colour image with a separate monochrome mask. The system
    // copies both bitmaps, so the mask is deleted right after. The small icon it replaces is
    // returned and destroyed.
    ICONINFO info{TRUE, 0, 0, mask, icon.Impl()->handle};
    HICON h = CreateIconIndirect(&info);
    DeleteObject(mask);
    if (h) {
        HICON old = HICON(SendMessageW(impl_->hwnd, WM_SETICON, ICON_SMALL, LPARAM(h)));
        if (old) DestroyIcon(old);
    }
}

void Window::Show(bool show) {
    ShowWindow(impl_->hwnd, show ? SW_SHOW : SW_HIDE);
}

bool Window::IsVisible() const { return impl_->hwnd && IsWindowVisible(impl_->hwnd); }

// Goes through WM_CLOSE, so CanClose can refuse.
void Window::Close() { SendMessageW(impl_->hwnd, WM_CLOSE, 0, 0); }

void Window::Activate() {
    if (impl_->mdiChild) {
        // MDI children are activated by the client, which raises them and sends WM_MDIACTIVATE
        // back to them.
        SendMessageW(GetParent(impl_->hwnd), WM_MDIACTIVATE, WPARAM(impl_->hwnd), 0);
        return;
    }
    SetForegroundWindow(impl_->hwnd);
    SetActiveWindow(impl_->hwnd);
}

bool Window::IsActive() const {
    if (impl_->mdiChild) {
        // The client's current window stays current while a dialog outside it has the focus.
        HWND active = HWND(SendMessageW(GetParent(impl_->hwnd), WM_MDIGETACTIVE, 0, 0));
        return active == impl_->hwnd && IsWindowVisible(impl_->hwnd);
    }
    // GetActiveWindow only sees windows of the calling thread.
    return GetActiveWindow() == impl_->hwnd;
}

bool Window::GrabToPng(const std::string& path) {
    HWND hwnd = impl_->hwnd;
    if (!hwnd) return false;
    RECT r;
    GetWindowRect(hwnd, &r);
    const int w = r.right - r.left, h = r.bottom - r.top;
    if (w <= 0 || h <= 0) return false;
    // The bitmap starts white, so areas that nothing draws come out white.
    Bitmap shot(w, h, Color::Rgb(255, 255, 255));
    HDC memory = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(memory, shot.Impl()->handle);
    // The screen is copied only when the window is visible and its top-level window is in front;
    // otherwise the window is asked to print itself. The result is false for a missing window or
    // an empty rectangle, and otherwise whatever WritePng returns.
    if (IsWindowVisible(hwnd) && GetAncestor(hwnd, GA_ROOT) == GetForegroundWindow()) {
        // What the screen shows there: the window with its frame, controls and children as drawn.
        RedrawWindow(hwnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN | RDW_FRAME);
        HDC screen = GetDC(nullptr);
        BitBlt(memory, 0, 0, w, h, screen, r.left, r.top, SRCCOPY);
        ReleaseDC(nullptr, screen);
    } else {
        // Not on the screen (a dialog a script fills): the window and its controls draw themselves.
        SendMessageW(hwnd, WM_PRINT, WPARAM(memory), PRF_NONCLIENT | PRF_CLIENT | PRF_CHILDREN | PRF_ERASEBKGND);
    }
    SelectObject(memory, old);
    DeleteDC(memory);
    // Flushed so that the copied pixels are in bits before WritePng reads them.
    GdiFlush();
    return WritePng(path, shot.Impl()->bits, w, h);
}

// ---- Client and child --------------------------------------------------------------------------

namespace {
// The client is made before the frame hands it its place; until then it waits under a hidden
// window of its own.
HWND Parking() {
    // Created once on first use, with no impl, so its messages go to the default procedure.
    static HWND parking = CreateWindowExW(0, EventClass(), L"", WS_OVERLAPPED, 0, 0, 10, 10, nullptr, nullptr,
                                          Instance(), nullptr);
    return parking;
}

std::unique_ptr<WindowImpl> MakeClientImpl() {
    auto impl = std::make_unique<WindowImpl>();
    // No window menu is given, and child ids start at 0xFF00.
    CLIENTCREATESTRUCT ccs{nullptr, 0xFF00};
    impl->hwnd = CreateWindowExW(WS_EX_CLIENTEDGE, L"MDICLIENT", L"", WS_CHILD | WS_CLIPCHILDREN | WS_VISIBLE, 0,
                                 0, 100, 100, Parking(), nullptr, Instance(), &ccs);
    // A grey desk under the windows.
    static HBRUSH grey = CreateSolidBrush(RGB(128, 128, 128));
    // This changes the background of the MDICLIENT class itself, so it applies to every client
    // window of the process.
    SetClassLongPtrW(impl->hwnd, GCLP_HBRBACKGROUND, LONG_PTR(grey));
    impl->ownsHwnd = false; // goes with the frame
    return impl;
}

// The impl pointer travels as the MDI create lParam, where ChildProc picks it up.
std::unique_ptr<WindowImpl> MakeChildImpl(ClientWindow* client, ChildFrame frame) {
    auto impl = std::make_unique<WindowImpl>();
    impl->mdiChild = true;
    impl->fixedSize = frame == ChildFrame::Fixed;
    // The one document window fills its place without a caption bar of its own; other windows
    // keep their caption and close box.
    const DWORD style = frame == ChildFrame::None
                            ? WS_CHILD | WS_CLIPCHILDREN | WS_CLIPSIBLINGS
                            : WS_CHILD | WS_CLIPCHILDREN | WS_CLIPSIBLINGS | WS_CAPTION | WS_SYSMENU | WS_BORDER;
    impl->hwnd = CreateMDIWindowW(ChildClass(), L"", style, 0, 0, 400, 300, client->Impl()->hwnd, Instance(),
                                  LPARAM(impl.get()));
    if (frame == ChildFrame::None && impl->hwnd) {
        // The MDI client adds a caption to every child; the document window has none.
        SetWindowLongPtrW(impl->hwnd, GWL_STYLE, LONG_PTR(style | WS_VISIBLE));
        // SWP_FRAMECHANGED makes the system recompute the non-client area for the style set just
        // above.
        SetWindowPos(impl->hwnd, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_FRAMECHANGED);
    }
    return impl;
}
} // namespace

ClientWindow::ClientWindow() : Window(AdoptTag{}, MakeClientImpl()) {}

ChildWindow::ChildWindow(ClientWindow* client, ChildFrame frame) : Window(AdoptTag{}, MakeChildImpl(client, frame)) {
    // ~Window must not destroy the window; ~ChildWindow asks the client to do it instead.
    Impl()->ownsHwnd = false;
}

// Runs before ~Window. Clearing the user data first keeps messages sent during WM_MDIDESTROY away
// from the impl being torn down.
ChildWindow::~ChildWindow() {
    HWND hwnd = Impl()->hwnd;
    if (!hwnd || !IsWindow(hwnd)) return;
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
    SendMessageW(GetParent(hwnd), WM_MDIDESTROY, WPARAM(hwnd), 0);
}

} // namespace gui
