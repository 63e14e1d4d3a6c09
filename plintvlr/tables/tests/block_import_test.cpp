// Comms block and overview group lines: numbers within the panel's range,
// stores that fail, and list entries updated in place.

#include "plintvlr/tables/block_import.h"

#include "import_fixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The fixture supplies MakeTarget, Import, HasLine, Joined and the list and record accessors;
// these tests add nothing of their own.
class BlockImportTest : public ImportFixture {};

// Every column of a comms block line after its number, in column order: Remote Addr, Inp1 Channel,
// Register or Bit, Quellstor Addr, Num of Points, Block Type and Frequency. The leading TAB
// separates it from the number.
const std::string kBlockTail = "\tD0100\tA\tR\t10\t4\tRead\t1s";

// Numbers run from 1 to the panel's limit (100 on type 14).
TEST_F(BlockImportTest, NumbersOutsideThePanelsRange)
{
    MakeTarget("NUMBERS");
    const std::vector<std::string> lines = Import("\\Comm\r\n-1" + kBlockTail + "\r\n0" + kBlockTail + "\r\n100" +
                                                  kBlockTail + "\r\n101" + kBlockTail + "\r\nx" + kBlockTail +
                                                  "\r\n\t" + kBlockTail.substr(1) + "\r\n");
    const std::vector<std::string> expected = {
        "Importing comms blocks ...",
        "Line 2: Comms block -1 skipped: Number \"-1\" is not 1 to 100.",
        "Line 3: Comms block 0 skipped: Number \"0\" is not 1 to 100.",
        "Line 5: Comms block 101 skipped: Number \"101\" is not 1 to 100.",
        "Line 6: Comms block x skipped: Number \"x\" is no number.",
        "Line 7: Comms block  skipped: Number \"\" is not 1 to 100.",
        "5 comms blocks skipped.",
        "1 comms block imported.",
    };
    EXPECT_EQ(lines, expected);
    EXPECT_EQ(GetCbList().Count(), 1u);
    EXPECT_TRUE(GetCbList().Contains(100));
    // The overview line carries a number, a name and ten empty member fields; group 0 fails the
    // same range check.
    const std::vector<std::string> groups = Import("\\Overview\r\n0\tZero\t\t\t\t\t\t\t\t\t\t\r\n");
    EXPECT_TRUE(HasLine(groups, "Line 2: Overview group 0 skipped: Number \"0\" is not 1 to 100.")) << Joined(groups);
    EXPECT_TRUE(GetOvList().IsEmpty());
}

TEST_F(BlockImportTest, ColumnsOfABlock)
{
    MakeTarget("COLUMNS");
    // Block 5 sits at both column limits, 32767 and 65535. Block 6 has an address and a block type
    // that are not understood but still imports. Block 7's 32768 is one past the Quellstor limit
    // and skips the whole line.
    const std::vector<std::string> lines =
        Import("\\Comm\r\n5\t03-00001\tB\tB\t32767\t65535\tOp Write\t60s\r\n6\tnowhere\tA\tX\t7\t1\tDaily\t\r\n"
               "7\t\tA\tR\t32768\t0\tRead\t0s\r\n");
    EXPECT_TRUE(HasLine(lines, "Line 3: Comms block 6: Remote Addr \"nowhere\" is no address and is left out."))
        << Joined(lines);
    EXPECT_TRUE(HasLine(lines, "Line 3: Comms block 6: Block Type \"Daily\" is none of its words and reads as "
                               "\"Inactive\".")) << Joined(lines);
    EXPECT_TRUE(HasLine(lines, "Line 4: Comms block 7 skipped: Quellstor Addr \"32768\" is not 0 to 32767."))
        << Joined(lines);
    const cbClass* five = GetCbList().Find(5);
    ASSERT_NE(five, nullptr);
    EXPECT_EQ(five->GetProtocol(), kPortB);
    EXPECT_EQ(five->GetTypeByte(), 0x40 | 0x34) << "Op Write on channel B";
    EXPECT_EQ(five->GetPanelAddress(), 0x8000 | 32767) << "a bit address";
    EXPECT_EQ(five->GetPointCount(), 65535);
    EXPECT_EQ(five->GetFrequency(), 60);
    const cbClass* six = GetCbList().Find(6);
    ASSERT_NE(six, nullptr);
    // The address that was left out is stored with no bytes.
    EXPECT_EQ(six->GetAddressLength(), 0);
    EXPECT_EQ(six->GetPanelAddress(), 0x8000 | 7) << "anything but R is a bit";
    // Blocks 5 and 6 were stored and block 7 was not.
    EXPECT_EQ(Records(kTableCommsBlocks).size(), 2u);
}

