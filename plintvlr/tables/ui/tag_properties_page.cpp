/*
 * The tag editor's Properties page: it registers its dialog template once, wraps the template's
 * controls, loads a stored tag into them and writes them back into a fresh tag. A counter,
 * refreshing_, is raised around every change the code makes itself; while it is nonzero the edit
 * notifications leave modified_ alone and the list, scale and decimals handlers return at once.
 * UpdateControls derives what is shown from the Input page's data type, channel and recipe flag,
 * the panel model and the sheet's read-only flag, and reapplies the four value boxes' places and
 * bounds whenever scaling is checked. Loading resets everything through Defaults, fills from the
 * tag and clears modified_ last. SaveCommon picks frequency and refresh by the same three cases
 * UpdateControls shows.
 */
#include "plintvlr/tables/ui/tag_properties_page.h"

#include "plintvlr/db/adatabase.h"
#include "plintvlr/db/atag.h"
#include "plintvlr/db/dtag.h"
#include "plintvlr/db/qs_globals.h"
#include "plintvlr/db/quellstor.h"
#include "plintvlr/base/str.h"
#include "plintvlr/shell/controls/num_edit.h"
#include "plintvlr/shell/controls/value_edit.h"
#include "plintvlr/tables/tag_page_values.h"
#include "plintvlr/tables/ui/tag_alarm_page.h"
#include "plintvlr/tables/ui/tag_edit.h"
#include "plintvlr/tables/ui/tag_editor_string_ids.h"
#include "plintvlr/tables/ui/tag_input_page.h"
#include "plintvlr/tables/ui/tag_output_page.h"
#include "platform/ui/controls/check_box.h"
#include "platform/ui/controls/combo_box.h"
#include "platform/ui/controls/up_down.h"
#include "platform/ui/dialog_template.h"
#include "platform/ui/styles.h"

#include <algorithm>
#include <cstdio>

