/*
 * Builds and runs the edit dialog for a trend recorder. RegisterTrendRecordDialog lays out the
 * template, paints the arrow glyphs and the host icon, and opens a TrendRecordDlg when a
 * TTrendRecord's sheet is edited. The dialog changes the recorder in place as each control
 * changes. A copy taken at construction is kept in restorePoint_, and Restore writes it back on
 * Cancel or on any close that did not go through OK. Six text items share one item list, one text
 * edit and four size buttons: three label texts and three pen fields, each with its own check box.
 * After each change the Refresh methods recompute which controls are enabled, working from the
 * recorder's current state.
 */
#include "plintvlr/dataelements/ui/trend_record_dlg.h"

#include "plintvlr/base/str.h"
#include "plintvlr/dataelements/dataelements_string_ids.h"
#include "plintvlr/dataelements/trend_record.h"
#include "plintvlr/dataelements/trend_record_string_ids.h"
#include "plintvlr/dataelements/ui/trend_record_dlg_string_ids.h"
#include "plintvlr/db/atag.h"
#include "plintvlr/elements/active_page_editor.h"
#include "plintvlr/elements/element_sheets.h"
#include "plintvlr/elements/ui/dyn_combo_box.h"
#include "plintvlr/elements/ui/dyn_fill_sheet.h"
#include "plintvlr/elements/ui/element_page_templates.h"
#include "plintvlr/elements/ui/tag_combo_box.h"
#include "plintvlr/shell/controls/num_edit.h"
#include "plintvlr/shell/controls/pict_button.h"
#include "plintvlr/shell/controls/value_edit.h"
#include "platform/base/prompt.h"
#include "platform/gdi/brush.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/pen.h"
#include "platform/ui/controls/check_box.h"
#include "platform/ui/controls/up_down.h"
#include "platform/ui/dialog_template.h"
#include "platform/ui/window_api.h"

