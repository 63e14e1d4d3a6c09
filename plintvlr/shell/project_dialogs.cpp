#include "plintvlr/shell/project_dialogs.h"

#include "plintvlr/base/app.h"
#include "plintvlr/base/shell_string_ids.h"
#include "plintvlr/base/str.h"
#include "plintvlr/db/adatabase.h"
#include "plintvlr/db/project_version.h"
#include "plintvlr/db/download_image.h"
#include "plintvlr/db/journal_string_ids.h"
#include "plintvlr/db/project_string_ids.h"
#include "plintvlr/db/qs_globals.h"
#include "plintvlr/db/quellstor.h"
#include "plintvlr/db/table_journal.h"
#include "plintvlr/shell/command_registry.h"
#include "plintvlr/shell/frame_commands.h"
#include "plintvlr/shell/frame_string_ids.h"
#include "plintvlr/shell/main_frame.h"
#include "plintvlr/shell/mdi_client_win.h"
#include "plintvlr/shell/project_dialogs_string_ids.h"
#include "plintvlr/shell/project_flow.h"
#include "plintvlr/shell/save_all.h"
#include "plintvlr/shell/status_line.h"
#include "plintvlr/tables/recipe_groups.h"
#include "platform/base/files.h"
#include "platform/base/paths.h"
#include "platform/ui/controls/combo_box.h"
#include "platform/ui/controls/edit.h"
#include "platform/ui/controls/static.h"
#include "platform/ui/dialog_template.h"
#include "platform/ui/file_dialog.h"
#include "platform/ui/help.h"
#include "platform/ui/window_api.h"

#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <strings.h>

