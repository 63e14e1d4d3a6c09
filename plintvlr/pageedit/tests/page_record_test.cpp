// The page record: its layout, what a save stores and refuses, loading,
// damaged and cut records, the key sets of mode 5, bounded writing, and the
// element factory's walk over element records.

#include "plintvlr/pageedit/tests/page_test_util.h"

#include "plintvlr/dataelements/button_elem.h"
#include "plintvlr/dataelements/drive_out_elem.h"
#include "plintvlr/dataelements/efkey_elem.h"
#include "plintvlr/dataelements/touch_elem.h"
#include "plintvlr/dataelements/touch_grid.h"
#include "plintvlr/dataelements/unknown_field_record.h"
#include "plintvlr/db/id_counter.h"
#include "plintvlr/db/panel_screen.h"
#include "plintvlr/db/quellstor.h"
#include "plintvlr/db/table_journal.h"
#include "plintvlr/db/tests/power_failure.h"
#include "plintvlr/db/tqs_bitmaps.h"
#include "plintvlr/elements/bitmap_elem.h"
#include "plintvlr/elements/combo_elem.h"
#include "plintvlr/elements/element_kind.h"
#include "plintvlr/elements/format_text.h"
#include "plintvlr/elements/frame_rect.h"
#include "plintvlr/elements/lines_elem.h"
#include "plintvlr/elements/point_elem.h"
#include "plintvlr/elements/reg_fig_elem.h"
#include "plintvlr/elements/record_writer.h"
#include "plintvlr/elements/text_elem.h"
#include "plintvlr/tables/recipe_groups.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <set>
#include <typeinfo>

