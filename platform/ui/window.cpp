// A window's life and its place in the tree of windows, its style and
// caption, its timers, capture and cursor, and the Qt widget under it.
// Messages, painting, showing and focus, geometry and dialog items each have
// a file of their own (window_*.cpp).

#include "platform/ui/window.h"

#include "platform/ui/application.h"
#include "platform/ui/backing_image.h"
#include "platform/ui/message_queue.h"
#include "platform/ui/qt_text.h"
#include "platform/ui/resources_qt.h"
#include "platform/ui/timer.h"
#include "platform/ui/window_api.h"
#include "platform/ui/window_bridge.h"
#include "platform/ui/window_registry.h"

#include <QPointer>
#include <QWidget>

#include <algorithm>
#include <cstring>

namespace {

// The plain widget of a window that draws itself.
class TWindowWidget : public QWidget {
public:
    explicit TWindowWidget(QWidget* parent) : QWidget(parent)
    {
        setAutoFillBackground(true);
        setMouseTracking(true);
    }
};

}  // namespace

TWindow::TWindow(TWindow* parent, const char* title, TModule* module)
    : parent_(parent), module_(module), title_(title ? title : ""), alive_(std::make_shared<bool>(true))
{
    if (parent_) {
        Attr.Style = WS_CHILD | WS_VISIBLE;
        parent_->AddChild(this);
    } else {
        Attr.Style = WS_OVERLAPPEDWINDOW;
        Attr.X = Attr.Y = Attr.W = Attr.H = CW_USEDEFAULT;
    }
}

TWindow::~TWindow()
{
    if (handle_)
        Destroy(0);
    // Children belong to their parent.
    while (!children_.empty())
        delete children_.back();
    if (parent_)
        parent_->RemoveChild(this);
    delete signalContext_;
    ForgetBackingImage(*this);
    *alive_ = false;
}

QObject* TWindow::SignalContext()
{
    if (!signalContext_)
        signalContext_ = new QObject;
    return signalContext_;
}

TApplication* TWindow::GetApplication() const
{
    return TApplication::Current();
}

void TWindow::AddChild(TWindow* child)
{
    children_.push_back(child);
}

void TWindow::RemoveChild(TWindow* child)
{
    std::erase(children_, child);
}

void TWindow::SetParent(TWindow* newParent)
{
    if (newParent == parent_ || newParent == this)
        return;
    if (parent_)
        parent_->RemoveChild(this);
    parent_ = newParent;
    if (parent_)
        parent_->AddChild(this);
    if (handle_ && parent_ && parent_->handle_ && (Attr.Style & WS_CHILD)) {
        GetWidget()->setParent(parent_->GetClientWidget());
        GetWidget()->setVisible(Attr.Style & WS_VISIBLE);
    }
}

TWindow* TWindow::ChildWithId(int id) const
{
    for (TWindow* child : children_) {
        if (child->Attr.Id == id)
            return child;
    }
    return nullptr;
}

bool TWindow::IsChildOf(const TWindow* ancestor) const
{
    for (const TWindow* w = parent_; w; w = w->parent_) {
        if (w == ancestor)
            return true;
    }
    return false;
}

TWindow* TWindow::GetTopLevel()
{
    TWindow* w = this;
    while (w->parent_ && (w->Attr.Style & WS_CHILD))
        w = w->parent_;
    return w;
}

// ---------------------------------------------------------------- life

bool TWindow::Create()
{
    if (handle_)
        return true;
    if (!PerformCreate())
        return false;
    const std::shared_ptr<bool> alive = alive_;
    // Set up from now on: a parent made during the set-up (a host the
    // window moves into) must not set it up a second time, which would fill
    // its lists twice.
    setUp_ = true;
    SetupWindow();
    if (!*alive || !handle_)
        return false;
    if (!(Attr.Style & WS_CHILD) && (Attr.Style & WS_VISIBLE))
        ShowWindow(SW_SHOW);
    return true;
}

bool TWindow::PerformCreate()
{
    if (handle_)
        return true;
    if (parent_ && !parent_->handle_)
        return false;
    const bool child = parent_ && (Attr.Style & WS_CHILD);
    QWidget* widget = CreateWidget(child ? parent_->GetClientWidget() : nullptr);
    if (!widget)
        return false;
    if (!child && parent_) {
        // An owned top-level window stays above its owner.
        widget->setParent(parent_->GetWidget()->window(), widget->windowFlags() | Qt::Window);
    }
    handle_ = new TWindowHandle{this, widget, clientWidget_ ? clientWidget_ : widget};
    RegisterHandle(handle_);
    TWindowBridge::Attach(*this);
    WidgetCreated();
    ApplyAttributes();
    return true;
}

