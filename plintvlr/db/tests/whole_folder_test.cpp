// What the project writes outside a command is whole too: Save As and Open
// DTB File put a folder made whole and synced in the project's place, so a
// full disk at any write leaves the project as it was or the whole new one
// (never a mix, never a leftover folder), and what they answer done is on
// the disk; Open DTB File does not write a project another program holds;
// the bitmap names are replaced whole, said truly when they cannot be, and
// never written into a read-only project. Open DTB File keeps every file of
// the project it does not make. A kill at any step of either command, or a
// power failure that takes back the names the "DBASE" folder took since its
// last sync, leaves the project as it was or whole as made, and the next
// start puts right what the stop left beside it and says so.

#include "platform/base/file_sync.h"
#include "platform/base/files.h"
#include "plintvlr/db/adatabase.h"
#include "plintvlr/db/download_image.h"
#include "plintvlr/db/tests/heard_answers.h"
#include "plintvlr/db/tests/project_fixture.h"
#include "plintvlr/db/tests/power_failure.h"
#include "plintvlr/db/tests/read_only_folder.h"
#include "plintvlr/db/tqs_bitmaps.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <stdio.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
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

    // Every file under the folder, by its path there, with its bytes.
    static std::map<std::string, std::string> FilesUnder(const std::string& folder)
    {
        std::map<std::string, std::string> all;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
            if (!entry.is_regular_file())
                continue;
            const std::string path = entry.path().string();
            EXPECT_TRUE(ReadWholeFile(path, all[path.substr(folder.size() + 1)]));
        }
        return all;
    }

    // A kill at every change of the command (each write, creation,
    // removal, renaming and exchange of a file or folder), and for each
    // what the next start finds: the folder as the kill left it, and the
    // folder's names as a power failure then leaves them, as at the last
    // sync of the "DBASE" folder, its folders as they were then. The start
    // puts right what it finds and says so; `check` then sees what came of
    // it, told whether the command had returned.
    void EveryKill(const std::function<void()>& command, const std::function<void(bool returned)>& check)
    {
        namespace fs = std::filesystem;
        const fs::path dbase = program_ + "/DBASE";
        const fs::path pristine = program_ + "/pristine";
        const fs::path synced = program_ + "/synced";
        fs::copy(dbase, pristine, fs::copy_options::recursive);
        const auto restore = [&](const fs::path& from) {
            fs::remove_all(dbase);
            fs::copy(from, dbase, fs::copy_options::recursive);
        };
        struct stat st;
        for (int n = 1;; ++n) {
            SCOPED_TRACE("killed at change " + std::to_string(n));
            ASSERT_LT(n, 2000);
            restore(pristine);
            ::stat(dbase.c_str(), &st);
            const ino_t dbaseInode = st.st_ino;
            fs::remove_all(synced);
            fs::copy(pristine, synced, fs::copy_options::recursive);
            // The names the "DBASE" folder holds when it is synced are on
            // the disk from then on, and its folders as they are then (a
            // command syncs a folder's files before it gives it a name).
            FileFaults::ObserveSyncs(
                [&](int handle) {
                    struct stat folder;
                    if (::fstat(handle, &folder) != 0 || folder.st_ino != dbaseInode || FileFaults::Killed())
                        return;
                    fs::remove_all(synced);
                    fs::copy(dbase, synced, fs::copy_options::recursive);
                },
                {});
            FileFaults::KillAt(n);
            command();
            const bool returned = !FileFaults::Killed();
            FileFaults::Reset();
            _QSglobals.NewDatabase();
            for (int power = 0; power < 2; ++power) {
                SCOPED_TRACE(power ? "then a power failure: the names as at the last sync" : "the folder as left");
                if (power)
                    restore(synced);
                const bool leftover = !ListDir(dbase.string(), ".*").empty();
                HeardAnswers answers;
                adatabase::TidyLeftoverFolders();
                EXPECT_EQ(answers.Heard().size(), leftover ? 1u : 0u);
                check(returned && !power);
                _QSglobals.NewDatabase();
            }
            if (returned)
                break;
        }
        fs::remove_all(pristine);
        fs::remove_all(synced);
    }

    // The mark a command writes into the folder it makes ("made") or the
    // one it replaces ("replaced"), one run's two folders sharing `run`.
    static void Mark(const std::string& folder, const std::string& project, const char* role,
                     const std::string& run = "5e1f00d2c0ffee01")
    {
        ASSERT_TRUE(WriteWholeFile(folder + "/dtb-command.mark", "Plintorvaler folder command\ncommand open-dtb\nproject " +
                                                                     project + "\nfolder " + role + "\nrun " + run + "\n"));
    }

    // Every entry under the folder, links not followed: a file's bytes, a
    // folder's mark, a link's target; only those under a hidden name when
    // `hiddenOnly`.
    static std::map<std::string, std::string> TreeOf(const std::string& folder, bool hiddenOnly = false)
    {
        namespace fs = std::filesystem;
        std::map<std::string, std::string> all;
        for (const auto& entry : fs::recursive_directory_iterator(folder)) {
            const std::string path = entry.path().string().substr(folder.size() + 1);
            if (hiddenOnly && path[0] != '.')
                continue;
            if (entry.is_symlink())
                all[path] = "-> " + fs::read_symlink(entry.path()).string();
            else if (entry.is_directory())
                all[path] = "(folder)";
            else
                EXPECT_TRUE(ReadWholeFile(entry.path().string(), all[path]));
        }
        return all;
    }

    // The same entries with the same contents; the paths that differ said.
    static void ExpectSameTree(const std::map<std::string, std::string>& found,
                               const std::map<std::string, std::string>& wanted)
    {
        std::string differ;
        for (const auto& [path, bytes] : wanted)
            if (!found.contains(path) || found.at(path) != bytes)
                differ += " " + path;
        for (const auto& entry : found)
            if (!wanted.contains(entry.first))
                differ += " +" + entry.first;
        EXPECT_EQ(differ, "");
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

TEST_F(WholeFolderTest, TheBitmapNamesAreReplacedWholeSaidTrulyWhenTheyCannotBeAndNeverWrittenReadOnly)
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
        // Only the folder's sync fails, after the new file took the name:
        // the words say that the file holds the new names.
        HeardAnswers answers;
        FileFaults::FailSync(2);  // the file's, then the folder's
        ASSERT_TRUE(WriteWholeFile(path, "Old\n"));
        library.WriteNameFile();
        FileFaults::Reset();
        std::string now;
        ASSERT_TRUE(ReadWholeFile(path, now));
        EXPECT_EQ(now, written);
        ASSERT_EQ(answers.Heard().size(), 1u);
        EXPECT_NE(answers.Heard()[0].text.find("are in the name file"), std::string::npos) << answers.Heard()[0].text;
        EXPECT_EQ(answers.Heard()[0].text.find("keeps the names it had"), std::string::npos);
    }
    // A kill between any two steps leaves the old names or the new.
    for (int n = 1;; ++n) {
        SCOPED_TRACE("killed at change " + std::to_string(n));
        ASSERT_LT(n, 20);
        ASSERT_TRUE(WriteWholeFile(path, "Old\n"));
        FileFaults::KillAt(n);
        library.WriteNameFile();
        const bool killed = FileFaults::Killed();
        FileFaults::Reset();
        std::string now;
        ASSERT_TRUE(ReadWholeFile(path, now));
        EXPECT_TRUE(now == "Old\n" || now == written) << now.substr(0, 40);
        if (!killed) {
            EXPECT_EQ(now, written);
            break;
        }
    }
    // A power failure at any write or sync leaves the old names or the new.
    ASSERT_TRUE(WriteWholeFile(path, "Old\n"));
    PowerFailureRun run(ProjectPath("NAMES"), program_ + "/kept");
    run.newFiles = false;
    EveryPowerFailure(
        run, [&] { library.WriteNameFile(); }, [] {},
        [&](const PowerFailureModel::State&, bool returned) {
            std::string now;
            ASSERT_TRUE(ReadWholeFile(path, now));
            EXPECT_TRUE(now == "Old\n" || now == written) << now.substr(0, 40);
            if (returned) {
                EXPECT_EQ(now, written);
            }
        });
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

