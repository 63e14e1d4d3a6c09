// Window objects: their life, their messages (sent at once or posted in
// order), input as messages, geometry, painting and capture.

#include "platform/gdi/dc.h"
#include "platform/gdi/brush.h"
#include "platform/gdi/font.h"
#include "platform/ui/control.h"
#include "platform/ui/paint_bridge.h"
#include "platform/ui/resources.h"
#include "platform/ui/testing/test_driver.h"
#include "platform/ui/window.h"
#include "platform/ui/window_api.h"

#include <QApplication>
#include <QBuffer>
#include <QIcon>
#include <QGuiApplication>
#include <QPainter>
#include <QWidget>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Tests for TWindow and its message calls: the life of a window from object to handle and back,
// sent and posted messages, broadcast and lookup by caption, visibility, geometry, mouse and key
// input, capture, painting, cursors, fonts, icons and windows that delete themselves. Subclasses
// record what they hear: TNoteWindow writes its life events to the journal g_journal points at and
// its input to its own list, TPaintWindow keeps the rectangles it is asked to paint, and
// TPlaceWindow keeps the moves and cursor questions it gets. The fixture points g_journal at its
// own journal for each test and resets it afterwards. TTestDriver shows the windows, feeds them
// input and runs the event loop.
std::vector<std::string>* g_journal = nullptr;

// Appends only while a fixture has set g_journal; outside WindowTest, or after TearDown, notes are
// dropped.
void Note(const std::string& entry)
{
    if (g_journal)
        g_journal->push_back(entry);
}

// A window that notes its life and the messages it is sent.
class TNoteWindow : public TWindow {
public:
    // name_ is a std::string copy of the name, so notes can still use it after the caller's string
    // is gone.
    TNoteWindow(TWindow* parent, const char* name) : TWindow(parent, name), name_(name) {}
    // Deletion is noted from the destructor, so the journal shows when the object goes away, apart
    // from when its window does.
    ~TNoteWindow() override { Note(name_ + " deleted"); }

    static const TResponseTable Responses;
    // Each subclass here overrides this to hand out its own static table, which lists the handlers
    // below.
    const TResponseTable& GetResponseTable() const override { return Responses; }

    // Each entry is "message keys x,y" from EvMouse or "message key", plus " shift" when Shift is
    // down, from EvKey, in arrival order.
    std::vector<std::string> input;
    // Set by CleanupWindow: true only if every child still had its window when this window's
    // cleanup ran.
    bool childrenAliveAtCleanup = false;

protected:
    void SetupWindow() override
    {
        // GetWidget tells whether the window exists when setup runs; every expected journal line
        // reads " with window", so setup comes after creation.
        Note(name_ + " setup" + (GetWidget() ? " with window" : ""));
        TWindow::SetupWindow();
    }
    void CleanupWindow() override
    {
        // Starts true and is and-ed over the children, so a window without children reports true.
        childrenAliveAtCleanup = true;
        for (TWindow* child : GetChildren())
            childrenAliveAtCleanup = childrenAliveAtCleanup && child->IsWindow();
        Note(name_ + " cleanup");
    }

private:
    // Noted on WM_DESTROY, which the lifecycle test expects right after this window's cleanup and
    // before its children's.
    void EvDestroy() { Note(name_ + " destroy"); }
    LRESULT EvUser(WPARAM wParam, LPARAM)
    {
        Note(name_ + " user " + std::to_string(wParam));
        // Message 1 mixes both kinds so the order shows: "user 1", then "user 3" from the nested
        // send, then "user 1 done", and only later 2 and 4 from the event loop.
        if (wParam == 1) {
            // Posted messages wait for the event loop; sent ones run at once.
            PostMessage(WM_USER, 2);
            SendMessage(WM_USER, 3);
            PostMessage(WM_USER, 4);
            Note(name_ + " user 1 done");
        }
        return 0;
    }
    void EvFontChange(WPARAM, LPARAM) { Note(name_ + " fontchange"); }
    // Serves all five mouse messages in the table, so the message code comes from last_ rather
    // than from the arguments.
    void EvMouse(UINT keys, const TPoint& p)
    {
        const MSG& m = CurrentMessageForTest();
        input.push_back(std::to_string(m.message) + " " + std::to_string(keys) + " " + std::to_string(p.x) + "," +
                        std::to_string(p.y));
    }
    // Serves key down, char and key up; Shift is read from the key state at the time each message
    // is handled, not from the arguments.
    void EvKey(UINT key, UINT, UINT)
    {
        const MSG& m = CurrentMessageForTest();
        input.push_back(std::to_string(m.message) + " " + std::to_string(key) +
                        (GetKeyState(VK_SHIFT) < 0 ? " shift" : ""));
    }

