#pragma once
// The records that tie the project's elements to the two PLC channels
// (1 "Channel A", 2 "Channel B"), read from whatever bytes a project holds:
// a record shorter than its layout reads as zero-padded.
//
// Record 122, channel table (74 bytes): u16 key, then per channel a row
// {i16 protocol (-1 none), u8 port, char[33] name}. Without it a project has
// one channel: channel A runs the project protocol.
// Records 104 and 105, clock read and write (up to 45 bytes): byte 3 is the
// action byte, 0x21 (read) or 0x25 (write) with the channel - 1 in bits 6-7;
// older records hold 'A' (read) or 'E' (write) for channel A.

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

inline constexpr std::uint16_t kRecClockRead = 104;
inline constexpr std::uint16_t kRecClockWrite = 105;
inline constexpr std::uint16_t kChannelTableLength = 74;
// Protocol names hold 32 characters in record 122 and 31 in record 102.
inline constexpr std::size_t kChannelNameField = 33;
inline constexpr std::size_t kProjectInfoNameAt = 38;
inline constexpr std::size_t kProjectInfoNameField = 32;

struct ChannelRow {
    int protocol = -1;
    int port = 255;
    std::string name;

    friend bool operator==(const ChannelRow&, const ChannelRow&) = default;
};

class ChannelTableRecord {
public:
    ChannelTableRecord() = default;
    explicit ChannelTableRecord(std::span<const std::uint8_t> stored);

    // Channel 1 or 2. A stored protocol outside 0-199 reads as -1.
    const ChannelRow& Row(int channel) const { return rows_[channel == 1 ? 0 : 1]; }
    void SetRow(int channel, ChannelRow row) { rows_[channel == 1 ? 0 : 1] = std::move(row); }

    // The 74 bytes; names cut to 32 characters.
    std::array<std::uint8_t, kChannelTableLength> Bytes() const;

private:
    std::array<ChannelRow, 2> rows_{};
};

// The channel a clock record's action byte names: channel A for 'A' in the
// read record (104) or 'E' in the write record (105), or for bits 6-7 = 0;
// channel B for bits 6-7 = 1; 0 (no channel) for anything else.
int ClockRecordChannel(std::uint16_t key, std::uint8_t actionByte);
// The action byte of a clock record on a channel (1 or 2).
std::uint8_t ClockActionByte(std::uint16_t key, int channel);

// A clock record as stored: its bytes are written back with their length.
class ClockRecord {
public:
    ClockRecord(std::uint16_t key, std::span<const std::uint8_t> stored);

    std::uint16_t Key() const { return key_; }
    // 0 for a record too short to hold the action byte.
    int Channel() const;
    void SetChannel(int channel);
    // The remote address bytes, as far as the record reaches them.
    std::span<const std::uint8_t> Address() const;
    // The record made for another protocol: its protocol byte, and its
    // address zeroed unless it is kept.
    void SetProtocol(int protocol, bool keepAddress);
    const std::vector<std::uint8_t>& Bytes() const { return bytes_; }

private:
    std::uint16_t key_;
    std::vector<std::uint8_t> bytes_;
};

// The ports of both channels made a pair of distinct COM ports, as a panel
// with two channels runs them (channel A's port first); nothing when they
// cannot be made distinct.
std::optional<std::pair<int, int>> DistinctPortPair(int portA, int portB);

// Record 102 with the protocol name at its place: cut to 31 characters and
// a NUL, the rest of the field zeroed. The record is padded to 71 bytes.
std::vector<std::uint8_t> WithProjectInfoName(std::span<const std::uint8_t> record, std::string_view name);
