/*
 * Tests a single-file keyed record store through its Df functions, mostly by comparing the exact
 * bytes the file holds after each call. The file starts with a 14-byte header: two magic bytes,
 * the offset of the first live block, the offset of the first free block, and four bytes that are
 * zero in every image shown. Each block that follows has a 16-byte header (key, next, previous,
 * length, check) and then its data. Live blocks form a chain in ascending unsigned key order;
 * freed blocks are chained from the header's free head. The fixture gives each test a fresh
 * directory, one table file and one open handle, and FileFaults injects failing, short or killed
 * writes and failing reads, including at every write of an operation in turn.
 */
#include "plintvlr/db/keyed_record_file.h"

#include "platform/base/files.h"
#include "plintvlr/db/tests/hex_bytes.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace {

// The bars and spaces only group a block's fields (key, next, previous, length, check, data) for
// the reader; the expected images are built from this text.
std::string Hex(std::string_view text)
{
    return HexBytes(text);
}

// Keys 5 "ab", 1 "c" and 3 "dd", written in that order: blocks at 14, 32, 49.
const std::string kThreeRecords = Hex(
    "44 46 | 20 00 00 00 | 00 00 00 00 | 00 00 00 00"
    "05 00 00 00 | 00 00 00 00 | 31 00 00 00 | 02 00 | 3D FF | 61 62"
    "01 00 00 00 | 31 00 00 00 | 00 00 00 00 | 01 00 | 9D FF | 63"
    "03 00 00 00 | 0E 00 00 00 | 20 00 00 00 | 02 00 | 38 FF | 64 64");

// Each test gets its own temporary directory holding the one table file name_, and at most one
// open handle, handle_, which Open replaces and TearDown closes; position_ and length_ receive
// DfRecordInfo's answers.
class KeyedRecordFileTest : public ::testing::Test {
public:
    void SetUp() override
    {
        // mkdtemp replaces the X characters in place, so the template must be a writable array
        // rather than a string literal; TearDown removes the directory it creates.
        char tmpl[] = "/tmp/plv-df-XXXXXX";
        dir_ = ::mkdtemp(tmpl);
        // Every test works on this single path, so Open and the fault loops rewrite the same file
        // in place.
        name_ = dir_ + "/dtb-01.db3";
    }
    void TearDown() override
    {
        // Faults are disarmed first because an ASSERT that ends a test early skips the test's own
        // Reset, and a fault still armed would otherwise act on DfClose.
        FileFaults::Reset();
        if (handle_ >= 0)
            DfClose(handle_);
        std::filesystem::remove_all(dir_);
    }

    // Overwrites the file with the given image and opens it afresh; the old handle is closed first
    // so a test never holds two handles on the file, and the new one is kept in handle_ for Write
    // and Walk.
    int Open(const std::string& image)
    {
        if (handle_ >= 0)
            DfClose(handle_);
        EXPECT_TRUE(WriteWholeFile(name_, image));
        handle_ = DfOpen(name_);
        EXPECT_GE(handle_, 0);
        return handle_;
    }
    // Returns the raw file so tests can compare whole images or slice fields by offset; for
    // example, substr(6, 4) is the free chain's head and substr(2, 4) the live chain's head.
    std::string Image() const
    {
        std::string bytes;
        EXPECT_TRUE(ReadWholeFile(name_, bytes));
        return bytes;
    }
    // Writes through handle_; the data size is narrowed to 16 bits, the width of a block's length
    // field.
    int Write(std::uint32_t key, std::string_view data)
    {
        return DfWriteRecord(handle_, key, data.data(), static_cast<std::uint16_t>(data.size()));
    }
    // Every record in key order as "key=data", stopping at a nonzero code
    // other than a failed check (shown as "key!length").
    std::string Walk(int limit = 1000)
    {
        std::string out;
        char buffer[512];
        // length is in and out: the buffer size going in and the record's length coming back, so
        // it is reset before every step.
        std::uint16_t length = sizeof buffer;
        std::uint32_t key = 0, position = 0;
        // position receives the offset of the next live block, and 0 marks the end of the chain.
        int rc = DfFirstRecord(handle_, buffer, length, key, position);
        // The step limit ends walks over chains that loop back on themselves, reporting <endless>
        // instead of hanging.
        for (int steps = 0; steps < limit; ++steps) {
            // A failed check still yields the key and length and the walk carries on past it; any
            // other code ends the listing with that code in angle brackets.
            if (rc != DF_OK && rc != DF_BAD_CHECK)
                return out + "<" + std::to_string(rc) + ">";
            out += std::to_string(key) + (rc == DF_OK ? "=" + std::string(buffer, length) : "!" + std::to_string(length)) + " ";
            if (position == 0)
                return out;
            length = sizeof buffer;
            rc = DfNextRecord(handle_, buffer, length, key, position);
        }
        return out + "<endless>";
    }

    std::string dir_;
    std::string name_;
    // -1 means no handle is open; TearDown and Open close only a handle of 0 or more.
    int handle_ = -1;
    // Out parameters for DfRecordInfo in the tests that check where a record landed.
    std::uint32_t position_ = 0;
    std::uint16_t length_ = 0;

    void MakeBaseTable();
};

