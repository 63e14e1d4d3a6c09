/*
 * The Recipe Group Editor: it registers its in-memory dialog template, button pictures, factory
 * and record commands, and runs the dialog over the program's TRecipeArray. The name box chooses
 * the group, the configured list offers the project's recipe tags, and the group list holds the
 * shown group's tags, with each tag id in the item data. configuredTags_ mirrors the configured
 * list entry for entry, so both are changed together. Saves, deletes and undos change the array
 * and the database record as one step. filling_ keeps the editor's own changes to the name box
 * from counting as edits, while changed_ and shownName_ describe the group being edited.
 */
#include "plintvlr/tables/ui/recipe_group_dlg.h"

#include "platform/base/embedded_file.h"
#include "platform/ui/command_enabler.h"
#include "platform/ui/controls/combo_box.h"
#include "platform/ui/controls/list_box.h"
#include "platform/ui/dialog_template.h"
#include "platform/ui/messages.h"
#include "platform/ui/resources.h"
#include "platform/ui/styles.h"
#include "plintvlr/base/app.h"
#include "plintvlr/base/str.h"
#include "plintvlr/db/adatabase.h"
#include "plintvlr/db/atag.h"
#include "plintvlr/db/atag_registry.h"
#include "plintvlr/db/dtag.h"
#include "plintvlr/db/dtag_registry.h"
#include "plintvlr/db/project_uses.h"
#include "plintvlr/db/qs_globals.h"
#include "plintvlr/dataelements/ui/operation_dlg.h"
#include "plintvlr/db/tag_names.h"
#include "plintvlr/db/tag_registry.h"
#include "plintvlr/shell/command_registry.h"
#include "plintvlr/shell/controls/pict_button.h"
#include "plintvlr/shell/frame_commands.h"
#include "plintvlr/shell/mdi_client_win.h"
#include "plintvlr/shell/mdi_hosts.h"
#include "plintvlr/tables/recipe_editor_window.h"
#include "plintvlr/tables/ui/recipe_group_string_ids.h"
#include "plintvlr/tables/ui/recipe_op_dlg.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <span>
#include <vector>

// The embedded files that RegisterPicture searches by file name.
std::span<const EmbeddedFile> RecipeGroupPictureFiles();

namespace {

// Marks a digital tag in a configured entry's id and in the item data, so analog and digital ids
// can share one number space. For example, digital id 5 is kept as 0x8005 and analog id 5 stays 5.
constexpr std::uintptr_t kDigitalBit = 0x8000;

// Runs only when the constructor finds no template registered. The lists notify and allow extended
// selection, so selection changes reach UpdateButtons and several tags can move at once. Add and
// Remove have no text because they show pictures.
void RegisterEditorTemplate()
{
    constexpr DWORD tab = WS_TABSTOP;
    constexpr DWORD list = LBS_NOTIFY | LBS_EXTENDEDSEL | WS_VSCROLL | WS_BORDER | tab;
    RegisterDialogTemplate(IDD_RECIPE_GROUPS, {Str(kStrRgEditorCaption), 0, 0, 292, 168, WS_CHILD | WS_CAPTION,
        "MS Sans Serif", 8, {
        LText(Str(kStrRgGroupName), IDC_RG_NAME_LABEL, 7, 7, 110, 8),
        ComboBox(IDC_RG_NAME, 7, 17, 110, 100, CBS_DROPDOWN | CBS_SORT | CBS_AUTOHSCROLL | WS_VSCROLL | tab),
        LText(Str(kStrRgConfiguredTags), IDC_RG_CONFIGURED_LABEL, 7, 37, 110, 8),
        ListBox(IDC_RG_CONFIGURED, 7, 47, 110, 114, list),
        PushButton("", IDC_RG_ADD, 123, 80, 16, 14, tab),
        PushButton("", IDC_RG_REMOVE, 123, 100, 16, 14, tab),
        LText(Str(kStrRgGroupTags), IDC_RG_GROUP_TAGS_LABEL, 145, 37, 90, 8),
        ListBox(IDC_RG_GROUP_TAGS, 145, 47, 90, 114, list),
        DefPushButton(Str(kStrRgOk), IDOK, 242, 7, 43, 14, tab),
        PushButton(Str(kStrRgCancel), IDCANCEL, 242, 24, 43, 14, tab),
        PushButton(Str(kStrRgHelp), IDHELP, 242, 41, 43, 14, tab),
    }});
}

adatabase& Database()
{
    return _QSglobals.GetDatabase();
}

// Every name of a registry with its id, in the registry's own order.
template <class Visit>
void WalkRegistry(tagregistry* registry, Visit visit)
{
    // A missing registry contributes no names.
    if (!registry)
        return;
    std::string name;
    std::uint32_t id = 0;
    // The iteration is set before every walk. Next then hands out one name and id each time until
    // it returns false.
    registry->SetIteration(1, 0);
    while (registry->Next(name, id, kWalkForward))
        visit(name, id);
}

// Exact match by linear scan. Returns -1 when no line matches, and also when from is at or beyond
// the count.
int FindName(const TListBox& list, const std::string& name, int from = 0)
{
    for (int i = from; i < list.GetCount(); ++i) {
        if (list.GetString(i) == name)
            return i;
    }
    return -1;
}

std::vector<int> SelectedItems(const TListBox& list)
{
    // The count is clamped at 0 so that a negative count cannot become a huge size. The vector is
    // then shrunk to the number of indexes GetSelIndexes actually wrote.
    std::vector<int> items(static_cast<std::size_t>(std::max(list.GetSelCount(), 0)));
    if (!items.empty())
        items.resize(static_cast<std::size_t>(list.GetSelIndexes(items.data(), static_cast<int>(items.size()))));
    return items;
}

void RegisterPicture(const char* file, TResId id, bool icon)
{
    const EmbeddedFile* picture = FindEmbeddedFile(RecipeGroupPictureFiles(), file);
    // A file that is not found registers nothing.
    if (!picture)
        return;
    if (icon)
        RegisterIconResource(id, picture->data, picture->size);
    else
        RegisterBitmapResource(id, picture->data, picture->size);
}

}  // namespace

