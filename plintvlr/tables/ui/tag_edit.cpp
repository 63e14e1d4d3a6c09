/*
 * Edits one tag at a time in a property sheet of four pages (input, output, properties, alarm),
 * each loading the shown analog or digital tag and writing its fields back into a scratch tag on
 * save. Only one of analog_ and digital_ is held at a time; the data type chosen on the input page
 * decides which kind a save writes, and a change of kind gives the tag a new number in the other
 * registry. A save or delete runs inside one TableCommand; registry changes made in memory are
 * taken back by hand when the command cannot be finished. Recipe groups that hold a tag are kept
 * in step on save and delete, and RegisterTagEditor makes the editor and its commands known to the
 * shell.
 */
#include "plintvlr/tables/ui/tag_edit.h"

#include "plintvlr/db/adatabase.h"
#include "plintvlr/db/atag.h"
#include "plintvlr/db/atag_registry.h"
#include "plintvlr/db/dtag.h"
#include "plintvlr/db/dtag_registry.h"
#include "plintvlr/db/project_uses.h"
#include "plintvlr/db/use_question.h"
#include "plintvlr/db/qs_globals.h"
#include "plintvlr/db/table_journal.h"
#include "plintvlr/db/tag_registry.h"
#include "plintvlr/base/app.h"
#include "plintvlr/base/str.h"
#include "plintvlr/shell/command_registry.h"
#include "plintvlr/shell/frame_commands.h"
#include "plintvlr/shell/mdi_client_win.h"
#include "plintvlr/shell/mdi_hosts.h"
#include "plintvlr/tables/recipe_groups.h"
#include "plintvlr/tables/ui/edit_combo_box.h"
#include "plintvlr/tables/ui/tag_editor_string_ids.h"
#include "plintvlr/tables/ui/tag_alarm_page.h"
#include "plintvlr/tables/ui/tag_input_page.h"
#include "plintvlr/tables/ui/tag_output_page.h"
#include "plintvlr/tables/ui/tag_properties_page.h"
#include "plintvlr/tables/ui/tag_page.h"
#include "plintvlr/tables/ui/recipe_tags_notice.h"
#include "platform/base/embedded_file.h"
#include "platform/ui/command_enabler.h"
#include "platform/ui/field_judging.h"
#include "platform/ui/mdi_child.h"
#include "platform/ui/message_bar.h"
#include "platform/base/prompt.h"
#include "platform/ui/resources.h"

#include <algorithm>
#include <cstdio>
#include <functional>

// Used only by RegisterTagEditor to find the editor's icon picture when no icon resource is
// present.
std::span<const EmbeddedFile> TagEditorPictureFiles();

namespace {

// Every registry and record call in this file goes through the project's global database.
adatabase& Database()
{
    return _QSglobals.GetDatabase();
}

Atag_registry& AnalogRegistry()
{
    return *Database().GetAnalogRegistry();
}

Dtag_registry& DigitalRegistry()
{
    return *Database().GetDigitalRegistry();
}

// Picks the unit a tag's internal run is kept in: every data type but text counts in registers,
// and the same answer must be given when a run is allocated as when it is freed or removed.
bool InRegisters(int dataType)
{
    return dataType != kTypeText;
}

// Only the size half of the internal address is wanted; the start is read and dropped.
std::uint32_t InternalSize(const atag& tag)
{
    std::uint32_t start = 0;
    std::uint8_t size = 0;
    tag.GetInternalAddress(start, size);
    return size;
}

}  // namespace

// Record commands, their enablers and the channels-changed notice are handled here; anything else
// falls to the base sheet's table.
const TResponseTable TagEdit::Responses{&TMDIPropSheet::Responses, {
    OnCommand<&TagEdit::CmNew>(CM_NEWRECORD),
    OnCommand<&TagEdit::CmSave>(CM_SAVERECORD),
    OnCommand<&TagEdit::CmDelete>(CM_DELETERECORD),
    OnCommand<&TagEdit::CmPrevious>(CM_PREVIOUSRECORD),
    OnCommand<&TagEdit::CmNext>(CM_NEXTRECORD),
    OnCommandEnable<&TagEdit::CeSave>(CM_SAVERECORD),
    OnCommandEnable<&TagEdit::CeDelete>(CM_DELETERECORD),
    OnMessage<&TagEdit::EvChannelsChanged>(kChannelsChangedNotice),
}};

