#pragma once
// A touch region: a rectangle of touch cells that runs a stored operation.
// Touch regions of one page never overlap.

#include "plintvlr/dataelements/kept_record_elem.h"
#include "platform/base/win_types.h"

#include <string>

class TouchElem : public KeptRecordElem {
public:
    static constexpr std::uint8_t kCode = 0x09;
    static constexpr UINT kTool = 3121;

    TouchElem();
    explicit TouchElem(const TRect& rect);

    bool IsTouchRegion() const override { return true; }
    TSize GetMinSize() const override;
    std::unique_ptr<SizeRect> Clone() const override;
    std::string GetTypeName() const override;

protected:
    std::size_t MeasureRecord(RecordReader in) const override;
    void TakeFromRecord() override;

    // Steps over a touch-region record; the offset of its stored operation.
    static bool MeasureTouch(RecordReader& in, std::size_t& operationOffset);
    // Takes the region's rectangle and recipe group from a touch-region record.
    void TakeTouchRecord(const std::uint8_t* record, std::size_t length);
};

// The touch-region kind: code 0x09, the Touch Region tool.
void RegisterTouchElemKind();
