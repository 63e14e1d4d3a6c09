// The database report dialog in the started program, opened from
// File > "&Export..." as a person does: the sections it offers, the browse
// answer, OK writing the file, and a failed write keeping the older file.

#include "plintvlr/tables/ui/dbaserpt_dlg.h"

#include "platform/base/files.h"
#include "platform/ui/menu.h"
#include "platform/ui/window_api.h"
#include "plintvlr/db/atag.h"
#include "plintvlr/db/atag_registry.h"
#include "plintvlr/shell/frame_commands.h"
#include "plintvlr/shell/tests/shell_fixture.h"
#include "plintvlr/tables/database_report.h"

#include <filesystem>
#include <functional>
#include <string>

namespace {

// Each test starts the program on a fresh project and drives the Export dialog through the menu.
class DbaserptDlgTest : public ShellTest {
protected:
    // Any write fault a test armed is cleared here, so it cannot reach the next test.
    void TearDown() override
    {
        FileFaults::Reset();
        ShellTest::TearDown();
    }

    // Starts the program on a project of the panel type holding one analog tag.
    MDIFrame& StartOn(const std::string& name, int type)
    {
        // The report must be registered before Start, or the frame's File menu has no Export item.
        RegisterDatabaseReport();
        MakeLastProject(name, type);
        MDIFrame& frame = Start();
        atag tag;
        tag.SetName("LEVEL");
        const std::uint8_t reg[] = {1, 0, 0, 0};
        tag.SetAddress(0, reg, 4, kAddressRegister);
        // Writes one analog tag, LEVEL, as record 1 and adds its name to the registry, so the
        // report has a row to list.
        EXPECT_TRUE(tag.Write(1));
        std::uint32_t id = 0;
        _QSglobals.GetDatabase().GetAnalogRegistry()->Add("LEVEL", id);
        return frame;
    }

    void Export(MDIFrame& frame, const std::function<void(TDialog&)>& script)
    {
        // The script is queued first because the dialog opens and runs inside ChooseMenuItem.
        driver.OnNextDialog(script);
        EXPECT_TRUE(driver.ChooseMenuItem(frame, CM_EXPORT));
    }

    static bool Checked(TDialog& d, int id) { return d.IsDlgButtonChecked(id) == BST_CHECKED; }
    bool Enabled(TDialog& d, int id) { return driver.Control(d, id)->IsWindowEnabled(); }
    bool Shown(TDialog& d, int id) { return driver.Control(d, id)->IsWindowVisible(); }

    static std::string Contents(const std::string& path)
    {
        std::string text;
        EXPECT_TRUE(ReadWholeFile(path, text)) << path;
        return text;
    }

