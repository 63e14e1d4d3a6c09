#include "plintvlr/dataelements/message_elem.h"

#include "plintvlr/elements/element_kind.h"

std::unique_ptr<SizeRect> MessageElem::Clone() const
{
    return std::make_unique<MessageElem>(*this);
}

void RegisterMessageElemKind()
{
    ElementKind kind;
    kind.name = "message display";
    kind.type = typeid(MessageElem);
    kind.recordTypes = {MessageElem::kRecordType};
    kind.read = [](const ElementReadContext&) { return std::make_unique<MessageElem>(); };
    kind.tools = {{MessageElem::kTool, "message", ToolPanels::Graphic,
                   [](const ElementPlacement& p) { return std::make_unique<MessageElem>(p.a, p.b); }}};
    // Not offered until the element's property sheet exists.
    kind.tools[0].withheld = true;
    kind.typeNames = {"square"};
    kind.hasStoredPlace = kept_record::HasStoredPlace;
    // Where the graphics tool bar shows the button (graph_tool_bar.cpp).
    kind.tools[0].barGroup = 1;
    kind.tools[0].barPlace = 50;
    RegisterElementKind(std::move(kind));
}
