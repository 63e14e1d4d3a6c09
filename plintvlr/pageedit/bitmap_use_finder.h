#pragma once
// The pages that show a bitmap of the library: every stored graphic page,
// read element by element, with the page open in the editor counted as it
// is now rather than as it was last saved.

#include "plintvlr/elements/bitmap_uses.h"

#include <vector>

std::vector<BitmapUse> FindPagesUsingBitmap(int number);
// Makes FindPagesUsingBitmap the finder the bitmap picker asks.
void RegisterBitmapUseFinder();
