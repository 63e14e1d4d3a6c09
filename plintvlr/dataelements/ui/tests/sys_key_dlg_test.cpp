// The key-set dialog driven as an engineer drives it: the buttons show the
// sets' legends, a button opens its own key (also when clicked without the
// focus), the key's dialog names the set, OK stores all four sets and lets
// the page editor read its keys again, Cancel stores nothing.

#include "plintvlr/dataelements/ui/tests/data_element_window_fixture.h"

#include "plintvlr/dataelements/efkey_elem.h"
#include "plintvlr/dataelements/ui/sys_key_dlg.h"
#include "plintvlr/pageedit/size_rect_manager.h"
#include "plintvlr/shell/command_registry.h"
#include "plintvlr/shell/frame_commands.h"
#include "platform/ui/window_api.h"

#include <gtest/gtest.h>

namespace {

const std::string kGraphicRun = "70 00 0D 00 02 52 55 4E 20 20 20 20 20 20 1C 1D 44 30 30 30 31 00 00";

class SystemKeysTest : public DataElementWindowFixture {
protected:
    PVSysKeyDlg& OpenSets()
    {
        auto* dialog = new PVSysKeyDlg(EditorFake().client);
        dialog->Create();
        driver.ProcessEvents();
        EXPECT_EQ(PVSysKeyDlg::GetOpen(), dialog);
        return *dialog;
    }
    // A click that leaves the focus where it is, as a mnemonic gives it.
    void ClickWithoutFocus(PVSysKeyDlg& dialog, int id)
    {
        dialog.SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), HandleToLParam(dialog.GetDlgItem(id)));
        driver.ProcessEvents();
    }
    void TypeLabel(TWindow& dialog, const char* text)
    {
        driver.Click(dialog, IDC_KEY_LABEL);
        driver.TypeKeys(text);
    }
};

TEST_F(SystemKeysTest, ButtonsOpenTheirOwnKeyAndOkStoresAllFourSets)
{
    OpenTagCanvas(kTouchCellPanel);
    StoreSystem(112, kGraphicRun);
    PVSysKeyDlg& sets = OpenSets();
    EXPECT_TRUE(FindFrameCommand(CM_SYSTEMKEYS) != nullptr);
    // Type 14 reads five characters of a legend.
    EXPECT_EQ(sets.GetDlgItemText(842), "RUN  ");
    EXPECT_EQ(sets.GetDlgItemText(817), "");
    Screenshot(*sets.GetHost(), "system_keys");

    // The focus on 817; 822 is key 6 of the system wide keys.
    ::SetFocus(sets.GetDlgItem(817));
    ClickWithoutFocus(sets, 822);
    auto* key = OpenDialog<FKeyEditDialog>("System Wide Function Key: 6");
    ASSERT_NE(key, nullptr);
    EXPECT_FALSE(sets.GetHost()->IsWindowEnabled());
    driver.SelectComboItem(*key, IDC_OP_LIST, "Toggle");
    driver.SelectComboItem(*key, IDC_OP_TAG, "DOOR");
    TypeLabel(*key, "STOP");
    Screenshot(*key->GetHost(), "system_keys_key");
    driver.Click(*key, IDC_OP_OK);
    driver.ProcessEvents();
    EXPECT_EQ(CountDialogs<FKeyEditDialog>(), 0);
    EXPECT_TRUE(sets.GetHost()->IsWindowEnabled());
    EXPECT_EQ(sets.GetDlgItemText(822), "STOP");
    // Nothing is stored before OK.
    EXPECT_EQ(StoredSystem(111), "(none)");

    // 889 is key 1 of the overview task keys; cancelled, it stays out.
    ClickWithoutFocus(sets, 889);
    auto* overview = OpenDialog<FKeyEditDialog>("Overview Task Key: 1");
    ASSERT_NE(overview, nullptr);
    driver.Click(*overview, IDCANCEL);
    driver.ProcessEvents();
    EXPECT_EQ(sets.GetSet(3).FindFunctionKey(1), nullptr);

    const int reloads = EditorFake().keyReloads;
    driver.Click(sets, IDOK);
    driver.ProcessEvents();
    EXPECT_EQ(PVSysKeyDlg::GetOpen(), nullptr);
    EXPECT_EQ(StoredSystem(111), "6F 00 0D 00 06 53 54 4F 50 20 20 20 20 20 1C 1D 44 30 30 30 31 00 00");
    EXPECT_EQ(StoredSystem(112), kGraphicRun);
    EXPECT_EQ(StoredSystem(113), "71 00 00");
    EXPECT_EQ(StoredSystem(114), "72 00 00");
    EXPECT_EQ(EditorFake().keyReloads, reloads + 1);
}

