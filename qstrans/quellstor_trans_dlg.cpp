/*
 * The main window of the transfer program. It picks the files and the direction, checks that each
 * source file opens before anything reaches a panel, and hands the start to one of two routes: the
 * serial route, or the fieldbus route when the fieldbus item on the Special menu is checked.
 * Timer, step and comm-port messages go to whichever route owns them. The check mark of that item
 * is the only store of the fieldbus mode. The fieldbus items exist on the menu only while
 * FieldbusOffered holds, and withdrawing them turns the mode off first. A transfer greys the
 * controls through DisableControls; EnableControls restores them and takes any hand-off that
 * waited meanwhile.
 */
#include "qstrans/quellstor_trans_dlg.h"

#include "platform/base/file_error.h"
#include "platform/base/files.h"
#include "platform/base/paths.h"
#include "platform/base/prompt.h"
#include "platform/base/user_settings.h"
#include "platform/gdi/brush.h"
#include "platform/gdi/dc.h"
#include "platform/ui/desktop.h"
#include "platform/ui/file_dialog.h"
#include "platform/ui/help.h"
#include "platform/ui/resources.h"
#include "platform/ui/window_api.h"
#include "qstrans/panel_family.h"
#include "qstrans/panel_file.h"
#include "qstrans/port_dlg.h"
#include "qstrans/qstrans_strings.h"
#include "qstrans/quellstor_trans_app.h"
#include "qstrans/transfer_resources.h"
#include "qstrans/transfer_settings.h"

#include <cerrno>

namespace {

// The controls a transfer greys. EnableControls brings them all back, except the protocol and
// system radio buttons while in the fieldbus mode.
constexpr int kTransferControls[] = {
    IDC_START_TRANSFER,   IDC_EXIT_PROGRAM,      IDC_SELECT_DATABASE,   IDC_SELECT_PROTOCOL1,  IDC_SELECT_PROTOCOL2,
    IDC_SELECT_SYSTEM,    IDC_DOWNLOAD_DATABASE, IDC_DOWNLOAD_PROTOCOL, IDC_DOWNLOAD_SYSTEM,   IDC_UPLOAD_DATABASE,
};
// The menu items a running transfer greys, and which of them the fieldbus mode keeps greyed.
constexpr unsigned kTransferMenuItems[] = {
    ID_FILE_EXIT,           ID_KELMNET_DATABASE_TRANSFER, ID_KELMNET_CONFIGURATION, ID_VARNHOLT_NET_VERSION,
    ID_APP_ABOUT,           ID_SPECIAL_GOTO_TRANSFER,     ID_SPECIAL_ERASE_FLASH,   ID_SETTINGS_PORT,
};
// The array order matters here. Only the first five items, from ID_FILE_EXIT to ID_APP_ABOUT, are
// enabled again in the fieldbus mode. Goto transfer, erase flash and port stay greyed, as
// OnFieldbusMode left them.
constexpr std::size_t kMenuItemsInFieldbusMode = 5;
// These items are appended to and deleted from the Special menu together. kFieldbusItemStrings
// holds their texts at the same indices.
constexpr unsigned kFieldbusItems[] = {ID_KELMNET_DATABASE_TRANSFER, ID_KELMNET_CONFIGURATION,
                                       ID_VARNHOLT_NET_VERSION};
constexpr int kFieldbusItemStrings[] = {kStrKelmnetDatabaseTransfer, kStrKelmnetConfiguration,
                                        kStrVarnholtNetVersion};
// The fieldbus items show for panels whose Comm 1 protocol file starts so.
constexpr const char* kFieldbusProtocolPrefix = "141";

// The last separator of a path as the programs write it.
std::size_t LastSeparator(const std::string& path)
{
    // Either slash counts. The result is npos when there is none, and the caller then takes the
    // whole path as the name.
    return path.find_last_of("/\\");
}

}  // namespace

