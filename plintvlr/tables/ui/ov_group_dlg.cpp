/*
 * Registers the overview group editor and runs it. Registration adds the editor's icon, its window
 * factory and its record commands. The dialog template is built in code with five or ten tag
 * slots. Each move to another group passes through ShowGroup, which calls SettleEdits to ask about
 * unsaved edits and then calls Display. Display loads the fields, sets the project's current
 * overview group and tells the browser. modified_ is set by name edits, tag picks and Clear, and
 * cleared by Display and by a successful SaveGroup. The editor and the browser find each other
 * through OvEditorWindow and OvBrowserWindow, and the editor reports the shown group with
 * WM_OVGROUPSHOWN.
 */
#include "plintvlr/tables/ui/ov_group_dlg.h"

#include "platform/base/embedded_file.h"
#include "platform/ui/command_enabler.h"
#include "platform/ui/controls/button.h"
#include "platform/ui/controls/edit.h"
#include "platform/ui/dialog_template.h"
#include "platform/ui/messages.h"
#include "platform/ui/resources.h"
#include "platform/ui/styles.h"
#include "platform/ui/window_api.h"
#include "plintvlr/base/app.h"
#include "plintvlr/base/str.h"
#include "plintvlr/db/adatabase.h"
#include "plintvlr/db/ov_class.h"
#include "plintvlr/db/qs_globals.h"
#include "plintvlr/db/tag_names.h"
#include "plintvlr/elements/ui/tag_combo_box.h"
#include "plintvlr/shell/command_registry.h"
#include "plintvlr/shell/controls/num_edit.h"
#include "plintvlr/shell/frame_commands.h"
#include "plintvlr/shell/mdi_client_win.h"
#include "plintvlr/shell/mdi_hosts.h"
#include "plintvlr/tables/ui/ov_group_links.h"
#include "plintvlr/tables/ui/ov_group_string_ids.h"
#include "plintvlr/tables/ui/ovwpick_dlg.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <string>

// The embedded files that are searched for the editor's icon picture.
std::span<const EmbeddedFile> OverviewGroupPictureFiles();

namespace {

// Dialog units: the top of the first tag slot's row, and the step from one slot row to the next.
constexpr int kFirstSlotY = 47;
constexpr int kSlotStep = 16;

// Builds the editor's dialog in code: number and name fields on top, then one row per slot holding
// a sorted drop-down combo and its Clear button, with OK, Cancel and Help down the right. Only the
// first `slots` ids of kOvSlotCombos and kOvSlotClears get controls, so slots must not exceed
// kOvSlotCount.
void RegisterEditorTemplate(int resourceId, int slots)
{
    // The height is the last slot row's top plus 13, the height of its Clear button, plus 7. For
    // 10 slots this is 47 + 9*16 + 13 + 7 = 211; for 5 slots it is 131.
    const int height = kFirstSlotY + (slots - 1) * kSlotStep + 13 + 7;
    std::vector<TDialogItem> items = {
        LText(Str(kStrOvGroupNumber), IDC_OVGROUP_NUMBER_LABEL, 7, 7, 50, 8),
        EditText(IDC_OVGROUP_NUMBER, 7, 17, 40, 12, ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP),
        LText(Str(kStrOvGroupName), IDC_OVGROUP_NAME_LABEL, 62, 7, 95, 8),
        EditText(IDC_OVGROUP_NAME, 62, 17, 95, 12, ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP),
        LText(Str(kStrOvTagList), IDC_OVGROUP_TAGS_LABEL, 7, 36, 100, 8),
    };
    for (int slot = 0; slot < slots; ++slot) {
        const int y = kFirstSlotY + slot * kSlotStep;
        const auto i = static_cast<std::size_t>(slot);
        items.push_back(ComboBox(kOvSlotCombos[i], 7, y, 112, 120,
                                 CBS_DROPDOWNLIST | CBS_SORT | WS_VSCROLL | WS_TABSTOP));
        items.push_back(PushButton(Str(kStrOvClear), kOvSlotClears[i], 123, y, 34, 13, WS_TABSTOP));
    }
    items.push_back(DefPushButton(Str(kStrOvOk), IDOK, 164, 7, 43, 14, WS_TABSTOP));
    items.push_back(PushButton(Str(kStrOvCancel), IDCANCEL, 164, 24, 43, 14, WS_TABSTOP));
    items.push_back(PushButton(Str(kStrOvHelp), IDHELP, 164, 41, 43, 14, WS_TABSTOP));
    // Registered under resourceId, so the constructor builds it only the first time that template
    // is asked for.
    RegisterDialogTemplate(resourceId, {Str(kStrOvEditorCaption), 0, 0, 214, height, WS_CHILD | WS_CAPTION,
                                        "MS Sans Serif", 8, std::move(items)});
}

adatabase& Database()
{
    return _QSglobals.GetDatabase();
}

// The order of a sorted combo box's entries: by name, letters without case.
int CompareNames(const std::string& a, const std::string& b)
{
    const std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        const int x = std::tolower(static_cast<unsigned char>(a[i]));
        const int y = std::tolower(static_cast<unsigned char>(b[i]));
        if (x != y)
            return x < y ? -1 : 1;
    }
    // When the names match up to the shorter length, the shorter one sorts first, so "ab" comes
    // before "abc".
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

// Selects the slot's tag, as FindCurrent does, without walking the whole
// list: stepping through groups must not cost more on a project of many
// tags. The tag's name is looked up in the sorted list; only when that
// finds nothing (a name the list orders otherwise) is the list walked.
void SelectBoundTag(TTagComboBox& combo)
{
    const int reference = combo.GetBoundTag();
    std::string name;
    // A reference outside 1..65535, or one with no name, cannot be searched by name, so the full
    // walk decides.
    if (reference <= 0 || reference > 0xFFFF || !GetTagName(static_cast<std::uint16_t>(reference), name)) {
        combo.FindCurrent();
        return;
    }
    // A lower-bound binary search that ends at the first entry not ordered before the name. For
    // example, entries "A", "B", "B", "C" and the name "b" give low = 1.
    int low = 0;
    int high = combo.GetCount();
    while (low < high) {
        const int mid = (low + high) / 2;
        if (CompareNames(combo.GetString(mid), name) < 0)
            low = mid + 1;
        else
            high = mid;
    }
    // Several tags may share a name. Each entry with an equal name is checked for the bound
    // reference in its item data, and the first match is selected.
    for (int i = low; i < combo.GetCount() && CompareNames(combo.GetString(i), name) == 0; ++i) {
        if (static_cast<int>(combo.GetItemData(i)) == reference) {
            combo.SetSelIndex(i);
            return;
        }
    }
    combo.FindCurrent();
}

// Shows the text under the Not Saved caption and returns the button that was pressed.
int Tell(HWND owner, const char* text, UINT flags)
{
    return TApp::MessageBox(nullptr, owner, text, Str(kStrOvNotSaved), flags);
}

}  // namespace

