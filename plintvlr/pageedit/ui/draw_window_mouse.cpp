// The page canvas's mouse and keyboard: hover cursors, drags with their XOR
// outline (rubber bands, placement rectangles, moves and resizes of the
// selection, node drags of a lines element), polylines, double clicks, the
// pop-up menu, point pick-up, the editing keys and the animation timer.

#include "plintvlr/pageedit/ui/draw_window.h"

#include "plintvlr/elements/active_page_editor.h"
#include "plintvlr/elements/lines_elem.h"
#include "plintvlr/elements/ui/pt_pickup_dlg.h"
#include "plintvlr/pageedit/size_rect_manager.h"
#include "plintvlr/shell/frame_commands.h"
#include "platform/gdi/dc.h"
#include "platform/ui/popup_menu.h"
#include "platform/ui/resources.h"
#include "platform/gdi/ui_handle.h"
#include "platform/ui/handle_cursor.h"
#include "platform/ui/window_api.h"

#include <algorithm>
#include <cstdlib>

namespace {

// The message that hands the pick-up dialog a clicked point.
constexpr UINT kPointPickedMessage = 0x591;

// Turns mouse and key input on the page canvas into model edits. With no button down, Hover sets
// handle_ from the selection's handles and chooses the cursor. EvLButtonDown captures the mouse,
// sets anchor_, previous_ and current_, and chooses between a selection, a move or resize, and a
// node drag. EvMouseMove steps an XOR outline through TrackStep. EvLButtonUp erases the outline
// and applies the result: a rubber-band selection, a drag, a node edit, a polyline point or a
// placed element. buttonDown_, moving_ and nodeDrag_ are reset on button up, while polylineFlag_
// lasts until the polyline is placed. While pickup_ is set, a left click only sends its point to
// the pick-up dialog.
bool IsBody(int handle)
{
    // The canvas's own body handle and the UI handle's Inside both count as the selection's body.
    // Hover, drags and the position field therefore treat a click inside the selection the same
    // way, whichever value the hit test gave.
    return handle == DrawWindow::kBodyHandle || handle == TUIHandle::Inside;
}

// The elements take a drag of the selection's body as a mouse move.
int ModelHandle(int handle)
{
    return IsBody(handle) ? kDragMove : handle;
}

}  // namespace

// --- Helpers -------------------------------------------------------------------

LinesElem* DrawWindow::SingleSelectedLines() const
{
    // Node editing applies only when exactly one element is selected and that element is a lines
    // element; otherwise the result is null.
    if (model_->SelectionCount() != 1)
        return nullptr;
    return dynamic_cast<LinesElem*>(model_->FirstSelected());
}

TPoint DrawWindow::ClampTrackingPoint(TPoint point) const
{
    // The screen in page units, since each of the screen_ pixels spans kPixel page units.
    const TRect area(0, 0, screen_.cx * kPixel, screen_.cy * kPixel);
    if (!moving_) {
        // Without a move, the point itself is clamped. For example, with screen_.cx at 100, an x
        // of 120*kPixel becomes 100*kPixel.
        point.x = std::clamp(point.x, area.left, area.right);
        point.y = std::clamp(point.y, area.top, area.bottom);
        return point;
    }
    // The dragged rectangle stays inside the screen on every side.
    const int dx = std::clamp(point.x - anchor_.x, area.left - tracking_.left,
                              std::max(area.left - tracking_.left, area.right - tracking_.right));
    const int dy = std::clamp(point.y - anchor_.y, area.top - tracking_.top,
                              std::max(area.top - tracking_.top, area.bottom - tracking_.bottom));
    // dx and dy keep tracking_, once offset, inside the area. The lower bound lets its left or top
    // edge reach the area's edge, and the upper bound does the same for its right or bottom edge.
    // max keeps the range valid when tracking_ is larger than the screen. For example, with the
    // area at 0..1000, tracking_ at 100..300 and the anchor x at 200, dx lies in -100..700, so a
    // point at 1200 gives x 900.
    return {anchor_.x + dx, anchor_.y + dy};
}

