/*
 * Shows and edits the panel settings on the settings page of the system data sheet. The sheet
 * passes the settings, settings2 and option-flag records by reference, and the page reads the
 * arrow keys record itself. Number edits get their ranges in the constructor and their up-down
 * buddies in SetupWindow. Text panels hide the graphic-only controls, and panels with a fixed
 * backlight swap the timeout edit for a two-entry list. Apply checks the arrow keys and the
 * start-up page first, then writes into the shared records and has the sheet save them, merges its
 * two option flags into the stored flags, and stores the arrow keys and their recipe use counts;
 * any refusal keeps the sheet open.
 */
#include "plintvlr/comms/ui/settings_page.h"

#include "plintvlr/base/app.h"
#include "plintvlr/base/main_window.h"
#include "plintvlr/base/shell_string_ids.h"
#include "plintvlr/base/str.h"
#include "plintvlr/comms/comms_string_ids.h"
#include "plintvlr/comms/port_records.h"
#include "plintvlr/comms/ui/sys_data_sheet.h"
#include "plintvlr/dataelements/dataelements_string_ids.h"
#include "plintvlr/dataelements/ui/function_key_dlg.h"
#include "plintvlr/db/adatabase.h"
#include "plintvlr/db/id_counter.h"
#include "plintvlr/db/project_services.h"
#include "plintvlr/db/qs_globals.h"
#include "plintvlr/db/quellstor.h"
#include "plintvlr/shell/controls/control_group.h"
#include "plintvlr/shell/controls/num_edit.h"
#include "platform/base/embedded_file.h"
#include "platform/base/files.h"
#include "platform/base/little_endian.h"
#include "platform/ui/controls/check_box.h"
#include "platform/ui/controls/combo_box.h"
#include "platform/ui/controls/edit.h"
#include "platform/ui/controls/glyph_button.h"
#include "platform/ui/controls/tooltip.h"
#include "platform/ui/controls/up_down.h"
#include "platform/ui/dialog_template.h"
#include "platform/ui/resources.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <utility>

// The sheet's embedded pictures (sys_data_sheet.cpp).
std::span<const EmbeddedFile> SystemSettingsPictureFiles();

namespace {

// Handed to TZKPropPage as the page's help topic.
constexpr int kHelpContext = 58;
constexpr DWORD kPageStyle = WS_CHILD | DS_CONTROL;
constexpr DWORD kNumber = WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL;
constexpr DWORD kSpin = UDS_ARROWKEYS | UDS_SETBUDDYINT | UDS_ALIGNRIGHT;
constexpr DWORD kCheck = WS_TABSTOP;
// The top of the timeout edit's range, and the value the second entry of the fixed-backlight list
// stores.
constexpr int kMaxTimeout = 60;
// The node id is stored in one byte, so it is capped at 255.
constexpr int kMaxNodeId = 255;

// What text panels do not offer.
constexpr int kGraphicOnlyControls[] = {
    IDC_SET_DISPLAY_GROUP, IDC_SET_CONTRAST_LABEL, IDC_SET_CONTRAST, IDC_SET_CONTRAST_UPDOWN, IDC_SET_BACKLIGHT,
    IDC_SET_TIMEOUT_LABEL, IDC_SET_TIMEOUT, IDC_SET_TIMEOUT_UPDOWN, IDC_SET_OPTIONS_GROUP, IDC_SET_ALARMS,
    IDC_SET_RETURN_TO_LAST, IDC_SET_NODE_LABEL, IDC_SET_NODE_ID, IDC_SET_NODE_UPDOWN, IDC_SET_LATCH_ALARM_LOG,
    IDC_SET_IGNORE_FKEYS, IDC_SET_TIMEOUT_LIST, IDC_SET_ARROW_GROUP, IDC_SET_UP_ARROW, IDC_SET_UP_STATE,
    IDC_SET_DOWN_ARROW, IDC_SET_DOWN_STATE,
};
// The state edits are made with kStateLimit + 1 as their length argument.
constexpr int kStateLimit = 16;
// The resource names the glyph buttons are made with; RegisterArrowGlyphs supplies the bitmaps.
constexpr const char* kUpArrowGlyph = "UpArr";
constexpr const char* kDownArrowGlyph = "DownArr";

// Names already present are skipped, so repeated template registration adds nothing. A picture
// missing from the embedded files leaves its name unregistered.
void RegisterArrowGlyphs()
{
    const std::pair<const char*, const char*> glyphs[] = {{kUpArrowGlyph, "up_arrow.xpm"},
                                                          {kDownArrowGlyph, "down_arrow.xpm"}};
    for (const auto& [name, file] : glyphs) {
        if (HasBitmapResource(TResId(name)))
            continue;
        if (const EmbeddedFile* glyph = FindEmbeddedFile(SystemSettingsPictureFiles(), file))
            RegisterBitmapResource(TResId(name), glyph->data, glyph->size);
    }
}
// What they do, centred as one group.
constexpr int kTextPanelGroup[] = {IDC_SET_PAGE_CHANGE, IDC_SET_STARTUP_LABEL, IDC_SET_STARTUP_PAGE,
                                   IDC_SET_STARTUP_UPDOWN};

adatabase& Database()
{
    return _QSglobals.GetDatabase();
}

// The byte a switch stores: what it held while the box still shows what
// that byte reads. A new project holds 0, neither on nor off, which shows
// as off; an untouched box keeps it, so OK with nothing changed writes
// nothing.
std::uint8_t Switch(const TCheckBox& box, std::uint8_t stored)
{
    const bool on = box.GetCheck() == BST_CHECKED;
    // Example: a stored kSwitchOn with the box still checked is kept; a stored kSwitchOff with the
    // box now checked becomes kSwitchOn.
    if (on == (stored == kSwitchOn))
        return stored;
    return on ? kSwitchOn : kSwitchOff;
}

void SetSwitch(TCheckBox& box, std::uint8_t stored)
{
    // Any stored byte other than kSwitchOn shows unchecked.
    box.SetCheck(stored == kSwitchOn ? BST_CHECKED : BST_UNCHECKED);
}

void ShowNumber(TNumEdit& edit, int value)
{
    // Out-of-range stored values show at the nearer end of the edit's range. Example: a contrast
    // byte of 0 gives -1, which shows as 0.
    edit.SetValue(std::clamp(value, edit.GetMinimum(), edit.GetMaximum()));
}

}  // namespace

