#pragma once
// The base of the elements stored as field records of their own sub-type,
// whose length the field record gives: message displays, meters, trend
// recorders, and a sub-type this program does not know.

#include "plintvlr/dataelements/carried_record_elem.h"

class FieldRecordElem : public CarriedRecordElem {
public:
    std::uint16_t GetRecordType() const;

protected:
    FieldRecordElem() = default;
    FieldRecordElem(const TPoint& a, const TPoint& b) : CarriedRecordElem(a, b) {}
    std::size_t MeasureRecord(RecordReader in) const override;
};
