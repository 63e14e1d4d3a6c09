// The "Message Display" sheet over a page canvas, as the engineer uses it:
// the tag and table lists as the element has them, a table chosen shows its
// messages at once, a tag picked enables Apply and Apply stores it, Cancel
// puts back table, tag and text style, the table list follows the message
// table editor's notice, and the open page's slot empties with the sheet.

#include "plintvlr/dataelements/ui/tests/data_element_window_fixture.h"

#include "plintvlr/dataelements/message_elem.h"
#include "plintvlr/dataelements/ui/edit_msg_elem_dlg.h"
#include "plintvlr/elements/tests/element_test_util.h"
#include "plintvlr/elements/ui/tag_combo_box.h"
#include "plintvlr/shell/main_frame.h"
#include "plintvlr/tables/ui/editmsg_dlg.h"
#include "platform/ui/controls/combo_box.h"
#include "platform/ui/help.h"
#include "platform/ui/window_api.h"

#include <gtest/gtest.h>

namespace {

// Apply is looked up on the sheet itself rather than on a page. Its enabled state shows whether an
// unapplied change is pending.
constexpr int kApplyButton = 12321;

// Puts a message display on a tag canvas and opens its sheet. It also gives helpers to read and
// drive the controls of the sheet's pages.
class MessageSheetTest : public DataElementWindowFixture {
protected:
    // Closes any sheet a test left open before the base fixture tears down the canvas and model
    // that the sheet edits, so these two calls keep this order.
    void TearDown() override
    {
        CloseSheets();
        DataElementWindowFixture::TearDown();
    }

    // A display of table 2 ("Pump on", "Pump off") and tag LEVEL on a canvas
    // of the panel, in a project with the fixture's message tables.
    MessageElem& Place(int panelType = kTouchCellPanel)
    {
        OpenTagCanvas(panelType);
        // The table names selected in the tests all come from these fixture tables, so a failure
        // here makes later expectations meaningless.
        EXPECT_TRUE(AddFixtureMessageTables());
        auto element = std::make_unique<MessageElem>(TPoint(400, 400), TPoint(420, 420));
        element->SetTagId(kTagLevel);
        element->LoadTable(kPumpsTable);
        // The reference is taken before the move, because the move empties the unique_ptr and the
        // model owns the element from then on.
        MessageElem& placed = *element;
        Model().AddElement(std::move(element));
        // Cleared after the add, so a test can tell that only the sheet's own actions mark the
        // page modified.
        Model().SetModified(false);
        return placed;
    }

    EditMsgElemDlg& Edit(MessageElem& element)
    {
        element.Edit(EditorFake().client);
        // The sheet is looked up by an empty title because its caption sits on the host window.
        EditMsgElemDlg* sheet = OpenDialog<EditMsgElemDlg>("");
        EXPECT_NE(sheet, nullptr);
        return *sheet;
    }

    static std::vector<std::string> Items(TWindow& page, int id)
    {
        // The dynamic_cast gives null when the id is no combo box, and the loop condition then
        // yields an empty list instead of failing.
        auto* list = dynamic_cast<TComboBox*>(page.ChildWithId(id));
        std::vector<std::string> items;
        for (int i = 0; list && i < list->GetCount(); ++i)
            items.push_back(list->GetString(i));
        return items;
    }
    static std::string Selected(TWindow& page, int id)
    {
        auto* list = dynamic_cast<TComboBox*>(page.ChildWithId(id));
        const int index = list ? list->GetSelIndex() : -1;
        // "(none)" covers both no selection (index -1) and a missing list, so a vanished selection
        // can be compared as text.
        return index < 0 ? "(none)" : list->GetString(index);
    }
    // Dereferences the child directly, so the id must name an existing control of the window.
    static bool Enabled(TWindow& window, int id) { return window.ChildWithId(id)->IsWindowEnabled(); }

    // Replaces a number as the engineer does.
    void Retype(TWindow& page, int id, const char* text)
    {
        driver.Focus(page, id);
        // Selecting all text first makes the typed text replace the value. Without it, typing "2"
        // into "1" would give "12".
        page.ChildWithId(id)->SendMessage(EM_SETSEL, 0, -1);
        driver.TypeKeys(text);
    }
};

}  // namespace

