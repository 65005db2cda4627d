/*
 * Wraps GDI drawing for the gui layer. Bitmap owns a 32-bit top-down DIB section whose pixels are
 * read and written directly through bits. Surface draws into a device context: either a
 * SurfaceImpl that a painter sets up and lends it, or a memory DC it creates over a Bitmap and
 * tears down itself. Each pen, brush and font setter creates a GDI object, selects it and deletes
 * the one it replaces, and End deletes whatever is left after restoring the saved DC state. Drawn
 * texts can be copied into a caller's vector and into the Host's list as they are drawn.
 */
#include "gui/surface.h"

#include "gui/host.h"
#include "gui/win32/impl.h"

#include <algorithm>
#include <cstring>
#include <map>

namespace gui {

// ---- Bitmap ------------------------------------------------------------------------------------

BitmapImpl::~BitmapImpl() {
    // The bits pointer lives in the section's memory, so it becomes invalid together with this
    // handle.
    if (handle) DeleteObject(handle);
}

// Create resets to an empty bitmap first, so a zero, negative or failed size leaves handle null
// and width and height 0. For example, Create(0, 5) returns with IsNull() true.
void BitmapImpl::Create(int w, int h) {
    if (handle) DeleteObject(handle);
    handle = nullptr;
    bits = nullptr;
    width = height = 0;
    if (w <= 0 || h <= 0) return;
    BITMAPINFO bi{};
    bi.bmiHeader.biSize = sizeof bi.bmiHeader;
    bi.bmiHeader.biWidth = w;
    // With row 0 at the top, pixel (x, y) is bits[y * width + x].
    bi.bmiHeader.biHeight = -h; // top-down
    bi.bmiHeader.biPlanes = 1;
    // With 32 bits and BI_RGB, each pixel is one uint32 laid out as 0x00RRGGBB, and rows need no
    // padding.
    bi.bmiHeader.biBitCount = 32;
    bi.bmiHeader.biCompression = BI_RGB;
    void* p = nullptr;
    handle = CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &p, nullptr, 0);
    if (!handle) return;
    bits = static_cast<std::uint32_t*>(p);
    width = w;
    height = h;
}

Bitmap::Bitmap() : impl_(std::make_unique<BitmapImpl>()) {}

Bitmap::Bitmap(int width, int height, Color fill) : impl_(std::make_unique<BitmapImpl>()) {
    impl_->Create(width, height);
    // Packs the fill the same way as the pixels: Color{255, 128, 0} becomes 0x00FF8000, with the
    // top byte left 0.
    const std::uint32_t v = (std::uint32_t(fill.r) << 16) | (std::uint32_t(fill.g) << 8) | fill.b;
    // The fill is skipped when Create failed, so a null bitmap is never written.
    if (impl_->bits) std::fill(impl_->bits, impl_->bits + std::size_t(width) * std::size_t(height), v);
}

Bitmap::~Bitmap() = default;

// Gives the copy its own empty impl first, then reuses assignment to make a fresh section and copy
// the pixels.
Bitmap::Bitmap(const Bitmap& o) : impl_(std::make_unique<BitmapImpl>()) { *this = o; }

Bitmap& Bitmap::operator=(const Bitmap& o) {
    if (this == &o) return *this;
    // Flushes batched GDI drawing so the source's bits are complete before memcpy reads them.
    GdiFlush();
    impl_->Create(o.impl_->width, o.impl_->height);
    if (impl_->bits)
        std::memcpy(impl_->bits, o.impl_->bits, std::size_t(impl_->width) * std::size_t(impl_->height) * 4);
    return *this;
}

