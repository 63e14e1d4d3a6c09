/*
 * Edits a meter element in a modeless dialog that writes each change straight into the element and
 * repaints the page area it covers. A copy of the meter taken at construction lets Cancel restore
 * it. OK checks the fields, applies a limit still being edited, confirms that the title fits and
 * marks the page modified. The five optional parts share one pair of size edits: the size list
 * holds the parts switched on, its selection sets currentLabel_, and the edits read and write that
 * label's size. settingUp_ is raised whenever the code fills controls itself, so the change
 * handlers do not write those values back into the meter.
 */
#include "plintvlr/dataelements/ui/meter_dlg.h"

#include "plintvlr/base/message_box.h"
#include "plintvlr/base/str.h"
#include "plintvlr/dataelements/dataelements_string_ids.h"
#include "plintvlr/dataelements/meter_elem.h"
#include "plintvlr/dataelements/meter_string_ids.h"
#include "plintvlr/db/atag.h"
#include "plintvlr/elements/active_page_editor.h"
#include "plintvlr/elements/element_sheets.h"
#include "plintvlr/elements/ui/dyn_fill_sheet.h"
#include "plintvlr/elements/ui/element_page_templates.h"
#include "plintvlr/elements/ui/tag_combo_box.h"
#include "plintvlr/shell/controls/num_edit.h"
#include "plintvlr/shell/controls/value_edit.h"
#include "platform/gdi/brush.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/pen.h"
#include "platform/ui/controls/check_box.h"
#include "platform/ui/controls/combo_box.h"
#include "platform/ui/controls/edit.h"
#include "platform/ui/controls/up_down.h"
#include "platform/ui/dialog_template.h"
#include "platform/ui/window_api.h"

#include <algorithm>
#include <cstdio>
#include <string>

namespace {

// parts_[i] is built for kPartIds[i] and found again through LabelOf, so these ids must run one
// after another from IDC_METER_SHOW_TITLE. Each id also serves as the string id of the part's name
// in the size list.
constexpr int kPartIds[5] = {IDC_METER_SHOW_TITLE, IDC_METER_SHOW_TAG, IDC_METER_SHOW_VALUE, IDC_METER_SHOW_UNIT,
                             IDC_METER_SHOW_LIMITS};
// Smallest and largest label width and height, shared by both size edits and their arrows.
constexpr int kMinLabelSize = 1;
constexpr int kMaxLabelSize = 6;

TResId MeterTemplate()
{
    // Registers on first use; RegisterMeterDialog also registers the icon and the element sheet.
    if (!FindDialogTemplate(IDD_METER))
        RegisterMeterDialog();
    return IDD_METER;
}

// The label number (0-4) of a part's check box id.
int LabelOf(int partId)
{
    // Gives a number below 0 or above 4 for any other id; PartBox turns those into null.
    return partId - IDC_METER_SHOW_TITLE;
}

void RegisterMeterIcon()
{
    // A bar rising beside its scale.
    RegisterPaintedPicture(kMeterIcon, 32, true, [](TDC& dc, const TRect& area) {
        // For a 32-high area with top 0, the frame spans y 3 to 29, the green bar is inset 2 units
        // and spans y 13 to 27, and the scale line is at x 19.
        const TRect frame(area.left + 6, area.top + 3, area.left + 16, area.bottom - 3);
        dc.FillRect(frame, TBrush(TColor(192, 192, 192)));
        dc.FillRect(TRect(frame.left + 2, frame.top + 10, frame.right - 2, frame.bottom - 2), TBrush(TColor(0, 160, 0)));
        dc.SelectObject(TPen(TColor(0, 0, 0)));
        dc.SelectStockObject(NULL_BRUSH);
        dc.Rectangle(frame);
        dc.MoveTo(area.left + 19, frame.top + 1);
        dc.LineTo(area.left + 19, frame.bottom - 1);
        for (int i = 0; i <= 4; ++i) {
            // The five ticks fall at y = 4 + i * 23 / 4, which is 4, 9, 15, 21 and 27. The end
            // ticks reach x 27 and the inner ones x 24.
            const int y = frame.top + 1 + i * (frame.Height() - 3) / 4;
            dc.MoveTo(area.left + 19, y);
            dc.LineTo(area.left + (i == 0 || i == 4 ? 27 : 24), y);
        }
        dc.RestoreObjects();
    });
}

}  // namespace

