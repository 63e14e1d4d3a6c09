// "Button Operation" driven as an engineer drives it: the button styles
// chosen from the list while the page follows, the lamp tag with its
// refusal of a tag of two source bits, the two labels and the "O&n Label"
// offered for Toggle only, the focus moving through the labels without the
// operation being stored, and Cancel, Escape and the close box putting back
// everything the opening had.

#include "plintvlr/dataelements/ui/tests/data_element_window_fixture.h"

#include "plintvlr/dataelements/button_elem.h"
#include "plintvlr/dataelements/ui/edit_push_dlg.h"
#include "plintvlr/db/tqs_bitmaps.h"
#include "plintvlr/tables/recipe_groups.h"
#include "platform/base/color.h"
#include "platform/base/dib.h"
#include "platform/gdi/sys_colors.h"
#include "platform/ui/controls/combo_box.h"
#include "platform/ui/controls/list_box.h"
#include "platform/ui/controls/tab_control.h"
#include "platform/ui/window_api.h"

#include <gtest/gtest.h>

#include <QImage>

#include <span>
#include <vector>

namespace {

// A 1-bit face with a pattern of its own for each seed.
TDib Face(int width, int height, int seed)
{
    TDib dib(width, height, 1);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            dib.SetPixelIndex(x, y, ((x * 7 + y * 3 + seed) % 5) < 2 ? 1 : 0);
    return dib;
}

// The project's styles in these tests: 20 x 10, 40 x 20 and 150 x 30 pixels.
const TSize kStyleSizes[] = {{20, 10}, {40, 20}, {150, 30}};

// Records the canvas areas the dialog repaints, and passes them on.
class RepaintRecorder : public CanvasEditorFake {
public:
    explicit RepaintRecorder(int panelType) : CanvasEditorFake(panelType) {}
    void InvalidateLogicalRect(const TRect& rect) override
    {
        repainted.push_back(rect);
        CanvasEditorFake::InvalidateLogicalRect(rect);
    }
    // Whether some repainted area covers the whole rectangle.
    bool Covered(const TRect& rect) const
    {
        for (const TRect& area : repainted)
            if (area.left <= rect.left && area.top <= rect.top && area.right >= rect.right &&
                area.bottom >= rect.bottom)
                return true;
        return false;
    }
    std::vector<TRect> repainted;
};

class PushDialogTest : public DataElementWindowFixture {
protected:
    void TearDown() override
    {
        DataElementWindowFixture::TearDown();
        SetProjectRecipeList(nullptr);
    }

    // The three styles above, in style slots 0-2.
    static void AddStyles()
    {
        TQSBitmaps& library = GetBitmapLibrary();
        library.ClearAll();
        int seed = 0;
        for (const TSize& size : kStyleSizes) {
            const TDib faces[TQSBitmaps::kStyleStates] = {Face(size.cx, size.cy, seed), Face(size.cx, size.cy, seed + 1),
                                                          Face(size.cx, size.cy, seed + 2),
                                                          Face(size.cx, size.cy, seed + 3)};
            seed += 4;
            const int style = library.AddStyle(std::span<const TDib, TQSBitmaps::kStyleStates>(faces));
            ASSERT_GE(style, 0);
            library.SetStylePoints(style, {50, 50}, {50, 50});
        }
    }

