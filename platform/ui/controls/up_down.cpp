/*
 * Keeps the range and position in the control's own fields and answers the up-down messages in
 * DefWindowProc; the public setters send those messages, so every change passes through that one
 * switch. A left click on one half of ArrowsWidget, or Up/Down typed into the buddy (through
 * BuddyKeys), calls Step. Step reads the buddy's text back as the position, moves it, writes it
 * back and reports it to the parent as two scroll messages. UDM_SETBUDDY moves the key filter from
 * the old buddy to the new one, aligns the control beside it and writes the position into it.
 */
#include "platform/ui/controls/up_down.h"

#include "platform/ui/controls/edit.h"
#include "platform/ui/window_api.h"
#include "platform/ui/window_bridge.h"

#include <QKeyEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOption>
#include <QWidget>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace {

// Two arrow buttons, the upper (or right) half and the lower (or left) half.
class ArrowsWidget : public QWidget {
public:
    ArrowsWidget(QWidget* parent, bool horizontal) : QWidget(parent), horizontal_(horizontal) {}

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        QStyleOption option;
        option.initFrom(this);
        const QRect all = rect();
        // The first half takes the rounded-down half and the second takes the rest: a width of 15
        // gives a first half of 7 (x 0 to 6) and a second half of 8 starting at x 7.
        const QRect first = horizontal_ ? QRect(all.left(), all.top(), all.width() / 2, all.height())
                                        : QRect(all.left(), all.top(), all.width(), all.height() / 2);
        const QRect second = horizontal_ ? QRect(first.right() + 1, all.top(), all.width() - first.width(), all.height())
                                         : QRect(all.left(), first.bottom() + 1, all.width(), all.height() - first.height());
        for (const QRect& r : {first, second}) {
            option.rect = r;
            style()->drawPrimitive(QStyle::PE_PanelButtonBevel, &option, &painter, this);
        }
        // Each arrow is drawn 2 px inside its bevel so the bevel's edge stays visible.
        option.rect = first.adjusted(2, 2, -2, -2);
        style()->drawPrimitive(horizontal_ ? QStyle::PE_IndicatorArrowLeft : QStyle::PE_IndicatorArrowUp, &option,
                               &painter, this);
        option.rect = second.adjusted(2, 2, -2, -2);
        style()->drawPrimitive(horizontal_ ? QStyle::PE_IndicatorArrowRight : QStyle::PE_IndicatorArrowDown, &option,
                               &painter, this);
    }

private:
    bool horizontal_;
};

// The Up and Down keys in the buddy step the control (UDS_ARROWKEYS).
class BuddyKeys : public QObject {
public:
    explicit BuddyKeys(HWND upDown) : upDown_(upDown) {}

    // Answers true only when it stepped, so the Up or Down key never reaches the buddy's own
    // handling; any other event passes on.
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress)
            return false;
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key != Qt::Key_Up && key != Qt::Key_Down)
            return false;
        // The up-down is looked up by handle at each key press; if the handle no longer yields a
        // TUpDown, the key passes through untouched.
        auto* upDown = dynamic_cast<TUpDown*>(GetWindowPtr(upDown_));
        if (!upDown)
            return false;
        upDown->Step(key == Qt::Key_Up ? 1 : -1);
        return true;
    }

private:
    HWND upDown_;
};

}  // namespace

TUpDown::TUpDown(TWindow* parent, int id, int x, int y, int w, int h, TWindow* buddy, TModule* module)
    : TControl(parent, id, nullptr, x, y, w, h, module), initialBuddy_(buddy)
{
    Attr.Style = WS_CHILD | WS_VISIBLE | UDS_ARROWKEYS | UDS_SETBUDDYINT | UDS_ALIGNRIGHT;
}

TUpDown::TUpDown(TWindow* parent, int resourceId, TModule* module) : TControl(parent, resourceId, module)
{
}

TUpDown::~TUpDown() = default;

QWidget* TUpDown::CreateWidget(QWidget* parent)
{
    auto* widget = new ArrowsWidget(parent, Attr.Style & UDS_HORZ);
    // With no focus policy, a click on the arrows does not take the focus from the buddy.
    widget->setFocusPolicy(Qt::NoFocus);
    return widget;
}

void TUpDown::SetupWindow()
{
    TControl::SetupWindow();
    // The buddy given to the constructor is attached only once both windows exist; a buddy without
    // a window yet is skipped.
    if (initialBuddy_ && initialBuddy_->IsWindow())
        SetBuddy(initialBuddy_->GetHandle());
}

void TUpDown::SetRange(int lower, int upper)
{
    // The 32-bit message carries the limits whole, unlike UDM_SETRANGE, which packs each into 16
    // bits.
    SendMessage(UDM_SETRANGE32, static_cast<WPARAM>(lower), upper);
}