void RegisterMeterDialog()
{
    // The tag list is sorted; the size list has no CBS_SORT and keeps the order in which parts are
    // added.
    constexpr DWORD kList = CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP;
    constexpr DWORD kTagList = kList | CBS_SORT;
    constexpr DWORD kNumber = ES_LEFT | WS_BORDER | WS_TABSTOP;
    constexpr DWORD kSpin = UDS_ARROWKEYS | UDS_SETBUDDYINT | UDS_ALIGNRIGHT;
    constexpr DWORD kBox = WS_TABSTOP;
    RegisterDialogTemplate(IDD_METER, {Str(kStrMeterCaption), 0, 0, 262, 196, WS_CHILD | WS_CAPTION,
                                       "MS Sans Serif", 8, {
        GroupBox(Str(kStrMeterGroup), -1, 6, 4, 250, 70),
        LText(Str(kStrTagInfoTag), IDC_TAGINFO_LABEL, 14, 19, 30, 8),
        ComboBox(IDC_TAGINFO_TAG, 60, 17, 116, 90, kTagList),
        AutoCheckBox(Str(kStrMeterAlarmBar), IDC_METER_ALARM_BAR, 186, 18, 64, 10, kBox),
        LText(Str(kStrMeterBarWidth), -1, 14, 37, 44, 8),
        EditText(IDC_METER_BAR_WIDTH, 60, 35, 30, 12, kNumber),
        UpDown(IDC_METER_BAR_WIDTH_UPDOWN, 90, 35, 10, 12, kSpin),
        AutoCheckBox(Str(kStrMeterScale), IDC_METER_SCALE, 186, 36, 64, 10, kBox),
        LText(Str(kStrMeterLowerLimit), -1, 14, 55, 44, 8),
        EditText(IDC_METER_LOWER, 60, 53, 60, 12, kNumber),
        LText(Str(kStrMeterUpperLimit), -1, 130, 55, 46, 8),
        EditText(IDC_METER_UPPER, 180, 53, 68, 12, kNumber),

        GroupBox(Str(kStrMeterOptionalGroup), -1, 6, 80, 250, 88),
        AutoCheckBox(Str(kStrMeterTitleBox), IDC_METER_SHOW_TITLE, 14, 95, 44, 10, kBox),
        EditText(IDC_METER_TITLE, 60, 93, 188, 12, ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP),
        AutoCheckBox(Str(kStrMeterTagNameBox), IDC_METER_SHOW_TAG, 14, 112, 52, 10, kBox),
        AutoCheckBox(Str(kStrMeterValueBox), IDC_METER_SHOW_VALUE, 72, 112, 40, 10, kBox),
        AutoCheckBox(Str(kStrMeterUnitBox), IDC_METER_SHOW_UNIT, 118, 112, 36, 10, kBox),
        AutoCheckBox(Str(kStrMeterLimitsBox), IDC_METER_SHOW_LIMITS, 160, 112, 44, 10, kBox),
        LText(Str(kStrMeterCharSize), -1, 14, 131, 58, 8),
        ComboBox(IDC_METER_SIZE_LIST, 76, 129, 100, 80, kList),
        LText(Str(kStrMeterWidth), -1, 14, 149, 28, 8),
        EditText(IDC_METER_SIZE_WIDTH, 44, 147, 30, 12, kNumber),
        UpDown(IDC_METER_SIZE_WIDTH_UPDOWN, 74, 147, 10, 12, kSpin),
        LText(Str(kStrMeterHeight), -1, 92, 149, 30, 8),
        EditText(IDC_METER_SIZE_HEIGHT, 124, 147, 30, 12, kNumber),
        UpDown(IDC_METER_SIZE_HEIGHT_UPDOWN, 154, 147, 10, 12, kSpin),

        DefPushButton(Str(kStrTagInfoOk), IDC_TAGINFO_OK, 6, 176, 56, 14, WS_GROUP | WS_TABSTOP),
        PushButton(Str(kStrTagInfoCancel), IDCANCEL, 70, 176, 56, 14, WS_TABSTOP),
        PushButton(Str(kStrMeterSetDefault), IDC_METER_SET_DEFAULT, 134, 176, 58, 14, WS_TABSTOP),
        PushButton(Str(kStrTagInfoHelp), IDHELP, 200, 176, 56, 14, WS_TABSTOP),
    }});
    RegisterMeterIcon();
    // Opening the sheet creates the dialog with Create rather than Execute, so it stays open
    // beside the page editor; nothing opens unless SheetClient returns a client.
    RegisterElementSheet(MeterElem::kSheetKind, [](SizeRect& element, TWindow* parent) {
        ActivePageEditor* editor = GetActivePageEditor();
        if (TMDIClient* client = SheetClient(parent, editor))
            (new EditMeterDlg(client, static_cast<MeterElem&>(element), editor))->Create();
    });
}

