/*
 * Answers each upload, download, version and configuration request with an error box built from
 * the fixed open state and connection result; uploads and downloads show it only while the host
 * has a transfer window.
 */
#include "qstrans/kelmnet_thunk_transfer.h"

#include "platform/base/prompt.h"
#include "qstrans/fieldbus_transfer_host.h"
#include "qstrans/kelmnet_transfer.h"
#include "qstrans/qstrans_strings.h"

void CKelmnetThunkTransfer::UploadDatabase()
{
    if (host_.GetTransferWindow())
        ShowError();
}

void CKelmnetThunkTransfer::DownloadDatabase()
{
    if (host_.GetTransferWindow())
        ShowError();
}

void CKelmnetThunkTransfer::ShowError()
{
    // A string id of zero means there is nothing to say, so no box appears.
    if (const int id = KelmnetErrorString(openState_, connectionResult_))
        ShowMessageBox(host_.GetTransferWindow(), QsString(id), QsString(kStrCaption), MB_OK | MB_ICONSTOP);
}

// Without the 16-bit library there is no version to show and no settings to make.
void CKelmnetThunkTransfer::ShowVersion()
{
    ShowError();
}

void CKelmnetThunkTransfer::ShowConfiguration()
{
    ShowError();
}
