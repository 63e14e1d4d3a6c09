// MDI frames, their client and children: the command route through the
// active child, the Window menu's list, activation, system commands and
// children that cannot be resized.

#include "platform/ui/accelerators.h"
#include "platform/ui/controls/edit.h"
#include "platform/ui/controls/list_box.h"
#include "platform/ui/dialog.h"
#include "platform/ui/dialog_template.h"
#include "platform/ui/mdi_child.h"
#include "platform/ui/mdi_client.h"
#include "platform/ui/mdi_frame.h"
#include "platform/ui/dialog.h"
#include "platform/ui/dialog_template.h"
#include "platform/ui/message_box.h"
#include "platform/ui/testing/test_driver.h"
#include "platform/ui/window_api.h"

#include "platform/ui/resources.h"

#include <QBuffer>
#include <QImage>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace {

// The menu template, the accelerator table and the response tables all refer to commands by these
// ids, so an item, its key and its handler meet through the same value.
enum : UINT {
    CM_SAVERECORD = 3002,
    CM_GRID = 21906,
    CM_DELETERECORD = 3011,
    CM_NEWRECORD = 2990,
    CM_EXIT = 2008,
};

// Registers menu 990 and accelerator table 990, the ids the frame's constructor passes on. SetUp
// calls it before each test, so every frame built in a test finds both.
void RegisterFrameResources()
{
    // The "\tCtrl+S" suffix is only the label's key text. The key itself works through the
    // accelerator table registered below.
    RegisterMenuTemplate(990, {
        Popup("&File", {
            MenuItem("&Save Record\tCtrl+S", CM_SAVERECORD),
            MenuItem("&Delete Record", CM_DELETERECORD),
            MenuSeparator(),
            MenuItem("E&xit", CM_EXIT),
        }),
        Popup("&View", {
            MenuItem("&New Record", CM_NEWRECORD),
            MenuItem("&Grid On", CM_GRID),
        }),
        Popup("&Window", {
            MenuItem("&Cascade", CM_CASCADECHILDREN),
            MenuItem("&Tile", CM_TILECHILDREN),
            MenuItem("Arrange &Icons", CM_ARRANGEICONS),
            MenuItem("Close &All", CM_CLOSECHILDREN),
        }),
    });
    // Ctrl+S carries the same id as Save Record, so the key and the menu item both go to whichever
    // child handles CM_SAVERECORD.
    RegisterAcceleratorTable(990, {{'S', FCONTROL, CM_SAVERECORD}});
}

// A client that records the children it is told are going.
class TRecordingClient : public TMDIClient {
public:
    // Chains to TMDIClient::Responses, so messages missing from this table still reach the base
    // client's handlers.
    static const TResponseTable Responses;
    const TResponseTable& GetResponseTable() const override { return Responses; }
    // Handles in the order WM_MDIDESTROY reached this client. Tests compare it with handles saved
    // while the children still existed.
    std::vector<HWND> destroyed;

private:
    // Records the child, then runs DefaultProcessing so the base handling of the destroy still
    // takes place.
    void EvMDIDestroy(HWND child)
    {
        destroyed.push_back(child);
        DefaultProcessing();
    }
};

const TResponseTable TRecordingClient::Responses{&TMDIClient::Responses, {
    OnMessage<&TRecordingClient::EvMDIDestroy>(WM_MDIDESTROY),
}};

class TFrame : public TMDIFrame {
public:
    // Tests that need to watch WM_MDIDESTROY pass a TRecordingClient here; the others pass
    // nothing.
    explicit TFrame(TMDIClient* client = nullptr) : TMDIFrame("Plintorvaler 5.20", 990, client)
    {
        Attr.W = 640;
        Attr.H = 480;
        // Loads the table registered under 990, so Ctrl+S becomes CM_SAVERECORD for this frame.
        SetAcceleratorTable(990);
    }
    static const TResponseTable Responses;
    const TResponseTable& GetResponseTable() const override { return Responses; }
    // Counts the CM_EXIT commands that reach the frame's own handler.
    int exits = 0;

private:
    void CmExit() { ++exits; }
};

const TResponseTable TFrame::Responses{&TMDIFrame::Responses, {
    OnCommand<&TFrame::CmExit>(CM_EXIT),
}};

// An editor child: it saves records, knows whether its grid is on, and says
// what a record is.
class TEditorChild : public TMDIChild {
public:
    // kind_ feeds CeNew's label, so two editors of different kinds label New Record differently
    // while each is in front. The edit's id 101 is the one tests type into.
    TEditorChild(TMDIClient& client, const char* title, const char* kind) : TMDIChild(client, title), kind_(kind)
    {
        edit = new TEdit(this, 101, "", 10, 10, 120, 22);
    }
    static const TResponseTable Responses;
    const TResponseTable& GetResponseTable() const override { return Responses; }

