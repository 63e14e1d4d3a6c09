#pragma once
// CRC-32 (the polynomial of zip and Ethernet) of stored bytes, for a file
// whose parts check themselves.

#include <array>
#include <cstdint>
#include <span>

namespace crc32_detail {
constexpr std::array<std::uint32_t, 256> MakeTable()
{
    std::array<std::uint32_t, 256> table{};
    for (std::uint32_t n = 0; n < 256; ++n) {
        std::uint32_t c = n;
        for (int k = 0; k < 8; ++k)
            c = c & 1 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        table[n] = c;
    }
    return table;
}
inline constexpr std::array<std::uint32_t, 256> kTable = MakeTable();
}  // namespace crc32_detail

// The CRC-32 of the bytes, continued from `crc` (the CRC of the bytes
// before them).
inline std::uint32_t Crc32(std::span<const std::uint8_t> bytes, std::uint32_t crc = 0)
{
    crc = ~crc;
    for (std::uint8_t b : bytes)
        crc = crc32_detail::kTable[(crc ^ b) & 0xFF] ^ (crc >> 8);
    return ~crc;
}
