#pragma once
// CDialogTransferDisplay: the main dialog's status line, progress bar and
// controls, as the serial route and the fieldbus route both lend them to
// their transfer. A route derives from its transfer's host interface and from
// this; since both derive virtually from CTransferDisplay, the overrides here
// are the ones the transfer calls.

#include "qstrans/transfer_display.h"

#include <string>

class CQuellstorTransDlg;

class CDialogTransferDisplay : public virtual CTransferDisplay {
public:
    explicit CDialogTransferDisplay(CQuellstorTransDlg& dialog) : dialog_(dialog) {}

    void SetStatusText(const std::string& text) override;
    void SetProgressPos(int percent) override;
    void SetProgressActive(bool active) override;
    void SetProgressFailed(bool failed) override;
    void DisableControls() override;
    void EnableControls() override;

private:
    CQuellstorTransDlg& dialog_;
};
