// A text page in the program's page editor: every way of placing and moving
// an element keeps it on the character cells, whatever order the engineer
// takes them in.

#include "plintvlr/shell/tests/shell_fixture.h"

#include "plintvlr/db/atag.h"
#include "plintvlr/db/dtag.h"
#include "plintvlr/db/dtag_registry.h"
#include "plintvlr/db/qs_globals.h"
#include "plintvlr/elements/record_writer.h"
#include "plintvlr/elements/font_manager.h"
#include "plintvlr/elements/format_text.h"
#include "plintvlr/elements/point_elem.h"
#include "plintvlr/elements/ui/register_element_sheets.h"
#include "plintvlr/elements/ui/text_sheets.h"
#include "plintvlr/pageedit/page_summary.h"
#include "plintvlr/pageedit/size_rect_manager.h"
#include "plintvlr/pageedit/tests/element_kinds_registered.h"
#include "plintvlr/pageedit/ui/draw_window.h"
#include "plintvlr/pageedit/ui/graph_editor.h"
#include "plintvlr/shell/frame_commands.h"
#include "platform/ui/mdi_child.h"
#include "platform/ui/mdi_client.h"

#include <random>
#include <string>

namespace {

// The largest text panel: 20 columns and 4 rows of 6 x 9 pixel cells.
constexpr int kTextPanel = 21;
constexpr int kCellX = 6 * 20;
constexpr int kCellY = 9 * 20;

class TextPageTest : public ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        RegisterPageEditCoreServices();
        RegisterElementsCoreServices();
        RegisterPageEditor();
        RegisterElementSheets();
    }

    void OpenTextProject()
    {
        adatabase db;
        db.SetPanelType(kTextPanel);
        ASSERT_EQ(db.Create("TEXTPAGE"), 1);
        ASSERT_EQ(db.OpenProject("TEXTPAGE"), 1);
        GiveBothChannelsAProtocol(db);
        db.Close();
        SetProfile("DATABASE", "DatabaseName", "TEXTPAGE");
        Start();
        if (!Client().GetEditor(TEditorKind::GraphicPages)) {
            ASSERT_TRUE(driver.ChooseMenuItem(Frame(), CM_GRAPHICPAGES));
        }
    }

    TGraphEditor& Editor()
    {
        auto* editor = dynamic_cast<TGraphEditor*>(Client().GetEditor(TEditorKind::GraphicPages));
        EXPECT_NE(editor, nullptr);
        return *editor;
    }
    DrawWindow& Canvas() { return *Editor().GetDrawWindow(); }
    SizeRectManager& Model() { return Canvas().GetModel(); }

    // The client point over the middle of panel pixel (x, y), y down.
    TPoint At(int x, int y)
    {
        const TSize screen = Canvas().GetScreenSize();
        const TRect client = Canvas().GetClientRect();
        return {x * client.Width() / screen.cx + client.Width() / screen.cx / 2,
                y * client.Height() / screen.cy + client.Height() / screen.cy / 2};
    }

    // A new text typed into its sheet and taken with OK.
    void PlaceText(int x, int y, const std::string& text)
    {
        ASSERT_TRUE(driver.ChooseMenuItem(Frame(), CM_ADDTEXT));
        driver.ClickAt(Canvas(), At(x, y));
        auto* sheet = dynamic_cast<TFormatTextDlg*>(OpenSheet());
        ASSERT_NE(sheet, nullptr);
        driver.Type(sheet->TextPage(), IDC_TEXT, text);
        driver.Click(*sheet, IDOK);
        driver.ProcessEvents();
    }
    // The sheet the element's Edit opened: the client window of its host.
    TWindow* OpenSheet()
    {
        for (TMDIChild* child : Client().GetMDIChildren()) {
            if (child != &Editor())
                return child->GetClientWindow();
        }
        return nullptr;
    }

    void Retype(TWindow& page, int id, const char* text)
    {
        driver.Focus(page, id);
        page.ChildWithId(id)->SendMessage(EM_SETSEL, 0, -1);  // typing replaces the selection
        driver.TypeKeys(text);
    }

    // Where an element lies off the cells: empty when it lies on them.
    std::string OffTheCells() const
    {
        std::string faults;
        const TSize screen = const_cast<TextPageTest*>(this)->Canvas().GetScreenSize();
        const SizeRectArray& elements = const_cast<TextPageTest*>(this)->Model().GetElements();
        for (int i = 0; i < elements.Count(); ++i) {
            const SizeRect& e = *elements[i];
            if (e.left % kCellX != 0 || (screen.cy * 20 - e.bottom) % kCellY != 0)
                faults += FormatText("element %d at x %d, bottom %d; ", i, e.left / 20, e.bottom / 20);
        }
        return faults;
    }
};

