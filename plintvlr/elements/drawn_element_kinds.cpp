/*
 * Registers the six drawn element kinds by calling each kind's own registration function in a
 * fixed order, the group kind last.
 */
#include "plintvlr/elements/drawn_element_kinds.h"

#include "plintvlr/elements/bitmap_elem.h"
#include "plintvlr/elements/combo_elem.h"
#include "plintvlr/elements/format_text.h"
#include "plintvlr/elements/lines_elem.h"
#include "plintvlr/elements/point_elem.h"
#include "plintvlr/elements/reg_fig_elem.h"

void RegisterDrawnElementKinds()
{
    RegisterFormatTextKind();
    RegisterPointElemKind();
    RegisterLinesElemKind();
    RegisterRegFigElemKind();
    RegisterBitmapElemKind();
    RegisterComboElemKind();
}
