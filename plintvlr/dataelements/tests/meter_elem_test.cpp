// The bar meter and its scale without windows: the tick layout, the record
// against bytes written out by hand, the parts of every option on both panel
// kinds, the stored limits, the alarm zones and their colours, the value
// text, the page report, the profile defaults and damaged records.

#include "plintvlr/dataelements/meter_elem.h"
#include "plintvlr/dataelements/ruler_rect.h"
#include "plintvlr/dataelements/meter_string_ids.h"
#include "plintvlr/elements/element_kind.h"
#include "plintvlr/db/atag.h"
#include "plintvlr/db/atag_registry.h"
#include "plintvlr/db/plc_address_tables.h"
#include "plintvlr/pageedit/tests/page_test_util.h"
#include "platform/base/profile.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/tests/gdi_test_util.h"
#include "plintvlr/elements/palette.h"

#include <gtest/gtest.h>

#include <QDir>

#include <cfloat>
#include <functional>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

namespace {

// Address bytes shared by every tag the fixture writes, passed to SetAddress with a length of 4
// and the register address kind.
const std::uint8_t kRegister12[] = {0x0C, 0, 0, 0};

// --- The scale's ticks --------------------------------------------------------

TEST(RulerTicks, LayoutByHeightAndFont)
{
    using Ticks = RulerRect::Ticks;
    // Each row pairs a height in pixels (h) and a font cell height (c) with the expected first
    // tick, spacing and interval count; the trailing comments trace the remainder arithmetic
    // behind each row.
    const struct {
        int h;
        int c;
        Ticks ticks;
    } cases[] = {
        {100, 8, {40, 240, 8}},  // half 4, n 92, r 4: half 2, span 96
        {23, 8, {60, 80, 4}},    // n 15: 4 intervals (r 1, half 3, span 17)
        {24, 8, {0, 60, 8}},     // n 16: 8 intervals, even: half 0
        {100, 6, {40, 240, 8}},  // n 94, r 2: half 3 - 1
        {102, 6, {0, 240, 8}},   // n 96 divides: half 3 - 4 would be -1
        {100, 14, {120, 220, 8}},  // half 7, n 86, r 2: half 6, span 88
        {0, 8, {40, 0, 4}},      // below the smallest height: n -8, r 4
        {3, 8, {60, 0, 4}},      // n -5: remainder 3, not -1
    };
    // The streamed h and c name the failing row, because the table rows carry no labels.
    for (const auto& c : cases)
        EXPECT_EQ(RulerRect::TickLayout(c.h, c.c), c.ticks) << "h " << c.h << ", c " << c.c;
    // Sweeps every height from -5 to 200 pixels for several cell heights, including heights that
    // give negative or tiny spans. It checks only invariants: the first tick and the spacing never
    // go negative.
    for (int c : {6, 7, 8, 9, 12, 14}) {
        for (int h = -5; h <= 200; ++h) {
            const Ticks t = RulerRect::TickLayout(h, c);
            ASSERT_GE(t.first, 0) << "h " << h << ", c " << c;
            ASSERT_GE(t.spacing, 0) << "h " << h << ", c " << c;
            // The fit check runs only once the height reaches one cell. Below that, the table rows
            // show a nonzero first tick with a zero span, so the last tick could fall outside.
            if (h >= c) {
                // The last tick, at first + intervals × spacing in page units, must stay within
                // the rectangle's height converted from pixels to page units.
                ASSERT_LE(t.first + t.intervals * t.spacing, h * kUnitsPerPixel) << "h " << h << ", c " << c;
            }
        }
    }
}

// --- Limits and zones ---------------------------------------------------------

std::uint32_t FloatBits(float f)
{
    // memcpy copies the float's bit pattern into an integer without breaking aliasing rules. The
    // result is the raw form in which a float tag's limits are stored.
    std::uint32_t bits = 0;
    std::memcpy(&bits, &f, sizeof bits);
    return bits;
}

// Raw limits are the value scaled by 10^decimals and truncated toward zero, then clamped to the
// data type's range. For example, -3.25 with 1 decimal gives -32.5, which becomes -32. Float types
// clamp to ±FLT_MAX instead. A decimals count of 255 must not overflow the scaling; the unsigned
// dword row still saturates to 0xFFFFFFFF.
TEST(MeterLimits, StoredByDataTypeAndDecimalsSaturating)
{
    const struct {
        int type;
        int decimals;
        long double value;
        std::uint32_t raw;
    } cases[] = {
        {kTypeUnsignedWord, 2, 12.5L, 1250},
        {kTypeUnsignedWord, 2, 0, 0},
        {kTypeSignedWord, 1, -3.25L, static_cast<std::uint32_t>(-32)},  // truncated toward zero
        {kTypeSignedDword, 2, 0.29L, 29},                                // a read-back limit stays itself
        {kTypeUnsignedWord, 0, -5, 0},
        {kTypeUnsignedDword, 0, 4294967295.0L, 0xFFFFFFFFu},
        {kTypeUnsignedDword, 0, 5e9L, 0xFFFFFFFFu},
        {kTypeSignedDword, 0, 4294967295.0L, 0x7FFFFFFFu},
        {kTypeSignedWord, 0, -3e10L, 0x80000000u},
        {kTypeUnsignedDword, 255, 1e30L, 0xFFFFFFFFu},
        {kTypeFloat, 2, 12.5L, FloatBits(12.5f)},
        {kTypeFloat, 0, 1e30L, FloatBits(1e30f)},
        {kTypeFloat, 0, -1e40L, FloatBits(-FLT_MAX)},
    };
    // The streamed context converts the long double to double, since that is the type the stream
    // prints.
    for (const auto& c : cases)
        EXPECT_EQ(MeterElem::EncodeLimit(c.value, c.type, c.decimals), c.raw)
            << "type " << c.type << ", decimals " << c.decimals << ", value " << static_cast<double>(c.value);
    // The same raw bits decode by data type: 0xFFFFFFFF is 4294967295 as an unsigned dword but -1
    // as a signed one.
    EXPECT_EQ(MeterElem::DecodeLimit(0xFFFFFFFFu, kTypeUnsignedDword, 0), 4294967295.0L);
    EXPECT_EQ(MeterElem::DecodeLimit(0xFFFFFFFFu, kTypeSignedDword, 0), -1.0L);
    EXPECT_EQ(MeterElem::DecodeLimit(1250, kTypeUnsignedWord, 2), 12.5L);
    // Decimals do not scale a float tag's value; its bits are read back as the float itself.
    EXPECT_EQ(MeterElem::DecodeLimit(FloatBits(12.5f), kTypeFloat, 2), 12.5L);
}

// ZoneHeights maps the two alarm limits onto a bar of the given height, measured from the scale's
// low end, and clamps each result to 0..height. Example: limits 25 and 75 on a 0..100 scale over
// 1000 units give 250 and 750. A zero range gives 0 rather than a division by zero.
TEST(MeterZones, HeightsClampedToTheBar)
{
    const struct {
        const char* name;
        long double low, high, lowerAlarm, upperAlarm;
        int lower, upper;
    } cases[] = {
        {"inside", 0, 100, 25, 75, 250, 750},
        {"range 0", 50, 50, 25, 75, 0, 0},
        {"outside the scale", 0, 100, -50, 150, 0, 1000},
        {"far above, a float tag", 0, 100, 1e30L, 1e30L, 1000, 1000},
        {"far below", 0, 100, -1e30L, -1e30L, 0, 0},
        {"lower above upper", 0, 100, 80, 20, 200, 200},
        {"equal to the scale", 0, 100, 0, 100, 0, 1000},
        {"truncated", 0, 3, 1, 2, 333, 666},
    };
    // TSize carries the lower and upper zone heights as its cx and cy.
    for (const auto& c : cases)
        EXPECT_EQ(MeterElem::ZoneHeights(c.low, c.high, c.lowerAlarm, c.upperAlarm, 1000), TSize(c.lower, c.upper))
            << c.name;
}

// --- Meters in a project ------------------------------------------------------

class MeterTest : public PageFixture {
protected:
    // Each panel type opens under its own name, for example "METER14", so the loops over both
    // kinds each start from a fresh panel.
    void OpenPanel(int type) { Open(type, "METER" + std::to_string(type)); }

