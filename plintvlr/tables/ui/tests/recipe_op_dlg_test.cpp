// The recipe operation dialog as an engineer uses it: picking a group,
// Load and Transfer, typing values eight rows at a time, the completion tag
// and its value, OK and Cancel, checked on the operation handed back (its
// stored code) and on its opener and group.

#include "recipe_fixture.h"

#include "plintvlr/elements/ui/tag_combo_box.h"
#include "plintvlr/tables/ui/recipe_op_dlg.h"
#include "platform/ui/dialog.h"
#include "platform/ui/dialog_template.h"
#include "platform/ui/styles.h"

#include <memory>

namespace {

// Template id that SetUp registers for the opener window: a small captioned popup with one default
// OK button. StartOn creates the opener from it and Open passes it to each dialog. The tests
// expect the opener to be disabled while the dialog is open and enabled again once the dialog
// closes.
constexpr int kOpenerDialog = 21799;

// Fixture over RecipeGroupTest that adds an opener window and the dialog under test. StartOn must
// run before Open, because Open needs the started client and the opener.
class RecipeOpTest : public RecipeGroupTest {
protected:
    void SetUp() override
    {
        RecipeGroupTest::SetUp();
        // Registered after the base setup and before StartOn, so the template exists when the
        // opener is created from it.
        RegisterDialogTemplate(kOpenerDialog, {"Opener", 0, 0, 80, 30, WS_POPUP | WS_CAPTION, "MS Sans Serif", 8,
                                               {DefPushButton("OK", IDOK, 10, 8, 40, 14)}});
    }
    void TearDown() override
    {
        // The opener is released before the base teardown runs, in the reverse of the order that
        // SetUp and StartOn built things.
        opener.reset();
        RecipeGroupTest::TearDown();
    }

    // The program on a project with these groups, and an opener window.
    void StartOn(const std::vector<TRecipeGroup>& groups, int moreTags = 0)
    {
        MakeProject(groups, true, moreTags);
        RegisterRecipeGroupEditor();
        Start();
        opener = std::make_unique<TDialog>(nullptr, kOpenerDialog);
        opener->Create();
    }
    TRecipeOpDlg& Open(TRecipeOp& operation)
    {
        // Only a raw pointer to the dialog is kept, and tests judge whether it has closed with
        // IsWindow.
        dialog = new TRecipeOpDlg(&Client(), operation, opener.get());
        // EXPECT rather than ASSERT, because GoogleTest's ASSERT macros work only in functions
        // returning void. A failed Create is reported and the reference is still returned.
        EXPECT_TRUE(dialog->Create());
        // Pending events are processed so the controls show the state the dialog sets up before a
        // test reads them.
        driver.ProcessEvents();
        return *dialog;
    }
    std::string Text(int id) { return dialog->GetDlgItemText(id); }
    bool Enabled(int id) { return driver.Control(*dialog, id)->IsWindowEnabled(); }
    // Reads the kRows visible rows as "NAME=VALUE" from consecutive control ids, and an unused row
    // reads "=". For example, a group with SPEED and RUN gives "SPEED=", "RUN=" and six "=".
    std::vector<std::string> Rows()
    {
        std::vector<std::string> rows;
        for (int i = 0; i < TRecipeOpDlg::kRows; ++i)
            rows.push_back(Text(IDC_RO_FIRST_NAME + i) + "=" + Text(IDC_RO_FIRST_VALUE + i));
        return rows;
    }
    // Encodes the operation to bytes. A test can then check that a cancelled or refused dialog
    // left it unchanged, or compare what OK stored with an expected hex string.
    static Bytes Code(const TRecipeOp& operation)
    {
        Bytes code;
        operation.Encode(code);
        return code;
    }
    void Ok()
    {
        // Events are processed after the click so that the dialog has either closed or already
        // shown its refusal, in a message box answered in advance.
        driver.Click(*dialog, IDC_RO_OK);
        driver.ProcessEvents();
    }
    // An accepted OK or a Cancel destroys the dialog's window, while a refused OK leaves it open.
    bool Closed() { return !dialog->IsWindow(); }

