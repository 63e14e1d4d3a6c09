// List boxes: items and their data, sorting, searching, selection, tab
// stops, and owner-drawn items measured and drawn by the parent.

#include "platform/gdi/dc.h"
#include "platform/gdi/brush.h"
#include "platform/ui/controls/list_box.h"
#include "platform/ui/dialog.h"
#include "platform/ui/paint_bridge.h"
#include "platform/ui/testing/test_driver.h"

#include <QListWidget>
#include <QPainter>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

// The template id, then one control id for each list style under test.
enum : int { kListDialog = 4300, IDC_PLAIN = 10, IDC_SORTED = 11, IDC_FIXED = 12, IDC_VARIABLE = 13, IDC_MULTI = 14 };

// Each measure and draw request from the owner-drawn lists is copied here as it arrives, so tests
// can check what each list asked its parent.
class TListDlg : public TDialog {
public:
    TListDlg() : TDialog(nullptr, kListDialog) {}
    static const TResponseTable Responses;
    const TResponseTable& GetResponseTable() const override { return Responses; }

    std::vector<MEASUREITEMSTRUCT> measured;
    std::vector<DRAWITEMSTRUCT> drawn;
    std::vector<std::string> drawnText;

private:
    void EvMeasureItem(UINT id, MEASUREITEMSTRUCT& item)
    {
        measured.push_back(item);
        EXPECT_EQ(item.CtlID, id);
        // Fixed-list items are 20 high. Variable-list item n is 10 + 5n high, so item 0 is 10 and
        // item 1 is 15.
        item.itemHeight = id == IDC_FIXED ? 20 : 10 + 5 * item.itemID;
    }
    void EvDrawItem(UINT /*id*/, DRAWITEMSTRUCT& item)
    {
        // The request is copied before painting. The painted colour is what the pixel checks look
        // for.
        drawn.push_back(item);
        ASSERT_NE(item.hDC, nullptr);
        // Selected items drawn in blue, others in yellow.
        item.hDC->FillRect(item.rcItem, TBrush((item.itemState & ODS_SELECTED) ? TColor(0, 0, 255)
                                                                                : TColor(255, 255, 0)));
    }
};

// Chaining to TDialog's table lets messages not listed here still reach the base dialog.
const TResponseTable TListDlg::Responses{&TDialog::Responses, {
    OnMessage<&TListDlg::EvMeasureItem>(WM_MEASUREITEM),
    OnMessage<&TListDlg::EvDrawItem>(WM_DRAWITEM),
}};

class ListBoxTest : public ::testing::Test {
protected:
    // The template is registered once for the whole suite. SetUp then builds a fresh dialog from
    // it for each test.
    static void SetUpTestSuite()
    {
        RegisterDialogTemplate(kListDialog, {"Lists", 0, 0, 300, 160, WS_POPUP | WS_CAPTION, "MS Sans Serif", 8, {
            ListBox(IDC_PLAIN, 5, 5, 60, 60, LBS_USETABSTOPS | WS_TABSTOP),
            ListBox(IDC_SORTED, 70, 5, 60, 60, LBS_SORT | WS_TABSTOP),
            ListBox(IDC_FIXED, 135, 5, 60, 60, LBS_OWNERDRAWFIXED | WS_TABSTOP),
            ListBox(IDC_VARIABLE, 200, 5, 60, 80, LBS_OWNERDRAWVARIABLE | LBS_HASSTRINGS | WS_TABSTOP),
            ListBox(IDC_MULTI, 5, 90, 60, 60, LBS_MULTIPLESEL | WS_TABSTOP),
        }});
    }
    void SetUp() override
    {
        dialog = new TListDlg;
        // Visible, so the lists lay out and paint when the driver grabs the dialog image.
        dialog->Attr.Style |= WS_VISIBLE;
        ASSERT_TRUE(dialog->Create());
        driver.Show(*dialog);
    }
    void TearDown() override
    {
        delete dialog;
    }
    // Finds the child by its control id in the template and casts it to a list box.
    TListBox& List(int id) { return *dynamic_cast<TListBox*>(dialog->ChildWithId(id)); }

