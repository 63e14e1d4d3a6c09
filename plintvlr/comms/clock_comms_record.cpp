/*
 * Reads a stored clock record into what its page shows, and builds a fresh 45-byte record from the
 * page's values. Reading copies at most 45 bytes into zeros, so any stored length works. The
 * address is taken from the stored bytes alone, which tells a record that reaches offset 9 from
 * one that does not. Building sets every field from its arguments, with the channel in the action
 * byte.
 */
#include "plintvlr/comms/clock_comms_record.h"

#include "plintvlr/comms/channel_records.h"

#include "platform/base/little_endian.h"

#include <algorithm>

namespace {

constexpr std::size_t kActionAt = 3;
constexpr std::size_t kFrequencyAt = 4;
constexpr std::size_t kContentAt = 5;
constexpr std::size_t kPanelAddressAt = 7;

}  // namespace

// The key passed in decides how the action byte is read; the stored key bytes 0-1 are not checked.
ClockSettings ReadClockSettings(std::uint16_t key, std::span<const std::uint8_t> stored)
{
    const std::span<const std::uint8_t> kept = stored.first(std::min(stored.size(), kClockRecordLength));
    std::array<std::uint8_t, kClockRecordLength> bytes{};
    std::copy(kept.begin(), kept.end(), bytes.begin());
    ClockSettings settings;
    settings.channel = ClockRecordChannel(key, bytes[kActionAt]);
    settings.frequency = bytes[kFrequencyAt];
    settings.dateAndTime = GetLe16(&bytes[kContentAt]) == kClockContentDateAndTime;
    // A record of exactly 9 bytes gives an empty address, which counts as none. One of 8 bytes or
    // fewer leaves the address unset.
    if (kept.size() >= kClockAddressAt) {
        const std::span<const std::uint8_t> address = kept.subspan(kClockAddressAt);
        settings.address.emplace();
        if (!IsNoClockAddress(address))
            settings.address->assign(address.begin(), address.end());
    }
    return settings;
}

bool IsNoClockAddress(std::span<const std::uint8_t> address)
{
    return std::all_of(address.begin(), address.end(), [](std::uint8_t b) { return b == 0; });
}

std::array<std::uint8_t, kClockRecordLength> ClockRecordBytes(std::uint16_t key, int protocol, int channel,
                                                              bool channelTable, std::uint8_t frequency,
                                                              bool dateAndTime,
                                                              std::span<const std::uint8_t> address)
{
    std::array<std::uint8_t, kClockRecordLength> bytes{};
    PutLe16(bytes.data(), key);
    bytes[2] = static_cast<std::uint8_t>(protocol);
    // Without a channel table the byte always names channel A, whatever channel is passed.
    bytes[kActionAt] = ClockActionByte(key, channelTable ? channel : 1);
    bytes[kFrequencyAt] = frequency;
    PutLe16(&bytes[kContentAt], dateAndTime ? kClockContentDateAndTime : kClockContentDate);
    PutLe16(&bytes[kPanelAddressAt], kClockPanelAddress);
    // A shorter address leaves the rest of the 36 bytes zero.
    std::copy_n(address.begin(), std::min(address.size(), kClockAddressField), bytes.begin() + kClockAddressAt);
    return bytes;
}
