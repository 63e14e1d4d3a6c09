// The page report lines of the element base and its attributes, with tag
// names from the open project's registries ("no tag" for a deleted one).

#include "plintvlr/db/tests/project_fixture.h"
#include "plintvlr/elements/tests/element_test_util.h"

#include "plintvlr/db/atag_registry.h"
#include "plintvlr/db/dtag_registry.h"
#include "plintvlr/elements/color_point.h"
#include "plintvlr/elements/size_rect.h"
#include "plintvlr/elements/tag_mask.h"

namespace {

// Fixture that opens a fresh project and registers one analog tag and one digital tag, so report
// lines can show real names beside the one for a missing tag.
class Report : public ProjectFixture {
protected:
    void SetUp() override
    {
        ProjectFixture::SetUp();
        // The monochrome panel sets the height from which the report counts its bottom coordinate.
        adatabase& db = CreateAndOpen("REPORT", kMonoPanel);
        std::uint32_t id = 0;
        ASSERT_TRUE(db.GetAnalogRegistry()->Add("PUMP", id));
        pump_ = static_cast<std::uint16_t>(id);
        ASSERT_TRUE(db.GetDigitalRegistry()->Add("VALVE", id));
        // A digital tag reference is its registry id with bit 0x8000 set, and an analog one is the
        // bare id, so the report knows which registry to look up.
        valve_ = static_cast<std::uint16_t>(0x8000 | id);
    }

    std::uint16_t pump_ = 0;
    std::uint16_t valve_ = 0;
    // An id that is never added to either registry, so its name reports as "no tag".
    static constexpr std::uint16_t kDeletedTag = 77;
};

}  // namespace

TEST_F(Report, FirstLineNumbersGroupMembersAndPositionText)
{
    SizeRect element;
    // The values are in units of 20 per pixel: left 200/20 = 10, width 400/20 = 20, height 200/20
    // = 10, and bottom is counted up from the 48-pixel panel foot, 48 - 500/20 = 23.
    static_cast<TRect&>(element) = TRect(200, 300, 600, 500);
    ReportLines lines;
    // A nonzero member index adds a second number ("5.2."); zero leaves only the element number.
    AddDescriptionLine(element, 5, lines, 2, element.GetTypeName());
    AddDescriptionLine(element, 7, lines, 0, "Text");
    EXPECT_EQ(lines, ReportLines({"5.2. square: left 10, bottom 23, width 20, height 10",
                                  "7. Text: left 10, bottom 23, width 20, height 10"}));
    EXPECT_EQ(element.GetPositionText(), "(10, 23, 20, 10)");
}

TEST_F(Report, ColourLines)
{
    ReportLines lines;
    ColorPoint plain;
    // The flag picks the heading: true gives "Element colors" and false gives "Border colors".
    plain.Describe(true, lines);

    ColorPoint two;
    two.SetCount(2);
    two.SetBackground(5);
    two.SetColorIndex(0, 3);
    two.SetColorIndex(1, 4);
    two.SetTag(pump_);
    two.Describe(false, lines);

    ColorPoint four;
    four.SetCount(4);
    for (int i = 0; i < 4; ++i)
        four.SetColorIndex(i, 12 + i);
    four.SetBackground(9);
    // Adding the digital bit to the deleted id still reports "no tag".
    four.SetTag(0x8000 | kDeletedTag);
    four.Describe(true, lines);

    ColorPoint touch(ColorPoint::kTouchRegionKind);
    touch.SetCount(2);
    touch.Describe(true, lines);

    EXPECT_EQ(lines, ReportLines({
                         "Element colors: foreground: white; background: black",
                         "Border colors: point tag: PUMP; foreground: red, blue; background: green",
                         "Element colors: point tag: no tag; foreground: dark blue, dark green, dark cyan, "
                         "dark magenta; background: gray",
                         "Element colors: foreground: white, white; background: black",
                     }));
}

TEST_F(Report, ShowHideLines)
{
    ReportLines lines;
    DynamicData inactive;
    inactive.SetMask(0x0F);
    // Only three lines are expected from these five calls: a mask with no tag and a tag with an
    // empty mask write nothing.
    inactive.Describe(lines);

    DynamicData noStates;
    noStates.SetTag(pump_, 0);
    noStates.Describe(lines);

    DynamicData analog;
    analog.SetTag(pump_, 0);
    // Mask 0x0D sets bits 0, 2 and 3, which are reported as states 0, 2, 3.
    analog.SetMask(0x0D);
    analog.Describe(lines);

    DynamicData alarm;
    alarm.SetTag(pump_, 1);  // the tag's alarm bit
    alarm.SetMask(0x01);
    alarm.Describe(lines);

    DynamicData deleted;
    deleted.SetTag(kDeletedTag, 0);
    deleted.SetMask(0x02);
    deleted.Describe(lines);

    EXPECT_EQ(lines, ReportLines({"Show/Hide tag: PUMP (Value); states 0, 2, 3",
                                  "Show/Hide tag: PUMP (Alarm); states 0",
                                  "Show/Hide tag: no tag (Value); states 1"}));
}

TEST_F(Report, DynamicsLinesInTheirOrder)
{
    SizeRect element;
    element.GetDynPosition() = TDynPosition(pump_, kDeletedTag, {10, 5});
    element.GetDynRotation() = TDynRotation(valve_, {40, 10});
    element.GetDynFill() = TDynFill(pump_, 2);
    element.GetDynBlink() = TDynBlink(valve_, 0x05);
    ReportLines lines;
    // The lines come out in a fixed order (blink, fill, X, Y, rotation), not in the order the
    // attributes were set above.
    element.Describe(3, lines, 0);
    EXPECT_EQ(lines, ReportLines({
                         "Blink tag: VALVE (Value); states 0, 2",
                         "Fill tag: PUMP; mode vert. chart",
                         "X position tag: PUMP; offset 10",
                         "Y position tag: no tag; offset 5",
                         "Rotation tag: VALVE; center (40, 10)",
                     }));

    SizeRect quiet;
    // A full mask 0x0F with no tag reports as an unconditional blink.
    quiet.GetDynBlink() = TDynBlink(0, 0x0F);
    quiet.GetDynPosition() = TDynPosition(pump_, 0, {0, 7});  // no active axis
    lines.clear();
    quiet.Describe(1, lines, 0);
    EXPECT_EQ(lines, ReportLines({"Unconditional blink"}));
}
