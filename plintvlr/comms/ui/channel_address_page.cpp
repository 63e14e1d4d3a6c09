/*
 * A property page edits one record that names a channel and a remote address. The constructor
 * reads both ports' protocols, notes whether record kRecChannelProtocols exists, and builds the
 * address model, channel list and grid. SetupWindow runs under the refreshing_ guard in a fixed
 * order: PrepareControls, the choices, the channel list, the defaults, the derived LoadRecord,
 * then UpdateControls, and it ends unmodified. Every grid edit or channel change sets the modified
 * flag, and the sheet's Apply button follows that flag. Apply calls SaveRecord only for a modified
 * page and remembers a store, so ApplyTakenBack can mark the page modified again.
 */
#include "plintvlr/comms/ui/channel_address_page.h"

#include "plintvlr/base/app.h"
#include "plintvlr/base/shell_string_ids.h"
#include "plintvlr/base/str.h"
#include "plintvlr/comms/comms_string_ids.h"
#include "plintvlr/db/adatabase.h"
#include "plintvlr/db/keyed_record_file.h"
#include "plintvlr/db/project_string_ids.h"
#include "plintvlr/db/qs_globals.h"
#include "plintvlr/shell/controls/grid.h"
#include "plintvlr/shell/fit_prop_sheet.h"
#include "plintvlr/shell/mdi_dialog.h"
#include "platform/ui/controls/combo_box.h"
#include "platform/ui/property_sheet.h"

#include <algorithm>

namespace {

// The channel combo box's text limit.
constexpr UINT kChannelTextLimit = 6;

adatabase& Database()
{
    return _QSglobals.GetDatabase();
}

}  // namespace

TAddressPageGrid::TAddressPageGrid(TChannelAddressPage* page, int id, TAddressFields& fields)
    : CBGrid(page, id, fields, Str(kStrAddressColumn)), page_(page)
{
}

TAddressPageGrid::~TAddressPageGrid() = default;

void TAddressPageGrid::SetCellText(int column, int rowId, TCellValue value)
{
    // Marks the page modified before the base stores the value, even when the base keeps the old
    // value for an unknown choice text.
    page_->SetModified(true);
    CBGrid::SetCellText(column, rowId, value);
}

const TResponseTable TChannelAddressPage::Responses{&TPropertyPage::Responses, {
    OnNotify<&TChannelAddressPage::CmChannelChanged>(IDC_ADDRESS_PAGE_CHANNEL, CBN_SELCHANGE),
}};

TChannelAddressPage::TChannelAddressPage(TPropertySheet* sheet, bool readPage, TResId resId, const char* title,
                                         int helpContext)
    : TPropertyPage(sheet, resId, title), readPage_(readPage), helpContext_(helpContext)
{
    adatabase& db = Database();
    int port = 0;
    const int protocolA = db.GetPortProtocol(1, port);
    const int protocolB = db.GetPortProtocol(2, port);
    std::uint32_t position = 0;
    std::uint16_t length = 0;
    // Only the 0 result is kept, meaning the record exists; position and length are discarded.
    channelTable_ = db.GetSystemRecordInfo(kRecChannelProtocols, position, length) == 0;
    // The model's channels are A's protocol, then B's.
    fields_ = std::make_unique<TAddressFields>(db.GetProtocolLibrary(), std::vector<int>{protocolA, protocolB}, 1);
    channelList_ = new TComboBox(this, IDC_ADDRESS_PAGE_CHANNEL, kChannelTextLimit);
    grid_ = new TAddressPageGrid(this, IDC_ADDRESS_PAGE_GRID, *fields_);
}

TChannelAddressPage::~TChannelAddressPage() = default;

void TChannelAddressPage::SetupWindow()
{
    TPropertyPage::SetupWindow();
    // While refreshing_ is above zero, CmChannelChanged ignores the selection changes that setup
    // makes.
    ++refreshing_;
    PrepareControls();
    grid_->FillChoices();
    FillChannelList();
    SetDefaults();
    LoadRecord();
    UpdateControls();
    --refreshing_;
    // Runs after LoadRecord so the Apply button starts disabled.
    SetModified(false);
}

void TChannelAddressPage::FillChannelList()
{
    channelList_->ClearList();
    channels_.clear();
    // channels_ runs parallel to the list: entry i stands for channels_[i]. The model's 0-based
    // channels become 1 and 2, and "None" is always last as 0.
    const auto add = [&](int text, int channel) {
        channelList_->AddString(Str(text));
        channels_.push_back(channel);
    };
    for (int channel : fields_->AddressChannels())
        add(channel == 0 ? kStrClockChannelA : kStrClockChannelB, channel + 1);
    add(kStrClockChannelNone, 0);
}

