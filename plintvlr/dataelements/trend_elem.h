#pragma once
// A trend: a rectangle of a page in which the panel plots the history of one
// tag, sampled every so many seconds. The page editor draws it as a framed
// sine curve that moves while the page is animated. A page holds at most
// four; the panel must show bitmaps.
//
// The element's own colours colour the curve, a second colour attribute the
// frame (only colour panels store either).

#include "plintvlr/elements/color_point.h"
#include "plintvlr/elements/size_rect.h"
#include "platform/base/win_types.h"

#include <string>

class TrendElem : public SizeRect {
public:
    static constexpr std::uint8_t kCode = 0x14;
    static constexpr UINT kTool = 3131;
    // Most trends one page holds.
    static constexpr int kMaxPerPage = 4;
    static constexpr int kMinFrequency = 1;
    static constexpr int kMaxFrequency = 3600;
    // The last animation step before the curve starts again.
    static constexpr int kLastStep = 20;
    // Under this name the trend's dialog opens (element_sheets.h).
    static constexpr const char* kSheetKind = "trend";

    // For the page reader.
    TrendElem();
    // Between the corners of a drag; a click, or a box less than 80 units
    // wide or high, gives an 80 x 40 pixel trend.
    TrendElem(const TPoint& a, const TPoint& b);
    TrendElem(const TrendElem& other) = default;

    TSize GetMaxSize() const override;
    void Draw(TDC& dc) override;
    TRect AnimateStep() override;
    TRect StopAnimation() override;
    std::unique_ptr<SizeRect> Clone() const override;
    bool ReadRecord(RecordReader& in) override;
    bool WriteRecord(RecordWriter& out) const override;
    void Edit(TWindow* parent) override;
    void Describe(int number, ReportLines& lines, int subnumber) const override;
    // Trends need a panel that shows bitmaps.
    bool IsAllowedOnPanel() const override;
    std::uint16_t GetTag() const override;
    // The frame's colour tag.
    std::uint16_t GetExtraTag() const override;
    void SetTag(std::uint16_t tag) override;
    std::string GetTypeName() const override;

    bool IsAnalog() const { return analog_ != 0; }
    int GetTagNumber() const { return tagNumber_; }
    int GetFrequency() const { return frequency_; }
    // Seconds between samples, taken into 1-3600.
    void SetFrequency(int seconds);
    ColorPoint& GetFrameColors() { return frame_; }
    const ColorPoint& GetFrameColors() const { return frame_; }

private:
    std::uint8_t analog_ = 1;
    std::int32_t tagNumber_ = 1;
    std::int32_t frequency_ = kMinFrequency;
    ColorPoint frame_;
};

// The trend kind: code 0x14, four per page, the Trend tool.
void RegisterTrendElemKind();
