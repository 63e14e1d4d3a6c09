/*
 * Runs the dialog that edits a recipe operation. The constructor disables the opener, copies the
 * caller's operation into working_ and registers the dialog template if none exists yet.
 * SetupWindow fills the controls from working_. Tag values are shown eight rows at a time from
 * firstRow_, and CollectVisibleValues copies the shown fields back into working_ before the rows
 * scroll or OK reads them. PrepareField sets each value field up for its tag and records the
 * field's value type, which ShowRow and ReadValueField use to convert between text and TTagValue.
 * Only CmOkButton assigns working_ to the caller's operation, and the opener is enabled again on
 * OK, on Cancel, or when Create fails.
 */
#include "plintvlr/tables/ui/recipe_op_dlg.h"

#include "platform/ui/controls/check_box.h"
#include "platform/ui/controls/combo_box.h"
#include "platform/ui/controls/edit.h"
#include "platform/ui/dialog_template.h"
#include "platform/ui/field_judging.h"
#include "platform/ui/messages.h"
#include "platform/ui/styles.h"
#include "platform/ui/window_api.h"
#include "plintvlr/base/app.h"
#include "plintvlr/base/str.h"
#include "plintvlr/db/atag.h"
#include "plintvlr/db/dtag.h"
#include "plintvlr/db/tag_names.h"
#include "plintvlr/elements/ui/tag_combo_box.h"
#include "plintvlr/shell/controls/pict_button.h"
#include "plintvlr/shell/controls/value_edit.h"
#include "plintvlr/shell/mdi_hosts.h"
#include "plintvlr/tables/recipe_groups.h"
#include "plintvlr/tables/report_parser.h"
#include "plintvlr/tables/ui/recipe_group_string_ids.h"

#include <algorithm>
#include <cstdio>
#include <limits>
#include <string>
#include <vector>

