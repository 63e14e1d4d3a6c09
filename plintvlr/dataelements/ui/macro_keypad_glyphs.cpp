/*
 * Draws the macro keypad's key glyphs with GDI calls and registers each one as a painted picture
 * under its glyph id. Each glyph is laid out in 20-pixel square coordinates that At and Box shift
 * to the top-left of the drawing area, with no scaling, except where Beacon scales itself. Shape
 * helpers select a pen and brush, draw, then call Restore, so each shape starts from the device
 * context's own objects. The name plate strip is the only picture that is not square.
 */
#include "plintvlr/dataelements/ui/macro_keypad_glyphs.h"

#include "plintvlr/elements/ui/element_page_templates.h"
#include "platform/gdi/brush.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/pen.h"

#include <array>
#include <vector>

namespace {

// Every key glyph is drawn on a square of this many pixels; the strip is
// wide and low, as it runs under the keypad.
constexpr int kSide = 20;
// The strip's width and height in pixels.
constexpr int kStripWidth = 72;
constexpr int kStripHeight = 16;

const TColor kInk(0, 0, 0);
const TColor kGrey(128, 128, 128);
const TColor kLightGrey(208, 208, 208);
const TColor kWhite(255, 255, 255);
const TColor kRed(208, 0, 0);
const TColor kBlue(0, 64, 160);

// A point of a picture drawn in `area`.
TPoint At(const TRect& area, int x, int y)
{
    // Offsets only: a glyph drawn in an area smaller than kSide runs past it.
    return TPoint(area.left + x, area.top + y);
}

TRect Box(const TRect& area, int left, int top, int right, int bottom)
{
    return TRect(area.left + left, area.top + top, area.left + right, area.top + bottom);
}

// Puts back the pen and brush a shape chose.
void Restore(TDC& dc)
{
    // Each helper selects one pen and one brush before drawing and calls this once afterwards.
    dc.RestorePen();
    dc.RestoreBrush();
}

void FilledPolygon(TDC& dc, const std::vector<TPoint>& points, TColor fill)
{
    // The pen takes the fill colour, so the polygon's outline does not show.
    dc.SelectObject(TPen(fill));
    dc.SelectObject(TBrush(fill));
    dc.Polygon(points.data(), static_cast<int>(points.size()));
    Restore(dc);
}

void Line(TDC& dc, TPoint from, TPoint to, TColor color, int width)
{
    dc.SelectObject(TPen(color, width));
    dc.MoveTo(from);
    dc.LineTo(to);
    Restore(dc);
}

void Outlined(TDC& dc, const TRect& box, TColor fill, bool ellipse = false)
{
    // A black one-pixel outline around a filled rectangle or ellipse.
    dc.SelectObject(TPen(kInk));
    dc.SelectObject(TBrush(fill));
    if (ellipse)
        dc.Ellipse(box);
    else
        dc.Rectangle(box);
    Restore(dc);
}

enum class Direction { Left, Right, Up, Down };

// An arrow with a shaft, drawn pointing right and turned.
void Arrow(TDC& dc, const TRect& area, Direction direction)
{
    // Pointing right: the shaft runs from x 3 to 10 between y 8 and 12, and the head goes from
    // (10,3) to the tip at (17,10) and back to (10,17).
    static constexpr std::array<std::array<int, 2>, 7> kRight{
        {{3, 8}, {10, 8}, {10, 3}, {17, 10}, {10, 17}, {10, 12}, {3, 12}}};
    std::vector<TPoint> points;
    for (const auto& [x, y] : kRight) {
        switch (direction) {
        case Direction::Right: points.push_back(At(area, x, y)); break;
        // Mirrors x, so the tip (17,10) becomes (3,10).
        case Direction::Left: points.push_back(At(area, kSide - x, y)); break;
        // Swaps x and y, so the tip lands at (10,17); Up also mirrors the new y, putting the tip
        // at (10,3).
        case Direction::Down: points.push_back(At(area, y, x)); break;
        case Direction::Up: points.push_back(At(area, y, kSide - x)); break;
        }
    }
    FilledPolygon(dc, points, kInk);
}

void EnterArrow(TDC& dc, const TRect& area)
{
    dc.SelectObject(TPen(kInk, 2));
    // The bent shaft runs down from (16,3), then left to (8,12), where the triangular head with
    // its tip at (2,12) meets it.
    dc.MoveTo(At(area, 16, 3));
    dc.LineTo(At(area, 16, 12));
    dc.LineTo(At(area, 8, 12));
    Restore(dc);
    FilledPolygon(dc, {At(area, 2, 12), At(area, 8, 7), At(area, 8, 17)}, kInk);
}

void Spectacles(TDC& dc, const TRect& area)
{
    dc.SelectObject(TPen(kInk, 2));
    dc.SelectObject(TBrush(kLightGrey));
    // Two 8-pixel lenses joined by a bridge at y 10, each with an arm rising from its outer edge.
    dc.Ellipse(Box(area, 1, 7, 9, 15));
    dc.Ellipse(Box(area, 11, 7, 19, 15));
    Restore(dc);
    Line(dc, At(area, 9, 10), At(area, 11, 10), kInk, 2);
    Line(dc, At(area, 1, 10), At(area, 1, 5), kInk, 1);
    Line(dc, At(area, 18, 10), At(area, 18, 5), kInk, 1);
}

void Printer(TDC& dc, const TRect& area)
{
    // Paper going in, the grey body, and paper coming out with two printed lines; a green lamp
    // sits at the right.
    Outlined(dc, Box(area, 5, 2, 15, 9), kWhite);
    Outlined(dc, Box(area, 1, 8, 19, 15), kGrey);
    Outlined(dc, Box(area, 5, 12, 15, 19), kWhite);
    Line(dc, At(area, 7, 15), At(area, 13, 15), kInk, 1);
    Line(dc, At(area, 7, 17), At(area, 12, 17), kInk, 1);
    dc.FillRect(Box(area, 15, 10, 17, 12), TBrush(TColor(0, 192, 0)));
}

void KeyboardAndScreen(TDC& dc, const TRect& area)
{
    Outlined(dc, Box(area, 3, 0, 17, 11), kGrey);
    dc.FillRect(Box(area, 5, 2, 15, 9), TBrush(kBlue));
    dc.FillRect(Box(area, 9, 11, 11, 13), TBrush(kInk));
    Outlined(dc, Box(area, 0, 13, 20, 20), kLightGrey);
    // A keyboard of 2 rows of 6 keys, each key 2 by 1 pixels and 3 pixels from the next.
    for (int row = 0; row < 2; ++row) {
        for (int key = 0; key < 6; ++key)
            dc.FillRect(Box(area, 2 + key * 3, 15 + row * 2, 4 + key * 3, 16 + row * 2), TBrush(kInk));
    }
}

// A rotating beacon: a red dome on a base, with light rays, within a
// square of `size` pixels at `area`'s corner.
void Beacon(TDC& dc, const TRect& area, int size)
{
    // Integer scaling from the 20-pixel layout. At size 14 the dome box (5,4,15,20) becomes
    // (3,2,10,14), since 70/20 = 3, 56/20 = 2, 210/20 = 10 and 280/20 = 14.
    const auto scale = [size](int v) { return v * size / kSide; };
    const auto box = [&](int l, int t, int r, int b) { return Box(area, scale(l), scale(t), scale(r), scale(b)); };
    const auto at = [&](int x, int y) { return At(area, scale(x), scale(y)); };
    Outlined(dc, box(5, 4, 15, 20), kRed, true);
    // The base is drawn after the dome, so it covers the dome's lower part.
    Outlined(dc, box(3, 13, 17, 20), kGrey);
    Line(dc, at(1, 4), at(4, 7), kRed, 2);
    Line(dc, at(19, 4), at(16, 7), kRed, 2);
    Line(dc, at(10, 0), at(10, 3), kRed, 2);
}

void CircledArrow(TDC& dc, const TRect& area)
{
    dc.SelectObject(TPen(kInk, 2));
    dc.SelectStockObject(NULL_BRUSH);
    dc.Ellipse(Box(area, 3, 3, 18, 18));
    Restore(dc);
    // A gap in the ring where the arrow's head turns it.
    dc.FillRect(Box(area, 11, 1, 20, 8), TBrush(TColor::SysBtnFace));
    FilledPolygon(dc, {At(area, 10, 0), At(area, 16, 4), At(area, 10, 8)}, kInk);
}

// An open-ended spanner from `from` (its handle's end) to `to` (its jaw).
void Spanner(TDC& dc, TPoint from, TPoint to, int jaw)
{
    Line(dc, from, to, kGrey, 3);
    dc.SelectObject(TPen(kInk));
    dc.SelectObject(TBrush(kGrey));
    // The jaw is a circle of radius `jaw` around `to`, drawn over the handle's end.
    dc.Ellipse(TRect(to.x - jaw, to.y - jaw, to.x + jaw, to.y + jaw));
    Restore(dc);
    // Clears the jaw's upper-right quarter in button face colour, which opens the mouth.
    dc.FillRect(TRect(to.x - 1, to.y - jaw, to.x + jaw, to.y + 1), TBrush(TColor::SysBtnFace));
}

void Tools(TDC& dc, const TRect& area)
{
    // A screwdriver across a spanner.
    Line(dc, At(area, 3, 3), At(area, 12, 12), kInk, 2);
    // A 2-pixel black shaft from (3,3) to (12,12), then a 4-pixel red handle on to (18,18).
    Line(dc, At(area, 12, 12), At(area, 18, 18), kRed, 4);
    // Drawn last, so the spanner lies over the screwdriver.
    Spanner(dc, At(area, 3, 17), At(area, 14, 6), 4);
}

void BeaconWithTool(TDC& dc, const TRect& area)
{
    // A beacon reduced to 14 pixels in the top-left corner, with a smaller spanner at the bottom
    // right.
    Beacon(dc, area, 14);
    Spanner(dc, At(area, 9, 19), At(area, 16, 12), 3);
}

// A blank name plate: the strip under the graphic panels' keys.
void Strip(TDC& dc, const TRect& area)
{
    // The plate is inset 2 pixels top and bottom; a light line just inside its top edge and a dark
    // line just inside its bottom edge give it depth.
    const TRect plate(area.left, area.top + 2, area.right, area.bottom - 2);
    dc.FillRect(plate, TBrush(TColor(48, 64, 96)));
    dc.FillRect(TRect(plate.left + 2, plate.top + 2, plate.right - 2, plate.top + 3), TBrush(TColor(112, 136, 176)));
    dc.FillRect(TRect(plate.left + 2, plate.bottom - 3, plate.right - 2, plate.bottom - 2),
                TBrush(TColor(24, 32, 48)));
}

}  // namespace

