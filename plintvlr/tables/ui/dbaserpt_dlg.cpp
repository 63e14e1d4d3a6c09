/*
 * The Database Report dialog and its registration. RegisterDatabaseReport registers the icon and
 * ties CM_EXPORT to running the dialog over the frame; the constructor registers the template and
 * the folder glyph when they are missing. SetupWindow checks the default sections, shows the
 * project folder and default name, hides the Graphic Pages box and, on a text panel, disables the
 * graphic-only boxes. Every section box's click re-decides whether OK is enabled; Browse fills the
 * folder and name from a save dialog; OK builds the report from the checked bits and writes it to
 * the name joined to the shown folder.
 */
#include "plintvlr/tables/ui/dbaserpt_dlg.h"

#include "platform/base/embedded_file.h"
#include "platform/base/files.h"
#include "platform/base/paths.h"
#include "platform/ui/controls/button.h"
#include "platform/ui/controls/check_box.h"
#include "platform/ui/controls/edit.h"
#include "platform/ui/controls/glyph_button.h"
#include "platform/ui/controls/static.h"
#include "platform/ui/dialog_template.h"
#include "platform/ui/file_dialog.h"
#include "platform/ui/resources.h"
#include "platform/ui/styles.h"
#include "plintvlr/base/message_box.h"
#include "plintvlr/base/str.h"
#include "plintvlr/db/adatabase.h"
#include "plintvlr/db/qs_globals.h"
#include "plintvlr/db/quellstor.h"
#include "plintvlr/elements/ui/bmppick_dlg.h"
#include "plintvlr/shell/command_registry.h"
#include "plintvlr/shell/frame_commands.h"
#include "plintvlr/shell/main_frame.h"
#include "plintvlr/shell/mdi_dialog.h"
#include "plintvlr/tables/database_report.h"
#include "plintvlr/tables/ui/dbaserpt_string_ids.h"

// The embedded files among which the dialog's icon is looked up.
std::span<const EmbeddedFile> DatabaseReportPictureFiles();

namespace {

// The text limit of the name edit and of the path shown.
constexpr UINT kTextLimit = 100;

// The check boxes in the order of the section bits: Analog Tags, Comms
// Blocks, Digital Tags, Graphic Pages, Messages Tables, Overview Groups,
// System Parameters.
constexpr std::array<int, 7> kSectionBoxes = {IDC_REPORT_ANALOG,   IDC_REPORT_COMMS,    IDC_REPORT_DIGITAL,
                                              IDC_REPORT_PAGES,    IDC_REPORT_MESSAGES, IDC_REPORT_OVERVIEW,
                                              IDC_REPORT_SYSTEM};
// The sections a text panel does not have.
constexpr unsigned kGraphicOnlySections = kReportComms | kReportMessages | kReportOverview;

// Lays the dialog out in dialog units and registers it under IDD_DATABASE_REPORT; the constructor
// calls it only when no template of that id is found.
void RegisterDatabaseReportTemplate()
{
    const DWORD box = WS_TABSTOP;
    RegisterDialogTemplate(IDD_DATABASE_REPORT, {Str(kStrReportCaption), 0, 0, 224, 154,
        WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME, "MS Sans Serif", 8, {
        LText(Str(kStrReportFileName), IDC_REPORT_NAME_LABEL, 7, 7, 60, 9),
        EditText(IDC_REPORT_NAME, 7, 18, 150, 12, ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP),
        Control("", IDC_REPORT_BROWSE, "Button", BS_PUSHBUTTON | WS_TABSTOP, 161, 16, 20, 16),
        LText(Str(kStrReportPath), IDC_REPORT_PATH_LABEL, 7, 36, 22, 9),
        LText("", IDC_REPORT_PATH, 29, 36, 188, 18, SS_NOPREFIX),
        GroupBox(Str(kStrReportSelectData), IDC_REPORT_SELECT, 7, 58, 150, 90),
        AutoCheckBox(Str(kStrReportAnalog), IDC_REPORT_ANALOG, 14, 70, 136, 10, box),
        AutoCheckBox(Str(kStrReportComms), IDC_REPORT_COMMS, 14, 81, 136, 10, box),
        AutoCheckBox(Str(kStrReportDigital), IDC_REPORT_DIGITAL, 14, 92, 136, 10, box),
        AutoCheckBox(Str(kStrReportMessages), IDC_REPORT_MESSAGES, 14, 103, 136, 10, box),
        AutoCheckBox(Str(kStrReportOverview), IDC_REPORT_OVERVIEW, 14, 114, 136, 10, box),
        AutoCheckBox(Str(kStrReportSystem), IDC_REPORT_SYSTEM, 14, 125, 136, 10, box),
        AutoCheckBox(Str(kStrReportPages), IDC_REPORT_PAGES, 14, 136, 136, 10, box),
        DefPushButton(Str(kStrReportOk), IDOK, 166, 62, 50, 14, WS_TABSTOP),
        PushButton(Str(kStrReportCancel), IDCANCEL, 166, 80, 50, 14, WS_TABSTOP),
        PushButton(Str(kStrReportHelp), IDC_REPORT_HELP, 166, 98, 50, 14, WS_TABSTOP),
    }});
}

// The folder and the name of a chosen path, split at its last separator;
// no folder for a bare name.
void SplitPath(const std::string& path, std::string& folder, std::string& name)
{
    const std::size_t at = path.find_last_of("/\\");
    // A path whose only separator comes first, as "\db.txt", yields an empty folder, which
    // CmBrowse tells apart from a bare name by looking for a separator itself.
    folder = at == std::string::npos ? std::string() : path.substr(0, at);
    name = at == std::string::npos ? path : path.substr(at + 1);
}

}  // namespace

