// "Meter" as an engineer uses it: placed with the tool, then every control
// applied to the meter at once; the limits refused or kept; the scale, the
// labels and the size list following each other; another tag renewing the
// limits; OK keeping what was typed, Cancel putting everything back; help
// and the profile's defaults.

#include "plintvlr/dataelements/ui/tests/data_element_window_fixture.h"

#include "plintvlr/dataelements/meter_elem.h"
#include "plintvlr/dataelements/ui/meter_dlg.h"
#include "plintvlr/db/atag.h"
#include "plintvlr/db/plc_address_tables.h"
#include "plintvlr/shell/controls/num_edit.h"
#include "platform/ui/controls/check_box.h"
#include "platform/ui/controls/combo_box.h"
#include "platform/ui/help.h"

#include <gtest/gtest.h>

namespace {

const std::uint8_t kRegister12[] = {0x0C, 0, 0, 0};

class MeterDialogTest : public DataElementWindowFixture {
protected:
    // The fixture's analog tags with records: LEVEL 0.0 .. 100.0 (1 decimal,
    // alarm 'B' at 20.0 and 80.0), TEMP -50 .. 150.
    void WriteTags()
    {
        WriteTag(kTagLevel, "LEVEL", 1, 0, 1000, 'B', 200, 800);
        WriteTag(kTagTemp, "TEMP", 0, -50, 150, 0, 0, 0);
    }
    void WriteTag(int number, const char* name, int decimals, std::int32_t low, std::int32_t high, char alarm,
                  std::int32_t lowerAlarm, std::int32_t upperAlarm)
    {
        atag tag;
        tag.SetName(name);
        tag.SetAddress(0, kRegister12, 4, kAddressRegister);
        tag.SetDataType(kTypeSignedWord);
        tag.SetDecimals(static_cast<std::uint8_t>(decimals));
        tag.SetFlag(kAtagScaling);
        tag.SetScaling(kScalingLinear);
        tag.SetScaleRange(high, low, high, low);
        if (alarm) {
            tag.SetFlag(kAtagAlarm);
            tag.SetAlarmType(static_cast<std::uint8_t>(alarm));
            tag.SetAlarmLimits(upperAlarm, lowerAlarm);
        }
        ASSERT_TRUE(tag.Write(static_cast<std::uint32_t>(number)));
    }