// Both size edits share EvSizeChange. The limit edits are applied only when they lose focus or on
// OK, never on each keystroke.
const TResponseTable EditMeterDlg::Responses{&TSetTagInfoDlg::Responses, {
    OnCommand<&EditMeterDlg::CmOk>(IDC_TAGINFO_OK),
    OnCommand<&EditMeterDlg::CmCancel>(IDCANCEL),
    OnCommand<&EditMeterDlg::CmSetDefault>(IDC_METER_SET_DEFAULT),
    OnNotify<&EditMeterDlg::EvTitleChange>(IDC_METER_TITLE, EN_CHANGE),
    OnNotify<&EditMeterDlg::EvBarWidthChange>(IDC_METER_BAR_WIDTH, EN_CHANGE),
    OnNotify<&EditMeterDlg::EvSizeChange>(IDC_METER_SIZE_WIDTH, EN_CHANGE),
    OnNotify<&EditMeterDlg::EvSizeChange>(IDC_METER_SIZE_HEIGHT, EN_CHANGE),
    OnNotify<&EditMeterDlg::EvUpperKillFocus>(IDC_METER_UPPER, EN_KILLFOCUS),
    OnNotify<&EditMeterDlg::EvLowerKillFocus>(IDC_METER_LOWER, EN_KILLFOCUS),
    OnNotify<&EditMeterDlg::EvSizeListChange>(IDC_METER_SIZE_LIST, CBN_SELCHANGE),
    OnCommand<&EditMeterDlg::EvScaleClicked>(IDC_METER_SCALE),
    OnCommand<&EditMeterDlg::EvAlarmBarClicked>(IDC_METER_ALARM_BAR),
    OnCommand<&EditMeterDlg::EvTitleClicked>(IDC_METER_SHOW_TITLE),
    OnCommand<&EditMeterDlg::EvTagNameClicked>(IDC_METER_SHOW_TAG),
    OnCommand<&EditMeterDlg::EvValueClicked>(IDC_METER_SHOW_VALUE),
    OnCommand<&EditMeterDlg::EvUnitClicked>(IDC_METER_SHOW_UNIT),
    OnCommand<&EditMeterDlg::EvLimitsClicked>(IDC_METER_SHOW_LIMITS),
    OnMessage<&EditMeterDlg::EvTagChosen>(kTagChosenMessage),
}};

// backup_ copies the meter before any edit, and CmCancel restores from it.
EditMeterDlg::EditMeterDlg(TMDIClient* parent, MeterElem& meter, ActivePageEditor* owner, TModule* module)
    : TSetTagInfoDlg(parent, meter, owner, MeterTemplate(), IDD_METER, kMeterHelp, kMeterIcon, true, module),
      backup_(std::make_unique<MeterElem>(meter)),
      upper_(new ValueEdit(this, IDC_METER_UPPER)),
      lower_(new ValueEdit(this, IDC_METER_LOWER)),
      title_(new TEdit(this, IDC_METER_TITLE, static_cast<UINT>(MeterElem::kMaxTitle + 1))),
      barWidth_(new TNumEdit(this, IDC_METER_BAR_WIDTH)),
      barWidthUpDown_(new TUpDown(this, IDC_METER_BAR_WIDTH_UPDOWN)),
      sizeWidth_(new TNumEdit(this, IDC_METER_SIZE_WIDTH)),
      sizeHeight_(new TNumEdit(this, IDC_METER_SIZE_HEIGHT)),
      sizeWidthUpDown_(new TUpDown(this, IDC_METER_SIZE_WIDTH_UPDOWN)),
      sizeHeightUpDown_(new TUpDown(this, IDC_METER_SIZE_HEIGHT_UPDOWN)),
      scale_(new TCheckBox(this, IDC_METER_SCALE)),
      alarmBar_(new TCheckBox(this, IDC_METER_ALARM_BAR)),
      parts_{},
      sizeList_(new TComboBox(this, IDC_METER_SIZE_LIST))
{
    // parts_[i] belongs to kPartIds[i], and PartBox relies on that order.
    for (int i = 0; i < 5; ++i)
        parts_[i] = new TCheckBox(this, kPartIds[i]);
}

