/*
 * Runs the alarm page of the tag editor sheet. It shows an analog tag's alarm type and limits, or
 * a digital tag's status texts and per-status alarm boxes, depending on the data type the sheet's
 * input page reports. LoadAnalogTag and LoadDigitalTag fill the controls and clear modified_.
 * Control notifications set modified_ and call UpdateLayout, which shows, hides, enables and locks
 * whole control groups. SaveAnalogTag and SaveDigitalTag write the controls into a tag.
 * refreshing_ counts nested programmatic updates, so the handlers ignore changes made by code.
 * keptText_ and keptAlarm_ hold statuses 2 and 3 while a tag is switched between Single Bit and
 * Double Bit.
 */
#include "plintvlr/tables/ui/tag_alarm_page.h"

#include "plintvlr/db/adatabase.h"
#include "plintvlr/db/atag.h"
#include "plintvlr/db/dtag.h"
#include "plintvlr/db/qs_globals.h"
#include "plintvlr/db/quellstor.h"
#include "plintvlr/base/app.h"
#include "plintvlr/base/str.h"
#include "plintvlr/shell/controls/value_edit.h"
#include "plintvlr/tables/tag_page_values.h"
#include "plintvlr/tables/ui/tag_edit.h"
#include "plintvlr/tables/ui/tag_editor_string_ids.h"
#include "plintvlr/tables/ui/tag_input_page.h"
#include "plintvlr/tables/ui/tag_properties_page.h"
#include "platform/ui/controls/check_box.h"
#include "platform/ui/controls/combo_box.h"
#include "platform/ui/dialog_template.h"
#include "platform/ui/message_bar.h"
#include "platform/ui/styles.h"

#include <cctype>
#include <cstdio>