    // A newly placed button with the left bottom corner at pixel (x, y from
    // the top), `units` style units of style 0 wide and one high.
    ButtonElem& Place(int x, int y, int units = 1)
    {
        const TSize size = kStyleSizes[0];
        const TRect rect(x * 20, y * 20, (x + units * size.cx) * 20, (y + size.cy) * 20);
        auto placed = std::make_unique<ButtonElem>(rect);
        return *static_cast<ButtonElem*>(Model().GetElements().Add(std::move(placed)));
    }
    static std::string Stored(const ButtonElem& button)
    {
        return WrittenBy([&](RecordWriter& out) { button.WriteRecord(out); });
    }
    editpushDlg& Edit(ButtonElem& button)
    {
        button.Edit(EditorFake().client);
        auto* dialog = OpenDialog<editpushDlg>("Button Operation");
        EXPECT_NE(dialog, nullptr);
        return *dialog;
    }
    TTabControl& Tabs(editpushDlg& dialog)
    {
        return static_cast<TTabControl&>(*driver.Control(dialog, IDC_PUSH_TABS));
    }
    void ClickTab(editpushDlg& dialog, int index)
    {
        TTabControl& tabs = Tabs(dialog);
        const TRect tab = tabs.GetItemRect(index);
        driver.ClickAt(tabs, {tab.left + tab.Width() / 2, tab.top + tab.Height() / 2});
        driver.ProcessEvents();
    }
    void StyleTab(editpushDlg& dialog) { ClickTab(dialog, 1); }
    void ShowOperationTab(editpushDlg& dialog) { ClickTab(dialog, 0); }
    void Choose(editpushDlg& dialog, const char* kind) { driver.SelectComboItem(dialog, IDC_OP_LIST, kind); }
    static bool Shown(editpushDlg& dialog, int id) { return IsWindowVisible(dialog.GetDlgItem(id)); }
    static bool Enabled(editpushDlg& dialog, int id) { return IsWindowEnabled(dialog.GetDlgItem(id)); }
    static HWND Item(editpushDlg& dialog, int id) { return dialog.GetDlgItem(id); }
    // The style numbers of the list's entries.
    static std::vector<int> Styles(editpushDlg& dialog)
    {
        auto* list = static_cast<TListBox*>(dialog.ChildWithId(IDC_PUSH_STYLES));
        std::vector<int> styles;
        for (int i = 0; i < list->GetCount(); ++i)
            styles.push_back(static_cast<int>(list->GetItemData(i)));
        return styles;
    }
};

TEST_F(PushDialogTest, AChosenStyleShowsAtOnceAndKeepsTheButtonsWidthInStyleUnits)
{
    DrawWindow& canvas = OpenTagCanvas(kColorPanel);
    AddStyles();
    const int screenWidth = canvas.GetScreenSize().cx;
    ASSERT_LT(screenWidth, 3 * kStyleSizes[2].cx) << "the widest style fits the screen fewer than three times";
    ButtonElem& button = Place(10, 100, 3);
    ASSERT_EQ(button.Width(), 3 * 20 * 20);
    RepaintRecorder recorder(kColorPanel);
    recorder.canvas = &canvas;
    recorder.client = EditorFake().client;
    SetActivePageEditor(&recorder);

    editpushDlg& dialog = Edit(button);
    EXPECT_EQ(dialog.GetWindowText(), "Button Operation");
    EXPECT_FALSE(Shown(dialog, IDC_PUSH_STYLES));
    StyleTab(dialog);
    EXPECT_TRUE(Shown(dialog, IDC_PUSH_STYLES));
    EXPECT_FALSE(Shown(dialog, IDC_OP_LIST));
    EXPECT_EQ(Styles(dialog), (std::vector<int>{0, 1, 2}));
    auto* list = static_cast<TListBox*>(dialog.ChildWithId(IDC_PUSH_STYLES));
    EXPECT_EQ(list->GetSelIndex(), 0);
    // Three dialog base-unit heights an entry, in columns 68 pixels apart.
    EXPECT_EQ(list->GetItemHeight(0), 3 * HIWORD(GetDialogBaseUnits()));
    TRect first, second;
    ASSERT_NE(list->GetItemRect(0, first), LB_ERR);
    ASSERT_NE(list->GetItemRect(1, second), LB_ERR);
    EXPECT_EQ(first.Width(), editpushDlg::kStyleColumnWidth);
    // Each entry is the style's up and down faces side by side; the chosen
    // one in the highlight colour.
    {
        const QImage shown = driver.Grab(*list);
        const COLORREF highlight = GetSysColor(COLOR_HIGHLIGHT);
        const auto count = [&](const TRect& area, auto&& wanted) {
            int n = 0;
            for (int y = area.top; y < area.bottom; ++y)
                for (int x = area.left; x < area.right; ++x)
                    n += wanted(shown.pixel(x, y)) ? 1 : 0;
            return n;
        };
        const auto isHighlight = [&](QRgb p) {
            return qRed(p) == GetRValue(highlight) && qGreen(p) == GetGValue(highlight) &&
                   qBlue(p) == GetBValue(highlight);
        };
        const auto isBlack = [](QRgb p) { return qRed(p) == 0 && qGreen(p) == 0 && qBlue(p) == 0; };
        const int middle = (second.left + second.right) / 2;
        EXPECT_GT(count(first, isHighlight), 0);
        EXPECT_EQ(count(second, isHighlight), 0);
        EXPECT_GT(count(TRect(second.left, second.top, middle, second.bottom), isBlack), 0) << "the up face";
        EXPECT_GT(count(TRect(middle, second.top, second.right, second.bottom), isBlack), 0) << "the down face";
    }

    // Style 1: the page repaints where the button was and where it is now.
    const TRect before = button.GetRect();
    recorder.repainted.clear();
    driver.ClickListItem(dialog, IDC_PUSH_STYLES, 1);
    EXPECT_EQ(button.GetStyle(), 1);
    EXPECT_EQ(button.Width(), 3 * kStyleSizes[1].cx * 20);
    EXPECT_EQ(button.Height(), kStyleSizes[1].cy * 20);
    EXPECT_EQ(button.left, before.left);
    EXPECT_EQ(button.bottom, before.bottom);
    EXPECT_TRUE(recorder.Covered(before));
    EXPECT_TRUE(recorder.Covered(button.GetRect()));
    Screenshot(*dialog.GetHost(), "button_operation_style");

    // Style 2 fits the screen twice only.
    driver.ClickListItem(dialog, IDC_PUSH_STYLES, 2);
    EXPECT_EQ(button.GetStyle(), 2);
    EXPECT_EQ(button.Width(), (screenWidth / kStyleSizes[2].cx) * kStyleSizes[2].cx * 20);
    EXPECT_GE(button.left, 0);
    EXPECT_LE(button.right, screenWidth * 20);

    // OK keeps it.
    driver.Click(dialog, IDC_OP_OK);
    driver.ProcessEvents();
    EXPECT_EQ(CountDialogs<editpushDlg>(), 0);
    EXPECT_EQ(button.GetStyle(), 2);
    EXPECT_TRUE(Model().IsModified());
    SetActivePageEditor(&EditorFake());
}

TEST_F(PushDialogTest, ALampOfTwoSourceBitsIsRefusedAndClearTakesTheLampOff)
{
    OpenTagCanvas(kTouchCellPanel);
    AddStyles();
    ButtonElem& button = Place(0, 8);
    editpushDlg& dialog = Edit(button);
    StyleTab(dialog);
    EXPECT_FALSE(Enabled(dialog, IDC_PUSH_LAMP_CLEAR));

    // VALVE has two inputs: four states, no lamp.
    driver.SelectComboItem(dialog, IDC_PUSH_LAMP, "VALVE");
    ASSERT_EQ(prompts_.Shown().size(), 1u);
    EXPECT_EQ(prompts_.Shown()[0].text, "This tag has two source bits.\nPlease select tags of single source bit.");
    EXPECT_EQ(prompts_.Shown()[0].caption, "Incompatible Tag Selected");
    EXPECT_EQ(prompts_.Shown()[0].Icon(), static_cast<UINT>(MB_ICONEXCLAMATION));
    EXPECT_EQ(dialog.GetLamp(), 0);
    EXPECT_EQ(dialog.GetDlgItemText(IDC_PUSH_LAMP), "");
    EXPECT_FALSE(Enabled(dialog, IDC_PUSH_LAMP_CLEAR));
    EXPECT_EQ(GetFocus(), Item(dialog, IDC_PUSH_LAMP));

    // DOOR has one: it is the lamp once OK stores it.
    driver.SelectComboItem(dialog, IDC_PUSH_LAMP, "DOOR");
    EXPECT_EQ(prompts_.Shown().size(), 1u);
    EXPECT_TRUE(Enabled(dialog, IDC_PUSH_LAMP_CLEAR));
    EXPECT_EQ(button.GetLampTag(), 0) << "the lamp waits for OK";
    driver.Click(dialog, IDC_OP_OK);
    driver.ProcessEvents();
    EXPECT_EQ(button.GetLampTag(), kTagDoor);

    // Reopened, the list shows it; "Cl&ear" takes it off.
    editpushDlg& again = Edit(button);
    StyleTab(again);
    EXPECT_EQ(again.GetDlgItemText(IDC_PUSH_LAMP), "DOOR");
    EXPECT_TRUE(Enabled(again, IDC_PUSH_LAMP_CLEAR));
    driver.Click(again, IDC_PUSH_LAMP_CLEAR);
    EXPECT_EQ(again.GetDlgItemText(IDC_PUSH_LAMP), "");
    EXPECT_FALSE(Enabled(again, IDC_PUSH_LAMP_CLEAR));
    EXPECT_EQ(GetFocus(), Item(again, IDC_PUSH_LAMP));
    driver.Click(again, IDC_OP_OK);
    driver.ProcessEvents();
    EXPECT_EQ(button.GetLampTag(), 0);
}

TEST_F(PushDialogTest, LabelsShowAtOnceAndTheOnLabelIsOfferedForToggleOnly)
{
    OpenTagCanvas(kTouchCellPanel);
    AddStyles();
    ButtonElem& button = Place(0, 8);  // Toggle of DOOR
    editpushDlg& dialog = Edit(button);
    EXPECT_EQ(dialog.GetDlgItemText(IDC_OP_LIST), "Toggle");
    EXPECT_EQ(std::vector<std::string>({"Write", "Jog", "Toggle", "Recipe Load/Transfer", "Goto", "Macro"}),
              [&] {
                  std::vector<std::string> kinds;
                  auto* combo = static_cast<TComboBox*>(dialog.ChildWithId(IDC_OP_LIST));
                  for (int i = 0; i < combo->GetCount(); ++i)
                      kinds.push_back(combo->GetString(i));
                  return kinds;
              }())
        << "no Ramp for buttons";
    StyleTab(dialog);
    EXPECT_TRUE(Enabled(dialog, IDC_PUSH_ON));
    EXPECT_TRUE(Enabled(dialog, IDC_PUSH_ON_LABEL));

    // Alt+F and Alt+N reach the labels' edits.
    driver.PressKey('F', MK_ALT);
    EXPECT_EQ(GetFocus(), Item(dialog, IDC_PUSH_OFF));
    driver.TypeKeys("RUN");
    EXPECT_EQ(button.GetLabel(0), "RUN");
    driver.PressKey('N', MK_ALT);
    EXPECT_EQ(GetFocus(), Item(dialog, IDC_PUSH_ON));
    driver.TypeKeys("STOP");
    EXPECT_EQ(button.GetLabel(1), "STOP");
    // At most 32 characters.
    driver.TypeKeys(std::string(40, 'X'));
    EXPECT_EQ(button.GetLabel(1).size(), 32u);
    Screenshot(*dialog.GetHost(), "button_operation_labels");

    // Write: no second label.
    ShowOperationTab(dialog);
    EXPECT_TRUE(Shown(dialog, IDC_OP_LIST));
    Choose(dialog, "Write");
    EXPECT_FALSE(Enabled(dialog, IDC_PUSH_ON));
    EXPECT_FALSE(Enabled(dialog, IDC_PUSH_ON_LABEL));
    EXPECT_EQ(dialog.GetDlgItemText(IDC_PUSH_ON), "");
    EXPECT_EQ(button.GetLabel(1), "");
    Choose(dialog, "Toggle");
    EXPECT_TRUE(Enabled(dialog, IDC_PUSH_ON));
    EXPECT_EQ(dialog.GetDlgItemText(IDC_PUSH_ON), "");

    // Enter is OK.
    driver.Focus(dialog, IDC_OP_LIST);
    driver.PressKey(VK_RETURN);
    driver.ProcessEvents();
    EXPECT_EQ(CountDialogs<editpushDlg>(), 0);
    EXPECT_EQ(button.GetLabel(0), "RUN");
    EXPECT_EQ(button.GetLabel(1), "");
}

TEST_F(PushDialogTest, TheOnLabelOfAToggleJustChosenShowsWhileTheStoredWriteStays)
{
    OpenTagCanvas(kTouchCellPanel);
    AddStyles();
    ButtonElem& button = Place(0, 8);
    editpushDlg& first = Edit(button);
    Choose(first, "Write");
    driver.Click(first, IDC_OP_OK);
    driver.ProcessEvents();
    ASSERT_EQ(button.GetKeyOperation().GetType(), TFkey::kWrite);
    const std::string stored = Stored(button);

    editpushDlg& dialog = Edit(button);
    Choose(dialog, "Toggle");
    StyleTab(dialog);
    driver.Focus(dialog, IDC_PUSH_ON);
    driver.TypeKeys("STOP");
    EXPECT_EQ(button.ShownLabel(button.GetAnimationStep()), 1) << "the page shows the label being typed";
    EXPECT_EQ(button.GetKeyOperation().GetType(), TFkey::kWrite) << "the operation changes only on OK";
    driver.Focus(dialog, IDC_PUSH_OFF);
    EXPECT_EQ(button.GetAnimationStep(), 0);
    EXPECT_EQ(button.ShownLabel(1), 0);
    driver.PressKey(VK_ESCAPE);
    driver.ProcessEvents();
    // The focus passing through "O&n Label" as the dialog goes leaves the
    // button at rest, showing what it stores.
    EXPECT_EQ(button.GetAnimationStep(), 0);
    EXPECT_EQ(button.GetKeyOperation().GetType(), TFkey::kWrite);
    EXPECT_EQ(button.ShownLabel(1), 0) << "a Write shows its first label at every step";
    EXPECT_EQ(Stored(button), stored);
}

TEST_F(PushDialogTest, ARefusedGotoPageStoresNothingAndAnotherKindLeavesItUnjudged)
{
    OpenTagCanvas(kTouchCellPanel);
    AddStyles();
    ButtonElem& button = Place(0, 8);
    const Bytes toggle = HexVector("1C 1D 44 30 30 30 31 00");
    RecordReader in(toggle.data(), toggle.size());
    ASSERT_TRUE(button.ReadOperation(in));
    const std::string before = Stored(button);
    Model().SetModified(false);
    editpushDlg& dialog = Edit(button);
    driver.SelectComboItem(dialog, IDC_OP_LIST, "Goto");
    driver.Focus(dialog, IDC_OP_PAGE);
    driver.PressKey('A', MK_CONTROL);
    driver.TypeKeys("999");
    ClickTab(dialog, 1);
    driver.Click(dialog, IDC_OP_OK);
    driver.ProcessEvents();
    ASSERT_EQ(prompts_.Shown().size(), 1u);
    EXPECT_EQ(prompts_.Shown()[0].text.rfind("Value must be between 1 and ", 0), 0u);
    // The field refused is shown, with the focus.
    EXPECT_EQ(GetFocus(), Item(dialog, IDC_OP_PAGE));
    EXPECT_TRUE(IsWindowVisible(Item(dialog, IDC_OP_PAGE)));
    EXPECT_EQ(Stored(button), before);
    EXPECT_FALSE(Model().IsModified());

    // Another kind: the page is not part of what is stored.
    driver.SelectComboItem(dialog, IDC_OP_LIST, "Macro");
    driver.Click(dialog, IDC_OP_OK);
    driver.ProcessEvents();
    EXPECT_EQ(prompts_.Shown().size(), 1u);
    EXPECT_EQ(CountDialogs<editpushDlg>(), 0);
    EXPECT_TRUE(button.GetKeyOperation().GetType() == TFkey::kMacro);
    EXPECT_TRUE(Model().IsModified());
}

TEST_F(PushDialogTest, TabbingIntoTheOnLabelStoresNothingAndAsksNothing)
{
    OpenCanvas(kTouchCellPanel);  // a project without tags: a Toggle cannot be stored
    AddStyles();
    ButtonElem& button = Place(0, 8);
    const std::string before = Stored(button);
    editpushDlg& dialog = Edit(button);
    EXPECT_EQ(dialog.GetDlgItemText(IDC_OP_LIST), "Toggle");
    StyleTab(dialog);
    driver.Focus(dialog, IDC_PUSH_OFF);
    driver.TypeKeys("RUN");

    // Into "O&n Label": the button shows its next step, with that label.
    driver.PressKey(VK_TAB);
    EXPECT_EQ(GetFocus(), Item(dialog, IDC_PUSH_ON));
    EXPECT_TRUE(prompts_.Shown().empty());
    EXPECT_EQ(button.GetAnimationStep(), 1);
    driver.TypeKeys("STOP");
    EXPECT_EQ(button.GetLabel(1), "STOP");
    Screenshot(*dialog.GetHost(), "button_operation_on_label");

    // Out of it and back, with the mouse and the keys: still nothing asked.
    driver.PressKey(VK_TAB);
    EXPECT_NE(GetFocus(), Item(dialog, IDC_PUSH_ON));
    EXPECT_EQ(button.GetAnimationStep(), 0);
    driver.Click(dialog, IDC_PUSH_ON);
    EXPECT_EQ(GetFocus(), Item(dialog, IDC_PUSH_ON));
    driver.PressKey(VK_TAB, MK_SHIFT);
    EXPECT_EQ(GetFocus(), Item(dialog, IDC_PUSH_OFF));
    EXPECT_TRUE(prompts_.Shown().empty());

    // OK refuses once, as a Toggle without a tag must, and Escape leaves.
    driver.Click(dialog, IDC_OP_OK);
    ASSERT_EQ(prompts_.Shown().size(), 1u);
    EXPECT_EQ(prompts_.Shown()[0].text, "Operation was not completed. Please select a tag.");
    EXPECT_EQ(CountDialogs<editpushDlg>(), 1);
    driver.PressKey(VK_ESCAPE);
    driver.ProcessEvents();
    EXPECT_EQ(CountDialogs<editpushDlg>(), 0);
    EXPECT_EQ(prompts_.Shown().size(), 1u);
    EXPECT_EQ(Stored(button), before);
    EXPECT_EQ(button.GetAnimationStep(), 0);
}

// Cancel, Escape and the close box after a style, both labels and an
// operation changed, from a function string and from a recipe operation.
TEST_F(PushDialogTest, CancelPutsBackEverythingTheOpeningHad)
{
    OpenTagCanvas(kTouchCellPanel);
    AddStyles();
    TRecipeArray recipes;
    SetProjectRecipeList(&recipes);
    for (int i = 1; i <= 3; ++i) {
        TRecipeGroup group("G" + std::to_string(i));
        group.AddTag(1);
        ASSERT_EQ(recipes.Add(group), 1);
    }
    enum class Leave { CancelButton, Escape, CloseBox };
    const struct {
        const char* operation;  // the stored operation, as hex
        Leave leave;
    } cases[] = {
        {"1C 1D 44 30 30 30 31 00", Leave::CancelButton},
        {"1C 1D 44 30 30 30 31 00", Leave::CloseBox},
        {"1C 26 03 00 02 00 B0 04", Leave::Escape},
        {"1C 26 03 00 02 00 B0 04", Leave::CloseBox},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.operation);
        ButtonElem& button = Place(0, 8, 2);
        const Bytes operation = HexVector(c.operation);
        RecordReader in(operation.data(), operation.size());
        ASSERT_TRUE(button.ReadOperation(in));
        button.SetLabel(0, "RUN");
        button.SetLabel(1, "STOP");
        const bool recipe = button.IsRecipe();
        if (recipe)
            recipes.FindByNumber(3)->SetUseCount(1);  // the saved count of this button
        const std::string before = Stored(button);
        const TRect rect = button.GetRect();

        editpushDlg& dialog = Edit(button);
        StyleTab(dialog);
        driver.ClickListItem(dialog, IDC_PUSH_STYLES, 1);
        driver.Focus(dialog, IDC_PUSH_OFF);
        driver.TypeKeys("X");
        driver.Focus(dialog, IDC_PUSH_ON);
        driver.TypeKeys("Y");
        EXPECT_NE(button.GetLabel(0), "RUN");
        // Only a Toggle offers its second label.
        EXPECT_EQ(button.GetLabel(1) == "STOP", recipe);
        EXPECT_NE(button.GetRect(), rect);
        ShowOperationTab(dialog);
        Choose(dialog, "Write");
        driver.SelectComboItem(dialog, IDC_OP_TAG, "TEMP");
        EXPECT_EQ(button.GetLabel(1), "") << "Write emptied the second label";
        // The element's operation itself changed, as a store on the way
        // leaves it (the recipe operation's dialog edits it in place too).
        ASSERT_TRUE(dialog.StoreOperation());
        EXPECT_FALSE(button.IsRecipe());
        switch (c.leave) {
        case Leave::CancelButton: driver.Click(dialog, IDCANCEL); break;
        case Leave::Escape: driver.PressKey(VK_ESCAPE); break;
        case Leave::CloseBox: EXPECT_TRUE(driver.ChooseSystemMenuItem(*dialog.GetHost(), SC_CLOSE)); break;
        }
        driver.ProcessEvents();
        EXPECT_EQ(CountDialogs<editpushDlg>(), 0);
        EXPECT_EQ(Stored(button), before);
        EXPECT_EQ(button.GetRect(), rect);
        EXPECT_EQ(button.GetLabel(0), "RUN");
        EXPECT_EQ(button.GetLabel(1), "STOP");
        EXPECT_EQ(button.GetStyle(), 0);
        if (recipe) {
            EXPECT_EQ(recipes.FindByNumber(3)->GetUseCount(), 1);
        }
        EXPECT_FALSE(Model().IsModified());
        Model().GetElements().Detach(&button);
    }
}

