// The record journal over a project on disk: what it keeps in its file
// while a change runs, how a change is kept or taken back, and what the
// next opening does with the file a stopped program left.

#include "plintvlr/db/record_journal.h"

#include "platform/base/files.h"
#include "platform/base/prompt.h"
#include "plintvlr/db/adatabase.h"
#include "plintvlr/db/keyed_record_file.h"
#include "plintvlr/db/tests/project_fixture.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;
using Tables = std::map<std::pair<int, std::uint32_t>, Bytes>;

const char* const kTakenBack = "The program stopped while it was storing the protocol and port settings of project %s.";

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
        EXPECT_EQ(db.PutPage(2, large.data(), static_cast<std::uint16_t>(large.size())), 0);
        EXPECT_EQ(db.PutSystemRecord(150, small.data(), static_cast<std::uint16_t>(small.size())), 0);
        db.SetModified(false);
        return db;
    }

    // The change: two records replaced, one deleted, one new.
    static bool Change(RecordJournal& journal)
    {
        const Bytes other(40, 0x5A);
        const Bytes longer(65535, 0x3C);
        return journal.Put(kTableAnalogTags, 1, other) == DF_OK && journal.Put(kTablePages, 2, longer) == DF_OK &&
               journal.Delete(kTableSystem, 150) == DF_OK && journal.Put(kTableDigitalTags, 7, other) == DF_OK;
    }

    const Bytes small = Bytes(12, 0x11);
    const Bytes large = Bytes(65530, 0x22);
};

TEST_F(RecordJournalTest, TheFileLivesFromTheFirstWriteToTheChangeKeptOrTakenBack)
{
    for (const bool keep : {true, false}) {
        SCOPED_TRACE(keep ? "kept" : "taken back");
        const std::string name = keep ? "KEEP" : "BACK";
        adatabase& db = Project(name);
        const Tables before = AllRecords(db);
        ScriptedPrompts prompts;
        {
            RecordJournal journal(db);
            EXPECT_FALSE(FileExists(JournalOf(name))) << "nothing is kept before a write";
            ASSERT_TRUE(Change(journal));
            EXPECT_TRUE(FileExists(JournalOf(name)));
            if (keep) {
                journal.Commit();
            } else {
                EXPECT_TRUE(journal.Undo());
            }
            EXPECT_FALSE(FileExists(JournalOf(name)));
        }
        const Tables after = AllRecords(db);
        if (keep) {
            EXPECT_EQ(after.at({kTablePages, 2}), Bytes(65535, 0x3C));
            EXPECT_EQ(after.count({kTableSystem, 150}), 0u);
            EXPECT_EQ(after.at({kTableDigitalTags, 7}), Bytes(40, 0x5A));
            EXPECT_TRUE(db.IsModified());
        } else {
            EXPECT_EQ(after, before);
            EXPECT_FALSE(db.IsModified());
        }
        EXPECT_TRUE(prompts.Shown().empty());
        db.SetModified(false);
    }
}

// A program killed at any change to a file while the change runs leaves a
// project whose next opening has every table as before the change and says
// so once; the opening after that finds nothing to say.
TEST_F(RecordJournalTest, AChangeKilledAtAnyWriteIsTakenBackWholeAtTheNextOpening)
{
    Project("KILL");
    const Tables before = AllRecords(Db());
    _QSglobals.NewDatabase();
    std::map<std::string, std::string> saved;
    for (int table : kProjectTables) {
        const std::string file = ProjectPath("KILL") + "/" + TableFileName(table);
        ASSERT_TRUE(ReadWholeFile(file, saved[file]));
    }
    int told = 0;
    for (int n = 1;; ++n) {
        SCOPED_TRACE(testing::Message() << "killed at change " << n);
        ASSERT_LT(n, 200);
        for (const auto& [file, bytes] : saved)
            ASSERT_TRUE(WriteWholeFile(file, bytes));
        ScriptedPrompts prompts;
        adatabase& running = _QSglobals.NewDatabase();
        ASSERT_EQ(running.OpenProject("KILL"), 1);
        FileFaults::KillAt(n);
        {
            RecordJournal journal(running);
            if (Change(journal))
                journal.Commit();
        }
        const bool killed = FileFaults::Killed();
        FileFaults::Reset();
        running.SetModified(false);
        const bool left = FileExists(JournalOf("KILL"));
        const std::size_t shownBefore = prompts.Shown().size();

        adatabase& started = _QSglobals.NewDatabase();
        ASSERT_EQ(started.OpenProject("KILL"), 1);
        if (!killed) {
            EXPECT_FALSE(left);
            EXPECT_EQ(prompts.Shown().size(), shownBefore);
            EXPECT_EQ(AllRecords(started).at({kTablePages, 2}), Bytes(65535, 0x3C));
            break;
        }
        EXPECT_EQ(AllRecords(started), before);
        EXPECT_FALSE(FileExists(JournalOf("KILL")));
        ASSERT_EQ(prompts.Shown().size(), shownBefore + (left ? 1 : 0));
        if (left) {
            ++told;
            const PromptRequest& shown = prompts.Shown().back();
            EXPECT_EQ(shown.text.substr(0, shown.text.find('\n')),
                      std::string(kTakenBack).replace(std::string(kTakenBack).find("%s"), 2, "KILL"));
            EXPECT_EQ(shown.caption, "Project not closed properly");
        }
        started.SetModified(false);
        adatabase& again = _QSglobals.NewDatabase();
        ASSERT_EQ(again.OpenProject("KILL"), 1);
        EXPECT_EQ(prompts.Shown().size(), shownBefore + (left ? 1 : 0)) << "said once";
        again.SetModified(false);
    }
    EXPECT_GT(told, 10);
}

