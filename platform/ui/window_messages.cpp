// A window's messages: dispatch through the response tables, the default
// processing of what no table takes, accelerators, and the route of commands
// and their enablers.

#include "platform/ui/window.h"

#include "platform/gdi/font.h"
#include "platform/ui/accelerators.h"
#include "platform/ui/font_map.h"
#include "platform/ui/controls/scroll_bar.h"
#include "platform/ui/message_queue.h"
#include "platform/ui/page_changes.h"
#include "platform/ui/qt_text.h"
#include "platform/ui/resources.h"
#include "platform/ui/resources_qt.h"
#include "platform/ui/window_api.h"
#include "platform/ui/window_bridge.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {

// Pushes a message on a window's dispatch stack for the length of a call;
// the window may be deleted meanwhile.
class DispatchScope {
public:
    DispatchScope(std::vector<MSG>& stack, std::shared_ptr<bool> alive, const MSG& msg)
        : stack_(stack), alive_(std::move(alive))
    {
        stack_.push_back(msg);
    }
    ~DispatchScope()
    {
        if (*alive_)
            stack_.pop_back();
    }
    DispatchScope(const DispatchScope&) = delete;
    DispatchScope& operator=(const DispatchScope&) = delete;

private:
    std::vector<MSG>& stack_;
    std::shared_ptr<bool> alive_;
};

}  // namespace

const TResponseTable TWindow::Responses{nullptr, {
    OnMessage<&TWindow::EvClose>(WM_CLOSE),
    OnMessage<&TWindow::EvPaint>(WM_PAINT),
}};

// ---------------------------------------------------------------- messages

LRESULT TWindow::HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam)
{
    DispatchScope scope(dispatching_, alive_, MSG{handle_, msg, wParam, lParam});
    return WindowProc(msg, wParam, lParam);
}

LRESULT TWindow::SendMessage(UINT msg, WPARAM wParam, LPARAM lParam)
{
    return handle_ ? HandleMessage(msg, wParam, lParam) : 0;
}

bool TWindow::PostMessage(UINT msg, WPARAM wParam, LPARAM lParam)
{
    return handle_ && QueueMessage(handle_, msg, wParam, lParam);
}

LRESULT TWindow::DefaultProcessing()
{
    if (dispatching_.empty())
        return 0;
    const MSG m = dispatching_.back();
    return DefWindowProc(m.message, m.wParam, m.lParam);
}

LRESULT TWindow::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == WM_COMMAND)
        return EvCommand(LOWORD(wParam), LParamToHandle(lParam), HIWORD(wParam));
    if (const TResponseEntry* entry = GetResponseTable().FindMessage(msg))
        return entry->fn(*this, wParam, lParam);
    return DefWindowProc(msg, wParam, lParam);
}

