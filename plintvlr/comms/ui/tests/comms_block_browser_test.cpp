// The comms block browser beside the editor, as an engineer uses it: its
// lines collapsed and expanded, the editor and the list following each
// other, whole blocks cut, copied and pasted through the clipboard, and
// clipboard contents that are no block of this panel refused before
// anything is asked or written.

#include "comms_block_fixture.h"

#include "plintvlr/shell/comms_block_browser.h"
#include "platform/ui/desktop_clipboard.h"
#include "platform/ui/help.h"

namespace {

using namespace comms_block_test;

const std::vector<StoredBlock> kFourBlocks = {
    {1, 0x21, 0, 10, 5},
    {2, 0x61, 60, 2, 0x8000 | 40, 3, {0x03, 'T', 'A', 'N', 'K', 0}},
    {3, 0x22, 255, 1, 7},
    {12, 0x25, 120, 4, 9},
    // Above the panel's 100 blocks (from a panel type change): never listed.
    {150, 0x21, 1, 1, 1},
};

// The columns after the remote address: panel address and frequency.
std::string Tail(const std::string& line)
{
    return line.size() > 51 ? line.substr(51) : line;
}

TEST_F(CommsBlockTest, TheBrowserListsTheBlocksAndFollowsTheEditor)
{
    StartProject(0, 3, kFourBlocks);
    TCommsBlockDlg& editor = OpenEditor();
    cblockDlg& browser = OpenBrowser();
    EXPECT_EQ(browser.GetHost()->GetWindowText(), "Communication Block Browser");
    std::vector<std::string> lines = Lines();
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0].substr(0, 10), "1        \t");
    EXPECT_EQ(lines[3].substr(0, 10), "12       \t");
    EXPECT_EQ(Tail(lines[0]), "R5        \t0  ");
    EXPECT_EQ(Tail(lines[1]), "B40       \t60 ");
    EXPECT_EQ(Tail(lines[2]), "R7        \t255");
    EXPECT_EQ(Tail(lines[3]), "R9        \t.2 ");
    EXPECT_EQ(lines[1].size(), 65u) << "the address column is cut to 40";
    // The columns fall on the list's own tab stops, under their headings.
    const int stops[] = {32, 170, 202};
    EXPECT_TRUE(browser.GetList()->GetStyle() & LBS_USETABSTOPS);
    EXPECT_TRUE(browser.GetList()->SetTabStops(3, stops)) << "a list without the style keeps no tab stops";
    EXPECT_EQ(browser.GetList()->GetSelIndex(), 0);
    Screenshot(*browser.GetHost(), "comms_block_browser_collapsed");

    // Expanded: every number of the panel's 100.
    driver.Click(browser, IDC_CBB_EXPAND);
    lines = Lines();
    ASSERT_EQ(lines.size(), 100u);
    EXPECT_EQ(lines[3], "4        ");
    EXPECT_EQ(Tail(lines[11]), "R9        \t.2 ");
    EXPECT_EQ(lines[99], "100      ");
    EXPECT_EQ(browser.GetDlgItemText(IDC_CBB_EXPAND), "C&ollapse");
    Screenshot(*browser.GetHost(), "comms_block_browser_expanded");
    // A free number chosen is a new block in the editor.
    driver.ClickListItem(browser, IDC_CBB_LIST, 4);
    EXPECT_EQ(editor.GetShownNumber(), 5);
    driver.Click(browser, IDC_CBB_EXPAND);
    EXPECT_EQ(Lines().size(), 4u);
    EXPECT_EQ(browser.GetList()->GetSelIndex(), -1) << "block 5 is not stored: no line is its";

    // A line chosen shows its block; the editor's Next moves the selection.
    driver.ClickListItem(browser, IDC_CBB_LIST, 2);
    EXPECT_EQ(editor.GetShownNumber(), 3);
    driver.Focus(editor, IDC_CB_TYPE);
    ASSERT_TRUE(Menu(CM_NEXTRECORD));
    EXPECT_EQ(editor.GetShownNumber(), 12);
    EXPECT_EQ(browser.GetList()->GetSelIndex(), 3);

    // A double click on the shown block's line saves it without a question
    // and shows it as stored.
    Retype(IDC_CB_POINTS, "6");
    driver.DoubleClickListItem(browser, IDC_CBB_LIST, 3);
    driver.ProcessEvents();
    EXPECT_EQ(editor.GetShownNumber(), 12);
    EXPECT_FALSE(editor.IsModified());
    EXPECT_EQ(Stored(12).substr(30, 5), "06 00");
    EXPECT_TRUE(driver.MessageBoxes().empty());
    // Another line: its first click asks about the shown block's edits.
    Retype(IDC_CB_POINTS, "8");
    driver.AnswerMessageBox(IDNO);
    driver.DoubleClickListItem(browser, IDC_CBB_LIST, 0);
    driver.ProcessEvents();
    EXPECT_EQ(editor.GetShownNumber(), 1);
    EXPECT_EQ(Stored(12).substr(30, 5), "06 00");
    EXPECT_EQ(Texts(), std::vector<std::string>{"Do you want to save?"});

    // Help, then the browser goes with the editor.
    const std::size_t before = HelpRequests().size();
    driver.AnswerMessageBox(IDOK);  // no help file here
    driver.Click(browser, IDHELP);
    ASSERT_GT(HelpRequests().size(), before);
    EXPECT_EQ(HelpRequests().back().data, 324u);
    CloseEditor();
    EXPECT_EQ(Editor(), nullptr);
    EXPECT_EQ(Browser(), nullptr);
}

