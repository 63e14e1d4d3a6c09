/*
 * Reads and writes the system-table records that hold a protocol's advanced settings, and turns
 * addresses, lengths and node ids to and from text. Each record starts with a 16-bit little-endian
 * key and a protocol number. The loaders check that number and a minimum length before reading
 * fields at fixed offsets, and the builders write the same layout back. PendingAdvancedRecord
 * keeps the stored bytes beside an edited image: Load reads both, Replace or MarkForDeletion sets
 * the change, Write puts it through a journal, and Stored makes the image the stored copy.
 */
#include "plintvlr/comms/advanced_records.h"

#include "platform/base/little_endian.h"
#include "plintvlr/comms/port_records.h"
#include "plintvlr/db/adatabase.h"
#include "plintvlr/db/keyed_record_file.h"
#include "plintvlr/db/record_journal.h"

#include <algorithm>
#include <utility>
#include <cstdio>
#include <cstring>

namespace {

// The key sits at offset 0 and the protocol at offset 2, each 16 bits.
constexpr std::size_t kHeaderLength = 4;
// The header, one read/write byte at 4 and a 16-bit name count at 5; the name fields start at 7.
constexpr std::size_t kNodeNetFixedLength = 7;
// Each name field is one byte longer than the longest name, so a name of full length still ends in
// a zero.
constexpr std::size_t kNodeNameField = kNodeNameLength + 1;
// The header plus four 16-bit fields: shared RAM address at 4, IO port at 6, global data address
// at 8 and its length at 10.
constexpr std::size_t kDorvLength = 12;
// The header plus one node id byte at 4.
constexpr std::size_t kHostCommsLength = 5;

// The record's bytes when it belongs to `protocol` and holds at least
// `length` bytes.
bool Holds(std::span<const std::uint8_t> record, int protocol, std::size_t length)
{
    return record.size() >= length && AdvancedRecordProtocol(record) == protocol;
}

RecordBytes Header(std::uint16_t key, int protocol)
{
    RecordBytes bytes;
    AppendLe16(bytes, key);
    AppendLe16(bytes, static_cast<std::uint16_t>(protocol));
    return bytes;
}

}  // namespace

int AdvancedRecordProtocol(std::span<const std::uint8_t> record)
{
    // A record too short for the header gives -1.
    return record.size() < kHeaderLength ? -1 : GetLe16(&record[2]);
}

std::optional<NodeNetSettings> LoadNodeNetSettings(std::span<const std::uint8_t> record)
{
    if (!Holds(record, kProtocolNodeNet, kNodeNetFixedLength))
        return std::nullopt;
    NodeNetSettings settings;
    settings.readWrite = record[4] != 0;
    // Names are read only as far as the record's bytes reach, whatever count it claims: a record
    // with room for three fields that claims five yields three, or fewer if kMaxNodeNames is
    // smaller.
    const std::size_t held = (record.size() - kNodeNetFixedLength) / kNodeNameField;
    const std::size_t count = std::min<std::size_t>({GetLe16(&record[5]), held, kMaxNodeNames});
    for (std::size_t i = 0; i < count; ++i) {
        const auto* name = reinterpret_cast<const char*>(&record[kNodeNetFixedLength + i * kNodeNameField]);
        // strnlen stops at the first zero or at kNodeNameLength, so a field without its zero still
        // gives a bounded name.
        settings.names.emplace_back(name, ::strnlen(name, kNodeNameLength));
    }
    return settings;
}

std::optional<DorvSettings> LoadDorvSettings(std::span<const std::uint8_t> record)
{
    if (!Holds(record, kProtocolDorvCard, kDorvLength))
        return std::nullopt;
    // The IO port at offset 6 is not read; DorvRecord always writes the fixed port there.
    return DorvSettings{GetLe16(&record[4]), GetLe16(&record[8]), GetLe16(&record[10])};
}

std::optional<HostCommsSettings> LoadHostCommsSettings(std::span<const std::uint8_t> record)
{
    if (!Holds(record, kProtocolHostComms, kHostCommsLength))
        return std::nullopt;
    return HostCommsSettings{record[4]};
}

RecordBytes NodeNetRecord(std::uint16_t key, const NodeNetSettings& settings)
{
    const std::size_t count = std::min<std::size_t>(settings.names.size(), kMaxNodeNames);
    RecordBytes bytes = Header(key, kProtocolNodeNet);
    bytes.push_back(settings.readWrite ? 1 : 0);
    AppendLe16(bytes, static_cast<std::uint16_t>(count));
    for (std::size_t i = 0; i < count; ++i) {
        const std::string& name = settings.names[i];
        // A name is cut at kNodeNameLength characters or at an embedded zero, and the zeroed field
        // pads the rest.
        const std::size_t length = std::min(::strnlen(name.c_str(), kNodeNameLength), kNodeNameLength);
        std::uint8_t field[kNodeNameField] = {};
        std::memcpy(field, name.data(), length);
        bytes.insert(bytes.end(), field, field + kNodeNameField);
    }
    return bytes;
}

RecordBytes DorvRecord(std::uint16_t key, const DorvSettings& settings)
{
    RecordBytes bytes = Header(key, kProtocolDorvCard);
    AppendLe16(bytes, settings.sharedRamAddress);
    // The card's IO port cannot be moved.
    AppendLe16(bytes, kDorvIoPort);
    AppendLe16(bytes, settings.globalDataAddress);
    AppendLe16(bytes, settings.globalDataLength);
    return bytes;
}

