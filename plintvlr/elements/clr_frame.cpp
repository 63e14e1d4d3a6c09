/*
 * Paints a bevelled frame as rings of one-pixel bands, then the face inside them, optionally
 * leaving a hole unpainted. Draw, Write and Read all use the same style, inside, width and colour
 * fields. When inside is clear, Draw and Write both grow the rectangle by the side width. On
 * monochrome panels the frame is drawn in white and black with outlines. Write converts the
 * rectangle to panel pixels with the vertical axis flipped, and Read takes back only the colour.
 */
#include "plintvlr/elements/clr_frame.h"

#include "platform/gdi/brush.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/pen.h"
#include "plintvlr/elements/frame_record.h"
#include "plintvlr/elements/palette.h"
#include "plintvlr/elements/panel_queries.h"

#include <algorithm>

namespace {

// Page units per panel pixel; every band, outline and stored coordinate is measured in it.
constexpr int kPixel = kUnitsPerPixel;

void Fill(TDC& dc, int left, int top, int width, int height)
{
    // Sizes of zero or below paint nothing, so a hole touching an edge of the face, or a ring as
    // wide as the rectangle, gives no stray strip.
    if (width > 0 && height > 0)
        dc.PatBlt(left, top, width, height, PATCOPY);
}

void Outline(TDC& dc, const TRect& rect)
{
    // The inside-frame pen keeps the one-pixel line within the rectangle, and the hollow brush
    // leaves the interior as it was.
    dc.SelectObject(TPen(PaletteColor(kBlack), kPixel, PS_INSIDEFRAME));
    dc.SelectObject(TBrush::Hollow());
    dc.Rectangle(rect);
}

}  // namespace

void TClrFrame::Draw(TDC& dc, const TRect& rect, const TRect* hole) const
{
    const bool mono = !IsColorPanel();
    // The side width as stored; a monochrome frame of 1 would be all outline.
    long long w = mono && width == 1 ? 2 : width;
    // A negative width acts as 0: no growth and no rings, so only the face is painted.
    if (w < 0)
        w = 0;
    TRect r = rect;
    if (!inside) {
        // Worked in 64 bits and capped at 1 << 24 units, so a huge stored width cannot overflow
        // the int that Inflate takes.
        const int grow = static_cast<int>(std::min<long long>(w * kPixel, 1 << 24));
        r = r.Inflate(grow, grow);
    }
    // One band per ring: a stored width beyond half the smaller side paints
    // as that half, so no width can make the painting run away.
    const int rings = static_cast<int>(std::min<long long>(w, std::min(r.Width(), r.Height()) / kPixel / 2));
    // Example for the cap: a 40 x 20 pixel rectangle with width 15 gives rings = min(15, 20 / 2) =
    // 10.
    const int light = mono ? kWhite : LighterColor(color);
    const int dark = mono ? kBlack : DarkerColor(color);
    const bool raised = style == 0;
    const int W = r.Width();
    const int H = r.Height();

    dc.SaveDC();
    // On monochrome panels the outer ring is the black outline, so the bands start at ring 1.
    if (mono)
        Outline(dc, r);
    const int first = mono ? 1 : 0;
    dc.SelectObject(TBrush(PaletteColor(raised ? light : dark)));
    // Ring i's top band is W - 2i pixels long and its left band H - 2i pixels, each starting at
    // the ring's own top-left corner.
    for (int i = first; i < rings; ++i) {
        Fill(dc, r.left + kPixel * i, r.top + kPixel * i, W - 2 * kPixel * i, kPixel);
        Fill(dc, r.left + kPixel * i, r.top + kPixel * i, kPixel, H - 2 * kPixel * i);
    }
    // The dark colour ends up owning the top-right and bottom-left corner pixels in both styles.
    // Raised (k = 0): dark bands run the full length and overpaint those corners. Recessed (k =
    // 1): the light bands start one pixel in. Example for ring 0 of a 10 x 6 pixel frame: the
    // right band covers rows 0-5 when raised and rows 1-5 when recessed.
    const int k = raised ? 0 : 1;
    dc.SelectObject(TBrush(PaletteColor(raised ? dark : light)));
    for (int i = first; i < rings; ++i) {
        Fill(dc, r.right - kPixel * (i + 1), r.top + kPixel * (i + k), kPixel, H - kPixel * (2 * i + k));
        Fill(dc, r.left + kPixel * (i + k), r.bottom - kPixel * (i + 1), W - kPixel * (2 * i + k), kPixel);
    }
    const TRect face = r.Inflate(-rings * kPixel, -rings * kPixel);
    dc.SelectObject(TBrush(PaletteColor(mono ? static_cast<int>(kWhite) : color)));
    // The hole is clipped to the face; with no hole or no overlap, the whole face is filled.
    // Otherwise full-width strips go above and below the hole, and side pieces at the hole's
    // height.
    const TRect h = hole ? hole->Intersection(face) : TRect();
    if (!h.IsEmpty()) {
        Fill(dc, face.left, face.top, face.Width(), h.top - face.top);
        Fill(dc, face.left, h.bottom, face.Width(), face.bottom - h.bottom);
        Fill(dc, face.left, h.top, h.left - face.left, h.Height());
        Fill(dc, h.right, h.top, face.right - h.right, h.Height());
    } else {
        Fill(dc, face.left, face.top, face.Width(), face.Height());
    }
    // With more than two rings, a second black line is drawn on the innermost band, setting the
    // white bands off from the white face.
    if (mono && rings > 2)
        Outline(dc, r.Inflate(-(rings - 1) * kPixel, -(rings - 1) * kPixel));
    dc.RestoreDC();
}

bool TClrFrame::Write(RecordWriter& out, const TRect& rect) const
{
    TRect r = rect;
    if (!inside) {
        // Grows as Draw does, but a negative width is clamped to no growth.
        const int grow = static_cast<int>(std::clamp<long long>(1LL * width * kPixel, 0, 1 << 24));
        r = r.Inflate(grow, grow);
    }
    const TSize screen = GetScreenSize();
    FrameRecord record;
    record.style = {static_cast<std::uint8_t>(style != 0 ? 1 : 0),
                    static_cast<std::uint8_t>(IsColorPanel() ? color : 0)};
    record.x = static_cast<std::uint16_t>(r.left / kPixel);
    // Flips the vertical axis. Example: screen height 240, origin 0 and a bottom edge at pixel 200
    // give y = 40.
    record.y = static_cast<std::uint16_t>(screen.cy - r.bottom / kPixel + GetScreenYOrigin());
    record.width = static_cast<std::uint16_t>(r.Width() / kPixel);
    record.height = static_cast<std::uint16_t>(r.Height() / kPixel);
    // The side width is stored as held, even where Draw would paint fewer rings.
    record.sideWidth = width;
    return record.Write(out);
}

bool TClrFrame::Read(RecordReader& in)
{
    FrameRecord record;
    // On a failed read the colour is left unchanged.
    if (!record.Read(in))
        return false;
    // Monochrome records hold no colour.
    if (IsColorPanel())
        color = static_cast<std::uint8_t>(PaletteIndex(record.style[1]));
    return true;
}
