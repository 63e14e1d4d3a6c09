#pragma once
// Ids of the database import reader's texts (see plintvlr/base/string_table.h).

#include "plintvlr/base/string_table.h"

#define PLV_STRING(name, id, text) inline constexpr int name = id;
#include "plintvlr/tables/import_strings.inc"
#undef PLV_STRING