// Each tab turns by its marked letter from any control, as Ctrl+Tab turns them.
TEST_F(PushDialogTest, AltAndATabsLetterTurnsToThatTab)
{
    OpenTagCanvas(kTouchCellPanel);
    AddStyles();
    ButtonElem& button = Place(0, 8);
    editpushDlg& dialog = Edit(button);
    TTabControl& tabs = Tabs(dialog);
    EXPECT_EQ(tabs.GetItemText(0), "Oper&ation");
    EXPECT_EQ(tabs.GetItemText(1), "B&utton Style");
    driver.Focus(dialog, IDC_OP_TAG);
    driver.PressKey('U', MK_ALT);
    EXPECT_EQ(tabs.GetSel(), 1);
    EXPECT_TRUE(Shown(dialog, IDC_PUSH_STYLES));
    EXPECT_FALSE(Shown(dialog, IDC_OP_LIST));
    EXPECT_EQ(GetFocus(), Item(dialog, IDC_PUSH_STYLES));
    driver.PressKey('A', MK_ALT);
    EXPECT_EQ(tabs.GetSel(), 0);
    EXPECT_TRUE(Shown(dialog, IDC_OP_LIST));
    EXPECT_FALSE(Shown(dialog, IDC_PUSH_STYLES));
    EXPECT_EQ(GetFocus(), Item(dialog, IDC_OP_LIST));
    driver.PressKey(VK_ESCAPE);
    driver.ProcessEvents();
}

