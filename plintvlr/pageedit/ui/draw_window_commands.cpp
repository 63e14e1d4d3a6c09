// The page canvas's commands: the Edit, Layout, Template and Graphics items
// of the frame's menu and the canvas's pop-up menu, with their enablers, and
// the drawing tools. The canvas registers them with the shell, so the frame
// shows the items and the graphics tool bar the buttons.

#include "plintvlr/pageedit/ui/draw_window.h"

#include "plintvlr/dataelements/touch_grid.h"
#include "plintvlr/elements/combo_elem.h"
#include "plintvlr/elements/element_kind.h"
#include "plintvlr/elements/lines_elem.h"
#include "plintvlr/pageedit/ui/canvas_string_ids.h"
#include "plintvlr/pageedit/ui/convert_dlg.h"

#include "plintvlr/base/str.h"
#include "plintvlr/elements/active_page_editor.h"
#include "plintvlr/pageedit/page_clipboard_rules.h"
#include "plintvlr/pageedit/size_rect_manager.h"
#include "plintvlr/pageedit/ui/grid_dialog.h"
#include "plintvlr/pageedit/ui/page_browser.h"
#include "plintvlr/pageedit/ui/zorder_dlg.h"
#include "plintvlr/shell/command_registry.h"
#include "plintvlr/shell/frame_commands.h"
#include "plintvlr/shell/main_frame.h"
#include "platform/ui/menu.h"

#include <cstdio>
#include <memory>
#include <optional>

namespace {

// Carries out the page canvas's commands and decides when each one is enabled. The response table
// maps menu and tool ids to Cm handlers and Ce enablers. Most of these forward to the page model
// in model_ and test the selection count, and many also test pickup_. GetResponseTable stacks a
// handler and an enabler for each registered kind's tool on top of the fixed table. The element
// clipboard lives in a function-local static that the frame's life steps create and free, and the
// clipboard commands reach it only through FrameClipboard. RegisterPageCanvasCommands and
// RegisterCanvasMenu give the ids and the pop-up template to the shell.
std::unique_ptr<SizeRectArray>& HeldElementClipboard()
{
    // The static is null until RegisterElementClipboard's start step fills it, and null again
    // after the frame's end step resets it.
    static std::unique_ptr<SizeRectArray> clipboard;
    return clipboard;
}

// The element clipboard that every page editor shares, with the main frame's
// bitmap paster; without the shell's main frame the clipboard commands do
// nothing.
std::optional<ElementClipboard> FrameClipboard()
{
    MDIFrame* frame = MDIFrame::GetMainFrame();
    SizeRectArray* elements = FrameElementClipboard();
    // Outside the frame's life the array pointer is null. The Cut, Copy and Paste handlers then do
    // nothing, and CePaste greys out Paste.
    if (!frame || !elements)
        return std::nullopt;
    return ElementClipboard{*elements, frame->GetBitmapPaster()};
}

// The commands the canvas carries out whatever else is registered.
constexpr UINT kCanvasCommands[] = {
    CM_UNDO,          CM_CUT,          CM_COPY,         CM_PASTE,         CM_DELETESELECTION, CM_CONFIGURE,
    CM_TURN,          CM_ALIGNLEFT,    CM_ALIGNTOP,     CM_ALIGNRIGHT,    CM_ALIGNBOTTOM,     CM_ALIGNHCENTER,
    CM_ALIGNVCENTER,  CM_SHUFFLE,      CM_SELECTALL,    CM_GROUP,         CM_UNGROUP,         CM_ADDTEMPLATE,
    CM_DELETETEMPLATE, CM_GOTOTEMPLATE, CM_BACKTOMASTER, CM_EDITZORDER,   CM_SENDTOBACK,      CM_LOCKSELECTION,
    CM_UNLOCKALL,     CM_SETGRID,      CM_GRIDON,       CM_HIDEGRIDLINES, CM_TOUCHGRID,       CM_ANIMATION,
};
// "Embed Comms Blocks" stays in the response table but is not registered:
// its dialog comes with the data elements, which register the command then.

}  // namespace

