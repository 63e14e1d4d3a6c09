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
    kind.typeNames = {"square"};
    kind.hasStoredPlace = kept_record::HasStoredPlace;
    RegisterElementKind(std::move(kind));
}
