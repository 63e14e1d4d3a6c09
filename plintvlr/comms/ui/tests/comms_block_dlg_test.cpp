// The comms block editor as an engineer uses it: opened from the Project
// menu, blocks entered field by field and in the address grid, saved and
// checked byte for byte against the record layout; the record commands;
// the questions on closing; what the lists cannot show kept as stored; a
// failed write; the channels' protocols changed while it is open.

#include "comms_block_fixture.h"

#include "platform/base/files.h"
#include "platform/ui/help.h"
#include "plintvlr/shell/main_tool_bar.h"
#include "plintvlr/shell/zk_harbor.h"

#include <functional>
#include <utility>
#include <vector>

namespace {

using namespace comms_block_test;

TEST_F(CommsBlockTest, BlocksEnteredOnBothChannelsAreStoredAsLaidOut)
{
    StartProject(0, 3);
    TCommsBlockDlg& editor = OpenEditor();
    EXPECT_EQ(editor.GetHost()->GetWindowText(), "Comms Block Editor");
    EXPECT_EQ(Shown(IDC_CB_NUMBER), "1");
    EXPECT_EQ(ShownRowTitles(), (std::vector<std::string>{"Area", "Register"}));
    Pick(IDC_CB_TYPE, "Read Data");
    Pick(IDC_CB_FREQUENCY, "1 second");
    Retype(IDC_CB_OFFSET, "5");
    Retype(IDC_CB_POINTS, "10");
    Pick(IDC_CB_CHANNEL, "A");
    ChooseCell(kArea, "M");
    TypeCell(kRegister, "100");
    EXPECT_TRUE(editor.IsModified());
    ASSERT_TRUE(Menu(CM_SAVERECORD));
    EXPECT_EQ(Stored(1), "01 00 00 00 45 45 45 45 21 01 0A 00 05 00 01 64 00");
    EXPECT_EQ(Listed(), std::vector<int>{1});
    EXPECT_FALSE(editor.IsModified());
    Screenshot(*editor.GetHost(), "comms_block_editor_channel_a");

    ASSERT_TRUE(Menu(CM_NEWRECORD));
    EXPECT_EQ(Shown(IDC_CB_NUMBER), "2");
    Pick(IDC_CB_TYPE, "Read Data");
    Pick(IDC_CB_FREQUENCY, "1 second");
    Pick(IDC_CB_CHANNEL, "B");
    EXPECT_EQ(ShownRowTitles(), (std::vector<std::string>{"Node", "Tag name"}));
    TypeCell(kNode, "3");
    TypeCell(kTagName, "TANK_LEVEL");
    Retype(IDC_CB_OFFSET, "1");
    Retype(IDC_CB_POINTS, "1");
    ASSERT_TRUE(Menu(CM_SAVERECORD));
    EXPECT_EQ(Stored(2), "02 00 03 00 45 45 45 45 61 01 01 00 01 00 03 54 41 4E 4B 5F 4C 45 56 45 4C 00");
    Screenshot(*editor.GetHost(), "comms_block_editor_channel_b");

    // Offset and points are held to the panel's highest register or bit;
    // the field says so when it is left, and a save says so again and stores
    // nothing while the field shows a value beyond it.
    driver.AnswerMessageBox(IDOK);
    Retype(IDC_CB_OFFSET, "600");
    driver.AnswerMessageBox(IDOK);
    ASSERT_TRUE(Menu(CM_SAVERECORD));
    EXPECT_EQ(Stored(2).substr(36, 5), "01 00");
    Retype(IDC_CB_OFFSET, "550");
    ASSERT_TRUE(Menu(CM_SAVERECORD));
    EXPECT_EQ(Stored(2).substr(36, 5), "26 02");
    driver.Click(editor, IDC_CB_BIT);
    driver.AnswerMessageBox(IDOK);
    Retype(IDC_CB_OFFSET, "6000");
    driver.AnswerMessageBox(IDOK);
    ASSERT_TRUE(Menu(CM_SAVERECORD));
    EXPECT_EQ(Stored(2).substr(36, 5), "26 02");
    Retype(IDC_CB_OFFSET, "5000");
    ASSERT_TRUE(Menu(CM_SAVERECORD));
    EXPECT_EQ(Stored(2).substr(36, 5), "88 93");
    EXPECT_EQ(Listed(), (std::vector<int>{1, 2}));
    EXPECT_EQ(Texts(), (std::vector<std::string>{"Value must be between 1 and 550", "Value must be between 1 and 550",
                                                 "Value must be between 1 and 5000",
                                                 "Value must be between 1 and 5000"}));
}

TEST_F(CommsBlockTest, NewRecordTakesTheLowestFreeNumber)
{
    StartProject(0, -1, {{1}, {2}, {4}});
    OpenEditor();
    EXPECT_EQ(Shown(IDC_CB_NUMBER), "1");
    ASSERT_TRUE(Menu(CM_NEWRECORD));
    EXPECT_EQ(Shown(IDC_CB_NUMBER), "3");
    EXPECT_EQ(Shown(IDC_CB_TYPE), "Inactive");
    EXPECT_EQ(Shown(IDC_CB_FREQUENCY), "Inactive");
    EXPECT_EQ(Shown(IDC_CB_OFFSET), "1");
    EXPECT_EQ(Shown(IDC_CB_POINTS), "1");
    EXPECT_TRUE(driver.MessageBoxes().empty()) << "an unchanged block is left without a question";
}

TEST_F(CommsBlockTest, NewRecordBelowTheFirstBlockAndAfterAnEdit)
{
    StartProject(0, -1, {{2}, {3}});
    TCommsBlockDlg& editor = OpenEditor();
    EXPECT_EQ(Shown(IDC_CB_NUMBER), "2");
    // The shown block's edits are asked about first; Cancel stays.
    Retype(IDC_CB_POINTS, "12");
    driver.AnswerMessageBox(IDCANCEL);
    ASSERT_TRUE(Menu(CM_NEWRECORD));
    EXPECT_EQ(Shown(IDC_CB_NUMBER), "2");
    EXPECT_TRUE(editor.IsModified());
    driver.AnswerMessageBox(IDYES);
    ASSERT_TRUE(Menu(CM_NEWRECORD));
    EXPECT_EQ(Shown(IDC_CB_NUMBER), "1");
    EXPECT_EQ(Stored(2).substr(30, 5), "0C 00");
    ASSERT_EQ(driver.MessageBoxes().size(), 2u);
    EXPECT_EQ(driver.MessageBoxes()[0].text, "Do you want to save?");
    EXPECT_EQ(driver.MessageBoxes()[0].caption, "Communications block has changed");
}

TEST_F(CommsBlockTest, DeletingShowsTheBlockBelowAndTheLastOneClosesTheEditor)
{
    StartProject(0, -1, {{3}, {5}, {9}});
    OpenEditor();
    ASSERT_TRUE(Menu(CM_NEXTRECORD));
    EXPECT_EQ(Shown(IDC_CB_NUMBER), "5");
    driver.AnswerMessageBox(IDYES);
    ASSERT_TRUE(Menu(CM_DELETERECORD));
    EXPECT_EQ(Shown(IDC_CB_NUMBER), "3");
    EXPECT_EQ(Stored(5), "(none)");
    driver.AnswerMessageBox(IDYES);
    ASSERT_TRUE(Menu(CM_DELETERECORD));
    EXPECT_EQ(Shown(IDC_CB_NUMBER), "9");
    EXPECT_EQ(Listed(), std::vector<int>{9});
    // One block: neither way leads anywhere.
    driver.AnswerMessageBox(IDOK);
    ASSERT_TRUE(Menu(CM_NEXTRECORD));
    driver.AnswerMessageBox(IDOK);
    ASSERT_TRUE(Menu(CM_PREVIOUSRECORD));
    driver.AnswerMessageBox(IDYES);
    driver.AnswerMessageBox(IDOK);
    ASSERT_TRUE(Menu(CM_DELETERECORD));
    EXPECT_EQ(Editor(), nullptr);
    EXPECT_TRUE(Listed().empty());
    EXPECT_EQ(Texts(), (std::vector<std::string>{"Are you sure you want to delete?", "Are you sure you want to delete?",
                                                  "No more communications blocks in the database",
                                                  "No more communications blocks in the database",
                                                  "Are you sure you want to delete?",
                                                  "Last communications block deleted"}));
    EXPECT_EQ(driver.MessageBoxes()[0].caption, "Delete communications block");
}

TEST_F(CommsBlockTest, NextAndPreviousWrapAround)
{
    StartProject(0, -1, {{3}, {5}, {9}});
    OpenEditor();
    ASSERT_TRUE(Menu(CM_PREVIOUSRECORD));
    EXPECT_EQ(Shown(IDC_CB_NUMBER), "9");
    ASSERT_TRUE(Menu(CM_NEXTRECORD));
    EXPECT_EQ(Shown(IDC_CB_NUMBER), "3");
    ASSERT_TRUE(Menu(CM_NEXTRECORD));
    EXPECT_EQ(Shown(IDC_CB_NUMBER), "5");
    EXPECT_TRUE(driver.MessageBoxes().empty());
}

TEST_F(CommsBlockTest, TypesAndFrequenciesTheListsCannotShowAreKept)
{
    StartProject(0, 3,
                 {{1, 'C', 1, 10, 5, 0, {0x01, 0x64, 0x00}},
                  {2, 0x66, 255, 10, 5, 3, {0x03, 'A', 0}}});
    TCommsBlockDlg& editor = OpenEditor();
    // An old type letter: channel A and its type; saved in the new form.
    EXPECT_EQ(Shown(IDC_CB_TYPE), "Read, Display, Print Page");
    EXPECT_EQ(Shown(IDC_CB_CHANNEL), "A");
    EXPECT_FALSE(editor.IsModified());
    Retype(IDC_CB_POINTS, "12");
    ASSERT_TRUE(Menu(CM_SAVERECORD));
    EXPECT_EQ(Stored(1), "01 00 00 00 45 45 45 45 23 01 0C 00 05 00 01 64 00");

    // A code outside the type table and the internal frequency show no
    // entry and stay what they were when another field is saved.
    ASSERT_TRUE(Menu(CM_NEXTRECORD));
    EXPECT_EQ(Shown(IDC_CB_TYPE), "");
    EXPECT_EQ(Shown(IDC_CB_FREQUENCY), "");
    EXPECT_EQ(Shown(IDC_CB_CHANNEL), "B");
    Retype(IDC_CB_POINTS, "11");
    ASSERT_TRUE(Menu(CM_SAVERECORD));
    EXPECT_EQ(Stored(2), "02 00 03 00 45 45 45 45 66 FF 0B 00 05 00 03 41 00");
    // Picking an entry takes it.
    Pick(IDC_CB_FREQUENCY, "2 seconds");
    Pick(IDC_CB_TYPE, "Write Data");
    ASSERT_TRUE(Menu(CM_SAVERECORD));
    EXPECT_EQ(Stored(2).substr(24, 5), "65 02");
}

TEST_F(CommsBlockTest, ClosingAsksAboutEditsAndKeepsWhatIsAnswered)
{
    StartProject(0, -1, {{1}});
    TCommsBlockDlg* editor = &OpenEditor();
    const Bytes before = Table3();

    // No: nothing is written.
    Retype(IDC_CB_POINTS, "20");
    driver.AnswerMessageBox(IDNO);
    CloseEditor();
    EXPECT_EQ(Editor(), nullptr);
    EXPECT_EQ(Table3(), before);

    // Cancel: the editor stays with its edits.
    editor = &OpenEditor();
    Retype(IDC_CB_POINTS, "20");
    driver.AnswerMessageBox(IDCANCEL);
    driver.Click(*editor, IDCANCEL);
    driver.ProcessEvents();
    ASSERT_EQ(Editor(), editor);
    EXPECT_TRUE(editor->IsModified());
    EXPECT_EQ(Shown(IDC_CB_POINTS), "20");

    // OK with the address unchanged saves without a question.
    const std::size_t asked = driver.MessageBoxes().size();
    Pick(IDC_CB_TYPE, "Write Data");
    driver.Click(*editor, IDOK);
    driver.ProcessEvents();
    EXPECT_EQ(Editor(), nullptr);
    EXPECT_EQ(driver.MessageBoxes().size(), asked);
    EXPECT_EQ(Stored(1), "01 00 00 00 45 45 45 45 25 01 14 00 05 00 01 64 00");
}

TEST_F(CommsBlockTest, AFailedWriteKeepsTheEditorModifiedAndTheBlockAsItWas)
{
    StartProject(0, -1, {{1}});
    TCommsBlockDlg& editor = OpenEditor();
    const Bytes before = Table3();
    Retype(IDC_CB_POINTS, "30");

    FileFaults::FailAllWritesFrom(1);
    // OK saves without asking (the address is unchanged); the write fails,
    // and the editor stays with its edits still counted.
    driver.AnswerMessageBox(IDOK);  // the database's own report
    driver.Click(editor, IDOK);
    driver.ProcessEvents();
    ASSERT_EQ(Editor(), &editor);
    EXPECT_TRUE(editor.IsModified());
    EXPECT_EQ(GetCbList().Find(1)->GetPointCount(), 10);

    driver.Focus(editor, IDC_CB_TYPE);
    TypeCell(kRegister, "200");
    driver.AnswerMessageBox(IDOK);
    ASSERT_TRUE(Menu(CM_SAVERECORD));
    EXPECT_TRUE(editor.IsModified());
    // OK asks (the address was edited) and keeps the editor, still modified.
    driver.AnswerMessageBox(IDYES);
    driver.AnswerMessageBox(IDOK);
    driver.Click(editor, IDOK);
    driver.ProcessEvents();
    ASSERT_EQ(Editor(), &editor);
    EXPECT_TRUE(editor.IsModified());
    // Save All leaves it modified too.
    driver.AnswerMessageBox(IDOK);
    ASSERT_TRUE(Menu(CM_SAVEALL));
    EXPECT_TRUE(editor.IsModified());
    FileFaults::Reset();
    EXPECT_EQ(Table3(), before);
    EXPECT_EQ(GetCbList().Find(1)->GetRecord(), HexVector("01 00 00 00 45 45 45 45 21 01 0A 00 05 00 01 64 00"));

    // Closing asks again; now the write goes through.
    driver.AnswerMessageBox(IDYES);
    CloseEditor();
    EXPECT_EQ(Editor(), nullptr);
    EXPECT_EQ(Stored(1), "01 00 00 00 45 45 45 45 21 01 1E 00 05 00 01 C8 00");
}

TEST_F(CommsBlockTest, SaveAllSavesTheShownBlockAndHelpOpensItsTopic)
{
    StartProject(0, -1, {{1}});
    TCommsBlockDlg& editor = OpenEditor();
    Retype(IDC_CB_POINTS, "7");
    ASSERT_TRUE(Menu(CM_SAVEALL));
    EXPECT_FALSE(editor.IsModified());
    EXPECT_EQ(Stored(1).substr(30, 5), "07 00");
    const std::size_t before = HelpRequests().size();
    driver.AnswerMessageBox(IDOK);  // no help file here
    driver.Click(editor, IDHELP);
    driver.ProcessEvents();
    ASSERT_GT(HelpRequests().size(), before);
    EXPECT_EQ(HelpRequests().back().data, 507u);
}

// The main tool bar's button of a command, clicked with the mouse.
void ClickToolButton(TTestDriver& driver, UINT command)
{
    // The idle time before the click has the buttons follow the editor's enablers.
    driver.Idle(*MDIFrame::GetMainFrame());
    TMainToolBar& bar = MDIFrame::GetMainFrame()->GetHarbor()->GetMainBar();
    for (TGadget* gadget : bar.GetGadgets()) {
        if (gadget->GetId() == static_cast<int>(command)) {
            const TRect bounds = gadget->GetBounds();
            driver.ClickAt(bar, TPoint((bounds.left + bounds.right) / 2, (bounds.top + bounds.bottom) / 2));
            return;
        }
    }
    ADD_FAILURE() << "no tool button for command " << command;
}

TEST_F(CommsBlockTest, EveryWayOfStoringJudgesTheFieldsTypedAndNotLeft)
{
    StartProject(0, -1, {{1}, {2}});
    TCommsBlockDlg& editor = OpenEditor();
    // How each way leaves: the save question it answers Yes to, if any.
    struct Way {
        const char* name;
        int questions;
        std::function<void()> leave;
    };
    const std::vector<Way> ways = {
        {"Save", 0, [&] { Menu(CM_SAVERECORD); }},
        {"Ctrl+S", 0, [&] { driver.PressKey('S', MK_CONTROL); }},
        {"Save All", 0, [&] { Menu(CM_SAVEALL); }},
        {"Next", 1, [&] { Menu(CM_NEXTRECORD); }},
        {"Previous", 1, [&] { Menu(CM_PREVIOUSRECORD); }},
        {"New", 1, [&] { Menu(CM_NEWRECORD); }},
        {"a block picked elsewhere", 1, [&] { editor.SendMessage(WM_GOTOCOMMSBLOCK, 0, 2); }},
        {"the tool bar's Next", 1, [&] { ClickToolButton(driver, CM_NEXTRECORD); }},
        {"the tool bar's Save", 0, [&] { ClickToolButton(driver, CM_SAVERECORD); }},
        {"Enter", 0, [&] { driver.PressKey(VK_RETURN); }},
        {"OK", 0, [&] { driver.Click(editor, IDOK); }},
        {"the close box", 1, [&] { CloseEditor(); }},
    };
    struct Field {
        int id;
        const char* text;
        const char* message;
    };
    const std::vector<Field> fields = {
        {IDC_CB_OFFSET, "600", "Value must be between 1 and 550"},
        {IDC_CB_POINTS, "6000", "Value must be between 1 and 550"},
    };
    for (const Field& field : fields) {
        for (const Way& way : ways) {
            SCOPED_TRACE(std::string(way.name) + ", field " + std::to_string(field.id));
            ASSERT_EQ(editor.GetShownNumber(), 1);
            driver.Focus(editor, field.id);
            driver.PressKey('A', MK_CONTROL);
            driver.TypeKeys(field.text);
            const Bytes before = Table3();
            const std::size_t shown = driver.MessageBoxes().size();
            for (int i = 0; i < way.questions; ++i)
                driver.AnswerMessageBox(IDYES);
            driver.AnswerMessageBox(IDOK);
            way.leave();
            driver.ProcessEvents();
            EXPECT_EQ(driver.PendingAnswers(), 0);
            ASSERT_EQ(Editor(), &editor) << "the editor stays open";
            EXPECT_EQ(Table3(), before);
            ASSERT_EQ(driver.MessageBoxes().size(), shown + way.questions + 1);
            EXPECT_EQ(driver.MessageBoxes().back().text, field.message);
            EXPECT_EQ(editor.GetShownNumber(), 1);
            EXPECT_EQ(GetFocus(), editor.GetDlgItem(field.id))
                << (GetWindowPtr(GetFocus()) ? GetWindowPtr(GetFocus())->GetId() : -1);
            EXPECT_EQ(Shown(field.id), field.text) << "a refused value changes nothing";
            // The next case starts from the block as stored.
            driver.Focus(editor, field.id);
            driver.PressKey('A', MK_CONTROL);
            driver.TypeKeys("10");
            driver.Focus(editor, IDC_CB_TYPE);
            editor.SendMessage(WM_GOTOCOMMSBLOCK, kGoToForced, 1);
            driver.ProcessEvents();
        }
    }
}

TEST_F(CommsBlockTest, NumbersFromOtherWindowsOutsideThePanelsBlocksAreRefused)
{
    StartProject(0, -1, {{1}});
    TCommsBlockDlg& editor = OpenEditor();
    for (long long number : {0LL, 101LL, -1LL, 70000LL})
        EXPECT_EQ(editor.SendMessage(WM_GOTOCOMMSBLOCK, 0, static_cast<LPARAM>(number)), 0) << number;
    EXPECT_EQ(editor.SendMessage(WM_GOTOCOMMSBLOCK, 1, 0), 0);
    EXPECT_EQ(editor.GetShownNumber(), 1);
    EXPECT_EQ(editor.SendMessage(WM_GOTOCOMMSBLOCK, 0, 100), 1);
    EXPECT_EQ(editor.GetShownNumber(), 100);
    EXPECT_EQ(_QSglobals.GetCurrentCommsBlock(), 100);
}

}  // namespace

