#include "plintvlr/db/keyed_record_file_index.h"

#include <algorithm>
#include <mutex>
#include <unordered_map>

namespace df_detail {

namespace {

struct IndexCache {
    std::mutex mutex;
    std::unordered_map<int, std::shared_ptr<const LiveChainIndex>> byHandle;
};

IndexCache& TheIndexCache()
{
    // Never destroyed: a table closed by a static destructor at the
    // program's end still finds it.
    static auto* cache = new IndexCache;
    return *cache;
}

}  // namespace

std::shared_ptr<const LiveChainIndex> CachedIndex(int handle)
{
    IndexCache& cache = TheIndexCache();
    std::lock_guard<std::mutex> lock(cache.mutex);
    const auto found = cache.byHandle.find(handle);
    return found == cache.byHandle.end() ? nullptr : found->second;
}

std::shared_ptr<const LiveChainIndex> CurrentIndex(int handle)
{
    std::shared_ptr<const LiveChainIndex> index = CachedIndex(handle);
    if (!index)
        return nullptr;
    FileState now;
    if (FileStateOf(handle, now) && FileChangeCountOf(now) == index->changes && FileStateUnchanged(index->state, now))
        return index;
    IndexCache& cache = TheIndexCache();
    std::lock_guard<std::mutex> lock(cache.mutex);
    const auto found = cache.byHandle.find(handle);
    if (found != cache.byHandle.end() && found->second == index)
        cache.byHandle.erase(found);
    return nullptr;
}

void CacheIndex(int handle, std::shared_ptr<const LiveChainIndex> index)
{
    IndexCache& cache = TheIndexCache();
    std::lock_guard<std::mutex> lock(cache.mutex);
    cache.byHandle[handle] = std::move(index);
}

void ForgetIndex(int handle)
{
    IndexCache& cache = TheIndexCache();
    std::lock_guard<std::mutex> lock(cache.mutex);
    cache.byHandle.erase(handle);
}

const IndexedRecord* FindIndexed(const LiveChainIndex& index, std::uint32_t key)
{
    const auto found = std::lower_bound(index.records.begin(), index.records.end(), key,
                                        [](const IndexedRecord& r, std::uint32_t k) { return r.key < k; });
    return found != index.records.end() && found->key == key ? &*found : nullptr;
}

}  // namespace df_detail
