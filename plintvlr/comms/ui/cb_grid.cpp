/*
 * The grid maps the rows of an address model, field k being row kFirstRowId + k, onto the model's
 * column column_. Both constructors add the rows at once. FillChoices, FitColumnToWidth and
 * ShowChannel adjust them after the windows exist. Row 0 shows the title, and every other cell is
 * read from and written to the model, never held in the grid.
 */
#include "plintvlr/comms/ui/cb_grid.h"

#include "plintvlr/db/plc_address.h"
#include "plintvlr/tables/address_fields.h"
#include "plintvlr/tables/ui/address_rows.h"

CBGrid::CBGrid(TWindow* parent, int id, TAddressFields& fields, std::string title, int column)
    : TrmtGrid(parent, id, 1, kStyle), fields_(&fields), column_(column), title_(std::move(title))
{
    AddFieldRows(*parent);
}

CBGrid::CBGrid(TWindow* parent, int id, const TRect& place, TAddressFields& fields, std::string title, int column)
    : TrmtGrid(parent, id, place.left, place.top, place.Width(), place.Height(), 1, kStyle),
      fields_(&fields),
      column_(column),
      title_(std::move(title))
{
    AddFieldRows(*parent);
}

CBGrid::~CBGrid() = default;

void CBGrid::AddFieldRows(TWindow& owner)
{
    AddAddressRows(*this, owner, *fields_, kFirstRowId);
}

void CBGrid::FillChoices()
{
    FillAddressChoices(*this, *fields_, kFirstRowId);
}

void CBGrid::FitColumnToWidth()
{
    // Returns before layout; the width would otherwise come from an unplaced grid.
    if (!IsLaidOut())
        return;
    // The grid laid out narrower than its item (to its cells) takes the
    // item's width again, and the column the cell area's.
    const TRect item = GetInitialRect();
    // Restores the template item's left edge and width while keeping the current top and height.
    SetWindowPos(nullptr, item.left, Attr.Y, item.Width(), Attr.H, SWP_NOZORDER);
    // The column is only ever widened, never narrowed.
    if (GetClientWidth() > GetColumnWidth(0))
        SetColumnWidth(0, GetClientWidth());
}

void CBGrid::ShowChannel(int channel)
{
    for (int k = 0; k < fields_->FieldCount(); ++k) {
        if (TGridRow* row = FindRow(RowId(k)))
            row->Show(fields_->Field(k).channel == channel);
    }
    // The repaint is skipped when the grid has no window yet.
    if (IsWindow())
        Invalidate();
}

int CBGrid::FieldOf(int column, int rowId) const
{
    const int k = rowId - kFirstRowId;
    // Only column 0 maps. With rowId 203, k is 3, a field only if the model has more than 3;
    // otherwise the result is -1.
    return column == 0 && k >= 0 && k < fields_->FieldCount() ? k : -1;
}

TCellValue CBGrid::GetCellText(int column, int rowId)
{
    // title_ is a member, so the pointer stays valid while the grid paints.
    if (column == 0 && rowId == 0)
        return title_.c_str();
    const int k = FieldOf(column, rowId);
    if (k < 0)
        return TCellValue();
    return AddressCellValue(*fields_, column_, k);
}

void CBGrid::SetCellText(int column, int rowId, TCellValue value)
{
    const int k = FieldOf(column, rowId);
    if (k < 0)
        return;
    if (fields_->Field(k).kind == kChoiceField) {
        // Null text, or a text that no choice names, gives -1, and the stored value stays.
        const int index = value.Text() ? fields_->ChoiceIndex(k, value.Text()) : -1;
        if (index >= 0)
            fields_->SetValue(column_, k, static_cast<std::uint16_t>(index));
        return;
    }
    StoreAddressCell(*fields_, column_, k, value);
}
