// The record journal over a project on disk: what it keeps in its file
// while a change runs, how a change is kept or taken back, and what the
// next opening does with the file a stopped program left: never taking back
// what was stored after that change, and saying what it did.

#include "plintvlr/db/record_journal.h"

#include "platform/base/file_sync.h"
#include "platform/base/files.h"
#include "platform/base/prompt.h"
#include "plintvlr/db/adatabase.h"
#include "plintvlr/db/keyed_record_file.h"
#include "plintvlr/db/tests/hex_bytes.h"
#include "plintvlr/db/tests/project_fixture.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>
#include <vector>
#include <sys/stat.h>

namespace {

using Bytes = std::vector<std::uint8_t>;
using Tables = std::map<std::pair<int, std::uint32_t>, Bytes>;

const char* const kTakenBack = "The program stopped while it was storing the protocol and port settings of project %s.";
const char* const kCaption = "Project not closed properly";

std::string FirstLine(const std::string& text)
{
    return text.substr(0, text.find('\n'));
}

std::string TakenBackLine(const std::string& project)
{
    std::string line = kTakenBack;
    return line.replace(line.find("%s"), 2, project);
}

bool Says(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

class RecordJournalTest : public ProjectFixture {
protected:
    std::string JournalOf(const std::string& name) { return ProjectPath(name) + "/" + kRecordJournalFile; }

    // A project with records to replace, one to delete and room for a new
    // one, among them a record too long to share the journal's buffer with
    // its entry's head.
    adatabase& Project(const std::string& name)
    {
        adatabase& db = CreateAndOpen(name);
        EXPECT_EQ(db.PutAnalogTag(1, small.data(), static_cast<std::uint16_t>(small.size())), 0);
        EXPECT_EQ(db.PutCommsBlock(2, large.data(), static_cast<std::uint16_t>(large.size())), 0);
        EXPECT_EQ(db.PutSystemRecord(150, small.data(), static_cast<std::uint16_t>(small.size())), 0);
        db.SetModified(false);
        return db;
    }

    // The change: two records replaced, one deleted, one new.
    static bool Change(RecordJournal& journal)
    {
        const Bytes other(40, 0x5A);
        const Bytes longer(65535, 0x3C);
        return journal.Put(kTableAnalogTags, 1, other) == DF_OK &&
               journal.Put(kTableCommsBlocks, 2, longer) == DF_OK && journal.Delete(kTableSystem, 150) == DF_OK &&
               journal.Put(kTableDigitalTags, 7, other) == DF_OK;
    }
    // The same change without the long record, for cases run at every byte
    // of its journal.
    static bool SmallChange(RecordJournal& journal)
    {
        const Bytes other(40, 0x5A);
        return journal.Put(kTableAnalogTags, 1, other) == DF_OK && journal.Delete(kTableSystem, 150) == DF_OK &&
               journal.Put(kTableDigitalTags, 7, other) == DF_OK;
    }

    // Runs the change on the open project and stops the program as it
    // removes the journal: every record is written, the journal is left.
    // The removal is the commit's last change to a file: the commit is run
    // once to count them, on the same project put back afterwards. The
    // project is closed afterwards.
    void LeaveJournal(adatabase& db, bool (*change)(RecordJournal&) = Change)
    {
        const std::string folder = db.GetProjectFolder();
        const std::string name = folder.substr(folder.rfind('/') + 1);
        const auto files = TableFiles(name);
        FileFaults::CountChanges();
        {
            RecordJournal journal(db);
            ASSERT_TRUE(change(journal));
            ASSERT_TRUE(journal.Commit());
        }
        const int changes = FileFaults::ChangesCounted();
        FileFaults::Reset();
        db.SetModified(false);
        _QSglobals.NewDatabase();
        Restore(files);
        adatabase& again = _QSglobals.NewDatabase();
        ASSERT_EQ(again.OpenProject(name), 1);
        FileFaults::KillAt(changes);
        {
            RecordJournal journal(again);
            ASSERT_TRUE(change(journal));
            journal.Commit();
        }
        ASSERT_TRUE(FileFaults::Killed());
        FileFaults::Reset();
        again.SetModified(false);
        _QSglobals.NewDatabase();
    }

    // Opens the project as the program would at its start: the messages
    // shown, and the project left closed.
    std::vector<PromptRequest> Opening(const std::string& name, Tables* records = nullptr)
    {
        ScriptedPrompts prompts;
        adatabase& db = _QSglobals.NewDatabase();
        EXPECT_EQ(db.OpenProject(name), 1);
        if (records)
            *records = AllRecords(db);
        db.SetModified(false);
        _QSglobals.NewDatabase();
        return prompts.Shown();
    }

    // Stores a record into a closed project's table file by hand, as another
    // program would.
    void PutByHand(const std::string& name, int table, std::uint32_t key, const Bytes& bytes)
    {
        const int handle = DfOpen(ProjectPath(name) + "/" + TableFileName(table));
        ASSERT_GE(handle, 0);
        EXPECT_EQ(DfWriteRecord(handle, key, bytes.data(), static_cast<std::uint16_t>(bytes.size())), 0);
        DfClose(handle);
    }

    std::map<std::string, std::string> TableFiles(const std::string& name)
    {
        std::map<std::string, std::string> files;
        for (int table : kProjectTables) {
            const std::string file = ProjectPath(name) + "/" + TableFileName(table);
            EXPECT_TRUE(ReadWholeFile(file, files[file]));
        }
        return files;
    }
    static void Restore(const std::map<std::string, std::string>& files)
    {
        for (const auto& [file, bytes] : files)
            ASSERT_TRUE(WriteWholeFile(file, bytes));
    }

    // Every record of the closed project's tables, read past the opening:
    // the tables as they are on the disk.
    Tables RecordsOnDisk(const std::string& name)
    {
        Tables records;
        for (int table : kProjectTables) {
            const int handle = DfOpenReadOnly(ProjectPath(name) + "/" + TableFileName(table));
            std::vector<std::uint8_t> buffer(65535);
            std::uint16_t length = 65535;
            std::uint32_t key = 0;
            std::uint32_t position = 0;
            for (int rc = DfFirstRecord(handle, buffer.data(), length, key, position); rc == 0;
                 length = 65535, rc = position ? DfNextRecord(handle, buffer.data(), length, key, position) : 5)
                records[{table, key}].assign(buffer.begin(), buffer.begin() + length);
            DfClose(handle);
        }
        return records;
    }

    const Bytes small = Bytes(12, 0x11);
    const Bytes large = Bytes(65530, 0x22);
    const Bytes other = Bytes(40, 0x5A);
    const Bytes edit = Bytes(20, 0x77);
};

TEST_F(RecordJournalTest, TheFileLivesFromTheCommitToTheChangeKeptOrTakenBack)
{
    adatabase& db = Project("KEEP");
    const Tables before = AllRecords(db);
    ScriptedPrompts prompts;
    const auto files = TableFiles("KEEP");
    // The bytes the records hold already, or a delete of none: nothing to
    // write, not even a journal.
    {
        RecordJournal journal(db);
        FileFaults::CountChanges();
        ASSERT_EQ(journal.Put(kTableAnalogTags, 1, small), DF_OK);
        ASSERT_EQ(journal.Delete(kTableDigitalTags, 9), DF_OK);
        EXPECT_TRUE(journal.IsEmpty());
        EXPECT_TRUE(journal.Commit());
        EXPECT_EQ(FileFaults::ChangesCounted(), 0);
        FileFaults::Reset();
    }
    {
        RecordJournal journal(db);
        ASSERT_TRUE(Change(journal));
        EXPECT_FALSE(FileExists(JournalOf("KEEP")));
        EXPECT_EQ(TableFiles("KEEP"), files) << "nothing is written before the commit";
        EXPECT_TRUE(journal.Undo());
    }
    EXPECT_EQ(TableFiles("KEEP"), files);
    EXPECT_FALSE(db.IsModified());
    {
        RecordJournal journal(db);
        ASSERT_TRUE(Change(journal));
        EXPECT_TRUE(journal.Commit());
        EXPECT_FALSE(FileExists(JournalOf("KEEP")));
    }
    const Tables after = AllRecords(db);
    EXPECT_EQ(after.at({kTableCommsBlocks, 2}), Bytes(65535, 0x3C));
    EXPECT_EQ(after.count({kTableSystem, 150}), 0u);
    EXPECT_EQ(after.at({kTableDigitalTags, 7}), other);
    EXPECT_TRUE(db.IsModified());
    EXPECT_TRUE(prompts.Shown().empty());
    db.SetModified(false);
}

// A write that fails in the commit stops it, with one message saying why:
// the journal's writes no record; a record's leaves the journal file there
// and the records before it written, which Undo puts back, removing the
// file. Tried at every write of the commit.
TEST_F(RecordJournalTest, AWriteThatFailsDuringTheCommitIsTakenBackWhole)
{
    adatabase& db = Project("FAIL");
    const Tables before = AllRecords(db);
    int failed = 0;
    for (int n = 1;; ++n) {
        SCOPED_TRACE(testing::Message() << "write " << n << " fails");
        ASSERT_LT(n, 200);
        ScriptedPrompts prompts;
        RecordJournal journal(db);
        ASSERT_TRUE(Change(journal));
        // The first write is the journal's.
        FileFaults::FailWrite(n);
        const bool committed = journal.Commit();
        FileFaults::Reset();
        if (committed) {
            EXPECT_FALSE(FileExists(JournalOf("FAIL")));
            break;
        }
        ++failed;
        ASSERT_EQ(prompts.Shown().size(), 1u) << "the database says why the write failed";
        EXPECT_EQ(Says(prompts.Shown()[0].text, "their journal, which lets a change stopped half way be taken "
                                                "back, could not be written"),
                  n == 1)
            << prompts.Shown()[0].text;
        EXPECT_EQ(FileExists(JournalOf("FAIL")), n > 1);
        if (n == 1) {
            EXPECT_EQ(AllRecords(db), before) << "no record is written without its journal";
        }
        EXPECT_TRUE(journal.Undo());
        EXPECT_FALSE(FileExists(JournalOf("FAIL")));
        EXPECT_EQ(AllRecords(db), before);
        EXPECT_FALSE(db.IsModified());
    }
    EXPECT_GT(failed, 4);
    db.SetModified(false);
}

// A program killed at any change to a file while the change runs leaves a
// project whose next opening has every table as before the change and says
// so once; the opening after that finds nothing to say. At every kill, the
// whole journal was on the disk before any record it covers was written
// (a power failure then loses no entry of a record written), and the
// records were on the disk before the journal went.
TEST_F(RecordJournalTest, AChangeKilledAtAnyWriteIsTakenBackWholeAtTheNextOpening)
{
    Project("KILL");
    const Tables before = AllRecords(Db());
    _QSglobals.NewDatabase();
    const auto saved = TableFiles("KILL");
    int told = 0;
    for (int n = 1;; ++n) {
        SCOPED_TRACE(testing::Message() << "killed at change " << n);
        ASSERT_LT(n, 200);
        Restore(saved);
        ScriptedPrompts prompts;
        adatabase& running = _QSglobals.NewDatabase();
        ASSERT_EQ(running.OpenProject("KILL"), 1);
        FileFaults::KillAt(n);
        {
            RecordJournal journal(running);
            if (Change(journal) && !journal.Commit())
                journal.Undo();
        }
        const bool killed = FileFaults::Killed();
        const bool left = FileExists(JournalOf("KILL"));
        if (left && TableFiles("KILL") != saved) {
            EXPECT_FALSE(FileFaults::Unsynced(JournalOf("KILL")))
                << "a power failure now could lose entries of records written";
        }
        if (!left) {
            for (const auto& [file, bytes] : saved)
                EXPECT_FALSE(FileFaults::Unsynced(file)) << file << " could lose records with its journal gone";
        }
        FileFaults::Reset();
        running.SetModified(false);
        const std::size_t shownBefore = prompts.Shown().size();

        adatabase& started = _QSglobals.NewDatabase();
        ASSERT_EQ(started.OpenProject("KILL"), 1);
        if (!killed) {
            EXPECT_FALSE(left);
            EXPECT_EQ(prompts.Shown().size(), shownBefore);
            EXPECT_EQ(AllRecords(started).at({kTableCommsBlocks, 2}), Bytes(65535, 0x3C));
            break;
        }
        EXPECT_EQ(AllRecords(started), before);
        EXPECT_FALSE(FileExists(JournalOf("KILL")));
        ASSERT_EQ(prompts.Shown().size(), shownBefore + (left ? 1 : 0));
        if (left) {
            ++told;
            const PromptRequest& shown = prompts.Shown().back();
            EXPECT_EQ(FirstLine(shown.text), TakenBackLine("KILL"));
            EXPECT_EQ(shown.caption, kCaption);
        }
        started.SetModified(false);
        adatabase& again = _QSglobals.NewDatabase();
        ASSERT_EQ(again.OpenProject("KILL"), 1);
        EXPECT_EQ(prompts.Shown().size(), shownBefore + (left ? 1 : 0)) << "said once";
        again.SetModified(false);
    }
    EXPECT_GT(told, 10);
}

// A journal never takes back what was stored after its change: a record
// stored again by hand after the stop, a journal met a second time after
// the engineer went on working, a journal copied into another project. Each
// record the journal names is put back only where it still holds what the
// change wrote, and the message names the records left as they are.
TEST_F(RecordJournalTest, AJournalNeverTakesBackWhatWasStoredAfterItsChange)
{
    // Edited by hand after the stop, before the next opening.
    {
        LeaveJournal(Project("HAND"));
        PutByHand("HAND", kTableAnalogTags, 1, edit);
        Tables records;
        const auto shown = Opening("HAND", &records);
        EXPECT_EQ(records.at({kTableAnalogTags, 1}), edit);
        EXPECT_EQ(records.at({kTableCommsBlocks, 2}), large);
        EXPECT_EQ(records.at({kTableSystem, 150}), small);
        EXPECT_EQ(records.count({kTableDigitalTags, 7}), 0u);
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0].caption, kCaption);
        EXPECT_TRUE(Says(shown[0].text, "could not all be taken back")) << shown[0].text;
        EXPECT_TRUE(Says(shown[0].text, "stored again after that change: dtb-01.db3: 1.")) << shown[0].text;
        EXPECT_TRUE(Says(shown[0].text, "Put back as they were before that change: dtb-02.db3: 7; dtb-03.db3: 2; "
                                        "dtb-08.db3: 150."))
            << shown[0].text;
        EXPECT_FALSE(FileExists(JournalOf("HAND")));
    }
    // The same journal again, after the engineer stored records.
    {
        LeaveJournal(Project("TWICE"));
        std::string journal;
        ASSERT_TRUE(ReadWholeFile(JournalOf("TWICE"), journal));
        ASSERT_EQ(Opening("TWICE").size(), 1u);
        adatabase& db = _QSglobals.NewDatabase();
        ASSERT_EQ(db.OpenProject("TWICE"), 1);
        ASSERT_EQ(db.PutAnalogTag(1, edit.data(), static_cast<std::uint16_t>(edit.size())), 0);
        ASSERT_EQ(db.PutDigitalTag(7, edit.data(), static_cast<std::uint16_t>(edit.size())), 0);
        ASSERT_EQ(db.PutSystemRecord(150, edit.data(), static_cast<std::uint16_t>(edit.size())), 0);
        const Tables saved = AllRecords(db);
        db.SetModified(false);
        _QSglobals.NewDatabase();
        ASSERT_TRUE(WriteWholeFile(JournalOf("TWICE"), journal));
        Tables records;
        const auto shown = Opening("TWICE", &records);
        EXPECT_EQ(records, saved);
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_TRUE(Says(shown[0].text, "stored again after that change: dtb-01.db3: 1; dtb-02.db3: 7; "
                                        "dtb-08.db3: 150."))
            << shown[0].text;
        EXPECT_FALSE(Says(shown[0].text, "Put back")) << shown[0].text;
    }
    // Copied into another project that went through the same change and
    // kept it: its records hold what the journal's change wrote.
    {
        LeaveJournal(Project("FROM"));
        adatabase& db = Project("INTO");
        {
            RecordJournal journal(db);
            ASSERT_TRUE(Change(journal));
            journal.Commit();
        }
        const Tables saved = AllRecords(db);
        db.SetModified(false);
        _QSglobals.NewDatabase();
        ASSERT_TRUE(FileCopy(JournalOf("FROM"), JournalOf("INTO")));
        Tables records;
        const auto shown = Opening("INTO", &records);
        EXPECT_EQ(records, saved);
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_TRUE(Says(shown[0].text, "written for project FROM, not for this one: nothing of it was put back"))
            << shown[0].text;
        EXPECT_TRUE(Opening("INTO").empty()) << "said once";
    }
}

