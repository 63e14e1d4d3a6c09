// Lines of the device context.

#include "platform/gdi/dc.h"
#include "platform/gdi/dc_internal.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <cstdlib>

const std::vector<int>& DashPattern(int style)
{
    static const std::vector<int> kDash{18, 6};
    static const std::vector<int> kDot{3, 3};
    static const std::vector<int> kDashDot{9, 6, 3, 6};
    static const std::vector<int> kDashDotDot{9, 3, 3, 3, 3, 3};
    static const std::vector<int> kSolid;
    switch (style) {
    case PS_DASH:
        return kDash;
    case PS_DOT:
        return kDot;
    case PS_DASHDOT:
        return kDashDot;
    case PS_DASHDOTDOT:
        return kDashDotDot;
    default:
        return kSolid;
    }
}

namespace {

// Cuts the segment a-b to a rectangle (Liang-Barsky); false when nothing of
// it is inside.
bool ClipSegment(TPoint& a, TPoint& b, const QRect& r)
{
    const double x0 = a.x, y0 = a.y;
    const double dx = static_cast<double>(b.x) - a.x, dy = static_cast<double>(b.y) - a.y;
    double t0 = 0, t1 = 1;
    const double p[4] = {-dx, dx, -dy, dy};
    const double q[4] = {x0 - r.left(), r.right() - x0, y0 - r.top(), r.bottom() - y0};
    for (int i = 0; i < 4; ++i) {
        if (p[i] == 0) {
            if (q[i] < 0)
                return false;
            continue;
        }
        const double t = q[i] / p[i];
        if (p[i] < 0)
            t0 = std::max(t0, t);
        else
            t1 = std::min(t1, t);
        if (t0 > t1)
            return false;
    }
    const TPoint from(static_cast<int>(std::lround(x0 + t0 * dx)), static_cast<int>(std::lround(y0 + t0 * dy)));
    b = TPoint(static_cast<int>(std::lround(x0 + t1 * dx)), static_cast<int>(std::lround(y0 + t1 * dy)));
    a = from;
    return true;
}

// Whether the box of the segment a-b, widened by `margin` on each side,
// meets the rectangle.
bool SegmentBoxTouches(const TPoint& a, const TPoint& b, int margin, const QRect& r)
{
    const long long m = margin;
    return std::min(a.x, b.x) - m <= r.right() && std::max(a.x, b.x) + m >= r.left() &&
           std::min(a.y, b.y) - m <= r.bottom() && std::max(a.y, b.y) + m >= r.top();
}

}  // namespace

// --- Lines -----------------------------------------------------------------------

void TDC::StrokeDevicePixels(const std::vector<TPoint>& path, bool closed)
{
    std::vector<TPoint>& pixels = Scratch<TPoint, 1>();
    const std::size_t n = path.size();
    if (n < 2)
        return;
    const std::size_t segments = closed ? n : n - 1;
    const QRect visible = EffectiveClip().boundingRect().adjusted(-2, -2, 2, 2);
    const unsigned pen = Resolve(state_.pen.GetColor());
    const std::vector<int>& pattern = DashPattern(state_.pen.GetStyle());
    for (std::size_t i = 0; i < segments; ++i) {
        TPoint a = path[i];
        TPoint b = path[(i + 1) % n];
        // A solid line's segments out of sight set no pixel that shows (a
        // styled line's do count: they carry its pattern on).
        if (pattern.empty() && !SegmentBoxTouches(a, b, 0, visible))
            continue;
        // A line far longer than any device is first cut to what can be seen,
        // so it costs no more than the device is wide.
        if (std::max(std::abs(static_cast<long long>(b.x) - a.x), std::abs(static_cast<long long>(b.y) - a.y)) >
            (1 << 16)) {
            if (!ClipSegment(a, b, visible))
                continue;
            LinePixels(a, b, true, pixels);
            continue;
        }
        // A solid line's pixels out of sight are stepped over, not kept.
        if (pattern.empty())
            LinePixels(a, b, false, pixels, visible);
        else
            LinePixels(a, b, false, pixels);
    }
    if (pattern.empty()) {
        FillPixels(pixels, pen, state_.rop2);
        return;
    }
    std::vector<TPoint> on;
    std::vector<TPoint> off;
    std::size_t part = 0;
    int left = pattern[0];
    for (const TPoint& p : pixels) {
        (part % 2 == 0 ? on : off).push_back(p);
        if (--left == 0) {
            part = (part + 1) % pattern.size();
            left = pattern[part];
        }
    }
    FillPixels(on, pen, state_.rop2);
    // Gaps of a styled line show the background colour in opaque mode.
    if (state_.bkMode == OPAQUE)
        FillPixels(off, Resolve(state_.bkColor), state_.rop2);
}