namespace {

// The combo lists these texts in this order, unsorted, so each index is the item number AlarmType
// returns. The deviation item is appended after them, and OfferDeviation deletes it at
// kAlarmItemDeviation.
constexpr int kAlarmTypeTexts[] = {kStrAlarmNone,     kStrAlarmHighLow, kStrAlarmHigh,     kStrAlarmLow,
                                   kStrAlarmHighHigh, kStrAlarmLowLow,  kStrAlarmNoDisplay};
// Index i of these arrays and of status_ and alarm_ is status i.
constexpr int kStatusIds[] = {IDC_ALARM_STATUS0, IDC_ALARM_STATUS1, IDC_ALARM_STATUS2, IDC_ALARM_STATUS3};
constexpr int kAlarmIds[] = {IDC_ALARM_ON0, IDC_ALARM_ON1, IDC_ALARM_ON2, IDC_ALARM_ON3};
// Texts are cut to this length wherever they are read back.
constexpr std::size_t kStatusTextChars = 32;

// The controls shown, enabled or locked one set at a time.
constexpr int kAnalogGroup[] = {IDC_ALARM_TYPE_LABEL, IDC_ALARM_TYPE,        IDC_ALARM_UPPER_LABEL,
                                IDC_ALARM_UPPER,      IDC_ALARM_LOWER_LABEL, IDC_ALARM_LOWER};
// Besides the named controls, the bare ids are the template's frame lines, input headings, bit
// labels (105–112), status-text heading (113) and alarm heading (114).
constexpr int kDigitalGroup[] = {IDC_ALARM_STATUS0, IDC_ALARM_STATUS1, IDC_ALARM_STATUS2, IDC_ALARM_STATUS3,
                                 IDC_ALARM_ON0,     IDC_ALARM_ON1,     IDC_ALARM_ON2,     IDC_ALARM_ON3,
                                 105, 107, 109, 111, 106, 108, 110, 112, 104, 103, 101, 102, 113, 114,
                                 IDC_ALARM_EVENT};
// Hidden for recipe tags, on a read-only sheet and on a text panel; the status texts stay visible.
constexpr int kDigitalAlarmGroup[] = {IDC_ALARM_ON0, IDC_ALARM_ON1,   IDC_ALARM_ON2,  IDC_ALARM_ON3,
                                      114,           IDC_ALARM_EVENT, IDC_ALARM_PRINT};
// The bit labels and controls of statuses 2 and 3, which only a Double Bit tag uses.
constexpr int kSecondInputGroup[] = {IDC_ALARM_STATUS2, IDC_ALARM_STATUS3, IDC_ALARM_ON2, IDC_ALARM_ON3,
                                     109, 111, 110, 112};
// Disabled while Event is checked; UpdateLayout also ticks Print and clears the alarm boxes then.
constexpr int kEventLockedGroup[] = {IDC_ALARM_PRINT, IDC_ALARM_ON0, IDC_ALARM_ON1, IDC_ALARM_ON2, IDC_ALARM_ON3};

// The static flag makes registration happen once per process, however many pages are built.
void RegisterAlarmTemplate()
{
    static bool registered = false;
    if (registered)
        return;
    registered = true;
    const DWORD edit = ES_LEFT | ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP;
    std::vector<TDialogItem> items = {
        Control("", 101, "Static", SS_BLACKFRAME, 25, 11, 1, 85),
        Control("", 102, "Static", SS_BLACKFRAME, 3, 22, 44, 1),
        CText(Str(kStrInput2Head), 103, 2, 12, 22, 9),
        CText(Str(kStrInput1Head), 104, 28, 12, 24, 10),
    };
    // The input bits of statuses 0 to 3.
    for (int status = 0; status < 4; ++status) {
        // Status s has its bit labels at y = 27 + 19·s, so status 3 is at 84; its edit and box are
        // two units higher.
        const int y = 27 + 19 * status;
        // The left column ("Input 2") reads 1 for statuses 2 and 3, and the right column ("Input
        // 1") reads 1 for odd statuses. The status number is therefore 2·input2 + input1; for
        // example, status 3 reads 1 and 1.
        items.push_back(LText(status >= 2 ? "1" : "0", 105 + 2 * status, 13, y, 7, 8));
        items.push_back(LText(status % 2 ? "1" : "0", 106 + 2 * status, 34, y, 7, 8));
    }
    items.push_back(LText(Str(kStrStatusTextHead), 113, 87, 9, 36, 8));
    items.push_back(LText(Str(kStrAlarmHead), 114, 188, 9, 18, 12));
    for (int status = 0; status < 4; ++status) {
        const int y = 25 + 19 * status;
        items.push_back(EditText(kStatusIds[status], 50, y, 134, 12, edit));
        items.push_back(AutoCheckBox("", kAlarmIds[status], 193, y, 8, 12, WS_TABSTOP));
    }
    items.push_back(LText(Str(kStrAlarmTypeLabel), IDC_ALARM_TYPE_LABEL, 9, 12, 38, 8));
    items.push_back(ComboBox(IDC_ALARM_TYPE, 48, 10, 64, 78, CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP));
    items.push_back(LText(Str(kStrUpperLimitLabel), IDC_ALARM_UPPER_LABEL, 55, 40, 40, 8));
    items.push_back(EditText(IDC_ALARM_UPPER, 98, 38, 60, 12, edit));
    items.push_back(LText(Str(kStrLowerLimitLabel), IDC_ALARM_LOWER_LABEL, 55, 72, 40, 8));
    items.push_back(EditText(IDC_ALARM_LOWER, 98, 70, 60, 12, edit));
    items.push_back(AutoCheckBox(Str(kStrPrintAlarm), IDC_ALARM_PRINT, 55, 100, 50, 8, WS_TABSTOP));
    items.push_back(AutoCheckBox(Str(kStrEvent), IDC_ALARM_EVENT, 152, 100, 34, 8, WS_TABSTOP));
    // A borderless child control (DS_CONTROL) of 212 by 128 units, which the sheet hosts as a
    // page.
    RegisterDialogTemplate(IDD_TAG_ALARM, {Str(kStrAlarmPage), 0, 0, 212, 128, WS_CHILD | DS_CONTROL, "MS Sans Serif",
                                           8, std::move(items)});
}

// The project database that holds the panel type.
adatabase& Database()
{
    return _QSglobals.GetDatabase();
}

}  // namespace

