/*
 * Tests recipe groups: their record layout, loading from table 11, numbering, and use counts. A
 * record is a little-endian 16-bit group number, then a length byte that counts the name's
 * terminating zero, then the name and the zero. After that come a 16-bit tag count and the 16-bit
 * tag ids. The fixture creates a project per test and writes raw records through PutRecipe, so
 * loading is checked against bytes the tests build themselves.
 */
#include "plintvlr/tables/recipe_groups.h"

#include "plintvlr/db/id_counter.h"
#include "plintvlr/db/tests/project_fixture.h"
#include "platform/base/little_endian.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

class RecipeGroupsTest : public ProjectFixture {
protected:
    void SetUp() override
    {
        ProjectFixture::SetUp();
        db_ = &CreateAndOpen("RECIPES", 14);
    }
    void Store(std::uint16_t key, const Bytes& record)
    {
        ASSERT_EQ(db_->PutRecipe(key, record.data(), static_cast<std::uint16_t>(record.size())), 0);
    }
    adatabase* db_ = nullptr;
};

TEST_F(RecipeGroupsTest, RecordLayout)
{
    TRecipeGroup group("Mix");
    group.SetNumber(3);
    group.AddTag(5);
    group.AddTag(0x8002);
    // Group 3 encodes as 03 00. "Mix" plus its zero gives the length byte 04. The count is 02 00,
    // followed by tag 5 and tag 0x8002, whose low byte comes first.
    EXPECT_EQ(group.Encode(), (Bytes{0x03, 0x00, 0x04, 'M', 'i', 'x', 0x00, 0x02, 0x00, 0x05, 0x00, 0x02, 0x80}));

    const Bytes record = {0x09, 0x00, 0x06, 'B', 'a', 't', 'c', 'h', 0x00, 0x01, 0x00, 0x07, 0x00};
    // The length byte 06 covers "Batch" and its zero, and the count 01 00 announces the single tag
    // 7.
    TRecipeGroup decoded(1, record.data(), record.size());
    EXPECT_EQ(decoded.GetNumber(), 9);
    EXPECT_EQ(decoded.GetName(), "Batch");
    EXPECT_EQ(decoded.GetTags(), (std::vector<std::uint16_t>{7}));
}

// A record of group `number` named `name` with `tags` tag ids 1, 2, ...
Bytes GroupRecord(std::uint16_t number, const std::string& name, int tags)
{
    // The size is 2 + 1 + (name length + 1) + 2 + 2 per tag. For "A" with 110 tags that is
    // 2+1+2+2+220 = 227 bytes, and for "ZZ" with 146 tags it is 300.
    Bytes record;
    AppendLe16(record, number);
    record.push_back(static_cast<std::uint8_t>(name.size() + 1));
    for (char c : name)
        record.push_back(static_cast<std::uint8_t>(c));
    record.push_back(0);
    AppendLe16(record, static_cast<std::uint16_t>(tags));
    for (int i = 1; i <= tags; ++i)
        AppendLe16(record, static_cast<std::uint16_t>(i));
    return record;
}

TEST_F(RecipeGroupsTest, LoadReadsTable11InNumberOrder)
{
    TRecipeArray recipes;
    // Load returns 0 on an empty table; with records stored it returns 1.
    EXPECT_EQ(recipes.Load(*db_), 0);  // an empty table
    EXPECT_EQ(recipes.GetCount(), 0u);

    // A one-character name and 110 tags: 227 bytes, the first 100 tags kept.
    const Bytes many = GroupRecord(2, "A", 110);
    ASSERT_EQ(many.size(), 227u);
    Store(2, many);
    // Stored after group 2, yet this group comes first in Groups(), since loading orders the
    // groups by number.
    Store(1, {0x01, 0x00, 0x03, 'B', 'C', 0x00, 0x00, 0x00});
    ASSERT_EQ(recipes.Load(*db_), 1);
    ASSERT_EQ(recipes.GetCount(), 2u);
    EXPECT_EQ(recipes.Groups()[0].GetName(), "BC");
    EXPECT_EQ(recipes.Groups()[1].GetTags().size(), 100u);
    EXPECT_EQ(recipes.Groups()[1].GetTags().back(), 100);
    // Each record counts with 12 bytes beyond its own length: 8 bytes for "BC" and 227 for group
    // 2.
    EXPECT_EQ(db_->GetTableTotal(11), (8 + 12) + (227 + 12));

    // Longer records are read whole, and the groups behind them too.
    const Bytes huge = GroupRecord(5, "ZZ", 146);
    ASSERT_EQ(huge.size(), 300u);
    Store(5, huge);
    Store(6, GroupRecord(6, "Y", 0));
    ASSERT_EQ(recipes.Load(*db_), 1);
    ASSERT_EQ(recipes.GetCount(), 4u);
    EXPECT_EQ(recipes.FindByNumber(5)->GetTags().size(), 100u);
    EXPECT_EQ(recipes.FindByNumber(5)->GetTags().back(), 100);
    EXPECT_EQ(recipes.FindByName("Y")->GetNumber(), 6);
}

