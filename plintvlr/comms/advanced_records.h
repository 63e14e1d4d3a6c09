#pragma once
// The advanced protocol records of the two PLC channels, system records 123
// (channel A) and 124 (channel B): settings that three protocols carry
// beyond protocol and port. Each begins with the u16 key copy and the u16
// number of the protocol that owns it:
//
// Protocol 68 (node net), 7 + 8 x n bytes: u8 access (0 read only, else
// read / write); u16 n, the number of node names (0 = single node); n names
// of 8 bytes, each NUL-terminated (at most 7 characters).
// Protocol 91 (Dorv card), 12 bytes: u16 shared RAM address; u16 IO port
// address (always 0x3E0); u16 global data address; u16 global data length
// (0 to 128).
// Protocol 80 (host comms), 5 bytes: u8 node id.
//
// The records come from project files and panel databases: a loader reads
// only the bytes it was given and answers nothing (the dialog's defaults)
// for a record that is too short or belongs to another protocol.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

class adatabase;
class RecordJournal;

inline constexpr std::uint16_t kRecAdvancedChannelA = 123;
inline constexpr std::uint16_t kRecAdvancedChannelB = 124;

inline constexpr int kProtocolNodeNet = 68;
inline constexpr int kProtocolHostComms = 80;
inline constexpr int kProtocolDorvCard = 91;

inline constexpr int kMaxNodeNames = 32;
inline constexpr std::size_t kNodeNameLength = 7;
inline constexpr std::uint16_t kDorvIoPort = 0x3E0;
inline constexpr int kMaxGlobalDataLength = 128;

using RecordBytes = std::vector<std::uint8_t>;

// The advanced record of channel 1 or 2.
inline std::uint16_t AdvancedRecordKey(int channel)
{
    return channel == 1 ? kRecAdvancedChannelA : kRecAdvancedChannelB;
}

// The protocol a record belongs to; -1 for one shorter than 4 bytes.
int AdvancedRecordProtocol(std::span<const std::uint8_t> record);

struct NodeNetSettings {
    bool readWrite = false;
    // Empty: a single node.
    std::vector<std::string> names;

    friend bool operator==(const NodeNetSettings&, const NodeNetSettings&) = default;
};

struct DorvSettings {
    std::uint16_t sharedRamAddress = 0;
    std::uint16_t globalDataAddress = 0x100;
    std::uint16_t globalDataLength = 0;

    friend bool operator==(const DorvSettings&, const DorvSettings&) = default;
};

struct HostCommsSettings {
    std::uint8_t nodeId = 0;

    friend bool operator==(const HostCommsSettings&, const HostCommsSettings&) = default;
};

// The names are taken only as far as the record holds them, at most 32; a
// name without a NUL in its 8 bytes is cut to 7 characters.
std::optional<NodeNetSettings> LoadNodeNetSettings(std::span<const std::uint8_t> record);
std::optional<DorvSettings> LoadDorvSettings(std::span<const std::uint8_t> record);
std::optional<HostCommsSettings> LoadHostCommsSettings(std::span<const std::uint8_t> record);

// The record images under `key`. At most 32 names are written, each cut to
// 7 characters.
RecordBytes NodeNetRecord(std::uint16_t key, const NodeNetSettings& settings);
RecordBytes DorvRecord(std::uint16_t key, const DorvSettings& settings);
RecordBytes HostCommsRecord(std::uint16_t key, const HostCommsSettings& settings);

// The texts of the Dorv card dialog: an address as "%#05x" ("0x4000",
// "0x3e0", and "00000" for 0) and the length as "%5d." ("    0.").
std::string AddressText(std::uint16_t address);
std::string LengthText(int length);
// An address typed as hexadecimal: leading blanks, an optional "0x", then
// the digits up to the first character that is not one. Nothing when the
// text holds no hexadecimal number or one above 0xFFFF.
std::optional<std::uint16_t> ParseAddressText(std::string_view text);
// A length typed as a decimal number, ended by its point (or any other
// character after the digits). Nothing outside 0 to 128 or without digits.
std::optional<std::uint16_t> ParseLengthText(std::string_view text);
// A node id: a whole number from 0 to 255, blanks around it allowed.
std::optional<std::uint8_t> ParseNodeIdText(std::string_view text);

// One advanced record as the protocol page holds it until its sheet is
// applied: as stored when the page was set up, an image to write, or to be
// deleted. Nothing reaches the project before Write.
class PendingAdvancedRecord {
public:
    explicit PendingAdvancedRecord(std::uint16_t key) : key_(key) {}

    // Takes the stored record (or its absence) as the unchanged state.
    void Load(adatabase& db);

    // The image the advanced dialog shows: the stored or replaced record;
    // empty when there is none or it is marked for deletion.
    const RecordBytes& Shown() const { return image_; }
    void Replace(RecordBytes image);
    void MarkForDeletion();
    bool IsPending() const { return state_ != State::Unchanged; }

    // Notes the record's write or deletion in the journal of the change it
    // is part of; true when it was noted (or nothing is to be written). It
    // stays pending until Stored: the change may still fail or be taken back.
    bool Write(RecordJournal& journal) const;
    // The change was kept: what the page holds is what is stored.
    void Stored();

private:
    enum class State { Unchanged, Write, Delete };

    std::uint16_t key_;
    State state_ = State::Unchanged;
    RecordBytes image_;
    // What the project held at Load (or the last Commit).
    std::optional<RecordBytes> stored_;
};
