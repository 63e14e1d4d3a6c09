/*
 * Builds the protocol page of the protocol sheet and drives its controls. A registered dialog
 * template lays out the sort radios, two channels' protocol and port lists, the advanced buttons
 * and the print options, and PVpclDlg binds wrappers to them, with one ChannelChooser per channel
 * owning that channel's two protocol lists and its port list. SetupWindow loads the held advanced
 * records, the list order from the profile, both channels and the option flags, then runs the
 * selection handlers once. From then on each handler keeps the remembered protocols_ and ports_ in
 * step with the lists, marks the page changed, narrows each channel's ports against the other and
 * recomputes the printer port. Apply hands both channels, the print flags and the held advanced
 * records to ApplyChannelChange, and only on success marks the records stored and clears the
 * changed state.
 */
#include "plintvlr/comms/ui/protocol_page.h"

#include "plintvlr/base/shell_string_ids.h"
#include "plintvlr/base/str.h"
#include "plintvlr/comms/comms_string_ids.h"
#include "plintvlr/comms/port_records.h"
#include "plintvlr/comms/ui/channel_protocol_change.h"
#include "plintvlr/comms/ui/dorv_dlg.h"
#include "plintvlr/comms/ui/p68adv_dlg.h"
#include "plintvlr/comms/ui/phostc_dlg.h"
#include "plintvlr/db/prot_lib.h"
#include "plintvlr/db/qs_globals.h"
#include "plintvlr/shell/fit_prop_sheet.h"
#include "plintvlr/shell/frame_commands.h"
#include "plintvlr/shell/frame_string_ids.h"
#include "plintvlr/shell/mdi_dialog.h"
#include "platform/base/profile.h"
#include "platform/ui/controls/button.h"
#include "platform/ui/controls/check_box.h"
#include "platform/ui/controls/combo_box.h"
#include "platform/ui/controls/edit.h"
#include "platform/ui/controls/radio_button.h"
#include "platform/ui/dialog_template.h"
#include "platform/ui/window_api.h"

#include <cstring>

namespace {

constexpr DWORD kPageStyle = WS_CHILD | DS_CONTROL;
// Drop-down lists the engineer can pick from but not type into, with a scroll bar and a tab stop.
constexpr DWORD kList = CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP;
constexpr int kHelpContext = 21;
// The profile value is read into 15 characters.
constexpr int kProtocolViewSize = 15;
// Entry i is the flag of the check box kPrintOptionIds[i]; SetupWindow and Apply walk both arrays
// with the same index, so their orders must match.
constexpr std::array<std::uint8_t, 6> kPrintFlags = {0x04, 0x08, 0x10, 0x20, 0x40, 0x80};

// Coordinates are in dialog units. Each channel gets two protocol lists at the same place, one in
// number order and one sorted by name, and the ChannelChooser shows only one of them.
std::vector<TDialogItem> ProtocolPageItems()
{
    // Index i picks the box's id from kPrintOptionIds; only the first of the six boxes gets
    // WS_GROUP, so the six form one tab group.
    const auto check = [](int text, int i, int x, int y) {
        return AutoCheckBox(Str(text), kPrintOptionIds[static_cast<std::size_t>(i)], x, y, 84, 10,
                            i == 0 ? WS_GROUP : 0);
    };
    return {
        GroupBox(Str(kStrSortProtocolsBy), -1, 6, 2, 258, 26),
        AutoRadioButton(Str(kStrSortByNumber), IDC_SORT_BY_NUMBER, 14, 13, 60, 10, WS_GROUP | WS_TABSTOP),
        AutoRadioButton(Str(kStrSortByName), IDC_SORT_BY_NAME, 84, 13, 60, 10),
        LText(Str(kStrChannelAProtocol), -1, 6, 34, 150, 8),
        // The two orders of a channel's protocols lie on each other; one shows.
        ComboBox(IDC_PROTOCOL_A, 6, 44, 150, 120, kList | WS_GROUP),
        ComboBox(IDC_PROTOCOL_A_BY_NAME, 6, 44, 150, 120, kList | CBS_SORT | WS_GROUP),
        LText(Str(kStrThrough), IDC_PORT_A_LABEL, 162, 34, 44, 8),
        ComboBox(IDC_PORT_A, 162, 44, 44, 70, kList | WS_GROUP),
        // Channel B is made disabled: only a panel with a second port,
        // once a channel has a protocol, enables it.
        LText(Str(kStrChannelBProtocol), IDC_PROTOCOL_B_LABEL, 6, 62, 150, 8, WS_DISABLED),
        ComboBox(IDC_PROTOCOL_B, 6, 72, 150, 120, kList | WS_GROUP | WS_DISABLED),
        ComboBox(IDC_PROTOCOL_B_BY_NAME, 6, 72, 150, 120, kList | CBS_SORT | WS_GROUP | WS_DISABLED),
        LText(Str(kStrThrough), IDC_PORT_B_LABEL, 162, 62, 44, 8, WS_DISABLED),
        ComboBox(IDC_PORT_B, 162, 72, 44, 70, kList | WS_GROUP | WS_DISABLED),
        GroupBox(Str(kStrAdvanced), IDC_ADVANCED_GROUP, 212, 32, 52, 58),
        PushButton(Str(kStrAdvancedChannelA), IDC_ADVANCED_A, 218, 44, 40, 14, WS_GROUP),
        PushButton(Str(kStrAdvancedChannelB), IDC_ADVANCED_B, 218, 68, 40, 14),
        GroupBox(Str(kStrPrintOptions), IDC_PRINT_GROUP, 6, 94, 258, 62),
        LText(Str(kStrThrough), IDC_PRINT_THROUGH, 14, 108, 30, 8),
        Control("", IDC_PRINTER_PORT, "EDIT", ES_LEFT | ES_READONLY | WS_BORDER, 46, 106, 40, 12),
        check(kStrPrintStartUp, 0, 14, 124),
        check(kStrPrintTagAlarms, 1, 100, 124),
        check(kStrPrintEvents, 2, 186, 124),
        check(kStrPrintOperatorWrites, 3, 14, 140),
        check(kStrPrintCommsErrors, 4, 100, 140),
        check(kStrPrintTextPages, 5, 186, 140),
    };
}

}  // namespace

