#pragma once
// The size bound of a keyed record file and the compaction that keeps it.

#include "plintvlr/db/keyed_record_file_io.h"

#include <cstdint>

namespace df_detail {

// Whether a file of the size keeps the bound: at most twice its live bytes
// (record headers included), one largest live block and the file header.
inline bool WithinBound(std::uint64_t size, std::uint64_t live, std::uint64_t largest)
{
    return size <= kFileHeaderSize + 2 * live + largest;
}

}  // namespace df_detail
