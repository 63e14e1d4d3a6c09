// Compaction in place. The live records are moved, lowest offset first, to
// the lowest place free of live blocks, each by the write order of a
// rewrite: the block is written while nothing links to it, then one link
// write makes the copy live and the old block dead. A record that would
// overlap its own block stays where it is, and the room before it becomes a
// free block; since that room is smaller than the record, the file then
// holds less than twice its live bytes. The free chain is let go first (its
// blocks become lost space, which the compaction overwrites or cuts off),
// and the file is cut after its last live block at the end. So a process
// killed at any write leaves the records as they were, with lost space at
// most, and a failed write stops the compaction with the file sound: the
// link writes of the step it failed in are put back. As nothing of the old
// free chain is read, a damaged one is rebuilt the same way.

#include "plintvlr/db/keyed_record_file_shrink.h"

#include "platform/base/little_endian.h"
#include "plintvlr/db/keyed_record_file_chains.h"
#include "plintvlr/db/keyed_record_file_window.h"

#include <algorithm>
#include <numeric>
#include <vector>

namespace df_detail {
namespace {

bool WriteLink(int handle, std::uint64_t offset, std::uint32_t value)
{
    std::uint8_t bytes[4];
    PutLe32(bytes, value);
    return WriteAll(handle, bytes, sizeof bytes, offset);
}

// The forward link that names the block of chain position i.
std::uint64_t ForwardLinkOf(const std::vector<SurveyedBlock>& live, std::size_t i)
{
    return i == 0 ? kHeadsAt : live[i - 1].at + kLinksAt;
}

int Compact(int handle, DfFileWindow& file, std::vector<SurveyedBlock>& live, std::uint32_t freeHead)
{
    if (freeHead != 0 && !WriteLink(handle, kHeadsAt + 4, 0))
        return DF_WRITE_ERROR;
    freeHead = 0;
    std::vector<std::size_t> byOffset(live.size());
    std::iota(byOffset.begin(), byOffset.end(), std::size_t{0});
    std::sort(byOffset.begin(), byOffset.end(), [&](std::size_t a, std::size_t b) { return live[a].at < live[b].at; });
    std::vector<std::uint8_t> block;
    std::uint64_t to = kFileHeaderSize;
    for (std::size_t i : byOffset) {
        SurveyedBlock& b = live[i];
        const std::uint64_t size = BlockSize(b.header.length);
        if (b.at == to) {
            to += size;
            continue;
        }
        if (b.at >= to + size) {
            DfRecordHeader h = b.header;
            h.previous = i ? live[i - 1].at : 0;
            h.next = i + 1 < live.size() ? live[i + 1].at : 0;
            block.resize(size);
            h.Encode(block.data());
            if (h.length && !file.ReadBytes(block.data() + kBlockHeaderSize, h.length, b.at + std::uint64_t{kBlockHeaderSize}))
                return DF_READ_ERROR;
            if (!WriteAll(handle, block.data(), block.size(), to))
                return DF_WRITE_ERROR;
            const std::uint64_t link = ForwardLinkOf(live, i);
            if (!WriteLink(handle, link, static_cast<std::uint32_t>(to))) {
                // The failed write may have stored part of the link: put the
                // old one back. Either way the compaction stopped short of
                // its bound, which the answer must say even when the
                // put-back fails as well (a full disk).
                WriteLink(handle, link, b.at);
                return DF_WRITE_ERROR;
            }
            const std::uint64_t backLink = i + 1 < live.size() ? live[i + 1].at + std::uint64_t{kLinksAt} + 4 : 0;
            if (backLink && !WriteLink(handle, backLink, static_cast<std::uint32_t>(to))) {
                // Taken back newest first, the back link too (the failed
                // write may have stored part of it), so the chains stay
                // whole; a put-back that fails stops there, leaving at most
                // a back link behind.
                if (WriteLink(handle, backLink, b.at))
                    WriteLink(handle, link, b.at);
                return DF_WRITE_ERROR;
            }
            b.at = static_cast<std::uint32_t>(to);
            to += size;
            continue;
        }
        // The record overlaps the room before it: it stays, and the room
        // becomes a free block when it can hold one.
        if (b.at - to > kBlockHeaderSize) {
            const auto length = static_cast<std::uint16_t>(b.at - to - kBlockHeaderSize);
            std::uint8_t bytes[kBlockHeaderSize];
            DfRecordHeader{0, freeHead, 0, length, 0}.Encode(bytes);
            if (!WriteAll(handle, bytes, sizeof bytes, to))
                return DF_WRITE_ERROR;
            // A link write that fails is taken back as a move's is: the
            // block becomes lost space again and the free chain stays whole.
            if (!WriteLink(handle, kHeadsAt + 4, static_cast<std::uint32_t>(to))) {
                WriteLink(handle, kHeadsAt + 4, freeHead);
                return DF_WRITE_ERROR;
            }
            const std::uint64_t backLink = freeHead ? freeHead + std::uint64_t{kLinksAt} + 4 : 0;
            if (backLink && !WriteLink(handle, backLink, static_cast<std::uint32_t>(to))) {
                if (WriteLink(handle, backLink, 0))
                    WriteLink(handle, kHeadsAt + 4, freeHead);
                return DF_WRITE_ERROR;
            }
            freeHead = static_cast<std::uint32_t>(to);
        }
        to = b.at + size;
    }
    if (static_cast<std::int64_t>(to) < file.Size() && !CutAt(handle, static_cast<std::int64_t>(to)))
        return DF_WRITE_ERROR;
    return DF_OK;
}

}  // namespace
}  // namespace df_detail

using namespace df_detail;

int DfShrink(int handle)
{
    DfFileWindow file(handle);
    if (int rc = file.Begin())
        return rc;
    ChainSurvey survey = SurveyChains(file, SurveyOf::BothChains);
    if (!survey.liveSound)
        return DF_READ_ERROR;
    std::uint64_t bytes = 0, largest = 0;
    for (const SurveyedBlock& b : survey.live) {
        bytes += BlockSize(b.header.length);
        largest = std::max(largest, BlockSize(b.header.length));
    }
    // A damaged free chain is let go and built anew, whatever the bound.
    if (survey.freeSound && WithinBound(static_cast<std::uint64_t>(file.Size()), bytes, largest))
        return DF_OK;
    // The compaction moves blocks all over the file: the write guard hears
    // of the whole file at once, rather than of each move.
    if (!PassesWriteGuard(handle, 0, static_cast<std::uint64_t>(file.Size())))
        return DF_WRITE_ERROR;
    return Compact(handle, file, survey.live, file.FirstFree());
}