namespace {

// A tag number with this bit set is handled as digital (read through dtag); without it, as analog
// (read through atag).
constexpr std::uint16_t kDigitalBit = 0x8000;

// Lays out the dialog in dialog units. Row i sits at y = 42 + 9·i, so row 7 is at 105. The up
// button at 42 and the down button at 102 sit between the name and value columns of that range.
void RegisterOperationTemplate()
{
    constexpr DWORD tab = WS_TABSTOP;
    std::vector<TDialogItem> items = {
        LText(Str(kStrRoRecipeName), -1, 12, 4, 46, 8),
        ComboBox(IDC_RO_RECIPE, 6, 14, 87, 112, CBS_DROPDOWNLIST | CBS_SORT | WS_VSCROLL | tab),
        GroupBox(Str(kStrRoOperations), -1, 99, 4, 86, 23),
        AutoCheckBox(Str(kStrRoLoad), IDC_RO_LOAD, 106, 15, 30, 8, tab),
        AutoCheckBox(Str(kStrRoTransfer), IDC_RO_TRANSFER, 141, 15, 40, 8, tab),
        LText(Str(kStrRoTagsInRecipe), IDC_RO_TAGS_LABEL, 12, 32, 48, 8),
        LText(Str(kStrRoValuesToLoad), IDC_RO_VALUES_LABEL, 127, 32, 48, 8),
    };
    // Row ids are consecutive from each base id, and the constructor finds row i the same way.
    // With kRows = 8 the name ids 21740–21747 stay below the value ids 21750–21757; more than ten
    // rows would make the two ranges overlap.
    for (int i = 0; i < TRecipeOpDlg::kRows; ++i) {
        // A row's tag name is only shown: Tab and "Values to load" go from value to value.
        TDialogItem name = EditText(IDC_RO_FIRST_NAME + i, 6, 42 + 9 * i, 86, 10, ES_READONLY | ES_AUTOHSCROLL | WS_BORDER);
        // The style is cleared on the finished item, so it removes WS_TABSTOP whatever style
        // EditText gave the item.
        name.style &= ~static_cast<DWORD>(WS_TABSTOP);
        items.push_back(name);
        items.push_back(EditText(IDC_RO_FIRST_VALUE + i, 121, 42 + 9 * i, 64, 10, ES_AUTOHSCROLL | WS_BORDER | tab));
    }
    items.push_back(PushButton("", IDC_RO_UP, 100, 42, 14, 13, tab));
    items.push_back(PushButton("", IDC_RO_DOWN, 100, 102, 14, 13, tab));
    items.push_back(LText(Str(kStrRoCompletionTag), IDC_RO_COMPLETION_LABEL, 12, 121, 62, 8));
    items.push_back(ComboBox(IDC_RO_COMPLETION_TAG, 6, 131, 110, 100, CBS_DROPDOWNLIST | CBS_SORT | WS_VSCROLL | tab));
    items.push_back(LText(Str(kStrRoValueToSend), IDC_RO_SEND_LABEL, 127, 122, 45, 8));
    items.push_back(EditText(IDC_RO_VALUE_TO_SEND, 121, 131, 64, 13, ES_AUTOHSCROLL | WS_BORDER | tab));
    items.push_back(DefPushButton(Str(kStrRgOk), IDC_RO_OK, 15, 151, 42, 14, tab));
    items.push_back(PushButton(Str(kStrRgCancel), IDCANCEL, 74, 151, 42, 14, tab));
    items.push_back(PushButton(Str(kStrRgHelp), IDHELP, 133, 151, 42, 14, tab));
    // The template is a captioned child window of 192 by 169 units; the dialog is created inside
    // an MDI host, not as a top-level window.
    RegisterDialogTemplate(IDD_RECIPE_OPERATION, {Str(kStrRoCaption), 0, 0, 192, 169, WS_CHILD | WS_CAPTION,
                                                  "MS Sans Serif", 8, std::move(items)});
}

// The range of a value type's integers.
void TypeRange(std::uint32_t type, std::int64_t& lowest, std::int64_t& highest)
{
    // Fills both bounds for ReadValueField's clamp. For example, kValueSigned16 gives -32768 to
    // 32767.
    switch (type) {
    case kValueByte: lowest = 0; highest = 0xFF; break;
    case kValueSigned16: lowest = std::numeric_limits<std::int16_t>::min(); highest = std::numeric_limits<std::int16_t>::max(); break;
    case kValueUnsigned16: lowest = 0; highest = 0xFFFF; break;
    case kValueSigned32: lowest = std::numeric_limits<std::int32_t>::min(); highest = std::numeric_limits<std::int32_t>::max(); break;
    // kValueUnsigned32, and any type not listed, gets the full unsigned 32-bit range, 0 to
    // 4294967295.
    default: lowest = 0; highest = 0xFFFFFFFFLL; break;
    }
}

}  // namespace

// The constructor has already disabled the opener, and GiveBackOpener runs only on OK or Cancel.
// So when Create fails, this function deletes the dialog and enables the opener itself.
bool OpenRecipeOperationDialog(TMDIClient& client, TRecipeOp& operation, TWindow& opener)
{
    auto* dialog = new TRecipeOpDlg(&client, operation, &opener);
    if (dialog->Create())
        return true;
    delete dialog;
    opener.EnableWindow(true);
    return false;
}

// Both check boxes only re-run UpdateControls. EvCompletionTagChanged reads the new choice from
// completionTag_, the variable the tag combo box was given in the constructor.
const TResponseTable TRecipeOpDlg::Responses{&TMDIDialog::Responses, {
    OnNotify<&TRecipeOpDlg::CbnRecipeSelChange>(IDC_RO_RECIPE, CBN_SELCHANGE),
    OnCommand<&TRecipeOpDlg::CmScrollUp>(IDC_RO_UP),
    OnCommand<&TRecipeOpDlg::CmScrollDown>(IDC_RO_DOWN),
    OnCommand<&TRecipeOpDlg::UpdateControls>(IDC_RO_LOAD),
    OnCommand<&TRecipeOpDlg::UpdateControls>(IDC_RO_TRANSFER),
    OnCommand<&TRecipeOpDlg::CmOkButton>(IDC_RO_OK),
    OnMessage<&TRecipeOpDlg::EvCompletionTagChanged>(kTagChosenMessage),
}};

