/*
 * Tests the profile layer that reads and edits sectioned settings files: strings, integers,
 * deleting keys and sections, durable writes, snapshots and the one-section TProfile wrapper. The
 * fixture points PLV_PROFILE_DIR and PLV_PROGRAM_DIR at two folders inside a temporary folder. A
 * bare file name is read from the profile folder, or else from the program folder, and every write
 * lands in the profile folder. FileFaults spoils chosen writes and syncs to show that a failed
 * edit leaves the file as it was, and the fixture resets it after each test.
 */
#include "platform/base/profile.h"

#include "platform/base/file_sync.h"
#include "platform/base/files.h"
#include "platform/tests/scoped_env.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>

namespace {

class ProfileTest : public ::testing::Test {
protected:
    // Members are built in declaration order, so tmp_ exists before the two ScopedEnv members ask
    // for its Path; in reverse order, the variables are restored before the folder goes.
    ProfileTest()
        : profileEnv_("PLV_PROFILE_DIR", (tmp_.Path() + "/windows").c_str()),
          programEnv_("PLV_PROGRAM_DIR", (tmp_.Path() + "/program").c_str())
    {
        // The results are not checked, but later writes into ProfileDir() need the folder to
        // exist.
        MakeDir(ProfileDir());
        MakeDir(ProgramDir());
    }
    // A fault armed by a test that stopped early must not spoil the next test's writes.
    ~ProfileTest() override { FileFaults::Reset(); }

    std::string ProfileDir() const { return tmp_.Path() + "/windows"; }
    std::string ProgramDir() const { return tmp_.Path() + "/program"; }
    // EXPECT rather than ASSERT: a missing file is reported and yields empty text, so the caller's
    // comparison fails as well.
    std::string Contents(const std::string& path) const
    {
        std::string text;
        EXPECT_TRUE(ReadWholeFile(path, text)) << path;
        return text;
    }

    TempFolder tmp_;
    ScopedEnv profileEnv_;
    ScopedEnv programEnv_;
};

// A file as a person leaves it: comments, odd spacing, mixed case, a second
// section of the same name, and a value line without '='.
const char kSettings[] =
    "; settings of the configuration program\n"
    "[APP]\n"
    "FrameX = 120\n"
    "  framey=-1\n"
    "Name=  spaced value  \n"
    "Quoted=\"  kept blanks  \"\n"
    "Long=ABCDEFGHIJKLMNOP\n"
    "Junk=abc\n"
    "Partial=12abc\n"
    "Plus= +5\n"
    "Big=99999999999\n"
    "Small=-99999999999\n"
    "Empty=\n"
    "Dash=-\n"
    "NoEquals\n"
    ";Commented=1\n"
    "[ Positions ]\n"
    "100X=5\n"
    "[app]\n"
    "Second=dup\n";

// Size counts the closing NUL. "Long" with size 3 copies "AB" and returns 2, and size 1 copies
// only the NUL. Unquoted values are trimmed, quoted ones lose their quotes but keep their blanks,
// and a null default reads as empty.
TEST_F(ProfileTest, ReadsStringsAsTheSystemDoes)
{
    ASSERT_TRUE(WriteWholeFile(ProfileDir() + "/PLINTVLR.INI", kSettings));
    struct Case {
        const char* file;
        const char* section;
        const char* key;
        const char* defaultText;
        int size;
        const char* text;
    };
    // "positions" finds "[ Positions ]" because blanks inside the brackets and the case are
    // ignored. "Second" is found in the later "[app]" section, so both sections of that name are
    // searched.
    const Case cases[] = {
        {"PLINTVLR.INI", "APP", "FrameX", "", 80, "120"},
        {"plintvlr.ini", "app", "FRAMEY", "", 80, "-1"},
        {"PLINTVLR.INI", "APP", "Name", "", 80, "spaced value"},
        {"PLINTVLR.INI", "APP", "Quoted", "", 80, "  kept blanks  "},
        {"PLINTVLR.INI", "APP", "Long", "", 3, "AB"},
        {"PLINTVLR.INI", "APP", "Long", "", 10, "ABCDEFGHI"},
        {"PLINTVLR.INI", "APP", "Long", "", 1, ""},
        {"PLINTVLR.INI", "APP", "Empty", "OFF", 10, ""},
        {"PLINTVLR.INI", "APP", "BitToTags", "OFF", 10, "OFF"},
        {"PLINTVLR.INI", "APP", "BitToTags", "DEFAULT", 3, "DE"},
        {"PLINTVLR.INI", "APP", "BitToTags", nullptr, 10, ""},
        {"PLINTVLR.INI", "APP", "NoEquals", "x", 10, "x"},
        {"PLINTVLR.INI", "APP", "Commented", "x", 10, "x"},
        {"PLINTVLR.INI", "positions", "100x", "", 10, "5"},
        {"PLINTVLR.INI", "APP", "Second", "", 10, "dup"},
        {"PLINTVLR.INI", "TRANSFER", "Baud", "8", 5, "8"},
        {"MISSING.INI", "APP", "FrameX", "none", 10, "none"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.section) + "/" + c.key + " size " + std::to_string(c.size));
        // At 100 bytes the buffer is larger than the biggest size (80), so buffer[c.size] is
        // always in range for the overrun check.
        char buffer[100];
        std::memset(buffer, '#', sizeof buffer);
        int n = GetPrivateProfileString(c.section, c.key, c.defaultText, buffer, c.size, c.file);
        EXPECT_STREQ(buffer, c.text);
        EXPECT_EQ(n, static_cast<int>(std::strlen(c.text)));
        // The '#' fill shows that nothing was stored at index size or beyond.
        EXPECT_EQ(buffer[c.size], '#') << "wrote past the caller's size";
        // A snapshot of the file answers the same.
        std::memset(buffer, '#', sizeof buffer);
        EXPECT_EQ(ProfileSnapshot(c.file).GetString(c.section, c.key, c.defaultText, buffer, c.size), n);
        EXPECT_STREQ(buffer, c.text);
        EXPECT_EQ(buffer[c.size], '#') << "the snapshot wrote past the caller's size";
    }
    // With size 0, nothing is written, not even a NUL, and 0 is returned.
    char untouched[4] = "abc";
    EXPECT_EQ(GetPrivateProfileString("APP", "FrameX", "", untouched, 0, "PLINTVLR.INI"), 0);
    EXPECT_STREQ(untouched, "abc");
}

