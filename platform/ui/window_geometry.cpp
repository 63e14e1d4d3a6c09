// A window's place and size, its z-order, and mapping between its client
// area and the screen.

#include "platform/ui/window.h"

#include "platform/ui/window_api.h"
#include "platform/ui/window_frame.h"

#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <optional>
#include <vector>

// ---------------------------------------------------------------- geometry

TRect TWindow::GetClientRect() const
{
    if (!handle_)
        return {};
    const QWidget* client = GetClientWidget();
    return {0, 0, client->width(), client->height()};
}

TRect TWindow::GetWindowRect() const
{
    if (!handle_)
        return {};
    const QWidget* widget = GetWidget();
    if (widget->isWindow()) {
        const QRect r = widget->geometry();
        const TFrameMargins frame = WindowFrameOf(*widget);
        return {r.left() - frame.left, r.top() - frame.top, r.left() + r.width() + frame.right,
                r.top() + r.height() + frame.bottom};
    }
    const QPoint origin = widget->mapToGlobal(QPoint(0, 0));
    return {origin.x(), origin.y(), origin.x() + widget->width(), origin.y() + widget->height()};
}

bool TWindow::MoveWindow(int x, int y, int w, int h, bool repaint)
{
    return SetWindowPos(nullptr, x, y, w, h, SWP_NOZORDER | (repaint ? 0 : SWP_NOREDRAW));
}

bool TWindow::MoveWindow(const TRect& rect, bool repaint)
{
    return MoveWindow(rect.left, rect.top, rect.Width(), rect.Height(), repaint);
}

namespace {

// Only a top-level window can stay above the others. Changing a shown
// window's flags the ordinary way hides it, which ends a running modal
// dialog's loop; so a window that has its native window is told directly.
void SetTopmost(TWindow& window, bool topmost)
{
    if (topmost)
        window.Attr.ExStyle |= WS_EX_TOPMOST;
    else
        window.Attr.ExStyle &= ~WS_EX_TOPMOST;
    QWidget* widget = window.GetWidget();
    if (!widget || !widget->isWindow() || widget->windowFlags().testFlag(Qt::WindowStaysOnTopHint) == topmost)
        return;
    Qt::WindowFlags flags = widget->windowFlags();
    flags.setFlag(Qt::WindowStaysOnTopHint, topmost);
    if (QWindow* native = widget->windowHandle()) {
        widget->overrideWindowFlags(flags);
        native->setFlags(flags);
        return;
    }
    widget->setWindowFlags(flags);
}

}  // namespace

namespace {

// Gives a top-level widget the inner size that makes its outer size (frame
// and caption included) `outer`, with `frame` the room its frame takes.
void ResizeInside(QWidget& widget, QSize outer, QSize frame)
{
    const QSize size(std::max(0, outer.width() - frame.width()), std::max(0, outer.height() - frame.height()));
    // A window of fixed size (a dialog without a sizing frame) takes the
    // size its program gives it; only the user cannot change it.
    if (widget.minimumSize() == widget.maximumSize())
        widget.setFixedSize(size);
    else
        widget.resize(size);
}

QSize FrameRoom(const QWidget& widget)
{
    const TFrameMargins frame = WindowFrameOf(widget);
    return {frame.left + frame.right, frame.top + frame.bottom};
}

// A window manager frames a window some time after it is shown: until then
// Qt knows no frame, and an outer place given before would be taken for the
// inner one: the window would grow by its frame at every start, or a window
// made as large as it needs would lose its frame's room inside, and one put
// at the desktop's edge would have its caption off the screen. The size (and
// the place) waiting are given again, outside the frame, once it is known. A
// platform that never frames the window (offscreen) leaves it as it is.
class TOuterPlaceKeeper : public QObject {
public:
    explicit TOuterPlaceKeeper(QWidget& widget) : QObject(&widget), widget_(widget)
    {
        setObjectName(QStringLiteral("plv-outer-place"));
        widget.installEventFilter(this);
    }

    std::optional<QSize> size;
    std::optional<QPoint> topLeft;

