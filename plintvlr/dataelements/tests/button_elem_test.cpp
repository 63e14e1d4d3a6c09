// Push buttons: their records on a monochrome panel with touch cells (type
// 14) and a colour panel touching by pixel (type 5) written out by hand, the
// style found or made from a record's pictures, the sizes in style units,
// the labels' layout and drawing, the lamp tag and the report.

#include "plintvlr/dataelements/button_elem.h"

#include "plintvlr/dataelements/tests/data_element_fixture.h"

#include "plintvlr/db/tqs_bitmaps.h"
#include "plintvlr/elements/element_sheets.h"
#include "plintvlr/elements/palette.h"
#include "plintvlr/elements/tests/text_test_util.h"
#include "plintvlr/pageedit/size_rect_manager.h"
#include "plintvlr/tables/recipe_groups.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/font.h"
#include "platform/gdi/memory_dc.h"

#include <gtest/gtest.h>

#include <QDir>

#include <cstdlib>
#include <map>

using namespace std::string_literals;

namespace {

constexpr int kCellPanel = kTouchCellPanel;  // 240 x 112, origin 11, cells of 40 x 16, font cell 6 x 8
constexpr int kPixelPanel = kColorPanel;     // 320 x 224, origin 20, touch by pixel

// A 1-bit picture with a pattern of its own for each seed.
TDib Mono(int width, int height, int seed)
{
    TDib dib(width, height, 1);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            dib.SetPixelIndex(x, y, ((x * 7 + y * 3 + seed) % 5) < 2 ? 1 : 0);
    return dib;
}

// A face of one colour: 1 black, 0 white.
TDib Plain(int width, int height, int index)
{
    TDib dib(width, height, 1);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            dib.SetPixelIndex(x, y, index);
    return dib;
}

class ButtonElemTest : public DataElementFixture {
protected:
    void SetUp() override
    {
        DataElementFixture::SetUp();
        REQUIRE_PANEL_FONTS(fonts_);
        GetBitmapLibrary().ClearAll();
    }
    void TearDown() override
    {
        SetProjectRecipeList(nullptr);
        GetBitmapLibrary().ClearAll();
        DataElementFixture::TearDown();
    }

    // Style 0 of 40 x 16 pixel faces in library slots 0-3 (stored as 1-4),
    // its labels centred.
    static void InstallStyle(int width = 40, int height = 16)
    {
        TQSBitmaps& library = GetBitmapLibrary();
        library.ClearAll();
        TDib faces[4];
        for (int i = 0; i < 4; ++i) {
            faces[i] = Mono(width, height, i + 1);
            ASSERT_EQ(library.SetSlot(i, faces[i], "face"), 1);
        }
        ASSERT_EQ(library.AddStyle(faces), 0);
        library.SetStylePoints(0, {50, 50}, {50, 50});
    }

    static std::unique_ptr<ButtonElem> Read(const std::string& hex)
    {
        const Bytes bytes = HexVector(hex);
        auto element = std::make_unique<ButtonElem>();
        RecordReader in(bytes.data(), bytes.size());
        EXPECT_TRUE(element->ReadRecord(in)) << hex;
        EXPECT_EQ(in.Remaining(), 0u) << hex;
        return element;
    }
    static std::string Written(const SizeRect& element)
    {
        return WrittenBy([&](RecordWriter& out) { EXPECT_TRUE(element.WriteRecord(out)); });
    }

