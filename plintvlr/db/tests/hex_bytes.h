#pragma once
// Byte vectors written out by hand in hex; anything but hex digits (spaces,
// '|' between fields) only helps the eye.

#include <cctype>
#include <string>
#include <string_view>

inline std::string HexBytes(std::string_view text)
{
    std::string bytes;
    int high = -1;
    for (char ch : text) {
        if (!std::isxdigit(static_cast<unsigned char>(ch)))
            continue;
        int value = std::isdigit(static_cast<unsigned char>(ch)) ? ch - '0' : std::tolower(ch) - 'a' + 10;
        if (high < 0) {
            high = value;
        } else {
            bytes.push_back(static_cast<char>(high * 16 + value));
            high = -1;
        }
    }
    return bytes;
}

#include <cstdint>
#include <vector>

inline std::vector<std::uint8_t> HexVector(std::string_view text)
{
    const std::string bytes = HexBytes(text);
    return std::vector<std::uint8_t>(bytes.begin(), bytes.end());
}

#include <cstdio>

// Bytes as upper-case hex pairs separated by blanks ("01 00 3F"), the way
// tests write expected records out.
inline std::string HexText(const std::vector<std::uint8_t>& bytes)
{
    std::string text;
    char part[4];
    for (std::uint8_t b : bytes) {
        std::snprintf(part, sizeof part, "%s%02X", text.empty() ? "" : " ", b);
        text += part;
    }
    return text;
}

// n zero bytes in hex, the padding of a field written out by hand.
inline std::string HexZeros(std::size_t n)
{
    std::string hex;
    for (std::size_t i = 0; i < n; ++i)
        hex += " 00";
    return hex;
}
