/*
 * Reads and writes recipe groups, each stored as a little-endian record: group number, a length
 * byte holding the name length plus 1, the name with a trailing zero, a tag count, then the tags.
 * TRecipeArray loads every record of the recipes table, keeps the groups sorted by number, and
 * remembers the keys of unreadable records so new groups never reuse them. ReloadRecipeGroups
 * loads the groups and then applies use counts from the id counter files. A project-wide array
 * pointer, set through SetProjectRecipeList, lets the use collector and the place lists read the
 * groups; while it is null they report nothing.
 */
#include "plintvlr/tables/recipe_groups.h"

#include "plintvlr/db/adatabase.h"
#include "plintvlr/db/id_counter.h"
#include "plintvlr/db/keyed_record_file.h"
#include "plintvlr/db/project_uses.h"
#include "plintvlr/db/tag_registry.h"
#include "plintvlr/tables/recipe_string_ids.h"
#include "platform/base/little_endian.h"

#include <algorithm>
#include <cstdio>

TRecipeGroup::TRecipeGroup(std::uint16_t number, const std::uint8_t* record, std::size_t length) : number_(number)
{
    // A record shorter than 3 bytes leaves the group with the key's number, no name and no tags.
    if (!record || length < 3)
        return;
    // The number stored in the record replaces the key passed in.
    number_ = GetLe16(record);
    const std::size_t nameField = record[2];  // name length + 1
    std::size_t at = 3;
    if (nameField > 0) {
        // The name is clipped to the bytes the record holds.
        std::size_t nameLength = std::min(nameField - 1, length - at);
        name_.assign(reinterpret_cast<const char*>(record + at), nameLength);
        // A NUL inside the stored name ends it.
        name_ = name_.c_str();
    }
    at += nameField;
    // A record that ends before the tag count keeps its name and has no tags.
    if (at + 2 > length)
        return;
    const std::size_t count = GetLe16(record + at);
    at += 2;
    // The count is followed only while whole tags remain, and AddTag stops at kMaxTags.
    for (std::size_t i = 0; i < count && at + 2 <= length; ++i, at += 2)
        AddTag(GetLe16(record + at));
}

int TRecipeGroup::AddTag(std::uint16_t tag)
{
    // Duplicate tags are accepted; only the tag limit refuses one.
    if (tags_.size() >= kMaxTags)
        return -1;
    tags_.push_back(tag);
    return 1;
}

bool TRecipeGroup::RemoveTag(std::uint16_t tag)
{
    // Every occurrence of the tag is removed.
    return std::erase(tags_, tag) != 0;
}

std::vector<std::uint8_t> TRecipeGroup::Encode() const
{
    // The name's length byte holds length + 1, so a longer name is cut
    // rather than stored with a length that would misplace the tag list.
    const std::size_t nameLength = std::min<std::size_t>(name_.size(), 254);
    const std::size_t nameField = nameLength + 1;
    // For the name "AB" and one tag, this is 5 + 3 + 2 = 10 bytes: number, 3, 'A', 'B', 0, count
    // 1, then the tag.
    std::vector<std::uint8_t> record(5 + nameField + 2 * tags_.size(), 0);
    PutLe16(record.data(), number_);
    record[2] = static_cast<std::uint8_t>(nameField);
    std::copy_n(name_.begin(), nameLength, record.begin() + 3);
    std::size_t at = 3 + nameField;
    PutLe16(&record[at], static_cast<std::uint16_t>(tags_.size()));
    at += 2;
    for (std::uint16_t tag : tags_) {
        PutLe16(&record[at], tag);
        at += 2;
    }
    return record;
}

int TRecipeGroup::Write(adatabase& db) const
{
    const std::vector<std::uint8_t> record = Encode();
    return db.PutRecipe(number_, record.data(), static_cast<std::uint16_t>(record.size()));
}

int TRecipeGroup::Remove(adatabase& db) const
{
    return db.DeleteRecipe(number_);
}

void TRecipeArray::Insert(const TRecipeGroup& group)
{
    // Inserting after any equal numbers keeps groups_ sorted by number.
    auto at = std::upper_bound(groups_.begin(), groups_.end(), group.GetNumber(),
                               [](std::uint16_t n, const TRecipeGroup& g) { return n < g.GetNumber(); });
    groups_.insert(at, group);
}

int TRecipeArray::Load(adatabase& db)
{
    groups_.clear();
    unreadable_.clear();
    const TableWalk table = TableWalkOf(db, kTableRecipes);
    int last = DF_OK;
    // This wraps the table walker to note the key of each record with a bad check and to keep the
    // last status.
    const TableWalk walk = [&](bool first, std::span<std::uint8_t> buffer, std::uint16_t& length,
                               std::uint32_t& key, std::uint32_t& position) {
        last = table(first, buffer, length, key, position);
        if (last == DF_BAD_CHECK)
            unreadable_.insert(key);
        return last;
    };
    const int read = WalkTable(walk, [this](std::uint32_t key, std::span<const std::uint8_t> record) {
        Insert(TRecipeGroup(static_cast<std::uint16_t>(key), record.data(), record.size()));
    });
    // A walk that followed the last link to its end answers "not found".
    return read > 0 && unreadable_.empty() && last == DF_NOT_FOUND ? 1 : 0;
}

