// Dialogs opened from other dialogs, with the page editor open beside them:
// when the inner one closes, the one it was opened from is in front again,
// with the focus on the control that opened it, so Enter and the keys work
// at once, and nothing has to be fetched from the Window menu.

#include "plintvlr/dataelements/ui/tests/data_element_window_fixture.h"

#include "plintvlr/dataelements/efkey_elem.h"
#include "plintvlr/dataelements/touch_elem.h"
#include "plintvlr/dataelements/ui/edit_touch_dlg.h"
#include "plintvlr/dataelements/ui/embedded_blocks_dlg.h"
#include "plintvlr/dataelements/ui/sys_key_dlg.h"
#include "plintvlr/dataelements/ecb_elem.h"
#include "plintvlr/shell/comms_block_browser.h"
#include "plintvlr/shell/frame_commands.h"
#include "plintvlr/tables/recipe_groups.h"
#include "plintvlr/tables/ui/recipe_group_dlg.h"
#include "plintvlr/tables/ui/recipe_op_dlg.h"
#include "platform/ui/window_api.h"

#include <gtest/gtest.h>

namespace {

class NestedDialogsTest : public DataElementWindowFixture {
protected:
    void TearDown() override
    {
        SetCommsBlockBrowserHooks({});
        SetProjectRecipeList(nullptr);
        DataElementWindowFixture::TearDown();
    }

    TMDIClient& Client() { return *EditorFake().client; }

    // A window of the client standing for the graphic page editor, active
    // before the dialogs open, as when the engineer works on a page.
    TMDIChild& OpenEditorWindow()
    {
        auto* editor = new TMDIChild(Client(), "Graphic Page Editor");
        editor->Create();
        driver.ProcessEvents();
        Client().SendMessage(WM_MDIACTIVATE, reinterpret_cast<WPARAM>(editor->GetHandle()));
        driver.ProcessEvents();
        return *editor;
    }

    TWindow* Active() { return Client().GetActiveMDIChild(); }

    TRecipeArray recipes;
};

TEST_F(NestedDialogsTest, TheKeySetDialogIsInFrontAgainAfterAKeysDialogCloses)
{
    OpenTagCanvas(kTouchCellPanel);
    OpenEditorWindow();
    auto* sets = new PVSysKeyDlg(&Client());
    sets->Create();
    driver.ProcessEvents();
    ASSERT_EQ(Active(), sets->GetHost());

    for (int button : {822, 841}) {
        SCOPED_TRACE(button);
        driver.Click(*sets, button);
        auto* key = OpenDialog<FKeyEditDialog>(button == 822 ? "System Wide Function Key: 6" : "Graphic Task Key: 1");
        ASSERT_NE(key, nullptr);
        EXPECT_EQ(Active(), key->GetHost());
        driver.SelectComboItem(*key, IDC_OP_LIST, "Toggle");
        driver.SelectComboItem(*key, IDC_OP_TAG, "DOOR");
        driver.Click(*key, IDC_OP_OK);
        driver.ProcessEvents();
        ASSERT_EQ(CountDialogs<FKeyEditDialog>(), 0);
        EXPECT_EQ(Active(), sets->GetHost()) << "not behind the page editor";
        EXPECT_EQ(GetFocus(), sets->GetDlgItem(button)) << "the focus on the key's button";
    }
    driver.Click(*sets, IDCANCEL);
}

TEST_F(NestedDialogsTest, TheTouchRegionDialogGetsTheFocusBackFromTheRecipeOperation)
{
    OpenTagCanvas(kTouchCellPanel);
    OpenEditorWindow();
    SetProjectRecipeList(&recipes);
    TRecipeGroup mix("Mix");
    mix.AddTag(kTagLevel);
    ASSERT_EQ(recipes.Add(mix), 1);
    RegisterRecipeGroupEditor();

    auto element = std::make_unique<TouchElem>();
    auto& region = *static_cast<TouchElem*>(Model().GetElements().Add(std::move(element)));
    region.Edit(&Client());
    auto* touch = OpenDialog<TEditTouchDlg>("Touch Region Operation");
    ASSERT_NE(touch, nullptr);
    driver.SelectComboItem(*touch, IDC_OP_LIST, "Recipe Load/Transfer");

    // Cancelled and finished with OK alike.
    for (int end : {IDCANCEL, IDC_RO_OK}) {
        SCOPED_TRACE(end);
        driver.Click(*touch, IDC_OP_RECIPE);
        auto* recipe = OpenDialog<TRecipeOpDlg>("Recipe Operation");
        ASSERT_NE(recipe, nullptr);
        driver.Click(*recipe, IDC_RO_LOAD);
        driver.Type(*recipe, IDC_RO_FIRST_VALUE, "15");
        driver.Click(*recipe, end);
        driver.ProcessEvents();
        ASSERT_EQ(OpenDialog<TRecipeOpDlg>("Recipe Operation"), nullptr);
        EXPECT_EQ(Active(), touch->GetHost());
        EXPECT_EQ(GetFocus(), touch->GetDlgItem(IDC_OP_RECIPE));
    }
    // The keys act at once: Enter presses the button with the focus again.
    driver.PressKey(VK_RETURN);
    auto* again = OpenDialog<TRecipeOpDlg>("Recipe Operation");
    ASSERT_NE(again, nullptr);
    driver.Click(*again, IDCANCEL);
    driver.ProcessEvents();
    driver.Click(*touch, IDCANCEL);
}

TEST_F(NestedDialogsTest, TheEmbeddedBlocksDialogIsInFrontAgainAfterTheBrowserCloses)
{
    OpenTagCanvas(kTouchCellPanel);
    StorePage(1, Join({"01 00", records::kLine, "00"}));
    Model().LoadPage(SizeRectManager::kPageMode, 1);
    OpenEditorWindow();
    // A browser window of the client, as the comms block editor opens it.
    TMDIChild* browser = nullptr;
    SetCommsBlockBrowserHooks({[&](TMDIClient& client) {
                                   browser = new TMDIChild(client, "Comms Block Browser");
                                   browser->Create();
                               },
                               [&] {}});
    CanvasWindow().SendMessage(WM_COMMAND, CM_EMBEDCOMMS, 0);
    driver.ProcessEvents();
    editdtypeelDlg* dialog = editdtypeelDlg::Open();
    ASSERT_NE(dialog, nullptr);
    ASSERT_EQ(Active(), dialog->GetHost());
    driver.Click(*dialog, IDC_EMBEDDED_BROWSE);
    driver.ProcessEvents();
    ASSERT_NE(browser, nullptr);
    EXPECT_EQ(Active(), browser);
    browser->Destroy(0);
    driver.ProcessEvents();
    EXPECT_EQ(Active(), dialog->GetHost());
    EXPECT_EQ(GetFocus(), dialog->GetDlgItem(IDC_EMBEDDED_BROWSE));
    driver.Click(*dialog, IDCANCEL);
}

}  // namespace
