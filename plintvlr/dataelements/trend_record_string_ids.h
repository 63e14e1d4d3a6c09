#pragma once
// Ids of the trend recorder's entries of the string table.

#define PLV_STRING(name, id, text) inline constexpr int name = id;
#include "plintvlr/dataelements/trend_record_strings.inc"
#undef PLV_STRING