    // Labels are laid out in the panel fonts.
    PanelFontsScope fonts_;
};

// --- Records -------------------------------------------------------------------

// Type 14: a button of 2 x 1 style units on the top-left cells, (0, 160) to
// (1600, 480); its touch record, the zero after it, Toggle of DOOR.
const std::string kCellTouch = "09 00 00 01 01 00 00 00 22 00 4F 13 1C 1D 44 30 30 30 31 00 00";
// Type 5: the same size at pixel (20, 100), (400, 2000) to (2000, 2320).
const std::string kPixelTouch = "09 01 10 01 01 00 00 14 6D 00 63 7C 1C 1D 44 30 30 30 31 00 00";
// Byte field 2: 2 x 1 units, pictures 1-4.
const std::string kStyleField = "0A 02 01 01 00 02 00 03 00 04 00";

TEST_F(ButtonElemTest, RecordsWrittenOutByHandComeBackByteForByte)
{
    // Digital tags 3 to 7 beside the fixture's DOOR and VALVE, and a
    // recipe group to load.
    OpenProject(kCellPanel);
    for (const char* name : {"D3", "D4", "D5", "D6", "LAMP7"}) {
        std::uint32_t id = 0;
        ASSERT_TRUE(Db().GetDigitalRegistry()->Add(name, id));
    }
    TRecipeArray recipes;
    TRecipeGroup group("G1");
    for (std::uint16_t tag = 1; tag <= 60; ++tag)  // Unsigned Words: 120 value bytes
        group.AddTag(tag);
    ASSERT_EQ(recipes.Add(group), 1);
    SetProjectRecipeList(&recipes);
    InstallStyle();

    // Load of group 1 with 120 value bytes: 12 + 120 bytes of operation.
    std::string load = "1C 26 01 00 78 00";
    for (int i = 0; i < 120; ++i)
        load += " " + Hex({static_cast<std::uint8_t>(i)});

    const struct {
        const char* name;
        int panel;
        std::string hex;
        std::uint16_t lamp;
        const char* label1;
        const char* label2;
        int colour1, colour2;
    } cases[] = {
        // Labels "RUN" (18 x 8 pixels, 3 columns) and "STOP" (24 x 8) centred:
        // x = (80 - 18) / 2 = 31 and 28; y = 112 + 11 - 20 = 103; black is
        // stored as 1 on a monochrome panel.
        {"toggle with two labels", kCellPanel,
         "1F 8D DF 15 " + kCellTouch + " 02 01 80 " + kStyleField + " 02 00 80 09 1F 00 67 00 01 52 55 4E 00 " +
             "0A 1C 00 67 00 01 53 54 4F 50 00 28 05 12 00 08 00 01 05 18 00 08 00 01",
         0, "RUN", "STOP", kBlack, kBlack},
        // A Write keeps label 1 only (fields 3 and 6).
        {"write with a label", kCellPanel,
         "1F 8D 9F 15 09 00 00 01 01 00 00 00 22 00 4F 13 1C 1E 44 30 30 30 31 00 00 02 01 80 " + kStyleField +
             " 02 00 80 09 1F 00 67 00 01 52 55 4E 00 08 05 12 00 08 00 01",
         0, "RUN", "", kBlack, kBlack},
        // No labels: neither field 3 nor 6; the default colours.
        {"no labels", kCellPanel, "1F 8D 0F 15 " + kCellTouch + " 02 01 80 " + kStyleField + " 02 00 80", 0, "", "",
         kBlack, kBlack},
        // White on a monochrome panel is stored as 0; lamp digital tag 7.
        {"white label, lamp 7", kCellPanel,
         "1F 8D 9F 15 " + kCellTouch + " 02 01 80 " + kStyleField + " 02 07 80 09 1F 00 67 00 00 52 55 4E 00 " +
             "08 05 12 00 08 00 01",
         0x8007, "RUN", "", kWhite, kBlack},
        // Font 2, in field 5.
        {"font 2", kCellPanel,
         "1F 8D 8F 15 " + kCellTouch + " 02 01 80 " + kStyleField + " 02 00 80 02 01 02", 0, "", "", kBlack, kBlack},
        // Type 5 keeps the palette index. Its font cell is 8 x 14: "RUN" is 24
        // x 14 pixels at x = 20 + (80 - 24) / 2 = 48, its bottom at 2300 page
        // units, so y = 224 + 20 - 115 = 129; "STOP" 32 x 14 at x = 44.
        {"colour toggle", kPixelPanel,
         "1F 8D DF 15 " + kPixelTouch + " 02 01 80 " + kStyleField + " 02 00 80 09 30 00 81 00 03 52 55 4E 00 " +
             "0A 2C 00 81 00 01 53 54 4F 50 00 28 05 18 00 0E 00 01 05 20 00 0E 00 01",
         0, "RUN", "STOP", kRed, kWhite},
    };
    for (const auto& c : cases) {
        PanelScope panel(c.panel);
        const Bytes bytes = HexVector(c.hex);
        const auto button = Read(c.hex);
        EXPECT_EQ(button->GetStyle(), 0) << c.name;
        EXPECT_EQ(button->GetLampTag(), c.lamp) << c.name;
        EXPECT_EQ(button->GetLabel(0), c.label1) << c.name;
        EXPECT_EQ(button->GetLabel(1), c.label2) << c.name;
        EXPECT_EQ(button->GetLabelColor(0), c.colour1) << c.name;
        EXPECT_EQ(button->GetLabelColor(1), c.colour2) << c.name;
        EXPECT_EQ(Written(*button), c.hex) << c.name;
        for (std::size_t n = 0; n < bytes.size(); ++n) {
            ButtonElem cut;
            RecordReader in(bytes.data(), n);
            EXPECT_FALSE(cut.ReadRecord(in)) << c.name << " cut at " << n;
        }
    }

    PanelScope panel(kCellPanel);
    // A Toggle changed to a Write leaves label 2 out of the record.
    auto toggle = Read("1F 8D DF 15 " + kCellTouch + " 02 01 80 " + kStyleField +
                       " 02 00 80 09 1F 00 67 00 01 52 55 4E 00 0A 1C 00 67 00 01 53 54 4F 50 00 28 05 12 00 08 00 01 "
                       "05 18 00 08 00 01");
    const std::uint8_t write[] = {0x1C, 0x1E, 'D', '0', '0', '0', '1'};
    toggle->SetFunctionString(write);
    EXPECT_EQ(Written(*toggle), cases[1].hex);

    // The lamp reads from the low 14 bits of word field 2, as every tag
    // reference, and stays a digital tag.
    const auto lamp = Read(cases[3].hex);
    EXPECT_EQ(lamp->GetExtraTag(), 0x8007);
    ReportLines lines;
    lamp->Describe(1, lines, 0);
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines[2], "Style 0; Lamp point tag: LAMP7; label 1 color: white; label 2 color: black");
    const auto far = Read("1F 8D 0F 15 " + kCellTouch + " 02 01 80 " + kStyleField + " 02 DC 85");
    EXPECT_EQ(far->GetLampTag(), 0x8000 | 1500);

    // A recipe Load with 120 values is read whole and stored again whole.
    const std::string touch = "09 00 00 01 01 00 00 00 22 00 4F 13 " + load + " 00";
    const std::string recipe = "1F 8D 0F 81 0B " + touch + " 02 00 00 " + kStyleField + " 02 00 80";
    const auto loads = Read(recipe);
    EXPECT_TRUE(loads->IsRecipe());
    EXPECT_EQ(Written(*loads), recipe);
}

TEST_F(ButtonElemTest, TheRecordOfTheStandInReadsIntoAWholeButton)
{
    // What the page editor kept before buttons were whole: only byte field 1.
    OpenProject(kMonoPanel);
    PanelScope panel(kMonoPanel);
    const auto button = Read("1F 8D 01 15 09 00 00 01 01 00 00 0A 22 00 31 13 1C 1D 44 30 30 30 31 00 00");
    EXPECT_EQ(button->GetStyle(), 0);
    EXPECT_EQ(button->GetTag(), 0x8001);
    // No style in the library: one unit of 10 x 10 pixels, grown up from
    // the bottom edge.
    EXPECT_EQ(button->Width(), 200);
    EXPECT_EQ(button->Height(), 200);
    const std::string stored = Written(*button);
    EXPECT_EQ(Written(*Read(stored)), stored);
}

