/*
 * Implements the digital tag: up to four status texts, one alarm-code byte, and two internal
 * address words. The alarm-code byte records which status alarms are on, whether the tag is an
 * event tag, and whether its alarms print. PackRecord and UnpackRecord turn the tag into, and back
 * from, the byte record kept in table 2, in the same field order. They handle input 2 and status
 * texts 2 and 3 only when the second-input flag is set. Write, Read and Delete pass that table
 * number to the shared record helpers. GetColumnText maps the 21 browser columns onto the tag's
 * fields, and GetReportColumnText reuses it except for three columns.
 */
#include "plintvlr/db/dtag.h"

#include "plintvlr/db/db_string_ids.h"
#include "plintvlr/db/frequency_codes.h"
#include "plintvlr/db/tag_project.h"
#include "plintvlr/db/tag_reference.h"
#include "plintvlr/db/tag_registry.h"

#include <cctype>

namespace {

// Table number used by every record write, read and delete below.
constexpr int kDigitalTable = 2;
// The addresses whose channels the channel byte holds.
constexpr std::array<int, 3> kChannelAddresses = {0, 1, kOutputAddress};

// Index s0 + 2 s1 + 4 s2 + 8 s3 of the status alarms that are on.
constexpr std::string_view kAlarmLetters = " ABECFHKDGINJLM ";
// Stands for an event tag in place of any alarm letter; IsEventTag compares against it without
// regard to case.
constexpr std::uint8_t kEventLetter = 'O';
// The letters under which each status's alarm is on.
constexpr std::array<std::string_view, kStatusCount> kStatusAlarmLetters = {"AEFGKLN", "BEHIKMN", "CFHJKLM",
                                                                           "DGIJLMN"};
// Status texts 1 to 3 are cut to this many characters in the browser.
constexpr std::size_t kShortStatusColumn = 11;

// Title string ids in column order; position k must match case k of GetColumnText.
constexpr std::array<int, kDtagColumnCount> kColumnTitles = {
    kStrColTagName,    kStrColInput1,     kStrColInp1Channel, kStrColInput2,     kStrColInp2Channel,
    kStrColOutput,     kStrColOutputChannel, kStrColRecipeTag, kStrColRefresh,   kStrColFrequency,
    kStrColRdAfterWrt, kStrColStatus0,    kStrColStatAlm0On,  kStrColStatus1,    kStrColStatAlm1On,
    kStrColStatus2,    kStrColStatAlm2On, kStrColStatus3,     kStrColStatAlm3On, kStrColEventOn,
    kStrColPrintAlarms};

}  // namespace

// Brings the tag back to the state of a new one: common fields, both internal words, all status
// texts and the alarm code.
void dtag::Reset()
{
    ResetCommon();
    internalA_ = internalB_ = 0;
    for (std::string& text : status_)
        text.clear();
    alarmCode_ = 0;
}

void dtag::SetRecipeTag(bool on)
{
    if (on)
        SetFlag(kDtagRecipe);
    else
        ClearFlag(kDtagRecipe);
}

// Goes through the reference form, so an index outside 0-3 copies the empty text.
void dtag::GetStatusText(int i, char* buffer, std::size_t n) const
{
    CopyTagText(GetStatusText(i), buffer, n);
}

const std::string& dtag::GetStatusText(int i) const
{
    // Shared empty string, so a reference can still be returned for an index outside 0-3.
    static const std::string none;
    return (i >= 0 && i < kStatusCount) ? status_[static_cast<std::size_t>(i)] : none;
}

void dtag::SetStatusText(int i, std::string_view text)
{
    if (i < 0 || i >= kStatusCount)
        return;
    status_[static_cast<std::size_t>(i)].assign(TagText(text, kMaxStatusText));
}