namespace {
// The colour names the program's pictures use besides #RRGGBB.
bool XpmColor(const std::string& colour, std::uint32_t& out, bool& transparent) {
    transparent = false;
    if (colour.empty()) return false;
    // Six hex digits are used as they are; twelve digits keep the high byte of each 16-bit
    // channel. For example, #FFFF80800000 gives 0xFF, 0x80 and 0x00, which is 0xFF8000. strtoull
    // stops at the first non-hex character, so a malformed value yields a partial number rather
    // than failure.
    if (colour[0] == '#') {
        const std::string hex = colour.substr(1);
        const unsigned long long v = std::strtoull(hex.c_str(), nullptr, 16);
        if (hex.size() == 12) // #RRRRGGGGBBBB
            out = std::uint32_t(((v >> 40) & 0xFF) << 16 | ((v >> 24) & 0xFF) << 8 | ((v >> 8) & 0xFF));
        else
            out = std::uint32_t(v & 0xFFFFFF);
        return true;
    }
    std::string name;
    // Lowercases the name so that the lookup ignores case.
    for (char c : colour) name += char(std::tolower(static_cast<unsigned char>(c)));
    static const std::map<std::string, std::uint32_t> names = {
        {"black", 0x000000}, {"white", 0xFFFFFF}, {"red", 0xFF0000}, {"green", 0x00FF00},
        {"blue", 0x0000FF}, {"yellow", 0xFFFF00}, {"cyan", 0x00FFFF}, {"magenta", 0xFF00FF},
        {"gray", 0xBEBEBE}, {"grey", 0xBEBEBE}, {"darkgray", 0xA9A9A9}, {"gray50", 0x7F7F7F},
        {"lightgray", 0xD3D3D3}, {"navy", 0x000080}, {"maroon", 0xB03060}, {"darkgreen", 0x006400},
    };
    // "none" is reported as transparent and also gets white as its pixel value.
    if (name == "none") {
        transparent = true;
        out = 0xFFFFFF;
        return true;
    }
    auto it = names.find(name);
    if (it == names.end()) return false;
    out = it->second;
    return true;
}
} // namespace

// The header line holds width, height, colour count and characters per pixel. Colour lines follow
// it, then one line per pixel row. A missing or malformed header returns the null default bitmap.
Bitmap Bitmap::FromXpm(const char* const* xpm) {
    Bitmap b;
    if (!xpm || !xpm[0]) return b;
    int w = 0, h = 0, colors = 0, cpp = 0;
    if (std::sscanf(xpm[0], "%d %d %d %d", &w, &h, &colors, &cpp) != 4 || w <= 0 || h <= 0 || cpp <= 0) return b;
    std::map<std::string, std::uint32_t> table;
    for (int i = 0; i < colors; ++i) {
        const std::string line = xpm[1 + i];
        if (int(line.size()) < cpp) return b;
        const std::string key = line.substr(0, std::size_t(cpp));
        // "<key> c <colour>" (other visuals before it are skipped).
        std::size_t c = line.find(" c ", std::size_t(cpp));
        if (c == std::string::npos) c = line.find("\tc ", std::size_t(cpp));
        std::string colour = c == std::string::npos ? std::string() : line.substr(c + 3);
        while (!colour.empty() && colour.back() == ' ') colour.pop_back();
        // Only the first word after "c" is kept, which drops any further visual keys on the same
        // line.
        if (auto space = colour.find(' '); space != std::string::npos) colour.resize(space);
        std::uint32_t v = 0;
        bool transparent = false;
        // An unknown or missing colour is stored as black.
        if (!XpmColor(colour, v, transparent)) v = 0;
        // When a key repeats, the later line wins.
        table[key] = v;
    }
    b.impl_->Create(w, h);
    if (!b.impl_->bits) return b;
    for (int y = 0; y < h; ++y) {
        const char* row = xpm[1 + colors + y];
        const std::size_t len = std::strlen(row);
        for (int x = 0; x < w; ++x) {
            std::uint32_t v = 0;
            // A row that is too short, or a key not in the table, leaves the pixel black. For
            // example, with cpp 2 and a row of 5 characters, x = 2 needs 6 characters and so stays
            // 0.
            if (std::size_t(x + 1) * std::size_t(cpp) <= len) {
                auto it = table.find(std::string(row + std::size_t(x) * std::size_t(cpp), std::size_t(cpp)));
                if (it != table.end()) v = it->second;
            }
            b.impl_->bits[std::size_t(y) * std::size_t(w) + std::size_t(x)] = v;
        }
    }
    return b;
}

