// The grid's moves: the current cell by keys, clicks and focus, scrolling by
// rows and pixels, the layout of the parts, column resizing, hiding columns.

#include "plintvlr/shell/controls/grid.h"

#include "platform/ui/dialog.h"
#include "platform/ui/window_api.h"
#include "platform/ui/window_surface.h"
#include "plintvlr/shell/controls/grid_cells.h"

#include <algorithm>

// ================================================================ keys

bool TrmtGrid::HandleKey(UINT key, UINT repeat)
{
    // A negative GetKeyState result means the key is down. Each handler answers true when the grid
    // has used the key and false to leave it to the window around the grid; any key other than
    // these five goes to the window.
    const bool ctrl = GetKeyState(VK_CONTROL) < 0;
    const bool shift = GetKeyState(VK_SHIFT) < 0;
    switch (key) {
    case VK_TAB:
        return TabKey(ctrl, shift, repeat);
    case VK_RETURN:
        return EnterKey(ctrl, shift, repeat);
    case VK_UP:
        return UpKey(ctrl, shift, repeat);
    case VK_DOWN:
        return DownKey(ctrl, shift, repeat);
    case VK_ESCAPE:
        return EscapeKey();
    default:
        return false;
    }
}

bool TrmtGrid::TabKey(bool ctrl, bool shift, UINT repeat)
{
    // Ctrl+Tab is the window's around the grid: it turns a sheet's pages
    // from a cell as from any other control.
    if (ctrl)
        return false;
    // A cell whose value fails its check keeps the focus: the Tab is swallowed, so it neither
    // moves the cell nor leaves the grid.
    if (!ValidateCell(currentRow_))
        return true;
    // Shift+Tab from the first column leaves the grid backwards, Tab from
    // the last forwards, as from any other control (a one-column grid is
    // left either way).
    if (shift ? !HasShownColumnBefore(currentColumn_) : !HasShownColumnAfter(currentColumn_)) {
        Leave(shift);
        return true;
    }
    // A held key moves `repeat` columns at once. With four columns and column 1 current, a repeat
    // of 3 asks for column 4, which SetCurrentColumn clamps to 3. Shift with the same repeat asks
    // for -2, which MoveColumn clamps to 0. A target column that is hidden stops the move.
    MoveColumn(shift ? -static_cast<int>(repeat) : static_cast<int>(repeat), true);
    return true;
}

bool TrmtGrid::EscapeKey()
{
    // The first Escape ends the cell's edit: what was typed since the cell
    // took its value goes, the stored value shows again. The next one is
    // the window's, which closes as Escape does anywhere else.
    if (!currentRow_ || !currentRow_->control_ || escaped_)
        return false;
    // LoadCell puts the stored value back into the control. Only edits take EM_SETSEL, which
    // selects the whole text. ClearModified drops the modified mark, so the reload does not count
    // as an edit.
    LoadCell(currentRow_);
    if (currentRow_->kind_ != gkCombo && currentRow_->kind_ != gkStatic)
        currentRow_->control_->SendMessage(EM_SETSEL, 0, -1);
    ClearModified(currentRow_->control_);
    // With escaped_ set, the test above hands the next Escape to the window.
    escaped_ = true;
    return true;
}

bool TrmtGrid::HasShownColumnBefore(int column) const
{
    // In savedWidths_, -1 marks a shown column; a hidden one keeps its width there. Starting at
    // min(column, columnCount_) - 1 means that, from column 0, the loop body never runs and the
    // answer is false.
    for (int c = std::min(column, columnCount_) - 1; c >= 0; --c) {
        if (savedWidths_[c] == -1)
            return true;
    }
    return false;
}

bool TrmtGrid::HasShownColumnAfter(int column) const
{
    // Clamping at -1 makes a negative column search from column 0.
    for (int c = std::max(column, -1) + 1; c < columnCount_; ++c) {
        if (savedWidths_[c] == -1)
            return true;
    }
    return false;
}

