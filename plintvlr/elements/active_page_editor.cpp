/*
 * Keeps the one process-wide page editor pointer and the free functions that forward to it. Each
 * function checks the pointer first and, when no editor is registered, does nothing or gives the
 * answer a program without an editor would.
 */
#include "plintvlr/elements/active_page_editor.h"

#include "plintvlr/elements/panel_queries.h"
#include "plintvlr/elements/record_writer.h"
#include "plintvlr/elements/size_rect.h"

#include <vector>

#include <algorithm>

namespace {
ActivePageEditor* g_editor = nullptr;
}

ActivePageEditor* GetActivePageEditor()
{
    return g_editor;
}

void SetActivePageEditor(ActivePageEditor* editor)
{
    g_editor = editor;
}

void InvalidatePageRect(const TRect& rect)
{
    if (g_editor && !rect.IsEmpty())
        g_editor->InvalidateLogicalRect(rect);
}

void ActivePageEditor::SnapToWholePixels(TPoint& point)
{
    // C++ division truncates toward zero, so a negative x moves right.
    point.x = point.x / kUnitsPerPixel * kUnitsPerPixel;
    // Rounded from the bottom edge, which lies on a whole pixel: the result
    // does not depend on the screen height. Floor division keeps points
    // above the top edge on whole pixels too.
    const int up = kUnitsPerPixel / 2 - point.y;
    // If kUnitsPerPixel were 10, y = 14 gives up = -9 and pixels = -1, so y becomes 10.
    const int pixels = up >= 0 ? up / kUnitsPerPixel : -((-up + kUnitsPerPixel - 1) / kUnitsPerPixel);
    point.y = -pixels * kUnitsPerPixel;
}

bool IsPageAnimating()
{
    return g_editor && g_editor->IsAnimating();
}

void SnapToPageGrid(TPoint& point)
{
    if (g_editor)
        g_editor->SnapToGraphicsGrid(point);
    else
        ActivePageEditor::SnapToWholePixels(point);
}

TSize PageGridStep()
{
    const TSize step = g_editor ? g_editor->GetGraphicsGridStep() : TSize(kUnitsPerPixel, kUnitsPerPixel);
    // Clamped so that no grid step is ever smaller than one pixel.
    return {std::max<int>(step.cx, kUnitsPerPixel), std::max<int>(step.cy, kUnitsPerPixel)};
}

const TouchGrid* GetPageTouchGrid()
{
    return g_editor ? g_editor->GetTouchGrid() : nullptr;
}

namespace {

std::vector<std::uint8_t> RecordOf(const SizeRect& element)
{
    std::vector<std::uint8_t> room(64 * 1024);
    RecordWriter out(room.data(), room.size());
    // A record that cannot be written comes back empty, so two failures compare equal.
    if (!element.WriteRecord(out))
        return {};
    const auto bytes = out.Bytes();
    return {bytes.begin(), bytes.end()};
}

}  // namespace

void ElementEditorClosed(const SizeRect& element, bool kept, const SizeRect* opened)
{
    if (!g_editor)
        return;
    // The element counts as changed when its written record or its rectangle differs from the
    // opened copy.
    if (kept && opened && (RecordOf(*opened) != RecordOf(element) || opened->GetRect() != element.GetRect())) {
        if (std::unique_ptr<SizeRect> before = opened->Clone())
            g_editor->ElementEdited(std::move(before));
    }
    g_editor->ElementEditorClosed(element.GetId(), kept);
}

void RefreshFunctionKeyBar(int key)
{
    if (!g_editor)
        return;
    g_editor->UpdateFunctionKeyLegend(key);
    g_editor->InvalidateBars();
}
