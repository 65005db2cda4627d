/*
 * Implements Dialog on Win32: an empty dialog with the template's caption, size and font is
 * created first, and then each control window is created by hand, with an id-to-handle map and
 * per-handle information (kind, radio group, tip, input check, picture, font). DialogProc turns
 * window notifications into the owner's OnCommand and OnChange calls, but drops them while the
 * quiet counter is raised, so changes the program makes itself are not echoed back. Execute runs a
 * modal loop, or hands the dialog to a scripted host, and Create shows it modeless; CloseWindow
 * sets the result and the closed flag that ends both. Resizable dialogs move their follower
 * controls on each WM_SIZE, and custom areas are windows of a registered class whose paint and
 * wheel callbacks live in CustomArea records.
 */
#include "gui/dialog.h"

#include "gui/host.h"
#include "gui/pictures.h"
#include "gui/resource_library.h"
#include "gui/win32/impl.h"

#include <commctrl.h>

#include <algorithm>
#include <cstring>
#include <memory>

namespace gui {

namespace {
// What the layer keeps of each control besides its window.
struct ControlInfo {
    vdxres::ControlKind kind = vdxres::ControlKind::Static;
    // A group number counted up by BuildControlList; radio buttons sharing it uncheck one another
    // in SetCheck.
    int radioGroup = 0;
    // When set, DialogProc colours the control white on dark red through the WM_CTLCOLOR messages.
    bool alert = false;
    std::string tip;
    // The check may rewrite the string it is given; returning Invalid rejects the input.
    std::function<InputCheck(std::string&)> check;
    std::unique_ptr<Bitmap> picture; // the bitmap a picture control shows stays alive here
    // Created by SetControlFont; replaced fonts are deleted there and the last one in the
    // destructor.
    HFONT font = nullptr;
};

// Its address is stored in the custom window's GWLP_USERDATA, and the unique_ptr in
// DialogImpl::custom keeps that address fixed for the dialog's lifetime.
struct CustomArea {
    std::function<void(Surface&, const Rect&)> paint;
    std::function<void(int)> wheel;
};

HBRUSH AlertBrush() {
    // Created once on first use and shared by every alert control; its colour matches the
    // background DialogProc sets for alert text.
    static HBRUSH brush = CreateSolidBrush(RGB(0xC0, 0, 0));
    return brush;
}

std::string WindowText(HWND hwnd) {
    const int n = GetWindowTextLengthW(hwnd);
    // One extra character leaves room for the terminator GetWindowTextW writes, then resize trims
    // it off.
    std::wstring w(std::size_t(n) + 1, L'\0');
    GetWindowTextW(hwnd, w.data(), n + 1);
    w.resize(std::size_t(n));
    return Utf8(w);
}

// Labels show a single '&' as the mnemonic mark; the text a person reads has none.
std::string LabelText(const std::string& s) {
    std::string out;
    for (std::size_t i = 0; i < s.size(); ++i) {
        // A doubled "&&" becomes one '&' and a single '&' is dropped: "Save && &Quit" reads "Save
        // & Quit". A lone '&' at the end is dropped too.
        if (s[i] == '&') {
            if (i + 1 < s.size() && s[i + 1] == '&') {
                out += '&';
                ++i;
            }
            continue;
        }
        out += s[i];
    }
    return out;
}
} // namespace

struct DialogImpl {
    Dialog* owner = nullptr;
    int templateId = 0;
    HWND hwnd = nullptr;
    HFONT font = nullptr;
    HWND tooltip = nullptr;
    // Keyed by control id; BuildControlList decides which handle an id keeps when a template
    // repeats it.
    std::map<int, HWND> controls;
    std::map<HWND, ControlInfo> info;
    std::map<HWND, std::unique_ptr<CustomArea>> custom;
    int radioGroups = 0;
    // A resizable dialog: its smallest client size and where its following controls stand then.
    SIZE baseSize{0, 0};
    // A follower control's rectangle in client pixels at the base size, with the Dialog::kMove and
    // kGrow flags that say how it follows.
    struct Placed {
        HWND hwnd;
        RECT base;
        unsigned follow;
    };
    std::vector<Placed> followers;
    bool resizable = false;
    bool created = false;
    bool closed = false;
    bool modal = false;
    bool moved = false;
    // Starts as IdCancel, so a dialog closed without an explicit result reports cancel.
    int result = IdCancel;
    int quiet = 0; // notifications of changes the program makes itself are not passed on
    const vdxres::Dialog* own = nullptr; // a template of the program's own, while it is built

    // While the constructor runs, own points at the template given by the program; afterwards the
    // template is looked up by id in the resources.
    const vdxres::Dialog* Template() const { return own ? own : vdxres::FindDialog(Resources(), templateId); }

    // Null when the id is unknown or its window has no recorded information.
    ControlInfo* Info(int id) {
        auto it = controls.find(id);
        if (it == controls.end()) return nullptr;
        auto in = info.find(it->second);
        return in == info.end() ? nullptr : &in->second;
    }
    HWND Control(int id) const {
        auto it = controls.find(id);
        return it == controls.end() ? nullptr : it->second;
    }
    // A linear search that returns 0 for a handle that is not one of the dialog's controls.
    int IdOf(HWND control) const {
        for (const auto& [id, h] : controls)
            if (h == control) return id;
        return 0;
    }
};

namespace {
// Raises the quiet counter for its own scope; nested uses stack, and notifications sent
// synchronously while any is alive are dropped by DialogProc.
struct Quiet {
    explicit Quiet(DialogImpl& d) : d(d) { ++d.quiet; }
    ~Quiet() { --d.quiet; }
    DialogImpl& d;
};

LRESULT CALLBACK CustomProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    auto* area = reinterpret_cast<CustomArea*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    switch (msg) {
    // Background erasing is skipped because the paint covers the whole client area anyway.
    case WM_ERASEBKGND: return 1;
    case WM_PAINT:
        // Areas are drawn whole, over the dialog's face.
        PaintBuffered(hwnd, GetSysColorBrush(COLOR_BTNFACE), [area, hwnd](Surface& s, const Rect&) {
            if (!area || !area->paint) return;
            RECT r;
            GetClientRect(hwnd, &r);
            // The paint callback always gets the full client rectangle from the origin, whatever
            // part was invalidated.
            area->paint(s, Rect{0, 0, r.right, r.bottom});
        });
        return 0;
    // A size change repaints the whole area, since the drawing depends on the size.
    case WM_SIZE: InvalidateRect(hwnd, nullptr, FALSE); return 0;
    case WM_PRINTCLIENT: PaintClientInto(hwnd, HDC(wp), area ? area->paint : PaintFunction()); return 0;
    case WM_MOUSEWHEEL:
        if (area && area->wheel) {
            const int delta = GET_WHEEL_DELTA_WPARAM(wp);
            // Steps are whole WHEEL_DELTA units but at least one either way, so fine-grained
            // wheels still count: a delta of 240 gives 2, 40 gives 1 and -40 gives -1.
            if (delta != 0) area->wheel(delta > 0 ? std::max(1, delta / WHEEL_DELTA) : std::min(-1, delta / WHEEL_DELTA));
            return 0;
        }
        // Without a wheel callback the message goes on to DefWindowProcW.
        break;
    default: break;
    }
    return DefWindowProcW(hwnd, msg, wp, lp);
}

// Edits with an input check see each character before it lands.
LRESULT CALLBACK CheckedEditProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp, UINT_PTR, DWORD_PTR ref) {
    // The reference data is the control's ControlInfo; std::map nodes do not move, so the pointer
    // stays valid while the control is in the map.
    auto* info = reinterpret_cast<ControlInfo*>(ref);
    // Only printable characters and backspace are checked; control characters such as those of
    // Ctrl+C or Ctrl+V reach the edit unchecked.
    if (msg == WM_CHAR && info->check && (wp >= 32 || wp == VK_BACK)) {
        const int n = GetWindowTextLengthW(hwnd);
        std::wstring text(std::size_t(n) + 1, L'\0');
        GetWindowTextW(hwnd, text.data(), n + 1);
        text.resize(std::size_t(n));
        DWORD start = 0, end = 0;
        SendMessageW(hwnd, EM_GETSEL, WPARAM(&start), LPARAM(&end));
        std::wstring next = text;
        if (wp == VK_BACK) {
            // Backspace with no selection removes the character before the caret: "abc" with the
            // caret at 3 gives start 2 and leaves "ab".
            if (start == end && start > 0) --start;
            next.erase(start, end - start);
        } else {
            next.replace(start, end - start, 1, wchar_t(wp));
        }
        const LRESULT limit = SendMessageW(hwnd, EM_GETLIMITTEXT, 0, 0);
        // The text limit rejects a character that would make the text too long, but never a
        // backspace.
        if (wp != VK_BACK && limit > 0 && LRESULT(next.size()) > limit) {
            MessageBeep(MB_OK);
            return 0;
        }
        std::string checked = Utf8(next);
        const InputCheck r = info->check(checked);
        if (r == InputCheck::Invalid) {
            MessageBeep(MB_OK);
            return 0;
        }
        // When the check rewrote the text, the rewritten text is put in the edit with the caret at
        // its end and the key is swallowed; otherwise the edit inserts the key itself below.
        if (checked != Utf8(next)) {
            // The check completed the text (upper case, a filled-in unit): it stands as completed.
            const std::wstring w = Wide(checked);
            SetWindowTextW(hwnd, w.c_str());
            SendMessageW(hwnd, EM_SETSEL, w.size(), w.size());
            return 0;
        }
    }
    return DefSubclassProc(hwnd, msg, wp, lp);
}