// A bitmap is null when it was never created or when Create failed.
bool Bitmap::IsNull() const { return impl_->handle == nullptr; }
int Bitmap::Width() const { return impl_->width; }
int Bitmap::Height() const { return impl_->height; }

// ---- fonts -------------------------------------------------------------------------------------

namespace {
// Returning 0 stops the enumeration at the first matching face, after setting the flag.
int CALLBACK FoundFace(const LOGFONTW*, const TEXTMETRICW*, DWORD, LPARAM found) {
    *reinterpret_cast<bool*>(found) = true;
    return 0;
}

// Caches each answer, including misses, for the life of the process, so each face is enumerated at
// most once.
bool HasFace(const std::wstring& face) {
    static std::map<std::wstring, bool> known;
    auto it = known.find(face);
    if (it != known.end()) return it->second;
    LOGFONTW lf{};
    lf.lfCharSet = DEFAULT_CHARSET;
    // The name is cut to fit LF_FACESIZE; the zero-initialised struct keeps it terminated.
    wcsncpy(lf.lfFaceName, face.c_str(), LF_FACESIZE - 1);
    bool found = false;
    HDC dc = GetDC(nullptr);
    EnumFontFamiliesExW(dc, &lf, FoundFace, LPARAM(&found), 0);
    ReleaseDC(nullptr, dc);
    known[face] = found;
    return found;
}
} // namespace

// Returns the requested face if it is installed, otherwise the first installed face from its
// substitute list.
std::wstring InstalledFace(const std::string& face) {
    const std::wstring wanted = Wide(face);
    if (HasFace(wanted)) return wanted;
    // Faces drawn with the same advance widths, so that columns and fitted texts stay where they
    // are on a system that lacks the original (wine on a plain Linux desktop).
    static const std::map<std::wstring, std::vector<std::wstring>> sameMetrics = {
        {L"Courier New", {L"Liberation Mono", L"Cousine"}},
        {L"Arial", {L"Liberation Sans", L"Arimo"}},
        {L"Times New Roman", {L"Liberation Serif", L"Tinos"}},
        {L"MS Sans Serif", {L"Liberation Sans", L"Arimo", L"Tahoma"}},
    };
    auto it = sameMetrics.find(wanted);
    if (it != sameMetrics.end())
        for (const std::wstring& other : it->second)
            if (HasFace(other)) return other;
    // With no installed substitute, GDI's own font mapping chooses for the requested name.
    return wanted;
}

namespace {
// A height of 0 falls back to -12. The pitch and family follow "Courier" in the requested name,
// not in the substituted face.
HFONT MakeFont(const Font& font, int width = 0) {
    const std::wstring face = InstalledFace(font.face);
    // A negative height is the character height; a positive one the cell height.
    return CreateFontW(font.height == 0 ? -12 : font.height, width, 0, 0, font.weight, font.italic,
                       font.underline, FALSE, DEFAULT_CHARSET, OUT_TT_PRECIS, CLIP_DEFAULT_PRECIS,
                       ANTIALIASED_QUALITY,
                       (font.face.find("Courier") != std::string::npos ? FIXED_PITCH | FF_MODERN
                                                                       : VARIABLE_PITCH | FF_SWISS),
                       face.c_str());
}

// Selects the new object before deleting the old one, so the DC never holds a deleted object. The
// slot then owns the new object.
void Replace(HDC dc, HGDIOBJ& slot, HGDIOBJ next) {
    SelectObject(dc, next);
    if (slot) DeleteObject(slot);
    slot = next;
}
} // namespace

// ---- Surface -----------------------------------------------------------------------------------

void SurfaceImpl::Begin(HDC target) {
    // SaveDC lets End bring back whatever the target had selected. GM_ADVANCED is needed for the
    // world transform that SetZoom sets.
    dc = target;
    savedState = SaveDC(dc);
    SetGraphicsMode(dc, GM_ADVANCED);
    SetBkMode(dc, TRANSPARENT);
    SetTextAlign(dc, TA_TOP | TA_LEFT | TA_NOUPDATECP);
    // Stock objects start the pen, brush and font. They are never deleted, so the owned fields can
    // start null.
    SelectObject(dc, GetStockObject(BLACK_PEN));
    SelectObject(dc, GetStockObject(NULL_BRUSH));
    SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
}

