#pragma once
// The file window of one record operation: the file header read afresh, the
// record headers and data read through one window of the file (the whole
// file when it is of ordinary size, as a chain written in random key order
// hops all over it), and the chains walked with a hop limit, so that a
// damaged file gives a code and never a hang. The window's bytes serve only
// the operation, which writes nothing before its last read, so it never
// reads stale bytes; the thread keeps its room for its next operation. What
// outlives the operation is the live chain's index a read may leave for the
// next reads (keyed_record_file_index.h), stamped with the file's state and
// this process's count of changes taken before the window read anything.

#include "plintvlr/db/keyed_record_file_index.h"
#include "plintvlr/db/keyed_record_file_io.h"
#include "plintvlr/db/keyed_record_file_spare_buffers.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>

namespace df_detail {

class DfFileWindow {
public:
    // Where a key stands in the live chain. `previous` is the block the walk
    // came from; stored back links are not trusted, as a killed operation
    // may have left one behind.
    struct Place {
        bool found = false;
        std::uint32_t at = 0;  // the key's record when found
        DfRecordHeader header;
        std::uint32_t previous = 0;
        std::uint32_t next = 0;
        // The live blocks before the place: their bytes and the largest.
        std::uint64_t bytesBefore = 0;
        std::uint64_t largestBefore = 0;
    };

    explicit DfFileWindow(int handle) : handle_(handle)
    {
        // The window of the last operation on this thread is taken over, so
        // that each record read does not allocate one afresh.
        window_ = TakeSpare(SpareFileWindow(), windowRoom_);
    }
    ~DfFileWindow()
    {
        if (windowRoom_ <= kLargestWindowKeptForNextOperation)
            KeepSpare(SpareFileWindow(), window_, windowRoom_);
    }
    DfFileWindow(const DfFileWindow&) = delete;
    DfFileWindow& operator=(const DfFileWindow&) = delete;

    // Reads the file header and notes the file's size: 0 or 4.
    int Begin()
    {
        size_ = FileStateOf(handle_, state_) ? state_.size : -1;
        changes_ = size_ >= 0 ? FileChangeCountOf(state_) : 0;
        std::uint8_t bytes[kFileHeaderSize];
        if (size_ < kFileHeaderSize || !ReadAll(handle_, bytes, sizeof bytes, 0))
            return DF_READ_ERROR;
        DfFileHeader h = DfFileHeader::Decode(bytes);
        first_ = firstOnDisk_ = h.firstRecord;
        free_ = freeOnDisk_ = h.firstFree;
        // A sound chain visits each block once, and a block takes at least
        // a record header; more hops than that mean the chain loops.
        maxHops_ = static_cast<std::uint64_t>(size_) / kBlockHeaderSize;
        return DF_OK;
    }

    // Reads a small window around each place the operation asks for, and
    // the whole file only once it has asked for many (a long free chain):
    // for an operation that finds its place through the live chain's index
    // (set before Begin).
    void ReadOnlyWhatIsAsked(bool only = true) { targeted_ = only; }
    // Whether the index was taken of the file as Begin found it: this
    // process has changed the file since in no way, and its state is the same.
    bool Describes(const LiveChainIndex& index) const
    {
        return size_ >= 0 && index.changes == changes_ && FileStateUnchanged(index.state, state_);
    }

    std::uint32_t FirstRecord() const { return first_; }
    std::uint32_t FirstFree() const { return free_; }
    std::int64_t Size() const { return size_; }