// An overwrite changes the list's own record, which an open editor may hold;
// a store that fails leaves record and list as they were.
TEST_F(BlockImportTest, OverwritesUpdateTheListInPlace)
{
    MakeTarget("INPLACE");
    Import("\\Comm\r\n4" + kBlockTail + "\r\n\\Overview\r\n2\tOld\tLEVEL\t\t\t\t\t\t\t\t\t\r\n");
    const cbClass* block = GetCbList().Find(4);
    const ovClass* group = GetOvList().Find(2);
    ASSERT_NE(block, nullptr);
    ASSERT_NE(group, nullptr);
    const TableRecords blocks = Records(kTableCommsBlocks);
    const TableRecords groups = Records(kTableOverviewGroups);

    // From here on stores fail, so both overwrites below must report a failure and leave record
    // and list as they were.
    FileFaults::FailAllWritesFrom(1);
    const std::vector<std::string> failed = Import("\\Comm\r\n4\tD0200\tA\tR\t99\t4\tRead\t1s\r\n\\Overview\r\n"
                                                   "2\tNew\t\t\t\t\t\t\t\t\t\t\r\n",
                                                   kImportAll, {kAnswerYes, kAnswerYes});
    FileFaults::Reset();
    EXPECT_TRUE(HasLine(failed, "Line 2: Comms block 4 skipped: the record could not be stored.")) << Joined(failed);
    EXPECT_TRUE(HasLine(failed, "Line 4: Overview group 2 skipped: the record could not be stored.")) << Joined(failed);
    // 10 is the Quellstor Addr from kBlockTail, not the 99 of the failed line.
    EXPECT_EQ(GetCbList().Find(4)->GetPanelAddress(), 10);
    EXPECT_EQ(GetOvList().Find(2)->GetName(), "Old");
    EXPECT_EQ(Records(kTableCommsBlocks), blocks);
    EXPECT_EQ(Records(kTableOverviewGroups), groups);

    Import("\\Comm\r\n4\tD0200\tA\tR\t99\t4\tRead\t1s\r\n\\Overview\r\n2\tNew\t\t\t\t\t\t\t\t\t\t\r\n", kImportAll,
           {kAnswerYes, kAnswerYes});
    // The successful overwrite must change the entry an earlier Find returned rather than add a
    // new one, so each count stays 1.
    EXPECT_EQ(GetCbList().Find(4), block) << "the same list entry";
    EXPECT_EQ(block->GetPanelAddress(), 99);
    EXPECT_EQ(GetOvList().Find(2), group);
    EXPECT_EQ(group->GetName(), "New");
    EXPECT_EQ(GetCbList().Count(), 1u);
    EXPECT_EQ(GetOvList().Count(), 1u);
}

// Members by name: analog, digital with 0x8000, unknown names noted; the
// last five only on panel type 14.
TEST_F(BlockImportTest, GroupMembers)
{
    // LEVEL is analog tag 1 and PUMP is digital tag 1. As members 1 to 10, the group line lists
    // LEVEL, PUMP, PUMPX, two empties, LEVEL, three empties and PUMP.
    const std::string text = "\\Analog\r\nLEVEL\tR0001\tA\t\tA\tIf Displayed\t0s\tNo\t\tUnsigned Word\tNo\t0\t0\tNo\tNo\t"
                             "0\t0\t0\t0\tNone\tNo\t0\t0\r\n\\Digital\r\nPUMP\tB0001\tA\t\tA\t\tA\tNo\tIf Displayed\t0s\t"
                             "No\t\tNo\t\tNo\t\tNo\t\tNo\tNo\tNo\r\n\\Overview\r\n"
                             "1\tA group name longer than 24\tLEVEL\tPUMP\tPUMPX\t\t\tLEVEL\t\t\t\tPUMP\r\n";
    MakeTarget("WIDE", 14);
    const std::vector<std::string> lines = Import(text);
    EXPECT_TRUE(HasLine(lines, "Line 6: Overview group 1: Tag Name3 \"PUMPX\" names no tag and is left empty."))
        << Joined(lines);
    const ovClass* group = GetOvList().Find(1);
    ASSERT_NE(group, nullptr);
    // The name is cut to its first 24 characters.
    EXPECT_EQ(group->GetName(), "A group name longer than");
    // An analog tag is stored by its number, a digital one with 0x8000 added, and a name with no
    // tag as 0.
    EXPECT_EQ(group->GetMember(0), 1);
    EXPECT_EQ(group->GetMember(1), 0x8001);
    EXPECT_EQ(group->GetMember(2), 0);
    EXPECT_EQ(group->GetMember(5), 1);
    EXPECT_EQ(group->GetMember(9), 0x8001);

    // The same text on a panel of type 9 keeps only the first five members.
    MakeTarget("NARROW", 9);
    Import(text);
    const ovClass* five = GetOvList().Find(1);
    ASSERT_NE(five, nullptr);
    EXPECT_EQ(five->GetMember(1), 0x8001);
    EXPECT_EQ(five->GetMember(5), 0) << "panel type 9 shows five members";
    EXPECT_EQ(five->GetMember(9), 0);
}

}  // namespace
