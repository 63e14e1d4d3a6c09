// The bitmap element: its record on monochrome and colour panels (bytes
// written out by hand from the layout), damaged records, size and placing in
// whole pictures, the animation, the page report and copying its pictures
// between projects.

#include "plintvlr/db/tests/project_fixture.h"
#include "plintvlr/elements/tests/element_test_util.h"

#include "platform/base/prompt.h"
#include "plintvlr/db/atag.h"
#include "plintvlr/db/atag_registry.h"
#include "plintvlr/db/bitmap_paster.h"
#include "plintvlr/db/dtag_registry.h"
#include "plintvlr/db/tag_reference.h"
#include "plintvlr/db/tests/heard_answers.h"
#include "plintvlr/db/tests/hex_bytes.h"
#include "plintvlr/db/tqs_bitmaps.h"
#include "plintvlr/elements/bitmap_elem.h"

#include <bit>
#include <functional>

#include <optional>

namespace {

// Panel type for both the project and the panel scope. The expected bytes and limits below depend
// on its 240 x 112 screen: a top edge at pixel 20 packs as 11 + 20 = 0x1F, and a picture 50 pixels
// wide fits at most 4 times across.
constexpr int kMono = 14;  // 240 x 112, vertical origin 11
// Page units per panel pixel, so a picture w pixels wide spans w * kPic units; "nobmp" at 24 x 22
// pixels makes a 480 x 440 unit rectangle.
constexpr int kPic = kUnitsPerPixel;
const std::uint8_t kRegister12[] = {0x0C, 0, 0, 0};

// A picture of the given size with every pixel at index 0. Most tests need only its size; the
// pasting tests set pixels to tell two pictures apart.
TDib Picture(int width, int height)
{
    return TDib(width, height, 1);
}

// Each test runs in a new project on the monochrome panel, with an empty bitmap library, three
// analog tags of different data types and one digital tag. Library slot s holds bitmap number s +
// 1, so slot 0 is the default bitmap 1.
class BitmapElemTest : public ProjectFixture {
protected:
    void SetUp() override
    {
        ProjectFixture::SetUp();
        // The library is cleared after the project opens so no picture from an earlier test
        // remains; slot-based results such as FindFreeSlot() == 3 rely on it.
        CreateAndOpen("BITMAPS", kMono);
        GetBitmapLibrary().ClearAll();
        // The expected records write these references as 01 00, 02 00 and 03 00, in order of
        // adding. LEVEL's one decimal makes the report show -15 as -1.5.
        signedWord_ = AddAnalog("LEVEL", kTypeSignedWord, 1);
        unsignedWord_ = AddAnalog("COUNT", kTypeUnsignedWord, 0);
        signedDword_ = AddAnalog("TOTAL", kTypeSignedDword, 0);
        std::uint32_t id = 0;
        ASSERT_TRUE(Db().GetDigitalRegistry()->Add("VALVE", id));
        // The digital reference is the registry id joined with kTagRefDigital; the discrete
        // records expect it as the bytes 01 80.
        valve_ = static_cast<std::uint16_t>(kTagRefDigital | id);
        // The scope is set last and kept in an optional so a test can end it and start another
        // panel type or project. TearDown ends it before the project closes.
        scope_.emplace(kMono);
    }
    void TearDown() override
    {
        scope_.reset();
        GetBitmapLibrary().ClearAll();
        ProjectFixture::TearDown();
    }

    // Registers the name, writes the tag record with the given data type and decimals under the
    // new id, and returns the id as the reference. It uses EXPECT because gtest's ASSERT macros
    // only work in functions returning void.
    std::uint16_t AddAnalog(const char* name, std::uint8_t type, std::uint8_t decimals)
    {
        std::uint32_t id = 0;
        EXPECT_TRUE(Db().GetAnalogRegistry()->Add(name, id));
        atag tag;
        tag.SetName(name);
        tag.SetAddress(0, kRegister12, 4, kAddressRegister);
        tag.SetDataType(type);
        tag.SetDecimals(decimals);
        EXPECT_TRUE(tag.Write(id));
        return static_cast<std::uint16_t>(id);
    }

    static std::string Record(const BitmapElem& e)
    {
        return WrittenBy([&](RecordWriter& out) { e.WriteRecord(out); });
    }

