#pragma once
// TSetTagInfoDlg: the base of the property dialogs of page elements bound to
// one tag (the drive-out, the trend, the meter and the trend recorder). It
// runs modeless in an MDI host and keeps the page editor disabled while it is
// open; it shows the element's tag in a tag list on control 192 and, on OK
// (control 8, not IDOK), marks the page modified and gives the element the
// chosen tag before it closes. Cancel (2), Escape and the close box leave
// element and page untouched. Derived dialogs add their controls and extend
// CmOk (their own values first, then this class's CmOk).
//
// The dialog never owns the element; the element outlives it (the page
// editor stays disabled while the dialog is open, so nothing removes it).

#include "plintvlr/shell/mdi_dialog.h"

#include <memory>

class ActivePageEditor;
class SizeRect;
class TTagComboBox;

// Control ids shared by the tag-bound dialogs' templates.
inline constexpr int IDC_TAGINFO_LABEL = 190;
inline constexpr int IDC_TAGINFO_TAG = 192;
inline constexpr int IDC_TAGINFO_OK = 8;

class TSetTagInfoDlg : public TMDIDialog {
public:
    // `owner`: the page editor that shows the element, whose page is marked
    // modified on OK (may be null: nothing is marked). analogOnly: the list
    // holds the analog tags alone, else both kinds.
    TSetTagInfoDlg(TMDIClient* parent, SizeRect& element, ActivePageEditor* owner, TResId resId, int positionId,
                   int helpId, TResId hostIcon, bool analogOnly, TModule* module = nullptr);
    ~TSetTagInfoDlg() override;
    void Destroy(int retVal = IDCANCEL) override;

    static const TResponseTable Responses;
    const TResponseTable& GetResponseTable() const override { return Responses; }

    // Page modified, the element's edit tag set (low 16 bits), then the
    // ordinary OK: the fields are judged and the dialog closes.
    void CmOk() override;

    SizeRect& GetElement() const { return element_; }
    ActivePageEditor* GetOwner() const { return owner_; }
    // The tag the list holds now (0: none).
    int GetChosenTag() const { return tag_; }
    TTagComboBox& GetTagList() const { return *tagList_; }

protected:
    void CmHelpButton();

private:
    TTagComboBox* tagList_;
    SizeRect& element_;
    // The element as the dialog opened on it.
    std::unique_ptr<SizeRect> opened_;
    int tag_;
    ActivePageEditor* owner_;
};
