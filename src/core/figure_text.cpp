/*
 * Writes amounts with printf-style %g formatting, and adds or subtracts money texts by reading
 * them as doubles. The count snprintf returns decides how much of the buffer is kept, and a
 * negative count gives empty text.
 */
#include "core/figure_text.h"

#include <cstdio>

#include "core/number_text.h"

namespace {

std::string printf_general(double value, const char* format) {
    char buffer[64];
    const int n = std::snprintf(buffer, sizeof buffer, format, value);
    return n > 0 ? std::string(buffer, static_cast<size_t>(n)) : std::string();
}

}  // namespace

std::string float_figure_text(float value) {
    return printf_general(static_cast<double>(value), "%.6g");
}

std::string figure_text(double value) {
    return printf_general(value, "%.13g");
}

std::string add_money_texts(std::string_view a, std::string_view b) {
    return figure_text(text_to_number(a) + text_to_number(b));
}

std::string subtract_money_texts(std::string_view a, std::string_view b) {
    return figure_text(text_to_number(a) - text_to_number(b));
}