namespace {

constexpr int kNoId = -1;
constexpr int kOpenProjectHelp = 2;
constexpr int kNewProjectHelp = 702;
constexpr int kSaveAsHelp = 304;
constexpr int kOpenDtbHelp = 303;

adatabase& Database()
{
    return _QSglobals.GetDatabase();
}

HWND OwnerOf(TWindow& window)
{
    return window.GetHandle();
}

int Tell(TWindow& owner, const std::string& text, int caption, UINT flags)
{
    return TApp::MessageBox(nullptr, OwnerOf(owner), text.c_str(), Str(caption), flags);
}

std::string Format(int id, const std::string& text, int number = 0)
{
    char buffer[512];
    std::snprintf(buffer, sizeof buffer, Str(id), text.c_str(), number);
    return buffer;
}

void ShowDialogHelp(TWindow& dialog, int context)
{
    const std::string file = ProgramPath(Str(kStrHelpFile));
    WinHelp(dialog.GetHandle(), file.c_str(), HELP_CONTEXT, static_cast<DWORD>(context));
}

void CenterOverClient(TWindow& dialog)
{
    if (MDIFrame* frame = MDIFrame::GetMainFrame())
        frame->GetClient()->CenterChild(dialog);
}

// The name typed, as it names a project: cut to a project name's length and
// without the blanks at its ends. The cut leaves one where a longer name
// was typed ("SavedAs Copy" becomes "SavedAs "), and a folder or ".DTB"
// named with a blank at an end is one that other tools and the profile read
// without it: the next start would not find the project.
std::string ProjectNameOf(const std::string& text)
{
    const std::string name = text.substr(0, kProjectNameLimit);
    const std::size_t first = name.find_first_not_of(' ');
    if (first == std::string::npos)
        return {};
    return name.substr(first, name.find_last_not_of(' ') - first + 1);
}

// A name the engineer typed: false (and told) when it cannot name a folder,
// or names one that the project lists would never show (a hidden folder).
bool CheckTypedName(TWindow& owner, const std::string& name)
{
    if (IsValidProjectName(name) && name[0] != '.')
        return true;
    Tell(owner, Str(kStrBadProjectName), kStrApplicationMessage, MB_ICONEXCLAMATION);
    return false;
}

// Fills the model list and selects `selected`'s entry (the first when the
// list does not offer it).
void AddModels(TComboBox& list, const std::vector<TModelChoice>& models, int selected = 0)
{
    int selection = 0;
    for (const TModelChoice& model : models) {
        const int index = list.AddString(model.text.c_str());
        list.SetItemData(index, static_cast<std::uintptr_t>(model.panelType));
        if (model.panelType == selected)
            selection = index;
    }
    list.SetSelIndex(selection);
}

int SelectedType(const TComboBox& list)
{
    const int index = list.GetSelIndex();
    return index < 0 ? kDefaultPanelType : static_cast<int>(list.GetItemData(index));
}

// Writes record 102's type byte, record 101's contrast and backlight
// defaults for the project's panel type and the start-up flag 0 of a new
// project, as one command: false when the project refused any of it (it
// has said why), and then none of it is stored.
bool StampNewProject(adatabase& db, int panelType)
{
    db.SetPanelType(panelType);
    TableCommand command(db);
    bool stored = true;
    std::array<std::uint8_t, kProjectInfoLength> info{};
    std::uint16_t length = kProjectInfoLength;
    if (db.GetSystemRecord(kRecProjectInfo, info.data(), length) == 0) {
        info[70] = static_cast<std::uint8_t>(panelType);
        stored = db.PutSystemRecord(kRecProjectInfo, info.data(), kProjectInfoLength) == 0;
    }
    std::array<std::uint8_t, 16> settings{};
    length = static_cast<std::uint16_t>(settings.size());
    if (stored && db.GetSystemRecord(kRecSystemSettings, settings.data(), length) == 0) {
        const Quellstor model(panelType);
        settings[12] = static_cast<std::uint8_t>(model.GetDefaultContrast());
        settings[15] = static_cast<std::uint8_t>(model.GetDefaultBacklightTimeout());
        stored = db.PutSystemRecord(kRecSystemSettings, settings.data(), static_cast<std::uint16_t>(settings.size())) == 0;
    }
    if (stored)
        stored = _QSglobals.SetStartupFlag(0) == 0;
    if (!stored) {
        command.Abandon();
        return false;
    }
    return command.Finish();
}

// What a refused New Project, Save As or extraction made in the folder
// goes again, so that the folder is as it was: the folder itself when it
// was not there (`held` is then empty and `existed` false), else the files
// that it did not hold.
void RemoveWhatWasMade(const std::string& folder, bool existed, const std::vector<std::string>& held)
{
    if (!existed) {
        RemoveDirTree(folder);
        return;
    }
    for (const std::string& file : ListDir(folder)) {
        if (std::find(held.begin(), held.end(), file) == held.end())
            FileDelete(JoinPath(folder, file));
    }
}

// "Could not create new database" (or another of the project commands'
// failures), with the system's reason when it gave one.
std::string CouldNotCreate(const adatabase& db, int text = kStrCouldNotCreate)
{
    const std::string& problem = db.GetOpenProblem();
    return std::string(Str(text)) + (problem.empty() ? "" : "\n" + problem);
}

// Save As copies what is stored: changes an editor holds are saved first
// when the engineer says so. False when the engineer cancels, or a save was
// refused (its editor said why).
bool SaveEditorsBeforeCopy(TWindow& owner)
{
    MDIFrame* frame = MDIFrame::GetMainFrame();
    TMDIClientWin* client = frame ? frame->GetClient() : nullptr;
    if (!client || !AnyEditorModified(*client))
        return true;
    // A read-only project refuses the saves: the default is then the copy
    // of what is stored, the answer that works.
    const UINT defaultButton = _QSglobals.GetDatabase().IsReadOnly() ? MB_DEFBUTTON2 : 0;
    switch (Tell(owner, Str(kStrSaveAsUnsaved), kStrSaveAsCaption, MB_YESNOCANCEL | MB_ICONQUESTION | defaultButton)) {
    case IDYES:
        SaveEveryEditor(*client);
        return !AnyEditorModified(*client);
    case IDNO:
        return true;
    default:
        return false;
    }
}

void AddTemplateButtons(std::vector<TDialogItem>& items, int okId, int helpId, const char* ok, const char* cancel,
                        const char* help, int y)
{
    items.push_back(DefPushButton(ok, okId, 8, y, 44, 14, WS_TABSTOP));
    items.push_back(PushButton(cancel, IDCANCEL, 57, y, 44, 14, WS_TABSTOP));
    items.push_back(PushButton(help, helpId, 106, y, 44, 14, WS_TABSTOP));
}

}  // namespace

