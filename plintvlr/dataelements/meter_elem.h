#pragma once
// A meter: a field record of sub-type 17 with its parts inside, kept whole.

#include "plintvlr/dataelements/field_record_elem.h"
#include "platform/base/win_types.h"

class MeterElem : public FieldRecordElem {
public:
    static constexpr std::uint16_t kRecordType = 17;
    static constexpr UINT kTool = 10120;

    MeterElem() = default;
    MeterElem(const TPoint& a, const TPoint& b) : FieldRecordElem(a, b) {}
    std::unique_ptr<SizeRect> Clone() const override;
};

// The meter kind: field-record type 17, its tool.
void RegisterMeterElemKind();
