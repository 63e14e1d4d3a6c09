/*
 * Writes and reads FrameRecord as a field record of type 14. Write packs the numbers into
 * little-endian byte groups and puts each field in turn, and fields 4 to 6 carry both a byte group
 * and a word group under the same number. Read checks the type and reads every field into a fresh
 * FrameRecord. It assigns *this only when the whole record is sound, so a failed read leaves the
 * object unchanged.
 */
#include "plintvlr/elements/frame_record.h"

#include "plintvlr/db/field_record.h"
#include "platform/base/little_endian.h"

bool FrameRecord::Write(RecordWriter& out) const
{
    std::uint8_t place[8];
    PutLe16(place, x);
    PutLe16(place + 2, y);
    PutLe16(place + 4, width);
    PutLe16(place + 6, height);
    std::uint8_t side[4];
    // The signed side width and offsets are stored as their two's-complement bits; Read casts them
    // back to signed.
    PutLe32(side, static_cast<std::uint32_t>(sideWidth));
    std::uint8_t offsets[4];
    PutLe16(offsets, static_cast<std::uint16_t>(offsetX));
    PutLe16(offsets + 2, static_cast<std::uint16_t>(offsetY));

    // A field that cannot be written kills the cursor and so the record.
    FieldRecordCursor cursor;
    // A field that cannot be written kills the cursor, and with it the record.
    BeginFieldRecord(cursor, out, kRecordType, 0);
    FieldRecordPutBytes(cursor, 1, style.data(), static_cast<std::uint16_t>(style.size()));
    FieldRecordPutBytes(cursor, 2, place, sizeof place);
    FieldRecordPutBytes(cursor, 3, side, sizeof side);
    FieldRecordPutBytes(cursor, 4, look.data(), static_cast<std::uint16_t>(look.size()));
    FieldRecordPutWords(cursor, 4, &lookTag, 1);
    FieldRecordPutBytes(cursor, 5, &blink, 1);
    FieldRecordPutWords(cursor, 5, &blinkTag, 1);
    FieldRecordPutBytes(cursor, 6, offsets, sizeof offsets);
    FieldRecordPutWords(cursor, 6, positionTags.data(), static_cast<std::uint16_t>(positionTags.size()));
    return EndFieldRecord(cursor, out);
}

bool FrameRecord::Read(RecordReader& in)
{
    // A reader that has already failed is left alone and nothing is read.
    if (in.Failed())
        return false;
    FieldRecordCursor cursor;
    // For a record of another type, the cursor is closed and the reader failed before any field is
    // read.
    if (FieldRecordBeginRead(cursor, in.Position(), in.Remaining(), 0) != kRecordType) {
        FieldRecordEnd(cursor);
        in.Fail();
        return false;
    }
    // Fields go into a local copy, so *this changes only on success.
    FrameRecord read;
    std::uint8_t place[8] = {};
    std::uint8_t side[4] = {};
    std::uint8_t offsets[4] = {};
    // Every field is read, even after an error; the braced list runs the calls in order, which the
    // cursor relies on.
    const int rcs[] = {
        FieldRecordGetBytes(cursor, 1, read.style.data(), static_cast<std::uint16_t>(read.style.size())),
        FieldRecordGetBytes(cursor, 2, place, sizeof place),
        FieldRecordGetBytes(cursor, 3, side, sizeof side),
        FieldRecordGetBytes(cursor, 4, read.look.data(), static_cast<std::uint16_t>(read.look.size())),
        FieldRecordGetWords(cursor, 4, &read.lookTag, 1),
        FieldRecordGetBytes(cursor, 5, &read.blink, 1),
        FieldRecordGetWords(cursor, 5, &read.blinkTag, 1),
        FieldRecordGetBytes(cursor, 6, offsets, sizeof offsets),
        FieldRecordGetWords(cursor, 6, read.positionTags.data(), static_cast<std::uint16_t>(read.positionTags.size())),
    };
    // Fields after the record's last group read as absent; a damaged record
    // kills the cursor.
    bool sound = cursor.at != FR_NO_POSITION;
    for (int rc : rcs)
        sound = sound && (rc == FR_OK || rc == FR_ABSENT || rc == FR_NO_MORE_DATA);
    const std::uint8_t* after = FieldRecordEnd(cursor);
    if (!sound || !after) {
        in.Fail();
        return false;
    }
    // A failed move returns false with *this still unchanged.
    if (!in.MoveTo(after))
        return false;
    read.x = GetLe16(place);
    read.y = GetLe16(place + 2);
    read.width = GetLe16(place + 4);
    read.height = GetLe16(place + 6);
    read.sideWidth = static_cast<std::int32_t>(GetLe32(side));
    read.offsetX = static_cast<std::int16_t>(GetLe16(offsets));
    read.offsetY = static_cast<std::int16_t>(GetLe16(offsets + 2));
    *this = read;
    return true;
}