TagEdit::TagEdit(TMDIClient* client)
    : TMDIPropSheet(client, Str(kStrTagEditor), TResId(kTagEditorIcon), kInputPage, kTagEditorPosition, false,
                    PSH_HASHELP | PSH_NOAPPLYNOW)
{
    // Creation order is tab order.
    input_ = new tgintab(this);
    output_ = new tgouttb(this);
    properties_ = new tgproptb(this);
    alarm_ = new tgalrmtb(this);
    // Loading, collecting and the modified checks all walk pages_ in this order, so a later page's
    // Save call sees what the earlier pages already wrote into the tag.
    pages_ = {input_, output_, properties_, alarm_};
}

TagEdit::~TagEdit() = default;

void TagEdit::SetupWindow()
{
    TMDIPropSheet::SetupWindow();
    ModifyExStyle(WS_EX_CONTEXTHELP, 0);
    // Every page's window and controls exist before anything is loaded into them.
    for (int i = GetPageCount() - 1; i >= 0; --i)
        SelectPage(i);
    // No tag is loaded yet, so the caption is the new-tag one.
    UpdateCaption(nullptr);
}

// System tags are shown but never saved or deleted; AskSave, SaveTag, CmDelete and CeSave all ask
// this.
bool TagEdit::IsReadOnly() const
{
    return (analog_ && analog_->IsSystemTag()) || (digital_ && digital_->IsSystemTag());
}

// Pages left null are skipped here and in every other walk of pages_.
bool TagEdit::AnyPageModified() const
{
    for (const TTagPage* page : pages_) {
        if (page && page->IsPageModified())
            return true;
    }
    return false;
}

void TagEdit::ClearModified()
{
    for (TTagPage* page : pages_) {
        if (page)
            page->ClearPageModified();
    }
}

// While a save's command reports itself refused, no second message is shown; outside a save
// saving_ is null and the message always appears.
void TagEdit::TellSaveError()
{
    if (!saving_ || !saving_->IsRefused())
        Message(kStrTagSaveError, kStrTagDataNotSaved, MB_OK);
}

int TagEdit::Message(int text, int caption, UINT flags)
{
    return TApp::MessageBox(TApp::Current(), GetHandle(), Str(text), Str(caption), flags);
}

// ---------------------------------------------------------------- showing

void TagEdit::UpdateCaption(const tagbase* tag)
{
    // A shown tag gets the caption text, a read-only marker for system tags, then its name cut to
    // kMaxTagName characters; a null tag gets the new-tag text.
    std::string caption = Str(tag ? kStrTagCaption : kStrNewTag);
    if (tag) {
        if (tag->IsSystemTag())
            caption += Str(kStrTagReadOnly);
        caption += tag->GetName().substr(0, kMaxTagName);
    }
    // The host may not have its window yet, and the caption is then left as it is.
    if (GetHost() && GetHost()->IsWindow())
        GetHost()->SetWindowText(caption.c_str());
}

void TagEdit::ShowAnalogTag(std::unique_ptr<atag> tag)
{
    // Address rows are brought up to the current channels before loading; false keeps
    // FollowChannels from rereading the stored tag and calling back here.
    FollowChannels(false);
    UpdateCaption(tag.get());
    // A null tag empties both members, and every page is loaded with nullptr, which gives the
    // blank new-tag form.
    digital_.reset();
    analog_ = std::move(tag);
    for (TTagPage* page : pages_) {
        if (page)
            page->LoadAnalogTag(analog_.get());
    }
    // What was just loaded counts as unedited; callers showing a blank record set newTag_ back to
    // true afterwards.
    ClearModified();
    newTag_ = false;
}

void TagEdit::ShowDigitalTag(std::unique_ptr<dtag> tag)
{
    FollowChannels(false);
    UpdateCaption(tag.get());
    analog_.reset();
    digital_ = std::move(tag);
    for (TTagPage* page : pages_) {
        if (page)
            page->LoadDigitalTag(digital_.get());
    }
    ClearModified();
    newTag_ = false;
}