TEST_F(ProfileTest, ReadsIntegersAsTheSystemDoes)
{
    ASSERT_TRUE(WriteWholeFile(ProfileDir() + "/PLINTVLR.INI", kSettings));
    struct Case {
        const char* key;
        int defaultValue;
        int value;
    };
    // Out-of-range numbers clamp: 99999999999 gives INT_MAX. "12abc" reads its leading digits (12)
    // and " +5" gives 5. Values with no leading digit ("abc", "", "-", letters) give the default.
    const Case cases[] = {
        {"FrameX", 0, 120},          {"FrameY", 0, -1},          {"Partial", 0, 12},
        {"Plus", 0, 5},              {"Big", 0, INT_MAX},        {"Small", 0, INT_MIN},
        {"Junk", 7, 7},              {"Empty", 7, 7},            {"Dash", 7, 7},
        {"Long", 7, 7},              {"FrameZ", INT_MAX, INT_MAX},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        // GetInt on a snapshot must agree with the function that reads the file each time.
        EXPECT_EQ(GetPrivateProfileInt("APP", c.key, c.defaultValue, "PLINTVLR.INI"), c.value);
        EXPECT_EQ(ProfileSnapshot("PLINTVLR.INI").GetInt("APP", c.key, c.defaultValue), c.value);
    }
    EXPECT_EQ(GetPrivateProfileInt("APP", "FrameX", 3, "MISSING.INI"), 3);
}

TEST_F(ProfileTest, WritingCreatesFileSectionAndKey)
{
    // The first write creates both the file and the section.
    EXPECT_TRUE(WritePrivateProfileString("APP", "FrameX", "10", "PLINTVLR.INI"));
    EXPECT_TRUE(WritePrivateProfileString("APP", "FrameY", "20", "PLINTVLR.INI"));
    EXPECT_TRUE(WritePrivateProfileString("DATABASE", "DatabaseName", "LINE1", "PLINTVLR.INI"));
    // The match ignores case, so the existing "FrameX" line is rewritten in place and keeps its
    // spelling. A new section follows a blank line.
    EXPECT_TRUE(WritePrivateProfileString("app", "framex", "-1", "PLINTVLR.INI"));
    EXPECT_EQ(Contents(ProfileDir() + "/PLINTVLR.INI"),
              "[APP]\n"
              "FrameX=-1\n"
              "FrameY=20\n"
              "\n"
              "[DATABASE]\n"
              "DatabaseName=LINE1\n");
    EXPECT_EQ(GetPrivateProfileInt("APP", "FrameX", 0, "PLINTVLR.INI"), -1);
    // Writes never go to the program folder.
    EXPECT_FALSE(FileExists(ProgramDir() + "/PLINTVLR.INI"));
}