// Ctrl+Tab and Ctrl+Shift+Tab turn the tabs from a drop-down list, a tag
// box and a field, as Ctrl+Page Down does, in the MDI client as anywhere.
TEST_F(PushDialogTest, CtrlTabTurnsTheTabsFromAnyField)
{
    OpenTagCanvas(kTouchCellPanel);
    AddStyles();
    ButtonElem& button = Place(0, 8);
    editpushDlg& dialog = Edit(button);
    TTabControl& tabs = Tabs(dialog);
    const struct {
        int tab;
        int id;
    } fields[] = {{0, IDC_OP_LIST}, {0, IDC_OP_TAG}, {1, IDC_PUSH_OFF}, {1, IDC_PUSH_LAMP}};
    for (const auto& field : fields) {
        SCOPED_TRACE(field.id);
        ClickTab(dialog, field.tab);
        driver.Focus(dialog, field.id);
        ASSERT_EQ(GetFocus(), Item(dialog, field.id));
        driver.PressKey(VK_TAB, MK_CONTROL);
        EXPECT_EQ(tabs.GetSel(), 1 - field.tab);
        driver.PressKey(VK_TAB, MK_CONTROL | MK_SHIFT);
        EXPECT_EQ(tabs.GetSel(), field.tab);
    }
    driver.PressKey(VK_ESCAPE);
    driver.ProcessEvents();
}