    // The live chain from its head, up to the key's record (stopAtLarger: or
    // to the first larger key, where a new record of the key belongs).
    int Walk(std::uint32_t key, bool stopAtLarger, Place& place)
    {
        place = Place{};
        std::uint64_t hops = 0;
        for (std::uint32_t at = first_; at != 0;) {
            DfRecordHeader h;
            if (++hops > maxHops_ || Read(at, h) != DF_OK)
                return DF_READ_ERROR;
            if (h.key == key || (stopAtLarger && h.key > key)) {
                place.found = h.key == key;
                place.at = place.found ? at : 0;
                place.header = h;
                place.next = place.found ? h.next : at;
                return DF_OK;
            }
            place.previous = at;
            place.bytesBefore += BlockSize(h.length);
            place.largestBefore = std::max(place.largestBefore, BlockSize(h.length));
            at = h.next;
        }
        return DF_OK;
    }

    // Begin, then Walk: where a key stands in the file as it is now.
    int Find(std::uint32_t key, bool stopAtLarger, Place& place)
    {
        if (int rc = Begin())
            return rc;
        return Walk(key, stopAtLarger, place);
    }

    // The key's record in the file as it is now: 0, 4, or 5 when no record
    // has the key.
    int FindRecord(std::uint32_t key, Place& place)
    {
        if (int rc = Find(key, false, place))
            return rc;
        return place.found ? DF_OK : DF_NOT_FOUND;
    }

    // Every header of a chain from its head while `visit` answers true, with
    // the hop limit of Walk: 0, or 4 once the chain leaves the file or loops.
    int WalkChain(int chain, const std::function<bool(std::uint32_t, const DfRecordHeader&)>& visit)
    {
        return WalkFrom(chain == DF_LIVE_CHAIN ? first_ : free_, visit);
    }
    int WalkFrom(std::uint32_t head, const std::function<bool(std::uint32_t, const DfRecordHeader&)>& visit)
    {
        std::uint64_t hops = 0;
        for (std::uint32_t at = head; at != 0;) {
            DfRecordHeader h;
            if (++hops > maxHops_ || Read(at, h) != DF_OK)
                return DF_READ_ERROR;
            if (!visit(at, h))
                return DF_OK;
            at = h.next;
        }
        return DF_OK;
    }

    // The record header at the offset as the file holds it: 0 or 4.
    int Read(std::uint32_t offset, DfRecordHeader& out)
    {
        if (offset < kFileHeaderSize ||
            static_cast<std::uint64_t>(offset) + kBlockHeaderSize > static_cast<std::uint64_t>(size_))
            return DF_READ_ERROR;
        if (!InWindow(offset, kBlockHeaderSize)) {
            // One larger read serves many hops of a chain walk.
            LoadWindowAround(offset);
            if (!InWindow(offset, kBlockHeaderSize)) {
                windowLength_ = 0;
                return DF_READ_ERROR;
            }
        }
        out = DfRecordHeader::Decode(window_.get() + (offset - windowAt_));
        return DF_OK;
    }

    // Bytes of the file: from the window when a walk has read them already.
    // A file of ordinary size is read whole at the first of them.
    bool ReadBytes(void* to, std::size_t length, std::uint64_t offset)
    {
        if (windowLength_ == 0 && ReadsWhole())
            LoadWindowAround(0);
        if (InWindow(offset, length)) {
            if (length)
                std::memcpy(to, window_.get() + (offset - windowAt_), length);
            return true;
        }
        return ReadAll(handle_, to, length, offset);
    }