void TagEdit::OpenTagByName(std::string_view name)
{
    // Find gives 0 for an unknown name; the analog registry is asked first, and a name in neither
    // leaves the editor as it was.
    if (std::uint32_t number = AnalogRegistry().Find(name)) {
        auto tag = std::make_unique<atag>();
        tag->Read(static_cast<std::int32_t>(number));
        ShowAnalogTag(std::move(tag));
    } else if (std::uint32_t number = DigitalRegistry().Find(name)) {
        auto tag = std::make_unique<dtag>();
        tag->Read(static_cast<std::int32_t>(number));
        ShowDigitalTag(std::move(tag));
    }
}

// Rereads the shown tag from disk by its number, dropping any edits; when nothing is shown or the
// record cannot be read, the editor falls back to a blank new tag.
void TagEdit::ShowStored()
{
    if (analog_) {
        auto tag = std::make_unique<atag>();
        if (tag->Read(static_cast<std::int32_t>(analog_->GetNumber()))) {
            ShowAnalogTag(std::move(tag));
            return;
        }
    } else if (digital_) {
        auto tag = std::make_unique<dtag>();
        if (tag->Read(static_cast<std::int32_t>(digital_->GetNumber()))) {
            ShowDigitalTag(std::move(tag));
            return;
        }
    }
    ShowAnalogTag(nullptr);
    newTag_ = true;
}

bool TagEdit::FollowChannels(bool showStored)
{
    // Rows are rebuilt only when the setup the input page built them from differs from the current
    // one; the return says whether that happened.
    if (input_->GetChannelSetup() == CurrentChannelSetup())
        return false;
    input_->RebuildAddressRows();
    output_->RebuildAddressRows();
    if (showStored)
        ShowStored();
    return true;
}

LRESULT TagEdit::EvChannelsChanged(WPARAM, LPARAM)
{
    // Edits made for the old protocols are not dropped unasked: the next save says why it stores nothing.
    if (!AnyPageModified())
        FollowChannels(true);
    return 0;
}

// ---------------------------------------------------------------- comparing and asking

bool TagEdit::CollectAnalogTag(atag& tag)
{
    // Flags start at zero so only the bits the pages set now reach the tag; a page that refuses
    // stops the walk and leaves the tag partly filled.
    tag.SetFlags(0);
    for (TTagPage* page : pages_) {
        if (page && !page->SaveAnalogTag(tag))
            return false;
    }
    return true;
}

bool TagEdit::CollectDigitalTag(dtag& tag)
{
    tag.SetFlags(0);
    for (TTagPage* page : pages_) {
        if (page && !page->SaveDigitalTag(tag))
            return false;
    }
    return true;
}

// Returns IDNO when nothing differs from the stored tag, IDCANCEL when a page refused its fields,
// and IDYES otherwise.
int TagEdit::CompareWithStored()
{
    if (newTag_ && !AnyPageModified())
        return IDNO;
    const int type = input_->GetDataType();
    // Types below kTypeSingleBit are analog; a tag whose type now belongs to the other kind, or a
    // new tag, skips both comparisons and counts as changed.
    if (type < kTypeSingleBit && analog_) {
        atag scratch;
        if (!CollectAnalogTag(scratch))
            return IDCANCEL;
        if (scratch.IsSame(*analog_))
            return IDNO;
    } else if (type >= kTypeSingleBit && digital_) {
        dtag scratch;
        if (!CollectDigitalTag(scratch))
            return IDCANCEL;
        if (scratch.IsSame(*digital_))
            return IDNO;
    }
    return IDYES;
}

// An unedited stored tag and a system tag both answer IDNO, so nothing is written; noPrompt turns
// a found difference straight into IDYES.
int TagEdit::AskSave(bool noPrompt)
{
    if (!newTag_ && !AnyPageModified())
        return IDNO;
    if (IsReadOnly())
        return IDNO;
    const int compared = CompareWithStored();
    if (compared != IDYES)
        return compared;
    if (noPrompt)
        return IDYES;
    return Message(kStrTagDoYouWantToSave, kStrTagDataModified, MB_YESNOCANCEL | MB_ICONQUESTION);
}

// ---------------------------------------------------------------- saving

