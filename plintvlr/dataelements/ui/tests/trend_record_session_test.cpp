// A trend recorder in the program as the engineer meets it: the tool in the
// graphics tool bar of a type-14 project, a drag on the page, the dialog, OK,
// Ctrl+S, then Next and Previous page bringing it back as stored.

#include "plintvlr/shell/tests/shell_fixture.h"

#include "plintvlr/dataelements/trend_record.h"
#include "plintvlr/dataelements/ui/register_data_elements.h"
#include "plintvlr/dataelements/ui/trend_record_dlg.h"
#include "plintvlr/db/tests/hex_bytes.h"
#include "plintvlr/elements/element_kind.h"
#include "plintvlr/elements/font_manager.h"
#include "plintvlr/elements/tests/element_test_util.h"
#include "plintvlr/pageedit/page_summary.h"
#include "plintvlr/pageedit/size_rect_manager.h"
#include "plintvlr/pageedit/ui/draw_window.h"
#include "plintvlr/pageedit/ui/graph_editor.h"
#include "plintvlr/shell/editor_bases.h"
#include "plintvlr/shell/frame_commands.h"
#include "platform/ui/controls/check_box.h"
#include "platform/ui/mdi_client.h"

#include <gtest/gtest.h>

namespace {

class TrendRecorderSessionTest : public ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        RegisterPageEditCoreServices();
        RegisterElementsCoreServices();
        RegisterPageEditor();
        RegisterDataElements();
    }

    // A type-14 project with the empty pages 2 and 5 and a protocol on both
    // ports (so no question about it), left as the last project.
    void MakeProject()
    {
        adatabase db;
        db.SetPanelType(14);
        ASSERT_EQ(db.Create("RECORDER"), 1);
        ASSERT_EQ(db.OpenProject("RECORDER"), 1);
        for (std::uint32_t page : {2u, 5u}) {
            const std::uint8_t record[] = {static_cast<std::uint8_t>(page), 0, 0};
            ASSERT_EQ(db.PutPage(page, record, sizeof record), 0);
        }
        std::vector<std::uint8_t> channels(2 + 2 * 36, 0);
        channels[0] = 122;
        for (int row = 0; row < 2; ++row)
            channels[2 + row * 36] = 3;
        ASSERT_EQ(db.PutSystemRecord(122, channels.data(), static_cast<std::uint16_t>(channels.size())), 0);
        db.Close();
        SetProfile("DATABASE", "DatabaseName", "RECORDER");
    }

    TGraphEditor& Editor()
    {
        auto* editor = dynamic_cast<TGraphEditor*>(Client().GetEditor(TEditorKind::GraphicPages));
        EXPECT_NE(editor, nullptr);
        return *editor;
    }
    SizeRectManager& Model() { return Editor().GetDrawWindow()->GetModel(); }
    // A point of the panel screen (pixels from the top left) in the canvas's client area.
    TPoint At(int x, int y)
    {
        DrawWindow& canvas = *Editor().GetDrawWindow();
        const TSize screen = canvas.GetScreenSize();
        const TRect client = canvas.GetClientRect();
        return {x * client.Width() / screen.cx + client.Width() / screen.cx / 2,
                y * client.Height() / screen.cy + client.Height() / screen.cy / 2};
    }
    TrendRecordDlg* Dialog()
    {
        driver.ProcessEvents();
        for (TWindow* child : Client().GetMDIChildren()) {
            for (TWindow* window : child->GetChildren()) {
                if (auto* dialog = dynamic_cast<TrendRecordDlg*>(window))
                    return dialog;
            }
        }
        return nullptr;
    }
    std::string Stored(std::uint32_t page)
    {
        std::vector<std::uint8_t> buffer(20000);
        std::uint16_t n = static_cast<std::uint16_t>(buffer.size());
        if (_QSglobals.GetDatabase().GetPage(page, buffer.data(), n) != 0)
            return "(none)";
        buffer.resize(n);
        return Hex(buffer);
    }
};

TEST_F(TrendRecorderSessionTest, PlacedConfiguredSavedAndBroughtBack)
{
    MakeProject();
    Start();
    ASSERT_EQ(Editor().GetCurrentPage(), 2);
    // The tool is offered on this panel, in the menu as in the tool bar.
    EXPECT_EQ(driver.OpenMenuItem(Frame(), CM_ADDTRENDRECORDER) & (MF_GRAYED | MF_DISABLED), 0u);
    const ElementTool* tool = nullptr;
    ASSERT_NE(FindKindByTool(CM_ADDTRENDRECORDER, &tool), nullptr);
    EXPECT_FALSE(tool->withheld);
    EXPECT_GE(tool->barGroup, 0);

    ASSERT_TRUE(driver.ChooseMenuItem(Frame(), CM_ADDTRENDRECORDER));
    driver.Drag(*Editor().GetDrawWindow(), At(20, 10), At(160, 90));
    TrendRecordDlg* dialog = Dialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->GetWindowText(), "Trend Recorder");

    driver.Click(*dialog, IDC_RECORDER_TITLE + 1);  // X l&abel: "Time"
    EXPECT_EQ(dialog->GetDlgItemText(IDC_RECORDER_LABEL_TEXT), "Time");
    driver.PressKey('X', MK_ALT);  // &X Scale
    if (static_cast<TCheckBox*>(driver.Control(*dialog, IDC_RECORDER_XSCALE))->GetCheck() != BST_CHECKED)
        driver.PressKey(VK_SPACE);
    driver.Focus(*dialog, IDC_RECORDER_FREQUENCY);
    driver.PressKey('A', MK_CONTROL);
    driver.TypeKeys("5");
    Screenshot(Frame(), "trend_recorder_session");
    driver.PressKey(VK_RETURN);
    EXPECT_EQ(Dialog(), nullptr);
    ASSERT_EQ(Model().GetElements().Count(), 1);
    auto* recorder = dynamic_cast<TTrendRecord*>(Model().GetElements()[0]);
    ASSERT_NE(recorder, nullptr);
    EXPECT_EQ(recorder->GetFrequency(), 5);
    EXPECT_EQ(recorder->GetLabelText(1), "Time");
    EXPECT_TRUE(recorder->HasXScale());

    Editor().GetDrawWindow()->SetFocus();
    driver.PressKey('S', MK_CONTROL);
    const Bytes stored = HexVector(Stored(2));
    // The page key, the recorder with 5 counted parts, 1 pen and the flags
    // X label, X scale and trend frame; the pen record's frequency 5.
    ASSERT_GT(stored.size(), 22u);
    EXPECT_EQ(Hex(Bytes(stored.begin(), stored.begin() + 10)), "02 00 1F 93 07 10 05 00 01 00");
    EXPECT_EQ(Hex(Bytes(stored.begin() + 20, stored.begin() + 22)), "2A 00");
    const Bytes record = RecordOf(*recorder);

    ASSERT_TRUE(driver.ChooseMenuItem(Frame(), CM_NEXTRECORD));
    EXPECT_EQ(Editor().GetCurrentPage(), 5);
    ASSERT_TRUE(driver.ChooseMenuItem(Frame(), CM_PREVIOUSRECORD));
    ASSERT_EQ(Model().GetElements().Count(), 1);
    auto* back = dynamic_cast<TTrendRecord*>(Model().GetElements()[0]);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(Hex(RecordOf(*back)), Hex(record));
    EXPECT_EQ(back->GetFrequency(), 5);
    EXPECT_TRUE(driver.MessageBoxes().empty());
}

}  // namespace