// ------------------------------------------------------------ registration

void RegisterRecipeGroupEditor()
{
    RegisterRecipeUseCollector();
    RegisterPicture("recipe.xpm", TResId(kRecipeGroupIcon), true);
    RegisterPicture("smnext.xpm", TResId("SMNEXT"), false);
    RegisterPicture("smnextd.xpm", TResId("SMNEXTD"), false);
    RegisterPicture("smprev.xpm", TResId("SMPREV"), false);
    RegisterPicture("smprevd.xpm", TResId("SMPREVD"), false);
    RegisterPicture("rowsup.xpm", TResId(11314), false);
    RegisterPicture("rowsupd.xpm", TResId(11315), false);
    RegisterPicture("rowsdown.xpm", TResId(11316), false);
    RegisterPicture("rowsdownd.xpm", TResId(11317), false);
    // "Configure Recipe" of the operation dialogs opens the recipe
    // operation dialog on the operation's recipe operation.
    SetRecipeOpDialogHook([](TMDIClient* client, TRecipeOp& operation, TWindow& opener) {
        // Without a client the hook does nothing.
        if (client)
            OpenRecipeOperationDialog(*client, operation, opener);
    });
    RegisterEditorFactory(TEditorKind::RecipeGroups, [](TMDIClientWin& client, const TEditorRequest&) {
        TRecipeArray* recipes = GetProjectRecipeList();
        // No project recipe list yields no windows. An editor whose Create fails is deleted and
        // also yields none.
        if (!recipes)
            return TEditorWindows{};
        auto* editor = new TRecipeGroupDlg(&client, *recipes);
        if (!editor->Create()) {
            delete editor;
            return TEditorWindows{};
        }
        return TEditorWindows{editor, editor->GetHost()};
    });
    for (UINT id : {CM_NEWRECORD, CM_SAVERECORD, CM_DELETERECORD, CM_UNDO})
        RegisterWindowCommand(id);
}

// ------------------------------------------------------------ the dialog

const TResponseTable TRecipeGroupDlg::Responses{&TMDIDialog::Responses, {
    OnCommand<&TRecipeGroupDlg::CmNewRecord>(CM_NEWRECORD),
    OnCommand<&TRecipeGroupDlg::CmSaveRecord>(CM_SAVERECORD),
    OnCommandEnable<&TRecipeGroupDlg::CeSaveRecord>(CM_SAVERECORD),
    OnCommand<&TRecipeGroupDlg::CmDeleteRecord>(CM_DELETERECORD),
    OnCommandEnable<&TRecipeGroupDlg::CeDeleteRecord>(CM_DELETERECORD),
    OnCommand<&TRecipeGroupDlg::CmUndo>(CM_UNDO),
    OnCommandEnable<&TRecipeGroupDlg::CeUndo>(CM_UNDO),
    OnCommand<&TRecipeGroupDlg::CmAdd>(IDC_RG_ADD),
    OnCommand<&TRecipeGroupDlg::CmRemove>(IDC_RG_REMOVE),
    OnCommand<&TRecipeGroupDlg::CmHelpButton>(IDHELP),
    OnNotify<&TRecipeGroupDlg::ConfiguredSelChange>(IDC_RG_CONFIGURED, LBN_SELCHANGE),
    OnNotify<&TRecipeGroupDlg::GroupTagsSelChange>(IDC_RG_GROUP_TAGS, LBN_SELCHANGE),
    OnNotify<&TRecipeGroupDlg::NameSelChange>(IDC_RG_NAME, CBN_SELCHANGE),
    OnNotify<&TRecipeGroupDlg::NameEditChange>(IDC_RG_NAME, CBN_EDITCHANGE),
    OnMessage<&TRecipeGroupDlg::EvTagsChanged>(kRecipeTagsChangedMessage),
}};