// The fixed part of the dispatch holds the mouse, key, timer and cursor messages, the Convert To
// Tags messages, and each command with its enabler. Several commands share one enabler: Cut, Copy
// and Delete all use CeSelectionOrKey. Add Template is enabled by CeSetGrid, so it follows the
// grid's rule and not the template state. Element tools other than the selection tool are added by
// GetResponseTable.
const TResponseTable DrawWindow::Responses{&TWindow::Responses, {
    OnMessage<&DrawWindow::EvMouseMove>(WM_MOUSEMOVE),
    OnMessage<&DrawWindow::EvLButtonDown>(WM_LBUTTONDOWN),
    OnMessage<&DrawWindow::EvLButtonUp>(WM_LBUTTONUP),
    OnMessage<&DrawWindow::EvLButtonDblClk>(WM_LBUTTONDBLCLK),
    OnMessage<&DrawWindow::EvRButtonDown>(WM_RBUTTONDOWN),
    OnMessage<&DrawWindow::EvKeyDown>(WM_KEYDOWN),
    OnMessage<&DrawWindow::EvTimer>(WM_TIMER),
    OnMessage<&DrawWindow::EvSetCursor>(WM_SETCURSOR),

    // Convert To Tags.
    OnMessage<&DrawWindow::EvConvertToTagsStart>(kConvertToTagsMessage),
    OnMessage<&DrawWindow::EvDropPlaced>(kDropPlacedMessage),
    OnMessage<&DrawWindow::EvConvertToTagsConvert>(kConvertTagsConvert),
    OnMessage<&DrawWindow::EvConvertToTagsFinish>(kConvertTagsFinish),

    OnCommand<&DrawWindow::CmCut>(CM_CUT),
    OnCommandEnable<&DrawWindow::CeSelectionOrKey>(CM_CUT),
    OnCommand<&DrawWindow::CmCopy>(CM_COPY),
    OnCommandEnable<&DrawWindow::CeSelectionOrKey>(CM_COPY),
    OnCommand<&DrawWindow::CmPaste>(CM_PASTE),
    OnCommandEnable<&DrawWindow::CePaste>(CM_PASTE),
    OnCommand<&DrawWindow::CmSelectAll>(CM_SELECTALL),
    OnCommandEnable<&DrawWindow::CeSelectAll>(CM_SELECTALL),
    OnCommand<&DrawWindow::CmGroup>(CM_GROUP),
    OnCommandEnable<&DrawWindow::CeGroup>(CM_GROUP),
    OnCommand<&DrawWindow::CmUngroup>(CM_UNGROUP),
    OnCommandEnable<&DrawWindow::CeUngroup>(CM_UNGROUP),
    OnCommand<&DrawWindow::CmAlignLeft>(CM_ALIGNLEFT),
    OnCommand<&DrawWindow::CmAlignRight>(CM_ALIGNRIGHT),
    OnCommand<&DrawWindow::CmAlignTop>(CM_ALIGNTOP),
    OnCommand<&DrawWindow::CmAlignBottom>(CM_ALIGNBOTTOM),
    OnCommand<&DrawWindow::CmCenterHorizontally>(CM_ALIGNHCENTER),
    OnCommand<&DrawWindow::CmCenterVertically>(CM_ALIGNVCENTER),
    OnCommand<&DrawWindow::CmAddTemplate>(CM_ADDTEMPLATE),
    OnCommandEnable<&DrawWindow::CeSetGrid>(CM_ADDTEMPLATE),
    OnCommandEnable<&DrawWindow::CeManySelected>(CM_ALIGNLEFT),
    OnCommandEnable<&DrawWindow::CeManySelected>(CM_ALIGNRIGHT),
    OnCommandEnable<&DrawWindow::CeManySelectedGraphic>(CM_ALIGNTOP),
    OnCommandEnable<&DrawWindow::CeManySelectedGraphic>(CM_ALIGNBOTTOM),
    OnCommandEnable<&DrawWindow::CeManySelectedGraphic>(CM_ALIGNHCENTER),
    OnCommandEnable<&DrawWindow::CeManySelectedGraphic>(CM_ALIGNVCENTER),
    OnCommand<&DrawWindow::CmShuffle>(CM_SHUFFLE),
    OnCommandEnable<&DrawWindow::CeManySelected>(CM_SHUFFLE),
    OnCommand<&DrawWindow::CmEditZOrder>(CM_EDITZORDER),
    OnCommandEnable<&DrawWindow::CeEditZOrder>(CM_EDITZORDER),
    OnCommand<&DrawWindow::CmSendToBack>(CM_SENDTOBACK),
    OnCommandEnable<&DrawWindow::CeSomethingSelected>(CM_SENDTOBACK),
    OnCommand<&DrawWindow::CmLockSelection>(CM_LOCKSELECTION),
    OnCommandEnable<&DrawWindow::CeSomethingSelected>(CM_LOCKSELECTION),
    OnCommand<&DrawWindow::CmUnlockAll>(CM_UNLOCKALL),
    OnCommandEnable<&DrawWindow::CeUnlockAll>(CM_UNLOCKALL),
    OnCommand<&DrawWindow::CmEmbedComms>(CM_EMBEDCOMMS),
    OnCommandEnable<&DrawWindow::CeEmbedComms>(CM_EMBEDCOMMS),
    OnCommand<&DrawWindow::CmGridOn>(CM_GRIDON),
    OnCommandEnable<&DrawWindow::CeGridOn>(CM_GRIDON),
    OnCommand<&DrawWindow::CmHideGridLines>(CM_HIDEGRIDLINES),
    OnCommandEnable<&DrawWindow::CeHideGridLines>(CM_HIDEGRIDLINES),
    OnCommand<&DrawWindow::CmSetGrid>(CM_SETGRID),
    OnCommandEnable<&DrawWindow::CeSetGrid>(CM_SETGRID),
    OnCommand<&DrawWindow::CmUndo>(CM_UNDO),
    OnCommandEnable<&DrawWindow::CeUndo>(CM_UNDO),
    OnCommand<&DrawWindow::CmDelete>(CM_DELETESELECTION),
    OnCommandEnable<&DrawWindow::CeSelectionOrKey>(CM_DELETESELECTION),
    OnCommand<&DrawWindow::CmConfigure>(CM_CONFIGURE),
    OnCommandEnable<&DrawWindow::CeConfigure>(CM_CONFIGURE),
    OnCommand<&DrawWindow::CmTurn>(CM_TURN),
    OnCommandEnable<&DrawWindow::CeTurn>(CM_TURN),
    OnCommand<&DrawWindow::CmDeleteTemplate>(CM_DELETETEMPLATE),
    OnCommandEnable<&DrawWindow::CeHasTemplate>(CM_DELETETEMPLATE),
    OnCommand<&DrawWindow::CmGoToTemplate>(CM_GOTOTEMPLATE),
    OnCommandEnable<&DrawWindow::CeHasTemplate>(CM_GOTOTEMPLATE),
    OnCommand<&DrawWindow::CmBackToMaster>(CM_BACKTOMASTER),
    OnCommandEnable<&DrawWindow::CeBackToMaster>(CM_BACKTOMASTER),
    OnCommand<&DrawWindow::CmTouchGrid>(CM_TOUCHGRID),
    OnCommandEnable<&DrawWindow::CeTouchGrid>(CM_TOUCHGRID),
    OnCommand<&DrawWindow::CmAnimation>(CM_ANIMATION),
    OnCommandEnable<&DrawWindow::CeAnimation>(CM_ANIMATION),

    OnCommand<&DrawWindow::CmTool>(CM_SELECTGRAPHICS),
    OnCommandEnable<&DrawWindow::CeTool>(CM_SELECTGRAPHICS),
}};