    TEdit* edit;
    // Read by CeSave: Save Record is enabled only while this is true, and a greyed command's key
    // does nothing either.
    bool modified = false;
    bool gridOn = false;
    // Setting this false makes CanClose refuse. Tests use it to show that Close All, the system
    // Close and the frame's close box all leave the child open.
    bool mayClose = true;
    int saves = 0;
    std::vector<UINT> sysCommands;
    std::vector<std::pair<HWND, HWND>> activations;  // (losing, gaining) as heard

    // Both this child's flag and the base must agree. The && stops at a false mayClose, so the
    // base is not asked then.
    bool CanClose() override { return mayClose && TMDIChild::CanClose(); }

private:
    void CmSave() { ++saves; }
    // Keeps Save Record grey until a test sets modified. With several editors open, the one in
    // front decides.
    void CeSave(TCommandEnabler& ce) { ce.Enable(modified); }
    void CeGrid(TCommandEnabler& ce) { ce.SetCheck(gridOn ? TCommandEnabler::Checked : TCommandEnabler::Unchecked); }
    // For example, kind_ "Tag" gives "&New Tag". The temporary string lasts until the end of the
    // full expression, which includes the SetText call.
    void CeNew(TCommandEnabler& ce) { ce.SetText(("&New " + kind_).c_str()); }
    void CmGrid() { gridOn = !gridOn; }
    // Records the command first, then defers, so minimise, restore and close still happen; a close
    // still has to pass CanClose.
    void EvSysCommand(UINT command, const TPoint&)
    {
        sysCommands.push_back(command);
        DefaultProcessing();
    }
    // Casts wParam and lParam back to handles and records them as the pair (losing, gaining). The
    // test expects both children to record the same pair.
    void EvMDIActivate(WPARAM losing, LPARAM gaining)
    {
        activations.emplace_back(reinterpret_cast<HWND>(losing), reinterpret_cast<HWND>(gaining));
    }

    std::string kind_;
};

const TResponseTable TEditorChild::Responses{&TMDIChild::Responses, {
    OnCommand<&TEditorChild::CmSave>(CM_SAVERECORD),
    OnCommandEnable<&TEditorChild::CeSave>(CM_SAVERECORD),
    OnCommand<&TEditorChild::CmGrid>(CM_GRID),
    OnCommandEnable<&TEditorChild::CeGrid>(CM_GRID),
    OnCommandEnable<&TEditorChild::CeNew>(CM_NEWRECORD),
    OnMessage<&TEditorChild::EvSysCommand>(WM_SYSCOMMAND),
    OnMessage<&TEditorChild::EvMDIActivate>(WM_MDIACTIVATE),
}};

// A child the user cannot resize: every sizing edge is plain border, and
// the Size item of its system menu is grey.
class TNoSizingChild : public TMDIChild {
public:
    TNoSizingChild(TMDIClient& client, const char* title) : TMDIChild(client, title) {}
    static const TResponseTable Responses;
    const TResponseTable& GetResponseTable() const override { return Responses; }

private:
    // Asks for the default hit code and turns every sizing-edge code from HTLEFT to HTBOTTOMRIGHT
    // into HTBORDER. For example, HTBOTTOMRIGHT becomes HTBORDER, so a corner drag does not size,
    // while HTCAPTION comes back unchanged.
    LRESULT EvNCHitTest(WPARAM, LPARAM)
    {
        const LRESULT hit = DefaultProcessing();
        return hit >= HTLEFT && hit <= HTBOTTOMRIGHT ? HTBORDER : hit;
    }
    // Greys position 2 after the default handling has run, so this is the last change made to the
    // system menu. The test reads SC_SIZE there as greyed.
    void EvInitMenu(WPARAM, LPARAM)
    {
        DefaultProcessing();
        GetSystemMenu().EnableMenuItem(2, MF_BYPOSITION | MF_GRAYED);
    }
};

const TResponseTable TNoSizingChild::Responses{&TMDIChild::Responses, {
    OnMessage<&TNoSizingChild::EvNCHitTest>(WM_NCHITTEST),
    OnMessage<&TNoSizingChild::EvInitMenu>(WM_INITMENU),
}};

// A dialog that, as an editor does, makes the MDI child that carries it
// while it is set up: moving into that child must not set it up again.
constexpr int kHostedDialog = 7301;
// The list box's control id in the dialog template, and the id the TListBox constructor binds to.
constexpr int kHostedList = 101;

class THostedDialog : public TDialog {
public:
    // client_ is kept because SetupWindow needs the client to build the host that will carry this
    // dialog.
    explicit THostedDialog(TMDIClient& client)
        : TDialog(&client, kHostedDialog), list(new TListBox(this, kHostedList)), client_(client)
    {
    }

