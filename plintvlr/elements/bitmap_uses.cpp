/*
 * Keeps the registered finder in a function-local static; FindBitmapUses returns an empty list
 * until a finder has been set.
 */
#include "plintvlr/elements/bitmap_uses.h"

#include <utility>

namespace {

BitmapUseFinder& Finder()
{
    static BitmapUseFinder finder;
    return finder;
}

}  // namespace

void SetBitmapUseFinder(BitmapUseFinder finder)
{
    Finder() = std::move(finder);
}

std::vector<BitmapUse> FindBitmapUses(int number)
{
    return Finder() ? Finder()(number) : std::vector<BitmapUse>{};
}