TEST_F(ButtonElemTest, DamagedRecordsReadCleanlyOrFail)
{
    OpenProject(kCellPanel);
    InstallStyle();
    PanelScope panel(kCellPanel);
    const std::string head = "1F 8D 0F 15 " + kCellTouch + " 02 01 80 ";
    // Picture slots outside the library, or empty, give style 0 without
    // touching the library.
    for (const char* style : {"0A 02 01 00 00 02 00 03 00 04 00", "0A 02 01 2D 01 02 00 03 00 04 00",
                              "0A 02 01 FF FF 02 00 03 00 04 00", "0A 02 01 09 00 02 00 03 00 04 00"}) {
        const auto button = Read(head + style + " 02 00 80");
        EXPECT_EQ(button->GetStyle(), 0) << style;
        EXPECT_EQ(GetBitmapLibrary().CountStyles(), 1) << style;
    }
    // Pictures of no style make a new one, its labels centred.
    for (int i = 0; i < 4; ++i)
        ASSERT_EQ(GetBitmapLibrary().SetSlot(10 + i, Plain(20, 16, i % 2), "new"), 1);
    const auto made = Read(head + "0A 01 01 0B 00 0C 00 0D 00 0E 00 02 00 80");
    EXPECT_EQ(made->GetStyle(), 1);
    EXPECT_EQ(GetBitmapLibrary().GetStylePoint(1, 1).y, 50);
    EXPECT_EQ(made->GetRect(), TRect(0, 160, 400, 480));

    // 0 units read as 1; a size beyond the screen is brought within the
    // largest (six units across, the 112 pixels hold seven rows of 16).
    EXPECT_EQ(Read(head + "0A 00 00 01 00 02 00 03 00 04 00 02 00 80")->GetRect(), TRect(0, 160, 800, 480));
    const std::string lowest = "1F 8D 0F 15 09 00 00 01 01 00 00 00 72 00 4F 13 1C 1D 44 30 30 30 31 00 00 02 01 80 ";
    const auto big = Read(lowest + "0A FF FF 01 00 02 00 03 00 04 00 02 00 80");
    EXPECT_EQ(big->Width(), 6 * 800);
    EXPECT_EQ(big->Height(), 6 * 320);
    EXPECT_EQ(big->GetMaxSize(), TSize(4800, 1920));
    EXPECT_EQ(big->GetRect(), TRect(0, 160, 4800, 2080));

    // A label without its terminator is cut at the field's end and to 32
    // characters; a colour keeps its low four bits.
    std::string longLabel = "28 00 00 00 00 25";
    for (int i = 0; i < 35; ++i)
        longLabel += " 41";
    const auto cut = Read("1F 8D 1F 15 " + kCellTouch + " 02 01 80 " + kStyleField + " 02 00 80 " + longLabel);
    EXPECT_EQ(cut->GetLabel(0), std::string(32, 'A'));
    {
        PanelScope colour(kPixelPanel);
        const auto coloured =
            Read("1F 8D 1F 15 " + kPixelTouch + " 02 01 80 " + kStyleField + " 02 00 80 06 00 00 00 00 F3 42");
        EXPECT_EQ(coloured->GetLabelColor(0), kRed);
        EXPECT_EQ(coloured->GetLabel(0), "B");
    }

    // Not a button, a touch record that does not read, a field record
    // running past the reader, a button grown from the top row past the
    // top of the screen by more than its record can hold: refused.
    for (const std::string& hex : {"1F 8E 01 01 09"s, "1F 8D 01 04 09 00 00 01"s, "1F 8D 01 30 09 00"s, ""s,
                                   head + "0A 06 06 01 00 02 00 03 00 04 00 02 00 80"}) {
        const Bytes bytes = HexVector(hex);
        ButtonElem button;
        RecordReader in(bytes.data(), bytes.size());
        EXPECT_FALSE(button.ReadRecord(in)) << hex;
    }
}

TEST_F(ButtonElemTest, AWriteIntoTooLittleRoomFailsWithoutPassingIt)
{
    OpenProject(kCellPanel);
    InstallStyle();
    PanelScope panel(kCellPanel);
    const auto button = Read("1F 8D 9F 15 " + kCellTouch + " 02 01 80 " + kStyleField +
                             " 02 07 80 09 1F 00 67 00 00 52 55 4E 00 08 05 12 00 08 00 01");
    const std::size_t whole = HexVector(Written(*button)).size();
    for (std::size_t room = 0; room < whole; ++room) {
        Bytes buffer(room + 8, 0xEE);
        RecordWriter out(buffer.data(), room);
        EXPECT_FALSE(button->WriteRecord(out)) << room;
        EXPECT_TRUE(out.Failed()) << room;
        for (std::size_t i = room; i < buffer.size(); ++i)
            ASSERT_EQ(buffer[i], 0xEE) << room;
    }
}

