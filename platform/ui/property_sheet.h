#pragma once
// TPropertySheet: a dialog of pages under tabs, with OK, Cancel and, as its
// flags say, Apply and Help. Run modally (Execute) or modeless (Create).
// Pages can be added and removed while it runs. A page's window is made the
// first time it shows; the notifications (TPropertyPage) go to the pages
// whose windows exist:
//
// - Another tab: the current page may refuse to be left (PSN_KILLACTIVE),
//   then the new page hears PSN_SETACTIVE.
// - OK and Apply: the current page may refuse to be left; then every page
//   applies its data (PSN_APPLY) in order until one refuses. On
//   PSNRET_INVALID the sheet shows that page, on PSNRET_INVALID_NOCHANGEPAGE
//   it stays where it is; either way it stays open. When all agree, OK closes
//   the sheet (IDOK) and Apply greys itself until a page changes again.
//   A sheet whose pages' stores are one whole (SetApplyAsOneWhole) keeps
//   them all or none: when one page refuses, or the whole cannot be kept,
//   the pages that had applied their data hear ApplyTakenBack.
// - Cancel: the current page may keep the sheet open (PSN_QUERYCANCEL); then
//   every page hears PSN_RESET and the sheet closes (IDCANCEL).
// - Help: the current page hears PSN_HELP.
//
// A sheet made with an MDI client as parent is a child window, for an MDI
// child to carry (it runs modeless then).
//
// The controls are the tab control (id 12320) and the buttons IDOK, IDCANCEL,
// Apply (12321) and IDHELP; a derived sheet can make its own kinds of them.

#include "platform/ui/controls/tab_control.h"
#include "platform/ui/dialog.h"
#include "platform/ui/notify.h"

#include <functional>
#include <memory>
#include <set>
#include <vector>

class TButton;
class TPropertyPage;

constexpr DWORD PSH_DEFAULT = 0x0000;
constexpr DWORD PSH_NOAPPLYNOW = 0x0080;
constexpr DWORD PSH_HASHELP = 0x0200;

constexpr int IDC_PROPSHEET_TABCONTROL = 12320;
constexpr int IDC_PROPSHEET_APPLYNOW = 12321;
// The Apply button's text. It shares the window with every page's controls,
// so its letter is one that no page of the programs marks.
inline constexpr const char* kSheetApplyText = "Appl&y";
// The OK button's: Alt+O reaches it from a field that takes Enter and Tab
// for its own (a multi-line text), wherever the field lies.
inline constexpr const char* kSheetOkText = "&OK";

constexpr UINT PSM_SETCURSEL = WM_USER + 101;  // wParam: page index (lParam: or the page's window)
constexpr UINT PSM_REMOVEPAGE = WM_USER + 102; // wParam: page index (lParam: or the page's window)
constexpr UINT PSM_ADDPAGE = WM_USER + 103;    // lParam: the TPropertyPage*
constexpr UINT PSM_CHANGED = WM_USER + 104;    // wParam: the page's window
constexpr UINT PSM_UNCHANGED = WM_USER + 109;  // wParam: the page's window
constexpr UINT PSM_APPLY = WM_USER + 110;
constexpr UINT PSM_SETTITLE = WM_USER + 111;   // lParam: const char* title
constexpr UINT PSM_GETTABCONTROL = WM_USER + 116;
constexpr UINT PSM_GETCURRENTPAGEHWND = WM_USER + 118;

class TFocusWatch;

class TPropertySheet : public TDialog {
public:
    TPropertySheet(TWindow* parent, const char* title, UINT startPage = 0, bool isWizard = false,
                   DWORD flags = PSH_DEFAULT, TModule* module = nullptr);
    ~TPropertySheet() override;

    static const TResponseTable Responses;
    const TResponseTable& GetResponseTable() const override { return Responses; }

    // The sheet owns its pages. A page removed while the sheet runs is
    // destroyed and deleted; the page shown next is its neighbour.
    void AddPage(TPropertyPage& page);
    void RemovePage(TPropertyPage& page);
    int GetPageCount() const { return static_cast<int>(pages_.size()); }
    TPropertyPage* GetPage(int index) const;
    int GetPageIndex(const TPropertyPage& page) const;
    TPropertyPage* GetCurrentPage() const;
    int GetCurrentIndex() const { return current_; }
    // Shows a page, as choosing its tab does: the current page may refuse,
    // and so may a field of it whose text is refused (the focus leaves it).
    bool SelectPage(int index);
    bool SelectPage(TPropertyPage& page);

    // A page's data changed (Apply becomes available), or no longer differ.
    void PageChanged(const TPropertyPage& page);
    void PageUnchanged(const TPropertyPage& page);
    // Applies every page as Apply does; false when one refused.
    bool Apply();
    // Makes what the pages store on OK and Apply one whole: `whole` runs
    // the pages' applying (the function it is given, which answers whether
    // every page took its data) inside what makes their stores one, and
    // answers whether the whole was kept; when it was not, it has taken
    // back what the pages stored.
    using TApplyWhole = std::function<bool(const std::function<bool()>& applyPages)>;
    void SetApplyAsOneWhole(TApplyWhole whole) { applyWhole_ = std::move(whole); }

    TTabControl* GetTabControl() const { return tabs_; }
    DWORD GetFlags() const { return flags_; }
    UINT GetStartPage() const { return startPage_; }

    void CmOk() override;
    void CmCancel() override;
    // Ctrl+Tab and Ctrl+Page Down show the next page, Ctrl+Shift+Tab and
    // Ctrl+Page Up the one before, ahead of the pages' own keys.
    bool PreProcessMsg(MSG& msg) override;

protected:
    void SetupWindow() override;
    LRESULT DefWindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;
    // The sheet's own controls; a derived sheet may make its own kinds.
    virtual TTabControl* CreateTabControl(int id);
    virtual TButton* CreateButton(int id, const char* text, bool isDefault);
    // After the sheet has laid out its tab control, buttons and pages (at
    // set-up and when a page is added): a derived sheet may place them anew.
    virtual void ControlsLaidOut() {}
    // Every page took its data, on OK or Apply (and the whole was kept).
    virtual void PagesApplied() {}

    void CmApply();
    void CmHelp();
    LRESULT EvNotify(WPARAM wParam, LPARAM lParam);

private:
    LRESULT NotifyPage(TPropertyPage& page, UINT code, LPARAM lParam = 0);
    // Shows page `index` without asking the current page.
    bool ShowPage(int index);
    // Applies all pages; `closing` is told to them.
    bool ApplyPages(bool closing);
    void LayoutControls();
    TRect PageArea() const;
    void UpdateApply();

    // Whether `focus` lies on one of the pages.
    bool OnAPage(HWND focus) const;

    std::vector<TPropertyPage*> pages_;
    std::set<const TPropertyPage*> changed_;
    // The control of a page that had the focus last, and the watch that
    // keeps it: after Apply the focus goes back there.
    HWND pageFocus_ = nullptr;
    std::unique_ptr<TFocusWatch> focusWatch_;
    TTabControl* tabs_ = nullptr;
    TButton* apply_ = nullptr;
    UINT startPage_;
    DWORD flags_;
    int current_ = -1;
    TApplyWhole applyWhole_;
};
