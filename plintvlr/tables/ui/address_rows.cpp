/*
 * Builds the grid rows of an address model and moves cell values between the grid and the model.
 * AddAddressRows makes one editor per field with the id firstId + k, choosing a combo box, an
 * octal, decimal or hexadecimal number edit, or a text edit by the field's kind.
 * FillAddressChoices later finds those rows again by the same ids and loads each combo box's list,
 * so it runs after the rows are added and their windows made. AddressCellValue and
 * StoreAddressCell carry one cell either way as a number or a text, and GridPlaceInPage turns a
 * grid's screen rectangle into its page's client coordinates.
 */
#include "plintvlr/tables/ui/address_rows.h"

#include "plintvlr/db/plc_address.h"
#include "plintvlr/shell/controls/grid.h"
#include "plintvlr/shell/controls/grid_cells.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/window_dc.h"
#include "platform/ui/styles.h"

#include <algorithm>

namespace {

// Cell editor sizes in pixels.
constexpr int kCellWidth = 54;
constexpr int kCellHeight = 12;
constexpr int kChoiceHeight = 78;
constexpr UINT kNumberTextLimit = 11;
// A long text's editor stays this many characters wide.
constexpr int kWidestTextChars = 10;

// The default GUI font's average character width on the screen, kept at least 1 so an editor width
// made from it never collapses to zero.
int AverageCharWidth()
{
    TScreenDC dc;
    dc.SelectStockObject(DEFAULT_GUI_FONT);
    TEXTMETRIC metrics;
    dc.GetTextMetrics(metrics);
    return std::max(1, metrics.tmAveCharWidth);
}

TControl* MakeEditor(TWindow& owner, const TAddressField& field, int id)
{
    // The field's maximum serves twice: as the highest number a number edit takes, and, plus the
    // NUL, as the text limit of a choice or text editor.
    const std::uint16_t most = field.maximum;
    // A control's text limit counts the NUL behind the text.
    const UINT textLimit = static_cast<UINT>(most) + 1;
    switch (field.kind) {
    case kChoiceField:
        return new TGComboBox(&owner, id, 0, 0, kCellWidth, kChoiceHeight, CBS_DROPDOWNLIST | WS_VSCROLL, textLimit);
    case kOctalField:
        return new TGOctalUShortEdit(&owner, id, 0, 0, 0, kCellWidth, kCellHeight, kNumberTextLimit, 0, most);
    case kDecimalField:
        return new TGUShortEdit(&owner, id, 0, 0, 0, kCellWidth, kCellHeight, kNumberTextLimit, 0, most);
    case kHexField:
        return new TGHexUShortEdit(&owner, id, 0, 0, 0, kCellWidth, kCellHeight, kNumberTextLimit, 0, most);
    default: {
        // The width follows the field's length but is capped: a length of 4 gets 4 average widths,
        // 30 stays at 10, and 0 still gets one; the text limit still lets the whole length be
        // typed.
        const int chars = std::min<int>(most, kWidestTextChars);
        return new TGEdit(&owner, id, "", 0, 0, AverageCharWidth() * std::max(chars, 1), kCellHeight, textLimit,
                          false);
    }
    }
}

}  // namespace

void AddAddressRows(TrmtGrid& grid, TWindow& owner, const TAddressFields& fields, int firstId)
{
    for (int k = 0; k < fields.FieldCount(); ++k) {
        const TAddressField& field = fields.Field(k);
        // Row k's id is firstId + k, the id FillAddressChoices looks up; choice and text rows
        // align left, number rows right.
        grid.AddRow(MakeEditor(owner, field, firstId + k), field.label.c_str(),
                    field.kind == kChoiceField || field.kind == kTextField ? DT_LEFT : DT_RIGHT);
    }
}

void FillAddressChoices(TrmtGrid& grid, const TAddressFields& fields, int firstId)
{
    for (int k = 0; k < fields.FieldCount(); ++k) {
        const TGridRow* row = grid.FindRow(firstId + k);
        // Rows that are not combo boxes, or whose window is not made yet, are passed over.
        auto* list = row ? dynamic_cast<TGComboBox*>(row->GetControl()) : nullptr;
        if (!list || !list->IsWindow())
            continue;
        // Emptying the list first lets the fill run again without doubling its entries.
        list->ClearList();
        for (const std::string& choice : fields.Field(k).choices)
            list->AddString(choice.c_str());
    }
}

TCellValue AddressCellValue(const TAddressFields& fields, int column, int k)
{
    const TAddressCell cell = fields.Cell(column, k);
    if (cell.IsNumber())
        return TCellValue(cell.GetNumber());
    return cell.GetText();
}

void StoreAddressCell(TAddressFields& fields, int column, int k, TCellValue value)
{
    // A value that is neither a number nor a text leaves the model's cell as it was.
    if (value.IsNumber())
        fields.SetCell(column, k, TAddressCell::Number(value.Number()));
    else if (value.Text())
        fields.SetCell(column, k, TAddressCell::Text(value.Text()));
}

TRect GridPlaceInPage(const TWindow& page, const TrmtGrid& grid)
{
    // The window rectangle is in screen coordinates; only its top-left corner is converted and the
    // size kept, so a 200×100 grid at screen (300,250) in a page whose client origin is at
    // (100,50) gives (200,200,400,300).
    const TRect place = grid.GetWindowRect();
    const TPoint topLeft = page.ScreenToClient(TPoint(place.left, place.top));
    return TRect(topLeft.x, topLeft.y, topLeft.x + place.Width(), topLeft.y + place.Height());
}
