/*
 * Converts between doubles and decimal text. number_text and float_text write general format with
 * 13 or 6 significant digits and a three-digit exponent. text_to_number and text_to_int read a
 * leading number and give 0 when there is none. plain_decimal_text rewrites exponent notation as
 * plain digits.
 */
#include "core/number_text.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>

namespace {

// General format with the given precision, exponent widened to three digits
// as the original platform's formatter writes it.
std::string general_text(double value, int precision) {
    if (std::isnan(value)) {
        return "nan";
    }
    if (std::isinf(value)) {
        return value < 0 ? "-inf" : "inf";
    }
    char buffer[64];
    auto result =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, precision);
    std::string text(buffer, result.ptr);
    size_t e = text.find('e');
    if (e != std::string::npos) {
        // to_chars always writes a sign after 'e', so the exponent digits start two characters on;
        // 1.5e+06 becomes 1.5e+006, and longer exponents are left alone.
        size_t digits_at = e + 2;  // after "e+" or "e-"
        size_t digits = text.size() - digits_at;
        if (digits < 3) {
            text.insert(digits_at, 3 - digits, '0');
        }
    }
    return text;
}

bool is_digit(char c) {
    return c >= '0' && c <= '9';
}

size_t skip_blanks(std::string_view text) {
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) {
        ++i;
    }
    return i;
}

}  // namespace

std::string number_text(double value) {
    return general_text(value, 13);
}

std::string float_text(float value) {
    return general_text(static_cast<double>(value), 6);
}

double text_to_number(std::string_view text) {
    size_t start = skip_blanks(text);
    size_t i = start;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        ++i;
    }
    size_t int_digits = 0;
    while (i < text.size() && is_digit(text[i])) {
        ++i;
        ++int_digits;
    }
    size_t frac_digits = 0;
    if (i < text.size() && text[i] == '.') {
        size_t j = i + 1;
        while (j < text.size() && is_digit(text[j])) {
            ++j;
            ++frac_digits;
        }
        // A point is consumed only when a digit stands on one side of it, so "." alone reads as no
        // number.
        if (int_digits > 0 || frac_digits > 0) {
            i = j;
        }
    }
    if (int_digits == 0 && frac_digits == 0) {
        return 0.0;
    }
    // An exponent is taken only when a digit follows, so "2e" and "2e+" read as 2.
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        size_t j = i + 1;
        if (j < text.size() && (text[j] == '+' || text[j] == '-')) {
            ++j;
        }
        if (j < text.size() && is_digit(text[j])) {
            while (j < text.size() && is_digit(text[j])) {
                ++j;
            }
            i = j;
        }
    }
    // from_chars takes no leading "+".
    size_t from = start;
    bool negative = false;
    if (text[from] == '+' || text[from] == '-') {
        negative = text[from] == '-';
        ++from;
    }
    double value = 0.0;
    auto result = std::from_chars(text.data() + from, text.data() + i, value);
    if (result.ec == std::errc::result_out_of_range) {
        // Too large or too small to hold: what strtod gives.
        bool tiny = false;
        // When from_chars reports out of range, a negative exponent is taken as underflow and
        // gives 0; anything else gives infinity. The sign is applied afterwards.
        for (size_t k = from; k < i && !tiny; ++k) {
            if (text[k] == 'e' || text[k] == 'E') {
                tiny = k + 1 < i && text[k + 1] == '-';
            }
        }
        value = tiny ? 0.0 : std::numeric_limits<double>::infinity();
    } else if (result.ec != std::errc()) {
        return 0.0;
    }
    return negative ? -value : value;
}

int text_to_int(std::string_view text) {
    size_t i = skip_blanks(text);
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    int64_t value = 0;
    const int64_t limit = static_cast<int64_t>(std::numeric_limits<int>::max()) + 1;
    while (i < text.size() && is_digit(text[i])) {
        value = value * 10 + (text[i] - '0');
        // Capping at INT_MAX + 1 keeps the int64_t from overflowing on long digit runs, and still
        // lets "-2147483648" reach INT_MIN exactly.
        if (value > limit) {
            value = limit;
        }
        ++i;
    }
    if (negative) {
        value = -value;
    }
    // Positive values past INT_MAX saturate: "99999999999" gives 2147483647, and "-99999999999"
    // gives -2147483648.
    if (value > std::numeric_limits<int>::max()) {
        value = std::numeric_limits<int>::max();
    }
    return static_cast<int>(value);
}

std::string plain_decimal_text(std::string_view number) {
    std::string_view text = number;
    const bool negative = !text.empty() && text.front() == '-';
    if (negative) {
        text.remove_prefix(1);
    }
    std::string digits;
    // Stays -1 until a point is seen; a second point falls to the else and gives empty text, as
    // does any character other than digits, one point and 'e' (a leading "+" included).
    long point = -1;  // digits before the point
    size_t i = 0;
    for (; i < text.size() && text[i] != 'e' && text[i] != 'E'; ++i) {
        if (text[i] == '.' && point < 0) {
            point = static_cast<long>(digits.size());
        } else if (text[i] >= '0' && text[i] <= '9') {
            digits += text[i];
        } else {
            return {};
        }
    }
    if (digits.empty()) {
        return {};
    }
    // Text without an exponent is returned as given, sign included.
    if (i == text.size()) {
        return std::string(number);
    }
    std::string_view exponent = text.substr(i + 1);
    const bool down = !exponent.empty() && exponent.front() == '-';
    if (!exponent.empty() && (exponent.front() == '-' || exponent.front() == '+')) {
        exponent.remove_prefix(1);
    }
    // Exponents longer than four digits are refused, which keeps the zero padding below to about
    // ten thousand characters at most.
    if (exponent.empty() || exponent.size() > 4 ||
        exponent.find_first_not_of("0123456789") != std::string_view::npos) {
        return {};
    }
    const long shift = std::stol(std::string(exponent));
    // at is the point's new place in digits: for "2.5e-3", digits "25", point 1 and shift 3 give
    // at = -2, so three zeros go in front ("00025") and at becomes 1, producing "0.0025".
    long at = (point < 0 ? static_cast<long>(digits.size()) : point) + (down ? -shift : shift);
    if (at <= 0) {
        digits.insert(0, static_cast<size_t>(1 - at), '0');
        at = 1;
    }
    if (at >= static_cast<long>(digits.size())) {
        // For "1.5e+003", at = 4 is two past the digits "15", so two zeros are appended and the
        // result is "1500" with no fraction.
        digits.append(static_cast<size_t>(at) - digits.size(), '0');
    }
    std::string whole = digits.substr(0, static_cast<size_t>(at));
    std::string fraction = digits.substr(static_cast<size_t>(at));
    // Leading zeros are removed but one digit always stays, so "000" becomes "0"; trailing
    // fraction zeros are removed too, so "1.50e0" gives "1.5".
    whole.erase(0, std::min(whole.find_first_not_of('0'), whole.size() - 1));
    fraction.erase(fraction.find_last_not_of('0') + 1);
    std::string out = negative ? "-" : "";
    out += whole;
    if (!fraction.empty()) {
        out += "." + fraction;
    }
    return out;
}
