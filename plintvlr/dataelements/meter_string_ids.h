#pragma once
// Ids of the meter's entries of the string table: its profile keys, report
// lines, label names and messages.

#define PLV_STRING(name, id, text) inline constexpr int name = id;
#include "plintvlr/dataelements/meter_strings.inc"
#undef PLV_STRING
