// What the project writes outside a command is whole too: Save As and Open
// DTB File put a folder made whole and synced in the project's place, so a
// full disk at any write leaves the project as it was or the whole new one
// (never a mix, never a leftover folder), and what they answer done is on
// the disk; Open DTB File does not write a project another program holds;
// the bitmap names are replaced whole, said when they cannot be, and never
// written into a read-only project.

#include "platform/base/file_sync.h"
#include "platform/base/files.h"
#include "plintvlr/db/adatabase.h"
#include "plintvlr/db/download_image.h"
#include "plintvlr/db/tests/heard_answers.h"
#include "plintvlr/db/tests/project_fixture.h"
#include "plintvlr/db/tests/read_only_folder.h"
#include "plintvlr/db/tqs_bitmaps.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace {

using Tables = std::map<std::pair<int, std::uint32_t>, std::vector<std::uint8_t>>;

class WholeFolderTest : public ProjectFixture {
protected:
    // A project with records in several tables, left closed.
    void MakeProject(const std::string& name, std::uint8_t seed)
    {
        adatabase& db = CreateAndOpen(name);
        for (std::uint32_t key = 1; key <= 40; ++key) {
            const std::vector<std::uint8_t> tag(40, static_cast<std::uint8_t>(seed + key));
            ASSERT_EQ(db.PutAnalogTag(key, tag.data(), 40), 0);
        }
        const std::vector<std::uint8_t> page(2000, seed);
        ASSERT_EQ(db.PutPage(1, page.data(), 2000), 0);
        db.SetModified(false);
        _QSglobals.NewDatabase();
    }

    Tables Records(const std::string& name)
    {
        adatabase& db = _QSglobals.NewDatabase();
        EXPECT_EQ(db.OpenProject(name), 1);
        Tables records = AllRecords(db);
        db.SetModified(false);
        _QSglobals.NewDatabase();
        return records;
    }

    // Nothing beside the projects: no folder a copy or an extraction left.
    void ExpectOnlyProjects(const std::vector<std::string>& projects)
    {
        std::vector<std::string> found = ListDir(program_ + "/DBASE");
        std::sort(found.begin(), found.end());
        std::vector<std::string> wanted = projects;
        std::sort(wanted.begin(), wanted.end());
        EXPECT_EQ(found, wanted);
    }

    void ExpectAllSynced(const std::string& name)
    {
        for (const std::string& file : ListDir(ProjectPath(name)))
            EXPECT_FALSE(FileFaults::Unsynced(ProjectPath(name) + "/" + file)) << file;
    }
};

TEST_F(WholeFolderTest, SaveAsOnAFullDiskLeavesTheNewProjectAsMadeOrTheWholeCopy)
{
    MakeProject("SOURCE", 0x10);
    const Tables source = Records("SOURCE");
    int refused = 0;
    for (int n = 1; n < 400; ++n) {
        SCOPED_TRACE("a full disk from write " + std::to_string(n));
        RemoveDirTree(ProjectPath("COPY"));
        adatabase copy;
        ASSERT_EQ(copy.Create("COPY"), 1);
        const Tables made = Records("COPY");
        adatabase& db = _QSglobals.NewDatabase();
        ASSERT_EQ(db.OpenProject("SOURCE"), 1);
        FileFaults::FailAllWritesFrom(n);
        const int copied = db.CopyFilesTo(copy);
        FileFaults::Reset();
        _QSglobals.NewDatabase();
        ExpectOnlyProjects({"COPY", "SOURCE"});
        const Tables found = Records("COPY");
        if (copied != 1) {
            ++refused;
            EXPECT_EQ(found, made);
            continue;
        }
        EXPECT_EQ(found, source);
        break;
    }
    EXPECT_GT(refused, 0);

    // A copy answered made is on the disk.
    RemoveDirTree(ProjectPath("COPY"));
    adatabase copy;
    ASSERT_EQ(copy.Create("COPY"), 1);
    adatabase& db = _QSglobals.NewDatabase();
    ASSERT_EQ(db.OpenProject("SOURCE"), 1);
    FileFaults::CountChanges();
    ASSERT_EQ(db.CopyFilesTo(copy), 1);
    ExpectAllSynced("COPY");
    FileFaults::Reset();
}