    TListBox* list;
    TMDIChild* host = nullptr;
    // Counts SetupWindow runs. The test expects 1 even though the dialog is moved into a host
    // while it is being set up.
    int setUps = 0;

protected:
    // The base set-up runs first so the template's controls exist. Creating the host inside this
    // method moves the dialog while its own set-up is still running.
    void SetupWindow() override
    {
        TDialog::SetupWindow();
        ++setUps;
        // Adding one entry per set-up means a list count of 1 also shows that set-up ran once.
        list->AddString("Channel A");
        // Known before its window is made, as the editors keep theirs.
        host = new TMDIChild(client_, "Hosted", this, true);
        host->Create();
    }

private:
    TMDIClient& client_;
};

class MdiTest : public ::testing::Test {
protected:
    // Registers the resources before each test, because each test builds its own frame from them.
    void SetUp() override { RegisterFrameResources(); }

    TTestDriver driver;
};

// Collects the labels of the client's Window menu, separators skipped. For example, with two
// children it returns the four fixed items, then "&1 Tag Editor" and "&2 Comms && Blocks".
std::vector<std::string> WindowMenuTexts(TFrame& frame)
{
    std::vector<std::string> texts;
    TMenu* menu = frame.GetMDIClient()->GetWindowMenu();
    // Checking menu in the loop condition makes a missing Window menu give an empty vector.
    for (int i = 0; menu && i < menu->GetMenuItemCount(); ++i) {
        if (!(menu->GetMenuState(static_cast<UINT>(i), MF_BYPOSITION) & MF_SEPARATOR))
            texts.push_back(menu->GetMenuString(static_cast<UINT>(i), MF_BYPOSITION));
    }
    return texts;
}

TEST_F(MdiTest, MenuItemsAreGreyedCheckedAndRelabelledByTheActiveChild)
{
    TFrame frame;
    driver.Show(frame);
    auto* tags = new TEditorChild(*frame.GetMDIClient(), "Tag Editor", "Tag");
    tags->Create();
    driver.ProcessEvents();
    // A newly created child becomes active. Its enablers are then the ones on the command route.
    ASSERT_EQ(frame.GetMDIClient()->GetActiveMDIChild(), tags);

    // Grey because modified is still false.
    EXPECT_EQ(driver.OpenMenuItem(frame, CM_SAVERECORD) & MF_GRAYED, MF_GRAYED);
    EXPECT_EQ(driver.OpenMenuItem(frame, CM_GRID) & MF_CHECKED, 0u);
    // The label comes from CeNew with kind "Tag".
    EXPECT_EQ(driver.MenuItemText(frame, CM_NEWRECORD), "&New Tag");
    // Commands nobody on the route carries out are grey.
    EXPECT_EQ(driver.OpenMenuItem(frame, CM_DELETERECORD) & MF_GRAYED, MF_GRAYED);
    // An item of a pop-up is relabelled by its command id from the menu bar.
    EXPECT_TRUE(frame.GetMenu()->ModifyMenu(CM_DELETERECORD, MF_BYCOMMAND | MF_STRING, CM_DELETERECORD, "&Delete Tag"));
    EXPECT_EQ(frame.GetMenu()->GetMenuString(CM_DELETERECORD, MF_BYCOMMAND), "&Delete Tag");

    tags->modified = true;
    tags->gridOn = true;
    // With modified and gridOn set, the same enablers now give an enabled and checked item.
    EXPECT_EQ(driver.OpenMenuItem(frame, CM_SAVERECORD) & MF_GRAYED, 0u);
    EXPECT_EQ(driver.OpenMenuItem(frame, CM_GRID) & MF_CHECKED, MF_CHECKED);
    EXPECT_TRUE(driver.ChooseMenuItem(frame, CM_SAVERECORD));
    EXPECT_EQ(tags->saves, 1);

    // Another child in front relabels the item for its own kind of record.
    auto* pages = new TEditorChild(*frame.GetMDIClient(), "Graphic Page Editor", "Page");
    pages->Create();
    driver.ProcessEvents();
    EXPECT_EQ(driver.MenuItemText(frame, CM_NEWRECORD), "&New Page");
    // pages is in front and its modified is false. Save goes grey again although tags is modified,
    // since only the active child's enabler answers.
    EXPECT_EQ(driver.OpenMenuItem(frame, CM_SAVERECORD) & MF_GRAYED, MF_GRAYED);
}

TEST_F(MdiTest, AcceleratorOfTheFrameReachesTheChildWithTheFocus)
{
    TFrame frame;
    driver.Show(frame);
    auto* child = new TEditorChild(*frame.GetMDIClient(), "Tag Editor", "Tag");
    child->Create();
    driver.Type(*child, 101, "PUMP");
    child->modified = true;  // what was typed is there to save: Save is not greyed
    // The frame's accelerators turn Ctrl+S into CM_SAVERECORD before the edit sees the key, so one
    // save is counted and no "s" is added to "PUMP".
    driver.PressKey('S', MK_CONTROL);
    EXPECT_EQ(child->saves, 1);
    EXPECT_EQ(child->edit->GetWindowText(), "PUMP") << "the accelerator's key is not typed";
}

