/*
 * Builds native menus from resource menu tables and runs the top-level frame window. The window
 * procedure sends commands, menu popups, sizing, timers, tooltips and close requests to the owning
 * FrameWindow. FrameImpl holds the frame's native state: the menu bar, tool bars with their image
 * lists, tip strings, status-bar panes and a cache of command states. Layout stacks the visible
 * tool bars at the top and bottom, sets the status bar at the bottom and gives the rest to the
 * client. A 250 ms timer, or an explicit call, runs RefreshCommands, which asks the owner for each
 * command's state, updates menus and buttons and caches the results for StateOf.
 */
#include "gui/frame.h"

#include "gui/host.h"
#include "gui/resource_library.h"
#include "gui/win32/impl.h"

#include <commctrl.h>

#include <algorithm>

namespace gui {

// ---- menus -------------------------------------------------------------------------------------

namespace {
// Takes the cursor by reference, so a Popup's recursive call consumes its children and the caller
// resumes after the matching EndPopup. Example: [Popup File, Item Open, EndPopup, Item Exit] fills
// File with Open, then appends Exit at the top level. A null text becomes an empty label.
void FillMenu(HMENU menu, const vdxres::MenuEntry*& e, const vdxres::MenuEntry* end) {
    while (e < end) {
        const vdxres::MenuEntry& entry = *e++;
        switch (entry.kind) {
        case vdxres::MenuKind::Item:
            AppendMenuW(menu, MF_STRING, UINT_PTR(entry.id), Wide(entry.text ? entry.text : "").c_str());
            break;
        // Inserted with InsertMenuItemW rather than AppendMenuW so the separator keeps the entry's
        // id.
        case vdxres::MenuKind::Separator: {
            MENUITEMINFOW mi{};
            mi.cbSize = sizeof mi;
            mi.fMask = MIIM_FTYPE | MIIM_ID;
            mi.fType = MFT_SEPARATOR;
            mi.wID = UINT(entry.id);
            InsertMenuItemW(menu, UINT(GetMenuItemCount(menu)), TRUE, &mi);
            break;
        }
        // The submenu is filled before it is attached. The popup's id goes in the item data
        // because RefreshMenu reads dwItemData, not wID, for items with a submenu.
        case vdxres::MenuKind::Popup: {
            HMENU sub = CreatePopupMenu();
            FillMenu(sub, e, end);
            const std::wstring text = Wide(entry.text ? entry.text : "");
            MENUITEMINFOW mi{};
            mi.cbSize = sizeof mi;
            mi.fMask = MIIM_STRING | MIIM_SUBMENU | MIIM_DATA;
            mi.hSubMenu = sub;
            mi.dwItemData = ULONG_PTR(entry.id);
            mi.dwTypeData = const_cast<wchar_t*>(text.c_str());
            InsertMenuItemW(menu, UINT(GetMenuItemCount(menu)), TRUE, &mi);
            break;
        }
        case vdxres::MenuKind::EndPopup: return;
        }
    }
}

// Text longer than 255 characters comes back truncated; by is MF_BYPOSITION or MF_BYCOMMAND,
// saying how item is read.
std::string ItemText(HMENU menu, UINT item, UINT by) {
    wchar_t buffer[256] = {};
    GetMenuStringW(menu, item, buffer, 255, by);
    return Utf8(buffer);
}

// Looks up the item by position, not by command id.
bool IsSeparator(HMENU menu, int position) {
    MENUITEMINFOW mi{};
    mi.cbSize = sizeof mi;
    mi.fMask = MIIM_FTYPE;
    GetMenuItemInfoW(menu, UINT(position), TRUE, &mi);
    return (mi.fType & MFT_SEPARATOR) != 0;
}

// The menu (of menu or below) that holds command id. Separators the program inserted carry ids
// too (the recent files' one), so that they can be taken out again; the resource's have none.
HMENU OwnerOf(HMENU menu, int id) {
    // The search is depth-first and the first match wins. Items with submenus are only searched,
    // never matched, so a popup's own id is never found here.
    if (id == 0) return nullptr;
    for (int i = 0; i < GetMenuItemCount(menu); ++i) {
        if (HMENU sub = GetSubMenu(menu, i)) {
            if (HMENU found = OwnerOf(sub, id)) return found;
        } else if (int(GetMenuItemID(menu, i)) == id) {
            return menu;
        }
    }
    return nullptr;
}

// Returns -1 when id is not a plain item of menu itself; callers use it on the menu that OwnerOf
// returned.
int PositionOf(HMENU menu, int id) {
    for (int i = 0; i < GetMenuItemCount(menu); ++i)
        if (!GetSubMenu(menu, i) && int(GetMenuItemID(menu, i)) == id) return i;
    return -1;
}
} // namespace

// Returns null when the resources hold no menu with menuId. popup chooses a popup menu over a menu
// bar.
HMENU BuildMenu(int menuId, bool popup) {
    const vdxres::Menu* m = vdxres::FindMenu(Resources(), menuId);
    if (!m) return nullptr;
    HMENU menu = popup ? CreatePopupMenu() : CreateMenu();
    const vdxres::MenuEntry* e = m->entries;
    FillMenu(menu, e, m->entries + m->count);
    return menu;
}

// Covers one level only. Popups are enabled or grayed but never checked; plain items get both.
// Their ids come from the item data written by FillMenu.
void RefreshMenu(HMENU menu, Window* target) {
    for (int i = 0; i < GetMenuItemCount(menu); ++i) {
        MENUITEMINFOW mi{};
        mi.cbSize = sizeof mi;
        mi.fMask = MIIM_FTYPE | MIIM_ID | MIIM_SUBMENU | MIIM_DATA;
        GetMenuItemInfoW(menu, UINT(i), TRUE, &mi);
        if (mi.fType & MFT_SEPARATOR) continue;
        const int id = mi.hSubMenu ? int(mi.dwItemData) : int(mi.wID);
        // Items whose id is zero or negative are left untouched.
        if (id <= 0) continue;
        CommandState s;
        target->OnCommandEnable(id, s);
        EnableMenuItem(menu, UINT(i), MF_BYPOSITION | (s.enabled ? MF_ENABLED : MF_GRAYED));
        if (!mi.hSubMenu) CheckMenuItem(menu, UINT(i), MF_BYPOSITION | (s.checked ? MF_CHECKED : MF_UNCHECKED));
    }
}

// ---- frame -------------------------------------------------------------------------------------

struct FrameImpl {
    // Null before the FrameWindow constructor sets it and again after the destructor; while it is
    // null, FrameProc only does default handling.
    FrameWindow* owner = nullptr;
    HWND hwnd = nullptr;
    ClientWindow* client = nullptr;
    HMENU menuBar = nullptr;
    // A bar is laid out only when it is both docked and shown; bottom picks the edge it stacks
    // against.
    struct Bar {
        HWND hwnd = nullptr;
        HIMAGELIST images = nullptr;
        bool bottom = false;
        bool docked = true;
        bool shown = true;
    };
    // A bar's index here is the number that AddToolBar returns and the other tool-bar methods
    // take.
    std::vector<Bar> bars;
    // Keyed by command id; the tooltip control is handed a pointer into these strings, so an entry
    // must stay put while its tip can show.
    std::map<int, std::wstring> tips;
    HWND status = nullptr;
    struct Pane {
        // A width of 0 is written for panes added with fill set.
        int width = 0; // pixels; 0 = takes what is left
        std::string text;
    };
    std::vector<Pane> panes;
    // Filled by RefreshCommands and read by StateOf; it holds the states from the last refresh.
    std::map<int, CommandState> states;
    void Layout();
    void SetParts();
};

namespace {
// WM_TIMER tells this id apart from the owner's own timers.
constexpr UINT_PTR kRefreshTimer = 0x7F01;

// The FrameImpl pointer arrives as the creation parameter and is stored on WM_NCCREATE. Messages
// before that, and any while owner is null, get default processing. DefFrameProcW is used once a
// client exists.
LRESULT CALLBACK FrameProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == WM_NCCREATE) {
        auto* cs = reinterpret_cast<CREATESTRUCTW*>(lp);
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, LONG_PTR(cs->lpCreateParams));
    }
    auto* f = reinterpret_cast<FrameImpl*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    HWND mdi = f && f->client ? f->client->Impl()->hwnd : nullptr;
    if (!f || !f->owner) return mdi ? DefFrameProcW(hwnd, mdi, msg, wp, lp) : DefWindowProcW(hwnd, msg, wp, lp);
    FrameWindow* owner = f->owner;
    switch (msg) {
    case WM_COMMAND:
        // Menus, accelerators and tool-bar buttons; the client's own commands go on to it.
        if (HIWORD(wp) == 0 || HIWORD(wp) == 1 || (lp && f->bars.size() &&
                                                     std::any_of(f->bars.begin(), f->bars.end(),
                                                                 [&](const FrameImpl::Bar& b) { return b.hwnd == HWND(lp); }))) {
            const int id = LOWORD(wp);
            if (id < 0xFF00) {
                owner->OnCommand(id);
                return 0;
            }
        }
        break;
    // Only the popup about to open is refreshed, just before it shows.
    case WM_INITMENUPOPUP: RefreshMenu(HMENU(wp), owner); return 0;
    // Children are placed before OnSize runs, so the owner sees the final layout.
    case WM_SIZE:
        f->Layout();
        owner->OnSize();
        return 0;
    case WM_TIMER:
        if (wp == kRefreshTimer) {
            owner->RefreshCommands();
            return 0;
        }
        // A timer message already queued when the owner stops that timer is dropped.
        if (owner->TimerRunning(int(wp))) owner->OnTimer(int(wp));
        return 0;
    case WM_NOTIFY: {
        auto* hdr = reinterpret_cast<NMHDR*>(lp);
        // idFrom is the button's command id; the text pointer stays valid until that tip is
        // replaced.
        if (hdr->code == TTN_GETDISPINFOW) {
            auto* di = reinterpret_cast<NMTTDISPINFOW*>(lp);
            auto it = f->tips.find(int(hdr->idFrom));
            if (it != f->tips.end()) di->lpszText = const_cast<wchar_t*>(it->second.c_str());
            return 0;
        }
        break;
    }
    // CanClose can veto. The window is hidden, not destroyed, and the message loop is ended only
    // when not scripted.
    case WM_CLOSE:
        if (owner->CanClose()) {
            owner->OnClose();
            ShowWindow(hwnd, SW_HIDE);
            if (!Host::Get().Scripted()) PostQuitMessage(0);
        }
        return 0;
    case kMsgPosted: owner->OnUser(int(wp), int(lp)); return 0;
    default: break;
    }
    return mdi ? DefFrameProcW(hwnd, mdi, msg, wp, lp) : DefWindowProcW(hwnd, msg, wp, lp);
}

