/*
 * Writes and reads field records: a marker byte and a type number, then numbered byte and word
 * fields. Each field is stored as a variable-length length followed by its bytes, or as length 0
 * followed by a NUL-terminated string. Byte field k takes slot 2k - 1 and word field k takes slot
 * 2k. Slots form groups of seven, each announced by a presence byte: its low seven bits mark the
 * stored slots, and its top bit says another group follows. A cursor holds the position, a running
 * 16-bit byte sum, the current slot and the positions of the type and presence bytes. Writers must
 * add fields in rising slot order, readers only move forward, and raw records skip the marker and
 * type and start at a presence byte.
 */
#include "plintvlr/db/field_record.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace {

// Every buffer length given to a cursor is capped at this.
constexpr std::size_t kRecordLimit = 65535;
constexpr std::uint8_t kMarker = 0x1F;
// BeginWrite refuses types above this, and type 0.
constexpr std::uint16_t kLargestType = 4095;
// Highest slot SlotOf allows, so byte fields run from 1 to 32768 and word fields from 1 to 32767.
constexpr std::uint32_t kLargestSlot = 65535;
// Slots per presence byte: bits 0-6 mark slots, and bit 7 chains to the next group.
constexpr std::uint32_t kSlotsPerGroup = 7;
// A slot past any real slot, used to step a reader over all remaining fields.
constexpr std::uint32_t kEverySlot = 0xFFFFFFFFu;

bool IsDead(const FieldRecordCursor& c)
{
    return c.at == FR_NO_POSITION;
}

// Marks the cursor dead and passes the code through, so callers can fail in one statement.
int Kill(FieldRecordCursor& c, int code)
{
    c.at = FR_NO_POSITION;
    return code;
}

std::uint32_t GroupOf(std::uint32_t slot)
{
    // Slot 0, where nothing has been written or read yet, is group 0; slots 1-7 are group 1 and
    // 8-14 group 2, so slot 16 is in group 3.
    return slot == 0 ? 0 : (slot - 1) / kSlotsPerGroup + 1;
}

std::uint8_t SlotBit(std::uint32_t slot)
{
    // Slot 1 and slot 8 both use 0x01, and slot 16 uses 0x02; the slot must be at least 1.
    return static_cast<std::uint8_t>(1u << ((slot - 1) % kSlotsPerGroup));
}

// Writing.

// The bytes of a field as stored: plain bytes, or 16-bit words little-endian.
struct FieldSource {
    const std::uint8_t* bytes = nullptr;
    const std::uint16_t* words = nullptr;

    std::uint8_t operator[](std::size_t i) const
    {
        if (bytes)
            return bytes[i];
        // An even index is a word's low byte and an odd index its high byte, giving little-endian
        // order on any host.
        return static_cast<std::uint8_t>(words[i / 2] >> (i % 2 ? 8 : 0));
    }
};

int PutByte(FieldRecordCursor& c, std::uint8_t byte)
{
    // A full buffer leaves the cursor alive; callers kill it.
    if (c.at >= c.end)
        return FR_BUFFER_FULL;
    // The sum and position advance even in count-only mode, so a counting pass gives the same size
    // and sum as a real write.
    c.sum = static_cast<std::uint16_t>(c.sum + byte);
    if (!(c.flags & FR_COUNT_ONLY))
        c.start[c.at] = byte;
    ++c.at;
    return FR_OK;
}

void SetBits(FieldRecordCursor& c, std::size_t offset, std::uint8_t bits)
{
    // ORs flag bits into a presence or type byte written earlier.
    if (!(c.flags & FR_COUNT_ONLY))
        c.start[offset] |= bits;
}

