/*
 * Builds one page of the clock sheet, which stores the panel's clock exchange as the system record
 * chosen by GetRecordKey. Besides the channel and the address grid of TChannelAddressPage, the
 * page adds radio buttons for the content and a 0–255 frequency edit with its up-down. The base
 * class calls the overrides to prepare, default, load, update and save. LoadRecord decodes the
 * stored bytes with ReadClockSettings, SaveRecord encodes them with ClockRecordBytes, and channel
 * 0 means that no record is kept.
 */
#include "plintvlr/comms/ui/clk_comms_page.h"

#include "plintvlr/base/str.h"
#include "plintvlr/comms/channel_records.h"
#include "plintvlr/comms/clock_comms_record.h"
#include "plintvlr/comms/comms_string_ids.h"
#include "plintvlr/comms/port_records.h"
#include "plintvlr/db/adatabase.h"
#include "plintvlr/db/qs_globals.h"
#include "plintvlr/shell/controls/grid_cells.h"
#include "platform/ui/controls/edit.h"
#include "platform/ui/controls/radio_button.h"
#include "platform/ui/controls/up_down.h"
#include "platform/ui/dialog_template.h"

#include <algorithm>

namespace {

constexpr DWORD kPageStyle = WS_CHILD | DS_CONTROL;
constexpr DWORD kDropList = CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP;
constexpr DWORD kSpin = UDS_ARROWKEYS | UDS_SETBUDDYINT | UDS_ALIGNRIGHT;
// The edit takes three digits (its limit counts the NUL).
constexpr UINT kFrequencyTextLimit = 4;
constexpr std::uint16_t kMostQuarterHours = 255;

adatabase& Database()
{
    return _QSglobals.GetDatabase();
}

}  // namespace

void RegisterClockCommsTemplate()
{
    RegisterDialogTemplate(IDD_CLOCK_COMMS, {"", 0, 0, 212, 164, kPageStyle, "MS Sans Serif", 8, {
        LText(Str(kStrClockChannelLabel), -1, 10, 12, 30, 8),
        ComboBox(IDC_ADDRESS_PAGE_CHANNEL, 44, 10, 44, 60, kDropList),
        GroupBox(Str(kStrClockContent), IDC_CLOCK_CONTENT_GROUP, 10, 30, 92, 42),
        AutoRadioButton(Str(kStrClockDate), IDC_CLOCK_DATE, 18, 43, 76, 10, WS_GROUP | WS_TABSTOP),
        AutoRadioButton(Str(kStrClockDateAndTime), IDC_CLOCK_DATE_AND_TIME, 18, 56, 76, 10),
        GroupBox(Str(kStrClockFrequency), IDC_CLOCK_FREQUENCY_GROUP, 110, 30, 92, 42),
        EditText(IDC_CLOCK_FREQUENCY, 118, 46, 30, 12, ES_LEFT | WS_BORDER | WS_TABSTOP | WS_GROUP),
        UpDown(IDC_CLOCK_FREQUENCY_SPIN, 148, 46, 10, 12, kSpin),
        LText(Str(kStrClockQuarterHours), IDC_CLOCK_QUARTER_HOURS, 156, 48, 42, 8),
        // Tall enough for five address fields without a scroll bar: a
        // protocol of five ("Extension text" the fifth) shows them all.
        Control("", IDC_ADDRESS_PAGE_GRID, "TrmtGrid32", WS_TABSTOP | WS_GROUP, 10, 80, 192, 76),
    }});
}

// Both radio buttons share one handler, which compares against timeChosen_; any change to the
// frequency edit marks the page modified directly.
const TResponseTable ClkCommsPage::Responses{&TChannelAddressPage::Responses, {
    OnNotify<&ClkCommsPage::CmContentClicked>(IDC_CLOCK_DATE, BN_CLICKED),
    OnNotify<&ClkCommsPage::CmContentClicked>(IDC_CLOCK_DATE_AND_TIME, BN_CLICKED),
    OnNotify<&ClkCommsPage::CmModified>(IDC_CLOCK_FREQUENCY, EN_CHANGE),
}};

ClkCommsPage::ClkCommsPage(TPropertySheet* sheet, bool readPage, TResId resId, const char* title)
    : TChannelAddressPage(sheet, readPage, resId, title, kClockCommsHelp)
{
    // The page may be built before the template is registered at start-up, so it is registered
    // here when needed.
    if (!FindDialogTemplate(IDD_CLOCK_COMMS))
        RegisterClockCommsTemplate();
    date_ = new TRadioButton(this, IDC_CLOCK_DATE);
    dateAndTime_ = new TRadioButton(this, IDC_CLOCK_DATE_AND_TIME);
    frequency_ = new TEdit(this, IDC_CLOCK_FREQUENCY, kFrequencyTextLimit);
    // The validator and the spin range set in PrepareControls both use 0 to kMostQuarterHours, so
    // typed and stepped values agree.
    frequency_->SetValidator(new TGUShortValidator(0, kMostQuarterHours, frequency_));
    frequencySpin_ = new TUpDown(this, IDC_CLOCK_FREQUENCY_SPIN);
}

