// The half of the editing model that changes the selection as a whole and
// keeps the undo stack: delete, drags and align moves, group and ungroup,
// undo, the font of the selection, and copy and paste of elements.
//
// A snapshot holds copies of the elements an operation touched, as they
// were; undo takes the current versions of those elements (found by id) off
// the page and puts the copies back on top. Paste, the font change and the
// cut of a function key store no snapshot.

#include "plintvlr/pageedit/size_rect_manager.h"

#include "plintvlr/base/app.h"
#include "plintvlr/base/shell_string_ids.h"
#include "plintvlr/base/str.h"
#include "plintvlr/elements/element_kind.h"
#include "plintvlr/elements/element_roles.h"
#include "plintvlr/dataelements/touch_grid.h"
#include "plintvlr/db/adatabase.h"
#include "plintvlr/db/bitmap_paster.h"
#include "plintvlr/db/panel_screen.h"
#include "plintvlr/db/qs_globals.h"
#include "plintvlr/elements/active_page_editor.h"
#include "plintvlr/elements/bitmap_elem.h"
#include "plintvlr/elements/combo_elem.h"
#include "plintvlr/pageedit/pageedit_string_ids.h"
#include "plintvlr/pageedit/selection_string_ids.h"

#include <algorithm>

namespace {

bool IsMove(int handle)
{
    return handle == kDragMove || handle == kProgramMove;
}

// The offset as the element's drag rounds it to the element's step. The
// selection shares one offset: once an element has rounded it, the elements
// after it move by the rounded value, so they keep their places to it.
TSize RoundedOffset(const SizeRect& element, int handle, const TSize& offset)
{
    const TSize step = IsMove(handle) ? element.GetMoveStep(handle == kDragMove) : element.GetSizeStep(true);
    return step == TSize(kUnitsPerPixel, kUnitsPerPixel) ? offset : SnapOffset(offset, step);
}

void Tell(const char* text, const char* caption, UINT flags)
{
    TApp::MessageBox(nullptr, GetMainWindowHandle(), text, caption, flags);
}

}  // namespace

// --- Undo stack -------------------------------------------------------------

void SizeRectManager::PushUndo(std::unique_ptr<SizeRectArray> snapshot)
{
    if (!snapshot)
        return;
    for (const auto& element : *snapshot)
        element->SetRecipeInUse(false);
    undo_.Push(std::move(snapshot));
}

// --- Delete, drags and align moves ------------------------------------------

void SizeRectManager::DeleteSelection()
{
    auto snapshot = std::make_unique<SizeRectArray>();
    if (SelectionCount() == 0) {
        SizeRect* key = CurrentFunctionKey();
        if (!key)
            return;
        modified_ = true;
        const int number = AsFunctionKey(key)->GetKeyNumber();
        AddClone(*key, *snapshot);
        PushUndo(std::move(snapshot));
        elements_.Destroy(elements_.Find(key));
        if (ownerIsCanvas_)
            RefreshFunctionKeyBar(number);
        return;
    }
    modified_ = true;
    TakeOutSelection(*snapshot);
    TRect area;
    for (const auto& element : *snapshot)
        area |= element->GetRepaintRect();
    PushUndo(std::move(snapshot));
    Invalidate(area);
}

bool SizeRectManager::MoveWouldOverlapTouch(const SizeRect& element, int handle, const TSize& offset) const
{
    if (element.IsTouchRegion())
        return TouchRegionWouldOverlap(element, handle, offset);
    const auto* group = dynamic_cast<const ComboElem*>(&element);
    return group && GroupWouldOverlapTouch(*group, handle, offset);
}

void SizeRectManager::StoreBeforeMove(const SizeRect& element, SizeRectArray& snapshot) const
{
    std::unique_ptr<SizeRect> copy = element.Clone();
    if (!copy)
        return;
    // While the preview runs the element stands displaced; undo puts back
    // where it rests.
    if (ownerIsCanvas_ && IsPageAnimating())
        copy->StopAnimation();
    snapshot.Add(std::move(copy));
}