TEST_F(MessageSheetTest, ShowsTheElementsTagAndTableOnItsTwoPages)
{
    // Element on the touch panel, table Pumps, tag LEVEL, character width 1.
    MessageElem& element = Place();
    EditMsgElemDlg& sheet = Edit(element);
    // The caption belongs to the sheet's host window, which is why the sheet itself is looked up
    // by an empty title.
    EXPECT_EQ(sheet.GetHost()->GetWindowText(), "Message Display");
    ASSERT_EQ(sheet.GetPageCount(), 2);
    EXPECT_EQ(sheet.GetPage(0)->GetTitle(), "Message");
    EXPECT_EQ(sheet.GetPage(1)->GetTitle(), "Position");
    TMessagePage& page = sheet.MessagePage();
    EXPECT_EQ(Selected(page, IDC_MESSAGE_TAG), "LEVEL");
    EXPECT_EQ(Items(page, IDC_MESSAGE_TABLE),
              (std::vector<std::string>{"Pumps", "Valve", "Alarms", "Breaks", "Three", "Empty", "Lost"}));
    EXPECT_EQ(Selected(page, IDC_MESSAGE_TABLE), "Pumps");
    EXPECT_EQ(page.GetDlgItemText(IDC_CHAR_WIDTH), "1");
    EXPECT_FALSE(Enabled(sheet, kApplyButton)) << "nothing changed yet";
    EXPECT_EQ(MessagePageSlot(), page.GetHandle());
    Screenshot(*sheet.GetHost(), "message_display_sheet");

    sheet.SelectPage(1);
    driver.ProcessEvents();
    Screenshot(*sheet.GetHost(), "message_display_sheet_position");

    // Counts the requests already made, so only the one from this Help click is checked.
    const std::size_t before = HelpRequests().size();
    sheet.SelectPage(0);
    driver.Click(sheet, IDHELP);
    ASSERT_EQ(HelpRequests().size(), before + 1);
    EXPECT_EQ(HelpRequests().back().data, 613u);

    // Alt+M goes to the table list, the arrow key takes the next table.
    driver.PressKey('M', MK_ALT);
    // The arrow key changes the element's table at once, before Apply, and Cancel at the end
    // undoes it.
    driver.PressKey(VK_DOWN);
    EXPECT_EQ(Selected(page, IDC_MESSAGE_TABLE), "Valve");
    EXPECT_EQ(element.GetTable(), kValveTable);

    driver.Click(sheet, IDCANCEL);
    driver.ProcessEvents();
    EXPECT_EQ(CountDialogs<EditMsgElemDlg>(), 0);
    EXPECT_EQ(MessagePageSlot(), nullptr) << "the slot empties with the sheet";
    EXPECT_EQ(element.GetTable(), kPumpsTable);
}

TEST_F(MessageSheetTest, ATableChosenShowsAtOnceAndCancelPutsBackTableTagAndStyle)
{
    MessageElem& element = Place();
    // The stored bytes before editing, for the byte-for-byte comparison after Cancel.
    const Bytes record = RecordOf(element);
    const TRect place = element.GetRect();
    EditMsgElemDlg& sheet = Edit(element);
    TMessagePage& page = sheet.MessagePage();

    // The canvas painted before the change, so the repaint with the new table's texts can be
    // detected.
    const QImage before = PaintCanvas();
    driver.SelectComboItem(page, IDC_MESSAGE_TABLE, "Three");
    EXPECT_EQ(element.GetTexts(), (std::vector<std::string>{"One", "Two", "Three"}));
    EXPECT_EQ(element.GetTable(), kThreeTable);
    EXPECT_NE(PaintCanvas(), before) << "the page shows the other texts";
    EXPECT_TRUE(Enabled(sheet, kApplyButton));

    driver.SelectComboItem(page, IDC_MESSAGE_TAG, "DOOR");
    Retype(page, IDC_CHAR_WIDTH, "2");
    // Width 2 and height 1 reach the element at once, unlike the tag.
    EXPECT_EQ(element.GetTextSize(), TSize(2, 1));
    driver.Click(page, IDC_JUSTIFY_RIGHT);
    EXPECT_EQ(element.GetJustify(), 2);
    driver.Click(page, IDC_TEXT_VERTICAL);
    EXPECT_FALSE(element.GetHorizontal());
    EXPECT_EQ(element.GetTag(), kTagLevel) << "the tag waits for Apply";

    driver.Click(sheet, IDCANCEL);
    driver.ProcessEvents();
    EXPECT_EQ(CountDialogs<EditMsgElemDlg>(), 0);
    EXPECT_EQ(element.GetTexts(), (std::vector<std::string>{"Pump on", "Pump off"}));
    EXPECT_EQ(element.GetTag(), kTagLevel);
    EXPECT_TRUE(element.GetHorizontal());
    EXPECT_EQ(element.GetJustify(), 0);
    EXPECT_EQ(element.GetTextSize(), TSize(1, 1));
    EXPECT_EQ(element.GetRect(), place);
    // Besides the separate fields, the whole record must match, which also catches fields the test
    // does not read.
    EXPECT_EQ(RecordOf(element), record);
    EXPECT_FALSE(Model().IsModified());
}