// A number in groups of `bits` bits, most significant first, with `more` set
// on every byte but the last.
int PutGroups(FieldRecordCursor& c, std::uint32_t value, unsigned bits, std::uint8_t more)
{
    // Finds how many groups are needed; zero still takes one byte. With 7-bit groups, 300 needs
    // two bytes, 0x82 then 0x2C.
    unsigned groups = 1;
    while (groups < 6 && (value >> (bits * groups)) != 0)
        ++groups;
    const std::uint32_t mask = (1u << bits) - 1;
    for (unsigned g = groups; g-- > 0;) {
        auto byte = static_cast<std::uint8_t>((value >> (bits * g)) & mask);
        if (int rc = PutByte(c, g ? static_cast<std::uint8_t>(byte | more) : byte))
            return rc;
    }
    return FR_OK;
}

int FieldRecordPutNumber(FieldRecordCursor& c, std::uint16_t number)
{
    // 6-bit groups with 0x40 as the continuation bit leave bit 7 free for the type byte's flag.
    // Type 100 is written as 0x41, 0x24.
    return PutGroups(c, number, 6, 0x40);
}

int FieldRecordPutLength(FieldRecordCursor& c, std::uint16_t length)
{
    return PutGroups(c, length, 7, 0x80);
}

// The sum of n bytes, eight at a time: fields of tables with thousands of
// entries are tens of kilobytes long.
std::uint16_t SumOf(const std::uint8_t* bytes, std::size_t n, std::uint16_t sum)
{
    std::size_t i = 0;
    // Eight bytes added at a time stay far below int overflow, so truncating to 16 bits afterwards
    // gives the same sum as adding byte by byte.
    for (; n - i >= 8; i += 8)
        sum = static_cast<std::uint16_t>(sum + bytes[i] + bytes[i + 1] + bytes[i + 2] + bytes[i + 3] + bytes[i + 4] +
                                         bytes[i + 5] + bytes[i + 6] + bytes[i + 7]);
    for (; i < n; ++i)
        sum = static_cast<std::uint16_t>(sum + bytes[i]);
    return sum;
}

int FieldRecordPutRaw(FieldRecordCursor& c, const FieldSource& data, std::size_t count)
{
    // A field that fits is written in one pass.
    if (c.at < c.end && count <= c.end - c.at) {
        std::uint8_t* out = c.start + c.at;
        const bool store = !(c.flags & FR_COUNT_ONLY);
        if (data.bytes || std::endian::native == std::endian::little) {
            // Words are stored little-endian: on such a machine their memory
            // is the stored form.
            const auto* bytes = data.bytes ? data.bytes : reinterpret_cast<const std::uint8_t*>(data.words);
            c.sum = SumOf(bytes, count, c.sum);
            if (store)
                std::memcpy(out, bytes, count);
        } else {
            // On a big-endian host each word is split into its low byte, then its high byte.
            for (std::size_t w = 0; w < count / 2; ++w) {
                const auto low = static_cast<std::uint8_t>(data.words[w]);
                const auto high = static_cast<std::uint8_t>(data.words[w] >> 8);
                c.sum = static_cast<std::uint16_t>(c.sum + low + high);
                if (store) {
                    out[2 * w] = low;
                    out[2 * w + 1] = high;
                }
            }
        }
        c.at += count;
        return FR_OK;
    }
    // A field that does not fit goes byte by byte, filling the buffer up to its end before
    // FR_BUFFER_FULL.
    for (std::size_t i = 0; i < count; ++i)
        if (int rc = PutByte(c, data[i]))
            return rc;
    return FR_OK;
}

int PutString(FieldRecordCursor& c, const std::uint8_t* text)
{
    // Writes up to and including the NUL, so an empty string is one zero byte.
    for (std::size_t i = 0;; ++i) {
        if (int rc = PutByte(c, text[i]))
            return rc;
        if (text[i] == 0)
            return FR_OK;
    }
}

