/*
 * Checks FloatText, which writes a float in fixed notation with at least the requested number of
 * decimals, adding more digits where the value needs them: 0.1234567f keeps seven places at
 * precision 6, and 12.345f keeps three at precision 0. The largest float is written out as every
 * digit of its integer part, and infinities come out as "inf" and "-inf".
 */
#include "plintvlr/db/float_text.h"

#include <gtest/gtest.h>

#include <clocale>
#include <limits>

namespace {

TEST(FloatText, ThePrecisionGivenUnlessTheValueNeedsMore)
{
    struct Case {
        float value;
        int precision;
        const char* text;
    };
    const Case cases[] = {
        {12.5f, 6, "12.500000"},     {-1.0f, 6, "-1.000000"},   {0.25f, 2, "0.25"},
        {0.5f, 2, "0.50"},           {3.0f, 0, "3"},            {0.0f, 6, "0.000000"},
        {0.1234567f, 6, "0.1234567"}, {1e-7f, 6, "0.0000001"},  {12.345f, 0, "12.345"},
        {12.345f, 2, "12.345"},      {16777216.0f, 6, "16777216.000000"},
        {3.4028235e38f, 0, "340282346638528859811704183484516925440"},
        {std::numeric_limits<float>::infinity(), 6, "inf"}, {-std::numeric_limits<float>::infinity(), 2, "-inf"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FloatText(c.value, c.precision), c.text) << c.value << " " << c.precision;
    // A negative precision is treated as none, and a precision of 1000 is held to 255 decimals, so
    // 1.5 comes out as "1." followed by 255 digits.
    EXPECT_EQ(FloatText(1.5f, -3), "1.5");
    EXPECT_EQ(FloatText(1.5f, 1000).size(), 2u + 255u);
}

TEST(FloatText, TheLocaleChangesNothing)
{
    const char* before = std::setlocale(LC_NUMERIC, nullptr);
    // The old locale name is copied because the next setlocale call may overwrite the string it
    // returned, and the copy is restored afterwards.
    const std::string saved = before ? before : "C";
    if (!std::setlocale(LC_NUMERIC, "de_DE.UTF-8"))
        GTEST_SKIP() << "no German locale here";
    // A German numeric locale would make printf write a comma, yet FloatText still writes a point.
    EXPECT_EQ(FloatText(2.5f, 2), "2.50");
    std::setlocale(LC_NUMERIC, saved.c_str());
}

}  // namespace
