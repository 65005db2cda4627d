#include "gui/application.h"

#include "gui/win32/impl.h"

#include <commctrl.h>

#include <algorithm>
#include <vector>

namespace gui {

namespace {
std::vector<FrameWindow*>& KeyFrames() {
    static std::vector<FrameWindow*> frames;
    return frames;
}
std::vector<HWND>& Modeless() {
    static std::vector<HWND> dialogs;
    return dialogs;
}

KeyModifiers Held() { return KeyModifiers{GetKeyState(VK_CONTROL) < 0, GetKeyState(VK_SHIFT) < 0}; }

// The frame sees every key of its windows before they do, unless a modal window is up (the frame
// is disabled then). Alt stays with the menu bar.
bool FrameTakesKey(const MSG& msg) {
    if (msg.message != WM_KEYDOWN && msg.message != WM_KEYUP) return false;
    const int vk = int(msg.wParam);
    if (vk == VK_MENU) return false;
    HWND root = GetAncestor(msg.hwnd, GA_ROOT);
    for (FrameWindow* frame : KeyFrames()) {
        if (!frame->Impl() || frame->Impl()->hwnd != root || !IsWindowEnabled(root)) continue;
        if (msg.message == WM_KEYDOWN)
            frame->OnKeyDown(vk, Held());
        else
            frame->OnKeyUp(vk, Held());
        return true;
    }
    return false;
}
} // namespace

void RegisterKeyFrame(FrameWindow* frame) { KeyFrames().push_back(frame); }
void UnregisterKeyFrame(FrameWindow* frame) {
    auto& f = KeyFrames();
    f.erase(std::remove(f.begin(), f.end(), frame), f.end());
}
void RegisterModeless(HWND dialog) {
    if (std::find(Modeless().begin(), Modeless().end(), dialog) == Modeless().end()) Modeless().push_back(dialog);
}
void UnregisterModeless(HWND dialog) {
    auto& d = Modeless();
    d.erase(std::remove(d.begin(), d.end(), dialog), d.end());
}

void DispatchOne(MSG& msg) {
    if (FrameTakesKey(msg)) return;
    // Tab, Enter and Esc of a dialog that is up.
    const std::vector<HWND> dialogs = Modeless();
    for (HWND d : dialogs)
        if (IsWindow(d) && IsWindowVisible(d) && IsDialogMessageW(d, &msg)) return;
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
}

bool RunLoopUntil(const std::function<bool()>& done) {
    MSG msg;
    while (!done()) {
        const BOOL got = GetMessageW(&msg, nullptr, 0, 0);
        if (got <= 0) {
            PostQuitMessage(got == 0 ? int(msg.wParam) : 1);
            return false;
        }
        DispatchOne(msg);
    }
    return true;
}

namespace {
void StartToolkit() {
    // Sharp text and true pixel sizes on screens above 96 dots per inch.
    SetProcessDPIAware();
    INITCOMMONCONTROLSEX icc{sizeof icc, ICC_WIN95_CLASSES | ICC_STANDARD_CLASSES | ICC_TAB_CLASSES |
                                             ICC_PROGRESS_CLASS | ICC_BAR_CLASSES | ICC_LISTVIEW_CLASSES};
    InitCommonControlsEx(&icc);
}
} // namespace

int RunApplication(int& /*argc*/, char** /*argv*/, const std::function<void()>& start,
                   const std::function<void()>& stop) {
    StartToolkit();
    start();
    MSG msg{};
    int status = 0;
    for (;;) {
        const BOOL got = GetMessageW(&msg, nullptr, 0, 0);
        if (got == 0) {
            status = int(msg.wParam);
            break;
        }
        if (got < 0) {
            status = 1;
            break;
        }
        DispatchOne(msg);
    }
    stop();
    return status;
}

int RunWithoutWindows(int& /*argc*/, char** /*argv*/, const std::function<int()>& work) {
    // GDI draws into memory and printers without a window on the screen.
    StartToolkit();
    return work();
}

struct Toolkit::Impl {};

Toolkit::Toolkit(int& /*argc*/, char** /*argv*/) : impl_(std::make_unique<Impl>()) { StartToolkit(); }
Toolkit::~Toolkit() = default;

void Toolkit::RunQueued() {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (msg.message == WM_QUIT) {
            PostQuitMessage(int(msg.wParam));
            break;
        }
        DispatchOne(msg);
    }
}

} // namespace gui