void RegisterDatabaseReport()
{
    // With no such embedded file no icon is registered, and the command is registered all the
    // same.
    if (const EmbeddedFile* icon = FindEmbeddedFile(DatabaseReportPictureFiles(), "database_report_icon.png"))
        RegisterIconResource(IDI_DATABASE_REPORT, icon->data, icon->size);
    RegisterFrameCommand(CM_EXPORT, {[](MDIFrame& frame) { dbaserptDlg(&frame).Execute(); }, nullptr});
}

const TResponseTable dbaserptDlg::Responses{&TPosDialog::Responses, {
    OnCommand<&dbaserptDlg::CmHelp>(IDC_REPORT_HELP),
    OnCommand<&dbaserptDlg::CmBrowse>(IDC_REPORT_BROWSE),
    OnCommand<&dbaserptDlg::CmSectionBox>(IDC_REPORT_ANALOG),
    OnCommand<&dbaserptDlg::CmSectionBox>(IDC_REPORT_COMMS),
    OnCommand<&dbaserptDlg::CmSectionBox>(IDC_REPORT_DIGITAL),
    OnCommand<&dbaserptDlg::CmSectionBox>(IDC_REPORT_PAGES),
    OnCommand<&dbaserptDlg::CmSectionBox>(IDC_REPORT_MESSAGES),
    OnCommand<&dbaserptDlg::CmSectionBox>(IDC_REPORT_OVERVIEW),
    OnCommand<&dbaserptDlg::CmSectionBox>(IDC_REPORT_SYSTEM),
}};

dbaserptDlg::dbaserptDlg(TWindow* parent, TModule* module)
    : TPosDialog(parent, IDD_DATABASE_REPORT, kDatabaseReportPositionId, module),
      name_(new TEdit(this, IDC_REPORT_NAME, kTextLimit)),
      boxes_{},
      ok_(new TButton(this, IDOK)),
      browse_(new TGlyphButton(this, IDC_REPORT_BROWSE, IDB_FOLDER_GLYPH)),
      path_(new TStatic(this, IDC_REPORT_PATH, kTextLimit))
{
    // The boxes are made in section-bit order, so box i stands for bit i in SetupWindow and
    // CheckedSections.
    for (std::size_t i = 0; i < boxes_.size(); ++i)
        boxes_[i] = new TCheckBox(this, kSectionBoxes[i]);
    // The template must exist before the window is made from it; a later dialog finds it and skips
    // this.
    if (!FindDialogTemplate(IDD_DATABASE_REPORT))
        RegisterDatabaseReportTemplate();
    // The browse button's folder glyph is the bitmap picker's.
    if (!HasBitmapResource(IDB_FOLDER_GLYPH))
        RegisterBitmapPickerResources();
}

