// Touch regions: their records on monochrome and colour panels written out
// by hand, the stored operation (function string or recipe operation) with
// its group's use, sizes by touch cell, tags, the report and the question
// that converts older projects' register and bit points.

#include "plintvlr/dataelements/touch_elem.h"

#include "plintvlr/dataelements/tests/data_element_fixture.h"

#include "plintvlr/db/id_counter.h"
#include "plintvlr/db/atag_registry.h"
#include "plintvlr/db/dtag_registry.h"
#include "plintvlr/db/tests/hex_bytes.h"
#include "plintvlr/db/tests/project_fixture.h"
#include "plintvlr/elements/element_sheets.h"
#include "plintvlr/elements/tests/element_test_util.h"
#include "plintvlr/tables/recipe_groups.h"
#include "platform/base/prompt.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/image_print_dc.h"
#include "platform/gdi/tests/gdi_test_util.h"

#include <gtest/gtest.h>

namespace {

// Type 14: monochrome, 240 x 112 pixels, vertical origin 11, touch cells of
// 40 x 16 pixels. Type 5: colour, 320 x 224 pixels, origin 20, touch by pixel.
constexpr int kCellPanel = 14;
constexpr int kPixelPanel = 5;

// One cell of type 14 at the top left: (0, 160)-(800, 480).
const std::string kCellPoints = "00 00 22 00 27 13";
// Operation bytes that follow the points in most records here; the report test describes them as a
// direct write whose point tag is the analog tag that test registers.
const std::string kWriteA1 = "1C 1E 41 30 30 30 31 00";

// Opens a project on the cell panel and installs recipes_ as the project's recipe list before any
// record is read, so recipe operations can resolve their group numbers. TearDown detaches the list
// before the project closes, because recipes_ is a member that is destroyed with the fixture.
class TouchElemTest : public ProjectFixture {
protected:
    void SetUp() override
    {
        ProjectFixture::SetUp();
        CreateAndOpen("TOUCH", kCellPanel);
        // The list must be set before the loop below, since Uses and every recipe record look
        // groups up through it.
        SetProjectRecipeList(&recipes_);
        // Groups 1 to 5; group 3 holds an Unsigned Word tag and a digital tag.
        for (int i = 1; i <= 5; ++i) {
            TRecipeGroup group("G" + std::to_string(i));
            if (i == 3) {
                group.AddTag(1);
                group.AddTag(0x8001);
            }
            // Add returns 1 on success; asserting it for each group guarantees that groups 1 to 5
            // exist. Numbers such as 9 then name no group.
            ASSERT_EQ(recipes_.Add(group), 1);
        }
    }
    void TearDown() override
    {
        SetProjectRecipeList(nullptr);
        ProjectFixture::TearDown();
    }

    // Parses a hex record into a fresh element. It fails the test unless ReadRecord succeeds and
    // consumes every byte, so trailing bytes count as an error. It still returns the element on
    // failure, so callers can go on checking it.
    static std::unique_ptr<TouchElem> Read(const std::string& hex)
    {
        const Bytes bytes = HexVector(hex);
        auto element = std::make_unique<TouchElem>();
        RecordReader in(bytes.data(), bytes.size());
        EXPECT_TRUE(element->ReadRecord(in)) << hex;
        EXPECT_EQ(in.Remaining(), 0u) << hex;
        return element;
    }
    // Serialises through WrittenBy into hex text spaced like the literals here, so whole records
    // compare as strings.
    static std::string Written(const TouchElem& element)
    {
        return WrittenBy([&](RecordWriter& out) { element.WriteRecord(out); });
    }
    // Precondition: the group must be one of those added in SetUp, because the result of
    // FindByNumber is dereferenced directly.
    int Uses(std::uint16_t group) { return recipes_.FindByNumber(group)->GetUseCount(); }

