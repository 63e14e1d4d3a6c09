#include "plintvlr/db/adatabase.h"

#include "platform/base/files.h"
#include "platform/base/profile.h"
#include "plintvlr/db/id_counter.h"
#include "plintvlr/db/keyed_record_file.h"
#include "plintvlr/db/qs_globals.h"
#include "plintvlr/db/tests/heard_answers.h"
#include "plintvlr/db/tests/project_fixture.h"
#include "plintvlr/db/tests/read_only_folder.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

// Text into a zero-filled field of the given width.
void Field(Bytes& out, const std::string& text, std::size_t width)
{
    for (std::size_t i = 0; i < width; ++i)
        out.push_back(i < text.size() ? static_cast<std::uint8_t>(text[i]) : 0);
}

Bytes ProjectInfoRecord(const std::string& name, const std::string& version, const std::string& protocol,
                        std::uint8_t type)
{
    Bytes r = {0x66, 0x00};
    Field(r, name, 16);
    Field(r, version, 10);
    Field(r, "5.1.0", 10);
    Field(r, protocol, 32);
    r.push_back(type);
    return r;
}

class AdatabaseTest : public ProjectFixture {};

TEST_F(AdatabaseTest, NewProjectHoldsTheDefaultSystemRecords)
{
    adatabase& db = CreateAndOpen("LINE1", 14);

    const Bytes port = {0x64, 0x00, 8, 1, 1, 3, 8, 1, 1, 3, 0xFF, 0xFF};
    const Bytes settings = {0x65, 0x00, 1, 0, 0, 0, 0, 0, 0, 0, 0, 1, 6, 1, 1, 60};
    const Bytes passwords = {0x67, 0x00,
                             ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', 0,
                             ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', 0,
                             ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', 0,
                             ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', 0};
    Bytes settings2 = {0x6E, 0x00, 0, 0, 0x40, 0x40, 0x80, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    settings2.resize(103, 0);

    EXPECT_EQ(Read(db, 8, 100), port);
    EXPECT_EQ(Read(db, 8, 101), settings);
    EXPECT_EQ(Read(db, 8, 102), ProjectInfoRecord("LINE1", "1.0", "00: Simulation(default init)", 14));
    EXPECT_EQ(Read(db, 8, 103), passwords);
    EXPECT_EQ(Read(db, 8, 110), settings2);
    EXPECT_TRUE(Read(db, 8, 126).empty());  // nothing registered writes the option flags here

    const std::pair<int, const char*> files[] = {
        {1, "dtb-01.db3"}, {2, "dtb-02.db3"},  {3, "dtb-03.db3"},  {4, "dtb-04.db3"},  {5, "dtb-05.db3"},
        {8, "dtb-08.db3"}, {10, "dtb-0A.db3"}, {11, "dtb-0B.db3"}, {15, "dtb-0F.db3"},
    };
    for (const auto& [table, file] : files) {
        EXPECT_EQ(TableFileName(table), file);
        EXPECT_TRUE(FileExists(ProjectPath("LINE1") + "/" + file)) << table;
    }
    EXPECT_EQ(db.GetVersion(), "1.0");
    EXPECT_EQ(db.GetProtocol(), -1);
    EXPECT_FALSE(db.IsModified());
}

TEST_F(AdatabaseTest, TextPanelDefaultsFollowThePanelType)
{
    adatabase& db = CreateAndOpen("TEXT", 16);
    const Bytes settings = {0x65, 0x00, 1, 0, 0, 0, 0, 0, 0, 0, 0, 1, 31, 1, 1, 10};
    EXPECT_EQ(Read(db, 8, 101), settings);
    EXPECT_EQ(Read(db, 8, 102)[70], 16);
    EXPECT_EQ(db.GetPanelType(), 16);
}

TEST_F(AdatabaseTest, CreatingOverAnExistingProjectKeepsItsRecords)
{
    adatabase& db = CreateAndOpen("KEEP");
    const Bytes custom = {0x64, 0x00, 9, 2, 2, 4, 9, 2, 2, 4, 5, 0};
    ASSERT_EQ(db.PutSystemRecord(100, custom.data(), 12), 0);
    ASSERT_EQ(db.PutAnalogTag(7, "\x07\x00tag", 5), 0);
    db.Close();

    adatabase again;
    ASSERT_EQ(again.Create("KEEP"), 1);
    ASSERT_EQ(again.OpenProject("KEEP"), 1);
    EXPECT_EQ(Read(again, 8, 100), custom);
    EXPECT_EQ(Read(again, 1, 7).size(), 5u);
    EXPECT_EQ(again.GetProtocol(), 5);
}

TEST_F(AdatabaseTest, TotalsFollowPutsReplacesAndDeletes)
{
    adatabase& db = CreateAndOpen("SIZES");
    // 100, 101, 102 and 110 count, each with 12 bytes; the passwords do not.
    EXPECT_EQ(db.GetTableTotal(8), (12 + 12) + (16 + 12) + (71 + 12) + (103 + 12));
    EXPECT_EQ(db.GetUsedSize(), 250 + 123);
    EXPECT_EQ(db.GetFreeSize(), 131072 - 373);

    struct Case {
        int table;
        int added, replaced, deleted;
    };
    for (const Case& c : {Case{1, 22, 4, 26}, Case{3, 17, 4, 21}, Case{10, 22, 4, 26}, Case{15, 22, 4, 26}}) {
        SCOPED_TRACE("table " + std::to_string(c.table));
        const std::int32_t before = db.GetTableTotal(c.table);
        const Bytes ten(10, 0x11);
        const Bytes fourteen(14, 0x22);
        ASSERT_EQ(db.PutRecord(c.table, 5, ten.data(), 10), 0);
        EXPECT_EQ(db.GetTableTotal(c.table) - before, c.added);
        ASSERT_EQ(db.PutRecord(c.table, 5, fourteen.data(), 14), 0);
        EXPECT_EQ(db.GetTableTotal(c.table) - before, c.added + c.replaced);
        ASSERT_EQ(db.DeleteRecord(c.table, 5), 0);
        EXPECT_EQ(db.GetTableTotal(c.table), before);
        EXPECT_EQ(db.DeleteRecord(c.table, 5), 5);
        EXPECT_EQ(db.GetTableTotal(c.table), before);
    }
    EXPECT_EQ(db.GetUsedSize(), 373);
}

TEST_F(AdatabaseTest, WalksRebuildTheCountedTables)
{
    adatabase& db = CreateAndOpen("WALK");
    const Bytes block(20, 3);
    ASSERT_EQ(db.PutCommsBlock(1, block.data(), 20), 0);
    ASSERT_EQ(db.PutCommsBlock(2, block.data(), 10), 0);
    std::uint8_t buffer[64];
    std::uint16_t length = sizeof buffer;
    std::uint32_t key = 0, position = 0;
    ASSERT_EQ(db.NextCommsBlock(true, buffer, length, key, position), 0);
    EXPECT_EQ(db.GetTableTotal(3), 27);
    length = sizeof buffer;
    ASSERT_EQ(db.NextCommsBlock(false, buffer, length, key, position), 0);
    EXPECT_EQ(db.GetTableTotal(3), 27 + 17);
    EXPECT_EQ(position, 0u);
}

TEST_F(AdatabaseTest, ModifiedFlagOnlyForDifferentData)
{
    adatabase& db = CreateAndOpen("MOD");
    const Bytes a = {1, 2, 3, 4};
    const Bytes b = {1, 2, 3, 5};
    ASSERT_EQ(db.PutPage(1, a.data(), 4), 0);
    EXPECT_TRUE(db.IsModified());
    db.SetModified(false);
    ASSERT_EQ(db.PutPage(1, a.data(), 4), 0);
    EXPECT_FALSE(db.IsModified());
    ASSERT_EQ(db.PutPage(1, b.data(), 4), 0);
    EXPECT_TRUE(db.IsModified());
}

TEST_F(AdatabaseTest, FailedWriteKeepsTheOldRecordAndTheTotals)
{
    HeardAnswers answers;
    adatabase& db = CreateAndOpen("FAIL");
    const Bytes old(30, 0xAA);
    const Bytes replacement(40, 0xBB);
    ASSERT_EQ(db.PutAnalogTag(9, old.data(), 30), 0);
    db.SetModified(false);
    const std::int32_t total = db.GetTableTotal(1);

    FileFaults::FailAllWritesFrom(1);
    EXPECT_EQ(db.PutAnalogTag(9, replacement.data(), 40), 3);
    EXPECT_EQ(db.PutAnalogTag(10, replacement.data(), 40), 3);
    FileFaults::Reset();

    EXPECT_EQ(Read(db, 1, 9), old);
    EXPECT_TRUE(Read(db, 1, 10).empty());
    EXPECT_EQ(db.GetTableTotal(1), total);
    EXPECT_FALSE(db.IsModified());
    // The message names the file that could not be written, the journal
    // the table's old bytes go into first, and the system's reason.
    ASSERT_EQ(answers.Heard().size(), 2u);
    EXPECT_EQ(answers.Heard()[0].text, "The change was not stored: its journal, which lets a change stopped half way "
                                       "be taken back, could not be written.\n" +
                                           ProjectPath("FAIL") + "/dtb-undo.jnl: No space left on device");
    EXPECT_EQ(answers.Heard()[0].caption, "Could not Save Record");
    EXPECT_EQ(answers.Heard()[0].icon, MB_ICONEXCLAMATION);
    // A refused change may come when no window is left: it has no owner.
    EXPECT_EQ(answers.Heard()[0].owner, DatabaseAnswer::Owner::None);

    // The table still works afterwards.
    ASSERT_EQ(db.PutAnalogTag(9, replacement.data(), 40), 0);
    EXPECT_EQ(Read(db, 1, 9), replacement);
    EXPECT_EQ(db.GetTableTotal(1), total + 10);
}

// A put of the bytes the record holds writes nothing: the table file keeps
// its size and bytes however often it is saved, and the modified flag stays.
TEST_F(AdatabaseTest, APutOfTheStoredBytesWritesNothing)
{
    adatabase& db = CreateAndOpen("SAME");
    const Bytes page(512, 0x5A);
    ASSERT_EQ(db.PutPage(1, page.data(), 512), 0);
    db.SetModified(false);
    std::string before;
    ASSERT_TRUE(ReadWholeFile(ProjectPath("SAME") + "/dtb-04.db3", before));
    FileFaults::CountChanges();
    for (int i = 0; i < 50; ++i)
        ASSERT_EQ(db.PutPage(1, page.data(), 512), 0);
    EXPECT_EQ(FileFaults::ChangesCounted(), 0);
    FileFaults::Reset();
    std::string after;
    ASSERT_TRUE(ReadWholeFile(ProjectPath("SAME") + "/dtb-04.db3", after));
    EXPECT_EQ(after, before);
    EXPECT_FALSE(db.IsModified());
}

// A rewrite that a free block of the table can take needs no new page of
// the disk: the file does not grow.
TEST_F(AdatabaseTest, ARewriteAFreeBlockCanTakeDoesNotGrowTheFile)
{
    adatabase& db = CreateAndOpen("ROOM");
    const Bytes a(300, 0x11);
    const Bytes b(300, 0x22);
    const Bytes other(20, 0x33);
    ASSERT_EQ(db.PutAnalogTag(5, a.data(), 300), 0);
    ASSERT_EQ(db.PutAnalogTag(6, other.data(), 20), 0);
    ASSERT_EQ(db.PutAnalogTag(5, b.data(), 300), 0);  // the first block is free now
    const std::int64_t size = FileSizeOf(ProjectPath("ROOM") + "/dtb-01.db3");
    for (int i = 0; i < 20; ++i) {
        ASSERT_EQ(db.PutAnalogTag(5, i % 2 ? b.data() : a.data(), 300), 0);
        ASSERT_EQ(db.PutAnalogTag(5, Bytes(200 + i, 0x44).data(), static_cast<std::uint16_t>(200 + i)), 0);
        EXPECT_LE(FileSizeOf(ProjectPath("ROOM") + "/dtb-01.db3"), size) << i;
    }
}

// A table file made read-only while the project is open: the put goes
// through the handle the table has, so the record is stored, the put says
// so, and the table reads on. Modes do not count for root, so the test then
// runs in a child process as an ordinary user.
TEST_F(AdatabaseTest, APutIntoATableMadeReadOnlyWhileOpenIsStoredAndTheTableStaysReadable)
{
    auto body = [this] {
        HeardAnswers answers;
        adatabase& db = CreateAndOpen("RDONLY");
        const Bytes first(40, 0x61);
        const Bytes second(40, 0x62);
        const Bytes third(70, 0x63);
        EXPECT_EQ(db.PutAnalogTag(9, first.data(), 40), 0);
        const std::string path = ProjectPath("RDONLY") + "/dtb-01.db3";
        EXPECT_EQ(::chmod(path.c_str(), 0400), 0);
        EXPECT_LT(DfOpen(path), 0);  // modes count for this user
        EXPECT_EQ(db.PutAnalogTag(9, second.data(), 40), 0);
        EXPECT_EQ(db.PutAnalogTag(10, third.data(), 70), 0);
        EXPECT_TRUE(answers.Heard().empty()) << (answers.Heard().empty() ? "" : answers.Heard()[0].text);
        EXPECT_EQ(Read(db, 1, 9), second);
        EXPECT_EQ(Read(db, 1, 10), third);
        // On disk, for a reader that opens the file afresh.
        const int handle = DfOpenReadOnly(path);
        EXPECT_GE(handle, 0);
        Bytes stored(70);
        std::uint16_t length = 70;
        EXPECT_EQ(DfReadRecord(handle, 10, stored.data(), length), 0);
        EXPECT_EQ(stored, third);
        DfClose(handle);
    };
    AsOrdinaryUser(body);
}

// A put or delete goes to the file the project opened. Removed, or replaced
// by another table file, while the project is open, the name no longer
// names it: each is refused and said, also a put of the bytes the record
// holds already, and the table reads what the folder holds. A file the name
// still names is written, in a folder named outside ASCII (UTF-8 on the
// disk) and under a name of other case as well.
TEST_F(AdatabaseTest, APutIntoATableRemovedOrReplacedWhileOpenIsNotSaved)
{
    const Bytes tag(40, 0x61);
    const Bytes other(30, 0x62);
    struct Change {
        const char* what;
        std::uint32_t key;
        bool deletes;
        std::function<int(adatabase&)> run;
    };
    const Change changes[] = {
        {"the stored bytes again", 9, false, [&](adatabase& db) { return db.PutAnalogTag(9, tag.data(), 40); }},
        {"a new record", 10, false, [&](adatabase& db) { return db.PutAnalogTag(10, tag.data(), 40); }},
        {"a delete", 9, true, [&](adatabase& db) { return db.DeleteAnalogTag(9); }},
    };
    enum class File { Kept, Removed, Replaced };
    int made = 0;
    for (const std::string project : {"GONE", "GR\xFC\xE9"}) {
        for (const File file : {File::Kept, File::Removed, File::Replaced}) {
            for (const Change& change : changes) {
                const char* how[] = {"kept", "removed", "replaced"};
                SCOPED_TRACE(testing::Message() << project << ", " << how[static_cast<int>(file)] << ", "
                                                << change.what);
                const std::string name = project + std::to_string(++made);
                // Another project's analog tags, to take the file's place.
                adatabase& elsewhere = CreateAndOpen(name + "X");
                ASSERT_EQ(elsewhere.PutAnalogTag(11, other.data(), 30), 0);
                elsewhere.SetModified(false);
                // The table file named in other letters, as a copy from
                // another system may name it.
                CreateAndOpen(name).SetModified(false);
                _QSglobals.NewDatabase();
                const std::string path = ProjectPath(name) + "/dtb-01.db3";
                const std::string system = ResolvePath(path);
                std::filesystem::rename(system, system.substr(0, system.size() - 10) + "DTB-01.DB3");
                HeardAnswers answers;
                adatabase& db = _QSglobals.NewDatabase();
                ASSERT_EQ(db.OpenProject(name), 1);
                ASSERT_EQ(db.PutAnalogTag(9, tag.data(), 40), 0);
                if (file == File::Replaced) {
                    ASSERT_TRUE(FileRename(ProjectPath(name + "X") + "/dtb-01.db3", path));
                } else if (file == File::Removed) {
                    ASSERT_TRUE(FileDelete(path));
                }
                if (file == File::Kept) {
                    EXPECT_EQ(change.run(db), 0);
                    EXPECT_TRUE(answers.Heard().empty()) << answers.Heard()[0].text;
                    // On the disk, for a reader that opens the file afresh.
                    const int handle = DfOpenReadOnly(path);
                    EXPECT_GE(handle, 0);
                    std::uint8_t stored[64];
                    std::uint16_t length = sizeof stored;
                    EXPECT_EQ(DfReadRecord(handle, 9, stored, length), change.deletes ? 5 : 0);
                    length = sizeof stored;
                    EXPECT_EQ(DfReadRecord(handle, 10, stored, length), change.key == 10 ? 0 : 5);
                    DfClose(handle);
                    db.SetModified(false);
                    continue;
                }
                EXPECT_EQ(change.run(db), change.deletes ? 4 : 3);
                ASSERT_EQ(answers.Heard().size(), 1u);
                const std::string& told = answers.Heard()[0].text;
                EXPECT_NE(told.find("was removed or replaced while the project was open"), std::string::npos) << told;
                EXPECT_NE(told.find(file == File::Replaced ? "dtb-01.db3: another file has the table file's name now"
                                                           : "dtb-01.db3: No such file or directory"),
                          std::string::npos)
                    << told;
                EXPECT_EQ(answers.Heard()[0].caption, change.deletes ? "Could not Delete Record"
                                                                      : "Could not Save Record");
                EXPECT_TRUE(Read(db, 1, 9).empty());
                EXPECT_TRUE(Read(db, 1, 10).empty());
                EXPECT_EQ(Read(db, 1, 11), file == File::Replaced ? other : Bytes());
                db.SetModified(false);
            }
        }
    }
}

TEST_F(AdatabaseTest, SavingAModifiedProjectRaisesItsVersion)
{
    {
        adatabase& db = CreateAndOpen("VER");
        db.SetVersion("1.99");
        db.SetModified(true);
        db.Close();
    }
    adatabase& db = _QSglobals.NewDatabase();
    ASSERT_EQ(db.OpenProject("VER"), 1);
    EXPECT_EQ(db.GetVersion(), "2.00");
    EXPECT_EQ(db.FormatVersion(), " 2.00");
    EXPECT_EQ(Read(db, 8, 102), ProjectInfoRecord("VER", "2.00", "", 14));

    struct Case {
        const char* before;
        const char* after;
    };
    for (const Case& c : {Case{"1.0", "1.01"}, Case{"1.99", "2.00"}, Case{"0.00", "0.01"}, Case{"3.5", "3.06"}}) {
        db.SetVersion(c.before);
        db.BumpVersion();
        EXPECT_EQ(db.GetVersion(), c.after) << c.before;
    }
    char buffer[4];
    db.SetVersion("12.3");
    db.FormatVersion(buffer, sizeof buffer);
    EXPECT_STREQ(buffer, "12.");
}

TEST_F(AdatabaseTest, SavedProjectInformationNamesTheProtocol)
{
    ASSERT_TRUE(WriteWholeFile(program_ + "/QS_PLC.TEX",
                               "PCL ->5:Modbus RTU<-\n"
                               "PCL ->6:Panel Link<-\n"
                               "[INVALIDTYPES]QSE\n"));
    for (int protocol : {5, 6}) {
        SCOPED_TRACE(protocol);
        {
            adatabase& db = CreateAndOpen("PROTO", 14);
            Bytes ports = Read(db, 8, 100);
            ports[10] = static_cast<std::uint8_t>(protocol);
            ports[11] = 0;
            ASSERT_EQ(db.PutSystemRecord(100, ports.data(), 12), 0);
            db.Close();
        }
        adatabase& db = _QSglobals.NewDatabase();
        ASSERT_EQ(db.OpenProject("PROTO"), 1);
        EXPECT_EQ(db.GetProtocol(), protocol);
        ASSERT_NE(db.GetProtocolLibrary(), nullptr);
        db.SetModified(true);
        db.Close();
        ASSERT_EQ(db.OpenProject("PROTO"), 1);
        // Protocol 6 is not for this panel family: its name is left empty.
        const std::string name = protocol == 5 ? "5:Modbus RTU" : "";
        EXPECT_EQ(Read(db, 8, 102), ProjectInfoRecord("PROTO", "1.02", name, 14));
        db.Close();
        ASSERT_TRUE(RemoveDirTree(ProjectPath("PROTO")));
    }
}

TEST_F(AdatabaseTest, OldPanelTypesAreOfferedConversion)
{
    struct Case {
        std::uint8_t stored;
        const char* offer;
        std::uint8_t converted;
    };
    for (const Case& c : {Case{1, "RTA?", 11}, Case{2, "RTB?", 9}, Case{4, "SWAQ?", 14}, Case{7, "SWAQ?", 14}}) {
        SCOPED_TRACE(c.offer);
        CreateWithSystemByte("OLD", 102, 70, c.stored);
        HeardAnswers answers;
        answers.Answer(false).Answer(true);
        adatabase& refused = _QSglobals.NewDatabase();
        EXPECT_EQ(refused.OpenProject("OLD"), 0);
        refused.Close();

        adatabase& db = _QSglobals.NewDatabase();
        EXPECT_EQ(db.OpenProject("OLD"), 1);
        EXPECT_EQ(db.GetPanelType(), c.converted);
        EXPECT_EQ(Read(db, 8, 102)[70], c.converted);
        ASSERT_EQ(answers.Heard().size(), 2u);
        EXPECT_EQ(answers.Heard()[0].text, std::string("Do you want to convert this database to ") + c.offer);
        EXPECT_EQ(answers.Heard()[0].caption, "Old database type");
        EXPECT_TRUE(answers.Heard()[0].question);
        EXPECT_EQ(answers.Heard()[0].icon, MB_ICONEXCLAMATION);
        db.Close();
        ASSERT_TRUE(RemoveDirTree(ProjectPath("OLD")));
    }
}

TEST_F(AdatabaseTest, UnsupportedPanelTypeIsRefused)
{
    CreateWithSystemByte("ODD", 102, 70, 12);
    HeardAnswers answers;
    adatabase& db = _QSglobals.NewDatabase();
    EXPECT_EQ(db.OpenProject("ODD"), 0);
    ASSERT_EQ(answers.Heard().size(), 1u);
    EXPECT_EQ(answers.Heard()[0].text, "Plintorvaler doesn't support this database type.");
    EXPECT_EQ(answers.Heard()[0].caption, "Error: type not supported");
    EXPECT_FALSE(db.IsOpen());
}

TEST_F(AdatabaseTest, OpeningRepairsTheBacklightOfTypeFourteen)
{
    CreateWithSystemByte("BL", 101, 15, 10);
    adatabase& again = _QSglobals.NewDatabase();
    ASSERT_EQ(again.OpenProject("BL"), 1);
    EXPECT_EQ(Read(again, 8, 101)[15], 60);
}

TEST_F(AdatabaseTest, PortProtocolFromTheChannelRecord)
{
    adatabase& db = CreateAndOpen("PORTS");
    int code = 9;
    EXPECT_EQ(db.GetPortProtocol(1, code), -1);  // no record 122: the project's protocol
    db.SetProtocol(17);
    EXPECT_EQ(db.GetPortProtocol(1, code), 17);
    EXPECT_EQ(db.GetPortProtocol(2, code), -1);

    Bytes rows = {0x7A, 0x00};
    auto row = [&](std::int16_t protocol, std::uint8_t port, const std::string& name) {
        rows.push_back(static_cast<std::uint8_t>(protocol));
        rows.push_back(static_cast<std::uint8_t>(protocol >> 8));
        rows.push_back(port);
        Field(rows, name, 33);
    };
    row(23, 2, "23:Tovra");
    row(300, 5, "300:Other");
    ASSERT_EQ(db.PutSystemRecord(122, rows.data(), static_cast<std::uint16_t>(rows.size())), 0);
    EXPECT_EQ(db.GetPortProtocol(1, code), 23);
    EXPECT_EQ(code, 2);
    // Protocols are numbered 0-199: anything else stored is none.
    EXPECT_EQ(db.GetPortProtocol(2, code), -1);
    EXPECT_EQ(code, 5);
    rows[38] = 0xFF;
    rows[39] = 0x00;
    ASSERT_EQ(db.PutSystemRecord(122, rows.data(), static_cast<std::uint16_t>(rows.size())), 0);
    EXPECT_EQ(db.GetPortProtocol(2, code), -1);
    for (int port : {0, 3, -1}) {
        code = 9;
        EXPECT_EQ(db.GetPortProtocol(port, code), -1);
        EXPECT_EQ(code, 0);
    }
}

TEST_F(AdatabaseTest, AProtocolWordOutsideTheProtocolsOpensAsNone)
{
    // 0x00FF is how older extractions and the transfer program's reader
    // store "none"; 200 is past the last protocol.
    struct Case {
        std::uint8_t low;
        std::uint8_t high;
        int protocol;
    };
    for (const Case& c : {Case{0xFF, 0x00, -1}, Case{0xC8, 0x00, -1}, Case{0xFF, 0xFF, -1}, Case{0xC7, 0x00, 199},
                          Case{0x09, 0x00, 9}}) {
        SCOPED_TRACE(c.protocol);
        CreateWithSystemByte("WORD", 100, 10, c.low);
        {
            adatabase& db = _QSglobals.NewDatabase();
            ASSERT_EQ(db.OpenProject("WORD"), 1);
            Bytes ports = Read(db, 8, 100);
            ports[11] = c.high;
            ASSERT_EQ(db.PutSystemRecord(100, ports.data(), 12), 0);
            db.SetModified(false);
        }
        adatabase& db = _QSglobals.NewDatabase();
        ASSERT_EQ(db.OpenProject("WORD"), 1);
        int code = 0;
        EXPECT_EQ(db.GetProtocol(), c.protocol);
        EXPECT_EQ(db.GetPortProtocol(1, code), c.protocol);
        db.SetModified(false);
        _QSglobals.NewDatabase();
        std::filesystem::remove_all(ProjectPath("WORD"));
    }
}

TEST_F(AdatabaseTest, SizeCheckShowsThePanesAndWarnsOnce)
{
    FakeShell shell;
    GetProjectHooks().shell = &shell;
    HeardAnswers answers;
    adatabase& db = CreateAndOpen("BIG", 16);  // 32767 bytes of panel memory
    // The system records and the COMMS_ERR tag of a text panel (34 bytes).
    const int used = 373 + 34 + 12;
    db.CheckSize();
    EXPECT_EQ(shell.used, std::to_string(used));
    EXPECT_EQ(shell.free, std::to_string(32767 - used));

    EXPECT_TRUE(answers.Heard().empty());
    const Bytes page(32767 - used - 12 + 1, 7);  // one byte too many
    ASSERT_EQ(db.PutPage(1, page.data(), static_cast<std::uint16_t>(page.size())), 0);
    EXPECT_EQ(shell.free, "-1");
    // Said for the main window alone: before it exists (the project opened
    // at start-up) the shell leaves it to the check that follows.
    ASSERT_EQ(answers.Heard().size(), 1u);
    EXPECT_EQ(answers.Heard()[0].text, "Database will not fit in Quellstor\nYou must reduce the size of your database");
    EXPECT_EQ(answers.Heard()[0].caption, "Database is too large       ");
    EXPECT_EQ(answers.Heard()[0].owner, DatabaseAnswer::Owner::MainWindowOnly);
    EXPECT_EQ(answers.Heard()[0].icon, MB_ICONINFORMATION);
    EXPECT_FALSE(answers.Heard()[0].question);
    db.CheckSize();
    EXPECT_EQ(answers.Heard().size(), 2u);

    shell.warningShown = true;  // the warning is up: it is only brought forward
    db.CheckSize();
    EXPECT_EQ(answers.Heard().size(), 2u);
    EXPECT_EQ(shell.raised.back(), "Database is too large       ");
    db.Close();  // closing saves and checks the size: while the shell is still there
    GetProjectHooks().shell = nullptr;
}

TEST_F(AdatabaseTest, ProjectNamesThatAreNoFolderNamesAreRefused)
{
    ASSERT_TRUE(MakeDir(program_ + "/DBASE"));
    for (const char* name : {"", ".", "..", "../UP", "A/B", "A\\B", "C:X", "A..B", "X\tY", "\x7F"}) {
        SCOPED_TRACE(name);
        adatabase db;
        EXPECT_FALSE(IsValidProjectName(name));
        EXPECT_EQ(db.Create(name), 0);
        EXPECT_FALSE(db.ProjectExists(name));
        EXPECT_EQ(db.OpenProject(name), 0);
        std::uint8_t info[71];
        EXPECT_EQ(db.ReadProjectInfo(name, info), 0);
    }
    EXPECT_FALSE(FileExists(program_ + "/UP"));
    EXPECT_EQ(ListDir(program_ + "/DBASE"), std::vector<std::string>{});
    for (const char* name : {"LINE1", "A-B_2", "DEFAUL10", "x.y"})
        EXPECT_TRUE(IsValidProjectName(name)) << name;
}

TEST_F(AdatabaseTest, ASecondOpenOfTheSameProjectIsRefused)
{
    HeardAnswers answers;
    adatabase& db = CreateAndOpen("SHARED");
    adatabase other;
    EXPECT_EQ(other.OpenProject("SHARED"), 0);
    ASSERT_EQ(answers.Heard().size(), 1u);
    EXPECT_EQ(answers.Heard()[0].text,
              "Project SHARED is open in another copy of Plintorvaler.\nClose it there before opening it here.");
    EXPECT_EQ(answers.Heard()[0].caption, "Project in use");
    EXPECT_EQ(other.Create("SHARED"), 0);

    db.Close();
    EXPECT_EQ(other.OpenProject("SHARED"), 1);
}

TEST_F(AdatabaseTest, AProjectLockedByAnotherProcessIsNotOpened)
{
    {
        adatabase db;
        ASSERT_EQ(db.Create("BUSY"), 1);
    }
    int locked[2];
    int release[2];
    ASSERT_EQ(::pipe(locked), 0);
    ASSERT_EQ(::pipe(release), 0);
    const std::string folder = ProjectPath("BUSY");
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Another copy of the program with the project open.
        int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY);
        char byte = fd >= 0 && ::flock(fd, LOCK_EX) == 0 ? 1 : 0;
        (void)!::write(locked[1], &byte, 1);
        (void)!::read(release[0], &byte, 1);
        ::_exit(0);
    }
    char byte = 0;
    ASSERT_EQ(::read(locked[0], &byte, 1), 1);
    ASSERT_EQ(byte, 1);

    HeardAnswers answers;
    adatabase& db = _QSglobals.NewDatabase();
    EXPECT_EQ(db.OpenProject("BUSY"), 0);
    EXPECT_FALSE(db.IsOpen());
    EXPECT_EQ(answers.Heard().size(), 1u);

    ASSERT_EQ(::write(release[1], &byte, 1), 1);
    int status = 0;
    ::waitpid(child, &status, 0);
    EXPECT_EQ(db.OpenProject("BUSY"), 1);
    for (int fd : {locked[0], locked[1], release[0], release[1]})
        ::close(fd);
}

