// The message display: its record byte for byte on a monochrome and a colour
// panel, the texts it takes from the project's message tables, its sizes and
// turns within the screen, its report lines, and the message each animation
// step shows.

#include "plintvlr/dataelements/message_elem.h"

#include "plintvlr/dataelements/tests/data_element_fixture.h"
#include "plintvlr/elements/palette.h"
#include "plintvlr/elements/tests/text_test_util.h"
#include "platform/gdi/dc.h"

#include <QDir>

namespace {

// The page number every round trip in the record test stores its one-element page under.
constexpr std::uint32_t kPage = 1;

// Fixture for the message display tests: each call to OpenProject opens a project under a new
// name, so each case of a loop starts from its own tables and tags.
class MessageElemTest : public DataElementFixture {
protected:
    // A project of the panel type with the fixture's tags and message tables.
    void OpenProject(int panelType)
    {
        // The counter makes the names MESSAGES1, MESSAGES2 and so on, so a case never reopens a
        // project that an earlier case closed.
        OpenMessageProject(panelType, "MESSAGES" + std::to_string(++projects_));
        // Every later size expectation is built on these cells: 8 x 14 on panel type 5 and 6 x 8
        // on every other type, including type 14.
        ASSERT_EQ(GetFontSize(0), panelType == 5 ? TSize(8, 14) : TSize(6, 8));
    }

    static std::unique_ptr<MessageElem> ReadElement(const std::string& hex)
    {
        // Reads one record from hex. A failed read or leftover bytes is reported but does not stop
        // the test, so the caller still gets the element to check.
        const Bytes bytes = Parse(hex);
        auto element = std::make_unique<MessageElem>();
        RecordReader in(bytes.data(), bytes.size());
        EXPECT_TRUE(element->ReadRecord(in)) << hex;
        // Zero remaining bytes means the reader took the record's exact length and did not stop
        // early inside it.
        EXPECT_EQ(in.Remaining(), 0u) << hex;
        return element;
    }

    // Only ever counts up, so no two projects in one test share a name.
    int projects_ = 0;
};

// What Make applies to a new element. The defaults give a horizontal element at 1 x 1, left
// justified, font 0, with no position dynamic and background 0.
struct Layout {
    std::int32_t table = kPumpsTable;
    std::uint16_t tag = 1;
    bool horizontal = true;
    TSize size{1, 1};
    int justify = 0;
    int font = 0;
    TDynPosition position{};
    int background = 0;
    // Must equal the size that the table, multipliers, font and orientation produce. Make only
    // moves the element, and the record test checks the result against this value.
    TRect rect{};  // where it stands, page units
};

// A placed element given the layout, then moved to its rectangle's corner.
std::unique_ptr<MessageElem> Make(const Layout& layout)
{
    // Starts as a 20 x 20 page-unit box, one panel pixel. The calls below resize it from the table
    // and the multipliers.
    auto element = std::make_unique<MessageElem>(TPoint(0, 0), TPoint(20, 20));
    element->SetTagId(layout.tag);
    element->SetFont(layout.font);
    // The table comes before the orientation and the multipliers because both are measured against
    // its texts. A turn that would not fit is refused, and the multipliers are clamped to what the
    // texts allow.
    element->LoadTable(layout.table);
    element->SetHorizontal(layout.horizontal);
    element->SetTextSize(layout.size.cx, layout.size.cy);
    element->SetJustify(layout.justify);
    element->GetDynPosition() = layout.position;
    element->GetColors().SetBackground(layout.background);
    // Aligns the left and bottom edges, so the element keeps its bottom-left corner. For the first
    // record case it moves to left 200, bottom 560.
    element->MoveBy(TSize(layout.rect.left - element->left, layout.rect.bottom - element->bottom));
    return element;
}

}  // namespace