void TRecipeArray::ApplyUseCounts(const TIdCounter& counter)
{
    // A group the counter does not name keeps its count: the uses of
    // elements not stored yet, on a page open in an editor, are in no
    // counter file, and they must keep the group from being changed.
    for (const TIdCount& pair : counter.Pairs())
        if (TRecipeGroup* group = FindByNumber(pair.id))
            group->SetUseCount(pair.count);
}

int TRecipeArray::Add(TRecipeGroup& group)
{
    if (groups_.size() >= kMaxGroups)
        return -1;
    std::uint16_t candidate = 1;
    // Takes the lowest free number from 1 that is neither a loaded group nor an unreadable record.
    // With groups 1, 2 and 4 and record 3 unreadable, the new group gets 5.
    while (FindByNumber(candidate) || unreadable_.count(candidate))
        ++candidate;
    group.SetNumber(candidate);
    Insert(group);
    return 1;
}

bool TRecipeArray::Drop(std::uint16_t number)
{
    auto at = std::find_if(groups_.begin(), groups_.end(), [&](const TRecipeGroup& g) { return g.GetNumber() == number; });
    if (at == groups_.end())
        return false;
    groups_.erase(at);
    return true;
}

int TRecipeArray::Remove(adatabase& db, const std::string& name)
{
    // Only the first group with that name is removed.
    auto at = std::find_if(groups_.begin(), groups_.end(), [&](const TRecipeGroup& g) { return g.GetName() == name; });
    if (at == groups_.end())
        return -1;
    at->Remove(db);
    groups_.erase(at);
    return 1;
}

TRecipeGroup* TRecipeArray::FindByName(const std::string& name)
{
    for (TRecipeGroup& g : groups_)
        if (g.GetName() == name)
            return &g;
    return nullptr;
}

TRecipeGroup* TRecipeArray::FindByNumber(std::uint16_t number)
{
    // Number 0 is never a group; Add starts counting from 1.
    if (number == 0)
        return nullptr;
    for (TRecipeGroup& g : groups_)
        if (g.GetNumber() == number)
            return &g;
    return nullptr;
}

void TRecipeArray::GetNames(std::vector<std::string>& names) const
{
    // Names are appended to whatever the vector already holds.
    for (const TRecipeGroup& g : groups_)
        names.push_back(g.GetName());
}

void ReloadRecipeGroups(TRecipeArray& recipes, adatabase& db)
{
    recipes.Load(db);
    TIdCounter counter;
    // Use counts are applied only when every counter file loads.
    if (counter.LoadAll())
        recipes.ApplyUseCounts(counter);
}

namespace {
// Not owned here; it is null until a list is set.
TRecipeArray* g_projectRecipes = nullptr;
}  // namespace

TRecipeArray* GetProjectRecipeList()
{
    return g_projectRecipes;
}

void SetProjectRecipeList(TRecipeArray* recipes)
{
    g_projectRecipes = recipes;
}

void RegisterRecipeUseCollector()
{
    SetUseCollector("recipe groups", [](const UseSink& sink) {
        const TRecipeArray* recipes = GetProjectRecipeList();
        if (!recipes)
            return;
        for (const TRecipeGroup& group : recipes->Groups()) {
            char where[96];
            // The place text is cut to 95 characters by snprintf.
            std::snprintf(where, sizeof where, FindStringText(kStrUseRecipeGroup),
                          static_cast<unsigned>(group.GetNumber()), group.GetName().c_str());
            for (const std::uint16_t tag : group.GetTags())
                NoteTagReference([&](UseKind kind, std::uint32_t number) { sink(kind, number, where); }, tag);
        }
    });
}

std::vector<std::string> RecipeGroupPlaces()
{
    std::vector<std::string> places;
    if (const TRecipeArray* recipes = GetProjectRecipeList()) {
        for (const TRecipeGroup& group : recipes->Groups()) {
            char where[96];
            std::snprintf(where, sizeof where, FindStringText(kStrUseRecipeGroup),
                          static_cast<unsigned>(group.GetNumber()), group.GetName().c_str());
            places.emplace_back(where);
        }
    }
    return places;
}

std::vector<std::string> RecipeOperationPlaces()
{
    std::vector<std::string> places;
    if (const TRecipeArray* recipes = GetProjectRecipeList()) {
        for (const TRecipeGroup& group : recipes->Groups())
            for (std::string& place : FindUses(UseKind::RecipeGroup, group.GetNumber()))
                if (std::find(places.begin(), places.end(), place) == places.end())
                    places.push_back(std::move(place));
    }
    return places;
}
