// Property sheets: pages under tabs, the page notifications, OK, Cancel,
// Apply and Help, pages that refuse, pages added and removed while the sheet
// runs.

#include "platform/ui/controls/edit.h"
#include "platform/ui/dialog_template.h"
#include "platform/ui/field_judging.h"
#include "platform/ui/mdi_child.h"
#include "platform/ui/mdi_frame.h"
#include "platform/ui/menu.h"
#include "platform/ui/property_page.h"
#include "platform/ui/property_sheet.h"
#include "platform/ui/testing/test_driver.h"
#include "platform/ui/validators.h"
#include "platform/ui/window_api.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace {

enum { IDD_GENERAL = 7101, IDD_LIMITS = 7102, IDD_ALARMS = 7103, IDC_VALUE = 101 };

void RegisterPages()
{
    const DWORD page = WS_CHILD | DS_CONTROL;
    RegisterDialogTemplate(IDD_GENERAL, {"General", 0, 0, 180, 90, page, "MS Sans Serif", 8,
                                         {LText("&Name", -1, 7, 9, 40, 8),
                                          EditText(IDC_VALUE, 50, 7, 100, 12, WS_TABSTOP | WS_BORDER)}});
    RegisterDialogTemplate(IDD_LIMITS, {"Limits", 0, 0, 200, 110, page, "MS Sans Serif", 8,
                                        {EditText(IDC_VALUE, 50, 7, 60, 12, WS_TABSTOP | WS_BORDER)}});
    RegisterDialogTemplate(IDD_ALARMS, {"Alarms", 0, 0, 150, 60, page, "MS Sans Serif", 8,
                                        {EditText(IDC_VALUE, 50, 7, 60, 12, WS_TABSTOP | WS_BORDER)}});
}

// What every page heard, in order: "General:apply" and so on.
std::vector<std::string>& Log()
{
    static std::vector<std::string> log;
    return log;
}

class TTestPage : public TPropertyPage {
public:
    TTestPage(TPropertySheet* sheet, TResId id, const char* name) : TPropertyPage(sheet, id), name_(name) {}

    int applyResult = PSNRET_NOERROR;
    bool refuseToLeave = false;
    bool refuseCancel = false;

    int SetActive(TNotify&) override { return Note("setactive"), 0; }
    bool KillActive(TNotify&) override { return Note("killactive"), refuseToLeave; }
    int Apply(TNotify& notify) override { return Note(notify.lParam ? "apply+close" : "apply"), applyResult; }
    void Reset(TNotify&) override { Note("reset"); }
    void Help(TNotify&) override { Note("help"); }
    bool QueryCancel(TNotify&) override { return Note("querycancel"), refuseCancel; }
    void ApplyTakenBack() override { Note("takenback"); }

private:
    void Note(const char* what) { Log().push_back(name_ + ":" + what); }
    std::string name_;
};

class PropertySheetTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        RegisterPages();
        Log().clear();
    }

    void ClickTab(TPropertySheet& sheet, int index)
    {
        const TRect r = sheet.GetTabControl()->GetItemRect(index);
        driver.ClickAt(*sheet.GetTabControl(), {(r.left + r.right) / 2, (r.top + r.bottom) / 2});
    }

    TTestDriver driver;
};

TEST_F(PropertySheetTest, OkAppliesThePagesThatWereShownAndCloses)
{
    TPropertySheet sheet(nullptr, "Tag Editor");
    auto* general = new TTestPage(&sheet, IDD_GENERAL, "General");
    new TTestPage(&sheet, IDD_LIMITS, "Limits");
    new TTestPage(&sheet, IDD_ALARMS, "Alarms");
    driver.OnNextDialog([&](TDialog& d) {
        EXPECT_EQ(sheet.GetTabControl()->GetCount(), 3);
        EXPECT_EQ(sheet.GetTabControl()->GetItemText(1), "Limits");
        driver.Type(*general, IDC_VALUE, "PUMP_1");
        ClickTab(sheet, 1);
        EXPECT_EQ(sheet.GetCurrentIndex(), 1);
        driver.Click(d, IDOK);
    });
    EXPECT_EQ(sheet.Execute(), IDOK);
    // The third page was never shown: it has no window and hears nothing.
    EXPECT_EQ(Log(), (std::vector<std::string>{"General:setactive", "General:killactive", "Limits:setactive",
                                               "Limits:killactive", "General:apply+close", "Limits:apply+close"}));
}