void DrawWindow::DrawOutline(TDC& dc, const TPoint& at) const
{
    SetPageMapping(dc);
    dc.SelectObject(TPen(GetTrackingColor(), 1, PS_DOT));
    dc.SelectObject(TBrush::Hollow());
    // The outline is drawn with an XOR pen, so a second drawing at the same point erases the
    // first. TrackStep and the button handlers depend on drawing each outline exactly twice.
    const int oldRop = dc.SetROP2(R2_XORPEN);
    // A node drag shows rubber lines from the mouse to the node's neighbours that
    // StartSelectionDrag stored. End nodes get one line, inner nodes and segments get two.
    if (nodeDrag_) {
        dc.MoveTo(at);
        dc.LineTo(nodeNeighbours_[0]);
        if (nodeMode_ == kHitInnerNode || nodeMode_ == kHitSegment) {
            dc.MoveTo(at);
            dc.LineTo(nodeNeighbours_[1]);
        }
    } else if (moving_) {
        // For a move or resize, the model draws each selected element's outline shifted by the
        // drag.
        model_->DrawDragOutlines(dc, ModelHandle(handle_), TSize(at.x - anchor_.x, at.y - anchor_.y));
    } else if (polylineFlag_) {
        // In a polyline, the line runs from the last placed point to the mouse.
        dc.MoveTo(anchor_);
        dc.LineTo(at);
    } else {
        // Otherwise a rubber band or placement rectangle is drawn. It is normalised so that
        // dragging up or to the left works too.
        dc.Rectangle(TRect(anchor_, at).Normalized());
    }
    dc.SetROP2(oldRop);
    dc.RestorePen();
    dc.RestoreBrush();
}

void DrawWindow::DrawTracking(const TPoint& at)
{
    WithClientDC([&](TDC& dc) { DrawOutline(dc, at); });
}

void DrawWindow::TrackStep(const TPoint& point)
{
    // Equal points skip both drawings, which would cancel each other out anyway.
    current_ = ClampTrackingPoint(point);
    if (current_ == previous_)
        return;
    // The erase at previous_ works only because the last step, or the button down, drew the
    // outline there.
    DrawTracking(previous_);
    DrawTracking(current_);
    previous_ = current_;
}

// --- Indicator fields ------------------------------------------------------------

void DrawWindow::ShowCursorField(const TPoint& page) const
{
    if (ActivePageEditor* editor = GetActivePageEditor())
        editor->SetCursorPos(PageToPanel(page));
}

DrawWindow::ShownSelection DrawWindow::CurrentSelection() const
{
    const int count = model_->SelectionCount();
    // IdleAction compares this pair to notice changes. With nothing selected the rect is empty, so
    // every empty selection compares equal.
    return {count, count > 0 ? model_->SelectionRect() : TRect()};
}

bool DrawWindow::IdleAction(long idleCount)
{
    // Whatever changed the selection (Delete, Paste, Select All, an
    // alignment, a page opened), the object field follows it; a drag shows
    // its own figures until the button is let go.
    if (!buttonDown_ && CurrentSelection() != shownSelection_) {
        // handle_ is set to kProgramMove only for this call and then restored, so the hover state
        // under the mouse is unchanged.
        const int hovered = handle_;
        handle_ = kProgramMove;
        ShowSelectionPosition(TSize());
        handle_ = hovered;
    }
    return TWindow::IdleAction(idleCount);
}

void DrawWindow::ShowSelectionPosition(const TSize& delta) const
{
    ActivePageEditor* editor = GetActivePageEditor();
    if (!editor)
        return;
    // The selection is recorded first, so IdleAction sees it as shown even after the early return
    // below.
    shownSelection_ = CurrentSelection();
    if (model_->SelectionCount() == 0) {
        // With nothing selected, the field gets the screen size in pixels.
        editor->SetObjectPos(TPoint(screen_.cx, screen_.cy), true);
        return;
    }
    const TRect reference = model_->SelectionRect();
    // For no handle or the body, the field shows the moved rect's bottom-left corner in panel
    // coordinates.
    if (handle_ == -1 || IsBody(handle_)) {
        const TRect moved = reference.Offset(delta.cx, delta.cy);
        editor->SetObjectPos(PageToPanel(TPoint(moved.left, moved.bottom)), true);
        return;
    }
    // For a sizing handle, the field shows the size the rect would have after that handle is
    // dragged by delta, in pixels, and passes false instead of true.
    TRect sized = SizeRect(reference.TopLeft(), reference.BottomRight()).DragHandle(handle_, delta).Normalized();
    const TSize pixels = PageSizeToPixels(sized.Size());
    editor->SetObjectPos(TPoint(pixels.cx, pixels.cy), false);
}

