// Keyed record file: the live chain's index kept between reads, and that a
// read through it answers as a walk from the file header would, whatever
// changed the file.
#include "plintvlr/db/tests/keyed_record_file_fixture.h"

#include "plintvlr/db/keyed_record_file_index.h"

#include <chrono>
#include <map>
#include <random>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <time.h>
#include <unistd.h>

namespace {

using df_detail::CurrentIndex;
using df_detail::ForgetIndex;

bool Indexed(int handle)
{
    const auto index = CurrentIndex(handle);
    return index && index->whole;
}

// What a read of the key answers: its code, and its bytes when it read any.
std::string ReadAnswer(int handle, std::uint32_t key)
{
    char buffer[512];
    std::uint16_t length = sizeof buffer;
    const int rc = DfReadRecord(handle, key, buffer, length);
    return std::to_string(rc) + (rc == DF_OK || rc == DF_BAD_CHECK ? ":" + std::string(buffer, length) : "");
}

std::string InfoAnswer(int handle, std::uint32_t key)
{
    std::uint32_t position = 0;
    std::uint16_t length = 0;
    const int rc = DfRecordInfo(handle, key, position, length);
    return std::to_string(rc) + "@" + std::to_string(position) + "+" + std::to_string(length) + " found " +
           std::to_string(DfFindRecord(handle, key));
}

class KeyedRecordFileIndexTest : public KeyedRecordFileTest {
public:
    // Records 10 to 40 of 30 bytes each, back to back, with 20's block free:
    // a put of 30 bytes takes that block and frees its record's own, so the
    // file keeps its size.
    void MakeTable()
    {
        ASSERT_EQ(DfCreate(name_), DF_OK);
        handle_ = DfOpen(name_);
        for (std::uint32_t key : {10u, 20u, 30u, 40u})
            ASSERT_EQ(Write(key, Filled(static_cast<char>('a' + key / 10), 30)), DF_OK);
        ASSERT_EQ(DfDeleteRecord(handle_, 20), DF_OK);
    }