TEST_F(MdiTest, WindowMenuListsTheChildrenAndActivatesTheChosenOne)
{
    TFrame frame;
    driver.Show(frame);
    EXPECT_EQ(driver.OpenMenuItem(frame, CM_CASCADECHILDREN) & MF_GRAYED, MF_GRAYED) << "no children yet";

    auto* first = new TEditorChild(*frame.GetMDIClient(), "Tag Editor", "Tag");
    first->Create();
    auto* second = new TEditorChild(*frame.GetMDIClient(), "Comms & Blocks", "Comms Block");
    second->Create();
    driver.ProcessEvents();
    // The "&&" stands for the "&" in the title, so it is shown rather than read as a mnemonic.
    // Entries are numbered in creation order.
    EXPECT_EQ(WindowMenuTexts(frame), (std::vector<std::string>{"&Cascade", "&Tile", "Arrange &Icons", "Close &All",
                                                                 "&1 Tag Editor", "&2 Comms && Blocks"}));
    // The active child, here the last one created, is the checked entry.
    EXPECT_EQ(driver.OpenMenuItem(frame, IDW_FIRSTMDICHILD + 1) & MF_CHECKED, MF_CHECKED);
    EXPECT_EQ(driver.OpenMenuItem(frame, IDW_FIRSTMDICHILD) & MF_CHECKED, 0u);
    EXPECT_EQ(driver.OpenMenuItem(frame, CM_CASCADECHILDREN) & MF_GRAYED, 0u);

    // IDW_FIRSTMDICHILD is the first listed child; choosing it makes first active.
    EXPECT_TRUE(driver.ChooseMenuItem(frame, IDW_FIRSTMDICHILD));
    EXPECT_EQ(frame.GetMDIClient()->GetActiveMDIChild(), first);
    // Each child heard the change: the one losing and the one gaining.
    ASSERT_FALSE(second->activations.empty());
    EXPECT_EQ(second->activations.back(), std::make_pair(second->GetHandle(), first->GetHandle()));
    ASSERT_FALSE(first->activations.empty());
    EXPECT_EQ(first->activations.back(), std::make_pair(second->GetHandle(), first->GetHandle()));

    // Renaming and closing keep the list up to date.
    second->SetWindowText("Message Tables");
    // After the rename, the entry keeps its id IDW_FIRSTMDICHILD + 1, and only its text changes.
    EXPECT_EQ(frame.GetMDIClient()->GetWindowMenu()->GetMenuString(IDW_FIRSTMDICHILD + 1, MF_BYCOMMAND),
              "&2 Message Tables");
    first->CloseWindow();
    driver.ProcessEvents();
    // Closing first renumbers the list: second becomes "&1".
    EXPECT_EQ(WindowMenuTexts(frame), (std::vector<std::string>{"&Cascade", "&Tile", "Arrange &Icons", "Close &All",
                                                                 "&1 Message Tables"}));
    EXPECT_EQ(frame.GetMDIClient()->GetActiveMDIChild(), second);

    // A child made hidden (to be placed first) is listed and active once shown.
    auto* placed = new TEditorChild(*frame.GetMDIClient(), "Recipe Groups", "Recipe");
    // Clearing WS_VISIBLE makes the child come up hidden. The next checks show it is neither
    // listed nor active.
    placed->Attr.Style &= ~WS_VISIBLE;
    placed->Create();
    driver.ProcessEvents();
    EXPECT_EQ(WindowMenuTexts(frame).size(), 5u);
    EXPECT_EQ(frame.GetMDIClient()->GetActiveMDIChild(), second);
    // SWP_SHOWWINDOW shows the child in place. It is then listed as "&2" and becomes active.
    placed->SetWindowPos(nullptr, 30, 40, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_SHOWWINDOW);
    driver.ProcessEvents();
    EXPECT_EQ(WindowMenuTexts(frame).back(), "&2 Recipe Groups");
    EXPECT_EQ(frame.GetMDIClient()->GetActiveMDIChild(), placed);
    placed->ShowWindow(SW_HIDE);
    EXPECT_EQ(frame.GetMDIClient()->GetActiveMDIChild(), second) << "hiding the active child activates the next";
}

TEST_F(MdiTest, EveryChildThatGoesPassesTheClientsMdiDestroy)
{
    auto* client = new TRecordingClient;
    TFrame frame(client);
    driver.Show(frame);
    auto* a = new TEditorChild(*client, "A", "Tag");
    auto* b = new TEditorChild(*client, "B", "Tag");
    a->Create();
    b->Create();
    // The handles are saved now, for comparison after the windows are gone.
    const HWND ha = a->GetHandle();
    const HWND hb = b->GetHandle();

    a->Destroy();
    // Even a direct Destroy, with no menu command, passes WM_MDIDESTROY through the client.
    EXPECT_EQ(client->destroyed, std::vector<HWND>{ha});
    EXPECT_FALSE(a->IsWindow());

    b->mayClose = false;
    // One refusal keeps every child, and nothing is recorded as destroyed.
    EXPECT_FALSE(client->CloseChildren()) << "a child that refuses keeps them all";
    EXPECT_TRUE(b->IsWindow());
    b->mayClose = true;
    // Once b agrees, Close All from the Window menu destroys it, and no child is left active.
    EXPECT_TRUE(driver.ChooseMenuItem(frame, CM_CLOSECHILDREN));
    EXPECT_EQ(client->destroyed, (std::vector<HWND>{ha, hb}));
    EXPECT_EQ(client->GetActiveMDIChild(), nullptr);
}

