// A touch region as the engineer makes one in the program: the Touch Region
// tool of the graphics tool bar, a drag on the page of a panel that touches
// in cells, "Touch Region Operation" filled in with the keyboard and mouse,
// Ctrl+S, and the page left and come back to.

#include "plintvlr/dataelements/touch_elem.h"
#include "plintvlr/dataelements/ui/edit_touch_dlg.h"
#include "plintvlr/dataelements/ui/register_data_elements.h"
#include "plintvlr/db/atag.h"
#include "plintvlr/db/atag_registry.h"
#include "plintvlr/db/tests/hex_bytes.h"
#include "plintvlr/elements/tests/element_test_util.h"
#include "plintvlr/elements/font_manager.h"
#include "plintvlr/pageedit/page_summary.h"
#include "plintvlr/pageedit/size_rect_manager.h"
#include "plintvlr/pageedit/tests/element_kinds_registered.h"
#include "plintvlr/pageedit/ui/draw_window.h"
#include "plintvlr/pageedit/ui/graph_editor.h"
#include "plintvlr/shell/frame_commands.h"
#include "plintvlr/shell/tests/shell_fixture.h"
#include "platform/ui/mdi_child.h"
#include "platform/ui/mdi_client.h"

#include <gtest/gtest.h>

#include <string>

namespace {

class TouchRegionSession : public ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        RegisterPageEditCoreServices();
        RegisterElementsCoreServices();
        RegisterPageEditor();
        RegisterDataElementDialogs();
    }

    // A type-14 project (240 x 112 pixels, touch cells of 40 x 16) with the
    // empty pages 2 and 5, left closed as the last project.
    void MakeProject()
    {
        adatabase db;
        db.SetPanelType(14);
        ASSERT_EQ(db.Create("TOUCH"), 1);
        ASSERT_EQ(db.OpenProject("TOUCH"), 1);
        for (std::uint32_t page : {2u, 5u}) {
            const Bytes record = {static_cast<std::uint8_t>(page), 0, 0};
            ASSERT_EQ(db.PutPage(page, record.data(), static_cast<std::uint16_t>(record.size())), 0);
        }
        db.Close();
        SetProfile("DATABASE", "DatabaseName", "TOUCH");
    }

    TGraphEditor& Editor()
    {
        auto* editor = dynamic_cast<TGraphEditor*>(Client().GetEditor(TEditorKind::GraphicPages));
        EXPECT_NE(editor, nullptr);
        return *editor;
    }
    DrawWindow& Canvas() { return *Editor().GetDrawWindow(); }
    SizeRectManager& Model() { return Canvas().GetModel(); }

    TPoint At(int x, int y)
    {
        const TSize screen = Canvas().GetScreenSize();
        const TRect client = Canvas().GetClientRect();
        return {x * client.Width() / screen.cx + client.Width() / screen.cx / 2,
                y * client.Height() / screen.cy + client.Height() / screen.cy / 2};
    }

    TEditTouchDlg* TouchDialog()
    {
        driver.ProcessEvents();
        for (TMDIChild* child : Client().GetMDIChildren())
            for (TWindow* window : child->GetChildren())
                if (auto* dialog = dynamic_cast<TEditTouchDlg*>(window); dialog && dialog->IsWindow())
                    return dialog;
        return nullptr;
    }

    std::string Stored(int page)
    {
        Bytes buffer(20000);
        std::uint16_t n = static_cast<std::uint16_t>(buffer.size());
        if (_QSglobals.GetDatabase().GetPage(static_cast<std::uint32_t>(page), buffer.data(), n) != 0)
            return "(none)";
        buffer.resize(n);
        return Hex(buffer);
    }
};

TEST_F(TouchRegionSession, ARegionIsDrawnOnWholeCellsConfiguredSavedAndComesBack)
{
    MakeProject();
    Start();
    ASSERT_EQ(Editor().GetCurrentPage(), 2);
    std::uint32_t id = 0;
    // Tags that read and write a register: the region's operation writes one.
    const std::uint8_t register12[] = {12, 0, 0, 0};
    for (const char* name : {"LEVEL", "TEMP", "FLOW"}) {
        ASSERT_TRUE(_QSglobals.GetDatabase().GetAnalogRegistry()->Add(name, id));
        atag tag;
        tag.SetName(name);
        tag.SetAddress(0, register12, 4, kAddressRegister);
        tag.SetAddress(kOutputAddress, register12, 4, kAddressRegister);
        tag.SetFlag(kTagFlagOutput);
        tag.SetDecimals(1);
        ASSERT_TRUE(tag.Write(id));
    }

    // The tool is offered on a panel that touches in cells.
    EXPECT_EQ(driver.OpenMenuItem(Frame(), TouchElem::kTool) & MF_GRAYED, 0u);
    ASSERT_TRUE(driver.ChooseMenuItem(Frame(), TouchElem::kTool));
    driver.Drag(Canvas(), At(0, 7), At(81, 41));
    ASSERT_EQ(Model().GetElements().Count(), 1);
    auto* region = dynamic_cast<TouchElem*>(Model().GetElements()[0]);
    ASSERT_NE(region, nullptr);
    const TRect placed = region->GetRect();
    EXPECT_FALSE(placed.IsEmpty());
    EXPECT_EQ(placed.left % 800, 0);
    EXPECT_EQ(placed.right % 800, 0);
    EXPECT_EQ(placed.top % 320, 160);
    EXPECT_EQ(placed.bottom % 320, 160);

    // Placing opened the dialog: a write of FLOW with the value 12.5.
    TEditTouchDlg* dialog = TouchDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->GetWindowText(), "Touch Region Operation");
    driver.SelectComboItem(*dialog, IDC_OP_TAG, "FLOW");
    driver.Click(*dialog, IDC_OP_VALUE_CHECK);
    driver.TypeKeys("12.5");
    driver.Click(*dialog, IDC_OP_OK);
    driver.ProcessEvents();
    EXPECT_EQ(TouchDialog(), nullptr);
    EXPECT_TRUE(Editor().IsModified());

    Canvas().SetFocus();
    driver.PressKey('S', MK_CONTROL);
    EXPECT_FALSE(Editor().IsModified());
    const std::string stored = Stored(2);
    EXPECT_NE(stored.find("1C 1E 41 30 30 30 33 2C 31 32 2E 35 30 30 0D 0D 00"), std::string::npos) << stored;
    EXPECT_EQ(stored.substr(0, 8), "02 00 09");

    // Next, then Previous: the region comes back as it was saved.
    ASSERT_TRUE(driver.ChooseMenuItem(Frame(), CM_NEXTRECORD));
    EXPECT_EQ(Editor().GetCurrentPage(), 5);
    ASSERT_TRUE(driver.ChooseMenuItem(Frame(), CM_PREVIOUSRECORD));
    ASSERT_EQ(Model().GetElements().Count(), 1);
    auto* back = dynamic_cast<TouchElem*>(Model().GetElements()[0]);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->GetRect(), placed);
    EXPECT_EQ(back->GetTag(), 3);
    Screenshot(Editor(), "touch_region_page");
    EXPECT_TRUE(driver.MessageBoxes().empty());
}

}  // namespace
