#pragma once
// CKelmnetThunkTransfer: the fieldbus back-end for Windows 9x, which reaches
// a 16-bit edition of the fieldbus library through a thunk library. This
// system counts as the NT family and has no 16-bit library, so the back-end
// never becomes ready: it stays in open state 0, the main dialog does not
// use it, and whatever it is asked answers "Wrong Operating System".

#include "platform/base/win_types.h"
#include "qstrans/fieldbus_backend.h"

class CFieldbusTransferHost;

class CKelmnetThunkTransfer : public CFieldbusBackend {
public:
    static constexpr UINT kStepMessage = 0x0400 + 13;  // WM_USER+13

    explicit CKelmnetThunkTransfer(CFieldbusTransferHost& host) : host_(host) {}

    void UploadDatabase() override;
    void DownloadDatabase() override;
    // Neither the poll timer nor WM_USER+13 is ever set or posted while the
    // back-end is not ready.
    void OnPollTimer() override {}
    void OnTimerStep() override {}
    void Stop() override {}
    // Only a ready back-end has anything to cancel.
    bool Cancel() override { return false; }
    void ShowError();
    void ShowVersion() override;
    void ShowConfiguration() override;

    int GetOpenState() const { return openState_; }
    bool IsTransferring() const override { return false; }

private:
    CFieldbusTransferHost& host_;
    int openState_ = 0;
    int connectionResult_ = 2;
};