TEST_F(CommsBlockTest, CopyAndPasteMoveWholeBlocksUnderTheTargetsNumber)
{
    StartProject(0, 3, {{1, 0x21, 1, 10, 5}, {9, 0x61, 2, 3, 4, 3, {0x01, 'X', 0}}});
    TCommsBlockDlg& editor = OpenEditor();
    cblockDlg& browser = OpenBrowser();
    driver.ClickListItem(browser, IDC_CBB_LIST, 0);
    ASSERT_TRUE(Menu(CM_COPY));
    const std::string image =
        "01 00 00 00 45 45 45 45 21 01 0A 00 05 00 01 64 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 "
        "00 00 00 00 00 00 00 00 00 00 00 00 00 00 00";
    EXPECT_EQ(HexText(ClipboardBytes(kCommsBlockClipboardFormat)), image + " 00 00");
    const Bytes text = ClipboardBytes(CF_TEXT);
    const std::string shown(text.begin(), text.end());
    EXPECT_EQ(shown.substr(0, shown.find('\0')),
              "Communications block: Number 1, Protocol 0, Option 1 0, Option 2 69, Option 3 69, Option 4 69, "
              "Option 5 69, Type !, Frequency 1, Points 10, Panel address 5, Remote address \x01"
              "d\r\n");

    // Onto block 9: asked, then block 9 holds the copy under its own number.
    driver.ClickListItem(browser, IDC_CBB_LIST, 1);
    EXPECT_EQ(editor.GetShownNumber(), 9);
    driver.AnswerMessageBox(IDYES);
    ASSERT_TRUE(Menu(CM_PASTE));
    EXPECT_EQ(driver.MessageBoxes().back().text, "Comms Block 9 will be destroyed.\nContinue?");
    EXPECT_EQ(driver.MessageBoxes().back().caption, "About to Delete Comms Block");
    EXPECT_EQ(Stored(9), "09" + image.substr(2));
    EXPECT_EQ(editor.GetShownNumber(), 9);
    EXPECT_EQ(Shown(IDC_CB_CHANNEL), "A");
    EXPECT_EQ(Shown(IDC_CB_POINTS), "10");

    // Nothing selected (the editor shows a new block 2): the lowest free number.
    driver.Focus(editor, IDC_CB_TYPE);
    ASSERT_TRUE(Menu(CM_NEWRECORD));
    EXPECT_EQ(browser.GetList()->GetSelIndex(), -1);
    driver.ClickListItem(browser, IDC_CBB_LIST, 0);
    browser.GetList()->SetSelIndex(-1);
    ASSERT_TRUE(Menu(CM_PASTE));
    EXPECT_EQ(Stored(2), "02" + image.substr(2));
    EXPECT_EQ(Listed(), (std::vector<int>{1, 2, 9}));
    EXPECT_EQ(editor.GetShownNumber(), 2);
    EXPECT_EQ(Shown(IDC_CB_POINTS), "10");
}