// --- Tools ---------------------------------------------------------------------

const char* DrawWindow::ToolCursor(UINT tool)
{
    const ElementTool* found = nullptr;
    FindKindByTool(tool, &found);
    // This is null when no registered kind owns the tool, and ShowCursor treats null as the plain
    // arrow.
    return found ? found->cursor.c_str() : nullptr;
}

bool DrawWindow::IsToolEnabled(UINT tool) const
{
    // The selection tool is always available. Any other tool needs a registered kind that owns it,
    // and that kind's panels must allow the current panel_.
    if (tool == CM_SELECTGRAPHICS)
        return true;
    const ElementTool* found = nullptr;
    return FindKindByTool(tool, &found) && ToolPanelsAllow(found->panels, panel_);
}

const TResponseTable& DrawWindow::GetResponseTable() const
{
    // Made again when kinds were registered since; the tables made before
    // stay, as a dispatch may still be walking one.
    static std::vector<std::unique_ptr<TResponseTable>> tables;
    static std::size_t tools = 0;
    // The entries are rebuilt on every call, one handler and one enabler per tool. For example,
    // two kinds with three tools each give 12 entries.
    std::vector<TResponseEntry> entries;
    for (const auto& kind : ElementKinds()) {
        for (const ElementTool& tool : kind->tools) {
            entries.push_back(OnCommand<&DrawWindow::CmTool>(tool.id));
            entries.push_back(OnCommandEnable<&DrawWindow::CeTool>(tool.id));
        }
    }
    // A new table is built only when the entry count differs from that of the last table built.
    // This way a kind registered after the first dispatch still gets its tools routed. Note that
    // tools stores the entry count, so it holds twice the number of tools.
    if (tables.empty() || entries.size() != tools) {
        tools = entries.size();
        tables.push_back(std::make_unique<TResponseTable>(&Responses, std::move(entries)));
    }
    // The newest table chains to the fixed Responses table, so ids not found in it fall through to
    // the fixed entries.
    return *tables.back();
}

