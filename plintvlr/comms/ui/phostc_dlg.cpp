/*
 * Registers the layout of dialog 11600 and runs the dialog that edits the node id of protocol 80.
 * The constructor uses the resource it is given, or 11600 when it gets none, and creates the node
 * id edit. SetupWindow decodes the shown record bytes and shows their node id. CmOk parses the
 * typed text and then either refuses it or finishes with a new record built for the dialog's key.
 */
#include "plintvlr/comms/ui/phostc_dlg.h"

#include "plintvlr/base/str.h"
#include "plintvlr/comms/comms_string_ids.h"
#include "platform/ui/controls/edit.h"
#include "platform/ui/dialog_template.h"

#include <string>

namespace {

constexpr DWORD kHelpContext = 323;
constexpr DWORD kDialogStyle = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
// At most 7 characters.
constexpr UINT kTextLimit = 8;

}  // namespace

void RegisterHostCommsAdvancedTemplate()
{
    RegisterDialogTemplate(IDD_HOSTCOMMS_ADVANCED, {Str(kStrHostCommsCaption), 0, 0, 170, 52, kDialogStyle,
        "MS Sans Serif", 8, {
        LText(Str(kStrNodeId), IDC_HOSTCOMMS_LABEL, 8, 10, 40, 8),
        EditText(IDC_HOSTCOMMS_NODE_ID, 52, 8, 44, 12),
        DefPushButton(Str(kStrAdvancedOk), IDOK, 6, 30, 50, 14, WS_GROUP),
        PushButton(Str(kStrAdvancedCancel), IDCANCEL, 60, 30, 50, 14),
        PushButton(Str(kStrAdvancedHelp), IDC_HOSTCOMMS_HELP, 114, 30, 50, 14),
    }});
}

const TResponseTable phostcDlg::Responses{&TDialog::Responses, {
    OnCommand<&phostcDlg::CmHelp>(IDC_HOSTCOMMS_HELP),
}};

phostcDlg::phostcDlg(TWindow* parent, std::uint16_t key, RecordBytes shown, TResId resId, TModule* module)
    : TAdvancedProtocolDlg(parent, resId.IsNull() ? TResId(IDD_HOSTCOMMS_ADVANCED) : resId, key, std::move(shown),
                           kHelpContext, module),
      nodeId_(new TEdit(this, IDC_HOSTCOMMS_NODE_ID, kTextLimit))
{
    // Registers the layout once, however many dialogs are made.
    if (!FindDialogTemplate(IDD_HOSTCOMMS_ADVANCED))
        RegisterHostCommsAdvancedTemplate();
}

phostcDlg::~phostcDlg() = default;

void phostcDlg::SetupWindow()
{
    TAdvancedProtocolDlg::SetupWindow();
    // When the shown bytes do not decode, the field shows the node id of a default
    // HostCommsSettings.
    const HostCommsSettings settings = LoadHostCommsSettings(Shown()).value_or(HostCommsSettings{});
    nodeId_->SetWindowText(std::to_string(settings.nodeId).c_str());
}

void phostcDlg::CmOk()
{
    // A node id the panel cannot hold is refused, not cut to its low byte.
    const std::optional<std::uint8_t> nodeId = ParseNodeIdText(nodeId_->GetWindowText());
    if (!nodeId) {
        // Returns without Finish, so no record is produced while the text is refused.
        Refuse(IDC_HOSTCOMMS_NODE_ID, kStrNodeIdOutOfRange, kStrIllegalNodeId);
        return;
    }
    // The record is built for the key the dialog was opened with.
    Finish(HostCommsRecord(Key(), HostCommsSettings{*nodeId}));
}
