// Virtual-key numbers the windows work with (the drives' tools always used these numbers).
#pragma once

namespace gui::vk {
inline constexpr int Back = 8;
inline constexpr int Tab = 9;
inline constexpr int Return = 13;
inline constexpr int Shift = 16;
inline constexpr int Control = 17;
inline constexpr int Menu = 18;
inline constexpr int Escape = 27;
inline constexpr int Space = 32;
inline constexpr int Prior = 33; // Page Up
inline constexpr int Next = 34;  // Page Down
inline constexpr int End = 35;
inline constexpr int Home = 36;
inline constexpr int Left = 37;
inline constexpr int Up = 38;
inline constexpr int Right = 39;
inline constexpr int Down = 40;
inline constexpr int Insert = 45;
inline constexpr int Delete = 46;
// '0'..'9' are 48..57 and 'A'..'Z' are 65..90.
inline constexpr int Add = 107;      // + of the number pad
inline constexpr int Subtract = 109; // - of the number pad
inline constexpr int F1 = 112;
inline constexpr int F2 = 113;
inline constexpr int F4 = 115;
inline constexpr int OemPlus = 187;  // the =/+ key
inline constexpr int OemMinus = 189; // the -/_ key
} // namespace gui::vk

namespace gui {
// The modifier keys held at one key event, as that event reports them. Windows take them from
// each event rather than remembering key-downs: a key-up that went to a dialog in between would
// otherwise leave a modifier "held" for good.
struct KeyModifiers {
    bool ctrl = false;
    bool shift = false;
};

// The virtual-key number of a key of the platform's toolkit; 0 when it has none.
int VirtualKeyOf(int toolkitKey);
} // namespace gui
