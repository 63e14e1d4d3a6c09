// A command one of whose parts is refused is not stored at all: a full disk
// from any write on, or a sync that fails at any batch of the journal or at
// the command's end, leaves every table (and the recipe counter file) as it
// was before the command, the journal gone, the project writable and its
// byte totals as before, and the refusal said once. A command all of whose
// parts succeed is stored whole.

#include "plintvlr/db/table_journal.h"

#include "platform/base/file_sync.h"
#include "platform/base/files.h"
#include "plintvlr/db/adatabase.h"
#include "plintvlr/db/id_counter.h"
#include "plintvlr/db/keyed_record_file.h"
#include "plintvlr/db/record_journal.h"
#include "plintvlr/db/tests/heard_answers.h"
#include "plintvlr/db/tests/project_fixture.h"
#include "plintvlr/db/tests/stored_records.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;
using Tables = std::map<std::pair<int, std::uint32_t>, Bytes>;

Tables Stored(adatabase& db)
{
    Tables records = AllRecords(db);
    for (auto& [key, bytes] : FileRecords(db.CounterPath()))
        records[{-1, key}] = std::move(bytes);
    return records;
}

class RefusedCommandTest : public ProjectFixture {
protected:
    static constexpr const char* kName = "REFUSED";

    void SetUp() override
    {
        ProjectFixture::SetUp();
        adatabase& db = CreateAndOpen(kName);
        TableCommand setUp(db);
        for (std::uint32_t key = 1; key <= 60; ++key) {
            const Bytes tag = Filled(40 + key % 9, static_cast<std::uint8_t>(key));
            ASSERT_EQ(db.PutAnalogTag(key, tag.data(), static_cast<std::uint16_t>(tag.size())), 0);
            ASSERT_EQ(db.PutDigitalTag(key, tag.data(), 24), 0);
        }
        for (std::uint32_t key = 1; key <= 4; ++key) {
            const Bytes page = Filled(2500, static_cast<std::uint8_t>(key));
            ASSERT_EQ(db.PutPage(key, page.data(), static_cast<std::uint16_t>(page.size())), 0);
        }
        for (std::uint32_t key = 1; key <= 150; ++key) {
            const Bytes counts = Counts(key, 10);
            ASSERT_EQ(db.PutCounterRecord(key, counts.data(), static_cast<std::uint16_t>(counts.size())), 0);
        }
        ASSERT_TRUE(setUp.Finish());
        db.SetModified(false);
        _QSglobals.NewDatabase();
        for (const std::string& file : ListDir(ProjectPath(kName)))
            ASSERT_TRUE(ReadWholeFile(ProjectPath(kName) + "/" + file, files_[file]));
    }

    // The project's files as the set-up left them, in the same files.
    void Restore()
    {
        for (const auto& [file, bytes] : files_)
            ASSERT_TRUE(WriteWholeFile(ProjectPath(kName) + "/" + file, bytes));
        ASSERT_FALSE(FileExists(ProjectPath(kName) + "/" + kTableJournalFile));
    }

    std::map<std::string, std::string> files_;
};

// Several tables and the counter file written as one command, given up
// (left unfinished) at the first part refused, as the editors' saves are.
bool SeveralTables(adatabase& db)
{
    TableCommand command(db);
    for (std::uint32_t key = 1; key <= 60; key += 7) {
        const Bytes tag = Filled(52, static_cast<std::uint8_t>(0xA0 + key));
        if (db.PutAnalogTag(key, tag.data(), static_cast<std::uint16_t>(tag.size())) != 0)
            return false;
    }
    for (std::uint32_t key = 3; key <= 5; ++key) {
        const Bytes page = Filled(2700, static_cast<std::uint8_t>(0x50 + key));
        if (db.PutPage(key, page.data(), static_cast<std::uint16_t>(page.size())) != 0)
            return false;
    }
    for (std::uint32_t key = 3; key <= 150; key += 29) {
        const Bytes counts = Counts(key, 12);
        if (db.PutCounterRecord(key, counts.data(), static_cast<std::uint16_t>(counts.size())) != 0)
            return false;
    }
    if (!IsDeleteDone(db.DeleteDigitalTag(7)) || !IsDeleteDone(db.DeleteCounterRecord(8)))
        return false;
    return command.Finish();
}

// The protocol change's way: records noted, then committed as one command.
bool ProtocolChange(adatabase& db)
{
    RecordJournal journal(db);
    for (std::uint32_t key = 1; key <= 60; key += 11)
        EXPECT_EQ(journal.Put(kTableAnalogTags, key, Filled(44, 0x90)), DF_OK);
    EXPECT_EQ(journal.Delete(kTableDigitalTags, 5), DF_OK);
    EXPECT_EQ(journal.Put(kTableSystem, 150, Filled(30, 0x31)), DF_OK);
    EXPECT_EQ(journal.Put(kTableCommsBlocks, 2, Filled(300, 0x32)), DF_OK);
    if (journal.Commit())
        return true;
    // All of it is back, unless the disk refused that too.
    EXPECT_EQ(journal.Undo(), !db.IsReadOnly());
    return false;
}

