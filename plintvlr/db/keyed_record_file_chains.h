#pragma once
// A look at both chains of a keyed record file, for the checks, the mending
// and the compaction.

#include <cstdint>
#include <utility>
#include <vector>

namespace df_detail {

// What a look at both chains found.
struct ChainSurvey {
    bool sound = true;  // both chains end, lie in the file and share no bytes; live keys rise
    std::vector<std::pair<std::uint32_t, std::uint32_t>> lagging;  // block, the back link it should have
};

// Walks both chains from their heads by their forward links, which alone say
// what the file holds: the back links are only compared. 0, or 4 for a file
// whose header cannot be read.
int SurveyChains(int handle, ChainSurvey& survey);

}  // namespace df_detail
