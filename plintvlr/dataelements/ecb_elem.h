#pragma once
// The embedded comms blocks of a page: eight block numbers (0 = empty slot)
// and the count of entries read from the page record. Each entry of a page
// record is 0x12 and the block number, low byte first.
//
// Its editor is a dialog of the window library above, reached through the
// hooks below. The dialog edits the list in place while the page editor
// stays usable, so the list tells it when it is emptied (the page model
// clears the page on Next Record) or destroyed (the page editor closes): the
// dialog then closes as by Cancel and never writes into another page's list
// or freed memory.

#include "plintvlr/elements/record_reader.h"
#include "plintvlr/elements/record_writer.h"

#include <array>
#include <cstdint>

class TWindow;
class ECBElem;

struct EmbeddedBlocksEditorHooks {
    // Opens the editor of `list` over `parent` (the MDI client), or brings
    // the one open to the top.
    void (*open)(ECBElem& list, TWindow* parent) = nullptr;
    // `list` is being reset or destroyed.
    void (*listGoing)(const ECBElem& list) = nullptr;
};
// Installed by the editor's library; without it Edit opens nothing.
void SetEmbeddedBlocksEditor(EmbeddedBlocksEditorHooks hooks);

class ECBElem {
public:
    static constexpr std::uint8_t kEntryCode = 0x12;
    static constexpr int kSlots = 8;
    static constexpr int kEntrySize = 3;

    ECBElem() = default;
    ~ECBElem();
    ECBElem(const ECBElem&) = default;
    ECBElem& operator=(const ECBElem&) = default;

    // Reads one entry into the next free slot; entries beyond the eighth are
    // read and dropped. False when the entry is cut short.
    bool ReadEntry(RecordReader& in);
    // One entry for each non-zero slot, in slot order.
    bool Write(RecordWriter& out) const;
    // Back to no blocks; an open editor of the list closes first.
    void Reset();
    // Opens the list's editor over `parent` (the MDI client).
    void Edit(TWindow* parent);
    // The page editor showing the list closes: an open editor of the list
    // closes first, as by Cancel.
    void EndEditing() const;

    std::uint16_t GetBlock(int slot) const { return InRange(slot) ? blocks_[slot] : 0; }
    void SetBlock(int slot, std::uint16_t number)
    {
        if (InRange(slot))
            blocks_[slot] = number;
    }
    int GetCount() const { return count_; }

private:
    static bool InRange(int slot) { return slot >= 0 && slot < kSlots; }

    std::array<std::uint16_t, kSlots> blocks_{};
    std::int32_t count_ = 0;
};