void DrawWindow::ShowDragObject() const
{
    if (moving_) {
        ShowSelectionPosition(TSize(current_.x - anchor_.x, current_.y - anchor_.y));
        return;
    }
    if (ActivePageEditor* editor = GetActivePageEditor()) {
        // For a rubber band or a placement, the field shows the dragged width and height in
        // pixels, whichever way the mouse went.
        const TSize size = PageSizeToPixels(TSize(std::abs(current_.x - anchor_.x), std::abs(current_.y - anchor_.y)));
        editor->SetObjectPos(TPoint(size.cx, size.cy), false);
    }
}

// --- Hover ------------------------------------------------------------------------

void DrawWindow::Hover(UINT keys, const TPoint& page)
{
    // handle_ is updated on every hover, and EvLButtonDown reads it to choose between selecting
    // and dragging.
    handle_ = model_->HitTestSelectionHandles(page);
    if (tool_ != CM_SELECTGRAPHICS) {
        ShowCursor(ToolCursor(tool_));
        return;
    }
    if (handle_ == -1) {
        ShowCursor(nullptr);
        return;
    }
    if (IsBody(handle_)) {
        if (LinesElem* lines = SingleSelectedLines()) {
            int index = -1;
            const int mode = lines->HitTestNode(page, index);
            // Over a single lines element's body, a segment shows the diamond cursor, any node
            // shows arrowcro, and anywhere else shows move.
            ShowCursor(mode == kHitSegment ? "diamond" : mode != kHitNothing ? "arrowcro" : "move");
            return;
        }
        // With Control held the cursor is the arrow, since a Control click goes to SelectAt
        // instead of starting a drag.
        ShowCursor((keys & MK_CONTROL) ? nullptr : "move");
        return;
    }
    // Sizing handles use a system cursor, so cursor_ is cleared, and EvSetCursor then loads the
    // cursor from no module.
    cursor_ = nullptr;
    shownCursor_ = TResId(GetHandleCursorId(handle_, TUIHandle::MoveCursor));
    ::SetCursor(LoadCursor(nullptr, shownCursor_));
}

void DrawWindow::ShowCursor(const char* name)
{
    cursor_ = name;
    // A null name is recorded as IDC_ARROW, for which EvSetCursor leaves the cursor to default
    // handling.
    shownCursor_ = name ? TResId(name) : TResId(IDC_ARROW);
    ::SetCursor(name ? LoadCursor(GetModule(), shownCursor_) : nullptr);
}

bool DrawWindow::EvSetCursor(HWND, UINT hitTest, UINT)
{
    // Returning false hands the cursor to default handling outside the client area or for the
    // arrow. Otherwise the chosen cursor is set again each time the window asks: a named one from
    // the module, a handle cursor from the system.
    if (hitTest != HTCLIENT || shownCursor_ == TResId(IDC_ARROW))
        return false;
    ::SetCursor(LoadCursor(cursor_ ? GetModule() : nullptr, shownCursor_));
    return true;
}

void DrawWindow::HoverAtMouse(UINT keys)
{
    // SetTool and EvKeyDown may call this when no window exists.
    if (!IsWindow())
        return;
    TPoint mouse;
    GetCursorPos(&mouse);
    const TPoint client = ScreenToClient(mouse);
    // When the mouse lies outside the client area, the cursor and handle_ are left as they are.
    if (GetClientRect().Contains(client))
        Hover(keys, DeviceToPagePoint(client));
}

// --- Buttons ----------------------------------------------------------------------

void DrawWindow::EvMouseMove(UINT keys, const TPoint& point)
{
    const TPoint page = DeviceToPagePoint(point);
    // The cursor field follows the mouse even during a pick-up.
    ShowCursorField(page);
    if (pickup_)
        return;
    if (!buttonDown_) {
        Hover(keys, page);
        return;
    }
    if (tool_ == CM_ADDLINES && !polylineFlag_) {
        // The first drag step of a polyline: the rectangle drawn so far goes.
        DrawTracking(previous_);
        // Erasing while the flag is off removes the rectangle. Drawing while it is on shows the
        // first line from anchor_, because DrawOutline chooses its shape from polylineFlag_.
        polylineFlag_ = true;
        DrawTracking(previous_);
    }
    TrackStep(page);
    ShowDragObject();
}

