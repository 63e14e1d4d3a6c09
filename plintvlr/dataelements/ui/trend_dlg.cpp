/*
 * Registers and opens the editing dialog for a trend element's tag and sampling frequency.
 * RegisterTrendDialog builds the dialog template, registers the data element pictures, and hooks
 * the trend's element sheet so that editing a TrendElem opens a TTrendDlg on the page. The dialog
 * reads the frequency into its edit and spin control in SetupWindow. It writes the frequency back
 * only on OK, after CanClose has accepted every field.
 */
#include "plintvlr/dataelements/ui/trend_dlg.h"

#include "plintvlr/base/str.h"
#include "plintvlr/dataelements/dataelements_string_ids.h"
#include "plintvlr/dataelements/trend_elem.h"
#include "plintvlr/dataelements/ui/data_element_pictures.h"
#include "plintvlr/elements/active_page_editor.h"
#include "plintvlr/elements/element_sheets.h"
#include "plintvlr/elements/ui/dyn_fill_sheet.h"
#include "plintvlr/shell/controls/num_edit.h"
#include "platform/ui/controls/up_down.h"
#include "platform/ui/dialog_template.h"

namespace {

// Returns the template id, and registers the template first if it is not registered yet. A dialog
// built before RegisterTrendDialog has run still gets a template this way.
TResId TrendTemplate()
{
    if (!FindDialogTemplate(IDD_TREND_DISPLAY))
        RegisterTrendDialog();
    return IDD_TREND_DISPLAY;
}

}  // namespace

void RegisterTrendDialog()
{
    constexpr DWORD kTagList = CBS_DROPDOWNLIST | CBS_SORT | WS_VSCROLL | WS_TABSTOP;
    constexpr DWORD kSpin = UDS_ARROWKEYS | UDS_SETBUDDYINT | UDS_ALIGNRIGHT | UDS_AUTOBUDDY;
    RegisterDialogTemplate(IDD_TREND_DISPLAY, {Str(kStrTrendCaption), 0, 0, 180, 70, WS_CHILD | WS_CAPTION,
                                               "MS Sans Serif", 8, {
        LText(Str(kStrTagInfoTag), IDC_TAGINFO_LABEL, 8, 10, 36, 8),
        ComboBox(IDC_TAGINFO_TAG, 46, 8, 126, 90, kTagList),
        LText(Str(kStrTrendFrequency), IDC_TREND_FREQUENCY_LABEL, 8, 28, 36, 8),
        EditText(IDC_TREND_FREQUENCY, 46, 26, 40, 12, ES_NUMBER | WS_BORDER | WS_TABSTOP),
        UpDown(IDC_TREND_FREQUENCY_UPDOWN, 86, 26, 10, 12, kSpin),
        LText(Str(kStrTrendSeconds), IDC_TREND_SECONDS, 100, 28, 40, 8),
        DefPushButton(Str(kStrTagInfoOk), IDC_TAGINFO_OK, 8, 48, 50, 14, WS_GROUP | WS_TABSTOP),
        PushButton(Str(kStrTagInfoCancel), IDCANCEL, 65, 48, 50, 14, WS_TABSTOP),
        PushButton(Str(kStrTagInfoHelp), IDHELP, 122, 48, 50, 14, WS_TABSTOP),
    }});
    RegisterDataElementPictures();
    // Opens the dialog only when SheetClient yields an MDI client for the parent and active
    // editor; with a null client the edit does nothing.
    RegisterElementSheet(TrendElem::kSheetKind, [](SizeRect& element, TWindow* parent) {
        ActivePageEditor* editor = GetActivePageEditor();
        if (TMDIClient* client = SheetClient(parent, editor))
            (new TTrendDlg(client, static_cast<TrendElem&>(element), editor))->Create();
    });
}

TTrendDlg::TTrendDlg(TMDIClient* parent, TrendElem& element, ActivePageEditor* owner, TModule* module)
    : TSetTagInfoDlg(parent, element, owner, TrendTemplate(), IDD_TREND_DISPLAY, kTrendDisplayHelp, kTrendIcon, false,
                     module),
      trend_(element),
      frequency_(new TNumEdit(this, IDC_TREND_FREQUENCY)),
      spin_(new TUpDown(this, IDC_TREND_FREQUENCY_UPDOWN))
{
}

void TTrendDlg::SetupWindow()
{
    TSetTagInfoDlg::SetupWindow();
    // The edit and the spin are both bounded by TrendElem's frequency limits, and both start at
    // the trend's current frequency.
    frequency_->SetRange(TrendElem::kMaxFrequency, TrendElem::kMinFrequency);
    spin_->SetBuddy(frequency_->GetHandle());
    spin_->SetRange(TrendElem::kMinFrequency, TrendElem::kMaxFrequency);
    spin_->SetPos(trend_.GetFrequency());
    frequency_->SetValue(trend_.GetFrequency());
}

void TTrendDlg::CmOk()
{
    // Nothing reaches the trend before every field has been judged.
    if (!CanClose())
        return;
    // The frequency is written before the base CmOk, because that call may close the dialog.
    trend_.SetFrequency(frequency_->GetValue());
    TSetTagInfoDlg::CmOk();
}
