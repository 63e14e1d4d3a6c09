/*
 * Loads a tag's output into a per-port address-field model and writes it back. The constructor
 * registers the dialog template and builds the grid rows for the port setup of that moment.
 * SetupWindow then fills the channel list and the address choices. LoadTag maps a stored output to
 * a channel and field values, and SaveTag turns the chosen channel and fields back into an address
 * on a fresh tag. While `refreshing_` is above zero, changes the page makes to its own controls do
 * not count as edits. RebuildAddressRows swaps in a new grid when the port protocols change.
 */
#include "plintvlr/tables/ui/tag_output_page.h"

#include "plintvlr/db/adatabase.h"
#include "plintvlr/db/atag.h"
#include "plintvlr/db/dtag.h"
#include "plintvlr/db/qs_globals.h"
#include "plintvlr/db/quellstor.h"
#include "plintvlr/db/tag_reference.h"
#include "plintvlr/base/app.h"
#include "plintvlr/base/str.h"
#include "plintvlr/shell/controls/grid_cells.h"
#include "plintvlr/tables/ui/address_rows.h"
#include "plintvlr/tables/ui/input_grid.h"
#include "plintvlr/tables/ui/output_grid.h"
#include "plintvlr/tables/ui/tag_edit.h"
#include "plintvlr/tables/ui/tag_input_page.h"
#include "plintvlr/tables/ui/tag_editor_string_ids.h"
#include "platform/ui/controls/check_box.h"
#include "platform/ui/controls/combo_box.h"
#include "platform/ui/dialog_template.h"
#include "platform/ui/styles.h"

#include <algorithm>
#include <cstdlib>

namespace {

// The static flag means only the first page constructed registers the template; later
// constructions return at once.
void RegisterOutputTemplate()
{
    static bool registered = false;
    if (registered)
        return;
    registered = true;
    RegisterDialogTemplate(IDD_TAG_OUTPUT, {Str(kStrOutputPage), 0, 0, 212, 128, WS_CHILD | DS_CONTROL,
                                            "MS Sans Serif", 8, {
        LText(Str(kStrOutputChannelLabel), -1, 25, 14, 27, 8),
        ComboBox(IDC_OUT_CHANNEL, 57, 12, 40, 70, CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP),
        AutoCheckBox(Str(kStrReadAfterWrite), IDC_OUT_READ_AFTER_WRITE, 124, 14, 70, 8, WS_TABSTOP),
        Control("", IDC_OUT_GRID, "TrmtGrid32", WS_TABSTOP, 18, 37, 176, 80),
    }});
}

adatabase& Database()
{
    return _QSglobals.GetDatabase();
}

// The register of an internal output: the address's first two bytes, low byte first.
std::uint16_t RegisterOf(const remote_address& address)
{
    const std::size_t n = address.GetLength();
    // An address with no bytes or no data yields register 1. Otherwise bytes {0x34, 0x12} give
    // 0x1234, which is 4660, and a one-byte address {5} gives 5.
    if (n == 0 || !address.GetData())
        return 1;
    return static_cast<std::uint16_t>(address.ByteAt(0) | (n > 1 ? address.ByteAt(1) << 8 : 0));
}

}  // namespace

// Picking a channel goes through ChannelChanged. A click on the read-after-write box only marks
// the page modified.
const TResponseTable tgouttb::Responses{&TZKPropPage::Responses, {
    OnNotify<&tgouttb::ChannelChanged>(IDC_OUT_CHANNEL, CBN_SELCHANGE),
    OnNotify<&tgouttb::MarkModified>(IDC_OUT_READ_AFTER_WRITE, BN_CLICKED),
}};

tgouttb::tgouttb(TagEdit* sheet) : TZKPropPage(sheet, IDD_TAG_OUTPUT, kTagOutputHelp), sheet_(sheet)
{
    RegisterOutputTemplate();
    channel_ = new TComboBox(this, IDC_OUT_CHANNEL);
    readAfterWrite_ = new TCheckBox(this, IDC_OUT_READ_AFTER_WRITE);
    grid_ = new OutputGrid(this, IDC_OUT_GRID);
    // The setup is captured before BuildRows because BuildRows reads its two protocols.
    setup_ = CurrentChannelSetup();
    BuildRows();
}

tgouttb::~tgouttb() = default;

