#pragma once
// OutputGrid: the address grid of the tag editor's Output page, one column
// titled "Output". Row 200 is the register (or bit) of the panel's own
// memory, rows 201 and on the address fields of channel A's protocol and then
// of channel B's, as on the Input page's grid; the values live in the page's
// address model, one set where the Input page holds two.

#include "plintvlr/shell/controls/grid.h"

#include <string>

class tgouttb;

class OutputGrid : public TrmtGrid {
public:
    // Over the page's template item `id`.
    OutputGrid(tgouttb* page, int id);
    // In place of an earlier grid, at `place` (the page's client coordinates).
    OutputGrid(tgouttb* page, int id, const TRect& place);

    TCellValue GetCellText(int column, int rowId) override;
    void SetCellText(int column, int rowId, TCellValue value) override;

private:
    tgouttb* page_;
    // The column title, kept: a title given to the grid must outlive its painting.
    std::string title_;
};