    // Copies last_ into one function-local static shared by every TNoteWindow and returns a
    // reference to it; the value holds only until the next call.
    const MSG& CurrentMessageForTest()
    {
        static MSG m;
        m = last_;
        return m;
    }

public:
    // Records each message before the base dispatch, so the handler it reaches can read which
    // message it is serving.
    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override
    {
        last_ = MSG{GetHandle(), msg, wParam, lParam};
        return TWindow::WindowProc(msg, wParam, lParam);
    }

private:
    std::string name_;
    MSG last_{};
};

// Built on TWindow's table; EvMouse and EvKey each serve several of these entries.
const TResponseTable TNoteWindow::Responses{&TWindow::Responses, {
    OnMessage<&TNoteWindow::EvDestroy>(WM_DESTROY),
    OnMessage<&TNoteWindow::EvUser>(WM_USER),
    OnMessage<&TNoteWindow::EvFontChange>(WM_FONTCHANGE),
    OnMessage<&TNoteWindow::EvMouse>(WM_LBUTTONDOWN),
    OnMessage<&TNoteWindow::EvMouse>(WM_LBUTTONUP),
    OnMessage<&TNoteWindow::EvMouse>(WM_LBUTTONDBLCLK),
    OnMessage<&TNoteWindow::EvMouse>(WM_MOUSEMOVE),
    OnMessage<&TNoteWindow::EvMouse>(WM_RBUTTONDOWN),
    OnMessage<&TNoteWindow::EvKey>(WM_KEYDOWN),
    OnMessage<&TNoteWindow::EvKey>(WM_CHAR),
    OnMessage<&TNoteWindow::EvKey>(WM_KEYUP),
}};

class WindowTest : public ::testing::Test {
protected:
    // Set before the test body, so notes from the very first Create are kept.
    void SetUp() override { g_journal = &journal; }
    void TearDown() override
    {
        // Runs any pending posted work while the journal is still reachable, then detaches it so
        // any later notes are dropped.
        driver.ProcessEvents();
        g_journal = nullptr;
    }
    std::vector<std::string> journal;
    TTestDriver driver;
};

TEST_F(WindowTest, TwoPhaseLifeFromConstructionToDeletion)
{
    // Three levels of objects, none with a window yet: the constructors note nothing and IsWindow
    // stays false until Create.
    auto* frame = new TNoteWindow(nullptr, "frame");
    auto* child = new TNoteWindow(frame, "child");
    new TNoteWindow(child, "grandchild");
    EXPECT_FALSE(frame->IsWindow());
    EXPECT_TRUE(journal.empty());
    // Creating the frame creates its children as well, parent first, as the order of the setup
    // lines in the journal shows.
    ASSERT_TRUE(frame->Create());
    EXPECT_TRUE(child->IsWindow());
    EXPECT_EQ(child->GetParent(), frame->GetHandle());
    const HWND childHandle = child->GetHandle();
    // Destroy removes the windows but keeps the objects; the frame's cleanup runs while its
    // children still have their windows.
    frame->Destroy();
    EXPECT_TRUE(frame->childrenAliveAtCleanup);
    EXPECT_FALSE(IsWindow(childHandle));
    EXPECT_EQ(SendMessage(childHandle, WM_USER, 5), 0);  // a stale handle is harmless
    // Deleting the frame object deletes the child and grandchild objects, in the order they were
    // created.
    delete frame;
    // A window hears WM_DESTROY before its children are destroyed; the
    // parent's object deletes its children's objects.
    const std::vector<std::string> expected{
        "frame setup with window", "child setup with window", "grandchild setup with window",
        "frame cleanup",           "frame destroy",           "child cleanup",
        "child destroy",           "grandchild cleanup",      "grandchild destroy",
        "frame deleted",           "child deleted",           "grandchild deleted",
    };
    EXPECT_EQ(journal, expected);
}

TEST_F(WindowTest, DeletingAChildFirstTakesItOutOfItsParent)
{
    TNoteWindow frame(nullptr, "frame");
    auto* child = new TNoteWindow(&frame, "child");
    ASSERT_TRUE(frame.Create());
    // The child's destructor unlinks it from frame, so no child, and none with id 0, remains for
    // frame's own destruction to reach.
    delete child;
    EXPECT_EQ(frame.NumChildren(), 0);
    EXPECT_EQ(frame.ChildWithId(0), nullptr);
}