TEST_F(AdatabaseTest, SaveAsCopiesTheOpenProjectsFiles)
{
    adatabase& db = CreateAndOpen("SRC");
    const Bytes tag(12, 0x5A);
    ASSERT_EQ(db.PutAnalogTag(3, tag.data(), 12), 0);
    ASSERT_TRUE(WriteWholeFile(ProjectPath("SRC") + "/BITMAPS.NAM", "Pump\n"));
    ASSERT_TRUE(WriteWholeFile(ProjectPath("SRC") + "/rcpcount.wcf", "counts"));
    db.SetModified(false);

    adatabase copy;
    ASSERT_EQ(copy.Create("DST"), 1);  // records the new folder as the project's
    ASSERT_EQ(db.CopyFilesTo(copy), 1);
    EXPECT_FALSE(db.IsOpen());

    std::string names;
    ASSERT_TRUE(ReadWholeFile(ProjectPath("DST") + "/BITMAPS.NAM", names));
    EXPECT_EQ(names, "Pump\n");
    EXPECT_TRUE(FileExists(ProjectPath("DST") + "/rcpcount.wcf"));
    ASSERT_EQ(copy.OpenProject("DST"), 1);
    EXPECT_EQ(Read(copy, 1, 3), tag);
    // Closing the changed copy raises its version, but the program's settings
    // keep naming the project that is open.
    std::uint8_t info[71];
    std::uint16_t length = sizeof info;
    ASSERT_EQ(copy.GetSystemRecord(102, info, length), 0);
    std::memcpy(info + 2, "DST\0", 4);
    ASSERT_EQ(copy.PutSystemRecord(102, info, 71), 0);
    copy.Close();
    char name[16] = {};
    GetPrivateProfileString("DATABASE", "DatabaseName", "", name, sizeof name, "PLINTVLR.INI");
    EXPECT_STRNE(name, "DST");
    // The source is untouched.
    ASSERT_EQ(db.OpenProject("SRC"), 1);
    EXPECT_EQ(Read(db, 1, 3), tag);
    ASSERT_EQ(copy.OpenProject("DST"), 1);
    EXPECT_EQ(copy.GetVersion(), "1.01");
}