void RegisterMacroKeypadGlyphs()
{
    RegisterPaintedPicture(kGlyphEnter, kSide, false, EnterArrow);
    RegisterPaintedPicture(kGlyphLeft, kSide, false, [](TDC& dc, const TRect& a) { Arrow(dc, a, Direction::Left); });
    RegisterPaintedPicture(kGlyphRight, kSide, false, [](TDC& dc, const TRect& a) { Arrow(dc, a, Direction::Right); });
    RegisterPaintedPicture(kGlyphUp, kSide, false, [](TDC& dc, const TRect& a) { Arrow(dc, a, Direction::Up); });
    RegisterPaintedPicture(kGlyphDown, kSide, false, [](TDC& dc, const TRect& a) { Arrow(dc, a, Direction::Down); });
    // Registered with a separate width and height; every other glyph is a kSide square.
    RegisterPaintedPicture(kGlyphStrip, kStripWidth, kStripHeight, false, Strip);
    RegisterPaintedPicture(kGlyphSpectacles, kSide, false, Spectacles);
    RegisterPaintedPicture(kGlyphPrinter, kSide, false, Printer);
    RegisterPaintedPicture(kGlyphKeyboardScreen, kSide, false, KeyboardAndScreen);
    RegisterPaintedPicture(kGlyphBeacon, kSide, false, [](TDC& dc, const TRect& a) { Beacon(dc, a, kSide); });
    RegisterPaintedPicture(kGlyphCircledArrow, kSide, false, CircledArrow);
    RegisterPaintedPicture(kGlyphTools, kSide, false, Tools);
    RegisterPaintedPicture(kGlyphBeaconTool, kSide, false, BeaconWithTool);
}
