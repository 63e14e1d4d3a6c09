// The report reader's field conversions and word tables, case by case.

#include "plintvlr/tables/report_parser.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <limits>
#include <string>

namespace {

// These are the bounds of the 32-bit types, held as 64-bit values so that overflowing fields can
// be compared against them.
constexpr std::int64_t kU32 = std::numeric_limits<std::uint32_t>::max();
constexpr std::int64_t kI32Min = std::numeric_limits<std::int32_t>::min();
constexpr std::int64_t kI32Max = std::numeric_limits<std::int32_t>::max();

// Fixed-point values are read digit by digit: no rounding through a float,
// further digits dropped, and nothing accepted that is no number.
TEST(ReportParser, FixedPointFields)
{
    struct Case {
        const char* field;
        int decimals;
        std::int64_t lowest;
        std::int64_t highest;
        bool ok;
        std::int64_t value;
        const char* error;
    };
    // With 1 decimal, "429496729.5" gives exactly 4294967295, the highest unsigned value, while
    // ".6" is one over. The range in the error is shown with the field's places. "-2147483.648"
    // with 3 places reaches the lowest 32-bit value exactly.
    const Case cases[] = {
        {"12.5", 2, kI32Min, kI32Max, true, 1250, ""},
        {"1.239", 2, kI32Min, kI32Max, true, 123, ""},
        {"0.29", 2, kI32Min, kI32Max, true, 29, ""},  // a float gives 28
        {"-0.05", 2, kI32Min, kI32Max, true, -5, ""},
        {".05", 2, kI32Min, kI32Max, true, 5, ""},    // message values have no leading zero
        {"-.05", 2, kI32Min, kI32Max, true, -5, ""},
        {"4095", 2, kI32Min, kI32Max, true, 409500, ""},
        {"7.", 1, kI32Min, kI32Max, true, 70, ""},
        {" 42 ", 0, kI32Min, kI32Max, true, 42, ""},
        {"", 3, 1, 9, true, 0, ""},                   // empty reads as 0, whatever the range
        {"429496729.5", 1, 0, kU32, true, 4294967295, ""},
        {"-2147483.648", 3, kI32Min, kI32Max, true, kI32Min, ""},
        {"429496729.6", 1, 0, kU32, false, 0, "Internal Upr \"429496729.6\" is not 0.0 to 429496729.5"},
        {"-1", 0, 0, kU32, false, 0, "Internal Upr \"-1\" is not 0 to 4294967295"},
        {"99999999999999999999", 0, kI32Min, kI32Max, false, 0,
         "Internal Upr \"99999999999999999999\" is not -2147483648 to 2147483647"},
        {"12abc", 0, kI32Min, kI32Max, false, 0, "Internal Upr \"12abc\" is no number"},
        {"-", 0, kI32Min, kI32Max, false, 0, "Internal Upr \"-\" is no number"},
        {".", 0, kI32Min, kI32Max, false, 0, "Internal Upr \".\" is no number"},
        {"1e5", 0, kI32Min, kI32Max, false, 0, "Internal Upr \"1e5\" is no number"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.field);
        // The value starts at -1, so a failed read is also checked to leave 0 and a successful one
        // to leave the error empty.
        std::int64_t value = -1;
        std::string error;
        EXPECT_EQ(ReadFixed(c.field, "Internal Upr", c.decimals, c.lowest, c.highest, value, error), c.ok);
        EXPECT_EQ(value, c.value);
        EXPECT_EQ(error, c.error);
    }
}

TEST(ReportParser, WholeNumberFields)
{
    std::int64_t value = 0;
    std::string error;
    EXPECT_TRUE(ReadWhole("5", "Decimal Places", 0, 5, value, error));
    EXPECT_EQ(value, 5);
    EXPECT_FALSE(ReadWhole("2000000000", "Decimal Places", 0, 5, value, error));
    EXPECT_EQ(error, "Decimal Places \"2000000000\" is not 0 to 5");
    // Even a zero fraction makes a whole-number field fail to read.
    EXPECT_FALSE(ReadWhole("4095.0", "External Upr", 0, kU32, value, error)) << "no fraction in a whole number";
    EXPECT_EQ(error, "External Upr \"4095.0\" is no number");
    EXPECT_TRUE(ReadWhole("+7", "External Upr", 0, kU32, value, error));
    EXPECT_EQ(value, 7);
}

TEST(ReportParser, FloatFields)
{
    struct Case {
        const char* field;
        bool ok;
        float value;
    };
    const Case cases[] = {
        {"12.500000", true, 12.5f},
        {"0.1234567", true, 0.1234567f},
        {"0.0000001", true, 1e-7f},
        {"-1.000000", true, -1.0f},
        {"340282346638528859811704183484516925440.000000", true, std::numeric_limits<float>::max()},
        {"", true, 0.0f},
        {"1e39", false, 0.0f},
        {"inf", false, 0.0f},
        {"nan", false, 0.0f},
        {"1,5", false, 0.0f},
        {"-", false, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.field);
        // The value starts at -3, so each refused field must write 0 into it.
        float value = -3;
        std::string error;
        EXPECT_EQ(ReadFloat(c.field, "Alarms Upr Lmt", value, error), c.ok);
        EXPECT_EQ(std::bit_cast<std::uint32_t>(value), std::bit_cast<std::uint32_t>(c.value));
        EXPECT_EQ(error.empty(), c.ok) << error;
    }
    float value = 0;
    std::string error;
    ReadFloat("1e39", "External Upr", value, error);
    EXPECT_EQ(error, "External Upr \"1e39\" is no finite single-precision number");
}

TEST(ReportParser, WordsIgnoreLetterCase)
{
    // FindWord returns the word's index in the table, or -1 where no entry matches, including an
    // empty text.
    EXPECT_EQ(FindWord(TWords::DataType, "Unsigned Dword"), 2) << "as the writer spells it";
    EXPECT_EQ(FindWord(TWords::DataType, "FLOATING POINT"), 4);
    EXPECT_EQ(FindWord(TWords::DataType, "Digital"), 6);
    EXPECT_EQ(FindWord(TWords::AlarmType, "deviation"), 6);
    EXPECT_EQ(FindWord(TWords::Frequency, "internal freq"), 16);
    EXPECT_EQ(FindWord(TWords::BlockType, "read,disp, & print"), 3);
    EXPECT_EQ(FindWord(TWords::Refresh, "Continuously"), -1) << "the report's own spelling only";
    EXPECT_EQ(FindWord(TWords::Channel, ""), -1);
    // Letter case aside, the second text only has to occur somewhere inside the first.
    EXPECT_TRUE(ContainsIgnoringCase("\\COMMS", "Comm"));
    EXPECT_FALSE(ContainsIgnoringCase("\\Sysdata", "Message"));
}

TEST(ReportParser, TextsOfFields)
{
    // Doubled quotes around the field are removed along with the text's own quotes, so that an
    // empty quoted field reads as empty.
    EXPECT_EQ(Unquoted("\"\"D0012\""), "D0012");
    EXPECT_EQ(Unquoted("\"\""), "");
    EXPECT_EQ(ExpandLineBreaks("High<cr>alarm<cr>"), "High\r\nalarm\r\n");
    // Only complete "<cr>" marks are replaced. The characters around a replaced mark do not join
    // into a new one.
    EXPECT_EQ(ExpandLineBreaks("<c<cr>r>"), "<c\r\nr>");
}

}  // namespace