void TrmtGrid::Leave(bool backwards)
{
    // The dialog that does the keyboard navigation is the outermost one: a
    // page walks its controls as the sheet's own.
    TWindow* navigator = nullptr;
    // Walks up the parents and keeps the last dialog met. It stops at a window without WS_CHILD or
    // without a parent, so it never goes past a top-level window.
    for (TWindow* w = GetParentO(); w; w = w->GetParentO()) {
        if (dynamic_cast<TDialog*>(w))
            navigator = w;
        if (!(w->GetStyle() & WS_CHILD) || !w->GetParentO())
            break;
    }
    // With lParam 0, WM_NEXTDLGCTL reads wParam as a direction: 1 moves focus to the previous
    // control, 0 to the next.
    if (navigator)
        navigator->SendMessage(WM_NEXTDLGCTL, backwards ? 1 : 0, 0);
}

bool TrmtGrid::EnterKey(bool ctrl, bool, UINT)
{
    if (ctrl)
        return false;
    // Enter is always swallowed. It moves to the next row only when the current cell's value
    // passes its check.
    if (ValidateCell(currentRow_))
        NextRow();
    return true;
}

bool TrmtGrid::UpKey(bool, bool, UINT repeat)
{
    return StepRows(false, repeat);
}

bool TrmtGrid::DownKey(bool, bool, UINT repeat)
{
    return StepRows(true, repeat);
}

bool TrmtGrid::StepRows(bool forward, UINT repeat)
{
    if (ValidateCell(currentRow_)) {
        // A repeat of 0 still steps once. The loop stops at the first step that finds no row, and
        // the key is answered as used either way.
        for (UINT i = 0; i < std::max(1u, repeat); ++i) {
            if (!(forward ? NextRow() : PreviousRow()))
                break;
        }
    }
    return true;
}

// ================================================================ columns

void TrmtGrid::MoveColumn(int delta, bool activate)
{
    // Only the lower bound is applied here; SetCurrentColumn clamps to the last column.
    SetCurrentColumn(std::max(0, currentColumn_ + delta), activate);
}

void TrmtGrid::SetCurrentColumn(int column, bool activate)
{
    // A negative column resets to 0 directly, without validating, committing or moving any cell.
    if (column < 0) {
        currentColumn_ = 0;
        return;
    }
    column = std::min(column, columnCount_ - 1);
    // Nothing happens without columns, for a hidden target column, or when the target is already
    // current. The short-circuit also keeps savedWidths_ from being read when there are no
    // columns.
    if (columnCount_ <= 0 || savedWidths_[column] != -1 || column == currentColumn_)
        return;
    // Validation is needed only when the focus is in the grid. A failed CommitColumn also leaves
    // the column unchanged.
    const bool focusInside = HasFocus();
    if (focusInside && !ValidateCell(currentRow_))
        return;
    if (!CommitColumn(currentColumn_))
        return;
    // The cell leaves the focus before its column changes.
    if (focusInside && !FocusTitle())
        return;
    // Clears each static's text and, unless the grid's style has both low bits set, each combo's
    // selection. This way no row's control still shows the old column's value.
    for (TGridRow* row = firstRow_; row; row = row->next_) {
        if (row->kind_ == gkStatic && row->control_)
            row->control_->SetWindowText("");
        else if (row->kind_ == gkCombo && (Attr.Style & 3) != 3)
            static_cast<TGComboBox*>(row->cell_)->SetSelIndex(-1);
    }
    currentColumn_ = column;
    // switching_ is set only around this activation. If the current row cannot be activated in the
    // new column, ActivateNearest tries the rows around it. A combo row is activated even when the
    // grid lacks the focus.
    if (currentRow_ && activate && (focusInside || currentRow_->kind_ == gkCombo)) {
        switching_ = true;
        if (!currentRow_->Activate())
            ActivateNearest(currentRow_);
        switching_ = false;
    }
    // When the new column has no editable cell, the focus goes to the vertical scroll bar. An
    // lParam of 1 makes WM_NEXTDLGCTL read wParam as that bar's handle.
    if (focusInside && vScroll_ && NoEditableCell() && GetParentO())
        GetParentO()->SendMessage(WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(vScroll_->GetHandle()), 1);
}