void DrawWindow::SetTool(UINT tool)
{
    // Leaving the lines tool in the middle of a polyline places what has been drawn so far, before
    // tool_ changes.
    if (tool_ == CM_ADDLINES && polylineFlag_) {
        PlacePolyline();
        polylineFlag_ = false;
    }
    tool_ = tool;
    // Hover runs again at the mouse, so handle_ and the cursor match the new tool at once.
    HoverAtMouse(0);
    // HoverAtMouse does nothing when the mouse is outside the client area, so a non-selection tool
    // sets its cursor here in any case.
    if (tool_ != CM_SELECTGRAPHICS)
        ShowCursor(ToolCursor(tool_));
}

void DrawWindow::CmTool(WPARAM wParam, LPARAM)
{
    // The tool id is the command id, carried in the low word of wParam.
    SetTool(LOWORD(wParam));
}

void DrawWindow::CeTool(TCommandEnabler& ce)
{
    // One enabler serves every tool, so GetId tells it which tool is being asked about.
    ce.Enable(IsToolEnabled(ce.GetId()));
}

// --- Edit ------------------------------------------------------------------------

// --- The model's selection edits -------------------------------------------------

int DrawWindow::UndoCount() const
{
    return model_->UndoCount();
}

void DrawWindow::UndoOnce()
{
    model_->Undo();
    // What undo put back is selected: the status line shows where it lies,
    // as after a click on it.
    handle_ = kProgramMove;
    ShowSelectionPosition(TSize());
}

void DrawWindow::DeleteSelected()
{
    model_->DeleteSelection();
}

void DrawWindow::ApplyDrag(int handle, const TSize& delta)
{
    model_->MoveSelection(handle, delta);
}

void DrawWindow::PushNodeSnapshot(const LinesElem& lines)
{
    // This is called before a node is moved, inserted or deleted. It hands the model a clone of
    // the lines element as it was, as one undo step.
    auto snapshot = std::make_unique<SizeRectArray>();
    SizeRectManager::AddClone(lines, *snapshot);
    model_->PushUndo(std::move(snapshot));
}

void DrawWindow::CmCut()
{
    // Each clipboard command does nothing when FrameClipboard yields no clipboard.
    if (const auto clipboard = FrameClipboard())
        EditCut(*model_, *clipboard);
}

void DrawWindow::CmCopy()
{
    if (const auto clipboard = FrameClipboard())
        EditCopy(*model_, *clipboard);
}

void DrawWindow::CmPaste()
{
    if (const auto clipboard = FrameClipboard())
        EditPaste(*model_, *clipboard);
}

void DrawWindow::CePaste(TCommandEnabler& ce)
{
    const auto clipboard = FrameClipboard();
    // Paste needs the clipboard to exist, and CanEditPaste then judges its contents together with
    // pickup_.
    ce.Enable(clipboard && CanEditPaste(*clipboard, pickup_));
}

void DrawWindow::CmSelectAll()
{
    model_->SelectAll();
}

void DrawWindow::CeSelectAll(TCommandEnabler& ce)
{
    // Select All needs at least one element on the page and no pick-up in progress.
    ce.Enable(!pickup_ && model_->GetElements().Count() > 0);
}

void DrawWindow::CmGroup()
{
    // The animation is stopped through StopAnimation, so the timer, animating_ and the model's
    // animation stay in step.
    StopAnimation();
    model_->GroupSelection();
}