// Apply keeps what it applied: a Cancel after it puts back only what was
// changed since (the table, the tag, the style), not what the sheet opened with.
TEST_F(MessageSheetTest, CancelAfterApplyKeepsWhatWasApplied)
{
    MessageElem& element = Place();
    EditMsgElemDlg& sheet = Edit(element);
    TMessagePage& page = sheet.MessagePage();
    driver.SelectComboItem(page, IDC_MESSAGE_TABLE, "Three");
    driver.SelectComboItem(page, IDC_MESSAGE_TAG, "DOOR");
    Retype(page, IDC_CHAR_WIDTH, "2");
    driver.Click(page, IDC_JUSTIFY_RIGHT);
    driver.Click(sheet, kApplyButton);
    // The record as Apply left it, the baseline the later Cancel must restore.
    const Bytes applied = RecordOf(element);
    const std::uint16_t tag = element.GetTag();
    EXPECT_NE(tag, kTagLevel);

    driver.SelectComboItem(page, IDC_MESSAGE_TABLE, "Pumps");
    Retype(page, IDC_CHAR_WIDTH, "3");
    driver.Click(page, IDC_JUSTIFY_CENTER);
    driver.Click(sheet, IDCANCEL);
    driver.ProcessEvents();
    EXPECT_EQ(CountDialogs<EditMsgElemDlg>(), 0);
    // Cancel reverts to the applied state (table Three, width 2, right justify), not to Pumps,
    // width 3 and center.
    EXPECT_EQ(element.GetTable(), kThreeTable);
    EXPECT_EQ(element.GetTag(), tag);
    EXPECT_EQ(element.GetTextSize(), TSize(2, 1));
    EXPECT_EQ(element.GetJustify(), 2);
    EXPECT_EQ(RecordOf(element), applied);
    EXPECT_TRUE(Model().IsModified()) << "the page keeps the applied change";
}

TEST_F(MessageSheetTest, ADigitalTagPickedEnablesApplyWhichStoresIt)
{
    // The colour panel, unlike the other tests.
    MessageElem& element = Place(kColorPanel);
    EditMsgElemDlg& sheet = Edit(element);
    TMessagePage& page = sheet.MessagePage();
    driver.SelectComboItem(page, IDC_MESSAGE_TAG, "VALVE");
    EXPECT_TRUE(Enabled(sheet, kApplyButton));
    EXPECT_EQ(element.GetTag(), kTagLevel);

    driver.Click(sheet, kApplyButton);
    EXPECT_EQ(element.GetTag(), kTagValve);
    EXPECT_FALSE(element.IsAnalog());
    // The index is the tag with its top two bits masked off.
    EXPECT_EQ(element.GetTagIndex(), kTagValve & 0x3FFF);
    EXPECT_TRUE(Model().IsModified());
    EXPECT_FALSE(Enabled(sheet, kApplyButton));
    // The record's tag word: digital tag 2.
    EXPECT_EQ(Hex(RecordOf(element)).substr(0, 23), "1F 89 87 01 02 02 02 80");

    // Enter is OK: the sheet closes with the tag kept.
    driver.Focus(page, IDC_CHAR_HEIGHT);
    driver.PressKey(VK_RETURN);
    driver.ProcessEvents();
    EXPECT_EQ(CountDialogs<EditMsgElemDlg>(), 0);
    EXPECT_EQ(element.GetTag(), kTagValve);
}

