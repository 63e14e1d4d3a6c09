#pragma once
// Ids of the tag editor's texts of the string table (see plintvlr/base/string_table.h).

#include "plintvlr/base/string_table.h"

#define PLV_STRING(name, id, text) inline constexpr int name = id;
#include "plintvlr/tables/ui/tag_editor_strings.inc"
#undef PLV_STRING

// The frequency choice list of tags and comms blocks: the texts of the first
// 16 codes of the frequency table (plintvlr/db/frequency_codes.h), in order.
inline constexpr int kFrequencyListTexts[] = {kStrFreqInactive, kStrFreq01, kStrFreq02, kStrFreq03,
                                              kStrFreq04,       kStrFreq05, kStrFreq06, kStrFreq07,
                                              kStrFreq08,       kStrFreq09, kStrFreq1,  kStrFreq2,
                                              kStrFreq5,        kStrFreq10, kStrFreq30, kStrFreq60};
