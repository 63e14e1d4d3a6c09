/*
 * Extends the tag-and-mask page with an "unconditional blink" check box, whose state starts from
 * the attribute and follows each click. Checking it clears the tag, the data type, the state boxes
 * and the mask and greys their controls. Apply then writes the always-mask and skips the tag-mask
 * page's own Apply.
 */
#include "plintvlr/elements/ui/blink_page.h"

#include "plintvlr/elements/dyn_attributes.h"
#include "plintvlr/elements/ui/tag_combo_box.h"
#include "platform/ui/controls/button.h"
#include "platform/ui/controls/check_box.h"
#include "platform/ui/controls/combo_box.h"

const TResponseTable TBlinkPage::Responses{&TTagMaskPage::Responses, {
    OnCommand<&TBlinkPage::EvUnconditionalClicked>(IDC_UNCONDITIONAL_BLINK),
}};

TBlinkPage::TBlinkPage(TPropertySheet* sheet, TDynBlink& blink, TModule* module)
    : TTagMaskPage(sheet, IDD_BLINK_PAGE, kBlinkHelp, blink, module),
      blink_(blink),
      unconditional_(blink.IsUnconditional()),
      unconditionalBox_(new TCheckBox(this, IDC_UNCONDITIONAL_BLINK))
{
}

TBlinkPage::~TBlinkPage() = default;

void TBlinkPage::SetupWindow()
{
    TTagMaskPage::SetupWindow();
    // The base setup runs first, so the controls it fills are the ones cleared and greyed here.
    if (unconditional_) {
        unconditionalBox_->SetCheck(BST_CHECKED);
        EnableTagControls(false);
    }
}

void TBlinkPage::EvUnconditionalClicked()
{
    unconditional_ = unconditionalBox_->GetCheck() == BST_CHECKED;
    EnableTagControls(!unconditional_);
    Changed();
}

void TBlinkPage::EnableTagControls(bool enable)
{
    // Disabling also empties the tag, sets data type index 0, unchecks every state box and zeroes
    // the mask, so nothing tag-related stays shown while blinking is unconditional.
    if (!enable) {
        ClearTag();
        dataType_ = 0;
        dataTypes_->SetSelIndex(0);
        for (TCheckBox* box : states_)
            box->SetCheck(BST_UNCHECKED);
        mask_ = 0;
    }
    for (int id : {IDC_TAG_LABEL, IDC_DATATYPE_LABEL, IDC_STATES_GROUP}) {
        if (TWindow* control = ChildWithId(id))
            control->EnableWindow(enable);
    }
    tagCombo_->EnableWindow(enable);
    dataTypes_->EnableWindow(enable);
    // The clear button comes back only when a tag is chosen.
    clear_->EnableWindow(enable && tag_ != 0);
    for (TCheckBox* box : states_)
        box->EnableWindow(enable);
    if (enable)
        UpdateUpperStates();
}

int TBlinkPage::Apply(TNotify& notify)
{
    if (!unconditional_)
        return TTagMaskPage::Apply(notify);
    // Blinking always keeps whatever tag the attribute had.
    blink_.SetMask(TDynBlink::kAlways);
    // Goes straight to the property page's Apply so the cleared tag controls are never written
    // into the attribute.
    return TZKPropPage::Apply(notify);
}