void DrawWindow::CeGroup(TCommandEnabler& ce)
{
    // Grouping needs two or more selected elements, and it is off on a text panel.
    ce.Enable(!IsTextPanel() && !pickup_ && model_->SelectionCount() > 1);
}

void DrawWindow::CmUngroup()
{
    StopAnimation();
    model_->UngroupSelection();
}

void DrawWindow::CeUngroup(TCommandEnabler& ce)
{
    // Ungroup needs a group among the selection, however many elements are selected.
    ce.Enable(!pickup_ && model_->FirstSelectedGroup() != nullptr);
}

// --- Layout ---------------------------------------------------------------------

void DrawWindow::CeManySelected(TCommandEnabler& ce)
{
    // The table uses this enabler for Align Left, Align Right and Shuffle, which stay available on
    // a text panel.
    ce.Enable(!pickup_ && model_->SelectionCount() > 1);
}

void DrawWindow::CeManySelectedGraphic(TCommandEnabler& ce)
{
    // Unlike CeManySelected, this enabler also turns the item off on a text panel. It serves Align
    // Top, Align Bottom and the two centre alignments.
    ce.Enable(!IsTextPanel() && !pickup_ && model_->SelectionCount() > 1);
}

void DrawWindow::CmAlignLeft()
{
    model_->AlignLeft();
}

void DrawWindow::CmAlignRight()
{
    model_->AlignRight();
}

void DrawWindow::CmAlignTop()
{
    model_->AlignTop();
}

void DrawWindow::CmAlignBottom()
{
    model_->AlignBottom();
}

void DrawWindow::CmCenterHorizontally()
{
    model_->CenterHorizontally();
}

void DrawWindow::CmCenterVertically()
{
    model_->CenterVertically();
}

void DrawWindow::CmShuffle()
{
    model_->ShuffleOverlayed();
}

void DrawWindow::CmEditZOrder()
{
    const ActivePageEditor* editor = GetActivePageEditor();
    // The dialog is created modeless with new and is not deleted here. Its parent is the active
    // editor's MDI client, or none when there is no editor.
    auto* dialog = new ZOrderDlg(editor ? editor->GetMDIClient() : nullptr, *model_);
    dialog->Create();
}

void DrawWindow::CeEditZOrder(TCommandEnabler& ce)
{
    const int count = model_->SelectionCount();
    // The item is on for two or more selected elements, or for a single group. For example, one
    // plain element gives count 1 with no group, so the item stays off.
    ce.Enable(!pickup_ && (count > 1 || (count == 1 && model_->FirstSelectedGroup() != nullptr)));
}

void DrawWindow::CmSendToBack()
{
    model_->SendToBack();
}

void DrawWindow::CmLockSelection()
{
    model_->LockSelection();
}

void DrawWindow::CeSomethingSelected(TCommandEnabler& ce)
{
    ce.Enable(!pickup_ && model_->SelectionCount() > 0);
}

void DrawWindow::CmUnlockAll()
{
    model_->UnlockAll();
}

void DrawWindow::CeUnlockAll(TCommandEnabler& ce)
{
    // Unlock All ignores pickup_ and the selection. It depends only on whether any element is
    // locked.
    ce.Enable(model_->HasLockedElements());
}

void DrawWindow::CmEmbedComms()
{
    model_->EditEmbeddedCommsBlocks();
}

void DrawWindow::CeEmbedComms(TCommandEnabler& ce)
{
    // The item is on whenever graphic tools are allowed on the current panel, whatever is
    // selected.
    ce.Enable(ToolPanelsAllow(ToolPanels::Graphic, panel_));
}

// --- The graphics grid -------------------------------------------------------------

void DrawWindow::CmGridOn()
{
    // The page is repainted only when GridOn returns true.
    if (grid_.GridOn())
        Invalidate(true);
}

void DrawWindow::CeGridOn(TCommandEnabler& ce)
{
    // The grid state decides the enabling from the panel kind and pickup_. The same holds for Hide
    // Grid Lines and Set Grid below.
    grid_.EnableGridOn(ce, IsTextPanel(), pickup_);
}

void DrawWindow::CmHideGridLines()
{
    if (grid_.ToggleLines())
        Invalidate(true);
}

