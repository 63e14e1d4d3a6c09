#pragma once
// TCellValue: what a grid and a derived grid exchange for one cell. A text
// cell, a combo box cell and a static cell hold a NUL-terminated text; the
// three numeric cells hold one unsigned 16-bit number. A null text is no
// value at all: nothing is painted and the cell control is left as it is.
//
// The value does not own its text: it points into storage of whoever made it
// and is meant to live only as long as the call it is handed to, so that
// painting a cell costs no allocation.
//
// Only those two forms can be made: another integer type, or a number given
// where a text is expected, does not compile. A cell that is given the form
// of another kind treats it as no value, but a numeric cell given an empty
// text is blank: a value not entered yet, painted and edited as empty.

#include <cstddef>
#include <cstdint>
#include <string>
#include <type_traits>

class TCellValue {
public:
    constexpr TCellValue() noexcept = default;
    constexpr TCellValue(std::nullptr_t) noexcept {}
    constexpr TCellValue(const char* text) noexcept : text_(text) {}
    constexpr explicit TCellValue(std::uint16_t number) noexcept : number_(number), isNumber_(true) {}
    // A wider or signed integer would be cut to 16 bits without a word; say
    // std::uint16_t where a number is meant.
    template <class T, std::enable_if_t<std::is_arithmetic_v<T> && !std::is_same_v<T, std::uint16_t>, int> = 0>
    TCellValue(T) = delete;

    constexpr bool IsNumber() const noexcept { return isNumber_; }
    // Neither a number nor a text.
    constexpr bool IsNull() const noexcept { return !isNumber_ && !text_; }
    // The text, or null for no value and for a number.
    constexpr const char* Text() const noexcept { return isNumber_ ? nullptr : text_; }
    // The number, or 0 when the value is no number.
    constexpr std::uint16_t Number() const noexcept { return isNumber_ ? number_ : 0; }

private:
    const char* text_ = nullptr;
    std::uint16_t number_ = 0;
    bool isNumber_ = false;
};

// A cell control's value taken out of it, owned, for as long as the grid
// hands it on to the derived grid (ask, store, notify).
struct TCellContent {
    std::string text;
    bool isNumber = false;
    std::uint16_t number = 0;

    TCellValue Value() const { return isNumber ? TCellValue(number) : TCellValue(text.c_str()); }
};
