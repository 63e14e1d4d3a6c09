#pragma once
// Ids of the key operations' and touch regions' entries of the string table.

#define PLV_STRING(name, id, text) inline constexpr int name = id;
#include "plintvlr/dataelements/operation_strings.inc"
#undef PLV_STRING
