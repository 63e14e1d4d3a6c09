// The clock records 104 and 105: the bytes built for a page's settings,
// written out by hand from the layout, and stored records of any length read
// back as the page shows them.

#include "plintvlr/comms/clock_comms_record.h"
#include "plintvlr/db/tests/hex_bytes.h"

#include <gtest/gtest.h>

#include <array>
#include <optional>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

template <std::size_t N>
Bytes AsBytes(const std::array<std::uint8_t, N>& bytes)
{
    return Bytes(bytes.begin(), bytes.end());
}

TEST(ClockCommsRecordTest, BuiltRecords)
{
    const Bytes area = HexVector("01 64 00");
    const Bytes tag = HexVector("03 43 4C 4F 43 4B 00");
    // Read: channel A, date and time every hour.
    EXPECT_EQ(AsBytes(ClockRecordBytes(104, 0, 1, true, 4, true, area)),
              HexVector("68 00 | 00 | 21 | 04 | 06 00 | EB 01 | 01 64 00" + HexZeros(33)));
    // Write: channel B of a project with a channel table, the date once a day.
    EXPECT_EQ(AsBytes(ClockRecordBytes(105, 3, 2, true, 96, false, tag)),
              HexVector("69 00 | 03 | 65 | 60 | 03 00 | EB 01 | 03 43 4C 4F 43 4B 00" + HexZeros(29)));
    EXPECT_EQ(ClockRecordBytes(104, 3, 2, true, 0, false, tag)[3], 0x61);
    // A project without a channel table has no channel bits to give.
    EXPECT_EQ(ClockRecordBytes(105, 3, 2, false, 0, false, tag)[3], 0x25);
    // An address longer than its field keeps its first 36 bytes.
    const Bytes long_(40, 0x11);
    const auto cut = ClockRecordBytes(104, 0, 1, true, 0, false, long_);
    EXPECT_EQ(Bytes(cut.begin() + 9, cut.end()), Bytes(36, 0x11));
}

TEST(ClockCommsRecordTest, StoredRecordsOfAnyLength)
{
    struct Case {
        const char* what;
        std::uint16_t key;
        std::string hex;
        int channel;
        int frequency;
        bool dateAndTime;
        std::optional<std::string> address;
    };
    const std::string full = "68 00 00 21 04 06 00 EB 01 01 64 00" + HexZeros(33);
    const Case cases[] = {
        {"full", 104, full, 1, 4, true, "01 64 00" + HexZeros(33)},
        {"longer than its layout", 104, full + " 77 77", 1, 4, true, "01 64 00" + HexZeros(33)},
        {"ends in its address", 105, "69 00 03 65 60 03 00 EB 01 03 43", 2, 0x60, false, "03 43"},
        {"ends before its address", 105, "69 00 03 65 60 03 00 EB", 2, 0x60, false, std::nullopt},
        {"ends with its panel address", 104, "68 00 00 21 04 06 00 EB 01", 1, 4, true, ""},
        {"address of zeros: none", 104, "68 00 00 21 04 06 00 EB 01" + HexZeros(36), 1, 4, true, ""},
        {"zeros up to its end: none", 105, "69 00 03 65 60 03 00 EB 01 00 00", 2, 0x60, false, ""},
        {"a zero address byte before others", 105, "69 00 03 65 60 03 00 EB 01 00 07", 2, 0x60, false, "00 07"},
        {"ends before the action byte", 104, "68 00 00", 1, 0, false, std::nullopt},
        {"empty", 105, "", 1, 0, false, std::nullopt},
        {"old read letter", 104, "68 00 00 41 01 03 00", 1, 1, false, std::nullopt},
        {"old write letter", 105, "69 00 00 45 01 03 00", 1, 1, false, std::nullopt},
        {"read letter in the write record", 105, "69 00 00 41 01 03 00", 2, 1, false, std::nullopt},
        {"channel bits 2", 104, "68 00 00 A1 01 03 00", 0, 1, false, std::nullopt},
        {"channel bits 3", 105, "69 00 00 E5 01 06 00", 0, 1, true, std::nullopt},
        {"content neither 3 nor 6", 104, "68 00 00 21 01 07 00", 1, 1, false, std::nullopt},
        {"content 6 in its high byte", 104, "68 00 00 21 01 00 06", 1, 1, false, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const ClockSettings settings = ReadClockSettings(c.key, HexVector(c.hex));
        EXPECT_EQ(settings.channel, c.channel);
        EXPECT_EQ(settings.frequency, c.frequency);
        EXPECT_EQ(settings.dateAndTime, c.dateAndTime);
        ASSERT_EQ(settings.address.has_value(), c.address.has_value());
        if (c.address) {
            EXPECT_EQ(*settings.address, HexVector(*c.address));
        }
    }
}

}  // namespace
