/*
 * Collects each reference in the open project to a numbered thing. While a project is open, the
 * tag and overview-group tables are walked directly; then each registered collector is called in
 * the order of its name. FindUses and ReferencedNumbers pass a sink that keeps only one kind, and
 * they pass that kind on so that table walks unable to yield it are skipped. CollectStoredUses
 * sets a flag for the length of one collection, which collectors read through
 * CollectingStoredUses. NoteTagReference reports the tag a 16-bit reference names.
 */
#include "plintvlr/db/project_uses.h"

#include "plintvlr/db/atag.h"
#include "plintvlr/db/db_string_ids.h"
#include "plintvlr/db/dtag.h"
#include "plintvlr/db/adatabase.h"
#include "plintvlr/db/ov_class.h"
#include "plintvlr/db/project_tables.h"
#include "plintvlr/db/qs_globals.h"
#include "plintvlr/db/tag_registry.h"
#include "plintvlr/db/tag_reference.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <optional>
#include <utility>

namespace {

// The std::less<> comparator lets lookups use a string_view without building a string. Because the
// map is ordered by name, collectors run in name order.
std::map<std::string, UseCollector, std::less<>>& Collectors()
{
    static std::map<std::string, UseCollector, std::less<>> collectors;
    return collectors;
}

// In an overview member, the top bit marks a digital tag and the low 11 bits hold its number. For
// example, 0x8005 is digital tag 5 and 0x0005 is analog tag 5.
constexpr std::uint16_t kDigitalMember = 0x8000;
constexpr std::uint16_t kDigitalMemberNumber = 0x07FF;

// The members of the overview groups, as table 10 holds them: the
// program's list of groups follows the project the program opened, which
// need not be the one open now.
void CollectOverviewGroups(const UseSink& sink)
{
    // The record key is unused, because the group's number is read from the record itself.
    WalkTable(OpenProjectTableWalk(kTableOverviewGroups), [&](std::uint32_t, std::span<const std::uint8_t> record) {
        const ovClass group(record);
        // The place text is built once per group and cut to 95 characters by snprintf.
        char where[96];
        std::snprintf(where, sizeof where, DbText(kStrUseOverviewGroup), static_cast<unsigned>(group.GetNumber()),
                      group.GetName().c_str());
        for (int i = 0; i < ovClass::kMemberCount; ++i) {
            const std::uint16_t member = group.GetMember(i);
            // A member of 0 is an empty slot.
            if (member == 0)
                continue;
            if (member & kDigitalMember)
                sink(UseKind::DigitalTag, member & kDigitalMemberNumber, where);
            else
                sink(UseKind::AnalogTag, member, where);
        }
    });
}

// Tags read through a comms block ("CBLOCK0005"): the address holds the
// block's number.
template <class Tag>
void CollectBlockAddresses(int table, const UseSink& sink)
{
    // Each tag record is unpacked, and each of its kTagAddressCount addresses is checked. A
    // comms-block address needs at least two bytes, which give the block number little-endian:
    // 0x05 0x00 is block 5. A tag with two such addresses reports two uses.
    WalkTable(OpenProjectTableWalk(table), [&](std::uint32_t key, std::span<const std::uint8_t> record) {
        Tag tag;
        tag.UnpackRecord(key, record);
        for (int i = 0; i < kTagAddressCount; ++i) {
            const remote_address& address = tag.Address(i);
            const std::uint8_t* data = address.GetData();
            if (address.GetKind() != kAddressCommsBlock || !data || address.GetLength() < 2)
                continue;
            char where[96];
            std::snprintf(where, sizeof where, DbText(kStrUseTagAddress), tag.GetName().c_str());
            sink(UseKind::CommsBlock, static_cast<std::uint32_t>(data[0] | data[1] << 8), where);
        }
    });
}

// Every reference of the open project, or only those that may be of the
// kind: the database's own tables are walked only when they can hold one
// (a walk of the tag tables reads every tag, which a search for a free
// tag number has no use for).
void CollectUsesOf(const UseSink& sink, std::optional<UseKind> only)
{
    // The database's own tables are read only while a project is open. Registered collectors are
    // called either way, since they read their own tables.
    if (_QSglobals.GetDatabase().IsOpen()) {
        if (!only || *only == UseKind::CommsBlock) {
            CollectBlockAddresses<atag>(kTableAnalogTags, sink);
            CollectBlockAddresses<dtag>(kTableDigitalTags, sink);
        }
        if (!only || *only == UseKind::AnalogTag || *only == UseKind::DigitalTag)
            CollectOverviewGroups(sink);
    }
    // An empty std::function that was registered is skipped rather than called.
    for (const auto& [name, collector] : Collectors())
        if (collector)
            collector(sink);
}

}  // namespace

