// Scroll bars and up-down controls.

#include "platform/ui/controls/edit.h"
#include "platform/ui/controls/list_box.h"
#include "platform/ui/controls/scroll_bar.h"
#include "platform/ui/controls/up_down.h"
#include "platform/ui/testing/test_driver.h"
#include "platform/ui/window_api.h"

#include <QScrollBar>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A scroll bar that scrolls by rows of its own, as the grid's does.
class TRowScroll : public TScrollBar {
public:
    // The test below relies on these arguments giving a vertical bar 16 pixels wide.
    TRowScroll(TWindow* parent) : TScrollBar(parent, 9, 200, 0, 16, 100, false) {}
    // Names of the overridden handlers in the order they ran; tests clear it between steps.
    std::vector<std::string> calls;
    // Records the call, then lets the base step the position, so a line down from 12 lands on 13.
    void SBLineDown() override
    {
        calls.push_back("line down");
        TScrollBar::SBLineDown();
    }
    // Records the position and never calls the base, so a drag to 300 leaves the position
    // unchanged.
    void SBThumbTrack(int position) override { calls.push_back("track " + std::to_string(position)); }
};

class TScrollHost : public TWindow {
public:
    TScrollHost() : TWindow(nullptr, "scroll")
    {
        Attr.W = 300;
        Attr.H = 200;
        rows = new TRowScroll(this);
        edit = new TEdit(this, 30, "", 10, 10, 60, 20);
    }
    TRowScroll* rows;
    TEdit* edit;
};

TEST(ScrollBarTest, RangePositionAndItsOwnHandlers)
{
    TTestDriver driver;
    TScrollHost host;
    driver.Show(host);
    TRowScroll& bar = *host.rows;
    EXPECT_TRUE(bar.GetStyle() & SBS_VERT);
    EXPECT_EQ(bar.GetWidget()->width(), 16);
    bar.SetRange(0, 20000);
    bar.SetPosition(5);
    int min = -1;
    int max = -1;
    bar.GetRange(min, max);
    EXPECT_EQ(min, 0);
    EXPECT_EQ(max, 20000);
    EXPECT_EQ(bar.SendMessage(SBM_GETPOS), 5);
    // With a page of 7, the page-down below moves the position from 5 to 12.
    bar.PageMagnitude = 7;
    host.SendMessage(WM_VSCROLL, MAKEWPARAM(SB_PAGEDOWN, 0), HandleToLParam(bar.GetHandle()));
    EXPECT_EQ(bar.GetPosition(), 12);
    host.SendMessage(WM_VSCROLL, MAKEWPARAM(SB_LINEDOWN, 0), HandleToLParam(bar.GetHandle()));
    // Reaches SBThumbTrack, which only records it, so the position stays at the 13 the line-down
    // left.
    host.SendMessage(WM_VSCROLL, MAKEWPARAM(SB_THUMBTRACK, 300), HandleToLParam(bar.GetHandle()));
    EXPECT_EQ(bar.calls, (std::vector<std::string>{"line down", "track 300"}));
    EXPECT_EQ(bar.GetPosition(), 13);
    host.SendMessage(WM_VSCROLL, MAKEWPARAM(SB_BOTTOM, 0), HandleToLParam(bar.GetHandle()));
    EXPECT_EQ(bar.GetPosition(), 20000);
    // DeltaPos(5) from 20000 would give 20005; the result is clamped to the maximum.
    EXPECT_EQ(bar.DeltaPos(5), 20000);  // kept within the range
    // Keys on a focused scroll bar scroll it too.
    bar.SetPosition(0);
    bar.SetFocus();
    // The focus change must take effect before the key, so VK_DOWN reaches the bar's SBLineDown
    // and steps 0 to 1.
    driver.ProcessEvents();
    driver.PressKey(VK_DOWN);
    EXPECT_EQ(bar.calls.back(), "line down");
    EXPECT_EQ(bar.GetPosition(), 1);
}

