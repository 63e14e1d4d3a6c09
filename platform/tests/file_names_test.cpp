// Names outside ASCII: the programs carry them in Latin-1, the file system
// names them in UTF-8, and every name the programs hand down comes back as
// it went, whatever its bytes look like. Folders made by hand or by an older
// build in Latin-1 bytes still open, unless a UTF-8 folder has their name.
#include "platform/base/file_names.h"
#include "platform/base/files.h"
#include "platform/base/paths.h"
#include "platform/tests/scoped_env.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

// "GRüé" as the programs carry it, and as the file system names it.
const std::string kLatin1 = "GR\xFC\xE9";
const std::string kUtf8 = "GR\xC3\xBC\xC3\xA9";

class FileNamesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        char tmpl[] = "/tmp/plv-names-XXXXXX";
        dir_ = ::mkdtemp(tmpl);
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }

    // The entries of a folder as the system lists them, past the layer.
    std::vector<std::string> SystemEntries(const std::string& folder)
    {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(folder))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
    static std::string Contents(const std::string& file)
    {
        std::string contents;
        return ReadWholeFile(file, contents) ? contents : "<unreadable>";
    }
    static std::string DiskContents(const std::string& file)
    {
        std::ifstream in(file, std::ios::binary);
        return in ? std::string(std::istreambuf_iterator<char>(in), {}) : "<missing>";
    }

    std::string dir_;
};

// Each name as the programs carry it and its folder on disk, written out by
// hand: every byte from 0x80 up is one Latin-1 character, also where the
// bytes would read as UTF-8.
struct NameCase {
    const char* what;
    std::string program;
    std::string disk;
};
const NameCase kNames[] = {
    {"ASCII", "LINE1", "LINE1"},
    {"e acute in Latin-1", "P\xE9", "P\xC3\xA9"},
    {"A tilde and copyright, the bytes of UTF-8 e acute", "\xC3\xA9", "\xC3\x83\xC2\xA9"},
    {"A circumflex, degree, C", "\xC2\xB0" "C", "\xC3\x82\xC2\xB0" "C"},
    {"valid in both readings", "\xC3\xA4\xC3\xB6x", "\xC3\x83\xC2\xA4\xC3\x83\xC2\xB6x"},
    {"the UTF-8 of a character beyond Latin-1 (Omega)", "\xCE\xA9", "\xC3\x8E\xC2\xA9"},
};

TEST_F(FileNamesTest, EveryNameIsMadeInUtf8AndComesBackAsItWent)
{
    for (const NameCase& c : kNames) {
        SCOPED_TRACE(c.what);
        const std::string folder = dir_ + "\\DBASE\\" + c.program;
        ASSERT_TRUE(MakeDir(folder));
        ASSERT_TRUE(WriteWholeFile(folder + "\\dtb-08.db3", "made"));
        EXPECT_EQ(SystemEntries(dir_ + "/DBASE"), std::vector<std::string>{c.disk});
        EXPECT_EQ(ListDir(dir_ + "/DBASE"), std::vector<std::string>{c.program});
        EXPECT_EQ(ListDir(dir_ + "/DBASE", c.program), std::vector<std::string>{c.program});
        EXPECT_EQ(ResolvePath(folder + "\\DTB-08.DB3"), dir_ + "/DBASE/" + c.disk + "/dtb-08.db3");
        EXPECT_EQ(ResolveProgramPath(folder + "\\DTB-08.DB3"), dir_ + "/DBASE/" + c.program + "/dtb-08.db3");

        // Opened and saved by the listed name, the spelling the layer gives
        // back included; nothing is made beside the folder.
        const std::string listed = dir_ + "/DBASE/" + ListDir(dir_ + "/DBASE").front();
        EXPECT_TRUE(DirExists(listed));
        EXPECT_EQ(Contents(listed + "/dtb-08.db3"), "made");
        ASSERT_TRUE(ReplaceWholeFile(ResolveProgramPath(listed + "/DTB-08.DB3"), "saved"));
        const FolderNames names(listed);
        EXPECT_EQ(Contents(names.Find("DTB-08.DB3")), "saved");
        EXPECT_EQ(DiskContents(dir_ + "/DBASE/" + c.disk + "/dtb-08.db3"), "saved");
        EXPECT_EQ(SystemEntries(dir_ + "/DBASE/" + c.disk), std::vector<std::string>{"dtb-08.db3"});
        EXPECT_EQ(SystemEntries(dir_ + "/DBASE"), std::vector<std::string>{c.disk});

        ASSERT_TRUE(FileRename(listed, listed + "2"));
        EXPECT_EQ(SystemEntries(dir_ + "/DBASE"), std::vector<std::string>{c.disk + "2"});
        EXPECT_EQ(ListDir(dir_ + "/DBASE"), std::vector<std::string>{c.program + "2"});
        EXPECT_TRUE(RemoveDirTree(listed + "2"));
        EXPECT_TRUE(SystemEntries(dir_ + "/DBASE").empty());
    }
}

