#pragma once
// The picture drawn where a bitmap slot holds no bitmap (24 x 22,
// monochrome), carried inside the program. The shell registers the same
// picture as the resource "nobmp" for its bitmap buttons.

#include "platform/base/dib.h"

TDib NoBitmapPicture();