// One put, a command of its own.
bool OnePut(adatabase& db)
{
    const Bytes page = Filled(5000, 0x77);
    return db.PutPage(9, page.data(), static_cast<std::uint16_t>(page.size())) == 0;
}

TEST_F(RefusedCommandTest, ACommandRefusedAtAnyWriteOrSyncPutsBackAllItWroteAndIsSaidOnce)
{
    struct Command {
        const char* what;
        std::function<bool(adatabase&)> run;
    };
    const Command commands[] = {
        {"several tables", SeveralTables},
        {"the protocol change", ProtocolChange},
        {"one put", OnePut},
    };
    struct Fault {
        const char* what;
        std::function<void(int)> arm;
        // The disk refuses the putting back too: the journal stays, the
        // project turns read-only, and the next opening puts it back.
        bool refusesPutBack;
    };
    const Fault faults[] = {
        {"a failed sync at sync ", [](int n) { FileFaults::FailSync(n); }, false},
        {"a full disk from write ", [](int n) { FileFaults::FailAllWritesFrom(n); }, true},
    };
    for (const Command& command : commands) {
        SCOPED_TRACE(command.what);
        Restore();
        adatabase& clean = _QSglobals.NewDatabase();
        ASSERT_EQ(clean.OpenProject(kName), 1);
        const Tables before = Stored(clean);
        const std::int32_t usedBefore = clean.GetUsedSize();
        ASSERT_TRUE(command.run(clean));
        const Tables after = Stored(clean);
        ASSERT_NE(after, before);
        clean.SetModified(false);
        _QSglobals.NewDatabase();

        for (const Fault& fault : faults) {
            int refused = 0;
            for (int n = 1; n < 2000; ++n) {
                SCOPED_TRACE(fault.what + std::to_string(n));
                Restore();
                adatabase& db = _QSglobals.NewDatabase();
                ASSERT_EQ(db.OpenProject(kName), 1);
                bool stored = false;
                std::vector<HeardAnswer> heard;
                {
                    HeardAnswers answers;
                    fault.arm(n);
                    stored = command.run(db);
                    FileFaults::Reset();
                    heard = answers.Heard();
                }
                const bool left = db.IsReadOnly();
                if (stored) {
                    EXPECT_EQ(Stored(db), after);
                    EXPECT_TRUE(heard.empty());
                } else if (!left) {
                    ++refused;
                    EXPECT_EQ(Stored(db), before);
                    EXPECT_EQ(db.GetUsedSize(), usedBefore);
                    EXPECT_EQ(heard.size(), 1u);
                } else {
                    ++refused;
                    EXPECT_TRUE(fault.refusesPutBack);
                    // The refusal, and that what it wrote stays for the
                    // next opening to put back, in one message.
                    ASSERT_EQ(heard.size(), 1u);
                    EXPECT_NE(heard[0].text.find("could not be put back now"), std::string::npos) << heard[0].text;
                    EXPECT_EQ(heard[0].text.find("()"), std::string::npos) << heard[0].text;
                    EXPECT_EQ(heard[0].text.find("could neither be removed nor marked as done"), std::string::npos)
                        << heard[0].text;
                }
                EXPECT_EQ(FileExists(ProjectPath(kName) + "/" + kTableJournalFile), left);
                db.SetModified(false);
                _QSglobals.NewDatabase();
                // The next opening puts back what it has to, and only then.
                HeardAnswers opening;
                adatabase& again = _QSglobals.NewDatabase();
                ASSERT_EQ(again.OpenProject(kName), 1);
                EXPECT_EQ(Stored(again), stored ? after : before);
                EXPECT_EQ(opening.Heard().empty(), !left);
                // Nothing stopped: the words do not say it did.
                for (const HeardAnswer& said : opening.Heard())
                    EXPECT_EQ(said.text.find("The program or the system stopped"), std::string::npos) << said.text;
                EXPECT_FALSE(again.IsReadOnly());
                again.SetModified(false);
                _QSglobals.NewDatabase();
                if (stored || ::testing::Test::HasFailure())
                    break;
            }
            EXPECT_GT(refused, 0) << fault.what;
        }
    }
}

// A part refused by the database after others were written (the counter
// record it cannot read back, with more pairs than a record holds) is
// said, and the command left unfinished puts back what it wrote.
// Whatever the journal cannot be written for is named: a folder where the
// project's mark belongs refuses every put and delete, and the words name
// the mark, not the journal.
TEST_F(RefusedCommandTest, ARefusalNamesTheFileThatRefusedIt)
{
    adatabase& db = CreateAndOpen("MARKDIR");
    const std::vector<std::uint8_t> tag(20, 0x33);
    ASSERT_EQ(db.PutAnalogTag(1, tag.data(), 20), 0);
    const std::string mark = ProjectPath("MARKDIR") + "/dtb-project.id";
    FileDelete(mark);
    ASSERT_TRUE(MakeDir(mark));
    HeardAnswers answers;
    EXPECT_NE(db.PutAnalogTag(2, tag.data(), 20), 0);
    EXPECT_NE(db.DeleteAnalogTag(1), 0);
    ASSERT_EQ(answers.Heard().size(), 2u);
    for (const HeardAnswer& heard : answers.Heard()) {
        EXPECT_NE(heard.text.find("dtb-project.id: Is a directory"), std::string::npos) << heard.text;
        EXPECT_EQ(heard.text.find("dtb-undo.jnl"), std::string::npos) << heard.text;
    }
    db.SetModified(false);
}