// DfCreate writes only the 14-byte header with both chain heads 0, so the first walk step and a
// read by key both find nothing; a path whose directory does not exist gives DF_NOT_CREATED.
TEST_F(KeyedRecordFileTest, NewFileIsAnEmptyHeader)
{
    ASSERT_EQ(DfCreate(name_), DF_OK);
    EXPECT_EQ(Image(), Hex("44 46 00 00 00 00 00 00 00 00 00 00 00 00"));
    handle_ = DfOpen(name_);
    ASSERT_GE(handle_, 0);
    char buffer[4];
    std::uint16_t length = sizeof buffer;
    std::uint32_t key = 0, next = 99;
    EXPECT_EQ(DfFirstRecord(handle_, buffer, length, key, next), DF_NOT_FOUND);
    EXPECT_EQ(DfReadRecord(handle_, 1, buffer, length), DF_NOT_FOUND);
    EXPECT_EQ(DfCreate(dir_ + "/missing/dtb-02.db3"), DF_NOT_CREATED);
}

// Both open modes require the two magic bytes and all 14 header bytes; 13 bytes or an empty file
// are refused like a swapped magic, and a missing file gives -1.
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

// The check is the 16-bit negation of the sum of the data bytes; for example, 0x61 + 0x62 = 0xC3
// and 0x10000 - 0xC3 = 0xFF3D, stored low byte first as 3D FF, while empty data checks to 0.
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
    for (const Case& c : cases)
        EXPECT_EQ(DfChecksum(c.data.data(), static_cast<std::uint16_t>(c.data.size())), c.check);
}

TEST_F(KeyedRecordFileTest, WritesKeepKeyOrderAndReuseBlocks)
{
    ASSERT_EQ(DfCreate(name_), DF_OK);
    handle_ = DfOpen(name_);
    ASSERT_EQ(Write(5, "ab"), DF_OK);
    ASSERT_EQ(Write(1, "c"), DF_OK);
    ASSERT_EQ(Write(3, "dd"), DF_OK);
    // Each block takes 16 header bytes plus its data, so "ab" occupies 14 to 32, "c" 32 to 49 and
    // "dd" 49 to 67. The live head names 32, the smallest key, and the next links run 32 -> 49 ->
    // 14.
    EXPECT_EQ(Image(), kThreeRecords);
    EXPECT_EQ(Walk(), "1=c 3=dd 5=ab ");

    // A rewrite goes into another block (here the end of the file), which
    // one link write puts in place of the old; the old block heads the free
    // chain.
    ASSERT_EQ(Write(3, "e"), DF_OK);
    // Key 3's new block at 67 (0x43) is linked between 32 and 14 by their next and previous
    // fields. The free head becomes 49 (0x31), and block 49 keeps its key, length, check and data
    // but has both links zeroed.
    EXPECT_EQ(Image(), Hex("44 46 | 20 00 00 00 | 31 00 00 00 | 00 00 00 00"
                           "05 00 00 00 | 00 00 00 00 | 43 00 00 00 | 02 00 | 3D FF | 61 62"
                           "01 00 00 00 | 43 00 00 00 | 00 00 00 00 | 01 00 | 9D FF | 63"
                           "03 00 00 00 | 00 00 00 00 | 00 00 00 00 | 02 00 | 38 FF | 64 64"
                           "03 00 00 00 | 0E 00 00 00 | 20 00 00 00 | 01 00 | 9B FF | 65"));

    // Same or smaller again: back into the freed block (its second data byte
    // stays); the block it leaves ends the file and is cut off.
    ASSERT_EQ(Write(3, "f"), DF_OK);
    // The file is back to 67 bytes, the free head is 0 again, and block 49 now stores length 1 and
    // check 0xFF9A for "f".
    const std::string withF = Hex("44 46 | 20 00 00 00 | 00 00 00 00 | 00 00 00 00"
                                  "05 00 00 00 | 00 00 00 00 | 31 00 00 00 | 02 00 | 3D FF | 61 62"
                                  "01 00 00 00 | 31 00 00 00 | 00 00 00 00 | 01 00 | 9D FF | 63"
                                  "03 00 00 00 | 0E 00 00 00 | 20 00 00 00 | 01 00 | 9A FF | 66 64");
    EXPECT_EQ(Image(), withF);

    // The same bytes again write nothing.
    FileFaults::CountChanges();
    ASSERT_EQ(Write(3, "f"), DF_OK);
    EXPECT_EQ(FileFaults::ChangesCounted(), 0);
    FileFaults::Reset();
    EXPECT_EQ(Image(), withF);

    // Longer than every free block: to the end of the file; the old block
    // heads the free chain.
    ASSERT_EQ(Write(1, "xyz"), DF_OK);
    // Key 1 is the smallest key, so the live head moves to the new block at 67. Block 49's
    // previous link now names 67, and block 32 heads the free chain with both of its links zeroed.
    EXPECT_EQ(Image(), Hex("44 46 | 43 00 00 00 | 20 00 00 00 | 00 00 00 00"
                           "05 00 00 00 | 00 00 00 00 | 31 00 00 00 | 02 00 | 3D FF | 61 62"
                           "01 00 00 00 | 00 00 00 00 | 00 00 00 00 | 01 00 | 9D FF | 63"
                           "03 00 00 00 | 0E 00 00 00 | 43 00 00 00 | 01 00 | 9A FF | 66 64"
                           "01 00 00 00 | 31 00 00 00 | 00 00 00 00 | 03 00 | 95 FE | 78 79 7A"));

    // A new key takes the free block that fits.
    ASSERT_EQ(Write(2, "q"), DF_OK);
    // Block 32, whose stored length is 1, holds "q" exactly. It is linked between 67 (key 1) and
    // 49 (key 3), and the free head drops back to 0.
    EXPECT_EQ(Image(), Hex("44 46 | 43 00 00 00 | 00 00 00 00 | 00 00 00 00"
                           "05 00 00 00 | 00 00 00 00 | 31 00 00 00 | 02 00 | 3D FF | 61 62"
                           "02 00 00 00 | 31 00 00 00 | 43 00 00 00 | 01 00 | 8F FF | 71"
                           "03 00 00 00 | 0E 00 00 00 | 20 00 00 00 | 01 00 | 9A FF | 66 64"
                           "01 00 00 00 | 20 00 00 00 | 00 00 00 00 | 03 00 | 95 FE | 78 79 7A"));

    // Deleting the first record: its block keeps key, length and check.
    const std::string afterDelete = Hex("44 46 | 43 00 00 00 | 0E 00 00 00 | 00 00 00 00"
                                        "05 00 00 00 | 00 00 00 00 | 00 00 00 00 | 02 00 | 3D FF | 61 62"
                                        "02 00 00 00 | 31 00 00 00 | 43 00 00 00 | 01 00 | 8F FF | 71"
                                        "03 00 00 00 | 00 00 00 00 | 20 00 00 00 | 01 00 | 9A FF | 66 64"
                                        "01 00 00 00 | 20 00 00 00 | 00 00 00 00 | 03 00 | 95 FE | 78 79 7A");
    // Deleting key 5 puts its block 14 at the free head (0x0E) with its previous link cleared, and
    // key 3's block at 49 becomes the end of the live chain.
    ASSERT_EQ(DfDeleteRecord(handle_, 5), DF_OK);
    EXPECT_EQ(Image(), afterDelete);
    // Deleting an absent key answers OK and writes nothing. So does writing empty data for that
    // key, because an empty write removes the record.
    EXPECT_EQ(DfDeleteRecord(handle_, 99), DF_OK);
    EXPECT_EQ(Write(5, ""), DF_OK);
    EXPECT_EQ(Image(), afterDelete);

    // Key 7 takes free block 14 and is linked after 49, the largest key below it; only the first
    // data byte is overwritten, and the length field says 1.
    ASSERT_EQ(Write(7, "z"), DF_OK);
    EXPECT_EQ(Image(), Hex("44 46 | 43 00 00 00 | 00 00 00 00 | 00 00 00 00"
                           "07 00 00 00 | 00 00 00 00 | 31 00 00 00 | 01 00 | 86 FF | 7A 62"
                           "02 00 00 00 | 31 00 00 00 | 43 00 00 00 | 01 00 | 8F FF | 71"
                           "03 00 00 00 | 0E 00 00 00 | 20 00 00 00 | 01 00 | 9A FF | 66 64"
                           "01 00 00 00 | 20 00 00 00 | 00 00 00 00 | 03 00 | 95 FE | 78 79 7A"));
    EXPECT_EQ(Walk(), "1=xyz 2=q 3=f 7=z ");
    EXPECT_EQ(DfCheckChains(handle_), DF_OK);
}

