/*
 * Reports the margins a window manager's frame adds around a top-level widget, normally by
 * comparing Qt's frame geometry with its inner geometry. After FrameTesting::UseLateFrames it
 * reports one fixed margin instead, and only for windows that FrameShownWindows has marked as
 * framed.
 */
#include "platform/ui/window_frame.h"

#include <QApplication>
#include <QMoveEvent>
#include <QWidget>

namespace {

// Menus, lists and tips are never framed.
bool IsFramed(const QWidget& window)
{
    const Qt::WindowType type = window.windowType();
    return type != Qt::Popup && type != Qt::ToolTip && !window.windowFlags().testFlag(Qt::FramelessWindowHint);
}

// Shared by every call: while set, WindowFrameOf ignores Qt's geometry.
bool g_lateFrames = false;
TFrameMargins g_lateFrame;
constexpr const char* kFramedProperty = "plv-framed";

}  // namespace

TFrameMargins WindowFrameOf(const QWidget& window)
{
    if (!window.isWindow())
        return {};
    if (g_lateFrames)
        return IsFramed(window) && window.property(kFramedProperty).toBool() ? g_lateFrame : TFrameMargins{};
    const QRect outer = window.frameGeometry();
    const QRect inner = window.geometry();
    // Example: a frame geometry from (0,0) to (809,629) around an inner one from (8,30) to
    // (801,621) gives margins 8, 30, 8, 8.
    return {inner.left() - outer.left(), inner.top() - outer.top(), outer.right() - inner.right(),
            outer.bottom() - inner.bottom()};
}

namespace FrameTesting {

void UseLateFrames(TFrameMargins frame)
{
    g_lateFrames = true;
    g_lateFrame = frame;
}

void UseQtFrames()
{
    g_lateFrames = false;
    // Clearing the mark lets a later UseLateFrames start every window unframed again.
    for (QWidget* window : QApplication::topLevelWidgets())
        window->setProperty(kFramedProperty, QVariant());
}

bool UsingLateFrames()
{
    return g_lateFrames;
}

void FrameShownWindows()
{
    if (!g_lateFrames)
        return;
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (!window->isVisible() || !IsFramed(*window) || window->property(kFramedProperty).toBool())
            continue;
        window->setProperty(kFramedProperty, true);
        // A move to the same place makes listeners such as TOuterPlaceKeeper check the frame
        // again.
        QMoveEvent moved(window->pos(), window->pos());
        QApplication::sendEvent(window, &moved);
    }
}

}  // namespace FrameTesting