// Open DTB File replaces the tables and nothing else: a report the engineer
// saved in the project's folder, a journal kept aside, a folder of their
// own, the bitmap names and the mark stay byte for byte; the journal of the
// tables replaced does not.
TEST_F(WholeFolderTest, OpenDtbFileKeepsEveryFileItDoesNotMake)
{
    MakeProject("SOURCE", 0x20);
    const std::string file = program_ + "/SOURCE.DTB";
    ASSERT_EQ(BuildDownloadImage(file, ProjectPath("SOURCE"), 14, std::vector<std::uint32_t>(15, 0)), 0);
    MakeProject("TARGET", 0x70);
    const std::string target = ProjectPath("TARGET");
    std::string report(20000, ' ');
    for (std::size_t i = 0; i < report.size(); ++i)
        report[i] = static_cast<char>('A' + i % 26);
    ASSERT_TRUE(WriteWholeFile(target + "/TARGET.RPT", report));
    ASSERT_TRUE(WriteWholeFile(target + "/dtb-undo-damaged.jnl", std::string("PTJ2\x01\x02" "damaged", 13)));
    ASSERT_TRUE(MakeDir(target + "/Notes"));
    ASSERT_TRUE(WriteWholeFile(target + "/Notes/pumps.txt", "pump 1 runs\n"));
    ASSERT_TRUE(WriteWholeFile(target + "/BITMAPS.NAM", "Pump\n"));
    ASSERT_TRUE(WriteWholeFile(target + "/dtb-undo.jnl", "of the tables replaced"));
    std::map<std::string, std::string> kept = FilesUnder(target);
    for (auto it = kept.begin(); it != kept.end();)
        it = it->first.starts_with("dtb-0") || it->first == "dtb-undo.jnl" ? kept.erase(it) : std::next(it);
    ASSERT_TRUE(kept.contains("dtb-project.id"));

    ASSERT_EQ(adatabase::ExtractImageInto("TARGET", file), 0);
    ExpectOnlyProjects({"SOURCE", "TARGET"});
    std::map<std::string, std::string> after = FilesUnder(target);
    EXPECT_FALSE(after.contains("dtb-undo.jnl"));
    for (const auto& [name, bytes] : kept) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(after.contains(name));
        EXPECT_EQ(after.at(name), bytes);
    }
    const Tables tables = Records("TARGET");
    ASSERT_TRUE(tables.contains({kTableAnalogTags, 5}));
    EXPECT_EQ(tables.at({kTableAnalogTags, 5}).back(), Records("SOURCE").at({kTableAnalogTags, 5}).back());
}