// For each case, builds an element, checks its exact record bytes, reads those bytes back field by
// field, rejects every truncated record, and round-trips a one-element page.
TEST_F(MessageElemTest, RecordsAreWrittenAndReadByteForByteAndSurviveAPageRoundTrip)
{
    struct Case {
        const char* what;
        int panel;
        Layout layout;
        std::string hex;
    };
    // Type 9: 240 x 48 pixels, origin 11, font cells 6 x 8; type 5: 320 x 224,
    // origin 20, cells 8 x 14. Table 2 ("Pump on", "Pump off") is 8 x 1
    // characters, table 3 ("On", "Off") 3 x 1.
    const Case cases[] = {
        {"horizontal, analog tag 3, table 2; no field 4, 7 or 8", 9,
         {.tag = 3, .rect = TRect(200, 400, 200 + 48 * 20, 400 + 8 * 20)},
         // 87: fields 1, word 1, 2 and more groups; 82: field 5; 04: field 9.
         "1F 89 87 01 02 02 03 00 01 11 82 03 0A 00 27 04 03 30 00 08"},
        {"vertical, digital tag 5, size 2 x 1, right justified", 9,
         {.table = kValveTable, .tag = 0x8005, .horizontal = false, .size = {2, 1}, .justify = 2,
          .rect = TRect(400, 900 - 36 * 20, 400 + 8 * 20, 900)},
         // C7: fields 1, word 1, 2, 4; stored y of the bottom edge 48 - 45 + 11 = 14.
         "1F 89 C7 01 03 02 05 80 01 21 01 01 82 03 14 00 0E 04 05 24 00 08 00 02"},
        {"a position dynamic with its tags and offsets", 9,
         {.tag = 1, .position = TDynPosition(7, 0x8002, {30, -5}), .rect = TRect(200, 400, 200 + 48 * 20, 560)},
         // 9A: fields 5, 6 and word 6.
         "1F 89 87 01 02 02 01 00 01 11 9A 03 0A 00 27 04 1E 00 FB FF 04 07 00 02 80 04 03 30 00 08"},
        {"colour: the background in field 7, font 2 in field 8", 5,
         {.tag = 1, .font = 2, .background = kRed, .rect = TRect(400, 1000, 400 + 64 * 20, 1000 + 14 * 20)},
         // Stored y 224 - 50 + 20 = 194; A2: fields 5 and 7; 05: fields 8 and 9.
         "1F 89 87 01 02 02 01 00 01 11 A2 03 14 00 C2 01 03 05 01 02 03 40 00 0E"},
    };
    // Each case opens its own project and closes it at the end, because the monochrome and colour
    // cases need different panel types.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        OpenProject(c.panel);
        const auto written = Make(c.layout);
        // Make only moves the element, so this confirms that the layout's rect is the size the
        // element derives for itself.
        EXPECT_EQ(written->GetRect(), c.layout.rect);
        EXPECT_EQ(Hex(RecordOf(*written)), c.hex);

        const auto read = ReadElement(c.hex);
        EXPECT_EQ(read->GetRect(), c.layout.rect);
        EXPECT_EQ(read->GetTag(), c.layout.tag);
        // Bit 0x8000 of the tag marks a digital tag, and its low 14 bits are the index. For
        // example, 0x8005 is digital with index 5.
        EXPECT_EQ(read->IsAnalog(), !(c.layout.tag & 0x8000));
        EXPECT_EQ(read->GetTagIndex(), c.layout.tag & 0x3FFF);
        EXPECT_EQ(read->GetTable(), c.layout.table);
        EXPECT_EQ(read->GetHorizontal(), c.layout.horizontal);
        EXPECT_EQ(read->GetTextSize(), c.layout.size);
        EXPECT_EQ(read->GetJustify(), c.layout.justify);
        EXPECT_EQ(read->GetFontNumber(), c.layout.font);
        EXPECT_TRUE(read->GetDynPosition() == c.layout.position);
        EXPECT_EQ(read->GetColors().GetBackground(), c.layout.background);
        // The texts come from the table, so the element that was read must have loaded the same
        // messages as the one that was written.
        EXPECT_EQ(read->GetTexts(), written->GetTexts());
        EXPECT_EQ(Hex(RecordOf(*read)), c.hex);

        // Every strict prefix, from 0 bytes up to one byte short, must fail. The full length is
        // left out because it reads successfully.
        for (std::size_t n = 0; n + 1 < Parse(c.hex).size(); ++n) {
            const Bytes cut = Parse(c.hex);
            RecordReader in(cut.data(), n);
            MessageElem element;
            EXPECT_FALSE(element.ReadRecord(in)) << "cut at " << n;
        }

        // The page wraps the record in the bytes the page format puts around it. Its round trip
        // must give back the same bytes and exactly one element at the same place.
        const std::string page = Join({"01 00", c.hex, "00"});
        SizeRectManager model(nullptr, true);
        EXPECT_EQ(RoundTrip(model, kPage, page), page);
        ASSERT_EQ(model.GetElements().Count(), 1);
        EXPECT_EQ(model.GetElements()[0]->GetRect(), c.layout.rect);
        Db().Close();
    }
}