    // Reads a record into a fresh element; null when the read fails.
    static std::unique_ptr<BitmapElem> Read(const Bytes& bytes)
    {
        auto e = std::make_unique<BitmapElem>();
        RecordReader in(bytes.data(), bytes.size());
        if (!e->ReadRecord(in))
            return nullptr;
        // A read that succeeds but leaves bytes unread fails the test, so the length field must
        // cover exactly the body.
        EXPECT_EQ(in.Remaining(), 0u);
        return e;
    }

    static Bytes RoundTripBytes(const BitmapElem& e)
    {
        return RecordOf(e);
    }

    std::uint16_t signedWord_ = 0;
    std::uint16_t unsignedWord_ = 0;
    std::uint16_t signedDword_ = 0;
    std::uint16_t valve_ = 0;
    std::optional<PanelScope> scope_;
};

// A click at (200, 840): left 10 px, bottom 42 px, top 20 px with "nobmp" (24 x 22).
const TPoint kClick{200, 840};

}  // namespace

// --- Records ----------------------------------------------------------------

TEST_F(BitmapElemTest, StaticRecordOnMonochromeAndColourPanels)
{
    // kClick is pixel (10, 42); with "nobmp" 22 pixels high the top is pixel 20, so x packs as 0A
    // and y as 1F.
    BitmapElem mono(kClick);
    // Top-left corner with PackXY: y = origin 11 + 20.
    EXPECT_EQ(Record(mono), "79 01 00 10 01 00 0A 1F 03 00 00 01 00");

    // Scale 2 x 1: the flags byte says the scale field follows (byte field 4).
    BitmapElem wide(TPoint(200, 400), TPoint(200 + 2 * 24 * kPic + 100, 840));
    // The drag is 2 pictures plus 100 units across and 440 units (22 pixels) down, so whole
    // pictures give 2 x 1.
    ASSERT_EQ(wide.GetScaleX(), 2);
    ASSERT_EQ(wide.GetScaleY(), 1);
    EXPECT_EQ(Record(wide), "79 03 00 10 01 00 0A 1F 03 00 00 01 00 40 02 02 01");

    scope_.reset();
    scope_.emplace(kColorPanel);  // 320 x 224, vertical origin 20
    BitmapElem colour(TPoint(200, 2000));
    colour.GetColors().SetBackground(3);
    // Bottom-left corner with PackPoint: y = 224 - 100 + 20 = 144.
    EXPECT_EQ(Record(colour), "79 01 00 93 01 00 0A 90 03 00 00 01 00");
    const std::unique_ptr<BitmapElem> back = Read(RoundTripBytes(colour));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->GetColors().GetBackground(), 3);
    EXPECT_EQ(back->GetRect(), colour.GetRect());
    EXPECT_EQ(back->GetMode(), BitmapElem::kStatic);
    // Reading a Static record leaves the tag at 0, although a new element reports 1.
    EXPECT_EQ(back->GetTag(), 0);
}

