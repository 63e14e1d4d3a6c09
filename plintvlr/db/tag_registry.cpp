/*
 * Keeps a registry's names by id in a growable vector, with a hash index for lookup by name, and
 * gives out the lowest id that holds no name and that nothing in the project still refers to.
 * Store and Free keep the index, the count, the total name length and the lowest-maybe-free mark
 * in step on each change, and Clear resets them all together. Listeners hear notices from a copy
 * of the list. The free functions walk project tables record by record, skipping bad records, and
 * read a tag's name out of a raw record.
 */
#include "plintvlr/db/tag_registry.h"

#include "plintvlr/db/adatabase.h"
#include "plintvlr/db/keyed_record_file.h"
#include "plintvlr/db/qs_globals.h"
#include "plintvlr/db/tag_base.h"

#include <algorithm>
#include <cstdio>
#include <memory>

namespace {

// The codes NextRecord answers: a record read, and a record whose check sum is wrong.
constexpr int kRecordOk = 0;
constexpr int kRecordCheckSum = 6;
// A walk reads with room for any record, so that one oversized record does
// not end it.
constexpr std::size_t kLargestRecord = 65535;

// Different names may share a hash, so Find still compares the text and Free matches the id.
std::size_t HashOf(std::string_view name)
{
    return std::hash<std::string_view>{}(name);
}

}  // namespace

tagregistry::tagregistry(std::uint32_t capacity) : capacity_(capacity)
{
    listeners_.reserve(6);
}

tagregistry::~tagregistry() = default;

const std::string* tagregistry::NameAt(std::uint32_t id) const
{
    if (id >= names_.size() || !names_[id])
        return nullptr;
    return &*names_[id];
}

// Freeing first means a replaced name leaves neither its index entry nor its counts behind:
// storing "PUMP" at an id that held "FAN" takes 4 off the total and then adds 5.
void tagregistry::Store(std::uint32_t id, std::string name)
{
    Free(id);
    if (id >= names_.size())
        names_.resize(id + 1);
    byHash_.emplace(HashOf(name), id);
    ++count_;
    totalNameLength_ += static_cast<std::uint32_t>(name.size()) + 1;
    names_[id] = std::move(name);
    // Only a fill of exactly this id moves the mark; FirstFreeId skips any held ids beyond it.
    if (id == lowestMaybeFree_)
        lowestMaybeFree_ = id + 1;
}

// Only this id's index entry goes, since other ids may share the hash. The referenced set is
// dropped so that the next FirstFreeId collects it again.
void tagregistry::Free(std::uint32_t id)
{
    if (id >= names_.size() || !names_[id])
        return;
    auto [at, end] = byHash_.equal_range(HashOf(*names_[id]));
    for (; at != end; ++at) {
        if (at->second == id) {
            byHash_.erase(at);
            break;
        }
    }
    --count_;
    referenced_.reset();
    totalNameLength_ -= static_cast<std::uint32_t>(names_[id]->size()) + 1;
    names_[id].reset();
    // Id 0 is never given out, so it never lowers the mark.
    if (id != 0 && id < lowestMaybeFree_)
        lowestMaybeFree_ = id;
}

bool tagregistry::Add(std::string_view name, std::uint32_t& id)
{
    id = Find(name);
    // A present name still leaves its id in `id`.
    if (id != 0 || NameTaken(name))
        return false;
    const std::int32_t free = FirstFreeId();
    if (free < 0)
        return false;
    id = static_cast<std::uint32_t>(free);
    Store(id, std::string(name));
    return true;
}

std::uint32_t tagregistry::Find(std::string_view name) const
{
    // The lowest of the ids that hold the name (a name stored at id 0 is
    // never found: 0 means none).
    std::uint32_t found = 0;
    auto [at, end] = byHash_.equal_range(HashOf(name));
    for (; at != end; ++at) {
        const std::uint32_t id = at->second;
        // Each index entry points at an id that holds a name, because Free erases the entry with
        // the name.
        if (id != 0 && (found == 0 || id < found) && *names_[id] == name)
            found = id;
    }
    return found;
}

bool tagregistry::GetName(std::uint32_t id, std::string& name) const
{
    const std::string* stored = NameAt(id);
    if (!stored)
        return false;
    name = *stored;
    return true;
}

// The flag is not used here.
std::uint32_t tagregistry::Remove(std::string_view name, int)
{
    const std::uint32_t id = Find(name);
    if (id != 0)
        Free(id);
    return id;
}