TEST_F(AdatabaseTest, PreviewDoesNotMoveTheOpenProject)
{
    {
        adatabase other;
        ASSERT_EQ(other.Create("OTHER"), 1);
    }
    adatabase& db = CreateAndOpen("MINE");
    const std::string mine = _QSglobals.GetProjectDirectory();
    EXPECT_EQ(mine, ProjectPath("MINE"));

    adatabase preview;
    std::uint8_t info[71] = {};
    ASSERT_EQ(preview.ReadProjectInfo("OTHER", info), 1);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(info + 2)), "OTHER");
    EXPECT_EQ(_QSglobals.GetProjectDirectory(), mine);

    // What the open project writes by the recorded folder stays in its own.
    TIdCounter counter;
    counter.AddOne(4);
    ASSERT_TRUE(counter.Save(12));
    EXPECT_TRUE(FileExists(ProjectPath("MINE") + "/rcpcount.wcf"));
    EXPECT_FALSE(FileExists(ProjectPath("OTHER") + "/rcpcount.wcf"));
    db.SetModified(true);
    db.Close();
    char path[256] = {};
    GetPrivateProfileString("DATABASE", "DatabasePath", "", path, sizeof path, "PLINTVLR.INI");
    EXPECT_EQ(std::string(path), mine);
}

