#pragma once
// TLEDTagsPage: the "Status LED" page of the system settings sheet. It
// chooses how the panel's status LEDs are driven: "&Key Press", or "&User
// Status", where tags drive them. Graphic panels (dialog 11802) have a
// steady, a slow and a fast LED tag, each with the tag state that counts
// ("Value", "Alarm", "Unack", and for analog tags "Low" and "High"), kept in
// record 101; text panels have one tag per function key, F1-F4 (dialog
// 11811) or F1-F8 (dialog 11812), kept in record 125. Tags are loaded and
// stored only in "&User Status" mode: "&Key Press" stores no tag.

#include "plintvlr/comms/fkey_tags.h"
#include "plintvlr/comms/settings_records.h"
#include "plintvlr/elements/ui/zk_prop_page.h"

#include <array>

class TButton;
class TComboBox;
class TRadioButton;
class TSysDataSheet;
class TTagComboBox;

inline constexpr int IDD_STATUS_LED_GRAPHIC = 11802;
inline constexpr int IDD_STATUS_LED_FOUR_KEYS = 11811;
inline constexpr int IDD_STATUS_LED_EIGHT_KEYS = 11812;
inline constexpr int IDC_LED_KEY_PRESS = 202;
inline constexpr int IDC_LED_USER_STATUS = 203;
inline constexpr int kLedSlotCount = 8;
inline constexpr int kLedDataSlotCount = 3;
// Per slot: the tag combo box, its Clear button and (slots 0-2 on 11802) its data list.
inline constexpr std::array<int, kLedSlotCount> kLedTagCombos = {192, 11110, 11803, 11804, 11805, 11806, 11807, 11808};
inline constexpr std::array<int, kLedSlotCount> kLedClearButtons = {125, 127, 163, 228, 209, 229, 540, 567};
inline constexpr std::array<int, kLedDataSlotCount> kLedDataLists = {699, 700, 701};

class TLEDTagsPage : public TZKPropPage {
public:
    // The data choices of a slot's list.
    enum : int { kDataValue, kDataAlarm, kDataUnack, kDataLow, kDataHigh };

    TLEDTagsPage(TSysDataSheet* sheet, int dialogId, SettingsRecord& settings, FKeyTagsRecord& fkeyTags);
    ~TLEDTagsPage() override;

    static const TResponseTable Responses;
    const TResponseTable& GetResponseTable() const override { return Responses; }

    int Apply(TNotify& notify) override;

    int GetDialogId() const { return dialogId_; }
    bool IsKeyPressMode() const { return keyPress_; }
    int GetSlotTag(int slot) const { return slots_[static_cast<std::size_t>(slot)]; }
    int GetDataChoice(int slot) const { return data_[static_cast<std::size_t>(slot)]; }

protected:
    void SetupWindow() override;

private:
    bool IsGraphic() const { return dialogId_ == IDD_STATUS_LED_GRAPHIC; }
    void FillDataList(int slot);
    void EnableTagControls(bool enable);
    void CmModeClicked();
    LRESULT EvTagChanged(WPARAM id, LPARAM kindChanged);
    void ClearTag(int slot);
    void CmDataChanged(int slot);
    template <int Slot>
    void CmClear() { ClearTag(Slot); }
    template <int Slot>
    void CmData() { CmDataChanged(Slot); }

    TSysDataSheet* sheet_;
    SettingsRecord& settings_;
    FKeyTagsRecord& fkeyTags_;
    std::array<int, kLedSlotCount> slots_{};
    std::array<int, kLedDataSlotCount> data_{};
    bool keyPress_;
    int dialogId_;
    std::array<TTagComboBox*, kLedSlotCount> combos_{};
    std::array<TComboBox*, kLedDataSlotCount> dataLists_{};
    std::array<TButton*, kLedSlotCount> clears_{};
    TRadioButton* keyPressRadio_;
    TRadioButton* userStatusRadio_;
};

// Dialogs 11802, 11811 and 11812.
void RegisterStatusLedTemplates();