namespace {

using namespace records;

constexpr int kPage = SizeRectManager::kPageMode;
constexpr int kKeys = SizeRectManager::kKeySetMode;

// An unknown field record of sub-type 30 with `data` bytes (below 128): 4 + data bytes.
std::string Filler(int data)
{
    std::string text = "1F 9E 01 " + Hex({static_cast<std::uint8_t>(data)});
    for (int i = 0; i < data; ++i)
        text += " 55";
    return text;
}

// Unknown records making up `bytes` bytes (at least 5).
std::string FillerOf(int bytes)
{
    std::string text;
    for (; bytes > 131; bytes -= 104)
        text += Filler(100) + " ";
    return text + Filler(bytes - 4);
}

std::unique_ptr<SizeRect> ReadElement(std::unique_ptr<SizeRect> element, const std::string& hex)
{
    const Bytes bytes = Parse(hex);
    RecordReader in(bytes.data(), bytes.size());
    EXPECT_TRUE(element->ReadRecord(in)) << hex;
    return element;
}

// An unknown field record of sub-type 30 with `data` bytes of 0x55, any length.
std::string LongFiller(int data)
{
    std::string text = "1F 9E 01";
    if (data >= 128)
        text += " " + Hex({static_cast<std::uint8_t>(0x80 | data >> 7)});
    text += " " + Hex({static_cast<std::uint8_t>(data & 0x7F)});
    for (int i = 0; i < data; ++i)
        text += " 55";
    return text;
}

using Writer = std::function<bool(RecordWriter&)>;

// Writes into room cut at every length short of the whole record: each
// write fails, stays failed and leaves the bytes behind the room alone; room
// of the whole length takes the same record again.
void ExpectBoundedAtEveryLength(const std::string& name, const Writer& write)
{
    constexpr std::size_t kGuard = 16;
    Bytes whole(65536);
    RecordWriter all(whole);
    ASSERT_TRUE(write(all)) << name;
    const std::size_t length = all.Written();
    ASSERT_GT(length, 0u) << name;
    whole.resize(length);
    for (std::size_t cut = 0; cut <= length; ++cut) {
        Bytes room(cut + kGuard, 0xEE);
        RecordWriter out(room.data(), cut);
        const bool written = write(out);
        EXPECT_EQ(written, cut == length) << name << ", room " << cut;
        EXPECT_EQ(out.Failed(), cut < length) << name << ", room " << cut;
        EXPECT_TRUE(std::all_of(room.begin() + static_cast<std::ptrdiff_t>(cut), room.end(),
                                [](std::uint8_t b) { return b == 0xEE; }))
            << name << ", room " << cut;
        if (cut == length) {
            room.resize(cut);
            EXPECT_EQ(room, whole) << name;
        }
    }
}

// The bytes of the last walk.
Bytes g_walked;

PageRecord::WalkResult Walk(SizeRectArray& elements, const std::string& hex, int count = 0,
                            SizeRectArray* keys = nullptr, ECBElem* blocks = nullptr)
{
    Bytes& bytes = g_walked;
    bytes = Parse(hex);
    return PageRecord::ReadElements(elements, blocks, keys, nullptr, nullptr, bytes.data(), bytes.size(), count,
                                    false);
}

class PageRecordTest : public PageFixture {
protected:
    // The element alone on page 1, saved, loaded and saved again: it comes
    // back where it stood, the page unmodified, and the second save stores
    // the bytes of the first, as does the page shown from its record alone.
    void ExpectSavedAsLoaded(std::unique_ptr<SizeRect> element, const std::string& what)
    {
        const TRect placed = element->GetRect();
        SizeRectManager model(nullptr, true);
        model.AddElement(std::move(element));
        ASSERT_TRUE(model.SavePage(kPage, 1)) << what;
        const std::string first = StoredPage(1);
        model.LoadPage(kPage, 1);
        ASSERT_EQ(model.GetElements().Count(), 1) << what;
        EXPECT_EQ(model.GetElements()[0]->GetRect(), placed) << what;
        EXPECT_FALSE(model.IsModified()) << what;
        model.SetModified();
        ASSERT_TRUE(model.SavePage(kPage, 1)) << what;
        EXPECT_EQ(StoredPage(1), first) << what;

        const Bytes record = Parse(first);
        SizeRectManager shown(nullptr, false);
        shown.LoadFromRecord(record);
        Bytes again;
        TIdCounter usage;
        ASSERT_TRUE(shown.BuildPageRecord(kPage, 1, again, usage)) << what;
        EXPECT_EQ(Hex(again), first) << what;
    }
};
class FactoryTest : public PageFixture {};

TEST_F(PageRecordTest, TheRecordHoldsTheKeyTheTemplateTheColourAndTheCommsBlocksInPlace)
{
    {
        Open(9);
        SizeRectManager model(nullptr, true);
        model.LoadPage(kPage, 5);
        ASSERT_TRUE(model.SavePage(kPage, 5));
        EXPECT_EQ(StoredPage(5), "05 00 00");

        model.LoadPage(kPage, 7);
        model.SetTemplatePage(5);
        ASSERT_TRUE(model.SavePage(kPage, 7));
        EXPECT_EQ(StoredPage(7), "07 00 1F 8B 01 01 05 00");

        // A monochrome panel stores no colour, whatever the index.
        model.LoadPage(kPage, 8);
        Canvas().background = 4;
        ASSERT_TRUE(model.SavePage(kPage, 8));
        EXPECT_EQ(StoredPage(8), "08 00 00");

        // Comms blocks 0, 7, 0, 300 as two entries, also on a page without
        // elements, and they load back.
        for (int slot : {1, 3})
            model.GetCommsBlocks().SetBlock(slot, slot == 1 ? 7 : 300);
        ASSERT_TRUE(model.SavePage(kPage, 8));
        EXPECT_EQ(StoredPage(8), "08 00 12 07 00 12 2C 01 00");
        model.LoadPage(kPage, 8);
        EXPECT_EQ(model.GetCommsBlocks().GetBlock(0), 7);
        EXPECT_EQ(model.GetCommsBlocks().GetBlock(1), 300);
        model.AddElement(ReadElement(std::make_unique<LinesElem>(), kLine));
        ASSERT_TRUE(model.SavePage(kPage, 8));
        EXPECT_EQ(StoredPage(8), Join({"08 00 12 07 00 12 2C 01", kLine, "00"}));
        Db().Close();
    }
    Open(5, "COLOUR");
    SizeRectManager model(nullptr, true);
    model.LoadPage(kPage, 3);
    Canvas().background = 11;
    ASSERT_TRUE(model.SavePage(kPage, 3));
    EXPECT_EQ(StoredPage(3), "03 00 3A 00 0B 00");
    // Loading gives the colour back to the canvas; its index is taken modulo 16.
    StorePage(4, "04 00 3A 00 1B 00");
    Canvas().background = 0;
    model.LoadPage(kPage, 4);
    EXPECT_EQ(Canvas().background, 11);
    // Another owner than the canvas writes no colour.
    SizeRectManager keyDialog(nullptr, false);
    keyDialog.LoadPage(kPage, 3);
    ASSERT_TRUE(keyDialog.SavePage(kPage, 3));
    EXPECT_EQ(StoredPage(3), "03 00 00");
}

TEST_F(PageRecordTest, DriveOutsGoLastInNumberOrderAndEveryOneIsWritten)
{
    Open(9);
    SizeRectManager model(nullptr, true);
    const char* driveOuts[] = {kDriveOut1, kDriveOut2, kDriveOut3};
    // Numbers 3, 1, 2 in the array, a line between them.
    for (int i = 0; i < 3; ++i) {
        auto element = ReadElement(std::make_unique<DriveOutElem>(), driveOuts[i]);
        static_cast<DriveOutElem&>(*element).SetNumber(i == 0 ? 3 : i);
        model.GetElements().Add(std::move(element));
        if (i == 0)
            model.GetElements().Add(ReadElement(std::make_unique<LinesElem>(), kLine));
    }
    model.SetModified();
    ASSERT_TRUE(model.SavePage(kPage, 2));
    EXPECT_EQ(StoredPage(2), Join({"02 00", kLine, kDriveOut2, kDriveOut3, kDriveOut1, "00"}));

    model.LoadPage(kPage, 2);
    std::vector<std::pair<int, std::uint16_t>> read;
    for (const auto& element : model.GetElements()) {
        if (auto* driveOut = dynamic_cast<DriveOutElem*>(element.get()))
            read.emplace_back(driveOut->GetNumber(), driveOut->GetTag());
    }
    EXPECT_EQ(read, (std::vector<std::pair<int, std::uint16_t>>{{1, 2}, {2, 3}, {3, 1}}));

    // Two drive-outs numbered 3 (an undone delete after a new one took the
    // number): the second takes the lowest free number and both are written.
    for (const auto& element : model.GetElements()) {
        if (auto* driveOut = dynamic_cast<DriveOutElem*>(element.get()))
            driveOut->SetNumber(driveOut->GetTag() == 2 ? 3 : driveOut->GetTag() == 3 ? 3 : 7);
    }
    ASSERT_TRUE(model.SavePage(kPage, 2));
    EXPECT_EQ(StoredPage(2), Join({"02 00", kLine, kDriveOut3, kDriveOut2, kDriveOut1, "00"}));
    EXPECT_TRUE(prompts_.Shown().empty());
}

// A drive-out at (20, 20) on the tag, numbered by the tag.
std::unique_ptr<SizeRect> DriveOutOnTag(int tag)
{
    auto element = ReadElement(std::make_unique<DriveOutElem>(),
                               "50 00 10 01 00 14 1F " + Hex({static_cast<std::uint8_t>(tag)}) + " 00");
    static_cast<DriveOutElem&>(*element).SetNumber(tag);
    return element;
}

// Elements from a layout: a digit is a drive-out on that tag (and numbered
// so), L a line, [ ... ] a group of what stands inside.
void Lay(const char*& at, SizeRectArray& into)
{
    while (*at && *at != ']') {
        const char c = *at++;
        if (c == '[') {
            SizeRectArray members;
            Lay(at, members);
            if (*at == ']')
                ++at;
            into.Add(std::make_unique<ComboElem>(members));
        } else if (c == 'L') {
            into.Add(ReadElement(std::make_unique<LinesElem>(), kLine));
        } else if (c >= '1' && c <= '9') {
            into.Add(DriveOutOnTag(c - '0'));
        }
    }
}

// The drive-out numbers by tag 1, 2, ...
std::vector<int> NumbersByTag(const SizeRectArray& elements)
{
    std::vector<std::pair<int, int>> found;
    ForEachElementDeep(elements, [&](SizeRect& element, int) {
        if (const auto* driveOut = dynamic_cast<const DriveOutElem*>(&element))
            found.emplace_back(driveOut->GetTag(), driveOut->GetNumber());
    });
    std::sort(found.begin(), found.end());
    std::vector<int> numbers;
    for (const auto& entry : found)
        numbers.push_back(entry.second);
    return numbers;
}

TEST_F(PageRecordTest, DriveOutsInsideAndOutsideGroupsKeepDistinctNumbersFromSaveToLoad)
{
    // Members of groups come first in reading order, in the order their
    // records stand; the page's own follow in number order.
    struct Case {
        const char* layout;
        std::vector<int> numbers;  // by tag 1, 2, ...
    };
    const Case cases[] = {
        {"[12]3", {1, 2, 3}},
        {"[21]3", {2, 1, 3}},
        {"1[23]", {3, 1, 2}},
        {"3L[2]1", {2, 1, 3}},
        {"[1[23]]4", {1, 2, 3, 4}},
        {"4[L3]2[1]", {2, 3, 1, 4}},
        {"5[L]31", {1, 2, 3}},
    };
    Open(9);
    for (const Case& c : cases) {
        SizeRectManager model(nullptr, true);
        const char* at = c.layout;
        Lay(at, model.GetElements());
        model.SetModified();
        ASSERT_TRUE(model.SavePage(kPage, 2)) << c.layout;
        const std::string first = StoredPage(2);
        const std::vector<int>& expected = c.numbers;
        EXPECT_EQ(NumbersByTag(model.GetElements()), expected) << c.layout << ": as saved";
        model.LoadPage(kPage, 2);
        EXPECT_EQ(NumbersByTag(model.GetElements()), expected) << c.layout << ": as loaded";
        model.SetModified();
        ASSERT_TRUE(model.SavePage(kPage, 2)) << c.layout;
        EXPECT_EQ(StoredPage(2), first) << c.layout;
    }
    EXPECT_TRUE(prompts_.Shown().empty());
}

TEST_F(PageRecordTest, ASaveWithoutAFreeDriveOutNumberIsRefused)
{
    Open(9);
    SizeRectManager model(nullptr, true);
    for (int i = 0; i < 100; ++i)
        model.GetElements().Add(ReadElement(std::make_unique<DriveOutElem>(), kDriveOut1));
    model.SetModified();
    EXPECT_FALSE(model.SavePage(kPage, 2));
    ASSERT_EQ(prompts_.Shown().size(), 1u);
    EXPECT_EQ(prompts_.Shown()[0].text,
              "No more operator writes may be configured on this graphic page.  Try deleting one.");
    EXPECT_EQ(StoredPage(2), "(none)");
    EXPECT_TRUE(model.IsModified());
}

TEST_F(PageRecordTest, TheSizeLimitDependsOnThePanelAndTheTemplate)
{
    {
        Open(6);
        SizeRectManager model(nullptr, true);
        const std::string page = Join({"01 00", FillerOf(4997), "00"});
        ASSERT_EQ(Parse(page).size(), 5000u);
        EXPECT_EQ(RoundTrip(model, 1, page), page);
        EXPECT_FALSE(model.WasReadInPart());

        model.SetTemplatePage(2);
        EXPECT_FALSE(model.SavePage(kPage, 1));
        ASSERT_EQ(prompts_.Shown().size(), 1u);
        EXPECT_EQ(prompts_.Shown()[0].text, "Cannot save this page!\nIts size exceeds the maximum size (4000).");
        EXPECT_EQ(prompts_.Shown()[0].caption, "Page is too large");
        EXPECT_EQ(prompts_.Shown()[0].Icon(), static_cast<UINT>(MB_ICONSTOP));
        EXPECT_EQ(StoredPage(1), page);
        EXPECT_TRUE(model.IsModified());
        Db().Close();
    }
    Open(5, "LARGE");
    SizeRectManager model(nullptr, true);
    const std::string fits = Join({"01 00", FillerOf(9997), "00"});
    EXPECT_EQ(RoundTrip(model, 1, fits), fits);
    model.GetElements().Add(ReadElement(std::make_unique<UnknownFieldRecord>(), "1F 9E 01 01 55"));
    EXPECT_FALSE(model.SavePage(kPage, 1));
    ASSERT_EQ(prompts_.Shown().size(), 2u);
    EXPECT_EQ(prompts_.Shown()[1].text, "Cannot save this page!\nIts size exceeds the maximum size (10000).");
}

TEST_F(PageRecordTest, EveryRecordWrittenIntoRoomCutAtEveryLengthFails)
{
    const auto element = [](const SizeRect& e) {
        return Writer([&e](RecordWriter& out) { return e.WriteRecord(out); });
    };
    {
        Open(14);  // monochrome, touch cells
        // The operator elements keep their records, read from a page.
        const Bytes kept = Parse(Join({
            "09 00 00 01 01 00 00 0A 22 00 31 13 1C 1D 44 30 30 30 31 00",  // touch region
            "0D 00 03 53 54 41 52 54 20 20 20 20 1C 29 35 00",              // function key
            "14 80 10 01 00 0A 25 00 28 0A 05 00 01 00",                      // trend
            "1F 89 01 02 AB CD",                                               // message display
            // A push button of 4 x 1 units of a missing style (10 x 10 pixels).
            "1F 8D 0F 15 09 00 00 01 01 00 00 00 22 00 27 19 1C 1D 44 30 30 30 31 00 00 02 01 80 0A 04 01 00 00 00 00 00 00 00 00 02 00 80",
            "1F 91 07 10 03 00 01 00 0A 00 17 00 46 00 67 00 00 00 00 00 02 01 00 31 1F 8E 14 07 0A 00 17 00 3C 00 50 01 "
            "02 1F 8E 14 07 23 00 1B 00 0A 00 49 01 02 1F 90 17 02 10 11 02 01 00 07 25 00 1D 00 06 00 45 05 00 00 00 00 "
            "64",  // meter
            "1F 93 01 01 07",                                                  // trend recorder
            "1F 9E 01 03 01 02 03",                                            // unknown sub-type
            kDriveOut1,
            "00",
        }));
        SizeRectArray elements;
        ASSERT_EQ(PageRecord::ReadElements(elements, nullptr, nullptr, nullptr, nullptr, kept.data(), kept.size(), 0,
                                           false)
                      .end,
                  PageRecord::WalkEnd::EndByte);
        ASSERT_EQ(elements.Count(), 9);
        for (int i = 0; i < elements.Count(); ++i)
            ExpectBoundedAtEveryLength("kept record " + std::to_string(i), element(*elements[i]));
        ECBElem blocks;
        blocks.SetBlock(1, 7);
        blocks.SetBlock(3, 300);
        ExpectBoundedAtEveryLength("comms blocks", [&](RecordWriter& out) { return blocks.Write(out); });
        Db().Close();
    }
    // The drawn elements with every piece their records can hold, on both
    // panel kinds (a colour spec is longer than a show/hide spec).
    for (int panelType : {9, 5}) {
        Open(panelType, panelType == 5 ? "COLOUR" : "PAGES");
        const std::string on = panelType == 5 ? "colour " : "monochrome ";
        auto dynamic = [](SizeRect& e) {
            e.GetDynPosition() = TDynPosition(5, 6, {3, 4});
            e.GetDynBlink() = TDynBlink(0x8004, 0x05);
            e.GetDynRotation() = TDynRotation(7, {33, 21});
            e.GetDynFill() = TDynFill(9, 1);
            e.GetColors().SetCount(4);
            e.GetColors().SetTagReference(0x8007);
        };
        SizeRectArray drawn;
        LinesElem lines({{200, 400}, {1000, 620}, {1400, 300}});
        lines.SetLineWidth(3);
        dynamic(lines);
        TRegFigElem rectangle(TRegFigElem::kRectangle, {200, 200}, {1000, 600});
        TRegFigElem circle(TRegFigElem::kCircle, {200, 200}, {1000, 1000});
        TRegFigElem frame(TRegFigElem::kFrame, {200, 200}, {1000, 600});
        for (TRegFigElem* figure : {&rectangle, &circle, &frame})
            dynamic(*figure);
        circle.SetFilled(true);
        frame.SetLineWidth(3);
        TFormatText text(TRect(0, 0, 800, 200), "AB", true);
        text.SetFont(1);
        dynamic(text);
        TextElem line(TRect(0, 0, 800, 200), "CD", false);
        line.SetFont(1);
        auto display = NewPointElem({1000, 400}, {1800, 600}, true);
        display->SetEditable(true);
        BitmapElem bitmap({200, 400});
        SizeRectArray members;
        members.Add(lines.Clone());
        members.Add(frame.Clone());
        ComboElem group(members);
        group.GetDynPosition() = TDynPosition(5, 6, {3, 4});
        const FrameRect meterFrame(TRect(200, 400, 1200, 800), true, true);
        const std::vector<std::pair<std::string, Writer>> cases = {
            {"lines", element(lines)},       {"rectangle", element(rectangle)}, {"circle", element(circle)},
            {"frame", element(frame)},       {"formatted text", element(text)}, {"text", element(line)},
            {"tag display", element(*display)}, {"bitmap", element(bitmap)},    {"group", element(group)},
            {"meter frame", [&](RecordWriter& out) { return meterFrame.WriteRecord(out); }},
        };
        for (const auto& [name, write] : cases)
            ExpectBoundedAtEveryLength(on + name, write);
        Db().Close();
    }
    EXPECT_TRUE(prompts_.Shown().empty());
}

TEST_F(PageRecordTest, AnElementThatDoesNotFitRefusesTheSaveAndLeavesTheStoredPageAsItWas)
{
    Open(9);  // largest page 4000 bytes
    SizeRectManager model(nullptr, true);
    const std::string page = Join({"01 00", kLine, "00"});
    EXPECT_EQ(RoundTrip(model, 1, page), page);
    // Far past the room the page has left: it is refused before any byte of
    // it passes the limit.
    for (int data : {3990, 5000, 60000}) {
        model.GetElements().Add(ReadElement(std::make_unique<UnknownFieldRecord>(), LongFiller(data)));
        model.SetModified();
        EXPECT_FALSE(model.SavePage(kPage, 1)) << data;
        ASSERT_FALSE(prompts_.Shown().empty());
        EXPECT_EQ(prompts_.Shown().back().text, "Cannot save this page!\nIts size exceeds the maximum size (4000).");
        EXPECT_EQ(prompts_.Shown().back().caption, "Page is too large");
        EXPECT_EQ(StoredPage(1), page) << data;
        EXPECT_TRUE(model.IsModified()) << data;
        model.GetElements().Destroy(model.GetElements().Count() - 1);
    }
    EXPECT_EQ(prompts_.Shown().size(), 3u);

    // The same in a key set: nothing stored.
    TIdCounter usage;
    std::vector<std::uint8_t> record;
    model.GetElements().Add(ReadElement(std::make_unique<UnknownFieldRecord>(), LongFiller(4000)));
    EXPECT_FALSE(model.BuildPageRecord(kKeys, SizeRectManager::kFirstKeySet, record, usage));
    EXPECT_EQ(prompts_.Shown().size(), 4u);
}

TEST_F(PageRecordTest, AGroupTooLargeForThePageRefusesTheSave)
{
    Open(9);  // largest page 4000 bytes
    SizeRectManager model(nullptr, true);
    SizeRectArray members;
    for (int i = 0; i < 40; ++i)
        members.Add(ReadElement(std::make_unique<UnknownFieldRecord>(), Filler(100)));
    model.AddElement(std::make_unique<ComboElem>(members));
    EXPECT_FALSE(model.SavePage(kPage, 1));
    ASSERT_EQ(prompts_.Shown().size(), 1u);
    EXPECT_EQ(prompts_.Shown()[0].text, "Cannot save this page!\nIts size exceeds the maximum size (4000).");
    EXPECT_EQ(StoredPage(1), "(none)");
}

TEST_F(PageRecordTest, AFailedStoreLeavesThePageModifiedAndTheSummaryAndUsageAsTheyWere)
{
    Open(9);
    TRecipeArray recipes;
    for (int i = 1; i <= 4; ++i) {
        TRecipeGroup group("G" + std::to_string(i));
        ASSERT_EQ(recipes.Add(group), 1);
    }
    SetProjectRecipeList(&recipes);
    SizeRectManager model(nullptr, true);
    StorePage(1, Join({"01 00", kLine, "00"}));
    Db().GetPageSummary()->SetSize(1, 15);
    model.LoadPage(kPage, 1);
    // A touch region loading recipe group 4.
    model.GetElements().Add(
        ReadElement(std::make_unique<TouchElem>(), "09 00 00 01 01 00 00 0A 22 00 31 13 1C 26 04 00 00 00"));
    model.SetModified();

    FileFaults::FailAllWritesFrom(1);
    EXPECT_FALSE(model.SavePage(kPage, 1));
    FileFaults::Reset();
    EXPECT_TRUE(model.IsModified());
    EXPECT_EQ(Db().GetPageSummary()->GetSize(1), 15);
    TIdCounter usage;
    usage.LoadAll();
    EXPECT_TRUE(usage.Empty());

    ASSERT_TRUE(model.SavePage(kPage, 1));
    EXPECT_FALSE(model.IsModified());
    EXPECT_EQ(Db().GetPageSummary()->GetSize(1), 2 + 12 + 18 + 1);
    usage.LoadAll();
    EXPECT_EQ(usage.Pairs().size(), 1u);
    EXPECT_EQ(usage.Pairs()[0].id, 4);
    SetProjectRecipeList(nullptr);
}

// A page and its recipe counts are stored both or neither when a part is
// refused: a sync that fails at any point of the save or of the delete
// leaves the page and its counts as they were.
TEST_F(PageRecordTest, ARefusedPartOfAPageSaveOrDeleteLeavesThePageAndItsCountsAsTheyWere)
{
    Open(9);
    TRecipeArray recipes;
    for (int i = 1; i <= 4; ++i) {
        TRecipeGroup group("G" + std::to_string(i));
        ASSERT_EQ(recipes.Add(group), 1);
    }
    SetProjectRecipeList(&recipes);
    StorePage(1, Join({"01 00", kLine, "00"}));
    SizeRectManager model(nullptr, true);
    model.LoadPage(kPage, 1);
    // A touch region loading recipe group 4.
    model.GetElements().Add(
        ReadElement(std::make_unique<TouchElem>(), "09 00 00 01 01 00 00 0A 22 00 31 13 1C 26 04 00 00 00"));
    model.SetModified();
    const auto saved = [&] {
        TIdCounter usage;
        usage.LoadAll();
        std::string counts;
        for (const TIdCount& pair : usage.Pairs())
            counts += " " + std::to_string(pair.id) + "x" + std::to_string(pair.count);
        return StoredPage(1) + " |" + counts;
    };

    struct Case {
        const char* what;
        std::function<bool()> command;
        const char* after;  // the page's end and its counts once stored
    };
    const Case cases[] = {
        {"the save", [&] { return model.SavePage(kPage, 1); }, "| 4x1"},
        {"the delete", [&] { return SizeRectManager::DeletePage(1) == 0; }, "(none) |"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        int refused = 0;
        for (int n = 1; n < 40; ++n) {
            SCOPED_TRACE("a failed sync at sync " + std::to_string(n));
            const std::string before = saved();
            FileFaults::FailSync(n);
            const bool stored = c.command();
            FileFaults::Reset();
            if (stored) {
                EXPECT_TRUE(saved().ends_with(c.after)) << saved();
                break;
            }
            ++refused;
            EXPECT_EQ(saved(), before);
            EXPECT_FALSE(FileExists(ProjectPath("PAGES") + "/dtb-undo.jnl"));
        }
        EXPECT_GT(refused, 0);
    }
    SetProjectRecipeList(nullptr);
}

// A page and its recipe counts are saved as one command, and deleted as one:
// a power failure at any sync of the save leaves the page as it was with the
// counts as they were, or both as saved, also when the save makes the
// counter file; one at any sync of the delete leaves both there or both
// gone.
TEST_F(PageRecordTest, APowerFailureLeavesThePageAndItsCountsBothSavedOrNeither)
{
    Open(9);
    TRecipeArray recipes;
    for (int i = 1; i <= 4; ++i) {
        TRecipeGroup group("G" + std::to_string(i));
        ASSERT_EQ(recipes.Add(group), 1);
    }
    SetProjectRecipeList(&recipes);
    StorePage(1, Join({"01 00", kLine, "00"}));
    ASSERT_FALSE(FileExists(Db().CounterPath()));
    SizeRectManager model(nullptr, true);
    model.LoadPage(kPage, 1);
    // A touch region loading recipe group 4.
    model.GetElements().Add(
        ReadElement(std::make_unique<TouchElem>(), "09 00 00 01 01 00 00 0A 22 00 31 13 1C 26 04 00 00 00"));
    model.SetModified();
    const auto saved = [&] {
        TIdCounter usage;
        usage.LoadAll();
        std::string counts;
        for (const TIdCount& pair : usage.Pairs())
            counts += " " + std::to_string(pair.id) + "x" + std::to_string(pair.count);
        return StoredPage(1) + " |" + counts;
    };

    struct Case {
        const char* what;
        std::function<void()> command;
        const char* counts;  // the counts after it
    };
    const Case cases[] = {
        {"the save", [&] { ASSERT_TRUE(model.SavePage(kPage, 1)); }, "| 4x1"},
        {"the delete", [&] {
             ASSERT_EQ(SizeRectManager::DeletePage(1), 0);
             EXPECT_FALSE(Db().GetPageSummary()->IsStored(1));
         }, "|"},
    };
    int round = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (round > 0) {
            ScriptedPrompts shown;
            ASSERT_EQ(_QSglobals.NewDatabase().OpenProject("PAGES"), 1);
        }
        const std::string before = saved();
        std::string after;
        PowerFailureRun run(ProjectPath("PAGES"), program_ + "/kept" + std::to_string(++round));
        run.recovers = kTableJournalFile;
        EveryPowerFailure(
            run,
            [&] {
                c.command();
                after = saved();
                ASSERT_NE(after, before);
                ASSERT_TRUE(after.ends_with(c.counts)) << after;
                Db().SetModified(false);
                _QSglobals.NewDatabase();
            },
            [&] {
                ScriptedPrompts shown;
                ASSERT_EQ(_QSglobals.NewDatabase().OpenProject("PAGES"), 1);
            },
            [&](const PowerFailureModel::State&, bool returned) {
                const std::string found = saved();
                EXPECT_TRUE(found == before || found == after) << found;
                if (returned) {
                    EXPECT_EQ(found, after);
                }
                Db().SetModified(false);
                _QSglobals.NewDatabase();
            });
    }
    SetProjectRecipeList(nullptr);
}

// Reading or deleting a page sets the use counts again from the recipe
// counter file, which knows only stored pages: a group used by no stored
// page but by an element of the open page, not saved yet, lost its use and
// could be deleted under it.
TEST_F(PageRecordTest, AGroupUsedOnlyByTheOpenUnsavedPageKeepsItsUseWhenOtherPagesAreReadOrDeleted)
{
    Open(9);
    TRecipeArray recipes;
    for (const char* name : {"Mix", "Wash"}) {
        TRecipeGroup group(name);
        ASSERT_EQ(recipes.Add(group), 1);
    }
    SetProjectRecipeList(&recipes);
    auto touchFor = [](const char* group) {
        return ReadElement(std::make_unique<TouchElem>(),
                           std::string("09 00 00 01 01 00 00 0A 22 00 31 13 1C 26 ") + group + " 00 00");
    };
    // Pages 2 and 3, stored, use Wash.
    for (std::uint32_t number : {2u, 3u}) {
        StorePage(number, Join({Hex({static_cast<std::uint8_t>(number)}) + " 00", kLine, "00"}));
        SizeRectManager page(nullptr, true);
        page.LoadPage(kPage, number);
        page.GetElements().Add(touchFor("02 00"));
        page.SetModified();
        ASSERT_TRUE(page.SavePage(kPage, number));
    }
    ASSERT_EQ(recipes.FindByNumber(2)->GetUseCount(), 2);

    // The open page 1 gets a region whose operation dialog gave it Mix; the
    // page is not saved.
    StorePage(1, Join({"01 00", kLine, "00"}));
    SizeRectManager open(nullptr, true);
    open.LoadPage(kPage, 1);
    std::unique_ptr<SizeRect> placed = touchFor("00 00");
    {
        TRecipeOp chosen(recipes, recipes.FindByNumber(1));
        chosen.SetLoad(true);
        static_cast<TouchElem&>(*placed).GetRecipeOp() = chosen;
    }
    open.GetElements().Add(std::move(placed));
    open.SetModified();
    ASSERT_EQ(recipes.FindByNumber(1)->GetUseCount(), 1);

    // Page 2 read (as a template page or a page shown elsewhere is), then
    // deleted with its uses, as the page editor deletes a page.
    {
        SizeRectManager other(nullptr, false);
        other.LoadPage(kPage, 2);
        EXPECT_EQ(other.GetElements().Count(), 2);
    }
    EXPECT_EQ(recipes.FindByNumber(1)->GetUseCount(), 1);
    EXPECT_EQ(recipes.FindByNumber(2)->GetUseCount(), 2);
    ASSERT_EQ(Db().DeletePage(2), 0);
    TIdCounter usage;
    ASSERT_TRUE(usage.RemovePage(2));
    ASSERT_TRUE(usage.LoadAll());
    recipes.ApplyUseCounts(usage);
    EXPECT_EQ(recipes.FindByNumber(1)->GetUseCount(), 1);
    EXPECT_EQ(recipes.FindByNumber(2)->GetUseCount(), 1);

    // Saved, the page's use is the counter's.
    ASSERT_TRUE(open.SavePage(kPage, 1));
    ASSERT_TRUE(usage.LoadAll());
    recipes.ApplyUseCounts(usage);
    EXPECT_EQ(recipes.FindByNumber(1)->GetUseCount(), 1);
    SetProjectRecipeList(nullptr);
}

TEST_F(PageRecordTest, AKeySetIsStoredWithoutCommsBlocksItsUsageUnderTheKeyPlus10000)
{
    Open(5);
    TRecipeArray recipes;
    for (int i = 1; i <= 6; ++i) {
        TRecipeGroup group("G" + std::to_string(i));
        ASSERT_EQ(recipes.Add(group), 1);
    }
    SetProjectRecipeList(&recipes);
    SizeRectManager keys(nullptr, false);
    keys.LoadPage(kKeys, 111);
    EXPECT_FALSE(keys.IsModified());
    // Key 2 "RUN" loading recipe group 6.
    keys.GetElements().Add(ReadElement(std::make_unique<EFKeyElem>(0, true),
                                       "0D 00 02 52 55 4E 20 20 20 20 20 20 1C 26 06 00 00 00"));
    keys.GetCommsBlocks().SetBlock(0, 9);
    keys.SetModified();
    ASSERT_TRUE(keys.SavePage(kKeys, 111));
    EXPECT_EQ(StoredSystem(111), "6F 00 0D 00 02 52 55 4E 20 20 20 20 20 20 1C 26 06 00 00 00 00");
    EXPECT_FALSE(Db().GetPageSummary()->IsStored(111));
    TIdCounter usage;
    EXPECT_TRUE(usage.RemovePage(10111));
    EXPECT_FALSE(usage.RemovePage(111));

    // Loading the set keeps its keys among the elements.
    SizeRectManager again(nullptr, false);
    EXPECT_EQ(again.LoadPage(kKeys, 111), 111);
    ASSERT_EQ(again.GetElements().Count(), 1);
    // Type 5 shows five characters: the blanks within them stay.
    EXPECT_EQ(static_cast<EFKeyElem*>(again.FindFunctionKey(2))->GetLegend(), "RUN  ");
    EXPECT_TRUE(static_cast<EFKeyElem*>(again.FindFunctionKey(2))->IsKeySet());
    SetProjectRecipeList(nullptr);
}

TEST_F(PageRecordTest, LoadingMarksAPageNeverStoredAsModifiedAndFetchesTemplateAndGraphicKeys)
{
    Open(9);
    StorePage(3, Join({"03 00", kFrame, "0D 00 01 54 45 4D 50 20 20 20 20 20 00", "00"}));
    StorePage(4, Join({"04 00 1F 8B 01 01 03", kLine, "00"}));
    StoreSystem(112, "70 00 0D 00 01 41 4C 4C 20 20 20 20 20 20 00 0D 00 02 41 4C 4C 32 20 20 20 20 20 00 00");
    Db().GetPageSummary()->SetSize(4, 20);

    SizeRectManager model(nullptr, true);
    EXPECT_EQ(model.LoadPage(kPage, 4), 4);
    EXPECT_FALSE(model.IsModified());
    EXPECT_EQ(model.GetTemplatePage(), 3);
    ASSERT_NE(model.GetTemplateElements(), nullptr);
    EXPECT_EQ(model.GetTemplateElements()->Count(), 1);
    EXPECT_EQ(model.GetGraphicPageKeys().Count(), 2);
    // Legends: the template's key 1 before the graphic pages' key 1.
    EXPECT_EQ(model.GetFunctionKeyLegend(1), "TEMP ");
    EXPECT_EQ(model.GetFunctionKeyLegend(2), "ALL2 ");
    EXPECT_EQ(model.GetFunctionKeyLegend(3), "");

    EXPECT_EQ(model.LoadPage(kPage, 9), 0);
    EXPECT_TRUE(model.IsModified());
    EXPECT_EQ(model.GetElements().Count(), 0);

    // A template reference outside the panel's pages, or to the page itself, is ignored.
    StorePage(5, "05 00 1F 8B 01 02 E8 03 00");
    model.LoadPage(kPage, 5);
    EXPECT_EQ(model.GetTemplatePage(), 0);
    StorePage(6, "06 00 1F 8B 01 01 06 00");
    model.LoadPage(kPage, 6);
    EXPECT_EQ(model.GetTemplatePage(), 0);
}

TEST_F(PageRecordTest, DrawnElementsOfEveryKindComeBackByteForByte)
{
    Open(9);
    SizeRectManager model(nullptr, true);
    const std::string page = Join({"01 00", kLine, "4C 00 10 01 00 0A 1F 10 00 32 2A 10 00 0A 2A 00", kFrame, kBitmap,
                                   "1F 95 05 01 03 18 48 00 10 01 00 0A 13 10 00 0A 27 10 00 1E 27 10 00 1E 13 10 00 0A 13 00",
                                   "00"});
    EXPECT_EQ(RoundTrip(model, 1, page), page);
    EXPECT_EQ(model.GetElements().Count(), 5);
    EXPECT_FALSE(model.WasReadInPart());
}

TEST_F(PageRecordTest, APageOfAnEarlierBuildLoadsAsItWasAndSavesItsTextExtentsShorter)
{
    // Earlier builds stored the texts' field 2 whole (3C 00 14 00 00 and
    // 64 00 0A 00 00); a save now cuts its trailing zeros, as the other
    // writers of field records without a type do.
    Open(9);
    SizeRectManager model(nullptr, true);
    // "Line one" / "Line two" at (10, 20), 60 x 20 pixels, left justified.
    const std::string text = "7F 10 10 01 00 0A 1F 4C 69 6E 65 20 6F 6E 65 0A 4C 69 6E 65 20 74 77 6F 00";
    // The tag name of analog tag 12 at (10, 30), 100 x 10 pixels, editable.
    const std::string tagDisplay = "70 10 10 01 00 0A 29 0C 00";
    const std::string earlier =
        Join({"01 00", text, "04 05 3C 00 14 00 00", tagDisplay, "14 05 64 00 0A 00 00 01 01", "00"});
    const std::string now = Join({"01 00", text, "04 03 3C 00 14", tagDisplay, "14 03 64 00 0A 01 01", "00"});

    EXPECT_EQ(RoundTrip(model, 1, earlier), now);
    ASSERT_EQ(model.GetElements().Count(), 2);
    const TRect textRect = model.GetElements()[0]->GetRect();
    const TRect tagRect = model.GetElements()[1]->GetRect();
    EXPECT_EQ(textRect, TRect(200, 160, 1400, 560));
    EXPECT_EQ(tagRect, TRect(200, 160, 2200, 360));
    EXPECT_TRUE(dynamic_cast<const PointElem&>(*model.GetElements()[1]).GetEditable());

    EXPECT_EQ(RoundTrip(model, 1, now), now);
    ASSERT_EQ(model.GetElements().Count(), 2);
    EXPECT_EQ(model.GetElements()[0]->GetRect(), textRect);
    EXPECT_EQ(model.GetElements()[1]->GetRect(), tagRect);
}

TEST_F(PageRecordTest, WhatTheScreenCutsSettlesWhereItStaysAtTheFirstLoad)
{
    // The load brings each element onto the screen and cuts what is too
    // large; what it then writes must read back where it stood, so that a
    // second load and save change nothing.
    const struct {
        const char* what;
        int panel;
        bool placed;  // brought onto the screen
        const char* page;
    } cases[] = {
        // A vertical tag display 117 pixels thick and 30 long far off a
        // 120 x 18 screen.
        {"text", 16, true, "1D 19 1D 1D FA 1D 1D 1D 05 1D 1D 44 55 08 74 01 38 00 07 00 00 00 00 00 00 00 45 55 08 FA 00 3B 50"},
        // A group whose drive-out stands above a 320 x 224 screen: a member
        // that keeps its record is never moved, so the group is left where
        // it is (bringing it on moved its other members at every load).
        {"group", 5, false,
         "45 3D 1F 8C 44 30 10 FF 5D BE CA 7F 00 00 00 30 30 30 5F 31 00 09 80 00 00 00 00 29 01 0A 01 91 80 0A 0A 0A "
         "0A 0A 0A 0A 26 00 00 FF FF FF F2 11 29 33 00 14 10 00 00 65 63"},
        // A group holding a text longer than a 240 x 64 screen can hold:
        // fitted, it cuts the text, which lays itself out at full length
        // again when read, so the group never settles and is left where it
        // is.
        {"group of a text", 9, false, "01 00 1F 8C 05 00 00 10 05 0C 60 00 AF AF 01 AF AF AF AF AF AF AF AF"},
    };
    int project = 0;
    for (const auto& c : cases) {
        Open(c.panel, "CUT" + std::to_string(++project));
        SizeRectManager model(nullptr, true);
        const std::string once = RoundTrip(model, 1, c.page);
        ASSERT_FALSE(model.GetElements().IsEmpty()) << c.what;
        const SizeRect& first = *model.GetElements()[0];
        EXPECT_EQ(first.left >= 0 && first.right <= GetScreenSize().cx * kUnitsPerPixel, c.placed) << c.what;
        EXPECT_EQ(RoundTrip(model, 1, once), once) << c.what;
    }
}

TEST_F(PageRecordTest, ADamagedRecordKeepsWhatItCannotReadAndSavesItBack)
{
    Open(9);
    SizeRectManager model(nullptr, true);
    // The third element is a drive-out cut before its point word.
    const std::string damaged = Join({"01 00", kLine, kLine2, "50 00 10 01 00 14", "00"});
    EXPECT_EQ(RoundTrip(model, 1, damaged), damaged);
    EXPECT_EQ(model.GetElements().Count(), 2);
    EXPECT_TRUE(model.WasReadInPart());

    // A record cut short loads what it can and is saved with its end byte.
    const std::string cut = Join({"01 00", kLine, kLine2});
    EXPECT_EQ(RoundTrip(model, 1, cut), Join({cut, "00"}));
    EXPECT_EQ(model.GetElements().Count(), 2);
    EXPECT_TRUE(model.WasReadInPart());

    // The kept part comes after new elements, and is gone after a clean load.
    StorePage(1, damaged);
    model.LoadPage(kPage, 1);
    model.AddElement(ReadElement(std::make_unique<LinesElem>(), kLine));
    ASSERT_TRUE(model.SavePage(kPage, 1));
    EXPECT_EQ(StoredPage(1), Join({"01 00", kLine, kLine2, kLine, "50 00 10 01 00 14", "00"}));
    StorePage(2, "02 00 00");
    model.LoadPage(kPage, 2);
    EXPECT_FALSE(model.WasReadInPart());
    EXPECT_TRUE(model.GetUnreadTail().empty());
}

TEST_F(PageRecordTest, KeptRecordsOfTheOperatorElementsComeBackByteForByte)
{
    Open(14);  // touch cells of 40 x 16 pixels, monochrome
    SizeRectManager model(nullptr, true);
    const std::string page = Join({
        "01 00",
        "0D 00 03 53 54 41 52 54 20 20 20 20 1C 29 35 00",
        "14 80 10 01 00 0A 25 00 28 0A 05 00 01 00",
        // A message display of table 0xCDAB (none), as the element writes it.
        "1F 89 85 02 AB CD 01 11 82 03 00 00 13 04 03 2A 00 08",
        // A push button of 4 x 1 units of a missing style (10 x 10 pixels).
        "1F 8D 0F 15 09 00 00 01 01 00 00 00 22 00 27 19 1C 1D 44 30 30 30 31 00 00 02 01 80 0A 04 01 00 00 00 00 00 00 00 00 02 00 80",
        "1F 91 07 10 03 00 01 00 0A 00 17 00 46 00 67 00 00 00 00 00 02 01 00 31 1F 8E 14 07 0A 00 17 00 3C 00 50 01 "
        "02 1F 8E 14 07 23 00 1B 00 0A 00 49 01 02 1F 90 17 02 10 11 02 01 00 07 25 00 1D 00 06 00 45 05 00 00 00 00 "
        "64",  // meter
        "1F 93 07 10 02 00 01 00 82 00 21 00 E6 00 71 00 00 00 20 00 02 01 00 33 1F 8E 14 07 82 00 21 00 64 00 50 01 "
        "02 1F 8E 14 07 95 00 26 00 34 00 46 01 01 1F 94 57 01 01 02 01 00 02 10 11 07 96 00 27 00 32 00 44 05 00 00 "
        "00 00 64",  // trend recorder
        "1F 9E 01 03 01 02 03",                          // sub-type 30: unknown
        "1F 8A 01 01 09",                                // sub-type 10 at the top level
        kDriveOut1,
        "00",
    });
    EXPECT_EQ(RoundTrip(model, 1, page), page);
    EXPECT_FALSE(model.WasReadInPart());
    EXPECT_EQ(model.GetElements().Count(), 9);
    EXPECT_FALSE(model.IsModified());

    // Kept records keep their place and cannot be selected or moved.
    SizeRect* kept = nullptr;
    for (const auto& element : model.GetElements())
        if (auto* record = dynamic_cast<UnknownFieldRecord*>(element.get()); record && !kept)
            kept = record;
    ASSERT_NE(kept, nullptr);
    const TRect place = kept->GetRect();
    EXPECT_FALSE(kept->IsSelectable());
    EXPECT_TRUE(kept->SnapToGrid(kDragMove, {400, 0}).IsEmpty());
    EXPECT_EQ(kept->GetRect(), place);
    EXPECT_EQ(kept->Duplicate(), nullptr);
    EXPECT_EQ(static_cast<EFKeyElem*>(model.FindFunctionKey(3))->GetLegend(), "START");
}

TEST_F(PageRecordTest, ADriveOutGivenATagRewritesOnlyItsPointWord)
{
    Open(9);
    // Stored at 1 x 1 without the short form: written back in it.
    auto element = ReadElement(std::make_unique<DriveOutElem>(), "10 11 00 10 01 00 14 1F 05 40");
    auto& driveOut = static_cast<DriveOutElem&>(*element);
    EXPECT_EQ(driveOut.GetTag(), 0x4005);
    const struct {
        std::uint16_t tag;
        const char* written;
    } cases[] = {
        {0x0007, "50 00 10 01 00 14 1F 07 00"},  // analog tag 7
        {0x8009, "50 00 10 01 00 14 1F 09 80"},  // digital tag 9
        {0x4003, "50 00 10 01 00 14 1F 03 40"},  // a bit address, as a stored word reads
    };
    for (const auto& c : cases) {
        driveOut.SetTag(c.tag);
        EXPECT_EQ(WrittenBy([&](RecordWriter& out) { driveOut.WriteRecord(out); }), c.written) << c.tag;
    }
}

TEST_F(FactoryTest, TheFactoryMakesEachElementByItsCode)
{
    Open(14);
    SizeRectArray elements;
    const std::string group = "1F 8C 05 0C 01 00 00 00 00 00 00 00 00 00 00 00 0C " + std::string(kLine);
    const auto walk = Walk(elements, Join({"08 03 00 10 01 00 0A 1F 10 00 32 2A 00", kLine,
                                           "4C 00 10 01 00 0A 1F 10 00 32 2A 10 00 0A 2A 00",
                                           "1F 95 05 01 01 10 48 00 10 01 00 0A 1D 20 00 0A 1D 10 00 0A 1D 00",
                                           kFrame, group, kBitmap, "00"}));
    EXPECT_EQ(walk.end, PageRecord::WalkEnd::EndByte);
    ASSERT_EQ(elements.Count(), 7);
    for (int i : {0, 1, 2})
        EXPECT_NE(dynamic_cast<LinesElem*>(elements[i]), nullptr) << i;
    EXPECT_EQ(static_cast<TRegFigElem*>(elements[3])->GetKind(), TRegFigElem::kCircle);
    EXPECT_EQ(static_cast<TRegFigElem*>(elements[4])->GetKind(), TRegFigElem::kFrame);
    auto* read = dynamic_cast<ComboElem*>(elements[5]);
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->GetMembers().Count(), 1);
    EXPECT_NE(dynamic_cast<BitmapElem*>(elements[6]), nullptr);
}

