#pragma once
// The scale beside a meter's bar: a vertical line with 8 (or, on short
// scales, 4) intervals of ticks and up to three value labels (high at the
// top, low at the bottom, the mean in the middle). The meter gives it the
// rectangle it may use and reads back where the ticks lie, so the bar and
// the alarm bar line up with them. Stored inside the meter's record as a
// field record of type 15; the meter stores the labels itself.

#include "plintvlr/elements/record_reader.h"
#include "plintvlr/elements/record_writer.h"
#include "plintvlr/elements/text_elem.h"

#include "platform/base/geometry.h"

#include <cstdint>

class TDC;

class RulerRect : public TRect {
public:
    static constexpr std::uint16_t kRecordType = 15;
    // Tick lengths in page units: the end ticks, the middle one, the others.
    static constexpr int kLongTick = 160;
    static constexpr int kMiddleTick = 120;
    static constexpr int kShortTick = 80;
    // The labels stand this far right of the scale's left edge.
    static constexpr int kLabelIndent = 180;

    // Where the ticks of a scale h pixels high lie with a font c pixels
    // high: the first tick's offset and the spacing in page units, and the
    // intervals. Never negative, whatever h.
    struct Ticks {
        int first = 0;
        int spacing = 0;
        int intervals = 8;
        bool operator==(const Ticks&) const = default;
    };
    static Ticks TickLayout(int h, int c);

    RulerRect();
    RulerRect(const RulerRect& other) = default;
    RulerRect& operator=(const RulerRect& other) = default;

    // Takes the rectangle and lays the ticks and labels out.
    void SetRect(const TRect& rect);
    // (first tick offset, tick spacing x intervals).
    TSize GetTickExtent() const { return {firstTick_, spacing_ * intervals_}; }
    void SetTextSize(int x, int y);
    // With labels: from the left edge to the end of the widest label text
    // (the middle one only when it fits); without: the tick rectangle's width.
    int GetWidth() const;
    TSize GetMinSize() const;
    TRect GetTickRect() const;
    // Whether the middle label stands clear of the high and the low label.
    bool HasMiddleLabel() const;
    void Draw(TDC& dc) const;
    bool WriteRecord(RecordWriter& out) const;
    // Takes colour, intervals and hidden; the next layout recomputes the
    // intervals.
    bool ReadRecord(RecordReader& in);

    int GetColor() const { return color_; }
    void SetColor(int index);
    bool IsHidden() const { return hidden_; }
    bool GetShowLabels() const { return showLabels_; }
    void SetShowLabels(bool show) { showLabels_ = show; }
    int GetFirstTick() const { return firstTick_; }
    int GetSpacing() const { return spacing_; }
    int GetIntervals() const { return intervals_; }

    LabelRect& GetLowLabel() { return low_; }
    LabelRect& GetMiddleLabel() { return middle_; }
    LabelRect& GetHighLabel() { return high_; }
    const LabelRect& GetLowLabel() const { return low_; }
    const LabelRect& GetMiddleLabel() const { return middle_; }
    const LabelRect& GetHighLabel() const { return high_; }

private:
    void Layout();

    std::uint8_t color_ = 0;
    bool hidden_ = false;
    bool showLabels_ = true;
    int firstTick_ = 0;
    int spacing_ = 0;
    int intervals_ = 8;
    LabelRect middle_;
    LabelRect low_;
    LabelRect high_;
};
