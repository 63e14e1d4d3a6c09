/*
 * Builds the dialog templates of the formatted-text and tag-display pages, and runs the pages that
 * edit those elements while the sheet is open. TTextStylePage holds justification, orientation and
 * character size, and each of its handlers wraps the element change between two Repaint calls.
 * TFormatTextPage adds the text itself, and TTagDispPage adds tag, display field, width, offset
 * and the editable flag. Each page keeps the values it opened with, refreshes them after a
 * successful Apply, and writes them back on Reset. The settingUp_ flag mutes the handlers while
 * SetupWindow fills the controls. RegisterTextSheets hooks both sheets up as the elements'
 * editors.
 */
#include "plintvlr/elements/ui/text_sheets.h"

#include "platform/gdi/font.h"
#include "platform/ui/controls/check_box.h"
#include "platform/ui/controls/combo_box.h"
#include "platform/ui/controls/radio_button.h"
#include "platform/ui/controls/up_down.h"
#include "platform/ui/dialog_template.h"
#include "platform/ui/notify.h"
#include "platform/ui/property_page.h"
#include "platform/ui/styles.h"
#include "plintvlr/base/str.h"
#include "plintvlr/db/atag.h"
#include "plintvlr/db/plc_address_tables.h"
#include "plintvlr/db/qs_globals.h"
#include "plintvlr/db/quellstor.h"
#include "plintvlr/elements/active_page_editor.h"
#include "plintvlr/elements/element_sheets.h"
#include "plintvlr/elements/format_text.h"
#include "plintvlr/elements/panel_queries.h"
#include "plintvlr/base/message_box.h"
#include "plintvlr/elements/point_elem.h"
#include "plintvlr/elements/text_string_ids.h"
#include "plintvlr/elements/text_support.h"
#include "plintvlr/elements/ui/element_page_templates.h"
#include "plintvlr/elements/ui/tag_combo_box.h"
#include "plintvlr/shell/controls/num_edit.h"

#include <algorithm>

namespace {

constexpr DWORD kPage = WS_CHILD | DS_CONTROL;
constexpr DWORD kSpin = UDS_ARROWKEYS | UDS_SETBUDDYINT | UDS_ALIGNRIGHT;
constexpr DWORD kNumber = ES_LEFT | WS_BORDER | WS_TABSTOP;
// Character size is a multiplier held to 1..kMaxMultiplier by both the edits and the spin
// controls.
constexpr int kMaxMultiplier = 6;
// Labels and boxes of the style controls.
constexpr int IDC_STYLE_BOX = 190;
constexpr int IDC_JUSTIFY_BOX = 160;
constexpr int IDC_ORIENTATION_BOX = 161;
constexpr int IDC_WIDTH_LABEL = 162;
constexpr int IDC_HEIGHT_LABEL = 210;
constexpr int IDC_DISPLAY_BOX = 211;
constexpr int IDC_FIELD_LABEL = 102;
constexpr int IDC_DISPLAY_WIDTH_LABEL = 144;
constexpr int IDC_SIZE_BOX = 145;


}  // namespace

// Places items relative to `top`. With top 54 the size box spans 104 to 132, which fits the
// 136-unit text page. With top 70 it spans 120 to 148, inside the 152-unit tag page.
std::vector<TDialogItem> TextStyleItems(int top)
{
    return {
        GroupBox("Justification", IDC_JUSTIFY_BOX, 8, top, 84, 46),
        AutoRadioButton("&Left", IDC_JUSTIFY_LEFT, 14, top + 10, 70, 10, WS_GROUP | WS_TABSTOP),
        AutoRadioButton("Ce&nter", IDC_JUSTIFY_CENTER, 14, top + 21, 70, 10),
        AutoRadioButton("&Right", IDC_JUSTIFY_RIGHT, 14, top + 32, 70, 10),
        GroupBox("Orientation", IDC_ORIENTATION_BOX, 100, top, 88, 34),
        AutoRadioButton("Hori&zontal", IDC_TEXT_HORIZONTAL, 106, top + 10, 76, 10, WS_GROUP | WS_TABSTOP),
        AutoRadioButton("&Vertical", IDC_TEXT_VERTICAL, 106, top + 21, 76, 10),
        GroupBox("Character size", IDC_STYLE_BOX, 8, top + 50, 180, 28),
        LText("&Width", IDC_WIDTH_LABEL, 14, top + 63, 26, 8),
        EditText(IDC_CHAR_WIDTH, 42, top + 61, 30, 12, kNumber | WS_GROUP),
        UpDown(IDC_CHAR_WIDTH_UPDOWN, 72, top + 61, 10, 12, kSpin),
        LText("Hei&ght", IDC_HEIGHT_LABEL, 100, top + 63, 28, 8),
        EditText(IDC_CHAR_HEIGHT, 130, top + 61, 30, 12, kNumber | WS_GROUP),
        UpDown(IDC_CHAR_HEIGHT_UPDOWN, 160, top + 61, 10, 12, kSpin),
    };
}