TEST_F(MdiTest, ChildThatCannotBeResizedKeepsItsSizeAndGreysSize)
{
    TFrame frame;
    driver.Show(frame);
    auto* sizable = new TEditorChild(*frame.GetMDIClient(), "Sizable", "Tag");
    sizable->Attr.X = 10;
    sizable->Attr.Y = 10;
    sizable->Attr.W = 200;
    sizable->Attr.H = 150;
    sizable->Create();
    auto* fixed = new TNoSizingChild(*frame.GetMDIClient(), "Fixed");
    fixed->Attr.X = 250;
    fixed->Attr.Y = 10;
    fixed->Attr.W = 200;
    fixed->Attr.H = 150;
    fixed->Create();
    driver.ProcessEvents();

    // Dragging the bottom-right corner: the sizable child grows, the other does not.
    for (TMDIChild* child : std::initializer_list<TMDIChild*>{sizable, fixed}) {
        const QSize before = child->GetSubWindow()->size();
        // A point 2 pixels inside the sub-window's bottom-right corner: for a w by h sub-window,
        // (w - 2, h - 2).
        const TPoint corner(before.width() - 2, before.height() - 2);
        driver.DragFrame(*child, corner, {corner.x + 40, corner.y + 30});
        const QSize after = child->GetSubWindow()->size();
        // The sizable child must grow by exactly the drag distance of 40 by 30.
        if (child == sizable)
            EXPECT_EQ(after, before + QSize(40, 30));
        else
            EXPECT_EQ(after, before) << "the fixed child was resized";
    }
    // Its edges answer as plain border.
    const TRect r = fixed->GetWindowRect();
    // HandleMessage calls the handler directly. The lParam is a screen point taken from
    // GetWindowRect, 2 pixels inside the bottom-right corner.
    EXPECT_EQ(fixed->HandleMessage(WM_NCHITTEST, 0, PointToLParam({r.right - 2, r.bottom - 2})), HTBORDER);
    EXPECT_EQ(sizable->HandleMessage(WM_NCHITTEST, 0, PointToLParam({sizable->GetWindowRect().right - 2,
                                                                     sizable->GetWindowRect().bottom - 2})),
              HTBOTTOMRIGHT);

    // Greyed by TNoSizingChild's EvInitMenu; the sizable child's Size item stays enabled.
    EXPECT_EQ(driver.SystemMenuItemState(*fixed, SC_SIZE), MF_GRAYED);
    EXPECT_EQ(driver.SystemMenuItemState(*sizable, SC_SIZE), 0u);
    EXPECT_EQ(driver.SystemMenuItemState(*sizable, SC_RESTORE), MF_GRAYED) << "a normal window has nothing to restore";
}

TEST_F(MdiTest, SystemCommandsReachTheChildAndCloseGoesThroughIt)
{
    TFrame frame;
    driver.Show(frame);
    auto* child = new TEditorChild(*frame.GetMDIClient(), "Tag Editor", "Tag");
    child->Create();
    driver.ProcessEvents();

    child->mayClose = false;
    // The command is delivered and recorded even though CanClose refuses, so the child stays open.
    EXPECT_TRUE(driver.ChooseSystemMenuItem(*child, SC_CLOSE));
    EXPECT_EQ(child->sysCommands, std::vector<UINT>{SC_CLOSE});
    EXPECT_TRUE(child->IsWindow()) << "the child refused to close";

    // The sub-window's close box is the same system command.
    child->GetSubWindow()->close();
    driver.ProcessEvents();
    EXPECT_EQ(child->sysCommands, (std::vector<UINT>{SC_CLOSE, SC_CLOSE}));
    EXPECT_TRUE(child->IsWindow());

    // Once minimised, Restore becomes enabled, unlike the greyed state a normal window shows.
    EXPECT_TRUE(driver.ChooseSystemMenuItem(*child, SC_MINIMIZE));
    EXPECT_TRUE(child->IsIconic());
    EXPECT_EQ(driver.SystemMenuItemState(*child, SC_RESTORE), 0u);
    EXPECT_TRUE(driver.ChooseSystemMenuItem(*child, SC_RESTORE));
    EXPECT_FALSE(child->IsIconic());

    // With consent given, the same close box now destroys the child.
    child->mayClose = true;
    child->GetSubWindow()->close();
    driver.ProcessEvents();
    EXPECT_FALSE(child->IsWindow());
}