TEST_F(ProfileTest, EditsKeepWhatAPersonWrote)
{
    // CR LF line ends, a comment inside a section, blanks, and no end on the
    // last line.
    ASSERT_TRUE(WriteWholeFile(ProfileDir() + "/plintvlr.ini",
                               "; my notes\r\n"
                               "[App]\r\n"
                               "  FrameX = 5   ; left\r\n"
                               "; keep me\r\n"
                               "FrameY=6\r\n"
                               "\r\n"
                               "[Old]\r\n"
                               "A=1\r\n"
                               "; about B\r\n"
                               "B=2\r\n"
                               "[Last]\r\n"
                               "Z=9"));
    // The rewritten line drops its indentation, its blanks around '=' and its trailing "; left"
    // comment.
    EXPECT_TRUE(WritePrivateProfileString("APP", "FRAMEX", "7", "PLINTVLR.INI"));
    // A new key goes after the section's last key line, before the blank line that ends it, and
    // takes the file's CR LF ends.
    EXPECT_TRUE(WritePrivateProfileString("APP", "FrameW", "640", "PLINTVLR.INI"));
    // A null value deletes the key's line only; the comment above it stays.
    EXPECT_TRUE(WritePrivateProfileString("old", "b", nullptr, "PLINTVLR.INI"));
    // "Z=9" had no line end, so one is added before "Y=8" is appended.
    EXPECT_TRUE(WritePrivateProfileString("LAST", "Y", "8", "PLINTVLR.INI"));
    EXPECT_TRUE(WritePrivateProfileString("TRANSFER", "Port", "1", "PLINTVLR.INI"));
    // The file keeps its own name; no second file is made in another case.
    EXPECT_EQ(ListDir(ProfileDir()), std::vector<std::string>{"plintvlr.ini"});
    EXPECT_EQ(Contents(ProfileDir() + "/plintvlr.ini"),
              "; my notes\r\n"
              "[App]\r\n"
              "FrameX=7\r\n"
              "; keep me\r\n"
              "FrameY=6\r\n"
              "FrameW=640\r\n"
              "\r\n"
              "[Old]\r\n"
              "A=1\r\n"
              "; about B\r\n"
              "[Last]\r\n"
              "Z=9\r\n"
              "Y=8\r\n"
              "\r\n"
              "[TRANSFER]\r\n"
              "Port=1\r\n");

    // A null key removes the whole section, header and everything up to the next header, including
    // the "; about B" comment.
    EXPECT_TRUE(WritePrivateProfileString("Old", nullptr, nullptr, "PLINTVLR.INI"));
    EXPECT_EQ(Contents(ProfileDir() + "/plintvlr.ini"),
              "; my notes\r\n"
              "[App]\r\n"
              "FrameX=7\r\n"
              "; keep me\r\n"
              "FrameY=6\r\n"
              "FrameW=640\r\n"
              "\r\n"
              "[Last]\r\n"
              "Z=9\r\n"
              "Y=8\r\n"
              "\r\n"
              "[TRANSFER]\r\n"
              "Port=1\r\n");
}

TEST_F(ProfileTest, DeletingRemovesEveryOccurrenceAndCreatesNothing)
{
    ASSERT_TRUE(WriteWholeFile(ProfileDir() + "/PLINTVLR.INI", kSettings));
    // Deleting "Second" is checked by reading it back, which then returns the default 4.
    EXPECT_TRUE(WritePrivateProfileString("APP", "Second", nullptr, "PLINTVLR.INI"));
    EXPECT_EQ(GetPrivateProfileInt("APP", "Second", 4, "PLINTVLR.INI"), 4);
    // A null key removes every "[APP]" section whatever its case, so FrameX is gone while
    // [Positions] stays.
    EXPECT_TRUE(WritePrivateProfileString("APP", nullptr, nullptr, "PLINTVLR.INI"));
    EXPECT_EQ(GetPrivateProfileInt("APP", "FrameX", 4, "PLINTVLR.INI"), 4);
    EXPECT_EQ(GetPrivateProfileInt("Positions", "100X", 0, "PLINTVLR.INI"), 5);

    // Deleting from a file that does not exist succeeds and creates no file.
    EXPECT_TRUE(WritePrivateProfileString("APP", "FrameX", nullptr, "NEW.INI"));
    EXPECT_TRUE(WritePrivateProfileString("APP", nullptr, nullptr, "NEW.INI"));
    EXPECT_FALSE(FileExists(ProfileDir() + "/NEW.INI"));
}