TEST_F(SystemKeysTest, CancelLeavesTheRecordsAndDeleteTakesAKeyOutOfItsSet)
{
    OpenTagCanvas(kTouchCellPanel);
    StoreSystem(112, kGraphicRun);
    PVSysKeyDlg& sets = OpenSets();
    driver.Click(sets, 842);
    auto* key = OpenDialog<FKeyEditDialog>("Graphic Task Key: 2");
    ASSERT_NE(key, nullptr);
    prompts_.Answer(IDYES);
    driver.Click(*key, IDC_KEY_DELETE);
    driver.ProcessEvents();
    ASSERT_EQ(prompts_.Shown().size(), 1u);
    EXPECT_EQ(prompts_.Shown()[0].text, "Remove current key?");
    EXPECT_EQ(sets.GetSet(1).FindFunctionKey(2), nullptr);
    EXPECT_EQ(sets.GetDlgItemText(842), "");

    driver.Click(sets, IDCANCEL);
    driver.ProcessEvents();
    EXPECT_EQ(PVSysKeyDlg::GetOpen(), nullptr);
    EXPECT_EQ(StoredSystem(111), "(none)");
    EXPECT_EQ(StoredSystem(112), kGraphicRun);
    EXPECT_EQ(EditorFake().keyReloads, 0);
}

TEST_F(SystemKeysTest, AKeyStaysInItsSetWhileItsDialogCanStillReachIt)
{
    OpenTagCanvas(kTouchCellPanel);
    StoreSystem(112, kGraphicRun);
    PVSysKeyDlg& sets = OpenSets();
    EFKeyElem* key = static_cast<EFKeyElem*>(sets.GetSet(1).FindFunctionKey(2));
    ASSERT_NE(key, nullptr);
    const std::string before = WrittenBy([&](RecordWriter& out) { key->WriteRecord(out); });
    const auto typePage = [&](TWindow& dialog, const char* text) {
        driver.Focus(dialog, IDC_OP_PAGE);
        driver.PressKey('A', MK_CONTROL);
        driver.PressKey(VK_DELETE);
        driver.TypeKeys(text);
    };
    const auto clearLabel = [&](TWindow& dialog) {
        driver.Focus(dialog, IDC_KEY_LABEL);
        driver.PressKey('A', MK_CONTROL);
        driver.PressKey(VK_DELETE);
    };

    // Refused on Goto, then Macro with no legend, then Cancel: the key of
    // the opening, still in its set.
    driver.Click(sets, 842);
    auto* dialog = OpenDialog<FKeyEditDialog>("Graphic Task Key: 2");
    ASSERT_NE(dialog, nullptr);
    driver.SelectComboItem(*dialog, IDC_OP_LIST, "Goto");
    typePage(*dialog, "999");
    clearLabel(*dialog);
    driver.Click(*dialog, IDC_OP_OK);
    driver.ProcessEvents();
    ASSERT_EQ(prompts_.Shown().size(), 1u);
    EXPECT_EQ(GetFocus(), dialog->GetDlgItem(IDC_OP_PAGE));
    ASSERT_EQ(sets.GetSet(1).FindFunctionKey(2), key);
    driver.SelectComboItem(*dialog, IDC_OP_LIST, "Macro");
    driver.Click(*dialog, IDCANCEL);
    driver.ProcessEvents();
    EXPECT_EQ(CountDialogs<FKeyEditDialog>(), 0);
    ASSERT_EQ(sets.GetSet(1).FindFunctionKey(2), key);
    EXPECT_EQ(WrittenBy([&](RecordWriter& out) { key->WriteRecord(out); }), before);
    EXPECT_EQ(sets.GetDlgItemText(842), "RUN  ");

    // The page behind a Macro is not judged: the empty key leaves its set
    // as the dialog closes.
    driver.Click(sets, 842);
    dialog = OpenDialog<FKeyEditDialog>("Graphic Task Key: 2");
    ASSERT_NE(dialog, nullptr);
    driver.SelectComboItem(*dialog, IDC_OP_LIST, "Goto");
    typePage(*dialog, "999");
    driver.SelectComboItem(*dialog, IDC_OP_LIST, "Macro");
    clearLabel(*dialog);
    driver.Click(*dialog, IDC_OP_OK);
    driver.ProcessEvents();
    EXPECT_EQ(prompts_.Shown().size(), 1u);
    EXPECT_EQ(CountDialogs<FKeyEditDialog>(), 0);
    EXPECT_EQ(sets.GetSet(1).FindFunctionKey(2), nullptr);
    driver.Click(sets, IDCANCEL);
    driver.ProcessEvents();
}