    // An analog tag with an internal range and, unless its alarm type is 0,
    // alarm limits (raw values as stored).
    void AddTag(int number, const std::string& name, int dataType, int decimals, std::int32_t low, std::int32_t high,
                char alarmType = 0, std::int32_t lowerAlarm = 0, std::int32_t upperAlarm = 0,
                const std::string& units = "")
    {
        // The tag must be registered by name first, so that its record is written under the number
        // the registry gave it.
        Name(number, name);
        atag tag;
        tag.SetName(name);
        tag.SetAddress(0, kRegister12, 4, kAddressRegister);
        tag.SetDataType(static_cast<std::uint8_t>(dataType));
        tag.SetDecimals(static_cast<std::uint8_t>(decimals));
        tag.SetUnits(units);
        tag.SetFlag(kAtagScaling);
        tag.SetScaling(kScalingLinear);
        // The same high and low are passed twice, so the tag's scaled range equals its internal
        // range; the arguments take high before low.
        tag.SetScaleRange(high, low, high, low);
        // A zero alarm type leaves the alarm flag and limits unset, which the no-alarm tests rely
        // on.
        if (alarmType) {
            tag.SetFlag(kAtagAlarm);
            tag.SetAlarmType(static_cast<std::uint8_t>(alarmType));
            // The upper limit comes first in this call, the reverse of this helper's own parameter
            // order.
            tag.SetAlarmLimits(upperAlarm, lowerAlarm);
        }
        // Writes the tag record under the number that Name checked, so MeterElem::SetTag can find
        // it.
        ASSERT_TRUE(tag.Write(static_cast<std::uint32_t>(number)));
    }
    void AddFloatTag(int number, const std::string& name, float low, float high)
    {
        // Float tags take no decimals: their limits are stored as float bits, not scaled integers.
        Name(number, name);
        atag tag;
        tag.SetName(name);
        tag.SetAddress(0, kRegister12, 4, kAddressRegister);
        tag.SetDataType(kTypeFloat);
        tag.SetFlag(kAtagScaling);
        tag.SetScaling(kScalingLinear);
        tag.SetScaleRange(high, low, high, low);
        ASSERT_TRUE(tag.Write(static_cast<std::uint32_t>(number)));
    }

    // The registry gives the number, which must be the one asked for.
    void Name(int number, const std::string& name)
    {
        std::uint32_t id = 0;
        // The registry hands out numbers in order, so each test must add its tags in the order 1,
        // 2, 3 and so on, and must close the database before reusing a number.
        ASSERT_TRUE(Db().GetAnalogRegistry()->Add(name, id));
        ASSERT_EQ(id, static_cast<std::uint32_t>(number));
    }

    // An empty record means writing failed, so the EXPECT flags it while the bytes are still
    // returned for comparison.
    static Bytes Record(const MeterElem& meter)
    {
        Bytes bytes = RecordOf(meter);
        EXPECT_FALSE(bytes.empty());
        return bytes;
    }
    // Reading must succeed and must consume every byte. A record that reads but leaves bytes
    // unread counts as a failure here.
    static std::unique_ptr<MeterElem> ReadMeter(const Bytes& bytes)
    {
        auto meter = std::make_unique<MeterElem>();
        RecordReader in(bytes.data(), bytes.size());
        // The record is streamed as hex so that a failure shows exactly which bytes were given.
        EXPECT_TRUE(meter->ReadRecord(in)) << Hex(bytes);
        EXPECT_EQ(in.Remaining(), 0u) << Hex(bytes);
        return meter;
    }
    // The header's u16 number i.
    static int HeaderWord(const Bytes& record, int i)
    {
        // 1F 91, the presence byte, the length 16, then the header.
        return record.at(4 + 2 * i) | record.at(5 + 2 * i) << 8;
    }
    static int CountOf(const std::string& hex, const std::string& piece)
    {
        int n = 0;
        // Each search resumes one character past the last match, so overlapping occurrences are
        // counted as well.
        for (std::size_t at = hex.find(piece); at != std::string::npos; at = hex.find(piece, at + 1))
            ++n;
        return n;
    }