const wchar_t* CustomClassName() {
    // The class is registered once, the first time a custom control is built, through the static
    // initializer.
    static const wchar_t* name = [] {
        WNDCLASSEXW wc{};
        wc.cbSize = sizeof wc;
        wc.lpfnWndProc = CustomProc;
        wc.hInstance = Instance();
        wc.hCursor = LoadCursorW(nullptr, MAKEINTRESOURCEW(32512));
        wc.lpszClassName = L"KelmoraCustom";
        RegisterClassExW(&wc);
        return L"KelmoraCustom";
    }();
    return name;
}

void Layout(DialogImpl& d);

INT_PTR CALLBACK DialogProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == WM_INITDIALOG) {
        // The DialogImpl pointer arrives as the LPARAM given to CreateDialogIndirectParamW and is
        // kept in the dialog's user data.
        SetWindowLongPtrW(hwnd, DWLP_USER, LONG_PTR(lp));
        return FALSE;
    }
    auto* d = reinterpret_cast<DialogImpl*>(GetWindowLongPtrW(hwnd, DWLP_USER));
    // Messages before WM_INITDIALOG or after the destructor cleared owner go to the default
    // handling.
    if (!d || !d->owner) return FALSE;
    Dialog* owner = d->owner;
    switch (msg) {
    case WM_COMMAND: {
        // The id is read as a short so negative ids keep their sign.
        const int id = int(short(LOWORD(wp)));
        const int code = HIWORD(wp);
        HWND control = HWND(lp);
        // A WM_COMMAND without a control handle comes from the keyboard; Esc always cancels, and
        // any other id acts only if such a control exists and is enabled.
        if (!control) {
            // Esc, Enter and the keyboard's own commands.
            if (id == IDCANCEL)
                owner->OnCommand(IdCancel);
            else if (HWND c = d->Control(id); c && IsWindowEnabled(c))
                owner->OnCommand(id);
            return TRUE;
        }
        if (d->quiet) return TRUE;
        auto in = d->info.find(control);
        if (in == d->info.end()) return TRUE;
        using K = vdxres::ControlKind;
        switch (in->second.kind) {
        case K::Button: case K::DefButton:
            if (code == BN_CLICKED) owner->OnCommand(id);
            break;
        case K::Check: case K::Radio:
            // A radio click goes through SetCheck, which unchecks the others of its group before
            // OnChange is called.
            if (code == BN_CLICKED) {
                if (in->second.kind == K::Radio) owner->SetCheck(id, true);
                owner->OnChange(id);
            }
            break;
        case K::Edit:
            if (code == EN_CHANGE) owner->OnChange(id);
            break;
        case K::ComboList: case K::ComboEdit:
            if (code == CBN_SELCHANGE || code == CBN_EDITCHANGE) owner->OnChange(id);
            break;
        case K::ListBox:
            if (code == LBN_SELCHANGE) owner->OnChange(id);
            break;
        default: break;
        }
        return TRUE;
    }
    case WM_NOTIFY: {
        auto* hdr = reinterpret_cast<NMHDR*>(lp);
        if (hdr->code == TCN_SELCHANGE && !d->quiet) owner->OnChange(d->IdOf(hdr->hwndFrom));
        return TRUE;
    }
    case WM_HSCROLL:
    case WM_VSCROLL: {
        HWND bar = HWND(lp);
        if (!bar) return FALSE;
        SCROLLINFO si{};
        si.cbSize = sizeof si;
        si.fMask = SIF_ALL;
        GetScrollInfo(bar, SB_CTL, &si);
        int pos = si.nPos;
        switch (LOWORD(wp)) {
        case SB_LINEUP: --pos; break;
        case SB_LINEDOWN: ++pos; break;
        case SB_PAGEUP: pos -= std::max(1, int(si.nPage)); break;
        case SB_PAGEDOWN: pos += std::max(1, int(si.nPage)); break;
        // While dragging only the thumb moves; OnChange is not called until SB_THUMBPOSITION.
        case SB_THUMBTRACK:
            // The thumb follows the drag; the owner hears when it is let go.
            si.fMask = SIF_POS;
            si.nPos = si.nTrackPos;
            SetScrollInfo(bar, SB_CTL, &si, TRUE);
            return TRUE;
        case SB_THUMBPOSITION: pos = si.nTrackPos; break;
        case SB_TOP: pos = si.nMin; break;
        case SB_BOTTOM: pos = si.nMax; break;
        default: return TRUE;
        }
        // The highest position leaves a full page visible: with range 0..100 and a page of 10, the
        // position is held within 0..91.
        pos = std::clamp(pos, si.nMin, std::max(si.nMin, si.nMax - std::max(0, int(si.nPage) - 1)));
        si.fMask = SIF_POS;
        si.nPos = pos;
        SetScrollInfo(bar, SB_CTL, &si, TRUE);
        owner->OnChange(d->IdOf(bar));
        return TRUE;
    }
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORBTN: {
        auto in = d->info.find(HWND(lp));
        if (in == d->info.end() || !in->second.alert) return FALSE;
        SetTextColor(HDC(wp), RGB(255, 255, 255));
        SetBkColor(HDC(wp), RGB(0xC0, 0, 0));
        // The returned brush paints the control's background.
        return INT_PTR(AlertBrush());
    }
    case WM_CLOSE: owner->OnCommand(IdCancel); return TRUE;
    case WM_SIZE:
        // Followers are moved before OnSize, so the owner sees the new layout.
        Layout(*d);
        owner->OnSize();
        return TRUE;
    case WM_GETMINMAXINFO:
        if (d->resizable) {
            // The base client size is turned into a window size for the current style, so the
            // dialog cannot be dragged smaller than its base.
            RECT r{0, 0, d->baseSize.cx, d->baseSize.cy};
            AdjustWindowRectEx(&r, DWORD(GetWindowLongPtrW(hwnd, GWL_STYLE)), FALSE,
                               DWORD(GetWindowLongPtrW(hwnd, GWL_EXSTYLE)));
            auto* mm = reinterpret_cast<MINMAXINFO*>(lp);
            mm->ptMinTrackSize = POINT{r.right - r.left, r.bottom - r.top};
            return TRUE;
        }
        return FALSE;
    case WM_TIMER:
    case kMsgPosted: {
        bool handled = false;
        HandleWindowMessage(owner->Impl(), hwnd, msg, wp, lp, handled);
        return TRUE;
    }
    default: return FALSE;
    }
}