// Called at start-up through RegisterProtocolSheetTemplates, and by the constructor when the
// template is not found yet.
void RegisterProtocolPageTemplate()
{
    // The window is captioned as the frame's port-setting query looks for it
    // inside the sheet; the tab reads the page's title.
    RegisterDialogTemplate(IDD_PROTOCOL_PAGE, {Str(kStrProtocolChildCaption), 0, 0, 270, 160, kPageStyle,
                                               "MS Sans Serif", 8, ProtocolPageItems()});
}

// Both orders of a channel's protocol list lead to the same handler, because only the shown one
// can be changed. Each of the six print boxes only marks the page changed, and anything not listed
// falls to TPropertyPage::Responses.
const TResponseTable PVpclDlg::Responses{&TPropertyPage::Responses, {
    OnNotify<&PVpclDlg::ProtocolASelected>(IDC_PROTOCOL_A, CBN_SELCHANGE),
    OnNotify<&PVpclDlg::ProtocolASelected>(IDC_PROTOCOL_A_BY_NAME, CBN_SELCHANGE),
    OnNotify<&PVpclDlg::ProtocolBSelected>(IDC_PROTOCOL_B, CBN_SELCHANGE),
    OnNotify<&PVpclDlg::ProtocolBSelected>(IDC_PROTOCOL_B_BY_NAME, CBN_SELCHANGE),
    OnNotify<&PVpclDlg::PortASelected>(IDC_PORT_A, CBN_SELCHANGE),
    OnNotify<&PVpclDlg::PortBSelected>(IDC_PORT_B, CBN_SELCHANGE),
    OnNotify<&PVpclDlg::SortByNumber>(IDC_SORT_BY_NUMBER, BN_CLICKED),
    OnNotify<&PVpclDlg::SortByName>(IDC_SORT_BY_NAME, BN_CLICKED),
    OnNotify<&PVpclDlg::AdvancedA>(IDC_ADVANCED_A, BN_CLICKED),
    OnNotify<&PVpclDlg::AdvancedB>(IDC_ADVANCED_B, BN_CLICKED),
    OnNotify<&PVpclDlg::PrintOptionClicked>(kPrintOptionIds[0], BN_CLICKED),
    OnNotify<&PVpclDlg::PrintOptionClicked>(kPrintOptionIds[1], BN_CLICKED),
    OnNotify<&PVpclDlg::PrintOptionClicked>(kPrintOptionIds[2], BN_CLICKED),
    OnNotify<&PVpclDlg::PrintOptionClicked>(kPrintOptionIds[3], BN_CLICKED),
    OnNotify<&PVpclDlg::PrintOptionClicked>(kPrintOptionIds[4], BN_CLICKED),
    OnNotify<&PVpclDlg::PrintOptionClicked>(kPrintOptionIds[5], BN_CLICKED),
    OnMessage<&PVpclDlg::EvQueryEditedProtocol>(WM_QUERYEDITEDPROTOCOL),
    OnMessage<&PVpclDlg::EvPortSetUp>(kPortSetUpMessage),
}};

