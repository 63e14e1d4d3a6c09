// Mapping of the device context: logical units to device pixels and back.

#include "platform/gdi/dc.h"
#include "platform/gdi/dc_internal.h"

#include <algorithm>
#include <cstdlib>

namespace {

// Divides the magnitudes, rounding halves away from zero, then puts the sign back: RoundDiv(5, 2)
// = 3 and RoundDiv(-5, 2) = -3. A zero divisor gives 0.
long long RoundDiv(long long n, long long d)
{
    if (d == 0)
        return 0;
    const bool negative = (n < 0) != (d < 0);
    const long long an = n < 0 ? -n : n;
    const long long ad = d < 0 ? -d : d;
    const long long q = (an + ad / 2) / ad;
    return negative ? -q : q;
}

int Clamp(long long v)
{
    // Mapped results are held within plus or minus 2^30.
    return static_cast<int>(std::clamp<long long>(v, -(1LL << 30), 1LL << 30));
}

// The units per inch of the fixed map modes; 0 for the others.
int UnitsPerInch(int mode)
{
    switch (mode) {
    case MM_LOMETRIC:
        return 254;
    case MM_HIMETRIC:
        return 2540;
    case MM_LOENGLISH:
        return 100;
    case MM_HIENGLISH:
        return 1000;
    case MM_TWIPS:
        return 1440;
    default:
        return 0;
    }
}

}  // namespace

// --- Mapping -----------------------------------------------------------------

TPoint TDC::ToDevice(TPoint p) const
{
    const State& s = state_;
    // Per axis, device = (p - winOrg) * vpExt / winExt + vpOrg, with the product taken in 64 bits
    // before the rounded division. Example: MM_LOMETRIC at 96 dpi sets winExt 254 and vpExt (96,
    // -96), so with both origins 0 the logical x 254 maps to 96 and the logical y 254 maps to -96.
    return TPoint(Clamp(RoundDiv(static_cast<long long>(p.x - s.winOrg.x) * s.vpExt.cx, s.winExt.cx) + s.vpOrg.x),
                  Clamp(RoundDiv(static_cast<long long>(p.y - s.winOrg.y) * s.vpExt.cy, s.winExt.cy) + s.vpOrg.y));
}

TPoint TDC::ToLogical(TPoint p) const
{
    const State& s = state_;
    // The inverse of ToDevice. Each direction rounds, so when the extents differ a round trip can
    // come back a unit off.
    return TPoint(Clamp(RoundDiv(static_cast<long long>(p.x - s.vpOrg.x) * s.winExt.cx, s.vpExt.cx) + s.winOrg.x),
                  Clamp(RoundDiv(static_cast<long long>(p.y - s.vpOrg.y) * s.winExt.cy, s.vpExt.cy) + s.winOrg.y));
}

TRect TDC::ToDeviceRect(int l, int t, int r, int b) const
{
    // Normalized keeps left at most right and top at most bottom when an axis is flipped.
    return TRect(ToDevice(TPoint(l, t)), ToDevice(TPoint(r, b))).Normalized();
}

int TDC::ToDeviceWidth(int w) const
{
    // Only the magnitude is kept, so a flipped axis still gives a positive length.
    return Clamp(std::llabs(RoundDiv(static_cast<long long>(w) * state_.vpExt.cx, state_.winExt.cx)));
}

int TDC::ToDeviceHeight(int h) const
{
    return Clamp(std::llabs(RoundDiv(static_cast<long long>(h) * state_.vpExt.cy, state_.winExt.cy)));
}

int TDC::ToLogicalWidth(int w) const
{
    return Clamp(std::llabs(RoundDiv(static_cast<long long>(w) * state_.winExt.cx, state_.vpExt.cx)));
}

int TDC::ToLogicalHeight(int h) const
{
    return Clamp(std::llabs(RoundDiv(static_cast<long long>(h) * state_.winExt.cy, state_.vpExt.cy)));
}

void TDC::SetFixedMapping(int unitsPerInch)
{
    state_.winExt = TSize(unitsPerInch, unitsPerInch);
    // The negative y extent makes logical y grow upward on the device, and one inch of logical
    // units spans the device's dots per inch.
    state_.vpExt = TSize(device_.dpiX, -device_.dpiY);
}

int TDC::SetMapMode(int mode)
{
    const int old = state_.mapMode;
    if (mode == MM_TEXT) {
        // One logical unit is one pixel; the origins are left as they are.
        state_.winExt = TSize(1, 1);
        state_.vpExt = TSize(1, 1);
    } else if (const int units = UnitsPerInch(mode)) {
        SetFixedMapping(units);
    } else if (mode != MM_ANISOTROPIC) {
        // Any other mode returns 0 and leaves the map mode, extents and font unchanged.
        return 0;
    }
    state_.mapMode = mode;
    // The realized font depends on the mapping, so it is dropped and is made again at the new
    // scale.
    font_.reset();
    return old;
}

bool TDC::SetWindowExt(const TSize& extent, TSize* old)
{
    if (old)
        *old = state_.winExt;
    // The old extent is reported even when the call fails. Extents change only in MM_ANISOTROPIC,
    // and a zero component is refused, since RoundDiv would then map every coordinate on that axis
    // to the origin.
    if (state_.mapMode != MM_ANISOTROPIC || extent.cx == 0 || extent.cy == 0)
        return false;
    state_.winExt = extent;
    font_.reset();
    return true;
}

bool TDC::SetViewportExt(const TSize& extent, TSize* old)
{
    if (old)
        *old = state_.vpExt;
    if (state_.mapMode != MM_ANISOTROPIC || extent.cx == 0 || extent.cy == 0)
        return false;
    state_.vpExt = extent;
    font_.reset();
    return true;
}

bool TDC::SetWindowOrg(const TPoint& origin, TPoint* old)
{
    if (old)
        *old = state_.winOrg;
    // Origins are accepted in any map mode.
    state_.winOrg = origin;
    return true;
}

bool TDC::SetViewportOrg(const TPoint& origin, TPoint* old)
{
    if (old)
        *old = state_.vpOrg;
    state_.vpOrg = origin;
    return true;
}

bool TDC::OffsetWindowOrg(const TSize& delta, TPoint* old)
{
    return SetWindowOrg(state_.winOrg + delta, old);
}

bool TDC::OffsetViewportOrg(const TSize& delta, TPoint* old)
{
    return SetViewportOrg(state_.vpOrg + delta, old);
}

bool TDC::DPtoLP(TPoint* points, int count) const
{
    // A null array or a negative count fails; a count of zero succeeds and changes nothing.
    if (!points || count < 0)
        return false;
    for (int i = 0; i < count; ++i)
        points[i] = ToLogical(points[i]);
    return true;
}

bool TDC::LPtoDP(TPoint* points, int count) const
{
    if (!points || count < 0)
        return false;
    for (int i = 0; i < count; ++i)
        points[i] = ToDevice(points[i]);
    return true;
}

bool TDC::DPtoLP(TRect& rect) const
{
    // Unlike ToDeviceRect, the corners are not reordered, so a flipped axis can leave top below
    // bottom.
    rect = TRect(ToLogical(rect.TopLeft()), ToLogical(rect.BottomRight()));
    return true;
}

bool TDC::LPtoDP(TRect& rect) const
{
    rect = TRect(ToDevice(rect.TopLeft()), ToDevice(rect.BottomRight()));
    return true;
}