// The name box is limited to kNameLimit. The template is registered here the first time, before
// any window is created from it.
TRecipeGroupDlg::TRecipeGroupDlg(TMDIClient* client, TRecipeArray& recipes, TModule* module)
    : TMDIDialog(client, IDD_RECIPE_GROUPS, kRecipeGroupPositionId, kRecipeGroupHelpContext,
                 TResId(kRecipeGroupIcon), false, module),
      recipes_(recipes),
      name_(new TComboBox(this, IDC_RG_NAME, kNameLimit)),
      groupTags_(new TListBox(this, IDC_RG_GROUP_TAGS)),
      configured_(new TListBox(this, IDC_RG_CONFIGURED)),
      add_(new TPictButton(this, IDC_RG_ADD, TResId("SMNEXT"), TResId("SMNEXTD"))),
      remove_(new TPictButton(this, IDC_RG_REMOVE, TResId("SMPREV"), TResId("SMPREVD")))
{
    if (!FindDialogTemplate(IDD_RECIPE_GROUPS))
        RegisterEditorTemplate();
}

TRecipeGroupDlg::~TRecipeGroupDlg()
{
    // Here, so that this class's CleanupWindow runs.
    if (IsWindow())
        Destroy(IDCANCEL);
}

void TRecipeGroupDlg::SetupWindow()
{
    TMDIDialog::SetupWindow();
    // Published for other code. CleanupWindow clears it only while it still holds this handle.
    RecipeGroupEditorWindow = GetHandle();
    // Set so that filling the box and selecting its first name do not reach NameSelChange, which
    // would show the group early.
    filling_ = true;
    name_->ClearList();
    std::vector<std::string> names;
    for (const TRecipeGroup& group : Recipes().Groups())
        names.push_back(group.GetName());
    std::sort(names.begin(), names.end());
    for (const std::string& name : names)
        name_->AddString(name.c_str());
    if (!names.empty()) {
        name_->SetSelIndex(0);
        // current_ is taken from the first name, so that ShowGroup and the Delete enabler know the
        // stored number.
        if (const TRecipeGroup* group = Recipes().FindByName(name_->GetString(0)))
            current_ = group->GetNumber();
    }
    filling_ = false;
    // The configured list is filled before the group is shown. changed_ is still false, so
    // ShowGroup(true) asks nothing.
    FillConfiguredTags();
    ShowGroup(true);
}

void TRecipeGroupDlg::CleanupWindow()
{
    // Another editor's handle is never cleared by this one closing.
    if (RecipeGroupEditorWindow == GetHandle())
        RecipeGroupEditorWindow = nullptr;
    TMDIDialog::CleanupWindow();
}

std::string TRecipeGroupDlg::NameText() const
{
    // Keeps at most kNameLimit - 1 = 32 characters. A 40-character entry is cut to its first 32,
    // and that is what is saved and looked up.
    std::string name = name_->GetText();
    if (name.size() > kNameLimit - 1)
        name.resize(kNameLimit - 1);
    return name;
}

int TRecipeGroupDlg::Tell(int textId, int captionId, UINT flags)
{
    // The box is owned by the editor window. Both text and caption come from the string table.
    return TApp::MessageBox(nullptr, GetHandle(), Str(textId), Str(captionId), flags);
}

int TRecipeGroupDlg::Tell(const std::string& text, int captionId, UINT flags)
{
    return TApp::MessageBox(nullptr, GetHandle(), text.c_str(), Str(captionId), flags);
}