TRecipeOpDlg::TRecipeOpDlg(TMDIClient* client, TRecipeOp& operation, TWindow* opener, TModule* module)
    : TMDIDialog(client, IDD_RECIPE_OPERATION, kRecipeOpPositionId, kRecipeOpHelpContext, TResId(kRecipeOpHostIcon),
                 false, module),
      caller_(operation),
      working_(operation.GetRecipes()),
      opener_(opener),
      completionTag_(operation.GetCompletionTag())
{
    // The template is registered only the first time, so every later dialog reuses the texts that
    // Str returned then.
    if (!FindDialogTemplate(IDD_RECIPE_OPERATION))
        RegisterOperationTemplate();
    // The copy takes a use of the group under the caller's flag.
    working_ = operation;
    // A group changed since the operation was stored may have more tags than
    // it has values: each gets an empty one, which OK with Load then asks for.
    if (const TRecipeGroup* group = working_.GetGroup()) {
        // For example, a group of 12 tags with 10 stored values gets two empty values, so indexes
        // 10 and 11 are valid for ShowRows and CollectVisibleValues.
        while (working_.Values().size() < group->GetTags().size())
            working_.Values().emplace_back();
    }
    // Each control is bound to its template id. The pointers are used only once SetupWindow has
    // created the window.
    recipes_ = new TComboBox(this, IDC_RO_RECIPE);
    completion_ = new TTagComboBox(this, IDC_RO_COMPLETION_TAG, &completionTag_, TTagComboBox::kBothKinds);
    valueToSend_ = new ValueEdit(this, IDC_RO_VALUE_TO_SEND);
    for (int i = 0; i < kRows; ++i) {
        names_[static_cast<std::size_t>(i)] = new TEdit(this, IDC_RO_FIRST_NAME + i);
        values_[static_cast<std::size_t>(i)] = new ValueEdit(this, IDC_RO_FIRST_VALUE + i);
    }
    load_ = new TCheckBox(this, IDC_RO_LOAD);
    transfer_ = new TCheckBox(this, IDC_RO_TRANSFER);
    up_ = new TPictButton(this, IDC_RO_UP, TResId(11314), TResId(11315));
    down_ = new TPictButton(this, IDC_RO_DOWN, TResId(11316), TResId(11317));
    // The opener is disabled before the window exists. Every path that ends the dialog must
    // therefore enable it again.
    if (opener_)
        opener_->EnableWindow(false);
}

TRecipeOpDlg::~TRecipeOpDlg()
{
    // A window still open is destroyed as cancelled. The caller's operation stays as it was,
    // because only CmOkButton assigns it.
    if (IsWindow())
        Destroy(IDCANCEL);
}

// Returns 0 without a group, so the row loops, scrolling and the scroll buttons all do nothing.
int TRecipeOpDlg::TagCount() const
{
    const TRecipeGroup* group = working_.GetGroup();
    return group ? static_cast<int>(group->GetTags().size()) : 0;
}

void TRecipeOpDlg::SetupWindow()
{
    TMDIDialog::SetupWindow();
    std::vector<std::string> names;
    working_.GetRecipes().GetNames(names);
    for (const std::string& name : names)
        recipes_->AddString(name.c_str());
    // With no stored group, the first combo entry becomes the group. The list is CBS_SORT, so that
    // is the alphabetically first name.
    if (!working_.GetGroup() && recipes_->GetCount() > 0)
        working_.SetGroup(working_.GetRecipes().FindByName(recipes_->GetString(0)));
    if (const TRecipeGroup* group = working_.GetGroup())
        recipes_->SetSelIndex(recipes_->FindExactString(group->GetName().c_str(), -1));
    // Selects the current group again, which keeps its values and shows the first page of rows.
    CbnRecipeSelChange();
    // A completion tag of 0 means none; the value-to-send field is then left as the template made
    // it.
    if (completionTag_ != 0) {
        PrepareField(*valueToSend_, static_cast<std::uint16_t>(completionTag_));
        // No name field is passed, so only the value to send is formatted for the completion tag.
        ShowRow(nullptr, *valueToSend_, static_cast<std::uint16_t>(completionTag_), working_.GetCompletionValue());
    }
    load_->SetCheck(working_.IsLoad() ? BST_CHECKED : BST_UNCHECKED);
    transfer_->SetCheck(working_.IsTransfer() ? BST_CHECKED : BST_UNCHECKED);
    // Runs last because ShowRows, reached through CbnRecipeSelChange, enabled the rows from the
    // Load box before the box was set from working_.
    UpdateControls();
}

