/*
 * Builds and runs the function key dialog: it registers the dialog's template and host icon, and
 * hooks the function key sheet so that a page key's Edit opens a modeless dialog. OK, Cancel and
 * Delete work over the operation controls that TOperationDlg supplies. Every path that takes a
 * page key off the page first calls LetGoOfKey, then has the page editor remove the key by its
 * number. A standalone dialog that disables its creator sets holdsCreator_, and ReleaseCreator
 * re-enables the creator once, from CleanupWindow or from the destructor, whichever runs first.
 */
#include "plintvlr/dataelements/ui/function_key_dlg.h"

#include "plintvlr/base/message_box.h"
#include "plintvlr/base/shell_string_ids.h"
#include "plintvlr/base/str.h"
#include "plintvlr/dataelements/dataelements_string_ids.h"
#include "plintvlr/dataelements/efkey_elem.h"
#include "plintvlr/dataelements/operation_string_ids.h"
#include "plintvlr/db/qs_globals.h"
#include "plintvlr/db/quellstor.h"
#include "plintvlr/elements/active_page_editor.h"
#include "plintvlr/elements/element_sheets.h"
#include "plintvlr/elements/ui/dyn_fill_sheet.h"
#include "plintvlr/elements/ui/element_page_templates.h"
#include "plintvlr/shell/mdi_hosts.h"
#include "plintvlr/shell/win_positioner.h"
#include "platform/gdi/brush.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/pen.h"
#include "platform/ui/controls/edit.h"
#include "platform/ui/dialog_template.h"
#include "platform/ui/window_api.h"

#include <algorithm>
#include <cstdio>

namespace {

// The operation's label and list, centred in the dialog once the legend row is hidden.
const int kOperationGroup[] = {IDC_OP_LABEL, IDC_OP_LIST};

// A fresh Quellstor of the open database's panel type, built at each call.
Quellstor Panel()
{
    return Quellstor(_QSglobals.GetDatabase().GetPanelType());
}

// Registers the template on first use, so a dialog built before RegisterFunctionKeyDialog still
// finds it.
TResId FunctionKeyTemplate()
{
    if (!FindDialogTemplate(IDD_FUNCTION_KEY))
        RegisterFunctionKeyDialog();
    return IDD_FUNCTION_KEY;
}

void RegisterFunctionKeyTemplate()
{
    constexpr DWORD kField = ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP;
    // The legend row sits at the top, the operation controls follow, and the four buttons sit in
    // one row at y 130, 56 units apart. OK carries IDC_OP_OK rather than IDOK, so CmKeyOk answers
    // it.
    TDialogTemplate dialog{Str(kStrFunctionKeyCaption), 0, 0, 236, 150, WS_CHILD | WS_CAPTION, "MS Sans Serif", 8, {
        LText(Str(kStrKeyLabel), IDC_KEY_LABEL_TEXT, 14, 10, 52, 8),
        EditText(IDC_KEY_LABEL, 70, 8, 60, 12, kField),
    }};
    for (TDialogItem& item : OperationControlItems())
        dialog.items.push_back(std::move(item));
    dialog.items.push_back(DefPushButton(Str(kStrDialogOk), IDC_OP_OK, 8, 130, 50, 14, WS_GROUP | WS_TABSTOP));
    dialog.items.push_back(PushButton(Str(kStrDialogCancel), IDCANCEL, 64, 130, 50, 14, WS_TABSTOP));
    dialog.items.push_back(PushButton(Str(kStrKeyDelete), IDC_KEY_DELETE, 120, 130, 50, 14, WS_TABSTOP));
    dialog.items.push_back(PushButton(Str(kStrDialogHelp), IDHELP, 176, 130, 50, 14, WS_TABSTOP));
    RegisterDialogTemplate(IDD_FUNCTION_KEY, std::move(dialog));
}

// The host's icon: a row of panel keys, one of them pressed.
void RegisterFunctionKeyPicture()
{
    RegisterPaintedPicture(kFunctionKeyIcon, 32, true, [](TDC& dc, const TRect& area) {
        // Three keys share the width. For a 32-pixel picture, width is (32 - 4) / 3 = 9, so the
        // keys span x 2..9, 11..18 and 20..27, with 2-pixel gaps.
        const int width = (area.Width() - 4) / 3;
        for (int i = 0; i < 3; ++i) {
            const TRect key(area.left + 2 + i * width, area.top + 10, area.left + (i + 1) * width, area.bottom - 10);
            // The middle key is filled blue as the pressed one.
            dc.FillRect(key, TBrush(i == 1 ? TColor(64, 96, 192) : TColor(192, 192, 192)));
            dc.SelectObject(TPen(TColor(0, 0, 0)));
            dc.SelectStockObject(NULL_BRUSH);
            dc.Rectangle(key);
        }
        // Puts back the pen and brush that the loop selected.
        dc.RestoreObjects();
    });
}

}  // namespace