void TrmtGrid::ResetPosition()
{
    SetCurrentColumn(0, true);
    FirstRow();
}

// ================================================================ rows

bool TrmtGrid::StepRow(bool forward)
{
    // `step` picks the direction, so the same walk serves both NextRow and PreviousRow.
    auto step = [forward](TGridRow* row) { return forward ? row->next_ : row->previous_; };
    if (currentRow_ && !step(currentRow_))
        return false;
    // Without a current row, the walk starts at the end row of the direction, which is itself
    // tried first.
    for (TGridRow* row = currentRow_ ? step(currentRow_) : (forward ? firstRow_ : lastRow_); row; row = step(row)) {
        if (row->hidden_) {
            if (!step(row))
                return true;  // a collapsed end row ends the walk
            continue;
        }
        if (row->Activate())
            return true;
    }
    // Reached when no row in the direction could be activated.
    if (vScroll_ && (NoEditableCell() || walking_) && GetParentO())
        GetParentO()->PostMessage(WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(vScroll_->GetHandle()), 1);
    // walking_ is set only inside EndRow, which keeps the inner walk from calling EndRow again.
    // For example, stepping forward from row 3 of 5, where rows 4 and 5 refuse, makes row 5
    // current. EndRow then walks backwards from it and activates row 3 again.
    if (!walking_)
        EndRow(forward);
    return false;
}

bool TrmtGrid::NextRow()
{
    return StepRow(true);
}

bool TrmtGrid::PreviousRow()
{
    return StepRow(false);
}

bool TrmtGrid::EndRow(bool last)
{
    TGridRow* end = last ? lastRow_ : firstRow_;
    if (!end)
        return false;
    // The old cell is hidden before the current row changes, so it does not stay visible over its
    // row.
    if (currentRow_ && currentRow_ != end)
        HideCell(currentRow_);
    currentRow_ = end;
    if (!end->hidden_ && end->Activate())
        return true;
    // The end row is hidden or refuses activation, so the walk goes back from it towards the other
    // end.
    walking_ = true;
    const bool found = StepRow(!last);
    walking_ = false;
    return found;
}

bool TrmtGrid::FirstRow()
{
    return EndRow(false);
}

bool TrmtGrid::LastRow()
{
    return EndRow(true);
}

void TrmtGrid::ActivateNearest(TGridRow* row)
{
    if (!row)
        return;
    TGridRow* up = row->previous_;
    TGridRow* down = row->next_;
    // Tries one row above, then one row below, on each turn, so the closest activatable row wins
    // and the upper one wins a tie. For example, from row 5, when rows 4 and 6 refuse, row 3 is
    // chosen before row 7.
    while (up || down) {
        if (up) {
            if (!up->hidden_ && up->Activate())
                return;
            up = up->previous_;
        }
        if (down) {
            if (!down->hidden_ && down->Activate())
                return;
            down = down->next_;
        }
    }
}

TGridRow* TrmtGrid::ShownRowAt(int index) const
{
    for (TGridRow* row = firstRow_; row; row = row->next_) {
        // Relies on index_ rising along the list. The first shown row at or past `index` decides:
        // a skipped index gives null, as does an index past the end.
        if (!row->hidden_ && row->index_ >= index)
            return row->index_ == index ? row : nullptr;
    }
    return nullptr;
}

int TrmtGrid::RowFromY(int y)
{
    if (rowHeight_ <= 0 || y < 0 || y / rowHeight_ > pageRows_)
        return 0;
    return topRow_ + y / rowHeight_;
}

TGridRow* TrmtGrid::RowAtPoint(const TPoint& p) const
{
    // A point left or right of the cell area also hits no row.
    if (rowHeight_ <= 0 || p.x < 0 || p.x >= clientW_ || p.y < 0)
        return nullptr;
    const int line = p.y / rowHeight_;
    if (line > pageRows_)
        return nullptr;
    return ShownRowAt(topRow_ + line);
}

