#pragma once
// cblockDlg, the "Communication Block Browser": the project's comms blocks,
// one line each (number, remote address, panel address, frequency). A line
// chosen shows that block in the comms block editor; Cut, Copy and Paste
// move whole blocks through the clipboard (format 515, the record image,
// with a text form beside it). Collapsed it lists the stored blocks;
// expanded, every number up to the panel's limit. At most one browser is
// open; it closes with the editor.

#include "plintvlr/shell/mdi_dialog.h"

class TCommandEnabler;
class TListBox;
class TMDIClient;

inline constexpr int IDD_COMMS_BLOCK_BROWSER = 4700;
inline constexpr int kCommsBrowserPositionId = 4700;
inline constexpr int kCommsBrowserHelp = 324;
inline constexpr int IDC_CBB_LIST = 196;
// "E&xpand" / "C&ollapse".
inline constexpr int IDC_CBB_EXPAND = 127;

void RegisterCommsBlockBrowserTemplate();
// The browser's template and the hooks through which the comms block editor
// and the page's embedded comms blocks dialog open and close it (at start-up).
void RegisterCommsBlockBrowser();

class cblockDlg : public TMDIDialog {
public:
    // resourceId 0, or one without a template: the browser's own template.
    explicit cblockDlg(TMDIClient* client, int resourceId = 0, TModule* module = nullptr);
    ~cblockDlg() override;

    static const TResponseTable Responses;
    const TResponseTable& GetResponseTable() const override { return Responses; }

    bool IsExpanded() const { return expanded_; }
    TListBox* GetList() const { return list_; }
    // The selected line's block number; 0 when none is selected.
    int GetSelectedNumber() const;

protected:
    void SetupWindow() override;
    void CleanupWindow() override;

    void CmClose();
    void EvClose();
    void CmExpandCollapse();
    void CmHelpButton();
    void FillList();
    void SelectCurrent();
    void LbnDblClk();
    void EvListSelChange();
    void CmEditCut();
    void CmEditCopy();
    void CmEditPaste();
    void CeCutCopy(TCommandEnabler& enabler);
    void CePaste(TCommandEnabler& enabler);

private:
    int Limit() const;
    bool SelectedBlockListed() const;
    // Puts block n on the clipboard; false when the clipboard does not hold it afterwards.
    bool CopyBlock(int n);
    void CutWithoutEditor(int n);
    // The editor shows block n; `force` without asking to save its own.
    void ShowInEditor(int n, bool force);

    TListBox* list_;
    bool expanded_ = false;
};

// Opens the browser over the MDI client (with the template `resourceId`,
// 0 for its own), or brings the open one's host to the top.
void OpenCommsBlockBrowser(TMDIClient* client, int resourceId = 0);
