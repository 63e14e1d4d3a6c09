/*
 * Builds the glyph button on the dialog's control and hands it the glyph shown while disabled.
 */
#include "plintvlr/shell/controls/pict_button.h"

TPictButton::TPictButton(TWindow* parent, int resourceId, TResId glyph, TResId disabledGlyph, TModule* module)
    : TGlyphButton(parent, resourceId, glyph, module)
{
    SetDisabledGlyph(disabledGlyph);
}
