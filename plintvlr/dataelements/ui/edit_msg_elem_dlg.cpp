/*
 * Builds the message display's property sheet: a TMessagePage for tag, message table and text
 * style, and a position page. RegisterMessageSheetTemplates installs the page template and icon
 * once. Both constructors call it in a comma expression, so the template exists before the base
 * class uses it. The page remembers the table, tag and place it started with, applies table
 * changes to the element at once, and puts all three back on Reset. While its window exists the
 * page's handle sits in MessagePageSlot, and the page clears that slot only if it still holds its
 * own handle.
 */
#include "plintvlr/dataelements/ui/edit_msg_elem_dlg.h"

#include "platform/gdi/brush.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/font.h"
#include "platform/ui/controls/combo_box.h"
#include "platform/ui/dialog_template.h"
#include "platform/ui/styles.h"
#include "plintvlr/base/str.h"
#include "plintvlr/dataelements/dataelements_string_ids.h"
#include "plintvlr/dataelements/message_elem.h"
#include "plintvlr/db/menv_registry.h"
#include "plintvlr/elements/active_page_editor.h"
#include "plintvlr/elements/element_sheets.h"
#include "plintvlr/elements/ui/element_page_templates.h"
#include "plintvlr/elements/ui/tag_combo_box.h"
#include "plintvlr/elements/ui/tags_point_page.h"
#include "plintvlr/shell/main_frame.h"
#include "plintvlr/tables/ui/editmsg_dlg.h"

