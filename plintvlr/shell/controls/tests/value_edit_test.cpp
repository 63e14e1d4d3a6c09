// The decimal field, typed into through the test driver on the entry test
// dialog: the numeric form, the decimals, the limits checked when taken, the
// fixed-point conversions, text entry, and a user locale with a decimal comma.

#include "entry_test_dialog.h"

#include "platform/ui/window_api.h"

#include <QLocale>
#include <QProcess>
#include <QTemporaryDir>

#include <clocale>
#include <cstdlib>

namespace {

class ValueEditTest : public EntryDialogTest {
protected:
    void SetUp() override { Open(); }
    // Empties the field and puts the focus in it.
    void Restart()
    {
        value().SetWindowText("");
        driver.Focus(*dialog, IDC_VALUE);
    }
    ValueEdit& value() { return *dialog->value; }
};

TEST_F(ValueEditTest, TypedNumbersKeepTheirFormAndPlaces)
{
    value().SetLimits(2, false, 0, 0);
    struct Case {
        const char* typed;
        const char* shown;
    };
    const Case cases[] = {
        {"12.345", "12.34"},  // no third place
        {"1-2", "12"},        // '-' only at the start
        {"-1.5", "-1.5"},
        {"12.34.", "1234."},  // a second '.' moves the point to the caret
        {"x1y2z", "12"},      // other characters are dropped
        {".5", ".5"},
    };
    for (const Case& c : cases) {
        Restart();
        driver.TypeKeys(c.typed);
        EXPECT_EQ(value().GetWindowText(), c.shown) << c.typed;
    }
    EXPECT_EQ(driver.BeepCount(), 0);

    // Without places a point was dropped without a word, and "1.5" read as
    // 15: the engineer is told each time one is typed.
    value().SetDecimals(0);
    Restart();
    const std::size_t shown = driver.MessageBoxes().size();
    driver.AnswerMessageBox(IDOK);
    driver.TypeKeys("1.");
    EXPECT_EQ(value().GetWindowText(), "1");
    ASSERT_EQ(driver.MessageBoxes().size(), shown + 1);
    EXPECT_EQ(driver.MessageBoxes().back().text, "This value has no decimal places: please enter a whole number");
    EXPECT_EQ(driver.MessageBoxes().back().caption, "Invalid value");
    driver.AnswerMessageBox(IDOK);
    driver.TypeKeys("5.");
    EXPECT_EQ(value().GetWindowText(), "15");
    EXPECT_EQ(driver.MessageBoxes().size(), shown + 2);
}

TEST_F(ValueEditTest, FourteenthCharacterBeepsAndIsDropped)
{
    value().SetLimits(3, false, 0, 0);
    Restart();
    driver.TypeKeys("1234567890123");
    EXPECT_EQ(value().GetWindowText(), "1234567890123");
    EXPECT_EQ(driver.BeepCount(), 0);
    driver.TypeKeys("4");
    EXPECT_EQ(value().GetWindowText(), "1234567890123");
    EXPECT_EQ(driver.BeepCount(), 1);
    driver.PressKey(VK_BACK);
    EXPECT_EQ(value().GetWindowText(), "123456789012");
    EXPECT_EQ(driver.BeepCount(), 1);
}

TEST_F(ValueEditTest, ARequiredFieldRefusesAnEmptyTextWhenTaken)
{
    value().SetRequired(true);
    const struct {
        bool limitsOn;
        const char* message;
    } cases[] = {
        {true, "Value must be between 0 and 1"},
        {false, "Please enter a value"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        value().SetLimits(0, c.limitsOn, 0, 1);
        Restart();
        // Emptied by the program too: a required number is never empty.
        EXPECT_FALSE(value().IsValid(false));
        const std::size_t shown = driver.MessageBoxes().size();
        driver.AnswerMessageBox(IDOK);
        EXPECT_FALSE(value().CanClose());
        ASSERT_EQ(driver.MessageBoxes().size(), shown + 1);
        EXPECT_EQ(driver.MessageBoxes().back().text, c.message);
        value().SetWindowText("1");
        EXPECT_TRUE(value().IsValid(false));
    }
    value().SetRequired(false);
    Restart();
    EXPECT_TRUE(value().IsValid(false));
}

TEST_F(ValueEditTest, ValuesBeyondTheLimitsMayBeTypedAndAreRefusedWhenTaken)
{
    value().SetLimits(1, true, 10, 500);
    struct Case {
        const char* typed;
        const char* message;  // null: taken, and written with its places
        const char* shown;
    };
    const Case cases[] = {
        {"5", "Value must be between 10.0 and 500.0", "5"},
        {"501", "Value must be between 10.0 and 500.0", "501"},
        {"-2.5", "Value must be between 10.0 and 500.0", "-2.5"},
        {"", nullptr, ""},  // an empty field is let be, as it always was
        {"42", nullptr, "42.0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        Restart();
        driver.TypeKeys(c.typed);
        EXPECT_EQ(value().GetWindowText(), c.typed) << "nothing is replaced while typing";
        const std::size_t shown = driver.MessageBoxes().size();
        if (c.message)
            driver.AnswerMessageBox(IDOK);
        driver.PressKey(VK_TAB);
        driver.ProcessEvents();
        EXPECT_EQ(value().GetWindowText(), c.shown);
        if (!c.message) {
            EXPECT_EQ(driver.MessageBoxes().size(), shown);
            continue;
        }
        ASSERT_EQ(driver.MessageBoxes().size(), shown + 1);
        EXPECT_EQ(driver.MessageBoxes().back().text, c.message);
        EXPECT_EQ(driver.MessageBoxes().back().caption, "Invalid range");
        EXPECT_EQ(GetFocus(), value().GetHandle());
    }
}

// A value the program shows beyond limits set afterwards (stored before the
// range changed) stays as it was, in the new places, and is taken as it is;
// the same value typed is refused.
TEST_F(ValueEditTest, LimitsSetOverAShownValueKeepItAndTheEngineersTypingIsJudged)
{
    const struct {
        long double shown;
        int decimals;
        long double minimum, maximum;
        const char* text;
    } cases[] = {
        {70000, 0, 0, 65535, "70000"},
        {-5, 3, 0, 655.35L, "-5.000"},
        {5, 0, 0, 1, "5"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        value().SetLimits(c.decimals, false, 0, 0);
        value().SetValue(c.shown);
        value().SetLimits(c.decimals, true, c.minimum, c.maximum);
        EXPECT_EQ(value().GetWindowText(), c.text);
        EXPECT_TRUE(value().IsValid(false));
        Restart();
        driver.TypeKeys(c.text);
        EXPECT_FALSE(value().IsValid(false));
    }

    // Limits set while a typed value stands (another tag chosen, the other
    // limit of a pair taken) brought it within them without a word: it stays
    // as typed and is refused when taken.
    value().SetLimits(1, true, 0, 1000);
    Restart();
    driver.TypeKeys("150.5");
    value().SetLimits(1, true, 0, 100);
    EXPECT_EQ(value().GetWindowText(), "150.5");
    EXPECT_TRUE(value().IsModified());
    EXPECT_FALSE(value().IsValid(false));
}

TEST_F(ValueEditTest, FixedPointValuesKeepTheirIntegerWhenThePlacesChange)
{
    value().SetLimits(2, false, 0, 0);
    value().SetScaledValue(1234);
    EXPECT_EQ(value().GetWindowText(), "12.34");
    long double scaled = 0;
    value().GetScaledValue(scaled);
    EXPECT_NEAR(static_cast<double>(scaled), 1234.0, 1e-9);
    value().SetDecimals(0);
    EXPECT_EQ(value().GetWindowText(), "1234");
    value().SetDecimals(3);
    EXPECT_EQ(value().GetWindowText(), "1.234");

    value().SetValue(-0.5L);
    EXPECT_EQ(value().GetWindowText(), "-0.500");
    EXPECT_TRUE(value().IsNegative());
    EXPECT_EQ(value().GetDecimalPointPos(), 2);
    value().SetInteger(-17);
    EXPECT_EQ(value().GetText(), "-17");
    EXPECT_EQ(value().GetDecimalPointPos(), -1);

    // The limits scale with the places too.
    value().SetLimits(1, true, 0, 100);  // 0.0 .. 100.0
    value().SetDecimals(2);              // 0.00 .. 10.00
    value().SetWindowText("50");
    EXPECT_TRUE(value().Validate());
    EXPECT_EQ(value().GetWindowText(), "10.00");
}

TEST_F(ValueEditTest, TextEntryTakesAnyCharacterUpToTheLimitAndIsNotClamped)
{
    value().SetLimits(0, true, 0, 1);
    value().mode = ValueEdit::kTextMode;
    value().LimitText(5);
    Restart();
    driver.TypeKeys("a.-9x");
    EXPECT_EQ(value().GetWindowText(), "a.-9x");
    EXPECT_EQ(driver.BeepCount(), 0);
    driver.TypeKeys("y");
    EXPECT_EQ(value().GetWindowText(), "a.-9x");
    EXPECT_EQ(driver.BeepCount(), 1);
    // A selection is replaced even at the limit.
    value().SetSelection(0, 2);
    driver.TypeKeys("Z");
    EXPECT_EQ(value().GetWindowText(), "Z-9x");
    EXPECT_EQ(driver.BeepCount(), 1);
    driver.Focus(*dialog, IDC_OTHER);
    EXPECT_EQ(value().GetWindowText(), "Z-9x");
    EXPECT_FALSE(value().Validate());
    EXPECT_EQ(driver.BeepCount(), 1);
}

TEST_F(ValueEditTest, AFieldOfItsOwnTakes32CharactersWhateverItWasGiven)
{
    auto* own = new ValueEdit(dialog.get(), 120, "7", 10, 200, 80, 20, 5);
    ASSERT_TRUE(own->Create());
    EXPECT_EQ(own->GetLimitText(), ValueEdit::kTextLimit - 1);
    own->mode = ValueEdit::kTextMode;
    own->SetWindowText("");
    driver.Type(*dialog, 120, std::string(40, 'w'));
    EXPECT_EQ(own->GetText(), std::string(32, 'w'));
    EXPECT_EQ(driver.BeepCount(), 8);
}

// A German locale compiled for the test, as a user's might be set.
class CommaLocale {
public:
    CommaLocale()
    {
        if (!dir_.isValid())
            return;
        const int built = QProcess::execute("localedef", {"-i", "de_DE", "-f", "UTF-8",
                                                          dir_.filePath("de_DE.UTF-8")});
        if (built != 0)
            return;
        ::setenv("LOCPATH", dir_.path().toLocal8Bit().constData(), 1);
        active_ = std::setlocale(LC_ALL, "de_DE.UTF-8") != nullptr;
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    }
    ~CommaLocale()
    {
        std::setlocale(LC_ALL, "C");
        ::unsetenv("LOCPATH");
        QLocale::setDefault(QLocale::c());
    }
    bool Active() const { return active_; }

private:
    QTemporaryDir dir_;
    bool active_ = false;
};

TEST_F(ValueEditTest, AUserLocaleWithADecimalCommaChangesNothing)
{
    CommaLocale locale;
    if (!locale.Active())
        GTEST_SKIP() << "no German locale can be made here";
    char probe[16];
    std::snprintf(probe, sizeof probe, "%.1f", 1.5);
    ASSERT_STREQ(probe, "1,5");  // the locale is in force

    value().SetLimits(2, true, -100, 100);
    Restart();
    driver.TypeKeys("12.345");
    EXPECT_EQ(value().GetWindowText(), "12.34");
    EXPECT_NEAR(static_cast<double>(value().GetValue()), 12.34, 1e-12);
    Restart();
    driver.TypeKeys("1,5");
    EXPECT_EQ(value().GetWindowText(), "15");
    driver.TypeKeys("0.");
    EXPECT_EQ(value().GetWindowText(), "150.");
    EXPECT_FALSE(value().IsValid()) << "150 is read as the C locale reads it, beyond 100";
    value().SetScaledValue(-1234);
    EXPECT_EQ(value().GetWindowText(), "-12.34");
    value().SetDecimals(0);
    EXPECT_EQ(value().GetWindowText(), "-1234");
}

}  // namespace
