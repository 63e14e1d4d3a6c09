/*
 * Gives the MDI frame its command handling on top of TFrameWindow. It builds the command route:
 * from the focus up through the active child to the client and the frame. It also activates
 * children picked from the Window menu, enables and checks those items, and handles Ctrl+F4 and
 * Ctrl+F6. EvCommand lets the frame window dispatch first, then, for menu and key commands only,
 * moves the focus back into a dialog of the active child when it has left it. Each method finds
 * the TMDIClient anew by casting the client window, so each copes with there being none.
 */
#include "platform/ui/mdi_frame.h"

#include "platform/ui/dialog.h"
#include "platform/ui/mdi_child.h"
#include "platform/ui/window_api.h"
#include "platform/ui/window_bridge.h"

#include <QApplication>
#include <QWidget>

#include <algorithm>

// Chains to TFrameWindow's table and adds no entries of its own.
const TResponseTable TMDIFrame::Responses{&TFrameWindow::Responses, {}};

TMDIFrame::TMDIFrame(const char* title, TResId menuResId, TMDIClient* client, TModule* module)
{
    // With no client given, a new TMDIClient is made for the module; the frame is given a null
    // parent.
    Init(nullptr, title, client ? client : new TMDIClient(module), false, module);
    if (!menuResId.IsNull())
        AssignMenu(menuResId);
}

TMDIFrame::~TMDIFrame()
{
    // Destroys only a window that still exists; run from this destructor, virtual calls reach this
    // class's overrides and not those of a derived class.
    if (IsWindow())
        Destroy(0);
}

TMDIClient* TMDIFrame::GetMDIClient() const
{
    // Null when the client window is missing or is not a TMDIClient.
    return dynamic_cast<TMDIClient*>(GetClientWindow());
}

LRESULT TMDIFrame::EvCommand(UINT id, HWND hWndCtl, UINT notifyCode)
{
    // The command is dispatched first; the rest only moves the focus and never changes the result.
    const LRESULT result = TFrameWindow::EvCommand(id, hWndCtl, notifyCode);
    // Only commands with no control handle (menu items, accelerators) are looked at, and not while
    // a modal widget such as a message box is up.
    if (hWndCtl || !IsWindow() || QApplication::activeModalWidget())
        return result;
    TMDIClient* client = GetMDIClient();
    TMDIChild* child = client ? client->GetActiveMDIChild() : nullptr;
    // A hidden or disabled active child is left alone.
    if (!child || !child->IsWindowVisible() || !child->IsWindowEnabled())
        return result;
    // Right after a message box the frame's window is not active again yet:
    // the control that a command gave the focus to meanwhile gets it when
    // the window is, and counts as having it now.
    QWidget* focused = QApplication::focusWidget();
    if (!focused)
        focused = GetWidget()->window()->focusWidget();
    TWindow* focus = TWindowBridge::WindowFor(focused);
    // Focus already on a visible window inside the active child stays, unless that window is a
    // dialog itself and not one of its controls.
    if (focus && focus->IsWindowVisible() && (focus == child || focus->IsChildOf(child)) &&
        !dynamic_cast<TDialog*>(focus))
        return result;
    // Otherwise the first visible dialog among the child's direct children puts the focus on its
    // first control; a child with none is left as it is.
    for (TWindow* inner : child->GetChildren()) {
        if (auto* dialog = dynamic_cast<TDialog*>(inner); dialog && dialog->IsWindowVisible()) {
            dialog->FocusFirstControl();
            break;
        }
    }
    return result;
}

// Example: focus on an edit in a dialog that is the active child's client window, the child
// sitting in the MDI client. The walk gives edit, dialog, child, client; the later adds find all
// of these present and only the frame is appended.
std::vector<TWindow*> TMDIFrame::CommandRoute()
{
    std::vector<TWindow*> route;
    // Adds a window once and skips null, so each window keeps the first place it was given.
    auto add = [&route](TWindow* w) {
        if (w && std::find(route.begin(), route.end(), w) == route.end())
            route.push_back(w);
    };
    TWindow* focus = GetWindowPtr(GetFocus());
    // Only a focus window inside this frame starts the route; focus in another top-level window
    // adds nothing.
    if (focus && focus->IsChildOf(this)) {
        for (TWindow* w = focus; w && w != this; w = w->GetParentO())
            add(w);
    }
    TMDIClient* client = GetMDIClient();
    if (TMDIChild* active = client ? client->GetActiveMDIChild() : nullptr) {
        // The active child's own client window (an editor it hosts) comes first.
        if (TWindow* hosted = active->GetClientWindow(); hosted && hosted->IsWindow())
            add(hosted);
        add(active);
    }
    add(client);
    add(this);
    return route;
}

LRESULT TMDIFrame::DefWindowProc(UINT msg, WPARAM wParam, LPARAM lParam)
{
    // Only commands without a control handle are matched against the Window menu's child entries;
    // all other messages go on to TFrameWindow.
    if (msg == WM_COMMAND && lParam == 0) {
        TMDIClient* client = GetMDIClient();
        if (TMDIChild* child = client ? client->ChildFromMenuId(LOWORD(wParam)) : nullptr) {
            // An iconic child is restored, any other is shown; returning 0 ends the command here.
            child->ShowWindow(child->IsIconic() ? SW_RESTORE : SW_SHOW);
            return 0;
        }
    }
    return TFrameWindow::DefWindowProc(msg, wParam, lParam);
}

void TMDIFrame::EvCommandEnable(TCommandEnabler& enabler)
{
    const UINT id = enabler.GetId();
    TMDIClient* client = GetMDIClient();
    // Ids from IDW_FIRSTMDICHILD up to kMaxWindowMenuChildren past it are the Window menu's child
    // entries. Each is enabled when a child answers to the id and checked when that child is the
    // active one; other ids go to TFrameWindow.
    if (client && id >= IDW_FIRSTMDICHILD && id < IDW_FIRSTMDICHILD + kMaxWindowMenuChildren) {
        TMDIChild* child = client->ChildFromMenuId(id);
        enabler.Enable(child != nullptr);
        enabler.SetCheck(child && child == client->GetActiveMDIChild() ? TCommandEnabler::Checked
                                                                         : TCommandEnabler::Unchecked);
        return;
    }
    TFrameWindow::EvCommandEnable(enabler);
}

bool TMDIFrame::PreProcessMsg(MSG& msg)
{
    // The frame window sees the message first; only what it leaves is handled here.
    if (TFrameWindow::PreProcessMsg(msg))
        return true;
    // Only key-downs with Ctrl held and Alt not held pass; GetKeyState is negative while a key is
    // down.
    if (msg.message != WM_KEYDOWN || GetKeyState(VK_CONTROL) >= 0 || GetKeyState(VK_MENU) < 0)
        return false;
    TMDIClient* client = GetMDIClient();
    TMDIChild* active = client ? client->GetActiveMDIChild() : nullptr;
    if (!active)
        return false;
    // The keys every MDI program has for its children.
    if (msg.wParam == VK_F1 + 3) {
        active->SendMessage(WM_SYSCOMMAND, SC_CLOSE);
        return true;
    }
    // VK_F1 + 5 is F6: Ctrl+F6 goes to the next child, Ctrl+Shift+F6 to the previous one.
    if (msg.wParam == VK_F1 + 5) {
        active->SendMessage(WM_SYSCOMMAND, GetKeyState(VK_SHIFT) < 0 ? SC_PREVWINDOW : SC_NEXTWINDOW);
        return true;
    }
    return false;
}