namespace {

// Upper bound of the frequency edit and spin. SetupWindow sets the lower bound to 1.
constexpr int kMaxFrequency = 3600;
// Item i uses check box IDC_RECORDER_TITLE + i. The order follows the strings added to the item
// list in SetupWindow: title, X label, Y label, tag, limits, unit.
constexpr int kItemCount = 6;
// The label items 0-2; the pen fields 3-5.
constexpr int kFirstFieldItem = 3;
constexpr UINT kLabelTextLimit = 33;  // 32 characters and the NUL

// Registers the template on first use, so constructing the dialog never depends on
// RegisterTrendRecordDialog having run before.
TResId TrendRecorderTemplate()
{
    if (!FindDialogTemplate(IDD_TREND_RECORDER))
        RegisterTrendRecordDialog();
    return IDD_TREND_RECORDER;
}

// An arrow of the glyphs: one or two triangles pointing left or right.
void PaintArrow(TDC& dc, const TRect& area, bool right, bool twice, const TColor& ink)
{
    dc.SelectObject(TPen(ink));
    dc.SelectObject(TBrush(ink));
    const int heads = twice ? 2 : 1;
    const int width = 4;
    // The heads are 4 pixels wide and centred as a group. For a 10-wide area with two heads, start
    // = left + (10 - 8) / 2 = left + 1, so the heads begin at left + 1 and left + 5.
    const int start = area.left + (area.Width() - heads * width) / 2;
    for (int h = 0; h < heads; ++h) {
        const int x0 = start + h * width;
        // The tip sits at top + 4 on the side the arrow points to. The flat back spans top + 1 to
        // top + 7 on the other side.
        const TPoint tip = right ? TPoint(x0 + width - 1, area.top + 4) : TPoint(x0, area.top + 4);
        const int back = right ? x0 : x0 + width - 1;
        const TPoint points[3] = {tip, {back, area.top + 1}, {back, area.top + 7}};
        dc.Polygon(points, 3);
    }
    // Puts back the DC's previous pen and brush, so later drawing by the caller does not use the
    // arrow's ink.
    dc.RestoreObjects();
}

// Paints eight glyphs: left or right, single or double, in black and in gray. The constructor
// gives each TPictButton a black glyph and its gray counterpart as a pair.
void RegisterGlyphs()
{
    const TColor black(0, 0, 0);
    const TColor gray(128, 128, 128);
    const struct {
        int id;
        bool right;
        bool twice;
        bool grayed;
    } glyphs[] = {
        {kGlyphDoubleLeft, false, true, false},  {kGlyphDoubleRight, true, true, false},
        {kGlyphDoubleLeftGray, false, true, true}, {kGlyphDoubleRightGray, true, true, true},
        {kGlyphLeft, false, false, false},       {kGlyphRight, true, false, false},
        {kGlyphLeftGray, false, false, true},    {kGlyphRightGray, true, false, true},
    };
    for (const auto& g : glyphs) {
        // The lambda captures g and the colours by value, because it is called when the picture is
        // drawn, after the loop has ended.
        RegisterPaintedPicture(g.id, 10, false, [g, black, gray](TDC& dc, const TRect& area) {
            PaintArrow(dc, area, g.right, g.twice, g.grayed ? gray : black);
        });
    }
    // The host's icon: a recorder's frame with a curve in its trend area.
    RegisterPaintedPicture(kTrendRecorderIcon, 32, true, [](TDC& dc, const TRect& area) {
        const TRect frame(area.left + 2, area.top + 4, area.right - 2, area.bottom - 4);
        dc.FillRect(frame, TBrush(TColor(192, 192, 192)));
        dc.SelectObject(TPen(TColor(0, 0, 0)));
        // The null brush makes Rectangle draw only the outline, leaving the gray fill just
        // painted.
        dc.SelectStockObject(NULL_BRUSH);
        dc.Rectangle(frame);
        const TRect trend(frame.left + 4, frame.top + 3, frame.right - 4, frame.bottom - 3);
        dc.FillRect(trend, TBrush(TColor(255, 255, 255)));
        dc.Rectangle(trend);
        const TPoint curve[] = {{trend.left + 1, trend.bottom - 4}, {trend.left + 6, trend.top + 3},
                                {trend.left + 12, trend.bottom - 3}, {trend.right - 2, trend.top + 2}};
        dc.SelectObject(TPen(TColor(200, 0, 0), 2));
        dc.Polyline(curve, 4);
        dc.RestoreObjects();
    });
}

}  // namespace