    std::unique_ptr<TDialog> opener;
    TRecipeOpDlg* dialog = nullptr;
};

TEST_F(RecipeOpTest, WithoutAGroupTheFirstNameIsTakenAndCancelGivesEverythingBack)
{
    // "Wash" is passed first, yet the dialog starts on "Mix", the first group by name.
    StartOn({Group("Wash", {kSpeed, kLabel}), Group("Mix", {kSpeed, kRun})});
    TRecipeOp operation(Array());
    const Bytes before = Code(operation);
    TRecipeOpDlg& dlg = Open(operation);
    EXPECT_EQ(dlg.GetWindowText(), "Recipe Operation");
    EXPECT_EQ(TTestDriver::TemplateLayoutFaults(IDD_RECIPE_OPERATION), std::vector<std::string>{});
    EXPECT_FALSE(opener->IsWindowEnabled());
    // Sorted by name: "Mix" comes first, its tags with empty values.
    EXPECT_EQ(Text(IDC_RO_RECIPE), "Mix");
    EXPECT_EQ(Rows(), (std::vector<std::string>{"SPEED=", "RUN=", "=", "=", "=", "=", "=", "="}));
    EXPECT_EQ(Array().FindByName("Mix")->GetUseCount(), 1) << "the copy uses the group while the dialog is open";
    // Before Load is checked, the first name and value, the tags label, the completion tag and
    // both scroll buttons are all disabled.
    for (int id : {IDC_RO_FIRST_VALUE, IDC_RO_FIRST_NAME, IDC_RO_TAGS_LABEL, IDC_RO_COMPLETION_TAG, IDC_RO_UP, IDC_RO_DOWN})
        EXPECT_FALSE(Enabled(id)) << id;
    driver.Click(dlg, IDC_RO_LOAD);
    // Load enables only the rows that hold a tag. Mix has two tags, so value 1 is enabled and
    // value 2 is not.
    EXPECT_TRUE(Enabled(IDC_RO_FIRST_VALUE + 1));
    EXPECT_FALSE(Enabled(IDC_RO_FIRST_VALUE + 2));
    EXPECT_TRUE(Screenshot(*dlg.GetHost(), "recipe_operation"));

    driver.Type(dlg, IDC_RO_FIRST_VALUE, "7");
    driver.Click(dlg, IDCANCEL);
    driver.ProcessEvents();
    EXPECT_TRUE(Closed());
    // The 7 typed before Cancel is not written back: the operation encodes exactly as it did
    // before the dialog opened.
    EXPECT_EQ(Code(operation), before);
    EXPECT_TRUE(opener->IsWindowEnabled());
    // Closing gives back the group's use, which drops from 1 while open to 0.
    EXPECT_EQ(Array().FindByName("Mix")->GetUseCount(), 0);
}

TEST_F(RecipeOpTest, TwentyTagsScrollEightRowsAtATimeAndKeepWhatWasTyped)
{
    std::vector<std::uint16_t> tags = {kSpeed};
    // Adds ids 4 to 22, nineteen tags, which make twenty with SPEED. The same 19 is passed to
    // StartOn as extra tags.
    for (std::uint16_t id = 4; id < 4 + 19; ++id)
        tags.push_back(id);
    TRecipeGroup big("Big");
    for (std::uint16_t tag : tags)
        big.AddTag(tag);
    StartOn({big}, 19);
    TRecipeOp operation(Array(), Array().FindByName("Big"));
    operation.SetLoad(true);
    TRecipeOpDlg& dlg = Open(operation);
    EXPECT_EQ(Text(IDC_RO_FIRST_NAME), "SPEED");
    EXPECT_FALSE(Enabled(IDC_RO_UP));
    EXPECT_TRUE(Enabled(IDC_RO_DOWN));
    driver.Type(dlg, IDC_RO_FIRST_VALUE, "12.5");
    driver.Click(dlg, IDC_RO_DOWN);
    // Down moves by a whole page of kRows: first to 8, then to 16.
    EXPECT_EQ(dlg.GetFirstShownRow(), 8);
    EXPECT_EQ(Text(IDC_RO_FIRST_NAME), "T08");
    EXPECT_TRUE(Enabled(IDC_RO_UP));
    driver.Click(dlg, IDC_RO_DOWN);
    EXPECT_EQ(dlg.GetFirstShownRow(), 16);
    // At row 16 only tags 16 to 19 remain, so the fourth row shows T19 and rows 4 to 7 are empty
    // and disabled.
    EXPECT_EQ(Rows()[3], "T19=");
    for (int i = 4; i < 8; ++i) {
        EXPECT_EQ(Rows()[static_cast<std::size_t>(i)], "=");
        EXPECT_FALSE(Enabled(IDC_RO_FIRST_VALUE + i)) << i;
    }
    EXPECT_FALSE(Enabled(IDC_RO_DOWN));
    EXPECT_TRUE(Screenshot(*dlg.GetHost(), "recipe_operation_last_rows"));
    driver.Click(dlg, IDC_RO_UP);
    driver.Click(dlg, IDC_RO_UP);
    // After two Ups back to row 0, the 12.5 typed before scrolling is still there, shown with two
    // places as 12.50.
    EXPECT_EQ(Text(IDC_RO_FIRST_VALUE), "12.50");

    // Values never scrolled into view are still empty: OK says so and stays.
    driver.AnswerMessageBox(IDOK);
    Ok();
    EXPECT_FALSE(Closed());
    ASSERT_FALSE(driver.MessageBoxes().empty());
    EXPECT_EQ(driver.MessageBoxes().back().caption, "Error: load operation");
}

// Values were scaled through a binary fraction: 0.29 at two places was 28.
TEST_F(RecipeOpTest, ValuesAreStoredExactlyInTheirTagsUnits)
{
    StartOn({Group("Mix", {kSpeed, kLabel, kRun})});
    TRecipeOp operation(Array(), Array().FindByName("Mix"));
    TRecipeOpDlg& dlg = Open(operation);
    driver.Click(dlg, IDC_RO_LOAD);
    // At two places, 0.29 must be stored as exactly 29, which appears below as the word 1D 00.
    driver.Type(dlg, IDC_RO_FIRST_VALUE, "0.29");
    driver.Type(dlg, IDC_RO_FIRST_VALUE + 1, "ABC");
    driver.Type(dlg, IDC_RO_FIRST_VALUE + 2, "1");
    Ok();
    ASSERT_TRUE(Closed());
    // Load, group 1, 7 payload bytes: 29 as a word, "ABC" and its NUL, 1.
    EXPECT_EQ(Code(operation), HexVector("1C 26 01 00 07 00 1D 00 41 42 43 00 01"));
    EXPECT_TRUE(opener->IsWindowEnabled());
    EXPECT_EQ(Array().FindByName("Mix")->GetUseCount(), 1) << "the caller's operation holds its use";
}

// Enter reached OK without leaving the field, and a value beyond the tag's
// range was stored as the nearer bound; Tab out of the same field refused it.
TEST_F(RecipeOpTest, EnterRefusesAValueBeyondTheTagsRangeAsTabDoes)
{
    StartOn({Group("Mix", {kSpeed, kRun})});
    TRecipeOp operation(Array(), Array().FindByName("Mix"));
    operation.SetLoad(true);
    // These stored values let each refusal below be checked against the unchanged encoding taken
    // next.
    operation.Values() = {TTagValue(std::uint16_t{5}), TTagValue(std::uint8_t{1})};
    const Bytes before = Code(operation);
    TRecipeOpDlg& dlg = Open(operation);
    // Focus, Ctrl+A, Delete, then the keys, so the field holds only the new text and keeps the
    // focus. Enter then reaches OK without the field being left.
    const auto typeOver = [&](int field, const char* text) {
        driver.Focus(dlg, field);
        driver.PressKey('A', MK_CONTROL);
        driver.PressKey(VK_DELETE);
        driver.TypeKeys(text);
    };
    // "70000" goes into SPEED's value and "2" into RUN's. Each is refused, then typed over with an
    // accepted value.
    for (const char* typed : {"70000", "2"}) {
        SCOPED_TRACE(typed);
        const int field = std::string(typed) == "2" ? IDC_RO_FIRST_VALUE + 1 : IDC_RO_FIRST_VALUE;
        typeOver(field, typed);
        // The count taken before Enter lets the test see exactly one new box.
        const std::size_t shown = driver.MessageBoxes().size();
        driver.AnswerMessageBox(IDOK);
        driver.PressKey(VK_RETURN);
        driver.ProcessEvents();
        ASSERT_EQ(driver.MessageBoxes().size(), shown + 1);
        EXPECT_EQ(driver.MessageBoxes().back().caption, "Invalid range");
        EXPECT_FALSE(Closed());
        EXPECT_EQ(Code(operation), before);
        EXPECT_EQ(Text(field), typed) << "the field keeps what was typed, to be put right";
        // At two places, 655.35 is 65535, stored below as FF FF, and RUN gets 0.
        typeOver(field, field == IDC_RO_FIRST_VALUE ? "655.35" : "0");
    }
    driver.PressKey(VK_RETURN);
    driver.ProcessEvents();
    ASSERT_TRUE(Closed());
    // There are three payload bytes: the word FF FF and RUN's 00.
    EXPECT_EQ(Code(operation), HexVector("1C 26 01 00 03 00 FF FF 00"));
}

// A Text tag's size counts the NUL that ends its text on the panel: the
// field took one character more than the tag's registers hold.
TEST_F(RecipeOpTest, ATextTagTakesOneCharacterLessThanItsSize)
{
    StartOn({Group("Mix", {kLabel})});
    struct Case {
        std::uint8_t size;
        std::string kept;
        const char* code;  // empty: nothing to store
    };
    // Each size keeps one character fewer than itself. Size 8 keeps "ABCDEFG" and stores 8 bytes
    // with the NUL, size 2 keeps "A", and size 1 keeps nothing, so that case is cancelled.
    const Case cases[] = {
        {8, "ABCDEFG", "1C 26 01 00 08 00 41 42 43 44 45 46 47 00"},
        {2, "A", "1C 26 01 00 02 00 41 00"},
        {1, "", ""},  // room for the NUL alone
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.size));
        atag label;
        ASSERT_TRUE(label.Read(kLabel));
        // LABEL's size is rewritten and stored before each dialog opens, so each case sees its own
        // size.
        label.SetInternalAddress(0, c.size);
        ASSERT_TRUE(label.Write(kLabel));
        TRecipeOp operation(Array(), Array().FindByName("Mix"));
        TRecipeOpDlg& dlg = Open(operation);
        driver.Click(dlg, IDC_RO_LOAD);
        driver.Type(dlg, IDC_RO_FIRST_VALUE, "ABCDEFGHIJ");
        EXPECT_EQ(Text(IDC_RO_FIRST_VALUE), c.kept);
        if (*c.code) {
            Ok();
            ASSERT_TRUE(Closed());
            EXPECT_EQ(Code(operation), HexVector(c.code));
        } else {
            driver.Click(dlg, IDCANCEL);
            driver.ProcessEvents();
        }
    }
}

