/*
 * The comms block editor: an MDI dialog that shows one stored or new comms block at a time (type,
 * frequency, channel, a register or bit panel address with offset and point count, and the remote
 * address in a grid of address rows). ShowBlock loads a block into the controls while the showing_
 * counter is raised, so the notifications those changes fire do not count as edits; later edits
 * set modified_ or change the rows away from the shownRows_ snapshot. SaveBlock judges the fields,
 * makes sure the chosen channel's port has a protocol, rebuilds the rows when that protocol
 * changed, then writes through the block list and posts a refill to the browser. CommsEditorHandle
 * and CommsBrowserHandle link the editor and the browser: the editor sends the browser select and
 * refill commands and closes it on cleanup. New, Previous, Next and go-to requests save or ask
 * about the shown block before another is shown.
 */
#include "plintvlr/comms/ui/comms_block_dlg.h"

#include "plintvlr/base/app.h"
#include "plintvlr/base/shell_string_ids.h"
#include "plintvlr/base/str.h"
#include "plintvlr/comms/comms_block_image.h"
#include "plintvlr/comms/comms_string_ids.h"
#include "plintvlr/comms/ui/cb_grid.h"
#include "plintvlr/comms/ui/protocol_sheet.h"
#include "plintvlr/db/adatabase.h"
#include "plintvlr/db/cb_class.h"
#include "plintvlr/db/frequency_codes.h"
#include "plintvlr/db/project_uses.h"
#include "plintvlr/db/use_question.h"
#include "plintvlr/db/qs_globals.h"
#include "plintvlr/db/tag_registry.h"
#include "plintvlr/shell/command_registry.h"
#include "plintvlr/shell/comms_block_browser.h"
#include "plintvlr/shell/controls/spin_num_edit.h"
#include "plintvlr/shell/frame_commands.h"
#include "plintvlr/shell/mdi_client_win.h"
#include "plintvlr/shell/mdi_hosts.h"
#include "plintvlr/tables/address_fields.h"
#include "plintvlr/tables/ui/address_rows.h"
#include "plintvlr/tables/ui/tag_editor_string_ids.h"
#include "platform/base/embedded_file.h"
#include "platform/ui/command_enabler.h"
#include "platform/ui/controls/combo_box.h"
#include "platform/ui/controls/edit.h"
#include "platform/ui/controls/radio_button.h"
#include "platform/ui/dialog_template.h"
#include "platform/ui/field_judging.h"
#include "platform/ui/message_bar.h"
#include "platform/ui/messages.h"
#include "platform/ui/resources.h"
#include "platform/ui/styles.h"
#include "platform/ui/window_api.h"

#include <algorithm>
#include <cstdio>
#include <span>
#include <string>
#include <vector>

// The embedded picture files; RegisterCommsBlockEditor looks for the block icon among them.
std::span<const EmbeddedFile> CommsBlockPictureFiles();

// The open editor's window, null when none: set in SetupWindow, cleared in CleanupWindow, and
// cleared in the destructor when the window is gone.
HWND CommsEditorHandle = nullptr;
// The browser's window; the editor sends it commands and WM_CLOSE only while it is non-null.
HWND CommsBrowserHandle = nullptr;

