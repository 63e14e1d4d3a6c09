#include "plintvlr/shell/fit_prop_sheet.h"

#include "plintvlr/db/qs_globals.h"
#include "plintvlr/db/table_journal.h"
#include "plintvlr/shell/win_positioner.h"
#include "platform/ui/messages.h"
#include "platform/ui/property_page.h"
#include "platform/ui/styles.h"
#include "platform/ui/window_api.h"

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <vector>

namespace {

// Moves and sizes without touching the z-order, redrawing or activating.
constexpr UINT kQuietPlace = SWP_NOZORDER | SWP_NOREDRAW | SWP_NOACTIVATE | SWP_NOOWNERZORDER;

// Tab, Enter and Escape, as keys and as the characters they type.
bool IsKeyTheControlsTake(UINT key)
{
    return key == VK_TAB || key == VK_RETURN || key == VK_ESCAPE;
}

bool IsKeyTheControlsTake(const MSG* msg)
{
    return msg && (msg->message == WM_KEYDOWN || msg->message == WM_CHAR) &&
           IsKeyTheControlsTake(static_cast<UINT>(msg->wParam));
}

// Escape on any of the sheet's controls is the sheet's Cancel.
void SendCancel(TWindow& sheet)
{
    sheet.SendMessage(WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), HandleToLParam(sheet.GetDlgItem(IDCANCEL)));
}

}  // namespace

// ---------------------------------------------------------------- TFitPropSheet

const TResponseTable TFitPropSheet::Responses{&TPropertySheet::Responses, {
    OnMessage<&TFitPropSheet::EvTabFocus>(WM_TABFOCUS),
    OnMessage<&TFitPropSheet::EvNextDlgCtl>(WM_NEXTDLGCTL),
}};

TFitPropSheet::TFitPropSheet(TWindow* parent, const char* title, int startPage, int positionId, bool wizard,
                             DWORD flags, TModule* module)
    // The sheet opens straight on its start page: a page is made only when
    // it shows, and only the pages made are applied, so the pages before
    // the start page apply nothing unless the engineer goes to them.
    : TPropertySheet(parent, title, static_cast<UINT>(std::max(startPage, 0)), wizard, flags, module),
      startPage_(startPage),
      positionId_(positionId)
{
}

TFitPropSheet::~TFitPropSheet() = default;

TTabControl* TFitPropSheet::CreateTabControl(int id)
{
    return new TTabTabCtrl(this, id);
}

TButton* TFitPropSheet::CreateButton(int id, const char* text, bool isDefault)
{
    return new TTabButton(this, id, text, isDefault);
}

void TFitPropSheet::SetupWindow()
{
    TPropertySheet::SetupWindow();
    Fit();
    if (positionId_ != 0)
        TWinPositioner(positionId_).Restore(GetParentO() ? GetParentO()->GetHandle() : nullptr, GetHandle(), false);
    ModifyExStyle(WS_EX_CONTEXTHELP, 0);
    SendMessage(WM_NCPAINT);
    PostMessage(PSM_SETCURSEL, static_cast<WPARAM>(startPage_), 0);
    MoveCursorToDefaultButton(GetHandle());
}

void TFitPropSheet::CleanupWindow()
{
    if (positionId_ != 0 && GetParentO())
        TWinPositioner(positionId_).Save(GetParentO()->GetHandle(), GetHandle());
    TPropertySheet::CleanupWindow();
}

void TFitPropSheet::ControlsLaidOut()
{
    // A page added while the sheet runs gives it its size back: fit again.
    Fit();
}

