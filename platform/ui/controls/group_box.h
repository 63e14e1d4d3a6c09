#pragma once
// TGroupBox: the titled frame drawn around a group of controls. It lies
// behind the controls and takes neither clicks nor the focus. As on the
// system the templates were laid out for, the frame's top line runs through
// the middle of the title, so the controls a template puts a little below
// the group's top clear the frame.

#include "platform/ui/control.h"

class TGroupBox : public TControl {
public:
    TGroupBox(TWindow* parent, int id, const char* text, int x, int y, int w, int h, TModule* module = nullptr);
    TGroupBox(TWindow* parent, int resourceId, TModule* module = nullptr);

    // In the box's client coordinates: the rectangle the frame's lines run
    // along, and the title's text (empty without a title).
    TRect GetFrameRect() const;
    TRect GetTitleRect() const;

protected:
    QWidget* CreateWidget(QWidget* parent) override;
    bool PaintsNatively() const override { return true; }
    void TextChanged() override;
    UINT DialogCode(const MSG* msg) const override;
};