// Places every follower from its base rectangle by how far the client area exceeds the base size.
void Layout(DialogImpl& d) {
    if (d.followers.empty()) return;
    RECT r;
    GetClientRect(d.hwnd, &r);
    // Never negative, so followers never shrink or move left of their base. Example: base width
    // 400 and client width 520 give dx = 120; a kMoveRight follower at 300..380 goes to 420..500,
    // and a kGrowWidth one at 10..390 becomes 10..510.
    const int dx = std::max<LONG>(0, r.right - d.baseSize.cx);
    const int dy = std::max<LONG>(0, r.bottom - d.baseSize.cy);
    for (const DialogImpl::Placed& p : d.followers) {
        RECT b = p.base;
        if (p.follow & Dialog::kMoveRight) OffsetRect(&b, dx, 0);
        if (p.follow & Dialog::kMoveDown) OffsetRect(&b, 0, dy);
        if (p.follow & Dialog::kGrowWidth) b.right += dx;
        if (p.follow & Dialog::kGrowHeight) b.bottom += dy;
        MoveWindow(p.hwnd, b.left, b.top, b.right - b.left, b.bottom - b.top, TRUE);
    }
}

// An empty dialog of the template's caption, size and font; the controls are added one by one.
std::vector<WORD> EmptyTemplate(const vdxres::Dialog& t) {
    std::vector<WORD> words;
    auto add32 = [&](DWORD v) {
        words.push_back(LOWORD(v));
        words.push_back(HIWORD(v));
    };
    auto addText = [&](const std::wstring& s) {
        for (wchar_t c : s) words.push_back(WORD(c));
        words.push_back(0);
    };
    // DS_SETFONT tells the system the point size and face follow the caption at the end of the
    // template.
    DWORD style = DS_SETFONT | WS_POPUP | DS_3DLOOK;
    if (t.flags & vdxres::kNoCaption)
        style |= WS_BORDER;
    else
        style |= WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
    add32(style);
    add32(0);                       // extended style
    // The item count is zero because BuildControlList creates every control as a window of its
    // own.
    words.push_back(0);             // no items
    words.push_back(WORD(t.x));
    words.push_back(WORD(t.y));
    words.push_back(WORD(t.w));
    words.push_back(WORD(t.h));
    words.push_back(0);             // no menu
    words.push_back(0);             // the dialog class
    addText(Wide(t.caption ? t.caption : ""));
    // Without a font size in the template, 8 points is used.
    words.push_back(WORD(t.fontSize > 0 ? t.fontSize : 8));
    addText(InstalledFace(t.font ? t.font : "MS Sans Serif"));
    return words;
}

// Converts dialog units to pixels with the dialog's own font through MapDialogRect.
RECT Units(HWND dialog, int x, int y, int w, int h) {
    RECT r{x, y, x + w, y + h};
    MapDialogRect(dialog, &r);
    return r;
}