// How many bytes of the field to store; 0 leaves the field out.
std::size_t FieldRecordKeepField(const FieldRecordCursor& c, const FieldSource& data, std::size_t count,
                                 unsigned unit)
{
    // Trailing zeros are dropped: 'A', 0, 0 keeps 1 byte, and an all-zero field keeps 0 and is
    // left out. Leading and inner zeros stay.
    if (c.flags & FR_KEEP_ZEROS)
        return count;
    if (unit == 1) {
        // Eight zeros at a time first: an unset field of a large table is
        // all zeros.
        std::uint64_t eight = 0;
        // memcpy reads eight bytes from any alignment.
        while (count >= 8 && (std::memcpy(&eight, data.bytes + count - 8, 8), eight == 0))
            count -= 8;
        while (count > 0 && data.bytes[count - 1] == 0)
            --count;
        return count;
    }
    // Word fields are cut in whole words, four at a time first.
    std::uint64_t four = 0;
    // count is in bytes, so count / 2 - 4 is the first of the last four words.
    while (count >= 8 && (std::memcpy(&four, data.words + count / 2 - 4, 8), four == 0))
        count -= 8;
    while (count >= 2 && data.words[count / 2 - 1] == 0)
        count -= 2;
    return count;
}

// Byte field k is slot 2k - 1, word field k slot 2k.
int SlotOf(int field, bool words, std::uint32_t& s)
{
    // Byte field 3 is slot 5 and word field 3 is slot 6. A bad field leaves s unchanged.
    if (field <= 0 || static_cast<std::uint32_t>(field) * 2 - (words ? 0 : 1) > kLargestSlot)
        return FR_BAD_SLOT;
    s = static_cast<std::uint32_t>(field) * 2 - (words ? 0 : 1);
    return FR_OK;
}

// One field: count bytes, in units of 1 (byte field) or 2 (word field); a
// byte field of count 0 is the NUL-terminated string at data.bytes.
int FieldRecordPutField(FieldRecordCursor& c, int field, const FieldSource& data, std::size_t count, unsigned unit)
{
    if (c.flags & FR_READING)
        return Kill(c, FR_READ_ONLY);
    const bool isString = unit == 1 && count == 0;
    if (isString) {
        // An empty string is left out unless zeros are kept.
        if (!(c.flags & FR_KEEP_ZEROS) && data.bytes[0] == 0)
            return FR_OK;
    } else {
        // No words at all are left out even when zeros are kept: a stored
        // length of 0 would announce a string.
        count = FieldRecordKeepField(c, data, count, unit);
        if (count == 0)
            return FR_OK;
    }
    // A field left out returns FR_OK even on a dead cursor.
    if (IsDead(c))
        return FR_BAD_CONTEXT;
    std::uint32_t s = 0;
    // Slots must rise; a slot below the last one kills the cursor.
    if (SlotOf(field, unit == 2, s) != FR_OK || s < c.slot)
        return Kill(c, FR_BAD_SLOT);

    if (s == c.slot) {
        // Only a string continues a string: its NUL gives way to the new text.
        if (!isString || !c.slotIsString || !c.groupOpensWithString)
            return Kill(c, FR_BAD_ADDITION);
        // Stepping back over the NUL lets the new text continue the old one: 'ab' then 'cd' stores
        // 'abcd' with one NUL.
        --c.at;
        if (int rc = PutString(c, data.bytes))
            return Kill(c, rc);
        return FR_OK;
    }

    // Opens a presence byte for each group up to the slot's group, chaining the previous one.
    // Going from slot 3 to slot 16 adds bytes for groups 2 and 3, and group 2's byte holds only
    // 0x80.
    for (std::uint32_t g = c.slot; GroupOf(s) > GroupOf(g); g += kSlotsPerGroup) {
        if (c.presenceAt != FR_NO_POSITION)
            SetBits(c, c.presenceAt, 0x80);
        c.presenceAt = c.at;
        if (int rc = PutByte(c, 0))
            return Kill(c, rc);
    }
    c.slot = s;
    // The type byte's top bit tells a reader that presence bytes follow; setting it again changes
    // nothing.
    if (c.typeAt != FR_NO_POSITION)
        SetBits(c, c.typeAt, 0x80);
    SetBits(c, c.presenceAt, SlotBit(s));
    // True only for the first field after a presence byte, for the string test above.
    if (c.at == c.presenceAt + 1)
        c.groupOpensWithString = isString;
    c.slotIsString = isString;
    // Strings store length 0.
    int rc = FieldRecordPutLength(c, static_cast<std::uint16_t>(count));
    if (rc == FR_OK)
        rc = isString ? PutString(c, data.bytes) : FieldRecordPutRaw(c, data, count);
    return rc ? Kill(c, rc) : FR_OK;
}