TEST_F(KeyedRecordFileTest, AWriteTakesTheFreeBlockThatFitsBestAndSplitsOffItsRest)
{
    ASSERT_EQ(DfCreate(name_), DF_OK);
    handle_ = DfOpen(name_);
    ASSERT_EQ(Write(1, std::string(100, 'a')), DF_OK);  // block at 14
    ASSERT_EQ(Write(2, "b"), DF_OK);                    // 130
    ASSERT_EQ(Write(3, std::string(40, 'c')), DF_OK);   // 147
    ASSERT_EQ(Write(4, "d"), DF_OK);                    // 203
    ASSERT_EQ(Write(5, std::string(300, 'e')), DF_OK);  // 220
    ASSERT_EQ(Write(6, "f"), DF_OK);                    // 536
    ASSERT_EQ(DfDeleteRecord(handle_, 1), DF_OK);
    ASSERT_EQ(DfDeleteRecord(handle_, 3), DF_OK);  // the free chain: 147 (40), 14 (100)
    // Each freed block is pushed onto the head of the free chain, which is why 147, freed last,
    // comes first; the file ends at 536 + 16 + 1 = 553.
    const std::int64_t size = FileSizeOf(name_);
    ASSERT_EQ(size, 553);

    // 30 bytes: the 40-byte block fits best; its rest (40 - 30 - 16 bytes)
    // is too small to keep.
    ASSERT_EQ(Write(7, std::string(30, 'g')), DF_OK);
    EXPECT_EQ(DfRecordInfo(handle_, 7, position_, length_), DF_OK);
    EXPECT_EQ(position_, 147u);
    // The block taken is unlinked from the free chain, so the free head moves on to 14 (0x0E).
    EXPECT_EQ(Image().substr(6, 4), Hex("0E 00 00 00"));
    // 20 bytes: the 100-byte block, split: the rest, 64 bytes at 50, takes
    // its place in the free chain.
    ASSERT_EQ(Write(8, std::string(20, 'h')), DF_OK);
    EXPECT_EQ(DfRecordInfo(handle_, 8, position_, length_), DF_OK);
    EXPECT_EQ(position_, 14u);
    EXPECT_EQ(Image().substr(6, 4), Hex("32 00 00 00"));
    // The split-off rest gets a fresh header with zero key, links and check, and length 0x40,
    // which is 100 - 20 - 16.
    EXPECT_EQ(Image().substr(50, 16), Hex("00 00 00 00 | 00 00 00 00 | 00 00 00 00 | 40 00 | 00 00"));
    // 64 bytes: exactly the rest.
    ASSERT_EQ(Write(9, std::string(64, 'i')), DF_OK);
    EXPECT_EQ(DfRecordInfo(handle_, 9, position_, length_), DF_OK);
    EXPECT_EQ(position_, 50u);
    // Every write in this part landed inside the file, so its size is unchanged.
    EXPECT_EQ(FileSizeOf(name_), size);
    // The 300-byte record still fits Walk's 512-byte buffer; the limit of 200 is far above the
    // seven records.
    EXPECT_EQ(Walk(200), "2=b 4=d 5=" + std::string(300, 'e') + " 6=f 7=" + std::string(30, 'g') + " 8=" +
                             std::string(20, 'h') + " 9=" + std::string(64, 'i') + " ");
    EXPECT_EQ(DfCheckChains(handle_), DF_OK);
}