// Texts and tag displays read back as what they were written from, each
// to the same record bytes; a tag display is anything the tables don't know.
TEST_F(FactoryTest, TheFactoryMakesTextsAndTagDisplaysAndGroupsLockTheirDisplays)
{
    Open(14);
    SizeRectArray written;
    written.Add(std::make_unique<TFormatText>(TRect(0, 0, 800, 200), "AB", true));
    for (bool digital : {false, true}) {
        auto display = NewPointElem({1000, digital ? 800 : 400}, {1800, digital ? 1000 : 600}, digital);
        display->SetEditable(true);
        written.Add(std::move(display));
    }
    Bytes bytes;
    std::vector<Bytes> records;
    for (const auto& element : written) {
        records.push_back(RecordOf(*element));
        ASSERT_FALSE(records.back().empty());
        bytes.insert(bytes.end(), records.back().begin(), records.back().end());
    }
    bytes.push_back(0);
    EXPECT_EQ(records[0][0] & 0xBF, TFormatText::kCode);

    SizeRectArray elements;
    const auto walk = PageRecord::ReadElements(elements, nullptr, nullptr, nullptr, nullptr, bytes.data(),
                                                    bytes.size(), 0, false);
    EXPECT_EQ(walk.end, PageRecord::WalkEnd::EndByte);
    ASSERT_EQ(elements.Count(), 3);
    const SizeRect& first = *elements[0];
    EXPECT_EQ(typeid(first), typeid(TFormatText));
    for (int i : {1, 2}) {
        auto* display = dynamic_cast<PointElem*>(elements[i]);
        ASSERT_NE(display, nullptr) << i;
        EXPECT_TRUE(display->GetEditable()) << i;
    }
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(RecordOf(*elements[i]), records[static_cast<std::size_t>(i)]) << i;
    }

    // A tag display taken into a group is no longer edited on the page.
    ComboElem group(elements);
    for (int i : {1, 2})
        EXPECT_FALSE(static_cast<const PointElem*>(group.GetMembers()[i])->GetEditable()) << i;
}

