#include "plintvlr/tables/ui/dualwin.h"

#include "plintvlr/shell/controls/spin_num_edit.h"
#include "plintvlr/shell/controls/value_edit.h"
#include "plintvlr/tables/message_table_values.h"
#include "platform/base/prompt.h"
#include "platform/ui/controls/combo_box.h"
#include "platform/ui/controls/edit.h"
#include "platform/ui/controls/list_box.h"
#include "platform/ui/controls/scroll_bar.h"
#include "platform/ui/dialog.h"
#include "platform/ui/messages.h"
#include "platform/ui/styles.h"
#include "platform/ui/window_api.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int kValueEditLimit = 15;
constexpr int kTextEditLimit = kMostMessageTextChars + 1;
// The window shows this many rows.
constexpr int kShownRows = 11;
// Room above and below the rows of a list.
constexpr int kListMargin = 6;
constexpr int kDigitalTypeIndex = 5;
// Above and below the lines of a text edit of more than one line.
constexpr int kTextEditMargins = 4;

// The height of a text edit of `lines` lines over rows `rowHeight` high: one
// line covers its row exactly; each further line takes a row more, and the
// edit's margins come with them.
int TextEditHeight(int lines, int rowHeight)
{
    return lines <= 1 ? rowHeight : lines * rowHeight + kTextEditMargins;
}

int LinesOf(const std::string& text)
{
    return 1 + static_cast<int>(std::count(text.begin(), text.end(), '\n'));
}
// To the window itself, after a click on a list has been handled: wParam the
// list's id, lParam the row selected before the click.
constexpr UINT kClickHandledMessage = 1356;

std::string Cut(std::string text)
{
    if (text.size() > static_cast<std::size_t>(kMostMessageTextChars))
        text.resize(kMostMessageTextChars);
    return text;
}

}  // namespace

const TResponseTable TDualwin::Responses{&TWindow::Responses, {
    OnNotify<&TDualwin::EvValueClick>(IDC_ROW_VALUES, LBN_SELCHANGE),
    OnNotify<&TDualwin::EvTextClick>(IDC_ROW_TEXTS, LBN_SELCHANGE),
    OnNotify<&TDualwin::EvValueEditKillFocus>(IDC_ROW_VALUE_EDIT, EN_KILLFOCUS),
    OnNotify<&TDualwin::EvTextEditKillFocus>(IDC_ROW_TEXT_EDIT, EN_KILLFOCUS),
    OnNotify<&TDualwin::EvTextEditUpdate>(IDC_ROW_TEXT_EDIT, EN_UPDATE),
    OnMessage<&TDualwin::EvVScroll>(WM_VSCROLL),
    OnMessage<&TDualwin::EvNextDlgCtl>(WM_NEXTDLGCTL),
    OnMessage<&TDualwin::EvClose>(WM_CLOSE),
    OnMessage<&TDualwin::EvClickHandled>(kClickHandledMessage),
    OnMessage<&TDualwin::EvSetFocus>(WM_SETFOCUS),
}};

TDualwin::TDualwin(TWindow* editor, TComboBox* textChooser, TComboBox* typeBox, TSpinNumEdit* decimals)
    : TWindow(editor),
      editor_(editor),
      texts_(new TListBox(this, IDC_ROW_TEXTS, 0, 0, 0, 0)),
      values_(new TListBox(this, IDC_ROW_VALUES, 0, 0, 0, 0)),
      chooser_(textChooser),
      typeBox_(typeBox),
      decimals_(decimals),
      nextTemporary_(kFirstTemporaryTextNumber)
{
    Attr.Id = IDC_ROW_WINDOW;
    // A tab stop of the editor: Tab reaches the rows as any other field,
    // and the focus goes on into the value column (EvSetFocus).
    Attr.Style = WS_CHILD | WS_VISIBLE | WS_TABSTOP;
    for (TListBox* list : {texts_, values_})
        list->Attr.Style = WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP | LBS_NOTIFY | LBS_NOINTEGRALHEIGHT;
    scroll_ = new TScrollBar(this, IDC_ROW_SCROLL, 0, 0, 0, 0, false);
    scroll_->Attr.Style &= ~WS_TABSTOP;
}

