/*
 * Describes communications blocks for project table 3. A block type list maps type indexes to
 * codes and display texts. cbClass turns the 14-byte header and the trailing address bytes into
 * fields, writes them back in the same order, and gives browser and report texts from them. CbList
 * loads, updates and numbers the project's blocks. The type byte's low six bits and the panel
 * address's bit 15 are split and joined by masks shared across the type, channel and column
 * methods.
 */
#include "plintvlr/db/cb_class.h"

#include "plintvlr/db/project_uses.h"
#include "platform/base/little_endian.h"
#include "plintvlr/db/adatabase.h"
#include "plintvlr/db/db_string_ids.h"
#include "plintvlr/db/frequency_codes.h"
#include "plintvlr/db/plc_address.h"

#include <algorithm>
#include <set>
#include <cstring>

namespace {

struct BlockType {
    std::uint8_t code;
    int text;
};

// The index into this list is the type index used by SetTypeIndex; the order must match the type
// list.
constexpr std::array<BlockType, cbClass::kTypeCount> kBlockTypes = {{
    {0x00, kStrBlockInactive},
    {0x21, kStrBlockRead},
    {0x22, kStrBlockReadDisp},
    {0x23, kStrBlockReadDispPrint},
    {0x24, kStrBlockTextActivated},
    {0x25, kStrBlockWriteData},
    {0x34, kStrBlockOpWrite},
}};

// Masks off the channel bits 6-7 of a type byte, leaving the type code.
constexpr std::uint8_t kCodeBits = 0x3F;
constexpr std::uint16_t kBitAddress = 0x8000;
// Options 2-5 start at this letter, while option 1 starts at 0.
constexpr std::uint8_t kOptionDefault = 'E';

}  // namespace

std::uint8_t CommsBlockTypeCode(int index)
{
    if (index < 0 || index >= cbClass::kTypeCount)
        return 0;
    return kBlockTypes[static_cast<std::size_t>(index)].code;
}

std::string CommsBlockTypeText(std::uint8_t typeByte)
{
    // The channel bits are dropped first: 0x62 gives code 0x22, the read and display type. A code
    // not in the list shows as inactive.
    const std::uint8_t code = typeByte & kCodeBits;
    for (const BlockType& type : kBlockTypes)
        if (type.code == code)
            return DbText(type.text);
    return DbText(kStrBlockInactive);
}

std::string CommsBlockFrequencyText(std::uint8_t code)
{
    // Blocks show no text for the internal frequency, and "0s" for a code
    // that is none of the list's.
    if (code == kFrequencyInternal)
        return {};
    return FrequencyText(FrequencyPosition(code) < 0 ? 0 : code);
}

cbClass::cbClass(std::uint16_t number)
{
    Clear();
    number_ = number;
}

cbClass::cbClass(std::span<const std::uint8_t> record)
{
    // Clearing first means a record that fails the size check leaves an empty block.
    Clear();
    if (!IsStoredRecord(record))
        return;
    const std::uint8_t* p = record.data();
    number_ = GetLe16(p);
    protocol_ = p[2];
    std::copy(p + 3, p + 8, options_.begin());
    type_ = p[8];
    frequency_ = p[9];
    points_ = GetLe16(p + 10);
    panelAddress_ = GetLe16(p + 12);
    // Everything after the 14 header bytes is the remote address, so its length comes from the
    // record's length.
    SetRemoteAddress(record.subspan(kHeaderSize));
}

void cbClass::Clear()
{
    number_ = 0;
    protocol_ = 0;
    options_ = {0, kOptionDefault, kOptionDefault, kOptionDefault, kOptionDefault};
    type_ = 0;
    frequency_ = 0;
    points_ = 0;
    panelAddress_ = 0;
    remote_.fill(0);
    addressLength_ = 0;
}

void cbClass::SetPanelAddress(std::uint16_t number, bool isRegister)
{
    // Bit 15 of the given number is dropped: 0x8005 stored as a register gives 0x0005, and as a
    // bit gives 0x8005.
    panelAddress_ = static_cast<std::uint16_t>((number & ~kBitAddress) | (isRegister ? 0 : kBitAddress));
}

void cbClass::SetRemoteAddress(std::span<const std::uint8_t> bytes)
{
    remote_.fill(0);
    const std::size_t n = std::min(bytes.size(), kMaxAddressBytes);
    std::copy_n(bytes.begin(), n, remote_.begin());
    addressLength_ = static_cast<int>(n);
}

bool cbClass::ParseRemoteAddress(std::string_view text, int protocol)
{
    addressLength_ = ParsePlcAddress(text, remote_, protocol);
    return addressLength_ >= 0;
}

void cbClass::SetTypeIndex(int index, int channelBits)
{
    // Index 2 (code 0x22) with channel bits 1 gives 0x40 | 0x22 = 0x62.
    type_ = static_cast<std::uint8_t>(((channelBits & 3) << 6) | CommsBlockTypeCode(index));
}

void cbClass::SetFrequencyIndex(int index)
{
    frequency_ = FrequencyCodeAt(index);
}

bool cbClass::IsTypeLetter(std::uint8_t type)
{
    return type == ' ' || type == 'T' || (type >= 'A' && type <= 'E');
}

bool cbClass::IsOnChannel(int channel) const
{
    if (IsTypeLetter(type_))
        return channel == 1;
    // The top two bits plus 1 give the channel: 0x62 >> 6 = 1, which is channel 2.
    return (type_ >> 6) + 1 == channel;
}

