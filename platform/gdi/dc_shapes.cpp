// Rectangles and ellipses of the device context, and the fills of rectangles.

#include "platform/gdi/dc.h"
#include "platform/gdi/dc_internal.h"

#include <QPainter>

#include <algorithm>

namespace {

// The pixels of `outer` less those of `inner`, which lies inside it (or is
// empty): the bands above and below it and the sides between them, with no
// region arithmetic. The answer is the number of rectangles.
int FrameRects(const TRect& outer, const TRect& inner, QRect (&out)[4])
{
    // An empty outer gives no rectangles and an empty inner gives the whole outer as one;
    // otherwise the frame is cut into a top band, the left and right sides between the inner's top
    // and bottom, and a bottom band. For example, outer (0,0,10,10) and inner (2,2,8,8) give
    // (0,0,10,2), (0,2,2,8), (8,2,10,8) and (0,8,10,10).
    if (outer.IsEmpty())
        return 0;
    if (inner.IsEmpty()) {
        out[0] = QRect(outer.left, outer.top, outer.Width(), outer.Height());
        return 1;
    }
    // Bands of zero width or height are dropped, so an inner that touches a side of the outer
    // yields fewer than four rectangles.
    int count = 0;
    auto add = [&](int l, int t, int r, int b) {
        if (r > l && b > t)
            out[count++] = QRect(l, t, r - l, b - t);
    };
    add(outer.left, outer.top, outer.right, inner.top);
    add(outer.left, inner.top, inner.left, inner.bottom);
    add(inner.right, inner.top, outer.right, inner.bottom);
    add(outer.left, inner.bottom, outer.right, outer.bottom);
    return count;
}

// The pixels of `from` less those of `less`; both are runs sorted by row and
// column that do not overlap, and so is the answer.
TRuns SubtractRuns(const TRuns& from, const TRuns& less)
{
    // Every answer run is made one row high, and `k` only moves forward because both lists are
    // sorted: runs of `less` passed for one run of `from` cannot touch a later one.
    TRuns out;
    out.reserve(from.size() + 4);
    std::size_t k = 0;
    for (const QRect& run : from) {
        const int y = run.top();
        int x = run.left();
        const int end = run.left() + run.width();
        // Skips the runs of `less` on earlier rows, or on this row but ending at or before `x`.
        while (k < less.size() && (less[k].top() < y || (less[k].top() == y && less[k].left() + less[k].width() <= x)))
            ++k;
        // Each run of `less` that starts before the end of this run cuts it: the gap before it is
        // kept and `x` jumps past it. For example, run 0..10 less 2..4 and 6..8 gives 0..2, 4..6
        // and then 8..10 after the loop.
        for (std::size_t j = k; j < less.size() && less[j].top() == y && less[j].left() < end; ++j) {
            if (less[j].left() > x)
                out.emplace_back(x, y, less[j].left() - x, 1);
            x = std::max(x, less[j].left() + less[j].width());
        }
        if (end > x)
            out.emplace_back(x, y, end - x, 1);
    }
    return out;
}

}  // namespace

// --- Rectangles and ellipses -------------------------------------------------------

namespace {

// The area a wide pen covers round a rectangle: inside it with
// PS_INSIDEFRAME, else centred on the outline.
TRect PenOuterBox(const TRect& box, int width, bool insideFrame)
{
    // Grows the box by width/2 on the left and top and (width-1)/2 on the right and bottom. For
    // example, width 4 turns (10,10,20,20) into (8,8,21,21).
    if (insideFrame || width <= 1)
        return box;
    const int lo = width / 2;
    const int hi = (width - 1) / 2;
    return TRect(box.left - lo, box.top - lo, box.right + hi, box.bottom + hi);
}

QRectF ToQRectF(const TRect& r)
{
    return QRectF(r.left, r.top, r.Width(), r.Height());
}

}  // namespace