const TResponseTable CQuellstorTransDlg::Responses{&TDialog::Responses, {
    OnCommand<&CQuellstorTransDlg::OnDownloadDatabase>(IDC_DOWNLOAD_DATABASE),
    OnCommand<&CQuellstorTransDlg::OnDownloadProtocol>(IDC_DOWNLOAD_PROTOCOL),
    OnCommand<&CQuellstorTransDlg::OnDownloadSystem>(IDC_DOWNLOAD_SYSTEM),
    OnCommand<&CQuellstorTransDlg::OnUploadDatabase>(IDC_UPLOAD_DATABASE),
    OnCommand<&CQuellstorTransDlg::OnSelectDatabase>(IDC_SELECT_DATABASE),
    OnCommand<&CQuellstorTransDlg::OnSelectProtocol1>(IDC_SELECT_PROTOCOL1),
    OnCommand<&CQuellstorTransDlg::OnSelectProtocol2>(IDC_SELECT_PROTOCOL2),
    OnCommand<&CQuellstorTransDlg::OnSelectSystem>(IDC_SELECT_SYSTEM),
    OnCommand<&CQuellstorTransDlg::OnStartTransfer>(IDC_START_TRANSFER),
    OnCommand<&CQuellstorTransDlg::OnCancel>(IDC_CANCEL_TRANSFER),
    // Escape stops a transfer as Cancel Transfer does; it does not end the program.
    OnCommand<&CQuellstorTransDlg::OnCancel>(IDCANCEL),
    OnCommand<&CQuellstorTransDlg::OnOK>(IDOK),
    OnCommand<&CQuellstorTransDlg::OnPort>(ID_SETTINGS_PORT),
    OnCommand<&CQuellstorTransDlg::OnEraseFlash>(ID_SPECIAL_ERASE_FLASH),
    OnCommand<&CQuellstorTransDlg::OnGotoTransfer>(ID_SPECIAL_GOTO_TRANSFER),
    OnCommand<&CQuellstorTransDlg::OnFieldbusMode>(ID_KELMNET_DATABASE_TRANSFER),
    OnCommand<&CQuellstorTransDlg::OnFieldbusConfiguration>(ID_KELMNET_CONFIGURATION),
    OnCommand<&CQuellstorTransDlg::OnFieldbusVersion>(ID_VARNHOLT_NET_VERSION),
    OnCommand<&CQuellstorTransDlg::OnAbout>(ID_APP_ABOUT),
    OnCommand<&CQuellstorTransDlg::OnHelp>(ID_HELP_CONTENTS),
    OnMessage<&CQuellstorTransDlg::OnClose>(WM_CLOSE),
    OnMessage<&CQuellstorTransDlg::OnTimer>(WM_TIMER),
    OnMessage<&CQuellstorTransDlg::OnFieldbusStep>(kFieldbusStepMessage),
    OnMessage<&CQuellstorTransDlg::OnSerialStep>(kSerialStepMessage),
    OnMessage<&CQuellstorTransDlg::OnWaitingHandOff>(kHandOffMessage),
    OnNotify<&CQuellstorTransDlg::OnCommEvent>(IDC_COMMPORT, CN_COMMEVENT),
    OnMessage<&CQuellstorTransDlg::OnInitMenuPopup>(WM_INITMENUPOPUP),
    OnMessage<&CQuellstorTransDlg::OnActivateApp>(WM_ACTIVATEAPP),
    // Read-only fields ask as statics.
    OnMessage<&CQuellstorTransDlg::OnCtlColor>(WM_CTLCOLORSTATIC),
    OnMessage<&CQuellstorTransDlg::OnCtlColor>(WM_CTLCOLOREDIT),
}};

CQuellstorTransDlg::CQuellstorTransDlg(CQuellstorTransApp& app, TWindow* parent)
    : TDialog(parent, IDD_QSTRANS_DIALOG), app_(app)
{
    progress_ = new CTransferProgressCtrl(this, IDC_PROGRESS);
    commPort_ = new TCommPort(this, IDC_COMMPORT);
}

CQuellstorTransDlg::~CQuellstorTransDlg() = default;

// A route may be plugged in before the window exists, because installRoutes runs before Execute.
// The controls are refreshed only once the window does exist.
void CQuellstorTransDlg::SetSerialRoute(std::unique_ptr<CSerialRoute> route)
{
    serialRoute_ = std::move(route);
    if (IsWindow())
        EnableControls();
}

void CQuellstorTransDlg::SetFieldbusRoute(std::unique_ptr<CFieldbusRoute> route)
{
    fieldbusRoute_ = std::move(route);
    if (IsWindow())
        EnableControls();
}

CFieldbusRoute* CQuellstorTransDlg::FieldbusRoute() const
{
    // The route for this platform family; no other is offered.
    return GetPlatformId() == VER_PLATFORM_WIN32_NT ? fieldbusRoute_.get() : nullptr;
}

// The mode is only the item's check mark. With no menu, or with the item withdrawn (GetMenuState
// gives -1), the mode is off.
bool CQuellstorTransDlg::IsFieldbusMode() const
{
    TMenu* menu = GetMenu();
    if (!menu)
        return false;
    const UINT state = menu->GetMenuState(ID_KELMNET_DATABASE_TRANSFER, MF_BYCOMMAND);
    return state != static_cast<UINT>(-1) && (state & MF_CHECKED);
}

std::string CQuellstorTransDlg::DatabaseFile() const
{
    return app_.databasePath + app_.databaseName;
}