TEST_F(TextPageTest, EveryWayOfPlacingAndMovingKeepsTheCharacterCells)
{
    OpenTextProject();
    PlaceText(9, 19, "SP1");  // row 2, between cells
    PlaceText(50, 1, "PUMP");
    ASSERT_EQ(Model().GetElements().Count(), 2);
    ASSERT_EQ(OffTheCells(), "");

    // The engineer's ways, in a random order of some length: each one
    // leaves every element on the cells.
    enum Way { kCopyPaste, kArrow, kShiftArrow, kDrag, kUndo, kTab, kAlignLeft, kPlace, kWays };
    const char* const names[] = {"copy and paste", "arrow", "shift+arrow", "drag", "undo", "tab", "align left", "place"};
    const UINT arrows[] = {VK_LEFT, VK_RIGHT, VK_UP, VK_DOWN};
    for (const unsigned seed : {1u, 2u, 3u}) {
        std::mt19937 random(seed);
        std::string done;
        for (int step = 0; step < 40; ++step) {
            const Way way = static_cast<Way>(random() % kWays);
            done += std::string(names[way]) + ", ";
            Canvas().SetFocus();
            if (Model().SelectionCount() == 0 && way != kPlace && way != kUndo)
                driver.PressKey(VK_TAB);
            switch (way) {
            case kCopyPaste:
                if (Model().GetElements().Count() >= 16)
                    break;
                driver.PressKey('C', MK_CONTROL);
                driver.PressKey('V', MK_CONTROL);
                break;
            case kArrow:
                driver.PressKey(arrows[random() % 4]);
                break;
            case kShiftArrow:
                driver.PressKey(arrows[random() % 4], MK_SHIFT);
                break;
            case kDrag: {
                const SizeRect* selected = Model().FirstSelected();
                if (!selected)
                    break;
                const TPoint from = At((selected->left + 10) / 20 + 1, (selected->top + selected->bottom) / 40);
                const TPoint to(from.x + static_cast<int>(random() % 200) - 100,
                                from.y + static_cast<int>(random() % 80) - 40);
                driver.Drag(Canvas(), from, to);
                break;
            }
            case kUndo:
                driver.PressKey('Z', MK_CONTROL);
                break;
            case kTab:
                driver.PressKey(VK_TAB);
                break;
            case kAlignLeft:
                driver.PressKey('A', MK_CONTROL);
                driver.PressKey('L', MK_CONTROL);
                break;
            case kPlace:
                if (Model().GetElements().Count() < 12)
                    PlaceText(static_cast<int>(random() % 100), static_cast<int>(random() % 34), "T");
                break;
            case kWays:
                break;
            }
            driver.ProcessEvents();
            ASSERT_EQ(OffTheCells(), "") << "seed " << seed << " after: " << done;
        }
    }
    // What is stored is what was shown.
    driver.PressKey('S', MK_CONTROL);
    Editor().OpenPage(Editor().GetCurrentPage());
    EXPECT_GT(Model().GetElements().Count(), 0);
    EXPECT_EQ(OffTheCells(), "");
}