TEST_F(ButtonElemTest, ButtonsComeBackThroughThePageModel)
{
    for (int type : {kCellPanel, kPixelPanel}) {
        OpenProject(type);
        InstallStyle();
        const std::string touch = type == kCellPanel ? kCellTouch : kPixelTouch;
        const std::string labels = type == kCellPanel
                                       ? "09 1F 00 67 00 01 52 55 4E 00 0A 1C 00 67 00 01 53 54 4F 50 00"
                                       : "09 30 00 81 00 03 52 55 4E 00 0A 2C 00 81 00 01 53 54 4F 50 00";
        const std::string sizes = type == kCellPanel ? "28 05 12 00 08 00 01 05 18 00 08 00 01"
                                                     : "28 05 18 00 0E 00 01 05 20 00 0E 00 01";
        const std::string button =
            "1F 8D DF 15 " + touch + " 02 01 80 " + kStyleField + " 02 02 80 " + labels + " " + sizes;
        // Beside a touch region on the next row of cells (type 14) or
        // lower down (type 5).
        const std::string region = type == kCellPanel ? "09 00 00 01 01 00 00 00 32 00 27 23 00"
                                                      : "09 01 10 01 01 00 00 14 81 00 63 90 00";
        const std::string page = Join({"01 00", button, region, "00"});
        SizeRectManager model(nullptr, true);
        EXPECT_EQ(RoundTrip(model, 1, page), page);
        ASSERT_GE(model.GetElements().Count(), 1);
        const auto* read = dynamic_cast<const ButtonElem*>(model.GetElements()[0]);
        ASSERT_NE(read, nullptr) << type;
        EXPECT_EQ(read->GetLampTag(), 0x8002);
        EXPECT_TRUE(read->IsSelectable());
        Db().Close();
    }
}

// --- Sizes and styles -------------------------------------------------------------

TEST_F(ButtonElemTest, SizesFollowTheStyleAndMovesTheTouchCell)
{
    OpenProject(kCellPanel);
    InstallStyle(30, 20);
    {
        PanelScope panel(kCellPanel);
        ButtonElem button(TRect(0, 160, 1600, 480));
        // On touch cells too the placed button takes whole units of its
        // style, as its record will give them back: 80 x 16 pixels are 3 x 1,
        // grown upwards, moved down below the screen's top margin and on to
        // the next touch row's edge, where a stored bottom stands.
        EXPECT_EQ(button.GetRect(), TRect(0, 400, 1800, 800));
        EXPECT_EQ(button.GetMinSize(), TSize(600, 400));
        EXPECT_EQ(button.GetSizeStep(true), TSize(600, 400));
        EXPECT_EQ(button.GetMoveStep(true), TSize(800, 320));
        // Six units across (240 / 30 = 8), five rows (112 / 20).
        EXPECT_EQ(button.GetMaxSize(), TSize(3600, 2000));
        EXPECT_FALSE(button.CanToggleOrientation());
        EXPECT_TRUE(button.IsAllowedOnPanel());
        EXPECT_EQ(button.GetTypeName(), "obj_btn");
        EXPECT_TRUE(button.SetFont(3));
        EXPECT_EQ(button.GetFontNumber(), 3);
        // The placed button: a Toggle of digital tag 1, no lamp, no labels.
        EXPECT_EQ(button.GetTag(), 0x8001);
        EXPECT_EQ(button.GetKeyOperation().GetType(), TFkey::kToggle);
        EXPECT_EQ(button.GetExtraTag(), 0);
        EXPECT_EQ(button.GetLabelColor(0), kBlack);
        EXPECT_EQ(button.GetLabelColumns(), 1);
        EXPECT_EQ(button.GetLabelLines(), 1);
    }
    {
        PanelScope panel(kMonoPanel);
        EXPECT_FALSE(ButtonElem(TRect(0, 0, 800, 320)).IsAllowedOnPanel());
    }
    PanelScope panel(kPixelPanel);
    // A drag on a touch-by-pixel panel gives whole units: 70 x 50 pixels
    // round to 2 x 3 units of 30 x 20, kept from the bottom-left corner.
    ButtonElem placed(TRect(200, 400, 1600, 1400));
    EXPECT_EQ(placed.GetRect(), TRect(200, 200, 1400, 1400));
    EXPECT_EQ(placed.GetLabelColor(0), kWhite);
    EXPECT_EQ(placed.GetLabelColor(1), kWhite);
    // A click takes the touch region's 60 x 40 pixels: 2 x 2 units.
    ButtonElem clicked(TRect(2000, 2000, 2020, 2020));
    EXPECT_EQ(clicked.Width(), 1200);
    EXPECT_EQ(clicked.Height(), 800);
}

TEST_F(ButtonElemTest, AOneCellButtonIsPlacedAtTheSizeAndPlaceALoadGivesIt)
{
    // Cells of 40 x 16 pixels, rows from 8 pixels down; a style of 64 x 32.
    OpenProject(kCellPanel);
    InstallStyle(64, 32);
    const struct {
        const char* what;
        TRect cell;
        TRect placed;
    } cases[] = {
        // Grown up from the bottom past the top, then kept below the margin:
        // its bottom on the edge of the second row.
        {"top left cell", {0, 160, 800, 480}, {0, 160, 1280, 800}},
        {"middle cell", {1600, 1120, 2400, 1440}, {1600, 800, 2880, 1440}},
        // Kept on the screen at the right.
        {"last column", {4000, 1120, 4800, 1440}, {3520, 800, 4800, 1440}},
    };
    for (const auto& c : cases) {
        SizeRectManager model(nullptr, true);
        PanelScope panel(kCellPanel);
        auto button = std::make_unique<ButtonElem>(c.cell);
        EXPECT_EQ(button->GetRect(), c.placed) << c.what;
        model.AddElement(std::move(button));
        ASSERT_TRUE(model.SavePage(SizeRectManager::kPageMode, 1)) << c.what;
        const std::string first = StoredPage(1);
        model.LoadPage(SizeRectManager::kPageMode, 1);
        ASSERT_EQ(model.GetElements().Count(), 1) << c.what;
        EXPECT_EQ(model.GetElements()[0]->GetRect(), c.placed) << c.what;
        EXPECT_FALSE(model.IsModified()) << c.what;
        model.SetModified();
        ASSERT_TRUE(model.SavePage(SizeRectManager::kPageMode, 1)) << c.what;
        EXPECT_EQ(StoredPage(1), first) << c.what;
    }
}

