/*
 * Shows a tip popup for registered controls, driven by the mouse and key messages passed to
 * RelayEvent. A move over a tool starts the wait timer. When it fires, Show places a label below
 * the pointer and starts the pop timer; Pop hides the label and stops both timers. current_ is the
 * tool under the mouse, restPoint_ is where the rest began, shown_ tells whether the label is up,
 * and held_ keeps the tip hidden after a click or key press until the mouse moves to another tool.
 * A leave filter on each tool's widget clears this state when the mouse leaves the current tool.
 */
#include "platform/ui/controls/tooltip.h"

#include "platform/ui/qt_text.h"
#include "platform/ui/timer.h"
#include "platform/ui/window_api.h"

#include <QEvent>
#include <QLabel>
#include <QObject>

#include <algorithm>
#include <functional>
#include <utility>

namespace {

// The timer ids let EvTimer tell the wait timer from the pop timer.
constexpr UINT kWaitTimer = 1;
constexpr UINT kPopTimer = 2;
// Where the tip shows, from the mouse: below the pointer's arrow.
constexpr int kOffsetX = 2;
constexpr int kOffsetY = 20;

// Mouse leaving a control with a tip: the owner hears no more moves over it.
class TLeaveWatch : public QObject {
public:
    explicit TLeaveWatch(std::function<void(QObject*)> left) : left_(std::move(left)) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Leave)
            left_(watched);
        // The filter only observes events; it never consumes them.
        return false;
    }

private:
    std::function<void(QObject*)> left_;
};

}  // namespace

const TResponseTable TTooltip::Responses{&TWindow::Responses, {
    OnMessage<&TTooltip::EvTimer>(WM_TIMER),
}};

TTooltip::TTooltip(TWindow* owner, TModule* module) : TWindow(owner, nullptr, module)
{
    Attr.Style = WS_POPUP;
    leaveWatch_ = std::make_unique<TLeaveWatch>([this](QObject* widget) {
        // A leave resets the state only for the tool currently under the mouse.
        if (current_ && current_->GetWidget() == widget) {
            Pop();
            current_ = nullptr;
            held_ = false;
        }
    });
}

TTooltip::~TTooltip()
{
    // Destroys the window only if one exists.
    if (IsWindow())
        Destroy();
}

QWidget* TTooltip::CreateWidget(QWidget* /*parent*/)
{
    auto* label = new QLabel;
    // A frameless tool-tip window that does not take activation, so focus stays where it was.
    label->setWindowFlags(Qt::ToolTip | Qt::FramelessWindowHint);
    label->setAttribute(Qt::WA_ShowWithoutActivating);
    label->setTextFormat(Qt::PlainText);
    label->setFocusPolicy(Qt::NoFocus);
    label->setFrameStyle(QFrame::Box | QFrame::Plain);
    label->setMargin(2);
    label->setForegroundRole(QPalette::ToolTipText);
    label->setBackgroundRole(QPalette::ToolTipBase);
    label->setAutoFillBackground(true);
    return label;
}

void TTooltip::SetupWindow()
{
    TWindow::SetupWindow();
    // Track skips a control that has no widget yet, so each tool is tracked again once the tooltip
    // window is set up.
    for (const Tool& tool : tools_)
        Track(*tool.control);
}

void TTooltip::Track(TWindow& control)
{
    // Moves of the mouse with no button held reach only a widget that asks for them.
    if (QWidget* widget = control.GetWidget()) {
        widget->setMouseTracking(true);
        // Removing the filter first keeps one filter per widget when Track runs again for the same
        // control.
        widget->removeEventFilter(leaveWatch_.get());
        widget->installEventFilter(leaveWatch_.get());
    }
}

void TTooltip::CleanupWindow()
{
    Pop();
    current_ = nullptr;
    TWindow::CleanupWindow();
}