void DrawWindow::EvLButtonDown(UINT keys, const TPoint& point)
{
    const TPoint page = DeviceToPagePoint(point);
    if (pickup_) {
        SendPickedPoint(page);
        return;
    }
    // Why the last drag placed nothing is old news once the mouse goes on.
    SayWhyNothingPlaced({});
    // Capture keeps the moves and the button up arriving here when the drag leaves the window.
    SetCapture();
    buttonDown_ = true;
    // During a polyline the anchor stays at the last placed point, so the next segment starts
    // there.
    if (!polylineFlag_)
        anchor_ = previous_ = current_ = ClampTrackingPoint(page);
    if (tool_ == CM_SELECTGRAPHICS) {
        // With no handle under the mouse, or with Control held, the click selects. If SelectAt
        // selects something, a move starts at once, so pressing on an unselected element and
        // dragging moves it.
        if (handle_ == -1 || (keys & MK_CONTROL)) {
            if (model_->SelectAt(keys, page)) {
                handle_ = kBodyHandle;
                // Hover tests the handles of the new selection. If it finds none, handle_ falls
                // back to the body so that the move still applies.
                Hover(keys, page);
                if (handle_ == -1)
                    handle_ = kBodyHandle;
                moving_ = true;
            }
        } else {
            StartSelectionDrag(page);
        }
        // tracking_ keeps the selection rect as it was at the press. ClampTrackingPoint uses it to
        // keep a move on the screen.
        tracking_ = model_->SelectionRect();
        ShowSelectionPosition(TSize());
    }
    // The first outline is drawn where current_ equals previous_. The first TrackStep or the
    // button up erases it.
    DrawTracking(current_);
}

void DrawWindow::StartSelectionDrag(const TPoint& page)
{
    LinesElem* lines = SingleSelectedLines();
    // Anything other than the body of a single lines element becomes a move or resize of the whole
    // selection.
    if (!lines || !IsBody(handle_)) {
        moving_ = true;
        return;
    }
    int index = -1;
    const int mode = lines->HitTestNode(page, index);
    // A body click that misses every node and segment deselects the node and moves the whole
    // element.
    if (mode == kHitNothing) {
        InvalidateLogicalRect(lines->DeselectNode());
        moving_ = true;
        return;
    }
    const NodeArray& nodes = lines->GetNodes();
    const int last = nodes.Count() - 1;
    nodeIndex_ = index;
    nodeMode_ = mode;
    nodeDrag_ = true;
    bool wasFirst = false;
    // On a filled lines element the ends join, so an end node is handled as an inner node with
    // neighbours on both sides. wasFirst keeps which end was hit.
    if (lines->IsFilled() && (mode == kHitFirstNode || mode == kHitLastNode)) {
        wasFirst = mode == kHitFirstNode;
        nodeMode_ = kHitInnerNode;
    }
    // Indices are clamped into the node list. For example, index + 1 on the last end node reads
    // that node itself.
    const auto point = [&](int i) { return nodes[std::clamp(i, 0, last)].Point(); };
    switch (nodeMode_) {
    case kHitFirstNode:
        nodeNeighbours_[0] = point(index + 1);
        break;
    case kHitLastNode:
        nodeNeighbours_[0] = point(index - 1);
        break;
    case kHitInnerNode:
        // On a filled shape, the first node's previous neighbour is the last node. After the last
        // node, the next neighbour is node 0.
        nodeNeighbours_[0] = point(wasFirst ? last : index - 1);
        nodeNeighbours_[1] = point(index == last ? 0 : index + 1);
        break;
    default:
        // For a segment hit, index is the segment's first node. The outline runs to it and to its
        // successor, which is node 0 after the last node.
        nodeNeighbours_[0] = point(index);
        nodeNeighbours_[1] = point(index == last ? 0 : index + 1);
        break;
    }
}

void DrawWindow::EvLButtonUp(UINT, const TPoint& point)
{
    // A button up during a pick-up, or without a press seen here, is ignored.
    if (pickup_ || !buttonDown_)
        return;
    // The last outline is erased before any model change repaints the page.
    DrawTracking(previous_);
    ReleaseCapture();
    current_ = ClampTrackingPoint(DeviceToPagePoint(point));
    const TSize delta(current_.x - anchor_.x, current_.y - anchor_.y);
    if (tool_ == CM_SELECTGRAPHICS) {
        // A press without a move is a rubber band. A band with zero width or height, as from a
        // plain click, selects nothing.
        if (!moving_) {
            const TRect band = TRect(anchor_, current_).Normalized();
            if (band.Width() > 0 && band.Height() > 0)
                model_->SelectInRect(band);
        }
        // A node drag edits the lines element. Otherwise only a real move is applied: a press and
        // release at one point gives delta 0,0 and changes nothing.
        if (nodeDrag_)
            FinishNodeDrag();
        else if (handle_ != -1 && moving_ && (delta.cx != 0 || delta.cy != 0))
            ApplyDrag(ModelHandle(handle_), delta);
        ShowSelectionPosition(TSize());
    } else if (tool_ == CM_ADDLINES && polylineFlag_) {
        // With the lines tool in a polyline, each release adds a point instead of placing an
        // element.
        AddPolylinePoint();
    } else {
        PlaceElement();
    }
    buttonDown_ = false;
    moving_ = false;
    nodeDrag_ = false;
    // Other tools return to selection after one placement. The lines tool stays for further
    // polyline points until a double click.
    if (tool_ != CM_ADDLINES)
        SetTool(CM_SELECTGRAPHICS);
}

