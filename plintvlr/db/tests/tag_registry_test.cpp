/*
 * Exercises tagregistry and its analog, digital and message-table kinds. Ids are given lowest
 * first, from 1 up to one below the capacity. A repeated name is stored as *DUPL*<id>*<name>, and
 * the count and total name length are kept through each change. The tests also cover forward and
 * backward walks, listener notices and the analog word map for internal memory. Loading goes
 * through a TableWalk callback, which FakeTable serves with codes 0, 5, 6 and 7, so damaged tables
 * are tested without a project. The tests after the namespace use use collectors or an open
 * project.
 */
#include "plintvlr/db/atag_registry.h"
#include "plintvlr/db/dtag_registry.h"
#include "plintvlr/db/menv_registry.h"
#include "plintvlr/db/project_uses.h"

#include "plintvlr/db/atag.h"
#include "plintvlr/db/dtag.h"
#include "plintvlr/db/ov_class.h"
#include "plintvlr/db/tests/project_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

// Registries of a capacity of 10 for the small cases.
class Names : public tagregistry {
public:
    // Capacity 10 leaves ids 1 to 9 for names. CreateItem gives no item, since these tests handle
    // names only.
    explicit Names(std::uint32_t capacity = 10) : tagregistry(capacity) {}
    std::unique_ptr<browseable> CreateItem() override { return nullptr; }
};

// A project table in memory, walked as the project database walks one.
struct FakeTable {
    // Records by number; the ordered map makes the walk go up by key.
    std::map<std::uint32_t, std::vector<std::uint8_t>> records;
    std::vector<std::uint32_t> badKeys;  // answered with code 6

    // Returns a closure that holds this table by pointer, so the table must outlive it. The first
    // call starts at the lowest key and each later one at the first key above position. Code 5
    // means the end was reached.
    TableWalk Walk()
    {
        return [this](bool first, std::span<std::uint8_t> buffer, std::uint16_t& length, std::uint32_t& key,
                      std::uint32_t& position) {
            auto it = first ? records.begin() : records.upper_bound(position);
            if (it == records.end())
                return 5;
            key = it->first;
            // Key and position are set before the bad-key check, so a loader that gets 6 can still
            // name the record and move past it.
            position = it->first;
            if (std::find(badKeys.begin(), badKeys.end(), key) != badKeys.end())
                return 6;
            // A record larger than the caller's buffer answers 7 and copies nothing.
            if (it->second.size() > buffer.size())
                return 7;
            std::copy(it->second.begin(), it->second.end(), buffer.begin());
            length = static_cast<std::uint16_t>(it->second.size());
            return 0;
        };
    }
};

// Packs an analog tag into the bytes a table record holds: register 1 as input, the given internal
// allocation and number, cut to the length PackRecord reports.
std::vector<std::uint8_t> AnalogRecord(std::uint32_t number, const std::string& name, std::uint32_t start,
                                       std::uint8_t size)
{
    atag tag;
    const std::uint8_t reg[] = {1, 0, 0, 0};
    tag.SetAddress(0, reg, 4, kAddressRegister);
    tag.SetName(name);
    tag.SetInternalAddress(start, size);
    tag.SetNumber(number);
    std::vector<std::uint8_t> record(kMaxTagRecord);
    record.resize(tag.PackRecord(record));
    return record;
}

// Like AnalogRecord, for a digital tag with a 6-byte PLC address as its input.
std::vector<std::uint8_t> DigitalRecord(std::uint32_t number, const std::string& name)
{
    dtag tag;
    const std::uint8_t bit[] = {1, 0, 0, 0, 0, 0};
    tag.SetAddress(0, bit, 6, kAddressPlc);
    tag.SetName(name);
    tag.SetNumber(number);
    std::vector<std::uint8_t> record(kMaxTagRecord);
    record.resize(tag.PackRecord(record));
    return record;
}

// One notice as a listener hears it: the name arrives in wParam and the tag's reference in lParam.
struct Notice {
    UINT message;
    std::string name;
    LPARAM lParam;
};

class RecordingListener : public RegistryListener {
public:
    LRESULT OnRegistryNotice(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        // The name pointer is read into a std::string during the call.
        notices.push_back({message, reinterpret_cast<const char*>(wParam), lParam});
        return 0;
    }
    std::vector<Notice> notices;
};