namespace {

using namespace comms_block_test;

TEST_F(CommsBlockTest, AShortStoredAddressShowsTheProtocolsDefaultsInTheFieldsItLacks)
{
    // Protocol 0's defaults: Area "D", Register 1.
    StartProject(0, -1, {{1, 0x21, 1, 10, 5, 0, {0x01}}});
    TCommsBlockDlg& editor = OpenEditor();
    EXPECT_EQ(std::string(Grid().GetCellText(0, CBGrid::RowId(kArea)).Text()), "M");
    EXPECT_EQ(Grid().GetCellText(0, CBGrid::RowId(kRegister)).Number(), 1);
    EXPECT_FALSE(editor.IsModified());
}

TEST_F(CommsBlockTest, ABlockStoredWithoutAnAddressShowsBlankCellsUntilOneIsTyped)
{
    // As a channel change leaves a block whose address the new protocol reads otherwise.
    StartProject(0, -1, {{1, 0x21, 1, 10, 5, 0, {}}});
    TCommsBlockDlg& editor = OpenEditor();
    const std::string stored = Stored(1);
    for (const int field : {kArea, kRegister}) {
        const TCellValue cell = Grid().GetCellText(0, CBGrid::RowId(field));
        EXPECT_FALSE(cell.IsNumber()) << field;
        EXPECT_STREQ(cell.Text(), "") << field;
    }
    // Into the register cell and out again without typing: still no address.
    ActivateCell(kRegister);
    driver.PressKey(VK_RIGHT);
    driver.Focus(editor, IDC_CB_TYPE);
    EXPECT_FALSE(editor.IsModified());
    EXPECT_STREQ(Grid().GetCellText(0, CBGrid::RowId(kRegister)).Text(), "");

    // OK untouched stores the block as it was, not a decode of nothing.
    driver.Click(editor, IDOK);
    driver.ProcessEvents();
    EXPECT_EQ(Editor(), nullptr);
    EXPECT_TRUE(Texts().empty());
    EXPECT_EQ(Stored(1), stored);

    // A register typed, even the protocol's default 1, is an edit; the
    // area starts at its default, "D".
    OpenEditor();
    TypeCell(kRegister, "1");
    EXPECT_TRUE(Editor()->IsModified());
    TypeCell(kRegister, "7");
    EXPECT_STREQ(Grid().GetCellText(0, CBGrid::RowId(kArea)).Text(), "D");
    ASSERT_TRUE(Menu(CM_SAVERECORD));
    EXPECT_EQ(Stored(1), stored + " 00 07 00");
}

TEST_F(CommsBlockTest, TheKeyboardWorksTheEditorAsTheButtonsDo)
{
    StartProject(0, -1, {{1}});
    TCommsBlockDlg& editor = OpenEditor();
    // Alt and a label's first letter reach its field, each its own: Alt+T
    // is Type's from anywhere, Points itself included, and Points is Alt+P.
    for (const int from : {IDC_CB_NUMBER, IDC_CB_POINTS, IDC_CB_TYPE}) {
        driver.Focus(editor, from);
        driver.PressKey('T', MK_ALT);
        EXPECT_EQ(GetFocus(), editor.GetDlgItem(IDC_CB_TYPE)) << "from control " << from;
    }
    for (const auto& [letter, field] : {std::pair{'F', IDC_CB_FREQUENCY}, std::pair{'C', IDC_CB_CHANNEL}}) {
        driver.PressKey(letter, MK_ALT);
        EXPECT_EQ(GetFocus(), editor.GetDlgItem(field)) << letter;
    }
    EXPECT_EQ(driver.KeyboardFaults(editor), std::vector<std::string>{});
    driver.Focus(editor, IDC_CB_NUMBER);
    driver.PressKey('P', MK_ALT);
    driver.PressKey('A', MK_CONTROL);
    driver.TypeKeys("3");
    driver.PressKey(VK_TAB);
    EXPECT_EQ(Shown(IDC_CB_POINTS), "3");
    EXPECT_TRUE(editor.IsModified());
    // Escape is Cancel: asked, and Cancel stays.
    driver.Focus(editor, IDC_CB_OFFSET);
    driver.AnswerMessageBox(IDCANCEL);
    driver.PressKey(VK_ESCAPE);
    driver.ProcessEvents();
    ASSERT_EQ(Editor(), &editor);
    // Enter is OK: the address is unchanged, so it saves without asking.
    driver.Focus(editor, IDC_CB_OFFSET);
    driver.PressKey(VK_RETURN);
    driver.ProcessEvents();
    EXPECT_EQ(Editor(), nullptr);
    EXPECT_EQ(Stored(1), "01 00 00 00 45 45 45 45 21 01 03 00 05 00 01 64 00");
    EXPECT_EQ(Texts(), std::vector<std::string>{"Do you want to save?"});
}

// Every record shown shows its own address in every row of the grid, the
// cell left open in it included: Next, New Record and a pasted block.
TEST_F(CommsBlockTest, EveryBlockShownShowsItsOwnAddressInTheOpenCellToo)
{
    StartProject(0, 3, {{1, 0x21, 1, 10, 5, 0, {0x01, 0x64, 0x00}}, {2, 0x21, 1, 10, 5, 0, {0x00, 0x07, 0x00}}});
    OpenEditor();
    // What a row shows: its open cell's text when the cell is open, else
    // what the grid paints from the block.
    const auto shown = [&](int field) {
        TControl* cell = Grid().FindRow(CBGrid::RowId(field))->GetControl();
        if (cell->IsWindowVisible())
            return cell->GetWindowText();
        const TCellValue v = Grid().GetCellText(0, CBGrid::RowId(field));
        return v.IsNumber() ? std::to_string(v.Number()) : std::string(v.Text() ? v.Text() : "");
    };
    const auto cellOpen = [&](int field) { return Grid().FindRow(CBGrid::RowId(field))->GetControl()->IsWindowVisible(); };
    EXPECT_EQ(shown(kArea), "M");
    EXPECT_EQ(shown(kRegister), "100");
    ActivateCell(kArea);
    ASSERT_TRUE(cellOpen(kArea));
    ASSERT_TRUE(Menu(CM_NEXTRECORD));
    EXPECT_EQ(Shown(IDC_CB_NUMBER), "2");
    EXPECT_EQ(shown(kArea), "D");
    EXPECT_EQ(shown(kRegister), "7");

    ActivateCell(kRegister);
    ASSERT_TRUE(cellOpen(kRegister));
    ASSERT_TRUE(Menu(CM_NEWRECORD));
    EXPECT_EQ(Shown(IDC_CB_NUMBER), "3");
    EXPECT_EQ(shown(kArea), "D");
    EXPECT_EQ(shown(kRegister), "1") << "the new block's default, not block 2's register";
    EXPECT_TRUE(driver.MessageBoxes().empty());
}

}  // namespace
