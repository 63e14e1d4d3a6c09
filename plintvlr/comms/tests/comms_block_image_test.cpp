// A comms block as it travels and as the browser lists it: the 50-byte
// image written out by hand, the check a pasted image must pass for a panel
// of type 14 (registers to 550, bits to 5000), the browser's columns and the
// text form that Copy puts beside the image.

#include "plintvlr/comms/comms_block_image.h"

#include "plintvlr/db/plc_address_tables.h"
#include "plintvlr/db/tests/hex_bytes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

// Block 1 of protocol 0: Read Data on channel A, 1 second, 10 points from
// register 5, address Area M register 100.
constexpr const char* kImage =
    "01 00 | 00 | 00 | 45 45 45 45 | 21 | 01 | 0A 00 | 05 00 | 01 64 00"
    " 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00";

// The image is taken by value, so each case is kImage with one byte changed.
Bytes WithByte(Bytes image, std::size_t at, std::uint8_t value)
{
    image[at] = value;
    return image;
}

// Writes the word low byte first. For example, 550 = 0x0226 becomes 26 02.
Bytes WithWord(Bytes image, std::size_t at, std::uint16_t value)
{
    image[at] = static_cast<std::uint8_t>(value & 0xFF);
    image[at + 1] = static_cast<std::uint8_t>(value >> 8);
    return image;
}

const TCommsBlockLimits kType14{550, 5000};

// Image layout: number at 0–1, protocol 2, options 3–7, type byte 8, frequency 9, points 10–11,
// panel address 12–13, then 36 remote-address bytes (14 + 36 = 50).
TEST(CommsBlockImageTest, TheImageHoldsTheHeaderAndAllAddressBytes)
{
    cbClass block(1);
    block.SetTypeByte(0x21);
    block.SetFrequency(1);
    block.SetPointCount(10);
    // true stores 5 as a register, 05 00. false sets bit 15, giving 0x8005 = 32773, as the text
    // test shows.
    block.SetPanelAddress(5, true);
    const std::uint8_t address[] = {0x01, 0x64, 0x00};
    block.SetRemoteAddress(address);
    const TCommsBlockImage image = CommsBlockImage(block);
    EXPECT_EQ(Bytes(image.begin(), image.end()), HexVector(kImage));

    const auto read = ReadCommsBlockImage(HexVector(kImage), kType14);
    ASSERT_TRUE(read.has_value());
    EXPECT_EQ(read->GetNumber(), 1);
    EXPECT_EQ(read->GetAddressLength(), 36);
    const TCommsBlockImage again = CommsBlockImage(*read);
    EXPECT_EQ(Bytes(again.begin(), again.end()), HexVector(kImage));
}

TEST(CommsBlockImageTest, OnlyAValidBlockOfThisPanelIsAccepted)
{
    const Bytes image = HexVector(kImage);
    Bytes withEnd = image;
    withEnd.insert(withEnd.end(), {0, 0});
    Bytes badEnd = image;
    badEnd.insert(badEnd.end(), {0, 1});
    struct Case {
        const char* what;
        Bytes data;
        bool accepted;
    };
    // Offset 0 is refused for both registers and bits (0x8000). Points are checked against the
    // same limits: 551 register points fail, and 5000 bit points starting at bit 1 pass.
    const Case cases[] = {
        {"the image", image, true},
        {"with the two zero bytes a copy adds", withEnd, true},
        {"52 bytes not ending in zeros", badEnd, false},
        {"49 bytes", Bytes(image.begin(), image.end() - 1), false},
        {"51 bytes", Bytes(withEnd.begin(), withEnd.end() - 1), false},
        {"nothing", Bytes(), false},
        {"channel B", WithByte(image, 8, 0x61), true},
        {"channel bits 2", WithByte(image, 8, 0xA1), false},
        {"channel bits 3", WithByte(image, 8, 0xE1), false},
        {"inactive", WithByte(image, 8, 0x00), true},
        {"write operator data", WithByte(image, 8, 0x34), true},
        {"a code not in the table", WithByte(image, 8, 0x26), false},
        {"type letter C", WithByte(image, 8, 'C'), true},
        {"type letter T", WithByte(image, 8, 'T'), true},
        {"type letter F", WithByte(image, 8, 'F'), false},
        {"frequency 255", WithByte(image, 9, 255), true},
        {"frequency 190", WithByte(image, 9, 190), true},
        {"frequency 254", WithByte(image, 9, 254), false},
        {"frequency 3", WithByte(image, 9, 3), false},
        {"offset 0", WithWord(image, 12, 0), false},
        {"offset 550", WithWord(image, 12, 550), true},
        {"offset 551", WithWord(image, 12, 551), false},
        {"bit 5000", WithWord(image, 12, 0x8000 | 5000), true},
        {"bit 5001", WithWord(image, 12, 0x8000 | 5001), false},
        {"bit 0", WithWord(image, 12, 0x8000), false},
        {"no points", WithWord(image, 10, 0), false},
        {"551 points of registers", WithWord(image, 10, 551), false},
        {"5000 points of bits", WithWord(WithWord(image, 12, 0x8001), 10, 5000), true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ReadCommsBlockImage(c.data, kType14).has_value(), c.accepted) << c.what;
    // A larger panel takes what the smaller one refuses.
    EXPECT_TRUE(ReadCommsBlockImage(WithWord(image, 12, 1050), CommsBlockLimitsOf(5)).has_value());
    // Offset 1050 exceeds type 14's register limit of 550, while type 5's limits admit it.
    EXPECT_FALSE(ReadCommsBlockImage(WithWord(image, 12, 1050), CommsBlockLimitsOf(14)).has_value());
}

TEST(CommsBlockImageTest, TypeIndexAndChannelOfATypeByte)
{
    struct Case {
        std::uint8_t type;
        int index;
        int channel;
    };
    // The low nibble gives the type index for 0x21–0x25, and 0x74 gives 6. 0x26 has no index. The
    // top two bits plus one give the channel, so 0xA1 is 3 and 0xFF is 4. The letters ' ', A–E and
    // T map to 0–5 and 6, always on channel 1.
    const Case cases[] = {
        {0x00, 0, 1}, {0x21, 1, 1}, {0x62, 2, 2}, {0x23, 3, 1}, {0x64, 4, 2}, {0x25, 5, 1}, {0x74, 6, 2},
        {' ', 0, 1},  {'A', 1, 1},  {'B', 2, 1},  {'C', 3, 1},  {'D', 4, 1},  {'E', 5, 1},  {'T', 6, 1},
        {0x26, -1, 1}, {0xA1, 1, 3}, {0xFF, -1, 4},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CommsBlockTypeIndex(c.type), c.index) << int(c.type);
        EXPECT_EQ(CommsBlockChannel(c.type), c.channel) << int(c.type);
    }
}