TEST_F(AdatabaseTest, OpeningBuildsTheOwnedPartsThroughTheHooks)
{
    int fontsAlive = 0;
    struct Counted {
        explicit Counted(int& n) : alive(n) { ++alive; }
        ~Counted() { --alive; }
        int& alive;
    };
    ProjectHooks& hooks = GetProjectHooks();
    std::vector<std::string> calls;
    hooks.makeFontManager = [&](adatabase&, int type) {
        calls.push_back("fonts " + std::to_string(type));
        return OwnedPart(std::make_unique<Counted>(fontsAlive));
    };
    hooks.makePageSummary = [&](adatabase&) {
        calls.push_back("pages");
        ProjectHooks::PageSummary s;
        s.totalSize = 1000;
        return s;
    };
    adatabase& db = CreateAndOpen("HOOKS", 20);
    EXPECT_EQ(calls, (std::vector<std::string>{"pages", "fonts 20"}));
    EXPECT_EQ(fontsAlive, 1);
    EXPECT_NE(db.GetFontManager(), nullptr);
    EXPECT_EQ(db.GetTableTotal(4), 1000);
    EXPECT_EQ(db.GetUsedSize(), 373 + 1000 + 34 + 12);  // with the COMMS_ERR tag of a text panel
    db.Close();
    EXPECT_EQ(fontsAlive, 0);
    EXPECT_EQ(db.GetFontManager(), nullptr);
}