// ================================================================ mouse

void TrmtGrid::HandleMouse(UINT keys, const TPoint& point, UINT message, bool forward)
{
    // clickGuard_ is set only while the grid itself sends a click to a combo cell below. The combo
    // forwards that click back here, and the guard drops this one echo and clears itself.
    if (clickGuard_) {
        clickGuard_ = false;
        return;
    }
    // Moves the point from grid coordinates to the cell area's. Layout places that area past the
    // row bar and the title, with a 2-pixel border.
    const TPoint p(point.x - (barW_ + 2), point.y - (titleH_ + 2));
    int hitColumn = -1;
    for (int c = 0; c < columnCount_; ++c) {
        if (lefts_[c] <= p.x && p.x <= lefts_[c] + widths_[c])
            hitColumn = c;  // a shared border belongs to the right-hand column
    }
    TGridRow* hitRow = RowAtPoint(p);
    // Only a button-down inside a cell moves the current cell, and only when the current value
    // passes its check. The column changes without activation because the clicked row is activated
    // next.
    if (message == WM_LBUTTONDOWN && hitColumn >= 0 && hitRow && ValidateCell(currentRow_)) {
        if (hitColumn != currentColumn_)
            SetCurrentColumn(hitColumn, false);
        const int state = GetCellState(currentColumn_, hitRow->GetId());
        // A combo box cell gets the click too, to open its list there. An
        // edit cell opened by the click keeps its whole text selected, as
        // one opened by the keys does: what is typed replaces the value
        // rather than being added to it.
        if (hitRow->kind_ != gkStatic && state != 2 && state != 3 && hitRow->Activate() && forward &&
            hitRow->kind_ == gkCombo) {
            clickGuard_ = true;
            TControl* control = hitRow->control_;
            // The click's position is given relative to the combo's own window.
            const TPoint at(p.x - control->Attr.X, p.y - control->Attr.Y);
            control->SendMessage(WM_LBUTTONDOWN, keys, PointToLParam(at));
            clickGuard_ = false;
        }
    }
    // MouseDown and MouseUp get the grid's own coordinates, whether or not the click moved the
    // current cell.
    if (message == WM_LBUTTONDOWN)
        MouseDown(keys, point);
    else if (message == WM_LBUTTONUP)
        MouseUp(keys, point);
}

// ================================================================ vertical scrolling

void TrmtGrid::SetTopRow(int top)
{
    topRow_ = top;
    // UpdateWindow repaints the rows and their bar at once, with the new top row.
    if (client_->IsWindow()) {
        client_->Invalidate();
        client_->UpdateWindow();
    }
    if (bar_ && bar_->IsWindow()) {
        bar_->Invalidate();
        bar_->UpdateWindow();
    }
    if (vScroll_ && vScroll_->IsWindow())
        vScroll_->SetPosition(topRow_);
    // A visible cell goes with its row, or away with it.
    if (currentRow_ && currentRow_->control_ && currentRow_->control_->IsWindowVisible()) {
        // A cell still on the page moves with its row. One scrolled off the page is hidden unless
        // it holds the focus.
        if (currentRow_->index_ >= topRow_ && currentRow_->index_ < topRow_ + pageRows_)
            PlaceCell(currentRow_, true);
        else if (!ControlHasFocus(currentRow_))
            HideCell(currentRow_);
    }
}

void TrmtGrid::ScrollRows(int delta)
{
    // Clamps the new top row. With 30 shown rows, a page of 10 and a top of 18, a delta of +5
    // gives min(23, 20), which is 20.
    const int top = std::max(0, std::min(topRow_ + delta, ShownRows() - pageRows_));
    if (top == topRow_)
        return;
    const bool focusInside = HasFocus();
    if (focusInside && !ValidateCell(currentRow_))
        return;
    if (!CommitColumn(currentColumn_))
        return;
    // Read before FocusTitle moves the focus away, so the cell can get it back after the scroll if
    // its row is still on the page.
    const bool hadFocus = ControlHasFocus(currentRow_);
    if (focusInside && !FocusTitle())
        return;
    SetTopRow(top);
    if (hadFocus && currentRow_ && currentRow_->index_ >= topRow_ && currentRow_->index_ < topRow_ + pageRows_)
        currentRow_->Activate();
}