// The class is registered on the first call only; the static's initializer runs once.
const wchar_t* FrameClass() {
    static const wchar_t* name = [] {
        WNDCLASSEXW wc{};
        wc.cbSize = sizeof wc;
        wc.lpfnWndProc = FrameProc;
        wc.hInstance = Instance();
        wc.hCursor = LoadCursorW(nullptr, MAKEINTRESOURCEW(32512));
        // System colour brushes are given as the colour index plus one.
        wc.hbrBackground = HBRUSH(COLOR_BTNFACE + 1);
        wc.hIcon = LoadIconW(Instance(), MAKEINTRESOURCEW(1));
        wc.lpszClassName = L"KelmoraFrame";
        RegisterClassExW(&wc);
        return L"KelmoraFrame";
    }();
    return name;
}

// Prefers the bar's full height from TB_GETMAXSIZE and falls back to the button height. Adds 4
// pixels of padding, so 22-pixel buttons give 26; a null bar gives 0.
int BarHeight(HWND bar) {
    if (!bar) return 0;
    SIZE s{};
    if (SendMessageW(bar, TB_GETMAXSIZE, 0, LPARAM(&s)) && s.cy > 0) return s.cy + 4;
    const DWORD size = DWORD(SendMessageW(bar, TB_GETBUTTONSIZE, 0, 0));
    return HIWORD(size) + 4;
}

