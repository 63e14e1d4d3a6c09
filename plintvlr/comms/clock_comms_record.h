#pragma once
// The clock records of table 8: how the panel reads its date and time from
// the PLC (record 104) and writes its own to the PLC (record 105). 45 bytes:
//
//   0  u16  copy of the key              5  u16  content: 3 date, 6 date and time
//   2  u8   protocol of the channel      7  u16  panel address of the clock data, 491
//   3  u8   action byte (channel rules   9  36   remote address, zero-padded
//           in channel_records.h)
//   4  u8   frequency, in 15 minutes
//
// No record means no clock exchange. Records come from project files,
// conversions and panel databases, so any length is read: as far as it goes
// and at most 45 bytes, the fields it does not reach reading 0.

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

inline constexpr std::size_t kClockRecordLength = 45;
inline constexpr std::size_t kClockAddressAt = 9;
inline constexpr std::size_t kClockAddressField = kClockRecordLength - kClockAddressAt;
inline constexpr std::uint16_t kClockPanelAddress = 491;
inline constexpr std::uint16_t kClockContentDate = 3;
inline constexpr std::uint16_t kClockContentDateAndTime = 6;

// What a clock page shows of a stored record.
struct ClockSettings {
    // 1 channel A, 2 channel B, 0 an action byte that names neither.
    int channel = 0;
    std::uint8_t frequency = 0;
    // Only the content word 6 asks for the time; any other reads as the date alone.
    bool dateAndTime = false;
    // The bytes from offset 9 on, at most 36, none for an address of all
    // zeros; nothing for a record too short to reach them, which leaves the
    // address as it was.
    std::optional<std::vector<std::uint8_t>> address;
};

// The fixed address field has no form of its own for "no address": a field
// of zeros is one, as a record made without an address (or whose address a
// channel change took off) holds it.
bool IsNoClockAddress(std::span<const std::uint8_t> address);

// The stored bytes of record `key` (104 or 105) as its page shows them.
ClockSettings ReadClockSettings(std::uint16_t key, std::span<const std::uint8_t> stored);

// The 45 bytes of record `key` for channel 1 or 2. The action byte names
// channel B only in a project with a channel table (record 122): without it
// the project has one channel. The address is cut to its 36 bytes.
std::array<std::uint8_t, kClockRecordLength> ClockRecordBytes(std::uint16_t key, int protocol, int channel,
                                                              bool channelTable, std::uint8_t frequency,
                                                              bool dateAndTime,
                                                              std::span<const std::uint8_t> address);