namespace {

// A string's position in the refresh list is the refresh value: RefreshChanged stores the selected
// index and SaveCommon writes it to the tag. This order must therefore follow the refresh values.
constexpr int kRefreshTexts[] = {kStrRefreshIfDisplayed, kStrRefreshPageChange, kStrRefreshContinuously};
// Positions in the frequency table: ".1 Second", "1 second" and the internal frequency.
constexpr int kFrequencyTenth = 1;
// Defaults selects this position for a new tag.
constexpr int kFrequencyOneSecond = 10;
// SaveCommon stores this index for an internal channel, and LoadCommon shows it as the
// tenth-second entry.
constexpr int kFrequencyInternalIndex = 16;
// Float external values show this many places.
constexpr int kFloatExternalDecimals = 5;
// Same order as boxes_ and the index enum below. Box(id) searches this array to find a box's slot.
constexpr int kBoxIds[] = {IDC_PROP_EXT_LOWER, IDC_PROP_EXT_UPPER, IDC_PROP_INT_LOWER, IDC_PROP_INT_UPPER};
// Indexes into both boxes_ and kBoxIds. Reordering either array means reordering this enum too.
enum : std::size_t { kExtLower, kExtUpper, kIntLower, kIntUpper };
// The protocols whose Signed Word values may be read as linear external values.
constexpr int kLinearProtocols[] = {9, 141};

// The static flag limits registration to the first page built in the process; later pages reuse
// the template. The labels, frame and headings have ids of their own so that ShowControls can hide
// them with their fields.
void RegisterPropertiesTemplate()
{
    static bool registered = false;
    if (registered)
        return;
    registered = true;
    const DWORD dropList = CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP;
    const DWORD box = ES_LEFT | ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP;
    RegisterDialogTemplate(IDD_TAG_PROPERTIES, {Str(kStrPropertiesPage), 0, 0, 212, 128, WS_CHILD | DS_CONTROL,
                                                "MS Sans Serif", 8, {
        LText(Str(kStrFrequencyLabel), IDC_PROP_FREQUENCY_LABEL, 7, 9, 42, 8),
        ComboBox(IDC_PROP_FREQUENCY, 50, 7, 66, 120, dropList),
        LText(Str(kStrRefreshLabel), IDC_PROP_REFRESH_LABEL, 7, 25, 42, 8),
        ComboBox(IDC_PROP_REFRESH, 50, 23, 66, 60, dropList),
        LText(Str(kStrUnitsLabel), IDC_PROP_UNITS_LABEL, 124, 9, 30, 8),
        EditText(IDC_PROP_UNITS, 160, 7, 45, 12, box),
        LText(Str(kStrDecimalsLabel), IDC_PROP_DECIMALS_LABEL, 124, 25, 52, 8),
        EditText(IDC_PROP_DECIMALS, 178, 23, 27, 12, ES_LEFT | WS_BORDER | WS_TABSTOP),
        UpDown(IDC_PROP_DECIMALS_UPDOWN, 195, 23, 10, 12, UDS_ARROWKEYS | UDS_SETBUDDYINT | UDS_ALIGNRIGHT),
        Control("", IDC_PROP_SCALE_FRAME, "Static", SS_ETCHEDFRAME, 7, 41, 198, 81),
        AutoCheckBox(Str(kStrScaleToLimits), IDC_PROP_SCALE, 13, 46, 80, 10, WS_TABSTOP),
        CText(Str(kStrLowerColumn), IDC_PROP_LOWER_HEAD, 56, 60, 68, 8),
        CText(Str(kStrUpperColumn), IDC_PROP_UPPER_HEAD, 130, 60, 68, 8),
        LText(Str(kStrExternalRow), IDC_PROP_EXTERNAL_HEAD, 13, 72, 40, 8),
        EditText(IDC_PROP_EXT_LOWER, 56, 70, 68, 12, box),
        EditText(IDC_PROP_EXT_UPPER, 130, 70, 68, 12, box),
        LText(Str(kStrInternalRow), IDC_PROP_INTERNAL_HEAD, 13, 88, 40, 8),
        EditText(IDC_PROP_INT_LOWER, 56, 86, 68, 12, box),
        EditText(IDC_PROP_INT_UPPER, 130, 86, 68, 12, box),
        AutoCheckBox(Str(kStrLinearValues), IDC_PROP_LINEAR, 13, 106, 110, 10, WS_TABSTOP),
    }});
}

// Reached through the program globals on each call. Only the panel type is read from it.
adatabase& Database()
{
    return _QSglobals.GetDatabase();
}

}  // namespace

// Every text box and the Linear box go to MarkModified, which honours refreshing_. The two lists,
// Scale and Decimals have handlers of their own because they also change what is remembered or
// shown.
const TResponseTable tgproptb::Responses{&TZKPropPage::Responses, {
    OnNotify<&tgproptb::ScaleClicked>(IDC_PROP_SCALE, BN_CLICKED),
    OnNotify<&tgproptb::FrequencyChanged>(IDC_PROP_FREQUENCY, CBN_SELCHANGE),
    OnNotify<&tgproptb::RefreshChanged>(IDC_PROP_REFRESH, CBN_SELCHANGE),
    OnNotify<&tgproptb::DecimalsChanged>(IDC_PROP_DECIMALS, EN_CHANGE),
    OnNotify<&tgproptb::MarkModified>(IDC_PROP_UNITS, EN_CHANGE),
    OnNotify<&tgproptb::MarkModified>(IDC_PROP_EXT_LOWER, EN_CHANGE),
    OnNotify<&tgproptb::MarkModified>(IDC_PROP_EXT_UPPER, EN_CHANGE),
    OnNotify<&tgproptb::MarkModified>(IDC_PROP_INT_LOWER, EN_CHANGE),
    OnNotify<&tgproptb::MarkModified>(IDC_PROP_INT_UPPER, EN_CHANGE),
    OnNotify<&tgproptb::MarkModified>(IDC_PROP_LINEAR, BN_CLICKED),
}};