void CQuellstorTransDlg::SetupWindow()
{
    TDialog::SetupWindow();
    pending = 0;
    kind = kNone;
    sendBytes.clear();
    sendBytes.reserve(253);
    receiveBytes.clear();
    receiveBytes.reserve(255);
    progress_->SetActive(false);
    CheckDlgButton(IDC_DOWNLOAD_DATABASE, BST_CHECKED);
    // Remembers the database the configuration program handed over. UploadMayReplace uses it to
    // tell that file from one chosen later, and TakeHandOff uses it to tell whether a new hand-off
    // is the same project.
    handOffDatabase_ = DatabaseFile();
    DeriveProtocolNames();
    SendMessage(WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(LoadIcon(nullptr, IDI_QSTRANS)));
    SendMessage(WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(LoadIcon(nullptr, IDI_QSTRANS)));
    int x = app_.x;
    int y = app_.y;
    if (x == CQuellstorTransApp::kNoPlace || y == CQuellstorTransApp::kNoPlace) {
        // No place kept yet (the first run, or a value mistyped by hand):
        // the middle of the screen.
        TRect screen;
        ::GetWindowRect(GetDesktopWindow(), &screen);
        const TRect own = GetWindowRect();
        // Centred on the screen: a 1024-wide screen and a 400-wide window give x = (1024 - 400) /
        // 2 = 312.
        x = screen.left + (screen.Width() - own.Width()) / 2;
        y = screen.top + (screen.Height() - own.Height()) / 2;
    } else {
        // A place off the desktop (another screen since) starts at 0.
        if (x < 0 || x >= GetSystemMetrics(SM_CXSCREEN))
            x = 0;
        if (y < 0 || y >= GetSystemMetrics(SM_CYSCREEN))
            y = 0;
    }
    SetWindowPos(nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    ShowFileLocations();
    // This comes last, so a missing route greys Start and the serial-only items whatever the
    // dialog resource left enabled.
    GreyWithoutRoute();
}

// This only ever greys. Callers that mean to enable Start do so first and then call this to take
// it back when the mode has no route.
void CQuellstorTransDlg::GreyWithoutRoute()
{
    const bool fieldbus = IsFieldbusMode();
    const bool startable = fieldbus ? FieldbusRoute() != nullptr : serialRoute_ != nullptr;
    if (!startable)
        ::EnableWindow(GetDlgItem(IDC_START_TRANSFER), false);
    if (TMenu* menu = GetMenu(); menu && !serialRoute_) {
        menu->EnableMenuItem(ID_SPECIAL_ERASE_FLASH, MF_BYCOMMAND | MF_GRAYED);
        menu->EnableMenuItem(ID_SPECIAL_GOTO_TRANSFER, MF_BYCOMMAND | MF_GRAYED);
    }
}

void CQuellstorTransDlg::OnRadio(int id)
{
    // Any result the last transfer left on the bar goes as soon as a new choice is made.
    progress_->SetActive(false);
    CheckDlgButton(id, BST_CHECKED);
    switch (id) {
    case IDC_DOWNLOAD_DATABASE:
    case IDC_DOWNLOAD_PROTOCOL:
        // Database and protocol may go down together.
        CheckDlgButton(IDC_DOWNLOAD_SYSTEM, BST_UNCHECKED);
        CheckDlgButton(IDC_UPLOAD_DATABASE, BST_UNCHECKED);
        break;
    default:
        for (int other : {IDC_DOWNLOAD_DATABASE, IDC_DOWNLOAD_PROTOCOL, IDC_DOWNLOAD_SYSTEM, IDC_UPLOAD_DATABASE}) {
            if (other != id)
                CheckDlgButton(other, BST_UNCHECKED);
        }
        break;
    }
}

void CQuellstorTransDlg::OnSelectButton(int item)
{
    progress_->SetActive(false);
    SelectFile(item);
}

void CQuellstorTransDlg::SelectFile(int item, int hardwareIndex)
{
    // The defaults suit opening an existing file; the database case loosens them for an upload's
    // save dialog.
    DWORD flags = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT | OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST |
                  OFN_NOREADONLYRETURN;
    bool save = false;
    std::string* folder = nullptr;
    std::string* name = nullptr;
    std::string filter;
    std::string defExt;
    std::string initial;
    int title = 0;
    int filterIndex = 1;
    switch (item) {
    case kItemDatabase:
        folder = &app_.databasePath;
        name = &app_.databaseName;
        title = kStrSelectDatabaseFile;
        filter = QsString(kStrDatabaseFilter);
        defExt = "dtb";
        initial = "*.dtb";
        // An upload gets a save dialog that may name a file not yet there; OFN_CREATEPROMPT asks
        // before such a name is accepted.
        if (IsDlgButtonChecked(IDC_UPLOAD_DATABASE)) {
            // An upload names the file it will write.
            save = true;
            flags = (flags & ~(OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST)) | OFN_CREATEPROMPT;
        }
        break;
    case kItemProtocol1: {
        folder = &app_.protocolPath1;
        name = &app_.protocolName1;
        title = kStrSelectProtocolFile;
        filter = QsString(kStrProtocol1Filter);
        // Opens on the filter for the panel type the current database names, so its protocol files
        // list at once. For example, a type 19 database opens on filter 4 (pcr).
        filterIndex = ProtocolFilterIndex(CPanelFile(DatabaseFile()).ReadPanelType());
        break;
    }
    case kItemProtocol2:
        folder = &app_.protocolPath2;
        name = &app_.protocolName2;
        title = kStrSelectProtocolFile;
        filter = QsString(kStrProtocol2Filter);
        defExt = "p2e";
        initial = "*.p2e";
        break;
    case kItemSystem:
        folder = &app_.systemPath;
        name = &app_.systemName;
        title = kStrSelectSystemFile;
        defExt = "cmd";
        // A negative hardwareIndex lists every command file. A panel type narrows the list to its
        // prefix (type 9 gives "*QSE.cmd") and proposes the first such file in the system folder,
        // or the pattern itself when there is none.
        if (hardwareIndex < 0) {
            filter = QsString(kStrCommandFilesFilter);
            initial = "*.cmd";
        } else {
            const std::string pattern = "*" + CommandFilePrefix(hardwareIndex) + ".cmd";
            filter = "Command Files|" + pattern + "||";
            const std::vector<std::string> found = ListDir(app_.systemPath, pattern);
            initial = found.empty() ? pattern : found.front();
        }
        break;
    default:
        return;
    }
    TOpenSaveDialog::TData data(flags, filter.c_str(), nullptr, folder->c_str(), defExt.empty() ? nullptr : defExt.c_str());
    data.FilterIndex = filterIndex;
    data.FileName = initial;
    std::unique_ptr<TOpenSaveDialog> dialog;
    if (save)
        dialog = std::make_unique<TFileSaveDialog>(this, data, TResId(), QsString(title));
    else
        dialog = std::make_unique<TFileOpenDialog>(this, data, TResId(), QsString(title));
    if (dialog->Execute() != IDOK)
        return;
    const std::string& chosen = data.FileName;
    // The chosen path is split after its last separator into a folder that ends with the separator
    // and a bare name, which is the form app_ keeps.
    const std::size_t cut = LastSeparator(chosen);
    *name = cut == std::string::npos ? chosen : chosen.substr(cut + 1);
    *folder = cut == std::string::npos ? std::string() : chosen.substr(0, cut + 1);
    // An upload's new file names no protocols yet: those shown stay.
    if (item == kItemDatabase && FileExists(DatabaseFile()))
        DeriveProtocolNames();
    ShowFileLocations();
    // A new database can leave the fieldbus: its Comm 1 protocol may no longer start with "141".
    if (item == kItemDatabase)
        FollowDatabaseRoute();
}

void CQuellstorTransDlg::DeriveProtocolNames()
{
    CPanelFile file(DatabaseFile());
    // Both start at kNoProtocol, which ProtocolFileName turns into an empty name. For example,
    // protocol 141 in a type 9 database built by version 3.3 gives "141.p1e".
    std::uint16_t comm1 = CPanelFile::kNoProtocol;
    std::uint16_t comm2 = CPanelFile::kNoProtocol;
    file.ReadChannelProtocols(comm1, comm2);
    const int type = file.ReadPanelType();
    const bool atLeast33 = file.IsVersionAtLeast33();
    app_.protocolName1 = ProtocolFileName(1, comm1, type, atLeast33);
    app_.protocolName2 = ProtocolFileName(2, comm2, type, atLeast33);
}

void CQuellstorTransDlg::ShowFileLocations()
{
    SetDlgItemText(IDC_DATABASE_NAME, app_.databaseName.c_str());
    SetDlgItemText(IDC_PROTOCOL1_NAME, app_.protocolName1.c_str());
    SetDlgItemText(IDC_PROTOCOL2_NAME, app_.protocolName2.c_str());
    SetDlgItemText(IDC_SYSTEM_NAME, app_.systemName.c_str());
}

// Probes one source file before a transfer. When it cannot be read, one stop box explains why,
// using the text id (with the port name first when one is given), and the result is false.
bool CQuellstorTransDlg::SourceReady(const std::string& folder, const std::string& name, int text, int noneChosen,
                                     const char* port)
{
    const std::string path = folder + name;
    // Without a hand-off the name is a blank, whose file error says nothing.
    const bool named = name.find_first_not_of(' ') != std::string::npos;
    std::string reason;
    if (!named) {
        reason = QsString(noneChosen);
    } else if (DirExists(path)) {
        reason = FileErrorText(path, EISDIR);
    } else {
        // errno is cleared so that a failed open which sets none gives the text for 0, not an
        // earlier error.
        errno = 0;
        const int handle = FileOpen(path, FileMode::ReadOnly);
        if (handle >= 0) {
            // The handle is only a probe and is closed at once.
            FileClose(handle);
            return true;
        }
        reason = FileErrorText(path, errno);
    }
    const std::string message = port ? QsFormat(text, port, reason.c_str()) : QsFormat(text, reason.c_str());
    ShowMessageBox(GetHandle(), message.c_str(), QsString(kStrCaption), MB_OK | MB_ICONSTOP);
    return false;
}

bool CQuellstorTransDlg::FilesReady(int chosen)
{
    const bool database = chosen == kDatabase;
    // Database and protocol may go down together.
    const bool protocol = chosen == kProtocol1 || (database && IsDlgButtonChecked(IDC_DOWNLOAD_PROTOCOL));
    // The files are checked in the order the transfer uses them, stopping at the first missing
    // one, so at most one box shows. An upload reads nothing here: all four checks are false for
    // it, so it always passes.
    if (database && !SourceReady(app_.databasePath, app_.databaseName, kStrNoDatabaseImage, kStrNoDatabaseChosen))
        return false;
    if (protocol && !SourceReady(app_.protocolPath1, app_.protocolName1, kStrNoProtocolFile, kStrNoProtocolChosen,
                                 QsString(kStrComm1)))
        return false;
    // Comm 2 follows Comm 1 when the database names a protocol for it.
    if (protocol && !app_.protocolName2.empty() &&
        !SourceReady(app_.protocolPath2, app_.protocolName2, kStrNoProtocolFile, kStrNoProtocolChosen,
                     QsString(kStrComm2)))
        return false;
    // Without a name the panel is asked first: one that has no system
    // software has the engineer choose the file then.
    if (chosen == kSystemSoftware && !app_.systemName.empty() &&
        !SourceReady(app_.systemPath, app_.systemName, kStrNoSystemFile, kStrNoSystemFile))
        return false;
    return true;
}

bool CQuellstorTransDlg::UploadMayReplace()
{
    // The database field holds the project's own compiled file unless the
    // engineer chose another: an upload would write the panel's over it, so
    // Enter keeps the file.
    const std::string path = DatabaseFile();
    // A file that does not exist yet is not replaced, so no question is asked.
    if (!FileExists(path))
        return true;
    // The file the configuration program handed over, however it was named since.
    const bool own = ResolveProgramPath(path) == ResolveProgramPath(handOffDatabase_);
    const int question = own ? kStrUploadReplacesProject : kStrUploadReplaces;
    return ShowMessageBox(GetHandle(), QsFormat(question, path.c_str()).c_str(), QsString(kStrCaption),
                          MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) == IDYES;
}

void CQuellstorTransDlg::AskPortFirst()
{
    // The port dialog opens only when no port was ever chosen; once one is set it is not asked
    // again.
    if (ReadPortSetting() == kPortNeverChosen)
        CPortDlg(this).Execute();
}

void CQuellstorTransDlg::OnStartTransfer()
{
    AskPortFirst();
    progress_->SetActive(false);
    panelType = 0;
    int chosen = kNone;
    // The first checked box decides. Database comes before protocol because, when both are
    // checked, the database download carries the protocol too.
    if (IsDlgButtonChecked(IDC_DOWNLOAD_DATABASE))
        chosen = kDatabase;
    else if (IsDlgButtonChecked(IDC_DOWNLOAD_PROTOCOL))
        chosen = kProtocol1;
    else if (IsDlgButtonChecked(IDC_DOWNLOAD_SYSTEM))
        chosen = kSystemSoftware;
    else if (IsDlgButtonChecked(IDC_UPLOAD_DATABASE))
        chosen = kUpload;
    if (chosen == kNone)
        return;
    // A file that is not there is said plainly, before anything reaches a panel.
    if (!FilesReady(chosen))
        return;
    if (chosen == kUpload && !UploadMayReplace())
        return;
    // The serial route takes every kind of transfer. In the fieldbus mode only uploads and
    // database downloads start, because OnFieldbusMode unchecks and greys the protocol and system
    // buttons.
    if (!IsFieldbusMode()) {
        if (serialRoute_)
            serialRoute_->StartTransfer(chosen);
        return;
    }
    if (CFieldbusRoute* route = FieldbusRoute()) {
        if (chosen == kUpload)
            route->UploadDatabase();
        else if (chosen == kDatabase)
            route->DownloadDatabase();
    }
}

void CQuellstorTransDlg::DisableControls()
{
    transferring_ = true;
    // Start loses its default-button look while the transfer runs.
    SendDlgItemMessage(IDC_START_TRANSFER, BM_SETSTYLE, BS_PUSHBUTTON, 1);
    for (int id : kTransferControls)
        ::EnableWindow(GetDlgItem(id), false);
    if (TMenu* menu = GetMenu()) {
        menu->EnableMenuItem(ID_FILE_EXIT, MF_BYCOMMAND | MF_GRAYED);
        // Greys every command id from ID_SETTINGS_PORT to ID_APP_ABOUT, so it relies on those ids
        // being numbered in one run.
        for (unsigned id = ID_SETTINGS_PORT; id <= ID_APP_ABOUT; ++id)
            menu->EnableMenuItem(id, MF_BYCOMMAND | MF_GRAYED);
    }
}

void CQuellstorTransDlg::EnableControls()
{
    const bool fieldbus = IsFieldbusMode();
    for (int id : kTransferControls) {
        if (fieldbus && (id == IDC_DOWNLOAD_PROTOCOL || id == IDC_DOWNLOAD_SYSTEM))
            continue;
        ::EnableWindow(GetDlgItem(id), true);
    }
    if (TMenu* menu = GetMenu()) {
        // In the fieldbus mode only the first five items come back (see kMenuItemsInFieldbusMode).
        const std::size_t count = fieldbus ? kMenuItemsInFieldbusMode : std::size(kTransferMenuItems);
        for (std::size_t i = 0; i < count; ++i)
            menu->EnableMenuItem(kTransferMenuItems[i], MF_BYCOMMAND | MF_ENABLED);
    }
    GreyWithoutRoute();
    // The window comes to the top when a transfer ends. OnActivateApp drops the topmost flag at
    // the next activation change.
    SetWindowPos(HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    // transferring_ is cleared before the waiting hand-off is posted, because OnWaitingHandOff
    // takes it only when no transfer runs.
    transferring_ = false;
    // After the transfer has wound up (its file closed, its last message said).
    if (handOffWaiting_)
        PostMessage(kHandOffMessage);
}

void CQuellstorTransDlg::OnHandOff()
{
    // With no transfer running, the hand-off is taken at once and the bar is cleared.
    if (!transferring_) {
        TakeHandOff();
        return;
    }
    // One hand-off waits, and is said once: a later one joins it (the
    // hand-off file holds the latest files), with no box of its own.
    if (handOffWaiting_)
        return;
    handOffWaiting_ = true;
    ShowMessageBox(GetHandle(), QsString(kStrHandOffWaits), QsString(kStrCaption), MB_OK | MB_ICONINFORMATION);
}

void CQuellstorTransDlg::OnWaitingHandOff(WPARAM, LPARAM)
{
    // The transfer that made it wait has just ended: its result (Complete,
    // or the failure) stays on the bar until the next transfer starts, so
    // the engineer sees how it went.
    if (handOffWaiting_ && !transferring_)
        TakeHandOff(true);
}

void CQuellstorTransDlg::TakeHandOff(bool keepResult)
{
    handOffWaiting_ = false;
    // The engineer's choices are saved before ReadHandOff overwrites app_, so they can be put back
    // for the same project.
    const std::string chosenPath = app_.databasePath;
    const std::string chosenName = app_.databaseName;
    const std::string systemPath = app_.systemPath;
    const std::string systemName = app_.systemName;
    app_.ReadHandOff();
    // The same project means the same database path as the last hand-off, compared as plain
    // strings.
    const bool sameProject = DatabaseFile() == handOffDatabase_;
    handOffDatabase_ = DatabaseFile();
    if (!keepResult)
        progress_->SetActive(false);
    if (sameProject) {
        // The same project compiled again: what the engineer chose stands,
        // the direction, an upload's own file and the system software.
        if (IsDlgButtonChecked(IDC_UPLOAD_DATABASE) == BST_CHECKED) {
            app_.databasePath = chosenPath;
            app_.databaseName = chosenName;
        }
        app_.systemPath = systemPath;
        app_.systemName = systemName;
    } else {
        // Another project's database: the dialog as a start with this
        // hand-off shows it, the database to go down, never an upload over
        // the file just compiled.
        CheckDlgButton(IDC_DOWNLOAD_DATABASE, BST_CHECKED);
        for (int id : {IDC_DOWNLOAD_PROTOCOL, IDC_DOWNLOAD_SYSTEM, IDC_UPLOAD_DATABASE})
            CheckDlgButton(id, BST_UNCHECKED);
    }
    // The protocol names follow the database now in the field; for a kept upload, that is the
    // engineer's own file.
    DeriveProtocolNames();
    ShowFileLocations();
    for (const std::string& text : app_.RefusedValues())
        ShowMessageBox(GetHandle(), text.c_str(), QsString(kStrCaption), MB_OK | MB_ICONEXCLAMATION);
    // The fieldbus items may go when the new database's Comm 1 protocol does not start with "141".
    FollowDatabaseRoute();
}

void CQuellstorTransDlg::OnCancel()
{
    // kind is set only while a serial transfer is under way; only then is the bar marked as
    // failed.
    if (kind != kNone)
        progress_->SetFailed(true);
    // The step of the transfer goes from the status line; a route may say there what its cancel left.
    SetDlgItemText(IDC_STATUS, "");
    // Both routes are told, whichever one ran; what their Cancel returns is not used here.
    if (fieldbusRoute_)
        fieldbusRoute_->Cancel();
    if (serialRoute_)
        serialRoute_->Cancel();
    KillTimer(kStepTimer);
    EnableControls();
    // The serial port is closed after the serial route has been cancelled.
    if (commPort_->GetPortOpen())
        commPort_->SetPortOpen(false);
    pending = 0;
    kind = kNone;
}

void CQuellstorTransDlg::StoreWindowPlace()
{
    const TRect r = GetWindowRect();
    app_.x = r.left;
    app_.y = r.top;
}

void CQuellstorTransDlg::OnClose()
{
    KillTimer(kStepTimer);
    // Both routes are ended before the window goes. The place is stored so that RunMainDialog
    // writes it after Execute returns.
    if (fieldbusRoute_)
        fieldbusRoute_->End();
    if (serialRoute_)
        serialRoute_->Cancel();
    if (commPort_->GetPortOpen())
        commPort_->SetPortOpen(false);
    pending = 0;
    kind = kNone;
    StoreWindowPlace();
    Destroy(IDCANCEL);
}

void CQuellstorTransDlg::OnOK()
{
    // Stores the place as OnClose does, so it is kept whichever way the dialog ends.
    StoreWindowPlace();
    Destroy(IDOK);
}

void CQuellstorTransDlg::OnPort()
{
    CPortDlg(this).Execute();
}

void CQuellstorTransDlg::OnEraseFlash()
{
    // Erase flash and goto transfer exist only on the serial route; GreyWithoutRoute greys their
    // items when it is absent.
    if (!serialRoute_)
        return;
    AskPortFirst();
    serialRoute_->StartEraseFlash();
}

void CQuellstorTransDlg::OnGotoTransfer()
{
    if (!serialRoute_)
        return;
    AskPortFirst();
    serialRoute_->StartGotoTransfer();
}

void CQuellstorTransDlg::OnFieldbusMode()
{
    TMenu* menu = GetMenu();
    if (!menu || !FieldbusRoute())
        return;
    // Toggles the mode by flipping the check mark; nothing happens without a menu or a fieldbus
    // route.
    const bool on = !IsFieldbusMode();
    // Protocol and system downloads have no fieldbus form. When the mode turns on they are
    // unchecked and greyed; when it turns off they are enabled again.
    for (int id : {IDC_DOWNLOAD_PROTOCOL, IDC_DOWNLOAD_SYSTEM}) {
        if (on)
            CheckDlgButton(id, BST_UNCHECKED);
        ::EnableWindow(GetDlgItem(id), !on);
    }
    for (unsigned id : {ID_SETTINGS_PORT, ID_SPECIAL_ERASE_FLASH, ID_SPECIAL_GOTO_TRANSFER})
        menu->EnableMenuItem(id, MF_BYCOMMAND | (on ? MF_GRAYED : MF_ENABLED));
    menu->CheckMenuItem(ID_KELMNET_DATABASE_TRANSFER, MF_BYCOMMAND | (on ? MF_CHECKED : MF_UNCHECKED));
    ::EnableWindow(GetDlgItem(IDC_START_TRANSFER), true);
    GreyWithoutRoute();
}

void CQuellstorTransDlg::OnFieldbusConfiguration()
{
    if (CFieldbusRoute* route = FieldbusRoute())
        route->ShowConfiguration();
}

void CQuellstorTransDlg::OnFieldbusVersion()
{
    if (CFieldbusRoute* route = FieldbusRoute())
        route->ShowVersion();
}

void CQuellstorTransDlg::OnTimer(WPARAM id, LPARAM)
{
    // Each timer id goes to its own route; the ticks of an absent route are dropped.
    if (id == kFieldbusPollTimer && fieldbusRoute_)
        fieldbusRoute_->OnPollTimer();
    else if (id == kStepTimer && serialRoute_)
        serialRoute_->OnStepTimer();
}

void CQuellstorTransDlg::OnSerialStep(WPARAM step, LPARAM cause)
{
    if (serialRoute_)
        serialRoute_->OnStep(static_cast<int>(step), static_cast<int>(cause));
}

void CQuellstorTransDlg::OnCommEvent()
{
    // Only receive events reach the serial route; any other comm event is ignored.
    if (serialRoute_ && commPort_->GetCommEvent() == comEvReceive)
        serialRoute_->OnReceive();
}

void CQuellstorTransDlg::OnFieldbusStep(WPARAM, LPARAM)
{
    if (fieldbusRoute_)
        fieldbusRoute_->OnTimerStep();
}

void CQuellstorTransDlg::OnAbout()
{
    ShowMessageBox(GetHandle(), QsString(kStrAboutText), QsString(kStrAboutTitle), MB_OK | MB_ICONINFORMATION);
}

void CQuellstorTransDlg::OnHelp()
{
    // Uses the path kept at start-up, or the program folder's help file when that is empty.
    const std::string file = app_.helpFilePath.empty() ? ProgramPath(kHelpFile) : app_.helpFilePath;
    WinHelp(GetHandle(), file.c_str(), HELP_CONTEXT, kHelpContext);
}

bool CQuellstorTransDlg::FieldbusOffered() const
{
    // An upload over the fieldbus writes whatever the panel holds: the file
    // it goes into (a new one, say) has no say in the route.
    const bool uploading = IsFieldbusMode() && IsDlgButtonChecked(IDC_UPLOAD_DATABASE) == BST_CHECKED;
    // A starts-with test: a Comm 1 name of "141.p1e" offers the fieldbus, while "14.p1e" or ""
    // does not.
    return FieldbusRoute() && (uploading || app_.protocolName1.rfind(kFieldbusProtocolPrefix, 0) == 0);
}

// Returns false when the items are already gone, telling the caller that nothing changed and the
// bar was not redrawn.
bool CQuellstorTransDlg::WithdrawFieldbus(TMenu& special)
{
    if (special.GetMenuState(ID_KELMNET_DATABASE_TRANSFER, MF_BYCOMMAND) == static_cast<UINT>(-1))
        return false;
    // The mode goes with its item, so the controls it held back come back.
    const bool wasFieldbus = IsFieldbusMode();
    // The mode is turned off through OnFieldbusMode, which brings back the protocol and system
    // buttons and the port items, before the item holding the check mark is deleted.
    if (wasFieldbus)
        OnFieldbusMode();
    for (unsigned id : kFieldbusItems)
        special.DeleteMenu(id, MF_BYCOMMAND);
    DrawMenuBar();
    // The next transfer takes another road: the engineer hears of it now.
    if (wasFieldbus)
        ShowMessageBox(GetHandle(), QsFormat(kStrFieldbusModeOff, app_.databaseName.c_str()).c_str(),
                       QsString(kStrCaption), MB_OK | MB_ICONINFORMATION);
    return true;
}

// Runs whenever the database changes, so a database that leaves the fieldbus loses the items at
// once rather than the next time the menu opens. It only ever withdraws them; OnInitMenuPopup adds
// them back.
void CQuellstorTransDlg::FollowDatabaseRoute()
{
    TMenu* menu = GetMenu();
    TMenu* special = menu ? menu->GetSubMenu(kSpecialMenu) : nullptr;
    if (special && !FieldbusOffered())
        WithdrawFieldbus(*special);
}

void CQuellstorTransDlg::OnInitMenuPopup(WPARAM popup, LPARAM index)
{
    // The low word of lParam is the popup's position in the menu bar; every popup but the Special
    // menu is left as it is.
    if (LOWORD(static_cast<std::uintptr_t>(index)) != kSpecialMenu)
        return;
    auto* menu = reinterpret_cast<TMenu*>(popup);
    const bool offered = FieldbusOffered();
    const bool present = menu->GetMenuState(ID_KELMNET_DATABASE_TRANSFER, MF_BYCOMMAND) != static_cast<UINT>(-1);
    // The Special menu is brought in line each time it opens: the items are added when offered and
    // absent, and withdrawn when not offered.
    if (offered && !present) {
        for (std::size_t i = 0; i < std::size(kFieldbusItems); ++i)
            menu->AppendMenu(MF_STRING, kFieldbusItems[i], QsString(kFieldbusItemStrings[i]));
    } else if (!offered && WithdrawFieldbus(*menu)) {
        // WithdrawFieldbus has already redrawn the bar.
        return;
    }
    DrawMenuBar();
}

const TBrush* CQuellstorTransDlg::OnCtlColor(TDC& dc, HWND control)
{
    // The file names read on white, as fields that hold a value do.
    static const TBrush white(TColor::White);
    for (int id : {IDC_DATABASE_NAME, IDC_PROTOCOL1_NAME, IDC_PROTOCOL2_NAME, IDC_SYSTEM_NAME}) {
        if (control == GetDlgItem(id)) {
            dc.SetBkColor(TColor::White);
            return &white;
        }
    }
    return nullptr;
}

void CQuellstorTransDlg::OnActivateApp(WPARAM /*active*/, LPARAM /*unused*/)
{
    // At each activation change the program stops being topmost, so the topmost state set by
    // EnableControls lasts only until the engineer switches away or back.
    SetWindowPos(HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
}
