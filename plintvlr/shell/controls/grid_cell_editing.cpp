// The cell being edited: its control placed over the cell and hidden again,
// its value loaded, validated and committed, and the grid's focus.

#include "plintvlr/shell/controls/grid.h"

#include "platform/ui/window_api.h"
#include "plintvlr/shell/controls/grid_cells.h"

#include <algorithm>

// ================================================================ cell life

bool TrmtGrid::ControlHasFocus(const TGridRow* row) const
{
    if (!row || !row->control_ || !row->control_->IsWindow())
        return false;
    TWindow* focus = GetWindowPtr(GetFocus());
    return focus && (focus == row->control_ || focus->GetParentO() == row->control_);
}

bool TrmtGrid::FocusTitle()
{
    title_->SetFocus();
    return GetFocus() == title_->GetHandle();
}

void TrmtGrid::HideCell(TGridRow* row)
{
    TControl* control = row ? row->control_ : nullptr;
    if (!control || !control->IsWindow())
        return;
    if (row->kind_ == gkCombo) {
        auto* combo = static_cast<TGComboBox*>(row->cell_);
        if (combo->GetDroppedState())
            combo->HideList();
    }
    // A focused window that is hidden hands the focus on by itself: it goes
    // to a part of the grid first, as the cell is left.
    if (ControlHasFocus(row))
        FocusTitle();
    control->ModifyStyle(WS_BORDER, 0);
    control->ShowWindow(SW_HIDE);
}

void TrmtGrid::PlaceCell(TGridRow* row, bool evenIfVisible)
{
    TControl* control = row ? row->control_ : nullptr;
    if (!control || !control->IsWindow() || columnCount_ <= 0 || row->hidden_)
        return;
    if (control->IsWindowVisible() && !evenIfVisible)
        return;
    const int column = std::clamp(currentColumn_, 0, columnCount_ - 1);
    const bool combo = row->kind_ == gkCombo;
    const int width = widths_[column] - (combo ? 2 : 1);
    const int height = combo ? static_cast<TGComboBox*>(row->cell_)->GetFullHeight() : rowHeight_ - 1;
    control->ShowWindow(SW_SHOW);
    control->ModifyStyle(0, WS_BORDER);
    control->MoveWindow(lefts_[column], (row->index_ - topRow_) * rowHeight_, std::max(0, width), std::max(0, height));
}

void TrmtGrid::LoadCell(TGridRow* row)
{
    const TCellValue value = GetCellText(currentColumn_, row->GetId());
    // A value of the other form than the cell's kind is no value either,
    // except an empty text in a numeric cell: a value not entered, shown blank.
    switch (row->kind_) {
    case gkUShort:
    case gkOctal:
    case gkHex:
        if (value.IsNumber())
            static_cast<TGNumericEdit*>(row->control_)->SetValue(value.Number());
        else if (value.Text() && !*value.Text())
            row->control_->SetWindowText("");
        break;
    case gkEdit:
        if (value.Text())
            static_cast<TGEdit*>(row->control_)->SetText(value.Text());
        break;
    case gkCombo:
        if (value.Text())
            static_cast<TGComboBox*>(row->control_)->SetText(value.Text());
        break;
    default:
        if (value.Text())
            row->control_->SetWindowText(value.Text());
        break;
    }
}

void TrmtGrid::ValuesChanged()
{
    if (!IsWindow())
        return;
    TGridRow* row = currentRow_;
    // The open cell shows the new values also while its page is behind
    // another (a sheet's other tab): it is seen again as it was left.
    if (row && row->control_ && row->control_->IsWindow() && (row->control_->GetStyle() & WS_VISIBLE)) {
        LoadCell(row);
        ClearModified(row->control_);
    }
    for (TWindow* part : {static_cast<TWindow*>(this), static_cast<TWindow*>(client_), static_cast<TWindow*>(bar_),
                          static_cast<TWindow*>(title_)}) {
        if (part && part->IsWindow())
            part->Invalidate();
    }
}

void TrmtGrid::ShowCell(TControl* control, HWND)
{
    TGridRow* row = FindRowByControl(control);
    if (!row)
        return;
    currentRow_ = row;
    escaped_ = false;
    if (pageRows_ > 0 && !row->hidden_) {
        if (row->index_ < topRow_)
            SetTopRow(row->index_);
        else if (row->index_ > topRow_ + pageRows_ - 1)
            SetTopRow(row->index_ - pageRows_ + 1);
    }
    LoadCell(row);
    PlaceCell(row, true);
}

void TrmtGrid::CellLostFocus(TControl*, HWND gaining, bool commit)
{
    TGridRow* row = currentRow_;
    if (!row || !row->control_)
        return;
    if (commit) {
        const TCellContent content = CellValue(row);
        modified_ = true;
        SetCellText(currentColumn_, row->GetId(), content.Value());
        CellCommitted(currentColumn_, row->GetId(), content.Value());
        ClearModified(row->control_);
        // A value stored can change other cells of the derived grid (the
        // first value of an address not entered before gives the others
        // their defaults): every shown cell is painted afresh.
        client_->Invalidate();
    }
    // When the focus leaves the dialog (a message box, another program) the
    // cell stays: the dialog gives the focus back to it when it is active again.
    TWindow* next = GetWindowPtr(gaining);
    if (row->control_->IsWindowVisible() && next && next->GetTopLevel() == GetTopLevel())
        HideCell(row);
    client_->UpdateWindow();
}