LRESULT TWindow::DefWindowProc(UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (handle_ && TWindowBridge::DeliverNative(*this, msg, wParam, lParam))
        return 0;
    switch (msg) {
    case WM_CLOSE:
        Destroy(0);
        return 0;
    case WM_SYSCOMMAND:
        if ((wParam & 0xFFF0) == SC_CLOSE)
            SendMessage(WM_CLOSE);
        return 0;
    case WM_MOUSEWHEEL:
        // A window with a vertical scroll bar of its own scrolls by the
        // wheel as by that bar's arrows; any other hands the wheel to its
        // parent, as the system does.
        for (TWindow* child : GetChildren()) {
            auto* bar = dynamic_cast<TScrollBar*>(child);
            if (bar && (bar->GetStyle() & SBS_VERT) && bar->IsWindow() && bar->IsWindowVisible() &&
                bar->IsWindowEnabled())
                return bar->SendMessage(msg, wParam, lParam);
        }
        if ((Attr.Style & WS_CHILD) && parent_ && parent_->handle_)
            return parent_->SendMessage(msg, wParam, lParam);
        return 0;
    case WM_HSCROLL:
    case WM_VSCROLL: {
        // A scroll bar control handles its own notifications when its parent
        // leaves them to default processing.
        TWindow* control = GetWindowPtr(LParamToHandle(lParam));
        if (control && control != this && control->GetParentO() == this)
            return control->HandleMessage(msg, wParam, lParam);
        return 0;
    }
    case WM_SETTEXT:
        title_ = lParam ? reinterpret_cast<const char*>(lParam) : "";
        if (handle_ && !(Attr.Style & WS_CHILD))
            GetWidget()->setWindowTitle(ToQString(title_));
        TextChanged();
        return 1;
    case WM_SETCURSOR:
        // The parent may set the cursor for its children; otherwise the
        // window's own cursor shows.
        if (parent_ && (Attr.Style & WS_CHILD) && parent_->handle_ && parent_->HandleMessage(msg, wParam, lParam))
            return 1;
        if (::GetCursor())
            ::SetCursor(nullptr);
        return 0;
    case WM_SETFONT: {
        // wParam: a TFont* that outlives its use here (null: the default font).
        font_ = reinterpret_cast<const TFont*>(wParam);
        if (handle_) {
            QFont qfont;
            if (font_) {
                const LOGFONT& lf = font_->GetObject();
                // A positive height is the cell height, a negative one the character height.
                qfont = PlatformFont(lf.lfFaceName, -std::max(1, std::abs(lf.lfHeight)), lf.lfWeight, lf.lfItalic != 0);
            }
            GetWidget()->setFont(qfont);
            if (lParam)
                GetWidget()->update();
        }
        return 0;
    }
    case WM_GETFONT:
        return reinterpret_cast<LRESULT>(font_);
    case WM_SETICON: {
        // lParam: an HICON from LoadIcon; the caption of a top-level window shows it.
        const void* previous = icon_;
        icon_ = reinterpret_cast<const void*>(lParam);
        if (handle_ && !(Attr.Style & WS_CHILD))
            GetWidget()->setWindowIcon(icon_ ? IconResource(IconResourceId(static_cast<HICON>(icon_))) : QIcon());
        return reinterpret_cast<LRESULT>(previous);
    }
    case WM_GETICON:
        return reinterpret_cast<LRESULT>(icon_);
    case WM_SETREDRAW:
        if (handle_)
            GetWidget()->setUpdatesEnabled(wParam != 0);
        return 0;
    case WM_GETTEXTLENGTH:
        return static_cast<LRESULT>(ReadText().size());
    case WM_GETTEXT: {
        auto* buffer = reinterpret_cast<char*>(lParam);
        const auto size = static_cast<std::size_t>(wParam);
        if (!buffer || size == 0)
            return 0;
        const std::string text = ReadText();
        const std::size_t n = std::min(text.size(), size - 1);
        std::memcpy(buffer, text.data(), n);
        buffer[n] = '\0';
        return static_cast<LRESULT>(n);
    }
    default:
        return 0;
    }
}

namespace {

// Whether the control with the keyboard focus handles the key itself, as an
// edit field does Ctrl+A, Ctrl+C, Home or Delete: Qt asks a widget so before
// its shortcuts, and the widget accepts the question for exactly those keys.
bool FocusHandlesKey(UINT key)
{
    QWidget* focus = QApplication::focusWidget();
    const int qtKey = QtKeyFromVirtualKey(key);
    if (!focus || qtKey == Qt::Key_unknown)
        return false;
    QKeyEvent question(QEvent::ShortcutOverride, qtKey, TWindowBridge::CurrentModifiers());
    question.ignore();
    QCoreApplication::sendEvent(focus, &question);
    return question.isAccepted();
}

}  // namespace

