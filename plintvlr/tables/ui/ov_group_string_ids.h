#pragma once
// Ids of the overview group editor's and browser's texts (see
// plintvlr/base/string_table.h).

#include "plintvlr/base/string_table.h"

#define PLV_STRING(name, id, text) inline constexpr int name = id;
#include "plintvlr/tables/ui/ov_group_strings.inc"
#undef PLV_STRING