void SizeRectManager::PutCornerOnPageGrid(SizeRect& element, int handle)
{
    const TPoint corner(element.left, element.bottom);
    TPoint snapped = corner;
    SnapToPageGrid(snapped);
    if (snapped != corner)
        element.SnapToGrid(handle, TSize(snapped.x - corner.x, snapped.y - corner.y));
}

void SizeRectManager::MoveSelection(int handle, const TSize& offset)
{
    if (offset == TSize() || !ownerIsCanvas_)
        return;
    TSize shared = offset;
    auto snapshot = std::make_unique<SizeRectArray>();
    for (const auto& element : elements_) {
        if (!element->IsSelected() || MoveWouldOverlapTouch(*element, handle, shared))
            continue;
        StoreBeforeMove(*element, *snapshot);
        Invalidate(element->GetRepaintRect().Inflate(kUnitsPerPixel, kUnitsPerPixel));
        shared = RoundedOffset(*element, handle, shared);
        element->SnapToGrid(handle, shared);
        if (IsMove(handle))
            PutCornerOnPageGrid(*element, handle);
        Invalidate(element->GetRepaintRect());
    }
    if (!snapshot->IsEmpty())
        PushUndo(std::move(snapshot));
    modified_ = true;
}

void SizeRectManager::ApplyRectToSelection(const TRect& alignRect)
{
    auto snapshot = std::make_unique<SizeRectArray>();
    for (const auto& element : elements_) {
        if (!element->IsSelected())
            continue;
        const TSize offset = element->GetAlignOffset(alignRect);
        if (MoveWouldOverlapTouch(*element, kProgramMove, offset))
            continue;
        StoreBeforeMove(*element, *snapshot);
        Invalidate(element->GetRepaintRect().Inflate(kUnitsPerPixel, kUnitsPerPixel));
        Invalidate(element->SnapToGrid(kProgramMove, offset));
    }
    if (!snapshot->IsEmpty())
        PushUndo(std::move(snapshot));
    modified_ = true;
}

// --- Group and ungroup ------------------------------------------------------

void SizeRectManager::UngroupSelection()
{
    SizeRectArray groups;
    TakeOutSelection(groups, true);
    if (groups.IsEmpty())
        return;
    auto snapshot = std::make_unique<SizeRectArray>();
    for (const auto& group : groups)
        AddClone(*group, *snapshot);
    PushUndo(std::move(snapshot));
    // The groups go; their members themselves come onto the top of the
    // page, in member order, selected.
    TRect area;
    for (const auto& element : groups) {
        area |= element->GetRepaintRect();
        SizeRectArray& members = static_cast<ComboElem&>(*element).GetMembers();
        while (!members.IsEmpty()) {
            members[0]->Select(true);
            members.MoveTo(0, elements_);
        }
    }
    Invalidate(area);
    modified_ = true;
}

void SizeRectManager::GroupSelection()
{
    // A group never holds a group made in the editor: selected groups are
    // dissolved first (their own snapshot), and their members join.
    UngroupSelection();
    SizeRectArray taken;
    TakeOutSelection(taken);
    if (taken.IsEmpty())
        return;
    auto snapshot = std::make_unique<SizeRectArray>();
    for (const auto& element : taken)
        AddClone(*element, *snapshot);
    PushUndo(std::move(snapshot));
    auto group = std::make_unique<ComboElem>(taken);
    group->Select(true);
    AddElement(std::move(group));
}

// --- Undo -------------------------------------------------------------------

