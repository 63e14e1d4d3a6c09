#pragma once
// What the parts of the keyed record file share and no caller needs: the
// sizes and field offsets of the layout, and whole reads and writes at an
// offset.

#include "plintvlr/db/keyed_record_file.h"

#include "platform/base/files.h"

#include <cstdint>
#include <cstring>
#include <span>
#include <utility>
#include <vector>

namespace df_detail {

constexpr std::uint32_t kFileHeaderSize = DfFileHeader::kSize;
constexpr std::uint32_t kBlockHeaderSize = DfRecordHeader::kSize;
constexpr std::uint64_t kLargestOffset = 0xFFFFFFFFu;
// The link fields (next, previous) of a record header, and the chain heads
// (first record, first free) of the file header: each 8 bytes in a row.
constexpr std::uint32_t kLinksAt = 4;
constexpr std::uint32_t kHeadsAt = 2;
// The length field of a record header.
constexpr std::uint32_t kLengthAt = 12;

// Every change of a file's bytes passes the write guard first (DfSetWriteGuard);
// a guard that answers false stops the write, which then fails.
bool PassesWriteGuard(int handle, std::span<const std::pair<std::uint64_t, std::uint64_t>> ranges);
inline bool PassesWriteGuard(int handle, std::uint64_t offset, std::uint64_t count)
{
    const std::pair<std::uint64_t, std::uint64_t> range{offset, count};
    return PassesWriteGuard(handle, std::span(&range, 1));
}

inline bool WriteAll(int handle, const void* bytes, std::size_t count, std::uint64_t offset)
{
    return PassesWriteGuard(handle, offset, count) &&
           FileWriteAt(handle, bytes, count, static_cast<std::int64_t>(offset)) == static_cast<long>(count);
}

// Cuts the file at the length: the bytes past it are changed as a write
// over them would change them.
inline bool CutAt(int handle, std::int64_t length)
{
    return PassesWriteGuard(handle, static_cast<std::uint64_t>(length), ~std::uint64_t{0} - static_cast<std::uint64_t>(length)) &&
           FileTruncate(handle, length);
}

inline bool ReadAll(int handle, void* bytes, std::size_t count, std::uint64_t offset)
{
    return FileReadAt(handle, bytes, count, static_cast<std::int64_t>(offset)) == static_cast<long>(count);
}

// A block as it lies in the file: its record header, then its data.
inline std::vector<std::uint8_t> BlockBytes(const DfRecordHeader& header, const void* data)
{
    std::vector<std::uint8_t> bytes(kBlockHeaderSize + header.length);
    header.Encode(bytes.data());
    if (header.length)
        std::memcpy(bytes.data() + kBlockHeaderSize, data, header.length);
    return bytes;
}

// The bytes a block takes in the file.
inline std::uint64_t BlockSize(std::uint16_t length)
{
    return kBlockHeaderSize + std::uint64_t{length};
}

}  // namespace df_detail
