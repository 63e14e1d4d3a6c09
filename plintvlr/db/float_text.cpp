#include "plintvlr/db/float_text.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>

namespace {

// Room for the longest fixed text of a float (39 integer digits, or 149
// decimals of the smallest subnormal) with a precision of up to 255.
constexpr std::size_t kRoom = 512;
constexpr int kMaxPrecision = 255;

bool ReadsBackAs(std::string_view text, float value)
{
    float back = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), back);
    return error == std::errc() && end == text.data() + text.size() && back == value;
}

}  // namespace

std::string FloatText(float value, int precision)
{
    std::array<char, kRoom> buffer{};
    if (!std::isfinite(value)) {
        const auto end = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value).ptr;
        return std::string(buffer.data(), end);
    }
    precision = std::clamp(precision, 0, kMaxPrecision);
    auto end = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value, std::chars_format::fixed,
                             precision).ptr;
    std::string text(buffer.data(), end);
    if (ReadsBackAs(text, value))
        return text;
    end = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value, std::chars_format::fixed).ptr;
    return std::string(buffer.data(), end);
}
