/*
 * Tests qsGlobals, the global settings object, inside ProjectFixture's scratch program folder. The
 * tests cover reading and writing the PLINTVLR.INI profile, reopening or replacing the last
 * project at start-up, choosing free fallback names, loading style bitmaps, reloading project
 * lists, and the start-up flag record. The profile helpers go through the private-profile calls,
 * which the fixture points at a fresh profile folder, so every test starts with an empty profile.
 * FakeBitmaps is installed through GetProjectHooks().bitmapLibrary before a load and records what
 * qsGlobals asks of the library.
 */
#include "plintvlr/db/qs_globals.h"

#include "platform/base/files.h"
#include "platform/base/profile.h"
#include "plintvlr/db/cb_class.h"
#include "plintvlr/db/keyed_record_file.h"
#include "plintvlr/db/ov_class.h"
#include "plintvlr/db/tests/heard_answers.h"
#include "plintvlr/db/tests/project_fixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class QsGlobalsTest : public ProjectFixture {
protected:
    static std::string Profile(const char* section, const char* key)
    {
        // The empty default makes an absent key read as "". The 256-byte buffer bounds what can
        // come back.
        char value[256] = {};
        GetPrivateProfileString(section, key, "", value, sizeof value, "PLINTVLR.INI");
        return value;
    }
    static void SetProfile(const char* section, const char* key, const char* value)
    {
        ASSERT_TRUE(WritePrivateProfileString(section, key, value, "PLINTVLR.INI"));
    }
    void MakeProjectFolder(const std::string& name)
    {
        // A folder with an empty record file is enough for its name to count as taken.
        ASSERT_TRUE(MakeDir(ProjectPath(name)));
        ASSERT_EQ(DfCreate(ProjectPath(name) + "/dtb-08.db3"), 0);
    }
    static std::vector<int> Transfer()
    {
        BYTE b[5];
        // The five values come back in profile order, with baud first and port last, as the
        // settings test below shows.
        _QSglobals.GetTransferSettings(b[0], b[1], b[2], b[3], b[4]);
        return {b[0], b[1], b[2], b[3], b[4]};
    }
};

TEST_F(QsGlobalsTest, TransferSettingsAreReadWithoutALastProject)
{
    // Zeroed first, so the values 8, 1, 1, 3, 1 below can only come from LoadSettings. It answers
    // 0 because no last project is named.
    _QSglobals.SetTransferSettings(0, 0, 0, 0, 0);
    EXPECT_EQ(_QSglobals.LoadSettings(), 0);
    EXPECT_EQ(Transfer(), (std::vector<int>{8, 1, 1, 3, 1}));

    SetProfile("TRANSFER", "Baud", "6");
    SetProfile("TRANSFER", "Parity", "2");
    SetProfile("TRANSFER", "StopBits", "2");
    SetProfile("TRANSFER", "CharBits", "2");
    SetProfile("TRANSFER", "Port", "4");
    EXPECT_EQ(_QSglobals.LoadSettings(), 0);
    EXPECT_FALSE(Db().IsOpen());
    EXPECT_EQ(Transfer(), (std::vector<int>{6, 2, 2, 2, 4}));

    // A project saved later writes the engineer's settings back, not zeros.
    CreateAndOpen("LATER");
    _QSglobals.WriteSettings();
    EXPECT_EQ(Profile("TRANSFER", "Baud"), "6");
    EXPECT_EQ(Profile("TRANSFER", "Parity"), "2");
    EXPECT_EQ(Profile("TRANSFER", "StopBits"), "2");
    EXPECT_EQ(Profile("TRANSFER", "CharBits"), "2");
    EXPECT_EQ(Profile("TRANSFER", "Port"), "4");
    // DatabasePath is the project's folder under DBASE, as the fixture's ProjectPath builds it.
    EXPECT_EQ(Profile("DATABASE", "DatabaseName"), "LATER");
    EXPECT_EQ(Profile("DATABASE", "DatabasePath"), ProjectPath("LATER"));
}

TEST_F(QsGlobalsTest, ReopensTheLastProject)
{
    {
        // Created and closed in its own scope, so LoadSettings reaches the project only through
        // the profile name. An answer of 1 means it opened the project.
        adatabase db;
        db.SetPanelType(9);
        ASSERT_EQ(db.Create("LINE1"), 1);
    }
    SetProfile("DATABASE", "DatabaseName", "LINE1");
    EXPECT_EQ(_QSglobals.LoadSettings(), 1);
    EXPECT_TRUE(Db().IsOpen());
    EXPECT_EQ(Db().GetName(), "LINE1");
    EXPECT_EQ(Db().GetPanelType(), 9);
    EXPECT_EQ(_QSglobals.GetProjectDirectory(), ProjectPath("LINE1"));
}

TEST_F(QsGlobalsTest, AMissingOrUnsafeLastProjectOpensNothing)
{
    // A missing project is refused, and so are names that would climb out of DBASE or go below it.
    // The checks after the loop show that nothing was created in their place.
    for (const char* name : {"GONE", "../GONE", "A/B"}) {
        SCOPED_TRACE(name);
        SetProfile("DATABASE", "DatabaseName", name);
        EXPECT_EQ(_QSglobals.LoadSettings(), 0);
        EXPECT_FALSE(Db().IsOpen());
    }
    EXPECT_FALSE(DirExists(program_ + "/GONE"));
    EXPECT_FALSE(DirExists(program_ + "/DBASE/GONE"));
}