// The glyphs are registered first so the arrow buttons' bitmaps exist. The timeout edit and the
// timeout list share one place, and SetupWindow hides one of them.
void RegisterSettingsPageTemplate()
{
    RegisterArrowGlyphs();
    RegisterDialogTemplate(IDD_SETTINGS_PAGE, {Str(kStrSettingsPage), 0, 0, 252, 152, kPageStyle, "MS Sans Serif", 8, {
        GroupBox(Str(kStrSettingsDisplay), IDC_SET_DISPLAY_GROUP, 6, 4, 116, 72),
        LText(Str(kStrSettingsContrast), IDC_SET_CONTRAST_LABEL, 14, 18, 48, 8),
        EditText(IDC_SET_CONTRAST, 66, 16, 30, 12, kNumber),
        UpDown(IDC_SET_CONTRAST_UPDOWN, 96, 16, 10, 12, kSpin),
        AutoCheckBox(Str(kStrSettingsBacklight), IDC_SET_BACKLIGHT, 14, 34, 90, 10, kCheck),
        LText(Str(kStrSettingsTimeout), IDC_SET_TIMEOUT_LABEL, 14, 54, 48, 8),
        EditText(IDC_SET_TIMEOUT, 66, 52, 30, 12, kNumber),
        UpDown(IDC_SET_TIMEOUT_UPDOWN, 96, 52, 10, 12, kSpin),
        ComboBox(IDC_SET_TIMEOUT_LIST, 66, 52, 40, 40, CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP),
        GroupBox(Str(kStrSettingsOptions), IDC_SET_OPTIONS_GROUP, 128, 4, 118, 72),
        AutoCheckBox(Str(kStrSettingsAlarms), IDC_SET_ALARMS, 136, 16, 104, 10, kCheck),
        AutoCheckBox(Str(kStrSettingsReturnToLastPage), IDC_SET_RETURN_TO_LAST, 136, 30, 104, 10, kCheck),
        AutoCheckBox(Str(kStrSettingsLatchAlarmLog), IDC_SET_LATCH_ALARM_LOG, 136, 44, 104, 10, kCheck),
        AutoCheckBox(Str(kStrSettingsIgnoreFunctionKeys), IDC_SET_IGNORE_FKEYS, 136, 58, 104, 10, kCheck),
        AutoCheckBox(Str(kStrSettingsPageChange), IDC_SET_PAGE_CHANGE, 14, 84, 90, 10, kCheck),
        LText(Str(kStrSettingsStartupPage), IDC_SET_STARTUP_LABEL, 14, 102, 50, 8),
        EditText(IDC_SET_STARTUP_PAGE, 66, 100, 30, 12, kNumber),
        UpDown(IDC_SET_STARTUP_UPDOWN, 96, 100, 10, 12, kSpin),
        LText(Str(kStrSettingsNodeId), IDC_SET_NODE_LABEL, 136, 102, 40, 8),
        EditText(IDC_SET_NODE_ID, 180, 100, 30, 12, kNumber),
        UpDown(IDC_SET_NODE_UPDOWN, 210, 100, 10, 12, kSpin),
        GroupBox(Str(kStrSettingsArrowKeys), IDC_SET_ARROW_GROUP, 6, 118, 240, 30),
        Control("", IDC_SET_UP_ARROW, "Button", BS_PUSHBUTTON | WS_TABSTOP, 14, 130, 16, 14),
        EditText(IDC_SET_UP_STATE, 34, 131, 76, 12, WS_BORDER | ES_READONLY),
        Control("", IDC_SET_DOWN_ARROW, "Button", BS_PUSHBUTTON | WS_TABSTOP, 136, 130, 16, 14),
        EditText(IDC_SET_DOWN_STATE, 156, 131, 76, 12, WS_BORDER | ES_READONLY),
    }});
}

