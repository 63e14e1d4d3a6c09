// Menus and command enablers: items are greyed, checked and relabelled by
// the windows on the command route before their pop-up opens.

#include "platform/ui/accelerators.h"
#include "platform/ui/control.h"
#include "platform/ui/dialog_template.h"
#include "platform/ui/frame_window.h"
#include "platform/ui/menu.h"
#include "platform/ui/message_box.h"
#include "platform/ui/testing/test_driver.h"
#include "platform/ui/window_api.h"

#include <QAction>
#include <QApplication>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// CM_NOHANDLER has no handler or enabler in any table, and CM_GRID and CM_GUIDES are both labelled
// with the letter G.
enum : UINT {
    CM_SAVE = 3002,
    CM_SAVEALL = 3003,
    CM_GRID = 21906,
    CM_ANIMATION = 7591,
    CM_EXIT = 2008,
    CM_COPY = 24323,
    CM_NOHANDLER = 4444,
    CM_GUIDES = 21907,
};

// Menu 99. In Layout, "&Grid On" and "&Guides" share G for the letter test, while "A&nimation"
// alone uses N.
void RegisterTestMenu()
{
    RegisterMenuTemplate(99, {
        Popup("&File", {
            MenuItem("&Save Record\tCtrl+S", CM_SAVE),
            MenuItem("Save A&ll", CM_SAVEALL),
            MenuSeparator(),
            MenuItem("E&xit", CM_EXIT),
        }),
        Popup("&Layout", {
            MenuItem("&Grid On", CM_GRID),
            MenuItem("&Guides", CM_GUIDES),
            MenuItem("A&nimation Off\tF7", CM_ANIMATION),
            MenuItem("&Copy", CM_COPY),
            MenuItem("Nothing", CM_NOHANDLER),
        }),
    });
}

// Handles Copy alone, so the Copy item is enabled only while the pane is on the command route,
// that is, while it has the focus.
class TEditorPane : public TControl {
public:
    explicit TEditorPane(TWindow* parent) : TControl(parent, 7, nullptr, 0, 0, 100, 100) {}
    static const TResponseTable Responses;
    const TResponseTable& GetResponseTable() const override { return Responses; }
    int copies = 0;

private:
    void CmCopy() { ++copies; }
    // Always enables the item; whether Copy is grey depends only on the pane being on the route.
    void CeCopy(TCommandEnabler& ce) { ce.Enable(true); }
};

const TResponseTable TEditorPane::Responses{&TControl::Responses, {
    OnCommand<&TEditorPane::CmCopy>(CM_COPY),
    OnCommandEnable<&TEditorPane::CeCopy>(CM_COPY),
}};

class TMainFrame : public TFrameWindow {
public:
    TMainFrame() : TFrameWindow(nullptr, "Plintorvaler 5.20")
    {
        AssignMenu(99);
        pane = new TEditorPane(this);
        pane->Attr.Style &= ~WS_TABSTOP;  // focused only when clicked
    }
    static const TResponseTable Responses;
    const TResponseTable& GetResponseTable() const override { return Responses; }

    bool modified = false;
    bool gridOn = false;
    bool animating = false;
    int saves = 0;
    int guides = 0;
    int popupsOpened = 0;
    UINT highlighted = 0;  // the item last highlighted in an open menu
    TEditorPane* pane;

private:
    void CmSave() { ++saves; }
    void CmSaveAll() {}
    void CmGrid() { gridOn = !gridOn; }
    void CmAnimation() { animating = !animating; }
    void CmGuides() { ++guides; }
    void CmExit() {}
    void CeSave(TCommandEnabler& ce) { ce.Enable(modified); }
    void CeGrid(TCommandEnabler& ce) { ce.SetCheck(gridOn ? TCommandEnabler::Checked : TCommandEnabler::Unchecked); }
    void CeAnimation(TCommandEnabler& ce) { ce.SetText(animating ? "A&nimation Off" : "A&nimation On"); }
    // An HIWORD of 0xFFFF is the menu-closed notice, which carries no item, so the last highlight
    // is kept for the test to read.
    LRESULT EvMenuSelect(WPARAM wParam, LPARAM)
    {
        if (HIWORD(wParam) != 0xFFFF)
            highlighted = LOWORD(wParam);
        return 0;
    }
    // Counts the pop-up, then passes it to the base handler so that handling still runs.
    void EvInitMenuPopup(WPARAM popup, LPARAM index)
    {
        ++popupsOpened;
        TFrameWindow::EvInitMenuPopup(popup, index);
    }
};

