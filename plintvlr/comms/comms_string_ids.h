#pragma once
// Ids of the communications entries of the string table (see base/string_table.h).

#define PLV_STRING(name, id, text) inline constexpr int name = id;
#include "plintvlr/comms/comms_strings.inc"
#undef PLV_STRING