TEST_F(MessageElemTest, TheStandInRecordWithoutAPlaceIsReadWhole)
{
    // A record of a table number only, as the page editor kept it before the
    // element was complete: read whole, on the screen, its table missing.
    OpenProject(9);
    // Six bytes give only the table number, read least significant byte first, so AB CD becomes
    // 0xCDAB.
    const auto element = ReadElement("1F 89 01 02 AB CD");
    EXPECT_EQ(element->GetTable(), 0xCDAB);
    // The project has no such table, so the texts fall back to the single word "Message". The tag
    // stays 0 and the element stays at the origin.
    EXPECT_EQ(element->GetTexts(), std::vector<std::string>{"Message"});
    EXPECT_EQ(element->GetTag(), 0);
    EXPECT_EQ(element->left, 0);
}

// Damaged fields are still accepted, and the element's rectangle is rebuilt from its multipliers:
// size nibbles of 0 become 1, and 15 x 15 is clamped to the screen's limit.
TEST_F(MessageElemTest, DamagedValuesReadAsSoundOnes)
{
    OpenProject(9);
    const struct {
        const char* what;
        std::string hex;
        std::int32_t table;
        TSize size;
        int font;
        int justify;
    } cases[] = {
        // Table -1, size nibbles 0, font 200 (the project has fonts 0-9),
        // justification 9.
        {"nothing sound", "1F 89 87 04 FF FF FF FF 02 01 00 01 00 82 03 0A 00 27 05 01 C8 05 30 00 08 00 09", -1, {1, 1},
         200, 9},
        // Table 2 at 15 x 15: brought within the screen.
        {"multipliers past the screen", "1F 89 85 01 02 01 FF 02 03 00 00 3B", kPumpsTable, {5, 6}, 0, 0},
    };
    // For each damaged record, the kept or clamped values must agree with the rectangle, the
    // report and a second write.
    for (const auto& c : cases) {
        const auto element = ReadElement(c.hex);
        EXPECT_EQ(element->GetTable(), c.table) << c.what;
        EXPECT_EQ(element->GetTextSize(), c.size) << c.what;
        EXPECT_EQ(element->GetFontNumber(), c.font) << c.what;
        EXPECT_EQ(element->GetJustify(), c.justify) << c.what;
        const TSize cell = GetFontSize(c.font);
        // Across, the width is cell width times columns times multiplier, and the height is cell
        // height times multiplier. For table 2 at 5 x 6 that is 6*8*5*20 by 8*6*20.
        EXPECT_EQ(element->GetRect().Size(),
                  TSize(cell.cx * element->GetColumns() * c.size.cx * 20, cell.cy * c.size.cy * 20))
            << c.what;
        ReportLines lines;
        element->Describe(1, lines, 0);
        ASSERT_GE(lines.size(), 2u);
        // An out-of-range justification such as 9 is reported as left justified.
        EXPECT_NE(lines[1].find("left justified"), std::string::npos) << c.what;
        // What it writes reads back to the same bytes.
        const Bytes written = RecordOf(*element);
        // Writing, reading and writing again must give the same bytes, so the cleaned values are
        // stable.
        EXPECT_EQ(Hex(RecordOf(*ReadElement(Hex(written)))), Hex(written)) << c.what;
    }
}