    // A meter with every part shown on tag 1.
    std::unique_ptr<MeterElem> FullMeter(const TRect& rect)
    {
        // Binds the meter to tag 1. Tests that add no tag still get a meter, reading as "no tag"
        // like the plain record does.
        auto meter = std::make_unique<MeterElem>(rect.TopLeft(), rect.BottomRight());
        meter->SetTag(1);
        meter->SetTitle("TANK");
        // Title, tag name, value and unit are switched on together; the scale, limits and alarm
        // bar have their own switches below.
        for (int part : {MeterElem::kPartTagName, MeterElem::kPartValue, MeterElem::kPartUnit})
            meter->ShowPart(part, true);
        meter->ShowScale(true);
        meter->ShowPart(MeterElem::kPartLimits, true);
        meter->ShowAlarmBar(true);
        return meter;
    }
};

// Type 14 (240 x 112 pixels, origin 11, font 0 6 x 8), no tags: a meter of
// (10, 20) - (70, 100) pixels with no optional part. Its layout: scale
// rectangle 73 pixels high, first tick 0, spacing 9; the bar 6 pixels wide,
// centred by 21 pixels, 69 high.
const char* kPlainMeter =
    "1F 91 07 10 03 00 01 00 0A 00 17 00 46 00 67 00 00 00 00 00 02 01 00 31 "
    "1F 8E 14 07 0A 00 17 00 3C 00 50 01 02 "                          // outer frame
    "1F 8E 14 07 23 00 1B 00 0A 00 49 01 02 "                          // bar frame
    "1F 90 17 02 10 11 02 01 00 07 25 00 1D 00 06 00 45 05 00 00 00 00 64";  // bar, 0 .. 100

// A meter read from hand-written bytes must keep its pixel geometry scaled by 20: pixel (10, 20)
// becomes page unit (200, 400). It must also write the same bytes back.
TEST_F(MeterTest, PlainRecordWrittenByHandReadsAndWritesBack)
{
    OpenPanel(14);
    // The layout in kPlainMeter's comment depends on a 6 × 8 cell for font 0, so that cell is
    // checked first.
    ASSERT_EQ(GetFontSize(0), TSize(6, 8));
    const Bytes bytes = Parse(kPlainMeter);
    auto meter = ReadMeter(bytes);
    EXPECT_EQ(meter->GetRect(), TRect(200, 400, 1400, 2000));
    EXPECT_EQ(meter->GetBarWidth(), 6);
    EXPECT_EQ(meter->GetTagLabel().GetText(), "no tag");
    EXPECT_EQ(Hex(Record(*meter)), Hex(bytes));

    // Placed with the tool, the same meter writes the same record.
    MeterElem placed({200, 400}, {1400, 2000});
    // A meter built by the constructor with the same rectangle must match the hand-written bytes.
    // This shows the defaults equal the record's contents.
    EXPECT_EQ(Hex(Record(placed)), Hex(bytes));

    // On the page, through the page record.
    SizeRectManager model(nullptr, true);
    // The page record wraps the element's bytes between a header and a terminator, as given by
    // Join. RoundTrip must return them unchanged.
    const std::string page = Join({"01 00", kPlainMeter, "00"});
    EXPECT_EQ(RoundTrip(model, 1, page), page);
    ASSERT_EQ(model.GetElements().Count(), 1);
    EXPECT_EQ(model.GetElements()[0]->GetTypeName(), "tlmeter");
}

TEST_F(MeterTest, EveryPartOnBothPanelKinds)
{
    // Both panel kinds are covered: 14 draws in monochrome, while 5 also writes colour fields and
    // needs a taller rectangle to fit every part.
    for (int type : {14, 5}) {
        SCOPED_TRACE("panel type " + std::to_string(type));
        OpenPanel(type);
        // Alarm 'b' (taken as 'B') inside the scale: all three zones.
        AddTag(1, "LEVEL", kTypeUnsignedWord, 2, 0, 1250, 'b', 250, 1000, "m3");
        auto meter = FullMeter(type == 5 ? TRect(200, 100, 4000, 4200) : TRect(200, 100, 3000, 2200));
        // A lowercase alarm type from the tag is taken as its uppercase form.
        EXPECT_EQ(meter->GetAlarmType(), 'B');
        EXPECT_EQ(meter->GetLowerLimit(), 0);
        // The upper limit is the tag's raw 1250 divided by 10^2 decimals.
        EXPECT_EQ(meter->GetUpperLimit(), 12.5L);
        ASSERT_TRUE(meter->GetScale().HasMiddleLabel());
        const Bytes record = Record(*meter);
        // Header word 0 of the full meter is the same on both kinds; the largest-meter test
        // expects the same value.
        EXPECT_EQ(HeaderWord(record, 0), 19);
        // Header word 7 holds the part and zone flags. 0x7FF means every flag bit written by the
        // full meter is set.
        EXPECT_EQ(HeaderWord(record, 7), 0x7FF);
        const std::string hex = Hex(record);
        // The limits as integers scaled by the 2 decimals: 0 and 1250.
        EXPECT_NE(hex.find("1F 90 17"), std::string::npos);
        EXPECT_NE(hex.find("06 00 00 00 00 E2 04"), std::string::npos) << hex;
        if (type == 14) {
            // Monochrome bar and value colours.
            EXPECT_EQ(CountOf(hex, "02 10 11"), 2) << hex;
        }
        // Read back, it writes the same record, and so does its copy.
        auto read = ReadMeter(record);
        EXPECT_EQ(Hex(Record(*read)), hex);
        EXPECT_EQ(read->GetRect(), meter->GetRect());
        EXPECT_EQ(read->GetTitle(), "TANK");
        for (int part = MeterElem::kPartTitle; part <= MeterElem::kPartLimits; ++part)
            EXPECT_TRUE(read->IsPartShown(part)) << part;
        // Clone returns a base pointer, so it is cast to the meter to reuse Record.
        EXPECT_EQ(Hex(Record(static_cast<const MeterElem&>(*read->Clone()))), hex);

        // Through the page record.
        SizeRectManager model(nullptr, true);
        const std::string page = Join({"01 00", hex, "00"});
        EXPECT_EQ(RoundTrip(model, 1, page), page);
        // Closing the database lets the next iteration's registry number LEVEL as 1 again, which
        // Name asserts.
        Db().Close();
    }
}

TEST_F(MeterTest, NoAlarmsGiveNoLowerZoneAndAnUpperOneOnColourOnly)
{
    for (int type : {14, 5}) {
        SCOPED_TRACE("panel type " + std::to_string(type));
        OpenPanel(type);
        AddTag(1, "FLOW", kTypeSignedWord, 0, -100, 100);
        auto meter = FullMeter({200, 100, 3000, 2200});
        EXPECT_EQ(meter->GetAlarmType(), 0);
        // With no alarm type, the whole bar is one upper zone and the lower zone is empty.
        const int h = meter->GetBarArea().Height();
        EXPECT_EQ(meter->GetLowerZoneHeight(), 0);
        EXPECT_EQ(meter->GetUpperZoneHeight(), h);
        const TRect alarm = meter->GetAlarmFrame().GetInnerRect();
        // On panel type 5 the alarm frame's inner area is 40 page units (2 pixels) taller than the
        // bar area. On type 14 it is the same height.
        EXPECT_EQ(alarm.Height(), type == 5 ? h + 40 : h);
        const int flags = HeaderWord(Record(*meter), 7);
        EXPECT_EQ(flags & MeterElem::kFlagLowerZone, 0);
        EXPECT_EQ(flags & MeterElem::kFlagMiddleZone, MeterElem::kFlagMiddleZone);
        // The upper-zone flag is written only on the colour kind; the middle-zone flag is written
        // on both.
        EXPECT_EQ(flags & MeterElem::kFlagUpperZone, type == 5 ? MeterElem::kFlagUpperZone : 0);
        Db().Close();
    }
}

TEST_F(MeterTest, FloatTagStoresItsLimitsAsFloats)
{
    OpenPanel(14);
    // The upper limit of 1e30 lies far beyond any integer type, so only float storage can hold it.
    AddFloatTag(1, "TEMP", -40.5f, 1e30f);
    MeterElem meter({200, 100}, {3000, 2200});
    meter.SetTag(1);
    // Comparing with the float value widened to long double checks that no rounding passed through
    // double or an integer.
    EXPECT_EQ(meter.GetUpperLimit(), static_cast<long double>(1e30f));
    const std::string hex = Hex(Record(meter));
    // Formats a float's bits as four little-endian hex bytes, lowest byte first, matching the
    // record's byte order.
    const auto bits = [](float f) {
        char text[16];
        const std::uint32_t b = FloatBits(f);
        std::snprintf(text, sizeof text, "%02X %02X %02X %02X", b & 0xFF, b >> 8 & 0xFF, b >> 16 & 0xFF, b >> 24);
        return std::string(text);
    };
    EXPECT_NE(hex.find("08 " + bits(-40.5f) + " " + bits(1e30f)), std::string::npos) << hex;
    // No alarms: the zones span the scale; the limit far above fits.
    EXPECT_EQ(meter.GetUpperZoneHeight(), meter.GetBarArea().Height());
    // Parse turns the hex text back into bytes, so this reads the very record that was checked
    // above.
    auto read = ReadMeter(Parse(hex));
    EXPECT_EQ(read->GetUpperLimit(), meter.GetUpperLimit());
    EXPECT_EQ(read->GetLowerLimit(), -40.5L);
}

TEST_F(MeterTest, ZoneColoursByAlarmTypeAndBackAfterReading)
{
    OpenPanel(5);
    const struct {
        char alarm;
        int lower, middle, upper;
    } cases[] = {
        {0, 5, 5, 5}, {'B', 5, 5, 3}, {'C', 2, 5, 5}, {'D', 5, 2, 3},
        {'E', 2, 3, 5}, {'G', 2, 5, 3}, {'b', 5, 5, 3},
    };
    // Each case needs a new tag number, since all the cases share one open database and the
    // registry never reuses a number.
    int number = 1;
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("alarm type ") + (c.alarm ? c.alarm : '0'));
        AddTag(number, "T" + std::to_string(number), kTypeUnsignedWord, 0, 0, 100, c.alarm, 30, 60);
        MeterElem meter({200, 100}, {3000, 2200});
        meter.SetTag(static_cast<std::uint16_t>(number));
        meter.ShowAlarmBar(true);
        meter.SetColors(5, 2, 3);
        // The zone colours are checked after RecalcLayout, so they must be derived from the tag's
        // alarm type during layout.
        meter.RecalcLayout();
        EXPECT_EQ(meter.GetZoneColor(0), c.lower);
        EXPECT_EQ(meter.GetZoneColor(1), c.middle);
        EXPECT_EQ(meter.GetZoneColor(2), c.upper);
        // Reading back must restore the zone colours from the record alone, with no call to
        // SetColors.
        auto read = ReadMeter(Record(meter));
        for (int zone = 0; zone < 3; ++zone)
            EXPECT_EQ(read->GetZoneColor(zone), meter.GetZoneColor(zone)) << zone;
        if (c.alarm != 0) {
            EXPECT_EQ(read->GetFillColor(), 5);
            EXPECT_EQ(read->GetLowerAlarmColor(), c.alarm == 'B' || c.alarm == 'b' ? 2 : 2);
            EXPECT_EQ(read->GetUpperAlarmColor(), c.alarm == 'C' ? 3 : 3);
        }
        EXPECT_EQ(Hex(Record(*read)), Hex(Record(meter)));
        ++number;
    }
}

