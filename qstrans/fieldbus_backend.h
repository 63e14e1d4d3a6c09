#pragma once
// CFieldbusBackend: one way of reaching the fieldbus for the main dialog's
// fieldbus route: through the fieldbus library (CKelmnetTransfer, on the NT
// family) or through the thunk library (CKelmnetThunkTransfer, on Windows
// 9x). The route picks one by the platform family when it is made and from
// then on never asks which one it holds.
//
// Its commands are the dialog's fieldbus commands (CFieldbusRoute), but a
// back-end only runs the transfer: the route around it lends it the dialog
// and shows a transfer broken off by Cancel as failed.

class CFieldbusBackend {
public:
    virtual ~CFieldbusBackend() = default;

    virtual void UploadDatabase() = 0;
    virtual void DownloadDatabase() = 0;
    // Stops a transfer that runs, and lets its file go; true when one was
    // broken off (the status line then says what it left).
    virtual bool Cancel() = 0;
    // The dialog ends: a transfer that runs, or the close of one that ended,
    // is finished now, waiting a few seconds at most for the panel.
    virtual void Stop() = 0;
    // The fieldbus settings dialog, and the fieldbus library's version.
    virtual void ShowConfiguration() = 0;
    virtual void ShowVersion() = 0;
    // The dialog's poll timer (1027), and the step the back-end posted to the dialog.
    virtual void OnPollTimer() = 0;
    virtual void OnTimerStep() = 0;
    virtual bool IsTransferring() const = 0;
};