void RegisterTextPageTemplates()
{
    // Runs once per process. Every TTextStylePage constructor calls this, and each call after the
    // first returns here.
    static bool done = false;
    if (done)
        return;
    done = true;
    std::vector<TDialogItem> text = {
        LText("&Text", -1, 8, 6, 40, 8),
        EditText(IDC_TEXT, 8, 16, 180, 34, ES_MULTILINE | ES_WANTRETURN | WS_VSCROLL | WS_BORDER | WS_TABSTOP),
    };
    // The style block starts at 54, just below the text edit, which ends at 16 + 34 = 50.
    for (TDialogItem& item : TextStyleItems(54))
        text.push_back(item);
    RegisterDialogTemplate(IDD_FORMAT_TEXT_PAGE, {"Text", 0, 0, 196, 136, kPage, "MS Sans Serif", 8, text});

    std::vector<TDialogItem> tag = {
        LText("&Tag", -1, 8, 8, 30, 8),
        ComboBox(IDC_DISPLAY_TAG, 40, 6, 148, 90, CBS_DROPDOWNLIST | CBS_SORT | WS_VSCROLL | WS_TABSTOP),
        LText("Display &field", IDC_FIELD_LABEL, 8, 24, 46, 8),
        ComboBox(IDC_DISPLAY_FIELD, 56, 22, 132, 90, CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP),
        GroupBox("Display style", IDC_DISPLAY_BOX, 8, 38, 180, 28),
        LText("W&idth", IDC_DISPLAY_WIDTH_LABEL, 14, 51, 26, 8),
        EditText(IDC_DISPLAY_WIDTH, 42, 49, 30, 12, kNumber | WS_GROUP),
        UpDown(IDC_DISPLAY_WIDTH_UPDOWN, 72, 49, 10, 12, kSpin),
        LText("Off&set", IDC_DISPLAY_OFFSET_LABEL, 100, 51, 28, 8),
        EditText(IDC_DISPLAY_OFFSET, 130, 49, 30, 12, kNumber | WS_GROUP),
        UpDown(IDC_DISPLAY_OFFSET_UPDOWN, 160, 49, 10, 12, kSpin),
    };
    // Starts at 70, below the display-style box (38 + 28 = 66). TTagDispPage::TextPanelDisabled
    // greys IDC_SIZE_BOX, so the renamed id is the one it finds on this page.
    for (TDialogItem& item : TextStyleItems(70)) {
        // The tag display's size box has its own id.
        if (item.id == IDC_STYLE_BOX)
            item.id = IDC_SIZE_BOX;
        tag.push_back(item);
    }
    // The checkbox sits at x 100, y 108, below the orientation box (70 to 104) and to the right of
    // the justification box.
    tag.push_back(AutoCheckBox("&Editable", IDC_EDITABLE, 100, 108, 80, 10, WS_GROUP | WS_TABSTOP));
    RegisterDialogTemplate(IDD_TAG_DISPLAY_PAGE, {"Tag", 0, 0, 196, 152, kPage, "MS Sans Serif", 8, tag});
}

// --- TEscapeEdit --------------------------------------------------------------

