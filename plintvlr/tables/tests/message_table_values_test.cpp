// Value texts of the message table editor and the pool numbers of rows at a
// save, without windows.

#include "plintvlr/tables/message_table_values.h"

#include "plintvlr/db/menv.h"
#include "plintvlr/db/text_pool.h"

#include <gtest/gtest.h>

#include <clocale>
#include <string>
#include <vector>

namespace {

TEST(MessageTableValues, ValueTextsReadAndWrittenWhateverTheLocale)
{
    // A locale with a decimal comma must not change the texts.
    const bool comma = std::setlocale(LC_ALL, "de_DE.UTF-8") != nullptr;
    struct Case {
        const char* text;
        long double read;
    };
    const Case reads[] = {{" \t12.5", 12.5L}, {"-2.5", -2.5L}, {"+7", 7}, {"", 0}, {"abc", 0}, {"3x", 3}};
    for (const Case& c : reads)
        EXPECT_EQ(ReadValueText(c.text), c.read) << c.text;
    EXPECT_EQ(FormatFixed(12.345L, 2), "12.35");
    EXPECT_EQ(FormatFixed(-0.001L, 2), "0.00");
    EXPECT_EQ(FormatShownFloat(5), " 5.000000");
    EXPECT_EQ(FormatShownFloat(-5), "-5.000000");
    // Only decimals are cut to 13 characters, never the integer part.
    EXPECT_EQ(FormatReexpressed(4294967295.0L, 5), "4294967295.00");
    EXPECT_EQ(FormatReexpressed(42949672950000.0L, 2), "42949672950000");
    EXPECT_EQ(StripBlanks(" 1 2\t3 "), "123");
    if (comma)
        std::setlocale(LC_ALL, "C");
}

// Stored values show with the table's places, or with the few more they
// need to be stored again as they were.
TEST(MessageTableValues, StoredValuesShowWithTheTablesPlaces)
{
    struct Case {
        float stored;
        int decimals;
        const char* shown;
    };
    const Case cases[] = {
        {1.5F, 2, "1.50"}, {-2.25F, 1, "-2.25"}, {4, 0, "4"}, {0.1F, 3, "0.100"},
        {3.125F, 2, "3.125"}, {1.2345678F, 2, " 1.234568"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FormatTableValue(c.stored, c.decimals), c.shown) << c.stored;
}

TEST(MessageTableValues, StoredUnitsAndReexpressedValues)
{
    EXPECT_EQ(StoredValueOf("12.34", kMsgTypeUnsignedWord, 2), 1234);
    EXPECT_EQ(StoredValueOf("700.00", kMsgTypeUnsignedWord, 2), 65535) << "limited to the type's range";
    EXPECT_EQ(StoredValueOf(" 5.000000", kMsgTypeFloat, 0), 5);
    std::vector<std::string> values{"1234", "65535", "7"};
    const std::vector<long double> keys = ReexpressValues(values, 0, 2, 0, 65535);
    EXPECT_EQ(values, (std::vector<std::string>{"12.34", "655.35", "0.07"}));
    EXPECT_EQ(StableAscendingOrder(keys), (std::vector<int>{2, 0, 1}));
    EXPECT_EQ(StableAscendingOrder({3, 1, 3, 1}), (std::vector<int>{1, 3, 0, 2}));

    // A row without a value keeps none, and sorts after the rows with one.
    values = {"7", "", "-3", " "};
    const std::vector<long double> withBlanks = ReexpressValues(values, 0, 1, -32768, 32767);
    EXPECT_EQ(values, (std::vector<std::string>{"0.7", "", "-0.3", " "}));
    EXPECT_EQ(StableAscendingOrder(withBlanks), (std::vector<int>{2, 0, 1, 3}));
}

TEST(MessageTableValues, RowsKeepTheirNumbersOnlyWhileThePoolHoldsTheirText)
{
    pile pool;
    std::uint32_t id = 0;
    for (const char* text : {"a", "b", "c"})
        pool.Add(text, id);
    std::vector<TRowText> rows{
        {1, "a"},        // still there: kept
        {2, "x"},        // the pool holds another text under 2 now: looked up
        {10000, "c"},    // temporary, known text
        {10001, "new"},  // temporary, new text
        {0, ""},         // no text
        {57, ""},        // a number the pool lacks, shown empty: kept
    };
    EXPECT_EQ(MergeRowTexts(pool, rows), TPoolMergeResult::Added);
    std::vector<std::int32_t> numbers;
    for (const TRowText& row : rows)
        numbers.push_back(row.number);
    EXPECT_EQ(numbers, (std::vector<std::int32_t>{1, 4, 3, 5, 0, 57}));

    std::vector<TRowText> same{{1, "a"}, {3, "c"}};
    EXPECT_EQ(MergeRowTexts(pool, same), TPoolMergeResult::Unchanged);
}

TEST(MessageTableValues, FullPoolLeavesTheRowsAsTheyWere)
{
    pile pool;
    std::uint32_t id = 0;
    for (int i = 1; i <= 1999; ++i)
        pool.Add("t" + std::to_string(i), id);
    std::vector<TRowText> rows{{10000, "t5"}, {10001, "one more"}};
    EXPECT_EQ(MergeRowTexts(pool, rows), TPoolMergeResult::Full);
    EXPECT_EQ(rows[0].number, 10000);
    EXPECT_EQ(rows[1].number, 10001);
}

}  // namespace
