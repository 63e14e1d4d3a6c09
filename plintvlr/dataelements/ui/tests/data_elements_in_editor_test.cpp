// The data elements in the program's page editor, as an engineer works:
// the trend from the graphics tool bar, the drive-out from the Graphics
// menu, their dialogs, saving with Ctrl+S and stepping through the pages,
// and "Embed Comms Blocks" from the Layout menu while pages change and the
// editor closes.

#include "plintvlr/shell/tests/shell_fixture.h"

#include "plintvlr/dataelements/drive_out_elem.h"
#include "plintvlr/dataelements/tests/fixture_project.h"
#include "plintvlr/dataelements/trend_elem.h"
#include "plintvlr/dataelements/ui/drive_out_dlg.h"
#include "plintvlr/dataelements/ui/embedded_blocks_dlg.h"
#include "plintvlr/dataelements/ui/function_key_dlg.h"
#include "plintvlr/dataelements/ui/register_data_elements.h"
#include "plintvlr/dataelements/ui/sys_key_dlg.h"
#include "plintvlr/dataelements/ui/trend_dlg.h"
#include "plintvlr/db/cb_class.h"
#include "plintvlr/db/qs_globals.h"
#include "plintvlr/db/tests/hex_bytes.h"
#include "plintvlr/elements/font_manager.h"
#include "plintvlr/elements/panel_queries.h"
#include "plintvlr/elements/ui/register_element_sheets.h"
#include "plintvlr/pageedit/page_summary.h"
#include "plintvlr/pageedit/size_rect_manager.h"
#include "plintvlr/pageedit/tests/element_kinds_registered.h"
#include "plintvlr/pageedit/ui/draw_window.h"
#include "plintvlr/pageedit/ui/fkey_bar.h"
#include "plintvlr/pageedit/ui/graph_editor.h"
#include "plintvlr/shell/frame_commands.h"
#include "plintvlr/shell/graph_tool_bar.h"
#include "plintvlr/shell/zk_harbor.h"
#include "platform/ui/gadget.h"
#include "platform/ui/message_bar.h"
#include "platform/ui/mdi_child.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

std::string HexOf(const Bytes& bytes)
{
    std::string text;
    for (std::uint8_t b : bytes)
        text += FormatText("%s%02X", text.empty() ? "" : " ", b);
    return text;
}

// A line from (10, 20) to (50, 31) on panel type 14.
constexpr const char* kLine = "48 00 10 01 00 0A 5F 10 00 32 54 00";

class DataElementsInEditorTest : public ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        RegisterPageEditCoreServices();
        RegisterElementsCoreServices();
        RegisterPageEditor();
        RegisterElementSheets();
        RegisterDataElementDialogs();
        RegisterToolBarCommands();
        RegisterFrameCommand(CM_PROTOCOLTYPE, {[](MDIFrame&) {}, nullptr});
    }

    // A project of type 14 with the tests' tags and these pages (number:
    // element records), left closed as the last project.
    void MakeProject(const std::map<int, std::string>& pages, int panelType = kTouchCellPanel)
    {
        // The program's own database object: the tags are written through it.
        adatabase& db = _QSglobals.NewDatabase();
        db.SetPanelType(panelType);
        ASSERT_EQ(db.Create("PAGES"), 1);
        ASSERT_EQ(db.OpenProject("PAGES"), 1);
        ASSERT_TRUE(AddFixtureTags(db));
        for (const auto& [page, elements] : pages) {
            const Bytes record =
                HexVector(FormatText("%02X %02X ", page & 0xFF, page >> 8) + elements + (elements.empty() ? "" : " ") + "00");
            ASSERT_EQ(db.PutPage(static_cast<std::uint32_t>(page), record.data(), static_cast<std::uint16_t>(record.size())),
                      0);
        }
        // Both channels have a protocol, so no question comes up.
        ASSERT_NO_FATAL_FAILURE(GiveBothChannelsAProtocol(db));
        db.Close();
        _QSglobals.NewDatabase();
        SetProfile("DATABASE", "DatabaseName", "PAGES");
    }

    TGraphEditor& Editor()
    {
        auto* editor = dynamic_cast<TGraphEditor*>(Client().GetEditor(TEditorKind::GraphicPages));
        EXPECT_NE(editor, nullptr);
        return *editor;
    }
    DrawWindow& Canvas() { return *Editor().GetDrawWindow(); }
    SizeRectManager& Model() { return Canvas().GetModel(); }
    // A pixel of the panel screen (from the top left) in the canvas's client area.
    TPoint At(int x, int y)
    {
        const TSize screen = Canvas().GetScreenSize();
        const TRect client = Canvas().GetClientRect();
        return {x * client.Width() / screen.cx + client.Width() / screen.cx / 2,
                y * client.Height() / screen.cy + client.Height() / screen.cy / 2};
    }
    std::string Stored(int page)
    {
        Bytes buffer(20000);
        std::uint16_t n = static_cast<std::uint16_t>(buffer.size());
        if (_QSglobals.GetDatabase().GetPage(static_cast<std::uint32_t>(page), buffer.data(), n) != 0)
            return "(none)";
        buffer.resize(n);
        return HexOf(buffer);
    }
    // The dialog of the class open in the frame's client.
    template <class Dialog>
    Dialog* Open()
    {
        driver.ProcessEvents();
        for (TMDIChild* child : Client().GetMDIChildren()) {
            for (TWindow* window : child->GetChildren()) {
                if (auto* dialog = dynamic_cast<Dialog*>(window); dialog && dialog->IsWindow())
                    return dialog;
            }
        }
        return nullptr;
    }
    template <class Element>
    Element* Find()
    {
        for (int i = 0; i < Model().GetElements().Count(); ++i) {
            if (auto* element = dynamic_cast<Element*>(Model().GetElements()[i]))
                return element;
        }
        return nullptr;
    }
};

