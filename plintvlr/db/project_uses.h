#pragma once
// What in the open project refers to a numbered thing: a tag, a library
// bitmap, a comms block, a message table, an overview group, a recipe group,
// a graphic page (an operation's Goto). A delete asks
// it to say where the thing is used; the code that hands out numbers asks
// it which free numbers something still refers to and passes them over, so
// that a reference to a deleted thing keeps meaning nothing instead of
// passing to the next new thing that would take the lowest free number.
//
// The references live in tables that subsystems above the database read
// (pages, recipe groups, system records): each registers a collector under
// its own name at start-up; the database's own tables (overview groups)
// are collected here. A collector that is not registered is left out.

#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

enum class UseKind { AnalogTag, DigitalTag, Bitmap, CommsBlock, MessageTable, OverviewGroup, RecipeGroup, Page };

// One reference: what it refers to and where it is, as the engineer finds it
// ("Page 3: Tag Display").
using UseSink = std::function<void(UseKind kind, std::uint32_t number, const std::string& where)>;
using UseCollector = std::function<void(const UseSink& sink)>;

// What one element, group or record refers to, without the place.
using UseNote = std::function<void(UseKind kind, std::uint32_t number)>;

// Registering a name again replaces its collector.
void SetUseCollector(std::string_view name, UseCollector collector);

// Every reference of the open project, from every collector.
void CollectUses(const UseSink& sink);
// Every reference the project's records hold as stored, leaving out what an
// editor holds and has not saved: what a save of a new record is held to.
void CollectStoredUses(const UseSink& sink);
// Whether the references being collected are the stored ones only: a
// collector that adds what an editor holds leaves it out then.
bool CollectingStoredUses();
// The kind of thing a project table's records are, keyed by its number,
// when other records refer to them by that number.
std::optional<UseKind> NumberedKindOf(int table);
// The places that refer to the thing, each once, in the collectors' order.
std::vector<std::string> FindUses(UseKind kind, std::uint32_t number);
// Every number of the kind that something refers to.
std::set<std::uint32_t> ReferencedNumbers(UseKind kind);

// The places as a delete's question lists them: one indented line each, at
// most `shown` of them, then how many more there are.
std::string UseListText(const std::vector<std::string>& uses, std::size_t shown = 12);

// Notes a 16-bit tag reference: an analog (top bits 00) or digital (10)
// tag, or the tag whose register bit a reference of form 11 names. No tag
// and the direct register form 01 note nothing.
void NoteTagReference(const UseNote& note, std::uint16_t reference);