TEST_F(PropertySheetTest, ASheetRunTwiceHasItsControlsOnce)
{
    TPropertySheet sheet(nullptr, "System Settings");
    new TTestPage(&sheet, IDD_GENERAL, "General");
    new TTestPage(&sheet, IDD_LIMITS, "Limits");
    std::vector<std::size_t> children;
    for (int run = 0; run < 2; ++run) {
        driver.OnNextDialog([&](TDialog& d) {
            children.push_back(sheet.GetChildren().size());
            EXPECT_EQ(sheet.GetTabControl()->GetCount(), 2) << "run " << run;
            EXPECT_EQ(sheet.GetCurrentIndex(), 0) << "run " << run;
            ClickTab(sheet, 1);
            driver.Click(d, IDCANCEL);
        });
        EXPECT_EQ(sheet.Execute(), IDCANCEL);
    }
    ASSERT_EQ(children.size(), 2u);
    EXPECT_EQ(children[1], children[0]);
}

TEST_F(PropertySheetTest, PageThatRefusesApplyKeepsTheSheetOpen)
{
    struct Case {
        int result;
        int shownAfterwards;  // the page the sheet shows while it stays open
    };
    // The first page's data are wrong while the second page is shown.
    for (const Case& c : {Case{PSNRET_INVALID, 0}, Case{PSNRET_INVALID_NOCHANGEPAGE, 1}}) {
        SCOPED_TRACE(c.result);
        Log().clear();
        TPropertySheet sheet(nullptr, "System Settings");
        auto* general = new TTestPage(&sheet, IDD_GENERAL, "General");
        new TTestPage(&sheet, IDD_LIMITS, "Limits");
        general->applyResult = c.result;
        driver.OnNextDialog([&](TDialog& d) {
            ClickTab(sheet, 1);
            driver.Click(d, IDOK);
            EXPECT_TRUE(sheet.IsExecuting()) << "a page refused: the sheet stays open";
            EXPECT_EQ(sheet.GetCurrentIndex(), c.shownAfterwards);
            EXPECT_EQ(sheet.GetTabControl()->GetSel(), c.shownAfterwards);
            EXPECT_EQ(sheet.GetPage(c.shownAfterwards)->IsWindowVisible(), true);
            general->applyResult = PSNRET_NOERROR;
            driver.Click(d, IDOK);
        });
        EXPECT_EQ(sheet.Execute(), IDOK);
        EXPECT_EQ(Log().back(), "Limits:apply+close");
    }
}

// Pages whose stores are one whole: the whole runs around every page's
// apply, and when a page refuses or the whole is not kept, the pages that
// had applied hear that their stores were taken back; the sheet stays open
// with Apply offered, and the next OK applies every page again.
TEST_F(PropertySheetTest, PagesStoredAsOneWholeHearWhenItIsTakenBack)
{
    struct Case {
        const char* what;
        int limitsResult;   // the second page's answer
        bool wholeKept;     // what the whole makes of it when every page applied
        std::vector<std::string> heard;  // after the first OK
    };
    const Case cases[] = {
        {"the second page refuses", PSNRET_INVALID, true,
         {"whole", "General:apply+close", "Limits:apply+close", "General:takenback"}},
        {"the whole is not kept", PSNRET_NOERROR, false,
         {"whole", "General:apply+close", "Limits:apply+close", "General:takenback", "Limits:takenback"}},
    };
    // What the pages heard of the applying, their tabs left aside.
    const auto applying = [] {
        std::vector<std::string> heard;
        for (const std::string& line : Log())
            if (!line.ends_with("active"))
                heard.push_back(line);
        return heard;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TPropertySheet sheet(nullptr, "System Settings", 0, false, PSH_DEFAULT);
        auto* general = new TTestPage(&sheet, IDD_GENERAL, "General");
        auto* limits = new TTestPage(&sheet, IDD_LIMITS, "Limits");
        bool keep = c.wholeKept;
        sheet.SetApplyAsOneWhole([&](const std::function<bool()>& applyPages) {
            Log().push_back("whole");
            return applyPages() && keep;
        });
        limits->applyResult = c.limitsResult;
        driver.OnNextDialog([&](TDialog& d) {
            sheet.PageChanged(*general);
            ClickTab(sheet, 1);
            Log().clear();
            driver.Click(d, IDOK);
            EXPECT_TRUE(sheet.IsExecuting());
            EXPECT_EQ(applying(), c.heard);
            EXPECT_TRUE(sheet.ChildWithId(IDC_PROPSHEET_APPLYNOW)->IsWindowEnabled());
            limits->applyResult = PSNRET_NOERROR;
            keep = true;
            Log().clear();
            driver.Click(d, IDOK);
        });
        EXPECT_EQ(sheet.Execute(), IDOK);
        EXPECT_EQ(applying(), (std::vector<std::string>{"whole", "General:apply+close", "Limits:apply+close"}));
    }
}

