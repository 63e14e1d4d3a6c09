/*
 * Shared field-record helpers for the meter and its scale. Both readers check the record type at
 * the reader's position and put the reader into the failed state on a mismatch or damage, so
 * callers can chain reads and test once. ReadSubRecord consumes the record and moves the reader
 * on. BeginFieldRecordIn leaves the cursor open for the caller. PackPixelPlace turns a page-unit
 * rectangle into pixel values with a y measured from the screen's bottom.
 */
#include "plintvlr/dataelements/sub_record.h"

#include "plintvlr/db/field_record.h"
#include "plintvlr/elements/panel_queries.h"
#include "platform/base/little_endian.h"

bool ReadSubRecord(RecordReader& in, std::uint16_t type, std::initializer_list<SubRecordField> fields)
{
    if (in.Failed())
        return false;
    FieldRecordCursor cursor;
    if (FieldRecordBeginRead(cursor, in.Position(), in.Remaining(), 0) != type) {
        // The cursor is closed before failing, also on a type mismatch.
        FieldRecordEnd(cursor);
        in.Fail();
        return false;
    }
    bool sound = true;
    // Every field is still read after a failure; `sound` only collects the outcome.
    for (const SubRecordField& f : fields) {
        int rc = FR_OK;
        if (f.words)
            rc = FieldRecordGetWords(cursor, f.field, static_cast<std::uint16_t*>(f.out), f.size);
        else if (f.filled)
            rc = FieldRecordGetBytes(cursor, f.field, f.out, f.size, *f.filled);
        else
            rc = FieldRecordGetBytes(cursor, f.field, f.out, f.size);
        // Fields after the record's last group read as absent; a damaged
        // record kills the cursor.
        sound = sound && (rc == FR_OK || rc == FR_ABSENT || rc == FR_NO_MORE_DATA);
    }
    // A cursor that has lost its position marks a damaged record, even if every field read
    // returned OK.
    sound = sound && cursor.at != FR_NO_POSITION;
    const std::uint8_t* after = FieldRecordEnd(cursor);
    if (!sound || !after) {
        in.Fail();
        return false;
    }
    return in.MoveTo(after);
}

const std::uint8_t* BeginFieldRecordIn(RecordReader& in, FieldRecordCursor& cursor, std::uint16_t type)
{
    // FieldRecordSize returns null when the record does not lie whole within the remaining bytes.
    const std::uint8_t* end = in.Failed() ? nullptr : FieldRecordSize(in.Position(), in.Remaining());
    if (!end) {
        in.Fail();
        return nullptr;
    }
    // The fields are bounded by the record's own end rather than everything the reader holds.
    if (FieldRecordBeginRead(cursor, in.Position(), static_cast<std::size_t>(end - in.Position()), 0) != type) {
        FieldRecordEnd(cursor);
        in.Fail();
        return nullptr;
    }
    return end;
}

void PackPixelPlace(const TRect& rect, std::uint8_t place[8])
{
    const TSize screen = GetScreenSize();
    PutLe16(place, static_cast<std::uint16_t>(rect.left / kUnitsPerPixel));
    // This flips y. Example: with 20 page units a pixel, a screen 224 high and origin 20, a bottom
    // at 2320 is pixel 116, stored as 224 − 116 + 20 = 128.
    PutLe16(place + 2, static_cast<std::uint16_t>(screen.cy - rect.bottom / kUnitsPerPixel + GetScreenYOrigin()));
    PutLe16(place + 4, static_cast<std::uint16_t>(rect.Width() / kUnitsPerPixel));
    PutLe16(place + 6, static_cast<std::uint16_t>(rect.Height() / kUnitsPerPixel));
}