void dtag::SetAlarmFlags(bool event, bool alarm0, bool alarm1, bool alarm2, bool alarm3, bool print)
{
    // Each alarm is one bit of the index. For example, alarm0 and alarm2 give 1 + 4 = 5, which
    // picks 'F'; 'F' is in the letter lists of both status 0 and status 2.
    const int index = (alarm0 ? 1 : 0) + (alarm1 ? 2 : 0) + (alarm2 ? 4 : 0) + (alarm3 ? 8 : 0);
    // The event letter takes precedence over the alarm bits, so an event tag's code does not
    // record which alarms were on.
    const char letter = event ? static_cast<char>(kEventLetter) : kAlarmLetters[static_cast<std::size_t>(index)];
    // The print choice is kept in the letter's case; tolower leaves the space unchanged.
    alarmCode_ = static_cast<std::uint8_t>(print ? letter : std::tolower(letter));
}

bool dtag::IsStatusAlarmOn(int status) const
{
    // A zero code, as in a new tag, means no alarm.
    if (status < 0 || status >= kStatusCount || alarmCode_ == 0)
        return false;
    // Upper-casing lets a non-printing code match the same letter lists; a space is in no list, so
    // it reports every alarm off.
    const char letter = static_cast<char>(std::toupper(alarmCode_));
    return kStatusAlarmLetters[static_cast<std::size_t>(status)].find(letter) != std::string_view::npos;
}

bool dtag::IsEventTag() const
{
    // Compared without regard to case, so an event tag is found whether or not its alarms print.
    return std::toupper(alarmCode_) == kEventLetter;
}

bool dtag::PrintsAlarms() const
{
    // Only an upper-case letter prints: a space, zero or a lower-case code all mean no printing.
    return alarmCode_ != ' ' && alarmCode_ != 0 && !std::islower(alarmCode_);
}

void dtag::AssignInternalAddress(std::uint32_t n)
{
    internalA_ = internalB_ = 2 * n - 1;
}

bool dtag::IsSame(const dtag& other) const
{
    // Common tag fields are compared first, then the digital-only ones.
    if (!IsSameAs(other))
        return false;
    bool same = alarmCode_ == other.alarmCode_ && status_[0] == other.status_[0] && status_[1] == other.status_[1];
    // Status texts 2 and 3 count only with a second input, matching what PackRecord stores.
    if (GetFlags() & kDtagSecondInput)
        same = same && status_[2] == other.status_[2] && status_[3] == other.status_[3];
    return same;
}

std::size_t dtag::PackRecord(std::span<std::uint8_t> buffer, TagTextForm texts) const
{
    TagRecordWriter out(buffer, texts);
    // The field order from here to the end is the stored layout and must match UnpackRecord step
    // for step. Only the low 16 bits of the number are stored.
    out.Word(static_cast<std::uint16_t>(GetNumber()));
    out.Byte(GetFlags());
    out.Byte(GetRefresh());
    out.Long(internalA_);
    out.Long(internalB_);
    out.Byte(alarmCode_);
    out.Byte(GetFrequency());
    if (!out.Address(*this, 0))
        return 0;
    out.Text(GetName(), kMaxTagName);
    out.Text(status_[0], kMaxStatusText);
    out.Text(status_[1], kMaxStatusText);
    if (GetFlags() & kDtagSecondInput) {
        if (!out.Address(*this, 1))
            return 0;
        out.Text(status_[2], kMaxStatusText);
        out.Text(status_[3], kMaxStatusText);
    }
    out.Output(*this);
    // One channel byte covers input 1, input 2 and the output.
    out.Channels(*this, kChannelAddresses);
    return out.Size();
}

