// A grid of five columns and forty rows whose column borders can be dragged:
// scrolling by rows and pixels, the scroll bars, column widths and
// collapsed rows.

#include "grid_host.h"

#include "platform/ui/resources.h"
#include "platform/ui/window_api.h"

#include <QCursor>
#include <QGuiApplication>
#include <QPixmap>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

constexpr int kTemplate = 9201;
constexpr int kRows = 40;

// A dialog whose grid has five columns and forty rows, more of either than its area shows, so both
// scroll bars are needed.
class TWideHost : public TGridHost {
public:
    TWideHost() : TGridHost(kTemplate, 5, 0x893F | GS_RESIZECOLUMNS)
    {
        // The template must be registered before Create in SetUp loads it; the grid takes 150 by
        // 150 dialog units of a 240 by 190 dialog.
        RegisterTemplate(kTemplate, 240, 190, 150, 150);
        for (int i = 0; i < kRows; ++i) {
            // Row ids run from kGridFirstRowId in list order, so list position i and id
            // kGridFirstRowId + i name the same row.
            const int id = kGridFirstRowId + i;
            grid->AddRow(new TGUShortEdit(this, id, 1, 0, 0, 60, 12, 11, 0, 9999),
                         ("Word " + std::to_string(i + 1)).c_str(), DT_RIGHT);
            // Column c of row i holds 100 * c + i; the wheel test relies on column 0 of row 1
            // reading 1.
            for (int c = 0; c < 5; ++c)
                grid->values[{c, id}] = static_cast<std::uint16_t>(100 * c + i);
        }
    }
};

class GridScrollTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The grid is laid out only once the dialog is created and shown, which every test below
        // expects.
        ASSERT_TRUE(host.Create());
        driver.Show(host);
        grid = host.grid;
    }
    // Pending events are flushed so that no queued repaint or message outlives the host.
    void TearDown() override { driver.ProcessEvents(); }

    TTestDriver driver;
    TWideHost host;
    TTableGrid* grid = nullptr;
};

TEST_F(GridScrollTest, PartsAreLaidOutAroundWholeRows)
{
    ASSERT_TRUE(grid->IsLaidOut());
    EXPECT_GT(grid->GetPageRows(), 0);
    EXPECT_LT(grid->GetPageRows(), kRows);
    // The client holds whole rows only, with no partly shown row below the last one.
    EXPECT_EQ(grid->GetClientHeight(), grid->GetPageRows() * grid->GetRowHeight());
    EXPECT_FALSE(grid->IsVScrollBarHidden());
    EXPECT_TRUE(grid->GetVScroll()->IsWindowVisible());
    // Five columns do not fit: the horizontal scroll bar shows.
    EXPECT_GT(grid->GetColumnsWidth(), grid->GetClientWidth());
    EXPECT_TRUE(grid->GetHScroll()->IsWindowVisible());
    const TRect client = grid->GetClient()->GetClientRect();
    EXPECT_EQ(client.Width(), grid->GetClientWidth());
}

TEST_F(GridScrollTest, VerticalScrollBarScalesRowsAbove32767)
{
    TGridVScroll& bar = *grid->GetVScroll();
    bar.SetRange(0, 40000);
    // 40000 is above the 32767 a scroll position can hold, so positions are halved and the bar
    // reports a range of 0 to 20000.
    EXPECT_EQ(bar.GetScale(), 2);
    int min = -1;
    int max = -1;
    bar.GetRange(min, max);
    EXPECT_EQ(min, 0);
    EXPECT_EQ(max, 20000);
    // The grid's own range brings the scale back to 1, the scale the other tests read positions
    // in.
    bar.SetRange(0, kRows - grid->GetPageRows());
    EXPECT_EQ(bar.GetScale(), 1);
}

TEST_F(GridScrollTest, ScrollBarNotificationsMoveTheRows)
{
    TGridVScroll& bar = *grid->GetVScroll();
    const HWND handle = bar.GetHandle();
    // Each notification carries the bar's handle, as the bar itself would send it; line down moves
    // one row, page down a page, bottom stops at the last full page, and thumb track takes its
    // position from the high word of wParam.
    grid->SendMessage(WM_VSCROLL, SB_LINEDOWN, HandleToLParam(handle));
    EXPECT_EQ(grid->GetTopRow(), 1);
    grid->SendMessage(WM_VSCROLL, SB_PAGEDOWN, HandleToLParam(handle));
    EXPECT_EQ(grid->GetTopRow(), 1 + grid->GetPageRows());
    EXPECT_EQ(bar.GetPosition(), grid->GetTopRow());
    grid->SendMessage(WM_VSCROLL, SB_BOTTOM, HandleToLParam(handle));
    EXPECT_EQ(grid->GetTopRow(), kRows - grid->GetPageRows());
    grid->SendMessage(WM_VSCROLL, SB_TOP, HandleToLParam(handle));
    EXPECT_EQ(grid->GetTopRow(), 0);
    grid->SendMessage(WM_VSCROLL, MAKEWPARAM(SB_THUMBTRACK, 5), HandleToLParam(handle));
    EXPECT_EQ(grid->GetTopRow(), 5);
}