// Only wrappers are built here. The controls exist once the window is set up, and UpdateControls
// checks IsWindow before touching them.
tgproptb::tgproptb(TagEdit* sheet) : TZKPropPage(sheet, IDD_TAG_PROPERTIES, kTagPropertiesHelp), sheet_(sheet)
{
    RegisterPropertiesTemplate();
    frequency_ = new TComboBox(this, IDC_PROP_FREQUENCY);
    refresh_ = new TComboBox(this, IDC_PROP_REFRESH);
    // Text limits count the NUL behind the text.
    units_ = new TEdit(this, IDC_PROP_UNITS, kMaxUnits + 1);
    decimals_ = new TNumEdit(this, IDC_PROP_DECIMALS);
    decimals_->SetRange(kMaxDecimals, 0);
    decimalsUpDown_ = new TUpDown(this, IDC_PROP_DECIMALS_UPDOWN);
    scale_ = new TCheckBox(this, IDC_PROP_SCALE);
    for (std::size_t i = 0; i < boxes_.size(); ++i)
        boxes_[i] = new ValueEdit(this, kBoxIds[i]);
    linear_ = new TCheckBox(this, IDC_PROP_LINEAR);
}

tgproptb::~tgproptb() = default;

// An id that is not among the four value boxes falls back to the external lower box instead of
// failing.
ValueEdit& tgproptb::Box(int id) const
{
    for (std::size_t i = 0; i < boxes_.size(); ++i) {
        if (kBoxIds[i] == id)
            return *boxes_[i];
    }
    return *boxes_[0];
}

// The counter stays raised across the base setup, the filling of both lists and Defaults, so none
// of their notifications marks the page modified.
void tgproptb::SetupWindow()
{
    ++refreshing_;
    TZKPropPage::SetupWindow();
    decimalsUpDown_->SetBuddy(decimals_->GetHandle());
    decimalsUpDown_->SetRange(0, kMaxDecimals);
    for (int text : kFrequencyListTexts)
        frequency_->AddString(Str(text));
    for (int text : kRefreshTexts)
        refresh_->AddString(Str(text));
    Defaults();
    UpdateControls();
    --refreshing_;
}

// Recomputed each time the page comes forward, because the Input page's type or channel may have
// changed on another page meanwhile.
int tgproptb::SetActive(TNotify& notify)
{
    const int result = TZKPropPage::SetActive(notify);
    UpdateControls();
    return result;
}

// ---------------------------------------------------------------- state

bool tgproptb::IsReadOnly() const
{
    return sheet_->IsReadOnly();
}

int tgproptb::GetDecimals() const
{
    // The up-down's position is clamped to 0..kMaxDecimals, so callers always get a usable place
    // count even if the buddy text is out of range.
    return std::clamp(decimalsUpDown_->GetPos(), 0, kMaxDecimals);
}

// For example, a Signed Word input on protocol 141 qualifies, and so does one on another protocol
// whose output page runs protocol 9. Any other data type never qualifies, whatever the protocol.
bool tgproptb::IsLinearAllowed() const
{
    const tgintab& input = *sheet_->GetInputPage();
    if (input.GetDataType() != kTypeSignedWord)
        return false;
    auto linear = [](int protocol) {
        return std::find(std::begin(kLinearProtocols), std::end(kLinearProtocols), protocol) !=
               std::end(kLinearProtocols);
    };
    const tgouttb* output = sheet_->GetOutputPage();
    return linear(input.GetChannelProtocol()) || (output && linear(output->GetChannelProtocol()));
}

// Ignored while the code itself is changing the controls. Only changes made by the user count.
void tgproptb::MarkModified()
{
    if (!refreshing_)
        modified_ = true;
}

// Guarded so the CBN_SELCHANGE handlers do not overwrite frequencyIndex_ and refreshIndex_. When
// UpdateControls forces the internal or model pair, the remembered choice survives and comes back
// once the forced case no longer applies.
void tgproptb::SelectLists(int frequency, int refresh)
{
    ++refreshing_;
    frequency_->SetSelIndex(frequency);
    refresh_->SetSelIndex(refresh);
    --refreshing_;
}