TEST_F(DataElementsInEditorTest, ATrendFromTheToolBarIsConfiguredAndSaved)
{
    MakeProject({{1, ""}});
    Start();
    ASSERT_EQ(Editor().GetCurrentPage(), 1);
    TGraphToolBar& bar = Frame().GetHarbor()->GetGraphBar();
    TGadget* trendButton = bar.GadgetWithId(static_cast<int>(CM_ADDTREND));
    ASSERT_NE(trendButton, nullptr) << "the graphics tool bar shows Trend";
    // The bar asks its enablers while the program is idle.
    driver.Idle(bar);
    ASSERT_TRUE(trendButton->GetEnabled());
    const TRect button = trendButton->GetBounds();
    driver.ClickAt(bar, {(button.left + button.right) / 2, (button.top + button.bottom) / 2});
    driver.Drag(Canvas(), At(20, 20), At(100, 60));

    auto* dialog = Open<TTrendDlg>();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->GetWindowText(), "Trend Display");
    driver.Focus(*dialog, IDC_TREND_FREQUENCY);
    driver.PressKey('A', MK_CONTROL);
    driver.TypeKeys("5");
    driver.Click(*dialog, IDC_TAGINFO_OK);
    driver.ProcessEvents();
    EXPECT_EQ(Open<TTrendDlg>(), nullptr);
    TrendElem* trend = Find<TrendElem>();
    ASSERT_NE(trend, nullptr);
    EXPECT_EQ(trend->GetRect(), TRect(400, 400, 2000, 1200));
    EXPECT_EQ(trend->GetFrequency(), 5);
    Screenshot(Editor(), "page_with_trend");

    driver.PressKey('S', MK_CONTROL);
    EXPECT_FALSE(Editor().IsModified());
    // Analog tag 1 (LEVEL) every 5 seconds, (20, 20)-(100, 60) pixels.
    EXPECT_EQ(Stored(1), "01 00 14 80 10 01 00 14 40 00 50 28 01 00 05 00 00");
}

