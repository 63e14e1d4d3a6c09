/*
 * Builds the System Settings sheet and registers it with the shell. The constructor reads records
 * 101 and 110 from the project database once, starts the function-key tags and option flags from
 * their initial values and overlays whatever the database returns for them. It then makes the
 * pages, each holding references to the sheet's own record buffers, so a page's edits land in
 * those buffers. SaveSettingsRecord and SaveSettings2Record put the whole of each buffer back in
 * one write. Which pages exist depends on the panel type, and the two Register functions run at
 * start-up.
 */
#include "plintvlr/comms/ui/sys_data_sheet.h"

#include "plintvlr/base/str.h"
#include "plintvlr/comms/comms_string_ids.h"
#include "plintvlr/comms/ui/led_tags_page.h"
#include "plintvlr/comms/ui/pass_dlg.h"
#include "plintvlr/comms/ui/settings_page.h"
#include "plintvlr/db/adatabase.h"
#include "plintvlr/db/qs_globals.h"
#include "plintvlr/db/quellstor.h"
#include "plintvlr/shell/command_registry.h"
#include "plintvlr/shell/mdi_client_win.h"
#include "plintvlr/shell/mdi_hosts.h"
#include "platform/base/embedded_file.h"
#include "platform/ui/resources.h"

#include <cstring>

std::span<const EmbeddedFile> SystemSettingsPictureFiles();

namespace {

adatabase& Database()
{
    return _QSglobals.GetDatabase();
}

// Graphic panels get one Status LED dialog; text panels choose between eight- and four-key
// layouts.
int StatusLedDialog(const Quellstor& panel)
{
    if (!panel.IsTextPanel())
        return IDD_STATUS_LED_GRAPHIC;
    return panel.HasEightStatusLedKeys() ? IDD_STATUS_LED_EIGHT_KEYS : IDD_STATUS_LED_FOUR_KEYS;
}

}  // namespace

TSysDataSheet::TSysDataSheet(TMDIClient* client, int startPage)
    : TMDIPropSheet(client, Str(kStrSystemSettingsCaption), TResId(kSystemSettingsIcon), startPage,
                    kSystemSettingsPosition, false, PSH_HASHELP)
{
    // What its pages store on OK or Apply is one command: a page refused
    // puts back what the pages before it stored.
    StoreAsOneCommand();
    adatabase& db = Database();
    const Quellstor panel(db.GetPanelType());
    // Initial values first, so any field a read leaves untouched keeps a known value.
    InitFKeyTagsRecord(fkeyTags_);
    InitOptionFlagsRecord(optionFlags_);
    settingsRecord_ = ReadSettingsRecord(db);
    settings2Record_ = ReadSettings2Record(db);
    if (panel.IsTextPanel()) {
        // A damaged record must not leave half its bytes behind.
        FKeyTagsRecord stored;
        // The copy starts from the initial tags, so a failed read is discarded whole and a
        // successful one replaces the buffer.
        std::memcpy(stored, fkeyTags_, sizeof stored);
        if (ReadFKeyTagsRecord(stored) == 0)
            std::memcpy(fkeyTags_, stored, sizeof stored);
    }
    // The page holds a reference to optionFlags_, so it sees the flags read below even though they
    // are read after it is made.
    settings_ = new TSettingsPage(this, settingsRecord_, settings2Record_, optionFlags_);
    if (panel.HasStatusLedPage())
        ledTags_ = new TLEDTagsPage(this, StatusLedDialog(panel), settingsRecord_, fkeyTags_);
    OptionFlagsRecord stored;
    std::memcpy(stored, optionFlags_, sizeof stored);
    // A zero result means the read succeeded; any other result falls back to the flag defaults
    // rather than the initial values.
    if (ReadOptionFlagsRecord(stored) == 0)
        std::memcpy(optionFlags_, stored, sizeof stored);
    else
        SetOptionFlagDefaults(optionFlags_);
    if (!panel.IsTextPanel())
        passwords_ = new passDlg(this);
}

TSysDataSheet::~TSysDataSheet() = default;

bool TSysDataSheet::SaveSettingsRecord()
{
    // The whole record is written in one put; any result other than DF_OK counts as refused.
    return Database().PutSystemRecord(kRecSystemSettings, settingsRecord_.data(), kSettingsRecordLength) == DF_OK;
}

bool TSysDataSheet::SaveSettings2Record()
{
    return Database().PutSystemRecord(kRecSystemSettings2, settings2Record_.data(), kSettings2RecordLength) == DF_OK;
}

void RegisterSystemSettingsTemplates()
{
    RegisterSettingsPageTemplate();
    RegisterStatusLedTemplates();
    RegisterPasswordsTemplate();
}

void RegisterSystemSettingsSheet()
{
    RegisterSystemSettingsTemplates();
    RegisterEditorFactory(TEditorKind::SystemSettings, [](TMDIClientWin& client, const TEditorRequest& request) {
        auto* sheet = new TSysDataSheet(&client, request.page);
        // A sheet whose Create fails is deleted here and an empty TEditorWindows is returned, so
        // the shell gets no window to host.
        if (!sheet->Create()) {
            delete sheet;
            return TEditorWindows{};
        }
        return TEditorWindows{sheet, sheet->GetHost()};
    });
    // An icon already registered is kept; the embedded picture is used only when none exists, and
    // nothing is registered if the file is not found.
    if (!HasIconResource(TResId(kSystemSettingsIcon))) {
        if (const EmbeddedFile* icon = FindEmbeddedFile(SystemSettingsPictureFiles(), "system_settings.xpm"))
            RegisterIconResource(TResId(kSystemSettingsIcon), icon->data, icon->size);
    }
}
