#pragma once
// The screen of the open project's panel model, in panel pixels: what
// elements and pages ask to fit themselves on the panel.

#include "platform/base/geometry.h"

// The display's width and height.
TSize GetScreenSize();
// Where the display's drawing area begins vertically.
int GetScreenYOrigin();
// Selection-handle thickness.
int GetPanelHandleSize();
