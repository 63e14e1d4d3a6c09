// Keyed record file: The layout's coding: the headers, the check, creating, opening and one-pass writing.
#include "plintvlr/db/tests/keyed_record_file_fixture.h"

namespace {

TEST_F(KeyedRecordFileTest, NewFileIsAnEmptyHeader)
{
    ASSERT_EQ(DfCreate(name_), DF_OK);
    // A new file is only the 14-byte header: the magic, then three zeroed 4-byte fields, the first
    // holding the first record's offset (0E, that is 14, in the one-pass image below).
    EXPECT_EQ(Image(), Hex("44 46 00 00 00 00 00 00 00 00 00 00 00 00"));
    handle_ = DfOpen(name_);
    ASSERT_GE(handle_, 0);
    char buffer[4];
    std::uint16_t length = sizeof buffer;
    std::uint32_t key = 0, next = 99;
    // With no records, both the walk's first step and a keyed read answer DF_NOT_FOUND.
    EXPECT_EQ(DfFirstRecord(handle_, buffer, length, key, next), DF_NOT_FOUND);
    EXPECT_EQ(DfReadRecord(handle_, 1, buffer, length), DF_NOT_FOUND);
    EXPECT_EQ(DfCreate(dir_ + "/missing/dtb-02.db3"), DF_NOT_CREATED);
}

TEST_F(KeyedRecordFileTest, OnlyFilesWithTheMagicOpen)
{
    struct Case {
        const char* name;
        std::string image;
        bool opens;
    } cases[] = {
        {"header", Hex("44 46 00 00 00 00 00 00 00 00 00 00 00 00"), true},
        {"wrong magic", Hex("46 44 00 00 00 00 00 00 00 00 00 00 00 00"), false},
        {"short header", Hex("44 46 00 00 00 00 00 00 00 00 00 00 00"), false},
        {"empty", "", false},
    };
    // Each image is opened both read-write and read-only, and both must agree; a 13-byte header,
    // one short of 14, fails just as a wrong magic does.
    for (const Case& c : cases) {
        ASSERT_TRUE(WriteWholeFile(name_, c.image));
        int handle = DfOpen(name_);
        int readOnly = DfOpenReadOnly(name_);
        EXPECT_EQ(handle >= 0, c.opens) << c.name;
        EXPECT_EQ(readOnly >= 0, c.opens) << c.name;
        DfClose(handle);
        DfClose(readOnly);
    }
    EXPECT_EQ(DfOpen(dir_ + "/none.db3"), -1);
}

TEST_F(KeyedRecordFileTest, ChecksumIsTheNegatedByteSum)
{
    struct Case {
        std::vector<std::uint8_t> data;
        std::uint16_t check;
    } cases[] = {
        {{}, 0x0000},
        {{0x01, 0x02}, 0xFFFD},
        {{0x61, 0x62}, 0xFF3D},
        {std::vector<std::uint8_t>(257, 0xFF), 0x0001},  // the sum wraps at 16 bits
    };
    // For example, 0x61 + 0x62 = 0xC3, and negated in 16 bits that gives 0xFF3D; 257 bytes of 0xFF
    // sum to 0xFFFF, so the check is 0x0001.
    for (const Case& c : cases)
        EXPECT_EQ(DfChecksum(c.data.data(), static_cast<std::uint16_t>(c.data.size())), c.check);
}

TEST_F(KeyedRecordFileTest, OnePassWritingLaysRecordsBackToBack)
{
    // previous carries the last record's offset from one append to the next. Each block is a
    // 16-byte header plus its data, so record 1 at 14 puts record 2 at 14+16+1=31 and record 3 at
    // 31+16+2=49.
    handle_ = DfCreateOpen(name_);
    ASSERT_GE(handle_, 0);
    std::uint32_t previous = 0;
    ASSERT_EQ(DfAppendRecord(handle_, 1, "a", 1, previous, false), DF_OK);
    EXPECT_EQ(previous, 14u);
    ASSERT_EQ(DfAppendRecord(handle_, 2, "bc", 2, previous, false), DF_OK);
    EXPECT_EQ(previous, 31u);
    ASSERT_EQ(DfAppendRecord(handle_, 3, "", 0, previous, true), DF_OK);
    EXPECT_EQ(previous, 49u);
    // Each record's next link already names where the following block starts, and the one appended
    // as last has 0; the free chain's head stays 0.
    EXPECT_EQ(Image(), Hex("44 46 | 0E 00 00 00 | 00 00 00 00 | 00 00 00 00"
                           "01 00 00 00 | 1F 00 00 00 | 00 00 00 00 | 01 00 | 9F FF | 61"
                           "02 00 00 00 | 31 00 00 00 | 0E 00 00 00 | 02 00 | 3B FF | 62 63"
                           "03 00 00 00 | 00 00 00 00 | 1F 00 00 00 | 00 00 | 00 00"));
    EXPECT_EQ(Walk(), "1=a 2=bc 3= ");
    // Appended records take an ordinary put, and the walk keeps key order.
    ASSERT_EQ(Write(2, "x"), DF_OK);
    EXPECT_EQ(Walk(), "1=a 2=x 3= ");

    // A failing write answers DF_WRITE_ERROR and leaves previous at the last record that went in.
    FileFaults::FailWrite(1);
    EXPECT_EQ(DfAppendRecord(handle_, 4, "d", 1, previous, true), DF_WRITE_ERROR);
    EXPECT_EQ(previous, 49u);
}

}  // namespace