void SurfaceImpl::End() {
    if (!dc) return;
    // Restoring first deselects the created pen, brush and font, which lets them be deleted.
    RestoreDC(dc, savedState);
    if (pen) DeleteObject(pen);
    if (brush) DeleteObject(brush);
    if (font) DeleteObject(font);
    pen = nullptr;
    brush = nullptr;
    font = nullptr;
    dc = nullptr;
}

Surface::Surface(SurfaceImpl* impl) : impl_(impl) {}

// Owns its memory DC and impl. The bitmap stays selected until the destructor puts back the DC's
// original bitmap.
Surface::Surface(Bitmap& target) : impl_(new SurfaceImpl), owns_(true) {
    impl_->memoryDc = CreateCompatibleDC(nullptr);
    impl_->oldBitmap = SelectObject(impl_->memoryDc, target.impl_->handle);
    impl_->Begin(impl_->memoryDc);
}

Surface::~Surface() {
    // Borrowed impls, as in PaintBuffered, are ended by their lender.
    if (!owns_) return;
    impl_->End();
    SelectObject(impl_->memoryDc, impl_->oldBitmap);
    DeleteDC(impl_->memoryDc);
    // Flushes batched drawing so it reaches the bitmap's bits before a caller reads them.
    GdiFlush();
    delete impl_;
}

// Widths above 1 use a geometric pen with square caps and miter joins, so thick lines meet
// cleanly. Width 0 or 1, and None, use a cosmetic pen. For example, width 3 with Dash gives
// PS_GEOMETRIC | PS_DASH.
void Surface::SetPen(Color color, int width, PenStyle style) {
    int s = PS_SOLID;
    switch (style) {
    case PenStyle::Dot: s = PS_DOT; break;
    case PenStyle::Dash: s = PS_DASH; break;
    case PenStyle::None: s = PS_NULL; break;
    default: break;
    }
    HPEN pen = nullptr;
    if (width > 1 && s != PS_NULL) {
        LOGBRUSH lb{BS_SOLID, ToRef(color), 0};
        pen = ExtCreatePen(DWORD(PS_GEOMETRIC | s | PS_ENDCAP_SQUARE | PS_JOIN_MITER), DWORD(width), &lb, 0, nullptr);
    } else {
        pen = CreatePen(s, width, ToRef(color));
    }
    // Goes through a HGDIOBJ slot because Replace takes a generic reference.
    HGDIOBJ slot = impl_->pen;
    Replace(impl_->dc, slot, pen);
    impl_->pen = HPEN(slot);
}

void Surface::SetBrush(Color color) {
    HGDIOBJ slot = impl_->brush;
    Replace(impl_->dc, slot, CreateSolidBrush(ToRef(color)));
    impl_->brush = HBRUSH(slot);
}

// The stock null brush goes in before the owned brush is deleted.
void Surface::SetNoBrush() {
    SelectObject(impl_->dc, GetStockObject(NULL_BRUSH));
    if (impl_->brush) DeleteObject(impl_->brush);
    impl_->brush = nullptr;
}

void Surface::SetFont(const Font& font) {
    HGDIOBJ slot = impl_->font;
    // A font made with a cell width advances exactly that much a character.
    Replace(impl_->dc, slot, MakeFont(font, font.width));
    impl_->font = HFONT(slot);
    // The bold flag is only carried into Host's recorded texts; weights of 600 and above count.
    impl_->bold = font.weight >= 600;
}

// The colour is only stored; Draw, TextInRect and TextFit apply it when they draw.
void Surface::SetTextColor(Color color) { impl_->textColor = ToRef(color); }

void Surface::SetBackground(Color color, bool opaque) {
    impl_->background = ToRef(color);
    impl_->opaque = opaque;
}

// Keeps the point for LineTo only; the DC's own current position is not touched.
void Surface::MoveTo(int x, int y) { impl_->current = POINT{x, y}; }

void Surface::LineTo(int x, int y) {
    Line(impl_->current.x, impl_->current.y, x, y);
    impl_->current = POINT{x, y};
}

