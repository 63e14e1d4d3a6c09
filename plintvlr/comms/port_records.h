#pragma once
// The system records of the panel's ports, read from whatever bytes a
// project holds: a record shorter than its layout reads as if padded with
// zeros, bytes past the layout are not kept, and writing gives the whole
// layout. Projects come from older conversions and from databases taken out
// of panels, so nothing here trusts a length or a value.
//
// Record 100, port settings (12 bytes): u16 key; the COM1 group at 2..5 and
// the COM2 group at 6..9, each {baud, parity, stop bits, data bits} codes;
// u16 at 10 the channel A protocol (0xFFFF none).
// Record 120, connection (4 bytes): u16 key; u8 index 0 RS232, 1 RS485
// four-wire (or plain RS485 on text panels), 2 RS485 two-wire; u8 0. It
// exists only while the index is not 0.

#include "plintvlr/comms/serial_codes.h"

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

class adatabase;

inline constexpr std::uint16_t kRecConnection = 120;
inline constexpr std::uint16_t kPortSettingsLength = 12;
inline constexpr std::uint16_t kConnectionLength = 4;

// Protocols are numbered 0-199; anything else a record holds means none.
inline constexpr int kNoProtocol = -1;
int NormalisedProtocol(int stored);

// Panel port codes of the channel records.
enum : int {
    kPortCom1 = 0,
    kPortCom2 = 1,
    kPortPc104 = 32,
    kPortNone = 255,
};

// The stored bytes of a system record (table 8), whatever its length;
// nothing when it is absent or cannot be read.
std::optional<std::vector<std::uint8_t>> ReadSystemRecordBytes(adatabase& db, std::uint16_t key);

class PortSettingsRecord {
public:
    // What a new project holds: 8, 1, 1, 3 in both groups (19200 baud, no
    // parity, one stop bit, eight data bits) and no protocol.
    PortSettingsRecord();
    explicit PortSettingsRecord(std::span<const std::uint8_t> stored);

    // Group 0 is COM1, group 1 COM2.
    SerialCodes Group(int group) const;
    void SetGroup(int group, const SerialCodes& codes);
    // The protocol word as a protocol number, -1 for none.
    int Protocol() const;
    void SetProtocol(int protocol);

    const std::array<std::uint8_t, kPortSettingsLength>& Bytes() const { return bytes_; }

private:
    std::array<std::uint8_t, kPortSettingsLength> bytes_{};
};

class ConnectionRecord {
public:
    ConnectionRecord();
    explicit ConnectionRecord(std::span<const std::uint8_t> stored);

    int Index() const { return bytes_[2]; }
    void SetIndex(int index);

    const std::array<std::uint8_t, kConnectionLength>& Bytes() const { return bytes_; }

private:
    std::array<std::uint8_t, kConnectionLength> bytes_{};
};