bool TagEdit::SaveTag(bool noPrompt)
{
    // Rows built for protocols that are gone would store addresses in the old form.
    const bool edited = AnyPageModified() && !IsReadOnly();
    // edited is taken before this call because rereading the stored tag clears every page's
    // modified flag; with edits the save reports failure so the caller does not move on.
    if (FollowChannels(true)) {
        if (!edited)
            return true;
        Message(kStrChannelsChanged, kStrTagNotSaved, MB_OK | MB_ICONEXCLAMATION);
        return false;
    }
    const int answer = AskSave(noPrompt);
    if (answer == IDCANCEL)
        return false;
    // Nothing to store counts as success, so New, Next and Previous go on.
    if (answer == IDNO)
        return true;
    // Every field about to be stored is judged, on whichever page it lies:
    // however the save came (Save, Next, a name picked, OK), a refused text
    // stores nothing and stays where the engineer can put it right.
    if (!JudgeFields(*this))
        return false;

    std::string oldName;
    std::string newName;
    bool ok = false;
    bool digital = false;
    std::uint32_t number = 0;
    const bool toDigital = input_->GetDataType() >= kTypeSingleBit;
    // A tag that changed its kind leaves its old number: every entry is
    // taken afresh then.
    const bool kindChanged = (analog_ && toDigital) || (digital_ && !toDigital);
    // What the save writes (the tag, and the old one of another kind
    // removed) is one command, with one wait for the disk: stored whole, or
    // taken back whole with the registries as they were.
    TableCommand command(Database());
    // saving_ points at this command only for the length of the save; SaveEnds nulls it on every
    // return below, early ones included, so TellSaveError never sees a finished command.
    saving_ = &command;
    struct SaveEnds {
        const TableCommand*& saving;
        ~SaveEnds() { saving = nullptr; }
    } saveEnds{saving_};
    // Holds the registry changes to take back if the command fails later; the save helpers fill it
    // only after their own write succeeded.
    std::function<void()> undo;
    // No tag shown, or a change of kind, takes a new number; the old record is deleted after the
    // new one is written, in the same command.
    if ((!analog_ && !digital_) || kindChanged) {
        ok = SaveNewNumber(newName, number, digital, undo);
        if (ok && kindChanged && !DeleteOldKind()) {
            TellSaveError();
            ok = false;
        }
    } else if (digital_) {
        digital = true;
        number = digital_->GetNumber();
        ok = UpdateDigital(oldName, newName, undo);
    } else {
        number = analog_->GetNumber();
        ok = UpdateAnalog(oldName, newName, undo);
    }
    // A command that could not be stored is a failed write too, which the
    // project has said.
    if (ok && !command.Finish())
        ok = false;
    if (!ok) {
        // Abandon drops the record writes; undo takes back the names and runs the helper changed
        // in the registries.
        command.Abandon();
        if (undo)
            undo();
        return false;
    }
    // The old name leaves its registry only once the command is stored, so a failed save leaves
    // both the old record and its name in place.
    if (kindChanged)
        ForgetOldKind();
    // newName stays empty when the name did not change, and the input page's name list is then
    // left alone.
    if (!newName.empty()) {
        if (oldName.empty())
            input_->AddTagName(newName);
        else
            input_->RenameTagName(oldName, newName);
    }
    // What is stored is what the editor shows and compares with from now on.
    if (digital) {
        auto tag = std::make_unique<dtag>();
        tag->Read(static_cast<std::int32_t>(number));
        ShowDigitalTag(std::move(tag));
    } else {
        auto tag = std::make_unique<atag>();
        tag->Read(static_cast<std::int32_t>(number));
        ShowAnalogTag(std::move(tag));
    }
    ClearModified();
    newTag_ = false;
    // Recipe groups are told the tag's id, digital numbers carrying 0x8000 as in RecipeTagId;
    // after a change of kind 0 is passed instead of one tag's id.
    NotifyRecipeTagsChanged(kindChanged ? 0 : static_cast<std::uint16_t>(digital ? number | 0x8000 : number));
    return true;
}

namespace {

// Adds a new tag's name: 0, else what to say (the name taken, or the
// registry full). A tag turning from the other kind (its number there
// given) keeps its own name, which the save frees in the other registry.
int AddTagName(tagregistry& registry, const std::string& name, std::uint32_t& number, std::uint32_t turningFrom,
               int fullText)
{
    registry.SetTurningFrom(turningFrom);
    int refusal = 0;
    if (!registry.Add(name, number))
        refusal = registry.NameTaken(name) ? kStrTagNameUsed : fullText;
    // Reset on success and failure alike, so a later add does not see this turning-from number.
    registry.SetTurningFrom(0);
    return refusal;
}

}  // namespace

