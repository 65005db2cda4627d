// Layout of the resource library's tables. The library (libvdxres.so) exports exactly one object of
// type vdxres::Tables under the name "kelmora_vdxres"; it holds data only. The program finds the
// symbol with dlsym; the tools without windows link the same tables statically.
#pragma once

#include <cstdint>
#include <cstring>

namespace vdxres {

inline constexpr std::uint32_t kMagic = 0x4B565852; // "KVXR"
inline constexpr int kFormatVersion = 1;

struct StringEntry {
    int id;
    const char* text;
};

enum class MenuKind : std::uint8_t {
    Item,      // id, text ("&Save\tCtrl+S": text after the tab is the shortcut shown at the right)
    Separator, // id may be 0
    Popup,     // opens a sub-menu; entries up to the matching EndPopup belong to it; id may be 0
    EndPopup,
};

struct MenuEntry {
    MenuKind kind;
    int id;
    const char* text;
};

struct Menu {
    int id;
    const MenuEntry* entries;
    int count;
};

enum class ControlKind : std::uint8_t {
    Static,      // text label; style Center / Right / Border / Sunken
    Edit,        // one-line edit box (Multiline for more)
    Button,      // push button
    DefButton,   // default push button (Enter)
    Check,       // check box
    Radio,       // radio button; a GroupStart flag starts a new group
    Group,       // group box frame with a caption
    ComboList,   // drop-down list, not editable
    ComboEdit,   // editable combo box
    ListBox,
    ScrollBar,   // horizontal unless Vertical
    Tab,         // tab strip; text holds the tab captions separated by '|'
    Progress,
    Picture,     // static picture; text names a picture of the library or of the program
    Custom,      // an area the owning class draws itself
};

// Control flags
enum : std::uint32_t {
    kDisabled = 1u << 0,
    kHidden = 1u << 1,
    kReadOnly = 1u << 2,
    kMultiline = 1u << 3,
    kPassword = 1u << 4,
    kNumber = 1u << 5,
    kGroupStart = 1u << 6,
    kNoTabStop = 1u << 7,
    kVertical = 1u << 8,
    kRight = 1u << 9,
    kCenter = 1u << 10,
    kBorder = 1u << 11,
    kSunken = 1u << 12,
    kUpperCase = 1u << 13,
    kVScroll = 1u << 14,
    kSort = 1u << 15,
    kPushLike = 1u << 16, // check box drawn as a button that stays pressed while checked
};

// Dialog flags
enum : std::uint32_t {
    kNoCaption = 1u << 0, // popup without a caption bar
    kModeless = 1u << 1,  // the owning class shows it without waiting
    kSystemMenu = 1u << 2,
};

// Positions and sizes are dialog units: x units are a quarter of the dialog font's average
// character width, y units an eighth of its height.
struct Control {
    int id;
    ControlKind kind;
    const char* text;
    int x, y, w, h;
    std::uint32_t flags;
};

struct Dialog {
    int id;
    const char* caption;
    int x, y, w, h;
    const char* font;
    int fontSize;
    const Control* controls;
    int count;
    std::uint32_t flags;
};

// Pictures are XPM text: "w h colours 1", the colour lines, then h rows of w characters.
struct Picture {
    const char* name;
    const char* const* xpm;
    int lineCount;
};

struct Tables {
    std::uint32_t magic;
    int formatVersion;
    const StringEntry* strings;
    int stringCount;
    const Menu* menus;
    int menuCount;
    const Dialog* dialogs;
    int dialogCount;
    const Picture* pictures;
    int pictureCount;
};

inline const char* FindString(const Tables& t, int id) {
    for (int i = 0; i < t.stringCount; ++i)
        if (t.strings[i].id == id) return t.strings[i].text;
    return nullptr;
}

inline const Menu* FindMenu(const Tables& t, int id) {
    for (int i = 0; i < t.menuCount; ++i)
        if (t.menus[i].id == id) return &t.menus[i];
    return nullptr;
}

inline const Dialog* FindDialog(const Tables& t, int id) {
    for (int i = 0; i < t.dialogCount; ++i)
        if (t.dialogs[i].id == id) return &t.dialogs[i];
    return nullptr;
}

inline const Picture* FindPicture(const Tables& t, const char* name) {
    for (int i = 0; i < t.pictureCount; ++i)
        if (std::strcmp(t.pictures[i].name, name) == 0) return &t.pictures[i];
    return nullptr;
}

} // namespace vdxres

extern "C" {
extern const vdxres::Tables kelmora_vdxres;
}
