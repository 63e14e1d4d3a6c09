/*
 * Maps a panel's touch cells onto page units and draws them in the editor. The constructor turns
 * the cell size from pixels into page units once. Cell then places any cell, with the half-cell
 * vertical offset, and CellAt, SnapRect and Paint all work from it by walking rows and columns.
 * MakeTouchGrid derives the counts from a panel model and gives no grid for panels without cells
 * or touching by pixel.
 */
#include "plintvlr/dataelements/touch_grid.h"

#include "plintvlr/db/quellstor.h"
#include "plintvlr/elements/panel_queries.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/pen.h"

#include <algorithm>

namespace {

// Half the stroke of a corner cross, in pixels.
constexpr int kCrossArm = 3;

// Rounds the quotient down rather than toward zero, so a clip edge left of or above the origin
// maps to the cell before it: FloorDiv(-5, 4) is -1 - 1 = -2, where -5 / 4 alone gives -1.
int FloorDiv(int a, int b)
{
    return a / b - ((a % b != 0) && ((a < 0) != (b < 0)) ? 1 : 0);
}

}  // namespace

// Negative counts become zero, so every row and column loop then runs no iterations.
TouchGrid::TouchGrid(int rows, int columns, const TSize& cellPixels, bool visible)
    : rows_(std::max(rows, 0)),
      columns_(std::max(columns, 0)),
      cellWidth_(cellPixels.cx * kUnitsPerPixel),
      cellHeight_(cellPixels.cy * kUnitsPerPixel),
      visible_(visible)
{
}

TSize TouchGrid::GetCellPixels() const
{
    return {cellWidth_ / kUnitsPerPixel, cellHeight_ / kUnitsPerPixel};
}

// With a cell height of 32 units, half is 16: row 0 spans y 16 to 48 and row 1 spans 48 to 80.
TRect TouchGrid::Cell(int row, int column) const
{
    const int half = cellHeight_ / 2;
    return {column * cellWidth_, row * cellHeight_ + half, (column + 1) * cellWidth_, (row + 1) * cellHeight_ + half};
}

// Scans every cell in row order and returns the first that holds the point.
TRect TouchGrid::CellAt(const TPoint& point) const
{
    for (int r = 0; r < rows_; ++r) {
        for (int c = 0; c < columns_; ++c) {
            const TRect cell = Cell(r, c);
            if (point.x >= cell.left && point.x < cell.right && point.y >= cell.top && point.y < cell.bottom)
                return cell;
        }
    }
    return {};
}

// Cells only partly inside the rectangle are dropped; the first cell found starts the result and
// each later one is joined to it.
TRect TouchGrid::SnapRect(const TRect& rect) const
{
    TRect result;
    bool any = false;
    for (int r = 0; r < rows_; ++r) {
        for (int c = 0; c < columns_; ++c) {
            const TRect cell = Cell(r, c);
            if (cell.left < rect.left || cell.right > rect.right || cell.top < rect.top || cell.bottom > rect.bottom)
                continue;
            result = any ? result | cell : cell;
            any = true;
        }
    }
    return result;
}

void TouchGrid::Paint(TDC& dc) const
{
    if (!visible_)
        return;
    const int arm = kCrossArm * kUnitsPerPixel;
    // Only the crosses that reach into the area being painted are drawn: a
    // small repaint on a fine grid would otherwise stroke every cross.
    int rowFirst = 0, rowLast = rows_, columnFirst = 0, columnLast = columns_;
    TRect area;
    // An empty or failed clip box leaves the full range, so every cross is drawn. The area grows
    // by an arm plus two pixels so that crosses whose arms only reach into it are kept.
    if (dc.GetClipBox(area) > NULLREGION && cellWidth_ > 0 && cellHeight_ > 0) {
        area = area.Normalized().Inflate(arm + 2 * kUnitsPerPixel, arm + 2 * kUnitsPerPixel);
        const int half = cellHeight_ / 2;
        columnFirst = std::max(0, FloorDiv(area.left, cellWidth_));
        columnLast = std::min(columns_, FloorDiv(area.right, cellWidth_) + 1);
        // Corner rows sit at r x cell height + half, so half is taken off before dividing.
        rowFirst = std::max(0, FloorDiv(area.top - half, cellHeight_));
        rowLast = std::min(rows_, FloorDiv(area.bottom - half, cellHeight_) + 1);
    }
    dc.SaveDC();
    dc.SelectObject(TPen(TColor::Gray, kUnitsPerPixel));
    // Bounds are inclusive: there is one more line of corners than cells in each direction.
    for (int r = rowFirst; r <= rowLast; ++r) {
        const int y = r * cellHeight_ + cellHeight_ / 2;
        for (int c = columnFirst; c <= columnLast; ++c) {
            const int x = c * cellWidth_;
            dc.MoveTo(x - arm, y);
            dc.LineTo(x + arm, y);
            // Crosses on the left and right edges get only their horizontal stroke.
            if (c == 0 || c == columns_)
                continue;
            // The top row's crosses point only downwards, the bottom row's only upwards.
            dc.MoveTo(x, r == 0 ? y : y - arm);
            dc.LineTo(x, r == rows_ ? y : y + arm);
        }
    }
    dc.RestoreDC();
}

std::unique_ptr<TouchGrid> MakeTouchGrid(const Quellstor& panel)
{
    const int w = panel.touchCellWidth;
    const int h = panel.touchCellHeight;
    if (w <= 0 || h <= 0 || (w == 1 && h == 1))
        return nullptr;
    // One row fewer than fits, because rows start half a cell down: a 240-pixel screen with
    // 16-pixel cells gives 240 / 16 - 1 = 14 rows, spanning 8 to 232 and leaving half a cell at
    // each end.
    return std::make_unique<TouchGrid>(panel.displayHeight / h - 1, panel.displayWidth / w, TSize{w, h});
}
