// The value a grid and a derived grid exchange for one cell: exactly a text
// (null for none) or one unsigned 16-bit number.

#include "plintvlr/shell/controls/cell_value.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <type_traits>

namespace {

// The forms that must not compile: any other number type (cut or sign
// changed without a word), a number where a text is expected, and a string
// object whose text would not outlive the value.
static_assert(std::is_constructible_v<TCellValue, const char*>);
static_assert(std::is_constructible_v<TCellValue, std::nullptr_t>);
static_assert(std::is_constructible_v<TCellValue, std::uint16_t>);
static_assert(!std::is_convertible_v<std::uint16_t, TCellValue>, "a number is made on purpose");
static_assert(!std::is_constructible_v<TCellValue, int>);
static_assert(!std::is_constructible_v<TCellValue, unsigned>);
static_assert(!std::is_constructible_v<TCellValue, std::int16_t>);
static_assert(!std::is_constructible_v<TCellValue, std::uint32_t>);
static_assert(!std::is_constructible_v<TCellValue, char>);
static_assert(!std::is_constructible_v<TCellValue, bool>);
static_assert(!std::is_constructible_v<TCellValue, double>);
static_assert(!std::is_constructible_v<TCellValue, const void*>);
static_assert(!std::is_constructible_v<TCellValue, const std::uint16_t*>);
static_assert(!std::is_constructible_v<TCellValue, std::string>);
// Painting a cell passes it by value and allocates nothing.
static_assert(std::is_trivially_copyable_v<TCellValue>);
static_assert(sizeof(TCellValue) <= 2 * sizeof(void*));

TEST(CellValue, EachFormReadsBackAsItselfAndAsNothingOfTheOtherForm)
{
    const char* text = "Pump 1";
    const char* empty = "";
    struct Case {
        const char* name;
        TCellValue value;
        bool isNull;
        bool isNumber;
        const char* text;
        std::uint16_t number;
    };
    const Case cases[] = {
        {"default", TCellValue(), true, false, nullptr, 0},
        {"nullptr", nullptr, true, false, nullptr, 0},
        {"null text", static_cast<const char*>(nullptr), true, false, nullptr, 0},
        {"text", text, false, false, text, 0},
        {"empty text", empty, false, false, empty, 0},
        {"zero", TCellValue(std::uint16_t{0}), false, true, nullptr, 0},
        {"largest", TCellValue(std::uint16_t{0xFFFF}), false, true, nullptr, 0xFFFF},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.value.IsNull(), c.isNull);
        EXPECT_EQ(c.value.IsNumber(), c.isNumber);
        EXPECT_EQ(c.value.Text(), c.text);  // the same storage, not a copy
        EXPECT_EQ(c.value.Number(), c.number);
    }
}

TEST(CellValue, ContentTakenFromACellHandsOnItsOwnForm)
{
    TCellContent text;
    text.text = "Valve";
    EXPECT_STREQ(text.Value().Text(), "Valve");
    EXPECT_FALSE(text.Value().IsNumber());

    TCellContent emptied;
    EXPECT_STREQ(emptied.Value().Text(), "");  // an emptied cell stores an empty text, not nothing

    TCellContent number;
    number.isNumber = true;
    number.number = 9999;
    EXPECT_TRUE(number.Value().IsNumber());
    EXPECT_EQ(number.Value().Number(), 9999);
    EXPECT_EQ(number.Value().Text(), nullptr);
}

}  // namespace
