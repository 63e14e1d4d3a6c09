/*
 * Opens a project in place of the current one and brings the shell up to date afterwards, all
 * through the one database held in _QSglobals. OpenInPlaceOfCurrent swaps the database and falls
 * back to the previous project on failure. AfterProjectOpened then refreshes the caption, status
 * line and project data, and sets the startup flag by rule.
 */
#include "plintvlr/shell/project_flow.h"

#include "plintvlr/base/str.h"
#include "plintvlr/db/project_string_ids.h"
#include "plintvlr/db/qs_globals.h"
#include "plintvlr/shell/main_frame.h"
#include "plintvlr/shell/status_line.h"
#include "platform/ui/window_api.h"

TWaitCursor::TWaitCursor()
{
    SetCursor(LoadCursor(nullptr, IDC_WAIT));
}

TWaitCursor::~TWaitCursor()
{
    SetCursor(LoadCursor(nullptr, IDC_ARROW));
}

// True only when a window titled with the too-large text already exists; it is raised.
bool SizeWarningBroughtForward()
{
    HWND warning = FindWindow(nullptr, Str(kStrDatabaseTooLarge));
    if (!warning)
        return false;
    BringWindowToTop(warning);
    return true;
}

// On failure the remembered project, if any, is reopened. The project directory follows whatever
// ends up open, or is empty. `problem` and `declined` are written only when non-null.
bool OpenInPlaceOfCurrent(const std::string& name, std::string* problem, bool* declined)
{
    const std::string remembered = _QSglobals.GetDatabase().GetName();
    _QSglobals.GetDatabase().Close();
    adatabase& opening = _QSglobals.NewDatabase();
    bool opened = opening.OpenProject(name) == 1;
    if (problem)
        *problem = opened ? std::string() : opening.GetOpenProblem();
    if (declined)
        *declined = !opened && opening.WasConversionDeclined();
    if (!opened && !remembered.empty())
        _QSglobals.NewDatabase().OpenProject(remembered);
    adatabase& db = _QSglobals.GetDatabase();
    _QSglobals.SetProjectDirectory(db.IsOpen() ? adatabase::ProjectFolderFor(db.GetName()) : std::string());
    return opened;
}

void ShowNoProjectOpen()
{
    if (MDIFrame* frame = MDIFrame::GetMainFrame())
        frame->SetProjectCaption("");
    TStatusLine::SetUsedText("");
    TStatusLine::SetFreeText("");
    TStatusLine::SetModel(0);
}

void AfterProjectOpened(TStartupFlagRule rule)
{
    adatabase& db = _QSglobals.GetDatabase();
    if (!db.IsOpen()) {
        // The lists of the project that was open go with it.
        ShowNoProjectOpen();
        _QSglobals.ReloadProjectData();
        return;
    }
    if (MDIFrame* frame = MDIFrame::GetMainFrame())
        frame->SetProjectCaption(db.GetName().c_str());
    TStatusLine::SetModel(db.GetPanelType());
    // The wait cursor stays until return, covering reload and size check.
    TWaitCursor wait;
    _QSglobals.ReloadProjectData();
    db.CheckSize();
    // Save As keeps the current page, group and block selections and the startup flag.
    if (rule == TStartupFlagRule::SaveAs)
        return;
    _QSglobals.SetCurrentPage(1);
    _QSglobals.SetCurrentOverviewGroup(1);
    _QSglobals.SetCurrentCommsBlock(1);
    // A read-only project is shown as it is stored.
    if (db.IsReadOnly())
        return;
    // SetWhenMissing sets 1 only when the stored flag record has length zero.
    if (rule == TStartupFlagRule::SetZero)
        _QSglobals.SetStartupFlag(0);
    else if (rule == TStartupFlagRule::SetWhenMissing && db.GetSystemRecordLength(kRecStartupFlag) == 0)
        _QSglobals.SetStartupFlag(1);
}