bool TEscapeEdit::PreProcessMsg(MSG& msg)
{
    // Only an Escape addressed to this edit itself, with a parent present, becomes a PSN_RESET
    // WM_NOTIFY. TZKPropPage::EvNotify sees that it did not come from the sheet, so it calls
    // Reset, which restores values and posts the sheet's Cancel. Returning true consumes the key.
    if (msg.message == WM_KEYDOWN && msg.wParam == VK_ESCAPE && msg.hwnd == GetHandle() && GetParentO()) {
        NMHDR header;
        header.hwndFrom = GetHandle();
        header.idFrom = static_cast<UINT>(GetId());
        header.code = PSN_RESET;
        GetParentO()->SendMessage(WM_NOTIFY, static_cast<WPARAM>(GetId()), reinterpret_cast<LPARAM>(&header));
        return true;
    }
    return TEdit::PreProcessMsg(msg);
}

UINT TEscapeEdit::DialogCode(const MSG* msg) const
{
    // Clearing DLGC_HASSETSEL stops the dialog manager from selecting all the text when focus tabs
    // into the edit.
    return TEdit::DialogCode(msg) & ~static_cast<UINT>(DLGC_HASSETSEL);
}

// --- TTextStylePage -----------------------------------------------------------

const TResponseTable TTextStylePage::Responses{&TZKPropPage::Responses, {
    OnCommand<&TTextStylePage::EvJustify>(IDC_JUSTIFY_LEFT),
    OnCommand<&TTextStylePage::EvJustify>(IDC_JUSTIFY_CENTER),
    OnCommand<&TTextStylePage::EvJustify>(IDC_JUSTIFY_RIGHT),
    OnCommand<&TTextStylePage::EvOrientation>(IDC_TEXT_HORIZONTAL),
    OnCommand<&TTextStylePage::EvOrientation>(IDC_TEXT_VERTICAL),
    OnNotify<&TTextStylePage::EvSizeUpdate>(IDC_CHAR_WIDTH, EN_UPDATE),
    OnNotify<&TTextStylePage::EvSizeUpdate>(IDC_CHAR_HEIGHT, EN_UPDATE),
}};

TTextStylePage::TTextStylePage(TDynFillSheet* sheet, TResId resId, TTextStyle& style, int helpContext,
                               SizeRect&, ActivePageEditor* canvas, TModule* module)
    : TZKPropPage(sheet, (RegisterTextPageTemplates(), resId), helpContext, module),
      sheet_(sheet),
      style_(style),
      canvas_(canvas),
      savedSize_(style.GetTextSize()),
      savedJustify_(style.GetJustify()),
      savedHorizontal_(style.GetHorizontal()),
      justify_{new TRadioButton(this, IDC_JUSTIFY_LEFT), new TRadioButton(this, IDC_JUSTIFY_CENTER),
               new TRadioButton(this, IDC_JUSTIFY_RIGHT)},
      horizontal_(new TRadioButton(this, IDC_TEXT_HORIZONTAL)),
      vertical_(new TRadioButton(this, IDC_TEXT_VERTICAL)),
      width_(new TNumEdit(this, IDC_CHAR_WIDTH)),
      height_(new TNumEdit(this, IDC_CHAR_HEIGHT)),
      widthUpDown_(new TUpDown(this, IDC_CHAR_WIDTH_UPDOWN)),
      heightUpDown_(new TUpDown(this, IDC_CHAR_HEIGHT_UPDOWN))
{
}

TTextStylePage::~TTextStylePage() = default;

std::vector<int> TTextStylePage::TextPanelDisabled() const
{
    return {IDC_JUSTIFY_LEFT, IDC_JUSTIFY_CENTER, IDC_JUSTIFY_RIGHT, IDC_TEXT_HORIZONTAL, IDC_TEXT_VERTICAL,
            IDC_CHAR_HEIGHT, IDC_CHAR_WIDTH, IDC_STYLE_BOX, IDC_JUSTIFY_BOX, IDC_ORIENTATION_BOX, IDC_WIDTH_LABEL,
            IDC_HEIGHT_LABEL};
}