// The item check boxes take consecutive ids from IDC_RECORDER_TITLE, so the constructor and the
// response table can address item i as IDC_RECORDER_TITLE + i.
void RegisterTrendRecordDialog()
{
    constexpr DWORD kTagList = CBS_DROPDOWNLIST | CBS_SORT | WS_VSCROLL | WS_TABSTOP;
    // Unlike the tag list, the item list has no CBS_SORT, so its entries keep the order they are
    // added in.
    constexpr DWORD kItemList = CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP;
    // There is no UDS_AUTOBUDDY here, so SetupWindow attaches the frequency edit to the spin
    // explicitly.
    constexpr DWORD kSpin = UDS_ARROWKEYS | UDS_SETBUDDYINT | UDS_ALIGNRIGHT;
    constexpr DWORD kGlyph = WS_TABSTOP;
    RegisterDialogTemplate(IDD_TREND_RECORDER, {Str(kStrRecorderRecorderCaption), 0, 0, 262, 196,
                                                WS_CHILD | WS_CAPTION, "MS Sans Serif", 8, {
        GroupBox(Str(kStrRecorderGroup), -1, 6, 4, 250, 94),
        LText(Str(kStrRecorderTagLabel), IDC_TAGINFO_LABEL, 14, 19, 40, 8),
        ComboBox(IDC_TAGINFO_TAG, 62, 17, 96, 90, kTagList),
        AutoCheckBox(Str(kStrRecorderXScaleBox), IDC_RECORDER_XSCALE, 176, 18, 70, 10, WS_TABSTOP),
        AutoCheckBox(Str(kStrRecorderYScaleBox), IDC_RECORDER_YSCALE, 176, 32, 70, 10, WS_TABSTOP),
        LText(Str(kStrRecorderFrequencyLabel), -1, 14, 37, 44, 8),
        EditText(IDC_RECORDER_FREQUENCY, 62, 35, 36, 12, WS_TABSTOP | ES_NUMBER),
        UpDown(IDC_RECORDER_FREQUENCY_UPDOWN, 98, 35, 10, 12, kSpin),
        LText(Str(kStrRecorderSeconds), -1, 112, 37, 24, 8),
        LText(Str(kStrRecorderAreaWidth), -1, 14, 57, 44, 8),
        PushButton("", IDC_RECORDER_NARROWER, 62, 54, 16, 14, kGlyph),
        PushButton("", IDC_RECORDER_NARROWER_STEP, 80, 54, 16, 14, kGlyph),
        PushButton("", IDC_RECORDER_WIDER_STEP, 98, 54, 16, 14, kGlyph),
        PushButton("", IDC_RECORDER_WIDER, 116, 54, 16, 14, kGlyph),
        LText(Str(kStrRecorderLowerLimit), -1, 14, 79, 44, 8),
        EditText(IDC_RECORDER_LOWER, 62, 77, 64, 12, WS_TABSTOP),
        LText(Str(kStrRecorderUpperLimit), -1, 134, 79, 44, 8),
        EditText(IDC_RECORDER_UPPER, 182, 77, 64, 12, WS_TABSTOP),

        GroupBox(Str(kStrRecorderOptionalGroup), -1, 6, 102, 250, 70),
        AutoCheckBox(Str(kStrRecorderTitleBox), IDC_RECORDER_TITLE, 14, 116, 52, 10, WS_TABSTOP),
        AutoCheckBox(Str(kStrRecorderXLabelBox), IDC_RECORDER_TITLE + 1, 14, 130, 52, 10, WS_TABSTOP),
        AutoCheckBox(Str(kStrRecorderYLabelBox), IDC_RECORDER_TITLE + 2, 14, 144, 52, 10, WS_TABSTOP),
        AutoCheckBox(Str(kStrRecorderTagNameBox), IDC_RECORDER_TITLE + 3, 70, 116, 56, 10, WS_TABSTOP),
        AutoCheckBox(Str(kStrRecorderLimitsBox), IDC_RECORDER_TITLE + 4, 70, 130, 56, 10, WS_TABSTOP),
        AutoCheckBox(Str(kStrRecorderUnitBox), IDC_RECORDER_TITLE + 5, 70, 144, 56, 10, WS_TABSTOP),
        ComboBox(IDC_RECORDER_ITEMS, 132, 114, 116, 80, kItemList),
        EditText(IDC_RECORDER_LABEL_TEXT, 132, 130, 116, 12, WS_TABSTOP | ES_AUTOHSCROLL),
        LText(Str(kStrRecorderTextWidth), -1, 132, 153, 30, 8),
        PushButton("", IDC_RECORDER_TEXT_NARROWER, 162, 150, 14, 14, kGlyph),
        PushButton("", IDC_RECORDER_TEXT_WIDER, 176, 150, 14, 14, kGlyph),
        LText(Str(kStrRecorderTextHeight), -1, 196, 153, 24, 8),
        PushButton("", IDC_RECORDER_TEXT_LOWER, 220, 150, 14, 14, kGlyph),
        PushButton("", IDC_RECORDER_TEXT_HIGHER, 234, 150, 14, 14, kGlyph),

        DefPushButton(Str(kStrTagInfoOk), IDC_TAGINFO_OK, 6, 178, 56, 14, WS_GROUP | WS_TABSTOP),
        PushButton(Str(kStrTagInfoCancel), IDCANCEL, 70, 178, 56, 14, WS_TABSTOP),
        PushButton(Str(kStrRecorderSetDefault), IDC_RECORDER_SET_DEFAULT, 134, 178, 56, 14, WS_TABSTOP),
        PushButton(Str(kStrTagInfoHelp), IDHELP, 200, 178, 56, 14, WS_TABSTOP),
    }});
    RegisterGlyphs();
    RegisterElementSheet(TTrendRecord::kSheetKind, [](SizeRect& element, TWindow* parent) {
        ActivePageEditor* editor = GetActivePageEditor();
        (new TrendRecordDlg(SheetClient(parent, editor), static_cast<TTrendRecord&>(element), editor))->Create();
    });
}

