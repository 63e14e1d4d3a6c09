/*
 * Builds the eight handle squares from a normalised rectangle and a thickness. HandleRect turns a
 * position of the 3×3 grid into its square, and both Paint and HitTest go through it.
 */
#include "platform/gdi/ui_handle.h"

#include "platform/gdi/dc.h"

TUIHandle::TUIHandle(const TRect& rect, unsigned style, int thickness)
    : rect_(rect.Normalized()), style_(style), thickness_(thickness > 0 ? thickness : 1)
{
}

TRect TUIHandle::HandleRect(int where) const
{
    if (where < TopLeft || where > BottomRight || where == Inside)
        return {};
    const int t = thickness_;
    const int column = where % 3;
    // For rect (10,10,30,20) with thickness 4, position 5 is column 2 and row 1: x 30, y
    // (10+20-4)/2 = 13, giving (30,13,34,17).
    const int row = where / 3;
    // Corners sit outside the rectangle; side handles are centred on their side.
    const int xs[3] = {rect_.left - t, (rect_.left + rect_.right - t) / 2, rect_.right};
    const int ys[3] = {rect_.top - t, (rect_.top + rect_.bottom - t) / 2, rect_.bottom};
    return {xs[column], ys[row], xs[column] + t, ys[row] + t};
}

void TUIHandle::Paint(TDC& dc) const
{
    for (int where = TopLeft; where <= BottomRight; ++where)
        if (where != Inside)
            dc.PatBlt(HandleRect(where), DSTINVERT);
}

int TUIHandle::HitTest(const TPoint& point) const
{
    // Handles are tested before the rectangle, in order 0 to 8, so the first matching handle wins.
    for (int where = TopLeft; where <= BottomRight; ++where)
        if (HandleRect(where).Contains(point))
            return where;
    return rect_.Contains(point) ? Inside : Outside;
}
