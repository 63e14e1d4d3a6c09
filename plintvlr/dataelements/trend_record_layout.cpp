/*
 * Computes the trend recorder's geometry: its minimum size, how grid snapping and resizing move
 * the trend area inside the element, and where labels, scales and pen fields go. ComputeLayout
 * places everything from the element's edges plus trendLeftOffset_ and trendWidth_, and may widen
 * the element or make it taller. Layout runs ComputeLayout again when the bottom moved or the
 * trend area is too short, then keeps the element on screen and repaints it. Draw paints frames,
 * labels, pen previews and scales. The previews depend on the animation step, which AnimateStep
 * advances and StopAnimation resets.
 */
#include "plintvlr/dataelements/trend_record.h"

#include "plintvlr/dataelements/trend_record_parts.h"
#include "platform/gdi/dc.h"

#include <algorithm>
#include <climits>

using namespace trend_record_detail;

// --- Geometry ---------------------------------------------------------------

TSize TTrendRecord::GetMinSize() const
{
    // Sums are kept in long long and capped at INT_MAX / 4, so large part sizes cannot overflow
    // int. With no optional parts the minimum is trendWidth_ + 240 wide and 600 high. A title of
    // height 100 makes the base height 780 instead.
    long long width = 1LL * trendWidth_ + 240;
    if (yScale_)
        width += yScale_->GetSize().cx + 80;
    if (labels_[2])
        width += labels_[2]->rect.Width() + 80;
    long long height = labels_[0] ? labels_[0]->rect.Height() + 680LL : 600LL;
    if (labels_[1])
        height += labels_[1]->rect.Height() + 80;
    if (xScale_)
        height += xScale_->GetSize().cy + 80;
    // contentHeight_ from the last ComputeLayout includes the pen fields, so the minimum height
    // never cuts them off.
    height = std::max<long long>(height, contentHeight_);
    return {static_cast<int>(std::min<long long>(width, INT_MAX / 4)),
            static_cast<int>(std::min<long long>(height, INT_MAX / 4))};
}

TRect TTrendRecord::SnapToGrid(int handle, const TSize& offset)
{
    const int oldLeft = left;
    const int oldRight = right;
    SizeRect::SnapToGrid(handle, offset);
    // Handles 0, 3 and 6 count as the left column; 2, 5 and 8 count as the right column.
    const bool leftHandle = handle == 0 || handle == 3 || handle == 6;
    const bool rightHandle = handle == 2 || handle == 5 || handle == 8;
    if (leftHandle) {
        // A left edge move shifts the offset the opposite way, so the trend area keeps its place
        // on the page. For example, left moving 40 to the right lowers the offset by 40.
        trendLeftOffset_ -= left - oldLeft;
    } else if (rightHandle && right - (left + trendLeftOffset_ + trendWidth_) < 120) {
        // If the snapped right edge ends less than 120 past the trend area, the area moves with
        // that edge by the same amount.
        trendLeftOffset_ += right - oldRight;
    }
    if (leftHandle || rightHandle)
        trendLeftOffset_ = std::max(trendLeftOffset_, 120);
    Layout();
    return GetRepaintRect();
}

bool TTrendRecord::IsTrendAreaAtMinimum() const
{
    // Widths up to 440 count as minimal, so ResizeTrendArea does not shrink them.
    return trendWidth_ < 441;
}

bool TTrendRecord::IsTrendAreaAtMaximum() const
{
    const int scale = yScale_ ? yScale_->GetSize().cx : 0;
    // The area is at its maximum once it no longer fits under the element width less 240, the Y
    // scale width and 40, or once it reaches kMaxTrendWidth.
    return !(trendWidth_ < Width() - (240 + scale) - 40 && trendWidth_ < kMaxTrendWidth);
}

void TTrendRecord::ResizeTrendArea(int delta)
{
    if (delta < 0) {
        if (IsTrendAreaAtMinimum())
            return;
        // A shrink stops at kMinTrendWidth. For example, width 500 with delta -200 becomes delta
        // -80.
        if (trendWidth_ + delta < kMinTrendWidth)
            delta = kMinTrendWidth - trendWidth_;
        // Half the shrink moves the left offset, so the area stays centred: delta -80 moves it 40
        // to the right.
        trendLeftOffset_ += -delta / 2;
        trendWidth_ += delta;
        Layout();
    } else if (delta > 0) {
        if (IsTrendAreaAtMaximum())
            return;
        // Growth first takes up to half of delta from the left margin above 120. It then widens by
        // what fits before the 120 right margin and the Y scale. For example, offset 200 and delta
        // 100 move the offset to 150.
        const int m = trendLeftOffset_ - 120;
        if (m > 0)
            trendLeftOffset_ -= std::min(delta / 2, m);
        const int f = Width() - trendLeftOffset_ - trendWidth_ - 120 - (yScale_ ? yScale_->GetSize().cx : 0);
        if (f > 0)
            trendWidth_ += std::min(delta, f);
        trendWidth_ = std::min(trendWidth_, kMaxTrendWidth);
        Layout();
    }
}