dbaserptDlg::~dbaserptDlg() = default;

void dbaserptDlg::SetupWindow()
{
    TPosDialog::SetupWindow();
    // Box i is checked when bit i of kReportDefaultSections is set.
    for (std::size_t i = 0; i < boxes_.size(); ++i)
        boxes_[i]->SetCheck((kReportDefaultSections >> i) & 1u ? BST_CHECKED : BST_UNCHECKED);
    path_->SetText(_QSglobals.GetProjectDirectory().c_str());
    name_->SetText(Str(kStrReportDefaultName));
    // Graphic pages have no section.
    boxes_[3]->ShowWindow(SW_HIDE);
    if (Quellstor(_QSglobals.GetDatabase().GetPanelType()).IsTextPanel()) {
        for (std::size_t i = 0; i < boxes_.size(); ++i) {
            // A disabled box keeps the check the defaults gave it; it can only no longer be
            // changed.
            if (kGraphicOnlySections & (1u << i))
                boxes_[i]->EnableWindow(false);
        }
    }
    // Enables OK to match the defaults just checked.
    CmSectionBox();
    SendMessage(WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(LoadIcon(GetModule(), IDI_DATABASE_REPORT)));
}

unsigned dbaserptDlg::CheckedSections() const
{
    // Each checked box sets its own bit: Analog and Digital, boxes 0 and 2, give 0x5.
    unsigned sections = 0;
    for (std::size_t i = 0; i < boxes_.size(); ++i) {
        if (boxes_[i]->GetCheck() == BST_CHECKED)
            sections |= 1u << i;
    }
    return sections;
}

void dbaserptDlg::CmSectionBox()
{
    // OK stays disabled while no box is checked.
    ok_->EnableWindow(CheckedSections() != 0);
}

void dbaserptDlg::CmHelp()
{
    ShowHelpTopic(GetHandle(), kDatabaseReportHelpContext);
}

void dbaserptDlg::CmBrowse()
{
    const std::string projectFolder = _QSglobals.GetProjectDirectory();
    // The save dialog opens in the project folder with the default name; cancelling it leaves the
    // name and folder shown as they were.
    TOpenSaveDialog::TData data(OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY | OFN_PATHMUSTEXIST, Str(kStrReportFilter),
                                nullptr, projectFolder.c_str(), Str(kStrReportExtension));
    data.FileName = Str(kStrReportDefaultName);
    if (TFileSaveDialog(this, data, TResId(), Str(kStrReportBrowseTitle)).Execute() != IDOK)
        return;
    std::string folder, name;
    SplitPath(data.FileName, folder, name);
    // The folder shown changes only when the chosen path had a separator, so a bare name keeps the
    // folder already shown.
    if (!folder.empty() || data.FileName.find_first_of("/\\") != std::string::npos)
        path_->SetText(folder.c_str());
    name_->SetText(name.c_str());
}

std::string dbaserptDlg::ReportPath() const
{
    // An empty name falls back to the default; the name is joined to the folder as shown in the
    // path text.
    std::string name = name_->GetWindowText();
    if (name.empty())
        name = Str(kStrReportDefaultName);
    return JoinPath(path_->GetText(), name);
}

void dbaserptDlg::CmOk()
{
    // Made whole before anything is written: a report that cannot be
    // written leaves an older file of the name as it was.
    const std::string report = BuildDatabaseReport(CheckedSections());
    // Once the file is written the dialog closes as OK.
    if (ReplaceWholeFile(ReportPath(), report)) {
        TPosDialog::CmOk();
        return;
    }
    // When writing fails, Yes cancels the dialog; No leaves it open so the name or folder can be
    // changed and OK tried again.
    if (AppMessageBox(GetHandle(), Str(kStrReportWriteFailed), Str(kStrReportWriteFailedCaption),
                      MB_YESNO | MB_ICONEXCLAMATION) == IDYES)
        CmCancel();
}
