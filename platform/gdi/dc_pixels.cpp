// Where the device context's drawing lands: runs of pixels filled with a
// colour and a raster operation, on an image or through a painter.

#include "platform/gdi/dc.h"
#include "platform/gdi/dc_internal.h"

#include <QImage>
#include <QPainter>

#include <algorithm>

namespace {

// Binary operations that have a matching painter raster mode are mapped to it. Any other
// operation, R2_COPYPEN among them, draws the colour as the source, and FillRects substitutes a
// fixed colour for R2_BLACK and R2_WHITE.
QPainter::CompositionMode CompositionFor(int rop2)
{
    switch (rop2) {
    case R2_NOTMERGEPEN:
        return QPainter::RasterOp_NotSourceAndNotDestination;
    case R2_MASKNOTPEN:
        return QPainter::RasterOp_NotSourceAndDestination;
    case R2_NOTCOPYPEN:
        return QPainter::RasterOp_NotSource;
    case R2_MASKPENNOT:
        return QPainter::RasterOp_SourceAndNotDestination;
    case R2_NOT:
        return QPainter::RasterOp_NotDestination;
    case R2_XORPEN:
        return QPainter::RasterOp_SourceXorDestination;
    case R2_NOTMASKPEN:
        return QPainter::RasterOp_NotSourceOrNotDestination;
    case R2_MASKPEN:
        return QPainter::RasterOp_SourceAndDestination;
    case R2_NOTXORPEN:
        return QPainter::RasterOp_NotSourceXorDestination;
    case R2_MERGENOTPEN:
        return QPainter::RasterOp_NotSourceOrDestination;
    case R2_MERGEPENNOT:
        return QPainter::RasterOp_SourceOrNotDestination;
    case R2_MERGEPEN:
        return QPainter::RasterOp_SourceOrDestination;
    default:
        return QPainter::CompositionMode_Source;
    }
}

}  // namespace

// --- Pixel sinks -----------------------------------------------------------------

void TDC::FillRects(const QRect* rects, std::size_t count, unsigned color, int rop2)
{
    // R2_NOP leaves every pixel as it is, so nothing is drawn.
    if (count == 0 || rop2 == R2_NOP || target_ == Target::None)
        return;
    const QRegion& clip = EffectiveClip();
    if (clip.isEmpty())
        return;
    if (target_ == Target::Image) {
        // The image is addressed as 32-bit pixels, with the stride taken from bytesPerLine so that
        // any row padding is stepped over.
        const int stride = static_cast<int>(image_->bytesPerLine() / 4);
        QRgb* base = reinterpret_cast<QRgb*>(image_->bits());
        // Most of a figure drawn into a small area lies outside it: one test
        // against the clipping's bounds before its pieces. (Each pixel still
        // gets the operation once per rectangle over it, in any order: the
        // same colour and operation each time give the same pixel.)
        // Edges as half-open integer ranges, compared inline: a figure
        // drawn into a small area hands over many small rectangles.
        struct Box {
            int left, top, right, bottom;
        };
        const auto box = [](const QRect& r) { return Box{r.x(), r.y(), r.x() + r.width(), r.y() + r.height()}; };
        const Box bounds = box(clip.boundingRect());
        for (std::size_t i = 0; i < count; ++i) {
            const Box f = box(rects[i]);
            if (f.left >= bounds.right || f.right <= bounds.left || f.top >= bounds.bottom || f.bottom <= bounds.top)
                continue;
            // Each clip piece is cut against the figure in half-open terms. Example: a figure
            // spanning [10, 20) and a piece spanning [15, 30) overlap in columns 15 to 19.
            for (const QRect& piece : clip) {
                const Box c = box(piece);
                const int left = std::max(f.left, c.left);
                const int right = std::min(f.right, c.right);
                const int top = std::max(f.top, c.top);
                const int bottom = std::min(f.bottom, c.bottom);
                if (left >= right || top >= bottom)
                    continue;
                for (int y = top; y < bottom; ++y) {
                    QRgb* row = base + static_cast<std::ptrdiff_t>(y) * stride;
                    // Each row of the overlap takes the operation as one span.
                    ApplyRop2Span(row + left, right - left, color, rop2);
                }
            }
        }
        return;
    }
    // On painters the rectangles are cut to each clip piece here, and the painter's own clipping
    // is switched off, so the effective clip alone decides what is drawn.
    std::vector<QRect> clipped;
    clipped.reserve(count);
    for (const QRect& c : clip) {
        for (std::size_t i = 0; i < count; ++i) {
            const QRect r = rects[i] & c;
            if (!r.isEmpty())
                clipped.push_back(r);
        }
    }
    if (clipped.empty())
        return;
    // save and restore return the pen, brush, composition mode and clipping to what other drawing
    // had set.
    painter_->save();
    painter_->setClipping(false);
    painter_->setPen(Qt::NoPen);
    if (target_ == Target::RasterPainter) {
        QRgb c = color;
        // R2_BLACK and R2_WHITE ignore the pen colour; drawn as the source, the fixed colour is
        // the result.
        if (rop2 == R2_BLACK)
            c = 0xFF000000u;
        else if (rop2 == R2_WHITE)
            c = 0xFFFFFFFFu;
        painter_->setCompositionMode(CompositionFor(rop2));
        painter_->setBrush(QColor::fromRgb(c));
    } else {
        // Paper knows no raster operations: the colour is laid down as it is.
        QRgb c = color;
        // Operations with a fixed result get that colour, and R2_NOT, which would invert the
        // destination, is laid down as black.
        if (rop2 == R2_BLACK || rop2 == R2_NOT)
            c = 0xFF000000u;
        else if (rop2 == R2_WHITE)
            c = 0xFFFFFFFFu;
        painter_->setCompositionMode(QPainter::CompositionMode_SourceOver);
        painter_->setBrush(QColor::fromRgb(c));
    }
    painter_->drawRects(clipped.data(), static_cast<int>(clipped.size()));
    painter_->restore();
    // The flag is cleared so that the next ApplyClipToPainter sets the effective clip on the
    // painter again.
    painterClipValid_ = false;
}