namespace {

// Type list entries in list order; the list index is what CommsBlockTypeIndex gives ShowBlock and
// CommsBlockTypeCode takes in SaveBlock, so this order must agree with theirs.
constexpr int kTypeTexts[] = {kStrCbTypeInactive,      kStrCbTypeRead,  kStrCbTypeReadDisplay,
                              kStrCbTypeReadDisplayPrint, kStrCbTypePageActivated, kStrCbTypeWrite,
                              kStrCbTypeWriteOperator};
// How many kFrequencyListTexts entries go into the frequency list; a stored frequency whose
// position falls outside them shows no selection.
constexpr int kListedFrequencies = 16;
// The panel address's top bit marks a bit address; ShowBlock masks it off to get the offset, e.g.
// 0x8005 is bit 5.
constexpr std::uint16_t kBitAddress = 0x8000;
constexpr int kCommsBlockLimitKind = 0;

// The editor's layout in dialog units; the control ids here must match those the constructor
// attaches and the response table wires.
void RegisterEditorTemplate()
{
    const DWORD tab = WS_TABSTOP;
    const DWORD list = CBS_DROPDOWNLIST | WS_VSCROLL | tab;
    RegisterDialogTemplate(IDD_COMMS_BLOCK_EDITOR, {Str(kStrCbEditorCaption), 0, 0, 258, 158,
        WS_CHILD | WS_CAPTION, "MS Sans Serif", 8, {
        LText(Str(kStrCbBlockLabel), -1, 7, 9, 42, 8),
        EditText(IDC_CB_NUMBER, 52, 7, 36, 12, ES_READONLY | WS_BORDER),
        LText(Str(kStrCbTypeLabel), -1, 7, 25, 42, 8),
        ComboBox(IDC_CB_TYPE, 52, 23, 140, 100, list),
        LText(Str(kStrCbFrequencyLabel), -1, 7, 41, 42, 8),
        ComboBox(IDC_CB_FREQUENCY, 52, 39, 80, 120, list),
        LText(Str(kStrCbChannelLabel), -1, 7, 57, 42, 8),
        ComboBox(IDC_CB_CHANNEL, 52, 55, 30, 60, list),
        GroupBox(Str(kStrCbPanelAddress), -1, 7, 74, 110, 77),
        AutoRadioButton(Str(kStrCbRegister), IDC_CB_REGISTER, 14, 88, 46, 10, WS_GROUP | tab),
        AutoRadioButton(Str(kStrCbBit), IDC_CB_BIT, 64, 88, 40, 10),
        LText(Str(kStrCbOffsetLabel), -1, 14, 108, 34, 8),
        EditText(IDC_CB_OFFSET, 52, 106, 56, 12, WS_BORDER | WS_GROUP | tab),
        LText(Str(kStrCbPointsLabel), -1, 14, 128, 34, 8),
        EditText(IDC_CB_POINTS, 52, 126, 56, 12, WS_BORDER | tab),
        GroupBox(Str(kStrCbRemoteAddress), IDC_CB_REMOTE_GROUP, 124, 74, 127, 77),
        Control("", IDC_CB_GRID, "TrmtGrid32", tab, 130, 86, 115, 59),
        DefPushButton(Str(kStrCbOk), IDOK, 207, 7, 44, 14, tab),
        PushButton(Str(kStrCbCancel), IDCANCEL, 207, 24, 44, 14, tab),
        PushButton(Str(kStrCbHelp), IDHELP, 207, 41, 44, 14, tab),
    }});
}

adatabase& Database()
{
    return _QSglobals.GetDatabase();
}

CbList& Blocks()
{
    return GetCbList();
}

// A new block passes over numbers that pages or keys still name (the
// block they meant is gone): the status line says which and why, so the
// number the editor shows is no surprise.
void SayNumbersPassedOver(int number)
{
    // Only numbers below the new one are checked, and the first free number still named somewhere
    // is the only one reported. E.g. new number 5, block 3 absent and named by a page: the status
    // line names 3 and its first use.
    for (int n = 1; n < number; ++n) {
        if (Blocks().Contains(static_cast<std::uint16_t>(n)))
            continue;
        const std::vector<std::string> uses = FindUses(UseKind::CommsBlock, static_cast<std::uint32_t>(n));
        if (uses.empty())
            continue;
        // snprintf cuts a longer message at 511 characters.
        char text[512];
        std::snprintf(text, sizeof text, Str(kStrCbNumberKeptFree), n, uses.front().c_str());
        SayInStatusLine(text);
        return;
    }
}

// Channel is 1 (A) or 2 (B); the port number the call fills in is not used. SaveBlock treats -1 as
// no protocol set.
int PortProtocol(int channel)
{
    int port = 0;
    return Database().GetPortProtocol(channel, port);
}

// The address bytes a block holds.
std::span<const std::uint8_t> StoredAddress(const cbClass& block)
{
    // Whatever length the block reports, the span's length stays between 0 and kMaxAddressBytes.
    const int length = std::clamp(block.GetAddressLength(), 0, static_cast<int>(cbClass::kMaxAddressBytes));
    return std::span<const std::uint8_t>(block.GetRemoteAddress(), static_cast<std::size_t>(length));
}

// Everything the rows hold, to tell the engineer's edits from what was shown.
std::vector<std::string> RowState(const TAddressFields& fields)
{
    // One entry per field of row 0 as "value:text" (e.g. "3:PLC"), then one per channel, "blank"
    // or empty; two states differ exactly when some field or blank flag does.
    std::vector<std::string> state;
    for (int k = 0; k < fields.FieldCount(); ++k)
        state.push_back(std::to_string(fields.Value(0, k)) + ":" + std::string(fields.Text(0, k)));
    for (int c = 0; c < fields.ChannelCount(); ++c)
        state.push_back(fields.IsBlank(0, c) ? "blank" : "");
    return state;
}

}  // namespace

// The constructor calls this too when the editor's template is not registered yet.
void RegisterCommsBlockTemplates()
{
    RegisterEditorTemplate();
}

// ------------------------------------------------------------ registration

