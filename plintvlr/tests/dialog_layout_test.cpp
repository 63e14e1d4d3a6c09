// Every dialog template of the configuration program laid out offscreen in
// its own font: each control's text fits its rectangle, every edit has room
// for its text beside the arrows aligned to it, and nothing touches the
// lines or the title of the group box it lies in.

#include "plintvlr/comms/ui/comms_block_browser.h"
#include "plintvlr/comms/ui/comms_block_dlg.h"
#include "plintvlr/comms/ui/protocol_sheet.h"
#include "plintvlr/dataelements/ui/edit_msg_elem_dlg.h"
#include "plintvlr/dataelements/ui/edit_push_dlg.h"
#include "plintvlr/dataelements/ui/function_key_dlg.h"
#include "plintvlr/dataelements/ui/macro_keypads.h"
#include "plintvlr/dataelements/ui/register_data_elements.h"
#include "plintvlr/dataelements/ui/sys_key_dlg.h"
#include "plintvlr/elements/ui/bmppick_dlg.h"
#include "plintvlr/elements/ui/edit_bmp_sheet.h"
#include "plintvlr/elements/ui/element_page_templates.h"
#include "plintvlr/elements/ui/font_dialog.h"
#include "plintvlr/elements/ui/text_sheets.h"
#include "plintvlr/pageedit/ui/convert_dlg.h"
#include "plintvlr/pageedit/ui/grid_dialog.h"
#include "plintvlr/pageedit/ui/page_browser.h"
#include "plintvlr/pageedit/ui/zorder_dlg.h"
#include "plintvlr/shell/about_box.h"
#include "plintvlr/shell/dangling_elements_dlg.h"
#include "plintvlr/shell/preferences_dlg.h"
#include "plintvlr/shell/project_dialogs.h"
#include "plintvlr/tables/ui/editmsg_dlg.h"
#include "plintvlr/db/quellstor.h"
#include "platform/tests/scoped_env.h"
#include "platform/ui/dialog_template.h"
#include "platform/ui/testing/test_driver.h"

#include <gtest/gtest.h>

namespace {

void RegisterEveryTemplate()
{
    RegisterProjectDialogTemplates();
    RegisterAboutBoxTemplate();
    RegisterDanglingTemplate();
    RegisterPreferencesTemplate();
    RegisterElementPageTemplates();
    RegisterTextPageTemplates();
    RegisterBitmapSheetTemplates();
    RegisterBitmapPickerResources();
    RegisterFontDialogTemplate();
    RegisterGridDialogTemplate();
    RegisterBrowserTemplate();
    RegisterZOrderResources();
    RegisterConvertTagsTemplate();
    RegisterProtocolSheetTemplates();
    RegisterMessageTableTemplates();
    RegisterCommsBlockTemplates();
    RegisterCommsBlockBrowserTemplate();
    RegisterMessageSheetTemplates();
    RegisterFunctionKeyDialog();
    RegisterSystemKeysDialog();
    RegisterMacroKeypads();
    RegisterPushButtonDialog();
    RegisterDataElementDialogs();
}

TEST(DialogLayout, EveryTemplatesTextFitsItsControlsAndClearsItsGroupFrames)
{
    RegisterEveryTemplate();
    const std::vector<TResId> templates = RegisteredDialogTemplates();
    EXPECT_GE(templates.size(), 20u) << "the program's templates were registered";
    std::vector<std::string> faults;
    for (const TResId& id : templates) {
        for (std::string& fault : TTestDriver::TemplateLayoutFaults(id))
            faults.push_back(std::move(fault));
    }
    EXPECT_EQ(faults, std::vector<std::string>{});
}

// The keypads as the program opens them, for every panel model that has
// one, in the program's font and framed as a desktop frames them (once
// shown): every control inside the window, every label and key whole, when
// a keypad first opens (beside its owner) and when it opens again (where it
// was left).
TEST(DialogLayout, EveryKeypadAsOpenedHasItsControlsInsideAndItsTextsWhole)
{
    RegisterEveryTemplate();
    TTestDriver driver;
    driver.FrameLikeADesktop();
    TWindow owner(nullptr, "owner");
    ASSERT_TRUE(owner.Create());
    std::vector<std::string> faults;
    std::string name;
    int opened = 0;
    int lastWithKeypad = -1;
    const auto check = [&](TDialog& keypad) {
        ++opened;
        for (std::string& fault : TTestDriver::WindowLayoutFaults(keypad))
            faults.push_back(name + ": " + fault);
        keypad.CloseWindow(IDCANCEL);
    };
    for (int type = 0; type < 64; ++type) {
        const Quellstor model(type);
        if (model.GetModelName().empty())
            continue;
        // Each model's keypad has no place kept before it first opens.
        TempFolder profile;
        ScopedEnv profileDir("PLV_PROFILE_DIR", profile.Path().c_str());
        for (const char* when : {" first opened", " opened again"}) {
            name = model.GetModelName() + when;
            // A model without a keypad opens none: its script waits for the next.
            if (driver.PendingAnswers() == 0)
                driver.OnNextDialog(check);
            const int before = opened;
            model.ShowKeypadDialog(owner.GetHandle(), false);
            if (opened == before)
                break;
            lastWithKeypad = type;
        }
    }
    ASSERT_GE(lastWithKeypad, 0);
    if (driver.PendingAnswers() > 0)
        Quellstor(lastWithKeypad).ShowKeypadDialog(owner.GetHandle(), false);
    EXPECT_GE(opened, 4) << "the panel keypad and the text panel keypad were opened, each twice";
    EXPECT_EQ(faults, std::vector<std::string>{});
}

// Every dialog and every page of a sheet: Alt and each letter a control
// marks reaches that control (a label's the field after it), not another
// control nor a menu behind the dialog.
TEST(DialogLayout, EveryTemplatesLettersReachTheirControls)
{
    RegisterEveryTemplate();
    TTestDriver driver;
    std::vector<std::string> faults;
    for (const TResId& id : RegisteredDialogTemplates()) {
        for (std::string& fault : driver.TemplateMnemonicFaults(id))
            faults.push_back(std::move(fault));
    }
    EXPECT_EQ(faults, std::vector<std::string>{});
}

}  // namespace