TDualwin::~TDualwin() = default;

void TDualwin::SetupWindow()
{
    TWindow::SetupWindow();
    scroll_->SetRange(rangeMin_, rangeMax_);
    scroll_->SetPosition(rangeMin_);
}

int TDualwin::GetItemHeight() const
{
    const int h = texts_->IsWindow() ? texts_->GetItemHeight(0) : 0;
    return h > 0 ? h : 16;
}

int TDualwin::HeightForRows(int rows) const
{
    return rows * GetItemHeight() + kListMargin;
}

void TDualwin::Layout(int valueWidth, int width, int height)
{
    valueWidth_ = valueWidth;
    const int bar = GetSystemMetrics(SM_CXVSCROLL);
    listHeight_ = std::max(listHeight_, height - 4);
    const int shown = HeightForRows(kShownRows);
    MoveWindow(Attr.X, Attr.Y, width + bar, shown, true);
    values_->MoveWindow(0, -position_ * GetItemHeight(), valueWidth, listHeight_);
    texts_->MoveWindow(valueWidth, -position_ * GetItemHeight(), width - valueWidth, listHeight_);
    scroll_->MoveWindow(width, 0, bar, shown);
}

void TDualwin::GetScrollRange(int& min, int& max) const
{
    min = rangeMin_;
    max = rangeMax_;
}

bool TDualwin::IsDigital() const
{
    return typeBox_ && typeBox_->GetSelIndex() == kDigitalTypeIndex;
}

void TDualwin::SelectBoth(int row)
{
    values_->SetSelIndex(row);
    texts_->SetSelIndex(row);
}

int TDualwin::VisibleRows() const
{
    return GetClientRect().Height() / GetItemHeight();
}

TRect TDualwin::RowRect(const TListBox& list, int row) const
{
    // Where the list itself draws the row, so an edit over it covers it
    // exactly whatever the list's frame and the rows' height.
    TRect item;
    const TPoint origin = ScreenToClient(list.GetWindowRect().TopLeft());
    if (list.GetItemRect(row, item) <= 0) {
        const int h = GetItemHeight();
        item = TRect(0, row * h, list.GetWindowRect().Width(), (row + 1) * h);
    }
    // The whole width inside the list's frame, however short the text.
    item.right = std::max(item.right, list.GetWindowRect().Width() - item.left);
    return item.Offset(origin.x, origin.y);
}

// ---------------------------------------------------------------- selection

void TDualwin::EvValueClick()
{
    const int row = values_->GetSelIndex();
    if (row < 0)
        return;
    editor_->SendMessage(kRowSelectedMessage, static_cast<WPARAM>(row));
    texts_->SetSelIndex(row);
    if (!IsDigital())
        OpenValueEdit(row);
}

void TDualwin::EvTextClick()
{
    const int row = texts_->GetSelIndex();
    if (row < 0)
        return;
    editor_->SendMessage(kRowSelectedMessage, static_cast<WPARAM>(row));
    values_->SetSelIndex(row);
    OpenTextEdit(row);
}

void TDualwin::ShowRow(int row)
{
    if (row < 0 || row >= values_->GetCount())
        return;
    SelectBoth(row);
    ScrollIntoView(row);
}

void TDualwin::ScrollIntoView(int row)
{
    const int shown = VisibleRows();
    if (row - position_ >= shown)
        ScrollTo(row - shown + 1);
    else if (row < position_)
        ScrollTo(row);
}

void TDualwin::ClearSelection()
{
    values_->SetSelIndex(-1);
    texts_->SetSelIndex(-1);
    editor_->SendMessage(kSelectionClearedMessage);
}

// ---------------------------------------------------------------- in-place edits