// Statuses 0 and 1 only warn about text past the panel line. Statuses 2 and 3 also update their
// kept text or alarm before the shared handling.
const TResponseTable tgalrmtb::Responses{&TZKPropPage::Responses, {
    OnNotify<&tgalrmtb::AlarmTypeChanged>(IDC_ALARM_TYPE, CBN_SELCHANGE),
    OnNotify<&tgalrmtb::Alarm2Clicked>(IDC_ALARM_ON2, BN_CLICKED),
    OnNotify<&tgalrmtb::Alarm3Clicked>(IDC_ALARM_ON3, BN_CLICKED),
    OnNotify<&tgalrmtb::EventClicked>(IDC_ALARM_EVENT, BN_CLICKED),
    OnNotify<&tgalrmtb::StatusText2Changed>(IDC_ALARM_STATUS2, EN_CHANGE),
    OnNotify<&tgalrmtb::StatusText3Changed>(IDC_ALARM_STATUS3, EN_CHANGE),
    OnNotify<&tgalrmtb::MarkModified>(IDC_ALARM_PRINT, BN_CLICKED),
    OnNotify<&tgalrmtb::AlarmClicked>(IDC_ALARM_ON0, BN_CLICKED),
    OnNotify<&tgalrmtb::AlarmClicked>(IDC_ALARM_ON1, BN_CLICKED),
    OnNotify<&tgalrmtb::StatusText0Changed>(IDC_ALARM_STATUS0, EN_CHANGE),
    OnNotify<&tgalrmtb::StatusText1Changed>(IDC_ALARM_STATUS1, EN_CHANGE),
    OnNotify<&tgalrmtb::MarkModified>(IDC_ALARM_UPPER, EN_CHANGE),
    OnNotify<&tgalrmtb::MarkModified>(IDC_ALARM_LOWER, EN_CHANGE),
}};

// The template is registered before the page creates its window from it.
tgalrmtb::tgalrmtb(TagEdit* sheet) : TZKPropPage(sheet, IDD_TAG_ALARM, kTagAlarmHelp), sheet_(sheet)
{
    RegisterAlarmTemplate();
    type_ = new TComboBox(this, IDC_ALARM_TYPE);
    upper_ = new ValueEdit(this, IDC_ALARM_UPPER);
    lower_ = new ValueEdit(this, IDC_ALARM_LOWER);
    for (std::size_t i = 0; i < status_.size(); ++i) {
        // Text limits count the NUL behind the text.
        status_[i] = new TEdit(this, kStatusIds[i], kStatusTextChars + 1);
        // The controls are bound by id; they are used only once SetupWindow has created the
        // window.
        alarm_[i] = new TCheckBox(this, kAlarmIds[i]);
    }
    print_ = new TCheckBox(this, IDC_ALARM_PRINT);
    event_ = new TCheckBox(this, IDC_ALARM_EVENT);
}

tgalrmtb::~tgalrmtb() = default;

void tgalrmtb::SetupWindow()
{
    // Raised across base setup, filling and resetting, so no notification from them marks the page
    // modified.
    ++refreshing_;
    TZKPropPage::SetupWindow();
    for (int text : kAlarmTypeTexts)
        type_->AddString(Str(text));
    ResetFields();
    UpdateLayout();
    --refreshing_;
}

// Layout is redone on each activation, because the data type and recipe flag are read from the
// input page, which may have changed meanwhile.
int tgalrmtb::SetActive(TNotify& notify)
{
    const int result = TZKPropPage::SetActive(notify);
    UpdateLayout();
    return result;
}

// ---------------------------------------------------------------- small helpers

int tgalrmtb::AlarmType() const
{
    // No selection counts as no alarm.
    return type_->GetSelIndex() < 0 ? kAlarmItemNone : type_->GetSelIndex();
}

int tgalrmtb::DataType() const
{
    return sheet_->GetInputPage()->GetDataType();
}

bool tgalrmtb::IsRecipeTag() const
{
    return sheet_->GetInputPage()->IsRecipeTag();
}

void tgalrmtb::Show(std::initializer_list<int> ids, bool show)
{
    Show(std::span<const int>(ids.begin(), ids.size()), show);
}