// Capacity 500 gives ids 1 to 499. When all are held, FirstFreeId gives -1 and Add fails with id
// 0. Removing T7 returns 7, a second removal returns 0, and the next Add takes 7 again as the
// lowest free id.
TEST(TagRegistry, NumberingFromOneAndAFullRegistry)
{
    Atag_registry registry(500);
    std::uint32_t id = 0;
    for (std::uint32_t n = 1; n < 500; ++n) {
        ASSERT_TRUE(registry.Add("T" + std::to_string(n), id));
        ASSERT_EQ(id, n);
    }
    EXPECT_EQ(registry.FirstFreeId(), -1);
    EXPECT_FALSE(registry.Add("T500", id));
    EXPECT_EQ(id, 0u);
    EXPECT_EQ(registry.Count(), 499u);

    EXPECT_EQ(registry.Remove("T7", 1), 7u);
    EXPECT_EQ(registry.Remove("T7", 1), 0u);
    EXPECT_TRUE(registry.Add("NEW", id));
    EXPECT_EQ(id, 7u);
}

// Names are case-sensitive, so PUMP and pump get two ids. A repeated Add fails and reports the id
// already holding the name. The total counts each name plus one, 5 + 5 = 10, while GetNameLength
// gives the name alone; an unused or out-of-range id has length 0.
TEST(TagRegistry, FindNamesAndLengths)
{
    Names names;
    std::uint32_t id = 0;
    names.Add("PUMP", id);
    names.Add("pump", id);
    EXPECT_FALSE(names.Add("PUMP", id));
    EXPECT_EQ(id, 1u);
    EXPECT_EQ(names.Find("pump"), 2u);
    EXPECT_EQ(names.Find("PUM"), 0u);
    std::string name;
    EXPECT_TRUE(names.GetName(2, name));
    EXPECT_EQ(name, "pump");
    EXPECT_FALSE(names.GetName(3, name));
    EXPECT_FALSE(names.GetName(10, name));
    EXPECT_EQ(names.GetNameLength(1), 4u);
    EXPECT_EQ(names.GetNameLength(0), 0u);
    EXPECT_EQ(names.GetNameLength(99), 0u);
    EXPECT_EQ(names.GetTotalNameLength(), 10u);
}

// The count and the total length are kept as names change, not counted
// again: every way a name comes, goes or changes keeps them true.
TEST(TagRegistry, CountAndTotalLengthFollowEveryChange)
{
    Names names;
    std::uint32_t id = 0;
    const auto expect = [&names](std::uint32_t count, std::uint32_t total, const char* after) {
        EXPECT_EQ(names.Count(), count) << after;
        EXPECT_EQ(names.GetTotalNameLength(), total) << after;
    };
    names.Add("PUMP", id);
    names.Add("VALVE", id);
    expect(2, 11, "two added");
    EXPECT_FALSE(names.Add("PUMP", id));
    expect(2, 11, "a duplicate refused");
    // Each name counts its length plus one: PUMP 5 + VALVE 6 = 11 before, then MOTOR over PUMP
    // gives 6 + 6 = 12.
    names.SetNameAt("MOTOR", 1);
    expect(2, 12, "a name set over another");
    names.SetNameAt("VALVE", 5);  // stored marked as a duplicate: "*DUPL*5*VALVE"
    // The marked name adds 13 + 1 = 14, for 26.
    expect(3, 26, "a duplicate set at a free id");
    // Rename by name finds the unmarked VALVE at id 2, giving 6 + 4 + 14 = 24.
    EXPECT_TRUE(names.Rename("VALVE", "FAN"));
    expect(3, 24, "renamed");
    EXPECT_TRUE(names.RenameId(2, "FANS"));
    expect(3, 25, "renamed by id");
    EXPECT_EQ(names.Remove("MOTOR", 1), 1u);
    EXPECT_EQ(names.Remove("MOTOR", 1), 0u);
    // Only FANS, 5, and the marked name, 14, remain: 19.
    expect(2, 19, "removed, then not found");
    names.Clear();
    expect(0, 0, "cleared");
    names.Add("A", id);
    expect(1, 2, "added after clearing");
}

