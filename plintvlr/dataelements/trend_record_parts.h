#pragma once
// What the parts of the trend recorder's code share and no caller needs: its
// sizes, a framed part's repaint area and the range of its frequency.

#include "plintvlr/dataelements/trend_record.h"
#include "plintvlr/elements/panel_queries.h"

#include <cstdint>

namespace trend_record_detail {

constexpr int kPixel = kUnitsPerPixel;
// The narrowest and widest trend area the dialog makes.
constexpr int kMinTrendWidth = 420;
constexpr int kMaxTrendWidth = 4800;
// The narrowest a recorder is placed with (half of 800), and what a scale of
// whole pixels makes of the narrowest the dialog makes.
constexpr int kSmallestTrendWidth = 400;
constexpr int kMaxTrendHeight = 5080;
constexpr int kMinTrendHeight = 400;
// The smallest recorder the tool places.
constexpr int kMinNewWidth = 800;
constexpr int kMinNewHeight = 1120;
constexpr int kMaxFrequency = 3600;

// A framed part's repaint area: the box with its one-pixel frame.
TRect FramedArea(const TTextRect& part);

std::uint16_t ClampFrequency(long long frequency);

}  // namespace trend_record_detail
