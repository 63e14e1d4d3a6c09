// The trend recorder and its parts: records written out by hand from their
// layouts, the layout and the dialog's operations, the preview curves, the
// report lines and the profile defaults.

#include "plintvlr/dataelements/trend_record.h"

#include "plintvlr/db/atag.h"
#include "plintvlr/db/atag_registry.h"
#include "plintvlr/db/dtag.h"
#include "plintvlr/db/dtag_registry.h"
#include "plintvlr/db/remote_address.h"
#include "plintvlr/dataelements/tests/data_element_fixture.h"
#include "plintvlr/elements/point_elem.h"
#include "platform/base/profile.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

// Monochrome type 14: 240 x 112 pixels, vertical origin 11, cell 6 x 8.
constexpr int kMono14 = 14;
// Colour type 5: 320 x 224 pixels, vertical origin 20, cell 8 x 14.
constexpr int kColor5 = 5;
// Colour type 10: 640 x 464 pixels.
constexpr int kColor10 = 10;

const std::uint8_t kRegister12[] = {0x0C, 0, 0, 0};

class TrendRecordTest : public DataElementFixture {
protected:
    // A project of the panel type with the fixture's tags, and what the tests
    // add: analog 1 LEVEL Unsigned Word with 2 decimals and units "bar",
    // analog 2 TEMP Floating Point, analog 3 FLOW Signed Word with 2
    // decimals, digital 1 DOOR.
    void Open(int panelType)
    {
        OpenProject(panelType, "TRENDS" + std::to_string(++projects_));
        StoreAnalog(1, "LEVEL", 0, 2, "bar");
        StoreAnalog(2, "TEMP", 4, 0, "m3/h");
        StoreAnalog(3, "FLOW", 1, 2, "C");
        dtag door;
        door.SetName("DOOR");
        door.SetAddress(0, kRegister12, 4, kAddressRegister);
        ASSERT_TRUE(door.Write(1));
    }
    static void StoreAnalog(int number, const char* name, int type, int decimals, const char* units)
    {
        atag tag;
        tag.SetName(name);
        tag.SetAddress(0, kRegister12, 4, kAddressRegister);
        tag.SetDataType(static_cast<std::uint8_t>(type));
        tag.SetDecimals(static_cast<std::uint8_t>(decimals));
        tag.SetUnits(units);
        ASSERT_TRUE(tag.Write(number));
        std::uint32_t id = 0;
        _QSglobals.GetDatabase().GetAnalogRegistry()->Add(name, id);
        ASSERT_EQ(id, static_cast<std::uint32_t>(number)) << name;
    }
    static std::unique_ptr<TTrendRecord> ReadHex(const std::string& hex)
    {
        const Bytes bytes = HexVector(hex);
        auto recorder = std::make_unique<TTrendRecord>();
        RecordReader in(bytes.data(), bytes.size());
        EXPECT_TRUE(recorder->ReadRecord(in)) << hex;
        EXPECT_EQ(in.Remaining(), 0u) << hex;
        return recorder;
    }
    static std::string HexOf(const TTrendRecord& recorder) { return Hex(RecordOf(recorder)); }

    int projects_ = 0;
};

constexpr TPoint kTopLeft{0, 0};

// --- Parts ------------------------------------------------------------------

TEST_F(TrendRecordTest, TextRectsPlaceWholeCharactersByJustificationAndDirection)
{
    Open(kMono14);  // one character is 6 x 20 = 120 units wide, 160 high
    const struct {
        bool horizontal;
        int justification;
        TRect box;
        const char* text;
        TRect expected;
        int fitting;
    } cases[] = {
        {true, 0, {0, 0, 1000, 160}, "ABC", {0, 0, 360, 160}, 3},
        {true, 2, {0, 0, 1000, 160}, "ABC", {640, 0, 1000, 160}, 3},
        {true, 1, {0, 0, 1000, 160}, "ABC", {320, 0, 680, 160}, 3},
        {false, 0, {0, 0, 160, 1000}, "ABC", {0, 640, 160, 1000}, 3},
        {false, 2, {0, 0, 160, 1000}, "ABC", {0, 0, 160, 360}, 3},
        {false, 1, {0, 0, 160, 1000}, "ABC", {0, 320, 160, 680}, 3},
        // Longer than the box: 8 whole characters, the spare 40 split evenly.
        {true, 1, {0, 0, 1000, 160}, "ABCDEFGHIJ", {20, 0, 980, 160}, 8},
        {true, 2, {0, 0, 1000, 160}, "ABCDEFGHIJ", {40, 0, 1000, 160}, 8},
        // Shorter than one character, of no extent, of negative extent.
        {true, 0, {0, 0, 100, 160}, "ABC", {0, 0, 0, 160}, 0},
        {true, 1, {0, 0, 100, 160}, "ABC", {50, 0, 50, 160}, 0},
        {true, 1, {100, 0, 100, 160}, "ABC", {100, 0, 100, 160}, 0},
        {true, 2, {100, 0, 50, 160}, "ABC", {100, 0, 100, 160}, 0},
        {false, 1, {0, 100, 160, 40}, "ABC", {0, 40, 160, 40}, 0},
    };
    for (const auto& c : cases) {
        TLabelText label(c.text, c.justification, c.horizontal, kTopLeft, 0, {1, 1}, 4);
        label.rect = c.box;
        EXPECT_EQ(label.GetTextRect(c.text), c.expected) << c.text << " " << c.justification << c.horizontal;
        EXPECT_EQ(label.FittingCharacters(std::string(c.text).size()), c.fitting) << c.text;
    }
}