TEST_F(FactoryTest, TheFactoryDropsKeysBeyondThePanelAndNumbersDriveOutsInReadingOrder)
{
    Open(9);  // six function keys
    std::string keys;
    for (int key = 1; key <= 8; ++key)
        keys += " 0D 00 0" + std::to_string(key) + " 4B 20 20 20 20 20 20 20 20 00";
    SizeRectArray elements;
    SizeRectArray keyArray;
    Walk(elements, keys + " 00", 0, &keyArray);
    EXPECT_EQ(elements.Count(), 0);
    ASSERT_EQ(keyArray.Count(), 6);
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(static_cast<EFKeyElem*>(keyArray[i])->GetKeyNumber(), i + 1);

    // Without a key array the keys go among the elements.
    SizeRectArray withKeys;
    Walk(withKeys, keys + " 00");
    EXPECT_EQ(withKeys.Count(), 6);

    SizeRectArray page;
    Walk(page, Join({kDriveOut3, kLine, kDriveOut1, kFrame, kDriveOut2, "00"}));
    std::vector<std::pair<int, std::uint16_t>> numbers;
    for (const auto& element : page) {
        if (auto* driveOut = dynamic_cast<DriveOutElem*>(element.get()))
            numbers.emplace_back(driveOut->GetNumber(), driveOut->GetTag());
    }
    EXPECT_EQ(numbers, (std::vector<std::pair<int, std::uint16_t>>{{1, 3}, {2, 1}, {3, 2}}));
    EXPECT_EQ(static_cast<DriveOutElem*>(page[0])->GetText(), "01");
}