TCellContent TrmtGrid::CellValue(TGridRow* row)
{
    if (row->kind_ != gkCombo)
        return CellTransferData(*row->control_);
    TCellContent content;
    content.text = static_cast<TGComboBox*>(row->cell_)->GetText();
    return content;
}

void TrmtGrid::ClearModified(TControl* control)
{
    if (auto* combo = dynamic_cast<TGComboBox*>(control))
        combo->RememberValue();
    else if (dynamic_cast<TEdit*>(control))
        control->SendMessage(EM_SETMODIFY, 0);
}

bool TrmtGrid::ValidateCell(TGridRow* row)
{
    if (!row)
        return true;
    if (auto* edit = dynamic_cast<TGEdit*>(row->control_); edit && edit->IsWindow())
        return edit->IsValid(true);
    return true;
}

bool TrmtGrid::CommitColumn(int column)
{
    TGridRow* row = currentRow_;
    if (row && row->control_ && row->control_->IsWindow()) {
        bool modified = false;
        if (row->kind_ == gkCombo)
            modified = static_cast<TGComboBox*>(row->cell_)->HasChanged();
        else if (dynamic_cast<TEdit*>(row->control_))
            modified = row->control_->SendMessage(EM_GETMODIFY) != 0;
        if (modified) {
            const TCellContent content = CellValue(row);
            if (!CanCommitCell(column, row->GetId(), content.Value()))
                return false;
            modified_ = true;
            SetCellText(column, row->GetId(), content.Value());
            CellCommitted(column, row->GetId(), content.Value());
            ClearModified(row->control_);
        }
    }
    return ColumnCommitted(column);
}

bool TrmtGrid::CanClose()
{
    if (currentRow_ && !ValidateCell(currentRow_))
        return false;
    return CommitColumn(currentColumn_);
}

void TrmtGrid::CellCommitted(int, int, TCellValue)
{
}

bool TrmtGrid::CanCommitCell(int, int, TCellValue)
{
    return true;
}

bool TrmtGrid::ColumnCommitted(int)
{
    return true;
}

int TrmtGrid::GetCellState(int, int)
{
    return cellState_;
}

bool TrmtGrid::HasFocus() const
{
    TWindow* focus = GetWindowPtr(GetFocus());
    if (!focus)
        return false;
    if (focus == this || focus == client_ || focus == bar_ || focus == title_ || focus == vScroll_ ||
        focus == hScroll_)
        return true;
    for (TGridRow* row = firstRow_; row; row = row->next_) {
        if (row->control_ && (focus == row->control_ || focus->GetParentO() == row->control_))
            return true;
    }
    return false;
}

bool TrmtGrid::NoEditableCell() const
{
    for (TGridRow* row = firstRow_; row; row = row->next_) {
        TControl* c = row->control_;
        if (!c || !c->IsWindowEnabled())
            continue;
        const bool edit = dynamic_cast<TEdit*>(c) != nullptr;
        const bool isStatic = !edit && dynamic_cast<TStatic*>(c) != nullptr;
        if ((edit && !(c->GetStyle() & ES_READONLY)) || (!edit && !isStatic))
            return false;
    }
    return true;
}

// ================================================================ focus and moves

void TrmtGrid::EvSetFocus(HWND losing)
{
    DefaultProcessing();
    // Reached from outside with Tab or Shift+Tab, the grid starts at its
    // first editable cell, as a dialog starts at its first field: what the
    // engineer types then goes where he looks, not into the row a click
    // left current before.
    TWindow* from = GetWindowPtr(losing);
    const bool fromOutside = !from || (from != this && !from->IsChildOf(this));
    if (fromOutside && GetKeyState(VK_TAB) < 0 && GetKeyState(VK_CONTROL) >= 0) {
        FirstRow();
    } else if (currentRow_ && !currentRow_->hidden_) {
        if (!currentRow_->Activate())
            FirstRow();
    } else {
        FirstRow();
    }
    if (vScroll_ && vScroll_->IsWindow() && NoEditableCell() && GetParentO())
        GetParentO()->PostMessage(WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(vScroll_->GetHandle()), 1);
}

void TrmtGrid::EvKillFocus(HWND gaining)
{
    if (currentRow_ && currentRow_->control_ && gaining != currentRow_->control_->GetHandle() &&
        currentRow_->control_->IsWindowVisible() && !ControlHasFocus(currentRow_) &&
        dynamic_cast<TEdit*>(currentRow_->control_) &&
        static_cast<TEdit*>(currentRow_->control_)->IsValid(false))
        HideCell(currentRow_);
}

void TrmtGrid::EvWindowPosChanging(WINDOWPOS& pos)
{
    Layout(pos.cx, pos.cy, pos.flags);
    DefaultProcessing();
}