// The backlight box has its own handler because it also greys the timeout. The edits' EN_CHANGE
// fires while values are set during loading, which CmChanged ignores.
const TResponseTable TSettingsPage::Responses{&TZKPropPage::Responses, {
    OnNotify<&TSettingsPage::CmBacklight>(IDC_SET_BACKLIGHT, BN_CLICKED),
    OnNotify<&TSettingsPage::CmChanged>(IDC_SET_ALARMS, BN_CLICKED),
    OnNotify<&TSettingsPage::CmChanged>(IDC_SET_PAGE_CHANGE, BN_CLICKED),
    OnNotify<&TSettingsPage::CmChanged>(IDC_SET_RETURN_TO_LAST, BN_CLICKED),
    OnNotify<&TSettingsPage::CmChanged>(IDC_SET_LATCH_ALARM_LOG, BN_CLICKED),
    OnNotify<&TSettingsPage::CmChanged>(IDC_SET_IGNORE_FKEYS, BN_CLICKED),
    OnNotify<&TSettingsPage::CmChanged>(IDC_SET_CONTRAST, EN_CHANGE),
    OnNotify<&TSettingsPage::CmChanged>(IDC_SET_TIMEOUT, EN_CHANGE),
    OnNotify<&TSettingsPage::CmChanged>(IDC_SET_STARTUP_PAGE, EN_CHANGE),
    OnNotify<&TSettingsPage::CmChanged>(IDC_SET_NODE_ID, EN_CHANGE),
    OnNotify<&TSettingsPage::CmChanged>(IDC_SET_TIMEOUT_LIST, CBN_SELCHANGE),
    OnNotify<&TSettingsPage::CmUpArrow>(IDC_SET_UP_ARROW, BN_CLICKED),
    OnNotify<&TSettingsPage::CmDownArrow>(IDC_SET_DOWN_ARROW, BN_CLICKED),
}};