void SizeRectManager::Undo()
{
    std::unique_ptr<SizeRectArray> snapshot = undo_.Pop();
    if (!snapshot)
        return;
    for (const auto& element : *snapshot)
        element->SetRecipeInUse(true);
    DeselectAll();
    for (const auto& element : *snapshot) {
        SelectById(element->GetId());
        if (const auto* group = dynamic_cast<const ComboElem*>(element.get())) {
            for (const auto& member : group->GetMembers())
                SelectById(member->GetId());
        }
    }
    // The current versions of what the snapshot touched leave the page; they
    // give up their recipe use, so the use counts stay true.
    SizeRectArray replaced;
    TakeOutSelection(replaced);
    for (const auto& element : replaced)
        element->SetRecipeInUse(false);

    const FunctionKeyElement* key = AsFunctionKey(snapshot->At(0));
    const int keyNumber = key ? key->GetKeyNumber() : 0;
    InsertElements(*snapshot, false);
    if (key && ownerIsCanvas_)
        RefreshFunctionKeyBar(keyNumber);
    modified_ = true;
}

void SizeRectManager::SelectById(std::int32_t id)
{
    for (const auto& element : elements_) {
        const auto* group = dynamic_cast<const ComboElem*>(element.get());
        const bool matches =
            element->GetId() == id || (group && !group->GetMembers().IsEmpty() && group->GetMembers()[0]->GetId() == id);
        if (!matches)
            continue;
        // Undo must find an element locked since the snapshot was taken, or
        // the element would stay beside its restored copy.
        const bool locked = !element->IsSelectable();
        element->SetSelectable(true);
        Invalidate(element->Select(true));
        element->SetSelectable(!locked);
        return;
    }
}

// --- Font, copy and paste ---------------------------------------------------

void SizeRectManager::SetFontOfSelection(int fontNumber)
{
    if (!ownerIsCanvas_)
        return;
    bool accepted = false;
    for (const auto& element : elements_) {
        if (!element->IsSelected())
            continue;
        const TRect before = element->GetRepaintRect();
        if (element->SetFont(fontNumber)) {
            Invalidate(before);
            accepted = true;
        }
    }
    if (accepted) {
        DeselectAll();
        modified_ = true;
    }
}

void SizeRectManager::CopySelectionTo(SizeRectArray& target, BitmapPaster& bitmaps) const
{
    for (const auto& element : elements_) {
        if (!element->IsSelected())
            continue;
        std::unique_ptr<SizeRect> copy = element->Clone();
        if (!copy)
            continue;
        copy->SetRecipeInUse(false);
        target.Add(std::move(copy));
        if (const auto* bitmap = dynamic_cast<const BitmapElem*>(element.get()))
            bitmap->CopyBitmapsTo(bitmaps);
    }
}

bool SizeRectManager::FitPastedTouchRegion(SizeRect& region) const
{
    if (!ownerIsCanvas_)
        return true;
    if (const TouchGrid* grid = GetPageTouchGrid()) {
        TRect cells = grid->SnapRect(region);
        // A region smaller than a cell takes the cell it stands in.
        if (cells.IsEmpty())
            cells = grid->CellAt(TPoint((region.left + region.right) / 2, (region.top + region.bottom) / 2));
        if (cells.IsEmpty())
            return false;
        static_cast<TRect&>(region) = cells;
        // Applied as a drag of nothing: an element that sizes itself (a
        // button, in whole units of its style) settles on the cells where
        // its record will give it back.
        region.SnapToGrid(kProgramMove, TSize());
        return true;
    }
    const ElementKind* kind = FindKindOf(region);
    if (kind && kind->pastableWithoutCells && !kind->pastableWithoutCells(region))
        return false;
    if (kind && kind->pasteGrowsToMinSize) {
        const TSize least = region.GetMinSize();
        TRect grown = region;
        grown.right = std::max(grown.right, grown.left + least.cx);
        grown.bottom = std::max(grown.bottom, grown.top + least.cy);
        if (grown != region.GetRect()) {
            static_cast<TRect&>(region) = grown;
            region.KeepOnScreen();
        }
    }
    return true;
}