// A command answers whether the project refused a part of it, which the
// project has said: a put refused within it, from the refusal on; not a
// command whose parts were stored.
TEST_F(RefusedCommandTest, ACommandAnswersWhetherThePartsItRanWereRefused)
{
    adatabase& db = CreateAndOpen("ANSWER");
    const Bytes tag = Filled(30, 0x44);
    HeardAnswers answers;
    {
        TableCommand command(db);
        ASSERT_EQ(db.PutAnalogTag(61, tag.data(), static_cast<std::uint16_t>(tag.size())), 0);
        EXPECT_FALSE(command.IsRefused());
        EXPECT_TRUE(command.Finish());
    }
    {
        TableCommand command(db);
        ASSERT_EQ(db.PutAnalogTag(62, tag.data(), static_cast<std::uint16_t>(tag.size())), 0);
        FileFaults::FailAllWritesFrom(1);
        EXPECT_NE(db.PutAnalogTag(63, tag.data(), static_cast<std::uint16_t>(tag.size())), 0);
        FileFaults::Reset();
        EXPECT_TRUE(command.IsRefused());
        EXPECT_FALSE(command.Finish());
    }
    EXPECT_EQ(answers.Heard().size(), 1u);
    db.SetModified(false);
}

TEST_F(RefusedCommandTest, CountsLongerThanTheProjectReadsAreRefusedWithThePageSavedBefore)
{
    Restore();
    adatabase& db = _QSglobals.NewDatabase();
    ASSERT_EQ(db.OpenProject(kName), 1);
    const Tables before = Stored(db);
    HeardAnswers answers;
    {
        // Not finished, as the page save gives up at a refused part.
        TableCommand command(db);
        const Bytes page = Filled(2600, 0x41);
        ASSERT_EQ(db.PutPage(3, page.data(), static_cast<std::uint16_t>(page.size())), 0);
        const Bytes counts = Counts(3, TIdCounter::kMaxPairs + 1);
        EXPECT_NE(db.PutCounterRecord(3, counts.data(), static_cast<std::uint16_t>(counts.size())), 0);
    }
    EXPECT_EQ(Stored(db), before);
    ASSERT_EQ(answers.Heard().size(), 1u);
    EXPECT_NE(answers.Heard()[0].text.find("101 recipe groups"), std::string::npos) << answers.Heard()[0].text;

    // A counter of exactly as many pairs as a record holds is stored.
    const Bytes most = Counts(3, TIdCounter::kMaxPairs);
    EXPECT_EQ(db.PutCounterRecord(3, most.data(), static_cast<std::uint16_t>(most.size())), 0);
    TIdCounter loaded;
    EXPECT_TRUE(loaded.LoadAll());
    db.SetModified(false);
}

// A refused command whose bytes cannot be put back keeps its journal for
// the next opening and turns the project read-only; that opening puts the
// tables back as they were before the command.
TEST_F(RefusedCommandTest, ACommandThatCannotBePutBackLeavesItsJournalForTheNextOpening)
{
    Restore();
    adatabase& db = _QSglobals.NewDatabase();
    ASSERT_EQ(db.OpenProject(kName), 1);
    const Tables before = Stored(db);
    {
        HeardAnswers answers;
        TableCommand command(db);
        for (std::uint32_t key = 1; key <= 60; key += 2) {
            const Bytes tag = Filled(52, static_cast<std::uint8_t>(0xA0 + key));
            ASSERT_EQ(db.PutAnalogTag(key, tag.data(), static_cast<std::uint16_t>(tag.size())), 0);
        }
        // The disk refuses every write from now on: nothing can be put back.
        FileFaults::FailAllWritesFrom(1);
        EXPECT_FALSE(command.Abandon());
        FileFaults::Reset();
        EXPECT_TRUE(db.IsReadOnly());
        EXPECT_EQ(answers.Heard().size(), 1u);
    }
    EXPECT_TRUE(FileExists(ProjectPath(kName) + "/" + kTableJournalFile));
    db.SetModified(false);
    _QSglobals.NewDatabase();
    HeardAnswers opening;
    adatabase& again = _QSglobals.NewDatabase();
    ASSERT_EQ(again.OpenProject(kName), 1);
    EXPECT_EQ(Stored(again), before);
    EXPECT_FALSE(again.IsReadOnly());
    EXPECT_FALSE(FileExists(ProjectPath(kName) + "/" + kTableJournalFile));
    again.SetModified(false);
}

}  // namespace