// Animation moves the bar through 20 steps from the low limit to the high one and updates the
// value text with the tag's 2 decimals. After 10 steps it reads 6.25, half of 12.50.
TEST_F(MeterTest, ValueTextFollowsTheAnimation)
{
    OpenPanel(14);
    AddTag(1, "LEVEL", kTypeUnsignedWord, 2, 0, 1250);
    MeterElem meter({200, 100}, {3000, 2200});
    meter.SetTag(1);
    meter.ShowPart(MeterElem::kPartValue, true);
    EXPECT_EQ(meter.GetValueLabel().GetText(), "0.00");
    const TRect bar = meter.GetBarArea();
    // AnimateStep returns the area to redraw. After the first step this is the bottom strip of the
    // bar, floor(height / 20) units high.
    EXPECT_EQ(meter.AnimateStep(), TRect(bar.left, bar.bottom - bar.Height() / 20 * 20 / 20, bar.right, bar.bottom));
    for (int step = 2; step <= 10; ++step)
        meter.AnimateStep();
    EXPECT_EQ(meter.GetValueLabel().GetText(), "6.25");
    for (int step = 11; step <= 20; ++step)
        meter.AnimateStep();
    EXPECT_EQ(meter.GetValueLabel().GetText(), "12.50");
    // The step after 20 wraps to 0. The whole bar is returned for redraw because the fill shrinks
    // back to empty.
    EXPECT_EQ(meter.AnimateStep(), bar);  // wraps to step 0
    EXPECT_EQ(meter.GetValueLabel().GetText(), "0.00");
    meter.AnimateStep();
    // StopAnimation also returns the whole bar and resets the value text, here after a step that
    // had raised it.
    EXPECT_EQ(meter.StopAnimation(), bar);
    EXPECT_EQ(meter.GetValueLabel().GetText(), "0.00");
}