TEST_F(AdatabaseTest, ProjectInformationRecordIsReadForThePreview)
{
    adatabase db;
    db.SetPanelType(21);
    ASSERT_EQ(db.Create("PREV"), 1);
    std::uint8_t info[71] = {};
    ASSERT_EQ(db.ReadProjectInfo("PREV", info), 1);
    EXPECT_EQ(Bytes(info, info + 71), ProjectInfoRecord("PREV", "1.0", "00: Simulation(default init)", 21));
    EXPECT_EQ(db.ReadProjectInfo("NONE", info), 0);
}

// A project whose creation meets a full disk leaves no empty table file
// behind; created again with room, it opens.
TEST_F(AdatabaseTest, ACreationOnAFullDiskLeavesNoEmptyTableFile)
{
    HeardAnswers answers;
    adatabase& db = _QSglobals.NewDatabase();
    FileFaults::FailAllWritesFrom(1);
    EXPECT_EQ(db.Create("FULL"), 0);
    FileFaults::Reset();
    for (int table : kProjectTables)
        EXPECT_FALSE(FileExists(ProjectPath("FULL") + "/" + TableFileName(table))) << table;
    adatabase& again = _QSglobals.NewDatabase();
    ASSERT_EQ(again.Create("FULL"), 1);
    ASSERT_EQ(again.OpenProject("FULL"), 1);
    EXPECT_TRUE(answers.Heard().empty());
}