TEST_F(WholeFolderTest, AKillOrPowerFailureInOpenDtbFileLeavesTheProjectAsItWasOrWholeAsMade)
{
    MakeProject("SOURCE", 0x20);
    const std::string file = program_ + "/SOURCE.DTB";
    ASSERT_EQ(BuildDownloadImage(file, ProjectPath("SOURCE"), 14, std::vector<std::uint32_t>(15, 0)), 0);
    MakeProject("TARGET", 0x70);
    ASSERT_TRUE(WriteWholeFile(ProjectPath("TARGET") + "/TARGET.RPT", "the engineer's report"));
    const Tables old = Records("TARGET");
    const Tables source = Records("SOURCE");
    Tables made;
    {
        // What the extraction makes, on a copy of the folder.
        namespace fs = std::filesystem;
        fs::copy(ProjectPath("TARGET"), program_ + "/TARGET.saved", fs::copy_options::recursive);
        ASSERT_EQ(adatabase::ExtractImageInto("TARGET", file), 0);
        made = Records("TARGET");
        fs::remove_all(ProjectPath("TARGET"));
        fs::rename(program_ + "/TARGET.saved", ProjectPath("TARGET"));
    }
    ASSERT_NE(made, old);
    int asMade = 0;
    EveryKill([&] { adatabase::ExtractImageInto("TARGET", file); },
              [&](bool returned) {
                  ExpectOnlyProjects({"SOURCE", "TARGET"});
                  const Tables found = Records("TARGET");
                  EXPECT_TRUE(found == old || found == made);
                  if (returned) {
                      EXPECT_EQ(found, made);
                  }
                  asMade += found == made;
                  std::string report;
                  EXPECT_TRUE(ReadWholeFile(ProjectPath("TARGET") + "/TARGET.RPT", report));
                  EXPECT_EQ(report, "the engineer's report");
                  EXPECT_EQ(Records("SOURCE"), source);
              });
    EXPECT_GT(asMade, 2);

    // The parent's names cannot be put onto the disk after the exchange:
    // the old folder goes back, and the extraction is not answered done.
    FileFaults::FailSync(0);
    ASSERT_EQ(adatabase::ExtractImageInto("TARGET", file), 0);
    const int syncs = FileFaults::SyncsCounted();
    FileFaults::Reset();
    ASSERT_EQ(Records("TARGET"), made);
    MakeProject("TARGET2", 0x70);
    FileFaults::FailSync(syncs);
    EXPECT_NE(adatabase::ExtractImageInto("TARGET2", file), 0);
    FileFaults::Reset();
    ExpectOnlyProjects({"SOURCE", "TARGET", "TARGET2"});
    Tables kept = Records("TARGET2");
    EXPECT_EQ(kept.at({kTableAnalogTags, 5}).back(), static_cast<std::uint8_t>(0x70 + 5));
}

