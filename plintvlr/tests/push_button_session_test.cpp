// The push button in the started program, as the engineer works: the Push
// Button of the graphics tool bar, a drag on a type-14 page that touches in
// cells, "Button Operation" with a style, the labels "RUN" and "STOP" and a
// lamp, OK, Ctrl+S, then the stored record byte for byte and the page
// brought back with Next and Previous. (The page's key bar is driven the
// same way in data_elements_in_editor_test.cpp.)

#include "plintvlr/registrations.h"
#include "plintvlr/tests/page_session.h"

#include "plintvlr/dataelements/button_elem.h"
#include "plintvlr/dataelements/ui/edit_push_dlg.h"
#include "plintvlr/db/tqs_bitmaps.h"
#include "plintvlr/pageedit/size_rect_manager.h"
#include "plintvlr/pageedit/ui/draw_window.h"
#include "plintvlr/pageedit/ui/graph_editor.h"
#include "plintvlr/shell/frame_commands.h"
#include "plintvlr/shell/graph_tool_bar.h"
#include "plintvlr/shell/zk_harbor.h"
#include "platform/base/files.h"
#include "platform/ui/controls/tab_control.h"
#include "platform/ui/gadget.h"
#include "platform/ui/window_api.h"

#include <QApplication>

#include <filesystem>
#include <string>

namespace {

class PushButtonSession : public PageSession {
protected:
    void MakeProject()
    {
        // A style of the engineer's own beside the default one: the default
        // faces in another order, the labels a little up and down.
        ASSERT_TRUE(WriteWholeFile(profile_ + "/styles.cfg",
                                   "[BW_BUTTONS]\n"
                                   "S1Bmps=styles\\bw00_1.bmp,styles\\bw00_0.bmp,styles\\bw00_3.bmp,styles\\bw00_2.bmp\n"
                                   "S1Centers=50,40,50,60\n"));
        PageSession::MakeProject("BUTTONS", [] {});
        // The program font beside the program, as it is installed: the
        // labels are laid out in the panel's 6 x 8 cells.
        std::filesystem::copy_file(PLV_PROGRAM_FONT, program_ + "/Plintvlr.fon");
    }
    ButtonElem* Button() { return Find<ButtonElem>(); }
    editpushDlg* OpenDialog() { return OpenHosted<editpushDlg>(); }
};

}  // namespace