// The panel is built from the database's panel type once, and every later rule about second ports,
// printers and advanced dialogs asks it.
PVpclDlg::PVpclDlg(TPropertySheet* sheet, std::function<void(bool first)> reloadPortPage,
                   std::function<void(PortSettingsRecord&)> takePendingPorts)
    : TPropertyPage(sheet, IDD_PROTOCOL_PAGE, Str(kStrProtocolPageTitle)),
      reloadPortPage_(std::move(reloadPortPage)),
      takePendingPorts_(std::move(takePendingPorts)),
      panel_(_QSglobals.GetDatabase().GetPanelType()),
      byNumber_(new TRadioButton(this, IDC_SORT_BY_NUMBER)),
      byName_(new TRadioButton(this, IDC_SORT_BY_NAME)),
      protocolA_(new TComboBox(this, IDC_PROTOCOL_A)),
      protocolAByName_(new TComboBox(this, IDC_PROTOCOL_A_BY_NAME)),
      portA_(new TComboBox(this, IDC_PORT_A)),
      protocolB_(new TComboBox(this, IDC_PROTOCOL_B)),
      protocolBByName_(new TComboBox(this, IDC_PROTOCOL_B_BY_NAME)),
      portB_(new TComboBox(this, IDC_PORT_B)),
      advancedA_(new TButton(this, IDC_ADVANCED_A)),
      advancedB_(new TButton(this, IDC_ADVANCED_B)),
      printerPortEdit_(new TEdit(this, IDC_PRINTER_PORT))
{
    // A page can be made before start-up registration has run, so the template is registered here
    // when it is absent.
    if (!FindDialogTemplate(IDD_PROTOCOL_PAGE))
        RegisterProtocolPageTemplate();
    for (std::size_t i = 0; i < printOptions_.size(); ++i)
        printOptions_[i] = new TCheckBox(this, kPrintOptionIds[i]);
    const ProtLib* library = _QSglobals.GetDatabase().GetProtocolLibrary();
    // The choosers hold references to combo boxes that the member initialisers have already
    // created, so they must be built after those members.
    chooserA_ = std::make_unique<ChannelChooser>(*protocolA_, *protocolAByName_, *portA_, panel_, library);
    chooserB_ = std::make_unique<ChannelChooser>(*protocolB_, *protocolBByName_, *portB_, panel_, library);
    // options_ starts from an initialised record; SetupWindow replaces it with the stored one when
    // that can be read.
    InitOptionFlagsRecord(options_);
}

PVpclDlg::~PVpclDlg() = default;