TEST_F(BitmapElemTest, ModeBodiesAreWrittenAndReadBack)
{
    // The 8 head bytes are the same for every case because each element sits at kClick with the
    // same size. Each case supplies only L and the body.
    struct Case {
        const char* what;
        std::function<void(BitmapElem&)> make;
        const char* body;  // L and the body
    };
    const Case cases[] = {
        {"discrete, four", [&](BitmapElem& e) { e.SetTag(valve_); e.SetDiscrete(1, 2, 3, 4, true); },
         "0B 00 FF 01 80 01 00 02 00 03 00 04 00"},
        {"discrete, two", [&](BitmapElem& e) { e.SetTag(valve_); e.SetDiscrete(5, 6, 7, 8, false); },
         "07 00 FF 01 80 05 00 06 00"},
        {"list on a signed word", [&](BitmapElem& e) {
             // The body holds kind 01, the tag 01 00, n = 02 00, one more word, then n
             // value/bitmap pairs. On a word tag -2 is FE FF and 300 is 2C 01, so L = 1 + 2 + 2 +
             // 2 + 2 * 4 = 15 (0F).
             e.SetTag(signedWord_);
             e.SetList({{-2, 5}, {300, 6}});
         }, "0F 00 01 01 00 02 00 01 00 FE FF 05 00 2C 01 06 00"},
        {"list on a 32-bit tag", [&](BitmapElem& e) {
             e.SetTag(signedDword_);
             // On a 32-bit tag each value takes 4 bytes: 70000 = 0x11170, written 70 11 01 00. The
             // same two entries then need L = 19 (13).
             e.SetList({{-2, 5}, {70000, 6}});
         }, "13 00 01 03 00 02 00 01 00 FE FF FF FF 05 00 70 11 01 00 06 00"},
        {"low limit", [&](BitmapElem& e) {
             e.SetTag(unsignedWord_);
             // Low limit is kind 02: the tag, the value 500 (F4 01), a word, then the bitmap 9,
             // for L = 9.
             e.SetLimits({500, 9}, {}, BitmapElem::kKindLowLimit);
         }, "09 00 02 02 00 F4 01 01 00 09 00"},
        {"high limit", [&](BitmapElem& e) {
             e.SetTag(unsignedWord_);
             e.SetLimits({}, {500, 9}, BitmapElem::kKindHighLimit);
         }, "09 00 03 02 00 F4 01 01 00 09 00"},
        {"high limit, 32-bit", [&](BitmapElem& e) {
             e.SetTag(signedDword_);
             // A 32-bit tag widens the limit value to 4 bytes (-1 as FF FF FF FF), so L becomes
             // 11.
             e.SetLimits({}, {-1, 9}, BitmapElem::kKindHighLimit);
         }, "0B 00 03 03 00 FF FF FF FF 01 00 09 00"},
        {"high-low", [&](BitmapElem& e) {
             e.SetTag(signedWord_);
             // High-low, kind 04, holds both values (-5 as FB FF, 250 as FA 00) before the word
             // and the two bitmaps, for L = 13.
             e.SetLimits({-5, 3}, {250, 4}, BitmapElem::kKindHighLow);
         }, "0D 00 04 01 00 FB FF FA 00 01 00 03 00 04 00"},
    };
    for (const Case& c : cases) {
        BitmapElem e(kClick);
        c.make(e);
        EXPECT_EQ(Record(e), std::string("79 01 00 10 01 00 0A 1F ") + c.body) << c.what;
        const std::unique_ptr<BitmapElem> back = Read(RoundTripBytes(e));
        ASSERT_TRUE(back) << c.what;
        EXPECT_EQ(back->GetMode(), e.GetMode()) << c.what;
        EXPECT_EQ(back->GetKind(), e.GetKind()) << c.what;
        EXPECT_EQ(back->GetTag(), e.GetTag()) << c.what;
        EXPECT_EQ(Record(*back), Record(e)) << c.what;
        // A read Limit element holds its limit entry twice, so its entries can differ from what
        // SetLimits made. Only the record is compared.
        if (e.GetMode() != BitmapElem::kLimit) {
            EXPECT_EQ(back->GetEntries(), e.GetEntries()) << c.what;
        }
    }
}

TEST_F(BitmapElemTest, ReadingTakesTheModeFromTheKindAndTheTag)
{
    const std::string head = "79 01 00 10 01 00 0A 1F ";
    // A Discrete element on a plain analog tag stays Discrete.
    std::unique_ptr<BitmapElem> e = Read(HexVector(head + "07 00 FF 02 00 05 00 06 00"));
    ASSERT_TRUE(e);
    // Kind FF with L = 7 carries two bitmaps on the analog tag 02 00 (COUNT). They become entries
    // with value 0.
    EXPECT_EQ(e->GetMode(), BitmapElem::kDiscrete);
    EXPECT_EQ(e->GetTag(), unsignedWord_);
    EXPECT_EQ(e->GetEntries(), BmpRecordArray({{0, 5}, {0, 6}}));

    // A digital tag makes any kind Discrete.
    e = Read(HexVector(head + "0B 00 01 01 80 01 00 02 00 03 00 04 00"));
    // Kind 01 with the digital tag 01 80 and L = 11 reads its four words as four Discrete entries.
    ASSERT_TRUE(e);
    EXPECT_EQ(e->GetMode(), BitmapElem::kDiscrete);
    EXPECT_EQ(e->GetEntries().size(), 4u);

    // 0xFFFE is -2 on a Signed Word tag and 65534 on an Unsigned Word one.
    e = Read(HexVector(head + "0B 00 01 01 00 01 00 01 00 FE FF 05 00"));
    // The two records differ only in the tag: 01 00 is the Signed Word LEVEL, 02 00 the Unsigned
    // Word COUNT.
    ASSERT_TRUE(e);
    EXPECT_EQ(e->GetEntries(), BmpRecordArray({{-2, 5}}));
    e = Read(HexVector(head + "0B 00 01 02 00 01 00 01 00 FE FF 05 00"));
    ASSERT_TRUE(e);
    EXPECT_EQ(e->GetEntries(), BmpRecordArray({{65534, 5}}));

    // A Limit element holds its limit twice; kind 3 keeps its high value and bitmap.
    e = Read(HexVector(head + "09 00 03 02 00 F4 01 07 00 09 00"));
    // Kind 03 fills the high entry. The 07 00 word becomes the initial bitmap, and the low entry
    // stays empty.
    ASSERT_TRUE(e);
    EXPECT_EQ(e->GetMode(), BitmapElem::kLimit);
    EXPECT_EQ(e->GetEntries(), BmpRecordArray({{500, 9}, {500, 9}}));
    BmpRecord low;
    BmpRecord high;
    std::uint8_t kind = 0;
    EXPECT_EQ(e->GetLimits(low, high, kind), 2);
    EXPECT_EQ(kind, BitmapElem::kKindHighLimit);
    EXPECT_EQ(high, (BmpRecord{500, 9}));
    EXPECT_EQ(low, BmpRecord{});
    EXPECT_EQ(e->GetInitialBitmap(), 7);

    // Scale factors of 0 and 7 read as 1.
    const std::string scaled = "79 03 00 10 01 00 0A 1F ";
    // Flags 03 00 bring the scale bytes "40 02 x y". Here x is 00 and y is 07, and both read as 1;
    // 3 and 2 are kept.
    e = Read(HexVector(scaled + "03 00 00 01 00 40 02 00 07"));
    ASSERT_TRUE(e);
    EXPECT_EQ(e->GetScaleX(), 1);
    EXPECT_EQ(e->GetScaleY(), 1);
    e = Read(HexVector(scaled + "03 00 00 01 00 40 02 03 02"));
    ASSERT_TRUE(e);
    EXPECT_EQ(e->GetScaleX(), 3);
    EXPECT_EQ(e->GetScaleY(), 2);
    // The rectangle is the picture times the scale, the top-left corner where written.
    EXPECT_EQ(e->GetRect(), TRect(200, 400, 200 + 3 * 24 * kPic, 400 + 2 * 22 * kPic));
}