void TChannelAddressPage::SelectChannel(int channel)
{
    auto found = std::find(channels_.begin(), channels_.end(), channel);
    // "None" is added by FillChannelList, so the fallback finds 0 once the list is filled.
    if (found == channels_.end())
        found = std::find(channels_.begin(), channels_.end(), 0);
    channel_ = *found;
    // Guards the selection set here from counting as the engineer's edit.
    ++refreshing_;
    channelList_->SetSelIndex(static_cast<int>(found - channels_.begin()));
    --refreshing_;
}

void TChannelAddressPage::SetDefaults()
{
    SelectChannel(0);
    fields_->Reset();
    modified_ = false;
}

void TChannelAddressPage::LoadAddress(std::span<const std::uint8_t> address)
{
    // channel_ 1 maps to the model's channel 0, and 2 to 1.
    fields_->Load(0, channel_ - 1, address);
}

void TChannelAddressPage::UpdateControls()
{
    // With "None", channel_ - 1 is -1: every row collapses and the grid hides.
    grid_->ShowChannel(channel_ - 1);
    grid_->ShowWindow(channel_ != 0 ? SW_SHOW : SW_HIDE);
}

void TChannelAddressPage::CmChannelChanged()
{
    if (IsRefreshing())
        return;
    const int index = channelList_->GetSelIndex();
    // No selection (-1) or an index past the list counts as "None".
    channel_ = index >= 0 && index < static_cast<int>(channels_.size()) ? channels_[static_cast<std::size_t>(index)] : 0;
    SetModified(true);
    ++refreshing_;
    UpdateControls();
    --refreshing_;
}

void TChannelAddressPage::SetModified(bool modified)
{
    modified_ = modified;
    // Only a TFitPropSheet whose window exists has its Apply button changed; otherwise just the
    // flag is stored.
    if (auto* sheet = dynamic_cast<TFitPropSheet*>(GetSheet()); sheet && sheet->IsWindow())
        sheet->EnableApply(modified);
}

void TChannelAddressPage::ShowThisPage()
{
    // Switches pages only when another page is showing.
    if (TPropertySheet* sheet = GetSheet(); sheet && sheet->GetCurrentPage() != this)
        sheet->SelectPage(*this);
}

bool TChannelAddressPage::Deleted(int code)
{
    if (IsDeleteDone(code))
        return true;
    // The database has said which table refused the delete and why.
    ShowThisPage();
    return false;
}

bool TChannelAddressPage::Written(int code)
{
    if (code == DF_OK)
        return true;
    ShowThisPage();
    return false;
}

bool TChannelAddressPage::FormatAddress(std::vector<std::uint8_t>& address)
{
    // A cell being edited hands its value to the grid when it loses the focus.
    if (grid_->HasFocus())
        channelList_->SetFocus();
    if (fields_->Build(0, channel_ - 1, address))
        return true;
    ShowThisPage();
    TApp::MessageBox(TApp::Current(), GetHandle(), Str(kStrInvalidRemoteAddress), Str(kStrApplicationMessage),
                     MB_OK | MB_ICONEXCLAMATION);
    // The focus goes back to the grid only while the grid shows.
    if (grid_->IsWindowVisible())
        grid_->SetFocus();
    return false;
}

int TChannelAddressPage::SetActive(TNotify& notify)
{
    // The Apply button is shared by the sheet's pages, so on activation it takes this page's flag.
    SetModified(modified_);
    return TPropertyPage::SetActive(notify);
}

void TChannelAddressPage::ApplyTakenBack()
{
    // Only a page whose record the last Apply stored is marked again, and the flag is cleared so a
    // second take-back does nothing.
    if (!storedByApply_)
        return;
    storedByApply_ = false;
    RecordTakenBack();
    SetModified(true);
}

int TChannelAddressPage::Apply(TNotify& notify)
{
    // Cleared first, so an unmodified or failed Apply never leaves an earlier store marked.
    storedByApply_ = false;
    if (modified_) {
        if (!SaveRecord())
            return PSNRET_INVALID_NOCHANGEPAGE;
        storedByApply_ = true;
    }
    return TPropertyPage::Apply(notify);
}

void TChannelAddressPage::Help(TNotify& notify)
{
    TPropertyPage::Help(notify);
    ShowHelpTopic(GetHandle(), static_cast<DWORD>(helpContext_));
}
