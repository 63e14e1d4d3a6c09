/*
 * Gives the element sheets a way to get a window's handle, then registers the text, shape and
 * bitmap property sheets, in that order.
 */
#include "plintvlr/elements/ui/register_element_sheets.h"

#include "platform/ui/window.h"
#include "plintvlr/elements/element_sheets.h"
#include "plintvlr/elements/ui/dyn_fill_sheet.h"
#include "plintvlr/elements/ui/edit_bmp_sheet.h"
#include "plintvlr/elements/ui/text_sheets.h"

void RegisterElementSheets()
{
    SetWindowHandleQuery([](const TWindow* window) { return window->GetHandle(); });
    RegisterTextSheets();
    RegisterShapeSheets();
    RegisterBitmapSheet();
}
