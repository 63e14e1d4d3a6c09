// "Trend Display": the trend's tag and frequency shown, typed and kept on OK
// (a frequency outside 1-3600 refused), left alone by Cancel; help.

#include "plintvlr/dataelements/ui/tests/data_element_window_fixture.h"

#include "plintvlr/dataelements/trend_elem.h"
#include "plintvlr/dataelements/ui/trend_dlg.h"
#include "platform/ui/help.h"

#include <gtest/gtest.h>

namespace {

class TrendDialogTest : public DataElementWindowFixture {
protected:
    // Starts the trend's edit on the fake editor's MDI client, then finds the dialog by its
    // caption "Trend Display"; callers get a reference, so each test depends on that dialog being
    // found.
    TTrendDlg& Open(TrendElem& trend)
    {
        trend.Edit(EditorFake().client);
        TTrendDlg* dialog = OpenDialog<TTrendDlg>("Trend Display");
        EXPECT_NE(dialog, nullptr);
        return *dialog;
    }
};

// A frequency outside 1-3600 (or none) was taken into the range on OK
// without a word, and Tab said nothing either: it is refused with the range
// message on Tab and on OK, and the trend keeps its frequency.
TEST_F(TrendDialogTest, OkTakesTheTagAndAFrequencyWithinItsRangeAndRefusesOthers)
{
    // Each case pairs a typed text with the frequency OK must store. A zero marks the texts that
    // must be refused: one above 3600, zero itself, and an empty field.
    const struct {
        const char* typed;
        int frequency;  // 0: refused
    } cases[] = {{"5", 5}, {"3600", 3600}, {"1", 1}, {"5000", 0}, {"0", 0}, {"", 0}};
    OpenTagCanvas(kTouchCellPanel);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        // Every case starts from an unmodified model and a fresh trend at frequency 10. A refused
        // text can then be recognized by 10 surviving and the model staying unmodified.
        Model().SetModified(false);
        TrendElem trend({400, 400}, {2000, 1200});
        trend.SetFrequency(10);
        TTrendDlg& dialog = Open(trend);
        EXPECT_EQ(dialog.GetDlgItemText(IDC_TREND_FREQUENCY), "10");
        // A new trend shows "LEVEL". The case picks "DOOR" so that OK can be checked to store the
        // tag as well as the frequency.
        EXPECT_EQ(dialog.GetDlgItemText(IDC_TAGINFO_TAG), "LEVEL");
        driver.SelectComboItem(dialog, IDC_TAGINFO_TAG, "DOOR");
        driver.Focus(dialog, IDC_TREND_FREQUENCY);
        // Ctrl+A then Delete empties the field, so the typed text replaces "10" rather than
        // joining it.
        driver.PressKey('A', MK_CONTROL);
        driver.PressKey(VK_DELETE);
        driver.TypeKeys(c.typed);
        // The prompt count is taken here so that each refusal below must add exactly one prompt.
        std::size_t seen = prompts_.Shown().size();
        if (c.frequency == 0) {
            // Leaving the field by Tab must already give the range message, and Enter a second
            // one. The dialog stays open with the typed text, and neither the trend nor the model
            // changes.
            driver.PressKey(VK_TAB);
            driver.ProcessEvents();
            ASSERT_EQ(prompts_.Shown().size(), ++seen);
            EXPECT_EQ(prompts_.Shown().back().text, "Value must be between 1 and 3600");
            driver.PressKey(VK_RETURN);
            driver.ProcessEvents();
            ASSERT_EQ(prompts_.Shown().size(), ++seen);
            EXPECT_EQ(prompts_.Shown().back().text, "Value must be between 1 and 3600");
            EXPECT_EQ(CountDialogs<TTrendDlg>(), 1);
            EXPECT_EQ(dialog.GetDlgItemText(IDC_TREND_FREQUENCY), c.typed);
            EXPECT_EQ(trend.GetFrequency(), 10);
            EXPECT_FALSE(Model().IsModified());
            // Cancel after the refusals must also leave 10.
            driver.Click(dialog, IDCANCEL);
            driver.ProcessEvents();
            EXPECT_EQ(trend.GetFrequency(), 10);
            continue;
        }
        // For an accepted text, OK closes the dialog without any prompt, stores both the frequency
        // and the tag, and marks the model modified.
        driver.Click(dialog, IDC_TAGINFO_OK);
        driver.ProcessEvents();
        EXPECT_EQ(prompts_.Shown().size(), seen);
        EXPECT_EQ(CountDialogs<TTrendDlg>(), 0);
        EXPECT_EQ(trend.GetFrequency(), c.frequency);
        EXPECT_EQ(trend.GetTag(), kTagDoor);
        EXPECT_TRUE(Model().IsModified());
    }
}