TEST(TagRegistry, WalksForwardAndBackward)
{
    Names names;
    std::uint32_t id = 0;
    for (const char* name : {"A", "B", "C"})
        names.Add(name, id);
    // Freeing id 2 leaves a gap that both walks pass over.
    names.Remove("B", 0);

    std::vector<std::uint32_t> seen;
    std::string name;
    while (names.Next(name, id, kWalkForward))
        seen.push_back(id);
    EXPECT_EQ(seen, (std::vector<std::uint32_t>{1, 3}));
    // A finished walk puts the position back to 0.
    EXPECT_EQ(names.GetIterationPosition(), 0);
    // A complete walk leaves the registry ready for the next one.
    ASSERT_TRUE(names.Next(name, id, kWalkForward));
    EXPECT_EQ(name, "A");

    // The backward walk starts at position 9 and passes over the unused ids down to 3.
    ASSERT_TRUE(names.SetIteration(2, 9));
    seen.clear();
    while (names.Next(name, id, kWalkBackward))
        seen.push_back(id);
    EXPECT_EQ(seen, (std::vector<std::uint32_t>{3, 1}));

    // Any other direction reads the position itself.
    names.SetIteration(1, 3);
    EXPECT_TRUE(names.Next(name, id, 0));
    EXPECT_EQ(name, "C");
    names.SetIteration(1, 2);
    // Position 2 holds no name, so reading it fails. Kind 5 is refused, and the kind set before,
    // 1, stays.
    EXPECT_FALSE(names.Next(name, id, 0));
    EXPECT_FALSE(names.SetIteration(5, 1));
    EXPECT_EQ(names.GetIterationKind(), 1);
}

TEST(TagRegistry, SetNameAtMarksDuplicates)
{
    Names names(40);
    // The second PUMP is stored marked, so Find keeps giving the first holder, 3.
    EXPECT_TRUE(names.SetNameAt("PUMP", 3));
    EXPECT_TRUE(names.SetNameAt("PUMP", 9));
    std::string name;
    names.GetName(9, name);
    EXPECT_EQ(name, "*DUPL*9*PUMP");
    EXPECT_EQ(names.Find("PUMP"), 3u);
    EXPECT_TRUE(names.SetNameAt("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789", 3));
    EXPECT_TRUE(names.SetNameAt("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789", 12));
    names.GetName(12, name);
    // A marked name is cut to 32 characters: *DUPL*12* takes 9, and 23 letters of the name remain.
    // The first long name replaced PUMP at id 3, so id 12 repeats it.
    EXPECT_EQ(name, "*DUPL*12*ABCDEFGHIJKLMNOPQRSTUVW");
    EXPECT_FALSE(names.SetNameAt("X", 40));
    // Id 40, equal to the capacity, and id 0 are outside the usable ids.
    EXPECT_FALSE(names.SetNameAt("X", 0));
}

TEST(TagRegistry, TheHighestIdIsHeldWalkedAndFreedLikeAnyOther)
{
    Names names(40);
    EXPECT_TRUE(names.SetNameAt("TOP", 39));
    EXPECT_EQ(names.FirstFreeId(), 1);
    std::string name;
    std::uint32_t id = 0;
    ASSERT_TRUE(names.Next(name, id, kWalkForward));
    EXPECT_EQ(id, 39u);
    EXPECT_FALSE(names.Next(name, id, kWalkForward));
    // Starting backward at 40, just past the top, still reaches id 39.
    names.SetIteration(2, 40);
    ASSERT_TRUE(names.Next(name, id, kWalkBackward));
    EXPECT_EQ(id, 39u);
    EXPECT_TRUE(names.RenameId(39, "TOPMOST"));
    EXPECT_FALSE(names.RenameId(40, "OUTSIDE"));
    EXPECT_EQ(names.Find("TOPMOST"), 39u);
    for (std::uint32_t n = 1; n < 39; ++n)
        ASSERT_TRUE(names.Add("N" + std::to_string(n), id));
    // With ids 1 to 39 all held, FirstFreeId gives -1; freeing 39 makes it the first free.
    EXPECT_EQ(names.FirstFreeId(), -1);
    EXPECT_EQ(names.Remove("TOPMOST", 0), 39u);
    EXPECT_EQ(names.FirstFreeId(), 39);
    names.Clear();
    // Clear empties the registry, and numbering restarts at 1.
    EXPECT_FALSE(names.Next(name, id, kWalkForward));
    EXPECT_TRUE(names.Add("AGAIN", id));
    EXPECT_EQ(id, 1u);
}

