// The system settings sheet opened from the MDI client's commands: one sheet
// at a time on the page asked for, the pages each panel type gets, Cancel
// leaving the project untouched, a refused write keeping the sheet open, and
// the pages' help.

#include "sys_data_sheet_fixture.h"

#include "plintvlr/db/quellstor.h"
#include "plintvlr/shell/mdi_hosts.h"
#include "platform/base/files.h"
#include "platform/ui/help.h"
#include "platform/ui/mdi_client.h"

#include <gtest/gtest.h>

namespace {

TEST_F(SysDataSheetTest, TheCommandsOpenOneSheetOnTheirPageAndBringItForward)
{
    Open(14);
    EXPECT_EQ(driver.MenuItemText(Frame(), CM_SYSTEMSETTINGS), "&System Settings");
    TSysDataSheet& sheet = OpenSheet(CM_PASSWORDS);
    EXPECT_EQ(sheet.GetCaption(), "System Settings");
    EXPECT_EQ(sheet.GetPageCount(), 3);
    EXPECT_EQ(sheet.GetCurrentPage(), sheet.GetPasswordsPage());
    EXPECT_EQ(sheet.GetTabControl()->GetCount(), 3);

    ShowPage(sheet, kSettingsPageIndex);
    EXPECT_EQ(&OpenSheet(CM_PASSWORDS), &sheet) << "the same sheet";
    EXPECT_EQ(sheet.GetCurrentIndex(), kPasswordsPageIndex);

    // Another editor on top; "&System Settings" brings the one sheet back.
    auto* other = new TMDIChild(Client(), "Other");
    other->Create();
    driver.ProcessEvents();
    ASSERT_NE(Client().GetActiveMDIChild(), sheet.GetHost());
    EXPECT_EQ(&OpenSheet(CM_SYSTEMSETTINGS), &sheet);
    EXPECT_EQ(Client().GetActiveMDIChild(), sheet.GetHost());
    EXPECT_EQ(sheet.GetCurrentIndex(), kSettingsPageIndex);
}

TEST_F(SysDataSheetTest, EachPanelTypeGetsItsPages)
{
    const struct {
        int type;
        int pages;
        int ledDialog;  // 0: no Status LED page
        bool passwords;
    } cases[] = {
        {9, 3, IDD_STATUS_LED_GRAPHIC, true},    {11, 3, IDD_STATUS_LED_GRAPHIC, true},
        {15, 2, IDD_STATUS_LED_FOUR_KEYS, false}, {21, 2, IDD_STATUS_LED_EIGHT_KEYS, false},
        {24, 2, IDD_STATUS_LED_EIGHT_KEYS, false}, {16, 1, 0, false},
        {18, 1, 0, false},                        {19, 1, 0, false},
        {22, 1, 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        Open(c.type);
        TSysDataSheet& sheet = OpenSheet();
        EXPECT_EQ(sheet.GetPageCount(), c.pages);
        EXPECT_EQ(sheet.GetLEDTagsPage() ? sheet.GetLEDTagsPage()->GetDialogId() : 0, c.ledDialog);
        EXPECT_EQ(sheet.GetPasswordsPage() != nullptr, c.passwords);
        if (c.ledDialog) {
            EXPECT_EQ(sheet.GetPage(1)->GetTitle(), "Status LED");
        }
        driver.Click(sheet, IDCANCEL);
        driver.ProcessEvents();
        End();
    }
}

TEST_F(SysDataSheetTest, CancelAfterChangesOnEveryPageLeavesTheProjectAsItWas)
{
    Open(9, [](adatabase& db) {
        channel_project::AddAnalogTag(db, "LEVEL", 1);
        TIdCounter uses;
        uses.AddOne(3);
        uses.Save(kArrowKeysCounterId);
    });
    const auto before = ProjectFiles();
    ASSERT_TRUE(before.count("rcpcount.wcf"));
    TSysDataSheet& sheet = OpenSheet();
    TSettingsPage& settings = sheet.GetSettingsPage();
    Retype(settings, IDC_SET_CONTRAST, "2");
    driver.Click(settings, IDC_SET_ALARMS);
    ShowPage(sheet, 1);
    TLEDTagsPage& led = *sheet.GetLEDTagsPage();
    driver.Click(led, IDC_LED_USER_STATUS);
    driver.SelectComboItem(led, kLedTagCombos[0], "LEVEL");
    ShowPage(sheet, kPasswordsPageIndex);
    driver.Type(*sheet.GetPasswordsPage(), IDC_PASSWORD_OFFLINE, "4711");
    driver.Click(sheet, IDCANCEL);
    driver.ProcessEvents();
    EXPECT_EQ(Sheet(), nullptr);
    EXPECT_EQ(ProjectFiles(), before);

    // Escape cancels as well.
    TSysDataSheet& again = OpenSheet();
    Retype(again.GetSettingsPage(), IDC_SET_NODE_ID, "17");
    driver.PressKey(VK_ESCAPE);
    driver.ProcessEvents();
    EXPECT_EQ(Sheet(), nullptr);
    EXPECT_EQ(ProjectFiles(), before);
}

// A new project's sheet shows what the project holds, so OK with nothing
// touched stores nothing: "&Return to Last Page", neither on nor off in a
// new project, keeps its byte, and no recipe counter file is made. (A text
// panel's project has no option-flags record until the sheet's OK stores
// one; the graphic panels' projects stay as they were, byte for byte.)
TEST_F(SysDataSheetTest, UntouchedOkOnANewProjectWritesNothing)
{
    for (int type : {14, 9, 15, 16}) {
        SCOPED_TRACE(type);
        Open(type);
        const bool graphic = !Quellstor(type).IsTextPanel();
        const auto before = ProjectFiles();
        const Bytes settings2 = System(kRecSystemSettings2);
        ASSERT_EQ(settings2, SystemSettings2Defaults());
        Ok(OpenSheet());
        EXPECT_EQ(Sheet(), nullptr);
        EXPECT_TRUE(driver.MessageBoxes().empty());
        EXPECT_EQ(System(kRecSystemSettings2), settings2);
        EXPECT_FALSE(FileExists(RecipeCounterPath()));
        if (graphic) {
            EXPECT_EQ(ProjectFiles(), before);
        }
        End();
    }
}

// Once clicked, the switch stores what it shows: 1 on, 2 off, and off reads
// back off.
TEST_F(SysDataSheetTest, ReturnToLastPageClickedStoresOnThenOff)
{
    Open(14);
    TSysDataSheet& on = OpenSheet();
    driver.Click(on.GetSettingsPage(), IDC_SET_RETURN_TO_LAST);
    Ok(on);
    EXPECT_EQ(System(kRecSystemSettings2)[2], 1);
    TSysDataSheet& off = OpenSheet();
    ASSERT_TRUE(Checked(off.GetSettingsPage(), IDC_SET_RETURN_TO_LAST));
    driver.Click(off.GetSettingsPage(), IDC_SET_RETURN_TO_LAST);
    Ok(off);
    EXPECT_EQ(System(kRecSystemSettings2)[2], 2);
    TSysDataSheet& again = OpenSheet();
    EXPECT_FALSE(Checked(again.GetSettingsPage(), IDC_SET_RETURN_TO_LAST));
    EXPECT_TRUE(driver.MessageBoxes().empty());
}

// A write the project refuses (a full disk here) is said once, and OK keeps
// the sheet open on the page that could not be stored, with what was typed
// or chosen on it, and nothing of it stored; the next OK stores it.
TEST_F(SysDataSheetTest, ARefusedWriteKeepsTheSheetOpenWithWhatWasTyped)
{
    const auto userStatus = [&](TSysDataSheet& sheet) { driver.Click(*sheet.GetLEDTagsPage(), IDC_LED_USER_STATUS); };
    const auto userStatusShown = [](TSysDataSheet& sheet) {
        return std::string(Checked(*sheet.GetLEDTagsPage(), IDC_LED_USER_STATUS) ? "chosen" : "");
    };
    const struct {
        const char* name;
        int panelType;
        int page;
        std::function<void(TSysDataSheet&)> change;
        std::function<std::string(TSysDataSheet&)> shown;
    } cases[] = {
        {"settings", 9, kSettingsPageIndex,
         [&](TSysDataSheet& sheet) { Retype(sheet.GetSettingsPage(), IDC_SET_NODE_ID, "17"); },
         [](TSysDataSheet& sheet) { return Text(sheet.GetSettingsPage(), IDC_SET_NODE_ID); }},
        {"status LEDs", 9, 1, userStatus, userStatusShown},
        {"text panel's LEDs", 21, 1, userStatus, userStatusShown},
        {"passwords", 9, kPasswordsPageIndex,
         [&](TSysDataSheet& sheet) { driver.Type(*sheet.GetPasswordsPage(), IDC_PASSWORD_OFFLINE, "4711"); },
         [](TSysDataSheet& sheet) { return Text(*sheet.GetPasswordsPage(), IDC_PASSWORD_OFFLINE); }},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MakeLastProject("REFUSE" + std::to_string(++n), c.panelType);
        Start();
        // A new project's records as the sheet stores them, so that the
        // page changed is the one whose write is refused.
        Ok(OpenSheet());
        ASSERT_EQ(Sheet(), nullptr);
        TSysDataSheet& sheet = OpenSheet();
        ShowPage(sheet, c.page);
        c.change(sheet);
        const std::string typed = c.shown(sheet);
        ASSERT_FALSE(typed.empty());
        ShowPage(sheet, kSettingsPageIndex);
        const auto before = ProjectFiles();
        const std::size_t told = driver.MessageBoxes().size();

        driver.AnswerMessageBox(IDOK);
        FileFaults::FailAllWritesFrom(1);
        Ok(sheet);
        FileFaults::Reset();
        EXPECT_EQ(driver.MessageBoxes().size(), told + 1);
        ASSERT_EQ(Sheet(), &sheet);
        EXPECT_EQ(sheet.GetCurrentIndex(), c.page);
        EXPECT_EQ(c.shown(sheet), typed);
        EXPECT_EQ(ProjectFiles(), before);

        Ok(sheet);
        EXPECT_EQ(Sheet(), nullptr);
        EXPECT_NE(ProjectFiles(), before);
        End();
    }
}

TEST_F(SysDataSheetTest, EachPageOpensItsHelp)
{
    Open(9);
    TSysDataSheet& sheet = OpenSheet();
    Screenshot(sheet, "system_settings_type9");
    const int contexts[] = {58, 58, 47};
    for (int page = 0; page < 3; ++page) {
        SCOPED_TRACE(page);
        ShowPage(sheet, page);
        const std::size_t before = HelpRequests().size();
        driver.AnswerMessageBox(IDOK);  // no help is installed here
        driver.Click(sheet, IDHELP);
        ASSERT_EQ(HelpRequests().size(), before + 1);
        EXPECT_EQ(HelpRequests().back().data, static_cast<DWORD>(contexts[page]));
    }
}

}  // namespace