// What a journal file holds that no writer of it could have left (a torn
// entry behind whole ones, a wrong length, bytes that are no journal) puts
// back the whole entries before it and nothing else.
TEST_F(RecordJournalTest, AnEntryCutShortOrDamagedEndsTheJournal)
{
    adatabase& db = Project("TORN");
    const Bytes other(40, 0x5A);
    std::string contents;
    {
        RecordJournal journal(db);
        ASSERT_EQ(journal.Put(kTableAnalogTags, 1, other), DF_OK);
        ASSERT_EQ(journal.Put(kTableSystem, 150, other), DF_OK);
        ASSERT_TRUE(ReadWholeFile(JournalOf("TORN"), contents));
        journal.Commit();
    }
    db.SetModified(false);
    _QSglobals.NewDatabase();
    // The second entry: 10 bytes of head and the 12 old bytes of record 150.
    const std::size_t second = 4 + 10 + small.size();
    ASSERT_EQ(contents.size(), second + 10 + small.size());
    struct Case {
        const char* what;
        std::string file;
        bool tagBack;
        bool systemBack;
    };
    std::string damaged = contents;
    damaged[second + 12] ^= 0x01;
    std::string longer = contents;
    longer[second + 6] = 13;
    const Case cases[] = {
        {"whole", contents, true, true},
        {"second cut short", contents.substr(0, contents.size() - 1), true, false},
        {"second damaged", damaged, true, false},
        {"second longer than the file", longer, true, false},
        {"only the magic", contents.substr(0, 4), false, false},
        {"no journal", "not a journal at all", false, false},
        {"empty", "", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(WriteWholeFile(JournalOf("TORN"), c.file));
        ScriptedPrompts prompts;
        adatabase& opened = _QSglobals.NewDatabase();
        ASSERT_EQ(opened.OpenProject("TORN"), 1);
        EXPECT_EQ(Read(opened, kTableAnalogTags, 1), c.tagBack ? small : other);
        EXPECT_EQ(Read(opened, kTableSystem, 150), c.systemBack ? small : other);
        EXPECT_EQ(prompts.Shown().size(), 1u);
        EXPECT_FALSE(FileExists(JournalOf("TORN")));
        // The change again, for the next case.
        ASSERT_EQ(opened.PutAnalogTag(1, other.data(), 40), 0);
        ASSERT_EQ(opened.PutSystemRecord(150, other.data(), 40), 0);
        opened.SetModified(false);
    }
}

// Records that cannot be put back are said in the one message, and the
// journal goes all the same: a second opening would put them back over
// whatever was stored in between.
TEST_F(RecordJournalTest, WhatCannotBePutBackIsSaidInTheOneMessage)
{
    adatabase& db = Project("STUCK");
    {
        RecordJournal journal(db);
        ASSERT_EQ(journal.Put(kTableAnalogTags, 1, Bytes(40, 0x5A)), DF_OK);
        // Left behind as a stopped program leaves it.
        FileFaults::KillAt(1);
    }
    FileFaults::Reset();
    db.SetModified(false);
    _QSglobals.NewDatabase();
    ASSERT_TRUE(FileExists(JournalOf("STUCK")));
    ScriptedPrompts prompts;
    FileFaults::FailAllWritesFrom(1);
    adatabase& opened = _QSglobals.NewDatabase();
    ASSERT_EQ(opened.OpenProject("STUCK"), 1);
    FileFaults::Reset();
    ASSERT_EQ(prompts.Shown().size(), 1u);
    EXPECT_NE(prompts.Shown()[0].text.find("could not all be taken back"), std::string::npos)
        << prompts.Shown()[0].text;
    EXPECT_FALSE(FileExists(JournalOf("STUCK")));
    opened.SetModified(false);
}

}  // namespace