void BuildControlList(DialogImpl& d, const vdxres::Control* controls, int count) {
    using K = vdxres::ControlKind;
    HWND dlg = d.hwnd;
    for (int i = 0; i < count; ++i) {
        const vdxres::Control& c = controls[i];
        const std::string text = c.text ? c.text : "";
        const wchar_t* cls = L"STATIC";
        DWORD style = WS_CHILD | WS_VISIBLE;
        DWORD ex = 0;
        std::wstring caption = Wide(text);
        int h = c.h;
        switch (c.kind) {
        case K::Static:
            style |= (c.flags & vdxres::kCenter) ? SS_CENTER : (c.flags & vdxres::kRight) ? SS_RIGHT : SS_LEFT;
            // A single-line label centres its text vertically; a left-aligned one also stops
            // wrapping.
            if (!(c.flags & vdxres::kMultiline)) style |= SS_CENTERIMAGE | (c.flags & (vdxres::kCenter | vdxres::kRight) ? 0 : SS_LEFTNOWORDWRAP);
            if (c.flags & vdxres::kSunken) style |= SS_SUNKEN;
            if (c.flags & vdxres::kBorder) style |= WS_BORDER;
            break;
        case K::Edit:
            cls = L"EDIT";
            style |= WS_TABSTOP;
            ex = WS_EX_CLIENTEDGE;
            style |= (c.flags & vdxres::kMultiline) ? ES_MULTILINE | ES_AUTOVSCROLL | WS_VSCROLL | ES_WANTRETURN
                                                   : ES_AUTOHSCROLL;
            if (c.flags & vdxres::kReadOnly) style |= ES_READONLY;
            if (c.flags & vdxres::kPassword) style |= ES_PASSWORD;
            if (c.flags & vdxres::kRight) style |= ES_RIGHT;
            if (c.flags & vdxres::kCenter) style |= ES_CENTER;
            if (c.flags & vdxres::kUpperCase) style |= ES_UPPERCASE;
            break;
        case K::Button: cls = L"BUTTON"; style |= BS_PUSHBUTTON | WS_TABSTOP; break;
        case K::DefButton: cls = L"BUTTON"; style |= BS_DEFPUSHBUTTON | WS_TABSTOP; break;
        case K::Check:
            cls = L"BUTTON";
            style |= BS_CHECKBOX | WS_TABSTOP | ((c.flags & vdxres::kPushLike) ? BS_PUSHLIKE : 0);
            break;
        case K::Radio:
            cls = L"BUTTON";
            style |= BS_RADIOBUTTON;
            // A radio button starts a new group when flagged, when it is the first radio the
            // dialog makes, or when the control before it in this list is not a radio. The first
            // control of a list given to AddControls has no predecessor here, so a radio there
            // joins the last group unless flagged.
            if ((c.flags & vdxres::kGroupStart) || d.radioGroups == 0 ||
                (i > 0 && controls[i - 1].kind != K::Radio)) {
                style |= WS_GROUP | WS_TABSTOP;
                ++d.radioGroups;
            }
            break;
        case K::Group: cls = L"BUTTON"; style |= BS_GROUPBOX; caption = Wide(text); break;
        case K::ComboList:
        case K::ComboEdit:
            cls = L"COMBOBOX";
            style |= WS_TABSTOP | WS_VSCROLL | (c.kind == K::ComboList ? CBS_DROPDOWNLIST : CBS_DROPDOWN | CBS_AUTOHSCROLL);
            if (c.flags & vdxres::kSort) style |= CBS_SORT;
            // The template height holds the opened list; at least a few rows of it.
            h = std::max(h, 80);
            caption.clear();
            break;
        case K::ListBox:
            cls = L"LISTBOX";
            style |= WS_TABSTOP | WS_VSCROLL | LBS_NOTIFY | LBS_NOINTEGRALHEIGHT;
            if (c.flags & vdxres::kSort) style |= LBS_SORT;
            ex = WS_EX_CLIENTEDGE;
            caption.clear();
            break;
        case K::ScrollBar:
            cls = L"SCROLLBAR";
            style |= (c.flags & vdxres::kVertical) ? SBS_VERT : SBS_HORZ;
            caption.clear();
            break;
        case K::Tab: cls = WC_TABCONTROLW; style |= WS_TABSTOP | WS_CLIPSIBLINGS; caption.clear(); break;
        case K::Progress: cls = PROGRESS_CLASSW; caption.clear(); break;
        case K::Picture: style |= SS_BITMAP; caption.clear(); break;
        case K::Custom: cls = CustomClassName(); caption.clear(); break;
        }
        // These flags apply after the kind's style, so they override what the kind set.
        if (c.flags & vdxres::kNoTabStop) style &= ~DWORD(WS_TABSTOP);
        if (c.flags & vdxres::kHidden) style &= ~DWORD(WS_VISIBLE);
        if (c.flags & vdxres::kDisabled) style |= WS_DISABLED;
        const RECT r = Units(dlg, c.x, c.y, c.w, h);
        HWND w = CreateWindowExW(ex, cls, caption.c_str(), style, r.left, r.top, r.right - r.left, r.bottom - r.top,
                                 dlg, HMENU(INT_PTR(WORD(c.id))), Instance(), nullptr);
        // A control whose window could not be created is skipped and gets neither information nor
        // an id entry.
        if (!w) continue;
        SendMessageW(w, WM_SETFONT, WPARAM(d.font), FALSE);
        ControlInfo& info = d.info[w];
        info.kind = c.kind;
        if (c.kind == K::Radio) info.radioGroup = d.radioGroups;
        // The group box goes to the bottom of the order so the controls it frames stand above it.
        if (c.kind == K::Group) SetWindowPos(w, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        if (c.kind == K::Tab) {
            std::size_t start = 0;
            int index = 0;
            // Tab names are separated by '|' and empty pieces are skipped: "A||B" gives two tabs,
            // "A" and "B".
            while (start <= text.size()) {
                std::size_t bar = text.find('|', start);
                if (bar == std::string::npos) bar = text.size();
                if (bar > start) {
                    std::wstring tab = Wide(text.substr(start, bar - start));
                    TCITEMW item{};
                    item.mask = TCIF_TEXT;
                    item.pszText = tab.data();
                    SendMessageW(w, TCM_INSERTITEMW, WPARAM(index++), LPARAM(&item));
                }
                start = bar + 1;
            }
        }
        if (c.kind == K::Picture) {
            Bitmap b = Picture(text);
            if (!b.IsNull()) {
                // The bitmap copy is kept in the control's information so the handle the control
                // shows stays alive.
                info.picture = std::make_unique<Bitmap>(b);
                SendMessageW(w, STM_SETIMAGE, IMAGE_BITMAP, LPARAM(info.picture->Impl()->handle));
            }
        }
        if (c.kind == K::Custom) {
            auto area = std::make_unique<CustomArea>();
            SetWindowLongPtrW(w, GWLP_USERDATA, LONG_PTR(area.get()));
            d.custom[w] = std::move(area);
        }
        // For a positive id the last control made wins; an id of zero or below keeps the first
        // control made with it.
        if (c.id > 0 || !d.controls.count(c.id)) d.controls[c.id] = w;
    }
}
} // namespace

namespace {
std::unique_ptr<WindowImpl> MakeDialogImpl(Window* parent, DialogImpl* d, const vdxres::Dialog* t) {
    auto impl = std::make_unique<WindowImpl>();
    // The dialog is owned by the root window of its parent, or by none.
    HWND owner = parent && parent->Impl() ? GetAncestor(parent->Impl()->hwnd, GA_ROOT) : nullptr;
    vdxres::Dialog empty{0, "", 0, 0, 100, 50, "MS Sans Serif", 8, nullptr, 0, 0};
    const std::vector<WORD> words = EmptyTemplate(t ? *t : empty);
    // The template must start on a double-word boundary.
    std::vector<DWORD> aligned((words.size() + 1) / 2 + 1, 0);
    std::memcpy(aligned.data(), words.data(), words.size() * sizeof(WORD));
    // WM_INITDIALOG arrives inside this call and stores d, but d->owner is still null, so
    // DialogProc ignores messages until the constructor sets it.
    d->hwnd = CreateDialogIndirectParamW(Instance(), reinterpret_cast<const DLGTEMPLATE*>(aligned.data()), owner,
                                         DialogProc, LPARAM(d));
    // The font the system made from the template's face and size; every control gets it.
    d->font = HFONT(SendMessageW(d->hwnd, WM_GETFONT, 0, 0));
    impl->hwnd = d->hwnd;
    return impl;
}
} // namespace

Dialog::Dialog(Window* parent, std::unique_ptr<DialogImpl> impl)
    : Window(AdoptTag{}, MakeDialogImpl(parent, impl.get(), impl->Template())), dialog_(std::move(impl)) {
    dialog_->owner = this;
    if (const vdxres::Dialog* t = dialog_->Template()) BuildControlList(*dialog_, t->controls, t->count);
    // The program's own template is needed only while the controls are built.
    dialog_->own = nullptr;
}

namespace {
std::unique_ptr<DialogImpl> WithTemplate(int id, const vdxres::Dialog* own = nullptr) {
    auto d = std::make_unique<DialogImpl>();
    d->templateId = id;
    d->own = own;
    return d;
}
} // namespace

Dialog::Dialog(Window* parent, int templateId) : Dialog(parent, WithTemplate(templateId)) {}

Dialog::Dialog(Window* parent, const vdxres::Dialog& ownTemplate)
    : Dialog(parent, WithTemplate(ownTemplate.id, &ownTemplate)) {}

Dialog::~Dialog() {
    // Clearing owner makes DialogProc ignore any message that still arrives for this dialog.
    UnregisterModeless(dialog_->hwnd);
    dialog_->owner = nullptr;
    for (auto& [hwnd, info] : dialog_->info)
        if (info.font) DeleteObject(info.font);
}

int Dialog::TemplateId() const { return dialog_->templateId; }

