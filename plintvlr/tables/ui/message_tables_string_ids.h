#pragma once
// Ids of the message table editor's and browser's texts (see plintvlr/base/string_table.h).

#include "plintvlr/base/string_table.h"

#define PLV_STRING(name, id, text) inline constexpr int name = id;
#include "plintvlr/tables/ui/message_tables_strings.inc"
#undef PLV_STRING
