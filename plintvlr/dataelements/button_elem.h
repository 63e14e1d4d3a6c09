#pragma once
// A push button: a field record of sub-type 13 that wraps a touch-region
// record. It is a touch region, and paste grows it to its smallest size.

#include "plintvlr/dataelements/touch_elem.h"

class ButtonElem : public TouchElem {
public:
    static constexpr std::uint16_t kRecordType = 13;
    static constexpr UINT kTool = 10110;

    ButtonElem() = default;
    explicit ButtonElem(const TRect& rect) : TouchElem(rect) {}

    std::unique_ptr<SizeRect> Clone() const override;
    std::string GetTypeName() const override;

protected:
    std::size_t MeasureRecord(RecordReader in) const override;
    void TakeFromRecord() override;
};

// The push-button kind: field-record type 13, the Push Button tool.
void RegisterButtonElemKind();
