/*
 * Edits a TDynFill's tag and fill mode on the Fill page. The constructor copies both values into
 * tag_ and mode_. The tag combo is given the address of tag_, and the mode radio buttons set
 * mode_. Events only mark the page changed. Apply writes the two working values into the fill and
 * then calls the base page's Apply.
 */
#include "plintvlr/elements/ui/fill_page.h"

#include "plintvlr/elements/dyn_attributes.h"
#include "plintvlr/elements/ui/element_page_templates.h"
#include "plintvlr/elements/ui/pict_static.h"
#include "plintvlr/elements/ui/tag_combo_box.h"
#include "plintvlr/elements/ui/tag_mask_page.h"
#include "platform/ui/controls/button.h"

#include <algorithm>

const TResponseTable TFillPage::Responses{&TZKPropPage::Responses, {
    OnCommand<&TFillPage::EvModeClicked>(IDC_FILL_MODE_0),
    OnCommand<&TFillPage::EvModeClicked>(IDC_FILL_MODE_0 + 1),
    OnCommand<&TFillPage::EvModeClicked>(IDC_FILL_MODE_0 + 2),
    OnCommand<&TFillPage::EvModeClicked>(IDC_FILL_MODE_0 + 3),
    OnCommand<&TFillPage::EvModeClicked>(IDC_FILL_MODE_0 + 4),
    OnCommand<&TFillPage::EvModeClicked>(IDC_FILL_MODE_0 + 5),
    OnMessage<&TFillPage::EvTagChosen>(kTagChosenMessage),
    OnCommand<&TFillPage::CmClear>(IDC_TAG_CLEAR),
}};

TFillPage::TFillPage(TPropertySheet* sheet, TDynFill& fill, TModule* module)
    : TZKPropPage(sheet, RegisteredPageTemplate(IDD_FILL_PAGE), kFillHelp, module),
      fill_(fill),
      tag_(fill.GetTag()),
      mode_(fill.GetMode())
{
    // The combo works on tag_ through its address, so tag_ holds its choice when kTagChosenMessage
    // arrives.
    tagCombo_ = new TTagComboBox(this, IDC_TAG_COMBO, &tag_, TTagComboBox::kAnalogOnly);
    clear_ = new TButton(this, IDC_TAG_CLEAR);
    for (int i = 0; i < kFillModeCount; ++i)
        new TPictStatic(this, IDC_FILL_PICTURE_0 + i, IDC_FILL_PICTURE_0 + i);
}

TFillPage::~TFillPage() = default;

void TFillPage::SetupWindow()
{
    TZKPropPage::SetupWindow();
    // Modes past the last one fill as a horizontal band, as drawing does.
    const int shown = std::clamp(mode_, 0, kFillModeCount - 1);
    CheckDlgButton(IDC_FILL_MODE_0 + shown, BST_CHECKED);
    clear_->EnableWindow(tag_ != 0);
}

void TFillPage::EvModeClicked()
{
    for (int i = 0; i < kFillModeCount; ++i) {
        // Auto radio buttons are already checked when their click arrives, so the first checked
        // button is the new choice.
        if (IsDlgButtonChecked(IDC_FILL_MODE_0 + i) == BST_CHECKED) {
            // Clicking the mode that is already chosen does not mark the page changed.
            if (i != mode_) {
                mode_ = i;
                Changed();
            }
            return;
        }
    }
}

LRESULT TFillPage::EvTagChosen(WPARAM, LPARAM)
{
    // Clear is enabled only while a tag is chosen.
    clear_->EnableWindow(tag_ != 0);
    Changed();
    return 0;
}

void TFillPage::CmClear()
{
    tagCombo_->ClearList();
    clear_->EnableWindow(false);
    tagCombo_->SetFocus();
    Changed();
}

int TFillPage::Apply(TNotify& notify)
{
    // tag_ is an int, narrowed here to the fill's 16-bit tag.
    fill_.SetTag(static_cast<std::uint16_t>(tag_));
    fill_.SetMode(mode_);
    return TZKPropPage::Apply(notify);
}