bool TDC::Rectangle(int left, int top, int right, int bottom)
{
    if (!IsOK())
        return false;
    const TRect box = ToDeviceRect(left, top, right, bottom);
    const bool noPen = state_.pen.IsNull();
    const int width = noPen ? 0 : DevicePenWidth();
    const TRect outer = PenOuterBox(box, width, state_.pen.GetStyle() == PS_INSIDEFRAME);
    // With no pen the brush fills the whole box; with a pen the fill stops where the pen band
    // ends.
    const TRect inner = noPen ? box : outer.Inflate(-width, -width);
    if (target_ == Target::VectorPainter) {
        ApplyClipToPainter();
        painter_->setCompositionMode(QPainter::CompositionMode_SourceOver);
        // Vector output fills the inner rectangle first, then strokes over it.
        if (!state_.brush.IsNull() && !inner.IsEmpty())
            painter_->fillRect(ToQRectF(inner), QColor::fromRgb(Resolve(state_.brush.GetColor())));
        if (!noPen) {
            // Qt centres a stroke on its path, so the path is inset by half the width to keep the
            // stroke inside `outer`. For example, width 4 on (0,0,20,20) strokes (2,2,18,18),
            // covering 0..4 and 16..20. The miter join keeps the corners square.
            const double half = width / 2.0;
            QPen pen(QColor::fromRgb(Resolve(state_.pen.GetColor())), width);
            pen.setJoinStyle(Qt::MiterJoin);
            painter_->setPen(pen);
            painter_->setBrush(Qt::NoBrush);
            painter_->drawRect(ToQRectF(outer).adjusted(half, half, -half, -half));
        }
        return true;
    }
    // Raster output uses the context's raster operation for both the fill and the outline.
    if (!state_.brush.IsNull() && !inner.IsEmpty()) {
        const QRect r(inner.left, inner.top, inner.Width(), inner.Height());
        FillRects(&r, 1, Resolve(state_.brush.GetColor()), state_.rop2);
    }
    if (noPen || outer.IsEmpty())
        return true;
    // A 1-pixel styled pen on a box larger than 2x2 is stroked as one closed path so the dashes
    // carry on round the corners. The right and bottom edges are exclusive, hence the -1.
    if (width == 1 && box.Width() > 2 && box.Height() > 2 && !DashPattern(state_.pen.GetStyle()).empty()) {
        // A styled outline runs round the rectangle as one closed line.
        const std::vector<TPoint> path{TPoint(box.left, box.top), TPoint(box.right - 1, box.top),
                                       TPoint(box.right - 1, box.bottom - 1), TPoint(box.left, box.bottom - 1)};
        StrokeDevicePixels(path, true);
        return true;
    }
    // Any other pen is drawn as up to four solid rectangles between `outer` and `inner`.
    QRect frame[4];
    FillRects(frame, static_cast<std::size_t>(FrameRects(outer, inner, frame)), Resolve(state_.pen.GetColor()),
              state_.rop2);
    return true;
}

bool TDC::Ellipse(int left, int top, int right, int bottom)
{
    if (!IsOK())
        return false;
    const TRect box = ToDeviceRect(left, top, right, bottom);
    const bool noPen = state_.pen.IsNull();
    const int width = noPen ? 0 : DevicePenWidth();
    const TRect outer = PenOuterBox(box, width, state_.pen.GetStyle() == PS_INSIDEFRAME);
    const TRect inner = noPen ? box : outer.Inflate(-width, -width);
    if (target_ == Target::VectorPainter) {
        ApplyClipToPainter();
        painter_->setCompositionMode(QPainter::CompositionMode_SourceOver);
        // The fill is drawn with no pen so only the later stroke, inset by half the width, draws
        // the outline.
        painter_->setPen(Qt::NoPen);
        if (!state_.brush.IsNull() && !inner.IsEmpty()) {
            painter_->setBrush(QColor::fromRgb(Resolve(state_.brush.GetColor())));
            painter_->drawEllipse(ToQRectF(inner));
        }
        if (!noPen) {
            const double half = width / 2.0;
            painter_->setPen(QPen(QColor::fromRgb(Resolve(state_.pen.GetColor())), width));
            painter_->setBrush(Qt::NoBrush);
            painter_->drawEllipse(ToQRectF(outer).adjusted(half, half, -half, -half));
        }
        return true;
    }
    // Nothing is drawn when the pen's box misses the clip's bounding rectangle.
    const QRect visible = EffectiveClip().boundingRect();
    if (!visible.intersects(QRect(outer.left, outer.top, outer.Width(), outer.Height())))
        return true;
    const auto [rowMin, rowMax] = VisibleRows();
    TRuns fill;
    // The inner runs are worked out even with a null brush, because they are cut out of the pen's
    // ring and leave the inside untouched.
    if (!inner.IsEmpty())
        EllipseRuns(inner, fill, rowMin, rowMax);
    if (!state_.brush.IsNull())
        FillRuns(fill, Resolve(state_.brush.GetColor()), state_.rop2);
    if (!noPen) {
        TRuns ring;
        EllipseRuns(outer, ring, rowMin, rowMax);
        // The ring is the outer ellipse less the fill, so each pixel gets only one of the two
        // raster operations.
        FillRuns(SubtractRuns(ring, fill), Resolve(state_.pen.GetColor()), state_.rop2);
    }
    return true;
}

