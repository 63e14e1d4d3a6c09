/*
 * Hosts MDI children in a Qt MDI area and keeps its own record of the active child (active_),
 * separate from Qt's current sub-window. Activate is the single path that changes active_: it
 * syncs Qt, sends WM_MDIACTIVATE to the losing and gaining children, and rebuilds the Window menu.
 * Children call ChildCreated from their setup. They leave through WM_MDIDESTROY, which picks a
 * successor before the child is destroyed. The arranging commands, the Window menu list and the
 * remaining WM_MDI* messages all work from GetMDIChildren, counting only shown children where
 * order matters.
 */
#include "platform/ui/mdi_client.h"

#include "platform/ui/frame_window.h"
#include "platform/ui/controls/tab_control.h"
#include "platform/ui/dialog.h"
#include "platform/ui/mdi_child.h"
#include "platform/ui/menu.h"
#include "platform/ui/property_sheet.h"
#include "platform/ui/window_api.h"
#include "platform/ui/window_bridge.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>

#include <algorithm>
#include <string>

namespace {

// Qt's MDI area takes Ctrl+Tab for its window switching from every window of
// the program, ahead of the window with the focus. In a property sheet, or a
// dialog with tabs, the key turns the pages or tabs, as it does in a window
// of its own: there the area lets it pass on to the focus. The frame's
// switching stays on Ctrl+F6.
class TMdiArea : public QMdiArea {
public:
    using QMdiArea::QMdiArea;

protected:
    // Returning false before QMdiArea sees the key leaves the area's switching out of it, so the
    // key goes on to the focus widget as usual.
    bool eventFilter(QObject* object, QEvent* event) override
    {
        if ((event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease) && IsSheetCtrlTab(*event))
            return false;
        return QMdiArea::eventFilter(object, event);
    }

private:
    static bool IsSheetCtrlTab(QEvent& event)
    {
        const auto& key = static_cast<QKeyEvent&>(event);
        // Only Ctrl+Tab and Ctrl+Shift+Tab (which arrives as Backtab) qualify; every other key
        // takes the area's normal path.
        if ((key.key() != Qt::Key_Tab && key.key() != Qt::Key_Backtab) || !(key.modifiers() & Qt::ControlModifier))
            return false;
        // Walks from the focused window up through its parents, so a control deep inside a sheet
        // or tabbed dialog still counts.
        for (TWindow* w = GetWindowPtr(GetFocus()); w; w = w->GetParentO()) {
            if (dynamic_cast<TPropertySheet*>(w) || (dynamic_cast<TDialog*>(w) && HasShownTabs(*w)))
                return true;
        }
        return false;
    }

    static bool HasShownTabs(const TWindow& dialog)
    {
        for (TWindow* child : dialog.GetChildren()) {
            // Only direct children are checked, and a hidden tab control does not count.
            if (dynamic_cast<TTabControl*>(child) && child->IsWindowVisible())
                return true;
        }
        return false;
    }
};

}  // namespace

// All five arranging commands are enabled while any child window exists, including hidden ones.
const TResponseTable TMDIClient::Responses{&TWindow::Responses, {
    OnCommand<&TMDIClient::CmCascadeChildren>(CM_CASCADECHILDREN),
    OnCommand<&TMDIClient::CmTileChildren>(CM_TILECHILDREN),
    OnCommand<&TMDIClient::CmTileChildrenHoriz>(CM_TILECHILDRENHORIZ),
    OnCommand<&TMDIClient::CmArrangeIcons>(CM_ARRANGEICONS),
    OnCommand<&TMDIClient::CmCloseChildren>(CM_CLOSECHILDREN),
    OnCommandEnable<&TMDIClient::CeChildrenExist>(CM_CASCADECHILDREN),
    OnCommandEnable<&TMDIClient::CeChildrenExist>(CM_TILECHILDREN),
    OnCommandEnable<&TMDIClient::CeChildrenExist>(CM_TILECHILDRENHORIZ),
    OnCommandEnable<&TMDIClient::CeChildrenExist>(CM_ARRANGEICONS),
    OnCommandEnable<&TMDIClient::CeChildrenExist>(CM_CLOSECHILDREN),
}};

TMDIClient::TMDIClient(TModule* module) : TWindow(nullptr, nullptr, module)
{
    Attr.Style = WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN;
    Attr.X = Attr.Y = Attr.W = Attr.H = 0;
}

TMDIClient::~TMDIClient()
{
    if (IsWindow())
        Destroy(0);
}