void RegisterCommsBlockEditor()
{
    // The icon is registered once, and only when the embedded file is found; otherwise no icon is
    // registered.
    if (!HasIconResource(TResId(kCommsBlockIcon))) {
        if (const EmbeddedFile* icon = FindEmbeddedFile(CommsBlockPictureFiles(), "reccb.xpm"))
            RegisterIconResource(TResId(kCommsBlockIcon), icon->data, icon->size);
    }
    // A window that fails to create is deleted here and no windows are returned.
    RegisterEditorFactory(TEditorKind::CommsBlocks, [](TMDIClientWin& client, const TEditorRequest&) {
        auto* editor = new TCommsBlockDlg(&client);
        if (!editor->Create()) {
            delete editor;
            return TEditorWindows{};
        }
        return TEditorWindows{editor, editor->GetHost()};
    });
    RegisterCommsBlockTemplates();
    // These record and edit commands are registered as window commands for the frame to route.
    for (UINT id : {CM_NEWRECORD, CM_SAVERECORD, CM_DELETERECORD, CM_PREVIOUSRECORD, CM_NEXTRECORD, CM_BROWSER,
                    CM_CUT, CM_COPY, CM_PASTE})
        RegisterWindowCommand(id);
}

// ------------------------------------------------------------ the dialog

const TResponseTable TCommsBlockDlg::Responses{&TMDIDialog::Responses, {
    OnCommand<&TCommsBlockDlg::CmNewRecord>(CM_NEWRECORD),
    OnCommand<&TCommsBlockDlg::CmDeleteRecord>(CM_DELETERECORD),
    OnCommand<&TCommsBlockDlg::CmPreviousRecord>(CM_PREVIOUSRECORD),
    OnCommand<&TCommsBlockDlg::CmNextRecord>(CM_NEXTRECORD),
    OnCommand<&TCommsBlockDlg::CmBrowser>(CM_BROWSER),
    OnCommand<&TCommsBlockDlg::CmSaveRecord>(CM_SAVERECORD),
    OnCommandEnable<&TCommsBlockDlg::CeSaveRecord>(CM_SAVERECORD),
    OnCommand<&TCommsBlockDlg::CmHelpButton>(IDHELP),
    OnNotify<&TCommsBlockDlg::CmRegister>(IDC_CB_REGISTER, BN_CLICKED),
    OnNotify<&TCommsBlockDlg::CmBit>(IDC_CB_BIT, BN_CLICKED),
    OnNotify<&TCommsBlockDlg::CmFrequencyChanged>(IDC_CB_FREQUENCY, CBN_SELCHANGE),
    OnNotify<&TCommsBlockDlg::CmChannelChanged>(IDC_CB_CHANNEL, CBN_SELCHANGE),
    OnNotify<&TCommsBlockDlg::CmTypeChanged>(IDC_CB_TYPE, CBN_SELCHANGE),
    OnNotify<&TCommsBlockDlg::EnNumberChanged>(IDC_CB_OFFSET, EN_CHANGE),
    OnNotify<&TCommsBlockDlg::EnNumberChanged>(IDC_CB_POINTS, EN_CHANGE),
    OnMessage<&TCommsBlockDlg::EvGoToBlock>(WM_GOTOCOMMSBLOCK),
    OnMessage<&TCommsBlockDlg::EvChannelsChanged>(kChannelsChangedNotice),
}};

// The controls are created here as children of the dialog; their windows come with the dialog's.
TCommsBlockDlg::TCommsBlockDlg(TMDIClient* client, TModule* module)
    : TMDIDialog(client, IDD_COMMS_BLOCK_EDITOR, kCommsBlockPositionId, kCommsBlockHelp, TResId(kCommsBlockIcon),
                 false, module),
      type_(new TComboBox(this, IDC_CB_TYPE)),
      frequency_(new TComboBox(this, IDC_CB_FREQUENCY, 10)),
      register_(new TRadioButton(this, IDC_CB_REGISTER)),
      bit_(new TRadioButton(this, IDC_CB_BIT)),
      offset_(new TSpinNumEdit(this, IDC_CB_OFFSET)),
      points_(new TSpinNumEdit(this, IDC_CB_POINTS)),
      channel_(new TComboBox(this, IDC_CB_CHANNEL)),
      number_(new TEdit(this, IDC_CB_NUMBER)),
      client_(client)
{
    // The template must exist before the dialog is created from IDD_COMMS_BLOCK_EDITOR.
    if (!FindDialogTemplate(IDD_COMMS_BLOCK_EDITOR))
        RegisterCommsBlockTemplates();
    // The grid is built over *fields_, so the rows must be built first.
    BuildRows();
    grid_ = new CBGrid(this, IDC_CB_GRID, *fields_, Str(kStrCbGridValue));
}

TCommsBlockDlg::~TCommsBlockDlg()
{
    // Here, so that this class's CleanupWindow runs.
    if (IsWindow())
        Destroy(IDCANCEL);
    // CleanupWindow normally clears the handle; this covers an editor whose window is already
    // gone.
    if (CommsEditorHandle && !IsWindow())
        CommsEditorHandle = nullptr;
}

void TCommsBlockDlg::BuildRows()
{
    // The protocols of channels A and B at the time the rows are built; SaveBlock compares the
    // chosen channel's current protocol with these to see whether the rows still fit.
    rowProtocols_ = {PortProtocol(1), PortProtocol(2)};
    fields_ = std::make_unique<TAddressFields>(Database().GetProtocolLibrary(), rowProtocols_, 1);
}

