/*
 * Reads the sub-type from the start of the carried field record, giving 0 when no record is
 * carried, and takes each record's length from the field record itself.
 */
#include "plintvlr/dataelements/field_record_elem.h"

#include "plintvlr/db/field_record.h"

std::uint16_t FieldRecordElem::GetRecordType() const
{
    if (!HasCarriedRecord())
        return 0;
    FieldRecordCursor cursor;
    const std::uint16_t type = FieldRecordBeginRead(cursor, GetCarriedRecord().data(), GetCarriedRecord().size(), 0);
    FieldRecordEnd(cursor);
    return type;
}

std::size_t FieldRecordElem::MeasureRecord(RecordReader in) const
{
    return carried_record::FieldRecordLength(in);
}
