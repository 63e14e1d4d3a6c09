// The meter in the started program, as the engineer works: the Meter button
// of the graphics tool bar, a drag on the page, "Meter" with a title, the
// scale, the alarm bar and a lower limit confirmed with Enter, Ctrl+S, then
// the stored record and the page brought back with Next and Previous.

#include "plintvlr/registrations.h"
#include "plintvlr/tests/page_session.h"

#include "plintvlr/dataelements/meter_elem.h"
#include "plintvlr/dataelements/ui/meter_dlg.h"
#include "plintvlr/pageedit/size_rect_manager.h"
#include "plintvlr/pageedit/ui/draw_window.h"
#include "plintvlr/pageedit/ui/graph_editor.h"
#include "plintvlr/shell/frame_commands.h"
#include "plintvlr/shell/graph_tool_bar.h"
#include "plintvlr/shell/zk_harbor.h"
#include "platform/ui/gadget.h"
#include "platform/ui/mdi_child.h"

#include <cstdio>
#include <string>
#include <vector>

namespace {

class MeterSession : public PageSession {
protected:
    void MakeProject() { PageSession::MakeProject("METERS", [] {}); }
    MeterElem* Meter() { return Find<MeterElem>(); }
    EditMeterDlg* OpenDialog() { return OpenHosted<EditMeterDlg>(); }
};

}  // namespace

TEST_F(MeterSession, PlaceTitleScaleAlarmLimitSaveAndComeBack)
{
    MakeProject();
    RegisterProgram();
    Start();
    ASSERT_EQ(Editor().GetCurrentPage(), 1);

    // The Meter button of the graphics tool bar, then a drag on the page.
    TGraphToolBar& bar = Frame().GetHarbor()->GetGraphBar();
    TGadget* button = bar.GadgetWithId(static_cast<int>(CM_ADDMETER));
    ASSERT_NE(button, nullptr) << "the graphics tool bar shows Meter";
    const TRect& bounds = button->GetBounds();
    driver.Idle(Frame());
    EXPECT_TRUE(button->GetEnabled());
    driver.ClickAt(bar, {(bounds.left + bounds.right) / 2, (bounds.top + bounds.bottom) / 2});
    EXPECT_EQ(Canvas().GetTool(), CM_ADDMETER);
    driver.Drag(Canvas(), At(20, 4), At(120, 100));
    EditMeterDlg* dialog = OpenDialog();
    ASSERT_NE(dialog, nullptr) << "placing opens the dialog";
    EXPECT_EQ(dialog->GetHost()->GetWindowText(), "Meter");
    MeterElem* meter = Meter();
    ASSERT_NE(meter, nullptr);

    // Title, scale and alarm bar; a lower limit typed and confirmed with Enter.
    driver.Click(*dialog, IDC_METER_SHOW_TITLE);
    driver.TypeKeys("TANK");
    driver.Click(*dialog, IDC_METER_SCALE);
    driver.Click(*dialog, IDC_METER_ALARM_BAR);
    driver.Focus(*dialog, IDC_METER_LOWER);
    driver.PressKey('A', MK_CONTROL);
    driver.TypeKeys("25");
    driver.PressKey(VK_RETURN);
    EXPECT_EQ(OpenDialog(), nullptr);
    EXPECT_TRUE(Model().IsModified());
    EXPECT_EQ(meter->GetTitle(), "TANK");
    EXPECT_EQ(meter->GetLowerLimit(), 25);
    Screenshot(Editor(), "meter_session_page");

    driver.PressKey('S', MK_CONTROL);
    EXPECT_FALSE(Model().IsModified());
    const std::string stored = Stored(1);
    // Title, scale (its labels went with "Li&mits", off while the scale was
    // off), alarm bar; LEVEL has no alarm, so its zones span 0 .. 100, over
    // a scale now 25 .. 100: no lower zone, the middle one, none above on
    // monochrome. The bar part's limits 25 and 100.
    ASSERT_GE(stored.size(), 3u * 24);
    const std::string flags = stored.substr(3 * 20, 5);
    EXPECT_EQ(flags, "91 02") << stored;
    EXPECT_NE(stored.find("1F 90 17 02 10 11 02 01 00"), std::string::npos) << stored;
    EXPECT_NE(stored.find("05 19 00 00 00 64 1F 8E"), std::string::npos) << stored;

    ASSERT_TRUE(driver.ChooseMenuItem(Frame(), CM_NEXTRECORD));
    EXPECT_EQ(Editor().GetCurrentPage(), 2);
    EXPECT_EQ(Meter(), nullptr);
    ASSERT_TRUE(driver.ChooseMenuItem(Frame(), CM_PREVIOUSRECORD));
    EXPECT_EQ(Editor().GetCurrentPage(), 1);
    meter = Meter();
    ASSERT_NE(meter, nullptr);
    EXPECT_EQ(meter->GetTitle(), "TANK");
    EXPECT_EQ(meter->GetLowerLimit(), 25);
    EXPECT_TRUE(meter->IsScaleShown());
    EXPECT_TRUE(meter->IsAlarmBarShown());
    EXPECT_TRUE(driver.MessageBoxes().empty());
}

// A meter copied and pasted is the meter it was: its dialog shows the same
// character sizes for its labels as the one it was copied from.
TEST_F(MeterSession, APastedMeterShowsTheSizesOfTheOneCopied)
{
    MakeProject();
    RegisterProgram();
    Start();
    ASSERT_TRUE(driver.ChooseMenuItem(Frame(), CM_ADDMETER));
    driver.Drag(Canvas(), At(20, 4), At(120, 100));
    EditMeterDlg* dialog = OpenDialog();
    ASSERT_NE(dialog, nullptr);
    const auto sizes = [&](EditMeterDlg& d) {
        return d.GetDlgItemText(IDC_METER_SIZE_WIDTH) + "x" + d.GetDlgItemText(IDC_METER_SIZE_HEIGHT);
    };
    const std::string placed = sizes(*dialog);
    driver.PressKey(VK_RETURN);
    ASSERT_EQ(OpenDialog(), nullptr);
    MeterElem* original = Meter();
    ASSERT_NE(original, nullptr);
    Model().DeselectAll();
    original->Select(true);
    ASSERT_TRUE(driver.ChooseMenuItem(Frame(), CM_COPY));
    ASSERT_TRUE(driver.ChooseMenuItem(Frame(), CM_PASTE));
    ASSERT_EQ(Model().GetElements().Count(), 2);
    auto* pasted = dynamic_cast<MeterElem*>(Model().GetElements()[1]);
    ASSERT_NE(pasted, nullptr);
    for (int label = 0; label < MeterElem::kLabelCount; ++label) {
        EXPECT_EQ(pasted->GetLabelSize(label).cx, original->GetLabelSize(label).cx) << label;
        EXPECT_EQ(pasted->GetLabelSize(label).cy, original->GetLabelSize(label).cy) << label;
    }
    Model().DeselectAll();
    pasted->Select(true);
    Canvas().SetFocus();
    driver.PressKey(VK_RETURN);
    dialog = OpenDialog();
    ASSERT_NE(dialog, nullptr) << "Enter opened the pasted meter";
    EXPECT_EQ(sizes(*dialog), placed);
    driver.PressKey(VK_ESCAPE);
}