void TFitPropSheet::Fit()
{
    TTabControl* tabs = GetTabControl();
    TPropertyPage* page = GetCurrentPage();
    if (!tabs || !page || !page->IsWindow())
        return;
    TRect sheet = GetWindowRect();
    TRect tab = tabs->GetWindowRect();
    const TRect pageRect = page->GetWindowRect();
    const int a = tab.left - sheet.left;
    const int b = pageRect.left - sheet.left;
    const int c = GetSystemMetrics(SM_CXBORDER);
    // Never so narrow that a tab hides behind the tab row's scroll arrows.
    const int needed = std::max(pageRect.Width() + 2 * (a + b + c),
                                tabs->GetTabRowWidth() + 2 * (a + TTabControl::DisplayMargin()));
    // A sheet is only ever narrowed.
    if (sheet.Width() <= needed)
        return;
    sheet.right = sheet.left + needed;
    tab.right = sheet.right - a;
    MoveChildTo(*tabs, tab);
    SetWindowPos(nullptr, 0, 0, sheet.Width(), sheet.Height(), kQuietPlace | SWP_NOMOVE);

    // The buttons, from the right: Help, Apply, Cancel, OK, centred under
    // the tab control.
    std::vector<TWindow*> row;
    for (int id : {IDHELP, IDC_PROPSHEET_APPLYNOW, IDCANCEL, IDOK}) {
        if (TWindow* button = ChildWithId(id); button && button->IsWindow())
            row.push_back(button);
    }
    TWindow* ok = ChildWithId(IDOK);
    if (!ok || !ok->IsWindow())
        return;
    const TRect okRect = ok->GetWindowRect();
    const int n = static_cast<int>(row.size());
    int w = tab.Width() / n;
    const int gap = w / 8;
    w -= gap;
    if (okRect.Width() < w)
        w = okRect.Width();
    const int total = n * w + (n - 1) * gap;
    const int m = (tab.Width() - total) / 2;
    int right = tab.right - m;
    for (TWindow* button : row) {
        MoveChildTo(*button, {right - w, okRect.top, right, okRect.bottom});
        right -= w + gap;
    }
}

void TFitPropSheet::MoveChildTo(TWindow& control, const TRect& screenRect)
{
    const TPoint topLeft = ScreenToClient({screenRect.left, screenRect.top});
    const TPoint bottomRight = ScreenToClient({screenRect.right, screenRect.bottom});
    control.SetWindowPos(nullptr, topLeft.x, topLeft.y, bottomRight.x - topLeft.x, bottomRight.y - topLeft.y,
                         kQuietPlace);
}

void TFitPropSheet::EnableApply(bool enable)
{
    if (TWindow* apply = ChildWithId(IDC_PROPSHEET_APPLYNOW))
        apply->EnableWindow(enable);
}

TWindow* TFitPropSheet::Usable(int id) const
{
    TWindow* control = ChildWithId(id);
    return control && control->IsWindow() && control->IsWindowEnabled() ? control : nullptr;
}

// The sheet's own buttons in their Tab order, after the page.
constexpr int kButtonOrder[] = {IDOK, IDCANCEL, IDC_PROPSHEET_APPLYNOW, IDHELP};
constexpr int kButtonCount = static_cast<int>(std::size(kButtonOrder));

TWindow* TFitPropSheet::PageEnd(bool last) const
{
    TPropertyPage* page = GetCurrentPage();
    if (!page || !page->IsWindow() || !page->IsWindowVisible())
        return nullptr;
    return page->NextTabItem(nullptr, last);
}

TWindow* TFitPropSheet::ButtonFrom(int from, bool back) const
{
    for (int i = from; i >= 0 && i < kButtonCount; i += back ? -1 : 1) {
        if (TWindow* button = Usable(kButtonOrder[i]))
            return button;
    }
    return nullptr;
}

// One cycle, both ways: the tab control, the page's controls, OK, Cancel,
// Apply and Help (the last two when they are there and enabled). The focus
// never rests on the page window itself, where nothing shows it.
LRESULT TFitPropSheet::EvTabFocus(WPARAM controlId, LPARAM back)
{
    const bool backwards = back != 0;
    TWindow* tabs = GetTabControl();
    TWindow* next = nullptr;
    const int id = static_cast<int>(controlId);
    if (id == IDC_PROPSHEET_TABCONTROL) {
        next = backwards ? ButtonFrom(kButtonCount - 1, true) : PageEnd(false);
        if (!next)
            next = backwards ? PageEnd(true) : ButtonFrom(0, false);
    } else {
        const int* at = std::find(std::begin(kButtonOrder), std::end(kButtonOrder), id);
        if (at == std::end(kButtonOrder))
            return 1;
        const int index = static_cast<int>(at - std::begin(kButtonOrder));
        next = ButtonFrom(index + (backwards ? -1 : 1), backwards);
        if (!next && backwards)
            next = PageEnd(true);
        if (!next)
            next = tabs;
    }
    if (next)
        FocusControl(next);
    return 1;
}