    TRecipeArray recipes_;
};

// The second byte of the header holds the flash style. On writing, interior flashing always gives
// 80, whatever the other two flags are. Border flashing alone gives 00 with the border on and 40
// with it off. With no flashing, the code is 20 with the border on and 60 with it off.
TEST_F(TouchElemTest, FlashStylesAreWrittenAndReadByTheirCodes)
{
    PanelScope panel(kCellPanel);
    const struct {
        bool on, border, interior;
        const char* code;
    } written[] = {
        {true, false, true, "80"}, {false, true, true, "80"}, {true, false, false, "20"},
        {false, true, false, "40"}, {false, false, false, "60"}, {true, true, false, "00"},
    };
    for (const auto& w : written) {
        TouchElem element(TRect(0, 160, 800, 480));
        element.SetBorderOn(w.on);
        element.SetFlashBorder(w.border);
        element.SetFlashInterior(w.interior);
        // The record is laid out as 09, the style code, 00 01, the border width (01 here, as the
        // report test shows for its fifth byte), 00, the two packed points, then the operation
        // bytes.
        EXPECT_EQ(Written(element), std::string("09 ") + w.code + " 00 01 01 00 " + kCellPoints + " " + kWriteA1)
            << w.on << w.border << w.interior;
    }
    // On reading, codes outside the written set, such as A0 and E0, take the 00 style. A set low
    // bit, as in 41, is dropped, so 41 reads and rewrites as 40.
    const struct {
        const char* stored;
        bool on, border, interior;
        const char* rewritten;
    } read[] = {
        {"00", true, true, false, "00"},  {"20", true, false, true, "80"}, {"40", false, true, false, "40"},
        {"60", false, false, false, "60"}, {"80", false, false, true, "80"}, {"A0", true, true, false, "00"},
        {"E0", true, true, false, "00"},  {"41", false, true, false, "40"},
    };
    for (const auto& r : read) {
        const auto element = Read(std::string("09 ") + r.stored + " 00 01 01 00 " + kCellPoints + " " + kWriteA1);
        EXPECT_EQ(element->IsBorderOn(), r.on) << r.stored;
        EXPECT_EQ(element->IsFlashBorder(), r.border) << r.stored;
        EXPECT_EQ(element->IsFlashInterior(), r.interior) << r.stored;
        EXPECT_EQ(Written(*element), std::string("09 ") + r.rewritten + " 00 01 01 00 " + kCellPoints + " " + kWriteA1)
            << r.stored;
    }
}

// Each point takes three bytes. The first byte holds bits 8 to 11 of x in its high nibble and bits
// 8 to 11 of y in its low nibble; the low bytes of x and y follow. Take "5 right edge": x = 5200 /
// 20 = 260 = 0x104 and y = 224 - 2000 / 20 + 1 = 125 = 0x7D, giving 10 04 7D. The second point is
// x = 260 + 60 - 1 = 319 = 0x13F and y = 224 - 100 + 40 = 164 = 0xA4, giving 10 3F A4.
TEST_F(TouchElemTest, PointsFollowTheMonochromeAndColourRules)
{
    // Monochrome panels: first point (left / 20, o + bottom / 20 - 1), second
    // (right / 20 - 1, o + top / 20). Colour panels, counted up from the
    // bottom of a screen H high with no origin: first (left / 20,
    // H - bottom / 20 + 1), second (left / 20 + w - 1, H - bottom / 20 + h),
    // one less when it reaches H. Type 14: 240 x 112, origin 11, touch rows
    // from 8 pixels down; type 15 (text): origin 11; type 5: H 224; type 10:
    // H 464 (both origins 20 and 21 play no part).
    const struct {
        const char* what;
        int panel;
        TRect placed;
        const char* points;
        TRect read;
    } cases[] = {
        {"14 top", 14, {0, 160, 800, 480}, "00 00 22 00 27 13", {0, 160, 800, 480}},
        {"14 middle", 14, {1600, 800, 3200, 1440}, "00 50 52 00 9F 33", {1600, 800, 3200, 1440}},
        {"14 bottom right", 14, {4000, 1760, 4800, 2080}, "00 C8 72 00 EF 63", {4000, 1760, 4800, 2080}},
        {"15 text panel", 15, {0, 160, 400, 480}, "00 00 22 00 13 13", {0, 160, 400, 480}},
        // Reaching the top, the second point stays on row H - 1 and reads
        // back one pixel lower, which then stores the same points.
        {"5 top", 5, {0, 0, 1200, 800}, "00 00 B9 00 3B DF", {0, 20, 1200, 800}},
        {"5 middle", 5, {400, 2000, 1600, 2800}, "00 14 55 00 4F 7C", {400, 2000, 1600, 2800}},
        {"5 bottom", 5, {0, 3680, 1200, 4480}, "00 00 01 00 3B 28", {0, 3680, 1200, 4480}},
        {"5 right edge", 5, {5200, 1200, 6400, 2000}, "10 04 7D 10 3F A4", {5200, 1200, 6400, 2000}},
        {"10 top", 10, {0, 0, 1280, 640}, "01 00 B1 01 3F CF", {0, 20, 1280, 640}},
        {"10 middle", 10, {2000, 5360, 3280, 6000}, "00 64 A5 00 A3 C4", {2000, 5360, 3280, 6000}},
        {"10 bottom right", 10, {11520, 8640, 12800, 9280}, "20 40 01 20 7F 20", {11520, 8640, 12800, 9280}},
    };
    for (const auto& c : cases) {
        PanelScope panel(c.panel);
        // Colour and monochrome records begin with different header bytes, so the expected record
        // is built for whichever panel kind PanelScope selected.
        const std::string head = IsColorPanel() ? "09 01 10 01 01 00 " : "09 00 00 01 01 00 ";
        const std::string record = head + c.points + " " + kWriteA1;
        // Each case goes write, read, compare the rectangle, rewrite. The rectangle read back may
        // differ from the one placed, as in the top cases, but rewriting must still give the same
        // bytes.
        EXPECT_EQ(Written(TouchElem(c.placed)), record) << c.what;
        const auto read = Read(record);
        EXPECT_EQ(read->GetRect(), c.read) << c.what;
        EXPECT_EQ(Written(*read), record) << c.what;
    }
    {
        PanelScope panel(kCellPanel);
        // Points off the touch rows come back on their edges.
        const auto element = Read("09 00 00 01 01 00 00 00 23 00 27 14 00");
        EXPECT_EQ(element->GetRect(), TRect(0, 160, 800, 480));
        // Both edges must land on cell boundaries: cells are 16 pixels (320 units) high and start
        // 8 pixels (160 units) down, so each edge modulo 320 is 160. The fifth header byte, 03,
        // gives the border width of 3.
        const auto lower = Read("09 00 00 01 03 00 00 28 33 00 4F 26 00");
        EXPECT_EQ(lower->top % 320, 160);
        EXPECT_EQ(lower->bottom % 320, 160);
        EXPECT_EQ(lower->GetBorderWidth(), 3);
    }
    PanelScope panel(kPixelPanel);
    // A damaged region lying wholly above the screen keeps its rows.
    const std::string above = "09 01 10 01 00 00 28 CD 00 3B F3 F3 " + kWriteA1;
    EXPECT_EQ(Written(*Read(above)), above);
}

// Every case must read, report the right operation kind and rewrite byte for byte. Then every
// proper prefix of the record must fail to read, so no field may fall back to a default when the
// bytes run out. The records cover panel 9, an operation of a single zero byte, and a colour
// header carrying extra colour bytes.
TEST_F(TouchElemTest, StoredOperationsAndKeptRecordsComeBackByteForByte)
{
    const struct {
        const char* name;
        int panel;
        std::string hex;
        bool recipe;
    } cases[] = {
        {"toggle", 9, "09 00 00 01 01 00 00 0A 22 00 31 13 1C 1D 44 30 30 30 31 00", false},
        {"recipe transfer of group 5", 9, "09 00 00 01 01 00 00 0A 22 00 31 13 1C 27 05 00 09 00 01 00 00 00", true},
        {"colour, empty macro", kPixelPanel, "09 01 13 01 01 00 00 0A 28 00 31 2F 00", false},
        {"ramp", kCellPanel, "09 00 00 01 02 00 " + kCellPoints + " 1C 1F 41 30 30 30 33 2C 30 2E 35 30 30 00", false},
        {"recipe load of group 3", kCellPanel, "09 40 00 01 01 00 " + kCellPoints + " 1C 26 03 00 03 00 B0 04 01",
         true},
        {"recipe without flags", kCellPanel, "09 60 00 01 01 00 " + kCellPoints + " 1C 27 00 00 00 00 00 00 00 00",
         true},
        {"colour, four colours, goto", kPixelPanel,
         "09 81 42 12 34 01 80 02 00 00 0A 28 00 31 2F 1C 29 31 32 00", false},
    };
    for (const auto& c : cases) {
        PanelScope panel(c.panel);
        const Bytes bytes = HexVector(c.hex);
        const auto element = Read(c.hex);
        EXPECT_EQ(element->IsRecipe(), c.recipe) << c.name;
        EXPECT_EQ(Written(*element), c.hex) << c.name;
        // The loop runs n from 0 to the length minus 1, so the empty reader is tried as well; only
        // the full length may succeed.
        for (std::size_t n = 0; n < bytes.size(); ++n) {
            TouchElem cut;
            RecordReader in(bytes.data(), n);
            EXPECT_FALSE(cut.ReadRecord(in)) << c.name << " cut at " << n;
        }
    }
}

TEST_F(TouchElemTest, ADamagedRecipeCodeOrAMissingTerminatorFailsTheRead)
{
    PanelScope panel(kCellPanel);
    // Each of these must make ReadRecord return false. The last record's header and point bytes
    // come from no valid region.
    for (const std::string& hex : {
             "09 00 00 01 01 00 " + kCellPoints + " 1C 26 03 00 05 00 B0 04",  // count past the end
             "09 00 00 01 01 00 " + kCellPoints + " 1C 26 03 00 01 00 B0",     // a value cut by its count
             "09 00 00 01 01 00 " + kCellPoints + " 41 42 43",                // no terminator
             // Its bottom row, snapped to the touch rows, past the 12-bit field.
             std::string("09 00 00 FF FF FF FF 01 FC FF 00 00 22 00"),
         }) {
        const Bytes bytes = HexVector(hex);
        TouchElem element;
        RecordReader in(bytes.data(), bytes.size());
        EXPECT_FALSE(element.ReadRecord(in)) << hex;
    }
    // A group number naming no group reads as none.
    const auto none = Read("09 00 00 01 01 00 " + kCellPoints + " 1C 26 09 00 02 00 01 02");
    EXPECT_TRUE(none->IsRecipe());
    EXPECT_EQ(none->GetRecipeOp().GetGroupNumber(), 0);
    EXPECT_EQ(Written(*none), "09 00 00 01 01 00 " + kCellPoints + " 1C 26 00 00 00 00");
}

// Reading a record takes no use of its group, while Clone takes one and destroying the clone gives
// it back. SetRecipeInUse releases or retakes that single use, and the count stays at 0 or 1 each
// time rather than growing.
TEST_F(TouchElemTest, TheRecipeGroupsUseMovesWithClonesAndTheUndoStack)
{
    PanelScope panel(kCellPanel);
    const auto element = Read("09 40 00 01 01 00 " + kCellPoints + " 1C 26 03 00 03 00 B0 04 01");
    EXPECT_EQ(Uses(3), 0);
    {
        const auto copy = element->Clone();
        EXPECT_EQ(Uses(3), 1);
        TIdCounter counter;
        // CountRecipeUse adds one pair per recipe operation, holding the group number as its id;
        // here that is group 3, once.
        copy->CountRecipeUse(counter);
        ASSERT_EQ(counter.Pairs().size(), 1u);
        EXPECT_EQ(counter.Pairs()[0].id, 3u);
        copy->SetRecipeInUse(false);
        EXPECT_EQ(Uses(3), 0);
        copy->SetRecipeInUse(true);
        EXPECT_EQ(Uses(3), 1);
    }
    EXPECT_EQ(Uses(3), 0);
    // A function string counts no use.
    TIdCounter counter;
    Read("09 00 00 01 01 00 " + kCellPoints + " " + kWriteA1)->CountRecipeUse(counter);
    EXPECT_TRUE(counter.Empty());
}

// Sizes are in units of 20 per pixel. The cell panel's 40 x 16 pixel cells give a minimum and step
// of 800 x 320 and a vertical margin of 160 (8 pixels). The pixel panel gives a minimum of 4
// pixels and a step of 1 pixel. Panel 9 has a step of 0 and does not allow the region.
TEST_F(TouchElemTest, SizesFollowTheTouchCell)
{
    const struct {
        int panel;
        TSize min, step;
        int margin;
        bool toggles, allowed;
    } cases[] = {
        {kCellPanel, {800, 320}, {800, 320}, 160, false, true},
        {kPixelPanel, {80, 80}, {20, 20}, 0, true, true},
        {9, {80, 80}, {0, 0}, 0, false, false},
    };
    for (const auto& c : cases) {
        PanelScope panel(c.panel);
        const TouchElem element(TRect(0, 160, 800, 480));
        EXPECT_EQ(element.GetMinSize(), c.min) << c.panel;
        EXPECT_EQ(element.GetSizeStep(true), c.step) << c.panel;
        EXPECT_EQ(element.GetMoveStep(false), c.step) << c.panel;
        EXPECT_EQ(element.GetVerticalMargin(), c.margin) << c.panel;
        EXPECT_EQ(element.CanToggleOrientation(), c.toggles) << c.panel;
        EXPECT_EQ(element.IsAllowedOnPanel(), c.allowed) << c.panel;
        EXPECT_TRUE(element.IsTouchRegion());
        EXPECT_EQ(element.GetTypeName(), "obj_tch");
    }
    // A click on a touch-by-pixel panel makes a region of 60 x 40 pixels.
    PanelScope panel(kPixelPanel);
    // A 2 x 2 pixel rectangle grows to 1200 x 800 units (60 x 40 pixels). It keeps its left and
    // bottom edges and grows upward, so the top is 2040 - 800 = 1240.
    EXPECT_EQ(TouchElem(TRect(2000, 2000, 2040, 2040)).GetRect(), TRect(2000, 1240, 3200, 2040));
    // Near the right edge the right side is held at 6400, the 320-pixel width of type 5, instead
    // of reaching 6300 + 1200.
    EXPECT_EQ(TouchElem(TRect(6300, 100, 6320, 120)).GetRect().right, 6400);
}

// GetTag reads the tag from the operation, and SetTag rewrites only the tag digits and the kind
// byte before them. For example, 0x8005 turns 41 into 44 and the digits into those of 5.
// Operations with tag 0 (a goto, plain text and a recipe load) keep their bytes under SetTag.
TEST_F(TouchElemTest, TheTagIsThePointOfTheOperation)
{
    PanelScope panel(kCellPanel);
    const struct {
        const char* operation;
        std::uint16_t tag;
        std::uint16_t newTag;
        const char* rewritten;
    } cases[] = {
        {"1C 1E 41 30 30 30 33 00", 3, 0x8005, "1C 1E 44 30 30 30 35 00"},
        {"1C 1F 41 30 30 30 33 2C 30 2E 35 30 30 00", 3, 7, "1C 1F 41 30 30 30 37 2C 30 2E 35 30 30 00"},
        {"1C 1D 52 30 30 31 30 00", 0x400A, 0x4002, "1C 1D 52 30 30 30 32 00"},
        {"1C 29 35 00", 0, 0x8005, "1C 29 35 00"},
        {"41 42 00", 0, 3, "41 42 00"},
        {"1C 26 03 00 03 00 B0 04 01", 0, 3, "1C 26 03 00 03 00 B0 04 01"},
    };
    for (const auto& c : cases) {
        const std::string head = "09 00 00 01 01 00 " + kCellPoints + " ";
        const auto element = Read(head + c.operation);
        EXPECT_EQ(element->GetTag(), c.tag) << c.operation;
        element->SetTag(c.newTag);
        EXPECT_EQ(Written(*element), head + c.rewritten) << c.operation;
    }
}

TEST_F(TouchElemTest, TheReportDescribesOperationStyleAndColours)
{
    std::uint32_t id = 0;
    // The name is registered first so that the operation's point tag is reported by this name
    // rather than by a number.
    ASSERT_TRUE(Db().GetAnalogRegistry()->Add("LEVEL", id));
    {
        PanelScope panel(kCellPanel);
        ReportLines lines;
        // Describe pushes a heading that starts with the given number, then the operation, the
        // flash style, the border width and an empty line.
        Read("09 00 00 01 02 00 " + kCellPoints + " " + kWriteA1)->Describe(4, lines, 0);
        ASSERT_EQ(lines.size(), 5u);
        EXPECT_EQ(lines[0].substr(0, 16), "4. Touch Region:");
        EXPECT_EQ(lines[1], "Direct write; point tag: LEVEL");
        EXPECT_EQ(lines[2], "Flash border; border on");
        EXPECT_EQ(lines[3], "Border width 2");
        EXPECT_EQ(lines[4], "");
        lines.clear();
        // With style 80 the style line reads only the interior flashing, and a recipe load is
        // reported by its group's name.
        Read("09 80 00 01 01 00 " + kCellPoints + " 1C 26 03 00 03 00 B0 04 01")->Describe(1, lines, 0);
        EXPECT_EQ(lines[1], "Load G3");
        EXPECT_EQ(lines[2], "Flash interior");
    }
    PanelScope panel(kPixelPanel);
    ReportLines lines;
    // On colour panels, style 41 reports like 40, and the border colour lines come after the width
    // and before the final empty line.
    Read("09 41 13 01 00 00 00 0A 28 00 31 2F 00")->Describe(2, lines, 0);
    EXPECT_EQ(lines[2], "Flash border; border off");
    EXPECT_EQ(lines[3], "Border width 0");
    EXPECT_GT(lines.size(), 5u);  // the border colour lines
    EXPECT_EQ(lines.back(), "");
}

// Edit asks before converting an older operation that uses register or bit points. Answering no
// leaves the bytes unchanged, opens no sheet and leaves the editor unmodified. Answering yes
// rewrites the point as a tag, keeps any trailing parameters, opens the sheet and marks the editor
// modified. An operation that already uses a tag opens with no question.
TEST_F(TouchElemTest, OlderRegisterAndBitPointsAreConvertedOnlyWhenTheEngineerAgrees)
{
    PanelScope panel(kCellPanel);
    // The lambda registered below has no captures, so the counter must be static for the lambda to
    // reach it. It is reset because the static lives on across runs.
    static int opened = 0;
    opened = 0;
    RegisterElementSheet(TouchElem::kSheetKind, [](SizeRect&, TWindow*) { ++opened; });
    ScriptedPrompts prompts;

    const std::string head = "09 00 00 01 01 00 " + kCellPoints + " ";
    auto bit = Read(head + "1C 1D 42 30 30 31 30 00");
    prompts.Answer(IDNO);
    bit->Edit(nullptr);
    EXPECT_EQ(opened, 0);
    EXPECT_EQ(Written(*bit), head + "1C 1D 42 30 30 31 30 00");
    EXPECT_FALSE(panel.Editor().modified);
    ASSERT_EQ(prompts.Shown().size(), 1u);
    // The question carries the program's caption.
    EXPECT_EQ(prompts.Shown()[0].caption, "Plintvlr 5.1.0a");

    prompts.Answer(IDYES);
    bit->Edit(nullptr);
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(Written(*bit), head + "1C 1D 44 30 30 30 31 00");
    EXPECT_TRUE(panel.Editor().modified);

    auto reg = Read(head + "1C 1E 52 30 30 31 30 2C 35 2E 30 30 30 00");
    prompts.Answer(IDYES);
    reg->Edit(nullptr);
    EXPECT_EQ(Written(*reg), head + "1C 1E 41 30 30 30 31 2C 35 2E 30 30 30 00");

    // A tag operation opens at once.
    Read(head + kWriteA1)->Edit(nullptr);
    // Three sheets opened but only three questions were shown in total, so the tag operation asked
    // nothing.
    EXPECT_EQ(opened, 3);
    EXPECT_EQ(prompts.Shown().size(), 3u);
    // Clears the registration so later code does not call a lambda bound to this test's counter.
    RegisterElementSheet(TouchElem::kSheetKind, nullptr);
}

}  // namespace