void DrawWindow::CeHideGridLines(TCommandEnabler& ce)
{
    grid_.EnableHideLines(ce, IsTextPanel(), pickup_);
}

void DrawWindow::CmSetGrid()
{
    const ActivePageEditor* editor = GetActivePageEditor();
    // The grid dialog gets this canvas along with grid_. Its parent is the editor's MDI client
    // when there is one.
    OpenGridDialog(editor ? editor->GetMDIClient() : nullptr, grid_, this);
}

void DrawWindow::CeSetGrid(TCommandEnabler& ce)
{
    GraphGridState::EnableSetGrid(ce, IsTextPanel(), pickup_);
}

void DrawWindow::CmUndo()
{
    // With an empty undo list, the command does nothing.
    if (UndoCount() > 0)
        UndoOnce();
}

void DrawWindow::CeUndo(TCommandEnabler& ce)
{
    char text[64];
    // The undo count is formatted into the item's text with the kStrUndoCount format. snprintf
    // cuts off anything beyond the 64-byte buffer.
    std::snprintf(text, sizeof text, Str(kStrUndoCount), UndoCount());
    ce.SetText(text);
    ce.Enable(!pickup_ && UndoCount() > 0);
}

void DrawWindow::CmDelete()
{
    DeleteSelected();
}

void DrawWindow::CeSelectionOrKey(TCommandEnabler& ce)
{
    // Cut, Copy and Delete also work with nothing selected, as long as a function key is current,
    // that is, GetCurrentKey is nonzero.
    ce.Enable(!pickup_ && (model_->SelectionCount() > 0 || model_->GetCurrentKey() != 0));
}

void DrawWindow::CmConfigure()
{
    model_->ConfigureSelection();
}

void DrawWindow::CeConfigure(TCommandEnabler& ce)
{
    const bool one = model_->SelectionCount() == 1;
    const bool group = one && dynamic_cast<const ComboElem*>(model_->FirstSelected()) != nullptr;
    // Configure needs exactly one selected element. If that element is a ComboElem group,
    // Configure is allowed only on a colour panel. For example, one group on a graphic panel gives
    // one true, group true and IsColorPanel false, so the item is disabled.
    ce.Enable(one && (!group || IsColorPanel()));
}

void DrawWindow::CmTurn()
{
    model_->TurnSelection();
}

void DrawWindow::CeTurn(TCommandEnabler& ce)
{
    ce.Enable(!IsTextPanel() && model_->CanTurnSelection());
}

// --- Template -------------------------------------------------------------------

void DrawWindow::CmAddTemplate()
{
    const ActivePageEditor* editor = GetActivePageEditor();
    // The picker opens with the page's current template page.
    OpenTemplatePicker(editor ? editor->GetMDIClient() : nullptr, model_->GetTemplatePage());
}

void DrawWindow::CmDeleteTemplate()
{
    // Page 0 means no template, which is the value CeHasTemplate tests for.
    model_->SetTemplatePage(0);
    Invalidate(true);
}

void DrawWindow::CeHasTemplate(TCommandEnabler& ce)
{
    ce.Enable(!pickup_ && model_->GetTemplatePage() != 0);
}

void DrawWindow::CmGoToTemplate()
{
    const int master = static_cast<int>(model_->GetPageNumber());
    const int page = model_->GetTemplatePage();
    // The page being left is stored in masterPage_ before ShowPage. A nonzero masterPage_ then
    // enables Back To Master.
    masterPage_ = master;
    ShowPage(page);
}

void DrawWindow::CmBackToMaster()
{
    // masterPage_ is cleared before the page changes, which disables the item again. For example,
    // going from page 3 to template 7 sets masterPage_ to 3; coming back clears it to 0 and shows
    // page 3.
    const int master = masterPage_;
    masterPage_ = 0;
    ShowPage(master);
}

void DrawWindow::CeBackToMaster(TCommandEnabler& ce)
{
    ce.Enable(!pickup_ && masterPage_ != 0);
}

// --- Touch grid and animation -----------------------------------------------------

void DrawWindow::CmTouchGrid()
{
    // Without a touch grid the command does nothing, and its enabler has greyed it out.
    if (!touchGrid_)
        return;
    touchGrid_->SetVisible(!touchGrid_->IsVisible());
    Invalidate(true);
}

