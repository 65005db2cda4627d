// The program's own pictures, drawn here rather than shipped as files: tool-bar glyphs, the logo
// and the two contact pictures of the contact dialog.
#include "gui/pictures.h"
#include "gui/surface.h"
#include "res/own/ladder_pointers.h"
#include "res/own/own_templates.h"

#include <string>

namespace own {

namespace {
using gui::Bitmap;
using gui::Color;
using gui::Surface;

// Background of every 24x24 tool-bar glyph, and also the body of Printer.
constexpr Color kFace = Color::Rgb(192, 192, 192);
constexpr Color kInk = Color::Rgb(0, 0, 0);
constexpr Color kBlue = Color::Rgb(0, 0, 160);
constexpr Color kRed = Color::Rgb(192, 0, 0);
constexpr Color kGreen = Color::Rgb(0, 128, 0);
constexpr Color kWhite = Color::Rgb(255, 255, 255);
constexpr Color kYellow = Color::Rgb(240, 200, 0);

// Sets an ink pen and no brush before draw, so a drawing function that fills must pick its own
// brush. A pen it changes stays only on this bitmap's surface.
Bitmap Glyph(void (*draw)(Surface&)) {
    Bitmap b(24, 24, kFace);
    Surface s(b);
    s.SetPen(kInk);
    s.SetNoBrush();
    draw(s);
    return b;
}

// A ladder tool: its label in the middle of the button face.
Bitmap LabelGlyph(const std::string& label) {
    Bitmap b(24, 24, kFace);
    Surface s(b);
    gui::Font f;
    f.face = "Arial";
    // Multi-letter labels such as Del. use the smaller size so they fit the 24-wide button.
    f.height = label.size() > 1 ? -10 : -15;
    f.weight = 700;
    s.SetFont(f);
    s.SetTextColor(kBlue);
    s.TextInRect({0, 0, 24, 24}, label, true);
    return b;
}

// Shared by Preview, which draws its lens over the page, and so by ICON3 as well.
void Page(Surface& s) {
    s.SetBrush(kWhite);
    s.Rectangle(5, 2, 19, 22);
    s.Line(8, 7, 16, 7);
    s.Line(8, 11, 16, 11);
    s.Line(8, 15, 16, 15);
}
void Folder(Surface& s) {
    s.SetBrush(kYellow);
    s.Rectangle(2, 7, 22, 20);
    s.Rectangle(2, 4, 10, 8);
}
void Disk(Surface& s) {
    s.SetBrush(kBlue);
    s.Rectangle(3, 3, 21, 21);
    s.SetBrush(kWhite);
    s.Rectangle(6, 3, 18, 10);
    s.Rectangle(7, 14, 17, 21);
}
void Printer(Surface& s) {
    s.SetBrush(kWhite);
    s.Rectangle(6, 2, 18, 10);
    s.SetBrush(kFace);
    s.Rectangle(2, 9, 22, 18);
    s.SetBrush(kWhite);
    s.Rectangle(6, 15, 18, 22);
}
void Preview(Surface& s) {
    Page(s);
    s.SetPen(kBlue, 2);
    s.Ellipse(10, 10, 19, 19);
    s.Line(18, 18, 22, 22);
}
void SymbolGlyph(Surface& s) {
    s.SetBrush(kWhite);
    s.Rectangle(2, 5, 22, 19);
    gui::Font f;
    f.face = "Arial";
    f.height = -10;
    f.weight = 700;
    s.SetFont(f);
    s.SetTextColor(kInk);
    s.TextInRect({2, 5, 22, 19}, "ab", true);
}
void LinkGlyph(Surface& s) {
    s.SetBrush(kFace);
    s.Rectangle(1, 6, 9, 18);
    s.Rectangle(15, 6, 23, 18);
    s.SetPen(kBlue, 2);
    s.Line(9, 12, 15, 12);
}
void Eye(Surface& s) {
    s.SetBrush(kWhite);
    s.Ellipse(2, 6, 22, 18);
    s.SetBrush(kBlue);
    s.Ellipse(8, 8, 16, 16);
}
void SimulatorGlyph(Surface& s) {
    s.SetBrush(kWhite);
    s.Rectangle(2, 3, 22, 17);
    s.SetPen(kGreen, 2);
    s.Line(5, 13, 9, 7);
    s.Line(9, 7, 13, 12);
    s.Line(13, 12, 19, 5);
    s.SetPen(kInk);
    s.Line(8, 20, 16, 20);
}
void RunGlyph(Surface& s) {
    s.SetPen(kGreen);
    s.SetBrush(kGreen);
    // Twelve vertical lines that shrink toward the right form a play triangle: i = 0 runs y 4..20
    // at x 6, and i = 11 runs y 9..15 at x 17.
    for (int i = 0; i < 12; ++i) s.Line(6 + i, 4 + i / 2, 6 + i, 20 - i / 2);
}
void StopGlyph(Surface& s) { s.FillRect({5, 5, 19, 19}, kRed); }
void QuitGlyph(Surface& s) {
    s.SetPen(kRed, 3);
    s.Line(5, 5, 19, 19);
    s.Line(19, 5, 5, 19);
}
void ReadGlyph(Surface& s) {
    s.SetBrush(kFace);
    s.Rectangle(2, 2, 12, 22);
    s.SetPen(kBlue, 2);
    s.Line(12, 12, 21, 12);
    s.Line(12, 12, 16, 8);
    s.Line(12, 12, 16, 16);
}
void WriteGlyph(Surface& s) {
    s.SetBrush(kFace);
    s.Rectangle(12, 2, 22, 22);
    s.SetPen(kRed, 2);
    s.Line(2, 12, 11, 12);
    s.Line(11, 12, 7, 8);
    s.Line(11, 12, 7, 16);
}
void HelpGlyph(Surface& s) {
    gui::Font f;
    f.face = "Arial";
    f.height = -18;
    f.weight = 700;
    s.SetFont(f);
    s.SetTextColor(kBlue);
    s.TextInRect({0, 0, 24, 24}, "?", true);
}

// The contact pictures of the contact dialog: normally open and normally closed.
Bitmap ContactPicture(bool negated) {
    // Two wires meet two upright plates, leaving a gap from x 18 to 30; the normally closed
    // picture adds a slash from (33, 3) to (15, 21) across both plates.
    Bitmap b(48, 24, Color::Rgb(255, 255, 255));
    Surface s(b);
    s.SetPen(kInk, 2);
    s.Line(0, 12, 18, 12);
    s.Line(30, 12, 48, 12);
    s.Line(18, 3, 18, 21);
    s.Line(30, 3, 30, 21);
    if (negated) s.Line(33, 3, 15, 21);
    return b;
}

// A rung between two rails: a contact and a coil, in the logo's colours.
void Rung(Surface& s, int left, int right, int top, int bottom) {
    // Positions are tenths of the width. In ProgramIcon, left 4 and right 27 give w 23 and mid 16,
    // plates at x 10 and 13, and the coil circle from 17 to 27, which leaves the last wire with no
    // length.
    const int mid = (top + bottom) / 2;
    const int w = right - left;
    // Rung sets its own pen but not the brush; the caller clears the brush so the coil circle
    // stays hollow.
    s.SetPen(kWhite, 2);
    s.Line(left, top, left, bottom);
    s.Line(right, top, right, bottom);
    s.Line(left, mid, left + w * 3 / 10, mid);
    s.Line(left + w * 3 / 10, mid - 5, left + w * 3 / 10, mid + 5);
    s.Line(left + w * 4 / 10, mid - 5, left + w * 4 / 10, mid + 5);
    s.Line(left + w * 4 / 10, mid, left + w * 6 / 10, mid);
    s.Ellipse(left + w * 6 / 10, mid - 5, left + w * 6 / 10 + 10, mid + 5);
    s.Line(left + w * 6 / 10 + 10, mid, right, mid);
}

// Icon 1, the frame's: the logo's rung on its blue.
Bitmap ProgramIcon() {
    Bitmap b(32, 32, Color::Rgb(0, 0, 96));
    Surface s(b);
    s.SetNoBrush();
    Rung(s, 4, 27, 5, 27);
    // Comes after Rung, because Rung leaves a white pen behind.
    s.SetPen(kYellow, 2);
    s.Line(4, 3, 28, 3);
    return b;
}

// Icon 2, a document's: the rung on a page.
Bitmap DocumentIcon() {
    Bitmap b(32, 32, Color::Rgb(0, 0, 96));
    Surface s(b);
    s.SetPen(kInk);
    s.SetBrush(kWhite);
    s.Rectangle(5, 2, 27, 30);
    s.SetNoBrush();
    s.SetPen(kBlue, 2);
    // A smaller rung drawn line by line rather than through Rung: rails at x 9 and 23, contact
    // plates at 13 and 16, and no coil.
    s.Line(9, 8, 9, 24);
    s.Line(23, 8, 23, 24);
    s.Line(9, 16, 13, 16);
    s.Line(13, 12, 13, 20);
    s.Line(16, 12, 16, 20);
    s.Line(16, 16, 23, 16);
    return b;
}

// The 360x180 start picture: a frame, a rung laid out by hand at this size, and the name and
// version lines in boxes below the rung.
Bitmap Logo() {
    Bitmap b(360, 180, Color::Rgb(0, 0, 96));
    Surface s(b);
    s.SetPen(kYellow, 3);
    s.SetNoBrush();
    s.Rectangle(10, 10, 350, 170);
    // A small ladder rung as the program's sign.
    s.SetPen(kWhite, 2);
    s.Line(40, 40, 40, 140);
    s.Line(320, 40, 320, 140);
    s.Line(40, 70, 120, 70);
    s.Line(120, 58, 120, 82);
    s.Line(136, 58, 136, 82);
    s.Line(136, 70, 250, 70);
    s.Ellipse(250, 58, 274, 82);
    s.Line(274, 70, 320, 70);
    gui::Font f;
    f.face = "Times New Roman";
    f.height = -30;
    f.weight = 700;
    s.SetFont(f);
    s.SetTextColor(kYellow);
    s.TextInRect({10, 90, 350, 130}, "VELDRIX KELMORA", true);
    f.height = -16;
    f.weight = 400;
    s.SetFont(f);
    s.SetTextColor(kWhite);
    s.TextInRect({10, 130, 350, 155}, "Ver:1.1", true);
    return b;
}
} // namespace

// Registers everything under string names: numbered glyphs under their decimal id, such as "296",
// then the named pictures, then the ladder pointers and cells through RegisterLadderPictures.
void RegisterOwnPictures() {
    using gui::RegisterPicture;
    struct {
        int id;
        void (*draw)(Surface&);
    } const mainGlyphs[] = {
        {1, Page},  {2, Folder},         {3, Disk},     {4, Printer},  {5, Preview},
        {9, SymbolGlyph}, {296, LinkGlyph}, {10, Eye}, {11, SimulatorGlyph}, {12, RunGlyph},
        {13, StopGlyph}, {293, QuitGlyph}, {14, ReadGlyph}, {15, WriteGlyph}, {16, HelpGlyph},
    };
    // Each id becomes the picture's name through std::to_string, so 12 is registered as "12".
    for (const auto& g : mainGlyphs) RegisterPicture(std::to_string(g.id), Glyph(g.draw));
    // Ladder tool buttons show only their letter, drawn by LabelGlyph, under the same numeric
    // naming.
    struct {
        int id;
        const char* label;
    } const ladderGlyphs[] = {
        {17, "I"}, {18, "Q"}, {19, "M"}, {20, "T"}, {21, "C"}, {23, "G"}, {294, "H"},
        {295, "F"}, {24, "D"}, {26, "A"}, {27, "L"}, {28, "Del."}, {29, "Ins."}, {290, "N"},
    };
    for (const auto& g : ladderGlyphs) RegisterPicture(std::to_string(g.id), LabelGlyph(g.label));
    RegisterPicture("STR", ContactPicture(false));
    RegisterPicture("STRNOT", ContactPicture(true));
    RegisterPicture("STARTLOGO", Logo());
    RegisterPicture("ICON1", ProgramIcon());
    RegisterPicture("ICON2", DocumentIcon());
    // Icon 3, the preview window's small icon, is its tool-bar picture.
    RegisterPicture("ICON3", Glyph(Preview));
    // Also registers the ladder window's 36 pointers and its cells under "288" and "289".
    RegisterLadderPictures();
}

} // namespace own