void Surface::Line(int x1, int y1, int x2, int y2) {
    // GDI leaves the end point out; the other toolkits draw it, and the ladder's joints need it.
    int sx = x2 > x1 ? 1 : (x2 < x1 ? -1 : 0);
    const int sy = y2 > y1 ? 1 : (y2 < y1 ? -1 : 0);
    if (sx == 0 && sy == 0) sx = 1;
    MoveToEx(impl_->dc, x1, y1, nullptr);
    ::LineTo(impl_->dc, x2 + sx, y2 + sy);
}

// Uses the current pen for the outline and the current brush for the inside, so after SetNoBrush
// only the outline is drawn.
void Surface::Rectangle(int left, int top, int right, int bottom) { ::Rectangle(impl_->dc, left, top, right, bottom); }

// Uses a temporary brush, so the brush chosen with SetBrush is unaffected.
void Surface::FillRect(const Rect& r, Color color) {
    HBRUSH b = CreateSolidBrush(ToRef(color));
    RECT rc{r.left, r.top, r.right, r.bottom};
    ::FillRect(impl_->dc, &rc, b);
    DeleteObject(b);
}

void Surface::Ellipse(int left, int top, int right, int bottom) { ::Ellipse(impl_->dc, left, top, right, bottom); }

// Passing nullptr stops recording. The vector must outlive every draw made while it is set.
void Surface::RecordTexts(std::vector<DrawnText>* into) { impl_->drawnTexts = into; }

namespace {
// Host's copy also stores the pixel width measured with the font currently selected.
void Record(SurfaceImpl* s, int x, int y, const std::string& text) {
    if (s->drawnTexts) s->drawnTexts->push_back({x, y, text, FromRef(s->textColor)});
    Host& host = Host::Get();
    if (host.recordTexts) {
        const std::wstring w = Wide(text);
        SIZE extent{};
        GetTextExtentPoint32W(s->dc, w.c_str(), int(w.size()), &extent);
        host.texts.push_back({x, y, text, FromRef(s->textColor), s->bold, int(extent.cx)});
    }
}

// Applies the stored state on every call, because TextInRect leaves the background mode
// transparent.
void Draw(SurfaceImpl* s, int x, int y, const std::wstring& w) {
    ::SetTextColor(s->dc, s->textColor);
    SetBkColor(s->dc, s->background);
    SetBkMode(s->dc, s->opaque ? OPAQUE : TRANSPARENT);
    TextOutW(s->dc, x, y, w.c_str(), int(w.size()));
}
} // namespace

void Surface::Text(int x, int y, const std::string& text) {
    Record(impl_, x, y, text);
    Draw(impl_, x, y, Wide(text));
}

