#pragma once
// One operation on the file's chains. It is planned in full from what it
// reads, then written step by step in an order that keeps the file sound
// after every step: a block is written while nothing links to it, one link
// write makes the change live (the commit step), and a block leaves the live
// chain before it joins the free chain. So a process killed between any two
// writes leaves a file that reads as before or as after the operation, for
// this program and for any other reader of the layout; the traces it can
// leave are a block outside both chains (lost space, never data, which the
// next compaction takes back) and a back link one step behind, which
// DfMendLinks puts right. A write that fails has the steps before it undone,
// newest first, so the file is as it was.
//
// Where a record goes: the free block that fits it best; the rest of a
// block much larger than the record becomes a free block of its own,
// written before it takes the taken block's place in the free chain, and a
// smaller rest is lost space until the next compaction. A
// freed block joins a free block that ends where it begins and one that
// begins where it ends, and a freed block at the end of the file is cut off.

#include "plintvlr/db/keyed_record_file_window.h"

#include <cstdint>
#include <utility>
#include <vector>

namespace df_detail {

class DfEdit : public DfFileWindow {
public:
    using DfFileWindow::DfFileWindow;

    // Walks the free chain once into the plan's picture of it: 0, or 4 when
    // the chain is damaged (it does not end, or holds a block that runs past
    // the file or shares bytes with another of its blocks).
    int SurveyFree();

    // Finds the free block, newest first, whose stored length is at least
    // the length and plans its removal from the free chain, whole and
    // unsplit, as `DfTakeFreeBlock`'s callers expect: `taken` is its offset,
    // or 0.
    int TakeFirstFit(std::uint16_t length, std::uint32_t& taken);
    // The best-fitting free block of the surveyed chain for a record of the
    // length, split when its rest is worth keeping: `taken` is its offset,
    // or 0 when none fits.
    int TakeBestFit(std::uint16_t length, std::uint32_t& taken);

    // Plans previous (or the chain's head when 0) and next to link to each
    // other: the forward link first, so the back link is what may lag.
    int Join(std::uint32_t previous, std::uint32_t next, int chain);
    // Plans the forward link into `position` from previous (or the head),
    // with its back link from next.
    int Splice(std::uint32_t position, std::uint32_t previous, std::uint32_t next, int chain);
    // Plans a found record's block out of the live chain (the commit step)
    // and then into the free chain (FreeBlock).
    int Unlink(const Place& place);
    // Plans the block, already out of the live chain, into the free chain:
    // joined to its free neighbours in the file, cut off at the end of the
    // file, or heading the chain with key, length and check kept. Without a
    // survey of the free chain it only heads the chain.
    int FreeBlock(std::uint32_t at);
    // Plans the record's block, written while nothing links to it: into `at`
    // (a free block just taken) or, when `at` is 0, at the end of the file;
    // `at` becomes the block's offset.
    int PlaceBlock(std::uint32_t& at, const DfRecordHeader& header, const void* data);

    // The file's size once the plan is written.
    std::int64_t SizeAfter() const { return cutAt_ >= 0 ? cutAt_ : sizeAfter_ >= 0 ? sizeAfter_ : size_; }

    // Runs the planned steps: 0 or 3. A write that fails has every step
    // before it put back, newest first; the answer is what the file then
    // holds: 3 once the change is taken back, 0 when a put-back failed
    // (a full disk) while the change was still live.
    int Commit();

private:
    struct Step {
        std::uint32_t offset = 0;
        std::vector<std::uint8_t> now;
        std::vector<std::uint8_t> before;  // empty for an appended block
        bool appended = false;
    };
    // A block of the free chain as the plan sees it.
    struct Free {
        std::uint32_t at = 0;
        std::uint32_t previous = 0;
        std::uint32_t next = 0;
        std::uint16_t length = 0;
        std::uint64_t End() const { return at + BlockSize(length); }
    };

    int SetLinks(std::uint32_t block, int field, const std::uint32_t* values, int count);
    int SetNext(std::uint32_t block, std::uint32_t value, int chain);
    int SetPrevious(std::uint32_t block, std::uint32_t value);
    int SetLength(std::uint32_t block, std::uint16_t length);
    int Stored(std::uint32_t block, int field, std::uint32_t& value);
    void MarkCommit();
    bool Planned(std::uint32_t offset, std::uint32_t& value) const;
    void Note(std::uint32_t offset, std::uint32_t value) { planned_.emplace_back(offset, value); }
    std::size_t Undo(std::size_t failed);

    // The plan's free blocks: the one at an offset (none for 0), the one
    // that ends where another begins, and the list kept in offset order.
    Free* FindFree(std::uint32_t at);
    const Free* FreeEndingAt(std::uint64_t end) const;
    void EraseFree(std::uint32_t at);
    void InsertFree(const Free& block);
    // The free chain of the plan: a block out of it, one put in its place,
    // one put at its head.
    int RemoveFree(std::uint32_t at);
    int ReplaceFree(std::uint32_t at, std::uint32_t by, std::uint16_t length);
    int PushFree(std::uint32_t at, std::uint16_t length, const DfRecordHeader& header);

    std::vector<Step> steps_;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> planned_;  // link fields as planned, in order
    bool committed_ = false;
    std::size_t commit_ = 0;
    bool surveyed_ = false;
    std::vector<Free> frees_;  // in offset order
    std::int64_t sizeAfter_ = -1;
    std::int64_t cutAt_ = -1;  // where the file is cut once the plan is written
};

}  // namespace df_detail
