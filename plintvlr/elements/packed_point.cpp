/*
 * Packs and unpacks 12-bit x/y pairs in three bytes. The Point variants add GetScreenYOrigin to y
 * on write and subtract it on read.
 */
#include "plintvlr/elements/packed_point.h"

#include "plintvlr/elements/panel_queries.h"

bool PackXY(int x, int y, RecordWriter& out)
{
    // Example: x 0x123 and y 0x456 give the bytes 0x14, 0x23, 0x56; bits above the low 12 are
    // dropped.
    const std::uint8_t bytes[3] = {static_cast<std::uint8_t>(((x >> 8) & 0x0F) << 4 | ((y >> 8) & 0x0F)),
                                   static_cast<std::uint8_t>(x & 0xFF), static_cast<std::uint8_t>(y & 0xFF)};
    return out.WriteBytes(bytes, sizeof bytes);
}

bool UnpackXY(int& x, int& y, RecordReader& in)
{
    std::uint8_t bytes[3];
    // On a short read, x and y are left unchanged.
    if (!in.ReadBytes(bytes, 3))
        return false;
    x = (bytes[0] >> 4) << 8 | bytes[1];
    y = (bytes[0] & 0x0F) << 8 | bytes[2];
    return true;
}

bool PackPoint(int x, int y, RecordWriter& out)
{
    return PackXY(x, y + GetScreenYOrigin(), out);
}

bool UnpackPoint(int& x, int& y, RecordReader& in)
{
    if (!UnpackXY(x, y, in))
        return false;
    y -= GetScreenYOrigin();
    return true;
}
