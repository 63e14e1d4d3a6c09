/*
 * The Input page of the tag editor holds the tag's name, data type, recipe box, channel, text
 * length and address grid, and moves them between a tag object and its controls. The name box
 * lists every analog and digital tag name once and follows the registries' added and removed
 * notices. The type list drops Floating Point and Double Bit while the recipe box is checked, and
 * the channel list offers only the channels the project's protocols can address. Loads fill the
 * controls inside Refresh, which raises the shared refreshing_ counter so that each change handler
 * returns at once and nothing counts as an edit. SaveAnalogTag and SaveDigitalTag write into a tag
 * the sheet supplies and stop at the first missing or invalid entry with a message.
 */
#include "plintvlr/tables/ui/tag_input_page.h"

#include "plintvlr/db/adatabase.h"
#include "plintvlr/db/atag.h"
#include "plintvlr/db/atag_registry.h"
#include "plintvlr/db/dtag.h"
#include "plintvlr/db/dtag_registry.h"
#include "plintvlr/db/qs_globals.h"
#include "plintvlr/db/quellstor.h"
#include "plintvlr/db/tag_reference.h"
#include "plintvlr/base/app.h"
#include "plintvlr/base/str.h"
#include "plintvlr/shell/controls/grid_cells.h"
#include "plintvlr/shell/controls/num_edit.h"
#include "plintvlr/tables/ui/address_rows.h"
#include "plintvlr/tables/ui/edit_combo_box.h"
#include "plintvlr/tables/ui/input_grid.h"
#include "plintvlr/tables/ui/tag_edit.h"
#include "plintvlr/tables/ui/tag_editor_string_ids.h"
#include "platform/ui/controls/check_box.h"
#include "platform/ui/controls/static.h"
#include "platform/ui/controls/up_down.h"
#include "platform/ui/dialog_template.h"
#include "platform/ui/styles.h"
#include "platform/ui/window_api.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <functional>
#include <set>

namespace {

// Listed in code order, so in the full list an entry's index is its type code; GetDataType and
// SelectDataType rely on this.
constexpr int kTypeTexts[] = {kStrTypeUnsignedWord, kStrTypeSignedWord, kStrTypeUnsignedDword, kStrTypeSignedDword,
                              kStrTypeFloat,        kStrTypeText,       kStrTypeSingleBit,     kStrTypeDoubleBit};
// The two types a recipe tag cannot have, and where they stand in the full list.
constexpr int kFloatIndex = kTypeFloat;
constexpr int kDoubleBitIndex = kTypeDoubleBit;
// Channel numbers as channels_ holds them: 1 and 2 are the project's two ports (channels A and B),
// and this one is the panel's own registers.
constexpr int kInternalChannel = 0;

// Every page's constructor calls this, but only the first call registers the template. The name
// box is CBS_SORT, which FindName and NeighbourName rely on to search the list in case-folded
// order.
void RegisterInputTemplate()
{
    static bool registered = false;
    if (registered)
        return;
    registered = true;
    const DWORD page = WS_CHILD | DS_CONTROL;
    const DWORD dropList = CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP;
    RegisterDialogTemplate(IDD_TAG_INPUT, {Str(kStrInputPage), 0, 0, 212, 128, page, "MS Sans Serif", 8, {
        LText(Str(kStrTagNameLabel), -1, 7, 8, 44, 8),
        ComboBox(IDC_TAG_NAME, 54, 6, 110, 120, CBS_DROPDOWN | CBS_SORT | WS_VSCROLL | WS_TABSTOP),
        LText(Str(kStrDataTypeLabel), -1, 7, 24, 44, 8),
        ComboBox(IDC_TAG_DATATYPE, 54, 22, 80, 90, dropList),
        AutoCheckBox(Str(kStrRecipeTag), IDC_TAG_RECIPE, 142, 23, 62, 10, WS_TABSTOP),
        LText(Str(kStrChannelLabel), IDC_TAG_CHANNEL_LABEL, 7, 40, 44, 8),
        ComboBox(IDC_TAG_CHANNEL, 54, 38, 50, 60, dropList),
        Control("", IDC_TAG_GRID, "TrmtGrid32", WS_TABSTOP, 7, 54, 198, 70),
        LText(Str(kStrTextLengthLabel), IDC_TAG_TEXTLENGTH_LABEL, 112, 40, 48, 8),
        EditText(IDC_TAG_TEXTLENGTH, 162, 38, 26, 12, ES_LEFT | WS_BORDER | WS_TABSTOP),
        UpDown(IDC_TAG_TEXTLENGTH_UPDOWN, 188, 38, 10, 12, UDS_ARROWKEYS | UDS_SETBUDDYINT | UDS_ALIGNRIGHT),
    }});
}

adatabase& Database()
{
    return _QSglobals.GetDatabase();
}

// Compares two names as the sorted list orders them, without regard to case.
int CompareFolded(std::string_view a, std::string_view b)
{
    const std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        const int x = std::tolower(static_cast<unsigned char>(a[i]));
        const int y = std::tolower(static_cast<unsigned char>(b[i]));
        if (x != y)
            return x < y ? -1 : 1;
    }
    // When one name is a prefix of the other, the shorter sorts first: "Tag" before "tag1", and
    // "Tag" against "tag" gives 0.
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

// Spaces are stripped in the first pass and tabs in the second, so "  \tPump\t " becomes
// "\tPump\t" and then "Pump"; a text of blanks only gives an empty string.
std::string Trimmed(std::string text)
{
    for (const char* blanks : {" ", "\t"}) {
        const std::size_t first = text.find_first_not_of(blanks);
        if (first == std::string::npos)
            return {};
        text = text.substr(first, text.find_last_not_of(blanks) - first + 1);
    }
    return text;
}

// Whether a tag registry of the open project holds the name.
bool AnyTagBears(std::string_view name)
{
    // Either registry may be absent and then counts as not holding the name; Find gives 0 when the
    // name is not there.
    adatabase& db = Database();
    return (db.GetAnalogRegistry() && db.GetAnalogRegistry()->Find(name) != 0) ||
           (db.GetDigitalRegistry() && db.GetDigitalRegistry()->Find(name) != 0);
}

// A register number in a stored internal address: its first 16 bits, low byte first.
std::uint16_t RegisterOf(const tagbase& tag, int address)
{
    // An empty address counts as register 1. Bytes 0x34, 0x12 give 0x1234; a one-byte address
    // gives just that byte.
    const remote_address& stored = tag.Address(address);
    const std::size_t n = stored.GetLength();
    if (n == 0 || !stored.GetData())
        return 1;
    return static_cast<std::uint16_t>(stored.ByteAt(0) | (n > 1 ? stored.ByteAt(1) << 8 : 0));
}

void SetInternalAddress(tagbase& tag, int address, std::uint16_t value)
{
    // The reverse of RegisterOf: register 300 is stored as 0x2C, 0x01, 0, 0 with the register
    // kind.
    const std::uint8_t bytes[4] = {static_cast<std::uint8_t>(value & 0xFF), static_cast<std::uint8_t>(value >> 8), 0,
                                   0};
    tag.SetAddress(address, bytes, sizeof bytes, kAddressRegister);
}

}  // namespace