TEST_F(DataElementsInEditorTest, ADriveOutFromTheGraphicsMenuTakesItsTagAndComesBackAsStored)
{
    MakeProject({{1, kLine}, {2, ""}});
    Start();
    ASSERT_EQ(Editor().GetCurrentPage(), 1);
    ASSERT_TRUE(driver.ChooseMenuItem(Frame(), CM_ADDDRIVEOUT));
    driver.ClickAt(Canvas(), At(20, 60));
    auto* dialog = Open<TDriveOutDlg>();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->GetWindowText(), "Operator Write");
    DriveOutElem* driveOut = Find<DriveOutElem>();
    ASSERT_NE(driveOut, nullptr);
    EXPECT_EQ(driveOut->GetText(), "01");
    // The page editor waits while the dialog is open.
    EXPECT_FALSE(Editor().IsWindowEnabled());

    driver.SelectComboItem(*dialog, IDC_TAGINFO_TAG, "DOOR");
    driver.Click(*dialog, IDC_TAGINFO_OK);
    driver.ProcessEvents();
    EXPECT_TRUE(Editor().IsWindowEnabled());
    EXPECT_EQ(driveOut->GetTag(), kTagDoor);
    EXPECT_TRUE(Editor().IsModified());
    driver.PressKey('S', MK_CONTROL);
    const std::string stored = Stored(1);
    const TRect placed = driveOut->GetRect();
    // After the line: 1 x 1, horizontal, its left and bottom, digital tag 1.
    EXPECT_EQ(stored, FormatText("01 00 %s 50 00 10 01 00 %02X %02X 01 80 00", kLine, placed.left / 20,
                                 112 - placed.bottom / 20 + 11));

    ASSERT_TRUE(driver.ChooseMenuItem(Frame(), CM_NEXTRECORD));
    EXPECT_EQ(Editor().GetCurrentPage(), 2);
    ASSERT_TRUE(driver.ChooseMenuItem(Frame(), CM_PREVIOUSRECORD));
    EXPECT_EQ(Editor().GetCurrentPage(), 1);
    driveOut = Find<DriveOutElem>();
    ASSERT_NE(driveOut, nullptr);
    EXPECT_EQ(driveOut->GetRect(), placed);
    EXPECT_EQ(driveOut->GetTag(), kTagDoor);
    EXPECT_FALSE(Editor().IsModified());
    EXPECT_EQ(Stored(1), stored);
}

TEST_F(DataElementsInEditorTest, EmbedCommsBlocksFromTheLayoutMenu)
{
    MakeProject({{1, kLine}, {2, std::string("12 07 00 ") + kLine}});
    Start();
    // The project has comms blocks 17 and 100, not 7 (page 2 still names it) nor 18.
    for (std::uint16_t number : {17, 100}) {
        cbClass block(number);
        ASSERT_EQ(block.Write(_QSglobals.GetDatabase()), 0);
    }
    EXPECT_EQ(driver.MenuItemText(Frame(), CM_EMBEDCOMMS), "&Embed Comms Blocks");
    ASSERT_TRUE(driver.ChooseMenuItem(Frame(), CM_EMBEDCOMMS));
    auto* dialog = Open<editdtypeelDlg>();
    ASSERT_NE(dialog, nullptr);
    // The page editor stays usable.
    EXPECT_TRUE(Editor().IsWindowEnabled());
    // A number that names no block of the project is refused with a word.
    driver.Type(*dialog, IDC_EMBEDDED_FIRST + 1, "18");
    driver.AnswerMessageBox(IDOK);
    driver.Click(*dialog, IDOK);
    driver.ProcessEvents();
    ASSERT_EQ(driver.MessageBoxes().size(), 1u);
    EXPECT_EQ(driver.MessageBoxes()[0].text,
              "Comms block 18 is not in the project: a page embeds only blocks the project has.");
    ASSERT_EQ(Open<editdtypeelDlg>(), dialog) << "the dialog stays open";
    EXPECT_FALSE(Editor().IsModified());
    // The refused number has the focus, selected: what is typed replaces it.
    driver.TypeKeys("17");
    EXPECT_EQ(dialog->GetDlgItemText(IDC_EMBEDDED_FIRST + 1), "17");
    driver.Type(*dialog, IDC_EMBEDDED_FIRST + 4, "300");
    // The small panels' blocks go up to 100: 300 is refused, not stored as 100.
    driver.AnswerMessageBox(IDOK);
    driver.Click(*dialog, IDOK);
    driver.ProcessEvents();
    ASSERT_FALSE(driver.MessageBoxes().empty());
    EXPECT_EQ(driver.MessageBoxes().back().text, "Value must be between 0 and 100");
    EXPECT_FALSE(Editor().IsModified());
    driver.Focus(*dialog, IDC_EMBEDDED_FIRST + 4);
    driver.PressKey('A', MK_CONTROL);
    driver.TypeKeys("100");
    driver.Click(*dialog, IDOK);
    driver.ProcessEvents();
    EXPECT_TRUE(Editor().IsModified());
    driver.PressKey('S', MK_CONTROL);
    EXPECT_EQ(Stored(1), std::string("01 00 12 11 00 12 64 00 ") + kLine + " 00");

    // Page 2 names block 7, which the project does not have: kept, and said.
    ASSERT_TRUE(driver.ChooseMenuItem(Frame(), CM_NEXTRECORD));
    ASSERT_TRUE(driver.ChooseMenuItem(Frame(), CM_EMBEDCOMMS));
    dialog = Open<editdtypeelDlg>();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(Frame().GetMessageBar()->GetText(), "Comms block 7 named here is not in the project: it was deleted.");
    driver.Click(*dialog, IDOK);
    driver.ProcessEvents();
    EXPECT_EQ(Model().GetCommsBlocks().GetBlock(0), 7);
    EXPECT_FALSE(Editor().IsModified());
    ASSERT_TRUE(driver.ChooseMenuItem(Frame(), CM_PREVIOUSRECORD));

    // Next Record while the dialog is open closes it; neither page changes.
    ASSERT_TRUE(driver.ChooseMenuItem(Frame(), CM_EMBEDCOMMS));
    dialog = Open<editdtypeelDlg>();
    ASSERT_NE(dialog, nullptr);
    driver.Type(*dialog, IDC_EMBEDDED_FIRST, "9");
    // Back on the page (the line's end, nothing there to move).
    driver.ClickAt(Canvas(), At(200, 100));
    ASSERT_TRUE(driver.ChooseMenuItem(Frame(), CM_NEXTRECORD));
    EXPECT_EQ(Open<editdtypeelDlg>(), nullptr);
    EXPECT_EQ(Model().GetCommsBlocks().GetBlock(0), 7);

    // So does closing the page editor.
    ASSERT_TRUE(driver.ChooseMenuItem(Frame(), CM_EMBEDCOMMS));
    ASSERT_NE(Open<editdtypeelDlg>(), nullptr);
    ASSERT_TRUE(driver.ChooseSystemMenuItem(Editor(), SC_CLOSE));
    driver.ProcessEvents();
    EXPECT_EQ(Client().GetEditor(TEditorKind::GraphicPages), nullptr);
    EXPECT_EQ(Open<editdtypeelDlg>(), nullptr);
    EXPECT_EQ(Stored(2), std::string("02 00 12 07 00 ") + kLine + " 00");
}

