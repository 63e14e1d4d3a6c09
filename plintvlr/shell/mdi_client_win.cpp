/*
 * Keeps one slot per TEditorKind inside the MDI client, holding an editor window and the window
 * that hosts it. OpenEditor makes an editor through its registered factory, or brings the existing
 * one forward instead of making a second. When the host is destroyed, EvMDIDestroy clears the
 * slot. A focus watch, alive from SetupWindow to CleanupWindow, relabels the frame menu's five
 * record items after the kind of editor that holds the focus. Close Project closes every child
 * before marking the database closed.
 */
#include "plintvlr/shell/mdi_client_win.h"

#include "plintvlr/base/str.h"
#include "plintvlr/db/qs_globals.h"
#include "plintvlr/db/quellstor.h"
#include "plintvlr/shell/frame_commands.h"
#include "plintvlr/shell/frame_string_ids.h"
#include "plintvlr/shell/main_frame.h"
#include "plintvlr/shell/program_objects.h"
#include "plintvlr/shell/project_flow.h"
#include "plintvlr/shell/status_line.h"
#include "plintvlr/shell/win_positioner.h"
#include "platform/ui/focus_watch.h"
#include "platform/ui/frame_window.h"
#include "platform/ui/mdi_child.h"
#include "platform/ui/property_sheet.h"
#include "platform/ui/window_api.h"

#include <string>

namespace {

adatabase& Database()
{
    return _QSglobals.GetDatabase();
}

// The record items' kind for the editor with the focus, and which of their
// accelerator texts (Ctrl+S, PgUp, PgDn) apply to it.
struct RecordKind {
    // String id of the record noun that is appended to each item's verb.
    int kindText;
    // Whether the Save item gets the Save accelerator text appended.
    bool save;
    // Whether the Previous and Next items get their accelerator texts appended.
    bool previousNext;
};
// The fallback: RelabelRecordItems starts from it, and KindOf returns it for any kind not listed.
constexpr RecordKind kPageKind{kStrKindPage, true, true};

RecordKind KindOf(TEditorKind kind)
{
    switch (kind) {
    case TEditorKind::Tags: return {kStrKindTag, false, false};
    case TEditorKind::OverviewGroups: return {kStrKindOverviewGroup, true, true};
    case TEditorKind::MessageTables: return {kStrKindMessageTable, true, false};
    case TEditorKind::CommsBlocks: return {kStrKindCommsBlock, true, true};
    case TEditorKind::RecipeGroups: return {kStrKindRecipe, true, false};
    default: return kPageKind;
    }
}

// With focus in the graphic page editor or the system settings sheet, no slot matches, so the
// labels stay at the page kind.
bool HasRecordKind(TEditorKind kind)
{
    return kind != TEditorKind::GraphicPages && kind != TEditorKind::SystemSettings;
}

}  // namespace

const TResponseTable TMDIClientWin::Responses{&TMDIClient::Responses, {
    OnCommand<&TMDIClientWin::CmGraphicPages>(CM_GRAPHICPAGES),
    OnCommand<&TMDIClientWin::CmTags>(CM_TAGS),
    OnCommand<&TMDIClientWin::CmSystemSettings>(CM_SYSTEMSETTINGS),
    OnCommand<&TMDIClientWin::CmPasswords>(CM_PASSWORDS),
    OnCommand<&TMDIClientWin::CmOverviewGroups>(CM_OVERVIEWGROUPS),
    OnCommand<&TMDIClientWin::CmMessageTables>(CM_MESSAGETABLES),
    OnCommand<&TMDIClientWin::CmCommsBlocks>(CM_COMMSBLOCKS),
    OnCommand<&TMDIClientWin::CmRecipeGroups>(CM_RECIPEGROUPS),
    OnCommand<&TMDIClientWin::CmCloseProject>(CM_CLOSEPROJECT),
    OnCommand<&TMDIClientWin::CmCloseWindow>(CM_CLOSEWINDOW),
    OnCommandEnable<&TMDIClientWin::CeCloseProject>(CM_CLOSEPROJECT),
    OnCommandEnable<&TMDIClientWin::CeCloseWindow>(CM_CLOSEWINDOW),
    OnMessage<&TMDIClientWin::EvMDIDestroy>(WM_MDIDESTROY),
    OnMessage<&TMDIClientWin::EvKillFocus>(WM_KILLFOCUS),
}};

TMDIClientWin::TMDIClientWin(TModule* module) : TMDIClient(module) {}

TMDIClientWin::~TMDIClientWin() = default;

