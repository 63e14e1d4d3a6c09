/*
 * Tests overview groups (ovClass) and their list (OvList). It checks the fixed record a group is
 * stored as and read back from, and how names and member slots are clamped. It checks the column
 * and row text that names tags through the project's registries. It also checks the list's
 * numbering and neighbour walk, and its Update, Remove and Load against an open project's
 * kTableOverviewGroups table, with the project tests run under ProjectFixture.
 */
#include "plintvlr/db/ov_class.h"

#include "plintvlr/db/atag_registry.h"
#include "plintvlr/db/dtag_registry.h"
#include "plintvlr/db/tests/hex_bytes.h"
#include "plintvlr/db/tests/project_fixture.h"
#include "platform/base/files.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

// Builds a list with Add alone, touching no database, for tests of the list's own queries.
OvList ListOf(std::initializer_list<std::uint16_t> numbers)
{
    OvList list;
    for (std::uint16_t n : numbers)
        list.Add(ovClass(n));
    return list;
}

TEST(OvClassTest, RecordLaidOutAsStored)
{
    ovClass group(0x0203);
    group.SetName("PUMPS");
    group.SetMember(0, 0x0011);
    group.SetMember(3, 0x8005);
    group.SetMember(9, 0xFFFF);
    // The record is the number as two little-endian bytes, then the zero-padded name, then ten
    // little-endian 16-bit members: 0x8005 in slot 3 lands as 05 80 at member offset 6, and slot
    // 9's 0xFFFF ends the record.
    const Bytes record = HexVector(
        "03 02"
        "| 50 55 4D 50 53 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00"
        "| 11 00 00 00 00 00 05 80 00 00 00 00 00 00 00 00 00 00 FF FF");
    const auto bytes = group.GetRecord();
    EXPECT_EQ(Bytes(bytes.begin(), bytes.end()), record);

    // Reading the record back must give an equal group, so every field that equality compares has
    // to survive the layout.
    ovClass back(record);
    EXPECT_EQ(back, group);
    EXPECT_EQ(back.GetName(), "PUMPS");
    EXPECT_EQ(back.GetMember(3), 0x8005);
}

TEST(OvClassTest, NamesKeepAtMostTwentyFourCharacters)
{
    ovClass group(1);
    group.SetName("ABCDEFGHIJKLMNOPQRSTUVWXYZ12");
    EXPECT_EQ(group.GetName(), "ABCDEFGHIJKLMNOPQRSTUVWX");
    // Offset 2 + 24 is the byte after the name's 24th character, kept zero even when the name
    // given was longer.
    EXPECT_EQ(group.GetRecord()[2 + 24], 0);

    // A stored name without its NUL is read up to the 24th character too.
    Bytes record(ovClass::kRecordSize, 'Q');
    EXPECT_EQ(ovClass(record).GetName(), std::string(24, 'Q'));
    // A cut record reads its missing bytes as zeros.
    EXPECT_EQ(ovClass(HexVector("07 00 41")).GetName(), "A");
    EXPECT_EQ(ovClass(HexVector("07 00 41")).GetMember(9), 0);
}

TEST(OvClassTest, CopyKeepsTheListDatum)
{
    ovClass a(4);
    a.SetName("A");
    a.SetMember(1, 7);
    a.SetListData(99);
    ovClass b;
    b.SetListData(5);
    // CopyFrom takes the number, name and members but keeps the target's own list datum (5, not
    // 99), and equality ignores that datum.
    b.CopyFrom(a);
    EXPECT_EQ(b, a);
    EXPECT_EQ(b.GetListData(), 5);
    // Slots outside 0..9 read as 0 and writes to them are dropped, so b still equals a after
    // SetMember(-1, 3).
    EXPECT_EQ(b.GetMember(10), 0);
    b.SetMember(-1, 3);  // ignored
    EXPECT_EQ(b, a);
}

TEST(OvClassTest, ColumnTitles)
{
    ovClass group;
    // Twelve columns: number, name, then one per member slot titled Tag Name1 to Tag Name10; a
    // column past the end has an empty title.
    EXPECT_EQ(group.GetColumnCount(), 12);
    EXPECT_EQ(group.GetColumnTitle(0), "Number");
    EXPECT_EQ(group.GetColumnTitle(1), "Overview group name");
    EXPECT_EQ(group.GetColumnTitle(2), "Tag Name1");
    EXPECT_EQ(group.GetColumnTitle(11), "Tag Name10");
    EXPECT_EQ(group.GetColumnTitle(12), "");
}

// NextFreeNumber gives the lowest number from 1 up to the limit that no group holds, else 0: {2,
// 3} under 3 gives 1, and {1, 2, 3} gives 0 under 3 but 4 under 4, so the limit itself may be
// handed out.
TEST(OvListTest, NextFreeNumber)
{
    struct Case {
        std::initializer_list<std::uint16_t> numbers;
        int limit;
        int expected;
    } cases[] = {
        {{}, 100, 1},
        {{1, 2, 4}, 100, 3},
        {{1, 2, 3}, 3, 0},
        {{1, 2, 3}, 100, 4},
        {{2, 3}, 3, 1},
        {{1, 2, 3}, 4, 4},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ListOf(c.numbers).NextFreeNumber(c.limit), c.expected);
}

// GetNeighbour walks groups in order of number, wrapping at both ends: with 2, 5, 7, forward from
// 7 gives 2 and back from 2 gives 7. A number no group holds (0 or 3) gives 2, the lowest, either
// way, and an empty list gives null.
TEST(OvListTest, NeighboursWrapAround)
{
    EXPECT_EQ(OvList().GetNeighbour(true, 1), nullptr);

    const OvList list = ListOf({7, 2, 5});
    struct Case {
        bool forward;
        std::uint16_t from;
        int expected;
    } cases[] = {
        {true, 0, 2}, {false, 0, 2}, {true, 3, 2}, {true, 2, 5}, {true, 7, 2},
        {false, 7, 5}, {false, 2, 7}, {false, 5, 2},
    };
    for (const Case& c : cases)
        EXPECT_EQ(list.GetNeighbour(c.forward, c.from)->GetNumber(), c.expected) << c.forward << " " << c.from;
}