void TTextStylePage::SetupWindow()
{
    TZKPropPage::SetupWindow();
    // Filling the edits raises EN_UPDATE, which would otherwise reach EvSizeUpdate and write to
    // the style during setup.
    settingUp_ = true;
    widthUpDown_->SetBuddy(width_->GetHandle());
    heightUpDown_->SetBuddy(height_->GetHandle());
    // TNumEdit takes (max, min) and TUpDown takes (min, max). Both bound the value to 1..6.
    width_->SetRange(kMaxMultiplier, 1);
    height_->SetRange(kMaxMultiplier, 1);
    widthUpDown_->SetRange(1, kMaxMultiplier);
    heightUpDown_->SetRange(1, kMaxMultiplier);
    width_->SetValue(savedSize_.cx);
    height_->SetValue(savedSize_.cy);
    // A stored justification outside 0..2 shows as Left. For example, 5 checks the first button.
    // The style itself is left unchanged here.
    const int justify = savedJustify_ >= 0 && savedJustify_ <= 2 ? savedJustify_ : 0;
    for (int i = 0; i < 3; ++i)
        justify_[i]->SetCheck(i == justify ? BST_CHECKED : BST_UNCHECKED);
    horizontal_->SetCheck(savedHorizontal_ ? BST_CHECKED : BST_UNCHECKED);
    vertical_->SetCheck(savedHorizontal_ ? BST_UNCHECKED : BST_CHECKED);
    // The list is virtual, so each page greys its own set. The two spin controls are greyed
    // separately.
    if (IsTextPanelOpen()) {
        for (int id : TextPanelDisabled())
            if (TWindow* control = ChildWithId(id))
                control->EnableWindow(false);
        widthUpDown_->EnableWindow(false);
        heightUpDown_->EnableWindow(false);
    }
    settingUp_ = false;
}

void TTextStylePage::Repaint()
{
    sheet_->RepaintElement();
}

void TTextStylePage::EvJustify()
{
    if (settingUp_)
        return;
    // Center gives 1 and Right gives 2. Anything else, including no button checked, gives 0.
    const int justify = justify_[1]->GetCheck() == BST_CHECKED ? 1 : justify_[2]->GetCheck() == BST_CHECKED ? 2 : 0;
    // Repaint runs before and after the change, so RepaintElement acts on both the old and the new
    // state.
    Repaint();
    style_.SetJustify(justify);
    Repaint();
}

void TTextStylePage::EvOrientation()
{
    if (settingUp_)
        return;
    Repaint();
    style_.SetHorizontal(horizontal_->GetCheck() == BST_CHECKED);
    Repaint();
}

void TTextStylePage::EvSizeUpdate()
{
    // A size the field will refuse (or an empty one) changes nothing on
    // the page: the element keeps its size and place until a valid one.
    if (settingUp_ || !width_->IsValid(false) || !height_->IsValid(false))
        return;
    Repaint();
    style_.SetTextSize(width_->GetValue(), height_->GetValue());
    Repaint();
}

int TTextStylePage::Apply(TNotify& notify)
{
    // The page is marked modified before the base Apply runs, whatever its result. canvas_ may be
    // null.
    if (canvas_)
        canvas_->SetPageModified();
    const int result = TZKPropPage::Apply(notify);
    // What was applied stays: a Cancel after it puts back this, not what
    // the sheet opened with.
    if (result == PSNRET_NOERROR) {
        savedSize_ = style_.GetTextSize();
        savedJustify_ = style_.GetJustify();
        savedHorizontal_ = style_.GetHorizontal();
    }
    return result;
}

void TTextStylePage::Reset(TNotify& notify)
{
    // Only the element is restored, not the controls: TZKPropPage::Reset, called last, posts the
    // sheet's Cancel.
    Repaint();
    style_.SetTextSize(savedSize_.cx, savedSize_.cy);
    style_.SetHorizontal(savedHorizontal_);
    style_.SetJustify(savedJustify_);
    Repaint();
    TZKPropPage::Reset(notify);
}

// --- TFormatTextPage ----------------------------------------------------------

const TResponseTable TFormatTextPage::Responses{&TTextStylePage::Responses, {
    OnNotify<&TFormatTextPage::EvTextUpdate>(IDC_TEXT, EN_UPDATE),
}};