// Snapshots what the address rows depend on: the protocol on ports 1 and 2 (the port out-value is
// not used) and whether the channel protocols system record exists (a 0 result). FillChannelList
// offers a port only when its protocol is 0 or more.
TChannelSetup CurrentChannelSetup()
{
    adatabase& db = Database();
    TChannelSetup setup;
    int port = 0;
    setup.protocolA = db.GetPortProtocol(1, port);
    setup.protocolB = db.GetPortProtocol(2, port);
    std::uint32_t position = 0;
    std::uint16_t length = 0;
    setup.channelTable = db.GetSystemRecordInfo(kRecChannelProtocols, position, length) == 0;
    return setup;
}

// Each name, type, channel and recipe notification goes to its handler, and a change of the text
// length only marks the page modified.
const TResponseTable tgintab::Responses{&TZKPropPage::Responses, {
    OnNotify<&tgintab::TagNameChosen>(IDC_TAG_NAME, CBN_SELENDOK),
    OnNotify<&tgintab::NameSelChanged>(IDC_TAG_NAME, CBN_SELCHANGE),
    OnNotify<&tgintab::NameListOpened>(IDC_TAG_NAME, CBN_DROPDOWN),
    OnNotify<&tgintab::NameListClosed>(IDC_TAG_NAME, CBN_CLOSEUP),
    OnNotify<&tgintab::NameEdited>(IDC_TAG_NAME, CBN_EDITCHANGE),
    OnNotify<&tgintab::DataTypeChanged>(IDC_TAG_DATATYPE, CBN_SELCHANGE),
    OnNotify<&tgintab::ChannelChanged>(IDC_TAG_CHANNEL, CBN_SELCHANGE),
    OnNotify<&tgintab::RecipeTagClicked>(IDC_TAG_RECIPE, BN_CLICKED),
    OnNotify<&tgintab::MarkModified>(IDC_TAG_TEXTLENGTH, EN_CHANGE),
}};

