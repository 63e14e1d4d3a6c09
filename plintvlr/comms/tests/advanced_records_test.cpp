// The advanced protocol records read from whatever bytes a project holds
// and written as their layouts have them, the texts of the Dorv card
// dialog, and the pending record the protocol page holds until Apply.

#include "plintvlr/comms/advanced_records.h"

#include "plintvlr/db/record_journal.h"

#include "plintvlr/comms/tests/channel_project.h"
#include "plintvlr/db/tests/hex_bytes.h"
#include "plintvlr/db/tests/project_fixture.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

using namespace channel_project;

TEST(AdvancedRecordsTest, RecordsAreWrittenAsTheirLayouts)
{
    // Node-net layout: key, protocol word 0x44, enabled byte, u16 name count, then one 8-byte
    // NUL-padded block per name.
    EXPECT_EQ(NodeNetRecord(123, NodeNetSettings{true, {"PLC1", "PLC2"}}),
              HexVector("7B 00 | 44 00 | 01 | 02 00 | 50 4C 43 31 00 00 00 00 | 50 4C 43 32 00 00 00 00"));
    // No names gives the 7-byte head alone.
    EXPECT_EQ(NodeNetRecord(124, NodeNetSettings{}), HexVector("7C 00 | 44 00 | 00 | 00 00"));
    // Names are cut to 7 characters, so that each keeps its NUL.
    EXPECT_EQ(NodeNetRecord(123, NodeNetSettings{false, {"ABCDEFGHIJ"}}),
              HexVector("7B 00 44 00 00 01 00 | 41 42 43 44 45 46 47 00"));
    // Forty names are written as 32: 7 + 8 * 32 = 263 bytes.
    EXPECT_EQ(NodeNetRecord(123, NodeNetSettings{false, std::vector<std::string>(40, "N")}).size(), 7u + 8u * 32u);

    // Dorv layout: key, protocol word 0x5B, address, the fixed IO port 0x3E0, length and a third
    // u16, all little-endian.
    EXPECT_EQ(DorvRecord(123, DorvSettings{0x4000, 0x100, 0}), HexVector("7B 00 | 5B 00 | 00 40 | E0 03 | 00 01 | 00 00"));
    EXPECT_EQ(DorvRecord(124, DorvSettings{0xD000, 0xFFFF, 128}), HexVector("7C 00 5B 00 00 D0 E0 03 FF FF 80 00"));

    // Host comms: key, protocol word 0x50 and one node byte.
    EXPECT_EQ(HostCommsRecord(123, HostCommsSettings{255}), HexVector("7B 00 | 50 00 | FF"));
    EXPECT_EQ(HostCommsRecord(124, HostCommsSettings{0}), HexVector("7C 00 50 00 00"));
}