// A pasted copy never covers text: from every cell of a line, each copy
// takes the next free place on the cells, and on a page with none left the
// paste says so and adds nothing.
TEST_F(TextPageTest, APasteNeverLandsOnText)
{
    OpenTextProject();
    const auto covered = [this] {
        std::string found;
        const SizeRectArray& elements = Model().GetElements();
        for (int i = 0; i < elements.Count(); ++i)
            for (int j = i + 1; j < elements.Count(); ++j) {
                const TRect a = elements[i]->GetRect();
                const TRect b = elements[j]->GetRect();
                if (a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom)
                    found += FormatText("%d over %d at x %d; ", j, i, b.left / 20);
            }
        return found;
    };
    const auto paste = [this] {
        Canvas().SetFocus();
        driver.PressKey('V', MK_CONTROL);
        driver.ProcessEvents();
    };
    // Every cell of the top line (a text that would stand out of the screen
    // there is kept on it, at the right-hand end).
    for (int column = 0; column < 20; ++column) {
        SCOPED_TRACE(column);
        Model().SelectAll();
        Model().DeleteSelection();
        PlaceText(column * 6 + 1, 1, "P1A");
        ASSERT_EQ(Model().GetElements().Count(), 1);
        Canvas().SetFocus();
        driver.PressKey('C', MK_CONTROL);
        for (int n = 0; n < 4; ++n)
            paste();
        EXPECT_EQ(Model().GetElements().Count(), 5);
        EXPECT_EQ(covered(), "");
        EXPECT_EQ(OffTheCells(), "");
    }
    EXPECT_TRUE(driver.MessageBoxes().empty());

    // A full page: three lines of full width and a fourth filled by pastes.
    Model().SelectAll();
    Model().DeleteSelection();
    for (int row = 0; row < 3; ++row)
        PlaceText(1, row * 9 + 1, "ABCDEFGHIJKLMNOPQRST");
    PlaceText(1, 28, "XY");
    Canvas().SetFocus();
    driver.PressKey('C', MK_CONTROL);
    for (int n = 0; n < 9; ++n)
        paste();
    ASSERT_EQ(Model().GetElements().Count(), 13);
    EXPECT_TRUE(driver.MessageBoxes().empty());
    EXPECT_EQ(covered(), "");
    driver.AnswerMessageBox(IDOK);
    paste();
    ASSERT_EQ(driver.MessageBoxes().size(), 1u);
    EXPECT_EQ(driver.MessageBoxes()[0].text,
              "The text page has no free place for the pasted copy: it would cover text already there.\n"
              "Make room on the page and paste again.");
    EXPECT_EQ(Model().GetElements().Count(), 13);
    EXPECT_EQ(covered(), "");
}

// A copy that lay off the cells (pasted from a graphic page, or stored so by
// an older program) comes onto them when pasted or moved.
TEST_F(TextPageTest, AnElementOffTheCellsComesBackOnThemWhenMoved)
{
    OpenTextProject();
    PlaceText(12, 18, "SP2");
    ASSERT_EQ(OffTheCells(), "");
    // Lying 8 pixels above the bottom of row 2, as the older paste left it.
    const auto lift = [this] {
        SizeRect& text = *Model().GetElements()[0];
        text.MoveBy(TSize(12 * 20 - text.left, 19 * 20 - text.bottom));
        text.Select(true);
        ASSERT_NE(OffTheCells(), "");
    };
    Canvas().SetFocus();
    for (const UINT key : {VK_UP, VK_DOWN, VK_RIGHT}) {
        lift();
        driver.PressKey(key);
        EXPECT_EQ(OffTheCells(), "") << key;
    }
    // Copied and pasted, the copy lands on the cells too.
    lift();
    driver.PressKey('C', MK_CONTROL);
    driver.PressKey('V', MK_CONTROL);
    ASSERT_EQ(Model().GetElements().Count(), 2);
    EXPECT_EQ(OffTheCells().find("element 1"), std::string::npos) << OffTheCells();
}