EditMeterDlg::~EditMeterDlg() = default;

MeterElem& EditMeterDlg::Meter() const
{
    return static_cast<MeterElem&>(GetElement());
}

TCheckBox* EditMeterDlg::PartBox(int id) const
{
    const int label = LabelOf(id);
    // Null for an id outside the five part boxes.
    return label >= 0 && label < 5 ? parts_[label] : nullptr;
}

void EditMeterDlg::SetupWindow()
{
    TSetTagInfoDlg::SetupWindow();
    // Setting a field's text sends EN_CHANGE, so the guard covers all the filling below; otherwise
    // the handlers would write each value straight back.
    settingUp_ = true;
    MeterElem& meter = Meter();
    barWidthUpDown_->SetBuddy(barWidth_->GetHandle());
    sizeWidthUpDown_->SetBuddy(sizeWidth_->GetHandle());
    sizeHeightUpDown_->SetBuddy(sizeHeight_->GetHandle());
    title_->LimitText(static_cast<UINT>(MeterElem::kMaxTitle));

    // The range is set before the value, so the meter's bar width is set against the maximum it
    // allows now.
    RenewBarWidthRange();
    barWidth_->SetValue(meter.GetBarWidth());
    // TNumEdit takes (max, min), whereas TUpDown takes (min, max).
    sizeWidth_->SetRange(kMaxLabelSize, kMinLabelSize);
    sizeHeight_->SetRange(kMaxLabelSize, kMinLabelSize);
    sizeWidthUpDown_->SetRange(kMinLabelSize, kMaxLabelSize);
    sizeHeightUpDown_->SetRange(kMinLabelSize, kMaxLabelSize);
    // Until a label is listed none is current, and the edits would show what
    // their arrows were left at (0 on a meter pasted or read back), outside
    // their range: they show the smallest size, as on a meter just placed.
    sizeWidth_->SetValue(kMinLabelSize);
    sizeHeight_->SetValue(kMinLabelSize);

    // The title text goes in before the loop because SwitchPart copies the field into the meter
    // for a shown title, which then simply gets its own title back.
    title_->SetWindowText(meter.GetTitle().c_str());
    for (int id : kPartIds) {
        const bool shown = meter.IsPartShown(id);
        SwitchPart(id, shown);
        PartBox(id)->SetCheck(shown ? BST_CHECKED : BST_UNCHECKED);
    }
    EnableSizeControls();
    // Each shown part was appended to the size list in kPartIds order, and index 0 loads the first
    // one's size. With no part shown the selection fails, and the edits keep kMinLabelSize and
    // stay disabled.
    SelectSizeEntry(0);

    scale_->SetCheck(meter.IsScaleShown() ? BST_CHECKED : BST_UNCHECKED);
    alarmBar_->SetCheck(meter.IsAlarmBarShown() ? BST_CHECKED : BST_UNCHECKED);
    // Called directly to apply the check states: they push the states to the meter, untick and
    // disable the limits box when the scale is off, and renew the bar width range.
    EvScaleClicked();
    EvAlarmBarClicked();
    RenewLimitEdits();
    settingUp_ = false;
}

// --- The parts and their sizes ----------------------------------------------