void TrmtGrid::SetPageRows(int rows)
{
    // The page never counts more rows than are shown. If 10 rows fit but 6 are shown, the page is
    // 6.
    pageRows_ = std::min(rows, ShownRows());
    UpdateVScrollRange();
}

void TrmtGrid::UpdateVScrollRange()
{
    if (vScroll_ && vScroll_->IsWindow())
        vScroll_->SetRange(0, std::max(0, ShownRows() - pageRows_));
}

// ================================================================ horizontal scrolling

void TrmtGrid::ShiftColumns(int shift)
{
    // A positive shift moves every column left by the same amount, and offset_ keeps the total.
    // firstVisibleColumn_ becomes the first column whose right edge is not left of the area.
    for (int c = 0; c < columnCount_; ++c)
        lefts_[c] -= shift;
    offset_ += shift;
    firstVisibleColumn_ = 0;
    while (firstVisibleColumn_ < columnCount_ &&
           lefts_[firstVisibleColumn_] + widths_[firstVisibleColumn_] < 0)
        ++firstVisibleColumn_;
}

void TrmtGrid::ScrollHorizontally(int dx)
{
    if (columnCount_ <= 0)
        return;
    // Clamps the new offset. When the columns are wider than the area and the move would pull the
    // last column's end inside it, the end is held one pixel inside the right edge. For example,
    // with clientW_ 300, the end at 350, offset_ 0 and dx 100, the offset becomes 51 and the end
    // 299. When the columns fit, the offset is 0.
    int offset = offset_ + dx;
    const int end = lefts_[columnCount_ - 1] + widths_[columnCount_ - 1];
    if (offset < 0)
        offset = 0;
    else if (columnsWidth_ > clientW_) {
        if (end - dx < clientW_)
            offset = end - clientW_ + offset_ + 1;
    } else {
        offset = 0;
    }
    const int shift = offset - offset_;
    if (shift == 0)
        return;
    ShiftColumns(shift);
    // SW_SCROLLCHILDREN moves the shown cell window along with the pixels, and SW_INVALIDATE
    // repaints the strip that the scroll uncovers.
    if (client_->IsWindow())
        ScrollWindowEx(client_->GetHandle(), -shift, 0, nullptr, nullptr, nullptr, nullptr,
                       SW_SCROLLCHILDREN | SW_INVALIDATE);
    if (titleH_ > 0 && title_->IsWindow()) {
        // The headers move with their columns; the title's closing line at
        // its right edge stays where it is.
        const TRect headers(0, 0, std::max(0, clientW_ - 1), titleH_);
        ScrollWindowEx(title_->GetHandle(), -shift, 0, &headers, &headers, nullptr, nullptr, SW_INVALIDATE);
    }
    if (client_->IsWindow())
        client_->UpdateWindow();
    // The qualified call uses TScrollBar's own SetPosition for the horizontal bar.
    if (hScroll_ && hScroll_->IsWindow())
        hScroll_->TScrollBar::SetPosition(offset_);
}

void TrmtGrid::ScrollToX(int x)
{
    ScrollHorizontally(x - offset_);
}

void TrmtGrid::SetHScrollRange()
{
    if (!hScroll_ || !hScroll_->IsWindow())
        return;
    // The page magnitude is at least 1 even when the area has no width.
    hScroll_->TScrollBar::SetRange(0, columnsWidth_ - clientW_ - 1);
    hScroll_->PageMagnitude = std::max(1, clientW_);
}

// ================================================================ layout