void tgouttb::BuildRows()
{
    // The protocols are listed in A, B order, so field channel 0 belongs to "A" and channel 1 to
    // "B"; the save and load calls pass `chosen_ - 1` for that reason.
    fields_ = std::make_unique<TAddressFields>(Database().GetProtocolLibrary(),
                                               std::vector<int>{setup_.protocolA, setup_.protocolB}, 1);
    // The register row comes first under kRegisterRowId, and the address field rows follow from
    // kFirstFieldRowId in field order. UpdateLayout finds the rows by these ids.
    grid_->AddRow(new TGUShortEdit(this, kRegisterRowId, 1, 0, 0, 54, 12, 11, 0, 9999), Str(kStrRegisterRow),
                  DT_RIGHT);
    AddAddressRows(*grid_, *this, *fields_, kFirstFieldRowId);
}

void tgouttb::SetupWindow()
{
    // The counter stays raised through the whole setup so that notifications sent while the lists
    // are filled never mark the page modified.
    ++refreshing_;
    TZKPropPage::SetupWindow();
    FillChannelList();
    FillAddressChoices(*grid_, *fields_, kFirstFieldRowId);
    ResetFields();
    UpdateLayout();
    --refreshing_;
}

int tgouttb::SetActive(TNotify& notify)
{
    // Layout is redone on every activation because the Input page's data type and recipe flag may
    // have changed since. NoOutputOffered, the row title and the check box depend on them.
    const int result = TZKPropPage::SetActive(notify);
    ++refreshing_;
    UpdateLayout();
    --refreshing_;
    return result;
}

void tgouttb::FillChannelList()
{
    ++refreshing_;
    channel_->ClearList();
    channels_.clear();
    auto add = [&](int text, int channel) {
        channel_->AddString(Str(text));
        channels_.push_back(channel);
    };
    // A protocol channel is offered only when its port has a protocol and at least one field, and
    // "Internal" only on a graphic panel; "None" is always last. Example: protocolA 3, protocolB
    // -1 on a graphic panel gives A, Internal, None, so channels_ is {1, 0, -1}.
    if (setup_.protocolA >= 0 && fields_->FieldCount(0) > 0)
        add(kStrChannelA, kChannelOnA);
    if (setup_.protocolB >= 0 && fields_->FieldCount(1) > 0)
        add(kStrChannelB, kChannelOnB);
    if (Quellstor(Database().GetPanelType()).IsGraphicPanel())
        add(kStrChannelInternal, kInternal);
    add(kStrChannelNone, kNoChannel);
    --refreshing_;
}

void tgouttb::SelectChannel(int channel)
{
    // `chosen_` takes the channel even when the list lacks it. The selection index is then -1, but
    // SaveTag still writes the loaded output back.
    chosen_ = channel;
    const auto found = std::find(channels_.begin(), channels_.end(), channel);
    ++refreshing_;
    channel_->SetSelIndex(found == channels_.end() ? -1 : static_cast<int>(found - channels_.begin()));
    --refreshing_;
}

void tgouttb::ResetFields()
{
    SelectChannel(kNoChannel);
    ++refreshing_;
    readAfterWrite_->SetCheck(BST_UNCHECKED);
    --refreshing_;
    fields_->Reset();
}

// ---------------------------------------------------------------- layout

bool tgouttb::NoOutputOffered() const
{
    const tgintab& input = *sheet_->GetInputPage();
    // A read-only tag never gets an output. A Text tag on a text panel gets one only as a recipe
    // tag.
    return sheet_->IsReadOnly() || (input.GetDataType() == kTypeText &&
                                    Quellstor(Database().GetPanelType()).IsTextPanel() && !input.IsRecipeTag());
}

void tgouttb::UpdateLayout()
{
    if (!IsWindow())
        return;
    const tgintab& input = *sheet_->GetInputPage();
    const bool offered = !NoOutputOffered();
    const bool onProtocol = chosen_ == kChannelOnA || chosen_ == kChannelOnB;
    channel_->EnableWindow(offered);
    readAfterWrite_->ShowWindow(offered && onProtocol && !input.IsRecipeTag() ? SW_SHOW : SW_HIDE);
    if (TGridRow* row = grid_->FindRow(kRegisterRowId)) {
        // Analog types (codes below kTypeSingleBit) title the row as a register and the digital
        // types as a bit.
        row->SetTitle(Str(input.GetDataType() < kTypeSingleBit ? kStrRegisterRow : kStrBitRow));
        row->Show(chosen_ == kInternal);
    }
    // A field row shows only when its channel plus one equals `chosen_`: "A" shows the channel-0
    // fields and "B" the channel-1 fields.
    for (int k = 0; k < fields_->FieldCount(); ++k) {
        if (TGridRow* row = grid_->FindRow(kFirstFieldRowId + k))
            row->Show(chosen_ == fields_->Field(k).channel + 1);
    }
    // The grid is hidden for "None" as well as when no output is offered.
    grid_->ShowWindow(offered && (onProtocol || chosen_ == kInternal) ? SW_SHOW : SW_HIDE);
    grid_->Invalidate();
}

