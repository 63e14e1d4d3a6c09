/*
 * The constructor keeps the channel's key, the image to show and the help topic. Finish stores the
 * image a derived dialog built and closes with Ok, so GetRecord holds it afterwards. Refuse
 * reports a bad field and puts the caret back in it. CmHelp opens the dialog's help topic.
 */
#include "plintvlr/comms/ui/advanced_protocol_dlg.h"

#include "plintvlr/base/message_box.h"
#include "plintvlr/base/str.h"
#include "plintvlr/shell/mdi_dialog.h"
#include "platform/ui/controls/edit.h"
#include "platform/ui/window_api.h"

TAdvancedProtocolDlg::TAdvancedProtocolDlg(TWindow* parent, TResId resId, std::uint16_t key, RecordBytes shown,
                                           DWORD helpContext, TModule* module)
    : TDialog(parent, resId, module), key_(key), shown_(std::move(shown)), helpContext_(helpContext)
{
}

TAdvancedProtocolDlg::~TAdvancedProtocolDlg() = default;

void TAdvancedProtocolDlg::Finish(RecordBytes record)
{
    // The image is stored before CmOk ends the modal run, so a caller reading GetRecord after Ok
    // gets it.
    record_ = std::move(record);
    TDialog::CmOk();
}

void TAdvancedProtocolDlg::Refuse(int field, int text, int caption)
{
    AppMessageBox(GetHandle(), Str(text), Str(caption), MB_OK);
    // Only an edit control gets the focus and selection; any other field gets just the message.
    if (auto* edit = dynamic_cast<TEdit*>(ChildWithId(field))) {
        edit->SetFocus();
        // 0 to -1 selects the whole text, so typing replaces it.
        edit->SetSelection(0, -1);
    }
}

void TAdvancedProtocolDlg::CmHelp()
{
    ShowHelpTopic(GetHandle(), helpContext_);
}