void tgalrmtb::Show(std::span<const int> ids, bool show)
{
    for (int id : ids) {
        // Ids with no child window are skipped.
        if (TWindow* control = ChildWithId(id))
            control->ShowWindow(show ? SW_SHOW : SW_HIDE);
    }
}

void tgalrmtb::Enable(std::initializer_list<int> ids, bool enable)
{
    Enable(std::span<const int>(ids.begin(), ids.size()), enable);
}

void tgalrmtb::Enable(std::span<const int> ids, bool enable)
{
    for (int id : ids) {
        if (TWindow* control = ChildWithId(id))
            control->EnableWindow(enable);
    }
}

// Changes made while refreshing_ is raised are not edits.
void tgalrmtb::MarkModified()
{
    if (!refreshing_)
        modified_ = true;
}

void tgalrmtb::OfferDeviation(bool offer)
{
    // Does nothing when the list already matches, or before the combo box window exists. Without
    // this, the deviation item could be added twice, or a different item deleted.
    if (offer == deviationOffered_ || !type_->IsWindow())
        return;
    // The item is appended at the end, after the seven fixed texts.
    if (offer)
        type_->AddString(Str(kStrAlarmDeviationItem));
    else
        type_->DeleteString(kAlarmItemDeviation);
    deviationOffered_ = offer;
}

// ---------------------------------------------------------------- loading

void tgalrmtb::ResetFields()
{
    // Returns every control to a blank tag's state. Kept statuses 2 and 3 are cleared too, so they
    // cannot leak into the next tag.
    ++refreshing_;
    print_->SetCheck(BST_UNCHECKED);
    event_->SetCheck(BST_UNCHECKED);
    OfferDeviation(false);
    type_->SetSelIndex(kAlarmItemNone);
    // The limit fields keep their decimal places and ranges.
    upper_->SetWindowText("");
    lower_->SetWindowText("");
    for (std::size_t i = 0; i < status_.size(); ++i) {
        alarm_[i]->SetCheck(BST_UNCHECKED);
        status_[i]->SetWindowText("");
    }
    keptText_ = {};
    keptAlarm_ = {};
    --refreshing_;
}

void tgalrmtb::LoadAnalogTag(const atag* tag)
{
    ++refreshing_;
    ResetFields();
    if (tag) {
        // An uppercase alarm letter means Print is ticked.
        const std::uint8_t letter = tag->GetAlarmType();
        print_->SetCheck(std::isupper(letter) ? BST_CHECKED : BST_UNCHECKED);
        const int item = AlarmItemOfLetter(letter);
        // The deviation item is offered only to a tag that already uses it; selecting it below
        // relies on the item having been added first.
        OfferDeviation(item == kAlarmItemDeviation);
        type_->SetSelIndex(item);
        // A float's limits are its values; an integer type's the raw fixed-point
        // numbers, whose point the layout moves to the decimal places.
        const int places = tag->GetDataType() == kTypeFloat ? tag->GetDecimals() : 0;
        std::string upper;
        std::string lower;
        tag->FormatAlarmLimits(upper, lower);
        // Set without a range here; UpdateLayout below applies the range and decimals through
        // SetLimitRanges.
        upper_->SetLimits(places, false, 0, 0);
        lower_->SetLimits(places, false, 0, 0);
        upper_->SetWindowText(upper.c_str());
        lower_->SetWindowText(lower.c_str());
    }
    // With a null tag the page shows a blank analog tag.
    UpdateLayout();
    --refreshing_;
    // Cleared after refreshing_ drops, so loading a tag never counts as a change.
    modified_ = false;
}

void tgalrmtb::LoadDigitalTag(const dtag* tag)
{
    ++refreshing_;
    ResetFields();
    if (tag) {
        print_->SetCheck(std::isupper(tag->GetAlarmCode()) ? BST_CHECKED : BST_UNCHECKED);
        event_->SetCheck(tag->IsEventTag() ? BST_CHECKED : BST_UNCHECKED);
        for (int status = 0; status < 4; ++status)
            alarm_[static_cast<std::size_t>(status)]->SetCheck(tag->IsStatusAlarmOn(status) ? BST_CHECKED
                                                                                             : BST_UNCHECKED);
        // Kept even for a Single Bit tag, so switching it to Double Bit shows its stored statuses
        // 2 and 3 again.
        keptAlarm_ = {tag->IsStatusAlarmOn(2), tag->IsStatusAlarmOn(3)};
        keptText_ = {tag->GetStatusText(2), tag->GetStatusText(3)};
        for (int status = 0; status < 4; ++status)
            status_[static_cast<std::size_t>(status)]->SetWindowText(tag->GetStatusText(status).c_str());
    }
    // UpdateLayout rewrites statuses 2 and 3 from the kept values, so these must be set first.
    UpdateLayout();
    --refreshing_;
    modified_ = false;
}