    // Lets the system's clock pass the table's last change, so that a change
    // by another process after it gives the file other times: one within the
    // same clock tick may keep them, which the index cannot see.
    void LetTheClockTick()
    {
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        auto nanoseconds = [](const timespec& t) { return std::int64_t{t.tv_sec} * 1'000'000'000 + t.tv_nsec; };
        struct stat st {};
        ASSERT_EQ(::fstat(handle_, &st), 0);
        timespec now{};
        while (::clock_gettime(CLOCK_REALTIME_COARSE, &now) == 0 && nanoseconds(now) <= nanoseconds(st.st_ctim)) {
            ASSERT_LT(std::chrono::steady_clock::now(), giveUp) << "the clock stands still";
            std::this_thread::yield();
        }
    }

    // What the reads of every key answer now, and as a walk from the file
    // header answers them on the same handle.
    std::string Answers(bool walk)
    {
        std::string out;
        for (std::uint32_t key : {10u, 20u, 30u, 40u, 50u}) {
            if (walk)
                ForgetIndex(handle_);
            out += std::to_string(key) + " " + ReadAnswer(handle_, key) + " | ";
            if (walk)
                ForgetIndex(handle_);
            out += InfoAnswer(handle_, key) + "\n";
        }
        return out;
    }
};

// A table as it is after a put of 30 bytes from another program, of the
// same size: a put of key 10 moves 10 into 20's old block and frees its
// own; a put of a new key takes 20's free block.
std::string TableAfterForeignPut(KeyedRecordFileIndexTest& test, std::uint32_t key = 10, char fill = 'z')
{
    const std::string image = test.Image();
    const std::string side = test.dir_ + "/side.db3";
    EXPECT_TRUE(WriteWholeFile(side, image));
    const int handle = DfOpen(side);
    const std::string data = Filled(fill, 30);
    EXPECT_EQ(DfWriteRecord(handle, key, data.data(), 30), DF_OK);
    DfClose(handle);
    std::string after;
    EXPECT_TRUE(ReadWholeFile(side, after));
    EXPECT_EQ(after.size(), image.size());
    return after;
}

// Runs `change` in a child process, which writes with system calls only.
void InChildProcess(const std::function<void()>& change)
{
    const pid_t child = ::fork();
    if (child == 0) {
        change();
        ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

TEST_F(KeyedRecordFileIndexTest, ReadsAfterTheFileChangedUnderAnOpenHandleAnswerAsAWalk)
{
    using Change = std::function<void(KeyedRecordFileIndexTest&, const std::string&)>;
    struct Case {
        const char* name;
        // The change, given the fixture and the table as another's put leaves it.
        Change change;
        bool moved;    // key 10 now reads the put's bytes
        bool cut;      // key 40 now reads as damaged
    };
    const Case cases[] = {
        {"another handle puts in place of the same size",
         [](KeyedRecordFileIndexTest& t, const std::string&) {
             const int other = DfOpen(t.name_);
             const std::string data = Filled('z', 30);
             EXPECT_EQ(DfWriteRecord(other, 10, data.data(), 30), DF_OK);
             DfClose(other);
         },
         true, false},
        {"another thread's handle puts",
         [](KeyedRecordFileIndexTest& t, const std::string&) {
             std::thread([&] {
                 const int other = DfOpen(t.name_);
                 const std::string data = Filled('z', 30);
                 EXPECT_EQ(DfWriteRecord(other, 10, data.data(), 30), DF_OK);
                 DfClose(other);
             }).join();
         },
         true, false},
        {"a child process writes the put's bytes with system calls",
         [](KeyedRecordFileIndexTest& t, const std::string& after) {
             InChildProcess([&] {
                 const int fd = ::open(t.name_.c_str(), O_WRONLY);
                 if (fd < 0 || ::pwrite(fd, after.data(), after.size(), 0) != static_cast<ssize_t>(after.size()))
                     ::_exit(1);
             });
         },
         true, false},
        {"this process writes the put's bytes past the file layer",
         [](KeyedRecordFileIndexTest& t, const std::string& after) {
             const int fd = ::open(t.name_.c_str(), O_WRONLY);
             ASSERT_GE(fd, 0);
             ASSERT_EQ(::pwrite(fd, after.data(), after.size(), 0), static_cast<ssize_t>(after.size()));
             ::close(fd);
         },
         true, false},
        // Blocks of 46 bytes from offset 14: 10, 20 (free), 30, 40.
        {"a child process cuts the table short in record 40",
         [](KeyedRecordFileIndexTest& t, const std::string&) {
             InChildProcess([&] {
                 if (::truncate(t.name_.c_str(), 14 + 3 * 46 + 20) != 0)
                     ::_exit(1);
             });
         },
         false, true},
        // The handle still holds the file it opened.
        {"a child process renames another table over it",
         [](KeyedRecordFileIndexTest& t, const std::string& after) {
             const std::string other = t.dir_ + "/other.db3";
             ASSERT_TRUE(WriteWholeFile(other, after));
             InChildProcess([&] {
                 if (::rename(other.c_str(), t.name_.c_str()) != 0)
                     ::_exit(1);
             });
         },
         false, false},
        // Record 30's link to 40 now points into the file header.
        {"a child process breaks the chain",
         [](KeyedRecordFileIndexTest& t, const std::string&) {
             InChildProcess([&] {
                 const std::uint8_t link[4] = {2, 0, 0, 0};
                 const int fd = ::open(t.name_.c_str(), O_WRONLY);
                 if (fd < 0 || ::pwrite(fd, link, sizeof link, 14 + 2 * 46 + 4) != 4)
                     ::_exit(1);
             });
         },
         false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FileFaults::Reset();
        if (handle_ >= 0)
            DfClose(handle_);
        MakeTable();
        const std::string after = TableAfterForeignPut(*this);
        LetTheClockTick();
        const std::string before = Answers(true);
        ASSERT_TRUE(Indexed(handle_));
        EXPECT_EQ(Answers(false), before);
        ASSERT_TRUE(Indexed(handle_));

        c.change(*this, after);
        if (HasFatalFailure())
            return;
        const std::string read = Answers(false);
        EXPECT_EQ(read, Answers(true));
        EXPECT_EQ(ReadAnswer(handle_, 10), "0:" + Filled(c.moved ? 'z' : 'b', 30));
        EXPECT_EQ(ReadAnswer(handle_, 40), c.cut ? "4" : "0:" + Filled('e', 30));
    }
}

// A put of a new key through a handle whose index was taken before another
// put added a key beside it: the put finds its place as a walk does, and
// the added record stays in the chain. The other put (key 25, taking 20's
// free block) is made by another handle, or its bytes written by a child
// process; the handle then puts 27, between 25 and 30.
TEST_F(KeyedRecordFileIndexTest, APutAfterTheFileChangedUnderAnOpenHandleKeepsWhatTheChangeAdded)
{
    struct Case {
        const char* name;
        std::function<void(KeyedRecordFileIndexTest&)> change;
    } cases[] = {
        {"another handle puts",
         [](KeyedRecordFileIndexTest& t) {
             const int other = DfOpen(t.name_);
             const std::string data = Filled('y', 30);
             EXPECT_EQ(DfWriteRecord(other, 25, data.data(), 30), DF_OK);
             DfClose(other);
         }},
        {"a child process writes the put's bytes with system calls",
         [](KeyedRecordFileIndexTest& t) {
             const std::string after = TableAfterForeignPut(t, 25, 'y');
             InChildProcess([&] {
                 const int fd = ::open(t.name_.c_str(), O_WRONLY);
                 if (fd < 0 || ::pwrite(fd, after.data(), after.size(), 0) != static_cast<ssize_t>(after.size()))
                     ::_exit(1);
             });
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (handle_ >= 0)
            DfClose(handle_);
        MakeTable();
        ASSERT_EQ(ReadAnswer(handle_, 30), "0:" + Filled('d', 30));
        ASSERT_TRUE(Indexed(handle_));
        LetTheClockTick();
        c.change(*this);
        if (HasFatalFailure())
            return;
        ASSERT_EQ(Write(27, Filled('x', 12)), DF_OK);

        const int other = DfOpen(name_);
        ASSERT_GE(other, 0);
        EXPECT_EQ(DfCheckChains(other), DF_OK);
        const auto records = ReadRecords(other);
        DfClose(other);
        ASSERT_TRUE(records);
        const std::map<std::uint32_t, std::string> expected = {
            {10, Filled('b', 30)}, {25, Filled('y', 30)}, {27, Filled('x', 12)},
            {30, Filled('d', 30)}, {40, Filled('e', 30)}};
        EXPECT_EQ(*records, expected);
    }
}

// Whether a handle closed gives its index up before its number is taken by
// another table, whichever way it was closed. The other table has key 10
// in the same block, of the same length and check, with other bytes.
TEST_F(KeyedRecordFileIndexTest, AHandleNumberTakenByAnotherTableNeverReadsTheFirstTablesRecords)
{
    for (const bool byDfClose : {true, false}) {
        SCOPED_TRACE(byDfClose ? "closed by DfClose" : "closed by FileClose");
        FileFaults::Reset();
        if (handle_ >= 0)
            DfClose(handle_);
        MakeTable();
        std::string image = Image();
        std::swap(image[14 + 16], image[14 + 16 + 7]);  // the sum, so the check, stays
        const std::string other = dir_ + "/other.db3";
        ASSERT_TRUE(WriteWholeFile(other, image));
        ASSERT_EQ(ReadAnswer(handle_, 10), "0:" + Filled('b', 30));
        ASSERT_TRUE(Indexed(handle_));

        const int first = handle_;
        if (byDfClose)
            DfClose(handle_);
        else
            FileClose(handle_);
        handle_ = DfOpen(other);
        ASSERT_EQ(handle_, first);
        EXPECT_FALSE(df_detail::CachedIndex(handle_));
        EXPECT_EQ(ReadAnswer(handle_, 10), "0:" + image.substr(14 + 16, 30));
        EXPECT_EQ(InfoAnswer(handle_, 10), "0@14+30 found 14");
    }
}

// A change this process makes to the table's file, through any handle or
// thread, lets its index go, as a change within the clock's tick may leave
// the file's times as they were; changes of other files (the journal's,
// another table's) leave it standing. A write through the handle brings
// the handle's index up to date with it instead.
TEST_F(KeyedRecordFileIndexTest, AnIndexLastsOnlyWhileNothingCouldHaveChangedItsFile)
{
    const std::string other = dir_ + "/other.txt";
    // The byte at the end of the file, as it is: written again in place,
    // the file keeps its size.
    const auto rewriteLastByte = [&] {
        const int raw = FileOpen(name_, FileMode::ReadWrite);
        const std::int64_t at = FileLength(raw) - 1;
        char byte = 0;
        EXPECT_EQ(FileReadAt(raw, &byte, 1, at), 1);
        EXPECT_EQ(FileWriteAt(raw, &byte, 1, at), 1);
        FileClose(raw);
    };
    struct Case {
        const char* name;
        std::function<void()> change;
        bool kept;
    } cases[] = {
        {"another file written", [&] { EXPECT_TRUE(WriteWholeFile(other, "x")); }, true},
        {"another file written by another thread",
         [&] { std::thread([&] { EXPECT_TRUE(WriteWholeFile(other, "y")); }).join(); }, true},
        {"another file renamed", [&] { EXPECT_TRUE(FileRename(other, other + ".2")); }, true},
        {"another file deleted", [&] { EXPECT_TRUE(FileDelete(other + ".2")); }, true},
        {"the table's record stored again with its bytes", [&] { EXPECT_EQ(Write(30, Filled('d', 30)), DF_OK); },
         true},
        {"the table's file written in place by another handle", rewriteLastByte, false},
        {"the table's file written in place by another thread", [&] { std::thread(rewriteLastByte).join(); },
         false},
    };
    MakeTable();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(ReadAnswer(handle_, 30), "0:" + Filled('d', 30));
        ASSERT_TRUE(Indexed(handle_));
        c.change();
        // Storing what the record holds writes nothing, so changes nothing.
        EXPECT_EQ(Indexed(handle_), c.kept);
    }

    ASSERT_EQ(Write(30, Filled('y', 30)), DF_OK);
    EXPECT_TRUE(Indexed(handle_));
    EXPECT_EQ(ReadAnswer(handle_, 30), "0:" + Filled('y', 30));
    EXPECT_EQ(Answers(false), Answers(true));
}

// The index as a walk of the chain from the file header finds it, through
// another handle: each record's key, block, length and check, the live
// bytes and the largest block.
std::string IndexText(const df_detail::LiveChainIndex& index)
{
    std::string out;
    for (const df_detail::IndexedRecord& r : index.records)
        out += std::to_string(r.key) + "@" + std::to_string(r.at) + "+" + std::to_string(r.length) + "#" +
               std::to_string(r.check) + " ";
    return out + "live " + std::to_string(index.liveBytes) + " largest " + std::to_string(index.LargestBlock());
}

std::string WalkedIndexText(const std::string& name)
{
    const int other = DfOpen(name);
    EXPECT_GE(other, 0);
    EXPECT_EQ(DfExamineLiveRecords(other).badChecks, 0u);
    const auto index = CurrentIndex(other);
    const std::string text = index && index->whole ? IndexText(*index) : "no index";
    DfClose(other);
    return text;
}

// Puts, rewrites and deletes through one handle, in random order and of
// random lengths (with the compactions they bring), some of them with a
// write failing at one of their steps: after each, the handle's index is
// the one a walk of the file finds, or none; and the table holds what was
// stored. Most writes keep the index, so that the next finds its place
// without walking the chain.
TEST_F(KeyedRecordFileIndexTest, WritesThroughTheHandleKeepItsIndexAsAWalkFindsIt)
{
    ASSERT_EQ(DfCreate(name_), DF_OK);
    handle_ = DfOpen(name_);
    std::mt19937 random(7);
    std::uniform_int_distribution<std::uint32_t> key(1, 120);
    std::uniform_int_distribution<int> percent(0, 99);
    std::map<std::uint32_t, std::string> stored;
    int kept = 0;
    const int operations = 1500;
    for (int i = 0; i < operations; ++i) {
        const std::uint32_t k = key(random);
        const int p = percent(random);
        const bool failing = p % 10 == 0;
        if (failing)
            FileFaults::FailWrite(1 + p % 4);
        std::string data;
        int rc = 0;
        if (p < 20) {
            rc = DfDeleteRecord(handle_, k);
        } else {
            const int most = p < 85 ? 60 : 2000;
            data = Filled(static_cast<char>('a' + i % 26), std::uniform_int_distribution<int>(0, most)(random));
            rc = Write(k, data);
        }
        FileFaults::Reset();
        if (!failing) {
            ASSERT_EQ(rc, DF_OK) << "operation " << i;
        }
        if (const auto index = CurrentIndex(handle_)) {
            ++kept;
            ASSERT_EQ(IndexText(*index), WalkedIndexText(name_)) << "operation " << i;
        }
        ASSERT_EQ(DfCheckChains(handle_), DF_OK) << "operation " << i;
        // A failed write leaves the record as it was; one that failed after
        // its change was live leaves it changed: as another handle reads it.
        if (failing) {
            const int other = DfOpen(name_);
            char buffer[2048];
            std::uint16_t length = sizeof buffer;
            const int read = DfReadRecord(other, k, buffer, length);
            DfClose(other);
            ASSERT_TRUE(read == DF_OK || read == DF_NOT_FOUND) << "operation " << i;
            data = read == DF_OK ? std::string(buffer, length) : std::string();
        }
        if (data.empty())
            stored.erase(k);
        else
            stored[k] = data;
        // Read through the handle, by its index when it kept one.
        char buffer[2048];
        std::uint16_t length = sizeof buffer;
        const int read = DfReadRecord(handle_, k, buffer, length);
        ASSERT_EQ(std::to_string(read) + ":" + (read == DF_OK ? std::string(buffer, length) : ""),
                  stored.count(k) ? "0:" + stored[k] : "5:")
            << "operation " << i;
    }
    EXPECT_GT(kept, operations / 2);
    const auto records = ReadRecords(handle_);
    ASSERT_TRUE(records);
    EXPECT_EQ(*records, stored);
}

}  // namespace
