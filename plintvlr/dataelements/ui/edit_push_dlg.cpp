/*
 * Builds and runs the push button's editor, a two-tab dialog. The first tab holds the operation
 * controls of the operation dialog; the second chooses the style, lamp tag and labels.
 * RegisterPushButtonDialog registers the template, the host icon and a sheet factory, and
 * PushTemplate registers the template on first use so the constructor can always name it. Style
 * and label changes go straight to the ButtonElem and invalidate its areas through the page
 * editor. setUp_ keeps SetupWindow's own filling from counting as an edit. OK stores the operation
 * and then writes the lamp; Cancel puts back the values captured in the constructor before the
 * base puts back the operation.
 */
#include "plintvlr/dataelements/ui/edit_push_dlg.h"

#include "plintvlr/base/message_box.h"
#include "plintvlr/base/str.h"
#include "plintvlr/dataelements/button_elem.h"
#include "plintvlr/dataelements/dataelements_string_ids.h"
#include "plintvlr/dataelements/operation_string_ids.h"
#include "plintvlr/db/tag_reference.h"
#include "plintvlr/db/tqs_bitmaps.h"
#include "plintvlr/elements/active_page_editor.h"
#include "plintvlr/elements/element_sheets.h"
#include "plintvlr/elements/ui/dyn_fill_sheet.h"
#include "plintvlr/elements/ui/element_page_templates.h"
#include "plintvlr/elements/ui/tag_combo_box.h"
#include "platform/gdi/brush.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/pen.h"
#include "platform/gdi/sys_colors.h"
#include "platform/ui/controls/button.h"
#include "platform/ui/controls/edit.h"
#include "platform/ui/controls/list_box.h"
#include "platform/ui/controls/tab_control.h"
#include "platform/ui/dialog_template.h"
#include "platform/ui/notify.h"
#include "platform/ui/window_api.h"

#include <algorithm>
#include <initializer_list>

