// The database import dialog in the started program, opened from
// File > "&Import..." as a person does: the file it offers, Import with and
// without a name, the question and its buttons, a long import read in slices
// and stopped, a text panel's sections, and the shared registry kept.

#include "plintvlr/tables/ui/import_dlg.h"

#include "platform/base/files.h"
#include "platform/ui/window_api.h"
#include "plintvlr/db/atag.h"
#include "plintvlr/db/atag_registry.h"
#include "plintvlr/db/menv_registry.h"
#include "plintvlr/shell/frame_commands.h"
#include "plintvlr/shell/tests/shell_fixture.h"
#include "plintvlr/tables/database_report.h"
#include "plintvlr/tables/ui/dbaserpt_dlg.h"

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>

namespace {

std::string AnalogLine(const std::string& name, int reg)
{
    char address[8];
    // The register is taken modulo 10000 so the address is always R and four digits: 7 gives
    // "R0007" and 12345 gives "R2345". With the terminator that is six chars, which fits the
    // 8-byte buffer.
    std::snprintf(address, sizeof address, "R%04d", reg % 10000);
    return name + "\t" + address +
           "\tA\t\tA\tIf Displayed\t0s\tNo\t\tUnsigned Word\tNo\t0\t0\tNo\tNo\t0\t0\t0\t0\tNone\tNo\t0\t0\r\n";
}

class ImportDlgTest : public ShellTest {
protected:
    // Both registrations and the last project are set up before Start is called. Start returns the
    // frame that every test drives.
    MDIFrame& StartOn(const std::string& name, int type)
    {
        RegisterDatabaseReport();
        RegisterDatabaseImport();
        MakeLastProject(name, type);
        return Start();
    }

    // The script is queued before the menu command so that it is waiting when the command opens
    // the dialog. The command itself must succeed, or the test fails.
    void Import(MDIFrame& frame, const std::function<void(TDialog&)>& script)
    {
        driver.OnNextDialog(script);
        EXPECT_TRUE(driver.ChooseMenuItem(frame, CM_IMPORT));
    }

    std::string WriteReport(const std::string& name, const std::string& text)
    {
        // Reports are written into the program folder under the given name, and the full path is
        // returned so the test can type it into the dialog.
        const std::string path = program_ + "/" + name;
        EXPECT_TRUE(WriteWholeFile(path, text));
        return path;
    }

    static bool Checked(TDialog& d, int id) { return d.IsDlgButtonChecked(id) == BST_CHECKED; }
    bool Enabled(TDialog& d, int id) { return driver.Control(d, id)->IsWindowEnabled(); }
    static std::string Progress(TDialog& d) { return d.GetDlgItemText(IDC_IMPORT_PROGRESS); }
    // Returns the text after the last line break once one trailing CRLF is dropped. So
    // ">>a\r\n>>b\r\n" gives ">>b", a text with no line break comes back whole, and an unfinished
    // last line, such as a running count, is returned as it stands.
    static std::string LastLine(TDialog& d)
    {
        std::string text = Progress(d);
        if (text.ends_with("\r\n"))
            text.resize(text.size() - 2);
        const std::size_t start = text.rfind("\r\n");
        return start == std::string::npos ? text : text.substr(start + 2);
    }
    // Lets the posted slices run until the import is idle again.
    void ReadToTheEnd(TDialog& d)
    {
        // Events are pumped until either Import is enabled again (the run ended) or Yes is enabled
        // (a question is waiting). The 1000-pass bound ends the loop even if neither happens.
        for (int i = 0; i < 1000 && !Enabled(d, IDC_IMPORT_START) && !Enabled(d, IDC_IMPORT_YES); ++i)
            driver.ProcessEvents();
    }
    // Import pressed without letting the message loop run: the first slice
    // has been read when this returns.
    static void PressImportOnly(TDialog& d)
    {
        // SendMessage delivers the click at once without running the message loop, so only the
        // first slice has been read and later posted slices are still queued.
        d.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_IMPORT_START, BN_CLICKED),
                      reinterpret_cast<LPARAM>(d.GetDlgItem(IDC_IMPORT_START)));
    }
};

