/*
 * Reads a money text into whole cents with an integer scan and no floating point. It records the
 * form the text was written in, so callers can judge it with MoneyText::plain.
 */
#include "core/money_text.h"

namespace {

bool is_digit(char c) {
    return c >= '0' && c <= '9';
}

// 16 whole digits times 100 stays below 10^18, inside int64_t.
constexpr int kMaxWholeDigits = 16;

}  // namespace

std::optional<MoneyText> read_money(std::string_view text) {
    MoneyText money;
    size_t i = 0;
    while (i < text.size() && text[i] == ' ') {
        ++i;
        money.blanks = true;
    }
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) {
        negative = text[i] == '-';
        money.plus = text[i] == '+';
        ++i;
    }
    int64_t cents = 0;
    for (; i < text.size() && is_digit(text[i]); ++i) {
        if (++money.whole_digits > kMaxWholeDigits) {
            return std::nullopt;
        }
        cents = cents * 10 + (text[i] - '0');
    }
    cents *= 100;
    if (i < text.size() && text[i] == '.') {
        ++i;
        for (; i < text.size() && is_digit(text[i]); ++i) {
            const int digit = text[i] - '0';
            ++money.decimals;
            if (money.decimals == 1) {
                cents += digit * 10;
            } else if (money.decimals == 2) {
                cents += digit;
            } else if (money.decimals == 3 && digit >= 5) {
                // Only the third decimal decides: the rest cannot carry.
                ++cents;
            }
        }
    }
    if (money.whole_digits == 0 && money.decimals == 0) {
        return std::nullopt;
    }
    money.whole_text = i == text.size();
    // The sign is applied last, so rounding at the third decimal is half away from zero: "-3.075"
    // gives 300 + 0 + 7 + 1 = 308 cents, then -308.
    money.cents = negative ? -cents : cents;
    return money;
}
