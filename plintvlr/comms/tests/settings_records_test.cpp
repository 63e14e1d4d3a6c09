/*
 * Tests reading the system settings records against what a new type 9 project holds. An absent
 * record reads as the new project's bytes, or as SystemSettings2Defaults for the second record. A
 * short stored record lies over those defaults, and a longer one is cut to 16 bytes.
 */
#include "plintvlr/comms/settings_records.h"

#include "plintvlr/db/tests/hex_bytes.h"
#include "plintvlr/db/tests/project_fixture.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

class SettingsRecordsTest : public ProjectFixture {};

template <class Record>
Bytes Held(const Record& record)
{
    return Bytes(record.begin(), record.end());
}

TEST_F(SettingsRecordsTest, AnAbsentOrShortRecordShowsWhatANewProjectOfThePanelTypeHolds)
{
    adatabase& db = CreateAndOpen("SETS", 9);
    // These bytes, captured before the deletes, are the expected defaults for panel type 9.
    const Bytes fresh = Held(ReadSettingsRecord(db));
    ASSERT_EQ(db.DeleteSystemRecord(kRecSystemSettings), 0);
    ASSERT_EQ(db.DeleteSystemRecord(kRecSystemSettings2), 0);
    EXPECT_EQ(Held(ReadSettingsRecord(db)), fresh);
    EXPECT_EQ(Held(ReadSettings2Record(db)), SystemSettings2Defaults());

    // Five bytes stored: the rest are the defaults.
    const Bytes head = HexVector("65 00 02 34 12");
    ASSERT_EQ(db.PutSystemRecord(kRecSystemSettings, head.data(), 5), 0);
    Bytes expected = fresh;
    // The five stored bytes replace the first five defaults, and the rest stay.
    std::copy(head.begin(), head.end(), expected.begin());
    EXPECT_EQ(Held(ReadSettingsRecord(db)), expected);

    // A longer record: its first 16 bytes.
    const Bytes longer(20, 0x09);
    ASSERT_EQ(db.PutSystemRecord(kRecSystemSettings, longer.data(), 20), 0);
    // The record is 16 bytes, so only the first 16 of the 20 stored bytes show.
    EXPECT_EQ(Held(ReadSettingsRecord(db)), Bytes(16, 0x09));
}

}  // namespace