TEST_F(ImportDlgTest, DefaultsAndTheFileFromTheProfile)
{
    MDIFrame& frame = StartOn("DEFAULTS", 14);
    // rfind with position 0 only matches at the start, so the check passes when the item text
    // begins with "&Import..." whatever follows it.
    EXPECT_EQ(driver.MenuItemText(frame, CM_IMPORT).rfind("&Import...", 0), 0u);
    const std::string path = WriteReport("kept.rpt", "\\Analog\r\n");
    SetProfile("APP", "ImportFile", path);
    Import(frame, [&](TDialog& d) {
        EXPECT_EQ(d.GetWindowText(), "Database Import");
        EXPECT_EQ(d.GetDlgItemText(IDC_IMPORT_NAME), path);
        EXPECT_TRUE(Checked(d, IDC_IMPORT_ANALOG));
        EXPECT_TRUE(Checked(d, IDC_IMPORT_DIGITAL));
        for (int id : {IDC_IMPORT_COMMS, IDC_IMPORT_MESSAGES, IDC_IMPORT_OVERVIEW}) {
            EXPECT_FALSE(Checked(d, id)) << id;
            EXPECT_TRUE(Enabled(d, id)) << id;
        }
        for (int id : {IDC_IMPORT_YES, IDC_IMPORT_NO, IDC_IMPORT_YESALL, IDC_IMPORT_NEVER})
            EXPECT_FALSE(Enabled(d, id)) << id;
        EXPECT_TRUE(Enabled(d, IDC_IMPORT_START));
        // Focus starts on Import, so Enter imports the offered file straight away.
        EXPECT_EQ(GetFocus(), d.GetDlgItem(IDC_IMPORT_START));
        EXPECT_TRUE(Screenshot(d, "database_import"));

        // No name: a progress line, and Close keeps no name.
        d.SetDlgItemText(IDC_IMPORT_NAME, "");
        driver.Click(d, IDC_IMPORT_START);
        // An empty name only adds a progress line; the dialog stays open and Import stays usable.
        EXPECT_EQ(Progress(d), ">>No file name entered.\r\n");
        driver.Type(d, IDC_IMPORT_NAME, program_ + "/missing.rpt");
        driver.Click(d, IDC_IMPORT_START);
        EXPECT_EQ(Progress(d), ">>File cannot be opened.\r\n") << "the box keeps the last Import's lines";
        driver.Click(d, IDCANCEL);
    });
    // Neither the empty name nor the missing file is written to the profile, and Close after them
    // keeps the earlier name.
    EXPECT_EQ(Profile("APP", "ImportFile"), path) << "a failed Import leaves the profile as it was";
}

// With no name in the profile, the dialog looks for a report in the parent of the project folder
// and its subfolders.
TEST_F(ImportDlgTest, TheFirstReportOfTheReportFolder)
{
    MDIFrame& frame = StartOn("SEARCH", 14);
    // The folder of the projects, which holds this one's folder too.
    const std::filesystem::path folder = std::filesystem::path(_QSglobals.GetProjectDirectory()).parent_path();
    std::filesystem::create_directories(folder / "b-sub");
    std::filesystem::create_directories(folder / "A-sub");
    ASSERT_TRUE(WriteWholeFile((folder / "b-sub/z.rpt").string(), ""));
    ASSERT_TRUE(WriteWholeFile((folder / "A-sub/y.rpt").string(), ""));
    Import(frame, [&](TDialog& d) {
        // The folder as it is spelt on the disk, as the projects are found in it.
        EXPECT_EQ(d.GetDlgItemText(IDC_IMPORT_NAME), (folder / "A-sub/y.rpt").string());
        driver.Click(d, IDCANCEL);
    });
    // The profile key is deleted so the next opening searches the folder again instead of reusing
    // the name kept by the Close above.
    WritePrivateProfileString("APP", "ImportFile", nullptr, "PLINTVLR.INI");
    ASSERT_TRUE(WriteWholeFile((folder / "Top.rpt").string(), ""));
    ASSERT_TRUE(WriteWholeFile((folder / "second.RPT").string(), ""));
    std::string offered;
    Import(frame, [&](TDialog& d) {
        offered = d.GetDlgItemText(IDC_IMPORT_NAME);
        // The top-level files win over the A-sub report, and "second.RPT" comes before "Top.rpt"
        // only when case is ignored.
        EXPECT_TRUE(offered.ends_with("/second.RPT")) << "name order, case aside: " << offered;
        EXPECT_TRUE(FileExists(offered));
        driver.Click(d, IDCANCEL);
    });
    EXPECT_EQ(Profile("APP", "ImportFile"), offered) << "Close keeps the name";
}