QWidget* TMDIClient::CreateWidget(QWidget* parent)
{
    area_ = new TMdiArea(parent);
    // Qt's own order is by creation; WM_MDIDESTROY asks explicitly for history order when it needs
    // recency.
    area_->setActivationOrder(QMdiArea::CreationOrder);
    QObject::connect(area_, &QMdiArea::subWindowActivated, SignalContext(),
                     [this](QMdiSubWindow* subWindow) { SubWindowActivated(subWindow); });
    return area_;
}

std::vector<TMDIChild*> TMDIClient::GetMDIChildren() const
{
    // Keeps only TMDIChild windows that are still live, hidden ones included, in GetChildren
    // order.
    std::vector<TMDIChild*> children;
    for (TWindow* w : GetChildren()) {
        if (auto* child = dynamic_cast<TMDIChild*>(w); child && child->IsWindow())
            children.push_back(child);
    }
    return children;
}

TMDIChild* TMDIClient::GetActiveMDIChild() const
{
    // active_ can outlast its window, so a dead child reads as no active child.
    return active_ && active_->IsWindow() ? active_ : nullptr;
}

// ---------------------------------------------------------------- activation

void TMDIClient::SubWindowActivated(QMdiSubWindow* subWindow)
{
    // Qt reports "none" whenever the frame stops being the active window; the
    // child stays the active one of the client then.
    if (!subWindow)
        return;
    // Sub-windows that do not belong to this client's children are ignored.
    if (auto* child = dynamic_cast<TMDIChild*>(TWindowBridge::WindowFor(subWindow));
        child && child->GetParentO() == this)
        Activate(child);
}

void TMDIClient::Activate(TMDIChild* child)
{
    // A null child means no child is active; a dead or foreign child is ignored entirely.
    if (child && (!child->IsWindow() || child->GetParentO() != this))
        return;
    // Re-activating the current child only brings Qt's current sub-window back in line and sends
    // no messages.
    if (child == active_) {
        if (child && area_ && area_->currentSubWindow() != child->subWindow_)
            area_->setActiveSubWindow(child->subWindow_);
        return;
    }
    // Read through GetActiveMDIChild so that a former child whose window is gone gets no message.
    TMDIChild* previous = GetActiveMDIChild();
    active_ = child;
    if (child && area_)
        area_->setActiveSubWindow(child->subWindow_);
    // Both children get the same pair: the losing handle in wParam and the gaining handle in
    // lParam.
    const WPARAM losing = reinterpret_cast<WPARAM>(previous ? previous->GetHandle() : nullptr);
    const LPARAM gaining = HandleToLParam(child ? child->GetHandle() : nullptr);
    if (previous)
        previous->SendMessage(WM_MDIACTIVATE, losing, gaining);
    // If the losing child's handler activates another child during its message, active_ has moved
    // on, and the stale gaining message is skipped.
    if (child && child == active_)
        child->SendMessage(WM_MDIACTIVATE, losing, gaining);
    RefreshWindowMenu();
}

void TMDIClient::ChildCreated(TMDIChild& child)
{
    // A child created hidden is not activated here; ShowWindow activates it once it is shown.
    if (child.IsWindowVisible())
        Activate(&child);
    RefreshWindowMenu();
}

void TMDIClient::ChildDestroyed(TMDIChild& child)
{
    // Only clears the pointer; choosing a successor is left to WM_MDIDESTROY.
    if (active_ == &child)
        active_ = nullptr;
}

TMDIChild* TMDIClient::NextChild(TMDIChild* from, bool previous) const
{
    std::vector<TMDIChild*> visible;
    for (TMDIChild* c : GetMDIChildren()) {
        if (c->IsWindowVisible())
            visible.push_back(c);
    }
    if (visible.empty())
        return nullptr;
    auto it = std::find(visible.begin(), visible.end(), from);
    // With a null or hidden starting child, the first shown child is returned.
    if (it == visible.end())
        return visible.front();
    const auto n = static_cast<std::ptrdiff_t>(visible.size());
    const std::ptrdiff_t i = it - visible.begin();
    // Adding n keeps the index non-negative. For example, with n=3, i=0 and previous set: -1 % 3
    // is -1 in C++, (-1+3) % 3 = 2, so the last child is returned.
    return visible[static_cast<std::size_t>(((previous ? i - 1 : i + 1) % n + n) % n)];
}

// ---------------------------------------------------------------- arranging

bool TMDIClient::CloseChildren()
{
    // Every child is asked before any is destroyed, so a single refusal leaves all of them open.
    const std::vector<TMDIChild*> children = GetMDIChildren();
    for (TMDIChild* child : children) {
        if (!child->CanClose())
            return false;
    }
    for (TMDIChild* child : GetMDIChildren())
        child->Destroy(0);
    return true;
}

void TMDIClient::CascadeChildren()
{
    if (area_)
        area_->cascadeSubWindows();
}