TEST_F(PropertySheetTest, PageThatRefusesToBeLeftKeepsItsTab)
{
    TPropertySheet sheet(nullptr, "Tag Editor");
    auto* general = new TTestPage(&sheet, IDD_GENERAL, "General");
    new TTestPage(&sheet, IDD_LIMITS, "Limits");
    general->refuseToLeave = true;
    driver.OnNextDialog([&](TDialog& d) {
        ClickTab(sheet, 1);
        EXPECT_EQ(sheet.GetCurrentIndex(), 0);
        EXPECT_EQ(sheet.GetTabControl()->GetSel(), 0);
        EXPECT_FALSE(sheet.GetPage(1)->IsWindow());
        EXPECT_FALSE(sheet.SelectPage(1));
        driver.Click(d, IDOK);
        EXPECT_TRUE(sheet.IsExecuting()) << "OK leaves the page too";
        general->refuseToLeave = false;
        EXPECT_TRUE(sheet.SendMessage(PSM_SETCURSEL, 1));
        EXPECT_EQ(sheet.GetTabControl()->GetSel(), 1);
        driver.Click(d, IDCANCEL);
    });
    EXPECT_EQ(sheet.Execute(), IDCANCEL);
}

// A field whose text is "bad" is refused; each word of it counted.
class TRefuseBad : public TValidator {
public:
    explicit TRefuseBad(int& said) : said_(said) {}
    bool IsValid(const char* text) override { return std::string(text) != "bad"; }
    void Error(TWindow*) override { ++said_; }

private:
    int& said_;
};

class TJudgedPage : public TTestPage {
public:
    TJudgedPage(TPropertySheet* sheet, TResId id, const char* name, int& said)
        : TTestPage(sheet, id, name), field(new TEdit(this, IDC_VALUE))
    {
        field->SetValidator(new TRefuseBad(said));
    }
    TEdit* field;
};

// Judging the sheet found a refused field on a page behind another and
// brought that page forward without looking whether the page in front let
// itself be left: the field spoke from behind a page that stayed in front.
TEST_F(PropertySheetTest, AFieldBehindAPageThatRefusesToBeLeftIsNotJudgedThere)
{
    int said = 0;
    TPropertySheet sheet(nullptr, "Tag Editor");
    auto* general = new TTestPage(&sheet, IDD_GENERAL, "General");
    auto* limits = new TJudgedPage(&sheet, IDD_LIMITS, "Limits", said);
    driver.OnNextDialog([&](TDialog& d) {
        ClickTab(sheet, 1);
        ClickTab(sheet, 0);
        ASSERT_EQ(sheet.GetCurrentIndex(), 0);
        limits->field->SetWindowText("bad");
        general->refuseToLeave = true;
        EXPECT_FALSE(JudgeFields(sheet));
        EXPECT_EQ(sheet.GetCurrentIndex(), 0);
        EXPECT_EQ(said, 0);
        EXPECT_NE(GetFocus(), limits->field->GetHandle());

        general->refuseToLeave = false;
        EXPECT_FALSE(JudgeFields(sheet));
        EXPECT_EQ(sheet.GetCurrentIndex(), 1);
        EXPECT_EQ(said, 1);
        EXPECT_EQ(GetFocus(), limits->field->GetHandle());
        driver.Click(d, IDCANCEL);
    });
    EXPECT_EQ(sheet.Execute(), IDCANCEL);
}

