/*
 * Forwards each transfer display call unchanged to the dialog it holds: status text goes to the
 * dialog's IDC_STATUS item, position, activity and failure go to its progress control, and
 * enabling or disabling goes to the dialog itself.
 */
#include "qstrans/dialog_transfer_display.h"

#include "qstrans/quellstor_trans_dlg.h"
#include "qstrans/transfer_resources.h"

void CDialogTransferDisplay::SetStatusText(const std::string& text)
{
    dialog_.SetDlgItemText(IDC_STATUS, text.c_str());
}

void CDialogTransferDisplay::SetProgressPos(int percent)
{
    dialog_.Progress().SetPos(percent);
}

void CDialogTransferDisplay::SetProgressActive(bool active)
{
    dialog_.Progress().SetActive(active);
}

void CDialogTransferDisplay::SetProgressFailed(bool failed)
{
    dialog_.Progress().SetFailed(failed);
}

void CDialogTransferDisplay::DisableControls()
{
    dialog_.DisableControls();
}

void CDialogTransferDisplay::EnableControls()
{
    dialog_.EnableControls();
}