// The page of a Goto is reached by its letter, as every other field.
TEST_F(PushDialogTest, ThePageNumberOfAGotoHasALetterOfItsOwn)
{
    OpenTagCanvas(kTouchCellPanel);
    AddStyles();
    ButtonElem& button = Place(0, 8);
    editpushDlg& dialog = Edit(button);
    driver.SelectComboItem(dialog, IDC_OP_LIST, "Goto");
    driver.Focus(dialog, IDC_OP_LIST);
    EXPECT_EQ(driver.ControlMnemonicClashes(dialog), std::vector<std::string>{});
    driver.PressKey('M', MK_ALT);
    EXPECT_EQ(GetFocus(), Item(dialog, IDC_OP_PAGE));
    driver.Click(dialog, IDCANCEL);
    driver.ProcessEvents();
}

TEST_F(PushDialogTest, TheTabOrderWalksTheStyleTabAndMnemonicsDoNotClash)
{
    OpenTagCanvas(kTouchCellPanel);
    AddStyles();
    ButtonElem& button = Place(0, 8);
    editpushDlg& dialog = Edit(button);
    EXPECT_EQ(driver.ControlMnemonicClashes(dialog), std::vector<std::string>{});
    StyleTab(dialog);
    EXPECT_EQ(driver.ControlMnemonicClashes(dialog), std::vector<std::string>{});
    driver.PressKey('S', MK_ALT);
    EXPECT_EQ(GetFocus(), Item(dialog, IDC_PUSH_STYLES));
    std::vector<HWND> order;
    for (int i = 0; i < 5; ++i) {
        driver.PressKey(VK_TAB);
        order.push_back(GetFocus());
    }
    EXPECT_EQ(order, (std::vector<HWND>{Item(dialog, IDC_PUSH_LAMP), Item(dialog, IDC_PUSH_OFF),
                                        Item(dialog, IDC_PUSH_ON), Item(dialog, IDC_OP_OK), Item(dialog, IDCANCEL)}));
    // Keys of the style list move the choice, and the button follows.
    driver.PressKey('S', MK_ALT);
    driver.PressKey(VK_DOWN);
    EXPECT_EQ(button.GetStyle(), 1);
    driver.PressKey(VK_ESCAPE);
    driver.ProcessEvents();
    EXPECT_EQ(button.GetStyle(), 0);
    EXPECT_EQ(TTestDriver::TemplateLayoutFaults(IDD_PUSH_BUTTON), std::vector<std::string>{});
}

}  // namespace
