#include "plintvlr/dataelements/field_record_elem.h"

#include "plintvlr/db/field_record.h"

std::uint16_t FieldRecordElem::GetRecordType() const
{
    if (!HasKeptRecord())
        return 0;
    FieldRecordCursor cursor;
    const std::uint16_t type = FieldRecordBeginRead(cursor, GetKeptRecord().data(), GetKeptRecord().size(), 0);
    FieldRecordEnd(cursor);
    return type;
}

std::size_t FieldRecordElem::MeasureRecord(RecordReader in) const
{
    return kept_record::FieldRecordLength(in);
}
