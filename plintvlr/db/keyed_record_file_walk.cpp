// Reads of a keyed record file: look-ups by key through the operation's file
// window, and walks in key order a record at a time.

#include "plintvlr/db/keyed_record_file_window.h"

#include "platform/base/little_endian.h"

#include <algorithm>

using df_detail::CurrentIndex;
using df_detail::DfFileWindow;
using df_detail::IndexedRecord;
using df_detail::kBlockHeaderSize;
using df_detail::kFileHeaderSize;
using df_detail::LiveChainIndex;
using df_detail::ReadAll;

namespace {

// A look-up by key through the handle's index, when it is current. A
// look-up the index cannot answer (none is current, or it holds a chain to
// walk) walks from the file header.
class IndexedLookUp {
public:
    explicit IndexedLookUp(int handle) : index_(CurrentIndex(handle)) {}

    // Whether that walk may leave a new index: none of the file as it is
    // now is cached (one cached as a chain to walk stays).
    bool MayCacheIndex() const { return !index_; }
    // Whether the index answers at all; `found` is then the key's entry or null.
    bool Answers(std::uint32_t key, const IndexedRecord*& found) const
    {
        if (!index_ || !index_->whole)
            return false;
        found = df_detail::FindIndexed(*index_, key);
        return true;
    }
private:
    std::shared_ptr<const LiveChainIndex> index_;
};

// DfReadRecord through a current index: the code, or -1 to walk instead.
int ReadIndexed(int handle, IndexedLookUp& lookUp, std::uint32_t key, void* buffer, std::uint16_t& length)
{
    const IndexedRecord* r = nullptr;
    if (!lookUp.Answers(key, r))
        return -1;
    if (!r)
        return DF_NOT_FOUND;
    if (length < r->length)
        return DF_BUFFER_SMALL;
    if (r->length && !ReadAll(handle, buffer, r->length, std::uint64_t{r->at} + kBlockHeaderSize))
        return DF_READ_ERROR;
    if (DfChecksum(buffer, r->length) != r->check)
        return DF_BAD_CHECK;
    length = r->length;
    return DF_OK;
}

// Reads the block at the position for a table walk: 0, 4, 6 or 7.
int ReadWalkRecord(int handle, std::uint32_t position, void* buffer, std::uint16_t& length,
                   std::uint32_t& key, std::uint32_t& next)
{
    if (position < kFileHeaderSize)
        return DF_READ_ERROR;
    // One read brings the header, a short record's data and, in a file written
    // in key order, the next record's key as well.
    std::uint8_t window[512];
    long got = FileReadAt(handle, window, sizeof window, position);
    if (got < static_cast<long>(kBlockHeaderSize))
        return DF_READ_ERROR;
    DfRecordHeader h = DfRecordHeader::Decode(window);
    if (length < h.length)
        return DF_BUFFER_SMALL;
    std::size_t have = static_cast<std::size_t>(got) - kBlockHeaderSize;
    if (h.length <= have) {
        if (h.length)
            std::memcpy(buffer, window + kBlockHeaderSize, h.length);
    } else if (!ReadAll(handle, buffer, h.length, static_cast<std::uint64_t>(position) + kBlockHeaderSize)) {
        return DF_READ_ERROR;
    }
    // Keys rise along the live chain. A link that breaks this would let a
    // walk go round for ever, so the walk ends here with an error instead.
    if (h.next) {
        std::uint32_t nextKey = 0;
        std::uint64_t within = static_cast<std::uint64_t>(h.next) - position;
        if (h.next > position && within + 4 <= static_cast<std::uint64_t>(got)) {
            nextKey = GetLe32(window + within);
        } else {
            std::uint8_t bytes[4];
            if (h.next < kFileHeaderSize || !ReadAll(handle, bytes, sizeof bytes, h.next))
                return DF_READ_ERROR;
            nextKey = GetLe32(bytes);
        }
        if (nextKey <= h.key)
            return DF_READ_ERROR;
    }
    key = h.key;
    next = h.next;
    length = h.length;
    if (DfChecksum(buffer, h.length) != h.check)
        return DF_BAD_CHECK;
    return DF_OK;
}

}  // namespace

int DfReadRecord(int handle, std::uint32_t key, void* buffer, std::uint16_t& length)
{
    IndexedLookUp lookUp(handle);
    if (const int rc = ReadIndexed(handle, lookUp, key, buffer, length); rc >= 0)
        return rc;
    DfFileWindow file(handle);
    DfFileWindow::Place place;
    const int found = file.FindRecord(key, place);
    if (lookUp.MayCacheIndex() && (found == DF_OK || found == DF_NOT_FOUND))
        file.CacheChainIndex();
    if (found != DF_OK)
        return found;
    const DfRecordHeader& h = place.header;
    if (length < h.length)
        return DF_BUFFER_SMALL;
    if (h.length && !file.ReadBytes(buffer, h.length, static_cast<std::uint64_t>(place.at) + kBlockHeaderSize))
        return DF_READ_ERROR;
    if (DfChecksum(buffer, h.length) != h.check)
        return DF_BAD_CHECK;
    length = h.length;
    return DF_OK;
}