TEST(AdvancedRecordsTest, LoadersTakeOnlyWhatTheRecordHolds)
{
    struct NodeNetCase {
        const char* stored;
        std::optional<NodeNetSettings> loaded;
    };
    // Loaders need the full head and the right protocol word; too few bytes or another protocol
    // gives nothing, and an enabled byte of 07 also reads as on.
    const NodeNetCase nodeNet[] = {
        {"", std::nullopt},
        {"7B 00 44", std::nullopt},
        {"7B 00 44 00 01 02", std::nullopt},
        {"7B 00 5B 00 01 00 00", std::nullopt},
        {"7B 00 44 00 00 00 00", NodeNetSettings{}},
        {"7B 00 44 00 07 00 00", NodeNetSettings{true, {}}},
        // A count beyond the names the record holds: only those held.
        {"7B 00 44 00 01 09 00 | 41 00 00 00 00 00 00 00 | 42 00", NodeNetSettings{true, {"A"}}},
        // A name without its NUL is cut to 7 characters.
        {"7B 00 44 00 00 01 00 | 41 42 43 44 45 46 47 48", NodeNetSettings{false, {"ABCDEFG"}}},
        // The key copy is not asked.
        {"00 00 44 00 00 01 00 | 50 00 58 58 00 00 00 00", NodeNetSettings{false, {"P"}}},
    };
    for (const NodeNetCase& c : nodeNet)
        EXPECT_EQ(LoadNodeNetSettings(HexVector(c.stored)), c.loaded) << c.stored;

    // At most 32 names, whatever the count says.
    Bytes many = HexVector("7B 00 44 00 00 FF FF");
    for (int i = 0; i < 40; ++i)
        many.insert(many.end(), {'N', 0, 0, 0, 0, 0, 0, 0});
    ASSERT_TRUE(LoadNodeNetSettings(many));
    // Count 0xFFFF with forty names present still loads just 32.
    EXPECT_EQ(LoadNodeNetSettings(many)->names.size(), 32u);

    // Eleven bytes is one short of the 12-byte Dorv layout.
    EXPECT_EQ(LoadDorvSettings(HexVector("7B 00 5B 00 00 40 E0 03 00 01 00")), std::nullopt);
    // Right length, node-net protocol word: refused.
    EXPECT_EQ(LoadDorvSettings(HexVector("7B 00 44 00 00 40 E0 03 00 01 00 00")), std::nullopt);
    // The stored IO port is not kept: it is always 0x3E0.
    EXPECT_EQ(LoadDorvSettings(HexVector("7B 00 5B 00 34 12 00 00 78 56 81 00 EE")),
              (DorvSettings{0x1234, 0x5678, 0x81}));

    // The node byte is missing.
    EXPECT_EQ(LoadHostCommsSettings(HexVector("7B 00 50 00")), std::nullopt);
    EXPECT_EQ(LoadHostCommsSettings(HexVector("7B 00 5B 00 07")), std::nullopt);
    // A trailing extra byte is ignored; 0x2C loads as node 44.
    EXPECT_EQ(LoadHostCommsSettings(HexVector("7C 00 50 00 2C 99")), HostCommsSettings{44});

    // Three bytes give -1; with the word 5B 00 present it reads as 91.
    EXPECT_EQ(AdvancedRecordProtocol(HexVector("7B 00 44")), -1);
    EXPECT_EQ(AdvancedRecordProtocol(HexVector("7B 00 5B 00")), 91);
}

TEST(AdvancedRecordsTest, DorvTextsAndWhatTheEngineerMayType)
{
    // Addresses print as lower-case hex with 0x, except 0, which prints as five zeros.
    EXPECT_EQ(AddressText(0x4000), "0x4000");
    EXPECT_EQ(AddressText(0x3E0), "0x3e0");
    EXPECT_EQ(AddressText(0x100), "0x100");
    EXPECT_EQ(AddressText(0), "00000");
    // Lengths print right-aligned in five places, then a dot.
    EXPECT_EQ(LengthText(0), "    0.");
    EXPECT_EQ(LengthText(128), "  128.");

    struct Case {
        const char* text;
        std::optional<std::uint16_t> value;
    };
    // Hex with an optional 0x or 0X and leading spaces; reading stops at the first non-hex
    // character, a bare or broken prefix gives 0, and a value above 0xFFFF or no digit at all is
    // refused.
    const Case addresses[] = {
        {"0x4000", 0x4000}, {"0X1f", 0x1F},  {"  d000", 0xD000}, {"00000", 0},       {"0xFFFF", 0xFFFF},
        {"12zz", 0x12},     {"0x", 0},       {"0xg", 0},         {"0x1D000", std::nullopt},
        {"10000", std::nullopt}, {"xyz", std::nullopt}, {"", std::nullopt}, {"-1", std::nullopt},
    };
    for (const Case& c : addresses)
        EXPECT_EQ(ParseAddressText(c.text), c.value) << c.text;

    // Decimal with optional leading spaces and plus sign, trailing text ignored, 0-128 accepted;
    // no digits, a minus or overflow is refused.
    const Case lengths[] = {
        {"    0.", 0}, {"128", 128}, {"  64.", 64}, {"+7", 7}, {"12abc", 12},
        {"129", std::nullopt}, {"99999999", std::nullopt}, {"-1", std::nullopt}, {"", std::nullopt},
        {".", std::nullopt},
    };
    for (const Case& c : lengths)
        EXPECT_EQ(ParseLengthText(c.text), c.value) << c.text;

    struct NodeCase {
        const char* text;
        std::optional<std::uint8_t> value;
    };
    // Decimal 0-255; spaces may surround the number but nothing else may follow it.
    const NodeCase nodes[] = {
        {"0", 0}, {"255", 255}, {" 44 ", 44}, {"007", 7},
        {"256", std::nullopt}, {"300", std::nullopt}, {"-1", std::nullopt}, {"12a", std::nullopt},
        {"", std::nullopt}, {"1 2", std::nullopt},
    };
    for (const NodeCase& c : nodes)
        EXPECT_EQ(ParseNodeIdText(c.text), c.value) << c.text;
}

