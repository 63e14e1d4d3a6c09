/*
 * Keeps an element's page record as raw bytes and writes them back unchanged, with helpers that
 * move a reader past operation strings, colour specs and field records. ReadRecord measures the
 * record through MeasureRecord, copies the bytes, makes the element unselectable and then calls
 * TakeFromRecord. While a record is carried, SnapToGrid, ToggleOrientation, KeepOnScreen and
 * MoveBy leave the element in place and return an empty rectangle, and Duplicate returns nullptr.
 */
#include "plintvlr/dataelements/carried_record_elem.h"

#include "plintvlr/db/field_record.h"
#include "plintvlr/db/id_counter.h"
#include "plintvlr/db/qs_globals.h"
#include "plintvlr/db/quellstor.h"
#include "plintvlr/elements/color_point.h"
#include "plintvlr/elements/panel_queries.h"
#include "platform/gdi/brush.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/pen.h"


namespace {

constexpr std::uint8_t kOperationLead = 0x1C;
// Recipe operation sub-codes: Load, Transfer, Load and Transfer.
constexpr std::uint8_t kRecipeLoad = 38;
constexpr std::uint8_t kRecipeTransfer = 39;
constexpr std::uint8_t kRecipeBoth = 40;
// The two bytes monochrome panels store in place of a colour spec.
constexpr std::size_t kMonoColorBytes = 2;

bool IsRecipeOperation(const std::uint8_t* at, std::size_t remaining)
{
    return remaining >= 2 && at[0] == kOperationLead &&
           (at[1] == kRecipeLoad || at[1] == kRecipeTransfer || at[1] == kRecipeBoth);
}

std::uint16_t WordAt(const std::uint8_t* at)
{
    // Little-endian: the bytes 0x34, 0x12 give 0x1234.
    return static_cast<std::uint16_t>(at[0] | at[1] << 8);
}

}  // namespace

namespace carried_record {

bool SkipOperation(RecordReader& in)
{
    const std::uint8_t* at = in.Position();
    const std::size_t remaining = in.Remaining();
    // An operation that is not a recipe operation ends at its first zero byte, which is skipped
    // too. With no zero in the remaining bytes, the reader fails.
    if (!IsRecipeOperation(at, remaining)) {
        const void* nul = remaining ? std::memchr(at, 0, remaining) : nullptr;
        if (!nul) {
            in.Fail();
            return false;
        }
        return in.Skip(static_cast<const std::uint8_t*>(nul) - at + 1);
    }
    // Load carries its payload count after the group (and after the
    // completion fields when it transfers too).
    std::size_t length = 10;
    std::size_t countAt = 0;
    if (at[1] == kRecipeLoad) {
        length = 6;
        countAt = 4;
    } else if (at[1] == kRecipeBoth) {
        length = 12;
        countAt = 10;
    }
    if (countAt) {
        // The head must be whole before its count word is read.
        if (remaining < length) {
            in.Fail();
            return false;
        }
        length += WordAt(at + countAt);
    }
    return in.Skip(length);
}

bool SkipColorSpec(RecordReader& in)
{
    // A monochrome panel stores two bytes. A colour panel's spec is unpacked into a scratch point
    // only to move the reader past it.
    if (!IsColorPanel())
        return in.Skip(kMonoColorBytes);
    ColorPoint scratch;
    return scratch.Unpack(in);
}

std::uint16_t RecipeGroupAt(const std::vector<std::uint8_t>& record, int offset)
{
    // Needs four bytes from the offset: the lead, the sub-code and the group word. A short record
    // or an operation that is not a recipe operation gives 0.
    if (offset < 0 || static_cast<std::size_t>(offset) + 4 > record.size())
        return 0;
    const std::uint8_t* at = record.data() + offset;
    return IsRecipeOperation(at, 4) ? WordAt(at + 2) : 0;
}

std::size_t FieldRecordLength(const RecordReader& in)
{
    // Zero means no record could be measured: the reader has failed or is empty, or
    // FieldRecordSize finds no end.
    if (in.Failed() || in.Remaining() == 0)
        return 0;
    const std::uint8_t* end = FieldRecordSize(in.Position(), in.Remaining());
    return end ? static_cast<std::size_t>(end - in.Position()) : 0;
}

std::size_t Consumed(const RecordReader& from, const RecordReader& to)
{
    // A failed read counts as nothing consumed.
    return to.Failed() ? 0 : static_cast<std::size_t>(to.Position() - from.Position());
}

bool PanelShowsBitmaps()
{
    return Quellstor(_QSglobals.GetDatabase().GetPanelType()).bitmapSupport != 0;
}

bool HasStoredPlace(const SizeRect& element)
{
    // Only an element that carries a record reports a stored place. Any other element, or an empty
    // CarriedRecordElem, gives false.
    const auto* kept = dynamic_cast<const CarriedRecordElem*>(&element);
    return kept && kept->HasCarriedRecord();
}

}  // namespace carried_record

CarriedRecordElem::CarriedRecordElem()
{
    PlaceOffPage();
}

TRect CarriedRecordElem::SnapToGrid(int handle, const TSize& offset)
{
    // While a record is carried, the place stays as read, and an empty rectangle is returned
    // instead of the base class's result.
    return HasCarriedRecord() ? TRect() : SizeRect::SnapToGrid(handle, offset);
}

bool CarriedRecordElem::CanToggleOrientation() const
{
    return !HasCarriedRecord() && SizeRect::CanToggleOrientation();
}

TRect CarriedRecordElem::ToggleOrientation()
{
    return HasCarriedRecord() ? TRect() : SizeRect::ToggleOrientation();
}

TRect CarriedRecordElem::KeepOnScreen()
{
    return HasCarriedRecord() ? TRect() : SizeRect::KeepOnScreen();
}

TRect CarriedRecordElem::MoveBy(const TSize& offset)
{
    return HasCarriedRecord() ? TRect() : SizeRect::MoveBy(offset);
}

void CarriedRecordElem::Draw(TDC& dc)
{
    dc.SaveDC();
    // A dotted black outline with a hollow brush marks the area without covering what lies under
    // it.
    dc.SelectObject(TPen(TColor::Black, 0, PS_DOT));
    dc.SelectObject(TBrush::Hollow());
    dc.SetBkMode(TRANSPARENT);
    dc.Rectangle(*this);
    dc.RestoreDC();
}

bool CarriedRecordElem::ReadRecord(RecordReader& in)
{
    if (in.Failed())
        return false;
    const std::size_t length = MeasureRecord(in);
    // A zero length, or a length past the reader's end, fails the reader and keeps nothing.
    if (length == 0 || length > in.Remaining()) {
        in.Fail();
        return false;
    }
    record_.assign(in.Position(), in.Position() + length);
    in.Skip(length);
    // The bytes are stored before TakeFromRecord runs, so it can work from them.
    SetSelectable(false);
    TakeFromRecord();
    return true;
}

bool CarriedRecordElem::WriteRecord(RecordWriter& out) const
{
    // The kept bytes go out unchanged, so a carried record is written exactly as it was read.
    return out.WriteBytes(record_.data(), record_.size());
}

std::unique_ptr<SizeRect> CarriedRecordElem::Duplicate() const
{
    return HasCarriedRecord() ? nullptr : SizeRect::Duplicate();
}

void CarriedRecordElem::CountRecipeUse(TIdCounter& counter) const
{
    // Group 0 stands for no recipe group and is not counted.
    if (recipeGroup_ != 0)
        counter.AddOne(recipeGroup_);
}
