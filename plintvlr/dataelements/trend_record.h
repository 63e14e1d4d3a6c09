#pragma once
// A trend recorder: a rectangle in which the panel plots up to four tag
// values ("pens") against time. The program lays out and stores its
// furniture (a main frame, a framed trend area, an optional title, X label
// and Y label, optional X and Y tick scales, and per pen optional framed
// fields for the tag's name, the scale limits and the units) and previews
// each pen with a moving curve.
//
// Record: a field record of type 19 with trailing zeros kept: byte field 1
// the header (eight u16: the counted parts, the pen count, the left, bottom,
// right and top edges in stored pixels, 0, the flags 0x01 title, 0x02 X
// label, 0x04 Y label, 0x08 X scale, 0x10 Y scale, 0x20 trend frame); word
// field 1 the pens' tags; byte field 2 the parts (at most 1000 bytes): the
// main frame, the trend frame, each pen's record (type 20) with its fields,
// the labels, the scales.

#include "plintvlr/dataelements/trend_parts.h"
#include "plintvlr/elements/size_rect.h"
#include "platform/base/win_types.h"

#include <array>
#include <memory>
#include <string>
#include <vector>

// One pen: its tag, colour and scale limits, and its optional fields.
class TTrendAttr {
public:
    static constexpr std::uint16_t kRecordType = 20;

    TTrendAttr() : TTrendAttr(1, 2) {}
    // Limits 0 and 100, then SetTag.
    TTrendAttr(std::uint16_t tag, int color);
    TTrendAttr(const TTrendAttr& other);
    TTrendAttr& operator=(const TTrendAttr& other);
    TTrendAttr(TTrendAttr&&) = default;
    TTrendAttr& operator=(TTrendAttr&&) = default;

    // Two pens are the same pen when their tags are.
    bool operator==(const TTrendAttr& other) const { return tag == other.tag; }

    bool IsDigital() const { return (tag & 0xC000) != 0; }
    // The analog tag's decimals; 0 for a digital or missing tag.
    int GetDecimals() const;
    // Stores the tag; an analog tag that can be read gives its internal
    // range as the limits when that is valid, else 0 and 100. A missing tag
    // keeps the limits.
    void SetTag(std::uint16_t newTag);
    // Stores both and refreshes the limits field's text.
    void SetLimits(long double lower, long double upper);
    // Both limits with the tag's decimals, joined by a backslash.
    std::string GetLimitsText() const;

    // Create (with the pen colour as text colour) or delete a field.
    void ShowTagField(bool on);
    void ShowLimitsField(bool on);
    void ShowUnitField(bool on);
    void SetColor(int index);

    // The preview curve in the rectangle: a triangle wave for an analog pen,
    // a square wave for a digital one; nothing for a rectangle of no width.
    void DrawPreview(TDC& dc, const TRect& r, int amplitude, int phase) const;
    std::vector<TPoint> GetPreviewPoints(const TRect& r, int amplitude, int phase) const;

    // The pen record and the pen's fields; the rectangle is the trend area.
    bool Write(RecordWriter& out, const TRect& area, std::uint16_t frequency, int trendFrameColor) const;
    bool Read(RecordReader& in, TRect& area, std::uint16_t& frequency, int& trendFrameColor);
    // The two steps of Read: the pen record alone, then the fields its flags
    // announce (false when one is damaged or cut; those read stay).
    bool ReadPenRecord(RecordReader& in, TRect& area, std::uint16_t& frequency, int& trendFrameColor,
                       unsigned& fieldFlags);
    bool ReadFields(RecordReader& in, unsigned fieldFlags);

    std::uint16_t tag = 1;
    std::uint8_t color = 2;
    long double lower = 0.0L;
    long double upper = 100.0L;
    std::unique_ptr<TFrameLabel> limitsField;
    std::unique_ptr<TFramePoint> tagField;
    std::unique_ptr<TFramePoint> unitField;
};

class TTrendRecord : public SizeRect {
public:
    static constexpr std::uint16_t kRecordType = 19;
    static constexpr UINT kTool = 21200;
    static constexpr int kMaxPens = 4;
    // Room of the parts in the record.
    static constexpr std::size_t kMaxPartBytes = 1000;
    static constexpr const char* kSheetKind = "trend recorder";

    // Color items of GetColor / SetColor, in the order of the profile keys.
    enum ColorItem : int {
        kMainFrameColor,
        kTrendFrameColor,
        kXScaleColor,
        kYScaleColor,
        kPenColor,
        kPenTagFrameColor,
        kPenLimitsFrameColor,
        kPenUnitFrameColor,
        kTitleTextColor,
        kTitleFrameColor,
        kXLabelTextColor,
        kXLabelFrameColor,
        kYLabelTextColor,
        kYLabelFrameColor,
    };

    // What the page reader starts from: no pens, no parts, frequency 1.
    TTrendRecord();
    // A new recorder between two corners: one pen of tag 1, at least 800 x
    // 1120 units, the profile's defaults, laid out.
    TTrendRecord(const TPoint& a, const TPoint& b);
    TTrendRecord(const TTrendRecord& other);
    // Takes every member of the other (the dialog's restore point).
    void Assign(const TTrendRecord& other);

