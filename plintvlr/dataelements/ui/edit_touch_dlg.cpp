/*
 * Builds and runs the touch region's editor: an operation tab from the operation dialog, and a
 * touch style tab with the flash style, border on or off, and border width.
 * RegisterTouchRegionDialog registers the template, the host icon and a sheet factory, and
 * TouchTemplate registers the template on first use. Only the border width reaches the element
 * while the dialog is open, so Cancel puts back just that before the base puts back the operation.
 * The flash and border choices are written only by StoreOperation on OK.
 */
#include "plintvlr/dataelements/ui/edit_touch_dlg.h"

#include "plintvlr/base/str.h"
#include "plintvlr/dataelements/operation_string_ids.h"
#include "plintvlr/dataelements/touch_elem.h"
#include "plintvlr/elements/active_page_editor.h"
#include "plintvlr/elements/element_sheets.h"
#include "plintvlr/elements/ui/dyn_fill_sheet.h"
#include "plintvlr/elements/ui/element_page_templates.h"
#include "plintvlr/shell/controls/num_edit.h"
#include "platform/gdi/brush.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/pen.h"
#include "platform/ui/controls/radio_button.h"
#include "platform/ui/controls/tab_control.h"
#include "platform/ui/controls/up_down.h"
#include "platform/ui/dialog_template.h"
#include "platform/ui/notify.h"
#include "platform/ui/window_api.h"

#include <algorithm>
#include <initializer_list>

namespace {

constexpr int kOperationTab = 0;
constexpr int kStyleTab = 1;

// Controls of the Touch Style tab, shown and hidden as one group by ShowTab and used by
// RevealControl to find a control's tab.
const std::initializer_list<int> kStyleControls = {
    IDC_TOUCH_FLASH,  IDC_TOUCH_FLASH_BORDER, IDC_TOUCH_FLASH_INTERIOR, IDC_TOUCH_STATUS,     IDC_TOUCH_ON,
    IDC_TOUCH_OFF,    IDC_TOUCH_WIDTH_LABEL,  IDC_TOUCH_WIDTH,          IDC_TOUCH_WIDTH_SPIN,
};
// Only these follow "&Border": the flash style itself stays free.
const std::initializer_list<int> kBorderControls = {
    IDC_TOUCH_STATUS, IDC_TOUCH_ON, IDC_TOUCH_OFF, IDC_TOUCH_WIDTH_LABEL, IDC_TOUCH_WIDTH, IDC_TOUCH_WIDTH_SPIN,
};

// Registers the template the first time it is needed, so the constructor can pass IDD_TOUCH_REGION
// before RegisterTouchRegionDialog has run.
TResId TouchTemplate()
{
    if (!FindDialogTemplate(IDD_TOUCH_REGION))
        RegisterTouchRegionDialog();
    return IDD_TOUCH_REGION;
}

void RegisterTouchTemplate()
{
    // ES_NUMBER lets the width field take digits only. UDS_SETBUDDYINT has the spin write its
    // position into the field as text.
    constexpr DWORD kNumber = ES_NUMBER | WS_BORDER | WS_TABSTOP;
    constexpr DWORD kSpin = UDS_ARROWKEYS | UDS_SETBUDDYINT | UDS_ALIGNRIGHT;
    constexpr DWORD kFirst = WS_GROUP | WS_TABSTOP;
    TDialogTemplate dialog{Str(kStrTouchDialogCaption), 0, 0, 236, 176, WS_CHILD | WS_CAPTION, "MS Sans Serif", 8, {
        Control("", IDC_TOUCH_TABS, "SysTabControl32", WS_TABSTOP, 6, 6, 224, 142),
        // The touch style tab.
        GroupBox(Str(kStrFlashStyleGroup), IDC_TOUCH_FLASH, 14, 26, 100, 44, WS_GROUP),
        AutoRadioButton(Str(kStrFlashBorderRadio), IDC_TOUCH_FLASH_BORDER, 22, 39, 84, 10, kFirst),
        AutoRadioButton(Str(kStrFlashInteriorRadio), IDC_TOUCH_FLASH_INTERIOR, 22, 53, 84, 10),
        GroupBox(Str(kStrBorderStatusGroup), IDC_TOUCH_STATUS, 122, 26, 100, 44, WS_GROUP),
        AutoRadioButton(Str(kStrBorderOnRadio), IDC_TOUCH_ON, 130, 39, 84, 10, kFirst),
        AutoRadioButton(Str(kStrBorderOffRadio), IDC_TOUCH_OFF, 130, 53, 84, 10),
        LText(Str(kStrBorderWidthLabel), IDC_TOUCH_WIDTH_LABEL, 14, 82, 60, 8, WS_GROUP),
        EditText(IDC_TOUCH_WIDTH, 76, 80, 30, 12, kNumber),
        UpDown(IDC_TOUCH_WIDTH_SPIN, 106, 80, 10, 12, kSpin),
        DefPushButton(Str(kStrDialogOk), IDC_OP_OK, 24, 154, 50, 14, kFirst),
        PushButton(Str(kStrDialogCancel), IDCANCEL, 93, 154, 50, 14, WS_TABSTOP),
        PushButton(Str(kStrDialogHelp), IDHELP, 162, 154, 50, 14, WS_TABSTOP),
    }};
    // The operation tab's controls follow the tab control.
    std::vector<TDialogItem> operation = OperationControlItems();
    // Inserting at index 1 puts the operation controls right after the tab control, ahead of the
    // style controls in creation and tab order.
    dialog.items.insert(dialog.items.begin() + 1, operation.begin(), operation.end());
    RegisterDialogTemplate(IDD_TOUCH_REGION, std::move(dialog));
}

// The host's icon: a finger's touch on a region of the panel's screen.
void RegisterTouchPicture()
{
    // Painted at 32 pixels: a green screen, a light-green region outline inset 7 and 9, and a
    // fingertip circle at its top left.
    RegisterPaintedPicture(kTouchRegionIcon, 32, true, [](TDC& dc, const TRect& area) {
        const TRect screen(area.left + 2, area.top + 4, area.right - 2, area.bottom - 4);
        dc.FillRect(screen, TBrush(TColor(0, 96, 0)));
        dc.SelectObject(TPen(TColor(0, 0, 0)));
        dc.SelectStockObject(NULL_BRUSH);
        dc.Rectangle(screen);
        const TRect region(area.left + 7, area.top + 9, area.right - 7, area.bottom - 9);
        dc.SelectObject(TPen(TColor(160, 255, 160), 2));
        dc.Rectangle(region);
        dc.SelectObject(TBrush(TColor(255, 224, 160)));
        dc.SelectObject(TPen(TColor(0, 0, 0)));
        dc.Ellipse(TRect(area.left + 13, area.top + 12, area.left + 21, area.top + 20));
        dc.RestoreObjects();
    });
}

}  // namespace