TEST_F(KeyedRecordFileTest, AFreedBlockJoinsItsFreeNeighboursAndTheEndOfTheFileIsCutOff)
{
    ASSERT_EQ(DfCreate(name_), DF_OK);
    handle_ = DfOpen(name_);
    for (std::uint32_t key = 1; key <= 6; ++key)
        ASSERT_EQ(Write(key, std::string(50, static_cast<char>('a' + key))), DF_OK);  // 66 bytes each from 14
    ASSERT_EQ(DfDeleteRecord(handle_, 2), DF_OK);  // 80
    ASSERT_EQ(DfDeleteRecord(handle_, 4), DF_OK);  // 212
    // 3, between them, joins both: one free block of 50 + 66 + 66 bytes at 80.
    ASSERT_EQ(DfDeleteRecord(handle_, 3), DF_OK);
    std::string image = Image();
    // The merged block starts at 80, the lowest of the three blocks, and its length is 0xB6 = 182,
    // so both absorbed 16-byte headers become data room.
    EXPECT_EQ(image.substr(6, 4), Hex("50 00 00 00"));
    EXPECT_EQ(image.substr(80 + 4, 10), Hex("00 00 00 00 | 00 00 00 00 | B6 00"));
    EXPECT_EQ(DfCheckChains(handle_), DF_OK);
    // The last record's block ends the file: cut off.
    ASSERT_EQ(DfDeleteRecord(handle_, 6), DF_OK);
    // Block 344 is dropped and the file ends at 344 = 14 + 5 * 66; the merged free block at 80
    // stays inside the file.
    EXPECT_EQ(FileSizeOf(name_), 14 + 5 * 66);
    // The joined block takes a record of its whole length.
    ASSERT_EQ(Write(7, std::string(182, 'x')), DF_OK);
    EXPECT_EQ(DfRecordInfo(handle_, 7, position_, length_), DF_OK);
    EXPECT_EQ(position_, 80u);
    EXPECT_EQ(FileSizeOf(name_), 14 + 5 * 66);
    EXPECT_EQ(DfCheckChains(handle_), DF_OK);
}

// A signed comparison would sort 0x80000000 first; the walk shows it between 1 and 0xFFFFFFFF.
TEST_F(KeyedRecordFileTest, KeysCompareUnsigned)
{
    ASSERT_EQ(DfCreate(name_), DF_OK);
    handle_ = DfOpen(name_);
    ASSERT_EQ(Write(0x80000000u, "h"), DF_OK);
    ASSERT_EQ(Write(1, "l"), DF_OK);
    ASSERT_EQ(Write(0xFFFFFFFFu, "m"), DF_OK);
    EXPECT_EQ(Walk(), "1=l 2147483648=h 4294967295=m ");
}

TEST_F(KeyedRecordFileTest, ReadingReportsSizeCheckAndAbsence)
{
    Open(kThreeRecords);
    char buffer[16];
    std::memset(buffer, '#', sizeof buffer);
    std::uint16_t length = 1;
    // A 1-byte buffer for the 2-byte record answers BUFFER_SMALL, and both length and buffer stay
    // as they were, so no partial copy is handed back.
    EXPECT_EQ(DfReadRecord(handle_, 5, buffer, length), DF_BUFFER_SMALL);
    EXPECT_EQ(length, 1);
    EXPECT_EQ(buffer[0], '#');
    length = sizeof buffer;
    EXPECT_EQ(DfReadRecord(handle_, 5, buffer, length), DF_OK);
    EXPECT_EQ(std::string(buffer, length), "ab");
    length = sizeof buffer;
    EXPECT_EQ(DfReadRecord(handle_, 4, buffer, length), DF_NOT_FOUND);

    std::uint32_t position = 0;
    // RecordInfo gives a block's offset and stored length without copying data. FindRecord gives
    // the offset alone, with 0 for an absent key, since no block can start inside the header.
    EXPECT_EQ(DfRecordInfo(handle_, 3, position, length), DF_OK);
    EXPECT_EQ(position, 49u);
    EXPECT_EQ(length, 2);
    EXPECT_EQ(DfRecordInfo(handle_, 4, position, length), DF_NOT_FOUND);
    EXPECT_EQ(DfFindRecord(handle_, 1), 32u);
    EXPECT_EQ(DfFindRecord(handle_, 2), 0u);

    // A walk's buffer that is too small stops it with nothing changed.
    length = 1;
    std::uint32_t key = 77, next = 77;
    // The first record, key 1 "c", fits in one byte. The step from 14 (key 5, "ab") does not, and
    // position keeps 14, so the same step can be retried with a larger buffer.
    EXPECT_EQ(DfFirstRecord(handle_, buffer, length, key, next), DF_OK);
    position = 14;
    EXPECT_EQ(DfNextRecord(handle_, buffer, length, key, position), DF_BUFFER_SMALL);
    EXPECT_EQ(position, 14u);
    EXPECT_EQ(length, 1);
}

