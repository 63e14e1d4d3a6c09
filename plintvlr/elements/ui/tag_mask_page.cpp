/*
 * Implements the page that edits a tag, its data type and a four-bit state mask, plus the
 * show/hide variant that can limit an analog tag to two states. The constructor copies the
 * attribute into the working fields tag_, dataType_ and mask_. The controls edit only these
 * copies, and the tag combo box writes tag_ itself through the pointer it is bound to. Only Apply
 * writes the copies back to the attribute. SetupWindow shows the mask, then FillDataTypes and
 * UpdateUpperStates fit the data type list and states 2 and 3 to the tag, and a newly chosen tag
 * runs these two steps again.
 */
#include "plintvlr/elements/ui/tag_mask_page.h"

#include "plintvlr/base/str.h"
#include "plintvlr/db/tag_reference.h"
#include "plintvlr/elements/element_string_ids.h"
#include "plintvlr/elements/tag_mask.h"
#include "plintvlr/elements/ui/element_page_templates.h"
#include "plintvlr/elements/ui/tag_combo_box.h"
#include "platform/ui/controls/button.h"
#include "platform/ui/controls/check_box.h"
#include "platform/ui/controls/combo_box.h"

namespace {

constexpr int kValueTypes = 3;  // "Value", "Alarm", "Unack": every tag
constexpr int kAllTypes = 5;    // and "Low", "High": analog tags

bool IsDigital(int tag)
{
    return (tag & kTagRefDigital) != 0;
}

}  // namespace

const TResponseTable TTagMaskPage::Responses{&TZKPropPage::Responses, {
    OnCommand<&TTagMaskPage::EvStateClicked>(IDC_STATE_00),
    OnCommand<&TTagMaskPage::EvStateClicked>(IDC_STATE_00 + 1),
    OnCommand<&TTagMaskPage::EvStateClicked>(IDC_STATE_00 + 2),
    OnCommand<&TTagMaskPage::EvStateClicked>(IDC_STATE_00 + 3),
    OnNotify<&TTagMaskPage::EvDataTypeChange>(IDC_DATATYPE_COMBO, CBN_SELCHANGE),
    OnMessage<&TTagMaskPage::EvTagChosen>(kTagChosenMessage),
    OnCommand<&TTagMaskPage::CmClear>(IDC_TAG_CLEAR),
}};

TTagMaskPage::TTagMaskPage(TPropertySheet* sheet, TResId resId, int helpContext, TTagMask& attribute,
                           TModule* module)
    : TZKPropPage(sheet, RegisteredPageTemplate(resId), helpContext, module), attribute_(attribute)
{
    // GetTag fills a 16-bit tag, which is widened into the int tag_ that the combo box binds to.
    std::uint16_t tag = 0;
    attribute.GetTag(tag, dataType_);
    tag_ = tag;
    mask_ = attribute.GetMask();
    // The combo box stores each choice straight into tag_, so tag_ is already current when
    // kTagChosenMessage reaches this page.
    tagCombo_ = new TTagComboBox(this, IDC_TAG_COMBO, &tag_);
    dataTypes_ = new TComboBox(this, IDC_DATATYPE_COMBO);
    clear_ = new TButton(this, IDC_TAG_CLEAR);
    for (int i = 0; i < kStateCount; ++i)
        states_[i] = new TCheckBox(this, IDC_STATE_00 + i);
}

TTagMaskPage::~TTagMaskPage() = default;

void TTagMaskPage::SetupWindow()
{
    TZKPropPage::SetupWindow();
    // Bit i of mask_ checks state box i: a mask of 0b0101 checks states 0 and 2.
    for (int i = 0; i < kStateCount; ++i)
        states_[i]->SetCheck((mask_ & (1 << i)) ? BST_CHECKED : BST_UNCHECKED);
    // Clear is usable only while a tag is bound.
    clear_->EnableWindow(tag_ != 0);
    FillDataTypes();
    UpdateUpperStates();
}

