#pragma once
// Every put or delete that the project database refused and said why (a
// project that cannot be written, a full disk, a table file removed or
// replaced), counted over the run of the program. A window whose save was
// stopped can tell from it that no answer of the engineer's stopped it,
// only the project, and offer a way out that needs no write.

#include <cstdint>

std::uint32_t RefusedChangeCount();
// Counts one refusal; the database calls it as it says one.
void CountRefusedChange();