TEST_F(PushButtonSession, PlaceChooseStyleLabelsAndLampSaveAndComeBack)
{
    MakeProject();
    RegisterProgram();
    Start();
    ASSERT_EQ(Editor().GetCurrentPage(), 1);
    ASSERT_EQ(GetBitmapLibrary().CountStyles(), 2);

    // The Push Button of the graphics tool bar, then a drag on the page.
    TGraphToolBar& bar = Frame().GetHarbor()->GetGraphBar();
    TGadget* tool = bar.GadgetWithId(static_cast<int>(ButtonElem::kTool));
    ASSERT_NE(tool, nullptr) << "the graphics tool bar shows Push Button";
    const TRect& bounds = tool->GetBounds();
    driver.Idle(Frame());
    EXPECT_TRUE(tool->GetEnabled());
    driver.ClickAt(bar, {(bounds.left + bounds.right) / 2, (bounds.top + bounds.bottom) / 2});
    EXPECT_EQ(Canvas().GetTool(), ButtonElem::kTool);
    driver.Drag(Canvas(), At(0, 7), At(81, 41));
    ButtonElem* button = Button();
    ASSERT_NE(button, nullptr);
    // The cells of 40 x 16 pixels dragged over (rows start 8 pixels down),
    // 80 x 32 pixels, make one unit of the 64 x 32 style, as its record
    // holds it: from the cells' left and bottom edges.
    const TRect placed = button->GetRect();
    EXPECT_EQ(placed, TRect(0, 160, 1280, 800));

    editpushDlg* dialog = OpenDialog();
    ASSERT_NE(dialog, nullptr) << "placing opens the dialog";
    EXPECT_EQ(dialog->GetHost()->GetWindowText(), "Button Operation");
    EXPECT_EQ(dialog->GetDlgItemText(IDC_OP_LIST), "Toggle");
    EXPECT_EQ(dialog->GetDlgItemText(IDC_OP_TAG), "DOOR");
    Screenshot(*dialog->GetHost(), "button_operation_operation");

    // The "Button Style" tab: the second style, the lamp, the labels.
    auto& tabs = static_cast<TTabControl&>(*driver.Control(*dialog, IDC_PUSH_TABS));
    const TRect tab = tabs.GetItemRect(1);
    driver.ClickAt(tabs, {tab.left + tab.Width() / 2, tab.top + tab.Height() / 2});
    driver.ClickListItem(*dialog, IDC_PUSH_STYLES, 1);
    EXPECT_EQ(button->GetStyle(), 1);
    driver.SelectComboItem(*dialog, IDC_PUSH_LAMP, "DOOR");
    // Alt and a label's letter go to the dialog before the frame's menus
    // ("O&ff Label", not "&File").
    driver.Focus(*dialog, IDC_PUSH_LAMP);
    driver.PressKey('F', MK_ALT);
    EXPECT_EQ(GetFocus(), dialog->GetDlgItem(IDC_PUSH_OFF));
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr) << "no menu opened";
    driver.TypeKeys("RUN");
    driver.PressKey('N', MK_ALT);
    EXPECT_EQ(GetFocus(), dialog->GetDlgItem(IDC_PUSH_ON));
    driver.TypeKeys("STOP");
    Screenshot(*dialog->GetHost(), "button_operation_button_style");
    driver.Click(*dialog, IDC_OP_OK);
    EXPECT_EQ(OpenDialog(), nullptr);
    EXPECT_TRUE(Model().IsModified());
    EXPECT_EQ(button->GetLampTag(), kTagDoor);
    EXPECT_EQ(button->GetLabel(0), "RUN");
    EXPECT_EQ(button->GetLabel(1), "STOP");
    const TRect configured = button->GetRect();

    // A second button beside it, left with its defaults, for the picture.
    driver.ClickAt(bar, {(bounds.left + bounds.right) / 2, (bounds.top + bounds.bottom) / 2});
    driver.Drag(Canvas(), At(120, 56), At(201, 90));
    editpushDlg* second = OpenDialog();
    ASSERT_NE(second, nullptr);
    driver.Focus(*second, IDC_OP_LIST);
    driver.PressKey(VK_RETURN);
    EXPECT_EQ(OpenDialog(), nullptr);
    Screenshot(Editor(), "push_button_page");

    driver.PressKey('S', MK_CONTROL);
    EXPECT_FALSE(Model().IsModified());
    // Type 14: monochrome, 240 x 112 pixels, vertical origin 11. The first
    // button, 64 x 32 pixels from (0, 8) after the 64 x 32 style: the touch
    // record (border on and flashing, width 1; points (0, 11 + 40 - 1) and
    // (63, 11 + 8); Toggle of D0001) and its zero byte; tag 0x8001; one style
    // unit each way, the style's faces in the library's highest slots
    // (299, 298, 297, 296 + 1); lamp 0x8001. "RUN" is 3 cells of 6 x 8
    // pixels: x = (64 - 18) / 2 = 23, its centre 40 % down the button at
    // 160 + 256 units, bottom 416 + 80, y = 112 + 11 - (496 + 10) / 20 = 98,
    // black stored as 1; "STOP" 24 pixels wide: x = 20, centre 60 % down,
    // bottom 624, y = 92. No font field; the label sizes.
    const std::string firstRecord =
        "1F 8D DF 15 09 00 00 01 01 00 00 00 32 00 3F 13 1C 1D 44 30 30 30 31 00 00 02 01 80 "
        "0A 01 01 2C 01 2B 01 2A 01 29 01 02 01 80 "
        "09 17 00 62 00 01 52 55 4E 00 0A 14 00 5C 00 01 53 54 4F 50 00 "
        "28 05 12 00 08 00 01 05 18 00 08 00 01";
    // The second, dragged over 80 x 32 pixels from (120, 56), one unit of
    // the default style, 64 x 32 (the same faces, in the state order of the
    // library's style 0): points (120, 11 + 88 - 1) and (183, 11 + 56); no
    // lamp and no labels.
    const std::string secondRecord =
        "1F 8D 0F 15 09 00 00 01 01 00 00 78 62 00 B7 43 1C 1D 44 30 30 30 31 00 00 02 01 80 "
        "0A 01 01 2B 01 2C 01 29 01 2A 01 02 00 80";
    EXPECT_EQ(Stored(1), "01 00 " + firstRecord + " " + secondRecord + " 00");

    ASSERT_TRUE(driver.ChooseMenuItem(Frame(), CM_NEXTRECORD));
    EXPECT_EQ(Button(), nullptr);
    ASSERT_TRUE(driver.ChooseMenuItem(Frame(), CM_PREVIOUSRECORD));
    button = Button();
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->GetRect(), configured);
    EXPECT_EQ(button->GetStyle(), 1);
    EXPECT_EQ(button->GetLampTag(), kTagDoor);
    EXPECT_EQ(button->GetLabel(0), "RUN");
    EXPECT_EQ(button->GetLabel(1), "STOP");
    EXPECT_TRUE(driver.MessageBoxes().empty());
}