TEST_F(MeterTest, SizesAndLimitsOfTheOwnOperations)
{
    OpenPanel(14);
    // A 100 × 100 unit rectangle is smaller than the meter's minimum, so the constructor grows it.
    MeterElem meter({400, 200}, {500, 300});
    // Grown to its smallest size on placing.
    const TSize least = meter.GetMinSize();
    EXPECT_GE(meter.Width(), least.cx);
    EXPECT_GE(meter.Height(), least.cy);
    // The minimum width is the bar frame plus 240 units (12 pixels); the minimum height is the
    // scale's minimum plus 120 units.
    EXPECT_EQ(least.cx, meter.GetBarFrame().GetRect().Width() + 240);
    EXPECT_EQ(least.cy, meter.GetScale().GetMinSize().cy + 120);
    // With the 8-unit cell of font 0, the scale needs 160 units of width and 8 × 40 + 20 = 340
    // units of height.
    EXPECT_EQ(meter.GetScale().GetMinSize(), TSize(160, 8 * 40 + 20));
    EXPECT_GE(meter.GetMaxBarWidth(), 1);
    meter.ShowScale(true);
    meter.ShowAlarmBar(true);
    // Showing the scale adds its 160 units plus a 40-unit gap; the alarm bar adds its frame's
    // width plus another 40.
    EXPECT_EQ(meter.GetMinSize().cx, meter.GetBarFrame().GetRect().Width() + 240 + 160 + 40 +
                                         meter.GetAlarmFrame().GetRect().Width() + 40);
    EXPECT_GE(meter.GetMaxBarWidth(), 1);

    // The limits start at 0 and 100, and each setter refuses a value that is not strictly on its
    // own side of the other limit. A lower limit of 100 and an upper limit of 0 are therefore both
    // rejected.
    EXPECT_FALSE(meter.SetLowerLimit(100));
    EXPECT_FALSE(meter.SetUpperLimit(0));
    EXPECT_TRUE(meter.SetLowerLimit(-10));
    // The scale labels follow the new limits at once; the middle label is their mean, (-10 + 100)
    // / 2 = 45.
    EXPECT_EQ(meter.GetScale().GetLowLabel().GetText(), "-10");
    EXPECT_EQ(meter.GetScale().GetMiddleLabel().GetText(), "45");

    // An out-of-range label index reads as size 0 × 0 instead of failing.
    EXPECT_EQ(meter.GetLabelSize(7), TSize(0, 0));
    meter.SetLabelSize(MeterElem::kScaleLabels, 2, 3);
    EXPECT_EQ(meter.GetLabelSize(MeterElem::kScaleLabels), TSize(2, 3));
    EXPECT_EQ(meter.GetScale().GetHighLabel().GetTextSize(), TSize(2, 3));
    // Larger scale labels can raise the minimum height, and the meter must grow with it.
    EXPECT_GE(meter.Height(), meter.GetMinSize().cy);
    EXPECT_FALSE(meter.IsPartShown(12345));
    EXPECT_FALSE(meter.CanToggleOrientation());
}

TEST_F(MeterTest, DescribedOnBothModels)
{
    for (int type : {14, 5}) {
        OpenPanel(type);
        AddTag(1, "LEVEL", kTypeUnsignedWord, 1, 0, 1000, 'B', 100, 900, "m");
        auto meter = FullMeter({200, 100, 3000, 2200});
        ReportLines lines;
        // The first argument is the report number that opens the first line ("3. Meter"), and
        // every entry ends with an empty line.
        meter->Describe(3, lines, 0);
        ASSERT_GE(lines.size(), 8u);
        EXPECT_EQ(lines[0].rfind("3. Meter: left 10, bottom ", 0), 0u) << lines[0];
        EXPECT_EQ(lines[1], "Point tag: LEVEL; BarWidth: " + std::to_string(meter->GetBarWidth()) +
                                "; scale limits: 0.0/100.0");
        if (type == 5) {
            // Only the colour kind adds colour lines, so the title and scale-label lines sit
            // further down than on type 14.
            EXPECT_EQ(lines[2], "Colors: frame: gray; bar: gray; fill: green; lower alarm: yellow; upper alarm: red");
            EXPECT_EQ(lines[3], "Title: TANK; size 1/1; colors blue/gray");
            EXPECT_EQ(lines[7], "Scale labels: size 1/1; colors black/black/black");
        } else {
            EXPECT_EQ(lines[2], "Title: TANK; size 1/1");
            EXPECT_EQ(lines[3], "Tag: size 1/1");
            EXPECT_EQ(lines[6], "Scale labels: size 1/1");
        }
        EXPECT_EQ(lines.back(), "");
        Db().Close();
    }
}

