#pragma once
// Fixed-notation texts of single-precision values that read back as the
// value they were made from. Texts written for a reader (the report file, the
// browsers) are made here rather than with printf, so they never depend on
// the program's locale and never lose a value to a too short precision.

#include <string>

// The value with `precision` decimals ("%.*f" in the C locale) when that text
// reads back as the same float; otherwise the shortest fixed text that does,
// which then has more decimals. Never an exponent. Infinities and NaN give
// "inf", "-inf" and "nan".
std::string FloatText(float value, int precision);
