#pragma once
// TFitPropSheet: the base of the program's property sheets. It narrows the
// sheet to the width of its pages and centres its buttons under the tab
// control, drives the keyboard focus between the tab control, the pages and
// the buttons itself (so Tab, Enter and Escape work in a sheet that runs
// modeless inside an MDI host too), opens on a chosen page, keeps no
// context-help button in its caption and, with a position id, its place
// relative to its parent.

#include "plintvlr/shell/controls/bmpbtn.h"
#include "platform/ui/controls/button.h"
#include "platform/ui/controls/tab_control.h"
#include "platform/ui/property_sheet.h"

// Sent by the sheet's own controls when Tab is pressed on them: wParam is
// the id of the control that had the focus, lParam 1 for Shift+Tab.
inline constexpr UINT WM_TABFOCUS = WM_USER + 500;

// Cancel takes back the bitmaps that the pages' pickers added to the project
// (TBitmapAdditions); OK and Apply keep them.
class TFitPropSheet : public TPropertySheet, public TBitmapAdditions {
public:
    // startPage: the page shown when the sheet opens; positionId 0: the
    // place is not kept.
    TFitPropSheet(TWindow* parent, const char* title, int startPage, int positionId, bool wizard, DWORD flags,
                  TModule* module = nullptr);
    ~TFitPropSheet() override;

    static const TResponseTable Responses;
    const TResponseTable& GetResponseTable() const override { return Responses; }

    void EnableApply(bool enable);
    // Moves and sizes a control of the sheet to `screenRect` (screen coordinates).
    void MoveChildTo(TWindow& control, const TRect& screenRect);
    int GetSheetStartPage() const { return startPage_; }
    int GetSheetPositionId() const { return positionId_; }
    // What the pages write into the open project on OK or Apply is one
    // command: all of it is stored, or, when a page refuses or the project
    // cannot keep the whole, none of it (the pages that had stored hear
    // ApplyTakenBack). Only for a sheet whose pages keep nothing else of
    // what they stored than their own data.
    void StoreAsOneCommand();

    void Destroy(int retVal = IDCANCEL) override;

protected:
    void SetupWindow() override;
    void CleanupWindow() override;
    bool PreProcessMsg(MSG& msg) override;
    TTabControl* CreateTabControl(int id) override;
    TButton* CreateButton(int id, const char* text, bool isDefault) override;
    void ControlsLaidOut() override;
    void PagesApplied() override;

    LRESULT EvTabFocus(WPARAM controlId, LPARAM back);
    LRESULT EvNextDlgCtl(WPARAM wParam, LPARAM lParam);

private:
    void Fit();
    // The control when it exists and is enabled, else null.
    TWindow* Usable(int id) const;
    // The page's first (or last) control that Tab stops at, or null.
    TWindow* PageEnd(bool last) const;
    // The sheet's own buttons after the page, in Tab order: the first
    // usable one from `from` on (OK, Cancel, Apply, Help), going back
    // (Help to OK) for Shift+Tab; null past the end.
    TWindow* ButtonFrom(int from, bool back) const;
    // Tab on a control of the page: true when it leaves the page (to the
    // buttons, or back to the tab control) and the focus went there.
    bool TabOffThePage(TWindow& control, bool back);
    // The control of the shown page that holds the focus (a page's own
    // control, not one inside it), or null.
    TWindow* PageControlWithFocus() const;

    int startPage_;
    int positionId_;
};

// The sheet's tab control: Tab goes into the page, Enter is OK, Escape Cancel.
class TTabTabCtrl : public TTabControl {
public:
    TTabTabCtrl(TWindow* parent, int id) : TTabControl(parent, id, 0, 0, 0, 0) {}
    ~TTabTabCtrl() override;

    static const TResponseTable Responses;
    const TResponseTable& GetResponseTable() const override { return Responses; }

protected:
    UINT EvGetDlgCode(const MSG* msg);
    void EvKeyDown(UINT key, UINT repeat, UINT flags);
    void EvChar(UINT ch, UINT repeat, UINT flags);
};

// One of the sheet's push buttons: Tab moves on, Enter presses it, Escape
// is Cancel.
class TTabButton : public TButton {
public:
    TTabButton(TWindow* parent, int id, const char* text, bool isDefault)
        : TButton(parent, id, text, 0, 0, 0, 0, isDefault)
    {
    }
    ~TTabButton() override;

    static const TResponseTable Responses;
    const TResponseTable& GetResponseTable() const override { return Responses; }

protected:
    UINT EvGetDlgCode(const MSG* msg);
    void EvKeyDown(UINT key, UINT repeat, UINT flags);
    void EvChar(UINT ch, UINT repeat, UINT flags);
};