const TResponseTable TMainFrame::Responses{&TFrameWindow::Responses, {
    OnCommand<&TMainFrame::CmSave>(CM_SAVE),
    OnCommand<&TMainFrame::CmSaveAll>(CM_SAVEALL),
    OnCommand<&TMainFrame::CmGrid>(CM_GRID),
    OnCommand<&TMainFrame::CmAnimation>(CM_ANIMATION),
    OnCommand<&TMainFrame::CmExit>(CM_EXIT),
    OnCommand<&TMainFrame::CmGuides>(CM_GUIDES),
    OnCommandEnable<&TMainFrame::CeSave>(CM_SAVE),
    OnCommandEnable<&TMainFrame::CeGrid>(CM_GRID),
    OnCommandEnable<&TMainFrame::CeAnimation>(CM_ANIMATION),
    OnMessage<&TMainFrame::EvInitMenuPopup>(WM_INITMENUPOPUP),
    OnMessage<&TMainFrame::EvMenuSelect>(WM_MENUSELECT),
}};

class MenuTest : public ::testing::Test {
protected:
    // Registers the menu once for the whole suite; every frame made in SetUp assigns it.
    static void SetUpTestSuite() { RegisterTestMenu(); }
    void SetUp() override
    {
        // A fresh frame for each test, deleted in TearDown, so state such as modified never
        // carries over.
        frame = new TMainFrame;
        driver.Show(*frame);
    }
    void TearDown() override { delete frame; }
    TTestDriver driver;
    TMainFrame* frame = nullptr;
};

TEST_F(MenuTest, EnablersGreyAndCheckItemsBeforeThePopupOpens)
{
    EXPECT_TRUE(driver.OpenMenuItem(*frame, CM_SAVE) & MF_GRAYED);
    EXPECT_FALSE(driver.ChooseMenuItem(*frame, CM_SAVE));  // a greyed item cannot be chosen
    EXPECT_EQ(frame->saves, 0);
    frame->modified = true;
    EXPECT_FALSE(driver.OpenMenuItem(*frame, CM_SAVE) & MF_GRAYED);
    EXPECT_TRUE(driver.ChooseMenuItem(*frame, CM_SAVE));
    EXPECT_EQ(frame->saves, 1);

    EXPECT_FALSE(driver.OpenMenuItem(*frame, CM_GRID) & MF_CHECKED);
    EXPECT_TRUE(driver.ChooseMenuItem(*frame, CM_GRID));
    EXPECT_TRUE(driver.OpenMenuItem(*frame, CM_GRID) & MF_CHECKED);
    // Counts WM_INITMENUPOPUP over the seven open and choose calls above; five is a lower bound,
    // not an exact count.
    EXPECT_GE(frame->popupsOpened, 5);
}

TEST_F(MenuTest, EnablersRelabelItemsWhichKeepTheirKeys)
{
    // The enabler sets only "A&nimation On"; the "\tF7" key text of the template is kept after it.
    EXPECT_EQ(driver.MenuItemText(*frame, CM_ANIMATION), "A&nimation On\tF7");
    driver.ChooseMenuItem(*frame, CM_ANIMATION);
    EXPECT_EQ(driver.MenuItemText(*frame, CM_ANIMATION), "A&nimation Off\tF7");
}

TEST_F(MenuTest, ItemsWithoutAnEnablerFollowTheirCommandHandlers)
{
    // Save All has a handler and no enabler; the last item has neither.
    EXPECT_FALSE(driver.OpenMenuItem(*frame, CM_SAVEALL) & MF_GRAYED);
    // With neither a handler nor an enabler, the item is grey.
    EXPECT_TRUE(driver.OpenMenuItem(*frame, CM_NOHANDLER) & MF_GRAYED);
    // Copy is the editor pane's: grey while the pane does not have the focus.
    EXPECT_TRUE(driver.OpenMenuItem(*frame, CM_COPY) & MF_GRAYED);
    // Focusing the pane puts it on the command route, which enables Copy.
    frame->pane->SetFocus();
    driver.ProcessEvents();
    EXPECT_FALSE(driver.OpenMenuItem(*frame, CM_COPY) & MF_GRAYED);
    EXPECT_TRUE(driver.ChooseMenuItem(*frame, CM_COPY));
    EXPECT_EQ(frame->pane->copies, 1);
}

