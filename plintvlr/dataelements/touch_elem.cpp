#include "plintvlr/dataelements/touch_elem.h"

#include "plintvlr/elements/element_kind.h"
#include "plintvlr/elements/packed_point.h"
#include "plintvlr/elements/panel_queries.h"

namespace {

constexpr int kUnits = kUnitsPerPixel;
// Monochrome touch rows are 16 pixels high and start half a row down.
constexpr int kTouchRow = 16 * kUnits;

int SnapToTouchRow(int value)
{
    return value / kTouchRow * kTouchRow + kTouchRow / 2;
}

}  // namespace

TouchElem::TouchElem() = default;

TouchElem::TouchElem(const TRect& rect) : KeptRecordElem(rect.TopLeft(), rect.BottomRight()) {}

TSize TouchElem::GetMinSize() const
{
    const TSize cell = GetTouchCellSize();
    if (cell.cx <= 1 && cell.cy <= 1)
        return SizeRect::GetMinSize();
    return {cell.cx * kUnits, cell.cy * kUnits};
}

std::unique_ptr<SizeRect> TouchElem::Clone() const
{
    return std::make_unique<TouchElem>(*this);
}

std::string TouchElem::GetTypeName() const
{
    return "obj_tch";
}

bool TouchElem::MeasureTouch(RecordReader& in, std::size_t& operationOffset)
{
    const std::uint8_t* start = in.Position();
    // Code, flash style, colour, border width, two points.
    if (!in.Skip(2) || !kept_record::SkipColorSpec(in) || !in.Skip(2 + 3 + 3))
        return false;
    operationOffset = static_cast<std::size_t>(in.Position() - start);
    return kept_record::SkipOperation(in);
}

std::size_t TouchElem::MeasureRecord(RecordReader in) const
{
    const RecordReader start = in;
    std::size_t operation = 0;
    MeasureTouch(in, operation);
    return kept_record::Consumed(start, in);
}

void TouchElem::TakeTouchRecord(const std::uint8_t* record, std::size_t length)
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
    TRect r;
    if (IsColorPanel()) {
        const int h = GetScreenSize().cy;
        r.left = x1 * kUnits;
        r.bottom = (h - y1 + 1) * kUnits;
        r.right = r.left + (x2 - x1 + 1) * kUnits;
        r.top = r.bottom - (y2 - y1 + 1) * kUnits;
    } else {
        r.left = x1 * kUnits;
        r.bottom = SnapToTouchRow((y1 + 1) * kUnits);
        r.right = (x2 + 1) * kUnits;
        r.top = SnapToTouchRow(y2 * kUnits);
    }
    SetRect(r.Normalized());
}

void TouchElem::TakeFromRecord()
{
    TakeTouchRecord(GetKeptRecord().data(), GetKeptRecord().size());
}

void RegisterTouchElemKind()
{
    ElementKind kind;
    kind.name = "touch region";
    kind.type = typeid(TouchElem);
    kind.codes = {TouchElem::kCode};
    kind.read = [](const ElementReadContext&) { return std::make_unique<TouchElem>(); };
    kind.tools = {{TouchElem::kTool, "touch", ToolPanels::Touch,
                   [](const ElementPlacement& p) { return std::make_unique<TouchElem>(TRect(p.a, p.b)); }}};
    // Not offered until the element's property sheet exists.
    kind.tools[0].withheld = true;
    kind.typeNames = {"obj_tch"};
    kind.onTouchCells = true;
    kind.hasStoredPlace = kept_record::HasStoredPlace;
    // Where the graphics tool bar shows the button (graph_tool_bar.cpp).
    kind.tools[0].barGroup = 3;
    kind.tools[0].barPlace = 180;
    RegisterElementKind(std::move(kind));
}