// The offsets are data bytes: 48 = 32 + 16 is key 1's data, 65 = 49 + 16 is key 3's first byte,
// and 31 = 14 + 17 is key 5's second byte. Flipping bit 0x10 breaks the check but leaves the links
// intact, so the walk lists the record as key!length and goes on.
TEST_F(KeyedRecordFileTest, AWalkStepsPastRecordsWhoseDataWasAltered)
{
    struct Case {
        const char* name;
        std::size_t offset;  // of the altered data byte
        const char* walk;
    } cases[] = {
        {"first record", 48, "1!1 3=dd 5=ab "},
        {"middle record", 65, "1=c 3!2 5=ab "},
        {"last record", 31, "1=c 3=dd 5!2 "},
    };
    for (const Case& c : cases) {
        std::string image = kThreeRecords;
        image[c.offset] ^= 0x10;
        Open(image);
        EXPECT_EQ(Walk(), c.walk) << c.name;
    }
    // The last image is still open after the loop, so a direct read of key 5 meets the bad check
    // too.
    char buffer[4];
    std::uint16_t length = sizeof buffer;
    EXPECT_EQ(DfReadRecord(handle_, 5, buffer, length), DF_BAD_CHECK);
}

// For a present key, previous and next are its own neighbours' offsets; for an absent key they are
// the blocks it would go between, with 0 standing for the header or the chain's end. For example,
// key 2 lies between 32 (key 1) and 49 (key 3).
TEST_F(KeyedRecordFileTest, FindingLinksGivesTheNeighbours)
{
    struct Case {
        std::uint32_t key;
        int found;
        std::uint32_t previous, next;
    } cases[] = {
        {0, 0, 0, 32}, {1, 1, 0, 49}, {2, 0, 32, 49}, {3, 1, 32, 14}, {5, 1, 49, 0}, {9, 0, 14, 0},
    };
    Open(kThreeRecords);
    for (const Case& c : cases) {
        std::uint32_t previous = 99, next = 99;
        EXPECT_EQ(DfFindRecordLinks(handle_, c.key, previous, next), c.found) << c.key;
        EXPECT_EQ(previous, c.previous) << c.key;
        EXPECT_EQ(next, c.next) << c.key;
    }
}

TEST_F(KeyedRecordFileTest, RelinkAndTakeFreeBlockWorkOnTheirOwn)
{
    Open(kThreeRecords);
    // Join 32 and 14 around 49.
    ASSERT_EQ(DfRelink(handle_, 0, 32, 14, DF_LIVE_CHAIN), DF_OK);
    std::string image = Image();
    EXPECT_EQ(image.substr(32 + 4, 4), Hex("0E 00 00 00"));
    EXPECT_EQ(image.substr(14 + 8, 4), Hex("20 00 00 00"));
    // 49 becomes the free chain's head.
    ASSERT_EQ(DfRelink(handle_, 49, 0, 0, DF_FREE_CHAIN), DF_OK);
    image = Image();
    EXPECT_EQ(image.substr(6, 4), Hex("31 00 00 00"));
    EXPECT_EQ(image.substr(2, 4), Hex("20 00 00 00"));
    // 500 lies past the 67-byte file and 5 lies inside the 14-byte header, so neither can be read
    // as a block and Relink answers a read error.
    EXPECT_EQ(DfRelink(handle_, 49, 500, 0, DF_LIVE_CHAIN), DF_READ_ERROR);
    EXPECT_EQ(DfRelink(handle_, 49, 0, 5, DF_LIVE_CHAIN), DF_READ_ERROR);

    Open(kThreeRecords);
    ASSERT_EQ(DfDeleteRecord(handle_, 5), DF_OK);  // 14, stored length 2, heads the free chain
    // A free block is taken only when its stored length is at least the size asked for: asking for
    // 3 finds none and answers 0, while asking for 2 takes block 14 and empties the free chain.
    EXPECT_EQ(DfTakeFreeBlock(handle_, 3), 0u);
    EXPECT_EQ(DfTakeFreeBlock(handle_, 2), 14u);
    EXPECT_EQ(Image().substr(6, 4), Hex("00 00 00 00"));
}

// DfAppendRecord places each record right after the previous one without searching the chains.
// previous carries the last record's offset in and the new one's offset out, and a record not
// marked last gets a next link just past itself, for example 14 + 16 + 1 = 31 (0x1F).
TEST_F(KeyedRecordFileTest, OnePassWritingLaysRecordsBackToBack)
{
    handle_ = DfCreateOpen(name_);
    ASSERT_GE(handle_, 0);
    std::uint32_t previous = 0;
    ASSERT_EQ(DfAppendRecord(handle_, 1, "a", 1, previous, false), DF_OK);
    EXPECT_EQ(previous, 14u);
    ASSERT_EQ(DfAppendRecord(handle_, 2, "bc", 2, previous, false), DF_OK);
    EXPECT_EQ(previous, 31u);
    // The last flag leaves the final block's next link 0, which closes the live chain at 49.
    ASSERT_EQ(DfAppendRecord(handle_, 3, "", 0, previous, true), DF_OK);
    EXPECT_EQ(previous, 49u);
    EXPECT_EQ(Image(), Hex("44 46 | 0E 00 00 00 | 00 00 00 00 | 00 00 00 00"
                           "01 00 00 00 | 1F 00 00 00 | 00 00 00 00 | 01 00 | 9F FF | 61"
                           "02 00 00 00 | 31 00 00 00 | 0E 00 00 00 | 02 00 | 3B FF | 62 63"
                           "03 00 00 00 | 00 00 00 00 | 1F 00 00 00 | 00 00 | 00 00"));
    EXPECT_EQ(Walk(), "1=a 2=bc 3= ");
    // Records laid down this way form an ordinary table, so a normal write can replace one of
    // them.
    ASSERT_EQ(Write(2, "x"), DF_OK);
    EXPECT_EQ(Walk(), "1=a 2=x 3= ");

    // When the append's write fails, previous still holds 49, the last record actually on disk.
    FileFaults::FailWrite(1);
    EXPECT_EQ(DfAppendRecord(handle_, 4, "d", 1, previous, true), DF_WRITE_ERROR);
    EXPECT_EQ(previous, 49u);
}