// Reading.

bool GetByte(FieldRecordCursor& c, std::uint8_t& byte)
{
    // Reading past the end kills the cursor, so later calls fail at once.
    if (IsDead(c) || c.at >= c.end) {
        Kill(c, FR_NO_MORE_DATA);
        return false;
    }
    byte = c.start[c.at++];
    return true;
}

// A number in groups of `bits` bits, most significant first, while `more`
// is set; numbers beyond 16 bits are not in any record.
bool GetGroups(FieldRecordCursor& c, unsigned bits, std::uint8_t more, std::uint32_t& value)
{
    value = 0;
    std::uint8_t byte = 0;
    do {
        if (!GetByte(c, byte))
            return false;
        // Groups shift in: 0x82, 0x2C gives 2 * 128 + 44 = 300.
        value = (value << bits) | (byte & ((1u << bits) - 1));
        // Values above 0xFFFF are treated as damaged data.
        if (value > 0xFFFF) {
            Kill(c, FR_NO_MORE_DATA);
            return false;
        }
    } while (byte & more);
    return true;
}

bool FieldRecordGetNumber(FieldRecordCursor& c, std::uint32_t& number)
{
    return GetGroups(c, 6, 0x40, number);
}

bool FieldRecordGetLength(FieldRecordCursor& c, std::uint32_t& length)
{
    return GetGroups(c, 7, 0x80, length);
}

// The length of the string at the position, without its NUL; false (and a
// dead cursor) when the buffer ends before the NUL.
bool StringLength(FieldRecordCursor& c, std::size_t& length)
{
    // Searches only up to the end of the buffer.
    const void* nul = std::memchr(c.start + c.at, 0, c.end - c.at);
    if (!nul) {
        Kill(c, FR_NO_MORE_DATA);
        return false;
    }
    length = static_cast<const std::uint8_t*>(nul) - (c.start + c.at);
    return true;
}

// Steps over the field at the position.
bool SkipField(FieldRecordCursor& c)
{
    std::uint32_t length = 0;
    if (!FieldRecordGetLength(c, length))
        return false;
    std::size_t skip = length;
    if (length == 0) {
        if (!StringLength(c, skip))
            return false;
        // The +1 steps over the NUL as well.
        ++skip;
    }
    // The stored length must fit in what remains.
    if (skip > c.end - c.at) {
        Kill(c, FR_NO_MORE_DATA);
        return false;
    }
    c.at += skip;
    return true;
}