bool SetDriveAndDirectory(const std::string& path)
{
    return ::chdir(ResolvePath(ToPosixPath(path)).c_str()) == 0;
}

std::string DbaseFolder()
{
    const std::string folder = ResolveProgramPath(ProgramPath("DBASE"));
    if (!DirExists(folder))
        MakeDir(folder);
    return folder;
}

void ListProjectFolders(TComboBox& list)
{
    // Listed through the file layer, so a name outside ASCII comes in the
    // characters the project is named by.
    const std::string folder = DbaseFolder();
    adatabase::TidyLeftoverFolders();
    for (const std::string& name : ListDir(folder)) {
        if (name.empty() || name[0] == '.' || name.size() > kProjectNameLimit || !IsValidProjectName(name))
            continue;
        if (DirExists(JoinPath(folder, name)))
            list.AddString(name.c_str());
    }
}

std::vector<TModelChoice> NewProjectModels()
{
    std::vector<TModelChoice> models;
    for (int type : NewProjectTypes())
        models.push_back({PanelModelOf(type).GetNewProjectName(), type});
    return models;
}

std::vector<TModelChoice> SaveAsModels(int t)
{
    const Quellstor& from = PanelModelOf(t);
    std::vector<TModelChoice> models;
    for (TModelChoice& choice : NewProjectModels()) {
        if (from.CanBeSavedAs(choice.panelType))
            models.push_back(std::move(choice));
    }
    return models;
}

void RegisterProjectDialogTemplates()
{
    const DWORD dialogStyle = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
    {
        std::vector<TDialogItem> items = {
            LText(Str(kStrProjectNameLabel), kNoId, 8, 9, 50, 8),
            ComboBox(IDC_PROJECT_LIST, 62, 7, 89, 80, CBS_DROPDOWNLIST | CBS_SORT | WS_VSCROLL | WS_TABSTOP),
            LText(Str(kStrModelLabel), kNoId, 8, 25, 52, 8),
            EditText(IDC_PROJECT_MODEL, 62, 23, 89, 12, ES_READONLY | WS_BORDER),
            LText(Str(kStrVersionLabel), kNoId, 8, 41, 50, 8),
            Control(Str(kStrNewVersion), IDC_OPEN_VERSION, "STATIC", SS_SUNKEN, 62, 40, 40, 10),
        };
        AddTemplateButtons(items, IDC_OPEN_OK, IDC_OPEN_HELP, Str(kStrOkButton), Str(kStrCancelButton),
                           Str(kStrHelpButton), 58);
        RegisterDialogTemplate(IDD_OPENPROJECT,
                               {Str(kStrOpenProjectCaption), 0, 0, 159, 78, dialogStyle, "MS Sans Serif", 8, items});
    }
    {
        std::vector<TDialogItem> items = {
            LText(Str(kStrModelLabel), kNoId, 8, 9, 52, 8),
            ComboBox(IDC_PROJECT_LIST, 62, 7, 89, 120, CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP),
            LText(Str(kStrProjectNameLabel), kNoId, 8, 25, 50, 8),
            EditText(IDC_PROJECT_NAME, 62, 23, 89, 12, ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP),
            LText(Str(kStrVersionLabel), kNoId, 8, 41, 50, 8),
            Control(Str(kStrNewVersion), IDC_NEW_VERSION, "STATIC", WS_BORDER, 62, 40, 40, 10),
        };
        std::vector<TDialogItem> saveAs = items;
        AddTemplateButtons(items, IDOK, IDC_DIALOG_HELP, Str(kStrOkButton), Str(kStrCancelButton),
                           Str(kStrHelpButton), 58);
        RegisterDialogTemplate(IDD_NEWPROJECT,
                               {Str(kStrNewProjectCaption), 0, 0, 159, 78, dialogStyle, "MS Sans Serif", 8, items});
        saveAs.push_back(LText("", IDC_SAVEAS_COPY_MODEL, 8, 56, 143, 18));
        AddTemplateButtons(saveAs, IDOK, IDC_DIALOG_HELP, Str(kStrOkButton), Str(kStrCancelButton),
                           Str(kStrHelpButton), 78);
        RegisterDialogTemplate(IDD_SAVEAS,
                               {Str(kStrSaveAsCaption), 0, 0, 159, 98, dialogStyle, "MS Sans Serif", 8, saveAs});
    }
    {
        std::vector<TDialogItem> items = {
            GroupBox(Str(kStrSourceGroup), 145, 6, 4, 150, 30),
            EditText(IDC_DTB_SOURCE, 12, 15, 116, 12, ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP),
            PushButton(Str(kStrBrowseGlyphText), IDC_DTB_BROWSE, 132, 14, 18, 14, WS_TABSTOP),
            GroupBox(Str(kStrDestinationGroup), 102, 6, 38, 150, 24),
            LText(Str(kStrNameLabel), 162, 12, 48, 24, 8),
            ComboBox(IDC_DTB_DESTINATION, 40, 46, 110, 80, CBS_DROPDOWN | CBS_SORT | WS_VSCROLL | WS_TABSTOP),
            DefPushButton(Str(kStrPlainOk), IDOK, 8, 66, 46, 14, WS_TABSTOP),
            PushButton(Str(kStrPlainCancel), IDCANCEL, 58, 66, 46, 14, WS_TABSTOP),
            PushButton(Str(kStrPlainHelp), IDC_DIALOG_HELP, 108, 66, 46, 14, WS_TABSTOP),
        };
        RegisterDialogTemplate(IDD_OPENDTB,
                               {Str(kStrOpenDtbCaption), 0, 0, 162, 84, dialogStyle, "MS Sans Serif", 8, items});
    }
}

