// Placing a new element with the current drawing tool: the element is built
// from the two snapped corners of the click or drag, selected, given the
// page colour on colour panels, added to the page and opened in its editor.
// Every tool is an element kind's: the kind's description gives the
// element's maker and the rules checked before anything is built.

#include "plintvlr/pageedit/ui/draw_window.h"

#include "plintvlr/base/app.h"
#include "plintvlr/base/str.h"
#include "plintvlr/dataelements/touch_grid.h"
#include "plintvlr/elements/active_page_editor.h"
#include "plintvlr/elements/element_kind.h"
#include "plintvlr/elements/lines_elem.h"
#include "plintvlr/elements/panel_queries.h"
#include "plintvlr/pageedit/size_rect_manager.h"
#include "plintvlr/pageedit/ui/canvas_string_ids.h"
#include "plintvlr/shell/frame_commands.h"
#include "platform/ui/mdi_client.h"
#include "platform/ui/message_bar.h"
#include "platform/ui/window_api.h"

TRect DrawWindow::TouchPlacementRect(const TPoint& a, const TPoint& b) const
{
    const TRect drag = TRect(a, b).Normalized();
    if (!touchGrid_)
        return drag;
    if (a == b)
        return touchGrid_->CellAt(a);
    return touchGrid_->SnapRect(drag);
}

void DrawWindow::PlaceElement(const TPoint& anchor, const TPoint& current)
{
    anchor_ = anchor;
    current_ = current;
    PlaceElement();
    if (tool_ != CM_ADDLINES)
        SetTool(CM_SELECTGRAPHICS);
}

void DrawWindow::PlaceElement()
{
    if (tool_ == CM_ADDLINES) {
        PlacePolyline();
        return;
    }
    // A word on the last drag goes with the next.
    SayWhyNothingPlaced({});
    const ElementTool* tool = nullptr;
    const ElementKind* kind = FindKindByTool(tool_, &tool);
    if (!kind || !tool->place)
        return;
    const auto refuse = [this](const ElementRefusal& refusal) {
        TApp::MessageBox(nullptr, GetHandle(), Str(refusal.text), Str(refusal.caption), MB_OK | refusal.icon);
    };
    ElementPlacement placement{anchor_, current_, 0};
    SnapToGrid(placement.a);
    SnapToGrid(placement.b);
    if (kind->maxPerPage > 0 && model_->CountOfKind(*kind) >= kind->maxPerPage) {
        refuse(kind->tooMany);
        return;
    }
    if (kind->onTouchCells) {
        const TRect rect = TouchPlacementRect(placement.a, placement.b);
        if (rect.IsEmpty()) {
            if (touchGrid_) {
                const TSize cell = touchGrid_->GetCellPixels();
                SayWhyNothingPlaced(FormatText(Str(kStrNoWholeTouchCell), cell.cx, cell.cy));
            }
            return;
        }
        if (model_->OverlapsTouchRegion(rect)) {
            SayWhyNothingPlaced(Str(kStrTouchCellsTaken));
            return;
        }
        placement.a = rect.TopLeft();
        placement.b = rect.BottomRight();
    }
    if (kind->maxNumber > 0) {
        placement.number = model_->FreeNumber(*kind);
        if (placement.number == 0) {
            refuse(kind->noFreeNumber);
            return;
        }
    }
    std::unique_ptr<SizeRect> element = tool->place(placement);
    if (!element)
        return;
    // An element may grow past its cells as it is made (a button takes whole
    // units of its style): it must still not cover another touch region.
    if (kind->onTouchCells && element->GetRect() != TRect(placement.a, placement.b) &&
        model_->OverlapsTouchRegion(element->GetRect())) {
        SayWhyNothingPlaced(Str(kStrTouchCellsTaken));
        return;
    }
    AddPlacedElement(std::move(element), true);
}

void DrawWindow::SayWhyNothingPlaced(const std::string& text)
{
    if (!nothingPlacedSaid_.empty())
        WithdrawFromStatusLine(nothingPlacedSaid_);
    nothingPlacedSaid_ = text;
    if (!text.empty())
        SayInStatusLine(text);
}

void DrawWindow::PlacePolyline()
{
    std::vector<TPoint> points;
    points.swap(polyline_);
    if (points.size() < 2) {
        Invalidate(true);
        return;
    }
    auto lines = std::make_unique<LinesElem>(points);
    InvalidateLogicalRect(lines->GetRepaintRect());
    AddPlacedElement(std::move(lines), true);
}

void DrawWindow::AddPlacedElement(std::unique_ptr<SizeRect> element, bool edit)
{
    element->Select(true);
    if (IsColorPanel())
        element->GetColors().SetBackground(background_);
    SizeRect* added = element.get();
    const bool modified = model_->IsModified();
    model_->AddElement(std::move(element));
    if (edit) {
        placedId_ = added->GetId();
        modifiedBeforePlacing_ = modified;
        const ActivePageEditor* editor = GetActivePageEditor();
        TWindow* client = editor ? editor->GetMDIClient() : nullptr;
        added->Edit(client ? client : this);
    }
    ShowSelectionPosition(TSize());
}

void DrawWindow::ElementEditorClosed(std::int32_t id, bool kept)
{
    if (placedId_ == kNonePlaced || id != placedId_)
        return;
    placedId_ = kNonePlaced;
    // The editor still holds the element while it closes: it leaves the page
    // once the editor has gone.
    if (!kept && IsWindow())
        ::PostMessage(GetHandle(), kDropPlacedMessage, static_cast<WPARAM>(static_cast<std::uint32_t>(id)), 0);
}

void DrawWindow::ElementEdited(std::unique_ptr<SizeRect> before)
{
    if (!before || before->GetId() == placedId_)
        return;
    auto snapshot = std::make_unique<SizeRectArray>();
    snapshot->Add(std::move(before));
    model_->PushUndo(std::move(snapshot));
}

LRESULT DrawWindow::EvDropPlaced(WPARAM wParam, LPARAM)
{
    const auto id = static_cast<std::int32_t>(static_cast<std::uint32_t>(wParam));
    SizeRectArray& elements = model_->GetElements();
    for (int i = 0; i < elements.Count(); ++i) {
        if (elements[i]->GetId() != id)
            continue;
        InvalidateLogicalRect(elements[i]->GetRepaintRect());
        // A placed element takes its recipe use, and gives it back going.
        elements[i]->SetRecipeInUse(false);
        elements.Destroy(i);
        model_->SetModified(modifiedBeforePlacing_);
        ShowSelectionPosition(TSize());
        break;
    }
    return 0;
}
