// The message display in the started program, as the engineer works: the
// Message button of the graphics tool bar, a drag on the page, the "Message
// Display" sheet with a table and a digital tag chosen, OK, Ctrl+S, then the
// stored record byte for byte and the page brought back with Next and
// Previous.

#include "plintvlr/registrations.h"

#include "plintvlr/dataelements/message_elem.h"
#include "plintvlr/dataelements/tests/fixture_project.h"
#include "plintvlr/dataelements/ui/edit_msg_elem_dlg.h"
#include "plintvlr/pageedit/size_rect_manager.h"
#include "plintvlr/pageedit/ui/draw_window.h"
#include "plintvlr/pageedit/ui/graph_editor.h"
#include "plintvlr/shell/frame_commands.h"
#include "plintvlr/shell/graph_tool_bar.h"
#include "plintvlr/shell/tests/shell_fixture.h"
#include "plintvlr/shell/zk_harbor.h"
#include "platform/ui/controls/combo_box.h"
#include "platform/ui/gadget.h"
#include "platform/ui/mdi_child.h"

#include <cstdio>
#include <string>
#include <vector>

namespace {

class MessageDisplaySession : public ShellTest {
protected:
    // A type 14 project with the fixture's tags and message tables and two
    // empty pages, left closed as the last project; its ports have a
    // protocol, so the page editor opens at start without asking for one.
    void MakeProject()
    {
        MakeLastProject("MESSAGES", 14);
        adatabase& db = _QSglobals.NewDatabase();
        ASSERT_EQ(db.OpenProject("MESSAGES"), 1);
        std::vector<std::uint8_t> channels(2 + 2 * 36, 0);
        channels[0] = 122;
        channels[2] = channels[2 + 36] = 3;
        ASSERT_EQ(db.PutSystemRecord(122, channels.data(), static_cast<std::uint16_t>(channels.size())), 0);
        ASSERT_TRUE(AddFixtureTags(db));
        ASSERT_TRUE(AddFixtureMessageTables());
        for (std::uint8_t page : {1, 2}) {
            const std::uint8_t empty[] = {page, 0, 0};
            ASSERT_EQ(db.PutPage(page, empty, sizeof empty), 0);
        }
        db.Close();
        _QSglobals.NewDatabase();
    }

    TGraphEditor& Editor()
    {
        auto* editor = dynamic_cast<TGraphEditor*>(Client().GetEditor(TEditorKind::GraphicPages));
        EXPECT_NE(editor, nullptr);
        return *editor;
    }
    DrawWindow& Canvas() { return *Editor().GetDrawWindow(); }
    SizeRectManager& Model() { return Canvas().GetModel(); }
    // A point of the panel screen (pixels from the top left) in the canvas's client area.
    TPoint At(int x, int y)
    {
        const TSize screen = Canvas().GetScreenSize();
        const TRect client = Canvas().GetClientRect();
        return {x * client.Width() / screen.cx + client.Width() / screen.cx / 2,
                y * client.Height() / screen.cy + client.Height() / screen.cy / 2};
    }
    MessageElem* Message()
    {
        for (int i = 0; i < Model().GetElements().Count(); ++i) {
            if (auto* message = dynamic_cast<MessageElem*>(Model().GetElements()[i]))
                return message;
        }
        return nullptr;
    }
    EditMsgElemDlg* OpenSheet()
    {
        driver.ProcessEvents();
        for (TWindow* host : Client().GetChildren())
            for (TWindow* child : host->GetChildren())
                if (auto* sheet = dynamic_cast<EditMsgElemDlg*>(child); sheet && sheet->IsWindow())
                    return sheet;
        return nullptr;
    }
    std::string Stored(std::uint32_t page)
    {
        std::vector<std::uint8_t> buffer(20000);
        std::uint16_t n = static_cast<std::uint16_t>(buffer.size());
        if (_QSglobals.GetDatabase().GetPage(page, buffer.data(), n) != 0)
            return "(none)";
        std::string text;
        char part[4];
        for (std::uint16_t i = 0; i < n; ++i) {
            std::snprintf(part, sizeof part, "%s%02X", text.empty() ? "" : " ", buffer[i]);
            text += part;
        }
        return text;
    }
};

}  // namespace