TEST_F(BitmapElemTest, DamagedRecordsFailTheRead)
{
    const std::string head = "79 01 00 10 01 00 0A 1F ";
    // An L that fits no form of its kind fails: Static 3, Discrete 7 or 11, Limit 9 or 11,
    // High-low 13. A list L of 12 also fails, since one word entry needs 11 and one dword entry
    // needs 15.
    const struct {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"another code", "39 01 00 10 01 00 0A 1F 03 00 00 01 00"},
        {"static, L 4", head + "04 00 00 01 00 00"},
        {"discrete, L 9", head + "09 00 FF 01 80 01 00 02 00 03 00"},
        {"list, n larger than L", head + "0B 00 01 01 00 02 00 01 00 FE FF 05 00"},
        {"list, L between the forms", head + "0C 00 01 01 00 01 00 01 00 FE FF 05 00 00"},
        {"limit, L 10", head + "0A 00 02 02 00 F4 01 07 00 09 00 00"},
        {"high-low, L 15", head + "0F 00 04 01 00 FB FF FA 00 01 00 03 00 04 00 00 00"},
        {"unknown kind", head + "03 00 05 01 00"},
        {"body past the record", head + "0B 00 FF 01 80 01 00 02 00"},
        {"cut in the point", "79 01 00 10 01 00 0A"},
        {"scale field missing", "79 03 00 10 01 00 0A 1F 03 00 00 01 00"},
    };
    for (const auto& c : cases)
        EXPECT_FALSE(Read(HexVector(c.bytes))) << c.what;
}

TEST_F(BitmapElemTest, APictureLargerThanTheScreenWarnsOnWriting)
{
    // Slot 0 holds the default bitmap 1, 300 pixels wide on a 240-pixel screen.
    ASSERT_EQ(GetBitmapLibrary().SetSlot(0, Picture(300, 20), "WIDE"), 1);
    BitmapElem e(kClick);
    EXPECT_EQ(e.Width(), 240 * kPic);  // cut by the screen
    ScriptedPrompts prompts;
    // The record is still written; the oversize picture costs one warning box only.
    EXPECT_NE(Record(e), "(failed)");
    ASSERT_EQ(prompts.Shown().size(), 1u);
    EXPECT_EQ(prompts.Shown()[0].text,
              "The selected bitmap is too large for display on this Quellstor.. Modify the bitmap or choose another.");
    EXPECT_EQ(prompts.Shown()[0].caption, "Application Message");

    BitmapElem fits(kClick);
    fits.SetInitialBitmap(kNoBitmap);
    Record(fits);
    EXPECT_EQ(prompts.Shown().size(), 1u);
}

