#pragma once
// The page-change blocks of a text panel: communications blocks 1 and 2 of
// table 3 in the ordinary block layout (plintvlr/db/cb_class.h). The panel
// reads block 1 ("Read Data, Display Page": two registers, the page to show,
// into panel register 1) and writes block 2 ("Write Data": the shown page
// from panel register 501). Only the channel and the remote address are the
// engineer's; every other field is fixed. Always stored with all 50 bytes.
//
// A stored block is read at most 50 bytes far; one shorter than 9 bytes has
// no type byte and reads as no page change.

#include "plintvlr/db/cb_class.h"

#include <array>
#include <cstdint>
#include <span>
#include <vector>

inline constexpr std::uint16_t kPageChangeReadBlock = 1;
inline constexpr std::uint16_t kPageChangeWriteBlock = 2;
inline constexpr std::size_t kPageChangeBlockLength = cbClass::kMaxRecordSize;

// What a page-control page shows of a stored block.
struct PageChangeSettings {
    // 1 channel A, 2 channel B, 0 none (no block, or a type byte that names neither).
    int channel = 0;
    // The bytes from offset 14 to the block's end (at most 36).
    std::vector<std::uint8_t> address;
};

// The block number of the Read (block 1) or the Write page (block 2).
inline std::uint16_t PageChangeBlockNumber(bool readPage)
{
    return readPage ? kPageChangeReadBlock : kPageChangeWriteBlock;
}

PageChangeSettings ReadPageChangeSettings(bool readPage, std::span<const std::uint8_t> stored);

// The 50 bytes of the page's block on channel 1 or 2; the address is cut to 36 bytes.
std::array<std::uint8_t, kPageChangeBlockLength> PageChangeBlockBytes(bool readPage, int protocol, int channel,
                                                                       std::span<const std::uint8_t> address);

// The block as the block list holds it: the stored bytes, with the address
// as long as the address that was formatted.
cbClass PageChangeListBlock(std::span<const std::uint8_t, kPageChangeBlockLength> stored, std::size_t addressLength);
