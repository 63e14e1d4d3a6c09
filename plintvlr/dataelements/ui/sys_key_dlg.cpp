/*
 * Edits the system function key sets: a sets dialog with a row of key buttons per set, and an
 * editor for one key of a set. The frame command opens a single PVSysKeyDlg, or brings the open
 * one forward. That dialog loads one SizeRectManager per set from its record and shows each key's
 * legend on its button. A click has the set edit that key. OK saves every set and has the active
 * page editor reload its function keys. FKeyEditDialog finds the open sets dialog through g_open
 * and keeps it disabled while it is open; when it closes, it enables it again, refreshes its
 * legends and brings it forward. A key the editor leaves unconfigured, or deletes, is removed from
 * the current set.
 */
#include "plintvlr/dataelements/ui/sys_key_dlg.h"

#include "plintvlr/base/message_box.h"
#include "plintvlr/base/shell_string_ids.h"
#include "plintvlr/base/str.h"
#include "plintvlr/dataelements/dataelements_string_ids.h"
#include "plintvlr/dataelements/efkey_elem.h"
#include "plintvlr/elements/active_page_editor.h"
#include "plintvlr/elements/element_sheets.h"
#include "plintvlr/elements/ui/dyn_fill_sheet.h"
#include "plintvlr/pageedit/size_rect_manager.h"
#include "plintvlr/shell/command_registry.h"
#include "plintvlr/shell/frame_commands.h"
#include "plintvlr/shell/main_frame.h"
#include "plintvlr/shell/mdi_client_win.h"
#include "plintvlr/shell/mdi_hosts.h"
#include "platform/ui/dialog_template.h"
#include "platform/ui/mdi_client.h"
#include "platform/ui/messages.h"
#include "platform/ui/window_api.h"

#include <algorithm>
#include <string>

namespace {

// Set in SetupWindow and cleared by CleanupWindow or the destructor. The command uses it to keep a
// single sets dialog open, and the key editors use it to reach the current set.
PVSysKeyDlg* g_open = nullptr;

// Indexed by set number, in the same order as the set records: the row titles here, and below the
// prefixes of the key editor's caption.
constexpr int kSetNames[kKeySetCount] = {kStrKeySetSystemWide, kStrKeySetGraphicTask, kStrKeySetAlarmTask,
                                         kStrKeySetOverviewTask};
constexpr int kKeyCaptions[kKeySetCount] = {kStrSystemWideKey, kStrGraphicTaskKey, kStrAlarmTaskKey,
                                            kStrOverviewTaskKey};
// The set whose keys the panel prints with (its keypad offers the printer key).
constexpr int kGraphicTaskSet = 1;

// The set records follow kFirstKeySet in set order: set 2 is record kFirstKeySet + 2.
std::uint32_t SetRecord(int set)
{
    return SizeRectManager::kFirstKeySet + static_cast<std::uint32_t>(set);
}

// The template is registered on demand, so a dialog built before RegisterSystemKeysDialog still
// finds it; that call also registers the key sheet and the command.
TResId SystemKeysTemplate()
{
    if (!FindDialogTemplate(IDD_SYSTEM_KEYS))
        RegisterSystemKeysDialog();
    return IDD_SYSTEM_KEYS;
}

void RegisterSystemKeysTemplate()
{
    // Each row: the set's title, then in its frame the keys as the panel
    // names them ("F1" ...) over the buttons that show their legends. Tab
    // stops at a row's first key and at the buttons below, the arrows go
    // between a row's keys, so OK is a few keys away from anywhere.
    constexpr int kRowPitch = 52;
    // Row n's top is 6 + n * 52. Its frame runs from top + 10 to top + 48, the names sit at top +
    // 20 and the buttons at top + 30. For n rows the height is n * 52 + 32, so the OK row at n *
    // 52 + 10 fits below the last frame.
    TDialogTemplate dialog{Str(kStrFunctionKeyCaption), 0, 0, 252, 14 + kKeySetCount * kRowPitch + 18,
                           WS_CHILD | WS_CAPTION, "MS Sans Serif", 8, {}};
    for (int set = 0; set < kKeySetCount; ++set) {
        const int top = 6 + set * kRowPitch;
        dialog.items.push_back(LText(Str(kSetNames[set]), IDC_KEY_SET_TITLE + set, 8, top, 120, 8));
        dialog.items.push_back(GroupBox("", IDC_KEY_SET_FRAME + set, 8, top + 10, 236, 38));
        // Names and buttons share columns 38 units apart and 34 wide, so key index 2 ("F3") sits
        // at x 90 above its button.
        for (int key = 0; key < kKeysPerSet; ++key) {
            const std::string name = "F" + std::to_string(key + 1);
            dialog.items.push_back(CText(name.c_str(), KeyNameId(set, key + 1), 14 + key * 38, top + 20, 34, 8,
                                         SS_NOPREFIX));
        }
        for (int key = 0; key < kKeysPerSet; ++key) {
            TDialogItem button = PushButton("", kKeySetFirstButton[set] + key, 14 + key * 38, top + 30, 34, 16,
                                            key == 0 ? WS_GROUP | WS_TABSTOP : 0);
            // The other keys lose WS_TABSTOP whatever style PushButton gave them, so Tab reaches a
            // row only at its first key.
            if (key != 0)
                button.style &= ~static_cast<DWORD>(WS_TABSTOP);
            dialog.items.push_back(button);
        }
    }
    const int buttons = 10 + kKeySetCount * kRowPitch;
    dialog.items.push_back(DefPushButton(Str(kStrKeySetOk), IDOK, 28, buttons, 50, 14, WS_GROUP | WS_TABSTOP));
    dialog.items.push_back(PushButton(Str(kStrKeySetCancel), IDCANCEL, 101, buttons, 50, 14, WS_TABSTOP));
    dialog.items.push_back(PushButton(Str(kStrKeySetHelp), IDHELP, 174, buttons, 50, 14, WS_TABSTOP));
    RegisterDialogTemplate(IDD_SYSTEM_KEYS, std::move(dialog));
}

}  // namespace