// A journal cut short at any length, or with any one of its bytes spoilt,
// puts back the entries before the damage and nothing else, and says where
// the damage lies; a record stored after the change keeps what was stored.
TEST_F(RecordJournalTest, ADamagedJournalPutsBackWhatItHoldsWholeAndSaysWhereItEnds)
{
    LeaveJournal(Project("TORN"), SmallChange);
    std::string journal;
    ASSERT_TRUE(ReadWholeFile(JournalOf("TORN"), journal));
    PutByHand("TORN", kTableCommsBlocks, 2, edit);
    const auto changed = TableFiles("TORN");
    // The head ("PJN2", the name's length, "TORN", its check), then the
    // entries of tag 1 (12 old bytes), record 150 (12) and tag 7 (none).
    const std::size_t head = 4 + 1 + 4 + 4;
    const std::size_t ends[] = {head + 18 + 12, head + 18 + 12 + 18 + 12, head + 18 + 12 + 18 + 12 + 18};
    ASSERT_EQ(journal.size(), ends[2]);
    // Where each whole part ends; the bytes of the head that a stop cut
    // short cover nothing.
    const std::size_t starts[] = {head, ends[0], ends[1], ends[2]};
    auto wholeUpTo = [&](std::size_t bytes) {
        std::size_t whole = 0;
        for (std::size_t start : starts)
            whole = start <= bytes ? start : whole;
        return whole;
    };
    struct Case {
        std::string file;
        std::size_t whole;  // bytes of whole entries, from the start
        bool damaged;
    };
    std::vector<Case> cases;
    for (std::size_t length = 0; length <= journal.size(); ++length)
        cases.push_back({journal.substr(0, length), wholeUpTo(length), length > head && wholeUpTo(length) != length});
    for (std::size_t at = 0; at < journal.size(); ++at) {
        std::string spoilt = journal;
        spoilt[at] ^= 0x10;
        cases.push_back({spoilt, wholeUpTo(at), true});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.file.size() << " bytes, whole up to " << c.whole);
        Restore(changed);
        ASSERT_TRUE(WriteWholeFile(JournalOf("TORN"), c.file));
        Tables records;
        const auto shown = Opening("TORN", &records);
        EXPECT_EQ(records.at({kTableCommsBlocks, 2}), edit);
        EXPECT_EQ(records.at({kTableAnalogTags, 1}), c.whole >= ends[0] ? small : other);
        EXPECT_EQ(records.count({kTableSystem, 150}) ? records.at({kTableSystem, 150}) : Bytes(),
                  c.whole >= ends[1] ? small : Bytes());
        EXPECT_EQ(records.count({kTableDigitalTags, 7}) ? records.at({kTableDigitalTags, 7}) : Bytes(),
                  c.whole >= ends[2] ? Bytes() : other);
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0].caption, kCaption);
        const std::string from = c.file.size() >= 4 && c.file.compare(0, 4, "PJN2") != 0
                                     ? "is not a journal this program reads"
                                     : "damaged or cut short from its byte " + std::to_string(c.whole);
        EXPECT_EQ(Says(shown[0].text, from), c.damaged) << shown[0].text;
        EXPECT_EQ(Says(shown[0].text, "Put back as they were before that change: dtb-01.db3: 1"),
                  c.damaged && c.whole >= ends[0])
            << shown[0].text;
        EXPECT_FALSE(FileExists(JournalOf("TORN")));
    }
}