// Chains to the base table. Each item check box dispatches to EvItem with its own index. The width
// buttons carry steps of 200 and 40, and the text size buttons carry their axis and direction as
// template arguments.
const TResponseTable TrendRecordDlg::Responses{&TSetTagInfoDlg::Responses, {
    OnNotify<&TrendRecordDlg::EvLimitKillFocus>(IDC_RECORDER_LOWER, EN_KILLFOCUS),
    OnNotify<&TrendRecordDlg::EvLimitKillFocus>(IDC_RECORDER_UPPER, EN_KILLFOCUS),
    OnCommand<&TrendRecordDlg::EvXScale>(IDC_RECORDER_XSCALE),
    OnCommand<&TrendRecordDlg::EvYScale>(IDC_RECORDER_YSCALE),
    OnNotify<&TrendRecordDlg::EvLabelChange>(IDC_RECORDER_LABEL_TEXT, EN_CHANGE),
    OnCommand<&TrendRecordDlg::EvItem<0>>(IDC_RECORDER_TITLE),
    OnCommand<&TrendRecordDlg::EvItem<1>>(IDC_RECORDER_TITLE + 1),
    OnCommand<&TrendRecordDlg::EvItem<2>>(IDC_RECORDER_TITLE + 2),
    OnCommand<&TrendRecordDlg::EvItem<3>>(IDC_RECORDER_TITLE + 3),
    OnCommand<&TrendRecordDlg::EvItem<4>>(IDC_RECORDER_TITLE + 4),
    OnCommand<&TrendRecordDlg::EvItem<5>>(IDC_RECORDER_TITLE + 5),
    OnCommand<&TrendRecordDlg::EvResize<-200>>(IDC_RECORDER_NARROWER),
    OnCommand<&TrendRecordDlg::EvResize<200>>(IDC_RECORDER_WIDER),
    OnCommand<&TrendRecordDlg::EvResize<-40>>(IDC_RECORDER_NARROWER_STEP),
    OnCommand<&TrendRecordDlg::EvResize<40>>(IDC_RECORDER_WIDER_STEP),
    OnCommand<&TrendRecordDlg::EvTextSize<true, false>>(IDC_RECORDER_TEXT_NARROWER),
    OnCommand<&TrendRecordDlg::EvTextSize<true, true>>(IDC_RECORDER_TEXT_WIDER),
    OnCommand<&TrendRecordDlg::EvTextSize<false, false>>(IDC_RECORDER_TEXT_LOWER),
    OnCommand<&TrendRecordDlg::EvTextSize<false, true>>(IDC_RECORDER_TEXT_HIGHER),
    OnNotify<&TrendRecordDlg::EvItemSelChange>(IDC_RECORDER_ITEMS, CBN_SELCHANGE),
    OnCommand<&TrendRecordDlg::EvSetDefault>(IDC_RECORDER_SET_DEFAULT),
    OnMessage<&TrendRecordDlg::EvTagChosen>(kTagChosenMessage),
}};

