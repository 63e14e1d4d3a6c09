// The table journal over a project on disk: every command that writes the
// tables (a put, a delete, several records as one command, a compaction,
// the protocol change through the record journal and its undo, a save that
// makes a file) leaves, after a power failure at any of its syncs or
// between them with any of its written pages lost or torn, a project that
// opens as before or after it, wherever the folder was copied meanwhile;
// once answered stored it stays stored. What the next opening does with a
// journal it finds, and that it says so truly: one cut short or damaged,
// one that cannot be removed, one of another kind, of another project or
// of a command already ended; and what a command says when its tables
// cannot be put onto the disk.

#include "plintvlr/db/table_journal.h"

#include "platform/base/crc32.h"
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
#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <span>
#include <set>
#include <string>
#include <utility>
#include <vector>
#include <sys/stat.h>

namespace {

using Bytes = std::vector<std::uint8_t>;
using Tables = std::map<std::pair<int, std::uint32_t>, Bytes>;

const char* const kCaption = "Change left half done";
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

// The journal's checks, for a test that plants a journal: CRC-32 from the
// journal's salt.
std::uint32_t SaltedCrc(std::uint32_t salt, const std::string& bytes)
{
    const std::uint8_t seed[4] = {static_cast<std::uint8_t>(salt), static_cast<std::uint8_t>(salt >> 8),
                                  static_cast<std::uint8_t>(salt >> 16), static_cast<std::uint8_t>(salt >> 24)};
    return Crc32(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()), Crc32(seed));
}

void PutLe32(std::string& bytes, std::size_t at, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        bytes[at + i] = static_cast<char>(v >> (8 * i));
}

// The journal's head: its fixed part and two slots counting its entries,
// each slot in a sector of its own.
constexpr std::size_t kHeadFixed = 40;
constexpr std::size_t kHeadSlots[2] = {512, 1024};
constexpr std::size_t kHeadSize = 1536;

// The journal with another salt in its head, the head's checks made again
// from it, and its slots counting `counted` entries of `length` bytes; the
// entries keep the checks of their own salt.
std::string WithAnotherSalt(std::string journal, std::uint32_t counted, std::uint64_t length)
{
    const std::uint32_t salt = 0x5EED0001u;
    PutLe32(journal, 4, salt);
    PutLe32(journal, kHeadFixed, SaltedCrc(salt, journal.substr(0, kHeadFixed)));
    for (const std::size_t slot : kHeadSlots) {
        PutLe32(journal, slot, counted);
        PutLe32(journal, slot + 4, static_cast<std::uint32_t>(length));
        PutLe32(journal, slot + 8, static_cast<std::uint32_t>(length >> 32));
        PutLe32(journal, slot + 12, SaltedCrc(salt, journal.substr(slot, 12)));
    }
    return journal;
}

// Where the journal's last entry ends: past it, zeros fill its sector.
std::size_t EntriesEnd(const std::string& journal)
{
    std::size_t at = kHeadSize;
    std::size_t end = at;
    while (at < journal.size()) {
        if (journal[at] == 0) {
            at += 512 - at % 512;
            continue;
        }
        const auto* e = reinterpret_cast<const std::uint8_t*>(journal.data() + at);
        at += e[0] == 1 ? 4 + std::size_t{e[3]} + 8 + 4
                        : 14 + (e[10] | e[11] << 8 | e[12] << 16 | std::size_t{e[13]} << 24) + 4;
        end = at;
    }
    return end;
}

// n bytes of v, least significant first; past its eight, zeros.
void AppendLe(std::string& bytes, std::uint64_t v, int n)
{
    for (int i = 0; i < n; ++i)
        bytes.push_back(static_cast<char>(i < 8 ? v >> (8 * i) : 0));
}

std::uint32_t Crc(const std::string& bytes, std::uint32_t from = 0)
{
    return Crc32(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()), from);
}

// The journal as the build before wrote it ("PTJ2": no opening named, its
// slots beside its fixed head, its batches unpadded), and the project's
// mark as that build wrote it ("PID1"), counting the command's number less
// `ahead` ended.
std::pair<std::string, std::string> AsTheBuildBeforeWroteIt(const std::string& journal, std::uint64_t ahead = 1)
{
    const std::uint32_t salt = static_cast<std::uint8_t>(journal[4]) | static_cast<std::uint8_t>(journal[5]) << 8 |
                               static_cast<std::uint8_t>(journal[6]) << 16 |
                               static_cast<std::uint32_t>(static_cast<std::uint8_t>(journal[7])) << 24;
    std::string entries;
    std::uint32_t count = 0;
    for (std::size_t at = kHeadSize; at < journal.size();) {
        if (journal[at] == 0) {
            at += 512 - at % 512;
            continue;
        }
        const auto* e = reinterpret_cast<const std::uint8_t*>(journal.data() + at);
        const std::size_t size = e[0] == 1 ? 4 + std::size_t{e[3]} + 8 + 4
                                           : 14 + (e[10] | e[11] << 8 | e[12] << 16 | std::size_t{e[13]} << 24) + 4;
        entries += journal.substr(at, size);
        ++count;
        at += size;
    }
    std::string head = "PTJ2" + journal.substr(4, 28);
    AppendLe(head, SaltedCrc(salt, head), 4);
    std::string slot;
    AppendLe(slot, count, 4);
    AppendLe(slot, 68 + entries.size(), 8);
    AppendLe(slot, SaltedCrc(salt, slot), 4);
    std::uint64_t number = 0;
    for (int i = 7; i >= 0; --i)
        number = number << 8 | static_cast<std::uint8_t>(journal[24 + i]);
    std::string mark = "PID1" + journal.substr(8, 16);
    AppendLe(mark, number - ahead, 8);
    AppendLe(mark, Crc(mark), 4);
    mark.resize(1024, '\0');
    return {head + slot + slot + entries, mark};
}