// Columns are the longest line of any text, and lines are the count of lines. Every missing or
// invalid table falls back to "Message", which is 7 columns on 1 line.
TEST_F(MessageElemTest, TextsColumnsAndLinesComeFromTheTable)
{
    OpenProject(14);
    const struct {
        const char* what;
        std::int32_t table;
        std::vector<std::string> texts;
        int columns;
        int lines;
    } cases[] = {
        {"lines of 10 and 14 characters", kTwoLineTable, {"Tank level\r\nhigh alarm set", "Low"}, 14, 2},
        {"a run of line breaks separates two lines", kBreaksTable, {"A\r\n\r\nB"}, 1, 2},
        {"no table 1 in the project", 1, {"Message"}, 7, 1},
        {"table 0", 0, {"Message"}, 7, 1},
        {"a table without entries", kEmptyTable, {"Message"}, 7, 1},
        {"a text number the pool lacks", kLostTextTable, {""}, 1, 1},
        {"a negative number", -7, {"Message"}, 7, 1},
        {"a number past the registry", 70000, {"Message"}, 7, 1},
    };
    for (const auto& c : cases) {
        MessageElem element;
        element.LoadTable(c.table);
        EXPECT_EQ(element.GetTable(), c.table) << c.what;
        EXPECT_EQ(element.GetTexts(), c.texts) << c.what;
        // There is one message colour for each text, including the fallback.
        EXPECT_EQ(element.GetMessageColors().size(), c.texts.size()) << c.what;
        EXPECT_EQ(element.GetColumns(), c.columns) << c.what;
        EXPECT_EQ(element.GetLines(), c.lines) << c.what;
    }
}

// A new element is sized from the box it is drawn in: 84 x 16 pixels divided by 42 x 8 gives
// multipliers of 2 and 2.
TEST_F(MessageElemTest, ANewElementTakesTag1Table1AndItsSizeFromTheBox)
{
    OpenProject(9);
    // 84 x 16 pixels: twice "Message" (7 cells of 6) and two lines of 8.
    MessageElem element(TPoint(200, 300), TPoint(200 + 84 * 20, 300 + 16 * 20));
    EXPECT_EQ(element.GetTable(), 1);
    EXPECT_EQ(element.GetTexts(), std::vector<std::string>{"Message"});
    EXPECT_EQ(element.GetColumns(), 7);
    EXPECT_EQ(element.GetLines(), 1);
    EXPECT_EQ(element.GetTag(), 1);
    EXPECT_TRUE(element.IsAnalog());
    EXPECT_EQ(element.GetTextSize(), TSize(2, 2));
    EXPECT_EQ(element.GetRect(), TRect(200, 300, 200 + 84 * 20, 300 + 16 * 20));
    EXPECT_EQ(element.GetTypeName(), "obj_msg");
    // Table 1 does not exist, so the name explains that instead of naming a table.
    EXPECT_EQ(element.GetTableName(), "message table 1, which the project does not have");
    ReportLines lines;
    element.Describe(4, lines, 0);
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[1], "Point tag: LEVEL; table name: message table 1, which the project does not have; Horizontal; "
                        "left justified; size 2/2");
}

