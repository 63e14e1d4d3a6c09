#pragma once
// tgalrmtb: the Alarm page of the tag editor. For an analog tag it edits the
// alarm type, the upper and lower alarm limits and whether alarms are
// printed; for a digital tag the four status texts, an alarm box per status,
// "Print Alarm" and "Event". What it shows follows the Input page's data type
// and recipe flag and the Properties page's decimal places.
//
// The third and fourth status of a Double Bit tag are kept while the Input
// page shows Single Bit, so that choosing Double Bit again brings them back.

#include "plintvlr/elements/ui/zk_prop_page.h"
#include "plintvlr/tables/ui/tag_page.h"

#include <array>
#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>

class TCheckBox;
class TComboBox;
class TEdit;
class TagEdit;
class ValueEdit;

enum : int {
    IDD_TAG_ALARM = 5504,
    IDC_ALARM_STATUS0 = 115,
    IDC_ALARM_ON0 = 116,
    IDC_ALARM_STATUS1 = 117,
    IDC_ALARM_ON1 = 118,
    IDC_ALARM_STATUS2 = 119,
    IDC_ALARM_ON2 = 120,
    IDC_ALARM_STATUS3 = 121,
    IDC_ALARM_ON3 = 122,
    IDC_ALARM_TYPE_LABEL = 123,
    IDC_ALARM_TYPE = 124,
    IDC_ALARM_UPPER_LABEL = 125,
    IDC_ALARM_UPPER = 126,
    IDC_ALARM_LOWER_LABEL = 127,
    IDC_ALARM_LOWER = 128,
    IDC_ALARM_PRINT = 129,
    IDC_ALARM_EVENT = 130,
};
inline constexpr int kTagAlarmHelp = 711;

class tgalrmtb : public TZKPropPage, public TTagPage {
public:
    explicit tgalrmtb(TagEdit* sheet);
    ~tgalrmtb() override;

    static const TResponseTable Responses;
    const TResponseTable& GetResponseTable() const override { return Responses; }

    // ------------------------------------------------------------ for the sheet
    void LoadAnalogTag(const atag* tag) override;
    void LoadDigitalTag(const dtag* tag) override;
    bool SaveAnalogTag(atag& tag) override;
    bool SaveDigitalTag(dtag& tag) override;
    bool IsPageModified() const override { return modified_; }
    void ClearPageModified() override { modified_ = false; }
    TPropertyPage& GetPropertyPage() override { return *this; }

    // ------------------------------------------------------------ for the pages
    // The Properties page's decimal places changed: the limits follow.
    void DecimalsChanged();

    int SetActive(TNotify& notify) override;

protected:
    void SetupWindow() override;

private:
    void ResetFields();
    void UpdateLayout();
    void SetLimitRanges();
    // Offers "Deviation" as the eighth item, or takes it away.
    void OfferDeviation(bool offer);
    int AlarmType() const;
    int DataType() const;
    bool IsRecipeTag() const;
    void Show(std::initializer_list<int> ids, bool show);
    void Show(std::span<const int> ids, bool show);
    void Enable(std::initializer_list<int> ids, bool enable);
    void Enable(std::span<const int> ids, bool enable);
    // The integer types' limits are stored times 10^d of the Properties page.
    std::uint32_t ReadLimit(const ValueEdit& box) const;

    void AlarmTypeChanged();
    void AlarmClicked();
    void Alarm2Clicked();
    void Alarm3Clicked();
    void EventClicked();
    void StatusText0Changed();
    void StatusText1Changed();
    // Says in the status line what of the status text typed runs past the
    // end of the panel's line, taking back what was said before.
    void SayWhatTheLineHides(int status);
    void StatusText2Changed();
    void StatusText3Changed();
    void MarkModified();

    TagEdit* sheet_;
    bool modified_ = false;
    int refreshing_ = 0;
    TComboBox* type_;
    ValueEdit* upper_;
    ValueEdit* lower_;
    std::array<TEdit*, 4> status_{};
    std::array<TCheckBox*, 4> alarm_{};
    TCheckBox* print_;
    TCheckBox* event_;
    // Statuses 2 and 3 of a Double Bit tag.
    std::array<std::string, 2> keptText_;
    std::array<bool, 2> keptAlarm_{};
    bool deviationOffered_ = false;
    std::string lineSaid_;
};
