#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

// An amount of money as the service's texts write it ("12.50", "-3.07",
// "100", " 7.5"): blanks, a sign, digits, a point and decimals, each but the
// digits optional. Reading stops at the first other character. The one
// reader of money texts: each caller decides which forms it takes.
struct MoneyText {
    // Rounded half away from zero past the second decimal.
    int64_t cents = 0;
    int whole_digits = 0;
    int decimals = 0;
    bool blanks = false;      // blanks before the number
    bool plus = false;        // written with a "+"
    bool whole_text = false;  // nothing after the number
    // [-]digits[.[d[d]]] and nothing else: the form a stored amount takes,
    // whose cents are exact.
    bool plain() const {
        return !blanks && !plus && whole_text && whole_digits > 0 && decimals <= 2;
    }
};

// None when no digit stands where the number should (empty text, "-", ".",
// words). Whole parts past 16 digits are not read.
std::optional<MoneyText> read_money(std::string_view text);
