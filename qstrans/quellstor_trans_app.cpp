/*
 * Start-up of the transfer program. Run lets only the first instance go on, then routes that
 * instance's "hand-off" messages to the main dialog. It reads the kept window place and the
 * hand-off file, and shows every refused hand-off value before the dialog opens. RunMainDialog
 * plugs in the routes, runs the dialog, and writes the place back only when both coordinates are
 * kept.
 */
#include "qstrans/quellstor_trans_app.h"

#include "platform/base/paths.h"
#include "platform/base/prompt.h"
#include "platform/ui/single_instance.h"
#include "qstrans/file_locations.h"
#include "qstrans/qstrans_strings.h"
#include "qstrans/quellstor_trans_dlg.h"
#include "qstrans/transfer_resources.h"
#include "qstrans/transfer_settings.h"

CQuellstorTransApp::CQuellstorTransApp() : TApplication("QSTRANS")
{
    RegisterTransferResources();
}

void CQuellstorTransApp::ReadFileLocations()
{
    x = TransferSettings().GetInt("", "x", kNoPlace);
    y = TransferSettings().GetInt("", "y", kNoPlace);
    ReadHandOff();
}

void CQuellstorTransApp::ReadHandOff()
{
    refused_.clear();
    const CFileLocations l = ReadHandOffFile(&refused_);
    databasePath = l.databasePath;
    databaseName = l.databaseName;
    protocolPath1 = l.protocolPath;
    // Both Comm ports start from the hand-off's one protocol folder; the protocol names are not
    // set here.
    protocolPath2 = l.protocolPath;
    systemPath = l.systemPath;
    systemName.clear();
}

int CQuellstorTransApp::RunMainDialog()
{
    CQuellstorTransDlg dialog(*this);
    if (installRoutes)
        installRoutes(dialog);
    // dialog_ points at the dialog only while Execute runs, so OnHandOff forwards a notice only
    // then; a notice before that is covered by the read at start.
    dialog_ = &dialog;
    const int result = dialog.Execute();
    dialog_ = nullptr;
    // A kNoPlace in either coordinate leaves the stored settings as they were.
    if (x != kNoPlace && y != kNoPlace) {
        TransferSettings().WriteInt("", "x", x);
        TransferSettings().WriteInt("", "y", y);
    }
    return result;
}

void CQuellstorTransApp::OnHandOff()
{
    // Before the dialog runs, the file is read at start anyway.
    if (dialog_)
        dialog_->OnHandOff();
}

int CQuellstorTransApp::Run()
{
    TSingleInstance instance(QsString(kStrCaption));
    if (!instance.IsFirst())
        return 0;
    instance.OnMessage([this](const std::string& message) {
        if (message == kHandOffNotice)
            OnHandOff();
    });
    ReadFileLocations();
    helpFilePath = ProgramPath(kHelpFile);
    for (const std::string& text : refused_)
        ShowMessageBox(nullptr, text.c_str(), QsString(kStrCaption), MB_OK | MB_ICONEXCLAMATION);
    RunMainDialog();
    return 0;
}