namespace {

// --- Drawing -----------------------------------------------------------------

void MapPixels(TDC& dc)
{
    // Maps kUnitsPerPixel logical units to one device pixel, so element coordinates in units land
    // on whole pixels.
    dc.SetMapMode(MM_ANISOTROPIC);
    dc.SetWindowExt(TSize(kUnitsPerPixel, kUnitsPerPixel));
    dc.SetViewportExt(TSize(1, 1));
}

// The region drawn one device pixel a panel pixel, one pixel in from the
// picture's edges on magenta paper ('.'); g light grey, r red, b blue,
// w white.
std::string Drawn(TouchElem& element, bool printer = false)
{
    // The canvas is two pixels wider and taller than the region, and the region sits at (20, 20),
    // one pixel in. This leaves a one-pixel magenta margin that shows any drawing outside the
    // region.
    QImage image = Canvas(element.Width() / kUnitsPerPixel + 2, element.Height() / kUnitsPerPixel + 2, 0xFFFF00FFu);
    const std::map<QRgb, char> legend = {{0xFFC0C0C0u, 'g'}, {0xFFFF0000u, 'r'}, {0xFF0000FFu, 'b'}, {0xFFFFFFFFu, 'w'}, {0xFFFF00FFu, '.'}};
    // The same element is drawn either through a print DC or a screen DC, so the tests can compare
    // both outputs against one picture.
    if (printer) {
        TImagePrintDC dc(image);
        MapPixels(dc);
        element.Draw(dc);
    } else {
        TDC dc(image);
        MapPixels(dc);
        element.Draw(dc);
    }
    return Picture(image, legend);
}

// The region (20, 20, 220, 180) covers 10 x 8 pixels. With width 0, only grey strips as thick as
// the 2-pixel handles are drawn. Width 1 draws a black outer ring with a 1-pixel grey strip inside
// it. Width 3 covers the strips. A negative width draws as 0, and a width beyond the region fills
// it.
TEST(TouchElemDrawing, GreyStripsAsThickAsTheHandlesThenABlackBorderInside)
{
    PanelScope panel(kCellPanel);  // handles of 2 pixels
    TouchElem region(TRect(20, 20, 220, 180));
    const struct {
        int width;
        std::string picture;
    } cases[] = {
        {0, Rows({"............", ".gggggggggg.", ".gggggggggg.", ".gg......gg.", ".gg......gg.", ".gg......gg.",
                  ".gg......gg.", ".gggggggggg.", ".gggggggggg.", "............"})},
        {1, Rows({"............", ".##########.", ".#gggggggg#.", ".#g......g#.", ".#g......g#.", ".#g......g#.",
                  ".#g......g#.", ".#gggggggg#.", ".##########.", "............"})},
        {3, Rows({"............", ".##########.", ".##########.", ".##########.", ".###....###.", ".###....###.",
                  ".##########.", ".##########.", ".##########.", "............"})},
        // A damaged record's negative width draws no border.
        {-4, Rows({"............", ".gggggggggg.", ".gggggggggg.", ".gg......gg.", ".gg......gg.", ".gg......gg.",
                   ".gg......gg.", ".gggggggggg.", ".gggggggggg.", "............"})},
        // One wider than the region fills it.
        {30, Rows({"............", ".##########.", ".##########.", ".##########.", ".##########.", ".##########.",
                   ".##########.", ".##########.", ".##########.", "............"})},
    };
    for (const auto& c : cases) {
        region.SetBorderWidth(c.width);
        EXPECT_EQ(Drawn(region), c.picture) << c.width;
        // Printing must give exactly the screen picture for every width.
        EXPECT_EQ(Drawn(region, true), c.picture) << "printed, " << c.width;
    }
}

// The 280 x 240 unit region covers 14 x 12 pixels. The two colours are unpacked from stored bytes.
// With border width 1, the border is 1 pixel and the grey strip 3 pixels, together the 4-pixel
// handles.
TEST(TouchElemDrawing, OnColourPanelsTheBorderTakesTheStepsColourAndWhitePrintsBlack)
{
    PanelScope panel(kPixelPanel);  // handles of 4 pixels
    TouchElem region(TRect(20, 20, 300, 260));
    const Bytes twoColours = HexVector("20 34");
    RecordReader in(twoColours.data(), twoColours.size());
    ASSERT_TRUE(region.GetColors().Unpack(in));
    const char* thin[] = {"................", ".bbbbbbbbbbbbbb.", ".bggggggggggggb.", ".bggggggggggggb.",
                          ".bggggggggggggb.", ".bggg......gggb.", ".bggg......gggb.", ".bggg......gggb.",
                          ".bggg......gggb.", ".bggggggggggggb.", ".bggggggggggggb.", ".bggggggggggggb.",
                          ".bbbbbbbbbbbbbb.", "................"};
    EXPECT_EQ(Drawn(region), Rows({thin[0], thin[1], thin[2], thin[3], thin[4], thin[5], thin[6], thin[7], thin[8],
                                   thin[9], thin[10], thin[11], thin[12], thin[13]}));
    region.SetBorderWidth(3);
    // One animation step makes the border red at width 3, and StopAnimation returns it to the
    // first colour.
    region.StartAnimation();
    region.AnimateStep();
    EXPECT_EQ(Drawn(region), Rows({"................", ".rrrrrrrrrrrrrr.", ".rrrrrrrrrrrrrr.", ".rrrrrrrrrrrrrr.",
                                   ".rrrggggggggrrr.", ".rrrg......grrr.", ".rrrg......grrr.", ".rrrg......grrr.",
                                   ".rrrg......grrr.", ".rrrggggggggrrr.", ".rrrrrrrrrrrrrr.", ".rrrrrrrrrrrrrr.",
                                   ".rrrrrrrrrrrrrr.", "................"}));
    region.StopAnimation();
    // Each picture row is 16 characters plus a newline, so offset 17 starts row 1, the border's
    // top row.
    EXPECT_EQ(Drawn(region).substr(17, 16), ".bbbbbbbbbbbbbb.");

    // A new region's border is white: black on paper.
    TouchElem white(TRect(20, 20, 300, 260));
    // A length of 33 covers two rows (16 + 1 + 16). A new region's border is white on screen but
    // black when printed.
    EXPECT_EQ(Drawn(white).substr(17, 33), ".wwwwwwwwwwwwww.\n.wggggggggggggw.");
    EXPECT_EQ(Drawn(white, true).substr(17, 33), ".##############.\n.#gggggggggggg#.");
}

}  // namespace