// Moves the cursor to slot s, stepping over the fields before it: 0 when s is
// present (the position is then at its length), else 3, 7 or 8.
int FieldRecordNextSlot(FieldRecordCursor& c, std::uint32_t s)
{
    if (!(c.flags & FR_READING))
        return FR_BAD_CONTEXT;
    if (IsDead(c))
        return FR_NO_MORE_DATA;
    if (s <= c.slot)
        return FR_BAD_SLOT;
    if (c.presenceAt == FR_NO_POSITION)
        return FR_NO_MORE_DATA;
    while (c.slot < s) {
        // At the end of each group of seven, the presence byte's top bit says whether another
        // presence byte follows.
        if (c.slot != 0 && c.slot % kSlotsPerGroup == 0) {
            if (!(c.start[c.presenceAt] & 0x80)) {
                // No later group exists; later requests find no presence byte and return
                // FR_NO_MORE_DATA.
                c.presenceAt = FR_NO_POSITION;
                c.slot = s;
                return FR_ABSENT;
            }
            // The next presence byte comes right after the group's last field.
            c.presenceAt = c.at;
            std::uint8_t ignored;
            if (!GetByte(c, ignored))
                return FR_NO_MORE_DATA;
        }
        ++c.slot;
        // Only present slots before s are stepped over, so for a present s the next read is its
        // length.
        if (c.slot < s && (c.start[c.presenceAt] & SlotBit(c.slot)) && !SkipField(c))
            return FR_NO_MORE_DATA;
    }
    return (c.start[c.presenceAt] & SlotBit(s)) ? FR_OK : FR_ABSENT;
}

// Reads the field at the position into the output (null: step over it);
// `copied` is how much of the output it filled.
int CopyField(FieldRecordCursor& c, std::uint8_t* output, std::size_t size, std::size_t& copied)
{
    std::uint32_t length = 0;
    if (!FieldRecordGetLength(c, length))
        return FR_NO_MORE_DATA;
    std::size_t stored = length;
    std::size_t take = 0;
    if (length == 0) {
        if (!StringLength(c, take))
            return FR_NO_MORE_DATA;
        stored = take + 1;
        // A string is copied whole when size is 0, otherwise up to size bytes; either way the
        // whole string and its NUL are stepped over.
        if (size)
            take = std::min(take, size);
    } else {
        if (stored > c.end - c.at)
            return Kill(c, FR_NO_MORE_DATA);
        // A stored field longer than size is cut to size, and the rest is skipped.
        take = std::min(stored, size);
    }
    if (output && take)
        std::memcpy(output, c.start + c.at, take);
    copied = take;
    c.at += stored;
    return FR_OK;
}

int FieldRecordGetField(FieldRecordCursor& c, std::uint32_t s, std::uint8_t* output, std::size_t size,
                        std::size_t& copied)
{
    copied = 0;
    int rc = FieldRecordNextSlot(c, s);
    if (rc == FR_OK)
        rc = CopyField(c, output, size, copied);
    if (output) {
        // Unfilled output is zeroed, also when the slot is absent or unreadable. With size 0 the
        // copied string gets a NUL after it, so that output must hold the string plus one byte.
        if (size > copied)
            std::memset(output + copied, 0, size - copied);
        else if (size == 0)
            output[copied] = 0;
    }
    return rc;
}

int FieldRecordGetField(FieldRecordCursor& c, std::uint32_t s, std::uint8_t* output, std::size_t size)
{
    std::size_t copied = 0;
    return FieldRecordGetField(c, s, output, size, copied);
}

void StartReading(FieldRecordCursor& c, const void* buffer, std::size_t length)
{
    c = FieldRecordCursor{};
    c.flags = FR_READING;
    // Reading never writes through the cursor.
    c.start = const_cast<std::uint8_t*>(static_cast<const std::uint8_t*>(buffer));
    c.at = 0;
    // A reader is capped at the record limit, like a writer.
    c.end = std::min(length, kRecordLimit);
}

}  // namespace

void FieldRecordInit(FieldRecordCursor& cursor, void* buffer, std::uint16_t flags)
{
    // Clears any earlier state; end stays at the record limit until a Begin call narrows it.
    cursor = FieldRecordCursor{};
    cursor.flags = flags;
    cursor.start = static_cast<std::uint8_t*>(buffer);
    cursor.at = 0;
    cursor.end = kRecordLimit;
}

int FieldRecordBeginWrite(FieldRecordCursor& cursor, void* buffer, std::uint16_t type, std::uint16_t flags)
{
    return FieldRecordBeginWrite(cursor, buffer, kRecordLimit, type, flags);
}

