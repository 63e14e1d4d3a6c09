/*
 * Gives the message table editor its value rules apart from its windows. It lists the six data
 * types and their ranges, and reads and writes value texts with from_chars and to_chars, which
 * ignore the locale. It moves shown values between decimal places, computes the stored units of a
 * shown row, and merges the rows' texts into the project's text pool at a save. ReexpressValues
 * and StableAscendingOrder work as a pair: the first returns the pre-move values and the second
 * turns them into a sort order.
 */
#include "plintvlr/tables/message_table_values.h"

#include "plintvlr/db/menv.h"
#include "plintvlr/db/text_pool.h"
#include "plintvlr/db/db_string_ids.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <numeric>

namespace {

// FormatReexpressed cuts decimals until the text is at most 13 characters long.
constexpr std::size_t kMostValueChars = 13;
// Plus and minus 3.4e38, as the nearest double holds it.
constexpr long double kFloatBound = static_cast<long double>(3.4e38);

}  // namespace

const std::array<TMessageTableType, 6>& MessageTableTypes()
{
    // The Digital range 0 to 3 covers the four fixed Digital rows.
    static const std::array<TMessageTableType, 6> types{{
        {kMsgTypeUnsignedWord, kStrTypeUnsignedWord, 0.0L, 65535.0L},
        {kMsgTypeSignedWord, kStrTypeSignedWord, -32768.0L, 32767.0L},
        {kMsgTypeUnsignedDword, kStrTypeUnsignedDword, 0.0L, 4294967295.0L},
        {kMsgTypeSignedDword, kStrTypeSignedDword, -2147483648.0L, 2147483647.0L},
        {kMsgTypeFloat, kStrTypeFloatingPoint, -kFloatBound, kFloatBound},
        {kMsgTypeDigital, kStrTypeDigital, 0.0L, 3.0L},
    }};
    return types;
}

int MessageTableTypeIndex(std::int32_t code)
{
    const auto& types = MessageTableTypes();
    for (std::size_t i = 0; i < types.size(); ++i)
        if (types[i].code == code)
            return static_cast<int>(i);
    return -1;
}

bool IsIntegerMessageType(std::int32_t code)
{
    return code >= kMsgTypeUnsignedWord && code <= kMsgTypeSignedDword;
}

long double ReadValueText(std::string_view text)
{
    std::size_t at = 0;
    while (at < text.size() && (text[at] == ' ' || text[at] == '\t'))
        ++at;
    const char* first = text.data() + at;
    const char* last = text.data() + text.size();
    // from_chars takes no plus sign; the C reader does.
    if (first != last && *first == '+')
        ++first;
    long double value = 0;
    // Reading stops at the first character that is not part of the number. A text that does not
    // read, or reads out of range, gives 0.
    const auto result = std::from_chars(first, last, value, std::chars_format::general);
    return result.ec == std::errc() ? value : 0.0L;
}

std::string FormatFixed(long double value, int decimals)
{
    char buffer[5000];
    // Decimals are clamped to 0 to 255. If the buffer is too small, the result is an empty string.
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed,
                                      std::clamp(decimals, 0, 255));
    std::string text(buffer, result.ec == std::errc() ? result.ptr : buffer);
    // For example, -0.001 at 2 places becomes "-0.00" and then "0.00".
    if (text.starts_with("-") && text.find_first_not_of("-0.") == std::string::npos)
        text.erase(0, 1);  // no minus before a zero
    return text;
}

std::string FormatShownFloat(long double value)
{
    std::string text = FormatFixed(value, 6);
    // A value without a minus gets a blank in its place: 1.5 gives " 1.500000".
    return text.starts_with("-") ? text : " " + text;
}

std::string FormatReexpressed(long double value, int decimals)
{
    std::string text = FormatFixed(value, decimals);
    const std::size_t point = text.find('.');
    // 123456.123456789 at 9 places (16 characters) is cut to "123456.123456". When the point lies
    // at or past the 13th character, the cut is made at the point itself, so whole digits are
    // kept.
    if (text.size() > kMostValueChars && point != std::string::npos)
        text.resize(std::max(point, kMostValueChars));
    // A cut just after the point leaves a bare ".", which is dropped.
    if (text.ends_with("."))
        text.pop_back();
    return text;
}

