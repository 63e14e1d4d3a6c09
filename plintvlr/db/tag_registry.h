#pragma once
// An id-indexed table of names: the ids are the record keys of a project
// table (tag numbers) or the numbers of pooled texts. Id 0 is never given
// out, so ids run from 1 to capacity - 1. The tag registries announce every
// added or removed tag to the windows that listen (the tag combo boxes).

#include "platform/base/win_types.h"
#include "plintvlr/db/browseable.h"
#include "plintvlr/db/project_uses.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

class adatabase;

// Notices of the tag registries: wParam points at the name's text (valid for
// the call), lParam is the tag number, with kDigitalNoticeBit for a digital tag.
inline constexpr UINT kTagAddedNotice = 1444;
inline constexpr UINT kTagRemovedNotice = 1445;
inline constexpr LPARAM kDigitalNoticeBit = 0x8000;
// Sent to every open editor after a channel's protocol was changed and the
// records on it rewritten: an editor keeping a copy of such a record, or
// address rows built for the old protocols, takes them afresh. No parameters.
inline constexpr UINT kChannelsChangedNotice = 1446;

// Walking directions of Next.
inline constexpr int kWalkForward = 100;
inline constexpr int kWalkBackward = 101;

// Whatever listens to a registry: a window sits on this through its window
// messages. Notices are sent synchronously, so the registry has already
// changed when the listener hears of it.
class RegistryListener {
public:
    virtual ~RegistryListener() = default;
    virtual LRESULT OnRegistryNotice(UINT message, WPARAM wParam, LPARAM lParam) = 0;
};

// One step of a walk over a project table, answered as the project
// database's NextRecord answers it: 0 a record (its length and key set), 6 a
// record whose check sum is wrong (the position moved past it), anything
// else the end.
using TableWalk = std::function<int(bool first, std::span<std::uint8_t> buffer, std::uint16_t& length,
                                    std::uint32_t& key, std::uint32_t& position)>;

class tagregistry {
public:
    explicit tagregistry(std::uint32_t capacity);
    virtual ~tagregistry();
    tagregistry(const tagregistry&) = delete;
    tagregistry& operator=(const tagregistry&) = delete;

    // When the name is present: its id and false. Else the lowest free id
    // from 1 takes a copy of the name: that id and true. Full, or the name
    // is the other kind's (NameTaken): id 0, false.
    virtual bool Add(std::string_view name, std::uint32_t& id);
    // The lowest id whose name equals this one exactly; 0 when none.
    virtual std::uint32_t Find(std::string_view name) const;
    // False for an id outside the registry or a free one.
    virtual bool GetName(std::uint32_t id, std::string& name) const;
    // Frees the name's id and returns it; 0 when the name is absent. The
    // flag belongs to the derived registries.
    virtual std::uint32_t Remove(std::string_view name, int flag);
    // kWalkForward / kWalkBackward: the nearest set id after / before the
    // position, which moves there; past either end the position goes back to
    // 0 and the answer is false. Any other direction reads the position itself.
    virtual bool Next(std::string& name, std::uint32_t& id, int direction);
    // Kinds 1-4 only.
    virtual bool SetIteration(int kind, std::int32_t position);
    // A new browse row for the registry's kind of item; the caller owns it.
    virtual std::unique_ptr<browseable> CreateItem() = 0;
    virtual std::unique_ptr<browseable> CreateItemFor(std::int32_t number);
    // Fills the registry from the open project.
    virtual bool Load();
    virtual std::uint32_t Count() const;