// With no profile copy, the shipped file in the program folder answers, even for the name spelled
// "STYLES.CFG".
TEST_F(ProfileTest, ShippedDefaultsAreReadFromTheProgramFolderAndCopiedOnWrite)
{
    const std::string shipped =
        "[BW_BUTTONS]\n"
        "S0Bmps=a.bmp, b.bmp,c.bmp,d.bmp\n"
        "S0Centers=10,20,11,21\n";
    ASSERT_TRUE(WriteWholeFile(ProgramDir() + "/styles.cfg", shipped));
    char buffer[320];
    GetPrivateProfileString("BW_BUTTONS", "S0Centers", "", buffer, sizeof buffer, "STYLES.CFG");
    EXPECT_STREQ(buffer, "10,20,11,21");

    // The first write copies the whole shipped file into the profile folder and appends there,
    // leaving the program folder's copy unchanged.
    EXPECT_TRUE(WritePrivateProfileString("BW_BUTTONS", "S1Bmps", "e.bmp,f.bmp,g.bmp,h.bmp", "styles.cfg"));
    EXPECT_EQ(Contents(ProgramDir() + "/styles.cfg"), shipped);
    EXPECT_EQ(Contents(ProfileDir() + "/styles.cfg"), shipped + "S1Bmps=e.bmp,f.bmp,g.bmp,h.bmp\n");
    GetPrivateProfileString("BW_BUTTONS", "S0Bmps", "", buffer, sizeof buffer, "styles.cfg");
    EXPECT_STREQ(buffer, "a.bmp, b.bmp,c.bmp,d.bmp");

    // The profile folder's own copy wins from then on.
    EXPECT_TRUE(WritePrivateProfileString("BW_BUTTONS", "S0Centers", nullptr, "styles.cfg"));
    EXPECT_EQ(GetPrivateProfileString("BW_BUTTONS", "S0Centers", "", buffer, sizeof buffer, "styles.cfg"), 0);
}

TEST_F(ProfileTest, AFileGivenByPathIsUsedAsGiven)
{
    ASSERT_TRUE(MakeDir(tmp_.Path() + "/Hand"));
    ASSERT_TRUE(WriteWholeFile(ProgramDir() + "/QSTRANS.INI", "[File Locations]\nDatabaseName=WRONG\n"));
    // Backslashes and the wrong case still resolve to the existing "Hand" folder.
    const std::string path = tmp_.Path() + "\\hand\\QSTRANS.INI";
    char buffer[80];
    // The file named by the path does not exist, so the default " " is returned (length 1). The
    // program folder's QSTRANS.INI holding "WRONG" is not consulted for a path.
    EXPECT_EQ(GetPrivateProfileString("File Locations", "DatabaseName", " ", buffer, sizeof buffer, path.c_str()), 1);
    EXPECT_TRUE(WritePrivateProfileString("File Locations", "DatabaseName", "LINE1", path.c_str()));
    EXPECT_EQ(Contents(tmp_.Path() + "/Hand/QSTRANS.INI"), "[File Locations]\nDatabaseName=LINE1\n");
    EXPECT_FALSE(FileExists(ProfileDir() + "/QSTRANS.INI"));
}

TEST_F(ProfileTest, AFailedWriteLeavesTheFileAsItWas)
{
    ASSERT_TRUE(WriteWholeFile(ProfileDir() + "/PLINTVLR.INI", kSettings));
    // The first write is refused, then a short write of 10 bytes follows. Either way the call
    // fails, the old contents survive and no second file is left in the folder.
    FileFaults::FailWrite(1);
    EXPECT_FALSE(WritePrivateProfileString("APP", "FrameX", "1", "PLINTVLR.INI"));
    FileFaults::Reset();
    FileFaults::ShortWrite(1, 10);
    EXPECT_FALSE(WritePrivateProfileString("APP", "FrameX", "1", "PLINTVLR.INI"));
    FileFaults::Reset();
    EXPECT_EQ(Contents(ProfileDir() + "/PLINTVLR.INI"), kSettings);
    EXPECT_EQ(ListDir(ProfileDir()), std::vector<std::string>{"PLINTVLR.INI"});
}

