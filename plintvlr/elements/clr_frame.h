#pragma once
// A bevelled frame of a given side width in pixels, raised or recessed, round
// a face in a palette colour. The regular figure element draws its frames
// with it, and the trend recorder's parts frame their labels with it.

#include "plintvlr/elements/record_reader.h"
#include "plintvlr/elements/record_writer.h"

#include "platform/base/geometry.h"

#include <cstdint>

class TDC;

class TClrFrame {
public:
    TClrFrame() = default;
    TClrFrame(std::int32_t style, bool inside, std::int32_t width, int color)
        : style(style), inside(inside ? 1 : 0), width(width), color(static_cast<std::uint8_t>(color))
    {
    }

    // The rectangle is the frame's outer edge when inside is set, else the
    // frame lies round it.
    // With a hole, the face is left unpainted inside it: the caller paints
    // that part itself (a framed area on the face), and no pixel is painted twice.
    void Draw(TDC& dc, const TRect& rect, const TRect* hole = nullptr) const;
    // The frame record (type 14) of the frame on the rectangle: the sunken
    // flag and the colour (0 on monochrome panels), the outer rectangle in
    // panel pixels, the side width.
    bool Write(RecordWriter& out, const TRect& rect) const;
    // Reads a frame record and takes only its colour (on colour panels):
    // the owner places the frame and gives it its style.
    bool Read(RecordReader& in);

    // 0 raised (light top and left); any other value recessed.
    std::int32_t style = 0;
    std::uint8_t inside = 1;
    // Side width in pixels.
    std::int32_t width = 1;
    std::uint8_t color = 9;
};