// The keys every desktop sheet knows: Ctrl+Tab and Ctrl+Page Down go to the
// next page, Ctrl+Shift+Tab and Ctrl+Page Up to the one before, round the
// end; the arrows move between tabs while the tab row has the focus. A page
// that refuses to be left keeps its tab under the keys too.
TEST_F(PropertySheetTest, KeysSwitchThePages)
{
    TPropertySheet sheet(nullptr, "Tag Editor");
    auto* general = new TTestPage(&sheet, IDD_GENERAL, "General");
    new TTestPage(&sheet, IDD_LIMITS, "Limits");
    new TTestPage(&sheet, IDD_ALARMS, "Alarms");
    driver.OnNextDialog([&](TDialog& d) {
        driver.Focus(*general, IDC_VALUE);
        const struct {
            UINT key;
            UINT keys;
            int page;
        } steps[] = {
            {VK_TAB, MK_CONTROL, 1},
            {VK_NEXT, MK_CONTROL, 2},
            {VK_TAB, MK_CONTROL, 0},  // round the end
            {VK_PRIOR, MK_CONTROL, 2},
            {VK_TAB, MK_CONTROL | MK_SHIFT, 1},
        };
        for (const auto& step : steps) {
            driver.PressKey(step.key, step.keys);
            EXPECT_EQ(sheet.GetCurrentIndex(), step.page) << step.key << " " << step.keys;
            EXPECT_EQ(sheet.GetTabControl()->GetSel(), step.page);
            TWindow* focus = GetWindowPtr(GetFocus());
            EXPECT_TRUE(focus && focus->IsChildOf(&sheet)) << "the focus stays in the sheet";
        }
        // The tab row with the focus: the arrows move between the tabs, and
        // the focus stays on it.
        ClickTab(sheet, 1);
        sheet.GetTabControl()->SetFocus();
        driver.ProcessEvents();
        driver.PressKey(VK_RIGHT);
        EXPECT_EQ(sheet.GetCurrentIndex(), 2);
        EXPECT_EQ(GetFocus(), sheet.GetTabControl()->GetHandle());
        driver.PressKey(VK_LEFT);
        driver.PressKey(VK_LEFT);
        EXPECT_EQ(sheet.GetCurrentIndex(), 0);
        general->refuseToLeave = true;
        driver.PressKey(VK_TAB, MK_CONTROL);
        EXPECT_EQ(sheet.GetCurrentIndex(), 0);
        general->refuseToLeave = false;
        driver.Click(d, IDCANCEL);
    });
    EXPECT_EQ(sheet.Execute(), IDCANCEL);
}

TEST_F(PropertySheetTest, ApplyHelpAndCancel)
{
    TPropertySheet sheet(nullptr, "Clock Communications", 1, false, PSH_HASHELP);
    new TTestPage(&sheet, IDD_GENERAL, "Read");
    auto* write = new TTestPage(&sheet, IDD_LIMITS, "Write");
    driver.OnNextDialog([&](TDialog& d) {
        EXPECT_EQ(sheet.GetCurrentIndex(), 1) << "opens on its start page";
        ASSERT_NE(d.ChildWithId(IDC_PROPSHEET_APPLYNOW), nullptr);
        EXPECT_FALSE(d.ChildWithId(IDC_PROPSHEET_APPLYNOW)->IsWindowEnabled()) << "nothing changed yet";
        sheet.PageChanged(*write);
        EXPECT_TRUE(d.ChildWithId(IDC_PROPSHEET_APPLYNOW)->IsWindowEnabled());
        driver.Click(d, IDC_PROPSHEET_APPLYNOW);
        EXPECT_FALSE(d.ChildWithId(IDC_PROPSHEET_APPLYNOW)->IsWindowEnabled());
        EXPECT_TRUE(sheet.IsExecuting());
        driver.Click(d, IDHELP);
        write->refuseCancel = true;
        driver.PressKey(VK_ESCAPE);
        EXPECT_TRUE(sheet.IsExecuting()) << "the page kept the sheet open";
        write->refuseCancel = false;
        driver.Click(d, IDCANCEL);
    });
    EXPECT_EQ(sheet.Execute(), IDCANCEL);
    EXPECT_EQ(Log(), (std::vector<std::string>{"Write:setactive", "Write:killactive", "Write:apply", "Write:help",
                                               "Write:querycancel", "Write:querycancel", "Write:reset"}));
}

