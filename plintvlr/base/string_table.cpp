/*
 * Builds the string table at compile time from every subsystem's PLV_STRING lines, sorted by id,
 * and answers look-ups by binary search. Test overlays are consulted first and form a chain: each
 * TestStringTable points to the one made before it and puts that one back when destroyed, so
 * nested overlays unwind in the reverse order of their making.
 */
#include "plintvlr/base/string_table.h"

#include <algorithm>
#include <array>
#include <iterator>

namespace {

// Each PLV_STRING line of the collected files becomes one entry here.
#define PLV_STRING(name, id, text) StringEntry{id, text},
constexpr StringEntry kEntries[] = {
#include "plv_string_tables.inc"
};
#undef PLV_STRING

// Sorted once, by the compiler, so a look-up is a binary search and the
// table costs nothing at start-up.
constexpr auto kSorted = [] {
    std::array<StringEntry, std::size(kEntries)> sorted{};
    std::copy(std::begin(kEntries), std::end(kEntries), sorted.begin());
    // Entries that share an id end up next to each other, and the look-up finds the first of them.
    std::sort(sorted.begin(), sorted.end(),
              [](const StringEntry& a, const StringEntry& b) { return a.id < b.id; });
    return sorted;
}();

const TestStringTable* g_overlay = nullptr;

}  // namespace

const char* FindStringText(int id)
{
    if (g_overlay)
        if (const char* text = g_overlay->Find(id))
            return text;
    auto it = std::lower_bound(kSorted.begin(), kSorted.end(), id,
                               [](const StringEntry& e, int key) { return e.id < key; });
    // lower_bound gives the first entry whose id is not below the key; only an exact match counts,
    // so a missing id gives null.
    return it != kSorted.end() && it->id == id ? it->text : nullptr;
}

std::span<const StringEntry> StringTableEntries()
{
    return kSorted;
}

TestStringTable::TestStringTable(std::initializer_list<std::pair<const int, std::string>> entries)
    : entries_(entries), previous_(g_overlay)
{
    g_overlay = this;
}

TestStringTable::~TestStringTable()
{
    g_overlay = previous_;
}

const char* TestStringTable::Find(int id) const
{
    auto it = entries_.find(id);
    if (it != entries_.end())
        return it->second.c_str();
    // An id this overlay lacks falls to the overlay beneath it; only FindStringText falls on to
    // the table itself.
    return previous_ ? previous_->Find(id) : nullptr;
}