// The largest multipliers are the screen divided by the text's extent, and never more than 6. For
// two lines across, 14 columns make 84 pixels: 240 / 84 = 2 and 48 / 16 = 3.
TEST_F(MessageElemTest, SizesStayWithinOneToSixAndTheScreen)
{
    OpenProject(9);  // 240 x 48 pixels, cells 6 x 8
    const struct {
        const char* what;
        std::int32_t table;
        bool horizontal;
        TSize most;
    } maxima[] = {
        {"Message across", 0, true, {5, 6}},     // 240 / 42, 48 / 8
        {"Message upwards", 0, false, {1, 6}},   // 48 / 42, 240 / 8
        {"two lines across", kTwoLineTable, true, {2, 3}},
        {"three cells upwards", kValveTable, false, {2, 6}},  // 48 / 18
    };
    // SetTextSize clamps from both sides: 9 x 9 becomes the maximum for this case, and 0 x -3
    // becomes 1 x 1.
    for (const auto& c : maxima) {
        MessageElem element(TPoint(0, 0), TPoint(20, 20));
        element.LoadTable(c.table);
        element.SetHorizontal(c.horizontal);
        EXPECT_EQ(element.GetMaxTextSize(), c.most) << c.what;
        element.SetTextSize(9, 9);
        EXPECT_EQ(element.GetTextSize(), c.most) << c.what;
        element.SetTextSize(0, -3);
        EXPECT_EQ(element.GetTextSize(), TSize(1, 1)) << c.what;
    }

    // The rectangle follows the multipliers from its bottom-left corner.
    MessageElem across(TPoint(0, 0), TPoint(20, 20));
    across.LoadTable(0);
    // Puts the bottom at 820. The following resize then grows the element up and to the right from
    // that corner.
    across.MoveBy(TSize(200, 820 - across.bottom));
    across.SetTextSize(3, 2);
    EXPECT_EQ(across.GetRect(), TRect(200, 820 - 16 * 20, 200 + 3 * 42 * 20, 820));
    MessageElem upwards(TPoint(0, 0), TPoint(20, 20));
    upwards.LoadTable(kValveTable);
    upwards.SetHorizontal(false);
    upwards.MoveBy(TSize(200, 900 - upwards.bottom));
    upwards.SetTextSize(2, 3);
    // Upwards, the first multiplier stretches along the text (2 times 18 pixels of height) and the
    // second across the lines (3 times 8 pixels of width).
    EXPECT_EQ(upwards.GetRect(), TRect(200, 900 - 36 * 20, 200 + 24 * 20, 900));

    // The multipliers a rectangle holds, both ways, within 1 and 6.
    const struct {
        // Each case gives the orientation, the rectangle, and the multipliers expected from
        // dividing the rectangle by the "Message" text's extent.
        bool horizontal;
        TRect rect;
        TSize size;
    } fromRect[] = {
        {true, TRect(0, 0, 126 * 20, 24 * 20), {3, 3}},
        {true, TRect(0, 0, 20 * 20, 4 * 20), {1, 1}},
        {true, TRect(0, 0, 2000 * 20, 100 * 20), {6, 6}},
        {false, TRect(0, 0, 24 * 20, 126 * 20), {3, 3}},
        {false, TRect(0, 0, 16 * 20, 42 * 20), {1, 2}},
    };
    // Division is rounded down and then clamped: 20 x 4 pixels gives 1 x 1, and 2000 x 100 gives 6
    // x 6. Vertically, 24 x 126 gives 3 x 3, and 16 x 42 gives 1 x 2.
    for (const auto& c : fromRect) {
        struct Shaped : MessageElem {
            Shaped(bool horizontal, const TRect& rect)
            {
                // The orientation is set before the rectangle, because it decides which side is
                // divided by the text length and which by the line height.
                SetHorizontal(horizontal);
                SetRect(rect);
            }
        } element(c.horizontal, c.rect);
        EXPECT_EQ(element.SizeFromRect(), c.size) << c.rect.Width() << " x " << c.rect.Height();
    }

    // A resize with a handle takes the multipliers of the new rectangle.
    MessageElem dragged(TPoint(0, 0), TPoint(20, 20));
    dragged.LoadTable(0);
    dragged.MoveBy(TSize(0, 400));
    // The drag adds one text width (42 pixels) and one line (8 pixels) to a 1 x 1 element, which
    // gives 84 x 16 and so multipliers of 2 x 2.
    dragged.SnapToGrid(2, TSize(42 * 20, -8 * 20));
    EXPECT_EQ(dragged.GetTextSize(), TSize(2, 2));
    EXPECT_EQ(dragged.GetMinSize(), TSize(42 * 20, 8 * 20));
    // The minimum is one multiple of the text, and the maximum is the screen's limit of 5 x 6 for
    // "Message" across.
    EXPECT_EQ(dragged.GetMaxSize(), TSize(5 * 42 * 20, 6 * 8 * 20));
}