void SizeRectManager::PlaceApartFromItsLikes(SizeRect& copy, const SizeRectArray& pasted) const
{
    // Touch regions cannot overlap at all (paste refuses them) and a key has
    // no place on the page.
    if (copy.IsTouchRegion() || AsFunctionKey(&copy))
        return;
    const auto hidden = [&] {
        const auto coincides = [&](const std::unique_ptr<SizeRect>& other) {
            return other->GetRect() == copy.GetRect() && other->GetTypeName() == copy.GetTypeName();
        };
        return std::any_of(elements_.begin(), elements_.end(), coincides) ||
               std::any_of(pasted.begin(), pasted.end(), coincides);
    };
    // Down and to the right, as far as copies are stacked there; at the
    // screen's edge up and to the left instead. The step is whole units of
    // the page's grid, so that a copy stays on it (on a text page, the
    // character cells).
    constexpr int kLeastStep = 10 * kUnitsPerPixel;
    constexpr int kMostSteps = 50;
    const TSize unit = PageGridStep();
    const TSize step((kLeastStep + unit.cx - 1) / unit.cx * unit.cx, (kLeastStep + unit.cy - 1) / unit.cy * unit.cy);
    const TRect start = copy.GetRect();
    for (const int sign : {1, -1}) {
        for (int i = 0; i < kMostSteps && hidden(); ++i) {
            const TRect before = copy.GetRect();
            copy.SnapToGrid(kProgramMove, RoundedOffset(copy, kProgramMove, TSize(sign * step.cx, sign * step.cy)));
            copy.KeepOnScreen();
            PutCornerOnPageGrid(copy, kProgramMove);
            if (copy.GetRect() == before)
                break;
        }
        if (!hidden())
            return;
        copy.SnapToGrid(kProgramMove, TSize(start.left - copy.left, start.top - copy.top));
    }
}

bool SizeRectManager::PlaceOnFreeCells(SizeRect& copy, const SizeRectArray& pasted) const
{
    const auto covers = [](const TRect& a, const TRect& b) {
        return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
    };
    const auto isFree = [&](const TRect& place) {
        const auto taken = [&](const std::unique_ptr<SizeRect>& other) {
            return !AsFunctionKey(other.get()) && covers(other->GetRect(), place);
        };
        return std::none_of(elements_.begin(), elements_.end(), taken) &&
               std::none_of(pasted.begin(), pasted.end(), taken);
    };
    const TRect start = copy.GetRect();
    if (isFree(start))
        return true;
    // Every place a whole number of cells away that keeps the copy on the
    // screen, in reading order from the one after its own round to it.
    const TSize cell = PageGridStep();
    const TSize screen(GetScreenSize().cx * kUnitsPerPixel, GetScreenSize().cy * kUnitsPerPixel);
    const int margin = copy.GetVerticalMargin();
    const int firstX = -(start.left / cell.cx) * cell.cx;
    const int lastX = (screen.cx - start.right) / cell.cx * cell.cx;
    const int firstY = -((start.top - margin) / cell.cy) * cell.cy;
    const int lastY = (screen.cy - margin - start.bottom) / cell.cy * cell.cy;
    std::vector<TSize> offsets;
    for (int dy = firstY; dy <= lastY; dy += cell.cy)
        for (int dx = firstX; dx <= lastX; dx += cell.cx)
            offsets.emplace_back(dx, dy);
    const auto own = std::find(offsets.begin(), offsets.end(), TSize());
    if (own == offsets.end())
        return false;
    const auto from = static_cast<std::size_t>(own - offsets.begin());
    for (std::size_t n = 1; n < offsets.size(); ++n) {
        const TSize offset = offsets[(from + n) % offsets.size()];
        if (!isFree(start.Offset(offset.cx, offset.cy)))
            continue;
        copy.SnapToGrid(kProgramMove, offset);
        PutCornerOnPageGrid(copy, kProgramMove);
        if (isFree(copy.GetRect()))
            return true;
        copy.SnapToGrid(kProgramMove, TSize(start.left - copy.left, start.top - copy.top));
    }
    return false;
}