// Keys written durably are one write, on the disk when it returns; a key
// the syntax cannot hold or a failed write leaves the file as it was.
TEST_F(ProfileTest, KeysWrittenDurablyAreOneWriteOnTheDisk)
{
    const std::string file = ProfileDir() + "/PLINTVLR.INI";
    ASSERT_TRUE(WriteWholeFile(file, kSettings));
    // Counting changes lets Unsynced tell whether the written bytes have been synced to the disk.
    FileFaults::CountChanges();
    ASSERT_TRUE(WritePrivateProfileKeysDurably("DATABASE", {{"DatabaseName", "PUMPS"}, {"DatabasePath", "/p/PUMPS"}},
                                               "PLINTVLR.INI"));
    // The durable write has synced the file before it returns.
    EXPECT_FALSE(FileFaults::Unsynced(file));
    char value[32] = {};
    GetPrivateProfileString("DATABASE", "DatabasePath", "", value, sizeof value, "PLINTVLR.INI");
    EXPECT_STREQ(value, "/p/PUMPS");
    EXPECT_EQ(GetPrivateProfileInt("APP", "FrameX", 0, "PLINTVLR.INI"), 120);
    const std::string written = Contents(file);
    FileFaults::Reset();

    // One key the syntax cannot hold refuses the whole batch, so DatabaseName keeps "PUMPS".
    EXPECT_FALSE(WritePrivateProfileKeysDurably("DATABASE", {{"DatabaseName", "OTHER"}, {"Bad=Key", "x"}},
                                                "PLINTVLR.INI"));
    FileFaults::FailWrite(1);
    EXPECT_FALSE(WritePrivateProfileKeysDurably("DATABASE", {{"DatabaseName", "OTHER"}}, "PLINTVLR.INI"));
    FileFaults::Reset();
    // A failed sync also fails the call, and the file still holds what the good write left.
    FileFaults::FailSync(1);
    EXPECT_FALSE(WritePrivateProfileKeysDurably("DATABASE", {{"DatabaseName", "OTHER"}}, "PLINTVLR.INI"));
    FileFaults::Reset();
    EXPECT_EQ(Contents(file), written);
    EXPECT_EQ(ListDir(ProfileDir()), std::vector<std::string>{"PLINTVLR.INI"});
}

TEST_F(ProfileTest, NamesTheSyntaxCannotHoldAreRefusedAndValuesStayOnTheirLine)
{
    ASSERT_TRUE(WriteWholeFile(ProfileDir() + "/PLINTVLR.INI", "[APP]\nA=1\n"));
    // The key, section and file names refused here are: a key containing '=' or a line break,
    // starting with ';', or empty; a section with ']' or empty; and an empty or null file name.
    EXPECT_FALSE(WritePrivateProfileString("APP", "B=C", "1", "PLINTVLR.INI"));
    EXPECT_FALSE(WritePrivateProfileString("APP", "B\nC", "1", "PLINTVLR.INI"));
    EXPECT_FALSE(WritePrivateProfileString("APP", ";B", "1", "PLINTVLR.INI"));
    EXPECT_FALSE(WritePrivateProfileString("APP", "", "1", "PLINTVLR.INI"));
    EXPECT_FALSE(WritePrivateProfileString("A]P", "B", "1", "PLINTVLR.INI"));
    EXPECT_FALSE(WritePrivateProfileString("", "B", "1", "PLINTVLR.INI"));
    EXPECT_FALSE(WritePrivateProfileString("APP", "B", "1", ""));
    EXPECT_FALSE(WritePrivateProfileString("APP", "B", "1", nullptr));
    EXPECT_EQ(Contents(ProfileDir() + "/PLINTVLR.INI"), "[APP]\nA=1\n");

    // A line break in a value must not make a key of its own.
    EXPECT_TRUE(WritePrivateProfileString("APP", "B", "x\r\nA=2", "PLINTVLR.INI"));
    EXPECT_EQ(GetPrivateProfileInt("APP", "A", 0, "PLINTVLR.INI"), 1);
    char buffer[20];
    GetPrivateProfileString("APP", "B", "", buffer, sizeof buffer, "PLINTVLR.INI");
    EXPECT_STREQ(buffer, "x  A=2");
}

