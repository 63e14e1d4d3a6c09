// The push button's record reader on hostile bytes: the first byte picks the
// panel (9, 14 or 5), the rest is one button record, read in a project with
// a button style (its four pictures in library slots 0-3, stored as 1-4) and
// two recipe groups (the second of an analog and a digital tag) so that
// styles and recipe codes are found. What reads well writes back, reads
// again and writes the same bytes again.

#include "plintvlr/dataelements/button_elem.h"
#include "plintvlr/dataelements/fuzz/fuzz_project.h"
#include "plintvlr/db/tqs_bitmaps.h"

#include <cstdlib>
#include <memory>

namespace {

void InstallProject()
{
    static const bool installed = [] {
        FuzzProject();
        InstallFuzzRecipeGroups();

        TQSBitmaps& library = GetBitmapLibrary();
        library.ClearAll();
        TDib faces[TQSBitmaps::kStyleStates];
        for (int state = 0; state < TQSBitmaps::kStyleStates; ++state) {
            faces[state] = TDib(40, 16, 1);
            for (int x = 0; x <= state; ++x)
                faces[state].SetPixelIndex(x, 0, 1);
            if (library.SetSlot(state, faces[state], "face") != 1)
                std::abort();
        }
        const int style = library.AddStyle(faces);
        if (style != 0)
            std::abort();
        library.SetStylePoints(style, {50, 50}, {50, 50});
        return true;
    }();
    (void)installed;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    InstallProject();
    FuzzElementRecord(data, size, [] { return std::make_unique<ButtonElem>(); });
    return 0;
}
