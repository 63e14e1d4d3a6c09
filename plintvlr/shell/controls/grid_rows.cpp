// A row of the grid: made current, collapsed and restored, given a title
// and a font of its own.

#include "plintvlr/shell/controls/grid.h"

#include "plintvlr/shell/controls/grid_cells.h"

#include <algorithm>
#include <cstring>
#include <memory>

// ================================================================ TGridRow

TGridRow::TGridRow(TrmtGrid* grid, TControl* control, const char* title, int alignment)
    : grid_(grid), control_(control), alignment_(alignment), title_(title ? title : "")
{
}

int TGridRow::GetId() const
{
    // A row's id is its control's id, or 0 when it has no control.
    return control_ ? control_->GetId() : 0;
}

bool TGridRow::Activate()
{
    TrmtGrid& g = *grid_;
    // Activation is refused for a disabled grid, a row without a control, a static row, and a
    // control that has no window, is disabled or is not a tab stop.
    if (!g.IsWindowEnabled() || !control_ || kind_ == gkStatic || !control_->IsWindow() ||
        !control_->IsWindowEnabled() || !(control_->GetStyle() & WS_TABSTOP))
        return false;
    const int state = g.GetCellState(g.currentColumn_, GetId());
    // The current column's cell state 2 or 3 also refuses activation.
    if (state == 2 || state == 3)
        return false;
    TGridRow* previous = g.currentRow_;
    // The cell is placed before it takes focus, and placed again after the previous cell is
    // hidden.
    g.PlaceCell(this);
    control_->SetFocus();
    if (g.ControlHasFocus(this)) {
        // The previous cell goes only now: a focused window that is hidden
        // would hand the focus on by itself.
        if (previous && previous != this && previous->control_ && previous->control_->IsWindowVisible())
            g.HideCell(previous);
        g.PlaceCell(this);
        g.currentRow_ = this;
        g.client_->UpdateWindow();
        return true;
    }
    // If the focus did not land, the cell is hidden again unless it was already the current one.
    if (previous != this)
        g.HideCell(this);
    return false;
}

void TGridRow::Show(bool show)
{
    TrmtGrid& g = *grid_;
    // A row already in the asked state changes nothing.
    if (show == !hidden_)
        return;
    if (!show) {
        // A hidden row's index is -1. Each later shown row moves up one, so shown rows stay
        // numbered without gaps, and collapsedRows_ counts the hidden ones.
        hidden_ = true;
        index_ = -1;
        for (TGridRow* r = next_; r; r = r->next_) {
            if (!r->hidden_)
                --r->index_;
        }
        ++g.collapsedRows_;
    } else {
        // A shown row takes the index of the next shown row, or the previous shown row's index +
        // 1, or 0 when there is neither; each later shown row then moves down one. Example: A 0
        // and C 1 with B between them gives B 1 and C 2.
        hidden_ = false;
        index_ = 0;
        bool found = false;
        for (TGridRow* r = next_; r && !found; r = r->next_) {
            if (!r->hidden_) {
                index_ = r->index_;
                found = true;
            }
        }
        for (TGridRow* r = previous_; r && !found; r = r->previous_) {
            if (!r->hidden_) {
                index_ = r->index_ + 1;
                found = true;
            }
        }
        for (TGridRow* r = next_; r; r = r->next_) {
            if (!r->hidden_)
                ++r->index_;
        }
        --g.collapsedRows_;
    }
    // Without a window or a finished layout, only the indices and counts change.
    if (!g.IsWindow() || !g.laidOut_)
        return;
    if (hidden_ && g.currentRow_ == this)
        g.HideCell(this);
    const int shown = g.ShownRows();
    const int hScroll = g.columnsWidth_ > g.clientW_ ? g.hScrollH_ : 0;
    // The height that fits the shown rows is rows times row height, plus title, plus the 4 border
    // pixels, plus the horizontal bar when the columns are wider than the client. Example: 3 rows
    // of 18 and a title of 20 give 78.
    const int height = shown * g.rowHeight_ + g.titleH_ + 4 + hScroll;
    const TRect window(g.Attr.X, g.Attr.Y, g.Attr.X + g.Attr.W, g.Attr.Y + g.Attr.H);
    if (!show) {
        // Fewer rows than a page shrink the grid to fit. Exactly a page with a shown vertical bar
        // makes it narrower by the bar's width.
        if (shown < g.pageRows_) {
            g.SetWindowPos(nullptr, 0, 0, window.Width(), height, SWP_NOMOVE | SWP_NOZORDER);
        } else {
            if (shown == g.pageRows_ && !g.vScrollHidden_ && g.vScroll_)
                g.SetWindowPos(nullptr, 0, 0, window.Width() - g.vScrollW_, window.Height(),
                               SWP_NOMOVE | SWP_NOZORDER);
            g.UpdateVScrollRange();
            g.Invalidate();
        }
    } else {
        // While the grid is more than a row shorter than initial_, it grows to fit. Otherwise a
        // hidden vertical bar comes back by widening the grid, at most to its initial width, with
        // the height capped at a page.
        if (window.Height() + g.rowHeight_ < g.initial_.Height()) {
            g.SetWindowPos(nullptr, 0, 0, window.Width(), height, SWP_NOMOVE | SWP_NOZORDER);
        } else {
            if (shown >= g.pageRows_ && g.vScrollHidden_ && g.vScroll_) {
                const int width = std::min(window.Width() + g.vScrollW_, g.initial_.Width());
                const int limited = std::min(window.Height(), g.pageRows_ * g.rowHeight_ + g.titleH_ + 4 + hScroll);
                g.SetWindowPos(nullptr, 0, 0, width, limited, SWP_NOMOVE | SWP_NOZORDER);
            }
            g.UpdateVScrollRange();
            g.Invalidate();
        }
    }
    g.client_->Invalidate();
    if (g.bar_)
        g.bar_->Invalidate();
}

void TGridRow::SetTitle(const char* title)
{
    title_ = title ? title : "";
    TrmtGrid& g = *grid_;
    // Only the bar strip of a row inside the shown page, plus one row, is repainted.
    if (g.bar_ && g.bar_->IsWindow() && !hidden_ && index_ >= g.topRow_ && index_ < g.topRow_ + g.pageRows_ + 1) {
        const int top = (index_ - g.topRow_) * g.rowHeight_;
        g.bar_->InvalidateRect(TRect(0, top, g.barW_, top + g.rowHeight_));
    }
}

void TGridRow::SetFont(const char* face, int height, int weight, bool italic)
{
    // With no face and a zero height, the row keeps its current font_.
    if ((!face || !*face) && height == 0)
        return;
    // The font starts from the grid's default font. The face is cut to LF_FACESIZE - 1 characters
    // and terminated, and weight and italic are always set.
    LOGFONT lf = grid_->defaultFont_;
    if (face && *face) {
        std::strncpy(lf.lfFaceName, face, LF_FACESIZE - 1);
        lf.lfFaceName[LF_FACESIZE - 1] = '\0';
    }
    if (height)
        lf.lfHeight = height;
    lf.lfWeight = weight;
    lf.lfItalic = italic ? 1 : 0;
    font_ = std::make_unique<TFont>(lf);
}
