#pragma once
// Ids of the record journal's entries of the string table.

#define PLV_STRING(name, id, text) inline constexpr int name = id;
#include "plintvlr/db/journal_strings.inc"
#undef PLV_STRING
