#pragma once
// A push button: a touch region with a face. The face is one of the
// project's button styles (a picture per state from the bitmap library), a
// lamp tag whose state the panel shows on it, and one or two text labels,
// label 1 ("Off") and label 2 ("On", only a Toggle shows it). On a page it
// is a field record of sub-type 13 that wraps the touch-region record.
//
// Sizes follow the style: a button is a whole number of style pictures wide
// and high, at most six and never more than the screen holds.

#include "plintvlr/dataelements/touch_elem.h"
#include "plintvlr/elements/panel_text.h"
#include "platform/base/win_types.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

class ButtonElem : public TouchElem {
public:
    static constexpr std::uint16_t kRecordType = 13;
    static constexpr UINT kTool = 10110;
    // The name its property dialog registers under.
    static constexpr const char* kSheetKind = "push button";
    static constexpr std::size_t kMaxLabel = 32;
    // The largest touch-region record a button wraps (with its terminating
    // zero): a recipe operation's load values included.
    static constexpr std::size_t kMaxTouchRecord = 3500;

    // The element a record is read into.
    ButtonElem();
    // A newly placed button: the project's default font and a Toggle of
    // digital tag 1.
    explicit ButtonElem(const TRect& r);
    ButtonElem(const ButtonElem& other) = default;

    int GetStyle() const { return style_; }
    // Keeps the size in style units; returns the area to repaint.
    TRect SetStyle(int style);
    // Puts the button on a rectangle (a dialog's Cancel gives back the one
    // of its opening); returns the area to repaint.
    TRect PlaceAt(const TRect& r);
    // 0x8000 | n for digital tag n, or 0 for none.
    std::uint16_t GetLampTag() const { return lampTag_; }
    void SetLampTag(std::uint16_t tag);
    // Index 0 is label 1 ("Off"), 1 is label 2 ("On").
    const std::string& GetLabel(int index) const;
    // Cut to kMaxLabel characters.
    void SetLabel(int index, const std::string& text);
    int GetLabelColor(int index) const;
    // Keeps the low four bits.
    void SetLabelColor(int index, int colour);
    // The label's rectangle on the button; also sets the label columns and
    // lines.
    TRect LayoutLabel(int index);
    int GetLabelColumns() const { return labelColumns_; }
    int GetLabelLines() const { return labelLines_; }
    // The label a button shows at an animation step: 0 or 1.
    int ShownLabel(int step) const;
    // While a dialog shows the second label of a Toggle chosen but not yet
    // stored, the button draws it as a Toggle does; its operation stays.
    void PreviewSecondLabel(bool on) { previewLabel2_ = on; }

    // The region's corner as stored, the size in whole style units.
    TRect GetStoredRect() const override;
    TSize GetMinSize() const override;
    TSize GetMaxSize() const override;
    TSize GetSizeStep(bool dragged) const override;
    TSize GetMoveStep(bool dragged) const override;
    bool CanToggleOrientation() const override;
    // Settles the button after the drag (and a paste onto touch cells).
    TRect SnapToGrid(int handle, const TSize& offset) override;
    void Draw(TDC& dc) override;
    TRect AnimateStep() override;
    TRect StopAnimation() override;
    std::unique_ptr<SizeRect> Clone() const override;
    bool ReadRecord(RecordReader& in) override;
    bool WriteRecord(RecordWriter& out) const override;
    void Edit(TWindow* parent) override;
    void Describe(int number, ReportLines& lines, int subnumber) const override;
    bool IsAllowedOnPanel() const override;
    std::uint16_t GetExtraTag() const override;
    // Besides the operation's and the lamp's: the library bitmaps the
    // style's pictures are stored as.
    void NoteUses(const UseNote& note) const override;
    std::string GetTypeName() const override;
    bool SetFont(int fontNumber) override;

private:
    struct LabelLayout {
        TRect rect;
        int columns = 1;
        int lines = 1;
    };
    LabelLayout ComputeLabelLayout(int index) const;
    // Whole style pictures per axis, at least one, at most what GetMaxSize allows.
    TSize MaxUnits() const;
    // Resizes to the units of the current style, left and bottom edges kept.
    void ApplyUnits(TSize units);
    // Gives the button the units and then the place its record reads back
    // as: on the screen, whole units of its style, its bottom on a touch
    // row. Wherever the size or the style changes, so that what a button
    // writes is what it reads.
    void Settle(TSize units);
    TSize UnitsOf(const TRect& r) const;
    bool ShowsLabel2() const;
    // Whether the touch record stores the place so that it reads back.
    bool PlaceStorable() const;
    bool WriteLabel(int index, std::uint8_t* record, std::size_t& length) const;

    std::int32_t style_ = 0;
    std::uint16_t lampTag_ = 0;
    std::array<std::string, 2> labels_;
    std::array<std::uint8_t, 2> labelColors_{};
    std::int32_t labelColumns_ = 1;
    std::int32_t labelLines_ = 1;
    std::array<TPanelTextPicture, 2> pictures_;
    bool previewLabel2_ = false;
};

// The push-button kind: field-record type 13, the Push Button tool.
void RegisterButtonElemKind();