TEST_F(RecipeOpTest, FewerStoredValuesThanTagsAreAskedFor)
{
    StartOn({Group("Mix", {kSpeed})});
    // Stored when the group had one tag; it has three now.
    TRecipeOp operation(Array(), Array().FindByName("Mix"));
    operation.SetLoad(true);
    operation.Values().push_back(TTagValue(std::uint16_t{1250}));
    *Array().FindByName("Mix") = Group("Mix", {kSpeed, kLabel, kRun});
    TRecipeOpDlg& dlg = Open(operation);
    // The one stored value, 1250 at two places, shows as 12.50, while LABEL and RUN start empty.
    EXPECT_EQ(Rows(), (std::vector<std::string>{"SPEED=12.50", "LABEL=", "RUN=", "=", "=", "=", "=", "="}));
    driver.AnswerMessageBox(IDOK);
    // OK with empty values is refused, and the dialog stays open until they are typed.
    Ok();
    EXPECT_FALSE(Closed());
    driver.Type(dlg, IDC_RO_FIRST_VALUE + 1, "X");
    driver.Type(dlg, IDC_RO_FIRST_VALUE + 2, "0");
    Ok();
    ASSERT_TRUE(Closed());
    // The five payload bytes are 1250 as the word E2 04, "X" and its NUL, and RUN's 00.
    EXPECT_EQ(Code(operation), HexVector("1C 26 01 00 05 00 E2 04 58 00 00"));
}