// restorePoint_ copies the element before any control has touched it. This copy is what Restore
// assigns back.
TrendRecordDlg::TrendRecordDlg(TMDIClient* parent, TTrendRecord& element, ActivePageEditor* owner, TModule* module)
    : TSetTagInfoDlg(parent, element, owner, TrendRecorderTemplate(), IDD_TREND_RECORDER, kTrendRecorderHelp,
                     kTrendRecorderIcon, false, module),
      recorder_(element),
      restorePoint_(std::make_unique<TTrendRecord>(element))
{
    frequency_ = new TNumEdit(this, IDC_RECORDER_FREQUENCY);
    frequencyUpDown_ = new TUpDown(this, IDC_RECORDER_FREQUENCY_UPDOWN);
    xScale_ = new TCheckBox(this, IDC_RECORDER_XSCALE);
    yScale_ = new TCheckBox(this, IDC_RECORDER_YSCALE);
    // The order is narrower, wider, narrower step, wider step. RefreshWidthButtons indexes the
    // buttons by this order.
    widthButtons_ = {new TPictButton(this, IDC_RECORDER_NARROWER, kGlyphDoubleLeft, kGlyphDoubleLeftGray),
                     new TPictButton(this, IDC_RECORDER_WIDER, kGlyphDoubleRight, kGlyphDoubleRightGray),
                     new TPictButton(this, IDC_RECORDER_NARROWER_STEP, kGlyphLeft, kGlyphLeftGray),
                     new TPictButton(this, IDC_RECORDER_WIDER_STEP, kGlyphRight, kGlyphRightGray)};
    lower_ = new ValueEdit(this, IDC_RECORDER_LOWER);
    upper_ = new ValueEdit(this, IDC_RECORDER_UPPER);
    for (int i = 0; i < kItemCount; ++i)
        items_[static_cast<std::size_t>(i)] = new TCheckBox(this, IDC_RECORDER_TITLE + i);
    itemList_ = new TDynComboBox(this, IDC_RECORDER_ITEMS, 0);
    labelText_ = new TEdit(this, IDC_RECORDER_LABEL_TEXT, kLabelTextLimit);
    // The order is narrower, wider, lower, higher. RefreshSizeButtons indexes the buttons by this
    // order.
    sizeButtons_ = {new TPictButton(this, IDC_RECORDER_TEXT_NARROWER, kGlyphLeft, kGlyphLeftGray),
                    new TPictButton(this, IDC_RECORDER_TEXT_WIDER, kGlyphRight, kGlyphRightGray),
                    new TPictButton(this, IDC_RECORDER_TEXT_LOWER, kGlyphLeft, kGlyphLeftGray),
                    new TPictButton(this, IDC_RECORDER_TEXT_HIGHER, kGlyphRight, kGlyphRightGray)};
}

TrendRecordDlg::~TrendRecordDlg() = default;

void TrendRecordDlg::SetupWindow()
{
    // The base SetupWindow runs first, so the child controls exist before they are filled.
    TSetTagInfoDlg::SetupWindow();
    // While settingUp_ is set, losing focus in a limit edit skips CheckLimits, and
    // RefreshTextControls does not move the focus.
    settingUp_ = true;
    for (int id : {kStrRecorderTitle, kStrRecorderXLabel, kStrRecorderYLabel, kStrRecorderTagItem, kStrRecorderLimitsItem,
                   kStrRecorderUnitItem})
        itemList_->AddString(Str(id));
    frequency_->SetRange(kMaxFrequency, 1);
    frequencyUpDown_->SetBuddy(frequency_->GetHandle());
    frequencyUpDown_->SetRange(1, kMaxFrequency);
    frequency_->SetValue(recorder_.GetFrequency());
    settingUp_ = false;
    // Labels and limits are filled after the item strings are added. The width buttons are
    // refreshed last, because they read the X scale check just set.
    FillLabels();
    FillLimits();
    xScale_->SetCheck(recorder_.HasXScale() ? BST_CHECKED : BST_UNCHECKED);
    yScale_->SetCheck(recorder_.HasYScale() ? BST_CHECKED : BST_UNCHECKED);
    RefreshWidthButtons();
}

void TrendRecordDlg::CleanupWindow()
{
    // Escape and the close box end the dialog as Cancel does.
    if (!closedWithOk_)
        Restore();
    // OK and Cancel both set closedWithOk_, so after them Restore is not run a second time here.
    TSetTagInfoDlg::CleanupWindow();
}