// Apply greys itself once applied: the focus goes back to the field the
// engineer was in, however Apply was pressed, never on to Help.
TEST_F(PropertySheetTest, AfterApplyTheFocusStaysWhereItWas)
{
    TPropertySheet sheet(nullptr, "System Settings", 0, false, PSH_HASHELP);
    auto* general = new TTestPage(&sheet, IDD_GENERAL, "General");
    driver.OnNextDialog([&](TDialog& d) {
        const std::function<void()> ways[] = {
            [&] { driver.Click(d, IDC_PROPSHEET_APPLYNOW); },
            [&] { driver.PressKey('Y', MK_ALT); },  // "Appl&y"
        };
        for (const auto& apply : ways) {
            driver.Type(*general, IDC_VALUE, "9");
            sheet.PageChanged(*general);
            apply();
            ASSERT_FALSE(d.ChildWithId(IDC_PROPSHEET_APPLYNOW)->IsWindowEnabled());
            EXPECT_EQ(GetFocus(), general->GetDlgItem(IDC_VALUE));
        }
        driver.Click(d, IDCANCEL);
    });
    EXPECT_EQ(sheet.Execute(), IDCANCEL);
    EXPECT_EQ(std::count(Log().begin(), Log().end(), "General:apply"), 2);
    EXPECT_EQ(std::count(Log().begin(), Log().end(), "General:help"), 0);
}

// A page shown, by its tab or by the keys, puts the focus into a group of
// radio buttons at the checked one, so that Space changes nothing.
TEST_F(PropertySheetTest, APageOpensOnTheCheckedRadioButtonOfItsGroup)
{
    enum { IDD_PORT = 7104, IDC_SLOW = 110, IDC_FAST = 111 };
    RegisterDialogTemplate(IDD_PORT, {"Port", 0, 0, 150, 60, WS_CHILD | DS_CONTROL, "MS Sans Serif", 8,
                                      {AutoRadioButton("110", IDC_SLOW, 7, 7, 50, 10, WS_GROUP | WS_TABSTOP),
                                       AutoRadioButton("19200", IDC_FAST, 7, 19, 50, 10)}});
    class TPortPage : public TPropertyPage {
    public:
        using TPropertyPage::TPropertyPage;

    protected:
        void SetupWindow() override
        {
            TPropertyPage::SetupWindow();
            CheckDlgButton(IDC_FAST, BST_CHECKED);
        }
    };
    TPropertySheet sheet(nullptr, "System Settings");
    auto* general = new TTestPage(&sheet, IDD_GENERAL, "General");
    auto* port = new TPortPage(&sheet, IDD_PORT);
    new TTestPage(&sheet, IDD_LIMITS, "Limits");
    driver.OnNextDialog([&](TDialog& d) {
        driver.Focus(*general, IDC_VALUE);
        driver.PressKey(VK_TAB, MK_CONTROL);
        ASSERT_EQ(sheet.GetCurrentPage(), port);
        EXPECT_EQ(GetFocus(), port->GetDlgItem(IDC_FAST));
        driver.PressKey(VK_SPACE);
        EXPECT_EQ(port->IsDlgButtonChecked(IDC_FAST), BST_CHECKED);
        driver.PressKey(VK_TAB, MK_CONTROL);
        driver.PressKey(VK_TAB, MK_CONTROL | MK_SHIFT);
        EXPECT_EQ(GetFocus(), port->GetDlgItem(IDC_FAST)) << "back by the keys";
        driver.Click(d, IDCANCEL);
    });
    EXPECT_EQ(sheet.Execute(), IDCANCEL);
}