TEST_F(MessageDisplaySession, PlaceChooseTableAndTagSaveAndComeBack)
{
    MakeProject();
    RegisterProgram();
    Start();
    ASSERT_EQ(Editor().GetCurrentPage(), 1);

    // The Message button of the graphics tool bar, then a drag on the page.
    TGraphToolBar& bar = Frame().GetHarbor()->GetGraphBar();
    TGadget* button = bar.GadgetWithId(static_cast<int>(CM_ADDMESSAGE));
    ASSERT_NE(button, nullptr) << "the graphics tool bar shows Message";
    const TRect& bounds = button->GetBounds();
    // The program idles before the engineer clicks: the button is enabled then.
    driver.Idle(Frame());
    EXPECT_TRUE(button->GetEnabled());
    driver.ClickAt(bar, {(bounds.left + bounds.right) / 2, (bounds.top + bounds.bottom) / 2});
    EXPECT_EQ(Canvas().GetTool(), CM_ADDMESSAGE);
    driver.Drag(Canvas(), At(20, 10), At(80, 30));
    EditMsgElemDlg* sheet = OpenSheet();
    ASSERT_NE(sheet, nullptr) << "placing opens the sheet";
    EXPECT_EQ(sheet->GetHost()->GetWindowText(), "Message Display");
    MessageElem* element = Message();
    ASSERT_NE(element, nullptr);
    // Table 1 does not exist: "Message" at twice the height, from the box.
    EXPECT_EQ(element->GetTexts(), std::vector<std::string>{"Message"});
    EXPECT_EQ(element->GetTable(), 1);
    EXPECT_EQ(element->GetTextSize(), TSize(1, 2));

    // A table from the list: its messages on the page at once.
    TMessagePage& page = sheet->MessagePage();
    driver.SelectComboItem(page, IDC_MESSAGE_TABLE, "Three");
    EXPECT_EQ(element->GetTexts(), (std::vector<std::string>{"One", "Two", "Three"}));
    // A digital tag picked: Apply becomes available.
    constexpr int kApply = 12321;
    driver.SelectComboItem(page, IDC_MESSAGE_TAG, "VALVE");
    EXPECT_TRUE(sheet->ChildWithId(kApply)->IsWindowEnabled());
    driver.Click(*sheet, IDOK);
    EXPECT_EQ(OpenSheet(), nullptr);
    EXPECT_TRUE(Model().IsModified());
    EXPECT_EQ(element->GetRect(), TRect(20 * 20, 14 * 20, 50 * 20, 30 * 20));
    Screenshot(Editor(), "message_display_page");

    driver.PressKey('S', MK_CONTROL);
    EXPECT_FALSE(Model().IsModified());
    // Table 6; tag word 0x8002; size 1 x 2; left 20, top 112 - 14 + 11 = 109;
    // extents 30 x 16 pixels, left justified.
    EXPECT_EQ(Stored(1), "01 00 1F 89 87 01 06 02 02 80 01 12 82 03 14 00 6D 04 03 1E 00 10 00");

    ASSERT_TRUE(driver.ChooseMenuItem(Frame(), CM_NEXTRECORD));
    EXPECT_EQ(Editor().GetCurrentPage(), 2);
    EXPECT_EQ(Message(), nullptr);
    ASSERT_TRUE(driver.ChooseMenuItem(Frame(), CM_PREVIOUSRECORD));
    EXPECT_EQ(Editor().GetCurrentPage(), 1);
    element = Message();
    ASSERT_NE(element, nullptr);
    EXPECT_EQ(element->GetTable(), kThreeTable);
    EXPECT_EQ(element->GetTag(), 0x8002);
    EXPECT_EQ(element->GetTexts(), (std::vector<std::string>{"One", "Two", "Three"}));
    EXPECT_EQ(element->GetRect(), TRect(20 * 20, 14 * 20, 50 * 20, 30 * 20));
    EXPECT_TRUE(driver.MessageBoxes().empty());
}
