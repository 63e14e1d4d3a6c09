#pragma once
// Ids of the tag editor's texts of the string table (see plintvlr/base/string_table.h).

#include "plintvlr/base/string_table.h"

#define PLV_STRING(name, id, text) inline constexpr int name = id;
#include "plintvlr/tables/ui/tag_editor_strings.inc"
#undef PLV_STRING