TEST_F(MeterTest, DefaultsWrittenInOrderAndTakenByTheNextMeter)
{
    OpenPanel(5);
    auto meter = FullMeter({200, 100, 3000, 2200});
    meter->SetColors(6, 7, 8);
    meter->SaveDefaults();
    // The fixture must set this variable to the directory in which the profile file is written.
    const char* dir = std::getenv("PLV_PROFILE_DIR");
    ASSERT_NE(dir, nullptr);
    std::ifstream file(std::string(dir) + "/PLINTVLR.INI");
    std::stringstream text;
    text << file.rdbuf();
    const std::string ini = text.str();
    const char* keys[] = {"Meter frame", "Meter bar", "Meter fill", "Title", "Title text", "Title frame",
                          "Tag text", "Tag frame", "Value frame", "Unit text", "Unit frame", "Lower alarm",
                          "Upper alarm", "Scale", "Lower limit", "Middle label", "Upper limit"};
    // Each key must follow the previous one inside the METERELEM section, because every search
    // starts just after the last match.
    std::size_t at = ini.find("[METERELEM]");
    ASSERT_NE(at, std::string::npos) << ini;
    for (const char* key : keys) {
        // Searching for the newline before the key keeps "Title" from matching inside "Title text"
        // or "Title frame".
        const std::size_t next = ini.find(std::string("\n") + key + "=", at);
        ASSERT_NE(next, std::string::npos) << key << "\n" << ini;
        at = next + 1;
    }
    EXPECT_NE(ini.find("Meter fill=6"), std::string::npos);
    EXPECT_NE(ini.find("Title=TANK"), std::string::npos);

    // A new meter with no tag reads the title, colours and shown parts from the saved defaults.
    MeterElem next({200, 100}, {3000, 2200});
    EXPECT_EQ(next.GetTitle(), "TANK");
    EXPECT_EQ(next.GetFillColor(), 6);
    EXPECT_EQ(next.GetLowerAlarmColor(), 7);
    EXPECT_EQ(next.GetUpperAlarmColor(), 8);
    for (int part = MeterElem::kPartTitle; part <= MeterElem::kPartLimits; ++part)
        EXPECT_TRUE(next.IsPartShown(part)) << part;
    EXPECT_TRUE(next.IsScaleShown());
    EXPECT_TRUE(next.IsAlarmBarShown());

    // Values no palette holds give the keys' defaults; a missing middle or
    // upper label colour is black.
    const auto put = [](const char* key, const char* value) {
        WritePrivateProfileString("METERELEM", key, value, "PLINTVLR.INI");
    };
    // The values below are one out of the palette, one negative, and a few in range, to show which
    // ones are replaced.
    put("Meter frame", "16");
    put("Meter fill", "-7");
    put("Title text", "99");
    put("Scale", "3");
    put("Lower limit", "4");
    // A null value leaves the key missing, so the following checks show the colour a missing label
    // key falls back to.
    put("Middle label", nullptr);
    put("Upper limit", nullptr);
    MeterElem odd({200, 100}, {3000, 2200});
    // Both the out-of-palette 16 and -7 fall back to their keys' own defaults, not to one shared
    // colour.
    EXPECT_EQ(odd.GetOuterFrame().GetColor(), 9);
    EXPECT_EQ(odd.GetFillColor(), 5);
    EXPECT_EQ(odd.GetTitleLabel().GetColor(), 4);
    // The in-range values 3 and 4 are taken as they stand.
    EXPECT_EQ(odd.GetScale().GetColor(), 3);
    EXPECT_EQ(odd.GetScale().GetLowLabel().GetColor(), 4);
    EXPECT_EQ(odd.GetScale().GetMiddleLabel().GetColor(), 0);
    EXPECT_EQ(odd.GetScale().GetHighLabel().GetColor(), 0);
}

TEST_F(MeterTest, DamagedRecordsReadWhatTheyHold)
{
    OpenPanel(5);
    AddTag(1, "LEVEL", kTypeUnsignedWord, 2, 0, 1250, 'D', 250, 1000, "m3");
    auto meter = FullMeter({200, 100, 3000, 2200});
    const Bytes record = Record(*meter);
    // Cut at every length: never a crash; a read one writes what it reads.
    for (std::size_t n = 0; n < record.size(); ++n) {
        Bytes cut(record.begin(), record.begin() + static_cast<std::ptrdiff_t>(n));
        MeterElem read;
        RecordReader in(cut.data(), cut.size());
        if (read.ReadRecord(in)) {
            const Bytes again = RecordOf(read);
            ASSERT_FALSE(again.empty()) << n;
            EXPECT_EQ(Hex(RecordOf(*ReadMeter(again))), Hex(again)) << n;
        }
    }
    // Every flag set over parts that end after the bar: the parts read so
    // far stay, and the meter writes what it holds.
    const Bytes plain = Parse(kPlainMeter);
    Bytes flagged = plain;
    // Sets header word 7, the flags, to 0x7FF as in the full meter, although the record holds only
    // the frames and the bar.
    flagged[4 + 14] = 0xFF;
    flagged[4 + 15] = 0x07;
    auto read = ReadMeter(flagged);
    // Parts whose data never follows stay hidden despite their flags.
    for (int part = MeterElem::kPartTitle; part <= MeterElem::kPartUnit; ++part)
        EXPECT_FALSE(read->IsPartShown(part)) << part;
    EXPECT_FALSE(read->IsAlarmBarShown());
    // The flagged record writes exactly what the plain one writes, so the extra flags are dropped.
    EXPECT_EQ(Hex(Record(*read)), Hex(Record(*ReadMeter(plain))));
    // A bar part of width 0 gives a bar 1 pixel wide.
    Bytes narrow = plain;
    const std::string hex = Hex(plain);
    // Each byte in Hex text takes three characters ("XX "), so dividing the text position by 3
    // gives the byte index of the first byte of that run.
    const std::size_t widthAt = (hex.find("06 00 45 05") / 3);
    ASSERT_GT(widthAt, 0u);
    narrow[widthAt] = 0;
    // A stored width of 0 is raised to the smallest bar width, 1 pixel.
    EXPECT_EQ(ReadMeter(narrow)->GetBarWidth(), 1);
}

