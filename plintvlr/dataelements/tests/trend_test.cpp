// The trend: its record (written out by hand, each written and read back),
// damaged records, placing, its report lines, its tags, and the curve it
// draws at each animation step.

#include "plintvlr/dataelements/tests/data_element_fixture.h"

#include "plintvlr/dataelements/trend_elem.h"
#include "plintvlr/elements/palette.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/image_print_dc.h"

#include <gtest/gtest.h>

#include <set>

namespace {

class TrendTest : public DataElementFixture {
protected:
    static std::unique_ptr<TrendElem> ReadBytes(const std::string& hex)
    {
        auto element = std::make_unique<TrendElem>();
        const Bytes bytes = HexVector(hex);
        RecordReader in(bytes.data(), bytes.size());
        EXPECT_TRUE(element->ReadRecord(in)) << hex;
        EXPECT_EQ(in.Remaining(), 0u) << hex;
        return element;
    }
    static std::string Write(const TrendElem& element)
    {
        return WrittenBy([&](RecordWriter& out) { EXPECT_TRUE(element.WriteRecord(out)); });
    }
};

TEST_F(TrendTest, RecordsAreReadAndWrittenByteForByte)
{
    const struct {
        const char* what;
        int panel;
        const char* hex;      // as read
        const char* written;  // as written, when it differs
        TRect rect;
        bool analog;
        int tag;
        int frequency;
    } cases[] = {
        // 240 x 112 pixels, origin 11: L 20, W 80, H 40, B 52.
        {"digital tag 7 every 10 s", kTouchCellPanel, "14 80 10 01 00 14 40 00 50 28 07 80 0A 00", nullptr,
         {400, 400, 2000, 1200}, false, 7, 10},
        // 240 x 48 pixels, origin 11.
        {"analog tag 5", kMonoPanel, "14 80 10 01 00 0A 25 00 28 0A 05 00 01 00", nullptr, {200, 260, 1000, 460}, true,
         5, 1},
        // 320 x 224 pixels, origin 20: L 10, W 40, H 10, B 27; the stored x
        // is the right edge, the frame's corners go round the rectangle.
        {"colour", kColorPanel,
         "14 80 13 01 00 32 30 00 28 0A 05 00 3C 00 48 00 13 01 "
         "00 09 1B 10 00 09 27 10 00 32 27 10 00 32 1B 10 00 09 1B 00",
         nullptr, {200, 3740, 1000, 3940}, true, 5, 60},
        // Frame corners another writer placed are read over and made anew.
        {"colour, other frame corners", kColorPanel,
         "14 80 13 01 00 32 30 00 28 0A 05 00 01 00 48 00 13 01 "
         "00 09 25 10 00 09 30 10 00 32 30 10 00 32 25 10 00 09 25 00",
         "14 80 13 01 00 32 30 00 28 0A 05 00 01 00 48 00 13 01 "
         "00 09 1B 10 00 09 27 10 00 32 27 10 00 32 1B 10 00 09 1B 00",
         {200, 3740, 1000, 3940}, true, 5, 1},
    };
    for (const auto& c : cases) {
        OpenProject(c.panel);
        auto element = ReadBytes(c.hex);
        EXPECT_EQ(element->GetRect(), c.rect) << c.what;
        EXPECT_EQ(element->IsAnalog(), c.analog) << c.what;
        EXPECT_EQ(element->GetTagNumber(), c.tag) << c.what;
        EXPECT_EQ(element->GetFrequency(), c.frequency) << c.what;
        EXPECT_EQ(Write(*element), c.written ? c.written : c.hex) << c.what;
        const Bytes bytes = HexVector(c.hex);
        for (std::size_t n = 0; n < bytes.size(); ++n) {
            TrendElem cut;
            RecordReader in(bytes.data(), n);
            EXPECT_FALSE(cut.ReadRecord(in)) << c.what << " cut at " << n;
        }
    }
}

TEST_F(TrendTest, AWrittenTrendIsTheHandWrittenRecord)
{
    OpenProject(kTouchCellPanel);
    TrendElem trend({400, 400}, {2000, 1200});
    trend.SetTag(0x8007);
    trend.SetFrequency(10);
    EXPECT_EQ(Write(trend), "14 80 10 01 00 14 40 00 50 28 07 80 0A 00");
}

TEST_F(TrendTest, DamagedFrequenciesAndTagWordsReadAsTheNearestSoundValue)
{
    OpenProject(kTouchCellPanel);
    const struct {
        const char* words;  // tag and frequency
        bool analog;
        int frequency;
    } cases[] = {
        {"07 80 00 00", false, 1},     // 0 would stop the curve
        {"07 80 88 13", false, 3600},  // 5000
        {"07 80 FF FF", false, 3600},  // the top bits are not part of it
        {"07 40 05 00", true, 5},      // a bit kind is no trend tag: analog stays
        {"07 C0 05 00", true, 5},
    };
    for (const auto& c : cases) {
        auto element = ReadBytes(std::string("14 80 10 01 00 14 40 00 50 28 ") + c.words);
        EXPECT_EQ(element->IsAnalog(), c.analog) << c.words;
        EXPECT_EQ(element->GetTagNumber(), 7) << c.words;
        EXPECT_EQ(element->GetFrequency(), c.frequency) << c.words;
    }
    // A digital trend keeps its kind when a damaged word comes in.
    TrendElem digital;
    digital.SetTag(0x8001);
    const Bytes bytes = HexVector("14 80 10 01 00 14 40 00 50 28 03 40 05 00");
    RecordReader in(bytes.data(), bytes.size());
    ASSERT_TRUE(digital.ReadRecord(in));
    EXPECT_FALSE(digital.IsAnalog());
    EXPECT_EQ(digital.GetTag(), 0x8003);
}

TEST_F(TrendTest, AClickPlacesAnEightyByFortyPixelTrend)
{
    OpenProject(kTouchCellPanel);
    TrendElem click({400, 1200}, {400, 1200});
    EXPECT_EQ(click.GetRect(), TRect(400, 400, 2000, 1200));
    EXPECT_TRUE(click.IsAnalog());
    EXPECT_EQ(click.GetTag(), 1);
    EXPECT_EQ(click.GetFrequency(), 1);
    // Near the screen's right edge it is brought back onto the screen.
    TrendElem edge({4700, 1200}, {4700, 1200});
    EXPECT_EQ(edge.GetRect(), TRect(4800 - 1600, 400, 4800, 1200));
    // A drag keeps its box.
    TrendElem drag({100, 200}, {1100, 900});
    EXPECT_EQ(drag.GetRect(), TRect(100, 200, 1100, 900));
    EXPECT_EQ(drag.GetMaxSize(), TSize(4800, 5080));
    EXPECT_EQ(drag.GetTypeName(), "obj_trn");
}

TEST_F(TrendTest, TagsPanelsAndTheFramesTag)
{
    OpenProject(kColorPanel);
    TrendElem trend({0, 0}, {0, 0});
    trend.SetTag(0x8002);
    EXPECT_FALSE(trend.IsAnalog());
    EXPECT_EQ(trend.GetTag(), 0x8002);
    trend.SetTag(0x0002);
    EXPECT_TRUE(trend.IsAnalog());
    trend.GetFrameColors().SetCount(2);
    trend.GetFrameColors().SetTag(kTagDoor);
    EXPECT_EQ(trend.GetExtraTag(), kTagDoor);
    EXPECT_EQ(trend.GetColorTag(), trend.GetColors().GetTag());
    const struct {
        int panel;
        bool allowed;
    } panels[] = {{kMonoPanel, true}, {kTouchCellPanel, true}, {11, false}};
    for (const auto& p : panels) {
        OpenProject(p.panel);
        EXPECT_EQ(TrendElem().IsAllowedOnPanel(), p.allowed) << p.panel;
    }
}

TEST_F(TrendTest, DescribeNamesTheTagKindAndFrequencyAndOnColourPanelsBothColours)
{
    for (int panel : {kMonoPanel, kColorPanel}) {
        OpenProject(panel);
        TrendElem trend({200, 200}, {1000, 600});
        trend.SetTag(kTagValve);
        trend.SetFrequency(30);
        ReportLines lines;
        trend.Describe(2, lines, 0);
        const int bottom = GetScreenSize().cy - 30;
        ReportLines expected{FormatText("2. Trend: left 10, bottom %d, width 40, height 20", bottom),
                             "Point tag: VALVE; digital; frequency 30 sec"};
        if (panel == kColorPanel) {
            trend.GetColors().Describe(true, expected);
            trend.GetFrameColors().Describe(false, expected);
        }
        expected.emplace_back();
        EXPECT_EQ(lines, expected) << panel;
        trend.SetTag(kTagLevel);
        lines.clear();
        trend.Describe(2, lines, 0);
        EXPECT_EQ(lines[1], "Point tag: LEVEL; analog; frequency 30 sec") << panel;
    }
}

// The trend drawn at one pixel per panel pixel on white paper.
QImage Drawn(TrendElem& trend, bool printer = false)
{
    QImage image = Canvas(trend.right / 20 + 2, trend.bottom / 20 + 2);
    {
        std::unique_ptr<TDC> dc = printer ? std::make_unique<TImagePrintDC>(image) : std::make_unique<TDC>(image);
        dc->SetMapMode(MM_ANISOTROPIC);
        dc->SetWindowExt(TSize(20, 20));
        dc->SetViewportExt(TSize(1, 1));
        trend.Draw(*dc);
    }
    return image;
}

TEST_F(TrendTest, TheCurveAdvancesOneSegmentEveryFrequencySteps)
{
    OpenProject(kMonoPanel);
    TrendElem slow({40, 80}, {40 + 800, 80 + 600});
    slow.SetFrequency(5);
    TrendElem fast(slow);
    fast.SetFrequency(1);
    const QImage atRest = Drawn(slow);
    std::vector<QImage> fastSteps{Drawn(fast)};
    EXPECT_EQ(fastSteps[0], atRest);
    for (int step = 1; step <= 5; ++step) {
        slow.AnimateStep();
        fast.AnimateStep();
        fastSteps.push_back(Drawn(fast));
        EXPECT_NE(fastSteps[step], fastSteps[step - 1]) << step;
        // Five steps a segment: still at rest until the fifth.
        EXPECT_EQ(Drawn(slow) == atRest, step < 5) << step;
    }
    EXPECT_EQ(Drawn(slow), fastSteps[1]);
    // Back to the start after twenty steps; stopping does it at once.
    for (int step = 6; step <= 21; ++step)
        fast.AnimateStep();
    EXPECT_EQ(fast.GetAnimationStep(), 0);
    slow.StopAnimation();
    EXPECT_EQ(slow.GetAnimationStep(), 0);
    EXPECT_EQ(Drawn(slow), atRest);
}

TEST_F(TrendTest, WhiteFramesAndCurvesArePrintedBlack)
{
    OpenProject(kColorPanel);
    TrendElem trend({40, 80}, {40 + 800, 80 + 600});
    trend.GetColors().SetColorIndex(0, kWhite);
    trend.GetFrameColors().SetColorIndex(0, kWhite);
    const auto colours = [](const QImage& image) {
        std::set<QRgb> found;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                found.insert(image.pixel(x, y) | 0xFF000000u);
        return found;
    };
    // On screen white on white; printed, black.
    EXPECT_EQ(colours(Drawn(trend)), (std::set<QRgb>{0xFFFFFFFFu}));
    EXPECT_EQ(colours(Drawn(trend, true)), (std::set<QRgb>{0xFFFFFFFFu, 0xFF000000u}));
}

}  // namespace
