#include "plintvlr/dataelements/ui/embedded_blocks_dlg.h"

#include "plintvlr/base/app.h"
#include "plintvlr/base/str.h"
#include "plintvlr/dataelements/dataelements_string_ids.h"
#include "plintvlr/dataelements/ecb_elem.h"
#include "plintvlr/dataelements/ui/data_element_pictures.h"
#include "plintvlr/db/adatabase.h"
#include "plintvlr/db/keyed_record_file.h"
#include "plintvlr/db/qs_globals.h"
#include "plintvlr/elements/active_page_editor.h"
#include "plintvlr/elements/ui/dyn_fill_sheet.h"
#include "plintvlr/shell/command_registry.h"
#include "plintvlr/shell/comms_block_browser.h"
#include "plintvlr/shell/controls/num_edit.h"
#include "plintvlr/shell/frame_commands.h"
#include "plintvlr/shell/mdi_hosts.h"
#include "plintvlr/shell/tool_items.h"
#include "platform/ui/controls/glyph_button.h"
#include "platform/ui/dialog_template.h"
#include "platform/ui/field_judging.h"
#include "platform/ui/mdi_client.h"
#include "platform/ui/message_bar.h"
#include "platform/ui/resources.h"

#include <cstdio>

namespace {

editdtypeelDlg* openDialog = nullptr;

// Whether the open project holds comms block `number`.
bool ProjectHasBlock(int number)
{
    // A buffer of one byte: the answer says whether the record is there.
    std::uint8_t probe = 0;
    std::uint16_t length = 1;
    return number > 0 &&
           _QSglobals.GetDatabase().GetCommsBlock(static_cast<std::uint32_t>(number), &probe, length) != DF_NOT_FOUND;
}

TResId EmbeddedBlocksTemplate(TResId resId)
{
    if (!FindDialogTemplate(IDD_EMBEDDED_BLOCKS))
        RegisterEmbeddedBlocksDialog();
    return resId.IsNull() ? TResId(IDD_EMBEDDED_BLOCKS) : resId;
}

}  // namespace

void RegisterEmbeddedBlocksDialog()
{
    constexpr DWORD kNumber = ES_NUMBER | WS_BORDER | WS_TABSTOP;
    std::vector<TDialogItem> items{LText(Str(kStrEmbeddedBlocksLabel), IDC_EMBEDDED_LABEL, 8, 6, 120, 8)};
    for (int slot = 0; slot < 8; ++slot) {
        const int x = slot < 4 ? 8 : 60;
        const int y = 18 + (slot % 4) * 16;
        items.push_back(EditText(IDC_EMBEDDED_FIRST + slot, x, y, 44, 12, kNumber | (slot == 0 ? WS_GROUP : 0)));
    }
    items.push_back(Control("", IDC_EMBEDDED_BROWSE, "Button", BS_PUSHBUTTON | WS_TABSTOP, 112, 18, 20, 18));
    items.push_back(DefPushButton(Str(kStrTagInfoOk), IDOK, 144, 18, 50, 14, WS_GROUP | WS_TABSTOP));
    items.push_back(PushButton(Str(kStrTagInfoCancel), IDCANCEL, 144, 36, 50, 14, WS_TABSTOP));
    items.push_back(PushButton(Str(kStrTagInfoHelp), IDHELP, 144, 54, 50, 14, WS_TABSTOP));
    RegisterDialogTemplate(IDD_EMBEDDED_BLOCKS, {Str(kStrEmbeddedBlocksCaption), 0, 0, 202, 84,
                                                 WS_CHILD | WS_CAPTION, "MS Sans Serif", 8, items});
    RegisterDataElementPictures();
    if (!HasBitmapResource(kBrowseGlyph))
        RegisterToolBarPictures();
    SetEmbeddedBlocksEditor({&editdtypeelDlg::Edit, &editdtypeelDlg::ListGoing});
    RegisterWindowCommand(CM_EMBEDCOMMS);
}

const TResponseTable editdtypeelDlg::Responses{&TMDIDialog::Responses, {
    OnCommand<&editdtypeelDlg::CmOk>(IDOK),
    OnCommand<&editdtypeelDlg::CmBrowse>(IDC_EMBEDDED_BROWSE),
    OnCommand<&editdtypeelDlg::CmHelpButton>(IDHELP),
}};