bool TrmtGrid::NeedsHScrollBar()
{
    // Without GS_HIDEHSCROLL an existing bar always counts as needed. With it, the bar is needed
    // only when the columns are wider than the area.
    return hScroll_ && (!(style_ & GS_HIDEHSCROLL) || clientW_ < columnsWidth_);
}

bool TrmtGrid::NeedsVScrollBar()
{
    // With GS_HIDEVSCROLL the bar is needed only when fewer whole rows fit than are shown.
    return vScroll_ && (!(style_ & GS_HIDEVSCROLL) || (rowHeight_ > 0 && clientH_ / rowHeight_ < ShownRows()));
}

void TrmtGrid::SetScrollBarState(TScrollBar* bar, bool needed, bool& hidden, UINT hideBit, UINT disableBit)
{
    if (!bar || !bar->IsWindow())
        return;
    const bool vertical = bar == vScroll_;
    // The hidden flag is the caller's own. The hide and show calls run only when that flag
    // changes. A bar that is not needed can be both disabled and hidden, as the style bits ask.
    if (needed) {
        if (hidden) {
            hidden = false;
            vertical ? VScrollBarHidden(false) : HScrollBarHidden(false);
        }
        bar->EnableWindow(true);
        return;
    }
    if (style_ & disableBit)
        bar->EnableWindow(false);
    if ((style_ & hideBit) && !hidden) {
        hidden = true;
        vertical ? VScrollBarHidden(true) : HScrollBarHidden(true);
    }
}

void TrmtGrid::Layout(int width, int height, UINT flags)
{
    // No layout is done without rows, at a zero size, or for a change that neither moves nor sizes
    // the grid.
    if (!firstRow_ || width == 0 || height == 0 || ((flags & SWP_NOSIZE) && (flags & SWP_NOMOVE)))
        return;
    titleH_ = TitleHeightFromFonts();
    if (bar_ && barW_ == 0)
        barW_ = BarWidthFromFonts();
    // The 4 is the 2-pixel border on each side.
    clientW_ = width - barW_ - 4;
    clientH_ = height - titleH_ - 4;
    // Each bar narrows the other dimension, so the second check catches a bar that becomes needed
    // only because of the first. For example, the vertical bar's width can leave the columns no
    // longer fitting.
    if (NeedsVScrollBar()) {
        clientW_ -= vScrollW_;
        if (NeedsHScrollBar())
            clientH_ -= hScrollH_;
    } else if (NeedsHScrollBar()) {
        clientH_ -= hScrollH_;
        if (NeedsVScrollBar())
            clientW_ -= vScrollW_;
    }
    if (!(flags & SWP_NOSIZE))
        SetScrollBarState(hScroll_, clientW_ < columnsWidth_, hScrollHidden_, GS_HIDEHSCROLL, GS_DISABLEHSCROLL);
    if (rowHeight_ > 0) {
        const int oldPage = pageRows_;
        const int oldColumn = currentColumn_;
        // The page is the number of whole rows that fit. If none fit, the page takes every shown
        // row.
        SetPageRows(clientH_ / rowHeight_);
        SetScrollBarState(vScroll_, pageRows_ < ShownRows(), vScrollHidden_, GS_HIDEVSCROLL, GS_DISABLEVSCROLL);
        if (pageRows_ < 1)
            SetPageRows(ShownRows());
        // SetCurrentColumn does nothing for the column already current. The detour through column
        // 0 makes the second call a real change, which activates the current row again at the new
        // size.
        if (oldPage != 0) {
            SetCurrentColumn(0, true);
            if (oldColumn > 0)
                SetCurrentColumn(oldColumn, true);
        }
        // The cell area is cut to whole rows, so no part of a row shows below the last full one.
        clientH_ = pageRows_ * rowHeight_;
    }
    if ((style_ & GS_FITWIDTH) && clientW_ > columnsWidth_)
        clientW_ = columnsWidth_;
    // When the grid was only moved, SWP_NOSIZE is passed on, so its parts keep their sizes.
    const UINT move = SWP_NOZORDER | (flags & SWP_NOSIZE);
    client_->SetWindowPos(nullptr, barW_ + 2, titleH_ + 2, clientW_, clientH_, move);
    if (bar_)
        bar_->SetWindowPos(nullptr, 2, titleH_ + 2, barW_, clientH_, move);
    if (titleH_ < 1) {
        title_->ShowWindow(SW_HIDE);
    } else {
        title_->ShowWindow(SW_SHOW);
        title_->SetWindowPos(nullptr, barW_ + 2, 2, clientW_, titleH_, move);
    }
    if (vScroll_) {
        vScroll_->ShowWindow(vScrollHidden_ ? SW_HIDE : SW_SHOW);
        if (!vScrollHidden_)
            vScroll_->SetWindowPos(nullptr, barW_ + clientW_ + 2, titleH_ + 2, vScrollW_, clientH_, move);
    }
    if (hScroll_) {
        hScroll_->ShowWindow(hScrollHidden_ ? SW_HIDE : SW_SHOW);
        if (!hScrollHidden_) {
            hScroll_->SetWindowPos(nullptr, barW_ + 2, titleH_ + clientH_ + 2, clientW_, hScrollH_, move);
            SetHScrollRange();
        }
    }
    Invalidate();
}

