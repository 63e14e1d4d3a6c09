#pragma once
// A drive-out ("operator write"): a numbered field of a page bound to one
// tag, where the operator writes the tag's value on the panel. The page shows
// its two-digit number as a text in the panel's own font, which blinks while
// the page is animated. Its record holds no number: the page reader numbers
// drive-outs in reading order and the writer puts them last, in number order.
//
// Its point is a tag (kinds 1 analog, 2 digital) or, in projects of older
// versions, an address: 3 a bit (top bits 01, number up to 10000), 4 a
// register (top bits 01, the stored number less 10000), 5 top bits 11.

#include "plintvlr/elements/element_roles.h"
#include "plintvlr/elements/panel_text.h"
#include "plintvlr/elements/text_elem.h"
#include "platform/base/win_types.h"

#include <string>

class DriveOutElem : public TextElem, public NumberedElement {
public:
    static constexpr std::uint8_t kCode = 0x10;
    static constexpr int kMaxNumber = 99;
    static constexpr UINT kTool = 3101;
    // Under this name the drive-out's dialog opens (element_sheets.h).
    static constexpr const char* kSheetKind = "drive-out";

    enum Kind : std::uint16_t { kAnalog = 1, kDigital = 2, kBit = 3, kRegister = 4, kHighBits = 5 };
    // What kind 4 adds to its number in the point word.
    static constexpr int kRegisterOffset = 10000;

    // For the page reader, which then gives the number.
    DriveOutElem();
    // Between the corners of a drag; a click, or a box smaller than the
    // number's text, gives the smallest horizontal drive-out.
    DriveOutElem(int number, const TPoint& a, const TPoint& b);
    DriveOutElem(const DriveOutElem& other);

    void Draw(TDC& dc) override;
    std::unique_ptr<SizeRect> Clone() const override;
    bool ReadRecord(RecordReader& in) override;
    bool WriteRecord(RecordWriter& out) const override;
    // Older kinds are first offered conversion (the register/bit question);
    // then the "Operator Write" dialog opens.
    void Edit(TWindow* parent) override;
    void Describe(int number, ReportLines& lines, int subnumber) const override;
    std::uint16_t GetTag() const override;
    void SetTag(std::uint16_t tag) override;
    std::string GetTypeName() const override;
    // Drive-outs show the panel's own font: the record has no place for another.
    bool SetFont(int fontNumber) override;
    bool HasDynamics() const override { return true; }

    int GetNumber() const override { return number_; }
    void SetNumber(int number) override;
    Kind GetKind() const { return static_cast<Kind>(kind_); }
    int GetPoint() const { return point_; }

private:
    // Kind and point from a point word (the record's, or a tag given).
    void TakePointWord(std::uint16_t word);

    std::uint16_t kind_ = kAnalog;
    std::uint16_t number_ = 0;
    std::uint16_t point_ = 1;
    TPanelTextPicture numberPicture_;
};

// The drive-out kind: code 0x10, numbered 1..99 on a page, the Drive-out tool.
void RegisterDriveOutElemKind();