    // A meter placed with the tool by a drag over the canvas; its dialog.
    EditMeterDlg* Place(DrawWindow& canvas, TPoint from, TPoint to)
    {
        canvas.SetTool(MeterElem::kTool);
        driver.Drag(canvas, At(from.x, from.y), At(to.x, to.y));
        return OpenDialog<EditMeterDlg>("Meter");
    }
    MeterElem& PlacedMeter()
    {
        auto* meter = dynamic_cast<MeterElem*>(Model().GetElements()[Model().GetElements().Count() - 1]);
        EXPECT_NE(meter, nullptr);
        return *meter;
    }
    EditMeterDlg& OpenOn(MeterElem& meter)
    {
        auto* dialog = new EditMeterDlg(EditorFake().client, meter, &EditorFake());
        EXPECT_TRUE(dialog->Create());
        driver.ProcessEvents();
        return *dialog;
    }
    static bool Checked(EditMeterDlg& dialog, int id)
    {
        return dynamic_cast<TCheckBox*>(dialog.ChildWithId(id))->GetCheck() == BST_CHECKED;
    }
    static bool Enabled(EditMeterDlg& dialog, int id) { return dialog.ChildWithId(id)->IsWindowEnabled(); }
    static std::vector<std::string> SizeNames(EditMeterDlg& dialog)
    {
        auto* list = dynamic_cast<TComboBox*>(dialog.ChildWithId(IDC_METER_SIZE_LIST));
        std::vector<std::string> names;
        for (int i = 0; i < list->GetCount(); ++i)
            names.push_back(list->GetString(i));
        return names;
    }
    static Bytes Record(const MeterElem& meter) { return RecordOf(meter); }
};

TEST_F(MeterDialogTest, PlacedTitledLimitedAndStored)
{
    DrawWindow& canvas = OpenTagCanvas(kTouchCellPanel, 2);
    WriteTags();
    EXPECT_TRUE(canvas.IsToolEnabled(MeterElem::kTool));
    EditMeterDlg* dialog = Place(canvas, {20, 4}, {120, 100});
    ASSERT_NE(dialog, nullptr) << "the placed meter opens its dialog";
    MeterElem& meter = PlacedMeter();
    EXPECT_EQ(dialog->GetDlgItemText(IDC_TAGINFO_TAG), "LEVEL");
    EXPECT_EQ(dialog->GetDlgItemText(IDC_METER_LOWER), "0.0");
    EXPECT_EQ(dialog->GetDlgItemText(IDC_METER_UPPER), "100.0");
    Screenshot(*dialog->GetHost(), "meter_dialog");

    driver.Click(*dialog, IDC_METER_SHOW_TITLE);
    EXPECT_TRUE(Enabled(*dialog, IDC_METER_TITLE));
    driver.TypeKeys("TANK");
    EXPECT_EQ(meter.GetTitle(), "TANK") << "applied as it is typed";
    driver.Click(*dialog, IDC_METER_SCALE);
    driver.Click(*dialog, IDC_METER_ALARM_BAR);
    EXPECT_TRUE(meter.IsScaleShown());
    EXPECT_TRUE(meter.IsAlarmBarShown());
    driver.Click(*dialog, IDC_METER_SHOW_LIMITS);
    EXPECT_TRUE(meter.IsPartShown(MeterElem::kPartLimits));

    // A lower limit typed, then Enter: OK takes the focused limit first.
    driver.Focus(*dialog, IDC_METER_LOWER);
    driver.PressKey('A', MK_CONTROL);
    driver.TypeKeys("12.5");
    driver.PressKey(VK_RETURN);
    driver.ProcessEvents();
    EXPECT_EQ(CountDialogs(), 0);
    EXPECT_EQ(meter.GetLowerLimit(), 12.5L);
    EXPECT_EQ(meter.GetScale().GetLowLabel().GetText(), "12.5");
    EXPECT_TRUE(Model().IsModified());
    EXPECT_EQ(meter.GetTag(), kTagLevel);

    const Bytes record = Record(meter);
    // Title, scale, limit labels, middle label, alarm bar and its three zones.
    EXPECT_EQ(record[4 + 14] | record[4 + 15] << 8, 0x7F1);
    // The limits scaled by the one decimal: 125 and 1000, as signed words.
    EXPECT_NE(Hex(record).find("1F 90 17 02 10 11 02 01 00"), std::string::npos);
    EXPECT_NE(Hex(record).find("06 7D 00 00 00 E8 03"), std::string::npos) << Hex(record);

    ASSERT_TRUE(Model().SavePage(SizeRectManager::kPageMode, 1));
    const std::string stored = StoredPage(1);
    EXPECT_EQ(stored, "01 00 " + Hex(record) + " 00");
    // Read back, the page writes the same record.
    SizeRectManager again(nullptr, true);
    again.LoadPage(SizeRectManager::kPageMode, 1);
    ASSERT_EQ(again.GetElements().Count(), 1);
    EXPECT_EQ(Hex(RecordOf(*again.GetElements()[0])), Hex(record));
    QImage page = PaintCanvas();
    SaveScreenshot(page, "meter_page_type14");
}

TEST_F(MeterDialogTest, LimitsRefusedOrKeptAndTheTagRenewsThem)
{
    OpenTagCanvas(kTouchCellPanel, 2);
    WriteTags();
    MeterElem meter({200, 100}, {3000, 2100});
    meter.SetTag(kTagLevel);
    EditMeterDlg& dialog = OpenOn(meter);
    // A lower limit not below the upper one went back to the old one without
    // a word, even as a click on OK closed the dialog: it is refused with the
    // range message, on Tab and on OK, and stays as typed to be put right.
    const auto retype = [&](int id, const char* text) {
        driver.Focus(dialog, id);
        driver.PressKey('A', MK_CONTROL);
        driver.TypeKeys(text);
    };
    retype(IDC_METER_LOWER, "100.0");
    driver.PressKey(VK_TAB);
    driver.ProcessEvents();
    ASSERT_EQ(prompts_.Shown().size(), 1u);
    EXPECT_EQ(prompts_.Shown().back().text, "Value must be between 0.0 and 99.9");
    EXPECT_EQ(dialog.GetDlgItemText(IDC_METER_LOWER), "100.0");
    EXPECT_EQ(meter.GetLowerLimit(), 0);
    driver.Click(dialog, IDC_TAGINFO_OK);
    driver.ProcessEvents();
    ASSERT_EQ(prompts_.Shown().size(), 2u);
    EXPECT_EQ(CountDialogs(), 1);
    EXPECT_EQ(meter.GetLowerLimit(), 0);
    retype(IDC_METER_LOWER, "10.0");
    driver.PressKey(VK_TAB);
    driver.ProcessEvents();
    EXPECT_EQ(meter.GetLowerLimit(), 10);
    // Enter with an upper limit not above the lower one keeps the dialog open.
    retype(IDC_METER_UPPER, "-5.0");
    driver.PressKey(VK_RETURN);
    driver.ProcessEvents();
    ASSERT_EQ(prompts_.Shown().size(), 3u);
    EXPECT_EQ(prompts_.Shown().back().text, "Value must be between 10.1 and 100.0");
    EXPECT_EQ(CountDialogs(), 1);
    EXPECT_EQ(dialog.GetDlgItemText(IDC_METER_UPPER), "-5.0");
    EXPECT_EQ(meter.GetUpperLimit(), 100);

    // Another tag: its limits, in both the meter and the edits.
    driver.SelectComboItem(dialog, IDC_TAGINFO_TAG, "TEMP");
    EXPECT_EQ(meter.GetTag(), kTagTemp);
    EXPECT_EQ(meter.GetLowerLimit(), -50);
    EXPECT_EQ(dialog.GetDlgItemText(IDC_METER_LOWER), "-50");
    EXPECT_EQ(dialog.GetDlgItemText(IDC_METER_UPPER), "150");

    // Typed limits survive OK (the tag is not given again).
    driver.Focus(dialog, IDC_METER_UPPER);
    driver.PressKey('A', MK_CONTROL);
    driver.TypeKeys("120");
    driver.Click(dialog, IDC_TAGINFO_OK);
    driver.ProcessEvents();
    EXPECT_EQ(CountDialogs(), 0);
    EXPECT_EQ(meter.GetUpperLimit(), 120);
    EXPECT_EQ(meter.GetLowerLimit(), -50);
}

TEST_F(MeterDialogTest, ScaleLabelsAndTheSizeList)
{
    OpenTagCanvas(kColorPanel);
    MeterElem meter({200, 100}, {4000, 4200});
    EditMeterDlg& dialog = OpenOn(meter);
    // Nothing optional shown: the size controls are off.
    EXPECT_TRUE(SizeNames(dialog).empty());
    for (int id : {IDC_METER_SIZE_LIST, IDC_METER_SIZE_WIDTH, IDC_METER_SIZE_HEIGHT, IDC_METER_SIZE_WIDTH_UPDOWN,
                   IDC_METER_SIZE_HEIGHT_UPDOWN})
        EXPECT_FALSE(Enabled(dialog, id)) << id;
    EXPECT_FALSE(Enabled(dialog, IDC_METER_SHOW_LIMITS));
    EXPECT_FALSE(Enabled(dialog, IDC_METER_TITLE));

    const int narrow = meter.GetMaxBarWidth();
    driver.Click(dialog, IDC_METER_SCALE);
    EXPECT_TRUE(Enabled(dialog, IDC_METER_SHOW_LIMITS));
    driver.Click(dialog, IDC_METER_SHOW_LIMITS);
    driver.Click(dialog, IDC_METER_SHOW_VALUE);
    EXPECT_EQ(SizeNames(dialog), (std::vector<std::string>{"Scale Limits", "Process value"}));
    EXPECT_EQ(dialog.GetDlgItemText(IDC_METER_SIZE_LIST), "Process value");
    EXPECT_TRUE(Enabled(dialog, IDC_METER_SIZE_WIDTH));
    // The bar width range follows the scale and the alarm bar.
    EXPECT_LT(meter.GetMaxBarWidth(), narrow + 1);
    auto* width = dynamic_cast<TNumEdit*>(dialog.ChildWithId(IDC_METER_BAR_WIDTH));
    EXPECT_EQ(width->GetMaximum(), meter.GetMaxBarWidth());
    driver.Click(dialog, IDC_METER_ALARM_BAR);
    EXPECT_EQ(width->GetMaximum(), meter.GetMaxBarWidth());

    // Sizes by the list.
    driver.SelectComboItem(dialog, IDC_METER_SIZE_LIST, "Scale Limits");
    driver.Focus(dialog, IDC_METER_SIZE_HEIGHT);
    driver.PressKey('A', MK_CONTROL);
    driver.TypeKeys("2");
    EXPECT_EQ(meter.GetLabelSize(MeterElem::kScaleLabels), TSize(1, 2));

    // The scale off takes the limit labels with it.
    driver.Click(dialog, IDC_METER_SCALE);
    EXPECT_FALSE(Checked(dialog, IDC_METER_SHOW_LIMITS));
    EXPECT_FALSE(Enabled(dialog, IDC_METER_SHOW_LIMITS));
    EXPECT_FALSE(meter.IsPartShown(MeterElem::kPartLimits));
    EXPECT_EQ(SizeNames(dialog), (std::vector<std::string>{"Process value"}));
    driver.Click(dialog, IDC_TAGINFO_OK);
}

// A title wider than the meter was cut on save to the characters shown,
// without a word, and widening the meter did not bring the rest back.
TEST_F(MeterDialogTest, ATitleWiderThanTheMeterIsStoredOnlyAsTheEngineerAccepts)
{
    DrawWindow& canvas = OpenTagCanvas(kTouchCellPanel, 2);
    WriteTags();
    EditMeterDlg* dialog = Place(canvas, {20, 4}, {21, 5});
    ASSERT_NE(dialog, nullptr);
    MeterElem& meter = PlacedMeter();
    Model().SetModified(false);
    driver.Click(*dialog, IDC_METER_SHOW_TITLE);
    driver.TypeKeys("Tank");
    const int shown = meter.GetTitleLabel().GetShown();
    ASSERT_GT(shown, 0);
    ASSERT_LT(shown, 4) << "the meter at its least width";
    const std::string question = "The title does not fit the meter's width: only " + std::to_string(shown) +
                                 " of its 4 characters show.\nStore the shorter title?";

    prompts_.Answer(IDNO);
    driver.PressKey(VK_RETURN);
    driver.ProcessEvents();
    ASSERT_EQ(prompts_.Shown().size(), 1u);
    EXPECT_EQ(prompts_.Shown().back().text, question);
    EXPECT_EQ(CountDialogs(), 1);
    EXPECT_FALSE(Model().IsModified());
    EXPECT_EQ(dialog->GetDlgItemText(IDC_METER_TITLE), "Tank");

    prompts_.Answer(IDYES);
    driver.Click(*dialog, IDC_TAGINFO_OK);
    driver.ProcessEvents();
    ASSERT_EQ(prompts_.Shown().size(), 2u);
    EXPECT_EQ(CountDialogs(), 0);
    EXPECT_TRUE(Model().IsModified());
    const std::string kept = std::string("Tank").substr(0, static_cast<std::size_t>(shown));
    EXPECT_EQ(meter.GetTitle(), kept);

    // What is stored reads back as it was shown, and OK asks no more.
    const Bytes record = Record(meter);
    ASSERT_TRUE(Model().SavePage(SizeRectManager::kPageMode, 1));
    SizeRectManager again(nullptr, true);
    again.LoadPage(SizeRectManager::kPageMode, 1);
    ASSERT_EQ(again.GetElements().Count(), 1);
    EXPECT_EQ(Hex(RecordOf(*again.GetElements()[0])), Hex(record));
    EXPECT_EQ(dynamic_cast<MeterElem&>(*again.GetElements()[0]).GetTitle(), kept);
    EditMeterDlg& reopened = OpenOn(meter);
    EXPECT_EQ(reopened.GetDlgItemText(IDC_METER_TITLE), kept);
    driver.Click(reopened, IDC_TAGINFO_OK);
    driver.ProcessEvents();
    EXPECT_EQ(prompts_.Shown().size(), 2u);
}

TEST_F(MeterDialogTest, WhileAFieldShowsARefusedValueThePageShowsTheLastOneTaken)
{
    DrawWindow& canvas = OpenTagCanvas(kTouchCellPanel, 2);
    WriteTags();
    EditMeterDlg* dialog = Place(canvas, {20, 4}, {120, 100});
    ASSERT_NE(dialog, nullptr);
    MeterElem& meter = PlacedMeter();
    driver.Click(*dialog, IDC_METER_SHOW_VALUE);
    ASSERT_EQ(dialog->GetDlgItemText(IDC_METER_SIZE_LIST), "Process value");
    // A value the field takes, shown on the page at once; then keys that
    // make it one the field refuses (bar widths from 1 to the meter's room,
    // character sizes from 1 to 6).
    const struct {
        int id;
        const char* taken;
        const char* refused;
        const char* shown;
    } cases[] = {
        {IDC_METER_BAR_WIDTH, "9", "9", "99"},
        {IDC_METER_BAR_WIDTH, "3", "\b", ""},
        {IDC_METER_SIZE_WIDTH, "2", "\b9", "9"},
        {IDC_METER_SIZE_HEIGHT, "3", "0", "30"},
        {IDC_METER_SIZE_HEIGHT, "2", "\b0", "0"},
    };
    for (const auto& c : cases) {
        const std::string what = std::to_string(c.id) + " " + c.shown;
        driver.Focus(*dialog, c.id);
        driver.PressKey('A', MK_CONTROL);
        driver.TypeKeys(c.taken);
        const Bytes taken = Record(meter);
        const QImage page = PaintCanvas();
        driver.TypeKeys(c.refused);
        ASSERT_EQ(dialog->GetDlgItemText(c.id), c.shown) << what;
        EXPECT_EQ(Hex(Record(meter)), Hex(taken)) << what;
        EXPECT_EQ(PaintCanvas(), page) << what;
        // Taken again before the focus leaves, which would refuse it.
        driver.PressKey('A', MK_CONTROL);
        driver.TypeKeys(c.taken);
    }
    EXPECT_EQ(meter.GetBarWidth(), 3);
    EXPECT_EQ(meter.GetLabelSize(MeterElem::kValueLabel), TSize(2, 2));
    driver.Click(*dialog, IDCANCEL);
}

TEST_F(MeterDialogTest, CancelPutsEverythingBack)
{
    OpenTagCanvas(kColorPanel);
    WriteTags();
    MeterElem meter({200, 100}, {4000, 4200});
    meter.SetTag(kTagLevel);
    const Bytes before = Record(meter);
    const TRect rect = meter.GetRect();
    for (int way = 0; way < 3; ++way) {
        EditMeterDlg& dialog = OpenOn(meter);
        driver.Click(dialog, IDC_METER_SHOW_TITLE);
        driver.TypeKeys("A LONG TITLE");
        driver.Click(dialog, IDC_METER_SCALE);
        driver.Click(dialog, IDC_METER_SHOW_LIMITS);
        driver.Click(dialog, IDC_METER_SHOW_TAG);
        driver.Click(dialog, IDC_METER_ALARM_BAR);
        driver.SelectComboItem(dialog, IDC_TAGINFO_TAG, "TEMP");
        driver.Focus(dialog, IDC_METER_BAR_WIDTH);
        driver.PressKey('A', MK_CONTROL);
        driver.TypeKeys("3");
        EXPECT_NE(Hex(Record(meter)), Hex(before));
        if (way == 0)
            driver.Click(dialog, IDCANCEL);
        else if (way == 1)
            driver.PressKey(VK_ESCAPE);
        else
            driver.ChooseSystemMenuItem(*dialog.GetHost(), SC_CLOSE);
        driver.ProcessEvents();
        EXPECT_EQ(CountDialogs(), 0) << way;
        EXPECT_EQ(Hex(Record(meter)), Hex(before)) << way;
        EXPECT_EQ(meter.GetRect(), rect) << way;
        EXPECT_FALSE(Model().IsModified()) << way;
    }
}

TEST_F(MeterDialogTest, HelpAndDefaults)
{
    OpenTagCanvas(kColorPanel);
    MeterElem meter({200, 100}, {4000, 4200});
    EditMeterDlg& dialog = OpenOn(meter);
    const std::size_t before = HelpRequests().size();
    driver.Click(dialog, IDHELP);
    ASSERT_EQ(HelpRequests().size(), before + 1);
    EXPECT_EQ(HelpRequests().back().data, 619u);

    driver.Click(dialog, IDC_METER_SCALE);
    driver.Click(dialog, IDC_METER_SHOW_UNIT);
    driver.Click(dialog, IDC_METER_SET_DEFAULT);
    driver.Click(dialog, IDC_TAGINFO_OK);
    driver.ProcessEvents();
    MeterElem next({200, 100}, {4000, 4200});
    EXPECT_TRUE(next.IsScaleShown());
    EXPECT_TRUE(next.IsPartShown(MeterElem::kPartUnit));
    EXPECT_FALSE(next.IsAlarmBarShown());
}

}  // namespace