// A child that records the mouse moves over its frame.
class TFrameMoveChild : public TMDIChild {
public:
    TFrameMoveChild(TMDIClient& client, const char* title) : TMDIChild(client, title) {}
    static const TResponseTable Responses;
    const TResponseTable& GetResponseTable() const override { return Responses; }

    // Each entry pairs a hit-test code with the screen point the move was reported at.
    std::vector<std::pair<LRESULT, TPoint>> moves;

private:
    // wParam carries the hit code and lParam the point. The move is recorded before the default
    // handling runs.
    LRESULT EvNCMouseMove(WPARAM hit, LPARAM at)
    {
        moves.emplace_back(static_cast<LRESULT>(hit), LParamToPoint(at));
        return DefaultProcessing();
    }
};

const TResponseTable TFrameMoveChild::Responses{&TMDIChild::Responses, {
    OnMessage<&TFrameMoveChild::EvNCMouseMove>(WM_NCMOUSEMOVE),
}};

TEST_F(MdiTest, MouseOverTheFrameOrCaptionIsReportedWithWhatLiesThere)
{
    TFrame frame;
    driver.Show(frame);
    auto* child = new TFrameMoveChild(*frame.GetMDIClient(), "Moves");
    child->Attr.X = 10;
    child->Attr.Y = 10;
    child->Attr.W = 200;
    child->Attr.H = 150;
    child->Create();
    driver.ProcessEvents();

    const QSize size = child->GetSubWindow()->size();
    // Half the content widget's top offset within the sub-window falls in the middle of the title
    // bar. For example, content starting at y 24 gives 12.
    const int captionY = child->GetSubWindow()->widget()->geometry().top() / 2;
    driver.HoverFrame(*child, {size.width() / 2, captionY});
    // x = width - 1 lies on the right edge, so the move reports HTRIGHT.
    driver.HoverFrame(*child, {size.width() - 1, size.height() / 2});
    // Moves over the client area are client input, not frame input.
    driver.MouseMove(*child, {20, 20});
    ASSERT_EQ(child->moves.size(), 2u);
    EXPECT_EQ(child->moves[0].first, HTCAPTION);
    EXPECT_EQ(child->moves[1].first, HTRIGHT);
    // Maps the caption point to screen coordinates, the form the recorded lParam is expected in.
    const QPoint screen = child->GetSubWindow()->mapToGlobal(QPoint(size.width() / 2, captionY));
    EXPECT_EQ(child->moves[0].second, TPoint(screen.x(), screen.y())) << "lParam is the screen point";

    // A drag over the frame reports no moves: the frame is being dragged.
    driver.DragFrame(*child, {size.width() / 2, captionY}, {size.width() / 2 + 5, captionY + 5});
    // Three in all: the two hovers plus the one move before the press.
    EXPECT_EQ(child->moves.size(), 3u) << "only the move before the button went down";
}

