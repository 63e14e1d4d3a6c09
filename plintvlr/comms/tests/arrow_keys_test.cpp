#include "plintvlr/comms/arrow_keys.h"

#include "plintvlr/db/id_counter.h"
#include "plintvlr/db/tests/hex_bytes.h"
#include "plintvlr/db/tests/project_fixture.h"
#include "plintvlr/elements/record_writer.h"
#include "plintvlr/tables/recipe_groups.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

// Key elements: code, flags, key number, nine legend bytes, the operation.
std::string Key(int n, const std::string& operation)
{
    return "0D 00 0" + std::to_string(n) + " 55 50 20 20 20 20 20 20 20 " + operation;
}
const std::string kStart = "1C 29 35 00";       // a function string
const std::string kNone = "00";                 // an empty function string
const std::string kRecipe = "1C 27 05 00 09 00 01 00 00 00";  // a recipe transfer of group 5

// A recipe load of group 7 whose payload makes the key's record `length` bytes long.
std::string LongKey(int n, std::size_t length)
{
    const std::size_t payload = length - 12 - 6;
    std::string hex = Key(n, "1C 26 07 00 ");
    char count[8];
    std::snprintf(count, sizeof count, "%02X %02X", static_cast<unsigned>(payload & 0xFF),
                  static_cast<unsigned>(payload >> 8));
    hex += count;
    for (std::size_t i = 0; i < payload; ++i)
        hex += " 11";
    return hex;
}

// The key's record as it stores it ("" for a key that stores none).
Bytes KeptBytes(const ArrowKeys& keys, int n)
{
    Bytes bytes(4096);
    RecordWriter out(bytes);
    keys.Key(n).WriteRecord(out);
    bytes.resize(out.Written());
    return bytes;
}

class ArrowKeysTest : public ProjectFixture {
protected:
    void SetUp() override
    {
        ProjectFixture::SetUp();
        CreateAndOpen("KEYS", 9);
        // The recipe groups the keys' operations name.
        for (int i = 1; i <= 7; ++i) {
            TRecipeGroup group("G" + std::to_string(i));
            // Group 7's digital tags take one byte of load values each, so
            // a long key's values are read back whole.
            for (int tag = 1; i == 7 && tag <= static_cast<int>(TRecipeGroup::kMaxTags); ++tag)
                group.AddTag(static_cast<std::uint16_t>(0x8000 | tag));
            ASSERT_EQ(recipes_.Add(group), 1);
        }
        SetProjectRecipeList(&recipes_);
    }
    void TearDown() override
    {
        SetProjectRecipeList(nullptr);
        ProjectFixture::TearDown();
    }

    TRecipeArray recipes_;
};

TEST_F(ArrowKeysTest, BothKeysAreReadAndWrittenBackAsStored)
{
    const Bytes stored = HexVector("00 77 " + Key(1, kStart) + " " + Key(2, kRecipe) + " 00");
    ArrowKeys keys;
    EXPECT_EQ(keys.Read(stored), kUpArrowKey | kDownArrowKey);
    EXPECT_EQ(KeptBytes(keys, kUpArrowKey), HexVector(Key(1, kStart)));
    EXPECT_EQ(KeptBytes(keys, kDownArrowKey), HexVector(Key(2, kRecipe)));
    EXPECT_TRUE(keys.HoldsRecipeOperation());
    TIdCounter counter;
    EXPECT_EQ(keys.Write(counter), stored);
    ASSERT_EQ(counter.Pairs().size(), 1u);
    EXPECT_EQ(counter.Pairs()[0].id, 5);
}

TEST_F(ArrowKeysTest, TheWalkStaysWithinTheRecordAndKeepsOnlyKeysOneAndTwo)
{
    const struct {
        const char* name;
        std::string stored;
        int read;
        std::string up;    // the up key's record afterwards ("" none)
        std::string down;
    } cases[] = {
        {"no record", "", 0, "", ""},
        {"twelve bytes", "00 77 0D 00 01 55 50 20 20 20 20 20", 0, "", ""},
        {"the down key alone", "00 77 " + Key(2, kStart) + " 00", kDownArrowKey, "", Key(2, kStart)},
        {"key three stepped over", "00 77 " + Key(3, kStart) + " " + Key(2, kRecipe) + " 00", kDownArrowKey, "",
         Key(2, kRecipe)},
        {"the second of one key wins", "00 77 " + Key(1, kStart) + " " + Key(1, kRecipe) + " 00", kUpArrowKey,
         Key(1, kRecipe), ""},
        {"a second key cut short", "00 77 " + Key(1, kStart) + " " + Key(2, "1C 27 05 00 09"), kUpArrowKey,
         Key(1, kStart), ""},
        {"a first key cut short", "00 77 " + Key(1, "1C 29 35 35 35"), 0, "", ""},
        {"an operation without its end", "00 77 " + Key(2, "1C 29 35"), 0, "", ""},
        {"a recipe load whose count runs past the end", "00 77 " + Key(1, "1C 26 07 00 FF FF 11 11") + " 00", 0,
         "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ArrowKeys keys;
        EXPECT_EQ(keys.Read(HexVector(c.stored)), c.read);
        EXPECT_EQ(KeptBytes(keys, kUpArrowKey), HexVector(c.up));
        EXPECT_EQ(KeptBytes(keys, kDownArrowKey), HexVector(c.down));
    }
}

TEST_F(ArrowKeysTest, OnlyTheFirstTwoHundredBytesOfARecordCount)
{
    // The down key ends at byte 201: cut short within the 200 bytes read.
    const Bytes stored = HexVector("00 77 " + LongKey(1, 100) + " " + LongKey(2, 99) + " 00");
    ASSERT_EQ(stored.size(), 202u);
    ArrowKeys keys;
    EXPECT_EQ(keys.Read(stored), kUpArrowKey);
    EXPECT_EQ(KeptBytes(keys, kDownArrowKey), Bytes());
}

TEST_F(ArrowKeysTest, KeysWithoutAnOperationAreNotWrittenAndNoKeyLeavesNoRecord)
{
    ArrowKeys none;
    TIdCounter counter;
    EXPECT_EQ(none.Write(counter), Bytes());

    ArrowKeys empty;
    empty.Read(HexVector("00 77 " + Key(1, kNone) + " " + Key(2, kStart) + " 00"));
    EXPECT_FALSE(empty.IsDefined(kUpArrowKey));
    EXPECT_EQ(empty.Write(counter), HexVector("00 77 " + Key(2, kStart) + " 00"));
    EXPECT_TRUE(counter.Empty());
}

TEST_F(ArrowKeysTest, KeysThatDoNotFitInTwoHundredBytesAreRefused)
{
    const struct {
        std::size_t up;
        std::size_t down;
        bool fits;
    } cases[] = {{98, 99, true}, {99, 99, false}, {100, 97, true}, {110, 88, false}, {118, 79, true},
                 {118, 80, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.up) + " + " + std::to_string(c.down));
        ArrowKeys keys;
        // Each key read alone, as the dialog would hand it over.
        keys.Read(HexVector("00 77 " + LongKey(1, c.up) + " 00"));
        if (c.down)
            keys.Read(HexVector("00 77 " + LongKey(2, c.down) + " 00"));
        ASSERT_TRUE(keys.IsDefined(kUpArrowKey));
        TIdCounter counter;
        const auto record = keys.Write(counter);
        EXPECT_EQ(record.has_value(), c.fits);
        if (record) {
            EXPECT_EQ(record->size(), 2 + c.up + c.down + 1);
        }
    }
}

}  // namespace
