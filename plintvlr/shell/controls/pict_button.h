#pragma once
// TPictButton: a dialog's push button that shows a small glyph instead of a
// text, and a second glyph (typically the same picture in gray) while it is
// disabled. The element dialogs and the table editors' dialogs use it for
// their arrow buttons.

#include "platform/ui/controls/glyph_button.h"

class TPictButton : public TGlyphButton {
public:
    // The button of the parent's dialog template with that control id; the
    // disabled glyph 0 is none (the style then greys the normal glyph).
    TPictButton(TWindow* parent, int resourceId, TResId glyph, TResId disabledGlyph = TResId(),
                TModule* module = nullptr);
};
