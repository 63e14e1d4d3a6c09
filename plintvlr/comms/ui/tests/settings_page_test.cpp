// The Settings page as an engineer uses it: typed and clicked, applied with
// OK, the stored records checked byte for byte.

#include "sys_data_sheet_fixture.h"

#include "plintvlr/comms/arrow_keys.h"
#include "plintvlr/comms/tests/arrow_key_records.h"
#include "plintvlr/db/quellstor.h"
#include "plintvlr/dataelements/ui/function_key_dlg.h"
#include "plintvlr/dataelements/ui/operation_dlg.h"
#include "platform/ui/controls/tooltip.h"

#include <gtest/gtest.h>

namespace {

using arrow_key_records::Key;
// The operation bytes of a recipe transfer that the tests store as an arrow key. After OK, the
// recipe counter file is expected to hold the pair {5, 1} for it, meaning group 5 used once.
const std::string kRecipeTransfer = "1C 27 05 00 09 00 01 00 00 00";  // recipe group 5

// Builds a key of about `length` bytes from the program's recipe list. Two such keys, of 150 and
// 60 bytes, together exceed what record 119 can hold.
std::string LongKey(int n, std::size_t length)
{
    return arrow_key_records::LongKey(*GetProjectRecipeList(), n, length);
}

TEST_F(SysDataSheetTest, AGraphicPanelsSettingsAreTypedClickedAndStored)
{
    Open(9);
    const Bytes settings2Before = System(kRecSystemSettings2);
    const Bytes optionsBefore = System(kRecOptionFlags);
    // The sizes are asserted first so that indexing bytes 13 and 2 further down stays inside the
    // records.
    ASSERT_EQ(settings2Before.size(), 103u);
    ASSERT_EQ(optionsBefore.size(), 12u);
    TSysDataSheet& sheet = OpenSheet();
    TSettingsPage& page = sheet.GetSettingsPage();
    EXPECT_EQ(sheet.GetCurrentPage(), &page);
    EXPECT_FALSE(Shown(page, IDC_SET_TIMEOUT_LIST)) << "only panel type 14 has the timeout list";
    ASSERT_TRUE(Checked(page, IDC_SET_BACKLIGHT));

    // The stored contrast is one more than the value shown, so typing 7 is stored as 08.
    Retype(page, IDC_SET_CONTRAST, "7");
    Retype(page, IDC_SET_TIMEOUT, "30");
    driver.Click(page, IDC_SET_ALARMS);
    ASSERT_FALSE(Checked(page, IDC_SET_ALARMS));
    ASSERT_TRUE(Checked(page, IDC_SET_PAGE_CHANGE));
    ASSERT_FALSE(Checked(page, IDC_SET_RETURN_TO_LAST));
    // Alt and the label's letter reach the field after it, and a box's letter toggles it.
    driver.PressKey('S', MK_ALT);
    // The Alt+S above puts the focus in the start-up page field. Ctrl+A then selects its text so
    // that "12" replaces it, and 12 is stored as 0C 00, low byte first.
    driver.PressKey('A', MK_CONTROL);
    driver.TypeKeys("12");
    // Node ID 200 is stored as 0xC8 in byte 13 of the second settings record.
    Retype(page, IDC_SET_NODE_ID, "200");
    ASSERT_TRUE(Checked(page, IDC_SET_LATCH_ALARM_LOG));
    driver.PressKey('L', MK_ALT);
    // Alt+L toggles the box itself: it moves the focus there and flips the check in one keystroke.
    EXPECT_FALSE(Checked(page, IDC_SET_LATCH_ALARM_LOG)) << "at once, as the key is pressed";
    EXPECT_EQ(GetFocus(), page.GetDlgItem(IDC_SET_LATCH_ALARM_LOG));
    // The box's starting state may vary, so it is clicked only when checked. Either way it ends up
    // unchecked, which is what the option-flags check below relies on.
    if (Checked(page, IDC_SET_IGNORE_FKEYS))
        driver.Click(page, IDC_SET_IGNORE_FKEYS);
    EXPECT_TRUE(Enabled(sheet, IDC_PROPSHEET_APPLYNOW));
    // Return in an edit field goes to the sheet's default button, so this applies every page and
    // closes the sheet.
    driver.Focus(page, IDC_SET_NODE_ID);
    driver.PressKey(VK_RETURN);  // the sheet's OK
    driver.ProcessEvents();
    EXPECT_EQ(Sheet(), nullptr);

    // Traced against the page: 0C 00 is start page 12, 08 is contrast 7 plus one, and 1E is the
    // timeout of 30.
    EXPECT_EQ(System(kRecSystemSettings), HexVector("65 00 01 00 00 00 00 00 00 0C 00 02 08 01 01 1E"));
    // The record as it was before the sheet opened. Apart from the one byte set here, every byte
    // must come back unchanged. 0xC8 is the node ID of 200 typed above.
    Bytes settings2 = settings2Before;
    settings2[13] = 0xC8;  // "&Return to Last Page", untouched, keeps its byte
    EXPECT_EQ(System(kRecSystemSettings2), settings2);
    Bytes options = optionsBefore;
    // Clears the two low flag bits of byte 2. Bit 0x01 is the one the ignore-function-keys box
    // toggles, as the next test shows.
    options[2] = static_cast<std::uint8_t>(options[2] & ~0x03);
    EXPECT_EQ(System(kRecOptionFlags), options);
    EXPECT_EQ(System(kRecArrowKeys), Bytes());
}

// The print options of record 126 belong to the protocol sheet, which can
// store them while this sheet is open: Apply changes only its own two flags
// of the record as it is then.
TEST_F(SysDataSheetTest, ApplyKeepsThePrintOptionsStoredWhileTheSheetWasOpen)
{
    Open(14);
    TSysDataSheet& sheet = OpenSheet();
    TSettingsPage& page = sheet.GetSettingsPage();
    // The record is changed after the sheet opened, standing in for the protocol sheet's write.
    Bytes options = System(kRecOptionFlags);
    ASSERT_EQ(options.size(), 12u);
    options[2] ^= 0x44;  // "Start-up Message" and "Comms Errors"
    PutSystem(kRecOptionFlags, options);

    driver.Click(page, IDC_SET_IGNORE_FKEYS);
    Ok(sheet);

    // Only the bit of the box clicked differs from the record as rewritten while the sheet was
    // open. So Apply starts from the record as stored at that moment, not as it was when the sheet
    // opened.
    options[2] ^= 0x01;
    EXPECT_EQ(System(kRecOptionFlags), options);
}

TEST_F(SysDataSheetTest, TheBacklightSwitchesItsTimeoutAndTheArrowKeysStepTheNumbersWithinTheirRanges)
{
    Open(9);
    const int levels = Quellstor(9).GetContrastLevels();
    TSysDataSheet& sheet = OpenSheet();
    TSettingsPage& page = sheet.GetSettingsPage();
    // Unchecking the backlight disables the timeout field, its up-down control and its label.
    driver.Click(page, IDC_SET_BACKLIGHT);
    for (int id : {IDC_SET_TIMEOUT, IDC_SET_TIMEOUT_UPDOWN, IDC_SET_TIMEOUT_LABEL})
        EXPECT_FALSE(Enabled(page, id)) << id;
    EXPECT_TRUE(Enabled(sheet, IDC_PROPSHEET_APPLYNOW));

    // Up and Down in a field step it; never past its range.
    Retype(page, IDC_SET_CONTRAST, std::to_string(levels - 2));
    // The top of the range is levels - 1. For example, with 16 levels: 14 steps to 15, and a
    // second Up stays at 15.
    driver.PressKey(VK_UP);
    EXPECT_EQ(Text(page, IDC_SET_CONTRAST), std::to_string(levels - 1));
    driver.PressKey(VK_UP);
    EXPECT_EQ(Text(page, IDC_SET_CONTRAST), std::to_string(levels - 1));
    Retype(page, IDC_SET_NODE_ID, "1");
    // The bottom is 0: from 1 the first Down gives 0 and the second leaves it there.
    driver.PressKey(VK_DOWN);
    driver.PressKey(VK_DOWN);
    EXPECT_EQ(Text(page, IDC_SET_NODE_ID), "0");
    driver.Click(sheet, IDC_PROPSHEET_APPLYNOW);
    driver.ProcessEvents();
    // After Apply there are no pending changes left, so the button greys out again.
    EXPECT_FALSE(Enabled(sheet, IDC_PROPSHEET_APPLYNOW));
    const Bytes settings = System(kRecSystemSettings);
    // In byte 13, 1 means the backlight is on and 2 means off.
    EXPECT_EQ(settings[13], 2) << "backlight off";
    // The top contrast shown, levels - 1, is stored plus one as levels.
    EXPECT_EQ(settings[12], levels);
    // The node ID stepped down to 0 lands in the same byte that held 200 in the first test.
    EXPECT_EQ(System(kRecSystemSettings2)[13], 0);

    driver.Click(page, IDC_SET_BACKLIGHT);
    EXPECT_TRUE(Enabled(page, IDC_SET_TIMEOUT));
    Ok(sheet);
    EXPECT_EQ(System(kRecSystemSettings)[13], 1);
}

TEST_F(SysDataSheetTest, PanelTypeFourteenKeepsItsBacklightOnWithATimeoutOfZeroOrSixty)
{
    Open(14);
    TSysDataSheet& sheet = OpenSheet();
    TSettingsPage& page = sheet.GetSettingsPage();
    // This type has no backlight box or timeout edit. Only the label stays, next to a list of two
    // fixed timeouts.
    EXPECT_FALSE(Shown(page, IDC_SET_BACKLIGHT));
    EXPECT_FALSE(Shown(page, IDC_SET_TIMEOUT));
    EXPECT_FALSE(Shown(page, IDC_SET_TIMEOUT_UPDOWN));
    EXPECT_TRUE(Shown(page, IDC_SET_TIMEOUT_LABEL));
    ASSERT_TRUE(Shown(page, IDC_SET_TIMEOUT_LIST));
    EXPECT_EQ(Items(page, IDC_SET_TIMEOUT_LIST), (std::vector<std::string>{"0", "60"}));
    EXPECT_TRUE(Enabled(page, IDC_SET_TIMEOUT_LIST));

    // The list's tip, once the mouse rests on it.
    TWindow& list = *page.ChildWithId(IDC_SET_TIMEOUT_LIST);
    driver.MouseMove(list, {10, 5});
    // The tip does not appear on hover; it appears only after the initial delay has passed.
    EXPECT_FALSE(page.GetTooltip().IsTipShown());
    driver.AdvanceTime(TTooltip::kInitialDelay);
    EXPECT_EQ(page.GetTooltip().GetShownText(), "Only choose 0 for applications below 10\xB0" "C!");
    Screenshot(sheet, "system_settings_type14");
    driver.MouseMove(page, {2, 2});
    // Moving off the list hides the tip again.
    EXPECT_FALSE(page.GetTooltip().IsTipShown());

    driver.SelectComboItem(page, IDC_SET_TIMEOUT_LIST, "60");
    Ok(sheet);
    const Bytes settings = System(kRecSystemSettings);
    ASSERT_EQ(settings.size(), 16u);
    // 0x3C is the 60 chosen.
    EXPECT_EQ(settings[15], 0x3C);
    // The backlight is stored as on even though this type shows no box to switch it.
    EXPECT_EQ(settings[13], 1);

    // And back to "0".
    TSysDataSheet& again = OpenSheet();
    // The reopened sheet reads the stored 60 back as the list's second item.
    EXPECT_EQ(List(again.GetSettingsPage(), IDC_SET_TIMEOUT_LIST).GetSelIndex(), 1);
    driver.SelectComboItem(again.GetSettingsPage(), IDC_SET_TIMEOUT_LIST, "0");
    Ok(again);
    EXPECT_EQ(System(kRecSystemSettings)[15], 0);
    EXPECT_EQ(System(kRecSystemSettings)[13], 1);
}

TEST_F(SysDataSheetTest, ATextPanelOffersPageChangeAndTheStartUpPageCentredAndStillWritesItsRecords)
{
    Open(15, [](adatabase& db) {
        // A record 119 whose key has no operation, and the uses it once had.
        channel_project::PutSystem(db, kRecArrowKeys, HexVector("00 77 " + Key(1, "00") + " 00"));
        // The counter gets a use of group 5 under the arrow keys' key, for a key that no longer
        // has an operation.
        TIdCounter uses;
        uses.AddOne(5);
        uses.Save(kArrowKeysCounterId);
    });
    ASSERT_EQ(CounterRecord(kArrowKeysCounterId), (std::vector<std::pair<int, int>>{{5, 1}}));
    TSysDataSheet& sheet = OpenSheet();
    TSettingsPage& page = sheet.GetSettingsPage();
    for (int id : {IDC_SET_CONTRAST, IDC_SET_CONTRAST_UPDOWN, IDC_SET_BACKLIGHT, IDC_SET_TIMEOUT, IDC_SET_TIMEOUT_LIST,
                   IDC_SET_ALARMS, IDC_SET_RETURN_TO_LAST, IDC_SET_NODE_ID, IDC_SET_LATCH_ALARM_LOG,
                   IDC_SET_IGNORE_FKEYS, IDC_SET_DISPLAY_GROUP, IDC_SET_OPTIONS_GROUP, IDC_SET_ARROW_GROUP,
                   IDC_SET_UP_ARROW, IDC_SET_UP_STATE, IDC_SET_DOWN_ARROW, IDC_SET_DOWN_STATE})
        EXPECT_FALSE(Shown(page, id)) << id;
    for (int id : {IDC_SET_PAGE_CHANGE, IDC_SET_STARTUP_LABEL, IDC_SET_STARTUP_PAGE, IDC_SET_STARTUP_UPDOWN})
        EXPECT_TRUE(Shown(page, id)) << id;
    // The four centred as one group: as much room left of them as right.
    int left = 1 << 30;
    // Start from extremes so that the first control sets both bounds. Then left is the leftmost
    // edge and right the rightmost edge of the four, in client coordinates.
    int right = -(1 << 30);
    for (int id : {IDC_SET_PAGE_CHANGE, IDC_SET_STARTUP_LABEL, IDC_SET_STARTUP_PAGE, IDC_SET_STARTUP_UPDOWN}) {
        const TRect r = page.ChildWithId(id)->GetWindowRect();
        left = std::min(left, page.ScreenToClient({r.left, r.top}).x);
        right = std::max(right, page.ScreenToClient({r.right, r.top}).x);
    }
    // The margin on the left must equal the client width minus the right edge, within 2 pixels.
    EXPECT_NEAR(left, page.GetClientRect().Width() - right, 2);
    Screenshot(sheet, "system_settings_text_panel");

    const Bytes settingsBefore = System(kRecSystemSettings);
    ASSERT_TRUE(Checked(page, IDC_SET_PAGE_CHANGE));
    driver.Click(page, IDC_SET_PAGE_CHANGE);
    Ok(sheet);
    Bytes settings = settingsBefore;
    // Unchecking page change stores 2 in byte 14; the rest of the record is as before.
    settings[14] = 2;
    EXPECT_EQ(System(kRecSystemSettings), settings);
    EXPECT_EQ(System(kRecSystemSettings2).size(), 103u);
    EXPECT_EQ(System(kRecOptionFlags).size(), 12u);
    // A key whose operation is empty is not stored, so the record is written empty.
    EXPECT_EQ(System(kRecArrowKeys), Bytes()) << "no key is defined";
    EXPECT_TRUE(CounterRecord(kArrowKeysCounterId).empty()) << "the uses of the keys that are gone go too";
}

TEST_F(SysDataSheetTest, AProjectWithoutSettingsRecordsShowsWhatANewProjectOfItsTypeHolds)
{
    Open(9, [](adatabase& db) {
        // A return of 0 means the delete succeeded, so the sheet opens on a project lacking both
        // records.
        ASSERT_EQ(db.DeleteSystemRecord(kRecSystemSettings), 0);
        ASSERT_EQ(db.DeleteSystemRecord(kRecSystemSettings2), 0);
    });
    const Bytes fresh = SystemSettingsDefaults(9);
    TSysDataSheet& sheet = OpenSheet();
    TSettingsPage& page = sheet.GetSettingsPage();
    // The shown contrast is the default byte minus one.
    EXPECT_EQ(Text(page, IDC_SET_CONTRAST), std::to_string(fresh[12] - 1));
    EXPECT_EQ(Text(page, IDC_SET_TIMEOUT), std::to_string(fresh[15]));
    EXPECT_TRUE(Checked(page, IDC_SET_BACKLIGHT));
    EXPECT_TRUE(Checked(page, IDC_SET_ALARMS));
    EXPECT_TRUE(Checked(page, IDC_SET_PAGE_CHANGE));
    EXPECT_FALSE(Checked(page, IDC_SET_RETURN_TO_LAST));
    EXPECT_EQ(Text(page, IDC_SET_STARTUP_PAGE), "0");
    EXPECT_EQ(Text(page, IDC_SET_NODE_ID), "0");
    // Filling the page from defaults must not mark the sheet as changed.
    EXPECT_FALSE(Enabled(sheet, IDC_PROPSHEET_APPLYNOW)) << "showing the values is no edit";
    ShowPage(sheet, 1);
    // The Status LED page of a graphic panel opens in key-press mode.
    EXPECT_TRUE(sheet.GetLEDTagsPage()->IsKeyPressMode());
    Ok(sheet);
    // OK stores the defaults byte for byte.
    EXPECT_EQ(System(kRecSystemSettings), fresh);
    // A new project's "neither", shown as off and left so, stays as it was.
    EXPECT_EQ(System(kRecSystemSettings2), SystemSettings2Defaults());
}

TEST_F(SysDataSheetTest, StoredValuesOutsideTheirRangesShowAndAreStoredClamped)
{
    const int pageLimit = qsGlobals::GetPanelLimit(9, 1);
    const int levels = Quellstor(9).GetContrastLevels();
    Open(9, [&](adatabase&) {
        Bytes settings = SystemSettingsDefaults(9);
        // A stored 0 would show as contrast -1 and is clamped to 0.
        settings[12] = 0;                       // contrast -1
        settings[15] = 200;                     // timeout
        // One past the page limit, split into a low and a high byte.
        settings[9] = static_cast<std::uint8_t>((pageLimit + 1) & 0xFF);
        settings[10] = static_cast<std::uint8_t>((pageLimit + 1) >> 8);
        // Ensures the record is exactly 16 bytes, the length read back below.
        settings.resize(16);
        PutSystem(kRecSystemSettings, settings);
    });
    TSysDataSheet& sheet = OpenSheet();
    TSettingsPage& page = sheet.GetSettingsPage();
    EXPECT_EQ(Text(page, IDC_SET_CONTRAST), "0");
    EXPECT_EQ(Text(page, IDC_SET_TIMEOUT), "60");
    EXPECT_EQ(Text(page, IDC_SET_STARTUP_PAGE), std::to_string(pageLimit));
    // Typing beyond the range is refused when the field is left.
    Retype(page, IDC_SET_CONTRAST, std::to_string(levels));
    driver.AnswerMessageBox(IDOK);
    driver.Click(sheet, IDOK);
    driver.ProcessEvents();
    ASSERT_EQ(driver.MessageBoxes().size(), 1u);
    EXPECT_EQ(driver.MessageBoxes()[0].text, "Value must be between 0 and " + std::to_string(levels - 1));
    // The refused value keeps the sheet open.
    ASSERT_NE(Sheet(), nullptr);
    Retype(page, IDC_SET_CONTRAST, "0");
    Ok(sheet);
    const Bytes settings = System(kRecSystemSettings);
    // The clamped values are what gets stored: shown 0 is stored as 1, the timeout as 60, and the
    // start page as the limit.
    EXPECT_EQ(settings[12], 1);
    EXPECT_EQ(settings[15], 60);
    EXPECT_EQ(settings[9] | settings[10] << 8, pageLimit);
}

TEST_F(SysDataSheetTest, ArrowKeysAreRewrittenWithTheirRecipeUses)
{
    const Bytes stored = HexVector("00 77 " + Key(2, kRecipeTransfer) + " 00");
    Open(9, [&](adatabase&) {
        // Groups 1 to 5 exist, so the key's group 5 names a real group.
        AddRecipeGroups(5);
        PutSystem(kRecArrowKeys, stored);
    });
    int reloads = 0;
    GetProjectHooks().reloadRecipeGroups = [&](adatabase&) { ++reloads; };
    TSysDataSheet& sheet = OpenSheet();
    // Opening the sheet reloads the recipe groups once, because a key holds a recipe operation.
    EXPECT_EQ(reloads, 1) << "a key holds a recipe operation";
    Ok(sheet);
    EXPECT_EQ(System(kRecArrowKeys), stored);
    // OK rewrites the record unchanged and counts group 5 once.
    EXPECT_EQ(CounterRecord(kArrowKeysCounterId), (std::vector<std::pair<int, int>>{{5, 1}}));
}

TEST_F(SysDataSheetTest, ArrowKeysTooLongToStoreAreRefusedAndNothingOfThePageIsWritten)
{
    Open(9);
    const Bytes settingsBefore = System(kRecSystemSettings);
    TSysDataSheet& sheet = OpenSheet();
    TSettingsPage& page = sheet.GetSettingsPage();
    // The keys as the function key dialog hands them over: 150 and 60 bytes.
    page.GetArrowKeys().Read(HexVector("00 77 " + LongKey(1, 150) + " 00"));
    // Each Read merges one key into the page's arrow keys, leaving both keys held.
    page.GetArrowKeys().Read(HexVector("00 77 " + LongKey(2, 60) + " 00"));
    // The settings page also carries a change, so the check below shows that this change is not
    // stored either.
    Retype(page, IDC_SET_CONTRAST, "3");
    ShowPage(sheet, kPasswordsPageIndex);
    driver.AnswerMessageBox(IDOK);
    driver.Click(sheet, IDOK);
    driver.ProcessEvents();
    ASSERT_EQ(driver.MessageBoxes().size(), 1u);
    EXPECT_EQ(driver.MessageBoxes()[0].text, "The arrow key operations are too long to be stored.");
    EXPECT_EQ(driver.MessageBoxes()[0].caption, "Application Message");
    ASSERT_EQ(Sheet(), &sheet) << "the sheet stays open";
    // Although OK was pressed on the passwords page, the sheet returns to the settings page.
    EXPECT_EQ(sheet.GetCurrentPage(), &page);
    EXPECT_EQ(System(kRecSystemSettings), settingsBefore);
    EXPECT_EQ(System(kRecArrowKeys), Bytes());
    EXPECT_TRUE(CounterRecord(kArrowKeysCounterId).empty());
}

TEST_F(SysDataSheetTest, TheArrowKeysAreEditedInTheFunctionKeyDialogAndStoredInRecord119)
{
    // Page 1, where the up arrow's Goto goes.
    Open(9, [](adatabase& db) {
        const std::uint8_t page1[] = {1, 0, 0};
        // A return of 0 means page 1 was stored.
        ASSERT_EQ(db.PutPage(1, page1, sizeof page1), 0);
    });
    // The dialog template's layout must report no faults.
    EXPECT_EQ(TTestDriver::TemplateLayoutFaults(IDD_SETTINGS_PAGE), std::vector<std::string>{});
    TSysDataSheet& sheet = OpenSheet();
    TSettingsPage& page = sheet.GetSettingsPage();
    EXPECT_EQ(Text(page, IDC_SET_UP_STATE), "Default");
    EXPECT_EQ(Text(page, IDC_SET_DOWN_STATE), "Default");
    Screenshot(sheet, "system_settings_arrow_keys");

    std::string title;
    // The handler runs when the modal dialog opens from the click below. It picks Goto and
    // confirms with the dialog's OK.
    driver.OnNextDialog([&](TDialog& modal) {
        title = modal.GetWindowText();
        EXPECT_NE(dynamic_cast<PVneweditfkeyDlg*>(&modal), nullptr);
        driver.SelectComboItem(modal, IDC_OP_LIST, "Goto");
        driver.Click(modal, IDC_OP_OK);
    });
    driver.Click(page, IDC_SET_UP_ARROW);
    driver.ProcessEvents();
    EXPECT_EQ(title, "Up-Arrow Key");
    EXPECT_EQ(Text(page, IDC_SET_UP_STATE), "Configured");
    EXPECT_EQ(Text(page, IDC_SET_DOWN_STATE), "Default");
    EXPECT_TRUE(Enabled(sheet, IDC_PROPSHEET_APPLYNOW)) << "the page changed";
    Ok(sheet);
    const Bytes record = System(kRecArrowKeys);
    const Bytes key = page.GetArrowKeys().KeyRecord(kUpArrowKey);
    ASSERT_GT(key.size(), 12u);
    // Byte 2 of a key record carries the key number; 1 is the up arrow.
    EXPECT_EQ(key[2], 1) << "the up arrow's key number";
    // The expected record is "00 77", then the key's bytes, then a closing 0. This is the same
    // framing the tests use when they store keys.
    Bytes expected = HexVector("00 77");
    expected.insert(expected.end(), key.begin(), key.end());
    expected.push_back(0);
    EXPECT_EQ(record, expected);
}

TEST_F(SysDataSheetTest, ClearingBothArrowKeysDeletesTheirRecordAndTheirRecipeUses)
{
    // The up arrow a Goto, the down arrow a recipe transfer of group 5.
    const Bytes stored = HexVector("00 77 " + Key(1, "1C 29 35 00") + " " + Key(2, kRecipeTransfer) + " 00");
    Open(9, [&](adatabase&) {
        AddRecipeGroups(5);
        PutSystem(kRecArrowKeys, stored);
    });
    // The hook is replaced with one that does nothing, so opening the sheet does not reload the
    // recipe groups.
    GetProjectHooks().reloadRecipeGroups = [](adatabase&) {};
    TSysDataSheet& sheet = OpenSheet();
    TSettingsPage& page = sheet.GetSettingsPage();
    EXPECT_EQ(Text(page, IDC_SET_UP_STATE), "Configured");
    EXPECT_EQ(Text(page, IDC_SET_DOWN_STATE), "Configured");
    // Apply (after a change, which enables it) keeps the recipe use under 10119.
    driver.Click(page, IDC_SET_ALARMS);
    driver.Click(sheet, IDC_PROPSHEET_APPLYNOW);
    driver.ProcessEvents();
    EXPECT_EQ(CounterRecord(kArrowKeysCounterId), (std::vector<std::pair<int, int>>{{5, 1}}));

    // Each arrow's button, its state label and the title its dialog must show.
    const struct {
        int button;
        int state;
        const char* title;
    } keys[] = {{IDC_SET_UP_ARROW, IDC_SET_UP_STATE, "Up-Arrow Key"},
                {IDC_SET_DOWN_ARROW, IDC_SET_DOWN_STATE, "Down-Arrow Key"}};
    for (const auto& k : keys) {
        std::string title;
        driver.OnNextDialog([&](TDialog& modal) {
            title = modal.GetWindowText();
            // The answer to the delete confirmation is queued before Delete is clicked.
            driver.AnswerMessageBox(IDYES);
            driver.Click(modal, IDC_KEY_DELETE);
        });
        driver.Click(page, k.button);
        driver.ProcessEvents();
        EXPECT_EQ(title, k.title);
        EXPECT_EQ(Text(page, k.state), "Default") << k.title;
    }
    Ok(sheet);
    // With both keys cleared, the record is empty and the counter entries for the keys are gone.
    EXPECT_EQ(System(kRecArrowKeys), Bytes());
    EXPECT_TRUE(CounterRecord(kArrowKeysCounterId).empty());
}

}  // namespace
