#include "plintvlr/dataelements/efkey_elem.h"

#include "plintvlr/db/qs_globals.h"
#include "plintvlr/db/quellstor.h"
#include "plintvlr/elements/element_kind.h"

#include <algorithm>

EFKeyElem::EFKeyElem(int keyNumber, bool keySet) : keySet_(keySet)
{
    SetKeyNumber(keyNumber);
}

TRect EFKeyElem::Select(bool)
{
    return {};
}

std::unique_ptr<SizeRect> EFKeyElem::Clone() const
{
    return std::make_unique<EFKeyElem>(*this);
}

void EFKeyElem::SetKeyNumber(int keyNumber)
{
    keyNumber_ = keyNumber;
    const int side = -(keyNumber + 1) * 100;
    SetRect({side, side, side, side});
}

bool EFKeyElem::HasRecipeOperation() const
{
    return kept_record::IsRecipeOperationAt(GetKeptRecord(), kOperationOffset);
}

std::string EFKeyElem::GetFunctionString() const
{
    const std::vector<std::uint8_t>& record = GetKeptRecord();
    if (record.size() <= kOperationOffset || HasRecipeOperation())
        return {};
    // A kept record holds its operation whole, up to the terminating zero.
    std::string text;
    for (std::size_t i = kOperationOffset; i < record.size() && record[i] != 0; ++i)
        text += static_cast<char>(record[i]);
    return text;
}

std::size_t EFKeyElem::MeasureRecord(RecordReader in) const
{
    const RecordReader start = in;
    if (in.Skip(kOperationOffset))
        kept_record::SkipOperation(in);
    return kept_record::Consumed(start, in);
}

void EFKeyElem::TakeFromRecord()
{
    const std::vector<std::uint8_t>& record = GetKeptRecord();
    const int labelLength = Quellstor(_QSglobals.GetDatabase().GetPanelType()).GetKeyLabelLength();
    std::string legend;
    for (int i = 0; i < std::min(kLegendLength, labelLength) && record[3 + i] != 0; ++i)
        legend += static_cast<char>(record[3 + i]);
    while (!legend.empty() && legend.back() == ' ')
        legend.pop_back();
    legend_ = legend;
    SetKeyNumber(record[2]);
    SetRecipeGroup(kept_record::RecipeGroupAt(record, kOperationOffset));
}

void RegisterEFKeyElemKind()
{
    ElementKind kind;
    kind.name = "function key";
    kind.type = typeid(EFKeyElem);
    kind.codes = {EFKeyElem::kCode};
    kind.read = [](const ElementReadContext& context) { return std::make_unique<EFKeyElem>(0, context.keySet); };
    kind.typeNames = {"square"};
    kind.functionKey = true;
    kind.hasStoredPlace = [](const SizeRect&) { return true; };
    RegisterElementKind(std::move(kind));
}
