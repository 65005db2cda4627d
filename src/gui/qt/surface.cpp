/*
 * Implements the drawing surface and the in-memory bitmap on top of a QPainter held in a
 * SurfaceImpl, so painting a window and drawing into a bitmap use the same calls. A Surface either
 * borrows a SurfaceImpl whose painter its creator owns, as a paint event does, or, when built on a
 * Bitmap, creates its own painter on the bitmap's image and deletes both when it is destroyed.
 * Pen, brush and font go straight to the painter. Text colour, background and opacity are kept in
 * SurfaceImpl and only the text calls apply them. Drawn texts can also be logged to a vector set
 * by RecordTexts, and Text and TextFit also log to the host's list while it records texts.
 */
#include "gui/surface.h"

#include "gui/host.h"
#include "gui/qt/impl.h"

#include <QFontMetrics>
#include <QFontMetricsF>

namespace gui {

Bitmap::Bitmap() : impl_(std::make_unique<BitmapImpl>()) {}
Bitmap::Bitmap(int width, int height, Color fill) : impl_(std::make_unique<BitmapImpl>()) {
    // RGB32 has no alpha channel, so every pixel starts as the opaque fill colour.
    impl_->image = QImage(width, height, QImage::Format_RGB32);
    impl_->image.fill(ToQ(fill));
}
Bitmap::~Bitmap() = default;
// Each Bitmap gets its own BitmapImpl. QImage shares the pixel data until one side writes to it.
Bitmap::Bitmap(const Bitmap& o) : impl_(std::make_unique<BitmapImpl>(*o.impl_)) {}
Bitmap& Bitmap::operator=(const Bitmap& o) {
    *impl_ = *o.impl_;
    return *this;
}
Bitmap Bitmap::FromXpm(const char* const* xpm) {
    Bitmap b;
    // A null xpm leaves the image as the default BitmapImpl has it.
    if (xpm) b.impl_->image = QImage(xpm);
    return b;
}
bool Bitmap::IsNull() const { return impl_->image.isNull(); }
int Bitmap::Width() const { return impl_->image.width(); }
int Bitmap::Height() const { return impl_->image.height(); }

Surface::Surface(SurfaceImpl* impl) : impl_(impl) {}

Surface::Surface(Bitmap& target) : impl_(new SurfaceImpl), owns_(true) {
    // The painter stays active on the bitmap's image until this Surface is destroyed, so the
    // bitmap must outlive the surface.
    impl_->painter = new QPainter(&target.impl_->image);
}

Surface::~Surface() {
    // Only a surface built on a bitmap owns its painter and impl. One built from a borrowed
    // SurfaceImpl leaves both to its creator.
    if (owns_) {
        delete impl_->painter;
        delete impl_;
    }
}

void Surface::SetPen(Color color, int width, PenStyle style) {
    // Solid and any other value fall through to Qt::SolidLine.
    Qt::PenStyle s = Qt::SolidLine;
    switch (style) {
    case PenStyle::Dot: s = Qt::DotLine; break;
    case PenStyle::Dash: s = Qt::DashLine; break;
    case PenStyle::None: s = Qt::NoPen; break;
    default: break;
    }
    // Square caps carry each line half a pen width past its end points, and miter joins keep
    // corners sharp.
    QPen pen(ToQ(color), width, s, Qt::SquareCap, Qt::MiterJoin);
    impl_->painter->setPen(pen);
}

void Surface::SetBrush(Color color) { impl_->painter->setBrush(ToQ(color)); }
void Surface::SetNoBrush() { impl_->painter->setBrush(Qt::NoBrush); }

namespace {
// Narrows or widens the face so that a character advances exactly width pixels, as a font made
// with a fixed cell width does: columns of text then line up with the drawing's grid.
void FitCharacterWidth(QFont& f, int width) {
    // The advance of '0' serves as the reference cell width.
    const qreal natural = QFontMetricsF(f).horizontalAdvance(QLatin1Char('0'));
    // A face that reports no advance is left unchanged, which also avoids dividing by zero.
    if (natural <= 0) return;
    // Stretch is a percentage of the natural width, clamped to 1..4000. For example, a natural
    // width of 8 px and a target of 10 px gives 125.
    f.setStretch(qBound(1, qRound(width * 100.0 / natural), 4000));
    // Measured again because the rounded stretch seldom lands exactly on the target.
    const qreal stretched = QFontMetricsF(f).horizontalAdvance(QLatin1Char('0'));
    // Stretch comes in whole percent: spacing takes up what is left.
    if (stretched != width) f.setLetterSpacing(QFont::AbsoluteSpacing, width - stretched);
}
} // namespace

void Surface::SetFont(const Font& font) {
    QFont f(ToQ(font.face));
    // A negative height is the character height; a positive one the cell height.
    const int h = font.height < 0 ? -font.height : (font.height * 7 + 4) / 8;
    f.setPixelSize(h > 0 ? h : 12);
    // 700 and above is bold, 600 to 699 is demibold, and anything lower is normal.
    f.setWeight(font.weight >= 700 ? QFont::Bold : (font.weight >= 600 ? QFont::DemiBold : QFont::Normal));
    f.setItalic(font.italic);
    f.setUnderline(font.underline);
    const bool courier = font.face.find("Courier") != std::string::npos;
    f.setStyleHint(courier ? QFont::Monospace
                   : font.face.find("Times") != std::string::npos ? QFont::Serif
                                                                  : QFont::SansSerif);
    // The metric twin where the face itself is missing, rather than whatever mono face comes first.
    if (courier) f.setFamilies({ToQ(font.face), QStringLiteral("Liberation Mono")});
    // A width of 0 keeps the face's own advance.
    if (font.width > 0) FitCharacterWidth(f, font.width);
    impl_->painter->setFont(f);
}

// The colour is only stored here. Text, TextInRect and TextFit apply it and leave the line pen
// alone.
void Surface::SetTextColor(Color color) { impl_->textColor = ToQ(color); }

void Surface::SetBackground(Color color, bool opaque) {
    impl_->background = ToQ(color);
    // When opaque is true, each text call first fills its box with the background colour.
    impl_->opaque = opaque;
}

// Draws nothing. It only sets the start point for the next LineTo.
void Surface::MoveTo(int x, int y) { impl_->current = QPoint(x, y); }

void Surface::LineTo(int x, int y) {
    impl_->painter->drawLine(impl_->current, QPoint(x, y));
    // The end point becomes the new start, so successive LineTo calls draw a connected polyline.
    impl_->current = QPoint(x, y);
}

void Surface::Line(int x1, int y1, int x2, int y2) { impl_->painter->drawLine(x1, y1, x2, y2); }

void Surface::Rectangle(int left, int top, int right, int bottom) {
    // Right and bottom are exclusive. A stroked QPainter rectangle is one pixel larger than its
    // size, so subtracting 1 keeps the outline inside: 10,10,20,20 covers pixels 10 to 19.
    impl_->painter->drawRect(left, top, right - left - 1, bottom - top - 1);
}

void Surface::FillRect(const Rect& r, Color color) {
    // Fills exactly Width() by Height() pixels and does not use the pen or the brush.
    impl_->painter->fillRect(r.left, r.top, r.Width(), r.Height(), ToQ(color));
}

void Surface::Ellipse(int left, int top, int right, int bottom) {
    // Same exclusive right and bottom edges as Rectangle.
    impl_->painter->drawEllipse(left, top, right - left - 1, bottom - top - 1);
}

// The vector is not owned and must stay valid for as long as it is set.
void Surface::RecordTexts(std::vector<DrawnText>* into) { impl_->drawnTexts = into; }

namespace {
Color FromQColor(const QColor& c) { return Color::Rgb(c.red(), c.green(), c.blue()); }
} // namespace

void Surface::Text(int x, int y, const std::string& text) {
    // The logged colour is the text colour, and the position is the requested top-left corner.
    if (impl_->drawnTexts) impl_->drawnTexts->push_back({x, y, text, FromQColor(impl_->textColor)});
    QPainter* p = impl_->painter;
    const QString s = ToQ(text);
    QFontMetrics fm(p->font());
    // The background box is the string's advance by the font's line height, starting at the
    // top-left corner.
    if (impl_->opaque) p->fillRect(x, y, fm.horizontalAdvance(s), fm.height(), impl_->background);
    // The pen is swapped for the text colour and restored afterwards, so line drawing keeps its
    // own pen.
    const QPen old = p->pen();
    p->setPen(impl_->textColor);
    // Qt draws text from the baseline, so adding the ascent puts the top of the text at y.
    p->drawText(x, y + fm.ascent(), s);
    p->setPen(old);
    Host& host = Host::Get();
    // The host's record also keeps whether the font is bold and the advance width.
    if (host.recordTexts) {
        const QColor c = impl_->textColor;
        host.texts.push_back(
            {x, y, text, Color::Rgb(c.red(), c.green(), c.blue()), p->font().bold(), fm.horizontalAdvance(s)});
    }
}

void Surface::TextInRect(const Rect& r, const std::string& text, bool center) {
    // Logged at the rectangle's top-left corner. Unlike Text, this call does not add to the host's
    // list.
    if (impl_->drawnTexts) impl_->drawnTexts->push_back({r.left, r.top, text, FromQColor(impl_->textColor)});
    QPainter* p = impl_->painter;
    // With opaque set, the whole rectangle is filled, not just the text's box.
    if (impl_->opaque) p->fillRect(r.left, r.top, r.Width(), r.Height(), impl_->background);
    const QPen old = p->pen();
    p->setPen(impl_->textColor);
    // The text is always centred vertically, and horizontally either centred or left-aligned.
    p->drawText(QRect(r.left, r.top, r.Width(), r.Height()),
                (center ? Qt::AlignHCenter : Qt::AlignLeft) | Qt::AlignVCenter, ToQ(text));
    p->setPen(old);
}

Size Surface::TextExtent(const std::string& text) {
    QFontMetrics fm(impl_->painter->font());
    // Uses the same metrics as Text, so the returned size matches Text's opaque box.
    return Size{fm.horizontalAdvance(ToQ(text)), fm.height()};
}

void Surface::DrawBitmap(int x, int y, const Bitmap& bitmap, BitmapMode mode) {
    QPainter* p = impl_->painter;
    if (mode == BitmapMode::And) {
        const auto old = p->compositionMode();
        // Bitwise AND of source and destination: white pixels of the bitmap leave the destination
        // alone, black ones clear it.
        p->setCompositionMode(QPainter::RasterOp_SourceAndDestination);
        p->drawImage(x, y, bitmap.impl_->image);
        // The previous composition mode is restored so later drawing copies normally.
        p->setCompositionMode(old);
    } else {
        p->drawImage(x, y, bitmap.impl_->image);
    }
}

void Surface::AndRect(const Rect& r, Color color) {
    QPainter* p = impl_->painter;
    const auto old = p->compositionMode();
    // Each colour channel is ANDed. For example, a colour of (255,255,0) removes the blue channel
    // and keeps red and green.
    p->setCompositionMode(QPainter::RasterOp_SourceAndDestination);
    p->fillRect(r.left, r.top, r.Width(), r.Height(), ToQ(color));
    p->setCompositionMode(old);
}

void Surface::TextFit(int x, int y, int width, const std::string& text) {
    QPainter* p = impl_->painter;
    const QString s = ToQ(text);
    const QFontMetrics fm = p->fontMetrics();
    const int natural = fm.horizontalAdvance(s);
    // Text that already fits, and empty text or a non-positive width, are drawn plainly by Text,
    // which does its own logging.
    if (natural <= width || natural <= 0 || width <= 0) {
        Text(x, y, text);
        return;
    }
    // Recorded as any text is: what it says and where it starts.
    if (impl_->drawnTexts) impl_->drawnTexts->push_back({x, y, text, FromQColor(impl_->textColor)});
    Host& host = Host::Get();
    if (host.recordTexts) {
        const QColor c = impl_->textColor;
        host.texts.push_back({x, y, text, Color::Rgb(c.red(), c.green(), c.blue()), p->font().bold()});
    }
    p->save();
    p->translate(x, y);
    // Only the horizontal axis shrinks. For example, a natural width of 120 px in a width of 90 px
    // scales by 0.75, while the height stays the same.
    p->scale(static_cast<double>(width) / natural, 1.0);
    // Painted in scaled coordinates, so a box of natural width covers exactly width device pixels.
    if (impl_->opaque) p->fillRect(0, 0, natural, fm.height(), impl_->background);
    p->setPen(impl_->textColor);
    p->drawText(0, fm.ascent(), s);
    // Restoring undoes the translate, the scale and the pen change together.
    p->restore();
}

void Surface::SetZoom(double zoom, int dx, int dy) {
    // Translating and then scaling maps a point p to p*zoom + (dx, dy). Any earlier transform is
    // replaced, not combined.
    QTransform t;
    t.translate(dx, dy);
    t.scale(zoom, zoom);
    impl_->painter->setTransform(t);
}

// Back to the identity transform.
void Surface::ClearZoom() { impl_->painter->resetTransform(); }

// Replaces any earlier clip rather than intersecting with it.
void Surface::SetClip(const Rect& r) { impl_->painter->setClipRect(r.left, r.top, r.Width(), r.Height()); }
void Surface::ClearClip() { impl_->painter->setClipping(false); }

} // namespace gui
