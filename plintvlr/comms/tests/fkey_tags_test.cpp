/*
 * Tests the function-key tag record, a fixed-length byte array whose first byte is 0x7D and whose
 * byte 2 is a mask. From offset 3 it holds one little-endian 16-bit tag word for each of keys 1 to
 * 8. SetFKeyTag writes a key's word and sets or clears that key's mask bit, and GetFKeyTag returns
 * the word only while the bit is set. WriteFunctionKeyLine appends a report line through the
 * caller's name lookup. The fixture test stores the record in a project and reads it back
 * unchanged.
 */
#include "plintvlr/comms/fkey_tags.h"

#include "plintvlr/db/tests/project_fixture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

class FKeyTagsTest : public ProjectFixture {};

// Copies exactly kFKeyTagsLength bytes so that failures compare and print as byte vectors.
Bytes Held(const FKeyTagsRecord& record)
{
    return Bytes(record, record + kFKeyTagsLength);
}

TEST(FKeyTags, AFreshRecordIsZerosWithItsKey)
{
    FKeyTagsRecord record;
    // Filling with 0xAA first shows that InitFKeyTagsRecord sets every byte itself.
    std::memset(record, 0xAA, sizeof record);
    InitFKeyTagsRecord(record);
    Bytes expected(kFKeyTagsLength, 0);
    expected[0] = 0x7D;
    EXPECT_EQ(Held(record), expected);
}

TEST(FKeyTags, KeysOneToEightOnlyAndTheMaskFollowsTheTag)
{
    struct Case {
        int key;
        std::uint16_t tag;
        std::uint8_t mask;       // after the set
        std::size_t offset;      // where the tag word lands; 0 = nowhere
        std::uint16_t readBack;  // GetFKeyTag afterwards
    };
    // A key's word sits at offset 1 + 2*key (key 4 gives 9) and its mask bit is 1 << (key-1) (key
    // 4 gives 0x08). Keys 0, 9 and -1 change nothing and read back 0.
    const Case cases[] = {
        {1, 0x0005, 0x01, 3, 0x0005},  {8, 0x8003, 0x80, 17, 0x8003}, {4, 0xC012, 0x08, 9, 0xC012},
        {0, 0x0005, 0x00, 0, 0},       {9, 0x0005, 0x00, 0, 0},       {-1, 0x0005, 0x00, 0, 0},
        {2, 0x0000, 0x00, 5, 0},  // a key without a tag
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        FKeyTagsRecord record;
        InitFKeyTagsRecord(record);
        SetFKeyTag(record, c.key, c.tag);
        EXPECT_EQ(record[2], c.mask);
        Bytes expected(kFKeyTagsLength, 0);
        expected[0] = 0x7D;
        expected[2] = c.mask;
        // An offset of 0 means no word was written; a tag is stored low byte first.
        if (c.offset) {
            expected[c.offset] = static_cast<std::uint8_t>(c.tag);
            expected[c.offset + 1] = static_cast<std::uint8_t>(c.tag >> 8);
        }
        EXPECT_EQ(Held(record), expected);
        EXPECT_EQ(GetFKeyTag(record, c.key), c.readBack);
    }
}

TEST(FKeyTags, ATagWhoseMaskBitIsClearIsNone)
{
    FKeyTagsRecord record;
    InitFKeyTagsRecord(record);
    SetFKeyTag(record, 3, 0x0007);
    SetFKeyTag(record, 3, 0);
    EXPECT_EQ(GetFKeyTag(record, 3), 0);
    // Offset 7 is the low byte of key 3's word; with key 3's mask bit clear, the read still gives
    // 0.
    record[7] = 0x07;  // a word stored without its bit
    EXPECT_EQ(GetFKeyTag(record, 3), 0);
}

TEST(FKeyTags, FunctionKeyLines)
{
    FKeyTagsRecord record;
    InitFKeyTagsRecord(record);
    SetFKeyTag(record, 1, 0x0001);
    SetFKeyTag(record, 2, 0x8002);
    // Key 3 has a tag, but the lookup names nothing for 0x0063, so it gets no line.
    SetFKeyTag(record, 3, 0x0063);  // names no tag
    const FKeyTagName names = [](std::uint16_t tag, std::string& name) {
        if (tag == 0x0001)
            name = "LEVEL";
        else if (tag == 0x8002)
            name = "PUMP ON";
        else
            return false;
        return true;
    };
    std::string report;
    // Keys 0 and 9 add nothing, and each named key appends "F<key>\t<name>\n".
    for (int key = 0; key <= 9; ++key)
        WriteFunctionKeyLine(record, key, report, names);
    EXPECT_EQ(report, "F1\tLEVEL\nF2\tPUMP ON\n");
    std::string none;
    // Without a name lookup, even a tagged key appends nothing.
    WriteFunctionKeyLine(record, 1, none, nullptr);
    EXPECT_EQ(none, "");
}

TEST_F(FKeyTagsTest, WrittenAndReadUnderItsKey)
{
    adatabase& db = CreateAndOpen("FKEYS", 17);
    FKeyTagsRecord record;
    InitFKeyTagsRecord(record);
    // The test expects 5 while the project holds no such record.
    EXPECT_EQ(ReadFKeyTagsRecord(record), 5);
    SetFKeyTag(record, 2, 0x8001);
    SetFKeyTag(record, 5, 0x0004);
    ASSERT_EQ(WriteFKeyTagsRecord(record), 0);
    // Mask 0x12 holds the bits of keys 2 and 5. Key 2's 0x8001 lands at offsets 5–6 as 01 80 and
    // key 5's 0x0004 at offsets 11–12, making 19 bytes, which is 3 plus 8 words.
    EXPECT_EQ(Read(db, 8, 125),
              (Bytes{0x7D, 0x00, 0x12, 0, 0, 0x01, 0x80, 0, 0, 0, 0, 0x04, 0x00, 0, 0, 0, 0, 0, 0}));

    FKeyTagsRecord back;
    InitFKeyTagsRecord(back);
    EXPECT_EQ(ReadFKeyTagsRecord(back), 0);
    EXPECT_EQ(Held(back), Held(record));
}

}  // namespace