TEST_F(WindowTest, ChildCannotBeCreatedBeforeItsParent)
{
    TNoteWindow frame(nullptr, "frame");
    auto* child = new TNoteWindow(&frame, "child");
    // frame was never created, so the child has no parent window to live in and Create reports
    // false.
    EXPECT_FALSE(child->Create());
}

TEST_F(WindowTest, SendRunsAtOncePostWaitsAndKeepsItsOrder)
{
    TNoteWindow window(nullptr, "w");
    ASSERT_TRUE(window.Create());
    window.SendMessage(WM_USER, 1);
    EXPECT_EQ(journal.back(), "w user 1 done");
    // Only now are the posted 2 and 4 handled, in the order they were posted.
    driver.ProcessEvents();
    const std::vector<std::string> expected{"w setup with window", "w user 1", "w user 3", "w user 1 done",
                                            "w user 2", "w user 4"};
    EXPECT_EQ(journal, expected);
}

TEST_F(WindowTest, PostedMessagesToADestroyedWindowAreDropped)
{
    TNoteWindow a(nullptr, "a");
    TNoteWindow b(nullptr, "b");
    ASSERT_TRUE(a.Create());
    ASSERT_TRUE(b.Create());
    journal.clear();
    EXPECT_TRUE(PostMessage(a.GetHandle(), WM_USER, 10));
    EXPECT_TRUE(PostMessage(b.GetHandle(), WM_USER, 11));
    EXPECT_TRUE(PostMessage(a.GetHandle(), WM_USER, 12));
    // Three posts were queued to two windows; destroying a before the loop runs drops both of a's
    // and keeps b's.
    a.Destroy();
    // Clearing after Destroy leaves only what the loop itself delivers.
    journal.clear();
    driver.ProcessEvents();
    EXPECT_EQ(journal, (std::vector<std::string>{"b user 11"}));
    // Posting to a destroyed handle or to no handle fails at once instead of being queued.
    EXPECT_FALSE(PostMessage(a.GetHandle(), WM_USER, 13));
    EXPECT_FALSE(PostMessage(nullptr, WM_USER, 13));
}

TEST_F(WindowTest, BroadcastReachesTopLevelWindowsOnly)
{
    TNoteWindow first(nullptr, "first");
    TNoteWindow second(nullptr, "second");
    new TNoteWindow(&first, "inner");
    ASSERT_TRUE(first.Create());
    ASSERT_TRUE(second.Create());
    journal.clear();
    // inner is first's child, so only the two top-level windows hear it.
    SendMessage(HWND_BROADCAST, WM_FONTCHANGE);
    // Sorted because the order between the top-level windows is not part of the check.
    std::sort(journal.begin(), journal.end());
    EXPECT_EQ(journal, (std::vector<std::string>{"first fontchange", "second fontchange"}));
}

TEST_F(WindowTest, FindWindowByCaption)
{
    TNoteWindow window(nullptr, "Quellstor Transfer Utility");
    EXPECT_EQ(FindWindow(nullptr, "Quellstor Transfer Utility"), nullptr);  // no window yet
    ASSERT_TRUE(window.Create());
    EXPECT_EQ(FindWindow(nullptr, "Quellstor Transfer Utility"), window.GetHandle());
    // Only the whole caption matches; a prefix of it finds nothing.
    EXPECT_EQ(FindWindow(nullptr, "Quellstor Transfer"), nullptr);
    // Trailing spaces are part of the caption and have to match as well.
    window.SetCaption("Database is too large       ");
    EXPECT_EQ(FindWindow(nullptr, "Database is too large       "), window.GetHandle());
    EXPECT_EQ(GetWindowText(window.GetHandle()), "Database is too large       ");
}

TEST_F(WindowTest, ShowEnableAndVisibility)
{
    TNoteWindow frame(nullptr, "frame");
    auto* child = new TNoteWindow(&frame, "child");
    ASSERT_TRUE(frame.Create());
    EXPECT_FALSE(child->IsWindowVisible());  // its parent is not shown yet
    driver.Show(frame);
    EXPECT_TRUE(child->IsWindowVisible());
    // ShowWindow returns the earlier visibility: true when hiding a shown window, false when
    // showing a hidden one.
    EXPECT_TRUE(child->ShowWindow(SW_HIDE));
    EXPECT_FALSE(child->IsWindowVisible());
    EXPECT_FALSE(child->ShowWindow(SW_SHOW));
    EXPECT_FALSE(child->EnableWindow(false));  // was not disabled
    EXPECT_FALSE(child->IsWindowEnabled());
    // true here because the window was disabled before this call.
    EXPECT_TRUE(child->EnableWindow(true));
    // Enabling leaves the visible style bit set by SW_SHOW.
    EXPECT_TRUE(child->GetStyle() & WS_VISIBLE);
}

