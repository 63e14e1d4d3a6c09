/*
 * Builds the settings dialog's layout in code, fills its controls from the caller's
 * VNHCommInfoForm, keeps the enabled states in step after each command, and writes the controls
 * back to the form on OK. The template is made once and shared by every dialog. CmOk writes every
 * field into the form before asking the optional check function, so the check sees the edited
 * values; a refusal leaves the dialog open, and only an accepted form or Cancel closes it. Help
 * only sets a flag, which OK and Cancel clear.
 */
#include "varnht32/dialog/comm_info_dlg.h"

#include <string>

#include "platform/ui/message_box.h"
#include "platform/ui/messages.h"
#include "platform/ui/window_api.h"

namespace {

// Indexed by channel. The header's ids are not in channel order (node 3 is 1008, node 4 is 1007),
// so code must go through this table, never IDC_NODE1 + i.
constexpr int kNodeEdits[4] = {IDC_NODE1, IDC_NODE2, IDC_NODE3, IDC_NODE4};
// Character limits set on the edits with EM_LIMITTEXT in SetupWindow.
constexpr UINT kNodeAddressLimit = 19;
constexpr UINT kNetworkLimit = 255;
constexpr UINT kTimeoutLimit = 19;

TDialogTemplate MakeTemplate()
{
    TDialogTemplate t{"Kelmnet settings", 0, 0, 236, 184,
                      WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_CENTER,
                      "MS Sans Serif", 8, {}};
    auto& items = t.items;
    const char* channels[4] = {"Channel &1", "Channel &2", "Channel &3", "Channel &4"};
    for (int i = 0; i < 4; ++i) {
        // Rows are 16 units apart, so channel 4's row sits at 58, above the group box that starts
        // at 74.
        const int y = 10 + i * 16;
        // Only the first box starts a group, so the four boxes form one group.
        items.push_back(AutoCheckBox(channels[i], IDC_CHANNEL1 + i, 10, y, 60, 10,
                                     WS_TABSTOP | (i == 0 ? WS_GROUP : 0)));
        items.push_back(LText("Node address:", -1, 80, y + 1, 50, 8));
        items.push_back(EditText(kNodeEdits[i], 132, y - 1, 40, 12, ES_AUTOHSCROLL | WS_TABSTOP));
    }
    items.push_back(GroupBox("Kelmnet TCP/IP settings", -1, 6, 74, 224, 58));
    // The placeholder caption is replaced in SetupWindow by the form's tcpip_caption.
    items.push_back(AutoCheckBox("Channel XXXX", IDC_TCPIP, 12, 86, 80, 10, WS_TABSTOP));
    items.push_back(LText("My IP Address:", -1, 12, 101, 90, 8));
    items.push_back(LText("", IDC_OWN_ADDRESS, 104, 101, 100, 8));
    items.push_back(LText("Default TCP/IP &Network:", -1, 12, 116, 90, 8));
    items.push_back(EditText(IDC_NETWORK, 104, 114, 100, 12, ES_AUTOHSCROLL | WS_TABSTOP));
    items.push_back(LText("Transmission &Timeout (ms):", -1, 10, 142, 100, 8));
    items.push_back(EditText(IDC_TIMEOUT, 112, 140, 50, 12, ES_NUMBER | ES_AUTOHSCROLL | WS_TABSTOP));
    items.push_back(DefPushButton("&OK", IDOK, 20, 162, 50, 14, WS_TABSTOP));
    items.push_back(PushButton("&Cancel", IDCANCEL, 93, 162, 50, 14, WS_TABSTOP));
    items.push_back(PushButton("&Help", IDC_COMMINFO_HELP, 166, 162, 50, 14, WS_TABSTOP));
    return t;
}

// The TCP/IP channel's caption ("Channel 5") with its number's first digit
// as its letter, as the card channels have theirs; a number that repeats a
// card channel's letter marks none.
std::string MarkedChannelCaption(const char* caption)
{
    std::string text = caption;
    // "Channel 5" has its digit at index 8; '5' is not a card's letter, so the result is "Channel
    // &5". "Channel 12" starts with '1' and is returned unchanged, as is a caption without digits.
    const std::size_t digit = text.find_first_of("0123456789");
    if (digit == std::string::npos || (text[digit] >= '1' && text[digit] <= '4'))
        return text;
    return text.insert(digit, "&");
}

}  // namespace

const TDialogTemplate& CommInfoTemplate()
{
    // Built on the first call only; every dialog then shares this one template.
    static const TDialogTemplate t = MakeTemplate();
    return t;
}

TCommInfoDlg::TCommInfoDlg(TWindow* parent, VNHCommInfoForm& form, const uint8_t* cardPresent,
                           VNHCheckCommInfoFn check, void* checkContext)
    : TDialog(parent, CommInfoTemplate()), form_(form), check_(check), checkContext_(checkContext)
{
    // Copied as flags, so the caller's array is read only here and need not outlive the
    // constructor.
    for (int i = 0; i < 4; ++i)
        cardPresent_[i] = cardPresent[i] != 0;
}

