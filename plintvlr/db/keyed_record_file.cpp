#include "plintvlr/db/keyed_record_file.h"

#include "platform/base/files.h"
#include "platform/base/little_endian.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

void DfFileHeader::Encode(std::uint8_t* out) const
{
    PutLe16(out, magic);
    PutLe32(out + 2, firstRecord);
    PutLe32(out + 6, firstFree);
    PutLe32(out + 10, reserved);
}

DfFileHeader DfFileHeader::Decode(const std::uint8_t* in)
{
    DfFileHeader h;
    h.magic = GetLe16(in);
    h.firstRecord = GetLe32(in + 2);
    h.firstFree = GetLe32(in + 6);
    h.reserved = GetLe32(in + 10);
    return h;
}

void DfRecordHeader::Encode(std::uint8_t* out) const
{
    PutLe32(out, key);
    PutLe32(out + 4, next);
    PutLe32(out + 8, previous);
    PutLe16(out + 12, length);
    PutLe16(out + 14, check);
}

DfRecordHeader DfRecordHeader::Decode(const std::uint8_t* in)
{
    DfRecordHeader h;
    h.key = GetLe32(in);
    h.next = GetLe32(in + 4);
    h.previous = GetLe32(in + 8);
    h.length = GetLe16(in + 12);
    h.check = GetLe16(in + 14);
    return h;
}

namespace {

constexpr std::uint32_t kFileHeaderSize = DfFileHeader::kSize;
constexpr std::uint32_t kBlockHeaderSize = DfRecordHeader::kSize;
constexpr std::uint64_t kLargestOffset = 0xFFFFFFFFu;
// The link fields (next, previous) of a record header, and the chain heads
// (first record, first free) of the file header: each 8 bytes in a row.
constexpr std::uint32_t kLinksAt = 4;
constexpr std::uint32_t kHeadsAt = 2;

bool WriteAll(int handle, const void* bytes, std::size_t count, std::uint64_t offset)
{
    return FileWriteAt(handle, bytes, count, static_cast<std::int64_t>(offset)) == static_cast<long>(count);
}

bool ReadAll(int handle, void* bytes, std::size_t count, std::uint64_t offset)
{
    return FileReadAt(handle, bytes, count, static_cast<std::int64_t>(offset)) == static_cast<long>(count);
}

std::vector<std::uint8_t> BlockBytes(const DfRecordHeader& header, const void* data)
{
    std::vector<std::uint8_t> bytes(kBlockHeaderSize + header.length);
    header.Encode(bytes.data());
    if (header.length)
        std::memcpy(bytes.data() + kBlockHeaderSize, data, header.length);
    return bytes;
}

// A buffer a thread keeps between operations. It is a plain value, so that
// an operation during the program's last clean-up (a project closed by a
// static destructor) still finds it usable after its release ran: it then
// keeps nothing.
struct SpareBuffer {
    std::uint8_t* buffer;
    std::size_t room;
    bool released;
};
thread_local SpareBuffer spareWindow{};
thread_local SpareBuffer spareRecordRoom{};
struct SpareBuffersRelease {
    ~SpareBuffersRelease()
    {
        for (SpareBuffer* spare : {&spareWindow, &spareRecordRoom}) {
            delete[] spare->buffer;
            *spare = {nullptr, 0, true};
        }
    }
};
thread_local SpareBuffersRelease spareBuffersRelease;

// The thread's spare, or nothing when another use holds it.
std::unique_ptr<std::uint8_t[]> TakeSpare(SpareBuffer& spare, std::size_t& room)
{
    room = std::exchange(spare.room, 0);
    return std::unique_ptr<std::uint8_t[]>(std::exchange(spare.buffer, nullptr));
}

// Kept as the spare when it is larger than the one there.
void KeepSpare(SpareBuffer& spare, std::unique_ptr<std::uint8_t[]>& buffer, std::size_t room)
{
    if (spare.released || !buffer || room <= spare.room)
        return;
    (void)&spareBuffersRelease;  // frees the spares when the thread ends
    delete[] spare.buffer;
    spare.buffer = buffer.release();
    spare.room = room;
}

// One operation on the file's chains. It is planned in full from what it
// reads, then written step by step in an order that keeps the file sound
// after every step: a block is written while nothing links to it, one link
// write makes the change live (the commit step), and a block leaves the live
// chain before it joins the free chain. So a process killed between any two
// writes leaves a file that reads as before or as after the operation, for
// this program and for any other reader of the layout; the traces it can
// leave are a block outside both chains (lost space, never data) and a back
// link one step behind, which DfMendLinks puts right. A write that fails
// has the steps before it undone, newest first, so the file is as it was.
class DfEdit {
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
    };