void RegisterSystemKeysDialog()
{
    RegisterSystemKeysTemplate();
    RegisterElementSheet(EFKeyElem::kKeySetSheetKind, [](SizeRect& element, TWindow* parent) {
        auto* dialog = new FKeyEditDialog(SheetClient(parent, GetActivePageEditor()), static_cast<EFKeyElem&>(element));
        dialog->Create();
    });
    // Only one sets dialog is open at a time: a second invocation raises the open dialog's host
    // instead of building another.
    RegisterFrameCommand(CM_SYSTEMKEYS, {[](MDIFrame& frame) {
        if (PVSysKeyDlg* open = PVSysKeyDlg::GetOpen()) {
            if (TWindow* host = open->GetHost())
                host->BringWindowToTop();
            return;
        }
        TMDIClientWin* client = frame.GetClient();
        auto* dialog = new PVSysKeyDlg(client);
        dialog->Create();
        // WM_MDIREFRESHMENU has the client rebuild its window menu now that the new host is there.
        if (client)
            client->SendMessage(WM_MDIREFRESHMENU);
    }, nullptr});
}

// ------------------------------------------------------------ PVSysKeyDlg

const TResponseTable PVSysKeyDlg::Responses{&TMDIDialog::Responses, {
    OnCommand<&PVSysKeyDlg::CmKeyButton<817>>(817), OnCommand<&PVSysKeyDlg::CmKeyButton<818>>(818),
    OnCommand<&PVSysKeyDlg::CmKeyButton<819>>(819), OnCommand<&PVSysKeyDlg::CmKeyButton<820>>(820),
    OnCommand<&PVSysKeyDlg::CmKeyButton<821>>(821), OnCommand<&PVSysKeyDlg::CmKeyButton<822>>(822),
    OnCommand<&PVSysKeyDlg::CmKeyButton<841>>(841), OnCommand<&PVSysKeyDlg::CmKeyButton<842>>(842),
    OnCommand<&PVSysKeyDlg::CmKeyButton<843>>(843), OnCommand<&PVSysKeyDlg::CmKeyButton<844>>(844),
    OnCommand<&PVSysKeyDlg::CmKeyButton<845>>(845), OnCommand<&PVSysKeyDlg::CmKeyButton<846>>(846),
    OnCommand<&PVSysKeyDlg::CmKeyButton<865>>(865), OnCommand<&PVSysKeyDlg::CmKeyButton<866>>(866),
    OnCommand<&PVSysKeyDlg::CmKeyButton<867>>(867), OnCommand<&PVSysKeyDlg::CmKeyButton<868>>(868),
    OnCommand<&PVSysKeyDlg::CmKeyButton<869>>(869), OnCommand<&PVSysKeyDlg::CmKeyButton<870>>(870),
    OnCommand<&PVSysKeyDlg::CmKeyButton<889>>(889), OnCommand<&PVSysKeyDlg::CmKeyButton<890>>(890),
    OnCommand<&PVSysKeyDlg::CmKeyButton<891>>(891), OnCommand<&PVSysKeyDlg::CmKeyButton<892>>(892),
    OnCommand<&PVSysKeyDlg::CmKeyButton<893>>(893), OnCommand<&PVSysKeyDlg::CmKeyButton<894>>(894),
    OnCommand<&PVSysKeyDlg::CmSetsOk>(IDOK),
}};