// Find and FirstFreeId answer from an index kept beside the names; after any
// run of changes they must answer as a search of every id would.
TEST(TagRegistry, LookUpsAgreeWithTheNamesAfterEveryChange)
{
    Names names(12);
    const std::vector<std::string> pool = {"A", "B", "C", "LONG NAME PAST THE SHORT-STRING ROOM", "*DUPL*5*A", ""};
    // A fixed-seed linear congruential generator makes the 3000 steps the same on every run;
    // next(n) takes the bits above the low 16, modulo n.
    std::uint32_t state = 12345;
    auto next = [&state](std::uint32_t n) {
        state = state * 1103515245u + 12345u;
        return (state >> 16) % n;
    };
    for (int step = 0; step < 3000; ++step) {
        const std::string& name = pool[next(static_cast<std::uint32_t>(pool.size()))];
        // Ids 0 to 12 include 0 and 12, both outside capacity 12, so refused calls are mixed in.
        const auto id = next(13);
        std::uint32_t added = 0;
        // Add is drawn two times in six; the default case clears one time in 20.
        switch (next(6)) {
        case 0:
        case 1:
            names.Add(name, added);
            break;
        case 2:
            names.Remove(name, 0);
            break;
        case 3:
            names.SetNameAt(name, id);
            break;
        case 4:
            names.RenameId(id, name);
            break;
        default:
            if (next(20) == 0)
                names.Clear();
            break;
        }
        std::int32_t firstFree = -1;
        std::string held;
        // The loop runs downward, so the last id found without a name is the lowest; firstFree
        // stays -1 when ids 1 to 11 are all held.
        for (std::uint32_t n = 11; n >= 1; --n)
            if (!names.GetName(n, held))
                firstFree = static_cast<std::int32_t>(n);
        ASSERT_EQ(names.FirstFreeId(), firstFree) << "step " << step;
        for (const std::string& wanted : pool) {
            std::uint32_t lowest = 0;
            // The same descent for Find: the lowest id holding exactly this name, or 0 when none
            // does.
            for (std::uint32_t n = 11; n >= 1; --n)
                if (names.GetName(n, held) && held == wanted)
                    lowest = n;
            ASSERT_EQ(names.Find(wanted), lowest) << "step " << step << " name " << wanted;
        }
    }
}

TEST(TagRegistry, RenameKeepsTheId)
{
    Atag_registry registry(10);
    RecordingListener listener;
    registry.AddListener(&listener);
    std::uint32_t id = 0;
    registry.Add("OLD", id);
    registry.Add("OTHER", id);
    // RenameId refuses a name another id holds, and a successful RenameId notifies no one.
    EXPECT_FALSE(registry.RenameId(1, "OTHER"));
    EXPECT_TRUE(registry.RenameId(1, "QUIET"));
    EXPECT_EQ(listener.notices.size(), 2u);  // the two adds; RenameId sends nothing
    EXPECT_FALSE(registry.Rename("MISSING", "NEW"));
    EXPECT_FALSE(registry.Rename("QUIET", "OTHER"));
    // Rename by name fails for an absent name or one already held. On success it sends one notice,
    // kTagRemovedNotice with the old name, and the id stays 1.
    EXPECT_TRUE(registry.Rename("QUIET", "NEW"));
    EXPECT_EQ(registry.Find("NEW"), 1u);
    ASSERT_EQ(listener.notices.size(), 3u);
    EXPECT_EQ(listener.notices[2].message, kTagRemovedNotice);
    EXPECT_EQ(listener.notices[2].name, "QUIET");
}

TEST(TagRegistry, ListenersHearAddsAndRemovesInOrder)
{
    Atag_registry analog(10);
    Dtag_registry digital(10);
    RecordingListener first;
    RecordingListener second;
    analog.AddListener(&first);
    analog.AddListener(&second);
    analog.AddListener(&first);  // once only
    digital.AddListener(&first);

    std::uint32_t id = 0;
    analog.Add("LEVEL", id);
    analog.Add("LEVEL", id);  // present: no notice
    digital.Add("VALVE", id);
    digital.Add("DOOR", id);
    digital.Remove("VALVE", 0);
    analog.Remove("LEVEL", 1);
    // Removing an absent name sends nothing.
    analog.Remove("ABSENT", 1);

    ASSERT_EQ(first.notices.size(), 5u);
    // lParam carries the tag's reference: analog id 1 is 1 and digital id 1 is 0x8001.
    const Notice expected[] = {{kTagAddedNotice, "LEVEL", 1},
                               {kTagAddedNotice, "VALVE", 0x8001},
                               {kTagAddedNotice, "DOOR", 0x8002},
                               {kTagRemovedNotice, "VALVE", 0x8001},
                               {kTagRemovedNotice, "LEVEL", 1}};
    for (std::size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(first.notices[i].message, expected[i].message) << i;
        EXPECT_EQ(first.notices[i].name, expected[i].name) << i;
        EXPECT_EQ(first.notices[i].lParam, expected[i].lParam) << i;
    }
    // The second listener heard only the analog add and remove; once taken out it hears no more.
    ASSERT_EQ(second.notices.size(), 2u);
    analog.RemoveListener(&second);
    analog.Add("AGAIN", id);
    EXPECT_EQ(second.notices.size(), 2u);
}