void TCommsBlockDlg::SetupWindow()
{
    TMDIDialog::SetupWindow();
    // Set before anything else here, so code reaching the editor through the handle finds it while
    // the lists fill.
    CommsEditorHandle = GetHandle();
    // Filling the lists fires selection notifications; the raised counter keeps MarkModified from
    // counting them.
    ++showing_;
    // With no block to show the editor offers a new one: the number a new
    // block takes, never one a deleted block left to its references.
    int first = Blocks().NextFreeNumber();
    // The first block in list order numbered 1 to the panel limit is shown; e.g. with blocks 0, 3
    // and 7 and a limit of 5, block 3.
    for (const cbClass& block : Blocks()) {
        if (block.GetNumber() >= 1 && block.GetNumber() <= PanelLimit()) {
            first = block.GetNumber();
            break;
        }
    }
    _QSglobals.SetCurrentCommsBlock(first);
    for (int i = 0; i < kListedFrequencies; ++i)
        frequency_->AddString(Str(kFrequencyListTexts[i]));
    for (int text : kTypeTexts)
        type_->AddString(Str(text));
    FillChannelList();
    grid_->FillChoices();
    grid_->FitColumnToWidth();
    // Lowered before ShowBlock, which raises and lowers the counter itself.
    --showing_;
    ShowBlock(_QSglobals.GetCurrentCommsBlock());
}

void TCommsBlockDlg::CleanupWindow()
{
    // The browser goes with the editor.
    if (CommsBrowserHandle)
        ::SendMessage(CommsBrowserHandle, WM_CLOSE);
    // Only this window's handle is cleared, so another editor's registration stays.
    if (CommsEditorHandle == GetHandle())
        CommsEditorHandle = nullptr;
    TMDIDialog::CleanupWindow();
}

int TCommsBlockDlg::PanelLimit() const
{
    const int limit = qsGlobals::GetPanelLimit(Database().GetPanelType(), kCommsBlockLimitKind);
    // A limit of 0 or less is taken as none: every 16-bit number is allowed.
    return limit > 0 ? limit : 0xFFFF;
}

void TCommsBlockDlg::FillChannelList()
{
    // Clearing and refilling the list fires notifications; the raised counter keeps them from
    // marking the block changed.
    ++showing_;
    channel_->ClearList();
    channels_.clear();
    for (int channel : fields_->AddressChannels()) {
        // channels_ holds 1-based channel numbers in list order; e.g. address channels {1} give
        // channels_ {2} and a list showing only B.
        channels_.push_back(channel + 1);
        channel_->AddString(Str(channel == 0 ? kStrCbChannelLetterA : kStrCbChannelLetterB));
    }
    --showing_;
}

int TCommsBlockDlg::ChosenChannel() const
{
    // Nothing selected (a block whose channel has no entry) keeps the
    // block's channel: A when the list has no A, else B.
    const auto a = std::find(channels_.begin(), channels_.end(), 1);
    // E.g. channels_ {2}: aIndex is -1, so entry 0 gives B and no selection gives A; channels_ {1,
    // 2}: entry 0 gives A, entry 1 or none gives B.
    const int aIndex = a == channels_.end() ? -1 : static_cast<int>(a - channels_.begin());
    return channel_->GetSelIndex() == aIndex ? 1 : 2;
}

void TCommsBlockDlg::ShowChannelRows()
{
    // The grid counts channels from 0.
    grid_->ShowChannel(ChosenChannel() - 1);
}

void TCommsBlockDlg::SetPanelRanges(bool registers)
{
    // Offset and points both take the panel's highest register or highest bit, from the limits
    // ShowBlock read.
    const int highest = registers ? highestRegister_ : highestBit_;
    offset_->SetRange(highest, 1);
    points_->SetRange(highest, 1);
}

void TCommsBlockDlg::MarkModified()
{
    // Changes made while a block is being shown come from code, not from the engineer.
    if (!showing_)
        modified_ = true;
}

void TCommsBlockDlg::TellBrowser(UINT command, bool post) const
{
    if (!CommsBrowserHandle)
        return;
    // Posting queues the command for the browser to handle later; sending waits until it has been
    // handled.
    if (post)
        ::PostMessage(CommsBrowserHandle, WM_COMMAND, command, 0);
    else
        ::SendMessage(CommsBrowserHandle, WM_COMMAND, command, 0);
}

// ------------------------------------------------------------ showing a block

