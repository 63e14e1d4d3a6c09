#include "plintvlr/dataelements/trend_elem.h"

#include "plintvlr/base/shell_string_ids.h"
#include "plintvlr/dataelements/dataelements_string_ids.h"
#include "plintvlr/elements/element_kind.h"
#include "plintvlr/elements/packed_point.h"
#include "plintvlr/elements/panel_queries.h"

namespace {

constexpr int kUnits = kUnitsPerPixel;

}  // namespace

TrendElem::TrendElem() = default;

std::unique_ptr<SizeRect> TrendElem::Clone() const
{
    return std::make_unique<TrendElem>(*this);
}

bool TrendElem::IsAllowedOnPanel() const
{
    return kept_record::PanelShowsBitmaps();
}

std::string TrendElem::GetTypeName() const
{
    return "obj_trn";
}

std::size_t TrendElem::MeasureRecord(RecordReader in) const
{
    const RecordReader start = in;
    // Code, 0x80, colour, place, size, tag, frequency; colour panels add the
    // frame: a line-figure entry with its colour, points and end byte.
    if (in.Skip(2) && kept_record::SkipColorSpec(in) && in.Skip(3 + 3 + 2 + 2) && IsColorPanel() && in.Skip(2) &&
        kept_record::SkipColorSpec(in))
        in.Skip(19 + 1);
    return kept_record::Consumed(start, in);
}

void TrendElem::TakeFromRecord()
{
    const std::vector<std::uint8_t>& record = GetKeptRecord();
    RecordReader in(record.data(), record.size());
    int x = 0, y = 0, w = 0, h = 0;
    if (!in.Skip(2) || !kept_record::SkipColorSpec(in) || !UnpackPoint(x, y, in) || !UnpackXY(w, h, in))
        return;
    if (IsColorPanel())
        x -= w;
    const int bottom = (GetScreenSize().cy - (y - 1)) * kUnits;
    SetRect({x * kUnits, bottom - h * kUnits, (x + w) * kUnits, bottom});
}

void RegisterTrendElemKind()
{
    ElementKind kind;
    kind.name = "trend";
    kind.type = typeid(TrendElem);
    kind.codes = {TrendElem::kCode};
    kind.read = [](const ElementReadContext&) { return std::make_unique<TrendElem>(); };
    kind.tools = {{TrendElem::kTool, "trend", ToolPanels::Bitmap,
                   [](const ElementPlacement& p) { return std::make_unique<TrendElem>(p.a, p.b); }}};
    // Not offered until the element's property sheet exists.
    kind.tools[0].withheld = true;
    kind.typeNames = {"obj_trn"};
    kind.maxPerPage = TrendElem::kMaxPerPage;
    kind.tooMany = {kStrTrendLimit, kStrApplicationMessage, MB_ICONSTOP};
    kind.hasStoredPlace = kept_record::HasStoredPlace;
    // Where the graphics tool bar shows the button (graph_tool_bar.cpp).
    kind.tools[0].barGroup = 2;
    kind.tools[0].barPlace = 140;
    RegisterElementKind(std::move(kind));
}