TEST_F(RecipeGroupsTest, ADamagedRecordKeepsTheGroupsBehindItAndItsNumber)
{
    Store(1, GroupRecord(1, "First", 2));
    Store(2, GroupRecord(2, "Broken", 2));
    Store(3, GroupRecord(3, "Third", 2));
    DamageRecord(ProjectPath("RECIPES") + "/dtb-0B.db3", 2, 4);

    TRecipeArray recipes;
    // Load returns 0 when a record fails, yet still keeps the groups before and after it.
    EXPECT_EQ(recipes.Load(*db_), 0);
    std::vector<std::string> names;
    recipes.GetNames(names);
    EXPECT_EQ(names, (std::vector<std::string>{"First", "Third"}));

    // The damaged record's number is not handed out, so its record stays.
    TRecipeGroup added("New");
    ASSERT_EQ(recipes.Add(added), 1);
    // Number 2 is skipped though no loaded group holds it. The damaged record stays, and the read
    // afterwards still reports DF_BAD_CHECK.
    EXPECT_EQ(added.GetNumber(), 4);
    ASSERT_EQ(added.Write(*db_), 0);
    std::uint8_t buffer[64];
    std::uint16_t length = sizeof buffer;
    EXPECT_EQ(db_->GetRecord(11, 2, buffer, length), DF_BAD_CHECK);

    // Once it is gone, a load forgets it.
    ASSERT_EQ(db_->DeleteRecipe(2), 0);
    EXPECT_EQ(recipes.Load(*db_), 1);
    TRecipeGroup again("Again");
    ASSERT_EQ(recipes.Add(again), 1);
    // Once record 2 is deleted, a reload frees its number, and the next Add takes it.
    EXPECT_EQ(again.GetNumber(), 2);
}

TEST_F(RecipeGroupsTest, NumberingTakesTheLowestFreeNumber)
{
    TRecipeArray recipes;
    // The groups get numbers 1, 2 and 3, and each is written so that Remove later finds its
    // record.
    for (int i = 0; i < 3; ++i) {
        TRecipeGroup g("G" + std::to_string(i));
        ASSERT_EQ(recipes.Add(g), 1);
        ASSERT_EQ(g.Write(*db_), 0);
    }
    TRecipeGroup fourth("G3");
    ASSERT_EQ(recipes.Add(fourth), 1);
    EXPECT_EQ(fourth.GetNumber(), 4);
    EXPECT_EQ(recipes.Remove(*db_, "G1"), 1);
    EXPECT_EQ(recipes.Remove(*db_, "nobody"), -1);
    std::uint8_t buffer[64];
    std::uint16_t length = sizeof buffer;
    EXPECT_EQ(db_->GetRecord(11, 2, buffer, length), 5);
    TRecipeGroup next("G4");
    ASSERT_EQ(recipes.Add(next), 1);
    // Removing G1 freed number 2, which is lower than the next unused 5, so G4 takes 2. In the
    // names, G4 then stands where G1 stood.
    EXPECT_EQ(next.GetNumber(), 2);
    EXPECT_EQ(recipes.FindByNumber(0), nullptr);
    std::vector<std::string> names;
    recipes.GetNames(names);
    EXPECT_EQ(names, (std::vector<std::string>{"G0", "G4", "G2", "G3"}));

    // When the array is full, Add returns -1 and leaves the refused group's preset number 77 as it
    // was.
    while (recipes.GetCount() < TRecipeArray::kMaxGroups) {
        TRecipeGroup g("more");
        ASSERT_EQ(recipes.Add(g), 1);
    }
    TRecipeGroup refused("last");
    refused.SetNumber(77);
    EXPECT_EQ(recipes.Add(refused), -1);
    EXPECT_EQ(refused.GetNumber(), 77);
}

TEST_F(RecipeGroupsTest, UseCountsComeFromTheCounterFile)
{
    Store(1, {0x01, 0x00, 0x02, 'A', 0x00, 0x00, 0x00});
    Store(2, {0x02, 0x00, 0x02, 'B', 0x00, 0x00, 0x00});
    Store(3, {0x03, 0x00, 0x02, 'C', 0x00, 0x00, 0x00});
    TIdCounter page;
    // Each entry pairs a group number with its use count.
    page.Add({3, 2});
    page.Add({2, 1});
    page.Add({7, 4});  // no group 7: nothing happens
    ASSERT_TRUE(page.Save(12));

    TRecipeArray recipes;
    // Loads the groups and takes their counts from the saved counter file. A group that the file
    // does not name starts at 0.
    ReloadRecipeGroups(recipes, *db_);
    EXPECT_EQ(recipes.FindByNumber(1)->GetUseCount(), 0);
    EXPECT_EQ(recipes.FindByNumber(2)->GetUseCount(), 1);
    EXPECT_EQ(recipes.FindByName("C")->GetUseCount(), 2);
    EXPECT_EQ(recipes.FindByNumber(7), nullptr);

    // A group the counter does not name keeps its count: an element not
    // stored yet may use it. A named one takes the counter's.
    recipes.FindByNumber(1)->AddUse();
    TIdCounter changed;
    changed.Add({3, 5});
    // Only group 3 is named here. Groups 1 and 2 therefore keep what they had, including group 1's
    // added use.
    recipes.ApplyUseCounts(changed);
    EXPECT_EQ(recipes.FindByNumber(1)->GetUseCount(), 1);
    EXPECT_EQ(recipes.FindByNumber(2)->GetUseCount(), 1);
    EXPECT_EQ(recipes.FindByNumber(3)->GetUseCount(), 5);
}

}  // namespace