TEST_F(TrendDialogTest, TheUpDownStepsTheFrequencyAndCancelKeepsTheTrend)
{
    OpenTagCanvas(kMonoPanel);
    TrendElem trend({400, 200}, {2000, 800});
    trend.SetTag(kTagValve);
    // The trend starts at the top of the range, so Up shows that the up-down control stops there;
    // Down then steps 3600 to 3599.
    trend.SetFrequency(3600);
    TTrendDlg& dialog = Open(trend);
    EXPECT_EQ(dialog.GetDlgItemText(IDC_TAGINFO_TAG), "VALVE");
    Screenshot(*dialog.GetHost(), "trend_display");
    // Up stops at 3600; down goes below it.
    driver.Focus(dialog, IDC_TREND_FREQUENCY);
    driver.PressKey(VK_UP);
    EXPECT_EQ(dialog.GetDlgItemText(IDC_TREND_FREQUENCY), "3600");
    driver.PressKey(VK_DOWN);
    EXPECT_EQ(dialog.GetDlgItemText(IDC_TREND_FREQUENCY), "3599");
    const std::size_t before = HelpRequests().size();
    driver.Click(dialog, IDHELP);
    ASSERT_EQ(HelpRequests().size(), before + 1);
    EXPECT_EQ(HelpRequests().back().data, 115u);
    // Cancel after stepping to 3599 leaves the trend at 3600 with its valve tag, and the model
    // unmodified.
    driver.Click(dialog, IDCANCEL);
    driver.ProcessEvents();
    EXPECT_EQ(CountDialogs<TTrendDlg>(), 0);
    EXPECT_EQ(trend.GetFrequency(), 3600);
    EXPECT_EQ(trend.GetTag(), kTagValve);
    EXPECT_FALSE(Model().IsModified());
}

TEST_F(TrendDialogTest, TheKeyboardWorksTheDialog)
{
    OpenTagCanvas(kTouchCellPanel);
    // Tab from the tag list to the frequency (its text selected), Enter for OK.
    TrendElem trend({400, 400}, {2000, 1200});
    TTrendDlg& dialog = Open(trend);
    driver.Focus(dialog, IDC_TAGINFO_TAG);
    // Tab moves from the tag list to the frequency with its text selected, so typing "42" replaces
    // that text instead of appending to it.
    driver.PressKey(VK_TAB);
    driver.TypeKeys("42");
    driver.PressKey(VK_RETURN);
    driver.ProcessEvents();
    EXPECT_EQ(CountDialogs<TTrendDlg>(), 0);
    EXPECT_EQ(trend.GetFrequency(), 42);
    EXPECT_TRUE(Model().IsModified());

    // Escape cancels.
    Model().SetModified(false);
    // The trend is reopened, now at 42. Ctrl+A alone selects the text, so "9" replaces it; Escape
    // must then drop the change.
    TTrendDlg& again = Open(trend);
    driver.Focus(again, IDC_TREND_FREQUENCY);
    driver.PressKey('A', MK_CONTROL);
    driver.TypeKeys("9");
    driver.PressKey(VK_ESCAPE);
    driver.ProcessEvents();
    EXPECT_EQ(CountDialogs<TTrendDlg>(), 0);
    EXPECT_EQ(trend.GetFrequency(), 42);
    EXPECT_FALSE(Model().IsModified());
}

}  // namespace