// The controls are wrapped here, before the page window exists. The channel setup is taken and the
// rows built now, so the grid has its rows before SetupWindow fills in their choices.
tgintab::tgintab(TagEdit* sheet) : TZKPropPage(sheet, IDD_TAG_INPUT, kTagInputHelp), sheet_(sheet)
{
    RegisterInputTemplate();
    // The limit counts the NUL behind the name.
    name_ = new TEditComboBox(this, IDC_TAG_NAME, kMaxTagName + 1);
    dataType_ = new TComboBox(this, IDC_TAG_DATATYPE);
    recipe_ = new TCheckBox(this, IDC_TAG_RECIPE);
    channelLabel_ = new TStatic(this, IDC_TAG_CHANNEL_LABEL);
    channel_ = new TComboBox(this, IDC_TAG_CHANNEL);
    textLengthLabel_ = new TStatic(this, IDC_TAG_TEXTLENGTH_LABEL);
    textLength_ = new TNumEdit(this, IDC_TAG_TEXTLENGTH);
    textLength_->SetRange(kMaxTextLength, 0);
    textLengthUpDown_ = new TUpDown(this, IDC_TAG_TEXTLENGTH_UPDOWN);
    grid_ = new InputGrid(this, IDC_TAG_GRID);
    setup_ = CurrentChannelSetup();
    BuildRows();
}

tgintab::~tgintab()
{
    // Also done in CleanupWindow; hearsRegistries_ makes the second call do nothing, so a page
    // whose window was never cleaned up still leaves the registries.
    StopListening();
}

void tgintab::BuildRows()
{
    // The register row comes first (kRegisterRowId) and is used only on the internal channel. The
    // field rows follow at kFirstFieldRowId plus the field's number, which UpdateLayout uses to
    // find them again.
    fields_ = std::make_unique<TAddressFields>(Database().GetProtocolLibrary(),
                                               std::vector<int>{setup_.protocolA, setup_.protocolB}, 2);
    grid_->AddRow(new TGUShortEdit(this, kRegisterRowId, 1, 0, 0, 54, 12, 11, 0, 9999), Str(kStrRegisterRow),
                  DT_RIGHT);
    AddAddressRows(*grid_, *this, *fields_, kFirstFieldRowId);
}

void tgintab::SetupWindow()
{
    // Held raised for the whole setup, so that filling the lists and resetting the fields fire no
    // handler and do not mark the page modified.
    ++refreshing_;
    TZKPropPage::SetupWindow();
    textLengthUpDown_->SetBuddy(textLength_->GetHandle());
    textLengthUpDown_->SetRange(0, kMaxTextLength);
    FillNameList();
    for (int text : kTypeTexts)
        dataType_->AddString(Str(text));
    FillChannelList();
    FillAddressChoices(*grid_, *fields_, kFirstFieldRowId);
    ResetFields(kTypeUnsignedWord);
    UpdateLayout();
    --refreshing_;
}

void tgintab::CleanupWindow()
{
    StopListening();
    TZKPropPage::CleanupWindow();
}

// ---------------------------------------------------------------- the name list

void tgintab::FillNameList()
{
    // The set keeps a name that both an analog and a digital tag bear to one entry.
    adatabase& db = Database();
    std::set<std::string> listed;
    for (tagregistry* registry : {static_cast<tagregistry*>(db.GetAnalogRegistry()),
                                  static_cast<tagregistry*>(db.GetDigitalRegistry())}) {
        if (!registry)
            continue;
        // Registered before the walk, so notices sent from here on reach OnRegistryNotice.
        registry->AddListener(this);
        // Walk from the first name and give a browser of the registry its position back.
        const int kind = registry->GetIterationKind();
        // The registry's iteration state is shared with any other browser of it; it is saved here
        // and put back after the walk.
        const std::int32_t position = registry->GetIterationPosition();
        registry->SetIteration(1, 0);
        std::string name;
        std::uint32_t id = 0;
        while (registry->Next(name, id, kWalkForward)) {
            if (listed.insert(name).second)
                name_->AddString(name.c_str());
        }
        registry->SetIteration(kind, position);
    }
    // Set even when neither registry exists; StopListening checks each registry again.
    hearsRegistries_ = true;
}

void tgintab::StopListening()
{
    // Only the first call after FillNameList removes the listeners.
    if (!hearsRegistries_)
        return;
    hearsRegistries_ = false;
    adatabase& db = Database();
    if (db.GetAnalogRegistry())
        db.GetAnalogRegistry()->RemoveListener(this);
    if (db.GetDigitalRegistry())
        db.GetDigitalRegistry()->RemoveListener(this);
}

LRESULT tgintab::OnRegistryNotice(UINT message, WPARAM wParam, LPARAM)
{
    // The notice's wParam carries the tag's name as a NUL-terminated string. It is ignored before
    // the name box exists, because the list is filled whole in SetupWindow.
    if (!name_->IsWindow() || !wParam)
        return 0;
    const std::string name = reinterpret_cast<const char*>(wParam);
    if (message == kTagAddedNotice)
        AddTagName(name);
    else if (message == kTagRemovedNotice)
        RemoveTagName(name);
    return 0;
}