TEST_F(FactoryTest, ACountedWalkStopsAfterItsElementsAndLeavesTheRecipeCountsAlone)
{
    Open(14);
    TRecipeArray recipes;
    TRecipeGroup group("MIX");
    ASSERT_EQ(recipes.Add(group), 1);
    SetProjectRecipeList(&recipes);
    TIdCounter saved;
    saved.AddOne(1);
    saved.AddOne(1);
    ASSERT_TRUE(saved.Save(4));

    const std::string five = Join({kLine, kLine2, kFrame, kLine, kLine2, "00"});
    SizeRectArray elements;
    const auto counted = Walk(elements, five, 2);
    EXPECT_EQ(counted.end, PageRecord::WalkEnd::Count);
    EXPECT_EQ(elements.Count(), 2);
    EXPECT_EQ(counted.position - g_walked.data(), 24);
    EXPECT_EQ(recipes.FindByNumber(1)->GetUseCount(), 0);

    SizeRectArray all;
    EXPECT_EQ(Walk(all, five).end, PageRecord::WalkEnd::EndByte);
    EXPECT_EQ(all.Count(), 5);
    EXPECT_EQ(recipes.FindByNumber(1)->GetUseCount(), 2);

    // A model going away sets the counts again from what is saved.
    recipes.FindByNumber(1)->SetUseCount(9);
    { SizeRectManager model(nullptr, true); }
    EXPECT_EQ(recipes.FindByNumber(1)->GetUseCount(), 2);
    SetProjectRecipeList(nullptr);
}