void TMDIClientWin::SetupWindow()
{
    TMDIClient::SetupWindow();
    // Under the layer the client itself seldom holds the focus, so every move
    // of the focus is watched, not only the client's own loss of it.
    focusWatch_ = std::make_unique<TFocusWatch>([this](HWND gaining) {
        // A null handle means the focus left every window; the last labels then stay as they are.
        if (gaining)
            RelabelRecordItems(gaining);
    });
}

void TMDIClientWin::CleanupWindow()
{
    // Reset before the base cleanup so the callback cannot run on a client that is being torn
    // down.
    focusWatch_.reset();
    TMDIClient::CleanupWindow();
}

TWindow* TMDIClientWin::GetEditor(TEditorKind kind) const
{
    // editors_ is indexed by the enum value, so `kind` must lie within editors_'s size.
    return editors_[static_cast<std::size_t>(kind)].editor;
}

TWindow* TMDIClientWin::GetEditorHost(TEditorKind kind) const
{
    return editors_[static_cast<std::size_t>(kind)].host;
}

// Returns true only when a new editor was made. It returns false with no project open, with no
// factory registered, or when a visible editor already exists. OpenSystemSheet relies on that
// false to switch the page of the sheet that is already open.
bool TMDIClientWin::OpenEditor(TEditorKind kind, const TEditorRequest& request)
{
    // An editor works on the open project's tables; with none open (after
    // Close Project the files stay open for the flags to be saved) it would
    // read and write the project that was closed.
    if (!Database().IsOpen())
        return false;
    TEditorWindows& slot = Slot(kind);
    // An editor that exists but is hidden does not count: a new one is made and overwrites the
    // slot.
    if (slot.editor && slot.editor->IsWindowVisible()) {
        // A page editor that an open dialog has disabled stays where it is.
        if (kind != TEditorKind::GraphicPages || slot.editor->IsWindowEnabled())
            BringForward(*slot.host);
        return false;
    }
    const TEditorFactory* factory = FindEditorFactory(kind);
    if (!factory)
        return false;
    TEditorWindows made = (*factory)(*this, request);
    // A factory may return the editor without a separate host. The editor then counts as its own
    // host, so EvMDIDestroy can still find and clear the slot.
    if (made.editor && !made.host)
        made.host = made.editor;
    slot = made;
    // The new editor took the focus while it was being made, before the
    // client knew it: the record items follow it now.
    RelabelRecordItems(GetFocus());
    return true;
}

void TMDIClientWin::BringForward(TWindow& window)
{
    // An editor's host on top of the others is the active MDI child.
    if (dynamic_cast<TMDIChild*>(&window) && window.GetParentO() == this)
        SendMessage(WM_MDIACTIVATE, reinterpret_cast<WPARAM>(window.GetHandle()));
    else
        window.BringWindowToTop();
}

void TMDIClientWin::CmGraphicPages()
{
    OpenEditor(TEditorKind::GraphicPages, {});
}

void TMDIClientWin::CmTags()
{
    OpenEditor(TEditorKind::Tags, {});
}

void TMDIClientWin::OpenSystemSheet(int page)
{
    TEditorRequest request;
    request.page = page;
    // A false result may mean the sheet is already open, so its current page is switched to `page`
    // instead.
    if (!OpenEditor(TEditorKind::SystemSettings, request)) {
        if (TWindow* sheet = GetEditor(TEditorKind::SystemSettings))
            sheet->SendMessage(PSM_SETCURSEL, static_cast<WPARAM>(page));
    }
}

void TMDIClientWin::CmSystemSettings()
{
    OpenSystemSheet(0);
}

void TMDIClientWin::CmPasswords()
{
    // The same sheet as System Settings, opened at page index 2.
    OpenSystemSheet(2);
}

void TMDIClientWin::CmOverviewGroups()
{
    TEditorRequest request;
    // The dialog resource is chosen by whether the panel model has 10 overview group members.
    request.resourceId = PanelModelOf(Database().GetPanelType()).GetOverviewGroupMembers() == 10 ? 11814 : 11813;
    OpenEditor(TEditorKind::OverviewGroups, request);
}

void TMDIClientWin::CmMessageTables()
{
    TEditorRequest request;
    // The address of the shared slot is passed, so the editor can create the registry on first
    // need and the frame can delete it later.
    request.registry = &MessageTableRegistry();
    request.errors = &GetErrorHolder();
    OpenEditor(TEditorKind::MessageTables, request);
}

