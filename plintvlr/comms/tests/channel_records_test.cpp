// The port and channel records read from any bytes, the pair of ports two
// channels run on, and the channel a clock record's action byte names.

#include "plintvlr/comms/channel_records.h"
#include "plintvlr/comms/port_records.h"
#include "plintvlr/db/tests/hex_bytes.h"

#include <gtest/gtest.h>

#include <optional>
#include <utility>

namespace {

using Bytes = std::vector<std::uint8_t>;

std::string Zeros(int n)
{
    std::string hex;
    for (int i = 0; i < n; ++i)
        hex += "00 ";
    return hex;
}

template <class Array>
Bytes ChannelBytes(const Array& bytes)
{
    return Bytes(bytes.begin(), bytes.end());
}

// Each row gives two port numbers and the pair DistinctPortPair must return. Two equal COM ports
// give no pair. A COM port beside a non-COM value is paired with the other COM port. The literal 7
// or 9 is kept as given when it comes first. Neither COM port gives a default order that depends
// on which of kPortNone and kPortPc104 stands where.
TEST(ChannelRecordsTest, PortPairTable)
{
    using Pair = std::optional<std::pair<int, int>>;
    struct Case {
        int a;
        int b;
        Pair result;
    };
    const Case cases[] = {
        {kPortCom1, kPortCom1, std::nullopt},
        {kPortCom1, kPortCom2, Pair({kPortCom1, kPortCom2})},
        {kPortCom1, kPortPc104, Pair({kPortCom1, kPortCom2})},
        {kPortCom1, kPortNone, Pair({kPortCom1, kPortCom2})},
        {kPortCom1, 7, Pair({kPortCom1, kPortCom2})},
        {kPortCom2, kPortCom2, std::nullopt},
        {kPortCom2, kPortCom1, Pair({kPortCom2, kPortCom1})},
        {kPortCom2, kPortPc104, Pair({kPortCom2, kPortCom1})},
        {kPortCom2, kPortNone, Pair({kPortCom2, kPortCom1})},
        {kPortNone, kPortCom1, Pair({kPortCom2, kPortCom1})},
        {kPortNone, kPortCom2, Pair({kPortCom1, kPortCom2})},
        {kPortNone, kPortPc104, Pair({kPortCom2, kPortCom1})},
        {kPortNone, kPortNone, Pair({kPortCom1, kPortCom2})},
        {kPortPc104, kPortCom1, Pair({kPortCom2, kPortCom1})},
        {kPortPc104, kPortCom2, Pair({kPortCom1, kPortCom2})},
        {kPortPc104, kPortPc104, Pair({kPortCom1, kPortCom2})},
        {kPortPc104, kPortNone, Pair({kPortCom1, kPortCom2})},
        {kPortNone, 7, std::nullopt},
        {kPortPc104, 2, std::nullopt},
        {7, kPortCom1, Pair({7, kPortCom1})},
        {7, 9, Pair({7, 9})},
    };
    // SCOPED_TRACE prints both inputs with any failure, so the failing row of the table can be
    // found.
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.a << ", " << c.b);
        EXPECT_EQ(DistinctPortPair(c.a, c.b), c.result);
    }
}

// The action byte's top two bits give the channel: 00 gives 1, 01 gives 2, higher gives 0. For
// example 0x61 = 0b01100001 gives channel 2. The old letters 'A' and 'E' are read per record: 'A'
// is channel 1 in the read record and 2 in the write record, and 'E' is the other way round.
TEST(ChannelRecordsTest, ClockChannelByActionByte)
{
    struct Case {
        std::uint8_t action;
        int read;   // record 104
        int write;  // record 105
    };
    const Case cases[] = {
        {'A', 1, 2}, {'E', 2, 1}, {'B', 2, 2}, {'T', 2, 2}, {' ', 1, 1},
        {0x21, 1, 1}, {0x25, 1, 1}, {0x61, 2, 2}, {0x65, 2, 2},
        {0x81, 0, 0}, {0xC5, 0, 0}, {0x00, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.action));
        EXPECT_EQ(ClockRecordChannel(kRecClockRead, c.action), c.read);
        EXPECT_EQ(ClockRecordChannel(kRecClockWrite, c.action), c.write);
    }
    // ClockActionByte is the inverse: channel 2 adds bit 6, so 0x21 becomes 0x61 and 0x25 becomes
    // 0x65.
    EXPECT_EQ(ClockActionByte(kRecClockRead, 1), 0x21);
    EXPECT_EQ(ClockActionByte(kRecClockRead, 2), 0x61);
    EXPECT_EQ(ClockActionByte(kRecClockWrite, 1), 0x25);
    EXPECT_EQ(ClockActionByte(kRecClockWrite, 2), 0x65);
}

