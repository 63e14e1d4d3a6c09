#pragma once
// The bar meter: a vertical bar showing one analog tag's value between a
// lower and an upper scale limit, with an optional alarm bar (three coloured
// zones beside the bar), an optional scale with its limit labels, an optional
// title and optional tag-name, value and unit fields, each in its frame.
//
// The page stores it as a field record of type 17 (kept zeros): byte field 1
// a 16-byte header (part count, 1, left x, stored bottom y, right x, stored
// top y, 0, presence flags), word field 1 the tag, byte field 2 its parts, at
// most 600 bytes, so that the panel draws it from simple pieces: frames
// (type 14), the bar (type 16), the value field (type 18), the scale (type
// 15), text and tag-display records for the labels, and filled rectangles for
// the alarm zones. Reading takes the parts' contents and lays everything out
// again, so the rectangles of a record never outlive its read.
//
// The colours, title and optional fields of a new meter come from the
// profile section "METERELEM", which "Set Default" of the Meter dialog
// writes. Lengths are page units unless they say pixels.

#include "plintvlr/dataelements/ruler_rect.h"
#include "plintvlr/elements/frame_rect.h"
#include "plintvlr/elements/size_rect.h"
#include "plintvlr/elements/text_elem.h"
#include "platform/base/win_types.h"

#include <cstdint>
#include <string>

class MeterElem : public SizeRect {
public:
    static constexpr std::uint16_t kRecordType = 17;
    static constexpr std::uint16_t kBarRecordType = 16;
    static constexpr std::uint16_t kValueRecordType = 18;
    static constexpr UINT kTool = 10120;
    // The most bytes the parts may take in the record.
    static constexpr std::size_t kMaxPartBytes = 600;
    static constexpr std::size_t kZoneRecordSize = 20;
    static constexpr int kMargin = 120;
    static constexpr int kMaxStep = 20;
    static constexpr std::size_t kMaxTitle = 32;
    // The sheet's kind in the table of element_sheets.h.
    static constexpr const char* kSheetKind = "meter";

    // The optional parts by the ids of the dialog's check boxes.
    static constexpr int kPartTitle = 19180;
    static constexpr int kPartTagName = 19181;
    static constexpr int kPartValue = 19182;
    static constexpr int kPartUnit = 19183;
    static constexpr int kPartLimits = 19184;
    // Labels by number (GetLabelSize, SetLabelSize).
    enum Label { kTitleLabel = 0, kTagLabel, kValueLabel, kUnitLabel, kScaleLabels, kLabelCount };

    // Presence flags of the header.
    static constexpr std::uint16_t kFlagTitle = 0x001;
    static constexpr std::uint16_t kFlagTagName = 0x002;
    static constexpr std::uint16_t kFlagValue = 0x004;
    static constexpr std::uint16_t kFlagUnit = 0x008;
    static constexpr std::uint16_t kFlagScale = 0x010;
    static constexpr std::uint16_t kFlagLimits = 0x020;
    static constexpr std::uint16_t kFlagMiddle = 0x040;
    static constexpr std::uint16_t kFlagAlarmBar = 0x080;
    static constexpr std::uint16_t kFlagLowerZone = 0x100;
    static constexpr std::uint16_t kFlagMiddleZone = 0x200;
    static constexpr std::uint16_t kFlagUpperZone = 0x400;

    // The page reader's meter; its record supplies the rest.
    MeterElem();
    // A meter placed with the tool: the profile's defaults, at least its
    // smallest size.
    MeterElem(const TPoint& a, const TPoint& b);
    MeterElem(const MeterElem& other) = default;
    // Every field back from another meter (the dialog's Cancel).
    void AssignFrom(const MeterElem& other);

    // --- Element slots ---------------------------------------------------
    TRect SnapToGrid(int handle, const TSize& offset) override;
    TSize GetMinSize() const override;
    bool CanToggleOrientation() const override;
    TRect KeepOnScreen() override;
    void Draw(TDC& dc) override;
    TRect AnimateStep() override;
    TRect StopAnimation() override;
    std::unique_ptr<SizeRect> Clone() const override;
    bool ReadRecord(RecordReader& in) override;
    // Fails (and fails the writer) when the parts need more than 600 bytes.
    bool WriteRecord(RecordWriter& out) const override;
    void Edit(TWindow* parent) override;
    void Describe(int number, ReportLines& lines, int subnumber) const override;
    bool IsAllowedOnPanel() const override;
    std::uint16_t GetTag() const override { return tag_; }
    // The tag with its scale limits.
    void SetTag(std::uint16_t tag) override;
    // The tag read again, keeping the limits.
    TRect RecalcLayout() override;
    std::string GetTypeName() const override;
    TRect MoveBy(const TSize& offset) override;