TEST_F(CommsBlockTest, APasteOfWhatIsNoBlockOfThisPanelWritesNothing)
{
    StartProject(0, 3, {{1}, {9}});
    OpenEditor();
    cblockDlg& browser = OpenBrowser();
    driver.ClickListItem(browser, IDC_CBB_LIST, 1);
    const Bytes before = Table3();
    Bytes good = HexVector("01 00 00 00 45 45 45 45 21 01 0A 00 05 00 01 64 00");
    good.resize(kCommsBlockImageSize, 0);
    Bytes channelBits3 = good;
    channelBits3[8] = 0xE1;
    Bytes tooFar = good;
    tooFar[12] = 0x27;  // register 551
    tooFar[13] = 0x02;
    for (const Bytes& data : {Bytes(good.begin(), good.end() - 1), channelBits3, tooFar}) {
        PutOnClipboard(data);
        driver.AnswerMessageBox(IDOK);
        ASSERT_TRUE(Menu(CM_PASTE));
    }
    // A clipboard another program holds open.
    PutOnClipboard(good);
    ASSERT_TRUE(OpenClipboard(nullptr));
    driver.AnswerMessageBox(IDOK);
    ASSERT_TRUE(Menu(CM_PASTE));
    CloseClipboard();
    EXPECT_EQ(Texts(), std::vector<std::string>(4, "The clipboard does not hold a valid communications block."));
    EXPECT_EQ(Table3(), before);
    EXPECT_EQ(Listed(), (std::vector<int>{1, 9}));
}

TEST_F(CommsBlockTest, CutWithoutTheEditorAsksCopiesAndDeletes)
{
    StartProject(0, -1, {{1}, {5}});
    // As the embedded comms blocks dialog opens it: no editor.
    OpenCommsBlockBrowser(&Client());
    driver.ProcessEvents();
    ASSERT_NE(Browser(), nullptr);
    cblockDlg& browser = *Browser();
    driver.ClickListItem(browser, IDC_CBB_LIST, 1);
    driver.AnswerMessageBox(IDNO);
    ASSERT_TRUE(Menu(CM_CUT));
    EXPECT_NE(Stored(5), "(none)");
    driver.AnswerMessageBox(IDYES);
    ASSERT_TRUE(Menu(CM_CUT));
    EXPECT_EQ(Stored(5), "(none)");
    EXPECT_EQ(ClipboardBytes(kCommsBlockClipboardFormat)[0], 5);
    EXPECT_EQ(Listed(), std::vector<int>{1});
    EXPECT_EQ(Lines().size(), 1u);
    EXPECT_EQ(_QSglobals.GetCurrentCommsBlock(), 1);

    driver.ClickListItem(browser, IDC_CBB_LIST, 0);
    driver.AnswerMessageBox(IDYES);
    driver.AnswerMessageBox(IDOK);
    ASSERT_TRUE(Menu(CM_CUT));
    EXPECT_TRUE(Listed().empty());
    EXPECT_TRUE(Lines().empty());
    EXPECT_EQ(Texts(), (std::vector<std::string>{"Are you sure you want to delete?", "Are you sure you want to delete?",
                                                  "Are you sure you want to delete?",
                                                  "Last communications block deleted"}));
    // Pasted back, the block returns under the lowest free number.
    ASSERT_TRUE(Menu(CM_PASTE));
    EXPECT_EQ(Listed(), std::vector<int>{1});
}

TEST_F(CommsBlockTest, CutWithTheEditorDeletesTheBlockItShows)
{
    StartProject(0, -1, {{1}, {5}, {8}});
    TCommsBlockDlg& editor = OpenEditor();
    cblockDlg& browser = OpenBrowser();
    driver.ClickListItem(browser, IDC_CBB_LIST, 1);
    driver.AnswerMessageBox(IDYES);
    ASSERT_TRUE(Menu(CM_CUT));
    EXPECT_EQ(Stored(5), "(none)");
    EXPECT_EQ(ClipboardBytes(kCommsBlockClipboardFormat)[0], 5);
    EXPECT_EQ(editor.GetShownNumber(), 1);
    EXPECT_EQ(Lines().size(), 2u);
    EXPECT_EQ(browser.GetList()->GetSelIndex(), 0);
}

}  // namespace