TRect TTrendRecord::EnsureMinSize()
{
    const TSize minimum = GetMinSize();
    bool grew = false;
    if (Width() < minimum.cx) {
        right = left + minimum.cx;
        grew = true;
    }
    if (Height() < minimum.cy) {
        // Width grows to the right by moving right, while height grows upward by moving top, so
        // bottom stays put.
        top = bottom - minimum.cy;
        grew = true;
    }
    // A default TRect is returned when neither side grew, and no relayout happens.
    if (!grew)
        return {};
    KeepOnScreen();
    Layout();
    return GetRepaintRect();
}

void TTrendRecord::ComputeLayout()
{
    // A trend area a damaged record gave is brought back to what the dialog
    // could have made.
    trendWidth_ = std::clamp(trendWidth_, kSmallestTrendWidth, kMaxTrendWidth);
    // The offset is held between 0 and the element width, and a negative width counts as 0.
    trendLeftOffset_ = std::clamp(trendLeftOffset_, 0, std::max(Width(), 0));
    const int L = left;
    const int T = top;
    int R = right;
    int B = bottom;
    // y and yb track the next free position from the top and from the bottom, starting 120 inside
    // the edges.
    int y = T + 120;
    int yb = B - 120;
    trendTop_ = T + 120;
    trendBottom_ = B - 120;

    TFrameLabel* title = labels_[0].get();
    TFrameLabel* xLabel = labels_[1].get();
    TFrameLabel* yLabel = labels_[2].get();
    if (title) {
        // The title spans the full width less 120 on each side, and the trend area starts 80 below
        // it.
        title->SetPosition({L + 120, T + 120}, R - L - 240);
        y = title->rect.bottom + 80;
        trendTop_ = y;
    }
    if (xLabel) {
        // The X label is placed upward from the bottom margin and is as wide as the trend area.
        xLabel->SetPositionFromBottom({L + trendLeftOffset_, yb}, trendWidth_);
        yb = xLabel->rect.top - 80;
        trendBottom_ = yb;
    }
    if (xScale_) {
        // step is the trend width in whole pixels divided by the division count, which is counted
        // as at least 1.
        xScale_->step = std::max(xScale_->divisions, 1) > 0 ? (trendWidth_ / kPixel) / std::max(xScale_->divisions, 1)
                                                           : 0;
        yb -= xScale_->GetSize().cy;
        trendBottom_ = yb;
        xScale_->x = L + trendLeftOffset_;
        xScale_->y = trendBottom_;
        // The scale's own size then sets the trend width, so a width that does not divide evenly
        // is rounded by the scale. The X label is stretched to match.
        trendWidth_ = xScale_->GetSize().cx;
        if (xLabel) {
            xLabel->rect.left = xScale_->x;
            xLabel->rect.right = xScale_->x + trendWidth_;
        }
    }
    // Any height above kMaxTrendHeight is cut from the bottom, and the X scale and X label move up
    // by the same amount.
    if (trendBottom_ - trendTop_ > kMaxTrendHeight) {
        const int cut = trendBottom_ - (trendTop_ + kMaxTrendHeight);
        trendBottom_ = trendTop_ + kMaxTrendHeight;
        if (xScale_)
            xScale_->y = trendBottom_;
        if (xLabel)
            xLabel->rect = xLabel->rect.Offset(0, -cut);
    }
    int xr = L + trendLeftOffset_ + trendWidth_ + 80;
    if (yScale_) {
        // The Y step is derived the same way from the trend height and floored at 0. The trend
        // bottom then follows the Y scale's height, and the X scale moves to it.
        yScale_->step = ((trendBottom_ - trendTop_) / kPixel) / std::max(yScale_->divisions, 1);
        if (yScale_->step < 0)
            yScale_->step = 0;
        trendBottom_ = trendTop_ + yScale_->GetSize().cy;
        yScale_->x = L + trendLeftOffset_ + trendWidth_;
        yScale_->y = trendTop_;
        if (xScale_)
            xScale_->y = trendBottom_;
        // xr is the left edge of the right column: 80 past the trend area, plus the Y scale width
        // when there is one.
        xr += yScale_->GetSize().cx;
    }
    y += 20;
    // Tag fields stack down the left margin 80 apart, starting 20 below the title or top margin.
    // Each is 200 narrower than the left offset.
    for (TTrendAttr& pen : pens_) {
        if (!pen.tagField)
            continue;
        pen.tagField->SetPosition({L + 120, y}, trendLeftOffset_ - 200);
        y = pen.tagField->rect.bottom + 80;
    }
    // The element only grows to fit the fields here; it is never shrunk.
    B = std::max(B, y);
    contentHeight_ = y - T;
    if (yLabel) {
        yLabel->SetPosition({xr, trendTop_ + 20}, trendBottom_ - trendTop_);
        xr = yLabel->rect.right + 120;
        // A Y label that passes the right margin widens the element to 240 beyond the label, and
        // the title's right edge follows.
        if (xr > R - 120) {
            R = yLabel->rect.right + 240;
            if (title)
                title->rect.right = R - 120;
        }
    }
    // Limit and unit fields stack in the right column from 20 below the trend top. Each is at
    // least 1 wide.
    y = trendTop_ + 20;
    for (TTrendAttr& pen : pens_) {
        for (TTextRect* field : {static_cast<TTextRect*>(pen.limitsField.get()),
                                 static_cast<TTextRect*>(pen.unitField.get())}) {
            if (!field)
                continue;
            field->SetPosition({xr, y}, std::max(1, R - 120 - xr));
            y = field->rect.bottom + 80;
        }
    }
    B = std::max(B, y);
    contentHeight_ = std::max(contentHeight_, y - T);
    // right and bottom are written last, so the next pass Layout runs sees the grown element.
    right = R;
    bottom = B;
}

