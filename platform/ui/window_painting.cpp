// Painting a window: the paint message served from its backing image or
// its Paint, and the invalid areas that ask for it.

#include "platform/ui/window.h"

#include "platform/ui/backing_image.h"
#include "platform/ui/paint_bridge.h"
#include "platform/ui/window_bridge.h"

#include <QCoreApplication>
#include <QPaintEvent>
#include <QPainter>
#include <QWidget>

void TWindow::EvPaint()
{
    if (PaintsNatively()) {
        PrepareNativePaint();
        DefaultProcessing();
        return;
    }
    QPaintEvent* event = TWindowBridge::PendingPaint(*this);
    if (!event)
        return;
    QPainter painter(GetClientWidget());
    if (TBackingImage* backing = GetBackingImage(*this)) {
        backing->Serve();
        backing->CopyTo(painter, event->rect());
        return;
    }
    const QRect r = event->rect();
    TRect rect(r.left(), r.top(), r.right() + 1, r.bottom() + 1);
    PaintWithDC(painter, [&](TDC& dc) { Paint(dc, true, rect); });
}

void TWindow::Paint(TDC& /*dc*/, bool /*erase*/, TRect& /*rect*/)
{
}

void TWindow::Invalidate(bool erase)
{
    if (TBackingImage* backing = GetBackingImage(*this))
        backing->Invalidate(QRegion(QRect(QPoint(0, 0), GetClientWidget()->size())), erase);
    else if (handle_)
        GetClientWidget()->update();
}

void TWindow::InvalidateRect(const TRect& rect, bool erase)
{
    const QRect r(rect.left, rect.top, rect.Width(), rect.Height());
    if (TBackingImage* backing = GetBackingImage(*this))
        backing->Invalidate(QRegion(r), erase);
    else if (handle_)
        GetClientWidget()->update(r);
}

void TWindow::UpdateWindow()
{
    if (!handle_ || !GetClientWidget()->updatesEnabled())
        return;
    // A backing image is painted now even while the window is hidden.
    if (TBackingImage* backing = GetBackingImage(*this))
        backing->Serve();
    // Only what was invalidated is painted, as the window would be later.
    if (GetClientWidget()->isVisible())
        QCoreApplication::sendPostedEvents(GetClientWidget()->window(), QEvent::UpdateRequest);
}
