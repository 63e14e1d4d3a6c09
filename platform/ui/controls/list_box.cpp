/*
 * Implements a list box on a QListWidget whose contents and selection are driven through LB_
 * messages: most public methods send one message, and DefWindowProc answers it from the widget.
 * The counter programmatic_, raised by TQuietChange around the program's own changes, keeps the
 * selection handler from sending LBN_SELCHANGE for them, so only the user's changes notify, and
 * only with LBS_NOTIFY. StyleChanged maps the window style onto selection mode, scroll bars and
 * layout, and WidgetCreated installs an owner-draw or tab-stop delegate that later messages
 * consult. Each item keeps its item data in kItemDataRole.
 */
#include "platform/ui/controls/list_box.h"

#include "platform/ui/controls/item_list.h"
#include "platform/ui/dialog.h"
#include "platform/ui/qt_text.h"
#include "platform/ui/window_api.h"
#include "platform/ui/window_bridge.h"

#include <QInputEvent>
#include <QListWidget>
#include <QScrollBar>

#include <algorithm>

namespace {

// Counts a change the program makes, so that it sends no notification.
// Shift with a click selects from the anchor to the item and drops the rest,
// unless Ctrl is held too. A list of one selection is never emptied by the
// user: a click below the last item, or Ctrl with a click or Space on the
// selected one, leaves the selection where it is, so that no notification
// tells the parent of a selection nobody made.
class ListWidget : public QListWidget {
public:
    using QListWidget::QListWidget;

protected:
    QItemSelectionModel::SelectionFlags selectionCommand(const QModelIndex& index, const QEvent* event) const override
    {
        QItemSelectionModel::SelectionFlags flags = QListWidget::selectionCommand(index, event);
        if (selectionMode() == SingleSelection) {
            if (!index.isValid())
                return QItemSelectionModel::NoUpdate;
            // Turning a deselect or toggle into ClearAndSelect of the same row means Ctrl with a
            // click or Space on the selected item reselects it, and on another item simply moves
            // the selection there.
            if (flags & (QItemSelectionModel::Deselect | QItemSelectionModel::Toggle))
                return QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows;
            return flags;
        }
        if (selectionMode() == ExtendedSelection && event &&
            (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::KeyPress)) {
            // Both event types checked above are input events, so the static cast reaches their
            // modifiers.
            const Qt::KeyboardModifiers mods = static_cast<const QInputEvent*>(event)->modifiers();
            if ((mods & Qt::ShiftModifier) && !(mods & Qt::ControlModifier))
                flags = QItemSelectionModel::Clear | QItemSelectionModel::SelectCurrent | QItemSelectionModel::Rows;
        }
        return flags;
    }
};

}  // namespace

TListBox::TListBox(TWindow* parent, int id, int x, int y, int w, int h, TModule* module)
    : TControl(parent, id, nullptr, x, y, w, h, module)
{
    // A list made in code gets LBS_STANDARD; one made from a resource keeps its template style.
    Attr.Style |= LBS_STANDARD;
}

TListBox::TListBox(TWindow* parent, int resourceId, TModule* module) : TControl(parent, resourceId, module)
{
}

QWidget* TListBox::CreateWidget(QWidget* parent)
{
    list_ = new ListWidget(parent);
    // Uniform sizes let Qt lay out rows from one measurement, which a variable-height owner-drawn
    // list cannot use since each item is measured.
    list_->setUniformItemSizes(!(Attr.Style & LBS_OWNERDRAWVARIABLE));
    QObject::connect(list_, &QListWidget::itemSelectionChanged, SignalContext(), [this] {
        if (!programmatic_ && (Attr.Style & LBS_NOTIFY))
            NotifyParent(LBN_SELCHANGE);
    });
    QObject::connect(list_, &QListWidget::itemDoubleClicked, SignalContext(), [this] {
        // Double-clicks notify whenever LBS_NOTIFY is set; programmatic_ does not hold them back.
        if (Attr.Style & LBS_NOTIFY)
            NotifyParent(LBN_DBLCLK);
    });
    ApplyFocusPolicy(list_);
    return list_;
}