bool TWindow::PreProcessMsg(MSG& msg)
{
    if (msg.message != WM_KEYDOWN || accelerators_.IsNull() || !handle_)
        return false;
    const std::vector<TAccelerator>* table = FindAcceleratorTable(accelerators_);
    const UINT command = table ? TranslateAccelerator(*table, static_cast<UINT>(msg.wParam)) : 0;
    // The keys a field edits its text with stay the field's while it has the
    // focus; only the others reach the accelerators (Ctrl+S saves from a field).
    if (!command || FocusHandlesKey(static_cast<UINT>(msg.wParam)))
        return false;
    // The key does what the command's menu item does, and nothing while the
    // item is greyed: Ctrl+S stores nothing while Save is greyed.
    TCommandEnabler enabler(command, handle_);
    EvCommandEnable(enabler);
    if (enabler.IsEnabled())
        SendMessage(WM_COMMAND, MAKEWPARAM(static_cast<WORD>(command), 1));
    return true;
}

LRESULT TWindowDispatch::Invoke(TWindow& window, const TResponseEntry& entry, UINT msg, WPARAM wParam,
                                LPARAM lParam)
{
    DispatchScope scope(window.dispatching_, window.alive_, MSG{window.handle_, msg, wParam, lParam});
    return entry.fn(window, wParam, lParam);
}

std::vector<TWindow*> TWindow::CommandRoute()
{
    std::vector<TWindow*> route;
    TWindow* focus = GetWindowPtr(GetFocus());
    if (focus && focus->IsChildOf(this)) {
        for (TWindow* w = focus; w && w != this; w = w->GetParentO())
            route.push_back(w);
    }
    route.push_back(this);
    return route;
}

LRESULT TWindow::EvCommand(UINT id, HWND hWndCtl, UINT notifyCode)
{
    const WPARAM wParam = MAKEWPARAM(static_cast<WORD>(id), static_cast<WORD>(notifyCode));
    const LPARAM lParam = HandleToLParam(hWndCtl);
    if (hWndCtl) {
        // A control's own table sees its notifications first.
        TWindow* control = GetWindowPtr(hWndCtl);
        const HWND self = GetHandle();
        LRESULT result = 0;
        const TResponseEntry* own = control && control != this ? control->GetResponseTable().FindSelfNotify(notifyCode)
                                                               : nullptr;
        if (own)
            result = TWindowDispatch::Invoke(*control, *own, WM_COMMAND, wParam, lParam);
        else if (const TResponseEntry* entry = GetResponseTable().FindCommand(id, notifyCode))
            result = entry->fn(*this, wParam, lParam);
        else
            result = DefaultProcessing();
        // The handler may have closed the window.
        if (GetWindowPtr(self) == this)
            NotePageChange(*this, hWndCtl, notifyCode);
        return result;
    }
    for (TWindow* w : CommandRoute()) {
        if (const TResponseEntry* entry = w->GetResponseTable().FindCommand(id, notifyCode))
            return w == this ? entry->fn(*this, wParam, lParam)
                             : TWindowDispatch::Invoke(*w, *entry, WM_COMMAND, wParam, lParam);
    }
    return DefaultProcessing();
}

void TWindow::EvCommandEnable(TCommandEnabler& enabler)
{
    const std::vector<TWindow*> route = CommandRoute();
    for (TWindow* w : route) {
        if (const TResponseEntry* entry = w->GetResponseTable().FindEnabler(enabler.GetId())) {
            TWindowDispatch::Invoke(*w, *entry, 0, 0, reinterpret_cast<LPARAM>(&enabler));
            if (enabler.GetHandled())
                return;
        }
    }
    // Nothing answered: the command is available exactly when some window on
    // its route would carry it out.
    const bool handled = std::any_of(route.begin(), route.end(), [&](TWindow* w) {
        return w->GetResponseTable().FindCommand(enabler.GetId(), 0) != nullptr;
    });
    enabler.Enable(handled);
}

bool TWindow::IdleAction(long idleCount)
{
    bool more = false;
    const std::vector<TWindow*> children = children_;
    for (TWindow* child : children) {
        if (child->handle_)
            more = child->IdleAction(idleCount) || more;
    }
    return more;
}

void TWindow::EvClose()
{
    CloseWindow();
}
