#include "plintvlr/dataelements/drive_out_elem.h"

#include "plintvlr/base/shell_string_ids.h"
#include "plintvlr/dataelements/dataelements_string_ids.h"
#include "plintvlr/elements/element_kind.h"
#include "plintvlr/elements/packed_point.h"
#include "plintvlr/elements/panel_queries.h"

#include <algorithm>
#include <cstdio>

namespace {

constexpr int kUnits = kUnitsPerPixel;
// Bit 6 of a drive-out's code: both size multipliers are 1 and their byte is left out.
constexpr std::uint8_t kUnitSizeFlag = 0x40;
constexpr std::uint8_t kVerticalText = 0x20;

}  // namespace

DriveOutElem::DriveOutElem()
{
    SetNumber(0);
}

DriveOutElem::DriveOutElem(int number, const TPoint& a, const TPoint& b) : KeptRecordElem(a, b)
{
    SetNumber(number);
}

std::unique_ptr<SizeRect> DriveOutElem::Clone() const
{
    return std::make_unique<DriveOutElem>(*this);
}

std::string DriveOutElem::GetTypeName() const
{
    return "obj_drv";
}

void DriveOutElem::SetNumber(int number)
{
    number_ = static_cast<std::uint16_t>(number);
    char text[16];
    std::snprintf(text, sizeof text, "%.2i", number);
    text_ = text;
}

std::uint16_t DriveOutElem::GetTag() const
{
    const std::vector<std::uint8_t>& record = GetKeptRecord();
    if (record.size() < 2)
        return point_;
    return static_cast<std::uint16_t>(record[record.size() - 2] | record[record.size() - 1] << 8);
}

void DriveOutElem::SetTag(std::uint16_t tag)
{
    std::vector<std::uint8_t>& record = MutableRecord();
    if (record.size() < 2) {
        point_ = tag;
        return;
    }
    const int kind = tag >> 14;
    const std::uint16_t word = kind == 0 || kind == 2
                                   ? tag
                                   : static_cast<std::uint16_t>((GetTag() & 0xC000) | (tag & 0x3FFF));
    record[record.size() - 2] = static_cast<std::uint8_t>(word & 0xFF);
    record[record.size() - 1] = static_cast<std::uint8_t>(word >> 8);
}

std::size_t DriveOutElem::MeasureRecord(RecordReader in) const
{
    const RecordReader start = in;
    std::uint8_t code = 0;
    if (in.ReadByte(code) && ((code & kUnitSizeFlag) || in.Skip(1)) && in.Skip(1) &&
        kept_record::SkipColorSpec(in))
        in.Skip(3 + 2);
    return kept_record::Consumed(start, in);
}

void DriveOutElem::TakeFromRecord()
{
    const std::vector<std::uint8_t>& record = GetKeptRecord();
    RecordReader in(record.data(), record.size());
    std::uint8_t code = 0;
    std::uint8_t multipliers = 0x11;
    std::uint8_t orientation = 0;
    int x = 0;
    int y = 0;
    if (!in.ReadByte(code) || (!(code & kUnitSizeFlag) && !in.ReadByte(multipliers)) || !in.ReadByte(orientation) ||
        !kept_record::SkipColorSpec(in) || !UnpackPoint(x, y, in))
        return;
    // The two digits in the panel's own font, enlarged by the multipliers.
    const TSize cell = GetFontSize(0);
    const int across = 2 * cell.cx * std::max(multipliers >> 4, 1) * kUnits;
    const int up = cell.cy * std::max(multipliers & 0x0F, 1) * kUnits;
    const int bottom = (GetScreenSize().cy - y) * kUnits;
    if (orientation & kVerticalText)
        SetRect({x * kUnits - up, bottom - across, x * kUnits, bottom});
    else
        SetRect({x * kUnits, bottom - up, x * kUnits + across, bottom});
}

void RegisterDriveOutElemKind()
{
    ElementKind kind;
    kind.name = "drive-out";
    kind.type = typeid(DriveOutElem);
    kind.codes = {DriveOutElem::kCode};
    kind.read = [](const ElementReadContext&) { return std::make_unique<DriveOutElem>(); };
    kind.tools = {{DriveOutElem::kTool, "drive", ToolPanels::Graphic, [](const ElementPlacement& p) {
                       return std::make_unique<DriveOutElem>(p.number, p.a, p.b);
                   }}};
    // Not offered until the element's property sheet exists.
    kind.tools[0].withheld = true;
    kind.typeNames = {"obj_drv"};
    kind.maxNumber = DriveOutElem::kMaxNumber;
    kind.noFreeNumber = {kStrNoMoreDriveOuts, kStrApplicationMessage, 0};
    kind.mainTagIsWriteAddress = true;
    kind.hasStoredPlace = kept_record::HasStoredPlace;
    RegisterElementKind(std::move(kind));
}