// The records are held by reference, so Apply writes into the sheet's own copies, which the sheet
// then saves.
TSettingsPage::TSettingsPage(TSysDataSheet* sheet, SettingsRecord& settings, Settings2Record& settings2,
                             OptionFlagsRecord& optionFlags)
    : TZKPropPage(sheet, IDD_SETTINGS_PAGE, kHelpContext),
      sheet_(sheet),
      settings_(settings),
      settings2_(settings2),
      optionFlags_(optionFlags),
      panelType_(Database().GetPanelType())
{
    if (!FindDialogTemplate(IDD_SETTINGS_PAGE))
        RegisterSettingsPageTemplate();
    upState_ = new TEdit(this, IDC_SET_UP_STATE, kStateLimit + 1);
    downState_ = new TEdit(this, IDC_SET_DOWN_STATE, kStateLimit + 1);
    upArrow_ = new TGlyphButton(this, IDC_SET_UP_ARROW, TResId(kUpArrowGlyph));
    downArrow_ = new TGlyphButton(this, IDC_SET_DOWN_ARROW, TResId(kDownArrowGlyph));
    tooltip_ = new TTooltip(this);
    contrast_ = new TNumEdit(this, IDC_SET_CONTRAST);
    contrastUpDown_ = new TUpDown(this, IDC_SET_CONTRAST_UPDOWN);
    backlight_ = new TCheckBox(this, IDC_SET_BACKLIGHT);
    timeout_ = new TNumEdit(this, IDC_SET_TIMEOUT);
    timeoutUpDown_ = new TUpDown(this, IDC_SET_TIMEOUT_UPDOWN);
    timeoutList_ = new TComboBox(this, IDC_SET_TIMEOUT_LIST);
    alarms_ = new TCheckBox(this, IDC_SET_ALARMS);
    pageChange_ = new TCheckBox(this, IDC_SET_PAGE_CHANGE);
    returnToLast_ = new TCheckBox(this, IDC_SET_RETURN_TO_LAST);
    latchAlarmLog_ = new TCheckBox(this, IDC_SET_LATCH_ALARM_LOG);
    ignoreFunctionKeys_ = new TCheckBox(this, IDC_SET_IGNORE_FKEYS);
    startupPage_ = new TNumEdit(this, IDC_SET_STARTUP_PAGE);
    startupUpDown_ = new TUpDown(this, IDC_SET_STARTUP_UPDOWN);
    nodeId_ = new TNumEdit(this, IDC_SET_NODE_ID);
    nodeUpDown_ = new TUpDown(this, IDC_SET_NODE_UPDOWN);
    // Ranges hold before the window is made, so values are clamped as shown.
    const Quellstor panel(panelType_);
    // Contrast is shown one lower than it is stored. Example: with 8 levels the edit runs 0 to 7
    // and Apply stores 1 to 8.
    contrast_->SetRange(panel.GetContrastLevels() - 1, 0);
    timeout_->SetRange(kMaxTimeout, 0);
    startupPage_->SetRange(qsGlobals::GetPanelLimit(panelType_, 1), 0);
    nodeId_->SetRange(kMaxNodeId, 0);
}

TSettingsPage::~TSettingsPage() = default;

bool TSettingsPage::IsTextPanel() const
{
    return Quellstor(panelType_).IsTextPanel();
}

// loading_ spans the whole set-up so that values set by the code do not mark the page changed.
// Each up-down copies its edit's range, so spinning stays inside it.
void TSettingsPage::SetupWindow()
{
    loading_ = true;
    TZKPropPage::SetupWindow();
    const std::pair<TNumEdit*, TUpDown*> spins[] = {
        {contrast_, contrastUpDown_}, {timeout_, timeoutUpDown_}, {startupPage_, startupUpDown_}, {nodeId_, nodeUpDown_}};
    for (const auto& [edit, upDown] : spins) {
        upDown->SetBuddy(edit->GetHandle());
        upDown->SetRange(edit->GetMinimum(), edit->GetMaximum());
    }
    ShowValues();
    ReadArrowKeys();
    if (IsTextPanel()) {
        ShowTextPanelForm();
    } else if (PanelModelOf(panelType_).HasFixedBacklight()) {
        // The box is forced on and then hidden, so EnableTimeout below enables the timeout list.
        backlight_->SetCheck(BST_CHECKED);
        Hide(IDC_SET_BACKLIGHT);
        Hide(IDC_SET_TIMEOUT);
        Hide(IDC_SET_TIMEOUT_UPDOWN);
        timeoutList_->AddString("0");
        timeoutList_->AddString("60");
        // Any nonzero stored timeout shows as "60", and Apply then stores kMaxTimeout. Example: a
        // stored 30 becomes 60 once applied.
        timeoutList_->SetSelIndex(settings_[kSettingsBacklightTimeout] == 0 ? 0 : 1);
        tooltip_->AddTool(*timeoutList_, Str(kStrSettingsTimeoutTip));
    } else {
        Hide(IDC_SET_TIMEOUT_LIST);
    }
    EnableTimeout();
    loading_ = false;
}

void TSettingsPage::ShowValues()
{
    ShowNumber(*contrast_, settings_[kSettingsContrast] - 1);
    ShowNumber(*timeout_, settings_[kSettingsBacklightTimeout]);
    SetSwitch(*backlight_, settings_[kSettingsBacklight]);
    SetSwitch(*alarms_, settings_[kSettingsAlarms]);
    SetSwitch(*pageChange_, settings_[kSettingsPageChange]);
    SetSwitch(*returnToLast_, settings2_[kSettings2ReturnToLastPage]);
    ShowNumber(*startupPage_, GetLe16(&settings_[kSettingsStartupPage]));
    ShowNumber(*nodeId_, settings2_[kSettings2NodeId]);
    ignoreFunctionKeys_->SetCheck(TestOptionFlag(optionFlags_, kOptionIgnoreFunctionKeys) ? BST_CHECKED
                                                                                          : BST_UNCHECKED);
    latchAlarmLog_->SetCheck(TestOptionFlag(optionFlags_, kOptionLatchAlarmLog) ? BST_CHECKED : BST_UNCHECKED);
}