TEST_F(TrendRecordTest, TextRectsArePlacedFromTheTopOrTheBottomOneLineThick)
{
    Open(kMono14);
    TTextRect horizontal(0, true, {100, 200}, 600, {1, 2}, 4);
    EXPECT_EQ(horizontal.rect, TRect(100, 200, 700, 520));
    horizontal.SetPositionFromBottom({100, 1000}, 600);
    EXPECT_EQ(horizontal.rect, TRect(100, 680, 700, 1000));
    horizontal.SetTextSize(3, 1);
    EXPECT_EQ(horizontal.rect, TRect(100, 680, 700, 840));
    TTextRect vertical(2, false, {100, 200}, 600, {1, 1}, 4);
    EXPECT_EQ(vertical.rect, TRect(100, 200, 260, 800));
    vertical.SetPositionFromBottom({100, 1000}, 600);
    EXPECT_EQ(vertical.rect, TRect(100, 400, 260, 1000));
}

TEST_F(TrendRecordTest, ScalesHaveFullHalfAndThreeQuarterTicksAndTheirSidesSizes)
{
    Open(kMono14);
    TScale scale(1, 10, 2, 6, 0);
    for (int i = 0; i <= 10; ++i) {
        const int expected = i == 0 || i == 10 ? 120 : i == 5 ? 90 : 60;
        EXPECT_EQ(scale.GetTickLength(i), expected) << i;
    }
    const TSize sizes[] = {{120, 400}, {400, 120}, {120, 400}, {400, 120}};
    for (int side = 0; side < 4; ++side) {
        scale.side = side;
        EXPECT_EQ(scale.GetSize(), sizes[side]) << side;
    }
}

TEST_F(TrendRecordTest, FrameAndScaleRecordsAsTheirLayoutsGiveThemOnBothModels)
{
    const struct {
        int panel;
        const char* frame;
        const char* scale;
    } cases[] = {
        // Colour: sunken 1, colour 5; scale colour 3, 10 divisions, side 1.
        {kColor5, "1F 8E 15 02 01 05 07 09 00 D5 00 34 00 16 01 01",
         "1F 8F 15 03 03 0A 01 07 0A 00 DA 00 14 00 06 01 01"},
        // Monochrome: the frame colour 0 is cut, the scale colour is 1.
        {kMono14, "1F 8E 15 01 01 07 09 00 5C 00 34 00 16 01 01",
         "1F 8F 15 03 01 0A 01 07 0A 00 61 00 14 00 06 01 01"},
    };
    for (const auto& c : cases) {
        Open(c.panel);
        // Not inside: the stored rectangle (10, 10)-(60, 30) grows by a pixel.
        TClrFrame frame(1, false, 1, 5);
        EXPECT_EQ(WrittenBy([&](RecordWriter& out) { frame.Write(out, {200, 200, 1200, 600}); }), c.frame);
        TScale scale(1, 10, 2, 6, 3);
        scale.x = 200;
        scale.y = 400;
        EXPECT_EQ(WrittenBy([&](RecordWriter& out) { scale.Write(out); }), c.scale);

        // Readers take the colour only; monochrome records hold none.
        TClrFrame readFrame(0, true, 2, 9);
        const Bytes frameBytes = HexVector(c.frame);
        RecordReader frameIn(frameBytes.data(), frameBytes.size());
        ASSERT_TRUE(readFrame.Read(frameIn));
        EXPECT_EQ(readFrame.color, c.panel == kColor5 ? 5 : 9);
        EXPECT_EQ(readFrame.style, 0);
        EXPECT_EQ(readFrame.width, 2);
        TScale readScale(0, 4, 1, 3, 7);
        const Bytes scaleBytes = HexVector(c.scale);
        RecordReader scaleIn(scaleBytes.data(), scaleBytes.size());
        ASSERT_TRUE(readScale.Read(scaleIn));
        EXPECT_EQ(readScale.color, c.panel == kColor5 ? 3 : 1);
        EXPECT_EQ(readScale.divisions, 4);
    }
}