namespace {

// Tab indices follow the order in which SetupWindow adds the two tabs.
constexpr int kOperationTab = 0;
constexpr int kStyleTab = 1;
// Bit carried by a lamp held as a digital reference; CmPushOk rebuilds the stored lamp from it and
// the tag number.
constexpr int kDigitalBit = 0x8000;
// Keeps the low fourteen bits of lamp_. A tag number n is therefore stored as 0x8000 | n, and 0
// stays 0.
constexpr int kTagNumberMask = 0x3FFF;
// Each edit takes a label of at most 32 characters.
constexpr UINT kLabelLimit = 33;
// Room between an entry's edge and its two pictures, and between them.
constexpr int kEntryMargin = 3;

// Controls of the Button Style tab. ShowTab shows or hides them as one group, and RevealControl
// uses this list to tell which tab owns a control.
const std::initializer_list<int> kStyleControls = {
    IDC_PUSH_STYLE_LABEL, IDC_PUSH_STYLES,    IDC_PUSH_LAMP_LABEL, IDC_PUSH_LAMP, IDC_PUSH_LAMP_CLEAR,
    IDC_PUSH_OFF_LABEL,   IDC_PUSH_OFF,       IDC_PUSH_ON_LABEL,   IDC_PUSH_ON,
};

// Registers the template the first time it is needed, so the constructor can pass IDD_PUSH_BUTTON
// even before RegisterPushButtonDialog has run.
TResId PushTemplate()
{
    if (!FindDialogTemplate(IDD_PUSH_BUTTON))
        RegisterPushButtonDialog();
    return IDD_PUSH_BUTTON;
}

void RegisterPushTemplate()
{
    constexpr DWORD kStyleList = LBS_OWNERDRAWFIXED | LBS_MULTICOLUMN | LBS_NOTIFY | LBS_NOINTEGRALHEIGHT |
                                 WS_HSCROLL | WS_BORDER | WS_TABSTOP;
    constexpr DWORD kTagList = CBS_DROPDOWNLIST | CBS_SORT | WS_VSCROLL | WS_TABSTOP;
    constexpr DWORD kField = ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP;
    constexpr DWORD kFirst = WS_GROUP | WS_TABSTOP;
    // Dialog units: the tab pane spans y 6 to 158 and encloses the style controls, which end at y
    // 150, above the OK row at y 164.
    TDialogTemplate dialog{Str(kStrPushDialogCaption), 0, 0, 236, 186, WS_CHILD | WS_CAPTION, "MS Sans Serif", 8, {
        Control("", IDC_PUSH_TABS, "SysTabControl32", WS_TABSTOP, 6, 6, 224, 152),
        // The button style tab: two rows of styles, then the lamp and the labels.
        LText(Str(kStrButtonStyleLabel), IDC_PUSH_STYLE_LABEL, 14, 26, 80, 8, WS_GROUP),
        ListBox(IDC_PUSH_STYLES, 14, 36, 208, 62, kStyleList),
        LText(Str(kStrLampTagLabel), IDC_PUSH_LAMP_LABEL, 14, 106, 52, 8),
        ComboBox(IDC_PUSH_LAMP, 70, 104, 110, 100, kTagList),
        PushButton(Str(kStrClearButton), IDC_PUSH_LAMP_CLEAR, 184, 103, 38, 14, WS_TABSTOP),
        LText(Str(kStrOffLabel), IDC_PUSH_OFF_LABEL, 14, 124, 52, 8),
        EditText(IDC_PUSH_OFF, 70, 122, 152, 12, kField),
        LText(Str(kStrOnLabel), IDC_PUSH_ON_LABEL, 14, 140, 52, 8),
        EditText(IDC_PUSH_ON, 70, 138, 152, 12, kField),
        DefPushButton(Str(kStrDialogOk), IDC_OP_OK, 24, 164, 50, 14, kFirst),
        PushButton(Str(kStrDialogCancel), IDCANCEL, 93, 164, 50, 14, WS_TABSTOP),
        PushButton(Str(kStrDialogHelp), IDHELP, 162, 164, 50, 14, WS_TABSTOP),
    }};
    // The operation tab's controls follow the tab control.
    std::vector<TDialogItem> operation = OperationControlItems();
    // Inserting at index 1 puts the operation controls right after the tab control in item order,
    // and so ahead of the style controls in creation and tab order.
    dialog.items.insert(dialog.items.begin() + 1, operation.begin(), operation.end());
    RegisterDialogTemplate(IDD_PUSH_BUTTON, std::move(dialog));
}

// The host's icon: a raised button with a lit lamp on a panel's screen.
void RegisterPushPicture()
{
    // Painted at 32 pixels: a green screen inset 2 and 4, a grey face inset 6 and 8 with two-pixel
    // highlight and shadow edges, then a red lamp and a black bar across the face's middle.
    RegisterPaintedPicture(kPushButtonIcon, 32, true, [](TDC& dc, const TRect& area) {
        const TRect screen(area.left + 2, area.top + 4, area.right - 2, area.bottom - 4);
        dc.FillRect(screen, TBrush(TColor(0, 96, 0)));
        dc.SelectObject(TPen(TColor(0, 0, 0)));
        dc.SelectStockObject(NULL_BRUSH);
        dc.Rectangle(screen);
        const TRect face(area.left + 6, area.top + 8, area.right - 6, area.bottom - 8);
        dc.FillRect(face, TBrush(TColor(192, 192, 192)));
        // Light from the top left, shade at the bottom right.
        dc.FillRect(TRect(face.left, face.top, face.right, face.top + 2), TBrush(TColor(255, 255, 255)));
        dc.FillRect(TRect(face.left, face.top, face.left + 2, face.bottom), TBrush(TColor(255, 255, 255)));
        dc.FillRect(TRect(face.left, face.bottom - 2, face.right, face.bottom), TBrush(TColor(64, 64, 64)));
        dc.FillRect(TRect(face.right - 2, face.top, face.right, face.bottom), TBrush(TColor(64, 64, 64)));
        const int middle = (face.top + face.bottom) / 2;
        dc.SelectObject(TBrush(TColor(255, 64, 32)));
        dc.SelectObject(TPen(TColor(96, 0, 0)));
        dc.Ellipse(TRect(face.left + 4, middle - 3, face.left + 10, middle + 3));
        dc.SelectObject(TPen(TColor(0, 0, 0), 2));
        dc.MoveTo(face.left + 13, middle);
        dc.LineTo(face.right - 5, middle);
        // Puts back the pens and brushes selected above before the DC leaves the painter.
        dc.RestoreObjects();
    });
}

// Draws a picture as large as fits the box, keeping its shape, centred.
void DrawFitted(TDC& dc, const TRect& box, const TDib* picture)
{
    // Null, unloaded or zero-sized pictures and empty boxes draw nothing rather than dividing by
    // zero below.
    if (!picture || !picture->IsOK() || box.Width() <= 0 || box.Height() <= 0)
        return;
    const int width = picture->Width();
    const int height = picture->Height();
    if (width <= 0 || height <= 0)
        return;
    int w = box.Width();
    // Fits the width first and falls back to the height if that overflows. Example: a 40×20
    // picture in a 30×30 box gives w 30 and h 15, drawn 7 pixels down. The long long keeps height
    // times w from overflowing int.
    int h = static_cast<int>(static_cast<long long>(height) * w / width);
    if (h > box.Height()) {
        h = box.Height();
        w = static_cast<int>(static_cast<long long>(width) * h / height);
    }
    // A very thin picture could scale to 0 pixels; at least one is kept in each direction.
    w = std::max(w, 1);
    h = std::max(h, 1);
    const int left = box.left + (box.Width() - w) / 2;
    const int top = box.top + (box.Height() - h) / 2;
    dc.StretchDIBits(TRect(left, top, left + w, top + h), TRect(0, 0, width, height), *picture);
}

}  // namespace

