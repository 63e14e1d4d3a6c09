/*
 * Paints the meter and steps its animation. Draw paints the frames and labels, then the bar filled
 * from the bottom in proportion to the step, and then the alarm bar's three zones. The fills sit
 * between SaveDC and RestoreDC so that the brushes Fill selects are dropped afterwards.
 * AnimateStep advances from 0 to kMaxStep and wraps, returning the bar area to repaint, and
 * StopAnimation returns to step 0.
 */
#include "plintvlr/dataelements/meter_elem.h"

#include "plintvlr/elements/active_page_editor.h"
#include "plintvlr/elements/palette.h"
#include "plintvlr/elements/panel_queries.h"
#include "platform/gdi/brush.h"
#include "platform/gdi/dc.h"

namespace {

constexpr int kPixel = kUnitsPerPixel;

void Fill(TDC& dc, int left, int top, int width, int height, int color)
{
    // A zero or negative size draws nothing.
    if (width <= 0 || height <= 0)
        return;
    dc.SelectObject(TBrush(PaletteColor(color)));
    dc.PatBlt(left, top, width, height, PATCOPY);
}

}  // namespace

// --- Drawing and animation ----------------------------------------------------

int MeterElem::BarColor() const
{
    // On a monochrome panel the bar is always black.
    if (!IsColorPanel())
        return kBlack;
    const TRect area = GetBarArea();
    const int h = (area.Height() / kPixel) * GetAnimationStep();
    // The zone is chosen by height: below the lower zone gives colour 0, above the upper zone
    // gives colour 2, and anything else gives colour 1.
    if (h < lowerZone_)
        return zoneColors_[0];
    if (h > upperZone_)
        return zoneColors_[2];
    return zoneColors_[1];
}

void MeterElem::Draw(TDC& dc)
{
    outerFrame_.Draw(dc);
    if (!titleLabel_.GetText().empty()) {
        titleFrame_.Draw(dc);
        titleLabel_.Draw(dc);
    }
    if (showTagName_) {
        tagFrame_.Draw(dc);
        tagLabel_.Draw(dc);
    }
    barFrame_.Draw(dc);
    if (showScale_)
        scale_.Draw(dc);

    dc.SaveDC();
    const TRect area = GetBarArea();
    const int h = (area.Height() / kPixel) * GetAnimationStep();
    const int barColor = BarColor();
    // The bar grows upward from the bottom of the bar area.
    Fill(dc, area.left, area.bottom - h, area.Width(), h, barColor);
    if (showAlarmBar_) {
        alarmFrame_.Draw(dc);
        const TRect a = alarmFrame_.GetInnerRect();
        // Painted from the top down: the upper zone, then the middle band between the two heights,
        // then the lower zone at the bottom.
        Fill(dc, a.left, a.top, a.Width(), a.Height() - upperZone_, zoneColors_[2]);
        Fill(dc, a.left, a.bottom - upperZone_, a.Width(), upperZone_ - lowerZone_, zoneColors_[1]);
        Fill(dc, a.left, a.bottom - lowerZone_, a.Width(), lowerZone_, zoneColors_[0]);
    }
    dc.RestoreDC();
    if (showValue_) {
        valueFrame_.Draw(dc);
        // The value text takes the bar's current colour.
        valueLabel_.SetColor(barColor);
        valueLabel_.Draw(dc);
    }
    if (showUnit_) {
        unitFrame_.Draw(dc);
        unitLabel_.Draw(dc);
    }
}

TRect MeterElem::AnimateStep()
{
    int step = GetAnimationStep() + 1;
    // After step 20 the step wraps to 0, which empties the bar.
    if (step > kMaxStep)
        step = 0;
    SetAnimationStep(static_cast<std::uint8_t>(step));
    const TRect area = GetBarArea();
    const int p = area.Height() / kPixel;
    if (showValue_) {
        UpdateValueText();
        InvalidatePageRect(valueFrame_.GetRect());
    }
    // At step 0 the whole bar area is returned, because the full bar has just emptied.
    if (step == 0)
        return area;
    // Only the filled part, step × p units up from the bottom, needs repainting.
    return {area.left, area.bottom - step * p, area.right, area.bottom};
}

TRect MeterElem::StopAnimation()
{
    SetAnimationStep(0);
    UpdateValueText();
    if (showValue_)
        InvalidatePageRect(valueFrame_.GetRect());
    return GetBarArea();
}
