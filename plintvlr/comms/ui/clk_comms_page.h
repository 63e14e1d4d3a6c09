#pragma once
// ClkCommsPage: a page of the "Clock Communications" sheet. The Read page
// edits how the panel reads its date and time from the PLC (system record
// 104), the Write page how it writes its own to the PLC (record 105): the
// channel, whether the date alone or the date and time are exchanged, how
// often (in quarter hours, 0 to 255) and the remote address.

#include "plintvlr/comms/ui/channel_address_page.h"

class TEdit;
class TRadioButton;
class TUpDown;

inline constexpr int IDD_CLOCK_COMMS = 5505;
inline constexpr int IDC_CLOCK_DATE = 102;
inline constexpr int IDC_CLOCK_DATE_AND_TIME = 103;
inline constexpr int IDC_CLOCK_QUARTER_HOURS = 104;
inline constexpr int IDC_CLOCK_FREQUENCY_SPIN = 105;
inline constexpr int IDC_CLOCK_CONTENT_GROUP = 108;
inline constexpr int IDC_CLOCK_FREQUENCY_GROUP = 109;
inline constexpr int IDC_CLOCK_FREQUENCY = 423;
inline constexpr int kClockCommsHelp = 28;

class ClkCommsPage : public TChannelAddressPage {
public:
    ClkCommsPage(TPropertySheet* sheet, bool readPage, TResId resId, const char* title);
    ~ClkCommsPage() override;

    static const TResponseTable Responses;
    const TResponseTable& GetResponseTable() const override { return Responses; }

    // 104 on the Read page, 105 on the Write page.
    std::uint16_t GetRecordKey() const;

protected:
    void PrepareControls() override;
    void SetDefaults() override;
    void LoadRecord() override;
    void UpdateControls() override;
    bool SaveRecord() override;

private:
    void CmModified();
    void CmContentClicked();
    void ShowContent(bool dateAndTime);
    // The frequency typed or stepped.
    std::uint8_t QuarterHours() const;

    TRadioButton* date_;
    TRadioButton* dateAndTime_;
    TEdit* frequency_;
    TUpDown* frequencySpin_;
    // The content shown, so a click that chooses nothing new is no edit.
    bool timeChosen_ = false;
};

// Dialog 5505 (at start-up; a page also registers it when it is made before).
void RegisterClockCommsTemplate();
