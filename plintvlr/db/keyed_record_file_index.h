#pragma once
// The live chain's index, cached between operations for an open table: each
// record's key, block offset, data length and check, in chain order. A read
// by key through it costs a look at the file's state and one read of the
// record, however large the table, where a walk from the file header reads
// every header before the record.
//
// One rule: an index lives until this process's next change to its file
// through the platform's file layer (FileChangeCountOf), whichever thread
// or handle made it, but for a write through the layer that planned its
// change from the index and brings the index up to date with it
// (TakeIndex, RestampIndex); and every use checks that the file's
// identity, size and times are as they were when its chain was read.
// Writes of other files (the journal's, another table's) leave it
// standing. Another process is kept out of a project's files by the
// folder's lock; a change of its that keeps the file's size and times (one
// within the clock tick of the file's last change, or through a memory
// map) can go unseen until this process next changes a file. Two handles
// of one file are not written at the same time (the layer's operations are
// not re-entrant): a write stamps the index it brought up to date with the
// file's state after its own change. An index is let go when its handle is
// closed or opened again, so a handle number taken by another file never
// finds one.

#include "platform/base/file_state.h"

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

namespace df_detail {

struct IndexedRecord {
    std::uint32_t key = 0;
    std::uint32_t at = 0;
    std::uint16_t length = 0;
    std::uint16_t check = 0;
};

struct LiveChainIndex {
    std::uint64_t changes = 0;  // this process's changes to the file when the chain was read
    FileState state;            // the file's state, taken before its chain was read
    // False when the chain cannot be indexed (a damaged chain, keys that do
    // not rise): its reads walk from the file header.
    bool whole = true;
    // Both chains were found sound when the chain was read (no block of
    // either shares bytes with another): only then do writes plan from the
    // index, since a write into a free block that overlaps a live one would
    // change what the index does not see. A write keeps a sound file sound.
    bool chainsSound = false;
    std::vector<IndexedRecord> records;  // in chain order, so keys rise
    // The bytes of the live blocks, record headers included, and how many
    // records there are of each data length: what the size bound of the
    // file weighs, without a walk.
    std::uint64_t liveBytes = 0;
    std::map<std::uint16_t, std::uint32_t> lengths;

    // A record added to the chain, or one of the chain taken out of it: at
    // its place by key.
    void Insert(const IndexedRecord& record);
    void Erase(std::uint32_t key);
    // The largest live block, record header included; 0 for none.
    std::uint64_t LargestBlock() const;
};

// The handle's index while it is current, else null (a stale one is let go).
std::shared_ptr<const LiveChainIndex> CurrentIndex(int handle);
// The handle's index as cached, current or not, without a look at the file.
std::shared_ptr<const LiveChainIndex> CachedIndex(int handle);
void CacheIndex(int handle, std::shared_ptr<LiveChainIndex> index);
void ForgetIndex(int handle);
// For a change just written through the handle that was planned from
// `planned`, the handle's cached index: taken out of the cache to be
// brought up to date and stamped again (RestampIndex), a copy when another
// still reads it; null when the cache holds another (or none), which is
// left as it is: its own stamp says whether it still holds.
std::shared_ptr<LiveChainIndex> TakeIndex(int handle, std::shared_ptr<const LiveChainIndex> planned);
// Stamps the index with the file's state now, after this process's last
// change to it, and caches it for the handle; lets it go when the file's
// state cannot be had.
void RestampIndex(int handle, std::shared_ptr<LiveChainIndex> index);

// The entry of the key, or null when the chain holds no record of it.
const IndexedRecord* FindIndexed(const LiveChainIndex& index, std::uint32_t key);

}  // namespace df_detail
