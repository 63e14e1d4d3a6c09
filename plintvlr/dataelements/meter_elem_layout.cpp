/*
 * Lays out a meter element inside its rectangle and derives its alarm-zone heights and colours.
 * Layout stacks the title and tag labels down from the top and the unit and value labels up from
 * the bottom, gives the band between them to the scale, then places the alarm bar, the bar and the
 * scale left to right, centring them when width is left over. It ends by computing the zone
 * heights from the limits and refreshing the zone colours. UpdateZoneColors spreads the fill and
 * alarm colours over the three zones by alarm type, and TakeColorsFromZones reverses that mapping
 * for the colours each type shows. EnsureMinSize lays out, grows the rectangle to GetMinSize and
 * lays out again.
 */
#include "plintvlr/dataelements/meter_elem.h"

#include "plintvlr/elements/palette.h"
#include "plintvlr/elements/panel_queries.h"

#include <algorithm>
#include <array>

namespace {

// Page units per screen pixel; pixel counts below are multiplied by it to get page units.
constexpr int kPixel = kUnitsPerPixel;

// Places a label with its frame round it; `fromTop` puts the label's top-left
// corner at the point, otherwise its bottom-left corner.
void PlaceLabel(LabelRect& label, FrameRect& frame, const TPoint& point, int length, bool fromTop)
{
    if (fromTop)
        label.SetOrigin(point);
    else
        label.SetBottomLeft(point);
    label.SetLength(length);
    // The frame is the label grown by the frame's border width on every side, so the border lies
    // outside the text area.
    const int b = frame.GetBorderWidth();
    frame.SetRect(label.Inflate(b, b));
}

}  // namespace

// --- Layout -------------------------------------------------------------------

TSize MeterElem::ZoneHeights(long double low, long double high, long double lowerAlarm, long double upperAlarm,
                             int barHeight)
{
    // Returns the heights of the lower and upper alarm limits above the bar's bottom, in the bar's
    // units; a zero range would divide by zero and a non-positive bar has no room. Example: low 0,
    // high 100, alarms 20 and 80, bar 200 gives {40, 160}.
    const long double range = high - low;
    if (range == 0 || barHeight <= 0)
        return {0, 0};
    // Clamped while still a real number: a limit far outside the scale would
    // not fit an integer.
    const auto height = [&](long double limit) {
        long double h = (limit - low) / range * barHeight;
        // The negated test also sends NaN to 0, not only heights at or below the bottom.
        if (!(h > 0))
            return 0;
        if (h > barHeight)
            return barHeight;
        return static_cast<int>(h);
    };
    const int upper = height(upperAlarm);
    // Capping the lower height at the upper one keeps the middle zone from going negative: swapped
    // alarms 80 and 20 on the example above give {40, 40}.
    const int lower = std::min(height(lowerAlarm), upper);
    return {lower, upper};
}

void MeterElem::UpdateZoneColors()
{
    // Monochrome panels always show black, white, black, whatever the alarm type.
    if (!IsColorPanel()) {
        zoneColors_[0] = kBlack;
        zoneColors_[1] = kWhite;
        zoneColors_[2] = kBlack;
        return;
    }
    const std::uint8_t c0 = fillColor_;
    const std::uint8_t c1 = lowerAlarmColor_;
    const std::uint8_t c2 = upperAlarmColor_;
    std::array<std::uint8_t, 3> zones{};
    // Zones are lower, middle, upper; the alarm type picks which of fill, lower-alarm and
    // upper-alarm colour each shows, and any unlisted type gets lower alarm, fill, upper alarm.
    switch (alarmType_) {
    case 0: zones = {c0, c0, c0}; break;
    case 'B': zones = {c0, c0, c2}; break;
    case 'C': zones = {c1, c0, c0}; break;
    case 'D': zones = {c0, c1, c2}; break;
    case 'E': zones = {c1, c2, c0}; break;
    default: zones = {c1, c0, c2}; break;
    }
    std::copy(zones.begin(), zones.end(), std::begin(zoneColors_));
}

void MeterElem::TakeColorsFromZones()
{
    // Monochrome zone colours are fixed, so there is nothing to take back.
    if (!IsColorPanel())
        return;
    const std::uint8_t lower = zoneColors_[0];
    const std::uint8_t middle = zoneColors_[1];
    const std::uint8_t upper = zoneColors_[2];
    switch (alarmType_) {
    // Without alarms every zone shows the fill colour; the alarm colours
    // stay as the bar part stored them rather than being lost at each save.
    case 0: fillColor_ = middle; break;
    case 'B':
        fillColor_ = middle;
        upperAlarmColor_ = upper;
        break;
    case 'C':
        lowerAlarmColor_ = lower;
        fillColor_ = middle;
        break;
    case 'D':
        fillColor_ = lower;
        lowerAlarmColor_ = middle;
        upperAlarmColor_ = upper;
        break;
    case 'E':
        lowerAlarmColor_ = lower;
        upperAlarmColor_ = middle;
        fillColor_ = upper;
        break;
    default:
        lowerAlarmColor_ = lower;
        fillColor_ = middle;
        upperAlarmColor_ = upper;
        break;
    }
}