void TListBox::WidgetCreated()
{
    TWindowBridge::AddEventSource(*this, list_->viewport());
    if (OwnerDrawn()) {
        ownerDraw_ = new TOwnerDrawDelegate(GetHandle(), ODT_LISTBOX, Attr.Style & LBS_OWNERDRAWVARIABLE, list_);
        list_->setItemDelegate(ownerDraw_);
        // A fixed item height is asked for once, as the list is made.
        if (Attr.Style & LBS_OWNERDRAWFIXED)
            ownerDraw_->SetItemHeight(ownerDraw_->Measure(0, 0));
    } else if (Attr.Style & LBS_USETABSTOPS) {
        tabStops_ = new TTabStopDelegate(list_);
        list_->setItemDelegate(tabStops_);
        // Starts the list with the default stops: a count of zero makes the LB_SETTABSTOPS
        // handling put a stop every 32 dialog units.
        SetTabStops(0, nullptr);
    }
}

void TListBox::WidgetReleased()
{
    // The delegates were created with the list as their parent, so all three pointers are dropped
    // with it, and DefWindowProc falls back to TControl while list_ is null.
    list_ = nullptr;
    ownerDraw_ = nullptr;
    tabStops_ = nullptr;
}

void TListBox::StyleChanged(DWORD oldStyle)
{
    TControl::StyleChanged(oldStyle);
    if (!list_)
        return;
    // LBS_NOSEL wins over LBS_EXTENDEDSEL, which wins over LBS_MULTIPLESEL; with none of them the
    // list has a single selection.
    list_->setSelectionMode((Attr.Style & LBS_NOSEL)            ? QAbstractItemView::NoSelection
                            : (Attr.Style & LBS_EXTENDEDSEL)    ? QAbstractItemView::ExtendedSelection
                            : (Attr.Style & LBS_MULTIPLESEL)    ? QAbstractItemView::MultiSelection
                                                                : QAbstractItemView::SingleSelection);
    // A vertical bar appears only with WS_VSCROLL, and LBS_DISABLENOSCROLL keeps it shown even
    // when every item fits.
    list_->setVerticalScrollBarPolicy((Attr.Style & WS_VSCROLL) ? ((Attr.Style & LBS_DISABLENOSCROLL)
                                                                       ? Qt::ScrollBarAlwaysOn
                                                                       : Qt::ScrollBarAsNeeded)
                                                                : Qt::ScrollBarAlwaysOff);
    list_->setHorizontalScrollBarPolicy((Attr.Style & WS_HSCROLL) ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    list_->setFrameStyle((Attr.Style & WS_BORDER) ? (QFrame::StyledPanel | QFrame::Sunken) : QFrame::NoFrame);
    // A multi-column list flows top to bottom and wraps into new columns, so it scrolls
    // horizontally as needed whatever WS_HSCROLL says.
    if (Attr.Style & LBS_MULTICOLUMN) {
        list_->setFlow(QListView::TopToBottom);
        list_->setWrapping(true);
        list_->setResizeMode(QListView::Adjust);
        list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    }
}

int TListBox::DialogUnitsToPixels(int x) const
{
    if (auto* dialog = dynamic_cast<const TDialog*>(GetParentO()))
        return dialog->GetDialogUnits().XToPixels(x);
    // Outside a dialog the system base units are used: the low word of GetDialogBaseUnits spans 4
    // horizontal dialog units, so with a base of 8 pixels 32 units give MulDiv(32, 8, 4) = 64
    // pixels.
    return MulDiv(x, LOWORD(static_cast<std::uintptr_t>(GetDialogBaseUnits())), 4);
}

// ---------------------------------------------------------------- members (through the messages)

const TListBox::TItemMessages& TListBox::ItemMessages() const
{
    // The LB_ codes for each item operation, built once and read by the member functions below
    // through the fields of TItemMessages.
    static const TItemMessages messages{LB_ADDSTRING,    LB_INSERTSTRING, LB_DELETESTRING,   LB_RESETCONTENT,
                                        LB_GETCOUNT,     LB_FINDSTRING,   LB_FINDSTRINGEXACT, LB_GETTEXTLEN,
                                        LB_GETTEXT,      LB_GETITEMDATA,  LB_SETITEMDATA,    LB_GETCURSEL,
                                        LB_SETCURSEL,    LB_SELECTSTRING};
    return messages;
}

int TListBox::AddString(const char* text)
{
    return static_cast<int>(Ask(ItemMessages().add, 0, reinterpret_cast<LPARAM>(text)));
}

int TListBox::InsertString(const char* text, int index)
{
    return static_cast<int>(Ask(ItemMessages().insert, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(text)));
}

int TListBox::DeleteString(int index)
{
    return static_cast<int>(Ask(ItemMessages().remove, static_cast<WPARAM>(index)));
}

void TListBox::ClearList()
{
    Ask(ItemMessages().reset);
}

int TListBox::GetCount() const
{
    return static_cast<int>(Ask(ItemMessages().count));
}

int TListBox::FindString(const char* prefix, int startIndex) const
{
    return static_cast<int>(Ask(ItemMessages().find, static_cast<WPARAM>(startIndex), reinterpret_cast<LPARAM>(prefix)));
}

int TListBox::FindExactString(const char* text, int startIndex) const
{
    return static_cast<int>(
        Ask(ItemMessages().findExact, static_cast<WPARAM>(startIndex), reinterpret_cast<LPARAM>(text)));
}

int TListBox::GetStringLen(int index) const
{
    return static_cast<int>(Ask(ItemMessages().textLength, static_cast<WPARAM>(index)));
}

int TListBox::GetString(char* buffer, int index) const
{
    return static_cast<int>(Ask(ItemMessages().text, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(buffer)));
}

std::string TListBox::GetString(int index) const
{
    // The buffer holds the length plus a terminator, and the copied count is clamped to 0..length:
    // a 5-character item gives a 6-byte buffer cut back to 5, and an error result gives an empty
    // string.
    const int length = GetStringLen(index);
    if (length < 0)
        return {};
    std::string text(static_cast<std::size_t>(length) + 1, '\0');
    const int copied = GetString(text.data(), index);
    text.resize(static_cast<std::size_t>(std::clamp(copied, 0, length)));
    return text;
}

std::uintptr_t TListBox::GetItemData(int index) const
{
    return static_cast<std::uintptr_t>(Ask(ItemMessages().getData, static_cast<WPARAM>(index)));
}

int TListBox::SetItemData(int index, std::uintptr_t data)
{
    return static_cast<int>(Ask(ItemMessages().setData, static_cast<WPARAM>(index), static_cast<LPARAM>(data)));
}

int TListBox::GetSelIndex() const
{
    return static_cast<int>(Ask(ItemMessages().getSel));
}

int TListBox::SetSelIndex(int index)
{
    return static_cast<int>(Ask(ItemMessages().setSel, static_cast<WPARAM>(index)));
}

int TListBox::SetSelString(const char* prefix, int startIndex)
{
    return static_cast<int>(
        Ask(ItemMessages().selectString, static_cast<WPARAM>(startIndex), reinterpret_cast<LPARAM>(prefix)));
}

int TListBox::GetSelCount() const
{
    // The multi-selection and layout queries send their messages directly; const_cast lets these
    // const methods call the non-const SendMessage.
    return static_cast<int>(const_cast<TListBox*>(this)->SendMessage(LB_GETSELCOUNT));
}

int TListBox::GetSelIndexes(int* indexes, int maxCount) const
{
    return static_cast<int>(const_cast<TListBox*>(this)->SendMessage(LB_GETSELITEMS, static_cast<WPARAM>(maxCount),
                                                                      reinterpret_cast<LPARAM>(indexes)));
}

bool TListBox::GetSel(int index) const
{
    return const_cast<TListBox*>(this)->SendMessage(LB_GETSEL, static_cast<WPARAM>(index)) > 0;
}

int TListBox::SetSel(int index, bool select)
{
    // LB_SETSEL takes the select flag in wParam and the index in lParam, the reverse of the other
    // index messages; an index of -1 selects or clears every item.
    return static_cast<int>(SendMessage(LB_SETSEL, select ? 1 : 0, index));
}

int TListBox::GetTopIndex() const
{
    return static_cast<int>(const_cast<TListBox*>(this)->SendMessage(LB_GETTOPINDEX));
}

int TListBox::SetTopIndex(int index)
{
    return static_cast<int>(SendMessage(LB_SETTOPINDEX, static_cast<WPARAM>(index)));
}

int TListBox::GetCaretIndex() const
{
    return static_cast<int>(const_cast<TListBox*>(this)->SendMessage(LB_GETCARETINDEX));
}

int TListBox::SetCaretIndex(int index, bool partialOk)
{
    return static_cast<int>(SendMessage(LB_SETCARETINDEX, static_cast<WPARAM>(index), partialOk ? 1 : 0));
}

bool TListBox::SetTabStops(int count, const int* stops)
{
    return SendMessage(LB_SETTABSTOPS, static_cast<WPARAM>(count), reinterpret_cast<LPARAM>(stops)) != 0;
}

void TListBox::SetColumnWidth(int width)
{
    SendMessage(LB_SETCOLUMNWIDTH, static_cast<WPARAM>(width));
}

int TListBox::GetItemRect(int index, TRect& rect) const
{
    return static_cast<int>(const_cast<TListBox*>(this)->SendMessage(LB_GETITEMRECT, static_cast<WPARAM>(index),
                                                                      reinterpret_cast<LPARAM>(&rect)));
}

int TListBox::GetItemHeight(int index) const
{
    return static_cast<int>(const_cast<TListBox*>(this)->SendMessage(LB_GETITEMHEIGHT, static_cast<WPARAM>(index)));
}

int TListBox::SetItemHeight(int index, int height)
{
    return static_cast<int>(SendMessage(LB_SETITEMHEIGHT, static_cast<WPARAM>(index), height));
}

// ---------------------------------------------------------------- the list itself

int TListBox::Insert(int index, const QString& text, LPARAM item)
{
    const int count = list_->count();
    // Any index outside 0..count appends, so -1 adds the item at the end.
    if (index < 0 || index > count)
        index = count;
    auto* entry = new QListWidgetItem(text);
    // An owner-drawn list without strings keeps the value it is given as the item's data.
    entry->setData(kItemDataRole, QVariant::fromValue<qulonglong>(HasStrings() ? 0 : static_cast<qulonglong>(item)));
    {
        // The insertion runs in a quiet scope, so a selection signal it raises sends no
        // LBN_SELCHANGE.
        TQuietChange quiet(programmatic_);
        list_->insertItem(index, entry);
    }
    // Variable-height owner-drawn items are measured as they are added, with their index and item
    // data, and the result, at least 1 pixel, becomes the row's size hint.
    if (ownerDraw_ && (Attr.Style & LBS_OWNERDRAWVARIABLE)) {
        const int height = ownerDraw_->Measure(index, static_cast<std::uintptr_t>(entry->data(kItemDataRole).toULongLong()));
        entry->setSizeHint(QSize(1, std::max(1, height)));
    }
    return index;
}

LRESULT TListBox::DefWindowProc(UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (!list_)
        return TControl::DefWindowProc(msg, wParam, lParam);
    const int count = list_->count();
    // wParam is read as a signed index, so (WPARAM)-1 becomes -1 and counts as invalid wherever
    // valid is checked.
    const int index = static_cast<int>(static_cast<std::intptr_t>(wParam));
    const bool valid = index >= 0 && index < count;
    auto text = [this](int i) { return list_->item(i)->text(); };
    switch (msg) {
    case LB_ADDSTRING: {
        const QString item = HasStrings() ? ItemTextArg(lParam) : QString();
        // Only a sorted list with strings inserts in order; any other list appends.
        const int at = (Attr.Style & LBS_SORT) && HasStrings() ? SortedPosition(count, text, item) : count;
        return Insert(at, item, lParam);
    }
    case LB_INSERTSTRING:
        // Only an index past the end fails: index == count and any negative index both reach
        // Insert, which appends them.
        if (index > count)
            return LB_ERR;
        return Insert(index, HasStrings() ? ItemTextArg(lParam) : QString(), lParam);
    case LB_DELETESTRING: {
        if (!valid)
            return LB_ERR;
        TQuietChange quiet(programmatic_);
        const bool wasSelected = list_->item(index)->isSelected();
        delete list_->takeItem(index);
        // A list of one selection has none after its selected item goes;
        // Qt would move the selection on to a neighbour.
        if (wasSelected && !MultiSelect())
            list_->clearSelection();
        // Answers with the items left, 4 after deleting one of 5.
        return list_->count();
    }
    case LB_RESETCONTENT: {
        TQuietChange quiet(programmatic_);
        list_->clear();
        return 0;
    }
    case LB_GETCOUNT:
        return count;
    case LB_GETTEXTLEN:
        // The length is that of FromQString's result rather than of the QString.
        return valid ? static_cast<LRESULT>(FromQString(text(index)).size()) : LB_ERR;
    case LB_GETTEXT:
        return valid ? CopyItemText(text(index), lParam) : LB_ERR;
    case LB_GETITEMDATA:
        return valid ? static_cast<LRESULT>(list_->item(index)->data(kItemDataRole).toULongLong()) : LB_ERR;
    case LB_SETITEMDATA:
        if (!valid)
            return LB_ERR;
        list_->item(index)->setData(kItemDataRole, QVariant::fromValue<qulonglong>(static_cast<qulonglong>(lParam)));
        return 0;
    case LB_FINDSTRING:
    case LB_FINDSTRINGEXACT:
    case LB_SELECTSTRING: {
        const QString find = ItemTextArg(lParam);
        const int found = msg == LB_FINDSTRINGEXACT ? FindItemExact(count, text, find, index)
                                                    : FindItemPrefix(count, text, find, index);
        // The find messages return the index or the error as is; LB_SELECTSTRING goes on to select
        // the match, which a multi-selection list refuses.
        if (msg != LB_SELECTSTRING || found < 0)
            return found;
        if (MultiSelect())
            return LB_ERR;
        // Selecting reuses the LB_SETCURSEL handling, so the match is selected quietly and
        // scrolled into view.
        return DefWindowProc(LB_SETCURSEL, static_cast<WPARAM>(found), 0);
    }
    case LB_GETCURSEL: {
        if (MultiSelect())
            return list_->currentRow();  // the item with the focus rectangle
        // A single-selection list reports its selected row, or LB_ERR when nothing is selected.
        const QList<QListWidgetItem*> selected = list_->selectedItems();
        return selected.isEmpty() ? LB_ERR : list_->row(selected.first());
    }
    case LB_SETCURSEL: {
        if (MultiSelect())
            return LB_ERR;
        TQuietChange quiet(programmatic_);
        // Any out-of-range index clears the selection and the current row; -1 is the intended way
        // to do so and returns 0, while other indexes clear too but return LB_ERR.
        if (!valid) {
            list_->clearSelection();
            list_->setCurrentRow(-1);
            return index == -1 ? 0 : LB_ERR;
        }
        // Making the row current also selects it, since the view's selection command in
        // single-selection mode yields ClearAndSelect.
        list_->setCurrentRow(index);
        list_->scrollToItem(list_->item(index));
        return index;
    }
    case LB_GETSEL:
        return valid ? (list_->item(index)->isSelected() ? 1 : 0) : LB_ERR;
    case LB_SETSEL: {
        if (!MultiSelect())
            return LB_ERR;
        const int target = static_cast<int>(lParam);
        TQuietChange quiet(programmatic_);
        if (target == -1) {
            for (int i = 0; i < count; ++i)
                list_->item(i)->setSelected(wParam != 0);
            return 0;
        }
        if (target < 0 || target >= count)
            return LB_ERR;
        list_->item(target)->setSelected(wParam != 0);
        return 0;
    }
    case LB_GETSELCOUNT:
        return MultiSelect() ? static_cast<LRESULT>(list_->selectedItems().size()) : LB_ERR;
    case LB_GETSELITEMS: {
        if (!MultiSelect())
            return LB_ERR;
        auto* out = reinterpret_cast<int*>(lParam);
        if (!out)
            return LB_ERR;
        // wParam is the caller's buffer capacity and a negative one writes nothing; with items 1,
        // 3 and 4 selected and a capacity of 2, out gets 1 and 3 and 2 is returned.
        const int max = std::max(0, index);
        int n = 0;
        for (int i = 0; i < count && n < max; ++i) {
            if (list_->item(i)->isSelected())
                out[n++] = i;
        }
        return n;
    }
    case LB_GETTOPINDEX: {
        // The top item is found by hit-testing a point just inside the viewport's top-left corner;
        // an empty list gives 0.
        const QListWidgetItem* top = list_->itemAt(2, 2);
        return top ? list_->row(top) : 0;
    }
    case LB_SETTOPINDEX:
        if (!valid)
            return LB_ERR;
        list_->scrollToItem(list_->item(index), QAbstractItemView::PositionAtTop);
        return 0;
    case LB_GETCARETINDEX:
        return list_->currentRow();
    case LB_SETCARETINDEX: {
        if (!valid)
            return LB_ERR;
        TQuietChange quiet(programmatic_);
        // In a multi-selection list moving the caret leaves the selection alone; in a
        // single-selection list it also selects the item, quietly.
        list_->setCurrentRow(index, MultiSelect() ? QItemSelectionModel::NoUpdate : QItemSelectionModel::ClearAndSelect);
        return 0;
    }
    case LB_SETTABSTOPS: {
        if (!tabStops_)
            return 0;
        const auto* stops = reinterpret_cast<const int*>(lParam);
        std::vector<int> pixels;
        // Stops are given in dialog units: none means a stop every 32 units, one means a stop
        // every that many units, more mean those exact positions with no repeat; one stop of 16
        // outside a dialog with 8-pixel base units gives a stop every 32 pixels.
        int every = DialogUnitsToPixels(32);
        if (index == 1 && stops) {
            every = DialogUnitsToPixels(stops[0]);
        } else if (index > 1 && stops) {
            for (int i = 0; i < index; ++i)
                pixels.push_back(DialogUnitsToPixels(stops[i]));
            every = 0;
        }
        tabStops_->SetTabStops(std::move(pixels), every);
        list_->viewport()->update();
        return 1;
    }
    case LB_SETCOLUMNWIDTH:
        if (Attr.Style & LBS_MULTICOLUMN) {
            // In a multi-column list wParam is the column width; the row height is the owner-draw
            // height or the font height plus 2, and both are kept at least 1.
            const int height = ownerDraw_ ? ownerDraw_->ItemHeight() : list_->fontMetrics().height() + 2;
            list_->setGridSize(QSize(std::max(1, index), std::max(1, height)));
        }
        return 0;
    case LB_GETITEMRECT: {
        auto* rect = reinterpret_cast<TRect*>(lParam);
        if (!valid || !rect)
            return LB_ERR;
        // Rectangles are given in the list widget's coordinates, shifted by the viewport's
        // position inside the frame, with exclusive right and bottom edges.
        const QRect r = list_->visualItemRect(list_->item(index)).translated(list_->viewport()->pos());
        *rect = TRect(r.left(), r.top(), r.right() + 1, r.bottom() + 1);
        return 1;
    }
    case LB_GETITEMHEIGHT:
        // The height is per item for variable owner drawing, the shared owner-draw height for
        // fixed owner drawing, otherwise the first row's drawn height, or the font height in an
        // empty list.
        if (ownerDraw_ && (Attr.Style & LBS_OWNERDRAWVARIABLE))
            return valid ? list_->item(index)->sizeHint().height() : LB_ERR;
        if (ownerDraw_)
            return ownerDraw_->ItemHeight();
        return count > 0 ? list_->visualItemRect(list_->item(0)).height() : list_->fontMetrics().height();
    case LB_SETITEMHEIGHT: {
        // Only the low word of lParam is the height, raised to at least 1; without owner drawing
        // the message changes nothing but still returns 0.
        const int height = static_cast<int>(LOWORD(static_cast<std::uintptr_t>(lParam)));
        if (ownerDraw_ && (Attr.Style & LBS_OWNERDRAWVARIABLE)) {
            if (!valid)
                return LB_ERR;
            list_->item(index)->setSizeHint(QSize(1, std::max(1, height)));
        } else if (ownerDraw_) {
            ownerDraw_->SetItemHeight(std::max(1, height));
            list_->doItemsLayout();
        }
        return 0;
    }
    case WM_SETFOCUS: {
        // The default focus handling runs first, then the parent hears LBN_SETFOCUS whether or not
        // LBS_NOTIFY is set.
        const LRESULT result = TControl::DefWindowProc(msg, wParam, lParam);
        NotifyParent(LBN_SETFOCUS);
        return result;
    }
    case WM_KILLFOCUS: {
        const LRESULT result = TControl::DefWindowProc(msg, wParam, lParam);
        NotifyParent(LBN_KILLFOCUS);
        return result;
    }
    default:
        return TControl::DefWindowProc(msg, wParam, lParam);
    }
}

UINT TListBox::DialogCode(const MSG* /*msg*/) const
{
    // Arrow keys and characters stay with the list instead of going to the dialog's navigation.
    return DLGC_WANTARROWS | DLGC_WANTCHARS;
}
