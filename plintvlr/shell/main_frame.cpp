/*
 * MDIFrame is the application's main window. It builds its pruned menu, status line and toolbar
 * harbor, connects the project database's hooks to itself, and opens the last project or starts a
 * new one. Registered frame commands all go through CmRegistered and CeFrameCommand, both gated by
 * FrameAllows on the open project and its panel model. On closing, the frame writes its place to
 * the profile. Its destructor deletes the child windows before it unhooks itself and drops its
 * recipe list, so the children can still reach them.
 */
#include "plintvlr/shell/main_frame.h"

#include "plintvlr/base/app.h"
#include "plintvlr/base/shell_string_ids.h"
#include "plintvlr/base/str.h"
#include "plintvlr/db/menv_registry.h"
#include "plintvlr/db/project_services.h"
#include "plintvlr/db/qs_globals.h"
#include "plintvlr/db/quellstor.h"
#include "plintvlr/shell/about_box.h"
#include "plintvlr/shell/command_registry.h"
#include "plintvlr/shell/frame_commands.h"
#include "plintvlr/shell/frame_menu.h"
#include "plintvlr/shell/frame_string_ids.h"
#include "plintvlr/shell/graph_tool_bar.h"
#include "plintvlr/shell/mdi_client_win.h"
#include "plintvlr/shell/status_line.h"
#include "plintvlr/shell/zk_harbor.h"
#include "platform/base/paths.h"
#include "platform/base/profile.h"
#include "platform/gdi/printer.h"
#include "platform/ui/help.h"
#include "platform/ui/window_api.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {

// Set in SetupWindow and cleared by the destructor only while it still points at that frame.
MDIFrame* g_mainFrame = nullptr;
// Owned here and freed by DeleteMessageTableRegistry; MessageTableRegistry hands out the pointer
// itself so others can set it.
Menv_registry* g_messageRegistry = nullptr;

adatabase& Database()
{
    return _QSglobals.GetDatabase();
}

bool ProjectOpen()
{
    return Database().IsOpen();
}

// The open project's panel model.
Quellstor OpenModel()
{
    // A new Quellstor is made from the panel type on each call, so it follows whichever project is
    // open at that moment.
    return Quellstor(Database().GetPanelType());
}

// What the project database asks of the shell while the frame exists.
class FrameProjectShell : public ProjectShell {
public:
    void SetUsedText(const std::string& text) override { TStatusLine::SetUsedText(text.c_str()); }
    void SetFreeText(const std::string& text) override { TStatusLine::SetFreeText(text.c_str()); }
    // Searches top-level windows by caption alone, of any class; returns false when none has it.
    bool BringWindowToTop(const std::string& caption) override
    {
        HWND window = FindWindow(nullptr, caption.c_str());
        if (!window)
            return false;
        ::BringWindowToTop(window);
        return true;
    }
};

// The child window of `parent` (at any depth) with that caption.
TWindow* FindChildByCaption(TWindow& parent, const std::string& caption)
{
    // Depth first: a child is checked, then all its descendants, before its next sibling.
    for (TWindow* child : parent.GetChildren()) {
        if (child->GetWindowText() == caption)
            return child;
        if (TWindow* found = FindChildByCaption(*child, caption))
            return found;
    }
    return nullptr;
}

// The frame's rule for a command: whether the open project allows it.
bool FrameAllows(UINT id)
{
    // Ids not listed, such as help or exit, are always allowed; the listed ones need an open
    // project, and some also need a feature of its panel model.
    switch (id) {
    case CM_SAVEPROJECTAS:
    case CM_SAVEALL:
    case CM_EXPORT:
    case CM_IMPORT:
    case CM_PROTOCOLTYPE:
    case CM_COMMPORT1:
    case CM_TRANSFER:
    case CM_GRAPHICPAGES:
    case CM_TAGS:
    case CM_SYSTEMSETTINGS:
        return ProjectOpen();
    case CM_COMMPORT2:
        return ProjectOpen() && OpenModel().HasSecondPort();
    case CM_CLOCKCOMMS:
        return ProjectOpen() && !OpenModel().IsTextPanel();
    case CM_PAGECHANGE:
        return ProjectOpen() && OpenModel().IsTextPanel();
    case CM_SYSTEMKEYS:
    case CM_PASSWORDS:
    case CM_COMMSBLOCKS:
    case CM_MESSAGETABLES:
    case CM_OVERVIEWGROUPS:
        return ProjectOpen() && OpenModel().HasPageTools();
    case CM_RECIPEGROUPS:
        return ProjectOpen() && OpenModel().HasRecipes();
    default:
        return true;
    }
}

}  // namespace