// A listener that takes itself out while it hears a notice, as a closing
// combo box may.
class LeavingListener : public RegistryListener {
public:
    explicit LeavingListener(tagregistry& registry) : registry_(registry) {}
    LRESULT OnRegistryNotice(UINT, WPARAM, LPARAM) override
    {
        ++heard;
        registry_.RemoveListener(this);
        return 0;
    }
    int heard = 0;

private:
    // Held by reference, so the registry must outlive this listener.
    tagregistry& registry_;
};

TEST(TagRegistry, AListenerMayLeaveWhileItHears)
{
    Atag_registry registry(10);
    LeavingListener leaving(registry);
    RecordingListener staying;
    registry.AddListener(&leaving);
    registry.AddListener(&staying);
    std::uint32_t id = 0;
    // The leaving listener takes itself out during the first notice. The listener registered after
    // it must still hear that notice and the next one.
    registry.Add("A", id);
    registry.Add("B", id);
    EXPECT_EQ(leaving.heard, 1);
    EXPECT_EQ(staying.notices.size(), 2u);
}

TEST(AtagRegistry, InternalMemoryFirstFit)
{
    Atag_registry registry(10);
    // The third argument says whether the size is in words. With false the size is characters, two
    // to a word, so 3 characters take words 1 and 2. Allocation is first fit from word 1 and
    // returns the start word, or -1.
    EXPECT_EQ(registry.AllocateInternal(1, 3, false), 1);  // 3 bytes take 2 words
    EXPECT_TRUE(registry.IsWordUsed(2));
    EXPECT_FALSE(registry.IsWordUsed(3));
    EXPECT_EQ(registry.AllocateInternal(2, 4, true), 3);
    EXPECT_EQ(registry.AllocateInternal(3, 1, true), 7);
    std::uint32_t start = 0;
    std::uint32_t size = 0;
    EXPECT_TRUE(registry.GetInternal(1, start, size));
    EXPECT_EQ(start, 1u);
    EXPECT_EQ(size, 3u);

    registry.FreeInternal(2, true);
    EXPECT_FALSE(registry.GetInternal(2, start, size));
    EXPECT_EQ(start, 0u);
    EXPECT_EQ(registry.AllocateInternal(4, 5, true), -1);  // words 3-6 free, 8-9 free: no run of 5
    EXPECT_EQ(registry.AllocateInternal(4, 4, true), 3);
    // A size of 0 and an id equal to the capacity are refused with -1.
    EXPECT_EQ(registry.AllocateInternal(5, 0, true), -1);
    EXPECT_EQ(registry.AllocateInternal(10, 1, true), -1);
    // Words 8 and 9 are the last of the map, which for capacity 10 runs from word 1 to word 9.
    EXPECT_EQ(registry.AllocateInternal(5, 2, true), 8);
    EXPECT_EQ(registry.AllocateInternal(6, 1, true), -1);  // full

    // Removing a tag frees its memory.
    registry.SetNameAt("T1", 1);
    registry.Remove("T1", 0);
    EXPECT_FALSE(registry.IsWordUsed(1));
    EXPECT_FALSE(registry.IsWordUsed(2));
    // Words 1 and 2, freed with T1, are the first fit again.
    EXPECT_EQ(registry.AllocateInternal(6, 2, true), 1);
}

TEST(AtagRegistry, RunGivenBackIsReservedAgainExactly)
{
    Atag_registry registry(10);
    ASSERT_EQ(registry.AllocateInternal(1, 2, true), 1);
    ASSERT_EQ(registry.AllocateInternal(2, 5, false), 3);  // 5 characters: words 3-5
    registry.FreeInternal(1, true);
    registry.FreeInternal(2, false);
    // First fit would give word 1; the run goes back where it was.
    EXPECT_TRUE(registry.ReserveInternal(2, 3, 5, false));
    std::uint32_t start = 0;
    std::uint32_t size = 0;
    EXPECT_TRUE(registry.GetInternal(2, start, size));
    EXPECT_EQ(start, 3u);
    EXPECT_EQ(size, 5u);
    // 5 characters placed at word 3 cover words 3 to 5 and leave word 2 free.
    EXPECT_FALSE(registry.IsWordUsed(2));
    EXPECT_TRUE(registry.IsWordUsed(5));
    // A run that meets a used word, leaves the map or starts at word 0 is refused.
    EXPECT_FALSE(registry.ReserveInternal(3, 2, 2, true));
    EXPECT_FALSE(registry.ReserveInternal(3, 8, 3, true));
    EXPECT_FALSE(registry.ReserveInternal(3, 0, 1, true));
    // The refused reservations record nothing for id 3.
    EXPECT_FALSE(registry.GetInternal(3, start, size));
}

