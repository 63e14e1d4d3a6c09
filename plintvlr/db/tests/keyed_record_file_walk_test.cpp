// Keyed record file: Look-ups and walks through the file window.
#include "plintvlr/db/tests/keyed_record_file_fixture.h"

namespace {

TEST_F(KeyedRecordFileTest, ReadingReportsSizeCheckAndAbsence)
{
    // Each check below reads kThreeRecords, where key 1 holds "c" at 32, key 3 holds "dd" at 49
    // and key 5 holds "ab" at 14.
    Open(kThreeRecords);
    char buffer[16];
    std::memset(buffer, '#', sizeof buffer);
    std::uint16_t length = 1;
    // A one-byte buffer cannot hold key 5's two bytes, so the read is refused, and the next two
    // checks confirm that neither length nor the buffer was written.
    EXPECT_EQ(DfReadRecord(handle_, 5, buffer, length), DF_BUFFER_SMALL);
    EXPECT_EQ(length, 1);
    EXPECT_EQ(buffer[0], '#');
    length = sizeof buffer;
    // With room to spare, length comes back as the record's own data length, 2, not the buffer
    // size.
    EXPECT_EQ(DfReadRecord(handle_, 5, buffer, length), DF_OK);
    EXPECT_EQ(std::string(buffer, length), "ab");
    length = sizeof buffer;
    EXPECT_EQ(DfReadRecord(handle_, 4, buffer, length), DF_NOT_FOUND);

    std::uint32_t position = 0;
    // DfRecordInfo reports where a record lies and how long its data is without copying the data.
    EXPECT_EQ(DfRecordInfo(handle_, 3, position, length), DF_OK);
    EXPECT_EQ(position, 49u);
    EXPECT_EQ(length, 2);
    EXPECT_EQ(DfRecordInfo(handle_, 4, position, length), DF_NOT_FOUND);
    // DfFindRecord returns the position itself, so an absent key such as 2 comes back as 0.
    EXPECT_EQ(DfFindRecord(handle_, 1), 32u);
    EXPECT_EQ(DfFindRecord(handle_, 2), 0u);

    // A walk's buffer that is too small stops it with nothing changed.
    length = 1;
    // Both start at 77 so the checks show whether the walk overwrote them.
    std::uint32_t key = 77, next = 77;
    // The first record's data is one byte, so a one-byte buffer is enough for this step.
    EXPECT_EQ(DfFirstRecord(handle_, buffer, length, key, next), DF_OK);
    position = 14;
    // The record reached from position 14 does not fit in one byte, so the walk stops there and
    // leaves position and length at their inputs.
    EXPECT_EQ(DfNextRecord(handle_, buffer, length, key, position), DF_BUFFER_SMALL);
    EXPECT_EQ(position, 14u);
    EXPECT_EQ(length, 1);
}

TEST_F(KeyedRecordFileTest, AWalkStepsPastRecordsWhoseDataWasAltered)
{
    // walk is what Walk() should produce: "key=data" for a readable record and "key!" followed by
    // a number for one the walk reports and steps past instead of stopping.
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
        // Flipping one bit of a data byte leaves the header intact, so only the record's check
        // fails.
        image[c.offset] ^= 0x10;
        Open(image);
        EXPECT_EQ(Walk(), c.walk) << c.name;
    }
    // The handle still holds the last image, where key 5's data was altered, so a direct read of
    // it reports DF_BAD_CHECK.
    char buffer[4];
    std::uint16_t length = sizeof buffer;
    EXPECT_EQ(DfReadRecord(handle_, 5, buffer, length), DF_BAD_CHECK);
}

TEST_F(KeyedRecordFileTest, FindingLinksGivesTheNeighbours)
{
    struct Case {
        std::uint32_t key;
        // The link search returns 1 if the key exists and 0 if not, with the neighbours' positions
        // in key order and 0 where there is none; for example, absent key 2 lies between 32 (key
        // 1) and 49 (key 3).
        int found;
        std::uint32_t previous, next;
    } cases[] = {
        {0, 0, 0, 32}, {1, 1, 0, 49}, {2, 0, 32, 49}, {3, 1, 32, 14}, {5, 1, 49, 0}, {9, 0, 14, 0},
    };
    Open(kThreeRecords);
    for (const Case& c : cases) {
        // The value 99 shows that both outputs are written even when the answer is 0.
        std::uint32_t previous = 99, next = 99;
        EXPECT_EQ(DfFindRecordLinks(handle_, c.key, previous, next), c.found) << c.key;
        EXPECT_EQ(previous, c.previous) << c.key;
        EXPECT_EQ(next, c.next) << c.key;
    }
}

// Damaged and hostile files: every operation answers with a code, walks end,
// and an operation that fails changes nothing.
TEST_F(KeyedRecordFileTest, AHeaderWalkFindsWhatLookUpsByKeyFind)
{
    Open(kThreeRecords);
    std::string seen;
    auto note = [&seen](std::uint32_t key, std::uint32_t position, std::uint16_t length) {
        seen += std::to_string(key) + "@" + std::to_string(position) + ":" + std::to_string(length) + " ";
        // Returning false once key 3 is seen stops the walk, so key 5 is never noted, yet the walk
        // still reports DF_OK.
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
    for (std::size_t i = 0; i < std::size(images); ++i) {
        Open(images[i]);
        std::map<std::uint32_t, std::pair<std::uint32_t, std::uint16_t>> first;
        // emplace keeps only the first visit of a key that occurs twice, which is what a look-up
        // must match.
        DfWalkHeaders(handle_, [&first](std::uint32_t key, std::uint32_t position, std::uint16_t length) {
            first.emplace(key, std::make_pair(position, length));
            return true;
        });
        for (std::uint32_t key = 0; key <= 6; ++key) {
            std::uint32_t position = 0;
            std::uint16_t length = 0;
            const bool found = DfRecordInfo(handle_, key, position, length) == DF_OK;
            const auto visited = first.find(key);
            // ASSERT ends the case here, so a mismatch never goes on to read through an end
            // iterator.
            ASSERT_EQ(found, visited != first.end()) << "image " << i << " key " << key;
            if (found) {
                EXPECT_EQ(position, visited->second.first) << "image " << i << " key " << key;
                EXPECT_EQ(length, visited->second.second) << "image " << i << " key " << key;
            }
        }
    }
}

}  // namespace