TRect TTrendRecord::KeepOnScreen()
{
    const TRect before = GetRect();
    const TRect repaint = SizeRect::KeepOnScreen();
    // The layout is redone only when the base class actually moved the rectangle.
    if (GetRect() != before)
        ComputeLayout();
    return repaint;
}

TRect TTrendRecord::MoveBy(const TSize& offset)
{
    const TRect repaint = SizeRect::MoveBy(offset);
    ComputeLayout();
    return repaint;
}

void TTrendRecord::Layout()
{
    // Fields that made the element taller give the trend area the new height
    // too, so a recorder laid out again (as when it is read back) stays as
    // it is.
    const int before = bottom;
    ComputeLayout();
    if (bottom != before)
        ComputeLayout();
    const int height = trendBottom_ - trendTop_;
    // A trend area shorter than kMinTrendHeight grows the element by the shortfall. For example, a
    // height of 300 adds 100 to bottom before the next pass.
    if (height < kMinTrendHeight) {
        bottom += kMinTrendHeight - height;
        ComputeLayout();
    }
    if (labels_[0])
        labels_[0]->rect.left = left + 120;
    KeepOnScreen();
    RepaintArea(GetRepaintRect());
}

// --- Drawing and animation --------------------------------------------------

void TTrendRecord::Draw(TDC& dc)
{
    const TRect area = GetTrendArea();
    // The trend frame paints its own area.
    TClrFrame(0, true, 2, mainFrameColor_).Draw(dc, *this, &area);
    TClrFrame(0, true, 1, trendFrameColor_).Draw(dc, area);
    for (const auto& label : labels_) {
        if (label)
            label->Draw(dc);
    }
    // The preview curves are inset by one pixel on each side of the trend area.
    const TRect curve(area.left + kPixel, area.top, area.right - kPixel, area.bottom);
    for (std::size_t i = 0; i < pens_.size(); ++i) {
        const TTrendAttr& pen = pens_[i];
        const int n = static_cast<int>(i);
        // Each pen gets distinct arguments, 90 - 10n and step + 10 + 20n. For pen 1 that is 80 and
        // step + 30.
        pen.DrawPreview(dc, curve, 90 - 10 * n, GetAnimationStep() + 10 + 20 * n);
        if (pen.limitsField)
            pen.limitsField->Draw(dc);
        if (pen.tagField)
            pen.tagField->Draw(dc);
        if (pen.unitField)
            pen.unitField->Draw(dc);
    }
    if (xScale_)
        xScale_->Draw(dc);
    if (yScale_)
        yScale_->Draw(dc);
}

TRect TTrendRecord::AnimateStep()
{
    const int step = GetAnimationStep() + 5;
    // The step advances by 5 and wraps to 0 past 99, so 95 becomes 100 and is stored as 0.
    SetAnimationStep(static_cast<std::uint8_t>(step > 99 ? 0 : step));
    return GetTrendArea();
}

TRect TTrendRecord::StopAnimation()
{
    SetAnimationStep(0);
    return GetTrendArea();
}