TEST(AtagRegistry, LoadsNamesAndAllocations)
{
    FakeTable table;
    // Only complete records become names: 4 is answered as bad, 12 lies past the capacity, and 9
    // repeats PUMP, so it is marked. Their allocations follow the same rule: words 5, 6 and 1 are
    // used, while 4's word 7 and 12's word 2 are not.
    table.records[3] = AnalogRecord(3, "PUMP", 5, 2);
    table.records[4] = AnalogRecord(4, "BROKEN", 7, 1);
    table.records[9] = AnalogRecord(9, "PUMP", 1, 1);
    table.records[12] = AnalogRecord(12, "BEYOND", 2, 1);  // past the capacity
    table.badKeys = {4};
    Atag_registry registry(10);
    EXPECT_TRUE(registry.LoadFrom(table.Walk()));
    std::string name;
    EXPECT_TRUE(registry.GetName(3, name));
    EXPECT_EQ(name, "PUMP");
    EXPECT_TRUE(registry.GetName(9, name));
    EXPECT_EQ(name, "*DUPL*9*PUMP");
    EXPECT_FALSE(registry.GetName(4, name));
    EXPECT_EQ(registry.Count(), 2u);
    for (std::uint32_t word : {1u, 5u, 6u})
        EXPECT_TRUE(registry.IsWordUsed(word)) << word;
    for (std::uint32_t word : {2u, 3u, 4u, 7u})
        EXPECT_FALSE(registry.IsWordUsed(word)) << word;
    std::uint32_t start = 0;
    std::uint32_t size = 0;
    EXPECT_TRUE(registry.GetInternal(3, start, size));
    EXPECT_EQ(start, 5u);
    EXPECT_EQ(size, 2u);

    Atag_registry empty(10);
    // A walk that finds no record makes LoadFrom fail.
    EXPECT_FALSE(empty.LoadFrom(FakeTable{}.Walk()));
}

TEST(AtagRegistry, DamagedRecordsStillHoldTheirNumbers)
{
    FakeTable table;
    std::vector<std::uint8_t> longName = AnalogRecord(2, "NAME", 1, 1);
    longName[23] = 0xFF;  // the name's length runs past the record
    table.records[2] = longName;
    table.records[5] = {0x05, 0x00, 0x00};  // cut off before the allocation
    table.records[6] = AnalogRecord(6, "SIX", 1, 1);
    table.records[6][18] = 0xF0;  // the address runs past the record
    table.records[8] = std::vector<std::uint8_t>(300, 0);  // larger than any tag record
    Atag_registry registry(10);
    EXPECT_TRUE(registry.LoadFrom(table.Walk()));
    std::string name;
    EXPECT_TRUE(registry.GetName(2, name));
    EXPECT_EQ(name, "NAME");
    for (std::uint32_t id : {5u, 6u, 8u}) {
        EXPECT_TRUE(registry.GetName(id, name)) << id;
        EXPECT_TRUE(name.empty() || name.starts_with("*DUPL*")) << id;
    }
    // Each damaged record still holds its number, under an empty or marked name. After X takes 1,
    // the next free id is 3, because 2 is NAME.
    EXPECT_EQ(registry.FirstFreeId(), 1);
    std::uint32_t id = 0;
    registry.Add("X", id);
    EXPECT_EQ(registry.FirstFreeId(), 3);
}

TEST(DtagRegistry, LoadsNames)
{
    FakeTable table;
    table.records[1] = DigitalRecord(1, "DOOR");
    table.records[2] = DigitalRecord(2, "LAMP");
    table.records[3] = DigitalRecord(3, "DOOR");
    Dtag_registry registry(10);
    EXPECT_TRUE(registry.LoadFrom(table.Walk()));
    EXPECT_EQ(registry.Find("LAMP"), 2u);
    EXPECT_EQ(registry.Find("*DUPL*3*DOOR"), 3u);
    // CreateItem of the digital registry makes a dtag.
    EXPECT_NE(dynamic_cast<dtag*>(registry.CreateItem().get()), nullptr);
}

TEST(TagRegistry, AWalkThatCannotGetPastABadRecordEnds)
{
    int calls = 0;
    // A walk stuck on one bad record answers 6 at position 14 on every call. LoadFrom stops after
    // the second call and returns false instead of walking on.
    TableWalk stuck = [&calls](bool, std::span<std::uint8_t>, std::uint16_t&, std::uint32_t& key,
                               std::uint32_t& position) {
        ++calls;
        key = 1;
        position = 14;
        return 6;
    };
    Dtag_registry registry(10);
    EXPECT_FALSE(registry.LoadFrom(stuck));
    EXPECT_EQ(calls, 2);
}

}  // namespace

