// "Function Key" driven as an engineer drives it: a page key given a legend
// and an operation from the page's key bar, Cancel and the close box giving
// back the key of the opening, keys that end with nothing to store taken
// off the page, Delete and Cancel closing at once whatever the fields hold,
// and a standalone key run modally over its creator with its "Configured" /
// "Default" status.

#include "plintvlr/dataelements/ui/tests/data_element_window_fixture.h"

#include "plintvlr/dataelements/efkey_elem.h"
#include "plintvlr/dataelements/ui/function_key_dlg.h"
#include "platform/ui/controls/combo_box.h"
#include "platform/ui/controls/edit.h"
#include "platform/ui/window_api.h"

#include <QWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <typeinfo>
#include <utility>
#include <vector>

namespace {

// A panel of the text family.
constexpr int kTextPanel = 15;

class FunctionKeyDialogTest : public DataElementWindowFixture {
protected:
    static std::string Stored(const EFKeyElem& key)
    {
        return WrittenBy([&](RecordWriter& out) { key.WriteRecord(out); });
    }
    EFKeyElem* Key(int number) { return static_cast<EFKeyElem*>(Model().FindFunctionKey(number)); }
    EFKeyElem& ReadKey(const std::string& hex)
    {
        const Bytes bytes = HexVector(hex);
        auto key = std::make_unique<EFKeyElem>(0, false);
        RecordReader in(bytes.data(), bytes.size());
        EXPECT_TRUE(key->ReadRecord(in));
        return *static_cast<EFKeyElem*>(Model().GetElements().Add(std::move(key)));
    }
    PVneweditfkeyDlg& Edit(int number)
    {
        Model().EditFunctionKey(number, false);
        auto* dialog = OpenDialog<PVneweditfkeyDlg>("Function Key: " + std::to_string(number));
        EXPECT_NE(dialog, nullptr);
        return *dialog;
    }
    void TypeLabel(PVneweditfkeyDlg& dialog, const char* text)
    {
        driver.Click(dialog, IDC_KEY_LABEL);
        driver.PressKey(VK_END);
        for (int i = 0; i < 9; ++i)
            driver.PressKey(VK_BACK);
        driver.TypeKeys(text);
    }
    static bool Shown(PVneweditfkeyDlg& dialog, int id) { return IsWindowVisible(dialog.GetDlgItem(id)); }
    void TypePage(PVneweditfkeyDlg& dialog, const char* text)
    {
        driver.Focus(dialog, IDC_OP_PAGE);
        driver.PressKey('A', MK_CONTROL);
        driver.PressKey(VK_DELETE);
        driver.TypeKeys(text);
    }
};

TEST_F(FunctionKeyDialogTest, APageKeyTakesItsLegendAndOperationAndTheKeyBarFollows)
{
    OpenTagCanvas(kTouchCellPanel);
    const int repaints = EditorFake().barRepaints;
    PVneweditfkeyDlg& dialog = Edit(2);
    EXPECT_TRUE(Shown(dialog, IDC_KEY_LABEL));
    EXPECT_TRUE(Shown(dialog, IDC_KEY_LABEL_TEXT));
    EXPECT_EQ(dialog.GetDlgItemText(IDC_OP_LIST), "Write");
    // Type 14 shows five characters of a legend.
    EXPECT_EQ(static_cast<TEdit*>(dialog.ChildWithId(IDC_KEY_LABEL))->GetLimitText(), 5u);

    driver.SelectComboItem(dialog, IDC_OP_LIST, "Toggle");
    driver.SelectComboItem(dialog, IDC_OP_TAG, "DOOR");
    TypeLabel(dialog, "RUNNING");
    EXPECT_EQ(dialog.GetDlgItemText(IDC_KEY_LABEL), "RUNNI");
    TypeLabel(dialog, "RUN");
    Screenshot(*dialog.GetHost(), "function_key");
    driver.Click(dialog, IDC_OP_OK);
    driver.ProcessEvents();

    EXPECT_EQ(CountDialogs<PVneweditfkeyDlg>(), 0);
    ASSERT_NE(Key(2), nullptr);
    EXPECT_EQ(Key(2)->GetLegend(), "RUN");
    EXPECT_EQ(Stored(*Key(2)), "0D 00 02 52 55 4E 20 20 20 20 20 20 1C 1D 44 30 30 30 31 00");
    EXPECT_EQ(Model().GetFunctionKeyLegend(2), "RUN");
    EXPECT_TRUE(Model().IsModified());
    EXPECT_GT(EditorFake().barRepaints, repaints);

    // Stored with the page and read back.
    ASSERT_TRUE(Model().SavePage(SizeRectManager::kPageMode, 1));
    SizeRectManager again(nullptr, false);
    again.LoadPage(SizeRectManager::kPageMode, 1);
    ASSERT_NE(again.FindFunctionKey(2), nullptr);
    // Type 14 reads the five characters it shows, blanks and all.
    EXPECT_EQ(again.GetFunctionKeyLegend(2), "RUN  ");
}

TEST_F(FunctionKeyDialogTest, CancelGivesBackTheKeyOfTheOpeningAndKeysLeftWithNothingToStoreGo)
{
    OpenTagCanvas(kTouchCellPanel);
    const std::string stored = "0D 00 03 53 54 41 52 54 20 20 20 20 1C 1D 44 30 30 30 31 00";
    EFKeyElem& key = ReadKey(stored);
    Model().SetModified(false);
    for (const bool closeBox : {false, true}) {
        PVneweditfkeyDlg& dialog = Edit(3);
        EXPECT_EQ(dialog.GetDlgItemText(IDC_KEY_LABEL), "START");
        driver.SelectComboItem(dialog, IDC_OP_LIST, "Goto");
        TypeLabel(dialog, "GO");
        if (closeBox)
            dialog.SendMessage(WM_CLOSE);
        else
            driver.Click(dialog, IDCANCEL);
        driver.ProcessEvents();
        EXPECT_EQ(CountDialogs<PVneweditfkeyDlg>(), 0);
        ASSERT_EQ(Key(3), &key);
        EXPECT_EQ(Stored(key), stored);
        EXPECT_FALSE(Model().IsModified());
    }

    // A key made from the key bar and cancelled holds nothing: it goes, and
    // leaves the page as unchanged as it found it.
    Edit(4);
    driver.Click(*OpenDialog<PVneweditfkeyDlg>("Function Key: 4"), IDCANCEL);
    driver.ProcessEvents();
    EXPECT_EQ(Key(4), nullptr);
    EXPECT_FALSE(Model().IsModified());

    // A write without its tag is refused: the dialog stays open and the
    // legend stays as it was; cancelled, the unconfigured key goes.
    PVneweditfkeyDlg& refused = Edit(6);
    TypeLabel(refused, "ABC");
    prompts_.Answer(IDOK);
    driver.Click(refused, IDC_OP_OK);
    driver.ProcessEvents();
    EXPECT_EQ(prompts_.Shown().size(), 1u);
    EXPECT_EQ(CountDialogs<PVneweditfkeyDlg>(), 1);
    ASSERT_NE(Key(6), nullptr);
    EXPECT_EQ(Key(6)->GetLegend(), "");
    driver.Click(refused, IDCANCEL);
    driver.ProcessEvents();
    EXPECT_EQ(Key(6), nullptr);
    EXPECT_EQ(Stored(key), stored);
}

TEST_F(FunctionKeyDialogTest, NoKeyIsTakenOffThePageWhileTheDialogCanStillReachIt)
{
    OpenTagCanvas(kTouchCellPanel);
    const std::string stored = "0D 00 03 53 54 41 52 54 20 20 20 20 1C 1D 44 30 30 30 31 00";
    EFKeyElem& key = ReadKey(stored);
    Model().SetModified(false);

    // A page refused while its Goto is chosen: nothing stored, the focus on
    // the page field, and Cancel gives back the key of the opening, even
    // after Macro and an emptied legend made it a key with nothing to store.
    PVneweditfkeyDlg& dialog = Edit(3);
    driver.SelectComboItem(dialog, IDC_OP_LIST, "Goto");
    TypePage(dialog, "999");
    TypeLabel(dialog, "");
    driver.Click(dialog, IDC_OP_OK);
    driver.ProcessEvents();
    ASSERT_EQ(prompts_.Shown().size(), 1u);
    EXPECT_EQ(prompts_.Shown()[0].text.rfind("Value must be between 1 and ", 0), 0u) << prompts_.Shown()[0].text;
    EXPECT_EQ(GetFocus(), dialog.GetDlgItem(IDC_OP_PAGE));
    EXPECT_EQ(CountDialogs<PVneweditfkeyDlg>(), 1);
    ASSERT_EQ(Key(3), &key);
    EXPECT_EQ(Stored(key), stored);
    EXPECT_FALSE(Model().IsModified());
    driver.SelectComboItem(dialog, IDC_OP_LIST, "Macro");
    driver.Click(dialog, IDCANCEL);
    driver.ProcessEvents();
    EXPECT_EQ(CountDialogs<PVneweditfkeyDlg>(), 0);
    ASSERT_EQ(Key(3), &key);
    EXPECT_EQ(Stored(key), stored);
    EXPECT_FALSE(Model().IsModified());

    // The page left behind a Macro is not judged: OK takes the empty Macro
    // and the emptied legend, the key has nothing to store and goes with
    // the dialog.
    PVneweditfkeyDlg& again = Edit(3);
    driver.SelectComboItem(again, IDC_OP_LIST, "Goto");
    TypePage(again, "999");
    driver.SelectComboItem(again, IDC_OP_LIST, "Macro");
    TypeLabel(again, "");
    driver.Click(again, IDC_OP_OK);
    driver.ProcessEvents();
    EXPECT_EQ(prompts_.Shown().size(), 1u);
    EXPECT_EQ(CountDialogs<PVneweditfkeyDlg>(), 0);
    EXPECT_EQ(Key(3), nullptr);
    EXPECT_TRUE(Model().IsModified());
}

// A Goto goes to a page the project has, or to one not drawn yet: "Goto
// 50" where there is no page 50 is taken as typed, and so is a stored page.
TEST_F(FunctionKeyDialogTest, AGotoTakesAPageOfTheProjectOrOneNotDrawnYet)
{
    OpenTagCanvas(kTouchCellPanel);
    const std::uint8_t page7[] = {7, 0, 0};
    ASSERT_EQ(Db().PutPage(7, page7, sizeof page7), 0);
    for (const auto& [typed, page] : {std::pair{"50", 50}, std::pair{"7", 7}}) {
        PVneweditfkeyDlg& dialog = Edit(2);
        driver.SelectComboItem(dialog, IDC_OP_LIST, "Goto");
        TypePage(dialog, typed);
        driver.Click(dialog, IDC_OP_OK);
        driver.ProcessEvents();
        EXPECT_TRUE(prompts_.Shown().empty()) << prompts_.Shown()[0].text;
        EXPECT_EQ(CountDialogs<PVneweditfkeyDlg>(), 0);
        ASSERT_NE(Key(2), nullptr);
        EXPECT_EQ(Key(2)->GetKeyOperation().GetGotoPage(), page);
    }
}

TEST_F(FunctionKeyDialogTest, DeleteAsksAndTakesTheKeyOffThePage)
{
    OpenTagCanvas(kTouchCellPanel);
    ReadKey("0D 00 03 53 54 41 52 54 20 20 20 20 1C 1D 44 30 30 30 31 00");
    Model().SetModified(false);
    PVneweditfkeyDlg& dialog = Edit(3);
    prompts_.Answer(IDNO);
    driver.Click(dialog, IDC_KEY_DELETE);
    driver.ProcessEvents();
    ASSERT_EQ(prompts_.Shown().size(), 1u);
    EXPECT_EQ(prompts_.Shown()[0].text, "Remove current key?");
    EXPECT_EQ(prompts_.Shown()[0].caption, "Application Message");
    EXPECT_EQ(CountDialogs<PVneweditfkeyDlg>(), 1);
    EXPECT_NE(Key(3), nullptr);

    prompts_.Answer(IDYES);
    driver.Click(dialog, IDC_KEY_DELETE);
    driver.ProcessEvents();
    EXPECT_EQ(CountDialogs<PVneweditfkeyDlg>(), 0);
    EXPECT_EQ(Key(3), nullptr);
    EXPECT_TRUE(Model().IsModified());
}

// Delete and Cancel take the key off the page and close the dialog at once,
// whatever its fields hold: a field judged after the key went would keep the
// dialog open on a key that is no longer there.
TEST_F(FunctionKeyDialogTest, DeleteClosesWhateverTheFieldsHold)
{
    OpenTagCanvas(kTouchCellPanel);
    ReadKey("0D 00 03 53 54 41 52 54 20 20 20 20 1C 1D 44 30 30 30 31 00");
    Model().SetModified(false);
    PVneweditfkeyDlg& dialog = Edit(3);
    driver.SelectComboItem(dialog, IDC_OP_LIST, "Goto");
    TypePage(dialog, "999");
    prompts_.Answer(IDYES);
    driver.Click(dialog, IDC_KEY_DELETE);
    driver.ProcessEvents();
    ASSERT_EQ(prompts_.Shown().size(), 1u);
    EXPECT_EQ(prompts_.Shown()[0].text, "Remove current key?");
    EXPECT_EQ(CountDialogs<PVneweditfkeyDlg>(), 0);
    EXPECT_EQ(Key(3), nullptr);
    EXPECT_TRUE(Model().IsModified());

    ASSERT_TRUE(Model().SavePage(SizeRectManager::kPageMode, 1));
    SizeRectManager again(nullptr, false);
    again.LoadPage(SizeRectManager::kPageMode, 1);
    EXPECT_EQ(again.FindFunctionKey(3), nullptr);
}

TEST_F(FunctionKeyDialogTest, CancelAfterARefusedOkTakesANewKeyOffAtOnce)
{
    OpenTagCanvas(kTouchCellPanel);
    for (const bool closeBox : {false, true}) {
        SCOPED_TRACE(closeBox ? "close box" : "Cancel");
        prompts_.Answer(IDOK);
        const std::size_t shown = prompts_.Shown().size();
        // A key made from the key bar, its Goto page refused by OK.
        PVneweditfkeyDlg& dialog = Edit(4);
        driver.SelectComboItem(dialog, IDC_OP_LIST, "Goto");
        TypePage(dialog, "999");
        driver.Click(dialog, IDC_OP_OK);
        driver.ProcessEvents();
        ASSERT_EQ(prompts_.Shown().size(), shown + 1);
        ASSERT_EQ(CountDialogs<PVneweditfkeyDlg>(), 1);
        ASSERT_NE(Key(4), nullptr);

        // Holding nothing to store, the key goes, and with it the dialog,
        // the refused page not judged again.
        if (closeBox)
            dialog.SendMessage(WM_CLOSE);
        else
            driver.Click(dialog, IDCANCEL);
        driver.ProcessEvents();
        EXPECT_EQ(prompts_.Shown().size(), shown + 1);
        EXPECT_EQ(CountDialogs<PVneweditfkeyDlg>(), 0);
        EXPECT_EQ(Key(4), nullptr);
    }
}

TEST_F(FunctionKeyDialogTest, AStandaloneKeyRunsModallyOverItsCreatorAndShowsItsStatus)
{
    OpenTagCanvas(kTouchCellPanel);
    TWindow status(nullptr, "");
    status.Create();
    EFKeyElem arrow(1, false);

    // Configured: a Goto.
    driver.OnNextDialog([&](TDialog& modal) {
        auto& dialog = static_cast<PVneweditfkeyDlg&>(modal);
        EXPECT_EQ(dialog.GetWindowText(), "Up-Arrow Key");
        // The arrow keys have no legend.
        EXPECT_FALSE(Shown(dialog, IDC_KEY_LABEL));
        EXPECT_FALSE(Shown(dialog, IDC_KEY_LABEL_TEXT));
        Screenshot(dialog, "function_key_standalone");
        driver.SelectComboItem(dialog, IDC_OP_LIST, "Goto");
        driver.Click(dialog, IDC_OP_OK);
    });
    EXPECT_EQ(PVneweditfkeyDlg::RunStandaloneModal(EditorFake().client, arrow, "Up-Arrow Key", &status), IDOK);
    EXPECT_EQ(status.GetWindowText(), "Configured");
    EXPECT_TRUE(arrow.IsConfigured());
    EXPECT_EQ(arrow.GetKeyOperation().GetType(), TFkey::kGoto);

    // Cancel gives back the Goto and leaves the status.
    driver.OnNextDialog([&](TDialog& modal) {
        driver.SelectComboItem(modal, IDC_OP_LIST, "Toggle");
        driver.Click(modal, IDCANCEL);
    });
    EXPECT_EQ(PVneweditfkeyDlg::RunStandaloneModal(EditorFake().client, arrow, "Up-Arrow Key", &status), IDCANCEL);
    EXPECT_EQ(arrow.GetKeyOperation().GetType(), TFkey::kGoto);

    // Delete: back to the unconfigured key, "Default".
    driver.OnNextDialog([&](TDialog& modal) {
        prompts_.Answer(IDYES);
        driver.Click(modal, IDC_KEY_DELETE);
    });
    EXPECT_EQ(PVneweditfkeyDlg::RunStandaloneModal(EditorFake().client, arrow, "Down-Arrow Key", &status), IDABORT);
    EXPECT_EQ(status.GetWindowText(), "Default");
    EXPECT_FALSE(arrow.IsConfigured());
    EXPECT_FALSE(Model().IsModified());
}

TEST_F(FunctionKeyDialogTest, AModelessStandaloneKeyHoldsItsCreatorUntilItCloses)
{
    OpenTagCanvas(kTouchCellPanel);
    TWindow creator(nullptr, "");
    creator.Create();
    TWindow status(nullptr, "");
    status.Create();
    EFKeyElem arrow(2, false);
    auto* dialog = new PVneweditfkeyDlg(EditorFake().client, arrow, true, "Down-Arrow Key", &status, false, &creator);
    dialog->Create();
    ASSERT_EQ(OpenDialog<PVneweditfkeyDlg>("Down-Arrow Key"), dialog);
    EXPECT_FALSE(creator.IsWindowEnabled());
    driver.SelectComboItem(*dialog, IDC_OP_LIST, "Goto");
    driver.Click(*dialog, IDC_OP_OK);
    driver.ProcessEvents();
    EXPECT_EQ(CountDialogs<PVneweditfkeyDlg>(), 0);
    EXPECT_TRUE(creator.IsWindowEnabled());
    EXPECT_EQ(status.GetWindowText(), "Configured");
    // The page was not touched.
    EXPECT_FALSE(Model().IsModified());
    EXPECT_EQ(Model().FindFunctionKey(2), nullptr);
}

TEST_F(FunctionKeyDialogTest, TextPanelsHideTheLabel)
{
    OpenTagCanvas(kTextPanel);
    PVneweditfkeyDlg& dialog = Edit(1);
    EXPECT_FALSE(Shown(dialog, IDC_KEY_LABEL));
    EXPECT_FALSE(Shown(dialog, IDC_KEY_LABEL_TEXT));
    EXPECT_TRUE(Shown(dialog, IDC_OP_LIST));
    // The operation's label and list stand centred in the dialog.
    TRect list, label, client;
    ::GetWindowRect(dialog.GetDlgItem(IDC_OP_LIST), &list);
    ::GetWindowRect(dialog.GetDlgItem(IDC_OP_LABEL), &label);
    ::GetClientRect(dialog.GetHandle(), &client);
    const TPoint origin = dialog.ClientToScreen({0, 0});
    const int groupMiddle = (label.left + list.right) / 2 - origin.x;
    EXPECT_NEAR(groupMiddle, client.Width() / 2, 2);
    driver.Click(dialog, IDCANCEL);
    driver.ProcessEvents();
}

// A key that loads a recipe on a model that runs none (a project copied
// for it) shows as the recipe it holds, not as a write of some tag, and
// Cancel leaves it so.
TEST_F(FunctionKeyDialogTest, ARecipeKeyOnAModelWithoutRecipesShowsAsARecipe)
{
    constexpr int kTextPanelWithoutRecipes = 21;
    OpenTagCanvas(kTextPanelWithoutRecipes);
    auto key = std::make_unique<EFKeyElem>(2, false);
    key->GetRecipeOp().SetLoad(true);
    key->SetRecipeFlag(true);
    Model().GetElements().Add(std::move(key));
    PVneweditfkeyDlg& dialog = Edit(2);
    EXPECT_EQ(dialog.GetDlgItemText(IDC_OP_LIST), "Recipe Load/Transfer");
    EXPECT_FALSE(Shown(dialog, IDC_OP_TAG));
    driver.Click(dialog, IDCANCEL);
    driver.ProcessEvents();
    ASSERT_NE(Key(2), nullptr);
    EXPECT_TRUE(Key(2)->IsRecipe());

    // A key of another kind is offered no recipe there.
    PVneweditfkeyDlg& other = Edit(3);
    auto* list = static_cast<TComboBox*>(other.ChildWithId(IDC_OP_LIST));
    for (int i = 0; i < list->GetCount(); ++i)
        EXPECT_NE(list->GetString(i), "Recipe Load/Transfer");
    driver.Click(other, IDCANCEL);
    driver.ProcessEvents();
}

// At the keyboard on a text panel: Escape cancels where the dialog opens,
// on the Operation list, and Tab goes round the controls that show and
// nowhere else.
TEST_F(FunctionKeyDialogTest, EscapeCancelsWhereTheDialogOpensAndTabStopsOnlyOnShownControls)
{
    OpenTagCanvas(kTextPanel);
    // The dialogs' frame is the one in front, as the page editor's is when
    // a key is double-clicked.
    EditorFake().client->GetWidget()->window()->activateWindow();
    driver.ProcessEvents();
    {
        PVneweditfkeyDlg& dialog = Edit(1);
        EXPECT_EQ(GetFocus(), dialog.GetDlgItem(IDC_OP_LIST));
        driver.PressKey(VK_ESCAPE);
        driver.ProcessEvents();
        EXPECT_EQ(CountDialogs<PVneweditfkeyDlg>(), 0);
    }
    for (const char* operation : {"Write", "Goto", "Toggle"}) {
        SCOPED_TRACE(operation);
        PVneweditfkeyDlg& dialog = Edit(1);
        driver.SelectComboItem(dialog, IDC_OP_LIST, operation);
        if (Shown(dialog, IDC_OP_VALUE_CHECK)) {
            driver.Click(dialog, IDC_OP_VALUE_CHECK);
            driver.Focus(dialog, IDC_OP_VALUE);
        }
        std::vector<int> stops;
        for (int i = 0; i < 12; ++i) {
            driver.PressKey(VK_TAB);
            const HWND focus = GetFocus();
            ASSERT_NE(focus, nullptr);
            TWindow* w = GetWindowPtr(focus);
            EXPECT_TRUE(IsWindowVisible(focus)) << "stop " << i << ", id " << GetDlgCtrlID(focus) << " "
                                                << (w ? typeid(*w).name() : "?");
            stops.push_back(GetDlgCtrlID(focus));
        }
        EXPECT_NE(std::find(stops.begin(), stops.end(), IDC_OP_LIST), stops.end());
        driver.Focus(dialog, IDC_OP_LIST);
        driver.PressKey(VK_ESCAPE);
        driver.ProcessEvents();
        EXPECT_EQ(CountDialogs<PVneweditfkeyDlg>(), 0);
    }
}

TEST_F(FunctionKeyDialogTest, TheTemplateLaysOutCleanly)
{
    OpenTagCanvas(kTouchCellPanel);
    EXPECT_EQ(CountDialogs<PVneweditfkeyDlg>(), 0);
    Model().EditFunctionKey(1, false);
    ASSERT_NE(OpenDialog<PVneweditfkeyDlg>("Function Key: 1"), nullptr);
    EXPECT_EQ(TTestDriver::TemplateLayoutFaults(IDD_FUNCTION_KEY), std::vector<std::string>{});
}

}  // namespace