Menv_registry*& MessageTableRegistry()
{
    return g_messageRegistry;
}

// One window handle shared through a function-local static, null until someone stores one.
HWND& MessagePageSlot()
{
    static HWND page = nullptr;
    return page;
}

void DeleteMessageTableRegistry()
{
    // Setting the pointer to null after the delete makes a second call harmless.
    delete g_messageRegistry;
    g_messageRegistry = nullptr;
}

// Registered commands go to CmRegistered and their items are enabled by CeFrameCommand, so the
// same FrameAllows rule decides both. The help, about, exit and size-check entries have handlers
// of their own but share the enabler.
const TResponseTable MDIFrame::Responses{&TDecoratedMDIFrame::Responses, {
    OnCommand<&MDIFrame::CmExit>(CM_EXIT),
    OnCommand<&MDIFrame::CmHelpContents>(CM_HELPCONTENTS),
    OnCommand<&MDIFrame::CmHelpSearch>(CM_HELPSEARCH),
    OnCommand<&MDIFrame::CmHelpOnHelp>(CM_HELPONHELP),
    OnCommand<&MDIFrame::CmAbout>(CM_ABOUT),
    OnCommand<&MDIFrame::CmCheckSize>(CM_CHECKSIZE),
    OnCommand<&MDIFrame::CmRegistered>(CM_NEWPROJECT),
    OnCommand<&MDIFrame::CmRegistered>(CM_OPENPROJECT),
    OnCommand<&MDIFrame::CmRegistered>(CM_OPENDTBFILE),
    OnCommand<&MDIFrame::CmRegistered>(CM_SAVEPROJECTAS),
    OnCommand<&MDIFrame::CmRegistered>(CM_SAVEALL),
    OnCommand<&MDIFrame::CmRegistered>(CM_EXPORT),
    OnCommand<&MDIFrame::CmRegistered>(CM_IMPORT),
    OnCommand<&MDIFrame::CmRegistered>(CM_PRINTERSETUP),
    OnCommand<&MDIFrame::CmRegistered>(CM_PREFERENCES),
    OnCommand<&MDIFrame::CmRegistered>(CM_PROTOCOLTYPE),
    OnCommand<&MDIFrame::CmRegistered>(CM_COMMPORT1),
    OnCommand<&MDIFrame::CmRegistered>(CM_COMMPORT2),
    OnCommand<&MDIFrame::CmRegistered>(CM_CLOCKCOMMS),
    OnCommand<&MDIFrame::CmRegistered>(CM_PAGECHANGE),
    OnCommand<&MDIFrame::CmRegistered>(CM_SYSTEMKEYS),
    OnCommand<&MDIFrame::CmRegistered>(CM_TRANSFER),
    OnCommand<&MDIFrame::CmRegistered>(CM_MAINTOOLBAR),
    OnCommand<&MDIFrame::CmRegistered>(CM_GRAPHICSTOOLBAR),
    OnCommandEnable<&MDIFrame::CeFrameCommand>(CM_NEWPROJECT),
    OnCommandEnable<&MDIFrame::CeFrameCommand>(CM_OPENPROJECT),
    OnCommandEnable<&MDIFrame::CeFrameCommand>(CM_OPENDTBFILE),
    OnCommandEnable<&MDIFrame::CeFrameCommand>(CM_SAVEPROJECTAS),
    OnCommandEnable<&MDIFrame::CeFrameCommand>(CM_SAVEALL),
    OnCommandEnable<&MDIFrame::CeFrameCommand>(CM_EXPORT),
    OnCommandEnable<&MDIFrame::CeFrameCommand>(CM_IMPORT),
    OnCommandEnable<&MDIFrame::CeFrameCommand>(CM_PRINTERSETUP),
    OnCommandEnable<&MDIFrame::CeFrameCommand>(CM_PREFERENCES),
    OnCommandEnable<&MDIFrame::CeFrameCommand>(CM_EXIT),
    OnCommandEnable<&MDIFrame::CeFrameCommand>(CM_PROTOCOLTYPE),
    OnCommandEnable<&MDIFrame::CeFrameCommand>(CM_COMMPORT1),
    OnCommandEnable<&MDIFrame::CeFrameCommand>(CM_COMMPORT2),
    OnCommandEnable<&MDIFrame::CeFrameCommand>(CM_CLOCKCOMMS),
    OnCommandEnable<&MDIFrame::CeFrameCommand>(CM_PAGECHANGE),
    OnCommandEnable<&MDIFrame::CeFrameCommand>(CM_SYSTEMKEYS),
    OnCommandEnable<&MDIFrame::CeFrameCommand>(CM_TRANSFER),
    OnCommandEnable<&MDIFrame::CeFrameCommand>(CM_HELPCONTENTS),
    OnCommandEnable<&MDIFrame::CeFrameCommand>(CM_HELPSEARCH),
    OnCommandEnable<&MDIFrame::CeFrameCommand>(CM_HELPONHELP),
    OnCommandEnable<&MDIFrame::CeFrameCommand>(CM_ABOUT),
    OnCommandEnable<&MDIFrame::CeFrameCommand>(CM_MAINTOOLBAR),
    OnCommandEnable<&MDIFrame::CeFrameCommand>(CM_GRAPHICSTOOLBAR),
    OnCommandEnable<&MDIFrame::CeFrameCommand>(CM_CHECKSIZE),
    OnCommandEnable<&MDIFrame::CeFrameCommand>(CM_GRAPHICPAGES),
    OnCommandEnable<&MDIFrame::CeFrameCommand>(CM_TAGS),
    OnCommandEnable<&MDIFrame::CeFrameCommand>(CM_SYSTEMSETTINGS),
    OnCommandEnable<&MDIFrame::CeFrameCommand>(CM_PASSWORDS),
    OnCommandEnable<&MDIFrame::CeFrameCommand>(CM_COMMSBLOCKS),
    OnCommandEnable<&MDIFrame::CeFrameCommand>(CM_MESSAGETABLES),
    OnCommandEnable<&MDIFrame::CeFrameCommand>(CM_OVERVIEWGROUPS),
    OnCommandEnable<&MDIFrame::CeFrameCommand>(CM_RECIPEGROUPS),
    OnMessage<&MDIFrame::EvSysCommand>(WM_SYSCOMMAND),
    OnMessage<&MDIFrame::EvQueryPortSetting>(WM_QUERYPORTSETTING),
}};