TFormatTextPage::TFormatTextPage(TDynFillSheet* sheet, TFormatText& element, ActivePageEditor* canvas,
                                 TModule* module)
    : TTextStylePage(sheet, IDD_FORMAT_TEXT_PAGE, element, kFormatTextHelp, element, canvas, module),
      element_(element),
      text_(new TEscapeEdit(this, IDC_TEXT, static_cast<UINT>(PanelModelOf(GetOpenPanelType()).GetTextEditLimit()))),
      savedText_(element.GetText())
{
    // Text panels show one line: the edit is made without its multi-line style.
    if (IsTextPanelOpen())
        text_->RemoveTemplateStyle(ES_MULTILINE | ES_WANTRETURN | WS_VSCROLL);
    // For this one named face, the edit shows a bold font of that face at the element font's
    // height. bold_ keeps the font alive as long as the page.
    const std::string face = GetFontName(element.GetFontNumber());
    if (face == "QS VZKA/MA 6x9")
        bold_ = std::make_unique<TFont>(face.c_str(), GetFontSize(element.GetFontNumber()).cy, 0, 0, 0, FW_BOLD);
}

TFormatTextPage::~TFormatTextPage() = default;

void TFormatTextPage::SetupWindow()
{
    TTextStylePage::SetupWindow();
    // The base SetupWindow cleared the flag at its end, so it is set again before SetWindowText
    // raises EN_UPDATE.
    settingUp_ = true;
    if (bold_)
        text_->SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(bold_.get()), 1);
    text_->SetWindowText(element_.GetText().c_str());
    // The page opens with the caret after the text.
    const auto end = static_cast<LPARAM>(text_->GetWindowTextLength());
    // Start and end are both the length, so the caret sits after the last character. For "ABC"
    // that is (3, 3).
    text_->SendMessage(EM_SETSEL, static_cast<WPARAM>(end), end);
    settingUp_ = false;
}

void TFormatTextPage::EvTextUpdate()
{
    if (settingUp_)
        return;
    Repaint();
    // Every edit change writes the whole text into the element at once.
    element_.SetText(text_->GetWindowText());
    Repaint();
}

int TFormatTextPage::Apply(TNotify& notify)
{
    if (canvas_)
        canvas_->SetPageModified();
    return TTextStylePage::Apply(notify);
}

void TFormatTextPage::Reset(TNotify& notify)
{
    Repaint();
    // The text goes back first. The base Reset then restores the style and posts Cancel.
    element_.SetText(savedText_);
    Repaint();
    TTextStylePage::Reset(notify);
}

TFormatTextDlg::TFormatTextDlg(TMDIClient* client, TFormatText& element, ActivePageEditor* canvas, TModule* module)
    : TDynFillSheet(client, Str(kStrFormattedTextCaption), kFormatTextSheetIcon, IDD_FORMAT_TEXT_PAGE, element, canvas,
                    module),
      page_(new TFormatTextPage(this, element, canvas))
{
    AddCommonPages(element.GetShowHide(), false);
}

// --- TTagDispPage -------------------------------------------------------------

const TResponseTable TTagDispPage::Responses{&TTextStylePage::Responses, {
    OnMessage<&TTagDispPage::EvTagChosen>(kTagChosenMessage),
    OnNotify<&TTagDispPage::EvFieldChange>(IDC_DISPLAY_FIELD, CBN_SELCHANGE),
    OnNotify<&TTagDispPage::EvDisplayUpdate>(IDC_DISPLAY_WIDTH, EN_UPDATE),
    OnNotify<&TTagDispPage::EvDisplayUpdate>(IDC_DISPLAY_OFFSET, EN_UPDATE),
}};