void TMDIClientWin::CmCommsBlocks()
{
    OpenEditor(TEditorKind::CommsBlocks, {});
}

void TMDIClientWin::CmRecipeGroups()
{
    OpenEditor(TEditorKind::RecipeGroups, {});
}

void TMDIClientWin::CenterChild(TWindow& dialog)
{
    CenterWindowOver(dialog.GetHandle(), GetHandle());
}

void TMDIClientWin::EnableEditor(bool enable)
{
    TWindow* editor = GetEditor(TEditorKind::GraphicPages);
    if (!editor || !editor->IsWindowVisible())
        return;
    // Only the graphic page editor is affected; re-enabling it also brings it forward.
    editor->EnableWindow(enable);
    if (enable)
        BringForward(*editor);
}

void TMDIClientWin::CmCloseProject()
{
    // If any child refuses to close, the project stays open and nothing more happens.
    if (!CloseChildren())
        return;
    // After this mark, OpenEditor refuses every editor and CeCloseProject greys the command.
    Database().MarkClosed();
    ShowNoProjectOpen();
}

void TMDIClientWin::CeCloseProject(TCommandEnabler& enabler)
{
    enabler.Enable(Database().IsOpen());
}

void TMDIClientWin::CmCloseWindow()
{
    // WM_CLOSE lets the child refuse, exactly as when the user closes it.
    if (TMDIChild* child = GetActiveMDIChild())
        child->SendMessage(WM_CLOSE);
}

void TMDIClientWin::CeCloseWindow(TCommandEnabler& enabler)
{
    enabler.Enable(GetActiveMDIChild() != nullptr);
}

LRESULT TMDIClientWin::EvMDIDestroy(WPARAM child, LPARAM)
{
    TWindow* gone = GetWindowPtr(reinterpret_cast<HWND>(child));
    for (TEditorWindows& slot : editors_) {
        // A window that GetWindowPtr does not know clears no slot. Each host fills at most one
        // slot, so the loop stops at the first match.
        if (gone && slot.host == gone) {
            slot = {};
            break;
        }
    }
    // Default processing still runs, so the MDI client destroys the child as usual.
    return DefaultProcessing();
}

void TMDIClientWin::EvKillFocus(HWND gaining)
{
    // The base handling runs first, and only then are the labels updated for the window gaining
    // the focus.
    DefaultProcessing();
    if (gaining)
        RelabelRecordItems(gaining);
}

// Does nothing unless the parent is a frame with a menu. If several hosts contain the window, the
// last matching slot wins. Example: focus in a field of the Tags editor gives the tag noun, with
// neither the Save text nor the previous/next texts; the message tables editor keeps the Save text
// but drops the previous/next texts.
void TMDIClientWin::RelabelRecordItems(HWND focus)
{
    auto* frame = dynamic_cast<TFrameWindow*>(GetParentO());
    TMenu* menu = frame ? frame->GetMenu() : nullptr;
    if (!menu)
        return;
    RecordKind kind = kPageKind;
    TWindow* window = GetWindowPtr(focus);
    // The focus outside the client (the menu bar, a tool bar, the frame)
    // leaves the editor in front where it is: the items name its records.
    if (!window || (window != this && !window->IsChildOf(this)))
        window = GetActiveMDIChild();
    for (std::size_t i = 0; i < editors_.size(); ++i) {
        const auto editorKind = static_cast<TEditorKind>(i);
        TWindow* host = editors_[i].host;
        if (host && HasRecordKind(editorKind) && window && (window == host || window->IsChildOf(host)))
            kind = KindOf(editorKind);
    }
    const std::string name = Str(kind.kindText);
    const std::string save = Str(kStrSaveKind) + name + (kind.save ? Str(kStrAccelSave) : "");
    const std::string remove = Str(kStrDeleteKind) + name;
    const std::string add = Str(kStrNewKind) + name;
    const std::string previous = Str(kStrPreviousKind) + name + (kind.previousNext ? Str(kStrAccelPrevious) : "");
    const std::string next = Str(kStrNextKind) + name + (kind.previousNext ? Str(kStrAccelNext) : "");
    const std::pair<UINT, const std::string*> items[] = {
        {CM_SAVERECORD, &save}, {CM_DELETERECORD, &remove}, {CM_NEWRECORD, &add},
        {CM_PREVIOUSRECORD, &previous}, {CM_NEXTRECORD, &next}};
    for (const auto& [id, text] : items)
        menu->ModifyMenu(id, MF_BYCOMMAND | MF_STRING, id, text->c_str());
}