// --- Size and placing --------------------------------------------------------

TEST_F(BitmapElemTest, ANewElementIsStaticOnBitmapOneAndMeasuresAsNoBitmap)
{
    // With an empty library the default bitmap 1 draws as "nobmp", so the rectangle is its 24 x 22
    // pixels above the click.
    BitmapElem e(kClick);
    EXPECT_EQ(e.GetMode(), BitmapElem::kStatic);
    EXPECT_EQ(e.GetInitialBitmap(), 1);
    EXPECT_EQ(e.GetTag(), 1);
    EXPECT_EQ(e.GetScaleX(), 1);
    EXPECT_EQ(e.GetScaleY(), 1);
    // Bottom-left at the click, "nobmp"'s 24 x 22 pixels.
    EXPECT_EQ(e.GetRect(), TRect(200, 840 - 22 * kPic, 200 + 24 * kPic, 840));
    EXPECT_EQ(e.GetTypeName(), "obj_bmp");
    EXPECT_FALSE(e.CanToggleOrientation());
    EXPECT_FALSE(e.HasDynamics());
}

TEST_F(BitmapElemTest, ADragTakesWholePicturesAndKeepsTheBottomLeft)
{
    // 10 x 8 pixels is 200 x 160 units, and the scale counts whole pictures from 1 to 6. 250/200
    // and 170/160 give 1, 420/200 gives 2, and 100 gives 0, raised to 1. 2000/200 = 10 and
    // 1000/160 = 6 both give 6.
    ASSERT_EQ(GetBitmapLibrary().SetSlot(0, Picture(10, 8), "SMALL"), 1);
    const struct {
        TSize drag;  // page units
        int sx, sy;
    } cases[] = {
        {{250, 170}, 1, 1},    // less than two pictures
        {{420, 170}, 2, 1},
        {{100, 100}, 1, 1},    // smaller than one: one
        {{2000, 1000}, 6, 6},  // at most six
    };
    for (const auto& c : cases) {
        BitmapElem e(TPoint(100, 1500), TPoint(100 + c.drag.cx, 1500 - c.drag.cy));
        EXPECT_EQ(e.GetScaleX(), c.sx) << c.drag.cx;
        EXPECT_EQ(e.GetScaleY(), c.sy) << c.drag.cy;
        EXPECT_EQ(e.GetRect(), TRect(100, 1500 - c.sy * 8 * kPic, 100 + c.sx * 10 * kPic, 1500));
    }
}

TEST_F(BitmapElemTest, ResizingEndsOnWholePicturesWithinSixAndTheScreen)
{
    // 50 x 20 pixels on a 240 x 112 screen: at most 4 across, 5 down.
    ASSERT_EQ(GetBitmapLibrary().SetSlot(0, Picture(50, 20), "PUMP"), 1);
    const int pw = 50 * kPic;
    const int ph = 20 * kPic;
    BitmapElem e(TPoint(0, 2 * ph));
    EXPECT_EQ(e.GetMinSize(), TSize(pw, ph));
    EXPECT_EQ(e.GetSizeStep(true), TSize(pw, ph));
    // The largest size is whole pictures within the screen: 240 / 50 = 4 across and 112 / 20 = 5
    // down.
    EXPECT_EQ(e.GetMaxSize(), TSize(4 * pw, 5 * ph));

    // The bottom-right handle dragged 1.6 pictures across and 0.4 down.
    EXPECT_FALSE(e.SnapToGrid(8, TSize(pw * 16 / 10, ph * 4 / 10)).IsEmpty());
    // Starting from 1 x 1, the drag makes 2.6 x 1.4 pictures, which ends at 3 x 1.
    EXPECT_EQ(e.GetScaleX(), 3);
    EXPECT_EQ(e.GetScaleY(), 1);
    EXPECT_EQ(e.Width(), 3 * pw);
    // Far beyond the screen: four across.
    e.SnapToGrid(8, TSize(10 * pw, 0));
    // 3 + 10 pictures passes the screen, so the scale stops at 4.
    EXPECT_EQ(e.GetScaleX(), 4);
    EXPECT_EQ(e.Width(), 4 * pw);
    // Shrunk below one picture: one.
    e.SnapToGrid(8, TSize(-10 * pw, 0));
    // 4 - 10 is below one picture, so the scale is 1.
    EXPECT_EQ(e.GetScaleX(), 1);

    // A picture wider than the screen is cut and never resized.
    ASSERT_EQ(GetBitmapLibrary().SetSlot(1, Picture(300, 20), "WIDE"), 1);
    BitmapElem wide(kClick);
    wide.SetInitialBitmap(2);
    const TRect before = wide.GetRect();
    EXPECT_EQ(before.Width(), 240 * kPic);
    // Bitmap 2 is cut to the screen width, so resizing returns an empty rectangle and changes
    // nothing.
    EXPECT_TRUE(wide.SnapToGrid(7, TSize(0, ph)).IsEmpty());
    EXPECT_EQ(wide.GetRect(), before);
}