    // The default folder the dialog offers, and where the tests expect dbase.rpt.
    std::string ProjectFolder() const { return _QSglobals.GetProjectDirectory(); }
};

TEST_F(DbaserptDlgTest, ExportIsInTheFileMenuOnceRegistered)
{
    MakeLastProject("PLAIN", 14);
    MDIFrame& plain = Start();
    // A state of -1 means the menu has no such item: without registration there is no Export.
    EXPECT_EQ(plain.GetMenu()->GetMenuState(CM_EXPORT, MF_BYCOMMAND), static_cast<UINT>(-1));
    End();
    // Clears the registrations left by the first start, so StartOn registers from scratch.
    ClearCommandRegistrations();

    MDIFrame& frame = StartOn("REPORT", 14);
    EXPECT_EQ(driver.MenuItemText(frame, CM_EXPORT).rfind("&Export...", 0), 0u);
}

TEST_F(DbaserptDlgTest, SectionsOfAGraphicPanelAndTheOkRule)
{
    MDIFrame& frame = StartOn("GRAPHIC", 14);
    Export(frame, [&](TDialog& d) {
        EXPECT_EQ(d.GetWindowText(), "Database Report");
        EXPECT_TRUE(Checked(d, IDC_REPORT_ANALOG));
        EXPECT_TRUE(Checked(d, IDC_REPORT_DIGITAL));
        for (int id : {IDC_REPORT_COMMS, IDC_REPORT_MESSAGES, IDC_REPORT_OVERVIEW, IDC_REPORT_SYSTEM}) {
            EXPECT_FALSE(Checked(d, id)) << id;
            EXPECT_TRUE(Enabled(d, id)) << id;
        }
        EXPECT_FALSE(Shown(d, IDC_REPORT_PAGES));
        EXPECT_EQ(d.GetDlgItemText(IDC_REPORT_NAME), "dbase.rpt");
        EXPECT_EQ(d.GetDlgItemText(IDC_REPORT_PATH), ProjectFolder());
        EXPECT_TRUE(Screenshot(d, "database_report"));

        // Unchecking both default sections leaves none checked, which disables OK. Checking any
        // other section enables it again.
        driver.Click(d, IDC_REPORT_ANALOG);
        EXPECT_TRUE(Enabled(d, IDOK));
        driver.Click(d, IDC_REPORT_DIGITAL);
        EXPECT_FALSE(Enabled(d, IDOK)) << "no section checked";
        driver.Click(d, IDC_REPORT_OVERVIEW);
        EXPECT_TRUE(Enabled(d, IDOK));
        driver.Click(d, IDCANCEL);
    });
    // Checked after the script returns, once the dialog has closed.
    EXPECT_FALSE(FileExists(ProjectFolder() + "/dbase.rpt")) << "Cancel writes nothing";
}

// Every box and the file name are reached with Alt and their own letter.
TEST_F(DbaserptDlgTest, EveryBoxHasItsOwnLetter)
{
    MDIFrame& frame = StartOn("LETTERS", 14);
    Export(frame, [&](TDialog& d) {
        const struct {
            UINT letter;
            int id;
        } boxes[] = {{'A', IDC_REPORT_ANALOG},   {'B', IDC_REPORT_COMMS},    {'D', IDC_REPORT_DIGITAL},
                     {'M', IDC_REPORT_MESSAGES}, {'V', IDC_REPORT_OVERVIEW}, {'S', IDC_REPORT_SYSTEM}};
        for (const auto& box : boxes) {
            const bool before = Checked(d, box.id);
            // Each Alt+letter must both focus its box and toggle it; comparing with the state
            // before covers boxes that start checked.
            driver.PressKey(box.letter, MK_ALT);
            EXPECT_EQ(GetDlgCtrlID(GetFocus()), box.id) << static_cast<char>(box.letter);
            EXPECT_NE(Checked(d, box.id), before) << static_cast<char>(box.letter);
        }
        driver.PressKey('F', MK_ALT);
        EXPECT_EQ(GetDlgCtrlID(GetFocus()), IDC_REPORT_NAME);
        driver.Click(d, IDCANCEL);
    });
}

TEST_F(DbaserptDlgTest, TextPanelsOfferNoBlocksTablesOrGroups)
{
    // Type 17 is a text panel. On it, three sections are disabled and unchecked, while System
    // stays available.
    MDIFrame& frame = StartOn("TEXT", 17);
    Export(frame, [&](TDialog& d) {
        for (int id : {IDC_REPORT_COMMS, IDC_REPORT_MESSAGES, IDC_REPORT_OVERVIEW}) {
            EXPECT_FALSE(Enabled(d, id)) << id;
            EXPECT_FALSE(Checked(d, id)) << id;
        }
        EXPECT_TRUE(Enabled(d, IDC_REPORT_SYSTEM));
        EXPECT_FALSE(Shown(d, IDC_REPORT_PAGES));
        driver.Click(d, IDCANCEL);
    });
}

TEST_F(DbaserptDlgTest, BrowseChoosesTheFolderAndOkWritesThere)
{
    MDIFrame& frame = StartOn("BROWSE", 14);
    const std::string sub = ProjectFolder() + "/reports";
    std::filesystem::create_directories(sub);
    Export(frame, [&](TDialog& d) {
        // The file dialog's answer is queued before Browse is clicked. The dialog splits the
        // answer into folder and name.
        driver.AnswerFileDialog(sub + "/weekly.rpt");
        driver.Click(d, IDC_REPORT_BROWSE);
        EXPECT_EQ(d.GetDlgItemText(IDC_REPORT_PATH), sub);
        EXPECT_EQ(d.GetDlgItemText(IDC_REPORT_NAME), "weekly.rpt");
        driver.Click(d, IDC_REPORT_SYSTEM);
        driver.Click(d, IDOK);
    });
    ASSERT_FALSE(driver.FileDialogs().empty());
    const auto& shown = driver.FileDialogs().back();
    EXPECT_EQ(shown.title, "Select Save File");
    EXPECT_TRUE(shown.save);
    EXPECT_EQ(shown.name, "dbase.rpt");
    ASSERT_FALSE(shown.filters.empty());
    EXPECT_EQ(shown.filters.front().rfind("Report Files (*.rpt)", 0), 0u) << shown.filters.front();
    const std::string report = Contents(sub + "/weekly.rpt");
    // Analog and Digital start checked and System was added, so the file must equal the report
    // built from exactly those three sections.
    EXPECT_EQ(report, BuildDatabaseReport(kReportAnalog | kReportDigital | kReportSystem));
    EXPECT_EQ(report.rfind("\\Analog\r\n!Tag Name\t", 0), 0u);
    EXPECT_NE(report.find("\r\nLEVEL\t"), std::string::npos);
    EXPECT_NE(report.find("\r\nDatabase Version\t1.00\r\n"), std::string::npos) << "as the project dialogs show it";
}

TEST_F(DbaserptDlgTest, OkReplacesAFileAndAnEmptyNameWritesTheDefault)
{
    MDIFrame& frame = StartOn("REPLACE", 14);
    const std::string path = ProjectFolder() + "/dbase.rpt";
    ASSERT_TRUE(WriteWholeFile(path, "an older report"));
    Export(frame, [&](TDialog& d) {
        // Both a typed empty text and a set empty text are used. On OK, an empty name falls back
        // to dbase.rpt and replaces the old file without a question.
        driver.Type(d, IDC_REPORT_NAME, "");
        d.SetDlgItemText(IDC_REPORT_NAME, "");
        driver.Click(d, IDOK);
    });
    EXPECT_TRUE(driver.MessageBoxes().empty()) << "no question before replacing";
    EXPECT_EQ(Contents(path), BuildDatabaseReport(kReportDefaultSections));

    Export(frame, [&](TDialog& d) {
        d.SetDlgItemText(IDC_REPORT_NAME, "");
        // A typed name is used as given, in the same folder.
        driver.Type(d, IDC_REPORT_NAME, "typed.rpt");
        driver.Click(d, IDOK);
    });
    EXPECT_TRUE(FileExists(ProjectFolder() + "/typed.rpt"));
}

TEST_F(DbaserptDlgTest, AFailedWriteAsksAndKeepsTheOlderFile)
{
    MDIFrame& frame = StartOn("FULL", 14);
    const std::string path = ProjectFolder() + "/dbase.rpt";
    ASSERT_TRUE(WriteWholeFile(path, "an older report"));
    Export(frame, [&](TDialog& d) {
        // Armed inside the script, after the dialog is open, so only the report's own writes fail.
        FileFaults::FailAllWritesFrom(1);
        driver.AnswerMessageBox(IDNO);
        driver.Click(d, IDOK);
        ASSERT_EQ(driver.MessageBoxes().size(), 1u);
        const auto& box = driver.MessageBoxes().back();
        EXPECT_EQ(box.text, "Could not open file for writing data.  Exit anyway?");
        EXPECT_EQ(box.caption, "File Open Error");
        EXPECT_EQ(box.flags & (MB_YESNO | MB_ICONEXCLAMATION), static_cast<UINT>(MB_YESNO | MB_ICONEXCLAMATION));
        // No returns to the dialog. Yes then closes it, still without writing.
        EXPECT_TRUE(d.IsWindowVisible()) << "No keeps the dialog open";

        driver.AnswerMessageBox(IDYES);
        driver.Click(d, IDOK);
    });
    // Faults are reset before reading back, so the checks below see the disk as the failed save
    // left it: the old text, and no .new file.
    FileFaults::Reset();
    EXPECT_EQ(driver.MessageBoxes().size(), 2u);
    EXPECT_EQ(Contents(path), "an older report");
    EXPECT_FALSE(FileExists(path + ".new"));
}

}  // namespace