namespace {

TEST_F(MeterDialogTest, ColourPageFromAStoredRecord)
{
    DrawWindow& canvas = OpenTagCanvas(kColorPanel, 2);
    WriteTags();
    // Two meters written by the program, stored as a page, then loaded.
    MeterElem left({200, 200}, {2800, 4200});
    left.SetTag(kTagLevel);
    left.SetTitle("LEVEL");
    left.ShowScale(true);
    left.ShowAlarmBar(true);
    left.ShowPart(MeterElem::kPartValue, true);
    MeterElem right({3200, 200}, {6200, 4200});
    right.SetTag(kTagTemp);
    right.SetTitle("TEMP");
    for (int part : {MeterElem::kPartTagName, MeterElem::kPartValue, MeterElem::kPartUnit})
        right.ShowPart(part, true);
    right.ShowScale(true);
    StorePage(3, Join({"03 00", Hex(RecordOf(left)), Hex(RecordOf(right)), "00"}));
    Model().LoadPage(SizeRectManager::kPageMode, 3);
    ASSERT_EQ(Model().GetElements().Count(), 2);
    canvas.Invalidate();
    SaveScreenshot(PaintCanvas(), "meter_page_colour");
    // Saved unchanged, it stores the same bytes.
    Model().SetModified();
    ASSERT_TRUE(Model().SavePage(SizeRectManager::kPageMode, 3));
    EXPECT_EQ(StoredPage(3), Join({"03 00", Hex(RecordOf(left)), Hex(RecordOf(right)), "00"}));
}

}  // namespace