void TSettingsPage::ReadArrowKeys()
{
    adatabase& db = Database();
    // Without a stored record arrowKeys_ keeps what it held.
    if (const auto stored = ReadSystemRecordBytes(db, kRecArrowKeys))
        arrowKeys_.Read(*stored);
    ShowArrowKeyState(kUpArrowKey);
    ShowArrowKeyState(kDownArrowKey);
    // The recipe list's use counts include what the keys use.
    const ProjectHooks& hooks = GetProjectHooks();
    // The recipe groups are reloaded only when the keys hold a recipe operation, the main window
    // exists and the hook is set.
    if (arrowKeys_.HoldsRecipeOperation() && GetMainWindowHandle() && hooks.reloadRecipeGroups)
        hooks.reloadRecipeGroups(db);
}

void TSettingsPage::ShowArrowKeyState(int n)
{
    // "Configured" only for a key the record keeps, so that the page shows
    // what Apply stores.
    StateEdit(n).SetWindowText(Str(arrowKeys_.IsDefined(n) ? kStrKeyConfigured : kStrKeyDefault));
}

void TSettingsPage::EditArrowKey(int n)
{
    const std::string caption = Str(n == kDownArrowKey ? kStrDownArrowKey : kStrUpArrowKey);
    // The key is edited in place in arrowKeys_; the state text is then refreshed from it, and the
    // page is marked changed.
    PVneweditfkeyDlg::RunStandaloneModal(sheet_, arrowKeys_.Key(n), caption, &StateEdit(n));
    ShowArrowKeyState(n);
    Changed();
}

void TSettingsPage::ShowTextPanelForm()
{
    for (int id : kGraphicOnlyControls)
        Hide(id);
    // The controls left on a text panel are centred as one group.
    CenterControlGroup(*this, kTextPanelGroup);
}

void TSettingsPage::Hide(int id)
{
    // Ids without a child are ignored.
    if (TWindow* control = ChildWithId(id))
        control->ShowWindow(SW_HIDE);
}

void TSettingsPage::EnableTimeout()
{
    const bool on = backlight_->GetCheck() == BST_CHECKED;
    // Both the timeout edit and the timeout list are switched, since either one may be the hidden
    // one.
    for (int id : {IDC_SET_TIMEOUT, IDC_SET_TIMEOUT_LIST, IDC_SET_TIMEOUT_UPDOWN, IDC_SET_TIMEOUT_LABEL}) {
        if (TWindow* control = ChildWithId(id))
            control->EnableWindow(on);
    }
}

// The timeout is greyed or freed before the change is recorded.
void TSettingsPage::CmBacklight()
{
    EnableTimeout();
    CmChanged();
}

void TSettingsPage::CmChanged()
{
    // Notifications that arrive during SetupWindow are dropped.
    if (!loading_)
        Changed();
}

bool TSettingsPage::PreProcessMsg(MSG& msg)
{
    // The tooltip sees the page's messages before normal processing, so it can show over the
    // timeout list.
    tooltip_->RelayEvent(msg);
    return TZKPropPage::PreProcessMsg(msg);
}