TagUnpack dtag::UnpackRecord(std::uint32_t number, std::span<const std::uint8_t> record)
{
    // Each read below assigns only on success, so fields past the end of a short record keep these
    // reset values.
    Reset();
    SetNumber(number);
    TagRecordReader in(record);
    std::uint16_t key = 0;
    std::uint8_t byte = 0;
    // Without the key word there is nothing to read. The stored key is not used, and the tag keeps
    // the number passed in.
    if (!in.Word(key))
        return in.Result();
    if (in.Byte(byte))
        SetFlags(byte);
    if (in.Byte(byte))
        SetRefreshByte(byte);
    in.Long(internalA_);
    in.Long(internalB_);
    in.Byte(alarmCode_);
    if (in.Byte(byte))
        SetFrequency(byte);
    in.Address(*this, 0);
    std::string text;
    // The stored name may be one character longer than a name can be.
    if (in.Text(text, kMaxTagName + 1, kMaxTagName))
        SetName(text);
    in.Text(status_[0], kMaxStatusText, kMaxStatusText);
    in.Text(status_[1], kMaxStatusText, kMaxStatusText);
    // The flags just read decide whether input 2 and its texts follow, as in PackRecord.
    if (GetFlags() & kDtagSecondInput) {
        in.Address(*this, 1);
        in.Text(status_[2], kMaxStatusText, kMaxStatusText);
        in.Text(status_[3], kMaxStatusText, kMaxStatusText);
    } else {
        // Without a second input, address 1 is set to a single zero byte of kind kAddressNone.
        const std::uint8_t zero = 0;
        SetAddress(1, &zero, 1, kAddressNone);
    }
    // Output and channels come last in the record and are read only when everything before them
    // was read.
    if (in.Failed())
        return in.Result();

    in.Output(*this);
    in.Channels(*this, kChannelAddresses);
    return in.Result();
}

bool dtag::Write(std::uint32_t number)
{
    return WriteTagRecord(*this, kDigitalTable, number);
}

bool dtag::Read(std::int32_t number)
{
    return ReadTagRecord(*this, kDigitalTable, number);
}

bool dtag::Delete()
{
    // The table helper returns 0 on success.
    return DeleteTagTableRecord(kDigitalTable, GetNumber()) == 0;
}

int dtag::GetColumnTitle(std::string& title, int column) const
{
    return ColumnTitle(kColumnTitles, title, column);
}

int dtag::GetColumnText(std::string& text, int column)
{
    switch (column) {
    case 0: {
        std::string name;
        // The name comes from the registry rather than the tag, and stays empty when the registry
        // cannot be opened.
        if (tagregistry* registry = OpenTagRegistry(true))
            registry->GetName(GetNumber(), name);
        return ColumnText(text, name);
    }
    case 1:
    case 3:
    case 5:
        // Columns 1, 3 and 5 give addresses 0, 1 and 2, that is input 1, input 2 and the output;
        // the channel columns 2, 4 and 6 map the same way.
        return ColumnText(text, FormatTagAddress(*this, (column - 1) / 2, 'B'));
    case 2:
    case 4:
    case 6:
        return ColumnText(text, AddressChannelText(*this, (column - 2) / 2));
    case 7:
        return ColumnText(text, YesNoText(IsRecipeTag()));
    case 8:
        return ColumnText(text, RefreshText(GetRefresh()));
    case 9:
        return ColumnText(text, FrequencyText(GetFrequency()));
    case 10:
        return ColumnText(text, YesNoText(GetReadAfterWrite() != 0));
    case 11:
        // Status 0 is shown whole; statuses 1 to 3 are cut to 11 characters.
        return ColumnText(text, status_[0]);
    case 13:
    case 15:
    case 17:
        // (13 - 11) / 2 = 1, so columns 13, 15 and 17 give statuses 1, 2 and 3.
        return ColumnText(text, status_[static_cast<std::size_t>((column - 11) / 2)].substr(0, kShortStatusColumn));
    case 12:
    case 14:
    case 16:
    case 18:
        // (12 - 12) / 2 = 0 up to (18 - 12) / 2 = 3: the alarm of statuses 0 to 3.
        return ColumnText(text, YesNoText(IsStatusAlarmOn((column - 12) / 2)));
    case 19:
        return ColumnText(text, YesNoText(IsEventTag()));
    case 20:
        return ColumnText(text, YesNoText(PrintsAlarms()));
    default:
        // Columns outside 0-20 get empty text.
        return ColumnText(text, {});
    }
}

int dtag::GetReportColumnText(std::string& text, int column)
{
    if (column == 13 || column == 15 || column == 17)
        return ColumnText(text, status_[static_cast<std::size_t>((column - 11) / 2)]);
    return GetColumnText(text, column);
}

bool dtag::GetIdRange(std::int32_t& first, std::int32_t& last)
{
    return RegistryIdRange(first, last);
}