TEST_F(ProfileTest, JunkInTheFileIsHarmless)
{
    // The byte-order mark before "[APP]" does not stop it from opening the section.
    std::string junk = "\xEF\xBB\xBF[APP]\nFrameX=3\n";
    // The length 13 is given so that the leading NUL is kept in the string.
    junk += std::string("\0\x01\xFF[\n=\n==\n\r\r\n", 13);
    junk += std::string(100000, 'k') + "=long\n";
    junk += "[APP\nFrameY=4";
    ASSERT_TRUE(WriteWholeFile(ProfileDir() + "/PLINTVLR.INI", junk));
    EXPECT_EQ(GetPrivateProfileInt("APP", "FrameX", 0, "PLINTVLR.INI"), 3);
    // "[APP" without ']' starts no section, so FrameY is still in [APP].
    EXPECT_EQ(GetPrivateProfileInt("APP", "FrameY", 0, "PLINTVLR.INI"), 4);
    char buffer[5];
    // The 100000-character key still matches, ignoring case. The buffer of 5 holds the four
    // letters of "long" and the NUL.
    EXPECT_EQ(GetPrivateProfileString("APP", std::string(100000, 'K').c_str(), "", buffer, sizeof buffer,
                                      "PLINTVLR.INI"),
              4);
    EXPECT_STREQ(buffer, "long");
    EXPECT_TRUE(WritePrivateProfileString("APP", "FrameW", "5", "PLINTVLR.INI"));
    // The file's last line has no end, so the write adds "\n" first and appends FrameW at the end,
    // which still lies in [APP].
    EXPECT_EQ(Contents(ProfileDir() + "/PLINTVLR.INI"), junk + "\nFrameW=5\n");
}

TEST_F(ProfileTest, ASnapshotAnswersFromTheFileAsItWasRead)
{
    ASSERT_TRUE(WriteWholeFile(ProgramDir() + "/styles.cfg", "[BW_BUTTONS]\nS0Bmps=a.bmp\n"));
    // A snapshot reads its file once, here the shipped copy in the program folder.
    const ProfileSnapshot shipped("styles.cfg");
    ASSERT_TRUE(WriteWholeFile(ProfileDir() + "/PLINTVLR.INI", "[TRANSFER]\nBaud=5\n"));
    const ProfileSnapshot before("PLINTVLR.INI");
    ASSERT_TRUE(WritePrivateProfileString("TRANSFER", "Baud", "7", "PLINTVLR.INI"));
    // Neither this change nor the deletion above reaches snapshots taken before them.
    ASSERT_TRUE(FileDelete(ProgramDir() + "/styles.cfg"));

    EXPECT_EQ(before.GetInt("TRANSFER", "Baud", 0), 5);
    EXPECT_EQ(ProfileSnapshot("PLINTVLR.INI").GetInt("TRANSFER", "Baud", 0), 7);
    char buffer[16];
    EXPECT_EQ(shipped.GetString("BW_BUTTONS", "S0Bmps", "", buffer, sizeof buffer), 5);
    EXPECT_STREQ(buffer, "a.bmp");
    // A fresh snapshot finds no file and copies the default "none", returning its length 4.
    EXPECT_EQ(ProfileSnapshot("styles.cfg").GetString("BW_BUTTONS", "S0Bmps", "none", buffer, sizeof buffer), 4);
    // A null file name or a null section gives the default.
    EXPECT_EQ(ProfileSnapshot(nullptr).GetInt("TRANSFER", "Baud", 3), 3);
    EXPECT_EQ(before.GetInt(nullptr, "Baud", 3), 3);
}

TEST_F(ProfileTest, TProfileReadsAndWritesOneSection)
{
    // The profile binds one section and one file name, and the file is created by the first write.
    TProfile profile("POSITIONS", "PLINTVLR.INI");
    // A missing key gives the caller's default, here INT_MAX.
    EXPECT_EQ(profile.GetInt("100X", 0x7FFFFFFF), 0x7FFFFFFF);
    EXPECT_TRUE(profile.WriteInt("100X", -20));
    EXPECT_TRUE(profile.WriteString("Name", "left"));
    EXPECT_EQ(profile.GetInt("100x"), -20);
    char buffer[3];
    // GetString reports whether the key was found and truncates to the size: 3 bytes hold "le" and
    // the NUL.
    EXPECT_TRUE(profile.GetString("name", buffer, sizeof buffer));
    EXPECT_STREQ(buffer, "le");
    EXPECT_FALSE(profile.GetString("none", buffer, sizeof buffer));
    // The first section in a new file gets no blank line before it.
    EXPECT_EQ(Contents(ProfileDir() + "/PLINTVLR.INI"), "[POSITIONS]\n100X=-20\nName=left\n");
}

}  // namespace