void TDualwin::OpenValueEdit(int row)
{
    if (!valueEdit_) {
        valueEdit_ = new ValueEdit(this, IDC_ROW_VALUE_EDIT, "", 0, 0, 10, 10, kValueEditLimit, true);
        valueEdit_->Attr.Style &= ~(WS_BORDER | WS_VSCROLL | WS_HSCROLL);
        valueEdit_->SetExtraChar('\t');
        valueEdit_->SetClampWhileTyping(true);
        valueEdit_->Create();
        valueEdit_->LimitText(kValueEditLimit);
    }
    const int type = typeBox_ ? typeBox_->GetSelIndex() : -1;
    if (type >= 0 && type < static_cast<int>(MessageTableTypes().size())) {
        const int places = decimals_ ? std::clamp(decimals_->GetWindowText().empty() ? 0 : std::atoi(
                                                      decimals_->GetWindowText().c_str()), 0, 5)
                                     : 0;
        const long double scale = std::pow(10.0L, places);
        const TMessageTableType& t = MessageTableTypes()[type];
        valueEdit_->SetLimits(places, true, t.minimum / scale, t.maximum / scale);
    }
    const std::string text = values_->GetString(row);
    valueEdit_->SetWindowText(text.c_str());
    valueEdit_->SetSelection(static_cast<int>(text.size()), static_cast<int>(text.size()));
    PlaceValueEdit(row);
    valueEdit_->ShowWindow(SW_SHOW);
    valueEdit_->SetFocus();
    valueEdit_->BringWindowToTop();
}

void TDualwin::PlaceValueEdit(int row)
{
    ScrollIntoView(row);
    const TRect r = RowRect(*values_, row);
    valueEdit_->MoveWindow(r.left, r.top, std::max(r.Width(), 8), r.Height(), true);
}

void TDualwin::OpenTextEdit(int row)
{
    if (!textEdit_) {
        textEdit_ = new TEdit(this, IDC_ROW_TEXT_EDIT, "", 0, 0, 10, 10, kTextEditLimit, true);
        // Without a frame: the edit stands in its row, as high as the row.
        textEdit_->Attr.Style |= ES_WANTRETURN | ES_AUTOHSCROLL | ES_AUTOVSCROLL;
        textEdit_->Attr.Style &= ~(WS_BORDER | WS_VSCROLL | WS_HSCROLL);
        textEdit_->Create();
        textEdit_->LimitText(kTextEditLimit);
    }
    const std::string text = texts_->GetString(row);
    textEdit_->SetWindowText(text.c_str());
    textEdit_->SetSelection(static_cast<int>(text.size()), static_cast<int>(text.size()));
    PlaceTextEdit(row);
    textEdit_->ShowWindow(SW_SHOW);
    textEdit_->SetFocus();
    textEdit_->BringWindowToTop();
}

void TDualwin::PlaceTextEdit(int row)
{
    const int h = GetItemHeight();
    const std::string text = textEdit_->GetWindowText();
    const int height = TextEditHeight(LinesOf(text), h);
    const int windowHeight = GetClientRect().Height();
    int top = RowRect(*texts_, row).top;
    if (top + height > windowHeight) {
        if (height < 2 * h) {
            ScrollTo(row - VisibleRows() + 1);
            top = RowRect(*texts_, row).top;
        } else {
            top = windowHeight - height;
        }
    } else if (top < 0 && height < windowHeight) {
        ScrollTo(row);
        top = RowRect(*texts_, row).top;
    }
    const TRect r = RowRect(*texts_, row);
    textEdit_->MoveWindow(r.left, top, std::max(r.Width(), 8), height, true);
    // The edit scrolled to the caret's new line while it was a line short;
    // now that it holds every line, they are shown from the first: the
    // caret goes to the start and back.
    int start = 0;
    int end = 0;
    textEdit_->GetSelection(start, end);
    textEdit_->SetSelection(0, 0);
    textEdit_->SetSelection(start, end);
    if (height != textEditHeight_)
        Invalidate();
    textEditHeight_ = height;
}

