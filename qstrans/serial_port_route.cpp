/*
 * Connects the dialog's serial port control and its services to the serial step machine.
 * CCommPortLine wraps the port control as a line that opens on a number, sends, receives and
 * discards input. CSerialPortRoute owns a line and transfer files, using the port line and disk
 * files when none are passed. It builds the machine over them and forwards starts, cancel, timer
 * ticks, steps and received data to that machine. It also answers the machine's questions about
 * the port number, the chosen items, and file folders and names from the dialog and app. PostStep
 * sends a step to the dialog as a message, and OnStep passes it back to the machine.
 */
#include "qstrans/serial_port_route.h"

#include "platform/base/prompt.h"
#include "platform/ui/controls/comm_port.h"
#include "platform/ui/window_api.h"
#include "qstrans/quellstor_trans_app.h"
#include "qstrans/quellstor_trans_dlg.h"
#include "qstrans/transfer_resources.h"
#include "qstrans/transfer_settings.h"

// ------------------------------------------------------------ the port control

bool CCommPortLine::Open(int number, std::string& error)
{
    // A port open on another number is closed first, so the code below reopens it on the number
    // asked for.
    if (port_.GetPortOpen() && port_.GetCommPort() != number)
        port_.SetPortOpen(false);
    // A port already open on the right number is kept as it is and not reopened.
    if (!port_.GetPortOpen()) {
        port_.SetCommPort(static_cast<short>(number));
        if (!port_.SetPortOpen(true)) {
            // When opening fails, the control's error text is handed to the caller.
            error = port_.GetErrorText();
            return false;
        }
    }
    // Every step reads all that waits and finds its answer in it.
    port_.SetInputLen(0);
    return true;
}

bool CCommPortLine::IsOpen() const
{
    return port_.GetPortOpen();
}

void CCommPortLine::Close()
{
    if (port_.GetPortOpen())
        port_.SetPortOpen(false);
}

void CCommPortLine::SetReceiveThreshold(int bytes)
{
    port_.SetRThreshold(static_cast<short>(bytes));
}

void CCommPortLine::Discard()
{
    // Setting the input buffer count to zero drops bytes that wait unread.
    port_.SetInBufferCount(0);
}

bool CCommPortLine::Send(const std::uint8_t* data, std::size_t count)
{
    // The bytes are copied into a vector because the control takes its output that way.
    return port_.SetOutput(std::vector<std::uint8_t>(data, data + count));
}

std::vector<std::uint8_t> CCommPortLine::Receive()
{
    return port_.GetInput();
}

// ------------------------------------------------------------ the route

CSerialPortRoute::CSerialPortRoute(CQuellstorTransDlg& dialog, std::unique_ptr<CSerialLine> line,
                                   std::unique_ptr<CTransferFiles> files)
    : CDialogTransferDisplay(dialog),
      dialog_(dialog),
      line_(line ? std::move(line) : std::make_unique<CCommPortLine>(dialog.CommPort())),
      files_(files ? std::move(files) : std::make_unique<CDiskTransferFiles>()),
      machine_(dialog, *this, *line_, *files_)
{
}

CSerialPortRoute::~CSerialPortRoute() = default;

void CSerialPortRoute::StartTransfer(int kind)
{
    machine_.StartTransfer(kind);
}

void CSerialPortRoute::StartEraseFlash()
{
    machine_.StartEraseFlash();
}

void CSerialPortRoute::StartGotoTransfer()
{
    machine_.StartGotoTransfer();
}

void CSerialPortRoute::Cancel()
{
    machine_.Cancel();
}

void CSerialPortRoute::OnStepTimer()
{
    machine_.OnTimer();
}

void CSerialPortRoute::OnStep(int step, int cause)
{
    machine_.OnStep(step, static_cast<StepCause>(cause));
}

void CSerialPortRoute::OnReceive()
{
    machine_.OnReceive();
}

int CSerialPortRoute::PortNumber()
{
    // A port never chosen (the engineer closed the port dialog) is the dialog's first.
    const int port = ReadPortSetting();
    // The stored setting counts from zero, so a setting of 2 gives port 3.
    return port == kPortNeverChosen ? 1 : port + 1;
}

bool CSerialPortRoute::SetStepTimer(unsigned periodMs)
{
    // False when the dialog window is gone or SetTimer returns zero, so the machine can tell that
    // no tick will come.
    return dialog_.IsWindow() && dialog_.SetTimer(kStepTimer, periodMs) != 0;
}

void CSerialPortRoute::KillStepTimer()
{
    if (dialog_.IsWindow())
        dialog_.KillTimer(kStepTimer);
}

void CSerialPortRoute::PostStep(int step, StepCause cause)
{
    // When the dialog window is gone, the step is dropped and never reaches the machine.
    if (dialog_.IsWindow())
        PostMessage(dialog_.GetHandle(), kSerialStepMessage, static_cast<WPARAM>(step),
                    static_cast<LPARAM>(cause));
}

int CSerialPortRoute::MessageBox(const std::string& text, const std::string& caption, unsigned flags)
{
    return ShowMessageBox(dialog_.GetHandle(), text.c_str(), caption.c_str(), flags);
}

void CSerialPortRoute::ChooseSystemSoftware(int hardwareIndex)
{
    dialog_.SelectFile(CQuellstorTransDlg::kItemSystem, hardwareIndex);
}

bool CSerialPortRoute::IsChosen(int kind)
{
    // Only the database and first protocol are read from radio buttons; every other kind reports
    // not chosen.
    switch (kind) {
    case CSerialTransferState::kDatabase:
        return dialog_.IsDlgButtonChecked(IDC_DOWNLOAD_DATABASE) != 0;
    case CSerialTransferState::kProtocol1:
        return dialog_.IsDlgButtonChecked(IDC_DOWNLOAD_PROTOCOL) != 0;
    default:
        return false;
    }
}

std::string CSerialPortRoute::FileFolder(int kind)
{
    const CQuellstorTransApp& app = dialog_.App();
    switch (kind) {
    case CSerialTransferState::kProtocol1:
        return app.protocolPath1;
    case CSerialTransferState::kProtocol2:
        return app.protocolPath2;
    case CSerialTransferState::kSystemSoftware:
        return app.systemPath;
    // Any kind other than the three above, the database included, gets the database folder.
    default:
        return app.databasePath;
    }
}

std::string CSerialPortRoute::FileName(int kind)
{
    const CQuellstorTransApp& app = dialog_.App();
    switch (kind) {
    case CSerialTransferState::kProtocol1:
        return app.protocolName1;
    case CSerialTransferState::kProtocol2:
        return app.protocolName2;
    case CSerialTransferState::kSystemSoftware:
        return app.systemName;
    // As with folders, any unlisted kind gets the database file name.
    default:
        return app.databaseName;
    }
}

void CSerialPortRoute::Stop()
{
    // Stopping goes through the dialog's cancel, so the dialog stays open afterwards.
    dialog_.OnCancel();
}
