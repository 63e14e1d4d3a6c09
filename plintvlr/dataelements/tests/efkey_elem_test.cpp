// Function keys: their records written out by hand (legends padded and read
// back by the panel's key label length, unconfigured keys left out, recipe
// operations by their second byte), tags, the report, the question that
// converts older projects' register and bit points, and key sets stored and
// loaded through the page model.

#include "plintvlr/dataelements/efkey_elem.h"

#include "plintvlr/dataelements/tests/data_element_fixture.h"

#include "plintvlr/db/id_counter.h"
#include "plintvlr/elements/element_sheets.h"
#include "plintvlr/tables/recipe_groups.h"

#include <gtest/gtest.h>

namespace {

constexpr int kFiveCharPanel = 14;
constexpr int kNineCharPanel = 6;

class EFKeyElemTest : public DataElementFixture {
protected:
    void SetUp() override
    {
        DataElementFixture::SetUp();
        SetProjectRecipeList(&recipes_);
        for (int i = 1; i <= 12; ++i) {
            TRecipeGroup group("G" + std::to_string(i));
            ASSERT_EQ(recipes_.Add(group), 1);
        }
    }
    void TearDown() override
    {
        SetProjectRecipeList(nullptr);
        DataElementFixture::TearDown();
    }

    static std::unique_ptr<EFKeyElem> Read(const std::string& hex, bool keySet = false)
    {
        const Bytes bytes = HexVector(hex);
        auto key = std::make_unique<EFKeyElem>(0, keySet);
        RecordReader in(bytes.data(), bytes.size());
        EXPECT_TRUE(key->ReadRecord(in)) << hex;
        EXPECT_EQ(in.Remaining(), 0u) << hex;
        return key;
    }
    static std::string Written(const EFKeyElem& key)
    {
        return WrittenBy([&](RecordWriter& out) { EXPECT_TRUE(key.WriteRecord(out)); });
    }