// A letter two items of one menu share moves the highlight from one to the
// other and runs neither; Enter runs the one highlighted. A letter of one
// item runs it at once.
TEST_F(MenuTest, ALetterTwoItemsShareMovesBetweenThemAndEnterRunsTheChosenOne)
{
    // Rounds of 1, 2 and 3 presses of G. Each round resets gridOn and guides so the Enter result
    // can be checked alone.
    for (int presses = 1; presses <= 3; ++presses) {
        SCOPED_TRACE(presses);
        frame->gridOn = false;
        frame->guides = 0;
        // Alt+L opens Layout through its "&L" mnemonic.
        driver.PressKey('L', MK_ALT);
        ASSERT_EQ(driver.OpenPopupText(), "&Layout");
        std::vector<UINT> chosen;
        for (int i = 0; i < presses; ++i) {
            driver.PressKey('G');
            chosen.push_back(frame->highlighted);
        }
        EXPECT_EQ(driver.OpenPopupText(), "&Layout");
        EXPECT_FALSE(frame->gridOn);
        EXPECT_EQ(frame->guides, 0);
        for (std::size_t i = 0; i < chosen.size(); ++i) {
            // Each press lands on one of the two G items and never on the same item twice in a
            // row.
            EXPECT_TRUE(chosen[i] == CM_GRID || chosen[i] == CM_GUIDES) << chosen[i];
            if (i > 0) {
                EXPECT_NE(chosen[i], chosen[i - 1]);
            }
        }
        // Enter runs the highlighted item and closes the pop-up.
        driver.PressKey(VK_RETURN);
        EXPECT_EQ(driver.OpenPopupText(), "");
        EXPECT_EQ(frame->gridOn, chosen.back() == CM_GRID);
        EXPECT_EQ(frame->guides, chosen.back() == CM_GUIDES ? 1 : 0);
    }
    driver.PressKey('L', MK_ALT);
    // N belongs to one item only, so it runs Animation at once and the menu closes.
    driver.PressKey('N');
    EXPECT_TRUE(frame->animating);
    EXPECT_EQ(driver.OpenPopupText(), "");
}

TEST(MenuEditTest, ItemsChangeByCommandOrPosition)
{
    TMenu menu;
    auto* popup = new TMenu;
    popup->AppendMenu(MF_STRING, 32775, "Kelmnet &Database Transfer");
    popup->AppendMenu(MF_STRING | MF_CHECKED, 32776, "Kelmnet &Configuration...");
    menu.AppendPopup(MF_STRING, popup, "S&pecial");
    EXPECT_EQ(menu.GetMenuItemCount(), 1);
    EXPECT_EQ(menu.GetSubMenu(0), popup);
    // An item that opens a pop-up has no command id and reads as -1.
    EXPECT_EQ(menu.GetMenuItemID(0), static_cast<UINT>(-1));
    EXPECT_EQ(menu.GetMenuState(32776, MF_BYCOMMAND), MF_CHECKED);
    // CheckMenuItem and EnableMenuItem return the state the item had before the change.
    EXPECT_EQ(menu.CheckMenuItem(32776, MF_UNCHECKED), MF_CHECKED);
    EXPECT_EQ(menu.EnableMenuItem(32775, MF_GRAYED), MF_ENABLED);
    EXPECT_EQ(menu.GetMenuState(32775, MF_BYCOMMAND), MF_GRAYED);
    // Found by command id in the pop-up through the top menu, which leaves the pop-up with one
    // item.
    EXPECT_TRUE(menu.DeleteMenu(32775, MF_BYCOMMAND));
    EXPECT_EQ(popup->GetMenuItemCount(), 1);
    // A missing command reads as -1.
    EXPECT_EQ(menu.GetMenuState(32775, MF_BYCOMMAND), static_cast<UINT>(-1));
    EXPECT_TRUE(popup->ModifyMenu(0, MF_BYPOSITION | MF_STRING, 32777, "&Varnholt Net Version"));
    EXPECT_EQ(menu.GetMenuString(32777, MF_BYCOMMAND), "&Varnholt Net Version");
    EXPECT_TRUE(popup->SetMenuDefaultItem(0, true));
    EXPECT_TRUE(popup->GetMenuState(0, MF_BYPOSITION) & MF_DEFAULT);
    // Position 5 is past the single item, so nothing is deleted.
    EXPECT_FALSE(menu.DeleteMenu(5, MF_BYPOSITION));
}