// ------------------------------------------------------------ registration

void RegisterOverviewGroupEditor()
{
    // The icon is registered only when its picture file is embedded; the editor itself is
    // registered either way.
    if (const EmbeddedFile* icon = FindEmbeddedFile(OverviewGroupPictureFiles(), "browseog.xpm"))
        RegisterIconResource(TResId(kOvGroupIcon), icon->data, icon->size);
    // The factory creates the editor on the requested template. A window whose Create fails is
    // deleted, and an empty window pair is returned.
    RegisterEditorFactory(TEditorKind::OverviewGroups, [](TMDIClientWin& client, const TEditorRequest& request) {
        auto* editor = new TOVGroupDlg(&client, request.resourceId);
        if (!editor->Create()) {
            delete editor;
            return TEditorWindows{};
        }
        return TEditorWindows{editor, editor->GetHost()};
    });
    // Each record command that the Responses table handles is registered as a window command.
    for (UINT id : {CM_NEWRECORD, CM_SAVERECORD, CM_DELETERECORD, CM_PREVIOUSRECORD, CM_NEXTRECORD, CM_BROWSER})
        RegisterWindowCommand(id);
    RegisterOverviewBrowserCommands();
}

// ------------------------------------------------------------ the dialog

const TResponseTable TOVGroupDlg::Responses{&TMDIDialog::Responses, {
    OnCommand<&TOVGroupDlg::CmNewRecord>(CM_NEWRECORD),
    OnCommand<&TOVGroupDlg::CmSaveRecord>(CM_SAVERECORD),
    OnCommandEnable<&TOVGroupDlg::CeSaveRecord>(CM_SAVERECORD),
    OnCommand<&TOVGroupDlg::CmDeleteRecord>(CM_DELETERECORD),
    OnCommand<&TOVGroupDlg::CmPreviousRecord>(CM_PREVIOUSRECORD),
    OnCommand<&TOVGroupDlg::CmNextRecord>(CM_NEXTRECORD),
    OnCommand<&TOVGroupDlg::CmBrowser>(CM_BROWSER),
    OnCommand<&TOVGroupDlg::CmHelpButton>(IDHELP),
    OnCommand<&TOVGroupDlg::CmClear>(kOvSlotClears[0]),
    OnCommand<&TOVGroupDlg::CmClear>(kOvSlotClears[1]),
    OnCommand<&TOVGroupDlg::CmClear>(kOvSlotClears[2]),
    OnCommand<&TOVGroupDlg::CmClear>(kOvSlotClears[3]),
    OnCommand<&TOVGroupDlg::CmClear>(kOvSlotClears[4]),
    OnCommand<&TOVGroupDlg::CmClear>(kOvSlotClears[5]),
    OnCommand<&TOVGroupDlg::CmClear>(kOvSlotClears[6]),
    OnCommand<&TOVGroupDlg::CmClear>(kOvSlotClears[7]),
    OnCommand<&TOVGroupDlg::CmClear>(kOvSlotClears[8]),
    OnCommand<&TOVGroupDlg::CmClear>(kOvSlotClears[9]),
    OnNotify<&TOVGroupDlg::EnNameChange>(IDC_OVGROUP_NAME, EN_CHANGE),
    OnMessage<&TOVGroupDlg::EvTagChanged>(kTagChosenMessage),
    OnMessage<&TOVGroupDlg::EvGotoGroup>(WM_OVGOTOGROUP),
}};