    TTestDriver driver;
    TListDlg* dialog = nullptr;
};

TEST_F(ListBoxTest, ItemsDataAndBadIndexes)
{
    TListBox& list = List(IDC_PLAIN);
    EXPECT_EQ(list.AddString("one"), 0);
    EXPECT_EQ(list.AddString("two"), 1);
    // Index 0 inserts at the front and -1 appends, so "end" gets index 3. Index 9, beyond the
    // three items, gives LB_ERR.
    EXPECT_EQ(list.InsertString("zero", 0), 0);
    EXPECT_EQ(list.InsertString("end", -1), 3);
    EXPECT_EQ(list.InsertString("far", 9), LB_ERR);
    EXPECT_EQ(list.GetCount(), 4);
    EXPECT_EQ(list.GetString(1), "one");
    EXPECT_EQ(list.GetStringLen(1), 3);
    // Index 4 equals the count of four, so it is out of range.
    EXPECT_EQ(list.GetStringLen(4), LB_ERR);
    EXPECT_EQ(list.SetItemData(2, 0xDEADBEEF), 0);
    EXPECT_EQ(list.GetItemData(2), 0xDEADBEEFu);
    EXPECT_EQ(list.SetItemData(7, 1), LB_ERR);
    // DeleteString returns the items left, 4 then 3. The data set on item 2 moves with it to index
    // 1.
    EXPECT_EQ(list.DeleteString(0), 3);
    EXPECT_EQ(list.GetItemData(1), 0xDEADBEEFu);  // data moves with its item
    // -1 does not mean "last" for deletion; it fails.
    EXPECT_EQ(list.DeleteString(-1), LB_ERR);
    // Deleting the selected item leaves no selection; deleting another keeps it.
    list.SetSelIndex(1);
    // Deleting item 0, which comes before the selection, shifts the selection from 1 to 0.
    EXPECT_EQ(list.DeleteString(0), 2);
    EXPECT_EQ(list.GetSelIndex(), 0);
    EXPECT_EQ(list.DeleteString(0), 1);
    EXPECT_EQ(list.GetSelIndex(), LB_ERR);
    list.ClearList();
    EXPECT_EQ(list.GetCount(), 0);
    EXPECT_EQ(list.GetSelIndex(), LB_ERR);
}

TEST_F(ListBoxTest, SortedListsIgnoreCaseAndSearchesWrapAround)
{
    TListBox& list = List(IDC_SORTED);
    for (const char* s : {"pump", "Alarm", "valve", "ALARM2", "alarm"})
        list.AddString(s);
    std::vector<std::string> items;
    for (int i = 0; i < list.GetCount(); ++i)
        items.push_back(list.GetString(i));
    // Sorting ignores case. "Alarm" and "alarm" stay in the order they were added, and the shorter
    // "alarm" sorts before "ALARM2".
    EXPECT_EQ(items, (std::vector<std::string>{"Alarm", "alarm", "ALARM2", "pump", "valve"}));
    struct Case {
        const char* find;
        int start;
        bool exact;
        int expected;
    };
    // A search starts after index start, or at the top for -1. "al" from 2 passes the end and
    // wraps to 0. Exact matches ignore case, while "pum" fails exactly because it is only a
    // prefix. An empty prefix from 3 matches the next item, 4.
    const Case cases[] = {
        {"al", -1, false, 0}, {"al", 0, false, 1}, {"al", 2, false, 0},  // wraps to the top
        {"ALARM", -1, true, 0}, {"alarm", 0, true, 1}, {"alarm2", -1, true, 2},
        {"x", -1, false, LB_ERR}, {"pum", -1, true, LB_ERR}, {"", 3, false, 4},
    };
    for (const Case& c : cases) {
        const int found = c.exact ? list.FindExactString(c.find, c.start) : list.FindString(c.find, c.start);
        EXPECT_EQ(found, c.expected) << c.find << " from " << c.start;
    }
    // SetSelString finds by prefix and selects the match: "va" finds "valve" at 4.
    EXPECT_EQ(list.SetSelString("va", -1), 4);
    EXPECT_EQ(list.GetSelIndex(), 4);
}

