#pragma once
// TTabControl: a row of tabs above a framed display area (the pages of a
// property sheet lie in that area, as siblings of the tab control). A tab
// chosen by the user is announced to the parent with WM_NOTIFY:
// TCN_SELCHANGING first (a nonzero answer keeps the old tab), then
// TCN_SELCHANGE. Tabs changed by the program are not announced. A label
// may mark a letter ("&Style"): Alt and that letter turns to the tab in a
// dialog, as it reaches a marked button.

#include "platform/ui/control.h"
#include "platform/ui/notify.h"

#include <string>
#include <vector>

class QTabBar;

constexpr UINT TCN_SELCHANGE = NotifyCode(-551);
constexpr UINT TCN_SELCHANGING = NotifyCode(-552);

constexpr UINT TCM_GETITEMCOUNT = 0x1304;
constexpr UINT TCM_INSERTITEM = 0x1307;  // wParam: index, lParam: const char* text
constexpr UINT TCM_DELETEITEM = 0x1308;
constexpr UINT TCM_DELETEALLITEMS = 0x1309;
constexpr UINT TCM_GETCURSEL = 0x130B;
constexpr UINT TCM_SETCURSEL = 0x130C;

class TTabControl : public TControl {
public:
    TTabControl(TWindow* parent, int id, int x, int y, int w, int h, TModule* module = nullptr);
    TTabControl(TWindow* parent, int resourceId, TModule* module = nullptr);

    // Adds a tab at the end (Add) or before `index`; answers its index.
    int Add(const char* text);
    int Insert(const char* text, int index);
    bool Delete(int index);
    void DeleteAll();
    int GetCount() const;
    // The selected tab, -1 for none.
    int GetSel() const;
    int SetSel(int index);
    std::string GetItemText(int index) const;
    bool SetItemText(int index, const char* text);
    // The tab's rectangle and the display area below the tabs, in client coordinates.
    TRect GetItemRect(int index) const;
    TRect GetDisplayRect() const;
    // The height of the row of tabs, and the room the frame takes around the display area.
    int GetTabHeight() const;
    // The width the row of tabs takes with every tab whole (no scroll arrows).
    int GetTabRowWidth() const;
    static int DisplayMargin();

    // Turns to the next tab (`step` 1) or the previous one (-1), round the
    // row, as a click on that tab does: announced, and the parent may keep
    // the old tab. False when the selection stayed.
    bool Turn(int step);
    // Turns to tab `index` as a click on it does; false when the selection stayed.
    bool TurnTo(int index);
    // The tab whose label marks `ch` ("&Style" marks 's'), or -1.
    int FindMnemonic(UINT ch) const;
    // Whether `control` is this tab control or a control lying on its
    // display area (the page of controls the tabs switch).
    bool Holds(const TWindow& control) const;
    // The step Ctrl+Tab, Ctrl+Shift+Tab, Ctrl+Page Down and Ctrl+Page Up
    // turn the tabs by (1 or -1), or 0 for any other key.
    static int TurnKeyStep(const MSG& msg);

protected:
    QWidget* CreateWidget(QWidget* parent) override;
    void WidgetCreated() override;
    void WidgetReleased() override;
    bool PaintsNatively() const override { return true; }
    LRESULT DefWindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;
    UINT DialogCode(const MSG* msg) const override;

private:
    // Asks the parent whether the selection may change (TCN_SELCHANGING).
    bool MayChange();
    LRESULT Notify(UINT code);

    QTabBar* bar_ = nullptr;
    std::vector<std::string> pending_;  // the tabs while the control has no window
    int pendingSel_ = -1;
    bool programChange_ = false;
};