// A turn whose text length is greater than the screen height is refused: an empty rectangle is
// returned and both the orientation and the rectangle stay as they were.
TEST_F(MessageElemTest, ATurnThatWouldNotFitTheScreenHeightIsRefused)
{
    OpenProject(9);
    MessageElem element(TPoint(0, 0), TPoint(20, 20));
    element.LoadTable(kTwoLineTable);  // 14 cells of 6: 84 pixels, the screen 48 high
    element.MoveBy(TSize(400, 400));
    const TRect before = element.GetRect();
    // 84 pixels turned upright would exceed the 48-pixel height, so both ways of turning must give
    // back an empty rectangle.
    EXPECT_TRUE(element.ToggleOrientation().IsEmpty());
    EXPECT_TRUE(element.SetHorizontal(false).IsEmpty());
    EXPECT_TRUE(element.GetHorizontal());
    EXPECT_EQ(element.GetRect(), before);

    element.LoadTable(kValveTable);  // 18 pixels: turns, and back
    element.SetTextSize(2, 1);
    // At 2 x 1, the valve texts are 36 x 8 pixels, so turned they are 8 wide and 36 high, which
    // fits in 48.
    EXPECT_FALSE(element.ToggleOrientation().IsEmpty());
    EXPECT_FALSE(element.GetHorizontal());
    EXPECT_EQ(element.Width(), 8 * 20);
    EXPECT_EQ(element.Height(), 2 * 18 * 20);
    element.SetHorizontal(true);
    EXPECT_EQ(element.GetRect().Size(), TSize(2 * 18 * 20, 8 * 20));
}

// Clone keeps the texts already loaded, while Duplicate loads them again from the table. So after
// the table is changed, only the copy shows the new texts.
TEST_F(MessageElemTest, ACopyReloadsItsTextsAndACloneOwnsItsOwn)
{
    OpenProject(9);
    MessageElem element(TPoint(0, 0), TPoint(20, 20));
    element.LoadTable(kPumpsTable);
    ASSERT_TRUE(StoreMessageTables({{kPumpsTable, "Pumps", {{0, "Stopped", 0}, {1, "Running", 0}, {2, "Tripped", 0}}}}));
    const auto clone = element.Clone();
    EXPECT_EQ(static_cast<MessageElem&>(*clone).GetTexts(), (std::vector<std::string>{"Pump on", "Pump off"}));
    const auto copy = element.Duplicate();
    EXPECT_EQ(static_cast<MessageElem&>(*copy).GetTexts(),
              (std::vector<std::string>{"Stopped", "Running", "Tripped"}));
    EXPECT_EQ(element.GetTexts(), (std::vector<std::string>{"Pump on", "Pump off"}));
    // More than one text gives a dynamic, because the messages take turns. The single fallback
    // text gives none.
    EXPECT_TRUE(copy->HasDynamics()) << "two or more texts cycle";
    MessageElem single;
    EXPECT_FALSE(single.HasDynamics());
}

// For each layout, checks every report line, ending with an empty line. The reported bottom is the
// screen height minus the bottom in pixels: 48 - 560 / 20 = 20.
TEST_F(MessageElemTest, TheReportNamesTagTableLayoutAndEveryMessage)
{
    OpenProject(9);
    const struct {
        const char* what;
        Layout layout;
        std::vector<std::string> lines;
    } cases[] = {
        {"analog tag, table by its name", {.tag = 2, .rect = TRect(200, 400, 200 + 48 * 20, 560)},
         {"5. Message: left 10, bottom 20, width 48, height 8",
          "Point tag: TEMP; table name: Pumps; Horizontal; left justified; size 1/1", "Pump on", "Pump off", ""}},
        {"digital tag, vertical, centred, two lines marked",
         {.table = kTwoLineTable, .tag = 0x8001, .justify = 1, .rect = TRect(0, 400, 84 * 20, 720)},
         {"5. Message: left 0, bottom 12, width 84, height 16",
          "Point tag: DOOR; table name: Alarms; Horizontal; center justified; size 1/1",
          "Tank level<cr>high alarm set", "Low", ""}},
        {"a tag that is gone, a justification past right, a position",
         {.table = kValveTable, .tag = 40, .justify = 7, .position = TDynPosition(1, 0, {12, 0}),
          .rect = TRect(0, 400, 18 * 20, 560)},
         {"5. Message: left 0, bottom 20, width 18, height 8",
          "Point tag: no tag; table name: Valve; Horizontal; left justified; size 1/1", "On", "Off",
          "X position tag: LEVEL; offset 12", ""}},
    };
    // Each case describes a fresh element under index 5, which is the number the report lines
    // begin with.
    for (const auto& c : cases) {
        ReportLines lines;
        Make(c.layout)->Describe(5, lines, 0);
        EXPECT_EQ(lines, c.lines) << c.what;
    }
}