TEST_F(ListBoxTest, MultipleSelectionTogglesWithEachClick)
{
    TListBox& list = List(IDC_MULTI);
    for (const char* s : {"a", "b", "c"})
        list.AddString(s);
    // In a multiple-selection list each click toggles one item. Clicks on 0 and 2 select two
    // items, and a second click on 0 leaves only 2.
    driver.ClickListItem(*dialog, IDC_MULTI, 0);
    driver.ClickListItem(*dialog, IDC_MULTI, 2);
    EXPECT_EQ(list.GetSelCount(), 2);
    driver.ClickListItem(*dialog, IDC_MULTI, 0);
    EXPECT_EQ(list.GetSelCount(), 1);
    EXPECT_TRUE(list.GetSel(2));
    // Index -1 selects every item, so the count becomes 3. Index 5, past the end, fails.
    EXPECT_EQ(list.SetSel(-1, true), 0);
    EXPECT_EQ(list.GetSelCount(), 3);
    EXPECT_EQ(list.SetSel(5, true), LB_ERR);
    int two[2] = {-1, -1};
    // A buffer of 2 receives only 2 of the 3 selected indexes.
    EXPECT_EQ(list.GetSelIndexes(two, 2), 2);  // no more than asked for
    // The caret stays on item 0, where the last click landed.
    EXPECT_EQ(list.GetCaretIndex(), 0);
}

// As in a list box of the system: the user moves the one selection but
// never takes it away.
TEST_F(ListBoxTest, ASingleSelectionStaysWhateverTheUserClicksOrPresses)
{
    TListBox& list = List(IDC_PLAIN);
    for (const char* s : {"a", "b", "c"})
        list.AddString(s);
    driver.ClickListItem(*dialog, IDC_PLAIN, 1);
    ASSERT_EQ(list.GetSelIndex(), 1);
    const TRect client = list.GetClientRect();
    // A point 3 pixels above the client bottom, lying below the three items.
    const TPoint belowTheItems(client.Width() / 2, client.Height() - 3);
    struct Case {
        const char* name;
        std::function<void()> act;
    };
    const Case cases[] = {
        {"Ctrl and a click on the selected item", [&] { driver.ClickListItem(*dialog, IDC_PLAIN, 1, MK_CONTROL); }},
        {"a click below the items", [&] { driver.ClickAt(list, belowTheItems); }},
        {"Ctrl and a click below the items", [&] { driver.ClickAt(list, belowTheItems, MK_CONTROL); }},
        {"Ctrl and Space", [&] {
             driver.Focus(*dialog, IDC_PLAIN);
             driver.PressKey(VK_SPACE, MK_CONTROL);
         }},
    };
    for (const Case& c : cases) {
        // Each case starts from item 1 selected and must leave exactly that selection.
        list.SetSelIndex(1);
        c.act();
        // Lets queued input finish before the selection is read.
        driver.ProcessEvents();
        EXPECT_EQ(list.GetSelIndex(), 1) << c.name;
    }
    driver.ClickListItem(*dialog, IDC_PLAIN, 2, MK_CONTROL);
    EXPECT_EQ(list.GetSelIndex(), 2) << "Ctrl and a click on another item selects it";
    // The list still has focus from the Ctrl and Space case, so Up moves the selection from 2 to
    // 1.
    driver.PressKey(VK_UP);
    EXPECT_EQ(list.GetSelIndex(), 1);
}

