/*
 * Maps palette indices to fixed RGB colours and to name strings, and steps a colour one shade
 * lighter or darker. Every function first maps the index through PaletteIndex before using it as a
 * table position or comparing it.
 */
#include "plintvlr/elements/palette.h"

#include "plintvlr/base/str.h"
#include "plintvlr/elements/element_string_ids.h"

namespace {

constexpr TColor kRgb[kPaletteSize] = {
    {0, 0, 0},     {255, 255, 255}, {255, 255, 0}, {255, 0, 0},   {0, 0, 255},   {0, 255, 0},
    {0, 255, 255}, {255, 0, 255},   {128, 128, 128}, {192, 192, 192}, {128, 128, 0}, {128, 0, 0},
    {0, 0, 128},   {0, 128, 0},     {0, 128, 128}, {128, 0, 128},
};

}  // namespace

TColor PaletteColor(int index)
{
    return kRgb[PaletteIndex(index)];
}

std::string PaletteColorName(int index)
{
    // Colour names are consecutive string ids starting at kStrColorBlack, in palette order.
    return Str(kStrColorBlack + PaletteIndex(index));
}

int LighterColor(int index)
{
    index = PaletteIndex(index);
    if (index == kBlack)
        return kDarkGray;
    if (index == kDarkGray)
        return kGray;
    if (index == kGray || index <= kMagenta)
        return kWhite;
    // Relies on each dark shade sitting 8 places after its bright one, so index - 8 gives the
    // bright shade.
    return index - 8;
}

int DarkerColor(int index)
{
    index = PaletteIndex(index);
    if (index == kBlack || index == kDarkGray || index >= kDarkYellow)
        return kBlack;
    if (index == kWhite)
        return kGray;
    if (index == kGray)
        return kDarkGray;
    // The bright shades from yellow to magenta step to their dark shade 8 places on.
    return index + 8;
}