bool tagregistry::Next(std::string& name, std::uint32_t& id, int direction)
{
    // The ids from names_.size() to the capacity are all free.
    const auto count = static_cast<std::int64_t>(names_.size());
    if (direction == kWalkForward || direction == kWalkBackward) {
        const int step = direction == kWalkForward ? 1 : -1;
        // A 64-bit position, so that stepping back from 0 gives -1 and ends the loop instead of
        // wrapping. With names at 2 and 5, a forward step from 2 lands on 5.
        std::int64_t i = std::int64_t{iterationPosition_} + step;
        // A backward walk from past the end starts at the last id that could hold a name.
        if (step < 0)
            i = std::min(i, count - 1);
        for (; i >= 0 && i < count; i += step) {
            if (names_[static_cast<std::size_t>(i)]) {
                iterationPosition_ = static_cast<std::int32_t>(i);
                id = static_cast<std::uint32_t>(i);
                name = *names_[static_cast<std::size_t>(i)];
                return true;
            }
        }
        iterationPosition_ = 0;
        return false;
    }
    // Any other direction reads the position itself, and fails when it holds no name.
    if (iterationPosition_ < 0 || !GetName(static_cast<std::uint32_t>(iterationPosition_), name))
        return false;
    id = static_cast<std::uint32_t>(iterationPosition_);
    return true;
}

bool tagregistry::SetIteration(int kind, std::int32_t position)
{
    if (kind < 1 || kind > 4)
        return false;
    iterationKind_ = kind;
    iterationPosition_ = position;
    return true;
}

std::unique_ptr<browseable> tagregistry::CreateItemFor(std::int32_t)
{
    return nullptr;
}

bool tagregistry::Load()
{
    return false;
}

std::uint32_t tagregistry::Count() const
{
    return count_;
}

std::uint32_t tagregistry::GetTotalNameLength() const
{
    return totalNameLength_;
}

// Const but updates the mutable mark and cache. With names at 1 and 2 and id 3 referenced, the
// mark moves to 3 and 4 is returned. Referenced ids do not move the mark, since they are given out
// once the set is collected again without them.
std::int32_t tagregistry::FirstFreeId() const
{
    // The ids passed here hold names, so the next search starts behind them.
    while (lowestMaybeFree_ < names_.size() && names_[lowestMaybeFree_])
        ++lowestMaybeFree_;
    if (keptKind_ && !referenced_)
        referenced_ = ReferencedNumbers(*keptKind_);
    std::uint32_t id = lowestMaybeFree_;
    // Ids from names_.size() up hold no name, so only the referenced set can skip them.
    while (id < capacity_ && ((id < names_.size() && names_[id]) || (referenced_ && referenced_->contains(id))))
        ++id;
    return id < capacity_ ? static_cast<std::int32_t>(id) : -1;
}

std::uint32_t tagregistry::GetNameLength(std::uint32_t id) const
{
    // Id 0 never counts as holding a name.
    const std::string* name = id == 0 ? nullptr : NameAt(id);
    return name ? static_cast<std::uint32_t>(name->size()) : 0;
}

bool tagregistry::SetNameAt(std::string_view name, std::uint32_t id)
{
    // Id 0 means "none" to every caller of Find; a name there could not be found.
    if (id == 0 || id >= capacity_)
        return false;
    std::string stored(name);
    if (Find(name) != 0) {
        char marked[kMaxTagName + 1];
        // snprintf cuts the marked text to kMaxTagName characters.
        std::snprintf(marked, sizeof marked, "*DUPL*%u*%s", static_cast<unsigned>(id), stored.c_str());
        stored = marked;
    }
    Store(id, std::move(stored));
    return true;
}

bool tagregistry::NameTaken(std::string_view name) const
{
    if (Find(name) != 0)
        return true;
    const std::uint32_t other = otherKind_ ? otherKind_->Find(name) : 0;
    // The other kind's tag that is turning into this kind does not block its own name.
    return other != 0 && other != turningFrom_;
}

bool tagregistry::Rename(std::string_view oldName, std::string_view newName)
{
    // Checking first means SetNameAt below never finds the new name and so never marks it as a
    // duplicate.
    if (NameTaken(newName))
        return false;
    const std::uint32_t id = Find(oldName);
    if (id == 0)
        return false;
    Remove(oldName, 1);
    SetNameAt(newName, id);
    return true;
}

