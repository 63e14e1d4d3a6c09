#pragma once
// tgproptb: the Properties page of the tag editor. For every tag it sets how
// often the panel polls the tag's address (the frequency) and when (the
// refresh mode); for an analog tag also its units, its decimal places and an
// optional scaling between an external range (the PLC's raw values) and an
// internal one (what the panel shows), linear external values for Signed
// Word tags on two protocols. What it shows follows the Input page's data
// type, recipe flag and channel, the panel model and the tag's read-only flag.
// The Alarm page reads its decimal places.

#include "plintvlr/elements/ui/zk_prop_page.h"
#include "plintvlr/tables/ui/tag_page.h"

#include <array>
#include <initializer_list>

class TCheckBox;
class TComboBox;
class TEdit;
class TNumEdit;
class TStatic;
class TUpDown;
class TagEdit;
class ValueEdit;
class tagbase;

enum : int {
    IDD_TAG_PROPERTIES = 5503,
    IDC_PROP_FREQUENCY = 102,
    IDC_PROP_REFRESH = 104,
    IDC_PROP_UNITS = 106,
    IDC_PROP_DECIMALS = 108,
    IDC_PROP_DECIMALS_UPDOWN = 109,
    IDC_PROP_SCALE = 111,
    IDC_PROP_LOWER_HEAD = 112,
    IDC_PROP_UPPER_HEAD = 113,
    IDC_PROP_EXTERNAL_HEAD = 114,
    IDC_PROP_INTERNAL_HEAD = 115,
    IDC_PROP_EXT_LOWER = 116,
    IDC_PROP_EXT_UPPER = 117,
    IDC_PROP_INT_LOWER = 118,
    IDC_PROP_INT_UPPER = 119,
    IDC_PROP_LINEAR = 120,
    IDC_PROP_FREQUENCY_LABEL = 121,
    IDC_PROP_REFRESH_LABEL = 122,
    IDC_PROP_DECIMALS_LABEL = 123,
    IDC_PROP_SCALE_FRAME = 124,
    IDC_PROP_UNITS_LABEL = 125,
};
inline constexpr int kTagPropertiesHelp = 710;
inline constexpr int kMaxDecimals = 5;

class tgproptb : public TZKPropPage, public TTagPage {
public:
    explicit tgproptb(TagEdit* sheet);
    ~tgproptb() override;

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
    // The decimal places on the page, saved or not.
    int GetDecimals() const;

    int SetActive(TNotify& notify) override;

    // Whether "Linear External Values" is offered: a Signed Word tag whose
    // input or output channel runs protocol 9 or 141.
    bool IsLinearAllowed() const;

protected:
    void SetupWindow() override;

private:
    void Defaults();
    void UpdateControls();
    void ApplyRangeLimits();
    // The internal boxes show d decimal places: an integer type's raw value
    // stays (its point moves), a Floating Point value stays itself.
    void SetInternalDecimals(int decimals);
    void SelectLists(int frequency, int refresh);
    void ShowControls(std::initializer_list<int> ids, bool show);
    // The remembered choices of a stored tag.
    void LoadCommon(const tagbase& tag);
    void SaveCommon(tagbase& tag) const;
    bool IsReadOnly() const;
    ValueEdit& Box(int id) const;

    void ScaleClicked();
    void FrequencyChanged();
    void RefreshChanged();
    void DecimalsChanged();
    void MarkModified();

    TagEdit* sheet_;
    bool modified_ = false;
    int refreshing_ = 0;
    TComboBox* frequency_;
    TComboBox* refresh_;
    TNumEdit* decimals_;
    TUpDown* decimalsUpDown_;
    TEdit* units_;
    TCheckBox* scale_;
    TCheckBox* linear_;
    // External lower, external upper, internal lower, internal upper.
    std::array<ValueEdit*, 4> boxes_{};
    int frequencyIndex_ = 0;
    int refreshIndex_ = 0;
};
