// The overview group editor in the started program, used as a person uses
// it: the Project menu's item, typing, picking tags, Clear, Save Record,
// PgUp and PgDn, Delete, the save question, Save All, OK and Cancel, and the
// records then on disk. Groups that cannot be stored are explained.

#include "ov_group_fixture.h"

#include "plintvlr/elements/ui/tag_combo_box.h"
#include "platform/ui/controls/edit.h"

#include <functional>
#include <utility>

namespace {

// "Boiler" NUL-padded to 25 bytes.
constexpr const char* kBoilerName = "42 6F 69 6C 65 72 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00";

TEST_F(OvGroupTest, ANewGroupIsTypedPickedAndSavedAsItsRecord)
{
    // Before the editor is registered the menu has no item for it.
    MakeProject(14);
    Start();
    EXPECT_EQ(Frame().GetMenu()->GetMenuState(CM_OVERVIEWGROUPS, MF_BYCOMMAND), static_cast<UINT>(-1));
    End();
    ClearCommandRegistrations();

    StartWithEditor();
    EXPECT_EQ(driver.MenuItemText(Frame(), CM_OVERVIEWGROUPS).rfind("O&verview Groups", 0), 0u);
    TOVGroupDlg& editor = OpenEditor();
    EXPECT_EQ(editor.GetWindowText(), "Overview Group Editor");
    EXPECT_EQ(editor.GetSlotCount(), 10);
    EXPECT_EQ(TTestDriver::TemplateLayoutFaults(IDD_OVGROUP_TEN_SLOTS), std::vector<std::string>{});
    EXPECT_EQ(Shown(IDC_OVGROUP_NUMBER), "1");
    EXPECT_EQ(Shown(IDC_OVGROUP_NAME), "");
    for (int slot = 0; slot < 10; ++slot) {
        EXPECT_EQ(SlotText(slot), "") << slot;
        EXPECT_FALSE(ClearEnabled(slot)) << slot;
    }
    // Both kinds of tag are offered, sorted by name.
    auto* combo = dynamic_cast<TComboBox*>(driver.Control(editor, kOvSlotCombos[0]));
    ASSERT_NE(combo, nullptr);
    ASSERT_EQ(combo->GetCount(), 4);
    EXPECT_EQ(combo->GetString(0), "ALARM");
    EXPECT_EQ(combo->GetString(3), "VALVE");
    OpenBrowser();
    EXPECT_TRUE(Lines().empty());

    driver.Type(editor, IDC_OVGROUP_NAME, "Boiler");
    EXPECT_TRUE(editor.IsModified());
    PickTag(0, "PUMP");
    PickTag(3, "VALVE");
    EXPECT_TRUE(ClearEnabled(0));
    EXPECT_TRUE(ClearEnabled(3));
    EXPECT_FALSE(ClearEnabled(1));
    EXPECT_EQ(driver.MenuItemText(Frame(), CM_SAVERECORD).rfind("&Save Overview Group", 0), 0u);
    EXPECT_TRUE(Screenshot(*editor.GetHost(), "overview_group_editor"));
    driver.PressKey('S', MK_CONTROL);

    EXPECT_FALSE(editor.IsModified());
    const std::string expected = std::string("01 00 ") + kBoilerName + " 01 00 00 00 00 00 01 80" +
                                 " 00 00 00 00 00 00 00 00 00 00 00 00";
    EXPECT_EQ(Stored(1), expected);
    EXPECT_EQ(Stored(1), RecordOf(Group(1, "Boiler", {kPump, 0, 0, kValve})));
    // The browser was told, and lists the group.
    EXPECT_EQ(Lines(), std::vector<std::string>{"1             Boiler"});
    EXPECT_EQ(SelectedLine(), "1             Boiler");

    // Closed and opened again on group 1, OK stores it unchanged.
    driver.Click(editor, IDCANCEL);
    driver.ProcessEvents();
    EXPECT_EQ(Editor(), nullptr);
    EXPECT_EQ(Browser(), nullptr) << "the browser goes with the editor";
    TOVGroupDlg& again = OpenEditor();
    EXPECT_EQ(Shown(IDC_OVGROUP_NAME), "Boiler");
    EXPECT_EQ(SlotText(0), "PUMP");
    EXPECT_EQ(SlotText(3), "VALVE");
    EXPECT_EQ(again.GetSlotTag(3), kValve);
    driver.Click(again, IDOK);
    driver.ProcessEvents();
    EXPECT_EQ(Editor(), nullptr);
    EXPECT_EQ(Stored(1), expected);
    EXPECT_TRUE(driver.MessageBoxes().empty());
}

TEST_F(OvGroupTest, OtherPanelsHaveFiveSlotsAndStoreTheRestEmpty)
{
    MakeProject(9, {Group(4, "Ten", {kPump, kLevel, kValve, kAlarm, kPump, kLevel, kValve, kAlarm, kPump, kLevel})});
    StartWithEditor();
    TOVGroupDlg& editor = OpenEditor();
    EXPECT_EQ(editor.GetSlotCount(), 5);
    // The template's texts fit its controls.
    EXPECT_EQ(TTestDriver::TemplateLayoutFaults(IDD_OVGROUP_FIVE_SLOTS), std::vector<std::string>{});
    EXPECT_EQ(editor.GetDlgItem(kOvSlotCombos[4]) != nullptr, true);
    for (int slot = 5; slot < 10; ++slot) {
        EXPECT_EQ(editor.GetDlgItem(kOvSlotCombos[static_cast<std::size_t>(slot)]), nullptr) << slot;
        EXPECT_EQ(editor.GetDlgItem(kOvSlotClears[static_cast<std::size_t>(slot)]), nullptr) << slot;
    }
    EXPECT_EQ(Shown(IDC_OVGROUP_NUMBER), "4");
    EXPECT_EQ(SlotText(4), "PUMP");
    Retype(editor, IDC_OVGROUP_NAME, "Five");
    driver.PressKey('S', MK_CONTROL);
    EXPECT_EQ(Stored(4), RecordOf(Group(4, "Five", {kPump, kLevel, kValve, kAlarm, kPump})));
}

TEST_F(OvGroupTest, PreviousAndNextWrapAroundWithTheKeysAndTheMenu)
{
    MakeProject(14, {Group(1, "One", {kPump}), Group(2, "Two", {kLevel}), Group(3, "Three", {kValve})});
    StartWithEditor();
    TOVGroupDlg& editor = OpenEditor();
    ASSERT_EQ(Shown(IDC_OVGROUP_NUMBER), "1");
    driver.Focus(editor, IDC_OVGROUP_NAME);
    driver.PressKey(VK_PRIOR);
    EXPECT_EQ(Shown(IDC_OVGROUP_NUMBER), "3");
    EXPECT_EQ(Shown(IDC_OVGROUP_NAME), "Three");
    EXPECT_EQ(SlotText(0), "VALVE");
    EXPECT_EQ(_QSglobals.GetCurrentOverviewGroup(), 3);
    driver.PressKey(VK_NEXT);
    EXPECT_EQ(Shown(IDC_OVGROUP_NUMBER), "1");
    ASSERT_TRUE(driver.ChooseMenuItem(Frame(), CM_NEXTRECORD));
    EXPECT_EQ(Shown(IDC_OVGROUP_NAME), "Two");
    ASSERT_TRUE(driver.ChooseMenuItem(Frame(), CM_PREVIOUSRECORD));
    EXPECT_EQ(Shown(IDC_OVGROUP_NAME), "One");
    EXPECT_FALSE(editor.IsModified());
    EXPECT_TRUE(driver.MessageBoxes().empty());
    // New shows the lowest free number, empty.
    ASSERT_TRUE(driver.ChooseMenuItem(Frame(), CM_NEWRECORD));
    EXPECT_EQ(Shown(IDC_OVGROUP_NUMBER), "4");
    EXPECT_EQ(SlotText(0), "");
}

TEST_F(OvGroupTest, TheEditorOpensOnTheCurrentGroupAndAMemberWithoutATagShowsEmptyAndKeepsIt)
{
    // Group 2's second member names a tag the project does not have: it
    // shows no name and stays the member's until the engineer changes it.
    MakeProject(14, {Group(1, "One", {kPump}), Group(2, "Two", {kLevel, 0x8009})});
    StartWithEditor();
    _QSglobals.SetCurrentOverviewGroup(2);
    TOVGroupDlg& editor = OpenEditor();
    EXPECT_EQ(Shown(IDC_OVGROUP_NAME), "Two");
    EXPECT_EQ(SlotText(0), "LEVEL");
    EXPECT_EQ(SlotText(1), "");
    EXPECT_EQ(editor.GetSlotTag(1), 0x8009);
    EXPECT_TRUE(ClearEnabled(1));
    EXPECT_FALSE(editor.IsModified());
}

TEST_F(OvGroupTest, DeletingTheOnlyGroupShowsANewGroupOneAndRefillsTheBrowser)
{
    MakeProject(14, {Group(1, "Only", {kPump})});
    StartWithEditor();
    OpenEditor();
    OpenBrowser();
    ASSERT_EQ(Lines().size(), 1u);
    // Back in the editor (the browser has no record commands).
    driver.Focus(*Editor(), IDC_OVGROUP_NAME);
    driver.AnswerMessageBox(IDYES);
    ASSERT_TRUE(driver.ChooseMenuItem(Frame(), CM_DELETERECORD));
    EXPECT_EQ(Texts(), std::vector<std::string>{"Are you sure you want to delete?"});
    EXPECT_EQ(driver.MessageBoxes()[0].caption, "Delete overview group");
    EXPECT_EQ(Stored(1), "(none)");
    EXPECT_EQ(Shown(IDC_OVGROUP_NUMBER), "1");
    EXPECT_EQ(Shown(IDC_OVGROUP_NAME), "");
    EXPECT_EQ(SlotText(0), "");
    EXPECT_TRUE(Lines().empty());
}

TEST_F(OvGroupTest, DeleteShowsTheNextGroupWithoutAskingToSaveTheDeletedOne)
{
    MakeProject(14, {Group(1, "One", {kPump}), Group(2, "Two", {kLevel})});
    StartWithEditor();
    TOVGroupDlg& editor = OpenEditor();
    // Edits to the group about to be deleted are not offered for saving:
    // saving them would store the deleted group again.
    Retype(editor, IDC_OVGROUP_NAME, "Edited");
    driver.AnswerMessageBox(IDYES);
    ASSERT_TRUE(driver.ChooseMenuItem(Frame(), CM_DELETERECORD));
    EXPECT_EQ(Texts(), std::vector<std::string>{"Are you sure you want to delete?"});
    EXPECT_EQ(Shown(IDC_OVGROUP_NAME), "Two");
    EXPECT_EQ(Stored(1), "(none)");
    EXPECT_FALSE(editor.IsModified());
}

TEST_F(OvGroupTest, ClearEmptiesASlotAndSaveStoresTheGroupWithoutItsTag)
{
    MakeProject(14, {Group(1, "Pair", {kPump, kValve})});
    StartWithEditor();
    TOVGroupDlg& editor = OpenEditor();
    ASSERT_TRUE(ClearEnabled(1));
    driver.Click(editor, kOvSlotClears[1]);
    EXPECT_EQ(SlotText(1), "");
    EXPECT_FALSE(ClearEnabled(1));
    EXPECT_EQ(GetFocus(), editor.GetDlgItem(kOvSlotCombos[1])) << "the focus goes to the emptied slot";
    EXPECT_TRUE(editor.IsModified());
    driver.PressKey('S', MK_CONTROL);
    EXPECT_EQ(Stored(1), RecordOf(Group(1, "Pair", {kPump})));
}

TEST_F(OvGroupTest, AFreeNumberChosenInTheBrowserIsANewGroupUntilItHasATag)
{
    MakeProject(14, {Group(1, "One", {kPump})});
    StartWithEditor();
    TOVGroupDlg& editor = OpenEditor();
    ovwpickDlg& browser = OpenBrowser();
    driver.Click(browser, IDC_OVBROWSER_EXPAND);
    driver.ClickListItem(browser, IDC_OVBROWSER_LIST, 6);
    EXPECT_EQ(Shown(IDC_OVGROUP_NUMBER), "7");
    EXPECT_EQ(Shown(IDC_OVGROUP_NAME), "");
    EXPECT_EQ(SlotText(0), "");
    EXPECT_EQ(Stored(7), "(none)");
    PickTag(0, "ALARM");
    driver.Focus(editor, IDC_OVGROUP_NAME);
    driver.PressKey('S', MK_CONTROL);
    EXPECT_EQ(Stored(7), RecordOf(Group(7, "", {kAlarm})));
    EXPECT_EQ(SelectedLine(), "7             ");
}

TEST_F(OvGroupTest, TheSaveQuestionAnsweredCancelNoAndYes)
{
    MakeProject(14, {Group(1, "One", {kPump}), Group(2, "Two", {kLevel})});
    StartWithEditor();
    TOVGroupDlg& editor = OpenEditor();
    ovwpickDlg& browser = OpenBrowser();
    const std::string one = Stored(1);
    const std::string two = Stored(2);
    Retype(editor, IDC_OVGROUP_NAME, "Changed");

    // Cancel: the edited group stays, and the browser selects it again.
    driver.AnswerMessageBox(IDCANCEL);
    driver.ClickListItem(browser, IDC_OVBROWSER_LIST, 1);
    ASSERT_EQ(Texts(), std::vector<std::string>{"Do you want to save?"});
    EXPECT_EQ(driver.MessageBoxes()[0].caption, "Overview group has changed");
    EXPECT_EQ(driver.MessageBoxes()[0].flags, static_cast<UINT>(MB_YESNOCANCEL | MB_ICONQUESTION));
    EXPECT_EQ(Shown(IDC_OVGROUP_NAME), "Changed");
    EXPECT_TRUE(editor.IsModified());
    EXPECT_EQ(SelectedLine(), "1             One");

    // No: the edits are dropped and group 2 is shown.
    driver.AnswerMessageBox(IDNO);
    driver.ClickListItem(browser, IDC_OVBROWSER_LIST, 1);
    EXPECT_EQ(Shown(IDC_OVGROUP_NAME), "Two");
    EXPECT_EQ(Stored(1), one);

    // Yes: the edits are stored, then the other group is shown.
    Retype(editor, IDC_OVGROUP_NAME, "Second");
    driver.AnswerMessageBox(IDYES);
    driver.Focus(editor, IDC_OVGROUP_NAME);
    driver.PressKey(VK_PRIOR);
    EXPECT_EQ(Shown(IDC_OVGROUP_NAME), "One");
    EXPECT_EQ(Stored(2), RecordOf(Group(2, "Second", {kLevel})));
    EXPECT_NE(Stored(2), two);
    EXPECT_EQ(Lines()[1], "2             Second");
    EXPECT_EQ(Texts().size(), 3u);
}

// New asked while a new group has unsaved edits: Yes stores it, and the
// group shown next takes the number after it, so that typing it and OK
// store a second group beside the first instead of over it.
TEST_F(OvGroupTest, NewAfterSavingANewGroupTakesTheNumberAfterIt)
{
    MakeProject(14);
    StartWithEditor();
    TOVGroupDlg& editor = OpenEditor();
    ASSERT_EQ(Shown(IDC_OVGROUP_NUMBER), "1");
    driver.Type(editor, IDC_OVGROUP_NAME, "Pumpen");
    PickTag(0, "PUMP");
    for (const auto& [name, number] : {std::pair{"Tanks", "2"}, std::pair{"Valves", "3"}}) {
        driver.AnswerMessageBox(IDYES);
        ASSERT_TRUE(driver.ChooseMenuItem(Frame(), CM_NEWRECORD));
        EXPECT_EQ(Texts().back(), "Do you want to save?");
        EXPECT_EQ(Shown(IDC_OVGROUP_NUMBER), number);
        EXPECT_EQ(Shown(IDC_OVGROUP_NAME), "");
        driver.TypeKeys(name);
        PickTag(0, "LEVEL");
    }
    driver.Click(editor, IDOK);
    driver.ProcessEvents();
    EXPECT_EQ(Stored(1), RecordOf(Group(1, "Pumpen", {kPump})));
    EXPECT_EQ(Stored(2), RecordOf(Group(2, "Tanks", {kLevel})));
    EXPECT_EQ(Stored(3), RecordOf(Group(3, "Valves", {kLevel})));
}

TEST_F(OvGroupTest, ATagAddedElsewhereAppearsInEverySlotAtOnce)
{
    MakeProject(14);
    StartWithEditor();
    TOVGroupDlg& editor = OpenEditor();
    std::uint32_t id = 0;
    ASSERT_TRUE(Db().GetDigitalRegistry()->Add("HEATER", id));
    for (int slot = 0; slot < 10; ++slot) {
        auto* combo = dynamic_cast<TComboBox*>(driver.Control(editor, kOvSlotCombos[static_cast<std::size_t>(slot)]));
        ASSERT_NE(combo, nullptr);
        EXPECT_EQ(combo->GetCount(), 5) << slot;
    }
    PickTag(9, "HEATER");
    EXPECT_EQ(editor.GetSlotTag(9), 0x8000 | static_cast<int>(id));
}

// An edited group that cannot be stored: every way of saving it says why,
// stores nothing and keeps the editor on the group with its edits.
TEST_F(OvGroupTest, AGroupThatCannotBeStoredIsExplainedAndKept)
{
    struct Case {
        const char* way;
        bool asks;  // the save question comes first
        std::function<void(TOVGroupDlg&)> save;
    };
    const Case cases[] = {
        {"Save Record", false, [this](TOVGroupDlg&) { driver.PressKey('S', MK_CONTROL); }},
        {"OK", false, [this](TOVGroupDlg& e) { driver.Click(e, IDOK); }},
        {"Save All", false, [this](TOVGroupDlg&) { EXPECT_TRUE(driver.ChooseMenuItem(Frame(), CM_SAVEALL)); }},
        {"Yes to the save question", true,
         [this](TOVGroupDlg&) { EXPECT_TRUE(driver.ChooseMenuItem(Frame(), CM_NEXTRECORD)); }},
    };
    // Saves the way of the case, answering the question Yes and the
    // explanation OK.
    auto save = [this](const Case& c, TOVGroupDlg& editor) {
        if (c.asks)
            driver.AnswerMessageBox(IDYES);
        driver.AnswerMessageBox(IDOK);
        c.save(editor);
        driver.ProcessEvents();
    };
    MakeProject(14, {Group(2, "Stored", {kPump, kValve})});
    StartWithEditor();
    const std::string stored = Stored(2);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.way);
        const std::size_t before = driver.MessageBoxes().size();
        TOVGroupDlg& editor = Editor() ? *Editor() : OpenEditor();

