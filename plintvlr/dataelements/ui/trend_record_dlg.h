#pragma once
// "Trend Recorder": the trend recorder's dialog. Every change is applied to
// the element at once and shown on the page; OK stores the frequency and
// marks the page modified, Cancel (Escape, the close box) gives the element
// back as it was when the dialog opened.

#include "plintvlr/dataelements/ui/set_tag_info_dlg.h"

#include <array>
#include <memory>

class TCheckBox;
class TDynComboBox;
class TEdit;
class TNumEdit;
class TPictButton;
class TTrendRecord;
class TUpDown;
class ValueEdit;

inline constexpr int IDD_TREND_RECORDER = 21201;
inline constexpr int kTrendRecorderHelp = 617;
inline constexpr int kTrendRecorderIcon = 11342;

enum : int {
    IDC_RECORDER_FREQUENCY = 21205,
    IDC_RECORDER_FREQUENCY_UPDOWN = 11101,
    IDC_RECORDER_XSCALE = 21203,
    IDC_RECORDER_YSCALE = 21204,
    IDC_RECORDER_NARROWER = 21220,
    IDC_RECORDER_WIDER = 21219,
    IDC_RECORDER_NARROWER_STEP = 21217,
    IDC_RECORDER_WIDER_STEP = 21218,
    IDC_RECORDER_LOWER = 21210,
    IDC_RECORDER_UPPER = 21209,
    IDC_RECORDER_TITLE = 17110,  // 17110-17115: title, X label, Y label, tag, limits, unit
    IDC_RECORDER_ITEMS = 21225,
    IDC_RECORDER_LABEL_TEXT = 21208,
    IDC_RECORDER_TEXT_NARROWER = 21221,
    IDC_RECORDER_TEXT_WIDER = 21222,
    IDC_RECORDER_TEXT_LOWER = 21223,
    IDC_RECORDER_TEXT_HIGHER = 21224,
    IDC_RECORDER_SET_DEFAULT = 21207,
};

// The glyphs of its buttons: double and single arrows left and right, in
// black and, for the disabled state, in gray.
enum : int {
    kGlyphDoubleLeft = 11300,
    kGlyphDoubleRight = 11301,
    kGlyphDoubleLeftGray = 11302,
    kGlyphDoubleRightGray = 11303,
    kGlyphLeft = 11304,
    kGlyphRight = 11305,
    kGlyphLeftGray = 11306,
    kGlyphRightGray = 11307,
};

class TrendRecordDlg : public TSetTagInfoDlg {
public:
    TrendRecordDlg(TMDIClient* parent, TTrendRecord& element, ActivePageEditor* owner, TModule* module = nullptr);
    ~TrendRecordDlg() override;

    static const TResponseTable Responses;
    const TResponseTable& GetResponseTable() const override { return Responses; }

    // The limits of a focused limit edit are checked first; a refused one
    // keeps the dialog open.
    void CmOk() override;
    void CmCancel() override;

protected:
    void SetupWindow() override;
    void CleanupWindow() override;

private:
    int SelectedItem() const;
    void FillLabels();
    void FillLimits();
    // False, with the old value put back and a beep, when refused.
    bool CheckLimits();
    void ItemSwitch(int item);
    void SelectionRefresh();
    void RefreshTextControls();
    void RefreshSizeButtons();
    void RefreshWidthButtons();
    void Restore();

    void EvLimitKillFocus();
    void EvXScale();
    void EvYScale();
    void EvLabelChange();
    void EvItemSelChange();
    void EvSetDefault();
    LRESULT EvTagChosen(WPARAM, LPARAM);
    template <int Item>
    void EvItem()
    {
        ItemSwitch(Item);
    }
    template <int Delta>
    void EvResize()
    {
        ResizeTrendArea(Delta);
    }
    template <bool XAxis, bool Grow>
    void EvTextSize()
    {
        ChangeTextSize(XAxis, Grow);
    }
    void ResizeTrendArea(int delta);
    void ChangeTextSize(bool xAxis, bool grow);

    TTrendRecord& recorder_;
    // What Cancel gives back.
    std::unique_ptr<TTrendRecord> restorePoint_;
    bool closedWithOk_ = false;
    bool settingUp_ = false;

    TNumEdit* frequency_;
    TUpDown* frequencyUpDown_;
    TCheckBox* xScale_;
    TCheckBox* yScale_;
    std::array<TPictButton*, 4> widthButtons_;
    ValueEdit* lower_;
    ValueEdit* upper_;
    std::array<TCheckBox*, 6> items_;
    TDynComboBox* itemList_;
    TEdit* labelText_;
    std::array<TPictButton*, 4> sizeButtons_;
};

// The template of "Trend Recorder", its glyphs and its host's icon, and the
// element's Edit opening it.
void RegisterTrendRecordDialog();