// --- Pixels -----------------------------------------------------------------

class MessageDrawing : public MessageElemTest {
protected:
    // The drawing tests are skipped, not failed, when the panel fonts could not be made.
    void SetUp() override
    {
        MessageElemTest::SetUp();
        if (!fonts_.Added())
            GTEST_SKIP() << "the panel fonts were not made (xfonts-base missing)";
    }

    // The element drawn one device pixel per panel pixel on the colour.
    static QImage Drawn(MessageElem& element, QRgb background)
    {
        // A 120 x 60 canvas with a 20 : 1 mapping, so one page pixel of 20 units lands on one
        // image pixel.
        QImage image = ::Canvas(120, 60, background);
        TDC dc(image);
        dc.SetMapMode(MM_ANISOTROPIC);
        dc.SetWindowExt(TSize(20, 20));
        dc.SetViewportExt(TSize(1, 1));
        element.Draw(dc);
        return image;
    }
    // The text as the panel draws it in that colour, in the element's box.
    static QImage Expected(const MessageElem& element, const std::string& text, int color, QRgb background,
                           int columns, int lines)
    {
        QImage image = ::Canvas(120, 60, background);
        TDC dc(image);
        dc.SetMapMode(MM_ANISOTROPIC);
        dc.SetWindowExt(TSize(20, 20));
        dc.SetViewportExt(TSize(1, 1));
        // Draws what one message should look like, using the element's orientation, justification
        // and font, with the given columns and lines.
        DrawPanelText(dc, element, text, PaletteColor(color), element.GetHorizontal(), columns, lines,
                      element.GetJustify(), element.GetFontNumber());
        return image;
    }
    // Counts pixels that differ from the background. Both sides are made fully opaque first, so
    // alpha never counts as ink.
    static int Inked(const QImage& image, QRgb background)
    {
        int n = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                n += (image.pixel(x, y) | 0xFF000000u) != (background | 0xFF000000u);
        return n;
    }

    PanelFontsScope fonts_;
};

// Without blink, the steps go through the three texts and wrap back to the first. With blink
// always on, a blank step falls between messages, so one full cycle takes six steps.
TEST_F(MessageDrawing, EachStepShowsItsMessageInItsColourAndBlinkHalvesTheCycle)
{
    OpenProject(5);
    const TColor blue = PaletteColor(kBlue);
    const QRgb back = qRgb(blue.Red(), blue.Green(), blue.Blue());
    MessageElem element(TPoint(0, 0), TPoint(20, 20));
    element.LoadTable(kThreeTable);  // "One" yellow, "Two" red, "Three" green
    element.GetColors().SetBackground(kBlue);
    element.MoveBy(TSize(100, 200));
    const std::vector<std::string> texts = {"One", "Two", "Three"};
    const int colors[] = {kYellow, kRed, kGreen};
    const auto expect = [&](int index) {
        // Five columns for "Three", the longest of the three texts, on one line.
        return Expected(element, texts[static_cast<std::size_t>(index)], colors[index], back, 5, 1);
    };

    const int withoutBlink[] = {0, 1, 2, 0};
    for (int step = 0; step < 4; ++step) {
        EXPECT_EQ(Drawn(element, back), expect(withoutBlink[step])) << "step " << step;
        element.AnimateStep();
    }
    element.StopAnimation();
    element.GetDynBlink() = TDynBlink(1, TDynBlink::kAlways);
    // An off step must leave every pixel of the canvas in the background colour.
    const int withBlink[] = {0, -1, 1, -1, 2, -1};  // -1: off, in the background colour
    for (int step = 0; step < 6; ++step) {
        const QImage drawn = Drawn(element, back);
        if (withBlink[step] < 0)
            EXPECT_EQ(Inked(drawn, back), 0) << "step " << step;
        else
            EXPECT_EQ(drawn, expect(withBlink[step])) << "step " << step;
        element.AnimateStep();
    }
}