QWidget* TWindow::CreateWidget(QWidget* parent)
{
    auto* widget = new TWindowWidget(parent);
    if (!parent)
        widget->setWindowFlags(Qt::Window);
    widget->setFocusPolicy((Attr.Style & WS_TABSTOP) ? Qt::StrongFocus : Qt::ClickFocus);
    return widget;
}

void TWindow::SetClientWidget(QWidget* client)
{
    clientWidget_ = client;
    if (handle_)
        handle_->client = client ? client : handle_->widget;
}

void TWindow::ApplyAttributes()
{
    QWidget* widget = GetWidget();
    if (Attr.Style & WS_CHILD) {
        widget->setGeometry(Attr.X == CW_USEDEFAULT ? 0 : Attr.X, Attr.Y == CW_USEDEFAULT ? 0 : Attr.Y,
                            std::max(0, Attr.W == CW_USEDEFAULT ? 0 : Attr.W),
                            std::max(0, Attr.H == CW_USEDEFAULT ? 0 : Attr.H));
    } else {
        if (Attr.W != CW_USEDEFAULT && Attr.H != CW_USEDEFAULT && Attr.W > 0 && Attr.H > 0)
            widget->resize(Attr.W, Attr.H);
        else
            widget->resize(640, 480);
        if (Attr.X != CW_USEDEFAULT && Attr.Y != CW_USEDEFAULT)
            widget->move(Attr.X, Attr.Y);
        widget->setWindowTitle(ToQString(title_));
    }
    widget->setEnabled(!(Attr.Style & WS_DISABLED));
    if (Attr.Style & WS_CHILD)
        widget->setVisible(Attr.Style & WS_VISIBLE);
    if (hasCursor_)
        GetClientWidget()->setCursor(CursorForResource(cursor_));
    // Controls apply every style-dependent setting when the old and new styles are equal.
    StyleChanged(Attr.Style);
    TextChanged();
}

void TWindow::SetupWindow()
{
    // Children are created in order; those that came from a dialog template
    // already have their windows and are only set up.
    const std::vector<TWindow*> children = children_;
    const std::shared_ptr<bool> alive = alive_;
    for (TWindow* child : children) {
        if (!*alive)
            return;
        if (std::find(children_.begin(), children_.end(), child) == children_.end())
            continue;
        if (!child->handle_) {
            if (!child->fromResource_)
                child->Create();
        } else if (!child->setUp_) {
            child->setUp_ = true;
            child->SetupWindow();
        }
    }
}

void TWindow::CleanupWindow()
{
}

bool TWindow::CanClose()
{
    for (TWindow* child : children_) {
        if (child->handle_ && !child->CanClose())
            return false;
    }
    return true;
}

void TWindow::CloseWindow(int retVal)
{
    if (CanClose())
        Destroy(retVal);
}

void TWindow::Destroy(int /*retVal*/)
{
    if (!handle_ || destroying_)
        return;
    destroying_ = true;
    const std::shared_ptr<bool> alive = alive_;
    CleanupWindow();
    if (!*alive)
        return;
    // WM_DESTROY reaches a window before its children are destroyed.
    HandleMessage(WM_DESTROY);
    if (!*alive)
        return;
    DestroyChildren();
    ReleaseHandle();
    destroying_ = false;
    setUp_ = false;
    TApplication* app = TApplication::Current();
    if (app && app->GetMainWindow() == this)
        PostQuitMessage(0);
}

void TWindow::DestroyChildren()
{
    const std::vector<TWindow*> children = children_;
    for (TWindow* child : children) {
        if (std::find(children_.begin(), children_.end(), child) == children_.end())
            continue;
        child->Destroy(0);
        // Controls that a template or a creation call made for this window
        // go with it; the next window gets its own.
        if (child->windowLifetime_)
            delete child;
    }
}