// A tag display keeps the column it is drawn in: a new one takes the width
// its line has room for from there, a width that does not fit is refused
// with the reason, and a width that fits is one step of Undo.
TEST_F(TextPageTest, ATagDisplayKeepsItsColumnAndAWidthChangeIsOneStepOfUndo)
{
    OpenTextProject();
    // Drawn in column 15 (pixel 84): the default eight characters would run
    // past the line's twenty.
    ASSERT_TRUE(driver.ChooseMenuItem(Frame(), CM_ADDTAGDISPLAY));
    driver.ClickAt(Canvas(), At(85, 10));
    auto* sheet = dynamic_cast<TTagDisplayDlg*>(OpenSheet());
    ASSERT_NE(sheet, nullptr);
    driver.Click(*sheet, IDOK);
    driver.ProcessEvents();
    ASSERT_EQ(Model().GetElements().Count(), 1);
    auto& display = dynamic_cast<PointElem&>(*Model().GetElements()[0]);
    EXPECT_EQ(display.left, 84 * 20);
    EXPECT_EQ(display.right, 120 * 20);
    EXPECT_EQ(display.GetWidth(), 6);
    const TRect placed = display.GetRect();
    ASSERT_EQ(Model().UndoCount(), 0);

    // Twelve characters do not fit from column 15: refused, the display
    // stays where it is, and nothing is stored for Undo.
    display.Edit(&Client());
    sheet = dynamic_cast<TTagDisplayDlg*>(OpenSheet());
    ASSERT_NE(sheet, nullptr);
    Retype(sheet->TagPage(), IDC_DISPLAY_WIDTH, "12");
    EXPECT_EQ(display.left, placed.left);
    EXPECT_LE(display.right, placed.right);
    driver.AnswerMessageBox(IDOK);
    driver.Click(*sheet, IDOK);
    driver.ProcessEvents();
    ASSERT_EQ(driver.MessageBoxes().size(), 1u);
    EXPECT_EQ(driver.MessageBoxes()[0].text,
              "A display 12 characters wide does not fit on its line: from column 15 there is room for 6.");
    ASSERT_EQ(OpenSheet(), sheet) << "the sheet stays open";
    EXPECT_EQ(display.left, placed.left);

    // Four characters fit: taken, and Undo gives the six back.
    Retype(sheet->TagPage(), IDC_DISPLAY_WIDTH, "4");
    driver.Click(*sheet, IDOK);
    driver.ProcessEvents();
    EXPECT_EQ(OpenSheet(), nullptr);
    ASSERT_EQ(Model().GetElements().Count(), 1);
    EXPECT_EQ(dynamic_cast<PointElem&>(*Model().GetElements()[0]).GetWidth(), 4);
    EXPECT_EQ(Model().GetElements()[0]->left, 84 * 20);
    ASSERT_EQ(Model().UndoCount(), 1);
    Canvas().SetFocus();
    driver.PressKey('Z', MK_CONTROL);
    ASSERT_EQ(Model().GetElements().Count(), 1);
    EXPECT_EQ(dynamic_cast<PointElem&>(*Model().GetElements()[0]).GetWidth(), 6);
    EXPECT_EQ(Model().GetElements()[0]->GetRect(), placed);
}

// A status display takes the cells the panel fills, its whole width, however
// short the status text shown now: it is drawn there, a click on any of them
// selects it, and it is stored and read back so.
TEST_F(TextPageTest, AStatusDisplayTakesEveryCellOfItsWidth)
{
    OpenTextProject();
    dtag fault;
    fault.SetName("PUMP_FAULT");
    const std::uint8_t register12[] = {0x0C, 0, 0, 0};
    fault.SetAddress(0, register12, 4, kAddressRegister);
    fault.SetStatusText(0, "OK");
    fault.SetStatusText(1, "FAULT");
    std::uint32_t id = 0;
    ASSERT_TRUE(_QSglobals.GetDatabase().GetDigitalRegistry()->Add("PUMP_FAULT", id));
    ASSERT_TRUE(fault.Write(id));

    // Column 15 (pixel 84), 6 characters: columns 15 to 20.
    Canvas().SendMessage(WM_COMMAND, DrawWindow::kDigitalTagDisplayTool, 0);
    driver.ClickAt(Canvas(), At(85, 10));
    auto* sheet = dynamic_cast<TTagDisplayDlg*>(OpenSheet());
    ASSERT_NE(sheet, nullptr);
    driver.SelectComboItem(sheet->TagPage(), IDC_DISPLAY_TAG, "PUMP_FAULT");
    driver.SelectComboItem(sheet->TagPage(), IDC_DISPLAY_FIELD, "Status");
    Retype(sheet->TagPage(), IDC_DISPLAY_WIDTH, "6");
    driver.Click(*sheet, IDOK);
    driver.ProcessEvents();
    ASSERT_EQ(OpenSheet(), nullptr);
    ASSERT_EQ(Model().GetElements().Count(), 1);
    const auto* display = dynamic_cast<PointElem*>(Model().GetElements()[0]);
    ASSERT_NE(display, nullptr);
    EXPECT_EQ(display->GetTagRef().substr(5, 6), ".ST,06");
    EXPECT_EQ(display->GetText(), "OK");
    const TRect cells(84 * 20, display->top, 120 * 20, display->bottom);
    EXPECT_EQ(display->GetRect(), cells);

    for (const int x : {84, 92, 101, 108, 119}) {
        SCOPED_TRACE(x);
        Model().DeselectAll();
        // The mouse comes to the cell, as the engineer's does, and clicks.
        driver.MouseMove(Canvas(), At(x, 10));
        driver.ClickAt(Canvas(), At(x, 10));
        EXPECT_EQ(Model().SelectionCount(), 1);
    }

    std::uint8_t first[64] = {};
    RecordWriter out(first, sizeof first);
    ASSERT_TRUE(display->WriteRecord(out));
    const std::vector<std::uint8_t> written(out.Bytes().begin(), out.Bytes().end());
    Canvas().SetFocus();
    driver.PressKey('S', MK_CONTROL);
    Editor().OpenPage(Editor().GetCurrentPage());
    ASSERT_EQ(Model().GetElements().Count(), 1);
    const SizeRect& read = *Model().GetElements()[0];
    EXPECT_EQ(read.GetRect(), cells);
    std::uint8_t second[64] = {};
    RecordWriter again(second, sizeof second);
    ASSERT_TRUE(read.WriteRecord(again));
    EXPECT_EQ(std::vector<std::uint8_t>(again.Bytes().begin(), again.Bytes().end()), written);
}