editdtypeelDlg::editdtypeelDlg(TMDIClient* parent, TResId resId, ECBElem& list, TModule* module)
    : TMDIDialog(parent, EmbeddedBlocksTemplate(resId), IDD_EMBEDDED_BLOCKS, kEmbeddedBlocksHelp, "Reccb", false,
                 module),
      browse_(new TGlyphButton(this, IDC_EMBEDDED_BROWSE, kBrowseGlyph)),
      list_(&list),
      client_(parent)
{
    for (int slot = 0; slot < 8; ++slot) {
        edits_[slot] = new TNumEdit(this, IDC_EMBEDDED_FIRST + slot);
        // An emptied edit is a freed slot; a number above the panel's limit
        // is refused with the range message, as in every number field.
        edits_[slot]->SetEmptyTaken(true);
    }
}

editdtypeelDlg::~editdtypeelDlg()
{
    if (openDialog == this)
        openDialog = nullptr;
}

void editdtypeelDlg::CleanupWindow()
{
    if (openDialog == this)
        openDialog = nullptr;
    if (const auto& close = GetCommsBlockBrowserHooks().closeUnlessEditing)
        close();
    TMDIDialog::CleanupWindow();
}

editdtypeelDlg* editdtypeelDlg::Open()
{
    return openDialog && openDialog->IsWindow() ? openDialog : nullptr;
}

void editdtypeelDlg::SetupWindow()
{
    TMDIDialog::SetupWindow();
    openDialog = this;
    const int limit = qsGlobals::GetPanelLimit(_QSglobals.GetDatabase().GetPanelType(), 0);
    for (int slot = 0; slot < 8; ++slot) {
        edits_[slot]->SetRange(limit, 0);
        edits_[slot]->SetValue(list_ ? list_->GetBlock(slot) : 0);
    }
    // The page keeps a number whose block was deleted (nothing is changed
    // unasked), but it is not offered as a block: the status line says so.
    for (int slot = 0; list_ && slot < 8; ++slot) {
        if (const int number = list_->GetBlock(slot); number != 0 && !ProjectHasBlock(number)) {
            char text[256];
            std::snprintf(text, sizeof text, Str(kStrEmbeddedBlockGone), number);
            SayInStatusLine(text);
            break;
        }
    }
    // The browser belongs to the comms block editor, which may not be there.
    browse_->EnableWindow(CanOpenCommsBlockBrowser());
}

void editdtypeelDlg::CmOk()
{
    // Nothing is stored before every number has been judged. A number the
    // engineer did not type stays as the page holds it, even one beyond the
    // limit of this panel; an emptied edit frees its slot.
    if (!JudgeFields(*this))
        return;
    // A typed number must name one of the project's blocks.
    for (TNumEdit* edit : edits_) {
        if (!edit->IsModified() || edit->GetText().empty() || edit->GetValue() == 0 || ProjectHasBlock(edit->GetValue()))
            continue;
        char text[256];
        std::snprintf(text, sizeof text, Str(kStrEmbeddedNoSuchBlock), edit->GetValue());
        TApp::MessageBox(nullptr, GetHandle(), text, Str(kStrEmbeddedBlocksCaption), MB_OK | MB_ICONEXCLAMATION);
        // Selected, so that the number typed next replaces the refused one.
        FocusControl(edit);
        return;
    }
    if (list_) {
        bool changed = false;
        for (int slot = 0; slot < 8; ++slot) {
            const TNumEdit& edit = *edits_[slot];
            const auto number = static_cast<std::uint16_t>(edit.IsModified() ? edit.GetValue() : list_->GetBlock(slot));
            changed |= number != list_->GetBlock(slot);
            list_->SetBlock(slot, number);
        }
        // Saved like any other change of the page, or asked about.
        if (changed) {
            if (ActivePageEditor* editor = GetActivePageEditor())
                editor->SetPageModified();
        }
    }
    Destroy(IDOK);
}

void editdtypeelDlg::CmBrowse()
{
    const auto& open = GetCommsBlockBrowserHooks().open;
    if (open && client_)
        open(*client_);
}

void editdtypeelDlg::CmHelpButton()
{
    CmHelp();
}

void editdtypeelDlg::Edit(ECBElem& list, TWindow* parent)
{
    if (editdtypeelDlg* dialog = Open()) {
        if (dialog->GetHost())
            dialog->GetHost()->BringWindowToTop();
        return;
    }
    if (TMDIClient* client = SheetClient(parent, GetActivePageEditor()))
        (new editdtypeelDlg(client, 0, list))->Create();
}

void editdtypeelDlg::ListGoing(const ECBElem& list)
{
    editdtypeelDlg* dialog = Open();
    if (!dialog || dialog->list_ != &list)
        return;
    dialog->list_ = nullptr;
    dialog->CmCancel();
}