using Records = std::map<std::uint32_t, std::string>;

// Every record of the open file in key order; nothing when a step of the
// walk answers anything but 0.
std::optional<Records> ReadRecords(int handle)
{
    Records records;
    // 65535 bytes hold the longest record a 16-bit length can describe, so no step stops on
    // BUFFER_SMALL.
    std::vector<char> buffer(65535);
    std::uint16_t length = static_cast<std::uint16_t>(buffer.size());
    std::uint32_t key = 0, position = 0;
    int rc = DfFirstRecord(handle, buffer.data(), length, key, position);
    // An empty table answers NOT_FOUND at the first step, which gives an empty map rather than a
    // failure.
    if (rc == DF_NOT_FOUND)
        return records;
    // The 1000-step bound turns a looping chain into nullopt instead of a hang.
    for (std::size_t steps = 0; rc == DF_OK && steps < 1000; ++steps) {
        records[key] = std::string(buffer.data(), length);
        if (position == 0)
            return records;
        length = static_cast<std::uint16_t>(buffer.size());
        rc = DfNextRecord(handle, buffer.data(), length, key, position);
    }
    return std::nullopt;
}

// Makes n copies of c but shifts every seventh byte by its index modulo 5; for example, indices 0,
// 7, 14 and 21 get c, c+2, c+4 and c+1. A block holding stale or partly written bytes therefore
// reads differently from the intended data.
std::string Filled(char c, std::size_t n)
{
    std::string s(n, c);
    for (std::size_t i = 0; i < n; i += 7)
        s[i] = static_cast<char>(c + i % 5);
    return s;
}

// Each operation on a table of keys 10 to 50 and 70 with a freed block of
// 200 bytes between 50 and 70, stopped at each of its writes in turn: the process killed before
// the write or half way through it (in the middle of a block, as at a page
// boundary), that write failing alone (outright or short), every write
// failing from it on (a full disk), or a read failing. Afterwards, and after
// the mending a project open does, the table reads as before or as after
// the operation, both chains are whole, and further writes work. A failure
// reported is a table as before, a success a table as after.
// Keys 10 to 50 and 70, and between 50 and 70 a free block of 200 bytes.
void KeyedRecordFileTest::MakeBaseTable()
{
    // Keys are written in ascending order with the free chain empty, so each block is placed after
    // the last and, until 60 is deleted, the file has no free space.
    ASSERT_EQ(DfCreate(name_), DF_OK);
    handle_ = DfOpen(name_);
    const std::pair<std::uint32_t, std::size_t> base[] = {{10, 30}, {20, 1500}, {30, 50}, {40, 2500},
                                                          {50, 30}, {60, 200},  {70, 40}};
    for (const auto& [key, length] : base)
        ASSERT_EQ(Write(key, Filled('a', length)), DF_OK);
    ASSERT_EQ(DfDeleteRecord(handle_, 60), DF_OK);
}