void RegisterFunctionKeyDialog()
{
    RegisterFunctionKeyTemplate();
    RegisterFunctionKeyPicture();
    RegisterElementSheet(EFKeyElem::kSheetKind, [](SizeRect& element, TWindow* parent) {
        ActivePageEditor* editor = GetActivePageEditor();
        // A page key: not standalone, no caption or status, and the page editor disabled while the
        // dialog is open.
        auto* dialog = new PVneweditfkeyDlg(SheetClient(parent, editor), static_cast<EFKeyElem&>(element), false, {},
                                            nullptr, false);
        dialog->Create();
    });
}

const TResponseTable PVneweditfkeyDlg::Responses{&TOperationDlg::Responses, {
    OnCommand<&PVneweditfkeyDlg::CmKeyOk>(IDC_OP_OK),
    OnCommand<&PVneweditfkeyDlg::CmCancel>(IDCANCEL),
    OnCommand<&PVneweditfkeyDlg::CmDelete>(IDC_KEY_DELETE),
}};

PVneweditfkeyDlg::PVneweditfkeyDlg(TMDIClient* client, EFKeyElem& key, bool standalone, const std::string& caption,
                                   TWindow* status, bool keepEditorEnabled, TWindow* creator, TModule* module)
    : TOperationDlg(client, FunctionKeyTemplate(), key, false, IDD_FUNCTION_KEY, kFunctionKeyHelp, kFunctionKeyIcon,
                    !keepEditorEnabled && !standalone && client, module),
      key_(&key),
      standalone_(standalone),
      caption_(caption),
      keepEditorEnabled_(keepEditorEnabled),
      creator_(creator),
      status_(status),
      label_(new TEdit(this, IDC_KEY_LABEL))
{
    // A modeless standalone dialog keeps its creator from changing under it;
    // a modal one blocks the creator already.
    if (standalone_ && client && creator_ && !keepEditorEnabled_) {
        // Recorded so that ReleaseCreator enables only a creator that this dialog disabled.
        creator_->EnableWindow(false);
        holdsCreator_ = true;
    }
}

PVneweditfkeyDlg::~PVneweditfkeyDlg()
{
    ReleaseCreator();
}

void PVneweditfkeyDlg::CleanupWindow()
{
    ReleaseCreator();
    TOperationDlg::CleanupWindow();
}

void PVneweditfkeyDlg::ReleaseCreator()
{
    if (!holdsCreator_)
        return;
    // Cleared first, so the destructor's call after CleanupWindow does nothing.
    holdsCreator_ = false;
    // A creator already destroyed only loses the flag.
    if (creator_->IsWindow()) {
        creator_->EnableWindow(true);
        creator_->BringWindowToTop();
    }
}

int PVneweditfkeyDlg::RunStandaloneModal(TWindow* creator, EFKeyElem& key, const std::string& caption,
                                         TWindow* status)
{
    // With no client and keepEditorEnabled true, the constructor never disables the creator;
    // Execute blocks until the dialog ends.
    PVneweditfkeyDlg dialog(nullptr, key, true, caption, status, true, creator);
    dialog.SetParent(creator);
    return dialog.Execute();
}

void PVneweditfkeyDlg::SetupWindow()
{
    TOperationDlg::SetupWindow();
    // The panel shows this many characters of a legend.
    label_->LimitText(static_cast<UINT>(std::min(Panel().GetKeyLabelLength(), EFKeyElem::kLegendLength)));
    // Runs after the base's SetupWindow, so the legend and the operation fill controls that
    // already exist.
    LoadOperation();
    std::string caption = caption_;
    if (!standalone_) {
        char title[64];
        // A page key's caption is the title format filled with its key number; a standalone key
        // shows caption_ as given.
        std::snprintf(title, sizeof title, Str(kStrFunctionKeyTitle), key_->GetKeyNumber());
        caption = title;
    }
    SetCaption(caption.c_str());
    if (TWindow* host = GetHost())
        host->SetWindowText(caption.c_str());
    // Standalone keys and the keys of text panels have no legend.
    if (standalone_ || Panel().IsTextPanel()) {
        ::ShowWindow(GetDlgItem(IDC_KEY_LABEL_TEXT), SW_HIDE);
        ::ShowWindow(GetDlgItem(IDC_KEY_LABEL), SW_HIDE);
        // Runs only after the legend row is hidden, so the operation controls move into the freed
        // space.
        CenterControlGroup(*this, kOperationGroup);
    }
}

