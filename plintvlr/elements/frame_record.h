#pragma once
// The field record of type 14: a bevelled frame. The regular figure's frame
// and the meter's frames store themselves in it, each filling the fields it
// has; the rest stay zero and, as the record cuts trailing zeros and leaves
// all-zero fields out, cost nothing:
//   byte field 1: [0] 1 recessed, 0 raised; [1] the face colour on colour
//                 panels (meter frames)
//   byte field 2: x of the left edge, stored y of the bottom edge, width and
//                 height, in pixels, four 16-bit numbers
//   byte field 3: the side width in pixels, 32-bit (a meter frame's 1 or 2
//                 pixel border)
//   byte field 4: [0] 1 recessed; [1-3] the compact colour; 10 bytes in all
//   word field 4: the tag of that colour
//   byte field 5: the blink byte; word field 5: the blink tag
//   byte field 6: the position offsets in pixels, two signed 16-bit numbers
//   word field 6: the X and Y position tags

#include "plintvlr/elements/record_reader.h"
#include "plintvlr/elements/record_writer.h"

#include <array>
#include <cstdint>

struct FrameRecord {
    static constexpr std::uint16_t kRecordType = 14;

    std::array<std::uint8_t, 2> style{};
    std::uint16_t x = 0;
    std::uint16_t y = 0;
    std::uint16_t width = 0;
    std::uint16_t height = 0;
    std::int32_t sideWidth = 0;
    std::array<std::uint8_t, 10> look{};
    std::uint16_t lookTag = 0;
    std::uint8_t blink = 0;
    std::uint16_t blinkTag = 0;
    std::int16_t offsetX = 0;
    std::int16_t offsetY = 0;
    std::array<std::uint16_t, 2> positionTags{};

    bool Write(RecordWriter& out) const;
    // Fails (and fails the reader) on a record of another type or a damaged
    // one; absent fields read as zeros.
    bool Read(RecordReader& in);

    bool operator==(const FrameRecord&) const = default;
};