TEST_F(KeyedRecordFileTest, AnOperationStoppedAtAnyWriteLeavesTheTableBeforeOrAfter)
{
    ASSERT_EQ(DfCreate(name_), DF_OK);
    handle_ = DfOpen(name_);
    MakeBaseTable();
    // The image and its records are captured once; every run below starts again from this image
    // through Open.
    const std::string baseImage = Image();
    const Records before = *ReadRecords(handle_);

    struct Case {
        const char* name;
        std::uint32_t key;
        std::size_t length;  // 0 deletes
        bool byDelete;
    } cases[] = {
        {"new first record into the freed block", 5, 100, false},
        {"new middle record at the end", 25, 300, false},
        {"new record before the last, into the freed block", 55, 200, false},
        {"first record shorter, into the freed block", 10, 20, false},
        {"middle record same length, into the freed block", 30, 50, false},
        {"middle record longer, at the end", 20, 3000, false},
        {"last record longer, at the end", 70, 1000, false},
        {"long record same length, at the end", 40, 2500, false},
        {"first record deleted", 10, 0, true},
        {"middle record deleted", 30, 0, true},
        {"last record deleted, its block cut off", 70, 0, true},
        {"middle record written empty", 20, 0, false},
    };
    enum class Fault { Kill, KillHalfWay, Fail, Short, FailFromHere, FailRead };
    for (const Case& c : cases) {
        const std::string data = Filled('n', c.length);
        auto run = [&] {
            return c.byDelete ? DfDeleteRecord(handle_, c.key) : Write(c.key, data);
        };
        Records after = before;
        // A length of 0 removes the record whether the case deletes it or writes empty data.
        if (c.length)
            after[c.key] = data;
        else
            after.erase(c.key);

        Open(baseImage);
        FileFaults::CountChanges();
        // A clean run comes first, and ChangesCounted gives the number of writes the operation
        // makes, which is the range the fault loop tries.
        ASSERT_EQ(run(), DF_OK) << c.name;
        const int writes = FileFaults::ChangesCounted();
        FileFaults::Reset();
        ASSERT_EQ(ReadRecords(handle_), after) << c.name;
        ASSERT_EQ(DfCheckChains(handle_), DF_OK) << c.name;

        for (Fault fault : {Fault::Kill, Fault::KillHalfWay, Fault::Fail, Fault::Short, Fault::FailFromHere,
                            Fault::FailRead}) {
            // Writes are what gets counted, so read faults are simply tried at each of the first
            // 40 reads.
            for (int n = 1; n <= (fault == Fault::FailRead ? 40 : writes); ++n) {
                const std::string where = std::string(c.name) + ", fault " +
                                          std::to_string(static_cast<int>(fault)) + " at " + std::to_string(n);
                Open(baseImage);
                switch (fault) {
                case Fault::Kill: FileFaults::KillAt(n); break;
                case Fault::KillHalfWay: FileFaults::KillAt(n, 1000); break;
                case Fault::Fail: FileFaults::FailWrite(n); break;
                case Fault::Short: FileFaults::ShortWrite(n, 5); break;
                case Fault::FailFromHere: FileFaults::FailAllWritesFrom(n); break;
                case Fault::FailRead: FileFaults::FailRead(n); break;
                }
                // After a kill the code this returns is not judged; only what the file holds
                // afterwards is.
                const int rc = run();
                FileFaults::Reset();
                if (fault == Fault::FailRead) {
                    // A failed read may only answer READ_ERROR, and the file must then be
                    // untouched.
                    ASSERT_TRUE(rc == DF_OK || rc == DF_READ_ERROR) << where;
                    if (rc != DF_OK) {
                        ASSERT_EQ(Image(), baseImage) << where;
                    }
                }
                // As a program started afterwards finds the table.
                DfClose(handle_);
                handle_ = DfOpen(name_);
                ASSERT_GE(handle_, 0) << where;
                const std::optional<Records> found = ReadRecords(handle_);
                ASSERT_TRUE(found == before || found == after) << where;
                // Except after a kill, the answer decides which table is required: OK requires the
                // new one, any failure the old one.
                if (fault != Fault::Kill && fault != Fault::KillHalfWay) {
                    ASSERT_EQ(found, rc == DF_OK ? after : before) << where << " answered " << rc;
                }
                // A lone failed or short write must also leave the exact old bytes, not just the
                // old records.
                if ((fault == Fault::Fail || fault == Fault::Short) && rc != DF_OK) {
                    ASSERT_EQ(Image(), baseImage) << where;
                }
                // DfMendLinks runs as a project open would, and afterwards DfCheckChains must pass
                // whichever state the fault left.
                ASSERT_EQ(DfMendLinks(handle_), DF_OK) << where;
                ASSERT_EQ(DfCheckChains(handle_), DF_OK) << where;

                // The follow-on changes add a key, rewrite the case's key, delete key 40 and add a
                // 400-byte record, showing that the mended table still takes changes and reads
                // back exactly as expected.
                Records expected = *found;
                const std::string more = Filled('m', 120);
                ASSERT_EQ(Write(35, more), DF_OK) << where;
                ASSERT_EQ(Write(c.key, more), DF_OK) << where;
                ASSERT_EQ(DfDeleteRecord(handle_, 40), DF_OK) << where;
                ASSERT_EQ(Write(45, Filled('z', 400)), DF_OK) << where;
                expected[35] = more;
                expected[c.key] = more;
                expected.erase(40);
                expected[45] = Filled('z', 400);
                ASSERT_EQ(ReadRecords(handle_), expected) << where;
                ASSERT_EQ(DfCheckChains(handle_), DF_OK) << where;
            }
        }
    }
}

// A write that fails after the change went live (a back link, the freed
// block's way into the free chain) is taken back with the steps before it:
// whatever write of an operation fails, the operation answers 3 and the
// file is byte for byte as before.
TEST_F(KeyedRecordFileTest, AFailedWriteAfterTheChangeWentLiveIsTakenBack)
{
    MakeBaseTable();
    const std::string baseImage = Image();
    struct Case {
        const char* name;
        std::uint32_t key;
        std::size_t length;  // 0 deletes
    } cases[] = {
        {"new record into the freed block", 55, 200},
        {"middle record same length, split off the freed block", 30, 50},
        {"middle record longer, at the end", 20, 3000},
        {"middle record deleted", 30, 0},
    };
    for (const Case& c : cases) {
        const std::string data = Filled('n', c.length);
        Open(baseImage);
        FileFaults::CountChanges();
        ASSERT_EQ(Write(c.key, data), DF_OK) << c.name;
        const int writes = FileFaults::ChangesCounted();
        FileFaults::Reset();
        // An operation with fewer than three writes would not reach a failure after part of the
        // change is already on disk.
        ASSERT_GE(writes, 3) << c.name;
        for (int n = 1; n <= writes; ++n) {
            Open(baseImage);
            // Failing write n alone must make the operation answer WRITE_ERROR and undo writes 1
            // to n-1, leaving the exact base image.
            FileFaults::FailWrite(n);
            const int rc = Write(c.key, data);
            FileFaults::Reset();
            EXPECT_EQ(rc, DF_WRITE_ERROR) << c.name << ", write " << n;
            EXPECT_EQ(Image(), baseImage) << c.name << ", write " << n;
        }
    }
}