// An id with no child window is skipped silently.
void tgproptb::ShowControls(std::initializer_list<int> ids, bool show)
{
    for (int id : ids) {
        if (TWindow* control = ChildWithId(id))
            control->ShowWindow(show ? SW_SHOW : SW_HIDE);
    }
}

// ---------------------------------------------------------------- defaults and loading

void tgproptb::Defaults()
{
    // A blank page: one second, refresh if displayed, no units, no decimals, scaling off. Each box
    // is set to 0 places, unbounded, text "0".
    ++refreshing_;
    frequencyIndex_ = kFrequencyOneSecond;
    refreshIndex_ = kRefreshIfDisplayed;
    SelectLists(frequencyIndex_, refreshIndex_);
    units_->SetWindowText("");
    decimalsUpDown_->SetPos(0);
    decimals_->SetValue(0);
    scale_->SetCheck(BST_UNCHECKED);
    for (ValueEdit* box : boxes_) {
        box->SetLimits(0, false, 0, 0);
        box->SetWindowText("0");
    }
    linear_->SetCheck(BST_UNCHECKED);
    --refreshing_;
}

void tgproptb::LoadCommon(const tagbase& tag)
{
    frequencyIndex_ = tag.GetFrequencyIndex();
    // The whole byte: a read-only tag's flag leaves the list without a selection.
    refreshIndex_ = static_cast<std::int8_t>(tag.GetRefresh());
    // An internal frequency is shown as the pair UpdateControls forces for internal channels.
    if (frequencyIndex_ == kFrequencyInternalIndex) {
        frequencyIndex_ = kFrequencyTenth;
        refreshIndex_ = kRefreshContinuously;
    }
    SelectLists(frequencyIndex_, refreshIndex_);
}

// A null tag leaves the Defaults. The counter covers the whole fill, and modified_ is cleared only
// after it drops.
void tgproptb::LoadAnalogTag(const atag* tag)
{
    ++refreshing_;
    Defaults();
    if (tag) {
        LoadCommon(*tag);
        units_->SetWindowText(tag->UnitsString().c_str());
        // A stored place count above kMaxDecimals is shown as kMaxDecimals.
        const int decimals = std::min<int>(tag->GetDecimals(), kMaxDecimals);
        decimalsUpDown_->SetPos(decimals);
        decimals_->SetValue(decimals);
        scale_->SetCheck(tag->GetScaling() != kScalingNone ? BST_CHECKED : BST_UNCHECKED);
        std::string texts[4];
        // The formatter takes the upper value before the lower one. The texts land at the enum's
        // slots either way.
        tag->FormatScaleRange(texts[kExtUpper], texts[kExtLower], texts[kIntUpper], texts[kIntLower]);
        const bool fixedPoint = tag->GetDataType() != kTypeFloat;
        for (std::size_t i = 0; i < boxes_.size(); ++i) {
            const bool internal = i == kIntLower || i == kIntUpper;
            // The internal values of the integer types are stored times 10^d.
            const int places = internal && fixedPoint ? decimals : 0;
            boxes_[i]->SetLimits(places, false, 0, 0);
            boxes_[i]->SetWindowText(texts[i].c_str());
            // An internal box of an integer type holds the stored integer as text. Its value is
            // applied again through SetScaledValue at d places. Float boxes and external boxes
            // keep their formatted text unchanged.
            if (places > 0)
                boxes_[i]->SetScaledValue(boxes_[i]->GetValue());
        }
        if (scale_->GetCheck() == BST_CHECKED)
            ApplyRangeLimits();
        // Checked only when linear scaling is currently allowed and the tag stores linear scaling.
        // Otherwise the box is left unchecked.
        linear_->SetCheck(IsLinearAllowed() && tag->GetScaling() == kScalingLinear ? BST_CHECKED : BST_UNCHECKED);
    }
    UpdateControls();
    --refreshing_;
    modified_ = false;
}

