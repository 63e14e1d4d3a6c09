#pragma once
// A touch region: a rectangle of the page that runs its operation when the
// operator touches it on the panel, with a flash style (border or interior)
// and a border that is on or off with a width in pixels. The page editor
// draws it as a light-grey frame with that border. Touch regions of one page
// never overlap; on panels that touch in cells they lie on whole cells.

#include "plintvlr/dataelements/operation.h"
#include "plintvlr/elements/size_rect.h"
#include "platform/base/win_types.h"

#include <string>

class TouchElem : public SizeRect, public TOperation {
public:
    static constexpr std::uint8_t kCode = 0x09;
    static constexpr UINT kTool = 3121;
    // The name its property dialog registers under.
    static constexpr const char* kSheetKind = "touch region";

    // The element a page record is read into.
    TouchElem();
    // A newly placed region.
    explicit TouchElem(const TRect& rect);
    TouchElem(const TouchElem& other) = default;

    bool IsTouchRegion() const override { return true; }
    TRect GetStoredRect() const override;
    TSize GetMinSize() const override;
    int GetVerticalMargin() const override;
    TSize GetSizeStep(bool dragged) const override;
    TSize GetMoveStep(bool dragged) const override;
    bool CanToggleOrientation() const override;
    void Draw(TDC& dc) override;
    std::unique_ptr<SizeRect> Clone() const override;
    bool ReadRecord(RecordReader& in) override;
    bool WriteRecord(RecordWriter& out) const override;
    void Edit(TWindow* parent) override;
    void Describe(int number, ReportLines& lines, int subnumber) const override;
    bool IsAllowedOnPanel() const override;
    std::uint16_t GetTag() const override;
    // Its own tags and those its operation names.
    void NoteUses(const UseNote& note) const override;
    void SetTag(std::uint16_t tag) override;
    std::string GetTypeName() const override;
    void SetRecipeInUse(bool inUse) override;
    void CountRecipeUse(TIdCounter& counter) const override;

    bool IsBorderOn() const { return borderOn_ != 0; }
    void SetBorderOn(bool on) { borderOn_ = on ? 1 : 0; }
    bool IsFlashBorder() const { return flashBorder_ != 0; }
    void SetFlashBorder(bool on) { flashBorder_ = on ? 1 : 0; }
    bool IsFlashInterior() const { return flashInterior_ != 0; }
    void SetFlashInterior(bool on) { flashInterior_ = on ? 1 : 0; }
    int GetBorderWidth() const { return borderWidth_; }
    void SetBorderWidth(int width) { borderWidth_ = width; }

    // Whether the operation's point is an older project's register or bit
    // address, which the engineer converts before editing it.
    bool HasOldPointKind() const;
    // A bit becomes digital tag 1, a register analog tag 1.
    void ConvertOldPointKind();

    // The flash-style code of the record's second byte (bits 5-7).
    std::uint8_t GetFlashCode() const;
    void SetFlashCode(std::uint8_t code);

private:
    std::uint8_t borderOn_ = 1;
    std::uint8_t flashBorder_ = 1;
    std::uint8_t flashInterior_ = 0;
    std::int32_t borderWidth_ = 1;
};

// The place of a touch-region record's two points (unpacked): on
// monochrome panels the top and bottom stand on the 16-pixel touch rows.
TRect TouchRegionRect(int x1, int y1, int x2, int y2);
// Where a region of the rectangle stands once its record is read back.
TRect StoredTouchRect(const TRect& rect);

// The touch-region kind: code 0x09, the Touch Region tool.
void RegisterTouchElemKind();