// A record that exists asks: the four answers on, Import off, Yes focused.
TEST_F(ImportDlgTest, TheQuestionAndItsAnswers)
{
    MDIFrame& frame = StartOn("QUESTION", 14);
    // The second report repeats A and B at other registers (5 and 6 instead of 1 and 2) and adds
    // C, so A is the first record that already exists.
    const std::string first = WriteReport("first.rpt", "\\Analog\r\n" + AnalogLine("A", 1) + AnalogLine("B", 2));
    const std::string again =
        WriteReport("again.rpt", "\\Analog\r\n" + AnalogLine("A", 5) + AnalogLine("B", 6) + AnalogLine("C", 7));
    Import(frame, [&](TDialog& d) {
        d.SetDlgItemText(IDC_IMPORT_NAME, first.c_str());
        driver.Click(d, IDC_IMPORT_START);
        EXPECT_EQ(Progress(d), ">>Importing analog tags ...\r\n>>2 analog tags imported.\r\n");

        d.SetDlgItemText(IDC_IMPORT_NAME, again.c_str());
        driver.Click(d, IDC_IMPORT_START);
        EXPECT_EQ(LastLine(d), ">>Analog tag A exists. Do you want to overwrite it?");
        for (int id : {IDC_IMPORT_YES, IDC_IMPORT_NO, IDC_IMPORT_YESALL, IDC_IMPORT_NEVER})
            EXPECT_TRUE(Enabled(d, id)) << id;
        EXPECT_FALSE(Enabled(d, IDC_IMPORT_START));
        EXPECT_EQ(GetFocus(), d.GetDlgItem(IDC_IMPORT_YES));
        EXPECT_TRUE(Screenshot(d, "database_import_question"));

        // Yes to all answers the pending question about A and overwrites B without asking. C is
        // new, so all three are counted as imported.
        driver.Click(d, IDC_IMPORT_YESALL);
        ReadToTheEnd(d);
        EXPECT_EQ(Progress(d), ">>Importing analog tags ...\r\n"
                               ">>Analog tag A exists. Do you want to overwrite it?\r\n"
                               ">>Analog tag A overwritten.\r\n"
                               ">>Analog tag B overwritten.\r\n"
                               ">>3 analog tags imported.\r\n");
        EXPECT_FALSE(Enabled(d, IDC_IMPORT_YES));
        EXPECT_TRUE(Enabled(d, IDC_IMPORT_START));
        driver.Click(d, IDCANCEL);
    });
    EXPECT_EQ(Profile("APP", "ImportFile"), again);
    atag a;
    ASSERT_TRUE(a.Read(1));
    // Record 1 is tag A. Its first address byte is now 5, from again.rpt, which shows the
    // overwrite reached the database.
    EXPECT_EQ(a.Address(0).ByteAt(0), 5);
    // C, the only new record, gets the next key after A and B.
    EXPECT_EQ(_QSglobals.GetDatabase().GetAnalogRegistry()->Find("C"), 3u);
}

