#pragma once
// TSettingsPage: the "Settings" page of the system settings sheet. It edits
// the display contrast, the backlight and its timeout, alarms, page change,
// the return to the last page, the start-up page and the node id (records
// 101 and 110), the option flags "&Latch Alarm Log Values" and "&Ignore
// Function Keys" (record 126), and keeps the arrow keys' record 119, which
// it rewrites from its keys on every Apply; each key's operation is edited
// in the "Function Key" dialog. Panel type 14 always keeps its
// backlight on and offers a timeout of 0 or 60 only; text panels offer only
// "&Page Change" and the start-up page. Numbers outside their ranges show,
// and are stored, clamped.

#include "plintvlr/comms/arrow_keys.h"
#include "plintvlr/comms/option_flags.h"
#include "plintvlr/comms/settings_records.h"
#include "plintvlr/elements/ui/zk_prop_page.h"

class TCheckBox;
class TEdit;
class TGlyphButton;
class TComboBox;
class TNumEdit;
class TSysDataSheet;
class TTooltip;
class TUpDown;

inline constexpr int IDD_SETTINGS_PAGE = 4800;
inline constexpr int IDC_SET_DISPLAY_GROUP = 178;
inline constexpr int IDC_SET_CONTRAST_LABEL = 184;
inline constexpr int IDC_SET_CONTRAST = 171;
inline constexpr int IDC_SET_CONTRAST_UPDOWN = 11101;
inline constexpr int IDC_SET_BACKLIGHT = 169;
inline constexpr int IDC_SET_TIMEOUT_LABEL = 183;
inline constexpr int IDC_SET_TIMEOUT = 170;
inline constexpr int IDC_SET_TIMEOUT_UPDOWN = 11102;
inline constexpr int IDC_SET_TIMEOUT_LIST = 750;
inline constexpr int IDC_SET_OPTIONS_GROUP = 179;
inline constexpr int IDC_SET_ALARMS = 173;
inline constexpr int IDC_SET_PAGE_CHANGE = 172;
inline constexpr int IDC_SET_RETURN_TO_LAST = 174;
inline constexpr int IDC_SET_LATCH_ALARM_LOG = 163;
inline constexpr int IDC_SET_IGNORE_FKEYS = 228;
inline constexpr int IDC_SET_STARTUP_LABEL = 185;
inline constexpr int IDC_SET_STARTUP_PAGE = 175;
inline constexpr int IDC_SET_STARTUP_UPDOWN = 11103;
inline constexpr int IDC_SET_NODE_LABEL = 161;
inline constexpr int IDC_SET_NODE_ID = 816;
inline constexpr int IDC_SET_NODE_UPDOWN = 11104;
inline constexpr int IDC_SET_ARROW_GROUP = 144;
inline constexpr int IDC_SET_UP_ARROW = 125;
inline constexpr int IDC_SET_UP_STATE = 195;
inline constexpr int IDC_SET_DOWN_ARROW = 127;
inline constexpr int IDC_SET_DOWN_STATE = 205;

class TSettingsPage : public TZKPropPage {
public:
    TSettingsPage(TSysDataSheet* sheet, SettingsRecord& settings, Settings2Record& settings2,
                  OptionFlagsRecord& optionFlags);
    ~TSettingsPage() override;

    static const TResponseTable Responses;
    const TResponseTable& GetResponseTable() const override { return Responses; }

    bool PreProcessMsg(MSG& msg) override;
    int Apply(TNotify& notify) override;

    // The arrow keys as read from record 119 (and as Apply writes them).
    ArrowKeys& GetArrowKeys() { return arrowKeys_; }
    TTooltip& GetTooltip() const { return *tooltip_; }

protected:
    void SetupWindow() override;

private:
    bool IsTextPanel() const;
    void ShowValues();
    void ReadArrowKeys();
    TEdit& StateEdit(int n) const { return n == kDownArrowKey ? *downState_ : *upState_; }
    void ShowArrowKeyState(int n);
    void EditArrowKey(int n);
    void CmUpArrow() { EditArrowKey(kUpArrowKey); }
    void CmDownArrow() { EditArrowKey(kDownArrowKey); }
    void ShowTextPanelForm();
    void EnableTimeout();
    void CmBacklight();
    void CmChanged();
    void Hide(int id);

    TSysDataSheet* sheet_;
    SettingsRecord& settings_;
    Settings2Record& settings2_;
    OptionFlagsRecord& optionFlags_;
    ArrowKeys arrowKeys_;
    TEdit* upState_;
    TEdit* downState_;
    TGlyphButton* upArrow_;
    TGlyphButton* downArrow_;
    TTooltip* tooltip_;
    TNumEdit* contrast_;
    TUpDown* contrastUpDown_;
    TCheckBox* backlight_;
    TNumEdit* timeout_;
    TUpDown* timeoutUpDown_;
    TComboBox* timeoutList_;
    TCheckBox* alarms_;
    TCheckBox* pageChange_;
    TCheckBox* returnToLast_;
    TCheckBox* latchAlarmLog_;
    TCheckBox* ignoreFunctionKeys_;
    TNumEdit* startupPage_;
    TUpDown* startupUpDown_;
    TNumEdit* nodeId_;
    TUpDown* nodeUpDown_;
    int panelType_;
    bool loading_ = false;
};

void RegisterSettingsPageTemplate();