// Created once and shared by every status bar; the negative height asks for a character height of
// 14 pixels.
HFONT StatusFont() {
    static HFONT font = CreateFontW(-14, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, OUT_TT_PRECIS,
                                    CLIP_DEFAULT_PRECIS, ANTIALIASED_QUALITY, VARIABLE_PITCH | FF_SWISS,
                                    InstalledFace("MS Sans Serif").c_str());
    return font;
}
} // namespace

// The status bar comes first, then bars in the order they were added: top bars stack downward,
// bottom bars stack upward above the status bar. Example: 600 high, status 20, top bar 26, bottom
// bar 30 puts the bottom bar at 550 and the client at 26 with height 524.
void FrameImpl::Layout() {
    if (!hwnd) return;
    RECT r;
    GetClientRect(hwnd, &r);
    int top = 0, bottom = r.bottom;
    if (status) {
        // Sending WM_SIZE makes the status bar place itself on the parent's bottom edge before its
        // height is read.
        SendMessageW(status, WM_SIZE, 0, 0);
        RECT s;
        GetWindowRect(status, &s);
        bottom -= s.bottom - s.top;
        SetParts();
    }
    for (Bar& b : bars) {
        const bool visible = b.docked && b.shown;
        ShowWindow(b.hwnd, visible ? SW_SHOWNA : SW_HIDE);
        if (!visible) continue;
        const int h = BarHeight(b.hwnd);
        if (b.bottom) {
            bottom -= h;
            MoveWindow(b.hwnd, 0, bottom, r.right, h, TRUE);
        } else {
            MoveWindow(b.hwnd, 0, top, r.right, h, TRUE);
            top += h;
        }
    }
    // The height is clamped at 0 when the bars need more than the window has.
    if (client) MoveWindow(client->Impl()->hwnd, 0, top, r.right, std::max(0, bottom - top), TRUE);
}

