#pragma once
// The numbers of records the engineer deleted while other records named
// them, as a project keeps them beside its tables ("delnums.wcf", a keyed
// record file): one record per number, keyed by the code of its kind in the
// top byte and the number below it, holding the number (u32, little end).
#include "plintvlr/db/project_uses.h"

#include <array>
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <utility>

using DeletedNumbers = std::set<std::pair<UseKind, std::uint32_t>>;

// The file's key of a number of a kind; none for a number that does not
// fit below the kind's code (such numbers are never given out).
std::optional<std::uint32_t> DeletedNumberKey(UseKind kind, std::uint32_t number);
// The record stored under a number's key.
std::array<std::uint8_t, 4> DeletedNumberRecord(std::uint32_t number);
// What the file holds; empty when there is none. A record whose check
// fails or whose key names no kind is passed over; a chain that breaks ends
// the walk with what was read.
DeletedNumbers ReadDeletedNumbers(const std::string& path);