void TDualwin::EvTextEditUpdate()
{
    if (!textEdit_ || !textEdit_->IsWindowVisible())
        return;
    const std::string text = Cut(textEdit_->GetWindowText());
    const int row = texts_->GetSelIndex();
    // The cell is as high as the lines it holds, whether a line break came
    // at the end, in the middle or with a paste, or went.
    if (row >= 0 && TextEditHeight(LinesOf(text), GetItemHeight()) != textEditHeight_)
        PlaceTextEdit(row);
}

void TDualwin::CommitValueEdit()
{
    if (!valueEdit_ || !valueEdit_->IsWindowVisible() || committing_)
        return;
    committing_ = true;
    // A value put in past the typing (pasted) is brought within the type's
    // range here, as typing would have, so the row shows what is stored.
    if (!StripBlanks(Cut(valueEdit_->GetWindowText())).empty() && valueEdit_->Validate())
        MessageBeep(MB_ICONEXCLAMATION);
    const std::string typed = StripBlanks(Cut(valueEdit_->GetWindowText()));
    const int s = values_->GetSelIndex();
    if (typed.empty()) {
        // No value typed is no value: the row stays where it is, empty, and
        // is not stored, rather than becoming a 0 nobody typed.
        if (s >= 0) {
            values_->DeleteString(s);
            values_->InsertString("", s);
            values_->SetSelIndex(s);
        }
        HideEdit(*valueEdit_, *values_);
        committing_ = false;
        return;
    }
    const long double v = ReadValueText(typed);
    const std::string text = FormatFixed(v, valueEdit_->GetDecimals());
    if (s >= 0) {
        values_->DeleteString(s);
        // Before the first row of an equal or greater value; rows without a
        // value have no place in the order.
        const int count = values_->GetCount();
        int k = -1;
        int afterLast = 0;
        for (int i = 0; i < count && k < 0; ++i) {
            const std::string row = StripBlanks(values_->GetString(i));
            if (row.empty())
                continue;
            if (ReadValueText(row) >= v)
                k = i;
            afterLast = i + 1;
        }
        if (k < 0)
            k = afterLast;
        values_->InsertString(text.c_str(), k);
        if (k != s) {
            const std::string moved = texts_->GetString(s);
            const std::uintptr_t data = texts_->GetItemData(s);
            texts_->DeleteString(s);
            texts_->InsertString(moved.c_str(), k);
            texts_->SetItemData(k, data);
            texts_->SetSelIndex(k);
        }
        values_->SetSelIndex(k);
    }
    HideEdit(*valueEdit_, *values_);
    committing_ = false;
}

void TDualwin::CommitTextEdit()
{
    if (!textEdit_ || !textEdit_->IsWindowVisible() || committing_)
        return;
    committing_ = true;
    const std::string text = Cut(textEdit_->GetWindowText());
    const int row = texts_->GetSelIndex();
    // A text passed through unchanged (by Tab, say) keeps its number and
    // its entry flag: only a changed text is a new choice.
    if (row < 0 || texts_->GetString(row) == text) {
        HideEdit(*textEdit_, *texts_);
        committing_ = false;
        return;
    }
    int entry = chooser_ ? chooser_->FindExactString(text.c_str(), -1) : -1;
    // The chooser's search ignores letter case; a message text does not.
    if (entry >= 0 && chooser_->GetString(entry) != text) {
        entry = -1;
        for (int i = 0; i < chooser_->GetCount(); ++i)
            if (chooser_->GetString(i) == text) {
                entry = i;
                break;
            }
    }
    std::int32_t number = 0;
    if (entry >= 0) {
        number = static_cast<std::int32_t>(chooser_->GetItemData(entry));
    } else {
        number = nextTemporary_++;
        if (chooser_) {
            const int added = chooser_->AddString(text.c_str());
            chooser_->SetItemData(added, static_cast<std::uintptr_t>(number));
        }
    }
    texts_->DeleteString(row);
    texts_->InsertString(text.c_str(), row);
    texts_->SetItemData(row, RowItemData(number, 0));
    texts_->SetSelIndex(row);
    HideEdit(*textEdit_, *texts_);
    committing_ = false;
}