// SB_SETPARTS takes each part's right edge. Example: width 500, panes 100, fill, 80 give fixed 180
// and edges 100, 420, 500. Each fill pane gets the same remainder.
void FrameImpl::SetParts() {
    if (!status || panes.empty()) return;
    RECT r;
    GetClientRect(status, &r);
    int fixed = 0;
    for (const Pane& p : panes) fixed += p.width;
    std::vector<int> edges;
    int x = 0;
    for (const Pane& p : panes) {
        // The pane that fills takes what the others leave, never less than a few characters.
        x += p.width > 0 ? p.width : std::max(64, int(r.right) - fixed);
        edges.push_back(x);
    }
    SendMessageW(status, SB_SETPARTS, WPARAM(edges.size()), LPARAM(edges.data()));
}

namespace {
// The frame is passed as the creation parameter for FrameProc to store; owner is still null, so
// creation-time messages get default handling.
std::unique_ptr<WindowImpl> MakeFrameImpl(FrameImpl* frame, const std::string& caption) {
    auto impl = std::make_unique<WindowImpl>();
    frame->hwnd = CreateWindowExW(0, FrameClass(), Wide(caption).c_str(), WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN,
                                  CW_USEDEFAULT, CW_USEDEFAULT, 1024, 768, nullptr, nullptr, Instance(), frame);
    impl->hwnd = frame->hwnd;
    return impl;
}
} // namespace

FrameWindow::FrameWindow(const std::string& caption, int menuId)
    : FrameWindow(caption, menuId, std::make_unique<FrameImpl>()) {}

FrameWindow::FrameWindow(const std::string& caption, int menuId, std::unique_ptr<FrameImpl> frame)
    : Window(AdoptTag{}, MakeFrameImpl(frame.get(), caption)), frame_(std::move(frame)) {
    // From here on FrameProc sends messages to this object.
    frame_->owner = this;
    frame_->menuBar = BuildMenu(menuId, false);
    if (frame_->menuBar) SetMenu(frame_->hwnd, frame_->menuBar);
    RegisterKeyFrame(this);
    // Tool bar buttons follow the command states as the old idle-time refresh did.
    if (!Host::Get().Scripted()) ::SetTimer(frame_->hwnd, kRefreshTimer, 250, nullptr);
}

// owner is cleared so later messages get default handling; the image lists are destroyed here and
// not by the tool bars.
FrameWindow::~FrameWindow() {
    UnregisterKeyFrame(this);
    frame_->owner = nullptr;
    for (FrameImpl::Bar& b : frame_->bars)
        if (b.images) ImageList_Destroy(b.images);
}

// client must be non-null; it is reparented into the frame and sized by Layout.
void FrameWindow::SetClient(ClientWindow* client) {
    frame_->client = client;
    SetParent(client->Impl()->hwnd, frame_->hwnd);
    ShowWindow(client->Impl()->hwnd, SW_SHOW);
    frame_->Layout();
}

ClientWindow* FrameWindow::Client() const { return frame_->client; }

