/*
 * Lays out, draws and stores the scale beside a meter's bar. The constructor, SetRect and
 * SetTextSize each end in Layout, which derives the tick offset, spacing and interval count from
 * the rectangle's pixel height and the font height, then places the three labels. Draw,
 * GetTickRect, GetTickExtent and WriteRecord only read those cached values, so they match the
 * rectangle only after a Layout. ReadRecord sets colour, interval count and the hidden flag and
 * leaves the geometry alone.
 */
#include "plintvlr/dataelements/ruler_rect.h"

#include "plintvlr/dataelements/sub_record.h"
#include "plintvlr/db/field_record.h"
#include "plintvlr/elements/palette.h"
#include "plintvlr/elements/panel_queries.h"
#include "platform/gdi/brush.h"
#include "platform/gdi/dc.h"

#include <algorithm>

namespace {

// Page units in one panel pixel; the tick math works in pixels and converts back through this.
constexpr int kPixel = kUnitsPerPixel;

void FillBand(TDC& dc, int left, int top, int width, int height)
{
    dc.PatBlt(left, top, width, height, PATCOPY);
}

}  // namespace

RulerRect::RulerRect()
{
    middle_.SetText("50");
    low_.SetText("0");
    high_.SetText("100");
    for (LabelRect* label : {&middle_, &low_, &high_})
        label->SetColor(kBlack);
    Layout();
}

void RulerRect::SetRect(const TRect& rect)
{
    static_cast<TRect&>(*this) = rect;
    Layout();
}

void RulerRect::SetColor(int index)
{
    // The palette index is narrowed to one byte, the width it is stored in.
    color_ = static_cast<std::uint8_t>(PaletteIndex(index));
}

// Example: h = 100 and c = 10 give half 5 and n 90, so 8 intervals; remainder 2 and r 6 shrink
// half to 2, so span is 96, first is 2 pixels and spacing is 12 pixels.
RulerRect::Ticks RulerRect::TickLayout(int h, int c)
{
    Ticks ticks;
    int half = c / 2;
    const int n = h - 2 * half;
    // Fewer than 16 pixels between the font margins cannot hold 8 visible intervals.
    ticks.intervals = n < 16 ? 4 : 8;
    // A remainder of 0..intervals-1 also for a rectangle below the smallest
    // height, where n is negative.
    const int remainder = ((n % ticks.intervals) + ticks.intervals) % ticks.intervals;
    // This is the number of pixels n lacks to reach the next multiple of intervals. A remainder of
    // 0 gives a whole interval.
    const int r = ticks.intervals - remainder;
    // Small fonts would take the first tick above the rectangle.
    half = std::max(half - (r + 1) / 2, 0);
    const int span = h - 2 * half;
    ticks.first = half * kPixel;
    ticks.spacing = std::max(span / ticks.intervals, 0) * kPixel;
    return ticks;
}

void RulerRect::Layout()
{
    // Layout passes the height in whole pixels, so a fractional pixel at the bottom is dropped.
    const Ticks ticks = TickLayout(Height() / kPixel, GetFontSize(0).cy);
    firstTick_ = ticks.first;
    spacing_ = ticks.spacing;
    intervals_ = ticks.intervals;

    // The labels run from the indent to the right edge, so they share the scale's width and never
    // cover the ticks.
    const int length = Width() - kLabelIndent;
    high_.SetOrigin({left + kLabelIndent, top});
    high_.SetLength(length);
    low_.SetBottomLeft({left + kLabelIndent, bottom});
    low_.SetLength(length);
    middle_.SetOrigin({left + kLabelIndent, top + Height() / 2});
    middle_.SetLength(length);
    // This centres the middle label on the rectangle's midline, by moving it up half its own
    // height.
    middle_.Offset(0, -(middle_.Height() / 2));
}

void RulerRect::SetTextSize(int x, int y)
{
    for (LabelRect* label : {&middle_, &low_, &high_})
        label->SetTextSize(x, y);
    Layout();
}

int RulerRect::GetWidth() const
{
    if (!showLabels_)
        return kLongTick;
    long long widest = std::max(high_.GetTextWidth(), low_.GetTextWidth());
    if (HasMiddleLabel())
        widest = std::max(widest, middle_.GetTextWidth());
    // The sum is built in long long and clamped, so a wide label or a wide offset cannot overflow
    // the int result.
    const long long width = (low_.left - left) + widest;
    return static_cast<int>(std::clamp<long long>(width, 0, INT_MAX / 4));
}

TSize RulerRect::GetMinSize() const
{
    // The height is two label lines in page units plus one pixel.
    return {kLongTick, GetFontSize(0).cy * low_.GetTextSize().cy * 2 * kPixel + kPixel};
}

TRect RulerRect::GetTickRect() const
{
    const int first = top + firstTick_;
    return {left, first, left + kLongTick, first + intervals_ * spacing_};
}

bool RulerRect::HasMiddleLabel() const
{
    return high_.bottom < middle_.top && middle_.bottom < low_.top;
}

void RulerRect::Draw(TDC& dc) const
{
    if (hidden_)
        return;
    dc.SaveDC();
    // On a monochrome panel the ticks are black, whatever colour is stored.
    dc.SelectObject(TBrush(PaletteColor(IsColorPanel() ? int{color_} : int{kBlack})));
    const int first = top + firstTick_;
    // There are intervals + 1 ticks. The two end ticks are long, and the one at intervals / 2 (4
    // of 8, or 2 of 4) is medium.
    for (int i = 0; i <= intervals_; ++i) {
        int length = kShortTick;
        if (i == 0 || i == intervals_)
            length = kLongTick;
        else if (i == intervals_ / 2)
            length = kMiddleTick;
        FillBand(dc, left, first + i * spacing_, length, kPixel);
    }
    // The spine is one pixel wide and runs from the first tick to the last.
    FillBand(dc, left, first, kPixel, spacing_ * intervals_);
    dc.RestoreDC();
    if (!showLabels_)
        return;
    high_.Draw(dc);
    low_.Draw(dc);
    if (HasMiddleLabel())
        middle_.Draw(dc);
}

bool RulerRect::WriteRecord(RecordWriter& out) const
{
    // A monochrome panel always stores colour 1.
    const std::uint8_t head[3] = {static_cast<std::uint8_t>(IsColorPanel() ? color_ : 1),
                                  static_cast<std::uint8_t>(intervals_), static_cast<std::uint8_t>(hidden_ ? 1 : 0)};
    std::uint8_t place[8];
    // The stored place is that of the tick rectangle, not the whole rectangle.
    PackPixelPlace(GetTickRect(), place);
    const std::uint8_t one = 1;

    FieldRecordCursor cursor;
    BeginFieldRecord(cursor, out, kRecordType, 0);
    FieldRecordPutBytes(cursor, 1, head, sizeof head);
    FieldRecordPutBytes(cursor, 2, place, sizeof place);
    FieldRecordPutBytes(cursor, 3, &one, 1);
    return EndFieldRecord(cursor, out);
}

bool RulerRect::ReadRecord(RecordReader& in)
{
    if (in.Failed())
        return false;
    std::uint8_t head[3] = {};
    if (!ReadSubRecord(in, kRecordType, {{1, false, head, sizeof head}}))
        return false;
    SetColor(head[0]);
    // Any stored value other than 4 reads as 8.
    intervals_ = head[1] == 4 ? 4 : 8;
    hidden_ = head[2] != 0;
    return true;
}