// A number that pages or groups still refer to is not given to the next new
// name, or that name would take over the references of the deleted one; the
// numbers nothing refers to are given out lowest first as before. Each kind
// of registry asks only about its own kind.
TEST(TagRegistry, ANumberStillReferredToIsPassedOver)
{
    struct Case {
        const char* name;
        std::unique_ptr<tagregistry> registry;
        UseKind kind;
    };
    Case cases[] = {
        {"analog", std::make_unique<Atag_registry>(10), UseKind::AnalogTag},
        {"digital", std::make_unique<Dtag_registry>(10), UseKind::DigitalTag},
        {"message tables", std::make_unique<Menv_registry>(10), UseKind::MessageTable},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Numbers 2 and 5 are referred to as this kind, 3 as another kind.
        SetUseCollector("test", [&](const UseSink& sink) {
            sink(c.kind, 2, "Page 1: Tag Display");
            sink(c.kind, 5, "Overview group 1");
            // The third use goes to a kind other than the registry's own, so number 3 is still
            // given out below.
            sink(c.kind == UseKind::Bitmap ? UseKind::AnalogTag : UseKind::Bitmap, 3, "Page 2: Bitmap");
        });
        tagregistry& names = *c.registry;
        std::uint32_t id = 0;
        ASSERT_TRUE(names.SetNameAt("ONE", 1));
        ASSERT_TRUE(names.SetNameAt("TWO", 2));
        // Id 2 is free but referred to, so FirstFreeId passes over it and gives 3.
        ASSERT_EQ(names.Remove("TWO", 0), 2u);
        EXPECT_EQ(names.FirstFreeId(), 3);
        // Number 3 is referred to only as another kind, so it is given; 5 is passed over like 2.
        ASSERT_TRUE(names.Add("NEW_PRESSURE", id));
        EXPECT_EQ(id, 3u);
        ASSERT_TRUE(names.Add("NEXT", id));
        EXPECT_EQ(id, 4u);
        ASSERT_TRUE(names.Add("AFTER", id));
        EXPECT_EQ(id, 6u) << "5 is referred to although it never had a name";
        // Free numbers left only where references are: the registry is full.
        for (const char* name : {"N7", "N8", "N9"})
            ASSERT_TRUE(names.Add(name, id));
        EXPECT_EQ(names.FirstFreeId(), -1);
        EXPECT_FALSE(names.Add("MORE", id));
        EXPECT_EQ(id, 0u);
        // Once nothing refers to them any more (asked again after a name is
        // freed), the numbers are given out again.
        SetUseCollector("test", {});
        ASSERT_EQ(names.Remove("N9", 0), 9u);
        // 2 now has no name and nothing refers to it, so it is the lowest free id.
        EXPECT_EQ(names.FirstFreeId(), 2);
    }
    // The collector is cleared so later tests find no uses.
    SetUseCollector("test", {});
}

TEST(ProjectUses, FindUsesListsEachPlaceOnceAndTagReferencesAreDecoded)
{
    // NoteTagReference turns a 16-bit reference into a kind and a number: 7 is analog tag 7 and
    // 0x8007 is digital tag 7.
    SetUseCollector("test", [](const UseSink& sink) {
        for (const std::uint16_t reference : {std::uint16_t{7}, std::uint16_t{0x8007}, std::uint16_t{0x4007},
                                              std::uint16_t{0}})
            NoteTagReference([&](UseKind kind, std::uint32_t number) { sink(kind, number, "Page 1: Meter"); },
                             reference);
        sink(UseKind::AnalogTag, 7, "Page 1: Meter");
        sink(UseKind::AnalogTag, 7, "Recipe group 1 \"Mix\"");
    });
    // The Meter page arrives twice for analog 7 yet is listed once, and places keep the order they
    // came in.
    EXPECT_EQ(FindUses(UseKind::AnalogTag, 7), (std::vector<std::string>{"Page 1: Meter", "Recipe group 1 \"Mix\""}));
    EXPECT_EQ(FindUses(UseKind::DigitalTag, 7), std::vector<std::string>{"Page 1: Meter"});
    EXPECT_EQ(ReferencedNumbers(UseKind::AnalogTag), std::set<std::uint32_t>{7});
    EXPECT_TRUE(FindUses(UseKind::AnalogTag, 8).empty());
    const std::vector<std::string> many(15, "Page 9: Text");
    // With 15 places and a limit of 12, the text has 12 place lines and one line for the 3 left
    // over: 13 newlines.
    const std::string text = UseListText(many, 12);
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 13);
    EXPECT_NE(text.find("    and 3 more\n"), std::string::npos) << text;
    SetUseCollector("test", {});
}

