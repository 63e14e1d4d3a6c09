/*
 * Tests ArrowKeys on record 119: Read walks the key elements after the two-byte head and keeps
 * keys 1 and 2, and Write gives the record back or refuses it. The fixture opens a project and
 * installs a recipe list of five groups, which the recipe operations and the long keys built by
 * LongKey draw on; the list is removed again at teardown.
 */
#include "plintvlr/comms/arrow_keys.h"

#include "plintvlr/db/id_counter.h"
#include "plintvlr/db/tests/hex_bytes.h"
#include "plintvlr/comms/tests/arrow_key_records.h"
#include "plintvlr/db/tests/project_fixture.h"
#include "plintvlr/tables/recipe_groups.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

using arrow_key_records::Key;

const std::string kStart = "1C 29 35 00";       // a function string
const std::string kNone = "00";                 // an empty function string
// Names group 5, which the fixture creates.
const std::string kRecipe = "1C 27 05 00 09 00 01 00 00 00";  // a recipe transfer of group 5

std::string LongKey(int n, std::size_t length)
{
    // Each call appends one group to the project list, so long keys name groups from 6 up.
    return arrow_key_records::LongKey(*GetProjectRecipeList(), n, length);
}

Bytes KeptBytes(const ArrowKeys& keys, int n)
{
    return keys.KeyRecord(n);
}

class ArrowKeysTest : public ProjectFixture {
protected:
    void SetUp() override
    {
        ProjectFixture::SetUp();
        CreateAndOpen("KEYS", 9);
        // The keys' recipe operations name group 5.
        SetProjectRecipeList(&recipes_);
        for (int i = 1; i <= 5; ++i) {
            TRecipeGroup group("G" + std::to_string(i));
            ASSERT_EQ(recipes_.Add(group), 1);
        }
    }
    void TearDown() override
    {
        // Cleared before recipes_ is destroyed, so no later test sees the pointer.
        SetProjectRecipeList(nullptr);
        ProjectFixture::TearDown();
    }

    TRecipeArray recipes_;
};

TEST_F(ArrowKeysTest, BothKeysAreReadAndWrittenBackAsStored)
{
    // The record: head 00 77, key 1, key 2, then a closing 00.
    const Bytes stored = HexVector("00 77 " + Key(1, kStart) + " " + Key(2, kRecipe) + " 00");
    ArrowKeys keys;
    // Read returns the keys it took as a bit mask.
    EXPECT_EQ(keys.Read(stored), kUpArrowKey | kDownArrowKey);
    EXPECT_EQ(KeptBytes(keys, kUpArrowKey), HexVector(Key(1, kStart)));
    EXPECT_EQ(KeptBytes(keys, kDownArrowKey), HexVector(Key(2, kRecipe)));
    EXPECT_TRUE(keys.HoldsRecipeOperation());
    TIdCounter counter;
    EXPECT_EQ(keys.Write(counter), stored);
    // Only the recipe operation of key 2 is counted, with its group 5.
    ASSERT_EQ(counter.Pairs().size(), 1u);
    EXPECT_EQ(counter.Pairs()[0].id, 5);
}

TEST_F(ArrowKeysTest, TheWalkStaysWithinTheRecordAndKeepsOnlyKeysOneAndTwo)
{
    // A key element is 12 bytes before its operation, so twelve bytes alone end before any
    // operation.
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
        // A key cut short loses only itself and what follows; keys read before it stay.
        EXPECT_EQ(keys.Read(HexVector(c.stored)), c.read);
        EXPECT_EQ(KeptBytes(keys, kUpArrowKey), HexVector(c.up));
        EXPECT_EQ(KeptBytes(keys, kDownArrowKey), HexVector(c.down));
    }
}

TEST_F(ArrowKeysTest, OnlyTheFirstTwoHundredBytesOfARecordCount)
{
    // The down key ends at byte 201: cut short within the 200 bytes read.
    const Bytes stored = HexVector("00 77 " + LongKey(1, 100) + " " + LongKey(2, 99) + " 00");
    // 2 + 100 + 99 + 1 = 202 bytes.
    ASSERT_EQ(stored.size(), 202u);
    ArrowKeys keys;
    EXPECT_EQ(keys.Read(stored), kUpArrowKey);
    EXPECT_EQ(KeptBytes(keys, kDownArrowKey), Bytes());
}

TEST_F(ArrowKeysTest, KeysWithoutAnOperationAreNotWrittenAndNoKeyLeavesNoRecord)
{
    ArrowKeys none;
    TIdCounter counter;
    // No key defined gives an empty record, not a head alone.
    EXPECT_EQ(none.Write(counter), Bytes());

    ArrowKeys empty;
    empty.Read(HexVector("00 77 " + Key(1, kNone) + " " + Key(2, kStart) + " 00"));
    EXPECT_FALSE(empty.IsDefined(kUpArrowKey));
    EXPECT_EQ(empty.Write(counter), HexVector("00 77 " + Key(2, kStart) + " 00"));
    // The function string of key 2 adds no id pair.
    EXPECT_TRUE(counter.Empty());
}

TEST_F(ArrowKeysTest, KeysThatDoNotFitInTwoHundredBytesAreRefused)
{
    // Up to 200 bytes fit: 2 + 98 + 99 + 1 = 200 is written, 2 + 99 + 99 + 1 = 201 is refused, and
    // a lone key fits up to 197 bytes.
    const struct {
        std::size_t up;
        std::size_t down;
        bool fits;
    } cases[] = {{98, 99, true}, {99, 99, false}, {150, 60, false}, {197, 0, true}, {198, 0, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.up) + " + " + std::to_string(c.down));
        ArrowKeys keys;
        // Each key read alone, as the dialog would hand it over.
        keys.Read(HexVector("00 77 " + LongKey(1, c.up) + " 00"));
        if (c.down)
            keys.Read(HexVector("00 77 " + LongKey(2, c.down) + " 00"));
        // The second Read left the up key as the first set it.
        ASSERT_TRUE(keys.IsDefined(kUpArrowKey));
        TIdCounter counter;
        const auto record = keys.Write(counter);
        // A refused record comes back as no value.
        EXPECT_EQ(record.has_value(), c.fits);
        if (record) {
            EXPECT_EQ(record->size(), 2 + c.up + c.down + 1);
        }
    }
}

}  // namespace
