/*
 * Keeps a pool of strings in a tagregistry and records, for each id, the byte offset where the
 * next string would start in a packed layout that ends each string with a null byte. Load reads
 * the pool from a system tag-table record: it skips a two-byte header and adds each string in
 * order. PackRecord writes the same layout back, and Store saves it. pilestr supplies the browse
 * columns and id range.
 */
#include "plintvlr/db/text_pool.h"

#include "platform/base/little_endian.h"
#include "plintvlr/db/db_string_ids.h"
#include "plintvlr/db/keyed_record_file.h"
#include "plintvlr/db/tag_project.h"

#include <algorithm>
#include <memory>
#include <span>

namespace {

constexpr int kSystemTable = 8;
constexpr int kRecordOk = 0;
constexpr std::size_t kLargestRecord = 65535;

}  // namespace

pile::pile(std::uint32_t capacity) : tagregistry(capacity), offsets_(capacity, 0) {}

bool pile::Add(std::string_view text, std::uint32_t& id)
{
    if (!tagregistry::Add(text, id))
        return false;
    const auto length = static_cast<std::uint32_t>(GetNameLength(id));
    if (id == 1)
        offsets_[0] = 0;
    // Offsets add up: each entry holds the end of string id, counting its terminator. With "ab" as
    // id 1, offsets_[1] is 3; with "xyz" as id 2, offsets_[2] is 7.
    offsets_[id] = offsets_[id - 1] + length + 1;
    return true;
}

std::unique_ptr<browseable> pile::CreateItem()
{
    return std::make_unique<pilestr>();
}

bool pile::Load()
{
    const DfRecordRoom room;
    const std::span<std::uint8_t> record(room.data(), kLargestRecord);
    std::uint16_t length = 0;
    if (GetTagTableRecord(kSystemTable, kTextPoolRecord, record, length) != kRecordOk)
        return false;
    // Clamp the reported length so the parse never reads past the buffer.
    LoadFromRecord(std::span<const std::uint8_t>(record.data(), std::min<std::size_t>(length, record.size())));
    return true;
}

void pile::LoadFromRecord(std::span<const std::uint8_t> record)
{
    // Skip the two-byte record key that PackRecord writes before the strings.
    std::size_t at = 2;
    while (at < record.size()) {
        const auto* begin = reinterpret_cast<const char*>(record.data() + at);
        std::string_view rest(begin, record.size() - at);
        // If the last string has no terminator, find returns npos, which min clamps so the string
        // runs to the record end.
        const std::size_t end = std::min(rest.find('\0'), rest.size());
        std::uint32_t id = 0;
        Add(rest.substr(0, end), id);
        at += end + 1;
    }
}

std::uint32_t pile::GetOffset(std::uint32_t n) const
{
    if (n == 0)
        return offsets_.size() > 1 ? offsets_[1] - 1 : 0;
    // The start of string n is the end of string n-1. An n out of range gives 0.
    return n - 1 < offsets_.size() ? offsets_[n - 1] : 0;
}

std::uint32_t pile::IndexOfOffset(std::uint32_t offset) const
{
    const auto found = std::find(offsets_.begin(), offsets_.end(), offset);
    // This inverts GetOffset for ids from 1: index i matches, so id i+1 starts there. No match
    // gives 0.
    return found == offsets_.end() ? 0 : static_cast<std::uint32_t>(found - offsets_.begin()) + 1;
}

std::vector<std::uint8_t> pile::PackRecord() const
{
    std::vector<std::uint8_t> record;
    AppendLe16(record, static_cast<std::uint16_t>(kTextPoolRecord));
    for (std::uint32_t id = 1; id < IdEnd(); ++id) {
        // Ids without a name are skipped, so gaps in ids are not kept in the record.
        if (const std::string* text = NameAt(id)) {
            record.insert(record.end(), text->begin(), text->end());
            record.push_back(0);
        }
    }
    return record;
}

int pile::Store() const
{
    return PutTagTableRecord(kSystemTable, kTextPoolRecord, PackRecord());
}

int pilestr::GetColumnTitle(std::string& title, int column) const
{
    title = column == 0 ? DbText(kStrColTableName) : "";
    return static_cast<int>(title.size());
}

int pilestr::GetColumnText(std::string& text, int column)
{
    text = column == 0 ? DbText(kStrNotYetImplemented) : "";
    return static_cast<int>(text.size());
}

bool pilestr::GetIdRange(std::int32_t& first, std::int32_t& last)
{
    return RegistryIdRange(first, last);
}