void DrawWindow::FinishNodeDrag()
{
    LinesElem* lines = SingleSelectedLines();
    if (!lines)
        return;
    // The snapshot is taken first so that the edit is undoable. The repaint rect is invalidated
    // before and after, since the edit can move it.
    PushNodeSnapshot(*lines);
    InvalidateLogicalRect(lines->GetRepaintRect());
    // End and inner nodes move to the release point. A segment gets a new node at that point,
    // inserted after its first node.
    if (nodeMode_ == kHitFirstNode || nodeMode_ == kHitInnerNode || nodeMode_ == kHitLastNode)
        lines->MoveNode(nodeIndex_, current_);
    else if (nodeMode_ == kHitSegment)
        lines->InsertNode(nodeIndex_ + 1, Node{current_.x, current_.y, 0});
    InvalidateLogicalRect(lines->GetRepaintRect());
    model_->SetModified();
}

void DrawWindow::AddPolylinePoint()
{
    // The first point is the press position.
    if (polyline_.empty())
        polyline_.push_back(anchor_);
    const TPoint last = polyline_.back();
    // A point within kPixel of the last one on both axes is dropped. For example, a click without
    // moving adds no point.
    if (std::abs(current_.x - last.x) > kPixel || std::abs(current_.y - last.y) > kPixel) {
        // At kMaxPolylinePoints the polyline is placed instead of growing.
        if (static_cast<int>(polyline_.size()) < kMaxPolylinePoints) {
            polyline_.push_back(current_);
            InvalidateLogicalRect(TRect(last, current_).Normalized().Inflate(kPixel, kPixel));
        } else {
            FinishPolyline();
            return;
        }
    }
    // The next segment starts from this point.
    anchor_ = previous_ = current_;
}

void DrawWindow::FinishPolyline()
{
    PlacePolyline();
    polylineFlag_ = false;
    buttonDown_ = false;
    // tool_ is set directly, and HoverAtMouse then brings the cursor into line with it.
    tool_ = CM_SELECTGRAPHICS;
    HoverAtMouse(0);
}

void DrawWindow::EvLButtonDblClk(UINT keys, const TPoint& point)
{
    if (pickup_)
        return;
    const TPoint page = DeviceToPagePoint(point);
    if (tool_ == CM_SELECTGRAPHICS) {
        // With the selection tool, a double click configures what it selects.
        if (model_->SelectAt(keys, page))
            model_->ConfigureSelection();
    } else if (tool_ == CM_ADDLINES) {
        // With the lines tool, a double click places the polyline.
        FinishPolyline();
    }
}

void DrawWindow::EvRButtonDown(UINT, const TPoint& point)
{
    // No menu appears during a drag or a pick-up.
    if (pickup_ || buttonDown_)
        return;
    // The template that RegisterCanvasMenu registered is loaded, and its commands go to this
    // window.
    TPopupMenu menu(TResId(kCanvasMenu), 0);
    const TPoint screen = ClientToScreen(point);
    menu.TrackPopupMenu(TPM_RIGHTBUTTON, screen, GetHandle());
}

void DrawWindow::SendPickedPoint(const TPoint& page) const
{
    PtPickupDlg* dialog = GetOpenPickupDialog();
    // Nothing is sent unless a pick-up dialog is open.
    if (!dialog || !dialog->IsWindow())
        return;
    // The panel coordinates are packed as two 16-bit words, so values outside 0..65535 wrap.
    const TPoint panel = PageToPanel(page);
    ::SendMessage(dialog->GetHandle(), kPointPickedMessage, 0,
                  MAKELPARAM(static_cast<WORD>(panel.x), static_cast<WORD>(panel.y)));
}

// --- Keys -------------------------------------------------------------------------