void TCommsBlockDlg::ShowBlock(int n)
{
    ++showing_;
    // Fields not loaded below keep the values this reset gives them.
    fields_->Reset();
    // Limits are read from the panel type each time a block is shown.
    const TCommsBlockLimits limits = CommsBlockLimitsOf(Database().GetPanelType());
    highestRegister_ = limits.highestRegister;
    highestBit_ = limits.highestBit;
    // Numbers outside 1 to 0xFFFF are never looked up; like an unstored number they show a new
    // block's defaults.
    const cbClass* block = n >= 1 && n <= 0xFFFF ? Blocks().Find(static_cast<std::uint16_t>(n)) : nullptr;
    if (!block) {
        // A new block: first type and frequency, register address at offset 1 with 1 point, the
        // first listed channel.
        storedType_ = 0;
        storedFrequency_ = 0;
        type_->SetSelIndex(0);
        frequency_->SetSelIndex(0);
        register_->SetCheck(BST_CHECKED);
        bit_->SetCheck(BST_UNCHECKED);
        SetPanelRanges(true);
        offset_->SetValue(1);
        points_->SetValue(1);
        channel_->SetSelIndex(channels_.empty() ? -1 : 0);
    } else {
        const bool isBit = (block->GetPanelAddress() & kBitAddress) != 0;
        register_->SetCheck(isBit ? BST_UNCHECKED : BST_CHECKED);
        bit_->SetCheck(isBit ? BST_CHECKED : BST_UNCHECKED);
        SetPanelRanges(!isBit);
        storedType_ = block->GetTypeByte();
        // The type byte carries the channel; SaveBlock stores channel - 1 from bit 6 up.
        const int channel = CommsBlockChannel(storedType_);
        const auto entry = std::find(channels_.begin(), channels_.end(), channel);
        // A channel with no list entry shows no selection; ChosenChannel then keeps the block's
        // channel.
        channel_->SetSelIndex(entry == channels_.end() ? -1 : static_cast<int>(entry - channels_.begin()));
        // Fields the stored address does not reach show their defaults.
        if (channel <= fields_->ChannelCount())
            fields_->Load(0, channel - 1, StoredAddress(*block), TAddressFields::TShortAddress::Default);
        offset_->SetValue(block->GetPanelAddress() & ~kBitAddress);
        points_->SetValue(block->GetPointCount());
        // A type or frequency the lists cannot show shows no entry and is
        // stored again as it was, unless the engineer picks one.
        type_->SetSelIndex(CommsBlockTypeIndex(storedType_));
        storedFrequency_ = block->GetFrequency();
        const int position = FrequencyPosition(storedFrequency_);
        frequency_->SetSelIndex(position >= 0 && position < kListedFrequencies ? position : -1);
    }
    // The browser's selection is moved synchronously, so it shows this block before ShowBlock
    // returns.
    shown_ = n;
    _QSglobals.SetCurrentCommsBlock(n);
    TellBrowser(CM_SELECTCURRENTBLOCK, false);
    number_->SetText(std::to_string(n).c_str());
    ShowChannelRows();
    grid_->ValuesChanged();
    grid_->SetModified(false);
    // Taken after loading, so AddressDiffers sees only later edits.
    shownRows_ = RowState(*fields_);
    modified_ = false;
    --showing_;
}

// ------------------------------------------------------------ changes and saving

bool TCommsBlockDlg::AddressDiffers() const
{
    // Any change to a field value, text or blank flag of row 0 counts.
    return RowState(*fields_) != shownRows_;
}

bool TCommsBlockDlg::IsModified()
{
    // With no channel to choose nothing can be saved, so nothing counts as changed.
    if (channels_.empty())
        return false;
    return modified_ || AddressDiffers();
}

bool TCommsBlockDlg::SaveIfChanged()
{
    // True when nothing changed, when the save went through, or when the engineer answered No;
    // false keeps the current block.
    return !IsModified() || SaveBlock(shown_, true);
}