// The project's own tables refer to things too: a tag read through a comms
// block refers to the block, an overview group to its analog and digital
// members. Each kind asked for finds all of its own, whichever tables hold
// them, and nothing of the others.
class ProjectTableUses : public ProjectFixture {};

TEST_F(ProjectTableUses, TagAddressesAndGroupMembersAreFoundAsTheirKinds)
{
    CreateAndOpen("USES");
    atag flow;
    flow.SetName("FLOW");
    const std::uint8_t block5[] = {5, 0, 0, 0};
    // A tag addressed through a comms block refers to that block: FLOW to 5 and LAMP to 2.
    flow.SetAddress(0, block5, sizeof block5, kAddressCommsBlock);
    ASSERT_TRUE(flow.Write(1));
    dtag lamp;
    lamp.SetName("LAMP");
    const std::uint8_t block2[] = {2, 0, 0, 0};
    lamp.SetAddress(0, block2, sizeof block2, kAddressCommsBlock);
    ASSERT_TRUE(lamp.Write(1));
    ovClass group(1);
    group.SetName("PUMPS");
    // Group members are tag references: 3 is analog tag 3 and 0x8004 is digital tag 4.
    group.SetMember(0, 3);
    group.SetMember(1, 0x8004);
    ASSERT_EQ(group.Save(Db()), 0);

    const struct {
        UseKind kind;
        std::set<std::uint32_t> numbers;
    } cases[] = {
        {UseKind::CommsBlock, {2, 5}},
        {UseKind::AnalogTag, {3}},
        {UseKind::DigitalTag, {4}},
        {UseKind::MessageTable, {}},
        {UseKind::OverviewGroup, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.kind));
        // Each kind finds only its own numbers; nothing refers to a message table or an overview
        // group.
        EXPECT_EQ(ReferencedNumbers(c.kind), c.numbers);
    }
    EXPECT_EQ(FindUses(UseKind::CommsBlock, 5), std::vector<std::string>{"Tag FLOW: address"});
    EXPECT_EQ(FindUses(UseKind::CommsBlock, 2), std::vector<std::string>{"Tag LAMP: address"});
    EXPECT_EQ(FindUses(UseKind::AnalogTag, 3), std::vector<std::string>{"Overview group 1 \"PUMPS\""});
    EXPECT_EQ(FindUses(UseKind::DigitalTag, 4), std::vector<std::string>{"Overview group 1 \"PUMPS\""});
    EXPECT_TRUE(FindUses(UseKind::AnalogTag, 5).empty());
}

// One name names one tag: the open project's analog and digital registries
// each refuse a name the other holds, for a new tag and for a rename, as
// they refuse one of their own; the name stays where it was.
TEST_F(ProjectTableUses, ANameOfTheOtherKindOfTagIsRefusedAsOneOfItsOwn)
{
    CreateAndOpen("ONENAME");
    tagregistry& analog = *Db().GetAnalogRegistry();
    tagregistry& digital = *Db().GetDigitalRegistry();
    std::uint32_t id = 0;
    ASSERT_TRUE(digital.Add("DIG1", id));
    ASSERT_TRUE(analog.Add("LEVEL", id));
    ASSERT_TRUE(analog.Add("FLOW", id));
    const struct {
        tagregistry& registry;
        const char* name;  // the other kind's
        const char* own;   // a name of its own, to rename
    } cases[] = {{analog, "DIG1", "FLOW"}, {digital, "LEVEL", "DIG1"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::uint32_t count = c.registry.Count();
        // Id is preset to 99, so the refusal must set it to 0.
        id = 99;
        EXPECT_FALSE(c.registry.Add(c.name, id));
        EXPECT_EQ(id, 0u);
        EXPECT_TRUE(c.registry.NameTaken(c.name));
        EXPECT_FALSE(c.registry.RenameId(c.registry.Find(c.own), c.name));
        EXPECT_FALSE(c.registry.Rename(c.own, c.name));
        EXPECT_EQ(c.registry.Find(c.name), 0u);
        EXPECT_NE(c.registry.Find(c.own), 0u);
        EXPECT_EQ(c.registry.Count(), count);
    }
    EXPECT_EQ(digital.Find("DIG1"), 1u);
    EXPECT_EQ(analog.Find("LEVEL"), 1u);
    EXPECT_TRUE(analog.Add("DIG2", id)) << "a name neither holds is taken";
}