void DrawWindow::EvKeyDown(UINT key, UINT, UINT)
{
    if (pickup_)
        return;
    // A negative value from GetKeyState means that the key is down.
    const bool control = GetKeyState(VK_CONTROL) < 0;
    const bool shift = GetKeyState(VK_SHIFT) < 0;
    const TSize step = GetGridStep();
    // Shift moves five grid steps at once. For example, a step of 10 moves 50.
    const int factor = shift ? 5 : 1;
    switch (key) {
    case 'Z':
        if (control && UndoCount() > 0)
            UndoOnce();
        break;
    case VK_LEFT:
    case VK_RIGHT:
    case VK_UP:
    case VK_DOWN: {
        const int sign = key == VK_LEFT || key == VK_UP ? -1 : 1;
        const bool horizontal = key == VK_LEFT || key == VK_RIGHT;
        // With no element selected, a function key that F1 ... made current
        // passes on to its neighbour: the key bar at the keyboard alone.
        if (horizontal && model_->SelectionCount() == 0 && model_->GetCurrentKey() > 0) {
            SelectFunctionKeyByKey(model_->GetCurrentKey() + sign);
            break;
        }
        const TSize delta = horizontal ? TSize(sign * step.cx * factor, 0) : TSize(0, sign * step.cy * factor);
        // Control turns the arrow keys into a resize of the selection instead of a move.
        KeyMove(delta, control, horizontal);
        break;
    }
    case VK_BACK:
    case VK_DELETE:
        DeleteKey();
        break;
    case VK_TAB:
        model_->SelectNext();
        // The element now selected shows where it lies, as one clicked does.
        handle_ = kProgramMove;
        ShowSelectionPosition(TSize());
        break;
    case VK_RETURN:
        model_->ConfigureSelection();
        break;
    case VK_CLEAR:
        if (!IsTextPanel() && model_->CanTurnSelection())
            model_->TurnSelection();
        break;
    default:
        // F1 to F8 select function keys 1 to 8. Numbers above the panel's count are ignored by
        // SelectFunctionKeyByKey.
        if (key >= VK_F1 && key <= VK_F1 + 7)
            SelectFunctionKeyByKey(static_cast<int>(key - VK_F1) + 1);
        break;
    }
    // Hover runs again so the cursor reflects the changed selection and the Control state.
    HoverAtMouse(control ? MK_CONTROL : 0);
}

void DrawWindow::SelectFunctionKeyByKey(int n)
{
    // Numbers out of range are ignored, which also stops the arrow keys from stepping past the
    // first or last key.
    if (n < 1 || n > panel_.functionKeyCount)
        return;
    model_->SelectFunctionKey(n);
    // The editor's bars repaint to show the new current key.
    if (ActivePageEditor* editor = GetActivePageEditor())
        editor->InvalidateBars();
}

void DrawWindow::KeyMove(const TSize& delta, bool resize, bool horizontal)
{
    if (model_->SelectionCount() == 0)
        return;
    if (resize) {
        // A resize drags the right edge for Left and Right, and the top edge for Up and Down.
        handle_ = horizontal ? TUIHandle::Right : TUIHandle::Top;
        ApplyDrag(handle_, delta);
        ShowSelectionPosition(TSize());
        return;
    }
    const TRect moved = model_->SelectionRect().Offset(delta.cx, delta.cy);
    // A move that would leave the screen on any side is dropped whole, not clamped. For example,
    // with left at 0, a step to the left does nothing.
    if (moved.left < 0 || moved.top < 0 || moved.right > screen_.cx * kPixel || moved.bottom > screen_.cy * kPixel)
        return;
    handle_ = kProgramMove;
    ApplyDrag(handle_, delta);
    ShowSelectionPosition(TSize());
}

void DrawWindow::DeleteKey()
{
    LinesElem* lines = SingleSelectedLines();
    // Without a selected node, Delete removes the selected elements instead.
    if (!lines || lines->GetSelectedNode() < 0) {
        DeleteSelected();
        return;
    }
    PushNodeSnapshot(*lines);
    InvalidateLogicalRect(lines->GetRepaintRect());
    // Three rects are invalidated: the element's before the edit, the one DeleteNode returns, and
    // the element's after the edit.
    InvalidateLogicalRect(lines->DeleteNode());
    InvalidateLogicalRect(lines->GetRepaintRect());
    model_->SetModified();
}

// --- Animation --------------------------------------------------------------------

void DrawWindow::EvTimer(UINT id)
{
    // Ticks while the button is down are skipped, so the model does not animate during a drag.
    if (id == kAnimationTimer && animating_ && !buttonDown_)
        model_->AnimateStep();
}