// The order matters. The held advanced records and the list order come first, then the lists are
// filled, then each channel is selected from the database, then the print boxes are set. The
// closing handler calls must run last so that enabling, port narrowing and the remembered values
// follow what the lists now show.
void PVpclDlg::SetupWindow()
{
    TPropertyPage::SetupWindow();
    adatabase& db = _QSglobals.GetDatabase();
    pendingA_.Load(db);
    pendingB_.Load(db);

    char view[kProtocolViewSize] = {};
    GetPrivateProfileString(Str(kStrSectionApp), Str(kStrProtocolViewKey), "", view, sizeof view,
                            Str(kStrProfileFileName));
    // Any profile text other than the by-name string, including the empty default when the key is
    // absent, gives number order.
    const int order = std::strcmp(view, Str(kStrProtocolViewByName)) == 0 ? kOrderByName : kOrderByNumber;
    (order == kOrderByName ? byName_ : byNumber_)->SetCheck(BST_CHECKED);
    chooserA_->Fill(order);
    chooserB_->Fill(order);

    // GetPortProtocol writes the channel's port into `port`, and the same variable is reused for
    // channel B.
    int port = 0;
    const int protocolA = db.GetPortProtocol(1, port);
    protocols_[0] = protocolA;
    ports_[0] = port;
    if (protocolA != kNoProtocol) {
        chooserA_->Select(protocolA, &port);
        FollowAdvancedRule(1);
        PostPortNotification(IDC_PORT_A);
    }
    // A channel B record on a panel without a second port is none.
    const int protocolB = panel_.HasSecondPort() ? db.GetPortProtocol(2, port) : kNoProtocol;
    // When channel A has a protocol and B has none on a two-port panel, neither branch runs;
    // channel B then stays disabled as the template made it until ProtocolASelected below enables
    // it.
    if ((protocolA == kNoProtocol && protocolB == kNoProtocol) || !panel_.HasSecondPort()) {
        EnableChannelB(false);
        advancedB_->EnableWindow(false);
    } else if (protocolB != kNoProtocol) {
        EnableChannelB(true);
        protocols_[1] = protocolB;
        ports_[1] = port;
        chooserB_->Select(protocolB, &port);
        FollowAdvancedRule(2);
        PostPortNotification(IDC_PORT_B);
    }

    // A nonzero return is taken as a failed read. Only panels with a printer get the default flags
    // on top of the initialised record.
    if (ReadOptionFlagsRecord(options_) != 0) {
        InitOptionFlagsRecord(options_);
        if (HasPrintOptions())
            SetOptionFlagDefaults(options_);
    }
    if (HasPrintOptions()) {
        for (std::size_t i = 0; i < printOptions_.size(); ++i)
            printOptions_[i]->SetCheck(TestOptionFlag(options_, kPrintFlags[i]) ? BST_CHECKED : BST_UNCHECKED);
    } else {
        // Without a printer the whole print group is greyed. Port A is fixed to its first entry,
        // and port B gets no selection, because -1 in a combo box clears it.
        for (int id : {IDC_PRINT_GROUP, IDC_PRINT_THROUGH, IDC_PRINTER_PORT})
            ChildWithId(id)->EnableWindow(false);
        for (TCheckBox* box : printOptions_)
            box->EnableWindow(false);
        portA_->EnableWindow(false);
        portA_->SetSelIndex(0);
        portB_->SetSelIndex(-1);
    }

    // This call compares the database values with themselves, so it only shows the printer port.
    // The two handlers then read back what the lists show, and a list that reports anything else
    // than the database gave marks the page changed.
    UpdateChannel(1, protocols_[0], ports_[0]);
    ProtocolASelected();
    ProtocolBSelected();
}

// The program's own selections are never notified: the port handlers run
// once the page's set-up is done, as if the engineer had chosen the ports.
// They come as a message of the page's own, not as the list's notification,
// which the sheet would take for the engineer's change and offer Apply for.
void PVpclDlg::PostPortNotification(int id)
{
    // PostMessage queues the id as wParam, so the handler runs after SetupWindow has returned.
    PostMessage(kPortSetUpMessage, static_cast<WPARAM>(id));
}

LRESULT PVpclDlg::EvPortSetUp(WPARAM id, LPARAM)
{
    // Ids other than the two port lists are ignored.
    if (id == IDC_PORT_A)
        PortASelected();
    else if (id == IDC_PORT_B)
        PortBSelected();
    return 0;
}

// The three protocols accepted here must be the ones RunAdvancedDialog has a case for. Host comms
// always has a dialog, node net only on panels that support it, and the dorv card only when the
// panel's advancedProtocol is nonzero.
bool PVpclDlg::HasAdvancedDialog(int protocol) const
{
    return (protocol == kProtocolNodeNet && panel_.SupportsAdvancedProtocol()) ||
           (protocol == kProtocolDorvCard && panel_.advancedProtocol != 0) || protocol == kProtocolHostComms;
}

void PVpclDlg::FollowAdvancedRule(int channel)
{
    // The button follows the protocol the chooser now shows. A protocol without a dialog marks the
    // held record for deletion every time it is chosen.
    const bool advanced = HasAdvancedDialog(Chooser(channel).SelectedProtocol());
    (channel == 1 ? advancedA_ : advancedB_)->EnableWindow(advanced);
    if (!advanced)
        Pending(channel).MarkForDeletion();
    // The group box is set after this channel's button, so it sees the button's new state and
    // stays enabled while either button is.
    ChildWithId(IDC_ADVANCED_GROUP)->EnableWindow(advancedA_->IsWindowEnabled() || advancedB_->IsWindowEnabled());
}

void PVpclDlg::EnableChannelB(bool enable)
{
    for (int id : {IDC_PROTOCOL_B_LABEL, IDC_PROTOCOL_B, IDC_PROTOCOL_B_BY_NAME, IDC_PORT_B_LABEL, IDC_PORT_B})
        ChildWithId(id)->EnableWindow(enable);
}