void TDC::FillRegion(const QRegion& region, unsigned color, int rop2)
{
    // The region's rectangles are copied into one contiguous array for FillRects.
    std::vector<QRect> rects(region.begin(), region.end());
    FillRects(rects.data(), rects.size(), color, rop2);
}

void TDC::FillPixels(const std::vector<TPoint>& pixels, unsigned color, int rop2)
{
    if (pixels.empty())
        return;
    const QRegion& clip = EffectiveClip();
    const QRect bounds = clip.boundingRect();
    if (target_ == Target::Image) {
        if (rop2 == R2_NOP)
            return;
        // With a single clip rectangle, the bounds test alone decides. Otherwise a pixel inside
        // the bounds is tested against the pieces until one holds it.
        const bool single = clip.rectCount() == 1;
        const int stride = static_cast<int>(image_->bytesPerLine() / 4);
        QRgb* base = reinterpret_cast<QRgb*>(image_->bits());
        const auto inside = [](const QRect& r, const TPoint& p) {
            return p.x >= r.x() && p.x < r.x() + r.width() && p.y >= r.y() && p.y < r.y() + r.height();
        };
        for (const TPoint& p : pixels) {
            // Pixels outside the clip's bounds are dropped before any test against the pieces.
            if (!inside(bounds, p))
                continue;
            if (single || std::any_of(clip.begin(), clip.end(), [&](const QRect& r) { return inside(r, p); }))
                ApplyRop2Span(base + static_cast<std::ptrdiff_t>(p.y) * stride + p.x, 1, color, rop2);
        }
        return;
    }
    // On painters each pixel within the bounds becomes a 1 by 1 rectangle. Only the bounds are
    // tested here, since FillRects cuts the rectangles to the clip pieces.
    std::vector<QRect> rects;
    rects.reserve(pixels.size());
    for (const TPoint& p : pixels) {
        if (bounds.contains(p.x, p.y))
            rects.emplace_back(p.x, p.y, 1, 1);
    }
    FillRects(rects.data(), rects.size(), color, rop2);
}