namespace {

bool IsDigital(std::uint16_t tag)
{
    return (tag & kDigitalBit) != 0;
}

// A recipe tag's name, or false when the tag is gone or no recipe tag.
bool ReadRecipeTag(std::uint16_t tag, std::string& name)
{
    // A digital record is read by its id with the mask applied. The name is then looked up with
    // the full tag, digital bit included.
    if (IsDigital(tag)) {
        dtag record;
        if (!record.Read(tag & 0x3FFF) || !record.IsRecipeTag())
            return false;
    } else {
        atag record;
        if (!record.Read(tag) || !record.IsRecipeTag())
            return false;
    }
    return GetTagName(tag, name);
}

}  // namespace

void TRecipeGroupDlg::FillConfiguredTags()
{
    // Rebuilds the vector and the list together, so that index i in one is index i in the other.
    configured_->ClearList();
    configuredTags_.clear();
    std::vector<TConfigured> digital;
    // Analog recipe tags go in first, in the registry's order, with records that cannot be read
    // left out.
    WalkRegistry(Database().GetAnalogRegistry(), [&](const std::string& name, std::uint32_t id) {
        atag tag;
        if (tag.Read(static_cast<std::int32_t>(id)) && tag.IsRecipeTag())
            configuredTags_.push_back({static_cast<std::uint16_t>(id), name});
    });
    WalkRegistry(Database().GetDigitalRegistry(), [&](const std::string& name, std::uint32_t id) {
        dtag tag;
        if (!tag.Read(static_cast<std::int32_t>(id)) || !tag.IsRecipeTag())
            return;
        // A digital tag goes right after the analog entry of the same name, otherwise at the end.
        // For example, analog "Speed" 3 and digital "Speed" 7 give Speed 3 followed by Speed
        // 0x8007.
        const auto twin = std::find_if(configuredTags_.begin(), configuredTags_.end(), [&](const TConfigured& entry) {
            return !IsDigital(entry.tag) && entry.name == name;
        });
        const TConfigured entry{static_cast<std::uint16_t>(id | kDigitalBit), name};
        if (twin == configuredTags_.end())
            configuredTags_.push_back(entry);
        else
            configuredTags_.insert(twin + 1, entry);
    });
    for (const TConfigured& entry : configuredTags_) {
        const int at = configured_->AddString(entry.name.c_str());
        // The item data carries the id with its digital bit. AddTags copies it into the group
        // list, and SaveGroup stores it from there.
        configured_->SetItemData(at, entry.tag);
    }
    const bool any = !configuredTags_.empty();
    // With no recipe tags the list shows explanatory lines that have no item data. The list, the
    // name box and the group list are disabled so that nothing can be picked or edited.
    if (!any) {
        for (int id : {kStrRgNoRecipeTags1, kStrRgNoRecipeTags2, kStrRgNoRecipeTags3})
            configured_->AddString(Str(id));
    }
    configured_->EnableWindow(any);
    name_->EnableWindow(any);
    groupTags_->EnableWindow(any);
    UpdateButtons();
    // A freshly filled list has nothing selected, so Add starts disabled.
    add_->EnableWindow(false);
}

void TRecipeGroupDlg::InsertConfigured(std::size_t at, std::uint16_t tag, const std::string& name)
{
    configuredTags_.insert(configuredTags_.begin() + static_cast<std::ptrdiff_t>(at), {tag, name});
    // When the new entry is the last one it is appended; otherwise it is inserted at the same
    // index as in the vector. For example, if the size becomes 4 and at is 3, AddString is used.
    const int index = at + 1 >= configuredTags_.size() ? configured_->AddString(name.c_str())
                                                       : configured_->InsertString(name.c_str(), static_cast<int>(at));
    configured_->SetItemData(index, tag);
}

void TRecipeGroupDlg::RemoveConfigured(std::size_t at)
{
    configuredTags_.erase(configuredTags_.begin() + static_cast<std::ptrdiff_t>(at));
    // Removes the same index from both, keeping them aligned.
    configured_->DeleteString(static_cast<int>(at));
}

