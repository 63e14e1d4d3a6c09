#include "platform/ui/focus_watch.h"

#include "platform/ui/window_bridge.h"

#include <QApplication>
#include <QMenuBar>
#include <QWidget>

TFocusWatch::TFocusWatch(std::function<void(HWND gaining)> handler) : context_(std::make_unique<QObject>())
{
    auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
    if (!app)
        return;
    QObject::connect(app, &QApplication::focusChanged, context_.get(),
                     [handler = std::move(handler)](QWidget*, QWidget* now) {
                         // A menu opened by its letter lends Qt's focus to the
                         // menu bar while it is open. The control keeps the
                         // focus, as its window messages say: a watcher told
                         // otherwise would act on the menu under the engineer's
                         // eyes (relabelling it undoes its greyed items).
                         if (qobject_cast<QMenuBar*>(now))
                             return;
                         // An inner widget (a combo box's edit) stands for its window.
                         TWindow* window = TWindowBridge::WindowFor(now);
                         handler(window ? window->GetHandle() : nullptr);
                     });
}

TFocusWatch::~TFocusWatch() = default;