void TDualwin::CommitEdits()
{
    CommitValueEdit();
    CommitTextEdit();
}

void TDualwin::EvValueEditKillFocus()
{
    CommitValueEdit();
}

void TDualwin::EvTextEditKillFocus()
{
    CommitTextEdit();
}

// ---------------------------------------------------------------- Tab and Shift+Tab

void TDualwin::HideEdit(TWindow& edit, TListBox& list)
{
    // An edit hidden with the focus would hand it on to the dialog's first
    // field, which then takes what was typed for the rows: the row's list
    // keeps it instead, until the next edit opens.
    if (GetFocus() == edit.GetHandle())
        list.SetFocus();
    edit.ShowWindow(SW_HIDE);
}

void TDualwin::DropEdits()
{
    // What was typed goes: the row keeps its text, the focus its list.
    committing_ = true;
    if (valueEdit_ && valueEdit_->IsWindowVisible())
        HideEdit(*valueEdit_, *values_);
    if (textEdit_ && textEdit_->IsWindowVisible())
        HideEdit(*textEdit_, *texts_);
    committing_ = false;
    DropBlankRows();
}

void TDualwin::DropBlankRows()
{
    // A row New Entry added and nothing was put into goes with the edit
    // that was begun: it would never be stored, and the editor's Escape
    // after this one closes it with nothing left unsaid.
    const int selected = values_->GetSelIndex();
    bool dropped = false;
    bool selectedDropped = false;
    for (int i = std::min(values_->GetCount(), texts_->GetCount()) - 1; i >= 0; --i) {
        if (IsDigital() || !IsBlankValue(values_->GetString(i)) || !texts_->GetString(i).empty())
            continue;
        values_->DeleteString(i);
        texts_->DeleteString(i);
        dropped = true;
        selectedDropped = selectedDropped || i == selected;
    }
    if (!dropped)
        return;
    SetRowCount(values_->GetCount());
    if (selectedDropped)
        ClearSelection();
}

void TDualwin::EvSetFocus(HWND)
{
    // The rows are reached with Tab as one field: the value column takes
    // the focus, where the arrows walk the rows.
    if (values_->IsWindow())
        values_->SetFocus();
}

void TDualwin::EditRow(int row)
{
    // As if the row's value had been clicked; a Digital row's value takes
    // no typing, so its text is edited instead.
    SelectBoth(row);
    EvValueClick();
    if (IsDigital())
        OpenTextEdit(row);
}

LRESULT TDualwin::EvClickHandled(WPARAM id, LPARAM before)
{
    // A click on the row already selected changes no selection, so the list
    // tells nothing: the row is edited all the same.
    TListBox* list = static_cast<int>(id) == IDC_ROW_VALUES ? values_ : texts_;
    const int row = list->GetSelIndex();
    const bool editing = (valueEdit_ && valueEdit_->IsWindowVisible()) || (textEdit_ && textEdit_->IsWindowVisible());
    if (row < 0 || row != static_cast<int>(before) || editing)
        return 0;
    if (list == values_)
        EvValueClick();
    else
        EvTextClick();
    return 0;
}

