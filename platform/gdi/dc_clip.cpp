// Clipping of the device context.

#include "platform/gdi/dc.h"

#include <QPainter>

#include <algorithm>

namespace {

// The pixels of a rectangle; none for an empty or inverted one (a wide pen's
// inner box can come out inverted, and then nothing of it is inside).
QRegion RectRegion(const TRect& r)
{
    return r.IsEmpty() ? QRegion() : QRegion(r.left, r.top, r.Width(), r.Height());
}

}  // namespace

// --- Clipping ------------------------------------------------------------------

void TDC::ClipChanged()
{
    // Dropping the cached region makes the next EffectiveClip rebuild it, and clearing the flag
    // makes the next ApplyClipToPainter hand the new region to the painter.
    effectiveClip_.reset();
    painterClipValid_ = false;
}

// Built lazily and cached until ClipChanged: the device rectangle (a negative size taken as 0)
// intersected with each of the painter, system and selected clips that is set. An unset clip
// limits nothing, so with none set the result is the whole device. The returned reference holds
// only until the cache is reset.
const QRegion& TDC::EffectiveClip() const
{
    if (!effectiveClip_) {
        QRegion region(0, 0, std::max(0, device_.width), std::max(0, device_.height));
        if (painterClip_)
            region &= *painterClip_;
        if (systemClip_)
            region &= *systemClip_;
        if (state_.clip)
            region &= *state_.clip;
        effectiveClip_ = region;
    }
    return *effectiveClip_;
}

void TDC::ApplyClipToPainter()
{
    // With no painter there is nothing to set, and with the flag set the painter already holds the
    // current region, so each clip change reaches the painter once.
    if (!painter_ || painterClipValid_)
        return;
    painter_->setClipRegion(EffectiveClip());
    painterClipValid_ = true;
}

int TDC::SelectClipRgn(const TRegion& region)
{
    state_.clip = region.GetQRegion();
    ClipChanged();
    // The kind returned is that of the whole effective clip, after the device bounds and the other
    // clips are applied, not that of the region passed in.
    return TRegion(EffectiveClip()).Kind();
}

int TDC::RemoveClipRgn()
{
    state_.clip.reset();
    ClipChanged();
    return TRegion(EffectiveClip()).Kind();
}

int TDC::IntersectClipRect(const TRect& rect)
{
    // The rectangle is mapped to device units first; with no clip selected it becomes the clip by
    // itself, since EffectiveClip still applies the device bounds.
    const QRegion r = RectRegion(ToDeviceRect(rect.left, rect.top, rect.right, rect.bottom));
    state_.clip = state_.clip ? (*state_.clip & r) : r;
    ClipChanged();
    return TRegion(EffectiveClip()).Kind();
}

int TDC::ExcludeClipRect(const TRect& rect)
{
    const QRegion r = RectRegion(ToDeviceRect(rect.left, rect.top, rect.right, rect.bottom));
    // With no clip selected, the hole is cut from the whole device area.
    const QRegion base = state_.clip ? *state_.clip : QRegion(0, 0, device_.width, device_.height);
    state_.clip = base - r;
    ClipChanged();
    return TRegion(EffectiveClip()).Kind();
}

int TDC::GetClipBox(TRect& rect) const
{
    const TRegion clip(EffectiveClip());
    const TRect box = clip.GetRgnBox();
    // The box is in device units and is mapped back corner by corner; Normalized puts the corners
    // in order again when the mapping flips an axis, as the fixed map modes do.
    rect = TRect(ToLogical(box.TopLeft()), ToLogical(box.BottomRight())).Normalized();
    return clip.Kind();
}

bool TDC::PtVisible(const TPoint& point) const
{
    const TPoint d = ToDevice(point);
    return EffectiveClip().contains(QPoint(d.x, d.y));
}

bool TDC::RectVisible(const TRect& rect) const
{
    const TRect d = ToDeviceRect(rect.left, rect.top, rect.right, rect.bottom);
    // An empty or inverted rectangle is never visible; QRect takes a width and height, so the
    // edges are converted.
    return !d.IsEmpty() && EffectiveClip().intersects(QRect(d.left, d.top, d.Width(), d.Height()));
}