// ---------------------------------------------------------------- layout

void tgalrmtb::UpdateLayout()
{
    // Does nothing before the window exists. SetActive and the load methods call it again later.
    if (!IsWindow())
        return;
    ++refreshing_;
    const int type = DataType();
    const bool recipe = IsRecipeTag();
    const int item = AlarmType();
    // On a read-only sheet or a text panel, alarm choices are hidden.
    const bool notOffered = sheet_->IsReadOnly() || Quellstor(Database().GetPanelType()).IsTextPanel();
    // Data types below kTypeSingleBit are analog. Single Bit and above are digital.
    if (type < kTypeSingleBit) {
        Show(kDigitalGroup, false);
        // A text tag has no alarm controls at all.
        if (type == kTypeText) {
            Show(kAnalogGroup, false);
            Show({IDC_ALARM_PRINT}, false);
        } else {
            Show({IDC_ALARM_TYPE_LABEL, IDC_ALARM_TYPE}, !notOffered && !recipe);
            // Print is shown only once an alarm type is chosen. The limits are shown as the chosen
            // item needs them.
            Show({IDC_ALARM_PRINT}, item != kAlarmItemNone && !recipe);
            Show({IDC_ALARM_UPPER_LABEL, IDC_ALARM_UPPER}, AlarmItemShowsUpper(item) && !recipe);
            Show({IDC_ALARM_LOWER_LABEL, IDC_ALARM_LOWER}, AlarmItemShowsLower(item) && !recipe);
            Enable({IDC_ALARM_PRINT}, true);
            SetLimitRanges();
        }
    } else {
        const bool doubleBit = type == kTypeDoubleBit;
        Show(kDigitalGroup, true);
        Show(kDigitalAlarmGroup, !recipe && !notOffered);
        for (std::size_t i = 0; i < 2; ++i) {
            // Status 2 and 3 texts are refilled from keptText_ on every layout. StatusText2Changed
            // and StatusText3Changed update keptText_, so edits survive. A Single Bit tag shows
            // these rows blank.
            status_[i + 2]->SetWindowText(doubleBit ? keptText_[i].c_str() : "");
            alarm_[i + 2]->SetCheck(doubleBit && keptAlarm_[i] ? BST_CHECKED : BST_UNCHECKED);
        }
        // The second input's labels and controls are greyed for Single Bit.
        Enable(kSecondInputGroup, doubleBit);
        Show(kAnalogGroup, false);
        if (event_->GetCheck() != BST_CHECKED) {
            Enable({IDC_ALARM_ON0, IDC_ALARM_ON1}, true);
            Enable({IDC_ALARM_ON2, IDC_ALARM_ON3}, doubleBit);
            // A tag that alarms on no status stores the blank code, which
            // cannot say "print": the box is clear and grey until a status
            // alarms, so that it never shows a tick the save would drop.
            bool alarms = false;
            for (std::size_t i = 0; i < alarm_.size(); ++i)
                alarms = alarms || ((i < 2 || doubleBit) && alarm_[i]->GetCheck() == BST_CHECKED);
            if (!alarms)
                print_->SetCheck(BST_UNCHECKED);
            Enable({IDC_ALARM_PRINT}, alarms);
        } else {
            // Event forces Print on and all alarm boxes off, matching what SaveDigitalTag stores
            // for an event tag.
            print_->SetCheck(BST_CHECKED);
            for (TCheckBox* box : alarm_)
                box->SetCheck(BST_UNCHECKED);
            Enable(kEventLockedGroup, false);
        }
    }
    --refreshing_;
}

