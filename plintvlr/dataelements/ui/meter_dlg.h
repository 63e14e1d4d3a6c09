#pragma once
// "Meter": the bar meter's dialog. Every change in a control goes to the
// meter at once and the page shows it; OK keeps the changes and marks the
// page modified, Cancel or the close box put back the copy of the meter
// taken when the dialog opened. Only analog tags are listed. "Set Default"
// stores the meter's colours, title and optional fields as the defaults of
// the next meter placed.

#include "plintvlr/dataelements/ui/set_tag_info_dlg.h"

#include <memory>

class MeterElem;
class TCheckBox;
class TComboBox;
class TEdit;
class TNumEdit;
class TUpDown;
class ValueEdit;

inline constexpr int IDD_METER = 10121;
inline constexpr int kMeterHelp = 619;
inline constexpr int kMeterIcon = 11343;

inline constexpr int IDC_METER_TITLE = 19122;
inline constexpr int IDC_METER_BAR_WIDTH = 19123;
inline constexpr int IDC_METER_UPPER = 19124;
inline constexpr int IDC_METER_LOWER = 19125;
inline constexpr int IDC_METER_SIZE_WIDTH = 19127;
inline constexpr int IDC_METER_SIZE_HEIGHT = 19128;
inline constexpr int IDC_METER_SIZE_LIST = 19129;
inline constexpr int IDC_METER_SCALE = 19130;
inline constexpr int IDC_METER_ALARM_BAR = 19132;
inline constexpr int IDC_METER_SHOW_TITLE = 19180;
inline constexpr int IDC_METER_SHOW_TAG = 19181;
inline constexpr int IDC_METER_SHOW_VALUE = 19182;
inline constexpr int IDC_METER_SHOW_UNIT = 19183;
inline constexpr int IDC_METER_SHOW_LIMITS = 19184;
inline constexpr int IDC_METER_BAR_WIDTH_UPDOWN = 11101;
inline constexpr int IDC_METER_SIZE_WIDTH_UPDOWN = 11102;
inline constexpr int IDC_METER_SIZE_HEIGHT_UPDOWN = 11103;
inline constexpr int IDC_METER_SET_DEFAULT = 21207;

class EditMeterDlg : public TSetTagInfoDlg {
public:
    EditMeterDlg(TMDIClient* parent, MeterElem& meter, ActivePageEditor* owner, TModule* module = nullptr);
    ~EditMeterDlg() override;

    static const TResponseTable Responses;
    const TResponseTable& GetResponseTable() const override { return Responses; }

    // Applies a limit edit that has the focus first (Enter closes without a
    // focus change); a refused limit keeps the dialog open. Then the page is
    // marked modified and the dialog closes. The tag went to the meter when
    // it was chosen, with its limits; giving it again here would replace the
    // limits typed since.
    void CmOk() override;
    // Every field of the meter back from the copy, both areas repainted.
    void CmCancel() override;

protected:
    void SetupWindow() override;

private:
    MeterElem& Meter() const;
    void EvTitleChange();
    void EvBarWidthChange();
    void EvSizeChange();
    void EvUpperKillFocus();
    void EvLowerKillFocus();
    void EvScaleClicked();
    void EvAlarmBarClicked();
    void EvTitleClicked() { PartClicked(IDC_METER_SHOW_TITLE); }
    void EvTagNameClicked() { PartClicked(IDC_METER_SHOW_TAG); }
    void EvValueClicked() { PartClicked(IDC_METER_SHOW_VALUE); }
    void EvUnitClicked() { PartClicked(IDC_METER_SHOW_UNIT); }
    void EvLimitsClicked() { PartClicked(IDC_METER_SHOW_LIMITS); }
    void PartClicked(int id);
    void EvSizeListChange();
    LRESULT EvTagChosen(WPARAM, LPARAM);
    void CmSetDefault();

    bool ApplyUpper();
    bool ApplyLower();
    void SwitchPart(int id, bool on);
    void EnableSizeControls();
    void SelectSizeEntry(int index);
    void RenewBarWidthRange();
    void RenewLimitEdits();
    // Each limit edit's range: the tag's, short of the other limit.
    void NarrowLimitEdits();
    TCheckBox* PartBox(int id) const;
    // OK with a title wider than the meter: true when it fits or the
    // engineer takes the shorter one it shows.
    bool AcceptTitleShown();

    std::unique_ptr<MeterElem> backup_;
    ValueEdit* upper_;
    ValueEdit* lower_;
    TEdit* title_;
    TNumEdit* barWidth_;
    TUpDown* barWidthUpDown_;
    TNumEdit* sizeWidth_;
    TNumEdit* sizeHeight_;
    TUpDown* sizeWidthUpDown_;
    TUpDown* sizeHeightUpDown_;
    TCheckBox* scale_;
    TCheckBox* alarmBar_;
    TCheckBox* parts_[5];
    TComboBox* sizeList_;
    int currentLabel_ = -1;
    bool settingUp_ = false;
    // The chosen tag's places and range, as the limit edits take them.
    struct TagLimits {
        int decimals = 0;
        bool limitsOn = false;
        long double lowest = 0;
        long double highest = 0;
    } tagLimits_;
};

// The template of "Meter", its host's icon, and the meter's Edit opening it.
void RegisterMeterDialog();