// Returns the index of the exact-case entry, or -1. With "alpha", "Beta", "beta", "gamma" and the
// name "beta": the halving stops at 1 ("Beta"), which differs only in case, so the scan goes on
// and returns 2.
int tgintab::FindName(std::string_view name) const
{
    if (name.empty())
        return -1;
    const int count = name_->GetCount();
    // The list keeps its names sorted without regard to case: the name stands
    // among those equal to it but for case, found by halving, so that showing
    // a tag costs no more in a project of thousands of names.
    int low = 0;
    int high = count;
    while (low < high) {
        const int mid = (low + high) / 2;
        if (CompareFolded(name_->GetString(mid), name) < 0)
            low = mid + 1;
        else
            high = mid;
    }
    for (int i = low; i < count; ++i) {
        const std::string listed = name_->GetString(i);
        if (listed == name)
            return i;
        if (CompareFolded(listed, name) != 0)
            break;
    }
    // Letters beyond ASCII may fold otherwise in the list's order: look at every name.
    if (std::all_of(name.begin(), name.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; }))
        return -1;
    // Reached only for names with a byte of 0x80 or more, after the folded search has missed.
    for (int i = 0; i < count; ++i) {
        if (name_->GetString(i) == name)
            return i;
    }
    return -1;
}

void tgintab::AddTagName(std::string_view name)
{
    // The duplicate check keeps a name that a tag of each kind bears to one entry.
    if (!name.empty() && FindName(name) < 0)
        Refresh([&] { name_->AddString(std::string(name).c_str()); });
}

void tgintab::RemoveTagName(std::string_view name)
{
    const int index = FindName(name);
    // The entry stays while any registry still holds the name, e.g. while a digital tag is still
    // named like a deleted analog one.
    if (index < 0 || AnyTagBears(name))
        return;
    // Taking an entry off the list must not change what the box shows.
    Refresh([&] {
        const std::string text = name_->GetText();
        name_->DeleteString(index);
        // Indices after the deleted entry have moved down by one, so the selection is found again
        // by the text.
        name_->SetSelIndex(FindName(text));
        name_->SetText(text.c_str());
    });
}

void tgintab::RenameTagName(std::string_view oldName, std::string_view newName)
{
    // Removal first: the old entry goes unless a tag of the other kind still bears the name, then
    // the new one is added unless already listed.
    RemoveTagName(oldName);
    AddTagName(newName);
}

void tgintab::SelectName(std::string_view name)
{
    // A name not in the list (a new tag's typed name) leaves nothing selected while the box still
    // shows it.
    Refresh([&] {
        name_->SetSelIndex(FindName(name));
        name_->SetText(std::string(name).c_str());
    });
    // Remembered so that TagNameChosen can put the open tag's name back after the list has changed
    // the box.
    shownName_ = std::string(name);
}

// May return an index outside the list (past the end, or -1); the callers check the range.
int tgintab::NeighbourName(int step) const
{
    const int count = name_->GetCount();
    const int index = name_->GetSelIndex();
    if (index >= 0)
        return index + step;
    // A new tag: the name after (before) the place its typed name takes in
    // the sorted list; without a name, the first (last) of the list.
    const std::string typed = name_->GetText();
    if (typed.empty())
        return step > 0 ? 0 : count - 1;
    const auto sortsAfter = [&](const std::string& entry) {
        return std::lexicographical_compare(typed.begin(), typed.end(), entry.begin(), entry.end(), [](char a, char b) {
            return std::tolower(static_cast<unsigned char>(a)) < std::tolower(static_cast<unsigned char>(b));
        });
    };
    int place = 0;
    // Example: list "Alpha", "Gamma", typed "Beta": place stops at 1, so Next gives "Gamma" and
    // Previous "Alpha". A typed "alpha" is not less than "Alpha", so place moves past it.
    while (place < count && !sortsAfter(name_->GetString(place)))
        ++place;
    return step > 0 ? place : place - 1;
}

bool tgintab::GetNextTagName(std::string& name) const
{
    const int index = NeighbourName(1);
    // False past either end, and for an empty list, where NeighbourName gives 0 or -1.
    if (index < 0 || index >= name_->GetCount())
        return false;
    name = name_->GetString(index);
    return true;
}

bool tgintab::GetPreviousTagName(std::string& name) const
{
    const int index = NeighbourName(-1);
    if (index < 0 || index >= name_->GetCount())
        return false;
    name = name_->GetString(index);
    return true;
}

void tgintab::TagNameChosen()
{
    if (refreshing_)
        return;
    // Nothing selected means nothing was picked, e.g. a typed name.
    const int index = name_->GetSelIndex();
    if (index < 0)
        return;
    const std::string picked = name_->GetString(index);
    // The open tag's name, not the picked one, is what a save must find in the box.
    SelectName(shownName_);
    // The sheet may ask whether to save. The picked tag opens only when SaveTag gives true; after
    // a cancel or a failed save the box goes on showing the open tag.
    if (sheet_->SaveTag(false))
        sheet_->OpenTagByName(picked);
}

void tgintab::NameSelChanged()
{
    // A choice made in the open list comes with its CBN_SELENDOK.
    if (!nameListOpen_)
        TagNameChosen();
}

