// The touch region's record reader on hostile bytes: the first byte picks the
// panel (9, 14 or 5), the rest is one touch-region record, read in a project
// with two recipe groups (the second of an analog and a digital tag) so that
// recipe codes find their groups. What reads well writes back, reads again
// and writes the same bytes again.

#include "plintvlr/dataelements/fuzz/fuzz_project.h"
#include "plintvlr/dataelements/touch_elem.h"

#include <memory>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    InstallFuzzRecipeGroups();
    FuzzElementRecord(data, size, [] { return std::make_unique<TouchElem>(); });
    return 0;
}