TEST_F(KeyedRecordFileTest, AFailedReplaceKeepsTheOldRecordReadable)
{
    Open(kThreeRecords);
    // Failing the second write of the longer replace must keep "dd" readable and the file at its
    // 67 bytes, so nothing added at the end remains.
    FileFaults::FailWrite(2);
    EXPECT_EQ(Write(3, "a longer record"), DF_WRITE_ERROR);
    FileFaults::Reset();
    char buffer[32];
    std::uint16_t length = sizeof buffer;
    ASSERT_EQ(DfReadRecord(handle_, 3, buffer, length), DF_OK);
    EXPECT_EQ(std::string(buffer, length), "dd");
    EXPECT_EQ(FileSizeOf(name_), static_cast<std::int64_t>(kThreeRecords.size()));
    // With faults reset, the same replace succeeds and the walk shows the new data in key 3's
    // place.
    EXPECT_EQ(Write(3, "a longer record"), DF_OK);
    EXPECT_EQ(Walk(), "1=c 3=a longer record 5=ab ");
}

// Damaged and hostile files: every operation answers with a code, walks end,
// and an operation that fails changes nothing.
TEST_F(KeyedRecordFileTest, AHeaderWalkFindsWhatLookUpsByKeyFind)
{
    Open(kThreeRecords);
    std::string seen;
    // The callback's return says whether to go on: it returns false at key 3, so key 5 at 14 is
    // never visited.
    auto note = [&seen](std::uint32_t key, std::uint32_t position, std::uint16_t length) {
        seen += std::to_string(key) + "@" + std::to_string(position) + ":" + std::to_string(length) + " ";
        return key < 3;
    };
    EXPECT_EQ(DfWalkHeaders(handle_, note), DF_OK);
    EXPECT_EQ(seen, "1@32:1 3@49:2 ");

    // Whatever the damage, the first visit of a key is the record a look-up
    // of that key finds, and a key never visited is one it does not find.
    const std::string images[] = {
        kThreeRecords,
        Hex("44 46 | 0E 00 00 00 | 00 00 00 00 | 00 00 00 00"
            "01 00 00 00 | 1F 00 00 00 | 00 00 00 00 | 01 00 | 9F FF | 61"
            "03 00 00 00 | 0E 00 00 00 | 0E 00 00 00 | 01 00 | 9E FF | 62"),
        Hex("44 46 | 0E 00 00 00 | 00 00 00 00 | 00 00 00 00"
            "05 00 00 00 | 1F 00 00 00 | 00 00 00 00 | 01 00 | 9F FF | 61"
            "02 00 00 00 | 00 00 00 00 | 0E 00 00 00 | 01 00 | 9E FF | 62"),
        Hex("44 46 | 0E 00 00 00 | 00 00 00 00 | 00 00 00 00"
            "01 00 00 00 | F0 FF FF FF | 00 00 00 00 | 01 00 | 9F FF | 61"),
        Hex("44 46 | 04 00 00 00 | 00 00 00 00 | 00 00 00 00"),
    };
    // The images are the intact file, two blocks in a loop, keys going down, a next link far past
    // the end, and a live head inside the header. emplace keeps only the first visit of each key,
    // and that visit must match the look-up.
    for (std::size_t i = 0; i < std::size(images); ++i) {
        Open(images[i]);
        std::map<std::uint32_t, std::pair<std::uint32_t, std::uint16_t>> first;
        DfWalkHeaders(handle_, [&first](std::uint32_t key, std::uint32_t position, std::uint16_t length) {
            first.emplace(key, std::make_pair(position, length));
            return true;
        });
        for (std::uint32_t key = 0; key <= 6; ++key) {
            std::uint32_t position = 0;
            std::uint16_t length = 0;
            const bool found = DfRecordInfo(handle_, key, position, length) == DF_OK;
            const auto visited = first.find(key);
            ASSERT_EQ(found, visited != first.end()) << "image " << i << " key " << key;
            if (found) {
                EXPECT_EQ(position, visited->second.first) << "image " << i << " key " << key;
                EXPECT_EQ(length, visited->second.second) << "image " << i << " key " << key;
            }
        }
    }
}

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
    };
    // Each case lists the codes for reading, writing and deleting key 2 and the code ending the
    // walk. A failed write or delete must leave the image as it was.
    for (const Case& c : cases) {
        Open(c.image);
        char buffer[8];
        std::uint16_t length = sizeof buffer;
        EXPECT_EQ(DfReadRecord(handle_, 2, buffer, length), c.read) << c.name;
        EXPECT_EQ(Walk(), c.walk) << c.name;
        std::uint32_t previous = 0, next = 0;
        // These three results are not checked; the calls only have to return on the damaged
        // chains.
        DfFindRecordLinks(handle_, 2, previous, next);
        DfFindRecord(handle_, 2);
        DfTakeFreeBlock(handle_, 60000);

        int rc = Write(2, "bb");
        EXPECT_EQ(rc, c.write) << c.name;
        if (rc != DF_OK) {
            EXPECT_EQ(Image(), c.image) << c.name;
        }
        // Reopening from the image lets the delete meet the damage as given, not the file after
        // the write just made.
        Open(c.image);
        rc = DfDeleteRecord(handle_, 2);
        EXPECT_EQ(rc, c.remove) << c.name;
        if (rc != DF_OK) {
            EXPECT_EQ(Image(), c.image) << c.name;
        }
    }
}

}  // namespace