void EditMeterDlg::SwitchPart(int id, bool on)
{
    MeterElem& meter = Meter();
    // The title is switched on by giving the meter the field's text. Its field is usable only
    // while the title is shown, which EvTitleChange and AcceptTitleShown both test.
    if (id == IDC_METER_SHOW_TITLE) {
        if (on)
            meter.SetTitle(title_->GetWindowText());
        else
            meter.ShowPart(id, false);
        title_->EnableWindow(on);
    } else {
        meter.ShowPart(id, on);
    }
    const std::string name = Str(id);
    // AddString appends to the unsorted list, so entries stay in the order their parts were
    // switched on. Switching on a part already listed only selects its entry.
    const int at = sizeList_->FindExactString(name.c_str(), -1);
    if (on) {
        if (at < 0)
            sizeList_->AddString(name.c_str());
        SelectSizeEntry(sizeList_->FindExactString(name.c_str(), -1));
    } else if (at >= 0) {
        sizeList_->DeleteString(at);
        // After a removal the first remaining entry is selected, or none. With -1,
        // EvSizeListChange leaves currentLabel_ as it was, and EnableSizeControls then disables
        // the edits.
        SelectSizeEntry(sizeList_->GetCount() > 0 ? 0 : -1);
    }
    EnableSizeControls();
}

void EditMeterDlg::EnableSizeControls()
{
    // The list, both edits and their arrows are usable only while at least one part is listed.
    const bool any = sizeList_->GetCount() > 0;
    for (TWindow* control : std::initializer_list<TWindow*>{sizeList_, sizeWidth_, sizeHeight_, sizeWidthUpDown_,
                                                            sizeHeightUpDown_})
        control->EnableWindow(any);
}

void EditMeterDlg::SelectSizeEntry(int index)
{
    // CB_SETCURSEL sends no CBN_SELCHANGE, so the handler is called directly to load the size.
    sizeList_->SetSelIndex(index);
    EvSizeListChange();
}

void EditMeterDlg::EvSizeListChange()
{
    const int index = sizeList_->GetSelIndex();
    if (index < 0)
        return;
    const std::string name = sizeList_->GetString(index);
    for (int id : kPartIds) {
        if (name != Str(id))
            continue;
        currentLabel_ = LabelOf(id);
        const TSize size = Meter().GetLabelSize(currentLabel_);
        // Setting the width sends EN_CHANGE before the height is in, which would store the new
        // label's width with the previous label's height. The flag is restored rather than
        // cleared, so a call made during SetupWindow stays guarded.
        const bool wasSettingUp = settingUp_;
        settingUp_ = true;
        sizeWidth_->SetValue(size.cx);
        sizeHeight_->SetValue(size.cy);
        settingUp_ = wasSettingUp;
        return;
    }
}

void EditMeterDlg::EvSizeChange()
{
    if (settingUp_ || currentLabel_ < 0 || currentLabel_ >= MeterElem::kLabelCount)
        return;
    // Takes the edits' current values. The size of the scale labels changes the widest bar the
    // meter can take, so the range is renewed for that label.
    Meter().SetLabelSize(currentLabel_, sizeWidth_->GetPreviewValue(), sizeHeight_->GetPreviewValue());
    if (currentLabel_ == MeterElem::kScaleLabels)
        RenewBarWidthRange();
}

void EditMeterDlg::PartClicked(int id)
{
    // Shared by the five part check handlers. Switching the title on puts the caret in its field
    // with the text selected, ready to be typed over.
    const bool on = PartBox(id)->GetCheck() == BST_CHECKED;
    SwitchPart(id, on);
    if (id == IDC_METER_SHOW_TITLE && on) {
        title_->SetFocus();
        title_->SetSelection(0, -1);
    }
}

// --- Title, bar width, scale and alarm bar -----------------------------------

void EditMeterDlg::EvTitleChange()
{
    // A disabled field means the title part is off, and its text then stays out of the meter.
    if (settingUp_ || !title_->IsWindowEnabled())
        return;
    Meter().SetTitle(title_->GetWindowText());
}

void EditMeterDlg::EvBarWidthChange()
{
    if (settingUp_)
        return;
    const int width = barWidth_->GetPreviewValue();
    // A width of 0 is not passed on, and the meter keeps its last width.
    if (width != 0)
        Meter().SetBarWidth(width);
}