void TRecipeGroupDlg::UpdateConfiguredTag(std::uint16_t tag)
{
    std::string name;
    const bool listed = ReadRecipeTag(tag, name);
    // The explanatory lines come and go with a whole fill.
    if (configuredTags_.empty() || (!listed && configuredTags_.size() == 1 && configuredTags_[0].tag == tag)) {
        FillConfiguredTags();
        return;
    }
    // A digital entry follows its analog twin; the others stand at the end.
    auto isTwin = [&](std::size_t i) {
        // An entry counts as paired only when it is digital and directly follows an analog entry
        // of the same name.
        return IsDigital(configuredTags_[i].tag) && i > 0 && !IsDigital(configuredTags_[i - 1].tag) &&
               configuredTags_[i - 1].name == configuredTags_[i].name;
    };
    // Places a digital entry after the analog entry of its name. Failing that, it goes before the
    // first unpaired digital entry with a higher id, or at the end.
    auto insertDigital = [&](std::uint16_t digital, const std::string& digitalName) {
        for (std::size_t i = 0; i < configuredTags_.size(); ++i) {
            if (!IsDigital(configuredTags_[i].tag) && configuredTags_[i].name == digitalName) {
                InsertConfigured(i + 1, digital, digitalName);
                return;
            }
        }
        std::size_t at = configuredTags_.size();
        for (std::size_t i = 0; i < configuredTags_.size(); ++i) {
            if (IsDigital(configuredTags_[i].tag) && !isTwin(i) && configuredTags_[i].tag > digital) {
                at = i;
                break;
            }
        }
        InsertConfigured(at, digital, digitalName);
    };

    // Out first, with an analog entry's twin, which then finds its place anew.
    std::uint16_t orphan = 0;
    std::string orphanName;
    for (std::size_t i = 0; i < configuredTags_.size(); ++i) {
        if (configuredTags_[i].tag != tag)
            continue;
        // When an analog entry leaves, its paired digital entry leaves too and is remembered,
        // because it may belong elsewhere once the analog tag is renamed or gone.
        if (!IsDigital(tag) && i + 1 < configuredTags_.size() && isTwin(i + 1)) {
            orphan = configuredTags_[i + 1].tag;
            orphanName = configuredTags_[i + 1].name;
            RemoveConfigured(i + 1);
        }
        RemoveConfigured(i);
        break;
    }
    if (listed && IsDigital(tag)) {
        insertDigital(tag, name);
    } else if (listed) {
        // An analog entry goes before the first analog entry with a higher id or the first
        // unpaired digital entry. For example, with [2, 5, 0x8001], tag 4 is placed at index 1.
        std::size_t at = configuredTags_.size();
        for (std::size_t i = 0; i < configuredTags_.size(); ++i) {
            const bool laterAnalog = !IsDigital(configuredTags_[i].tag) && configuredTags_[i].tag > tag;
            if (laterAnalog || (IsDigital(configuredTags_[i].tag) && !isTwin(i))) {
                at = i;
                break;
            }
        }
        InsertConfigured(at, tag, name);
        // A digital tag of this name standing at the end joins it.
        for (std::size_t i = 0; i < configuredTags_.size(); ++i) {
            if (IsDigital(configuredTags_[i].tag) && !isTwin(i) && configuredTags_[i].name == name) {
                const std::uint16_t digital = configuredTags_[i].tag;
                RemoveConfigured(i);
                insertDigital(digital, name);
                break;
            }
        }
    }
    // An orphan is always digital and so carries the bit, which means 0 can only mean that there
    // was none.
    if (orphan != 0)
        insertDigital(orphan, orphanName);
    UpdateButtons();
}

void TRecipeGroupDlg::UpdateButtons()
{
    // Add needs a real tag list, not the explanatory lines, plus a selection there. Remove needs a
    // selection in the group list.
    add_->EnableWindow(configured_->IsWindowEnabled() && configured_->GetSelCount() > 0);
    remove_->EnableWindow(groupTags_->GetSelCount() > 0);
}

bool TRecipeGroupDlg::CheckChange()
{
    // Without edits the caller may go on without asking.
    if (!changed_)
        return true;
    switch (Tell(kStrRgChangedQuestion, kStrRgConfigureCaption, MB_YESNOCANCEL | MB_ICONWARNING)) {
    case IDYES:
        // A save that was refused keeps the edits, as Cancel does.
        return SaveGroup();
    case IDNO:
        return true;
    default:
        return false;
    }
}

void TRecipeGroupDlg::SelectName(const std::string& name)
{
    filling_ = true;
    // A name that is not in the box, such as an unsaved new name or "", clears the selection and
    // is shown as text instead.
    const int at = FindName(*name_, name);
    name_->SetSelIndex(at);
    if (at < 0)
        name_->SetText(name.c_str());
    filling_ = false;
    // Records what the box now shows, for the next change question.
    shownName_ = name;
}

void TRecipeGroupDlg::RemoveName(const std::string& name)
{
    filling_ = true;
    const int at = FindName(*name_, name);
    // A name not in the box leaves it unchanged.
    if (at >= 0)
        name_->DeleteString(at);
    filling_ = false;
}