TEST_F(MeterTest, TheLargestMeterStillFitsItsPartsRoom)
{
    OpenPanel(10);
    // Every part, all zones, a 32-character title, every label with a size
    // byte, and limit texts of 200 decimals on a meter wider than the screen
    // (as a record from elsewhere may make it): the text records hold at most
    // 80 characters, so the parts stay within their 600 bytes.
    AddTag(1, "WIDE", kTypeUnsignedWord, 200, 0, 1000, 'D', 100, 900);
    auto meter = FullMeter({200, 200, 12000, 8000});
    meter->SetTitle(std::string(32, 'W'));
    for (int label = MeterElem::kTitleLabel; label < MeterElem::kLabelCount; ++label)
        meter->SetLabelSize(label, 1, 2);
    Bytes record = Record(*meter);
    // Bytes 12 and 13 are header word 4, which becomes 0x07D0 = 2000 in little-endian order.
    record[4 + 8] = 0xD0;  // right edge at 2000 pixels
    record[4 + 9] = 0x07;
    auto wide = ReadMeter(record);
    // PartsFit checks that the parts still fit the room the record gives them, even at this width.
    EXPECT_TRUE(wide->PartsFit());
    const Bytes written = Record(*wide);
    EXPECT_EQ(HeaderWord(written, 0), 19);
    // The record written from the widened meter must also read back to itself.
    EXPECT_EQ(Hex(Record(*ReadMeter(written))), Hex(written));
}

// --- Pixels -------------------------------------------------------------------

void SaveScreenshot(const QImage& image, const std::string& name)
{
    // The directory comes from the build. The images are only saved for inspection; no test
    // compares them against a file.
    QDir().mkpath(PLV_SCREENSHOT_DIR);
    image.save(QString::fromStdString(std::string(PLV_SCREENSHOT_DIR) + "/" + name + ".png"));
}

QRgb Argb(TColor c)
{
    // Alpha is left out, so the pixel checks OR 0xFF000000 into each pixel before comparing.
    return qRgb(c.Red(), c.Green(), c.Blue());
}

// Page units drawn at one pixel per 20 units, the page's top-left at (0, 0).
QImage Draw(const std::function<void(TDC&)>& paint, int width, int height)
{
    QImage image = Canvas(width, height);
    TDC dc(image);
    // A window extent of kUnitsPerPixel against a viewport of 1 makes that many page units fill
    // one pixel in each direction.
    dc.SetMapMode(MM_ANISOTROPIC);
    dc.SetWindowExt(TSize(kUnitsPerPixel, kUnitsPerPixel));
    dc.SetViewportExt(TSize(1, 1));
    paint(dc);
    return image;
}

TEST_F(MeterTest, ScaleTicksOfEightAndFourIntervals)
{
    OpenPanel(14);  // font 0 cell 6 x 8
    RulerRect scale;
    // With labels off, only the tick line and the ticks are drawn, so the picture can be compared
    // row by row.
    scale.SetShowLabels(false);
    // 24 pixels: 8 intervals of 3 pixels from the top; the end ticks 8
    // pixels long, the middle one 6, the others 4, and the line.
    scale.SetRect({0, 0, 200, 24 * 20});
    EXPECT_EQ(Picture(Draw([&](TDC& dc) { scale.Draw(dc); }, 10, 25)),
              Rows({"########..", "#.........", "#.........", "####......", "#.........", "#.........",
                    "####......", "#.........", "#.........", "####......", "#.........", "#.........",
                    "######....", "#.........", "#.........", "####......", "#.........", "#.........",
                    "####......", "#.........", "#.........", "####......", "#.........", "#.........",
                    "########.."}));
    // 23 pixels: 4 intervals of 4 pixels, the first tick 3 pixels down.
    scale.SetRect({0, 0, 200, 23 * 20});
    EXPECT_EQ(Picture(Draw([&](TDC& dc) { scale.Draw(dc); }, 10, 23)),
              Rows({"..........", "..........", "..........", "########..", "#.........", "#.........",
                    "#.........", "####......", "#.........", "#.........", "#.........", "######....",
                    "#.........", "#.........", "#.........", "####......", "#.........", "#.........",
                    "#.........", "########..", "..........", "..........", ".........."}));
}

TEST_F(MeterTest, BarPixelsByStepOnBothModels)
{
    for (int type : {14, 5}) {
        SCOPED_TRACE("panel type " + std::to_string(type));
        OpenPanel(type);
        AddTag(1, "LEVEL", kTypeUnsignedWord, 0, 0, 100, 'B', 20, 80);
        auto meter = FullMeter(type == 5 ? TRect(200, 100, 4000, 4200) : TRect(200, 100, 3000, 2200));
        const TRect bar = meter->GetBarArea();
        // The sample column is the middle of the bar, converted from page units to pixels by
        // dividing by 20.
        const int x = (bar.left + bar.right) / 2 / 20;
        const int top = bar.top / 20;
        // bar.bottom is exclusive, so the last pixel row inside the bar is one above it.
        const int bottom = bar.bottom / 20 - 1;
        const int middle = (bar.top + bar.bottom) / 2 / 20;
        // Empty at step 0 (the bar frame's face), full at 20, half at 10.
        const QRgb face = type == 5 ? Argb(PaletteColor(kGray)) : 0xFFFFFFFFu;
        const QRgb full = type == 5 ? Argb(PaletteColor(kRed)) : 0xFF000000u;
        const auto paint = [&] {
            // The image is sized to the meter's right and bottom edges plus 2 pixels, so the whole
            // meter falls inside it.
            QImage image = Draw([&](TDC& dc) { meter->Draw(dc); }, meter->right / 20 + 2, meter->bottom / 20 + 2);
            SaveScreenshot(image, "meter_step" + std::to_string(meter->GetAnimationStep()) + "_type" +
                                      std::to_string(type));
            return image;
        };
        QImage image = paint();
        // Both the top and the bottom rows show the face colour at step 0.
        EXPECT_EQ(image.pixel(x, top) | 0xFF000000u, face);
        EXPECT_EQ(image.pixel(x, bottom) | 0xFF000000u, face);
        for (int step = 0; step < 10; ++step)
            meter->AnimateStep();
        image = paint();
        EXPECT_EQ(image.pixel(x, top) | 0xFF000000u, face);
        // After 10 of 20 steps the bottom and the row just below the middle are filled, while the
        // top is not. The value text shows 50 of the 0..100 range.
        EXPECT_NE(image.pixel(x, bottom) | 0xFF000000u, face);
        EXPECT_NE(image.pixel(x, middle + 1) | 0xFF000000u, face);
        EXPECT_EQ(meter->GetValueLabel().GetText(), "50");
        for (int step = 10; step < 20; ++step)
            meter->AnimateStep();
        image = paint();
        // Above the upper alarm: the upper zone's colour ('B': the upper alarm colour).
        EXPECT_EQ(image.pixel(x, top) | 0xFF000000u, full);
        EXPECT_EQ(image.pixel(x, bottom) | 0xFF000000u, full);
        Db().Close();
    }
}