        // A new group with a name and no tag.
        ASSERT_TRUE(driver.ChooseMenuItem(Frame(), CM_NEWRECORD));
        ASSERT_EQ(Shown(IDC_OVGROUP_NUMBER), "1");
        driver.Type(editor, IDC_OVGROUP_NAME, "Nameonly");
        save(c, editor);
        ASSERT_EQ(Editor(), &editor) << "the editor stays open";
        ASSERT_EQ(driver.MessageBoxes().size(), before + (c.asks ? 2u : 1u));
        const auto& box = driver.MessageBoxes().back();
        EXPECT_EQ(box.text, "An overview group needs at least one tag.\nAdd a tag, or delete the group.");
        EXPECT_EQ(box.caption, "Overview group not saved");
        EXPECT_EQ(box.flags, static_cast<UINT>(MB_OK | MB_ICONEXCLAMATION));
        EXPECT_EQ(Shown(IDC_OVGROUP_NUMBER), "1");
        EXPECT_EQ(Shown(IDC_OVGROUP_NAME), "Nameonly");
        EXPECT_TRUE(editor.IsModified());
        EXPECT_EQ(Stored(1), "(none)");

        // A stored group with every tag cleared.
        driver.AnswerMessageBox(IDNO);
        ASSERT_TRUE(driver.ChooseMenuItem(Frame(), CM_NEXTRECORD));
        ASSERT_EQ(Shown(IDC_OVGROUP_NUMBER), "2");
        driver.Click(editor, kOvSlotClears[0]);
        driver.Click(editor, kOvSlotClears[1]);
        save(c, editor);
        ASSERT_EQ(Editor(), &editor);
        EXPECT_EQ(driver.MessageBoxes().back().caption, "Overview group not saved");
        EXPECT_EQ(Shown(IDC_OVGROUP_NUMBER), "2");
        EXPECT_TRUE(editor.IsModified());
        EXPECT_EQ(Stored(2), stored);