bool TagEdit::SaveNewNumber(std::string& newName, std::uint32_t& number, bool& digital, std::function<void()>& undo)
{
    digital = input_->GetDataType() >= kTypeSingleBit;
    if (!digital) {
        atag tag;
        if (!CollectAnalogTag(tag))
            return false;
        newName = tag.GetName();
        Atag_registry& registry = AnalogRegistry();
        if (const int refusal =
                AddTagName(registry, newName, number, digital_ ? digital_->GetNumber() : 0, kStrAnalogTagsFull)) {
            Message(refusal, kStrTagCouldNotBeSaved, MB_OK | MB_ICONEXCLAMATION);
            return false;
        }
        const bool inRegisters = InRegisters(tag.GetDataType());
        const std::uint32_t size = InternalSize(tag);
        // A negative start means the internal table has no room; the name just added is removed
        // again so no name stays without a record.
        const std::int32_t start = registry.AllocateInternal(number, size, inRegisters);
        if (start < 0) {
            Message(kStrInternalTableFull, kStrTagDataNotSaved, MB_OK);
            registry.Remove(newName, inRegisters);
            return false;
        }
        // The start fits in uint32 here because negatives returned above; the size comes from the
        // collected tag.
        tag.SetInternalAddress(static_cast<std::uint32_t>(start), static_cast<std::uint8_t>(size));
        if (!tag.Write(number)) {
            TellSaveError();
            registry.Remove(newName, inRegisters);
            return false;
        }
        // The name is captured by value, so the undo still works after newName is changed by the
        // caller.
        undo = [&registry, newName, inRegisters] { registry.Remove(newName, inRegisters); };
        return true;
    }
    dtag tag;
    if (!CollectDigitalTag(tag))
        return false;
    newName = tag.GetName();
    Dtag_registry& registry = DigitalRegistry();
    if (const int refusal =
            AddTagName(registry, newName, number, analog_ ? analog_->GetNumber() : 0, kStrDigitalTagsFull)) {
        Message(refusal, kStrTagCouldNotBeSaved, MB_OK | MB_ICONEXCLAMATION);
        return false;
    }
    // A digital tag's internal address comes from its number; no run is allocated, and removal
    // passes 0 as the unit.
    tag.AssignInternalAddress(number);
    if (!tag.Write(number)) {
        TellSaveError();
        registry.Remove(newName, 0);
        return false;
    }
    undo = [&registry, newName] { registry.Remove(newName, 0); };
    return true;
}

// Deletes the record of the kind being left, inside the save's command; its registry entry is
// dropped later by ForgetOldKind once the command is stored.
bool TagEdit::DeleteOldKind()
{
    if (analog_)
        return IsDeleteDone(Database().DeleteAnalogTag(analog_->GetNumber()));
    if (digital_)
        return IsDeleteDone(Database().DeleteDigitalTag(digital_->GetNumber()));
    return true;
}

void TagEdit::ForgetOldKind()
{
    if (analog_) {
        std::string name;
        if (AnalogRegistry().GetName(analog_->GetNumber(), name))
            AnalogRegistry().Remove(name, InRegisters(analog_->GetDataType()));
    } else if (digital_) {
        std::string name;
        if (DigitalRegistry().GetName(digital_->GetNumber(), name))
            DigitalRegistry().Remove(name, 0);
    }
}

// The registry is renamed before the write; a failed write renames it back, and the undo does the
// same if the command later fails.
bool TagEdit::UpdateDigital(std::string& oldName, std::string& newName, std::function<void()>& undo)
{
    dtag tag;
    if (!CollectDigitalTag(tag))
        return false;
    const std::uint32_t number = digital_->GetNumber();
    Dtag_registry& registry = DigitalRegistry();
    std::string stored;
    registry.GetName(number, stored);
    if (tag.GetName() != stored) {
        if (!registry.RenameId(number, tag.GetName())) {
            // A refused rename shows kStrTagNameOrLimit here, where the analog path shows
            // kStrTagNameUsed.
            Message(kStrTagNameOrLimit, kStrTagCouldNotBeSaved, MB_OK | MB_ICONEXCLAMATION);
            return false;
        }
        oldName = stored;
        newName = tag.GetName();
    }
    tag.AssignInternalAddress(number);
    if (!tag.Write(number)) {
        TellSaveError();
        if (!oldName.empty())
            registry.RenameId(number, oldName);
        return false;
    }
    undo = [&registry, number, oldName] {
        if (!oldName.empty())
            registry.RenameId(number, oldName);
    };
    return true;
}