TEST(CommsBlockImageTest, BrowserLines)
{
    // FormatPlcAddress needs a loaded address table, so a single protocol 0 entry is loaded from
    // text.
    ASSERT_EQ(LoadPlcAddressTablesFromText("PCL ->00: Simulation(default init)<-\n"
                                           "0x02,0x02,'D,'M, 0x29, 0\n"),
              kPlcTablesLoaded);
    struct Column {
        std::uint8_t code;
        const char* shown;
    };
    // Each column is three characters wide. Codes 110–190 show as tenths, (code − 100) / 10, so
    // 150 gives ".5". The other codes tried show in decimal, left-aligned.
    const Column columns[] = {{0, "0  "}, {60, "60 "}, {255, "255"}, {120, ".2 "}, {110, ".1 "}, {190, ".9 "},
                              {1, "1  "}};
    for (const Column& c : columns)
        EXPECT_EQ(CommsBlockFrequencyColumn(c.code), c.shown) << int(c.code);

    const auto block = ReadCommsBlockImage(HexVector(kImage), kType14);
    ASSERT_TRUE(block.has_value());
    const std::string address = FormatPlcAddress(std::span<const std::uint8_t>(block->GetRemoteAddress(), 36), 0);
    ASSERT_FALSE(address.empty());
    // Column widths: number 9, address 40, panel address 10 with an R or B prefix, each followed
    // by a tab. For 12345 that makes 10 + 40 + 1 = 51 characters before the panel column.
    EXPECT_EQ(CommsBlockBrowserLine(*block),
              "1        \t" + address + std::string(40 - address.size(), ' ') + "\tR5        \t1  ");

    cbClass bits(12345);
    bits.SetPanelAddress(4999, false);
    bits.SetFrequency(150);
    const std::string line = CommsBlockBrowserLine(bits);
    EXPECT_EQ(line.substr(0, 10), "12345    \t");
    EXPECT_EQ(line.substr(51), "B4999     \t.5 ");

    EXPECT_EQ(CommsBlockNumberLine(7), "7        ");
}

TEST(CommsBlockImageTest, TheTextFormNamesEveryFieldAndWritesAnUnprintableTypeAsANumber)
{
    auto block = ReadCommsBlockImage(HexVector(kImage), kType14);
    ASSERT_TRUE(block.has_value());
    const std::string active = CommsBlockText(*block);
    // The option bytes 0x45 print as 69. The printable type 0x21 prints as '!'. The remote address
    // is written as raw bytes up to its first zero.
    EXPECT_EQ(active,
              "Communications block: Number 1, Protocol 0, Option 1 0, Option 2 69, Option 3 69, Option 4 69, "
              "Option 5 69, Type !, Frequency 1, Points 10, Panel address 5, Remote address \x01"
              "d\r\n");

    block->SetTypeByte(0);
    block->SetPanelAddress(5, false);
    const std::string inactive = CommsBlockText(*block);
    EXPECT_NE(inactive.find(", Type 0, Frequency 1, Points 10, Panel address 32773, "), std::string::npos) << inactive;
    EXPECT_TRUE(inactive.ends_with("\r\n"));
}

}  // namespace
