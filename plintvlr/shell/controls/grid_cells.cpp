/*
 * Provides the controls that edit and draw a grid's cells: a plain edit, a static, a combo box and
 * a 16-bit numeric edit in radix 8, 10 or 16. Each one pairs a platform control with TGridCell,
 * which keeps the cell's colours, brush, desired size and grid. The edit and combo cells offer
 * Tab, Enter, the arrows and Escape to the grid's HandleKey first. They send mouse clicks to the
 * grid in its own coordinates, and they tell the grid when they gain focus (ShowCell) and lose it
 * (CellLostFocus). DrawCell paints a value in rows that have no open control, and CellTransferData
 * reads an open control's value for committing. Numeric cells read and format their text through a
 * validator that holds Min ≤ Max and pulls typed text back into that range.
 */
#include "plintvlr/shell/controls/grid_cells.h"

#include "platform/gdi/dc.h"
#include "platform/gdi/window_dc.h"
#include "platform/ui/dialog.h"
#include "platform/ui/message_bar.h"
#include "platform/ui/window_api.h"
#include "plintvlr/base/app.h"
#include "plintvlr/base/str.h"
#include "plintvlr/shell/controls/grid.h"
#include "plintvlr/shell/controls/grid_string_ids.h"
#include "plintvlr/shell/controls/range_message.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

// ---------------------------------------------------------------- TGridCell

TGridCell::~TGridCell()
{
    // Lets the grid forget this cell before it is destroyed, so the grid does not reach a
    // destroyed cell through its pointer.
    if (grid_)
        grid_->ForgetCell(this);
}

// The background brush returned here is the one SetColors rebuilt from back_, so the control's
// background matches the colour set on the DC.
const TBrush* TGridCell::CtlColor(TDC& dc)
{
    dc.SetTextColor(text_);
    dc.SetBkColor(back_);
    return &brush_;
}

void TGridCell::SetColors(TColor text, TColor back, TColor cellBack)
{
    text_ = text;
    back_ = back;
    cellBack_ = cellBack;
    // The brush is rebuilt so that the brush CtlColor returns stays the same colour as back_.
    brush_ = TBrush(back);
}

void TGridCell::TakeDesiredSize(int w, int h)
{
    // Sizes already set are kept; only a cell whose desired size is still 0 by 0 takes the size it
    // was created with.
    if (desiredW_ == 0 && desiredH_ == 0) {
        desiredW_ = w;
        desiredH_ = h;
    }
}

bool TGridCell::Created(bool created, int w, int h)
{
    // When window creation fails, the desired size is not taken and the grid is not arranged.
    if (!created)
        return false;
    TakeDesiredSize(w, h);
    // The grid lays itself out once every cell's window exists.
    if (grid_)
        grid_->Arrange();
    return true;
}

int TGridCell::GridRowHeight(int fallback) const
{
    // Falls back to the caller's height while there is no grid or the grid has no row height yet
    // (0 or less).
    return grid_ && grid_->GetRowHeight() > 0 ? grid_->GetRowHeight() : fallback;
}

namespace {

// Ctrl+Enter, which the grid does not take, is the dialog's around the cell:
// it presses the default button, the keyboard's way from a cell to OK. So is
// an Escape after the one that ended the cell's edit: the window's Cancel.
bool IsPassedOnKey(const TrmtGrid& grid, const MSG* msg)
{
    // msg can be null, for example for a WM_GETDLGCODE sent with no message; only key-down and
    // character messages are ever passed on.
    if (!msg || (msg->message != WM_KEYDOWN && msg->message != WM_CHAR))
        return false;
    if (msg->wParam == VK_ESCAPE)
        return grid.PassesEscape();
    return msg->message == WM_KEYDOWN && msg->wParam == VK_RETURN && GetKeyState(VK_CONTROL) < 0 &&
           GetKeyState(VK_MENU) >= 0;
}

TPoint ToGrid(TWindow& cell, TrmtGrid& grid, const TPoint& point)
{
    // The point is taken from the cell's client area to the screen and then into the grid's client
    // area, because the grid's hit testing works in its own coordinates.
    return grid.ScreenToClient(cell.ClientToScreen(point));
}

}  // namespace