namespace {
// A dialog first shown stands in the middle of the window it belongs to.
void Centre(DialogImpl& d) {
    // Centring happens only once, and not at all after MoveTo.
    if (d.moved) return;
    HWND owner = GetWindow(d.hwnd, GW_OWNER);
    // Without a visible owner the dialog centres on the screen; the position is kept at 0 or more.
    RECT o{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    if (owner && IsWindowVisible(owner)) GetWindowRect(owner, &o);
    RECT r;
    GetWindowRect(d.hwnd, &r);
    const int w = r.right - r.left, h = r.bottom - r.top;
    SetWindowPos(d.hwnd, nullptr, std::max<LONG>(0, o.left + (o.right - o.left - w) / 2),
                 std::max<LONG>(0, o.top + (o.bottom - o.top - h) / 2), 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    d.moved = true;
}
} // namespace

int Dialog::Execute() {
    dialog_->modal = true;
    dialog_->created = true;
    dialog_->closed = false;
    dialog_->result = IdCancel;
    SetupWindow();
    Host& host = Host::Get();
    HWND owner = GetWindow(dialog_->hwnd, GW_OWNER);
    if (host.Scripted()) {
        HWND before = nullptr;
        if (host.dialogsTakeKeyboard) {
            before = GetActiveWindow();
            if (owner) EnableWindow(owner, FALSE);
            Centre(*dialog_);
            ShowWindow(dialog_->hwnd, SW_SHOW);
            SetActiveWindow(dialog_->hwnd);
            RegisterModeless(dialog_->hwnd);
        }
        // When the script run returns true but the dialog is still open, the host is told it was
        // left open.
        if (host.RunScriptedDialog(*this, dialog_->templateId) && !dialog_->closed)
            host.Unscripted("dialog " + std::to_string(dialog_->templateId) + " left open by the script");
        dialog_->created = false;
        if (host.dialogsTakeKeyboard) {
            UnregisterModeless(dialog_->hwnd);
            if (owner) EnableWindow(owner, TRUE);
            ShowWindow(dialog_->hwnd, SW_HIDE);
            if (before) SetActiveWindow(before);
        }
        // A scripted dialog that was never closed reports IdCancel.
        return dialog_->closed ? dialog_->result : IdCancel;
    }
    if (owner) EnableWindow(owner, FALSE);
    Centre(*dialog_);
    ShowWindow(dialog_->hwnd, SW_SHOW);
    SetActiveWindow(dialog_->hwnd);
    RegisterModeless(dialog_->hwnd);
    // Runs messages until CloseWindow sets closed; the owner stays disabled meanwhile.
    RunLoopUntil([this] { return dialog_->closed; });
    UnregisterModeless(dialog_->hwnd);
    if (owner) EnableWindow(owner, TRUE);
    ShowWindow(dialog_->hwnd, SW_HIDE);
    if (owner) SetActiveWindow(owner);
    dialog_->created = false;
    return dialog_->result;
}

void Dialog::Create() {
    dialog_->modal = false;
    dialog_->created = true;
    dialog_->closed = false;
    SetupWindow();
    Centre(*dialog_);
    ShowWindow(dialog_->hwnd, SW_SHOW);
    RegisterModeless(dialog_->hwnd);
    Host& host = Host::Get();
    if (host.Scripted() && host.onDialogRun) host.onDialogRun(*this);
}

bool Dialog::IsCreated() const { return dialog_->created && !dialog_->closed; }

void Dialog::TakeKeyboard() {
    if (!IsCreated()) return;
    SetWindowPos(dialog_->hwnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    SetActiveWindow(dialog_->hwnd);
}

// A modal dialog is only marked closed here and Execute does the hiding; a modeless one is hidden
// and unregistered at once, and OnDestroyed is called.
void Dialog::CloseWindow(int result) {
    dialog_->result = result;
    dialog_->closed = true;
    if (!dialog_->modal) {
        ShowWindow(dialog_->hwnd, SW_HIDE);
        UnregisterModeless(dialog_->hwnd);
        dialog_->created = false;
        OnDestroyed();
    }
}

bool Dialog::HasControl(int id) const { return dialog_->controls.count(id) != 0; }

std::string Dialog::GetText(int id) const {
    HWND c = dialog_->Control(id);
    if (!c) return {};
    const ControlInfo* info = dialog_->Info(id);
    const std::string text = WindowText(c);
    if (info && (info->kind == vdxres::ControlKind::Static || info->kind == vdxres::ControlKind::Group))
        return LabelText(text);
    // A multi-line edit's CR LF pairs come back as LF alone.
    if (info && info->kind == vdxres::ControlKind::Edit && (GetWindowLongPtrW(c, GWL_STYLE) & ES_MULTILINE)) {
        // The multi-line edit keeps CR LF; the program speaks in LF.
        std::string out;
        for (char ch : text)
            if (ch != '\r') out += ch;
        return out;
    }
    return text;
}

void Dialog::SetText(int id, const std::string& text) {
    HWND c = dialog_->Control(id);
    if (!c) return;
    Quiet quiet(*dialog_);
    const ControlInfo* info = dialog_->Info(id);
    if (info && info->kind == vdxres::ControlKind::ComboList) {
        // The item that matches the text exactly is selected; when none does, the search result of
        // -1 clears the selection.
        SendMessageW(c, CB_SETCURSEL, WPARAM(SendMessageW(c, CB_FINDSTRINGEXACT, WPARAM(-1), LPARAM(Wide(text).c_str()))), 0);
        return;
    }
    std::string shown = text;
    if (info && info->kind == vdxres::ControlKind::Edit && (GetWindowLongPtrW(c, GWL_STYLE) & ES_MULTILINE)) {
        shown.clear();
        for (std::size_t i = 0; i < text.size(); ++i) {
            // A LF not already preceded by CR gets one: "a\nb" becomes "a\r\nb", and "a\r\nb"
            // stays as it is.
            if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r')) shown += '\r';
            shown += text[i];
        }
    }
    if (info && (info->kind == vdxres::ControlKind::Static || info->kind == vdxres::ControlKind::Group)) {
        // A label shows the text as given, '&' included.
        shown.clear();
        // Each '&' is doubled so the label shows it literally and GetText returns the text as
        // given.
        for (char ch : text) shown += ch == '&' ? std::string("&&") : std::string(1, ch);
    }
    // A monitor sets every field at every poll: a text that stands already is not set and drawn
    // again (under wine each costs a repaint, and a page of columns ran past its tick).
    if (WindowText(c) == shown) return;
    SetWindowTextW(c, Wide(shown).c_str());
}

bool Dialog::IsChecked(int id) const {
    HWND c = dialog_->Control(id);
    return c && SendMessageW(c, BM_GETCHECK, 0, 0) == BST_CHECKED;
}

void Dialog::SetCheck(int id, bool checked) {
    HWND c = dialog_->Control(id);
    if (!c) return;
    Quiet quiet(*dialog_);
    const ControlInfo* info = dialog_->Info(id);
    // The other radio buttons of the group are unchecked even when this one is checked already.
    if (checked && info && info->kind == vdxres::ControlKind::Radio)
        // One radio button of a group is checked at a time.
        for (auto& [hwnd, other] : dialog_->info)
            if (hwnd != c && other.kind == vdxres::ControlKind::Radio && other.radioGroup == info->radioGroup)
                SendMessageW(hwnd, BM_SETCHECK, BST_UNCHECKED, 0);
    if ((SendMessageW(c, BM_GETCHECK, 0, 0) == BST_CHECKED) == checked) return;
    SendMessageW(c, BM_SETCHECK, checked ? BST_CHECKED : BST_UNCHECKED, 0);
}

void Dialog::Enable(int id, bool enabled) {
    if (HWND c = dialog_->Control(id); c && bool(IsWindowEnabled(c)) != enabled) EnableWindow(c, enabled);
}

bool Dialog::IsEnabled(int id) const {
    HWND c = dialog_->Control(id);
    return c && IsWindowEnabled(c);
}

void Dialog::ShowControl(int id, bool shown) {
    if (HWND c = dialog_->Control(id)) ShowWindow(c, shown ? SW_SHOWNA : SW_HIDE);
}

bool Dialog::IsShown(int id) const {
    HWND c = dialog_->Control(id);
    return c && (GetWindowLongPtrW(c, GWL_STYLE) & WS_VISIBLE);
}

void Dialog::SetToolTip(int id, const std::string& tip) {
    HWND c = dialog_->Control(id);
    ControlInfo* info = dialog_->Info(id);
    if (!c || !info) return;
    // One tooltip window serves all the dialog's controls and is made at the first tip.
    if (!dialog_->tooltip) {
        dialog_->tooltip = CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_ALWAYSTIP, 0, 0, 0,
                                           0, dialog_->hwnd, nullptr, Instance(), nullptr);
    }
    const bool had = !info->tip.empty();
    info->tip = tip;
    std::wstring w = Wide(tip);
    TTTOOLINFOW ti{};
    ti.cbSize = sizeof ti;
    // TTF_IDISHWND names the control by its handle, and TTF_SUBCLASS lets the tooltip watch the
    // control's mouse messages itself.
    ti.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
    ti.hwnd = dialog_->hwnd;
    ti.uId = UINT_PTR(c);
    ti.lpszText = w.data();
    // Once a control has had a non-empty tip its text is updated; otherwise the tool is added.
    SendMessageW(dialog_->tooltip, had ? TTM_UPDATETIPTEXTW : TTM_ADDTOOLW, 0, LPARAM(&ti));
}

std::string Dialog::ToolTip(int id) const {
    const ControlInfo* info = dialog_->Info(id);
    return info ? info->tip : std::string();
}

namespace {
bool IsList(const ControlInfo* info) { return info && info->kind == vdxres::ControlKind::ListBox; }
bool IsCombo(const ControlInfo* info) {
    return info && (info->kind == vdxres::ControlKind::ComboList || info->kind == vdxres::ControlKind::ComboEdit);
}
} // namespace

// The combo functions serve both combo boxes and list boxes; for other kinds they do nothing.
void Dialog::ComboClear(int id) {
    HWND c = dialog_->Control(id);
    const ControlInfo* info = dialog_->Info(id);
    Quiet quiet(*dialog_);
    if (IsCombo(info)) SendMessageW(c, CB_RESETCONTENT, 0, 0);
    if (IsList(info)) SendMessageW(c, LB_RESETCONTENT, 0, 0);
}

void Dialog::ComboAdd(int id, const std::string& text) {
    HWND c = dialog_->Control(id);
    const ControlInfo* info = dialog_->Info(id);
    Quiet quiet(*dialog_);
    const std::wstring w = Wide(text);
    if (IsCombo(info)) SendMessageW(c, CB_ADDSTRING, 0, LPARAM(w.c_str()));
    if (IsList(info)) SendMessageW(c, LB_ADDSTRING, 0, LPARAM(w.c_str()));
}

int Dialog::ComboCount(int id) const {
    HWND c = dialog_->Control(id);
    const ControlInfo* info = dialog_->Info(id);
    if (IsCombo(info)) return int(SendMessageW(c, CB_GETCOUNT, 0, 0));
    if (IsList(info)) return int(SendMessageW(c, LB_GETCOUNT, 0, 0));
    return 0;
}

std::string Dialog::ComboItem(int id, int index) const {
    HWND c = dialog_->Control(id);
    const ControlInfo* info = dialog_->Info(id);
    if (!IsCombo(info) && !IsList(info)) return {};
    const bool combo = IsCombo(info);
    const LRESULT n = SendMessageW(c, combo ? CB_GETLBTEXTLEN : LB_GETTEXTLEN, WPARAM(index), 0);
    // A negative length is the error for an index that does not exist, which gives an empty
    // string.
    if (n < 0) return {};
    std::wstring w(std::size_t(n) + 1, L'\0');
    SendMessageW(c, combo ? CB_GETLBTEXT : LB_GETTEXT, WPARAM(index), LPARAM(w.data()));
    w.resize(std::size_t(n));
    return Utf8(w);
}

int Dialog::ComboSelection(int id) const {
    HWND c = dialog_->Control(id);
    const ControlInfo* info = dialog_->Info(id);
    if (IsCombo(info)) return int(SendMessageW(c, CB_GETCURSEL, 0, 0));
    if (IsList(info)) return int(SendMessageW(c, LB_GETCURSEL, 0, 0));
    return -1;
}

void Dialog::ComboSelect(int id, int index) {
    HWND c = dialog_->Control(id);
    const ControlInfo* info = dialog_->Info(id);
    Quiet quiet(*dialog_);
    if (IsCombo(info)) SendMessageW(c, CB_SETCURSEL, WPARAM(index), 0);
    if (IsList(info)) SendMessageW(c, LB_SETCURSEL, WPARAM(index), 0);
}

void Dialog::SetTextLimit(int id, int characters) {
    HWND c = dialog_->Control(id);
    const ControlInfo* info = dialog_->Info(id);
    if (!info) return;
    if (info->kind == vdxres::ControlKind::Edit) SendMessageW(c, EM_SETLIMITTEXT, WPARAM(characters), 0);
    if (info->kind == vdxres::ControlKind::ComboEdit) SendMessageW(c, CB_LIMITTEXT, WPARAM(characters), 0);
}

void Dialog::SetInputCheck(int id, std::function<InputCheck(std::string&)> check) {
    HWND c = dialog_->Control(id);
    ControlInfo* info = dialog_->Info(id);
    if (!c || !info || info->kind != vdxres::ControlKind::Edit) return;
    const bool had = bool(info->check);
    info->check = std::move(check);
    // The subclass is installed only the first time; later calls just replace the function it
    // calls.
    if (!had) SetWindowSubclass(c, CheckedEditProc, 1, DWORD_PTR(info));
}

void Dialog::SetFocus(int id) {
    if (HWND c = dialog_->Control(id)) ::SetFocus(c);
}

int Dialog::FocusedControl() const {
    HWND f = GetFocus();
    for (auto& [id, c] : dialog_->controls)
        if (c == f || (f && GetParent(f) == c)) return id;
    return 0;
}

void Dialog::SelectAll(int id) {
    if (HWND c = dialog_->Control(id)) SendMessageW(c, EM_SETSEL, 0, -1);
}

void Dialog::SelectText(int id, int start, int count) {
    if (HWND c = dialog_->Control(id)) SendMessageW(c, EM_SETSEL, WPARAM(start), LPARAM(start + count));
}

std::string Dialog::SelectedText(int id) const {
    HWND c = dialog_->Control(id);
    if (!c) return {};
    DWORD start = 0, end = 0;
    SendMessageW(c, EM_GETSEL, WPARAM(&start), LPARAM(&end));
    const std::wstring all = Wide(WindowText(c));
    // The selection positions count UTF-16 units, so they are checked against the wide text.
    if (start >= end || end > all.size()) return {};
    return Utf8(all.substr(start, end - start));
}

int Dialog::TabSelection(int id) const {
    HWND c = dialog_->Control(id);
    return c ? int(SendMessageW(c, TCM_GETCURSEL, 0, 0)) : -1;
}

void Dialog::TabSelect(int id, int index) {
    if (HWND c = dialog_->Control(id)) SendMessageW(c, TCM_SETCURSEL, WPARAM(index), 0);
}

void Dialog::ProgressSetRange(int id, int maximum) {
    if (HWND c = dialog_->Control(id)) {
        SendMessageW(c, PBM_SETRANGE32, 0, LPARAM(maximum));
        SendMessageW(c, PBM_SETPOS, 0, 0);
    }
}

void Dialog::ProgressStep(int id) {
    HWND c = dialog_->Control(id);
    if (!c) return;
    // With FALSE, PBM_GETRANGE returns the upper limit.
    const int maximum = int(SendMessageW(c, PBM_GETRANGE, FALSE, 0));
    const int now = int(SendMessageW(c, PBM_GETPOS, 0, 0));
    // A step never goes past the maximum.
    SendMessageW(c, PBM_SETPOS, WPARAM(std::min(maximum, now + 1)), 0);
}

int Dialog::ProgressValue(int id) const {
    HWND c = dialog_->Control(id);
    return c ? int(SendMessageW(c, PBM_GETPOS, 0, 0)) : 0;
}

void Dialog::ScrollSetRange(int id, int minimum, int maximum) {
    HWND c = dialog_->Control(id);
    if (!c) return;
    SCROLLINFO si{};
    si.cbSize = sizeof si;
    si.fMask = SIF_RANGE | SIF_PAGE;
    si.nMin = minimum;
    si.nMax = maximum;
    // A page of 1 makes nMax itself the highest position the clamp in DialogProc allows.
    si.nPage = 1;
    SetScrollInfo(c, SB_CTL, &si, TRUE);
}

int Dialog::ScrollPosition(int id) const {
    HWND c = dialog_->Control(id);
    if (!c) return 0;
    SCROLLINFO si{};
    si.cbSize = sizeof si;
    si.fMask = SIF_POS;
    GetScrollInfo(c, SB_CTL, &si);
    return si.nPos;
}

void Dialog::ScrollSetPosition(int id, int position) {
    HWND c = dialog_->Control(id);
    if (!c) return;
    SCROLLINFO si{};
    si.cbSize = sizeof si;
    si.fMask = SIF_POS;
    si.nPos = position;
    SetScrollInfo(c, SB_CTL, &si, TRUE);
}

void Dialog::SetPicture(int id, const Bitmap& picture) {
    HWND c = dialog_->Control(id);
    ControlInfo* info = dialog_->Info(id);
    if (!c || !info) return;
    info->picture = std::make_unique<Bitmap>(picture);
    SendMessageW(c, STM_SETIMAGE, IMAGE_BITMAP, LPARAM(info->picture->Impl()->handle));
}

void Dialog::SetCaptionText(const std::string& caption) { SetWindowTextW(dialog_->hwnd, Wide(caption).c_str()); }

std::string Dialog::CaptionText() const { return WindowText(dialog_->hwnd); }

void Dialog::MoveTo(int x, int y) {
    // Marking the dialog moved keeps Centre from overriding the position.
    dialog_->moved = true;
    SetWindowPos(dialog_->hwnd, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

Point Dialog::Position() const {
    RECT r{};
    GetWindowRect(dialog_->hwnd, &r);
    return {r.left, r.top};
}

void Dialog::SetCustomPaint(int id, std::function<void(Surface&, const Rect&)> paint) {
    HWND c = dialog_->Control(id);
    auto it = dialog_->custom.find(c);
    // Only custom areas take a paint function; for other ids this does nothing, and an empty
    // function stops the drawing.
    if (it != dialog_->custom.end()) it->second->paint = std::move(paint);
}

void Dialog::InvalidateControl(int id) {
    if (HWND c = dialog_->Control(id)) InvalidateRect(c, nullptr, FALSE);
}

Rect Dialog::ControlRect(int id) const {
    HWND c = dialog_->Control(id);
    if (!c) return {};
    RECT r;
    GetWindowRect(c, &r);
    // The screen rectangle is mapped into the dialog's client coordinates.
    MapWindowPoints(nullptr, dialog_->hwnd, reinterpret_cast<POINT*>(&r), 2);
    return Rect{r.left, r.top, r.right, r.bottom};
}

// Measures, for every kind of control that shows text, the room its text needs beside the
// rectangle it has.
std::vector<Dialog::TextRoom> Dialog::TextRooms() const {
    using K = vdxres::ControlKind;
    std::vector<TextRoom> rooms;
    DialogImpl& d = *dialog_;
    HDC dc = GetDC(d.hwnd);
    for (const auto& [hwnd, info] : d.info) {
        if (info.kind != K::Static && info.kind != K::Button && info.kind != K::DefButton && info.kind != K::Check &&
            info.kind != K::Radio && info.kind != K::Group && info.kind != K::ComboList)
            continue;
        std::string text = WindowText(hwnd);
        if (info.kind == K::ComboList) {
            // The widest item, as the box shows the chosen one.
            text.clear();
            const int count = int(SendMessageW(hwnd, CB_GETCOUNT, 0, 0));
            HGDIOBJ before = SelectObject(dc, d.font ? HGDIOBJ(d.font) : GetStockObject(DEFAULT_GUI_FONT));
            int widest = -1;
            for (int i = 0; i < count; ++i) {
                std::wstring item(std::size_t(std::max<LRESULT>(0, SendMessageW(hwnd, CB_GETLBTEXTLEN, WPARAM(i), 0))), L'\0');
                SendMessageW(hwnd, CB_GETLBTEXT, WPARAM(i), LPARAM(item.data()));
                SIZE extent{};
                GetTextExtentPoint32W(dc, item.c_str(), int(item.size()), &extent);
                if (extent.cx > widest) {
                    widest = extent.cx;
                    // Utf8 of c_str() stops at the terminator the item text left in the buffer.
                    text = Utf8(item.c_str());
                }
            }
            SelectObject(dc, before);
            if (text.empty()) continue;
        }
        if (text.empty()) continue;
        RECT r;
        GetWindowRect(hwnd, &r);
        MapWindowPoints(nullptr, d.hwnd, reinterpret_cast<POINT*>(&r), 2);
        HFONT font = info.font ? info.font : d.font;
        HGDIOBJ before = SelectObject(dc, font ? HGDIOBJ(font) : GetStockObject(DEFAULT_GUI_FONT));
        const std::wstring wide = Wide(text);
        // Only a plain left-aligned label that may wrap is measured at its own width with word
        // breaks; all other texts are measured as they run.
        const bool wraps = info.kind == K::Static && !(GetWindowLongPtrW(hwnd, GWL_STYLE) & SS_LEFTNOWORDWRAP) &&
                           (GetWindowLongPtrW(hwnd, GWL_STYLE) & SS_TYPEMASK) == SS_LEFT;
        RECT calc{0, 0, wraps ? r.right - r.left : 0, 0};
        DrawTextW(dc, wide.c_str(), int(wide.size()), &calc, DT_CALCRECT | (wraps ? DT_WORDBREAK : 0));
        SelectObject(dc, before);
        int w = calc.right - calc.left;
        int h = calc.bottom - calc.top;
        // What each kind draws beside its text.
        const int edge = GetSystemMetrics(SM_CXEDGE);
        // Adds the room each kind draws beside its text: button edges, the check mark, the group
        // frame or the drop-down arrow.
        switch (info.kind) {
        case K::Button:
        case K::DefButton: w += 4 * edge + 2; break;
        case K::Check:
        case K::Radio: w += GetSystemMetrics(SM_CXMENUCHECK) + GetSystemMetrics(SM_CXEDGE) * 2; break;
        case K::Group: w += 2 * GetSystemMetrics(SM_CXEDGE) + 12; break;
        case K::ComboList: w += GetSystemMetrics(SM_CXVSCROLL) + 4 * edge; break;
        default: break;
        }
        // An id of zero or below is reported as 0; a text that wraps or holds a line break is
        // marked as multi-line.
        rooms.push_back({d.IdOf(hwnd) > 0 ? d.IdOf(hwnd) : 0, text, Rect{r.left, r.top, r.right, r.bottom}, Size{w, h},
                         wraps || text.find('\n') != std::string::npos});
    }
    ReleaseDC(d.hwnd, dc);
    return rooms;
}

void Dialog::Press(int id) {
    HWND c = dialog_->Control(id);
    // A disabled control ignores the press; an id with no control goes on to OnCommand.
    if (c && !IsWindowEnabled(c)) return;
    const ControlInfo* info = dialog_->Info(id);
    if (info && info->kind == vdxres::ControlKind::Check) {
        // A check box press toggles it and a radio press checks it, each followed by OnChange, as
        // a click does.
        SetCheck(id, !IsChecked(id));
        OnChange(id);
        return;
    }
    if (info && info->kind == vdxres::ControlKind::Radio) {
        SetCheck(id, true);
        OnChange(id);
        return;
    }
    OnCommand(id);
}

void Dialog::Type(int id, const std::string& text) {
    HWND c = dialog_->Control(id);
    const ControlInfo* info = dialog_->Info(id);
    if (!c || !info) return;
    if (info->kind == vdxres::ControlKind::Edit) {
        // As typed in one go: the limit cuts it and the input check takes it whole or not at all.
        Quiet quiet(*dialog_);
        std::wstring w = Wide(text);
        const LRESULT limit = SendMessageW(c, EM_GETLIMITTEXT, 0, 0);
        // The limit counts UTF-16 units: with a limit of 5, "abcdefg" is typed as "abcde".
        if (limit > 0 && LRESULT(w.size()) > limit) w.resize(std::size_t(limit));
        std::string typed = Utf8(w);
        // An Invalid result leaves the edit empty.
        if (info->check && info->check(typed) == InputCheck::Invalid) typed.clear();
        SetWindowTextW(c, Wide(typed).c_str());
    } else if (info->kind == vdxres::ControlKind::ComboEdit) {
        Quiet quiet(*dialog_);
        SetWindowTextW(c, Wide(text).c_str());
    } else {
        SetText(id, text);
    }
    // OnChange is called once here, since the quiet scopes above dropped the notification of the
    // change itself.
    OnChange(id);
}

void Dialog::ScrollTo(int id, int position) {
    HWND c = dialog_->Control(id);
    if (!c || !IsWindowEnabled(c)) return;
    ScrollSetPosition(id, position);
    OnChange(id);
}

void Dialog::MakeResizable(const std::vector<Follower>& followers) {
    HWND dlg = dialog_->hwnd;
    RECT client;
    GetClientRect(dlg, &client);
    // Set up again (a window opened anew): the sizes of the first time stay the base.
    if (!dialog_->resizable) {
        // The client size at the first call becomes the base, the smallest size and the one
        // follower rectangles are measured at.
        dialog_->baseSize = SIZE{client.right, client.bottom};
        dialog_->resizable = true;
        SetWindowLongPtrW(dlg, GWL_STYLE, GetWindowLongPtrW(dlg, GWL_STYLE) | WS_THICKFRAME | WS_MAXIMIZEBOX);
        SetWindowPos(dlg, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_FRAMECHANGED);
        // The thicker frame would shrink the client area, so the base size is set again as the
        // inside.
        Resize(dialog_->baseSize.cx, dialog_->baseSize.cy);
    }
    for (DialogImpl::Placed& p : dialog_->followers)
        MoveWindow(p.hwnd, p.base.left, p.base.top, p.base.right - p.base.left, p.base.bottom - p.base.top, FALSE);
    dialog_->followers.clear();
    for (const Follower& f : followers) {
        HWND c = dialog_->Control(f.id);
        if (!c) continue;
        RECT r;
        GetWindowRect(c, &r);
        MapWindowPoints(nullptr, dlg, reinterpret_cast<POINT*>(&r), 2);
        dialog_->followers.push_back({c, r, f.follow});
    }
    Layout(*dialog_);
}

void Dialog::Resize(int width, int height) {
    // The size is the dialog's inside, as the other toolkit counts it.
    HWND dlg = dialog_->hwnd;
    if (dialog_->resizable) {
        // A resizable dialog never gets smaller than its base.
        width = std::max<int>(width, dialog_->baseSize.cx);
        height = std::max<int>(height, dialog_->baseSize.cy);
    }
    RECT r{0, 0, width, height};
    AdjustWindowRectEx(&r, DWORD(GetWindowLongPtrW(dlg, GWL_STYLE)), FALSE, DWORD(GetWindowLongPtrW(dlg, GWL_EXSTYLE)));
    SetWindowPos(dlg, nullptr, 0, 0, r.right - r.left, r.bottom - r.top, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void Dialog::SetFixedSize(int width, int height) {
    // Templates' dialogs do not size by hand: this only sets the inside once.
    Resize(width, height);
}

Size Dialog::DialogSize() const {
    RECT r;
    GetClientRect(dialog_->hwnd, &r);
    return Size{r.right, r.bottom};
}

void Dialog::AddControls(const vdxres::Control* controls, int count, int extraHeight) {
    const Size now = DialogSize();
    // The extra height is in dialog units and is converted to pixels before the dialog grows.
    const RECT extra = Units(dialog_->hwnd, 0, 0, 0, extraHeight);
    Resize(now.cx, now.cy + extra.bottom);
    BuildControlList(*dialog_, controls, count);
}

void Dialog::SetControlFont(int id, int points, bool bold) {
    HWND c = dialog_->Control(id);
    ControlInfo* info = dialog_->Info(id);
    if (!c || !info) return;
    LOGFONTW lf{};
    GetObjectW(dialog_->font ? HGDIOBJ(dialog_->font) : GetStockObject(DEFAULT_GUI_FONT), sizeof lf, &lf);
    HDC dc = GetDC(c);
    // The height comes from points at the control's DPI: 8 points at 96 dpi is -MulDiv(8, 96, 72)
    // = -11, a negative height asking for that character height.
    lf.lfHeight = -MulDiv(points, GetDeviceCaps(dc, LOGPIXELSY), 72);
    ReleaseDC(c, dc);
    lf.lfWidth = 0;
    lf.lfWeight = bold ? FW_BOLD : FW_NORMAL;
    HFONT font = CreateFontIndirectW(&lf);
    SendMessageW(c, WM_SETFONT, WPARAM(font), TRUE);
    // The old font is deleted only after the control has the new one.
    if (info->font) DeleteObject(info->font);
    info->font = font;
}

void Dialog::SetAlert(int id, bool alert) {
    HWND c = dialog_->Control(id);
    ControlInfo* info = dialog_->Info(id);
    if (!c || !info || info->alert == alert) return;
    info->alert = alert;
    // The first alert gives an 8-point bold font unless the control has a font of its own; the
    // font stays when the alert is cleared.
    if (alert && !info->font) SetControlFont(id, 8, true);
    InvalidateRect(c, nullptr, TRUE);
}

bool Dialog::IsAlert(int id) const {
    const ControlInfo* info = dialog_->Info(id);
    return info && info->alert;
}

HWND ControlHandle(const Dialog& dialog, int id) { return dialog.DialogImplPtr()->Control(id); }

void SetCustomWheel(const Dialog& dialog, int id, std::function<void(int)> wheel) {
    DialogImpl* d = dialog.DialogImplPtr();
    auto it = d->custom.find(d->Control(id));
    if (it != d->custom.end()) it->second->wheel = std::move(wheel);
}

} // namespace gui
