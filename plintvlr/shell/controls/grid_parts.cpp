// The grid's parts as windows: the cell area that passes on its cells'
// messages and clicks, the header row whose column borders are dragged, and
// the two scroll bars. How the parts paint is in grid_painting.cpp.

#include "plintvlr/shell/controls/grid.h"

#include "platform/ui/resources.h"
#include "platform/ui/window_api.h"
#include "plintvlr/shell/controls/grid_cells.h"

#include <QWidget>

#include <algorithm>

// ================================================================ parts

TGridPart::TGridPart(TrmtGrid* grid) : TControl(grid, -1, nullptr, 0, 0, 0, 0), grid_(grid)
{
    // Parts are never tab stops. Together with the NoFocus policy below, the keyboard never lands
    // on a part by itself.
    Attr.Style &= ~WS_TABSTOP;
}

// Once a part's window exists, the grid lays out its parts again so the new one is placed. A
// failed create skips that.
bool TGridPart::Create()
{
    if (!TControl::Create())
        return false;
    grid_->Arrange();
    return true;
}

QWidget* TGridPart::CreateWidget(QWidget* parent)
{
    QWidget* widget = TControl::CreateWidget(parent);
    widget->setFocusPolicy(Qt::NoFocus);
    return widget;
}

void TGridPart::StyleChanged(DWORD oldStyle)
{
    TControl::StyleChanged(oldStyle);
    // A click on a part takes no focus from the cell being edited; the grid
    // moves the focus to a part itself when it must.
    if (GetWidget())
        GetWidget()->setFocusPolicy(Qt::NoFocus);
}

// ---------------------------------------------------------------- client

const TResponseTable TGridClient::Responses{&TControl::Responses, {
    OnMessage<&TGridClient::EvLButtonDown>(WM_LBUTTONDOWN),
    OnMessage<&TGridClient::EvLButtonUp>(WM_LBUTTONUP),
    OnMessage<&TGridClient::EvLButtonDblClk>(WM_LBUTTONDBLCLK),
    OnMessage<&TGridClient::EvKillFocus>(WM_KILLFOCUS),
    OnMessage<&TGridClient::EvCtlColor>(WM_CTLCOLOREDIT),
    OnMessage<&TGridClient::EvCtlColor>(WM_CTLCOLORSTATIC),
    OnMessage<&TGridClient::EvCtlColor>(WM_CTLCOLORLISTBOX),
}};

TGridClient::TGridClient(TrmtGrid* grid) : TGridPart(grid)
{
    // The cell area is the one part that carries a border. It clips its siblings so overlapping
    // parts are not painted over.
    Attr.Style |= WS_CLIPSIBLINGS | WS_BORDER;
}

LRESULT TGridClient::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam)
{
    // The cells' notifications are the grid's.
    if (msg == WM_COMMAND)
        return Grid()->HandleMessage(msg, wParam, lParam);
    return TGridPart::WindowProc(msg, wParam, lParam);
}

// Turns cell-area coordinates into grid-window ones by adding the row-title width, the header
// height and the 2-pixel border. Example: (5, 7) with barW_ 40 and titleH_ 20 becomes (47, 29).
void TGridClient::ToGrid(UINT msg, UINT keys, const TPoint& point)
{
    TrmtGrid& g = *Grid();
    g.HandleMouse(keys, TPoint(point.x + g.barW_ + 2, point.y + g.titleH_ + 2), msg, true);
}

void TGridClient::EvKillFocus(HWND gaining)
{
    Grid()->EvKillFocus(gaining);
}

const TBrush* TGridClient::EvCtlColor(TDC& dc, HWND control)
{
    TrmtGrid& g = *Grid();
    // Asks the owning row's cell for the brush. A control that belongs to no row, and a row
    // without a cell, answer null.
    TGridRow* row = g.FindRowByWindow(control);
    // The edit field of a combo box asks for the combo box.
    if (!row)
        row = g.FindRowByWindow(::GetParent(control));
    if (!row || !row->GetCell())
        return nullptr;
    return row->GetCell()->CtlColor(dc);
}

