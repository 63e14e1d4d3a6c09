// Region and polygon fills of the device context.

#include "platform/gdi/dc.h"

#include <algorithm>
#include <cmath>

namespace {

// The device pixels (from lo to hi - 1) whose centres lie between a and b.
void DeviceSpan(double a, double b, int& lo, int& hi)
{
    lo = static_cast<int>(std::ceil(std::min(a, b) - 0.5));
    hi = static_cast<int>(std::ceil(std::max(a, b) - 0.5));
}

}  // namespace

bool TDC::FillRgn(const TRegion& region, const TBrush& brush)
{
    if (!IsOK())
        return false;
    if (brush.IsNull())
        return true;
    const State& s = state_;
    const unsigned color = Resolve(brush.GetColor());
    if (s.winExt == s.vpExt && s.winOrg == s.vpOrg) {
        FillRegion(region.GetQRegion(), color, s.rop2);
        return true;
    }
    // Each rectangle covers the device pixels whose centres it holds, as a
    // shape drawn in device units would; so no pixel is covered twice.
    const double sx = static_cast<double>(s.vpExt.cx) / s.winExt.cx;
    const double sy = static_cast<double>(s.vpExt.cy) / s.winExt.cy;
    std::vector<QRect> rects;
    for (const QRect& r : region.GetQRegion()) {
        int x0, x1, y0, y1;
        DeviceSpan((r.left() - s.winOrg.x) * sx + s.vpOrg.x, (r.left() + r.width() - s.winOrg.x) * sx + s.vpOrg.x, x0, x1);
        DeviceSpan((r.top() - s.winOrg.y) * sy + s.vpOrg.y, (r.top() + r.height() - s.winOrg.y) * sy + s.vpOrg.y, y0, y1);
        if (x1 > x0 && y1 > y0)
            rects.emplace_back(x0, y0, x1 - x0, y1 - y0);
    }
    FillRects(rects.data(), rects.size(), color, s.rop2);
    return true;
}

bool TDC::FillPolygonRgn(const TPoint* points, int count, int fillMode, const TRect& within, const TBrush& brush)
{
    if (!IsOK())
        return false;
    const State& s = state_;
    if (brush.IsNull() || !points || count < 3 || s.winExt == s.vpExt) {
        if (!brush.IsNull() && points && count >= 3)
            return FillRgn(TRegion(points, count, fillMode) & TRegion(within), brush);
        return true;
    }
    const TRect box = within.Normalized();
    if (box.IsEmpty())
        return true;
    // A row of logical units lands on the device rows whose centres it holds
    // (as FillRgn maps it); rows that land on none, or on none that can be
    // seen, are not scanned. Each scanned row gives the same runs as the
    // whole region would, and runs of neighbouring rows tile the device rows
    // between them, so the pixels are the same.
    const double sx = static_cast<double>(s.vpExt.cx) / s.winExt.cx;
    const double sy = static_cast<double>(s.vpExt.cy) / s.winExt.cy;
    int top = points[0].y;
    int bottom = points[0].y;
    std::vector<QPointF>& path = Scratch<QPointF, 0>();
    path.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        top = std::min(top, points[i].y);
        bottom = std::max(bottom, points[i].y);
        path.emplace_back(points[i].x, points[i].y);
    }
    top = std::max(top - 1, box.top);
    bottom = std::min(bottom + 1, box.bottom);
    if (bottom <= top)
        return true;
    // The rows to scan: for each device row that can be seen, the logical
    // row whose span holds the device row's centre (found by mapping the
    // centre back; its neighbours too, against rounding). The rows between
    // them land on no device row that can be seen.
    auto [visibleTop, visibleBottom] = VisibleRows();
    int shapeTop, shapeBottom;
    DeviceSpan((top - s.winOrg.y) * sy + s.vpOrg.y, (bottom - s.winOrg.y) * sy + s.vpOrg.y, shapeTop, shapeBottom);
    visibleTop = std::max(visibleTop, shapeTop);
    visibleBottom = std::min(visibleBottom, shapeBottom);
    std::vector<int>& candidates = Scratch<int, 0>();
    for (int y = visibleTop; y < visibleBottom; ++y) {
        const double at = std::floor((y + 0.5 - s.vpOrg.y) / sy + s.winOrg.y);
        const int row = static_cast<int>(std::clamp(at, top - 2.0, bottom + 2.0));
        for (int r = std::max(row - 1, top); r <= std::min(row + 1, bottom - 1); ++r) {
            if (candidates.empty() || candidates.back() != r)
                candidates.push_back(r);
        }
    }
    std::sort(candidates.begin(), candidates.end());
    candidates.erase(std::unique(candidates.begin(), candidates.end()), candidates.end());
    const bool winding = fillMode == WINDING;
    TRuns& runs = Scratch<QRect, 2>();
    std::vector<QRect>& rects = Scratch<QRect, 3>();
    for (const int row : candidates) {
        int y0, y1;
        DeviceSpan((row - s.winOrg.y) * sy + s.vpOrg.y, (row + 1 - s.winOrg.y) * sy + s.vpOrg.y, y0, y1);
        y0 = std::max(y0, visibleTop);
        y1 = std::min(y1, visibleBottom);
        if (y1 <= y0)
            continue;
        runs.clear();
        PolygonRuns(path.data(), count, winding, runs, row, row + 1);
        for (const QRect& run : runs) {
            const int left = std::max(run.left(), box.left);
            const int right = std::min(run.left() + run.width(), box.right);
            if (right <= left)
                continue;
            int x0, x1;
            DeviceSpan((left - s.winOrg.x) * sx + s.vpOrg.x, (right - s.winOrg.x) * sx + s.vpOrg.x, x0, x1);
            if (x1 > x0)
                rects.emplace_back(x0, y0, x1 - x0, y1 - y0);
        }
    }
    FillRects(rects.data(), rects.size(), Resolve(brush.GetColor()), s.rop2);
    return true;
}

bool TDC::PaintRgn(const TRegion& region)
{
    return FillRgn(region, state_.brush);
}