TTagDispPage::TTagDispPage(TDynFillSheet* sheet, PointElem& element, ActivePageEditor* canvas, TModule* module)
    : TTextStylePage(sheet, IDD_TAG_DISPLAY_PAGE, element, kTagDisplayHelp, element, canvas, module),
      element_(element),
      savedRef_(element.GetTagRef()),
      savedEditable_(element.GetEditable()),
      tagCombo_(new TTagComboBox(this, IDC_DISPLAY_TAG, &tag_)),
      fields_(new TComboBox(this, IDC_DISPLAY_FIELD)),
      displayWidth_(new TNumEdit(this, IDC_DISPLAY_WIDTH)),
      displayOffset_(new TNumEdit(this, IDC_DISPLAY_OFFSET)),
      displayWidthUpDown_(new TUpDown(this, IDC_DISPLAY_WIDTH_UPDOWN)),
      displayOffsetUpDown_(new TUpDown(this, IDC_DISPLAY_OFFSET_UPDOWN)),
      editable_(new TCheckBox(this, IDC_EDITABLE))
{
    // The element gives a 16-bit tag number and its type. chosenType_ starts as that type.
    std::uint16_t id = 0;
    element.GetTagAndType(id, type_);
    tag_ = id;
    chosenType_ = type_;
}

TTagDispPage::~TTagDispPage() = default;

std::vector<int> TTagDispPage::TextPanelDisabled() const
{
    return {IDC_JUSTIFY_LEFT, IDC_JUSTIFY_CENTER, IDC_JUSTIFY_RIGHT, IDC_TEXT_HORIZONTAL, IDC_TEXT_VERTICAL,
            IDC_HEIGHT_LABEL, IDC_CHAR_HEIGHT, IDC_CHAR_WIDTH, IDC_DISPLAY_BOX, IDC_FIELD_LABEL,
            IDC_DISPLAY_WIDTH_LABEL, IDC_SIZE_BOX};
}

char TTagDispPage::Kind() const
{
    // Bit 15 of the tag number picks the kind: 0x8005 gives 'D', and 0x0005 gives 'A'.
    return (tag_ & 0x8000) ? 'D' : 'A';
}

void TTagDispPage::SetupWindow()
{
    // The flag is set before the base SetupWindow and set again after it, because the base clears
    // it on return.
    settingUp_ = true;
    TTextStylePage::SetupWindow();
    settingUp_ = true;
    displayWidthUpDown_->SetBuddy(displayWidth_->GetHandle());
    displayOffsetUpDown_->SetBuddy(displayOffset_->GetHandle());
    FillFieldList();
    SetRanges();
    displayWidth_->SetValue(element_.GetWidth());
    displayOffset_->SetValue(element_.GetOffset());
    editable_->SetCheck(element_.GetEditable() ? BST_CHECKED : BST_UNCHECKED);
    UpdateEditable();
    settingUp_ = false;
}

void TTagDispPage::FillFieldList()
{
    fields_->ClearList();
    const bool digital = Kind() == 'D';
    const bool textPanel = IsTextPanelOpen();
    const std::string types = Str(DisplayTypeListId(digital ? 'D' : 'A'));
    const std::string names = Str(DisplayTypeNamesId(digital ? 'D' : 'A'));
    // Positions 2..9 are listed for digital tags and 2..11 for analog. Each item stores its
    // position as item data, so a list index still maps to its type after entries are skipped.
    const int last = digital ? 9 : 11;
    int selected = -1;
    for (int position = 2; position <= last; ++position) {
        // Text panels have no alarms.
        if (textPanel && (digital ? position == 7 : (position >= 7 && position <= 9)))
            continue;
        const int index = fields_->AddString(GetListItem(names, position).c_str());
        fields_->SetItemData(index, static_cast<std::uintptr_t>(position));
        if (GetListItem(types, position) == chosenType_)
            selected = index;
    }
    // If chosenType_ is absent from this kind's list, the first item is selected and type_ becomes
    // "PV". chosenType_ stays as it was.
    if (selected < 0) {
        selected = 0;
        type_ = "PV";
    } else {
        type_ = chosenType_;
    }
    fields_->SetSelIndex(selected);
}

std::vector<std::string> TTagDispPage::DisplayFields() const
{
    std::vector<std::string> fields;
    const std::string types = Str(DisplayTypeListId(Kind()));
    for (int i = 0; i < fields_->GetCount(); ++i)
        fields.push_back(GetListItem(types, static_cast<int>(fields_->GetItemData(i))));
    return fields;
}