// Any template id other than IDD_OVGROUP_TEN_SLOTS gives five slots. Combos and Clear buttons are
// made only for those slots, so the entries of combos_ and clears_ past slotCount_ stay null.
// Every loop in this class stops at slotCount_ for that reason.
TOVGroupDlg::TOVGroupDlg(TMDIClient* client, int resourceId, TModule* module)
    : TMDIDialog(client, resourceId, kOvGroupPositionId, kOvGroupHelpContext, TResId(kOvGroupIcon), false, module),
      client_(client),
      number_(new TNumEdit(this, IDC_OVGROUP_NUMBER)),
      name_(new TEdit(this, IDC_OVGROUP_NAME, kNameLimit)),
      slotCount_(resourceId == IDD_OVGROUP_TEN_SLOTS ? kOvSlotCount : 5)
{
    // The template is built in code on first use; later constructions find it already registered.
    if (!FindDialogTemplate(resourceId))
        RegisterEditorTemplate(resourceId, slotCount_);
    number_->SetRange(100, 0);
    for (int slot = 0; slot < slotCount_; ++slot) {
        const auto i = static_cast<std::size_t>(slot);
        // Each combo gets the address of its members_ entry. SaveGroup and EnableClear then read
        // the slot's tag reference from that entry.
        combos_[i] = new TTagComboBox(this, kOvSlotCombos[i], &members_[i], TTagComboBox::kBothKinds);
        clears_[i] = new TButton(this, kOvSlotClears[i]);
    }
}

TOVGroupDlg::~TOVGroupDlg()
{
    // Here, so that this class's CleanupWindow runs.
    if (IsWindow())
        Destroy(IDCANCEL);
}

void TOVGroupDlg::SetupWindow()
{
    TMDIDialog::SetupWindow();
    // Published so that the browser can send WM_OVGOTOGROUP to this window.
    OvEditorWindow = GetHandle();
    const OvList& list = GetOvList();
    // Opens on the project's current overview group. If that number has no group, it falls back to
    // the forward neighbour of number 0. A null result there shows a new group through ShowGroup.
    const ovClass* group = list.Find(static_cast<std::uint16_t>(_QSglobals.GetCurrentOverviewGroup()));
    if (!group)
        group = list.GetNeighbour(true, 0);
    ShowGroup(group);
}

void TOVGroupDlg::CleanupWindow()
{
    // The browser goes with the editor.
    if (OvBrowserWindow)
        ::SendMessage(OvBrowserWindow, WM_CLOSE);
    // Cleared only while it still names this window, so the handle of another editor is not lost.
    if (OvEditorWindow == GetHandle())
        OvEditorWindow = nullptr;
    TMDIDialog::CleanupWindow();
}

int TOVGroupDlg::GetSlotTag(int slot) const
{
    // A slot out of range reads as empty (0), for example slot 7 on a five-slot editor.
    return slot >= 0 && slot < slotCount_ ? members_[static_cast<std::size_t>(slot)] : 0;
}

int TOVGroupDlg::GetShownNumber() const
{
    return number_->GetValue();
}

void TOVGroupDlg::TellBrowser(int number, bool refill) const
{
    // The message is sent, not posted, so the browser has already updated its selection or list
    // when this returns.
    if (OvBrowserWindow)
        ::SendMessage(OvBrowserWindow, WM_OVGROUPSHOWN, static_cast<WPARAM>(number), refill ? 1 : 0);
}

