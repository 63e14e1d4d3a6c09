// The drive-out: its record (written out by hand, each written and read
// back), its point word's kinds, placing, the register/bit question, its
// report lines and its blinking colours, and drive-outs on pages.

#include "plintvlr/dataelements/tests/data_element_fixture.h"

#include "plintvlr/base/string_table.h"
#include "plintvlr/dataelements/drive_out_elem.h"
#include "plintvlr/db/tag_names.h"
#include "plintvlr/elements/element_sheets.h"
#include "plintvlr/elements/palette.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/image_print_dc.h"

#include <gtest/gtest.h>

#include <set>

namespace {

// Counts how often the element sheet registered in the question test is opened. It sits at
// namespace scope so the capture-free callback given to RegisterElementSheet can reach it.
int opened = 0;

class DriveOutTest : public DataElementFixture {
protected:
    // Reads a drive-out from a hand-written hex record after giving it a number. The read must
    // succeed and use every byte, so a record that leaves bytes over also fails here.
    static std::unique_ptr<DriveOutElem> ReadBytes(const std::string& hex, int number = 1)
    {
        auto element = std::make_unique<DriveOutElem>();
        // Set before reading. The record tests then expect the text to be this number in two
        // digits, "07" for 7.
        element->SetNumber(number);
        const Bytes bytes = HexVector(hex);
        RecordReader in(bytes.data(), bytes.size());
        EXPECT_TRUE(element->ReadRecord(in)) << hex;
        EXPECT_EQ(in.Remaining(), 0u) << hex;
        return element;
    }
    static std::string Write(const DriveOutElem& element)
    {
        // A failed WriteRecord counts as a test failure, but the bytes it wrote are still returned
        // so they can be compared.
        return WrittenBy([&](RecordWriter& out) { EXPECT_TRUE(element.WriteRecord(out)); });
    }
};

// Cells of font 0: 6 x 8 pixels on the monochrome panels, as their font
// tables give them; the colour panel's own.
TSize Cell()
{
    // Depends on the panel of the open project, so it is only meaningful after OpenProject.
    return GetFontSize(0);
}

TEST_F(DriveOutTest, RecordsAreReadAndWrittenByteForByte)
{
    // Each case names the panel whose project reads it and the values the record must give. Edge
    // and bottom are in page units, 20 to a pixel.
    const struct {
        const char* what;
        int panel;
        const char* hex;
        DriveOutElem::Kind kind;
        int point;
        bool horizontal;
        int edge;    // left, or right for vertical text, in page units
        int bottom;  // page units
        TSize size;  // multipliers
    } cases[] = {
        // 240 x 112 pixels, origin 11: y = 112 - 60 + 11 = 63.
        {"horizontal, analog tag 5, 1 x 1", kTouchCellPanel, "50 00 10 01 00 14 3F 05 00", DriveOutElem::kAnalog, 5, true,
         400, 1200, {1, 1}},
        {"digital tag 2, 2 x 1, second flag", kMonoPanel, "10 21 04 10 01 00 14 1F 02 80", DriveOutElem::kDigital, 2,
         true, 400, 560, {2, 1}},
        {"vertical: x is the right edge", kTouchCellPanel, "50 20 10 01 00 14 3F 01 80", DriveOutElem::kDigital, 1,
         false, 400, 1200, {1, 1}},
        {"register 12345", kTouchCellPanel, "50 00 10 01 00 14 3F 39 70", DriveOutElem::kRegister, 2345, true, 400,
         1200, {1, 1}},
        {"bit 10000", kTouchCellPanel, "50 00 10 01 00 14 3F 10 67", DriveOutElem::kBit, 10000, true, 400, 1200,
         {1, 1}},
        {"top bits 11", kMonoPanel, "50 00 10 01 00 14 1F 07 C0", DriveOutElem::kHighBits, 7, true, 400, 560, {1, 1}},
        // 224 pixels, origin 20: y = 224 - 200 + 20 = 44; the colour spec.
        {"colour", kColorPanel, "50 00 13 01 00 14 2C 01 00", DriveOutElem::kAnalog, 1, true, 400, 4000, {1, 1}},
    };
    for (const auto& c : cases) {
        // Each call opens a new project, so every case is read under its own panel type.
        OpenProject(c.panel, "DRV" + std::to_string(c.panel));
        auto element = ReadBytes(c.hex, 7);
        EXPECT_EQ(element->GetKind(), c.kind) << c.what;
        EXPECT_EQ(element->GetPoint(), c.point) << c.what;
        EXPECT_EQ(element->GetHorizontal(), c.horizontal) << c.what;
        EXPECT_EQ(element->GetTextSize(), c.size) << c.what;
        // Horizontal records are checked at their left edge and vertical ones at their right edge,
        // as the edge field notes.
        EXPECT_EQ(c.horizontal ? element->left : element->right, c.edge) << c.what;
        EXPECT_EQ(element->bottom, c.bottom) << c.what;
        EXPECT_EQ(element->GetText(), "07") << c.what;
        // Two digits take two cells along the text. On a monochrome panel at 1 x 1, along = 2 * 6
        // * 20 = 240 and across = 8 * 20 = 160 page units. A vertical number swaps width and
        // height.
        const int along = 2 * Cell().cx * 20 * c.size.cx;
        const int across = Cell().cy * 20 * c.size.cy;
        EXPECT_EQ(element->Width(), c.horizontal ? along : across) << c.what;
        EXPECT_EQ(element->Height(), c.horizontal ? across : along) << c.what;
        // Writing back must give the stored bytes exactly.
        EXPECT_EQ(Write(*element), c.hex) << c.what;
        const Bytes bytes = HexVector(c.hex);
        // Every shorter prefix, from empty up to one byte short, must fail to read.
        for (std::size_t n = 0; n < bytes.size(); ++n) {
            DriveOutElem cut;
            RecordReader in(bytes.data(), n);
            EXPECT_FALSE(cut.ReadRecord(in)) << c.what << " cut at " << n;
        }
    }
}

TEST_F(DriveOutTest, ARecordReachingPastTheScreenIsReadBackOntoIt)
{
    // Type 14: 240 x 112 pixels, origin 11; the number 12 x 8 pixels.
    OpenProject(kTouchCellPanel);
    // "stored" is what is read; "written" is what must be written back once the number has been
    // moved onto the screen.
    const struct {
        const char* what;
        const char* stored;
        const char* written;
    } cases[] = {
        {"x 234 past the right edge", "50 00 10 01 00 EA 0B 05 00", "50 00 10 01 00 E4 0B 05 00"},
        {"vertical, right edge 245", "50 20 10 01 00 F5 3F 01 80", "50 20 10 01 00 F0 3F 01 80"},
        {"bottom 4 pixels above the top", "50 00 10 01 00 14 7F 05 00", "50 00 10 01 00 14 73 05 00"},
        {"on the screen already", "50 00 10 01 00 E4 0B 05 00", "50 00 10 01 00 E4 0B 05 00"},
    };
    for (const auto& c : cases) {
        auto element = ReadBytes(c.stored);
        // On this screen a number 12 pixels wide can start no further right than 240 - 12 = 228.
        // The last case shows that a record already on the screen is left as it is.
        EXPECT_EQ(Write(*element), c.written) << c.what;
        // After reading, keeping the rectangle on the screen is expected to give back the
        // rectangle the element already has.
        EXPECT_EQ(element->KeepRectOnScreen(), element->GetRect()) << c.what;
    }
}

TEST_F(DriveOutTest, ANumberLargerThanTheScreenIsReadAtTheSizeThatFits)
{
    // Type 16: a text panel of 120 x 18 pixels; the number is 12 x 6 pixels
    // at one size, so six times along cannot stand upright on it. It is read
    // at the size written back, and reading that gives the same rectangle.
    OpenProject(16, "DRVTEXT");
    auto element = ReadBytes("10 66 20 10 01 00 5D 0B 05 00");
    // The stored size, six times along, would make the upright number 6 * 12 = 72 pixels tall on
    // an 18 pixel screen. It is read as 1 x 6 instead.
    EXPECT_EQ(element->GetTextSize(), TSize(1, 6));
    const std::string written = Write(*element);
    // Only the leading bytes are checked, since the size changed from the stored record.
    EXPECT_EQ(written.substr(0, 6), "10 16 ");
    auto again = ReadBytes(written);
    // A second read of what was written gives the same rectangle and the same bytes. This shows
    // that the size chosen on reading is stable.
    EXPECT_EQ(again->GetRect(), element->GetRect());
    EXPECT_EQ(Write(*again), written);
}

TEST_F(DriveOutTest, SizeNibblesOfZeroReadAsOne)
{
    OpenProject(kTouchCellPanel);
    auto element = ReadBytes("10 00 00 10 01 00 14 3F 05 00");
    // Both zero multipliers read as 1. The record is written back in the nine-byte form that the
    // other 1 x 1 records on this panel use.
    EXPECT_EQ(element->GetTextSize(), TSize(1, 1));
    EXPECT_EQ(Write(*element), "50 00 10 01 00 14 3F 05 00");
}

TEST_F(DriveOutTest, SizesAboveSixReadAsTheSixTheyAreWrittenAs)
{
    OpenProject(kTouchCellPanel);
    auto element = ReadBytes("10 A2 00 10 01 00 14 3F 05 00");
    EXPECT_EQ(element->GetTextSize(), TSize(6, 2));
    // A multiplier above six is read as six. The rectangle equals that of the same record with six
    // stored, and that record is what gets written back.
    EXPECT_EQ(element->GetRect(), ReadBytes("10 62 00 10 01 00 14 3F 05 00")->GetRect());
    EXPECT_EQ(Write(*element), "10 62 00 10 01 00 14 3F 05 00");
}

TEST_F(DriveOutTest, TagsGiveTheirKindAndEveryWordComesBackUnchanged)
{
    OpenProject(kMonoPanel);
    // A new drive-out is of the analog kind and here reports tag 1.
    DriveOutElem element(1, {0, 0}, {0, 0});
    EXPECT_EQ(element.GetKind(), DriveOutElem::kAnalog);
    EXPECT_EQ(element.GetTag(), 1);
    // Each word is set as a tag, and its kind and point come from the word. The cases show that
    // 0x8003 is digital point 3, 0xC00C is high bits 12, and 0 is analog point 0.
    const struct {
        std::uint16_t tag;
        DriveOutElem::Kind kind;
        int point;
    } cases[] = {
        {5, DriveOutElem::kAnalog, 5},          {0x8003, DriveOutElem::kDigital, 3},
        {0x4000 + 10000, DriveOutElem::kBit, 10000}, {0x4000 + 12345, DriveOutElem::kRegister, 2345},
        {0xC00C, DriveOutElem::kHighBits, 12}, {0, DriveOutElem::kAnalog, 0},
    };
    for (const auto& c : cases) {
        element.SetTag(c.tag);
        EXPECT_EQ(element.GetKind(), c.kind) << c.tag;
        EXPECT_EQ(element.GetPoint(), c.point) << c.tag;
        // The word that was set is the word returned, whatever kind it gives.
        EXPECT_EQ(element.GetTag(), c.tag) << c.tag;
    }
}

TEST_F(DriveOutTest, AClickPlacesTheSmallestHorizontalNumber)
{
    OpenProject(kTouchCellPanel);
    // A click, and a box too low for the number, both vertical-looking.
    for (const TRect box : {TRect(400, 1200, 400, 1200), TRect(400, 200, 420, 1200)}) {
        // With 6 x 8 pixel cells, the number stands on the box's bottom left corner: TRect(400,
        // 1040, 640, 1200). This holds both for the zero-size click and for the tall, narrow box.
        DriveOutElem element(3, box.TopLeft(), box.BottomRight());
        EXPECT_TRUE(element.GetHorizontal());
        EXPECT_EQ(element.GetText(), "03");
        EXPECT_EQ(element.GetRect(), TRect(400, 1200 - Cell().cy * 20, 400 + 2 * Cell().cx * 20, 1200));
        EXPECT_EQ(element.GetTextSize(), TSize(1, 1));
        EXPECT_EQ(element.GetTypeName(), "obj_drv");
        EXPECT_TRUE(element.HasDynamics());
    }
    // A box twice the number's size takes multipliers of 2.
    DriveOutElem large(4, {400, 1200 - 2 * Cell().cy * 20}, {400 + 4 * Cell().cx * 20, 1200});
    // The box is four cells wide and two cells high, twice the 1 x 1 number both ways.
    EXPECT_EQ(large.GetTextSize(), TSize(2, 2));
    EXPECT_EQ(Write(large), "10 22 00 10 01 00 14 3F 01 00");
}

TEST_F(DriveOutTest, OlderKindsAreConvertedOnlyWhenTheQuestionIsAnsweredYes)
{
    OpenProject(kTouchCellPanel);
    // The callback stands in for the element's dialog and counts each time Edit opens it.
    RegisterElementSheet(DriveOutElem::kSheetKind, [](SizeRect&, TWindow*) { ++opened; });
    const struct {
        std::uint16_t word;
        int answer;
        DriveOutElem::Kind after;
        int point;
    } cases[] = {
        {0x4000 + 10000, IDNO, DriveOutElem::kBit, 10000},
        {0x4000 + 10000, IDYES, DriveOutElem::kDigital, 1},
        {0x4000 + 12345, IDYES, DriveOutElem::kAnalog, 1},
        {0xC00C, IDYES, DriveOutElem::kAnalog, 1},
    };
    for (const auto& c : cases) {
        // Reset for each case so the check below shows whether this Edit alone marked the page
        // modified.
        Canvas().modified = false;
        opened = 0;
        DriveOutElem element;
        element.SetTag(c.word);
        // Queued before Edit, which shows exactly one question and takes this answer.
        prompts_.Answer(c.answer);
        const std::size_t asked = prompts_.Shown().size();
        element.Edit(nullptr);
        ASSERT_EQ(prompts_.Shown().size(), asked + 1);
        EXPECT_EQ(prompts_.Shown().back().text, FindStringText(29991));
        EXPECT_EQ(prompts_.Shown().back().caption, "Plintvlr 5.1.0a");
        EXPECT_EQ(prompts_.Shown().back().flags, static_cast<UINT>(MB_YESNO | MB_ICONQUESTION));
        EXPECT_EQ(element.GetKind(), c.after) << c.word;
        EXPECT_EQ(element.GetPoint(), c.point) << c.word;
        // Yes converts the word to digital or analog point 1, marks the page modified and opens
        // the dialog. No keeps the older kind and neither marks the page nor opens the dialog.
        EXPECT_EQ(Canvas().modified, c.answer == IDYES) << c.word;
        EXPECT_EQ(opened, c.answer == IDYES ? 1 : 0) << c.word;
    }
    // Tags of today's kinds open the dialog without a question.
    const std::size_t asked = prompts_.Shown().size();
    DriveOutElem element;
    element.SetTag(0x8001);
    element.Edit(nullptr);
    EXPECT_EQ(prompts_.Shown().size(), asked);
    // The last case answered Yes and left the count at 1. This Edit, with no question, raises it
    // to 2.
    EXPECT_EQ(opened, 2);
    // Removes the callback so later tests do not count into it.
    RegisterElementSheet(DriveOutElem::kSheetKind, nullptr);
}

TEST_F(DriveOutTest, DescribeNamesTheTagAndNumberAndOnColourPanelsTheColours)
{
    const struct {
        int panel;
        std::uint16_t tag;
        std::vector<std::string> lines;
    } cases[] = {
        {kMonoPanel, kTagTemp,
         {"3. Drive Out: left 20, bottom 20, width 12, height 8", "Point tag: TEMP; drive out number: 4", ""}},
        {kColorPanel, kTagDoor,
         {"3. Drive Out: left 20, bottom 24, width %W, height %H", "Point tag: DOOR; drive out number: 4", "%C", ""}},
    };
    for (const auto& c : cases) {
        OpenProject(c.panel, "DESC" + std::to_string(c.panel));
        // A zero-width box 160 page units (8 pixels) tall, standing on a bottom edge chosen per
        // panel. The expected reports fit the panel height minus bottom / 20: 48 - 560 / 20 = 20
        // and 224 - 4000 / 20 = 24.
        DriveOutElem element(4, {400, c.panel == kMonoPanel ? 560 - 160 : 4000 - 160}, {400, c.panel == kMonoPanel ? 560 : 4000});
        element.SetTag(c.tag);
        ReportLines lines;
        // Position 3 is the number that opens the first report line.
        element.Describe(3, lines, 0);
        ReportLines colours;
        element.GetColors().Describe(true, colours);
        std::vector<std::string> expected;
        for (std::string line : c.lines) {
            // %C stands for the colour lines, taken from the element's own colours, so the
            // expectation follows whatever they describe. The monochrome case has none.
            if (line == "%C") {
                expected.insert(expected.end(), colours.begin(), colours.end());
                continue;
            }
            // Replaces the two-character mark with the value. %W and %H come from the element's
            // own size because the test does not fix the colour panel's cell size.
            const auto put = [&](const char* mark, int value) {
                if (const auto at = line.find(mark); at != std::string::npos)
                    line.replace(at, 2, std::to_string(value));
            };
            put("%W", element.Width() / 20);
            put("%H", element.Height() / 20);
            expected.push_back(line);
        }
        EXPECT_EQ(lines, expected) << c.panel;
    }
}

// The colours a drive-out leaves on grey paper, drawn one page unit a pixel
// over twenty times its size.
std::set<QRgb> DrawnColours(DriveOutElem& element, bool printer)
{
    // Grey paper four pixels wider and taller than the element's right and bottom edges in pixels,
    // so the whole number fits with grey left around it.
    QImage image = Canvas(element.right / 20 + 4, element.bottom / 20 + 4, 0xFF808080u);
    std::unique_ptr<TDC> dc = printer ? std::make_unique<TImagePrintDC>(image) : std::make_unique<TDC>(image);
    dc->SetMapMode(MM_ANISOTROPIC);
    // A window of 20 by 20 onto a viewport of 1 by 1 gives twenty page units to a pixel.
    dc->SetWindowExt(TSize(20, 20));
    dc->SetViewportExt(TSize(1, 1));
    element.Draw(*dc);
    dc.reset();
    std::set<QRgb> colours;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            colours.insert(image.pixel(x, y) | 0xFF000000u);
    return colours;
}

TEST_F(DriveOutTest, TheNumberBlinksBetweenItsColours)
{
    // Every drawing also leaves grey paper showing, so each expected set is grey plus exactly one
    // ink.
    const QRgb grey = 0xFF808080u;
    const auto rgb = [](int index) {
        const TColor color = PaletteColor(index);
        return qRgb(color.Red(), color.Green(), color.Blue());
    };
    // Monochrome: black on even steps, white on odd ones; colour panels: the
    // first state colour, then the background.
    const struct {
        int panel;
        int step;
        bool printer;
        QRgb ink;
    } cases[] = {
        {kMonoPanel, 0, false, rgb(kBlack)}, {kMonoPanel, 1, false, rgb(kWhite)}, {kMonoPanel, 1, true, rgb(kBlack)},
        {kColorPanel, 2, false, rgb(kRed)},  {kColorPanel, 3, false, rgb(kBlue)}, {kColorPanel, 4, true, rgb(kBlack)},
    };
    for (const auto& c : cases) {
        OpenProject(c.panel, "BLINK" + std::to_string(c.panel));
        DriveOutElem element(1, {40, 400}, {40, 400});
        // The printer cases set the state colour to white, yet the printout is still expected in
        // black.
        element.GetColors().SetColorIndex(0, c.printer ? kWhite : kRed);
        element.GetColors().SetBackground(kBlue);
        // Each AnimateStep moves the blink on by one; step 0 is the element as placed.
        for (int step = 0; step < c.step; ++step)
            element.AnimateStep();
        EXPECT_EQ(DrawnColours(element, c.printer), (std::set<QRgb>{grey, c.ink})) << c.panel << " step " << c.step;
    }
}

TEST_F(DriveOutTest, NumbersCloseUpAndDriveOutsGoLast)
{
    for (int type : kFixturePanels) {
        OpenProject(type, "DRV" + std::to_string(type));
        SizeRectManager model(nullptr, true);
        // Added before LoadPage. The count of three after reloading shows that loading drops it.
        ASSERT_TRUE(model.AddElement(std::make_unique<DriveOutElem>(5, TPoint(400, 400), TPoint(400, 400))));
        // Page 1 holds one line record, which keeps first place after reloading, so the two
        // drive-outs come after it.
        StorePage(1, "01 00 " + std::string(records::kLine) + " 00");
        model.LoadPage(SizeRectManager::kPageMode, 1);
        ASSERT_TRUE(model.AddElement(std::make_unique<DriveOutElem>(5, TPoint(400, 400), TPoint(400, 400))));
        ASSERT_TRUE(model.AddElement(std::make_unique<DriveOutElem>(2, TPoint(2000, 400), TPoint(2000, 400))));
        model.SetModified();
        ASSERT_TRUE(model.SavePage(SizeRectManager::kPageMode, 1)) << type;
        model.LoadPage(SizeRectManager::kPageMode, 1);
        // The count is the line plus the two drive-outs added after loading.
        ASSERT_EQ(model.GetElements().Count(), 3) << type;
        const auto* first = dynamic_cast<const DriveOutElem*>(model.GetElements()[1]);
        const auto* second = dynamic_cast<const DriveOutElem*>(model.GetElements()[2]);
        ASSERT_TRUE(first && second) << type;
        // Numbers close up in their old order: the drive-out numbered 2 becomes 1 and comes first,
        // and the one numbered 5 becomes 2.
        EXPECT_EQ(first->GetNumber(), 1) << type;
        EXPECT_EQ(second->GetNumber(), 2) << type;
        // Number 2 was the one at the right, written first.
        EXPECT_EQ(first->left, 2000) << type;
        EXPECT_EQ(second->left, 400) << type;
        // A freshly loaded page is unmodified.
        EXPECT_FALSE(model.IsModified()) << type;
    }
}

TEST_F(DriveOutTest, AVerticalDriveOutStaysWhereItWasThroughSaveAndReload)
{
    OpenProject(kTouchCellPanel);
    SizeRectManager model(nullptr, true);
    // A box one cell deep across and four cells long along, taller than it is wide, gives a
    // vertical number.
    auto element = std::make_unique<DriveOutElem>(1, TPoint(1000, 400), TPoint(1000 + Cell().cy * 20, 400 + 4 * Cell().cx * 20));
    ASSERT_FALSE(element->GetHorizontal());
    const TRect placed = element->GetRect();
    ASSERT_TRUE(model.AddElement(std::move(element)));
    model.SetModified();
    for (int round = 0; round < 3; ++round) {
        ASSERT_TRUE(model.SavePage(SizeRectManager::kPageMode, 2));
        model.LoadPage(SizeRectManager::kPageMode, 2);
        ASSERT_EQ(model.GetElements().Count(), 1);
        EXPECT_EQ(model.GetElements()[0]->GetRect(), placed) << round;
        // Loading leaves the model unmodified, as the previous test checks, so it is marked
        // modified again before the next round's save.
        model.SetModified();
    }
}

}  // namespace