TEST_F(ButtonElemTest, AChangedStyleKeepsTheSizeInStyleUnits)
{
    OpenProject(kPixelPanel);
    InstallStyle(40, 16);
    TDib wide[4];
    for (int i = 0; i < 4; ++i)
        wide[i] = Mono(100, 10, 20 + i);
    ASSERT_EQ(GetBitmapLibrary().AddStyle(wide), 1);
    PanelScope panel(kPixelPanel);
    ButtonElem button(TRect(400, 2000, 400 + 3 * 800, 2000 + 320));
    ASSERT_EQ(button.Width(), 3 * 800);
    const TRect before = button.GetRepaintRect();
    // Three units of 100 pixels fit a screen 320 wide; kept from the
    // bottom-left corner, then moved onto the screen.
    const TRect repaint = button.SetStyle(1);
    EXPECT_EQ(button.GetStyle(), 1);
    EXPECT_EQ(button.Width(), 3 * 2000);
    EXPECT_EQ(button.Height(), 200);
    EXPECT_EQ(button.bottom, 2320);
    EXPECT_EQ(button.right, 6400);
    EXPECT_TRUE(repaint.Contains(before));
    EXPECT_TRUE(repaint.Contains(button.GetRepaintRect()));
    // Back to the narrow style: still three units.
    button.SetStyle(0);
    EXPECT_EQ(button.Width(), 3 * 800);
    EXPECT_EQ(button.Height(), 320);
    // Four units of the wide style do not fit: three.
    ButtonElem four(TRect(0, 2000, 4 * 800, 2320));
    four.SetStyle(1);
    EXPECT_EQ(four.Width(), 3 * 2000);
}

TEST_F(ButtonElemTest, AButtonGivenAHigherStyleAfterPlacingWritesWhatItReads)
{
    // Style 0 of 40 x 16 pixels (pictures 1-4), style 1 of 40 x 24 (pictures
    // 5-8) whose labels stand 30 % down.
    const auto install = [] {
        InstallStyle(40, 16);
        TDib high[4];
        for (int i = 0; i < 4; ++i) {
            high[i] = Mono(40, 24, 10 + i);
            ASSERT_EQ(GetBitmapLibrary().SetSlot(4 + i, high[i], "high"), 1);
        }
        ASSERT_EQ(GetBitmapLibrary().AddStyle(high), 1);
        GetBitmapLibrary().SetStylePoints(1, {50, 30}, {50, 30});
    };

    // What an earlier build wrote for such buttons, and what its reader (and
    // this one) makes of them: the bottom, 8 pixels above a touch row's
    // edge, comes down onto it (y1 0x2A to 0x32 and 0x33 to 0x3B), the top
    // follows (0x13 to 0x1B, 0x1C to 0x24), and the label with them.
    const struct {
        int panel;
        const char* written;
        const char* read;
    } earlier[] = {
        {14,
         "1f8d9f1809000001010000502a00c7131c2541393233342c038c00000212240a030105000600070008000200800a80006800012e"
         "6152330008051800080001",
         "1f8d9f1809000001010000503200c71b1c2541393233342c038c00000212240a030105000600070008000200800a80006000012e"
         "6152330008051800080001"},
        {3, "1f8d0f1509000001010000303300571c1c1e4133363536000002480e0a01010500060007000800020280",
         "1f8d0f1509000001010000303b0057241c1e4133363536000002480e0a01010500060007000800020280"},
    };
    const auto spaced = [](const std::string& hex) { return Hex(HexVector(hex)); };
    for (const auto& e : earlier) {
        OpenProject(e.panel);
        install();
        PanelScope panel(e.panel);
        EXPECT_EQ(Written(*Read(e.written)), spaced(e.read)) << e.panel;
        EXPECT_EQ(Written(*Read(e.read)), spaced(e.read)) << e.panel;
        GetBitmapLibrary().ClearAll();
        Db().Close();
    }

    // Placed on the top row in style 0, then given style 1, labels and an
    // operation as the dialog gives them: the button stands where its record
    // puts it back, on whole units of the new style with its bottom on a
    // touch row (cells of 16 pixels from 8 down on types 3, 4 and 14).
    const std::uint8_t write[] = {0x1C, 0x1E, 'D', '0', '0', '0', '2'};
    const struct {
        int panel;
        TRect cells;  // the cells clicked or dragged over
        TRect placed;
    } cases[] = {
        // 24 pixels high from the first row's bottom edge would reach above
        // the screen's margin: down to the second row's edge.
        {14, {1600, 160, 4000, 480}, {1600, 320, 4000, 800}},
        {4, {0, 160, 800, 480}, {0, 320, 800, 800}},
        {3, {960, 160, 1760, 480}, {960, 320, 1760, 800}},
        // Three rows from the fourth row's edge up keep their three units,
        // 72 pixels, moved below the margin and down onto the next edge.
        {14, {0, 480, 800, 1440}, {0, 320, 800, 1760}},
        // Type 3 has two rows between its margins (32 pixels): one unit.
        {3, {0, 160, 800, 800}, {0, 320, 800, 800}},
        // By pixel: kept where it was, grown up from its bottom.
        {5, {400, 2000, 1200, 2320}, {400, 1840, 1200, 2320}},
    };
    for (const auto& c : cases) {
        OpenProject(c.panel);
        install();
        PanelScope panel(c.panel);
        const std::string what = "type " + std::to_string(c.panel) + " " + std::to_string(c.cells.top);
        ButtonElem button(c.cells);
        button.SetFunctionString(write);
        button.SetStyle(1);
        button.SetLabel(0, ".aR3");
        button.SetLabel(1, "ON");
        EXPECT_EQ(button.GetRect(), c.placed) << what;
        EXPECT_EQ(button.GetStoredRect(), button.GetRect()) << what;
        const std::string stored = Written(button);
        const auto read = Read(stored);
        EXPECT_EQ(read->GetRect(), c.placed) << what;
        EXPECT_EQ(Written(*read), stored) << what;
        // Its bottom edge dragged down by a unit, and back in style 0, it is
        // again what it reads.
        button.SnapToGrid(7, TSize(0, 480));
        EXPECT_EQ(Written(*Read(Written(button))), Written(button)) << what << ", dragged";
        button.SetStyle(0);
        EXPECT_EQ(Written(*Read(Written(button))), Written(button)) << what;
        GetBitmapLibrary().ClearAll();
        Db().Close();
    }
}

