#pragma once
// Keyed record file: the on-disk form of every project table. A 14-byte file
// header is followed by blocks; each block is a 16-byte record header and the
// record's data (at most 65535 bytes). Live records form one doubly linked
// chain sorted by unsigned key; free blocks form a second chain, newest
// first, that later writes reuse. Where blocks lie is this layer's choice: a
// write takes the free block that fits best and splits off its rest, freed
// neighbours join, free space at the end is cut off, and a file that passes
// its bound (DfShrink) is compacted in place, so that a table never holds
// more than twice its live bytes, one largest block and the file header.
//
// The parts: keyed_record_file_layout.cpp (the headers' coding, creating and
// opening, one-pass writing), keyed_record_file_window.h and _walk.cpp (the
// file window of an operation, look-ups and walks), keyed_record_file_edit
// (the write order with its undo, and where blocks go), _chains.cpp (chain
// checks and mending), _shrink.cpp (the bound and the compaction),
// keyed_record_file_spare_buffers (spare buffers a thread keeps between operations),
// keyed_record_file_index (the live chain's index cached for an open table).
//
// Every write works straight on the file through the handle, reading the
// file header and the free chain afresh. Between calls only one thing is
// kept for an open table: the index of its live chain (each key's block,
// length and check), which a read or write leaves once it has walked the
// whole chain. Look-ups by key (DfReadRecord, DfRecordInfo, DfFindRecord)
// and writes (DfWriteRecord, DfDeleteRecord) find their place by it while
// this process has changed the file in no other way since, and only while
// the file's identity, size and times are as they were; else they walk
// from the file header as without it. A write through the handle brings
// the index up to date with its change, so that a table written record by
// record is walked once, not at every write; a compaction lets it go.
// DfClose lets it go. A damaged file (links out of
// the file or into its header, chains that loop, keys that fall along a
// walk, lengths past the end) gives a result code, never a hang.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string_view>
#include <utility>

#include "plintvlr/db/keyed_record_file_spare_buffers.h"

// Result codes of the record operations.
constexpr int DF_OK = 0;
constexpr int DF_NOT_CREATED = 2;     // the file could not be created
constexpr int DF_WRITE_ERROR = 3;     // a write was short
constexpr int DF_READ_ERROR = 4;      // a read was short, or the file's links are damaged
constexpr int DF_NOT_FOUND = 5;       // no record has the key, or the file has no records
constexpr int DF_BAD_CHECK = 6;       // the record's data does not match its check
constexpr int DF_BUFFER_SMALL = 7;    // the caller's buffer is smaller than the record

// Chains for DfRelink.
constexpr int DF_LIVE_CHAIN = 0;
constexpr int DF_FREE_CHAIN = 1;

struct DfFileHeader {
    static constexpr std::size_t kSize = 14;
    static constexpr std::uint16_t kMagic = 0x4644;  // the bytes "DF"

    std::uint16_t magic = kMagic;
    std::uint32_t firstRecord = 0;  // the live record with the lowest key; 0 = none
    std::uint32_t firstFree = 0;    // the newest free block; 0 = none
    std::uint32_t reserved = 0;

    void Encode(std::uint8_t* out) const;
    static DfFileHeader Decode(const std::uint8_t* in);
};

struct DfRecordHeader {
    static constexpr std::size_t kSize = 16;

    std::uint32_t key = 0;
    std::uint32_t next = 0;      // next block of the same chain; 0 = last
    std::uint32_t previous = 0;  // previous block of the same chain; 0 = first
    std::uint16_t length = 0;    // data length; a free block keeps its last record's
    std::uint16_t check = 0;     // DfChecksum of the data

    void Encode(std::uint8_t* out) const;
    static DfRecordHeader Decode(const std::uint8_t* in);
};

// A keyed record file is a file of its own, never a symbolic link: every
// create and open below refuses a name that is a link (errno ELOOP), so
// that no write of a table goes through a link to a file elsewhere.
//
// Creates (or truncates) the file with an empty header: 0, 2 or 3. A file
// whose header could not be written is removed again.
int DfCreate(std::string_view name);
// Opens and checks the header's magic: the handle, or -1.
int DfOpen(std::string_view name);
int DfOpenReadOnly(std::string_view name);
void DfClose(int handle);

// Stores the record under the key, replacing the key's record; length 0 only
// deletes. 0, 3 or 4. Bytes equal to the key's record write nothing. A
// record that replaces another goes into another block, which one final
// link write puts in the chain; the old block is then freed. After a failed
// write (3) the file reads as before the call, and a process stopped between
// any two writes leaves it reading as before or as after the call (with at
// most a back link to mend, DfMendLinks). A file that the call took past its
// bound is compacted afterwards (DfShrink).
int DfWriteRecord(int handle, std::uint32_t key, const void* data, std::uint16_t length);
// The same, also saying what the call found and did, for a caller that
// keeps accounts of the records without reading the table again.
struct DfWriteOutcome {
    bool existed = false;          // the key had a record
    std::uint16_t oldLength = 0;   // its length
    bool changed = false;          // the file was written: not for the bytes the
                                   // record holds already, nor for a delete of none
};
int DfWriteRecord(int handle, std::uint32_t key, const void* data, std::uint16_t length, DfWriteOutcome& outcome);
// length: in the buffer's size, out the record's length. 0, 4, 5, 6 or 7.
int DfReadRecord(int handle, std::uint32_t key, void* buffer, std::uint16_t& length);
// 0 also when no record has the key; 3 or 4.
int DfDeleteRecord(int handle, std::uint32_t key);