void TRecipeGroupDlg::ShowGroup(bool askFirst)
{
    // Nothing is shown when no line is selected or the picked name has no group.
    const int selected = name_->GetSelIndex();
    if (selected < 0)
        return;
    const std::string picked = name_->GetString(selected);
    const TRecipeGroup* group = Recipes().FindByName(picked);
    if (!group)
        return;
    if (askFirst && changed_) {
        // The box shows the picked name already: the group being left is
        // asked about, and saved, under the name it was given here, and
        // keeps that name in the box when it stays.
        const std::uint16_t number = group->GetNumber();
        SelectName(shownName_);
        if (!CheckChange())
            return;
        // The save may have moved the array's groups, or renamed the
        // picked one when it was the group left.
        group = Recipes().FindByNumber(number);
        if (!group)
            return;
        SelectName(group->GetName());
    }
    groupTags_->ClearList();
    current_ = group->GetNumber();
    // Tags whose name cannot be found are not listed. A later save stores the group without them.
    for (std::uint16_t id : group->GetTags()) {
        std::string name;
        if (GetTagName(id, name)) {
            const int at = groupTags_->AddString(name.c_str());
            groupTags_->SetItemData(at, id);
        }
    }
    // A freshly shown group has no edits.
    changed_ = false;
    shownName_ = group->GetName();
    UpdateButtons();
}

bool TRecipeGroupDlg::RefusedInUse(const std::string& name, int textId, int captionId)
{
    const TRecipeGroup* group = Recipes().FindByName(name);
    // A name with no stored group, such as a new one, or a group with no uses, is never refused.
    if (!group || group->GetUseCount() <= 0)
        return false;
    // The places, so that the engineer knows which operations to change.
    const std::vector<std::string> uses = FindUses(UseKind::RecipeGroup, group->GetNumber());
    // The message is the action's text followed by the in-use reason, then the list of places when
    // there are any.
    Tell(std::string(Str(textId)) + Str(kStrRgBecauseInUse) + (uses.empty() ? "" : "\n" + UseListText(uses)),
         captionId, MB_OK | MB_ICONSTOP);
    return true;
}

void TRecipeGroupDlg::AddTags()
{
    // The limit is tested against the number of tags already in the group.
    if (groupTags_->GetCount() >= static_cast<int>(TRecipeGroup::kMaxTags)) {
        Tell(kStrRgTooManyTags, kStrRgTooManyTagsCaption, MB_OK | MB_ICONSTOP);
        return;
    }
    if (RefusedInUse(NameText(), kStrRgAddingNotAllowed, kStrRgChangeTagListCaption))
        return;
    // Clears the group list's selection so that afterwards only the tags added now are selected.
    groupTags_->SetSel(-1, false);
    for (int item : SelectedItems(*configured_)) {
        const std::uintptr_t id = configured_->GetItemData(item);
        bool present = false;
        for (int i = 0; i < groupTags_->GetCount() && !present; ++i)
            present = groupTags_->GetItemData(i) == id;
        if (present)
            continue;
        const std::string name = configured_->GetString(item);
        // Beside a tag of the same name: the analog one (lower id) first.
        int at = FindName(*groupTags_, name);
        // Only the first line with the same name is considered. For example, with analog "Level" 4
        // at index 2, adding digital 0x8004 compares 4 <= 0x8004 and inserts at index 3.
        if (at >= 0 && groupTags_->GetItemData(at) <= id)
            ++at;
        at = at < 0 || at >= groupTags_->GetCount() ? groupTags_->AddString(name.c_str())
                                                    : groupTags_->InsertString(name.c_str(), at);
        groupTags_->SetItemData(at, id);
        groupTags_->SetSel(at, true);
        changed_ = true;
    }
    UpdateButtons();
    remove_->EnableWindow(groupTags_->GetCount() > 0);
}

void TRecipeGroupDlg::RemoveTags()
{
    if (RefusedInUse(NameText(), kStrRgRemovingNotAllowed, kStrRgChangeTagListCaption))
        return;
    std::vector<int> items = SelectedItems(*groupTags_);
    std::sort(items.rbegin(), items.rend());
    for (int item : items)
        groupTags_->DeleteString(item);
    if (!items.empty())
        changed_ = true;
    UpdateButtons();
}