// The wheel scrolls the rows three a notch over a cell, over the grid's
// client and over its scroll bar, within the rows there are.
TEST_F(GridScrollTest, TheWheelScrollsTheRows)
{
    const auto centre = [](TWindow& w) {
        const TRect r = w.GetClientRect();
        return TPoint(r.left + r.Width() / 2, r.top + r.Height() / 2);
    };
    ASSERT_TRUE(grid->FindRow(kGridFirstRowId + 1)->Activate());
    TWindow& cell = *grid->FindRow(kGridFirstRowId + 1)->GetControl();
    ASSERT_TRUE(cell.IsWindowVisible());
    TWindow& client = *grid->GetClient();
    TWindow& bar = *grid->GetVScroll();
    // The highest top row that still shows a full page: forty rows less one page.
    const int last = kRows - grid->GetPageRows();
    struct Case {
        const char* where;
        TWindow* window;
        TPoint point;
        int delta;
        int top;
    };
    // Three rows a notch, each case starting where the last one left off: 0 + 3 = 3, 3 + 6 = 9, 9
    // - 3 = 6, then 6 - 15 is held at 0 and 0 + 60 is held at last.
    const Case cases[] = {
        {"a cell", &cell, centre(cell), -WHEEL_DELTA, 3},
        {"the scroll bar", &bar, centre(bar), -2 * WHEEL_DELTA, 9},
        {"the client", &client, centre(client), WHEEL_DELTA, 6},
        {"past the first row", &client, centre(client), 5 * WHEEL_DELTA, 0},
        {"past the last row", &client, centre(client), -20 * WHEEL_DELTA, last},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.where);
        driver.Wheel(*c.window, c.point, c.delta);
        EXPECT_EQ(grid->GetTopRow(), c.top);
        EXPECT_EQ(grid->GetVScroll()->GetPosition(), c.top);
    }
    // Scrolling over the active cell must not reach the cell as a change of its value.
    const std::uint16_t value = grid->values[{0, kGridFirstRowId + 1}];
    EXPECT_EQ(value, 1) << "the wheel changed no value";
}

TEST_F(GridScrollTest, TheCurrentCellComesIntoViewAndScrollsWithItsRow)
{
    ASSERT_TRUE(grid->FindRow(kGridFirstRowId)->Activate());
    // Down past the last visible row scrolls it into view.
    for (int i = 0; i < grid->GetPageRows(); ++i)
        driver.PressKey(VK_DOWN);
    // From index 0, page-rows presses of Down land one past the last visible slot, so the top row
    // becomes 1 and the cell moves to the last slot, at (page rows - 1) times the row height.
    TGridRow* row = grid->GetCurrentRow();
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->GetIndex(), grid->GetPageRows());
    EXPECT_EQ(grid->GetTopRow(), 1);
    EXPECT_EQ(row->GetControl()->Attr.Y, (row->GetIndex() - grid->GetTopRow()) * grid->GetRowHeight());
    EXPECT_EQ(GetFocus(), row->GetControl()->GetHandle());
}

TEST_F(GridScrollTest, AnInvalidCellStopsTheScrolling)
{
    // 12000 is a value the row's cell refuses when it is taken, so leaving it by scrolling shows
    // the range message, answered OK in advance, and the rows stay where they were.
    grid->values[{0, kGridFirstRowId + 1}] = 12000;
    ASSERT_TRUE(grid->FindRow(kGridFirstRowId + 1)->Activate());
    driver.AnswerMessageBox(IDOK);
    grid->ScrollRows(3);
    EXPECT_EQ(driver.MessageBoxes().size(), 1u);
    EXPECT_EQ(grid->GetTopRow(), 0);
    EXPECT_EQ(grid->GetCurrentRow()->GetId(), kGridFirstRowId + 1);
}

