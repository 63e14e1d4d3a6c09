#pragma once
// "Touch Region Operation": the touch region's dialog. Its "Operation" tab
// is the operation dialog's (ramp offered); its "Touch Style" tab sets the
// flash style, the border status and the border width, which the page shows
// at once while it is changed. OK marks the page modified; Cancel and the
// close box put back the operation and the border width of the opening.

#include "plintvlr/dataelements/ui/operation_dlg.h"

class ActivePageEditor;
class TNumEdit;
class TRadioButton;
class TTabControl;
class TUpDown;
class TouchElem;

inline constexpr int IDD_TOUCH_REGION = 6800;
inline constexpr int kTouchRegionHelp = 112;
inline constexpr int kTouchRegionIcon = 11344;

inline constexpr int IDC_TOUCH_TABS = 190;
inline constexpr int IDC_TOUCH_FLASH = 102;
inline constexpr int IDC_TOUCH_FLASH_BORDER = 360;
inline constexpr int IDC_TOUCH_FLASH_INTERIOR = 363;
inline constexpr int IDC_TOUCH_STATUS = 364;
inline constexpr int IDC_TOUCH_ON = 361;
inline constexpr int IDC_TOUCH_OFF = 362;
inline constexpr int IDC_TOUCH_WIDTH_LABEL = 210;
inline constexpr int IDC_TOUCH_WIDTH = 337;
inline constexpr int IDC_TOUCH_WIDTH_SPIN = 11101;

class TEditTouchDlg : public TOperationDlg {
public:
    TEditTouchDlg(TMDIClient* client, TouchElem& element, ActivePageEditor* owner, TModule* module = nullptr);
    ~TEditTouchDlg() override;

    static const TResponseTable Responses;
    const TResponseTable& GetResponseTable() const override { return Responses; }

    void LoadOperation() override;
    bool StoreOperation() override;
    void CmCancel() override;
    void Destroy(int retVal = IDCANCEL) override;

    // The border widths the dialog offers: 0 to the largest.
    int GetMaxBorderWidth() const;

protected:
    void SetupWindow() override;
    void RevealControl(int id) override;

    LRESULT EvNotify(WPARAM, LPARAM lParam);
    void EvWidthChanged();
    void CmFlashClicked();
    void CmTouchOk();

private:
    void ShowTab(int tab);
    void EnableBorderControls();
    void Repaint();

    TouchElem* element_;
    ActivePageEditor* owner_;
    int openedWidth_;
    bool setUp_ = false;
    TTabControl* tabs_;
    TRadioButton* flashBorder_;
    TRadioButton* flashInterior_;
    TRadioButton* on_;
    TRadioButton* off_;
    TNumEdit* width_;
    TUpDown* widthSpin_;
};

// The template of "Touch Region Operation", the icon of its host, and the
// touch region's Edit opening the dialog.
void RegisterTouchRegionDialog();
