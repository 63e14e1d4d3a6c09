#pragma once
// The rows of an address model (plintvlr/tables/address_fields.h) in a grid:
// one row per field with the cell editor of its kind, and the translation
// between the grid's cell values and the model's cells. Every address grid
// (tags, comms blocks, clock and page control) builds its field rows here.

#include "plintvlr/shell/controls/cell_value.h"
#include "plintvlr/tables/address_fields.h"

#include "platform/base/geometry.h"

class TrmtGrid;
class TWindow;

// Adds a row for each field k of the model with the id firstId + k, titled
// with the field's label: a choice list, an octal, decimal or hexadecimal
// number up to the field's maximum, or a text of the field's length. The
// editors are made as children of `owner` and belong to the grid.
void AddAddressRows(TrmtGrid& grid, TWindow& owner, const TAddressFields& fields, int firstId);
// Puts each choice row's texts into its list; the rows' windows must exist.
void FillAddressChoices(TrmtGrid& grid, const TAddressFields& fields, int firstId);

// The model's cell k of a column as the grid shows it; null outside the model.
TCellValue AddressCellValue(const TAddressFields& fields, int column, int k);
// What the engineer left in the grid's cell, stored in the model.
void StoreAddressCell(TAddressFields& fields, int column, int k, TCellValue value);

// Where a grid stands in its page, in the page's client coordinates: the
// place of a new grid that takes its place when the rows must change.
TRect GridPlaceInPage(const TWindow& page, const TrmtGrid& grid);