// On a text page too: F3 on the canvas makes key 3 current and Enter opens
// it; once it has an operation its button is marked, on this page only.
TEST_F(DataElementsInEditorTest, EnterOpensTheCurrentKeyAndASetKeyIsMarkedOnATextPage)
{
    MakeProject({{1, ""}, {2, ""}}, 21);
    Start();
    TFKeyBar* bar = Editor().GetKeyBar();
    ASSERT_NE(bar, nullptr);
    Canvas().SetFocus();
    driver.PressKey(VK_F1 + 2);
    EXPECT_EQ(Model().GetCurrentKey(), 3);
    driver.PressKey(VK_RETURN);
    auto* key = Open<PVneweditfkeyDlg>();
    ASSERT_NE(key, nullptr);
    EXPECT_EQ(key->GetWindowText(), "Function Key: 3");
    driver.SelectComboItem(*key, IDC_OP_LIST, "Toggle");
    driver.SelectComboItem(*key, IDC_OP_TAG, "DOOR");
    driver.Click(*key, IDC_OP_OK);
    driver.ProcessEvents();
    for (int k = 1; k <= 8; ++k)
        EXPECT_EQ(bar->KeyButton(k)->IsMarked(), k == 3) << k;
    EXPECT_EQ(bar->KeyButton(3)->GetText(), "F3");
    // The mark is seen: the set button's corner differs from a free one's.
    const QImage picture = driver.Grab(*bar);
    const auto corner = [&](int k) {
        const TRect b = bar->KeyButton(k)->GetBounds();
        return picture.pixel(b.left + 4, b.top + 4);
    };
    EXPECT_NE(corner(3), corner(2));
    EXPECT_EQ(corner(4), corner(2));
    Screenshot(Editor(), "text_page_set_key");

    driver.PressKey('S', MK_CONTROL);
    ASSERT_TRUE(driver.ChooseMenuItem(Frame(), CM_NEXTRECORD));
    EXPECT_FALSE(bar->KeyButton(3)->IsMarked());
    ASSERT_TRUE(driver.ChooseMenuItem(Frame(), CM_PREVIOUSRECORD));
    EXPECT_TRUE(bar->KeyButton(3)->IsMarked());
}