bool TagEdit::UpdateAnalog(std::string& oldName, std::string& newName, std::function<void()>& undo)
{
    atag tag;
    if (!CollectAnalogTag(tag))
        return false;
    const std::uint32_t number = analog_->GetNumber();
    Atag_registry& registry = AnalogRegistry();
    std::string stored;
    registry.GetName(number, stored);
    if (tag.GetName() != stored) {
        if (!registry.RenameId(number, tag.GetName())) {
            Message(kStrTagNameUsed, kStrTagCouldNotBeSaved, MB_OK | MB_ICONEXCLAMATION);
            return false;
        }
        oldName = stored;
        newName = tag.GetName();
    }
    // Also clears both names, so the caller sees no rename to carry into the input page's name
    // list.
    const auto undoRename = [&] {
        if (!oldName.empty())
            registry.RenameId(number, oldName);
        oldName.clear();
        newName.clear();
    };

    // The run: kept when it has the same size in the same unit, else given
    // back and a new one taken.
    std::uint32_t oldStart = 0;
    std::uint32_t oldSize = 0;
    const bool hadRun = registry.GetInternal(number, oldStart, oldSize);
    const bool oldInRegisters = InRegisters(analog_->GetDataType());
    const bool newInRegisters = InRegisters(tag.GetDataType());
    const std::uint32_t size = InternalSize(tag);
    // A run of 2 registers stays at its start when the type changes to another register type of
    // size 2; a change to size 4, or to text, frees it and takes a new run.
    const bool keepRun = hadRun && oldSize == size && oldInRegisters == newInRegisters;
    // Frees whatever the number holds in the new unit, then reserves the old run again at its old
    // start, so the registry ends as it was before the save.
    const auto restoreRun = [&registry, number, newInRegisters, hadRun, oldStart, oldSize, oldInRegisters] {
        registry.FreeInternal(number, newInRegisters);
        if (hadRun)
            registry.ReserveInternal(number, oldStart, oldSize, oldInRegisters);
    };
    // The old start is used as it is when the run is kept.
    std::uint32_t start = oldStart;
    if (!keepRun) {
        registry.FreeInternal(number, oldInRegisters);
        const std::int32_t given = registry.AllocateInternal(number, size, newInRegisters);
        if (given < 0) {
            Message(kStrInternalTableFull, kStrTagDataNotSaved, MB_OK);
            restoreRun();
            undoRename();
            return false;
        }
        start = static_cast<std::uint32_t>(given);
    }
    tag.SetInternalAddress(start, static_cast<std::uint8_t>(size));
    if (!tag.Write(number)) {
        TellSaveError();
        if (!keepRun)
            restoreRun();
        undoRename();
        return false;
    }
    // restoreRun is captured by value with its own copies, so the undo does not depend on this
    // function's locals after it returns.
    undo = [&registry, number, oldName, keepRun, restoreRun] {
        if (!keepRun)
            restoreRun();
        if (!oldName.empty())
            registry.RenameId(number, oldName);
    };
    return true;
}

bool TagEdit::SaveFromPage()
{
    // Saves asked for from a page never prompt.
    return SaveTag(true);
}

// ---------------------------------------------------------------- commands

void TagEdit::CmSave()
{
    SaveTag(true);
}

void TagEdit::CmNew()
{
    // The shown tag or edits are saved first; a refused or cancelled save leaves the current
    // record shown.
    if ((analog_ || digital_ || AnyPageModified()) && !SaveTag(false))
        return;
    ShowAnalogTag(nullptr);
    SelectPage(kInputPage);
    newTag_ = true;
    // A new record is named first, however New was asked for: the keys
    // typed next go to its name, not to the control that had the focus.
    input_->FocusControl(input_->GetNameBox());
}