int TSettingsPage::Apply(TNotify& notify)
{
    // The arrow keys first: when they cannot be stored nothing of the page is.
    TIdCounter recipeUses;
    // Write fills recipeUses with the recipes the keys use, and returns nothing when the keys
    // cannot be stored; that check runs before any record is touched.
    const std::optional<std::vector<std::uint8_t>> arrowRecord = arrowKeys_.Write(recipeUses);
    if (!arrowRecord) {
        TApp::MessageBox(TApp::Current(), GetHandle(), Str(kStrArrowKeysTooLong), Str(kStrApplicationMessage),
                         MB_OK | MB_ICONEXCLAMATION);
        return PSNRET_INVALID;
    }

    // A start-up page not drawn yet is taken: the panel starts on it once
    // it is. One deleted while other records went to it is not: no page is
    // made under that number while they do.
    if (const int startup = startupPage_->GetValue(); startup > 0) {
        const std::vector<std::string> holders =
            Database().HoldersOfNumber(kTablePages, static_cast<std::uint32_t>(startup));
        if (!holders.empty()) {
            char text[4096];
            // The message is cut at 4096 bytes, and the format takes the page number twice.
            std::snprintf(text, sizeof text, Str(kStrStartupPageDeleted), startup, UseListText(holders).c_str(),
                          startup);
            TApp::MessageBox(TApp::Current(), GetHandle(), text, Str(kStrApplicationMessage),
                             MB_OK | MB_ICONEXCLAMATION);
            startupPage_->TakeBackRefused();
            return PSNRET_INVALID;
        }
    }
    // Stored one above the shown value, as the constructor's range implies.
    settings_[kSettingsContrast] = static_cast<std::uint8_t>(contrast_->GetValue() + 1);
    if (PanelModelOf(panelType_).HasFixedBacklight()) {
        // List index 0 stores 0 and any other index stores 60, and the backlight is always stored
        // on.
        settings_[kSettingsBacklightTimeout] = timeoutList_->GetSelIndex() == 0 ? 0 : kMaxTimeout;
        settings_[kSettingsBacklight] = kSwitchOn;
    } else {
        settings_[kSettingsBacklightTimeout] = static_cast<std::uint8_t>(timeout_->GetValue());
        settings_[kSettingsBacklight] = Switch(*backlight_, settings_[kSettingsBacklight]);
    }
    settings_[kSettingsAlarms] = Switch(*alarms_, settings_[kSettingsAlarms]);
    settings_[kSettingsPageChange] = Switch(*pageChange_, settings_[kSettingsPageChange]);
    settings2_[kSettings2ReturnToLastPage] = Switch(*returnToLast_, settings2_[kSettings2ReturnToLastPage]);
    PutLe16(&settings_[kSettingsStartupPage], static_cast<std::uint16_t>(startupPage_->GetValue()));
    settings2_[kSettings2NodeId] = static_cast<std::uint8_t>(nodeId_->GetValue());
    // A refused write (the database has said why) stops here: the sheet
    // stays open on this page with what it shows.
    if (!sheet_->SaveSettingsRecord() || !sheet_->SaveSettings2Record())
        return PSNRET_INVALID;

    // The print options of the record are the protocol sheet's, which may
    // have stored them since this sheet opened: only this page's two flags
    // go onto the record as it is now.
    OptionFlagsRecord stored;
    // The stored record is read over a copy of the page's flags. Only a successful read, which
    // returns 0, replaces them, so a failed read keeps the page's copy.
    std::memcpy(stored, optionFlags_, sizeof stored);
    if (ReadOptionFlagsRecord(stored) == 0)
        std::memcpy(optionFlags_, stored, sizeof stored);
    SetOptionFlag(optionFlags_, kOptionIgnoreFunctionKeys, ignoreFunctionKeys_->GetCheck() == BST_CHECKED);
    SetOptionFlag(optionFlags_, kOptionLatchAlarmLog, latchAlarmLog_->GetCheck() == BST_CHECKED);
    if (WriteOptionFlagsRecord(optionFlags_) != DF_OK)
        return PSNRET_INVALID;

    adatabase& db = Database();
    int arrowsStored = DF_OK;
    // An empty record means no keys are set; the stored record is deleted only when it has a
    // length.
    if (arrowRecord->empty()) {
        if (db.GetSystemRecordLength(kRecArrowKeys) != 0)
            arrowsStored = db.DeleteSystemRecord(kRecArrowKeys);
    } else {
        arrowsStored =
            db.PutSystemRecord(kRecArrowKeys, arrowRecord->data(), static_cast<std::uint16_t>(arrowRecord->size()));
    }
    // DF_NOT_FOUND from the delete is accepted as success.
    if (arrowsStored != DF_OK && arrowsStored != DF_NOT_FOUND)
        return PSNRET_INVALID;
    // Saved with the record and without it: an empty counter takes away the
    // uses of keys that are gone, so their recipe groups are free again. With
    // no counter file there are no uses to take away, and none is made for
    // nothing: an untouched OK on a new project writes nothing.
    // A refused count (the project has said why) refuses the sheet's whole
    // Apply: the keys would name groups whose uses are not counted.
    if ((!recipeUses.Empty() || FileExists(RecipeCounterPath())) && !recipeUses.Save(kArrowKeysCounterId))
        return PSNRET_INVALID;
    return TZKPropPage::Apply(notify);
}