// A walk in key order: DfFirstRecord once, then DfNextRecord with the position
// the previous call returned until it is 0; the buffer size is set again before
// every call. On 6 the data, length, key and position are the bad record's, so
// a walk can step past it and its caller can still account for the record.
// On 4 the position becomes 0, so a walk always ends.
int DfFirstRecord(int handle, void* buffer, std::uint16_t& length, std::uint32_t& key,
                  std::uint32_t& next);
int DfNextRecord(int handle, void* buffer, std::uint16_t& length, std::uint32_t& key,
                 std::uint32_t& position);

// Where the key's record lies and its data length, without reading the data: 0, 4 or 5.
int DfRecordInfo(int handle, std::uint32_t key, std::uint32_t& position, std::uint16_t& length);

// The live chain's record headers from its head, without the data: each
// record's key, offset and data length go to `visit` until it answers false.
// 0, or 4 for a damaged chain once the records before the damage were visited;
// a record a look-up by key would find is visited, in the same order.
int DfWalkHeaders(int handle,
                  const std::function<bool(std::uint32_t key, std::uint32_t position, std::uint16_t length)>& visit);

// The two's complement of the 16-bit sum of the bytes; empty data gives 0.
std::uint16_t DfChecksum(const void* data, std::uint16_t length);

// The offset of the live record with the key, or 0 (also for a damaged file).
std::uint32_t DfFindRecord(int handle, std::uint32_t key);
// 1 when the key exists, with its neighbours; else 0, with the offsets between
// which a record of the key belongs (both 0 for an empty or damaged file).
int DfFindRecordLinks(int handle, std::uint32_t key, std::uint32_t& previous, std::uint32_t& next);
// Unlinks and returns the first free block whose stored length is at least
// the length; 0 when there is none. The block is then in neither chain.
std::uint32_t DfTakeFreeBlock(int handle, std::uint16_t length);
// Splices the block at position between previous and next of the chain, or
// with position 0 joins previous and next around a removed block. 0, 3 or 4.
int DfRelink(int handle, std::uint32_t position, std::uint32_t previous, std::uint32_t next, int chain);

// Whether both chains are whole: each ends, lies in the file and shares no
// byte with another block, live keys rise, and every back link names the
// block its chain comes from. 0, or 4 (also for a file that cannot be read).
int DfCheckChains(int handle);
// Writes the back links that lag behind the forward links, as a process
// stopped in the middle of a write may leave them, and rebuilds a damaged
// free chain by compacting the file (DfShrink). A file whose live chain is
// damaged is not written. 0, 3, or 4 for a damaged live chain.
int DfMendLinks(int handle);

// Compacts the file in place when it holds more than twice its live bytes
// (record headers included), one largest live block and the file header, or
// when its free chain is damaged; afterwards it holds less than twice its
// live bytes and the header, and a free chain built anew. Each record moves
// by the write order of a rewrite, so a process stopped at any write leaves
// the records as they were. 0 (also when the file keeps its bound), 3, or 4
// for a damaged live chain, which is not written.
int DfShrink(int handle);

// What a walk in key order finds in a table: the records read whole, those
// whose data fails its check, and whether the walk got to the end of the
// chain (a file cut short or with a broken link ends it early, after
// `lastKey`). Reads only.
struct DfTableState {
    std::uint32_t records = 0;
    std::uint32_t badChecks = 0;
    bool complete = true;
    std::uint32_t lastKey = 0;
    std::uint64_t liveBytes = 0;     // the blocks read, record headers included
    std::uint64_t largestBlock = 0;  // the largest of them
    std::int64_t fileSize = 0;
    // The file holds more than its bound (DfShrink) allows.
    bool PastBound() const
    {
        return static_cast<std::uint64_t>(fileSize) > DfFileHeader::kSize + 2 * liveBytes + largestBlock;
    }
};
DfTableState DfExamineLiveRecords(int handle);

// A check run before every change of an existing file's bytes through this
// layer (a write at an offset, or a cut): the handle and the ranges, each
// an offset and a count, that will change (a cut: from its length to the
// end). An operation names all the ranges it will change at once before
// it writes, then each again as it writes it. Answering false stops the
// change, which fails as a failed write does (errno says why). The
// project database's journal keeps the old bytes this way before they are
// overwritten. An empty guard lets every change through.
using DfWriteGuard =
    std::function<bool(int handle, std::span<const std::pair<std::uint64_t, std::uint64_t>> ranges)>;
void DfSetWriteGuard(DfWriteGuard guard);

// One-pass writing for a caller that has its records in ascending key order:
// the records lie back to back after the header. DfCreateOpen gives the open
// handle or -1; the caller must append at least one record.
int DfCreateOpen(std::string_view name);
// previous: in the offset of the record appended before (0 for the first),
// out this record's offset. last: the record ends the chain. 0 or 3.
int DfAppendRecord(int handle, std::uint32_t key, const void* data, std::uint16_t length,
                   std::uint32_t& previous, bool last);
