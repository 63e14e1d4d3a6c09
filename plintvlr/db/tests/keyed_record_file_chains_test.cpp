// Keyed record file: Damaged chains: codes, not hangs; checks and mending.
#include "plintvlr/db/tests/keyed_record_file_fixture.h"

namespace {

TEST_F(KeyedRecordFileTest, DamagedFilesGiveCodesNotHangs)
{
    struct Case {
        const char* name;
        std::string image;
        int read;    // DfReadRecord of key 2
        int write;   // DfWriteRecord of key 2, "bb"
        int remove;  // DfDeleteRecord of key 2
        const char* walk;
    } cases[] = {
        {"record linked to itself",
         Hex("44 46 | 0E 00 00 00 | 00 00 00 00 | 00 00 00 00"
             "01 00 00 00 | 0E 00 00 00 | 00 00 00 00 | 01 00 | 9F FF | 61"),
         DF_READ_ERROR, DF_READ_ERROR, DF_READ_ERROR, "<4>"},
        {"two records in a loop",
         Hex("44 46 | 0E 00 00 00 | 00 00 00 00 | 00 00 00 00"
             "01 00 00 00 | 1F 00 00 00 | 00 00 00 00 | 01 00 | 9F FF | 61"
             "03 00 00 00 | 0E 00 00 00 | 0E 00 00 00 | 01 00 | 9E FF | 62"),
         DF_READ_ERROR, DF_OK, DF_READ_ERROR, "1=a <4>"},
        {"first record past the end", Hex("44 46 | 00 01 00 00 | 00 00 00 00 | 00 00 00 00"),
         DF_READ_ERROR, DF_READ_ERROR, DF_READ_ERROR, "<4>"},
        {"first record inside the header", Hex("44 46 | 04 00 00 00 | 00 00 00 00 | 00 00 00 00"),
         DF_READ_ERROR, DF_READ_ERROR, DF_READ_ERROR, "<4>"},
        {"first record at the largest offset", Hex("44 46 | F8 FF FF FF | 00 00 00 00 | 00 00 00 00"),
         DF_READ_ERROR, DF_READ_ERROR, DF_READ_ERROR, "<4>"},
        {"truncated record header",
         Hex("44 46 | 0E 00 00 00 | 00 00 00 00 | 00 00 00 00 | 02 00 00 00 00 00"),
         DF_READ_ERROR, DF_READ_ERROR, DF_READ_ERROR, "<4>"},
        {"length past the end",
         Hex("44 46 | 0E 00 00 00 | 00 00 00 00 | 00 00 00 00"
             "02 00 00 00 | 00 00 00 00 | 00 00 00 00 | 05 00 | 00 00 | 61"),
         DF_READ_ERROR, DF_OK, DF_OK, "<4>"},
        {"next link far out",
         Hex("44 46 | 0E 00 00 00 | 00 00 00 00 | 00 00 00 00"
             "01 00 00 00 | F0 FF FF FF | 00 00 00 00 | 01 00 | 9F FF | 61"),
         DF_READ_ERROR, DF_READ_ERROR, DF_READ_ERROR, "<4>"},
        {"keys going down",
         Hex("44 46 | 0E 00 00 00 | 00 00 00 00 | 00 00 00 00"
             "05 00 00 00 | 1F 00 00 00 | 00 00 00 00 | 01 00 | 9F FF | 61"
             "02 00 00 00 | 00 00 00 00 | 0E 00 00 00 | 01 00 | 9E FF | 62"),
         DF_OK, DF_OK, DF_OK, "<4>"},
        {"free block linked to itself",
         Hex("44 46 | 00 00 00 00 | 0E 00 00 00 | 00 00 00 00"
             "07 00 00 00 | 0E 00 00 00 | 00 00 00 00 | 01 00 | 9F FF | 61"),
         DF_NOT_FOUND, DF_READ_ERROR, DF_OK, "<5>"},
        {"free block longer than the file",
         Hex("44 46 | 00 00 00 00 | 0E 00 00 00 | 00 00 00 00"
             "07 00 00 00 | 00 00 00 00 | 00 00 00 00 | 64 00 | 9F FF | 61"),
         DF_NOT_FOUND, DF_READ_ERROR, DF_OK, "<5>"},
        {"free link out of the file",
         Hex("44 46 | 00 00 00 00 | 0E 00 00 00 | 00 00 00 00"
             "07 00 00 00 | 00 10 00 00 | 00 00 00 00 | 01 00 | 9F FF | 61"),
         DF_NOT_FOUND, DF_READ_ERROR, DF_OK, "<5>"},
        // A record put into the inner block would be overwritten by the
        // next record put into the outer one.
        {"free block inside another",
         Hex("44 46 | 00 00 00 00 | 0E 00 00 00 | 00 00 00 00"
             "07 00 00 00 | 1E 00 00 00 | 00 00 00 00 | 14 00 | 00 00"
             "07 00 00 00 | 00 00 00 00 | 0E 00 00 00 | 04 00 | 00 00 | 78 78 78 78"),
         DF_NOT_FOUND, DF_READ_ERROR, DF_OK, "<5>"},
    };
    for (const Case& c : cases) {
        Open(c.image);
        char buffer[8];
        std::uint16_t length = sizeof buffer;
        EXPECT_EQ(DfReadRecord(handle_, 2, buffer, length), c.read) << c.name;
        EXPECT_EQ(Walk(), c.walk) << c.name;
        std::uint32_t previous = 0, next = 0;
        DfFindRecordLinks(handle_, 2, previous, next);
        DfFindRecord(handle_, 2);
        DfTakeFreeBlock(handle_, 60000);

        int rc = Write(2, "bb");
        EXPECT_EQ(rc, c.write) << c.name;
        if (rc != DF_OK) {
            EXPECT_EQ(Image(), c.image) << c.name;
        }
        Open(c.image);
        rc = DfDeleteRecord(handle_, 2);
        EXPECT_EQ(rc, c.remove) << c.name;
        if (rc != DF_OK) {
            EXPECT_EQ(Image(), c.image) << c.name;
        }
    }
}

// A back link one step behind, as a process stopped between the two link
// writes of an operation leaves it: the check finds it, the mending puts it
// right and touches nothing else.
TEST_F(KeyedRecordFileTest, ALaggingBackLinkIsFoundAndMended)
{
    Open(kThreeRecords);
    EXPECT_EQ(DfCheckChains(handle_), DF_OK);
    std::string image = kThreeRecords;
    image.replace(14 + 8, 4, Hex("0E 00 00 00"));  // key 5's back link names key 5 instead of key 3 (49)
    Open(image);
    EXPECT_EQ(DfCheckChains(handle_), DF_READ_ERROR);
    EXPECT_EQ(Walk(), "1=c 3=dd 5=ab ");
    ASSERT_EQ(DfMendLinks(handle_), DF_OK);
    EXPECT_EQ(Image(), kThreeRecords);
    EXPECT_EQ(DfCheckChains(handle_), DF_OK);
}

// Damaged forward links are not mended: a write guided by them could only
// destroy more; a damaged file is not compacted either.
TEST_F(KeyedRecordFileTest, DamagedForwardLinksAreNotWritten)
{
    const std::string looped = Hex("44 46 | 0E 00 00 00 | 00 00 00 00 | 00 00 00 00"
                                   "01 00 00 00 | 1F 00 00 00 | 00 00 00 00 | 01 00 | 9F FF | 61"
                                   "03 00 00 00 | 0E 00 00 00 | 0E 00 00 00 | 01 00 | 9E FF | 62");
    Open(looped);
    EXPECT_EQ(DfMendLinks(handle_), DF_READ_ERROR);
    EXPECT_EQ(DfShrink(handle_), DF_READ_ERROR);
    EXPECT_EQ(Image(), looped);
}

}  // namespace
