// The tag editor's Properties and Alarm values: the alarm type items and
// their letters, the data types' bounds, and the reading of a value box's
// text into the 32 bits a tag stores.

#include "plintvlr/tables/tag_page_values.h"

#include "plintvlr/db/atag.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <string>

namespace {

TEST(TagPageValues, AlarmItemsAndLetters)
{
    struct Case {
        std::uint8_t stored;
        int item;
        std::uint8_t print;    // stored again with "Print Alarm"
        std::uint8_t noPrint;  // and without
    };
    const Case cases[] = {
        {0, kAlarmItemNone, 0, 0},           {'A', kAlarmItemHighLow, 'A', 'a'},
        {'b', kAlarmItemHigh, 'B', 'b'},     {'C', kAlarmItemLow, 'C', 'c'},
        {'d', kAlarmItemHighHigh, 'D', 'd'}, {'E', kAlarmItemLowLow, 'E', 'e'},
        {'G', kAlarmItemNoDisplay, 'G', 'g'}, {'F', kAlarmItemDeviation, 'F', 'f'},
        {'f', kAlarmItemDeviation, 'F', 'f'}, {'Z', kAlarmItemNone, 0, 0},
        {' ', kAlarmItemNone, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.stored));
        EXPECT_EQ(AlarmItemOfLetter(c.stored), c.item);
        EXPECT_EQ(AlarmLetterOfItem(c.item, true), c.print);
        EXPECT_EQ(AlarmLetterOfItem(c.item, false), c.noPrint);
    }
    EXPECT_EQ(AlarmLetterOfItem(8, true), 0);
    EXPECT_EQ(AlarmLetterOfItem(-1, true), 0);
    EXPECT_TRUE(AlarmItemShowsUpper(kAlarmItemHigh));
    EXPECT_FALSE(AlarmItemShowsLower(kAlarmItemHigh));
    EXPECT_FALSE(AlarmItemShowsUpper(kAlarmItemLow));
    EXPECT_TRUE(AlarmItemShowsLower(kAlarmItemLow));
    EXPECT_TRUE(AlarmItemShowsUpper(kAlarmItemDeviation));
    EXPECT_TRUE(AlarmItemShowsLower(kAlarmItemDeviation));
    EXPECT_FALSE(AlarmItemShowsUpper(kAlarmItemNone));
}

TEST(TagPageValues, BoundsOfTheDataTypes)
{
    struct Case {
        int type;
        bool bounded;
        long double lower;
        long double upper;
    };
    const Case cases[] = {
        {kTypeUnsignedWord, true, 0, 65535},
        {kTypeSignedWord, true, -32768, 32767},
        {kTypeUnsignedDword, true, 0, 4294967295.0L},
        {kTypeSignedDword, true, -2147483648.0L, 2147483647},
        {kTypeFloat, false, 0, 0},
        {kTypeText, false, 0, 0},
    };
    for (const Case& c : cases) {
        long double lower = 0;
        long double upper = 0;
        EXPECT_EQ(DataTypeBounds(c.type, lower, upper), c.bounded) << c.type;
        if (c.bounded) {
            EXPECT_EQ(lower, c.lower) << c.type;
            EXPECT_EQ(upper, c.upper) << c.type;
        }
    }
}

// Bounds shown with places still take the largest raw value as typed.
TEST(TagPageValues, ShownBoundsHoldTheirEnds)
{
    long double lower = 0;
    long double upper = 0;
    ASSERT_TRUE(ShownBounds(kTypeUnsignedWord, 2, lower, upper));
    EXPECT_GE(upper, 655.35L);
    EXPECT_NEAR(static_cast<double>(upper), 655.35, 1e-9);
    ASSERT_TRUE(ShownBounds(kTypeSignedWord, 2, lower, upper));
    EXPECT_LE(lower, -327.68L);
    ASSERT_TRUE(ShownBounds(kTypeSignedDword, 5, lower, upper));
    EXPECT_GE(upper, 21474.83647L);
    EXPECT_FALSE(ShownBounds(kTypeFloat, 2, lower, upper));
}

TEST(TagPageValues, TextsReadAsTheStoredValue)
{
    struct Case {
        const char* text;
        int type;
        int decimals;
        std::uint32_t raw;
    };
    const Case cases[] = {
        // The box has formatted its text: the point's digits are the decimals.
        {"12.50", kTypeUnsignedWord, 2, 1250},
        {"655.35", kTypeUnsignedWord, 2, 65535},
        // Typed and never formatted: scaled all the same.
        {"12.5", kTypeUnsignedWord, 2, 1250},
        {"12", kTypeUnsignedWord, 2, 1200},
        {".5", kTypeUnsignedWord, 1, 5},
        {"125.0", kTypeUnsignedWord, 1, 1250},
        {"1.005", kTypeUnsignedWord, 2, 101},
        {"1.004", kTypeUnsignedWord, 2, 100},
        {"4095", kTypeUnsignedWord, 0, 4095},
        {"-327.68", kTypeSignedWord, 2, static_cast<std::uint32_t>(-32768)},
        {"-1", kTypeSignedDword, 0, 0xFFFFFFFFu},
        {"4294967295", kTypeUnsignedDword, 0, 4294967295u},
        // Beyond the 32-bit range the value stays at its end, never wraps.
        {"99999999999999", kTypeUnsignedDword, 0, 4294967295u},
        {"-5", kTypeUnsignedWord, 0, 0},
        {"-99999999999", kTypeSignedDword, 0, 0x80000000u},
        // More than twelve characters are read whole.
        {"42949672.95", kTypeUnsignedDword, 2, 4294967295u},
        {"", kTypeUnsignedWord, 2, 0},
        {"-", kTypeSignedWord, 0, 0},
        // A float is its text's value, whatever the decimals.
        {"12.50", kTypeFloat, 2, std::bit_cast<std::uint32_t>(12.5f)},
        {"9999999827968.00", kTypeFloat, 2, std::bit_cast<std::uint32_t>(1e13f)},
        {"-999999995904.00", kTypeFloat, 2, std::bit_cast<std::uint32_t>(-1e12f)},
        {"1e50", kTypeFloat, 0, std::bit_cast<std::uint32_t>(3.40282347e38f)},
        {"", kTypeFloat, 5, 0},
        {"123", kTypeText, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " type " + std::to_string(c.type));
        EXPECT_EQ(ReadTagValue(c.text, c.type, c.decimals), c.raw);
    }
}

}  // namespace