void PVneweditfkeyDlg::LoadOperation()
{
    label_->SetText(key_->GetLegend().c_str());
    TOperationDlg::LoadOperation();
}

bool PVneweditfkeyDlg::StoreOperation()
{
    // If the base refuses the fields, the legend is left untouched and the dialog stays open.
    if (!TOperationDlg::StoreOperation())
        return false;
    // Cut to kLegendLength even though the edit's own limit may already be shorter.
    key_->SetLegend(label_->GetText().substr(0, EFKeyElem::kLegendLength));
    return true;
}

void PVneweditfkeyDlg::RemoveKey()
{
    if (standalone_)
        return;
    // Read before LetGoOfKey nulls key_; the editor finds the key by this number.
    const int number = key_->GetKeyNumber();
    LetGoOfKey();
    if (ActivePageEditor* editor = GetActivePageEditor())
        editor->RemoveFunctionKey(number);
}

void PVneweditfkeyDlg::RepaintBars()
{
    if (ActivePageEditor* editor = GetActivePageEditor())
        editor->InvalidateBars();
}

void PVneweditfkeyDlg::ShowStatus(bool configured)
{
    if (status_ && status_->IsWindow())
        status_->SetWindowText(Str(configured ? kStrKeyConfigured : kStrKeyDefault));
}

void PVneweditfkeyDlg::LetGoOfKey()
{
    ForgetOperation();
    key_ = nullptr;
}

// Every path calls Destroy, for modal and modeless dialogs alike.
void PVneweditfkeyDlg::EndDialog(int code)
{
    // OK has judged every field before it stored; Cancel and Delete close
    // whatever the fields hold. Nothing is judged after the key may be gone.
    Destroy(code);
}

void PVneweditfkeyDlg::CmKeyOk()
{
    if (!StoreOperation())
        return;
    // Kept because RemoveKey may null key_ before the key bar is refreshed.
    const int number = key_->GetKeyNumber();
    if (standalone_) {
        // A recipe key counts as configured when it loads or transfers; any other key counts when
        // it has a function string or a legend.
        const bool configured = key_->IsRecipe()
                                    ? key_->GetRecipeOp().IsLoad() || key_->GetRecipeOp().IsTransfer()
                                    : !key_->GetFunctionString().empty() || !key_->GetLegend().empty();
        ShowStatus(configured);
    } else {
        // A key the page would not store goes from the page's list, so the
        // key bar never shows a legend that saving drops.
        if (!key_->IsConfigured())
            RemoveKey();
        if (ActivePageEditor* editor = GetActivePageEditor()) {
            // Both steps need an active page editor; without one the page is left as it is.
            RefreshFunctionKeyBar(number);
            editor->SetPageModified();
        }
    }
    RepaintBars();
    EndDialog(IDOK);
}

void PVneweditfkeyDlg::CmCancel()
{
    // The operation of the opening comes back first, so the configured test sees the key as it
    // was.
    RestoreOperation();
    // key_ is checked because RemoveKey may already have nulled it. A page key that was never
    // configured leaves with Cancel too.
    if (!standalone_ && key_ && !key_->IsConfigured())
        RemoveKey();
    RepaintBars();
    EndDialog(IDCANCEL);
}

void PVneweditfkeyDlg::CmDelete()
{
    // Any answer but Yes leaves the dialog open and the key as it is.
    if (AppMessageBox(GetHandle(), Str(kStrKeyRemoveQuestion), Str(kStrApplicationMessage),
                      MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;
    if (standalone_) {
        // The standalone key stays, set back to its unconfigured operation, and the status shows
        // "Default".
        key_->SetUnconfiguredOperation();
        ShowStatus(false);
    } else {
        if (ActivePageEditor* editor = GetActivePageEditor())
            editor->SetPageModified();
        RemoveKey();
    }
    RepaintBars();
    // IDABORT is what RunStandaloneModal reports after Delete.
    EndDialog(IDABORT);
}
