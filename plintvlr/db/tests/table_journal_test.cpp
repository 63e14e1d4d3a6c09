// The table journal over a project on disk: every command that writes the
// tables (a put, a delete, several records as one command, a compaction,
// the protocol change through the record journal and its undo) leaves,
// after a power failure at any of its syncs with any of its written pages
// lost, a project that opens as before or after it; once answered stored it
// stays stored. What the next opening does with a journal it finds, and
// that it says so truly: one cut short, one that cannot be removed, one of
// another kind or of other files.

#include "plintvlr/db/table_journal.h"

#include "platform/base/file_sync.h"
#include "platform/base/files.h"
#include "plintvlr/db/adatabase.h"
#include "plintvlr/db/keyed_record_file.h"
#include "plintvlr/db/record_journal.h"
#include "plintvlr/db/tests/heard_answers.h"
#include "plintvlr/db/tests/power_failure.h"
#include "plintvlr/db/tests/project_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>
#include <sys/stat.h>

namespace {

using Bytes = std::vector<std::uint8_t>;
using Tables = std::map<std::pair<int, std::uint32_t>, Bytes>;

const char* const kCaption = "Project not closed properly";
const char* const kTakenBack = "Its journal put the table files back as they were before that change:";

bool Says(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

Bytes Filled(std::size_t n, std::uint8_t seed)
{
    Bytes bytes(n);
    for (std::size_t i = 0; i < n; ++i)
        bytes[i] = static_cast<std::uint8_t>(seed + i * 7);
    return bytes;
}

// The records of a keyed record file, read past the project; none when it
// is missing or holds no header.
std::map<std::uint32_t, Bytes> FileRecords(const std::string& path)
{
    std::map<std::uint32_t, Bytes> records;
    const int handle = DfOpenReadOnly(path);
    if (handle < 0)
        return records;
    Bytes buffer(65535);
    std::uint16_t length = static_cast<std::uint16_t>(buffer.size());
    std::uint32_t key = 0;
    std::uint32_t position = 0;
    for (int code = DfFirstRecord(handle, buffer.data(), length, key, position); code == DF_OK;) {
        records[key].assign(buffer.begin(), buffer.begin() + length);
        if (position == 0)
            break;
        length = static_cast<std::uint16_t>(buffer.size());
        code = DfNextRecord(handle, buffer.data(), length, key, position);
    }
    DfClose(handle);
    return records;
}

// The recipe counter file's records stand beside the tables' under this
// table number.
constexpr int kCounterFile = -1;

// What the project stores: its tables' records and its counter file's.
Tables Stored(adatabase& db)
{
    Tables records = AllRecords(db);
    for (auto& [key, bytes] : FileRecords(db.CounterPath()))
        records[{kCounterFile, key}] = std::move(bytes);
    return records;
}

// A counter record of n pairs for the key.
Bytes Counts(std::uint32_t key, std::uint16_t n)
{
    Bytes record(4 + 4 * std::size_t{n});
    record[0] = static_cast<std::uint8_t>(key);
    record[1] = static_cast<std::uint8_t>(key >> 8);
    record[2] = static_cast<std::uint8_t>(n);
    for (std::uint16_t i = 0; i < n; ++i) {
        record[4 + 4 * i] = static_cast<std::uint8_t>(i + 1);
        record[6 + 4 * i] = static_cast<std::uint8_t>(key + i);
    }
    return record;
}

class TableJournalTest : public ProjectFixture {
protected:
    std::string JournalOf(const std::string& name) { return ProjectPath(name) + "/" + kTableJournalFile; }

    // A project whose tables span several pages of the disk.
    adatabase& Project(const std::string& name)
    {
        adatabase& db = CreateAndOpen(name);
        TableCommand setUp(db);
        for (std::uint32_t key = 1; key <= 60; ++key) {
            const Bytes tag = Filled(40 + key % 9, static_cast<std::uint8_t>(key));
            EXPECT_EQ(db.PutAnalogTag(key, tag.data(), static_cast<std::uint16_t>(tag.size())), 0);
            EXPECT_EQ(db.PutDigitalTag(key, tag.data(), 24), 0);
        }
        for (std::uint32_t key = 1; key <= 4; ++key) {
            const Bytes page = Filled(2500, static_cast<std::uint8_t>(key));
            EXPECT_EQ(db.PutPage(key, page.data(), static_cast<std::uint16_t>(page.size())), 0);
        }
        // A counter file of several pages of the disk.
        for (std::uint32_t key = 1; key <= 150; ++key) {
            const Bytes counts = Counts(key, 10);
            EXPECT_EQ(db.PutCounterRecord(key, counts.data(), static_cast<std::uint16_t>(counts.size())), 0);
        }
        EXPECT_TRUE(setUp.Finish());
        db.SetModified(false);
        return db;
    }

    // Opens the project as the program would at its start: the messages
    // shown, and the project left closed.
    std::vector<HeardAnswer> Opening(const std::string& name, Tables* records = nullptr, bool* readOnly = nullptr)
    {
        HeardAnswers answers;
        adatabase& db = _QSglobals.NewDatabase();
        EXPECT_EQ(db.OpenProject(name), 1);
        if (records)
            *records = Stored(db);
        if (readOnly)
            *readOnly = db.IsReadOnly();
        db.SetModified(false);
        _QSglobals.NewDatabase();
        return answers.Heard();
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
    // Puts the files' bytes back into the same files (their inodes stay).
    static void Restore(const std::map<std::string, std::string>& files)
    {
        for (const auto& [file, bytes] : files)
            ASSERT_TRUE(WriteWholeFile(file, bytes));
    }

    // Runs the command on the open project and stops the program as it
    // marks the journal done: every table is written, the journal is left
    // whole. Marking it done and removing it are the command's last two
    // changes to a file: the command is run once to count them, on the
    // same tables put back afterwards. The project is closed afterwards;
    // the answer is its records before.
    Tables LeaveJournal(const std::string& name, const std::function<void(adatabase&)>& command)
    {
        const auto files = TableFiles(name);
        adatabase& db = _QSglobals.NewDatabase();
        EXPECT_EQ(db.OpenProject(name), 1);
        const Tables before = Stored(db);
        FileFaults::CountChanges();
        command(db);
        const int changes = FileFaults::ChangesCounted();
        FileFaults::Reset();
        db.SetModified(false);
        _QSglobals.NewDatabase();
        Restore(files);
        adatabase& again = _QSglobals.NewDatabase();
        EXPECT_EQ(again.OpenProject(name), 1);
        FileFaults::KillAt(changes - 1);
        command(again);
        EXPECT_TRUE(FileFaults::Killed());
        FileFaults::Reset();
        again.SetModified(false);
        _QSglobals.NewDatabase();
        EXPECT_TRUE(FileExists(JournalOf(name)));
        return before;
    }

    static void ProtocolChange(adatabase& db)
    {
        RecordJournal journal(db);
        for (std::uint32_t key = 1; key <= 60; key += 3)
            EXPECT_EQ(journal.Put(kTableAnalogTags, key, Filled(44, 0x90)), DF_OK);
        EXPECT_EQ(journal.Delete(kTableDigitalTags, 5), DF_OK);
        EXPECT_EQ(journal.Put(kTableSystem, 150, Filled(30, 0x31)), DF_OK);
        EXPECT_EQ(journal.Put(kTableCommsBlocks, 2, Filled(300, 0x32)), DF_OK);
        journal.Commit();
    }
};

// A power failure at any sync of a command, with any of the pages written
// since each file's last sync lost and the names made or removed since the
// folder's last sync there or not, leaves a project that opens as before
// or after the command, loses no record stored before it, and says that it
// took the change back exactly when it did. After the command returns, the
// project holds it whatever a power failure then loses.
TEST_F(TableJournalTest, APowerFailureAtAnySyncLeavesEveryCommandWholeOrNotThere)
{
    struct Case {
        const char* what;
        std::function<void(adatabase&)> command;
        bool stored = true;  // after the command the project holds it
        // A table the command names ahead and never writes: no opening
        // says it was put back.
        const char* untouched = nullptr;
    };
    const Case cases[] = {
        {"a tag save", [](adatabase& db) {
             const Bytes tag = Filled(52, 0x41);
             ASSERT_EQ(db.PutAnalogTag(7, tag.data(), static_cast<std::uint16_t>(tag.size())), 0);
         }},
        {"a page save", [](adatabase& db) {
             const Bytes page = Filled(3100, 0x42);
             ASSERT_EQ(db.PutPage(2, page.data(), static_cast<std::uint16_t>(page.size())), 0);
         }},
        {"a counter save", [](adatabase& db) {
             // Longer: the record moves to the file's end, and its
             // neighbours' links and the file's head change in place.
             const Bytes counts = Counts(75, 40);
             ASSERT_EQ(db.PutCounterRecord(75, counts.data(), static_cast<std::uint16_t>(counts.size())), 0);
         }},
        {"an import", [](adatabase& db) {
             TableCommand import(db);
             // As an import names the tables of its report's sections, and
             // one it will not write.
             const int tables[] = {kTableAnalogTags, kTableDigitalTags, kTablePages};
             import.WillWrite(tables);
             for (std::uint32_t key = 1; key <= 120; key += 4) {
                 const Bytes tag = Filled(36 + key % 20, static_cast<std::uint8_t>(key + 3));
                 ASSERT_EQ(db.PutAnalogTag(key, tag.data(), static_cast<std::uint16_t>(tag.size())), 0);
                 ASSERT_EQ(db.PutDigitalTag(key + 200, tag.data(), 20), 0);
             }
             ASSERT_TRUE(import.Finish());
         }, true, "dtb-04.db3"},
        {"a compaction", [](adatabase& db) {
             TableCommand deletes(db);
             for (std::uint32_t key = 2; key <= 60; ++key) {
                 if (key % 5) {
                     ASSERT_EQ(db.DeleteAnalogTag(key), 0);
                 }
             }
             ASSERT_TRUE(deletes.Finish());
         }},
        {"the protocol change", &TableJournalTest::ProtocolChange},
        {"the protocol change taken back", [](adatabase& db) {
             RecordJournal journal(db);
             for (std::uint32_t key = 1; key <= 60; key += 3)
                 ASSERT_EQ(journal.Put(kTableAnalogTags, key, Filled(44, 0x90)), DF_OK);
             ASSERT_EQ(journal.Put(kTableSystem, 150, Filled(30, 0x31)), DF_OK);
             // The commit stops at a write that fails, and Undo puts back
             // what the writes before it replaced.
             {
                 HeardAnswers quiet;
                 FileFaults::FailWrite(60);
                 ASSERT_FALSE(journal.Commit());
             }
             ASSERT_TRUE(journal.Undo());
         }},
    };
    int project = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string name = "POWER" + std::to_string(++project);
        adatabase& db = Project(name);
        const Tables before = Stored(db);
        PowerFailureModel model(ProjectPath(name), program_ + "/kept" + std::to_string(project), 3);
        model.Start();
        c.command(db);
        const Tables after = Stored(db);
        model.Note("the command's return");
        model.Stop();
        FileFaults::Reset();
        db.SetModified(false);
        _QSglobals.NewDatabase();
        if (std::string(c.what) != "the protocol change taken back") {
            ASSERT_NE(before, after);
        } else {
            ASSERT_EQ(before, after);
        }

        ASSERT_GT(model.States().size(), 8u);
        int takenBack = 0;
        for (const PowerFailureModel::State& state : model.States()) {
            SCOPED_TRACE("a power failure at " + state.where);
            const bool hadJournal = std::any_of(state.files.begin(), state.files.end(), [](const auto& f) {
                return f.name == kTableJournalFile;
            });
            model.Rebuild(state);
            Tables records;
            const auto shown = Opening(name, &records);
            EXPECT_TRUE(records == before || records == after);
            if (state.where == "the command's return") {
                EXPECT_EQ(records, after) << "a command answered stored stays stored";
            }
            for (const HeardAnswer& prompt : shown) {
                ASSERT_EQ(prompt.caption, kCaption) << prompt.text;
                if (c.untouched) {
                    EXPECT_FALSE(Says(prompt.text, c.untouched)) << prompt.text;
                }
                if (Says(prompt.text, kTakenBack)) {
                    ++takenBack;
                    EXPECT_TRUE(hadJournal);
                    EXPECT_EQ(records, before) << prompt.text;
                }
            }
            for (int table : kProjectTables) {
                const int handle = DfOpenReadOnly(ProjectPath(name) + "/" + TableFileName(table));
                EXPECT_EQ(DfCheckChains(handle), DF_OK) << TableFileName(table);
                DfClose(handle);
            }
        }
        EXPECT_GT(takenBack, 0) << "some power failure left the command half done";
    }
}

// New Project writes its default records as one command: a power failure
// at any of its syncs leaves the new project's settings table with all of
// them or none, and once Create has answered, with all of them.
TEST_F(TableJournalTest, ANewProjectHoldsAllItsDefaultsOrNoneAfterAPowerFailure)
{
    const std::string folder = ProjectPath("FRESH");
    std::filesystem::create_directories(folder);
    PowerFailureModel model(folder, program_ + "/kept", 3);
    model.Start();
    {
        adatabase& db = _QSglobals.NewDatabase();
        db.SetPanelType(9);
        ASSERT_EQ(db.Create("FRESH"), 1);
    }
    model.Note("the command's return");
    model.Stop();
    _QSglobals.NewDatabase();
    const std::string settings = folder + "/" + TableFileName(kTableSystem);
    const auto defaults = FileRecords(settings);
    ASSERT_GE(defaults.size(), 5u);

    ASSERT_GT(model.States().size(), 8u);
    for (const PowerFailureModel::State& state : model.States()) {
        SCOPED_TRACE("a power failure at " + state.where);
        model.Rebuild(state);
        // What an opening does first.
        RecoverTableJournal(folder);
        const auto records = FileRecords(settings);
        EXPECT_TRUE(records.empty() || records == defaults) << records.size() << " of " << defaults.size();
        if (state.where == "the command's return") {
            EXPECT_EQ(records, defaults);
        }
    }
}

// A journal cut short, at an entry's end or within its head, or with an
// entry damaged, is said to be so: what it held before that point is put
// back, and nothing says the change was whole.
TEST_F(TableJournalTest, AJournalCutShortIsSaidAndPutsBackWhatItHolds)
{
    Project("CUT");
    _QSglobals.NewDatabase();
    const Tables before = LeaveJournal("CUT", &TableJournalTest::ProtocolChange);
    std::string journal;
    ASSERT_TRUE(ReadWholeFile(JournalOf("CUT"), journal));
    const auto files = TableFiles("CUT");
    // The journal's own file, kept by a link of its own: a journal is the
    // file it was written as.
    const std::string kept = program_ + "/kept.jnl";
    ASSERT_EQ(::link(JournalOf("CUT").c_str(), kept.c_str()), 0);
    const auto writeJournal = [&](const std::string& bytes) {
        ::link(kept.c_str(), JournalOf("CUT").c_str());
        std::ofstream(JournalOf("CUT"), std::ios::binary | std::ios::trunc) << bytes;
    };
    // The entries' ends: the head is 48 bytes, then a file entry, ...
    struct Cut {
        const char* what;
        std::size_t keep;
        bool damage = false;
    };
    const Cut cuts[] = {
        {"empty", 0},
        {"within the head", 10},
        {"after the head", 48},
        {"one byte short", journal.size() - 1},
        {"its last entry damaged", journal.size(), true},
    };
    for (const Cut& cut : cuts) {
        SCOPED_TRACE(cut.what);
        Restore(files);
        std::string cutJournal = journal.substr(0, cut.keep);
        if (cut.damage)
            cutJournal[cutJournal.size() - 6] ^= 0x5A;
        writeJournal(cutJournal);
        Tables records;
        const auto shown = Opening("CUT", &records);
        // A table whose old bytes were in the part lost may be said to be
        // damaged besides.
        const auto said = std::find_if(shown.begin(), shown.end(), [](const auto& p) { return p.caption == kCaption; });
        ASSERT_NE(said, shown.end());
        EXPECT_TRUE(Says(said->text, "The journal is cut short or damaged from its byte")) << said->text;
        if (cut.keep < 48) {
            EXPECT_EQ(shown.size(), 1u);
            EXPECT_FALSE(Says(said->text, kTakenBack)) << said->text;
        }
        EXPECT_FALSE(FileExists(JournalOf("CUT")));
    }
    // Whole, it takes the change back whole and says nothing of a cut.
    Restore(files);
    writeJournal(journal);
    Tables records;
    const auto shown = Opening("CUT", &records);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_TRUE(Says(shown[0].text, kTakenBack)) << shown[0].text;
    EXPECT_FALSE(Says(shown[0].text, "cut short")) << shown[0].text;
    EXPECT_EQ(records, before);
}

// A journal the opening can neither remove nor mark done is put back, and
// the project opens read-only: a record stored later could otherwise be
// taken back by the next opening. Nothing is stored, and every later
// opening finds the same records.
TEST_F(TableJournalTest, AJournalThatCannotBeEndedKeepsTheProjectFromBeingWritten)
{
    if (::geteuid() != 0) {
        std::printf("Skipped: only root can give a folder and journal to another owner.\n");
        return;
    }
    Project("STUCK");
    _QSglobals.NewDatabase();
    const Tables before = LeaveJournal("STUCK", &TableJournalTest::ProtocolChange);
    // The folder and journal belong to root; the folder is sticky, so the
    // ordinary user can neither remove the journal nor write it.
    auto giveAway = [&] {
        EXPECT_EQ(::chown(ProjectPath("STUCK").c_str(), 0, 0), 0);
        EXPECT_EQ(::chmod(ProjectPath("STUCK").c_str(), 01777), 0);
        EXPECT_EQ(::chown(JournalOf("STUCK").c_str(), 0, 0), 0);
        EXPECT_EQ(::chmod(JournalOf("STUCK").c_str(), 0644), 0);
    };
    AsOrdinaryUser(
        [&] {
            Tables records;
            bool readOnly = false;
            auto shown = Opening("STUCK", &records, &readOnly);
            ASSERT_EQ(shown.size(), 1u);
            EXPECT_TRUE(Says(shown[0].text, kTakenBack)) << shown[0].text;
            EXPECT_TRUE(Says(shown[0].text, "could neither be removed nor marked as done")) << shown[0].text;
            EXPECT_TRUE(readOnly);
            EXPECT_EQ(records, before);
            {
                HeardAnswers answers;
                adatabase& db = _QSglobals.NewDatabase();
                ASSERT_EQ(db.OpenProject("STUCK"), 1);
                const Bytes edit = Filled(20, 0x77);
                EXPECT_NE(db.PutAnalogTag(1, edit.data(), static_cast<std::uint16_t>(edit.size())), 0);
                db.SetModified(false);
                _QSglobals.NewDatabase();
            }
            Opening("STUCK", &records);
            EXPECT_EQ(records, before);
        },
        giveAway);
}

// A journal of another kind (one an earlier version wrote, or anything
// else under its name) or one written for other files is never applied: it
// is kept in the folder under a name that says what it is, and the opening
// says where. A folder renamed after a stopped command holds the same
// files: its journal still applies.
TEST_F(TableJournalTest, AJournalNotOfTheseFilesIsKeptAsideAndSaid)
{
    Project("OWN");
    _QSglobals.NewDatabase();
    const Tables own = LeaveJournal("OWN", &TableJournalTest::ProtocolChange);
    std::string journal;
    ASSERT_TRUE(ReadWholeFile(JournalOf("OWN"), journal));
    Tables changed;
    {
        // Read past the opening: the tables as the change left them.
        std::filesystem::copy(ProjectPath("OWN"), ProjectPath("COPY"), std::filesystem::copy_options::recursive);
        ::unlink(JournalOf("COPY").c_str());
        Opening("COPY", &changed);
    }
    ASSERT_NE(changed, own);

    struct Case {
        const char* what;
        std::string bytes;
        const char* keptAs;
        const char* said;
    };
    const Case cases[] = {
        {"an earlier version's journal of records", std::string("PJN2\x04OWN1\x01\x02\x03\x04", 13),
         "dtb-undo-unknown.jnl", "is not a journal this program applies"},
        {"a file of another kind", "not a journal at all", "dtb-undo-unknown.jnl",
         "is not a journal this program applies"},
        {"another project's journal", journal, "dtb-undo-foreign.jnl", "was not written for these table files"},
        {"a head that fails its check", std::string(journal).replace(5, 1, 1, '\x7F'), "dtb-undo-damaged.jnl",
         "The head of"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(WriteWholeFile(JournalOf("COPY"), c.bytes));
        Tables records;
        const auto shown = Opening("COPY", &records);
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0].caption, kCaption);
        EXPECT_TRUE(Says(shown[0].text, c.said)) << shown[0].text;
        const std::string kept = ProjectPath("COPY") + "/" + c.keptAs;
        EXPECT_TRUE(Says(shown[0].text, "it was kept as " + kept)) << shown[0].text;
        EXPECT_FALSE(Says(shown[0].text, kTakenBack)) << shown[0].text;
        EXPECT_EQ(records, changed) << "nothing of it was put back";
        EXPECT_FALSE(FileExists(JournalOf("COPY")));
        std::string keptBytes;
        ASSERT_TRUE(ReadWholeFile(kept, keptBytes));
        EXPECT_EQ(keptBytes, c.bytes);
        ::unlink(kept.c_str());
    }

    // The project's own folder renamed: the same files, the same journal.
    _QSglobals.NewDatabase();
    ASSERT_EQ(std::rename(ProjectPath("OWN").c_str(), ProjectPath("RENAMED").c_str()), 0);
    Tables records;
    const auto shown = Opening("RENAMED", &records);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_TRUE(Says(shown[0].text, kTakenBack)) << shown[0].text;
    EXPECT_EQ(records, own);
}

// Only the journal written for these very files applies: a journal kept
// from a stopped command and put back after the command was done again and
// stored takes nothing back, nor does an entry added to a journal with a
// check of its own.
TEST_F(TableJournalTest, AnOldJournalPutBackAfterTheChangeTakesNothingBack)
{
    Project("OLD");
    _QSglobals.NewDatabase();
    LeaveJournal("OLD", &TableJournalTest::ProtocolChange);
    std::string old;
    ASSERT_TRUE(ReadWholeFile(JournalOf("OLD"), old));
    Opening("OLD");  // takes the change back
    {
        adatabase& db = _QSglobals.NewDatabase();
        ASSERT_EQ(db.OpenProject("OLD"), 1);
        ProtocolChange(db);
        db.SetModified(false);
        _QSglobals.NewDatabase();
    }
    Tables stored;
    Opening("OLD", &stored);
    ASSERT_FALSE(FileExists(JournalOf("OLD")));

    // Planted back under its name: another file than the one written.
    ASSERT_TRUE(WriteWholeFile(JournalOf("OLD"), old));
    Tables records;
    auto shown = Opening("OLD", &records);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_TRUE(Says(shown[0].text, "was not written for these table files")) << shown[0].text;
    EXPECT_EQ(records, stored);
}

// A project that cannot be written opens read-only, and a journal left in
// it stays exactly as it is: the read-only notice says that a change was
// left half done. The next opening that can write the project takes the
// change back.
TEST_F(TableJournalTest, AReadOnlyOpeningLeavesTheJournalForTheNextOpeningThatCanWrite)
{
    Project("RO");
    _QSglobals.NewDatabase();
    const Tables before = LeaveJournal("RO", &TableJournalTest::ProtocolChange);
    std::string journal;
    ASSERT_TRUE(ReadWholeFile(JournalOf("RO"), journal));
    AsOrdinaryUser([&] {
        ASSERT_EQ(::chmod(ProjectPath("RO").c_str(), 0555), 0);
        bool readOnly = false;
        const auto shown = Opening("RO", nullptr, &readOnly);
        EXPECT_TRUE(readOnly);
        ASSERT_FALSE(shown.empty());
        EXPECT_TRUE(Says(shown[0].text, "A change was left half done")) << shown[0].text;
        std::string still;
        ASSERT_TRUE(ReadWholeFile(JournalOf("RO"), still));
        EXPECT_EQ(still, journal);
        ASSERT_EQ(::chmod(ProjectPath("RO").c_str(), 0755), 0);
        Tables records;
        const auto again = Opening("RO", &records);
        ASSERT_EQ(again.size(), 1u);
        EXPECT_TRUE(Says(again[0].text, kTakenBack)) << again[0].text;
        EXPECT_EQ(records, before);
    });
}

}  // namespace