bool TRecipeGroupDlg::SaveGroup()
{
    const std::string name = NameText();
    // However the save came (Save, Yes to the question of New or of another
    // name picked), a group is stored under a name or not at all.
    if (name.empty()) {
        Tell(kStrRgNameRequired, kStrRgConfigureCaption, MB_OK | MB_ICONSTOP);
        name_->SetFocus();
        return false;
    }
    // Only a new group, current_ 0, needs room in the array.
    if (current_ == 0 && Recipes().GetCount() >= TRecipeArray::kMaxGroups) {
        Tell(kStrRgTooManyGroups, kStrRgTooManyGroupsCaption, MB_OK | MB_ICONSTOP);
        return false;
    }
    // A new group clashes with every existing name. An existing group clashes only with a name
    // held by another number.
    if (const TRecipeGroup* other = Recipes().FindByName(name); other && other->GetNumber() != current_) {
        char text[160];
        // The format comes from the string table. The text is cut at 160 characters.
        std::snprintf(text, sizeof text, Str(kStrRgNameUsed), name.c_str());
        Tell(std::string(text), kStrRgNameExistsCaption, MB_OK | MB_ICONSTOP);
        return false;
    }
    // A current_ that is no longer in the array is saved as a new group.
    const TRecipeGroup* stored = current_ == 0 ? nullptr : Recipes().FindByNumber(static_cast<std::uint16_t>(current_));
    // Any save of a group in use is refused, whatever changed.
    if (stored && stored->GetUseCount() > 0) {
        Tell(std::string(Str(kStrRgCannotRename)) + Str(kStrRgBecauseInUse), kStrRgChangeTagListCaption,
             MB_OK | MB_ICONSTOP);
        return false;
    }
    TRecipeGroup group(name);
    // The group's tags are taken from the item data in the list's order.
    for (int i = 0; i < groupTags_->GetCount(); ++i)
        group.AddTag(static_cast<std::uint16_t>(groupTags_->GetItemData(i)));

    if (!stored) {
        // Numbered by the array, stored, and taken out again when the record
        // could not be written (the database has said why).
        if (Recipes().Add(group) < 0) {
            Tell(kStrRgTooManyGroups, kStrRgTooManyGroupsCaption, MB_OK | MB_ICONSTOP);
            return false;
        }
        if (group.Write(Database()) != 0) {
            Recipes().Drop(group.GetNumber());
            return false;
        }
        current_ = group.GetNumber();
        filling_ = true;
        name_->AddString(name.c_str());
        filling_ = false;
        SelectName(name);
    } else {
        // Number and use count are carried over from the stored group, so only name and tags come
        // from the editor.
        group.SetNumber(stored->GetNumber());
        group.SetUseCount(stored->GetUseCount());
        const std::string oldName = stored->GetName();
        // Only what differs from the stored record is written; a failed write
        // leaves the array's group as table 11 holds it.
        if (group.Encode() != stored->Encode()) {
            if (group.Write(Database()) != 0)
                return false;
            *Recipes().FindByNumber(group.GetNumber()) = group;
        }
        // A rename replaces the old name in the box and selects the new one, without a selection
        // notice.
        if (oldName != name) {
            RemoveName(oldName);
            filling_ = true;
            name_->AddString(name.c_str());
            filling_ = false;
            SelectName(name);
        }
    }
    changed_ = false;
    return true;
}

void TRecipeGroupDlg::DeleteGroup()
{
    const std::string name = NameText();
    const TRecipeGroup* group = Recipes().FindByName(name);
    if (!group)
        return;
    if (RefusedInUse(name, kStrRgDeletingNotAllowed, kStrRgDeleteCaption))
        return;
    // Copied before the record is removed, because Drop takes the group out of the array the
    // pointer points into.
    auto copy = std::make_unique<TRecipeGroup>(*group);
    // The record goes first: the group stays listed when it could not.
    if (copy->Remove(Database()) != 0)
        return;
    Recipes().Drop(copy->GetNumber());
    // Pushed only after the record and the array entry are gone.
    undo_.Push(std::move(copy));
    RemoveName(name);
    // Clearing changed_ here means the group shown next is not asked about.
    changed_ = false;
    // After the last group is deleted, the editor goes to the same empty state as New.
    if (name_->GetCount() == 0) {
        groupTags_->ClearList();
        SelectName("");
        current_ = 0;
        UpdateButtons();
        return;
    }
    filling_ = true;
    name_->SetSelIndex(0);
    filling_ = false;
    ShowGroup(false);
}

