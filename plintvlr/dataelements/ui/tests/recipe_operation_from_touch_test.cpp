// "Configure Recipe" of a touch region's operation dialog opens the recipe
// operation dialog over it, as the program registers it: the operation
// dialog waits, disabled, and the recipe operation set there is what the
// region stores.

#include "plintvlr/dataelements/ui/tests/data_element_window_fixture.h"

#include "plintvlr/dataelements/touch_elem.h"
#include "plintvlr/dataelements/ui/edit_touch_dlg.h"
#include "plintvlr/tables/recipe_groups.h"
#include "plintvlr/tables/ui/recipe_group_dlg.h"
#include "plintvlr/tables/ui/recipe_op_dlg.h"

#include <gtest/gtest.h>

namespace {

// Reads a touch region from a record, opens its operation dialog, switches it to "Recipe
// Load/Transfer" and opens the recipe operation dialog from it. The recipe group "Mix" is added to
// a member list, which the project is pointed at before any dialog opens and which TearDown
// unhooks. The test checks that the touch dialog stays disabled while the recipe dialog is open
// and enabled after its OK. After the touch dialog's OK, the region writes the same head followed
// by its recipe operation.
const std::string kHead = "09 00 00 01 01 00 00 00 22 00 27 13 ";

class RecipeFromTouchTest : public DataElementWindowFixture {
protected:
    void TearDown() override
    {
        // The fixture's teardown runs first; then the project's pointer to `recipes`, a member
        // that dies with the test, is cleared.
        DataElementWindowFixture::TearDown();
        SetProjectRecipeList(nullptr);
    }

    TRecipeArray recipes;
};

TEST_F(RecipeFromTouchTest, ConfigureRecipeOpensTheRecipeOperationAndTheRegionStoresIt)
{
    OpenTagCanvas(kTouchCellPanel);
    SetProjectRecipeList(&recipes);
    TRecipeGroup mix("Mix");
    mix.AddTag(kTagLevel);
    mix.AddTag(kTagDoor);
    // The first group added gets number 1, the number FindByNumber(1) looks up below.
    ASSERT_EQ(recipes.Add(mix), 1);
    RegisterRecipeGroupEditor();

    // The record read here and the one expected at the end share kHead and differ only in their
    // tails.
    const Bytes bytes = HexVector(kHead + "1C 1E 41 30 30 30 31 00");
    auto element = std::make_unique<TouchElem>();
    RecordReader in(bytes.data(), bytes.size());
    ASSERT_TRUE(element->ReadRecord(in));
    auto& region = *static_cast<TouchElem*>(Model().GetElements().Add(std::move(element)));
    region.Edit(EditorFake().client);
    auto* touch = OpenDialog<TEditTouchDlg>("Touch Region Operation");
    ASSERT_NE(touch, nullptr);
    driver.SelectComboItem(*touch, IDC_OP_LIST, "Recipe Load/Transfer");
    driver.Click(*touch, IDC_OP_RECIPE);

    auto* recipe = OpenDialog<TRecipeOpDlg>("Recipe Operation");
    ASSERT_NE(recipe, nullptr);
    EXPECT_FALSE(touch->GetHost()->IsWindowEnabled());
    EXPECT_EQ(recipe->GetDlgItemText(IDC_RO_RECIPE), "Mix");
    EXPECT_EQ(recipes.FindByNumber(1)->GetUseCount(), 1) << "the dialog's copy; the region's has no group yet";
    driver.Click(*recipe, IDC_RO_LOAD);
    driver.Type(*recipe, IDC_RO_FIRST_VALUE, "15");
    // The field whose id follows IDC_RO_FIRST_VALUE.
    driver.Type(*recipe, IDC_RO_FIRST_VALUE + 1, "1");
    driver.Click(*recipe, IDC_RO_OK);
    driver.ProcessEvents();
    EXPECT_EQ(OpenDialog<TRecipeOpDlg>("Recipe Operation"), nullptr);
    EXPECT_TRUE(touch->GetHost()->IsWindowEnabled());
    EXPECT_EQ(recipes.FindByNumber(1)->GetUseCount(), 1) << "now the region's operation's";

    driver.Click(*touch, IDC_OP_OK);
    driver.ProcessEvents();
    // The region now holds a recipe operation, so its written tail differs from the one read in.
    EXPECT_TRUE(region.IsRecipe());
    EXPECT_EQ(WrittenBy([&](RecordWriter& out) { region.WriteRecord(out); }),
              kHead + "1C 26 01 00 03 00 0F 00 01");
}

}  // namespace