MDIFrame::MDIFrame(const char* title, TResId menuResId, TMDIClientWin* client, bool trackMenuSelection,
                   TModule* module)
    : TDecoratedMDIFrame(title, TResId(), client, trackMenuSelection, module),
      printer_(std::make_unique<TPrinter>()),
      recipes_(std::make_unique<TRecipeArray>()),
      bitmapPaster_(std::make_unique<BitmapPaster>())
{
    (void)menuResId;
    // The menu comes from BuildFrameMenu, pruned to the provided commands, not from menuResId.
    SetMenu(BuildFrameMenu());
    // The frame's recipe list becomes the project's until the destructor takes it back.
    SetProjectRecipeList(recipes_.get());
}

MDIFrame::~MDIFrame()
{
    // A frame whose window still exists destroys it before its children are deleted.
    if (IsWindow())
        Destroy(0);
    // The windows go first, while what they hold on to is still here: an
    // open editor's recipe operations give their group's use back to this
    // frame's recipe list as they go.
    while (!GetChildren().empty())
        delete GetChildren().back();
    // The hooks are cleared only when they still hold this frame's shell, so a later frame's hooks
    // stay in place.
    ProjectHooks& hooks = GetProjectHooks();
    if (projectShell_ && hooks.shell == projectShell_.get()) {
        hooks.shell = nullptr;
        hooks.reloadRecipeGroups = nullptr;
    }
    RunFrameDestructionSteps();
    if (GetProjectRecipeList() == recipes_.get())
        SetProjectRecipeList(nullptr);
    if (g_mainFrame == this) {
        g_mainFrame = nullptr;
        SetMainWindowHandle(nullptr);
    }
}

MDIFrame* MDIFrame::GetMainFrame()
{
    return g_mainFrame;
}

TMDIClientWin* MDIFrame::GetClient() const
{
    return static_cast<TMDIClientWin*>(GetMDIClient());
}