// The wheel scrolls a window by its scroll bar's lines, three a notch,
// wherever the mouse is over it: over the bar, over the window, over a
// control that cannot use the wheel; a list that can scroll takes it itself.
TEST(ScrollBarTest, TheWheelStepsTheBarsLinesOverEveryPartOfItsWindow)
{
    TTestDriver driver;
    TScrollHost host;
    auto* list = new TListBox(&host, 31, 10, 40, 60, 50);  // with its scroll bar
    driver.Show(host);
    for (int i = 0; i < 30; ++i)
        list->AddString(("item " + std::to_string(i)).c_str());
    TRowScroll& bar = *host.rows;
    bar.SetRange(0, 100);
    // Middle of a window's client rectangle; a client rect of 0,0 to 60,20 gives (30,10).
    const auto centre = [](TWindow& w) {
        const TRect r = w.GetClientRect();
        return TPoint(r.left + r.Width() / 2, r.top + r.Height() / 2);
    };
    struct Case {
        const char* where;
        TWindow* window;
        TPoint point;
        int delta;
        int position;  // the bar's position after the turn
    };
    // Cases run in order on one bar, each from the last position: a notch is three lines (0 to 3,
    // then 6), two notches go 6 to 12, one notch up goes 12 to 9, two half notches move only once
    // they add up to a notch (9 to 12), and the list keeps the last turn, so the bar stays at 12.
    const Case cases[] = {
        {"the window", &host, TPoint(150, 150), -WHEEL_DELTA, 3},
        {"a field", host.edit, centre(*host.edit), -WHEEL_DELTA, 6},
        {"the bar", &bar, centre(bar), -2 * WHEEL_DELTA, 12},
        {"the window, back", &host, TPoint(150, 150), WHEEL_DELTA, 9},
        {"half a notch", &host, TPoint(150, 150), -WHEEL_DELTA / 2, 9},
        {"the other half", &host, TPoint(150, 150), -WHEEL_DELTA / 2, 12},
        {"a list that scrolls", list, centre(*list), -WHEEL_DELTA, 12},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.where);
        bar.calls.clear();
        driver.Wheel(*c.window, c.point, c.delta);
        EXPECT_EQ(bar.GetPosition(), c.position);
        // Every call of the turn must be a line-down; a thumb-track entry would mean the wheel
        // dragged the thumb.
        for (const std::string& call : bar.calls)
            EXPECT_EQ(call, "line down") << "by lines, not by dragging the thumb";
    }
    EXPECT_GT(list->GetTopIndex(), 0) << "the list scrolled itself";
    EXPECT_EQ(host.edit->GetWindowText(), "") << "the wheel typed nothing";
}

TEST(UpDownTest, MadeByTheCreationCallOnItsBuddy)
{
    TTestDriver driver;
    TScrollHost host;
    driver.Show(host);
    // By the Win32 signature the last three values are upper 6, lower 1 and position 1, which
    // UDS_SETBUDDYINT writes into the buddy as text once it is set.
    const HWND spin = CreateUpDownControl(WS_CHILD | WS_VISIBLE | UDS_ARROWKEYS | UDS_ALIGNRIGHT | UDS_SETBUDDYINT,
                                          0, 0, 0, 0, host.GetHandle(), 10030, nullptr, nullptr, 6, 1, 1);
    ASSERT_NE(spin, nullptr);
    SendMessage(spin, UDM_SETBUDDY, reinterpret_cast<WPARAM>(host.edit->GetHandle()));
    EXPECT_EQ(GetDlgCtrlID(spin), 10030);
    EXPECT_EQ(host.edit->GetText(), "1");
    // UDS_ALIGNRIGHT takes the up-down's width out of the 60-wide field, so the two widths add
    // back to 60.
    EXPECT_EQ(host.edit->GetWidget()->width() + GetWindowPtr(spin)->GetWidget()->width(), 60);
    // UDM_GETRANGE returns the upper limit in the low word and the lower limit in the high word.
    EXPECT_EQ(LOWORD(SendMessage(spin, UDM_GETRANGE)), 6);
    EXPECT_EQ(HIWORD(SendMessage(spin, UDM_GETRANGE)), 1);
    host.edit->SetFocus();
    driver.ProcessEvents();
    // Nine presses from 1 stop at 6: five steps reach the top and, without UDS_WRAP, the other
    // four are clamped.
    for (int i = 0; i < 9; ++i)
        driver.PressKey(VK_UP);
    EXPECT_EQ(host.edit->GetText(), "6");
    // MAKELPARAM(4, 2) sets upper 4 and lower 2, so the position of 6 is clamped to 4.
    SendMessage(spin, UDM_SETRANGE, 0, MAKELPARAM(4, 2));
    EXPECT_EQ(LOWORD(SendMessage(spin, UDM_GETPOS)), 4);  // the buddy's 6 is read back within the new range
    // The up-down goes with its parent's window.
    host.Destroy();
    EXPECT_FALSE(IsWindow(spin));
}

TEST(UpDownTest, WrapAndADownwardRange)
{
    TTestDriver driver;
    TScrollHost host;
    auto* spin = new TUpDown(&host, 40, 100, 10, 16, 20, host.edit);
    spin->Attr.Style |= UDS_WRAP;
    driver.Show(host);
    spin->SetRange(3, 0);  // runs downwards: up goes toward 0
    spin->SetPos(1);
    // From 1 in the downward range, one step up reaches 0; the next passes the end and wraps to 3,
    // which the buddy shows too.
    spin->Step(1);
    EXPECT_EQ(spin->GetPos(), 0);
    spin->Step(1);
    EXPECT_EQ(spin->GetPos(), 3);  // wrapped
    EXPECT_EQ(host.edit->GetText(), "3");
}

}  // namespace