TEST_F(MdiTest, CaptionBoxesTakenFromAShownChildGoAtOnce)
{
    TFrame frame;
    driver.Show(frame);
    auto* child = new TEditorChild(*frame.GetMDIClient(), "Position Offset", "Tag");
    child->Create();
    driver.ProcessEvents();
    QMdiSubWindow* sub = child->GetSubWindow();
    // A default child has both hints before its style changes.
    ASSERT_TRUE(sub->windowFlags() & Qt::WindowSystemMenuHint);
    ASSERT_TRUE(sub->windowFlags() & Qt::WindowMinimizeButtonHint);

    // Removing WS_SYSMENU is expected to clear the close button hint as well, while the child
    // stays shown and active.
    child->ModifyStyle(WS_SYSMENU | WS_MINIMIZEBOX | WS_MAXIMIZEBOX, 0);
    driver.ProcessEvents();
    EXPECT_TRUE(sub->isVisible());
    EXPECT_FALSE(sub->windowFlags() & (Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                                       Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));
    EXPECT_EQ(frame.GetMDIClient()->GetActiveMDIChild(), child);

    // Adding the minimise box back restores only that hint, not the system menu.
    child->ModifyStyle(0, WS_MINIMIZEBOX);
    EXPECT_TRUE(sub->windowFlags() & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(sub->windowFlags() & Qt::WindowSystemMenuHint);
}

TEST_F(MdiTest, FrameClosesOnlyWhenEveryChildAgrees)
{
    auto* frame = new TFrame;
    driver.Show(*frame);
    auto* child = new TEditorChild(*frame->GetMDIClient(), "Tag Editor", "Tag");
    child->Create();
    child->mayClose = false;
    // The refusing child keeps the frame open; the frame is deleted only after its window is gone.
    driver.CloseBox(*frame);
    EXPECT_TRUE(frame->IsWindow());
    child->mayClose = true;
    driver.CloseBox(*frame);
    EXPECT_FALSE(frame->IsWindow());
    delete frame;
}

TEST_F(MdiTest, MinimisedChildrenAreArrangedAlongTheBottomAndOthersTiled)
{
    TFrame frame;
    driver.Show(frame);
    TMDIClient& client = *frame.GetMDIClient();
    std::vector<TEditorChild*> children;
    for (const char* title : {"A", "B", "C"}) {
        children.push_back(new TEditorChild(client, title, "Tag"));
        children.back()->Create();
    }
    driver.ProcessEvents();
    children[0]->ShowWindow(SW_MINIMIZE);
    children[1]->ShowWindow(SW_MINIMIZE);
    driver.ProcessEvents();
    EXPECT_TRUE(children[0]->IsIconic());
    // Arrange Icons lays the two minimised children along the bottom of the client area's
    // viewport.
    EXPECT_TRUE(driver.ChooseMenuItem(frame, CM_ARRANGEICONS));
    const int bottom = client.GetArea()->viewport()->height();
    const QRect a = children[0]->GetSubWindow()->geometry();
    const QRect b = children[1]->GetSubWindow()->geometry();
    // QRect::bottom() is top + height - 1, so bottom() + 1 equals the viewport height when the
    // icon sits flush with the bottom.
    EXPECT_EQ(a.bottom() + 1, bottom);
    EXPECT_EQ(b.bottom() + 1, bottom);
    EXPECT_EQ(a.left(), 0);
    EXPECT_EQ(b.left(), a.right() + 1);

    children[0]->ShowWindow(SW_RESTORE);
    // Tiling here covers A and C, which share a width; C reaches the right edge, and B stays
    // minimised.
    EXPECT_TRUE(driver.ChooseMenuItem(frame, CM_TILECHILDREN));
    const QRect t0 = children[0]->GetSubWindow()->geometry();
    const QRect t2 = children[2]->GetSubWindow()->geometry();
    EXPECT_EQ(t0.left(), 0);
    EXPECT_EQ(t0.width(), t2.width());
    EXPECT_EQ(t2.right() + 1, client.GetArea()->viewport()->width());
    EXPECT_TRUE(children[1]->IsIconic()) << "tiling leaves minimised children alone";
}

// Clicks that move the focus to no other control (a child's title, an empty
// place of it) leave it in the field being typed into: the field is not left,
// so nothing judges it, and typing goes on.
TEST_F(MdiTest, ClicksOnAChildsTitleOrAnEmptyPlaceLeaveTheFocusInItsField)
{
    TFrame frame;
    driver.Show(frame);
    auto* child = new TEditorChild(*frame.GetMDIClient(), "Comms Block Editor", "Block");
    child->Attr.W = 300;
    child->Attr.H = 200;
    child->Create();
    driver.ProcessEvents();
    driver.Focus(*child, 101);
    driver.TypeKeys("60");
    QWidget* title = child->GetWidget();
    QWidget* inside = child->GetClientWidget();
    // Each entry names a click for SCOPED_TRACE and performs it: 6 pixels down the middle of the
    // title, or 3 pixels inside the bottom-right corner of the client widget.
    const std::vector<std::pair<const char*, std::function<void()>>> clicks = {
        {"the title", [&] { QTest::mouseClick(title, Qt::LeftButton, {}, QPoint(title->width() / 2, 6)); }},
        {"an empty place",
         [&] { QTest::mouseClick(inside, Qt::LeftButton, {}, QPoint(inside->width() - 3, inside->height() - 3)); }},
    };
    for (const auto& [where, click] : clicks) {
        SCOPED_TRACE(where);
        click();
        driver.ProcessEvents();
        EXPECT_EQ(GetFocus(), child->edit->GetHandle());
    }
    driver.TypeKeys("0");
    // "60" before the clicks plus "0" after them gives "600", showing the focus never left the
    // field.
    EXPECT_EQ(child->edit->GetWindowText(), "600");
}

TEST_F(MdiTest, HostShrinksToItsClientAndShowsItsIcon)
{
    // Builds a 16 by 16 red PNG in memory and registers it as the icon "rectp" for the frame and
    // the host.
    QImage image(16, 16, QImage::Format_ARGB32);
    image.fill(Qt::red);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    ASSERT_TRUE(RegisterIconResource("rectp", png.constData(), static_cast<std::size_t>(png.size())));

    TFrame frame;
    frame.SetIcon(nullptr, "rectp");
    driver.Show(frame);
    EXPECT_FALSE(frame.GetWidget()->windowIcon().isNull());

    // A host carries one editor and is as big as that editor.
    auto* editor = new TWindow(nullptr, "Overview Group Editor");
    editor->Attr.W = 240;
    editor->Attr.H = 130;
    // The host is built around editor, so its client size is expected to equal the editor's 240 by
    // 130.
    auto* host = new TMDIChild(*frame.GetMDIClient(), "Overview Group Editor", editor, true);
    host->SetIcon(nullptr, "rectp");
    host->Create();
    driver.ProcessEvents();
    EXPECT_EQ(host->GetClientRect(), TRect(0, 0, 240, 130));
    EXPECT_EQ(editor->GetWindowRect().Width(), 240);
    EXPECT_FALSE(host->GetSubWindow()->windowIcon().isNull());

    // An editor made on the client first moves into the host made for it.
    auto* dialog = new TWindow(frame.GetMDIClient(), "Message Tables");
    dialog->Attr.W = 180;
    dialog->Attr.H = 90;
    dialog->Create();
    auto* second = new TMDIChild(*frame.GetMDIClient(), "Message Tables", dialog, true);
    second->Create();
    driver.ProcessEvents();
    // The dialog was created as a child of the client and is now parented by its host.
    EXPECT_EQ(dialog->GetParentO(), second);
    EXPECT_TRUE(dialog->IsWindowVisible());
    EXPECT_EQ(second->GetClientRect(), TRect(0, 0, 180, 90));
    // The dialog's left edge lines up with the host's client origin on screen.
    EXPECT_EQ(dialog->GetWindowRect().left, second->ClientToScreen({0, 0}).x);
}

TEST_F(MdiTest, ADialogThatMakesItsHostWhileSetUpIsSetUpOnce)
{
    // The list box uses id kHostedList, and WS_CHILD lets the dialog sit inside an MDI child.
    RegisterDialogTemplate(kHostedDialog, {"Hosted", 0, 0, 120, 60, WS_CHILD | WS_CAPTION, "MS Sans Serif", 8, {
        ListBox(kHostedList, 8, 8, 100, 40, WS_TABSTOP),
    }});
    TFrame frame;
    driver.Show(frame);
    auto* dialog = new THostedDialog(*frame.GetMDIClient());
    ASSERT_TRUE(dialog->Create());
    driver.ProcessEvents();
    // One set-up and one list entry, even though the dialog changed parent during its set-up.
    EXPECT_EQ(dialog->setUps, 1);
    EXPECT_EQ(dialog->list->GetCount(), 1);
    ASSERT_NE(dialog->host, nullptr);
    EXPECT_EQ(dialog->GetParentO(), dialog->host);
    EXPECT_EQ(frame.GetMDIClient()->GetActiveMDIChild(), dialog->host);
}

}  // namespace