void TRecipeOpDlg::UpdateControls()
{
    const bool load = load_->GetCheck() == BST_CHECKED;
    const bool transfer = transfer_->GetCheck() == BST_CHECKED;
    // The rows and their labels are usable only with a group and with Load checked. The Transfer
    // controls follow Transfer alone.
    const bool rows = working_.GetGroup() && load;
    for (int id : {IDC_RO_TAGS_LABEL, IDC_RO_VALUES_LABEL})
        ::EnableWindow(GetDlgItem(id), rows);
    // The number of rows that have a tag on this page. For example, 11 tags with firstRow_ at 8
    // give clamp(3, 0, 8) = 3, so rows 0–2 are enabled and rows 3–7 are disabled.
    const int shown = std::clamp(TagCount() - firstRow_, 0, kRows);
    for (int i = 0; i < kRows; ++i) {
        names_[static_cast<std::size_t>(i)]->EnableWindow(rows && i < shown);
        values_[static_cast<std::size_t>(i)]->EnableWindow(rows && i < shown);
    }
    for (int id : {IDC_RO_COMPLETION_LABEL, IDC_RO_SEND_LABEL})
        ::EnableWindow(GetDlgItem(id), transfer);
    completion_->EnableWindow(transfer);
    valueToSend_->EnableWindow(transfer);
}

void TRecipeOpDlg::CbnRecipeSelChange()
{
    const int selected = recipes_->GetSelIndex();
    if (selected < 0)
        return;
    std::string name = recipes_->GetString(selected);
    // Only the first 32 characters are looked up, so a longer list entry matches the group whose
    // name is those 32 characters.
    if (name.size() > 32)
        name.resize(32);
    TRecipeGroup* group = working_.GetRecipes().FindByName(name);
    // An empty or unknown name changes nothing, and the rows shown stay as they are.
    if (name.empty() || !group)
        return;
    // Another group starts with one empty value per tag; the same keeps them.
    working_.SetGroup(group);
    // A new group always starts on its first page, since firstRow_ of the old group may be past
    // the new group's tag count.
    firstRow_ = 0;
    ShowRows();
}

// Sets up a field in one of three ways. A digital tag gets a 0-or-1 byte field. An analog text tag
// gets a length-limited text field. Any other tag gets a numeric field with the tag's decimals and
// range.
void TRecipeOpDlg::PrepareField(ValueEdit& field, std::uint16_t tag)
{
    std::uint32_t type = kValueEmpty;
    bool textless = false;
    // The digital branch reads no record, so its limits apply even when the tag is not found.
    if (tag & kDigitalBit) {
        type = kValueByte;
        field.mode = TValueEditSettings::kNumericMode;
        field.SetLimits(0, true, 0, 1);
    } else {
        atag record;
        const bool read = record.Read(tag);
        // A text tag is recognised only when its record can be read. An unreadable tag falls
        // through to the numeric branch with 0 decimals and no range.
        if (read && record.GetDataType() == kTypeText) {
            std::uint32_t start = 0;
            std::uint8_t size = 0;
            record.GetInternalAddress(start, size);
            type = kValueText;
            field.mode = ValueEdit::kTextMode;
            // The tag's size counts the NUL that ends the text on the panel.
            // A tag with room for the NUL alone takes no text: a limit of
            // 0 would mean no limit, so its field cannot be typed into.
            field.LimitText(std::max<UINT>(size, 2) - 1);
            // For example, a size of 9 allows 8 characters. A size of 1 or 0 gives a limit of 1
            // and makes the field read-only.
            textless = size <= 1;
        } else {
            // A tag with no known integer type is edited as a float.
            type = TRecipeOp::ValueTypeOfTag(tag);
            if (type == kValueEmpty)
                type = kValueFloat;
            field.mode = TValueEditSettings::kNumericMode;
            long double lower = 0;
            long double upper = 0;
            // The internal range is used when it exists and is not empty (lower < upper).
            // Otherwise the default range is tried. When neither applies, ranged is false and the
            // bounds are not used.
            const bool ranged = read && ((record.GetInternalRange(lower, upper) && lower < upper) ||
                                         (record.GetDefaultRange(lower, upper) && lower < upper));
            field.SetLimits(read ? record.GetDecimals() : 0, ranged, lower, upper);
        }
    }
    field.SetReadOnly(textless);
    // Records the type in rowTypes_ or sendType_, so ReadValueField parses the text the way
    // ShowRow formatted it.
    FieldType(field) = type;
}