void TTagDispPage::SetRanges()
{
    // Limits by type: "AT" allows 1. Other types starting with 'A' allow 12. Types starting with
    // 'S' or 'T' allow 32 with an offset. "UN" allows 10 with an offset. Any other type allows 1
    // on a digital tag. On an analog tag it allows 31 for text-typed tags and 12 otherwise. "AT"
    // must be tested before the 'A' prefix.
    int widthMax = 12;
    bool offsetOn = false;
    if (type_ == "AT") {
        widthMax = 1;
    } else if (!type_.empty() && type_[0] == 'A') {
        widthMax = 12;
    } else if (!type_.empty() && (type_[0] == 'S' || type_[0] == 'T')) {
        widthMax = 32;
        offsetOn = true;
    } else if (type_ == "UN") {
        widthMax = 10;
        offsetOn = true;
    } else if (Kind() == 'D') {
        widthMax = 1;
    } else {
        atag tag;
        // The low 14 bits are the tag's number, and 0 skips the read. A failed read counts as not
        // text.
        const bool text = (tag_ & 0x3FFF) != 0 && tag.Read(tag_ & 0x3FFF) && tag.GetDataType() == kTypeText;
        widthMax = text ? 31 : 12;
    }
    displayWidth_->SetRange(widthMax, 0);
    displayWidthUpDown_->SetRange(0, widthMax);
    displayOffset_->SetRange(offsetOn ? widthMax : 0, 0);
    displayOffsetUpDown_->SetRange(0, offsetOn ? widthMax : 0);
    // Without an offset the field shows 0. The element is written only when it still holds a
    // nonzero offset.
    if (!offsetOn) {
        displayOffset_->SetValue(0);
        if (element_.GetOffset() != 0)
            element_.SetOffset(0);
    }
    displayOffset_->EnableWindow(offsetOn);
    displayOffsetUpDown_->EnableWindow(offsetOn);
    if (TWindow* label = ChildWithId(IDC_DISPLAY_OFFSET_LABEL))
        label->EnableWindow(offsetOn);
}

void TTagDispPage::UpdateEditable()
{
    // Editable is allowed only for the first list entry on an analog tag, and not for a text-typed
    // tag on a text panel. Any disallowed case also unchecks the box.
    bool allowed = fields_->GetSelIndex() == 0 && Kind() == 'A';
    if (allowed && IsTextPanelOpen()) {
        atag tag;
        allowed = !((tag_ & 0x3FFF) != 0 && tag.Read(tag_ & 0x3FFF) && tag.GetDataType() == kTypeText);
    }
    if (!allowed)
        editable_->SetCheck(BST_UNCHECKED);
    editable_->EnableWindow(allowed);
}

void TTagDispPage::ApplyTagAndType()
{
    Repaint();
    // tag_ is narrowed to 16 bits, matching what the constructor read.
    element_.SetTagAndType(static_cast<std::uint16_t>(tag_), type_);
    Repaint();
    SetRanges();
    UpdateEditable();
}

// The combo was given tag_'s address when it was built. A nonzero lParam means the kind changed,
// so the list is rebuilt for the new kind before the type is applied.
LRESULT TTagDispPage::EvTagChosen(WPARAM, LPARAM kindChanged)
{
    if (kindChanged)
        FillFieldList();
    ApplyTagAndType();
    return 0;
}

void TTagDispPage::EvFieldChange()
{
    const int index = fields_->GetSelIndex();
    if (index < 0)
        return;
    const std::string type =
        GetListItem(Str(DisplayTypeListId(Kind())), static_cast<int>(fields_->GetItemData(index)));
    if (type != type_)
        type_ = type;
    // This records the user's own pick, so FillFieldList can reselect it for a later tag whose
    // kind lists it.
    chosenType_ = type_;
    ApplyTagAndType();
}