void TMDIClient::TileChildren(UINT how)
{
    if (!area_)
        return;
    // Hidden and minimized children keep their places and take no share of the area.
    std::vector<TMDIChild*> tiled;
    for (TMDIChild* c : GetMDIChildren()) {
        if (c->IsWindowVisible() && !c->IsIconic())
            tiled.push_back(c);
    }
    if (tiled.empty())
        return;
    const QSize size = area_->viewport()->size();
    const int n = static_cast<int>(tiled.size());
    // Each edge is computed from the total rather than from a fixed step. With a width of 1000 and
    // n=3, the lefts are 0, 333 and 666 and the widths are 333, 333 and 334, so the strips fill
    // the viewport exactly.
    for (int i = 0; i < n; ++i) {
        QMdiSubWindow* sub = tiled[static_cast<std::size_t>(i)]->subWindow_;
        // A maximized child goes back to normal so it can share the area with the others.
        if (sub->isMaximized())
            sub->showNormal();
        if (how == MDITILE_HORIZONTAL) {
            const int top = size.height() * i / n;
            sub->setGeometry(0, top, size.width(), size.height() * (i + 1) / n - top);
        } else {
            const int left = size.width() * i / n;
            sub->setGeometry(left, 0, size.width() * (i + 1) / n - left, size.height());
        }
    }
}

void TMDIClient::ArrangeIcons()
{
    if (!area_)
        return;
    // Minimized children are placed side by side in a single row along the bottom of the viewport,
    // in GetMDIChildren order.
    int x = 0;
    const int bottom = area_->viewport()->height();
    for (TMDIChild* c : GetMDIChildren()) {
        if (!c->IsWindowVisible() || !c->IsIconic())
            continue;
        QMdiSubWindow* sub = c->subWindow_;
        sub->move(x, bottom - sub->height());
        x += sub->width();
    }
}

void TMDIClient::CmCascadeChildren()
{
    CascadeChildren();
}

void TMDIClient::CmTileChildren()
{
    TileChildren(MDITILE_VERTICAL);
}

void TMDIClient::CmTileChildrenHoriz()
{
    TileChildren(MDITILE_HORIZONTAL);
}

void TMDIClient::CmArrangeIcons()
{
    ArrangeIcons();
}

void TMDIClient::CmCloseChildren()
{
    CloseChildren();
}

void TMDIClient::CeChildrenExist(TCommandEnabler& enabler)
{
    enabler.Enable(!GetMDIChildren().empty());
}

// ---------------------------------------------------------------- the Window menu

TMenu* TMDIClient::GetWindowMenu() const
{
    // The Window menu is whichever popup of the parent frame's menu holds CM_CASCADECHILDREN;
    // without such a popup, no list is kept.
    auto* frame = dynamic_cast<TFrameWindow*>(GetParentO());
    if (!frame || !frame->GetMenu())
        return nullptr;
    int position = -1;
    return frame->GetMenu()->FindCommand(CM_CASCADECHILDREN, &position);
}

TMDIChild* TMDIClient::ChildFromMenuId(UINT id) const
{
    // An id stands for the nth shown child, counted the same way RefreshWindowMenu numbers them;
    // IDW_FIRSTMDICHILD+1 is the second shown child.
    if (id < IDW_FIRSTMDICHILD || id >= IDW_FIRSTMDICHILD + kMaxWindowMenuChildren)
        return nullptr;
    std::size_t index = id - IDW_FIRSTMDICHILD;
    for (TMDIChild* c : GetMDIChildren()) {
        if (!c->IsWindowVisible())
            continue;
        if (index == 0)
            return c;
        --index;
    }
    return nullptr;
}

void TMDIClient::RefreshWindowMenu()
{
    TMenu* menu = GetWindowMenu();
    if (!menu)
        return;
    // Take the old list off, with the separator in front of it.
    int first = -1;
    // Deleting backwards keeps the positions of items not yet visited. first ends at the lowest
    // removed position.
    for (int i = menu->GetMenuItemCount() - 1; i >= 0; --i) {
        const UINT id = menu->GetMenuItemID(i);
        if (id >= IDW_FIRSTMDICHILD && id < IDW_FIRSTMDICHILD + kMaxWindowMenuChildren) {
            menu->DeleteMenu(static_cast<UINT>(i), MF_BYPOSITION);
            first = i;
        }
    }
    // The separator goes only if it sits directly in front of the old list.
    if (first > 0 && (menu->GetMenuState(static_cast<UINT>(first - 1), MF_BYPOSITION) & MF_SEPARATOR))
        menu->DeleteMenu(static_cast<UINT>(first - 1), MF_BYPOSITION);

    int n = 0;
    for (TMDIChild* c : GetMDIChildren()) {
        // Children beyond kMaxWindowMenuChildren are left out, so every id stays in the range
        // ChildFromMenuId accepts.
        if (!c->IsWindowVisible() || n == kMaxWindowMenuChildren)
            continue;
        if (n == 0)
            menu->AppendMenu(MF_SEPARATOR, 0, nullptr);
        // A caption's own ampersands are shown, not taken as mnemonics.
        std::string text = "&" + std::to_string(n + 1) + " ";
        // A third shown child captioned "A&B" becomes "&3 A&&B", so only the digit acts as the
        // mnemonic.
        for (char ch : c->GetWindowText())
            text += ch == '&' ? std::string("&&") : std::string(1, ch);
        menu->AppendMenu(MF_STRING | (c == active_ ? MF_CHECKED : MF_UNCHECKED), IDW_FIRSTMDICHILD + n,
                         text.c_str());
        ++n;
    }
}

