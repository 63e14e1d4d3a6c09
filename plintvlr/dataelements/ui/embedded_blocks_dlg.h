#pragma once
// "Embedded Comms Blocks": the eight comms block numbers a page names, one
// number edit a slot (0 or empty: a free slot), with a button that opens the
// comms block browser. At most one is open; it leaves the page editor usable
// and edits the page's list in place: OK takes the numbers (each clamped to
// the panel's comms block limit) and marks the page modified when one
// changed; Cancel and the close box change nothing. When the list goes (the
// page is cleared for another, or its editor closes) the dialog closes as by
// Cancel.

#include "plintvlr/shell/mdi_dialog.h"

class ECBElem;
class TGlyphButton;
class TNumEdit;

inline constexpr int IDD_EMBEDDED_BLOCKS = 7400;
inline constexpr int IDC_EMBEDDED_LABEL = 190;
inline constexpr int IDC_EMBEDDED_FIRST = 342;  // .. 349, one edit a slot
inline constexpr int IDC_EMBEDDED_BROWSE = 350;
inline constexpr int kEmbeddedBlocksHelp = 22;
inline constexpr int kBrowseGlyph = 11109;

class editdtypeelDlg : public TMDIDialog {
public:
    // `resId` 0: the template 7400.
    editdtypeelDlg(TMDIClient* parent, TResId resId, ECBElem& list, TModule* module = nullptr);
    ~editdtypeelDlg() override;

    static const TResponseTable Responses;
    const TResponseTable& GetResponseTable() const override { return Responses; }

    void CmOk() override;

    // The dialog open now; null when none is.
    static editdtypeelDlg* Open();
    // Opens the dialog of `list` over `parent`, or brings the open one's host
    // to the top.
    static void Edit(ECBElem& list, TWindow* parent);
    // `list` is going: its dialog, if open, forgets it and closes.
    static void ListGoing(const ECBElem& list);

protected:
    void SetupWindow() override;
    // The browser opened for this dialog goes with it, unless the comms
    // block editor still uses it.
    void CleanupWindow() override;
    void CmBrowse();
    void CmHelpButton();

private:
    TNumEdit* edits_[8];
    TGlyphButton* browse_;
    ECBElem* list_;
    TMDIClient* client_;
};

// The template, the host's icon, the list's Edit opening the dialog and the
// page canvas's "Embed Comms Blocks" command.
void RegisterEmbeddedBlocksDialog();