    // After a read that walked the chain with the whole file in its window:
    // keeps the live chain's index for the reads that follow, when no index
    // of the file's state as the operation began is cached already. A chain
    // that does not end within the file, or whose keys do not rise, is cached
    // as one to walk.
    // chainsSound: the caller found both chains sound in this window; an
    // index cached without knowing so is then replaced.
    void CacheChainIndex(bool chainsSound = false)
    {
        if (!ReadsWhole() || size_ < static_cast<std::int64_t>(kFileHeaderSize))
            return;
        if (const auto cached = CachedIndex(handle_); cached && cached->changes == changes_ &&
                                                      FileStateUnchanged(cached->state, state_) &&
                                                      (cached->chainsSound || !chainsSound))
            return;
        auto index = std::make_shared<LiveChainIndex>();
        index->chainsSound = chainsSound;
        index->changes = changes_;
        index->state = state_;
        const int rc = WalkFrom(firstOnDisk_, [&](std::uint32_t at, const DfRecordHeader& h) {
            if (!index->records.empty() && h.key <= index->records.back().key) {
                index->whole = false;
                return false;
            }
            index->records.push_back(IndexedRecord{h.key, at, h.length, h.check});
            index->liveBytes += BlockSize(h.length);
            ++index->lengths[h.length];
            return true;
        });
        if (rc != DF_OK || !index->whole) {
            index->whole = false;
            index->records.clear();
            index->liveBytes = 0;
            index->lengths.clear();
        }
        CacheIndex(handle_, std::move(index));
    }

protected:
    int handle_;
    std::uint64_t changes_ = 0;
    FileState state_;
    std::int64_t size_ = 0;
    std::uint64_t maxHops_ = 0;
    std::uint32_t first_ = 0, firstOnDisk_ = 0;
    std::uint32_t free_ = 0, freeOnDisk_ = 0;

private:
    static constexpr std::size_t kReadWindow = 65536;
    static constexpr std::size_t kTargetedWindow = 4096;
    static constexpr int kTargetedReads = 16;
    static constexpr std::uint64_t kWholeFileRead = 8u << 20;
    // The largest window a thread keeps for its next operation: a table of
    // the largest ordinary size, read whole.
    static constexpr std::size_t kLargestWindowKeptForNextOperation = kWholeFileRead;

    // A file of ordinary size is read whole; in a larger one, the window
    // starts at the offset.
    bool ReadsWhole() const
    {
        return !targeted_ && size_ >= 0 && static_cast<std::uint64_t>(size_) <= kWholeFileRead;
    }
    void LoadWindowAround(std::uint32_t offset)
    {
        // An operation that reads only what it asks for reads a block's
        // worth at a time, until it has asked for so many places (a long
        // free chain) that one read of the whole file costs less.
        const bool wholeAfterAll = targeted_ && ++targetedReads_ > kTargetedReads &&
                                   size_ >= 0 && static_cast<std::uint64_t>(size_) <= kWholeFileRead;
        if (ReadsWhole() || wholeAfterAll)
            LoadWindow(0, static_cast<std::size_t>(size_));
        else
            LoadWindow(offset, targeted_ ? kTargetedWindow : kReadWindow);
    }
    bool InWindow(std::uint64_t offset, std::uint64_t length) const
    {
        return offset >= windowAt_ && offset + length <= std::uint64_t{windowAt_} + windowLength_;
    }

    void LoadWindow(std::uint32_t from, std::size_t want)
    {
        // Only what the read fills is ever looked at: no clearing first. A
        // table that grows by a record at each write would otherwise need a
        // larger window at each: the room grows by half again.
        // Never past the end Begin found: a read that asks for more comes
        // back short and is asked again for the rest, one more call for
        // nothing at each write that adds a record at the file's end.
        if (size_ >= 0)
            want = from < static_cast<std::uint64_t>(size_)
                       ? std::min<std::uint64_t>(want, static_cast<std::uint64_t>(size_) - from)
                       : 0;
        if (want > windowRoom_) {
            const std::size_t room = want + want / 2;
            window_ = std::make_unique_for_overwrite<std::uint8_t[]>(room);
            windowRoom_ = room;
        }
        const long got = want ? FileReadAt(handle_, window_.get(), want, from) : 0;
        windowAt_ = from;
        windowLength_ = got > 0 ? static_cast<std::uint32_t>(got) : 0;
    }

    bool targeted_ = false;
    int targetedReads_ = 0;
    std::unique_ptr<std::uint8_t[]> window_;
    std::size_t windowRoom_ = 0;
    std::uint32_t windowAt_ = 0;
    std::uint32_t windowLength_ = 0;
};

}  // namespace df_detail