// Uses the given brush, not the selected one, and always copies, whatever the context's raster
// operation. A null brush draws nothing and still answers true.
bool TDC::FillRect(const TRect& rect, const TBrush& brush)
{
    if (!IsOK())
        return false;
    if (brush.IsNull())
        return true;
    const TRect d = ToDeviceRect(rect.left, rect.top, rect.right, rect.bottom);
    if (d.IsEmpty())
        return true;
    const QRect r(d.left, d.top, d.Width(), d.Height());
    FillRects(&r, 1, Resolve(brush.GetColor()), R2_COPYPEN);
    return true;
}

// The logical rectangle is checked before conversion. The border is one logical unit in each
// direction, but at least one device pixel: at 3 pixels per unit the frame is 3 pixels thick.
bool TDC::FrameRect(const TRect& rect, const TBrush& brush)
{
    if (!IsOK())
        return false;
    if (rect.right <= rect.left || rect.bottom <= rect.top || brush.IsNull())
        return true;
    const TRect d = ToDeviceRect(rect.left, rect.top, rect.right, rect.bottom);
    const int bx = std::max(1, ToDeviceWidth(1));
    const int by = std::max(1, ToDeviceHeight(1));
    const TRect inner(d.left + bx, d.top + by, d.right - bx, d.bottom - by);
    QRect frame[4];
    FillRects(frame, static_cast<std::size_t>(FrameRects(d, inner, frame)), Resolve(brush.GetColor()), R2_COPYPEN);
    return true;
}

bool TDC::DrawFocusRect(const TRect& rect)
{
    if (!IsOK())
        return false;
    const TRect d = ToDeviceRect(rect.left, rect.top, rect.right, rect.bottom);
    if (d.IsEmpty())
        return true;
    // Every other pixel of the frame, on a checkerboard fixed to the device,
    // so the frame inverted twice is gone and frames next to each other match.
    std::vector<TPoint> pixels;
    auto add = [&](int x, int y) {
        // Keeps pixels whose x+y is even: (0,0) and (1,1) are kept, (1,0) is skipped.
        if (((x + y) & 1) == 0)
            pixels.emplace_back(x, y);
    };
    // The top and bottom rows come first, then the sides without the corners, so each pixel is
    // listed once. The guards keep a 1-pixel-high or 1-pixel-wide rectangle from listing its row
    // or column twice.
    for (int x = d.left; x < d.right; ++x) {
        add(x, d.top);
        if (d.bottom - 1 > d.top)
            add(x, d.bottom - 1);
    }
    for (int y = d.top + 1; y < d.bottom - 1; ++y) {
        add(d.left, y);
        if (d.right - 1 > d.left)
            add(d.right - 1, y);
    }
    FillPixels(pixels, 0xFFFFFFFFu, R2_NOT);
    return true;
}

// The width and height are logical, so the far corner is converted as x+width, y+height.
bool TDC::PatBlt(int x, int y, int width, int height, DWORD rop)
{
    if (!IsOK())
        return false;
    const TRect d = ToDeviceRect(x, y, x + width, y + height);
    return PatternFill(d, rop);
}

bool TDC::PatternFill(const TRect& d, DWORD rop)
{
    // The ternary operation code is in bits 16 to 23: rop 0x00AB1234 gives 0xAB. It is mapped to a
    // two-operand operation and applied with the selected brush's colour.
    const unsigned code = (rop >> 16) & 0xFF;
    if (d.IsEmpty())
        return true;
    const int rop2 = Rop2FromRop3(code);
    // Operations that use the pattern draw nothing when no brush is selected.
    if (Rop3UsesPattern(code) && state_.brush.IsNull())
        return true;
    const QRect r(d.left, d.top, d.Width(), d.Height());
    FillRects(&r, 1, Resolve(state_.brush.GetColor()), rop2);
    return true;
}