TEST_F(QsGlobalsTest, FallbackNamesSkipProjectsThatExist)
{
    adatabase db;
    // Names stay eight characters long. The number grows and the prefix is cut to make room:
    // DEFAULT0–9, then DEFAUL10–99, then DEFAU100.
    EXPECT_EQ(FirstFreeDefaultName(db), "DEFAULT0");
    for (int n = 0; n < 10; ++n)
        MakeProjectFolder("DEFAULT" + std::to_string(n));
    EXPECT_EQ(FirstFreeDefaultName(db), "DEFAUL10");
    for (int n = 10; n < 100; ++n)
        MakeProjectFolder("DEFAUL" + std::to_string(n));
    EXPECT_EQ(FirstFreeDefaultName(db), "DEFAU100");
}

TEST_F(QsGlobalsTest, ALastProjectThatCannotBeOpenedIsReplacedAtStartUp)
{
    for (int n = 0; n < 10; ++n)
        MakeProjectFolder("DEFAULT" + std::to_string(n));
    CreateWithSystemByte("BROKEN", 102, 70, 3);  // a panel type no longer supported
    SetProfile("DATABASE", "DatabaseName", "BROKEN");
    // Collects the messages produced by the loads. Their number is checked at the end.
    HeardAnswers answers;

    // Once the main window exists, the failure is the caller's to handle.
    SetMainWindowHandle(FakeMainWindow());
    // While a main window exists, no fallback project is created and the answer is 0.
    EXPECT_EQ(_QSglobals.LoadSettings(), 0);
    EXPECT_FALSE(DirExists(ProjectPath("DEFAUL10")));

    SetMainWindowHandle(nullptr);
    // Without a main window, the first free fallback name is created and opened. That is DEFAUL10,
    // because DEFAULT0–9 exist.
    EXPECT_EQ(_QSglobals.LoadSettings(), 1);
    EXPECT_EQ(Db().GetName(), "DEFAUL10");
    EXPECT_TRUE(Db().IsOpen());
    EXPECT_TRUE(FileExists(ProjectPath("DEFAUL10") + "/dtb-08.db3"));
    EXPECT_EQ(answers.Heard().size(), 2u);  // "type not supported", once per attempt
}

class FakeBitmaps : public ProjectBitmapLibrary {
public:
    void ClearAll() override { calls.push_back("clear"); }
    void Load() override { calls.push_back("load"); }
    void WriteNameFile() override { calls.push_back("names"); }
    int AddStyleFromFiles(const std::string (&files)[4]) override
    {
        // Answers -2 once `room` styles are taken, like a full library. Otherwise it answers the
        // new style's index.
        if (static_cast<int>(styles.size()) >= room)
            return -2;
        styles.push_back({files[0], files[1], files[2], files[3]});
        // `points` is kept the same length as `styles`, so SetStylePoints can index it with the
        // style number.
        points.emplace_back();
        return static_cast<int>(styles.size()) - 1;
    }
    void SetStylePoints(int style, PanelPoint a, PanelPoint b) override { points[style] = {a, b}; }

    int room = 20;
    std::vector<std::string> calls;
    std::vector<std::vector<std::string>> styles;
    std::vector<std::pair<PanelPoint, PanelPoint>> points;
};

TEST_F(QsGlobalsTest, StylesAreReadFromTheButtonStylesProfile)
{
    FakeBitmaps bitmaps;
    GetProjectHooks().bitmapLibrary = &bitmaps;
    const std::string cfg = program_ + "/styles.cfg";
    // S0 has blanks and a tab after its commas. S3 mixes a backslash path, an absolute path and
    // centers. S5 comes after a gap in the numbers, and the three styles loaded show that gaps are
    // skipped.
    ASSERT_TRUE(WriteWholeFile(cfg,
                               "[BW_BUTTONS]\n"
                               "S0Bmps=a0.bmp, a1.bmp,\ta2.bmp,a3.bmp\n"
                               "S3Bmps=styles\\b0.bmp,/abs/b1.bmp,b2.bmp,b3.bmp\n"
                               "S3Centers=10,20,11,21\n"
                               "S5Bmps=c0.bmp,c1.bmp,c2.bmp,c3.bmp\n"));
    _QSglobals.LoadStyleBitmaps(cfg.c_str(), 'S');
    ASSERT_EQ(bitmaps.styles.size(), 3u);
    // Relative names are trimmed of blanks and joined to the program folder.
    EXPECT_EQ(bitmaps.styles[0],
              (std::vector<std::string>{program_ + "/a0.bmp", program_ + "/a1.bmp", program_ + "/a2.bmp",
                                        program_ + "/a3.bmp"}));
    // A backslash becomes a slash, and an absolute path is kept as written.
    EXPECT_EQ(bitmaps.styles[1][0], program_ + "/styles/b0.bmp");
    EXPECT_EQ(bitmaps.styles[1][1], "/abs/b1.bmp");
    // S0 has no centers line, so both of its points are 50,50. S3Centers gives 10,20 and 11,21.
    EXPECT_EQ(bitmaps.points[0], (std::pair<PanelPoint, PanelPoint>{{50, 50}, {50, 50}}));
    EXPECT_EQ(bitmaps.points[1], (std::pair<PanelPoint, PanelPoint>{{10, 20}, {11, 21}}));

    // A library that refuses a style ends the loading.
    FakeBitmaps full;
    full.room = 1;
    GetProjectHooks().bitmapLibrary = &full;
    _QSglobals.LoadStyleBitmaps(cfg.c_str(), 'S');
    // With room for one style, the second add answers -2 and only the first style stays.
    EXPECT_EQ(full.styles.size(), 1u);
}

