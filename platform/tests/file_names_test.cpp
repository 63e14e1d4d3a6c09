// Names outside ASCII: the programs carry them in Latin-1, the file system
// names them in UTF-8. A folder the programs make shows its name in a file
// manager, a folder made by hand opens, and one made in Latin-1 bytes (by an
// older build, or copied from elsewhere) is still found.
#include "platform/base/files.h"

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

    std::string dir_;
};

TEST_F(FileNamesTest, AFolderMadeByTheProgramsIsNamedInUtf8AndListsBackInLatin1)
{
    ASSERT_TRUE(MakeDir(dir_ + "\\DBASE\\" + kLatin1));
    ASSERT_TRUE(WriteWholeFile(dir_ + "\\DBASE\\" + kLatin1 + "\\dtb-08.db3", "records"));
    EXPECT_EQ(SystemEntries(dir_ + "/DBASE"), std::vector<std::string>{kUtf8});
    EXPECT_EQ(ListDir(dir_ + "/DBASE"), std::vector<std::string>{kLatin1});
    EXPECT_EQ(ListDir(dir_ + "/DBASE", "gr*"), std::vector<std::string>{kLatin1});
    EXPECT_EQ(ResolvePath(dir_ + "/DBASE/" + kLatin1 + "/DTB-08.DB3"), dir_ + "/DBASE/" + kUtf8 + "/dtb-08.db3");

    // A resolved path resolves to itself; the folder opens by either spelling
    // and by the other case of its accented letters ("grÜÉ").
    const std::string resolved = ResolvePath(dir_ + "/DBASE/" + kLatin1);
    EXPECT_EQ(ResolvePath(resolved), resolved);
    std::string contents;
    for (const std::string& name : {kLatin1, kUtf8, std::string("gr\xDC\xC9")}) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(DirExists(dir_ + "/DBASE/" + name));
        EXPECT_TRUE(ReadWholeFile(dir_ + "/DBASE/" + name + "/dtb-08.db3", contents));
        EXPECT_EQ(contents, "records");
    }
    // Renamed and removed by the programs' name.
    ASSERT_TRUE(FileRename(dir_ + "/DBASE/" + kLatin1, dir_ + "/DBASE/" + kLatin1 + "2"));
    EXPECT_EQ(SystemEntries(dir_ + "/DBASE"), std::vector<std::string>{kUtf8 + "2"});
    EXPECT_TRUE(RemoveDirTree(dir_ + "/DBASE/" + kLatin1 + "2"));
    EXPECT_TRUE(SystemEntries(dir_ + "/DBASE").empty());
}

TEST_F(FileNamesTest, FoldersMadeByHandOpen)
{
    // In UTF-8 (a file manager), in Latin-1 bytes (an older build), and with
    // a character Latin-1 has not, which lists and opens as it is.
    const std::string cyrillic = "\xD0\x9F\xD0\xBB\xD0\xB0\xD0\xBD";  // "План"
    for (const std::string& name : {kUtf8, std::string("OLD\xE9"), cyrillic})
        std::filesystem::create_directories(dir_ + "/DBASE/" + name);
    std::ofstream(dir_ + "/DBASE/" + kUtf8 + "/a.db3") << "utf8";
    std::ofstream(dir_ + "/DBASE/OLD\xE9/a.db3") << "latin1";
    std::ofstream(dir_ + "/DBASE/" + cyrillic + "/a.db3") << "cyrillic";

    const std::vector<std::string> listed = ListDir(dir_ + "/DBASE");
    EXPECT_EQ(listed, (std::vector<std::string>{kLatin1, "OLD\xE9", cyrillic}));
    const std::vector<std::string> expected = {"utf8", "latin1", "cyrillic"};
    for (std::size_t i = 0; i < listed.size(); ++i) {
        std::string contents;
        EXPECT_TRUE(ReadWholeFile(dir_ + "\\dbase\\" + listed[i] + "\\A.DB3", contents)) << listed[i];
        EXPECT_EQ(contents, expected[i]);
    }
    // A file written into the folder in Latin-1 bytes stays in it: no twin
    // folder in UTF-8 is made beside it.
    ASSERT_TRUE(WriteWholeFile(dir_ + "/DBASE/OLD\xE9/b.db3", "new"));
    EXPECT_TRUE(std::filesystem::exists(dir_ + "/DBASE/OLD\xE9/b.db3"));
    EXPECT_EQ(SystemEntries(dir_ + "/DBASE").size(), 3u);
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