void TWindow::ReleaseHandle()
{
    HWND handle = handle_;
    QPointer<QWidget> widget = handle->widget;
    if (TWindowBridge::Capture() == handle)
        TWindowBridge::SetCapture(nullptr);
    KillAllTimers(handle);
    PurgePostedMessages(handle);
    TWindowBridge::Detach(*this);
    UnregisterHandle(handle);
    ReleaseBackingImage(*this);
    handle_ = nullptr;
    delete handle;
    WidgetReleased();
    delete signalContext_;
    signalContext_ = nullptr;
    if (widget && ownsWidget_) {
        // The widget may be the one whose event is being handled right now.
        widget->hide();
        widget->deleteLater();
    }
}

// ---------------------------------------------------------------- attributes

DWORD TWindow::SetStyle(DWORD style)
{
    const DWORD old = Attr.Style;
    Attr.Style = style;
    StyleChanged(old);
    return old;
}

bool TWindow::ModifyStyle(DWORD remove, DWORD add)
{
    const DWORD style = (Attr.Style & ~remove) | add;
    if (style == Attr.Style)
        return false;
    SetStyle(style);
    return true;
}

DWORD TWindow::SetExStyle(DWORD style)
{
    const DWORD old = Attr.ExStyle;
    Attr.ExStyle = style;
    return old;
}

bool TWindow::ModifyExStyle(DWORD remove, DWORD add)
{
    const DWORD style = (Attr.ExStyle & ~remove) | add;
    if (style == Attr.ExStyle)
        return false;
    Attr.ExStyle = style;
    return true;
}

void TWindow::StyleChanged(DWORD oldStyle)
{
    if (!handle_)
        return;
    QWidget* widget = GetWidget();
    if ((oldStyle ^ Attr.Style) & WS_VISIBLE)
        widget->setVisible(Attr.Style & WS_VISIBLE);
    if ((oldStyle ^ Attr.Style) & WS_DISABLED)
        widget->setEnabled(!(Attr.Style & WS_DISABLED));
    if ((oldStyle ^ Attr.Style) & WS_TABSTOP)
        widget->setFocusPolicy((Attr.Style & WS_TABSTOP) ? Qt::StrongFocus : Qt::ClickFocus);
}

void TWindow::SetCaption(const char* text)
{
    SetWindowText(text);
}

void TWindow::SetWindowText(const char* text)
{
    if (handle_)
        SendMessage(WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text ? text : ""));
    else
        title_ = text ? text : "";
}

int TWindow::GetWindowText(char* buffer, int size) const
{
    if (!buffer || size <= 0)
        return 0;
    const std::string text = GetWindowText();
    const int n = std::min(static_cast<int>(text.size()), size - 1);
    std::memcpy(buffer, text.data(), static_cast<std::size_t>(n));
    buffer[n] = '\0';
    return n;
}

std::string TWindow::GetWindowText() const
{
    if (!handle_)
        return title_;
    auto* self = const_cast<TWindow*>(this);
    const LRESULT length = self->SendMessage(WM_GETTEXTLENGTH);
    if (length <= 0)
        return {};
    std::string text(static_cast<std::size_t>(length) + 1, '\0');
    const LRESULT copied = self->SendMessage(WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()));
    text.resize(static_cast<std::size_t>(std::clamp<LRESULT>(copied, 0, length)));
    return text;
}

int TWindow::GetWindowTextLength() const
{
    if (!handle_)
        return static_cast<int>(title_.size());
    return static_cast<int>(const_cast<TWindow*>(this)->SendMessage(WM_GETTEXTLENGTH));
}

std::string TWindow::ReadText() const
{
    return title_;
}

// ---------------------------------------------------------------- timers, capture, cursor

UINT TWindow::SetTimer(UINT id, UINT elapseMs)
{
    return ::SetTimer(handle_, id, elapseMs);
}

bool TWindow::KillTimer(UINT id)
{
    return ::KillTimer(handle_, id);
}

HWND TWindow::SetCapture()
{
    return ::SetCapture(handle_);
}

bool TWindow::SetCursor(TModule* /*module*/, TResId cursor)
{
    cursor_ = cursor;
    hasCursor_ = true;
    if (handle_)
        GetClientWidget()->setCursor(CursorForResource(cursor));
    return true;
}

// ---------------------------------------------------------------- Qt seam

QWidget* TWindow::GetWidget() const
{
    return handle_ ? handle_->widget : nullptr;
}

QWidget* TWindow::GetClientWidget() const
{
    return handle_ ? handle_->client : nullptr;
}

TWindow* GetWindowPtr(HWND hwnd)
{
    return IsRegisteredHandle(hwnd) ? hwnd->window : nullptr;
}