// A new tag display of a tag with decimal places shows its decimal point at
// once, as the page shows it once stored and read back.
TEST_F(TextPageTest, ANewTagDisplayShowsTheDecimalPointOfItsTag)
{
    OpenTextProject();
    atag level;
    level.SetName("LEVEL");
    const std::uint8_t register12[] = {0x0C, 0, 0, 0};
    level.SetAddress(0, register12, 4, kAddressRegister);
    level.SetDataType(kTypeUnsignedWord);
    level.SetDecimals(2);
    ASSERT_TRUE(level.Write(1));
    ASSERT_TRUE(driver.ChooseMenuItem(Frame(), CM_ADDTAGDISPLAY));
    driver.ClickAt(Canvas(), At(1, 10));
    auto* sheet = dynamic_cast<TTagDisplayDlg*>(OpenSheet());
    ASSERT_NE(sheet, nullptr);
    driver.Click(*sheet, IDOK);
    driver.ProcessEvents();
    ASSERT_EQ(Model().GetElements().Count(), 1);
    const std::string shown = dynamic_cast<PointElem&>(*Model().GetElements()[0]).GetText();
    EXPECT_EQ(shown, "00000.00");
    driver.PressKey('S', MK_CONTROL);
    Editor().OpenPage(Editor().GetCurrentPage());
    ASSERT_EQ(Model().GetElements().Count(), 1);
    EXPECT_EQ(dynamic_cast<PointElem&>(*Model().GetElements()[0]).GetText(), shown);
}

// The first element of a fresh page (its id the counter's first, 0) is no
// different: Cancel in the editor that placing opened takes it away; and a
// later change in an element's editor is a step of Undo.
TEST_F(TextPageTest, TheFirstElementOfAPageIsTakenAwayByCancelLikeAnyOther)
{
    OpenTextProject();
    // The counter as the program starts: its first element takes id 0.
    ResetElementIdCounter();
    ASSERT_TRUE(driver.ChooseMenuItem(Frame(), CM_ADDTEXT));
    driver.ClickAt(Canvas(), At(30, 10));
    auto* sheet = dynamic_cast<TFormatTextDlg*>(OpenSheet());
    ASSERT_NE(sheet, nullptr);
    ASSERT_EQ(Model().GetElements().Count(), 1);
    ASSERT_EQ(Model().GetElements()[0]->GetId(), 0);
    driver.Click(*sheet, IDCANCEL);
    driver.ProcessEvents();
    EXPECT_EQ(Model().GetElements().Count(), 0);

    PlaceText(30, 10, "A");
    ASSERT_EQ(Model().GetElements().Count(), 1);
    Model().GetElements()[0]->Edit(&Client());
    sheet = dynamic_cast<TFormatTextDlg*>(OpenSheet());
    ASSERT_NE(sheet, nullptr);
    driver.Type(sheet->TextPage(), IDC_TEXT, "B");
    driver.Click(*sheet, IDOK);
    driver.ProcessEvents();
    EXPECT_EQ(Model().UndoCount(), 1);
}

}  // namespace
