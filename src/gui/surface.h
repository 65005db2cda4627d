// A drawing surface: the same calls draw on the screen, the printer and the print preview.
#pragma once

#include "gui/types.h"

#include <memory>
#include <string>
#include <vector>

namespace gui {

struct SurfaceImpl;
struct BitmapImpl;

enum class PenStyle { Solid, Dot, Dash, None };
enum class BitmapMode { Copy, And };

struct Font {
    std::string face = "MS Sans Serif";
    int height = 14; // pixels (negative: character height, as the old fonts took it)
    int weight = 400;
    bool italic = false;
    bool underline = false;
    int width = 0; // pixels per character; 0 keeps the face's own width
};

// A picture in memory: the program's own pictures and those of the resource library.
class Bitmap {
public:
    Bitmap();
    Bitmap(int width, int height, Color fill);
    ~Bitmap();
    Bitmap(const Bitmap&);
    Bitmap& operator=(const Bitmap&);
    static Bitmap FromXpm(const char* const* xpm);
    bool IsNull() const;
    int Width() const;
    int Height() const;
    BitmapImpl* Impl() const { return impl_.get(); }

private:
    std::unique_ptr<BitmapImpl> impl_;
    friend class Surface;
};

// A text as it was drawn: what a person reads where, for tests of what a window shows.
struct DrawnText {
    int x = 0, y = 0;
    std::string text;
    Color color;
};

class Surface {
public:
    explicit Surface(SurfaceImpl* impl);
    // Draws onto a bitmap.
    explicit Surface(Bitmap& target);
    ~Surface();
    Surface(const Surface&) = delete;
    Surface& operator=(const Surface&) = delete;

    void SetPen(Color color, int width = 1, PenStyle style = PenStyle::Solid);
    void SetBrush(Color color);
    void SetNoBrush();
    void SetFont(const Font& font);
    void SetTextColor(Color color);
    void SetBackground(Color color, bool opaque);

    void MoveTo(int x, int y);
    void LineTo(int x, int y);
    void Line(int x1, int y1, int x2, int y2);
    void Rectangle(int left, int top, int right, int bottom); // pen outline, brush inside
    void FillRect(const Rect& r, Color color);
    void Ellipse(int left, int top, int right, int bottom);
    void Text(int x, int y, const std::string& text); // top-left at (x, y)
    void TextInRect(const Rect& r, const std::string& text, bool center);
    Size TextExtent(const std::string& text);
    // Text that must stay within width: narrowed as far as it needs, never cut.
    void TextFit(int x, int y, int width, const std::string& text);
    void DrawBitmap(int x, int y, const Bitmap& bitmap, BitmapMode mode = BitmapMode::Copy);
    // Colours of the rectangle are ANDed with the colour: the old way of tinting a selection.
    void AndRect(const Rect& r, Color color);
    void SetClip(const Rect& r);
    void ClearClip();
    // Everything drawn afterwards is scaled by zoom, then moved by (dx, dy) device pixels.
    void SetZoom(double zoom, int dx, int dy);
    void ClearZoom();

    // From now on every text drawn is also appended to into (nullptr: no longer).
    void RecordTexts(std::vector<DrawnText>* into);

    SurfaceImpl* Impl() const { return impl_; }

private:
    SurfaceImpl* impl_;
    bool owns_ = false;
};

} // namespace gui
