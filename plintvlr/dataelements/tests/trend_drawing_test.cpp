// What the trend recorder's parts and the recorder draw: bevelled frames and
// tick scales pixel by pixel (pictures written out by hand), labels inside
// the part of their box the text takes, and whole recorders with their
// moving preview curves on both panel kinds.

#include "plintvlr/dataelements/tests/data_element_fixture.h"
#include "plintvlr/dataelements/trend_record.h"
#include "plintvlr/elements/palette.h"
#include "platform/gdi/dc.h"

#include <QDir>

#include <map>
#include <set>

namespace {

// Opaque blue in ARGB, used as the canvas so that the frame's pixels stand out.
constexpr QRgb kCanvasBlue = 0xFF0000FFu;

// Page units drawn at one pixel per 20 units.
void MapPageUnits(TDC& dc)
{
    dc.SetMapMode(MM_ANISOTROPIC);
    dc.SetWindowExt(TSize(kUnitsPerPixel, kUnitsPerPixel));
    dc.SetViewportExt(TSize(1, 1));
}

// Converts a palette entry to an opaque QRgb so it compares equal to pixels read from the image.
QRgb Rgb(int paletteIndex)
{
    const TColor c = PaletteColor(paletteIndex);
    return qRgb(c.Red(), c.Green(), c.Blue());
}

// Writes a PNG under PLV_SCREENSHOT_DIR, creating the directory first. No test compares these
// files.
void Save(const QImage& image, const std::string& name)
{
    QDir().mkpath(PLV_SCREENSHOT_DIR);
    image.save(QString::fromStdString(std::string(PLV_SCREENSHOT_DIR) + "/" + name + ".png"));
}

class TrendDrawingTest : public DataElementFixture {};

// On an 8 x 8 canvas, (20, 20, 140, 140) is pixels 1 to 6. Style 0 puts the light edges top and
// left and style 1 swaps them. An outside frame is drawn around the rectangle rather than within
// it. On monochrome panels, a width of 1 becomes 2 pixels.
TEST_F(TrendDrawingTest, FramesAreBevelledByStyleInsideAndWidthOnBothPanelKinds)
{
    // Gray faces: white light edges, dark gray dark edges; a blue canvas.
    const std::map<QRgb, char> legend = {{Rgb(kDarkGray), 'd'}, {Rgb(kGray), 'g'}, {kCanvasBlue, 'b'}};
    const struct {
        int panel;
        int style;
        bool inside;
        int width;
        TRect rect;
        std::string picture;
    } cases[] = {
        {kColorPanel, 0, true, 1, {20, 20, 140, 140},
         Rows({"bbbbbbbb", "b.....db", "b.ggggdb", "b.ggggdb", "b.ggggdb", "b.ggggdb", "bddddddb", "bbbbbbbb"})},
        {kColorPanel, 1, true, 1, {20, 20, 140, 140},
         Rows({"bbbbbbbb", "bddddddb", "bdgggg.b", "bdgggg.b", "bdgggg.b", "bdgggg.b", "bd.....b", "bbbbbbbb"})},
        {kColorPanel, 0, false, 2, {40, 40, 120, 120},
         Rows({".......d", "......dd", "..ggggdd", "..ggggdd", "..ggggdd", "..ggggdd", ".ddddddd", "dddddddd"})},
        // A 1-pixel frame on a monochrome panel is drawn 2 pixels wide.
        {kMonoPanel, 0, true, 1, {20, 20, 140, 140},
         Rows({"bbbbbbbb", "b######b", "b#...##b", "b#...##b", "b#...##b", "b######b", "b######b", "bbbbbbbb"})},
        {kMonoPanel, 1, false, 3, {60, 60, 100, 100},
         Rows({"########", "########", "######.#", "###..#.#", "###..#.#", "######.#", "##.....#", "########"})},
    };
    for (const auto& c : cases) {
        OpenProject(c.panel, "FRAMES" + std::to_string(c.panel) + std::to_string(c.width) + std::to_string(c.style));
        QImage image = ::Canvas(8, 8, kCanvasBlue);
        TDC dc(image);
        MapPageUnits(dc);
        TClrFrame(c.style, c.inside, c.width, kGray).Draw(dc, c.rect);
        EXPECT_EQ(Picture(image, legend), c.picture)
            << "panel " << c.panel << " style " << c.style << " inside " << c.inside << " width " << c.width;
    }
}

TEST_F(TrendDrawingTest, ScalesDrawTheirTicksOnEachSide)
{
    OpenProject(kMonoPanel);
    // Four divisions of one pixel, ticks of four: 4, 2, 3 (the middle), 2, 4.
    const std::string pictures[] = {
        Rows({".......", ".####..", ".##....", ".###...", ".##....", ".####..", "......."}),
        Rows({".......", ".#####.", ".#####.", ".#.#.#.", ".#...#.", ".......", "......."}),
        Rows({".......", ".####..", "...##..", "..###..", "...##..", ".####..", "......."}),
        Rows({".......", ".#...#.", ".#.#.#.", ".#####.", ".#####.", ".......", "......."}),
    };
    // Each side value draws the same four ticks from a different edge. The tick lengths run 4, 2,
    // 3, 2, 4 pixels along the base line.
    for (int side = 0; side < 4; ++side) {
        TScale scale(side, 4, 1, 4, kRed);
        scale.x = 20;
        scale.y = 20;
        QImage image = ::Canvas(7, 7);
        TDC dc(image);
        MapPageUnits(dc);
        scale.Draw(dc);
        EXPECT_EQ(Picture(image), pictures[side]) << "side " << side;
    }
}

// The box is 2000 units, 100 pixels, along the text. With 8-pixel characters, 12 whole characters
// fit (96 pixels), so the text part is 12 x 160 units. Every inked pixel must be red and must lie
// within that part scaled to pixels.
TEST_F(TrendDrawingTest, LabelsDrawOnlyTheWholeCharactersThatFitWhereTheJustificationPutsThem)
{
    OpenProject(kColorPanel);  // characters of 8 x 14 pixels
    for (int justification : {0, 1, 2}) {
        for (bool horizontal : {true, false}) {
            // 100 pixels along: 12 whole characters of the 20.
            TLabelText label("ABCDEFGHIJKLMNOPQRST", justification, horizontal, {200, 200}, 2000, {1, 1}, kRed);
            const TRect part = label.GetTextRect(label.text);
            EXPECT_EQ(horizontal ? part.Width() : part.Height(), 12 * 160);
            QImage image = ::Canvas(140, 140);
            TDC dc(image);
            MapPageUnits(dc);
            label.Draw(dc);
            int inked = 0;
            for (int y = 0; y < image.height(); ++y) {
                for (int x = 0; x < image.width(); ++x) {
                    if (image.pixel(x, y) == 0xFFFFFFFFu)
                        continue;
                    ++inked;
                    EXPECT_EQ(image.pixel(x, y), Rgb(kRed));
                    EXPECT_TRUE(TRect(part.left / 20, part.top / 20, part.right / 20, part.bottom / 20).Contains({x, y}))
                        << justification << horizontal << " ink at " << x << "," << y;
                }
            }
            // At least 50 inked pixels are required, so a label that draws nothing cannot pass the
            // containment check.
            EXPECT_GT(inked, 50) << justification << horizontal;
            if (justification == 1 && horizontal)
                Save(image, "trend_label_centred");
        }
    }
    // A box shorter than one character draws nothing.
    TLabelText tiny("ABC", 0, true, {200, 200}, 100, {1, 1}, kRed);
    QImage image = ::Canvas(40, 40);
    TDC dc(image);
    MapPageUnits(dc);
    tiny.Draw(dc);
    EXPECT_EQ(image, ::Canvas(40, 40));
}

// The recorder is drawn before and after one AnimateStep on a colour panel and on a touch-cell
// panel. The two images must differ, and every changed pixel must lie inside the trend area.
TEST_F(TrendDrawingTest, ARecorderWithFourPensMovesItsCurvesAtEachStep)
{
    for (int panel : {kColorPanel, kTouchCellPanel}) {
        OpenProject(panel, "RECORDER" + std::to_string(panel));
        TTrendRecord recorder({200, 200}, {6000, 4000});
        recorder.AddPen(TTrendAttr(kTagTemp, 2));
        recorder.AddPen(TTrendAttr(kTagDoor, 2));
        recorder.AddPen(TTrendAttr(kTagValve, 2));
        recorder.SetLabelText(0, "Tank");
        recorder.SetLabelText(1, "Time");
        recorder.ShowXScale(true);
        recorder.ShowYScale(true);
        recorder.SelectPen(0);
        recorder.ShowPenField(0, true);
        const TSize screen = GetScreenSize();
        const auto draw = [&] {
            QImage image = ::Canvas(screen.cx, screen.cy);
            TDC dc(image);
            MapPageUnits(dc);
            recorder.Draw(dc);
            return image;
        };
        const QImage first = draw();
        recorder.AnimateStep();
        const QImage second = draw();
        EXPECT_NE(first, second) << panel;
        Save(first, "trend_recorder_step0_" + std::to_string(panel));
        Save(second, "trend_recorder_step5_" + std::to_string(panel));
        // Only the trend area changes between the steps.
        const TRect area = recorder.GetTrendArea();
        for (int y = 0; y < screen.cy; ++y) {
            for (int x = 0; x < screen.cx; ++x) {
                if (first.pixel(x, y) != second.pixel(x, y)) {
                    // Pixel (x, y) is tested at its top-left corner in units, x * 20 and y * 20,
                    // against the area, which is in units.
                    ASSERT_TRUE(area.Contains({x * 20, y * 20})) << panel << " at " << x << "," << y;
                }
            }
        }
        // Each pen its own colour on colour panels; black on monochrome ones.
        std::set<QRgb> inArea;
        // Collects every colour inside the area from the first image. Colour panels must show each
        // listed pen colour; monochrome panels must show black and no yellow.
        for (int y = area.top / 20; y < area.bottom / 20; ++y)
            for (int x = area.left / 20; x < area.right / 20; ++x)
                inArea.insert(first.pixel(x, y));
        if (panel == kColorPanel) {
            for (int colour : {kYellow, kRed, PanelColor::kBlue, kGreen})
                EXPECT_TRUE(inArea.count(Rgb(colour))) << "pen colour " << colour;
        } else {
            EXPECT_TRUE(inArea.count(0xFF000000u));
            EXPECT_FALSE(inArea.count(Rgb(kYellow)));
        }
    }
}

}  // namespace