namespace {

// Whether `control` lies in the group of controls that `member` belongs to.
bool InGroupOf(TDialog& page, TWindow* control, TWindow* member)
{
    int guard = 0;
    for (TWindow* w = page.NextGroupItem(member, false); w && w != member && guard < 256;
         w = page.NextGroupItem(w, false), ++guard) {
        if (w == control)
            return true;
    }
    return false;
}

}  // namespace

bool TFitPropSheet::TabOffThePage(TWindow& control, bool back)
{
    TPropertyPage* page = GetCurrentPage();
    TWindow* first = PageEnd(false);
    TWindow* last = PageEnd(true);
    if (!page || !first)
        return false;
    // Past the page's last control Tab goes on to the buttons; before its
    // first, Shift+Tab goes back to the tab control.
    // A button of a group without a tab stop of its own (a radio button
    // after the first) lies after the group's first: Shift+Tab from it goes
    // to that first, not out.
    const bool leaving = back ? page->NextTabItem(&control, true) == last &&
                                    ((control.GetStyle() & WS_TABSTOP) || !InGroupOf(*page, &control, last))
                              : page->NextTabItem(&control, false) == first;
    if (!leaving)
        return false;
    TWindow* next = back ? GetTabControl() : ButtonFrom(0, false);
    if (!next)
        next = GetTabControl();
    if (!next)
        return false;
    FocusControl(next);
    return true;
}

TWindow* TFitPropSheet::PageControlWithFocus() const
{
    TPropertyPage* page = GetCurrentPage();
    TWindow* focus = GetWindowPtr(GetFocus());
    if (!page || !page->IsWindow() || !focus || !focus->IsChildOf(page))
        return nullptr;
    // The page's control, as the page's Tab order holds it.
    TWindow* control = focus;
    while (control && control->GetParentO() != page)
        control = control->GetParentO();
    return control && !dynamic_cast<TDialog*>(control) ? control : nullptr;
}

bool TFitPropSheet::PreProcessMsg(MSG& msg)
{
    if (msg.message == WM_KEYDOWN && msg.wParam == VK_TAB && GetKeyState(VK_CONTROL) >= 0 &&
        GetKeyState(VK_MENU) >= 0) {
        if (TWindow* control = PageControlWithFocus()) {
            TWindow* focus = GetWindowPtr(GetFocus());
            const auto code = static_cast<UINT>(
                focus->SendMessage(WM_GETDLGCODE, msg.wParam, reinterpret_cast<LPARAM>(&msg)));
            if (!(code & (DLGC_WANTTAB | DLGC_WANTALLKEYS)) && TabOffThePage(*control, GetKeyState(VK_SHIFT) < 0))
                return true;
        }
    }
    return TPropertySheet::PreProcessMsg(msg);
}

LRESULT TFitPropSheet::EvNextDlgCtl(WPARAM wParam, LPARAM lParam)
{
    // A control that takes Tab itself (a grid, whose cells Tab walks) asks
    // for the next control when Tab leaves it: the sheet's own round
    // answers, so that Tab past the page's last control goes on to the
    // buttons as from any other control of the page. A named control
    // (lParam set) is the dialog's plain move.
    if (LOWORD(static_cast<std::uintptr_t>(lParam)) == 0) {
        const bool back = wParam != 0;
        if (TWindow* control = PageControlWithFocus()) {
            if (TabOffThePage(*control, back))
                return 0;
        } else if (TWindow* focus = GetWindowPtr(GetFocus());
                   focus && focus->GetParentO() == this && !dynamic_cast<TDialog*>(focus)) {
            EvTabFocus(static_cast<WPARAM>(focus->GetId()), back ? 1 : 0);
            return 0;
        }
    }
    return DefaultProcessing();
}