// Table files removed, emptied, cut short or damaged while a project is
// open: every put that is answered as done is on disk, and the next open
// brings up the other tables and says what became of each of these.
TEST_F(AdatabaseTest, MissingEmptyAndDamagedTablesAreSaid)
{
    HeardAnswers answers;
    adatabase& db = CreateAndOpen("TABLES");
    const Bytes tag(40, 0x11);
    for (std::uint32_t key = 1; key <= 20; ++key)
        ASSERT_EQ(db.PutAnalogTag(key, tag.data(), 40), 0);
    ASSERT_EQ(db.PutDigitalTag(1, tag.data(), 20), 0);
    ASSERT_EQ(db.PutCommsBlock(1, tag.data(), 20), 0);
    const std::string folder = ProjectPath("TABLES");

    // Removed: the put into it is lost with the file, and said so.
    ASSERT_TRUE(FileDelete(folder + "/dtb-02.db3"));
    EXPECT_EQ(db.PutDigitalTag(2, tag.data(), 20), 3);
    ASSERT_EQ(answers.Heard().size(), 1u);
    EXPECT_NE(answers.Heard()[0].text.find("removed or replaced"), std::string::npos) << answers.Heard()[0].text;
    EXPECT_NE(answers.Heard()[0].text.find("dtb-02.db3: No such file or directory"), std::string::npos);
    EXPECT_EQ(db.PutDigitalTag(3, tag.data(), 20), 3);  // the table stays closed
    // Emptied, and the analog tags cut short in the middle of a record.
    ASSERT_TRUE(WriteWholeFile(folder + "/dtb-03.db3", ""));
    const std::int64_t analogSize = FileSizeOf(folder + "/dtb-01.db3");
    ASSERT_EQ(::truncate((folder + "/dtb-01.db3").c_str(), analogSize - 100), 0);
    db.SetModified(false);

    adatabase& again = _QSglobals.NewDatabase();
    const std::size_t before = answers.Heard().size();
    ASSERT_EQ(again.OpenProject("TABLES"), 1);
    ASSERT_EQ(answers.Heard().size(), before + 2);
    const std::string madeNew = answers.Heard()[before].text;
    EXPECT_NE(madeNew.find("dtb-02.db3"), std::string::npos) << madeNew;
    EXPECT_NE(madeNew.find("dtb-03.db3"), std::string::npos) << madeNew;
    EXPECT_EQ(madeNew.find("dtb-01.db3"), std::string::npos) << madeNew;
    const std::string damaged = answers.Heard()[before + 1].text;
    EXPECT_NE(damaged.find("dtb-01.db3"), std::string::npos) << damaged;
    EXPECT_NE(damaged.find("18 records could be read"), std::string::npos) << damaged;
    EXPECT_NE(damaged.find("after key 18"), std::string::npos) << damaged;
    // The tables that are whole are there; the one cut short is not written.
    EXPECT_EQ(Read(again, 8, 102).size(), 71u);
    EXPECT_EQ(Read(again, 1, 5), tag);
    std::string cut;
    ASSERT_TRUE(ReadWholeFile(folder + "/dtb-01.db3", cut));
    EXPECT_EQ(again.PutAnalogTag(30, tag.data(), 40), 3);
    EXPECT_EQ(again.DeleteAnalogTag(5), 3);
    std::string after;
    ASSERT_TRUE(ReadWholeFile(folder + "/dtb-01.db3", after));
    EXPECT_EQ(after, cut);
    EXPECT_NE(answers.Heard().back().text.find("kept as it is"), std::string::npos) << answers.Heard().back().text;
    // The refused delete says which table and why, as the refused put does.
    const std::string refused = answers.Heard().back().text;
    EXPECT_NE(refused.find("The record was not deleted: its table file is damaged and kept as it is."),
              std::string::npos) << refused;
    EXPECT_NE(refused.find(folder + "/dtb-01.db3"), std::string::npos) << refused;
    EXPECT_EQ(answers.Heard().back().caption, "Could not Delete Record");
    ASSERT_EQ(again.PutDigitalTag(2, tag.data(), 20), 0);
    EXPECT_EQ(Read(again, 2, 2), Bytes(tag.begin(), tag.begin() + 20));
}

// A table file that is there but cannot be opened keeps the rest of the
// project from nothing: the project opens and the table is named.
TEST_F(AdatabaseTest, ATableThatCannotBeOpenedIsNamed)
{
    HeardAnswers answers;
    CreateAndOpen("LOCKED").SetModified(false);
    _QSglobals.NewDatabase();
    ASSERT_TRUE(WriteWholeFile(ProjectPath("LOCKED") + "/dtb-04.db3", "not a table at all"));
    adatabase& db = _QSglobals.NewDatabase();
    ASSERT_EQ(db.OpenProject("LOCKED"), 1);
    ASSERT_EQ(answers.Heard().size(), 1u);
    EXPECT_NE(answers.Heard()[0].text.find("dtb-04.db3: not a table file"), std::string::npos) << answers.Heard()[0].text;
    std::string kept;
    ASSERT_TRUE(ReadWholeFile(ProjectPath("LOCKED") + "/dtb-04.db3", kept));
    EXPECT_EQ(kept, "not a table at all");
    EXPECT_EQ(Read(db, 8, 102).size(), 71u);
    // A put or delete in it says that the table was not opened, and why;
    // no reason of an earlier, unrelated call.
    const Bytes page(30, 0x44);
    errno = ENOENT;
    EXPECT_EQ(db.PutPage(1, page.data(), 30), 3);
    EXPECT_EQ(db.DeletePage(1), 4);
    ASSERT_EQ(answers.Heard().size(), 3u);
    const std::string expected = "its table file was not opened with the project.\n" + ProjectPath("LOCKED") +
                                 "/dtb-04.db3: not a table file";
    for (std::size_t i = 1; i < 3; ++i) {
        EXPECT_NE(answers.Heard()[i].text.find(expected), std::string::npos) << answers.Heard()[i].text;
        EXPECT_EQ(answers.Heard()[i].text.find("No such file"), std::string::npos) << answers.Heard()[i].text;
    }
    EXPECT_EQ(answers.Heard()[1].caption, "Could not Save Record");
    EXPECT_EQ(answers.Heard()[2].caption, "Could not Delete Record");
    ASSERT_TRUE(ReadWholeFile(ProjectPath("LOCKED") + "/dtb-04.db3", kept));
    EXPECT_EQ(kept, "not a table at all");
}