bool TOVGroupDlg::ShowGroup(const ovClass* group)
{
    // A null group skips the save question here, because ShowNewGroup asks it itself.
    if (!group) {
        ShowNewGroup();
        return true;
    }
    if (!SettleEdits())
        return false;
    Display(*group);
    return true;
}

bool TOVGroupDlg::SettleEdits()
{
    if (!modified_)
        return true;
    // Yes saves the edits. No lets the caller go on, and the next Display overwrites the edits.
    // Cancel stays on the shown group.
    const int answer = TApp::MessageBox(nullptr, GetHandle(), Str(kStrOvDoYouWantToSave), Str(kStrOvGroupChanged),
                                        MB_YESNOCANCEL | MB_ICONQUESTION);
    // A group that could not be stored stays, as with Cancel.
    if (answer == IDCANCEL || (answer == IDYES && !SaveGroup())) {
        // The browser's selection may already have moved to the group that was asked for, so it is
        // set back to the group still shown.
        TellBrowser(GetShownNumber(), false);
        return false;
    }
    return true;
}

// Overwrites the members_ entry and the selection of every active slot. modified_ is cleared last,
// because setting the name text raises EN_CHANGE, which sets modified_ again.
void TOVGroupDlg::Display(const ovClass& group)
{
    number_->SetValue(group.GetNumber());
    name_->SetText(group.GetName().c_str());
    for (int slot = 0; slot < slotCount_; ++slot) {
        const auto i = static_cast<std::size_t>(slot);
        members_[i] = group.GetMember(slot);
        // A member that names no tag shows an empty slot.
        SelectBoundTag(*combos_[i]);
        EnableClear(slot);
    }
    _QSglobals.SetCurrentOverviewGroup(group.GetNumber());
    TellBrowser(group.GetNumber(), false);
    modified_ = false;
}

void TOVGroupDlg::ShowNewGroup()
{
    // The number is taken once the shown group's edits are settled: saving
    // them may take the lowest free number itself.
    if (!SettleEdits())
        return;
    // A result of 0 means no number is free, and the shown group stays.
    const int number = GetOvList().NextFreeNumber(Database());
    if (number == 0)
        return;
    // A new group is named first: what is typed next is its name, not a
    // tag picked in the slot that had the focus.
    Display(ovClass(static_cast<std::uint16_t>(number)));
    FocusControl(name_);
}

bool TOVGroupDlg::SaveGroup()
{
    // A number typed out of range is refused with the field's own message.
    if (!number_->IsValid(true))
        return false;
    const int number = number_->GetValue();
    // The group is built fresh from the fields, so the stored group takes exactly the shown name
    // and slots.
    ovClass group(static_cast<std::uint16_t>(number));
    group.SetName(name_->GetText());
    bool hasTag = false;
    for (int slot = 0; slot < slotCount_; ++slot) {
        const int member = members_[static_cast<std::size_t>(slot)];
        group.SetMember(slot, static_cast<std::uint16_t>(member));
        // One non-empty slot is enough, for example a group whose only tag is in slot 4.
        hasTag = hasTag || member != 0;
    }
    if (number == 0 || !hasTag) {
        // Said only for the engineer's own edits: an untouched empty group
        // is passed over without a word.
        if (modified_) {
            char text[256];
            if (number == 0)
                std::snprintf(text, sizeof text, Str(kStrOvNumberRange), number_->GetMaximum());
            else
                std::snprintf(text, sizeof text, "%s", Str(kStrOvNeedsATag));
            Tell(GetHandle(), text, MB_OK | MB_ICONEXCLAMATION);
        }
        return false;
    }
    // A nonzero result means the list did not store the group. modified_ stays set, so the edits
    // are kept.
    if (GetOvList().Update(Database(), group) != 0)
        return false;
    // Refill is requested because the browser's list must show the new or renamed line.
    TellBrowser(number, true);
    modified_ = false;
    return true;
}

void TOVGroupDlg::Save()
{
    // Save All leaves an unedited group alone, even one that was never stored.
    if (modified_)
        SaveGroup();
}

// The editor still closes when the shown group is unedited and, having no tag or no number, is not
// stored. In that case SaveGroup returns false without a message and modified_ is false.
void TOVGroupDlg::CmOk()
{
    if (!CanClose())
        return;
    // Edits that could not be stored keep the editor open.
    if (!SaveGroup() && modified_)
        return;
    Destroy(IDOK);
}

void TOVGroupDlg::CmNewRecord()
{
    ShowNewGroup();
}

