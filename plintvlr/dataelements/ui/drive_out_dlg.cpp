/*
 * Registers and runs the drive-out's "Operator Write" dialog: a sorted tag drop-down with OK,
 * Cancel and Help. RegisterDriveOutDialog installs the template and the host pictures. It also
 * installs the sheet hook that opens a TDriveOutDlg on the active page editor's MDI client. The
 * dialog is the shared tag-bound dialog with this template; its OK only adds a writability check
 * before the base OK.
 */
#include "plintvlr/dataelements/ui/drive_out_dlg.h"

#include "plintvlr/base/str.h"
#include "plintvlr/dataelements/dataelements_string_ids.h"
#include "plintvlr/dataelements/drive_out_elem.h"
#include "plintvlr/dataelements/ui/data_element_pictures.h"
#include "plintvlr/elements/active_page_editor.h"
#include "plintvlr/elements/element_sheets.h"
#include "plintvlr/elements/ui/dyn_fill_sheet.h"
#include "plintvlr/elements/ui/tag_combo_box.h"
#include "platform/ui/dialog_template.h"

namespace {

TResId OperatorWriteTemplate()
{
    // The template is registered on first use, so the constructor finds it even when
    // RegisterDriveOutDialog has not run.
    if (!FindDialogTemplate(IDD_OPERATOR_WRITE))
        RegisterDriveOutDialog();
    return IDD_OPERATOR_WRITE;
}

}  // namespace

void RegisterDriveOutDialog()
{
    constexpr DWORD kTagList = CBS_DROPDOWNLIST | CBS_SORT | WS_VSCROLL | WS_TABSTOP;
    RegisterDialogTemplate(IDD_OPERATOR_WRITE, {Str(kStrOperatorWriteCaption), 0, 0, 180, 52,
                                                WS_CHILD | WS_CAPTION, "MS Sans Serif", 8, {
        LText(Str(kStrTagInfoTag), IDC_TAGINFO_LABEL, 8, 10, 24, 8),
        ComboBox(IDC_TAGINFO_TAG, 34, 8, 138, 90, kTagList),
        DefPushButton(Str(kStrTagInfoOk), IDC_TAGINFO_OK, 8, 30, 50, 14, WS_GROUP | WS_TABSTOP),
        PushButton(Str(kStrTagInfoCancel), IDCANCEL, 65, 30, 50, 14, WS_TABSTOP),
        PushButton(Str(kStrTagInfoHelp), IDHELP, 122, 30, 50, 14, WS_TABSTOP),
    }});
    RegisterDataElementPictures();
    RegisterElementSheet(DriveOutElem::kSheetKind, [](SizeRect& element, TWindow* parent) {
        ActivePageEditor* editor = GetActivePageEditor();
        // The dialog is created only when SheetClient yields a client. It is made with new, and no
        // pointer to it is kept here.
        if (TMDIClient* client = SheetClient(parent, editor))
            (new TDriveOutDlg(client, element, editor))->Create();
    });
}

TDriveOutDlg::TDriveOutDlg(TMDIClient* parent, SizeRect& element, ActivePageEditor* owner, TModule* module)
    : TSetTagInfoDlg(parent, element, owner, OperatorWriteTemplate(), IDD_OPERATOR_WRITE, kOperatorWriteHelp,
                     kDriveOutIcon, false, module)
{
}

void TDriveOutDlg::CmOk()
{
    // A tag the project no longer has is kept as it is (the list shows
    // none): only a chosen tag is asked about.
    const int tag = GetChosenTag();
    // Tag 0 or no list selection skips the check. A refused tag returns before the base OK, so the
    // dialog stays open.
    if (tag != 0 && GetTagList().GetSelIndex() >= 0 &&
        !CheckTagIsWritable(GetHandle(), static_cast<std::uint16_t>(tag)))
        return;
    TSetTagInfoDlg::CmOk();
}