// The check an item shows is its state, which only CheckMenuItem changes:
// choosing a checked item whose command leaves it checked (or refuses to
// act) keeps the mark, and an unchecked one stays without.
TEST(MenuEditTest, ChoosingAnItemLeavesItsCheckToItsOwner)
{
    TMenu menu;
    menu.AppendMenu(MF_STRING | MF_CHECKED, 32775, "Kelmnet &Database Transfer");
    menu.AppendMenu(MF_STRING, 32776, "Kelmnet &Configuration...");
    QAction* checked = menu.GetAction(0);
    QAction* plain = menu.GetAction(1);
    for (int round = 0; round < 2; ++round) {
        // Triggering calls no CheckMenuItem, so checked keeps its mark and plain stays without
        // one.
        checked->trigger();
        plain->trigger();
        EXPECT_TRUE(checked->isChecked()) << round;
        EXPECT_EQ(menu.GetMenuState(32775, MF_BYCOMMAND), MF_CHECKED);
        EXPECT_FALSE(plain->isChecked()) << round;
    }
    // After CheckMenuItem clears the mark, triggering the item does not put it back.
    menu.CheckMenuItem(32775, MF_UNCHECKED);
    checked->trigger();
    EXPECT_FALSE(checked->isChecked());
}

}  // namespace