RecordBytes HostCommsRecord(std::uint16_t key, const HostCommsSettings& settings)
{
    RecordBytes bytes = Header(key, kProtocolHostComms);
    bytes.push_back(settings.nodeId);
    return bytes;
}

namespace {

bool IsBlank(char c)
{
    return c == ' ' || c == '\t';
}

std::string_view SkipBlanks(std::string_view text)
{
    while (!text.empty() && IsBlank(text.front()))
        text.remove_prefix(1);
    return text;
}

int HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// The digits at the start of `text` in `base` (10 or 16), with how many
// there were; the value stops growing past `cap`.
std::pair<unsigned long, std::size_t> LeadingNumber(std::string_view text, int base, unsigned long cap)
{
    unsigned long value = 0;
    std::size_t count = 0;
    for (char c : text) {
        const int digit = HexDigit(c);
        // A hex letter is worth 10 or more, so in base 10 it ends the number like any other
        // character that is not a digit.
        if (digit < 0 || digit >= base)
            break;
        // Clamping at cap + 1 keeps long digit runs from overflowing and still shows the caller
        // the number went past cap: hex "123456" with cap 0xFFFF stops at 0x10000.
        value = std::min(value * static_cast<unsigned long>(base) + static_cast<unsigned long>(digit), cap + 1);
        ++count;
    }
    return {value, count};
}

}  // namespace

std::string AddressText(std::uint16_t address)
{
    char text[16];
    // Pads with zeros to five characters, "0x" included, so 0x1f becomes "0x01f"; zero prints as
    // "00000" because the # flag adds no prefix to zero.
    std::snprintf(text, sizeof text, "%#05x", static_cast<unsigned>(address));
    return text;
}

std::string LengthText(int length)
{
    char text[16];
    // Right-aligned in five columns with a dot after it, so 42 becomes "   42.".
    std::snprintf(text, sizeof text, "%5d.", length);
    return text;
}

std::optional<std::uint16_t> ParseAddressText(std::string_view text)
{
    text = SkipBlanks(text);
    // "0x" is the prefix only when a digit follows it; "0xg" is the number 0.
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X') && HexDigit(text[2]) >= 0)
        text.remove_prefix(2);
    // Only the leading digits count and anything after them is ignored, so "1fz" gives 0x1f; no
    // digits, or a value past 0xFFFF, gives nothing.
    const auto [value, digits] = LeadingNumber(text, 16, 0xFFFF);
    if (digits == 0 || value > 0xFFFF)
        return std::nullopt;
    return static_cast<std::uint16_t>(value);
}

std::optional<std::uint16_t> ParseLengthText(std::string_view text)
{
    text = SkipBlanks(text);
    // One leading plus is allowed; a minus leaves no leading digit, so the text is refused.
    if (!text.empty() && text.front() == '+')
        text.remove_prefix(1);
    // Text after the digits is ignored, so "   42." as LengthText writes it reads back as 42.
    const auto [value, digits] = LeadingNumber(text, 10, kMaxGlobalDataLength);
    if (digits == 0 || value > kMaxGlobalDataLength)
        return std::nullopt;
    return static_cast<std::uint16_t>(value);
}

std::optional<std::uint8_t> ParseNodeIdText(std::string_view text)
{
    text = SkipBlanks(text);
    // Trailing blanks are stripped so the whole-text check below lets them pass; any other
    // trailing character refuses the id, as in "12a" or "1 2".
    while (!text.empty() && IsBlank(text.back()))
        text.remove_suffix(1);
    const auto [value, digits] = LeadingNumber(text, 10, 255);
    if (digits == 0 || digits != text.size() || value > 255)
        return std::nullopt;
    return static_cast<std::uint8_t>(value);
}

void PendingAdvancedRecord::Load(adatabase& db)
{
    // A missing record leaves both the stored copy and the image empty.
    stored_ = ReadSystemRecordBytes(db, key_);
    image_ = stored_.value_or(RecordBytes{});
    state_ = State::Unchanged;
}

void PendingAdvancedRecord::Replace(RecordBytes image)
{
    image_ = std::move(image);
    state_ = State::Write;
}

void PendingAdvancedRecord::MarkForDeletion()
{
    image_.clear();
    state_ = State::Delete;
}

bool PendingAdvancedRecord::Write(RecordJournal& journal) const
{
    // A write whose image matches the stored bytes is skipped and counts as success.
    if (state_ == State::Write && stored_ != image_)
        return journal.Put(kTableSystem, key_, image_) == DF_OK;
    // Deleting a record that was never stored does nothing, and a not-found answer from the
    // journal also counts as success, since the record is gone either way.
    if (state_ == State::Delete && stored_) {
        const int code = journal.Delete(kTableSystem, key_);
        return code == DF_OK || code == DF_NOT_FOUND;
    }
    return true;
}

void PendingAdvancedRecord::Stored()
{
    // The stored copy follows the change and the state returns to Unchanged, so a further Write
    // puts nothing until the next edit.
    if (state_ == State::Write)
        stored_ = image_;
    else if (state_ == State::Delete)
        stored_.reset();
    state_ = State::Unchanged;
}