TEST_F(BitmapElemTest, SheetAccessorsMapTypesAndEntries)
{
    BitmapElem e(kClick);
    const struct {
        int index;
        std::uint16_t mode;
    } types[] = {{0, BitmapElem::kStatic}, {1, BitmapElem::kDiscrete}, {2, BitmapElem::kLimit},
                 {3, BitmapElem::kList}, {9, BitmapElem::kStatic}};
    // Indexes 0 to 3 give Static, Discrete, Limit and List; 9, out of that range, gives Static.
    for (const auto& t : types) {
        e.SetTypeFromIndex(t.index);
        EXPECT_EQ(e.GetMode(), t.mode) << t.index;
    }
    e.SetMode(BitmapElem::kHighLowLimit);
    EXPECT_EQ(e.GetTypeIndex(), BitmapElem::kTypeLimit);

    e.SetDiscrete(4, 5, 6, 7, false);
    std::uint16_t b[4] = {};
    // With the flag false only the first two bitmaps are kept and the others read kNoBitmap. The
    // first one becomes the initial bitmap.
    EXPECT_EQ(e.GetDiscreteBitmaps(b[0], b[1], b[2], b[3]), 2);
    EXPECT_EQ(std::vector<std::uint16_t>(b, b + 4), std::vector<std::uint16_t>({4, 5, kNoBitmap, kNoBitmap}));
    EXPECT_EQ(e.GetInitialBitmap(), 4);
    EXPECT_EQ(e.GetImageCount(), 2);

    // No box checked: a High-low Limit on two empty entries.
    e.SetLimits({}, {}, 0);
    EXPECT_EQ(e.GetMode(), BitmapElem::kHighLowLimit);
    EXPECT_EQ(e.GetKind(), BitmapElem::kKindHighLow);
    EXPECT_EQ(e.GetEntries(), BmpRecordArray({{0, kNoBitmap}, {0, kNoBitmap}}));
    EXPECT_EQ(e.GetImageCount(), 3);

    e.SetList({{1, 2}, {3, 4}});
    EXPECT_EQ(e.GetImageCount(), 3);
    BmpRecordArray copy;
    e.GetListEntries(copy);
    EXPECT_EQ(copy, e.GetEntries());
}

// --- Animation ---------------------------------------------------------------

TEST_F(BitmapElemTest, ALimitElementShowsItsPicturesInTurn)
{
    // The widths differ so Width() shows which picture is up: bitmap 1 is the initial one and
    // bitmap 2 belongs to the high limit.
    ASSERT_EQ(GetBitmapLibrary().SetSlot(0, Picture(8, 8), "DEFAULT"), 1);
    ASSERT_EQ(GetBitmapLibrary().SetSlot(1, Picture(16, 8), "HIGH"), 1);
    BitmapElem e(kClick);
    e.SetTag(unsignedWord_);
    e.SetLimits({}, {500, 2}, BitmapElem::kKindHighLimit);
    e.SetInitialBitmap(1);
    ASSERT_TRUE(e.HasDynamics());

    // Restarts the animation and records the bitmap shown after each step.
    auto run = [&e](int steps) {
        std::vector<int> shown;
        e.StartAnimation();
        for (int i = 0; i < steps; ++i) {
            e.AnimateStep();
            shown.push_back(e.GetShownBitmap());
            EXPECT_EQ(e.Width(), (e.GetShownBitmap() == 1 ? 8 : 16) * kPic);
        }
        return shown;
    };
    EXPECT_EQ(run(4), std::vector<int>({2, 1, 2, 1}));
    // With a blink, each picture stays for an on/off pair.
    e.GetDynBlink() = TDynBlink(0, TDynBlink::kAlways);
    e.StopAnimation();
    // With a blink each picture holds for an on/off pair: 1, 2 twice, 1 twice, 2.
    EXPECT_EQ(run(6), std::vector<int>({1, 2, 2, 1, 1, 2}));

    e.StopAnimation();
    // Stopping returns to the initial picture and its width, with the bottom-left still at the
    // click.
    EXPECT_EQ(e.GetShownBitmap(), 1);
    EXPECT_EQ(e.Width(), 8 * kPic);
    EXPECT_EQ(e.GetRect().BottomLeft(), TPoint(kClick.x, kClick.y));

    // A Static element without dynamics does not animate.
    BitmapElem still(kClick);
    EXPECT_TRUE(still.AnimateStep().IsEmpty());
}