// ---------------------------------------------------------------- title

const TResponseTable TGridTitle::Responses{&TControl::Responses, {
    OnMessage<&TGridTitle::EvSetCursor>(WM_SETCURSOR),
    OnMessage<&TGridTitle::EvLButtonDown>(WM_LBUTTONDOWN),
    OnMessage<&TGridTitle::EvMouseMove>(WM_MOUSEMOVE),
    OnMessage<&TGridTitle::EvLButtonUp>(WM_LBUTTONUP),
}};

TGridTitle::TGridTitle(TrmtGrid* grid, bool showTitle) : TGridPart(grid), showTitle_(showTitle)
{
    // The header row has no border of its own; the grid border frames it.
    Attr.Style &= ~WS_BORDER;
}

// Tests x + 1 against a 9-pixel band, from 4 left to 4 right of each column's right edge, and
// records the first column hit in dragColumn_, even when called only to choose the cursor. A point
// inside a column's body but outside that band answers false. Example: a column at 0 with width 50
// and x 46 gives 47, inside 46..54, so it hits column 0; x 20 misses.
bool TGridTitle::HitColumnBorder(int x)
{
    TrmtGrid& g = *Grid();
    const int at = x + 1;
    for (int c = 0; c < g.columnCount_; ++c) {
        const int left = g.lefts_[c];
        const int right = left + g.widths_[c];
        if (right - 4 <= at && at <= right + 4) {
            dragColumn_ = c;
            return true;
        }
        if (left <= at && at < right)
            return false;
    }
    return false;
}

bool TGridTitle::EvSetCursor(HWND, UINT hitTest, UINT)
{
    // Outside the client area the default cursor handling applies.
    if (hitTest != HTCLIENT)
        return DefaultProcessing() != 0;
    TPoint at;
    GetCursorPos(&at);
    at = ScreenToClient(at);
    // The resize cursor appears only when column resizing is allowed and the pointer is over a
    // border; everywhere else it is the arrow.
    const bool border = (Grid()->style_ & GS_RESIZECOLUMNS) && HitColumnBorder(at.x);
    ::SetCursor(border ? LoadCursor(GetModule(), kGridResizeCursor) : LoadCursor(nullptr, IDC_ARROW));
    return true;
}

void TGridTitle::EvLButtonDown(UINT keys, const TPoint& point)
{
    TrmtGrid& g = *Grid();
    // A press on a border starts a drag. Capture keeps moves and the release coming even outside
    // the header, and lastX_ anchors the first delta.
    if (!dragging_ && (g.style_ & GS_RESIZECOLUMNS) && HitColumnBorder(point.x)) {
        lastX_ = point.x;
        SetCapture();
        dragging_ = true;
        // The cell stays where it is while the border moves (hiding a focused
        // cell would hand the focus on); it is placed again at the end.
        controlHidden_ = g.currentRow_ && g.currentRow_->control_ && g.currentRow_->control_->IsWindowVisible();
        return;
    }
    // Other presses go to the grid. Only the row-title width and border are added, since the
    // header row sits at the grid's top.
    g.HandleMouse(keys, TPoint(point.x + g.barW_ + 2, point.y + 2), WM_LBUTTONDOWN, false);
}

void TGridTitle::EvMouseMove(UINT, const TPoint& point)
{
    if (!dragging_)
        return;
    // Each move resizes by the distance since the previous move, so the steps add up to the whole
    // drag.
    Grid()->ResizeColumn(dragColumn_, point.x - lastX_, 8);
    lastX_ = point.x;
}

void TGridTitle::EvLButtonUp(UINT keys, const TPoint& point)
{
    TrmtGrid& g = *Grid();
    if (!dragging_) {
        g.HandleMouse(keys, TPoint(point.x + g.barW_ + 2, point.y + 2), WM_LBUTTONUP, false);
        return;
    }
    // When the drag ends, the cell area is repainted once. The current cell is placed again only
    // if it was visible when the drag began.
    ReleaseCapture();
    dragging_ = false;
    g.client_->Invalidate();
    if (controlHidden_ && g.currentRow_)
        g.PlaceCell(g.currentRow_, true);
    controlHidden_ = false;
}

