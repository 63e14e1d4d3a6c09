// Keyed record file: The edit: where records go, the write order and its undo.
#include "plintvlr/db/tests/keyed_record_file_fixture.h"

namespace {

TEST_F(KeyedRecordFileTest, WritesKeepKeyOrderAndReuseBlocks)
{
    ASSERT_EQ(DfCreate(name_), DF_OK);
    handle_ = DfOpen(name_);
    ASSERT_EQ(Write(5, "ab"), DF_OK);
    ASSERT_EQ(Write(1, "c"), DF_OK);
    ASSERT_EQ(Write(3, "dd"), DF_OK);
    EXPECT_EQ(Image(), kThreeRecords);
    EXPECT_EQ(Walk(), "1=c 3=dd 5=ab ");

    // A rewrite goes into another block (here the end of the file), which
    // one link write puts in place of the old; the old block heads the free
    // chain.
    ASSERT_EQ(Write(3, "e"), DF_OK);
    EXPECT_EQ(Image(), Hex("44 46 | 20 00 00 00 | 31 00 00 00 | 00 00 00 00"
                           "05 00 00 00 | 00 00 00 00 | 43 00 00 00 | 02 00 | 3D FF | 61 62"
                           "01 00 00 00 | 43 00 00 00 | 00 00 00 00 | 01 00 | 9D FF | 63"
                           "03 00 00 00 | 00 00 00 00 | 00 00 00 00 | 02 00 | 38 FF | 64 64"
                           "03 00 00 00 | 0E 00 00 00 | 20 00 00 00 | 01 00 | 9B FF | 65"));

    // Same or smaller again: back into the freed block (its second data byte
    // stays); the block it leaves ends the file and is cut off.
    ASSERT_EQ(Write(3, "f"), DF_OK);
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
    EXPECT_EQ(Image(), Hex("44 46 | 43 00 00 00 | 20 00 00 00 | 00 00 00 00"
                           "05 00 00 00 | 00 00 00 00 | 31 00 00 00 | 02 00 | 3D FF | 61 62"
                           "01 00 00 00 | 00 00 00 00 | 00 00 00 00 | 01 00 | 9D FF | 63"
                           "03 00 00 00 | 0E 00 00 00 | 43 00 00 00 | 01 00 | 9A FF | 66 64"
                           "01 00 00 00 | 31 00 00 00 | 00 00 00 00 | 03 00 | 95 FE | 78 79 7A"));

    // A new key takes the free block that fits.
    ASSERT_EQ(Write(2, "q"), DF_OK);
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
    ASSERT_EQ(DfDeleteRecord(handle_, 5), DF_OK);
    EXPECT_EQ(Image(), afterDelete);
    EXPECT_EQ(DfDeleteRecord(handle_, 99), DF_OK);
    EXPECT_EQ(Write(5, ""), DF_OK);
    EXPECT_EQ(Image(), afterDelete);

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
    const std::int64_t size = FileSizeOf(name_);
    ASSERT_EQ(size, 553);

    // 30 bytes: the 40-byte block fits best; its rest (40 - 30 - 16 bytes)
    // is too small to keep.
    ASSERT_EQ(Write(7, std::string(30, 'g')), DF_OK);
    EXPECT_EQ(DfRecordInfo(handle_, 7, position_, length_), DF_OK);
    EXPECT_EQ(position_, 147u);
    EXPECT_EQ(Image().substr(6, 4), Hex("0E 00 00 00"));
    // 20 bytes: the 100-byte block, split: the rest, 64 bytes at 50, takes
    // its place in the free chain.
    ASSERT_EQ(Write(8, std::string(20, 'h')), DF_OK);
    EXPECT_EQ(DfRecordInfo(handle_, 8, position_, length_), DF_OK);
    EXPECT_EQ(position_, 14u);
    EXPECT_EQ(Image().substr(6, 4), Hex("32 00 00 00"));
    EXPECT_EQ(Image().substr(50, 16), Hex("00 00 00 00 | 00 00 00 00 | 00 00 00 00 | 40 00 | 00 00"));
    // 64 bytes: exactly the rest.
    ASSERT_EQ(Write(9, std::string(64, 'i')), DF_OK);
    EXPECT_EQ(DfRecordInfo(handle_, 9, position_, length_), DF_OK);
    EXPECT_EQ(position_, 50u);
    EXPECT_EQ(FileSizeOf(name_), size);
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
    EXPECT_EQ(image.substr(6, 4), Hex("50 00 00 00"));
    EXPECT_EQ(image.substr(80 + 4, 10), Hex("00 00 00 00 | 00 00 00 00 | B6 00"));
    EXPECT_EQ(DfCheckChains(handle_), DF_OK);
    // The last record's block ends the file: cut off.
    ASSERT_EQ(DfDeleteRecord(handle_, 6), DF_OK);
    EXPECT_EQ(FileSizeOf(name_), 14 + 5 * 66);
    // The joined block takes a record of its whole length.
    ASSERT_EQ(Write(7, std::string(182, 'x')), DF_OK);
    EXPECT_EQ(DfRecordInfo(handle_, 7, position_, length_), DF_OK);
    EXPECT_EQ(position_, 80u);
    EXPECT_EQ(FileSizeOf(name_), 14 + 5 * 66);
    EXPECT_EQ(DfCheckChains(handle_), DF_OK);
}

TEST_F(KeyedRecordFileTest, KeysCompareUnsigned)
{
    ASSERT_EQ(DfCreate(name_), DF_OK);
    handle_ = DfOpen(name_);
    ASSERT_EQ(Write(0x80000000u, "h"), DF_OK);
    ASSERT_EQ(Write(1, "l"), DF_OK);
    ASSERT_EQ(Write(0xFFFFFFFFu, "m"), DF_OK);
    EXPECT_EQ(Walk(), "1=l 2147483648=h 4294967295=m ");
}

// A write says what it found and whether it changed the file, so that its
// caller keeps its accounts without reading the table again; a call that
// changes nothing leaves the file's bytes as they were.
TEST_F(KeyedRecordFileTest, AWriteSaysWhatTheKeyHeldAndWhetherItChangedTheFile)
{
    struct Case {
        const char* what;
        std::uint32_t key;
        const char* data;  // empty: a delete
        bool existed;
        std::uint16_t oldLength;
        bool changed;
    };
    const Case cases[] = {
        {"a new record", 7, "xyz", false, 0, true},
        {"the bytes it holds", 5, "ab", true, 2, false},
        {"other bytes of its length", 5, "ba", true, 2, true},
        {"a longer record", 3, "ddd", true, 2, true},
        {"a delete", 1, "", true, 1, true},
        {"a delete of a key without a record", 2, "", false, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Open(kThreeRecords);
        DfWriteOutcome outcome;
        outcome.changed = !c.changed;
        const auto length = static_cast<std::uint16_t>(std::strlen(c.data));
        EXPECT_EQ(DfWriteRecord(handle_, c.key, c.data, length, outcome), DF_OK);
        EXPECT_EQ(outcome.existed, c.existed);
        EXPECT_EQ(outcome.oldLength, c.oldLength);
        EXPECT_EQ(outcome.changed, c.changed);
        EXPECT_EQ(Image() == kThreeRecords, !c.changed);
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
    EXPECT_EQ(DfRelink(handle_, 49, 500, 0, DF_LIVE_CHAIN), DF_READ_ERROR);
    EXPECT_EQ(DfRelink(handle_, 49, 0, 5, DF_LIVE_CHAIN), DF_READ_ERROR);

    Open(kThreeRecords);
    ASSERT_EQ(DfDeleteRecord(handle_, 5), DF_OK);  // 14, stored length 2, heads the free chain
    EXPECT_EQ(DfTakeFreeBlock(handle_, 3), 0u);
    EXPECT_EQ(DfTakeFreeBlock(handle_, 2), 14u);
    EXPECT_EQ(Image().substr(6, 4), Hex("00 00 00 00"));
}

// Each operation on a table of keys 10 to 50 and 70 with a freed block of
// 200 bytes between 50 and 70, stopped at each of its writes in turn: the
// process killed before the write or half way through it (in the middle of
// a block, as at a page boundary), that write failing alone (outright or
// short), every write failing from it on (a full disk), or a read failing.
// Afterwards, and after the mending a project open does, the table reads as
// before or as after the operation, both chains are whole, and further
// writes work. A failure reported is a table as before, a success a table
// as after.
TEST_F(KeyedRecordFileTest, AnOperationStoppedAtAnyWriteLeavesTheTableBeforeOrAfter)
{
    MakeBaseTable();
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
        if (c.length)
            after[c.key] = data;
        else
            after.erase(c.key);

        Open(baseImage);
        FileFaults::CountChanges();
        ASSERT_EQ(run(), DF_OK) << c.name;
        const int writes = FileFaults::ChangesCounted();
        FileFaults::Reset();
        ASSERT_EQ(ReadRecords(handle_), after) << c.name;
        ASSERT_EQ(DfCheckChains(handle_), DF_OK) << c.name;

        for (Fault fault : {Fault::Kill, Fault::KillHalfWay, Fault::Fail, Fault::Short, Fault::FailFromHere,
                            Fault::FailRead}) {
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
                const int rc = run();
                FileFaults::Reset();
                if (fault == Fault::FailRead) {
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
                if (fault != Fault::Kill && fault != Fault::KillHalfWay) {
                    ASSERT_EQ(found, rc == DF_OK ? after : before) << where << " answered " << rc;
                }
                if ((fault == Fault::Fail || fault == Fault::Short) && rc != DF_OK) {
                    ASSERT_EQ(Image(), baseImage) << where;
                }
                ASSERT_EQ(DfMendLinks(handle_), DF_OK) << where;
                ASSERT_EQ(DfCheckChains(handle_), DF_OK) << where;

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
        ASSERT_GE(writes, 3) << c.name;
        for (int n = 1; n <= writes; ++n) {
            Open(baseImage);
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
    FileFaults::FailWrite(2);
    EXPECT_EQ(Write(3, "a longer record"), DF_WRITE_ERROR);
    FileFaults::Reset();
    char buffer[32];
    std::uint16_t length = sizeof buffer;
    ASSERT_EQ(DfReadRecord(handle_, 3, buffer, length), DF_OK);
    EXPECT_EQ(std::string(buffer, length), "dd");
    EXPECT_EQ(FileSizeOf(name_), static_cast<std::int64_t>(kThreeRecords.size()));
    EXPECT_EQ(Write(3, "a longer record"), DF_OK);
    EXPECT_EQ(Walk(), "1=c 3=a longer record 5=ab ");
}

}  // namespace