// A long report is read in slices: the last line counts the section's
// records while it is read, Import waits, and Close stops it.
TEST_F(ImportDlgTest, ALongImportShowsItsCountAndStopsOnClose)
{
    MDIFrame& frame = StartOn("LONG", 14);  // room for 499 analog tags
    // The empty Digital section and the Analog header add two lines to the 3000 records, which is
    // where the "of 3002" total below comes from.
    std::string text = "\\Digital\r\n\\Analog\r\n";
    for (int i = 1; i <= 3000; ++i)
        text += AnalogLine("T" + std::to_string(i), i);
    const std::string path = WriteReport("long.rpt", text);
    Import(frame, [&](TDialog& d) {
        d.SetDlgItemText(IDC_IMPORT_NAME, path.c_str());
        PressImportOnly(d);
        // The first slice also holds the two header lines, so its running count is
        // kImportSliceLines minus two records.
        EXPECT_EQ(LastLine(d), ">>Importing analog tags ... " + std::to_string(kImportSliceLines - 2));
        EXPECT_FALSE(Enabled(d, IDC_IMPORT_START)) << "Import waits while the file is read";
        // A Close pressed while slices are pending stops the import but leaves the dialog open;
        // only a later Close shuts it.
        driver.Click(d, IDCANCEL);
        const std::string progress = Progress(d);
        EXPECT_NE(progress.find(" analog tags imported.\r\n>>Import stopped at line "), std::string::npos) << progress;
        EXPECT_NE(progress.find(" of 3002.\r\n"), std::string::npos) << progress;
        EXPECT_TRUE(d.IsWindowVisible()) << "the first Close stops the import";
        EXPECT_TRUE(Enabled(d, IDC_IMPORT_START));
        const std::uint32_t stored = _QSglobals.GetDatabase().GetAnalogRegistry()->Count();
        EXPECT_GT(stored, 0u);
        EXPECT_LT(stored, 3000u);

        // The tags stored by the stopped run already exist, so the second run starts with a
        // question about T1.
        driver.Click(d, IDC_IMPORT_START);
        ReadToTheEnd(d);
        EXPECT_NE(Progress(d).find(">>Analog tag T1 exists. Do you want to overwrite it?"), std::string::npos);
        // Never skips every existing tag without asking again.
        driver.Click(d, IDC_IMPORT_NEVER);
        ReadToTheEnd(d);
        const std::string progress2 = Progress(d);
        // The stored tags are skipped as existing, and the 2501 tags past the 499-tag room are
        // skipped too. Only 499 minus stored are new. With 100 stored, that is "2601 analog tags
        // skipped" and "399 analog tags imported". The singular is expected only when exactly one
        // is new, that is when 498 are stored.
        EXPECT_NE(progress2.find(">>" + std::to_string(stored + 2501) + " analog tags skipped.\r\n>>" +
                                 std::to_string(499 - stored) + (stored == 498 ? " analog tag" : " analog tags") +
                                 " imported.\r\n"),
                  std::string::npos) << progress2.substr(progress2.size() - 300) << stored;
        EXPECT_NE(progress2.find(">>Line 502: Analog tag T500 skipped: Number of analog tags exceeded Quellstor capacity."),
                  std::string::npos);
        driver.Click(d, IDCANCEL);
    });
    // The registry ends full at its 499-tag room.
    EXPECT_EQ(_QSglobals.GetDatabase().GetAnalogRegistry()->Count(), 499u);
}

TEST_F(ImportDlgTest, TextPanelsCountTheirMissingSectionsSkipped)
{
    // Panel type 17 disables and clears the comms, message and overview boxes. Each such section
    // found in the report is still reported, counted as skipped.
    MDIFrame& frame = StartOn("TEXTPANEL", 17);
    const std::string path =
        WriteReport("blocks.rpt", "\\Comm\r\n1\tD0100\tA\tR\t10\t4\tRead\t1s\r\n\\Message\r\nT\t0\tDigital\t1\tx\r\n"
                                  "\\Overview\r\n1\tG\t\t\t\t\t\t\t\t\t\t\r\n");
    Import(frame, [&](TDialog& d) {
        for (int id : {IDC_IMPORT_COMMS, IDC_IMPORT_MESSAGES, IDC_IMPORT_OVERVIEW}) {
            EXPECT_FALSE(Enabled(d, id)) << id;
            EXPECT_FALSE(Checked(d, id)) << id;
        }
        d.SetDlgItemText(IDC_IMPORT_NAME, path.c_str());
        driver.Click(d, IDC_IMPORT_START);
        ReadToTheEnd(d);
        EXPECT_EQ(Progress(d), ">>Importing comms blocks ...\r\n>>1 comms block skipped.\r\n"
                               ">>Importing message tables ...\r\n>>1 message table skipped.\r\n"
                               ">>Importing overview groups ...\r\n>>1 overview group skipped.\r\n");
        driver.Click(d, IDCANCEL);
    });
}