void TOVGroupDlg::CmSaveRecord()
{
    SaveGroup();
}

void TOVGroupDlg::CeSaveRecord(TCommandEnabler& enabler)
{
    // Save Record is enabled only while the shown group has unsaved edits.
    enabler.Enable(modified_);
}

void TOVGroupDlg::CmDeleteRecord()
{
    if (TApp::MessageBox(nullptr, GetHandle(), Str(kStrOvAreYouSureDelete), Str(kStrOvDeleteGroup),
                         MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;
    const int number = GetShownNumber();
    OvList& list = GetOvList();
    // The neighbour is looked up before the removal, because it is the group shown next.
    const ovClass* next = list.GetNeighbour(true, static_cast<std::uint16_t>(number));
    // Nothing is deleted when the shown number is not a stored group, for example a new group that
    // was never saved.
    if (!next || !list.Contains(static_cast<std::uint16_t>(number)))
        return;
    // The neighbour is copied before the group leaves the list: it may be
    // that group itself.
    const ovClass following = *next;
    if (!list.Remove(Database(), static_cast<std::uint16_t>(number)))
        return;
    // The deleted group's edits went with it: the next group is shown
    // without asking to save them, which would store the group again.
    modified_ = false;
    // When the neighbour was the deleted group itself, a new group is shown in its place.
    if (following.GetNumber() == number)
        ShowNewGroup();
    else
        ShowGroup(&following);
    // The refill comes last, so the list drops the deleted line and selects the group now shown.
    TellBrowser(GetShownNumber(), true);
}

void TOVGroupDlg::GotoNeighbour(bool forward)
{
    // A null neighbour makes ShowGroup show a new group.
    ShowGroup(GetOvList().GetNeighbour(forward, static_cast<std::uint16_t>(GetShownNumber())));
}

void TOVGroupDlg::CmPreviousRecord()
{
    GotoNeighbour(false);
}

void TOVGroupDlg::CmNextRecord()
{
    GotoNeighbour(true);
}

void TOVGroupDlg::CmBrowser()
{
    OpenOverviewBrowser(client_);
}

void TOVGroupDlg::CmHelpButton()
{
    CmHelp();
}

LRESULT TOVGroupDlg::EvGotoGroup(WPARAM wParam, LPARAM force)
{
    const int number = static_cast<int>(wParam);
    // A number outside 1..65535 is ignored but still answered with 1.
    if (number < 1 || number > 0xFFFF)
        return 1;
    if (const ovClass* group = GetOvList().Find(static_cast<std::uint16_t>(number))) {
        // Without force, the group already shown is not shown again, so its unsaved edits are
        // neither questioned nor lost.
        if (force != 0 || number != GetShownNumber())
            ShowGroup(group);
    } else {
        // A number with no stored group opens as a new group under that number, after the usual
        // save question.
        const ovClass fresh(static_cast<std::uint16_t>(number));
        ShowGroup(&fresh);
    }
    return 1;
}

void TOVGroupDlg::EnableClear(int slot)
{
    // Clear is enabled only for a slot that holds a tag.
    clears_[static_cast<std::size_t>(slot)]->EnableWindow(members_[static_cast<std::size_t>(slot)] != 0);
}

void TOVGroupDlg::ClearSlot(int slot)
{
    const auto i = static_cast<std::size_t>(slot);
    combos_[i]->ClearList();
    members_[i] = 0;
    EnableClear(slot);
    // Focus moves to the emptied slot's combo, because its Clear button has just been disabled.
    combos_[i]->SetFocus();
    modified_ = true;
}

// Every Clear id is routed here, and the id picks the slot. Ids of slots that this template lacks
// match no slot and do nothing.
void TOVGroupDlg::CmClear(UINT command)
{
    const int id = LOWORD(command);
    for (int slot = 0; slot < slotCount_; ++slot) {
        if (kOvSlotClears[static_cast<std::size_t>(slot)] == id)
            ClearSlot(slot);
    }
}

LRESULT TOVGroupDlg::EvTagChanged(WPARAM control, LPARAM)
{
    for (int slot = 0; slot < slotCount_; ++slot) {
        // Only the id of an active slot's combo counts; any other control id changes nothing.
        if (kOvSlotCombos[static_cast<std::size_t>(slot)] == static_cast<int>(control)) {
            EnableClear(slot);
            modified_ = true;
        }
    }
    return 0;
}

void TOVGroupDlg::EnNameChange()
{
    // Any change to the name text marks the group edited, including text set by Display, which
    // clears the flag afterwards.
    modified_ = true;
}
