#include "platform/base/files.h"

#include "platform/base/file_state.h"
#include "platform/base/file_sync.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

class FilesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        char tmpl[] = "/tmp/plv-files-XXXXXX";
        dir_ = ::mkdtemp(tmpl);
    }
    void TearDown() override
    {
        FileFaults::Reset();
        std::filesystem::remove_all(dir_);
    }
    std::string dir_;
};

TEST_F(FilesTest, NamesMatchWithoutRegardToCaseAndBackslashes)
{
    ASSERT_TRUE(MakeDir(dir_ + "/DBASE/Proj1"));
    ASSERT_TRUE(WriteWholeFile(dir_ + "/DBASE/Proj1/dtb-0A.db3", "x"));

    EXPECT_TRUE(FileExists(dir_ + "\\dbase\\PROJ1\\DTB-0a.DB3"));
    EXPECT_EQ(ResolvePath(dir_ + "\\dbase\\proj1\\dtb-0a.db3"), dir_ + "/DBASE/Proj1/dtb-0A.db3");
    // A missing last component keeps its spelling under the real parent.
    EXPECT_EQ(ResolvePath(dir_ + "/dbase/new.db3"), dir_ + "/DBASE/new.db3");
    EXPECT_EQ(ListDir(dir_ + "/dbase/proj1", "DTB-*.DB3"), std::vector<std::string>{"dtb-0A.db3"});
    // Doubled and closing slashes come back in the plain form, existing or not.
    EXPECT_EQ(ResolvePath(dir_ + "//DBASE/Proj1/"), dir_ + "/DBASE/Proj1");
    EXPECT_EQ(ResolvePath(dir_ + "//dbase/proj1/"), dir_ + "/DBASE/Proj1");
    // In a folder written as it exists, only the last name is matched.
    EXPECT_EQ(ResolvePath(dir_ + "/DBASE/Proj1/DTB-0a.DB3"), dir_ + "/DBASE/Proj1/dtb-0A.db3");
    EXPECT_EQ(ResolvePath(dir_ + "/DBASE/Proj1/New.db3"), dir_ + "/DBASE/Proj1/New.db3");
    EXPECT_EQ(ResolvePath(dir_ + "/DBASE/Proj1/dtb-0A.db3/x"), dir_ + "/DBASE/Proj1/dtb-0A.db3/x");
    // The exact spelling wins over another case of the same name.
    // (made past the layer, which would find the first file under the name)
    std::FILE* other = std::fopen((dir_ + "/DBASE/Proj1/DTB-0A.db3").c_str(), "w");
    ASSERT_NE(other, nullptr);
    std::fclose(other);
    EXPECT_EQ(ResolvePath(dir_ + "/DBASE/Proj1/DTB-0A.db3"), dir_ + "/DBASE/Proj1/DTB-0A.db3");
    EXPECT_EQ(ResolvePath(dir_ + "/DBASE/Proj1/dtb-0A.db3"), dir_ + "/DBASE/Proj1/dtb-0A.db3");
}

TEST_F(FilesTest, AFolderReadOnceAnswersAsResolvingEachName)
{
    ASSERT_TRUE(MakeDir(dir_ + "/DBASE/Proj1"));
    ASSERT_TRUE(WriteWholeFile(dir_ + "/DBASE/Proj1/dtb-0A.db3", "x"));
    ASSERT_TRUE(WriteWholeFile(dir_ + "/DBASE/Proj1/Dtb-01.DBS", "x"));
    // Two spellings of one name (made past the layer).
    for (const char* name : {"/DBASE/Proj1/TWO.dat", "/DBASE/Proj1/two.DAT"}) {
        std::FILE* f = std::fopen((dir_ + name).c_str(), "w");
        ASSERT_NE(f, nullptr);
        std::fclose(f);
    }

    const FolderNames names(dir_ + "\\dbase\\proj1");
    for (const char* name : {"dtb-0A.db3", "DTB-0a.DB3", "dtb-01.dbs", "TWO.dat", "two.DAT", "Two.Dat", "dtb-02.dbs",
                             "", "."}) {
        const std::string resolved = ResolveProgramPath(dir_ + "/dbase/proj1/" + name);
        const std::string expected = FileExists(resolved) ? resolved : "";
        EXPECT_EQ(names.Find(name), expected) << name;
    }
    EXPECT_EQ(FolderNames(dir_ + "/missing").Find("dtb-01.dbs"), "");
}