TEST_F(MessageDrawing, TwoLinesVerticalTextAndMonochromeBlack)
{
    const QRgb white = 0xFFFFFFFFu;
    {
        // Panel type 5 uses 14-pixel lines, so the two rows checked below start at the top and 14
        // pixels lower.
        OpenProject(5);
        MessageElem element(TPoint(0, 0), TPoint(20, 20));
        element.LoadTable(kTwoLineTable);
        element.MoveBy(TSize(40, 100));
        const QImage drawn = Drawn(element, white);
        EXPECT_EQ(drawn, Expected(element, "Tank level\r\nhigh alarm set", kRed, white, 14, 2));
        // Ink in both lines' rows.
        EXPECT_GT(Inked(drawn.copy(0, element.top / 20, 120, 14), white), 20);
        EXPECT_GT(Inked(drawn.copy(0, element.top / 20 + 14, 120, 14), white), 20);
        Db().Close();
    }
    {
        OpenProject(9);
        MessageElem element(TPoint(0, 0), TPoint(20, 20));
        element.LoadTable(kThreeTable);
        element.SetHorizontal(false);
        element.MoveBy(TSize(200, 900 - element.bottom));
        // Upright on panel 9, the five 6-pixel columns become 30 pixels of height and one 8-pixel
        // line becomes the width.
        ASSERT_EQ(element.GetRect().Size(), TSize(8 * 20, 30 * 20));
        const QImage drawn = Drawn(element, white);
        EXPECT_EQ(drawn, Expected(element, "One", kBlack, white, 5, 1));
        int black = 0;
        for (int y = 0; y < drawn.height(); ++y)
            for (int x = 0; x < drawn.width(); ++x) {
                const QRgb pixel = drawn.pixel(x, y) | 0xFF000000u;
                // The monochrome panel must give only pure black or white, with no blended edge
                // pixels.
                ASSERT_TRUE(pixel == white || pixel == 0xFF000000u) << x << "," << y;
                black += pixel == 0xFF000000u;
            }
        EXPECT_GT(black, 10);
        QDir().mkpath(PLV_SCREENSHOT_DIR);
        drawn.scaled(480, 240).save(QString(PLV_SCREENSHOT_DIR) + "/message_display_vertical.png");
    }
}

// A line longer than the screen is cut to the screen's cells for display, while the columns still
// count the whole text.
TEST_F(MessageDrawing, ALongTextIsCutToOneScreenLine)
{
    OpenProject(9);  // 40 cells across
    ASSERT_TRUE(StoreMessageTables({{20, "Long", {{0, std::string(50, 'W') + "\r\nend", 0}}}}));
    MessageElem element(TPoint(0, 0), TPoint(20, 20));
    element.LoadTable(20);
    // The 50 characters still count as 50 columns, and only the shown text is cut to 240 / 6 = 40.
    EXPECT_EQ(element.GetColumns(), 50);
    EXPECT_EQ(element.GetShownText(0), std::string(40, 'W') + "\r\nend");
    // Across, 240 pixels allow 1 multiple. The two lines take 16 pixels, so 48 allows 3.
    EXPECT_EQ(element.GetMaxTextSize(), TSize(1, 3));
    EXPECT_EQ(element.GetTextSize(), TSize(1, 1));
    EXPECT_EQ(element.GetRect(), TRect(0, 0, 240 * 20, 16 * 20)) << "cut to the screen's width";
}
