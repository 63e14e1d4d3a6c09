#pragma once
// A push button: a field record of sub-type 13 that wraps a touch-region
// record. It is a touch region, and paste grows it to its smallest size.
// Until its dialog exists it is carried with its record kept whole.

#include "plintvlr/dataelements/kept_record_elem.h"
#include "platform/base/win_types.h"

#include <string>

class ButtonElem : public KeptRecordElem {
public:
    static constexpr std::uint16_t kRecordType = 13;
    static constexpr UINT kTool = 10110;

    ButtonElem() = default;
    explicit ButtonElem(const TRect& rect) : KeptRecordElem(rect.TopLeft(), rect.BottomRight()) {}

    bool IsTouchRegion() const override { return true; }
    TSize GetMinSize() const override;
    std::unique_ptr<SizeRect> Clone() const override;
    std::string GetTypeName() const override;

protected:
    std::size_t MeasureRecord(RecordReader in) const override;
    void TakeFromRecord() override;

private:
    // Takes the button's rectangle and recipe group from its touch-region record.
    void TakeTouchRecord(const std::uint8_t* record, std::size_t length);
};

// The push-button kind: field-record type 13, the Push Button tool.
void RegisterButtonElemKind();