ClkCommsPage::~ClkCommsPage() = default;

std::uint16_t ClkCommsPage::GetRecordKey() const
{
    return IsReadPage() ? kRecClockRead : kRecClockWrite;
}

void ClkCommsPage::PrepareControls()
{
    // The buddy is given by window handle, so this needs the edit's window to exist.
    frequencySpin_->SetBuddy(frequency_->GetHandle());
    frequencySpin_->SetRange(0, kMostQuarterHours);
}

void ClkCommsPage::ShowContent(bool dateAndTime)
{
    // This is recorded so that CmContentClicked can tell a real change from a repeated click.
    timeChosen_ = dateAndTime;
    date_->SetCheck(dateAndTime ? BST_UNCHECKED : BST_CHECKED);
    dateAndTime_->SetCheck(dateAndTime ? BST_CHECKED : BST_UNCHECKED);
}

void ClkCommsPage::SetDefaults()
{
    TChannelAddressPage::SetDefaults();
    ShowContent(false);
    frequencySpin_->SetPos(0);
}

void ClkCommsPage::LoadRecord()
{
    const auto stored = ReadSystemRecordBytes(Database(), GetRecordKey());
    // With no stored record, nothing on the page is changed.
    if (!stored)
        return;
    const ClockSettings settings = ReadClockSettings(GetRecordKey(), *stored);
    SelectChannel(settings.channel);
    frequencySpin_->SetPos(settings.frequency);
    // A record too short to reach its address leaves every row at its default.
    if (settings.address)
        LoadAddress(*settings.address);
    ShowContent(settings.dateAndTime);
}

void ClkCommsPage::UpdateControls()
{
    // Channel 0 means the exchange is off, so the clock controls are hidden; the base class then
    // updates its own controls.
    const int show = GetChannel() != 0 ? SW_SHOW : SW_HIDE;
    for (int id : {IDC_CLOCK_CONTENT_GROUP, IDC_CLOCK_DATE, IDC_CLOCK_DATE_AND_TIME, IDC_CLOCK_FREQUENCY_GROUP,
                   IDC_CLOCK_FREQUENCY, IDC_CLOCK_FREQUENCY_SPIN, IDC_CLOCK_QUARTER_HOURS}) {
        if (TWindow* control = ChildWithId(id))
            control->ShowWindow(show);
    }
    TChannelAddressPage::UpdateControls();
}

std::uint8_t ClkCommsPage::QuarterHours() const
{
    // The validator has kept the text within 0 to 255; an emptied field is 0,
    // not the number the up-down showed before.
    const TCellNumber number = ReadCellNumber(frequency_->GetText().c_str(), kFrequencyTextLimit, 10);
    // The clamp keeps the narrowing to uint8_t from wrapping: a value of 300 becomes 255, not 44.
    return static_cast<std::uint8_t>(std::min<std::uint32_t>(number.value, kMostQuarterHours));
}

void ClkCommsPage::CmModified()
{
    // Changes the page makes itself while refreshing are not user edits.
    if (!IsRefreshing())
        SetModified(true);
}

void ClkCommsPage::CmContentClicked()
{
    // The focus coming into the group can click a button without choosing it.
    const bool time = dateAndTime_->GetCheck() == BST_CHECKED;
    if (IsRefreshing() || time == timeChosen_)
        return;
    timeChosen_ = time;
    SetModified(true);
}

bool ClkCommsPage::SaveRecord()
{
    adatabase& db = Database();
    // Channel 0 deletes the record instead of writing one; if the delete fails, the page stays
    // modified.
    if (GetChannel() == 0) {
        if (!Deleted(db.DeleteSystemRecord(GetRecordKey())))
            return false;
        SetModified(false);
        return true;
    }
    std::vector<std::uint8_t> address;
    // If the address cannot be formatted, the save stops before anything is written.
    if (!FormatAddress(address))
        return false;
    const auto bytes = ClockRecordBytes(GetRecordKey(), ChannelProtocol(GetChannel()), GetChannel(),
                                        HasChannelTable(), QuarterHours(), timeChosen_, address);
    // The size is narrowed to 16 bits for PutSystemRecord, and the modified flag is cleared only
    // after a successful write.
    if (!Written(db.PutSystemRecord(GetRecordKey(), bytes.data(), static_cast<std::uint16_t>(bytes.size()))))
        return false;
    SetModified(false);
    return true;
}