// --- Set-up -------------------------------------------------------------------

int TrendRecordDlg::SelectedItem() const
{
    // Returns -1 for an empty list. Callers treat 0 up to kFirstFieldItem - 1 as a label item and
    // higher values as pen fields.
    return itemList_->GetCount() > 0 ? itemList_->GetSelIndex() : -1;
}

// Rebuilds the list from the recorder. A non-empty label checks its box, goes through SelectIndex
// and puts its text in the edit. A shown pen field does the same for item kFirstFieldItem + field.
// For example, with only the title set and pen field 0 shown, boxes 0 and 3 are checked.
void TrendRecordDlg::FillLabels()
{
    itemList_->ClearList();
    for (int i = 0; i < 3; ++i) {
        const std::string text = recorder_.GetLabelText(i);
        if (text.empty())
            continue;
        items_[static_cast<std::size_t>(i)]->SetCheck(BST_CHECKED);
        itemList_->SelectIndex(i);
        labelText_->SetWindowText(text.c_str());
    }
    for (int field = 0; field < 3; ++field) {
        const bool has = recorder_.HasPenField(field);
        items_[static_cast<std::size_t>(kFirstFieldItem + field)]->SetCheck(has ? BST_CHECKED : BST_UNCHECKED);
        if (has)
            itemList_->SelectIndex(kFirstFieldItem + field);
    }
    if (itemList_->GetCount() > 0)
        itemList_->TComboBox::SetSelIndex(0);
    SelectionRefresh();
    RefreshTextControls();
}

void TrendRecordDlg::FillLimits()
{
    // Without a current pen, the limit edits are left as they are.
    const TTrendAttr* pen = recorder_.GetCurrentPen();
    if (!pen)
        return;
    // For a digital pen, the limits are blanked and disabled. CheckLimits then accepts at once
    // because the lower edit is disabled.
    if (pen->IsDigital()) {
        for (ValueEdit* edit : {lower_, upper_}) {
            edit->EnableWindow(false);
            edit->SetWindowText("");
        }
        return;
    }
    atag tag;
    tag.Read(pen->tag & 0x3FFF);  // a missing tag counts as a new one
    long double low = 0.0L;
    long double high = 0.0L;
    // The tag's internal range is preferred, with its default range as a fallback. ranged tells
    // SetLimits whether any range was found, and the tag's decimals set the display.
    bool ranged = tag.GetInternalRange(low, high);
    if (!ranged)
        ranged = tag.GetDefaultRange(low, high);
    for (ValueEdit* edit : {lower_, upper_}) {
        edit->EnableWindow(true);
        edit->SetLimits(tag.GetDecimals(), ranged, low, high);
    }
    lower_->SetValue(pen->lower);
    upper_->SetValue(pen->upper);
}

// --- The limits ---------------------------------------------------------------

bool TrendRecordDlg::CheckLimits()
{
    long double currentLow = 0.0L;
    long double currentHigh = 0.0L;
    if (!recorder_.GetCurrentPenLimits(currentLow, currentHigh) || !lower_->IsWindowEnabled())
        return true;
    const long double low = lower_->GetValue();
    const long double high = upper_->GetValue();
    if (low < currentHigh && currentLow < high) {
        recorder_.SetCurrentPenLimits(low, high);
        return true;
    }
    ValueEdit* restored = lower_;
    if (!(low < currentHigh)) {
        lower_->SetValue(currentLow);
    } else {
        upper_->SetValue(currentHigh);
        restored = upper_;
    }
    restored->SetFocus();
    restored->SetSelection(0, -1);
    MessageBeep(MB_ICONEXCLAMATION);
    return false;
}

void TrendRecordDlg::EvLimitKillFocus()
{
    // Skipped while SetupWindow is filling the controls.
    if (!settingUp_)
        CheckLimits();
}

// --- The text items -----------------------------------------------------------