// A numeric edit gives its number directly. Any other control gives the data from its transfer
// buffer, or its window text when it has no transfer buffer.
TCellContent CellTransferData(TWindow& control)
{
    TCellContent content;
    if (auto* numeric = dynamic_cast<TGNumericEdit*>(&control)) {
        content.isNumber = true;
        content.number = numeric->GetValue();
        return content;
    }
    // Asking with a null buffer returns only the transfer size; 0 means the control transfers
    // nothing.
    const UINT size = control.Transfer(nullptr, tdSizeData);
    if (size == 0) {
        content.text = control.GetWindowText();
        return content;
    }
    // The control fills at most `size` characters and may leave them unended.
    std::vector<char> data(size + 1, '\0');
    control.Transfer(data.data(), tdGetData);
    content.text = data.data();
    return content;
}

// ---------------------------------------------------------------- TGEdit

const TResponseTable TGEdit::Responses{&TEdit::Responses, {
    OnMessage<&TGEdit::EvChar>(WM_CHAR),
    OnMessage<&TGEdit::EvGetDlgCode>(WM_GETDLGCODE),
    OnMessage<&TGEdit::EvKeyDown>(WM_KEYDOWN),
    OnMessage<&TGEdit::EvKeyUp>(WM_KEYUP),
    OnMessage<&TGEdit::EvKillFocus>(WM_KILLFOCUS),
    OnMessage<&TGEdit::EvSetFocus>(WM_SETFOCUS),
    OnMessage<&TGEdit::EvLButtonDown>(WM_LBUTTONDOWN),
    OnMessage<&TGEdit::EvLButtonUp>(WM_LBUTTONUP),
    OnMessage<&TGEdit::EvLButtonDblClk>(WM_LBUTTONDBLCLK),
}};

// Edit cells draw window text on the window colour.
TGEdit::TGEdit(TWindow* parent, int id, const char* text, int x, int y, int w, int h, UINT textLimit, bool multiline,
               TModule* module)
    : TEdit(parent, id, text, x, y, w, h, textLimit, multiline, module),
      TGridCell(w, h, TColor::SysWindowText, TColor::SysWindow)
{
}

// Cells built from a resource start with a 0 by 0 size, so they take their desired size when they
// are created.
TGEdit::TGEdit(TWindow* parent, int resourceId, UINT textLimit, TModule* module)
    : TEdit(parent, resourceId, textLimit, module), TGridCell(0, 0, TColor::SysWindowText, TColor::SysWindow)
{
}

bool TGEdit::Create()
{
    // The creation width and height go to TakeDesiredSize, and the grid is arranged, only if
    // creation succeeded.
    return Created(TEdit::Create(), Attr.W, Attr.H);
}

bool TGEdit::CanClose()
{
    // Inside a grid, closing goes through the grid so that the open cell is validated and
    // committed first.
    return GetGrid() ? GetGrid()->CanClose() : TEdit::CanClose();
}