void MDIFrame::SetupWindow()
{
    TDecoratedMDIFrame::SetupWindow();
    ResetStrBuffers();
    // The status line joins the frame at the bottom before the harbor is made.
    Insert(*new TStatusLine(this, TGadget::Recessed, 0, nullptr), Bottom);
    harbor_ = new TZKHarbor(*this);

    // The project database reports sizes and finds its warning through the
    // shell, and reloads the frame's recipe groups with a project, while the
    // frame exists.
    ProjectHooks& hooks = GetProjectHooks();
    // Installed before the settings are loaded below, so a project opened there already reaches
    // this shell.
    projectShell_ = std::make_unique<FrameProjectShell>();
    hooks.shell = projectShell_.get();
    hooks.reloadRecipeGroups = [this](adatabase& db) { ReloadRecipeGroups(*recipes_, db); };

    // A nonzero result means the settings opened a project; its data, caption and status line
    // model follow.
    const bool open = _QSglobals.LoadSettings() != 0;
    if (open) {
        _QSglobals.ReloadProjectData();
        SetProjectCaption(Database().GetName().c_str());
        TStatusLine::SetModel(Database().GetPanelType());
    }

    // Published before the setup steps run, so GetMainFrame already gives this frame to them.
    g_mainFrame = this;
    SetMainWindowHandle(GetHandle());

    RunFrameSetupSteps();
    // A frame made again in the same process starts with no registry of its
    // own: the one an earlier frame loaded goes, not only its pointer.
    DeleteMessageTableRegistry();

    if (open)
        ReloadRecipeGroups(*recipes_, Database());

    // Without a project, New Project is posted and so runs after setup has finished. With one, the
    // graphic pages open now and the size check is posted.
    if (!open) {
        PostMessage(WM_COMMAND, CM_NEWPROJECT);
    } else {
        GetClient()->SendMessage(WM_COMMAND, CM_GRAPHICPAGES);
        PostMessage(WM_COMMAND, CM_CHECKSIZE);
    }
    // true puts the base group on the graphics bar; this is the once-only start-up insertion.
    UpdateGraphToolBar(true);
    harbor_->Create();
    SetDefaultMenuItems();
}

void MDIFrame::SetDefaultMenuItems()
{
    // The first entry of each of these cascades is its default (bold) item;
    // a cascade is found by any command it holds, as its first may be absent.
    static const std::vector<std::vector<UINT>> kCascades = {
        {CM_OPENPROJECT, CM_OPENDTBFILE},
        {CM_PRINTGRAPHICS, CM_PRINTTEXT},
        {CM_EDITZORDER, CM_SHUFFLE, CM_SENDTOBACK},
        {CM_ADDTEMPLATE, CM_DELETETEMPLATE, CM_GOTOTEMPLATE, CM_BACKTOMASTER},
        {CM_SETGRID, CM_GRIDON, CM_HIDEGRIDLINES},
    };
    TMenu* menu = GetMenu();
    if (!menu)
        return;
    for (int i = 0; i < menu->GetMenuItemCount(); ++i) {
        TMenu* top = menu->GetSubMenu(i);
        for (int j = 0; top && j < top->GetMenuItemCount(); ++j) {
            TMenu* cascade = top->GetSubMenu(j);
            // Items without a submenu, and empty cascades, are skipped.
            if (!cascade || cascade->GetMenuItemCount() == 0)
                continue;
            // For example, when Open Project is pruned, the Open cascade starts with
            // CM_OPENDTBFILE, which is still in its list, so that item becomes the cascade's
            // default.
            const UINT first = cascade->GetMenuItemID(0);
            for (const std::vector<UINT>& ids : kCascades) {
                if (std::find(ids.begin(), ids.end(), first) != ids.end())
                    cascade->SetMenuDefaultItem(0, true);
            }
        }
    }
}

void MDIFrame::CleanupWindow()
{
    SavePlace();
    TDecoratedMDIFrame::CleanupWindow();
}

// A maximised frame saves -1 and a minimised one -2 as its width and height; the other sizes are
// saved as they are.
void MDIFrame::SavePlace()
{
    const TRect rect = GetWindowRect();
    int width = rect.Width();
    int height = rect.Height();
    if (IsZoomed())
        width = height = -1;
    else if (IsIconic())
        width = height = -2;
    const std::string file = Str(kStrProfileFileName);
    const std::string section = Str(kStrSectionApp);
    // Beside -1 (or -2), which says only how the frame opens, the place it
    // returns to when restored.
    const TRect normal = GetNormalRect();
    const std::pair<int, int> keys[] = {
        {kStrKeyFrameX, rect.left},     {kStrKeyFrameY, rect.top},     {kStrKeyFrameW, width},
        {kStrKeyFrameH, height},        {kStrKeyNormalX, normal.left}, {kStrKeyNormalY, normal.top},
        {kStrKeyNormalW, normal.Width()}, {kStrKeyNormalH, normal.Height()}};
    // Each value goes in as decimal text under the key name taken from the string table.
    for (const auto& [key, value] : keys)
        WritePrivateProfileString(section.c_str(), Str(key), std::to_string(value).c_str(), file.c_str());
}