namespace {

using namespace comms_block_test;

TEST_F(CommsBlockTest, APastedBlockStaysStoredWhenTheEditorKeepsItsOwn)
{
    StartProject(0, -1, {{1}, {9}});
    TCommsBlockDlg& editor = OpenEditor();
    cblockDlg& browser = OpenBrowser();
    driver.ClickListItem(browser, IDC_CBB_LIST, 0);
    ASSERT_TRUE(Menu(CM_COPY));

    // The editor holds a new block 2 with edits; no line is selected.
    driver.Focus(editor, IDC_CB_TYPE);
    ASSERT_TRUE(Menu(CM_NEWRECORD));
    Retype(IDC_CB_POINTS, "4");
    EXPECT_EQ(browser.GetList()->GetSelIndex(), -1);
    // The paste takes the lowest free number, the editor's own; asked
    // about its edits, the engineer keeps them.
    driver.Focus(browser, IDCLOSE);
    driver.AnswerMessageBox(IDCANCEL);
    ASSERT_TRUE(Menu(CM_PASTE));
    EXPECT_EQ(Texts(), std::vector<std::string>{"Do you want to save?"});
    EXPECT_EQ(Listed(), (std::vector<int>{1, 2, 9}));
    EXPECT_EQ(Stored(2).substr(0, 5), "02 00");
    EXPECT_EQ(editor.GetShownNumber(), 2);
    EXPECT_EQ(Shown(IDC_CB_POINTS), "4");
    EXPECT_TRUE(editor.IsModified());

    // Pasted again and the edits dropped, the editor shows the pasted block.
    driver.Focus(browser, IDCLOSE);
    browser.GetList()->SetSelIndex(1);
    driver.AnswerMessageBox(IDYES);  // block 2 will be destroyed
    driver.AnswerMessageBox(IDNO);   // the editor's edits are not saved
    ASSERT_TRUE(Menu(CM_PASTE));
    EXPECT_EQ(Shown(IDC_CB_POINTS), "10");
    EXPECT_FALSE(editor.IsModified());
}

TEST_F(CommsBlockTest, AFailedPasteWriteLeavesTheListAsItWas)
{
    StartProject(0, -1, {{1}, {9, 0x25, 2, 3, 4}});
    OpenEditor();
    cblockDlg& browser = OpenBrowser();
    driver.ClickListItem(browser, IDC_CBB_LIST, 0);
    ASSERT_TRUE(Menu(CM_COPY));
    driver.ClickListItem(browser, IDC_CBB_LIST, 1);
    FileFaults::FailAllWritesFrom(1);
    driver.AnswerMessageBox(IDYES);  // block 9 will be destroyed
    driver.AnswerMessageBox(IDOK);   // the database's report
    ASSERT_TRUE(Menu(CM_PASTE));
    FileFaults::Reset();
    EXPECT_EQ(GetCbList().Find(9)->GetTypeByte(), 0x25);
    EXPECT_EQ(Stored(9).substr(24, 2), "25");
}

TEST_F(CommsBlockTest, ADoubleClickWhoseSaveFailsKeepsTheEdits)
{
    StartProject(0, -1, {{1}, {9}});
    TCommsBlockDlg& editor = OpenEditor();
    cblockDlg& browser = OpenBrowser();
    Retype(IDC_CB_POINTS, "44");
    FileFaults::FailAllWritesFrom(1);
    driver.AnswerMessageBox(IDOK);  // the database's report
    driver.DoubleClickListItem(browser, IDC_CBB_LIST, 0);
    driver.ProcessEvents();
    FileFaults::Reset();
    EXPECT_EQ(editor.GetShownNumber(), 1);
    EXPECT_EQ(Shown(IDC_CB_POINTS), "44");
    EXPECT_TRUE(editor.IsModified());
}

}  // namespace