void DrawWindow::CeTouchGrid(TCommandEnabler& ce)
{
    // The item's text names what a click will do: Off while the grid is visible, On otherwise.
    ce.SetText(Str(touchGrid_ && touchGrid_->IsVisible() ? kStrTouchGridOff : kStrTouchGridOn));
    ce.Enable(touchGrid_ != nullptr);
}

void DrawWindow::CmAnimation()
{
    if (animating_)
        StopAnimation();
    else
        StartAnimation();
}

void DrawWindow::CeAnimation(TCommandEnabler& ce)
{
    // The text follows animating_ in the same way, and the item is always enabled.
    ce.SetText(Str(animating_ ? kStrAnimationOff : kStrAnimationOn));
    ce.Enable(true);
}

void DrawWindow::StartAnimation()
{
    // The guard keeps SetTimer and the model's StartAnimation from running a second time.
    if (animating_)
        return;
    // Each timer tick reaches EvTimer, which steps the model's animation.
    SetTimer(kAnimationTimer, kAnimationPeriod);
    animating_ = true;
    model_->StartAnimation();
}

void DrawWindow::StopAnimation()
{
    if (!animating_)
        return;
    KillTimer(kAnimationTimer);
    animating_ = false;
    model_->StopAnimation();
}

// --- Registration ---------------------------------------------------------------

void RegisterPageCanvasCommands()
{
    // Each fixed id goes to the shell. The selection tool is registered on its own, because it is
    // treated apart from the kinds' tools; for example, IsToolEnabled always allows it.
    for (UINT id : kCanvasCommands)
        RegisterWindowCommand(id);
    RegisterWindowCommand(CM_SELECTGRAPHICS);
    // Every element kind's tools, looked up when the menu and bars are
    // built, so that the kinds may register before or after the canvas.
    RegisterWindowCommands([](UINT id) { return FindKindByTool(id) != nullptr; });
}

// The first step makes an empty array when the frame starts, and the second frees it when the
// frame ends. After that, FrameElementClipboard returns null.
void RegisterElementClipboard()
{
    // Copied elements never outlive the frame: the project they came from
    // and the pictures they name go with it.
    RegisterFrameLifeSteps([] { HeldElementClipboard() = std::make_unique<SizeRectArray>(); },
                           [] { HeldElementClipboard().reset(); });
}

SizeRectArray* FrameElementClipboard()
{
    // The result is null outside the frame's life, which FrameClipboard checks.
    return HeldElementClipboard().get();
}

void DrawWindow::RegisterCanvasMenu()
{
    // The template is registered once per process. Every canvas's right click loads it again by
    // kCanvasMenu.
    static bool registered = false;
    if (registered)
        return;
    registered = true;
    // The pop-up's items share their command ids with the frame menu, so the same Ce enablers grey
    // them out.
    RegisterMenuTemplate(TResId(DrawWindow::kCanvasMenu), {
        Popup("Canvas", {
            MenuItem("&Undo", CM_UNDO),
            MenuSeparator(),
            MenuItem("Cu&t", CM_CUT),
            MenuItem("&Copy", CM_COPY),
            MenuItem("&Paste", CM_PASTE),
            MenuItem("&Delete", CM_DELETESELECTION),
            MenuSeparator(),
            MenuItem("Con&figure", CM_CONFIGURE),
            MenuItem("Toggle Or&ientation", CM_TURN),
            MenuSeparator(),
            MenuItem("Group", CM_GROUP),
            MenuItem("Ungroup", CM_UNGROUP),
            Popup("Ali&gn to", {
                MenuItem("&Left", CM_ALIGNLEFT),
                MenuItem("&Top", CM_ALIGNTOP),
                MenuItem("&Right", CM_ALIGNRIGHT),
                MenuItem("&Bottom", CM_ALIGNBOTTOM),
                MenuSeparator(),
                MenuItem("&Horizontal Center", CM_ALIGNHCENTER),
                MenuItem("&Vertical Center", CM_ALIGNVCENTER),
            }),
            Popup("&Z order", {
                MenuItem("&Edit Z-Order", CM_EDITZORDER),
                MenuItem("&Shuffle Overlayed", CM_SHUFFLE),
                MenuItem("Send to &Back", CM_SENDTOBACK),
            }),
        }),
    });
}