// An entry for a table that the protocol and port settings never write is
// refused, whatever its check says, and said; the journal cannot be made to
// write into such a table either. The file is written out by hand from its
// layout: the head of project "REFUSE", then entries for message table 1
// and analog tag 1, each 4 old bytes "ABCD" and 4 new bytes "WXYZ".
TEST_F(RecordJournalTest, AnEntryForATableTheChangeNeverWritesIsRefused)
{
    adatabase& db = CreateAndOpen("REFUSE");
    const Bytes now = {'W', 'X', 'Y', 'Z'};
    ASSERT_EQ(db.PutMessage(1, now.data(), 4), 0);
    ASSERT_EQ(db.PutAnalogTag(1, now.data(), 4), 0);
    {
        RecordJournal journal(db);
        EXPECT_EQ(journal.Put(kTableMessages, 1, Bytes{1, 2, 3}), DF_WRITE_ERROR);
        EXPECT_EQ(journal.Delete(kTablePages, 1), DF_WRITE_ERROR);
        EXPECT_FALSE(FileExists(JournalOf("REFUSE")));
    }
    EXPECT_EQ(Read(db, kTableMessages, 1), now);
    db.SetModified(false);
    _QSglobals.NewDatabase();
    ASSERT_TRUE(WriteWholeFile(JournalOf("REFUSE"), HexBytes("50 4A 4E 32 | 06 | 52 45 46 55 53 45 | F9 6C B4 BA"
                                                             "05 | 01 00 00 00 | 03 | 04 00 | 04 00 | F8 C9 F6 F5 |"
                                                             "   15 9D 27 7F | 41 42 43 44"
                                                             "01 | 01 00 00 00 | 03 | 04 00 | 04 00 | F8 C9 F6 F5 |"
                                                             "   13 4A 8F 74 | 41 42 43 44")));
    Tables records;
    const auto shown = Opening("REFUSE", &records);
    EXPECT_EQ(records.at({kTableMessages, 1}), now);
    EXPECT_EQ(records.at({kTableAnalogTags, 1}), (Bytes{'A', 'B', 'C', 'D'}));
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_TRUE(Says(shown[0].text, "Refused: dtb-05.db3: 1: the protocol and port settings never store into that "
                                    "table."))
        << shown[0].text;
    EXPECT_TRUE(Says(shown[0].text, "Put back as they were before that change: dtb-01.db3: 1.")) << shown[0].text;
}