TEST_F(PropertySheetTest, PagesAreAddedAndRemovedWhileTheSheetRuns)
{
    TWindow owner(nullptr, "owner");
    driver.Show(owner);
    auto* sheet = new TPropertySheet(&owner, "Protocol and Port Settings");
    new TTestPage(sheet, IDD_GENERAL, "General");
    ASSERT_TRUE(sheet->Create());
    driver.ProcessEvents();
    EXPECT_TRUE(sheet->IsWindowVisible()) << "a modeless sheet shows at once";
    const int widthBefore = sheet->GetWindowRect().Width();

    auto* limits = new TTestPage(sheet, IDD_LIMITS, "Limits");
    driver.ProcessEvents();
    EXPECT_EQ(sheet->GetTabControl()->GetCount(), 2);
    EXPECT_GT(sheet->GetWindowRect().Width(), widthBefore) << "the sheet grows for a wider page";
    ClickTab(*sheet, 1);
    EXPECT_EQ(sheet->GetCurrentPage(), limits);
    driver.Type(*limits, IDC_VALUE, "100");
    EXPECT_EQ(limits->GetDlgItemText(IDC_VALUE), "100");

    // Removing the page shown brings its neighbour up.
    sheet->RemovePage(*limits);
    driver.ProcessEvents();
    EXPECT_EQ(sheet->GetPageCount(), 1);
    EXPECT_EQ(sheet->GetTabControl()->GetCount(), 1);
    EXPECT_EQ(sheet->GetCurrentIndex(), 0);
    EXPECT_TRUE(sheet->GetPage(0)->IsWindowVisible());

    driver.Click(*sheet, IDOK);
    EXPECT_FALSE(sheet->IsWindow()) << "OK closes a modeless sheet too";
    EXPECT_EQ(Log().back(), "General:apply+close");
    delete sheet;
}

TEST_F(PropertySheetTest, SheetOnAnMdiClientIsCarriedByAChild)
{
    TMDIFrame frame("Plintorvaler 5.20", TResId());
    driver.Show(frame);
    auto* sheet = new TPropertySheet(frame.GetMDIClient(), "System Settings");
    new TTestPage(sheet, IDD_GENERAL, "Settings");
    ASSERT_TRUE(sheet->Create());
    EXPECT_TRUE(sheet->GetStyle() & WS_CHILD);
    auto* host = new TMDIChild(*frame.GetMDIClient(), "System Settings", sheet, true);
    host->Create();
    driver.ProcessEvents();
    EXPECT_TRUE(sheet->IsWindowVisible());
    EXPECT_EQ(host->GetClientRect().Width(), sheet->GetWindowRect().Width());
    EXPECT_EQ(host->GetClientRect().Height(), sheet->GetWindowRect().Height());
    driver.Type(*sheet->GetPage(0), IDC_VALUE, "x");
    driver.Click(*sheet, IDOK);
    EXPECT_FALSE(sheet->IsWindow());
    EXPECT_EQ(Log().back(), "Settings:apply+close");
}

