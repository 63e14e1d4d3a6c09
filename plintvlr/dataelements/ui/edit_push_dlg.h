#pragma once
// "Button Operation": the push button's dialog. Its "Operation" tab is the
// operation dialog's (without Ramp); its "Button Style" tab chooses the
// button's style from the project's styles, its lamp tag (a digital tag of
// one source bit) and its two labels. The page shows every change of style
// and label at once. OK stores the operation and the lamp and marks the page
// modified; Cancel and the close box put back the operation, the lamp, the
// labels, the style and the rectangle of the opening.
//
// The "On" label belongs to Toggle buttons: the others show their "Off"
// label only, so it is offered for Toggle alone. While its edit has the
// focus the page shows the button one animation step on, with that label;
// the operation is not stored for that, so a Toggle without a tag to toggle
// neither complains nor keeps the focus there.

#include "plintvlr/dataelements/ui/operation_dlg.h"

#include <string>

class ActivePageEditor;
class ButtonElem;
class TButton;
class TEdit;
class TListBox;
class TTabControl;
class TTagComboBox;

inline constexpr int IDD_PUSH_BUTTON = 10000;
inline constexpr int kPushButtonHelp = 602;
inline constexpr int kPushButtonIcon = 11345;

inline constexpr int IDC_PUSH_TABS = 190;
inline constexpr int IDC_PUSH_STYLE_LABEL = 281;
inline constexpr int IDC_PUSH_STYLES = 196;
inline constexpr int IDC_PUSH_LAMP_LABEL = 280;
inline constexpr int IDC_PUSH_LAMP = 700;
inline constexpr int IDC_PUSH_LAMP_CLEAR = 127;
inline constexpr int IDC_PUSH_OFF_LABEL = 210;
inline constexpr int IDC_PUSH_OFF = 810;
inline constexpr int IDC_PUSH_ON_LABEL = 211;
inline constexpr int IDC_PUSH_ON = 811;

class editpushDlg : public TOperationDlg {
public:
    // The style list's columns, in pixels.
    static constexpr int kStyleColumnWidth = 68;

    editpushDlg(TMDIClient* client, ButtonElem& button, ActivePageEditor* owner, TModule* module = nullptr);
    ~editpushDlg() override;

    static const TResponseTable Responses;
    const TResponseTable& GetResponseTable() const override { return Responses; }

    void LoadOperation() override;
    bool StoreOperation() override;
    void CmCancel() override;
    void Destroy(int retVal = IDCANCEL) override;

    // The lamp tag the dialog holds: 0x8000 | n, or 0.
    int GetLamp() const { return lamp_; }

protected:
    void SetupWindow() override;
    void RevealControl(int id) override;

    LRESULT EvNotify(WPARAM, LPARAM lParam);
    void EvKindChanged();
    LRESULT EvTagListChosen(WPARAM id, LPARAM lParam);
    void CmClearLamp();
    void EvStyleChanged();
    void EvOffLabelChanged();
    void EvOnLabelChanged();
    void EvOnLabelFocused();
    void EvOnLabelLeft();
    void EvDrawItem(UINT id, DRAWITEMSTRUCT& item);
    void EvMeasureItem(UINT id, MEASUREITEMSTRUCT& item);
    void CmPushOk();

private:
    void ShowTab(int tab);
    void FillStyles();
    void SelectStyle(int style);
    // "O&n Label" and its edit: offered for Toggle, else off and emptied.
    void OfferOnLabel(bool toggle);
    void TakeLabel(int index, const TEdit& edit);
    void ApplyStyle(int style);
    void EmptyLamp();
    void Repaint(const TRect& area);
    void StopPreview();

    ButtonElem* button_;
    ActivePageEditor* owner_;
    int lamp_;
    // What Cancel puts back.
    std::uint16_t openedLamp_;
    int openedStyle_;
    std::string openedLabels_[2];
    TRect openedRect_;
    bool setUp_ = false;
    bool previewing_ = false;
    // Set once OK or Cancel closes the dialog: the focus passing through
    // "O&n Label" as the controls go starts no preview.
    bool closing_ = false;

    TTabControl* tabs_;
    TListBox* styles_;
    TTagComboBox* lampList_;
    TButton* lampClear_;
    TEdit* offLabel_;
    TEdit* onLabel_;
};

// The template of "Button Operation", the icon of its host, and the push
// button's Edit opening the dialog.
void RegisterPushButtonDialog();