void tgproptb::LoadDigitalTag(const dtag* tag)
{
    ++refreshing_;
    Defaults();
    if (tag)
        LoadCommon(*tag);
    UpdateControls();
    --refreshing_;
    modified_ = false;
}

// ---------------------------------------------------------------- the controls

void tgproptb::UpdateControls()
{
    // Before the window exists there is nothing to show. SetupWindow and SetActive call this again
    // later.
    if (!IsWindow())
        return;
    ++refreshing_;
    const tgintab& input = *sheet_->GetInputPage();
    const bool readOnly = IsReadOnly();
    const int type = input.GetDataType();
    bool showLists = false;
    // First case: an internal channel forces tenth and continuously. Second case: a model the
    // panel-type test rejects forces tenth and if displayed. Otherwise the remembered choice is
    // shown.
    if (input.IsInternalChannel())
        SelectLists(kFrequencyTenth, kRefreshContinuously);
    else if (!Quellstor(Database().GetPanelType()).IsNotLNPModel())
        SelectLists(kFrequencyTenth, kRefreshIfDisplayed);
    else {
        SelectLists(frequencyIndex_, refreshIndex_);
        // The lists appear only in that last case, and never for read-only or recipe tags.
        showLists = !readOnly && !input.IsRecipeTag();
    }
    ShowControls({IDC_PROP_FREQUENCY_LABEL, IDC_PROP_REFRESH_LABEL, IDC_PROP_FREQUENCY, IDC_PROP_REFRESH},
                 showLists);
    // Relies on the order of the data type codes: every code up to Float is numeric, and every
    // code up to Text may carry units.
    const bool numeric = type <= kTypeFloat;
    ShowControls({IDC_PROP_DECIMALS_LABEL, IDC_PROP_DECIMALS, IDC_PROP_DECIMALS_UPDOWN, IDC_PROP_SCALE,
                  IDC_PROP_SCALE_FRAME},
                 numeric && !readOnly);
    ShowControls({IDC_PROP_UNITS_LABEL, IDC_PROP_UNITS}, type <= kTypeText && !readOnly);
    const bool ranges = scale_->GetCheck() == BST_CHECKED && numeric;
    ShowControls({IDC_PROP_LOWER_HEAD, IDC_PROP_UPPER_HEAD, IDC_PROP_EXTERNAL_HEAD, IDC_PROP_INTERNAL_HEAD,
                  IDC_PROP_EXT_LOWER, IDC_PROP_EXT_UPPER, IDC_PROP_INT_LOWER, IDC_PROP_INT_UPPER},
                 ranges);
    ShowControls({IDC_PROP_LINEAR}, ranges && IsLinearAllowed());
    // The input's type may have changed since the boxes were set, so their places and bounds are
    // recomputed here.
    if (ranges) {
        SetInternalDecimals(GetDecimals());
        ApplyRangeLimits();
    }
    --refreshing_;
}

// For Float, SetLimits resets the places with no bounds; the caller's ApplyRangeLimits restores
// the bounds afterwards. For integer types, SetDecimals moves the point over the same raw value.
void tgproptb::SetInternalDecimals(int decimals)
{
    const bool floating = sheet_->GetInputPage()->GetDataType() == kTypeFloat;
    for (std::size_t i : {kIntLower, kIntUpper}) {
        if (floating)
            boxes_[i]->SetLimits(decimals, false, 0, 0);
        else
            boxes_[i]->SetDecimals(decimals);
    }
}

// The external boxes must be set before ShownBounds overwrites lower and upper. They take the
// type's raw bounds at 5 places for Float, 0 otherwise. The internal boxes then take the bounds as
// ShownBounds expresses them at d places. If bounded is false, neither pair is bounded.
void tgproptb::ApplyRangeLimits()
{
    if (scale_->GetCheck() != BST_CHECKED)
        return;
    ++refreshing_;
    const int type = sheet_->GetInputPage()->GetDataType();
    const int decimals = GetDecimals();
    long double lower = 0;
    long double upper = 0;
    const bool bounded = DataTypeBounds(type, lower, upper);
    const int external = type == kTypeFloat ? kFloatExternalDecimals : 0;
    for (std::size_t i : {kExtLower, kExtUpper})
        boxes_[i]->SetLimits(external, bounded, lower, upper);
    ShownBounds(type, decimals, lower, upper);
    for (std::size_t i : {kIntLower, kIntUpper})
        boxes_[i]->SetLimits(decimals, bounded, lower, upper);
    --refreshing_;
}