TEST_F(TrendRecordTest, UnitFieldsOfDigitalOrMissingTagsAreEmptyAndStoredZeroWide)
{
    Open(kMono14);
    const struct {
        std::uint16_t tag;
        const char* code;
        const char* shown;
        const char* reference;
        int width;
    } cases[] = {
        {1, "UN", "bar", "A0001.UN,03", 3},
        {0x8001, "UN", "", "D0001.UN", 0},
        {9, "UN", "", "A0009.UN", 0},
        {1, "TG", "LEVEL", "A0001.TG,05", 5},
    };
    for (const auto& c : cases) {
        TPointText field(c.tag, c.code, 0, true, {200, 200}, 1200, {1, 1}, 4);
        EXPECT_EQ(field.GetDisplayText(), c.shown) << c.code << c.tag;
        Bytes written(200);
        RecordWriter out(written);
        ASSERT_TRUE(field.Write(out));
        written.resize(out.Written());
        PointElem back(TRect(0, 0, 80, 80), "", true);
        RecordReader in(written.data(), written.size());
        ASSERT_TRUE(back.ReadRecord(in));
        // A width of 0 is the display's default and is not stored.
        EXPECT_EQ(back.GetTagRef(), c.reference);
        EXPECT_EQ(back.GetWidth(), c.width);
    }
}

// --- Pens -------------------------------------------------------------------

TEST_F(TrendRecordTest, PenRecordsStoreLimitsInTheTagsRawForm)
{
    Open(kColor5);
    // The trend area (30, 16)-(80, 84) pixels, frequency 5, pen colour 3.
    const TRect area(600, 320, 1600, 1680);
    const struct {
        std::uint16_t tag;
        long double lower;
        long double upper;
        const char* record;
    } cases[] = {
        // Floating Point: the single-precision bits of -50.5 and 250.25.
        {2, -50.5L, 250.25L, "1F 94 57 01 05 02 02 00 02 19 03 07 1E 00 A0 00 32 00 44 08 00 00 4A C2 00 40 7A 43"},
        // Signed Word, 2 decimals: -1250 and 5675; trailing zeros cut.
        {3, -12.5L, 56.75L, "1F 94 57 01 05 02 03 00 02 19 03 07 1E 00 A0 00 32 00 44 06 1E FB FF FF 2B 16"},
        // Typed digits stay whole: 12.34 is 1234, not 1233.
        {3, 12.34L, 56.78L, "1F 94 57 01 05 02 03 00 02 19 03 07 1E 00 A0 00 32 00 44 06 D2 04 00 00 2E 16"},
        // A digital pen stores no limits.
        {0x8001, 0.0L, 100.0L, "1F 94 17 01 05 02 01 80 02 19 03 07 1E 00 A0 00 32 00 44"},
    };
    for (const auto& c : cases) {
        TTrendAttr pen(c.tag, 3);
        pen.SetLimits(c.lower, c.upper);
        EXPECT_EQ(WrittenBy([&](RecordWriter& out) { pen.Write(out, area, 5, 9); }), c.record) << c.tag;

        TTrendAttr back(c.tag, 2);
        const Bytes bytes = HexVector(c.record);
        RecordReader in(bytes.data(), bytes.size());
        TRect readArea;
        std::uint16_t frequency = 0;
        int trendFrame = 0;
        ASSERT_TRUE(back.Read(in, readArea, frequency, trendFrame)) << c.tag;
        EXPECT_EQ(readArea, area);
        EXPECT_EQ(frequency, 5);
        EXPECT_EQ(trendFrame, 9);
        EXPECT_EQ(back.color, 3);
        if (c.tag != 0x8001) {
            EXPECT_NEAR(static_cast<double>(back.lower), static_cast<double>(c.lower), 1e-6) << c.tag;
            EXPECT_NEAR(static_cast<double>(back.upper), static_cast<double>(c.upper), 1e-6) << c.tag;
        }
    }
}

TEST_F(TrendRecordTest, LimitsTextHasTheTagsDecimals)
{
    Open(kMono14);
    EXPECT_EQ(TTrendAttr(1, 2).GetLimitsText(), "0.00\\100.00");
    EXPECT_EQ(TTrendAttr(2, 2).GetLimitsText(), "0\\100");
    EXPECT_EQ(TTrendAttr(0x8001, 2).GetLimitsText(), "0\\100");
    TTrendAttr pen(1, 2);
    pen.ShowLimitsField(true);
    pen.SetLimits(-5.5L, 20.0L);
    EXPECT_EQ(pen.limitsField->text, "-5.50\\20.00");
}