void MDIFrame::SetProjectCaption(const char* projectName)
{
    std::string caption = Str(kStrFrameTitle);
    // A null or empty name leaves the title alone, without the join text.
    if (projectName && *projectName)
        caption += std::string(Str(kStrCaptionJoin)) + projectName;
    SetCaption(caption.c_str());
}

void MDIFrame::UpdateGraphToolBar(bool rebuild)
{
    // Called before the harbor exists, it does nothing.
    if (!harbor_)
        return;
    // The level comes from the open project's panel model; `rebuild` is passed on as insertBase.
    harbor_->GetGraphBar().SetToolLevel(PanelModelOf(Database().GetPanelType()).GetGraphToolLevel(), rebuild);
}

void MDIFrame::OpenGraphicPages()
{
    GetClient()->SendMessage(WM_COMMAND, CM_GRAPHICPAGES);
}

bool MDIFrame::CloseEditorsFirst(bool tell)
{
    // True once every child window has closed; false when one refused, after the optional warning.
    if (GetClient()->CloseChildren())
        return true;
    if (tell)
        TApp::MessageBox(nullptr, GetHandle(), Str(kStrCloseWindowsFirst), Str(kStrApplicationMessage),
                         MB_ICONEXCLAMATION);
    return false;
}

void MDIFrame::CmExit()
{
    // Project settings are written before the window closes.
    _QSglobals.WriteProjectSettings();
    CloseWindow();
}

void MDIFrame::EvSysCommand(UINT command, const TPoint&)
{
    // The low four bits of a system command are masked off. A close from the system menu or its
    // key goes through CM_EXIT, so the settings are saved.
    if ((command & 0xFFF0) == SC_CLOSE) {
        PostMessage(WM_COMMAND, CM_EXIT);
        return;
    }
    DefaultProcessing();
}

void MDIFrame::ShowHelp(UINT command)
{
    const std::string file = ProgramPath(Str(kStrHelpFile));
    WinHelp(GetHandle(), file.c_str(), command, 0);
}

void MDIFrame::CmHelpContents()
{
    ShowHelp(HELP_CONTENTS);
}

void MDIFrame::CmHelpSearch()
{
    ShowHelp(HELP_FINDER);
}

void MDIFrame::CmHelpOnHelp()
{
    ShowHelp(HELP_HELPONHELP);
}

void MDIFrame::CmAbout()
{
    aboutboxDlg(this).Execute();
}

void MDIFrame::CmCheckSize()
{
    Database().CheckSize();
}

void MDIFrame::CmRegistered(WPARAM wParam, LPARAM)
{
    // A command that reaches the frame while its item is greyed (posted
    // before the project closed, or sent past the menu) does nothing: it
    // would act on a project that is not open.
    if (!FrameAllows(LOWORD(wParam)))
        return;
    // An id with no registered command does nothing.
    if (const TFrameCommand* command = FindFrameCommand(LOWORD(wParam)))
        command->run(*this);
}

void MDIFrame::CeFrameCommand(TCommandEnabler& enabler)
{
    const UINT id = enabler.GetId();
    const bool allowed = FrameAllows(id);
    enabler.Enable(allowed);
    if (!allowed)
        return;
    // Refine runs only for allowed commands, so it can narrow the enabling but never bring back an
    // item that FrameAllows greys.
    if (const TFrameCommand* command = FindFrameCommand(id); command && command->refine)
        command->refine(*this, enabler);
}

LRESULT MDIFrame::EvQueryPortSetting(WPARAM channel, LPARAM)
{
    int portCode = 0;
    // Channels 1 and 2 read the database's protocol for ports 1 and 2. Channels 3 and 4 ask the
    // open protocol sheet's page for what is being edited, or fall back to the stored protocol of
    // port channel minus 2, so 3 reads port 1. Any other channel gives -1.
    switch (channel) {
    case 1:
    case 2:
        return Database().GetPortProtocol(static_cast<int>(channel), portCode);
    case 3:
    case 4: {
        HWND sheet = FindWindow(nullptr, Str(kStrProtocolSheetCaption));
        TWindow* sheetWindow = GetWindowPtr(sheet);
        TWindow* child = sheetWindow ? FindChildByCaption(*sheetWindow, Str(kStrProtocolChildCaption)) : nullptr;
        if (child)
            return child->SendMessage(WM_QUERYEDITEDPROTOCOL, channel);
        return Database().GetPortProtocol(static_cast<int>(channel) - 2, portCode);
    }
    default:
        return -1;
    }
}