void Surface::TextInRect(const Rect& r, const std::string& text, bool center) {
    // Records the text at the rectangle's top-left corner, and only in the caller's vector, not in
    // Host's list.
    if (impl_->drawnTexts) impl_->drawnTexts->push_back({r.left, r.top, text, FromRef(impl_->textColor)});
    RECT rc{r.left, r.top, r.right, r.bottom};
    // An opaque background fills the whole rectangle, not just the text cell. The text is then
    // drawn transparently on one line, centred vertically.
    if (impl_->opaque) {
        HBRUSH b = CreateSolidBrush(impl_->background);
        ::FillRect(impl_->dc, &rc, b);
        DeleteObject(b);
    }
    ::SetTextColor(impl_->dc, impl_->textColor);
    SetBkMode(impl_->dc, TRANSPARENT);
    const std::wstring w = Wide(text);
    DrawTextW(impl_->dc, w.c_str(), int(w.size()), &rc,
              (center ? DT_CENTER : DT_LEFT) | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
}

Size Surface::TextExtent(const std::string& text) {
    const std::wstring w = Wide(text);
    SIZE s{};
    GetTextExtentPoint32W(impl_->dc, w.c_str(), int(w.size()), &s);
    // Empty text measures zero high, so the font's line height is used instead.
    if (text.empty()) {
        TEXTMETRICW tm{};
        GetTextMetricsW(impl_->dc, &tm);
        s.cy = tm.tmHeight;
    }
    return Size{s.cx, s.cy};
}

void Surface::TextFit(int x, int y, int width, const std::string& text) {
    const std::wstring w = Wide(text);
    SIZE natural{};
    GetTextExtentPoint32W(impl_->dc, w.c_str(), int(w.size()), &natural);
    // Text that fits, or a zero width on either side, is drawn normally through Text.
    if (natural.cx <= width || natural.cx <= 0 || width <= 0) {
        Text(x, y, text);
        return;
    }
    Record(impl_, x, y, text);
    // The same font, each character narrowed so that the whole text takes width.
    std::vector<INT> dx(w.size());
    int used = 0;
    for (std::size_t i = 0; i < w.size(); ++i) {
        SIZE upTo{};
        GetTextExtentPoint32W(impl_->dc, w.c_str(), int(i + 1), &upTo);
        // Each character ends at its scaled prefix width, rounded down, so the advances add up to
        // exactly width. For example, with natural 100, width 80 and prefixes 30, 60 and 100, the
        // ends are 24, 48 and 80, giving advances 24, 24 and 32.
        const int end = int(std::int64_t(upTo.cx) * width / natural.cx);
        dx[i] = end - used;
        used = end;
    }
    ::SetTextColor(impl_->dc, impl_->textColor);
    SetBkColor(impl_->dc, impl_->background);
    RECT rc{x, y, x + width, y + natural.cy};
    // When the surface is opaque, ETO_OPAQUE fills the fitted box with the background.
    ExtTextOutW(impl_->dc, x, y, impl_->opaque ? ETO_OPAQUE : 0, &rc, w.c_str(), UINT(w.size()), dx.data());
}

// In And mode, white bitmap pixels leave the destination as it is and black ones clear it;
// otherwise the bitmap is copied.
void Surface::DrawBitmap(int x, int y, const Bitmap& bitmap, BitmapMode mode) {
    if (bitmap.IsNull()) return;
    GdiFlush();
    HDC memory = CreateCompatibleDC(impl_->dc);
    HGDIOBJ old = SelectObject(memory, bitmap.impl_->handle);
    BitBlt(impl_->dc, x, y, bitmap.Width(), bitmap.Height(), memory, 0, 0, mode == BitmapMode::And ? SRCAND : SRCCOPY);
    SelectObject(memory, old);
    DeleteDC(memory);
}

// ANDs a solid colour into the rectangle: white leaves it unchanged, and other colours mask out
// channels.
void Surface::AndRect(const Rect& r, Color color) {
    HBRUSH b = CreateSolidBrush(ToRef(color));
    HGDIOBJ old = SelectObject(impl_->dc, b);
    PatBlt(impl_->dc, r.left, r.top, r.Width(), r.Height(), 0x00A000C9); // destination AND pattern
    SelectObject(impl_->dc, old);
    DeleteObject(b);
}

void Surface::SetZoom(double zoom, int dx, int dy) {
    // Maps (x, y) to (x·zoom + dx, y·zoom + dy), so zoom 2 with offset 5 sends (10,10) to (25,25).
    XFORM x{float(zoom), 0, 0, float(zoom), float(dx), float(dy)};
    SetWorldTransform(impl_->dc, &x);
}

void Surface::ClearZoom() { ModifyWorldTransform(impl_->dc, nullptr, MWT_IDENTITY); }

void Surface::SetClip(const Rect& r) {
    // Clip regions are in device pixels; the rectangle is in the drawing's own.
    POINT p[2] = {{r.left, r.top}, {r.right, r.bottom}};
    // LPtoDP applies the world transform too, so with zoom 2 the rectangle (0,0,50,50) becomes a
    // 100-pixel square plus the offset.
    LPtoDP(impl_->dc, p, 2);
    HRGN rgn = CreateRectRgn(p[0].x, p[0].y, p[1].x, p[1].y);
    SelectClipRgn(impl_->dc, rgn);
    // The DC keeps its own copy of the region, so ours is deleted at once.
    DeleteObject(rgn);
}

// A null region removes clipping.
void Surface::ClearClip() { SelectClipRgn(impl_->dc, nullptr); }

} // namespace gui
