// The overview group browser in the started program: its lines collapsed
// and expanded, following the editor, Cut, Copy and Paste of whole groups
// with the editor open and closed, the double click that opens the editor,
// and the current group's line found by its whole number.

#include "ov_group_fixture.h"

#include "platform/ui/menu.h"

namespace {

// Builds on OvGroupTest's project, Lines, Stored and Shown helpers, adding a way to open the
// browser with no editor and short helpers for the frame's menu and the browser's list.
class OvBrowserTest : public OvGroupTest {
protected:
    // The browser with the editor closed (the editor's Browser opens it in
    // the program; the editor may be closed while it stays open only here).
    ovwpickDlg& OpenBrowserAlone()
    {
        // Opened through the client directly rather than the editor's Browser command. Events are
        // processed before Browser() looks the window up, as OpenBrowser does.
        OpenOverviewBrowser(&Client());
        driver.ProcessEvents();
        EXPECT_NE(Browser(), nullptr);
        return *Browser();
    }
    // The command id is streamed on failure so the failing command is named in the output.
    void Choose(UINT command) { EXPECT_TRUE(driver.ChooseMenuItem(Frame(), command)) << command; }
    // Reads the state the frame gives the item when its menu opens and tests only the MF_GRAYED
    // bit.
    bool Greyed(UINT command) { return (driver.OpenMenuItem(Frame(), command) & MF_GRAYED) != 0; }
    // Takes a zero-based list index. In expanded mode index n is group n + 1, so ClickLine(6)
    // chooses number 7.
    void ClickLine(int line) { driver.ClickListItem(*Browser(), IDC_OVBROWSER_LIST, line); }
};

TEST_F(OvBrowserTest, LinesCollapsedAndExpanded)
{
    // The second name is 24 characters long, and the expected line below shows it in full.
    MakeProject(14, {Group(3, "Three", {kPump}), Group(12, "A name of twenty-four ch", {kValve})});
    StartWithEditor();
    OpenEditor();
    ovwpickDlg& browser = OpenBrowser();
    EXPECT_EQ(browser.GetWindowText(), "Overview Group Browser");
    EXPECT_EQ(browser.GetDlgItemText(IDC_OVBROWSER_HEADING), "Number      Name");
    EXPECT_EQ(browser.GetDlgItemText(IDC_OVBROWSER_EXPAND), "E&xpand");
    EXPECT_EQ(TTestDriver::TemplateLayoutFaults(IDD_OVGROUP_BROWSER), std::vector<std::string>{});
    // The name follows the number after a run of spaces that shrinks by two for each extra digit:
    // 13 spaces after "3", 11 after "12", and 9 after "100".
    const std::vector<std::string> collapsed = {"3" + std::string(13, ' ') + "Three",
                                                "12" + std::string(11, ' ') + "A name of twenty-four ch"};
    EXPECT_EQ(Lines(), collapsed);
    EXPECT_EQ(SelectedLine(), collapsed[0]) << "the editor shows group 3";

    driver.Click(browser, IDC_OVBROWSER_EXPAND);
    EXPECT_EQ(browser.GetDlgItemText(IDC_OVBROWSER_EXPAND), "C&ollapse");
    const std::vector<std::string> lines = Lines();
    // Expanded, every number from 1 to 100 has a line. A free number's line is the number alone.
    ASSERT_EQ(lines.size(), 100u);
    for (int number = 1; number <= 100; ++number) {
        const std::string& line = lines[static_cast<std::size_t>(number - 1)];
        if (number == 3)
            EXPECT_EQ(line, collapsed[0]);
        else if (number == 12)
            EXPECT_EQ(line, collapsed[1]);
        else
            EXPECT_EQ(line, std::to_string(number));
    }
    // The selection stays on group 3, now at index 2 rather than 0.
    EXPECT_EQ(browser.GetList()->GetSelIndex(), 2);
    // LineOf is static and takes a group with no members, so the line comes from the number and
    // the name alone.
    EXPECT_EQ(ovwpickDlg::LineOf(Group(100, "Hundred", {})), "100" + std::string(9, ' ') + "Hundred");
    EXPECT_TRUE(Screenshot(*browser.GetHost(), "overview_group_browser"));
    // A second click collapses the list back to the stored groups only.
    driver.Click(browser, IDC_OVBROWSER_EXPAND);
    EXPECT_EQ(Lines(), collapsed);
}

TEST_F(OvBrowserTest, CopyToAFreeNumberAndPasteOntoAStoredGroup)
{
    MakeProject(14, {Group(3, "Three", {kPump, 0, kAlarm}), Group(12, "Twelve", {kValve})});
    StartWithEditor();
    TOVGroupDlg& editor = OpenEditor();
    ovwpickDlg& browser = OpenBrowser();
    // Paste stays greyed until something has been copied.
    EXPECT_TRUE(Greyed(CM_PASTE)) << "nothing copied yet";
    ClickLine(0);
    EXPECT_FALSE(Greyed(CM_COPY));
    driver.PressKey('C', MK_CONTROL);
    EXPECT_FALSE(Greyed(CM_PASTE));

    // Onto the free number 7, chosen in expanded mode.
    driver.Click(browser, IDC_OVBROWSER_EXPAND);
    ClickLine(6);
    EXPECT_TRUE(Greyed(CM_CUT)) << "a free number is no group";
    EXPECT_TRUE(Greyed(CM_COPY));
    // Clicking a browser line moves the open editor to that number too.
    EXPECT_EQ(Shown(IDC_OVGROUP_NUMBER), "7");
    driver.Focus(browser, IDC_OVBROWSER_LIST);
    driver.PressKey('V', MK_CONTROL);
    EXPECT_EQ(Stored(7), RecordOf(Group(7, "Three", {kPump, 0, kAlarm})));
    // substr(6) drops the first two bytes, which hold the number ("03 00 " against "07 00 "), so
    // the rest of the record must match byte for byte.
    EXPECT_EQ(Stored(3).substr(6), Stored(7).substr(6)) << "the same record but for the number";
    EXPECT_EQ(Lines()[6], "7             Three");
    // The editor shows the pasted group.
    EXPECT_EQ(Shown(IDC_OVGROUP_NUMBER), "7");
    EXPECT_EQ(Shown(IDC_OVGROUP_NAME), "Three");
    EXPECT_EQ(SlotText(2), "ALARM");
    // The paste itself stored the group, so the editor has nothing left unsaved.
    EXPECT_FALSE(editor.IsModified());

    // Onto the stored group 12: its name and tags go, its number stays.
    ClickLine(11);
    // Pasting over a stored group replaces it without asking, as the empty message list below
    // shows.
    Choose(CM_PASTE);
    EXPECT_EQ(Stored(12), RecordOf(Group(12, "Three", {kPump, 0, kAlarm})));
    EXPECT_EQ(Shown(IDC_OVGROUP_NUMBER), "12");
    EXPECT_EQ(Shown(IDC_OVGROUP_NAME), "Three");
    // Copying leaves the source group as it was.
    EXPECT_EQ(Stored(3), RecordOf(Group(3, "Three", {kPump, 0, kAlarm})));
    EXPECT_TRUE(driver.MessageBoxes().empty());
}

TEST_F(OvBrowserTest, CutOfTheOnlyGroupWithTheEditorClosedThenPasteRecreatesIt)
{
    const ovClass only = Group(5, "Only", {kLevel, kValve});
    MakeProject(14, {only});
    StartWithEditor();
    const std::string stored = Stored(5);
    // Made current so that the browser opens with group 5's line selected.
    _QSglobals.SetCurrentOverviewGroup(5);
    ovwpickDlg& browser = OpenBrowserAlone();
    ASSERT_EQ(SelectedLine(), "5             Only");
    // Answers are taken in the order the boxes appear: Yes to the delete question, then OK to the
    // last-group notice.
    driver.AnswerMessageBox(IDYES);
    driver.AnswerMessageBox(IDOK);
    Choose(CM_CUT);
    ASSERT_EQ(Texts(), (std::vector<std::string>{"Are you sure you want to delete?", "Last Overview group deleted"}));
    EXPECT_EQ(driver.MessageBoxes()[1].caption, "Application Message");
    EXPECT_EQ(driver.MessageBoxes()[1].flags, static_cast<UINT>(MB_OK | MB_ICONEXCLAMATION));
    EXPECT_TRUE(Lines().empty());
    EXPECT_EQ(Stored(5), "(none)");
    // Besides the table record, the in-memory list of groups is emptied as well.
    EXPECT_TRUE(GetOvList().IsEmpty());

    driver.Click(browser, IDC_OVBROWSER_EXPAND);
    EXPECT_EQ(browser.GetList()->GetSelIndex(), -1) << "no group, no selection";
    // Index 4 in expanded mode is number 5, the number the group was cut from.
    ClickLine(4);
    Choose(CM_PASTE);
    // The cut kept the whole record, so the paste restores identical bytes.
    EXPECT_EQ(Stored(5), stored);
    EXPECT_EQ(Lines()[4], "5             Only");
}

TEST_F(OvBrowserTest, CutOfAMiddleGroupWithTheEditorClosedMakesTheNextCurrent)
{
    MakeProject(14, {Group(1, "One", {kPump}), Group(2, "Two", {kLevel}), Group(3, "Three", {kValve})});
    StartWithEditor();
    OpenBrowserAlone();
    ClickLine(1);
    driver.AnswerMessageBox(IDYES);
    // The focus must be in the list so that Ctrl+X reaches the browser.
    driver.Focus(*Browser(), IDC_OVBROWSER_LIST);
    driver.PressKey('X', MK_CONTROL);
    EXPECT_EQ(Stored(2), "(none)");
    // After the cut, the group that followed the removed one becomes current.
    EXPECT_EQ(_QSglobals.GetCurrentOverviewGroup(), 3);
    EXPECT_EQ(SelectedLine(), "3             Three");
    EXPECT_EQ(Lines().size(), 2u);
    // A confirmed cut also copies the group, so Paste is offered.
    EXPECT_FALSE(Greyed(CM_PASTE));
}

TEST_F(OvBrowserTest, NoToTheCutQuestionKeepsTheGroupAndItCanStillBePasted)
{
    MakeProject(14, {Group(1, "One", {kPump, kAlarm})});
    StartWithEditor();
    ovwpickDlg& browser = OpenBrowserAlone();
    ClickLine(0);
    driver.AnswerMessageBox(IDNO);
    // Answering No stops the delete, but the group is still copied, as the paste onto number 9
    // below shows.
    Choose(CM_CUT);
    EXPECT_EQ(Stored(1), RecordOf(Group(1, "One", {kPump, kAlarm})));
    EXPECT_EQ(Lines().size(), 1u);
    driver.Click(browser, IDC_OVBROWSER_EXPAND);
    ClickLine(8);
    Choose(CM_PASTE);
    EXPECT_EQ(Stored(9), RecordOf(Group(9, "One", {kPump, kAlarm})));
}

TEST_F(OvBrowserTest, CutWithTheEditorOpenRunsTheEditorsDelete)
{
    MakeProject(14, {Group(1, "One", {kPump}), Group(2, "Two", {kLevel}), Group(3, "Three", {kValve})});
    StartWithEditor();
    OpenEditor();
    OpenBrowser();
    ClickLine(1);
    ASSERT_EQ(Shown(IDC_OVGROUP_NAME), "Two");
    driver.AnswerMessageBox(IDYES);
    Choose(CM_CUT);
    // Only the editor's delete question appears, with no second question from the browser.
    EXPECT_EQ(Texts(), std::vector<std::string>{"Are you sure you want to delete?"});
    EXPECT_EQ(Stored(2), "(none)");
    EXPECT_EQ(Shown(IDC_OVGROUP_NAME), "Three");
    EXPECT_EQ(SelectedLine(), "3             Three");
    // Pasted back under its own number.
    driver.Click(*Browser(), IDC_OVBROWSER_EXPAND);
    // Expanded again, index 1 is number 2, the number just freed.
    ClickLine(1);
    Choose(CM_PASTE);
    EXPECT_EQ(Stored(2), RecordOf(Group(2, "Two", {kLevel})));
    EXPECT_EQ(Shown(IDC_OVGROUP_NAME), "Two");
}

// The current group's line is the line of its whole number: with group 1
// gone, group 10's line is not group 1's, and Cut and Copy have nothing.
TEST_F(OvBrowserTest, TheCurrentGroupsLineMatchesTheWholeNumber)
{
    MakeProject(14, {Group(2, "Two", {kPump}), Group(10, "Ten", {kLevel}), Group(100, "Hundred", {kValve})});
    StartWithEditor();
    const std::string ten = Stored(10);
    struct Case {
        int current;
        std::string selected;
    };
    // Numbers 1 and 20 have no group, so nothing is selected. For 1, the line of group 10 or 100
    // must not match even though it starts with "1".
    const Case cases[] = {
        {1, "(none)"},
        {10, "10           Ten"},
        {2, "2             Two"},
        {100, "100         Hundred"},
        {20, "(none)"},
    };
    for (const Case& c : cases) {
        _QSglobals.SetCurrentOverviewGroup(c.current);
        // The browser is opened for the first case only. Later cases reuse it.
        ovwpickDlg& browser = Browser() ? *Browser() : OpenBrowserAlone();
        // Sent as a command so the selection is recomputed from the current group without any
        // menu.
        browser.SendMessage(WM_COMMAND, CM_SELECTCURRENTGROUP);
        EXPECT_EQ(SelectedLine(), c.selected) << c.current;
    }
    // With nothing selected, a Cut sent straight to the browser asks nothing and leaves group 10
    // stored.
    _QSglobals.SetCurrentOverviewGroup(1);
    Browser()->SendMessage(WM_COMMAND, CM_SELECTCURRENTGROUP);
    EXPECT_TRUE(Greyed(CM_CUT));
    EXPECT_TRUE(Greyed(CM_COPY));
    Browser()->SendMessage(WM_COMMAND, CM_CUT);
    EXPECT_EQ(Stored(10), ten);
    EXPECT_TRUE(driver.MessageBoxes().empty());
}

TEST_F(OvBrowserTest, TheBrowserOpensBesideTheEditor)
{
    MakeProject(14, {Group(3, "Three", {kPump})});
    StartWithEditor();
    // A frame with room for both, as on an engineer's screen.
    Frame().MoveWindow(0, 0, 1200, 900);
    driver.ProcessEvents();
    OpenEditor();
    ovwpickDlg& browser = OpenBrowser();
    ASSERT_NE(Editor(), nullptr);
    // Touches is false when the two rectangles neither overlap nor share an edge.
    EXPECT_FALSE(Editor()->GetHost()->GetWindowRect().Touches(browser.GetHost()->GetWindowRect()))
        << "the editor's tag list and buttons stay in sight";
}

TEST_F(OvBrowserTest, ADoubleClickOpensTheEditorOnThatGroup)
{
    MakeProject(14, {Group(1, "One", {kPump}), Group(3, "Three", {kValve})});
    StartWithEditor();
    OpenBrowserAlone();
    ASSERT_EQ(Editor(), nullptr);
    // Collapsed, the list holds only groups 1 and 3, so index 1 is group 3.
    driver.DoubleClickListItem(*Browser(), IDC_OVBROWSER_LIST, 1);
    driver.ProcessEvents();
    ASSERT_NE(Editor(), nullptr);
    EXPECT_EQ(Shown(IDC_OVGROUP_NAME), "Three");
    EXPECT_EQ(SelectedLine(), "3             Three");
}

TEST_F(OvBrowserTest, ClosingTheBrowserEmptiesWhatWasCopied)
{
    MakeProject(14, {Group(1, "One", {kPump})});
    StartWithEditor();
    OpenEditor();
    ovwpickDlg& browser = OpenBrowser();
    ClickLine(0);
    Choose(CM_COPY);
    // OvClipHoldsGroup reads the shared clip that Copy filled. Closing the browser must empty it,
    // which greys Paste once the browser is reopened.
    EXPECT_TRUE(OvClipHoldsGroup());
    driver.Click(browser, IDCLOSE);
    driver.ProcessEvents();
    EXPECT_EQ(Browser(), nullptr);
    EXPECT_FALSE(OvClipHoldsGroup());
    OpenBrowser();
    EXPECT_TRUE(Greyed(CM_PASTE));
    // The editor's Browser brings the open one forward rather than a second.
    ovwpickDlg* first = Browser();
    // The focus goes back to the editor so the frame's Browser command comes from it again.
    driver.Focus(*Editor(), IDC_OVGROUP_NAME);
    OpenBrowser();
    EXPECT_EQ(Browser(), first);
}

}  // namespace
