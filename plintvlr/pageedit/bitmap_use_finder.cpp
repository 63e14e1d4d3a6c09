/*
 * Counts, for each page ForEachPage visits, the elements whose UsesBitmap answers true for the
 * number, keeps only pages with at least one, and returns them sorted by page;
 * RegisterBitmapUseFinder hands this function to SetBitmapUseFinder.
 */
#include "plintvlr/pageedit/bitmap_use_finder.h"

#include "plintvlr/elements/size_rect_array.h"
#include "plintvlr/pageedit/page_uses.h"

#include <algorithm>

std::vector<BitmapUse> FindPagesUsingBitmap(int number)
{
    std::vector<BitmapUse> uses;
    ForEachPage([&](int page, const SizeRectArray& elements, const ECBElem&) {
        const auto n = std::count_if(elements.begin(), elements.end(),
                                     [&](const auto& element) { return element->UsesBitmap(number); });
        if (n > 0)
            uses.push_back({page, static_cast<int>(n)});
    });
    // Sorted here, so callers need not rely on ForEachPage's visiting order.
    std::sort(uses.begin(), uses.end(), [](const BitmapUse& a, const BitmapUse& b) { return a.page < b.page; });
    return uses;
}

void RegisterBitmapUseFinder()
{
    SetBitmapUseFinder(&FindPagesUsingBitmap);
}