TEST_F(FactoryTest, AWalkNeverLoopsOrReadsPastItsRecord)
{
    Open(9);
    const struct {
        const char* name;
        std::string hex;
        PageRecord::WalkEnd end;
        int elements;
    } cases[] = {
        {"nothing", "", PageRecord::WalkEnd::RecordEnd, 0},
        {"end byte", "00", PageRecord::WalkEnd::EndByte, 0},
        {"comms entry cut", "12 07", PageRecord::WalkEnd::Damaged, 0},
        {"colour entry cut", Join({kLine, "3A 00"}), PageRecord::WalkEnd::Damaged, 1},
        {"field record cut", "1F 9E 01 05 01", PageRecord::WalkEnd::Damaged, 0},
        {"template record cut", "1F 8B 01 04 05", PageRecord::WalkEnd::Damaged, 0},
        {"no end byte", kLine, PageRecord::WalkEnd::RecordEnd, 1},
    };
    for (const auto& c : cases) {
        SizeRectArray elements;
        EXPECT_EQ(Walk(elements, c.hex).end, c.end) << c.name;
        EXPECT_EQ(elements.Count(), c.elements) << c.name;
    }
    // Entries beyond the eighth comms block are read and dropped.
    ECBElem blocks;
    SizeRectArray none;
    std::string entries;
    for (int i = 1; i <= 10; ++i)
        entries += "12 0" + std::to_string(i - 1) + " 01 ";
    EXPECT_EQ(Walk(none, entries + "00", 0, nullptr, &blocks).end, PageRecord::WalkEnd::EndByte);
    EXPECT_EQ(blocks.GetBlock(0), 0x100);
    EXPECT_EQ(blocks.GetBlock(7), 0x107);
    EXPECT_EQ(blocks.GetCount(), 8);
}

}  // namespace