// A table whose free chain is damaged, its records whole, opens as any
// other: the open builds the free chain anew and says nothing, and the
// table takes puts and deletes with every record kept.
TEST_F(AdatabaseTest, ATableWithADamagedFreeChainOpensWritable)
{
    HeardAnswers answers;
    adatabase& db = CreateAndOpen("FREE");
    const Bytes tag(40, 0x11), other(50, 0x22);
    for (std::uint32_t key = 1; key <= 10; ++key)
        ASSERT_EQ(db.PutAnalogTag(key, tag.data(), 40), 0);
    ASSERT_EQ(db.DeleteAnalogTag(3), 0);
    db.SetModified(false);
    _QSglobals.NewDatabase();
    // The freed block, alone in the free chain, links to itself.
    const std::string path = ProjectPath("FREE") + "/dtb-01.db3";
    std::string image;
    ASSERT_TRUE(ReadWholeFile(path, image));
    auto* bytes = reinterpret_cast<std::uint8_t*>(image.data());
    const std::uint32_t freed = DfFileHeader::Decode(bytes).firstFree;
    ASSERT_NE(freed, 0u);
    DfRecordHeader header = DfRecordHeader::Decode(bytes + freed);
    header.next = freed;
    header.Encode(bytes + freed);
    ASSERT_TRUE(WriteWholeFile(path, image));

    adatabase& again = _QSglobals.NewDatabase();
    ASSERT_EQ(again.OpenProject("FREE"), 1);
    EXPECT_TRUE(answers.Heard().empty()) << answers.Heard().front().text;
    ASSERT_EQ(again.PutAnalogTag(3, other.data(), 50), 0);
    ASSERT_EQ(again.PutAnalogTag(11, other.data(), 50), 0);
    ASSERT_EQ(again.DeleteAnalogTag(7), 0);
    EXPECT_TRUE(answers.Heard().empty()) << answers.Heard().front().text;
    for (std::uint32_t key = 1; key <= 11; ++key)
        EXPECT_EQ(Read(again, 1, key), key == 3 || key == 11 ? other : key == 7 ? Bytes() : tag) << "key " << key;
    const int handle = DfOpenReadOnly(path);
    EXPECT_EQ(DfCheckChains(handle), DF_OK);
    DfClose(handle);
}

// A program killed at any point of a put leaves a project that opens with
// the record either stored or as before; a word only when the put's journal
// was left, which takes the put back.
TEST_F(AdatabaseTest, APutKilledAtAnyChangeLeavesTheProjectWhole)
{
    HeardAnswers answers;
    adatabase& db = CreateAndOpen("KILL");
    const Bytes first(30, 0x21), second(60, 0x22);
    ASSERT_EQ(db.PutAnalogTag(5, first.data(), 30), 0);
    ASSERT_EQ(db.PutAnalogTag(9, first.data(), 30), 0);
    db.SetModified(false);
    _QSglobals.NewDatabase();
    const std::string folder = ProjectPath("KILL");
    std::string saved;
    ASSERT_TRUE(ReadWholeFile(folder + "/dtb-01.db3", saved));
    for (int n = 1;; ++n) {
        ASSERT_TRUE(WriteWholeFile(folder + "/dtb-01.db3", saved));
        adatabase& running = _QSglobals.NewDatabase();
        ASSERT_EQ(running.OpenProject("KILL"), 1);
        FileFaults::KillAt(n);
        running.PutAnalogTag(5, second.data(), 60);
        const bool killed = FileFaults::Killed();
        FileFaults::Reset();
        running.SetModified(false);
        const std::size_t shown = answers.Heard().size();
        adatabase& started = _QSglobals.NewDatabase();
        ASSERT_EQ(started.OpenProject("KILL"), 1);
        const Bytes now = Read(started, 1, 5);
        EXPECT_TRUE(now == first || now == second) << "kill at " << n;
        EXPECT_LE(answers.Heard().size(), shown + 1) << "kill at " << n;
        if (answers.Heard().size() > shown) {
            EXPECT_EQ(answers.Heard().back().caption, "Change left half done") << "kill at " << n;
            EXPECT_EQ(now, first) << "kill at " << n;
        }
        EXPECT_EQ(Read(started, 1, 9), first) << "kill at " << n;
        const int handle = DfOpenReadOnly(folder + "/dtb-01.db3");
        EXPECT_EQ(DfCheckChains(handle), DF_OK) << "kill at " << n;
        DfClose(handle);
        if (!killed)
            break;
        ASSERT_LT(n, 20);
    }
}

}  // namespace

namespace {

// A text-panel project with an analog tag and without the COMMS_ERR tag that
// opening it would make, left closed.
void MakeTextProjectWithoutCommsErr(adatabase& db)
{
    const Bytes tag(40, 0x61);
    ASSERT_EQ(db.PutAnalogTag(5, tag.data(), 40), 0);
    ASSERT_EQ(db.DeleteAnalogTag(99), 0);
    db.Close();
}

class ReadOnlyProjectTest : public AdatabaseTest {};

}  // namespace

// A project whose folder cannot be written opens read-only with its own
// model, version and every table; one message says why, nothing the open
// would put right by itself is tried, and every put or delete is refused
// with the reason while a put of the stored bytes is no write at all.
TEST_F(ReadOnlyProjectTest, OpensWithItsModelAndStoresNothing)
{
    MakeTextProjectWithoutCommsErr(CreateAndOpen("KA", 16));
    _QSglobals.NewDatabase();
    const auto before = FolderBytes(ProjectPath("KA"));
    {
        TReadOnlyFolder readOnly(ProjectPath("KA"));
        if (!readOnly.Made())
            GTEST_SKIP() << "this file system keeps no immutable flag";
        HeardAnswers answers;
        adatabase& db = _QSglobals.NewDatabase();
        ASSERT_EQ(db.OpenProject("KA"), 1);
        EXPECT_TRUE(db.IsReadOnly());
        EXPECT_EQ(db.GetPanelType(), 16);
        EXPECT_EQ(db.GetVersion(), "1.01");  // as its last save left it
        EXPECT_EQ(Read(db, 1, 5), Bytes(40, 0x61));
        EXPECT_TRUE(Read(db, 1, 99).empty());  // not made on a read-only project
        ASSERT_EQ(answers.Heard().size(), 1u);
        const std::string said = answers.Heard()[0].text;
        EXPECT_EQ(said.rfind("Project KA cannot be written:\n" + ProjectPath("KA"), 0), 0u) << said;
        EXPECT_NE(said.find("opened read-only"), std::string::npos) << said;

        const Bytes same(40, 0x61);
        EXPECT_EQ(db.PutAnalogTag(5, same.data(), 40), 0);
        EXPECT_EQ(answers.Heard().size(), 1u);
        const Bytes other(40, 0x62);
        EXPECT_EQ(db.PutAnalogTag(5, other.data(), 40), 3);
        EXPECT_EQ(db.DeleteAnalogTag(5), 3);
        EXPECT_EQ(db.DeleteAnalogTag(77), 5);  // nothing to delete: nothing said
        ASSERT_EQ(answers.Heard().size(), 3u);
        EXPECT_EQ(answers.Heard()[1].text.rfind("The record was not saved: project KA is read-only.", 0), 0u);
        EXPECT_EQ(answers.Heard()[2].text.rfind("The record was not deleted: project KA is read-only.", 0), 0u);
        EXPECT_FALSE(db.IsModified());
        EXPECT_EQ(Read(db, 1, 5), Bytes(40, 0x61));

        // Closed and opened again by the same object (as Save As does), it
        // is not said twice.
        db.Close();
        ASSERT_EQ(db.OpenProject("KA"), 1);
        EXPECT_EQ(answers.Heard().size(), 3u);
        db.Close();
    }
    EXPECT_EQ(FolderBytes(ProjectPath("KA")), before);
}

