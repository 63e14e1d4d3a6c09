#include "plintvlr/dataelements/button_elem.h"

#include "plintvlr/dataelements/touch_elem.h"
#include "plintvlr/db/field_record.h"
#include "plintvlr/elements/element_kind.h"
#include "plintvlr/elements/packed_point.h"
#include "plintvlr/elements/panel_queries.h"

namespace {

// Most bytes a push button's wrapped touch-region record is read with.
constexpr std::uint16_t kButtonTouchLimit = 3500;
constexpr int kUnits = kUnitsPerPixel;

// Steps over a touch-region record; the offset of its stored operation.
bool MeasureTouch(RecordReader& in, std::size_t& operationOffset)
{
    const std::uint8_t* start = in.Position();
    // Code, flash style, colour, border width, two points.
    if (!in.Skip(2) || !kept_record::SkipColorSpec(in) || !in.Skip(2 + 3 + 3))
        return false;
    operationOffset = static_cast<std::size_t>(in.Position() - start);
    return kept_record::SkipOperation(in);
}

}  // namespace

TSize ButtonElem::GetMinSize() const
{
    const TSize cell = GetTouchCellSize();
    if (cell.cx <= 1 && cell.cy <= 1)
        return SizeRect::GetMinSize();
    return {cell.cx * kUnits, cell.cy * kUnits};
}

void ButtonElem::TakeTouchRecord(const std::uint8_t* record, std::size_t length)
{
    RecordReader in(record, length);
    std::size_t operation = 0;
    if (!MeasureTouch(in, operation))
        return;
    SetRecipeGroup(kept_record::RecipeGroupAt(std::vector<std::uint8_t>(record, record + length),
                                              static_cast<int>(operation)));
    RecordReader points(record + operation - 6, 6);
    int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    if (!UnpackPoint(x1, y1, points) || !UnpackPoint(x2, y2, points))
        return;
    SetRect(TouchRegionRect(x1, y1, x2, y2));
}

std::unique_ptr<SizeRect> ButtonElem::Clone() const
{
    return std::make_unique<ButtonElem>(*this);
}

std::string ButtonElem::GetTypeName() const
{
    return "obj_btn";
}

std::size_t ButtonElem::MeasureRecord(RecordReader in) const
{
    return kept_record::FieldRecordLength(in);
}

void ButtonElem::TakeFromRecord()
{
    std::vector<std::uint8_t> touch(kButtonTouchLimit);
    FieldRecordCursor cursor;
    FieldRecordBeginRead(cursor, GetKeptRecord().data(), GetKeptRecord().size(), 0);
    FieldRecordGetBytes(cursor, 1, touch.data(), kButtonTouchLimit);
    FieldRecordEnd(cursor);
    TakeTouchRecord(touch.data(), touch.size());
}

void RegisterButtonElemKind()
{
    ElementKind kind;
    kind.name = "push button";
    kind.type = typeid(ButtonElem);
    kind.recordTypes = {ButtonElem::kRecordType};
    kind.read = [](const ElementReadContext&) { return std::make_unique<ButtonElem>(); };
    kind.tools = {{ButtonElem::kTool, "button", ToolPanels::Touch,
                   [](const ElementPlacement& p) { return std::make_unique<ButtonElem>(TRect(p.a, p.b)); }}};
    // Not offered until the element's property sheet exists.
    kind.tools[0].withheld = true;
    kind.typeNames = {"obj_btn"};
    kind.onTouchCells = true;
    kind.pasteGrowsToMinSize = true;
    kind.hasStoredPlace = kept_record::HasStoredPlace;
    // Where the graphics tool bar shows the button (graph_tool_bar.cpp).
    kind.tools[0].barGroup = 3;
    kind.tools[0].barPlace = 190;
    RegisterElementKind(std::move(kind));
}
