#include "platform/ui/held_keys.h"

#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QGuiApplication>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#if defined(PLV_HAVE_XCB) && QT_CONFIG(xcb)
#include <xcb/xcb.h>

#include <deque>

namespace {

// How the keys come back. A held key is sent to the program again through
// the server (SendEvent), so that Qt reads it as it reads any key, with the
// modifiers it was typed with; the keys typed meanwhile wait behind it, so
// that none overtakes another. A key sent back carries this mark in its
// last byte (padding in the protocol), which tells it from a key another
// program sent.
constexpr uint8_t kReplayMark = 0x6B;
// A key sent back that has not come back in this time is given up for, so
// that a lost one cannot hold the keyboard for good.
constexpr int kReplayPatienceMs = 1000;

QWindow* WindowOfId(xcb_window_t id)
{
    for (QWindow* w : QGuiApplication::allWindows()) {
        if (w->handle() && w->winId() == id)
            return w;
    }
    return nullptr;
}

// Whether Qt drops a key it hands to `window`: a modal window runs that the
// window does not lie in (a window the modal one opened is its own).
bool BlockedByModal(const QWindow* window)
{
    const QWidget* modal = QApplication::activeModalWidget();
    if (!modal || !window || QApplication::activePopupWidget())
        return false;
    const QWidgetList widgets = QApplication::topLevelWidgets();
    for (const QWidget* top : widgets) {
        if (top->windowHandle() != window)
            continue;
        for (const QWidget* w = top; w; w = w->parentWidget()) {
            if (w == modal)
                return false;
        }
        return true;
    }
    return false;
}

class KeyQueue : public QObject, public QAbstractNativeEventFilter {
public:
    explicit KeyQueue(xcb_connection_t* connection) : connection_(connection)
    {
        stall_.setSingleShot(true);
        stall_.setInterval(kReplayPatienceMs);
        connect(&stall_, &QTimer::timeout, this, [this] {
            inFlight_ = 0;
            Flush();
        });
        connect(qGuiApp, &QGuiApplication::focusWindowChanged, this, [this] { Flush(); });
    }

    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override
    {
        if (type != "xcb_generic_event_t")
            return false;
        auto* event = static_cast<xcb_generic_event_t*>(message);
        const uint8_t kind = event->response_type & 0x7F;
        if (kind != XCB_KEY_PRESS && kind != XCB_KEY_RELEASE)
            return false;
        auto* key = reinterpret_cast<xcb_key_press_event_t*>(event);
        const bool replayed = (event->response_type & 0x80) && key->pad0 == kReplayMark;
        if (replayed) {
            key->pad0 = 0;
            if (inFlight_ > 0 && --inFlight_ == 0)
                stall_.stop();
            // The window it was sent to may have gone meanwhile (the key
            // before it closed the dialog): Qt takes a key only for a window
            // it knows, and gives it to the one with the keyboard anyway.
            if (!WindowOfId(key->event)) {
                if (QWindow* focus = QGuiApplication::focusWindow())
                    key->event = static_cast<xcb_window_t>(focus->winId());
            }
        }
        // Keys sent back come before every key still held from the server,
        // as they were typed before them.
        std::deque<xcb_key_press_event_t>& queue = replayed ? returned_ : held_;
        const bool behindOthers =
            replayed ? !returned_.empty() : (inFlight_ > 0 || !returned_.empty() || !held_.empty());
        QWindow* target = QGuiApplication::focusWindow();
        if (!target)
            target = WindowOfId(key->event);
        // One press at a time reaches Qt: a press that opens a modal dialog
        // blocks the frame before Qt delivers the keys it has already read
        // with it, and those would be lost.
        if (behindOthers || pressPending_ || BlockedByModal(target)) {
            queue.push_back(*key);
            ScheduleFlush();
            return true;
        }
        if (kind == XCB_KEY_PRESS) {
            pressPending_ = true;
            // Runs once Qt has handled the press: in the loop of the dialog
            // it opened, if it opened one.
            QMetaObject::invokeMethod(
                this,
                [this] {
                    pressPending_ = false;
                    Flush();
                },
                Qt::QueuedConnection);
        }
        return false;
    }

private:
    void ScheduleFlush()
    {
        if (flushScheduled_)
            return;
        flushScheduled_ = true;
        QMetaObject::invokeMethod(
            this,
            [this] {
                flushScheduled_ = false;
                Flush();
            },
            Qt::QueuedConnection);
    }

    // Sends the held keys back, in the order typed, once the window with
    // the keyboard takes them.
    void Flush()
    {
        if (inFlight_ > 0 || pressPending_ || (returned_.empty() && held_.empty()))
            return;
        QWindow* target = QGuiApplication::focusWindow();
        if (!target || !target->handle() || BlockedByModal(target))
            return;
        const auto window = static_cast<xcb_window_t>(target->winId());
        for (std::deque<xcb_key_press_event_t>* queue : {&returned_, &held_}) {
            for (xcb_key_press_event_t key : *queue) {
                key.response_type &= 0x7F;
                key.event = window;
                key.child = XCB_NONE;
                key.pad0 = kReplayMark;
                xcb_send_event(connection_, false, window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&key));
                ++inFlight_;
            }
            queue->clear();
        }
        xcb_flush(connection_);
        stall_.start();
    }

    xcb_connection_t* connection_;
    std::deque<xcb_key_press_event_t> held_;      // from the server, not yet given to Qt
    std::deque<xcb_key_press_event_t> returned_;  // sent back and come back, held again
    int inFlight_ = 0;                            // sent back, not yet come back
    bool pressPending_ = false;                   // a press given to Qt that it has not handled yet
    bool flushScheduled_ = false;
    QTimer stall_;
};

}  // namespace

void HeldKeys::Install()
{
    static QPointer<QObject> installed;
    if (installed || !qApp || QGuiApplication::platformName() != QLatin1String("xcb"))
        return;
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (!x11 || !x11->connection())
        return;
    auto* queue = new KeyQueue(x11->connection());
    queue->setParent(qApp);
    qApp->installNativeEventFilter(queue);
    installed = queue;
}

#else

void HeldKeys::Install() {}

#endif