// ---------------------------------------------------------------- edits

void tgouttb::MarkModified()
{
    if (!refreshing_)
        modified_ = true;
}

bool tgouttb::IsPageModified() const
{
    return modified_ || grid_->IsModified();
}

void tgouttb::ClearPageModified()
{
    modified_ = false;
    grid_->SetModified(false);
}

void tgouttb::ChannelChanged()
{
    if (refreshing_)
        return;
    const int index = channel_->GetSelIndex();
    // A selection outside the list, such as -1, counts as "None".
    chosen_ = index >= 0 && index < static_cast<int>(channels_.size()) ? channels_[static_cast<std::size_t>(index)]
                                                                       : kNoChannel;
    // Picking the input's channel starts the output as a copy of the input address.
    const tgintab& input = *sheet_->GetInputPage();
    // The output is copied from the input only when the picked entry's text equals the Input
    // page's channel text, so a different channel leaves the fields as they were.
    if (!input.IsRecipeTag() && index >= 0 && channel_->GetString(index) == input.GetChannelText()) {
        const std::string address = input.GetInputAddressText();
        if (chosen_ == kInternal) {
            // Text that is not a number parses to 0. Example: "12345" is clamped to 9999, and "-4"
            // becomes 0.
            const long value = std::strtol(address.c_str(), nullptr, 10);
            fields_->SetRegister(0, static_cast<std::uint16_t>(std::clamp(value, 0L, 9999L)));
        } else if ((chosen_ == kChannelOnA || chosen_ == kChannelOnB) && !address.empty()) {
            // The address text's characters are handed over as raw bytes to that channel's fields.
            const auto* bytes = reinterpret_cast<const std::uint8_t*>(address.data());
            fields_->LoadChannel(0, chosen_ - 1, std::span<const std::uint8_t>(bytes, address.size()));
        }
    }
    ++refreshing_;
    UpdateLayout();
    --refreshing_;
    // The flag is set directly rather than through MarkModified, which would ignore it while
    // refreshing.
    modified_ = true;
}

int tgouttb::GetChannelProtocol() const
{
    switch (chosen_) {
    case kChannelOnA: return setup_.protocolA;
    case kChannelOnB: return setup_.protocolB;
    default: return -1;
    }
}

// ---------------------------------------------------------------- loading and saving

void tgouttb::LoadTag(const tagbase* tag)
{
    // The reset comes first, so a null tag shows "None", an unchecked box and empty fields.
    ResetFields();
    if (tag) {
        const remote_address& output = tag->Address(kOutputAddress);
        // Without the output flag the stored address is ignored, whatever kind it holds.
        const int kind = (tag->GetFlags() & kTagFlagOutput) ? output.GetKind() : static_cast<int>(kAddressNone);
        if (kind == kAddressPlc) {
            // Any stored channel other than kChannelA is shown as "B".
            const int channel = tag->GetAddressChannel(kOutputAddress) == kChannelA ? kChannelOnA : kChannelOnB;
            const std::span<const std::uint8_t> bytes(output.GetData(), output.GetData() ? output.GetLength() : 0);
            fields_->Load(0, channel - 1, bytes);
            SelectChannel(channel);
        } else if (kind != kAddressNone) {
            // An invalid address carries no bytes: it shows the register of a new tag.
            fields_->SetRegister(0, RegisterOf(output));
            SelectChannel(kInternal);
        }
        ++refreshing_;
        // Only bit 0 of the stored value drives the check box.
        readAfterWrite_->SetCheck((tag->GetReadAfterWrite() & 1) ? BST_CHECKED : BST_UNCHECKED);
        --refreshing_;
    }
    ++refreshing_;
    UpdateLayout();
    grid_->ValuesChanged();
    --refreshing_;
    // Cleared last, since loading the fields may have touched the page's state.
    modified_ = false;
}

