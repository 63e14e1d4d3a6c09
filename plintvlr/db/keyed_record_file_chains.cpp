#include "plintvlr/db/keyed_record_file_chains.h"

#include "platform/base/little_endian.h"

#include <algorithm>

namespace df_detail {

namespace {

struct Extent {
    std::uint64_t begin;
    std::uint64_t end;
    bool free;
    bool operator<(const Extent& other) const { return begin < other.begin; }
};

// Live blocks that share bytes damage the live chain; a free block that
// shares bytes with any other block damages the free chain.
void CheckOverlaps(ChainSurvey& survey)
{
    std::vector<Extent> extents;
    extents.reserve(survey.live.size() + survey.free.size());
    for (const auto* blocks : {&survey.live, &survey.free})
        for (const SurveyedBlock& b : *blocks)
            extents.push_back(Extent{b.at, b.at + BlockSize(b.header.length), blocks == &survey.free});
    std::sort(extents.begin(), extents.end());
    std::uint64_t end = 0;      // the furthest end of the blocks before
    std::uint64_t liveEnd = 0;  // the same of the live blocks
    for (std::size_t i = 0; i < extents.size(); ++i) {
        const Extent& e = extents[i];
        if (e.free && (e.begin < end || (i + 1 < extents.size() && extents[i + 1].begin < e.end)))
            survey.freeSound = false;
        if (!e.free) {
            if (e.begin < liveEnd)
                survey.liveSound = false;
            liveEnd = std::max(liveEnd, e.end);
        }
        end = std::max(end, e.end);
    }
}

}  // namespace

ChainSurvey SurveyChains(DfFileWindow& file, SurveyOf chains)
{
    ChainSurvey survey;
    for (int chain : {DF_LIVE_CHAIN, DF_FREE_CHAIN}) {
        if (chain == DF_LIVE_CHAIN && chains == SurveyOf::FreeChain)
            continue;
        std::vector<SurveyedBlock>& blocks = chain == DF_LIVE_CHAIN ? survey.live : survey.free;
        bool& sound = chain == DF_LIVE_CHAIN ? survey.liveSound : survey.freeSound;
        std::uint32_t previous = 0;
        std::uint32_t lastKey = 0;
        const int rc = file.WalkChain(chain, [&](std::uint32_t at, const DfRecordHeader& h) {
            const std::uint64_t end = at + BlockSize(h.length);
            if (end > static_cast<std::uint64_t>(file.Size()) || (chain == DF_LIVE_CHAIN && previous && h.key <= lastKey)) {
                sound = false;
                return false;
            }
            if (h.previous != previous)
                survey.lagging.push_back(ChainSurvey::Lagging{at, previous, chain});
            blocks.push_back(SurveyedBlock{at, h});
            previous = at;
            lastKey = h.key;
            return true;
        });
        if (rc != DF_OK)
            sound = false;
    }
    CheckOverlaps(survey);
    return survey;
}

}  // namespace df_detail

using namespace df_detail;

int DfCheckChains(int handle)
{
    DfFileWindow file(handle);
    if (int rc = file.Begin())
        return rc;
    const ChainSurvey survey = SurveyChains(file, SurveyOf::BothChains);
    return survey.Sound() && survey.lagging.empty() ? DF_OK : DF_READ_ERROR;
}

int DfMendLinks(int handle)
{
    DfFileWindow file(handle);
    if (int rc = file.Begin())
        return rc;
    const ChainSurvey survey = SurveyChains(file, SurveyOf::BothChains);
    // A file whose live chain is damaged is left as it is: a write guided by
    // broken links could only destroy more.
    if (!survey.liveSound)
        return DF_READ_ERROR;
    // A damaged free chain holds nothing to keep: the compaction lets it go
    // before anything else and builds a new one, so its links are not
    // written here; the live chain's are, as the compaction leaves the
    // links of the records that stay in place as they are.
    for (const ChainSurvey::Lagging& link : survey.lagging) {
        if (link.chain == DF_FREE_CHAIN && !survey.freeSound)
            continue;
        std::uint8_t bytes[4];
        PutLe32(bytes, link.previous);
        if (!WriteAll(handle, bytes, sizeof bytes, static_cast<std::uint64_t>(link.at) + kLinksAt + 4))
            return DF_WRITE_ERROR;
    }
    if (!survey.freeSound)
        return DfShrink(handle);
    return DF_OK;
}