TEST(ChannelRecordsTest, AClockRecordTooShortForItsActionByteIsOnNoChannel)
{
    // Three bytes end before offset 3, where the action byte lives. Channel() then returns 0, and
    // SetChannel leaves the bytes unchanged rather than growing the record.
    ClockRecord shortRecord(kRecClockWrite, HexVector("69 00 09"));
    EXPECT_EQ(shortRecord.Channel(), 0);
    shortRecord.SetChannel(1);
    EXPECT_EQ(shortRecord.Bytes(), HexVector("69 00 09"));
    ClockRecord moved(kRecClockRead, HexVector("68 00 09 61 04"));
    moved.SetChannel(1);
    EXPECT_EQ(moved.Bytes(), HexVector("68 00 09 21 04"));
}

TEST(ChannelRecordsTest, ShortAndOddRecordsReadAsZeroPadded)
{
    // A short record is padded with zeros to 12 bytes. Its protocol therefore reads from zero
    // bytes as 0.
    const PortSettingsRecord ports(HexVector("64 00 07 03"));
    EXPECT_EQ(ChannelBytes(ports.Bytes()), HexVector("64 00 07 03 00 00 | 00 00 00 00 | 00 00"));
    EXPECT_EQ(ports.Protocol(), 0);
    // The protocol byte sits at offset 10. 0xFF and 0xC8 (200) both read as -1, while 0xC7 (199)
    // is kept as 199.
    EXPECT_EQ(PortSettingsRecord(HexVector("64 00 08 01 01 03 08 01 01 03 FF 00")).Protocol(), -1);
    EXPECT_EQ(PortSettingsRecord(HexVector("64 00 08 01 01 03 08 01 01 03 C8 00")).Protocol(), -1);
    EXPECT_EQ(PortSettingsRecord(HexVector("64 00 08 01 01 03 08 01 01 03 C7 00")).Protocol(), 199);
    // A default-built record ends FF FF, the same no-protocol form SetProjectProtocol writes for a
    // negative protocol.
    EXPECT_EQ(ChannelBytes(PortSettingsRecord().Bytes()), HexVector("64 00 | 08 01 01 03 | 08 01 01 03 | FF FF"));

    EXPECT_EQ(ConnectionRecord(HexVector("78 00")).Index(), 0);
    // Bytes beyond the 4-byte connection record are dropped.
    EXPECT_EQ(ChannelBytes(ConnectionRecord(HexVector("78 00 02 00 55")).Bytes()), HexVector("78 00 02 00"));

    // A row holding 255 (0x00FF) as its protocol, as older extractions do,
    // and a record cut inside channel B's name.
    const ChannelTableRecord table(HexVector("7A 00 | FF 00 | FF | 4E 6F 6E 65 00 | " + Zeros(28) +
                                             "| 09 00 | 01 | 41 42"));
    // A stored protocol of 0x00FF reads as -1. The name stops at its first zero byte.
    EXPECT_EQ(table.Row(1).protocol, -1);
    EXPECT_EQ(table.Row(1).port, 255);
    EXPECT_EQ(table.Row(1).name, "None");
    EXPECT_EQ(table.Row(2).protocol, 9);
    EXPECT_EQ(table.Row(2).name, "AB");
    // A one-byte record still yields a zeroed row 2 rather than failing.
    EXPECT_EQ(ChannelTableRecord(HexVector("7A")).Row(2), (ChannelRow{0, 0, ""}));
}

TEST(ChannelRecordsTest, NamesAreCutToTheirFields)
{
    const std::string longName(40, 'x');
    // Each row is 36 bytes (i16 protocol, u8 port, 33-byte name) after the 2-byte key: 2 + 2 × 36
    // = 74. Row 1's name starts at 2 + 3 = 5. It holds at most 32 characters, with a zero at byte
    // 37.
    ChannelTableRecord table;
    table.SetRow(1, ChannelRow{141, kPortCom1, longName});
    table.SetRow(2, ChannelRow{-1, kPortNone, "None"});
    const auto bytes = table.Bytes();
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&bytes[5])), std::string(32, 'x'));
    EXPECT_EQ(bytes[37], 0);
    EXPECT_EQ(ChannelBytes(bytes).size(), 74u);
    EXPECT_EQ(ChannelTableRecord(ChannelBytes(bytes)).Row(1).name, std::string(32, 'x'));

    // A 71-byte record filled with 0xAA shows which bytes the name writes: 31 characters from
    // offset 38, a zero at 69, and bytes 37 and 70 untouched.
    Bytes info(71, 0xAA);
    const Bytes named = WithProjectInfoName(info, longName);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&named[38])), std::string(31, 'x'));
    EXPECT_EQ(named[69], 0);
    EXPECT_EQ(named[70], 0xAA) << "the panel type behind the name is kept";
    EXPECT_EQ(named[37], 0xAA);
    // A record shorter than 71 bytes is grown to 71 before the name goes in.
    EXPECT_EQ(WithProjectInfoName(HexVector("66 00"), "None").size(), 71u);
}

}  // namespace
