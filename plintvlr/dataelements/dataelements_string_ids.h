#pragma once
// Ids of the data elements' entries of the string table.

#define PLV_STRING(name, id, text) inline constexpr int name = id;
#include "plintvlr/dataelements/dataelements_strings.inc"
#undef PLV_STRING