    explicit DfEdit(int handle) : handle_(handle)
    {
        // The window of the last operation on this thread is taken over, so
        // that each record read does not allocate one afresh.
        window_ = TakeSpare(spareWindow, windowRoom_);
    }
    ~DfEdit()
    {
        if (windowRoom_ <= kKeptWindow)
            KeepSpare(spareWindow, window_, windowRoom_);
    }
    DfEdit(const DfEdit&) = delete;
    DfEdit& operator=(const DfEdit&) = delete;

    // Reads the file header and notes the file's size: 0 or 4.
    int Begin()
    {
        size_ = FileLength(handle_);
        std::uint8_t bytes[kFileHeaderSize];
        if (size_ < kFileHeaderSize || !ReadBytes(bytes, sizeof bytes, 0))
            return DF_READ_ERROR;
        DfFileHeader h = DfFileHeader::Decode(bytes);
        first_ = firstOnDisk_ = h.firstRecord;
        free_ = freeOnDisk_ = h.firstFree;
        // A sound chain visits each block once, and a block takes at least
        // a record header; more hops than that mean the chain loops.
        maxHops_ = static_cast<std::uint64_t>(size_) / kBlockHeaderSize;
        return DF_OK;
    }

    std::uint32_t FirstRecord() const { return first_; }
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
            at = h.next;
        }
        return DF_OK;
    }

    // Every header of a chain from its head while `visit` answers true, with
    // the hop limit of Walk: 0, or 4 once the chain leaves the file or loops.
    int WalkChain(int chain, const std::function<bool(std::uint32_t, const DfRecordHeader&)>& visit)
    {
        std::uint64_t hops = 0;
        for (std::uint32_t at = chain == DF_LIVE_CHAIN ? first_ : free_; at != 0;) {
            DfRecordHeader h;
            if (++hops > maxHops_ || Read(at, h) != DF_OK)
                return DF_READ_ERROR;
            if (!visit(at, h))
                return DF_OK;
            at = h.next;
        }
        return DF_OK;
    }

    // Finds the first free block, newest first, whose stored length is at
    // least the length and plans its removal from the free chain: `taken` is
    // its offset, or 0 when there is none.
    int TakeFreeBlock(std::uint16_t length, std::uint32_t& taken)
    {
        taken = 0;
        std::uint32_t previous = 0;
        std::uint64_t hops = 0;
        for (std::uint32_t at = free_; at != 0;) {
            DfRecordHeader h;
            if (++hops > maxHops_ || Read(at, h) != DF_OK)
                return DF_READ_ERROR;
            if (h.length >= length) {
                // The block once held h.length bytes, so they lie in the file.
                if (static_cast<std::uint64_t>(at) + kBlockHeaderSize + h.length > static_cast<std::uint64_t>(size_))
                    return DF_READ_ERROR;
                // Out of the free chain before anything is written into it:
                // a block with its new links still in the free chain would
                // join the free chain to the live one.
                if (int rc = Join(previous, h.next, DF_FREE_CHAIN))
                    return rc;
                taken = at;
                return DF_OK;
            }
            previous = at;
            at = h.next;
        }
        return DF_OK;
    }

    // Plans previous (or the chain's head when 0) and next to link to each
    // other: the forward link first, so the back link is what may lag.
    int Join(std::uint32_t previous, std::uint32_t next, int chain)
    {
        if (int rc = SetNext(previous, next, chain))
            return rc;
        return next ? SetPrevious(next, previous) : DF_OK;
    }

    // Plans the forward link into `position` from previous (or the head),
    // with its back link from next.
    int Splice(std::uint32_t position, std::uint32_t previous, std::uint32_t next, int chain)
    {
        if (int rc = SetNext(previous, position, chain))
            return rc;
        MarkCommit();
        return next ? SetPrevious(next, position) : DF_OK;
    }

    // Plans a found record's block out of the live chain (the commit step)
    // and then onto the head of the free chain; key, length and check stay.
    int Unlink(const Place& place)
    {
        if (int rc = SetNext(place.previous, place.header.next, DF_LIVE_CHAIN))
            return rc;
        MarkCommit();
        if (place.header.next) {
            if (int rc = SetPrevious(place.header.next, place.previous))
                return rc;
        }
        return JoinFree(place.at);
    }

    // Plans the block, already out of the live chain, to head the free chain:
    // its own links first, while nothing links to it, then the head.
    int JoinFree(std::uint32_t at)
    {
        // A damaged block whose length runs past the end of the file would
        // fail every later search of the free chain; it stays out of both.
        DfRecordHeader h;
        if (Read(at, h) != DF_OK ||
            static_cast<std::uint64_t>(at) + kBlockHeaderSize + h.length > static_cast<std::uint64_t>(size_))
            return DF_OK;
        const std::uint32_t oldFree = free_;
        const std::uint32_t links[2] = {oldFree, 0};
        if (int rc = SetLinks(at, 0, links, 2))
            return rc;
        if (int rc = SetNext(0, at, DF_FREE_CHAIN))
            return rc;
        return oldFree ? SetPrevious(oldFree, at) : DF_OK;
    }

    // Plans the record's block, written while nothing links to it: into `at`
    // (a free block just taken) or, when `at` is 0, at the end of the file;
    // `at` becomes the block's offset.
    int PlaceBlock(std::uint32_t& at, const DfRecordHeader& header, const void* data)
    {
        Step step;
        step.now = BlockBytes(header, data);
        if (at == 0) {
            if (static_cast<std::uint64_t>(size_) + step.now.size() > kLargestOffset)
                return DF_WRITE_ERROR;
            at = static_cast<std::uint32_t>(size_);
            step.appended = true;
        } else {
            DfRecordHeader old;
            if (Read(at, old) != DF_OK)
                return DF_READ_ERROR;
            step.before.resize(step.now.size());
            old.Encode(step.before.data());
            if (header.length && !ReadAll(handle_, step.before.data() + kBlockHeaderSize, header.length,
                                          static_cast<std::uint64_t>(at) + kBlockHeaderSize))
                return DF_READ_ERROR;
        }
        step.offset = at;
        steps_.push_back(std::move(step));
        Note(at + kLinksAt, header.next);
        Note(at + kLinksAt + 4, header.previous);
        return DF_OK;
    }

    // The record header at the offset as the file holds it: 0 or 4.
    int Read(std::uint32_t offset, DfRecordHeader& out)
    {
        if (offset < kFileHeaderSize ||
            static_cast<std::uint64_t>(offset) + kBlockHeaderSize > static_cast<std::uint64_t>(size_))
            return DF_READ_ERROR;
        if (offset < windowAt_ || offset + kBlockHeaderSize > windowAt_ + windowLength_) {
            // One larger read serves many hops of a chain walk. The window
            // lives only as long as this operation, which writes nothing
            // before its last read, so it never holds stale bytes.
            // A file of ordinary size is read whole: a chain written in
            // random key order hops all over it.
            std::uint32_t from = static_cast<std::uint64_t>(size_) <= kWholeFileRead ? 0 : offset;
            LoadWindow(from, from == 0 ? static_cast<std::size_t>(size_) : kReadWindow);
            if (windowLength_ < offset - from + kBlockHeaderSize) {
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
        if (windowLength_ == 0 && static_cast<std::uint64_t>(size_) <= kWholeFileRead)
            LoadWindow(0, static_cast<std::size_t>(size_));
        if (offset >= windowAt_ && offset + length <= std::uint64_t{windowAt_} + windowLength_) {
            if (length)
                std::memcpy(to, window_.get() + (offset - windowAt_), length);
            return true;
        }
        return ReadAll(handle_, to, length, offset);
    }

    // Plans link fields written in one step: `count` 4-byte values from the
    // field numbered `field` (0 next, 1 previous) of the block's header, or
    // with block 0 of the file header's heads (0 live, 1 free). The values
    // replaced are those the file holds or an earlier step set.
    int SetLinks(std::uint32_t block, int field, const std::uint32_t* values, int count)
    {
        Step step;
        step.offset = (block ? block + kLinksAt : kHeadsAt) + 4 * static_cast<std::uint32_t>(field);
        step.now.resize(4 * static_cast<std::size_t>(count));
        step.before.resize(step.now.size());
        for (int i = 0; i < count; ++i) {
            const std::uint32_t offset = step.offset + 4 * static_cast<std::uint32_t>(i);
            std::uint32_t before = 0;
            if (!Planned(offset, before) && Stored(block, field + i, before) != DF_OK)
                return DF_READ_ERROR;
            PutLe32(step.now.data() + 4 * i, values[i]);
            PutLe32(step.before.data() + 4 * i, before);
        }
        for (int i = 0; i < count; ++i)
            Note(step.offset + 4 * static_cast<std::uint32_t>(i), values[i]);
        steps_.push_back(std::move(step));
        return DF_OK;
    }

    // Runs the planned steps: 0 or 3. A write that fails has every step
    // before it put back, newest first; the answer is what the file then
    // holds: 3 once the change is taken back, 0 when a put-back failed
    // (a full disk) while the change was still live.
    int Commit()
    {
        for (std::size_t i = 0; i < steps_.size(); ++i) {
            const Step& step = steps_[i];
            if (WriteAll(handle_, step.now.data(), step.now.size(), step.offset))
                continue;
            const std::size_t left = Undo(i);
            return committed_ && left > commit_ ? DF_OK : DF_WRITE_ERROR;
        }
        return DF_OK;
    }

private:
    struct Step {
        std::uint32_t offset = 0;
        std::vector<std::uint8_t> now;
        std::vector<std::uint8_t> before;  // empty for an appended block
        bool appended = false;
    };

    int SetNext(std::uint32_t block, std::uint32_t value, int chain)
    {
        if (block == 0)
            (chain == DF_LIVE_CHAIN ? first_ : free_) = value;
        return SetLinks(block, block == 0 && chain == DF_FREE_CHAIN ? 1 : 0, &value, 1);
    }

    int SetPrevious(std::uint32_t block, std::uint32_t value)
    {
        return SetLinks(block, 1, &value, 1);
    }

    // A link field as the file holds it (numbered as for SetLinks): 0 or 4.
    int Stored(std::uint32_t block, int field, std::uint32_t& value)
    {
        if (block == 0) {
            value = field == 0 ? firstOnDisk_ : freeOnDisk_;
            return DF_OK;
        }
        DfRecordHeader h;
        if (Read(block, h) != DF_OK)
            return DF_READ_ERROR;
        value = field == 0 ? h.next : h.previous;
        return DF_OK;
    }

    void MarkCommit()
    {
        committed_ = true;
        commit_ = steps_.size() - 1;
    }

    bool Planned(std::uint32_t offset, std::uint32_t& value) const
    {
        for (auto it = planned_.rbegin(); it != planned_.rend(); ++it) {
            if (it->first == offset) {
                value = it->second;
                return true;
            }
        }
        return false;
    }

    void Note(std::uint32_t offset, std::uint32_t value) { planned_.emplace_back(offset, value); }

    // Puts back the bytes of the failed step (which may be written in part)
    // and of every step before it, newest first. A put-back that fails stops
    // there: the steps before it were written in an order that keeps the
    // file sound, so stopping is safe where going on would not be. The number
    // of steps before the failed one still in effect.
    std::size_t Undo(std::size_t failed)
    {
        for (std::size_t j = failed + 1; j-- > 0;) {
            const Step& step = steps_[j];
            bool ok = step.appended ? FileTruncate(handle_, size_)
                                    : WriteAll(handle_, step.before.data(), step.before.size(), step.offset);
            if (!ok)
                return j == failed ? j : j + 1;
        }
        return 0;
    }

    int handle_;
    std::int64_t size_ = 0;
    std::uint64_t maxHops_ = 0;
    std::uint32_t first_ = 0, firstOnDisk_ = 0;
    std::uint32_t free_ = 0, freeOnDisk_ = 0;
    std::vector<Step> steps_;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> planned_;  // link fields as planned, in order
    bool committed_ = false;
    std::size_t commit_ = 0;
    static constexpr std::size_t kReadWindow = 65536;
    static constexpr std::uint64_t kWholeFileRead = 8u << 20;
    // The largest window a thread keeps for its next operation.
    static constexpr std::size_t kKeptWindow = 1u << 20;
    void LoadWindow(std::uint32_t from, std::size_t want)
    {
        // Only what the read fills is ever looked at: no clearing first.
        if (want > windowRoom_) {
            window_ = std::make_unique_for_overwrite<std::uint8_t[]>(want);
            windowRoom_ = want;
        }
        const long got = FileReadAt(handle_, window_.get(), want, from);
        windowAt_ = from;
        windowLength_ = got > 0 ? static_cast<std::uint32_t>(got) : 0;
    }

    std::unique_ptr<std::uint8_t[]> window_;
    std::size_t windowRoom_ = 0;
    std::uint32_t windowAt_ = 0;
    std::uint32_t windowLength_ = 0;
};

int OpenChecked(std::string_view name, FileMode mode)
{
    int handle = FileOpen(name, mode);
    if (handle < 0)
        return -1;
    std::uint8_t bytes[kFileHeaderSize];
    if (!ReadAll(handle, bytes, sizeof bytes, 0) || DfFileHeader::Decode(bytes).magic != DfFileHeader::kMagic) {
        FileClose(handle);
        return -1;
    }
    return handle;
}

// What a look at both chains found.
struct ChainSurvey {
    bool sound = true;  // both chains end, lie in the file and share no bytes; live keys rise
    std::vector<std::pair<std::uint32_t, std::uint32_t>> lagging;  // block, the back link it should have
};

// Walks both chains from their heads by their forward links, which alone say
// what the file holds: the back links are only compared.
int SurveyChains(int handle, ChainSurvey& survey)
{
    DfEdit edit(handle);
    if (int rc = edit.Begin())
        return rc;
    std::vector<std::pair<std::uint64_t, std::uint64_t>> extents;
    for (int chain : {DF_LIVE_CHAIN, DF_FREE_CHAIN}) {
        std::uint32_t previous = 0;
        std::uint32_t lastKey = 0;
        int rc = edit.WalkChain(chain, [&](std::uint32_t at, const DfRecordHeader& h) {
            const std::uint64_t end = static_cast<std::uint64_t>(at) + kBlockHeaderSize + h.length;
            if (end > static_cast<std::uint64_t>(edit.Size()) || (chain == DF_LIVE_CHAIN && previous && h.key <= lastKey)) {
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

int DfCreate(std::string_view name)
{
    int handle = FileCreate(name);
    if (handle < 0)
        return DF_NOT_CREATED;
    std::uint8_t bytes[kFileHeaderSize];
    DfFileHeader{}.Encode(bytes);
    bool ok = WriteAll(handle, bytes, sizeof bytes, 0);
    const int error = errno;
    FileClose(handle);
    if (ok)
        return DF_OK;
    // An empty file would pass for a table that was lost, and never open.
    FileDelete(name);
    errno = error;
    return DF_WRITE_ERROR;
}

int DfOpen(std::string_view name)
{
    return OpenChecked(name, FileMode::ReadWrite);
}

int DfOpenReadOnly(std::string_view name)
{
    return OpenChecked(name, FileMode::ReadOnly);
}

void DfClose(int handle)
{
    FileClose(handle);
}

int DfWriteRecord(int handle, std::uint32_t key, const void* data, std::uint16_t length)
{
    DfEdit edit(handle);
    DfEdit::Place place;
    if (int rc = edit.Begin())
        return rc;
    if (int rc = edit.Walk(key, true, place))
        return rc;
    if (length == 0) {
        if (!place.found)
            return DF_OK;
        if (int rc = edit.Unlink(place))
            return rc;
        return edit.Commit();
    }
    // The new record never goes into the block of the record it replaces:
    // that block stays live until one link write puts the new one in its
    // place, so a write stopped half way cannot leave a record that is
    // neither old nor new. Freed afterwards, it heads the free chain, and
    // the key's next rewrite of that length goes back into it. A reused
    // block is not split: its stored length becomes the new length.
    std::uint32_t at = 0;
    if (int rc = edit.TakeFreeBlock(length, at))
        return rc;
    DfRecordHeader header{key, place.next, place.previous, length, DfChecksum(data, length)};
    if (int rc = edit.PlaceBlock(at, header, data))
        return rc;
    if (int rc = edit.Splice(at, place.previous, place.next, DF_LIVE_CHAIN))
        return rc;
    if (place.found) {
        if (int rc = edit.JoinFree(place.at))
            return rc;
    }
    return edit.Commit();
}

int DfReadRecord(int handle, std::uint32_t key, void* buffer, std::uint16_t& length)
{
    DfEdit edit(handle);
    DfEdit::Place place;
    if (int rc = edit.Begin())
        return rc;
    if (int rc = edit.Walk(key, false, place))
        return rc;
    if (!place.found)
        return DF_NOT_FOUND;
    const DfRecordHeader& h = place.header;
    if (length < h.length)
        return DF_BUFFER_SMALL;
    if (h.length && !edit.ReadBytes(buffer, h.length, static_cast<std::uint64_t>(place.at) + kBlockHeaderSize))
        return DF_READ_ERROR;
    if (DfChecksum(buffer, h.length) != h.check)
        return DF_BAD_CHECK;
    length = h.length;
    return DF_OK;
}

int DfDeleteRecord(int handle, std::uint32_t key)
{
    DfEdit edit(handle);
    DfEdit::Place place;
    if (int rc = edit.Begin())
        return rc;
    if (int rc = edit.Walk(key, false, place))
        return rc;
    if (!place.found)
        return DF_OK;
    if (int rc = edit.Unlink(place))
        return rc;
    return edit.Commit();
}

int DfFirstRecord(int handle, void* buffer, std::uint16_t& length, std::uint32_t& key, std::uint32_t& next)
{
    DfEdit edit(handle);
    if (int rc = edit.Begin()) {
        next = 0;
        return rc;
    }
    if (edit.FirstRecord() == 0) {
        next = 0;
        return DF_NOT_FOUND;
    }
    int rc = ReadWalkRecord(handle, edit.FirstRecord(), buffer, length, key, next);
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

int DfRecordInfo(int handle, std::uint32_t key, std::uint32_t& position, std::uint16_t& length)
{
    DfEdit edit(handle);
    DfEdit::Place place;
    if (int rc = edit.Begin())
        return rc;
    if (int rc = edit.Walk(key, false, place))
        return rc;
    if (!place.found)
        return DF_NOT_FOUND;
    position = place.at;
    length = place.header.length;
    return DF_OK;
}

int DfWalkHeaders(int handle,
                  const std::function<bool(std::uint32_t key, std::uint32_t position, std::uint16_t length)>& visit)
{
    DfEdit edit(handle);
    if (int rc = edit.Begin())
        return rc;
    return edit.WalkChain(DF_LIVE_CHAIN, [&visit](std::uint32_t at, const DfRecordHeader& h) {
        return visit(h.key, at, h.length);
    });
}

std::uint16_t DfChecksum(const void* data, std::uint16_t length)
{
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    std::uint16_t sum = 0;
    for (std::uint16_t i = 0; i < length; ++i)
        sum = static_cast<std::uint16_t>(sum + bytes[i]);
    return static_cast<std::uint16_t>(~sum + 1);
}

std::uint32_t DfFindRecord(int handle, std::uint32_t key)
{
    DfEdit edit(handle);
    DfEdit::Place place;
    if (edit.Begin() != DF_OK || edit.Walk(key, false, place) != DF_OK)
        return 0;
    return place.at;
}

int DfFindRecordLinks(int handle, std::uint32_t key, std::uint32_t& previous, std::uint32_t& next)
{
    DfEdit edit(handle);
    DfEdit::Place place;
    previous = next = 0;
    if (edit.Begin() != DF_OK || edit.Walk(key, true, place) != DF_OK)
        return 0;
    previous = place.previous;
    next = place.next;
    return place.found ? 1 : 0;
}

std::uint32_t DfTakeFreeBlock(int handle, std::uint16_t length)
{
    DfEdit edit(handle);
    std::uint32_t taken = 0;
    if (edit.Begin() != DF_OK || edit.TakeFreeBlock(length, taken) != DF_OK || taken == 0)
        return 0;
    return edit.Commit() == DF_OK ? taken : 0;
}

int DfRelink(int handle, std::uint32_t position, std::uint32_t previous, std::uint32_t next, int chain)
{
    DfEdit edit(handle);
    if (int rc = edit.Begin())
        return rc;
    int rc = position ? edit.Splice(position, previous, next, chain) : edit.Join(previous, next, chain);
    return rc ? rc : edit.Commit();
}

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

DfRecordRoom::DfRecordRoom()
{
    std::size_t room = 0;
    buffer_ = TakeSpare(spareRecordRoom, room);
    if (!buffer_)
        buffer_ = std::make_unique_for_overwrite<std::uint8_t[]>(kSize);
}

DfRecordRoom::~DfRecordRoom()
{
    KeepSpare(spareRecordRoom, buffer_, kSize);
}

DfTableState DfExamine(int handle)
{
    DfTableState state;
    constexpr std::uint16_t kRoom = 65535;
    const DfRecordRoom buffer;
    std::uint16_t length = kRoom;
    std::uint32_t key = 0, position = 0;
    int rc = DfFirstRecord(handle, buffer.data(), length, key, position);
    if (rc == DF_NOT_FOUND)
        return state;
    while (rc == DF_OK || rc == DF_BAD_CHECK) {
        ++(rc == DF_OK ? state.records : state.badChecks);
        state.lastKey = key;
        if (position == 0)
            return state;
        length = kRoom;
        rc = DfNextRecord(handle, buffer.data(), length, key, position);
    }
    state.complete = false;
    return state;
}

int DfCreateOpen(std::string_view name)
{
    int handle = FileCreate(name);
    if (handle < 0)
        return -1;
    std::uint8_t bytes[kFileHeaderSize];
    DfFileHeader header;
    header.firstRecord = kFileHeaderSize;
    header.Encode(bytes);
    if (!WriteAll(handle, bytes, sizeof bytes, 0)) {
        FileClose(handle);
        FileDelete(name);
        return -1;
    }
    return handle;
}

int DfAppendRecord(int handle, std::uint32_t key, const void* data, std::uint16_t length,
                   std::uint32_t& previous, bool last)
{
    std::int64_t end = FileLength(handle);
    if (end < 0)
        return DF_WRITE_ERROR;
    std::uint64_t after = static_cast<std::uint64_t>(end) + kBlockHeaderSize + length;
    if (after > kLargestOffset)
        return DF_WRITE_ERROR;
    DfRecordHeader header{key, last ? 0 : static_cast<std::uint32_t>(after), previous, length,
                          DfChecksum(data, length)};
    std::vector<std::uint8_t> bytes = BlockBytes(header, data);
    if (!WriteAll(handle, bytes.data(), bytes.size(), static_cast<std::uint64_t>(end)))
        return DF_WRITE_ERROR;
    previous = static_cast<std::uint32_t>(end);
    return DF_OK;
}