TEST_F(FileNamesTest, AFolderOpensByTheOtherCaseOfItsLetters)
{
    ASSERT_TRUE(MakeDir(dir_ + "/" + kLatin1));
    ASSERT_TRUE(WriteWholeFile(dir_ + "/" + kLatin1 + "/a.db3", "x"));
    EXPECT_EQ(Contents(dir_ + "/gr\xDC\xC9/A.DB3"), "x");
    EXPECT_EQ(ResolveProgramPath(dir_ + "/gr\xDC\xC9/A.DB3"), dir_ + "/" + kLatin1 + "/a.db3");
    // The UTF-8 bytes of the name are another name: the folder "GRÃ¼Ã©".
    EXPECT_FALSE(DirExists(dir_ + "/" + kUtf8));
}

TEST_F(FileNamesTest, OneEntryPerNameWhenALatin1FolderHasAUtf8Twin)
{
    // "Pé" twice: once in Latin-1 bytes (an older build), once in UTF-8.
    const std::string latin1Folder = dir_ + "/DBASE/P\xE9";
    const std::string utf8Folder = dir_ + "/DBASE/P\xC3\xA9";
    std::filesystem::create_directories(latin1Folder);
    std::filesystem::create_directories(utf8Folder);
    std::ofstream(latin1Folder + "/a.db3") << "old";
    std::ofstream(utf8Folder + "/a.db3") << "new";

    EXPECT_EQ(ListDir(dir_ + "/DBASE"), std::vector<std::string>{"P\xE9"});
    EXPECT_EQ(ListDir(dir_ + "/DBASE", "p*"), std::vector<std::string>{"P\xE9"});
    // The UTF-8 folder is the one opened, by the name and by its other case.
    for (const std::string& name : {std::string("P\xE9"), std::string("p\xC9")}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(Contents(dir_ + "/DBASE/" + name + "/a.db3"), "new");
        EXPECT_EQ(ResolvePath(dir_ + "/DBASE/" + name), utf8Folder);
        EXPECT_EQ(FolderNames(dir_ + "/DBASE").Find(name), dir_ + "/DBASE/P\xE9");
    }
    ASSERT_TRUE(WriteWholeFile(dir_ + "/DBASE/p\xC9/b.db3", "saved"));
    EXPECT_EQ(DiskContents(utf8Folder + "/b.db3"), "saved");
    EXPECT_EQ(SystemEntries(latin1Folder), std::vector<std::string>{"a.db3"}) << "the Latin-1 folder is left alone";

    // Renamed and deleted: the UTF-8 folder goes, the Latin-1 one stays as it was.
    ASSERT_TRUE(FileRename(dir_ + "/DBASE/P\xE9", dir_ + "/DBASE/Q"));
    EXPECT_EQ(SystemEntries(dir_ + "/DBASE"), (std::vector<std::string>{"P\xE9", "Q"}));
    EXPECT_TRUE(RemoveDirTree(dir_ + "/DBASE/Q"));
    EXPECT_EQ(DiskContents(latin1Folder + "/a.db3"), "old");

    // Without its twin the Latin-1 folder is an existing project: it lists
    // and opens where it is, and what is saved into it stays in it.
    EXPECT_EQ(ListDir(dir_ + "/DBASE"), std::vector<std::string>{"P\xE9"});
    EXPECT_EQ(Contents(dir_ + "/DBASE/p\xC9/A.DB3"), "old");
    ASSERT_TRUE(ReplaceWholeFile(dir_ + "/DBASE/P\xE9/a.db3", "kept"));
    EXPECT_EQ(DiskContents(latin1Folder + "/a.db3"), "kept");
    EXPECT_EQ(SystemEntries(dir_ + "/DBASE"), std::vector<std::string>{"P\xE9"}) << "no twin was made";
    EXPECT_TRUE(RemoveDirTree(dir_ + "/DBASE/P\xE9"));
    EXPECT_TRUE(SystemEntries(dir_ + "/DBASE").empty());
}