bool TDualwin::PreProcessMsg(MSG& msg)
{
    if (msg.message == WM_LBUTTONDOWN) {
        for (TListBox* list : {values_, texts_}) {
            if (list->IsWindow() && msg.hwnd == list->GetHandle())
                PostMessage(kClickHandledMessage, static_cast<WPARAM>(list->GetId()), list->GetSelIndex());
        }
    }
    // Escape ends the row's edit, not the editor.
    if ((msg.message == WM_KEYDOWN || msg.message == WM_CHAR) && msg.wParam == VK_ESCAPE) {
        const bool inEdit = (valueEdit_ && msg.hwnd == valueEdit_->GetHandle()) ||
                            (textEdit_ && msg.hwnd == textEdit_->GetHandle());
        if (inEdit) {
            if (msg.message == WM_KEYDOWN)
                DropEdits();
            return true;
        }
    }
    // Tab belongs to the rows while an in-place edit is open, ahead of the
    // dialog's own keyboard navigation.
    if (msg.message == WM_KEYDOWN && msg.wParam == VK_TAB) {
        const bool inEdit = (valueEdit_ && msg.hwnd == valueEdit_->GetHandle()) ||
                            (textEdit_ && msg.hwnd == textEdit_->GetHandle());
        if (inEdit) {
            MoveByTab(GetKeyState(VK_SHIFT) < 0);
            return true;
        }
    }
    if (msg.message == WM_CHAR && msg.wParam == '\t') {
        const bool inEdit = (valueEdit_ && msg.hwnd == valueEdit_->GetHandle()) ||
                            (textEdit_ && msg.hwnd == textEdit_->GetHandle());
        if (inEdit)
            return true;
    }
    return TWindow::PreProcessMsg(msg);
}

LRESULT TDualwin::EvNextDlgCtl(WPARAM previous, LPARAM)
{
    MoveByTab(previous != 0);
    return 0;
}

void TDualwin::MoveByTab(bool back)
{
    StepByTab(back);
    // A field reached with Tab shows its text selected, so what is typed
    // replaces it, as in any other field; a click puts the caret at its end.
    for (TEdit* edit : {static_cast<TEdit*>(valueEdit_), textEdit_}) {
        if (edit && edit->IsWindowVisible() && edit->GetHandle() == GetFocus())
            edit->SetSelection(0, -1);
    }
}

void TDualwin::StepByTab(bool back)
{
    const bool valueOpen = valueEdit_ && valueEdit_->IsWindowVisible();
    const bool textOpen = textEdit_ && textEdit_->IsWindowVisible();
    const int count = values_->GetCount();
    if (valueOpen) {
        const int before = values_->GetSelIndex();
        if (back) {
            if (before <= 0)
                return;
            CommitValueEdit();
            SelectBoth(before - 1);
            EvTextClick();
        } else if (before == count - 1 && StripBlanks(Cut(valueEdit_->GetWindowText())).empty() &&
                   texts_->GetString(before).empty()) {
            // A blank last row is no row yet: Tab goes on out of the rows.
            LeaveRows();
        } else {
            CommitValueEdit();
            texts_->SetSelIndex(values_->GetSelIndex());
            EvTextClick();
        }
    } else if (textOpen) {
        const int row = texts_->GetSelIndex();
        if (!back && row + 1 >= texts_->GetCount()) {
            // The last row adds the next one, unless it is blank itself or
            // the table has no room for another: then Tab leaves the rows.
            const bool blank = IsBlankValue(values_->GetString(row)) && Cut(textEdit_->GetWindowText()).empty();
            if (blank || (IsDigital() && texts_->GetCount() >= kDigitalRows)) {
                LeaveRows();
                return;
            }
        }
        CommitTextEdit();
        if (back) {
            values_->SetSelIndex(row);
            EvValueClick();
        } else if (row + 1 < texts_->GetCount()) {
            EditRow(row + 1);
        } else {
            NewEntry();
        }
    }
}

void TDualwin::LeaveRows()
{
    CommitEdits();
    DropBlankRows();
    auto* editor = dynamic_cast<TDialog*>(editor_);
    if (TWindow* next = editor ? editor->NextTabItem(this, false) : nullptr)
        editor->FocusControl(next);
}

// ---------------------------------------------------------------- rows