// --- Pages that read back as they were saved -----------------------------------

namespace {

// Clicks and drags in pixels, from corner to corner of the screen and up to
// its edges (the canvas keeps a drag on the screen, as here).
struct Gesture {
    const char* what;
    TPoint a;
    TPoint b;
    bool turned = false;  // turned upright after placing
};

std::vector<Gesture> Gestures(const TSize& screen)
{
    const int w = screen.cx;
    const int h = screen.cy;
    const auto at = [&](int x, int y) {
        return TPoint(std::clamp(x, 0, w) * kUnitsPerPixel, std::clamp(y, 0, h) * kUnitsPerPixel);
    };
    return {
        {"click top left", at(0, 0), at(0, 0)},
        {"click bottom right", at(w - 1, h - 1), at(w - 1, h - 1)},
        {"click middle", at(w / 2, h / 2), at(w / 2, h / 2)},
        {"click near the right edge", at(w - 3, 10), at(w - 3, 10)},
        {"whole screen", at(0, 0), at(w, h)},
        {"to the right edge", at(w - 20, 10), at(w + 20, 50)},
        {"to the bottom edge", at(10, h - 15), at(60, h + 15)},
        {"small", at(20, 20), at(50, 40)},
        {"161 x 80", at(0, 0), at(161, 80)},
        {"odd sizes", at(3, 5), at(3 + 97, 5 + 61)},
        {"click top left, turned", at(0, 0), at(0, 0), true},
        {"click bottom right, turned", at(w - 1, h - 1), at(w - 1, h - 1), true},
        {"small, turned", at(20, 20), at(50, 40), true},
        {"whole screen, turned", at(0, 0), at(w, h), true},
    };
}

}  // namespace

