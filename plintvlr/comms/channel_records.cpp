/*
 * Decodes and encodes the records that tie elements to the two channels: the channel table's rows,
 * the channel in a clock record's action byte, and the protocol name in record 102.
 * ChannelTableRecord reads a zero-padded copy of at most 74 bytes into two rows. It writes them
 * back with the key and the normalised protocols. ClockRecord keeps a clock record's bytes at
 * their stored length, so changing its channel, protocol or address touches only bytes the record
 * already has. DistinctPortPair turns the two choosers' ports into two different COM ports for a
 * panel that runs both channels.
 */
#include "plintvlr/comms/channel_records.h"

#include "platform/base/little_endian.h"
#include "plintvlr/comms/clock_comms_record.h"
#include "plintvlr/comms/port_records.h"
#include "plintvlr/db/adatabase.h"

#include <algorithm>

namespace {

// Each row is 36 bytes (2 protocol, 1 port, 33 name) after the 2-byte key. Channel A uses bytes 2
// to 37 and channel B bytes 38 to 73, which ends the table at 74 bytes.
constexpr std::size_t kRowAt[2] = {2, 38};
constexpr std::size_t kProtocolAt = 2;
constexpr std::size_t kActionAt = 3;
constexpr std::uint8_t kClockReadAction = 0x21;
constexpr std::uint8_t kClockWriteAction = 0x25;

// A fixed text field: up to its first NUL, at most `width` bytes.
std::string FieldText(const std::uint8_t* field, std::size_t width)
{
    const std::uint8_t* end = std::find(field, field + width, 0);
    return std::string(field, end);
}

// The text, cut to leave room for the NUL, in a zeroed field.
void PutFieldText(std::uint8_t* field, std::size_t width, std::string_view text)
{
    std::fill_n(field, width, 0);
    std::copy_n(text.begin(), std::min(text.size(), width - 1), field);
}

}  // namespace

ChannelTableRecord::ChannelTableRecord(std::span<const std::uint8_t> stored)
{
    std::array<std::uint8_t, kChannelTableLength> bytes{};
    // A short record is read into zeros and bytes past 74 are ignored, so the rows never read
    // beyond the stored span.
    std::copy_n(stored.begin(), std::min(stored.size(), bytes.size()), bytes.begin());
    for (int i = 0; i < 2; ++i) {
        const std::uint8_t* row = &bytes[kRowAt[i]];
        // The field holds 32 characters and their NUL, as it is written.
        rows_[static_cast<std::size_t>(i)] = ChannelRow{NormalisedProtocol(static_cast<std::int16_t>(GetLe16(row))),
                                                        row[2], FieldText(row + 3, kChannelNameField - 1)};
    }
}

std::array<std::uint8_t, kChannelTableLength> ChannelTableRecord::Bytes() const
{
    std::array<std::uint8_t, kChannelTableLength> bytes{};
    PutLe16(bytes.data(), kRecChannelProtocols);
    for (int i = 0; i < 2; ++i) {
        const ChannelRow& r = rows_[static_cast<std::size_t>(i)];
        std::uint8_t* row = &bytes[kRowAt[i]];
        PutLe16(row, static_cast<std::uint16_t>(NormalisedProtocol(r.protocol)));
        row[2] = static_cast<std::uint8_t>(r.port);
        // Width 33 keeps at most 32 characters and always leaves a NUL, so a longer name is cut.
        PutFieldText(row + 3, kChannelNameField, r.name);
    }
    return bytes;
}

int ClockRecordChannel(std::uint16_t key, std::uint8_t actionByte)
{
    // The letter test must come first: 'A' (0x41) and 'E' (0x45) both have bits 6-7 = 1 and would
    // otherwise read as channel B. Example: 0x21 gives channel 1, 0x61 channel 2 and 0xA1 no
    // channel.
    const std::uint8_t oldLetter = key == kRecClockRead ? 'A' : 'E';
    if (actionByte == oldLetter)
        return 1;
    switch (actionByte >> 6) {
    case 0: return 1;
    case 1: return 2;
    default: return 0;
    }
}

