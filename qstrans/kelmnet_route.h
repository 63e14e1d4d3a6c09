#pragma once
// CKelmnetRoute: the fieldbus route of the main dialog on the Kelmnet
// back-ends. It hands the dialog's commands to the back-end of this platform
// family, and lends the back-end what it needs of the dialog: its window,
// the node dialog, the database file, and the progress bar, controls and
// status line (CDialogTransferDisplay).

#include "qstrans/dialog_transfer_display.h"
#include "qstrans/fieldbus_transfer_host.h"
#include "qstrans/transfer_route.h"

#include <memory>
#include <string>

class CFieldbusBackend;
class CQuellstorTransDlg;

class CKelmnetRoute : public CFieldbusRoute, public CFieldbusTransferHost, public CDialogTransferDisplay {
public:
    explicit CKelmnetRoute(CQuellstorTransDlg& dialog);
    ~CKelmnetRoute() override;

    // CFieldbusRoute
    void UploadDatabase() override;
    void DownloadDatabase() override;
    void Cancel() override;
    void End() override;
    void ShowConfiguration() override;
    void ShowVersion() override;
    void OnPollTimer() override;
    void OnTimerStep() override;

    // CFieldbusTransferHost
    HWND GetTransferWindow() override;
    bool AskNodeId(bool askBackground, int& nodeId, int& background) override;
    std::string DatabaseFile() override;

    bool IsTransferring() const;

private:
    CQuellstorTransDlg& dialog_;
    // The back-end of this platform family.
    std::unique_ptr<CFieldbusBackend> backend_;
};