class OvListProjectTest : public ProjectFixture {};

std::vector<int> Numbers(const OvList& list)
{
    std::vector<int> numbers;
    for (const ovClass& group : list)
        numbers.push_back(group.GetNumber());
    return numbers;
}

TEST_F(OvListProjectTest, UpdateRemoveAndLoad)
{
    adatabase& db = CreateAndOpen("GROUPS");
    OvList list;
    ovClass group(4);
    group.SetName("Boilers");
    group.SetMember(0, 0x8003);
    // Update adds a group or replaces the one with its number, writing its record under that
    // number: after 4, 2 and 4 again the list holds 2, 4 with the later name.
    EXPECT_EQ(list.Update(db, group), DF_OK);
    EXPECT_EQ(list.Update(db, ovClass(2)), DF_OK);
    group.SetName("Boilers 2");
    EXPECT_EQ(list.Update(db, group), DF_OK);
    EXPECT_EQ(Numbers(list), (std::vector<int>{2, 4}));
    EXPECT_EQ(list.Find(4)->GetName(), "Boilers 2");
    const auto record = group.GetRecord();
    EXPECT_EQ(Read(db, kTableOverviewGroups, 4), Bytes(record.begin(), record.end()));

    // A group whose record is not stored cannot be deleted and stays.
    list.Add(ovClass(9));
    EXPECT_FALSE(list.Remove(db, 9));
    EXPECT_TRUE(list.Contains(9));
    EXPECT_TRUE(list.Remove(db, 2));
    EXPECT_FALSE(list.Remove(db, 2));
    EXPECT_TRUE(Read(db, kTableOverviewGroups, 2).empty());

    // A fresh database reopening the project sees only what was stored; Load drops the group 1
    // added beforehand and returns how many groups it read.
    _QSglobals.NewDatabase();
    adatabase& again = _QSglobals.GetDatabase();
    ASSERT_EQ(again.OpenProject("GROUPS"), 1);
    OvList loaded;
    loaded.Add(ovClass(1));
    EXPECT_EQ(loaded.Load(again), 1);
    EXPECT_EQ(Numbers(loaded), (std::vector<int>{4}));
    EXPECT_EQ(*loaded.Find(4), group);
    EXPECT_EQ(again.GetTableTotal(kTableOverviewGroups), 47 + 12);
}

// A group whose save the project refuses (a full disk) leaves the list as
// the table holds it: neither the new group nor a changed one is listed as
// if it were stored.
TEST_F(OvListProjectTest, ARefusedSaveLeavesTheListAsStored)
{
    adatabase& db = CreateAndOpen("GROUPS");
    OvList list;
    ovClass group(4);
    group.SetName("Boilers");
    group.SetMember(0, 0x8003);
    ASSERT_EQ(list.Update(db, group), DF_OK);

    ovClass changed = group;
    changed.SetName("Renamed");
    ovClass added(6);
    added.SetMember(0, 0x0002);
    for (const ovClass* refused : {&changed, &added}) {
        FileFaults::FailAllWritesFrom(1);
        EXPECT_NE(list.Update(db, *refused), DF_OK);
        FileFaults::Reset();
        EXPECT_EQ(Numbers(list), (std::vector<int>{4}));
        EXPECT_EQ(*list.Find(4), group);
    }
    db.SetModified(false);
}

TEST_F(OvListProjectTest, NextFreeNumberUsesThePanelsLimit)
{
    const OvList one = ListOf({1});
    // The limit follows the opened project's panel type: type 14 allows group 2.
    EXPECT_EQ(one.NextFreeNumber(CreateAndOpen("GRAPHIC", 14)), 2);
    EXPECT_EQ(one.NextFreeNumber(CreateAndOpen("TEXT", 16)), 0);  // text panels have no groups
    EXPECT_EQ(OvList().NextFreeNumber(Db()), 1);
}

TEST_F(OvListProjectTest, MemberColumnsNameTheTags)
{
    adatabase& db = CreateAndOpen("NAMES");
    ASSERT_TRUE(db.GetAnalogRegistry()->SetNameAt("PUMP", 17));
    ASSERT_TRUE(db.GetDigitalRegistry()->SetNameAt("VALVE", 5));
    ovClass group(3);
    group.SetName("Plant");
    group.SetMember(0, 17);
    group.SetMember(3, 0x8005);
    group.SetMember(4, 0x8805);  // a digital number is its low 11 bits
    group.SetMember(5, 18);      // no such tag
    group.SetMember(6, 0x8000);
    // Column i shows the tag named by member i - 2: a member with bit 0x8000 set is looked up
    // among the digital tags, else among the analog ones, and a tag with no name (18, digital 0)
    // shows empty.
    EXPECT_EQ(group.GetColumnText(2), "PUMP");
    EXPECT_EQ(group.GetColumnText(5), "VALVE");
    EXPECT_EQ(group.GetColumnText(6), "VALVE");
    EXPECT_EQ(group.GetColumnText(7), "");
    EXPECT_EQ(group.GetColumnText(12), "");
    // Row text joins all twelve columns with tabs, empty member columns included, and ends with a
    // newline.
    EXPECT_EQ(group.GetRowText(), "3\tPlant\tPUMP\t\t\tVALVE\tVALVE\t\t\t\t\t\n");
}

}  // namespace