bool TTagDispPage::WidthFits(int width, int* room) const
{
    if (!IsTextPanelOpen())
        return true;
    // Laid out on a copy: a display that does not fit is pushed back from
    // the screen's edge, away from the column it stands in.
    std::unique_ptr<SizeRect> probe = element_.Clone();
    auto& display = static_cast<PointElem&>(*probe);
    display.SetWidth(width);
    if (room) {
        // The max with 1 keeps the division from hitting zero. For example, with a font 6 wide, a
        // screen 240 wide and left at 60 units per pixel, room is (240 - 60) / 6 = 30 characters.
        const int cell = std::max<int>(GetFontSize(element_.GetFontNumber()).cx, 1) * kUnitsPerPixel;
        *room = (GetScreenSize().cx * kUnitsPerPixel - element_.left) / cell;
    }
    // The display fits if laying out the copy left its left edge where it was.
    return display.left == element_.left;
}

void TTagDispPage::EvDisplayUpdate()
{
    if (settingUp_)
        return;
    // A width that does not fit is left to OK, which says why.
    if (!WidthFits(displayWidth_->GetPreviewValue()))
        return;
    Repaint();
    element_.SetWidth(displayWidth_->GetPreviewValue());
    // The offset is taken only while its edit is enabled, which SetRanges decides.
    if (displayOffset_->IsWindowEnabled())
        element_.SetOffset(displayOffset_->GetPreviewValue());
    Repaint();
}

int TTagDispPage::Apply(TNotify& notify)
{
    int room = 0;
    // The message gives the width, the 1-based column (left / cell + 1, so left at 60 cell-units
    // of 6 gives column 11) and the room. Focus stays on this page.
    if (const int width = displayWidth_->GetPreviewValue(); !WidthFits(width, &room)) {
        const int cell = std::max<int>(GetFontSize(element_.GetFontNumber()).cx, 1) * kUnitsPerPixel;
        const std::string text = FormatText(Str(kStrDisplayDoesNotFit), width, element_.left / cell + 1, room);
        AppMessageBox(GetHandle(), text.c_str(), Str(kStrDisplayDoesNotFitCaption), MB_OK | MB_ICONEXCLAMATION);
        displayWidth_->SetFocus();
        return PSNRET_INVALID_NOCHANGEPAGE;
    }
    // An editable display has the panel write the tag the operator types.
    const bool editable = editable_->GetCheck() == BST_CHECKED;
    // An editable display needs a writable tag. On failure, focus goes to the checkbox and the
    // page stays open.
    if (editable && !CheckTagIsWritable(GetHandle(), static_cast<std::uint16_t>(tag_))) {
        editable_->SetFocus();
        return PSNRET_INVALID_NOCHANGEPAGE;
    }
    if (canvas_)
        canvas_->SetPageModified();
    // Editable is written only here, after both checks pass, and never while editing.
    element_.SetEditable(editable);
    return TTextStylePage::Apply(notify);
}

void TTagDispPage::Reset(TNotify& notify)
{
    Repaint();
    // The tag comes back through its saved reference string, then editable is restored, and the
    // base Reset restores the style.
    element_.SetTagRef(savedRef_);
    element_.SetEditable(savedEditable_);
    Repaint();
    TTextStylePage::Reset(notify);
}

TTagDisplayDlg::TTagDisplayDlg(TMDIClient* client, PointElem& element, ActivePageEditor* canvas, TModule* module)
    : TDynFillSheet(client, Str(kStrTagDisplayCaption), kTagDisplaySheetIcon, IDD_TAG_DISPLAY_PAGE, element, canvas,
                    module),
      page_(new TTagDispPage(this, element, canvas))
{
    AddCommonPages(element.GetShowHide(), false);
}

void RegisterTextSheets()
{
    // The elements have asked about old tag kinds before they get here.
    RegisterElementSheet(TFormatText::kSheetKind, [](SizeRect& element, TWindow* parent) {
        // A sheet opens only when SheetClient returns a client for this parent and editor.
        ActivePageEditor* editor = GetActivePageEditor();
        if (TMDIClient* client = SheetClient(parent, editor))
            (new TFormatTextDlg(client, static_cast<TFormatText&>(element), editor))->Create();
    });
    RegisterElementSheet(PointElem::kSheetKind, [](SizeRect& element, TWindow* parent) {
        ActivePageEditor* editor = GetActivePageEditor();
        if (TMDIClient* client = SheetClient(parent, editor))
            (new TTagDisplayDlg(client, static_cast<PointElem&>(element), editor))->Create();
    });
}
