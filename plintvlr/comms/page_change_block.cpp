/*
 * Reads and builds a text panel's stored page-change blocks. Reading keeps at most 50 bytes,
 * decodes the channel from the type byte at offset 8, and takes every byte after the header as the
 * address. Building fills the fixed fields and copies in the address. PageChangeListBlock cuts the
 * 50-byte form down to the header plus the formatted address.
 */
#include "plintvlr/comms/page_change_block.h"

#include "plintvlr/comms/channel_records.h"

#include "platform/base/little_endian.h"

#include <algorithm>

namespace {

constexpr std::size_t kTypeAt = 8;
constexpr std::uint8_t kReadDisplayPage = 0x22;
constexpr std::uint8_t kWriteData = 0x25;
constexpr std::uint8_t kOneSecond = 1;
constexpr std::uint8_t kClearedOption = 'E';

}  // namespace

PageChangeSettings ReadPageChangeSettings(bool readPage, std::span<const std::uint8_t> stored)
{
    PageChangeSettings settings;
    const std::span<const std::uint8_t> kept = stored.first(std::min(stored.size(), kPageChangeBlockLength));
    // A block shorter than 9 bytes has no type byte, so it reads as channel 0 with an empty
    // address.
    if (kept.size() <= kTypeAt)
        return settings;
    // The blocks name their channel as the clock records do, read and write alike.
    settings.channel = ClockRecordChannel(readPage ? kRecClockRead : kRecClockWrite, kept[kTypeAt]);
    // A block that ends at or before the header leaves the address empty.
    if (kept.size() > cbClass::kHeaderSize)
        settings.address.assign(kept.begin() + cbClass::kHeaderSize, kept.end());
    return settings;
}

std::array<std::uint8_t, kPageChangeBlockLength> PageChangeBlockBytes(bool readPage, int protocol, int channel,
                                                                       std::span<const std::uint8_t> address)
{
    std::array<std::uint8_t, kPageChangeBlockLength> bytes{};
    PutLe16(bytes.data(), PageChangeBlockNumber(readPage));
    bytes[2] = static_cast<std::uint8_t>(protocol);
    bytes[3] = 0;
    std::fill_n(bytes.begin() + 4, 4, kClearedOption);
    // The base code gains 64 for each channel above 1. A Read block on channel 2 gets 0x22 + 64 =
    // 0x62; on channel 1 it stays 0x22.
    bytes[kTypeAt] = static_cast<std::uint8_t>((readPage ? kReadDisplayPage : kWriteData) + ((channel - 1) & 3) * 64);
    bytes[9] = kOneSecond;
    // The Read block moves 2 registers into panel register 1. The Write block moves 1 register
    // from panel register 501.
    PutLe16(&bytes[10], readPage ? 2 : 1);
    PutLe16(&bytes[12], readPage ? 1 : 501);
    // Address bytes past 36 are dropped; a shorter address leaves the rest of the block zero.
    std::copy_n(address.begin(), std::min(address.size(), cbClass::kMaxAddressBytes),
                bytes.begin() + cbClass::kHeaderSize);
    return bytes;
}

cbClass PageChangeListBlock(std::span<const std::uint8_t, kPageChangeBlockLength> stored, std::size_t addressLength)
{
    // For example, a 6-byte address gives a 14 + 6 = 20 byte block, and an address length above 36
    // is capped at 36.
    return cbClass(stored.first(cbClass::kHeaderSize + std::min(addressLength, cbClass::kMaxAddressBytes)));
}