    TRecipeArray recipes_;
};

TEST_F(EFKeyElemTest, RecordsComeBackByteForByteAndLegendsFollowTheKeyLabelLength)
{
    const struct {
        int panel;
        const char* hex;
        int key;
        const char* legend;
        bool recipe;
        const char* rewritten;  // null: as read
    } cases[] = {
        {kFiveCharPanel, "0D 00 03 53 54 41 52 54 20 20 20 20 1C 29 35 00", 3, "START", false, nullptr},
        {kFiveCharPanel, "0D 00 01 41 42 43 44 45 46 47 20 20 00", 1, "ABCDE", false,
         "0D 00 01 41 42 43 44 45 20 20 20 20 00"},
        {kNineCharPanel, "0D 00 01 41 42 43 44 45 46 47 20 20 00", 1, "ABCDEFG", false, nullptr},
        // "AB" and seven blanks: the five characters of the panel keep their
        // blanks, and the legend is written padded as before.
        {kFiveCharPanel, "0D 00 02 41 42 20 20 20 20 20 20 20 1C 29 35 00", 2, "AB   ", false, nullptr},
        {kNineCharPanel, "0D 00 02 41 42 20 20 20 20 20 20 20 1C 29 35 00", 2, "AB", false, nullptr},
        // A terminator inside the legend ends it.
        {kNineCharPanel, "0D 00 05 41 00 43 20 20 20 20 20 20 1C 29 35 00", 5, "A", false,
         "0D 00 05 41 20 20 20 20 20 20 20 20 1C 29 35 00"},
        // Recognised as a recipe operation by the second byte only.
        {kFiveCharPanel, "0D 00 04 41 20 20 20 20 20 20 20 20 1C 26 0C 00 00 00", 4, "A    ", true, nullptr},
        {kFiveCharPanel, "0D 00 06 20 20 20 20 20 20 20 20 20 1C 25 00", 6, "     ", false,
         "0D 00 06 20 20 20 20 20 20 20 20 20 1C 25 00"},
    };
    for (const auto& c : cases) {
        OpenProject(c.panel);
        auto key = Read(c.hex);
        EXPECT_EQ(key->GetKeyNumber(), c.key) << c.hex;
        EXPECT_EQ(key->GetLegend(), c.legend) << c.hex;
        EXPECT_EQ(key->IsRecipe(), c.recipe) << c.hex;
        const int side = -(c.key + 1) * 100;
        EXPECT_EQ(key->GetRect(), TRect(side, side, side, side)) << c.hex;
        EXPECT_TRUE(key->Select(true).IsEmpty());
        EXPECT_EQ(Written(*key), c.rewritten ? c.rewritten : c.hex) << c.hex;
        EXPECT_EQ(Written(*Read(Written(*key))), Written(*key)) << c.hex;
        // Cut anywhere, the record is refused.
        const Bytes bytes = HexVector(c.hex);
        for (std::size_t n = 0; n < bytes.size(); ++n) {
            EFKeyElem cut(0, false);
            RecordReader in(bytes.data(), n);
            EXPECT_FALSE(cut.ReadRecord(in)) << c.hex << " cut at " << n;
        }
    }
}

TEST_F(EFKeyElemTest, UnconfiguredAndEmptyKeysAreNotWrittenAndLegendsLoseTheirTrailingBlanks)
{
    OpenProject(kNineCharPanel);
    EFKeyElem fresh(3, false);
    EXPECT_EQ(fresh.GetRect(), TRect(-400, -400, -400, -400));
    EXPECT_FALSE(fresh.IsConfigured());
    EXPECT_EQ(Written(fresh), "");
    // A Direct write of point 0 is unconfigured, legend or not.
    fresh.SetLegend("RUN");
    EXPECT_EQ(Written(fresh), "");

    EFKeyElem key(2, false);
    key.SetFunctionString({});
    EXPECT_TRUE(key.IsEmptyKey());
    EXPECT_EQ(Written(key), "");
    // An all-blank legend keeps one blank.
    key.SetLegend("    ");
    EXPECT_FALSE(key.IsEmptyKey());
    EXPECT_EQ(Written(key), "0D 00 02 20 20 20 20 20 20 20 20 20 00");
    // Read back it keeps that blank, and so is written again, not dropped.
    EXPECT_EQ(Read(Written(key))->GetLegend(), " ");
    EXPECT_EQ(Written(*Read(Written(key))), Written(key));
    key.SetLegend("AB  ");
    EXPECT_EQ(Written(key), "0D 00 02 41 42 20 20 20 20 20 20 20 00");
    key.SetLegend("ABCDEFGHIJKL");
    EXPECT_EQ(key.GetLegend(), "ABCDEFGHI");
    key.SetKeyNumber(7);
    EXPECT_EQ(key.GetRect(), TRect(-800, -800, -800, -800));
    EXPECT_EQ(Written(key), "0D 00 07 41 42 43 44 45 46 47 48 49 00");
    key.SetUnconfiguredOperation();
    EXPECT_EQ(Written(key), "");
}

TEST_F(EFKeyElemTest, ALongFunctionStringIsCutAndARecipeCodeIsDecodedInsideTheRecord)
{
    OpenProject(kFiveCharPanel);
    // 70 characters before the terminator: the first 65 are kept.
    std::string macro = "0D 00 01 41 20 20 20 20 20 20 20 20 1C 20";
    for (int i = 0; i < 68; ++i)
        macro += " 31";
    auto key = Read(macro + " 00");
    EXPECT_EQ(key->GetFunctionString().size(), TFkey::kMaxLength);
    // A recipe code running past the record's end fails the read.
    const Bytes cut = HexVector("0D 00 01 41 20 20 20 20 20 20 20 20 1C 28 05 00 00 00 00 00 00 00 02 00 07");
    EFKeyElem damaged(0, false);
    RecordReader in(cut.data(), cut.size());
    EXPECT_FALSE(damaged.ReadRecord(in));
}

TEST_F(EFKeyElemTest, TagsRecipeUseAndTheReport)
{
    OpenProject(kFiveCharPanel);
    auto key = Read("0D 00 02 52 55 4E 20 20 20 20 20 20 1C 1D 44 30 30 30 31 00");
    key->SetTag(0x8007);
    EXPECT_EQ(key->GetTag(), 0x8007);
    EXPECT_EQ(Written(*key), "0D 00 02 52 55 4E 20 20 20 20 20 20 1C 1D 44 30 30 30 37 00");

    auto recipe = Read("0D 00 04 41 20 20 20 20 20 20 20 20 1C 26 0C 00 00 00");
    EXPECT_EQ(recipe->GetTag(), 0);
    TIdCounter counter;
    recipe->CountRecipeUse(counter);
    ASSERT_EQ(counter.Pairs().size(), 1u);
    EXPECT_EQ(counter.Pairs()[0].id, 12);
    auto copy = recipe->Clone();
    EXPECT_EQ(Written(static_cast<EFKeyElem&>(*copy)), Written(*recipe));

    ReportLines lines;
    key->Describe(3, lines, 0);
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines[0], "3. Function Key: key number 2; legend RUN  ");
    EXPECT_EQ(lines.back(), "");
}

