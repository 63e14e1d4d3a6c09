// The integer fields, typed into through the test driver on the entry test
// dialog: TNumEdit lets its text be retyped freely and checks its range when
// the value is taken, TSpinNumEdit keeps its up-down control in step.

#include "entry_test_dialog.h"

#include "platform/ui/controls/up_down.h"
#include "platform/ui/window_api.h"

#include <QClipboard>
#include <QGuiApplication>

#include <climits>

namespace {

class NumEditTest : public EntryDialogTest {
protected:
    void Clear(TEdit& edit)
    {
        edit.SetWindowText("");
        driver.Focus(*dialog, edit.GetId());
    }
};

TEST_F(NumEditTest, TheTextMayBeEmptyOrOutOfRangeWhileTypedAndIsCheckedWhenTheFocusLeaves)
{
    Open();
    TNumEdit& num = *dialog->num;
    num.SetRange(6, 1);
    num.SetValue(1);
    driver.Focus(*dialog, IDC_NUM);
    driver.PressKey(VK_END);
    driver.PressKey(VK_BACK);
    EXPECT_EQ(num.GetWindowText(), "") << "the only digit is gone, not put back";
    driver.TypeKeys("3");
    EXPECT_EQ(num.GetWindowText(), "3") << "not 13";
    EXPECT_TRUE(num.IsModified());

    // Outside the range, or empty: leaving for another field says so and
    // brings the focus back.
    struct Case {
        const char* typed;
        const char* shown;
        const char* message;  // null: taken as it is
    };
    const Case cases[] = {
        {"13", "13", "Value must be between 1 and 6"},
        {"5\b", "", "Value must be between 1 and 6"},
        {"0", "0", "Value must be between 1 and 6"},
        {"6", "6", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        Clear(num);
        driver.TypeKeys(c.typed);
        const std::size_t shown = driver.MessageBoxes().size();
        if (c.message)
            driver.AnswerMessageBox(IDOK);
        driver.PressKey(VK_TAB);
        driver.ProcessEvents();
        if (!c.message) {
            EXPECT_EQ(driver.MessageBoxes().size(), shown);
            continue;
        }
        ASSERT_EQ(driver.MessageBoxes().size(), shown + 1);
        EXPECT_EQ(driver.MessageBoxes().back().text, c.message);
        EXPECT_EQ(driver.MessageBoxes().back().caption, "Invalid range");
        EXPECT_EQ(GetFocus(), num.GetHandle());
        EXPECT_EQ(num.GetWindowText(), c.shown) << "the text is left to be put right";
    }

    // OK takes the value: refused the same way, the dialog stays open.
    Clear(num);
    driver.TypeKeys("9");
    driver.AnswerMessageBox(IDOK);
    driver.Click(*dialog, IDOK);
    EXPECT_TRUE(dialog->IsWindow());
    EXPECT_EQ(driver.MessageBoxes().back().text, "Value must be between 1 and 6");
}

// A refused value stays in the field, selected, whichever way the field was
// left: what the engineer types next replaces it instead of being appended.
TEST_F(NumEditTest, ARefusedValueIsSelectedForTheNextTyping)
{
    Open();
    TNumEdit& num = *dialog->num;
    num.SetRange(255, 0);
    for (const bool ok : {false, true}) {
        SCOPED_TRACE(ok ? "OK" : "Tab");
        Clear(num);
        driver.TypeKeys("999");
        driver.AnswerMessageBox(IDOK);
        if (ok)
            driver.Click(*dialog, IDOK);
        else
            driver.PressKey(VK_TAB);
        driver.ProcessEvents();
        ASSERT_TRUE(dialog->IsWindow());
        ASSERT_EQ(GetFocus(), num.GetHandle());
        EXPECT_EQ(num.GetWindowText(), "999");
        driver.TypeKeys("42");
        EXPECT_EQ(num.GetWindowText(), "42");
    }
}

TEST_F(NumEditTest, TheFieldsOwnKeysSelectCopyAndPasteDigitsOnly)
{
    Open();
    TNumEdit& num = *dialog->num;
    num.SetRange(1000, 0);
    driver.Type(*dialog, IDC_NUM, "42");
    driver.PressKey('A', MK_CONTROL);
    driver.PressKey('C', MK_CONTROL);
    driver.TypeKeys("7");
    EXPECT_EQ(num.GetWindowText(), "7") << "Ctrl+A selected the text";
    driver.PressKey('V', MK_CONTROL);
    EXPECT_EQ(num.GetWindowText(), "742");
    QGuiApplication::clipboard()->setText(QStringLiteral("5x"));
    driver.PressKey('V', MK_CONTROL);
    EXPECT_EQ(num.GetWindowText(), "742") << "a paste that is no number is refused";
}

TEST_F(NumEditTest, OnlyDigitsAndBackspaceGetInAndNothingBeeps)
{
    Open();
    TNumEdit& num = *dialog->num;
    num.SetRange(1000, 0);
    driver.Type(*dialog, IDC_NUM, "4a-.x 2+");
    EXPECT_EQ(num.GetWindowText(), "42");
    EXPECT_EQ(num.GetValue(), 42);
    EXPECT_EQ(driver.BeepCount(), 0);

    // A read-only field types nothing, not even a correction.
    num.SetRange(6, 1);
    num.SetReadOnly(true);
    driver.Type(*dialog, IDC_NUM, "9\b");
    EXPECT_EQ(num.GetWindowText(), "42");
}

TEST_F(NumEditTest, TextsSetByTheProgramReadClampedAndOutOfRangeTextsSaturate)
{
    Open();
    TNumEdit& num = *dialog->num;
    num.SetRange(500, -20);
    struct Case {
        const char* text;
        int raw;
        int value;
    };
    const Case cases[] = {
        {"123", 123, 123},          {"99999999999", INT_MAX, 500}, {"-9999999999", INT_MIN, -20},
        {"", 0, 0},                 {"  -7x", -7, -7},             {"1234567890123", INT_MAX, 500},
        {"abc", 0, 0},              {"-30", -30, -20},       {"  12345678999", 123456789, 500},
    };
    for (const Case& c : cases) {
        num.SetWindowText(c.text);
        EXPECT_EQ(num.GetRawValue(), c.raw) << c.text;
        EXPECT_EQ(num.GetValue(), c.value) << c.text;
    }
    num.SetValue(-15);
    EXPECT_EQ(num.GetWindowText(), "-15");
}

TEST_F(NumEditTest, WhileTheTypedTextIsOneTheFieldRefusesItsPreviewIsTheLastValueItTook)
{
    // What a dialog hands its element (and its preview) as the text changes.
    Open();
    TNumEdit& num = *dialog->num;
    num.SetRange(50, 1);
    num.SetValue(7);
    driver.Focus(*dialog, IDC_NUM);
    driver.PressKey(VK_END);
    const struct {
        const char* typed;
        const char* shown;
        int value;
    } steps[] = {
        {"9", "79", 7},   // above the range: the program's 7
        {"\b", "7", 7},   // taken again
        {"\b", "", 7},    // empty
        {"4", "4", 4},    // taken
        {"2", "42", 42},  // taken
        {"0", "420", 42}, // above the range
        {"\b\b\b0", "0", 42},
    };
    for (const auto& step : steps) {
        driver.TypeKeys(step.typed);
        ASSERT_EQ(num.GetWindowText(), step.shown);
        EXPECT_EQ(num.GetPreviewValue(), step.value) << step.shown;
    }
    // A text the program puts there is the value again, read within the range.
    num.SetWindowText("99");
    EXPECT_EQ(num.GetPreviewValue(), 50);
    num.SetValue(3);
    driver.PressKey(VK_END);
    driver.TypeKeys("\b");
    EXPECT_EQ(num.GetPreviewValue(), 3);
    // The value taken at OK or Apply stays the typed one, clamped.
    driver.TypeKeys("77");
    EXPECT_EQ(num.GetPreviewValue(), 3);
    EXPECT_EQ(num.GetValue(), 50);
    num.SetValue(5);
}

TEST_F(NumEditTest, SpinFieldStartsAtTheMinimumOfARangeSetBeforeItsWindowAndFollowsLaterRanges)
{
    TSpinNumEdit& spin = *dialog->spin;
    spin.SetRange(50, 5);
    EXPECT_EQ(spin.GetUpDown(), nullptr);
    Open();
    const HWND upDownHandle = dialog->GetDlgItem(IDC_SPIN + 10000);
    ASSERT_NE(upDownHandle, nullptr);
    EXPECT_EQ(upDownHandle, spin.GetUpDown());
    auto* upDown = dynamic_cast<TUpDown*>(GetWindowPtr(upDownHandle));
    ASSERT_NE(upDown, nullptr);
    int lower = 0;
    int upper = 0;
    upDown->GetRange(lower, upper);
    EXPECT_EQ(lower, 5);
    EXPECT_EQ(upper, 50);
    EXPECT_EQ(upDown->GetPos(), 5);
    EXPECT_EQ(upDown->GetBuddy(), spin.GetHandle());
    EXPECT_EQ(spin.GetWindowText(), "5");
    const DWORD style = upDown->GetStyle();
    EXPECT_EQ(style & (UDS_ARROWKEYS | UDS_ALIGNRIGHT | UDS_SETBUDDYINT),
              UDS_ARROWKEYS | UDS_ALIGNRIGHT | UDS_SETBUDDYINT);

    upDown->Step(+1);
    EXPECT_EQ(spin.GetWindowText(), "6");

    spin.SetRange(20, 10);
    EXPECT_EQ(spin.GetMaximum(), 20);
    EXPECT_EQ(spin.GetMinimum(), 10);
    upDown->GetRange(lower, upper);
    EXPECT_EQ(lower, 10);
    EXPECT_EQ(upper, 20);
    // A value typed beyond the new range is left for the range check; the
    // arrows step from within the range.
    spin.SetWindowText("");
    driver.Type(*dialog, IDC_SPIN, "25");
    EXPECT_EQ(spin.GetWindowText(), "25");
    upDown->Step(-1);
    EXPECT_EQ(spin.GetWindowText(), "19");
}

TEST_F(NumEditTest, SpinFieldIsEnabledAndShownTogetherWithItsUpDownControl)
{
    Open();
    TSpinNumEdit& spin = *dialog->spin;
    const HWND upDown = spin.GetUpDown();
    spin.Enable(false);
    EXPECT_FALSE(spin.IsWindowEnabled());
    EXPECT_FALSE(IsWindowEnabled(upDown));
    spin.Enable(true);
    EXPECT_TRUE(spin.IsWindowEnabled());
    EXPECT_TRUE(IsWindowEnabled(upDown));
    spin.Show(SW_HIDE);
    EXPECT_FALSE(spin.IsWindowVisible());
    EXPECT_FALSE(IsWindowVisible(upDown));
    spin.Show(SW_SHOW);
    EXPECT_TRUE(spin.IsWindowVisible());
    EXPECT_TRUE(IsWindowVisible(upDown));
}

}  // namespace

namespace {

// What the number fields' own rules leave out of the typing is said in the
// status line in the edit's words: a character the field does not take there,
// or one past its limit.
TEST(NumberFieldWords, ACharacterTheRulesLeaveOutIsSaid)
{
    RegisterEntryTestDialog();
    struct Case {
        int id;
        const char* typed;
        const char* kept;
        const char* said;
    };
    const Case cases[] = {
        {IDC_NUM, "1a2", "12", "Left out \"a\": not taken by this field"},
        {IDC_VALUE, "1x-", "1", "Left out \"x-\": not taken by this field"},
        {IDC_VALUE, "12345678901234", "1234567890123", "Left out \"4\": not taken by this field"},
        {IDC_NUM, "123", "123", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        TTestDriver driver;
        TTestStatusLine status;
        TEntryTestDlg dialog;
        dialog.Attr.Style |= WS_VISIBLE;
        ASSERT_TRUE(dialog.Create());
        driver.Show(dialog);
        driver.Type(dialog, c.id, c.typed);
        EXPECT_EQ(dialog.GetDlgItemText(c.id), c.kept);
        EXPECT_EQ(status.Text(), c.said);
        dialog.Destroy();
    }
}

}  // namespace