void TrendRecordDlg::ItemSwitch(int item)
{
    const bool checked = items_[static_cast<std::size_t>(item)]->GetCheck() == BST_CHECKED;
    if (checked) {
        itemList_->SelectIndex(item);
        if (item < kFirstFieldItem)
            labelText_->SetWindowText(item == 1 ? Str(kStrRecorderXLabelDefault) : "");
    } else {
        itemList_->SetIndex(item);
        SelectionRefresh();
        if (item < kFirstFieldItem) {
            recorder_.SetLabelText(item, "");
            const int selected = SelectedItem();
            labelText_->SetWindowText(selected >= 0 && selected < kFirstFieldItem
                                          ? recorder_.GetLabelText(selected).c_str()
                                          : "");
        }
    }
    if (item >= kFirstFieldItem)
        recorder_.ShowPenField(item - kFirstFieldItem, checked);
    RefreshTextControls();
}

void TrendRecordDlg::SelectionRefresh()
{
    const int selected = SelectedItem();
    // A selected label has its text loaded and fully selected in the edit, ready to be
    // overwritten.
    if (selected >= 0 && selected < kFirstFieldItem) {
        labelText_->SetWindowText(recorder_.GetLabelText(selected).c_str());
        labelText_->SetFocus();
        labelText_->SetSelection(0, -1);
    }
    RefreshTextControls();
    RefreshSizeButtons();
}

void TrendRecordDlg::RefreshTextControls()
{
    const int selected = SelectedItem();
    const bool hasEntries = itemList_->GetCount() > 0;
    // The text edit is enabled only when a label item is selected. Otherwise it is emptied.
    const bool labelEditable = hasEntries && selected >= 0 && selected < kFirstFieldItem;
    labelText_->EnableWindow(labelEditable);
    if (!labelEditable) {
        labelText_->SetWindowText("");
    } else if (!settingUp_) {
        labelText_->SetFocus();
        labelText_->SetSelection(0, -1);
    }
    itemList_->EnableWindow(hasEntries);
    const TTrendAttr* pen = recorder_.GetCurrentPen();
    const bool digital = pen && pen->IsDigital();
    // Items 4 and 5 are the limits and unit entries. For a digital pen they are unchecked, their
    // pen fields are hidden and their boxes disabled. For an analog pen they are re-enabled but
    // not re-checked.
    for (int item : {4, 5}) {
        TCheckBox* box = items_[static_cast<std::size_t>(item)];
        if (digital) {
            box->SetCheck(BST_UNCHECKED);
            if (recorder_.HasPenField(item - kFirstFieldItem))
                recorder_.ShowPenField(item - kFirstFieldItem, false);
            itemList_->SetIndex(item);
        }
        box->EnableWindow(!digital);
    }
    RefreshSizeButtons();
}

void TrendRecordDlg::RefreshSizeButtons()
{
    // With an empty list, all four size buttons are disabled.
    if (itemList_->GetCount() == 0) {
        for (TPictButton* button : sizeButtons_)
            button->EnableWindow(false);
        return;
    }
    const TSize size = recorder_.GetTextSize(SelectedItem());
    // Shrinking is allowed while a size is at least 2, and growing while it is at most 5. Width 1
    // disables narrower, and height 6 disables higher.
    sizeButtons_[0]->EnableWindow(size.cx >= 2);
    sizeButtons_[1]->EnableWindow(size.cx <= 5);
    sizeButtons_[2]->EnableWindow(size.cy >= 2);
    sizeButtons_[3]->EnableWindow(size.cy <= 5);
}

void TrendRecordDlg::RefreshWidthButtons()
{
    const bool atMinimum = recorder_.IsTrendAreaAtMinimum();
    const bool atMaximum = recorder_.IsTrendAreaAtMaximum();
    const bool scaled = xScale_->GetCheck() == BST_CHECKED;
    widthButtons_[0]->EnableWindow(!atMinimum);
    widthButtons_[1]->EnableWindow(!atMaximum);
    // The big steps stop only at the minimum and maximum. The small steps are also off while the X
    // scale is checked.
    widthButtons_[2]->EnableWindow(!atMinimum && !scaled);
    widthButtons_[3]->EnableWindow(!atMaximum && !scaled);
}