bool TCommsBlockDlg::SaveBlock(int n, bool ask)
{
    // Set again only when the database refuses the write.
    saveRefused_ = false;
    // A cell being edited hands its value to the grid when it loses the focus.
    if (grid_->HasFocus())
        type_->SetFocus();
    // Without `ask`, or when nothing changed, the block is stored without a question; Yes falls
    // through to storing it.
    if (ask && IsModified()) {
        const int answer = TApp::MessageBox(nullptr, GetHandle(), Str(kStrCbDoYouWantToSave), Str(kStrCbChanged),
                                            MB_YESNOCANCEL | MB_ICONQUESTION);
        if (answer == IDCANCEL)
            return false;
        if (answer == IDNO)
            return true;
    }
    // However the save came (Save, Next, a block picked, OK, closing), a
    // field whose text its validator refuses stores nothing and keeps the
    // focus, whether or not the engineer left it.
    if (!JudgeFields(*this))
        return false;
    if (channels_.empty()) {
        // Why there is no channel to choose, so the engineer knows where to go.
        const std::string text = std::string(Str(kStrCbInvalidChannel)) + "\n\n" + Str(kStrCbNoChannelProtocol);
        TApp::MessageBox(nullptr, GetHandle(), text.c_str(), Str(kStrApplicationMessage), MB_OK | MB_ICONSTOP);
        return false;
    }
    const int channel = ChosenChannel();
    // While set, EvChannelsChanged only records the change, so the rows are not rebuilt in the
    // middle of this save.
    saving_ = true;
    channelsChanged_ = false;
    int protocol = PortProtocol(channel);
    // -1 means the channel's port has no protocol; the engineer may set one in the protocol sheet,
    // after which it is read again.
    if (protocol == -1) {
        const std::string caption =
            std::string(Str(channel == 1 ? kStrCbChannelA : kStrCbChannelB)) + Str(kStrCbProtocolRequired);
        if (TApp::MessageBox(nullptr, GetHandle(), Str(kStrCbSelectProtocol), caption.c_str(),
                             MB_YESNO | MB_ICONQUESTION) != IDYES) {
            saving_ = false;
            return false;
        }
        TProtocolSheet(this, 0).Execute();
        protocol = PortProtocol(channel);
    }
    saving_ = false;
    if (protocol == -1)
        return false;
    // Rows built for another protocol would format the address wrongly: the
    // block is shown again in the new fields, for the engineer to complete.
    if (channelsChanged_ || protocol != rowProtocols_[static_cast<std::size_t>(channel - 1)]) {
        channelsChanged_ = false;
        RebuildRows();
        return false;
    }

    cbClass block(static_cast<std::uint16_t>(n));
    block.SetProtocol(static_cast<std::uint8_t>(protocol));
    const int typeIndex = type_->GetSelIndex();
    // With no type selected the stored code's low six bits are kept; e.g. stored 0x47 saved on
    // channel B gives 0x40 | 0x07 = 0x47, on channel A 0x07.
    const std::uint8_t code =
        typeIndex >= 0 ? CommsBlockTypeCode(typeIndex) : static_cast<std::uint8_t>(storedType_ & 0x3F);
    block.SetTypeByte(static_cast<std::uint8_t>(((channel - 1) << 6) | code));
    const int frequencyIndex = frequency_->GetSelIndex();
    // With no frequency selected the stored frequency is kept.
    block.SetFrequency(frequencyIndex >= 0 ? FrequencyCodeAt(frequencyIndex) : storedFrequency_);
    block.SetPointCount(static_cast<std::uint16_t>(points_->GetValue()));
    // The register check is passed as the address kind; SetPanelAddress decides how it is stored.
    block.SetPanelAddress(static_cast<std::uint16_t>(offset_->GetValue()), register_->GetCheck() == BST_CHECKED);

    std::vector<std::uint8_t> address;
    // An address the rows cannot build: Yes reports the save as done without writing the block, No
    // keeps the editor on it.
    if (!fields_->Build(0, channel - 1, address))
        return TApp::MessageBox(nullptr, GetHandle(), Str(kStrCbInvalidAddress), Str(kStrApplicationMessage),
                                MB_YESNO | MB_ICONQUESTION) == IDYES;
    block.SetRemoteAddress(address);
    // The database reports a failed write; the block stays as it was, and
    // so does everything the editor shows.
    if (Blocks().Update(Database(), block) != DF_OK) {
        saveRefused_ = true;
        return false;
    }
    // After a write the shown state is the saved one: the snapshot is retaken and both change
    // flags cleared.
    shownRows_ = RowState(*fields_);
    grid_->SetModified(false);
    modified_ = false;
    TellBrowser(CM_REFILLBLOCKS, true);
    return true;
}

void TCommsBlockDlg::RebuildRows()
{
    // The old rows are kept until the values worth keeping are copied from them.
    const std::unique_ptr<TAddressFields> old = std::move(fields_);
    const std::vector<int> oldProtocols = rowProtocols_;
    BuildRows();
    // A channel whose protocol stayed keeps what the engineer entered; one
    // whose protocol changed starts from the stored block when it is stored
    // for that protocol, else from the protocol's defaults.
    const cbClass* stored = Blocks().Find(static_cast<std::uint16_t>(std::clamp(shown_, 0, 0xFFFF)));
    for (int c = 0; c < fields_->ChannelCount(); ++c) {
        if (rowProtocols_[static_cast<std::size_t>(c)] == oldProtocols[static_cast<std::size_t>(c)]) {
            // A blank channel with an unchanged protocol stays blank.
            if (old->IsBlank(0, c)) {
                fields_->LoadChannel(0, c, {});
                continue;
            }
            // Field i of channel c takes field i of the same channel in the old rows; with the
            // same protocol both rows have the same fields.
            for (int i = 0; i < fields_->FieldCount(c); ++i) {
                const int k = fields_->FirstField(c) + i;
                const int from = old->FirstField(c) + i;
                fields_->SetValue(0, k, old->Value(0, from));
                fields_->SetText(0, k, old->Text(0, from));
            }
        } else if (stored && CommsBlockChannel(stored->GetTypeByte()) == c + 1 &&
                   stored->GetProtocol() == rowProtocols_[static_cast<std::size_t>(c)]) {
            fields_->LoadChannel(0, c, StoredAddress(*stored), TAddressFields::TShortAddress::Default);
        }
    }
    // Read before FillChannelList clears the list the answer depends on.
    const int chosen = ChosenChannel();
    ++showing_;
    // Rows cannot be taken out of a grid: a new grid takes the old one's place.
    const TRect place = GridPlaceInPage(*this, *grid_);
    grid_->Destroy();
    delete grid_;
    grid_ = new CBGrid(this, IDC_CB_GRID, place, *fields_, Str(kStrCbGridValue));
    grid_->Create();
    // Row controls that have no window yet are created so the new grid can show them.
    for (TGridRow* row = grid_->GetFirstRow(); row; row = row->Next()) {
        if (row->GetControl() && !row->GetControl()->IsWindow())
            row->GetControl()->Create();
    }
    grid_->FillChoices();
    grid_->FitColumnToWidth();
    FillChannelList();
    // A channel no longer offered shows no selection.
    const auto entry = std::find(channels_.begin(), channels_.end(), chosen);
    channel_->SetSelIndex(entry == channels_.end() ? -1 : static_cast<int>(entry - channels_.begin()));
    ShowChannelRows();
    grid_->ValuesChanged();
    --showing_;
}