TEST_F(GridScrollTest, HorizontalScrollingMovesTheColumnsAndTheCell)
{
    ASSERT_TRUE(grid->FindRow(kGridFirstRowId)->Activate());
    TControl* cell = grid->GetCurrentRow()->GetControl();
    const int cellX = cell->GetWidget()->x();
    const int left1 = grid->GetColumnLeft(1);
    // The offset shifts the columns and the active cell's widget by the same 10 pixels, and the
    // horizontal bar follows.
    grid->ScrollHorizontally(10);
    EXPECT_EQ(grid->GetHorizontalOffset(), 10);
    EXPECT_EQ(grid->GetColumnLeft(1), left1 - 10);
    EXPECT_EQ(cell->GetWidget()->x(), cellX - 10);
    EXPECT_EQ(grid->GetHScroll()->GetPosition(), 10);
    grid->ScrollToX(0);
    EXPECT_EQ(grid->GetHorizontalOffset(), 0);
    // Scrolling left from offset 0 is held at 0.
    grid->ScrollHorizontally(-5);
    EXPECT_EQ(grid->GetHorizontalOffset(), 0);
    // Not past the end of the last column, which ends at the client's last pixel.
    grid->ScrollHorizontally(100000);
    EXPECT_EQ(grid->GetColumnLeft(4) + grid->GetColumnWidth(4), grid->GetClientWidth() - 1);
}

TEST_F(GridScrollTest, DraggingAColumnBorderResizesItButNotBelowEightPixels)
{
    TGridTitle& title = *grid->GetTitle();
    // The border is the last pixel of column 0.
    const int border = grid->GetColumnLeft(0) + grid->GetColumnWidth(0) - 1;
    const int width = grid->GetColumnWidth(0);
    const int left2 = grid->GetColumnLeft(2);
    // The resize cursor over the border, the arrow elsewhere.
    driver.MouseMove(title, {border, 4});
    EXPECT_EQ(CursorResource(GetCursor()), TResId(kGridResizeCursor));
    ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QGuiApplication::overrideCursor()->pixmap().width(), 16);  // the grid's own picture
    driver.MouseMove(title, {width / 2, 4});
    EXPECT_EQ(CursorResource(GetCursor()), TResId(IDC_ARROW));
    // Widening column 0 by 20 pushes the later columns right by 20.
    driver.Drag(title, {border, 4}, {border + 20, 4});
    EXPECT_EQ(grid->GetColumnWidth(0), width + 20);
    EXPECT_EQ(grid->GetColumnLeft(2), left2 + 20);
    // Dragging far to the left stops at the 8-pixel minimum, and the drag ends with the button.
    driver.Drag(title, {border + 20, 4}, {-200, 4});
    EXPECT_EQ(grid->GetColumnWidth(0), 8);
    EXPECT_EQ(grid->GetColumnLeft(1), grid->GetColumnLeft(0) + 8);
    EXPECT_FALSE(title.IsDragging());
}

TEST_F(GridScrollTest, CollapsingRowsUntilTheyFitHidesTheVerticalScrollBar)
{
    EXPECT_FALSE(grid->IsVScrollBarHidden());
    const int height = grid->Attr.H;
    // Hiding rows 3 to 39 of the list leaves three, which fit, so the vertical bar goes and the
    // grid shrinks; a hidden row has no index.
    for (int i = 0; i < kRows - 3; ++i)
        grid->FindRow(kGridFirstRowId + 3 + i)->Show(false);
    EXPECT_EQ(grid->ShownRows(), 3);
    EXPECT_TRUE(grid->IsVScrollBarHidden());
    EXPECT_FALSE(grid->GetVScroll()->IsWindowVisible());
    EXPECT_LT(grid->Attr.H, height);
    EXPECT_EQ(grid->FindRow(kGridFirstRowId + 10)->GetIndex(), -1);
    // Restored rows take their places again in list order.
    grid->FindRow(kGridFirstRowId + 10)->Show(true);
    grid->FindRow(kGridFirstRowId + 5)->Show(true);
    EXPECT_EQ(grid->FindRow(kGridFirstRowId + 5)->GetIndex(), 3);
    EXPECT_EQ(grid->FindRow(kGridFirstRowId + 10)->GetIndex(), 4);
    // With all forty rows shown again, they no longer fit and the scroll bar returns.
    for (int i = 0; i < kRows; ++i)
        grid->FindRow(kGridFirstRowId + i)->Show(true);
    EXPECT_EQ(grid->ShownRows(), kRows);
    EXPECT_FALSE(grid->IsVScrollBarHidden());
}

TEST_F(GridScrollTest, ScreenshotScrolledWithAResizedColumn)
{
    ASSERT_TRUE(grid->FindRow(kGridFirstRowId + 2)->Activate());
    grid->ScrollRows(5);
    grid->ResizeColumn(1, 30, 8);
    grid->ScrollHorizontally(25);
    driver.ProcessEvents();
    // The image is saved under the build folder's screenshots folder; the test compares nothing
    // with it.
    driver.Grab(host).save(QString::fromStdString(GridScreenshotPath("grid_scrolled.png")));
}

}  // namespace