void PVpclDlg::RestrictPorts(int channel)
{
    if (!panel_.HasSecondPort())
        return;
    int protocol = 0;
    int otherPort = 0;
    // The other channel's port is read from its lists rather than from ports_, so a choice not yet
    // passed through UpdateChannel still counts; the protocol read alongside it is discarded.
    Chooser(channel == 1 ? 2 : 1).Get(protocol, &otherPort);
    Chooser(channel).RestrictPorts(otherPort);
}

void PVpclDlg::ProtocolASelected()
{
    // The chooser takes the shown list's selection first, so every later Get and SelectedProtocol
    // sees it.
    chooserA_->TakeShownSelection();
    const TComboBox& shown = byName_->GetCheck() == BST_CHECKED ? *protocolAByName_ : *protocolA_;
    // Channel B is only ever enabled here, never disabled, and only on two-port panels once
    // channel A shows a protocol.
    if (shown.GetSelIndex() >= 0 && panel_.HasSecondPort())
        EnableChannelB(true);
    // Text panels skip narrowing channel A's ports and refreshing channel B.
    if (!panel_.IsTextPanel()) {
        RestrictPorts(1);
        UpdateChannel(2);
    }
    FollowAdvancedRule(1);
    UpdateChannel(1);
}

void PVpclDlg::ProtocolBSelected()
{
    chooserB_->TakeShownSelection();
    // Channel A is updated before B, so the last ShowPrinterPort sees both channels' new values.
    RestrictPorts(2);
    UpdateChannel(1);
    FollowAdvancedRule(2);
    UpdateChannel(2);
}

void PVpclDlg::PortASelected()
{
    // A new port on channel A narrows channel B's list before channel A's choice is remembered.
    RestrictPorts(2);
    UpdateChannel(1);
}

void PVpclDlg::PortBSelected()
{
    RestrictPorts(1);
    UpdateChannel(2);
}

void PVpclDlg::UpdateChannel(int channel)
{
    int protocol = 0;
    int port = 0;
    Chooser(channel).Get(protocol, &port);
    UpdateChannel(channel, protocol, port);
}

// Index 0 is channel A and 1 is channel B. Example: with a protocol on channel A and its
// remembered port COM1, picking COM2 makes portChanged true, so Apply is offered.
void PVpclDlg::UpdateChannel(int channel, int protocol, int port)
{
    const std::size_t i = channel == 1 ? 0 : 1;
    // A channel without a protocol stores no port: the port its empty list
    // reports differs from the one a project without a protocol gives, and
    // neither is a change of the engineer's.
    const bool portChanged = protocol != kNoProtocol && ports_[i] != port;
    // Storing a value equal to the remembered one marks nothing, so re-running the handlers leaves
    // the page unchanged.
    if (protocols_[i] != protocol || portChanged)
        SetChanged();
    protocols_[i] = protocol;
    ports_[i] = port;
    if (HasPrintOptions())
        ShowPrinterPort();
}

// The printer gets the COM port that no channel uses.
void PVpclDlg::ShowPrinterPort()
{
    const bool hasA = protocols_[0] != kNoProtocol;
    const bool hasB = protocols_[1] != kNoProtocol;
    const auto other = [](int port) { return port == kPortCom2 || port == kPortNone ? kPortCom1 : kPortCom2; };
    if (hasA && hasB)
        printer_ = -1;
    else if (hasB)
        printer_ = other(ports_[1]);
    else if (hasA)
        printer_ = other(ports_[0]);
    else
        printer_ = kPortCom1;
    printerPortEdit_->SetWindowText(printer_ == kPortCom1   ? Str(kStrPortCom1)
                                    : printer_ == kPortCom2 ? Str(kStrPortCom2)
                                                            : "");
    const bool printing = printer_ == kPortCom1 || printer_ == kPortCom2;
    for (int id : {IDC_PRINT_GROUP, IDC_PRINT_THROUGH, IDC_PRINTER_PORT})
        ChildWithId(id)->EnableWindow(printing);
    for (TCheckBox* box : printOptions_)
        box->EnableWindow(printing);
}

// changed_ outlives the sheet's Apply state, so SetActive can offer Apply again. The cast skips
// sheets that are not TFitPropSheet and sheets with no window yet.
void PVpclDlg::SetChanged()
{
    changed_ = true;
    if (auto* sheet = dynamic_cast<TFitPropSheet*>(GetSheet()); sheet && sheet->IsWindow())
        sheet->EnableApply(true);
}

