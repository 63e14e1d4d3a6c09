#pragma once
// The question a delete asks when something in the project still uses the
// thing it deletes: every editor that deletes a tag, a comms block, a
// message table or a library bitmap asks it in the same shape, listing the
// places the project's use collectors find.

#include "plintvlr/db/project_uses.h"

#include <cstdint>
#include <string>
#include <string_view>

// "" when nothing uses the thing. `format`, a string-table text, takes the
// thing's name at its first "%s" and the places, as UseListText lists them,
// at its second.
std::string InUseQuestion(std::string_view format, std::string_view name, UseKind kind, std::uint32_t number);
