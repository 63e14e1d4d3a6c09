#pragma once
// An operator write. Its record holds no number: the page reader numbers
// drive-outs in reading order and the writer puts them in number order.

#include "plintvlr/dataelements/kept_record_elem.h"
#include "plintvlr/elements/element_roles.h"
#include "platform/base/win_types.h"

#include <string>

class DriveOutElem : public KeptRecordElem, public NumberedElement {
public:
    static constexpr std::uint8_t kCode = 0x10;
    static constexpr int kMaxNumber = 99;
    static constexpr UINT kTool = 3101;

    DriveOutElem();
    DriveOutElem(int number, const TPoint& a, const TPoint& b);

    std::unique_ptr<SizeRect> Clone() const override;
    std::string GetTypeName() const override;
    // The record's point word.
    std::uint16_t GetTag() const override;
    // Rewrites the record's point word: an analog or digital tag takes its
    // kind, other references keep the stored kind.
    void SetTag(std::uint16_t tag) override;

    int GetNumber() const override { return number_; }
    void SetNumber(int number) override;
    // The number as the page shows it: "%.2i".
    const std::string& GetText() const { return text_; }

protected:
    std::size_t MeasureRecord(RecordReader in) const override;
    void TakeFromRecord() override;

private:
    std::uint16_t number_ = 0;
    std::uint16_t point_ = 1;
    std::string text_;
};

// The drive-out kind: code 0x10, numbered 1..99 on a page, the Drive-out tool.
void RegisterDriveOutElemKind();
