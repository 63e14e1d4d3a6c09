// Editor sheets in their MDI hosts, fitted to their pages: OK only when the
// pages accept, the narrowed button row, Tab, Enter and Escape on the
// sheet's own controls, the start page, no context-help button, and element
// sheets keeping the page editor disabled.

#include "plintvlr/shell/editor_bases.h"
#include "plintvlr/shell/mdi_hosts.h"
#include "plintvlr/base/app.h"
#include "plintvlr/shell/controls/grid.h"
#include "plintvlr/shell/controls/grid_cells.h"
#include "platform/ui/controls/edit.h"
#include "platform/ui/messages.h"
#include "platform/ui/validators.h"
#include "platform/ui/window_api.h"
#include "shell_fixture.h"
#include "stand_in_editor_bases.h"
#include "stand_in_editors.h"

#include <cstring>
#include <vector>

namespace {

class MDIPropSheetTest : public EditorBasesTest {
protected:
    template <class Sheet = TStandInSheet>
    Sheet& OpenSheet(DWORD flags, int startPage = 0, int positionId = 0)
    {
        auto* sheet = new Sheet(&Client(), startPage, positionId, flags);
        EXPECT_TRUE(sheet->Create());
        driver.ProcessEvents();
        return *sheet;
    }

    static TRect Place(TWindow& sheet, int id) { return sheet.ChildWithId(id)->GetWindowRect(); }
    static HWND Focused() { return GetFocus(); }
};

TEST_F(MDIPropSheetTest, OkClosesOnlyWhenEveryPageAccepts)
{
    Start();
    TStandInSheet& sheet = OpenSheet(PSH_HASHELP | PSH_NOAPPLYNOW);
    ASSERT_NE(sheet.GetHost(), nullptr);
    EXPECT_EQ(sheet.GetHost()->GetWindowText(), "Text Element");
    sheet.SelectPage(1);
    sheet.pages[1]->applyResult = PSNRET_INVALID_NOCHANGEPAGE;
    sheet.SelectPage(0);
    driver.Click(sheet, IDOK);
    EXPECT_TRUE(sheet.IsWindow()) << "a page refused its data";
    EXPECT_EQ(sheet.GetCurrentIndex(), 0);

    sheet.pages[1]->applyResult = PSNRET_NOERROR;
    TInnerMDIChild* host = sheet.GetHost();
    driver.Click(sheet, IDOK);
    driver.ProcessEvents();
    EXPECT_FALSE(sheet.IsWindow());
    EXPECT_EQ(sheet.endedWith, IDOK);
    EXPECT_FALSE(host->IsWindow());
}

TEST_F(MDIPropSheetTest, NarrowedSheetCentresItsButtonsUnderTheTabControl)
{
    Start();
    struct Case {
        DWORD flags;
        std::vector<int> leftToRight;
    };
    const Case cases[] = {
        {PSH_HASHELP | PSH_NOAPPLYNOW, {IDOK, IDCANCEL, IDHELP}},
        {0, {IDOK, IDCANCEL, IDC_PROPSHEET_APPLYNOW}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("flags " + std::to_string(c.flags));
        TStandInSheet& sheet = OpenSheet(c.flags);
        const TRect tabs = sheet.GetTabControl()->GetWindowRect();
        const TRect page = sheet.GetCurrentPage()->GetWindowRect();
        const TRect outer = sheet.GetWindowRect();
        const int a = tabs.left - outer.left;
        const int b = page.left - outer.left;
        EXPECT_EQ(outer.Width(), page.Width() + 2 * (a + b + GetSystemMetrics(SM_CXBORDER)));
        EXPECT_EQ(tabs.right, outer.right - a);

        const int third = tabs.Width() / 3;
        const int gap = third / 8;
        const TRect first = Place(sheet, c.leftToRight[0]);
        EXPECT_LE(first.Width(), third - gap);
        for (std::size_t i = 1; i < c.leftToRight.size(); ++i) {
            const TRect left = Place(sheet, c.leftToRight[i - 1]);
            const TRect right = Place(sheet, c.leftToRight[i]);
            EXPECT_EQ(right.Width(), first.Width());
            EXPECT_EQ(right.top, first.top);
            EXPECT_EQ(right.left - left.right, gap) << "button " << c.leftToRight[i];
        }
        const int total = 3 * first.Width() + 2 * gap;
        EXPECT_EQ(Place(sheet, c.leftToRight.back()).right, tabs.right - (tabs.Width() - total) / 2);
        EXPECT_EQ(sheet.ChildWithId(c.flags & PSH_HASHELP ? IDC_PROPSHEET_APPLYNOW : IDHELP), nullptr);
        EXPECT_FALSE(sheet.GetExStyle() & WS_EX_CONTEXTHELP);
        if (c.flags & PSH_HASHELP) {
            EXPECT_TRUE(Screenshot(Frame(), "mdi_prop_sheet_fitted"));
        }
        sheet.SendMessage(WM_COMMAND, IDCANCEL);
    }
}

TEST_F(MDIPropSheetTest, TabEnterAndEscapeOnTheSheetsOwnControls)
{
    Start();
    TStandInSheet& sheet = OpenSheet(PSH_HASHELP);
    TWindow& tabs = *sheet.GetTabControl();
    struct Step {
        int from;
        HWND expected;
    };
    // Apply is grey until a page changes, so Tab from Cancel skips it.
    const Step steps[] = {
        {IDOK, sheet.GetDlgItem(IDCANCEL)},
        {IDCANCEL, sheet.GetDlgItem(IDHELP)},
        {IDHELP, tabs.GetHandle()},
    };
    for (const Step& step : steps) {
        driver.Focus(sheet, step.from);
        driver.PressKey(VK_TAB);
        EXPECT_EQ(Focused(), step.expected) << "Tab from " << step.from;
    }
    sheet.EnableApply(true);
    driver.Focus(sheet, IDCANCEL);
    driver.PressKey(VK_TAB);
    EXPECT_EQ(Focused(), sheet.GetDlgItem(IDC_PROPSHEET_APPLYNOW));

    // Round the sheet twice each way: the tab control, the page's fields,
    // then every button; the focus never rests where nothing shows it.
    TWindow& page = *sheet.GetCurrentPage();
    const std::vector<HWND> cycle{tabs.GetHandle(),           page.GetDlgItem(IDC_STANDIN_NAME),
                                  page.GetDlgItem(IDC_STANDIN_VALUE), sheet.GetDlgItem(IDOK),
                                  sheet.GetDlgItem(IDCANCEL), sheet.GetDlgItem(IDC_PROPSHEET_APPLYNOW),
                                  sheet.GetDlgItem(IDHELP)};
    const std::size_t n = cycle.size();
    for (const UINT keys : {0u, static_cast<UINT>(MK_SHIFT)}) {
        tabs.SetFocus();
        for (std::size_t press = 1; press <= 2 * n; ++press) {
            driver.PressKey(VK_TAB, keys);
            const std::size_t at = keys ? (2 * n - press) % n : press % n;
            EXPECT_EQ(Focused(), cycle[at]) << (keys ? "Shift+Tab " : "Tab ") << press;
        }
    }

    // Escape on a button is Cancel; Enter on the tab control is OK.
    driver.Focus(sheet, IDOK);
    driver.PressKey(VK_ESCAPE);
    driver.ProcessEvents();
    EXPECT_FALSE(sheet.IsWindow());
    EXPECT_EQ(sheet.endedWith, IDCANCEL);

    TStandInSheet& other = OpenSheet(PSH_HASHELP);
    other.GetTabControl()->SetFocus();
    driver.PressKey(VK_RETURN);
    driver.ProcessEvents();
    EXPECT_FALSE(other.IsWindow());
    EXPECT_EQ(other.endedWith, IDOK);
}

// A page whose last control is a grid of one row, as the tag editor's
// address pages are: the grid takes Tab itself, from column to column, and
// asks the sheet for the next control when Tab leaves it.
enum { IDD_GRID_PAGE = 7310, IDC_PAGE_GRID = 110, kGridRow = 200 };

class TOneRowGrid : public TrmtGrid {
public:
    TOneRowGrid(TWindow* parent, int columns) : TrmtGrid(parent, IDC_PAGE_GRID, columns, 0x893F) {}
    TCellValue GetCellText(int column, int rowId) override { return rowId ? "" : (column ? "B" : "A"); }
    void SetCellText(int, int, TCellValue) override {}
};

class TGridPageSheet : public TMDIPropSheet {
public:
    TGridPageSheet(TMDIClient* client, int columns)
        : TMDIPropSheet(client, "Tag Editor", TResId(), 0, 0, false, PSH_HASHELP | PSH_NOAPPLYNOW)
    {
        const DWORD style = WS_CHILD | DS_CONTROL;
        RegisterDialogTemplate(IDD_GRID_PAGE, {"Input", 0, 0, 160, 70, style, "MS Sans Serif", 8, {
            LText("&Name", -1, 7, 9, 30, 8),
            EditText(IDC_STANDIN_NAME, 40, 7, 60, 12, WS_TABSTOP | WS_BORDER),
            Control("", IDC_PAGE_GRID, "TrmtGrid32", WS_TABSTOP, 7, 25, 140, 30),
        }});
        auto* page = new TPropertyPage(this, IDD_GRID_PAGE);
        grid = new TOneRowGrid(page, columns);
        grid->AddRow(new TGEdit(page, kGridRow, "", 0, 0, 50, 12, 20), "Address", DT_LEFT);
        new TStandInPage(this, IDD_STANDIN_PAGE2);
    }
    TOneRowGrid* grid;
};

// Tab walks the grid's columns and then goes on to the sheet's buttons, as
// from any other last control of a page; Shift+Tab leaves the grid's first
// column for the control before it, and comes back into the grid from OK.
TEST_F(MDIPropSheetTest, TabLeavesAGridOnAPageForTheSheetsButtons)
{
    Start();
    for (const int columns : {1, 2}) {
        SCOPED_TRACE(columns);
        auto* sheet = new TGridPageSheet(&Client(), columns);
        ASSERT_TRUE(sheet->Create());
        driver.ProcessEvents();
        TWindow& page = *sheet->GetCurrentPage();
        const auto inGrid = [&] {
            TWindow* focus = GetWindowPtr(Focused());
            return focus && (focus == sheet->grid || focus->IsChildOf(sheet->grid));
        };
        driver.Focus(page, IDC_STANDIN_NAME);
        driver.PressKey(VK_TAB);
        EXPECT_TRUE(inGrid()) << "Tab from the name";
        for (int c = 1; c < columns; ++c) {
            driver.PressKey(VK_TAB);
            EXPECT_TRUE(inGrid()) << "Tab to column " << c;
        }
        const std::vector<HWND> after{sheet->GetDlgItem(IDOK), sheet->GetDlgItem(IDCANCEL),
                                      sheet->GetDlgItem(IDHELP), sheet->GetTabControl()->GetHandle(),
                                      page.GetDlgItem(IDC_STANDIN_NAME)};
        for (std::size_t i = 0; i < after.size(); ++i) {
            driver.PressKey(VK_TAB);
            EXPECT_EQ(Focused(), after[i]) << "Tab " << i + 1 << " past the grid";
        }

        driver.Focus(*sheet, IDOK);
        driver.PressKey(VK_TAB, MK_SHIFT);
        EXPECT_TRUE(inGrid()) << "Shift+Tab from OK";
        for (int c = 1; c < columns; ++c)
            driver.PressKey(VK_TAB, MK_SHIFT);
        driver.PressKey(VK_TAB, MK_SHIFT);
        EXPECT_EQ(Focused(), page.GetDlgItem(IDC_STANDIN_NAME)) << "Shift+Tab from the grid's first column";
        sheet->Destroy(IDCANCEL);
        driver.ProcessEvents();
    }
}

// The sheet opens straight on its start page: the pages before it are not
// made, and only the pages the engineer went to are applied.
TEST_F(MDIPropSheetTest, OpensOnItsStartPageAndAppliesOnlyThePagesShown)
{
    Start();
    TStandInSheet& sheet = OpenSheet(PSH_NOAPPLYNOW, 2);
    EXPECT_EQ(sheet.GetCurrentIndex(), 2);
    EXPECT_EQ(sheet.GetCurrentPage(), sheet.pages[2]);
    EXPECT_FALSE(sheet.pages[0]->IsWindow());
    EXPECT_FALSE(sheet.pages[1]->IsWindow());
    ASSERT_TRUE(sheet.Apply());
    EXPECT_EQ(sheet.pages[0]->applied + sheet.pages[1]->applied, 0);
    EXPECT_EQ(sheet.pages[2]->applied, 1);

    sheet.SelectPage(0);
    driver.ProcessEvents();
    ASSERT_TRUE(sheet.Apply());
    EXPECT_EQ(sheet.pages[0]->applied, 1);
    EXPECT_EQ(sheet.pages[1]->applied, 0);
    EXPECT_EQ(sheet.pages[2]->applied, 2);
    EXPECT_EQ(sheet.GetCurrentIndex(), 0);
}

TEST_F(MDIPropSheetTest, ElementSheetsKeepThePageEditorDisabledUntilBothClose)
{
    TWindow* pages = StartWithPageEditor();
    ASSERT_NE(pages, nullptr);
    ASSERT_TRUE(pages->IsWindowEnabled());

    auto& first = OpenSheet<TStandInElementSheet>(PSH_NOAPPLYNOW);
    auto& second = OpenSheet<TStandInElementSheet>(PSH_NOAPPLYNOW);
    EXPECT_FALSE(pages->IsWindowEnabled());
    // WM_CLOSE is the sheet's Cancel.
    first.SendMessage(WM_CLOSE);
    driver.ProcessEvents();
    EXPECT_FALSE(first.IsWindow());
    EXPECT_EQ(first.endedWith, IDCANCEL);
    EXPECT_FALSE(pages->IsWindowEnabled()) << "the other sheet still edits an element";
    second.SendMessage(WM_CLOSE);
    driver.ProcessEvents();
    EXPECT_TRUE(pages->IsWindowEnabled());
    EXPECT_EQ(Client().GetActiveMDIChild(), pages);
}

}  // namespace

namespace {

// Refuses a text longer than three characters.
class TShortText : public TValidator {
public:
    bool IsValid(const char* text) override { return std::strlen(text) <= 3; }
    void Error(TWindow* owner) override
    {
        TApp::MessageBox(nullptr, owner ? owner->GetHandle() : nullptr, "At most three characters", "Invalid range",
                         MB_OK);
    }
};

}  // namespace

// In a sheet the keys that change pages are the sheet's, from a page's field
// as from its tab row, while the frame switches its windows with Ctrl+F6;
// the page being left is left as a field is, so a refused text keeps it.
TEST_F(MDIPropSheetTest, CtrlTabTurnsThePagesAndAPageIsLeftOnlyWithItsFieldsAccepted)
{
    TWindow* pageEditor = StartWithPageEditor();
    ASSERT_NE(pageEditor, nullptr);
    TStandInSheet& sheet = OpenSheet(PSH_HASHELP);
    ASSERT_EQ(Client().GetActiveMDIChild(), sheet.GetHost());
    driver.Focus(*sheet.pages[0], IDC_STANDIN_NAME);
    driver.PressKey(VK_TAB, MK_CONTROL);
    EXPECT_EQ(sheet.GetCurrentIndex(), 1);
    EXPECT_EQ(Client().GetActiveMDIChild(), sheet.GetHost());
    driver.PressKey(VK_TAB, MK_CONTROL | MK_SHIFT);
    EXPECT_EQ(sheet.GetCurrentIndex(), 0);
    EXPECT_EQ(Client().GetActiveMDIChild(), sheet.GetHost());
    EXPECT_TRUE(driver.MessageBoxes().empty());

    auto* value = dynamic_cast<TEdit*>(sheet.pages[0]->ChildWithId(IDC_STANDIN_VALUE));
    ASSERT_NE(value, nullptr);
    value->SetValidator(new TShortText);
    driver.Focus(*sheet.pages[0], IDC_STANDIN_VALUE);
    driver.TypeKeys("12345");
    for (UINT key : {VK_TAB, VK_NEXT}) {
        SCOPED_TRACE(key);
        const std::size_t shown = driver.MessageBoxes().size();
        driver.AnswerMessageBox(IDOK);
        driver.PressKey(key, MK_CONTROL);
        EXPECT_EQ(sheet.GetCurrentIndex(), 0);
        ASSERT_EQ(driver.MessageBoxes().size(), shown + 1);
        EXPECT_EQ(driver.MessageBoxes().back().text, "At most three characters");
        EXPECT_EQ(Focused(), value->GetHandle());
    }
    driver.AnswerMessageBox(IDOK);
    sheet.SelectPage(2);
    driver.ProcessEvents();
    EXPECT_EQ(sheet.GetCurrentIndex(), 0) << "nor by its tab";
    EXPECT_EQ(driver.PendingAnswers(), 0);
    driver.PressKey('A', MK_CONTROL);
    driver.TypeKeys("123");
    driver.PressKey(VK_NEXT, MK_CONTROL);
    EXPECT_EQ(sheet.GetCurrentIndex(), 1);

    // The frame's window switching.
    driver.PressKey(VK_F1 + 5, MK_CONTROL);  // Ctrl+F6
    EXPECT_EQ(Client().GetActiveMDIChild(), pageEditor);
    sheet.Destroy(IDCANCEL);
}

// Where a sheet has Apply, a change the engineer makes on any page makes it
// available; what the program fills in does not.
TEST_F(MDIPropSheetTest, AChangeOnAPageMakesApplyAvailable)
{
    Start();
    TStandInSheet& sheet = OpenSheet(0);
    TWindow* apply = sheet.ChildWithId(IDC_PROPSHEET_APPLYNOW);
    ASSERT_NE(apply, nullptr);
    sheet.pages[0]->SetDlgItemText(IDC_STANDIN_VALUE, "filled");
    EXPECT_FALSE(apply->IsWindowEnabled());
    driver.Focus(*sheet.pages[0], IDC_STANDIN_VALUE);
    driver.TypeKeys("7");
    EXPECT_TRUE(apply->IsWindowEnabled());
    driver.Click(sheet, IDC_PROPSHEET_APPLYNOW);
    EXPECT_FALSE(apply->IsWindowEnabled());
    sheet.SelectPage(1);
    driver.ProcessEvents();
    driver.Focus(*sheet.pages[1], IDC_STANDIN_VALUE);
    driver.TypeKeys("8");
    EXPECT_TRUE(apply->IsWindowEnabled());
    sheet.Destroy(IDCANCEL);
}