// --- Labels and drawing -----------------------------------------------------------

TEST_F(ButtonElemTest, LabelsAreCentredByTheStylesPointAndOnTheMiddleWhenTooTall)
{
    OpenProject(kCellPanel);
    InstallStyle(40, 32);
    PanelScope panel(kCellPanel);
    ButtonElem button(TRect(0, 160, 2400, 800));  // 120 x 32 pixels
    button.SetLabel(0, "GO");
    // 2 columns of 6 pixels, 1 line of 8: centred across and on the middle.
    EXPECT_EQ(button.LayoutLabel(0), TRect(1080, 400, 1320, 560));
    EXPECT_EQ(button.GetLabelColumns(), 2);
    EXPECT_EQ(button.GetLabelLines(), 1);
    // A point 25 % down puts the label's centre a quarter down.
    GetBitmapLibrary().SetStylePoints(0, {50, 25}, {50, 75});
    EXPECT_EQ(button.LayoutLabel(0), TRect(1080, 240, 1320, 400));
    button.SetLabel(1, "ON");
    EXPECT_EQ(button.LayoutLabel(1), TRect(1080, 560, 1320, 720));
    // A point that would put the label out of the button centres it.
    GetBitmapLibrary().SetStylePoints(0, {50, 0}, {50, 100});
    EXPECT_EQ(button.LayoutLabel(0), TRect(1080, 400, 1320, 560));
    // Wrapped into lines in the button's 20 columns: the longest line
    // decides the columns.
    button.SetLabel(0, "START THE PUMP NOW PLEASE");
    const TRect wrapped = button.LayoutLabel(0);
    EXPECT_EQ(button.GetLabelColumns(), 18);
    EXPECT_EQ(button.GetLabelLines(), 2);
    EXPECT_EQ(wrapped.Width(), 18 * 6 * 20);
    EXPECT_EQ(wrapped.Height(), 2 * 8 * 20);
    // Taller than the button: six lines of 8 pixels on a 32-pixel button
    // stand on its middle, wherever the point would put them.
    GetBitmapLibrary().SetStylePoints(0, {50, 25}, {50, 25});
    ButtonElem low(TRect(0, 160, 800, 800));
    low.SetLabel(0, "A B C D E F G H I J K L M N O P");
    const TRect tall = low.LayoutLabel(0);
    EXPECT_EQ(low.Height(), 640);
    EXPECT_EQ(low.GetLabelLines(), 6);
    EXPECT_EQ(tall.Height(), 6 * 160);
    EXPECT_EQ(tall.top, 480 - 480);

    // Labels are cut to 32 characters; colours keep their low four bits.
    button.SetLabel(1, std::string(40, 'x'));
    EXPECT_EQ(button.GetLabel(1).size(), 32u);
    button.SetLabelColor(1, 0x23);
    EXPECT_EQ(button.GetLabelColor(1), 3);
}

// The button drawn one device pixel a panel pixel; '#' black, '.' white,
// 'r' red, 'y' yellow.
std::string Drawn(ButtonElem& button)
{
    QImage image = Canvas(button.Width() / kUnitsPerPixel, button.Height() / kUnitsPerPixel, 0xFFFF00FFu);
    TDC dc(image);
    dc.SetMapMode(MM_ANISOTROPIC);
    dc.SetWindowOrg(TPoint(button.left, button.top));
    dc.SetWindowExt(TSize(kUnitsPerPixel, kUnitsPerPixel));
    dc.SetViewportExt(TSize(1, 1));
    button.Draw(dc);
    const std::map<QRgb, char> legend = {{0xFF000000u, '#'}, {0xFFFFFFFFu, '.'}, {0xFFFF0000u, 'r'},
                                         {0xFFFFFF00u, 'y'}, {0xFFFF00FFu, 'm'}};
    return Picture(image, legend);
}

// The rows of a drawn picture.
std::vector<std::string> RowsOf(const std::string& picture)
{
    std::vector<std::string> rows(1);
    for (char c : picture)
        if (c == '\n')
            rows.emplace_back();
        else
            rows.back() += c;
    if (rows.back().empty())
        rows.pop_back();
    return rows;
}

// The first and last column below row 0 holding the ink; -1 when none.
std::pair<int, int> InkColumns(const std::vector<std::string>& rows, char ink)
{
    int first = -1, last = -1;
    for (std::size_t y = 1; y < rows.size(); ++y)
        for (std::size_t x = 0; x < rows[y].size(); ++x)
            if (rows[y][x] == ink) {
                if (first < 0 || static_cast<int>(x) < first)
                    first = static_cast<int>(x);
                last = std::max(last, static_cast<int>(x));
            }
    return {first, last};
}