namespace {

using namespace comms_block_test;

TEST_F(CommsBlockTest, TheEmbeddedBlocksDialogsBrowserGoesWithItUnlessTheEditorUsesIt)
{
    StartProject(0, -1, {{1}, {5}});
    const CommsBlockBrowserHooks& hooks = GetCommsBlockBrowserHooks();
    ASSERT_TRUE(CanOpenCommsBlockBrowser());
    hooks.open(Client());
    driver.ProcessEvents();
    ASSERT_NE(Browser(), nullptr);
    EXPECT_EQ(Lines().size(), 2u);
    // Asked again, the open one comes forward.
    cblockDlg* first = Browser();
    hooks.open(Client());
    EXPECT_EQ(Browser(), first);
    hooks.closeUnlessEditing();
    driver.ProcessEvents();
    EXPECT_EQ(Browser(), nullptr);

    OpenEditor();
    hooks.open(Client());
    driver.ProcessEvents();
    hooks.closeUnlessEditing();
    driver.ProcessEvents();
    EXPECT_NE(Browser(), nullptr);
}

}  // namespace

namespace {

using namespace comms_block_test;

// The browser opens beside the editor, not over it, the first time; then
// where the engineer left it. Escape closes it and leaves the editor.
TEST_F(CommsBlockTest, TheBrowserOpensBesideTheEditorAndEscapeClosesIt)
{
    StartProject(0, 3, {{1}});
    // A frame with room for both, as on an engineer's screen.
    Frame().MoveWindow(0, 0, 1200, 900);
    driver.ProcessEvents();
    TCommsBlockDlg& editor = OpenEditor();
    cblockDlg& browser = OpenBrowser();
    const TRect editorPlace = editor.GetHost()->GetWindowRect();
    const TRect browserPlace = browser.GetHost()->GetWindowRect();
    EXPECT_FALSE(editorPlace.Touches(browserPlace))
        << "the browser hides none of the editor: " << editorPlace.left << "," << editorPlace.top << "-"
        << editorPlace.right << "," << editorPlace.bottom << " and " << browserPlace.left << "," << browserPlace.top
        << "-" << browserPlace.right << "," << browserPlace.bottom;
    EXPECT_TRUE(Client().GetWindowRect().Contains(browserPlace));

    driver.Focus(browser, IDC_CBB_LIST);
    driver.PressKey(VK_ESCAPE);
    driver.ProcessEvents();
    EXPECT_EQ(Browser(), nullptr);
    EXPECT_EQ(Editor(), &editor);

    // Moved by the engineer, it comes back there.
    cblockDlg& again = OpenBrowser();
    again.GetHost()->MoveWindow(10, 300, again.GetHost()->GetWindowRect().Width(),
                                again.GetHost()->GetWindowRect().Height());
    const TRect moved = again.GetHost()->GetWindowRect();
    driver.Focus(again, IDC_CBB_LIST);
    driver.PressKey(VK_ESCAPE);
    driver.ProcessEvents();
    EXPECT_EQ(OpenBrowser().GetHost()->GetWindowRect(), moved);
}

}  // namespace

namespace {

using namespace comms_block_test;

std::string Place(const TRect& r)
{
    return std::to_string(r.left) + "," + std::to_string(r.top) + "-" + std::to_string(r.right) + "," +
           std::to_string(r.bottom);
}

// In a frame too small for the browser beside the editor where the editor
// stands, the browser still covers none of the editor's fields and buttons
// while the frame has room for it below or beside them; it stays in the
// client.
TEST_F(CommsBlockTest, TheBrowserCoversNoneOfTheEditorsControlsInASmallFrame)
{
    StartProject(0, 3, {{1}});
    Frame().MoveWindow(0, 0, 1278, 775);
    driver.ProcessEvents();
    TCommsBlockDlg& editor = OpenEditor();
    cblockDlg& browser = OpenBrowser();
    const TRect browserPlace = browser.GetHost()->GetWindowRect();
    EXPECT_TRUE(Client().GetWindowRect().Contains(browserPlace));
    for (TWindow* control : editor.GetChildren()) {
        if (!control->IsWindowVisible())
            continue;
        const TRect place = control->GetWindowRect();
        EXPECT_FALSE(place.Touches(browserPlace))
            << "control " << control->GetId() << " at " << Place(place) << " under the browser at "
            << Place(browserPlace) << "; the editor at " << Place(editor.GetHost()->GetWindowRect())
            << " in the client at " << Place(Client().GetWindowRect());
    }
}

}  // namespace