std::uint8_t ClockActionByte(std::uint16_t key, int channel)
{
    const std::uint8_t action = key == kRecClockRead ? kClockReadAction : kClockWriteAction;
    // Example: the read record on channel 2 gives 1 * 64 + 0x21 = 0x61, and on channel 1 it gives
    // 0x21. Any key other than 104 gets the write action.
    return static_cast<std::uint8_t>(((channel - 1) & 3) * 64 + action);
}

ClockRecord::ClockRecord(std::uint16_t key, std::span<const std::uint8_t> stored)
    : key_(key), bytes_(stored.begin(), stored.end())
{
}

int ClockRecord::Channel() const
{
    return bytes_.size() > kActionAt ? ClockRecordChannel(key_, bytes_[kActionAt]) : 0;
}

void ClockRecord::SetChannel(int channel)
{
    if (bytes_.size() > kActionAt)
        bytes_[kActionAt] = ClockActionByte(key_, channel);
}

std::span<const std::uint8_t> ClockRecord::Address() const
{
    // A record of 9 bytes or fewer has no address. A longer one gives every byte from offset 9 to
    // its end, which may be more or fewer than 36.
    if (bytes_.size() <= kClockAddressAt)
        return {};
    return std::span<const std::uint8_t>(bytes_).subspan(kClockAddressAt);
}

void ClockRecord::SetProtocol(int protocol, bool keepAddress)
{
    if (bytes_.size() > kProtocolAt)
        bytes_[kProtocolAt] = static_cast<std::uint8_t>(protocol);
    // Zeroing rather than shortening keeps the stored length, and an all-zero address reads as no
    // address.
    if (!keepAddress && bytes_.size() > kClockAddressAt)
        std::fill(bytes_.begin() + kClockAddressAt, bytes_.end(), 0);
}

std::optional<std::pair<int, int>> DistinctPortPair(int a, int b)
{
    const auto known = [](int port) { return port == kPortCom1 || port == kPortCom2 || port == kPortPc104 ||
                                             port == kPortNone; };
    // Traced: (COM1, PC104) gives (COM1, COM2); (PC104, PC104) gives (COM1, COM2); (none, PC104)
    // gives (COM2, COM1). Both on COM1 or both on COM2 give nothing, and an unknown port A returns
    // both ports unchanged.
    switch (a) {
    case kPortCom1:
        if (b == kPortCom1)
            return std::nullopt;
        return std::pair{a, int{kPortCom2}};
    case kPortCom2:
        if (b == kPortCom2)
            return std::nullopt;
        return std::pair{a, int{kPortCom1}};
    case kPortNone:
    case kPortPc104:
        if (!known(b))
            return std::nullopt;
        if (b == kPortCom1)
            return std::pair{int{kPortCom2}, b};
        if (b == kPortCom2)
            return std::pair{int{kPortCom1}, b};
        // Both on PC104 or without a port: a takes COM1 unless it was
        // without one beside a PC104 channel B.
        if (a == kPortNone && b == kPortPc104)
            return std::pair{int{kPortCom2}, int{kPortCom1}};
        return std::pair{int{kPortCom1}, int{kPortCom2}};
    default:
        return std::pair{a, b};
    }
}

std::vector<std::uint8_t> WithProjectInfoName(std::span<const std::uint8_t> record, std::string_view name)
{
    std::vector<std::uint8_t> bytes(record.begin(), record.end());
    // A record longer than the layout keeps its length and its bytes; only the name field is
    // rewritten.
    if (bytes.size() < kProjectInfoLength)
        bytes.resize(kProjectInfoLength, 0);
    PutFieldText(&bytes[kProjectInfoNameAt], kProjectInfoNameField, name);
    return bytes;
}
