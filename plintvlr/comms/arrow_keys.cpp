/*
 * Reads and writes the arrow-key record through the two EFKeyElem members of ArrowKeys. Read walks
 * the stored bytes with a RecordReader and hands each element to ReadArrowKey, which routes it by
 * its third byte to the up or down key or steps over it. Write lays out the header bytes, each
 * defined key through WriteArrowKey and a closing zero byte in a 200-byte buffer, then trims the
 * buffer to what was written. IsDefined decides, in both directions, which keys count.
 */
#include "plintvlr/comms/arrow_keys.h"

#include "plintvlr/dataelements/key_operation.h"
#include "plintvlr/db/id_counter.h"
#include "plintvlr/elements/record_reader.h"
#include "plintvlr/elements/record_writer.h"

#include <algorithm>

namespace {

constexpr std::size_t kKeyNumberOffset = 2;
// A key element record is longer than this; fewer bytes hold no element.
constexpr std::size_t kShortestElement = 12;

}  // namespace

ArrowKeys::ArrowKeys() : up_(kUpArrowKey, false), down_(kDownArrowKey, false) {}

bool ArrowKeys::IsDefined(int n) const
{
    const EFKeyElem& key = Key(n);
    if (key.IsRecipe())
        return true;
    // A direct write of point 0 is the key's unconfigured operation.
    const TFkey operation = key.GetKeyOperation();
    if (operation.GetType() == TFkey::kWrite || operation.GetType() == TFkey::kWriteValueCrCr)
        return operation.GetPointNumber() != 0;
    return !key.GetFunctionString().empty();
}

bool ArrowKeys::HoldsRecipeOperation() const
{
    return up_.IsRecipe() || down_.IsRecipe();
}

std::vector<std::uint8_t> ArrowKeys::KeyRecord(int n) const
{
    if (!IsDefined(n))
        return {};
    std::vector<std::uint8_t> room(kArrowKeysMaxLength);
    RecordWriter out(room);
    if (!Key(n).WriteRecord(out))
        return {};
    room.resize(out.Written());
    return room;
}

int ReadArrowKey(RecordReader& in, ArrowKeys& keys)
{
    // Two bytes or fewer cannot hold the key number at offset 2, so the reader is failed and
    // nothing is read.
    if (in.Remaining() <= kKeyNumberOffset) {
        in.Fail();
        return 0;
    }
    // The key number is peeked without moving the reader, so ReadRecord still sees the element
    // from its first byte.
    const int n = in.Position()[kKeyNumberOffset];
    if (n == kUpArrowKey || n == kDownArrowKey)
        return keys.Key(n).ReadRecord(in) ? n : 0;
    // Another key's element: read past it, kept nowhere.
    EFKeyElem scratch(n, false);
    scratch.ReadRecord(in);
    return 0;
}

int ArrowKeys::Read(std::span<const std::uint8_t> stored)
{
    // Bytes past 200 are ignored, and a record of 12 bytes or fewer returns 0 before any reading.
    const std::span<const std::uint8_t> bytes = stored.first(std::min(stored.size(), kArrowKeysMaxLength));
    int read = 0;
    if (bytes.size() <= kShortestElement)
        return read;
    RecordReader in(bytes);
    in.Skip(2);
    // Each key read adds its number as a bit: up alone gives 1, down alone 2, both 3.
    if (const int n = ReadArrowKey(in, *this))
        read |= n;
    if (in.Remaining() > kShortestElement) {
        if (const int n = ReadArrowKey(in, *this))
            read |= n;
    }
    return read;
}

bool WriteArrowKey(RecordWriter& out, const ArrowKeys& keys, int n, TIdCounter& counter)
{
    if (!keys.IsDefined(n))
        return true;
    keys.Key(n).CountRecipeUse(counter);
    return keys.Key(n).WriteRecord(out);
}

std::optional<std::vector<std::uint8_t>> ArrowKeys::Write(TIdCounter& counter) const
{
    if (!IsDefined(kUpArrowKey) && !IsDefined(kDownArrowKey))
        return std::vector<std::uint8_t>{};
    std::vector<std::uint8_t> room(kArrowKeysMaxLength);
    RecordWriter out(room);
    out.WriteByte(0x00);
    out.WriteByte(0x77);
    WriteArrowKey(out, *this, kUpArrowKey, counter);
    WriteArrowKey(out, *this, kDownArrowKey, counter);
    // Overflow from any earlier step is checked once, after this closing byte, through Failed.
    out.WriteByte(0);
    if (out.Failed())
        return std::nullopt;
    room.resize(out.Written());
    return room;
}