void TRecipeGroupDlg::Undo()
{
    if (undo_.IsEmpty() || !CheckChange())
        return;
    std::unique_ptr<TRecipeGroup> popped = undo_.Pop();
    // Yes drops this step for good. Any other answer puts it back so that it stays on the stack.
    if (Recipes().FindByName(popped->GetName())) {
        char text[160];
        std::snprintf(text, sizeof text, Str(kStrRgSkipUndoStep), popped->GetName().c_str());
        if (Tell(std::string(text), kStrRgNameAlreadyUsedCaption, MB_YESNO | MB_ICONWARNING) != IDYES)
            undo_.Push(std::move(popped));
        return;
    }
    // Numbered first, then stored under that number: the deleted group's
    // number may belong to a group made since.
    TRecipeGroup group = *popped;
    // The restored group is stored with a use count of 0.
    group.SetUseCount(0);
    if (Recipes().Add(group) < 0) {
        // A failed add or write returns the step to the stack, so Undo can be tried again.
        undo_.Push(std::move(popped));
        Tell(kStrRgTooManyGroups, kStrRgTooManyGroupsCaption, MB_OK | MB_ICONSTOP);
        return;
    }
    if (group.Write(Database()) != 0) {
        Recipes().Drop(group.GetNumber());
        undo_.Push(std::move(popped));
        return;
    }
    filling_ = true;
    name_->AddString(group.GetName().c_str());
    filling_ = false;
    SelectName(group.GetName());
    changed_ = false;
    ShowGroup(false);
}

bool TRecipeGroupDlg::IsModified()
{
    // A group needs a name and at least one tag to count. For example, an edited name with an
    // empty tag list is not modified.
    return changed_ && !NameText().empty() && groupTags_->GetCount() > 0;
}

void TRecipeGroupDlg::Save()
{
    // A refused save leaves changed_ set, because SaveGroup clears it only on success.
    if (IsModified())
        SaveGroup();
}

void TRecipeGroupDlg::CmOk()
{
    // Edits that could not be stored keep the editor open.
    if (IsModified() && !SaveGroup())
        return;
    Destroy(IDOK);
}

void TRecipeGroupDlg::CmNewRecord()
{
    if (!CheckChange())
        return;
    // current_ 0 makes the next SaveGroup add a new group instead of replacing one.
    current_ = 0;
    groupTags_->ClearList();
    SelectName("");
    changed_ = false;
    UpdateButtons();
    name_->SetFocus();
}

void TRecipeGroupDlg::CmSaveRecord()
{
    if (IsModified())
        SaveGroup();
}

void TRecipeGroupDlg::CeSaveRecord(TCommandEnabler& enabler)
{
    enabler.Enable(IsModified());
}

void TRecipeGroupDlg::CmDeleteRecord()
{
    DeleteGroup();
}

void TRecipeGroupDlg::CeDeleteRecord(TCommandEnabler& enabler)
{
    // Enabled only while the shown number still exists in the array.
    enabler.Enable(current_ != 0 && Recipes().FindByNumber(static_cast<std::uint16_t>(current_)) != nullptr);
}

void TRecipeGroupDlg::CmUndo()
{
    Undo();
}

void TRecipeGroupDlg::CeUndo(TCommandEnabler& enabler)
{
    char text[40];
    // The menu text shows the count through a string-table format, cut at 40 characters.
    std::snprintf(text, sizeof text, Str(kStrRgUndoCount), undo_.Count());
    enabler.SetText(text);
    enabler.Enable(!undo_.IsEmpty());
}

void TRecipeGroupDlg::CmAdd()
{
    AddTags();
}

void TRecipeGroupDlg::CmRemove()
{
    RemoveTags();
}

void TRecipeGroupDlg::CmHelpButton()
{
    CmHelp();
}

void TRecipeGroupDlg::ConfiguredSelChange()
{
    UpdateButtons();
}

void TRecipeGroupDlg::GroupTagsSelChange()
{
    UpdateButtons();
}

void TRecipeGroupDlg::NameSelChange()
{
    // Only picks by the engineer show a group. The editor's own selections are set while filling_
    // is on.
    if (!filling_)
        ShowGroup(true);
}

void TRecipeGroupDlg::NameEditChange()
{
    if (filling_)
        return;
    // Typing renames the edited group. Emptying the box does not mark it changed.
    shownName_ = name_->GetText();
    if (!shownName_.empty())
        changed_ = true;
}

LRESULT TRecipeGroupDlg::EvTagsChanged(WPARAM tag, LPARAM)
{
    // 0, or a value that does not fit 16 bits, refills the whole list. Any other value updates
    // that one tag.
    if (tag == 0 || tag > 0xFFFF)
        FillConfiguredTags();
    else
        UpdateConfiguredTag(static_cast<std::uint16_t>(tag));
    return 1;
}
