#pragma once
// TEditComboBox: a combo box with an edit field that answers the Edit menu's
// Undo, Cut, Copy and Paste on that field while it has the focus, each
// enabled only when it can act (something to undo, a selection, text on the
// clipboard).

#include "platform/ui/controls/combo_box.h"

class TEditComboBox : public TComboBox {
public:
    TEditComboBox(TWindow* parent, int resourceId, UINT textLimit = 0, TModule* module = nullptr);

    static const TResponseTable Responses;
    const TResponseTable& GetResponseTable() const override { return Responses; }

private:
    HWND EditHandle() const;
    bool HasSelection() const;
    void CmUndo();
    void CmCut();
    void CmCopy();
    void CmPaste();
    void CeUndo(TCommandEnabler& enabler);
    void CeSelection(TCommandEnabler& enabler);
    void CePaste(TCommandEnabler& enabler);
};