// keysPerSet is clamped to 0..kKeysPerSet, so the legend and click loops never reach past a set's
// block of button ids.
PVSysKeyDlg::PVSysKeyDlg(TMDIClient* client, int keysPerSet, TModule* module)
    : TMDIDialog(client, SystemKeysTemplate(), IDD_SYSTEM_KEYS, kSystemKeysHelp, kFunctionKeyIcon, false, module),
      keysPerSet_(std::clamp(keysPerSet, 0, kKeysPerSet))
{
    for (auto& set : sets_)
        set = std::make_unique<SizeRectManager>(client, false);
}

// Cleared only if it still points here, so a later dialog's entry is not wiped.
PVSysKeyDlg::~PVSysKeyDlg()
{
    if (g_open == this)
        g_open = nullptr;
}

PVSysKeyDlg* PVSysKeyDlg::GetOpen()
{
    return g_open;
}

// Every set loads its record in key-set mode before any legend is read from it.
void PVSysKeyDlg::SetupWindow()
{
    TMDIDialog::SetupWindow();
    g_open = this;
    for (int set = 0; set < kKeySetCount; ++set)
        sets_[set]->LoadPage(SizeRectManager::kKeySetMode, SetRecord(set));
    RefreshLegends();
}

void PVSysKeyDlg::CleanupWindow()
{
    if (g_open == this)
        g_open = nullptr;
    TMDIDialog::CleanupWindow();
}

// SetDlgItemText needs the controls, so nothing happens before the window exists. Key k of a set
// writes to button first + k - 1, and buttons past keysPerSet_ keep their text.
void PVSysKeyDlg::RefreshLegends()
{
    if (!IsWindow())
        return;
    for (int set = 0; set < kKeySetCount; ++set) {
        for (int key = 1; key <= keysPerSet_; ++key)
            SetDlgItemText(kKeySetFirstButton[set] + key - 1, sets_[set]->GetFunctionKeyLegend(key).c_str());
    }
}

// A set whose first button is 841 maps id 843 to key 3 (843 - 841 + 1). Ids outside every set's
// block are ignored.
void PVSysKeyDlg::KeyButton(int id)
{
    // The button that was clicked names the key, whether or not it took the
    // focus (a mnemonic or a script clicks without it).
    for (int set = 0; set < kKeySetCount; ++set) {
        const int first = kKeySetFirstButton[set];
        if (id >= first && id < first + keysPerSet_) {
            OpenKey(set, id - first + 1);
            return;
        }
    }
}

// The set becomes current before the edit starts, because a key editor opened by it reads
// GetCurrentSet for its keypad, caption and set.
void PVSysKeyDlg::OpenKey(int set, int key)
{
    if (set < 0 || set >= kKeySetCount)
        return;
    currentSet_ = set;
    sets_[set]->EditFunctionKey(key, true);
}

// Each set is marked modified before SavePage, so every set is saved as changed even when none of
// its keys was edited. No field check runs here.
void PVSysKeyDlg::CmSetsOk()
{
    for (int set = 0; set < kKeySetCount; ++set) {
        sets_[set]->SetModified();
        sets_[set]->SavePage(SizeRectManager::kKeySetMode, SetRecord(set));
    }
    if (ActivePageEditor* editor = GetActivePageEditor())
        editor->ReloadFunctionKeys();
    CloseWindow(IDOK);
}

// ------------------------------------------------------------ FKeyEditDialog

