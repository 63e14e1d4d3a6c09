/*
 * Keeps one process-wide table from open handle to its shared live-chain index, behind one mutex,
 * and keeps each index's key-sorted records and length counts. Readers get an index through
 * CurrentIndex, which drops the entry once the file's change count or state no longer matches its
 * stamp. A writer that planned from an index takes it out with TakeIndex, updates it with Insert
 * and Erase, then hands it to RestampIndex, which stamps it with the file's state after the write
 * and caches it again.
 */
#include "plintvlr/db/keyed_record_file_index.h"

#include "plintvlr/db/keyed_record_file.h"

#include <algorithm>
#include <mutex>
#include <unordered_map>

namespace df_detail {

namespace {

struct IndexCache {
    std::mutex mutex;
    std::unordered_map<int, std::shared_ptr<LiveChainIndex>> byHandle;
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
    // The file is checked outside the lock; an index whose count and state both match is still
    // current and is returned as it is.
    if (FileStateOf(handle, now) && FileChangeCountOf(now) == index->changes && FileStateUnchanged(index->state, now))
        return index;
    IndexCache& cache = TheIndexCache();
    std::lock_guard<std::mutex> lock(cache.mutex);
    const auto found = cache.byHandle.find(handle);
    // Only this very index is dropped, so one another thread cached meanwhile is kept.
    if (found != cache.byHandle.end() && found->second == index)
        cache.byHandle.erase(found);
    return nullptr;
}

void CacheIndex(int handle, std::shared_ptr<LiveChainIndex> index)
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

std::shared_ptr<LiveChainIndex> TakeIndex(int handle, std::shared_ptr<const LiveChainIndex> planned)
{
    IndexCache& cache = TheIndexCache();
    std::shared_ptr<LiveChainIndex> index;
    {
        std::lock_guard<std::mutex> lock(cache.mutex);
        const auto found = cache.byHandle.find(handle);
        // The cached entry must be the exact object the change was planned from; any other is left
        // for its own stamp to judge.
        if (!planned || found == cache.byHandle.end() || found->second != planned)
            return nullptr;
        index = std::move(found->second);
        cache.byHandle.erase(found);
    }
    // This function's copy is dropped first so that it does not count toward use_count below.
    planned.reset();
    // A reader that holds it keeps the one it began with.
    if (index.use_count() > 1)
        index = std::make_shared<LiveChainIndex>(*index);
    return index;
}

void RestampIndex(int handle, std::shared_ptr<LiveChainIndex> index)
{
    FileState now;
    if (!index || !FileStateOf(handle, now)) {
        ForgetIndex(handle);
        return;
    }
    index->state = now;
    index->changes = FileChangeCountOf(now);
    CacheIndex(handle, std::move(index));
}

namespace {

// The first record whose key is not below the key: for keys 3, 7, 9 and key 7 it is the second,
// also the place that keeps keys rising on insert.
std::vector<IndexedRecord>::iterator PlaceOf(std::vector<IndexedRecord>& records, std::uint32_t key)
{
    return std::lower_bound(records.begin(), records.end(), key,
                            [](const IndexedRecord& r, std::uint32_t k) { return r.key < k; });
}

std::uint64_t IndexedBlockSize(std::uint16_t length)
{
    return DfRecordHeader::kSize + std::uint64_t{length};
}

}  // namespace

void LiveChainIndex::Insert(const IndexedRecord& record)
{
    records.insert(PlaceOf(records, record.key), record);
    liveBytes += IndexedBlockSize(record.length);
    ++lengths[record.length];
}

void LiveChainIndex::Erase(std::uint32_t key)
{
    const auto found = PlaceOf(records, key);
    if (found == records.end() || found->key != key)
        return;
    liveBytes -= IndexedBlockSize(found->length);
    // A length whose count reaches zero is removed, so that rbegin in LargestBlock always names a
    // length still present.
    if (const auto count = lengths.find(found->length); count != lengths.end() && --count->second == 0)
        lengths.erase(count);
    records.erase(found);
}

std::uint64_t LiveChainIndex::LargestBlock() const
{
    // For lengths {10: 2, 40: 1} this is the record header size plus 40.
    return lengths.empty() ? 0 : IndexedBlockSize(lengths.rbegin()->first);
}

const IndexedRecord* FindIndexed(const LiveChainIndex& index, std::uint32_t key)
{
    const auto found = std::lower_bound(index.records.begin(), index.records.end(), key,
                                        [](const IndexedRecord& r, std::uint32_t k) { return r.key < k; });
    return found != index.records.end() && found->key == key ? &*found : nullptr;
}

}  // namespace df_detail
