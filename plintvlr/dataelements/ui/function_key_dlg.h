#pragma once
// "Function Key": the dialog of a function key's legend and operation (the
// operation dialog's controls, Ramp offered, under a label edit). It edits
// a key of the page being edited, or a standalone key that belongs to no
// page (the system settings' arrow keys).
//
// A page key's dialog runs modeless in the MDI client and keeps the page
// editor disabled. OK stores the legend and operation, refreshes the key's
// legend on the key bar and marks the page modified; a key left with nothing
// to store is taken off the page. Cancel and the close box put back the
// operation of the opening; Delete takes the key off the page.
//
// A standalone key's dialog shows the caption it is given and, in a window
// of its creator, whether the key is "Configured" or "Default". It runs
// modeless in the MDI client, disabling its creator meanwhile, or modally
// over its creator:
//
//     EFKeyElem& key = ...;   // the settings' own element
//     PVneweditfkeyDlg::RunStandaloneModal(sheet, key, "Up-Arrow Key", statusControl);
//
// (the status control may be null). Delete gives a standalone key back its
// unconfigured operation.

#include "plintvlr/dataelements/ui/operation_dlg.h"

#include <string>

class EFKeyElem;
class TEdit;

inline constexpr int IDD_FUNCTION_KEY = 8300;
inline constexpr int kFunctionKeyHelp = 120;
inline constexpr int kFunctionKeyIcon = 11348;

inline constexpr int IDC_KEY_LABEL_TEXT = 456;
inline constexpr int IDC_KEY_LABEL = 455;
inline constexpr int IDC_KEY_DELETE = 405;

class PVneweditfkeyDlg : public TOperationDlg {
public:
    // `client` null: the dialog has no MDI host (a modal dialog; give it its
    // parent with SetParent before Execute). `status` shows the standalone
    // key's state; `keepEditorEnabled` leaves the page editor (or, standalone,
    // the creator) enabled.
    PVneweditfkeyDlg(TMDIClient* client, EFKeyElem& key, bool standalone, const std::string& caption,
                     TWindow* status, bool keepEditorEnabled, TWindow* creator = nullptr,
                     TModule* module = nullptr);
    ~PVneweditfkeyDlg() override;

    // Runs the dialog of a standalone key modally over `creator` and answers
    // IDOK, IDCANCEL or, after Delete, IDABORT.
    static int RunStandaloneModal(TWindow* creator, EFKeyElem& key, const std::string& caption, TWindow* status);

    static const TResponseTable Responses;
    const TResponseTable& GetResponseTable() const override { return Responses; }

    void LoadOperation() override;
    bool StoreOperation() override;
    void CmCancel() override;

    // Null once the dialog took the key off its page.
    EFKeyElem* GetKey() { return key_; }
    bool IsStandalone() const { return standalone_; }

protected:
    void SetupWindow() override;
    void CleanupWindow() override;

    void CmKeyOk();
    void CmDelete();

    // The page's key list loses the key (not for a standalone key).
    virtual void RemoveKey();
    // The key bars repainted after the dialog.
    void RepaintBars();
    void ShowStatus(bool configured);
    // Ends the dialog, modal or modeless, without judging its fields again.
    void EndDialog(int code);
    // The key is no longer the dialog's: nothing reaches it afterwards.
    void LetGoOfKey();
    // A modeless standalone dialog's creator is enabled again, once.
    void ReleaseCreator();

private:
    EFKeyElem* key_;
    bool standalone_;
    std::string caption_;
    bool keepEditorEnabled_;
    bool holdsCreator_ = false;
    TWindow* creator_;
    TWindow* status_;
    TEdit* label_;
};

// The template of "Function Key", the icon of its host, and the page key's
// Edit opening the dialog.
void RegisterFunctionKeyDialog();