TEST_F(RecipeOpTest, WithoutLoadTheValuesAreStoredEmpty)
{
    StartOn({Group("Mix", {kSpeed, kRun})});
    TRecipeOp operation(Array(), Array().FindByName("Mix"));
    operation.SetLoad(true);
    operation.Values() = {TTagValue(std::uint16_t{5}), TTagValue(std::uint8_t{1})};
    TRecipeOpDlg& dlg = Open(operation);
    // This click unchecks Load, because the operation was set to load.
    driver.Click(dlg, IDC_RO_LOAD);
    driver.Click(dlg, IDC_RO_TRANSFER);
    Ok();
    ASSERT_TRUE(Closed());
    EXPECT_FALSE(operation.IsLoad());
    EXPECT_TRUE(operation.HasUnsetValue());
    // This matches the code stored below with no completion tag, and it no longer carries the
    // values 5 and 1.
    EXPECT_EQ(Code(operation), HexVector("1C 27 01 00 00 00 00 00 00 00"));
}

TEST_F(RecipeOpTest, TheCompletionTagIsCheckedAndItsValueAskedFor)
{
    StartOn({Group("Mix", {kSpeed}), Group("Wash", {kLabel})});
    TRecipeOp operation(Array(), Array().FindByName("Mix"));
    TRecipeOpDlg& dlg = Open(operation);
    driver.Click(dlg, IDC_RO_TRANSFER);
    // Checking Transfer enables the completion tag choice.
    EXPECT_TRUE(Enabled(IDC_RO_COMPLETION_TAG));

    // Both kinds of LEVEL are listed.
    auto* combo = static_cast<TTagComboBox*>(driver.Control(dlg, IDC_RO_COMPLETION_TAG));
    // Returns the combo index whose item data is the given tag number, or -1 when the tag is not
    // listed.
    auto entry = [&](std::uintptr_t tag) {
        for (int i = 0; i < combo->GetCount(); ++i) {
            if (combo->GetItemData(i) == tag)
                return i;
        }
        return -1;
    };
    const int digital = entry(kLevelBit);
    const int analog = entry(kRecipeLevel);
    ASSERT_GE(digital, 0);
    ASSERT_GE(analog, 0);

    // A digital tag without an output address is refused and the choice cleared.
    driver.AnswerMessageBox(IDOK);
    // The box appears during the selection itself and is answered by the OK queued before it.
    driver.SelectComboItem(dlg, IDC_RO_COMPLETION_TAG, digital);
    ASSERT_EQ(driver.MessageBoxes().size(), 1u);
    EXPECT_EQ(driver.MessageBoxes()[0].caption, "Completion Tag Error");
    EXPECT_EQ(driver.MessageBoxes()[0].text,
              "Tag \"LEVEL\" cannot be used as a completion tag\nbecause it has no output address configured.");
    EXPECT_EQ(Text(IDC_RO_COMPLETION_TAG), "");

    // The analog LEVEL has one; with no value to send, No drops it.
    driver.SelectComboItem(dlg, IDC_RO_COMPLETION_TAG, analog);
    EXPECT_EQ(driver.MessageBoxes().size(), 1u);
    // This No answers the box that OK raises because there is no value to send. The completion tag
    // is dropped and the dialog closes.
    driver.AnswerMessageBox(IDNO);
    Ok();
    ASSERT_TRUE(Closed());
    EXPECT_EQ(driver.MessageBoxes().back().caption, "Error: empty tag value");
    // These are the same bytes as in WithoutLoadTheValuesAreStoredEmpty, so no completion tag is
    // kept.
    EXPECT_EQ(Code(operation), HexVector("1C 27 01 00 00 00 00 00 00 00"));
}