TEST_F(MeterTest, HiddenScaleDrawsNothingAndKeepsItsPlace)
{
    OpenPanel(14);
    auto meter = FullMeter({200, 100, 3000, 2200});
    // The scale record with its hidden byte: on monochrome its first field
    // is colour 1, 8 intervals, and the hidden 0 cut as a trailing zero.
    std::string hex = Hex(Record(*meter));
    // The searched text covers 6 bytes, or 17 characters without a trailing space. The replacement
    // changes the fourth byte from 02 to 03 and appends 01, so the record grows by one byte.
    const std::size_t at = hex.find("1F 8F 15 02 01 08");
    ASSERT_NE(at, std::string::npos) << hex;
    hex.replace(at, 17, "1F 8F 15 03 01 08 01");
    // The parts' length (two 7-bit groups after the header and the tag) grows by one.
    Bytes record = Parse(hex);
    // Example: 0x81 0x10 decode to (1 << 7) | 0x10 = 144, so 145 is written back as 0x81 0x11. The
    // high group keeps its 0x80 marker.
    const int length = (record[23] & 0x7F) << 7 | record[24];
    record[23] = static_cast<std::uint8_t>(0x80 | (length + 1) >> 7);
    record[24] = static_cast<std::uint8_t>((length + 1) & 0x7F);
    auto hidden = ReadMeter(record);
    EXPECT_TRUE(hidden->GetScale().IsHidden());
    // A hidden scale still takes its space, so the bar frame and the tick area keep the same
    // positions.
    EXPECT_EQ(hidden->GetBarFrame().GetRect(), meter->GetBarFrame().GetRect());
    EXPECT_EQ(hidden->GetScale().GetTickRect(), meter->GetScale().GetTickRect());
    const TRect ticks = hidden->GetScale().GetTickRect();
    QImage image = Draw([&](TDC& dc) { hidden->Draw(dc); }, 160, 112);
    QImage shown = Draw([&](TDC& dc) { meter->Draw(dc); }, 160, 112);
    SaveScreenshot(image, "meter_hidden_scale");
    int inkHidden = 0;
    int inkShown = 0;
    // Counts black pixels inside the tick area. The hidden meter must draw none there, while the
    // shown meter draws ticks.
    for (int y = ticks.top / 20; y < ticks.bottom / 20; ++y) {
        for (int x = ticks.left / 20; x < ticks.right / 20; ++x) {
            inkHidden += (image.pixel(x, y) & 0xFFFFFF) == 0 ? 1 : 0;
            inkShown += (shown.pixel(x, y) & 0xFFFFFF) == 0 ? 1 : 0;
        }
    }
    EXPECT_EQ(inkHidden, 0);
    EXPECT_GT(inkShown, 0);
    // It is written back hidden.
    EXPECT_EQ(Hex(Record(*hidden)), Hex(record));
}

// An element whose record can never be written, of a kind that says so as
// the meter's kind does: the page save names it by its report number.
class NeverStored : public SizeRect {
public:
    // The rectangle makes this the second element on the page, after the meter.
    NeverStored() { SetRect({200, 200, 400, 400}); }
    bool WriteRecord(RecordWriter& out) const override
    {
        // Marking the writer as failed and returning false together model a write that cannot be
        // completed.
        out.Fail();
        return false;
    }
    std::unique_ptr<SizeRect> Clone() const override { return std::make_unique<NeverStored>(*this); }
};

TEST_F(MeterTest, AnElementThatCannotBeStoredIsNamedAndThePageKept)
{
    // A static local makes the kind register once per process, even when the test runs more than
    // once.
    static const bool registered = [] {
        ElementKind kind;
        kind.name = "never stored";
        kind.type = typeid(NeverStored);
        kind.recordTypes = {61};
        kind.read = [](const ElementReadContext&) { return std::make_unique<NeverStored>(); };
        // Every element of this kind reports itself unstorable, so saving always refuses it with
        // the meter's refusal strings.
        kind.unstorable = [](const SizeRect&) { return true; };
        kind.unstorableRefusal = {kStrMeterTooLong, kStrMeterTooLongCaption, MB_ICONSTOP};
        return RegisterElementKind(std::move(kind));
    }();
    ASSERT_TRUE(registered);
    OpenPanel(14);
    const std::string page = Join({"01 00", kPlainMeter, "00"});
    StorePage(1, page);
    SizeRectManager model(nullptr, true);
    model.LoadPage(SizeRectManager::kPageMode, 1);
    // Added after the meter, the element is number 2 in the report, which is why the prompt names
    // "Meter 2".
    model.GetElements().Add(std::make_unique<NeverStored>());
    model.SetModified();
    EXPECT_FALSE(model.SavePage(SizeRectManager::kPageMode, 1));
    ASSERT_EQ(prompts_.Shown().size(), 1u);
    EXPECT_EQ(prompts_.Shown()[0].text,
              "Meter 2: its labels are too long to store. Shorten the title or the scale limits, or use fewer "
              "decimals, and save again.");
    EXPECT_EQ(prompts_.Shown()[0].caption, "Page Not Saved");
    // The refused save leaves the stored page exactly as it was before loading.
    EXPECT_EQ(StoredPage(1), page);
}

}  // namespace