// --- Report ------------------------------------------------------------------

TEST_F(BitmapElemTest, ReportLinesByMode)
{
    TQSBitmaps& library = GetBitmapLibrary();
    // Slots 2 and 3 are bitmaps 3 and 4, named LOW and HIGH in the report.
    ASSERT_EQ(library.SetSlot(2, Picture(24, 22), "LOW"), 1);
    ASSERT_EQ(library.SetSlot(3, Picture(24, 22), "HIGH"), 1);

    BitmapElem hl(kClick);
    hl.SetTag(signedWord_);  // one decimal
    hl.SetLimits({-15, 3}, {250, 4}, BitmapElem::kKindHighLow);
    ReportLines lines;
    hl.Describe(3, lines, 0);
    // Left and bottom are in panel pixels, with bottom counted up from the foot of the screen: row
    // 42 of 112 gives 70. Values take the tag's one decimal: -15 is -1.5 and 250 is 25.0.
    EXPECT_EQ(lines, ReportLines({"3. High-low Limit Bitmap: left 10, bottom 70, width 24, height 22",
                                  "Point tag: LEVEL", "Bitmap name LOW; value -1.5",
                                  "Bitmap name HIGH; value 25.0", ""}));

    BitmapElem st(kClick);
    st.SetInitialBitmap(4);
    lines.clear();
    // The first and third arguments make the number "1.2."; a third argument of 0 gives "3."
    // alone.
    st.Describe(1, lines, 2);
    EXPECT_EQ(lines, ReportLines({"1.2. Static Bitmap: left 10, bottom 70, width 24, height 22",
                                  "Bitmap name HIGH", ""}));

    BitmapElem d(kClick);
    d.SetTag(valve_);
    d.SetDiscrete(3, 4, 0, 0, false);
    lines.clear();
    d.Describe(1, lines, 0);
    EXPECT_EQ(std::vector<std::string>(lines.begin() + 1, lines.end()),
              ReportLines({"Point tag: VALVE", "Bitmap name LOW", "Bitmap name HIGH", ""}));

    // A Limit element describes its limit entry only; a tag that is gone reads as a blank one.
    BitmapElem lim(kClick);
    // Tag 77 is not registered, so it reads "no tag", and 65535 is shown with no decimals.
    lim.SetTag(77);
    lim.SetLimits({}, {65535, 4}, BitmapElem::kKindHighLimit);
    lines.clear();
    lim.Describe(1, lines, 0);
    EXPECT_EQ(std::vector<std::string>(lines.begin() + 1, lines.end()),
              ReportLines({"Point tag: no tag", "Bitmap name HIGH; value 65535", ""}));
}

TEST(BitmapValues, RawAndShownByDataTypeAndDecimals)
{
    // The raw value is the shown value times 10 to the power of the decimals, cut toward zero: 1.5
    // with 2 decimals is 150, and -1.29 with 1 is -12.
    EXPECT_EQ(ShownToRaw(1.5L, kTypeUnsignedWord, 2), 150);
    EXPECT_DOUBLE_EQ(static_cast<double>(RawToShown(150, kTypeUnsignedWord, 2)), 1.5);
    EXPECT_EQ(ShownToRaw(-1.29L, kTypeSignedWord, 1), -12);  // toward zero
    EXPECT_DOUBLE_EQ(static_cast<double>(RawToShown(-2, kTypeUnsignedDword, 0)), 4294967294.0);
    EXPECT_DOUBLE_EQ(static_cast<double>(RawToShown(-2, kTypeSignedDword, 0)), -2.0);
    // A Float tag's raw value is the bit pattern of the scaled float: 2.5 with 1 decimal gives the
    // bits of 25.0f.
    const std::int32_t bits = ShownToRaw(2.5L, kTypeFloat, 1);
    EXPECT_EQ(bits, std::bit_cast<std::int32_t>(25.0f));
    EXPECT_DOUBLE_EQ(static_cast<double>(RawToShown(bits, kTypeFloat, 1)), 2.5);
}

