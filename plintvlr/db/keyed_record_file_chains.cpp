#include "plintvlr/db/keyed_record_file_chains.h"

#include "platform/base/little_endian.h"
#include "plintvlr/db/keyed_record_file_window.h"

#include <algorithm>

namespace df_detail {

int SurveyChains(int handle, ChainSurvey& survey)
{
    DfFileWindow file(handle);
    if (int rc = file.Begin())
        return rc;
    std::vector<std::pair<std::uint64_t, std::uint64_t>> extents;
    for (int chain : {DF_LIVE_CHAIN, DF_FREE_CHAIN}) {
        std::uint32_t previous = 0;
        std::uint32_t lastKey = 0;
        int rc = file.WalkChain(chain, [&](std::uint32_t at, const DfRecordHeader& h) {
            const std::uint64_t end = at + BlockSize(h.length);
            if (end > static_cast<std::uint64_t>(file.Size()) || (chain == DF_LIVE_CHAIN && previous && h.key <= lastKey)) {
                survey.sound = false;
                return false;
            }
            if (h.previous != previous)
                survey.lagging.emplace_back(at, previous);
            extents.emplace_back(at, end);
            previous = at;
            lastKey = h.key;
            return true;
        });
        if (rc != DF_OK)
            survey.sound = false;
    }
    std::sort(extents.begin(), extents.end());
    for (std::size_t i = 1; i < extents.size(); ++i)
        if (extents[i].first < extents[i - 1].second)
            survey.sound = false;
    return DF_OK;
}

}  // namespace df_detail

using namespace df_detail;

int DfCheckChains(int handle)
{
    ChainSurvey survey;
    if (int rc = SurveyChains(handle, survey))
        return rc;
    return survey.sound && survey.lagging.empty() ? DF_OK : DF_READ_ERROR;
}

int DfMendLinks(int handle)
{
    ChainSurvey survey;
    if (int rc = SurveyChains(handle, survey))
        return rc;
    // A damaged file is left as it is: a write guided by broken links could
    // only destroy more.
    if (!survey.sound)
        return DF_READ_ERROR;
    for (const auto& [at, previous] : survey.lagging) {
        std::uint8_t bytes[4];
        PutLe32(bytes, previous);
        if (!WriteAll(handle, bytes, sizeof bytes, static_cast<std::uint64_t>(at) + kLinksAt + 4))
            return DF_WRITE_ERROR;
    }
    return DF_OK;
}