// ---------------------------------------------------------------- messages

LRESULT TMDIClient::DefWindowProc(UINT msg, WPARAM wParam, LPARAM lParam)
{
    auto childOf = [this](WPARAM w) -> TMDIChild* {
        auto* child = dynamic_cast<TMDIChild*>(GetWindowPtr(reinterpret_cast<HWND>(w)));
        return child && child->GetParentO() == this ? child : nullptr;
    };
    switch (msg) {
    case WM_MDIDESTROY:
        if (TMDIChild* child = childOf(wParam)) {
            // Must be read now, because ChildDestroyed clears active_.
            const bool wasActive = child == active_;
            // The most recently active other child that is shown takes over,
            // chosen before the child goes: as its window closes, Qt makes
            // the next one by creation active, which is not what was in front.
            QPointer<QWidget> next;
            if (area_) {
                // Walking the history order from its end visits the most recently active
                // sub-windows first.
                const QList<QMdiSubWindow*> order = area_->subWindowList(QMdiArea::ActivationHistoryOrder);
                for (auto it = order.rbegin(); it != order.rend() && !next; ++it) {
                    auto* c = dynamic_cast<TMDIChild*>(TWindowBridge::WindowFor(*it));
                    if (c && c != child && c->GetParentO() == this && c->IsWindowVisible())
                        next = *it;
                }
            }
            // active_ is cleared before the window goes, so nothing sees it pointing at a child in
            // mid-destruction.
            ChildDestroyed(*child);
            child->DestroyFromClient(0);
            // Closing an inactive child leaves the active one in place, unless no child is active
            // by then.
            if (wasActive || !GetActiveMDIChild()) {
                // The QPointer is null if the chosen sub-window was deleted during the
                // destruction; the child is checked again for being live and shown.
                auto* c = next ? dynamic_cast<TMDIChild*>(TWindowBridge::WindowFor(next)) : nullptr;
                Activate(c && c->IsWindow() && c->IsWindowVisible() ? c : nullptr);
            }
            RefreshWindowMenu();
        }
        return 0;
    case WM_MDIACTIVATE:
        Activate(childOf(wParam));
        return 0;
    case WM_MDIGETACTIVE: {
        TMDIChild* active = GetActiveMDIChild();
        // lParam may point to a bool that receives whether the active child is maximized.
        if (auto* maximized = reinterpret_cast<bool*>(lParam))
            *maximized = active && active->IsZoomed();
        return reinterpret_cast<LRESULT>(active ? active->GetHandle() : nullptr);
    }
    case WM_MDINEXT: {
        // A zero wParam starts from the active child.
        TMDIChild* from = wParam ? childOf(wParam) : GetActiveMDIChild();
        // A non-zero lParam steps backwards. A minimized child is restored; ShowWindow activates
        // whichever child it shows.
        if (TMDIChild* next = NextChild(from, lParam != 0))
            next->ShowWindow(next->IsIconic() ? SW_RESTORE : SW_SHOW);
        return 0;
    }
    case WM_MDIMAXIMIZE:
        if (TMDIChild* child = childOf(wParam))
            child->ShowWindow(SW_MAXIMIZE);
        return 0;
    case WM_MDIRESTORE:
        if (TMDIChild* child = childOf(wParam))
            child->ShowWindow(SW_RESTORE);
        return 0;
    case WM_MDICASCADE:
        CascadeChildren();
        return 1;
    case WM_MDITILE:
        // Only the horizontal bit is kept, so anything without it tiles vertically.
        TileChildren(static_cast<UINT>(wParam) & MDITILE_HORIZONTAL);
        return 1;
    case WM_MDIICONARRANGE:
        ArrangeIcons();
        return 0;
    case WM_MDIREFRESHMENU:
        RefreshWindowMenu();
        return 0;
    default:
        return TWindow::DefWindowProc(msg, wParam, lParam);
    }
}