int FieldRecordBeginWrite(FieldRecordCursor& cursor, void* buffer, std::size_t length, std::uint16_t type,
                          std::uint16_t flags)
{
    FieldRecordInit(cursor, buffer, flags);
    cursor.end = std::min(length, kRecordLimit);
    // Only FR_KEEP_ZEROS and FR_COUNT_ONLY are accepted; with FR_COUNT_ONLY nothing is stored in
    // the buffer, which measures a record.
    if (flags & ~(FR_KEEP_ZEROS | FR_COUNT_ONLY))
        return Kill(cursor, FR_UNSUPPORTED);
    if (type == 0 || type > kLargestType)
        return Kill(cursor, FR_BAD_PARAMETER);
    if (int rc = PutByte(cursor, kMarker))
        return Kill(cursor, rc);
    // typeAt marks the type's first byte, so the first field can set its top bit.
    cursor.typeAt = cursor.at;
    if (int rc = FieldRecordPutNumber(cursor, type))
        return Kill(cursor, rc);
    return FR_OK;
}

int FieldRecordBeginRaw(FieldRecordCursor& cursor, void* buffer)
{
    return FieldRecordBeginRaw(cursor, buffer, kRecordLimit);
}

int FieldRecordBeginRaw(FieldRecordCursor& cursor, void* buffer, std::size_t length)
{
    // No marker or type; the first field opens the presence byte.
    FieldRecordInit(cursor, buffer, 0);
    cursor.end = std::min(length, kRecordLimit);
    return FR_OK;
}

int FieldRecordPutBytes(FieldRecordCursor& cursor, int field, const void* data, std::uint16_t length)
{
    FieldSource source;
    source.bytes = static_cast<const std::uint8_t*>(data);
    return FieldRecordPutField(cursor, field, source, length, 1);
}

int FieldRecordPutWords(FieldRecordCursor& cursor, int field, const std::uint16_t* words, std::uint16_t count)
{
    FieldSource source;
    source.words = words;
    // The word count is doubled to bytes, and FieldSource yields the words little-endian.
    return FieldRecordPutField(cursor, field, source, static_cast<std::size_t>(count) * 2, 2);
}

std::uint8_t* FieldRecordEnd(FieldRecordCursor& cursor)
{
    // Works on a copy and resets the caller's cursor, so a cursor is finished after this call; the
    // result points just past the record.
    FieldRecordCursor c = cursor;
    cursor = FieldRecordCursor{};
    if (IsDead(c))
        return nullptr;
    if (c.flags & FR_READING) {
        // A reader steps over every remaining field to reach the record's end; a damaged record
        // gives null.
        if (c.presenceAt != FR_NO_POSITION)
            FieldRecordNextSlot(c, kEverySlot);
        if (IsDead(c))
            return nullptr;
    } else if (c.typeAt == FR_NO_POSITION && c.presenceAt == FR_NO_POSITION) {
        // A raw record always has its first presence byte.
        if (PutByte(c, 0) != FR_OK)
            return nullptr;
    }
    return c.start + c.at;
}

std::uint8_t* FieldRecordFinish(FieldRecordCursor& cursor)
{
    return FieldRecordEnd(cursor);
}

std::uint16_t FieldRecordBeginRead(FieldRecordCursor& cursor, const void* buffer, std::uint16_t flags)
{
    return FieldRecordBeginRead(cursor, buffer, kRecordLimit, flags);
}