void TagEdit::CmDelete()
{
    if ((!analog_ && !digital_) || IsReadOnly())
        return;
    if (RefuseDeleteOfUsedRecipeTag() || !AskDelete())
        return;
    // The record goes first: a delete the project refuses (it has said why)
    // leaves the tag named, listed and shown. The groups that held the tag
    // go without it in the same command.
    std::string name;
    std::uint16_t deleted = 0;
    // Number 0 has no stored record, so nothing is deleted and the editor just turns blank.
    if (analog_ && analog_->GetNumber() != 0) {
        const std::uint32_t number = analog_->GetNumber();
        // The run is given back in the units of the tag as it is stored.
        atag stored;
        // When the stored record cannot be read, the type of the shown tag is used instead.
        const int type = stored.Read(static_cast<std::int32_t>(number)) ? stored.GetDataType() : analog_->GetDataType();
        if (!DeleteWithItsGroups(static_cast<std::uint16_t>(number), [&] { return Database().DeleteAnalogTag(number); }))
            return;
        if (AnalogRegistry().GetName(number, name))
            AnalogRegistry().Remove(name, InRegisters(type));
        deleted = static_cast<std::uint16_t>(number);
    } else if (digital_ && digital_->GetNumber() != 0) {
        const std::uint32_t number = digital_->GetNumber();
        if (!DeleteWithItsGroups(static_cast<std::uint16_t>(number | 0x8000),
                                 [&] { return Database().DeleteDigitalTag(number); }))
            return;
        if (DigitalRegistry().GetName(number, name))
            DigitalRegistry().Remove(name, 0);
        deleted = static_cast<std::uint16_t>(number | 0x8000);
    }
    if (!name.empty())
        input_->RemoveTagName(name);
    ShowAnalogTag(nullptr);
    newTag_ = true;
    // deleted stays 0 when nothing stored was removed, and no recipe notice is sent then.
    if (deleted != 0)
        NotifyRecipeTagsChanged(deleted);
}

namespace {

// The tag's id as recipe groups hold it: a digital tag's number with 0x8000.
std::uint16_t RecipeTagId(const tagbase& tag, bool digital)
{
    // Analog tag 5 gives 5; digital tag 5 gives 0x8005.
    return static_cast<std::uint16_t>(digital ? tag.GetNumber() | 0x8000 : tag.GetNumber());
}

}  // namespace

bool TagEdit::RefuseDeleteOfUsedRecipeTag()
{
    // Only called from CmDelete after it checked that a tag is shown, so one of the two is set.
    const tagbase& tag = analog_ ? static_cast<const tagbase&>(*analog_) : *digital_;
    const TRecipeArray* recipes = GetProjectRecipeList();
    if (tag.GetNumber() == 0 || !recipes)
        return false;
    // A recipe operation holds one value for each tag of its group, in
    // their order: the group cannot lose a tag while operations use it.
    const std::uint16_t id = RecipeTagId(tag, digital_ != nullptr);
    for (const TRecipeGroup& group : recipes->Groups()) {
        if (std::find(group.GetTags().begin(), group.GetTags().end(), id) == group.GetTags().end())
            continue;
        const std::vector<std::string> users = FindUses(UseKind::RecipeGroup, group.GetNumber());
        // A group counts as in use when FindUses names something or its use count is above zero;
        // only the first such group is reported.
        if (users.empty() && group.GetUseCount() <= 0)
            continue;
        char text[4096];
        // The message is cut to fit 4096 bytes by snprintf.
        std::snprintf(text, sizeof text, Str(kStrTagInUsedRecipe), tag.GetName().c_str(), group.GetName().c_str(),
                      UseListText(users).c_str());
        TApp::MessageBox(TApp::Current(), GetHandle(), text,
                         Str(analog_ ? kStrTagDeleteCaption : kStrTagDeleteDigitalCaption), MB_OK | MB_ICONEXCLAMATION);
        return true;
    }
    return false;
}

// Groups are copied and the tag taken out of the copies; only changed copies are written, together
// with the record delete, in one command.
bool TagEdit::DeleteWithItsGroups(std::uint16_t id, const std::function<int()>& deleteRecord)
{
    adatabase& db = Database();
    TRecipeArray* recipes = GetProjectRecipeList();
    std::vector<TRecipeGroup> without;
    if (recipes)
        for (TRecipeGroup group : recipes->Groups())
            if (group.RemoveTag(id))
                without.push_back(std::move(group));
    TableCommand command(db);
    // A refused delete returns before any group is written.
    if (!IsDeleteDone(deleteRecord()))
        return false;
    for (const TRecipeGroup& group : without) {
        if (group.Write(db) != DF_OK) {
            command.Abandon();
            return false;
        }
    }
    if (!command.Finish())
        return false;
    // The held recipe list is changed only after the command is stored, so a failure leaves the
    // groups in memory as they were.
    for (const TRecipeGroup& group : without)
        if (TRecipeGroup* held = recipes->FindByNumber(group.GetNumber()))
            held->RemoveTag(id);
    return true;
}

