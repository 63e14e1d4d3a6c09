/*
 * Maps alarm list items to and from their stored letters, gives each integer data type's value
 * range both raw and as shown with decimals, and turns a value box's text into the 32 bits a tag
 * stores. ReadTagValue picks by data type between ReadScaledValue and ReadFloatBits.
 * ReadScaledValue scales integer text by ten for each decimal place and saturates it to the signed
 * or unsigned 32-bit range. ReadFloatBits returns the bit pattern of a single-precision float. No
 * state is shared, and each function works only on its arguments.
 */
#include "plintvlr/tables/tag_page_values.h"

#include "plintvlr/db/atag.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cctype>
#include <limits>
#include <string>

namespace {

// The letters of the items None to Deviation; None has none.
constexpr std::string_view kAlarmLetters = " ABCDEGF";

}  // namespace

int AlarmItemOfLetter(std::uint8_t letter)
{
    // toupper lets either case match; a zero byte stays zero and means no letter.
    const char upper = static_cast<char>(std::toupper(letter));
    if (upper == '\0')
        return kAlarmItemNone;
    // The search starts past the blank at index 0, so a space finds nothing and gives None like
    // any other unlisted character; 'D', for example, is found at index 4, High High.
    const std::size_t item = kAlarmLetters.find(upper, 1);
    return item == std::string_view::npos ? kAlarmItemNone : static_cast<int>(item);
}

std::uint8_t AlarmLetterOfItem(int item, bool print)
{
    if (item <= kAlarmItemNone || item > kAlarmItemDeviation)
        return 0;
    const char letter = kAlarmLetters[static_cast<std::size_t>(item)];
    // The table holds upper case, so a printed alarm returns it as is and any other gets lower
    // case: item 2 gives 'B' when printed and 'b' when not.
    return static_cast<std::uint8_t>(print ? letter : std::tolower(letter));
}

bool AlarmItemShowsUpper(int item)
{
    // Low shows only the lower limit and High only the upper; every other item except None shows
    // both.
    return item != kAlarmItemNone && item != kAlarmItemLow;
}

bool AlarmItemShowsLower(int item)
{
    return item != kAlarmItemNone && item != kAlarmItemHigh;
}

bool DataTypeBounds(int type, long double& lower, long double& upper)
{
    switch (type) {
    case kTypeUnsignedWord:
        lower = 0;
        upper = 65535;
        return true;
    case kTypeSignedWord:
        lower = -32768;
        upper = 32767;
        return true;
    case kTypeUnsignedDword:
        lower = 0;
        upper = 4294967295.0L;
        return true;
    case kTypeSignedDword:
        lower = -2147483648.0L;
        upper = 2147483647;
        return true;
    default:
        return false;
    }
}

bool ShownBounds(int type, int decimals, long double& lower, long double& upper)
{
    if (!DataTypeBounds(type, lower, upper))
        return false;
    // Each place scales by 0.1, so a Signed Word with 2 decimals shows about -327.68 to 327.67.
    for (int i = 0; i < decimals; ++i) {
        lower *= static_cast<long double>(0.1);
        upper *= static_cast<long double>(0.1);
    }
    return true;
}

std::uint32_t ReadScaledValue(std::string_view text, int decimals, bool isSigned)
{
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t'))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+'))
        negative = text[i++] == '-';
    // Digits beyond what 32 bits hold only saturate, so a wide integer suffices.
    constexpr std::int64_t kCeiling = std::int64_t{1} << 40;
    std::int64_t value = 0;
    // Each digit multiplies by ten and adds, stopping at kCeiling, which lies far above both
    // 32-bit ranges, so the final clamp still sees an out-of-range value as too large.
    auto addDigit = [&](char c) { value = std::min(value * 10 + (c - '0'), kCeiling); };
    for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i)
        addDigit(text[i]);
    int places = 0;
    bool roundUp = false;
    // Digits after the point count only up to decimals places; the next one decides rounding and
    // later ones are read but dropped. For example, "12.345" with 2 decimals gives 1234, then '5'
    // sets roundUp, giving 1235.
    if (i < text.size() && text[i] == '.') {
        for (++i; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i) {
            if (places < decimals)
                addDigit(text[i]);
            else if (places == decimals)
                roundUp = text[i] >= '5';
            ++places;
        }
    }
    // Fewer decimal digits than asked are padded with zeros: "3.5" with 2 decimals becomes 350.
    for (; places < decimals; ++places)
        value = std::min(value * 10, kCeiling);
    if (roundUp)
        value = std::min(value + 1, kCeiling);
    // Rounding is done on the magnitude before the sign is applied, so "-0.005" with 2 decimals
    // gives -1, half away from zero.
    if (negative)
        value = -value;
    if (isSigned) {
        value = std::clamp<std::int64_t>(value, std::numeric_limits<std::int32_t>::min(),
                                         std::numeric_limits<std::int32_t>::max());
        // A signed value keeps its two's-complement bits: -1 gives 0xFFFFFFFF.
        return static_cast<std::uint32_t>(static_cast<std::int32_t>(value));
    }
    // Unsigned types clamp any negative value to 0.
    return static_cast<std::uint32_t>(std::clamp<std::int64_t>(value, 0, std::numeric_limits<std::uint32_t>::max()));
}

std::uint32_t ReadFloatBits(std::string_view text)
{
    // Read whatever the user's locale, as the value boxes write it.
    std::size_t i = text.find_first_not_of(" \t");
    if (i == std::string_view::npos)
        return 0;
    // from_chars does not accept a leading '+', so it is skipped here; a '-' is left for
    // from_chars to read.
    if (text[i] == '+')
        ++i;
    double value = 0;
    // On a parse failure from_chars leaves value at 0, so text without a number gives 0.
    std::from_chars(text.data() + i, text.data() + text.size(), value);
    if (std::isnan(value))
        value = 0;
    // Beyond the float range the value stays the largest float of its sign.
    const double largest = std::numeric_limits<float>::max();
    // A value such as 1e39 is clamped to the largest float before the cast, so the narrowing never
    // yields infinity.
    return std::bit_cast<std::uint32_t>(static_cast<float>(std::clamp(value, -largest, largest)));
}

std::uint32_t ReadTagValue(std::string_view text, int type, int decimals)
{
    switch (type) {
    case kTypeUnsignedWord:
    case kTypeUnsignedDword:
        return ReadScaledValue(text, decimals, false);
    case kTypeSignedWord:
    case kTypeSignedDword:
        return ReadScaledValue(text, decimals, true);
    case kTypeFloat:
        return ReadFloatBits(text);
    default:
        return 0;
    }
}
