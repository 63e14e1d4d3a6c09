// The message display's record reader on hostile bytes: the first byte picks
// the panel (9, 14 or 5), the rest is one field record of type 9, read in a
// project whose message tables and texts the displays show. What reads well
// writes back, reads again and writes the same bytes again.

#include "plintvlr/dataelements/fuzz/fuzz_project.h"
#include "plintvlr/dataelements/message_elem.h"

#include <memory>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzElementRecord(data, size, [] { return std::make_unique<MessageElem>(); });
    return 0;
}