// A read-only project copied under another name is the whole project under
// its own model, and the copy can be written.
TEST_F(ReadOnlyProjectTest, ACopyHoldsEveryRecordAndCanBeWritten)
{
    MakeTextProjectWithoutCommsErr(CreateAndOpen("KA", 16));
    _QSglobals.NewDatabase();
    TReadOnlyFolder readOnly(ProjectPath("KA"));
    if (!readOnly.Made())
        GTEST_SKIP() << "this file system keeps no immutable flag";
    HeardAnswers answers;
    adatabase& db = _QSglobals.NewDatabase();
    ASSERT_EQ(db.OpenProject("KA"), 1);
    const auto records = AllRecords(db);
    adatabase copy;
    copy.SetPanelType(db.GetPanelType());
    ASSERT_EQ(copy.Create("KACOPY"), 1);
    ASSERT_EQ(db.CopyFilesTo(copy), 1);
    ASSERT_EQ(copy.OpenProject("KACOPY"), 1);
    EXPECT_FALSE(copy.IsReadOnly());
    EXPECT_EQ(copy.GetPanelType(), 16);
    auto copied = AllRecords(copy);
    copied.erase({1, 99});  // the copy, which can be written, gets the tag the source lacks
    EXPECT_EQ(copied, records);
    const Bytes other(40, 0x62);
    EXPECT_EQ(copy.PutAnalogTag(5, other.data(), 40), 0);
    EXPECT_EQ(answers.Heard().size(), 1u);  // only the read-only notice of the source
}

// The preview of a project of the previous file generation shows the model
// and version its system table holds, and converts nothing.
TEST_F(AdatabaseTest, ThePreviewOfAnOldProjectReadsItsOldSystemTable)
{
    ASSERT_TRUE(MakeDir(ProjectPath("OLD")));
    const std::string old = ProjectPath("OLD") + "/dtb-08.dbs";
    ASSERT_EQ(DfCreate(old), 0);
    const int handle = DfOpen(old);
    ASSERT_GE(handle, 0);
    const Bytes info = ProjectInfoRecord("OLD", "3.07", "", 16);
    ASSERT_EQ(DfWriteRecord(handle, 102, info.data(), static_cast<std::uint16_t>(info.size())), 0);
    DfClose(handle);
    std::uint8_t read[71] = {};
    adatabase preview;
    ASSERT_EQ(preview.ReadProjectInfo("OLD", read), 1);
    EXPECT_EQ(Bytes(read, read + 71), info);
    EXPECT_FALSE(FileExists(ProjectPath("OLD") + "/dtb-08.db3"));
}

// A project folder this user cannot enter is refused, and the refusal names
// the cause; modes do not count for root, so the test runs in a child
// process as an ordinary user.
TEST_F(ReadOnlyProjectTest, AProjectThatCannotBeReadIsRefusedWithItsCause)
{
    CreateAndOpen("SHUT").Close();
    _QSglobals.NewDatabase();
    auto body = [this] {
        HeardAnswers answers;
        ASSERT_EQ(::chmod(ProjectPath("SHUT").c_str(), 0), 0);
        adatabase& db = _QSglobals.NewDatabase();
        EXPECT_EQ(db.OpenProject("SHUT"), 0);
        EXPECT_FALSE(db.IsOpen());
        EXPECT_EQ(db.GetOpenProblem(), ProjectPath("SHUT") + ": Permission denied");
        EXPECT_TRUE(answers.Heard().empty());
        ::chmod(ProjectPath("SHUT").c_str(), 0755);
    };
    AsOrdinaryUser(body);
}

// The numbers whose records were deleted while something referred to them
// are stored with the project: after it is opened again, and in a copy made
// by Save As, a new record under such a number is refused while the
// references stay, and taken once they are gone. A number referred to
// before its record was ever made, or deleted while nothing referred to it,
// is taken. A delete that is put back leaves no number behind.
TEST_F(AdatabaseTest, ADeletedNumberStillReferredToIsKeptWithTheProject)
{
    HeardAnswers answers;
    // Overview group 1 of stored references names analog tags 5, 6 and 7.
    std::vector<std::uint32_t> named{5, 6, 7};
    SetUseCollector("test", [&](const UseSink& sink) {
        if (CollectingStoredUses())
            for (std::uint32_t number : named)
                sink(UseKind::AnalogTag, number, "Overview group 1");
    });
    adatabase& db = CreateAndOpen("HELD");
    const Bytes tag(30, 0x11);
    for (std::uint32_t key : {5u, 6u, 8u})
        ASSERT_EQ(db.PutAnalogTag(key, tag.data(), 30), 0) << key;  // 5 and 6 named before they are made
    ASSERT_EQ(db.DeleteAnalogTag(5), 0);
    ASSERT_EQ(db.DeleteAnalogTag(8), 0);  // named by nothing
    FileFaults::FailAllWritesFrom(1);
    EXPECT_NE(db.DeleteAnalogTag(6), 0);
    FileFaults::Reset();
    ASSERT_EQ(Read(db, 1, 6), tag) << "the refused delete was put back";
    db.Close();

    const std::size_t told = answers.Heard().size();
    const auto puts = [&](adatabase& project, std::vector<std::uint32_t> keys) {
        std::vector<int> codes;
        for (std::uint32_t key : keys)
            codes.push_back(project.PutAnalogTag(key, tag.data(), 30));
        return codes;
    };
    {
        adatabase& again = _QSglobals.NewDatabase();
        ASSERT_EQ(again.OpenProject("HELD"), 1);
        ASSERT_EQ(again.DeleteAnalogTag(6), 0);
        // 5 and 6 were deleted while named: refused; 7 never existed and 8
        // was deleted unnamed: taken.
        EXPECT_EQ(puts(again, {5, 6, 7, 8}), (std::vector<int>{3, 3, 0, 0}));
        ASSERT_EQ(answers.Heard().size(), told + 2);
        EXPECT_EQ(answers.Heard()[told].text.rfind("The record was not saved: analog tag 5 was deleted while other "
                                                   "records referred to it, and they still do:\n    Overview "
                                                   "group 1\n",
                                                   0),
                  0u)
            << answers.Heard()[told].text;
        adatabase copy;
        copy.SetPanelType(14);
        ASSERT_EQ(copy.Create("HELDCOPY"), 1);
        ASSERT_EQ(again.CopyFilesTo(copy), 1);
    }
    {
        adatabase& copied = _QSglobals.NewDatabase();
        ASSERT_EQ(copied.OpenProject("HELDCOPY"), 1);
        EXPECT_EQ(puts(copied, {5, 6}), (std::vector<int>{3, 3})) << "the copy keeps them";
        copied.Close();
    }
    // Opened, written to and copied, the file is the same bytes.
    std::string kept, copiedBytes;
    ASSERT_TRUE(ReadWholeFile(ProjectPath("HELD") + "/delnums.wcf", kept));
    ASSERT_TRUE(ReadWholeFile(ProjectPath("HELDCOPY") + "/delnums.wcf", copiedBytes));
    EXPECT_FALSE(kept.empty());
    EXPECT_EQ(copiedBytes, kept);

    // Nothing refers to them any more: they are taken, and stay taken.
    named.clear();
    adatabase& last = _QSglobals.NewDatabase();
    ASSERT_EQ(last.OpenProject("HELD"), 1);
    EXPECT_EQ(last.PutAnalogTag(5, tag.data(), 30), 0);
    EXPECT_EQ(last.PutAnalogTag(6, tag.data(), 30), 0);
    named = {5, 6};
    ASSERT_EQ(last.DeleteAnalogTag(7), 0);
    EXPECT_EQ(last.PutAnalogTag(5, Bytes(31, 2).data(), 31), 0) << "a record there takes its changes";
    EXPECT_EQ(last.PutAnalogTag(7, tag.data(), 30), 0) << "7 was deleted while nothing named it";
    SetUseCollector("test", {});
}