bool FrameWindow::HasMenuItem(int id) const { return frame_->menuBar && OwnerOf(frame_->menuBar, id) != nullptr; }

// Returns an empty string when no plain item of the menu bar has id.
std::string FrameWindow::MenuItemText(int id) const {
    HMENU owner = frame_->menuBar ? OwnerOf(frame_->menuBar, id) : nullptr;
    return owner ? ItemText(owner, UINT(PositionOf(owner, id)), MF_BYPOSITION) : std::string();
}

// Inserts in front of beforeId, in the same menu; nothing happens if beforeId is absent. Empty
// text makes a separator that carries id, so RemoveMenuItem can find it again.
void FrameWindow::InsertMenuItem(int beforeId, int id, const std::string& text) {
    HMENU owner = frame_->menuBar ? OwnerOf(frame_->menuBar, beforeId) : nullptr;
    if (!owner) return;
    const int at = PositionOf(owner, beforeId);
    if (text.empty()) {
        MENUITEMINFOW mi{};
        mi.cbSize = sizeof mi;
        mi.fMask = MIIM_FTYPE | MIIM_ID;
        mi.fType = MFT_SEPARATOR;
        mi.wID = UINT(id);
        ::InsertMenuItemW(owner, UINT(at), TRUE, &mi);
    } else {
        InsertMenuW(owner, UINT(at), MF_BYPOSITION | MF_STRING, UINT_PTR(id), Wide(text).c_str());
    }
    DrawMenuBar(frame_->hwnd);
}

void FrameWindow::RemoveMenuItem(int id) {
    HMENU owner = frame_->menuBar ? OwnerOf(frame_->menuBar, id) : nullptr;
    if (!owner) return;
    RemoveMenu(owner, UINT(PositionOf(owner, id)), MF_BYPOSITION);
    DrawMenuBar(frame_->hwnd);
}

// popupIndex counts top-level menu-bar items. States are refreshed first; separators come back as
// "-".
std::vector<std::string> FrameWindow::PopupTexts(int popupIndex) {
    std::vector<std::string> out;
    HMENU menu = frame_->menuBar ? GetSubMenu(frame_->menuBar, popupIndex) : nullptr;
    if (!menu) return out;
    RefreshMenu(menu, this);
    for (int i = 0; i < GetMenuItemCount(menu); ++i)
        out.push_back(IsSeparator(menu, i) ? "-" : ItemText(menu, UINT(i), MF_BYPOSITION));
    return out;
}

namespace {
// Walks the whole tree. An item counts as enabled only when it is neither grayed nor disabled;
// popups themselves are not recorded.
void Record(HMENU menu, std::map<int, CommandState>& states) {
    for (int i = 0; i < GetMenuItemCount(menu); ++i) {
        if (HMENU sub = GetSubMenu(menu, i)) {
            Record(sub, states);
            continue;
        }
        if (IsSeparator(menu, i)) continue;
        const int id = int(GetMenuItemID(menu, i));
        if (id <= 0) continue;
        const UINT state = GetMenuState(menu, UINT(i), MF_BYPOSITION);
        states[id] = {(state & (MF_GRAYED | MF_DISABLED)) == 0, (state & MF_CHECKED) != 0};
    }
}

// Refreshes menu and then every submenu below it.
void RefreshAll(HMENU menu, Window* target) {
    RefreshMenu(menu, target);
    for (int i = 0; i < GetMenuItemCount(menu); ++i)
        if (HMENU sub = GetSubMenu(menu, i)) RefreshAll(sub, target);
}
} // namespace

// Menu-bar items themselves are not refreshed, only their popups. Tool-bar states are written
// after the menus', so for an id present in both the button's entry is the one kept.
void FrameWindow::RefreshCommands() {
    if (frame_->menuBar)
        for (int i = 0; i < GetMenuItemCount(frame_->menuBar); ++i)
            if (HMENU sub = GetSubMenu(frame_->menuBar, i)) {
                RefreshAll(sub, this);
                Record(sub, frame_->states);
            }
    for (FrameImpl::Bar& b : frame_->bars) {
        const int count = int(SendMessageW(b.hwnd, TB_BUTTONCOUNT, 0, 0));
        for (int i = 0; i < count; ++i) {
            TBBUTTON button{};
            SendMessageW(b.hwnd, TB_GETBUTTON, WPARAM(i), LPARAM(&button));
            // Separators and buttons without a positive command id are skipped.
            if (button.fsStyle & BTNS_SEP || button.idCommand <= 0) continue;
            CommandState s;
            OnCommandEnable(button.idCommand, s);
            SendMessageW(b.hwnd, TB_ENABLEBUTTON, WPARAM(button.idCommand), MAKELPARAM(s.enabled, 0));
            SendMessageW(b.hwnd, TB_CHECKBUTTON, WPARAM(button.idCommand), MAKELPARAM(s.checked, 0));
            frame_->states[button.idCommand] = s;
        }
    }
}

