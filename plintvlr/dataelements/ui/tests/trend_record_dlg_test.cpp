// "Trend Recorder" as an engineer uses it: placed with the tool on a page,
// its labels, scales, limits, sizes and widths changed through the dialog,
// then stored, given back on Cancel, or asked for help.

#include "plintvlr/dataelements/ui/tests/data_element_window_fixture.h"

#include "plintvlr/dataelements/trend_record.h"
#include "plintvlr/dataelements/ui/trend_record_dlg.h"
#include "plintvlr/elements/tests/element_test_util.h"
#include "plintvlr/shell/frame_commands.h"
#include "platform/base/prompt.h"
#include "platform/ui/controls/check_box.h"
#include "platform/ui/help.h"
#include "platform/ui/message_box.h"

#include "platform/ui/window_api.h"

#include <gtest/gtest.h>

namespace {

// Helpers in this fixture place a recorder with the tool, reach the newest element in the model,
// and read or change the dialog's controls through the input driver.
class TrendRecordDialogTest : public DataElementWindowFixture {
protected:
    // A recorder placed with the tool by a drag from (20, 10) to (180, 100)
    // pixels; its dialog opens at once.
    TrendRecordDlg& Place(DrawWindow& canvas)
    {
        // Choosing the recorder command arms the tool on the canvas; the drag then gives the
        // recorder its rectangle.
        canvas.SendMessage(WM_COMMAND, CM_ADDTRENDRECORDER, 0);
        driver.Drag(canvas, At(20, 10), At(180, 100));
        auto* dialog = OpenDialog<TrendRecordDlg>("Trend Recorder");
        EXPECT_NE(dialog, nullptr);
        return *dialog;
    }
    TTrendRecord& Recorder()
    {
        // Takes the model's last element, which is the recorder just placed or loaded. The
        // dynamic_cast gives null if that element is of another kind, and the EXPECT records it.
        auto* recorder = dynamic_cast<TTrendRecord*>(Model().GetElements()[Model().GetElements().Count() - 1]);
        EXPECT_NE(recorder, nullptr);
        return *recorder;
    }
    bool Checked(TrendRecordDlg& dialog, int id)
    {
        // The control is cast to a check box without a check, so the id must name a check box.
        return static_cast<TCheckBox*>(driver.Control(dialog, id))->GetCheck() == BST_CHECKED;
    }
    bool Enabled(TrendRecordDlg& dialog, int id) { return driver.Control(dialog, id)->IsWindowEnabled(); }
    std::string Text(TrendRecordDlg& dialog, int id) { return dialog.GetDlgItemText(id); }
    // Replaces a field's text as typing over all of it does.
    void Retype(TrendRecordDlg& dialog, int id, std::string_view text)
    {
        // Focus, select all, and delete empty the field first, so an empty text leaves the field
        // blank and any other text replaces the old one.
        driver.Focus(dialog, id);
        driver.PressKey('A', MK_CONTROL);
        driver.PressKey(VK_DELETE);
        driver.TypeKeys(text);
    }
};

TEST_F(TrendRecordDialogTest, APlacedRecorderWithXLabelScaleAndFrequencyIsStored)
{
    DrawWindow& canvas = OpenTagCanvas(kTouchCellPanel, 2);
    TrendRecordDlg& dialog = Place(canvas);
    Screenshot(*dialog.GetHost(), "trend_recorder_dialog");
    // A newly placed recorder shows frequency 1.
    EXPECT_EQ(Text(dialog, IDC_RECORDER_FREQUENCY), "1");

    // Checking this box fills the label text with "Time" and gives the recorder that label at
    // once. The frequency, by contrast, waits for OK.
    driver.Click(dialog, IDC_RECORDER_TITLE + 1);  // X l&abel
    EXPECT_TRUE(Checked(dialog, IDC_RECORDER_TITLE + 1));
    EXPECT_EQ(Text(dialog, IDC_RECORDER_LABEL_TEXT), "Time");
    EXPECT_EQ(Recorder().GetLabelText(1), "Time");
    driver.Click(dialog, IDC_RECORDER_XSCALE);
    EXPECT_TRUE(Recorder().HasXScale());
    Retype(dialog, IDC_RECORDER_FREQUENCY, "5");
    EXPECT_EQ(Recorder().GetFrequency(), 1) << "the frequency waits for OK";
    driver.Click(dialog, IDC_TAGINFO_OK);
    EXPECT_EQ(CountDialogs(), 0);
    EXPECT_EQ(Recorder().GetFrequency(), 5);
    EXPECT_TRUE(Model().IsModified());

    // The model is saved as page 3 and its stored bytes are read back as hex.
    ASSERT_TRUE(Model().SavePage(SizeRectManager::kPageMode, 3));
    const Bytes stored = HexVector(StoredPage(3));
    // The page key, then the recorder: 5 counted parts, 1 pen, flags X label,
    // X scale and trend frame.
    ASSERT_GT(stored.size(), 24u);
    // Offsets 0 and 1 are skipped; the fixed comparison starts at offset 2.
    EXPECT_EQ(Hex(Bytes(stored.begin() + 2, stored.begin() + 10)), "1F 93 07 10 05 00 01 00");
    EXPECT_EQ(Hex(Bytes(stored.begin() + 20, stored.begin() + 22)), "2A 00");

    // Loading the page replaces the model's elements with those read from storage. Exactly one
    // must come back, and Recorder() then returns it.
    Model().LoadPage(SizeRectManager::kPageMode, 3);
    ASSERT_EQ(Model().GetElements().Count(), 1);
    TTrendRecord& back = Recorder();
    EXPECT_EQ(back.GetLabelText(1), "Time");
    EXPECT_TRUE(back.HasXScale());
    EXPECT_EQ(back.GetFrequency(), 5);
    Screenshot(Frame(), "trend_recorder_page_14");
}

TEST_F(TrendRecordDialogTest, LabelsComeWithTextAndGoWhenTheirTextIsDeleted)
{
    DrawWindow& canvas = OpenTagCanvas(kTouchCellPanel, 2);
    TrendRecordDlg& dialog = Place(canvas);
    // Checking the title box alone creates no label: the label exists only once text is typed.
    driver.Click(dialog, IDC_RECORDER_TITLE);  // Titl&e
    EXPECT_TRUE(Checked(dialog, IDC_RECORDER_TITLE));
    EXPECT_EQ(Text(dialog, IDC_RECORDER_LABEL_TEXT), "");
    EXPECT_EQ(Recorder().GetLabel(0), nullptr) << "no title before text is typed";
    driver.TypeKeys("Tank 4");
    EXPECT_EQ(Recorder().GetLabelText(0), "Tank 4");
    // At most 32 characters get in.
    driver.TypeKeys(std::string(40, 'x'));
    // "Tank 4" (6 characters) plus 40 more would make 46, but the label keeps 32. Input past 32
    // characters is dropped.
    EXPECT_EQ(Recorder().GetLabelText(0).size(), 32u);

    // Emptying the text removes the label while its box stays checked.
    Retype(dialog, IDC_RECORDER_LABEL_TEXT, "");
    EXPECT_EQ(Recorder().GetLabel(0), nullptr);
    EXPECT_TRUE(Checked(dialog, IDC_RECORDER_TITLE));

    // The Y label by Alt and its letter, which checks the box as a click
    // does and so hands the caret to the label's text, then typed.
    driver.PressKey('B', MK_ALT);
    EXPECT_TRUE(Checked(dialog, IDC_RECORDER_TITLE + 2));
    EXPECT_EQ(GetFocus(), dialog.GetDlgItem(IDC_RECORDER_LABEL_TEXT));
    driver.TypeKeys("bar");
    EXPECT_EQ(Recorder().GetLabelText(2), "bar");
    // Cleared again: the label goes.
    driver.Click(dialog, IDC_RECORDER_TITLE + 2);
    EXPECT_EQ(Recorder().GetLabel(2), nullptr);
    driver.Click(dialog, IDCANCEL);
}

TEST_F(TrendRecordDialogTest, ADigitalTagTakesAwayLimitsAndUnit)
{
    DrawWindow& canvas = OpenTagCanvas(kColorPanel, 2);
    TrendRecordDlg& dialog = Place(canvas);
    // Once these two boxes are checked, the pen has fields 1 and 2 and the lower limit shows "0".
    driver.Click(dialog, IDC_RECORDER_TITLE + 4);  // Li&mits
    driver.Click(dialog, IDC_RECORDER_TITLE + 5);  // &Unit
    ASSERT_TRUE(Recorder().HasPenField(1));
    ASSERT_TRUE(Recorder().HasPenField(2));
    EXPECT_EQ(Text(dialog, IDC_RECORDER_LOWER), "0");

    // Choosing the digital tag "DOOR" for the pen unchecks and disables limits and unit, removes
    // pen fields 1 and 2, and empties and disables the limit fields.
    driver.SelectComboItem(dialog, IDC_TAGINFO_TAG, "DOOR");
    EXPECT_EQ(Recorder().GetPen(0).tag, kTagDoor);
    for (int id : {IDC_RECORDER_TITLE + 4, IDC_RECORDER_TITLE + 5}) {
        EXPECT_FALSE(Checked(dialog, id)) << id;
        EXPECT_FALSE(Enabled(dialog, id)) << id;
    }
    EXPECT_FALSE(Recorder().HasPenField(1));
    EXPECT_FALSE(Recorder().HasPenField(2));
    EXPECT_EQ(Text(dialog, IDC_RECORDER_LOWER), "");
    EXPECT_EQ(Text(dialog, IDC_RECORDER_UPPER), "");
    EXPECT_FALSE(Enabled(dialog, IDC_RECORDER_LOWER));
    driver.Click(dialog, IDCANCEL);
}

TEST_F(TrendRecordDialogTest, LimitsAreCheckedWhenLeftAndWhenOkIsPressedInThem)
{
    DrawWindow& canvas = OpenTagCanvas(kColorPanel, 2);
    TrendRecordDlg& dialog = Place(canvas);
    // A lower limit not below the upper one: put back, with a beep.
    Retype(dialog, IDC_RECORDER_LOWER, "150");
    driver.PressKey(VK_TAB);
    EXPECT_EQ(Text(dialog, IDC_RECORDER_LOWER), "0");
    // The program's prompt service (here the tests' script) sounds the beep.
    ASSERT_EQ(prompts_.Beeps().size(), 1u);
    EXPECT_EQ(prompts_.Beeps()[0], static_cast<UINT>(MB_ICONEXCLAMATION));
    long double low = 0;
    long double high = 0;
    ASSERT_TRUE(Recorder().GetCurrentPenLimits(low, high));
    EXPECT_EQ(low, 0.0L);
    EXPECT_EQ(high, 100.0L);

    // An upper limit not above the lower one, refused by Enter: the dialog stays.
    Retype(dialog, IDC_RECORDER_UPPER, "-5");
    // Enter in the upper field with -5 keeps the dialog open, restores "100" and adds a second
    // beep.
    driver.PressKey(VK_RETURN);
    EXPECT_EQ(CountDialogs(), 1);
    EXPECT_EQ(Text(dialog, IDC_RECORDER_UPPER), "100");
    EXPECT_EQ(prompts_.Beeps().size(), 2u);

    // A valid limit confirmed with Enter is stored.
    Retype(dialog, IDC_RECORDER_LOWER, "10");
    // A valid lower limit of 10 confirmed with Enter closes the dialog and stores 10 to 100.
    driver.PressKey(VK_RETURN);
    EXPECT_EQ(CountDialogs(), 0);
    ASSERT_TRUE(Recorder().GetCurrentPenLimits(low, high));
    EXPECT_EQ(low, 10.0L);
    EXPECT_EQ(high, 100.0L);
}

TEST_F(TrendRecordDialogTest, WidthAndSizeButtonsAreOfferedOnlyWhereTheyCanAct)
{
    DrawWindow& canvas = OpenTagCanvas(kColorPanel, 2);
    TrendRecordDlg& dialog = Place(canvas);
    // Without an X scale the step width buttons act. With one they are disabled while NARROWER
    // acts, and each NARROWER press leaves the width a multiple of 200.
    for (int id : {IDC_RECORDER_NARROWER_STEP, IDC_RECORDER_WIDER_STEP})
        EXPECT_TRUE(Enabled(dialog, id)) << id;
    driver.Click(dialog, IDC_RECORDER_XSCALE);
    for (int id : {IDC_RECORDER_NARROWER_STEP, IDC_RECORDER_WIDER_STEP})
        EXPECT_FALSE(Enabled(dialog, id)) << id;
    EXPECT_TRUE(Enabled(dialog, IDC_RECORDER_NARROWER));
    const int width = Recorder().GetTrendWidth();
    driver.Click(dialog, IDC_RECORDER_NARROWER);
    EXPECT_EQ(Recorder().GetTrendWidth() % 200, 0);
    EXPECT_LT(Recorder().GetTrendWidth(), width);
    // Thirty more presses reach the narrowest width, where NARROWER is disabled.
    for (int i = 0; i < 30; ++i)
        driver.Click(dialog, IDC_RECORDER_NARROWER);
    EXPECT_FALSE(Enabled(dialog, IDC_RECORDER_NARROWER));

    // No text items: no size buttons.
    for (int id : {IDC_RECORDER_TEXT_NARROWER, IDC_RECORDER_TEXT_WIDER, IDC_RECORDER_TEXT_LOWER, IDC_RECORDER_TEXT_HIGHER})
        EXPECT_FALSE(Enabled(dialog, id)) << id;
    // Typing a title creates a text item of size 1. Five WIDER presses give 1 + 5 = 6, the
    // largest, which disables WIDER and enables NARROWER.
    driver.Click(dialog, IDC_RECORDER_TITLE);
    driver.TypeKeys("Tank");
    EXPECT_FALSE(Enabled(dialog, IDC_RECORDER_TEXT_NARROWER)) << "1 is the smallest";
    EXPECT_TRUE(Enabled(dialog, IDC_RECORDER_TEXT_WIDER));
    for (int i = 0; i < 5; ++i)
        driver.Click(dialog, IDC_RECORDER_TEXT_WIDER);
    EXPECT_EQ(Recorder().GetTextSize(0), TSize(6, 1));
    EXPECT_FALSE(Enabled(dialog, IDC_RECORDER_TEXT_WIDER)) << "6 is the largest";
    EXPECT_TRUE(Enabled(dialog, IDC_RECORDER_TEXT_NARROWER));
    Screenshot(*dialog.GetHost(), "trend_recorder_dialog_sizes");
    driver.Click(dialog, IDCANCEL);
}

// A frequency beyond 1-3600 (or none) was stored as the nearer bound with
// no message, not even on Tab.
TEST_F(TrendRecordDialogTest, OkRefusesAFrequencyOutOfRangeAndCancelGivesEverythingBack)
{
    DrawWindow& canvas = OpenTagCanvas(kColorPanel, 2);
    TrendRecordDlg& dialog = Place(canvas);
    // For each out-of-range text, Tab gives one range message and OK a second. The dialog stays
    // open with the text, and the recorder keeps frequency 1.
    for (const char* typed : {"9999", "", "0"}) {
        SCOPED_TRACE(typed);
        Retype(dialog, IDC_RECORDER_FREQUENCY, typed);
        std::size_t seen = prompts_.Shown().size();
        driver.PressKey(VK_TAB);
        driver.ProcessEvents();
        ASSERT_EQ(prompts_.Shown().size(), ++seen);
        EXPECT_EQ(prompts_.Shown().back().text, "Value must be between 1 and 3600");
        driver.Click(dialog, IDC_TAGINFO_OK);
        driver.ProcessEvents();
        ASSERT_EQ(prompts_.Shown().size(), ++seen);
        EXPECT_EQ(prompts_.Shown().back().text, "Value must be between 1 and 3600");
        EXPECT_EQ(CountDialogs(), 1);
        EXPECT_EQ(dialog.GetDlgItemText(IDC_RECORDER_FREQUENCY), typed);
        EXPECT_EQ(Recorder().GetFrequency(), 1);
    }
    // The top of the range, 3600, is accepted by OK.
    Retype(dialog, IDC_RECORDER_FREQUENCY, "3600");
    driver.Click(dialog, IDC_TAGINFO_OK);
    EXPECT_EQ(CountDialogs(), 0);
    EXPECT_EQ(Recorder().GetFrequency(), 3600);
    EXPECT_TRUE(Model().IsModified());

    Model().SetModified(false);
    // The record and rectangle are taken before reopening. The second dialog's changes reach the
    // recorder at once, which the ASSERT_NE shows, so Cancel must restore the bytes, the rectangle
    // and the unmodified state.
    const Bytes before = RecordOf(Recorder());
    const TRect rect = Recorder().GetRect();
    Recorder().Edit(EditorFake().client);
    auto* again = OpenDialog<TrendRecordDlg>("Trend Recorder");
    ASSERT_NE(again, nullptr);
    driver.Click(*again, IDC_RECORDER_TITLE + 1);
    driver.Click(*again, IDC_RECORDER_YSCALE);
    driver.Click(*again, IDC_RECORDER_TITLE + 3);
    driver.Click(*again, IDC_RECORDER_WIDER);
    driver.Click(*again, IDC_RECORDER_NARROWER_STEP);
    ASSERT_NE(RecordOf(Recorder()), before);
    driver.Click(*again, IDCANCEL);
    EXPECT_EQ(CountDialogs(), 0);
    EXPECT_EQ(Hex(RecordOf(Recorder())), Hex(before));
    EXPECT_EQ(Recorder().GetRect(), rect);
    EXPECT_FALSE(Model().IsModified());

    // Escape gives back as Cancel does.
    Recorder().Edit(EditorFake().client);
    auto* third = OpenDialog<TrendRecordDlg>("Trend Recorder");
    ASSERT_NE(third, nullptr);
    driver.Click(*third, IDC_RECORDER_XSCALE);
    driver.PressKey(VK_ESCAPE);
    EXPECT_EQ(CountDialogs(), 0);
    EXPECT_EQ(Hex(RecordOf(Recorder())), Hex(before));
}

TEST_F(TrendRecordDialogTest, HelpShowsTheRecordersTopic)
{
    DrawWindow& canvas = OpenTagCanvas(kMonoPanel, 2);
    TrendRecordDlg& dialog = Place(canvas);
    const std::size_t before = HelpRequests().size();
    driver.Click(dialog, IDHELP);
    ASSERT_EQ(HelpRequests().size(), before + 1);
    EXPECT_EQ(HelpRequests().back().data, 617u);
    driver.Click(dialog, IDCANCEL);
}

TEST_F(TrendRecordDialogTest, AColourPageLoadedFromAStoredRecordShowsItsRecorder)
{
    OpenTagCanvas(kColorPanel, 2);
    // The recorder is built in memory with labels, both scales, and fields 0 and 1 of pens 0 and 1
    // shown. The page screenshot then shows those parts.
    TTrendRecord recorder({400, 400}, {5600, 4000});
    recorder.AddPen(TTrendAttr(kTagDoor, 2));
    recorder.SetLabelText(0, "Tank level");
    recorder.SetLabelText(1, "Time");
    recorder.SetLabelText(2, "Level");
    recorder.ShowXScale(true);
    recorder.ShowYScale(true);
    for (int pen = 0; pen < 2; ++pen) {
        recorder.SelectPen(pen);
        recorder.ShowPenField(0, true);
        recorder.ShowPenField(1, true);
    }
    // The page is stored as hex framing the recorder's own record and then loaded, so the recorder
    // reaches the canvas by the read path rather than by placement.
    StorePage(4, "04 00 " + Hex(RecordOf(recorder)) + " 00");
    Model().LoadPage(SizeRectManager::kPageMode, 4);
    ASSERT_EQ(Model().GetElements().Count(), 1);
    // Invalidate and process events so the canvas repaints before the screenshot.
    CanvasWindow().Invalidate();
    driver.ProcessEvents();
    Screenshot(Frame(), "trend_recorder_page_colour");
}

}  // namespace

namespace {

TEST(TrendRecorderTemplate, ItsTextsFitTheirControlsAndClearTheGroupFrames)
{
    // The dialog's template must be registered before the driver can check its layout; an empty
    // fault list is expected.
    RegisterTrendRecordDialog();
    EXPECT_EQ(TTestDriver::TemplateLayoutFaults(IDD_TREND_RECORDER), std::vector<std::string>{});
}

}  // namespace