namespace {

void EnsureTemplates()
{
    if (!FindDialogTemplate(IDD_OPENPROJECT))
        RegisterProjectDialogTemplates();
}

}  // namespace

namespace {

// Before another project takes the open one's place: its editors close
// (each may ask about its changes, or refuse), then the shared message-table
// registry goes. False when an editor stays open; the dialog stays then.
bool LeaveOpenProject()
{
    MDIFrame* frame = MDIFrame::GetMainFrame();
    if (frame && !frame->CloseEditorsFirst(true))
        return false;
    DeleteMessageTableRegistry();
    return true;
}

}  // namespace

// ---- Open Project ----

const TResponseTable PVdbselectDlg::Responses{&TDialog::Responses, {
    OnCommand<&PVdbselectDlg::CmOpen>(IDC_OPEN_OK),
    OnCommand<&PVdbselectDlg::CmHelp>(IDC_OPEN_HELP),
    OnNotify<&PVdbselectDlg::Preview>(IDC_PROJECT_LIST, CBN_SELCHANGE),
}};

PVdbselectDlg::PVdbselectDlg(TWindow* parent, TResId resId, TModule* module)
    : TDialog(parent, (EnsureTemplates(), resId), module),
      projects_(new TComboBox(this, IDC_PROJECT_LIST)),
      model_(new TEdit(this, IDC_PROJECT_MODEL)),
      version_(new TStatic(this, IDC_OPEN_VERSION))
{
}

void PVdbselectDlg::SetupWindow()
{
    TDialog::SetupWindow();
    adatabase& db = Database();
    version_->SetText(db.FormatVersion().c_str());
    dbase_ = DbaseFolder();
    ListProjectFolders(*projects_);
    projects_->SetText(db.GetName().c_str());
    model_->SetText(Quellstor(db.GetPanelType()).GetModelName().c_str());
    CenterOverClient(*this);
}

void PVdbselectDlg::Preview()
{
    const int index = projects_->GetSelIndex();
    if (index < 0)
        return;
    const std::string name = projects_->GetString(index);
    std::array<std::uint8_t, kProjectInfoLength> info{};
    adatabase preview;
    if (!preview.ReadProjectInfo(name, info.data())) {
        // A folder without a readable project record shows nothing.
        model_->SetText("");
        version_->SetText("");
        return;
    }
    model_->SetText(Quellstor(info[70]).GetModelName().c_str());
    const std::string version(reinterpret_cast<const char*>(&info[18]), 10);
    version_->SetText(FormatProjectVersion(version.substr(0, version.find('\0'))).c_str());
}