// An id never refreshed reports disabled and unchecked. Otherwise the value dates from the last
// RefreshCommands.
CommandState FrameWindow::StateOf(int id) const {
    auto it = frame_->states.find(id);
    return it == frame_->states.end() ? CommandState{false, false} : it->second;
}

// Returns the new bar's index. CCS_NORESIZE and CCS_NOPARENTALIGN leave all placement to Layout.
int FrameWindow::AddToolBar(const std::string& title, bool bottom, bool dockable) {
    (void)dockable; // the bars stay in their dock; undocking is the program's own
    HWND bar = CreateWindowExW(0, TOOLBARCLASSNAMEW, Wide(title).c_str(),
                               WS_CHILD | WS_VISIBLE | TBSTYLE_FLAT | TBSTYLE_TOOLTIPS | CCS_NORESIZE |
                                   CCS_NOPARENTALIGN | CCS_NODIVIDER,
                               0, 0, 100, 30, frame_->hwnd, nullptr, Instance(), nullptr);
    // The control needs the TBBUTTON size before any button is added.
    SendMessageW(bar, TB_BUTTONSTRUCTSIZE, sizeof(TBBUTTON), 0);
    frame_->bars.push_back({bar, nullptr, bottom, true, true});
    frame_->Layout();
    return int(frame_->bars.size()) - 1;
}

// The image list takes its size from the first glyph, or 24x24 if it is null. Later glyphs are
// drawn onto a gray bitmap of that size, so a 24x24 glyph in a 16x16 list keeps only its top-left
// corner. A bad bar index throws from at.
void FrameWindow::AddToolButton(int bar, int commandId, const Bitmap& glyph, const std::string& tip) {
    FrameImpl::Bar& b = frame_->bars.at(std::size_t(bar));
    if (!b.images) {
        const int w = glyph.IsNull() ? 24 : glyph.Width(), h = glyph.IsNull() ? 24 : glyph.Height();
        b.images = ImageList_Create(w, h, ILC_COLOR32, 16, 16);
        SendMessageW(b.hwnd, TB_SETIMAGELIST, 0, LPARAM(b.images));
        SendMessageW(b.hwnd, TB_SETBITMAPSIZE, 0, MAKELPARAM(w, h));
    }
    int w = 0, h = 0;
    ImageList_GetIconSize(b.images, &w, &h);
    // Every picture of a list has the list's size.
    Bitmap fitted(w, h, Color::Rgb(192, 192, 192));
    if (!glyph.IsNull()) {
        Surface s(fitted);
        s.DrawBitmap(0, 0, glyph);
    }
    const int image = ImageList_Add(b.images, fitted.Impl()->handle, nullptr);
    TBBUTTON button{};
    button.iBitmap = image;
    button.idCommand = commandId;
    button.fsState = TBSTATE_ENABLED;
    button.fsStyle = BTNS_BUTTON;
    SendMessageW(b.hwnd, TB_ADDBUTTONSW, 1, LPARAM(&button));
    // A second button with the same command id replaces the tip.
    frame_->tips[commandId] = Wide(tip);
    frame_->Layout();
}

std::string FrameWindow::ToolTipOf(int commandId) const {
    auto it = frame_->tips.find(commandId);
    return it == frame_->tips.end() ? std::string() : Utf8(it->second);
}

void FrameWindow::AddToolSeparator(int bar) {
    TBBUTTON button{};
    // For a separator, iBitmap gives its width in pixels.
    button.iBitmap = 6;
    button.fsStyle = BTNS_SEP;
    SendMessageW(frame_->bars.at(std::size_t(bar)).hwnd, TB_ADDBUTTONSW, 1, LPARAM(&button));
}

