/*
 * Implements the pages that edit a point and one or two analog tags: the rotation page has one
 * tag, and the position page adds a Y tag. The constructor takes working copies. The tag combo
 * boxes write tag_ and yTag_ directly, the X and Y edits feed point_, and Apply stores everything
 * in the attribute. Draw opens a pick-up dialog, which answers with kPointPickedMessage. That
 * point is put into the edits, whose change notices then update point_. A file-wide pointer names
 * the page whose window is open: it is set at the end of SetupWindow and cleared by that page's
 * cleanup or destruction.
 */
#include "plintvlr/elements/ui/tags_point_page.h"

#include "plintvlr/elements/dyn_attributes.h"
#include "plintvlr/elements/panel_queries.h"
#include "plintvlr/elements/ui/element_page_templates.h"
#include "plintvlr/elements/ui/pt_pickup_dlg.h"
#include "plintvlr/elements/ui/tag_combo_box.h"
#include "plintvlr/elements/ui/tag_mask_page.h"
#include "plintvlr/shell/controls/num_edit.h"
#include "platform/ui/controls/button.h"
#include "platform/ui/controls/up_down.h"
#include "platform/ui/mdi_client.h"
#include "platform/ui/property_sheet.h"

namespace {

// Holds one page at most. A page set up later replaces it, and the earlier page's cleanup then
// leaves it alone, because each clearing checks that the pointer is its own page.
TTagsPointPage* openPage = nullptr;

}  // namespace

TTagsPointPage* GetOpenTagsPointPage()
{
    return openPage;
}

const TResponseTable TTagsPointPage::Responses{&TZKPropPage::Responses, {
    OnNotify<&TTagsPointPage::EvPointChange>(IDC_POINT_X, EN_CHANGE),
    OnNotify<&TTagsPointPage::EvPointChange>(IDC_POINT_Y, EN_CHANGE),
    OnMessage<&TTagsPointPage::EvTagChosen>(kTagChosenMessage),
    OnCommand<&TTagsPointPage::CmClear>(IDC_TAG_CLEAR),
    OnCommand<&TTagsPointPage::CmDraw>(IDC_POINT_DRAW),
    OnMessage<&TTagsPointPage::EvPointPicked>(kPointPickedMessage),
}};

TTagsPointPage::TTagsPointPage(TPropertySheet* sheet, TResId resId, int helpContext, TTagsPoint& attribute,
                               const TPoint& anchor, bool rotation, TModule* module)
    : TZKPropPage(sheet, RegisteredPageTemplate(resId), helpContext, module),
      attribute_(attribute),
      tag_(attribute.GetFirstTag()),
      point_(attribute.GetPoint()),
      anchor_(anchor),
      rotation_(rotation)
{
    // Only analog tags are offered, and tag_ is written directly on every choice.
    tagCombo_ = new TTagComboBox(this, IDC_TAG_COMBO, &tag_, TTagComboBox::kAnalogOnly);
    clear_ = new TButton(this, IDC_TAG_CLEAR);
    x_ = new TNumEdit(this, IDC_POINT_X);
    y_ = new TNumEdit(this, IDC_POINT_Y);
    xUpDown_ = new TUpDown(this, IDC_POINT_X_UPDOWN);
    yUpDown_ = new TUpDown(this, IDC_POINT_Y_UPDOWN);
}

TTagsPointPage::~TTagsPointPage()
{
    // Covers a page destroyed without its window cleanup having run.
    if (openPage == this)
        openPage = nullptr;
}

void TTagsPointPage::SetupWindow()
{
    TZKPropPage::SetupWindow();
    // The edits tell of every text set here; none of it is the user's.
    settingUp_ = true;
    // The edits and up-downs both cover the screen in pixels: on a screen 1024 wide, X runs from 0
    // to 1023.
    const TSize screen = GetScreenSize();
    x_->SetRange(screen.cx - 1, 0);
    y_->SetRange(screen.cy - 1, 0);
    // The up-down arrows step the value in their buddy edit.
    xUpDown_->SetBuddy(x_->GetHandle());
    yUpDown_->SetBuddy(y_->GetHandle());
    xUpDown_->SetRange(0, screen.cx - 1);
    yUpDown_->SetRange(0, screen.cy - 1);
    // These SetValue calls raise EN_CHANGE, which EvPointChange ignores while settingUp_ is true.
    x_->SetValue(point_.x);
    y_->SetValue(point_.y);
    settingUp_ = false;
    UpdateClearButtons();
    // The page is published only once its controls hold their values.
    openPage = this;
}

