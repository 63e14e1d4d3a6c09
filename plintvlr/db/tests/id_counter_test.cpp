/*
 * Tests a counter of id/count pairs that keeps its pairs sorted by id, stores them as one keyed
 * record per page in COUNTS/rcpcount.wcf and sums every page back on load. The fixture opens the
 * COUNTS project, then reads and writes that file straight through the Df* record calls, so stored
 * bytes are checked apart from the counter's own loader. Each record holds the page number, the
 * pair count and then the id/count pairs, all as little-endian 16-bit values.
 */
#include "plintvlr/db/id_counter.h"

#include "platform/base/files.h"
#include "plintvlr/db/keyed_record_file.h"
#include "plintvlr/db/tests/heard_answers.h"
#include "plintvlr/db/tests/project_fixture.h"
#include "plintvlr/db/tests/read_only_folder.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

class IdCounterTest : public ProjectFixture {
protected:
    void SetUp() override
    {
        ProjectFixture::SetUp();
        CreateAndOpen("COUNTS");
        file_ = ProjectPath("COUNTS") + "/rcpcount.wcf";
    }
    // The length goes in as the buffer's size and comes back as the record's length. Any nonzero
    // code gives an empty vector, so empty means absent or unreadable.
    Bytes RecordOf(std::uint32_t key)
    {
        int handle = DfOpen(file_);
        EXPECT_GE(handle, 0);
        Bytes data(1024);
        std::uint16_t length = static_cast<std::uint16_t>(data.size());
        int code = DfReadRecord(handle, key, data.data(), length);
        DfClose(handle);
        if (code != 0)
            return {};
        data.resize(length);
        return data;
    }
    // Creates the file when it is absent, so a test can seed records before any Save has made it.
    void WriteRecord(std::uint32_t key, const Bytes& data)
    {
        if (!FileExists(file_)) {
            ASSERT_EQ(DfCreate(file_), 0);
        }
        int handle = DfOpen(file_);
        ASSERT_GE(handle, 0);
        ASSERT_EQ(DfWriteRecord(handle, key, data.data(), static_cast<std::uint16_t>(data.size())), 0);
        DfClose(handle);
    }
    // Flattens the pairs so a whole counter compares against one literal.
    static std::vector<std::pair<int, int>> PairsOf(const TIdCounter& counter)
    {
        std::vector<std::pair<int, int>> pairs;
        for (const TIdCount& p : counter.Pairs())
            pairs.emplace_back(p.id, p.count);
        return pairs;
    }
    std::string file_;
};

TEST_F(IdCounterTest, CountsMergeAndStaySortedById)
{
    TIdCounter counter;
    // The result is the pair's index in id order: 3 alone is at 0, 1 then goes in front at 0, a
    // second 3 is now at 1, and 7 lands at 2. Id 0 is refused with -1.
    EXPECT_EQ(counter.AddOne(3), 0);
    EXPECT_EQ(counter.AddOne(1), 0);
    EXPECT_EQ(counter.AddOne(3), 1);
    EXPECT_EQ(counter.Add({7, 5}), 2);
    EXPECT_EQ(counter.AddOne(0), -1);
    EXPECT_EQ(PairsOf(counter), (std::vector<std::pair<int, int>>{{1, 1}, {3, 2}, {7, 5}}));
}

TEST_F(IdCounterTest, SavesOneRecordPerPage)
{
    TIdCounter counter;
    counter.AddOne(3);
    counter.AddOne(3);
    counter.AddOne(1);
    ASSERT_TRUE(counter.Save(12));
    // Page 12, two pairs, then (1,1) and (3,2).
    EXPECT_EQ(RecordOf(12), (Bytes{0x0C, 0x00, 0x02, 0x00, 0x01, 0x00, 0x01, 0x00, 0x03, 0x00, 0x02, 0x00}));

    TIdCounter arrows;
    arrows.AddOne(2);
    ASSERT_TRUE(arrows.Save(10119));
    // 10119 is 0x2787, stored low byte first.
    EXPECT_EQ(RecordOf(10119), (Bytes{0x87, 0x27, 0x01, 0x00, 0x02, 0x00, 0x01, 0x00}));

    // An empty counter removes the page's record.
    ASSERT_TRUE(TIdCounter().Save(12));
    // Removing page 12's record leaves page 10119's record in place.
    EXPECT_TRUE(RecordOf(12).empty());
    EXPECT_FALSE(RecordOf(10119).empty());
}

TEST_F(IdCounterTest, SavingAnEmptyCounterCreatesAnEmptyFile)
{
    ASSERT_FALSE(FileExists(file_));
    ASSERT_TRUE(TIdCounter().Save(12));
    std::string contents;
    ASSERT_TRUE(ReadWholeFile(file_, contents));
    // Only the 14-byte header of a keyed record file: "DF" and three zeroed 32-bit fields.
    EXPECT_EQ(contents, std::string("DF\0\0\0\0\0\0\0\0\0\0\0\0", 14));
}