namespace {

TEST(AcceleratorTest, KeysSendCommandsBeforeTheFocusedControlSeesThem)
{
    RegisterTestMenu();
    // VK_NEXT with no modifier maps to CM_GRID; Ctrl+S maps to CM_SAVE.
    RegisterAcceleratorTable(99, {{'S', FCONTROL, CM_SAVE}, {VK_NEXT, 0, CM_GRID}});
    TTestDriver driver;
    TMainFrame frame;
    frame.SetAcceleratorTable(99);
    frame.modified = true;
    driver.Show(frame);
    frame.pane->SetFocus();
    driver.ProcessEvents();
    driver.PressKey('S', MK_CONTROL);
    driver.PressKey('S');  // without Ctrl: no command
    driver.PressKey(VK_NEXT);
    EXPECT_EQ(frame.saves, 1);
    // Both keys were taken by the frame even though the pane had the focus.
    EXPECT_TRUE(frame.gridOn);
}

// A key did its command while the command's menu item was greyed: Ctrl+S
// saved what Save, greyed, said there was nothing to save of.
TEST(AcceleratorTest, TheKeyOfAGreyedCommandDoesNothing)
{
    RegisterTestMenu();
    RegisterAcceleratorTable(99, {{'S', FCONTROL, CM_SAVE}, {VK_NEXT, 0, CM_GRID}});
    TTestDriver driver;
    TMainFrame frame;
    frame.SetAcceleratorTable(99);
    driver.Show(frame);
    frame.pane->SetFocus();
    driver.ProcessEvents();
    // modified is false, so CeSave greys Save and Ctrl+S saves nothing.
    driver.PressKey('S', MK_CONTROL);
    EXPECT_EQ(frame.saves, 0);
    driver.PressKey(VK_NEXT);  // an enabler that only checks its item greys nothing
    EXPECT_TRUE(frame.gridOn);
    frame.modified = true;
    driver.PressKey('S', MK_CONTROL);
    // Once modified is set, the same key saves.
    EXPECT_EQ(frame.saves, 1);
}

TEST(AcceleratorTest, TheFrameKeysWaitWhileABoxIsUp)
{
    RegisterTestMenu();
    RegisterAcceleratorTable(99, {{'S', FCONTROL, CM_SAVE}, {VK_NEXT, 0, CM_GRID}});
    TTestDriver driver;
    TMainFrame frame;
    frame.SetAcceleratorTable(99);
    frame.modified = true;
    driver.Show(frame);
    frame.pane->SetFocus();
    driver.ProcessEvents();
    // "-" tells apart a value never set from an empty popup text.
    std::string popupDuringBox = "-";
    // Runs while the box is modal. Keys sent through the driver and straight to the pane must
    // reach neither the frame's accelerators nor its menu.
    driver.OnNextMessageBox([&](TMessageBox& box) {
        driver.PressKey('S', MK_CONTROL);
        driver.PressKey(VK_NEXT);
        driver.PressKey('L', MK_ALT);
        popupDuringBox = driver.OpenPopupText();
        driver.CloseMenus();
        // A desktop without a window manager may leave the keyboard with
        // the frame: its keys are the box's all the same, none of them the
        // frame's.
        QWidget* behind = frame.pane->GetWidget();
        QTest::keyClick(behind, Qt::Key_S, Qt::ControlModifier);
        QTest::keyClick(behind, Qt::Key_PageDown);
        QTest::keyClick(behind, Qt::Key_L, Qt::AltModifier);
        // Keeps the first reading unless it came back empty.
        if (popupDuringBox.empty())
            popupDuringBox = driver.OpenPopupText();
        driver.CloseMenus();
        EXPECT_EQ(frame.saves, 0);
        EXPECT_TRUE(box.IsExecuting());  // still asking
        driver.PressKey(VK_ESCAPE);
    });
    // Escape cancels the box, so it returns IDCANCEL.
    EXPECT_EQ(MessageBoxDialog(frame.pane->GetHandle(), "Save changes?", "Tag Editor", MB_YESNOCANCEL), IDCANCEL);
    EXPECT_EQ(frame.saves, 0);
    EXPECT_FALSE(frame.gridOn);
    EXPECT_EQ(popupDuringBox, "");
    // Answered, the box gives the keys back.
    frame.pane->SetFocus();
    driver.ProcessEvents();
    driver.PressKey('S', MK_CONTROL);
    EXPECT_EQ(frame.saves, 1);
}

// A sheet that places itself where it was last closed is shown by its
// set-up, before its modal loop runs: it holds the frame's keys all the same.
TEST(AcceleratorTest, ADialogShownByItsSetUpHoldsTheFrameKeysToo)
{
    class TPlacedDialog : public TDialog {
    public:
        explicit TPlacedDialog(TWindow* parent) : TDialog(parent, 4390) {}

    protected:
        void SetupWindow() override
        {
            TDialog::SetupWindow();
            // Shows the dialog during its own set-up, before Execute's modal loop begins.
            ShowWindow(SW_SHOW);
        }
    };
    RegisterDialogTemplate(4390, {"Protocol", 10, 10, 160, 60, WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME,
                                  "MS Sans Serif", 8, {
        DefPushButton("OK", IDOK, 50, 40, 50, 14),
        PushButton("Cancel", IDCANCEL, 104, 40, 50, 14),
    }});
    RegisterTestMenu();
    RegisterAcceleratorTable(99, {{'S', FCONTROL, CM_SAVE}, {VK_NEXT, 0, CM_GRID}});
    TTestDriver driver;
    TMainFrame frame;
    frame.SetAcceleratorTable(99);
    frame.modified = true;
    driver.Show(frame);
    frame.pane->SetFocus();
    driver.ProcessEvents();
    TPlacedDialog dialog(&frame);
    driver.OnNextDialog([&](TDialog& d) {
        // The dialog is already the modal widget, so Ctrl+S sent to the pane saves nothing.
        EXPECT_EQ(QApplication::activeModalWidget(), d.GetWidget());
        QTest::keyClick(frame.pane->GetWidget(), Qt::Key_S, Qt::ControlModifier);
        EXPECT_EQ(frame.saves, 0);
        d.CloseWindow(IDCANCEL);
    });
    EXPECT_EQ(dialog.Execute(), IDCANCEL);
}

}  // namespace