void SizeRectManager::Paste(const SizeRectArray& clipboard, const BitmapPaster& bitmaps)
{
    if (clipboard.IsEmpty())
        return;
    const adatabase& db = _QSglobals.GetDatabase();
    const std::string project = ClipboardProjectName(db.GetName());
    const bool otherProject = !bitmaps.GetText().empty() && bitmaps.GetText() != project;
    SizeRectArray pasted;
    bool keyPasted = false;
    bool toldPickKey = false;
    // A text page's cells hold one character each: a copy never covers another element there.
    const ActivePageEditor* editor = GetActivePageEditor();
    const bool onTextPage = ownerIsCanvas_ && editor && editor->GetPanelModel().IsTextPanel();
    bool toldNoRoom = false;
    for (const auto& source : clipboard) {
        if (!source->IsAllowedOnPanel())
            continue;
        std::unique_ptr<SizeRect> copy = source->Duplicate();
        if (!copy)
            continue;
        if (copy->IsTouchRegion() && !FitPastedTouchRegion(*copy))
            continue;
        const auto* group = dynamic_cast<const ComboElem*>(copy.get());
        if ((copy->IsTouchRegion() && OverlapsTouchRegion(*copy)) ||
            (group && GroupWouldOverlapTouch(*group, kDragMove, TSize()))) {
            Tell(Str(kStrTouchPasteOverlap), Str(kStrTouchPasteCaption), MB_OK);
            continue;
        }
        if (FunctionKeyElement* key = AsFunctionKey(copy.get())) {
            // A key goes onto the key picked in the key bar; with none picked
            // it would be stored as key 0, which no panel has.
            if (currentKey_ == 0) {
                if (!toldPickKey)
                    Tell(Str(kStrPickKeyBeforePaste), Str(kStrApplicationMessage), MB_OK | MB_ICONINFORMATION);
                toldPickKey = true;
                continue;
            }
            if (FindFunctionKeyIn(pasted, currentKey_))
                continue;
            if (SizeRect* existing = FindFunctionKey(currentKey_)) {
                const int answer = TApp::MessageBox(nullptr, GetMainWindowHandle(), Str(kStrRemoveCurrentKey),
                                                    Str(kStrApplicationMessage), MB_YESNO | MB_ICONQUESTION);
                if (answer != IDYES)
                    continue;
                elements_.Destroy(elements_.Find(existing));
            }
            key->SetKeyNumber(currentKey_);
            keyPasted = true;
        }
        if (auto* bitmap = dynamic_cast<BitmapElem*>(copy.get()); bitmap && otherProject) {
            bitmap->PasteBitmapsFrom(bitmaps);
            Invalidate(bitmap->UpdateImage(bitmap->GetAnimationStep()));
        }
        // A copy of an element that lay off this page's grid (another page's
        // grid, a text page's cells) comes onto it; touch regions keep the
        // touch cells they were fitted to.
        if (!copy->IsTouchRegion() && !AsFunctionKey(copy.get()))
            PutCornerOnPageGrid(*copy, kProgramMove);
        if (!onTextPage) {
            PlaceApartFromItsLikes(*copy, pasted);
        } else if (!AsFunctionKey(copy.get()) && !PlaceOnFreeCells(*copy, pasted)) {
            if (!toldNoRoom)
                Tell(Str(kStrNoFreeCellsForPaste), Str(kStrApplicationMessage), MB_OK | MB_ICONEXCLAMATION);
            toldNoRoom = true;
            continue;
        }
        copy->SetRecipeInUse(true);
        pasted.Add(std::move(copy));
    }
    DeselectAll();
    const ElementKind* leftOutKind = nullptr;
    const int leftOut = InsertElements(pasted, true, &leftOutKind);
    modified_ = true;
    if (leftOut > 0 && leftOutKind)
        Tell(Str(leftOutKind->noFreeNumber.text), Str(leftOutKind->noFreeNumber.caption), MB_OK | MB_ICONEXCLAMATION);
    if (keyPasted && ownerIsCanvas_)
        RefreshFunctionKeyBar(currentKey_);
}

std::string SizeRectManager::ClipboardProjectName(const std::string& name)
{
    return name.substr(0, kClipboardProjectNameLength);
}