void PVdbselectDlg::CmOpen()
{
    if (SizeWarningBroughtForward())
        return;
    // The list holds the stored folders' own names: one stored before under
    // a name with a blank at an end opens as it is named.
    const std::string name = projects_->GetText().substr(0, kProjectNameLimit);
    if (name.empty())
        return;
    adatabase& db = Database();
    if (!db.ProjectExists(name)) {
        // The open project stays as it is: a folder without record files is
        // no project to switch to.
        Tell(*this, Format(kStrNotAProject, name), kStrApplicationMessage, MB_ICONEXCLAMATION);
        return;
    }
    if (!LeaveOpenProject())
        return;
    TWaitCursor wait;
    std::string problem;
    bool declined = false;
    if (!OpenInPlaceOfCurrent(name, &problem, &declined)) {
        // The project that was open is back; the engineer is told why the
        // chosen one is not: a conversion refused is no fault.
        if (declined)
            Tell(*this, Format(kStrLeftUnconverted, name), kStrApplicationMessage, MB_ICONINFORMATION);
        else
            Tell(*this, Format(kStrCouldNotOpen, name) + (problem.empty() ? "" : "\n" + problem),
                 kStrApplicationMessage, MB_ICONEXCLAMATION);
    }
    AfterProjectOpened(TStartupFlagRule::SetWhenMissing);
    CloseWindow(IDOK);
}

void PVdbselectDlg::CmCancel()
{
    if (SizeWarningBroughtForward())
        return;
    TDialog::CmCancel();
}

void PVdbselectDlg::CmHelp()
{
    ShowDialogHelp(*this, kOpenProjectHelp);
}

// ---- New Project ----

const TResponseTable TNewDBaseDlg::Responses{&TDialog::Responses, {
    OnCommand<&TNewDBaseDlg::CmHelp>(IDC_DIALOG_HELP),
}};

TNewDBaseDlg::TNewDBaseDlg(TWindow* parent, TModule* module)
    : TDialog(parent, (EnsureTemplates(), TResId(IDD_NEWPROJECT)), module),
      name_(new TEdit(this, IDC_PROJECT_NAME, kProjectNameLimit + 1)),
      models_(new TComboBox(this, IDC_PROJECT_LIST))
{
}

void TNewDBaseDlg::SetupWindow()
{
    TDialog::SetupWindow();
    AddModels(*models_, NewProjectModels());
    CenterOverClient(*this);
}

TWindow* TNewDBaseDlg::FirstFocus()
{
    return name_;
}

void TNewDBaseDlg::CmOk()
{
    if (SizeWarningBroughtForward())
        return;
    const std::string name = ProjectNameOf(name_->GetText());
    if (name.empty()) {
        Tell(*this, Str(kStrNoNewName), kStrNoNameCaption, MB_OK);
        return;
    }
    if (!CheckTypedName(*this, name))
        return;
    if (Database().ProjectExists(name)) {
        Tell(*this, std::string(Str(kStrDatabasePrefix)) + name + Str(kStrNameInUseSuffix), kStrNameInUseCaption,
             MB_OK);
        return;
    }
    if (!LeaveOpenProject())
        return;
    const int panelType = SelectedType(*models_);
    Database().Close();
    // A New Project any part of which the project refuses (it says why)
    // is not made: what it made in the folder goes again, and the folder
    // is as it was.
    const std::string folder = adatabase::ProjectFolderFor(name);
    const bool folderExisted = DirExists(folder);
    const std::vector<std::string> held = folderExisted ? ListDir(folder) : std::vector<std::string>();
    // The type is set before the project is made, so that its default
    // records are those of the chosen model. Each step answers whether the
    // project took it: the creation writes everything a new project holds,
    // so that its openings have nothing to write.
    adatabase& db = _QSglobals.NewDatabase();
    db.SetPanelType(panelType);
    TWaitCursor wait;
    bool made = db.Create(name) == 1 && db.OpenProject(name) == 1;
    if (made) {
        // The stamps are the new project itself, not a change to save: the
        // project is modified afterwards only as its opening left it.
        const bool modified = db.IsModified();
        made = StampNewProject(db, panelType);
        db.SetModified(modified);
        if (made) {
            // Closed and opened again, so that everything is loaded for
            // the chosen type.
            _QSglobals.SetProjectDirectory(folder);
            db.Close();
            made = db.OpenProject(name) == 1;
        }
    }
    if (!made) {
        // Nothing of it is to be saved on the way out.
        db.SetModified(false);
        db.Close();
        RemoveWhatWasMade(folder, folderExisted, held);
        // The project that was open is closed: the frame says none is.
        ShowNoProjectOpen();
        Tell(*this, CouldNotCreate(db), kStrDatabaseProblem, MB_ICONEXCLAMATION);
        return;
    }
    AfterProjectOpened(TStartupFlagRule::SetZero);
    CloseWindow(IDOK);
}

