#pragma once
// Included by the page editor's tests, fuzz targets and benchmarks: every
// element kind is registered before main, as the program registers them at
// start-up (once, however many files include this).

#include "plintvlr/dataelements/data_element_kinds.h"
#include "plintvlr/elements/drawn_element_kinds.h"

inline const bool kElementKindsRegistered = [] {
    RegisterDrawnElementKinds();
    RegisterDataElementKinds();
    return true;
}();