TEST_F(IdCounterTest, LoadingSumsTheWholeFile)
{
    TIdCounter counter;
    EXPECT_FALSE(counter.LoadAll());  // no file: no counts

    WriteRecord(1, {0x01, 0x00, 0x01, 0x00, 0x03, 0x00, 0x02, 0x00});
    WriteRecord(2, {0x02, 0x00, 0x02, 0x00, 0x03, 0x00, 0x01, 0x00, 0x05, 0x00, 0x01, 0x00});
    ASSERT_TRUE(counter.LoadAll());
    // Id 3 sums 2 from record 1 and 1 from record 2.
    EXPECT_EQ(PairsOf(counter), (std::vector<std::pair<int, int>>{{3, 3}, {5, 1}}));

    // A record too large for the loader (101 pairs) ends the load.
    Bytes big = {0x03, 0x00, 101, 0x00};
    for (int i = 1; i <= 101; ++i)
        big.insert(big.end(), {static_cast<std::uint8_t>(i), 0, 1, 0});
    WriteRecord(3, big);
    EXPECT_FALSE(counter.LoadAll());
    EXPECT_EQ(PairsOf(counter), (std::vector<std::pair<int, int>>{{3, 3}, {5, 1}}));

    // A record whose pair count runs past its end is not read beyond it.
    ASSERT_TRUE(TIdCounter().Save(3));
    WriteRecord(4, {0x04, 0x00, 0x09, 0x00, 0x08, 0x00, 0x01, 0x00});
    EXPECT_FALSE(counter.LoadAll());
}

TEST_F(IdCounterTest, RemovingAPage)
{
    TIdCounter counter;
    counter.AddOne(4);
    ASSERT_TRUE(counter.Save(7));
    EXPECT_TRUE(counter.RemovePage(7));
    // A page without a record reports false.
    EXPECT_FALSE(counter.RemovePage(7));
    EXPECT_TRUE(RecordOf(7).empty());
}

TEST_F(IdCounterTest, AFailedSaveKeepsTheOldCounts)
{
    TIdCounter counter;
    counter.AddOne(4);
    ASSERT_TRUE(counter.Save(7));
    const Bytes before = RecordOf(7);
    counter.AddOne(9);
    // Every write fails, yet the stored record must still be the earlier one.
    FileFaults::FailAllWritesFrom(1);
    EXPECT_FALSE(counter.Save(7));
    FileFaults::Reset();
    EXPECT_EQ(RecordOf(7), before);

    // More pairs than a record holds are refused rather than stored where the
    // loader would stop at them.
    for (std::uint16_t id = 10; id < 110; ++id)
        counter.AddOne(id);
    // Ids 10 to 109 plus 4 and 9 make 102 pairs. That is past the 100 a record may hold.
    EXPECT_FALSE(counter.Save(7));
    EXPECT_EQ(RecordOf(7), before);
}

// A read-only project writes nothing into its counter file, however it came
// to be read-only: saving the counts the file holds is no write, any other
// save or removal is refused and says why, as a refused put of a record
// does, and a removal of counts that are not there says nothing.
TEST_F(IdCounterTest, AReadOnlyProjectLeavesItsCounterFileAsItIs)
{
    TIdCounter counts;
    counts.AddOne(4);
    ASSERT_TRUE(counts.Save(12));
    const std::string folder = ProjectPath("COUNTS");
    // Closed so the project is opened afresh once it has been made read-only.
    Db().Close();
    const struct {
        const char* name;
        std::vector<std::string> unwritable;  // empty: the folder and all its files
    } cases[] = {
        {"one table file that cannot be written, beside a counter file that can", {folder + "/dtb-01.db3"}},
        {"a folder that cannot be written", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto before = FolderBytes(folder);
        {
            // Built either from the whole folder or from a list of files. It lives inside this
            // block, so it is gone before the folder's bytes are compared.
            std::optional<TReadOnlyFolder> readOnly;
            if (c.unwritable.empty())
                readOnly.emplace(folder);
            else
                readOnly.emplace(c.unwritable);
            if (!readOnly->Made())
                GTEST_SKIP() << "this file system keeps no immutable flag";
            HeardAnswers answers;
            adatabase& db = _QSglobals.NewDatabase();
            ASSERT_EQ(db.OpenProject("COUNTS"), 1);
            ASSERT_TRUE(db.IsReadOnly());
            // Messages heard while opening are counted here and left out of the comparison below.
            const std::size_t opened = answers.Heard().size();

            // Counts equal to the stored record need no write, so this succeeds. A removal of page
            // 13, which has no record, fails without a message.
            EXPECT_TRUE(counts.Save(12));
            EXPECT_FALSE(counts.RemovePage(13));
            TIdCounter more = counts;
            more.AddOne(5);
            EXPECT_FALSE(more.Save(12));
            EXPECT_FALSE(more.Save(13));
            EXPECT_FALSE(TIdCounter().Save(12));
            EXPECT_FALSE(counts.RemovePage(12));
            std::vector<std::string> said;
            for (std::size_t i = opened; i < answers.Heard().size(); ++i)
                said.push_back(answers.Heard()[i].text.substr(0, answers.Heard()[i].text.find('\n')));
            const std::string notSaved = "The record was not saved: project COUNTS is read-only.";
            EXPECT_EQ(said, (std::vector<std::string>{notSaved, notSaved, notSaved,
                                                      "The record was not deleted: project COUNTS is read-only."}));
            db.Close();
        }
        EXPECT_EQ(FolderBytes(folder), before);
    }
}

}  // namespace