TEST_F(QsGlobalsTest, ReloadingProjectDataLoadsListsRecipesAndBitmaps)
{
    FakeBitmaps bitmaps;
    std::vector<std::string> calls;
    ProjectHooks& hooks = GetProjectHooks();
    hooks.reloadRecipeGroups = [&](adatabase&) { calls.push_back("recipes"); };

    adatabase& db = CreateAndOpen("SWAQ", 14);
    ASSERT_EQ(cbClass(3).Write(db), 0);
    ASSERT_EQ(ovClass(2).Save(db), 0);
    ASSERT_EQ(ovClass(5).Save(db), 0);
    GetCbList().Add(cbClass(40));  // left from an earlier project
    _QSglobals.NewDatabase();
    adatabase& again = _QSglobals.GetDatabase();
    ASSERT_EQ(again.OpenProject("SWAQ"), 1);
    hooks.bitmapLibrary = &bitmaps;
    // Reloading drops the stale block 40 and loads the project's own comms block and both overview
    // groups.
    _QSglobals.ReloadProjectData();
    EXPECT_TRUE(calls.empty());  // no main window: no recipe groups
    EXPECT_EQ(GetCbList().Count(), 1u);
    EXPECT_TRUE(GetCbList().Contains(3));
    EXPECT_EQ(GetOvList().Count(), 2u);
    EXPECT_EQ(again.GetTableTotal(kTableCommsBlocks), 14 + 7);
    EXPECT_EQ(again.GetTableTotal(kTableOverviewGroups), 2 * (47 + 12));
    // The library is cleared and then loaded, and no name file is written.
    EXPECT_EQ(bitmaps.calls, (std::vector<std::string>{"clear", "load"}));
    ASSERT_EQ(bitmaps.styles.size(), 1u);
    // One style is added from files in the program folder's styles folder, with the default
    // centers 50,50.
    EXPECT_EQ(bitmaps.styles[0][3], program_ + "/styles/bw00_3.bmp");
    EXPECT_EQ(bitmaps.points[0], (std::pair<PanelPoint, PanelPoint>{{50, 50}, {50, 50}}));

    SetMainWindowHandle(FakeMainWindow());
    FakeBitmaps graphic;
    hooks.bitmapLibrary = &graphic;
    // Type 9 is not among the types that use style bitmaps in quellstor_test, so no style is
    // added. With the main window set, the recipe groups now reload once.
    CreateAndOpen("RTB", 9);
    _QSglobals.ReloadProjectData();
    EXPECT_EQ(calls, (std::vector<std::string>{"recipes"}));
    EXPECT_EQ(GetCbList().Count(), 0u);  // the new project's lists
    EXPECT_EQ(GetOvList().Count(), 0u);
    EXPECT_TRUE(graphic.styles.empty());
}

TEST_F(QsGlobalsTest, StartupFlagIsSystemRecord108)
{
    adatabase& db = CreateAndOpen("FLAG");
    // Answers -1 while record 108 does not exist.
    EXPECT_EQ(_QSglobals.GetStartupFlag(), -1);
    ASSERT_EQ(_QSglobals.SetStartupFlag(1), 0);
    EXPECT_EQ(_QSglobals.GetStartupFlag(), 1);
    std::uint8_t record[8];
    std::uint16_t length = sizeof record;
    ASSERT_EQ(db.GetSystemRecord(108, record, length), 0);
    // The record begins with 108 as two bytes, low byte first (0x6C 0x00), followed by the flag
    // value.
    EXPECT_EQ(std::vector<std::uint8_t>(record, record + length), (std::vector<std::uint8_t>{0x6C, 0x00, 0x01}));
    EXPECT_EQ(db.GetTableTotal(8), 250 + 15);
}

TEST_F(QsGlobalsTest, CurrentSelectionsStartAtOne)
{
    qsGlobals globals;
    // A fresh qsGlobals selects the first comms block, page and overview group, and has no project
    // folder.
    EXPECT_EQ(globals.GetCurrentCommsBlock(), 1);
    EXPECT_EQ(globals.GetCurrentPage(), 1);
    EXPECT_EQ(globals.GetCurrentOverviewGroup(), 1);
    EXPECT_EQ(globals.GetProjectDirectory(), "");
}

}  // namespace