bool TagEdit::AskDelete()
{
    const tagbase& tag = analog_ ? static_cast<const tagbase&>(*analog_) : *digital_;
    // The registry keeps the number of a tag something refers to from the
    // next new tag, so those references go on meaning no tag.
    const std::string question =
        tag.GetNumber() == 0 ? std::string()
                             : InUseQuestion(Str(kStrTagInUse), tag.GetName(),
                                             analog_ ? UseKind::AnalogTag : UseKind::DigitalTag, tag.GetNumber());
    const int caption = analog_ ? kStrTagDeleteCaption : kStrTagDeleteDigitalCaption;
    // An empty question means nothing refers to the tag, or it has no number, and the plain
    // confirmation is asked instead.
    if (question.empty())
        return Message(kStrTagSureDelete, caption, MB_YESNO | MB_ICONQUESTION) == IDYES;
    return TApp::MessageBox(TApp::Current(), GetHandle(), question.c_str(), Str(caption),
                            MB_YESNO | MB_ICONQUESTION) == IDYES;
}

void TagEdit::CmPrevious()
{
    std::string name;
    // A failed or cancelled save keeps the current tag shown and does not move.
    if (!SaveTag(false))
        return;
    // At the first tag there is none before: the editor stays and says so.
    if (input_->GetPreviousTagName(name))
        OpenTagByName(name);
    else
        SayNoneBeyond(kStrNoTagBefore);
}

void TagEdit::CmNext()
{
    std::string name;
    if (!SaveTag(false))
        return;
    if (input_->GetNextTagName(name))
        OpenTagByName(name);
    else
        SayNoneBeyond(kStrNoTagAfter);
}

void TagEdit::SayNoneBeyond(int text)
{
    MessageBeep(MB_OK);
    // The current tag's name fills the text; with no tag shown an empty name is used, and the
    // result is cut to 200 bytes.
    const tagbase* tag = analog_ ? static_cast<const tagbase*>(analog_.get()) : digital_.get();
    char said[200];
    std::snprintf(said, sizeof said, Str(text), tag ? tag->GetName().c_str() : "");
    SayInStatusLine(said);
}

void TagEdit::CeSave(TCommandEnabler& enabler)
{
    // A new record may be saved even unedited; system tags never.
    enabler.Enable((newTag_ || AnyPageModified()) && !IsReadOnly());
}

void TagEdit::CeDelete(TCommandEnabler& enabler)
{
    // Enabled for any shown tag, system ones included, though CmDelete then does nothing.
    enabler.Enable(analog_ || digital_);
}

// ---------------------------------------------------------------- Save All

bool TagEdit::IsModified()
{
    // Save All asks this, and Save below then stores without prompting.
    return AnyPageModified();
}

void TagEdit::Save()
{
    SaveTag(true);
}

// ---------------------------------------------------------------- registration

void RegisterTagEditor()
{
    RegisterEditorFactory(TEditorKind::Tags, [](TMDIClientWin& client, const TEditorRequest&) {
        auto* editor = new TagEdit(&client);
        // A window that cannot be created is deleted and an empty result given back.
        if (!editor->Create()) {
            delete editor;
            return TEditorWindows{};
        }
        return TEditorWindows{editor, editor->GetHost()};
    });
    // These commands are registered so the shell routes them to this window.
    for (UINT id : {CM_NEWRECORD, CM_SAVERECORD, CM_DELETERECORD, CM_PREVIOUSRECORD, CM_NEXTRECORD, CM_UNDO, CM_CUT,
                    CM_COPY, CM_PASTE})
        RegisterWindowCommand(id);
    // The icon is made from the embedded picture only when no icon resource exists already.
    if (!HasIconResource(TResId(kTagEditorIcon))) {
        if (const EmbeddedFile* icon = FindEmbeddedFile(TagEditorPictureFiles(), "tag_editor.xpm"))
            RegisterIconResource(TResId(kTagEditorIcon), icon->data, icon->size);
    }
}