// At the keyboard alone: each key's name over its button, Tab from row to
// row and the arrows along a row, Enter opens the key with the focus, a
// tick's letter leads into its field, and OK is a letter away.
TEST_F(SystemKeysTest, TheKeysAreNamedAndOkIsWithinReachOfTheKeyboard)
{
    OpenTagCanvas(kTouchCellPanel);
    StoreSystem(112, kGraphicRun);
    PVSysKeyDlg& sets = OpenSets();
    for (int set = 0; set < kKeySetCount; ++set) {
        for (int key = 1; key <= kKeysPerSet; ++key)
            EXPECT_EQ(sets.GetDlgItemText(KeyNameId(set, key)), "F" + std::to_string(key));
    }
    EXPECT_EQ(sets.GetDlgItemText(842), "RUN  ") << "the buttons show the legends";
    EXPECT_EQ(driver.KeyboardFaults(sets), std::vector<std::string>{});
    Screenshot(*sets.GetHost(), "system_keys_named");

    driver.Focus(sets, 817);
    driver.PressKey(VK_TAB);
    EXPECT_EQ(GetFocus(), sets.GetDlgItem(841)) << "Tab goes to the next set, not " << GetDlgCtrlID(GetFocus());
    driver.PressKey(VK_RIGHT);
    driver.PressKey(VK_RIGHT);
    EXPECT_EQ(GetFocus(), sets.GetDlgItem(843)) << "the arrows go along the set";
    driver.PressKey(VK_RETURN);
    auto* key = OpenDialog<FKeyEditDialog>("Graphic Task Key: 3");
    ASSERT_NE(key, nullptr);
    // "&Value" ticked by its letter puts the focus in the value.
    driver.SelectComboItem(*key, IDC_OP_LIST, "Write");
    driver.SelectComboItem(*key, IDC_OP_TAG, "LEVEL");
    driver.Focus(*key, IDC_OP_LIST);
    driver.PressKey('V', MK_ALT);
    EXPECT_EQ(key->IsDlgButtonChecked(IDC_OP_VALUE_CHECK), BST_CHECKED);
    EXPECT_EQ(GetFocus(), key->GetDlgItem(IDC_OP_VALUE));
    driver.TypeKeys("7");
    TypeLabel(*key, "FILL");
    driver.PressKey('O', MK_ALT);
    driver.ProcessEvents();
    EXPECT_EQ(CountDialogs<FKeyEditDialog>(), 0) << prompts_.Shown().size();
    EXPECT_EQ(sets.GetDlgItemText(843), "FILL");
    // Back in the sets, Alt+O is their OK.
    ::SetFocus(sets.GetDlgItem(843));
    driver.ProcessEvents();
    driver.PressKey('O', MK_ALT);
    driver.ProcessEvents();
    EXPECT_EQ(PVSysKeyDlg::GetOpen(), nullptr);
    EXPECT_NE(StoredSystem(112).find("46 49 4C 4C"), std::string::npos) << StoredSystem(112);
}

TEST_F(SystemKeysTest, TheTemplateLaysOutCleanly)
{
    OpenTagCanvas(kTouchCellPanel);
    OpenSets();
    EXPECT_EQ(TTestDriver::TemplateLayoutFaults(IDD_SYSTEM_KEYS), std::vector<std::string>{});
}

}  // namespace