void TTagMaskPage::FillDataTypes()
{
    // The three common types are added only on the first call; later calls only add or trim the
    // two analog-only entries.
    if (dataTypes_->GetCount() == 0) {
        for (int id : {kStrDataTypeValue, kStrDataTypeAlarm, kStrDataTypeUnack})
            dataTypes_->AddString(Str(id));
    }
    // An analog tag gets Low and High after the three common types. So does no tag, because tag 0
    // has no digital bit.
    if (dataTypes_->GetCount() == kValueTypes && !IsDigital(tag_)) {
        dataTypes_->AddString(Str(kStrDataTypeLow));
        dataTypes_->AddString(Str(kStrDataTypeHigh));
    }
    // A digital tag loses Low and High. Index 4 is deleted first so that index 3 still names Low
    // when it is deleted.
    if (dataTypes_->GetCount() == kAllTypes && IsDigital(tag_)) {
        dataTypes_->DeleteString(4);
        dataTypes_->DeleteString(3);
    }
    // A data type the list now lacks falls back to Value (0). For example, High (4) falls back
    // once the tag turns digital, and this change raises no Changed.
    if (dataType_ < 0 || dataType_ >= dataTypes_->GetCount())
        dataType_ = 0;
    dataTypes_->SetSelIndex(dataType_);
}

bool TTagMaskPage::HasFourStates() const
{
    return TagRefHasSecondInput(static_cast<std::uint16_t>(tag_));
}

void TTagMaskPage::UpdateUpperStates()
{
    // States 2 and 3 count only for a tag with a second input read as Value. Otherwise their bits
    // are cleared from mask_ so that Apply never stores them: mask 0b1101 with data type Alarm
    // becomes 0b0001.
    const bool four = HasFourStates() && dataType_ == 0;
    for (int i = 2; i < kStateCount; ++i) {
        states_[i]->EnableWindow(four);
        if (!four) {
            states_[i]->SetCheck(BST_UNCHECKED);
            mask_ = static_cast<std::uint8_t>(mask_ & ~(1 << i));
        }
    }
}

void TTagMaskPage::EvStateClicked()
{
    // The mask is rebuilt from all four boxes, so one handler serves every box. Changed is raised
    // only when the result differs from mask_.
    std::uint8_t mask = 0;
    for (int i = 0; i < kStateCount; ++i) {
        if (states_[i]->GetCheck() == BST_CHECKED)
            mask = static_cast<std::uint8_t>(mask | (1 << i));
    }
    if (mask == mask_)
        return;
    mask_ = mask;
    Changed();
}

void TTagMaskPage::EvDataTypeChange()
{
    // No selection (-1) counts as Value.
    dataType_ = dataTypes_->GetSelIndex();
    if (dataType_ < 0)
        dataType_ = 0;
    UpdateUpperStates();
    Changed();
}

LRESULT TTagMaskPage::EvTagChosen(WPARAM, LPARAM kindChanged)
{
    // The data type list is refilled only when lParam says the kind changed or no tag was bound
    // before. The upper states are checked on every new tag.
    if (tag_ != 0) {
        if (kindChanged)
            FillDataTypes();
        UpdateUpperStates();
        clear_->EnableWindow(true);
    }
    Changed();
    return 0;
}

void TTagMaskPage::ClearTag()
{
    // ClearList selects no entry and, through the combo box's binding, sets tag_ to 0.
    tagCombo_->ClearList();
    clear_->EnableWindow(false);
}

void TTagMaskPage::CmClear()
{
    ClearTag();
    tagCombo_->SetFocus();
    Changed();
}

int TTagMaskPage::Apply(TNotify& notify)
{
    // Until this point the attribute keeps its old values, and the int tag_ is narrowed back to 16
    // bits.
    attribute_.SetTag(static_cast<std::uint16_t>(tag_), dataType_);
    attribute_.SetMask(mask_);
    return TZKPropPage::Apply(notify);
}

// ---------------------------------------------------------------- TColorPage

TColorPage::TColorPage(TPropertySheet* sheet, DynamicData& showHide, bool analogTwoStates, TModule* module)
    : TTagMaskPage(sheet, IDD_SHOWHIDE_PAGE, kShowHideHelp, showHide, module), analogTwoStates_(analogTwoStates)
{
}

bool TColorPage::HasFourStates() const
{
    // An analog tag with analogTwoStates set never gets states 2 and 3, whatever inputs it has. No
    // tag, or a digital tag, falls through to the base test.
    if (analogTwoStates_ && tag_ != 0 && !IsDigital(tag_))
        return false;
    return TTagMaskPage::HasFourStates();
}
