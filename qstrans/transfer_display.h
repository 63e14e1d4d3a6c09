#pragma once
// What a transfer shows of itself while it runs: the main dialog's status
// line, progress bar and controls. The serial machine and the fieldbus
// back-ends both report through it, and the dialog has one implementation of
// it (CDialogTransferDisplay) that both routes lend their transfer. The hosts
// of the two transfers derive from it virtually, so that a route can take the
// dialog's implementation beside its own host interface.

#include <string>

class CTransferDisplay {
public:
    virtual ~CTransferDisplay() = default;

    virtual void SetStatusText(const std::string& text) = 0;
    // The progress bar.
    virtual void SetProgressPos(int percent) = 0;
    virtual void SetProgressActive(bool active) = 0;
    virtual void SetProgressFailed(bool failed) = 0;
    // The dialog's controls while a transfer runs, and after it. (The serial
    // machine gives them back through its host's Stop, which ends the
    // dialog's transfer as a whole.)
    virtual void DisableControls() = 0;
    virtual void EnableControls() = 0;
};
