#pragma once
// A trend. A page holds at most four; it needs a panel that shows bitmaps.

#include "plintvlr/dataelements/kept_record_elem.h"
#include "platform/base/win_types.h"

#include <string>

class TrendElem : public KeptRecordElem {
public:
    static constexpr std::uint8_t kCode = 0x14;
    static constexpr UINT kTool = 3131;
    // Most trends one page holds.
    static constexpr int kMaxPerPage = 4;

    TrendElem();
    TrendElem(const TPoint& a, const TPoint& b) : KeptRecordElem(a, b) {}

    // Trends need a panel that shows bitmaps.
    bool IsAllowedOnPanel() const override;
    std::unique_ptr<SizeRect> Clone() const override;
    std::string GetTypeName() const override;

protected:
    std::size_t MeasureRecord(RecordReader in) const override;
    void TakeFromRecord() override;
};

// The trend kind: code 0x14, four per page, the Trend tool.
void RegisterTrendElemKind();