const TResponseTable FKeyEditDialog::Responses{&PVneweditfkeyDlg::Responses, {
    OnCommand<&FKeyEditDialog::CmSetKeyOk>(IDC_OP_OK),
    OnCommand<&FKeyEditDialog::CmCancel>(IDCANCEL),
    OnCommand<&FKeyEditDialog::CmSetKeyDelete>(IDC_KEY_DELETE),
}};

// The printer key is offered only when the sets dialog is open on the graphic task set. holdsSets_
// records that this editor disabled the sets dialog, so only this editor enables it again.
FKeyEditDialog::FKeyEditDialog(TMDIClient* client, EFKeyElem& key, TModule* module)
    : PVneweditfkeyDlg(client, key, false, {}, nullptr, true, nullptr, module)
{
    PVSysKeyDlg* sets = PVSysKeyDlg::GetOpen();
    SetKeypadExcludesPrinter(!sets || sets->GetCurrentSet() != kGraphicTaskSet);
    if (sets) {
        sets->EnableWindow(false);
        holdsSets_ = true;
    }
}

FKeyEditDialog::~FKeyEditDialog()
{
    // ReleaseSets runs from both CleanupWindow and here; holdsSets_ makes the second call do
    // nothing.
    ReleaseSets();
}

void FKeyEditDialog::CleanupWindow()
{
    ReleaseSets();
    PVneweditfkeyDlg::CleanupWindow();
}

// The legends are refreshed because the edited key's legend may have changed.
void FKeyEditDialog::ReleaseSets()
{
    if (!holdsSets_)
        return;
    holdsSets_ = false;
    if (PVSysKeyDlg* sets = PVSysKeyDlg::GetOpen()) {
        sets->EnableWindow(true);
        sets->RefreshLegends();
        if (TWindow* host = sets->GetHost())
            host->BringWindowToTop();
    }
}

// Looked up on each call: null once the sets dialog has closed, and then no set is touched.
SizeRectManager* FKeyEditDialog::Set() const
{
    PVSysKeyDlg* sets = PVSysKeyDlg::GetOpen();
    return sets ? &sets->GetSet(sets->GetCurrentSet()) : nullptr;
}

// The caption is the current set's key caption, ": " and the key number, for example ": 3" after
// the prefix for key 3. Set 0's caption is used when no sets dialog is open.
void FKeyEditDialog::SetupWindow()
{
    PVneweditfkeyDlg::SetupWindow();
    const PVSysKeyDlg* sets = PVSysKeyDlg::GetOpen();
    const int set = sets ? sets->GetCurrentSet() : 0;
    const std::string caption = std::string(Str(kKeyCaptions[set])) + ": " + std::to_string(GetKey()->GetKeyNumber());
    SetCaption(caption.c_str());
    if (TWindow* host = GetHost())
        host->SetWindowText(caption.c_str());
}

// LetGoOfKey comes before RemoveFunctionKey, so the dialog no longer holds the key when the set
// removes it. The current key is cleared on every close that has a set.
void FKeyEditDialog::Finish(int code)
{
    if (SizeRectManager* set = Set()) {
        // A key the set would not store leaves the set's list with the
        // dialog, which lets go of it first.
        if (EFKeyElem* key = GetKey(); key && !key->IsConfigured()) {
            const int number = key->GetKeyNumber();
            LetGoOfKey();
            set->RemoveFunctionKey(number);
        }
        set->ClearCurrentKey();
    }
    EndDialog(code);
}

void FKeyEditDialog::CmSetKeyOk()
{
    // A false StoreOperation keeps the dialog open with the key unchanged.
    if (StoreOperation())
        Finish(IDOK);
}

void FKeyEditDialog::CmCancel()
{
    // The operation is put back as it was at opening, and an unconfigured key is still removed by
    // Finish.
    RestoreOperation();
    Finish(IDCANCEL);
}

void FKeyEditDialog::CmSetKeyDelete()
{
    if (AppMessageBox(GetHandle(), Str(kStrKeyRemoveQuestion), Str(kStrApplicationMessage),
                      MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;
    SizeRectManager* set = Set();
    // The key number is read before the dialog lets go of the key. IDABORT tells a delete apart
    // from OK and Cancel.
    const int number = GetKey()->GetKeyNumber();
    LetGoOfKey();
    if (set)
        set->RemoveFunctionKey(number);
    if (set)
        set->ClearCurrentKey();
    EndDialog(IDABORT);
}
