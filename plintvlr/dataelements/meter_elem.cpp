#include "plintvlr/dataelements/meter_elem.h"

#include "plintvlr/elements/element_kind.h"

std::unique_ptr<SizeRect> MeterElem::Clone() const
{
    return std::make_unique<MeterElem>(*this);
}

void RegisterMeterElemKind()
{
    ElementKind kind;
    kind.name = "meter";
    kind.type = typeid(MeterElem);
    kind.recordTypes = {MeterElem::kRecordType};
    kind.read = [](const ElementReadContext&) { return std::make_unique<MeterElem>(); };
    kind.tools = {{MeterElem::kTool, "meter", ToolPanels::Bitmap,
                   [](const ElementPlacement& p) { return std::make_unique<MeterElem>(p.a, p.b); }}};
    // Not offered until the element's property sheet exists.
    kind.tools[0].withheld = true;
    kind.typeNames = {"square"};
    kind.hasStoredPlace = kept_record::HasStoredPlace;
    // Where the graphics tool bar shows the button (graph_tool_bar.cpp).
    kind.tools[0].barGroup = 2;
    kind.tools[0].barPlace = 160;
    RegisterElementKind(std::move(kind));
}
