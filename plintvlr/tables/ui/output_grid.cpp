/*
 * A one-column grid that keeps no cell values of its own. Each read and write goes straight to the
 * page's address fields, always in set 0. Row 0 shows the kept title, the register row shows the
 * set's register, and each row after it shows one address field.
 */
#include "plintvlr/tables/ui/output_grid.h"

#include "plintvlr/base/str.h"
#include "plintvlr/tables/ui/address_rows.h"
#include "plintvlr/tables/ui/input_grid.h"
#include "plintvlr/tables/ui/tag_editor_string_ids.h"
#include "plintvlr/tables/ui/tag_output_page.h"

OutputGrid::OutputGrid(tgouttb* page, int id)
    : TrmtGrid(page, id, 1, kAddressGridStyle), page_(page), title_(Str(kStrGridOutput))
{
}

OutputGrid::OutputGrid(tgouttb* page, int id, const TRect& place)
    : TrmtGrid(page, id, place.left, place.top, place.Width(), place.Height(), 1, kAddressGridStyle),
      page_(page),
      title_(Str(kStrGridOutput))
{
}

TCellValue OutputGrid::GetCellText(int column, int rowId)
{
    if (column != 0)
        return TCellValue();
    if (rowId == 0)
        return title_.c_str();
    TAddressFields& fields = page_->GetAddressFields();
    if (rowId == kRegisterRowId)
        return TCellValue(fields.Register(0));
    // Rows after the register map onto field indices from 0 up: row kFirstFieldRowId is field 0,
    // and the next row is field 1.
    return AddressCellValue(fields, 0, rowId - kFirstFieldRowId);
}

void OutputGrid::SetCellText(int column, int rowId, TCellValue value)
{
    if (column != 0)
        return;
    TAddressFields& fields = page_->GetAddressFields();
    if (rowId == kRegisterRowId) {
        // A register cell that is not a number is dropped, so the register keeps its old value.
        if (value.IsNumber())
            fields.SetRegister(0, value.Number());
        return;
    }
    // Only rows past the register are fields; the title row and any row before the register take
    // no edit.
    if (rowId > kRegisterRowId)
        StoreAddressCell(fields, 0, rowId - kFirstFieldRowId, value);
}
