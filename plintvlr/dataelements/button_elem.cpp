#include "plintvlr/dataelements/button_elem.h"

#include "plintvlr/db/field_record.h"
#include "plintvlr/elements/element_kind.h"

namespace {

// Most bytes a push button's wrapped touch-region record is read with.
constexpr std::uint16_t kButtonTouchLimit = 3500;

}  // namespace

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