namespace {

constexpr DWORD kPage = WS_CHILD | DS_CONTROL;

// The host's icon: a message on a panel's screen.
void RegisterMessageSheetIcon()
{
    RegisterPaintedPicture(kMessageSheetIcon, 32, true, [](TDC& dc, const TRect& area) {
        const TRect screen(area.left + 2, area.top + 8, area.right - 2, area.bottom - 8);
        dc.FillRect(screen, TBrush(TColor(0, 0, 128)));
        dc.SelectObject(TFont("Sans Serif", -11, 0, 0, 0, FW_BOLD));
        dc.SetBkMode(TRANSPARENT);
        dc.SetTextColor(TColor(255, 255, 0));
        TRect box = screen;
        dc.DrawText("Msg", -1, box, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
        dc.RestoreObjects();
    });
}

}  // namespace

void RegisterMessageSheetTemplates()
{
    // A static flag makes repeat calls return early, so the templates and icon are registered
    // once.
    static bool done = false;
    if (done)
        return;
    done = true;
    RegisterTextPageTemplates();
    std::vector<TDialogItem> items = {
        LText("&Tag", -1, 8, 8, 46, 8),
        ComboBox(IDC_MESSAGE_TAG, 56, 6, 132, 90, CBS_DROPDOWNLIST | CBS_SORT | WS_VSCROLL | WS_TABSTOP),
        LText("&Message Table", -1, 8, 24, 46, 8),
        ComboBox(IDC_MESSAGE_TABLE, 56, 22, 132, 90, CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP),
    };
    // The text-style controls from TextStyleItems(40) follow the four items of this page.
    for (TDialogItem& item : TextStyleItems(40))
        items.push_back(item);
    RegisterDialogTemplate(IDD_MESSAGE_PAGE, {"Message", 0, 0, 196, 126, kPage, "MS Sans Serif", 8, items});
    RegisterMessageSheetIcon();
}

// --- TMessagePage ---------------------------------------------------------------

const TResponseTable TMessagePage::Responses{&TTextStylePage::Responses, {
    OnMessage<&TMessagePage::EvTagChosen>(kTagChosenMessage),
    OnMessage<&TMessagePage::EvTablesChanged>(kMessageTablesChangedMessage),
    OnNotify<&TMessagePage::EvTableChange>(IDC_MESSAGE_TABLE, CBN_SELCHANGE),
}};

// The comma expression registers the templates before IDD_MESSAGE_PAGE reaches the base
// constructor.
TMessagePage::TMessagePage(TDynFillSheet* sheet, MessageElem& element, ActivePageEditor* canvas, TModule* module)
    : TTextStylePage(sheet, (RegisterMessageSheetTemplates(), IDD_MESSAGE_PAGE), element, kMessagePageHelp, element,
                     canvas, module),
      element_(element),
      tag_(element.GetTag()),
      startTable_(element.GetTable()),
      startTag_(element.GetTag()),
      startPlace_(element.GetRect()),
      tagCombo_(new TTagComboBox(this, IDC_MESSAGE_TAG, &tag_)),
      tables_(new TComboBox(this, IDC_MESSAGE_TABLE))
{
}

TMessagePage::~TMessagePage()
{
    // LeaveSlot can run twice: after the first call registered_ is null and the second call does
    // nothing.
    LeaveSlot();
}

void TMessagePage::SetupWindow()
{
    TTextStylePage::SetupWindow();
    registered_ = GetHandle();
    // The slot holds one handle, that of the page set up last.
    MessagePageSlot() = registered_;
    FillTableList(element_.GetTable());
}

void TMessagePage::CleanupWindow()
{
    LeaveSlot();
    TTextStylePage::CleanupWindow();
}

void TMessagePage::LeaveSlot()
{
    // Another page may hold the slot by now; it stays.
    if (registered_ && MessagePageSlot() == registered_)
        MessagePageSlot() = nullptr;
    registered_ = nullptr;
}

void TMessagePage::FillTableList(std::int32_t select)
{
    tables_->ClearList();
    Menv_registry registry;
    registry.Load();
    std::string name;
    std::uint32_t number = 0;
    int selected = -1;
    // Each name is cut to kMessageTableNameLimit and its number kept as item data. The entry whose
    // number equals select is selected, or none (-1) when there is no match.
    while (registry.Next(name, number, kWalkForward)) {
        const int index = tables_->AddString(name.substr(0, kMessageTableNameLimit).c_str());
        tables_->SetItemData(index, number);
        if (static_cast<std::int32_t>(number) == select)
            selected = index;
    }
    tables_->SetSelIndex(selected);
}

std::int32_t TMessagePage::SelectedTable() const
{
    const int index = tables_->GetSelIndex();
    // -1 means nothing is selected.
    return index < 0 ? -1 : static_cast<std::int32_t>(tables_->GetItemData(index));
}

void TMessagePage::EvTableChange()
{
    const std::int32_t table = SelectedTable();
    // A table number of zero or less, including no selection, changes nothing.
    if (table <= 0)
        return;
    // Repaint is called before and after LoadTable, as in Reset, around the change to the element.
    Repaint();
    element_.LoadTable(table);
    Repaint();
    Changed();
}

LRESULT TMessagePage::EvTagChosen(WPARAM, LPARAM)
{
    Changed();
    return 0;
}

LRESULT TMessagePage::EvTablesChanged(WPARAM, LPARAM)
{
    // The list is refilled, keeping the current selection when its table is still listed.
    FillTableList(SelectedTable());
    return 0;
}

int TMessagePage::Apply(TNotify& notify)
{
    // The tag is set on the element before the base Apply runs.
    element_.SetTagId(static_cast<std::uint16_t>(tag_));
    if (canvas_)
        canvas_->SetPageModified();
    const int result = TTextStylePage::Apply(notify);
    // What was applied stays: a Cancel after it puts back this, not what
    // the sheet opened with.
    if (result == PSNRET_NOERROR) {
        startTable_ = element_.GetTable();
        startTag_ = element_.GetTag();
        startPlace_ = element_.GetRect();
    }
    return result;
}

void TMessagePage::Reset(TNotify& notify)
{
    Repaint();
    element_.LoadTable(startTable_);
    element_.SetTagId(startTag_);
    Repaint();
    TTextStylePage::Reset(notify);
    // A turn kept on the screen may have moved the element; Cancel leaves it
    // where it stood.
    const TSize back(startPlace_.left - element_.left, startPlace_.bottom - element_.bottom);
    if (back != TSize()) {
        Repaint();
        element_.MoveBy(back);
        Repaint();
    }
}

// --- EditMsgElemDlg -------------------------------------------------------------

EditMsgElemDlg::EditMsgElemDlg(TMDIClient* client, MessageElem& element, ActivePageEditor* canvas, TModule* module)
    : TDynFillSheet(client, (RegisterMessageSheetTemplates(), Str(kStrMessageDisplayCaption)), kMessageSheetIcon,
                    IDD_MESSAGE_PAGE, element, canvas, module, PSH_HASHELP),
      page_(new TMessagePage(this, element, canvas)),
      position_(new TPositionPage(this, element.GetDynPosition(), element.GetAnchorPoint()))
{
}

void RegisterMessageDisplayDialog()
{
    // The sheet opens only when SheetClient yields a client. The element is cast to MessageElem,
    // so this kind must be registered only for message elements.
    RegisterElementSheet(MessageElem::kSheetKind, [](SizeRect& element, TWindow* parent) {
        ActivePageEditor* editor = GetActivePageEditor();
        if (TMDIClient* client = SheetClient(parent, editor))
            (new EditMsgElemDlg(client, static_cast<MessageElem&>(element), editor))->Create();
    });
}
