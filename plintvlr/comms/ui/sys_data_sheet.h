#pragma once
// TSysDataSheet: the "System Settings" sheet, hosted in an MDI child. It
// holds the system records its pages edit: 101 (system settings), 110
// (further settings), 125 (the function-key LED tags of text panels) and
// 126 (option flags), read once when it is made; the pages write them on
// Apply, as one command, and closing without Apply leaves the project as it
// was. A page whose write the project refuses stops the Apply and puts back
// what the pages before it wrote, so OK keeps the sheet open on it with
// what it shows. Its pages:
// the Settings page, the Status LED page (not on panel types 16, 18, 19 and
// 22) and, on graphic panels, the Passwords page, so page 2 is the
// Passwords page wherever "Pass&words" is offered.

#include "plintvlr/comms/fkey_tags.h"
#include "plintvlr/comms/option_flags.h"
#include "plintvlr/comms/settings_records.h"
#include "plintvlr/shell/mdi_prop_sheet.h"

class TLEDTagsPage;
class TSettingsPage;
class passDlg;

inline constexpr int kSystemSettingsIcon = 11349;
inline constexpr int kSystemSettingsPosition = 11802;
inline constexpr int kSettingsPageIndex = 0;
inline constexpr int kPasswordsPageIndex = 2;

class TSysDataSheet : public TMDIPropSheet {
public:
    TSysDataSheet(TMDIClient* client, int startPage);
    ~TSysDataSheet() override;

    // False when the project refused the write (it has said why).
    bool SaveSettingsRecord();
    bool SaveSettings2Record();

    TSettingsPage& GetSettingsPage() const { return *settings_; }
    // Null where the panel type has none.
    TLEDTagsPage* GetLEDTagsPage() const { return ledTags_; }
    passDlg* GetPasswordsPage() const { return passwords_; }

private:
    SettingsRecord settingsRecord_{};
    Settings2Record settings2Record_{};
    FKeyTagsRecord fkeyTags_{};
    OptionFlagsRecord optionFlags_{};
    TSettingsPage* settings_ = nullptr;
    TLEDTagsPage* ledTags_ = nullptr;
    passDlg* passwords_ = nullptr;
};

// The sheet's dialogs (at start-up; a page registers its own when it is
// made before).
void RegisterSystemSettingsTemplates();
// "&System Settings" and "Pass&words" of the MDI client, the sheet's
// dialogs and its host's icon (at start-up).
void RegisterSystemSettingsSheet();