TEST_F(WholeFolderTest, AKillOrPowerFailureInSaveAsLeavesNoProjectOfThatNameOrTheWholeCopy)
{
    MakeProject("SOURCE", 0x10);
    const Tables source = Records("SOURCE");
    Tables copied;
    {
        adatabase& db = _QSglobals.NewDatabase();
        ASSERT_EQ(db.OpenProject("SOURCE"), 1);
        ASSERT_EQ(db.SaveCopyAs("COPY", 9), 1);
        copied = Records("COPY");
        RemoveDirTree(ProjectPath("COPY"));
    }
    // The copy is the source's records, named and typed anew.
    ASSERT_TRUE(copied.contains({kTableSystem, kRecProjectInfo}));
    const std::vector<std::uint8_t> info = copied.at({kTableSystem, kRecProjectInfo});
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&info[2])), "COPY");
    EXPECT_EQ(info[70], 9);
    Tables rest = copied;
    rest.erase({kTableSystem, kRecProjectInfo});
    Tables sourceRest = source;
    sourceRest.erase({kTableSystem, kRecProjectInfo});
    EXPECT_EQ(rest, sourceRest);

    int whole = 0;
    EveryKill(
        [&] {
            adatabase& db = _QSglobals.NewDatabase();
            db.OpenProject("SOURCE");
            db.SaveCopyAs("COPY", 9);
        },
        [&](bool returned) {
            // The copy has its name only when whole.
            const bool there = DirExists(ProjectPath("COPY"));
            ExpectOnlyProjects(there ? std::vector<std::string>{"COPY", "SOURCE"} : std::vector<std::string>{"SOURCE"});
            EXPECT_TRUE(there || !returned);
            if (there) {
                ++whole;
                EXPECT_EQ(Records("COPY"), copied);
            }
            EXPECT_EQ(Records("SOURCE"), source);
        });
    EXPECT_GT(whole, 0);
}