// At the keyboard: "Values to load" leads to the first value and Tab goes
// from value to value, past the names that are only shown; a refused
// completion tag gives the focus back to the tag to choose again.
TEST_F(RecipeOpTest, TheKeysGoFromValueToValueAndBackToARefusedTag)
{
    StartOn({Group("Mix", {kSpeed, kRun})});
    TRecipeOp operation(Array(), Array().FindByName("Mix"));
    TRecipeOpDlg& dlg = Open(operation);
    driver.Click(dlg, IDC_RO_LOAD);
    driver.Click(dlg, IDC_RO_TRANSFER);
    // Alt+V, the key of "Values to load", moves to the first value.
    driver.PressKey('V', MK_ALT);
    EXPECT_EQ(GetFocus(), dlg.GetDlgItem(IDC_RO_FIRST_VALUE));
    // Tab goes from one value to the next, skipping the name shown between them.
    driver.PressKey(VK_TAB);
    EXPECT_EQ(GetFocus(), dlg.GetDlgItem(IDC_RO_FIRST_VALUE + 1));
    driver.PressKey(VK_TAB, MK_SHIFT);
    EXPECT_EQ(GetFocus(), dlg.GetDlgItem(IDC_RO_FIRST_VALUE));

    auto* combo = static_cast<TTagComboBox*>(driver.Control(dlg, IDC_RO_COMPLETION_TAG));
    int digital = -1;
    for (int i = 0; i < combo->GetCount(); ++i) {
        if (combo->GetItemData(i) == kLevelBit)
            digital = i;
    }
    ASSERT_GE(digital, 0);
    // The focus is first put on the value to send, so the check below shows it moving back to the
    // refused combo.
    driver.Focus(dlg, IDC_RO_VALUE_TO_SEND);
    driver.AnswerMessageBox(IDOK);
    driver.SelectComboItem(dlg, IDC_RO_COMPLETION_TAG, digital);
    driver.ProcessEvents();
    ASSERT_EQ(driver.MessageBoxes().size(), 1u);
    EXPECT_EQ(GetFocus(), combo->GetHandle()) << "the focus is on the tag refused";
    // KeyboardFaults checks the whole dialog's keyboard setup and must find nothing.
    EXPECT_EQ(driver.KeyboardFaults(dlg), std::vector<std::string>{});
}

TEST_F(RecipeOpTest, AnotherGroupStartsWithEmptyValues)
{
    StartOn({Group("Mix", {kSpeed}), Group("Wash", {kSpeed})});
    TRecipeOp operation(Array(), Array().FindByName("Mix"));
    operation.SetLoad(true);
    operation.Values().push_back(TTagValue(std::uint16_t{300}));
    TRecipeOpDlg& dlg = Open(operation);
    // Mix's stored 300 shows as 3.00.
    EXPECT_EQ(Rows()[0], "SPEED=3.00");
    driver.SelectComboItem(dlg, IDC_RO_RECIPE, "Wash");
    // Choosing Wash shows its SPEED empty, so the value is not carried across to the other group.
    EXPECT_EQ(Rows()[0], "SPEED=");
    // The dialog's copy now holds its use on Wash.
    EXPECT_EQ(Array().FindByName("Wash")->GetUseCount(), 1);
    EXPECT_EQ(Array().FindByName("Mix")->GetUseCount(), 1) << "the caller's operation still uses Mix";
}

}  // namespace