TEST_F(WholeFolderTest, OpenDtbFileReplacesTheTablesWholeOrNotAtAllAndOnlyUnderTheFolderLock)
{
    MakeProject("SOURCE", 0x20);
    const std::string file = program_ + "/SOURCE.DTB";
    const std::vector<std::uint32_t> limits(15, 0);
    ASSERT_EQ(BuildDownloadImage(file, ProjectPath("SOURCE"), 14, limits), 0);
    MakeProject("TARGET", 0x70);
    ASSERT_TRUE(WriteWholeFile(ProjectPath("TARGET") + "/BITMAPS.NAM", "Pump\n"));
    const auto files = [&] {
        std::map<std::string, std::string> all;
        for (const std::string& name : ListDir(ProjectPath("TARGET")))
            EXPECT_TRUE(ReadWholeFile(ProjectPath("TARGET") + "/" + name, all[name]));
        return all;
    };
    const auto before = files();

    {
        // Another program holds the project: nothing is written, and it is said.
        const int held = ::open(ProjectPath("TARGET").c_str(), O_RDONLY | O_DIRECTORY);
        ASSERT_EQ(::flock(held, LOCK_EX | LOCK_NB), 0);
        HeardAnswers answers;
        EXPECT_EQ(adatabase::ExtractImageInto("TARGET", file), kImageFileError);
        EXPECT_EQ(answers.Heard().size(), 1u);
        ::close(held);
        EXPECT_EQ(files(), before);
    }

    int refused = 0;
    Tables after;
    for (int n = 1; n < 600; ++n) {
        SCOPED_TRACE("a full disk from write " + std::to_string(n));
        FileFaults::FailAllWritesFrom(n);
        const int result = adatabase::ExtractImageInto("TARGET", file);
        FileFaults::Reset();
        ExpectOnlyProjects({"SOURCE", "TARGET"});
        if (result != 0) {
            ++refused;
            EXPECT_EQ(files(), before);
            continue;
        }
        after = Records("TARGET");
        break;
    }
    EXPECT_GT(refused, 0);
    // The tables are the file's (the source's tags, in the form the file
    // gives them back); the project's other files stay.
    const Tables source = Records("SOURCE");
    ASSERT_TRUE(after.contains({kTableAnalogTags, 5}));
    EXPECT_EQ(after.at({kTableAnalogTags, 5}).back(), source.at({kTableAnalogTags, 5}).back());
    EXPECT_NE(after.at({kTableAnalogTags, 5}).back(), static_cast<std::uint8_t>(0x70 + 5));
    std::string names;
    ASSERT_TRUE(ReadWholeFile(ProjectPath("TARGET") + "/BITMAPS.NAM", names));
    EXPECT_EQ(names, "Pump\n");

    FileFaults::CountChanges();
    ASSERT_EQ(adatabase::ExtractImageInto("TARGET", file), 0);
    ExpectAllSynced("TARGET");
    FileFaults::Reset();
}

TEST_F(WholeFolderTest, TheBitmapNamesAreReplacedWholeSaidWhenTheyCannotBeAndNeverWrittenReadOnly)
{
    TQSBitmaps library;
    GetProjectHooks().bitmapLibrary = &library;
    CreateAndOpen("NAMES");
    library.Load();
    const std::string path = ProjectPath("NAMES") + "/BITMAPS.NAM";
    library.WriteNameFile();
    std::string written;
    ASSERT_TRUE(ReadWholeFile(path, written));
    EXPECT_EQ(written.substr(0, 9), "Bitmap-1\n");

    {
        // Names that are there already write nothing.
        FileFaults::CountChanges();
        library.WriteNameFile();
        EXPECT_EQ(FileFaults::ChangesCounted(), 0);
        FileFaults::Reset();
    }
    {
        // A full disk keeps the file as it was, and says so.
        ASSERT_TRUE(WriteWholeFile(path, "Old\n"));
        HeardAnswers answers;
        FileFaults::FailAllWritesFrom(1);
        library.WriteNameFile();
        FileFaults::Reset();
        std::string kept;
        ASSERT_TRUE(ReadWholeFile(path, kept));
        EXPECT_EQ(kept, "Old\n");
        ASSERT_EQ(answers.Heard().size(), 1u);
        EXPECT_NE(answers.Heard()[0].text.find("names of the project's bitmaps were not saved"), std::string::npos);
        EXPECT_EQ(ListDir(ProjectPath("NAMES"), "*.new"), std::vector<std::string>{});
    }
    {
        // A read-only project is not written.
        ASSERT_TRUE(FileDelete(path));
        _QSglobals.NewDatabase();
        TReadOnlyFolder readOnly(std::vector<std::string>{ProjectPath("NAMES") + "/" + TableFileName(1)});
        if (!readOnly.Made())
            GTEST_SKIP() << "this file system keeps no immutable flag";
        HeardAnswers answers;
        adatabase& db = _QSglobals.NewDatabase();
        ASSERT_EQ(db.OpenProject("NAMES"), 1);
        ASSERT_TRUE(db.IsReadOnly());
        library.WriteNameFile();
        EXPECT_FALSE(FileExists(path));
        _QSglobals.NewDatabase();
    }
    GetProjectHooks().bitmapLibrary = nullptr;
}

}  // namespace