void TUpDown::GetRange(int& lower, int& upper) const
{
    lower = lower_;
    upper = upper_;
}

int TUpDown::SetPos(int position)
{
    // Only the low 16 bits travel and the handler reads them as signed, so a position must lie in
    // -32768..32767 before clamping.
    return static_cast<int>(SendMessage(UDM_SETPOS, 0, MAKELPARAM(static_cast<WORD>(position), 0)));
}

int TUpDown::GetPos() const
{
    // UDM_GETPOS also re-reads the buddy and stores the result, which is why the const method has
    // to cast away const to send it.
    return static_cast<std::int16_t>(LOWORD(static_cast<std::uintptr_t>(const_cast<TUpDown*>(this)->SendMessage(UDM_GETPOS))));
}

HWND TUpDown::SetBuddy(HWND buddy)
{
    return reinterpret_cast<HWND>(SendMessage(UDM_SETBUDDY, reinterpret_cast<WPARAM>(buddy)));
}

int TUpDown::ReadBuddy() const
{
    // Falls back to the stored position when the buddy does not show an integer: empty text or
    // "12a" gives position_. "250" in the default range 100..0 clamps to 100.
    if (!(Attr.Style & UDS_SETBUDDYINT) || !::IsWindow(buddy_))
        return position_;
    const std::string text = ::GetWindowText(buddy_);
    char* end = nullptr;
    const long value = std::strtol(text.c_str(), &end, 10);
    if (text.empty() || (end && *end != '\0'))
        return position_;
    return static_cast<int>(std::clamp<long>(value, std::min(lower_, upper_), std::max(lower_, upper_)));
}

void TUpDown::WriteBuddy(bool byUser)
{
    if (!(Attr.Style & UDS_SETBUDDYINT) || !::IsWindow(buddy_))
        return;
    // 16 bytes hold any int with its sign and terminator ("-2147483648" is 11 characters).
    char text[16];
    std::snprintf(text, sizeof text, "%d", position_);
    if (byUser && dynamic_cast<TEdit*>(GetWindowPtr(buddy_))) {
        ::SendMessage(buddy_, EM_SETSEL, 0, -1);
        ::SendMessage(buddy_, EM_REPLACESEL, 1, reinterpret_cast<LPARAM>(text));
        return;
    }
    ::SetWindowText(buddy_, text);
}

void TUpDown::Align()
{
    TWindow* buddy = GetWindowPtr(buddy_);
    // Only a known buddy and one of the align styles move anything.
    if (!buddy || !(Attr.Style & (UDS_ALIGNRIGHT | UDS_ALIGNLEFT)))
        return;
    // With no width of its own, the control takes the width of a vertical scroll bar.
    const int width = Attr.W > 0 ? Attr.W : GetSystemMetrics(SM_CXVSCROLL);
    TWindowAttr& b = buddy->Attr;
    // The control takes its width off the buddy's side.
    if (Attr.Style & UDS_ALIGNRIGHT) {
        buddy->MoveWindow(b.X, b.Y, std::max(0, b.W - width), b.H);
        MoveWindow(b.X + b.W, b.Y, width, b.H);
    } else {
        MoveWindow(b.X, b.Y, width, b.H);
        buddy->MoveWindow(b.X + width, b.Y, std::max(0, b.W - width), b.H);
    }
}

void TUpDown::Step(int direction)
{
    // Normalising the bounds lets one test serve a range in either direction; a range of a single
    // value has nothing to step to.
    const int low = std::min(lower_, upper_);
    const int high = std::max(lower_, upper_);
    if (low == high)
        return;
    const int current = ReadBuddy();
    // "Up" runs toward the upper limit, whichever way the range runs.
    int next = current + (upper_ >= lower_ ? direction : -direction);
    if (next < low || next > high) {
        if (!(Attr.Style & UDS_WRAP))
            return;
        // Only with UDS_WRAP does stepping past an end jump to the other end: in range 0..10, up
        // from 10 gives 11, which becomes 0; without wrapping the step is dropped.
        next = next < low ? high : low;
    }
    position_ = next;
    WriteBuddy(true);
    // The new position goes to the parent as 16 bits in the high word of wParam, with the
    // control's handle in lParam.
    const UINT msg = (Attr.Style & UDS_HORZ) ? WM_HSCROLL : WM_VSCROLL;
    ::SendMessage(GetParent(), msg, MAKEWPARAM(SB_THUMBPOSITION, static_cast<WORD>(position_)),
                  HandleToLParam(GetHandle()));
    ::SendMessage(GetParent(), msg, MAKEWPARAM(SB_ENDSCROLL, static_cast<WORD>(position_)),
                  HandleToLParam(GetHandle()));
}