void TTooltip::AddTool(TWindow& control, const std::string& text)
{
    auto it = std::find_if(tools_.begin(), tools_.end(), [&](const Tool& t) { return t.control == &control; });
    // A control that is already registered only gets its new text.
    if (it != tools_.end())
        it->text = text;
    else
        tools_.push_back({&control, text});
    Track(control);
}

void TTooltip::DeleteTool(TWindow& control)
{
    // Deleting the tool under the mouse hides its tip before the entry goes.
    if (current_ == &control) {
        Pop();
        current_ = nullptr;
    }
    std::erase_if(tools_, [&](const Tool& t) { return t.control == &control; });
}

const TTooltip::Tool* TTooltip::ToolOf(HWND hwnd) const
{
    // The control itself or a window inside it (a combo box's field).
    for (TWindow* w = GetWindowPtr(hwnd); w; w = w->GetParentO()) {
        for (const Tool& tool : tools_) {
            if (tool.control == w)
                return &tool;
        }
    }
    return nullptr;
}

void TTooltip::RelayEvent(const MSG& msg)
{
    switch (msg.message) {
    case WM_MOUSEMOVE: {
        // Finds the tool for the window under the mouse or for any of its ancestors.
        const Tool* tool = ToolOf(msg.hwnd);
        TPoint at;
        GetCursorPos(&at);
        // A move a control leaves to its parent is still a move over the control.
        if (!tool && current_ && current_->IsWindowVisible() && current_->GetWindowRect().Contains(at))
            return;
        // The mouse is over no tool, so the tip is hidden and forgotten.
        if (!tool) {
            Pop();
            current_ = nullptr;
            held_ = false;
            return;
        }
        // On reaching a new tool, the rest starts from the current point with a fresh wait.
        if (tool->control != current_) {
            Pop();
            current_ = tool->control;
            held_ = false;
            restPoint_ = at;
            Wait(*tool);
        } else if (!shown_ && !held_ && at != restPoint_) {
            // Still moving: the rest starts again.
            restPoint_ = at;
            Wait(*tool);
        }
        return;
    }
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
        // A click or key press hides the tip. held_ keeps it hidden over the same tool until the
        // mouse moves on.
        Pop();
        held_ = current_ != nullptr;
        return;
    default:
        return;
    }
}

void TTooltip::Wait(const Tool&)
{
    // The window is created at the first wait; if creation fails, no timer starts.
    if (!IsWindow())
        Create();
    if (IsWindow())
        SetTimer(kWaitTimer, kInitialDelay);
}

void TTooltip::EvTimer(UINT id)
{
    // Killing the timer makes each one fire only once.
    KillTimer(id);
    if (id == kWaitTimer)
        Show();
    else if (id == kPopTimer)
        Pop();
}

void TTooltip::Show()
{
    // The tool is looked up again because it may have been deleted during the wait. An empty text
    // or a hidden control shows nothing.
    const Tool* tool = current_ ? ToolOf(current_->GetHandle()) : nullptr;
    if (!tool || tool->text.empty() || !current_->IsWindowVisible())
        return;
    auto* label = static_cast<QLabel*>(GetWidget());
    label->setText(ToQString(tool->text));
    label->adjustSize();
    TPoint at;
    GetCursorPos(&at);
    // With the pointer at (100,200), the tip's corner is at (102,220).
    label->move(at.x + kOffsetX, at.y + kOffsetY);
    label->show();
    label->raise();
    shown_ = true;
    SetTimer(kPopTimer, kAutoPopDelay);
}

void TTooltip::Pop()
{
    // Without a window, there is neither a label nor a timer to stop.
    if (!IsWindow())
        return;
    KillTimer(kWaitTimer);
    KillTimer(kPopTimer);
    if (shown_)
        GetWidget()->hide();
    shown_ = false;
}

std::string TTooltip::GetShownText() const
{
    // Answers an empty string while no tip is showing.
    if (!shown_ || !IsWindow())
        return {};
    return FromQString(static_cast<const QLabel*>(GetWidget())->text());
}
