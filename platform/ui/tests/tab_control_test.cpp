// The tab control keeps its tabs and the chosen tab while it has no window:
// those added before it is made, and all of them when it is made again. In a
// dialog, Ctrl+Tab and its kin turn it from any control lying on it.

#include "platform/ui/controls/edit.h"
#include "platform/ui/controls/radio_button.h"
#include "platform/ui/controls/tab_control.h"
#include "platform/ui/dialog.h"
#include "platform/ui/dialog_template.h"
#include "platform/ui/response_table.h"
#include "platform/ui/window_api.h"
#include "platform/ui/testing/test_driver.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::vector<std::string> Tabs(const TTabControl& tabs)
{
    std::vector<std::string> texts;
    for (int i = 0; i < tabs.GetCount(); ++i)
        texts.push_back(tabs.GetItemText(i));
    return texts;
}

TEST(TabControlTest, TabsOutliveTheWindow)
{
    struct Case {
        const char* remade;
        bool wholeWindow;  // the window around the control, or the control alone
    };
    const Case cases[] = {{"the control", false}, {"its window", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.remade);
        TTestDriver driver;
        TWindow host(nullptr, "tabs");
        host.Attr.W = 240;
        host.Attr.H = 120;
        auto* tabs = new TTabControl(&host, 1, 10, 10, 200, 90);
        tabs->Add("General");
        tabs->Add("Alarms");
        tabs->SetSel(1);
        driver.Show(host);
        ASSERT_TRUE(tabs->IsWindow());
        EXPECT_EQ(Tabs(*tabs), (std::vector<std::string>{"General", "Alarms"}));
        EXPECT_EQ(tabs->GetSel(), 1);

        tabs->Insert("Limits", 1);
        tabs->SetItemText(0, "Name");
        tabs->SetSel(2);
        TWindow& remade = c.wholeWindow ? static_cast<TWindow&>(host) : *tabs;
        remade.Destroy(0);
        EXPECT_EQ(Tabs(*tabs), (std::vector<std::string>{"Name", "Limits", "Alarms"})) << "while it has no window";
        EXPECT_EQ(tabs->GetSel(), 2);
        ASSERT_TRUE(remade.Create());
        driver.ProcessEvents();
        ASSERT_TRUE(tabs->IsWindow());
        EXPECT_EQ(Tabs(*tabs), (std::vector<std::string>{"Name", "Limits", "Alarms"}));
        EXPECT_EQ(tabs->GetSel(), 2);
    }
}

enum : int {
    kTabbedDialog = 4180,
    IDC_TABS = 300,
    IDC_BAUD_LOW = 301,
    IDC_BAUD_HIGH = 302,
    IDC_STATION = 303,
    IDC_CAPTION = 304,
    IDC_OUTSIDE = 305,
};

// Two tabs as the operation dialogs have them: the dialog shows the
// controls of the chosen tab, all of them siblings of the tab control.
class TTabbedDlg : public TDialog {
public:
    TTabbedDlg() : TDialog(nullptr, kTabbedDialog), tabs(new TTabControl(this, IDC_TABS)) {}
    static const TResponseTable Responses;
    const TResponseTable& GetResponseTable() const override { return Responses; }

    TTabControl* tabs;
    bool keepTab = false;

protected:
    void SetupWindow() override
    {
        TDialog::SetupWindow();
        tabs->Add("&Port");
        tabs->Add("&Label");
        tabs->SetSel(0);
        CheckDlgButton(IDC_BAUD_HIGH, BST_CHECKED);
        ShowTab(0);
    }

private:
    void ShowTab(int tab)
    {
        for (int id : {IDC_BAUD_LOW, IDC_BAUD_HIGH, IDC_STATION})
            ::ShowWindow(GetDlgItem(id), tab == 0 ? SW_SHOW : SW_HIDE);
        ::ShowWindow(GetDlgItem(IDC_CAPTION), tab == 1 ? SW_SHOW : SW_HIDE);
    }
    LRESULT EvNotify(WPARAM, LPARAM lParam)
    {
        const auto* header = reinterpret_cast<const NMHDR*>(lParam);
        if (header->code == TCN_SELCHANGING)
            return keepTab ? 1 : 0;
        if (header->code == TCN_SELCHANGE)
            ShowTab(tabs->GetSel());
        return 0;
    }
};

const TResponseTable TTabbedDlg::Responses{&TDialog::Responses, {
    OnMessage<&TTabbedDlg::EvNotify>(WM_NOTIFY),
}};

void RegisterTabbedDialog()
{
    RegisterDialogTemplate(kTabbedDialog, {"Button Operation", 10, 10, 200, 130,
        WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME, "MS Sans Serif", 8, {
        Control("", IDC_TABS, "SysTabControl32", WS_TABSTOP, 6, 6, 188, 90),
        AutoRadioButton("110", IDC_BAUD_LOW, 14, 26, 50, 10, WS_GROUP | WS_TABSTOP),
        AutoRadioButton("19200", IDC_BAUD_HIGH, 14, 38, 50, 10),
        EditText(IDC_STATION, 14, 54, 60, 12, WS_GROUP | WS_TABSTOP),
        EditText(IDC_CAPTION, 14, 26, 120, 12, WS_TABSTOP),
        EditText(IDC_OUTSIDE, 6, 100, 60, 12, WS_TABSTOP),
        DefPushButton("OK", IDOK, 90, 110, 50, 14),
        PushButton("Cancel", IDCANCEL, 144, 110, 50, 14),
    }});
}

