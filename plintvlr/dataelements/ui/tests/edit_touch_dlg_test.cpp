// "Touch Region Operation" driven as an engineer drives it: choosing the
// kind of operation, its tag and values, the macro keys, the touch style and
// border width, and OK, Cancel and the close box, checked on the element's
// stored bytes.

#include "plintvlr/dataelements/ui/tests/data_element_window_fixture.h"

#include "plintvlr/dataelements/touch_elem.h"
#include "plintvlr/dataelements/ui/edit_touch_dlg.h"
#include "plintvlr/db/atag.h"
#include "plintvlr/db/dtag_registry.h"
#include "plintvlr/db/dtag.h"
#include "plintvlr/db/atag_registry.h"
#include "plintvlr/db/quellstor.h"
#include "plintvlr/tables/recipe_groups.h"
#include "platform/ui/controls/combo_box.h"
#include "platform/ui/controls/tab_control.h"
#include "platform/ui/controls/up_down.h"
#include "platform/ui/window_api.h"

#include <gtest/gtest.h>

namespace {

// Drives the touch region operation dialog through its controls and checks what the region stores
// afterwards. The fixture builds a TouchElem from a record made of the shared head plus operation
// bytes and adds it to the page model. It opens the dialog through the element's own Edit and
// feeds it clicks, keys and combo choices through the driver. It then compares the element's
// written record with expected hex text. Each test opens a canvas before building regions. The
// message boxes the dialog raises are read back from prompts_, and the project's recipe list is
// the fixture's `recipes` while a test registers it.
const std::string kHead = "09 00 00 01 01 00 00 00 22 00 27 13 ";

// Adds region building, dialog opening and control queries by id to the data element window
// fixture, so each test reads as a sequence of user actions.
class TouchDialogTest : public DataElementWindowFixture {
protected:
    // The base teardown runs first, and the recipe list is unregistered only after it, before the
    // `recipes` member itself is destroyed along with the fixture.
    void TearDown() override
    {
        DataElementWindowFixture::TearDown();
        SetProjectRecipeList(nullptr);
    }

    // The program's recipe list, which outlives the page's elements.
    TRecipeArray recipes;

