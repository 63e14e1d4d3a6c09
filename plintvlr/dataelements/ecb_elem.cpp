#include "plintvlr/dataelements/ecb_elem.h"

bool ECBElem::ReadEntry(RecordReader& in)
{
    std::uint8_t code = 0;
    std::uint16_t number = 0;
    if (!in.ReadByte(code) || !in.ReadWord(number))
        return false;
    if (count_ < kSlots)
        blocks_[count_++] = number;
    return true;
}

bool ECBElem::Write(RecordWriter& out) const
{
    for (std::uint16_t number : blocks_) {
        if (number != 0) {
            out.WriteByte(kEntryCode);
            out.WriteWord(number);
        }
    }
    return !out.Failed();
}