TEST_F(EFKeyElemTest, OlderRegisterAndBitPointsAreConvertedOnlyWhenTheEngineerAgrees)
{
    OpenProject(kFiveCharPanel);
    static int opened = 0;
    static int openedSets = 0;
    opened = openedSets = 0;
    RegisterElementSheet(EFKeyElem::kSheetKind, [](SizeRect&, TWindow*) { ++opened; });
    RegisterElementSheet(EFKeyElem::kKeySetSheetKind, [](SizeRect&, TWindow*) { ++openedSets; });
    ScriptedPrompts prompts;
    const std::string head = "0D 00 01 41 20 20 20 20 20 20 20 20 ";
    auto bit = Read(head + "1C 1D 42 30 30 31 30 00");
    prompts.Answer(IDNO);
    bit->Edit(nullptr);
    EXPECT_EQ(opened, 0);
    EXPECT_EQ(Written(*bit), head + "1C 1D 42 30 30 31 30 00");
    prompts.Answer(IDYES);
    bit->Edit(nullptr);
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(Written(*bit), head + "1C 1D 44 30 30 30 31 00");
    // A macro is never asked about; a key of a key set opens the set's dialog.
    Read(head + "1C 20 31 32 00", true)->Edit(nullptr);
    EXPECT_EQ(openedSets, 1);
    EXPECT_EQ(prompts.Shown().size(), 2u);
    RegisterElementSheet(EFKeyElem::kSheetKind, nullptr);
    RegisterElementSheet(EFKeyElem::kKeySetSheetKind, nullptr);
}

TEST_F(EFKeyElemTest, KeySetsAndPageKeysComeBackThroughTheStoredRecords)
{
    OpenProject(kFiveCharPanel);
    const std::string keys[] = {
        "0D 00 02 41 42 20 20 20 20 20 20 20 1C 29 35 00",
        "0D 00 04 41 20 20 20 20 20 20 20 20 1C 26 0C 00 00 00",
    };
    for (std::uint32_t set = 111; set <= 114; ++set) {
        SizeRectManager manager(nullptr, false);
        manager.LoadPage(SizeRectManager::kKeySetMode, set);
        for (const std::string& hex : keys)
            manager.GetElements().Add(Read(hex, true));
        // An unconfigured key is left out of the record.
        manager.GetElements().Add(std::make_unique<EFKeyElem>(5, true));
        manager.SetModified();
        ASSERT_TRUE(manager.SavePage(SizeRectManager::kKeySetMode, set));
        const std::string stored = StoredSystem(set);
        EXPECT_EQ(stored, Join({Hex(Bytes{static_cast<std::uint8_t>(set), 0}), keys[0], keys[1], "00"}));

        SizeRectManager again(nullptr, false);
        EXPECT_EQ(again.LoadPage(SizeRectManager::kKeySetMode, set), set);
        EXPECT_EQ(again.GetFunctionKeyLegend(2), "AB   ");
        ASSERT_NE(again.FindFunctionKey(4), nullptr);
        EXPECT_TRUE(static_cast<EFKeyElem*>(again.FindFunctionKey(4))->IsKeySet());
        EXPECT_EQ(again.FindFunctionKey(5), nullptr);
        again.SetModified();
        ASSERT_TRUE(again.SavePage(SizeRectManager::kKeySetMode, set));
        EXPECT_EQ(StoredSystem(set), stored);
    }
}

}  // namespace
