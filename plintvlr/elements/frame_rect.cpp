/*
 * Draws and stores a bevelled frame round rect_. Off colour panels it is a white rectangle with
 * black bands, thicker on the dark side; on colour panels it is a one- or two-pixel bevel in
 * lighter and darker shades of color_ round a face in color_. GetBorderWidth sets how far
 * GetOuterRect and GetInnerRect reach from rect_, and Draw fills the colour face with
 * GetInnerRect. The record keeps the place in whole pixels, with y counted up from the screen's
 * bottom plus the y origin, and ReadRecord inverts each step, so a pixel-aligned frame reads back
 * as written.
 */
#include "plintvlr/elements/frame_rect.h"

#include "platform/gdi/brush.h"
#include "platform/gdi/dc.h"
#include "plintvlr/elements/frame_record.h"
#include "plintvlr/elements/palette.h"
#include "plintvlr/elements/panel_queries.h"

namespace {

constexpr int kPixel = kUnitsPerPixel;

// Fills a rectangle in page units with a palette colour by selecting a brush of it and
// pattern-copying; Draw brackets every call with SaveDC/RestoreDC so the context gets its own
// brush back.
void Band(TDC& dc, int left, int top, int width, int height, int color)
{
    dc.SelectObject(TBrush(PaletteColor(color)));
    dc.PatBlt(left, top, width, height, PATCOPY);
}

}  // namespace

void FrameRect::SetColor(int index)
{
    // The index goes through PaletteIndex and is kept as one byte, the form WriteRecord stores in
    // style[1].
    color_ = static_cast<std::uint8_t>(PaletteIndex(index));
}

int FrameRect::GetBorderWidth() const
{
    // Off colour panels the border is two pixels whether deep or not, as wide as the thicker black
    // band Draw gives there.
    return IsColorPanel() && !deep_ ? kPixel : 2 * kPixel;
}

TRect FrameRect::GetOuterRect() const
{
    const int b = GetBorderWidth();
    return rect_.Inflate(b, b);
}

TRect FrameRect::GetInnerRect() const
{
    const int b = GetBorderWidth();
    return rect_.Inflate(-b, -b);
}

void FrameRect::Draw(TDC& dc) const
{
    const TRect& r = rect_;
    const int w = r.Width();
    const int h = r.Height();
    dc.SaveDC();
    if (!IsColorPanel()) {
        // Off colour panels the whole rectangle is white and the face stays white; the black bands
        // go over its edges and deep_ plays no part.
        Band(dc, r.left, r.top, w, h, kWhite);
        // A recessed frame is dark at the top and left, a raised one at the bottom and right.
        const int near = raised_ ? kPixel : 2 * kPixel;
        const int far = raised_ ? 2 * kPixel : kPixel;
        Band(dc, r.left, r.top, w, near, kBlack);
        Band(dc, r.left, r.top, near, h, kBlack);
        Band(dc, r.right - far, r.top, far, h, kBlack);
        Band(dc, r.left, r.bottom - far, w, far, kBlack);
    } else {
        const int light = LighterColor(color_);
        const int dark = DarkerColor(color_);
        const int topLeft = raised_ ? light : dark;
        const int bottomRight = raised_ ? dark : light;
        Band(dc, r.left, r.top, w, kPixel, topLeft);
        Band(dc, r.left, r.top, kPixel, h, topLeft);
        // A deep frame adds a second line just inside the first, making the top-left bevel two
        // pixels wide.
        if (deep_) {
            Band(dc, r.left, r.top + kPixel, w - kPixel, kPixel, topLeft);
            Band(dc, r.left + kPixel, r.top, kPixel, h - kPixel, topLeft);
        }
        // The bottom-right lines start one pixel in from the left and top, so the corner pixels
        // keep the top-left colour; the deep pair starts two pixels in.
        Band(dc, r.left + kPixel, r.bottom - kPixel, w - kPixel, kPixel, bottomRight);
        Band(dc, r.right - kPixel, r.top + kPixel, kPixel, h - kPixel, bottomRight);
        if (deep_) {
            Band(dc, r.left + 2 * kPixel, r.bottom - 2 * kPixel, w - 2 * kPixel, kPixel, bottomRight);
            Band(dc, r.right - 2 * kPixel, r.top + 2 * kPixel, kPixel, h - 2 * kPixel, bottomRight);
        }
        // The face is rect_ pulled in by the border width, one pixel flat or two deep, so it meets
        // the bevel lines without covering them.
        const TRect face = GetInnerRect();
        Band(dc, face.left, face.top, face.Width(), face.Height(), color_);
    }
    dc.RestoreDC();
}

bool FrameRect::WriteRecord(RecordWriter& out) const
{
    const TSize screen = GetScreenSize();
    FrameRecord record;
    // style[0] is 0 for raised and 1 for recessed; off colour panels the colour is written as 0,
    // so such a frame reads back with PaletteIndex(0).
    record.style = {static_cast<std::uint8_t>(raised_ ? 0 : 1), static_cast<std::uint8_t>(IsColorPanel() ? color_ : 0)};
    record.x = static_cast<std::uint16_t>(rect_.left / kPixel);
    // Rows count up from the screen's bottom: a bottom edge at pixel row 400 on a 480-row screen
    // with origin 0 gives y 80; width and height lose any part of a pixel.
    record.y = static_cast<std::uint16_t>(screen.cy - rect_.bottom / kPixel + GetScreenYOrigin());
    record.width = static_cast<std::uint16_t>(rect_.Width() / kPixel);
    record.height = static_cast<std::uint16_t>(rect_.Height() / kPixel);
    // The border in pixels.
    record.sideWidth = deep_ ? 2 : 1;
    return record.Write(out);
}

bool FrameRect::ReadRecord(RecordReader& in)
{
    FrameRecord record;
    if (!record.Read(in))
        return false;
    const TSize screen = GetScreenSize();
    raised_ = record.style[0] == 0;
    color_ = static_cast<std::uint8_t>(PaletteIndex(record.style[1]));
    rect_.left = record.x * kPixel;
    // Inverts WriteRecord's y: y 80 on a 480-row screen with origin 0 puts the bottom back at row
    // 400, and the top follows from the height.
    rect_.bottom = (screen.cy - record.y + GetScreenYOrigin()) * kPixel;
    rect_.right = rect_.left + record.width * kPixel;
    rect_.top = rect_.bottom - record.height * kPixel;
    // Only a border of exactly one pixel is flat; the width's low byte tells.
    deep_ = (record.sideWidth & 0xFF) != 1;
    return true;
}