        // Number 0.
        PickTag(0, "LEVEL");
        Retype(editor, IDC_OVGROUP_NUMBER, "0");
        save(c, editor);
        ASSERT_EQ(Editor(), &editor);
        EXPECT_EQ(driver.MessageBoxes().back().text, "The group number must be 1 to 100.");
        EXPECT_EQ(driver.MessageBoxes().back().caption, "Overview group not saved");
        EXPECT_EQ(Stored(0), "(none)");
        EXPECT_EQ(Stored(2), stored);

        // Back to the stored group, edits dropped.
        Retype(editor, IDC_OVGROUP_NUMBER, "2");
        driver.AnswerMessageBox(IDNO);
        ASSERT_TRUE(driver.ChooseMenuItem(Frame(), CM_PREVIOUSRECORD));
        ASSERT_FALSE(editor.IsModified());
    }
    EXPECT_EQ(driver.PendingAnswers(), 0);
}

TEST_F(OvGroupTest, OkOnAnUntouchedEmptyGroupClosesWithoutAWord)
{
    MakeProject(14);
    StartWithEditor();
    TOVGroupDlg& editor = OpenEditor();
    driver.Click(editor, IDOK);
    driver.ProcessEvents();
    EXPECT_EQ(Editor(), nullptr);
    EXPECT_TRUE(driver.MessageBoxes().empty());
    EXPECT_EQ(Stored(1), "(none)");
}