std::string FormatTableValue(long double value, int decimals)
{
    // A save stores what is shown: a value that the table's places would
    // round shows as many more places as keep it, as six did before.
    const float stored = static_cast<float>(value);
    // The search starts at the table's places, clamped to 0 to 6, and takes the first text that
    // reads back to the same float. With 1 place, 0.123 gives "0.1" and "0.12", which both differ,
    // and then "0.123". If even 6 places miss, the "% Lf" form is used.
    for (int d = std::clamp(decimals, 0, 6); d <= 6; ++d) {
        std::string text = FormatReexpressed(value, d);
        if (static_cast<float>(ReadValueText(text)) == stored)
            return text;
    }
    return FormatShownFloat(value);
}

std::string StripBlanks(std::string_view text)
{
    std::string stripped;
    for (char c : text)
        if (c != ' ' && c != '\t')
            stripped += c;
    return stripped;
}

bool IsBlankValue(std::string_view text)
{
    return text.find_first_not_of(" \t") == std::string_view::npos;
}

const std::array<const char*, kDigitalRows>& DigitalValueTexts()
{
    static const std::array<const char*, kDigitalRows> texts{"0 0", "0 1", "1 0", "1 1"};
    return texts;
}

std::vector<long double> ReexpressValues(std::vector<std::string>& values, int from, int to, long double minimum,
                                         long double maximum)
{
    std::vector<long double> read;
    read.reserve(values.size());
    // The bounds are stored units divided by 10^from. For an unsigned word at 2 places they are 0
    // to 655.35. Going to 0 places then multiplies by 100, so 12.34 becomes 1234.
    const long double scale = std::pow(10.0L, from);
    for (std::string& text : values) {
        // A row left without a value keeps none: a 0 would be stored as a
        // value nobody typed. It sorts after the rows that have one.
        if (IsBlankValue(text)) {
            read.push_back(std::numeric_limits<long double>::infinity());
            continue;
        }
        long double v = ReadValueText(text);
        // The key is the value as read, before it is clamped or moved.
        read.push_back(v);
        v = std::clamp(v, minimum / scale, maximum / scale);
        for (int d = to; d < from; ++d)
            v *= 10;
        for (int d = from; d < to; ++d)
            v *= 0.1L;
        text = FormatReexpressed(v, to);
    }
    return read;
}

std::vector<int> StableAscendingOrder(const std::vector<long double>& keys)
{
    std::vector<int> order(keys.size());
    std::iota(order.begin(), order.end(), 0);
    // The indices are sorted, not the keys, so the caller can reorder several parallel lists with
    // one order.
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return keys[a] < keys[b]; });
    return order;
}

long double StoredValueOf(std::string_view valueText, std::int32_t type, int decimals)
{
    // Blanks are removed first, so "1 234" reads as 1234.
    const long double shown = ReadValueText(StripBlanks(valueText));
    if (!IsIntegerMessageType(type))
        return shown;
    const TMessageTableType& t = MessageTableTypes()[MessageTableTypeIndex(type)];
    // Shown values are limited to the type's range before they become units,
    // and a unit is the nearest one: 12.34 is 1234, whatever its binary form.
    const long double units = std::round(shown * std::pow(10.0L, decimals));
    // For an unsigned word at 2 places, "655.36" gives 65536 units, which is limited to 65535.
    return std::clamp(units, t.minimum, t.maximum);
}

TPoolMergeResult MergeRowTexts(pile& pool, std::vector<TRowText>& rows)
{
    // The work is done on a copy, so a Full result returns with the rows as they were.
    std::vector<TRowText> merged = rows;
    bool added = false;
    std::string held;
    for (TRowText& row : merged) {
        // Only numbers 1 to 9999 can be pool numbers; 0 and temporary numbers go straight to a
        // lookup by text.
        const bool known = row.number > 0 && row.number < kFirstTemporaryTextNumber;
        if (known) {
            const bool holds = pool.GetName(static_cast<std::uint32_t>(row.number), held);
            if ((holds && held == row.text) || (!holds && row.text.empty()))
                continue;
        }
        // A row with neither a number nor a text keeps its 0.
        if (row.number == 0 && row.text.empty())
            continue;
        std::uint32_t number = 0;
        if (pool.Add(row.text, number))
            added = true;
        // A number of 0 or above 1999 means the text found no room in the pool.
        if (number == 0 || number > kMostPoolTexts)
            return TPoolMergeResult::Full;
        row.number = static_cast<std::int32_t>(number);
    }
    rows = std::move(merged);
    return added ? TPoolMergeResult::Added : TPoolMergeResult::Unchanged;
}
