// The ladder window's pointer shapes and its two cell pictures. A pointer is an arrow with the
// tool's letter beside it; a negated contact adds a slash, a coil tool a circle, a refused cell a
// red bar.
#include "gui/pictures.h"
#include "gui/surface.h"
#include "res/own/ladder_pointers.h"

#include <string>

namespace own {

namespace {
using gui::Bitmap;
using gui::Color;
using gui::Surface;

// Background of every pointer bitmap and the colour passed to RegisterPointer, so the untouched
// parts of the 32x32 square are the ones that show through.
constexpr Color kKey = Color::Rgb(255, 0, 255); // shows through
constexpr Color kInk = Color::Rgb(0, 0, 0);
constexpr Color kPaper = Color::Rgb(255, 255, 255);
constexpr Color kBlue = Color::Rgb(0, 0, 200);
constexpr Color kRed = Color::Rgb(220, 0, 0);

// Selects the extra stroke Pointer draws over the label: none, a slash, a circle, or two red
// crossing lines.
enum class Mark { None, Negated, Coil, Refused };

void Arrow(Surface& s) {
    s.SetPen(kInk);
    s.SetBrush(kPaper);
    // A small arrow with its tip at the hot spot (0, 0).
    s.Line(0, 0, 0, 12);
    s.Line(0, 12, 3, 9);
    s.Line(3, 9, 6, 14);
    s.Line(6, 14, 8, 13);
    s.Line(8, 13, 5, 8);
    s.Line(5, 8, 9, 8);
    s.Line(9, 8, 0, 0);
    // Fills the arrow's interior row by row with ink: row y runs from x 1 to 1 + (y - 1) * 8 / 9,
    // so row 2 is a single dot and row 8 reaches x 7.
    for (int y = 2; y < 9; ++y) s.Line(1, y, 1 + (y - 1) * 8 / 9, y);
}

Bitmap Pointer(const std::string& label, Mark mark) {
    Bitmap b(32, 32, kKey);
    Surface s(b);
    Arrow(s);
    if (!label.empty()) {
        gui::Font f;
        f.face = "Arial";
        // Labels of more than one letter, such as Del and Ins, get the smaller size so they fit
        // the box from x 12 to 31.
        f.height = label.size() > 1 ? -9 : -13;
        f.weight = 700;
        s.SetFont(f);
        s.SetTextColor(mark == Mark::Refused ? Color::Rgb(128, 128, 128) : kBlue);
        s.SetBackground(kPaper, true);
        s.TextInRect({12, 12, 31, 29}, label, true);
    }
    switch (mark) {
    case Mark::Negated:
        s.SetPen(kBlue, 2);
        s.Line(27, 13, 15, 28);
        break;
    case Mark::Coil:
        s.SetPen(kBlue, 1);
        s.SetNoBrush();
        s.Ellipse(12, 11, 31, 30);
        break;
    case Mark::Refused:
        s.SetPen(kRed, 2);
        s.Line(13, 13, 30, 30);
        s.Line(30, 13, 13, 30);
        break;
    case Mark::None: break;
    }
    return b;
}
} // namespace

void RegisterLadderPictures() {
    static const char* const labels[] = {"I", "Q", "M", "T", "C", "G", "H", "F", "D",
                                         "A", "L", "Del", "Ins", "N"};
    // Hot spot (0, 0) is the tip of the arrow that Arrow draws.
    gui::RegisterPointer(lpointer::Plain, Pointer("", Mark::None), 0, 0, kKey);
    // Tool t takes labels[t - 1], so t = 12 gives Del at number 13, and the loop fills 2..15.
    for (int t = 1; t <= 14; ++t)
        gui::RegisterPointer(lpointer::FirstTool + t - 1, Pointer(labels[t - 1], Mark::None), 0, 0, kKey);
    for (int t = 1; t <= 9; ++t)
        gui::RegisterPointer(lpointer::FirstNegated + t - 1, Pointer(labels[t - 1], Mark::Negated), 0, 0, kKey);
    // Coil tools start at t = 2, so Q goes to FirstCoil and F ends at 31. With 16..24 above and
    // 32..36 below, each number 1..36 is registered once.
    for (int t = 2; t <= 8; ++t)
        gui::RegisterPointer(lpointer::FirstCoil + t - 2, Pointer(labels[t - 1], Mark::Coil), 0, 0, kKey);
    gui::RegisterPointer(lpointer::RefusedContact, Pointer("I", Mark::Refused), 0, 0, kKey);
    gui::RegisterPointer(lpointer::RefusedWire, Pointer("A", Mark::Refused), 0, 0, kKey);
    gui::RegisterPointer(lpointer::RefusedDelete, Pointer("Del", Mark::Refused), 0, 0, kKey);
    gui::RegisterPointer(lpointer::RefusedInsert, Pointer("Ins", Mark::Refused), 0, 0, kKey);
    gui::RegisterPointer(lpointer::Refused, Pointer("", Mark::Refused), 0, 0, kKey);

    gui::RegisterPicture(kPictureWhiteCell, Bitmap(60, 60, kPaper));
    gui::RegisterPicture(kPictureTealCell, Bitmap(60, 60, Color::Rgb(0, 128, 128)));
}

} // namespace own
