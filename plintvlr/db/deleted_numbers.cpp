#include "plintvlr/db/deleted_numbers.h"

#include "plintvlr/db/keyed_record_file.h"

#include "platform/base/files.h"
#include "platform/base/little_endian.h"

#include <iterator>
#include <limits>
#include <vector>

namespace {

// The code of a kind is its place here plus one; stored in the files, so
// never reordered.
constexpr int kKindShift = 24;
constexpr UseKind kKindCodes[] = {UseKind::AnalogTag,    UseKind::DigitalTag,    UseKind::Bitmap,
                                  UseKind::CommsBlock,   UseKind::MessageTable,  UseKind::OverviewGroup,
                                  UseKind::RecipeGroup,  UseKind::Page};

}  // namespace

std::optional<std::uint32_t> DeletedNumberKey(UseKind kind, std::uint32_t number)
{
    if (number >> kKindShift)
        return std::nullopt;
    for (std::uint32_t code = 1; code <= std::size(kKindCodes); ++code)
        if (kKindCodes[code - 1] == kind)
            return (code << kKindShift) | number;
    return std::nullopt;
}

std::array<std::uint8_t, 4> DeletedNumberRecord(std::uint32_t number)
{
    std::array<std::uint8_t, 4> record{};
    PutLe32(record.data(), number);
    return record;
}

DeletedNumbers ReadDeletedNumbers(const std::string& path)
{
    DeletedNumbers numbers;
    const int handle = path.empty() || !FileExists(path) ? -1 : DfOpenReadOnly(path);
    if (handle < 0)
        return numbers;
    // Room for the longest record a table holds: a record the walk cannot
    // take whole does not move it on, so a longer one in a damaged file
    // would hold it at one place for ever.
    std::vector<std::uint8_t> buffer(std::numeric_limits<std::uint16_t>::max());
    std::uint16_t length = static_cast<std::uint16_t>(buffer.size());
    std::uint32_t key = 0;
    std::uint32_t position = 0;
    for (int code = DfFirstRecord(handle, buffer.data(), length, key, position);
         code == DF_OK || code == DF_BAD_CHECK;
         code = DfNextRecord(handle, buffer.data(), length, key, position)) {
        const std::uint32_t kind = key >> kKindShift;
        const std::uint32_t number = key & ((1u << kKindShift) - 1);
        if (code == DF_OK && kind >= 1 && kind <= std::size(kKindCodes))
            numbers.insert({kKindCodes[kind - 1], number});
        length = static_cast<std::uint16_t>(buffer.size());
        if (position == 0)
            break;
    }
    DfClose(handle);
    return numbers;
}
