// What the data elements look like: trends at animation steps 0 and 5 with
// frequencies 1 and 5, drive-outs at an even and an odd step, and both with
// white colours printed black, on a monochrome and a colour panel, compared
// with pictures reviewed once by eye (../tests/golden); and pages holding
// them on the canvas, as screenshots.

#include "plintvlr/dataelements/ui/tests/data_element_window_fixture.h"

#include "plintvlr/base/string_table.h"
#include "plintvlr/dataelements/drive_out_elem.h"
#include "plintvlr/dataelements/trend_elem.h"
#include "plintvlr/elements/palette.h"
#include "plintvlr/shell/frame_commands.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/image_print_dc.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

class DataElementPicturesTest : public DataElementWindowFixture {
protected:
    // The elements drawn at two device pixels per panel pixel on grey.
    static QImage Draw(std::initializer_list<SizeRect*> elements, bool printer)
    {
        QImage image(2 * 200, 2 * 40, QImage::Format_RGB32);
        image.fill(qRgb(160, 160, 160));
        std::unique_ptr<TDC> dc = printer ? std::make_unique<TImagePrintDC>(image) : std::make_unique<TDC>(image);
        dc->SetMapMode(MM_ANISOTROPIC);
        dc->SetWindowExt(TSize(20, 20));
        dc->SetViewportExt(TSize(2, 2));
        for (SizeRect* element : elements)
            element->Draw(*dc);
        dc.reset();
        return image;
    }
    static void Step(SizeRect& element, int steps)
    {
        for (int i = 0; i < steps; ++i)
            element.AnimateStep();
    }
    // A trend 40 x 30 pixels at `x` pixels from the left.
    static std::unique_ptr<TrendElem> Trend(int x, int frequency, int steps)
    {
        auto trend = std::make_unique<TrendElem>(TPoint(x * 20, 100), TPoint((x + 40) * 20, 700));
        trend->SetFrequency(frequency);
        trend->GetColors().SetColorIndex(0, kBlue);
        trend->GetFrameColors().SetColorIndex(0, kRed);
        Step(*trend, steps);
        return trend;
    }
};

TEST_F(DataElementPicturesTest, TrendsAndDriveOutsOnBothKindsOfPanel)
{
    for (int panel : {kMonoPanel, kColorPanel}) {
        OpenTagCanvas(panel);
        // Steps 0 and 5 at frequency 1, then at frequency 5.
        auto a = Trend(2, 1, 0);
        auto b = Trend(46, 1, 5);
        auto c = Trend(90, 5, 0);
        auto d = Trend(134, 5, 5);
        // Drive-outs at an even and an odd step.
        DriveOutElem even(1, {180 * 20, 200}, {180 * 20, 200});
        DriveOutElem odd(2, {180 * 20, 500}, {180 * 20, 500});
        for (DriveOutElem* driveOut : {&even, &odd}) {
            driveOut->GetColors().SetColorIndex(0, kRed);
            driveOut->GetColors().SetBackground(kYellow);
        }
        Step(odd, 1);
        const std::string name = "data_elements_" + std::to_string(panel);
        ExpectGolden(Draw({a.get(), b.get(), c.get(), d.get(), &even, &odd}, false), name);
        SaveScreenshot(Draw({a.get(), b.get(), c.get(), d.get(), &even, &odd}, false), name);
    }
}

TEST_F(DataElementPicturesTest, WhiteTrendsAndDriveOutsArePrintedBlack)
{
    for (int panel : {kMonoPanel, kColorPanel}) {
        OpenTagCanvas(panel);
        auto trend = Trend(2, 1, 0);
        trend->GetColors().SetColorIndex(0, kWhite);
        trend->GetFrameColors().SetColorIndex(0, kWhite);
        DriveOutElem driveOut(1, {60 * 20, 200}, {60 * 20, 200});
        driveOut.GetColors().SetColorIndex(0, kWhite);
        // An odd step: white on monochrome panels too.
        DriveOutElem blinking(2, {90 * 20, 200}, {90 * 20, 200});
        Step(blinking, 1);
        const std::string name = "data_elements_printed_" + std::to_string(panel);
        ExpectGolden(Draw({trend.get(), &driveOut, &blinking}, true), name);
    }
}

TEST_F(DataElementPicturesTest, PagesOnTheCanvas)
{
    // Type 14: two trends and three drive-outs placed with the tools.
    DrawWindow& canvas = OpenTagCanvas(kTouchCellPanel, 2);
    for (const auto& [x, y] : {std::pair{10, 10}, std::pair{110, 10}}) {
        canvas.SendMessage(WM_COMMAND, CM_ADDTREND, 0);
        canvas.PlaceElement(TPoint(x * 20, y * 20), TPoint((x + 90) * 20, (y + 50) * 20));
        AcceptSheets();
    }
    for (int x : {20, 60, 100}) {
        canvas.SendMessage(WM_COMMAND, CM_ADDDRIVEOUT, 0);
        canvas.PlaceElement(TPoint(x * 20, 80 * 20), TPoint(x * 20, 80 * 20));
        AcceptSheets();
    }
    EXPECT_EQ(Model().GetElements().Count(), 5);
    SaveScreenshot(PaintCanvas(), "page_trends_and_drive_outs_14");

    // A click places an 80 x 40 pixel trend; a fifth is refused.
    canvas.SendMessage(WM_COMMAND, CM_ADDTREND, 0);
    canvas.PlaceElement(TPoint(20 * 20, 62 * 20), TPoint(20 * 20, 62 * 20));
    AcceptSheets();
    ASSERT_EQ(Model().GetElements().Count(), 6);
    const SizeRect* click = Model().GetElements()[5];
    EXPECT_EQ(click->Width(), 80 * 20);
    EXPECT_EQ(click->Height(), 40 * 20);
    canvas.SendMessage(WM_COMMAND, CM_ADDTREND, 0);
    canvas.PlaceElement(TPoint(150 * 20, 62 * 20), TPoint(150 * 20, 62 * 20));
    AcceptSheets();
    canvas.SendMessage(WM_COMMAND, CM_ADDTREND, 0);
    prompts_.Answer(IDOK);
    canvas.PlaceElement(TPoint(150 * 20, 62 * 20), TPoint(150 * 20, 62 * 20));
    EXPECT_EQ(Model().GetElements().Count(), 7);
    ASSERT_EQ(prompts_.Shown().size(), 1u);
    EXPECT_EQ(prompts_.Shown()[0].text, FindStringText(29996));

    // Type 5: a page read from its stored record.
    OpenTagCanvas(kColorPanel, 2);
    // A trend with a cyan curve on blue in a yellow frame, a red drive-out
    // on yellow and a vertical white one twice the size.
    Page(1, {"14 80 14 06 00 5A 80 00 50 28 01 80 05 00 48 00 10 02 "
             "00 09 6B 10 00 09 95 10 00 5A 95 10 00 5A 6B 10 00 09 6B 00",
             "50 00 12 03 00 78 80 01 00", "10 22 20 14 01 00 C8 A0 02 80"});
    Model().LoadPage(SizeRectManager::kPageMode, 1);
    ASSERT_EQ(Model().GetElements().Count(), 3);
    SaveScreenshot(PaintCanvas(), "page_colour_from_record_5");
}

}  // namespace