TEST(TabControlTest, CtrlTabTurnsTheTabsFromEveryControlOnThem)
{
    RegisterTabbedDialog();
    TTestDriver driver;
    TTabbedDlg dialog;
    driver.OnNextDialog([&](TDialog&) {
        struct Case {
            int from;  // the control with the focus
            UINT key;
            UINT keys;
            int tab;    // the tab then chosen
            int focus;  // and the control with the focus: a radio group's checked button
        };
        const Case cases[] = {
            {IDC_STATION, VK_TAB, MK_CONTROL, 1, IDC_CAPTION},
            {IDC_CAPTION, VK_TAB, MK_CONTROL, 0, IDC_BAUD_HIGH},  // round the row
            {IDC_STATION, VK_NEXT, MK_CONTROL, 1, IDC_CAPTION},
            {IDC_CAPTION, VK_PRIOR, MK_CONTROL, 0, IDC_BAUD_HIGH},
            {IDC_BAUD_HIGH, VK_TAB, MK_CONTROL | MK_SHIFT, 1, IDC_CAPTION},  // from 0 back to 1
            {IDC_TABS, VK_TAB, MK_CONTROL, 0, IDC_TABS},  // the tabs keep the focus
            {IDC_OUTSIDE, VK_TAB, MK_CONTROL, 0, IDC_OUTSIDE},  // not on the tabs: nothing turns
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << "from " << c.from << " key " << c.key << " keys " << c.keys);
            driver.Focus(dialog, c.from);
            driver.PressKey(c.key, c.keys);
            EXPECT_EQ(dialog.tabs->GetSel(), c.tab);
            EXPECT_EQ(GetDlgCtrlID(GetFocus()), c.focus);
            EXPECT_TRUE(::IsWindowVisible(GetFocus()));
        }
        EXPECT_EQ(dialog.GetDlgItemText(IDC_STATION), "") << "no Tab typed into a field";

        // A parent that keeps its tab keeps it for the keys too.
        dialog.keepTab = true;
        driver.Focus(dialog, IDC_STATION);
        driver.PressKey(VK_TAB, MK_CONTROL);
        EXPECT_EQ(dialog.tabs->GetSel(), 0);
        EXPECT_EQ(GetDlgCtrlID(GetFocus()), IDC_STATION);
        dialog.CloseWindow(IDCANCEL);
    });
    EXPECT_EQ(dialog.Execute(), IDCANCEL);
}

// Alt and a letter a tab's label marks turns to that tab from any control of
// the dialog, as a click on the tab does: the parent may keep its tab, and a
// bare letter typed into a field stays a letter.
TEST(TabControlTest, AltAndATabsMarkedLetterTurnsToIt)
{
    RegisterTabbedDialog();
    TTestDriver driver;
    TTabbedDlg dialog;
    driver.OnNextDialog([&](TDialog&) {
        EXPECT_EQ(dialog.tabs->GetItemText(1), "&Label");
        struct Case {
            int from;
            UINT letter;
            int tab;
            int focus;
        };
        const Case cases[] = {
            {IDC_STATION, 'L', 1, IDC_CAPTION},    // the focus goes with the tab, to its first control
            {IDC_CAPTION, 'P', 0, IDC_BAUD_HIGH},  // a radio group's checked button
            {IDC_TABS, 'L', 1, IDC_TABS},          // the tab row keeps the focus
            {IDC_OUTSIDE, 'P', 0, IDC_BAUD_HIGH},  // from a control beside the tabs too
            {IDC_STATION, 'P', 0, IDC_BAUD_HIGH},  // the tab already chosen: to its first control
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << "from " << c.from << " Alt+" << static_cast<char>(c.letter));
            driver.Focus(dialog, c.from);
            driver.PressKey(c.letter, MK_ALT);
            EXPECT_EQ(dialog.tabs->GetSel(), c.tab);
            EXPECT_EQ(GetDlgCtrlID(GetFocus()), c.focus);
            EXPECT_TRUE(::IsWindowVisible(GetFocus()));
            EXPECT_TRUE(dialog.IsExecuting());
        }
        driver.Type(dialog, IDC_STATION, "l");
        EXPECT_EQ(dialog.tabs->GetSel(), 0) << "a bare letter in a field is typed";
        EXPECT_EQ(dialog.GetDlgItemText(IDC_STATION), "l");

        dialog.keepTab = true;
        driver.Focus(dialog, IDC_STATION);
        driver.PressKey('L', MK_ALT);
        EXPECT_EQ(dialog.tabs->GetSel(), 0) << "the parent kept its tab";
        EXPECT_EQ(GetDlgCtrlID(GetFocus()), IDC_STATION);
        dialog.CloseWindow(IDCANCEL);
    });
    EXPECT_EQ(dialog.Execute(), IDCANCEL);
}

}  // namespace