void tgintab::NameEdited()
{
    if (refreshing_)
        return;
    // Keeps shownName_ in step with the typing, so a later pick from the list puts the typed name
    // back before the save.
    shownName_ = name_->GetText();
    MarkModified();
}

// ---------------------------------------------------------------- data type, channel, layout

void tgintab::Refresh(const std::function<void()>& change)
{
    // A counter, not a flag: Refresh calls inside a Refresh (ResetFields runs AdjustTypeList and
    // SelectDataType) keep it raised until the outermost one ends.
    ++refreshing_;
    change();
    --refreshing_;
}

void tgintab::MarkModified()
{
    if (!refreshing_)
        modified_ = true;
}

bool tgintab::IsPageModified() const
{
    // The grid keeps its own modified state for cell edits; ClearPageModified clears both.
    return modified_ || grid_->IsModified();
}

void tgintab::ClearPageModified()
{
    modified_ = false;
    grid_->SetModified(false);
}

int tgintab::GetDataType() const
{
    const int index = dataType_->GetSelIndex();
    // No selection reads as Unsigned Word.
    if (index < 0)
        return kTypeUnsignedWord;
    // Without Floating Point and Double Bit the entries after Signed Dword stand one code on. The
    // list's own shape tells, not the recipe box: a click on the box comes before the list follows it.
    const bool shortList = dataType_->GetCount() < static_cast<int>(std::size(kTypeTexts));
    // Example: in the recipe list, index 4 is Text and gives code 5, and index 5 gives Single
    // Bit's code 6; indices 0 to 3 stand as they are.
    return shortList && index > kTypeSignedDword ? index + 1 : index;
}

bool tgintab::IsRecipeTag() const
{
    // A checked box on a Floating Point tag does not make it a recipe tag.
    return recipe_->GetCheck() == BST_CHECKED && GetDataType() != kTypeFloat;
}

int tgintab::ChosenChannel() const
{
    // channels_ turns a list index into a channel number, since not every channel is offered: with
    // only B and internal, channels_ is {2, 0} and index 0 gives 2. Before the window exists, or
    // with nothing selected, the result is -1.
    const int index = channel_->IsWindow() ? channel_->GetSelIndex() : -1;
    return index >= 0 && index < static_cast<int>(channels_.size()) ? channels_[static_cast<std::size_t>(index)] : -1;
}

bool tgintab::IsInternalChannel() const
{
    return ChosenChannel() == kInternalChannel;
}

int tgintab::GetChannelProtocol() const
{
    // Internal or no channel has no protocol: -1.
    switch (ChosenChannel()) {
    case 1: return setup_.protocolA;
    case 2: return setup_.protocolB;
    default: return -1;
    }
}

std::string tgintab::GetChannelText() const
{
    const int index = channel_->GetSelIndex();
    return index >= 0 ? channel_->GetString(index) : std::string();
}

std::string tgintab::GetInputAddressText() const
{
    // A recipe tag has no input address and gives empty text.
    if (IsRecipeTag())
        return {};
    const int channel = ChosenChannel();
    if (channel == kInternalChannel) {
        char text[16];
        // Right-aligned in four places: register 12 gives "  12".
        std::snprintf(text, sizeof text, "%4d", fields_->Register(1));
        return text;
    }
    std::vector<std::uint8_t> bytes;
    // Empty when the PLC entry does not build into a stored address.
    if (!BuildInput(1, channel, bytes))
        return {};
    return std::string(bytes.begin(), bytes.end());
}

void tgintab::FillChannelList()
{
    // channels_ is rebuilt in step with the list entries. A port is offered only when it has a
    // protocol and at least one address field; the internal channel only on a graphic panel.
    Refresh([&] {
        channel_->ClearList();
        channels_.clear();
        if (setup_.protocolA >= 0 && fields_->FieldCount(0) > 0) {
            channel_->AddString(Str(kStrChannelA));
            channels_.push_back(1);
        }
        if (setup_.protocolB >= 0 && fields_->FieldCount(1) > 0) {
            channel_->AddString(Str(kStrChannelB));
            channels_.push_back(2);
        }
        if (Quellstor(Database().GetPanelType()).IsGraphicPanel()) {
            channel_->AddString(Str(kStrChannelInternal));
            channels_.push_back(kInternalChannel);
        }
    });
}

void tgintab::SelectChannel(int channel)
{
    // A channel not offered selects nothing (-1).
    int index = -1;
    for (std::size_t i = 0; i < channels_.size(); ++i) {
        if (channels_[i] == channel)
            index = static_cast<int>(i);
    }
    Refresh([&] { channel_->SetSelIndex(index); });
}

