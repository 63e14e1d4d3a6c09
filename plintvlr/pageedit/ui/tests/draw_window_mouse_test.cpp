// The page canvas used with the mouse and keys through the test driver:
// placing elements with each tool, polylines, rubber bands, pick-up mode,
// the refusals of the data and operator element tools, tool enabling by
// panel type, the relabelled items and the animation timer.

#include "plintvlr/pageedit/ui/tests/draw_window_fixture.h"

#include "plintvlr/base/str.h"
#include "plintvlr/dataelements/drive_out_elem.h"
#include "plintvlr/db/tqs_bitmaps.h"
#include "plintvlr/dataelements/touch_elem.h"
#include "plintvlr/dataelements/trend_elem.h"
#include "plintvlr/dataelements/touch_grid.h"
#include "plintvlr/elements/bitmap_elem.h"
#include "plintvlr/elements/format_text.h"
#include "plintvlr/elements/lines_elem.h"
#include "plintvlr/elements/point_elem.h"
#include "plintvlr/elements/reg_fig_elem.h"
#include "plintvlr/pageedit/ui/canvas_string_ids.h"
#include "plintvlr/shell/frame_commands.h"
#include "platform/ui/command_enabler.h"
#include "platform/ui/testing/test_driver.h"
#include "plintvlr/elements/element_kind.h"

#include <gtest/gtest.h>

#include <functional>
#include <typeinfo>

namespace {

class DrawWindowMouseTest : public CanvasFixture {
protected:
    // Choosing a tool goes through the canvas's WM_COMMAND handling with the tool id as wParam, so
    // each test exercises the command routing and not a setter.
    void Choose(UINT tool) { CanvasWindow().SendMessage(WM_COMMAND, tool, 0); }

    // The enabler of a command as the canvas answers it.
    TCommandEnabler Enabler(UINT id)
    {
        // The enabler starts from the bare id, and EvCommandEnable fills in the enable state and
        // the menu text; it is returned so tests can read IsEnabled or GetText afterwards.
        TCommandEnabler ce(id);
        CanvasWindow().EvCommandEnable(ce);
        return ce;
    }