TEST_F(ButtonElemTest, EachStepShowsItsFaceAndTheLabelOfItsState)
{
    for (int type : {kCellPanel, kPixelPanel}) {
        OpenProject(type);
        GetBitmapLibrary().ClearAll();
        // White faces of 40 x 16 pixels, each with a black dot at x = 2 x
        // its state on the top row (drawn twice as wide on the button).
        TDib faces[4];
        for (int state = 0; state < 4; ++state) {
            faces[state] = Plain(40, 16, 1);
            faces[state].SetPixelIndex(2 * state, 0, 0);
        }
        ASSERT_EQ(GetBitmapLibrary().AddStyle(faces), 0);
        GetBitmapLibrary().SetStylePoints(0, {50, 50}, {50, 50});
        PanelScope panel(type);
        ButtonElem toggle(TRect(0, 160, 1600, 480));
        toggle.SetLabel(0, "I");
        toggle.SetLabel(1, "IIII");
        toggle.SetLabelColor(0, kRed);
        toggle.SetLabelColor(1, kYellow);
        ButtonElem jog(toggle);
        TFkey jogKey = toggle.GetKeyOperation();
        jogKey.SetType(TFkey::kJog);
        jogKey.SetPointWord(0x8001);
        jog.SetFunctionString(jogKey.FunctionBytes());
        ASSERT_EQ(jog.GetKeyOperation().GetType(), TFkey::kJog);

        const bool colour = type == kPixelPanel;
        const int cell = colour ? 8 : 6;
        for (int step = 0; step < 4; ++step) {
            EXPECT_EQ(toggle.GetAnimationStep(), step);
            for (ButtonElem* button : {&toggle, &jog}) {
                const bool isJog = button == &jog;
                const std::string name = std::to_string(type) + (isJog ? " jog" : " toggle") + " step " +
                                         std::to_string(step);
                const std::vector<std::string> rows = RowsOf(Drawn(*button));
                ASSERT_EQ(rows.size(), 16u) << name;
                // The face of the step's state, stretched over the whole button.
                std::string top(80, '.');
                top[static_cast<std::size_t>(4 * step)] = top[static_cast<std::size_t>(4 * step + 1)] = '#';
                EXPECT_EQ(rows[0], top) << name;
                // A Toggle's odd steps show label 2, four cells wide; every
                // other step, and a Jog at every step, label 1 of one cell.
                const bool second = !isJog && step % 2 == 1;
                const char ink = !colour ? '#' : second ? 'y' : 'r';
                const int cells = second ? 4 : 1;
                const auto [first, last] = InkColumns(rows, ink);
                EXPECT_GE(first, (80 - cells * cell) / 2) << name;
                EXPECT_LT(last, (80 + cells * cell) / 2) << name;
                EXPECT_GT(last - first + 1, (cells - 1) * cell) << name;
                if (colour) {
                    EXPECT_EQ(InkColumns(rows, second ? 'r' : 'y').first, -1) << name;
                }
            }
            toggle.AnimateStep();
            jog.AnimateStep();
        }
        EXPECT_EQ(toggle.GetAnimationStep(), 0) << "steps wrap after four";
        toggle.AnimateStep();
        toggle.StopAnimation();
        EXPECT_EQ(toggle.GetAnimationStep(), 0);
        GetBitmapLibrary().ClearAll();
        Db().Close();
    }
}

// The rows holding the ink, in order.
std::vector<int> InkRows(const std::vector<std::string>& rows, char ink)
{
    std::vector<int> inked;
    for (std::size_t y = 0; y < rows.size(); ++y)
        if (rows[y].find(ink) != std::string::npos)
            inked.push_back(static_cast<int>(y));
    return inked;
}

TEST_F(ButtonElemTest, ALabelStandsOnItsStylesPointUnlessTallerThanTheButton)
{
    for (int type : {kCellPanel, kPixelPanel}) {
        OpenProject(type);
        GetBitmapLibrary().ClearAll();
        TDib faces[4];
        for (TDib& face : faces)
            face = Plain(40, 16, 1);
        ASSERT_EQ(GetBitmapLibrary().AddStyle(faces), 0);
        PanelScope panel(type);
        const char ink = type == kPixelPanel ? 'r' : '#';
        ButtonElem button(TRect(0, 160, 1600, 480));  // 80 x 16 pixels
        button.SetLabelColor(0, kRed);
        ButtonElem high(TRect(0, 160, 1600, 800));  // 80 x 32
        high.SetLabelColor(0, kRed);
        const auto drawnOn = [&](ButtonElem& on, int pointY) {
            GetBitmapLibrary().SetStylePoints(0, {50, pointY}, {50, pointY});
            return Drawn(on);
        };
        const auto drawn = [&](int pointY) { return drawnOn(button, pointY); };

        // One line at point (50, 50): its ink stands on the button's middle.
        high.SetLabel(0, "I");
        const std::vector<int> centred = InkRows(RowsOf(drawnOn(high, 50)), ink);
        ASSERT_FALSE(centred.empty()) << type;
        EXPECT_NEAR(centred.front() + centred.back(), 31, 1) << type;
        // At (50, 30) its middle stands at 30 % of the height, 9.6 pixels
        // down rather than 16: the same picture moved up by 6.4.
        const std::vector<int> higher = InkRows(RowsOf(drawnOn(high, 30)), ink);
        ASSERT_EQ(higher.size(), centred.size()) << type;
        EXPECT_NEAR(centred.front() - higher.front(), 6.4, 0.6) << type;

        // Three lines are taller than the button: wherever the point is, they
        // stand on its middle, cut by its edges.
        button.SetLabel(0, "IIIIIII IIIIIII IIIIIII");
        const std::string middle = drawn(50);
        EXPECT_EQ(button.GetLabelLines(), 3) << type;
        EXPECT_EQ(drawn(10), middle) << type;
        EXPECT_EQ(drawn(90), middle) << type;
        if (type == kCellPanel) {
            // Lines of 8 pixels from 4 above the top: the glyphs' rows 1-6
            // show at 0-2, 5-10 and 13-15.
            EXPECT_EQ(InkRows(RowsOf(middle), ink), (std::vector<int>{0, 1, 2, 5, 6, 7, 8, 9, 10, 13, 14, 15}));
        }
        GetBitmapLibrary().ClearAll();
        Db().Close();
    }
}