void cbClass::SetChannel(int channel)
{
    // A letter less 0x20 gives its code: 'T' (0x54) gives 0x34 and ' ' gives 0x00. With 'T' and
    // channel 2 the byte becomes 0x40 | 0x34 = 0x74.
    const std::uint8_t code = IsTypeLetter(type_) ? static_cast<std::uint8_t>(type_ - 0x20) : (type_ & kCodeBits);
    type_ = static_cast<std::uint8_t>((((channel - 1) & 3) << 6) | (code & kCodeBits));
}

std::vector<std::uint8_t> cbClass::GetRecord() const
{
    // A length left negative by a text that did not parse stores no address
    // bytes rather than a record that is cut into its own header.
    const std::size_t n = static_cast<std::size_t>(std::clamp(addressLength_, 0, static_cast<int>(kMaxAddressBytes)));
    std::vector<std::uint8_t> record;
    record.reserve(kHeaderSize + n);
    // The fields go out in the stored layout: 2 + 1 + 5 + 1 + 1 + 2 + 2 = 14 header bytes.
    AppendLe16(record, number_);
    record.push_back(protocol_);
    record.insert(record.end(), options_.begin(), options_.end());
    record.push_back(type_);
    record.push_back(frequency_);
    AppendLe16(record, points_);
    AppendLe16(record, panelAddress_);
    record.insert(record.end(), remote_.begin(), remote_.begin() + static_cast<std::ptrdiff_t>(n));
    return record;
}

int cbClass::Write(adatabase& db) const
{
    const std::vector<std::uint8_t> record = GetRecord();
    // The record is at most 50 bytes, so its length fits the 16-bit size.
    return db.PutCommsBlock(number_, record.data(), static_cast<std::uint16_t>(record.size()));
}

std::string cbClass::GetColumnTitle(int column) const
{
    static constexpr std::array<int, kColumnCount> kTitles = {
        kStrColNumber,        kStrColRemoteAddr,  kStrColInp1Channel, kStrColRegisterOrBit,
        kStrColQuellstorAddr, kStrColNumOfPoints, kStrColBlockType,   kStrColFrequency,
    };
    if (column < 0 || column >= kColumnCount)
        return {};
    return DbText(kTitles[static_cast<std::size_t>(column)]);
}

std::string cbClass::GetColumnText(int column) const
{
    switch (column) {
    case 0:
        return std::to_string(number_);
    case 1: {
        const std::size_t n = static_cast<std::size_t>(std::clamp(addressLength_, 0, static_cast<int>(kMaxAddressBytes)));
        // A block without address bytes has no address: the protocol's
        // layout over nothing would show one that is not there.
        if (n == 0)
            return {};
        return FormatPlcAddress(std::span<const std::uint8_t>(remote_.data(), n), protocol_);
    }
    case 2:
        if (IsTypeLetter(type_))
            return {};
        // Channel bits 2 and 3 show no text, and neither do type letters.
        switch (type_ >> 6) {
        case 0:
            return DbText(kStrChannelA);
        case 1:
            return DbText(kStrChannelB);
        default:
            return {};
        }
    case 3:
        // Panel address 0x8005 shows as "B", a tab and "5", which fills two report columns.
        return std::string((panelAddress_ & kBitAddress) ? "B" : "R") + "\t" +
               std::to_string(panelAddress_ & ~kBitAddress);
    case 4:
        return std::to_string(points_);
    case 5:
        return CommsBlockTypeText(type_);
    case 6:
        return CommsBlockFrequencyText(frequency_);
    default:
        return {};
    }
}

std::string cbClass::GetRowText() const
{
    // Column 3 holds two report columns, so seven texts make eight fields.
    std::string row;
    for (int column = 0; column < kColumnCount - 1; ++column)
        row += GetColumnText(column) + "\t";
    // The tab after the last text is overwritten by the line feed.
    row.back() = '\n';
    return row;
}

int CbList::Load(adatabase& db)
{
    LoadRecords(db, kTableCommsBlocks, cbClass::kMaxRecordSize, [this](std::span<const std::uint8_t> record) {
        if (cbClass::IsStoredRecord(record))
            Add(cbClass(record));
    });
    // The result is 1 whatever the load found.
    return 1;
}

bool CbList::Detach(std::uint16_t number)
{
    auto it = FindIt(number);
    if (it == records_.end())
        return false;
    records_.erase(it);
    return true;
}

int CbList::Update(adatabase& db, const cbClass& block)
{
    const int code = block.Write(db);
    // A failed write returns before the list is touched, so the list keeps matching what was
    // stored.
    if (code != DF_OK)
        return code;
    if (cbClass* held = Find(block.GetNumber()))
        *held = block;
    else
        Add(block);
    return code;
}

CbList& GetCbList()
{
    // Created on first call and shared by every caller after that.
    static CbList list;
    return list;
}

int CbList::NextFreeNumber() const
{
    const std::set<std::uint32_t> referenced = ReferencedNumbers(UseKind::CommsBlock);
    int number = 1;
    // Blocks 1 and 2 with number 3 still referenced give 4.
    while (Contains(static_cast<std::uint16_t>(number)) || referenced.contains(static_cast<std::uint32_t>(number)))
        ++number;
    return number;
}
