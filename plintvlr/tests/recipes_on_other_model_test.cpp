// A project whose keys load recipes, copied with Save As for a model that
// runs none: Save As says what the copy holds that the model cannot run
// before it makes it, and the copy's transfer is refused naming the keys,
// so that the panel is never sent operations it would take for others.

#include "plintvlr/registrations.h"
#include "plintvlr/tests/page_session.h"

#include "plintvlr/dataelements/efkey_elem.h"
#include "plintvlr/db/quellstor.h"
#include "plintvlr/pageedit/page_record.h"
#include "plintvlr/shell/frame_commands.h"
#include "plintvlr/shell/project_dialogs.h"
#include "plintvlr/tables/recipe_groups.h"

#include <filesystem>
#include <string>
#include <vector>

namespace {

constexpr int kTextModelWithRecipes = 15;
constexpr int kTextModelWithout = 21;

class RecipesOnOtherModel : public PageSession {
protected:
    // A text project with recipe group "Dose" of LEVEL and TEMP, whose page
    // 3 key F2 loads it (page 3: the page editor shows page 1).
    void MakeProject()
    {
        MakeLastProject("DOSE", kTextModelWithRecipes);
        {
            adatabase& db = _QSglobals.NewDatabase();
            ASSERT_EQ(db.OpenProject("DOSE"), 1);
            ASSERT_NO_FATAL_FAILURE(GiveBothChannelsAProtocol(db));
            ASSERT_TRUE(AddFixtureTags(db));
            TRecipeGroup dose("Dose");
            dose.SetNumber(1);
            dose.AddTag(kTagLevel);
            dose.AddTag(kTagTemp);
            ASSERT_EQ(dose.Write(db), 0);
            db.Close();
            _QSglobals.NewDatabase();
        }
        RegisterProgram();
        Start();
        SizeRectArray keys;
        auto key = std::make_unique<EFKeyElem>(2, false);
        key->GetRecipeOp().SetGroup(GetProjectRecipeList()->FindByNumber(1));
        key->GetRecipeOp().SetLoad(true);
        key->SetRecipeFlag(true);
        keys.Add(std::move(key));
        PageRecord::Contents contents;
        contents.elements = &keys;
        std::vector<std::uint8_t> page;
        TIdCounter usage;
        ASSERT_TRUE(PageRecord::Build(3, contents, page, usage));
        ASSERT_EQ(_QSglobals.GetDatabase().PutPage(3, page.data(), static_cast<std::uint16_t>(page.size())), 0);
    }
    // Save As under the name for the model, the question answered.
    void SaveAs(const std::string& name, int answer)
    {
        driver.OnNextDialog([&](TDialog& dialog) {
            driver.SelectComboItem(dialog, IDC_PROJECT_LIST, Quellstor(kTextModelWithout).GetModelName());
            driver.Control(dialog, IDC_PROJECT_NAME)->SetWindowText("");
            driver.Type(dialog, IDC_PROJECT_NAME, name);
            driver.Click(dialog, IDOK);
            if (dialog.IsExecuting())
                driver.Click(dialog, IDCANCEL);
        });
        driver.AnswerMessageBox(answer);
        ASSERT_TRUE(driver.ChooseMenuItem(Frame(), CM_SAVEPROJECTAS));
        driver.ProcessEvents();
    }
};

TEST_F(RecipesOnOtherModel, SaveAsSaysWhatTheModelCannotRunAndTheCopysTransferIsRefused)
{
    ASSERT_NO_FATAL_FAILURE(MakeProject());
    const auto& boxes = driver.MessageBoxes();
    const std::string held = "    Recipe group 1 \"Dose\"\n    Page 3: function key\n";

    ASSERT_NO_FATAL_FAILURE(SaveAs("NOCOPY", IDNO));
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text.rfind(Quellstor(kTextModelWithout).GetModelName() +
                                      " runs no recipes, and this project holds:\n" + held,
                                  0),
              0u)
        << boxes[0].text;
    EXPECT_EQ(boxes[0].flags & MB_TYPEMASK, static_cast<UINT>(MB_YESNO));
    EXPECT_FALSE(std::filesystem::exists(adatabase::ProjectFolderFor("NOCOPY"))) << "No makes no copy";

    ASSERT_NO_FATAL_FAILURE(SaveAs("PACOPY", IDYES));
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_TRUE(std::filesystem::exists(adatabase::ProjectFolderFor("PACOPY") + "/dtb-08.db3"));
    EXPECT_EQ(_QSglobals.GetDatabase().GetName(), "DOSE") << "the project stays open";

    // The copy, opened: its transfer names the key and makes no database file.
    End();
    SetProfile("DATABASE", "DatabaseName", "PACOPY");
    Start();
    ASSERT_EQ(_QSglobals.GetDatabase().GetPanelType(), kTextModelWithout);
    driver.AnswerMessageBox(IDOK);
    ASSERT_TRUE(driver.ChooseMenuItem(Frame(), CM_TRANSFER));
    ASSERT_EQ(boxes.size(), 3u);
    EXPECT_EQ(boxes[2].text, Quellstor(kTextModelWithout).GetModelName() +
                                 " runs no recipes, and these operations load or transfer one:\n"
                                 "    Page 3: function key\nGive them another operation, then transfer again.");
    EXPECT_FALSE(std::filesystem::exists(adatabase::ProjectFolderFor("PACOPY") + "/PACOPY.DTB"));
    End();
}

}  // namespace