    // --- Own operations --------------------------------------------------
    void AssignTag(std::uint16_t tag, bool takeScaleLimits);
    // At most 32 characters; the area to repaint.
    TRect SetTitle(const std::string& text);
    const std::string& GetTitle() const { return titleLabel_.GetText(); }
    TRect ShowAlarmBar(bool show);
    TRect ShowScale(bool show);
    bool IsAlarmBarShown() const { return showAlarmBar_; }
    bool IsScaleShown() const { return showScale_; }
    bool IsPartShown(int id) const;
    TRect ShowPart(int id, bool show);
    // (0, 0) for a number that names no label.
    TSize GetLabelSize(int which) const;
    TRect SetLabelSize(int which, int x, int y);
    // Refused (false) when scale low would not stay below scale high.
    bool SetLowerLimit(long double value);
    bool SetUpperLimit(long double value);
    long double GetLowerLimit() const { return low_; }
    long double GetUpperLimit() const { return high_; }
    TRect SetBarWidth(int pixels);
    int GetBarWidth() const { return barWidth_; }
    int GetMaxBarWidth() const;
    // Grows the meter to its smallest size; the area to repaint, empty when
    // nothing grew.
    TRect EnsureMinSize();
    void SaveDefaults() const;
    void LoadDefaults();
    // Whether the parts fit the record's 600 bytes (the page save asks
    // before it refuses a page).
    bool PartsFit() const;

    // --- What the tests and the dialog look at ---------------------------
    int GetDecimals() const { return decimals_; }
    char GetAlarmType() const { return alarmType_; }
    long double GetLowerAlarm() const { return lowerAlarm_; }
    long double GetUpperAlarm() const { return upperAlarm_; }
    int GetFillColor() const { return fillColor_; }
    int GetLowerAlarmColor() const { return lowerAlarmColor_; }
    int GetUpperAlarmColor() const { return upperAlarmColor_; }
    void SetColors(int fill, int lowerAlarm, int upperAlarm);
    int GetLowerZoneHeight() const { return lowerZone_; }
    int GetUpperZoneHeight() const { return upperZone_; }
    // Lower, middle and upper zone colours.
    int GetZoneColor(int zone) const { return zone >= 0 && zone < 3 ? zoneColors_[zone] : 0; }
    const FrameRect& GetOuterFrame() const { return outerFrame_; }
    const FrameRect& GetBarFrame() const { return barFrame_; }
    const FrameRect& GetAlarmFrame() const { return alarmFrame_; }
    const RulerRect& GetScale() const { return scale_; }
    const LabelRect& GetValueLabel() const { return valueLabel_; }
    const LabelRect& GetTagLabel() const { return tagLabel_; }
    const LabelRect& GetUnitLabel() const { return unitLabel_; }
    const LabelRect& GetTitleLabel() const { return titleLabel_; }
    // The bar area: the bar frame's inner rectangle.
    TRect GetBarArea() const { return barFrame_.GetInnerRect(); }
    // The value shown at an animation step, as text.
    std::string FormatValue(long double value) const;

    // The limit as the bar part stores it for a tag of the data type: a
    // 32-bit float for Floating Point, else the value scaled by ten per
    // decimal, truncated toward zero and held within the type's 32-bit range.
    static std::uint32_t EncodeLimit(long double value, int dataType, int decimals);
    static long double DecodeLimit(std::uint32_t raw, int dataType, int decimals);
    // Zone heights (lower, upper) of a bar H high.
    static TSize ZoneHeights(long double low, long double high, long double lowerAlarm, long double upperAlarm,
                             int barHeight);

private:
    void Init();
    void Layout();
    void UpdateValueText();
    void UpdateLimitLabels();
    void UpdateZoneColors();
    // The three colours back from the zone colours of a read record.
    void TakeColorsFromZones();
    // The repaint rectangle around both areas, and the page repainted there.
    TRect Repaint(const TRect& before);
    int BarColor() const;
    bool WriteParts(RecordWriter& out, std::uint16_t& count, std::uint16_t& flags) const;
    bool WriteTagField(RecordWriter& out, const LabelRect& label, const FrameRect& frame, const char* type) const;
    bool WriteZone(RecordWriter& out, const TRect& zone, int color) const;
    bool ReadParts(RecordReader& in, std::uint16_t flags, std::uint8_t barColors[2], std::uint32_t limits[2],
                   std::uint8_t zoneColors[3], bool zonesRead[3]);
    int TagDataType() const;

    std::uint16_t tag_ = 1;
    std::uint8_t fillColor_ = 5;
    std::uint8_t lowerAlarmColor_ = 2;
    std::uint8_t upperAlarmColor_ = 3;
    int barWidth_ = 6;
    long double lowerAlarm_ = 25;
    long double upperAlarm_ = 75;
    long double low_ = 0;
    long double high_ = 100;
    int decimals_ = 0;
    char alarmType_ = 0;
    bool showTagName_ = false;
    bool showValue_ = false;
    bool showUnit_ = false;
    bool showAlarmBar_ = false;
    bool showScale_ = false;
    FrameRect outerFrame_;
    FrameRect barFrame_;
    FrameRect alarmFrame_;
    RulerRect scale_;
    FrameRect titleFrame_;
    LabelRect titleLabel_;
    FrameRect tagFrame_;
    LabelRect tagLabel_;
    LabelRect valueLabel_;
    FrameRect valueFrame_;
    LabelRect unitLabel_;
    FrameRect unitFrame_;
    int lowerZone_ = 0;
    int upperZone_ = 0;
    std::uint8_t zoneColors_[3] = {5, 5, 5};
};

// The meter kind: field-record type 17, the Meter tool on panel types 9 and
// 14.
void RegisterMeterElemKind();
