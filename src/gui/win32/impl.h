// Private to the window layer: how its classes sit on the Win32 API.
#pragma once

#include "gui/dialog.h"
#include "gui/frame.h"
#include "gui/surface.h"
#include "gui/window.h"

#include <windows.h>
// The layer's own names that the API's headers take for their wide functions.
#undef MessageBox
#undef InsertMenuItem

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace gui {

std::wstring Wide(const std::string& s);
std::string Utf8(const std::wstring& s);
std::string Utf8(const wchar_t* s);
inline COLORREF ToRef(Color c) { return RGB(c.r, c.g, c.b); }
inline Color FromRef(COLORREF c) { return Color::Rgb(GetRValue(c), GetGValue(c), GetBValue(c)); }

// Messages of our own.
inline constexpr UINT kMsgPosted = WM_APP + 1; // wParam code, lParam family

struct WindowImpl {
    Window* owner = nullptr;
    HWND hwnd = nullptr;
    bool ownsHwnd = true;
    bool mdiChild = false;   // a window inside the client (an MDI child)
    bool fixedSize = false;  // a window inside the client that cannot be sized
    std::map<int, bool> running; // timers by id
    int pointer = 0;
    bool scrollShown = false;
    int scrollMin = 0, scrollMax = 0, scrollPos = 0;
};

struct SurfaceImpl {
    HDC dc = nullptr;
    POINT current{0, 0};
    COLORREF textColor = RGB(0, 0, 0);
    COLORREF background = RGB(255, 255, 255);
    bool opaque = false;
    HPEN pen = nullptr;
    HBRUSH brush = nullptr;
    HFONT font = nullptr;
    bool bold = false;
    int savedState = 0; // SaveDC of the start, restored at the end
    std::vector<DrawnText>* drawnTexts = nullptr;
    // A surface that owns a memory DC (drawing onto a bitmap).
    HDC memoryDc = nullptr;
    HGDIOBJ oldBitmap = nullptr;
    void Begin(HDC target);
    void End();
};

// A 32-bit top-down DIB section; the pixels are 0x00RRGGBB words.
struct BitmapImpl {
    HBITMAP handle = nullptr;
    std::uint32_t* bits = nullptr;
    int width = 0, height = 0;
    ~BitmapImpl();
    void Create(int w, int h);
};

// The window classes of the layer, registered once.
HINSTANCE Instance();
const wchar_t* EventClass();   // a window that paints itself and takes the mouse
const wchar_t* ChildClass();   // a window inside the client
const wchar_t* CustomClass();  // a dialog's custom area

// A WM_PAINT drawn aside and copied in one piece (no flicker while a monitor repaints every poll);
// background fills the area first unless null.
using PaintFunction = std::function<void(Surface&, const Rect&)>;
void PaintBuffered(HWND hwnd, HBRUSH background, const PaintFunction& paint);
// A WM_PRINTCLIENT: the whole client area drawn into dc.
void PaintClientInto(HWND hwnd, HDC dc, const PaintFunction& paint);

LRESULT HandleWindowMessage(WindowImpl* impl, HWND hwnd, UINT msg, WPARAM wp, LPARAM lp, bool& handled);

// Pointer shapes of the program by number (nullptr: the arrow).
HCURSOR PointerCursor(int id);

// A menu of the resource library; items carry their command ids.
HMENU BuildMenu(int menuId, bool popup);
// Enable and check state of every item of menu from target.
void RefreshMenu(HMENU menu, Window* target);

// The message loop and the windows that see keys first.
void RegisterKeyFrame(FrameWindow* frame);
void UnregisterKeyFrame(FrameWindow* frame);
void RegisterModeless(HWND dialog);
void UnregisterModeless(HWND dialog);
// Handles one message as the loop does (dialog keys, frame keys, dispatch).
void DispatchOne(MSG& msg);
// Runs the loop until done() is true or WM_QUIT comes; false on WM_QUIT (posted again).
bool RunLoopUntil(const std::function<bool()>& done);

// The dialog's control window by id.
HWND ControlHandle(const Dialog& dialog, int id);
// The mouse wheel over a dialog's custom area.
void SetCustomWheel(const Dialog& dialog, int id, std::function<void(int)> wheel);

// A face the system has, or a metric-compatible one where it lacks the face asked for.
std::wstring InstalledFace(const std::string& face);

// Writes a 32-bit picture as PNG.
bool WritePng(const std::string& path, const std::uint32_t* pixels, int width, int height);

} // namespace gui