void tgintab::AdjustTypeList()
{
    Refresh([&] {
        // The type is read before the list changes shape and selected again after, so the tag
        // keeps its type where the new list has it.
        const int code = GetDataType();
        const bool recipe = recipe_->GetCheck() == BST_CHECKED;
        const bool full = dataType_->GetCount() == static_cast<int>(std::size(kTypeTexts));
        if (!recipe && !full) {
            // Floating Point goes in first: the six-entry list then has seven, and Double Bit at
            // kDoubleBitIndex lands at the end.
            dataType_->InsertString(Str(kTypeTexts[kFloatIndex]), kFloatIndex);
            dataType_->InsertString(Str(kTypeTexts[kDoubleBitIndex]), kDoubleBitIndex);
        } else if (recipe && full) {
            // Double Bit is taken out first so that kFloatIndex still points at Floating Point.
            dataType_->DeleteString(kDoubleBitIndex);
            dataType_->DeleteString(kFloatIndex);
        }
        SelectDataType(code);
    });
}

void tgintab::SelectDataType(int code)
{
    // Follows the check box; the callers run AdjustTypeList first, so box and list agree.
    const bool recipe = recipe_->GetCheck() == BST_CHECKED;
    int index = code;
    if (recipe && code > kTypeFloat)
        index = code - 1;
    // Floating Point and Double Bit have no entry in the recipe list, so nothing is selected.
    if (recipe && (code == kTypeFloat || code == kTypeDoubleBit))
        index = -1;
    Refresh([&] { dataType_->SetSelIndex(index); });
}

bool tgintab::IsReadOnly() const
{
    const atag* analog = sheet_->GetAnalogTag();
    const dtag* digital = sheet_->GetDigitalTag();
    // A system tag of either kind makes the page read-only.
    return (analog && analog->IsSystemTag()) || (digital && digital->IsSystemTag());
}

void tgintab::UpdateLayout()
{
    // Called from handlers and loads that can run before the page window exists.
    if (!IsWindow())
        return;
    const bool readOnly = IsReadOnly();
    AdjustTypeList();
    const int code = GetDataType();
    const int index = dataType_->GetSelIndex();
    const bool recipe = recipe_->GetCheck() == BST_CHECKED;

    // Column 0 holds input 2, which only a Double Bit tag has.
    if (code == kTypeDoubleBit)
        grid_->ShowColumn(0);
    else
        grid_->HideColumn(0);
    dataType_->EnableWindow(!readOnly);
    // When the box is unchecked the list is full and index equals code. The box is hidden for
    // Floating Point and Double Bit, for a read-only tag and on panels without recipes.
    const bool hideRecipe = (!recipe && (index == kFloatIndex || index == kDoubleBitIndex)) || readOnly ||
                            !Quellstor(Database().GetPanelType()).HasRecipes();
    recipe_->ShowWindow(hideRecipe ? SW_HIDE : SW_SHOW);
    const int textShow = code == kTypeText && !readOnly ? SW_SHOW : SW_HIDE;
    textLengthLabel_->ShowWindow(textShow);
    textLength_->ShowWindow(textShow);
    textLengthUpDown_->ShowWindow(textShow);
    // A recipe tag has no address (SaveCommon stores an empty one), so channel and grid are
    // hidden.
    const int addressShow = !recipe && !readOnly ? SW_SHOW : SW_HIDE;
    channelLabel_->ShowWindow(addressShow);
    channel_->ShowWindow(addressShow);
    // Without a channel to choose there is no address to enter.
    grid_->ShowWindow(addressShow == SW_SHOW && !channels_.empty() ? SW_SHOW : SW_HIDE);

    const int channel = ChosenChannel();
    if (TGridRow* row = grid_->FindRow(kRegisterRowId)) {
        row->SetTitle(Str(code < kTypeSingleBit ? kStrRegisterRow : kStrBitRow));
        // The register row is titled for bits or registers by type and shows only on the internal
        // channel; each field row shows only on its own channel (fields count channels from 0,
        // hence +1).
        row->Show(channel == kInternalChannel);
    }
    for (int k = 0; k < fields_->FieldCount(); ++k) {
        if (TGridRow* row = grid_->FindRow(kFirstFieldRowId + k))
            row->Show(channel == fields_->Field(k).channel + 1);
    }
    grid_->Invalidate();
}

void tgintab::DataTypeChanged()
{
    if (refreshing_)
        return;
    // The layout follows the choice before the page counts as modified; the same holds for the
    // channel and recipe handlers below.
    UpdateLayout();
    modified_ = true;
}

void tgintab::ChannelChanged()
{
    if (refreshing_)
        return;
    UpdateLayout();
    modified_ = true;
}

void tgintab::RecipeTagClicked()
{
    if (refreshing_)
        return;
    UpdateLayout();
    modified_ = true;
}

// ---------------------------------------------------------------- loading

void tgintab::ResetFields(int code)
{
    // The defaults of a new tag: no recipe, the given type, the first channel offered, text length
    // 0, empty fields.
    Refresh([&] {
        recipe_->SetCheck(BST_UNCHECKED);
        AdjustTypeList();
        SelectDataType(code);
        channel_->SetSelIndex(channels_.empty() ? -1 : 0);
        textLength_->SetValue(0);
        textLengthUpDown_->SetPos(0);
        fields_->Reset();
    });
    // Outside the Refresh because SelectName raises the counter itself; it also clears shownName_.
    SelectName("");
}