void MeterElem::Layout()
{
    const int m = kMargin;
    const int width = Width();
    // Local copies that shrink as labels are placed; what remains between them goes to the scale.
    int top = this->top;
    int bottom = this->bottom;
    outerFrame_.SetRect(GetRect());
    if (!titleLabel_.GetText().empty()) {
        // Title only when it has text; each later top label starts below the one before it.
        PlaceLabel(titleLabel_, titleFrame_, {left + m, top + m}, width - 2 * m, true);
        top = titleLabel_.bottom;
    }
    if (showTagName_) {
        PlaceLabel(tagLabel_, tagFrame_, {left + m, top + m}, width - 2 * m, true);
        top = tagLabel_.bottom;
    }
    if (showUnit_) {
        // The unit sits at the very bottom and the value label above it.
        PlaceLabel(unitLabel_, unitFrame_, {left + m, bottom - m}, width - 2 * m, false);
        bottom = unitLabel_.top;
    }
    if (showValue_) {
        PlaceLabel(valueLabel_, valueFrame_, {left + m, bottom - m}, width - 2 * m, false);
        bottom = valueLabel_.top;
    }

    const TRect r(left, top + 60, right - 40, bottom - 80);
    scale_.SetRect(r);
    const TSize ticks = scale_.GetTickExtent();
    // The zone column is 80 units wide at the left margin; vertically it runs from one pixel below
    // ticks.cx under the scale's top to ticks.cx plus ticks.cy under it.
    const TRect z(left + m, r.top + ticks.cx + kPixel, left + m + 80, r.top + ticks.cx + ticks.cy);
    const int zb = alarmFrame_.GetBorderWidth();
    TRect alarm = z.Inflate(zb, zb);
    // On monochrome panels the alarm frame is one pixel shorter at each end.
    if (!IsColorPanel()) {
        alarm.top += kPixel;
        alarm.bottom -= kPixel;
    }
    alarmFrame_.SetRect(alarm);

    // The bar starts 60 units right of the alarm frame when that is shown, otherwise at the
    // margin, and is barWidth_ pixels wide.
    const int x = showAlarmBar_ ? alarmFrame_.GetRect().right + 60 : left + m;
    const TRect bar(x, z.top + kPixel, x + barWidth_ * kPixel, z.bottom - kPixel);
    const int bb = barFrame_.GetBorderWidth();
    barFrame_.SetRect(bar.Inflate(bb, bb));

    TRect scaleRect = scale_;
    // The scale then starts one pixel right of the bar frame.
    scaleRect.left = barFrame_.GetRect().right + kPixel;
    scale_.SetRect(scaleRect);

    const int total = (showScale_ ? scale_.GetWidth() : 0) +
                      (showAlarmBar_ ? alarmFrame_.GetRect().Width() + 40 : 0) + barFrame_.GetRect().Width();
    // Half the width left after 160 units and the shown columns; positive only, so the group is
    // centred but never moved left. Example: width 1000, total 520 gives d = 160.
    const int d = (width - 160 - total) / 2;
    if (d > 0) {
        barFrame_.SetRect(barFrame_.GetRect().Offset(d, 0));
        if (showAlarmBar_)
            alarmFrame_.SetRect(alarmFrame_.GetRect().Offset(d, 0));
        if (showScale_)
            scale_.SetRect(scale_.Offset(d, 0));
    }

    // Zone heights are measured on the bar's inner height; WriteParts reuses them for the alarm
    // zones.
    const TRect area = barFrame_.GetInnerRect();
    const TSize zones = ZoneHeights(low_, high_, lowerAlarm_, upperAlarm_, area.Height());
    lowerZone_ = zones.cx;
    upperZone_ = zones.cy;
    UpdateZoneColors();
}

TSize MeterElem::GetMinSize() const
{
    // Bar frame plus 240 units, plus each shown column and 40 units; the title counts only when it
    // has text, as in Layout.
    int width = barFrame_.GetRect().Width() + 240;
    if (showScale_)
        width += scale_.GetMinSize().cx + 40;
    if (showAlarmBar_)
        width += alarmFrame_.GetRect().Width() + 40;
    int height = scale_.GetMinSize().cy + kMargin;
    const auto add = [&](bool shown, const LabelRect& label) {
        if (shown)
            height += label.Height() + kMargin;
    };
    add(!titleLabel_.GetText().empty(), titleLabel_);
    add(showTagName_, tagLabel_);
    add(showValue_, valueLabel_);
    add(showUnit_, unitLabel_);
    return {width, height};
}

TRect MeterElem::EnsureMinSize()
{
    // Lays out first so the bar and alarm frame widths GetMinSize reads are current.
    Layout();
    const TSize least = GetMinSize();
    // Taken before the change so the returned union covers both the old and the new area.
    const TRect before = GetRepaintRect();
    TRect grown = GetRect();
    // Width grows to the right and height upward: the left and bottom edges stay.
    if (grown.Width() < least.cx)
        grown.right = grown.left + least.cx;
    if (grown.Height() < least.cy)
        grown.top = grown.bottom - least.cy;
    // An empty rectangle means nothing changed and nothing needs repainting.
    if (grown == GetRect())
        return {};
    SetRect(grown);
    SizeRect::KeepOnScreen();
    Layout();
    return before | GetRepaintRect();
}

int MeterElem::GetMaxBarWidth() const
{
    // Room left for the bar after 440 units with the scale or 240 without, less the alarm frame,
    // in whole pixels and never below 1.
    int room = Width() - (showScale_ ? 440 : 240);
    if (showAlarmBar_)
        room -= alarmFrame_.GetRect().Width();
    return std::max(room / kPixel, 1);
}