bool tagregistry::RenameId(std::uint32_t id, std::string_view newName)
{
    if (NameTaken(newName))
        return false;
    if (id == 0 || id >= capacity_)
        return false;
    // An id that held no name gets this one.
    Store(id, std::string(newName));
    return true;
}

// Listeners, the other kind, the turning id and the kept kind stay set.
void tagregistry::Clear()
{
    names_.clear();
    byHash_.clear();
    count_ = 0;
    totalNameLength_ = 0;
    lowestMaybeFree_ = 1;
    iterationPosition_ = 0;
    referenced_.reset();
}

void tagregistry::AddListener(RegistryListener* listener)
{
    if (listener && std::find(listeners_.begin(), listeners_.end(), listener) == listeners_.end()) {
        // Grows the list five at a time.
        if (listeners_.size() == listeners_.capacity())
            listeners_.reserve(listeners_.size() + 5);
        listeners_.push_back(listener);
    }
}

void tagregistry::RemoveListener(RegistryListener* listener)
{
    std::erase(listeners_, listener);
}

void tagregistry::NotifyListeners(UINT message, WPARAM wParam, LPARAM lParam)
{
    // A listener may take itself (or another) out while it is told; each one
    // still listening when its turn comes hears the notice once.
    const std::vector<RegistryListener*> snapshot = listeners_;
    for (RegistryListener* listener : snapshot) {
        if (std::find(listeners_.begin(), listeners_.end(), listener) != listeners_.end())
            listener->OnRegistryNotice(message, wParam, lParam);
    }
}

void tagregistry::Announce(UINT message, const std::string& name, std::uint32_t id, LPARAM bits)
{
    // wParam points into `name` and is valid only for the call. The id is OR-ed with the kind's
    // bits: digital tag 12 gives 0x800C.
    NotifyListeners(message, reinterpret_cast<WPARAM>(name.c_str()), static_cast<LPARAM>(id) | bits);
}

int WalkTable(const TableWalk& walk, const std::function<void(std::uint32_t, std::span<const std::uint8_t>)>& take)
{
    const DfRecordRoom room;
    // Room for the largest record, so one oversized record does not end the walk.
    const std::span<std::uint8_t> buffer(room.data(), kLargestRecord);
    std::uint32_t position = 0;
    int taken = 0;
    for (bool first = true;; first = false) {
        std::uint16_t length = static_cast<std::uint16_t>(buffer.size());
        std::uint32_t key = 0;
        const std::uint32_t before = position;
        const int code = walk(first, buffer, length, key, position);
        // A bad record is skipped; a walk that cannot get past one ends.
        if (code == kRecordCheckSum && (first || position != before))
            continue;
        if (code != kRecordOk)
            break;
        // The length is clipped to the buffer whatever the walk reported.
        take(key, std::span<const std::uint8_t>(buffer.data(), std::min<std::size_t>(length, buffer.size())));
        ++taken;
    }
    return taken;
}

TableWalk TableWalkOf(adatabase& db, int table)
{
    // Holds the database by reference: the walk must not outlive it.
    return [&db, table](bool first, std::span<std::uint8_t> buffer, std::uint16_t& length, std::uint32_t& key,
                        std::uint32_t& position) {
        // Reset on each step, since NextRecord overwrites the length with the record's.
        length = static_cast<std::uint16_t>(std::min<std::size_t>(buffer.size(), kLargestRecord));
        return db.NextRecord(table, first, buffer.data(), length, key, position);
    };
}

TableWalk OpenProjectTableWalk(int table)
{
    return TableWalkOf(_QSglobals.GetDatabase(), table);
}

std::string TagRecordName(std::span<const std::uint8_t> record, std::size_t addressLengthOffset)
{
    if (record.size() <= addressLengthOffset)
        return {};
    // Layout: the address length byte, the address, then the name's length byte. With the offset
    // at 4 and record[4] = 3, the length byte is at 8 and the name starts at 9.
    const std::size_t at = addressLengthOffset + 1 + record[addressLengthOffset];
    if (at >= record.size())
        return {};
    const std::size_t length = std::min<std::size_t>(record[at], record.size() - at - 1);
    std::string_view name(reinterpret_cast<const char*>(record.data() + at + 1), length);
    // The name ends at its first zero byte or at the record's end.
    return std::string(name.substr(0, std::min(name.find('\0'), name.size())));
}
