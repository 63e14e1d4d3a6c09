/*
 * Writes into a caller's buffer with a failure flag that stays set. Each write asks Take for room
 * first. Once a write or move has failed, every later write and move fails, and SetByteAt does
 * nothing. The field-record helpers pass the writer's position and room to the field record
 * writer, and at the end move the writer to where that record stopped.
 */
#include "plintvlr/elements/record_writer.h"

#include "plintvlr/db/field_record.h"
#include "platform/base/little_endian.h"

#include <cstring>

bool RecordWriter::Take(std::size_t count)
{
    // Room is checked as a count against end_ - at_ rather than by forming at_ + count, so a huge
    // count cannot wrap the pointer; a default writer with a null position fails at once.
    if (failed_ || !at_ || count > static_cast<std::size_t>(end_ - at_)) {
        failed_ = true;
        return false;
    }
    return true;
}

bool RecordWriter::WriteByte(std::uint8_t value)
{
    if (!Take(1))
        return false;
    *at_++ = value;
    return true;
}

bool RecordWriter::WriteWord(std::uint16_t value)
{
    if (!Take(2))
        return false;
    PutLe16(at_, value);
    at_ += 2;
    return true;
}

bool RecordWriter::WriteBytes(const void* data, std::size_t count)
{
    if (!Take(count))
        return false;
    if (count)
        std::memcpy(at_, data, count);
    at_ += count;
    return true;
}

void RecordWriter::SetByteAt(std::size_t offset, std::uint8_t value)
{
    if (!failed_ && offset < Written())
        start_[offset] = value;
}

bool RecordWriter::MoveTo(const std::uint8_t* position)
{
    if (failed_ || !position || position < at_ || position > end_) {
        failed_ = true;
        return false;
    }
    at_ += position - at_;
    return true;
}

bool BeginFieldRecord(FieldRecordCursor& cursor, RecordWriter& out, std::uint16_t type, std::uint16_t flags)
{
    if (FieldRecordBeginWrite(cursor, out.Position(), out.Remaining(), type, flags) == FR_OK)
        return true;
    out.Fail();
    return false;
}

bool BeginRawFieldRecord(FieldRecordCursor& cursor, RecordWriter& out)
{
    if (FieldRecordBeginRaw(cursor, out.Position(), out.Remaining()) == FR_OK)
        return true;
    out.Fail();
    return false;
}

bool EndFieldRecord(FieldRecordCursor& cursor, RecordWriter& out)
{
    return out.MoveTo(FieldRecordEnd(cursor));
}
