/*
 * Runs editor property sheets modeless inside the MDI client, each carried by its own host MDI
 * child. SetupWindow makes the host once the sheet's window exists, ControlsLaidOut resizes the
 * host when the sheet grows, CleanupWindow saves the host's place, and Destroy or the destructor
 * ends the host after the sheet's window has gone. SheetEnded runs just before the host is
 * destroyed. TGraphEditSheet disables the page editor in its constructor and releases it in
 * SheetEnded or its destructor; holdsEditor_ makes that release happen once.
 */
#include "plintvlr/shell/mdi_prop_sheet.h"

#include "plintvlr/shell/mdi_dialog.h"
#include "plintvlr/shell/mdi_hosts.h"
#include "plintvlr/shell/page_editor_lock.h"
#include "plintvlr/shell/win_positioner.h"
#include "platform/ui/mdi_client.h"
#include "platform/ui/messages.h"
#include "platform/ui/window_api.h"

// ---------------------------------------------------------------- TMDIPropSheet

const TResponseTable TMDIPropSheet::Responses{&TFitPropSheet::Responses, {
    OnMessage<&TMDIPropSheet::EvSysCommand>(WM_SYSCOMMAND),
}};

TMDIPropSheet::TMDIPropSheet(TMDIClient* client, const char* title, TResId hostIcon, int startPage, int positionId,
                             bool wizard, DWORD flags, TModule* module)
    // The host keeps the place, not the sheet inside it.
    : TFitPropSheet(client, title, startPage, 0, wizard, flags, module),
      client_(client),
      hostIcon_(hostIcon),
      positionId_(positionId)
{
}

TMDIPropSheet::~TMDIPropSheet()
{
    // In a base destructor SheetEnded resolves to the empty base version, so a derived sheet must
    // do its own ending in its own destructor.
    if (IsWindow())
        TMDIPropSheet::Destroy(IDCANCEL);
    EndHost();
}

void TMDIPropSheet::SetupWindow()
{
    TFitPropSheet::SetupWindow();
    // The host is made only once, even if SetupWindow runs again.
    if (client_ && !host_)
        MakeEditorHost(*client_, *this, hostIcon_, positionId_, GetModule(), host_);
    MoveCursorToDefaultButton(GetHandle());
}

void TMDIPropSheet::ControlsLaidOut()
{
    TFitPropSheet::ControlsLaidOut();
    // A sheet that grew for a page added while it runs takes its host along.
    if (!host_ || !host_->IsWindow())
        return;
    const TRect sheet = GetWindowRect();
    const TRect outer = host_->GetWindowRect();
    const TRect inner = host_->GetClientRect();
    // The host's frame is its outer size minus its client size. For example, a 420-wide sheet in a
    // host 410 wide outside and 400 inside needs a host 430 wide.
    const int width = sheet.Width() + outer.Width() - inner.Width();
    const int height = sheet.Height() + outer.Height() - inner.Height();
    if (width != outer.Width() || height != outer.Height())
        host_->SetWindowPos(nullptr, 0, 0, width, height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void TMDIPropSheet::CleanupWindow()
{
    if (client_)
        SaveEditorHostPlace(*client_, host_, positionId_);
    TFitPropSheet::CleanupWindow();
}

void TMDIPropSheet::Destroy(int retVal)
{
    // Read before the base Destroy runs; a modal sheet never gets a host ended here.
    const bool modeless = !IsModal();
    TFitPropSheet::Destroy(retVal);
    // The host goes only when the sheet's window really went.
    if (modeless && !IsWindow())
        EndHost();
}

void TMDIPropSheet::EndHost()
{
    SheetEnded();
    DestroyEditorHost(host_);
}

bool TMDIPropSheet::EnableWindow(bool enable)
{
    if (!host_ || !host_->IsWindow())
        return TFitPropSheet::EnableWindow(enable);
    // Disabling the host also blocks the sheet it carries.
    const bool result = host_->EnableWindow(enable);
    host_->BringWindowToTop();
    return result;
}

HWND TMDIPropSheet::GetHostHandle() const
{
    return host_ && host_->IsWindow() ? host_->GetHandle() : nullptr;
}

void TMDIPropSheet::EvSysCommand(UINT command, const TPoint& point)
{
    // Without a main window the sheet handles the command itself.
    if (!ForwardSysCommand(command, point))
        DefaultProcessing();
}

// ---------------------------------------------------------------- TGraphEditSheet

const TResponseTable TGraphEditSheet::Responses{&TMDIPropSheet::Responses, {
    OnMessage<&TGraphEditSheet::EvClose>(WM_CLOSE),
}};

TGraphEditSheet::TGraphEditSheet(TMDIClient* client, const char* title, TResId hostIcon, int startPage,
                                 int positionId, bool wizard, DWORD flags, TModule* module)
    : TMDIPropSheet(client, title, hostIcon, startPage, positionId, wizard, flags, module)
{
    HoldPageEditor(client);
    // Set only after the hold is taken, so Release undoes only a hold that exists.
    holdsEditor_ = true;
}

TGraphEditSheet::~TGraphEditSheet()
{
    if (IsWindow())
        TMDIPropSheet::Destroy(IDCANCEL);
    // SheetEnded cannot reach this class from the base destructor, so the release is done here.
    Release();
}

void TGraphEditSheet::SheetEnded()
{
    Release();
}

void TGraphEditSheet::Release()
{
    if (!holdsEditor_)
        return;
    holdsEditor_ = false;
    // The flag is cleared even when the client is gone, so no later call releases the editor
    // again.
    if (GetClient() && GetClient()->IsWindow())
        ReleasePageEditor(GetClient());
}

void TGraphEditSheet::EvClose()
{
    // The close box acts as a click on Cancel, with the button's handle, so the sheet's own Cancel
    // handling decides.
    SendMessage(WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), HandleToLParam(GetDlgItem(IDCANCEL)));
}