// A character width or height typed is a change as a tag picked is: Apply
// becomes available, and stores it.
TEST_F(MessageSheetTest, AWidthOrHeightTypedOrSteppedEnablesApply)
{
    // Four runs: width and height, each typed and stepped. Each run places a fresh element on the
    // same canvas.
    for (const int id : {IDC_CHAR_WIDTH, IDC_CHAR_HEIGHT})
    for (const bool stepped : {false, true}) {
        SCOPED_TRACE(std::to_string(id) + (stepped ? " stepped by the up-down" : " typed"));
        MessageElem& element = Place();
        const std::string before = Hex(RecordOf(element));
        EditMsgElemDlg& sheet = Edit(element);
        TMessagePage& page = sheet.MessagePage();
        EXPECT_FALSE(Enabled(sheet, kApplyButton));
        if (stepped) {
            driver.Focus(page, id);
            // The up-down steps the value by one, which counts as a change just as typing does.
            driver.PressKey(VK_UP);
        } else {
            Retype(page, id, "3");
        }
        EXPECT_TRUE(Enabled(sheet, kApplyButton));
        driver.Click(sheet, kApplyButton);
        EXPECT_FALSE(Enabled(sheet, kApplyButton));
        const std::string applied = Hex(RecordOf(element));
        // Apply must have written the stepped or typed value into the record.
        EXPECT_NE(applied, before);
        // Cancel after Apply keeps what was applied.
        driver.Click(sheet, IDCANCEL);
        driver.ProcessEvents();
        EXPECT_EQ(Hex(RecordOf(element)), applied);
    }
}

TEST_F(MessageSheetTest, ARefusedCharacterWidthChangesNothingOnThePage)
{
    MessageElem& element = Place();
    const std::string before = Hex(RecordOf(element));
    const TRect place = element.GetRect();
    EditMsgElemDlg& sheet = Edit(element);
    TMessagePage& page = sheet.MessagePage();
    driver.Focus(page, IDC_CHAR_WIDTH);
    // Ctrl+A selects the field's text, so "9" replaces the width.
    driver.PressKey('A', MK_CONTROL);
    driver.TypeKeys("9");
    // An out-of-range value typed is not carried to the element, neither to its place nor to its
    // record.
    EXPECT_EQ(element.GetRect(), place);
    EXPECT_EQ(Hex(RecordOf(element)), before);
    driver.PressKey(VK_RETURN);
    driver.ProcessEvents();
    ASSERT_EQ(prompts_.Shown().size(), 1u);
    EXPECT_EQ(prompts_.Shown()[0].text, "Value must be between 1 and 6");
    // The refusal keeps the sheet open, so Enter did not act as OK.
    EXPECT_EQ(CountDialogs<EditMsgElemDlg>(), 1);
    EXPECT_EQ(element.GetRect(), place);
    EXPECT_EQ(Hex(RecordOf(element)), before);
    EXPECT_FALSE(Model().IsModified());
    driver.Click(sheet, IDCANCEL);
    driver.ProcessEvents();
    EXPECT_EQ(Hex(RecordOf(element)), before);
}

