#pragma once
// Which graphic pages show a bitmap of the project's library, so that the
// bitmap picker can say so before it removes one. The page editor's model
// knows how to read the stored pages and registers the finder; without it
// no page is found.

#include <functional>
#include <vector>

struct BitmapUse {
    int page = 0;
    int elements = 0;  // elements of the page that show the bitmap
};

// Bitmap numbers are library slots + 1, as elements store them.
using BitmapUseFinder = std::function<std::vector<BitmapUse>(int number)>;

void SetBitmapUseFinder(BitmapUseFinder finder);
// The pages whose elements show bitmap `number`, in page order.
std::vector<BitmapUse> FindBitmapUses(int number);