void TNewDBaseDlg::CmCancel()
{
    if (SizeWarningBroughtForward())
        return;
    TDialog::CmCancel();
}

void TNewDBaseDlg::CmHelp()
{
    ShowDialogHelp(*this, kNewProjectHelp);
}

// ---- Save As ----

const TResponseTable SaveAsDlg::Responses{&TDialog::Responses, {
    OnCommand<&SaveAsDlg::CmHelp>(IDC_DIALOG_HELP),
    OnNotify<&SaveAsDlg::ShowCopyModel>(IDC_PROJECT_LIST, CBN_SELCHANGE),
}};

SaveAsDlg::SaveAsDlg(TWindow* parent, TModule* module)
    : TDialog(parent, (EnsureTemplates(), TResId(IDD_SAVEAS)), module),
      name_(new TEdit(this, IDC_PROJECT_NAME, kProjectNameLimit + 1)),
      models_(new TComboBox(this, IDC_PROJECT_LIST)),
      version_(new TStatic(this, IDC_NEW_VERSION)),
      copyModel_(new TStatic(this, IDC_SAVEAS_COPY_MODEL))
{
}

void SaveAsDlg::ShowCopyModel()
{
    const int panelType = SelectedType(*models_);
    const bool same = panelType == Database().GetPanelType();
    char text[256];
    std::snprintf(text, sizeof text, Str(same ? kStrSaveAsSameModel : kStrSaveAsOtherModel),
                  Quellstor(panelType).GetModelName().c_str());
    copyModel_->SetText(text);
}

void SaveAsDlg::SetupWindow()
{
    TDialog::SetupWindow();
    version_->SetText(Database().FormatVersion().c_str());
    // The copy keeps the project's own model unless another is chosen: OK at
    // once must not move the pages onto another panel.
    const int panelType = Database().GetPanelType();
    AddModels(*models_, SaveAsModels(panelType), panelType);
    ShowCopyModel();
    SetCaption(Str(kStrSaveAsCaption));
    CenterOverClient(*this);
}

TWindow* SaveAsDlg::FirstFocus()
{
    return name_;
}