    // The newest element is the last one in the model's array; callers check the count first,
    // because on an empty model the index would be -1.
    SizeRect* Last() { return Model().GetElements()[Model().GetElements().Count() - 1]; }
};

// For each tool in turn: choose it, drag, then expect one new selected element of the right kind,
// the tool back at select and one property sheet open. AcceptSheets closes that sheet, so every
// case starts with none open.
TEST_F(DrawWindowMouseTest, EachToolPlacesItsElementAndReturnsToSelect)
{
    // The from and to points are panel pixels passed through At; is tells the placed element's
    // kind apart.
    struct Case {
        UINT tool;
        TPoint from;
        TPoint to;
        std::function<bool(const SizeRect&)> is;
    };
    // kind(k) builds a predicate that matches a TRegFigElem whose GetKind is k. This is how the
    // frame, circle and rectangle, which share one class, are told apart.
    const auto kind = [](int k) {
        return [k](const SizeRect& e) {
            auto* figure = dynamic_cast<const TRegFigElem*>(&e);
            return figure && figure->GetKind() == k;
        };
    };
    // No drag starts on an element an earlier case placed, so each drag places an element and does
    // not move or select one. Text and bitmap need their exact class; both tag tools only need a
    // PointElem.
    const Case cases[] = {
        {CM_ADDTEXT, {10, 5}, {60, 20}, [](const SizeRect& e) { return typeid(e) == typeid(TFormatText); }},
        {CM_ADDTAGDISPLAY, {70, 5}, {110, 20}, [](const SizeRect& e) { return dynamic_cast<const PointElem*>(&e); }},
        {DrawWindow::kDigitalTagDisplayTool, {120, 5}, {160, 20},
         [](const SizeRect& e) { return dynamic_cast<const PointElem*>(&e); }},
        {CM_ADDFRAME, {10, 25}, {40, 40}, kind(TRegFigElem::kFrame)},
        {CM_ADDCIRCLE, {50, 25}, {80, 40}, kind(TRegFigElem::kCircle)},
        {CM_ADDRECTANGLE, {90, 25}, {120, 40}, kind(TRegFigElem::kRectangle)},
        {CM_ADDBITMAP, {130, 25}, {170, 45}, [](const SizeRect& e) { return typeid(e) == typeid(BitmapElem); }},
    };
    DrawWindow& canvas = OpenCanvas(9, 2);
    for (const Case& c : cases) {
        Choose(c.tool);
        // ASSERT stops the loop, so later cases never run with a tool the command failed to set.
        ASSERT_EQ(canvas.GetTool(), c.tool);
        const int before = Model().GetElements().Count();
        driver.Drag(canvas, At(c.from.x, c.from.y), At(c.to.x, c.to.y));
        ASSERT_EQ(Model().GetElements().Count(), before + 1) << c.tool;
        SizeRect* placed = Last();
        EXPECT_TRUE(c.is(*placed)) << c.tool;
        EXPECT_TRUE(placed->IsSelected()) << c.tool;
        // A selection count of one shows that placing an element deselects the one placed before
        // it.
        EXPECT_EQ(Model().SelectionCount(), 1) << c.tool;
        EXPECT_EQ(canvas.GetTool(), static_cast<UINT>(CM_SELECTGRAPHICS)) << c.tool;
        EXPECT_EQ(OpenSheets(), 1) << c.tool;
        AcceptSheets();
    }
    // The rectangle's corners are the drag's, in page units.
    EXPECT_EQ(Model().GetElements()[5]->GetRect(), TRect(90 * 20, 25 * 20, 120 * 20, 40 * 20));
    EXPECT_TRUE(Model().IsModified());
}

// A click without movement builds the bitmap from one point. The expected rectangle comes from a
// BitmapElem built on the same point (600, 400), so the test follows that constructor's default
// size.
TEST_F(DrawWindowMouseTest, ABitmapClickBuildsItFromThePointAlone)
{
    DrawWindow& canvas = OpenCanvas(9);
    Choose(CM_ADDBITMAP);
    driver.ClickAt(canvas, At(30, 20));
    ASSERT_EQ(Model().GetElements().Count(), 1);
    EXPECT_EQ(Last()->GetRect(), BitmapElem(TPoint(30 * 20, 20 * 20)).GetRect());
}

// The drag lays down two points and stays in the lines tool, unlike the other tools. Each click
// adds a point, and the double click adds the last one and commits the shape.
TEST_F(DrawWindowMouseTest, LinesAreDrawnByClicksAndFinishedByADoubleClick)
{
    DrawWindow& canvas = OpenCanvas(9, 2);
    Choose(CM_ADDLINES);
    driver.Drag(canvas, At(10, 10), At(40, 10));
    EXPECT_EQ(canvas.GetTool(), static_cast<UINT>(CM_ADDLINES));
    driver.ClickAt(canvas, At(40, 30));
    EXPECT_EQ(canvas.GetPolyline().size(), 3u);
    // Until the shape is finished the points live only in the canvas's polyline, not in the model.
    EXPECT_EQ(Model().GetElements().Count(), 0);
    driver.DoubleClickAt(canvas, At(80, 30));
    ASSERT_EQ(Model().GetElements().Count(), 1);
    auto* lines = dynamic_cast<LinesElem*>(Last());
    ASSERT_NE(lines, nullptr);
    // Four nodes: two from the drag, one from the click and one from the double click.
    EXPECT_EQ(lines->GetNodes().Count(), 4);
    EXPECT_TRUE(canvas.GetPolyline().empty());
    EXPECT_EQ(canvas.GetTool(), static_cast<UINT>(CM_SELECTGRAPHICS));
}

TEST_F(DrawWindowMouseTest, TheFortyFirstPointFinishesTheShapeWithForty)
{
    DrawWindow& canvas = OpenCanvas(14);
    Choose(CM_ADDLINES);
    // The drag gives the first two points. The 38 clicks zigzag between y 20 (even i) and y 10
    // (odd i), with x stepping by 4 from 10 to 158, so no two points coincide.
    driver.Drag(canvas, At(2, 10), At(6, 10));
    for (int i = 0; i < 38; ++i)
        driver.ClickAt(canvas, At(10 + 4 * i, i % 2 ? 10 : 20));
    // Two points from the drag plus 38 clicks makes 40, and the shape is still open.
    EXPECT_EQ(canvas.GetPolyline().size(), 40u);
    EXPECT_EQ(Model().GetElements().Count(), 0);
    // The forty-first point finishes the shape without a double click, and the test expects it to
    // keep 40 nodes.
    driver.ClickAt(canvas, At(200, 40));
    ASSERT_EQ(Model().GetElements().Count(), 1);
    auto* lines = dynamic_cast<LinesElem*>(Last());
    ASSERT_NE(lines, nullptr);
    EXPECT_EQ(lines->GetNodes().Count(), 40);
    EXPECT_EQ(canvas.GetTool(), static_cast<UINT>(CM_SELECTGRAPHICS));
    // Finishing the shape opened a property sheet, which is closed here.
    CloseSheets();
}

TEST_F(DrawWindowMouseTest, ARubberBandSelectsTheElementsWhollyInside)
{
    DrawWindow& canvas = OpenCanvas(9, 2);
    Page(5, {records::kFrame, records::kLine});
    canvas.LoadPage(SizeRectManager::kPageMode, 5);
    ASSERT_EQ(Model().GetElements().Count(), 2);
    SizeRect* frameElement = Model().GetElements()[0];
    SizeRect* lineElement = Model().GetElements()[1];
    const TRect frame = frameElement->GetRect();
    const TRect line = lineElement->GetRect();
    // A band round the frame that cuts the line, drawn from a corner where
    // no element lies.
    const TRect band = frame.Inflate(80, 80);
    // Inflate grows the frame by 80 page units, 4 pixels, on each side. The assertion guarantees
    // the band only cuts the line, so the test shows that partial overlap does not select.
    ASSERT_FALSE(band.Contains(line));
    // The band's page units are divided by 20 into pixels for At. The drag runs from bottom-right
    // to top-left, so the band does not depend on the drag's direction.
    driver.Drag(canvas, At(band.right / 20, band.bottom / 20), At(band.left / 20, band.top / 20));
    EXPECT_TRUE(frameElement->IsSelected());
    EXPECT_FALSE(lineElement->IsSelected());
    // The indicator bar shows the selection's left-bottom corner.
    EXPECT_TRUE(EditorFake().objectIsPosition);
    // The position is compared after PageToPanel, the same conversion the canvas uses for the
    // indicator bar.
    EXPECT_EQ(EditorFake().objectPos, canvas.PageToPanel(TPoint(frame.left, frame.bottom)));
}

TEST_F(DrawWindowMouseTest, TheCursorFieldShowsPanelPixelsFromTheBottom)
{
    DrawWindow& canvas = OpenCanvas(9, 2);
    driver.MouseMove(canvas, At(20, 8));
    driver.MouseMove(canvas, At(30, 8));
    // The y value is counted up from the bottom of the screen: on a screen 48 pixels high, a
    // pointer at y 8 reads as 40. The x value is the last move's.
    EXPECT_EQ(EditorFake().cursorPos, TPoint(30, canvas.GetScreenSize().cy - 8));
}

TEST_F(DrawWindowMouseTest, ToolsFollowThePanelType)
{
    struct Case {
        UINT tool;
        bool on9;
        bool on11;
        bool on14;
        bool on15;
    };
    const Case cases[] = {
        {CM_SELECTGRAPHICS, true, true, true, true},     {CM_ADDTEXT, true, true, true, true},
        {CM_ADDTAGDISPLAY, true, true, true, true},      {CM_ADDLINES, true, true, true, false},
        {CM_ADDDRIVEOUT, true, true, true, false},       {CM_ADDRECTANGLE, true, false, true, false},
        {CM_ADDBITMAP, true, false, true, false},        {CM_ADDTREND, true, false, true, false},
        {CM_ADDTOUCHREGION, false, false, true, false},  {CM_ADDPUSHBUTTON, false, false, true, false},
        {CM_ADDMETER, true, false, true, false},         {CM_ADDTRENDRECORDER, true, false, true, false},
        // An id that is no kind's tool.
        {4242, false, false, false, false},
    };
    // Each panel type gets its own canvas, named from the type. The two checks must agree, because
    // the command enabler and IsToolEnabled answer the same question.
    for (int type : {9, 11, 14, 15}) {
        DrawWindow& canvas = OpenCanvas(type, 1, "TYPE" + std::to_string(type));
        for (const Case& c : cases) {
            // Picks the column for the panel type; type 15 falls through to the last branch.
            const bool expected = type == 9 ? c.on9 : type == 11 ? c.on11 : type == 14 ? c.on14 : c.on15;
            EXPECT_EQ(canvas.IsToolEnabled(c.tool), expected) << "type " << type << " tool " << c.tool;
            EXPECT_EQ(Enabler(c.tool).IsEnabled(), expected) << "type " << type << " tool " << c.tool;
        }
    }
}

TEST_F(DrawWindowMouseTest, AFifthTrendIsRefused)
{
    DrawWindow& canvas = OpenCanvas(14);
    for (int i = 0; i < 4; ++i)
        Model().AddElement(std::make_unique<TrendElem>(TPoint(i * 400, 0), TPoint(i * 400 + 300, 300)));
    // Clearing the flag lets the test see that the refusal leaves the model unmodified.
    Model().SetModified(false);
    canvas.SendMessage(WM_COMMAND, CM_ADDTREND, 0);
    // The answer is queued before the prompt appears, so the modal message box returns IDOK as
    // soon as it is shown.
    prompts_.Answer(IDOK);
    // PlaceElement takes page units directly, skipping the mouse; the refusal happens here, before
    // anything is added.
    canvas.PlaceElement(TPoint(2000, 2000), TPoint(3000, 3000));
    EXPECT_EQ(Model().GetElements().Count(), 4);
    EXPECT_FALSE(Model().IsModified());
    ASSERT_EQ(prompts_.Shown().size(), 1u);
    // The text is compared verbatim, spelling included, so changing the message changes this test.
    EXPECT_EQ(prompts_.Shown()[0].text, "Each page allows no more than four trend elemens.");
    EXPECT_EQ(prompts_.Shown()[0].caption, "Application Message");
    EXPECT_EQ(prompts_.Shown()[0].flags & MB_ICONMASK, static_cast<UINT>(MB_ICONSTOP));
}

TEST_F(DrawWindowMouseTest, ADriveOutOnAFullPageShowsTheLimit)
{
    DrawWindow& canvas = OpenCanvas(9);
    // Drive-outs are numbered from 1 to kMaxNumber, which fills every number the page allows.
    for (int n = 1; n <= DriveOutElem::kMaxNumber; ++n)
        Model().AddElement(std::make_unique<DriveOutElem>(n, TPoint(0, 0), TPoint(200, 200)));
    Choose(CM_ADDDRIVEOUT);
    prompts_.Answer(IDOK);
    canvas.PlaceElement(TPoint(400, 400), TPoint(800, 600));
    EXPECT_EQ(Model().GetElements().Count(), DriveOutElem::kMaxNumber);
    ASSERT_EQ(prompts_.Shown().size(), 1u);
    EXPECT_EQ(prompts_.Shown()[0].text, Str(235));
}

TEST_F(DrawWindowMouseTest, TouchRegionsTakeWholeCellsAndNeverOverlap)
{
    DrawWindow& canvas = OpenCanvas(14);
    const TouchGrid* grid = canvas.GetTouchGrid();
    ASSERT_NE(grid, nullptr);
    const TRect cell = grid->CellAt(TPoint(100, 900));
    ASSERT_FALSE(cell.IsEmpty());
    // The cell's centre is rounded down to a multiple of 20, a whole pixel. For example, a width
    // of 800 gives 400 / 20 * 20 = 400 from the left.
    const TPoint inside(cell.left + cell.Width() / 2 / 20 * 20, cell.top + cell.Height() / 2 / 20 * 20);

    // A click: the cell under the point.
    Choose(CM_ADDTOUCHREGION);
    // Equal corners make the placement a click, which takes the whole cell under the point.
    canvas.PlaceElement(inside, inside);
    ASSERT_EQ(Model().GetElements().Count(), 1);
    EXPECT_EQ(Last()->GetRect(), cell);
    AcceptSheets();

    // A drag onto that cell, and a drag smaller than a cell, place nothing.
    Choose(CM_ADDTOUCHREGION);
    // This drag starts 20 pixels left of the cell and covers the taken cell, so it is refused.
    canvas.PlaceElement(TPoint(cell.left - 20 * 20, cell.top), TPoint(cell.right, cell.bottom));
    Choose(CM_ADDTOUCHREGION);
    // The next drag starts one pixel past the cell's right edge and spans half a cell each way, so
    // it holds no whole cell.
    const TPoint next(cell.right + 20, cell.top + 20);
    canvas.PlaceElement(next, TPoint(next.x + cell.Width() / 2, next.y + cell.Height() / 2));
    EXPECT_EQ(Model().GetElements().Count(), 1);
    // Refused placements open no property sheet.
    EXPECT_EQ(OpenSheets(), 0);
}

// A drag that covers no whole touch cell places nothing, and the status line
// says why and what the smallest region is, whether the grid is shown or not;
// a drag onto another region's cells says that.
TEST_F(DrawWindowMouseTest, ADragThatPlacesNothingOnTouchCellsSaysWhy)
{
    // The status line object captures the text the canvas writes, for the checks below.
    TTestStatusLine status;
    DrawWindow& canvas = OpenCanvas(14, 2);
    TouchGrid* grid = canvas.GetTouchGrid();
    ASSERT_NE(grid, nullptr);
    // Cells of 40 x 16 pixels, rows from 8 pixels down: a drag of 30 x 12
    // pixels, or one across a row's edge, holds no whole cell.
    const std::string tooSmall =
        "Nothing placed: it takes whole touch cells of 40 x 16 pixels. "
        "Drag across at least one whole cell, or click inside one.";
    // The first drag is 30 x 12 pixels, smaller than a cell. The second is 40 x 22 pixels but lies
    // across cell edges.
    const struct {
        TPoint from;
        TPoint to;
    } drags[] = {{{45, 10}, {75, 22}}, {{85, 18}, {125, 40}}};
    int tools = 0;
    // Every registered kind that sits on touch cells is tried with each of its tools, with the
    // grid shown and hidden. The count below pins how many tools that is.
    for (const auto& kind : ElementKinds()) {
        if (!kind->onTouchCells)
            continue;
        for (const ElementTool& tool : kind->tools) {
            ++tools;
            for (bool shown : {true, false}) {
                grid->SetVisible(shown);
                for (const auto& drag : drags) {
                    // The trace is set inside the innermost loop so a failure names the kind and
                    // the grid state.
                    SCOPED_TRACE(kind->name + (shown ? ", grid shown" : ", grid hidden"));
                    Choose(tool.id);
                    driver.Drag(canvas, At(drag.from.x, drag.from.y), At(drag.to.x, drag.to.y));
                    EXPECT_EQ(Model().GetElements().Count(), 0);
                    EXPECT_EQ(status.Text(), tooSmall);
                    EXPECT_EQ(OpenSheets(), 0);
                }
            }
        }
    }
    EXPECT_EQ(tools, 2) << "the touch region and the push button";

    // A region on cells, then a drag over them: the cells are taken.
    grid->SetVisible(true);
    Choose(CM_ADDTOUCHREGION);
    // From (0, 8) to (80, 40) covers whole cells, so one region is placed, and a placement that
    // succeeds clears the status line.
    driver.Drag(canvas, At(0, 8), At(80, 40));
    ASSERT_EQ(Model().GetElements().Count(), 1);
    EXPECT_EQ(status.Text(), "") << "what the last drag said goes";
    AcceptSheets();
    Choose(CM_ADDTOUCHREGION);
    // This drag lies on cells the first region holds, so the other message replaces the empty
    // text.
    driver.Drag(canvas, At(0, 8), At(40, 24));
    EXPECT_EQ(Model().GetElements().Count(), 1);
    EXPECT_EQ(status.Text(), "Nothing placed: another touch region already takes these touch cells.");
    Choose(CM_SELECTGRAPHICS);
    driver.ClickAt(canvas, At(200, 100));
    EXPECT_EQ(status.Text(), "") << "the next click takes the words away";
}

TEST_F(DrawWindowMouseTest, APushButtonGrownToItsStyleOntoATouchRegionIsNotPlaced)
{
    DrawWindow& canvas = OpenCanvas(14);
    // One style of 64 x 32 pixels: a button on one cell of 40 x 16 takes
    // 64 x 32 pixels, reaching into the next column and row.
    TQSBitmaps& library = GetBitmapLibrary();
    // The library is cleared so the one style added gets index 0, as the assertion checks. The
    // style has four faces, all the same size.
    library.ClearAll();
    TDib faces[4] = {TDib(64, 32, 1), TDib(64, 32, 1), TDib(64, 32, 1), TDib(64, 32, 1)};
    ASSERT_EQ(library.AddStyle(faces), 0);
    const TouchGrid* grid = canvas.GetTouchGrid();
    ASSERT_NE(grid, nullptr);
    // The centre is halved and rounded to a whole pixel in one step: dividing by 40 and
    // multiplying by 20 equals halving, then dividing by 20 and multiplying by 20.
    const auto centre = [](const TRect& r) { return TPoint((r.left + r.right) / 40 * 20, (r.top + r.bottom) / 40 * 20); };
    const TRect first = grid->CellAt(TPoint(100, 1300));
    // beside is the next cell to the right, which the region will hold. far is three cells to the
    // right, leaving room for the button to grow.
    const TRect beside = first.Offset(first.Width(), 0);
    const TRect far = first.Offset(3 * first.Width(), 0);

    Choose(CM_ADDTOUCHREGION);
    canvas.PlaceElement(centre(beside), centre(beside));
    AcceptSheets();
    ASSERT_EQ(Model().GetElements().Count(), 1);
    Choose(CM_ADDPUSHBUTTON);
    // On the first cell, the button grows to 64 x 32 pixels and reaches into beside, which the
    // region holds, so nothing is placed and no sheet opens.
    canvas.PlaceElement(centre(first), centre(first));
    EXPECT_EQ(Model().GetElements().Count(), 1);
    EXPECT_EQ(OpenSheets(), 0);

    // With room beside it, the button stands at its style's size.
    Choose(CM_ADDPUSHBUTTON);
    canvas.PlaceElement(centre(far), centre(far));
    ASSERT_EQ(Model().GetElements().Count(), 2);
    // The button keeps the cell's left and bottom edges and grows right and up. 64 pixels is 1280
    // page units and 32 pixels is 640.
    EXPECT_EQ(Last()->GetRect(), TRect(far.left, far.bottom - 640, far.left + 1280, far.bottom));
    CloseSheets();
}

TEST_F(DrawWindowMouseTest, TheTouchGridAndAnimationItemsChangeTheirTexts)
{
    DrawWindow& canvas = OpenCanvas(14);
    ASSERT_NE(canvas.GetTouchGrid(), nullptr);
    const bool visible = canvas.GetTouchGrid()->IsVisible();
    // The item's text offers the opposite of the grid's current state, so it flips after each
    // toggle.
    EXPECT_EQ(Enabler(CM_TOUCHGRID).GetText(), Str(visible ? kStrTouchGridOff : kStrTouchGridOn));
    canvas.SendMessage(WM_COMMAND, CM_TOUCHGRID, 0);
    EXPECT_EQ(canvas.GetTouchGrid()->IsVisible(), !visible);
    EXPECT_EQ(Enabler(CM_TOUCHGRID).GetText(), Str(visible ? kStrTouchGridOn : kStrTouchGridOff));

    // The animation item reads On while animation is off and flips with each command.
    EXPECT_EQ(Enabler(CM_ANIMATION).GetText(), "A&nimation On");
    canvas.SendMessage(WM_COMMAND, CM_ANIMATION, 0);
    EXPECT_EQ(Enabler(CM_ANIMATION).GetText(), "A&nimation Off");
    canvas.SendMessage(WM_COMMAND, CM_ANIMATION, 0);
    EXPECT_EQ(Enabler(CM_ANIMATION).GetText(), "A&nimation On");

    // Panels without touch cells have no touch grid command.
    OpenCanvas(9, 1, "MONO");
    EXPECT_FALSE(Enabler(CM_TOUCHGRID).IsEnabled());
}

TEST_F(DrawWindowMouseTest, AnimationTicksStepTheElementsButNotDuringADrag)
{
    DrawWindow& canvas = OpenCanvas(9);
    Page(5, {records::kLine});
    canvas.LoadPage(SizeRectManager::kPageMode, 5);
    SizeRect* line = Model().GetElements()[0];
    // A blink gives the line something to animate. resting records its step before animation
    // starts.
    line->GetDynBlink() = TDynBlink(1, 1);
    const int resting = line->GetAnimationStep();

    canvas.SendMessage(WM_COMMAND, CM_ANIMATION, 0);
    ASSERT_TRUE(canvas.IsAnimating());
    // Simulated time moves the animation timer forward, and 1000 ms is enough for at least one
    // step.
    driver.AdvanceTime(1000);
    const int stepped = line->GetAnimationStep();
    EXPECT_NE(stepped, resting);

    // While the button is held, timer ticks do not step elements; 3000 ms pass with the step
    // unchanged.
    driver.MouseDown(canvas, At(200, 40));
    driver.AdvanceTime(3000);
    EXPECT_EQ(line->GetAnimationStep(), stepped);
    driver.MouseUp(canvas, At(200, 40));

    // Turning animation off puts elements back at their resting step, and further time changes
    // nothing.
    canvas.SendMessage(WM_COMMAND, CM_ANIMATION, 0);
    EXPECT_FALSE(canvas.IsAnimating());
    EXPECT_EQ(line->GetAnimationStep(), resting);
    driver.AdvanceTime(2000);
    EXPECT_EQ(line->GetAnimationStep(), resting);
}

}  // namespace
