/*
 * Lets selected rows be dragged onto another row, and fixes the selection after a click.
 * EvLButtonDown snapshots the selection, lets the list box toggle the clicked row, then redoes the
 * selection from that snapshot. It keeps a selected clicked row in dragStart_ for EvMouseMove and
 * EvLButtonUp. A release on an unselected row, or Ctrl with a navigation key leaving the caret on
 * one, sends kItemMoveMessage to the parent.
 */
#include "plintvlr/pageedit/ui/item_list_box.h"

#include "platform/ui/window_api.h"

#include <algorithm>

namespace {

bool Held(int virtualKey)
{
    // The high bit of the key state is set while the key is down, which makes the value negative.
    return GetKeyState(virtualKey) < 0;
}

bool IsNavigationKey(UINT key)
{
    switch (key) {
    case VK_UP:
    case VK_DOWN:
    case VK_LEFT:
    case VK_RIGHT:
    case VK_PRIOR:
    case VK_NEXT:
    case VK_HOME:
    case VK_END:
        return true;
    default:
        return false;
    }
}

}  // namespace

const TResponseTable ItemListBox::Responses{&TListBox::Responses, {
    OnMessage<&ItemListBox::EvLButtonDown>(WM_LBUTTONDOWN),
    OnMessage<&ItemListBox::EvMouseMove>(WM_MOUSEMOVE),
    OnMessage<&ItemListBox::EvLButtonUp>(WM_LBUTTONUP),
    OnMessage<&ItemListBox::EvKeyUp>(WM_KEYUP),
}};

ItemListBox::ItemListBox(TWindow* parent, int resourceId, TModule* module) : TListBox(parent, resourceId, module) {}

std::vector<int> ItemListBox::SelectedRows() const
{
    // A negative count from the list box is clamped to 0; the vector is then cut to as many
    // indexes as were actually written.
    std::vector<int> rows(static_cast<std::size_t>(std::max(0, GetSelCount())));
    if (!rows.empty())
        rows.resize(static_cast<std::size_t>(std::max(0, GetSelIndexes(rows.data(), static_cast<int>(rows.size())))));
    return rows;
}

int ItemListBox::RowAt(const TPoint& point) const
{
    // The height is kept at least 1 so the division cannot fail; e.g. y 35, height 16, top 10
    // gives row 12.
    const int height = std::max(1, GetItemHeight(0));
    return point.y / height + GetTopIndex();
}

void ItemListBox::SelectRange(int from, int to, bool select)
{
    for (int row = std::min(from, to); row <= std::max(from, to); ++row)
        SetSel(row, select);
}

void ItemListBox::EvLButtonDown(UINT keys, const TPoint& point)
{
    const int row = RowAt(point);
    const bool real = row >= 0 && row < GetCount();
    const bool wasSelected = real && GetSel(row);
    const std::vector<int> before = SelectedRows();

    // The list box toggles the row.
    DefaultProcessing();

    const bool shift = keys & MK_SHIFT;
    const bool ctrl = keys & MK_CONTROL;
    // A click below the last row clears the whole selection and starts no drag.
    if (!real) {
        for (int old : before)
            SetSel(old, false);
        dragStart_ = -1;
        return;
    }
    if (!wasSelected && !before.empty()) {
        // Extends to the selected row farthest from the click: with rows 3 and 5 selected, row 1
        // selects 1 to 5 and row 8 selects 3 to 8.
        if (shift)
            SelectRange(row, row < before.front() ? before.back() : before.front(), true);
        else if (!ctrl)
            SelectRange(before.front(), before.back(), false);
    } else if (wasSelected) {
        if (ctrl) {
            // The default toggle has already unselected the row, so the old selection is restored
            // and only that row is dropped.
            for (int old : before)
                SetSel(old, true);
            SetSel(row, false);
        } else {
            // A plain click on a selected row turns it back on after the default toggle.
            SetSel(row, true);
            SetCaretIndex(row);
            Invalidate(false);
        }
    }
    // Only a row left selected can be dragged.
    dragStart_ = GetSel(row) ? row : -1;
}

void ItemListBox::EvMouseMove(UINT keys, const TPoint& point)
{
    // While a row is dragged the caret follows the mouse; the rows passed
    // over keep their selection.
    if (dragStart_ < 0 || !(keys & MK_LBUTTON)) {
        DefaultProcessing();
        return;
    }
    const int row = RowAt(point);
    if (row >= 0 && row < GetCount())
        SetCaretIndex(row);
}

void ItemListBox::EvLButtonUp(UINT /*keys*/, const TPoint& point)
{
    DefaultProcessing();
    const int start = dragStart_;
    dragStart_ = -1;
    const int row = RowAt(point);
    if (start < 0 || row < 0 || row >= GetCount())
        return;
    SetCaretIndex(row);
    // Releasing on a selected row, the start row included, moves nothing.
    if (!GetSel(row) && GetParentO())
        GetParentO()->SendMessage(kItemMoveMessage, static_cast<WPARAM>(start), row);
}

void ItemListBox::EvKeyUp(UINT key, UINT /*repeat*/, UINT /*flags*/)
{
    DefaultProcessing();
    if (!Held(VK_CONTROL) || !IsNavigationKey(key))
        return;
    const std::vector<int> selected = SelectedRows();
    const int caret = GetCaretIndex();
    // Nothing is sent unless the caret has come to rest on an unselected row.
    if (selected.empty() || caret < 0 || GetSel(caret) || !GetParentO())
        return;
    GetParentO()->SendMessage(kItemMoveMessage, static_cast<WPARAM>(selected.front()), caret);
}
