#pragma once
// The live chain's index, kept between operations for an open table: each
// record's key, block offset, data length and check, in chain order. A read
// by key through it costs a look at the file's state and one read of the
// record, however large the table, where a walk from the file header reads
// every header before the record.
//
// It is trusted only while nothing can have changed the file since its chain
// was read:
// - this process changed no file at all through the platform's file layer
//   (FileChangeCount), whichever thread or handle wrote;
// - the file's state (identity, size, times to the nanosecond, and the
//   system clock not set) is as it was, and it was settled then: the file
//   had stood unchanged for a while before, on a file system that stamps
//   every change finely and locally, so that any later change by any process
//   gives another state;
// - the block it names still holds, in its record header, the key, length
//   and check it holds, and the data read matches the check.
// Any doubt sends the operation the way it goes without an index, walking
// from the file header; that answer is the answer. An index is let go when
// its handle is closed or opened again, so a handle number taken by another
// file never finds one.

#include "platform/base/file_state.h"

#include <cstdint>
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
    std::uint64_t changes = 0;  // this process's changes to files when the chain was read
    FileState state;            // the file's state, taken before its chain was read
    // False when the chain cannot be indexed (a damaged chain, keys that do
    // not rise): its reads walk from the file header.
    bool whole = true;
    std::vector<IndexedRecord> records;  // in chain order, so keys rise
};

// The handle's index while it is current, else null (a stale one is let go).
std::shared_ptr<const LiveChainIndex> CurrentIndex(int handle);
// The handle's index as kept, current or not, without a look at the file.
std::shared_ptr<const LiveChainIndex> KeptIndex(int handle);
void KeepIndex(int handle, std::shared_ptr<const LiveChainIndex> index);
void ForgetIndex(int handle);

// The entry of the key, or null when the chain holds no record of it.
const IndexedRecord* FindIndexed(const LiveChainIndex& index, std::uint32_t key);
// Whether the block at the entry's offset holds the entry's key, length and
// check in its record header.
bool HoldsIndexed(int handle, const IndexedRecord& record);

}  // namespace df_detail