    // --- Element slots ---
    TRect SnapToGrid(int handle, const TSize& offset) override;
    TSize GetMinSize() const override;
    bool CanToggleOrientation() const override { return false; }
    // The parts follow the element wherever it is moved.
    TRect KeepOnScreen() override;
    TRect MoveBy(const TSize& offset) override;
    void Draw(TDC& dc) override;
    TRect AnimateStep() override;
    TRect StopAnimation() override;
    std::unique_ptr<SizeRect> Clone() const override;
    bool ReadRecord(RecordReader& in) override;
    bool WriteRecord(RecordWriter& out) const override;
    void Edit(TWindow* parent) override;
    void Describe(int number, ReportLines& lines, int subnumber) const override;
    bool IsAllowedOnPanel() const override;
    std::unique_ptr<SizeRect> Duplicate() const override;
    std::string GetTypeName() const override;
    std::uint32_t GetEditTag() const override;
    void SetEditTag(std::uint32_t tag) override;
    // Every pen's tag.
    void NoteUses(const UseNote& note) const override;

    // --- The dialog's operations ---
    bool AddPen(TTrendAttr pen);
    int GetPenCount() const { return static_cast<int>(pens_.size()); }
    const TTrendAttr& GetPen(int index) const { return pens_[static_cast<std::size_t>(index)]; }
    TTrendAttr* GetCurrentPen();
    const TTrendAttr* GetCurrentPen() const;
    int GetCurrentPenIndex() const { return currentPen_; }
    bool SelectPen(int index);
    void RemoveCurrentPen();
    bool GetCurrentPenLimits(long double& lower, long double& upper) const;
    void SetCurrentPenLimits(long double lower, long double upper);
    // Field 0 tag, 1 limits, 2 unit of the current pen.
    void ShowPenField(int field, bool on);
    bool HasPenField(int field) const;
    void ShowXScale(bool on);
    void ShowYScale(bool on);
    bool HasXScale() const { return xScale_ != nullptr; }
    bool HasYScale() const { return yScale_ != nullptr; }
    // Index 0 title, 1 X label, 2 Y label (modulo 3).
    std::string GetLabelText(int index) const;
    void SetLabelText(int index, const std::string& text);
    // Items 0-2 the labels, 3-5 the current pen's fields.
    TSize GetTextSize(int item) const;
    void SetTextSize(int item, int x, int y);
    void ChangeTextSize(int item, bool xAxis, bool grow);
    void ResizeTrendArea(int delta);
    bool IsTrendAreaAtMinimum() const;
    bool IsTrendAreaAtMaximum() const;
    bool GetColor(int item, int& color) const;
    void SetColor(int item, int color);
    // Grows the element to its smallest size; the repaint rectangle, or an
    // empty one when it was large enough.
    TRect EnsureMinSize();
    void Layout();

    // The profile section of a new recorder's settings.
    void LoadDefaults();
    void SaveDefaults() const;

    // --- What tests and the dialog read ---
    std::uint16_t GetFrequency() const { return frequency_; }
    void SetFrequency(int frequency);
    TRect GetTrendArea() const;
    int GetTrendLeftOffset() const { return trendLeftOffset_; }
    int GetTrendWidth() const { return trendWidth_; }
    int GetContentHeight() const { return contentHeight_; }
    const TFrameLabel* GetLabel(int index) const { return labels_[static_cast<std::size_t>(index % 3)].get(); }
    const TScale* GetXScale() const { return xScale_.get(); }
    const TScale* GetYScale() const { return yScale_.get(); }
    // The parts of byte field 2, as the record stores them; false when they
    // need more than kMaxPartBytes.
    bool WriteParts(RecordWriter& out) const;
    // Whether the parts fit the record's room: a recorder whose do not
    // cannot be stored, however much room the page has.
    bool PartsFit() const;

private:
    // The record as stored, then laid out; ReadRecord settles it after.
    bool ReadStored(RecordReader& in);
    void Settle();
    static constexpr std::size_t kSettleRoom = 4096;
    static constexpr int kSettleRounds = 32;
    TFrameLabel MakeLabel(int index, const std::string& text) const;
    // The layout computation once; Layout runs it, and again after growing.
    void ComputeLayout();
    void RepaintArea(const TRect& area) const;
    TFrameLabel* LabelOf(int item);
    TTextRect* TextItem(int item);
    const TTextRect* TextItem(int item) const;
    int CountedParts() const;
    std::uint16_t Flags() const;

    std::vector<TTrendAttr> pens_;
    int currentPen_ = -1;
    std::uint16_t frequency_ = 1;
    int trendTop_ = 0;
    int trendBottom_ = 0;
    int trendLeftOffset_ = 120;
    int trendWidth_ = 420;
    int contentHeight_ = 0;
    std::uint8_t mainFrameColor_ = 9;
    std::uint8_t trendFrameColor_ = 9;
    std::array<std::unique_ptr<TFrameLabel>, 3> labels_;
    std::unique_ptr<TScale> xScale_;
    std::unique_ptr<TScale> yScale_;
};

// The trend recorder kind: field-record type 19, its tool.
void RegisterTrendRecordKind();