// Finds the field by address. The field must be valueToSend_ or one of values_; for a row field,
// its position in values_ is the index into rowTypes_.
std::uint32_t& TRecipeOpDlg::FieldType(const ValueEdit& field)
{
    if (&field == valueToSend_)
        return sendType_;
    const auto row = std::find(values_.begin(), values_.end(), &field) - values_.begin();
    return rowTypes_[static_cast<std::size_t>(row)];
}

// Uses the non-const lookup and returns a copy, so nothing is changed through it.
std::uint32_t TRecipeOpDlg::FieldType(const ValueEdit& field) const
{
    return const_cast<TRecipeOpDlg*>(this)->FieldType(field);
}

// The type comes from PrepareField just before, never from an earlier tag shown in the same row.
void TRecipeOpDlg::ShowRow(TEdit* name, ValueEdit& field, std::uint16_t tag, const TTagValue& value)
{
    if (name) {
        std::string text;
        name->SetText(GetTagName(tag, text) ? text.c_str() : "");
    }
    PrepareField(field, tag);
    const std::uint32_t type = FieldType(field);
    long double number = 0;
    std::string text;
    // An empty value, a text value that cannot be read, or a number that cannot be converted all
    // show as an empty field. ReadValueField turns an empty field back into an empty value.
    if (value.IsEmpty()) {
        field.SetText("");
    } else if (type == kValueText) {
        field.SetText(value.GetString(text) ? text.c_str() : "");
    } else if (!value.GetAsLongDouble(number)) {
        field.SetText("");
    } else if (type == kValueFloat) {
        field.SetValue(number);
    } else {
        // Integer types go through SetScaledValue with the decimals PrepareField set; floats are
        // shown as they are.
        field.SetScaledValue(number);
    }
}

// Converts a field's text to a value of the field's recorded type. Empty text, text that cannot be
// parsed, and unknown types all give an empty value, which HasUnsetValue in CmOkButton treats as
// missing.
TTagValue TRecipeOpDlg::ReadValueField(const ValueEdit& field) const
{
    const std::uint32_t type = FieldType(field);
    const std::string text = field.GetText();
    if (text.empty())
        return {};
    switch (type) {
    // Only the first 32 characters are kept.
    case kValueText: return TTagValue(std::string_view(text).substr(0, 32));
    case kValueFloat: return TTagValue(static_cast<float>(field.GetValue()));
    case kValueByte:
    case kValueSigned16:
    case kValueUnsigned16:
    case kValueSigned32:
    case kValueUnsigned32: {
        // Scaled exactly, digit by digit: 0.29 at two places is 29, not the
        // 28 a binary fraction would truncate to.
        std::int64_t lowest = 0;
        std::int64_t highest = 0;
        TypeRange(type, lowest, highest);
        std::int64_t scaled = 0;
        std::string error;
        // ReadFixed scales the text by the field's decimal places into an integer within half the
        // int64 range. For example, "700.5" at 2 places is 70050. For kValueUnsigned16 the clamp
        // below then stores 65535.
        if (!ReadFixed(text, "", field.GetDecimals(), std::numeric_limits<std::int64_t>::min() / 2,
                       std::numeric_limits<std::int64_t>::max() / 2, scaled, error))
            return {};
        TTagValue value;
        // A negative result keeps its two's-complement bit pattern in the 32 bits. For example, -5
        // for kValueSigned16 becomes 0xFFFFFFFB, with the type passed alongside.
        value.SetRaw32(type, static_cast<std::uint32_t>(std::clamp(scaled, lowest, highest)));
        return value;
    }
    default: return {};
    }
}