// ---------------------------------------------------------------- the wrappers

namespace {

UINT DlgCodeWithKeys(TWindow& control, const MSG* msg)
{
    const auto code = static_cast<UINT>(control.DefaultProcessing());
    return IsKeyTheControlsTake(msg) ? code | DLGC_WANTALLKEYS : code;
}

// Tab moves on from the control, Escape is Cancel; Enter presses `enter`
// (the button itself, or for the tab control the sheet's OK). False for
// any other key.
bool PassKeyToSheet(TWindow& control, UINT key, int enter)
{
    TWindow* sheet = control.GetParentO();
    if (!sheet || !IsKeyTheControlsTake(key))
        return false;
    switch (key) {
    case VK_TAB:
        sheet->SendMessage(WM_TABFOCUS, static_cast<WPARAM>(control.GetId()), GetKeyState(VK_SHIFT) < 0 ? 1 : 0);
        break;
    case VK_RETURN:
        if (HWND button = sheet->GetDlgItem(enter))
            sheet->SendMessage(WM_COMMAND, MAKEWPARAM(static_cast<WORD>(enter), BN_CLICKED), HandleToLParam(button));
        break;
    default:
        SendCancel(*sheet);
        break;
    }
    return true;
}

}  // namespace

const TResponseTable TTabTabCtrl::Responses{&TTabControl::Responses, {
    OnMessage<&TTabTabCtrl::EvGetDlgCode>(WM_GETDLGCODE),
    OnMessage<&TTabTabCtrl::EvKeyDown>(WM_KEYDOWN),
    OnMessage<&TTabTabCtrl::EvChar>(WM_CHAR),
}};

TTabTabCtrl::~TTabTabCtrl() = default;

UINT TTabTabCtrl::EvGetDlgCode(const MSG* msg)
{
    return DlgCodeWithKeys(*this, msg);
}

void TTabTabCtrl::EvKeyDown(UINT key, UINT, UINT)
{
    if (!PassKeyToSheet(*this, key, IDOK))
        DefaultProcessing();
}

void TTabTabCtrl::EvChar(UINT ch, UINT, UINT)
{
    // The key did its work already; the character it types must not move
    // the focus a second time.
    if (!IsKeyTheControlsTake(ch))
        DefaultProcessing();
}

const TResponseTable TTabButton::Responses{&TButton::Responses, {
    OnMessage<&TTabButton::EvGetDlgCode>(WM_GETDLGCODE),
    OnMessage<&TTabButton::EvKeyDown>(WM_KEYDOWN),
    OnMessage<&TTabButton::EvChar>(WM_CHAR),
}};

TTabButton::~TTabButton() = default;

UINT TTabButton::EvGetDlgCode(const MSG* msg)
{
    return DlgCodeWithKeys(*this, msg);
}

void TTabButton::EvKeyDown(UINT key, UINT, UINT)
{
    if (!PassKeyToSheet(*this, key, GetId()))
        DefaultProcessing();
}

void TTabButton::EvChar(UINT ch, UINT, UINT)
{
    if (!IsKeyTheControlsTake(ch))
        DefaultProcessing();
}

void TFitPropSheet::StoreAsOneCommand()
{
    SetApplyAsOneWhole([](const std::function<bool()>& applyPages) {
        // A page refused (and said why): what the pages before it stored
        // is put back. A whole that cannot be kept is said by the project.
        TableCommand command(_QSglobals.GetDatabase());
        if (!applyPages()) {
            command.Abandon();
            return false;
        }
        return command.Finish();
    });
}

void TFitPropSheet::PagesApplied()
{
    KeepAddedBitmaps(*this);
}

void TFitPropSheet::Destroy(int retVal)
{
    // OK has kept them already; what is left was added and never applied.
    if (IsWindow())
        TakeBackAddedBitmaps();
    TPropertySheet::Destroy(retVal);
}