TEST_F(TrendRecordTest, PreviewsAreTriangleWavesForAnalogAndSquareWavesForDigitalPens)
{
    Open(kMono14);
    const TRect r(0, 0, 1000, 400);
    // a = 180, low 380, high 20, half 500, slope 0.72.
    using Points = std::vector<TPoint>;
    const struct {
        std::uint16_t tag;
        int phase;
        Points points;
    } cases[] = {
        {1, 10, Points{{1000, 308}, {900, 380}, {400, 20}, {0, 308}}},
        {1, 70, Points{{0, 164}, {300, 380}, {800, 20}, {1000, 164}}},
        {1, 110, Points{{1000, 308}, {900, 380}, {400, 20}, {0, 308}}},
        {0x8001, 10, Points{{1000, 20}, {900, 20}, {900, 380}, {400, 380}, {400, 20}, {0, 20}}},
        {0x8001, 70, Points{{1000, 380}, {800, 380}, {800, 20}, {300, 20}, {300, 380}, {0, 380}}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TTrendAttr(c.tag, 2).GetPreviewPoints(r, 90, c.phase), c.points) << c.tag << " " << c.phase;
    EXPECT_TRUE(TTrendAttr(1, 2).GetPreviewPoints(TRect(0, 0, 0, 400), 90, 10).empty());
    EXPECT_TRUE(TTrendAttr(1, 2).GetPreviewPoints(TRect(100, 0, 0, 400), 90, 10).empty());
}

// --- The element record -----------------------------------------------------

// A recorder at (10, 10)-(110, 90) pixels on type 14 with one pen of
// analog tag 1 (trend area (30, 16)-(80, 84)) and nothing optional.
const std::string kMainFrame14 = "1F 8E 14 07 0A 00 21 00 64 00 50 01 02";
const std::string kTrendFrame14 = "1F 8E 14 07 1D 00 26 00 34 00 46 01 01";
const std::string kPen14 = "1F 94 57 01 01 02 01 00 02 10 11 07 1E 00 27 00 32 00 44 06 00 00 00 00 10 27";
const std::string kPlain14 = "1F 93 07 10 02 00 01 00 0A 00 21 00 6E 00 71 00 00 00 20 00 02 01 00 34 " +
                             kMainFrame14 + " " + kTrendFrame14 + " " + kPen14;

TEST_F(TrendRecordTest, AHandWrittenRecordIsReadAndWrittenBackByteForByte)
{
    Open(kMono14);
    auto recorder = ReadHex(kPlain14);
    EXPECT_EQ(recorder->GetRect(), TRect(200, 200, 2200, 1800));
    ASSERT_EQ(recorder->GetPenCount(), 1);
    EXPECT_EQ(recorder->GetPen(0).tag, 1);
    EXPECT_EQ(recorder->GetTrendArea(), TRect(600, 320, 1600, 1680));
    EXPECT_EQ(recorder->GetFrequency(), 1);
    EXPECT_EQ(HexOf(*recorder), kPlain14);

    // As a page of the project: loaded and saved again to the same bytes.
    SizeRectManager model(nullptr, true);
    const std::string page = "01 00 " + kPlain14 + " 00";
    EXPECT_EQ(RoundTrip(model, 1, page), page);
    ASSERT_EQ(model.GetElements().Count(), 1);
    EXPECT_NE(dynamic_cast<TTrendRecord*>(model.GetElements()[0]), nullptr);
}

TEST_F(TrendRecordTest, EverythingShownRoundTripsOnBothModelsWithItsCountsAndFlags)
{
    for (int panel : {kMono14, kColor5}) {
        Open(panel);
        TTrendRecord recorder({200, 200}, {4000, 3600});
        recorder.SetEditTag(1);
        recorder.AddPen(TTrendAttr(2, 2));
        recorder.AddPen(TTrendAttr(3, 2));
        recorder.AddPen(TTrendAttr(0x8001, 2));
        for (int pen = 0; pen < 4; ++pen) {
            ASSERT_TRUE(recorder.SelectPen(pen));
            for (int field = 0; field < 3; ++field)
                recorder.ShowPenField(field, true);
        }
        recorder.SetLabelText(0, "Tank");
        recorder.SetLabelText(1, "Time");
        recorder.SetLabelText(2, "Level");
        recorder.ShowXScale(true);
        recorder.ShowYScale(true);
        recorder.SetFrequency(60);
        const Bytes bytes = RecordOf(recorder);
        ASSERT_FALSE(bytes.empty()) << panel;
        // The header: 10 counted parts, 4 pens, every flag.
        EXPECT_EQ(Hex(Bytes(bytes.begin() + 3, bytes.begin() + 8)), "10 0A 00 04 00") << panel;
        EXPECT_EQ(Hex(Bytes(bytes.begin() + 18, bytes.begin() + 20)), "3F 00") << panel;

        // Read back, the parts settle on whole pixels; from then on the
        // record stays the same.
        TTrendRecord back;
        RecordReader in(bytes.data(), bytes.size());
        ASSERT_TRUE(back.ReadRecord(in)) << panel;
        EXPECT_EQ(in.Remaining(), 0u);
        EXPECT_EQ(back.GetPenCount(), 4);
        EXPECT_EQ(back.GetFrequency(), 60);
        EXPECT_EQ(back.GetLabelText(2), "Level");
        const Bytes settled = RecordOf(back);
        TTrendRecord again;
        RecordReader settledIn(settled.data(), settled.size());
        ASSERT_TRUE(again.ReadRecord(settledIn));
        EXPECT_EQ(Hex(RecordOf(again)), Hex(settled)) << panel;
        SizeRectManager model(nullptr, true);
        const std::string page = "02 00 " + Hex(settled) + " 00";
        EXPECT_EQ(RoundTrip(model, 2, page), page) << panel;
    }
}

TEST_F(TrendRecordTest, APlacedRecorderStoresAtItsFirstSaveWhatEveryLaterSaveStores)
{
    // Widths whose quarter and half are not whole pixels among them.
    const int widths[] = {161, 162, 163, 164, 120, 239, 240};
    for (int panel : {kMono14, kColor5}) {
        Open(panel);
        for (int width : widths) {
            for (bool fields : {false, true}) {
                TTrendRecord placed(kTopLeft, {width * kUnitsPerPixel, 80 * kUnitsPerPixel});
                placed.SetEditTag(1);
                for (int field = 0; field < 3; ++field)
                    placed.ShowPenField(field, fields);
                placed.ShowYScale(fields);
                const Bytes first = RecordOf(placed);
                TTrendRecord back;
                RecordReader in(first.data(), first.size());
                ASSERT_TRUE(back.ReadRecord(in)) << panel << " " << width;
                EXPECT_EQ(Hex(RecordOf(back)), Hex(first)) << "panel " << panel << ", width " << width;
                EXPECT_EQ(back.GetRect(), placed.GetRect()) << "panel " << panel << ", width " << width;
            }
        }
    }
}

TEST_F(TrendRecordTest, DamagedRecordsReadWhatTheyHoldAndStepOverRefusedPens)
{
    Open(kMono14);
    // The first tag 0: no pens; the rest of the parts are not pen records.
    auto none = ReadHex("1F 93 07 10 02 00 00 00 0A 00 21 00 6E 00 71 00 00 00 20 00 02 00 00 1A " + kMainFrame14 +
                        " " + kTrendFrame14);
    EXPECT_EQ(none->GetPenCount(), 0);
    // A new element's placement: a quarter in, half wide.
    EXPECT_EQ(none->GetTrendLeftOffset(), 500);
    EXPECT_EQ(none->GetTrendWidth(), 1000);
    EXPECT_EQ(Hex(RecordOf(*none)).substr(0, 59), "1F 93 05 10 02 00 00 00 0A 00 21 00 6E 00 71 00 00 00 20 00");

    // The same tag twice: one pen, and the second pen record is stepped over.
    auto twice = ReadHex("1F 93 07 10 02 00 02 00 0A 00 21 00 6E 00 71 00 00 00 20 00 04 01 00 01 00 4E " +
                         kMainFrame14 + " " + kTrendFrame14 + " " + kPen14 + " " + kPen14);
    EXPECT_EQ(twice->GetPenCount(), 1);
    EXPECT_EQ(twice->GetFrequency(), 1);
    EXPECT_EQ(HexOf(*twice), kPlain14);

    // Cut anywhere: refused, never a crash.
    const Bytes whole = HexVector(kPlain14);
    for (std::size_t n = 0; n < whole.size(); ++n) {
        TTrendRecord cut;
        RecordReader in(whole.data(), n);
        EXPECT_FALSE(cut.ReadRecord(in)) << n;
    }

    // A pen record of zero width and height is brought back by the layout.
    const std::string flat = "1F 94 17 01 01 02 01 00 02 10 11 07 1E 00 27 00 00 00 00";
    auto brought = ReadHex("1F 93 07 10 02 00 01 00 0A 00 21 00 6E 00 71 00 00 00 20 00 02 01 00 2D " +
                           kMainFrame14 + " " + kTrendFrame14 + " " + flat);
    EXPECT_GE(brought->GetTrendWidth(), 400);
    EXPECT_GE(brought->GetTrendArea().Height(), 400);
}

TEST_F(TrendRecordTest, TheLargestRecorderStoresEveryCharacterItShowsWithinItsRoom)
{
    Open(kColor10);
    // Tags of 40 decimals make limits texts longer than their fields: each
    // field holds what fits, 71 characters. The title is as long as the
    // profile gives one.
    for (int number : {4, 5, 6, 7})
        StoreAnalog(number, ("DEEP" + std::to_string(number)).c_str(), 3, 40, "units");
    TTrendRecord recorder({0, 200}, {800, 9000});
    recorder.SnapToGrid(5, {12000, 0});
    recorder.SetEditTag(4);
    for (std::uint16_t tag : {5, 6, 7})
        recorder.AddPen(TTrendAttr(tag, 2));
    for (int pen = 0; pen < 4; ++pen) {
        recorder.SelectPen(pen);
        for (int field = 0; field < 3; ++field)
            recorder.ShowPenField(field, true);
        recorder.SetCurrentPenLimits(-95000000.5L, 95000000.5L);
    }
    recorder.SetLabelText(0, std::string(79, 'W'));
    recorder.SetLabelText(1, std::string(32, 'W'));
    recorder.SetLabelText(2, std::string(32, 'W'));
    recorder.ShowXScale(true);
    recorder.ShowYScale(true);
    // The parts fill most of their room, and the record holds them whole:
    // read back, every field shows what it showed.
    const Bytes bytes = RecordOf(recorder);
    ASSERT_FALSE(bytes.empty());
    EXPECT_GT(bytes.size(), 900u);
    TTrendRecord back;
    RecordReader in(bytes.data(), bytes.size());
    ASSERT_TRUE(back.ReadRecord(in));
    EXPECT_EQ(back.GetLabelText(0), std::string(32, 'W'));  // a stored label holds what a label may
    ASSERT_EQ(back.GetPenCount(), 4);
    for (int pen = 0; pen < 4; ++pen) {
        EXPECT_TRUE(back.GetPen(pen).tagField && back.GetPen(pen).limitsField && back.GetPen(pen).unitField);
    }

    // A writer with less room than the record fails.
    Bytes small(bytes.size() - 1, 0xEE);
    RecordWriter writer(small);
    EXPECT_FALSE(recorder.WriteRecord(writer));
    EXPECT_TRUE(writer.Failed());
}

// --- Operations -------------------------------------------------------------

TEST_F(TrendRecordTest, AddPenRefusesAFifthAndGivesTheSmallestFreeColour)
{
    Open(kMono14);
    TTrendRecord recorder;
    EXPECT_TRUE(recorder.AddPen(TTrendAttr(1, 2)));
    recorder.SetColor(TTrendRecord::kPenColor, 3);
    const struct {
        std::uint16_t tag;
        bool result;
        int count;
        int color;
    } steps[] = {
        {1, true, 1, 3},       // the same tag again: not added
        {2, true, 2, 2},       // colour 2 is free
        {3, true, 3, 4},
        {0x8001, true, 4, 5},
        {0x8002, false, 4, 5},  // a fifth
    };
    for (const auto& s : steps) {
        EXPECT_EQ(recorder.AddPen(TTrendAttr(s.tag, 7)), s.result) << s.tag;
        EXPECT_EQ(recorder.GetPenCount(), s.count) << s.tag;
        EXPECT_EQ(recorder.GetPen(recorder.GetPenCount() - 1).color, s.color) << s.tag;
    }
}

TEST_F(TrendRecordTest, NoTagLeavesThePensSoTheyAreStored)
{
    // A dialog over a project without tags hands back tag 0: the pen, its
    // frequency and its fields must survive the save.
    Open(kMono14);
    TTrendRecord recorder({200, 200}, {2200, 2000});
    recorder.SetFrequency(5);
    recorder.SetEditTag(0);
    ASSERT_EQ(recorder.GetPenCount(), 1);
    EXPECT_EQ(recorder.GetPen(0).tag, 1);
    EXPECT_FALSE(recorder.AddPen(TTrendAttr(0, 2)));
    const Bytes bytes = RecordOf(recorder);
    TTrendRecord back;
    RecordReader in(bytes.data(), bytes.size());
    ASSERT_TRUE(back.ReadRecord(in));
    EXPECT_EQ(back.GetPenCount(), 1);
    EXPECT_EQ(back.GetFrequency(), 5);
}

TEST_F(TrendRecordTest, ResizingTheTrendAreaStaysWithinItsLimits)
{
    Open(kColor10);
    // 12000 wide: room for the widest area.
    TTrendRecord wide({200, 200}, {12200, 4200});
    EXPECT_EQ(wide.GetTrendWidth(), 4800);
    EXPECT_TRUE(wide.IsTrendAreaAtMaximum());
    for (int i = 0; i < 40; ++i) {
        wide.ResizeTrendArea(-200);
        EXPECT_GE(wide.GetTrendWidth(), 420);
    }
    EXPECT_EQ(wide.GetTrendWidth(), 420);
    EXPECT_TRUE(wide.IsTrendAreaAtMinimum());
    for (int i = 0; i < 60; ++i) {
        wide.ResizeTrendArea(+200);
        EXPECT_LE(wide.GetTrendWidth(), 4800);
    }
    EXPECT_EQ(wide.GetTrendWidth(), 4800);

    // A narrow recorder: growing stops at the free room on the right.
    TTrendRecord narrow({200, 200}, {2200, 2200});
    for (int i = 0; i < 20; ++i)
        narrow.ResizeTrendArea(+40);
    const TRect area = narrow.GetTrendArea();
    EXPECT_LE(area.right, narrow.right - 120);
    EXPECT_TRUE(narrow.IsTrendAreaAtMaximum());
    EXPECT_FALSE(narrow.IsTrendAreaAtMinimum());
}

TEST_F(TrendRecordTest, LayoutKeepsTheTrendAreaWithinItsBoundsAndGrowsTheElement)
{
    Open(kColor10);
    // A recorder drawn smaller than 800 x 1120 is enlarged.
    TTrendRecord small({1000, 1000}, {1200, 1100});
    EXPECT_GE(small.Width(), 800);
    EXPECT_GE(small.Height(), 1120);

    // With an X scale of 10 divisions the width is a multiple of 200.
    TTrendRecord scaled({200, 200}, {6200, 4200});
    scaled.ShowXScale(true);
    for (int step : {-40, -200, +40, +40, +200, -40}) {
        scaled.ResizeTrendArea(step);
        EXPECT_EQ(scaled.GetTrendWidth() % 200, 0) << scaled.GetTrendWidth();
    }

    // Taller than 5080: cut.
    TTrendRecord tall({200, 200}, {6200, 9000});
    EXPECT_EQ(tall.GetTrendArea().Height(), 5080);
    tall.ShowXScale(true);
    EXPECT_EQ(tall.GetXScale()->y, tall.GetTrendArea().bottom);

    // A title, an X label and an X scale leave less than 400: the element grows.
    TTrendRecord low({200, 200}, {4200, 1320});
    const int before = low.bottom;
    low.SetLabelText(0, "Title");
    low.SetLabelText(1, "Time");
    low.ShowXScale(true);
    low.SetTextSize(0, 1, 4);
    EXPECT_GE(low.GetTrendArea().Height(), 400);
    EXPECT_GT(low.bottom, before);

    // Left-column fields of an offset of 200 or less hold no characters.
    TTrendRecord left({200, 200}, {1000, 2200});
    left.ShowPenField(0, true);
    ASSERT_LE(left.GetTrendLeftOffset(), 200);
    const TFramePoint& field = *left.GetPen(0).tagField;
    EXPECT_EQ(field.FittingCharacters(field.GetDisplayText().size()), 0);
}

TEST_F(TrendRecordTest, DraggingAHandleKeepsTheTrendAreaInPlace)
{
    Open(kColor10);
    TTrendRecord recorder({2200, 200}, {8200, 4200});
    const TRect area = recorder.GetTrendArea();
    ASSERT_EQ(area, TRect(3700, 320, 6700, 4080));
    // The left edge 1000 further left: the area stays.
    recorder.SnapToGrid(3, {-1000, 0});
    EXPECT_EQ(recorder.left, 1200);
    EXPECT_EQ(recorder.GetTrendArea().left, 3700);
    // The right edge moved to 100 units from the area: the area moves with it.
    recorder.SnapToGrid(5, {-1400, 0});
    EXPECT_EQ(recorder.GetTrendArea().left, 2300);
    // A right edge far from the area leaves the offset.
    recorder.SnapToGrid(5, {2000, 0});
    EXPECT_EQ(recorder.GetTrendArea().left, 2300);
    // The left edge past the area: the offset stays at 120.
    recorder.SnapToGrid(3, {1500, 0});
    EXPECT_EQ(recorder.GetTrendLeftOffset(), 120);
}

TEST_F(TrendRecordTest, AnimationStepsByFiveAndWraps)
{
    Open(kMono14);
    TTrendRecord recorder({200, 200}, {2200, 2000});
    int expected = 0;
    for (int i = 0; i < 25; ++i) {
        EXPECT_EQ(recorder.AnimateStep(), recorder.GetTrendArea());
        expected = expected + 5 > 99 ? 0 : expected + 5;
        EXPECT_EQ(recorder.GetAnimationStep(), expected) << i;
    }
    EXPECT_EQ(recorder.GetAnimationStep(), 25);
    recorder.StopAnimation();
    EXPECT_EQ(recorder.GetAnimationStep(), 0);
}

TEST_F(TrendRecordTest, TextSizesStayBetweenOneAndSix)
{
    Open(kColor10);
    TTrendRecord recorder({200, 200}, {6200, 4200});
    EXPECT_EQ(recorder.GetTextSize(0), TSize(1, 1));  // absent
    recorder.SetLabelText(0, "Title");
    for (int i = 0; i < 8; ++i)
        recorder.ChangeTextSize(0, true, true);
    EXPECT_EQ(recorder.GetTextSize(0), TSize(6, 1));
    for (int i = 0; i < 8; ++i)
        recorder.ChangeTextSize(0, false, false);
    EXPECT_EQ(recorder.GetTextSize(0), TSize(6, 1));
    recorder.ChangeTextSize(0, false, true);
    EXPECT_EQ(recorder.GetTextSize(0), TSize(6, 2));
}

TEST_F(TrendRecordTest, DescribeListsPensFramesLabelsAndScales)
{
    const struct {
        int panel;
        std::vector<std::string> lines;
    } cases[] = {
        {kColor5,
         {"Point tag: LEVEL; Freq: 5; color: yellow; scale limits: 0.00\\100.00",
          "Point tag: DOOR; Freq: 5; color: red", "Colors: main frame: gray; trend frame: gray",
          "Title: Tank; size 1/1; colors blue/gray", "X scale color: black; y scale color: black", ""}},
        {kMono14,
         {"Point tag: LEVEL; Freq: 5; scale limits: 0.00\\100.00", "Point tag: DOOR; Freq: 5",
          "Title: Tank; size 1/1", ""}},
    };
    for (const auto& c : cases) {
        Open(c.panel);
        TTrendRecord recorder({200, 200}, {4200, 3000});
        recorder.AddPen(TTrendAttr(0x8001, 2));
        recorder.SetFrequency(5);
        recorder.SetLabelText(0, "Tank");
        recorder.ShowXScale(true);
        recorder.ShowYScale(true);
        ReportLines lines;
        recorder.Describe(3, lines, 0);
        ASSERT_FALSE(lines.empty());
        EXPECT_NE(lines[0].find("3. Trend record: left"), std::string::npos) << lines[0];
        EXPECT_EQ(ReportLines(lines.begin() + 1, lines.end()), c.lines) << c.panel;
    }
}

TEST_F(TrendRecordTest, SetDefaultStoresTheProfileKeysAndANewRecorderTakesThem)
{
    Open(kColor5);
    TTrendRecord recorder({200, 200}, {4200, 3000});
    recorder.SetLabelText(1, "Time");
    recorder.SetColor(TTrendRecord::kXLabelTextColor, 3);
    recorder.SetColor(TTrendRecord::kMainFrameColor, 12);
    recorder.ShowXScale(true);
    recorder.SetColor(TTrendRecord::kXScaleColor, 5);
    recorder.SaveDefaults();

    const auto key = [](const char* name) {
        char text[100] = {};
        GetPrivateProfileString("TRENDRECORD", name, "(none)", text, sizeof text, "PLINTVLR.INI");
        return std::string(text);
    };
    EXPECT_EQ(key("Title"), "");
    EXPECT_EQ(key("Title text"), "(none)");  // no title: no colours
    EXPECT_EQ(key("X label"), "Time");
    EXPECT_EQ(key("X label text"), "03");
    EXPECT_EQ(key("X label frame"), "09");
    EXPECT_EQ(key("Main frame"), "12");
    EXPECT_EQ(key("Trend frame"), "09");
    EXPECT_EQ(key("X scale"), "05");
    EXPECT_EQ(key("Y scale"), "-1");

    TTrendRecord next({200, 200}, {4200, 3000});
    EXPECT_EQ(next.GetLabelText(1), "Time");
    int color = 0;
    ASSERT_TRUE(next.GetColor(TTrendRecord::kXLabelTextColor, color));
    EXPECT_EQ(color, 3);
    ASSERT_TRUE(next.GetColor(TTrendRecord::kMainFrameColor, color));
    EXPECT_EQ(color, 12);
    ASSERT_TRUE(next.HasXScale());
    EXPECT_FALSE(next.HasYScale());

    // Values that are no palette colour take the key's default.
    WritePrivateProfileString("TRENDRECORD", "Main frame", "16", "PLINTVLR.INI");
    WritePrivateProfileString("TRENDRECORD", "X scale", "-2", "PLINTVLR.INI");
    WritePrivateProfileString("TRENDRECORD", "X label text", "99", "PLINTVLR.INI");
    TTrendRecord guarded({200, 200}, {4200, 3000});
    ASSERT_TRUE(guarded.GetColor(TTrendRecord::kMainFrameColor, color));
    EXPECT_EQ(color, 9);
    EXPECT_FALSE(guarded.HasXScale());
    ASSERT_TRUE(guarded.GetColor(TTrendRecord::kXLabelTextColor, color));
    EXPECT_EQ(color, 4);
}

}  // namespace