// The closed Operation list answers the keys that move its choice (Home, End,
// the arrows, a kind's first letter) as a click in it would: the dialog turns
// to the kind the list shows.
TEST_F(FunctionKeyDialogTest, KeysThatMoveTheClosedOperationListTurnTheDialogToItsKind)
{
    OpenTagCanvas(kTouchCellPanel);
    const struct {
        UINT key;
        const char* shows;
        int field;  // a field only that kind shows
    } cases[] = {
        {VK_END, "Macro", IDC_OP_MACRO},
        {VK_HOME, "Write", IDC_OP_VALUE_CHECK},
        {'G', "Goto", IDC_OP_PAGE},
        {VK_UP, "Goto", IDC_OP_PAGE},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shows);
        PVneweditfkeyDlg& dialog = Edit(3);
        if (c.key == VK_UP)
            driver.SelectComboItem(dialog, IDC_OP_LIST, "Macro");
        else if (c.key == VK_HOME)
            driver.SelectComboItem(dialog, IDC_OP_LIST, "Toggle");
        driver.Focus(dialog, IDC_OP_LIST);
        driver.PressKey(c.key);
        driver.ProcessEvents();
        EXPECT_EQ(dialog.GetDlgItemText(IDC_OP_LIST), c.shows);
        EXPECT_TRUE(Shown(dialog, c.field));
        driver.Focus(dialog, IDC_OP_LIST);
        driver.PressKey(VK_ESCAPE);
        driver.ProcessEvents();
        EXPECT_EQ(CountDialogs<PVneweditfkeyDlg>(), 0);
    }
}