void tgintab::LoadInput(int column, const tagbase& tag, int address, int channel)
{
    // An address without data loads as empty bytes. Channels 1 and 2 are fields' channels 0 and 1.
    const remote_address& stored = tag.Address(address);
    const std::span<const std::uint8_t> bytes(stored.GetData(), stored.GetData() ? stored.GetLength() : 0);
    fields_->Load(column, channel - 1, bytes);
}

void tgintab::LoadAnalogTag(const atag* tag)
{
    if (!tag) {
        ResetFields(kTypeUnsignedWord);
    } else {
        SelectName(tag->GetName());
        Refresh([&] {
            const int code = tag->GetDataType();
            // A Floating Point tag is never a recipe tag.
            recipe_->SetCheck(tag->IsRecipeTag() && code != kTypeFloat ? BST_CHECKED : BST_UNCHECKED);
            AdjustTypeList();
            SelectDataType(code);
            // Both columns are emptied first, so that nothing of the previously shown tag stays
            // behind.
            fields_->ClearColumn(0, true);
            fields_->ClearColumn(1, true);
            if (tag->Address(0).GetKind() == kAddressPlc) {
                // Any stored channel other than A is taken as channel B.
                const int channel = tag->GetAddressChannel(0) == kChannelA ? 1 : 2;
                SelectChannel(channel);
                LoadInput(1, *tag, 0, channel);
            } else {
                // A stored address that is not of the PLC kind is read as an internal register.
                fields_->SetRegister(1, RegisterOf(*tag, 0));
                SelectChannel(kInternalChannel);
            }
            std::uint32_t start = 0;
            std::uint8_t size = 0;
            tag->GetInternalAddress(start, size);
            // Only Text tags show a length: the stored size, capped at kMaxTextLength; other types
            // show 0.
            const int length = code == kTypeText ? std::min<int>(size, kMaxTextLength) : 0;
            textLength_->SetValue(length);
            textLengthUpDown_->SetPos(length);
        });
    }
    grid_->ValuesChanged();
    UpdateLayout();
    // Cleared last, since UpdateLayout and the grid's refresh come after the loading.
    modified_ = false;
}

void tgintab::LoadDigitalTag(const dtag* tag)
{
    if (!tag) {
        ResetFields(kTypeSingleBit);
    } else {
        SelectName(tag->GetName());
        Refresh([&] {
            // The second-input flag makes the tag Double Bit; input 2 is stored as address 1 and
            // shown in column 0.
            const bool doubleBit = (tag->GetFlags() & kDtagSecondInput) != 0;
            // A Double Bit tag is never a recipe tag.
            recipe_->SetCheck(tag->IsRecipeTag() && !doubleBit ? BST_CHECKED : BST_UNCHECKED);
            AdjustTypeList();
            SelectDataType(doubleBit ? kTypeDoubleBit : kTypeSingleBit);
            if (tag->Address(0).GetKind() == kAddressPlc) {
                // Input 2 is read on input 1's channel.
                const int channel = tag->GetAddressChannel(0) == kChannelA ? 1 : 2;
                SelectChannel(channel);
                LoadInput(1, *tag, 0, channel);
                if (doubleBit)
                    LoadInput(0, *tag, 1, channel);
            } else {
                fields_->ClearColumn(1, false);
                fields_->SetRegister(1, RegisterOf(*tag, 0));
                if (doubleBit) {
                    fields_->ClearColumn(0, false);
                    fields_->SetRegister(0, RegisterOf(*tag, 1));
                }
                SelectChannel(kInternalChannel);
            }
            textLength_->SetValue(0);
            textLengthUpDown_->SetPos(0);
        });
    }
    grid_->ValuesChanged();
    UpdateLayout();
    modified_ = false;
}

// ---------------------------------------------------------------- saving

void tgintab::Refuse(int text, TWindow* focus)
{
    // The page is brought forward first so that the control the message names, and then the focus,
    // are on screen.
    sheet_->SelectPage(*this);
    TApp::MessageBox(TApp::Current(), GetHandle(), Str(text), Str(kStrMandatoryField), MB_OK | MB_ICONEXCLAMATION);
    if (focus)
        focus->SetFocus();
}

int tgintab::TextLength() const
{
    // The edit may hold any number: -3 reads as 0, and anything above kMaxTextLength as
    // kMaxTextLength.
    return std::clamp(textLength_->GetValue(), 0, kMaxTextLength);
}