void RegisterTouchRegionDialog()
{
    RegisterTouchTemplate();
    RegisterTouchPicture();
    RegisterElementSheet(TouchElem::kSheetKind, [](SizeRect& element, TWindow* parent) {
        ActivePageEditor* editor = GetActivePageEditor();
        // The factory creates the dialog on the heap and calls Create, returning at once.
        auto* dialog = new TEditTouchDlg(SheetClient(parent, editor), static_cast<TouchElem&>(element), editor);
        dialog->Create();
    });
}

const TResponseTable TEditTouchDlg::Responses{&TOperationDlg::Responses, {
    OnMessage<&TEditTouchDlg::EvNotify>(WM_NOTIFY),
    OnNotify<&TEditTouchDlg::EvWidthChanged>(IDC_TOUCH_WIDTH, EN_CHANGE),
    OnCommand<&TEditTouchDlg::CmFlashClicked>(IDC_TOUCH_FLASH_BORDER),
    OnCommand<&TEditTouchDlg::CmFlashClicked>(IDC_TOUCH_FLASH_INTERIOR),
    OnCommand<&TEditTouchDlg::CmTouchOk>(IDC_OP_OK),
    OnCommand<&TEditTouchDlg::CmCancel>(IDCANCEL),
}};

// The opening border width is the only value captured, since the width is the only setting written
// to the element before OK.
TEditTouchDlg::TEditTouchDlg(TMDIClient* client, TouchElem& element, ActivePageEditor* owner, TModule* module)
    : TOperationDlg(client, TouchTemplate(), element, false, IDD_TOUCH_REGION, kTouchRegionHelp, kTouchRegionIcon,
                    true, module),
      element_(&element),
      owner_(owner),
      openedWidth_(element.GetBorderWidth()),
      tabs_(new TTabControl(this, IDC_TOUCH_TABS)),
      flashBorder_(new TRadioButton(this, IDC_TOUCH_FLASH_BORDER)),
      flashInterior_(new TRadioButton(this, IDC_TOUCH_FLASH_INTERIOR)),
      on_(new TRadioButton(this, IDC_TOUCH_ON)),
      off_(new TRadioButton(this, IDC_TOUCH_OFF)),
      width_(new TNumEdit(this, IDC_TOUCH_WIDTH)),
      widthSpin_(new TUpDown(this, IDC_TOUCH_WIDTH_SPIN))
{
}

TEditTouchDlg::~TEditTouchDlg() = default;

void TEditTouchDlg::Destroy(int retVal)
{
    // The page editor hears how the editor of its element ended: a new
    // element whose editor was cancelled leaves the page again.
    if (IsWindow() && element_)
        ElementEditorClosed(*element_, retVal == IDOK);
    TOperationDlg::Destroy(retVal);
}

int TEditTouchDlg::GetMaxBorderWidth() const
{
    // Converts the element's size from logical units to pixels and lets the border take half the
    // smaller side, less one. Example: 40×20 pixels gives min(20, 10) - 1 = 9, and a side under 4
    // pixels gives 0, never a negative width.
    const int height = element_->Height() / kUnitsPerPixel;
    const int width = element_->Width() / kUnitsPerPixel;
    return std::max(std::min(height / 2, width / 2) - 1, 0);
}

