#pragma once
// One look at the chains of a keyed record file, which the checks, the
// mending, the compaction and the planning of a write all take what they
// need from.

#include "plintvlr/db/keyed_record_file_window.h"

#include <cstdint>
#include <vector>

namespace df_detail {

struct SurveyedBlock {
    std::uint32_t at = 0;
    DfRecordHeader header;
};

// What a look at the chains found. A chain is sound when it ends, each of
// its blocks lies in the file and shares no byte with another block looked
// at, and (the live chain) its keys rise.
struct ChainSurvey {
    // Each chain's blocks from its head by the forward links, up to where
    // it is damaged.
    std::vector<SurveyedBlock> live;
    std::vector<SurveyedBlock> free;
    bool liveSound = true;
    bool freeSound = true;
    // The blocks whose back link lags behind the forward links.
    struct Lagging {
        std::uint32_t at;
        std::uint32_t previous;  // the back link it should have
        int chain;
    };
    std::vector<Lagging> lagging;

    bool Sound() const { return liveSound && freeSound; }
};

enum class SurveyOf { BothChains, FreeChain };

// Walks the chains of a begun window from their heads by their forward
// links, which alone say what the file holds: the back links are only
// compared. Only the free chain (SurveyOf::FreeChain) leaves the live
// chain unlooked at, so sound, and its blocks out of the overlap check.
ChainSurvey SurveyChains(DfFileWindow& file, SurveyOf chains);

}  // namespace df_detail