void TrmtGrid::ShrinkToColumns()
{
    // Narrows the grid by the width its columns leave unused. With clientW_ 400 and columns 350,
    // the grid becomes Attr.W - 50.
    if (columnsWidth_ < clientW_)
        SetWindowPos(nullptr, 0, 0, Attr.W - (clientW_ - columnsWidth_), Attr.H, SWP_NOMOVE | SWP_NOZORDER);
}

// ================================================================ column widths

void TrmtGrid::ResizeColumn(int column, int delta, int minimum)
{
    if (column < 0 || column >= columnCount_)
        return;
    if (delta < 0)
        delta = std::max(delta, -(widths_[column] - minimum));
    const int oldRight = lefts_[column] + widths_[column];
    widths_[column] += delta;
    for (int c = column + 1; c < columnCount_; ++c)
        lefts_[c] += delta;
    columnsWidth_ += delta;
    UpdateHScrollBar();
    // The widths and positions are kept even without a window; painting needs one.
    if (delta == 0 || !IsWindow() || !client_->IsWindow())
        return;
    const int lastEnd = lefts_[columnCount_ - 1] + widths_[columnCount_ - 1];
    if (lastEnd < clientW_ && offset_ > 0) {
        // The columns scroll back so that the last one ends at the right edge.
        const int target = columnsWidth_ > clientW_ ? columnsWidth_ - clientW_ : 0;
        const int shift = target - offset_;
        ShiftColumns(shift);
        const int right = lefts_[column] + widths_[column];
        title_->InvalidateRect(TRect(0, 0, right, titleH_));
        if (hScroll_ && hScroll_->IsWindow())
            hScroll_->TScrollBar::SetPosition(offset_);
        const TRect area(0, 0, right, clientH_);
        ScrollWindowEx(client_->GetHandle(), -shift, 0, &area, nullptr, nullptr, nullptr,
                       SW_SCROLLCHILDREN | SW_INVALIDATE);
    } else {
        title_->InvalidateRect(TRect(lefts_[column], 0, clientW_, titleH_));
        // Moves everything right of the column's narrower edge (old or new) by delta as pixels,
        // rather than repainting it.
        const TRect area(std::min(oldRight, lefts_[column] + widths_[column]), 0, clientW_, clientH_);
        ScrollWindowEx(client_->GetHandle(), delta, 0, &area, nullptr, nullptr, nullptr,
                       SW_SCROLLCHILDREN | SW_INVALIDATE);
    }
    // The moved strip is painted before the resized column is invalidated:
    // painted together they would be painted as the box around both.
    client_->UpdateWindow();
    client_->InvalidateRect(TRect(lefts_[column], 0, lefts_[column] + widths_[column], clientH_));
    client_->UpdateWindow();
    const int shownVScroll = vScroll_ && !vScrollHidden_ ? vScrollW_ : 0;
    // Under GS_FITWIDTH the grid is laid out again when the columns leave the area wider than
    // themselves, or fill it while the grid is still wider than its parts. The strip right of the
    // new area is then repainted.
    if ((style_ & GS_FITWIDTH) &&
        (columnsWidth_ < clientW_ || (columnsWidth_ == clientW_ && barW_ + clientW_ + shownVScroll < Attr.W))) {
        Layout(Attr.W, Attr.H, SWP_NOMOVE);
        InvalidateRect(TRect(barW_ + clientW_ + 2, 0, Attr.W, Attr.H));
    }
}