LRESULT TCommsBlockDlg::EvChannelsChanged(WPARAM, LPARAM)
{
    // A save that opened the protocol sheet takes the change up itself.
    if (saving_) {
        channelsChanged_ = true;
        return 0;
    }
    // Read before the rebuild, which replaces the rows that IsModified compares.
    const bool edited = IsModified();
    RebuildRows();
    if (edited)
        modified_ = true;  // the edits stay, and are still asked about
    else
        ShowBlock(shown_);  // as the list holds the block now
    return 0;
}

// ------------------------------------------------------------ the fields

void TCommsBlockDlg::CmRegister()
{
    SetPanelRanges(true);
    MarkModified();
}

void TCommsBlockDlg::CmBit()
{
    SetPanelRanges(false);
    MarkModified();
}

void TCommsBlockDlg::CmChannelChanged()
{
    // A channel change shows the newly chosen channel's address rows.
    ShowChannelRows();
    MarkModified();
}

void TCommsBlockDlg::CmTypeChanged()
{
    MarkModified();
}

void TCommsBlockDlg::CmFrequencyChanged()
{
    MarkModified();
}

void TCommsBlockDlg::EnNumberChanged()
{
    MarkModified();
}

// ------------------------------------------------------------ record commands

void TCommsBlockDlg::CmOk()
{
    // OK stores the block; it asks first only when the address was edited.
    const bool flag = modified_;
    modified_ = false;
    if (SaveBlock(shown_, true)) {
        Destroy(IDOK);
        return;
    }
    modified_ = modified_ || flag;
}

void TCommsBlockDlg::CmCancel()
{
    CloseWindow(IDCANCEL);
}

bool TCommsBlockDlg::CanClose()
{
    // Closing asks about and saves a changed block; Cancel or a refused save keeps the window
    // open.
    return SaveIfChanged();
}

void TCommsBlockDlg::Save()
{
    // Saves without a question, and only when something changed.
    if (IsModified())
        SaveBlock(shown_, false);
}

void TCommsBlockDlg::CmSaveRecord()
{
    // Stores even an unchanged block; the browser is told to refill whether or not the save went
    // through.
    SaveBlock(shown_, false);
    TellBrowser(CM_REFILLBLOCKS, true);
}

void TCommsBlockDlg::CeSaveRecord(TCommandEnabler& enabler)
{
    // Save is offered only while the shown block has changes.
    enabler.Enable(IsModified());
}