void RegisterPushButtonDialog()
{
    RegisterPushTemplate();
    RegisterPushPicture();
    // The factory creates the dialog on the heap and calls Create, returning at once.
    RegisterElementSheet(ButtonElem::kSheetKind, [](SizeRect& element, TWindow* parent) {
        ActivePageEditor* editor = GetActivePageEditor();
        auto* dialog = new editpushDlg(SheetClient(parent, editor), static_cast<ButtonElem&>(element), editor);
        dialog->Create();
    });
}

// TOperationDlg::Responses is given as the base table. The kind list's CBN_SELCHANGE is taken here
// by EvKindChanged, which calls EvOperationChanged itself before updating the On label.
const TResponseTable editpushDlg::Responses{&TOperationDlg::Responses, {
    OnMessage<&editpushDlg::EvNotify>(WM_NOTIFY),
    OnNotify<&editpushDlg::EvKindChanged>(IDC_OP_LIST, CBN_SELCHANGE),
    OnMessage<&editpushDlg::EvTagListChosen>(kTagChosenMessage),
    OnCommand<&editpushDlg::CmClearLamp>(IDC_PUSH_LAMP_CLEAR),
    OnNotify<&editpushDlg::EvStyleChanged>(IDC_PUSH_STYLES, LBN_SELCHANGE),
    OnNotify<&editpushDlg::EvOffLabelChanged>(IDC_PUSH_OFF, EN_CHANGE),
    OnNotify<&editpushDlg::EvOnLabelChanged>(IDC_PUSH_ON, EN_CHANGE),
    OnNotify<&editpushDlg::EvOnLabelFocused>(IDC_PUSH_ON, EN_SETFOCUS),
    OnNotify<&editpushDlg::EvOnLabelLeft>(IDC_PUSH_ON, EN_KILLFOCUS),
    OnMessage<&editpushDlg::EvDrawItem>(WM_DRAWITEM),
    OnMessage<&editpushDlg::EvMeasureItem>(WM_MEASUREITEM),
    OnCommand<&editpushDlg::CmPushOk>(IDC_OP_OK),
    OnCommand<&editpushDlg::CmCancel>(IDCANCEL),
}};

// Captures the element's lamp, style, labels and rectangle before any edit so CmCancel can put
// them back. lamp_ is the working value, bound by address to the digital-only lamp combo box.
editpushDlg::editpushDlg(TMDIClient* client, ButtonElem& button, ActivePageEditor* owner, TModule* module)
    : TOperationDlg(client, PushTemplate(), button, true, IDD_PUSH_BUTTON, kPushButtonHelp, kPushButtonIcon, true,
                    module),
      button_(&button),
      owner_(owner),
      lamp_(button.GetLampTag()),
      openedLamp_(button.GetLampTag()),
      openedStyle_(button.GetStyle()),
      openedLabels_{button.GetLabel(0), button.GetLabel(1)},
      openedRect_(button.GetRect()),
      tabs_(new TTabControl(this, IDC_PUSH_TABS)),
      styles_(new TListBox(this, IDC_PUSH_STYLES)),
      lampList_(new TTagComboBox(this, IDC_PUSH_LAMP, &lamp_, TTagComboBox::kDigitalOnly)),
      lampClear_(new TButton(this, IDC_PUSH_LAMP_CLEAR)),
      offLabel_(new TEdit(this, IDC_PUSH_OFF, kLabelLimit)),
      onLabel_(new TEdit(this, IDC_PUSH_ON, kLabelLimit))
{
}