int DfFirstRecord(int handle, void* buffer, std::uint16_t& length, std::uint32_t& key, std::uint32_t& next)
{
    DfFileWindow file(handle);
    if (int rc = file.Begin()) {
        next = 0;
        return rc;
    }
    if (file.FirstRecord() == 0) {
        next = 0;
        return DF_NOT_FOUND;
    }
    int rc = ReadWalkRecord(handle, file.FirstRecord(), buffer, length, key, next);
    if (rc == DF_READ_ERROR)
        next = 0;
    return rc;
}

int DfNextRecord(int handle, void* buffer, std::uint16_t& length, std::uint32_t& key, std::uint32_t& position)
{
    int rc = ReadWalkRecord(handle, position, buffer, length, key, position);
    if (rc == DF_READ_ERROR)
        position = 0;
    return rc;
}

namespace {

// Where the key's record lies, through the index when it is current: 0, 4
// or 5.
int FindPlace(int handle, std::uint32_t key, std::uint32_t& at, std::uint16_t& length)
{
    IndexedLookUp lookUp(handle);
    const IndexedRecord* r = nullptr;
    if (lookUp.Answers(key, r)) {
        if (!r)
            return DF_NOT_FOUND;
        at = r->at;
        length = r->length;
        return DF_OK;
    }
    DfFileWindow file(handle);
    DfFileWindow::Place place;
    const int rc = file.FindRecord(key, place);
    if (lookUp.MayCacheIndex() && (rc == DF_OK || rc == DF_NOT_FOUND))
        file.CacheChainIndex();
    if (rc == DF_OK) {
        at = place.at;
        length = place.header.length;
    }
    return rc;
}

}  // namespace

int DfRecordInfo(int handle, std::uint32_t key, std::uint32_t& position, std::uint16_t& length)
{
    return FindPlace(handle, key, position, length);
}

int DfWalkHeaders(int handle,
                  const std::function<bool(std::uint32_t key, std::uint32_t position, std::uint16_t length)>& visit)
{
    DfFileWindow file(handle);
    if (int rc = file.Begin())
        return rc;
    const int rc = file.WalkChain(DF_LIVE_CHAIN, [&visit](std::uint32_t at, const DfRecordHeader& h) {
        return visit(h.key, at, h.length);
    });
    if (rc == DF_OK)
        file.CacheChainIndex();
    return rc;
}

std::uint32_t DfFindRecord(int handle, std::uint32_t key)
{
    std::uint32_t at = 0;
    std::uint16_t length = 0;
    return FindPlace(handle, key, at, length) == DF_OK ? at : 0;
}

int DfFindRecordLinks(int handle, std::uint32_t key, std::uint32_t& previous, std::uint32_t& next)
{
    DfFileWindow file(handle);
    DfFileWindow::Place place;
    previous = next = 0;
    if (file.Find(key, true, place) != DF_OK)
        return 0;
    previous = place.previous;
    next = place.next;
    return place.found ? 1 : 0;
}

DfTableState DfExamineLiveRecords(int handle)
{
    // What a walk in key order (DfFirstRecord, DfNextRecord) would find, read
    // through one file window instead of a read per record: a record counts
    // once its data lies in the file and the key it links to is larger.
    DfTableState state;
    state.fileSize = FileLength(handle);
    DfFileWindow file(handle);
    if (file.Begin() != DF_OK) {
        state.complete = false;
        return state;
    }
    std::uint8_t stored[4096];
    const int rc = file.WalkChain(DF_LIVE_CHAIN, [&](std::uint32_t at, const DfRecordHeader& h) {
        const std::uint64_t data = static_cast<std::uint64_t>(at) + kBlockHeaderSize;
        if (data + h.length > static_cast<std::uint64_t>(file.Size())) {
            state.complete = false;
            return false;
        }
        if (h.next) {
            std::uint8_t key[4];
            if (h.next < kFileHeaderSize || !file.ReadBytes(key, sizeof key, h.next) || GetLe32(key) <= h.key) {
                state.complete = false;
                return false;
            }
        }
        std::uint16_t sum = 0;
        for (std::size_t done = 0; done < h.length;) {
            const std::size_t n = std::min<std::size_t>(sizeof stored, h.length - done);
            if (!file.ReadBytes(stored, n, data + done)) {
                state.complete = false;
                return false;
            }
            for (std::size_t i = 0; i < n; ++i)
                sum = static_cast<std::uint16_t>(sum + stored[i]);
            done += n;
        }
        ++(static_cast<std::uint16_t>(~sum + 1) == h.check ? state.records : state.badChecks);
        state.lastKey = h.key;
        state.liveBytes += kBlockHeaderSize + std::uint64_t{h.length};
        state.largestBlock = std::max<std::uint64_t>(state.largestBlock, kBlockHeaderSize + std::uint64_t{h.length});
        return true;
    });
    if (rc != DF_OK)
        state.complete = false;
    if (state.complete)
        file.CacheChainIndex();
    return state;
}
