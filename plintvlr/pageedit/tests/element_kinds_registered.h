#pragma once
// Included by the page editor's tests, fuzz targets and benchmarks: every
// element kind is registered before main, as the program registers them at
// start-up (once, however many files include this).

#include "plintvlr/dataelements/data_element_kinds.h"
#include "plintvlr/elements/drawn_element_kinds.h"
#include "plintvlr/elements/element_kind.h"

inline const bool kElementKindsRegistered = [] {
    RegisterDrawnElementKinds();
    RegisterDataElementKinds();
    // The tests place every kind, those whose sheets are still to come too.
    OfferWithheldTools(true);
    return true;
}();
