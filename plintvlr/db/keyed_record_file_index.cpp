#include "plintvlr/db/keyed_record_file_index.h"

#include <algorithm>
#include <mutex>
#include <unordered_map>

namespace df_detail {

namespace {

struct KeptIndexes {
    std::mutex mutex;
    std::unordered_map<int, std::shared_ptr<const LiveChainIndex>> byHandle;
};

KeptIndexes& Kept()
{
    // Never destroyed: a table closed by a static destructor at the
    // program's end still finds it.
    static auto* kept = new KeptIndexes;
    return *kept;
}

}  // namespace

std::shared_ptr<const LiveChainIndex> KeptIndex(int handle)
{
    KeptIndexes& kept = Kept();
    std::lock_guard<std::mutex> lock(kept.mutex);
    const auto found = kept.byHandle.find(handle);
    return found == kept.byHandle.end() ? nullptr : found->second;
}

std::shared_ptr<const LiveChainIndex> CurrentIndex(int handle)
{
    std::shared_ptr<const LiveChainIndex> index = KeptIndex(handle);
    if (!index)
        return nullptr;
    const bool unchangedHere = FileChangeCount() == index->changes;
    FileState now;
    if (unchangedHere && FileStateOf(handle, now) && FileStateUnchanged(index->state, now))
        return index;
    KeptIndexes& kept = Kept();
    std::lock_guard<std::mutex> lock(kept.mutex);
    const auto found = kept.byHandle.find(handle);
    if (found != kept.byHandle.end() && found->second == index)
        kept.byHandle.erase(found);
    return nullptr;
}

void KeepIndex(int handle, std::shared_ptr<const LiveChainIndex> index)
{
    KeptIndexes& kept = Kept();
    std::lock_guard<std::mutex> lock(kept.mutex);
    kept.byHandle[handle] = std::move(index);
}

void ForgetIndex(int handle)
{
    KeptIndexes& kept = Kept();
    std::lock_guard<std::mutex> lock(kept.mutex);
    kept.byHandle.erase(handle);
}

const IndexedRecord* FindIndexed(const LiveChainIndex& index, std::uint32_t key)
{
    const auto found = std::lower_bound(index.records.begin(), index.records.end(), key,
                                        [](const IndexedRecord& r, std::uint32_t k) { return r.key < k; });
    return found != index.records.end() && found->key == key ? &*found : nullptr;
}

}  // namespace df_detail