// What an earlier stop left beside a project: an old folder set aside goes
// back when its project's name is free, any other leftover goes; each is
// said; one another program holds is left alone.
TEST_F(WholeFolderTest, TheNextStartPutsBackOrClearsAwayWhatAStoppedCommandLeft)
{
    MakeProject("OLD", 0x30);
    MakeProject("NEW", 0x40);
    const Tables old = Records("OLD");
    const Tables made = Records("NEW");
    const std::string dbase = program_ + "/DBASE";
    namespace fs = std::filesystem;
    struct Folder {
        std::string name;
        const char* from;  // which project's files
        const char* mark;  // the command's mark in it, none when empty
    };
    const struct {
        const char* what;
        std::vector<Folder> folders;
        bool targetIsOld;  // else the new one, or none when "P" is not among them
        const char* said;
    } cases[] = {
        {"the old folder aside, the new one never in place",
         {{".P.old", "OLD", "replaced"}, {".P.new", "NEW", "made"}}, true, "put back"},
        {"the old folder aside alone", {{".P.old", "OLD", "replaced"}}, true, "put back"},
        {"the new one in place, the old aside", {{"P", "NEW", "made"}, {".P.old", "OLD", "replaced"}}, false,
         "was removed"},
        {"exchanged, the old not yet removed", {{"P", "NEW", "made"}, {".P.new", "OLD", "replaced"}}, false,
         "was removed"},
        {"not yet exchanged", {{"P", "OLD", "replaced"}, {".P.new", "NEW", "made"}}, true, "was removed"},
        {"not yet marked as replaced", {{"P", "OLD", ""}, {".P.new", "NEW", "made"}}, true, "was removed"},
        {"a copy that never took its name", {{".P.new", "NEW", "made"}}, false, "no project has that name"},
        {"begun, not yet marked", {{".P.new-a1B2c3", nullptr, ""}}, false, "held nothing of a project"},
        {"begun and marked", {{".P.new-a1B2c3", nullptr, "made"}}, false, "held nothing of a project"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        for (const Folder& folder : c.folders) {
            const std::string path = dbase + "/" + folder.name;
            if (folder.from)
                fs::copy(ProjectPath(folder.from), path, fs::copy_options::recursive);
            else
                fs::create_directory(path);
            if (*folder.mark)
                Mark(path, "P", folder.mark);
        }
        const bool named = std::any_of(c.folders.begin(), c.folders.end(), [](const Folder& f) { return f.name == "P"; }) ||
                           std::any_of(c.folders.begin(), c.folders.end(), [](const Folder& f) { return f.name == ".P.old"; });
        HeardAnswers answers;
        adatabase::TidyLeftoverFolders();
        ASSERT_EQ(answers.Heard().size(), 1u);
        EXPECT_NE(answers.Heard()[0].text.find(c.said), std::string::npos) << answers.Heard()[0].text;
        ExpectOnlyProjects(named ? std::vector<std::string>{"NEW", "OLD", "P"} : std::vector<std::string>{"NEW", "OLD"});
        if (named) {
            EXPECT_EQ(Records("P"), c.targetIsOld ? old : made);
            // The project keeps no mark of a command that is over.
            EXPECT_FALSE(fs::exists(dbase + "/P/dtb-command.mark"));
        }
        RemoveDirTree(dbase + "/P");
    }
    {
        // A command another copy of the program runs holds its folders.
        fs::copy(ProjectPath("NEW"), dbase + "/.P.new", fs::copy_options::recursive);
        Mark(dbase + "/.P.new", "P", "made");
        const int held = ::open((dbase + "/.P.new").c_str(), O_RDONLY | O_DIRECTORY);
        ASSERT_EQ(::flock(held, LOCK_EX | LOCK_NB), 0);
        HeardAnswers answers;
        adatabase::TidyLeftoverFolders();
        EXPECT_TRUE(answers.Heard().empty());
        EXPECT_TRUE(DirExists(dbase + "/.P.new"));
        ::close(held);
    }
}

// Folders the engineer (or a backup or sync tool) keeps under a leftover's
// name are theirs: the start, the project list and a command's look beside
// its project leave every one as it is and say nothing, whether or not the
// project is there, a file in a folder's place, a whole project inside, a
// mark of another project or none whole. A command whose new folder would
// take such a name is refused with the word of which one is in the way.
TEST_F(WholeFolderTest, FoldersOfTheEngineersOwnUnderALeftoversNameAreLeftAsTheyAre)
{
    namespace fs = std::filesystem;
    MakeProject("SOURCE", 0x20);
    const std::string file = program_ + "/SOURCE.DTB";
    ASSERT_EQ(BuildDownloadImage(file, ProjectPath("SOURCE"), 14, std::vector<std::uint32_t>(15, 0)), 0);
    MakeProject("PUMP", 0x30);
    MakeProject("OTHER", 0x50);
    const std::string dbase = program_ + "/DBASE";
    const auto own = [](const std::string& folder, const std::string& name) {
        ASSERT_TRUE(MakeDir(folder));
        ASSERT_TRUE(WriteWholeFile(folder + "/" + name, "the engineer's " + name));
    };
    own(dbase + "/.PUMP.old", "notes.txt");
    own(dbase + "/.PUMP.new", "keep.txt");
    own(dbase + "/.TANK.old", "notes.txt");
    own(dbase + "/.TANK.new", "keep.txt");
    own(dbase + "/.PUMP.new-abcdef", "keep.txt");
    ASSERT_TRUE(WriteWholeFile(dbase + "/.VALVE.old", "a file"));
    ASSERT_TRUE(WriteWholeFile(dbase + "/.OTHER.new", "a file"));
    fs::copy(ProjectPath("OTHER"), dbase + "/.Q.new", fs::copy_options::recursive);
    fs::copy(ProjectPath("PUMP"), dbase + "/.Q.old", fs::copy_options::recursive);
    fs::copy(ProjectPath("OTHER"), dbase + "/.OTHER.old", fs::copy_options::recursive);
    fs::copy(ProjectPath("OTHER"), dbase + "/.MIXER.new", fs::copy_options::recursive);
    Mark(dbase + "/.MIXER.new", "TANK", "made");
    own(dbase + "/.MIXER.old", "dtb-command.mark");
    fs::create_directory_symlink(ProjectPath("OTHER"), dbase + "/.LINK.old");
    const std::map<std::string, std::string> before = TreeOf(dbase, true);

    for (const char* when : {"at a start or a project list", "beside PUMP", "beside TANK"}) {
        SCOPED_TRACE(when);
        HeardAnswers answers;
        if (when[0] == 'a')
            adatabase::TidyLeftoverFolders();
        else
            adatabase::TidyLeftoverFolders(ProjectPath(std::string(when).substr(7)), false);
        EXPECT_TRUE(answers.Heard().empty());
        ExpectSameTree(TreeOf(dbase, true), before);
    }

    const Tables pump = Records("PUMP");
    std::string problem;
    EXPECT_EQ(adatabase::ExtractImageInto("PUMP", file, &problem), kImageFileError);
    EXPECT_NE(problem.find("/DBASE/.PUMP.new: File exists"), std::string::npos) << problem;
    EXPECT_EQ(Records("PUMP"), pump);
    adatabase& db = _QSglobals.NewDatabase();
    ASSERT_EQ(db.OpenProject("SOURCE"), 1);
    EXPECT_EQ(db.SaveCopyAs("TANK", 14), 0);
    EXPECT_NE(db.GetOpenProblem().find("/DBASE/.TANK.new: File exists"), std::string::npos) << db.GetOpenProblem();
    _QSglobals.NewDatabase();
    ExpectSameTree(TreeOf(dbase, true), before);

    // With the name free, the command over the project leaves the
    // engineer's ".PUMP.old" as it was.
    RemoveDirTree(dbase + "/.PUMP.new");
    ASSERT_EQ(adatabase::ExtractImageInto("PUMP", file), 0);
    std::string notes;
    EXPECT_TRUE(ReadWholeFile(dbase + "/.PUMP.old/notes.txt", notes));
    EXPECT_EQ(notes, "the engineer's notes.txt");
    EXPECT_FALSE(fs::exists(ProjectPath("PUMP") + "/dtb-command.mark"));
}

// Where the file system exchanges two folders' names, Open DTB File puts
// its folder in place by that exchange. Where it cannot (an overlay file
// system answers EXDEV), the old folder is set aside and the new one takes
// its name; a step of that which fails is undone: the command is not done
// and says the system's word, or is done with the new folder in its place,
// never answered done with no project under the name.
TEST_F(WholeFolderTest, TheFoldersExchangeIsUsedWhereOfferedAndItsFallbackUndoesAFailedStep)
{
    MakeProject("SOURCE", 0x20);
    const std::string file = program_ + "/SOURCE.DTB";
    ASSERT_EQ(BuildDownloadImage(file, ProjectPath("SOURCE"), 14, std::vector<std::uint32_t>(15, 0)), 0);
    const std::uint8_t fromFile = Records("SOURCE").at({kTableAnalogTags, 5}).back();
    const std::string dbase = program_ + "/DBASE";
    const auto fromTheFile = [&](const std::string& name) {
        return Records(name).at({kTableAnalogTags, 5}).back() == fromFile;
    };

    for (const int answer : {EXDEV, EINVAL, ENOSYS, ENOTSUP}) {
        SCOPED_TRACE("the exchange answered " + std::to_string(answer));
        MakeProject("TARGET", 0x70);
        FileFaults::AnswerExchange(answer);
        const int exchanges = FileFaults::ExchangesDone();
        std::string problem;
        EXPECT_EQ(adatabase::ExtractImageInto("TARGET", file, &problem), 0) << problem;
        EXPECT_EQ(FileFaults::ExchangesDone(), exchanges);
        FileFaults::Reset();
        ExpectOnlyProjects({"SOURCE", "TARGET"});
        EXPECT_TRUE(fromTheFile("TARGET"));
    }

    // How many syncs the command makes: the last is of the "DBASE" folder's
    // names, after the new folder took its name.
    MakeProject("TARGET", 0x70);
    FileFaults::AnswerExchange(EXDEV);
    FileFaults::FailSync(0);
    ASSERT_EQ(adatabase::ExtractImageInto("TARGET", file), 0);
    const int syncs = FileFaults::SyncsCounted();
    FileFaults::Reset();
    const struct {
        const char* what;
        int renamingOntoProject;  // which renaming onto the project's name fails
        bool syncFails;
        bool done;
    } cases[] = {
        {"the new folder cannot take the name", 1, false, false},
        {"the names cannot be synced, then the old folder cannot take its name back", 2, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        MakeProject("TARGET", 0x70);
        const Tables old = Records("TARGET");
        FileFaults::AnswerExchange(EXDEV);
        FileFaults::FailRenameOnto(ProjectPath("TARGET"), ENOSPC, c.renamingOntoProject);
        if (c.syncFails)
            FileFaults::FailSync(syncs);
        std::string problem;
        const int result = adatabase::ExtractImageInto("TARGET", file, &problem);
        FileFaults::Reset();
        ASSERT_TRUE(DirExists(ProjectPath("TARGET")));
        if (c.done) {
            EXPECT_EQ(result, 0);
            EXPECT_TRUE(fromTheFile("TARGET"));
        } else {
            EXPECT_EQ(result, kImageFileError);
            EXPECT_NE(problem.find("No space left on device"), std::string::npos) << problem;
            EXPECT_EQ(Records("TARGET"), old);
        }
        // What the next start finds beside it keeps the project as it is.
        const Tables now = Records("TARGET");
        HeardAnswers answers;
        adatabase::TidyLeftoverFolders();
        ExpectOnlyProjects({"SOURCE", "TARGET"});
        EXPECT_EQ(Records("TARGET"), now);
    }

    // The exchange itself, where the file system offers it (asked of the
    // system, not of the layer under test).
    ASSERT_TRUE(MakeDir(program_ + "/DBASE/a") && MakeDir(program_ + "/DBASE/b"));
    const bool offered = ::renameat2(AT_FDCWD, (program_ + "/DBASE/a").c_str(), AT_FDCWD,
                                     (program_ + "/DBASE/b").c_str(), RENAME_EXCHANGE) == 0;
    RemoveDirTree(program_ + "/DBASE/a");
    RemoveDirTree(program_ + "/DBASE/b");
    if (!offered)
        GTEST_SKIP() << "this file system cannot exchange two folders' names";
    MakeProject("TARGET", 0x70);
    const int exchanges = FileFaults::ExchangesDone();
    ASSERT_EQ(adatabase::ExtractImageInto("TARGET", file), 0);
    EXPECT_EQ(FileFaults::ExchangesDone(), exchanges + 1);
    EXPECT_TRUE(fromTheFile("TARGET"));
}

// A kill at any change of Open DTB File on a file system that cannot
// exchange two names: the old folder set aside is put back, or the new one
// is whole in its place.
TEST_F(WholeFolderTest, AKillInOpenDtbFileWithoutTheExchangeLeavesTheProjectAsItWasOrWholeAsMade)
{
    MakeProject("SOURCE", 0x20);
    const std::string file = program_ + "/SOURCE.DTB";
    ASSERT_EQ(BuildDownloadImage(file, ProjectPath("SOURCE"), 14, std::vector<std::uint32_t>(15, 0)), 0);
    MakeProject("TARGET", 0x70);
    const Tables old = Records("TARGET");
    const std::uint8_t fromFile = Records("SOURCE").at({kTableAnalogTags, 5}).back();
    int asMade = 0;
    EveryKill(
        [&] {
            FileFaults::AnswerExchange(EXDEV);
            adatabase::ExtractImageInto("TARGET", file);
        },
        [&](bool returned) {
            ExpectOnlyProjects({"SOURCE", "TARGET"});
            const Tables found = Records("TARGET");
            const bool made = found.at({kTableAnalogTags, 5}).back() == fromFile;
            EXPECT_TRUE(found == old || made);
            EXPECT_TRUE(made || !returned);
            asMade += made;
        });
    EXPECT_GT(asMade, 2);
}

// A link in the project's folder is copied as a link by Open DTB File,
// never followed: a link to a folder outside, one to the folder that holds
// it, one to a file outside and one to nothing stay links to what they
// named, and nothing outside is read into the project or changed.
TEST_F(WholeFolderTest, OpenDtbFileCopiesALinkAsALink)
{
    namespace fs = std::filesystem;
    MakeProject("SOURCE", 0x20);
    const std::string file = program_ + "/SOURCE.DTB";
    ASSERT_EQ(BuildDownloadImage(file, ProjectPath("SOURCE"), 14, std::vector<std::uint32_t>(15, 0)), 0);
    MakeProject("TARGET", 0x70);
    const std::string outside = program_ + "/outside";
    ASSERT_TRUE(MakeDir(outside + "/deep"));
    ASSERT_TRUE(WriteWholeFile(outside + "/deep/big.txt", std::string(5000, 'x')));
    const std::map<std::string, std::string> outsideBefore = TreeOf(outside);
    const std::string target = ProjectPath("TARGET");
    fs::create_directory_symlink(outside, target + "/Elsewhere");
    fs::create_directory_symlink(".", target + "/Self");
    fs::create_symlink(outside + "/deep/big.txt", target + "/big.txt");
    fs::create_symlink("missing.txt", target + "/Nothing");
    ASSERT_EQ(adatabase::ExtractImageInto("TARGET", file), 0);
    const struct {
        const char* link;
        std::string to;
    } links[] = {{"Elsewhere", outside}, {"Self", "."}, {"big.txt", outside + "/deep/big.txt"}, {"Nothing", "missing.txt"}};
    for (const auto& l : links) {
        SCOPED_TRACE(l.link);
        ASSERT_TRUE(fs::is_symlink(target + "/" + l.link));
        EXPECT_EQ(fs::read_symlink(target + "/" + l.link).string(), l.to);
    }
    ExpectSameTree(TreeOf(outside), outsideBefore);
    ExpectOnlyProjects({"SOURCE", "TARGET"});
}

// The project's folder is marked before it is set aside: a link under the
// mark's name there, to a file outside or to a name outside that nothing
// has yet, is not written through. The command is refused naming the mark,
// and the project and what is outside stay as they were.
TEST_F(WholeFolderTest, OpenDtbFileWritesNoMarkThroughALink)
{
    namespace fs = std::filesystem;
    MakeProject("SOURCE", 0x20);
    const std::string file = program_ + "/SOURCE.DTB";
    ASSERT_EQ(BuildDownloadImage(file, ProjectPath("SOURCE"), 14, std::vector<std::uint32_t>(15, 0)), 0);
    MakeProject("TARGET", 0x70);
    const std::string outside = program_ + "/outside";
    ASSERT_TRUE(MakeDir(outside));
    ASSERT_TRUE(WriteWholeFile(outside + "/notes.txt", std::string(5000, 'x')));
    const std::string target = ProjectPath("TARGET");
    for (const std::string& to : {outside + "/notes.txt", outside + "/none.txt"}) {
        SCOPED_TRACE(to);
        fs::remove(target + "/dtb-command.mark");
        fs::create_symlink(to, target + "/dtb-command.mark");
        const std::map<std::string, std::string> outsideBefore = TreeOf(outside);
        const std::map<std::string, std::string> targetBefore = TreeOf(target);
        std::string problem;
        EXPECT_EQ(adatabase::ExtractImageInto("TARGET", file, &problem), kImageFileError);
        EXPECT_NE(problem.find("TARGET/dtb-command.mark"), std::string::npos) << problem;
        ExpectSameTree(TreeOf(outside), outsideBefore);
        ExpectSameTree(TreeOf(target), targetBefore);
        ExpectOnlyProjects({"SOURCE", "TARGET"});
    }
}

}  // namespace
