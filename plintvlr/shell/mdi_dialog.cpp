/*
 * Supplies helpers and a base class for dialogs that run as editors inside the MDI client. In
 * SetupWindow each TMDIDialog wraps itself in a TInnerMDIChild host, whose place is restored when
 * a position id is set and saved again in CleanupWindow. A dialog built with disableEditor holds
 * the page editor from its constructor until EndHost. EndHost runs when a modeless dialog's window
 * is destroyed or when the object is deleted, and it also destroys the host. System commands go to
 * the main window, and the current-topic command opens the dialog's help topic.
 */
#include "plintvlr/shell/mdi_dialog.h"

#include "plintvlr/base/str.h"
#include "plintvlr/shell/frame_commands.h"
#include "plintvlr/shell/frame_string_ids.h"
#include "plintvlr/shell/mdi_hosts.h"
#include "plintvlr/shell/page_editor_lock.h"
#include "plintvlr/shell/win_positioner.h"
#include "platform/base/paths.h"
#include "platform/ui/application.h"
#include "platform/ui/help.h"
#include "platform/ui/mdi_client.h"
#include "platform/ui/messages.h"
#include "platform/ui/styles.h"
#include "platform/ui/window_api.h"

#include <string>
#include <vector>

void ShowHelpTopic(HWND owner, DWORD context)
{
    // The help file lies beside the program, and the topic is chosen by its context number.
    const std::string file = ProgramPath(Str(kStrHelpFile));
    WinHelp(owner, file.c_str(), HELP_CONTEXT, context);
}

// Returns false when there is no application or main window, and the caller then falls back to
// default processing.
bool ForwardSysCommand(UINT command, const TPoint& point)
{
    TApplication* app = TApplication::Current();
    TWindow* main = app ? app->GetMainWindow() : nullptr;
    if (!main || !main->IsWindow())
        return false;
    // The point is packed into the lparam as two 16-bit words.
    main->SendMessage(WM_SYSCOMMAND, command,
                      MAKELPARAM(static_cast<WORD>(point.x), static_cast<WORD>(point.y)));
    return true;
}

void MakeEditorHost(TMDIClient& client, TWindow& hosted, TResId icon, int positionId, TModule* module,
                    TInnerMDIChild*& host)
{
    // Known before its window is made: moving the editor into the host sets
    // the editor up again, and that must not make a second host.
    host = new TInnerMDIChild(client, &hosted, icon, module);
    // A host with a kept place shows itself only once it stands there.
    if (positionId != 0)
        host->Attr.Style &= ~WS_VISIBLE;
    if (!host->Create()) {
        // The editor stays a plain child of the client.
        hosted.SetParent(&client);
        delete host;
        host = nullptr;
        return;
    }
    // The message is posted rather than sent, so the client refreshes its menu after the creation
    // has finished.
    client.PostMessage(WM_MDIREFRESHMENU);
    if (positionId != 0)
        TWinPositioner(positionId).Restore(client.GetHandle(), host->GetHandle(), true);
}

void SaveEditorHostPlace(TMDIClient& client, TInnerMDIChild* host, int positionId)
{
    // Nothing is saved without a position id, or once the host no longer has a window.
    if (positionId != 0 && host && host->IsWindow())
        TWinPositioner(positionId).Save(client.GetHandle(), host->GetHandle());
}

void DestroyEditorHost(TInnerMDIChild*& host)
{
    TInnerMDIChild* going = host;
    // The caller's pointer is cleared before Destroy, so a re-entering call finds no host. IsGoing
    // keeps a host that is already being destroyed from being destroyed twice.
    host = nullptr;
    if (going && going->IsWindow() && !going->IsGoing())
        going->Destroy(0);
}

const TResponseTable TMDIDialog::Responses{&TDialog::Responses, {
    OnCommand<&TMDIDialog::CmHelp>(CM_CURRENTTOPIC),
    OnMessage<&TMDIDialog::EvSysCommand>(WM_SYSCOMMAND),
    OnMessage<&TMDIDialog::EvClose>(WM_CLOSE),
}};

TMDIDialog::TMDIDialog(TMDIClient* client, TResId resId, int positionId, int helpId, TResId hostIcon,
                       bool disableEditor, TModule* module)
    : TDialog(client, resId, module),
      client_(client),
      hostIcon_(hostIcon),
      positionId_(positionId),
      helpId_(helpId),
      disableEditor_(disableEditor)
{
    if (disableEditor_) {
        // The hold is taken before any window exists. holdsEditor_ makes sure EndHost releases it
        // exactly once.
        HoldPageEditor(client_);
        holdsEditor_ = true;
    }
}