void SaveAsDlg::CmOk()
{
    const std::string name = ProjectNameOf(name_->GetText());
    if (name.empty()) {
        Tell(*this, Str(kStrNoSaveAsName), kStrSaveAsError, MB_ICONEXCLAMATION);
        return;
    }
    if (!CheckTypedName(*this, name))
        return;
    const int panelType = SelectedType(*models_);
    adatabase& db = Database();
    if (db.ProjectExists(name)) {
        Tell(*this, Str(kStrSaveAsExists), kStrSaveAsError, MB_ICONEXCLAMATION);
        return;
    }
    // The tables of a project opened read-only may hold a change a stopped
    // program left half done, which only a writable opening puts back: a
    // copy would keep it for good.
    if (const std::string journal = db.HalfChangeJournal(); !journal.empty()) {
        char text[1024];
        std::snprintf(text, sizeof text, Str(kStrSaveAsJournalLive), db.GetName().c_str(), journal.c_str());
        Tell(*this, text, kStrSaveAsError, MB_ICONEXCLAMATION);
        return;
    }
    // Nor while a journal kept aside says the tables may hold part of a
    // change the engineer has not decided on.
    if (const std::string kept = db.UnsettledJournal(); !kept.empty()) {
        char text[2048];
        std::snprintf(text, sizeof text, Str(kStrSaveAsJournalKept), db.GetName().c_str(), kept.c_str());
        Tell(*this, text, kStrSaveAsError, MB_ICONEXCLAMATION);
        return;
    }
    if (!SaveEditorsBeforeCopy(*this))
        return;
    // What the copy's model cannot run is said before the copy is made.
    if (const Quellstor target(panelType); !target.HasRecipes()) {
        std::vector<std::string> places = RecipeGroupPlaces();
        for (std::string& place : RecipeOperationPlaces())
            places.push_back(std::move(place));
        if (!places.empty()) {
            char text[4096];
            std::snprintf(text, sizeof text, Str(kStrSaveAsNoRecipes), target.GetModelName().c_str(),
                          UseListText(places).c_str());
            if (Tell(*this, text, kStrSaveAsCaption, MB_YESNO | MB_ICONQUESTION) != IDYES)
                return;
        }
    }
    bool copied = false;
    std::string notCopied;
    {
        TWaitCursor wait;
        const std::string remembered = db.GetName();
        copied = db.SaveCopyAs(name, panelType) == 1;
        if (!copied)
            notCopied = CouldNotCreate(db, kStrCouldNotCopy);
        db.OpenProject(remembered);
    }
    if (!copied)
        Tell(*this, notCopied, kStrSaveAsError, MB_ICONEXCLAMATION);
    AfterProjectOpened(TStartupFlagRule::SaveAs);
    CloseWindow(IDOK);
}

void SaveAsDlg::CmHelp()
{
    ShowDialogHelp(*this, kSaveAsHelp);
}

// ---- Open DTB File ----

const TResponseTable extractdbDlg::Responses{&TDialog::Responses, {
    OnCommand<&extractdbDlg::CmBrowse>(IDC_DTB_BROWSE),
    OnCommand<&extractdbDlg::CmHelp>(IDC_DIALOG_HELP),
}};

extractdbDlg::extractdbDlg(TWindow* parent, TModule* module)
    : TDialog(parent, (EnsureTemplates(), TResId(IDD_OPENDTB)), module),
      source_(new TEdit(this, IDC_DTB_SOURCE)),
      destination_(new TComboBox(this, IDC_DTB_DESTINATION, kProjectNameLimit + 1))
{
}

void extractdbDlg::SetupWindow()
{
    TDialog::SetupWindow();
    source_->SetText("");
    ListProjectFolders(*destination_);
    CenterOverClient(*this);
}

void extractdbDlg::CmBrowse()
{
    TOpenSaveDialog::TData data(OFN_HIDEREADONLY, Str(kStrDtbFilter), nullptr, nullptr, Str(kStrDtbExtension));
    if (TFileOpenDialog(this, data, TResId(), Str(kStrSelectSource)).Execute() == IDOK)
        source_->SetText(data.FileName.c_str());
}

