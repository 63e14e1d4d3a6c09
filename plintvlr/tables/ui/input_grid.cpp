/*
 * Answers the grid's cell queries from the page's address model. Row 0 gives the column titles,
 * row kRegisterRowId the register, and each row after that the field at rowId - kFirstFieldRowId.
 */
#include "plintvlr/tables/ui/input_grid.h"

#include "plintvlr/base/str.h"
#include "plintvlr/tables/ui/address_rows.h"
#include "plintvlr/tables/ui/tag_editor_string_ids.h"
#include "plintvlr/tables/ui/tag_input_page.h"

InputGrid::InputGrid(tgintab* page, int id)
    : TrmtGrid(page, id, 2, kAddressGridStyle),
      page_(page),
      input_(Str(kStrGridInput)),
      input1_(Str(kStrGridInput1)),
      input2_(Str(kStrGridInput2))
{
}

InputGrid::InputGrid(tgintab* page, int id, const TRect& place)
    : TrmtGrid(page, id, place.left, place.top, place.Width(), place.Height(), 2, kAddressGridStyle),
      page_(page),
      input_(Str(kStrGridInput)),
      input1_(Str(kStrGridInput1)),
      input2_(Str(kStrGridInput2))
{
}

// Column 1's title depends on whether the page shows a second input. For example, rowId 203 reads
// field 2 of the column.
TCellValue InputGrid::GetCellText(int column, int rowId)
{
    if (rowId == 0) {
        if (column == 0)
            return input2_.c_str();
        return page_->ShowsSecondInput() ? input1_.c_str() : input_.c_str();
    }
    TAddressFields& fields = page_->GetAddressFields();
    if (rowId == kRegisterRowId)
        return TCellValue(fields.Register(column));
    return AddressCellValue(fields, column, rowId - kFirstFieldRowId);
}

// Only numeric values reach the register. The other rows below it, the title row included, are
// never written.
void InputGrid::SetCellText(int column, int rowId, TCellValue value)
{
    TAddressFields& fields = page_->GetAddressFields();
    if (rowId == kRegisterRowId) {
        if (value.IsNumber())
            fields.SetRegister(column, value.Number());
        return;
    }
    if (rowId > kRegisterRowId)
        StoreAddressCell(fields, column, rowId - kFirstFieldRowId, value);
}