void EditMeterDlg::RenewBarWidthRange()
{
    // Called after each change that can move the maximum: the scale, the alarm bar, the scale
    // labels' size and the tag.
    const int maximum = Meter().GetMaxBarWidth();
    barWidth_->SetRange(maximum, 1);
    barWidthUpDown_->SetRange(1, maximum);
}

void EditMeterDlg::EvScaleClicked()
{
    const bool on = scale_->GetCheck() == BST_CHECKED;
    Meter().ShowScale(on);
    TCheckBox* limits = PartBox(IDC_METER_SHOW_LIMITS);
    // With the scale off, the limits part is unticked, taken off the size list and its box
    // disabled.
    if (!on && limits->GetCheck() == BST_CHECKED) {
        limits->SetCheck(BST_UNCHECKED);
        SwitchPart(IDC_METER_SHOW_LIMITS, false);
    }
    limits->EnableWindow(on);
    RenewBarWidthRange();
}

void EditMeterDlg::EvAlarmBarClicked()
{
    Meter().ShowAlarmBar(alarmBar_->GetCheck() == BST_CHECKED);
    RenewBarWidthRange();
}

// --- Limits and the tag -------------------------------------------------------

void EditMeterDlg::RenewLimitEdits()
{
    MeterElem& meter = Meter();
    atag tag;
    const int id = GetChosenTag();
    int decimals = 0;
    bool limitsOn = false;
    long double lowest = 0;
    long double highest = 0;
    // No tag is read for id 0 or for an id with either of the top two bits set; decimals stay 0
    // and limits off. The internal range is tried first, then the default range.
    if (id != 0 && (id & 0xC000) == 0 && tag.Read(id)) {
        decimals = tag.GetDecimals();
        limitsOn = tag.GetInternalRange(lowest, highest) || tag.GetDefaultRange(lowest, highest);
    }
    tagLimits_ = {decimals, limitsOn, lowest, highest};
    // The ranges are narrowed before the texts go in, and the texts come from the meter's scale
    // labels, so the fields show what the meter draws.
    NarrowLimitEdits();
    const bool wasSettingUp = settingUp_;
    settingUp_ = true;
    upper_->SetWindowText(meter.GetScale().GetHighLabel().GetText().c_str());
    lower_->SetWindowText(meter.GetScale().GetLowLabel().GetText().c_str());
    settingUp_ = wasSettingUp;
}

void EditMeterDlg::NarrowLimitEdits()
{
    // The lower limit stays below the upper one: within the tag's range, each
    // edit's range ends one step of the last decimal place short of the
    // other limit, so a limit the meter cannot take is refused with the range
    // message, on Tab and OK, instead of being put back without a word.
    const MeterElem& meter = Meter();
    const TagLimits& t = tagLimits_;
    long double step = 1;
    // For example, 2 decimals give a step of 0.01. With a tag range of 0 to 100 and meter limits
    // of 10 and 50, the lower edit takes 0 to 49.99 and the upper 10.01 to 100.
    for (int i = 0; i < t.decimals; ++i)
        step /= 10;
    lower_->SetLimits(t.decimals, t.limitsOn, t.lowest, std::min(t.highest, meter.GetUpperLimit() - step));
    upper_->SetLimits(t.decimals, t.limitsOn, std::max(t.lowest, meter.GetLowerLimit() + step), t.highest);
}

bool EditMeterDlg::ApplyUpper()
{
    MeterElem& meter = Meter();
    const TRect before = meter.GetRepaintRect();
    // If the limit is refused, the field goes back to the meter's label text; if it is taken, the
    // lower edit's range follows it. The repaint covers the union of the areas before and after
    // the change.
    const bool taken = meter.SetUpperLimit(upper_->GetValue());
    if (!taken)
        upper_->SetWindowText(meter.GetScale().GetHighLabel().GetText().c_str());
    else
        NarrowLimitEdits();
    InvalidatePageRect(before | meter.GetRepaintRect());
    return taken;
}