// A journal the opening cannot remove from a folder it can write (a shared
// folder whose sticky bit keeps another owner's files) is marked done, so
// that the work stored after it is never taken back; one that cannot be
// marked either stays, and still takes back nothing stored since. A journal
// that cannot be read puts nothing back and stays. Modes do not count for
// root: the cases run as an ordinary user, and only root can give the
// folder and journal to another owner.
TEST_F(RecordJournalTest, AJournalThatCannotBeRemovedOrReadIsSaidAndNeverTakesBackLaterWork)
{
    struct Case {
        const char* what;
        bool othersJournal;  // the folder and journal belong to root, the folder is sticky
        mode_t journalMode;
        const char* said;
        bool putBack;
    };
    const Case cases[] = {
        {"another owner's journal in a shared folder", true, 0666, "could not be removed", true},
        {"another owner's read-only journal in a shared folder", true, 0644,
         "could neither be removed nor marked as done", true},
        {"journal unreadable", false, 0200, "could not be read", false},
    };
    const bool root = ::geteuid() == 0;
    for (const Case& c : cases) {
        const std::string name = std::string("SHARED") + std::to_string(&c - cases);
        LeaveJournal(Project(name));
    }
    auto giveAway = [&] {
        for (const Case& c : cases) {
            const std::string name = std::string("SHARED") + std::to_string(&c - cases);
            if (!c.othersJournal)
                continue;
            EXPECT_EQ(::chown(ProjectPath(name).c_str(), 0, 0), 0);
            EXPECT_EQ(::chmod(ProjectPath(name).c_str(), 01777), 0);
            EXPECT_EQ(::chown(JournalOf(name).c_str(), 0, 0), 0);
            EXPECT_EQ(::chmod(JournalOf(name).c_str(), c.journalMode), 0);
        }
    };
    AsOrdinaryUser(
        [&] {
            for (const Case& c : cases) {
                SCOPED_TRACE(c.what);
                const std::string name = std::string("SHARED") + std::to_string(&c - cases);
                if (c.othersJournal && !root) {
                    std::printf("Skipped \"%s\": only root can give a folder and journal to another owner.\n",
                                c.what);
                    continue;
                }
                const Tables changed = RecordsOnDisk(name);
                if (!c.othersJournal) {
                    ASSERT_EQ(::chmod(JournalOf(name).c_str(), c.journalMode), 0);
                }

                Tables records;
                auto shown = Opening(name, &records);
                ASSERT_EQ(shown.size(), 1u);
                EXPECT_EQ(shown[0].caption, kCaption);
                EXPECT_TRUE(Says(shown[0].text, c.said)) << shown[0].text;
                EXPECT_TRUE(FileExists(JournalOf(name)));
                if (c.putBack) {
                    EXPECT_EQ(records.at({kTableAnalogTags, 1}), small);
                    EXPECT_TRUE(Says(shown[0].text, "(4 put back)")) << shown[0].text;
                } else {
                    EXPECT_EQ(records, changed);
                    EXPECT_TRUE(Says(shown[0].text, "nothing of it was put back")) << shown[0].text;
                    EXPECT_TRUE(Says(shown[0].text, "The journal is still there.")) << shown[0].text;
                }

                // The engineer stores a tag; the table file takes it.
                {
                    ScriptedPrompts prompts;
                    adatabase& db = _QSglobals.NewDatabase();
                    ASSERT_EQ(db.OpenProject(name), 1);
                    EXPECT_FALSE(db.IsReadOnly());
                    ASSERT_EQ(db.PutAnalogTag(1, edit.data(), static_cast<std::uint16_t>(edit.size())), 0);
                    db.SetModified(false);
                    _QSglobals.NewDatabase();
                }
                shown = Opening(name, &records);
                EXPECT_EQ(records.at({kTableAnalogTags, 1}), edit) << "the stored tag is not taken back";
                if (c.journalMode == 0666) {
                    EXPECT_TRUE(shown.empty()) << "a journal marked done is not applied again";
                }
            }
        },
        giveAway);
}