// The journal of records an earlier version wrote for the project: one
// analog tag's old record, its new one of `after` bytes.
std::string RecordsJournal(const std::string& project, const Bytes& old, const Bytes& after)
{
    std::string journal = "PJN2";
    journal.push_back(static_cast<char>(project.size()));
    journal += project;
    AppendLe(journal, Crc(journal), 4);
    std::string entry;
    entry.push_back(static_cast<char>(kTableAnalogTags));
    AppendLe(entry, 1, 4);
    entry.push_back(3);  // the key had a record, and gets one
    AppendLe(entry, old.size(), 2);
    AppendLe(entry, after.size(), 2);
    AppendLe(entry, Crc32(std::span(after.data(), after.size())), 4);
    const std::string oldBytes(old.begin(), old.end());
    AppendLe(entry, Crc(oldBytes, Crc(entry)), 4);
    return journal + entry + oldBytes;
}

// The journal of table files an earlier version wrote, tied to the disk's
// numbers for the journal and its file: one range of the table's old bytes.
std::string DiskBoundJournal(const std::string& table, const std::string& oldBytes)
{
    struct stat st {};
    ::stat(table.c_str(), &st);
    const std::uint32_t salt = 0x0B1DF11Eu;
    std::string entries;
    std::string file;
    file.push_back(1);
    file.push_back(0);
    const std::string name = table.substr(table.find_last_of('/') + 1);
    file.push_back(static_cast<char>(name.size()));
    file += name;
    AppendLe(file, st.st_dev, 8);
    AppendLe(file, st.st_ino, 8);
    AppendLe(file, static_cast<std::uint64_t>(st.st_size), 8);
    AppendLe(file, SaltedCrc(salt, file), 4);
    std::string range;
    range.push_back(2);
    range.push_back(0);
    AppendLe(range, 64, 8);
    AppendLe(range, oldBytes.size(), 4);
    range += oldBytes;
    AppendLe(range, SaltedCrc(salt, range), 4);
    entries = file + range;
    std::string head = "PTJ1";
    AppendLe(head, salt, 4);
    AppendLe(head, 2, 4);
    AppendLe(head, 48 + entries.size(), 8);
    AppendLe(head, 0, 24);
    AppendLe(head, SaltedCrc(salt, head), 4);
    return head + entries;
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
    std::vector<HeardAnswer> Opening(const std::string& name, Tables* records = nullptr, bool* readOnly = nullptr,
                                     const std::vector<bool>& questions = {})
    {
        HeardAnswers answers;
        for (bool yes : questions)
            answers.Answer(yes);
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

    // The project's table files and its mark.
    std::map<std::string, std::string> TableFiles(const std::string& name)
    {
        std::map<std::string, std::string> files;
        for (int table : kProjectTables) {
            const std::string file = ProjectPath(name) + "/" + TableFileName(table);
            EXPECT_TRUE(ReadWholeFile(file, files[file]));
        }
        const std::string mark = ProjectPath(name) + "/" + kProjectMarkFile;
        if (FileExists(mark)) {
            EXPECT_TRUE(ReadWholeFile(mark, files[mark]));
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
    // counts the command ended: every table is written, the journal is left
    // whole. Counting it ended and removing the journal are the command's
    // last two changes to a file: the command is run once to count them, on
    // the same tables put back afterwards (a file it made removed). The
    // project is closed afterwards; the answer is its records before.
    Tables LeaveJournal(const std::string& name, const std::function<void(adatabase&)>& command)
    {
        const auto files = TableFiles(name);
        std::set<std::string> there;
        for (const auto& entry : std::filesystem::directory_iterator(ProjectPath(name)))
            there.insert(entry.path().filename().string());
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
        for (const auto& entry : std::filesystem::directory_iterator(ProjectPath(name)))
            if (!there.count(entry.path().filename().string()))
                std::filesystem::remove(entry.path());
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

    // A page saved with the first counts of the project: the save makes the
    // recipe counter file.
    static void PageWithFirstCounts(adatabase& db)
    {
        TableCommand save(db);
        const Bytes page = Filled(2800, 0x43);
        ASSERT_EQ(db.PutPage(3, page.data(), static_cast<std::uint16_t>(page.size())), 0);
        const Bytes counts = Counts(3, 6);
        ASSERT_EQ(db.PutCounterRecord(3, counts.data(), static_cast<std::uint16_t>(counts.size())), 0);
        EXPECT_TRUE(save.Finish() || FileFaults::Killed());
    }

    // The records as a stopped command left them: read with its journal
    // out of the way, which is put back afterwards.
    Tables AsLeft(const std::string& name)
    {
        const std::string aside = program_ + "/aside.jnl";
        EXPECT_EQ(std::rename(JournalOf(name).c_str(), aside.c_str()), 0);
        const auto files = TableFiles(name);
        Tables records;
        Opening(name, &records);
        Restore(files);
        EXPECT_EQ(std::rename(aside.c_str(), JournalOf(name).c_str()), 0);
        return records;
    }
};

// A power failure at any sync of a command or between two of them, with
// any of the pages written since each file's last sync lost or torn and
// the names made or removed since the folder's last sync there or not,
// leaves a project that opens as before or after the command (also copied
// to new files meanwhile, and also after a power failure during that
// opening's own recovery), loses no record stored before it, keeps every
// table readable, and says that it took the change back exactly when it
// did. After the command returns, the project holds it whatever a power
// failure then loses.
TEST_F(TableJournalTest, APowerFailureAtAnySyncLeavesEveryCommandWholeOrNotThere)
{
    struct Case {
        const char* what;
        std::function<void(adatabase&)> command;
        // A table the command names ahead and never writes: no opening
        // says it was put back.
        const char* untouched = nullptr;
        bool firstCounts = false;  // the command makes the counter file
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
        {"a page save that makes the counter file", &TableJournalTest::PageWithFirstCounts, nullptr, true},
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
         }, "dtb-04.db3"},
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
        if (c.firstCounts) {
            ASSERT_EQ(::unlink(db.CounterPath().c_str()), 0);
        }
        const Tables before = Stored(db);
        Tables after;
        const std::string counter = db.CounterPath();
        int takenBack = 0;
        Tables records;
        std::vector<HeardAnswer> shown;
        PowerFailureRun run(ProjectPath(name), program_ + "/kept" + std::to_string(project));
        run.recovers = kTableJournalFile;
        run.tearsWithin = {kTableJournalFile, kProjectMarkFile};
        EveryPowerFailure(
            run,
            [&] {
                c.command(db);
                after = Stored(db);
                db.SetModified(false);
                _QSglobals.NewDatabase();
            },
            [&] { shown = Opening(name, &records); },
            [&](const PowerFailureModel::State& state, bool returned) {
                const bool hadJournal =
                    std::find(state.names.begin(), state.names.end(), kTableJournalFile) != state.names.end();
                EXPECT_TRUE(records == before || records == after);
                if (returned) {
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
                // A counter file the command made is a table, or not there.
                if (FileExists(counter)) {
                    const int handle = DfOpenReadOnly(counter);
                    EXPECT_GE(handle, 0) << "the counter file is left without its header";
                    DfClose(handle);
                }
            });
        if (std::string(c.what) != "the protocol change taken back") {
            ASSERT_NE(before, after);
        } else {
            ASSERT_EQ(before, after);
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
    const std::string settings = folder + "/" + TableFileName(kTableSystem);
    std::map<std::uint32_t, Bytes> defaults;
    EveryPowerFailure(
        PowerFailureRun(folder, program_ + "/kept"),
        [&] {
            adatabase& db = _QSglobals.NewDatabase();
            db.SetPanelType(9);
            ASSERT_EQ(db.Create("FRESH"), 1);
            _QSglobals.NewDatabase();
            defaults = FileRecords(settings);
            ASSERT_GE(defaults.size(), 5u);
        },
        // What an opening does first.
        [&] { RecoverTableJournal(folder); },
        [&](const PowerFailureModel::State&, bool returned) {
            const auto records = FileRecords(settings);
            EXPECT_TRUE(records.empty() || records == defaults) << records.size() << " of " << defaults.size();
            if (returned) {
                EXPECT_EQ(records, defaults);
            }
        });
}

// A journal cut or damaged after it reached the disk is never put back in
// part: damaged within what its head counts, it is kept aside, nothing of
// it is put back, the project opens read-only and the tables that may hold
// part of the change are named; cut within its head, it is kept aside and
// the opening does not say the tables held nothing of the change. A head
// whose counts are torn is read past, and entries checked with another
// journal's salt are none of this one's. Whole, it takes the change back.
TEST_F(TableJournalTest, ADamagedJournalIsNeverPutBackInPart)
{
    Project("CUT");
    _QSglobals.NewDatabase();
    const Tables before = LeaveJournal("CUT", &TableJournalTest::ProtocolChange);
    std::string journal;
    ASSERT_TRUE(ReadWholeFile(JournalOf("CUT"), journal));
    const auto files = TableFiles("CUT");
    const Tables changed = AsLeft("CUT");
    ASSERT_NE(changed, before);
    const std::string analog = TableFileName(kTableAnalogTags);

    enum class Outcome { TakenBack, HeadUnknown, Damaged, NothingOfIt };
    struct Case {
        const char* what;
        std::string bytes;
        Outcome outcome;
        const char* said;
        bool namesTheTables = false;  // its readable part names the tag table
    };
    const std::size_t end = EntriesEnd(journal);
    std::string lastDamaged = journal;
    lastDamaged[end - 6] ^= 0x5A;
    std::string firstDamaged = journal;
    firstDamaged[kHeadSize + 5] ^= 0x01;
    std::string countsTorn = journal;
    for (std::size_t i = kHeadSlots[0]; i < kHeadSize; ++i)
        countsTorn[i] = static_cast<char>(0xA5);
    const Case cases[] = {
        {"empty", "", Outcome::HeadUnknown, "is cut short or damaged: what it covers cannot be known"},
        {"cut within its head", journal.substr(0, 30), Outcome::HeadUnknown, "is cut short or damaged"},
        {"cut after its head", journal.substr(0, kHeadSize), Outcome::Damaged,
         "Any of the project's table files may hold part of that change."},
        {"one byte short of its entries", journal.substr(0, end - 1), Outcome::Damaged, "may hold part of that change",
         true},
        {"its first entry damaged", firstDamaged, Outcome::Damaged, "may hold part of that change"},
        {"its last entry damaged", lastDamaged, Outcome::Damaged, "may hold part of that change", true},
        {"its head's counts torn", countsTorn, Outcome::TakenBack, kTakenBack},
        {"another salt, its head counting none", WithAnotherSalt(journal, 0, kHeadSize), Outcome::NothingOfIt,
         "The journal is cut short or damaged from its byte 1536"},
        {"another salt, its head counting its entries", WithAnotherSalt(journal, 9, journal.size()),
         Outcome::Damaged, "is damaged from its byte 1536"},
        {"whole", journal, Outcome::TakenBack, kTakenBack},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Restore(files);
        ASSERT_TRUE(WriteWholeFile(JournalOf("CUT"), c.bytes));
        Tables records;
        bool readOnly = false;
        const auto shown = Opening("CUT", &records, &readOnly);
        const auto said = std::find_if(shown.begin(), shown.end(), [](const auto& p) { return p.caption == kCaption; });
        ASSERT_NE(said, shown.end());
        EXPECT_TRUE(Says(said->text, c.said)) << said->text;
        EXPECT_FALSE(Says(said->text, "None of the table files held any of that change")) << said->text;
        // Kept aside, the tables may hold part of the change: read-only
        // until the engineer decides.
        EXPECT_EQ(readOnly, c.outcome == Outcome::Damaged || c.outcome == Outcome::HeadUnknown);
        EXPECT_EQ(records, c.outcome == Outcome::TakenBack ? before : changed);
        if (c.outcome == Outcome::TakenBack) {
            EXPECT_FALSE(Says(said->text, "cut short")) << said->text;
        } else {
            EXPECT_FALSE(Says(said->text, kTakenBack)) << said->text;
        }
        if (c.outcome == Outcome::Damaged || c.outcome == Outcome::HeadUnknown) {
            const std::string kept = ProjectPath("CUT") + "/dtb-undo-damaged.jnl";
            EXPECT_TRUE(Says(said->text, "it was kept as " + kept)) << said->text;
            std::string keptBytes;
            ASSERT_TRUE(ReadWholeFile(kept, keptBytes));
            EXPECT_EQ(keptBytes, c.bytes);
            // The next opening asks about the tables: those its readable
            // part names, and never as if they were all.
            bool again = false;
            const auto asked = Opening("CUT", nullptr, &again, {false});
            ASSERT_EQ(asked.size(), 1u);
            EXPECT_TRUE(asked[0].question);
            EXPECT_TRUE(Says(asked[0].text, "any other that the damaged part of its journal names") ||
                        Says(asked[0].text, "any of the project's table files"))
                << asked[0].text;
            ::unlink(kept.c_str());
        }
        if (c.namesTheTables) {
            EXPECT_TRUE(Says(said->text, analog)) << said->text;
        }
        EXPECT_FALSE(FileExists(JournalOf("CUT")));
    }
}

// A journal whose entries pass their checks but name a file out of the
// project's folder, or old bytes past the file's old size, was not written
// by a command (a project folder made to harm): nothing of it is put back,
// no file outside the folder is removed or written, and it is kept aside.
TEST_F(TableJournalTest, AJournalNamingFilesOutOfItsFolderTouchesNothing)
{
    Project("HARM");
    _QSglobals.NewDatabase();
    LeaveJournal("HARM", &TableJournalTest::ProtocolChange);
    std::string journal;
    ASSERT_TRUE(ReadWholeFile(JournalOf("HARM"), journal));
    const std::uint32_t salt = static_cast<std::uint8_t>(journal[4]) | static_cast<std::uint8_t>(journal[5]) << 8 |
                               static_cast<std::uint8_t>(journal[6]) << 16 |
                               static_cast<std::uint32_t>(static_cast<std::uint8_t>(journal[7])) << 24;
    // The first entry names the first file: renamed, and made by the
    // command, its putting back would remove the file it names.
    ASSERT_EQ(journal[kHeadSize], 1);
    const std::size_t nameLength = static_cast<std::uint8_t>(journal[kHeadSize + 3]);
    ASSERT_GT(nameLength, 3u);
    const std::string escape = "../" + std::string(nameLength - 3, 'V');
    const std::string outside = ProjectPath("HARM") + "/" + escape;
    ASSERT_TRUE(WriteWholeFile(outside, "the engineer's"));
    const auto renamed = [&](const std::string& name, std::uint64_t startSize) {
        std::string bytes = journal;
        const std::size_t at = kHeadSize;
        bytes[at + 2] = 1;  // made by the command
        bytes.replace(at + 4, nameLength, name);
        const std::size_t sizeAt = at + 4 + name.size();
        for (int i = 0; i < 8; ++i)
            bytes[sizeAt + i] = static_cast<char>(startSize >> (8 * i));
        PutLe32(bytes, sizeAt + 8, SaltedCrc(salt, bytes.substr(at, sizeAt + 8 - at)));
        return bytes;
    };
    struct Case {
        const char* what;
        std::string bytes;
    };
    std::string pastItsSize = renamed(std::string(journal, kHeadSize + 4, nameLength), 0);
    pastItsSize[kHeadSize + 2] = 0;  // a table the command wrote, said to have been empty
    PutLe32(pastItsSize, kHeadSize + 4 + nameLength + 8,
            SaltedCrc(salt, pastItsSize.substr(kHeadSize, 4 + nameLength + 8)));
    const Case cases[] = {
        {"a file of the folder above", renamed(escape, 64)},
        {"old bytes past the file's old size", pastItsSize},
    };
    const auto files = TableFiles("HARM");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Restore(files);
        ASSERT_TRUE(WriteWholeFile(JournalOf("HARM"), c.bytes));
        bool readOnly = false;
        Opening("HARM", nullptr, &readOnly);
        std::string still;
        EXPECT_TRUE(ReadWholeFile(outside, still));
        EXPECT_EQ(still, "the engineer's");
        EXPECT_TRUE(readOnly);
        EXPECT_TRUE(FileExists(ProjectPath("HARM") + "/dtb-undo-damaged.jnl"));
        ::unlink((ProjectPath("HARM") + "/dtb-undo-damaged.jnl").c_str());
    }
}

// A table of the folder that is a symbolic link, to a file outside the
// projects or to a table of another project, is never written through:
// the journal's putting back refuses it and says so, the journal stays,
// the project opens read-only, and the file the link leads to keeps every
// byte. With the table itself back in its place the journal puts it back.
TEST_F(TableJournalTest, AJournalNeverWritesThroughATableThatIsALink)
{
    Project("LINKED");
    CreateAndOpen("OTHER");
    _QSglobals.NewDatabase();
    const Tables before = LeaveJournal("LINKED", &TableJournalTest::ProtocolChange);
    const std::string table = ProjectPath("LINKED") + "/" + TableFileName(kTableSystem);
    std::string asLeft;
    ASSERT_TRUE(ReadWholeFile(table, asLeft));
    struct Case {
        const char* what;
        std::string target;
    };
    const Case cases[] = {
        {"a file outside the projects", program_ + "/elsewhere.db3"},
        {"a table of another project", ProjectPath("OTHER") + "/" + TableFileName(kTableSystem)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The file the link leads to holds the table as the command left
        // it and more, as a file of the engineer's would.
        const std::string held = asLeft + std::string(5000, 'e');
        ASSERT_TRUE(WriteWholeFile(c.target, held));
        std::filesystem::remove(table);
        std::filesystem::create_symlink(c.target, table);
        bool readOnly = false;
        const auto shown = Opening("LINKED", nullptr, &readOnly);
        std::string still;
        ASSERT_TRUE(ReadWholeFile(c.target, still));
        EXPECT_TRUE(still == held);
        EXPECT_TRUE(readOnly);
        EXPECT_TRUE(FileExists(JournalOf("LINKED")));
        std::string said;
        for (const HeardAnswer& answer : shown)
            said += answer.text + "\n";
        EXPECT_TRUE(Says(said, table + " is a symbolic link")) << said;
        // Nothing was put back or cut, and no table is said to have been.
        EXPECT_FALSE(Says(said, "put back where they were")) << said;
        EXPECT_FALSE(Says(said, "cut back to its old size")) << said;
        std::filesystem::remove(table);
    }
    // The table itself, as the command left it: put back whole.
    ASSERT_TRUE(WriteWholeFile(table, asLeft));
    Tables records;
    bool readOnly = true;
    Opening("LINKED", &records, &readOnly);
    EXPECT_FALSE(readOnly);
    EXPECT_EQ(records, before);
    EXPECT_FALSE(FileExists(JournalOf("LINKED")));
}

// A journal the opening can neither remove nor mark done, in a project
// whose mark cannot count its command ended, is put back, and the project
// opens read-only: a record stored later could otherwise be taken back by
// the next opening. Nothing is stored, and every later opening finds the
// same records.
TEST_F(TableJournalTest, AJournalThatCannotBeEndedKeepsTheProjectFromBeingWritten)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "only root can give a folder and journal to another owner";
    Project("STUCK");
    _QSglobals.NewDatabase();
    const Tables before = LeaveJournal("STUCK", &TableJournalTest::ProtocolChange);
    // The folder, the journal and the mark belong to root; the folder is
    // sticky, so the ordinary user can neither remove the journal nor write
    // it or the mark.
    auto giveAway = [&] {
        EXPECT_EQ(::chown(ProjectPath("STUCK").c_str(), 0, 0), 0);
        EXPECT_EQ(::chmod(ProjectPath("STUCK").c_str(), 01777), 0);
        for (const char* file : {kTableJournalFile, kProjectMarkFile}) {
            const std::string path = ProjectPath("STUCK") + "/" + file;
            EXPECT_EQ(::chown(path.c_str(), 0, 0), 0);
            EXPECT_EQ(::chmod(path.c_str(), 0644), 0);
        }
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

// A journal belongs to its project, not to the disk's numbers for its
// files: the project's folder copied (every file a new one) or renamed
// after a stopped command keeps its journal, which takes the change back.
// A journal of another kind (one an earlier version wrote, or anything
// else under its name), one of another project or one whose head fails its
// check is never applied: it is kept in the folder under a name that says
// what it is, and the opening says where.
TEST_F(TableJournalTest, AJournalAppliesToItsOwnProjectWhereverItsFolderGoes)
{
    Project("OWN");
    _QSglobals.NewDatabase();
    const Tables own = LeaveJournal("OWN", &TableJournalTest::ProtocolChange);
    std::string journal;
    ASSERT_TRUE(ReadWholeFile(JournalOf("OWN"), journal));
    const Tables changed = AsLeft("OWN");
    ASSERT_NE(changed, own);
    Project("OTHER");
    _QSglobals.NewDatabase();
    LeaveJournal("OTHER", &TableJournalTest::ProtocolChange);
    std::string other;
    ASSERT_TRUE(ReadWholeFile(JournalOf("OTHER"), other));

    // Copied file by file: new inodes, the same project.
    for (const char* copy : {"COPY", "TRIED"})
        std::filesystem::copy(ProjectPath("OWN"), ProjectPath(copy), std::filesystem::copy_options::recursive);
    {
        Tables records;
        const auto shown = Opening("COPY", &records);
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_TRUE(Says(shown[0].text, kTakenBack)) << shown[0].text;
        EXPECT_EQ(records, own);
    }

    struct Case {
        const char* what;
        std::string bytes;
        const char* keptAs;
        const char* said;
        // A table its readable part names, which the opening says may hold
        // part of the change.
        const char* names = nullptr;
    };
    std::string damagedHead = journal;
    damagedHead[5] ^= 0x7F;
    const std::string analog = TableFileName(kTableAnalogTags);
    std::string analogBytes;
    ASSERT_TRUE(ReadWholeFile(ProjectPath("TRIED") + "/" + analog, analogBytes));
    const Case cases[] = {
        {"an earlier version's journal of records",
         RecordsJournal("TRIED", Filled(40, 1), Filled(44, 0x90)), "dtb-undo-earlier.jnl",
         "was written by an earlier version of the program", "dtb-01.db3"},
        {"an earlier version's journal of table files",
         DiskBoundJournal(ProjectPath("TRIED") + "/" + analog, analogBytes.substr(64, 100)), "dtb-undo-earlier.jnl",
         "was written by an earlier version of the program", "dtb-01.db3"},
        {"a file of another kind", "not a journal at all", "dtb-undo-unknown.jnl",
         "is not a journal this program applies"},
        {"another project's journal", other, "dtb-undo-foreign.jnl", "was not written for these table files",
         "dtb-01.db3"},
        {"a head that fails its check", damagedHead, "dtb-undo-damaged.jnl", "The head of"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(WriteWholeFile(JournalOf("TRIED"), c.bytes));
        Tables records;
        bool readOnly = false;
        const auto shown = Opening("TRIED", &records, &readOnly);
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0].caption, kCaption);
        EXPECT_TRUE(Says(shown[0].text, c.said)) << shown[0].text;
        const std::string kept = ProjectPath("TRIED") + "/" + c.keptAs;
        EXPECT_TRUE(Says(shown[0].text, "it was kept as " + kept)) << shown[0].text;
        EXPECT_FALSE(Says(shown[0].text, kTakenBack)) << shown[0].text;
        // Not applied: the tables may hold part of its change, and the
        // project is not written until the engineer has looked.
        EXPECT_TRUE(readOnly);
        EXPECT_TRUE(Says(shown[0].text, "may hold part of that change")) << shown[0].text;
        if (c.names) {
            EXPECT_TRUE(Says(shown[0].text, std::string("These table files may hold part of that change: ") + c.names))
                << shown[0].text;
        }
        EXPECT_EQ(records, changed) << "nothing of it was put back";
        EXPECT_FALSE(FileExists(JournalOf("TRIED")));
        std::string keptBytes;
        ASSERT_TRUE(ReadWholeFile(kept, keptBytes));
        EXPECT_EQ(keptBytes, c.bytes);
        // Every later opening asks; until the engineer keeps the tables as
        // they are, the project stays read-only and the journal as it is.
        bool again = false;
        auto asked = Opening("TRIED", nullptr, &again, {false});
        ASSERT_EQ(asked.size(), 1u);
        EXPECT_TRUE(asked[0].question);
        EXPECT_TRUE(Says(asked[0].text, kept)) << asked[0].text;
        EXPECT_TRUE(again);
        ASSERT_TRUE(ReadWholeFile(kept, keptBytes));
        EXPECT_EQ(keptBytes, c.bytes);
        asked = Opening("TRIED", nullptr, &again, {true});
        ASSERT_EQ(asked.size(), 1u);
        EXPECT_FALSE(again);
        EXPECT_FALSE(FileExists(kept));
        const std::string settled = ProjectPath("TRIED") + "/dtb-settled-" + std::string(c.keptAs).substr(9);
        ASSERT_TRUE(ReadWholeFile(settled, keptBytes)) << settled;
        EXPECT_EQ(keptBytes, c.bytes);
        ::unlink(settled.c_str());
    }

    // The project's own folder renamed: the same project, the same journal.
    _QSglobals.NewDatabase();
    ASSERT_EQ(std::rename(ProjectPath("OWN").c_str(), ProjectPath("RENAMED").c_str()), 0);
    Tables records;
    const auto shown = Opening("RENAMED", &records);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_TRUE(Says(shown[0].text, kTakenBack)) << shown[0].text;
    EXPECT_EQ(records, own);
}

// A journal of a command the project has ended takes nothing back: the
// journal a stopped command left, taken back by the opening, then put back
// under its name after the command was done again and stored, as a copy
// of its bytes or as the very file it was (a link kept of it).
TEST_F(TableJournalTest, AJournalOfAnEndedCommandTakesNothingBack)
{
    Project("OLD");
    _QSglobals.NewDatabase();
    LeaveJournal("OLD", &TableJournalTest::ProtocolChange);
    std::string old;
    ASSERT_TRUE(ReadWholeFile(JournalOf("OLD"), old));
    const std::string linked = program_ + "/linked.jnl";
    ASSERT_EQ(::link(JournalOf("OLD").c_str(), linked.c_str()), 0);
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

    struct Case {
        const char* what;
        std::function<void()> plant;
    };
    const Case cases[] = {
        {"its bytes written back", [&] { ASSERT_TRUE(WriteWholeFile(JournalOf("OLD"), old)); }},
        {"the very file linked back", [&] { ASSERT_EQ(::link(linked.c_str(), JournalOf("OLD").c_str()), 0); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.plant();
        Tables records;
        bool readOnly = false;
        const auto shown = Opening("OLD", &records, &readOnly);
        for (const HeardAnswer& prompt : shown) {
            EXPECT_FALSE(Says(prompt.text, kTakenBack)) << prompt.text;
        }
        EXPECT_EQ(records, stored);
        EXPECT_FALSE(FileExists(JournalOf("OLD")));
        // Counted ended by another opening: nothing proves its removal was
        // all that was lost, so it is not removed without a word.
        const std::string kept = ProjectPath("OLD") + "/dtb-undo-foreign.jnl";
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_TRUE(Says(shown[0].text, "it was kept as " + kept)) << shown[0].text;
        EXPECT_TRUE(readOnly);
        EXPECT_TRUE(FileExists(kept));
        ::unlink(kept.c_str());
    }
}

// A journal the build before left, with the project's mark as it wrote it,
// still takes its change back, and the mark is read: the next command is
// stored. One whose command that mark counts ended is kept aside, for
// nothing proves that only its removal was lost.
TEST_F(TableJournalTest, AJournalOfTheBuildBeforeIsStillPutBack)
{
    Project("PREV");
    _QSglobals.NewDatabase();
    const Tables before = LeaveJournal("PREV", &TableJournalTest::ProtocolChange);
    std::string journal;
    ASSERT_TRUE(ReadWholeFile(JournalOf("PREV"), journal));
    const auto files = TableFiles("PREV");
    const Tables changed = AsLeft("PREV");
    ASSERT_NE(changed, before);
    const std::string mark = ProjectPath("PREV") + "/" + kProjectMarkFile;
    for (const std::uint64_t ahead : {1, 0}) {
        SCOPED_TRACE(ahead ? "its command not ended" : "its command counted ended");
        Restore(files);
        const auto [old, oldMark] = AsTheBuildBeforeWroteIt(journal, ahead);
        ASSERT_TRUE(WriteWholeFile(JournalOf("PREV"), old));
        ASSERT_TRUE(WriteWholeFile(mark, oldMark));
        Tables records;
        bool readOnly = true;
        const auto shown = Opening("PREV", &records, &readOnly);
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(Says(shown[0].text, kTakenBack), ahead == 1) << shown[0].text;
        EXPECT_EQ(records, ahead ? before : changed);
        EXPECT_EQ(readOnly, ahead == 0);
        EXPECT_FALSE(FileExists(JournalOf("PREV")));
        ::unlink((ProjectPath("PREV") + "/dtb-undo-foreign.jnl").c_str());
    }
    // The mark the build before wrote, read and marked anew: a command is
    // stored, and a stopped one taken back.
    adatabase& db = _QSglobals.NewDatabase();
    ASSERT_EQ(db.OpenProject("PREV"), 1);
    const Bytes tag = Filled(33, 0x61);
    EXPECT_EQ(db.PutAnalogTag(9, tag.data(), static_cast<std::uint16_t>(tag.size())), 0);
    db.SetModified(false);
    _QSglobals.NewDatabase();
    Tables stored;
    EXPECT_TRUE(Opening("PREV", &stored).empty());
    EXPECT_NE(stored, changed);
}

// A journal of a command stopped in one copy of a project, moved into
// another copy (both with the project's identity and its count of commands
// ended), is never applied there: the other copy's opening marked it anew.
// Neither is a journal beside a mark that is missing, damaged or another
// project's: each is kept aside, the project opens read-only and the tables
// it names are said.
TEST_F(TableJournalTest, AJournalAppliesOnlyInTheOpeningItWasWrittenIn)
{
    Project("ONE");
    _QSglobals.NewDatabase();
    std::filesystem::copy(ProjectPath("ONE"), ProjectPath("THREE"), std::filesystem::copy_options::recursive);
    const Bytes edit = Filled(30, 0x3C);
    auto editTag = [&](const std::string& name, std::uint32_t key) {
        adatabase& db = _QSglobals.NewDatabase();
        ASSERT_EQ(db.OpenProject(name), 1);
        ASSERT_EQ(db.PutAnalogTag(key, edit.data(), static_cast<std::uint16_t>(edit.size())), 0);
        db.SetModified(false);
        _QSglobals.NewDatabase();
    };
    // Each copy stores one command, so both count the same commands ended;
    // then a command is stopped in copy one.
    editTag("THREE", 1);
    editTag("ONE", 2);
    LeaveJournal("ONE", &TableJournalTest::ProtocolChange);
    std::string journal;
    ASSERT_TRUE(ReadWholeFile(JournalOf("ONE"), journal));
    Tables own;
    Opening("THREE", &own);

    std::string otherMark;
    Project("ELSE");
    _QSglobals.NewDatabase();
    ASSERT_TRUE(ReadWholeFile(ProjectPath("ELSE") + "/" + kProjectMarkFile, otherMark));
    const std::string mark = ProjectPath("THREE") + "/" + kProjectMarkFile;
    std::string threeMark;
    ASSERT_TRUE(ReadWholeFile(mark, threeMark));
    std::string damagedMark = threeMark;
    damagedMark[10] ^= 0x40;
    damagedMark[522] ^= 0x40;
    struct Case {
        const char* what;
        std::function<void()> plant;
    };
    const Case cases[] = {
        {"moved into another copy", [] {}},
        {"its mark removed", [&] { ASSERT_EQ(::unlink(mark.c_str()), 0); }},
        {"its mark damaged", [&] { ASSERT_TRUE(WriteWholeFile(mark, damagedMark)); }},
        {"its mark another project's", [&] { ASSERT_TRUE(WriteWholeFile(mark, otherMark)); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(WriteWholeFile(mark, threeMark));
        ASSERT_TRUE(WriteWholeFile(JournalOf("THREE"), journal));
        c.plant();
        Tables records;
        bool readOnly = false;
        const auto shown = Opening("THREE", &records, &readOnly);
        EXPECT_EQ(records, own) << "copy three's own tables stay as they are";
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_FALSE(Says(shown[0].text, kTakenBack)) << shown[0].text;
        const std::string kept = ProjectPath("THREE") + "/dtb-undo-foreign.jnl";
        EXPECT_TRUE(Says(shown[0].text, "it was kept as " + kept)) << shown[0].text;
        EXPECT_TRUE(Says(shown[0].text, "These table files may hold part of that change: dtb-01.db3")) << shown[0].text;
        // Read whole, it names every table it covers: no damaged part
        // is said to name more.
        EXPECT_FALSE(Says(shown[0].text, "damaged part")) << shown[0].text;
        EXPECT_TRUE(readOnly);
        ::unlink(kept.c_str());
    }
    // In its own copy, the journal takes the change back.
    Tables records;
    const auto shown = Opening("ONE", &records);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_TRUE(Says(shown[0].text, kTakenBack)) << shown[0].text;
}

// A command stopped as it made the counter file (a page's first counts),
// the file then left empty or without its name by a power failure: the
// opening removes the file the command made, puts the page back, and a
// later save stores its counts.
TEST_F(TableJournalTest, AFileTheCommandMadeIsRemovedWhenTheCommandIsTakenBack)
{
    for (const bool nameLost : {false, true}) {
        SCOPED_TRACE(nameLost ? "its name lost" : "left empty");
        const std::string name = nameLost ? "LOST" : "EMPTY";
        adatabase& db = Project(name);
        const std::string counter = db.CounterPath();
        ASSERT_EQ(::unlink(counter.c_str()), 0);
        _QSglobals.NewDatabase();
        const Tables before = LeaveJournal(name, &TableJournalTest::PageWithFirstCounts);
        ASSERT_TRUE(FileExists(counter));
        if (nameLost)
            ASSERT_EQ(::unlink(counter.c_str()), 0);
        else
            ASSERT_TRUE(WriteWholeFile(counter, ""));
        Tables records;
        const auto shown = Opening(name, &records);
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_TRUE(Says(shown[0].text, kTakenBack)) << shown[0].text;
        EXPECT_FALSE(Says(shown[0].text, "not written for these table files")) << shown[0].text;
        EXPECT_EQ(records, before);
        EXPECT_FALSE(FileExists(counter));

        HeardAnswers answers;
        adatabase& again = _QSglobals.NewDatabase();
        ASSERT_EQ(again.OpenProject(name), 1);
        PageWithFirstCounts(again);
        EXPECT_EQ(FileRecords(counter).size(), 1u);
        EXPECT_TRUE(answers.Heard().empty());
        again.SetModified(false);
        _QSglobals.NewDatabase();
    }
}

// When the tables a command wrote cannot be put onto the disk, the command
// is not stored: what it wrote is put back at once, its journal removed,
// and the words say so; the project can still be written.
TEST_F(TableJournalTest, ATableSyncThatFailsPutsTheChangeBackAndSaysSo)
{
    adatabase& db = Project("SYNC");
    const Tables before = Stored(db);
    const Bytes tag = Filled(52, 0x41);
    HeardAnswers answers;
    // The journal's first sync, then the tables'.
    FileFaults::FailSync(2);
    EXPECT_NE(db.PutAnalogTag(7, tag.data(), static_cast<std::uint16_t>(tag.size())), 0);
    FileFaults::Reset();
    ASSERT_EQ(answers.Heard().size(), 1u);
    const std::string& text = answers.Heard()[0].text;
    EXPECT_TRUE(Says(text, "The change was not stored: the table files it wrote could not be put onto the disk")) << text;
    EXPECT_TRUE(Says(text, "put back as they were before the change, and its journal was removed")) << text;
    EXPECT_FALSE(Says(text, "could neither be removed nor marked as done")) << text;
    EXPECT_FALSE(FileExists(JournalOf("SYNC")));
    EXPECT_EQ(Stored(db), before);
    EXPECT_FALSE(db.IsReadOnly());
    EXPECT_EQ(db.PutAnalogTag(7, tag.data(), static_cast<std::uint16_t>(tag.size())), 0);
    db.SetModified(false);
    _QSglobals.NewDatabase();
    Tables records;
    EXPECT_TRUE(Opening("SYNC", &records).empty());
    EXPECT_NE(records, before);
}

// A sync that fails at a command's end is blamed on the file whose sync
// failed, not on the first file the command wrote.
TEST_F(TableJournalTest, ATableSyncThatFailsNamesTheFileThatFailed)
{
    adatabase& db = Project("NAMED");
    const Tables before = Stored(db);
    const std::string digital = ProjectPath("NAMED") + "/" + TableFileName(kTableDigitalTags);
    HeardAnswers answers;
    {
        TableCommand command(db);
        const Bytes tag = Filled(52, 0x41);
        ASSERT_EQ(db.PutAnalogTag(7, tag.data(), static_cast<std::uint16_t>(tag.size())), 0);
        ASSERT_EQ(db.PutDigitalTag(7, tag.data(), 24), 0);
        FileFaults::FailSyncOf(digital);
        EXPECT_FALSE(command.Finish());
        FileFaults::Reset();
    }
    ASSERT_EQ(answers.Heard().size(), 1u);
    const std::string& text = answers.Heard()[0].text;
    EXPECT_TRUE(Says(text, "could not be put onto the disk (" + digital)) << text;
    EXPECT_FALSE(Says(text, TableFileName(kTableAnalogTags))) << text;
    db.SetModified(false);
    _QSglobals.NewDatabase();
    Tables records;
    Opening("NAMED", &records);
    EXPECT_EQ(records, before);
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