// ---------------------------------------------------------------- edits

void tgproptb::ScaleClicked()
{
    // UpdateControls shows or hides the range boxes and the Linear box to match the new check.
    if (refreshing_)
        return;
    UpdateControls();
    modified_ = true;
}

void tgproptb::FrequencyChanged()
{
    if (refreshing_)
        return;
    // Remembered so that a later UpdateControls, which reselects, keeps it.
    frequencyIndex_ = frequency_->GetSelIndex();
    modified_ = true;
}

void tgproptb::RefreshChanged()
{
    if (refreshing_)
        return;
    refreshIndex_ = refresh_->GetSelIndex();
    modified_ = true;
}

void tgproptb::DecimalsChanged()
{
    if (refreshing_)
        return;
    // Re-expressing the internal boxes changes their text. The counter keeps that change from
    // being counted twice; modified_ is set once below.
    ++refreshing_;
    if (scale_->GetCheck() == BST_CHECKED)
        SetInternalDecimals(GetDecimals());
    --refreshing_;
    // The Alarm page's limits follow at once.
    if (tgalrmtb* alarm = sheet_->GetAlarmPage())
        alarm->DecimalsChanged();
    modified_ = true;
}

// ---------------------------------------------------------------- saving

void tgproptb::SaveCommon(tagbase& tag) const
{
    // Uses the same three cases as UpdateControls, so what is saved is what the lists showed.
    const tgintab& input = *sheet_->GetInputPage();
    if (input.IsInternalChannel()) {
        tag.SetFrequencyIndex(kFrequencyInternalIndex);
        tag.SetRefresh(kRefreshContinuously);
    } else if (!Quellstor(Database().GetPanelType()).IsNotLNPModel()) {
        tag.SetFrequencyIndex(kFrequencyTenth);
        tag.SetRefresh(kRefreshIfDisplayed);
    } else {
        tag.SetFrequencyIndex(frequencyIndex_);
        // A refresh index of -1, meaning no selection, is saved as 0.
        tag.SetRefresh(static_cast<std::uint8_t>(std::max(refreshIndex_, 0)));
    }
}

// Always returns true: nothing here refuses a save. With Scale unchecked, the tag's scaling fields
// are not written at all.
bool tgproptb::SaveAnalogTag(atag& tag)
{
    SaveCommon(tag);
    const int decimals = GetDecimals();
    tag.SetDecimals(static_cast<std::uint8_t>(decimals));
    tag.SetUnits(units_->GetWindowText().substr(0, kMaxUnits));
    if (scale_->GetCheck() == BST_CHECKED) {
        tag.SetFlag(kAtagScaling);
        const bool linear = IsLinearAllowed() && linear_->GetCheck() == BST_CHECKED;
        tag.SetScaling(linear ? kScalingLinear : static_cast<std::uint8_t>('A'));
        const int type = sheet_->GetInputPage()->GetDataType();
        // The whole text of each box, the internal ones times 10^d for the integer types.
        auto value = [&](std::size_t i, int places) { return ReadTagValue(boxes_[i]->GetText(), type, places); };
        // The setter takes upper before lower. The internal values are read at d places, so an
        // integer type stores them times 10^d.
        tag.SetScaleRange(value(kExtUpper, 0), value(kExtLower, 0), value(kIntUpper, decimals),
                          value(kIntLower, decimals));
    }
    return true;
}

bool tgproptb::SaveDigitalTag(dtag& tag)
{
    SaveCommon(tag);
    return true;
}