void TEditTouchDlg::SetupWindow()
{
    TOperationDlg::SetupWindow();
    LoadOperation();
    const int maximum = GetMaxBorderWidth();
    width_->SetRange(maximum, 0);
    // The spin writes its position into the buddy field, which raises EN_CHANGE. setUp_ is still
    // false, so EvWidthChanged ignores those.
    widthSpin_->SetBuddy(width_->GetHandle());
    widthSpin_->SetRange(0, maximum);
    // A damaged record's width outside the range shows as its nearest end;
    // the element keeps its own until the engineer changes it.
    widthSpin_->SetPos(std::clamp(element_->GetBorderWidth(), 0, maximum));
    // Set only after the clamped position is in the field, so opening the dialog does not write
    // that value back to the element.
    setUp_ = true;
    // The group boxes lie behind the controls they frame; the tab control's
    // pane lies behind them all.
    ::SetWindowPos(tabs_->GetHandle(), HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    tabs_->Add(Str(kStrTabOperation));
    tabs_->Add(Str(kStrTabTouchStyle));
    tabs_->SetSel(kOperationTab);
    ShowTab(kOperationTab);
}

void TEditTouchDlg::RevealControl(int id)
{
    if (SelectTabOf(*tabs_, id, kStyleControls, kOperationTab, kStyleTab))
        ShowTab(tabs_->GetSel());
}

void TEditTouchDlg::ShowTab(int tab)
{
    const bool style = tab == kStyleTab;
    ShowOperationControls(!style);
    for (int id : kStyleControls)
        ::ShowWindow(GetDlgItem(id), style ? SW_SHOW : SW_HIDE);
}

void TEditTouchDlg::EnableBorderControls()
{
    // Status and width apply only when the border flashes; with Interior chosen they are greyed
    // but keep their values.
    const bool border = flashBorder_->GetCheck() == BST_CHECKED;
    for (int id : kBorderControls)
        ::EnableWindow(GetDlgItem(id), border);
}

void TEditTouchDlg::Repaint()
{
    // Invalidates the element's repaint rectangle; with no page editor, nothing is invalidated.
    if (owner_)
        owner_->InvalidateLogicalRect(element_->GetRepaintRect());
}

void TEditTouchDlg::LoadOperation()
{
    (element_->IsBorderOn() ? on_ : off_)->Check();
    (element_->IsBorderOn() ? off_ : on_)->Uncheck();
    flashBorder_->SetCheck(element_->IsFlashBorder() ? BST_CHECKED : BST_UNCHECKED);
    flashInterior_->SetCheck(element_->IsFlashInterior() ? BST_CHECKED : BST_UNCHECKED);
    EnableBorderControls();
    TOperationDlg::LoadOperation();
}

bool TEditTouchDlg::StoreOperation()
{
    // If the base refuses the operation, the flash and border choices are not written either.
    if (!TOperationDlg::StoreOperation())
        return false;
    element_->SetFlashBorder(flashBorder_->GetCheck() == BST_CHECKED);
    element_->SetFlashInterior(flashInterior_->GetCheck() == BST_CHECKED);
    element_->SetBorderOn(on_->GetCheck() == BST_CHECKED);
    return true;
}

LRESULT TEditTouchDlg::EvNotify(WPARAM, LPARAM lParam)
{
    const auto* header = reinterpret_cast<const NMHDR*>(lParam);
    if (header && header->hwndFrom == tabs_->GetHandle() && header->code == TCN_SELCHANGE) {
        ShowTab(tabs_->GetSel());
        return 0;
    }
    return DefaultProcessing();
}

void TEditTouchDlg::EvWidthChanged()
{
    // A width the field will refuse (or an empty one) changes nothing on
    // the page.
    if (!setUp_ || !width_->IsValid(false))
        return;
    // Takes the spin's position rather than the field's text, clamped to 0 and the current
    // maximum, then repaints the element at once.
    element_->SetBorderWidth(std::clamp(widthSpin_->GetPos(), 0, GetMaxBorderWidth()));
    Repaint();
}

void TEditTouchDlg::CmFlashClicked()
{
    // Switching between Border and Interior only changes which controls are enabled; the element
    // is written on OK.
    EnableBorderControls();
}

void TEditTouchDlg::CmTouchOk()
{
    // A refused store keeps the dialog open. The width is already on the element, so only the page
    // is marked modified and repainted.
    if (!StoreOperation())
        return;
    if (owner_)
        owner_->SetPageModified();
    Repaint();
    CloseWindow(IDOK);
}

void TEditTouchDlg::CmCancel()
{
    // Puts back the opening width and invalidates the element's area, then the base puts back the
    // operation and closes.
    element_->SetBorderWidth(openedWidth_);
    Repaint();
    TOperationDlg::CmCancel();
}
