#pragma once
// InputGrid: the address grid of the tag editor's Input page. Column 1 is
// input 1 (the tag's first address), column 0, shown only for a Double Bit
// tag, input 2. Row 200 is the register (or bit) of the panel's own memory,
// rows 201 and on the address fields of channel A's protocol and then of
// channel B's. The values live in the page's address model.

#include "plintvlr/shell/controls/grid.h"

#include <string>

class tgintab;

inline constexpr int kRegisterRowId = 200;
inline constexpr int kFirstFieldRowId = 201;
inline constexpr UINT kAddressGridStyle = 0x893F;

class InputGrid : public TrmtGrid {
public:
    // Over the page's template item `id`.
    InputGrid(tgintab* page, int id);
    // In place of an earlier grid, at `place` (the page's client coordinates).
    InputGrid(tgintab* page, int id, const TRect& place);

    TCellValue GetCellText(int column, int rowId) override;
    void SetCellText(int column, int rowId, TCellValue value) override;

private:
    tgintab* page_;
    // The column titles, kept: a title given to the grid must outlive its painting.
    std::string input_;
    std::string input1_;
    std::string input2_;
};
