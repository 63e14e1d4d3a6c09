// The page-change blocks 1 and 2 of table 3: the bytes built for a page's
// settings, written out by hand from the layout, and stored blocks of any
// length read back as the page shows them.

#include "plintvlr/comms/page_change_block.h"
#include "plintvlr/db/tests/hex_bytes.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

// Copies the fixed array a builder returns into a vector, so it compares with HexVector's bytes.
template <std::size_t N>
Bytes BlockBytes(const std::array<std::uint8_t, N>& bytes)
{
    return Bytes(bytes.begin(), bytes.end());
}

// A read block (true) starts 01 00 with type byte 0x22 and a write block starts 02 00 with 0x25.
// After the 14 head bytes comes a 36-byte address field: the 3 address bytes then 33 zeros.
TEST(PageChangeBlockTest, BuiltBlocks)
{
    const Bytes area = HexVector("01 64 00");
    EXPECT_EQ(BlockBytes(PageChangeBlockBytes(true, 0, 1, area)),
              HexVector("01 00 | 00 | 00 | 45 45 45 45 | 22 | 01 | 02 00 | 01 00 | 01 64 00" + HexZeros(33)));
    EXPECT_EQ(BlockBytes(PageChangeBlockBytes(false, 0, 1, area)),
              HexVector("02 00 | 00 | 00 | 45 45 45 45 | 25 | 01 | 01 00 | F5 01 | 01 64 00" + HexZeros(33)));
    // Channel 2 adds 0x40 to the type byte, so 0x22 becomes 0x62 and 0x25 becomes 0x65. The first
    // number argument lands in byte 2.
    EXPECT_EQ(PageChangeBlockBytes(true, 3, 2, area)[8], 0x62);
    EXPECT_EQ(PageChangeBlockBytes(false, 3, 2, area)[8], 0x65);
    EXPECT_EQ(PageChangeBlockBytes(false, 3, 2, area)[2], 3);

    // The list keeps the block with the address as long as it was formatted.
    const auto stored = PageChangeBlockBytes(true, 0, 1, area);
    // The list block keeps the 14 head bytes plus only the 3 address bytes given, making 17.
    const cbClass block = PageChangeListBlock(stored, area.size());
    EXPECT_EQ(block.GetNumber(), 1);
    EXPECT_EQ(block.GetAddressLength(), 3);
    EXPECT_EQ(block.GetTypeByte(), 0x22);
    EXPECT_EQ(block.GetRecord(), HexVector("01 00 00 00 45 45 45 45 22 01 02 00 01 00 01 64 00"));
}

TEST(PageChangeBlockTest, StoredBlocksOfAnyLength)
{
    // A stored block is read as 14 head bytes plus at most 36 address bytes, and bytes past these
    // are ignored. A block that ends before its type byte (offset 8) reads as channel 0. Old
    // letters 0x41 and 0x45 read as channel 1, and channel bits of 2 (0xA5) read as 0.
    struct Case {
        const char* what;
        bool readPage;
        std::string hex;
        int channel;
        std::string address;
    };
    const std::string full = "01 00 00 00 45 45 45 45 22 01 02 00 01 00" + HexZeros(35) + " 99";
    const Case cases[] = {
        {"a whole address field", true, full, 1, HexZeros(35) + " 99"},
        {"bytes past the record", true, full + " 77 77", 1, HexZeros(35) + " 99"},
        {"short address", false, "02 00 03 00 45 45 45 45 65 01 01 00 F5 01 03 41 00", 2, "03 41 00"},
        {"ends with its type byte", true, "01 00 00 00 45 45 45 45 22", 1, ""},
        {"ends before its type byte", true, "01 00 00 00 45 45 45 45", 0, ""},
        {"empty", false, "", 0, ""},
        {"old read letter", true, "01 00 00 00 45 45 45 45 41", 1, ""},
        {"old write letter", false, "02 00 00 00 45 45 45 45 45", 1, ""},
        {"channel bits 2", false, "02 00 00 00 45 45 45 45 A5", 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const PageChangeSettings settings = ReadPageChangeSettings(c.readPage, HexVector(c.hex));
        EXPECT_EQ(settings.channel, c.channel);
        EXPECT_EQ(settings.address, HexVector(c.address));
    }
}

}  // namespace