TEST_F(DataElementsInEditorTest, AKeyFromTheKeyBarIsConfiguredAndSavedAndSystemKeysOpensTheKeySets)
{
    MakeProject({{1, kLine}});
    Start();
    // The key bar: one click makes key 2 the current key and opens it; a
    // free key shows no mark, a set one does.
    TFKeyBar* bar = Editor().GetKeyBar();
    ASSERT_NE(bar, nullptr);
    EXPECT_FALSE(bar->KeyButton(2)->IsMarked());
    const TRect button = bar->KeyButton(2)->GetBounds();
    const TPoint centre(button.left + button.Width() / 2, button.top + button.Height() / 2);
    driver.ClickAt(*bar, centre);
    auto* key = Open<PVneweditfkeyDlg>();
    ASSERT_NE(key, nullptr);
    EXPECT_EQ(Model().GetCurrentKey(), 2);
    EXPECT_EQ(key->GetWindowText(), "Function Key: 2");
    EXPECT_FALSE(Editor().IsWindowEnabled());
    driver.SelectComboItem(*key, IDC_OP_LIST, "Toggle");
    driver.SelectComboItem(*key, IDC_OP_TAG, "DOOR");
    driver.Click(*key, IDC_KEY_LABEL);
    driver.TypeKeys("RUN");
    driver.Click(*key, IDC_OP_OK);
    driver.ProcessEvents();
    EXPECT_TRUE(Editor().IsWindowEnabled());
    EXPECT_EQ(bar->KeyButton(2)->GetText(), "RUN");
    EXPECT_TRUE(bar->KeyButton(2)->IsMarked());
    EXPECT_FALSE(bar->KeyButton(3)->IsMarked());
    Screenshot(Editor(), "page_editor_set_key");
    driver.PressKey('S', MK_CONTROL);
    EXPECT_EQ(Stored(1), std::string("01 00 ") + kLine + " 0D 00 02 52 55 4E 20 20 20 20 20 20 1C 1D 44 30 30 30 31 00 00");

    // "System &Keys" opens the key sets; a second one brings them to the top.
    EXPECT_EQ(driver.MenuItemText(Frame(), CM_SYSTEMKEYS), "System &Keys");
    ASSERT_TRUE(driver.ChooseMenuItem(Frame(), CM_SYSTEMKEYS));
    auto* sets = Open<PVSysKeyDlg>();
    ASSERT_NE(sets, nullptr);
    ASSERT_TRUE(driver.ChooseMenuItem(Frame(), CM_SYSTEMKEYS));
    driver.ProcessEvents();
    EXPECT_EQ(Open<PVSysKeyDlg>(), sets);
    int count = 0;
    for (TMDIChild* child : Client().GetMDIChildren()) {
        for (TWindow* window : child->GetChildren())
            count += dynamic_cast<PVSysKeyDlg*>(window) != nullptr;
    }
    EXPECT_EQ(count, 1);
    driver.Click(*sets, IDCANCEL);
    driver.ProcessEvents();
    EXPECT_EQ(PVSysKeyDlg::GetOpen(), nullptr);
}

// A double click on the key bar opens the key once: the editor is held
// while the key's dialog is open, and a held editor takes no click (a second
// dialog of the same key, left behind once the other had taken the new key
// off the page, went on to use the key that was gone).
TEST_F(DataElementsInEditorTest, ADoubleClickOnTheKeyBarOpensTheKeyOnce)
{
    MakeProject({{1, kLine}});
    Start();
    TFKeyBar* bar = Editor().GetKeyBar();
    ASSERT_NE(bar, nullptr);
    const TRect button = bar->KeyButton(1)->GetBounds();
    const TPoint centre(button.left + button.Width() / 2, button.top + button.Height() / 2);
    const auto openKeys = [&] {
        int count = 0;
        for (TMDIChild* child : Client().GetMDIChildren()) {
            for (TWindow* window : child->GetChildren())
                count += dynamic_cast<PVneweditfkeyDlg*>(window) != nullptr;
        }
        return count;
    };
    driver.DoubleClickAt(*bar, centre);
    driver.ProcessEvents();
    EXPECT_EQ(openKeys(), 1);
    // The held editor takes no click at all: a click on another key or on
    // the canvas changes nothing behind the open key.
    const TRect other = bar->KeyButton(2)->GetBounds();
    driver.ClickAt(*bar, TPoint(other.left + other.Width() / 2, other.top + other.Height() / 2));
    driver.ClickAt(Canvas(), At(200, 100));
    driver.ProcessEvents();
    EXPECT_EQ(openKeys(), 1);
    EXPECT_EQ(Model().GetCurrentKey(), 1);
    auto* key = Open<PVneweditfkeyDlg>();
    ASSERT_NE(key, nullptr);
    driver.Focus(*key, IDC_OP_LIST);
    driver.PressKey(VK_END);
    driver.PressKey(VK_ESCAPE);
    driver.ProcessEvents();
    EXPECT_EQ(openKeys(), 0);
    EXPECT_EQ(Model().FindFunctionKey(1), nullptr);
    EXPECT_TRUE(Editor().IsWindowEnabled());
}

}  // namespace