// The system data of a report is not imported: it is counted by its
// records (Database Information, the two ports, System Settings, System
// Passwords, Clock Communications), not by its lines.
TEST_F(ImportDlgTest, SystemDataIsCountedByItsRecords)
{
    MDIFrame& frame = StartOn("LINE1", 14);
    // The report holds only system data, which is not imported. The report is checked to have more
    // than 20 lines so that the expected 6 can only come from counting records.
    const std::string report = BuildDatabaseReport(kReportSystem);
    ASSERT_GT(std::count(report.begin(), report.end(), '\n'), 20) << report;
    const std::string path = WriteReport("system.rpt", report);
    Import(frame, [&](TDialog& d) {
        d.SetDlgItemText(IDC_IMPORT_NAME, path.c_str());
        driver.Click(d, IDC_IMPORT_START);
        ReadToTheEnd(d);
        EXPECT_EQ(Progress(d), ">>6 non-importable records skipped.\r\n");
        Screenshot(d, "import_system_data_records");
        driver.Click(d, IDCANCEL);
    });
}

// The program's message-table registry is updated in place and outlives the
// dialog: an open message table editor keeps using it.
TEST_F(ImportDlgTest, TheSharedRegistryIsUpdatedAndKept)
{
    MDIFrame& frame = StartOn("REGISTRY", 14);
    // The registry is installed before the dialog opens. The checks after Close then show that the
    // same object was updated and not replaced.
    auto* shared = new Menv_registry();
    shared->Load();
    MessageTableRegistry() = shared;
    const std::string path = WriteReport("tables.rpt", "\\Message\r\nStates\t0\tUnsigned Word\t1\tOn\r\n");
    Import(frame, [&](TDialog& d) {
        d.SetDlgItemText(IDC_IMPORT_NAME, path.c_str());
        // The message box is unchecked by default on this panel type, so this click turns message
        // import on.
        driver.Click(d, IDC_IMPORT_MESSAGES);
        driver.Click(d, IDC_IMPORT_START);
        ReadToTheEnd(d);
        EXPECT_NE(Progress(d).find(">>1 message table imported."), std::string::npos) << Progress(d);
        driver.Click(d, IDCANCEL);
    });
    EXPECT_EQ(MessageTableRegistry(), shared);
    EXPECT_EQ(shared->Find("States"), 1u);
}

}  // namespace

namespace {

// Alt and a letter reach the file name and each option box, one control a
// letter.
TEST_F(ImportDlgTest, AltAndALetterReachTheFileNameAndEveryOption)
{
    MDIFrame& frame = StartOn("KEYS", 14);
    Import(frame, [&](TDialog& d) {
        // An empty list means no two controls share a mnemonic letter.
        EXPECT_EQ(driver.MnemonicClashes(d), std::vector<std::string>{});
        driver.PressKey('F', MK_ALT);
        EXPECT_EQ(GetFocus(), d.GetDlgItem(IDC_IMPORT_NAME));
        const std::pair<char, int> boxes[] = {{'T', IDC_IMPORT_ANALOG}, {'D', IDC_IMPORT_DIGITAL},
                                              {'B', IDC_IMPORT_COMMS},  {'M', IDC_IMPORT_MESSAGES},
                                              {'O', IDC_IMPORT_OVERVIEW}};
        for (const auto& [letter, id] : boxes) {
            SCOPED_TRACE(letter);
            // The state before each key press is recorded, so the check passes whether the box
            // starts checked or unchecked. The key must both move focus to the box and toggle it.
            const bool before = Checked(d, id);
            driver.PressKey(static_cast<UINT>(letter), MK_ALT);
            EXPECT_EQ(GetFocus(), d.GetDlgItem(id));
            EXPECT_NE(Checked(d, id), before);
        }
        driver.Click(d, IDCANCEL);
    });
}

}  // namespace
