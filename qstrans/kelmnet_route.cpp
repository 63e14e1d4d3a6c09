/*
 * Picks a fieldbus back-end by platform family when constructed, then passes each dialog command
 * straight to it. It also serves as that back-end's host, supplying the dialog's window, the node
 * dialog, the database file and the display. The back-end receives *this, so throughout its life
 * it works through this object's host and display overrides.
 */
#include "qstrans/kelmnet_route.h"

#include "platform/base/user_settings.h"
#include "qstrans/kelmnet_thunk_transfer.h"
#include "qstrans/kelmnet_transfer.h"
#include "qstrans/node_id_dlg.h"
#include "qstrans/quellstor_trans_app.h"
#include "qstrans/quellstor_trans_dlg.h"
#include "qstrans/transfer_resources.h"

CKelmnetRoute::CKelmnetRoute(CQuellstorTransDlg& dialog) : CDialogTransferDisplay(dialog), dialog_(dialog)
{
    const unsigned long platform = GetPlatformId();
    // Only the NT platform id chooses CKelmnetTransfer, which also receives the id; any other
    // value gets the thunk back-end.
    if (platform == VER_PLATFORM_WIN32_NT)
        backend_ = std::make_unique<CKelmnetTransfer>(*this, platform);
    else
        backend_ = std::make_unique<CKelmnetThunkTransfer>(*this);
}

CKelmnetRoute::~CKelmnetRoute() = default;

void CKelmnetRoute::UploadDatabase()
{
    backend_->UploadDatabase();
}

void CKelmnetRoute::DownloadDatabase()
{
    backend_->DownloadDatabase();
}

// Only a transfer that the back-end reports as broken off turns the bar to failed and gives the
// controls back; otherwise nothing changes here.
void CKelmnetRoute::Cancel()
{
    // A transfer broken off did not get through: the bar says so.
    if (backend_->Cancel()) {
        SetProgressFailed(true);
        EnableControls();
    }
}

void CKelmnetRoute::End()
{
    backend_->Stop();
}

void CKelmnetRoute::ShowConfiguration()
{
    backend_->ShowConfiguration();
}

void CKelmnetRoute::ShowVersion()
{
    backend_->ShowVersion();
}

void CKelmnetRoute::OnPollTimer()
{
    backend_->OnPollTimer();
}

void CKelmnetRoute::OnTimerStep()
{
    backend_->OnTimerStep();
}

bool CKelmnetRoute::IsTransferring() const
{
    return backend_->IsTransferring();
}

HWND CKelmnetRoute::GetTransferWindow()
{
    // The handle is null while the dialog has no window.
    return dialog_.IsWindow() ? dialog_.GetHandle() : nullptr;
}

bool CKelmnetRoute::AskNodeId(bool askBackground, int& nodeId, int& background)
{
    // When the box is not asked for, the node dialog gets a null pointer in place of `background`,
    // so it cannot write to it.
    CNodeIdDlg ask(&dialog_, &nodeId, askBackground ? &background : nullptr, askBackground);
    return ask.Execute() == IDOK;
}

std::string CKelmnetRoute::DatabaseFile()
{
    // The folder and the name are joined as they stand, with no separator added.
    return dialog_.App().databasePath + dialog_.App().databaseName;
}