std::uint16_t FieldRecordBeginRead(FieldRecordCursor& cursor, const void* buffer, std::size_t length,
                                   std::uint16_t flags)
{
    StartReading(cursor, buffer, length);
    // No read flags are supported.
    if (flags != 0) {
        Kill(cursor, FR_UNSUPPORTED);
        return 0;
    }
    std::uint8_t marker = 0;
    // The marker's top bit is masked off before comparing.
    if (!GetByte(cursor, marker) || (marker & 0x7F) != kMarker)
        return 0;
    cursor.typeAt = cursor.at;
    std::uint32_t type = 0;
    if (!FieldRecordGetNumber(cursor, type))
        return 0;
    // With the type byte's top bit set, fields follow and the first presence byte comes right
    // after the type; without it the record holds no fields.
    if (cursor.start[cursor.typeAt] & 0x80) {
        cursor.presenceAt = cursor.at;
        std::uint8_t ignored;
        if (!GetByte(cursor, ignored))
            return 0;
    }
    // Returning 0 also signals failure, which is clear because BeginWrite never writes type 0.
    return static_cast<std::uint16_t>(type);
}

void FieldRecordBeginReadRaw(FieldRecordCursor& cursor, const void* buffer)
{
    FieldRecordBeginReadRaw(cursor, buffer, kRecordLimit);
}

void FieldRecordBeginReadRaw(FieldRecordCursor& cursor, const void* buffer, std::size_t length)
{
    StartReading(cursor, buffer, length);
    // A raw record starts with its presence byte at offset 0.
    cursor.presenceAt = 0;
    std::uint8_t ignored;
    GetByte(cursor, ignored);
}

int FieldRecordGetBytes(FieldRecordCursor& cursor, int field, void* output, std::uint16_t size)
{
    auto* out = static_cast<std::uint8_t*>(output);
    std::uint32_t s = 0;
    if (int rc = SlotOf(field, false, s)) {
        // A bad field number zeroes the output, one byte when size is 0.
        if (out)
            std::memset(out, 0, size ? size : 1);
        return rc;
    }
    return FieldRecordGetField(cursor, s, out, size);
}

int FieldRecordGetBytes(FieldRecordCursor& cursor, int field, void* output, std::uint16_t size, std::size_t& filled)
{
    filled = 0;
    auto* out = static_cast<std::uint8_t*>(output);
    std::uint32_t s = 0;
    // This form needs a nonzero size, so strings are always capped.
    if (size == 0)
        return FR_BAD_PARAMETER;
    if (int rc = SlotOf(field, false, s)) {
        if (out)
            std::memset(out, 0, size);
        return rc;
    }
    return FieldRecordGetField(cursor, s, out, size, filled);
}

int FieldRecordGetWords(FieldRecordCursor& cursor, int field, std::uint16_t* output, std::uint16_t count)
{
    std::uint32_t s = 0;
    if (int rc = SlotOf(field, true, s)) {
        if (output)
            std::fill(output, output + count, 0);
        return rc;
    }
    // No words wanted: step over the field without touching the output.
    auto* bytes = count ? reinterpret_cast<std::uint8_t*>(output) : nullptr;
    int rc = FieldRecordGetField(cursor, s, bytes, static_cast<std::size_t>(count) * 2);
    // Rebuilds host-order words in place from the little-endian bytes; each word's two bytes are
    // read before it is written.
    for (std::uint16_t i = 0; bytes && i < count; ++i)
        output[i] = static_cast<std::uint16_t>(bytes[2 * i] | (bytes[2 * i + 1] << 8));
    return rc;
}

const std::uint8_t* FieldRecordSize(const void* buffer)
{
    return FieldRecordSize(buffer, kRecordLimit);
}

const std::uint8_t* FieldRecordSize(const void* buffer, std::size_t length)
{
    FieldRecordCursor c;
    // Reads the whole record only to find its end, copying no field.
    FieldRecordBeginRead(c, buffer, length, 0);
    return FieldRecordEnd(c);
}

const std::uint8_t* FieldRecordSizeRaw(const void* buffer)
{
    return FieldRecordSizeRaw(buffer, kRecordLimit);
}

const std::uint8_t* FieldRecordSizeRaw(const void* buffer, std::size_t length)
{
    FieldRecordCursor c;
    FieldRecordBeginReadRaw(c, buffer, length);
    return FieldRecordEnd(c);
}

