/*
 * Creates the Qt widget behind a push button and answers the button messages against it.
 * CreateWidget picks a widget by the button kind: an owner-drawn one hands each paint to the
 * parent window as WM_DRAWITEM, and any other kind paints normally and then adds a dotted focus
 * rectangle. Qt's clicked signal becomes a BN_CLICKED notification to the parent. SetIsDefault and
 * Click send BM_SETSTYLE and BM_CLICK, which DefWindowProc handles, so calls from code and
 * messages from elsewhere take the same path.
 */
#include "platform/ui/controls/button.h"

#include "platform/ui/paint_bridge.h"
#include "platform/ui/qt_text.h"
#include "platform/ui/window_api.h"
#include "platform/ui/window_bridge.h"

#include <QPainter>
#include <QPen>
#include <QPushButton>

namespace {

// A button whose owner draws it.
class OwnerDrawButton : public QPushButton {
public:
    using QPushButton::QPushButton;

protected:
    void paintEvent(QPaintEvent*) override
    {
        TWindow* window = TWindowBridge::WindowFor(this);
        // A button with no window or no parent window gets no drawing at all, since there is no
        // owner to draw it.
        if (!window || !window->GetParentO())
            return;
        DRAWITEMSTRUCT item;
        item.CtlType = ODT_BUTTON;
        item.CtlID = static_cast<UINT>(window->GetId());
        item.itemAction = ODA_DRAWENTIRE;
        // For example, a pressed, focused, enabled button gets ODS_SELECTED | ODS_FOCUS.
        item.itemState = (isDown() ? ODS_SELECTED : 0) | (hasFocus() ? ODS_FOCUS : 0) | (isEnabled() ? 0 : ODS_DISABLED);
        item.hwndItem = window->GetHandle();
        item.rcItem = TRect(0, 0, width(), height());
        const HWND owner = window->GetParent();
        QPainter painter(this);
        // The device context exists only inside this callback, so hDC is set and the message is
        // sent there; the owner must not keep the pointer after WM_DRAWITEM returns.
        PaintWithDC(painter, [&](TDC& dc) {
            item.hDC = &dc;
            SendMessage(owner, WM_DRAWITEM, item.CtlID, reinterpret_cast<LPARAM>(&item));
        });
    }
};

// A push button that shows the keyboard focus with a dotted rectangle
// inside its face, as desktop buttons do. The style alone marks a focused
// button as it marks the default one, so a Tab onto the default button
// would show nothing.
class PushButton : public QPushButton {
public:
    using QPushButton::QPushButton;

protected:
    void paintEvent(QPaintEvent* event) override
    {
        QPushButton::paintEvent(event);
        if (!hasFocus())
            return;
        QPainter painter(this);
        QPen pen(palette().color(QPalette::ButtonText));
        pen.setStyle(Qt::DotLine);
        painter.setPen(pen);
        // On a 75x23 button, rect() ends at (74,22), so the dotted rectangle runs from (4,4) to
        // (69,17).
        painter.drawRect(rect().adjusted(4, 4, -5, -5));
    }
};

}  // namespace

TButton::TButton(TWindow* parent, int id, const char* text, int x, int y, int w, int h, bool isDefault,
                 TModule* module)
    : TControl(parent, id, text, x, y, w, h, module)
{
    // isDefault picks the kind of button, and WS_GROUP is cleared whatever the base constructor
    // set.
    Attr.Style = (Attr.Style | (isDefault ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON)) & ~WS_GROUP;
}

TButton::TButton(TWindow* parent, int resourceId, TModule* module) : TControl(parent, resourceId, module)
{
}

QWidget* TButton::CreateWidget(QWidget* parent)
{
    // Only the owner-draw kind gets OwnerDrawButton; every other kind, including the default push
    // button, gets PushButton.
    QPushButton* button = (Attr.Style & BS_TYPEMASK) == BS_OWNERDRAW
                              ? static_cast<QPushButton*>(new OwnerDrawButton(parent))
                              : new PushButton(parent);
    // The dialog, not Qt, decides which button Enter presses.
    button->setAutoDefault(false);
    // Mouse clicks, keyboard presses and click() from BM_CLICK all emit clicked, so each becomes
    // one BN_CLICKED.
    QObject::connect(button, &QPushButton::clicked, SignalContext(), [this] { NotifyParent(BN_CLICKED); });
    ApplyFocusPolicy(button);
    return button;
}

void TButton::TextChanged()
{
    if (auto* button = qobject_cast<QAbstractButton*>(GetWidget()))
        button->setText(ToQString(StoredTitle()));
}

void TButton::StyleChanged(DWORD oldStyle)
{
    TControl::StyleChanged(oldStyle);
    // Brings Qt's default-button look in line with the style, for example after BM_SETSTYLE.
    if (auto* button = qobject_cast<QPushButton*>(GetWidget()))
        button->setDefault(IsDefault());
}

void TButton::SetIsDefault(bool isDefault)
{
    SendMessage(BM_SETSTYLE, isDefault ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON, 1);
}

void TButton::Click()
{
    SendMessage(BM_CLICK);
}

LRESULT TButton::DefWindowProc(UINT msg, WPARAM wParam, LPARAM lParam)
{
    auto* button = qobject_cast<QAbstractButton*>(GetWidget());
    switch (msg) {
    case BM_CLICK:
        // A disabled button ignores BM_CLICK, and no BN_CLICKED is sent; the result is 0 either
        // way.
        if (button && IsWindowEnabled())
            button->click();
        return 0;
    case BM_SETSTYLE:
        // Only the kind of button changes; the other style bits stay.
        SetStyle((Attr.Style & ~BS_TYPEMASK) | (static_cast<DWORD>(wParam) & BS_TYPEMASK));
        return 0;
    case BM_GETSTATE:
        // Reports only the pushed and focus bits; without a widget the state is 0.
        return button ? ((button->isDown() ? BST_PUSHED : 0) | (button->hasFocus() ? BST_FOCUS : 0)) : 0;
    case BM_SETSTATE:
        if (button)
            button->setDown(wParam != 0);
        return 0;
    default:
        return TControl::DefWindowProc(msg, wParam, lParam);
    }
}

UINT TButton::DialogCode(const MSG* /*msg*/) const
{
    // Tells the dialog whether this button is the default one, so the dialog knows which button
    // Enter presses.
    return DLGC_BUTTON | (IsDefault() ? DLGC_DEFPUSHBUTTON : DLGC_UNDEFPUSHBUTTON);
}