// Hiding clears only shown; docked stays as it was.
void FrameWindow::ShowToolBar(int bar, bool show) {
    FrameImpl::Bar& b = frame_->bars.at(std::size_t(bar));
    // A bar shown again while out of its dock goes back into it.
    if (show && !b.docked) {
        DockToolBarAtBottom(bar);
        return;
    }
    b.shown = show;
    frame_->Layout();
}

bool FrameWindow::ToolBarVisible(int bar) const {
    const FrameImpl::Bar& b = frame_->bars.at(std::size_t(bar));
    return b.shown && b.docked;
}

// Only the flag changes; Layout then hides the bar.
void FrameWindow::UndockToolBar(int bar) {
    FrameImpl::Bar& b = frame_->bars.at(std::size_t(bar));
    b.docked = false;
    frame_->Layout();
}

// The bar always goes to the bottom edge, whichever edge it had before, and is shown.
void FrameWindow::DockToolBarAtBottom(int bar) {
    FrameImpl::Bar& b = frame_->bars.at(std::size_t(bar));
    b.docked = true;
    b.bottom = true;
    b.shown = true;
    frame_->Layout();
}

bool FrameWindow::ToolBarDocked(int bar) const { return frame_->bars.at(std::size_t(bar)).docked; }

// The status bar is created with the first pane. Width is the larger of twice the average
// character width times widthChars and the text extent plus 12. Example: 6-pixel characters, 10
// chars, 150-pixel text give 162.
int FrameWindow::AddStatusPane(int widthChars, const std::string& text, bool fill) {
    if (!frame_->status) {
        frame_->status = CreateWindowExW(0, STATUSCLASSNAMEW, L"", WS_CHILD | WS_VISIBLE | SBARS_SIZEGRIP, 0, 0, 0,
                                         0, frame_->hwnd, nullptr, Instance(), nullptr);
        SendMessageW(frame_->status, WM_SETFONT, WPARAM(StatusFont()), TRUE);
    }
    // Measured with the status font selected, so widths match what the bar draws.
    HDC dc = GetDC(frame_->status);
    HGDIOBJ old = SelectObject(dc, StatusFont());
    TEXTMETRICW tm{};
    GetTextMetricsW(dc, &tm);
    const std::wstring w = Wide(text);
    SIZE extent{};
    GetTextExtentPoint32W(dc, w.c_str(), int(w.size()), &extent);
    SelectObject(dc, old);
    ReleaseDC(frame_->status, dc);
    const int width = fill ? 0 : std::max(int(tm.tmAveCharWidth) * widthChars * 2, int(extent.cx) + 12);
    frame_->panes.push_back({width, text});
    const int pane = int(frame_->panes.size()) - 1;
    frame_->Layout();
    // The text is set after Layout so that the part already exists.
    SendMessageW(frame_->status, SB_SETTEXTW, WPARAM(pane), LPARAM(w.c_str()));
    return pane;
}

// An out-of-range pane is ignored. Only fill panes get a tip.
void FrameWindow::SetStatusText(int pane, const std::string& text) {
    if (pane < 0 || pane >= int(frame_->panes.size())) return;
    frame_->panes[std::size_t(pane)].text = text;
    const std::wstring w = Wide(text);
    SendMessageW(frame_->status, SB_SETTEXTW, WPARAM(pane), LPARAM(w.c_str()));
    // A text cut by the pane's width is read whole from its tip.
    if (frame_->panes[std::size_t(pane)].width == 0)
        SendMessageW(frame_->status, SB_SETTIPTEXTW, WPARAM(pane), LPARAM(w.c_str()));
}

// Read from the stored copy, not from the control.
std::string FrameWindow::StatusText(int pane) const {
    if (pane < 0 || pane >= int(frame_->panes.size())) return {};
    return frame_->panes[std::size_t(pane)].text;
}

// The window is first sized to the screen, then maximized and painted at once.
void FrameWindow::ShowMaximized() {
    const ScreenMetrics screen = Screen();
    SetWindowPos(frame_->hwnd, nullptr, 0, 0, screen.width, screen.height, SWP_NOZORDER);
    ShowWindow(frame_->hwnd, SW_SHOWMAXIMIZED);
    UpdateWindow(frame_->hwnd);
}

} // namespace gui
