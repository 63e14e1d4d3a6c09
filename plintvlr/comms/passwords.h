#pragma once
// The passwords record, system record 103 of the project: u16 key copy, then
// four 10-byte slots. A slot holds up to 6 characters padded with spaces, a
// zero byte and three more zero bytes. The Passwords page edits slot 1 (the
// offline password), slot 2 (the graphic page drive-out password) and slot 4
// (the overview drive-out password); slot 3 is carried into the panel
// database and back but edited nowhere, so it is kept as it was read.

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

constexpr std::uint16_t kPasswordsRecordLength = 42;
constexpr int kPasswordSlotCount = 4;
constexpr std::size_t kPasswordSlotLength = 10;
constexpr std::size_t kPasswordLength = 6;

// The password a slot holds: its characters up to the first space or zero
// byte, at most 6, never past the bytes given.
std::string UnpadPassword(std::span<const std::uint8_t> slot);
// The slot of a password: its first 6 characters padded with spaces, then
// four zero bytes.
void PadPassword(std::string_view text, std::span<std::uint8_t, kPasswordSlotLength> slot);

class PasswordsRecord {
public:
    // What is written when the project holds no record: the key and four
    // empty slots (six spaces and four zero bytes each).
    PasswordsRecord();
    // The stored bytes laid over an empty record: a short record leaves the
    // slots it lacks empty; bytes past 42 are ignored.
    explicit PasswordsRecord(std::span<const std::uint8_t> stored);

    // Slots 1-4; any other slot reads empty and takes nothing.
    std::string Password(int slot) const;
    // Stores the text upper-cased and padded.
    void SetPassword(int slot, std::string_view text);

    const std::array<std::uint8_t, kPasswordsRecordLength>& Bytes() const { return bytes_; }

private:
    std::span<std::uint8_t, kPasswordSlotLength> Slot(int slot);

    std::array<std::uint8_t, kPasswordsRecordLength> bytes_{};
};