void TDC::StrokePolyline(const std::vector<TPoint>& points, bool closed)
{
    if (state_.pen.IsNull() || points.size() < 2)
        return;
    const int width = DevicePenWidth();
    if (target_ == Target::VectorPainter) {
        QPen pen(QColor::fromRgb(Resolve(state_.pen.GetColor())), width);
        pen.setCapStyle(Qt::RoundCap);
        pen.setJoinStyle(Qt::RoundJoin);
        if (width == 1 && !DashPattern(state_.pen.GetStyle()).empty()) {
            QList<qreal> dashes;
            for (int v : DashPattern(state_.pen.GetStyle()))
                dashes.append(v);
            pen.setDashPattern(dashes);
            pen.setCapStyle(Qt::FlatCap);
        }
        QPolygonF poly;
        for (const TPoint& p : points)
            poly << QPointF(p.x + 0.5, p.y + 0.5);
        ApplyClipToPainter();
        painter_->setCompositionMode(QPainter::CompositionMode_SourceOver);
        painter_->setPen(pen);
        painter_->setBrush(Qt::NoBrush);
        if (closed)
            painter_->drawPolygon(poly);
        else
            painter_->drawPolyline(poly);
        return;
    }
    if (width <= 1) {
        StrokeDevicePixels(points, closed);
        return;
    }
    TRuns& band = Scratch<QRect, 1>();
    const std::size_t n = points.size();
    const std::size_t segments = closed ? n : n - 1;
    const QRect visible = EffectiveClip().boundingRect();
    if (visible.isEmpty())
        return;
    // Every pixel of a segment's band lies within the pen's width of the
    // segment: only the rows of the part of it near what can be seen are
    // scanned (the margin covers the rounding of the cut).
    const int margin = width + 2;
    const QRect near = visible.adjusted(-margin, -margin, margin, margin);
    for (std::size_t i = 0; i < segments; ++i) {
        TPoint a = points[i];
        TPoint b = points[(i + 1) % n];
        if (!SegmentBoxTouches(a, b, 0, near))
            continue;
        TPoint ca = a;
        TPoint cb = b;
        if (!ClipSegment(ca, cb, near))
            continue;
        const int rowMin = std::max(visible.top(), std::min(ca.y, cb.y) - margin);
        const int rowMax = std::min(visible.bottom() + 1, std::max(ca.y, cb.y) + margin + 1);
        WideLineRuns(a, b, width, band, rowMin, rowMax);
    }
    // Joined, so that a pixel two segments share is drawn once.
    MergeRuns(band);
    FillRuns(band, Resolve(state_.pen.GetColor()), state_.rop2);
}

bool TDC::MoveTo(int x, int y)
{
    state_.position = TPoint(x, y);
    return true;
}

bool TDC::MoveTo(const TPoint& point, TPoint* old)
{
    if (old)
        *old = state_.position;
    return MoveTo(point.x, point.y);
}

bool TDC::LineTo(int x, int y)
{
    if (!IsOK())
        return false;
    std::vector<TPoint>& path = Scratch<TPoint, 0>();
    path.push_back(ToDevice(state_.position));
    path.push_back(ToDevice(TPoint(x, y)));
    state_.position = TPoint(x, y);
    StrokePolyline(path, false);
    return true;
}

bool TDC::Polyline(const TPoint* points, int count)
{
    if (!IsOK() || !points || count < 2)
        return false;
    std::vector<TPoint>& path = Scratch<TPoint, 0>();
    path.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i)
        path.push_back(ToDevice(points[i]));
    StrokePolyline(path, false);
    return true;
}

bool TDC::Polygon(const TPoint* points, int count)
{
    if (!IsOK() || !points || count < 2)
        return false;
    std::vector<TPoint> path;
    path.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i)
        path.push_back(ToDevice(points[i]));
    const bool winding = state_.polyFillMode == WINDING;
    if (!state_.brush.IsNull()) {
        if (target_ == Target::VectorPainter) {
            QPolygonF poly;
            for (const TPoint& p : path)
                poly << QPointF(p.x, p.y);
            QPainterPath shape;
            shape.addPolygon(poly);
            shape.closeSubpath();
            shape.setFillRule(winding ? Qt::WindingFill : Qt::OddEvenFill);
            ApplyClipToPainter();
            painter_->setCompositionMode(QPainter::CompositionMode_SourceOver);
            painter_->fillPath(shape, QColor::fromRgb(Resolve(state_.brush.GetColor())));
        } else {
            TRuns runs;
            PolygonRuns(path.data(), count, winding, runs, VisibleRows().first, VisibleRows().second);
            FillRuns(runs, Resolve(state_.brush.GetColor()), state_.rop2);
        }
    }
    StrokePolyline(path, true);
    return true;
}