    std::uint32_t Capacity() const { return capacity_; }
    // The sum of length + 1 over all names.
    std::uint32_t GetTotalNameLength() const;
    // The lowest free id from 1 that nothing in the project refers to (see
    // KeepReferencedIds); -1 when there is none. Add gives out this id.
    std::int32_t FirstFreeId() const;
    // 0 for a free id or one outside 1 to capacity - 1.
    std::uint32_t GetNameLength(std::uint32_t id) const;
    // Puts a name at an id (false for id 0 or one past the capacity). A name
    // that is present already (under any id) becomes "*DUPL*<id>*<name>",
    // cut to 32 characters, so that a table holding a name twice keeps both.
    bool SetNameAt(std::string_view name, std::uint32_t id);
    // The old name is removed through Remove (flag 1) and the new one set at
    // its id; false when the new name is present or the old one absent.
    bool Rename(std::string_view oldName, std::string_view newName);
    // Replaces an id's name, no notices; false when the new name is present.
    bool RenameId(std::uint32_t id, std::string_view newName);
    // The registry of the other kind of tag of the same project (not
    // owned): one name names one tag, so Add, Rename and RenameId refuse a
    // name the other holds as they refuse one of their own. Loading keeps
    // what the tables hold.
    void SetOtherKind(const tagregistry* other) { otherKind_ = other; }
    // Whether this registry or the other kind's holds the name.
    bool NameTaken(std::string_view name) const;
    // A tag turning from the other kind keeps its name: while the other
    // kind's number is given here, the name that number holds there is not
    // taken for this registry (the save that adds it here frees it there).
    // 0 for none.
    void SetTurningFrom(std::uint32_t otherId) { turningFrom_ = otherId; }
    // Frees every name, without notices; the walk starts again at 0.
    void Clear();

    int GetIterationKind() const { return iterationKind_; }
    std::int32_t GetIterationPosition() const { return iterationPosition_; }

    // Listeners are not owned; each hears the notices in the order it was added.
    void AddListener(RegistryListener* listener);
    void RemoveListener(RegistryListener* listener);
    void NotifyListeners(UINT message, WPARAM wParam, LPARAM lParam);

protected:
    // The ids are numbers that the project's pages, groups and records refer
    // to by `kind`: a free id something still refers to is not given out,
    // or the next new name would inherit the references of a deleted one.
    void KeepReferencedIds(UseKind kind) { keptKind_ = kind; }
    const std::string* NameAt(std::uint32_t id) const;
    // Every id from this one to the capacity is free.
    std::uint32_t IdEnd() const { return static_cast<std::uint32_t>(names_.size()); }
    // The tag notices: wParam the name's text, lParam the id with the kind's bits.
    void Announce(UINT message, const std::string& name, std::uint32_t id, LPARAM bits);

private:
    // Every change of a name goes through these, so that the index and the
    // lowest free id stay true.
    void Store(std::uint32_t id, std::string name);
    void Free(std::uint32_t id);

    std::uint32_t capacity_;
    // Grown to the highest id that was given a name: a registry of 65,536
    // ids is made at every opening of a project, mostly for a few names.
    std::vector<std::optional<std::string>> names_;
    // The ids of the names by the names' hashes: a project of thousands of
    // tags or texts finds a name without comparing it with every other.
    std::unordered_multimap<std::size_t, std::uint32_t> byHash_;
    // Every id from 1 below this one holds a name.
    mutable std::uint32_t lowestMaybeFree_ = 1;
    // The names held and their lengths with a terminating zero each, kept by
    // Store and Free: the project's size is asked for at every stored table,
    // and counting a registry of 65,536 ids each time cost more than storing.
    std::uint32_t count_ = 0;
    std::uint32_t totalNameLength_ = 0;
    int iterationKind_ = 1;
    std::int32_t iterationPosition_ = 0;
    std::vector<RegistryListener*> listeners_;
    std::optional<UseKind> keptKind_;
    const tagregistry* otherKind_ = nullptr;
    std::uint32_t turningFrom_ = 0;
    // The referred-to ids, asked for when an id is first given out and
    // again after a name was freed: collecting them reads every page.
    mutable std::optional<std::set<std::uint32_t>> referenced_;
};

// Walks a table and hands each readable record to `take` with its key;
// records whose check sum is wrong are skipped. The number of records taken.
int WalkTable(const TableWalk& walk, const std::function<void(std::uint32_t key, std::span<const std::uint8_t>)>& take);
// A walk over a table of a project database, and of the open project's.
TableWalk TableWalkOf(adatabase& db, int table);
TableWalk OpenProjectTableWalk(int table);

// The name in a tag record whose input address length is at
// `addressLengthOffset`, the address and the name's length byte behind it.
// As much of the name as the record holds: a tag whose record is cut short
// still keeps its number from being given out again.
std::string TagRecordName(std::span<const std::uint8_t> record, std::size_t addressLengthOffset);
