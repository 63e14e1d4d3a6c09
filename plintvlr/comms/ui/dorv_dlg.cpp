/*
 * Shows and edits the Dorv advanced settings of one protocol record. The constructor registers the
 * dialog template if it is missing. SetupWindow loads the settings from the shown record bytes, or
 * falls back to the panel's defaults, and Show writes them into the four boxes. Default Values
 * runs Show again with the defaults. OK parses the two editable boxes and builds the record from
 * the key, the shared RAM address kept in sharedRamAddress_ and the parsed values, then hands it
 * to Finish; a bad field keeps the dialog open.
 */
#include "plintvlr/comms/ui/dorv_dlg.h"

#include "plintvlr/base/str.h"
#include "plintvlr/comms/comms_string_ids.h"
#include "plintvlr/db/qs_globals.h"
#include "plintvlr/db/quellstor.h"
#include "platform/ui/controls/edit.h"
#include "platform/ui/dialog_template.h"

namespace {

constexpr DWORD kHelpContext = 315;
constexpr DWORD kDialogStyle = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
// Each box holds at most 7 characters.
constexpr UINT kTextLimit = 8;
constexpr DWORD kShownOnly = ES_LEFT | ES_READONLY | WS_BORDER;

}  // namespace

DorvSettings DefaultDorvSettings(int panelType)
{
    DorvSettings settings;
    // Only the shared RAM address depends on the panel type; the other members keep DorvSettings'
    // own initial values.
    settings.sharedRamAddress = static_cast<std::uint16_t>(Quellstor(panelType).GetDefaultGlobalDataAddress());
    return settings;
}

void RegisterDorvAdvancedTemplate()
{
    RegisterDialogTemplate(IDD_DORV_ADVANCED, {Str(kStrDorvCaption), 0, 0, 228, 84, kDialogStyle,
        "MS Sans Serif", 8, {
        LText(Str(kStrSharedRamAddress), -1, 8, 10, 90, 8),
        Control("", IDC_DORV_SHARED_RAM, "EDIT", kShownOnly, 100, 8, 52, 12),
        LText(Str(kStrIoPortAddress), -1, 8, 28, 90, 8),
        Control("0x3E0", IDC_DORV_IO_PORT, "EDIT", kShownOnly, 100, 26, 52, 12),
        LText(Str(kStrGlobalDataAddress), -1, 8, 46, 90, 8),
        EditText(IDC_DORV_GLOBAL_ADDRESS, 100, 44, 52, 12),
        LText(Str(kStrGlobalDataLength), -1, 8, 64, 90, 8),
        EditText(IDC_DORV_GLOBAL_LENGTH, 100, 62, 52, 12),
        DefPushButton(Str(kStrAdvancedOk), IDOK, 162, 8, 60, 14, WS_GROUP),
        PushButton(Str(kStrAdvancedCancel), IDCANCEL, 162, 26, 60, 14),
        PushButton(Str(kStrAdvancedHelp), IDC_DORV_HELP, 162, 44, 60, 14),
        PushButton(Str(kStrDefaultValues), IDC_DORV_DEFAULTS, 162, 62, 60, 14),
    }});
}

const TResponseTable dorvDlg::Responses{&TDialog::Responses, {
    OnCommand<&dorvDlg::CmHelp>(IDC_DORV_HELP),
    OnCommand<&dorvDlg::CmDefaults>(IDC_DORV_DEFAULTS),
}};

// A null resId selects the dialog's own template, which is registered on first use, before any
// window is made from it.
dorvDlg::dorvDlg(TWindow* parent, std::uint16_t key, RecordBytes shown, TResId resId, TModule* module)
    : TAdvancedProtocolDlg(parent, resId.IsNull() ? TResId(IDD_DORV_ADVANCED) : resId, key, std::move(shown),
                           kHelpContext, module),
      sharedRam_(new TEdit(this, IDC_DORV_SHARED_RAM, kTextLimit)),
      ioPort_(new TEdit(this, IDC_DORV_IO_PORT, kTextLimit)),
      globalAddress_(new TEdit(this, IDC_DORV_GLOBAL_ADDRESS, kTextLimit)),
      globalLength_(new TEdit(this, IDC_DORV_GLOBAL_LENGTH, kTextLimit))
{
    if (!FindDialogTemplate(IDD_DORV_ADVANCED))
        RegisterDorvAdvancedTemplate();
}

dorvDlg::~dorvDlg() = default;

void dorvDlg::SetupWindow()
{
    TAdvancedProtocolDlg::SetupWindow();
    // A record that LoadDorvSettings cannot read shows the defaults of the open project's panel
    // type instead.
    Show(LoadDorvSettings(Shown()).value_or(DefaultDorvSettings(_QSglobals.GetDatabase().GetPanelType())));
}

void dorvDlg::Show(const DorvSettings& settings)
{
    sharedRamAddress_ = settings.sharedRamAddress;
    sharedRam_->SetWindowText(AddressText(settings.sharedRamAddress).c_str());
    // The IO port box always shows kDorvIoPort, whatever the settings hold, replacing the text the
    // template gave it.
    ioPort_->SetWindowText(AddressText(kDorvIoPort).c_str());
    globalAddress_->SetWindowText(AddressText(settings.globalDataAddress).c_str());
    globalLength_->SetWindowText(LengthText(settings.globalDataLength).c_str());
}

void dorvDlg::CmDefaults()
{
    // Only the boxes change; nothing is stored until OK.
    Show(DefaultDorvSettings(_QSglobals.GetDatabase().GetPanelType()));
}

void dorvDlg::CmOk()
{
    // The address is checked before the length, so when both are wrong only the address is
    // reported; each refusal returns and leaves the dialog open.
    const std::optional<std::uint16_t> address = ParseAddressText(globalAddress_->GetWindowText());
    if (!address) {
        Refuse(IDC_DORV_GLOBAL_ADDRESS, kStrAddressOutOfRange, kStrIllegalAddress);
        return;
    }
    const std::optional<std::uint16_t> length = ParseLengthText(globalLength_->GetWindowText());
    if (!length) {
        Refuse(IDC_DORV_GLOBAL_LENGTH, kStrLengthOutOfRange, kStrIllegalLength);
        return;
    }
    Finish(DorvRecord(Key(), DorvSettings{sharedRamAddress_, *address, *length}));
}
