#pragma once

#include <string>
#include <string_view>

// The figures of the coupon statistics and the mall as formatted printing
// writes them ("%.6g", "%.13g": two-digit exponents, 1.23457e+06), not in
// the three-digit exponent form of core/number_text.h.

// A 32-bit float amount: 6 significant digits (12345.67 -> 12345.7).
std::string float_figure_text(float value);
// A 64-bit amount: up to 13 significant digits (12345.67, 0).
std::string figure_text(double value);

// Two money texts added: each read as a decimal number (empty text is 0),
// added as 64-bit floats and written as figure_text.
std::string add_money_texts(std::string_view a, std::string_view b);
// A minus B, the same way.
std::string subtract_money_texts(std::string_view a, std::string_view b);