void TDualwin::NewEntry()
{
    CommitEdits();
    const int n = values_->GetCount();
    // A Digital table has no room past its four rows; a row added before
    // that shows its fixed value, which the engineer cannot type and
    // without which the row would not be stored.
    if (IsDigital() && n >= kDigitalRows) {
        MessageBeep(MB_OK);
        return;
    }
    SetRowCount(n + 1);
    values_->InsertString(IsDigital() ? DigitalValueTexts()[static_cast<std::size_t>(n)] : "", n);
    texts_->InsertString("", n);
    texts_->SetItemData(n, 0);
    EditRow(n);
}

int TDualwin::RemoveSelected()
{
    const int s = values_->GetSelIndex();
    const int t = texts_->GetSelIndex();
    if (s != t || s < 0)
        return std::max(s, t);
    CommitEdits();
    values_->DeleteString(s);
    texts_->DeleteString(s);
    const int left = values_->GetCount();
    SetRowCount(left);
    // The row that takes the removed one's place is selected as a click
    // selects it, so the editor shows its text, not the removed one's.
    const int next = s < left ? s : s - 1;
    if (next >= 0) {
        SelectBoth(next);
        editor_->SendMessage(kRowSelectedMessage, static_cast<WPARAM>(next));
    } else {
        ClearSelection();
    }
    return std::max(left, texts_->GetCount());
}

void TDualwin::SetRowCount(int rows)
{
    const int h = GetItemHeight();
    const int needed = rows * h + kListMargin;
    if (listHeight_ < needed) {
        listHeight_ = needed;
        values_->MoveWindow(0, -position_ * h, values_->GetWindowRect().Width(), listHeight_);
        texts_->MoveWindow(valueWidth_, -position_ * h, texts_->GetWindowRect().Width(), listHeight_);
    }
    const int e = rows - GetClientRect().Height() / h;
    if (e >= 1) {
        rangeMin_ = 0;
        rangeMax_ = e;
    } else {
        rangeMin_ = 1;
        rangeMax_ = 2;
    }
    if (rangeMin_ == 1)
        ScrollTo(0);
    else if (position_ > rangeMax_)
        ScrollTo(rangeMax_);
    scroll_->SetRange(rangeMin_, rangeMax_);
    scroll_->SetPosition(rangeMin_ == 1 ? 1 : position_);
}

void TDualwin::ScrollTo(int position)
{
    position = std::max(position, 0);
    if (position == position_)
        return;
    const int dy = (position_ - position) * GetItemHeight();
    position_ = position;
    // The lists and an open edit are child windows: they move, whole rows.
    for (TWindow* child : {static_cast<TWindow*>(values_), static_cast<TWindow*>(texts_),
                           static_cast<TWindow*>(valueEdit_), static_cast<TWindow*>(textEdit_)}) {
        if (!child || !child->IsWindow())
            continue;
        const TRect r = child->GetWindowRect();
        const TPoint at = ScreenToClient(TPoint(r.left, r.top));
        child->MoveWindow(at.x, at.y + dy, r.Width(), r.Height(), true);
    }
    if (rangeMin_ == 0)
        scroll_->SetPosition(position_);
}

void TDualwin::EvVScroll(UINT code, UINT position, HWND)
{
    if (rangeMin_ == 1)
        return;
    switch (code) {
    case SB_LINEUP:
    case SB_PAGEUP:
        if (position_ > rangeMin_)
            ScrollTo(position_ - 1);
        break;
    case SB_LINEDOWN:
    case SB_PAGEDOWN:
        if (position_ < rangeMax_)
            ScrollTo(position_ + 1);
        break;
    case SB_THUMBPOSITION:
        ScrollTo(std::clamp(static_cast<int>(position), rangeMin_, rangeMax_));
        break;
    default:
        break;
    }
}

void TDualwin::EvClose()
{
    if ((valueEdit_ && valueEdit_->IsWindowVisible()) || (textEdit_ && textEdit_->IsWindowVisible()))
        editor_->SetFocus();
}