// The order is written under the same key SetupWindow reads, so the next opening starts in it.
void PVpclDlg::SetOrder(int order)
{
    chooserA_->ShowOrder(order);
    chooserB_->ShowOrder(order);
    WritePrivateProfileString(Str(kStrSectionApp), Str(kStrProtocolViewKey),
                              Str(order == kOrderByName ? kStrProtocolViewByName : kStrProtocolViewByNumber),
                              Str(kStrProfileFileName));
}

// A radio button can hear a click as the focus comes into its group; only
// the one that is checked changes the order.
void PVpclDlg::SortByNumber()
{
    if (byNumber_->GetCheck() == BST_CHECKED)
        SetOrder(kOrderByNumber);
}

void PVpclDlg::SortByName()
{
    if (byName_->GetCheck() == BST_CHECKED)
        SetOrder(kOrderByName);
}

void PVpclDlg::AdvancedA()
{
    RunAdvancedDialog(1);
}

void PVpclDlg::AdvancedB()
{
    RunAdvancedDialog(2);
}

void PVpclDlg::RunAdvancedDialog(int channel)
{
    // The dialog opens on the held image, not on the database. Cancel leaves both the image and
    // the changed state as they were, and OK only replaces the held image, which Apply stores
    // later.
    const std::uint16_t key = AdvancedRecordKey(channel);
    PendingAdvancedRecord& pending = Pending(channel);
    std::unique_ptr<TAdvancedProtocolDlg> dialog;
    switch (Chooser(channel).SelectedProtocol()) {
    case kProtocolNodeNet:
        dialog = std::make_unique<p68advDlg>(this, key, pending.Shown());
        break;
    case kProtocolDorvCard:
        dialog = std::make_unique<dorvDlg>(this, key, pending.Shown());
        break;
    case kProtocolHostComms:
        dialog = std::make_unique<phostcDlg>(this, key, pending.Shown());
        break;
    default:
        // Protocols without an advanced dialog show nothing.
        return;
    }
    if (dialog->Execute() != IDOK)
        return;
    pending.Replace(dialog->GetRecord());
    SetChanged();
}

void PVpclDlg::PrintOptionClicked()
{
    SetChanged();
}

LRESULT PVpclDlg::EvQueryEditedProtocol(WPARAM channel, LPARAM)
{
    if (channel == 3 || channel == 4)
        return Chooser(static_cast<int>(channel) - 2).SelectedProtocol();
    return -1;
}

int PVpclDlg::SetActive(TNotify& notify)
{
    // Returning to the page while changes remain unapplied offers Apply again.
    if (changed_) {
        if (auto* sheet = dynamic_cast<TFitPropSheet*>(GetSheet()); sheet && sheet->IsWindow())
            sheet->EnableApply(true);
    }
    return TPropertyPage::SetActive(notify);
}

int PVpclDlg::Apply(TNotify& notify)
{
    ChannelChoice choice;
    chooserA_->Get(choice.protocolA, &choice.portA);
    chooserB_->Get(choice.protocolB, &choice.portB);
    // Panels without print options keep the flags as stored: their boxes
    // show nothing and must not clear them.
    if (HasPrintOptions()) {
        // Each box sets or clears its own flag; the other bits of options_ stay as read.
        for (std::size_t i = 0; i < printOptions_.size(); ++i)
            SetOptionFlag(options_, kPrintFlags[i], printOptions_[i]->GetCheck() == BST_CHECKED);
    }
    std::memcpy(choice.options, options_, sizeof options_);
    choice.advanced = {&pendingA_, &pendingB_};
    // ApplyChannelChange gets the sheet as its owner when there is one, otherwise the page itself.
    TWindow* owner = GetSheet() ? static_cast<TWindow*>(GetSheet()) : this;
    // Given up (or not written): the sheet stays open on this page with the
    // choices as they are, and the pages after it are not applied.
    if (!ApplyChannelChange(choice, owner, reloadPortPage_, takePendingPorts_))
        return PSNRET_INVALID;
    // Only after a successful change are the held records stored and the page made unchanged, so a
    // refusal keeps both for another try.
    pendingA_.Stored();
    pendingB_.Stored();
    changed_ = false;
    return TPropertyPage::Apply(notify);
}

void PVpclDlg::Help(TNotify& notify)
{
    TPropertyPage::Help(notify);
    // The base handler runs first, then the page's own topic, kHelpContext, for this window.
    ShowHelpTopic(GetHandle(), kHelpContext);
}
