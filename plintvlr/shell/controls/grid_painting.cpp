// Painting the grid: its cells, column headers and row titles, its border
// and the corners its parts leave, in the colours of their kinds.

#include "plintvlr/shell/controls/grid.h"

#include "platform/gdi/dc.h"
#include "platform/gdi/pen.h"
#include "plintvlr/shell/controls/grid_cells.h"

#include <algorithm>
#include <initializer_list>
#include <vector>

namespace {

// Draws one connected polyline through the points in the order given, using the pen currently
// selected into the DC. The list is copied into a vector because Polyline takes a contiguous array
// and a count.
void Line(TDC& dc, std::initializer_list<TPoint> points)
{
    const std::vector<TPoint> v(points);
    dc.Polyline(v.data(), static_cast<int>(v.size()));
}

}  // namespace

// ================================================================ painting

void TrmtGrid::PaintCorner(TDC& dc, const TRect& rect)
{
    // Kind 1 is mapped by GetColor to SysBtnFace, so every corner takes the same face colour as
    // the headers' background.
    dc.FillRect(rect, TBrush(GetColor(1)));
}

void TrmtGrid::Paint(TDC& dc, bool, TRect& rect)
{
    // These are the grid window's full size. The border lines below use them, so w - 1 and h - 1
    // are its outermost pixel column and row.
    const int w = Attr.W;
    const int h = Attr.H;
    // Qt sends no background erase: the border is drawn first here.
    if (firstRow_) {
        dc.SelectObject(TPen(TColor::Sys3dDkShadow));
        Line(dc, {{w - 2, 1}, {1, 1}, {1, h - 2}});
        dc.SelectObject(TPen(TColor::SysBtnShadow));
        Line(dc, {{w - 1, 0}, {0, 0}, {0, h - 1}});
        dc.SelectObject(TPen(TColor::SysBtnHighlight));
        Line(dc, {{0, h - 1}, {w - 1, h - 1}, {w - 1, 0}});
        dc.SelectObject(TPen(TColor::SysBtnFace));
        Line(dc, {{1, h - 2}, {w - 2, h - 2}, {w - 2, 1}});
    }
    // The clip is set only after the border, so the border is never cut to rect. RestoreDC at the
    // end undoes the clip.
    dc.SaveDC();
    dc.IntersectClipRect(rect);
    // A bar counts only when it exists and is not hidden. A hidden bar's strip is left to the face
    // fill of the right and bottom edges below.
    const bool vShown = vScroll_ && !vScrollHidden_;
    const bool hShown = hScroll_ && !hScrollHidden_;
    // There are four corners, each painted only when both of the parts meeting there have size:
    // row titles with headers, headers with the vertical bar, row titles with the horizontal bar,
    // and the two bars. Example: barW_ 40 and titleH_ 20 give the corner (2, 2, 42, 22).
    if (barW_ > 0 && titleH_ > 0)
        PaintCorner(dc, TRect(2, 2, barW_ + 2, titleH_ + 2));
    if (vShown && titleH_ > 0)
        PaintCorner(dc, TRect(barW_ + clientW_ + 2, 2, barW_ + clientW_ + vScrollW_ + 2, titleH_ + 2));
    if (hShown && barW_ > 0)
        PaintCorner(dc, TRect(2, titleH_ + clientH_ + 2, barW_ + 2, titleH_ + clientH_ + hScrollH_ + 2));
    if (hShown && vShown)
        PaintCorner(dc, TRect(barW_ + clientW_ + 2, titleH_ + clientH_ + 2, barW_ + clientW_ + vScrollW_ + 2,
                              titleH_ + clientH_ + hScrollH_ + 2));
    // This is the x just past all parts plus both border widths. Example: barW_ 40, clientW_ 300
    // and a shown 16-pixel bar give 360; in a window 370 wide, the strip from 360 to 370 is filled
    // with face.
    const int right = barW_ + clientW_ + (vShown ? vScrollW_ : 0) + 4;
    const int bottom = titleH_ + clientH_ + (hShown ? hScrollH_ : 0) + 4;
    const TBrush face(TColor::SysBtnFace);
    if (right < w)
        dc.FillRect(TRect(right, 0, w, h), face);
    if (bottom < h)
        dc.FillRect(TRect(0, bottom, std::min(right, w), h), face);
    dc.RestoreDC();
}