// Does nothing without a group. Fields from an earlier group stay until CbnRecipeSelChange picks
// one.
void TRecipeOpDlg::ShowRows()
{
    const TRecipeGroup* group = working_.GetGroup();
    if (!group)
        return;
    const int count = TagCount();
    const bool load = load_->GetCheck() == BST_CHECKED;
    for (int i = 0; i < kRows; ++i) {
        const auto row = static_cast<std::size_t>(i);
        const int index = firstRow_ + i;
        // Row i shows tag firstRow_ + i. Rows past the last tag are blanked and disabled.
        if (index < count) {
            const auto at = static_cast<std::size_t>(index);
            ShowRow(names_[row], *values_[row], group->GetTags()[at], working_.Values()[at]);
        } else {
            names_[row]->SetText("");
            values_[row]->SetText("");
        }
        // Rows are enabled from the Load box only; a group is known to exist here.
        names_[row]->EnableWindow(index < count && load);
        values_[row]->EnableWindow(index < count && load);
    }
    // Pages always start at a multiple of kRows, because ScrollRows steps by kRows and
    // CbnRecipeSelChange resets firstRow_ to 0.
    UpdateScrollButtons();
}

void TRecipeOpDlg::UpdateScrollButtons()
{
    // For example, with 20 tags, Up is enabled at firstRow_ 8 and 16.
    up_->EnableWindow(firstRow_ >= kRows);
    // With 20 tags, Down is enabled at firstRow_ 0 (20 > 8) and 8 (12 > 8), but not at 16 (4
    // remain).
    down_->EnableWindow(working_.GetGroup() && TagCount() - firstRow_ > kRows);
}

// Copies the shown rows back into working_.
void TRecipeOpDlg::CollectVisibleValues()
{
    // Taking the smaller count keeps the index within Values() even if it is shorter than the
    // group's tag list.
    const int count = std::min<int>(TagCount(), static_cast<int>(working_.Values().size()));
    for (int i = 0; i < kRows && firstRow_ + i < count; ++i)
        working_.Values()[static_cast<std::size_t>(firstRow_ + i)] = ReadValueField(*values_[static_cast<std::size_t>(i)]);
}

// A step that would start before tag 0 or at or past the last tag is ignored. For example, with 20
// tags, 16 + 8 = 24 is refused.
void TRecipeOpDlg::ScrollRows(int step)
{
    const int next = firstRow_ + step;
    if (!working_.GetGroup() || next < 0 || next >= TagCount())
        return;
    // Must run before firstRow_ changes, because row i is written to tag firstRow_ + i; afterwards
    // the typed values would go to the wrong tags.
    CollectVisibleValues();
    firstRow_ = next;
    ShowRows();
}

void TRecipeOpDlg::CmScrollUp()
{
    ScrollRows(-kRows);
}

void TRecipeOpDlg::CmScrollDown()
{
    ScrollRows(kRows);
}

