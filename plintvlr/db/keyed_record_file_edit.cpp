#include "plintvlr/db/keyed_record_file_edit.h"

#include "platform/base/little_endian.h"
#include "plintvlr/db/keyed_record_file_chains.h"
#include "plintvlr/db/keyed_record_file_shrink.h"

#include <algorithm>
#include <cerrno>
#include <iterator>
#include <limits>

namespace df_detail {

namespace {

// A rest of less than a record header and this many bytes is not split off:
// a free block that small would only lengthen the free chain. The record's
// header holds the record's own length, so such a rest belongs to no block
// and no chain: it is lost space, across which the free blocks on either
// side cannot join, until the next compaction takes it back (the bound
// counts it as it counts all lost space).
constexpr std::uint32_t kSmallestRest = 16;

}  // namespace

int DfEdit::SurveyFree()
{
    const ChainSurvey survey = SurveyChains(*this, SurveyOf::FreeChain);
    if (!survey.freeSound)
        return DF_READ_ERROR;
    frees_.clear();
    // Room for a block more, which freeing the replaced one may add.
    frees_.reserve(survey.free.size() + 1);
    std::uint32_t previous = 0;
    for (const SurveyedBlock& b : survey.free) {
        frees_.push_back(Free{b.at, previous, b.header.next, b.header.length});
        previous = b.at;
    }
    // In offset order, for the look-ups of the plan: a block by its offset,
    // and the one that ends where another begins.
    std::sort(frees_.begin(), frees_.end(), [](const Free& a, const Free& b) { return a.at < b.at; });
    surveyed_ = true;
    return DF_OK;
}

int DfEdit::TakeFirstFit(std::uint16_t length, std::uint32_t& taken)
{
    taken = 0;
    std::uint32_t previous = 0;
    std::uint64_t hops = 0;
    for (std::uint32_t at = free_; at != 0;) {
        DfRecordHeader h;
        if (++hops > maxHops_ || Read(at, h) != DF_OK)
            return DF_READ_ERROR;
        if (h.length >= length) {
            if (static_cast<std::uint64_t>(at) + BlockSize(h.length) > static_cast<std::uint64_t>(size_))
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

int DfEdit::TakeBestFit(std::uint16_t length, std::uint32_t& taken)
{
    taken = 0;
    std::uint32_t best = 0;
    std::uint32_t bestLength = std::numeric_limits<std::uint32_t>::max();
    // In offset order, so the lowest of equally good blocks comes first.
    for (const Free& block : frees_) {
        if (block.length >= length && block.length < bestLength) {
            best = block.at;
            bestLength = block.length;
        }
    }
    if (best == 0)
        return DF_OK;
    taken = best;
    if (bestLength < std::uint32_t{length} + kBlockHeaderSize + kSmallestRest)
        return RemoveFree(best);
    // The rest becomes a free block: its header is written while nothing
    // links to it (it lies in the data of a free block), then it takes the
    // taken block's place in the free chain in one link write.
    const Free f = *FindFree(best);
    const std::uint32_t rest = best + kBlockHeaderSize + length;
    const auto restLength = static_cast<std::uint16_t>(bestLength - length - kBlockHeaderSize);
    DfRecordHeader header{0, f.next, f.previous, restLength, 0};
    Step step;
    step.offset = rest;
    step.now.resize(kBlockHeaderSize);
    header.Encode(step.now.data());
    step.before.resize(kBlockHeaderSize);
    if (!ReadBytes(step.before.data(), kBlockHeaderSize, rest))
        return DF_READ_ERROR;
    steps_.push_back(std::move(step));
    Note(rest + kLinksAt, f.next);
    Note(rest + kLinksAt + 4, f.previous);
    Note(rest + kLengthAt, restLength);
    return ReplaceFree(best, rest, restLength);
}

DfEdit::Free* DfEdit::FindFree(std::uint32_t at)
{
    const auto found = std::lower_bound(frees_.begin(), frees_.end(), at,
                                        [](const Free& block, std::uint32_t offset) { return block.at < offset; });
    return at != 0 && found != frees_.end() && found->at == at ? &*found : nullptr;
}

const DfEdit::Free* DfEdit::FreeEndingAt(std::uint64_t end) const
{
    // Free blocks share no bytes, so only the last one that begins before
    // the end can end there.
    const auto found = std::lower_bound(frees_.begin(), frees_.end(), end,
                                        [](const Free& block, std::uint64_t offset) { return block.at < offset; });
    return found != frees_.begin() && std::prev(found)->End() == end ? &*std::prev(found) : nullptr;
}

void DfEdit::EraseFree(std::uint32_t at)
{
    if (Free* found = FindFree(at))
        frees_.erase(frees_.begin() + (found - frees_.data()));
}

void DfEdit::InsertFree(const Free& block)
{
    const auto at = std::lower_bound(frees_.begin(), frees_.end(), block.at,
                                     [](const Free& b, std::uint32_t offset) { return b.at < offset; });
    frees_.insert(at, block);
}

int DfEdit::RemoveFree(std::uint32_t at)
{
    const Free f = *FindFree(at);
    if (int rc = Join(f.previous, f.next, DF_FREE_CHAIN))
        return rc;
    if (Free* previous = FindFree(f.previous))
        previous->next = f.next;
    if (Free* next = FindFree(f.next))
        next->previous = f.previous;
    EraseFree(at);
    return DF_OK;
}

int DfEdit::ReplaceFree(std::uint32_t at, std::uint32_t by, std::uint16_t length)
{
    const Free f = *FindFree(at);
    if (int rc = SetNext(f.previous, by, DF_FREE_CHAIN))
        return rc;
    if (f.next) {
        if (int rc = SetPrevious(f.next, by))
            return rc;
    }
    if (Free* previous = FindFree(f.previous))
        previous->next = by;
    if (Free* next = FindFree(f.next))
        next->previous = by;
    EraseFree(at);
    InsertFree(Free{by, f.previous, f.next, length});
    return DF_OK;
}

int DfEdit::PushFree(std::uint32_t at, std::uint16_t length, const DfRecordHeader& header)
{
    // Its own links first, while nothing links to it, then the head.
    const std::uint32_t oldFree = free_;
    const std::uint32_t links[2] = {oldFree, 0};
    if (int rc = SetLinks(at, 0, links, 2))
        return rc;
    if (length != header.length) {
        if (int rc = SetLength(at, length))
            return rc;
    }
    if (int rc = SetNext(0, at, DF_FREE_CHAIN))
        return rc;
    if (oldFree) {
        if (int rc = SetPrevious(oldFree, at))
            return rc;
    }
    if (surveyed_) {
        if (Free* old = FindFree(oldFree))
            old->previous = at;
        InsertFree(Free{at, 0, oldFree, length});
    }
    return DF_OK;
}

int DfEdit::Join(std::uint32_t previous, std::uint32_t next, int chain)
{
    if (int rc = SetNext(previous, next, chain))
        return rc;
    return next ? SetPrevious(next, previous) : DF_OK;
}

int DfEdit::Splice(std::uint32_t position, std::uint32_t previous, std::uint32_t next, int chain)
{
    if (int rc = SetNext(previous, position, chain))
        return rc;
    MarkCommit();
    return next ? SetPrevious(next, position) : DF_OK;
}

int DfEdit::Unlink(const Place& place)
{
    if (int rc = SetNext(place.previous, place.header.next, DF_LIVE_CHAIN))
        return rc;
    MarkCommit();
    if (place.header.next) {
        if (int rc = SetPrevious(place.header.next, place.previous))
            return rc;
    }
    return FreeBlock(place.at);
}

int DfEdit::FreeBlock(std::uint32_t at)
{
    // A damaged block whose length runs past the end of the file would
    // fail every later search of the free chain; it stays out of both.
    DfRecordHeader h;
    if (Read(at, h) != DF_OK || static_cast<std::uint64_t>(at) + BlockSize(h.length) > static_cast<std::uint64_t>(size_))
        return DF_OK;
    if (!surveyed_)
        return PushFree(at, h.length, h);
    constexpr std::uint64_t kLongest = kBlockHeaderSize + std::uint64_t{0xFFFF};
    const std::uint64_t end = at + BlockSize(h.length);
    std::uint32_t before = 0;  // a free block that ends where this one begins
    std::uint32_t after = 0;   // a free block that begins where this one ends
    std::uint64_t afterEnd = end;
    if (const Free* found = FreeEndingAt(at))
        before = found->at;
    if (const Free* found = end <= kLargestOffset ? FindFree(static_cast<std::uint32_t>(end)) : nullptr) {
        after = found->at;
        afterEnd = found->End();
    }
    std::uint64_t start = before ? before : at;
    if (after && afterEnd - start > kLongest) {
        after = 0;
        afterEnd = end;
    }
    if (before && afterEnd - start > kLongest) {
        before = 0;
        start = at;
        if (after && afterEnd - start > kLongest) {
            after = 0;
            afterEnd = end;
        }
    }
    // Free space at the end of the file is cut off once the plan is written.
    const std::int64_t fileEnd = sizeAfter_ >= 0 ? sizeAfter_ : size_;
    if (afterEnd == static_cast<std::uint64_t>(fileEnd)) {
        if (before) {
            if (int rc = RemoveFree(before))
                return rc;
        }
        if (after) {
            if (int rc = RemoveFree(after))
                return rc;
        }
        cutAt_ = static_cast<std::int64_t>(start);
        return DF_OK;
    }
    if (after) {
        if (int rc = RemoveFree(after))
            return rc;
    }
    const auto length = static_cast<std::uint16_t>(afterEnd - start - kBlockHeaderSize);
    if (!before)
        return PushFree(at, length, h);
    // The free block before grows over this one (and the one after): one
    // write of its length, once both are out of every chain.
    if (int rc = SetLength(before, length))
        return rc;
    FindFree(before)->length = length;
    return DF_OK;
}

int DfEdit::PlaceBlock(std::uint32_t& at, const DfRecordHeader& header, const void* data)
{
    Step step;
    step.now = BlockBytes(header, data);
    if (at == 0) {
        const std::int64_t end = sizeAfter_ >= 0 ? sizeAfter_ : size_;
        if (static_cast<std::uint64_t>(end) + step.now.size() > kLargestOffset)
            return DF_WRITE_ERROR;
        at = static_cast<std::uint32_t>(end);
        step.appended = true;
        sizeAfter_ = end + static_cast<std::int64_t>(step.now.size());
    } else {
        step.before.resize(step.now.size());
        if (!ReadBytes(step.before.data(), step.before.size(), at))
            return DF_READ_ERROR;
    }
    step.offset = at;
    steps_.push_back(std::move(step));
    Note(at + kLinksAt, header.next);
    Note(at + kLinksAt + 4, header.previous);
    Note(at + kLengthAt, header.length);
    return DF_OK;
}

int DfEdit::SetLinks(std::uint32_t block, int field, const std::uint32_t* values, int count)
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

int DfEdit::SetLength(std::uint32_t block, std::uint16_t length)
{
    Step step;
    step.offset = block + kLengthAt;
    std::uint32_t before = 0;
    if (!Planned(step.offset, before)) {
        DfRecordHeader h;
        if (Read(block, h) != DF_OK)
            return DF_READ_ERROR;
        before = h.length;
    }
    step.now.resize(2);
    step.before.resize(2);
    PutLe16(step.now.data(), length);
    PutLe16(step.before.data(), static_cast<std::uint16_t>(before));
    Note(step.offset, length);
    steps_.push_back(std::move(step));
    return DF_OK;
}

int DfEdit::SetNext(std::uint32_t block, std::uint32_t value, int chain)
{
    if (block == 0)
        (chain == DF_LIVE_CHAIN ? first_ : free_) = value;
    return SetLinks(block, block == 0 && chain == DF_FREE_CHAIN ? 1 : 0, &value, 1);
}

int DfEdit::SetPrevious(std::uint32_t block, std::uint32_t value)
{
    return SetLinks(block, 1, &value, 1);
}

int DfEdit::Stored(std::uint32_t block, int field, std::uint32_t& value)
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

void DfEdit::MarkCommit()
{
    committed_ = true;
    commit_ = steps_.size() - 1;
}

bool DfEdit::Planned(std::uint32_t offset, std::uint32_t& value) const
{
    for (auto it = planned_.rbegin(); it != planned_.rend(); ++it) {
        if (it->first == offset) {
            value = it->second;
            return true;
        }
    }
    return false;
}

int DfEdit::Commit()
{
    // The write guard hears of every range the plan changes before the
    // first of them is written, so that a journal keeps their old bytes
    // with one sync.
    std::vector<std::pair<std::uint64_t, std::uint64_t>> ranges;
    ranges.reserve(steps_.size() + 1);
    for (const Step& step : steps_)
        ranges.emplace_back(step.offset, step.now.size());
    if (cutAt_ >= 0)
        ranges.emplace_back(static_cast<std::uint64_t>(cutAt_), ~std::uint64_t{0} - static_cast<std::uint64_t>(cutAt_));
    if (!PassesWriteGuard(handle_, ranges))
        return DF_WRITE_ERROR;
    for (std::size_t i = 0; i < steps_.size(); ++i) {
        const Step& step = steps_[i];
        if (WriteAll(handle_, step.now.data(), step.now.size(), step.offset))
            continue;
        // The system's reason for the failed write outlives the put-backs.
        const int error = errno;
        const std::size_t left = Undo(i);
        errno = error;
        return committed_ && left > commit_ ? DF_OK : DF_WRITE_ERROR;
    }
    // Only free space lies past the cut, out of every chain: a cut that
    // fails leaves it lost until the file is next compacted.
    if (cutAt_ >= 0)
        CutAt(handle_, cutAt_);
    return DF_OK;
}

std::size_t DfEdit::Undo(std::size_t failed)
{
    // Puts back the bytes of the failed step (which may be written in part)
    // and of every step before it, newest first. A put-back that fails stops
    // there: the steps before it were written in an order that keeps the
    // file sound, so stopping is safe where going on would not be. The number
    // of steps before the failed one still in effect.
    for (std::size_t j = failed + 1; j-- > 0;) {
        const Step& step = steps_[j];
        bool ok = step.appended ? CutAt(handle_, size_)
                                : WriteAll(handle_, step.before.data(), step.before.size(), step.offset);
        if (!ok)
            return j == failed ? j : j + 1;
    }
    return 0;
}

namespace {

// Whether the record of the found place holds these bytes already.
bool HoldsAlready(DfEdit& edit, const DfEdit::Place& place, const void* data, std::uint16_t length)
{
    if (place.header.length != length || place.header.check != DfChecksum(data, length))
        return false;
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    std::uint8_t stored[4096];
    for (std::size_t done = 0; done < length;) {
        const std::size_t n = std::min<std::size_t>(sizeof stored, length - done);
        if (!edit.ReadBytes(stored, n, static_cast<std::uint64_t>(place.at) + kBlockHeaderSize + done) ||
            std::memcmp(stored, bytes + done, n) != 0)
            return false;
        done += n;
    }
    return true;
}

// The live chain's index of the file as the edit began, taken by one walk
// (with a look at both chains) when none is cached, for a write to find its place by key instead of by a
// walk from the file header: null when the chain cannot be indexed (a
// damaged chain, or a file too large to read whole), and the edit then
// walks. The edit reads only what it asks for from then on.
std::shared_ptr<const LiveChainIndex> IndexFor(DfEdit& edit, int handle)
{
    // The edit's own look at the file tells whether the cached index still
    // describes it: one look per write, not one for the cache and another
    // for the edit.
    edit.ReadOnlyWhatIsAsked();
    std::shared_ptr<const LiveChainIndex> index;
    if (edit.Begin() == DF_OK) {
        index = CachedIndex(handle);
        if (!index || !edit.Describes(*index) || !index->chainsSound) {
            {
                DfFileWindow file(handle);
                if (file.Begin() == DF_OK && SurveyChains(file, SurveyOf::BothChains).Sound())
                    file.CacheChainIndex(true);
            }
            index = CurrentIndex(handle);
            if (index && (edit.Begin() != DF_OK || !edit.Describes(*index)))
                index = nullptr;
        }
    }
    if (index && index->whole && index->chainsSound)
        return index;
    // A walk reads the file as a walk does.
    edit.ReadOnlyWhatIsAsked(false);
    return nullptr;
}

// Where the key stands in the live chain, by the index: as a walk from the
// file header finds it (the blocks before it are not counted: the index
// holds the chain's bytes). False when the found record's header is not
// what the index says; the edit then walks.
bool PlaceByIndex(DfEdit& edit, const LiveChainIndex& index, std::uint32_t key, DfEdit::Place& place)
{
    place = DfEdit::Place{};
    const auto& records = index.records;
    const auto it = std::lower_bound(records.begin(), records.end(), key,
                                     [](const IndexedRecord& r, std::uint32_t k) { return r.key < k; });
    place.previous = it == records.begin() ? 0 : std::prev(it)->at;
    if (it == records.end() || it->key != key) {
        place.next = it == records.end() ? 0 : it->at;
        return true;
    }
    const std::uint32_t next = std::next(it) == records.end() ? 0 : std::next(it)->at;
    DfRecordHeader h;
    if (edit.Read(it->at, h) != DF_OK || h.key != key || h.length != it->length || h.check != it->check ||
        h.next != next)
        return false;
    place.found = true;
    place.at = it->at;
    place.header = h;
    place.next = next;
    return true;
}

// Begin, then the key's place: through the index when there is one (`index`
// keeps it), else by a walk from the file header (stopAtLarger: as Walk).
int FindEditPlace(DfEdit& edit, int handle, std::uint32_t key, bool stopAtLarger, DfEdit::Place& place,
                  std::shared_ptr<const LiveChainIndex>& index)
{
    index = IndexFor(edit, handle);
    if (index && PlaceByIndex(edit, *index, key, place))
        return DF_OK;
    index = nullptr;
    return edit.Find(key, stopAtLarger, place);
}

// After a change written as planned from the index, and not compacted: the
// index brought up to date with it, so that the next operation finds its
// place without a walk. Any other outcome lets the index go.
void KeepIndex(int handle, std::shared_ptr<const LiveChainIndex>& planned, bool written, std::uint32_t key,
               const IndexedRecord* now)
{
    if (!planned || !written) {
        planned = nullptr;
        ForgetIndex(handle);
        return;
    }
    std::shared_ptr<LiveChainIndex> index = TakeIndex(handle, std::move(planned));
    if (!index)
        return;
    index->Erase(key);
    if (now)
        index->Insert(*now);
    RestampIndex(handle, std::move(index));
}

// The live bytes and the largest live block once the place's record is
// replaced by one of the length (0: removed): from the index when the place
// was found by it, else the walk to the place counted the blocks before it
// and the rest of the chain is walked here. 0 or 4.
int LiveAfter(DfEdit& edit, const DfEdit::Place& place, const LiveChainIndex* index, std::uint16_t length,
              std::uint64_t& live, std::uint64_t& largest)
{
    if (index) {
        live = index->liveBytes;
        largest = 0;
        // The largest block but the replaced record's, when that is the
        // only one of its length.
        for (auto it = index->lengths.rbegin(); it != index->lengths.rend(); ++it) {
            if (place.found && it->first == place.header.length && it->second == 1)
                continue;
            largest = BlockSize(it->first);
            break;
        }
        if (place.found)
            live -= BlockSize(place.header.length);
        if (length) {
            live += BlockSize(length);
            largest = std::max(largest, BlockSize(length));
        }
        return DF_OK;
    }
    live = place.bytesBefore;
    largest = place.largestBefore;
    int rc = edit.WalkFrom(place.found ? place.header.next : place.next, [&](std::uint32_t, const DfRecordHeader& h) {
        live += BlockSize(h.length);
        largest = std::max(largest, BlockSize(h.length));
        return true;
    });
    if (length) {
        live += BlockSize(length);
        largest = std::max(largest, BlockSize(length));
    }
    return rc;
}

// Writes the plan; then, when the file has passed its bound, compacts it.
// The compaction's answer does not change the operation's: it is done.
// Only an operation that frees bytes of the live chain can pass the bound:
// a new record adds at least what the file grows by.
int CommitBounded(DfEdit& edit, int handle, bool check, const DfEdit::Place& place, const LiveChainIndex* index,
                  std::uint16_t length, bool& compacted)
{
    compacted = false;
    std::uint64_t live = 0, largest = 0;
    if (check && LiveAfter(edit, place, index, length, live, largest) != DF_OK)
        check = false;  // a damaged chain is not compacted
    const bool compacts = check && !WithinBound(static_cast<std::uint64_t>(edit.SizeAfter()), live, largest);
    // The compaction that follows moves blocks all over the file: the write
    // guard hears of the whole file before the plan is written, so that a
    // journal keeps its old bytes with one wait for the disk, not the
    // plan's ranges with one and the rest of the file with another.
    if (compacts && !PassesWriteGuard(handle, 0, static_cast<std::uint64_t>(edit.Size())))
        return DF_WRITE_ERROR;
    if (int rc = edit.Commit())
        return rc;
    if (compacts) {
        compacted = true;
        DfShrink(handle);
    }
    return DF_OK;
}

int RemoveFound(DfEdit& edit, int handle, const DfEdit::Place& place, std::shared_ptr<const LiveChainIndex>& index)
{
    int rc = edit.SurveyFree();
    if (rc == DF_OK)
        rc = edit.Unlink(place);
    bool compacted = false;
    if (rc == DF_OK)
        rc = CommitBounded(edit, handle, true, place, index.get(), 0, compacted);
    KeepIndex(handle, index, rc == DF_OK && !compacted, place.header.key, nullptr);
    return rc;
}

}  // namespace

}  // namespace df_detail

using df_detail::DfEdit;
using df_detail::IndexedRecord;
using df_detail::LiveChainIndex;

int DfWriteRecord(int handle, std::uint32_t key, const void* data, std::uint16_t length)
{
    DfWriteOutcome outcome;
    return DfWriteRecord(handle, key, data, length, outcome);
}

int DfWriteRecord(int handle, std::uint32_t key, const void* data, std::uint16_t length, DfWriteOutcome& outcome)
{
    outcome = DfWriteOutcome{};
    DfEdit edit(handle);
    DfEdit::Place place;
    std::shared_ptr<const LiveChainIndex> index;
    if (int rc = df_detail::FindEditPlace(edit, handle, key, true, place, index))
        return rc;
    outcome.existed = place.found;
    outcome.oldLength = place.found ? place.header.length : 0;
    // The bytes the record holds already, or nothing to delete: nothing to
    // write.
    if (length == 0 ? !place.found : place.found && df_detail::HoldsAlready(edit, place, data, length))
        return DF_OK;
    outcome.changed = true;
    if (length == 0)
        return df_detail::RemoveFound(edit, handle, place, index);
    // The new record never goes into the block of the record it replaces:
    // that block stays live until one link write puts the new one in its
    // place, so a write stopped half way cannot leave a record that is
    // neither old nor new. Freed afterwards, it joins the free chain, and
    // the key's next rewrite goes back into it.
    std::uint32_t at = 0;
    const std::uint16_t check = DfChecksum(data, length);
    bool compacted = false;
    int rc = edit.SurveyFree();
    if (rc == DF_OK)
        rc = edit.TakeBestFit(length, at);
    const bool appended = at == 0;
    if (rc == DF_OK) {
        DfRecordHeader header{key, place.next, place.previous, length, check};
        rc = edit.PlaceBlock(at, header, data);
    }
    if (rc == DF_OK)
        rc = edit.Splice(at, place.previous, place.next, DF_LIVE_CHAIN);
    if (rc == DF_OK && place.found)
        rc = edit.FreeBlock(place.at);
    if (rc == DF_OK) {
        const bool bounded = place.found && (appended || length < place.header.length);
        rc = df_detail::CommitBounded(edit, handle, bounded, place, index.get(), length, compacted);
    }
    const IndexedRecord now{key, at, length, check};
    df_detail::KeepIndex(handle, index, rc == DF_OK && !compacted, key, &now);
    return rc;
}

int DfDeleteRecord(int handle, std::uint32_t key)
{
    DfEdit edit(handle);
    DfEdit::Place place;
    std::shared_ptr<const LiveChainIndex> index;
    const int rc = df_detail::FindEditPlace(edit, handle, key, false, place, index);
    if (rc == DF_OK && !place.found)
        return DF_OK;
    return rc ? rc : df_detail::RemoveFound(edit, handle, place, index);
}

std::uint32_t DfTakeFreeBlock(int handle, std::uint16_t length)
{
    DfEdit edit(handle);
    std::uint32_t taken = 0;
    if (edit.Begin() != DF_OK || edit.TakeFirstFit(length, taken) != DF_OK || taken == 0)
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
