#include "plintvlr/dataelements/trend_record.h"

#include "plintvlr/elements/element_kind.h"

std::unique_ptr<SizeRect> TTrendRecord::Clone() const
{
    return std::make_unique<TTrendRecord>(*this);
}

bool TTrendRecord::IsAllowedOnPanel() const
{
    return kept_record::PanelShowsBitmaps();
}

std::string TTrendRecord::GetTypeName() const
{
    return "tltrndr";
}

void RegisterTrendRecordKind()
{
    ElementKind kind;
    kind.name = "trend recorder";
    kind.type = typeid(TTrendRecord);
    kind.recordTypes = {TTrendRecord::kRecordType};
    kind.read = [](const ElementReadContext&) { return std::make_unique<TTrendRecord>(); };
    kind.tools = {{TTrendRecord::kTool, "trndrcrd", ToolPanels::Bitmap,
                   [](const ElementPlacement& p) { return std::make_unique<TTrendRecord>(p.a, p.b); }}};
    // Not offered until the element's property sheet exists.
    kind.tools[0].withheld = true;
    kind.typeNames = {"tltrndr"};
    kind.hasStoredPlace = kept_record::HasStoredPlace;
    // Where the graphics tool bar shows the button (graph_tool_bar.cpp).
    kind.tools[0].barGroup = 2;
    kind.tools[0].barPlace = 150;
    RegisterElementKind(std::move(kind));
}
