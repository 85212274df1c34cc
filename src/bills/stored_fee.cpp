#include "bills/stored_fee.h"

#include <string>

#include "core/number_text.h"

namespace {

// Amounts up to 10^12 cents times rates of up to 18 digits: past 64 bits.
__extension__ typedef __int128 Wide;

// An exact decimal: units * 10^-scale.
struct Decimal {
    Wide units = 0;
    int scale = 0;
};

// [-]digits[.digits], at most 18 digits in all; nothing else.
std::optional<Decimal> plain_decimal(std::string_view text) {
    Decimal value;
    size_t i = 0;
    const bool negative = !text.empty() && text[0] == '-';
    if (negative) {
        ++i;
    }
    int digits = 0;
    bool point = false;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '.' && !point) {
            point = true;
            continue;
        }
        if (c < '0' || c > '9' || ++digits > 18) {
            return std::nullopt;
        }
        value.units = value.units * 10 + (c - '0');
        if (point) {
            ++value.scale;
        }
    }
    if (digits == 0) {
        return std::nullopt;
    }
    if (negative) {
        value.units = -value.units;
    }
    return value;
}

Wide power_of_ten(int exponent) {
    Wide power = 1;
    for (int i = 0; i < exponent; ++i) {
        power *= 10;
    }
    return power;
}

}  // namespace

std::optional<int64_t> stored_fee_cents(std::string_view money, std::string_view rate_text) {
    const std::optional<Decimal> amount = plain_decimal(money);
    if (!amount) {
        return std::nullopt;
    }
    const std::optional<Decimal> rate = plain_decimal(rate_text);
    if (!rate) {
        return std::nullopt;
    }
    // The exact product, in units of 10^-(scale) with scale >= 2 after
    // padding, rounded to cents with halves away from zero.
    Wide product = amount->units * rate->units;
    int scale = amount->scale + rate->scale;
    if (scale < 2) {
        product *= power_of_ten(2 - scale);
        scale = 2;
    }
    const Wide divisor = power_of_ten(scale - 2);
    Wide cents = product / divisor;
    const Wide rest = product % divisor;
    if (rest != 0 && (rest < 0 ? -rest : rest) * 2 >= divisor) {
        cents += product < 0 ? -1 : 1;
    }
    return static_cast<int64_t>(cents);
}

std::string fee_cell_text(int64_t cents) {
    // Beyond 13 significant digits number_text rounds: leave it to it.
    constexpr int64_t kExact = 10'000'000'000'000;
    if (cents <= -kExact || cents >= kExact) {
        return number_text(static_cast<double>(cents) / 100.0);
    }
    const uint64_t magnitude = cents < 0 ? 0 - static_cast<uint64_t>(cents) : cents;
    std::string text = cents < 0 ? "-" : "";
    text += std::to_string(magnitude / 100);
    const uint64_t fraction = magnitude % 100;
    if (fraction != 0) {
        text += '.';
        text += static_cast<char>('0' + fraction / 10);
        if (fraction % 10 != 0) {
            text += static_cast<char>('0' + fraction % 10);
        }
    }
    return text;
}