void TrmtGrid::UpdateHScrollBar()
{
    if (!hScroll_ || !hScroll_->IsWindow())
        return;
    // Need is judged against the grid's initial width, not the current area.
    const bool needed = initial_.Width() < columnsWidth_;
    if (style_ & GS_HIDEHSCROLL) {
        // The bar's shown state differs from the need, so the grid's current size is set again to
        // make its parts be laid out anew.
        if (!hScrollHidden_ != needed)
            SetWindowPos(nullptr, 0, 0, Attr.W, Attr.H, SWP_NOMOVE | SWP_NOZORDER);
    } else if (style_ & GS_DISABLEHSCROLL) {
        if (hScroll_->IsWindowEnabled() != needed)
            hScroll_->EnableWindow(clientW_ < columnsWidth_);
    }
    SetHScrollRange();
}

int TrmtGrid::HeightForRows() const
{
    const int shown = ShownRows();
    // Uses the page when it holds fewer rows than are shown, else every shown row. With a page of
    // 8, 12 shown rows, a row height of 18 and a title of 20, the height is 168.
    const int rows = shown > pageRows_ && pageRows_ > 0 ? pageRows_ : shown;
    return rows * rowHeight_ + titleH_ + 4;
}

void TrmtGrid::ResizeForColumns()
{
    if (!IsWindow() || !laidOut_)
        return;
    // The parts' total width with the columns in place of the cell area.
    const int total = barW_ + clientW_ + (vScroll_ && !vScrollHidden_ ? vScrollW_ : 0) + 4;
    const int needed = total - clientW_ + columnsWidth_;
    int height = HeightForRows();
    int x = initial_.left;
    int width = initial_.Width();
    // A grid narrower than its initial width is centred in it. With an initial left of 10 and
    // width 500, a need of 400 gives x 60. Columns wider than the initial cell area add room for
    // the horizontal bar.
    if (needed < initial_.Width()) {
        width = needed;
        x = initial_.left + (initial_.Width() - needed) / 2;
    } else if (columnsWidth_ > initial_.Width() - 4 - barW_) {
        height += hScrollH_;
    }
    SetWindowPos(nullptr, x, Attr.Y, width, height, SWP_NOZORDER);
}

void TrmtGrid::HideColumn(int column)
{
    if (column < 0 || column >= columnCount_ || savedWidths_[column] != -1)
        return;
    // The current column does not stay hidden: its cells would take the
    // keys unseen. The nearest shown column after it (else before it) is
    // current instead.
    if (column == currentColumn_) {
        for (int step = 1; step < columnCount_; ++step) {
            const int next = (column + step) % columnCount_;
            if (savedWidths_[next] == -1) {
                SetCurrentColumn(next, HasFocus());
                break;
            }
        }
    }
    // The saved width is what marks the column as hidden, and what ShowColumn restores.
    savedWidths_[column] = widths_[column];
    ResizeColumn(column, -widths_[column], 0);
    ResizeForColumns();
}

void TrmtGrid::ShowColumn(int column)
{
    // Only a hidden column at width 0 is shown again. It is marked shown after its width is back.
    if (column < 0 || column >= columnCount_ || widths_[column] != 0 || savedWidths_[column] < 0)
        return;
    ResizeColumn(column, savedWidths_[column], 0);
    savedWidths_[column] = -1;
    ResizeForColumns();
}