// Buttons of the program's default style on a page of each panel, drawn
// three device pixels a panel pixel, for a person to look at.
TEST_F(ButtonElemTest, APageOfButtonsInTheDefaultStyle)
{
    const char* source = std::getenv("PLV_TEST_SOURCE_DIR");
    ASSERT_NE(source, nullptr);
    for (int type : {kCellPanel, kPixelPanel}) {
        OpenProject(type);
        TQSBitmaps& library = GetBitmapLibrary();
        library.ClearAll();
        TDib faces[4];
        for (int state = 0; state < 4; ++state)
            ASSERT_EQ(TDib::Load(std::string(source) + "/data/styles/bw00_" + std::to_string(state) + ".bmp",
                                 faces[state]),
                      DibError::None);
        ASSERT_EQ(library.AddStyle(faces), 0);
        library.SetStylePoints(0, {50, 50}, {50, 50});
        PanelScope panel(type);
        const TSize screen = GetScreenSize();
        const TSize unit = library.GetStyleSize(0);
        std::vector<std::unique_ptr<ButtonElem>> buttons;
        // One unit each on the first two rows (the second pressed), then
        // one of three units.
        const struct {
            const char* label1;
            const char* label2;
            int x, y, across, down, steps;
        } placed[] = {
            {"RUN", "STOP", 8, 4, 1, 1, 0},
            {"RUN", "STOP", 16 + unit.cx, 4, 1, 1, 1},
            {"JOG", "", 8, 8 + unit.cy, 1, 1, 0},
            {"OPEN THE INLET VALVE", "", 8, 12 + 2 * unit.cy, 3, 1, 0},
        };
        for (const auto& p : placed) {
            const int x = p.x * kUnitsPerPixel;
            const int y = p.y * kUnitsPerPixel;
            auto button = std::make_unique<ButtonElem>(TRect(x, y, x + unit.cx * 20, y + unit.cy * 20));
            button->PlaceAt(TRect(x, y, x + p.across * unit.cx * 20, y + p.down * unit.cy * 20));
            button->SetLabel(0, p.label1);
            button->SetLabel(1, p.label2);
            button->SetLabelColor(0, kRed);
            button->SetLabelColor(1, kBlue);
            for (int step = 0; step < p.steps; ++step)
                button->AnimateStep();
            buttons.push_back(std::move(button));
        }
        QImage image = ::Canvas(screen.cx * 3, screen.cy * 3, 0xFFFFFFFFu);
        {
            TDC dc(image);
            dc.SetMapMode(MM_ANISOTROPIC);
            dc.SetWindowExt(TSize(kUnitsPerPixel, kUnitsPerPixel));
            dc.SetViewportExt(TSize(3, 3));
            for (auto& button : buttons)
                button->Draw(dc);
        }
        QDir().mkpath(PLV_SCREENSHOT_DIR);
        EXPECT_TRUE(image.save(QString(PLV_SCREENSHOT_DIR) + "/push_buttons_" + QString::number(type) + ".png"));
        library.ClearAll();
        Db().Close();
    }
}

TEST_F(ButtonElemTest, TheReportNamesStyleLampColoursAndLabels)
{
    OpenProject(kPixelPanel);
    InstallStyle();
    PanelScope panel(kPixelPanel);
    ButtonElem button(TRect(400, 2000, 2000, 2320));
    button.SetLabel(0, "RUN");
    button.SetLabel(1, "STOP");
    button.SetLabelColor(0, kRed);
    button.SetLampTag(kTagDoor);
    ReportLines lines;
    button.Describe(3, lines, 0);
    ASSERT_EQ(lines.size(), 6u);
    EXPECT_EQ(lines[0].substr(0, 10), "3. Button:");
    EXPECT_EQ(lines[1].substr(0, 6), "Toggle");
    EXPECT_EQ(lines[2], "Style 0; Lamp point tag: DOOR; label 1 color: red; label 2 color: white");
    EXPECT_EQ(lines[3], "Label 1: RUN");
    EXPECT_EQ(lines[4], "Label 2: STOP");
    EXPECT_EQ(lines[5], "");
    button.SetLampTag(0);
    lines.clear();
    button.Describe(3, lines, 0);
    EXPECT_EQ(lines[2], "Style 0; Lamp point tag: no tag; label 1 color: red; label 2 color: white");
}

TEST_F(ButtonElemTest, EditAsksAboutOlderPointsThenOpensTheButtonSheet)
{
    OpenProject(kCellPanel);
    PanelScope panel(kCellPanel);
    static int opened = 0;
    opened = 0;
    RegisterElementSheet(ButtonElem::kSheetKind, [](SizeRect&, TWindow*) { ++opened; });
    ScriptedPrompts prompts;
    ButtonElem button(TRect(0, 160, 800, 480));
    button.Edit(nullptr);
    EXPECT_EQ(opened, 1);
    const std::uint8_t bit[] = {0x1C, 0x1D, 'B', '0', '0', '1', '0'};
    button.SetFunctionString(bit);
    prompts.Answer(IDNO);
    button.Edit(nullptr);
    EXPECT_EQ(opened, 1);
    prompts.Answer(IDYES);
    button.Edit(nullptr);
    EXPECT_EQ(opened, 2);
    EXPECT_EQ(button.GetTag(), 0x8001);
    RegisterElementSheet(ButtonElem::kSheetKind, nullptr);
}

}  // namespace