TEST_F(OvGroupTest, SaveAllSavesTheGroupAndCancelLeavesTheProjectAsItWas)
{
    MakeProject(14, {Group(1, "One", {kPump})});
    StartWithEditor();
    TOVGroupDlg& editor = OpenEditor();
    EXPECT_NE(driver.OpenMenuItem(Frame(), CM_SAVEALL) & MF_GRAYED, 0u) << "nothing to save yet";
    PickTag(1, "ALARM");
    ASSERT_TRUE(driver.ChooseMenuItem(Frame(), CM_SAVEALL));
    EXPECT_FALSE(editor.IsModified());
    EXPECT_EQ(Stored(1), RecordOf(Group(1, "One", {kPump, kAlarm})));

    const auto files = ProjectFiles();
    Retype(editor, IDC_OVGROUP_NAME, "Dropped");
    PickTag(2, "VALVE");
    driver.Click(editor, kOvSlotClears[0]);
    driver.Click(editor, IDCANCEL);
    driver.ProcessEvents();
    EXPECT_EQ(Editor(), nullptr);
    EXPECT_TRUE(files == ProjectFiles()) << "Cancel changed a file of the project";
    EXPECT_TRUE(driver.MessageBoxes().empty());
}

// After New the focus is in the name field, wherever it was: the name typed
// does not pick a tag in the slot that had the focus.
TEST_F(OvGroupTest, AfterNewTheTypedNameIsTheGroupsName)
{
    MakeProject(14, {Group(1, "One", {kPump})});
    StartWithEditor();
    TOVGroupDlg& editor = OpenEditor();
    driver.Focus(editor, kOvSlotCombos[4]);
    ASSERT_TRUE(driver.ChooseMenuItem(Frame(), CM_NEWRECORD));
    ASSERT_EQ(Shown(IDC_OVGROUP_NUMBER), "2");
    driver.TypeKeys("Pumpen");
    EXPECT_EQ(GetFocus(), editor.GetDlgItem(IDC_OVGROUP_NAME));
    EXPECT_EQ(Shown(IDC_OVGROUP_NAME), "Pumpen");
    EXPECT_EQ(SlotText(4), "");
    EXPECT_FALSE(ClearEnabled(4));
    // Back to group 1, the new one not kept.
    driver.AnswerMessageBox(IDNO);
    ASSERT_TRUE(driver.ChooseMenuItem(Frame(), CM_PREVIOUSRECORD));
    EXPECT_EQ(Shown(IDC_OVGROUP_NUMBER), "1");
}