void TCommInfoDlg::SetupWindow()
{
    // The base call creates the controls, which must exist before they are filled below.
    TDialog::SetupWindow();
    for (int i = 0; i < 4; ++i) {
        CheckDlgButton(IDC_CHANNEL1 + i, form_.enable[i] ? BST_CHECKED : BST_UNCHECKED);
        SendDlgItemMessage(kNodeEdits[i], EM_LIMITTEXT, kNodeAddressLimit);
        SetDlgItemText(kNodeEdits[i], form_.node_address[i]);
    }
    // Slot 4 of enable is the TCP/IP channel; slots 0 to 3 are the cards.
    CheckDlgButton(IDC_TCPIP, form_.enable[4] ? BST_CHECKED : BST_UNCHECKED);
    SetDlgItemText(IDC_TCPIP, MarkedChannelCaption(form_.tcpip_caption).c_str());
    SetDlgItemText(IDC_OWN_ADDRESS, form_.own_address);
    SendDlgItemMessage(IDC_NETWORK, EM_LIMITTEXT, kNetworkLimit);
    SetDlgItemText(IDC_NETWORK, std::string(vnh::FormText(form_.network)).c_str());
    SendDlgItemMessage(IDC_TIMEOUT, EM_LIMITTEXT, kTimeoutLimit);
    SetDlgItemText(IDC_TIMEOUT, form_.timeout);
    // Run last so the enabled states match the check marks just loaded.
    UpdateEnables();
}

// A channel's texts can be edited while its box is checked; a card's box can
// be checked only when the card is there (a checked one can always be cleared).
void TCommInfoDlg::UpdateEnables()
{
    for (int i = 0; i < 4; ++i) {
        const bool on = IsDlgButtonChecked(IDC_CHANNEL1 + i) == BST_CHECKED;
        ::EnableWindow(GetDlgItem(kNodeEdits[i]), on);
        ::EnableWindow(GetDlgItem(IDC_CHANNEL1 + i), on || cardPresent_[i]);
    }
    const bool tcpip = IsDlgButtonChecked(IDC_TCPIP) == BST_CHECKED;
    ::EnableWindow(GetDlgItem(IDC_OWN_ADDRESS), tcpip);
    ::EnableWindow(GetDlgItem(IDC_NETWORK), tcpip);
}

LRESULT TCommInfoDlg::EvCommand(UINT id, HWND hWndCtl, UINT notifyCode)
{
    // Help is handled here and never reaches the base handler.
    if (id == IDC_COMMINFO_HELP && notifyCode == BN_CLICKED) {
        CmHelp();
        return 0;
    }
    const LRESULT result = TDialog::EvCommand(id, hWndCtl, notifyCode);
    // After OK or Cancel the window may already be gone; any other command, such as a box being
    // clicked, recomputes which controls are enabled.
    if (id != IDOK && id != IDCANCEL && IsWindow())
        UpdateEnables();
    return result;
}

void TCommInfoDlg::CmOk()
{
    for (int i = 0; i < 4; ++i) {
        form_.enable[i] = IsDlgButtonChecked(IDC_CHANNEL1 + i) == BST_CHECKED ? 1 : 0;
        vnh::SetFormText(form_.node_address[i], GetDlgItemText(kNodeEdits[i]));
    }
    form_.enable[4] = IsDlgButtonChecked(IDC_TCPIP) == BST_CHECKED ? 1 : 0;
    vnh::SetFormText(form_.timeout, GetDlgItemText(IDC_TIMEOUT));
    vnh::SetFormText(form_.network, GetDlgItemText(IDC_NETWORK));
    // The length is taken from the text just stored, so it always matches network.
    form_.network_length = static_cast<uint32_t>(vnh::FormText(form_.network).size());
    if (check_) {
        // A value the library refuses is said by its field's label, and the
        // field is selected for the engineer to put right: nothing is taken
        // until every field can be.
        char message[256] = {};
        const int32_t field = check_(checkContext_, &form_, message, sizeof message);
        if (field != kCommInfoNoField) {
            MessageBoxDialog(GetHandle(), message, "Configuration Error", MB_OK | MB_ICONEXCLAMATION);
            // Field codes other than timeout and network are node fields, offset from
            // kCommInfoNode1 into the channel table.
            const int id = field == kCommInfoTimeout   ? IDC_TIMEOUT
                           : field == kCommInfoNetwork ? IDC_NETWORK
                                                       : kNodeEdits[field - kCommInfoNode1];
            ::SetFocus(GetDlgItem(id));
            // Selecting 0 to -1 selects the whole text, so typing replaces the refused value.
            SendDlgItemMessage(id, EM_SETSEL, 0, -1);
            return;
        }
    }
    CloseHelp();
    TDialog::CmOk();
}

void TCommInfoDlg::CmCancel()
{
    CloseHelp();
    TDialog::CmCancel();
}

// There is no viewer for the library's help file ("varnht32.hlp") here; the
// dialog keeps only the state that OK and Cancel close.
void TCommInfoDlg::CmHelp()
{
    // Only recorded; HelpOpened reads it.
    helpOpen_ = true;
}

void TCommInfoDlg::CloseHelp()
{
    helpOpen_ = false;
}
