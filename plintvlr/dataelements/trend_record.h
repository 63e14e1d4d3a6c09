#pragma once
// A trend recorder: a field record of sub-type 19 with its pens and parts inside,
// kept whole. It needs a panel that shows bitmaps and does not turn.

#include "plintvlr/dataelements/field_record_elem.h"
#include "platform/base/win_types.h"

#include <string>

class TTrendRecord : public FieldRecordElem {
public:
    static constexpr std::uint16_t kRecordType = 19;
    static constexpr UINT kTool = 21200;

    TTrendRecord() = default;
    TTrendRecord(const TPoint& a, const TPoint& b) : FieldRecordElem(a, b) {}
    std::unique_ptr<SizeRect> Clone() const override;
    bool CanToggleOrientation() const override { return false; }
    bool IsAllowedOnPanel() const override;
    std::string GetTypeName() const override;
};

// The trend recorder kind: field-record type 19, its tool.
void RegisterTrendRecordKind();