TEST_F(ListBoxTest, TabStopsLayOutTheColumns)
{
    TListBox& list = List(IDC_PLAIN);
    list.AddString("1\tPUMP");
    list.AddString("22\tVALVE");
    // A single stop places the second column. Moving it from 40 to 10 must change the picture.
    const int stops[] = {40};
    EXPECT_TRUE(list.SetTabStops(1, stops));
    const QImage before = driver.Grab(*dialog);
    const int again[] = {10};
    list.SetTabStops(1, again);
    const QImage after = driver.Grab(*dialog);
    EXPECT_NE(before, after);  // the second column moved
    TRect rect;
    // Returns 1 and fills rect for a valid item. Item 1 lies below item 0, so its top is above
    // zero.
    EXPECT_EQ(list.GetItemRect(1, rect), 1);
    EXPECT_GT(rect.top, 0);
    EXPECT_EQ(list.GetItemRect(5, rect), LB_ERR);
}

TEST_F(ListBoxTest, OwnerDrawnFixedItemsAreMeasuredOnceAndDrawnByTheParent)
{
    // The fixed list was measured as it was made (item 0), the variable list not yet.
    ASSERT_EQ(dialog->measured.size(), 1u);
    EXPECT_EQ(dialog->measured[0].CtlID, static_cast<UINT>(IDC_FIXED));
    EXPECT_EQ(dialog->measured[0].CtlType, ODT_LISTBOX);
    TListBox& list = List(IDC_FIXED);
    // Without LBS_HASSTRINGS the value added is the item's data.
    list.AddString(reinterpret_cast<const char*>(static_cast<std::uintptr_t>(1001)));
    list.AddString(reinterpret_cast<const char*>(static_cast<std::uintptr_t>(1002)));
    EXPECT_EQ(list.GetItemData(1), 1002u);
    EXPECT_EQ(list.GetItemHeight(0), 20);
    driver.ClickListItem(*dialog, IDC_FIXED, 1);
    // The record is cleared after the click, so only the painting done for Grab is examined.
    dialog->drawn.clear();
    const QImage image = driver.Grab(*dialog);
    ASSERT_GE(dialog->drawn.size(), 2u);
    const DRAWITEMSTRUCT* second = nullptr;
    for (const DRAWITEMSTRUCT& d : dialog->drawn) {
        if (d.itemID == 1)
            second = &d;
    }
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->CtlType, ODT_LISTBOX);
    EXPECT_EQ(second->itemData, 1002u);
    EXPECT_TRUE(second->itemState & ODS_SELECTED);
    EXPECT_EQ(second->rcItem.Height(), 20);
    EXPECT_EQ(second->hwndItem, list.GetHandle());
    // The parent's drawing is what shows.
    auto* view = qobject_cast<QListWidget*>(list.GetWidget());
    // With items 20 high, y 30 falls in item 1 (20 to 40), which is selected and so blue. y 5
    // falls in item 0, which is unselected and so yellow.
    const QPoint inSecond = view->viewport()->mapTo(dialog->GetWidget(), QPoint(5, 30));
    EXPECT_EQ(image.pixelColor(inSecond), QColor(Qt::blue));
    EXPECT_EQ(image.pixelColor(view->viewport()->mapTo(dialog->GetWidget(), QPoint(5, 5))), QColor(Qt::yellow));
}

TEST_F(ListBoxTest, OwnerDrawnVariableItemsAreMeasuredOneByOne)
{
    TListBox& list = List(IDC_VARIABLE);
    // The creation record is cleared, so each AddString is seen to measure exactly its own item.
    dialog->measured.clear();
    list.AddString("a");
    list.AddString("b");
    ASSERT_EQ(dialog->measured.size(), 2u);
    EXPECT_EQ(dialog->measured[1].itemID, 1u);
    EXPECT_EQ(list.GetItemHeight(0), 10);
    EXPECT_EQ(list.GetItemHeight(1), 15);
    EXPECT_EQ(list.GetString(1), "b");  // LBS_HASSTRINGS keeps the texts
    // SetItemHeight overrides the measured height of one item and returns 0 on success.
    EXPECT_EQ(list.SetItemHeight(1, 30), 0);
    EXPECT_EQ(list.GetItemHeight(1), 30);
}

}  // namespace