TEST_F(PageRecordTest, EveryElementPlacedWithItsToolComesBackAsPlacedAndSavesTheSameBytesAgain)
{
    const std::set<std::string> kinds = {"trend recorder", "push button",     "touch region",  "drive-out",
                                         "meter",          "message display", "trend",         "formatted text",
                                         "tag display",    "regular figure"};
    std::set<std::string> placedKinds;
    for (int type : {5, 9, 11, 14}) {
        Open(type, "PLACED" + std::to_string(type));
        const Quellstor panel(type);
        const std::unique_ptr<TouchGrid> grid = MakeTouchGrid(panel);
        for (const auto& kind : ElementKinds()) {
            for (const ElementTool& tool : kind->tools) {
                if (!kinds.contains(kind->name) || !tool.place || tool.withheld || !ToolPanelsAllow(tool.panels, PanelModelOf(type)))
                    continue;
                placedKinds.insert(kind->name);
                for (const Gesture& g : Gestures(GetScreenSize())) {
                    const std::string what =
                        "type " + std::to_string(type) + ", " + kind->name + ", " + g.what;
                    ElementPlacement placement{g.a, g.b, 0};
                    if (kind->onTouchCells && grid) {
                        const TRect cells = g.a == g.b ? grid->CellAt(g.a) : grid->SnapRect(TRect(g.a, g.b).Normalized());
                        if (cells.IsEmpty())
                            continue;
                        placement.a = cells.TopLeft();
                        placement.b = cells.BottomRight();
                    }
                    placement.number = kind->maxNumber > 0 ? 1 : 0;
                    std::unique_ptr<SizeRect> element = tool.place(placement);
                    ASSERT_NE(element, nullptr) << what;
                    if (g.turned) {
                        // Texts only: they read their orientation from the record.
                        if (!dynamic_cast<TFormatText*>(element.get()))
                            continue;
                        element->ToggleOrientation();
                    }
                    ExpectSavedAsLoaded(std::move(element), what);
                }
            }
        }
    }
    EXPECT_EQ(placedKinds, kinds);
    EXPECT_TRUE(prompts_.Shown().empty());
}

TEST_F(PageRecordTest, ButtonsGivenAStyleLabelsAndAnOperationAfterPlacingComeBackAndSaveTheSameBytesAgain)
{
    // As the button dialog changes a placed button: its operation, then a
    // style of other units (wider, higher, higher than the rows between a
    // touch panel's margins, smaller), then its labels.
    const struct {
        int width, height;
    } styles[] = {{40, 16}, {40, 24}, {24, 40}, {10, 10}, {56, 20}};
    const struct {
        std::uint8_t operation[7];
        const char* label1;
        const char* label2;
    } faces[] = {
        {{0x1C, 0x1D, 'D', '0', '0', '0', '1'}, "RUN", "STOP"},
        {{0x1C, 0x1E, 'D', '0', '0', '0', '1'}, "OPEN THE INLET VALVE", ""},
        {{0x1C, 0x1D, 'D', '0', '0', '0', '1'}, "", "ON"},
        {{0x1C, 0x1F, 'D', '0', '0', '0', '1'}, ".aR3", ""},
    };
    const ElementKind* kind = nullptr;
    for (const auto& k : ElementKinds())
        if (k->name == "push button")
            kind = k.get();
    ASSERT_NE(kind, nullptr);
    ASSERT_FALSE(kind->tools.empty());
    std::set<int> types;
    for (int type = 1; type <= 24; ++type) {
        Open(type, "STYLED" + std::to_string(type));
        TQSBitmaps& library = GetBitmapLibrary();
        library.ClearAll();
        for (int s = 0; s < static_cast<int>(std::size(styles)); ++s) {
            TDib faces4[4];
            for (int i = 0; i < 4; ++i) {
                faces4[i] = TDib(styles[s].width, styles[s].height, 1);
                faces4[i].SetPixelIndex(s, i, 1);
                ASSERT_EQ(library.SetSlot(4 * s + i, faces4[i], "style"), 1);
            }
            ASSERT_EQ(library.AddStyle(faces4), s);
            library.SetStylePoints(s, {50, 20 + 10 * s}, {50, 70});
        }
        const Quellstor panel(type);
        const std::unique_ptr<TouchGrid> grid = MakeTouchGrid(panel);
        for (const Gesture& g : Gestures(GetScreenSize())) {
            if (g.turned)
                continue;
            ElementPlacement placement{g.a, g.b, 0};
            if (grid) {
                const TRect cells = g.a == g.b ? grid->CellAt(g.a) : grid->SnapRect(TRect(g.a, g.b).Normalized());
                if (cells.IsEmpty())
                    continue;
                placement.a = cells.TopLeft();
                placement.b = cells.BottomRight();
            }
            for (int s = 1; s < static_cast<int>(std::size(styles)); ++s) {
                for (const auto& face : faces) {
                    std::unique_ptr<SizeRect> element = kind->tools[0].place(placement);
                    auto* button = dynamic_cast<ButtonElem*>(element.get());
                    ASSERT_NE(button, nullptr);
                    if (!button->IsAllowedOnPanel())
                        break;
                    types.insert(type);
                    const std::string what = "type " + std::to_string(type) + ", " + g.what + ", style " +
                                             std::to_string(s) + ", label \"" + face.label1 + "\"";
                    button->SetFunctionString(face.operation);
                    button->SetStyle(s);
                    button->SetLabel(0, face.label1);
                    button->SetLabel(1, face.label2);
                    ExpectSavedAsLoaded(std::move(element), what);
                }
            }
        }
        library.ClearAll();
    }
    // Every panel with a touch screen: cells on types 3, 4 and 14, by pixel
    // on the others.
    EXPECT_EQ(types, (std::set<int>{3, 4, 5, 8, 10, 13, 14}));
    EXPECT_TRUE(prompts_.Shown().empty());
}

TEST_F(PageRecordTest, FunctionKeysOfAPageComeBackAsTheyWereSavedAndSaveTheSameBytesAgain)
{
    const std::uint8_t toggle[] = {0x1C, 0x1D, 'D', '0', '0', '0', '1'};
    for (int type : {9, 11, 14}) {
        Open(type, "KEYS" + std::to_string(type));
        SizeRectManager model(nullptr, true);
        for (int key = 1; key <= Quellstor(type).functionKeyCount; ++key) {
            auto element = std::make_unique<EFKeyElem>(key, false);
            element->SetLegend("K" + std::to_string(key));
            element->SetFunctionString(toggle);
            model.AddElement(std::move(element));
        }
        ASSERT_TRUE(model.SavePage(kPage, 1)) << type;
        const std::string first = StoredPage(1);
        model.LoadPage(kPage, 1);
        EXPECT_EQ(model.GetElements().Count(), Quellstor(type).functionKeyCount) << type;
        model.SetModified();
        ASSERT_TRUE(model.SavePage(kPage, 1)) << type;
        EXPECT_EQ(StoredPage(1), first) << type;
    }
}

TEST_F(PageRecordTest, AGroupOfATouchRegionAtTheTopOfAColourScreenSavesItsFirstExtentAgainAlsoInAGroup)
{
    // The region's second point is reduced at the top of the screen, so it
    // reads back one pixel lower than it was made. A group holding that
    // group counts it where its record puts it too.
    for (int type : {5, 10}) {
        for (bool nested : {false, true}) {
            const std::string name = (nested ? "TOPNEST" : "TOPGROUP") + std::to_string(type);
            Open(type, name);
            SizeRectManager model(nullptr, true);
            SizeRectArray members;
            members.Add(std::make_unique<TouchElem>(TRect(0, 0, 1200, 800)));
            members.Add(std::make_unique<TouchElem>(TRect(2000, 1000, 3000, 1600)));
            auto group = std::make_unique<ComboElem>(members);
            if (nested) {
                SizeRectArray outer;
                outer.Add(std::move(group));
                outer.Add(std::make_unique<TouchElem>(TRect(4000, 2000, 5000, 2600)));
                group = std::make_unique<ComboElem>(outer);
            }
            model.AddElement(std::move(group));
            ASSERT_TRUE(model.SavePage(kPage, 1)) << name;
            const std::string first = StoredPage(1);
            for (int round = 0; round < 2; ++round) {
                model.LoadPage(kPage, 1);
                model.SetModified();
                ASSERT_TRUE(model.SavePage(kPage, 1)) << name;
                EXPECT_EQ(StoredPage(1), first) << name << ", save " << round + 2;
            }
        }
    }
}
