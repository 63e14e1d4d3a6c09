/*
 * Keeps the editor hooks in one function-local static that SetEmbeddedBlocksEditor overwrites.
 * Reset and the destructor call listGoing before anything else, so an open dialog closes before
 * the list it edits is cleared or freed.
 */
#include "plintvlr/dataelements/ecb_elem.h"

namespace {

EmbeddedBlocksEditorHooks& Hooks()
{
    static EmbeddedBlocksEditorHooks hooks;
    return hooks;
}

}  // namespace

void SetEmbeddedBlocksEditor(EmbeddedBlocksEditorHooks hooks)
{
    Hooks() = hooks;
}

ECBElem::~ECBElem()
{
    EndEditing();
}

void ECBElem::EndEditing() const
{
    if (Hooks().listGoing)
        Hooks().listGoing(*this);
}

void ECBElem::Reset()
{
    EndEditing();
    blocks_.fill(0);
    count_ = 0;
}

void ECBElem::Edit(TWindow* parent)
{
    if (Hooks().open)
        Hooks().open(*this, parent);
}

bool ECBElem::ReadEntry(RecordReader& in)
{
    std::uint8_t code = 0;
    std::uint16_t number = 0;
    if (!in.ReadByte(code) || !in.ReadWord(number))
        return false;
    // Entries past the eighth are consumed but dropped, and count_ stops at eight.
    if (count_ < kSlots)
        blocks_[count_++] = number;
    return true;
}

bool ECBElem::Write(RecordWriter& out) const
{
    // Empty slots are skipped, so a slot cleared to 0 shortens the record.
    for (std::uint16_t number : blocks_) {
        if (number != 0) {
            out.WriteByte(kEntryCode);
            out.WriteWord(number);
        }
    }
    return !out.Failed();
}