    bool eventFilter(QObject* object, QEvent* event) override
    {
        if (object != &widget_ || (event->type() != QEvent::Move && event->type() != QEvent::Resize &&
                                   event->type() != QEvent::Show))
            return false;
        const QSize frame = FrameRoom(widget_);
        if (frame.isNull())
            return false;
        widget_.removeEventFilter(this);
        if (!(widget_.windowState() & (Qt::WindowMaximized | Qt::WindowMinimized | Qt::WindowFullScreen))) {
            if (size)
                ResizeInside(widget_, *size, frame);
            if (topLeft)
                widget_.move(*topLeft);
        }
        deleteLater();
        return false;
    }

private:
    QWidget& widget_;
};

// Gives a top-level window its outer size and the place of its outer
// top-left corner (either may be absent), again once the frame is known.
void SetOuterPlace(QWidget& widget, std::optional<QSize> size, std::optional<QPoint> topLeft)
{
    const QSize frame = FrameRoom(widget);
    if (size)
        ResizeInside(widget, *size, frame);
    if (topLeft)
        widget.move(*topLeft);
    auto* keeper = widget.findChild<TOuterPlaceKeeper*>(QStringLiteral("plv-outer-place"), Qt::FindDirectChildrenOnly);
    if (!frame.isNull()) {
        if (keeper) {
            widget.removeEventFilter(keeper);
            delete keeper;
        }
        return;
    }
    // What is newer replaces what still waits for the frame.
    if (!keeper)
        keeper = new TOuterPlaceKeeper(widget);
    if (size)
        keeper->size = size;
    if (topLeft)
        keeper->topLeft = topLeft;
}

}  // namespace

bool TWindow::SetWindowPos(HWND insertAfter, int x, int y, int cx, int cy, UINT flags)
{
    if (handle_) {
        // The window hears where it is going first and may change it.
        WINDOWPOS pos{handle_, insertAfter, x, y, cx, cy, flags};
        const std::shared_ptr<bool> alive = alive_;
        HandleMessage(WM_WINDOWPOSCHANGING, 0, reinterpret_cast<LPARAM>(&pos));
        if (!*alive || !handle_)
            return false;
        insertAfter = pos.hwndInsertAfter;
        x = pos.x;
        y = pos.y;
        cx = pos.cx;
        cy = pos.cy;
        flags = pos.flags;
    }
    if (!(flags & SWP_NOMOVE)) {
        Attr.X = x;
        Attr.Y = y;
    }
    if (!(flags & SWP_NOSIZE)) {
        Attr.W = std::max(0, cx);
        Attr.H = std::max(0, cy);
    }
    if (!handle_)
        return true;
    QWidget* widget = GetWidget();
    if (widget->isWindow()) {
        if (!(flags & SWP_NOSIZE) || !(flags & SWP_NOMOVE)) {
            SetOuterPlace(*widget, (flags & SWP_NOSIZE) ? std::nullopt : std::optional<QSize>(QSize(cx, cy)),
                          (flags & SWP_NOMOVE) ? std::nullopt : std::optional<QPoint>(QPoint(x, y)));
        }
    } else {
        if (!(flags & SWP_NOSIZE) && !(flags & SWP_NOMOVE))
            widget->setGeometry(x, y, std::max(0, cx), std::max(0, cy));
        else if (!(flags & SWP_NOSIZE))
            widget->resize(std::max(0, cx), std::max(0, cy));
        else if (!(flags & SWP_NOMOVE))
            widget->move(x, y);
    }
    if (!(flags & SWP_NOZORDER) && (insertAfter == HWND_TOPMOST || insertAfter == HWND_NOTOPMOST)) {
        SetTopmost(*this, insertAfter == HWND_TOPMOST);
    } else if (!(flags & SWP_NOZORDER)) {
        if (insertAfter == HWND_BOTTOM) {
            widget->lower();
        } else if (TWindow* after = GetWindowPtr(insertAfter); after && after->GetWidget()->parentWidget() == widget->parentWidget()) {
            widget->stackUnder(after->GetWidget());
            // The order of a window's children is also the Tab order of a
            // dialog's controls: the window follows `after` in both.
            if (parent_ && after->parent_ == parent_) {
                std::vector<TWindow*>& siblings = parent_->children_;
                std::erase(siblings, this);
                const auto at = std::find(siblings.begin(), siblings.end(), after);
                siblings.insert(at == siblings.end() ? at : at + 1, this);
            }
        } else {
            widget->raise();
        }
    }
    if (flags & SWP_SHOWWINDOW)
        ShowWindow(SW_SHOWNA);
    if (flags & SWP_HIDEWINDOW)
        ShowWindow(SW_HIDE);
    return true;
}

TPoint TWindow::ClientToScreen(TPoint p) const
{
    if (!handle_)
        return p;
    const QPoint q = GetClientWidget()->mapToGlobal(QPoint(p.x, p.y));
    return {q.x(), q.y()};
}

TPoint TWindow::ScreenToClient(TPoint p) const
{
    if (!handle_)
        return p;
    const QPoint q = GetClientWidget()->mapFromGlobal(QPoint(p.x, p.y));
    return {q.x(), q.y()};
}