// --- Copying pictures between projects ---------------------------------------

TEST_F(BitmapElemTest, PastingIntoAnotherProjectAddsThePicturesOnce)
{
    TQSBitmaps& library = GetBitmapLibrary();
    TDib a = Picture(8, 8);
    TDib b = Picture(8, 8);
    b.SetPixelIndex(1, 1, 1);
    ASSERT_EQ(library.SetSlot(4, a, "A"), 1);
    ASSERT_EQ(library.SetSlot(9, b, "B"), 1);
    BitmapElem e(kClick);
    e.SetTag(unsignedWord_);
    // The entries use bitmaps 10 (b), 5 (a) and 77, which is an empty slot; the initial bitmap is
    // a again.
    e.SetList({{1, 10}, {2, 5}, {3, 77}});
    e.SetInitialBitmap(5);
    BitmapPaster paster;
    e.CopyBitmapsTo(paster);
    ASSERT_EQ(paster.Entries().size(), 2u);  // 77 names no picture

    // Another project with one picture of its own.
    scope_.reset();
    CreateAndOpen("OTHER", kMono);
    library.ClearAll();
    // The panel scope, ended before the other project opened, starts again on it.
    scope_.emplace(kMono);
    ASSERT_EQ(library.AddBitmap(Picture(4, 4)), 1);
    BitmapElem pasted(e);
    pasted.PasteBitmapsFrom(paster);
    // a lands in bitmap 2 and b in bitmap 3, and each entry is remapped to match; 77 becomes
    // kNoBitmap.
    EXPECT_EQ(pasted.GetInitialBitmap(), 2);
    EXPECT_EQ(pasted.GetEntries(), BmpRecordArray({{1, 3}, {2, 2}, {3, kNoBitmap}}));
    // GetDib takes a slot, so slot 2 is bitmap 3.
    EXPECT_TRUE(library.GetDib(2)->SameImage(b));

    BitmapElem again(e);
    again.PasteBitmapsFrom(paster);
    // The second paste finds both pictures already present and adds none, so slot 3 is still the
    // first free one.
    EXPECT_EQ(again.GetEntries(), pasted.GetEntries());
    EXPECT_EQ(library.FindFreeSlot(), 3);
}

TEST_F(BitmapElemTest, PastingIntoAFullLibraryGivesNoBitmapAndOneMessage)
{
    TQSBitmaps& library = GetBitmapLibrary();
    BitmapPaster paster;
    {
        TDib a = Picture(8, 8);
        TDib b = Picture(8, 8);
        b.SetPixelIndex(0, 0, 1);
        ASSERT_EQ(library.SetSlot(0, a, "A"), 1);
        ASSERT_EQ(library.SetSlot(1, b, "B"), 1);
        BitmapElem e(kClick);
        e.SetTag(valve_);
        e.SetDiscrete(1, 2, 1, 2, true);
        e.CopyBitmapsTo(paster);
    }
    library.ClearAll();
    TDib filler = Picture(2, 2);
    // Every slot gets a picture, so no pasted picture finds room.
    for (int slot = 0; slot < TQSBitmaps::kSlotCount; ++slot)
        ASSERT_EQ(library.SetSlot(slot, filler, "F"), 1);

    BitmapElem e(kClick);
    e.SetTag(valve_);
    e.SetDiscrete(1, 2, 1, 2, true);
    ScriptedPrompts prompts;
    HeardAnswers answers;
    e.PasteBitmapsFrom(paster);
    EXPECT_EQ(e.GetEntries(), BmpRecordArray(4, BmpRecord{0, kNoBitmap}));
    // The library says it, once; the element adds no box of its own.
    ASSERT_EQ(answers.Heard().size(), 1u);
    EXPECT_EQ(answers.Heard()[0].text, "No room for new bitmap. Database already has 300 bitmaps.");
    EXPECT_TRUE(prompts.Shown().empty());
}

TEST_F(BitmapElemTest, AllowedWhereThePanelShowsBitmaps)
{
    // The scope is ended before each new panel type starts. The element must be allowed exactly
    // where that type's bitmapSupport is set.
    for (int type : {1, 5, 9, 11, 14, 15, 24}) {
        scope_.reset();
        scope_.emplace(type);
        EXPECT_EQ(BitmapElem(kClick).IsAllowedOnPanel(), Quellstor(type).bitmapSupport != 0) << type;
    }
}