void tgalrmtb::SetLimitRanges()
{
    // Limits need an alarm type and a numeric analog type; text and digital types return here.
    if (AlarmType() == kAlarmItemNone)
        return;
    const int type = DataType();
    if (type > kTypeFloat)
        return;
    ++refreshing_;
    // The decimals come from the properties page, so both limit boxes follow a change made there.
    const int decimals = sheet_->GetPropertiesPage()->GetDecimals();
    long double lower = 0;
    long double upper = 0;
    // ShownBounds gives the range the type can show at these decimals. When it reports no bound,
    // the boxes stay unbounded.
    const bool bounded = ShownBounds(type, decimals, lower, upper);
    for (ValueEdit* box : {upper_, lower_}) {
        // A float is stored as itself: only its display precision changes.
        if (type != kTypeFloat)
            box->SetDecimals(decimals);
        box->SetLimits(decimals, bounded, lower, upper);
    }
    --refreshing_;
}

void tgalrmtb::DecimalsChanged()
{
    // Only analog tags have limit fields; digital and text tags ignore the change.
    if (IsWindow() && DataType() < kTypeSingleBit)
        SetLimitRanges();
}

// ---------------------------------------------------------------- edits

void tgalrmtb::AlarmTypeChanged()
{
    // Programmatic selections during a refresh must not re-enter UpdateLayout or mark a change.
    if (refreshing_)
        return;
    UpdateLayout();
    modified_ = true;
}

void tgalrmtb::AlarmClicked()
{
    if (refreshing_)
        return;
    // "Print Alarm" follows whether any status alarms.
    UpdateLayout();
    modified_ = true;
}

void tgalrmtb::Alarm2Clicked()
{
    if (refreshing_)
        return;
    // Only a Double Bit tag's box counts. A Single Bit tag's box 2 is blank and grey, so it must
    // not overwrite the kept state.
    if (DataType() == kTypeDoubleBit)
        keptAlarm_[0] = alarm_[2]->GetCheck() == BST_CHECKED;
    AlarmClicked();
}

void tgalrmtb::Alarm3Clicked()
{
    if (refreshing_)
        return;
    if (DataType() == kTypeDoubleBit)
        keptAlarm_[1] = alarm_[3]->GetCheck() == BST_CHECKED;
    AlarmClicked();
}

void tgalrmtb::EventClicked()
{
    if (refreshing_)
        return;
    // An event clears the alarm boxes, and they stay clear when it is taken off again.
    if (event_->GetCheck() == BST_CHECKED)
        keptAlarm_ = {};
    // Relayout ticks Print and clears and locks the alarm boxes, or unlocks them when Event is
    // cleared.
    UpdateLayout();
    modified_ = true;
}

void tgalrmtb::StatusText0Changed()
{
    if (refreshing_)
        return;
    // Warns while the text runs past the panel line.
    SayWhatTheLineHides(0);
    modified_ = true;
}

void tgalrmtb::StatusText1Changed()
{
    if (refreshing_)
        return;
    SayWhatTheLineHides(1);
    modified_ = true;
}

void tgalrmtb::SayWhatTheLineHides(int status)
{
    // A status text is shown on one line of the panel's screen: what runs
    // past its end is kept, but the operator never sees it.
    const Quellstor& panel = PanelModelOf(Database().GetPanelType());
    // Columns are the display width in character cells. For example, a width of 240 with 8-unit
    // cells gives 30 columns, and a 32-character text hides its last 2. A zero cell width gives 0
    // columns and no warning.
    const std::size_t columns =
        panel.charCellWidth > 0 ? static_cast<std::size_t>(panel.displayWidth / panel.charCellWidth) : 0;
    const std::string typed = status_[static_cast<std::size_t>(status)]->GetWindowText().substr(0, kStatusTextChars);
    std::string said;
    // Only the text as it will be saved, cut to 32 characters, is measured.
    if (columns > 0 && typed.size() > columns) {
        const std::string hidden = typed.substr(columns);
        char text[200];
        std::snprintf(text, sizeof text, Str(kStrStatusTextPastLine), static_cast<int>(columns), hidden.c_str());
        said = text;
    }
    // One message is shared by all four statuses. It is replaced only when the wording changes,
    // and the previous one is withdrawn first.
    if (said == lineSaid_)
        return;
    if (!lineSaid_.empty())
        WithdrawFromStatusLine(lineSaid_);
    lineSaid_ = said;
    if (!said.empty())
        SayInStatusLine(said);
}