    // A region of one touch cell of type 14 read from its record (the head
    // above and the operation).
    TouchElem& Region(const std::string& operation)
    {
        // HexVector turns the spaced hex text into bytes, so every region here begins with the
        // same head and differs only in its operation.
        const Bytes bytes = HexVector(kHead + operation);
        auto element = std::make_unique<TouchElem>();
        RecordReader in(bytes.data(), bytes.size());
        // A failed read is reported, but the element is still added, so the rest of the test runs
        // against whatever was read.
        EXPECT_TRUE(element->ReadRecord(in));
        // Ownership moves to the model's element list. The returned reference is valid while the
        // model keeps the element, and the cast is needed because Add hands back the element
        // through the list's own pointer type.
        return *static_cast<TouchElem*>(Model().GetElements().Add(std::move(element)));
    }
    // Writes the record through WriteRecord and returns it as spaced hex text, in the same form as
    // kHead, so expected records can be built as kHead plus operation bytes.
    static std::string Stored(const TouchElem& element)
    {
        return WrittenBy([&](RecordWriter& out) { element.WriteRecord(out); });
    }
    TEditTouchDlg& Edit(TouchElem& element)
    {
        // Opening goes through the element's Edit with the editor fake's client, as a double-click
        // on the page would, and the dialog is then found by its window title.
        element.Edit(EditorFake().client);
        auto* dialog = OpenDialog<TEditTouchDlg>("Touch Region Operation");
        EXPECT_NE(dialog, nullptr);
        return *dialog;
    }
    // Kinds are switched by the entry's text, not by index, because the list holds a different
    // number of kinds on different panels.
    void Choose(TEditTouchDlg& dialog, const char* kind) { driver.SelectComboItem(dialog, IDC_OP_LIST, kind); }
    void Ok(TEditTouchDlg& dialog)
    {
        // The events are processed after the click, so the dialog has finished closing, or raising
        // its prompt, before the caller asserts.
        driver.Click(dialog, IDC_OP_OK);
        driver.ProcessEvents();
    }
    void StyleTab(TEditTouchDlg& dialog)
    {
        // Clicks the centre of the second tab's rectangle rather than setting the selection, so
        // the tab control's own change handling runs as it would for a mouse click.
        auto& tabs = static_cast<TTabControl&>(*driver.Control(dialog, IDC_TOUCH_TABS));
        const TRect tab = tabs.GetItemRect(1);
        driver.ClickAt(tabs, {tab.left + tab.Width() / 2, tab.top + tab.Height() / 2});
        driver.ProcessEvents();
    }
    // Gives a fixture tag's record a number of decimal places.
    static void SetDecimals(int tagNumber, int decimals)
    {
        // Reads the analog tag record, changes only its decimal count and writes it back. A failed
        // ASSERT here returns from this helper only, not from the test.
        atag tag;
        ASSERT_TRUE(tag.Read(tagNumber));
        tag.SetDecimals(static_cast<std::uint8_t>(decimals));
        ASSERT_TRUE(tag.Write(tagNumber));
    }
    static std::vector<std::string> Entries(TEditTouchDlg& dialog, int id)
    {
        // Collects the combo's strings in list order, so the expectations below also check the
        // order of the kinds and tags.
        auto* combo = static_cast<TComboBox*>(dialog.ChildWithId(id));
        std::vector<std::string> entries;
        for (int i = 0; i < combo->GetCount(); ++i)
            entries.push_back(combo->GetString(i));
        return entries;
    }
    static bool Shown(TEditTouchDlg& dialog, int id) { return IsWindowVisible(dialog.GetDlgItem(id)); }
    static bool Enabled(TEditTouchDlg& dialog, int id) { return IsWindowEnabled(dialog.GetDlgItem(id)); }
    // Only BST_CHECKED counts, so an indeterminate box reads as unchecked.
    static bool Checked(TEditTouchDlg& dialog, int id) { return dialog.IsDlgButtonChecked(id) == BST_CHECKED; }
};

TEST_F(TouchDialogTest, KindsShowTheirControlsAndAWriteIsStoredWithOrWithoutItsValue)
{
    OpenTagCanvas(kTouchCellPanel);
    // TEMP gets one decimal place before the dialog reads it, and the record expected after the
    // write below is built with TEMP at that setting.
    SetDecimals(kTagTemp, 1);
    // The region starts as a Write with no value attached.
    TouchElem& region = Region("1C 1E 41 30 30 30 31 00");
    TEditTouchDlg& dialog = Edit(region);
    EXPECT_EQ(Entries(dialog, IDC_OP_LIST),
              (std::vector<std::string>{"Write", "Jog", "Toggle", "Ramp", "Recipe Load/Transfer", "Goto", "Macro"}));
    EXPECT_EQ(dialog.GetDlgItemText(IDC_OP_LIST), "Write");
    EXPECT_EQ(dialog.GetDlgItemText(IDC_OP_TAG), "LEVEL");
    // A Write without a value shows its value box unchecked and its value field disabled. The Goto
    // page field and the style tab's width field stay hidden.
    EXPECT_TRUE(Shown(dialog, IDC_OP_VALUE_CHECK));
    EXPECT_FALSE(Checked(dialog, IDC_OP_VALUE_CHECK));
    EXPECT_FALSE(Enabled(dialog, IDC_OP_VALUE));
    EXPECT_FALSE(Shown(dialog, IDC_OP_PAGE));
    EXPECT_FALSE(Shown(dialog, IDC_TOUCH_WIDTH));
    Screenshot(*dialog.GetHost(), "touch_region_operation");

    // Jog on a new operation: high, half a second.
    Choose(dialog, "Jog");
    // A newly chosen Jog starts at its defaults: high, with a half-second refresh.
    EXPECT_TRUE(Checked(dialog, IDC_OP_HIGH));
    EXPECT_EQ(dialog.GetDlgItemText(IDC_OP_REFRESH), ".5 Seconds");
    EXPECT_TRUE(Shown(dialog, IDC_OP_FEEDBACK));
    EXPECT_FALSE(Shown(dialog, IDC_OP_VALUE_CHECK));
    // The tag list is refilled for each kind: Jog offers DOOR and VALVE here, while Ramp, further
    // down, offers LEVEL and TEMP.
    EXPECT_EQ(Entries(dialog, IDC_OP_TAG), (std::vector<std::string>{"DOOR", "VALVE"}));
    Screenshot(*dialog.GetHost(), "touch_region_operation_jog");

    // A write with its value: checking "&Value" puts the caret in the value,
    // whose text is selected and typed over.
    Choose(dialog, "Write");
    driver.SelectComboItem(dialog, IDC_OP_TAG, "TEMP");
    driver.Click(dialog, IDC_OP_VALUE_CHECK);
    // Checking the box both enables the value field and moves the focus into it, so typing goes
    // straight into the value.
    EXPECT_EQ(GetFocus(), dialog.GetDlgItem(IDC_OP_VALUE));
    EXPECT_TRUE(Enabled(dialog, IDC_OP_VALUE));
    driver.TypeKeys("12.5");
    Ok(dialog);
    // With a value, the record is longer than the plain write; OK also marks the model modified
    // and closes the dialog.
    EXPECT_EQ(Stored(region), kHead + "1C 1E 41 30 30 30 32 2C 31 32 2E 35 30 30 0D 0D 00");
    EXPECT_TRUE(Model().IsModified());
    EXPECT_EQ(CountDialogs<TEditTouchDlg>(), 0);

    // Without the value: seven characters.
    TEditTouchDlg& again = Edit(region);
    // On reopening, the stored value is shown with the box checked, as typed.
    EXPECT_TRUE(Checked(again, IDC_OP_VALUE_CHECK));
    EXPECT_EQ(again.GetDlgItemText(IDC_OP_VALUE), "12.5");
    driver.Click(again, IDC_OP_VALUE_CHECK);
    Ok(again);
    // Unchecking drops the value bytes, and the record returns to the plain write form, now with
    // TEMP's tag.
    EXPECT_EQ(Stored(region), kHead + "1C 1E 41 30 30 30 32 00");
}

TEST_F(TouchDialogTest, OkJudgesOnlyTheChosenKindsFieldsAndAllOfThemBeforeItStores)
{
    OpenTagCanvas(kTouchCellPanel);
    const std::string operation = "1C 1E 41 30 30 30 31 00";
    TouchElem& region = Region(operation);
    // The modified flag is cleared first, so each refused OK can be shown to leave it false.
    Model().SetModified(false);
    TEditTouchDlg& dialog = Edit(region);
    // Ctrl+A then Delete clears the field before typing, so typing an empty string leaves the
    // field empty.
    const auto typeOver = [&](int id, const char* text) {
        driver.Focus(dialog, id);
        driver.PressKey('A', MK_CONTROL);
        driver.PressKey(VK_DELETE);
        driver.TypeKeys(text);
    };
    // Counts the prompts so far. Each refused OK must add exactly one prompt, no more and no
    // fewer.
    std::size_t seen = 0;
    // A refusal keeps the dialog open, focuses and shows the offending field, and leaves the
    // stored record and the modified flag untouched.
    const auto refused = [&](int field, const std::string& message) {
        Ok(dialog);
        ASSERT_EQ(prompts_.Shown().size(), ++seen);
        EXPECT_EQ(prompts_.Shown().back().text, message);
        EXPECT_EQ(CountDialogs<TEditTouchDlg>(), 1);
        EXPECT_EQ(GetFocus(), dialog.GetDlgItem(field));
        EXPECT_TRUE(Shown(dialog, field));
        EXPECT_EQ(Stored(region), kHead + operation);
        EXPECT_FALSE(Model().IsModified());
    };
    // The upper bound comes from the panel's own page count, so the message matches whatever panel
    // kTouchCellPanel names.
    const std::string pages =
        "Value must be between 1 and " + std::to_string(Quellstor(kTouchCellPanel).GetMaxPages());

    // A page out of range while Goto is chosen: refused, nothing stored,
    // also from the other tab, which gives way to the field.
    Choose(dialog, "Goto");
    typeOver(IDC_OP_PAGE, "999");
    refused(IDC_OP_PAGE, pages);
    // On the style tab the page field is hidden, yet the refusal turns back to the operation tab
    // so the field can take the focus.
    StyleTab(dialog);
    EXPECT_FALSE(Shown(dialog, IDC_OP_PAGE));
    refused(IDC_OP_PAGE, pages);

    // An empty page, then the operation list: no word while another kind
    // is chosen, and the page is not judged for a Write.
    typeOver(IDC_OP_PAGE, "");
    // Leaving an empty page field by clicking the list raises nothing, so fields are judged only
    // on OK. After switching to Write, the empty page is not judged at all.
    driver.Click(dialog, IDC_OP_LIST);
    driver.ProcessEvents();
    EXPECT_EQ(prompts_.Shown().size(), seen);
    Choose(dialog, "Write");
    driver.ProcessEvents();
    EXPECT_EQ(prompts_.Shown().size(), seen);

    // "&Value" ticked and left empty is no write of 0; out of the tag's
    // range is refused too (DOOR: 0 to 1).
    driver.SelectComboItem(dialog, IDC_OP_TAG, "DOOR");
    driver.Click(dialog, IDC_OP_VALUE_CHECK);
    // An empty ticked value gets the same range message as an out-of-range one; for DOOR the range
    // is 0 to 1.
    refused(IDC_OP_VALUE, "Value must be between 0 and 1");
    typeOver(IDC_OP_VALUE, "5");
    refused(IDC_OP_VALUE, "Value must be between 0 and 1");

    // The ramp's increment out of its range is refused as every number is,
    // not taken into it without a word.
    Choose(dialog, "Ramp");
    driver.SelectComboItem(dialog, IDC_OP_TAG, "LEVEL");
    typeOver(IDC_OP_DELTA, "5000");
    // The delta's range message shows three decimals, unlike the tag value ranges, which are whole
    // numbers here.
    refused(IDC_OP_DELTA, "Value must be between 0.000 and 1000.000");
    // Left empty, it is no increment of 0, as an empty value is no write of 0.
    typeOver(IDC_OP_DELTA, "");
    refused(IDC_OP_DELTA, "Value must be between 0.000 and 1000.000");
    Choose(dialog, "Write");
    driver.SelectComboItem(dialog, IDC_OP_TAG, "DOOR");
    // Switching kinds and tags keeps the value box ticked from before.
    EXPECT_TRUE(Checked(dialog, IDC_OP_VALUE_CHECK));

    // Corrected, OK stores.
    typeOver(IDC_OP_VALUE, "1");
    Ok(dialog);
    EXPECT_EQ(prompts_.Shown().size(), seen);
    EXPECT_EQ(CountDialogs<TEditTouchDlg>(), 0);
    // Once DOOR's value is in range, OK raises no prompt, closes the dialog and stores DOOR's tag
    // with the value.
    EXPECT_EQ(Stored(region), kHead + "1C 1E 44 30 30 30 31 2C 31 2E 30 30 30 0D 0D 00");
    EXPECT_TRUE(Model().IsModified());
}

TEST_F(TouchDialogTest, ARefusedBorderWidthChangesNothingOnThePage)
{
    OpenTagCanvas(kTouchCellPanel);
    TouchElem& region = Region("1C 1E 41 30 30 30 31 00");
    // The record before editing, to show that an out-of-range width never reaches the region.
    const std::string stored = Stored(region);
    Model().SetModified(false);
    TEditTouchDlg& dialog = Edit(region);
    StyleTab(dialog);
    driver.Focus(dialog, IDC_TOUCH_WIDTH);
    driver.PressKey('A', MK_CONTROL);
    driver.PressKey(VK_DELETE);
    driver.TypeKeys("99");
    // While the typed width is out of range, nothing is applied to the region, although valid
    // widths apply live, as the last test shows.
    EXPECT_EQ(Stored(region), stored);
    Ok(dialog);
    ASSERT_EQ(prompts_.Shown().size(), 1u);
    // Only the message's prefix is checked, since its upper bound depends on the region's size.
    EXPECT_EQ(prompts_.Shown()[0].text.rfind("Value must be between 0 and ", 0), 0u);
    EXPECT_EQ(Stored(region), stored);
    EXPECT_FALSE(Model().IsModified());
    // Cancelling after the refusal leaves the record as it was.
    driver.Click(dialog, IDCANCEL);
    driver.ProcessEvents();
    EXPECT_EQ(Stored(region), stored);
}

TEST_F(TouchDialogTest, JogAndRampAreStoredWithTheirSettings)
{
    OpenTagCanvas(kTouchCellPanel);
    TouchElem& region = Region("1C 1E 41 30 30 30 31 00");
    TEditTouchDlg& jog = Edit(region);
    Choose(jog, "Jog");
    driver.SelectComboItem(jog, IDC_OP_TAG, "DOOR");
    driver.Click(jog, IDC_OP_LOW);
    driver.Click(jog, IDC_OP_EXCLUSIVE);
    driver.SelectComboItem(jog, IDC_OP_REFRESH, ".2 Seconds");
    // Clear is enabled only while a feedback tag is chosen.
    EXPECT_FALSE(Enabled(jog, IDC_OP_CLEAR));
    driver.SelectComboItem(jog, IDC_OP_FEEDBACK, "TEMP");
    EXPECT_TRUE(Enabled(jog, IDC_OP_CLEAR));
    Ok(jog);
    // Low, exclusive, the refresh choice and the feedback tag all go into the stored Jog record.
    EXPECT_EQ(Stored(region), kHead + "1C 25 44 30 30 30 31 2C 53 78 41 30 30 30 32 00");

    // Reopened, it shows what was stored; "Cl&ear" takes the feedback tag off.
    TEditTouchDlg& again = Edit(region);
    EXPECT_TRUE(Checked(again, IDC_OP_LOW));
    EXPECT_TRUE(Checked(again, IDC_OP_EXCLUSIVE));
    EXPECT_EQ(again.GetDlgItemText(IDC_OP_REFRESH), ".2 Seconds");
    EXPECT_EQ(again.GetDlgItemText(IDC_OP_FEEDBACK), "TEMP");
    // Clear disables itself and moves the focus to the feedback box, so another tag can be chosen
    // at once.
    driver.Click(again, IDC_OP_CLEAR);
    EXPECT_FALSE(Enabled(again, IDC_OP_CLEAR));
    EXPECT_EQ(GetFocus(), again.GetDlgItem(IDC_OP_FEEDBACK));
    Ok(again);
    // Without the feedback tag, the Jog record is shorter than the one stored above.
    EXPECT_EQ(Stored(region), kHead + "1C 25 44 30 30 30 31 2C 43 78 00");

    // A ramp of an analog tag by its delta.
    TEditTouchDlg& ramp = Edit(region);
    Choose(ramp, "Ramp");
    // Ramp lists only LEVEL and TEMP.
    EXPECT_EQ(Entries(ramp, IDC_OP_TAG), (std::vector<std::string>{"LEVEL", "TEMP"}));
    driver.SelectComboItem(ramp, IDC_OP_TAG, "TEMP");
    driver.Focus(ramp, IDC_OP_DELTA);
    driver.PressKey('A', MK_CONTROL);
    // No Delete is pressed here: the Ctrl+A selection is typed over.
    driver.TypeKeys("0.5");
    Ok(ramp);
    EXPECT_EQ(Stored(region), kHead + "1C 1F 41 30 30 30 32 2C 30 2E 35 30 30 00");
}

// The keypad the panel model shows for the macro keys.
class KeypadRecorder : public KeypadDialogs {
public:
    void RunTextPanelKeypad(HWND, const std::string&, const int*, int) override { ++textKeypads; }
    // Records the owner window and both flags, and shows no keypad, so the click returns at once.
    void RunPanelKeypad(HWND parent, const std::string&, bool hasTouch, bool option, const int*, int) override
    {
        owner = parent;
        touch = hasTouch;
        exclusion = option;
    }
    HWND owner = nullptr;
    bool touch = false;
    bool exclusion = false;
    int textKeypads = 0;
};

TEST_F(TouchDialogTest, TheKeypadButtonShowsThePanelsKeypadOverTheDialog)
{
    OpenTagCanvas(kTouchCellPanel);
    KeypadRecorder keypads;
    // Installs the recorder as the keypad provider, so the Keypad button has something to open.
    SetKeypadDialogs(&keypads);
    TouchElem& region = Region("41 00");
    TEditTouchDlg& dialog = Edit(region);
    driver.Click(dialog, IDC_OP_KEYPAD);
    // Unregistered right after the click, before `keypads` leaves scope, and before the reopening
    // below that expects no provider.
    SetKeypadDialogs(nullptr);
    // The keypad is owned by the dialog itself, and it is asked for touch and for the exclusion
    // option.
    EXPECT_EQ(keypads.owner, dialog.GetHandle());
    EXPECT_TRUE(keypads.touch);
    EXPECT_TRUE(keypads.exclusion) << "type 14 without the exclusion asked";
    driver.Click(dialog, IDCANCEL);
    driver.ProcessEvents();

    // Without keypads to open, the macro operation shows no keypad button.
    TEditTouchDlg& again = Edit(Region("41 00"));
    // With no provider, the Keypad button is hidden, while the macro box is still shown.
    EXPECT_FALSE(Shown(again, IDC_OP_KEYPAD));
    EXPECT_TRUE(Shown(again, IDC_OP_MACRO));
}

// Goto chosen on a new region showed "0" (the pages run from 1) and OK
// stored page 1 without a word.
TEST_F(TouchDialogTest, GotoChosenShowsThePageOkStores)
{
    OpenTagCanvas(kTouchCellPanel);
    TouchElem& region = Region("1C 1E 41 30 30 30 31 00");
    TEditTouchDlg& dialog = Edit(region);
    Choose(dialog, "Goto");
    // A newly chosen Goto shows 1, the first page.
    EXPECT_EQ(dialog.GetDlgItemText(IDC_OP_PAGE), "1");
    Ok(dialog);
    // OK stores the page without raising a prompt.
    EXPECT_EQ(Stored(region), kHead + "1C 29 31 00");
    EXPECT_TRUE(prompts_.Shown().empty());

    // A stored Goto beyond the panel's pages keeps its page while it is shown.
    TouchElem& far = Region("1C 29 39 39 39 00");
    TEditTouchDlg& again = Edit(far);
    EXPECT_EQ(again.GetDlgItemText(IDC_OP_PAGE), "999");
    Choose(again, "Write");
    Choose(again, "Goto");
    // A stored page beyond the panel's range survives a switch to Write and back, and OK stores it
    // without a prompt, although the same number typed in was refused in the validation test.
    EXPECT_EQ(again.GetDlgItemText(IDC_OP_PAGE), "999");
    Ok(again);
    EXPECT_EQ(Stored(far), kHead + "1C 29 39 39 39 00");
    EXPECT_TRUE(prompts_.Shown().empty());
}

TEST_F(TouchDialogTest, TagKindsRefuseOkWithoutATagAndGotoAndMacroNeedNone)
{
    // With no tags, the tag kinds have nothing to choose.
    OpenCanvas(kTouchCellPanel);  // a project without tags
    TouchElem& region = Region("1C 29 35 00");
    TEditTouchDlg& dialog = Edit(region);
    EXPECT_EQ(dialog.GetDlgItemText(IDC_OP_LIST), "Goto");
    EXPECT_EQ(dialog.GetDlgItemText(IDC_OP_PAGE), "5");
    Choose(dialog, "Toggle");
    Ok(dialog);
    ASSERT_EQ(prompts_.Shown().size(), 1u);
    // A Toggle without a tag is refused with an exclamation box, the dialog stays open and the
    // record keeps its Goto.
    EXPECT_EQ(prompts_.Shown()[0].text, "Operation was not completed. Please select a tag.");
    EXPECT_EQ(prompts_.Shown()[0].caption, "Error: no tag");
    EXPECT_EQ(prompts_.Shown()[0].Icon(), static_cast<UINT>(MB_ICONEXCLAMATION));
    EXPECT_EQ(CountDialogs<TEditTouchDlg>(), 1);
    EXPECT_EQ(Stored(region), kHead + "1C 29 35 00");

    // A page the project has.
    const std::uint8_t page12[] = {12, 0, 0};
    // Adds page 12 to the project database; a return of 0 is taken as success, which makes page 12
    // acceptable.
    ASSERT_EQ(Db().PutPage(12, page12, sizeof page12), 0);
    Choose(dialog, "Goto");
    driver.Focus(dialog, IDC_OP_PAGE);
    driver.PressKey('A', MK_CONTROL);
    // The Ctrl+A selection is replaced by the typed text, and OK stores page 12 with no new
    // prompt.
    driver.TypeKeys("12");
    Ok(dialog);
    EXPECT_EQ(Stored(region), kHead + "1C 29 31 32 00");
    EXPECT_EQ(prompts_.Shown().size(), 1u);

    TEditTouchDlg& macro = Edit(region);
    Choose(macro, "Macro");
    // Sends a key to the macro the way the keypad does; a macro needs no tag, so OK stores it
    // without a prompt.
    macro.SendMessage(kMacroKeyMessage, 'A');
    Ok(macro);
    EXPECT_EQ(Stored(region), kHead + "41 00");
    EXPECT_EQ(prompts_.Shown().size(), 1u);
}

// Every kind with a tag writes to it: a tag without an output address is
// refused with a word, as a tag without a name is, and the region keeps its
// operation.
TEST_F(TouchDialogTest, TagKindsRefuseATagWithoutAnOutputAddress)
{
    OpenTagCanvas(kTouchCellPanel);
    const std::uint8_t register20[] = {20, 0, 0, 0};
    std::uint32_t id = 0;
    atag level;
    level.SetName("T1_LEVEL");
    // Each new tag is registered by name to get its id, then written with this address. As the
    // loop shows, this address is not taken as an output.
    level.SetAddress(0, register20, 4, kAddressRegister);
    ASSERT_TRUE(Db().GetAnalogRegistry()->Add("T1_LEVEL", id));
    ASSERT_TRUE(level.Write(id));
    dtag running;
    running.SetName("T1_RUNNING");
    running.SetAddress(0, register20, 4, kAddressRegister);
    ASSERT_TRUE(Db().GetDigitalRegistry()->Add("T1_RUNNING", id));
    ASSERT_TRUE(running.Write(id));

    TouchElem& region = Region("1C 1E 41 30 30 30 31 00");
    struct Case {
        const char* kind;
        const char* tag;
    };
    // Covers each tag kind, with both tags for Write, since Write offers both analog and digital
    // tags.
    for (const Case& c : {Case{"Write", "T1_LEVEL"}, Case{"Write", "T1_RUNNING"}, Case{"Jog", "T1_RUNNING"},
                          Case{"Toggle", "T1_RUNNING"}, Case{"Ramp", "T1_LEVEL"}}) {
        SCOPED_TRACE(std::string(c.kind) + " " + c.tag);
        TEditTouchDlg& dialog = Edit(region);
        Choose(dialog, c.kind);
        driver.SelectComboItem(dialog, IDC_OP_TAG, c.tag);
        // Ramp gets a delta, so an empty delta cannot be the reason for the refusal.
        if (std::string(c.kind) == "Ramp") {
            driver.Focus(dialog, IDC_OP_DELTA);
            driver.TypeKeys("1");
        }
        const std::size_t shown = prompts_.Shown().size();
        Ok(dialog);
        // Exactly one new prompt per case, naming the tag, and the region keeps its original
        // Write.
        ASSERT_EQ(prompts_.Shown().size(), shown + 1);
        EXPECT_EQ(prompts_.Shown().back().text,
                  "Operation was not completed. Tag \"" + std::string(c.tag) + "\" has no output address configured.");
        EXPECT_EQ(prompts_.Shown().back().caption, "Error: no output address");
        EXPECT_EQ(prompts_.Shown().back().Icon(), static_cast<UINT>(MB_ICONEXCLAMATION));
        EXPECT_EQ(CountDialogs<TEditTouchDlg>(), 1);
        EXPECT_EQ(Stored(region), kHead + "1C 1E 41 30 30 30 31 00");
        // Each case is cancelled, so the next Edit opens a fresh dialog.
        driver.Click(dialog, IDCANCEL);
        driver.ProcessEvents();
    }

    // A tag with an output is taken.
    TEditTouchDlg& dialog = Edit(region);
    Choose(dialog, "Toggle");
    driver.SelectComboItem(dialog, IDC_OP_TAG, "DOOR");
    const std::size_t shown = prompts_.Shown().size();
    Ok(dialog);
    EXPECT_EQ(prompts_.Shown().size(), shown);
    EXPECT_EQ(CountDialogs<TEditTouchDlg>(), 0);
    // DOOR has an output address, so the Toggle is stored without a prompt.
    EXPECT_EQ(Stored(region), kHead + "1C 1D 44 30 30 30 31 00");
}

TEST_F(TouchDialogTest, MacrosAreEditedWithThePanelsKeys)
{
    OpenTagCanvas(kTouchCellPanel);  // S-keys up to 133, key strings of 25
    TouchElem& region = Region("41 81 0D 00");
    TEditTouchDlg& dialog = Edit(region);
    // The macro text marks the cursor with `*`. The cursor counts keys, not characters, so after
    // A, [S2] and [CR] it is at 3.
    EXPECT_EQ(dialog.GetDlgItemText(IDC_OP_MACRO), "A[S2][CR]*");
    EXPECT_EQ(dialog.GetMacroCursor(), 3);
    EXPECT_TRUE(Shown(dialog, IDC_OP_MACRO));

    // Left twice, then a key and a delete.
    dialog.SendMessage(kMacroKeyMessage, 172);
    dialog.SendMessage(kMacroKeyMessage, 172);
    // Two left moves put the cursor after A; a key is inserted there, and the delete removes it
    // again.
    EXPECT_EQ(dialog.GetDlgItemText(IDC_OP_MACRO), "A*[S2][CR]");
    dialog.SendMessage(kMacroKeyMessage, 'B');
    EXPECT_EQ(dialog.GetDlgItemText(IDC_OP_MACRO), "AB*[S2][CR]");
    dialog.SendMessage(kMacroKeyMessage, 127);
    EXPECT_EQ(dialog.GetDlgItemText(IDC_OP_MACRO), "A*[S2][CR]");
    // Right at the end changes nothing; S-keys up to three.
    for (int i = 0; i < 4; ++i)
        dialog.SendMessage(kMacroKeyMessage, 173);
    // Four right moves from position 1 stop at the end, 3, so moving past the end is ignored.
    EXPECT_EQ(dialog.GetMacroCursor(), 3);
    dialog.SendMessage(kMacroKeyMessage, 128);
    dialog.SendMessage(kMacroKeyMessage, 130);
    EXPECT_TRUE(prompts_.Shown().empty());
    // The two keys sent just before add two S-keys, making three with [S2]. The next one raises an
    // OK-only message and is not added.
    dialog.SendMessage(kMacroKeyMessage, 131);
    ASSERT_EQ(prompts_.Shown().size(), 1u);
    EXPECT_EQ(prompts_.Shown()[0].text,
              "Three S-Keys have already been configured in this string.  Try removing one.");
    EXPECT_EQ(prompts_.Shown()[0].caption, "Application Message");
    EXPECT_EQ(prompts_.Shown()[0].Buttons(), static_cast<UINT>(MB_OK));
    EXPECT_EQ(dialog.GetDlgItemText(IDC_OP_MACRO), "A[S2][CR][S1][S3]*");
    // A full string takes no more keys, silently.
    for (int i = 0; i < 30; ++i)
        dialog.SendMessage(kMacroKeyMessage, 'Z');
    // Thirty more keys leave the string at its limit of 25, and no message is raised.
    EXPECT_EQ(dialog.GetWorkingKey().FunctionStringLength(), 25u);
    EXPECT_EQ(prompts_.Shown().size(), 1u);

    // Macro, Toggle, Macro: the macro starts empty.
    Choose(dialog, "Toggle");
    Choose(dialog, "Macro");
    // Leaving Macro for another kind and coming back starts the macro empty.
    EXPECT_EQ(dialog.GetDlgItemText(IDC_OP_MACRO), "*");
    driver.CloseBox(*dialog.GetHost());
    driver.ProcessEvents();
    // The close box discards the edits, and the region keeps its stored macro.
    EXPECT_EQ(Stored(region), kHead + "41 81 0D 00");
}

TEST_F(TouchDialogTest, APanelWithoutRecipesOffersSixKindsAndGotoKeepsItsItemData)
{
    OpenTagCanvas(4);  // touch cells, no recipes
    TouchElem& region = Region("1C 29 35 00");
    TEditTouchDlg& dialog = Edit(region);
    const auto entries = Entries(dialog, IDC_OP_LIST);
    // Without recipes, the recipe kind is missing, so Goto sits at index 4 instead of index 5 in
    // the seven-entry list.
    ASSERT_EQ(entries.size(), 6u);
    auto* list = static_cast<TComboBox*>(dialog.ChildWithId(IDC_OP_LIST));
    EXPECT_EQ(entries[4], "Goto");
    // Each entry carries its kind as item data, so the current kind is found by data rather than
    // by position.
    EXPECT_EQ(list->GetItemData(4), static_cast<std::uintptr_t>(kOperationGoto));
    EXPECT_EQ(dialog.GetCurrentKind(), kOperationGoto);
}

TEST_F(TouchDialogTest, ARefusedRecipeOrTagLeavesTheOperationAndItsGroupsUseAsTheyWere)
{
    OpenCanvas(kTouchCellPanel);  // a project without tags
    // Registers the still-empty recipe list, so the recipe kind is offered but has no groups.
    SetProjectRecipeList(&recipes);
    const std::string write = "1C 1E 41 30 30 30 31 00";
    TouchElem& plain = Region(write);
    TEditTouchDlg& first = Edit(plain);
    Choose(first, "Recipe Load/Transfer");
    EXPECT_TRUE(Enabled(first, IDC_OP_RECIPE));
    driver.Click(first, IDC_OP_RECIPE);
    // Clicking the recipe button with no groups raises a prompt instead of opening the recipe
    // dialog.
    ASSERT_EQ(prompts_.Shown().size(), 1u);
    EXPECT_EQ(prompts_.Shown()[0].text, "No recipe groups configured.\nConfigure recipe groups first.");
    EXPECT_EQ(prompts_.Shown()[0].caption, "Error: no recipes");
    // Nor may it store an operation that loads and transfers nothing.
    Ok(first);
    EXPECT_EQ(prompts_.Shown().back().text,
              "Recipe was not completed.\nChoose Configure Recipe and check Load, Transfer or both.");
    EXPECT_EQ(prompts_.Shown().back().caption, "Error: recipe operation");
    // An OK that would load and transfer nothing is refused, and the focus goes to the recipe
    // button.
    EXPECT_EQ(::GetFocus(), first.GetDlgItem(IDC_OP_RECIPE)) << "the button that completes it";
    EXPECT_FALSE(plain.IsRecipe());
    driver.Click(first, IDCANCEL);
    driver.ProcessEvents();
    EXPECT_EQ(Stored(plain), kHead + write);

    for (int i = 1; i <= 3; ++i) {
        TRecipeGroup group("G" + std::to_string(i));
        group.AddTag(1);
        // Each group gets tag 1, and Add returns 1 for each successful addition.
        ASSERT_EQ(recipes.Add(group), 1);
    }
    recipes.FindByNumber(3)->SetUseCount(1);  // the saved count of the region below
    // A stored recipe operation on group 3.
    const std::string load = "1C 26 03 00 02 00 B0 04";
    TouchElem& region = Region(load);
    TEditTouchDlg& dialog = Edit(region);
    EXPECT_EQ(dialog.GetDlgItemText(IDC_OP_LIST), "Recipe Load/Transfer");
    EXPECT_FALSE(Enabled(dialog, IDC_OP_RECIPE)) << "no recipe dialog to open";
    Choose(dialog, "Toggle");
    Ok(dialog);
    EXPECT_EQ(prompts_.Shown().back().text, "Operation was not completed. Please select a tag.");
    // After a refused Toggle, the region still holds its recipe on group 3.
    EXPECT_TRUE(region.IsRecipe());
    EXPECT_EQ(region.GetRecipeOp().GetGroupNumber(), 3);
    driver.Click(dialog, IDCANCEL);
    driver.ProcessEvents();
    EXPECT_EQ(CountDialogs<TEditTouchDlg>(), 0);
    EXPECT_EQ(Stored(region), kHead + load);
    // Cancel leaves both the record and group 3's use count as they were.
    EXPECT_EQ(recipes.FindByNumber(3)->GetUseCount(), 1);
}

TEST_F(TouchDialogTest, ChoosingAnotherKindReleasesTheRecipeGroupOnOk)
{
    OpenTagCanvas(kTouchCellPanel);
    SetProjectRecipeList(&recipes);
    for (int i = 1; i <= 3; ++i) {
        TRecipeGroup group("G" + std::to_string(i));
        ASSERT_EQ(recipes.Add(group), 1);
    }
    recipes.FindByNumber(3)->SetUseCount(1);
    TouchElem& region = Region("1C 26 03 00 00 00");
    TEditTouchDlg& dialog = Edit(region);
    Choose(dialog, "Write");
    Ok(dialog);
    EXPECT_FALSE(region.IsRecipe());
    // An accepted OK on another kind ends the recipe and takes group 3's use count from 1 to 0.
    EXPECT_EQ(recipes.FindByNumber(3)->GetUseCount(), 0);
    // The tag list's first entry, as a newly chosen write takes it.
    EXPECT_EQ(Stored(region), kHead + "1C 1E 44 30 30 30 31 00");
}

TEST_F(TouchDialogTest, OlderWritesWithAValueKeepItAndTheirCarriageReturns)
{
    OpenTagCanvas(kTouchCellPanel);
    // With three decimals, both older record forms show their value as 3.250.
    SetDecimals(kTagTemp, 3);
    for (const std::string write : {"1C 1E 41 30 30 30 32 2C 33 2E 32 35 30 00",
                                     "1C 1E 41 30 30 30 32 2C 33 2E 32 35 30 0D 00"}) {
        TouchElem& region = Region(write);
        TEditTouchDlg& dialog = Edit(region);
        EXPECT_TRUE(Checked(dialog, IDC_OP_VALUE_CHECK)) << write;
        EXPECT_TRUE(Enabled(dialog, IDC_OP_VALUE)) << write;
        EXPECT_EQ(dialog.GetDlgItemText(IDC_OP_VALUE), "3.250") << write;
        Ok(dialog);
        // OK with no change writes each record back in its own form, with or without the extra
        // trailing byte.
        EXPECT_EQ(Stored(region), kHead + write);
    }
}

// Each tab turns by its marked letter from any control, as Ctrl+Tab turns
// them; no letter is marked twice on either tab, tab labels included.
TEST_F(TouchDialogTest, AltAndATabsLetterTurnsToThatTab)
{
    OpenTagCanvas(kColorPanel);
    // A region made from a rectangle, with no record read, as a new placement has.
    auto placed = std::make_unique<TouchElem>(TRect(2000, 2000, 2040, 2040));
    TouchElem& region = *static_cast<TouchElem*>(Model().GetElements().Add(std::move(placed)));
    const std::string before = Stored(region);
    TEditTouchDlg& dialog = Edit(region);
    auto& tabs = static_cast<TTabControl&>(*driver.Control(dialog, IDC_TOUCH_TABS));
    EXPECT_EQ(tabs.GetItemText(0), "Oper&ation");
    EXPECT_EQ(tabs.GetItemText(1), "Touch &Style");
    // No accelerator letter is marked twice among the controls shown.
    EXPECT_EQ(driver.ControlMnemonicClashes(dialog), std::vector<std::string>{});
    driver.Focus(dialog, IDC_OP_TAG);
    // Alt+S from the tag box turns to the style tab, hides the operation controls and focuses the
    // checked flash style.
    driver.PressKey('S', MK_ALT);
    EXPECT_EQ(tabs.GetSel(), 1);
    EXPECT_TRUE(Shown(dialog, IDC_TOUCH_WIDTH));
    EXPECT_FALSE(Shown(dialog, IDC_OP_LIST));
    EXPECT_EQ(GetFocus(), dialog.GetDlgItem(IDC_TOUCH_FLASH_BORDER)) << "the checked flash style";
    EXPECT_EQ(driver.ControlMnemonicClashes(dialog), std::vector<std::string>{});
    // Alt+A turns back to the operation tab and focuses the operation list.
    driver.PressKey('A', MK_ALT);
    EXPECT_EQ(tabs.GetSel(), 0);
    EXPECT_TRUE(Shown(dialog, IDC_OP_LIST));
    EXPECT_FALSE(Shown(dialog, IDC_TOUCH_WIDTH));
    EXPECT_EQ(GetFocus(), dialog.GetDlgItem(IDC_OP_LIST));
    // Escape closes the dialog, and the record matches the one taken before editing.
    driver.PressKey(VK_ESCAPE);
    driver.ProcessEvents();
    EXPECT_EQ(CountDialogs<TEditTouchDlg>(), 0);
    EXPECT_EQ(Stored(region), before) << "turning the tabs changed nothing";
}

// Ctrl+Tab and Ctrl+Shift+Tab turn the tabs from the operation list and
// the tag box, in the MDI client as anywhere.
TEST_F(TouchDialogTest, CtrlTabTurnsTheTabsFromAnyField)
{
    OpenTagCanvas(kColorPanel);
    auto placed = std::make_unique<TouchElem>(TRect(2000, 2000, 2040, 2040));
    TouchElem& region = *static_cast<TouchElem*>(Model().GetElements().Add(std::move(placed)));
    TEditTouchDlg& dialog = Edit(region);
    auto& tabs = static_cast<TTabControl&>(*driver.Control(dialog, IDC_TOUCH_TABS));
    for (int id : {IDC_OP_LIST, IDC_OP_TAG}) {
        SCOPED_TRACE(id);
        // Each round must start on the first tab; the previous round's Ctrl+Shift+Tab ensures
        // that.
        ASSERT_EQ(tabs.GetSel(), 0);
        driver.Focus(dialog, id);
        driver.PressKey(VK_TAB, MK_CONTROL);
        EXPECT_EQ(tabs.GetSel(), 1);
        EXPECT_TRUE(Shown(dialog, IDC_TOUCH_WIDTH));
        driver.PressKey(VK_TAB, MK_CONTROL | MK_SHIFT);
        EXPECT_EQ(tabs.GetSel(), 0);
    }
    driver.PressKey(VK_ESCAPE);
    driver.ProcessEvents();
}

TEST_F(TouchDialogTest, TheBorderWidthShowsLiveAndCancelPutsBackWidthAndOperation)
{
    OpenTagCanvas(kColorPanel);
    auto placed = std::make_unique<TouchElem>(TRect(2000, 2000, 2040, 2040));  // becomes 60 x 40 pixels
    TouchElem& region = *static_cast<TouchElem*>(Model().GetElements().Add(std::move(placed)));
    const std::string before = Stored(region);
    TEditTouchDlg& dialog = Edit(region);
    // The largest border width allowed for this region's size.
    EXPECT_EQ(dialog.GetMaxBorderWidth(), 19);
    StyleTab(dialog);
    EXPECT_TRUE(Shown(dialog, IDC_TOUCH_WIDTH));
    EXPECT_FALSE(Shown(dialog, IDC_OP_LIST));
    EXPECT_TRUE(Checked(dialog, IDC_TOUCH_FLASH_BORDER));
    EXPECT_TRUE(Checked(dialog, IDC_TOUCH_ON));
    Screenshot(*dialog.GetHost(), "touch_region_style");
    auto& spin = static_cast<TUpDown&>(*driver.Control(dialog, IDC_TOUCH_WIDTH_SPIN));
    int lower = 0, upper = 0;
    // The spin's range runs from 0 to that largest width.
    spin.GetRange(lower, upper);
    EXPECT_EQ(lower, 0);
    EXPECT_EQ(upper, 19);
    spin.Step(1);
    spin.Step(1);
    driver.ProcessEvents();
    // The width starts at 1, and two steps give 3, applied to the region at once, before OK.
    EXPECT_EQ(region.GetBorderWidth(), 3);
    // Interior flashing takes the border controls away.
    driver.Click(dialog, IDC_TOUCH_FLASH_INTERIOR);
    // Choosing interior flashing disables the width and border controls, and choosing border
    // flashing again re-enables them.
    EXPECT_FALSE(Enabled(dialog, IDC_TOUCH_WIDTH));
    EXPECT_FALSE(Enabled(dialog, IDC_TOUCH_ON));
    driver.Click(dialog, IDC_TOUCH_FLASH_BORDER);
    EXPECT_TRUE(Enabled(dialog, IDC_TOUCH_WIDTH));

    // The operation changed too: Cancel puts both back.
    driver.Click(dialog, IDC_TOUCH_OFF);
    // Escape cancels, restoring the width to 1 and the whole record, with the model left
    // unmodified.
    driver.PressKey(VK_ESCAPE);
    driver.ProcessEvents();
    EXPECT_EQ(CountDialogs<TEditTouchDlg>(), 0);
    EXPECT_EQ(region.GetBorderWidth(), 1);
    EXPECT_EQ(Stored(region), before);
    EXPECT_FALSE(Model().IsModified());
}

}  // namespace
