#pragma once
// CQuellstorTransDlg: the transfer program's main dialog: what to transfer
// (database, protocol, system software down, database up), the files for
// it, the status line and progress bar, and the menu of settings, service
// commands and help. A transfer is handed to the route of the mode: the
// serial route, or the fieldbus route when "Kelmnet Database Transfer" is on.

#include "platform/ui/controls/comm_port.h"
#include "platform/ui/dialog.h"
#include "qstrans/serial_transfer.h"
#include "qstrans/transfer_progress_ctrl.h"
#include "qstrans/transfer_route.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CQuellstorTransApp;
class TBrush;
class TDC;

// The state of a transfer (its kind, the pending step, the bytes) is the
// dialog's, which the serial route's step machine works on.
class CQuellstorTransDlg : public TDialog, public CSerialTransferState {
public:
    // What SelectFile chooses.
    enum : int { kItemDatabase = 1, kItemProtocol1 = 2, kItemProtocol2 = 3, kItemSystem = 4 };

    explicit CQuellstorTransDlg(CQuellstorTransApp& app, TWindow* parent = nullptr);
    ~CQuellstorTransDlg() override;

    static const TResponseTable Responses;
    const TResponseTable& GetResponseTable() const override { return Responses; }

    // The routes plug in here (the dialog owns them).
    void SetSerialRoute(std::unique_ptr<CSerialRoute> route);
    void SetFieldbusRoute(std::unique_ptr<CFieldbusRoute> route);

    void OnStartTransfer();
    // Runs the file dialog for an item; `hardwareIndex` (a panel type, or -1)
    // starts the system software choice at that panel's command file.
    void SelectFile(int item, int hardwareIndex = -1);
    void DeriveProtocolNames();
    void ShowFileLocations();
    void DisableControls();
    void EnableControls();
    // Stops whatever runs; the dialog stays open.
    void OnCancel();
    // A new hand-off: taken at once, as at start; while a transfer runs, the
    // engineer is told and it is taken when the transfer ends.
    void OnHandOff();
    bool IsTransferring() const { return transferring_; }
    bool IsFieldbusMode() const;

    CTransferProgressCtrl& Progress() { return *progress_; }
    TCommPort& CommPort() { return *commPort_; }
    CQuellstorTransApp& App() { return app_; }

protected:
    void SetupWindow() override;

private:
    void OnRadio(int id);
    void OnSelectDatabase() { OnSelectButton(kItemDatabase); }
    void OnSelectProtocol1() { OnSelectButton(kItemProtocol1); }
    void OnSelectProtocol2() { OnSelectButton(kItemProtocol2); }
    void OnSelectSystem() { OnSelectButton(kItemSystem); }
    void OnSelectButton(int item);
    void OnDownloadDatabase() { OnRadio(1001); }
    void OnDownloadProtocol() { OnRadio(1002); }
    void OnDownloadSystem() { OnRadio(1003); }
    void OnUploadDatabase() { OnRadio(1004); }
    void OnOK();
    void OnClose();
    void OnPort();
    void OnEraseFlash();
    void OnGotoTransfer();
    void OnFieldbusMode();
    void OnFieldbusConfiguration();
    void OnFieldbusVersion();
    void OnTimer(WPARAM id, LPARAM);
    void OnFieldbusStep(WPARAM, LPARAM);
    void OnSerialStep(WPARAM step, LPARAM cause);
    void OnCommEvent();
    // Runs the port dialog when no port was ever chosen.
    void AskPortFirst();
    // Asks before an upload writes over a database file that exists; true
    // to go on.
    bool UploadMayReplace();
    void OnAbout();
    void OnHelp();
    void OnInitMenuPopup(WPARAM popup, LPARAM index);
    void OnActivateApp(WPARAM active, LPARAM);
    const TBrush* OnCtlColor(TDC& dc, HWND control);

    void StoreWindowPlace();
    // `keepResult`: the bar keeps the result of the transfer that just ended.
    void TakeHandOff(bool keepResult = false);
    void OnWaitingHandOff(WPARAM, LPARAM);
    // Greys what no route can do (in the mode in use).
    void GreyWithoutRoute();
    // Whether the Special menu offers the fieldbus for the database as it stands.
    bool FieldbusOffered() const;
    // Takes the fieldbus items (and the mode with them) out of the Special
    // menu, and says so when the mode was on: the next transfer goes over
    // the serial port. False when the items were not there.
    bool WithdrawFieldbus(TMenu& special);
    // A database that has just arrived decides the route at once.
    void FollowDatabaseRoute();
    // True when every file the chosen transfer sends opens; else tells the
    // engineer plainly which is not there, before anything reaches a panel.
    bool FilesReady(int chosen);
    // One file to be sent: true when it opens; else the message `text` with
    // the reason (the file error, or `noneChosen` without a name).
    bool SourceReady(const std::string& folder, const std::string& name, int text, int noneChosen,
                     const char* port = nullptr);
    std::string DatabaseFile() const;
    CFieldbusRoute* FieldbusRoute() const;

    CQuellstorTransApp& app_;
    CTransferProgressCtrl* progress_;
    TCommPort* commPort_;
    std::unique_ptr<CSerialRoute> serialRoute_;
    std::unique_ptr<CFieldbusRoute> fieldbusRoute_;
    bool transferring_ = false;
    bool handOffWaiting_ = false;
    // The database the last hand-off named (the one read at start first).
    std::string handOffDatabase_;
};
