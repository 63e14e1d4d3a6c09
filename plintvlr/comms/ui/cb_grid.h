#pragma once
// CBGrid: a one-column address grid: one row per address field of each
// channel's protocol (channel A's first), each with the cell editor of its
// kind, over one column of an address model (plintvlr/tables/address_fields.h).
// The comms block editor titles its column "Value", the clock and page
// control pages "Address".
//
// The grid holds no values of its own: it shows what the model holds and
// hands every edited cell back to it, so the model always has what the
// engineer last left in a cell. The model must outlive the grid; when the
// protocols change, the owner builds a new model and a new grid in the old
// one's place (GridPlaceInPage, address_rows.h).

#include "plintvlr/shell/controls/grid.h"

#include <string>

class TAddressFields;

class CBGrid : public TrmtGrid {
public:
    // Field k of the model is the row with this id plus k.
    static constexpr int kFirstRowId = 200;
    static constexpr UINT kStyle = 0x893F;

    // Over the parent's template item `id`: the rows of every field of the
    // model, their cells children of the parent; the column titled `title`
    // shows the model's column `column`.
    CBGrid(TWindow* parent, int id, TAddressFields& fields, std::string title, int column = 0);
    // The same at `place` (the parent's client coordinates), in place of an earlier grid.
    CBGrid(TWindow* parent, int id, const TRect& place, TAddressFields& fields, std::string title, int column = 0);
    ~CBGrid() override;

    static int RowId(int field) { return kFirstRowId + field; }

    // Puts the choice texts into the choice rows' lists. The cells' windows
    // exist only after the parent's own set-up has made its children, so the
    // parent calls this from its SetupWindow after the base's.
    void FillChoices();
    // Widens the column to the room its template item gives it beside the
    // row titles and a scroll bar, so long texts show whole; once the grid
    // is laid out.
    void FitColumnToWidth();
    // Shows the rows of one of the model's channels (0 for A) and collapses
    // the others; -1 collapses every row.
    void ShowChannel(int channel);

    TAddressFields& GetFields() const { return *fields_; }
    int GetModelColumn() const { return column_; }

    // Row id 0 asks for the column's title. A choice cell is its choice's
    // text (empty when the value lies past the list), a text cell its text,
    // a number cell its value.
    TCellValue GetCellText(int column, int rowId) override;
    // A choice cell takes the choice named by the text; a text that names
    // none (a list that showed no item and was left alone) keeps the value.
    void SetCellText(int column, int rowId, TCellValue value) override;

private:
    void AddFieldRows(TWindow& owner);
    // The model's field of a row id, or -1.
    int FieldOf(int column, int rowId) const;

    TAddressFields* fields_;
    int column_;
    // Kept: the title given to the grid must outlive its painting.
    std::string title_;
};