namespace {

constexpr int IDD_ASKING_EDITOR = 4501;
constexpr int IDC_FIRST_FIELD = 101;
constexpr int IDC_ROW_FIELD = 102;

// An editor dialog whose New Record asks a question first and then puts the
// focus in a field of its own choosing, as a new row's edit.
class TAskingEditor : public TDialog {
public:
    // Built from the IDD_ASKING_EDITOR template, which the test registers before creating it.
    explicit TAskingEditor(TWindow* parent) : TDialog(parent, IDD_ASKING_EDITOR) {}
    static const TResponseTable Responses;
    const TResponseTable& GetResponseTable() const override { return Responses; }

private:
    // The modal question runs first, then the focus goes to the row field. The frame becomes
    // active again only after this returns.
    void CmNewRecord()
    {
        MessageBoxDialog(GetHandle(), "Do you want to save?", "Modified", MB_YESNO);
        ::SetFocus(GetDlgItem(IDC_ROW_FIELD));
    }
};

const TResponseTable TAskingEditor::Responses{&TDialog::Responses, {
    OnCommand<&TAskingEditor::CmNewRecord>(CM_NEWRECORD),
}};

// A menu command that asked a question and then gave the focus to a field
// leaves the focus there, though the frame's window becomes active again
// only after the command: the frame must not take it for a lost focus.
TEST_F(MdiTest, TheFocusACommandGivesAfterAQuestionStays)
{
    RegisterDialogTemplate(IDD_ASKING_EDITOR, {"Editor", 0, 0, 160, 60, WS_CHILD | WS_VISIBLE, "MS Sans Serif", 8, {
        EditText(IDC_FIRST_FIELD, 5, 5, 100, 12, WS_BORDER | WS_TABSTOP),
        EditText(IDC_ROW_FIELD, 5, 25, 100, 12, WS_BORDER | WS_TABSTOP),
    }});
    TFrame frame;
    driver.Show(frame);
    auto* editor = new TAskingEditor(frame.GetMDIClient());
    auto* host = new TMDIChild(*frame.GetMDIClient(), "Editor", editor, true);
    host->Create();
    driver.ProcessEvents();
    driver.Type(*editor, IDC_FIRST_FIELD, "name");
    // Sets IDNO as the answer to the box that CmNewRecord raises.
    driver.AnswerMessageBox(IDNO);
    ASSERT_TRUE(driver.ChooseMenuItem(frame, CM_NEWRECORD));
    driver.ProcessEvents();
    // The focus the command gave is still there after the frame became active again.
    EXPECT_EQ(GetFocus(), editor->GetDlgItem(IDC_ROW_FIELD));
    driver.TypeKeys("12");
    EXPECT_EQ(editor->GetDlgItemText(IDC_ROW_FIELD), "12");
    // The first field keeps what was typed before the command.
    EXPECT_EQ(editor->GetDlgItemText(IDC_FIRST_FIELD), "name");
}

}  // namespace
