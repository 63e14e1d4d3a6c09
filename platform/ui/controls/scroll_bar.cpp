/*
 * Wraps a QScrollBar so it acts as a system scroll bar whose position changes only when the
 * program sets it. Each user action on the widget is undone at once and reported to the parent by
 * Notify as WM_HSCROLL or WM_VSCROLL with an SB_ code. EvScroll handles the same messages when
 * they name this bar's handle and passes each code to an SB handler, which moves the bar through
 * SetPosition. SetPosition and SetRange send SBM_ messages that DefWindowProc applies.
 * DefWindowProc raises programmatic_ while it changes the value or range, and the action handler
 * ignores anything that arrives during that time.
 */
#include "platform/ui/controls/scroll_bar.h"

#include "platform/ui/window_api.h"

#include <QScrollBar>

#include <algorithm>
#include <cstdlib>

// Both orientations go to EvScroll; any other message falls through to TControl's table.
const TResponseTable TScrollBar::Responses{&TControl::Responses, {
    OnMessage<&TScrollBar::EvScroll>(WM_HSCROLL),
    OnMessage<&TScrollBar::EvScroll>(WM_VSCROLL),
}};

TScrollBar::TScrollBar(TWindow* parent, int id, int x, int y, int w, int h, bool isHScrollBar, TModule* module)
    : TControl(parent, id, nullptr, x, y, w, h, module)
{
    // Later code reads only the SBS_VERT bit to choose the Qt orientation and the message that
    // Notify sends.
    Attr.Style = (Attr.Style & ~WS_TABSTOP) | (isHScrollBar ? SBS_HORZ : SBS_VERT);
    // A zero thickness takes the system's standard thickness for that orientation; the length is
    // kept as given.
    if (isHScrollBar && Attr.H == 0)
        Attr.H = GetSystemMetrics(SM_CYHSCROLL);
    if (!isHScrollBar && Attr.W == 0)
        Attr.W = GetSystemMetrics(SM_CXVSCROLL);
}

TScrollBar::TScrollBar(TWindow* parent, int resourceId, TModule* module) : TControl(parent, resourceId, module)
{
}

QWidget* TScrollBar::CreateWidget(QWidget* parent)
{
    // The range starts at 0..100 with a page step of 10 until SetRange replaces it.
    bar_ = new QScrollBar((Attr.Style & SBS_VERT) ? Qt::Vertical : Qt::Horizontal, parent);
    bar_->setRange(0, 100);
    bar_->setPageStep(10);
    // The parent decides the new position: every action is told, then undone.
    QObject::connect(bar_, &QAbstractSlider::actionTriggered, SignalContext(), [this](int action) {
        // Skips actions that arrive while DefWindowProc is setting the value or range.
        if (programmatic_)
            return;
        // When actionTriggered fires, Qt has already moved sliderPosition to the target but not
        // the value. Resetting it to the value cancels the move. For example, with the value at
        // 40, a page-down click requests 50, the bar stays at 40, and the parent receives
        // SB_PAGEDOWN.
        const int requested = bar_->sliderPosition();
        bar_->setSliderPosition(bar_->value());
        switch (action) {
        case QAbstractSlider::SliderSingleStepSub:
            Notify(SB_LINEUP, 0);
            break;
        case QAbstractSlider::SliderSingleStepAdd:
            Notify(SB_LINEDOWN, 0);
            break;
        case QAbstractSlider::SliderPageStepSub:
            Notify(SB_PAGEUP, 0);
            break;
        case QAbstractSlider::SliderPageStepAdd:
            Notify(SB_PAGEDOWN, 0);
            break;
        case QAbstractSlider::SliderToMinimum:
            Notify(SB_TOP, 0);
            break;
        case QAbstractSlider::SliderToMaximum:
            Notify(SB_BOTTOM, 0);
            break;
        case QAbstractSlider::SliderMove:
            // Only the drag carries a position, which is the one the user asked for.
            Notify(SB_THUMBTRACK, requested);
            break;
        default:
            break;
        }
    });
    // Releasing the thumb reports SB_THUMBPOSITION with the slider's position at that moment.
    QObject::connect(bar_, &QAbstractSlider::sliderReleased, SignalContext(), [this] { Notify(SB_THUMBPOSITION, bar_->sliderPosition()); });
    ApplyFocusPolicy(bar_);
    return bar_;
}

void TScrollBar::Notify(UINT code, int position)
{
    // A bar with no parent reports nothing.
    if (!GetParentO())
        return;
    ::SendMessage(GetParent(), (Attr.Style & SBS_VERT) ? WM_VSCROLL : WM_HSCROLL,
                  MAKEWPARAM(static_cast<WORD>(code), static_cast<WORD>(position)), HandleToLParam(GetHandle()));
}

// Before the widget exists, the range reads 0..0 and the position reads 0.
void TScrollBar::GetRange(int& min, int& max) const
{
    min = bar_ ? bar_->minimum() : 0;
    max = bar_ ? bar_->maximum() : 0;
}

int TScrollBar::GetPosition() const
{
    return bar_ ? bar_->value() : 0;
}

void TScrollBar::SetRange(int min, int max, bool /*redraw*/)
{
    // The call goes through SendMessage, so DefWindowProc's SBM_SETRANGE branch applies it; the
    // redraw flag is not used.
    SendMessage(SBM_SETRANGE, static_cast<WPARAM>(min), max);
}

void TScrollBar::SetPosition(int position, bool redraw)
{
    SendMessage(SBM_SETPOS, static_cast<WPARAM>(position), redraw ? 1 : 0);
}