void extractdbDlg::CmOk()
{
    const std::string projectFolder = _QSglobals.GetProjectDirectory();
    const std::string source = source_->GetText();
    if (source.empty()) {
        Tell(*this, Str(kStrNoSource), kStrApplicationMessage, MB_OK);
        return;
    }
    const std::string name = ProjectNameOf(destination_->GetText());
    if (name.empty()) {
        Tell(*this, Str(kStrNoDestination), kStrApplicationMessage, MB_OK);
        return;
    }
    if (!CheckTypedName(*this, name))
        return;
    adatabase& db = Database();
    // The open project is refused before anything is asked about it.
    if (db.IsOpen() && ::strcasecmp(name.c_str(), db.GetName().c_str()) == 0) {
        Tell(*this, Str(kStrDestinationIsOpen), kStrApplicationMessage, MB_ICONEXCLAMATION);
        return;
    }
    const std::string destination = adatabase::ProjectFolderFor(name);
    const bool destinationExisted = DirExists(destination);
    const std::vector<std::string> held = destinationExisted ? ListDir(destination) : std::vector<std::string>();
    bool created = false;
    if (!db.ProjectExists(name)) {
        if (Tell(*this, Str(kStrAskCreate), kStrApplicationMessage, MB_YESNO | MB_ICONQUESTION) != IDYES)
            return;
        created = true;
        adatabase made;
        if (made.Create(name) != 1) {
            made.SetModified(false);
            made.Close();
            RemoveWhatWasMade(destination, destinationExisted, held);
            Tell(*this, CouldNotCreate(made), kStrDatabaseProblem, MB_ICONEXCLAMATION);
            return;
        }
    } else if (Tell(*this, Str(kStrAskOverwrite), kStrApplicationMessage, MB_YESNO | MB_ICONQUESTION) != IDYES) {
        return;
    }
    // A project made for this extraction goes again when nothing came of it.
    auto removeMade = [&] {
        if (created)
            RemoveWhatWasMade(destination, destinationExisted, held);
    };
    if (!LeaveOpenProject()) {
        removeMade();
        return;
    }
    TWaitCursor wait;
    // A folder or an unreadable file is no panel database file either.
    const std::string file = ResolveProgramPath(ToPosixPath(source));
    std::string problem;
    const int result = FileExists(file) && !DirExists(file) && ::access(ResolvePath(file).c_str(), R_OK) == 0
                           ? adatabase::ExtractImageInto(name, file, &problem)
                           : kImageSourceError;
    _QSglobals.SetProjectDirectory(projectFolder);
    // A project made for an extraction that did not come about goes again.
    if (result != 0)
        removeMade();
    if (result == kImageSourceError || result == kImageDamaged || result == kImageTooOld) {
        Tell(*this, Str(result == kImageTooOld ? kStrSourceTooOld : kStrSourceFileError), kStrApplicationMessage,
             MB_ICONEXCLAMATION);
        CloseWindow(IDOK);
        return;
    }
    if (result != 0) {
        // The destination is as it was; the open project stays. A project
        // another program holds was said by the lock already.
        if (!problem.empty())
            Tell(*this, Format(kStrExtractFailed, name) + "\n" + problem, kStrApplicationMessage, MB_ICONEXCLAMATION);
        CloseWindow(IDOK);
        return;
    }
    db.SetModified(false);
    adatabase::CompleteTables(name);
    // The extraction named the project after its folder.
    if (!OpenInPlaceOfCurrent(name))
        Tell(*this, Format(kStrCouldNotOpen, name), kStrApplicationMessage, MB_ICONEXCLAMATION);
    AfterProjectOpened(TStartupFlagRule::Leave);
    CloseWindow(IDOK);
}

void extractdbDlg::CmHelp()
{
    ShowDialogHelp(*this, kOpenDtbHelp);
}

// ---- The frame's commands ----

namespace {

// Open Project, New Project and Open DTB File: the dialog's OK closes the
// editors (see LeaveOpenProject), so that Cancel leaves them as they were.
template <typename Dialog>
void RunReplacingDialog(MDIFrame& frame, TWindow* parent)
{
    if (Dialog(parent).Execute() == IDOK)
        frame.OpenGraphicPages();
    frame.UpdateGraphToolBar(false);
}

}  // namespace

void RegisterProjectCommands()
{
    RegisterFrameCommand(CM_NEWPROJECT, {[](MDIFrame& frame) {
        RunReplacingDialog<TNewDBaseDlg>(frame, frame.GetClient());
    }, nullptr});
    RegisterFrameCommand(CM_OPENPROJECT, {[](MDIFrame& frame) {
        RunReplacingDialog<PVdbselectDlg>(frame, frame.GetClient());
    }, nullptr});
    RegisterFrameCommand(CM_OPENDTBFILE, {[](MDIFrame& frame) {
        RunReplacingDialog<extractdbDlg>(frame, &frame);
    }, nullptr});
    RegisterFrameCommand(CM_SAVEPROJECTAS, {[](MDIFrame& frame) { SaveAsDlg(&frame).Execute(); }, nullptr});
}