TEST_F(FileNamesTest, AFolderNamedBeyondLatin1IsNeitherListedNorOpened)
{
    const std::string cyrillic = "\xD0\x9F\xD0\xBB\xD0\xB0\xD0\xBD";  // "План", made by hand
    std::filesystem::create_directories(dir_ + "/" + cyrillic);
    std::ofstream(dir_ + "/" + cyrillic + "/a.db3") << "by hand";
    EXPECT_TRUE(ListDir(dir_).empty());
    EXPECT_FALSE(FileExists(dir_ + "/" + cyrillic + "/a.db3"));
    // Its bytes as a name of the programs make a folder of their own.
    ASSERT_TRUE(MakeDir(dir_ + "/" + cyrillic));
    ASSERT_TRUE(WriteWholeFile(dir_ + "/" + cyrillic + "/a.db3", "program"));
    EXPECT_EQ(DiskContents(dir_ + "/" + cyrillic + "/a.db3"), "by hand");
    EXPECT_EQ(ListDir(dir_), std::vector<std::string>{cyrillic});
    EXPECT_EQ(SystemEntries(dir_).size(), 2u);
}

TEST_F(FileNamesTest, AProgramFolderNamedBeyondLatin1IsReachedAsTheSystemNamesIt)
{
    const std::string system = dir_ + "/\xD0\x9F\xD0\xBB\xD0\xB0\xD0\xBD";  // "План"
    std::filesystem::create_directories(system);
    ScopedEnv programDir("PLV_PROGRAM_DIR", system.c_str());
    const std::string program = ProgramFolder();
    EXPECT_EQ(program, dir_ + "/????");
    ASSERT_TRUE(MakeDir(ProgramPath("\\DBASE\\" + kLatin1)));
    ASSERT_TRUE(WriteWholeFile(ProgramPath("\\DBASE\\" + kLatin1 + "\\a.db3"), "x"));
    EXPECT_EQ(DiskContents(system + "/DBASE/" + kUtf8 + "/a.db3"), "x");
    EXPECT_EQ(ListDir(ProgramPath("DBASE")), std::vector<std::string>{kLatin1});
    EXPECT_EQ(ResolvePath(program), system);
    EXPECT_EQ(ResolveProgramPath(ProgramPath("dbase")), program + "/DBASE");
    EXPECT_EQ(SystemEntries(dir_).size(), 1u) << "nothing was made in the programs' spelling";
}

TEST_F(FileNamesTest, BytesThatAreNotUtf8AreTakenAsLatin1)
{
    // Each is a name as the programs carry it and its folder on disk.
    const struct {
        std::string programs;
        std::string system;
    } cases[] = {
        {"PLAIN", "PLAIN"},
        {"\xC3\xA9t\xE9", "\xC3\x83\xC2\xA9t\xC3\xA9"},  // not UTF-8 as a whole: every byte is a character
        {"\xE9\x80", "\xC3\xA9\xC2\x80"},                // a lead byte without its follower
        {"\xC0\xAF", "\xC3\x80\xC2\xAF"},                // an overlong slash is no slash
        {"\xED\xA0\x80", "\xC3\xAD\xC2\xA0\xC2\x80"},    // a surrogate
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.system);
        ASSERT_TRUE(MakeDir(dir_ + "/" + c.programs));
        EXPECT_TRUE(std::filesystem::is_directory(dir_ + "/" + c.system));
        EXPECT_EQ(ListDir(dir_, c.programs), std::vector<std::string>{c.programs});
        std::filesystem::remove(dir_ + "/" + c.system);
    }
}

}  // namespace