void CollectUses(const UseSink& sink)
{
    CollectUsesOf(sink, std::nullopt);
}

namespace {

bool g_storedOnly = false;

}  // namespace

void CollectStoredUses(const UseSink& sink)
{
    // The previous flag is restored afterwards, so a nested call made while collecting does not
    // clear the flag early for the outer one.
    const bool outer = g_storedOnly;
    g_storedOnly = true;
    CollectUsesOf(sink, std::nullopt);
    g_storedOnly = outer;
}

bool CollectingStoredUses()
{
    return g_storedOnly;
}

// Only tables whose records other records refer to by number have a kind. The system table (8) and
// unknown numbers give none.
std::optional<UseKind> NumberedKindOf(int table)
{
    switch (table) {
    case kTableAnalogTags: return UseKind::AnalogTag;
    case kTableDigitalTags: return UseKind::DigitalTag;
    case kTableCommsBlocks: return UseKind::CommsBlock;
    case kTablePages: return UseKind::Page;
    case kTableMessages: return UseKind::MessageTable;
    case kTableOverviewGroups: return UseKind::OverviewGroup;
    case kTableRecipes: return UseKind::RecipeGroup;
    case kTableBitmaps: return UseKind::Bitmap;
    default: return std::nullopt;
    }
}

// Registering a name again replaces its collector in place, so its position in name order stays
// the same.
void SetUseCollector(std::string_view name, UseCollector collector)
{
    auto it = Collectors().find(name);
    if (it == Collectors().end())
        Collectors().emplace(std::string(name), std::move(collector));
    else
        it->second = std::move(collector);
}

std::vector<std::string> FindUses(UseKind kind, std::uint32_t number)
{
    std::vector<std::string> uses;
    CollectUsesOf(
        [&](UseKind k, std::uint32_t n, const std::string& where) {
            // The duplicate check is a linear search, so places keep the order in which they first
            // appeared.
            if (k == kind && n == number && std::find(uses.begin(), uses.end(), where) == uses.end())
                uses.push_back(where);
        },
        kind);
    return uses;
}

// A std::set keeps the numbers sorted and each number once.
std::set<std::uint32_t> ReferencedNumbers(UseKind kind)
{
    std::set<std::uint32_t> numbers;
    CollectUsesOf(
        [&](UseKind k, std::uint32_t n, const std::string&) {
            if (k == kind)
                numbers.insert(n);
        },
        kind);
    return numbers;
}

// For example, 14 uses with 12 shown give 12 indented lines and then one line counting 2 more.
// With shown set to 0, only the count line appears.
std::string UseListText(const std::vector<std::string>& uses, std::size_t shown)
{
    std::string text;
    for (std::size_t i = 0; i < uses.size() && i < shown; ++i)
        text += "    " + uses[i] + "\n";
    if (uses.size() > shown) {
        char more[64];
        std::snprintf(more, sizeof more, DbText(kStrUseMore), static_cast<int>(uses.size() - shown));
        text += std::string("    ") + more + "\n";
    }
    return text;
}

// SplitTagRefBit runs before the number and form are taken from reference. A number of 0 notes
// nothing. Of the forms, only 0 and kTagRefDigital note a tag.
void NoteTagReference(const UseNote& note, std::uint16_t reference)
{
    int bit = 0;
    SplitTagRefBit(reference, bit);
    const std::uint32_t number = reference & kTagRefNumberMask;
    if (number == 0)
        return;
    switch (reference & kTagRefBit) {
    case 0:
        note(UseKind::AnalogTag, number);
        break;
    case kTagRefDigital:
        note(UseKind::DigitalTag, number);
        break;
    default:
        break;
    }
}
