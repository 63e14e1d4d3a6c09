// The drive-out's record reader on hostile bytes: the first byte picks the
// panel (9, 14 or 5), the rest is one drive-out record. What reads well
// writes back, reads again and writes the same bytes again.

#include "plintvlr/dataelements/drive_out_elem.h"
#include "plintvlr/dataelements/fuzz/fuzz_project.h"

#include <memory>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzElementRecord(data, size, [] { return std::make_unique<DriveOutElem>(); });
    return 0;
}
