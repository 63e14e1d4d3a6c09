#pragma once
// A field record whose sub-type no registered kind names: kept whole, so a
// page with it loses nothing when it is saved again.

#include "plintvlr/dataelements/field_record_elem.h"

class UnknownFieldRecord : public FieldRecordElem {
public:
    UnknownFieldRecord() = default;
    std::unique_ptr<SizeRect> Clone() const override;
};

// The kind that reads every field-record type no other kind names.
void RegisterUnknownFieldRecordKind();