// ---------------------------------------------------------------- cells

void TGridClient::Paint(TDC& dc, bool, TRect& rect)
{
    TrmtGrid& g = *Grid();
    const TBrush window(TColor::SysWindow);
    // A grid without rows paints plain window colour and draws no grid lines.
    if (!g.firstRow_) {
        dc.FillRect(rect, window);
        return;
    }
    // Clamped to at least 1, so row tops and line positions never rest on a zero or negative
    // height.
    const int rowH = std::max(1, g.rowHeight_);
    // lefts_ and widths_ are read as client x positions. A column whose span misses the invalid
    // rect is skipped whole.
    for (int c = g.firstVisibleColumn_; c < g.columnCount_; ++c) {
        const int left = g.lefts_[c];
        const int width = g.widths_[c];
        if (!rect.Touches(TRect(left, 0, left + width, g.clientH_)))
            continue;
        // index_ is the row's position among shown rows, so (index_ - topRow_) * rowH is its top.
        // Example: topRow_ 10, rowH 18 and index 12 give top 36 and cell 36..53. Rows past topRow_
        // + pageRows_ + 1 stop the walk, which still includes a partly shown last row.
        for (TGridRow* row = g.ShownRowAt(g.topRow_); row; row = row->next_) {
            if (row->hidden_)
                continue;
            if (row->index_ > g.topRow_ + g.pageRows_ + 1)
                break;
            const int top = (row->index_ - g.topRow_) * rowH;
            // The cell ends one pixel short of the next row, leaving that pixel for the horizontal
            // grid line.
            const TRect cell(left, top, left + width, top + rowH - 1);
            // A row without a cell object is left unpainted here.
            if (!rect.Touches(cell) || !row->cell_)
                continue;
            dc.SelectObject(*g.GetRowFont(row->GetId()));
            const TCellValue value = g.GetCellText(c, row->GetId());
            const int state = g.GetCellState(c, row->GetId());
            // A cell whose state is 3 is only filled with window colour. Combo rows are always
            // drawn with alignment 0.
            if (state == 3)
                dc.FillRect(cell, window);
            else
                row->cell_->DrawCell(dc, cell, value, row->kind_ == gkCombo ? 0 : row->alignment_);
        }
    }
    // The lines are drawn only across the area being painted (and a pixel
    // either side of it): a strip costs a strip.
    const TRect area(rect.left - 1, rect.top, rect.right + 1, rect.bottom);
    // The lines and the empty-column fill are clipped to the widened area, so a repaint of one
    // strip redraws nothing outside it.
    dc.SaveDC();
    dc.IntersectClipRect(area);
    // This is the right edge of the last column, or 0 without columns. The client to the right of
    // it is button face.
    const int lastEnd = g.columnCount_ > 0 ? g.lefts_[g.columnCount_ - 1] + g.widths_[g.columnCount_ - 1] : 0;
    if (lastEnd < g.clientW_)
        dc.FillRect(TRect(std::max(0, lastEnd), 0, g.clientW_, g.clientH_), TBrush(TColor::SysBtnFace));
    dc.SelectObject(TPen(TColor::Gray));
    const int x0 = std::max(0, area.left);
    const int x1 = std::min(g.clientW_, area.right);
    // There are pageRows_ + 1 horizontal lines, each on a row's last pixel. With rowH 18 they fall
    // at 17, 35, 53 and so on, and only those inside the area are drawn.
    for (int k = 0; k <= g.pageRows_; ++k) {
        const int y = rowH - 1 + k * rowH;
        if (y >= area.top && y < area.bottom && x0 < x1)
            Line(dc, {{x0, y}, {x1, y}});
    }
    const int y0 = std::max(0, area.top);
    // Vertical lines stop at the bottom of the last full page row.
    const int y1 = std::min(g.pageRows_ * rowH, area.bottom);
    for (int c = 0; c < g.columnCount_; ++c) {
        const int right = g.lefts_[c] + g.widths_[c];
        // Each column's line lies on its last pixel, right - 1. It is drawn only when the column's
        // right edge is inside the client and that pixel is inside the area.
        if (right >= 0 && right <= g.clientW_ && right - 1 >= area.left && right - 1 < area.right && y0 < y1)
            Line(dc, {{right - 1, y0}, {right - 1, y1}});
    }
    dc.RestoreDC();
}