LRESULT TUpDown::DefWindowProc(UINT msg, WPARAM wParam, LPARAM lParam)
{
    switch (msg) {
    case UDM_SETRANGE:
        // The low word holds the upper limit and the high word the lower one, each read as signed;
        // the position is then clamped into the new range.
        upper_ = static_cast<std::int16_t>(LOWORD(static_cast<std::uintptr_t>(lParam)));
        lower_ = static_cast<std::int16_t>(HIWORD(static_cast<std::uintptr_t>(lParam)));
        position_ = std::clamp(position_, std::min(lower_, upper_), std::max(lower_, upper_));
        return 0;
    case UDM_SETRANGE32:
        lower_ = static_cast<int>(static_cast<std::intptr_t>(wParam));
        upper_ = static_cast<int>(lParam);
        position_ = std::clamp(position_, std::min(lower_, upper_), std::max(lower_, upper_));
        return 0;
    case UDM_GETRANGE:
        return MAKELRESULT(static_cast<WORD>(upper_), static_cast<WORD>(lower_));
    case UDM_GETRANGE32:
        if (wParam)
            *reinterpret_cast<int*>(wParam) = lower_;
        if (lParam)
            *reinterpret_cast<int*>(lParam) = upper_;
        return 0;
    case UDM_SETPOS: {
        const int previous = position_;
        // Answers the position from before the change, as TUpDown::SetPos promises.
        position_ = std::clamp<int>(static_cast<std::int16_t>(LOWORD(static_cast<std::uintptr_t>(lParam))),
                                    std::min(lower_, upper_), std::max(lower_, upper_));
        WriteBuddy();
        return previous;
    }
    case UDM_GETPOS:
        // Text typed into the buddy becomes the position here; the high word of the answer is
        // always 0.
        position_ = ReadBuddy();
        return MAKELRESULT(static_cast<WORD>(position_), 0);
    case UDM_SETBUDDY: {
        const HWND previous = buddy_;
        // The filter is taken off the old buddy before a new filter replaces it, since replacing
        // it destroys the old object.
        if (previous && keyFilter_) {
            if (TWindow* old = GetWindowPtr(previous))
                old->GetWidget()->removeEventFilter(keyFilter_.get());
        }
        // A handle that is not a window clears the buddy instead of keeping it.
        buddy_ = ::IsWindow(reinterpret_cast<HWND>(wParam)) ? reinterpret_cast<HWND>(wParam) : nullptr;
        if (TWindow* buddy = GetWindowPtr(buddy_)) {
            if (Attr.Style & UDS_ARROWKEYS) {
                keyFilter_ = std::make_unique<BuddyKeys>(GetHandle());
                buddy->GetWidget()->installEventFilter(keyFilter_.get());
            }
            Align();
            WriteBuddy();
        }
        return reinterpret_cast<LRESULT>(previous);
    }
    case UDM_GETBUDDY:
        return reinterpret_cast<LRESULT>(buddy_);
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
        // A disabled control swallows the click.
        if (!IsWindowEnabled())
            return 0;
        const TPoint p = LParamToPoint(lParam);
        const TRect r = GetClientRect();
        // With a client height of 20, a click at y 9 lands in the first (upper) half and steps by
        // +1.
        const bool first = (Attr.Style & UDS_HORZ) ? p.x < r.Width() / 2 : p.y < r.Height() / 2;
        // Vertically the upper arrow steps up; horizontally the left one steps down.
        Step((Attr.Style & UDS_HORZ) ? (first ? -1 : 1) : (first ? 1 : -1));
        return 0;
    }
    default:
        return TControl::DefWindowProc(msg, wParam, lParam);
    }
}

HWND CreateUpDownControl(DWORD style, int x, int y, int cx, int cy, HWND parent, int id, void* /*instance*/,
                         HWND buddy, int upper, int lower, int position)
{
    TWindow* parentWindow = GetWindowPtr(parent);
    if (!parentWindow)
        return nullptr;
    // The parent must be a known window; if it is not, nothing is made.
    auto* upDown = new TUpDown(parentWindow, id, x, y, cx, cy);
    upDown->Attr.Style = style | WS_CHILD;
    upDown->SetWindowLifetime(true);
    // A control whose window could not be made is deleted at once, so nothing is left half-built.
    if (!upDown->Create()) {
        delete upDown;
        return nullptr;
    }
    // Upper goes in the low word and lower in the high word, as the UDM_SETRANGE handler reads
    // them, so both limits are cut to 16 bits.
    upDown->SendMessage(UDM_SETRANGE, 0, MAKELPARAM(static_cast<WORD>(upper), static_cast<WORD>(lower)));
    if (buddy)
        upDown->SetBuddy(buddy);
    // The position is set after the buddy so that it shows in the buddy.
    upDown->SetPos(position);
    return upDown->GetHandle();
}