// --- Events -------------------------------------------------------------------

void TrendRecordDlg::EvXScale()
{
    recorder_.ShowXScale(xScale_->GetCheck() == BST_CHECKED);
    // The X scale state decides the step buttons, so they are refreshed after the recorder
    // changes.
    RefreshWidthButtons();
}

void TrendRecordDlg::EvYScale()
{
    recorder_.ShowYScale(yScale_->GetCheck() == BST_CHECKED);
}

void TrendRecordDlg::EvLabelChange()
{
    const int selected = SelectedItem();
    // Typed text goes straight into the recorder for the selected label. Typing while a field item
    // is selected changes nothing.
    if (selected >= 0 && selected < kFirstFieldItem)
        recorder_.SetLabelText(selected, labelText_->GetWindowText());
}

void TrendRecordDlg::EvItemSelChange()
{
    SelectionRefresh();
}

void TrendRecordDlg::ResizeTrendArea(int delta)
{
    recorder_.ResizeTrendArea(delta);
    RefreshWidthButtons();
}

void TrendRecordDlg::ChangeTextSize(bool xAxis, bool grow)
{
    const int selected = SelectedItem();
    // Does nothing when no item is selected.
    if (selected < 0)
        return;
    recorder_.ChangeTextSize(selected, xAxis, grow);
    RefreshSizeButtons();
}

void TrendRecordDlg::EvSetDefault()
{
    // Stores the current recorder settings as defaults. The dialog stays open.
    recorder_.SaveDefaults();
}

LRESULT TrendRecordDlg::EvTagChosen(WPARAM, LPARAM)
{
    recorder_.SetEditTag(static_cast<std::uint32_t>(GetChosenTag()) & 0xFFFF);
    // Limits and text controls are refreshed for the new tag first; for a digital pen this
    // unchecks items 4 and 5. The pen fields are then all hidden and re-shown from the boxes, so
    // the shown fields end up matching the check boxes.
    FillLimits();
    RefreshTextControls();
    for (int field = 0; field < 3; ++field)
        recorder_.ShowPenField(field, false);
    for (int field = 0; field < 3; ++field) {
        if (items_[static_cast<std::size_t>(kFirstFieldItem + field)]->GetCheck() == BST_CHECKED)
            recorder_.ShowPenField(field, true);
    }
    return 0;
}

// --- Closing ------------------------------------------------------------------

void TrendRecordDlg::CmOk()
{
    // Enter closes without moving the focus: a limit typed last is judged here.
    const HWND focus = GetFocus();
    // A refused limit keeps the dialog open with the restored bound focused.
    if ((focus == lower_->GetHandle() || focus == upper_->GetHandle()) && !CheckLimits())
        return;
    // A frequency outside its range is refused with the range message, as
    // on Tab; the recorder gets it only once every field has been judged.
    if (!CanClose())
        return;
    recorder_.SetFrequency(frequency_->GetValue());
    // Set before the base CmOk, because a close inside that call runs CleanupWindow, which must
    // not undo the edits.
    closedWithOk_ = true;
    TSetTagInfoDlg::CmOk();
    if (IsWindow())
        closedWithOk_ = false;  // a field refused: still open
}

void TrendRecordDlg::CmCancel()
{
    // Restores first, then sets the flag so that CleanupWindow does not restore again.
    Restore();
    closedWithOk_ = true;  // nothing more to give back
    TSetTagInfoDlg::CmCancel();
}

void TrendRecordDlg::Restore()
{
    // The area is invalidated both before and after Assign, so the region the edited recorder
    // covered and the restored region are both repainted.
    InvalidatePageRect(recorder_.GetRepaintRect());
    recorder_.Assign(*restorePoint_);
    InvalidatePageRect(recorder_.GetRepaintRect());
}