bool TGEdit::PreProcessMsg(MSG& msg)
{
    // Only an Escape sent to this edit's own window is checked; the repeat count is the low word
    // of lParam.
    if (msg.message == WM_KEYDOWN && msg.wParam == VK_ESCAPE && msg.hwnd == GetHandle()) {
        if (GetGrid() && GetGrid()->HandleKey(VK_ESCAPE, LOWORD(static_cast<std::uintptr_t>(msg.lParam))))
            return true;
        // Escape in a multi-line edit of a dialog cancels the dialog, grid or no grid.
        if (IsMultiLine() && GetParentO() && dynamic_cast<TDialog*>(GetParentO())) {
            // Acts as if the Cancel button had been clicked.
            GetParentO()->SendMessage(WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
            return true;
        }
    }
    return TEdit::PreProcessMsg(msg);
}

void TGEdit::SetText(const char* text)
{
    // Trailing spaces are dropped and a null text becomes empty: "AB  " is shown as "AB".
    std::string s = text ? text : "";
    while (!s.empty() && s.back() == ' ')
        s.pop_back();
    SetWindowText(s.c_str());
}

void TGEdit::EvChar(UINT ch, UINT, UINT)
{
    // Inside a grid, Tab, Enter and Escape (27) are handled as key-down events, so their
    // characters are dropped and never reach the edit.
    if (GetGrid() && (ch == '\t' || ch == '\r' || ch == 27))
        return;
    DefaultProcessing();
    // The key's character may have destroyed the window; CheckValue is where the numeric edit
    // clamps its text as it is typed.
    if (GetGrid() && IsWindow())
        CheckValue();
}

UINT TGEdit::EvGetDlgCode(const MSG* msg)
{
    const auto code = static_cast<UINT>(DefaultProcessing());
    // Inside a grid the edit asks for every key, so Tab, Enter and the arrows reach EvKeyDown and
    // do not move focus between dialog controls. Ctrl+Enter and a passed-on Escape are left to the
    // dialog.
    return GetGrid() && !IsPassedOnKey(*GetGrid(), msg) ? code | DLGC_WANTALLKEYS : code;
}

void TGEdit::EvKeyDown(UINT key, UINT repeat, UINT)
{
    TrmtGrid* grid = GetGrid();
    if (!grid) {
        DefaultProcessing();
        return;
    }
    // Tab, Enter, Up and Down go to the grid first. A key the grid does not take falls through to
    // the edit's normal handling.
    if ((key == VK_TAB || key == VK_RETURN || key == VK_UP || key == VK_DOWN) && grid->HandleKey(key, repeat))
        return;
    // Any key except Escape counts as typing in the cell.
    if (key != VK_ESCAPE)
        grid->CellKeyTyped();
    DefaultProcessing();
    // The grid is marked modified for every key that reaches the edit, including keys that change
    // no text.
    grid->SetModified();
    if (IsWindow())
        CheckValue();
}

// Swallows the key-up events of the four keys whose key-down the grid may have taken.
void TGEdit::EvKeyUp(UINT key, UINT, UINT)
{
    if (GetGrid() && (key == VK_TAB || key == VK_RETURN || key == VK_UP || key == VK_DOWN))
        return;
    DefaultProcessing();
}

void TGEdit::EvKillFocus(HWND gaining)
{
    TrmtGrid* grid = GetGrid();
    if (!grid) {
        TEdit::EvKillFocus(gaining);
        return;
    }
    // Takes back the range text that ClampToRange put in the status line.
    if (auto* numeric = dynamic_cast<TGNumericEdit*>(this))
        WithdrawFromStatusLine(static_cast<TGNumberValidator*>(numeric->GetValidator())->RangeText());
    DefaultProcessing();
    bool commit = false;
    // A value is committed only if the user changed the text and the grid accepts the value read
    // from the control for the current column.
    if (SendMessage(EM_GETMODIFY)) {
        const TCellContent content = CellTransferData(*this);
        commit = grid->CanCommitCell(grid->GetCurrentColumn(), GetId(), content.Value());
    }
    grid->CellLostFocus(this, gaining, commit);
    // CellLostFocus can end with this window destroyed, so nothing more is done then.
    if (!IsWindow())
        return;
    // The base kill-focus handling runs only when focus goes somewhere other than a grid row's
    // window and the text is not valid.
    if (grid->FindRowByWindow(gaining) || IsValid(false))
        return;
    TEdit::EvKillFocus(gaining);
}

void TGEdit::EvSetFocus(HWND losing)
{
    if (GetGrid()) {
        // The modified flag is cleared before and after ShowCell loads the cell's text, so only
        // what the user types afterwards counts as a change.
        SendMessage(EM_SETMODIFY, 0);
        GetGrid()->ShowCell(this, losing);
        // Selecting the whole text lets the first key typed replace the shown value.
        SendMessage(EM_SETSEL, 0, -1);
        SendMessage(EM_SETMODIFY, 0);
    }
    DefaultProcessing();
}

void TGEdit::ForwardMouse(UINT msg, UINT keys, const TPoint& point)
{
    if (TrmtGrid* grid = GetGrid()) {
        // The grid handles the click first and may move to another cell. After a button-down the
        // value is checked again, because the click can end typing in this cell.
        grid->HandleMouse(keys, ToGrid(*this, *grid, point), msg, false);
        if (msg == WM_LBUTTONDOWN && IsWindow())
            CheckValue();
    }
    // The grid may have destroyed this window while handling the click.
    if (IsWindow())
        DefaultProcessing();
}

void TGEdit::DrawText(TDC& dc, const TRect& rect, const char* text, int alignment)
{
    dc.SetTextColor(GetTextColor());
    dc.SetBkColor(GetCellBkColor());
    // The whole rect is filled even when the text is empty, so an empty cell still paints its
    // background.
    dc.FillRect(rect, TBrush(GetCellBkColor()));
    if (!text || !*text)
        return;
    TRect format;
    if (IsWindow())
        const_cast<TGEdit*>(this)->SendMessage(EM_GETRECT, 0, reinterpret_cast<LPARAM>(&format));
    // The insets come from the edit's formatting rect, so text painted in a closed row lines up
    // with the text in the open edit.
    int insetX = format.left;
    int insetY = format.top;
    // With no window there is no formatting rect, and a 2-pixel inset is used instead.
    if (format == TRect()) {
        insetX = 2;
        insetY = 2;
    }
    TRect r(rect.left + insetX, rect.top + insetY + 3, rect.right - (insetX + 2), 0);
    // With rect.top 40, a row height of 20 and an inset of 1, the text box runs from 44 to 58.
    r.bottom = r.top + GridRowHeight(rect.Height()) - 6;
    dc.DrawText(text, -1, r, static_cast<UINT>(alignment) | DT_NOPREFIX | DT_SINGLELINE);
}

void TGEdit::DrawCell(TDC& dc, const TRect& rect, TCellValue value, int alignment)
{
    DrawText(dc, rect, value.Text(), alignment);
}

// ---------------------------------------------------------------- TGStatic

TGStatic::TGStatic(TWindow* parent, int id, const char* text, int x, int y, int w, int h, UINT textLimit,
                   TModule* module)
    : TStatic(parent, id, text, x, y, w, h, textLimit, module), TGridCell(w, h, TColor::SysBtnText, TColor::SysWindow)
{
}

// A static built from a resource starts with a 0 by 0 size, like the edit.
TGStatic::TGStatic(TWindow* parent, int resourceId, UINT textLimit, TModule* module)
    : TStatic(parent, resourceId, textLimit, module), TGridCell(0, 0, TColor::SysBtnText, TColor::SysWindow)
{
}

bool TGStatic::Create()
{
    return Created(TStatic::Create(), Attr.W, Attr.H);
}

void TGStatic::DrawCell(TDC& dc, const TRect& rect, TCellValue value, int alignment)
{
    dc.SetTextColor(GetTextColor());
    dc.SetBkColor(GetBkColor());
    dc.FillRect(rect, TBrush(GetBkColor()));
    const char* text = value.Text();
    if (!text || !*text)
        return;
    // The text is drawn 3 pixels in from each side of the cell.
    TRect r(rect.left + 3, rect.top + 3, rect.right - 3, rect.bottom - 3);
    UINT format = static_cast<UINT>(alignment) | DT_NOPREFIX | DT_SINGLELINE;
    // Only left-aligned statics add word breaking to the drawing flags.
    if ((Attr.Style & SS_TYPEMASK) == SS_LEFT)
        format |= DT_WORDBREAK;
    dc.DrawText(text, -1, r, format);
}

// ---------------------------------------------------------------- TGComboBox

const TResponseTable TGComboBox::Responses{&TComboBox::Responses, {
    OnMessage<&TGComboBox::EvChar>(WM_CHAR),
    OnMessage<&TGComboBox::EvGetDlgCode>(WM_GETDLGCODE),
    OnMessage<&TGComboBox::EvKeyDown>(WM_KEYDOWN),
    OnMessage<&TGComboBox::EvKeyUp>(WM_KEYUP),
    OnMessage<&TGComboBox::EvKillFocus>(WM_KILLFOCUS),
    OnMessage<&TGComboBox::EvSetFocus>(WM_SETFOCUS),
    OnMessage<&TGComboBox::EvLButtonDown>(WM_LBUTTONDOWN),
    OnMessage<&TGComboBox::EvLButtonUp>(WM_LBUTTONUP),
    OnMessage<&TGComboBox::EvLButtonDblClk>(WM_LBUTTONDBLCLK),
    OnSelfNotify<&TGComboBox::NotifyKillFocus>(CBN_KILLFOCUS),
    OnSelfNotify<&TGComboBox::NotifySetFocus>(CBN_SETFOCUS),
    OnSelfNotify<&TGComboBox::CommitSelection>(CBN_CLOSEUP),
    OnSelfNotify<&TGComboBox::DropDown>(CBN_DROPDOWN),
    OnNotify<&TGComboBox::EvEditUpdate>(kComboEditId, EN_UPDATE),
}};

TGComboBox::TGComboBox(TWindow* parent, int id, int x, int y, int w, int h, DWORD style, UINT textLimit,
                       TModule* module)
    : TComboBox(parent, id, x, y, w, h, style, textLimit, module),
      TGridCell(w, h, TColor::SysWindowText, TColor::SysWindow)
{
}

TGComboBox::TGComboBox(TWindow* parent, int resourceId, UINT textLimit, TModule* module)
    : TComboBox(parent, resourceId, textLimit, module), TGridCell(0, 0, TColor::SysWindowText, TColor::SysWindow)
{
}

bool TGComboBox::Create()
{
    return Created(TComboBox::Create(), Attr.W, Attr.H);
}

void TGComboBox::SetupWindow()
{
    // Attr.H is read before the base setup runs; the full height is this height plus the height of
    // the dropped control rect.
    const int height = Attr.H;
    TComboBox::SetupWindow();
    TRect dropped;
    GetDroppedControlRect(dropped);
    fullHeight_ = height + dropped.Height();
}

bool TGComboBox::IsGridKey(UINT key) const
{
    // Alt+Down and Alt+Up open and close the list, as in every combo box;
    // only the plain arrows move between rows, and only while it is closed.
    // Escape closes an open list; with the list closed it is the grid's.
    const bool alt = GetKeyState(VK_MENU) < 0;
    // For example, Up with the list open is not a grid key, so it moves within the list.
    return key == VK_TAB || key == VK_RETURN ||
           ((key == VK_UP || key == VK_DOWN || key == VK_ESCAPE) && !alt && !GetDroppedState());
}

bool TGComboBox::PreProcessMsg(MSG& msg)
{
    // Returning true stops the message here, so the combo never sees a key the grid has taken.
    if (GetGrid() && msg.message == WM_KEYDOWN && IsGridKey(static_cast<UINT>(msg.wParam)) &&
        GetGrid()->HandleKey(static_cast<UINT>(msg.wParam), LOWORD(static_cast<std::uintptr_t>(msg.lParam))))
        return true;
    return TComboBox::PreProcessMsg(msg);
}

void TGComboBox::EvKeyDown(UINT key, UINT repeat, UINT)
{
    if (GetGrid() && IsGridKey(key) && GetGrid()->HandleKey(key, repeat))
        return;
    // Any key except Escape counts as typing in the cell, as in the edit.
    if (GetGrid() && key != VK_ESCAPE)
        GetGrid()->CellKeyTyped();
    DefaultProcessing();
}

void TGComboBox::EvKeyUp(UINT key, UINT, UINT)
{
    // Swallows the key-ups of the grid's keys, matching EvKeyDown.
    if (GetGrid() && IsGridKey(key))
        return;
    DefaultProcessing();
}

void TGComboBox::EvChar(UINT ch, UINT, UINT)
{
    // Tab, Enter and Escape (27) are handled as key-down events, so their characters are dropped.
    if (GetGrid() && (ch == '\t' || ch == '\r' || ch == 27))
        return;
    DefaultProcessing();
}

UINT TGComboBox::EvGetDlgCode(const MSG* msg)
{
    const auto code = static_cast<UINT>(DefaultProcessing());
    // Same rule as the edit: inside a grid the combo wants every key except the keys passed on to
    // the dialog.
    return GetGrid() && !IsPassedOnKey(*GetGrid(), msg) ? code | DLGC_WANTALLKEYS : code;
}

void TGComboBox::EvSetFocus(HWND losing)
{
    if (GetGrid()) {
        GetGrid()->ShowCell(this, losing);
        // The selection index is taken after ShowCell has loaded the cell, so a later HasChanged
        // compares against the loaded value.
        rememberedIndex_ = GetSelIndex();
    }
    DefaultProcessing();
}

void TGComboBox::EvKillFocus(HWND gaining)
{
    if (GetGrid())
        GetGrid()->CellLostFocus(this, gaining, false);
    if (IsWindow())
        DefaultProcessing();
}

void TGComboBox::NotifySetFocus()
{
    if (!GetGrid())
        return;
    // Remembers the current value, then shows the cell with no window losing focus.
    RememberValue();
    GetGrid()->ShowCell(this, nullptr);
}

void TGComboBox::NotifyKillFocus()
{
    // As in EvKillFocus, focus loss does not commit the value.
    if (GetGrid())
        GetGrid()->CellLostFocus(this, nullptr, false);
}

// Runs when the list closes. It stores a changed choice if the grid's CanCommitCell accepts it.
void TGComboBox::CommitSelection()
{
    TrmtGrid* grid = GetGrid();
    if (grid && HasChanged()) {
        const std::string text = GetText();
        const TCellValue value(text.c_str());
        const int column = grid->GetCurrentColumn();
        if (grid->CanCommitCell(column, GetId(), value)) {
            grid->SetModified();
            grid->SetCellText(column, GetId(), value);
            grid->CellCommitted(column, GetId(), value);
            RememberValue();
        }
    }
    // The selection index is remembered even after a refused choice, so for a list with no edit
    // field that choice no longer counts as changed.
    rememberedIndex_ = GetSelIndex();
}

void TGComboBox::EvEditUpdate()
{
    // Inside a grid, any change to the edit field's text opens the list.
    if (GetGrid())
        ShowList();
    DefaultProcessing();
}

void TGComboBox::ForwardMouse(UINT msg, UINT keys, const TPoint& point)
{
    // Unlike the edit, the combo does not check its value after a click.
    if (TrmtGrid* grid = GetGrid())
        grid->HandleMouse(keys, ToGrid(*this, *grid, point), msg, false);
    if (IsWindow())
        DefaultProcessing();
}

void TGComboBox::SetText(const char* text)
{
    // In a list with no edit field, an empty text cannot be typed, so it clears the selection
    // (index -1).
    if (text && !*text && !HasEditField()) {
        SetSelIndex(-1);
        return;
    }
    TComboBox::SetText(text);
}

std::string TGComboBox::GetText() const
{
    // A selected item gives its list text, cut to 256 characters; with no selection the window
    // text is used.
    const int index = GetSelIndex();
    if (index >= 0) {
        std::string text = GetString(index);
        if (text.size() > 256)
            text.resize(256);
        return text;
    }
    return GetWindowText();
}

bool TGComboBox::HasChanged() const
{
    // A combo with an edit field compares its text, cut to 255 characters, with the remembered
    // text. A combo without one compares selection indexes.
    if (HasEditField()) {
        std::string text = GetWindowText();
        if (text.size() > 255)
            text.resize(255);
        return text != rememberedText_;
    }
    return GetSelIndex() != rememberedIndex_;
}

void TGComboBox::RememberValue()
{
    // Text is cut to the same 255 characters as in HasChanged, so the two compare alike.
    if (HasEditField()) {
        rememberedText_ = GetWindowText();
        if (rememberedText_.size() > 255)
            rememberedText_.resize(255);
    }
    rememberedIndex_ = GetSelIndex();
}

int TGComboBox::GetDesiredHeight()
{
    const int baseY = HIWORD(static_cast<std::uintptr_t>(GetDialogBaseUnits()));
    const bool ownerDrawn = Attr.Style & (CBS_OWNERDRAWFIXED | CBS_OWNERDRAWVARIABLE);
    const TFont* font = GetGrid() ? GetGrid()->GetRowFont(GetId()) : nullptr;
    // With no window, no row font, or owner drawing, the height comes from the vertical dialog
    // unit. With a unit of 16 it is 24 when owner drawn and 20 otherwise.
    if (ownerDrawn || !IsWindow() || !font)
        return ownerDrawn ? baseY * 3 / 2 : baseY * 5 / 4;
    TScreenDC dc;
    dc.SelectObject(*font);
    TEXTMETRIC tm;
    dc.GetTextMetrics(tm);
    const int h = tm.tmHeight;
    // The padding grows with the font height: a font 14 high gets padding 7, so the result is 14 +
    // 7 + 1 = 22.
    const int pad = h < 8 ? 5 : h < 12 ? 6 : h < 16 ? 7 : h < 20 ? 8 : 9;
    return h + pad + 1;
}

void TGComboBox::DrawCell(TDC& dc, const TRect& rect, TCellValue value, int /*alignment*/)
{
    TrmtGrid* grid = GetGrid();
    // The grid's default GetCellState returns the same cellState_ for every cell. State 0 draws
    // the cell like a closed combo; states 1 and 2 draw plain left-aligned text; any other state
    // draws nothing.
    const int state = grid ? grid->GetCellState(grid->RowFromY(rect.top), GetId()) : 0;
    const char* text = value.Text();
    const TBrush back(GetCellBkColor());
    dc.SetTextColor(GetTextColor());
    dc.SetBkColor(GetCellBkColor());
    if (state == 0) {
        TRect r = rect;
        const int desired = GetDesiredHeight();
        // A row taller than the combo's desired height is filled below that height separately, and
        // the text is placed within the desired height only.
        if (r.Height() > desired) {
            dc.FillRect(TRect(r.left, r.top + desired, r.right, r.bottom), back);
            r.bottom = r.top + desired;
        }
        dc.FillRect(r, back);
        if (HasEditField())
            r.right -= LOWORD(static_cast<std::uintptr_t>(GetDialogBaseUnits()));
        if (!text)
            return;
        if (HasEditField() && GetEdit()) {
            TRect f;
            GetEdit()->SendMessage(EM_GETRECT, 0, reinterpret_cast<LPARAM>(&f));
            // The text is placed at the edit field's own formatting offsets so that it lines up
            // with the open combo.
            r = TRect(r.left + f.left, r.top + f.top, r.right - f.left, r.top + f.top + f.Height());
        } else {
            r = TRect(r.left + 3, r.top + 2, r.right - 3, r.bottom - 2);
        }
        dc.DrawText(text, -1, r, DT_SINGLELINE | DT_VCENTER | DT_RIGHT);
    } else if (state == 1 || state == 2) {
        // The alignment argument is ignored; these states always draw the text left-aligned.
        dc.FillRect(rect, back);
        if (text && *text) {
            TRect r = rect;
            dc.DrawText(text, -1, r, DT_SINGLELINE | DT_VCENTER | DT_LEFT);
        }
    }
}

// ---------------------------------------------------------------- numeric cells

namespace {

TGNumberValidator* MakeValidator(int radix, std::uint16_t min, std::uint16_t max, TWindow* owner)
{
    // 8 gives an octal validator and 16 a hexadecimal one; any other radix is decimal.
    switch (radix) {
    case 8:
        return new TGOctalUShortEditValidator(min, max, owner);
    case 16:
        return new TGHexUShortEditValidator(min, max, owner);
    default:
        return new TGUShortValidator(min, max, owner);
    }
}

std::string FormatValue(unsigned value, int radix)
{
    char text[16];
    // No prefix is written: 255 becomes "377", "ff" or "255". Sixteen characters hold any 32-bit
    // value in octal.
    std::snprintf(text, sizeof text, radix == 8 ? "%o" : radix == 16 ? "%x" : "%u", value);
    return text;
}

}  // namespace

TCellNumber ReadCellNumber(const char* text, std::size_t maxLength, int radix)
{
    TCellNumber number;
    if (!text)
        return number;
    // Reads at most maxLength characters. Any character that is not a digit of the radix makes the
    // text unreadable: in radix 10, "1a" fails at 'a', whose digit value of 10 is not below 10.
    const std::size_t n = strnlen(text, maxLength);
    for (std::size_t i = 0; i < n; ++i) {
        const char c = text[i];
        int digit = -1;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (c >= 'a' && c <= 'f')
            digit = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F')
            digit = c - 'A' + 10;
        // Because the value stays at or below 0x10000 and the radix is at most 16, the
        // multiplication cannot overflow 32 bits. Hex "12345" stops at 0x10000, which is above
        // every 16-bit maximum.
        if (digit < 0 || digit >= radix) {
            number.readable = false;
            return number;
        }
        // Past 16 bits the number only has to stay above every maximum.
        number.value = std::min<std::uint32_t>(number.value * static_cast<std::uint32_t>(radix) +
                                                   static_cast<std::uint32_t>(digit),
                                               0x10000u);
    }
    return number;
}

TGNumberValidator::TGNumberValidator(const char* chars, int radix, std::uint16_t min, std::uint16_t max,
                                     TWindow* owner)
    : TFilterValidator(chars), Min(min), Max(std::max(min, max)), Radix(radix), Owner(owner)
{
}

bool TGNumberValidator::IsValid(const char* text)
{
    if (!TFilterValidator::IsValid(text))
        return false;
    // After the character filter passes, at most 63 characters are read, and the value must lie
    // within Min to Max inclusive.
    const TCellNumber number = ReadCellNumber(text, 63, Radix);
    return number.readable && number.value >= Min && number.value <= Max;
}

std::string TGNumberValidator::RangeText() const
{
    char min[16];
    // Min is always decimal, while Max is written in the cell's radix: 255 appears as "(octal)377"
    // or "0xff".
    std::snprintf(min, sizeof min, "%d", static_cast<int>(Min));
    char max[24];
    std::snprintf(max, sizeof max, Radix == 8 ? "(octal)%o" : Radix == 16 ? "0x%x" : "%d", static_cast<unsigned>(Max));
    return RangeMessageText(min, max);
}

void TGNumberValidator::Error(TWindow* owner)
{
    // The validator's own owner is used when no window is passed in.
    ShowRangeMessage(owner ? owner : Owner, RangeText());
}

TGNumericEdit::TGNumericEdit(TWindow* parent, int id, std::uint16_t value, int x, int y, int w, int h, UINT textLimit,
                             std::uint16_t min, std::uint16_t max, int radix, TModule* module)
    : TGEdit(parent, id, "", x, y, w, h, textLimit + 1, false, module), radix_(radix), value_(value)
{
    // The starting value is stored now but written to the window only in SetupWindow.
    SetValidator(MakeValidator(radix, min, max, this));
}

TGNumericEdit::TGNumericEdit(TWindow* parent, int resourceId, UINT textLimit, std::uint16_t min, std::uint16_t max,
                             int radix, TModule* module)
    : TGEdit(parent, resourceId, textLimit, module), radix_(radix)
{
    SetValidator(MakeValidator(radix, min, max, this));
}

void TGNumericEdit::SetupWindow()
{
    TGEdit::SetupWindow();
    // The window exists only from here on, so the stored starting value is shown now.
    SetValue(value_);
}

std::uint16_t TGNumericEdit::GetValue()
{
    const std::string text = GetWindowText();
    // Reads at most 63 characters, fewer when the text limit is smaller.
    std::size_t limit = 63;
    if (GetTextLimit() > 0)
        limit = std::min<std::size_t>(limit, GetTextLimit());
    const TCellNumber number = ReadCellNumber(text.c_str(), limit, radix_);
    const bool empty = strnlen(text.c_str(), limit) == 0;
    // Octal and hexadecimal texts that cannot be read keep the last value.
    if (number.readable && !(empty && radix_ != 10))
        value_ = static_cast<std::uint16_t>(std::min<std::uint32_t>(number.value, 0xFFFF));
    return value_;
}

void TGNumericEdit::SetValue(std::uint16_t value)
{
    // The stored value is reset and read back from the new text by the next GetValue.
    value_ = 0;
    SetWindowText(FormatValue(value, radix_).c_str());
}

void TGNumericEdit::SetMin(std::uint16_t value)
{
    auto* v = static_cast<TGNumberValidator*>(GetValidator());
    // Raises Max when needed so that Min never exceeds it.
    v->Min = value;
    v->Max = std::max(v->Max, value);
}

void TGNumericEdit::SetMax(std::uint16_t value)
{
    auto* v = static_cast<TGNumberValidator*>(GetValidator());
    // Lowers Min when needed so that it never exceeds Max.
    v->Max = value;
    v->Min = std::min(v->Min, value);
}

void TGNumericEdit::ClampToRange()
{
    auto* v = static_cast<TGNumberValidator*>(GetValidator());
    const std::string text = GetWindowText();
    // A text that is already valid is left alone.
    if (v->IsValid(text.c_str()))
        return;
    const TCellNumber number = ReadCellNumber(text.c_str(), 63, radix_);
    // An unreadable text (never typed: the filter keeps it out) counts as below the range.
    SetValue(number.readable && number.value > v->Max ? v->Max : v->Min);
    // The edit is marked modified so that the clamped value is committed when focus leaves the
    // cell.
    SendMessage(EM_SETMODIFY, 1);
    // Typing goes on, no box stops it, but the engineer sees why the value
    // changed: the range is said in the status line.
    SayInStatusLine(v->RangeText());
}

void TGNumericEdit::CheckValue()
{
    ClampToRange();
}

UINT TGNumericEdit::Transfer(void* buffer, TTransferDirection direction)
{
    // The data is always a 2-byte unsigned value, and a size request or a null buffer returns that
    // size.
    if (!buffer || direction == tdSizeData)
        return 2;
    if (direction == tdGetData) {
        const std::uint16_t value = GetValue();
        std::memcpy(buffer, &value, 2);
    } else {
        std::uint16_t value;
        std::memcpy(&value, buffer, 2);
        SetValue(value);
    }
    return 2;
}

void TGNumericEdit::DrawCell(TDC& dc, const TRect& rect, TCellValue value, int alignment)
{
    // A value that is not a number draws an empty cell background; a number is formatted in the
    // cell's radix.
    if (!value.IsNumber()) {
        DrawText(dc, rect, nullptr, alignment);
        return;
    }
    DrawText(dc, rect, FormatValue(value.Number(), radix_).c_str(), alignment);
}