// Checks the newly chosen completion tag. It must be an output, must not be a recipe tag, and an
// analog tag must not be text. The function returns 1 whether the tag is accepted or refused.
LRESULT TRecipeOpDlg::EvCompletionTagChanged(WPARAM, LPARAM)
{
    const auto tag = static_cast<std::uint16_t>(completionTag_);
    std::string name;
    GetTagName(tag, name);
    int reason = 0;
    // Digital tags are checked without a text test; the text test applies to analog tags only.
    if (tag & kDigitalBit) {
        dtag record;
        if (!record.Read(tag & 0x3FFF) || (record.GetFlags() & kTagFlagOutput) == 0)
            reason = kStrRoNoOutput;
        else if (record.IsRecipeTag())
            reason = kStrRoRecipeTag;
    } else {
        atag record;
        if (!record.Read(tag) || (record.GetFlags() & kTagFlagOutput) == 0)
            reason = kStrRoNoOutput;
        else if (record.GetDataType() == kTypeText)
            reason = kStrRoTextType;
        else if (record.IsRecipeTag())
            reason = kStrRoRecipeTag;
    }
    // When the tag is accepted, the field is set up for its type.
    if (reason == 0) {
        PrepareField(*valueToSend_, tag);
        // The field is cleared, since text typed for the previous tag may not fit the new tag's
        // type or limits.
        valueToSend_->SetText("");
        return 1;
    }
    // snprintf cuts the message to fit the 300-character buffer rather than writing past it.
    char text[300];
    std::snprintf(text, sizeof text, Str(kStrRoCannotBeCompletionTag), name.c_str(), Str(reason));
    TApp::MessageBox(nullptr, GetHandle(), text, Str(kStrRoCompletionTagError), MB_OK | MB_ICONEXCLAMATION);
    // Resets the choice, so CmOkButton stores no completion tag unless another one is accepted.
    completionTag_ = 0;
    completion_->SetSelIndex(-1);
    // The engineer chooses again where the refused tag was chosen, wherever
    // Tab had taken the focus meanwhile.
    FocusControl(completion_);
    return 1;
}

void TRecipeOpDlg::CleanupWindow()
{
    // The copy's use of its group ends with the window, not with the object,
    // which may outlive it.
    working_.SetHoldsUse(false);
    TMDIDialog::CleanupWindow();
}

// Enables the opener again and brings it forward. An opener that is an MDI dialog lives inside a
// host window, so the host is raised instead.
void TRecipeOpDlg::GiveBackOpener()
{
    if (!opener_)
        return;
    opener_->EnableWindow(true);
    if (auto* mdi = dynamic_cast<TMDIDialog*>(opener_); mdi && mdi->GetHost())
        mdi->GetHost()->BringWindowToTop();
    else
        opener_->BringWindowToTop();
}

// Assigns working_ to the caller's operation only after every check passes. Each refusal returns
// with the dialog still open and the caller's operation unchanged.
void TRecipeOpDlg::CmOkButton()
{
    // Enter reaches OK without the field being left: a value the field would
    // refuse on Tab is refused here too, before anything is read from it.
    if (!JudgeFields(*this))
        return;
    const bool load = load_->GetCheck() == BST_CHECKED;
    const bool transfer = transfer_->GetCheck() == BST_CHECKED;
    // The shown rows are not stored until the rows scroll, so they are read here before the Load
    // check.
    CollectVisibleValues();
    // With Load, every tag of the group needs a value. Without Load, all values are dropped.
    if (load) {
        if (working_.HasUnsetValue()) {
            TApp::MessageBox(nullptr, GetHandle(), Str(kStrRoValuesMissing), Str(kStrRoLoadCaption),
                             MB_OK | MB_ICONEXCLAMATION);
            return;
        }
    } else {
        working_.ClearValues();
    }
    TTagValue toSend;
    // Transfer without a chosen completion tag stores no tag.
    if (transfer && completionTag_ != 0) {
        toSend = ReadValueField(*valueToSend_);
        // Yes returns to the dialog to type a value. No saves the operation without a completion
        // tag.
        if (toSend.IsEmpty()) {
            if (TApp::MessageBox(nullptr, GetHandle(), Str(kStrRoNoValueToSend), Str(kStrRoEmptyValueCaption),
                                 MB_YESNO | MB_ICONEXCLAMATION) == IDYES)
                return;
            completionTag_ = 0;
        }
    } else {
        completionTag_ = 0;
    }
    working_.SetLoad(load);
    working_.SetTransfer(transfer);
    working_.SetCompletionTag(static_cast<std::uint16_t>(completionTag_));
    working_.SetCompletionValue(completionTag_ != 0 ? toSend : TTagValue());
    // The caller's operation changes only here.
    caller_ = working_;
    // The opener is enabled before this window is destroyed, so it can take the activation when
    // the dialog goes.
    GiveBackOpener();
    Destroy(IDOK);
}

// Leaves the caller's operation as it was and gives the opener back as OK does.
void TRecipeOpDlg::CmCancel()
{
    GiveBackOpener();
    Destroy(IDCANCEL);
}