namespace {

// Tear-down runs the base first and clears the recipe list afterwards. recipes_ stays alive until
// the fixture ends.
class TouchRegionPages : public DataElementFixture {
protected:
    void TearDown() override
    {
        DataElementFixture::TearDown();
        SetProjectRecipeList(nullptr);
    }
    TRecipeArray recipes_;
};

TEST_F(TouchRegionPages, EveryRecordComesBackThroughTheStoredPage)
{
    const struct {
        int panel;
        std::string regions;
    } cases[] = {
        {kCellPanel, Join({"09 00 00 01 01 00 " + kCellPoints + " " + kWriteA1,
                           "09 80 00 01 02 00 00 28 22 00 4F 13 1C 26 03 00 03 00 B0 04 01",
                           "09 40 00 01 00 00 00 50 22 00 77 13 1C 27 00 00 00 00 00 00 00 00",
                           "09 60 00 01 03 00 00 78 22 00 9F 13 41 81 0D 00",
                           "09 00 00 01 01 00 00 00 32 00 27 23 1C 25 44 30 30 30 31 2C 53 78 41 30 30 30 32 00"})},
        {kPixelPanel, Join({"09 01 10 01 01 00 00 00 B9 00 3B DF " + kWriteA1,
                            "09 81 20 34 03 00 00 50 B9 00 8B DF 1C 29 31 32 00"})},
    };
    for (const auto& c : cases) {
        Open(c.panel, "TOUCHPAGE" + std::to_string(c.panel));
        SetProjectRecipeList(&recipes_);
        // recipes_ is a member shared by both cases, so groups are added only until three exist.
        // The group built when two exist becomes group 3, the one holding the two tags.
        while (recipes_.GetCount() < 3) {
            TRecipeGroup group("G" + std::to_string(recipes_.GetCount() + 1));
            if (recipes_.GetCount() == 2) {
                group.AddTag(1);
                group.AddTag(0x8001);
            }
            ASSERT_EQ(recipes_.Add(group), 1);
        }
        SizeRectManager model(nullptr, true);
        // A page is 01 00, the region records and a closing 00. RoundTrip must write back the same
        // bytes, and WasReadInPart must stay false, meaning no record was skipped.
        const std::string page = Join({"01 00", c.regions, "00"});
        EXPECT_EQ(RoundTrip(model, 1, page), page) << c.panel;
        EXPECT_FALSE(model.WasReadInPart()) << c.panel;
        for (const auto& element : model.GetElements())
            EXPECT_TRUE(dynamic_cast<TouchElem*>(element.get()) && element->IsSelectable()) << c.panel;
    }
}

}  // namespace