// An editor in an MDI child (a sheet or a plain dialog) is part of the
// frame's window: Alt and a letter one of its controls marks reach that
// control, before the frame's menu that marks it too, and a letter none of
// them marks opens the frame's menu, as anywhere in the frame. A sheet or a
// dialog that is a window of its own keeps such a letter: no menu of the
// frame behind it opens.
TEST_F(PropertySheetTest, AnEditorsLettersAreItsOwnAndTheOthersOpenTheFramesMenus)
{
    RegisterMenuTemplate(7190, {
        Popup("&Edit", {MenuItem("&Paste", 9001)}),
        Popup("&Window", {MenuItem("&Cascade", 9002)}),
        Popup("&Name", {MenuItem("&Rename", 9003)}),
    });
    TMDIFrame frame("Plintorvaler 5.20", TResId(7190));
    driver.Show(frame);
    RegisterDialogTemplate(7191, {"Comms Block Editor", 0, 0, 180, 60, WS_CHILD | WS_CAPTION, "MS Sans Serif", 8,
                                  {LText("&Name", -1, 7, 9, 40, 8),
                                   EditText(IDC_VALUE, 50, 7, 100, 12, WS_TABSTOP | WS_BORDER),
                                   DefPushButton("&OK", IDOK, 7, 30, 50, 14, WS_TABSTOP)}});
    RegisterDialogTemplate(7192, {"Find", 20, 20, 180, 60, WS_POPUP | WS_CAPTION, "MS Sans Serif", 8,
                                  {LText("&Name", -1, 7, 9, 40, 8),
                                   EditText(IDC_VALUE, 50, 7, 100, 12, WS_TABSTOP | WS_BORDER),
                                   DefPushButton("&OK", IDOK, 7, 30, 50, 14, WS_TABSTOP)}});
    struct Case {
        const char* name;
        bool hosted;  // in an MDI child of the frame, or a window of its own
        std::function<TDialog*()> make;
        std::function<TWindow*(TDialog&)> field;  // the control "&Name" leads to
    };
    const Case cases[] = {
        {"sheet in an MDI child", true,
         [&]() -> TDialog* {
             auto* sheet = new TPropertySheet(frame.GetMDIClient(), "Tag Display");
             new TTestPage(sheet, IDD_GENERAL, "Tag");
             return sheet;
         },
         [](TDialog& d) { return static_cast<TPropertySheet&>(d).GetPage(0)->ChildWithId(IDC_VALUE); }},
        {"dialog in an MDI child", true, [&] { return new TDialog(frame.GetMDIClient(), TResId(7191)); },
         [](TDialog& d) { return d.ChildWithId(IDC_VALUE); }},
        {"dialog of its own", false, [&] { return new TDialog(&frame, TResId(7192)); },
         [](TDialog& d) { return d.ChildWithId(IDC_VALUE); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TDialog* window = c.make();
        ASSERT_TRUE(window->Create());
        TMDIChild* host = nullptr;
        if (c.hosted) {
            host = new TMDIChild(*frame.GetMDIClient(), c.name, window, true);
            host->Create();
        } else {
            driver.Show(*window);
        }
        driver.ProcessEvents();
        TWindow* field = c.field(*window);
        ASSERT_NE(field, nullptr);
        for (const UINT letter : {'E', 'W'}) {
            SCOPED_TRACE(static_cast<char>(letter));
            driver.Focus(*window, IDOK);
            driver.PressKey(letter, MK_ALT);
            EXPECT_EQ(driver.OpenPopupText(), !c.hosted ? "" : letter == 'E' ? "&Edit" : "&Window");
            driver.CloseMenus();
        }
        // The frame's "&Name" menu waits: the window marks the letter.
        driver.Focus(*window, IDOK);
        driver.PressKey('N', MK_ALT);
        EXPECT_EQ(driver.OpenPopupText(), "");
        driver.CloseMenus();
        EXPECT_EQ(GetWindowPtr(GetFocus()), field);
        if (host) {
            host->Destroy();
            delete host;
        } else {
            window->Destroy(IDCANCEL);
            delete window;
        }
        driver.ProcessEvents();
    }
    // Outside them the frame's letters open its menus as ever.
    driver.Show(frame);
    frame.SetFocus();
    driver.ProcessEvents();
    driver.PressKey('E', MK_ALT);
    EXPECT_EQ(driver.OpenPopupText(), "&Edit");
    driver.CloseMenus();
}

TEST_F(PropertySheetTest, SheetWithNarrowPagesIsAsWideAsItsButtonRow)
{
    TPropertySheet sheet(nullptr, "Alarms", 0, false, PSH_HASHELP);
    new TTestPage(&sheet, IDD_ALARMS, "Alarms");
    driver.OnNextDialog([&](TDialog& d) {
        // Four buttons of 50 dialog units with three gaps of 4 do not fit
        // under a page of 150: the tab control takes the row's width.
        const TRect tabs = sheet.GetTabControl()->GetWindowRect();
        const TRect ok = d.ChildWithId(IDOK)->GetWindowRect();
        const TRect help = d.ChildWithId(IDHELP)->GetWindowRect();
        EXPECT_EQ(ok.left, tabs.left);
        EXPECT_EQ(help.right, tabs.right);
        EXPECT_GT(tabs.Width(), sheet.GetPage(0)->GetWindowRect().Width());
        driver.Click(d, IDCANCEL);
    });
    EXPECT_EQ(sheet.Execute(), IDCANCEL);
}

}  // namespace