TMDIDialog::~TMDIDialog()
{
    // A dialog deleted while its window still exists is destroyed first; EndHost then ends the
    // host and the hold in either case.
    if (IsWindow())
        Destroy(IDCANCEL);
    EndHost();
}

void TMDIDialog::SetupWindow()
{
    TDialog::SetupWindow();
    // The check on host_ matters because moving into the host sets the dialog up again, and that
    // second setup must not make another host.
    if (client_ && !host_)
        MakeEditorHost(*client_, *this, hostIcon_, positionId_, GetModule(), host_);
    // Lets the main frame's accelerators work while this dialog has the focus.
    SetAcceleratorTable(IDM_MAINFRAME);
    MoveCursorToDefaultButton(GetHandle());
}

void TMDIDialog::OpenBeside(HWND editor)
{
    // A host with a kept place stays at that place, and nothing happens without a live host.
    if (!client_ || !host_ || !host_->IsWindow() || (positionId_ != 0 && TWinPositioner(positionId_).HasSavedPlace()))
        return;
    TWindow* other = GetWindowPtr(editor);
    // When the editor is itself a TMDIDialog, its host window is the one that gets moved.
    if (auto* dialog = dynamic_cast<TMDIDialog*>(other); dialog && dialog->GetHost())
        other = dialog->GetHost();
    if (!other || !other->IsWindow())
        return;
    // Converts screen rectangles into the client's coordinates, which MoveWindow uses for MDI
    // children.
    const auto inClient = [&](const TRect& screen) {
        return TRect(client_->ScreenToClient(screen.TopLeft()), client_->ScreenToClient(screen.BottomRight()));
    };
    // The editor's fields and buttons stay in sight when the client has room,
    // the editor moving over if need be.
    std::vector<TRect> controls;
    if (TWindow* editorWindow = GetWindowPtr(editor)) {
        for (TWindow* control : editorWindow->GetChildren()) {
            if (control->IsWindow() && control->IsWindowVisible())
                controls.push_back(inClient(control->GetWindowRect()));
        }
    }
    const TRect otherPlace = inClient(other->GetWindowRect());
    const TBesidePlaces places =
        PlaceBeside(inClient(host_->GetWindowRect()), otherPlace, controls, client_->GetClientRect());
    // The other window is moved only if PlaceBeside changed its place; this dialog's host is
    // always moved.
    if (places.other != otherPlace)
        other->MoveWindow(places.other.left, places.other.top, places.other.Width(), places.other.Height(), true);
    host_->MoveWindow(places.own.left, places.own.top, places.own.Width(), places.own.Height(), true);
}

void TMDIDialog::CleanupWindow()
{
    // The place is saved before the base cleanup, while the host still has a window.
    if (client_)
        SaveEditorHostPlace(*client_, host_, positionId_);
    TDialog::CleanupWindow();
}

void TMDIDialog::Destroy(int retVal)
{
    // Modality is read before the base Destroy runs. A modal dialog ends its host in the
    // destructor instead.
    const bool modeless = !IsModal();
    TDialog::Destroy(retVal);
    // EndHost runs only when the window really went.
    if (modeless && !IsWindow())
        EndHost();
}

void TMDIDialog::EndHost()
{
    // The editor's end: the page editor is free again from it, and the host
    // that carried it goes.
    if (holdsEditor_) {
        holdsEditor_ = false;
        // The release is skipped when the client window has already gone.
        if (client_ && client_->IsWindow())
            ReleasePageEditor(client_);
    }
    DestroyEditorHost(host_);
}

bool TMDIDialog::EnableWindow(bool enable)
{
    // Disabling the host disables the whole MDI child; a dialog without a host disables only
    // itself.
    if (host_ && host_->IsWindow())
        return host_->EnableWindow(enable);
    return TDialog::EnableWindow(enable);
}

HWND TMDIDialog::GetHostHandle() const
{
    return host_ && host_->IsWindow() ? host_->GetHandle() : nullptr;
}

void TMDIDialog::CmHelp()
{
    // A help id of 0 means the dialog has no topic, and the command does nothing.
    if (helpId_ != 0)
        ShowHelpTopic(GetHandle(), static_cast<DWORD>(helpId_));
}

void TMDIDialog::EvSysCommand(UINT command, const TPoint& point)
{
    if (!ForwardSysCommand(command, point))
        DefaultProcessing();
}

void TMDIDialog::EvClose()
{
    TDialog::EvClose();
}
