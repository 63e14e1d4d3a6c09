/*
 * Converts password text to and from 10-byte slots and keeps the passwords record as a 42-byte
 * array: a two-byte key, then slots 1-4 at bytes 2, 12, 22 and 32. SetPassword and Password go
 * through PadPassword and UnpadPassword.
 */
#include "plintvlr/comms/passwords.h"

#include "platform/base/little_endian.h"
#include "plintvlr/db/adatabase.h"

#include <algorithm>
#include <cctype>

std::string UnpadPassword(std::span<const std::uint8_t> slot)
{
    std::string text;
    // Stops at the first space or zero byte, so padding never reads back as characters.
    for (std::size_t i = 0; i < slot.size() && i < kPasswordLength; ++i) {
        if (slot[i] == ' ' || slot[i] == 0)
            break;
        text += static_cast<char>(slot[i]);
    }
    return text;
}

void PadPassword(std::string_view text, std::span<std::uint8_t, kPasswordSlotLength> slot)
{
    // Zeroing first leaves bytes 6-9 zero; "AB" becomes A, B, four spaces, four zeros.
    std::fill(slot.begin(), slot.end(), std::uint8_t{0});
    for (std::size_t i = 0; i < kPasswordLength; ++i)
        slot[i] = i < text.size() ? static_cast<std::uint8_t>(text[i]) : static_cast<std::uint8_t>(' ');
}

PasswordsRecord::PasswordsRecord()
{
    PutLe16(bytes_.data(), kRecPasswords);
    for (int slot = 1; slot <= kPasswordSlotCount; ++slot)
        PadPassword({}, Slot(slot));
}

PasswordsRecord::PasswordsRecord(std::span<const std::uint8_t> stored) : PasswordsRecord()
{
    std::copy_n(stored.begin(), std::min(stored.size(), bytes_.size()), bytes_.begin());
}

std::span<std::uint8_t, kPasswordSlotLength> PasswordsRecord::Slot(int slot)
{
    // Slot 4 starts at 2 + 10 * 3 = 32 and ends at byte 42, the record's end.
    return std::span<std::uint8_t, kPasswordSlotLength>(bytes_.data() + 2 + kPasswordSlotLength * (slot - 1),
                                                        kPasswordSlotLength);
}

std::string PasswordsRecord::Password(int slot) const
{
    if (slot < 1 || slot > kPasswordSlotCount)
        return {};
    return UnpadPassword(std::span(bytes_).subspan(2 + kPasswordSlotLength * static_cast<std::size_t>(slot - 1),
                                                   kPasswordSlotLength));
}

void PasswordsRecord::SetPassword(int slot, std::string_view text)
{
    if (slot < 1 || slot > kPasswordSlotCount)
        return;
    // Cut before upper-casing, so "abc123x" is stored as ABC123.
    std::string upper(text.substr(0, kPasswordLength));
    for (char& c : upper)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    PadPassword(upper, Slot(slot));
}
