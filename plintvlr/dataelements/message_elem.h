#pragma once
// A message display: a field record of sub-type 9, kept whole.

#include "plintvlr/dataelements/field_record_elem.h"
#include "platform/base/win_types.h"

class MessageElem : public FieldRecordElem {
public:
    static constexpr std::uint16_t kRecordType = 9;
    static constexpr UINT kTool = 10109;

    MessageElem() = default;
    MessageElem(const TPoint& a, const TPoint& b) : FieldRecordElem(a, b) {}
    std::unique_ptr<SizeRect> Clone() const override;
};

// The message display kind: field-record type 9, its tool.
void RegisterMessageElemKind();