void tgouttb::LoadAnalogTag(const atag* tag)
{
    LoadTag(tag);
}

void tgouttb::LoadDigitalTag(const dtag* tag)
{
    LoadTag(tag);
}

void tgouttb::Refuse(int text, int caption, TWindow* focus)
{
    // The page is brought forward first so the message appears over it. Focus moves only to a
    // visible control, because a hidden grid cannot take it.
    sheet_->SelectPage(*this);
    TApp::MessageBox(TApp::Current(), GetHandle(), Str(text), Str(caption), MB_OK | MB_ICONEXCLAMATION);
    if (focus && focus->IsWindowVisible())
        focus->SetFocus();
}

bool tgouttb::SaveTag(tagbase& tag)
{
    // A recipe tag must have an output, so "None" is refused for it.
    if (sheet_->GetInputPage()->IsRecipeTag() && chosen_ == kNoChannel) {
        Refuse(kStrOutputMissing, kStrOutputMandatory, channel_);
        return false;
    }
    // A cell being edited hands its value to the grid where it stands: the
    // focus stays in it, so that the next key goes on editing there.
    if (grid_->HasFocus() && !grid_->CanClose())
        return false;
    bool written = false;
    if (chosen_ == kInternal) {
        const std::uint16_t value = fields_->Register(0);
        // The register is written low byte first and padded to four bytes, as RegisterOf reads it
        // back. Example: 300 becomes {0x2C, 0x01, 0, 0}.
        const std::uint8_t bytes[4] = {static_cast<std::uint8_t>(value & 0xFF), static_cast<std::uint8_t>(value >> 8),
                                       0, 0};
        tag.SetAddress(kOutputAddress, bytes, sizeof bytes, kAddressRegister);
        written = true;
    } else if (chosen_ == kChannelOnA || chosen_ == kChannelOnB) {
        std::vector<std::uint8_t> entered;
        std::vector<std::uint8_t> bytes;
        // Stored in the form the report import reads back, and only when it
        // reads back, as the Input page stores the inputs.
        const char registerLetter = sheet_->GetInputPage()->GetDataType() >= kTypeSingleBit ? 'B' : 'R';
        if (!fields_->Build(0, chosen_ - 1, entered) ||
            !StoredTagAddress(kAddressPlc, entered, registerLetter, fields_->Protocol(chosen_ - 1), bytes)) {
            Refuse(kStrOutputInvalid, kStrOptionalField, grid_);
            return false;
        }
        tag.SetAddress(kOutputAddress, bytes.data(), bytes.size(), kAddressPlc);
        // The per-address channel and its flag are written only when the project keeps a channel
        // table.
        if (setup_.channelTable) {
            tag.SetAddressChannel(kOutputAddress, static_cast<std::uint8_t>(chosen_));
            tag.SetFlag(kTagFlagChannels);
        }
        written = true;
    }
    // "None" writes nothing and still succeeds. Because the tag is fresh, an unchecked box simply
    // leaves read-after-write unset.
    if (written) {
        tag.SetFlag(kTagFlagOutput);
        if (readAfterWrite_->GetCheck() == BST_CHECKED)
            tag.SetReadAfterWrite(1);
    }
    return true;
}

bool tgouttb::SaveAnalogTag(atag& tag)
{
    return SaveTag(tag);
}

bool tgouttb::SaveDigitalTag(dtag& tag)
{
    return SaveTag(tag);
}

// ---------------------------------------------------------------- a new protocol setup

void tgouttb::RebuildAddressRows()
{
    setup_ = CurrentChannelSetup();
    // Without a window the objects are only replaced; SetupWindow fills the lists later.
    if (!IsWindow()) {
        delete grid_;
        grid_ = new OutputGrid(this, IDC_OUT_GRID);
        BuildRows();
        return;
    }
    // Rows cannot be taken out of a grid: a new grid takes the old one's place.
    const TRect client = GridPlaceInPage(*this, *grid_);
    grid_->Destroy();
    delete grid_;
    grid_ = new OutputGrid(this, IDC_OUT_GRID, client);
    BuildRows();
    grid_->Create();
    // The new grid must exist before its choices are filled. The channel list is refilled because
    // a changed protocol can add or drop "A" or "B", and the reset returns the page to "None".
    FillAddressChoices(*grid_, *fields_, kFirstFieldRowId);
    FillChannelList();
    ResetFields();
    ++refreshing_;
    UpdateLayout();
    --refreshing_;
}