int TScrollBar::DeltaPos(int delta)
{
    int min = 0;
    int max = 0;
    GetRange(min, max);
    // The upper bound is lifted to min so that std::clamp never gets an inverted range. For
    // example, with range 0..100, position 95 and delta 10, the result is 105, clamped to 100.
    SetPosition(std::clamp(GetPosition() + delta, min, std::max(min, max)));
    return GetPosition();
}

void TScrollBar::SBLineUp()
{
    DeltaPos(-LineMagnitude);
}

void TScrollBar::SBLineDown()
{
    DeltaPos(LineMagnitude);
}

void TScrollBar::SBPageUp()
{
    DeltaPos(-PageMagnitude);
}

void TScrollBar::SBPageDown()
{
    DeltaPos(PageMagnitude);
}

void TScrollBar::SBThumbPosition(int position)
{
    SetPosition(position);
}

void TScrollBar::SBThumbTrack(int position)
{
    SetPosition(position);
}

void TScrollBar::SBTop()
{
    int min = 0;
    int max = 0;
    GetRange(min, max);
    SetPosition(min);
}

void TScrollBar::SBBottom()
{
    int min = 0;
    int max = 0;
    GetRange(min, max);
    SetPosition(max);
}

// Does nothing by default.
void TScrollBar::SBEndScroll()
{
}

void TScrollBar::EvScroll(UINT code, UINT position, HWND scrollBar)
{
    // A scroll message about another bar's handle gets default processing.
    if (scrollBar != GetHandle()) {
        DefaultProcessing();
        return;
    }
    // The 16-bit field is sign-extended, so a position packed as 65535 comes back as -1. Positions
    // outside 16 bits do not survive the round trip through Notify.
    const int pos = static_cast<std::int16_t>(position);
    switch (code) {
    case SB_LINEUP:
        SBLineUp();
        break;
    case SB_LINEDOWN:
        SBLineDown();
        break;
    case SB_PAGEUP:
        SBPageUp();
        break;
    case SB_PAGEDOWN:
        SBPageDown();
        break;
    case SB_THUMBPOSITION:
        SBThumbPosition(pos);
        break;
    case SB_THUMBTRACK:
        SBThumbTrack(pos);
        break;
    case SB_TOP:
        SBTop();
        break;
    case SB_BOTTOM:
        SBBottom();
        break;
    case SB_ENDSCROLL:
        SBEndScroll();
        break;
    default:
        break;
    }
}

LRESULT TScrollBar::DefWindowProc(UINT msg, WPARAM wParam, LPARAM lParam)
{
    // Before the widget exists, every message goes to the base procedure.
    if (!bar_)
        return TControl::DefWindowProc(msg, wParam, lParam);
    switch (msg) {
    // Answers the previous position. The counter stays raised while setValue runs, so any action
    // it triggers is not reported back to the parent.
    case SBM_SETPOS: {
        const int previous = bar_->value();
        ++programmatic_;
        bar_->setValue(static_cast<int>(static_cast<std::intptr_t>(wParam)));
        --programmatic_;
        return previous;
    }
    case SBM_GETPOS:
        return bar_->value();
    case SBM_SETRANGE: {
        const int min = static_cast<int>(static_cast<std::intptr_t>(wParam));
        // An inverted range collapses to one point: min 10 with max 5 becomes 10..10. The answer
        // is the value after setRange, which may have clamped it.
        const int max = std::max(min, static_cast<int>(lParam));
        ++programmatic_;
        bar_->setRange(min, max);
        --programmatic_;
        return bar_->value();
    }
    // The bounds are written through the pointers passed in wParam and lParam, skipping a null
    // one.
    case SBM_GETRANGE:
        if (wParam)
            *reinterpret_cast<int*>(wParam) = bar_->minimum();
        if (lParam)
            *reinterpret_cast<int*>(lParam) = bar_->maximum();
        return 0;
    // A release of the left button ends any scroll with SB_ENDSCROLL, after the base procedure has
    // handled it.
    case WM_LBUTTONUP: {
        const LRESULT result = TControl::DefWindowProc(msg, wParam, lParam);
        Notify(SB_ENDSCROLL, 0);
        return result;
    }
    case WM_MOUSEWHEEL: {
        // Each notch steps the arrows three lines, the desktop's usual; the
        // small turns of a fine wheel add up to notches.
        wheelTurn_ += GET_WHEEL_DELTA_WPARAM(wParam);
        // Division truncates toward zero and the remainder is kept with its sign. For example,
        // with WHEEL_DELTA at 120, turns of 40, 40 and 50 add up to 130, giving one notch with 10
        // kept; -130 gives -1 notch with -10 kept.
        const int notches = wheelTurn_ / WHEEL_DELTA;
        wheelTurn_ -= notches * WHEEL_DELTA;
        if (notches == 0)
            return 0;
        const UINT code = notches > 0 ? SB_LINEUP : SB_LINEDOWN;
        // One notch away from the user sends three SB_LINEUP messages, then a single SB_ENDSCROLL.
        for (int line = 0; line < std::abs(notches) * kWheelLines; ++line)
            Notify(code, 0);
        Notify(SB_ENDSCROLL, 0);
        return 0;
    }
    default:
        return TControl::DefWindowProc(msg, wParam, lParam);
    }
}

UINT TScrollBar::DialogCode(const MSG* /*msg*/) const
{
    // Dialog navigation leaves the arrow keys to the bar.
    return DLGC_WANTARROWS;
}