bool EditMeterDlg::ApplyLower()
{
    MeterElem& meter = Meter();
    const TRect before = meter.GetRepaintRect();
    // Same steps as ApplyUpper, for the lower limit.
    const bool taken = meter.SetLowerLimit(lower_->GetValue());
    if (!taken)
        lower_->SetWindowText(meter.GetScale().GetLowLabel().GetText().c_str());
    else
        NarrowLimitEdits();
    InvalidatePageRect(before | meter.GetRepaintRect());
    return taken;
}

// A limit the field refuses stays as typed for the range message; the
// meter keeps its limit meanwhile.
void EditMeterDlg::EvUpperKillFocus()
{
    if (!settingUp_ && upper_->IsValid(false))
        ApplyUpper();
}

void EditMeterDlg::EvLowerKillFocus()
{
    if (!settingUp_ && lower_->IsValid(false))
        ApplyLower();
}

LRESULT EditMeterDlg::EvTagChosen(WPARAM, LPARAM)
{
    MeterElem& meter = Meter();
    const TRect before = meter.GetRepaintRect();
    // The tag sets the limits' decimals and range and can change the widest bar, so both are
    // renewed and the old and new areas repainted.
    meter.AssignTag(static_cast<std::uint16_t>(GetChosenTag()), true);
    RenewLimitEdits();
    RenewBarWidthRange();
    InvalidatePageRect(before | meter.GetRepaintRect());
    return 0;
}

// --- Buttons ------------------------------------------------------------------

void EditMeterDlg::CmOk()
{
    // The focus is noted before CanClose. Enter presses the default button without moving the
    // focus, so a limit still being edited has had no EN_KILLFOCUS and is applied here; if it is
    // refused, the dialog stays open.
    const HWND focus = ::GetFocus();
    if (!CanClose())
        return;
    if (focus && focus == upper_->GetHandle() && !ApplyUpper())
        return;
    if (focus && focus == lower_->GetHandle() && !ApplyLower())
        return;
    if (!AcceptTitleShown())
        return;
    // The page is marked modified only after every check has passed.
    if (ActivePageEditor* owner = GetOwner())
        owner->SetPageModified();
    CloseWindow(IDOK);
}

bool EditMeterDlg::AcceptTitleShown()
{
    // The page stores the characters the meter shows; a longer title would
    // lose its end unseen, and widening the meter later would not bring it
    // back.
    MeterElem& meter = Meter();
    const std::string title = meter.GetTitle();
    // A negative count is treated as 0. For example, with a 20-character title of which 12 show,
    // the user is asked: Yes cuts the field and the title to 12 characters, No returns to the
    // field with its text selected.
    const int shown = std::max(meter.GetTitleLabel().GetShown(), 0);
    if (title.empty() || static_cast<std::size_t>(shown) >= title.size())
        return true;
    char text[256];
    std::snprintf(text, sizeof text, Str(kStrMeterTitleCut), shown, static_cast<int>(title.size()));
    if (AppMessageBox(GetHandle(), text, Str(kStrMeterCaption), MB_YESNO | MB_ICONQUESTION) != IDYES) {
        title_->SetFocus();
        title_->SetSelection(0, -1);
        return false;
    }
    // When nothing of the title shows, the part is switched off, which disables the field, so the
    // meter's title below becomes empty.
    if (shown == 0) {
        PartBox(IDC_METER_SHOW_TITLE)->SetCheck(BST_UNCHECKED);
        SwitchPart(IDC_METER_SHOW_TITLE, false);
    }
    // The field shows what is stored; its change reaches the meter.
    title_->SetWindowText(title.substr(0, static_cast<std::size_t>(shown)).c_str());
    meter.SetTitle(title_->IsWindowEnabled() ? title_->GetWindowText() : std::string());
    return true;
}

void EditMeterDlg::CmCancel()
{
    MeterElem& meter = Meter();
    // Repainted both before and after the restore, so the edited drawing and the restored one are
    // both redrawn; the base cancel runs last.
    InvalidatePageRect(meter.GetRepaintRect());
    meter.AssignFrom(*backup_);
    InvalidatePageRect(meter.GetRepaintRect());
    TSetTagInfoDlg::CmCancel();
}

void EditMeterDlg::CmSetDefault()
{
    // Stores the current settings through the meter's SaveDefaults; the dialog stays open.
    Meter().SaveDefaults();
}