TEST_F(MessageSheetTest, TheTableListFollowsTheTablesRenamedAndDeleted)
{
    MessageElem& element = Place();
    EditMsgElemDlg& sheet = Edit(element);
    TMessagePage& page = sheet.MessagePage();
    // The slot must hold this page, because the notice below is posted to it.
    ASSERT_EQ(MessagePageSlot(), page.GetHandle());

    // As the message table editor does: tables renamed and deleted, then the
    // notice to the open page.
    menv valve(kValveTable);
    ASSERT_TRUE(valve.Read(kValveTable));
    valve.Rename("Valves");
    menv pumps(kPumpsTable);
    ASSERT_TRUE(pumps.Delete());
    ::PostMessage(MessagePageSlot(), kMessageTablesChangedMessage, 0, 0);
    driver.ProcessEvents();
    EXPECT_EQ(Items(page, IDC_MESSAGE_TABLE),
              (std::vector<std::string>{"Valves", "Alarms", "Breaks", "Three", "Empty", "Lost"}));
    // The deleted table was the selected one, so the list selects nothing rather than some other
    // table.
    EXPECT_EQ(Selected(page, IDC_MESSAGE_TABLE), "(none)") << "the selected table is gone";
    // The element's table is not cleared by the notice. Only the list changes.
    EXPECT_EQ(element.GetTable(), kPumpsTable) << "the element keeps its table";

    // A table still there stays selected under its new name.
    driver.SelectComboItem(page, IDC_MESSAGE_TABLE, "Alarms");
    // The table that the list shows as "Alarms".
    menv alarms(kTwoLineTable);
    ASSERT_TRUE(alarms.Read(kTwoLineTable));
    alarms.Rename("Tank alarms");
    ::PostMessage(MessagePageSlot(), kMessageTablesChangedMessage, 0, 0);
    driver.ProcessEvents();
    // The selection follows the table through the rename, not the old text.
    EXPECT_EQ(Selected(page, IDC_MESSAGE_TABLE), "Tank alarms");

    driver.CloseBox(*sheet.GetHost());
    driver.ProcessEvents();
    EXPECT_EQ(CountDialogs<EditMsgElemDlg>(), 0);
    EXPECT_EQ(MessagePageSlot(), nullptr);
}

TEST_F(MessageSheetTest, APageOfMessageDisplaysOnTheCanvas)
{
    // Each element below is added to this canvas, so the first element has index 0.
    OpenTagCanvas(kTouchCellPanel, 2);
    ASSERT_TRUE(AddFixtureMessageTables());
    // Each entry is one display to place: its table, corner, character size, orientation and
    // justify value.
    const struct {
        std::int32_t table;
        TPoint corner;  // top left, panel pixels
        TSize size;
        bool horizontal;
        int justify;
    } displays[] = {
        {kPumpsTable, {10, 10}, {2, 2}, true, 0},
        {kTwoLineTable, {10, 40}, {1, 1}, true, 1},
        {kThreeTable, {130, 10}, {3, 1}, true, 2},
        {kValveTable, {200, 40}, {2, 2}, false, 0},
        {1, {10, 80}, {1, 2}, true, 0},
    };
    for (const auto& d : displays) {
        // Made at a fixed place and then moved, so only the move sets the corner.
        auto element = std::make_unique<MessageElem>(TPoint(0, 0), TPoint(20, 20));
        element->LoadTable(d.table);
        element->SetHorizontal(d.horizontal);
        element->SetTextSize(d.size.cx, d.size.cy);
        element->SetJustify(d.justify);
        // One panel pixel is 20 logical units, and the move subtracts the current left and top.
        // For example, corner {130, 10} ends with left 2600 and top 200.
        element->MoveBy(TSize(d.corner.x * 20 - element->left, d.corner.y * 20 - element->top));
        Model().AddElement(std::move(element));
    }
    // Painted without selection, so only the displays themselves add ink.
    Model().DeselectAll();
    const QImage page = PaintCanvas();
    EXPECT_TRUE(SaveScreenshot(page, "message_display_canvas"));
    // Every display drew its first message.
    for (const auto& d : displays) {
        // The pointer difference gives the entry's index, which matches the element's index
        // because the elements were added in the array's order.
        const TRect r = Model().GetElements()[static_cast<int>(&d - displays)]->GetRect();
        int ink = 0;
        // Logical units divided by 10 are image pixels, two per panel pixel. For example, left 200
        // begins at image column 20.
        for (int y = r.top / 10; y < r.bottom / 10; ++y)
            for (int x = r.left / 10; x < r.right / 10; ++x)
                ink += page.pixel(x, y) != page.pixel(0, 0);
        // More than 20 ink pixels in the element's rectangle means text was drawn there. The table
        // number is printed on failure.
        EXPECT_GT(ink, 20) << d.table;
    }
}