// ---------------------------------------------------------------- column headers

void TGridTitle::Paint(TDC& dc, bool, TRect& rect)
{
    TrmtGrid& g = *Grid();
    // A hidden header row paints nothing, not even its background.
    if (!showTitle_)
        return;
    // The title font is used, else the grid font, else whatever the DC already holds.
    if (g.titleFont_)
        dc.SelectObject(*g.titleFont_);
    else if (g.gridFont_)
        dc.SelectObject(*g.gridFont_);
    // The colours are kind 1 (face) for the background, kind 4 for lines (GetColor's default, the
    // window frame) and kind 0 for the text.
    dc.FillRect(rect, TBrush(g.GetColor(1)));
    dc.SelectObject(TPen(g.GetColor(4)));
    const int h = GetClientRect().Height();
    const int w = GetClientRect().Width();
    if (g.columnCount_ > 0)
        Line(dc, {{g.lefts_[0], 0}, {g.lefts_[0], h}});
    Line(dc, {{w - 1, 0}, {w - 1, h}});
    dc.SetTextColor(g.GetColor(0));
    dc.SetBkColor(g.GetColor(1));
    for (int c = 0; c < g.columnCount_; ++c) {
        const int left = g.lefts_[c];
        const int right = left + g.widths_[c];
        // Header borders lie on x = right itself, and a zero-width column still gets its line.
        if (right >= 0)
            Line(dc, {{right, 0}, {right, h}});
        if (g.widths_[c] <= 0 || !rect.Touches(TRect(left, 0, right, h)))
            continue;
        // Header text is the column's cell text for id 0. A null text leaves the column blank.
        const char* text = g.GetCellText(c, 0).Text();
        if (!text)
            continue;
        // The text box is inset by 1 at the top and right and ends 2 pixels above the header's
        // bottom.
        TRect r(left, 1, right - 1, g.titleH_ - 2);
        dc.DrawText(text, -1, r, DT_SINGLELINE | DT_CENTER | DT_VCENTER | DT_NOPREFIX);
    }
}

// ---------------------------------------------------------------- row titles

void TGridVerticalBar::Paint(TDC& dc, bool, TRect& rect)
{
    TrmtGrid& g = *Grid();
    // The font is chosen as for the headers: title font, then grid font, then the DC's own.
    const TFont* font = g.titleFont_ ? g.titleFont_.get() : g.gridFont_.get();
    if (font)
        dc.SelectObject(*font);
    dc.FillRect(rect, TBrush(g.GetColor(1)));
    const TRect all = GetClientRect();
    dc.SelectObject(TPen(g.GetColor(4)));
    // These frame lines sit on the bar's top row and last row.
    Line(dc, {{0, 0}, {all.right, 0}});
    Line(dc, {{0, all.bottom - 1}, {all.right, all.bottom - 1}});
    dc.SetTextColor(g.GetColor(0));
    dc.SetBkColor(g.GetColor(1));
    const int rowH = std::max(1, g.rowHeight_);
    // This walk matches the cell area's, but it stops on a row whose top lies beyond the bar's
    // bottom rather than on the page count.
    for (TGridRow* row = g.ShownRowAt(g.topRow_); row; row = row->next_) {
        if (row->hidden_)
            continue;
        const int k = row->index_ - g.topRow_;
        const int top = k * rowH;
        if (top > all.bottom)
            break;
        // Titles are inset 3 pixels on each side. Each row's separator is on its last pixel, level
        // with the cell area's grid lines.
        TRect r(3, top, all.right - 3, top + rowH);
        dc.DrawText(row->title_.c_str(), -1, r, DT_SINGLELINE | DT_VCENTER | DT_LEFT | DT_NOPREFIX);
        Line(dc, {{0, top + rowH - 1}, {all.right, top + rowH - 1}});
    }
}

// ---------------------------------------------------------------- colours

TColor TrmtGrid::GetColor(int kind)
{
    // Kinds 0 to 3 are fixed system colours. Any other kind, such as the 4 used for lines, falls
    // back to the window frame colour.
    switch (kind) {
    case 0:
        return TColor::SysBtnText;
    case 1:
        return TColor::SysBtnFace;
    case 2:
        return TColor::SysBtnHighlight;
    case 3:
        return TColor::SysBtnShadow;
    default:
        return TColor::SysWindowFrame;
    }
}