class PendingAdvancedRecordTest : public ProjectFixture {};

// Load, MarkForDeletion and Replace change only what Shown returns; the table files stay as they
// were.
TEST_F(PendingAdvancedRecordTest, NothingReachesTheProjectBeforeCommit)
{
    adatabase& db = CreateAndOpen("PENDING", 14);
    const Bytes stored = HexVector("7B 00 50 00 05");
    PutSystem(db, 123, stored);
    const auto before = TableFiles(db.GetProjectFolder());

    PendingAdvancedRecord a(123);
    PendingAdvancedRecord b(124);
    a.Load(db);
    b.Load(db);
    EXPECT_EQ(a.Shown(), stored);
    // Key 124 holds no record, so b shows no bytes.
    EXPECT_TRUE(b.Shown().empty());
    a.MarkForDeletion();
    EXPECT_TRUE(a.Shown().empty());
    b.Replace(HexVector("7C 00 50 00 06"));
    EXPECT_TRUE(a.IsPending() && b.IsPending());
    EXPECT_EQ(TableFiles(db.GetProjectFolder()), before);

    RecordJournal journal(db);
    // Both writes go into the journal; the project's files change only on Commit.
    EXPECT_TRUE(a.Write(journal) && b.Write(journal));
    EXPECT_EQ(TableFiles(db.GetProjectFolder()), before) << "written only when the change is committed";
    EXPECT_TRUE(journal.Commit());
    // The record marked for deletion is gone: it reads as no bytes.
    EXPECT_EQ(Record(db, 8, 123), Bytes{});
    EXPECT_EQ(Record(db, 8, 124), HexVector("7C 00 50 00 06"));
    // Until the change they are part of is kept, they stay pending.
    EXPECT_TRUE(a.IsPending() && b.IsPending());
    // Stored is what ends pending, after the change is kept.
    a.Stored();
    b.Stored();
    EXPECT_FALSE(a.IsPending() || b.IsPending());
}

// A change taken back puts back what the records were, and the page still
// holds its records to write them again.
TEST_F(PendingAdvancedRecordTest, AWriteTakenBackLeavesTheRecordsAsTheyWere)
{
    adatabase& db = CreateAndOpen("UNDO", 14);
    const Bytes stored = HexVector("7B 00 50 00 05");
    PutSystem(db, 123, stored);
    // Cleared so that the check after Undo shows the flag put back.
    db.SetModified(false);
    PendingAdvancedRecord a(123);
    PendingAdvancedRecord b(124);
    a.Load(db);
    b.Load(db);
    a.MarkForDeletion();
    b.Replace(HexVector("7C 00 50 00 06"));
    {
        RecordJournal journal(db);
        EXPECT_TRUE(a.Write(journal) && b.Write(journal));
        // Undo puts back 123 and removes 124 again.
        EXPECT_TRUE(journal.Undo());
    }
    EXPECT_EQ(Record(db, 8, 123), stored);
    EXPECT_EQ(Record(db, 8, 124), Bytes{});
    EXPECT_FALSE(db.IsModified());
    // The pending records were not consumed by the undone write, so a new journal writes them
    // again.
    RecordJournal again(db);
    EXPECT_TRUE(a.Write(again) && b.Write(again) && again.Commit());
    EXPECT_EQ(Record(db, 8, 123), Bytes{});
    EXPECT_EQ(Record(db, 8, 124), HexVector("7C 00 50 00 06"));
}

TEST_F(PendingAdvancedRecordTest, CommittingWhatIsStoredWritesNothing)
{
    adatabase& db = CreateAndOpen("SAME", 14);
    PutSystem(db, 123, HexVector("7B 00 50 00 05"));
    const auto before = TableFiles(db.GetProjectFolder());
    PendingAdvancedRecord a(123);
    PendingAdvancedRecord b(124);
    a.Load(db);
    b.Load(db);
    // Same bytes as stored, and a deletion of a key that has no record: neither is a change.
    a.Replace(HexVector("7B 00 50 00 05"));
    b.MarkForDeletion();
    RecordJournal journal(db);
    EXPECT_TRUE(a.Write(journal) && b.Write(journal));
    // Nothing was written, so the journal holds nothing to commit.
    EXPECT_TRUE(journal.IsEmpty());
    EXPECT_EQ(TableFiles(db.GetProjectFolder()), before);
}

}  // namespace