// ---------------------------------------------------------------- scroll bars

TGridScrollBar::TGridScrollBar(TrmtGrid* grid, bool horizontal)
    : TScrollBar(grid, -1, 0, 0, 0, 0, horizontal), grid_(grid)
{
    // The bar starts with no size.
    Attr.W = Attr.H = 0;
    Attr.Style &= ~WS_TABSTOP;
}

QWidget* TGridScrollBar::CreateWidget(QWidget* parent)
{
    QWidget* widget = TScrollBar::CreateWidget(parent);
    widget->setFocusPolicy(Qt::NoFocus);
    return widget;
}

void TGridVScroll::SetRange(int min, int max, bool redraw)
{
    min_ = min;
    max_ = max;
    // Large ranges are scaled down so bar positions stay small. Example: max 100000 gives scale_
    // (100000 + 32768) / 32768 = 4 and a bar range of 0..25000; at max 32767 or less, scale_ is 1.
    scale_ = max > 32767 ? std::max(1, (max + 32768) / 32768) : 1;
    TScrollBar::SetRange(min / scale_, max / scale_, redraw);
    // If the current position is at or past the new maximum, the grid is scrolled by ShownRows() -
    // 1.
    if (IsWindow() && GetPosition() >= max / scale_)
        grid_->ScrollRows(grid_->ShownRows() - 1);
}

void TGridVScroll::SetPosition(int row)
{
    // Callers give positions in rows, which are stored in bar units.
    TScrollBar::SetPosition(row / scale_);
}

void TGridVScroll::SBLineUp()
{
    grid_->ScrollRows(-1);
}

void TGridVScroll::SBLineDown()
{
    grid_->ScrollRows(1);
}

void TGridVScroll::SBPageUp()
{
    grid_->ScrollRows(-grid_->pageRows_);
}

void TGridVScroll::SBPageDown()
{
    grid_->ScrollRows(grid_->pageRows_);
}

void TGridVScroll::SBThumbPosition(int position)
{
    // The thumb's move in bar units is turned back into rows. Example: scale_ 4 and a move from
    // 100 to 110 scroll 40 rows.
    grid_->ScrollRows((position - GetPosition()) * scale_);
}

void TGridVScroll::SBThumbTrack(int position)
{
    grid_->ScrollRows((position - GetPosition()) * scale_);
}

void TGridVScroll::SBTop()
{
    // Scrolling back by topRow_ brings the first shown row to the top.
    grid_->ScrollRows(-grid_->topRow_);
}

void TGridVScroll::SBBottom()
{
    grid_->ScrollRows(grid_->ShownRows() - 1);
}

void TGridHScroll::SBLineUp()
{
    grid_->ScrollHorizontally(-LineMagnitude);
}

void TGridHScroll::SBLineDown()
{
    grid_->ScrollHorizontally(LineMagnitude);
}

void TGridHScroll::SBPageUp()
{
    grid_->ScrollHorizontally(-PageMagnitude);
}

void TGridHScroll::SBPageDown()
{
    grid_->ScrollHorizontally(PageMagnitude);
}

void TGridHScroll::SBThumbPosition(int position)
{
    // The grid is scrolled only when the thumb position differs from its current horizontal
    // offset. Tracking and release share this path.
    if (position != grid_->GetHorizontalOffset())
        grid_->ScrollToX(position);
}

void TGridHScroll::SBThumbTrack(int position)
{
    SBThumbPosition(position);
}

void TGridHScroll::SBTop()
{
    if (grid_->GetHorizontalOffset() != 0)
        grid_->ScrollToX(0);
}

void TGridHScroll::SBBottom()
{
    int min = 0;
    int max = 0;
    GetRange(min, max);
    // Bottom scrolls to the upper end of the bar's own range.
    grid_->ScrollToX(max);
}