TEST_F(WindowTest, GeometryOfChildren)
{
    TNoteWindow frame(nullptr, "frame");
    frame.Attr.W = 400;
    frame.Attr.H = 300;
    auto* child = new TNoteWindow(&frame, "child");
    child->Attr.X = 10;
    child->Attr.Y = 20;
    child->Attr.W = 100;
    child->Attr.H = 50;
    ASSERT_TRUE(frame.Create());
    // A child's client rectangle starts at 0,0 with its Attr size, whatever its position in the
    // parent.
    EXPECT_EQ(child->GetClientRect(), TRect(0, 0, 100, 50));
    EXPECT_EQ(frame.GetClientRect(), TRect(0, 0, 400, 300));
    child->MoveWindow(30, 40, 60, 70);
    EXPECT_EQ(child->GetWidget()->geometry(), QRect(30, 40, 60, 70));
    // SWP_NOMOVE keeps x,y at 30,40 so only the size changes; SWP_NOSIZE below keeps 80x90 so only
    // the position changes.
    child->SetWindowPos(nullptr, 0, 0, 80, 90, SWP_NOMOVE | SWP_NOZORDER);
    EXPECT_EQ(child->GetWidget()->geometry(), QRect(30, 40, 80, 90));
    child->SetWindowPos(nullptr, 5, 6, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    EXPECT_EQ(child->GetWidget()->geometry(), QRect(5, 6, 80, 90));
    // Round trip through screen coordinates: the child's 1,2 is 5+1, 6+2 = 6,8 in the frame, and
    // back to 1,2 in the child.
    const TPoint screen = child->ClientToScreen({1, 2});
    EXPECT_EQ(frame.ScreenToClient(screen), TPoint(6, 8));
    EXPECT_EQ(child->ScreenToClient(screen), TPoint(1, 2));
}

TEST_F(WindowTest, MouseAndKeysArriveAsMessagesWithKeyState)
{
    TNoteWindow window(nullptr, "w");
    window.Attr.W = 200;
    window.Attr.H = 100;
    driver.Show(window);
    window.input.clear();
    // MK_CONTROL is held for the whole click; the button adds the flag 1 on the way down, so the
    // first two entries read 9 and 8.
    driver.ClickAt(window, {12, 34}, MK_CONTROL);
    driver.DoubleClickAt(window, {5, 6});
    driver.RightClickAt(window, {7, 8});
    const std::vector<std::string> mouse{
        "513 9 12,34", "514 8 12,34",                              // down with the button and Ctrl, up with Ctrl
        "513 1 5,6",   "514 0 5,6",   "515 1 5,6", "514 0 5,6",   // down, up, double click, up
        "516 2 7,8",
    };
    EXPECT_EQ(window.input, mouse);
    window.input.clear();
    // Key messages go to the focused window, so focus is given and settled by the loop before any
    // key is pressed.
    window.SetFocus();
    driver.ProcessEvents();
    // 'A' arrives as 65 in key down, char and key up; VK_F1, 112, gives no char message, only down
    // and up.
    driver.PressKey('A', MK_SHIFT);
    driver.PressKey(VK_F1);
    // Shift is a key of its own, pressed before and released after the letter.
    const std::vector<std::string> keys{"256 16 shift", "256 65 shift", "258 65 shift", "257 65 shift",
                                        "257 16",       "256 112",      "257 112"};
    EXPECT_EQ(window.input, keys);
}

TEST_F(WindowTest, CaptureTakesTheMouseFromOtherWindows)
{
    TNoteWindow frame(nullptr, "frame");
    frame.Attr.W = 300;
    frame.Attr.H = 200;
    auto* left = new TNoteWindow(&frame, "left");
    left->Attr.W = 100;
    left->Attr.H = 100;
    auto* right = new TNoteWindow(&frame, "right");
    right->Attr.X = 150;
    right->Attr.W = 100;
    right->Attr.H = 100;
    driver.Show(frame);
    // The button goes down over left, at 10,10, before left takes the capture.
    driver.MouseDown(frame, {10, 10});
    left->SetCapture();
    EXPECT_EQ(GetCapture(), left->GetHandle());
    left->input.clear();
    // Without the capture this move and release would reach right, which spans x 150 to 250 of the
    // frame.
    driver.MouseMove(frame, {160, 20});  // over the right window
    driver.MouseUp(frame, {160, 20});
    ReleaseCapture();
    EXPECT_EQ(GetCapture(), nullptr);
    // right heard nothing; left got the move with the button flag 1, then the release with 0.
    EXPECT_TRUE(right->input.empty());
    ASSERT_EQ(left->input.size(), 2u);
    EXPECT_EQ(left->input[0], "512 1 160,20");  // in the capturing window's coordinates
    EXPECT_EQ(left->input[1], "514 0 160,20");
}

class TPaintWindow : public TWindow {
public:
    // A top-level window with no parent, sized by each test before it is shown.
    TPaintWindow() : TWindow(nullptr, "paint") {}
    std::vector<TRect> painted;

protected:
    // Records each update rectangle and fills 10,10 to 30,30 red, so a grabbed image shows whether
    // the drawing reached the widget.
    void Paint(TDC& dc, bool erase, TRect& rect) override
    {
        // Every paint in these tests is expected to come with erasing asked for.
        EXPECT_TRUE(erase);
        painted.push_back(rect);
        dc.FillRect(TRect(10, 10, 30, 30), TBrush(TColor(255, 0, 0)));
    }
};

TEST_F(WindowTest, PaintGetsTheUpdateRectangleAndDrawsThroughTheBridge)
{
    TPaintWindow window;
    window.Attr.W = 100;
    window.Attr.H = 80;
    driver.Show(window);
    // The first paint covers the whole 100x80 client area; 15,15 lies inside the red square and
    // 50,50 outside it.
    const QImage image = driver.Grab(window);
    ASSERT_FALSE(window.painted.empty());
    EXPECT_EQ(window.painted.back(), TRect(0, 0, 100, 80));
    EXPECT_EQ(image.pixelColor(15, 15), QColor(Qt::red));
    EXPECT_NE(image.pixelColor(50, 50), QColor(Qt::red));
    // UpdateWindow paints what was invalidated, and only that, at once.
    driver.ProcessEvents();
    // Paints left over from showing were drained just above, so the list now counts only what
    // follows.
    window.painted.clear();
    window.InvalidateRect(TRect(20, 30, 40, 35));
    window.UpdateWindow();
    ASSERT_EQ(window.painted.size(), 1u);
    EXPECT_EQ(window.painted[0], TRect(20, 30, 40, 35));
    // Nothing is invalid after the first update, so a second one paints nothing and the count
    // stays at 1.
    window.UpdateWindow();
    EXPECT_EQ(window.painted.size(), 1u);
}

TEST_F(WindowTest, SetRedrawStopsPaintingUntilItIsSwitchedBackOn)
{
    TPaintWindow window;
    window.Attr.W = 100;
    window.Attr.H = 80;
    driver.Show(window);
    driver.ProcessEvents();
    window.painted.clear();
    // Neither an invalidated area nor a new size paints while redrawing is off.
    window.SendMessage(WM_SETREDRAW, 0);
    window.InvalidateRect(TRect(20, 30, 40, 35));
    window.SetWindowPos(nullptr, 0, 0, 160, 120, SWP_NOMOVE | SWP_NOZORDER | SWP_NOREDRAW);
    window.UpdateWindow();
    driver.ProcessEvents();
    EXPECT_TRUE(window.painted.empty());
    window.SendMessage(WM_SETREDRAW, 1);
    // Only an area invalidated after redrawing is back on gets painted here.
    window.InvalidateRect(TRect(20, 30, 40, 35));
    window.UpdateWindow();
    ASSERT_FALSE(window.painted.empty());
    EXPECT_EQ(driver.Grab(window).pixelColor(15, 15), QColor(Qt::red));
}

TEST_F(WindowTest, CursorsByResourceAndTheWaitCursor)
{
    HCURSOR wait = LoadCursor(nullptr, IDC_WAIT);
    // Loading the same shared cursor twice gives the same handle.
    EXPECT_EQ(LoadCursor(nullptr, IDC_WAIT), wait);
    // SetCursor works through the application's override cursor: the wait cursor installs one and
    // the arrow removes it.
    SetCursor(wait);
    ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
    SetCursor(LoadCursor(nullptr, IDC_ARROW));
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    // A window's own cursor; an unknown resource name shows the arrow.
    TNoteWindow window(nullptr, "w");
    // Set before Create, the cursor is applied once the widget exists.
    window.SetCursor(nullptr, IDC_SIZEWE);
    ASSERT_TRUE(window.Create());
    EXPECT_EQ(window.GetWidget()->cursor().shape(), Qt::SizeHorCursor);
    window.SetCursor(nullptr, "arrowcro");
    EXPECT_EQ(window.GetWidget()->cursor().shape(), Qt::ArrowCursor);
}

// A window that hears of its moves before they are made, and may shorten
// them; and that chooses the cursor over itself when given one to show.
class TPlaceWindow : public TWindow {
public:
    TPlaceWindow(TWindow* parent, const char* name) : TWindow(parent, name) {}
    static const TResponseTable Responses;
    const TResponseTable& GetResponseTable() const override { return Responses; }

    std::vector<WINDOWPOS> moves;
    std::vector<QRect> placesWhenHeard;
    int widthLimit = 0;
    std::vector<std::pair<HWND, LPARAM>> cursorAsks;
    int cursor = 0;  // 0: the default processing decides

private:
    // Records the proposed place and the widget's geometry at that moment, then may shorten the
    // width.
    void EvWindowPosChanging(WINDOWPOS& pos)
    {
        moves.push_back(pos);
        placesWhenHeard.push_back(GetWidget()->geometry());
        // With widthLimit 50, a move to 200 wide becomes 50 wide; a move carrying SWP_NOSIZE, or a
        // limit of 0, leaves cx alone.
        if (widthLimit && !(pos.flags & SWP_NOSIZE) && pos.cx > widthLimit)
            pos.cx = widthLimit;
    }
    // Records the window under the mouse and packs the hit code and mouse message as the low and
    // high words of one LPARAM. With cursor 0 the default processing decides and its result is
    // passed on; otherwise this window shows its own cursor and reports the question answered.
    bool EvSetCursor(HWND under, UINT hit, UINT mouseMessage)
    {
        cursorAsks.emplace_back(under, MAKELPARAM(static_cast<WORD>(hit), static_cast<WORD>(mouseMessage)));
        if (!cursor)
            return DefaultProcessing() != 0;
        ::SetCursor(LoadCursor(nullptr, cursor));
        return true;
    }
};

// WM_WINDOWPOSCHANGING hands its WINDOWPOS over by reference, so a width cut in the handler is the
// width the move then uses.
const TResponseTable TPlaceWindow::Responses{&TWindow::Responses, {
    OnMessage<&TPlaceWindow::EvWindowPosChanging>(WM_WINDOWPOSCHANGING),
    OnMessage<&TPlaceWindow::EvSetCursor>(WM_SETCURSOR),
}};

TEST_F(WindowTest, AWindowHearsOfAMoveBeforeItIsMadeAndMayChangeIt)
{
    TNoteWindow frame(nullptr, "frame");
    frame.Attr.W = 300;
    frame.Attr.H = 200;
    auto* child = new TPlaceWindow(&frame, "child");
    child->MoveWindow(10, 20, 100, 50);  // no window yet: nothing to hear
    EXPECT_TRUE(child->moves.empty());
    ASSERT_TRUE(frame.Create());

    child->MoveWindow(30, 40, 60, 70);
    ASSERT_EQ(child->moves.size(), 1u);
    // MoveWindow(30, 40, 60, 70) arrives as x 30, y 40, cx 60, cy 70, the rectangle 30,40 to
    // 90,110.
    const WINDOWPOS& move = child->moves[0];
    EXPECT_EQ(move.hwnd, child->GetHandle());
    EXPECT_EQ((TRect{move.x, move.y, move.x + move.cx, move.y + move.cy}), TRect(30, 40, 90, 110));
    EXPECT_EQ(move.flags & (SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER), SWP_NOZORDER);
    EXPECT_EQ(child->placesWhenHeard[0], QRect(10, 20, 100, 50));  // heard before the move

    child->SetWindowPos(nullptr, 0, 0, 80, 90, SWP_NOMOVE | SWP_NOZORDER);
    // SetWindowPos with SWP_NOMOVE arrives with that flag and without SWP_NOSIZE.
    EXPECT_EQ(child->moves.back().flags & (SWP_NOMOVE | SWP_NOSIZE), SWP_NOMOVE);
    EXPECT_EQ(child->GetWidget()->geometry(), QRect(30, 40, 80, 90));

    child->widthLimit = 50;
    // The handler cuts 200 to 50; both the widget and Attr.W end up with the shortened width.
    child->MoveWindow(0, 0, 200, 10);
    EXPECT_EQ(child->GetWidget()->geometry(), QRect(0, 0, 50, 10));
    EXPECT_EQ(child->Attr.W, 50);
}

TEST_F(WindowTest, TheWindowUnderTheMouseOrItsParentChoosesTheCursor)
{
    TPlaceWindow frame(nullptr, "frame");
    frame.Attr.W = 300;
    frame.Attr.H = 200;
    auto* cross = new TPlaceWindow(&frame, "cross");
    // cross spans x 0 to 100 and plain 150 to 250 of the frame, so 20,20 falls on cross and 170,20
    // on plain.
    cross->MoveWindow(0, 0, 100, 100);
    cross->cursor = IDC_CROSS;
    auto* plain = new TPlaceWindow(&frame, "plain");
    plain->MoveWindow(150, 0, 100, 100);
    driver.Show(frame);

    driver.MouseMove(frame, {20, 20});
    ASSERT_FALSE(cross->cursorAsks.empty());
    EXPECT_EQ(cross->cursorAsks.back().first, cross->GetHandle());
    // The question carries the client hit code and the mouse message that caused it.
    EXPECT_EQ(cross->cursorAsks.back().second, MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
    EXPECT_EQ(CursorResource(GetCursor()), TResId(IDC_CROSS));
    EXPECT_TRUE(frame.cursorAsks.empty());  // the child decided
    TPoint at;
    ASSERT_TRUE(GetCursorPos(&at));
    // The cursor stands where the driver moved it: 20,20 in cross, whose origin is the frame's.
    EXPECT_EQ(cross->ScreenToClient(at), TPoint(20, 20));

    // A window that leaves it to the default asks its parent, then shows its own.
    driver.MouseMove(frame, {170, 20});
    ASSERT_FALSE(frame.cursorAsks.empty());
    EXPECT_EQ(frame.cursorAsks.back().first, plain->GetHandle());
    // Neither plain nor frame chooses, so no cursor is set and no override is installed.
    EXPECT_EQ(GetCursor(), nullptr);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);

    // Now the parent answers for plain and shows its own cursor.
    frame.cursor = IDC_SIZEWE;
    driver.MouseMove(frame, {180, 20});
    EXPECT_EQ(CursorResource(GetCursor()), TResId(IDC_SIZEWE));

    // While a window holds the capture nobody is asked.
    frame.cursor = 0;
    driver.MouseMove(frame, {20, 20});
    plain->SetCapture();
    // plain holds the capture while the mouse moves over cross, so cross's count of questions must
    // stay where it is.
    const std::size_t asked = cross->cursorAsks.size();
    driver.MouseMove(frame, {30, 30});
    ReleaseCapture();
    EXPECT_EQ(cross->cursorAsks.size(), asked);
    // Clears the cursor so the next test starts with none.
    SetCursor(nullptr);
}

TEST_F(WindowTest, AWindowOpenedWhereAnEarlierOneWasHearsAMoveToTheSamePoint)
{
    // The second window stands where the first stood, and the hand moves to
    // the point it last moved to: the new window hears it all the same.
    for (int round = 0; round < 2; ++round) {
        // Each round builds the same frame and child at the same places and moves to the same
        // point; the second round checks that the new child is asked even though the pointer ends
        // where it already was.
        TPlaceWindow frame(nullptr, "frame");
        frame.Attr.W = 300;
        frame.Attr.H = 200;
        auto* cross = new TPlaceWindow(&frame, "cross");
        cross->MoveWindow(0, 0, 100, 100);
        cross->cursor = IDC_CROSS;
        driver.Show(frame);
        cross->cursorAsks.clear();
        driver.MouseMove(frame, {20, 20});
        EXPECT_FALSE(cross->cursorAsks.empty()) << round;
        SetCursor(nullptr);
    }
}

// A desktop frames a top-level window only after it is shown. A window
// given an outer size before then has that outer size once framed (the
// frame comes out of its inside); one only moved keeps its inside.
TEST_F(WindowTest, AnOuterSizeGivenBeforeTheDesktopFramesTheWindowHoldsOnceFramed)
{
    driver.FrameLikeADesktop();
    for (const bool sized : {true, false}) {
        SCOPED_TRACE(sized ? "sized" : "moved");
        TWindow window(nullptr, "framed late");
        window.Attr.W = 300;
        window.Attr.H = 200;
        ASSERT_TRUE(window.Create());
        window.ShowWindow(SW_SHOW);
        EXPECT_EQ(window.GetWindowRect().Size(), TSize(300, 200)) << "no frame yet";
        if (sized)
            window.MoveWindow(40, 30, 400, 250);
        else
            window.SetWindowPos(nullptr, 40, 30, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
        // The frame is added while the loop runs.
        driver.ProcessEvents();
        // The frame adds 8 to the width and 28 to the height. Sized: outer 400x250, inside
        // 392x222. Moved: inside stays 300x200, outer becomes 308x228.
        const TSize frame(4 + 4, 24 + 4);
        EXPECT_EQ(window.GetWindowRect().Size(), sized ? TSize(400, 250) : TSize(300, 200) + frame);
        EXPECT_EQ(window.GetClientRect().Size(), sized ? TSize(400, 250) - frame : TSize(300, 200));
    }
}

TEST_F(WindowTest, SetFontGivesTheWindowItsTextFont)
{
    TNoteWindow window(nullptr, "w");
    ASSERT_TRUE(window.Create());
    const TFont big("MS Sans Serif", 20, 0, 0, 0, FW_BOLD);
    // WM_SETFONT takes the TFont's address as WPARAM, and WM_GETFONT gives the same address back.
    window.SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(&big), 1);
    EXPECT_EQ(window.SendMessage(WM_GETFONT), reinterpret_cast<LRESULT>(&big));
    // The widget takes the height of 20 as a pixel size, along with the bold weight.
    EXPECT_EQ(window.GetWidget()->font().pixelSize(), 20);
    EXPECT_TRUE(window.GetWidget()->font().bold());
}

TEST_F(WindowTest, SetIconShowsTheIconInATopLevelCaption)
{
    QImage image(16, 16, QImage::Format_ARGB32);
    image.fill(Qt::blue);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    // Registers the PNG bytes of a blue 16x16 image under 4711, so LoadIcon can find them by that
    // number.
    ASSERT_TRUE(RegisterIconResource(4711, png.constData(), static_cast<std::size_t>(png.size())));

    TNoteWindow window(nullptr, "w");
    ASSERT_TRUE(window.Create());
    // A new window has no icon until one is set.
    EXPECT_TRUE(window.GetWidget()->windowIcon().isNull());
    const HICON icon = LoadIcon(nullptr, 4711);
    EXPECT_EQ(IconResourceId(icon), TResId(4711));
    // WM_SETICON returns the previous big icon, none here, hence 0.
    EXPECT_EQ(window.SendMessage(WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(icon)), 0);
    EXPECT_EQ(window.SendMessage(WM_GETICON, ICON_BIG), reinterpret_cast<LRESULT>(icon));
    ASSERT_FALSE(window.GetWidget()->windowIcon().isNull());
    EXPECT_EQ(window.GetWidget()->windowIcon().pixmap(16, 16).toImage().pixel(8, 8), qRgb(0, 0, 255));
}

// A window that deletes itself while it handles a click or a key.
class TSelfDeleting : public TWindow {
public:
    // deleted points at the test's flag, which the destructor sets.
    explicit TSelfDeleting(bool* deleted) : TWindow(nullptr, "self"), deleted_(deleted)
    {
        Attr.W = 100;
        Attr.H = 100;
    }
    ~TSelfDeleting() override { *deleted_ = true; }
    static const TResponseTable Responses;
    const TResponseTable& GetResponseTable() const override { return Responses; }

private:
    void EvLButtonDown(UINT, const TPoint&)
    {
        // Destroys the window and then deletes the object, while still inside the handler for this
        // click.
        Destroy();
        delete this;
    }
    // Deletes without calling Destroy first; the test checks only that the destructor ran.
    void EvKeyDown(UINT, UINT, UINT) { delete this; }
    bool* deleted_;
};

const TResponseTable TSelfDeleting::Responses{&TWindow::Responses, {
    OnMessage<&TSelfDeleting::EvLButtonDown>(WM_LBUTTONDOWN),
    OnMessage<&TSelfDeleting::EvKeyDown>(WM_KEYDOWN),
}};

TEST_F(WindowTest, AWindowMayDeleteItselfInItsOwnHandler)
{
    bool deleted = false;
    auto* window = new TSelfDeleting(&deleted);
    driver.Show(*window);
    // The click is the last use of the object; afterwards the test reads only the flag.
    driver.ClickAt(*window, {10, 10});
    EXPECT_TRUE(deleted);
    deleted = false;
    window = new TSelfDeleting(&deleted);
    driver.Show(*window);
    window->SetFocus();
    driver.ProcessEvents();
    driver.PressKey('A');  // the character that would follow the key finds no window
    EXPECT_TRUE(deleted);
}

TEST(WindowApiTest, MulDivRoundsHalfAwayFromZero)
{
    struct Case {
        int n, num, den, expected;
    };
    // Worked cases: 7*6/4 = 10.5 gives 11 and -10.5 gives -11; 5*13/8 = 8.125 gives 8; 3/2 = 1.5
    // gives 2 and -1.5 gives -2; a zero divisor gives -1.
    const Case cases[] = {{7, 6, 4, 11}, {5, 13, 8, 8}, {-7, 6, 4, -11}, {3, 1, 2, 2}, {-3, 1, 2, -2}, {1, 1, 0, -1}};
    for (const Case& c : cases)
        EXPECT_EQ(MulDiv(c.n, c.num, c.den), c.expected) << c.n << "*" << c.num << "/" << c.den;
}

}  // namespace