void TTagsPointPage::CleanupWindow()
{
    // A pick-up dialog still open for this page goes with it.
    if (PtPickupDlg* pickup = GetOpenPickupDialog(); pickup && pickup->GetPage() == this)
        pickup->Destroy(IDCANCEL);
    if (openPage == this)
        openPage = nullptr;
    TZKPropPage::CleanupWindow();
}

void TTagsPointPage::UpdateClearButtons()
{
    clear_->EnableWindow(tag_ != 0);
}

void TTagsPointPage::EvPointChange()
{
    if (settingUp_)
        return;
    // Preview values are read so that every keystroke updates point_. The whole point is rebuilt
    // from both edits, whichever one changed.
    const TPoint point(x_->GetPreviewValue(), y_->GetPreviewValue());
    if (point == point_)
        return;
    point_ = point;
    Changed();
}

LRESULT TTagsPointPage::EvTagChosen(WPARAM, LPARAM)
{
    UpdateClearButtons();
    Changed();
    return 0;
}

void TTagsPointPage::CmClear()
{
    tagCombo_->ClearList();
    UpdateClearButtons();
    tagCombo_->SetFocus();
    Changed();
}

void TTagsPointPage::CmDraw()
{
    // Only one pick-up dialog is open at a time, so a second Draw only brings the open dialog
    // forward.
    if (PtPickupDlg* open = GetOpenPickupDialog()) {
        open->BringWindowToTop();
        return;
    }
    // The client the sheet's host lives in.
    TMDIClient* client = nullptr;
    // Walks up the parents from the sheet to the first MDI client. If there is none, the dialog
    // gets a null parent.
    for (TWindow* w = GetSheet(); w && !client; w = w->GetParentO())
        client = dynamic_cast<TMDIClient*>(w);
    // The dialog starts from the edits' values and gets this page, so its point can come back here
    // and CleanupWindow can recognise it.
    auto* pickup = new PtPickupDlg(client, 0, TPoint(x_->GetValue(), y_->GetValue()), this, anchor_, rotation_);
    pickup->Create();
}

LRESULT TTagsPointPage::EvPointPicked(WPARAM, LPARAM point)
{
    // x is in the low 16 bits and y in the high 16 bits. Each is cast to signed 16 bits, so 0xFFFF
    // reads -1. Setting the edits raises EN_CHANGE, which updates point_ and marks the page
    // changed.
    const auto packed = static_cast<std::uintptr_t>(point);
    x_->SetValue(static_cast<std::int16_t>(LOWORD(packed)));
    y_->SetValue(static_cast<std::int16_t>(HIWORD(packed)));
    return 0;
}

int TTagsPointPage::Apply(TNotify& notify)
{
    // The int tag is narrowed to the attribute's 16 bits.
    attribute_.SetFirstTag(static_cast<std::uint16_t>(tag_));
    attribute_.SetPoint(point_);
    return TZKPropPage::Apply(notify);
}

// ---------------------------------------------------------------- TRotationPage

TRotationPage::TRotationPage(TPropertySheet* sheet, TTagsPoint& rotation, const TPoint& anchor, TModule* module)
    : TTagsPointPage(sheet, IDD_ROTATION_PAGE, kRotationHelp, rotation, anchor, true, module)
{
}

// ---------------------------------------------------------------- TPositionPage

const TResponseTable TPositionPage::Responses{&TTagsPointPage::Responses, {
    OnCommand<&TPositionPage::CmClearY>(IDC_POSITION_Y_CLEAR),
}};

TPositionPage::TPositionPage(TPropertySheet* sheet, TTagsPoint& position, const TPoint& anchor, TModule* module)
    : TTagsPointPage(sheet, IDD_POSITION_PAGE, kPositionHelp, position, anchor, false, module),
      yTag_(position.GetSecondTag())
{
    // The Y tag works like the X tag: analog only, and written into yTag_ as it is chosen.
    yTagCombo_ = new TTagComboBox(this, IDC_POSITION_Y_TAG, &yTag_, TTagComboBox::kAnalogOnly);
    yClear_ = new TButton(this, IDC_POSITION_Y_CLEAR);
}

TPositionPage::~TPositionPage() = default;

void TPositionPage::UpdateClearButtons()
{
    TTagsPointPage::UpdateClearButtons();
    // Each Clear button follows its own tag.
    yClear_->EnableWindow(yTag_ != 0);
}

void TPositionPage::CmClearY()
{
    yTagCombo_->ClearList();
    UpdateClearButtons();
    yTagCombo_->SetFocus();
    Changed();
}

int TPositionPage::Apply(TNotify& notify)
{
    // The Y tag is stored first, then the base stores the X tag and the point and finishes the
    // apply.
    attribute_.SetSecondTag(static_cast<std::uint16_t>(yTag_));
    return TTagsPointPage::Apply(notify);
}
