/*
 * Tests the option-flags record, both as new projects receive it and through its flag operations.
 * Projects of types 9, 11 and 14 are created with record 126 of table 8 holding flag byte 0x83,
 * while types 15 and 21 get no record; no type leaves the database modified. The flags live in
 * byte 2, and SetOptionFlagDefaults gives different bytes depending on which project is open.
 */
#include "plintvlr/comms/option_flags.h"

#include "plintvlr/db/atag.h"
#include "plintvlr/db/tests/project_fixture.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

class OptionFlagsTest : public ProjectFixture {};

TEST_F(OptionFlagsTest, NewProjectsOfThreeTypesGetTheRecord)
{
    RegisterCommsCoreServices();
    const Bytes defaults = {0x7E, 0x00, 0x83, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    for (int type : {9, 11, 14, 15, 21}) {
        SCOPED_TRACE(type);
        const std::string name = "T" + std::to_string(type);
        adatabase& db = CreateAndOpen(name, type);
        const Bytes record = Read(db, 8, 126);
        if (type == 9 || type == 11 || type == 14)
            EXPECT_EQ(record, defaults);
        else
            EXPECT_TRUE(record.empty());
        // A text panel's project is made with its COMMS_ERR tag, which its
        // opening then has no need to write.
        EXPECT_EQ(Read(db, kTableAnalogTags, kCommsErrTag).empty(), type < 15);
        EXPECT_FALSE(db.IsModified());
    }
}

TEST_F(OptionFlagsTest, FlagOperations)
{
    CreateAndOpen("FLAGS", 14);
    OptionFlagsRecord record;
    InitOptionFlagsRecord(record);
    // The test expects 5 while nothing is stored yet.
    EXPECT_EQ(ReadOptionFlagsRecord(record), 5);
    SetOptionFlagDefaults(record);
    // For a type 14 project the defaults give 0xFD.
    EXPECT_EQ(record[2], 0xFD);
    SetOptionFlag(record, kOptionIgnoreFunctionKeys, false);
    EXPECT_FALSE(TestOptionFlag(record, kOptionIgnoreFunctionKeys));
    EXPECT_FALSE(TestOptionFlag(record, kOptionLatchAlarmLog));
    // A mask of several bits tests true when any one of them is set: 0xFC has 0x04 but not the
    // latch bit.
    EXPECT_TRUE(TestOptionFlag(record, kOptionLatchAlarmLog | 0x04));
    ASSERT_EQ(WriteOptionFlagsRecord(record), 0);

    OptionFlagsRecord back;
    InitOptionFlagsRecord(back);
    ASSERT_EQ(ReadOptionFlagsRecord(back), 0);
    // This is 0xFD with the ignore-function-keys bit (0x01) cleared, as stored.
    EXPECT_EQ(back[2], 0xFC);

    CreateAndOpen("OTHER", 15);
    InitOptionFlagsRecord(record);
    SetOptionFlagDefaults(record);
    // The defaults follow the project now open, and type 15 gives 0x83.
    EXPECT_EQ(record[2], 0x83);
}

}  // namespace
