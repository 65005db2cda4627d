// Small value types of the window layer.
#pragma once

#include <cstdint>
#include <string>

namespace gui {

struct Point {
    int x = 0, y = 0;
};

struct Size {
    int cx = 0, cy = 0;
};

struct Rect {
    int left = 0, top = 0, right = 0, bottom = 0;
    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
    bool Contains(Point p) const { return p.x >= left && p.x < right && p.y >= top && p.y < bottom; }
};

// 0x00BBGGRR would be the old habit; we keep plain RGB.
struct Color {
    std::uint8_t r = 0, g = 0, b = 0;
    static constexpr Color Rgb(int r, int g, int b) {
        return Color{std::uint8_t(r), std::uint8_t(g), std::uint8_t(b)};
    }
    bool operator==(const Color&) const = default;
};

// Message box buttons and icons, and the answers.
enum MessageFlags : unsigned {
    MbOk = 0x0,
    MbOkCancel = 0x1,
    MbYesNoCancel = 0x3,
    MbYesNo = 0x4,
    MbIconError = 0x10,
    MbIconQuestion = 0x20,
    MbIconWarning = 0x30,
    MbIconInformation = 0x40,
    // The button that Enter presses; without one of these it is the first button.
    MbDefaultNo = 0x100,     // Yes/No and Yes/No/Cancel
    MbDefaultCancel = 0x200, // Yes/No/Cancel and OK/Cancel
};

enum class Answer { Ok = 1, Cancel = 2, Yes = 6, No = 7 };

// The answer Enter gives to a message box of these flags.
Answer DefaultAnswer(unsigned flags);

// Dialog results used by the dialogs' buttons.
inline constexpr int IdOk = 1;
inline constexpr int IdCancel = 2;
inline constexpr int IdYes = 6;
inline constexpr int IdNo = 7;

} // namespace gui