void TCommsBlockDlg::CmNewRecord()
{
    // The shown block's edits are not dropped unasked.
    if (!SaveIfChanged())
        return;
    const int number = Blocks().NextFreeNumber();
    // An empty list always accepts the next free number; otherwise a number above the panel limit,
    // e.g. 65 with a limit of 64, is refused.
    if (!Blocks().IsEmpty() && number > PanelLimit()) {
        TApp::MessageBox(nullptr, GetHandle(), Str(kStrCbInvalidNumber), Str(kStrApplicationMessage),
                         MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    // An unstored number shows a new block's defaults under that number.
    ShowBlock(number);
    SayNumbersPassedOver(number);
    // The new block is filled in from where the editor opens, whichever
    // field had the focus (a save leaves it on Type): the same keys make the
    // same block.
    FocusControl(FirstFocus());
}

void TCommsBlockDlg::CmDeleteRecord()
{
    const int n = shown_;
    // Only a stored block numbered 1 to 0xFFFF can be deleted.
    if (n < 1 || n > 0xFFFF || !Blocks().Contains(static_cast<std::uint16_t>(n)))
        return;
    if (!AskDeleteCommsBlock(GetHandle(), n))
        return;
    // A block whose record is gone already only leaves the list.
    if (!IsDeleteDone(Database().DeleteCommsBlock(static_cast<std::uint32_t>(n))))
        return;
    // The block leaves the list only after the delete is confirmed done.
    Blocks().Detach(static_cast<std::uint16_t>(n));
    // The deleted block's edits went with it.
    modified_ = false;
    // With the last block gone the editor closes, leaving the next free number as current and the
    // browser refilled.
    if (Blocks().IsEmpty()) {
        TApp::MessageBox(nullptr, GetHandle(), Str(kStrCbLastDeleted), Str(kStrApplicationMessage),
                         MB_OK | MB_ICONEXCLAMATION);
        Blocks().Clear();
        _QSglobals.SetCurrentCommsBlock(Blocks().NextFreeNumber());
        TellBrowser(CM_REFILLBLOCKS, true);
        Destroy(IDCANCEL);
        return;
    }
    // The list is reloaded from the database before the next block is chosen.
    Blocks().Load(Database());
    // The next block is the last block in list order numbered below the deleted one, or else the
    // first block in the list; e.g. blocks listed 2, 5, 9: deleting 5 shows 2, deleting 2 shows 5.
    int next = Blocks().begin()->GetNumber();
    for (const cbClass& block : Blocks()) {
        if (block.GetNumber() < n)
            next = block.GetNumber();
    }
    ShowBlock(next);
    TellBrowser(CM_REFILLBLOCKS, true);
}

bool AskDeleteCommsBlock(HWND owner, int number)
{
    // A block still referred to keeps its number from the next new block,
    // so those references go on meaning no block.
    const std::string used = InUseQuestion(Str(kStrCbInUse), std::to_string(number), UseKind::CommsBlock,
                                           static_cast<std::uint32_t>(number));
    // An empty answer means no references, and the plain question is asked.
    return TApp::MessageBox(nullptr, owner, used.empty() ? Str(kStrCbSureDelete) : used.c_str(),
                            Str(kStrCbDeleteBlock), MB_YESNO | MB_ICONQUESTION) == IDYES;
}

void TCommsBlockDlg::ShowNeighbour(bool forward)
{
    if (Blocks().IsEmpty())
        return;
    // The current block is set back to the shown one before the save question.
    _QSglobals.SetCurrentCommsBlock(shown_);
    if (!SaveIfChanged())
        return;
    const int limit = PanelLimit();
    int below = 0;
    int above = 0;
    int lowest = 0;
    int highest = 0;
    // Only blocks 1 to the panel limit count; below is the last listed block under the shown
    // number, above the first over it, lowest and highest the first and last counted.
    for (const cbClass& block : Blocks()) {
        const int number = block.GetNumber();
        if (number < 1 || number > limit)
            continue;
        if (lowest == 0)
            lowest = number;
        highest = number;
        if (number < shown_)
            below = number;
        else if (number > shown_ && above == 0)
            above = number;
    }
    int target = forward ? above : below;
    // At either end the search wraps; e.g. blocks listed 2, 5, 9 with 9 shown, Next goes to 2.
    // With 5 the only block, Next finds 5 again and says there are no more.
    if (target == 0)
        target = forward ? lowest : highest;
    if (target == 0 || target == shown_) {
        TApp::MessageBox(nullptr, GetHandle(), Str(kStrCbNoMore), Str(kStrApplicationMessage),
                         MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    ShowBlock(target);
}

void TCommsBlockDlg::CmPreviousRecord()
{
    ShowNeighbour(false);
}

void TCommsBlockDlg::CmNextRecord()
{
    ShowNeighbour(true);
}

void TCommsBlockDlg::CmBrowser()
{
    // Nothing opens when no browser hook is registered.
    if (const auto& open = GetCommsBlockBrowserHooks().open)
        open(*client_);
}

void TCommsBlockDlg::CmHelpButton()
{
    CmHelp();
}

LRESULT TCommsBlockDlg::EvGoToBlock(WPARAM force, LPARAM number)
{
    // The number arrives in an LPARAM; it is widened before the range check.
    const auto n = static_cast<long long>(number);
    // Numbers come from other windows: only a block this panel can have.
    if (n < 1 || n > PanelLimit()) {
        // A number out of range leaves the shown block and moves the browser's selection back to
        // it.
        _QSglobals.SetCurrentCommsBlock(shown_);
        TellBrowser(CM_SELECTCURRENTBLOCK, false);
        return 0;
    }
    // A forced request shows the block without saving; otherwise the shown number is ignored
    // unless reloading, and a refused save keeps the shown block.
    if (force != kGoToForced) {
        if (n == shown_ && force != kGoToReloading)
            return 0;
        if (!SaveIfChanged()) {
            _QSglobals.SetCurrentCommsBlock(shown_);
            TellBrowser(CM_SELECTCURRENTBLOCK, false);
            return 0;
        }
    }
    ShowBlock(static_cast<int>(n));
    // 1 when a block was shown, 0 otherwise.
    return 1;
}