editpushDlg::~editpushDlg() = default;

void editpushDlg::Destroy(int retVal)
{
    // The page editor hears how the editor of its element ended: a new
    // element whose editor was cancelled leaves the page again.
    if (IsWindow() && button_)
        ElementEditorClosed(*button_, retVal == IDOK);
    TOperationDlg::Destroy(retVal);
}

// Order matters here. The style list is filled before LoadOperation selects the element's style.
// setUp_ is set last, so the LBN_SELCHANGE and EN_CHANGE raised by loading do not write back to
// the element.
void editpushDlg::SetupWindow()
{
    TOperationDlg::SetupWindow();
    FillStyles();
    styles_->SetColumnWidth(kStyleColumnWidth);
    LoadOperation();
    // Enables the On label for Toggle only, as OfferOnLabel does later, but without emptying the
    // label just loaded.
    const bool toggle = GetCurrentKind() == kOperationToggle;
    ::EnableWindow(GetDlgItem(IDC_PUSH_ON_LABEL), toggle);
    onLabel_->EnableWindow(toggle);
    lampClear_->EnableWindow(lamp_ != 0);
    // The group boxes of the operation tab lie behind the controls they
    // frame; the tab control's pane lies behind them all.
    ::SetWindowPos(tabs_->GetHandle(), HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    tabs_->Add(Str(kStrTabOperation));
    tabs_->Add(Str(kStrTabButtonStyle));
    tabs_->SetSel(kOperationTab);
    ShowTab(kOperationTab);
    setUp_ = true;
}

// SelectTabOf picks the tab holding id by its membership in kStyleControls. A true return makes
// the visible controls follow the tab control's selection.
void editpushDlg::RevealControl(int id)
{
    if (SelectTabOf(*tabs_, id, kStyleControls, kOperationTab, kStyleTab))
        ShowTab(tabs_->GetSel());
}

// The tab control does not hide the child controls of the unselected tab itself; this shows one
// group and hides the other.
void editpushDlg::ShowTab(int tab)
{
    const bool style = tab == kStyleTab;
    ShowOperationControls(!style);
    for (int id : kStyleControls)
        ::ShowWindow(GetDlgItem(id), style ? SW_SHOW : SW_HIDE);
}

// --- The style list -----------------------------------------------------------

void editpushDlg::FillStyles()
{
    // Only the styles the bitmap library has are listed, so an index and its style number may
    // differ. Example: with style 2 missing, style 3 sits at index 2, and the item data carries
    // the 3.
    const TQSBitmaps& library = GetBitmapLibrary();
    for (int style = 0; style < TQSBitmaps::kStyleCount; ++style) {
        if (!library.HasStyle(style))
            continue;
        // The entries carry no text: each is its style's number.
        const int index = styles_->AddString("");
        styles_->SetItemData(index, static_cast<std::uintptr_t>(style));
    }
}

void editpushDlg::SelectStyle(int style)
{
    // Searches by item data. A style not in the list leaves no selection, and StoreOperation then
    // leaves the element's style as it is.
    for (int i = 0; i < styles_->GetCount(); ++i) {
        if (static_cast<int>(styles_->GetItemData(i)) == style) {
            styles_->SetSelIndex(i);
            return;
        }
    }
    styles_->SetSelIndex(-1);
}

void editpushDlg::EvMeasureItem(UINT id, MEASUREITEMSTRUCT& item)
{
    if (id != IDC_PUSH_STYLES) {
        DefaultProcessing();
        return;
    }
    // Each entry is three times the dialog base unit height, taken from the high word of
    // GetDialogBaseUnits.
    item.itemHeight = static_cast<UINT>(3 * HIWORD(GetDialogBaseUnits()));
}

void editpushDlg::EvDrawItem(UINT id, DRAWITEMSTRUCT& item)
{
    // Only the style list is drawn here. Other owner-drawn controls, and an empty list's focus
    // call with itemID -1, get default processing.
    if (id != IDC_PUSH_STYLES || !item.hDC || item.itemID == static_cast<UINT>(-1)) {
        DefaultProcessing();
        return;
    }
    TDC& dc = *item.hDC;
    const TRect& entry = item.rcItem;
    // A focus-only change skips the pictures and just draws the focus rectangle.
    if (item.itemAction & (ODA_DRAWENTIRE | ODA_SELECT)) {
        const bool selected = item.itemState & ODS_SELECTED;
        dc.FillRect(entry, TBrush(TColor(GetSysColor(selected ? COLOR_HIGHLIGHT : COLOR_WINDOW))));
        const TQSBitmaps& library = GetBitmapLibrary();
        const int style = static_cast<int>(item.itemData);
        // The face at rest and the face pressed, side by side.
        const int middle = (entry.left + entry.right) / 2;
        // The entry splits at its middle with kEntryMargin around each half; 3 / 2 is 1. Example:
        // an entry from 0 to 68 gives up from 3 to 32 and down from 36 to 65.
        const TRect up(entry.left + kEntryMargin, entry.top + kEntryMargin, middle - kEntryMargin / 2 - 1,
                       entry.bottom - kEntryMargin);
        const TRect down(middle + kEntryMargin / 2 + 1, entry.top + kEntryMargin, entry.right - kEntryMargin,
                         entry.bottom - kEntryMargin);
        DrawFitted(dc, up, library.GetStyleStateDib(style, 0));
        DrawFitted(dc, down, library.GetStyleStateDib(style, 1));
    }
    if (item.itemState & ODS_FOCUS)
        dc.DrawFocusRect(entry);
}

// --- Loading and storing ------------------------------------------------------

void editpushDlg::LoadOperation()
{
    // Fills the style and label controls from the element, then the base loads the operation
    // controls.
    SelectStyle(button_->GetStyle());
    offLabel_->SetText(button_->GetLabel(0).c_str());
    onLabel_->SetText(button_->GetLabel(1).c_str());
    TOperationDlg::LoadOperation();
}

bool editpushDlg::StoreOperation()
{
    // If the base refuses the operation, nothing of the style tab is written. Style and labels are
    // usually already on the element from their change handlers; ApplyStyle and TakeLabel return
    // early when they match.
    if (!TOperationDlg::StoreOperation())
        return false;
    const int index = styles_->GetSelIndex();
    if (index >= 0)
        ApplyStyle(static_cast<int>(styles_->GetItemData(index)));
    TakeLabel(0, *offLabel_);
    TakeLabel(1, *onLabel_);
    return true;
}

void editpushDlg::ApplyStyle(int style)
{
    if (style == button_->GetStyle())
        return;
    // The old area, the rectangle SetStyle returns and the new area are all invalidated, so
    // nothing of the old look stays on the page.
    Repaint(button_->GetRepaintRect());
    Repaint(button_->SetStyle(style));
    Repaint(button_->GetRepaintRect());
}

void editpushDlg::TakeLabel(int index, const TEdit& edit)
{
    const std::string text = edit.GetText();
    // An unchanged label skips both the write and the repaint.
    if (text == button_->GetLabel(index))
        return;
    button_->SetLabel(index, text);
    Repaint(button_->GetRepaintRect());
}

void editpushDlg::Repaint(const TRect& area)
{
    // A dialog with no page editor, or an empty rectangle, invalidates nothing.
    if (owner_ && !area.IsEmpty())
        owner_->InvalidateLogicalRect(area);
}

// --- Responses ----------------------------------------------------------------

LRESULT editpushDlg::EvNotify(WPARAM, LPARAM lParam)
{
    const auto* header = reinterpret_cast<const NMHDR*>(lParam);
    // Handles only the tab control's selection change; any other WM_NOTIFY gets default
    // processing.
    if (header && header->hwndFrom == tabs_->GetHandle() && header->code == TCN_SELCHANGE) {
        ShowTab(tabs_->GetSel());
        return 0;
    }
    return DefaultProcessing();
}

void editpushDlg::EvKindChanged()
{
    // The base reacts to the new operation first, then the On label follows whether the new kind
    // is Toggle.
    EvOperationChanged();
    OfferOnLabel(GetCurrentKind() == kOperationToggle);
}

void editpushDlg::OfferOnLabel(bool toggle)
{
    ::EnableWindow(GetDlgItem(IDC_PUSH_ON_LABEL), toggle);
    onLabel_->EnableWindow(toggle);
    // Only a Toggle shows its second label; the emptied edit takes it off
    // the button as every change of the edit does.
    if (!toggle && onLabel_->GetTextLen() > 0)
        onLabel_->SetText("");
}

LRESULT editpushDlg::EvTagListChosen(WPARAM id, LPARAM lParam)
{
    // Tag choices from other lists belong to the operation tab and go to the base's handler.
    if (static_cast<int>(id) != IDC_PUSH_LAMP)
        return EvTagChosen(id, lParam);
    // A lamp shows one bit: a tag of two source bits has four states.
    if ((lamp_ & kDigitalBit) && TagRefHasSecondInput(static_cast<std::uint16_t>(lamp_))) {
        AppMessageBox(GetHandle(), Str(kStrTwoSourceBits), Str(kStrIncompatibleTag), MB_OK | MB_ICONEXCLAMATION);
        // The refused tag is dropped from both the list and lamp_.
        EmptyLamp();
        return 0;
    }
    // An accepted lamp enables Clear, and a lamp of 0 disables it.
    lampClear_->EnableWindow(lamp_ != 0);
    return 0;
}

void editpushDlg::CmClearLamp()
{
    EmptyLamp();
}

void editpushDlg::EmptyLamp()
{
    // Clears the list and lamp_ together so the two agree, then returns the focus to the list for
    // a new choice.
    lampList_->ClearList();
    lamp_ = 0;
    lampClear_->EnableWindow(false);
    lampList_->SetFocus();
}

void editpushDlg::EvStyleChanged()
{
    const int index = styles_->GetSelIndex();
    // A selection of -1, or a change raised before setUp_, leaves the element's style alone.
    if (setUp_ && index >= 0)
        ApplyStyle(static_cast<int>(styles_->GetItemData(index)));
}

void editpushDlg::EvOffLabelChanged()
{
    if (setUp_)
        TakeLabel(0, *offLabel_);
}

void editpushDlg::EvOnLabelChanged()
{
    if (setUp_)
        TakeLabel(1, *onLabel_);
}

void editpushDlg::EvOnLabelFocused()
{
    // The button one step on shows the label being typed. The operation is
    // not stored for it: a refusal's message box would hand the focus back
    // here and refuse again, and the store would give up a recipe
    // operation's group before OK.
    if (!setUp_ || previewing_ || closing_)
        return;
    previewing_ = true;
    // The on label is offered for Toggle only: it is the current choice.
    button_->PreviewSecondLabel(true);
    // AnimateStep returns the area it changed; that area and the whole repaint rectangle are both
    // invalidated.
    Repaint(button_->AnimateStep());
    Repaint(button_->GetRepaintRect());
}

void editpushDlg::EvOnLabelLeft()
{
    StopPreview();
}

void editpushDlg::StopPreview()
{
    // A second call finds previewing_ false and returns, so losing the focus, OK and Cancel may
    // each call it.
    if (!previewing_)
        return;
    previewing_ = false;
    button_->PreviewSecondLabel(false);
    Repaint(button_->StopAnimation());
    Repaint(button_->GetRepaintRect());
}

void editpushDlg::CmPushOk()
{
    // Ends the preview before storing, so the element leaves the editor in its resting state. If
    // the store is refused, the dialog stays open.
    StopPreview();
    if (!StoreOperation())
        return;
    // A lamp_ of 0 stores 0. Otherwise the tag number n is stored as 0x8000 | n.
    button_->SetLampTag(lamp_ ? static_cast<std::uint16_t>(kDigitalBit | (lamp_ & kTagNumberMask)) : 0);
    if (owner_)
        owner_->SetPageModified();
    Repaint(button_->GetRepaintRect());
    // Set only after a successful store, so a refused OK leaves the preview working as before.
    closing_ = true;
    CloseWindow(IDOK);
}

void editpushDlg::CmCancel()
{
    // closing_ comes first so the focus moving as the dialog closes starts no preview. The preview
    // ends before the restore, so the restored labels are the element's resting ones.
    closing_ = true;
    StopPreview();
    // Invalidates the current area before the restore; the restored area is invalidated after it.
    Repaint(button_->GetRepaintRect());
    button_->SetLampTag(openedLamp_);
    button_->SetLabel(0, openedLabels_[0]);
    button_->SetLabel(1, openedLabels_[1]);
    if (button_->GetStyle() != openedStyle_)
        Repaint(button_->SetStyle(openedStyle_));
    // PlaceAt puts back the opening rectangle; the area it returns and the new repaint rectangle
    // are invalidated.
    Repaint(button_->PlaceAt(openedRect_));
    Repaint(button_->GetRepaintRect());
    // Puts back the operation and closes.
    TOperationDlg::CmCancel();
}