bool tgintab::BuildInput(int column, int channel, std::vector<std::uint8_t>& bytes) const
{
    bytes.clear();
    std::vector<std::uint8_t> entered;
    // False for the internal channel, no channel, or an entry the fields cannot build.
    if ((channel != 1 && channel != 2) || !fields_->Build(column, channel - 1, entered))
        return false;
    // Stored in the form the report import reads back, and only when it
    // reads back: what the editor keeps, the report writes and the import takes.
    const char registerLetter = GetDataType() >= kTypeSingleBit ? 'B' : 'R';
    return StoredTagAddress(kAddressPlc, entered, registerLetter, fields_->Protocol(channel - 1), bytes);
}

bool tgintab::SaveCommon(tagbase& tag, bool digital)
{
    // The name is cut to kMaxTagName before trimming; a blank name is refused with the focus in
    // the name box.
    const std::string name = Trimmed(name_->GetText().substr(0, kMaxTagName));
    if (name.empty()) {
        Refuse(kStrTagNameMissing, name_);
        return false;
    }
    tag.SetName(name);
    // A cell being edited hands its value to the grid where it stands: the
    // focus stays in it, so that the next key goes on editing there.
    if (grid_->HasFocus() && !grid_->CanClose())
        return false;
    if (IsRecipeTag()) {
        // A recipe tag is stored with an empty PLC address and no channel.
        tag.SetAddress(0, nullptr, 0, kAddressPlc);
        return true;
    }
    const int channel = ChosenChannel();
    const bool doubleBit = digital && GetDataType() == kTypeDoubleBit;
    // The internal channel stores registers only, never a channel number.
    if (channel == kInternalChannel) {
        SetInternalAddress(tag, 0, fields_->Register(1));
        if (doubleBit) {
            tag.SetFlag(kDtagSecondInput);
            SetInternalAddress(tag, 1, fields_->Register(0));
        }
        return true;
    }
    std::vector<std::uint8_t> first;
    std::vector<std::uint8_t> second;
    // Both inputs are built before either is written, so a bad input 2 leaves the tag's addresses
    // untouched.
    if (!BuildInput(1, channel, first) || (doubleBit && !BuildInput(0, channel, second))) {
        // The focus goes to the grid only when it is on screen.
        Refuse(kStrInputAddressInvalid, grid_->IsWindowVisible() ? grid_ : nullptr);
        return false;
    }
    tag.SetAddress(0, first.data(), first.size(), kAddressPlc);
    if (doubleBit) {
        tag.SetFlag(kDtagSecondInput);
        tag.SetAddress(1, second.data(), second.size(), kAddressPlc);
    }
    // Channel numbers are stored only when the project has the channel protocols record.
    if (setup_.channelTable) {
        tag.SetAddressChannel(0, static_cast<std::uint8_t>(channel));
        if (doubleBit)
            tag.SetAddressChannel(1, static_cast<std::uint8_t>(channel));
        tag.SetFlag(kTagFlagChannels);
    }
    return true;
}

bool tgintab::SaveAnalogTag(atag& tag)
{
    if (!SaveCommon(tag, false))
        return false;
    const int code = GetDataType();
    tag.SetDataType(static_cast<std::uint8_t>(code));
    // Internal address 0 with a size of atag::RegistersForType for the type and the page's text
    // length.
    tag.SetInternalAddress(0, static_cast<std::uint8_t>(atag::RegistersForType(code, TextLength())));
    // A Floating Point tag gets no recipe setting, so it keeps the value the tag had.
    if (code != kTypeFloat)
        tag.SetRecipeTag(IsRecipeTag());
    return true;
}

bool tgintab::SaveDigitalTag(dtag& tag)
{
    if (!SaveCommon(tag, true))
        return false;
    tag.SetRecipeTag(IsRecipeTag());
    return true;
}

int tgintab::Apply(TNotify& notify)
{
    // The sheet saves without a question; when that fails the sheet stays on this page.
    if (!sheet_->SaveFromPage())
        return PSNRET_INVALID_NOCHANGEPAGE;
    return TZKPropPage::Apply(notify);
}

// ---------------------------------------------------------------- a new protocol setup

void tgintab::RebuildAddressRows()
{
    setup_ = CurrentChannelSetup();
    // Before the page window exists the grid object is just replaced and its rows built again.
    if (!IsWindow()) {
        delete grid_;
        grid_ = new InputGrid(this, IDC_TAG_GRID);
        BuildRows();
        return;
    }
    // Rows cannot be taken out of a grid: a new grid takes the old one's place.
    const TRect client = GridPlaceInPage(*this, *grid_);
    grid_->Destroy();
    delete grid_;
    grid_ = new InputGrid(this, IDC_TAG_GRID, client);
    BuildRows();
    grid_->Create();
    // The new protocols bring new choices and possibly other channels, so both lists are filled
    // again and the first channel offered is selected.
    FillAddressChoices(*grid_, *fields_, kFirstFieldRowId);
    FillChannelList();
    Refresh([&] { channel_->SetSelIndex(channels_.empty() ? -1 : 0); });
    UpdateLayout();
}
