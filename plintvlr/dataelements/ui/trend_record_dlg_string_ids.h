#pragma once
// Ids of the "Trend Recorder" dialog's entries of the string table.

#define PLV_STRING(name, id, text) inline constexpr int name = id;
#include "plintvlr/dataelements/ui/trend_record_dlg_strings.inc"
#undef PLV_STRING