void tgalrmtb::StatusText2Changed()
{
    if (refreshing_)
        return;
    SayWhatTheLineHides(2);
    // Kept only for Double Bit, as with the alarm boxes.
    if (DataType() == kTypeDoubleBit)
        keptText_[0] = status_[2]->GetWindowText().substr(0, kStatusTextChars);
    modified_ = true;
}

void tgalrmtb::StatusText3Changed()
{
    if (refreshing_)
        return;
    SayWhatTheLineHides(3);
    if (DataType() == kTypeDoubleBit)
        keptText_[1] = status_[3]->GetWindowText().substr(0, kStatusTextChars);
    modified_ = true;
}

// ---------------------------------------------------------------- saving

std::uint32_t tgalrmtb::ReadLimit(const ValueEdit& box) const
{
    // The whole text, however the box last formatted it.
    return ReadTagValue(box.GetText(), DataType(), sheet_->GetPropertiesPage()->GetDecimals());
}

bool tgalrmtb::SaveAnalogTag(atag& tag)
{
    const int item = AlarmType();
    // Returns true without writing any alarm when the tag is digital, has no alarm type, or is a
    // recipe tag.
    if (DataType() > kTypeFloat || item == kAlarmItemNone || IsRecipeTag())
        return true;
    // The limits follow the decimal places even when this page was not shown since they changed.
    if (IsWindow())
        SetLimitRanges();
    // The letter encodes the alarm type and, in its case, Print.
    tag.SetAlarmType(AlarmLetterOfItem(item, print_->GetCheck() == BST_CHECKED));
    tag.SetAlarmLimits(ReadLimit(*upper_), ReadLimit(*lower_));
    // The limits are written as raw values read at the properties page's decimals.
    tag.SetFlag(kAtagAlarm);
    return true;
}

bool tgalrmtb::SaveDigitalTag(dtag& tag)
{
    const int type = DataType();
    const bool doubleBit = type == kTypeDoubleBit;
    // A Single Bit tag stores only statuses 0 and 1, whatever the hidden rows hold.
    for (int status = 0; status < (doubleBit ? 4 : 2); ++status)
        tag.SetStatusText(status, status_[static_cast<std::size_t>(status)]->GetWindowText().substr(0, kStatusTextChars));
    const bool recipe = IsRecipeTag();
    const bool print = print_->GetCheck() == BST_CHECKED;
    // An event tag stores the event flag with Print on and no status alarms, whatever the boxes
    // show. A recipe tag never becomes an event.
    if (event_->GetCheck() == BST_CHECKED && !recipe) {
        tag.SetAlarmFlags(true, false, false, false, false, true);
        return true;
    }
    // A Single Bit tag has no third or fourth status, whatever their boxes last held.
    std::array<bool, 4> on{};
    for (std::size_t i = 0; i < on.size(); ++i)
        on[i] = !recipe && (i < 2 || doubleBit) && alarm_[i]->GetCheck() == BST_CHECKED;
    // Only a Double Bit tag can reach this, since boxes 2 and 3 count only for it. Alarming on all
    // four statuses is refused.
    if (on[0] && on[1] && on[2] && on[3]) {
        // Brings this page forward so the message refers to controls the engineer can see.
        sheet_->SelectPage(*this);
        TApp::MessageBox(TApp::Current(), GetHandle(), Str(kStrTooManyAlarmsText), Str(kStrTooManyAlarms),
                         MB_OK | MB_ICONEXCLAMATION);
        // Returns false so the save does not go ahead; the tag keeps its status texts set above.
        return false;
    }
    // Print is stored as ticked. UpdateLayout keeps the box clear when no status alarms.
    tag.SetAlarmFlags(false, on[0], on[1], on[2], on[3], print);
    return true;
}