int FieldRecordCopyCursor(FieldRecordCursor& target, const FieldRecordCursor& source)
{
    // Only a live reader can be copied; the copy is marked FR_COPY, which SkipWords requires.
    if (&target == &source || !(source.flags & FR_READING) || IsDead(source)) {
        target = FieldRecordCursor{};
        return 1;
    }
    target = source;
    target.flags |= FR_COPY;
    return 0;
}

int FieldRecordSkipWords(FieldRecordCursor& cursor, int field, std::uint16_t count)
{
    // Anything but a live copied reader is reset and rejected with 1.
    if (!(cursor.flags & FR_COPY) || !(cursor.flags & FR_READING) || IsDead(cursor)) {
        cursor = FieldRecordCursor{};
        return 1;
    }
    std::uint32_t s = 0;
    if (int rc = SlotOf(field, true, s))
        return rc;
    // With a null output, the field is stepped over.
    return FieldRecordGetField(cursor, s, nullptr, static_cast<std::size_t>(count) * 2);
}

const char* FieldRecordErrorText(int code)
{
    static const char* const texts[] = {
        "FFS: No error",
        "FFS: Bad Opcode context",
        "FFS: Cannot write, buffer too short",
        "FFS: Bad Class Index",
        "FFS: Bad data type addition",
        "FFS: Unsupported feature",
        "FFS: Bad parameter",
        "FFS: No more data",
        "FFS: Empty Data class",
        "FFS: AFDI Point buffer overflow",
        "FFS: Context is read-only.",
    };
    // Codes index the table; any code outside it gets the unknown text.
    if (code < 0 || code >= static_cast<int>(sizeof texts / sizeof texts[0]))
        return "FFS: Unknown error code";
    return texts[code];
}

std::uint8_t* CopyBytes(std::uint8_t* destination, const void* source, std::size_t n)
{
    if (n)
        std::memcpy(destination, source, n);
    // Returns the end of the copy so that calls can be chained.
    return destination + n;
}

char* CopyBytes(char* destination, const void* source, std::size_t n)
{
    return reinterpret_cast<char*>(CopyBytes(reinterpret_cast<std::uint8_t*>(destination), source, n));
}

char* CopyString(char* destination, const char* source, std::size_t n)
{
    // Copies until the NUL and returns the position after the written NUL; n = 0 copies nothing.
    if (n == 0)
        return destination;
    std::size_t i = 0;
    while (i <= n && source[i] != 0) {
        destination[i] = source[i];
        ++i;
    }
    destination[i] = 0;
    return destination + i + 1;
}

char* AppendBytes(char* string, const void* bytes, std::size_t n)
{
    // The bytes start at the string's NUL and overwrite it; no new NUL is added.
    return CopyBytes(string + std::strlen(string), bytes, n);
}

void PadToWidth(char* string, std::size_t width)
{
    // Spaces fill from the text's end up to width, then a NUL goes at width, so the buffer must
    // hold width + 1 bytes.
    std::size_t length = strnlen(string, width);
    std::memset(string + length, ' ', width - length);
    string[width] = 0;
}

void PadDecimals(char* text, std::size_t size)
{
    std::size_t length = strnlen(text, size);
    // A full buffer with no NUL is left unchanged.
    if (length == size)
        return;
    const char* more = "";
    // '12.' becomes '12.00' and '1.5' becomes '1.50'. Padding is skipped when it would not fit,
    // and the rest of the buffer is zeroed.
    if (length >= 1 && text[length - 1] == '.')
        more = "00";
    else if (length >= 2 && text[length - 2] == '.')
        more = "0";
    std::size_t extra = std::strlen(more);
    if (length + extra <= size) {
        std::memcpy(text + length, more, extra);
        length += extra;
    }
    std::memset(text + length, 0, size - length);
}
