/*
 * Tests the passwords record: two head bytes 67 00, then four 10-byte slots. Each slot holds up to
 * six characters padded with spaces, followed by four zero bytes. UnpadPassword stops at the first
 * space or zero, and after six characters. A record built from stored bytes of any length is
 * brought to the full length, and only slots 1–4 can be read or set. SetPassword pads, upper-cases
 * and cuts at six characters.
 */
#include "plintvlr/comms/passwords.h"

#include "plintvlr/db/tests/hex_bytes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

// Copies the record's bytes so comparisons print as byte vectors.
Bytes Held(const PasswordsRecord& record)
{
    return Bytes(record.Bytes().begin(), record.Bytes().end());
}

// One empty slot: six spaces, then four zero bytes.
const std::string kEmptySlot = "20 20 20 20 20 20 00 00 00 00 ";

TEST(Passwords, ASlotReadsUpToItsFirstSpaceOrZeroAndNoFurtherThanSixCharacters)
{
    const struct {
        const char* slot;
        const char* text;
    } cases[] = {
        {"31 32 20 20 20 20 00 00 00 00", "12"},
        {"31 20 32 20 20 20 00 00 00 00", "1"},   // a space between two digits
        {"00 31 32 20 20 20 00 00 00 00", ""},    // a zero first
        {"20 20 20 20 20 20 20 20 20 00", ""},    // a new project's nine blanks
        {"31 32 33 34 35 36 37 38 39 00", "123456"},
        {"41 BF 01 7E 20", "A\xBF\x01~"},         // whatever its characters are
        {"31 32", "12"},                          // cut short: only what is there
        {"", ""},
    };
    for (const auto& c : cases) {
        const Bytes slot = HexVector(c.slot);
        EXPECT_EQ(UnpadPassword(slot), c.text) << c.slot;
    }
}

TEST(Passwords, ARecordTheProjectLacksHasFourEmptySlots)
{
    // A default record is 2 + 4*10 = 42 bytes.
    EXPECT_EQ(Held(PasswordsRecord()), HexVector("67 00 " + kEmptySlot + kEmptySlot + kEmptySlot + kEmptySlot));
    // Slots 0 and 5 lie outside 1–4 and read empty.
    for (int slot = 0; slot <= 5; ++slot)
        EXPECT_EQ(PasswordsRecord().Password(slot), "") << slot;
}

TEST(Passwords, EditedSlotsArePaddedAndUpperCasedAndSlotThreeKeepsWhatItHeld)
{
    const Bytes stored = HexVector("67 00 " + kEmptySlot + kEmptySlot + "37 37 37 37 37 37 00 00 00 00 " + kEmptySlot);
    PasswordsRecord record(stored);
    EXPECT_EQ(record.Password(3), "777777");
    record.SetPassword(1, "12");
    // "ab1234567" is stored as "AB1234": upper-cased and cut to six characters.
    record.SetPassword(2, "ab1234567");
    // An empty password leaves the slot as six spaces and four zeros.
    record.SetPassword(4, "");
    // Slots 0 and 5 leave every byte unchanged.
    record.SetPassword(0, "99");  // no such slot
    record.SetPassword(5, "99");
    EXPECT_EQ(Held(record), HexVector("67 00 31 32 20 20 20 20 00 00 00 00 41 42 31 32 33 34 00 00 00 00 "
                                      "37 37 37 37 37 37 00 00 00 00 " + kEmptySlot));
    EXPECT_EQ(record.Password(2), "AB1234");
}

TEST(Passwords, AShortRecordLeavesTheSlotsItLacksEmptyAndALongOneIsCut)
{
    // The key and slot 1 whole, slot 2 cut after two characters.
    PasswordsRecord shortRecord(HexVector("67 00 35 35 20 20 20 20 00 00 00 00 36 36"));
    EXPECT_EQ(shortRecord.Password(1), "55");
    EXPECT_EQ(shortRecord.Password(2), "66");
    EXPECT_EQ(shortRecord.Password(3), "");
    // Slot 2 keeps its two stored bytes, and the rest of it and slots 3 and 4 are filled from the
    // empty-slot pattern.
    EXPECT_EQ(Held(shortRecord), HexVector("67 00 35 35 20 20 20 20 00 00 00 00 36 36 20 20 20 20 00 00 00 00 " +
                                           kEmptySlot + kEmptySlot));
    Bytes longRecord = Held(PasswordsRecord());
    // The bytes past 42 (0xEE) are dropped.
    longRecord.resize(60, 0xEE);
    EXPECT_EQ(Held(PasswordsRecord(longRecord)), Held(PasswordsRecord()));
}

}  // namespace
