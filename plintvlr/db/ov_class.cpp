/*
 * Converts overview groups between their 47-byte little-endian table-10 record and the in-memory
 * `ovClass`, writes and deletes those records through the project database, and builds browser
 * texts by looking up member tag numbers in the open project's tag registries. `OvList` loads the
 * groups in number order through `LoadRecords`. Its `Update` and `Remove` change the list only
 * after the database accepts the change, so the list follows what the table holds. It also answers
 * neighbour and free-number queries, and `GetOvList` gives the program's single list.
 */
#include "plintvlr/db/ov_class.h"

#include "platform/base/little_endian.h"
#include "plintvlr/db/adatabase.h"
#include "plintvlr/db/db_string_ids.h"
#include "plintvlr/db/qs_globals.h"
#include "plintvlr/db/tag_project.h"
#include "plintvlr/db/tag_registry.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr std::size_t kNameAt = 2;
// The members start at byte 27, after the 2-byte number and the 25-byte name.
constexpr std::size_t kMembersAt = kNameAt + ovClass::kNameSize;
constexpr std::uint16_t kDigitalMember = 0x8000;
// Eleven bits, so a digital member can address tag numbers up to 2047.
constexpr std::uint16_t kDigitalNumberBits = 0x07FF;

}  // namespace

ovClass::ovClass(std::span<const std::uint8_t> record)
{
    // Copying into a zeroed array makes a short record read as zeros and cuts a longer one at 47
    // bytes.
    std::array<std::uint8_t, kRecordSize> bytes{};
    std::copy_n(record.begin(), std::min(record.size(), kRecordSize), bytes.begin());
    number_ = GetLe16(bytes.data());
    std::memcpy(name_.data(), bytes.data() + kNameAt, kNameSize);
    // A record may fill all 25 name bytes, so the last one is forced to NUL, which keeps at most
    // 24 characters.
    name_.back() = 0;
    for (int i = 0; i < kMemberCount; ++i)
        members_[static_cast<std::size_t>(i)] = GetLe16(bytes.data() + kMembersAt + 2 * static_cast<std::size_t>(i));
}

void ovClass::SetName(std::string_view name)
{
    name_.fill(0);
    // One byte stays free for the NUL, so a 30-character name keeps its first 24.
    const std::size_t n = std::min(name.size(), kNameSize - 1);
    std::copy_n(name.begin(), n, name_.begin());
}

std::string ovClass::GetName() const
{
    return std::string(name_.data(), ::strnlen(name_.data(), kNameSize));
}

void ovClass::SetMember(int i, std::uint16_t value)
{
    if (i >= 0 && i < kMemberCount)
        members_[static_cast<std::size_t>(i)] = value;
}

std::uint16_t ovClass::GetMember(int i) const
{
    return i >= 0 && i < kMemberCount ? members_[static_cast<std::size_t>(i)] : 0;
}

void ovClass::CopyFrom(const ovClass& other)
{
    // `listData_` is left as it was, so a browser's value survives an update.
    number_ = other.number_;
    name_ = other.name_;
    members_ = other.members_;
}

std::array<std::uint8_t, ovClass::kRecordSize> ovClass::GetRecord() const
{
    std::array<std::uint8_t, kRecordSize> record{};
    PutLe16(record.data(), number_);
    std::memcpy(record.data() + kNameAt, name_.data(), kNameSize);
    for (int i = 0; i < kMemberCount; ++i)
        PutLe16(record.data() + kMembersAt + 2 * static_cast<std::size_t>(i), members_[static_cast<std::size_t>(i)]);
    return record;
}

int ovClass::Save(adatabase& db) const
{
    const auto record = GetRecord();
    return db.PutOverviewGroup(number_, record.data(), static_cast<std::uint16_t>(record.size()));
}

int ovClass::Delete(adatabase& db) const
{
    return db.DeleteOverviewGroup(number_);
}

std::string ovClass::GetColumnTitle(int column) const
{
    if (column == 0)
        return DbText(kStrColNumber);
    if (column == 1)
        return DbText(kStrColOverviewGroupName);
    if (column >= 2 && column < kColumnCount)
        return DbText(kStrColTagName) + std::to_string(column - 1);
    return {};
}

std::string ovClass::GetColumnText(int column) const
{
    if (column == 0)
        return std::to_string(number_);
    if (column == 1)
        return GetName();
    if (column < 2 || column >= kColumnCount)
        return {};
    // Columns 2-11 map to members 0-9.
    const std::uint16_t member = members_[static_cast<std::size_t>(column - 2)];
    const bool digital = (member & kDigitalMember) != 0;
    // For example, 0x8005 is digital tag 5 and 0x0005 is analog tag 5.
    const std::uint32_t id = digital ? (member & kDigitalNumberBits) : member;
    std::string name;
    const tagregistry* registry = OpenTagRegistry(digital);
    if (id == 0 || !registry || !registry->GetName(id, name))
        return {};
    return name;
}

std::string ovClass::GetRowText() const
{
    std::string row;
    for (int column = 0; column < kColumnCount; ++column)
        row += GetColumnText(column) + "\t";
    // With 12 columns the row always ends in a tab, and that tab becomes the line feed.
    row.back() = '\n';
    return row;
}

int OvList::Load(adatabase& db)
{
    // The limit of 47 bytes means a longer record ends the walk.
    LoadRecords(db, kTableOverviewGroups, ovClass::kRecordSize,
                [this](std::span<const std::uint8_t> record) { Add(ovClass(record)); });
    return 1;
}

bool OvList::Remove(adatabase& db, std::uint16_t number)
{
    auto it = FindIt(number);
    // The record is deleted first, so a failed delete leaves the group listed.
    if (it == records_.end() || it->Delete(db) != DF_OK)
        return false;
    records_.erase(it);
    return true;
}

int OvList::Update(adatabase& db, const ovClass& group)
{
    // The list shows what the table holds: a save the project refuses
    // (it has said why) leaves the group listed as it was stored.
    const int code = group.Save(db);
    if (code != DF_OK)
        return code;
    // `CopyFrom` keeps the held object in place, so pointers to it stay valid.
    if (ovClass* held = Find(group.GetNumber()))
        held->CopyFrom(group);
    else
        Add(group);
    return code;
}

int OvList::NextFreeNumber(const adatabase& db) const
{
    return NextFreeNumber(qsGlobals::GetPanelLimit(db.GetPanelType(), 4));
}

const ovClass* OvList::GetNeighbour(bool forward, std::uint16_t number) const
{
    if (records_.empty())
        return nullptr;
    auto it = std::find_if(records_.begin(), records_.end(), [&](const ovClass& g) { return g.GetNumber() == number; });
    if (number == 0 || it == records_.end())
        return &records_.front();
    if (forward) {
        ++it;
        return it == records_.end() ? &records_.front() : &*it;
    }
    // Going back from the first group wraps to the last.
    return it == records_.begin() ? &records_.back() : &*std::prev(it);
}

int OvList::NextFreeNumber(int limit) const
{
    // This relies on ascending order. For numbers 1, 2 and 4, the check at 4 finds candidate 3 and
    // returns 3. For numbers 1, 2 and 3 with limit 3, the loop ends at 4, and the result is 0.
    int candidate = 1;
    for (const ovClass& group : records_) {
        if (group.GetNumber() > candidate)
            return candidate;
        ++candidate;
    }
    if (records_.empty())
        return 1;
    return candidate > limit ? 0 : candidate;
}

OvList& GetOvList()
{
    // The list is created on the first call and lives until the program ends.
    static OvList list;
    return list;
}
