#pragma once
// ovwpickDlg, the "Overview Group Browser": the project's overview groups by
// number and name. A line chosen shows that group in the overview group
// editor; a double click opens the editor when it is closed; Cut, Copy and
// Paste move whole groups between numbers through OvClip (ov_group_links.h),
// which is emptied when the browser closes. Collapsed it lists the stored
// groups; expanded, every number up to the panel's limit.

#include "plintvlr/shell/mdi_dialog.h"

#include <string>

class TCommandEnabler;
class TListBox;
class TMDIClient;
class ovClass;

inline constexpr int IDD_OVGROUP_BROWSER = 5200;
inline constexpr int kOvBrowserPositionId = 5200;
inline constexpr int kOvBrowserHelpContext = 325;
inline constexpr int IDC_OVBROWSER_HEADING = 101;
inline constexpr int IDC_OVBROWSER_LIST = 196;
// "E&xpand" / "C&ollapse".
inline constexpr int IDC_OVBROWSER_EXPAND = 127;
// Selects the line of the current overview group.
inline constexpr UINT CM_SELECTCURRENTGROUP = 396;

class ovwpickDlg : public TMDIDialog {
public:
    // resourceId 0: the browser's own template.
    ovwpickDlg(TMDIClient* client, int resourceId = 0, TModule* module = nullptr);
    ~ovwpickDlg() override;

    static const TResponseTable Responses;
    const TResponseTable& GetResponseTable() const override { return Responses; }

    bool IsExpanded() const { return expanded_; }
    TListBox* GetList() const { return list_; }
    // The number the selected line starts with; 0 when none is selected.
    int GetSelectedNumber() const;

    // A group's line: its number, blanks up to the name's column, then its
    // name (at most 25 characters).
    static std::string LineOf(const ovClass& group);

protected:
    void SetupWindow() override;
    void CleanupWindow() override;

    void CmClose();
    void EvClose();
    void CmExpand();
    void CmHelpButton();
    void LbnDblClk();
    void LbnSelChange();
    void SelectCurrent();
    void CmEditCut();
    void CmEditCopy();
    void CmEditPaste();
    void CeCutCopy(TCommandEnabler& enabler);
    void CePaste(TCommandEnabler& enabler);
    LRESULT EvGroupShown(WPARAM number, LPARAM refill);

private:
    void FillList();
    int Limit() const;
    bool SelectedGroupExists() const;
    void CutWithoutEditor(int number);

    TListBox* list_;
    bool expanded_ = false;
};

// The editor's Browser: opens the browser, or brings the open one's host to
// the top.
void OpenOverviewBrowser(TMDIClient* client);
// The frame's Edit menu shows Cut, Copy and Paste, which the browser carries
// out for whole groups.
void RegisterOverviewBrowserCommands();