TEST_F(OvGroupTest, AtTheKeyboardTabEnterAndEscape)
{
    MakeProject(14, {Group(1, "One", {kPump}), Group(2, "Two", {kLevel})});
    StartWithEditor();
    TOVGroupDlg& editor = OpenEditor();
    // Tab goes number, name, then the slots; a disabled Clear is passed over.
    driver.Focus(editor, IDC_OVGROUP_NUMBER);
    driver.PressKey(VK_TAB);
    EXPECT_EQ(GetFocus(), editor.GetDlgItem(IDC_OVGROUP_NAME));
    driver.PressKey(VK_TAB);
    EXPECT_EQ(GetFocus(), editor.GetDlgItem(kOvSlotCombos[0]));
    driver.PressKey(VK_TAB);
    EXPECT_EQ(GetFocus(), editor.GetDlgItem(kOvSlotClears[0]));
    driver.PressKey(VK_TAB);
    EXPECT_EQ(GetFocus(), editor.GetDlgItem(kOvSlotCombos[1]));
    driver.PressKey(VK_TAB);
    EXPECT_EQ(GetFocus(), editor.GetDlgItem(kOvSlotCombos[2]));

    // Enter in the name field is OK: the group is stored and the editor closes.
    Retype(editor, IDC_OVGROUP_NAME, "Entered");
    driver.PressKey(VK_RETURN);
    driver.ProcessEvents();
    EXPECT_EQ(Editor(), nullptr);
    EXPECT_EQ(Stored(1), RecordOf(Group(1, "Entered", {kPump})));

    // Escape is Cancel.
    TOVGroupDlg& again = OpenEditor();
    Retype(again, IDC_OVGROUP_NAME, "Escaped");
    driver.PressKey(VK_ESCAPE);
    driver.ProcessEvents();
    EXPECT_EQ(Editor(), nullptr);
    EXPECT_EQ(Stored(1), RecordOf(Group(1, "Entered", {kPump})));
    EXPECT_TRUE(driver.MessageBoxes().empty());
}

}  // namespace