// A project that cannot be written opens read-only, and a journal left in
// it stays exactly as it is: nothing is put back, marked or removed, the
// one read-only notice says that the change was left half done and will be
// taken back, and a change through a journal is refused without touching
// the file. The next opening that can write the project takes the change
// back whole, and never the work stored after it.
TEST_F(RecordJournalTest, AReadOnlyOpeningLeavesTheJournalForTheNextOpeningThatCanWrite)
{
    AsOrdinaryUser([this] {
        struct Case {
            const char* what;
            bool folderReadOnly;  // else one table file is
            mode_t journalMode;
            const char* said;
        };
        const Case cases[] = {
            {"folder read-only", true, 0600,
             "A change of the protocol and port settings was left half done when the program stopped: its records "
             "are shown (and copied by Save Project As) as it left them."},
            {"folder read-only, journal unreadable", true, 0200, "left half done could not be read"},
            {"a table file read-only", false, 0600, "was left half done when the program stopped"},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.what);
            const std::string name = std::string("LEFT") + std::to_string(&c - cases);
            adatabase& made = Project(name);
            const Tables before = AllRecords(made);
            LeaveJournal(made);
            const Tables changed = RecordsOnDisk(name);
            const std::string table = ProjectPath(name) + "/" + TableFileName(kTableAnalogTags);
            std::string journal;
            ASSERT_TRUE(ReadWholeFile(JournalOf(name), journal));
            ASSERT_EQ(::chmod(JournalOf(name).c_str(), c.journalMode), 0);
            ASSERT_EQ(::chmod(c.folderReadOnly ? ProjectPath(name).c_str() : table.c_str(),
                              c.folderReadOnly ? 0555 : 0444),
                      0);
            const auto files = TableFiles(name);
            {
                ScriptedPrompts prompts;
                adatabase& db = _QSglobals.NewDatabase();
                ASSERT_EQ(db.OpenProject(name), 1);
                EXPECT_TRUE(db.IsReadOnly());
                EXPECT_EQ(AllRecords(db), changed);
                ASSERT_EQ(prompts.Shown().size(), 1u);
                const std::string& said = prompts.Shown()[0].text;
                EXPECT_TRUE(Says(said, "Project " + name + " cannot be written")) << said;
                EXPECT_TRUE(Says(said, c.said)) << said;
                EXPECT_TRUE(Says(said, c.journalMode == 0600 ? "stays as it is until an opening that can write the "
                                                               "project takes it back."
                                                             : "An opening that can write the project looks at "
                                                               "it again."))
                    << said;
                EXPECT_EQ(db.PutAnalogTag(1, edit.data(), static_cast<std::uint16_t>(edit.size())), DF_WRITE_ERROR);
                {
                    RecordJournal change(db);
                    EXPECT_EQ(change.Put(kTableAnalogTags, 1, edit), DF_WRITE_ERROR);
                    EXPECT_EQ(change.Delete(kTableDigitalTags, 7), DF_WRITE_ERROR);
                    EXPECT_EQ(change.Delete(kTableSystem, 150), DF_OK) << "nothing to delete";
                    EXPECT_EQ(change.Put(kTableMessages, 1, edit), DF_WRITE_ERROR);
                }
                ASSERT_EQ(prompts.Shown().size(), 4u);
                EXPECT_TRUE(Says(prompts.Shown()[1].text, "The record was not saved: project " + name +
                                                              " is read-only."))
                    << prompts.Shown()[1].text;
                EXPECT_EQ(prompts.Shown()[2].text, prompts.Shown()[1].text);
                EXPECT_TRUE(Says(prompts.Shown()[3].text, "The record was not deleted: project " + name +
                                                              " is read-only."))
                    << prompts.Shown()[3].text;
                db.SetModified(false);
                _QSglobals.NewDatabase();
            }
            EXPECT_EQ(TableFiles(name), files);
            ASSERT_EQ(::chmod(JournalOf(name).c_str(), 0600), 0);
            std::string left;
            EXPECT_TRUE(ReadWholeFile(JournalOf(name), left));
            EXPECT_EQ(left, journal) << "the journal is neither applied nor marked";

            ASSERT_EQ(::chmod(ProjectPath(name).c_str(), 0755), 0);
            ASSERT_EQ(::chmod(table.c_str(), 0644), 0);
            Tables records;
            auto shown = Opening(name, &records);
            EXPECT_EQ(records, before);
            ASSERT_EQ(shown.size(), 1u);
            EXPECT_EQ(FirstLine(shown[0].text), TakenBackLine(name));
            EXPECT_FALSE(FileExists(JournalOf(name)));
            {
                ScriptedPrompts prompts;
                adatabase& db = _QSglobals.NewDatabase();
                ASSERT_EQ(db.OpenProject(name), 1);
                ASSERT_EQ(db.PutAnalogTag(1, edit.data(), static_cast<std::uint16_t>(edit.size())), 0);
                db.SetModified(false);
                _QSglobals.NewDatabase();
            }
            shown = Opening(name, &records);
            EXPECT_EQ(records.at({kTableAnalogTags, 1}), edit);
            EXPECT_TRUE(shown.empty());
        }
    });
}

}  // namespace