TEST_F(FilesTest, NewFilesAreOwnerOnly)
{
    int h = FileCreate(dir_ + "/new.bin");
    ASSERT_GE(h, 0);
    FileClose(h);
    struct stat st;
    ASSERT_EQ(::stat((dir_ + "/new.bin").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST_F(FilesTest, FaultInjectorSpoilsTheChosenWrite)
{
    int h = FileCreate(dir_ + "/f.bin");
    ASSERT_GE(h, 0);
    FileFaults::FailWrite(2);
    EXPECT_EQ(FileWriteAt(h, "abcd", 4, 0), 4);
    EXPECT_EQ(FileWriteAt(h, "efgh", 4, 4), -1);
    EXPECT_EQ(FileWriteAt(h, "ijkl", 4, 4), 4);
    FileFaults::ShortWrite(1, 2);
    EXPECT_EQ(FileWriteAt(h, "mnop", 4, 8), 2);
    EXPECT_EQ(FileLength(h), 10);
    FileClose(h);
}

// A kill at the third change keeps two bytes of that write; from then on no
// change reaches the disk, whatever kind it is, until the fault is reset.
TEST_F(FilesTest, AKilledProcessChangesNothingMore)
{
    const std::string name = dir_ + "/f.bin";
    FileFaults::KillAt(3, 2);
    int h = FileCreate(name);  // change 1
    ASSERT_GE(h, 0);
    EXPECT_EQ(FileWriteAt(h, "abcd", 4, 0), 4);  // change 2
    EXPECT_FALSE(FileFaults::Killed());
    EXPECT_EQ(FileWriteAt(h, "efgh", 4, 4), -1);  // change 3: "ef" only
    EXPECT_TRUE(FileFaults::Killed());
    EXPECT_EQ(FileWriteAt(h, "ijkl", 4, 0), -1);
    EXPECT_EQ(FileWrite(h, "ijkl", 4), -1);
    EXPECT_FALSE(FileTruncate(h, 0));
    EXPECT_LT(FileCreate(dir_ + "/g.bin"), 0);
    EXPECT_FALSE(FileRename(name, dir_ + "/h.bin"));
    EXPECT_FALSE(FileDelete(name));
    EXPECT_FALSE(MakeDir(dir_ + "/made"));
    EXPECT_FALSE(DirExists(dir_ + "/made"));
    FileClose(h);
    EXPECT_EQ(FileFaults::ChangesCounted(), 3);
    FileFaults::Reset();
    std::string text;
    ASSERT_TRUE(ReadWholeFile(name, text));
    EXPECT_EQ(text, "abcdef");
    EXPECT_EQ(ListDir(dir_), std::vector<std::string>{"f.bin"});

    FileFaults::CountChanges();
    ASSERT_TRUE(WriteWholeFile(name, "x"));
    EXPECT_EQ(FileFaults::ChangesCounted(), 2);  // the creation and the write
}

// Two folders swap their names in one step, and a name is taken only when
// it is free; a killed process swaps and removes nothing.
TEST_F(FilesTest, FoldersTakeTheirPlaceInOneStep)
{
    ASSERT_TRUE(MakeDir(dir_ + "/A") && MakeDir(dir_ + "/B"));
    ASSERT_TRUE(WriteWholeFile(dir_ + "/A/a", "a") && WriteWholeFile(dir_ + "/B/b", "b"));
    ASSERT_TRUE(FolderExchange(dir_ + "/a", dir_ + "/B"));  // names match without regard to case
    EXPECT_TRUE(FileExists(dir_ + "/A/b"));
    EXPECT_TRUE(FileExists(dir_ + "/B/a"));
    EXPECT_FALSE(FolderRenameNew(dir_ + "/A", dir_ + "/B"));
    EXPECT_EQ(errno, EEXIST);
    EXPECT_TRUE(FileExists(dir_ + "/A/b"));
    EXPECT_TRUE(FolderRenameNew(dir_ + "/A", dir_ + "/C"));
    EXPECT_TRUE(FileExists(dir_ + "/C/b"));
    EXPECT_FALSE(FolderExchange(dir_ + "/C", dir_ + "/none"));
    EXPECT_TRUE(FileExists(dir_ + "/C/b"));

    FileFaults::KillAt(1);
    EXPECT_FALSE(FolderExchange(dir_ + "/B", dir_ + "/C"));
    EXPECT_FALSE(FolderRenameNew(dir_ + "/B", dir_ + "/D"));
    EXPECT_FALSE(RemoveDirTree(dir_ + "/B"));
    FileFaults::Reset();
    EXPECT_TRUE(FileExists(dir_ + "/B/a"));
    EXPECT_TRUE(FileExists(dir_ + "/C/b"));
}

TEST_F(FilesTest, AFailedReplaceLeavesTheOldFileWhole)
{
    ASSERT_TRUE(WriteWholeFile(dir_ + "/Pump.cfg", "old contents"));
    FileFaults::ShortWrite(1, 3);
    EXPECT_FALSE(ReplaceWholeFile(dir_ + "/pump.CFG", "new contents"));
    FileFaults::Reset();
    std::string text;
    ASSERT_TRUE(ReadWholeFile(dir_ + "/Pump.cfg", text));
    EXPECT_EQ(text, "old contents");
    EXPECT_EQ(ListDir(dir_), std::vector<std::string>{"Pump.cfg"});

    // A good replace keeps the spelling the file has on disk.
    EXPECT_TRUE(ReplaceWholeFile(dir_ + "/pump.CFG", "new contents"));
    ASSERT_TRUE(ReadWholeFile(dir_ + "/Pump.cfg", text));
    EXPECT_EQ(text, "new contents");
    EXPECT_EQ(ListDir(dir_), std::vector<std::string>{"Pump.cfg"});
}

// The system's limit on a file's size, lowered for one test: a write that
// crosses it stores the bytes below it, and the next call is refused, as a
// disk that fills in the middle of a write does.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        ::getrlimit(RLIMIT_FSIZE, &old_);
        oldSignal_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = old_;
        limit.rlim_cur = bytes;
        set_ = ::setrlimit(RLIMIT_FSIZE, &limit) == 0;
    }
    ~FileSizeLimit()
    {
        ::setrlimit(RLIMIT_FSIZE, &old_);
        std::signal(SIGXFSZ, oldSignal_);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;
    bool Set() const { return set_; }

private:
    rlimit old_{};
    void (*oldSignal_)(int) = SIG_DFL;
    bool set_ = false;
};

// A write the system refuses after some of its bytes has changed the file:
// it counts as a change (so what a reader kept of the file is let go) and
// leaves the file unsynced, as a whole write does.
TEST_F(FilesTest, AWriteRefusedPartWayStillCountsAsAChange)
{
    const std::string name = dir_ + "/f.bin";
    const struct {
        const char* name;
        std::function<long(int)> write;
    } cases[] = {
        {"FileWriteAt", [](int h) { return FileWriteAt(h, "abcdefgh", 8, 6); }},
        {"FileWrite", [](int h) { return FileSeek(h, 6, SEEK_SET) == 6 ? FileWrite(h, "abcdefgh", 8) : -2; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(WriteWholeFile(name, "012345"));
        const int h = FileOpen(name, FileMode::ReadWrite);
        ASSERT_GE(h, 0);
        FileFaults::CountChanges();
        const std::uint64_t before = FileChangeCount();
        long written = 0;
        {
            FileSizeLimit limit(10);
            ASSERT_TRUE(limit.Set());
            written = c.write(h);
        }
        FileClose(h);
        EXPECT_EQ(written, 4);
        EXPECT_GT(FileChangeCount(), before);
        EXPECT_TRUE(FileFaults::Unsynced(name));
        FileFaults::Reset();
        std::string text;
        ASSERT_TRUE(ReadWholeFile(name, text));
        EXPECT_EQ(text, "012345abcd");
    }
}

// A write counts as a change of the file its handle holds at that moment,
// also when the handle's number held another file before: what a reader
// kept of the other file stays current, and what it kept of this one is
// let go.
TEST_F(FilesTest, AWriteCountsAgainstTheFileItsHandleHoldsNow)
{
    const std::string first = dir_ + "/first.bin";
    const std::string second = dir_ + "/second.bin";
    const auto rawOpen = [](const std::string& name) { return ::open(name.c_str(), O_RDWR); };
    const auto layerOpen = [](const std::string& name) { return FileOpen(name, FileMode::ReadWrite); };
    const auto layerCreate = [](const std::string& name) { return FileCreate(name); };
    const struct {
        const char* name;
        std::function<int(const std::string&)> openFirst;
        std::function<void(int)> closeFirst;
        std::function<int(const std::string&)> openSecond;
    } cases[] = {
        {"opened and closed by the layer", layerOpen, FileClose, layerOpen},
        {"made by the layer", layerCreate, FileClose, layerCreate},
        {"closed by the layer, taken past it", layerOpen, FileClose, rawOpen},
        {"closed past the layer, taken by it", layerOpen, [](int h) { ::close(h); }, layerOpen},
        {"opened and closed past the layer", rawOpen, [](int h) { ::close(h); }, layerOpen},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(WriteWholeFile(first, "first"));
        ASSERT_TRUE(WriteWholeFile(second, "second"));
        const int a = c.openFirst(first);
        ASSERT_GE(a, 0);
        // Written before any other look at the handle.
        ASSERT_EQ(FileWriteAt(a, "F", 1, 0), 1);
        FileState firstState;
        ASSERT_TRUE(FileStateOf(a, firstState));
        const std::uint64_t firstCount = FileChangeCountOf(firstState);
        EXPECT_GT(firstCount, 0u);
        c.closeFirst(a);

        const int b = c.openSecond(second);
        ASSERT_EQ(b, a);
        ASSERT_EQ(FileWriteAt(b, "S", 1, 0), 1);
        FileState secondState;
        ASSERT_TRUE(FileStateOf(b, secondState));
        EXPECT_EQ(FileChangeCountOf(firstState), firstCount);
        EXPECT_GT(FileChangeCountOf(secondState), firstCount);
        FileClose(b);
    }
}

// The change counts follow the files that still have a name: a file written
// and then removed, renamed over or removed with its folder drops its count,
// so a process that writes a new journal for every command keeps no more
// counts after ten thousand commands than after one. A file that still has
// another name keeps its count.
TEST_F(FilesTest, ChangeCountsAreKeptOnlyForFilesThatStillHaveAName)
{
    const std::string kept = dir_ + "/kept";
    ASSERT_TRUE(WriteWholeFile(kept, "k"));
    const std::size_t before = FileFaults::FilesWithChangeCounts();
    const std::string folder = dir_ + "/folder";
    for (int i = 0; i < 300; ++i) {
        const std::string journal = dir_ + "/journal" + std::to_string(i);
        ASSERT_TRUE(WriteWholeFile(journal, "journal"));
        ASSERT_TRUE(FileDelete(journal));
        ASSERT_TRUE(ReplaceWholeFile(kept, "contents " + std::to_string(i)));
        ASSERT_TRUE(MakeDir(folder));
        ASSERT_TRUE(WriteWholeFile(folder + "/table", "table"));
        ASSERT_TRUE(RemoveDirTree(folder));
    }
    EXPECT_LE(FileFaults::FilesWithChangeCounts(), before + 1);

    // A second name keeps the file, and its count with it.
    const std::string linked = dir_ + "/linked";
    ASSERT_TRUE(WriteWholeFile(linked, "linked"));
    ASSERT_EQ(::link(linked.c_str(), (dir_ + "/other name").c_str()), 0);
    const int handle = FileOpen(dir_ + "/other name", FileMode::ReadOnly);
    ASSERT_GE(handle, 0);
    FileState state;
    ASSERT_TRUE(FileStateOf(handle, state));
    FileClose(handle);
    const std::uint64_t count = FileChangeCountOf(state);
    EXPECT_GT(count, 0u);
    ASSERT_TRUE(FileDelete(linked));
    EXPECT_EQ(FileChangeCountOf(state), count);
}

// Syncs started together each answer for their own file: one that fails
// fails the group with its reason, whichever place it has in it. Groups
// synced from several threads at once all end, and so does one synced in a
// child of fork, which has none of its parent's threads.
TEST_F(FilesTest, FilesSyncedTogetherEachAnswerAndAlwaysEnd)
{
    std::vector<int> handles;
    for (const char* name : {"a.bin", "b.bin", "c.bin"}) {
        handles.push_back(FileCreate(dir_ + "/" + name));
        ASSERT_GE(handles.back(), 0);
        ASSERT_EQ(FileWriteAt(handles.back(), "data", 4, 0), 4);
    }
    handles.push_back(FileOpen(dir_, FileMode::ReadOnly));
    ASSERT_GE(handles.back(), 0);
    EXPECT_TRUE(FileSyncAll(handles));

    int closed = FileOpen(dir_ + "/a.bin", FileMode::ReadOnly);
    ASSERT_GE(closed, 0);
    FileClose(closed);
    for (std::size_t at = 0; at <= handles.size(); ++at) {
        SCOPED_TRACE(at);
        std::vector<int> group = handles;
        group.insert(group.begin() + static_cast<std::ptrdiff_t>(at), closed);
        errno = 0;
        EXPECT_FALSE(FileSyncAll(group));
        EXPECT_EQ(errno, EBADF);
    }

    std::vector<std::thread> threads;
    std::atomic<int> synced{0};
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&] {
            for (int i = 0; i < 20; ++i)
                synced += FileSyncAll(handles) ? 1 : 0;
        });
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(synced.load(), 80);

    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::alarm(20);  // a group that never ends ends the child
        ::_exit(FileSyncAll(handles) && FileSyncAll(handles) ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    for (int handle : handles)
        FileClose(handle);
}

// A handle is compared with its name as the name was resolved to open it:
// the other case of its letters, '\' separators and a folder named outside
// ASCII (Latin-1 in the program, UTF-8 on the disk) all name the file the
// handle holds; a name removed or taken by another file does not.
TEST_F(FilesTest, AHandleHoldsTheFileItsNameNamesUntilTheNameGoesElsewhere)
{
    const std::string folder = dir_ + "/DBASE/GR\xFC\xE9";
    ASSERT_TRUE(MakeDir(folder));
    ASSERT_TRUE(std::filesystem::is_directory(dir_ + "/DBASE/GR\xC3\xBC\xC3\xA9"));
    ASSERT_TRUE(WriteWholeFile(folder + "/dtb-0A.db3", "table"));
    ASSERT_TRUE(WriteWholeFile(folder + "/other.db3", "other"));
    const int handle = FileOpen(folder + "/dtb-0A.db3", FileMode::ReadOnly);
    ASSERT_GE(handle, 0);
    for (const std::string& name : {folder + "/dtb-0A.db3", folder + "/DTB-0a.DB3",
                                    dir_ + "\\dbase\\gr\xDC\xC9\\dtb-0a.db3"})
        EXPECT_TRUE(FileHoldsName(handle, name)) << name;
    EXPECT_FALSE(FileHoldsName(handle, folder + "/other.db3"));
    EXPECT_FALSE(FileHoldsName(-1, folder + "/dtb-0A.db3"));

    ASSERT_TRUE(FileRename(folder + "/other.db3", folder + "/dtb-0A.db3"));
    EXPECT_FALSE(FileHoldsName(handle, folder + "/dtb-0A.db3"));
    ASSERT_TRUE(FileDelete(folder + "/dtb-0A.db3"));
    EXPECT_FALSE(FileHoldsName(handle, folder + "/dtb-0A.db3"));
    FileClose(handle);
}

TEST(Wildcard, Matches)
{
    struct Case { const char* pattern; const char* text; bool match; };
    const Case cases[] = {
        {"*", "anything", true},   {"*.FNT", "small.fnt", true}, {"dtb-??.db3", "DTB-0A.DB3", true},
        {"dtb-??.db3", "dtb-0.db3", false}, {"a*b*c", "aXbYc", true}, {"a*b", "ac", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(WildcardMatch(c.pattern, c.text), c.match) << c.pattern << " " << c.text;
}

}  // namespace
