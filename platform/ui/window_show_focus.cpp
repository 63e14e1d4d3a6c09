// Showing, enabling and focusing a window.

#include "platform/ui/window.h"

#include "platform/ui/window_api.h"

#include <QApplication>
#include <QPointer>
#include <QWidget>

// ---------------------------------------------------------------- show, enable, focus

bool TWindow::ShowWindow(int cmdShow)
{
    const bool wasVisible = (Attr.Style & WS_VISIBLE) != 0;
    if (cmdShow == SW_HIDE)
        Attr.Style &= ~WS_VISIBLE;
    else
        Attr.Style |= WS_VISIBLE;
    if (!handle_)
        return wasVisible;
    QWidget* widget = GetWidget();
    if (Attr.Style & WS_CHILD) {
        widget->setVisible(cmdShow != SW_HIDE);
        return wasVisible;
    }
    switch (cmdShow) {
    case SW_HIDE:
        widget->hide();
        break;
    case SW_SHOWMAXIMIZED:
        widget->showMaximized();
        break;
    case SW_SHOWMINIMIZED:
    case SW_MINIMIZE:
    case SW_SHOWMINNOACTIVE:
        widget->showMinimized();
        break;
    case SW_RESTORE:
        widget->showNormal();
        break;
    default:
        widget->show();
        break;
    }
    return wasVisible;
}

bool TWindow::IsWindowVisible() const
{
    if (!handle_)
        return false;
    if (!(Attr.Style & WS_CHILD))
        return GetWidget()->isVisible();
    return (Attr.Style & WS_VISIBLE) && (!parent_ || parent_->IsWindowVisible());
}

namespace {

// The control that had the focus when its window was disabled. Disabling
// leaves the focus nowhere, as the programs expect, instead of Qt passing it
// on to a control of another window, which would bring that window (another
// MDI child, say) to the front; enabling the window again gives the control
// its focus back, so a dialog that waited on another is ready for the keys.
class THeldFocus : public QObject {
public:
    THeldFocus(QWidget& window, QWidget& control) : QObject(&window), control(&control)
    {
        setObjectName(QStringLiteral("plv-held-focus"));
    }
    QPointer<QWidget> control;
};

// Only a window that holds controls waits so: a control disabled itself
// lets the focus move on as usual.
void HoldFocus(QWidget& window)
{
    QWidget* focus = QApplication::focusWidget();
    if (!focus || focus == &window || !window.isAncestorOf(focus))
        return;
    delete window.findChild<THeldFocus*>(QStringLiteral("plv-held-focus"), Qt::FindDirectChildrenOnly);
    new THeldFocus(window, *focus);
    focus->clearFocus();
}

void GiveFocusBack(QWidget& window)
{
    auto* held = window.findChild<THeldFocus*>(QStringLiteral("plv-held-focus"), Qt::FindDirectChildrenOnly);
    if (!held)
        return;
    const QPointer<QWidget> control = held->control;
    delete held;
    if (control && control->isEnabled() && control->isVisible())
        control->setFocus(Qt::OtherFocusReason);
}

}  // namespace

bool TWindow::EnableWindow(bool enable)
{
    const bool wasDisabled = (Attr.Style & WS_DISABLED) != 0;
    if (enable == !wasDisabled)
        return wasDisabled;
    if (enable)
        Attr.Style &= ~WS_DISABLED;
    else
        Attr.Style |= WS_DISABLED;
    if (handle_) {
        if (!enable)
            HoldFocus(*GetWidget());
        GetWidget()->setEnabled(enable);
        if (enable)
            GiveFocusBack(*GetWidget());
        SendMessage(WM_ENABLE, enable ? 1 : 0);
    }
    return wasDisabled;
}

bool TWindow::IsWindowEnabled() const
{
    return handle_ && !(Attr.Style & WS_DISABLED);
}

HWND TWindow::SetFocus()
{
    HWND previous = GetFocus();
    if (handle_)
        GetWidget()->setFocus(Qt::OtherFocusReason);
    return previous;
}

void TWindow::BringWindowToTop()
{
    if (!handle_)
        return;
    GetWidget()->raise();
    if (!(Attr.Style & WS_CHILD))
        GetWidget()->activateWindow();
}
